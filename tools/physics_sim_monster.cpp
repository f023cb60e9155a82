// The creature run of physics_sim: creatures made through the entity factory's kind lines, added to the level
// beside the players, and stepped as the game steps them. Nothing of their behaviour is worked out here.

#include "physics_sim_monster.h"

#include "combat/Projectile.h"
#include "combat/ProjectileMaker.h"
#include "combat/SpellEntity.h"
#include "entity/DamageInfo.h"
#include "entity/EntityFactory.h"
#include "entity/EntityHandler.h"
#include "entity/Monster.h"
#include "entity/StatusEffect.h"
#include "entity/Unit.h"
#include "entity/bvhTree.h"
#include "items/Item.h"
#include "items/ItemKindTable.h"
#include "level/Level.h"
#include "level/Tile.h"
#include "player/Player.h"

#include <rapidjson/ostreamwrapper.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <map>
#include <ostream>
#include <set>
#include <sstream>

namespace physicssim {

namespace {

using LineWriter = rapidjson::Writer<rapidjson::OStreamWrapper>;

// Kind numbers travel in 8 bits.
constexpr int KIND_COUNT = 256;

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool parseWhole(const std::string& text, int& out)
{
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, out);
    return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

bool parseCoordinate(const std::string& text, float& out)
{
    std::size_t used = 0;
    try {
        out = std::stof(text, &used);
    } catch (...) {
        return false;
    }
    return used == text.size() && std::isfinite(out) && std::fabs(out) <= 1e6f;
}

// What a creature's target is, in the run's own terms: "player N", "monster N", or the target's kind.
std::string targetName(const Entity& target, const std::vector<std::shared_ptr<Player>>& players,
    const std::vector<std::shared_ptr<Entity>>& creatures)
{
    for (std::size_t i = 0; i < players.size(); ++i)
        if (players[i].get() == &target)
            return "player " + std::to_string(i);
    for (std::size_t i = 0; i < creatures.size(); ++i)
        if (creatures[i].get() == &target)
            return "monster " + std::to_string(i);
    return Entity::getEntityStringIdentifier(target.type);
}

// What the run's items add up to: how many, the coins among them (a sack's coins included) and how many of each
// kind by its name.
struct LootSummary {
    int count = 0;
    std::int64_t gold = 0;
    std::map<std::string, int> kinds;
};

std::string itemName(const Item& item)
{
    const ItemKindTable::Kind* kind = ItemKindTable::find(item.getItemType());
    return kind == nullptr || kind->name == nullptr ? std::string() : std::string(kind->name);
}

std::int64_t coinsIn(const Item& item)
{
    std::int64_t coins = item.getItemType() == Item::GOLD_ITEM_TYPE ? item.count : 0;
    for (const std::weak_ptr<Item>& held : item.storedItems)
        if (const std::shared_ptr<Item> stored = held.lock())
            coins += stored->getItemType() == Item::GOLD_ITEM_TYPE ? stored->count : 0;
    return coins;
}

LootSummary summarise(const std::vector<std::shared_ptr<Entity>>& loot)
{
    LootSummary summary;
    for (const auto& entity : loot) {
        const auto* item = dynamic_cast<const Item*>(entity.get());
        if (item == nullptr)
            continue;
        ++summary.count;
        summary.gold += coinsIn(*item);
        ++summary.kinds[itemName(*item)];
    }
    return summary;
}

// A blow of the run, as a player's hit reaches a creature: its own hurt, PHYSICAL, not critical, the player both
// the source and the one credited. The hurt's answer (0 not hurt, 1 hurt, 2 no damage taken, 3 evaded), or -1 for
// a creature that has left the level.
int dealBlow(Entity& creature, const HurtArgs& blow, const std::shared_ptr<Player>& by)
{
    if (creature.level == nullptr)
        return -1;
    const std::shared_ptr<Entity> dealer = by;
    DamageInfo info(blow.damage, static_cast<int>(DamageType::PHYSICAL), false, dealer, dealer);
    return static_cast<Unit&>(creature).hurt(info);
}

// The solid tiles of the level (a crash or a blast breaks some).
int countSolidTiles(const Level& level)
{
    int count = 0;
    for (int tx = 0; tx < level.width; ++tx)
        for (int ty = 0; ty < level.height; ++ty)
            count += level.isTileSolid(tx, ty) ? 1 : 0;
    return count;
}

// {"name": count, ...}
void writeCounts(LineWriter& line, const std::map<std::string, int>& counts)
{
    line.StartObject();
    for (const auto& [name, count] : counts) {
        line.Key(name.c_str());
        line.Int(count);
    }
    line.EndObject();
}

// What every listed entity shows: its index and kind, where it is and how it moves, its hit points and whether it
// is dead or gone from the level.
void writeBody(LineWriter& line, const Entity& entity, std::size_t index)
{
    line.Key("index");
    line.Int(static_cast<int>(index));
    line.Key("kind");
    line.String(Entity::getEntityStringIdentifier(entity.type).c_str());
    const std::pair<const char*, float> numbers[]
        = { { "x", entity.x }, { "y", entity.y }, { "vx", entity.vx }, { "vy", entity.vy }, { "hp", entity.hp } };
    for (const auto& [key, value] : numbers) {
        line.Key(key);
        line.Double(value);
    }
    line.Key("dead");
    line.Bool(entity.dead);
    line.Key("removed");
    line.Bool(entity.level == nullptr);
}

void writeCreature(LineWriter& line, const Entity& creature, std::size_t index,
    const std::vector<std::shared_ptr<Player>>& players, const std::vector<std::shared_ptr<Entity>>& creatures)
{
    line.StartObject();
    writeBody(line, creature, index);
    line.Key("team");
    line.Int(creature.team);
    const auto* monster = dynamic_cast<const Monster*>(&creature);
    line.Key("target");
    if (monster != nullptr && monster->target)
        line.String(targetName(*monster->target, players, creatures).c_str());
    else
        line.Null();
    line.Key("state");
    line.String(monster != nullptr ? monster->describeState().c_str() : "");
    line.EndObject();
}

// An object's line: where it is and how it moves, its hit points and whether it is gone.
void writeObject(LineWriter& line, const Entity& object, std::size_t index)
{
    line.StartObject();
    writeBody(line, object, index);
    line.EndObject();
}

} // namespace

std::vector<std::string> splitCommas(const std::string& text)
{
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, ','))
        parts.push_back(part);
    return parts;
}

bool parseMonster(const std::string& text, MonsterArgs& out)
{
    const std::vector<std::string> parts = splitCommas(text);
    if (parts.size() < 3 || parts.size() > 5 || parts[0].empty())
        return false;
    out.kind = parts[0];
    if (!parseCoordinate(parts[1], out.x) || !parseCoordinate(parts[2], out.y))
        return false;
    if (parts.size() >= 4 && (!parseWhole(parts[3], out.argument) || out.argument < -1000 || out.argument > 1000))
        return false;
    if (parts.size() == 5 && (!parseWhole(parts[4], out.champion) || out.champion < 0 || out.champion > 100))
        return false;
    return true;
}

bool parseObject(const std::string& text, MonsterArgs& out)
{
    return splitCommas(text).size() <= 4 && parseMonster(text, out);
}

bool parseSwarm(const std::string& text, SwarmArgs& out)
{
    const std::vector<std::string> parts = splitCommas(text);
    if (parts.size() < 2 || parts.size() > 3 || !parseCoordinate(parts[0], out.x) || !parseCoordinate(parts[1], out.y))
        return false;
    return parts.size() == 2 || (parseWhole(parts[2], out.count) && out.count >= 1 && out.count <= 50);
}

bool parseHurt(const std::string& text, HurtArgs& out)
{
    const std::vector<std::string> parts = splitCommas(text);
    if (parts.size() != 3 || !parseWhole(parts[0], out.step) || !parseWhole(parts[1], out.monster)
        || !parseWhole(parts[2], out.damage))
        return false;
    return out.step >= 1 && out.step <= 1000000 && out.monster >= 0 && out.damage >= 1 && out.damage <= 1000000;
}

bool parseMove(const std::string& text, MoveArgs& out)
{
    const std::vector<std::string> parts = splitCommas(text);
    return parts.size() == 4 && parseWhole(parts[0], out.step) && parseWhole(parts[1], out.monster)
        && parseCoordinate(parts[2], out.x) && parseCoordinate(parts[3], out.y) && out.step >= 1 && out.step <= 1000000
        && out.monster >= 0;
}

bool resolveMonsterKind(MonsterArgs& args, std::string& problem)
{
    int number = -1;
    if (parseWhole(args.kind, number)) {
        if (number < 0 || number >= KIND_COUNT
            || Entity::getEntityStringIdentifier(static_cast<EntityType>(number)).empty()) {
            problem = "no kind numbered " + args.kind;
            return false;
        }
    } else {
        const std::string wanted = lower(args.kind);
        for (int kind = 0; kind < KIND_COUNT && number < 0; ++kind) {
            const std::string id = Entity::getEntityStringIdentifier(static_cast<EntityType>(kind));
            if (!id.empty() && lower(id) == wanted)
                number = kind;
        }
        if (number < 0) {
            problem = "no kind called " + args.kind;
            return false;
        }
    }
    args.type = static_cast<EntityType>(number);
    if (EntityFactory::getKind(args.type).make == nullptr) {
        problem = "the kind " + Entity::getEntityStringIdentifier(args.type) + " has no make function";
        return false;
    }
    return true;
}

bool runMonsters(const std::vector<MonsterArgs>& monsters, MonsterRun& run, std::ostream& out, std::string& problem)
{
    for (const HurtArgs& blow : run.hurts) {
        if (run.players.empty() || blow.monster < 0) {
            problem = "a blow needs a player to deal it and a creature of its index";
            return false;
        }
    }
    for (const MoveArgs& move : run.moves) {
        if (static_cast<std::size_t>(move.monster) >= monsters.size()) {
            problem = "a move needs a creature of its index";
            return false;
        }
    }
    Level& level = *run.level;
    EntityList& entities = *run.entities;
    std::int32_t gold = run.gold;
    std::int32_t experience = 0;
    level.gold = &gold;
    level.experience = &experience;
    // The party: its size scales the creatures as they join, and targets are looked for among its players.
    level.numPlayers = static_cast<std::int32_t>(run.players.size());
    const std::vector<std::shared_ptr<Player>>& players = run.players;
    level.players.count = [&players] { return players.size(); };
    level.players.at = [&players](std::size_t i) { return std::static_pointer_cast<Unit>(players[i]); };
    // Creatures see only in light: the whole level is lit, and stays lit while the level's step lets light fade.
    for (int tx = 0; tx < level.width; ++tx) {
        for (int ty = 0; ty < level.height; ++ty) {
            level.getTile(tx, ty)->light = 255;
            level.getTile(tx, ty)->minLight = 255;
        }
    }

    const int solidBefore = countSolidTiles(level);
    // What was there before the creatures came: the creatures the run makes are the monsters that were not.
    const std::set<std::shared_ptr<Entity>> before(entities.begin(), entities.end());
    std::vector<std::shared_ptr<Entity>> creatures;
    // Made through the kind's line as a room makes it, at the place given.
    auto makeAt = [&level](const MonsterArgs& args) {
        EntityFactory::Making making;
        making.x = args.x;
        making.y = args.y;
        making.level = &level;
        making.argument = args.argument;
        return EntityFactory::getKind(args.type).make(making);
    };
    for (const MonsterArgs& args : monsters) {
        std::shared_ptr<Entity> made = makeAt(args);
        if (!made || !made->isUnit) {
            problem = "no creature made of the kind " + args.kind;
            break;
        }
        made->x = args.x;
        made->y = args.y;
        level.addEntity(made);
        if (args.champion > 0 && made->isMonster)
            static_cast<Monster&>(*made).setChampion(args.champion);
        creatures.push_back(made);
    }
    // What the creatures brought with them as they joined.
    const std::set<std::shared_ptr<Entity>> withCreatures(entities.begin(), entities.end());
    std::vector<std::shared_ptr<Entity>> objects;
    for (const MonsterArgs& args : run.objects) {
        if (!problem.empty())
            break;
        std::shared_ptr<Entity> made = makeAt(args);
        if (!made) {
            problem = "no object made of the kind " + args.kind;
            break;
        }
        made->x = args.x;
        made->y = args.y;
        level.addEntity(made);
        objects.push_back(made);
    }
    // The swarms, as the final boss casts them: the spell first, its floater count after it joined the level.
    std::vector<std::shared_ptr<SpellEntity>> swarms;
    for (const SwarmArgs& args : run.swarms) {
        if (!problem.empty())
            break;
        auto swarm
            = std::make_shared<SpellEntity>(SpellEntity::FLOATER_SWARM, 1, args.x - 8.f, args.y - 8.f, false, nullptr);
        std::shared_ptr<Entity> added = swarm;
        level.addEntity(added);
        swarm->floaterCount = args.count;
        swarms.push_back(swarm);
        objects.push_back(swarm);
    }
    if (!problem.empty()) {
        level.gold = nullptr;
        level.experience = nullptr;
        return false;
    }

    for (const ShotArgs& shot : run.shots) {
        const std::shared_ptr<Entity> credited
            = shot.team == 0 && !run.players.empty() ? std::shared_ptr<Entity>(run.players.front()) : nullptr;
        makeProjectile(level, sf::Vector2f(shot.x, shot.y), sf::Vector2f(shot.vx, shot.vy), shot.kind, shot.team,
            shot.damage, DamageType::PHYSICAL, credited);
    }
    const std::size_t given = creatures.size();
    std::vector<float> startHp;
    for (const auto& creature : creatures)
        startHp.push_back(creature->hp);
    auto joinIfCreature = [&](const std::shared_ptr<Entity>& entity) {
        if (entity->isMonster && entity->isUnit
            && std::find(creatures.begin(), creatures.begin() + static_cast<std::ptrdiff_t>(given), entity)
                == creatures.begin() + static_cast<std::ptrdiff_t>(given)) {
            creatures.push_back(entity);
            startHp.push_back(entity->hp);
        }
    };
    // Parts the creatures made of themselves as they joined (a plant's head); the units among them that are no
    // creature (a boss's weight) are listed with the objects.
    for (const auto& entity : entities) {
        if (!entity || before.count(entity) != 0)
            continue;
        joinIfCreature(entity);
        if (entity->isUnit && !entity->isMonster && withCreatures.count(entity) != 0)
            objects.push_back(entity);
    }

    std::set<std::shared_ptr<Entity>> seen(entities.begin(), entities.end());
    std::map<std::string, int> made;
    std::vector<std::shared_ptr<Entity>> loot;
    // The projectiles of the step by kind name.
    std::map<std::string, int> shotsMade;
    auto noteNew = [&]() {
        for (const auto& entity : entities) {
            if (!entity || !seen.insert(entity).second)
                continue;
            ++made[Entity::getEntityStringIdentifier(entity->type)];
            if (entity->type == EntityType::ITEM)
                loot.push_back(entity);
            if (const auto* shot = dynamic_cast<const Projectile*>(entity.get()))
                ++shotsMade[Projectile::getTypeName(shot->projectileType)];
            joinIfCreature(entity);
        }
    };

    rapidjson::OStreamWrapper stream(out);
    bvhTree tree;
    for (int step = 1; step <= run.steps; ++step) {
        if (run.inputPass)
            run.inputPass(step);
        // The step's blows land before the creatures move: the line of the step shows what they did.
        std::vector<std::pair<const HurtArgs*, int>> blows;
        for (const HurtArgs& blow : run.hurts) {
            if (blow.step != step)
                continue;
            // The given creatures, then the ones the run made so far.
            if (static_cast<std::size_t>(blow.monster) >= creatures.size()) {
                problem = "a blow needs a player to deal it and a creature of its index";
                level.gold = nullptr;
                level.experience = nullptr;
                return false;
            }
            blows.emplace_back(
                &blow, dealBlow(*creatures[static_cast<std::size_t>(blow.monster)], blow, players.front()));
        }
        for (const MoveArgs& move : run.moves) {
            if (move.step == step) {
                creatures[static_cast<std::size_t>(move.monster)]->x = move.x;
                creatures[static_cast<std::size_t>(move.monster)]->y = move.y;
            }
        }
        // The boss's orders: the next free floater of each swarm goes for the first player.
        if (step % SWARM_ORDER_STEPS == 0 && !players.empty())
            for (const auto& swarm : swarms)
                swarm->sendNextFloater(players.front());
        shotsMade.clear();
        noteNew();
        EntityHandler::step(entities, tree, false);
        noteNew();
        EntityHandler::collide(entities, tree, {}, false);
        noteNew();
        // Targets and paths are handed out by the level's own step.
        level.step(nullptr);
        noteNew();

        LineWriter line(stream);
        line.StartObject();
        line.Key("step");
        line.Int(step);
        line.Key("monsters");
        line.StartArray();
        for (std::size_t i = 0; i < creatures.size(); ++i)
            writeCreature(line, *creatures[i], i, players, creatures);
        line.EndArray();
        line.Key("objects");
        line.StartArray();
        for (std::size_t i = 0; i < objects.size(); ++i)
            writeObject(line, *objects[i], i);
        line.EndArray();
        line.Key("players");
        line.StartArray();
        for (const auto& player : players) {
            line.StartObject();
            const std::pair<const char*, float> numbers[] = { { "x", player->x }, { "y", player->y },
                { "vx", player->vx }, { "vy", player->vy }, { "hp", player->hp } };
            for (const auto& [key, value] : numbers) {
                line.Key(key);
                line.Double(value);
            }
            line.Key("dead");
            line.Bool(player->dead);
            // What creatures do to a player besides hurting it: held (by a hand or a plant), in a plant's mouth (its
            // tiles passed through meanwhile), caught in a web (the steps left).
            line.Key("grabbed");
            line.Bool(player->isGrabbed);
            line.Key("swallowed");
            line.Bool(!player->swallowedBy.expired());
            line.Key("tileCollision");
            line.Bool(player->collidesWithTiles);
            line.Key("webbed");
            line.Int(player->webbedTimer);
            // The steps of a stun left (a spring's or a push zone's), 0 when not stunned.
            const StatusEffect* stun = player->getStatusEffect(STATUS_STUNNED);
            line.Key("stunned");
            line.Int(stun != nullptr ? stun->duration : 0);
            line.EndObject();
        }
        line.EndArray();
        std::map<std::string, int> flying;
        for (const auto& entity : entities)
            if (const auto* shot = dynamic_cast<const Projectile*>(entity.get()); shot != nullptr && !shot->dead)
                ++flying[Projectile::getTypeName(shot->projectileType)];
        line.Key("projectilesMade");
        writeCounts(line, shotsMade);
        line.Key("projectilesFlying");
        writeCounts(line, flying);
        // The spells alive at the end of the step by name (a boss's beams).
        std::map<std::string, int> spells;
        for (const auto& entity : entities)
            if (entity && entity->type == EntityType::SPELL && !entity->dead)
                ++spells[entity->getName()];
        line.Key("spellsLive");
        writeCounts(line, spells);
        line.Key("hurts");
        line.StartArray();
        for (const auto& [blow, answer] : blows) {
            line.StartObject();
            line.Key("monster");
            line.Int(blow->monster);
            line.Key("damage");
            line.Int(blow->damage);
            line.Key("result");
            line.Int(answer);
            line.EndObject();
        }
        line.EndArray();
        const LootSummary sofar = summarise(loot);
        line.Key("loot");
        line.StartObject();
        line.Key("count");
        line.Int(sofar.count);
        line.Key("gold");
        line.Int64(sofar.gold);
        line.EndObject();
        line.EndObject();
        out << "\n";
    }

    LineWriter result(stream);
    result.StartObject();
    result.Key("results");
    result.StartObject();
    result.Key("monsters");
    result.StartArray();
    for (std::size_t i = 0; i < creatures.size(); ++i) {
        const Entity& creature = *creatures[i];
        result.StartObject();
        result.Key("index");
        result.Int(static_cast<int>(i));
        result.Key("kind");
        result.String(Entity::getEntityStringIdentifier(creature.type).c_str());
        result.Key("alive");
        result.Bool(!creature.dead);
        result.Key("dead");
        result.Bool(creature.dead);
        result.Key("removed");
        result.Bool(creature.level == nullptr);
        result.Key("hp");
        result.Double(creature.hp);
        result.Key("hpLost");
        result.Double(startHp[i] - creature.hp);
        const auto* monster = dynamic_cast<const Monster*>(&creature);
        result.Key("state");
        result.String(monster != nullptr ? monster->describeState().c_str() : "");
        result.EndObject();
    }
    result.EndArray();
    result.Key("objects");
    result.StartArray();
    for (std::size_t i = 0; i < objects.size(); ++i)
        writeObject(result, *objects[i], i);
    result.EndArray();
    result.Key("loot");
    result.StartArray();
    for (const auto& entity : loot) {
        const auto* item = dynamic_cast<const Item*>(entity.get());
        if (item == nullptr)
            continue;
        result.StartObject();
        result.Key("name");
        result.String(itemName(*item).c_str());
        result.Key("itemType");
        result.Int(item->getItemType());
        result.Key("count");
        result.Int(item->count);
        result.Key("stored");
        result.Int(static_cast<int>(item->storedItems.size()));
        result.Key("x");
        result.Double(item->x);
        result.Key("y");
        result.Double(item->y);
        result.EndObject();
    }
    result.EndArray();
    const LootSummary summary = summarise(loot);
    result.Key("lootCount");
    result.Int(summary.count);
    result.Key("lootGold");
    result.Int64(summary.gold);
    result.Key("lootKinds");
    writeCounts(result, summary.kinds);
    result.Key("goldStart");
    result.Int(run.gold);
    result.Key("goldEnd");
    result.Int(gold);
    result.Key("goldTaken");
    result.Int(run.gold - gold);
    result.Key("experience");
    result.Int(experience);
    result.Key("kills");
    result.StartObject();
    for (const auto& [type, count] : level.killCounts) {
        result.Key(Entity::getEntityStringIdentifier(type).c_str());
        result.Int(count);
    }
    result.EndObject();
    result.Key("players");
    result.StartArray();
    for (const auto& player : players) {
        result.StartObject();
        result.Key("hp");
        result.Double(player->hp);
        result.Key("dead");
        result.Bool(player->dead);
        result.EndObject();
    }
    result.EndArray();
    result.Key("made");
    writeCounts(result, made);
    result.Key("tilesBroken");
    result.Int(solidBefore - countSolidTiles(level));
    result.EndObject();
    result.EndObject();
    out << "\n";

    // The counters live here: the level lets go of them before they go.
    level.gold = nullptr;
    level.experience = nullptr;
    level.players.count = nullptr;
    level.players.at = nullptr;
    return true;
}

} // namespace physicssim
