/*
 * Runs what monsters share on top of Unit: party-size scaling on entering a level, death with its
 * kill count, loot and experience, champion status, saving, path neighbours and service to a
 * master. hurt leads to onDeath, which calls dropLoot before it may clear the gold range.
 * setMaster starts a flight that stepMasterFlight advances and updateMasterFlightSprite shows.
 * Items, loot and boss statistics go through the entity factory and process-wide hooks, which have
 * to be installed before the first kill that needs them.
 */
#include "entity/Monster.h"

#include "base/Log.h"
#include "base/Random.h"
#include "entity/EntityFactory.h"
#include "level/EntityLocation.h"
#include "level/Level.h"
#include "resources/ResourceManager.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/RenderTarget.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <stdexcept>

namespace {

// Party-size factors by the level's player count, 0 to 4.
constexpr std::array<float, 5> HP_MULTIPLIERS = { 1.0f, 1.0f, 1.25f, 1.5f, 1.75f };
constexpr std::array<float, 5> DAMAGE_MULTIPLIERS = { 1.0f, 1.0f, 1.1f, 1.2f, 1.3f };

// Built on first use and never changed. Kinds that are listed with 0.0 exist as monsters but are never drawn by
// the population or respawning; a kind that is not listed at all is an error to ask about.
const std::map<EntityType, float>& spawnWeights()
{
    static const std::map<EntityType, float> table = [] {
        std::map<EntityType, float> t = {
            { EntityType::GOBLIN, 1.0f },
            { EntityType::BAT, 1.0f },
            { EntityType::LURKER, 1.0f },
            { EntityType::SLIME, 1.0f },
            { EntityType::DIVEBOMBER, 1.0f },
            { EntityType::PIRANHA, 0.5f },
            { EntityType::MINNOW, 0.16666667f },
            { EntityType::SPIDER, 2.0f },
            { EntityType::SPRIGGAN, 1.0f },
            { EntityType::WISP, 1.0f },
            { EntityType::GOLEM, 2.0f },
            { EntityType::HARPY, 1.5f },
            { EntityType::MANEATING_PLANT, 2.0f },
            { EntityType::CULTIST, 1.5f },
            { EntityType::HAND, 2.0f },
            { EntityType::ZOMBIE, 1.0f },
            { EntityType::GHOST, 1.0f },
            { EntityType::ELEMENTAL_MAGE, 1.1f },
            { EntityType::HOPPER, 0.6f },
            { EntityType::SWOOPER, 0.75f },
            { EntityType::JUGGERNAUT, 2.5f },
            { EntityType::FISH_MAN, 2.0f },
            { EntityType::IMP, 2.0f },
            { EntityType::TORTOISE, 1.5f },
            { EntityType::TIKI_MAN, 1.0f },
            { EntityType::MINI_MECH, 1.0f },
            { EntityType::FLYING_MECH, 0.75f },
            { EntityType::MECH_GRUNT, 1.5f },
        };
        for (EntityType never : { EntityType::MIMIC, EntityType::CRAWLER, EntityType::RAT, EntityType::THIEF,
                 EntityType::DEMON_DOG, EntityType::DEMON_ARMOR, EntityType::POLTERGEIST, EntityType::SUMMONED_BONES,
                 EntityType::BROODLING, EntityType::BEHEMOTH_HAND, EntityType::HALLOWEEN_MONSTER, EntityType::FLOATER })
            t.emplace(never, 0.0f);
        // The bosses, except the spriggan boss's weight, which is no monster of its own.
        for (int boss = static_cast<int>(EntityType::BOSS_GOBLIN); boss <= static_cast<int>(EntityType::FINAL_BOSS);
             ++boss) {
            // The loop relies on the bosses being numbered without a break, 49 to 67; leaving out
            // 54 makes 18 entries.
            if (boss != static_cast<int>(EntityType::BOSS_SPRIGGAN_WEIGHT))
                t.emplace(static_cast<EntityType>(boss), 0.0f);
        }
        return t;
    }();
    return table;
}

Monster::MonsterCountRecorder monsterCountRecorder = nullptr;
Monster::LootHooks lootHooks;

// An item of the type at the point, made through the kind table but not added to any level; null when the
// item kind has no make function.
std::shared_ptr<Entity> makeItem(Level* level, std::int32_t itemType, float px, float py)
{
    const EntityFactory::KindLine& line = EntityFactory::getKind(EntityType::ITEM);
    if (line.make == nullptr)
        return nullptr;
    EntityFactory::Making making;
    making.x = px;
    making.y = py;
    making.level = level;
    making.argument = itemType;
    return line.make(making);
}

} // namespace

// Unit takes the type between x and y, unlike this constructor, so the two argument lists do not
// match by position.
Monster::Monster(float x, float y, EntityType type, float width, float height)
    : Unit(x, type, y, width, height)
{
    team = 1;
    depth = 3;
    isMonster = true;
    solid = true;
}

Monster::~Monster() = default;

// An unlisted kind such as PLAYER is logged as an error and weighs 0; MIMIC is listed with 0 and
// returns it without a log line.
float Monster::getSpawnWeight(EntityType type)
{
    try {
        return spawnWeights().at(type);
    } catch (const std::out_of_range& e) {
        LOG(L_ERROR) << "Monster::getSpawnWeight"
                     << ": EXCEPTION=" << e.what();
        LOG(L_ERROR) << "Monster::getSpawnWeight"
                     << ": monster spawn weight not found for type=" << static_cast<int>(type);
    }
    return 0.0f;
}

void Monster::setMonsterCountRecorder(MonsterCountRecorder recorder)
{
    monsterCountRecorder = recorder;
}

void Monster::setLootHooks(const LootHooks& hooks)
{
    lootHooks = hooks;
}

Monster::LootHooks Monster::getLootHooks()
{
    return lootHooks;
}

// Entering a level fixes the scaling and sets up the sprites; a null level means leaving and drops
// the master. In both cases the old target is forgotten, as it may belong to the level left
// behind.
void Monster::setLevel(Level* newLevel)
{
    if (newLevel != nullptr) {
        // A count outside the tables is pulled to their ends: 6 players read entry 4, which is
        // 1.75 for health and 1.3 for damage.
        const std::size_t i = static_cast<std::size_t>(std::clamp(newLevel->numPlayers, 0, 4));
        hpMultiplier = HP_MULTIPLIERS[i];
        damageMultiplier = DAMAGE_MULTIPLIERS[i];
        newGamePlus = newLevel->newGamePlus;
        initSprites();
    } else {
        master.reset();
    }
    Unit::setLevel(newLevel);
    clearTarget();
    pathRequestPending = false;
}

void Monster::step()
{
    Unit::step();
    updateDeadFade();
}

// Ends the fade of a dead monster in two stages. While it is brighter than FADE_OUT_BRIGHTNESS,
// deadTicks counts up to FADE_DELAY_STEPS, and being held starts that count over. Once it is dark
// enough and not held, removeWhenDead is set, which also makes later calls return early.
void Monster::updateDeadFade()
{
    if (!fadesWhenDead || !dead || removeWhenDead)
        return;
    if (brightness > FADE_OUT_BRIGHTNESS) {
        if (deadTicks < FADE_DELAY_STEPS)
            ++deadTicks;
        if (isHeld())
            deadTicks = 0;
    } else if (!isHeld()) {
        dead = true;
        removeWhenDead = true;
    }
}

int Monster::hurt(DamageInfo& info)
{
    const int result = Unit::hurt(info);
    if (result == 1 && dead)
        onDeath(false);
    return result;
}

// Returns true when the death was handled here, false for a monster with a master, one that fades,
// a client's copy or one outside a level; those count no kill, drop nothing and give no
// experience. With withoutExperience the kill and the loot still happen.
bool Monster::onDeath(bool withoutExperience)
{
    if (master || fadesWhenDead || isClientSide || level == nullptr)
        return false;

    if (isBoss) {
        level->bossKilled = true;
        if (!level->noKillStatistics && !level->isCustomWorld) {
            if (monsterCountRecorder != nullptr) {
                monsterCountRecorder(getEntityStringIdentifier(type), 1, level->hardMode);
            } else {
                LOG(L_WARNING) << "Monster::onDeath"
                               << ": no statistics to count the kill of " << getEntityStringIdentifier(type);
            }
        }
    } else {
        ++level->killCounts[type];
    }

    // Must come before the gold range is cleared below, since dropLoot reads it for the number of
    // coins.
    if (dropsLoot)
        dropLoot();

    if (withoutExperience) {
        goldMin = 0;
        goldMax = 0;
        return true;
    }
    if (level->experience == nullptr) {
        LOG(L_WARNING) << "Monster::onDeath"
                       << ": the level has no experience counter; the kill of " << getName() << " adds none";
        return true;
    }
    const std::int64_t gained = isBoss ? BOSS_EXPERIENCE : experienceValue;
    // Added in 64 bits, so a counter close to 2147483647 cannot overflow before the cap is
    // applied.
    const std::int64_t sum = static_cast<std::int64_t>(*level->experience) + gained;
    *level->experience = static_cast<std::int32_t>(std::min<std::int64_t>(sum, MAX_EXPERIENCE));
    return true;
}

// Drops coins and, for a champion, a sack that takes the generated items and the coins too. level
// is used without a test, because onDeath has already turned away a null one.
void Monster::dropLoot()
{
    if (EntityFactory::getKind(EntityType::ITEM).make == nullptr || lootHooks.addStoredItem == nullptr
        || lootHooks.setNameAndDescription == nullptr || lootHooks.generateItem == nullptr) {
        LOG(L_WARNING) << "Monster::onDeath"
                       << ": no item maker is installed; " << getName() << " drops no loot";
        return;
    }
    float cx = x + width * 0.5f;
    float cy = y + height * 0.5f;
    // A boss felled inside rock drops its coins, as its key, on the nearest free tile: in the rock they would
    // fall out of the level.
    if (isBoss) {
        // Tiles are 16 units wide. floor matters left of the level: -8 gives column -1, where a
        // plain cast would give 0.
        const int column = static_cast<int>(std::floor(cx / 16.f));
        const int row = static_cast<int>(std::floor(cy / 16.f));
        if (level->isTileSolid(column, row)) {
            // Takes and returns the row first, while isTileSolid takes the column first. If either
            // part of the result is negative, the monster's centre is kept.
            const TilePoint free = level->findNearestFreeTile(row, column, BOSS_LOOT_SEARCH_TILES);
            if (free.first >= 0 && free.second >= 0) {
                cx = static_cast<float>(free.second) * 16.f + 8.f;
                cy = static_cast<float>(free.first) * 16.f + 8.f;
            }
        }
    }

    std::shared_ptr<Entity> sack;
    if (championLevel != 0) {
        sack = makeItem(level, LOOT_SACK_ITEM_TYPE, cx, cy);
        if (!sack) {
            LOG(L_WARNING) << "Monster::onDeath"
                           << ": no sack of loot could be made for " << getName();
            return;
        }
        level->addEntity(sack);
        const int itemLevel = level->floor + 2;
        // 0 stands for scrolls, 1 for potions and 2 for a spell book; other values keep equipment.
        // Scrolls and potions come in twos to fours, the rest singly.
        const int r = randomInt() % 10;
        LootItemKind kind = LootItemKind::EQUIPMENT;
        int n = 1;
        if (r == 0) {
            kind = LootItemKind::SCROLL;
            n = randomInt() % 3 + 2;
        } else if (r == 1) {
            kind = LootItemKind::POTION;
            n = randomInt() % 3 + 2;
        } else if (r == 2) {
            kind = LootItemKind::SPELL_BOOK;
        }
        for (int i = 0; i < n; ++i) {
            std::shared_ptr<Entity> item = lootHooks.generateItem(kind, *level, x, y, itemLevel);
            if (item)
                lootHooks.addStoredItem(*sack, item);
        }
        lootHooks.setNameAndDescription(*sack);
        sack->vx = 0.f;
        sack->vy = -1.f - 2.f * randomCanonical();
    }

    // A range of one coin, or an empty or reversed one, draws nothing.
    const std::int64_t span = static_cast<std::int64_t>(goldMax) - goldMin + 1;
    std::int64_t count = goldMin;
    if (span > 1)
        count += randomInt() % span;
    if (championLevel != 0)
        count += CHAMPION_EXTRA_GOLD;
    for (std::int64_t i = 0; i < count; ++i) {
        std::shared_ptr<Entity> coin = makeItem(level, GOLD_ITEM_TYPE, cx, cy);
        if (!coin)
            break;
        lootHooks.setNameAndDescription(*coin);
        coin->vy = -1.f - 2.f * randomCanonical();
        coin->vx = randomCanonical() - 0.5f;
        if (sack)
            lootHooks.addStoredItem(*sack, coin);
        else
            level->addEntity(coin);
    }
}

// Level 0 or below brings back the default palette. The palette is chosen before initSprites so
// that the sprites are set up with it in place. Without championsIgnoreSpikes, spikeImmune keeps
// its earlier value.
bool Monster::becomeChampion(int newChampionLevel, const std::string& paletteGroup, bool championsIgnoreSpikes)
{
    championLevel = newChampionLevel;
    setPalette(paletteGroup, championLevel > 0 ? "champion" : "default");
    if (championsIgnoreSpikes)
        spikeImmune = championLevel > 0;
    initSprites();
    return true;
}

void Monster::save(EntityLocation& location)
{
    Unit::save(location);
    location.variables.emplace_back("champion", static_cast<std::int32_t>(championLevel));
    // Written only when false; load makes up for the missing entry by starting from true.
    if (!dropsLoot)
        location.variables.emplace_back("dropsLoot", false);
}

// Entries of the wrong kind are logged and skipped. A champion value of 0 is passed over silently,
// so loading never demotes a champion.
void Monster::load(const EntityLocation& location)
{
    dropsLoot = true;
    for (const EntityVariable& v : location.variables) {
        if (v.name == "champion") {
            if (v.kind != EntityVariable::KIND_INT) {
                LOG(L_WARNING) << "Monster::load"
                               << ": \"champion\" is not a number (kind " << v.kind << ")";
            } else if (v.getInt() > 0) {
                setChampion(v.getInt());
            }
        } else if (v.name == "dropsLoot") {
            if (v.kind != EntityVariable::KIND_BOOL) {
                LOG(L_WARNING) << "Monster::load"
                               << ": \"dropsLoot\" is not a flag (kind " << v.kind << ")";
            } else {
                dropsLoot = v.getBool();
            }
        }
    }
}

// Collects up to eight open tiles around the cell, diagonals included; in the corner 0, 0 at most
// three remain. moves is emptied first, so without a level the caller gets no moves rather than
// old ones.
void Monster::findNeighbors(const PathManager::PathNode& cell, std::vector<PathManager::PathNode>& moves)
{
    moves.clear();
    if (level == nullptr) {
        LOG(L_ERROR) << "Monster::findNeighbors"
                     << ": null level!";
        return;
    }
    const int rows = level->getHeightInTiles();
    const int columns = level->getWidthInTiles();
    for (int row = cell.row - 1; row <= cell.row + 1; ++row) {
        for (int column = cell.column - 1; column <= cell.column + 1; ++column) {
            if ((row == cell.row && column == cell.column) || row < 0 || column < 0 || row >= rows || column >= columns
                || level->isTileSolid(column, row))
                continue;
            PathManager::PathNode n;
            n.row = row;
            n.column = column;
            n.moveType = WALK;
            moves.push_back(n);
        }
    }
}

// Binds the monster to its first master; later calls and null are ignored. Boss status, gold and
// experience are given up here, so the monster brings no reward of its own even if setLevel later
// drops the master and onDeath counts it again.
void Monster::setMaster(const std::shared_ptr<Unit>& unit)
{
    if (master || !unit)
        return;
    team = unit->team;
    master = unit;
    flyingToMaster = true;
    masterGlide = false;
    y = MASTER_FLIGHT_TOP;
    isBoss = false;
    goldMin = 0;
    goldMax = 0;
    experienceValue = 0;
}

void Monster::requestRetarget(float maxDistance, bool skipSightTest, const std::vector<std::weak_ptr<Entity>>& ignored)
{
    if (level == nullptr || team == 2)
        return;
    // Monsters are always owned by shared pointers; one that is not (a stack object) cannot queue itself.
    std::shared_ptr<Entity> self = weak_from_this().lock();
    if (!self) {
        LOG(L_ERROR) << "Monster::requestRetarget"
                     << ": " << getName() << " is not owned by a shared pointer";
        return;
    }
    level->retargetManager.request(std::static_pointer_cast<Monster>(self), maxDistance, skipSightTest, ignored);
}

void Monster::clearTarget()
{
    target.reset();
    setRetargetPending(false);
}

bool Monster::stepDeathCountdown()
{
    ++deathCountdown;
    const int blink = getDeathCountdownBlink();
    if (blink == 1)
        ResourceManager::playSound("player/stick_hit1.wav");
    return blink == 2;
}

// 1 marks a beep, 2 the end and 0 a quiet step. The beeps draw closer: at 30, 60 and 90, then
// every 10 steps from 120, then every 5 from 180 to 235, and 240 ends the countdown.
int Monster::getDeathCountdownBlink() const
{
    const int n = deathCountdown;
    if (n < 120)
        return n % 30 == 0 ? 1 : 0;
    if (n < 180)
        return (n - 120) % 10 == 0 ? 1 : 0;
    if (n < 240)
        return (n - 180) % 5 == 0 ? 1 : 0;
    return 2;
}

// Moves in two phases: a climb until y is no longer below MASTER_FLIGHT_TOP on screen, then a
// glide to a point above the master. That point is read once at the switch, so the glide does not
// follow a master who moves on.
void Monster::stepMasterFlight()
{
    if (!flyingToMaster)
        return;
    vx = 0.f;
    if (!masterGlide) {
        vy = std::clamp(vy - 0.25f, -8.f, 8.f);
        if (y > MASTER_FLIGHT_TOP) {
            y += vy;
            return;
        }
        masterGlide = true;
        if (!master) {
            flyingToMaster = false;
            return;
        }
        flightTargetX = master->getCenterX();
        flightTargetY = master->getCenterY() - MASTER_GLIDE_ABOVE;
        x = master->getCenterX() - width * 0.5f;
        y = MASTER_FLIGHT_TOP + vy;
        return;
    }
    vy = 0.f;
    const float dx = flightTargetX - getCenterX();
    const float dy = flightTargetY - getCenterY();
    // Compares squares to avoid a root. A distance test is needed because the tenth taken below
    // never quite closes the gap: 100 becomes 90, then 81.
    if (dx * dx + dy * dy <= MASTER_GLIDE_END_DISTANCE * MASTER_GLIDE_END_DISTANCE)
        flyingToMaster = false;
    x += 0.1f * dx;
    y += 0.1f * dy;
}

void Monster::updateMasterFlightSprite(Sprite* sprite) const
{
    if (sprite == nullptr || !flyingToMaster)
        return;
    constexpr float THIN = 0.1f;
    constexpr float TALL = 2.0f;
    float sx = 1.f;
    float sy = 1.f;
    // The glide derives the shape from the distance left: 64 or more gives 0.1 by 2, 32 gives 0.55
    // by 1.5, and 0 gives 1 by 1.
    if (masterGlide) {
        const float distance = std::hypot(flightTargetX - getCenterX(), flightTargetY - getCenterY());
        const float f = std::clamp(distance / 64.f, 0.f, 1.f);
        sx = std::fabs(1.f + (THIN - 1.f) * f);
        sy = 1.f + (TALL - 1.f) * f;
    } else {
        const sf::Vector2f scale = sprite->getScale();
        // A flipped sprite has a negative x scale; the easing works on the size, and the sign is
        // put back at the end.
        const float cx = std::fabs(scale.x);
        sx = cx + (THIN - cx) * 0.1f;
        sy = scale.y + (TALL - scale.y) * 0.1f;
    }
    sprite->setScale(sprite->isFlipped() ? -sx : sx, sy);
}

// Draws a red shape that grows stronger as the sprite turns transparent: a sprite alpha of 55
// gives 200, while an opaque sprite gives 0 and shows no red under the default blending. A null
// sprite or a missing texture draws nothing.
void Monster::drawSpriteSilhouette(Sprite* sprite, sf::RenderTarget& target)
{
    if (sprite == nullptr)
        return;
    sprite->lazyLoadTexture();
    const sf::Texture* texture = sprite->getTexture();
    if (texture == nullptr)
        return;
    // A red copy of the quad, so the sprite's own colours stay as they were.
    const sf::Uint8 alpha = static_cast<sf::Uint8>(255 - sprite->getColor().a);
    sf::Vertex quad[4];
    const sf::Vertex* corners = sprite->getVertices();
    for (int i = 0; i < 4; ++i) {
        quad[i] = corners[i];
        quad[i].color = sf::Color(255, 0, 0, alpha);
    }
    sf::RenderStates states;
    states.texture = texture;
    states.transform = sprite->getTransform();
    target.draw(quad, 4, sf::TriangleStrip, states);
}
