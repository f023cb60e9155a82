// The creature run of physics_sim: creatures made through the entity factory's kind lines, added to the level
// beside the players, and stepped as the game steps them. Nothing of their behaviour is worked out here.

#include "physics_sim_monster.h"

#include "entity/EntityFactory.h"
#include "entity/EntityHandler.h"
#include "entity/Monster.h"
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

void writeCreature(LineWriter& line, const Entity& creature, std::size_t index,
    const std::vector<std::shared_ptr<Player>>& players, const std::vector<std::shared_ptr<Entity>>& creatures)
{
    line.StartObject();
    line.Key("index");
    line.Int(static_cast<int>(index));
    line.Key("kind");
    line.String(Entity::getEntityStringIdentifier(creature.type).c_str());
    const std::pair<const char*, float> numbers[] = { { "x", creature.x }, { "y", creature.y }, { "vx", creature.vx },
        { "vy", creature.vy }, { "hp", creature.hp } };
    for (const auto& [key, value] : numbers) {
        line.Key(key);
        line.Double(value);
    }
    line.Key("dead");
    line.Bool(creature.dead);
    line.Key("removed");
    line.Bool(creature.level == nullptr);
    line.Key("team");
    line.Int(creature.team);
    const auto* monster = creature.isMonster ? dynamic_cast<const Monster*>(&creature) : nullptr;
    line.Key("target");
    if (monster != nullptr && monster->target)
        line.String(targetName(*monster->target, players, creatures).c_str());
    else
        line.Null();
    line.Key("state");
    line.String(monster != nullptr ? monster->describeState().c_str() : "");
    line.EndObject();
}

} // namespace

bool parseMonster(const std::string& text, MonsterArgs& out)
{
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, ','))
        parts.push_back(part);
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
        problem = "the kind " + Entity::getEntityStringIdentifier(args.type) + " is not built yet";
        return false;
    }
    return true;
}

bool runMonsters(const std::vector<MonsterArgs>& monsters, MonsterRun& run, std::ostream& out, std::string& problem)
{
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

    std::vector<std::shared_ptr<Entity>> creatures;
    for (const MonsterArgs& args : monsters) {
        EntityFactory::Making making;
        making.x = args.x;
        making.y = args.y;
        making.level = &level;
        making.argument = args.argument;
        std::shared_ptr<Entity> made = EntityFactory::getKind(args.type).make(making);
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
    if (!problem.empty()) {
        level.gold = nullptr;
        level.experience = nullptr;
        return false;
    }

    std::set<std::shared_ptr<Entity>> seen(entities.begin(), entities.end());
    std::map<std::string, int> made;
    std::vector<std::shared_ptr<Entity>> loot;
    auto noteNew = [&]() {
        for (const auto& entity : entities) {
            if (!entity || !seen.insert(entity).second)
                continue;
            ++made[Entity::getEntityStringIdentifier(entity->type)];
            if (entity->type == EntityType::ITEM)
                loot.push_back(entity);
        }
    };
    std::vector<float> startHp;
    for (const auto& creature : creatures)
        startHp.push_back(creature->hp);

    rapidjson::OStreamWrapper stream(out);
    bvhTree tree;
    for (int step = 1; step <= run.steps; ++step) {
        if (run.inputPass)
            run.inputPass(step);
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
            line.EndObject();
        }
        line.EndArray();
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
        result.EndObject();
    }
    result.EndArray();
    result.Key("loot");
    result.StartArray();
    for (const auto& entity : loot) {
        const auto* item = dynamic_cast<const Item*>(entity.get());
        if (item == nullptr)
            continue;
        const ItemKindTable::Kind* kind = ItemKindTable::find(item->getItemType());
        result.StartObject();
        result.Key("name");
        result.String(kind == nullptr || kind->name == nullptr ? "" : kind->name);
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
    result.StartObject();
    for (const auto& [name, count] : made) {
        result.Key(name.c_str());
        result.Int(count);
    }
    result.EndObject();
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
