// Floor names and the special rooms: arena gates, the doors that seal a room behind the players.

#include "base/Log.h"
#include "base/Random.h"
#include "base/TileOf.h"
#include "base/Translation.h"
#include "entity/DamageInfo.h"
#include "entity/Monster.h"
#include "entity/Unit.h"
#include "level/Level.h"
#include "level/Room.h"
#include "level/RoomScriptHooks.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float TILE_PIXELS = 16.f;
constexpr std::int32_t ARENA_GATE_DOOR = 1;
constexpr float GATE_SPEED = 0.5f;
constexpr std::int32_t SEALED_ROOM_DAMAGE = 9999;
// Ordinary slimes roll 0 to 5, so the boss type 6 cannot come up by chance.
constexpr int SLIME_KINDS = 6;
constexpr int BOSS_SLIME = 6;
constexpr std::int32_t BOSS_SLIME_EXPERIENCE = 99;
constexpr int SLIME_ESCAPE_STEPS = 10;
constexpr std::int32_t HALLOWEEN_DOODAD = 30;
// The orb item types run from 218 to 221 and map to the orb indexes 0 to 3.
constexpr std::int32_t FIRST_RUNE_ORB = 218;
constexpr std::int32_t RUNE_ORB_TYPES = 4;

// The orb index of a free rune orb lying in the level, or -1.
int freeRuneOrbIndex(const std::shared_ptr<Entity>& entity)
{
    // An orb taken out of the world (destroyed in a pack, flagged dead) lies nowhere.
    if (!entity || entity->type != EntityType::ITEM || entity->dead)
        return -1;
    // Type 220 gives index 2, while 217 gives -1 and fails the range test.
    const std::int32_t index = entity->getItemType() - FIRST_RUNE_ORB;
    if (index < 0 || index >= RUNE_ORB_TYPES || !RoomScriptHooks::of(entity.get()).isFreeItem())
        return -1;
    return index;
}

// The act names of the main line and the branches, normal and hard mode, and the number the name carries
// (the floor minus the first floor of the act; none for the branches).
struct ActName {
    // Both names are translation patterns; {1} takes the number and is present just where numbered
    // is set.
    const char* name;
    const char* hardName;
    bool numbered;
    int floorOffset;
};

// Indexed by levelType, so the order of the lines matters. The offset makes each act count from 1:
// floor 0 with offset 1 gives 1, and floor 3 with offset -2 gives 1.
constexpr ActName ACT_NAMES[] = {
    { "Dark Caves {1}", "Dark Cavern {1}", true, 1 },
    { "Forest {1}", "Wilderness {1}", true, -2 },
    { "Catacombs {1}", "Crypts {1}", true, -5 },
    { "Rift {1}", "Plane of Despair {1}", true, -8 },
    { "The Ruins", "Corrupted Temple", false, 0 },
    { "The Tower", "Corrupted Tower", false, 0 },
    { "Forest Temple", "Halls of Blood", false, 0 },
    { "The Factory", "The Workshop", false, 0 },
};

// Edges count as touching, so an entity standing exactly on the border belongs to the rooms on
// both sides.
bool touchesRect(const Entity& e, const Level::RoomPixelRect& rect)
{
    return e.x <= rect.left + rect.width && e.x + e.width >= rect.left && e.y <= rect.top + rect.height
        && e.y + e.height >= rect.top;
}

// A grid cell from a pixel coordinate; false for NaN and for anything outside 0 to cells - 1.
bool toCell(float pixel, int tilesPerCell, int cells, int& out)
{
    if (std::isnan(pixel) || tilesPerCell < 1)
        return false;
    // With 10 tiles per cell, pixel 345.7 becomes 345, then tile 21.56, then 2.16, so cell 2.
    // Pixel -0.5 floors to -1 and ends up in cell -1, which the next test refuses.
    const double cell = std::floor(std::floor(static_cast<double>(pixel)) / TILE_PIXELS / tilesPerCell);
    // The range is checked while the value is still a double, since converting an infinite or huge
    // value to int is undefined.
    if (cell < 0.0 || cell >= cells)
        return false;
    out = static_cast<int>(cell);
    return true;
}

using tiles::tileOf;

} // namespace

std::string Level::getLevelName() const
{
    if (isCustomWorld)
        return customRoomName.empty() ? std::string("Unnamed Level") : customRoomName;
    if (isTutorial)
        return translate("Tutorial");
    // The floor is widened to 64 bits before the addition, so the largest floor number cannot
    // overflow.
    if (isIntermission)
        return translateFormat("Intermission {1}", { std::to_string(static_cast<std::int64_t>(floor) + 1) });
    if (levelType < 0 || levelType >= static_cast<std::int32_t>(std::size(ACT_NAMES)))
        return "???";
    const ActName& act = ACT_NAMES[levelType];
    const char* pattern = hardMode ? act.hardName : act.name;
    if (!act.numbered)
        return translate(pattern);
    return translateFormat(pattern, { std::to_string(static_cast<std::int64_t>(floor) + act.floorOffset) });
}

// Pixel rectangle of the room around a point. It returns false and leaves rect untouched when the
// point is outside the room grid.
bool Level::getRoomPixelRect(sf::Vector2f point, RoomPixelRect& rect) const
{
    int cellX = 0;
    int cellY = 0;
    if (!toCell(point.x, roomWidth, roomsX, cellX) || !toCell(point.y, roomHeight, roomsY, cellY))
        return false;
    // A room of several cells is taken whole, from its own top-left cell.
    int originX = cellX;
    int originY = cellY;
    int tilesWide = roomWidth;
    int tilesHigh = roomHeight;
    // The room's own top-left cell must lead back to the same room before its size is used.
    // Otherwise, or with no room at all, the rectangle is the single cell.
    if (const Room* room = getRoom(cellX, cellY); room != nullptr && getRoom(room->gridX, room->gridY) == room) {
        originX = room->gridX;
        originY = room->gridY;
        tilesWide = room->getCellsWide() * roomWidth;
        tilesHigh = room->getCellsHigh() * roomHeight;
    }
    // Cell 2 with rooms 10 tiles wide starts at 2 * 10 * 16 = 320, and one cell is 160 wide.
    rect.left = static_cast<float>(originX) * roomWidth * TILE_PIXELS;
    rect.top = static_cast<float>(originY) * roomHeight * TILE_PIXELS;
    rect.width = static_cast<float>(tilesWide) * TILE_PIXELS;
    rect.height = static_cast<float>(tilesHigh) * TILE_PIXELS;
    return true;
}

// Opens the gates of the room around the point once no live monster touches that room. With no
// gate there, nothing happens.
void Level::arenaGateCheck(sf::Vector2f point)
{
    LOG(L_DEBUG) << "Level::arenaGateCheck";
    RoomPixelRect rect;
    if (!getRoomPixelRect(point, rect) || entities == nullptr)
        return;
    std::vector<std::shared_ptr<Entity>> gates;
    bool liveMonster = false;
    for (const auto& entity : *entities) {
        if (!entity || !touchesRect(*entity, rect))
            continue;
        // Entrance doors are left out, so the doors that triggerFallingDoorsInRoom slams shut are
        // not opened by this check.
        if (entity->type == EntityType::FALLING_DOOR
            && RoomScriptHooks::of(entity.get()).getDoorType() == ARENA_GATE_DOOR
            && !RoomScriptHooks::of(entity.get()).isArenaEntrance())
            gates.push_back(entity);
        // The scan goes on after the first live monster, so the log names each one that keeps the
        // gates closed.
        if (entity->isMonster && !entity->dead) {
            liveMonster = true;
            LOG(L_DEBUG) << "Level::arenaGateCheck"
                         << ": cannot raise gates! live monster (type="
                         << Entity::getEntityStringIdentifier(entity->type) << ") found @" << entity->x << ","
                         << entity->y;
        }
    }
    if (gates.empty() || liveMonster) {
        LOG(L_DEBUG) << "Level::arenaGateCheck"
                     << ": cannot raise gates! fallingDoorsInThisRoom.empty()=" << (gates.empty() ? 1 : 0);
        return;
    }
    for (const auto& gate : gates) {
        // The hook runs first and the two fields are set after it, so these values stand whatever
        // the hook writes to them.
        RoomScriptHooks::of(gate.get()).openArenaGate();
        gate->solid = true;
        gate->vy = GATE_SPEED;
    }
}

// Handles one queued point per call, oldest first; several queued checks need as many calls.
void Level::runQueuedArenaGateCheck()
{
    if (queuedArenaGateChecks.empty())
        return;
    // Copied before the erase, which would leave a reference to the front element dangling.
    const sf::Vector2f point = queuedArenaGateChecks.front();
    queuedArenaGateChecks.erase(queuedArenaGateChecks.begin());
    arenaGateCheck(point);
}

// Entities of the door's room on one side of it, as a new list without null entries, which the
// callers rely on.
std::vector<std::shared_ptr<Entity>> Level::entitiesBeyondDoor(
    const std::shared_ptr<Entity>& door, bool towardsLeft) const
{
    std::vector<std::shared_ptr<Entity>> found;
    RoomPixelRect rect;
    if (!door || entities == nullptr || !getRoomPixelRect(door->getCenter(), rect))
        return found;
    const float dir = towardsLeft ? -1.f : 1.f;
    // Only the door's own room: the den of evil lays its stages side by side along a row, and a door that swept
    // the whole row would empty the stages beyond its room (their gates opening at once).
    for (const auto& entity : *entities) {
        if (!entity || !touchesRect(*entity, rect))
            continue;
        // Multiplying by the direction lets one test serve both sides. With the door's centre at
        // 400 and an entity at 350, towards the left gives -50 * -1 = 50, which is kept. A
        // difference of 0 passes as well, so the door can appear in its own result.
        if ((entity->getCenterX() - door->getCenterX()) * dir >= 0.f)
            found.push_back(entity);
    }
    return found;
}

// Deals heavy damage to the monsters on one side of the door, then looks whether the room's gates
// may open.
void Level::stepFallingDoorRoom(const std::shared_ptr<Entity>& door, bool towardsLeft)
{
    RoomPixelRect rect;
    if (!door || !getRoomPixelRect(door->getCenter(), rect))
        return;
    // A copy: a monster's death may add entities (its loot) to the list.
    for (const auto& entity : entitiesBeyondDoor(door, towardsLeft)) {
        if (!entity->isMonster)
            continue;
        if (auto unit = std::dynamic_pointer_cast<Unit>(entity)) {
            DamageInfo info(SEALED_ROOM_DAMAGE, static_cast<int>(DamageType::PURE), false, nullptr, nullptr);
            unit->hurt(info);
        }
    }
    // Must follow the damage: arenaGateCheck refuses while a live monster touches the room,
    // including one on the other side of the door.
    arenaGateCheck(door->getCenter());
}

// Shuts the other entrance doors of the room when one of them has been set off; the door passed in
// is skipped.
void Level::triggerFallingDoorsInRoom(const std::shared_ptr<Entity>& door)
{
    RoomPixelRect rect;
    if (!door || entities == nullptr || !getRoomPixelRect(door->getCenter(), rect))
        return;
    // The loop runs over a copy, so a change to the entity list during slamShut cannot upset the
    // iteration.
    const EntityList copy = *entities;
    for (const auto& entity : copy) {
        if (!entity || entity == door || entity->type != EntityType::FALLING_DOOR
            || !RoomScriptHooks::of(entity.get()).isArenaEntrance())
            continue;
        // Overlap of the boxes, edges excluded.
        if (entity->x < rect.left + rect.width && entity->x + entity->width > rect.left
            && entity->y < rect.top + rect.height && entity->y + entity->height > rect.top)
            RoomScriptHooks::of(entity.get()).slamShut();
    }
}

// Players that are out of play are not counted; one standing exactly level with the door is.
int Level::countPlayersBeyondDoor(const std::shared_ptr<Entity>& door, bool towardsLeft) const
{
    int count = 0;
    for (const auto& entity : entitiesBeyondDoor(door, towardsLeft)) {
        if (entity->type == EntityType::PLAYER && !entity->isOutOfPlay())
            ++count;
    }
    return count;
}

// Replaces the live monsters with slimes, team 0 excepted. It does nothing on the client side.
void Level::slimifyMonsters()
{
    if (isClientSide || entities == nullptr)
        return;
    std::vector<std::shared_ptr<Entity>> slimes;
    bool bossConverted = false;
    for (const auto& entity : *entities) {
        if (!entity || !entity->isMonster || entity->dead || entity->team == 0)
            continue;
        const auto unit = std::dynamic_pointer_cast<Unit>(entity);
        // The kind is rolled before the boss test, so a boss uses up a random number as well.
        int slimeType = randomInt() % SLIME_KINDS;
        if (unit && unit->isBoss) {
            // The first boss turns into the boss slime. Any further boss is removed without a
            // replacement.
            if (bossConverted) {
                entity->dead = true;
                entity->removeWhenDead = true;
                continue;
            }
            bossConverted = true;
            slimeType = BOSS_SLIME;
        }
        std::shared_ptr<Entity> slime = Entity::spawnEntity(EntityType::SLIME, { slimeType });
        // If no slime can be made, the monster is left alive and in place.
        if (!slime)
            continue;
        slime->x = entity->x;
        slime->y = entity->y;
        const auto monster = std::dynamic_pointer_cast<Monster>(entity);
        const auto slimeMonster = std::dynamic_pointer_cast<Monster>(slime);
        // A champion of any level gives a slime of champion level 1; higher levels are not carried
        // over.
        if (slimeMonster && monster && monster->championLevel > 0)
            slimeMonster->setChampion(1);
        if (slimeMonster && slimeType == BOSS_SLIME) {
            slimeMonster->isBoss = true;
            slimeMonster->experienceValue = BOSS_SLIME_EXPERIENCE;
        }
        const int column = tileOf(entity->getCenterX());
        const int row = tileOf(entity->getCenterY());
        // A monster whose centre lies in a solid tile would leave its slime stuck there, so the
        // nearest free tile within 10 steps is sought, and failing that the exit is used.
        if (isTileSolid(column, row)) {
            // Row comes before column both in the arguments and in the result, which is why second
            // becomes x and first becomes y below.
            const TilePoint free = findNearestTile(row, column, SLIME_ESCAPE_STEPS, nullptr, freeTilePredicate());
            if (free.first >= 0 && free.second >= 0) {
                slime->x = TILE_PIXELS * free.second;
                slime->y = TILE_PIXELS * free.first;
            } else {
                slime->x = TILE_PIXELS * exitX;
                slime->y = TILE_PIXELS * exitY;
            }
        }
        entity->dead = true;
        entity->removeWhenDead = true;
        slimes.push_back(slime);
    }
    // Added after the loop, because addEntity during the scan could invalidate its iterators and
    // would offer the new slimes for conversion.
    for (auto& slime : slimes)
        addEntity(slime);
}

// Places the doodad on a random free tile of the level. Nothing happens on the client side or when
// no doodad maker is set.
void Level::spawnHalloweenDoodad()
{
    if (isClientSide || !makeDoodad)
        return;
    std::shared_ptr<Entity> doodad = makeDoodad(HALLOWEEN_DOODAD);
    if (!doodad)
        return;
    doodad->x = 0.f;
    doodad->y = 0.f;
    // The doodad joins the level before the search, so isPlaceFree is asked of an entity that is
    // already part of it.
    addEntity(doodad);
    const RoomScriptHooks& hooks = RoomScriptHooks::of(doodad.get());
    std::vector<sf::Vector2f> validLocations;
    for (int tx = 0; tx < width; ++tx) {
        for (int ty = 0; ty < height; ++ty) {
            const sf::Vector2f place(TILE_PIXELS * tx, TILE_PIXELS * ty);
            // Every tile corner of the level is tried and the free ones kept, so each draw below
            // lands on a place that passed the test.
            if (hooks.isPlaceFree(place.x, place.y))
                validLocations.push_back(place);
        }
    }
    LOG(L_DEBUG) << "Level::spawnHalloweenDoodad"
                 << ": validLocations.size()=" << validLocations.size();
    if (validLocations.empty())
        return;
    const sf::Vector2f chosen = validLocations[static_cast<std::size_t>(randomInt()) % validLocations.size()];
    doodad->x = chosen.x;
    doodad->y = chosen.y;
}

// Merges the orb flags of all players, so the orbs may be spread over several of them. A free orb
// lying in the level counts as held too.
bool Level::playersHoldAllRuneOrbs() const
{
    std::vector<bool> held;
    const std::size_t slots = players.count && players.at ? players.count() : 0;
    for (std::size_t i = 0; i < slots; ++i) {
        const std::shared_ptr<Unit> player = players.at(i);
        if (!player)
            continue;
        const std::vector<bool> flags = RoomScriptHooks::of(player.get()).getRuneOrbFlags();
        // The list grows to the longest set of flags seen, and the added places start as not held.
        if (flags.size() > held.size())
            held.resize(flags.size(), false);
        for (std::size_t orb = 0; orb < flags.size(); ++orb)
            held[orb] = held[orb] || flags[orb];
    }
    if (entities != nullptr) {
        for (const auto& entity : *entities) {
            const int orb = freeRuneOrbIndex(entity);
            if (orb < 0)
                continue;
            // An orb with index 2 grows an empty list to three places, leaving 0 and 1 as not
            // held.
            if (static_cast<std::size_t>(orb) >= held.size())
                held.resize(static_cast<std::size_t>(orb) + 1, false);
            held[static_cast<std::size_t>(orb)] = true;
        }
    }
    return std::all_of(held.begin(), held.end(), [](bool flag) { return flag; });
}

// One world position per orb index. Later sources overwrite earlier ones: the default, then the
// players in slot order, then free orbs in the level.
std::vector<sf::Vector2f> Level::getRuneOrbWorldLocations() const
{
    // An orb found nowhere points to the middle of the level's bottom edge, since width * 8 is
    // half the width in pixels: a level of 100 by 50 tiles gives (800, 800).
    std::vector<sf::Vector2f> points(RUNE_ORB_TYPES, sf::Vector2f(width * 8.f, height * TILE_PIXELS));
    const std::size_t slots = players.count && players.at ? players.count() : 0;
    for (std::size_t i = 0; i < slots; ++i) {
        const std::shared_ptr<Unit> player = players.at(i);
        if (!player)
            continue;
        const RoomScriptHooks& hooks = RoomScriptHooks::of(player.get());
        const std::vector<bool> flags = hooks.getRuneOrbFlags();
        for (std::size_t orb = 0; orb < flags.size(); ++orb) {
            if (!flags[orb])
                continue;
            sf::Vector2f offset;
            sf::Vector2f point(0.f, 0.f);
            if (hooks.getRuneOrbOffset(static_cast<int>(orb), offset)) {
                point = player->getCenter() + offset;
            } else {
                LOG(L_ERROR) << "Player::getRuneOrbWorldLocation"
                             << ": index out of bounds! index=" << orb;
            }
            // A player may report more flags than there are orb types; the list grows to fit and
            // its new places get the same default.
            if (orb >= points.size())
                points.resize(orb + 1, sf::Vector2f(width * 8.f, height * TILE_PIXELS));
            points[orb] = point;
        }
    }
    if (entities != nullptr) {
        for (const auto& entity : *entities) {
            const int orb = freeRuneOrbIndex(entity);
            if (orb >= 0)
                points[static_cast<std::size_t>(orb)] = entity->getCenter();
        }
    }
    return points;
}

// Removes the orbs from both places they can be, the players' inventories and the level itself.
void Level::destroyPlayersRuneOrbs()
{
    const std::size_t slots = players.count && players.at ? players.count() : 0;
    for (std::size_t i = 0; i < slots; ++i) {
        const std::shared_ptr<Unit> player = players.at(i);
        if (!player)
            continue;
        // Asks for each of the types 218 to 221 in turn, whether or not the player has it.
        for (std::int32_t type = FIRST_RUNE_ORB; type < FIRST_RUNE_ORB + RUNE_ORB_TYPES; ++type)
            RoomScriptHooks::of(player.get()).destroyInventoryItemOfType(type);
    }
    if (entities == nullptr)
        return;
    for (const auto& entity : *entities) {
        // The orb is flagged and not erased, so the list stays intact under the loop. From then on
        // freeRuneOrbIndex gives -1 for it, and the two orb queries above pass over it.
        if (freeRuneOrbIndex(entity) >= 0)
            entity->dead = true;
    }
}
