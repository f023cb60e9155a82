// What a floor holds in chests: the room-placed chests thinned out to a fixed number, perhaps a mimic and an
// act's fairy cage, then crates over free floor tiles with their poltergeists and rats.
#include "levelgen/LevelGenerator.h"

#include "base/Log.h"
#include "entity/Entity.h"
#include "level/Level.h"
#include "level/Room.h"
#include "level/RoomScriptHooks.h"
#include "level/Tile.h"
#include "objects/Chest.h"
#include "objects/FairyCage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr int ALTAR_DOODAD = 10;
constexpr int CRATE_DOODAD = 16;

// The act whose fairy cage a floor may hold (the second floor of each of the first four acts), or -1.
int fairyAct(int floor)
{
    // The act is the floor divided by three, taken only when the remainder is one: floor 7 gives
    // act 2, while floors 6 and 8 give -1.
    switch (floor) {
    case 1:
        return 0;
    case 4:
        return 1;
    case 7:
        return 2;
    case 10:
        return 3;
    default:
        return -1;
    }
}

// The cage of the second act's floor rides on the floor's first golem, the fourth act's on its first juggernaut.
void attachCageToCarrier(Level& level, FairyCage& cage)
{
    // This guard must stay ahead of the carrier choice, whose second branch takes every floor
    // other than 4 as a juggernaut floor. Without it the cages of floors 1 and 7 would look for a
    // juggernaut too.
    if ((level.floor != 4 && level.floor != 10) || level.getEntities() == nullptr)
        return;
    const EntityType carrierType = level.floor == 4 ? EntityType::GOLEM : EntityType::JUGGERNAUT;
    const EntityList& list = *level.getEntities();
    const auto carrier = std::find_if(list.begin(), list.end(),
        [&](const std::shared_ptr<Entity>& entity) { return entity && entity->type == carrierType; });
    // Found first, attached after: the attachment may add to the list.
    if (carrier == list.end())
        return;
    if (const std::shared_ptr<Entity> found = *carrier; cage.attachTo(found)) {
        LOG(L_DEBUG) << "LevelGenerator::generateTreasure"
                     << " Attached fairy to back of " << Entity::getEntityStringIdentifier(carrierType);
    }
}

// Decides by type alone and does not look at the dead flag, so a chest that was just thinned out
// still keeps crates off its tile if it is in the list. Doodads block only when they are altars.
bool blocksCrates(const Entity& entity)
{
    switch (entity.type) {
    case EntityType::LURKER:
    case EntityType::SPIKES:
    case EntityType::BOULDER_TRAP:
    case EntityType::MAGIC_TRAP:
    case EntityType::CHEST:
    case EntityType::SHRINE:
        return true;
    case EntityType::DOODAD:
        if (const auto* hooks = dynamic_cast<const RoomScriptHooks*>(&entity))
            return hooks->getDoodadType() == ALTAR_DOODAD;
        return false;
    default:
        return false;
    }
}

} // namespace

// Needs the floor's enemies in place beforehand, because the fairy cage looks for its carrier
// among the level's entities and the champion count sets how many chests stay.
void LevelGenerator::generateTreasure(Level& level, int champions)
{
    const sf::Vector2i entrance = level.entrances.empty() ? sf::Vector2i(0, 0) : level.entrances.front();
    const int cw = level.roomWidth;
    const int ch = level.roomHeight;
    const sf::Vector2i startCell(entrance.x / cw, entrance.y / ch);
    LOG(L_INFO) << "LevelGenerator::generateTreasure(...) - Start.";

    // Only common chests are treasure locations: boss, life-water and linked chests stay as their rooms put them.
    // A branch entrance has had its exit doodad made by now (the tile entities come first), so both of its kinds
    // keep chests off it.
    std::vector<std::shared_ptr<Entity>> chests;
    const LevelGenerator::EntityList snapshot = level.getEntities() != nullptr ? *level.getEntities() : EntityList {};
    for (const auto& entity : snapshot) {
        if (!entity || entity->type != EntityType::CHEST || entity->dead)
            continue;
        // An entity of chest type that is not a Chest object passes this test and counts as a
        // common chest.
        if (const auto* chest = dynamic_cast<const Chest*>(entity.get()); chest != nullptr && chest->chestType != CHEST_COMMON)
            continue;
        const int tx = static_cast<int>(std::floor(entity->x)) / 16;
        const int ty = static_cast<int>(std::floor(entity->y)) / 16;
        const Tile* tile = level.getTile(tx, ty);
        // The start is compared by room and the exit by tile. With rooms 12 tiles wide, a chest at
        // column 14 is in room column 1 and goes if the entrance is anywhere in that room, but
        // next to the exit a chest may stay.
        if ((tx / cw == startCell.x && ty / ch == startCell.y) || (tx == level.exitX && ty == level.exitY)
            || (tile != nullptr
                && (tile->exitKind == Tile::EXIT_BRANCH || tile->exitKind == Tile::EXIT_BRANCH_MADE))) {
            entity->dead = true;
            continue;
        }
        chests.push_back(entity);
    }
    LOG(L_INFO) << "Found " << chests.size() << " treasure locations";
    // The shuffle makes both later choices random: the fairy takes the first suitable chest in
    // this order, and the chests at the front are the ones kept.
    shuffle(chests);

    const int act = fairyAct(level.floor);
    // The act is tested first because -1 must not reach the array index.
    if (act >= 0 && !fairiesSpawned[static_cast<size_t>(act)]) {
        const auto chest = std::find_if(chests.begin(), chests.end(), [&](const std::shared_ptr<Entity>& c) {
            const int cx = static_cast<int>(std::floor(c->getCenterX() / 16.f));
            const int cy = static_cast<int>(std::floor(c->getCenterY() / 16.f));
            return level.isTileConnectedToRoomExit(cy, cx);
        });
        if (chest != chests.end()) {
            LOG(L_INFO) << "Spawned Fairy on level " << level.floor << ".";
            const std::shared_ptr<Entity> made
                = makeKind(level, EntityType::FAIRY_CAGE, (*chest)->x - 2.f, (*chest)->y - 7.f, act);
            if (const auto cage = std::dynamic_pointer_cast<FairyCage>(made))
                attachCageToCarrier(level, *cage);
            level.fairyLevel = true;
            fairiesSpawned[static_cast<size_t>(act)] = true;
            (*chest)->dead = true;
            // The chest leaves the list before the thinning, so the cage does not use up one of
            // the kept places.
            chests.erase(chest);
        }
    }

    // No champions keep three chests, one keeps two, and two or more keep one.
    const int keep = std::max(3 - champions, 1);
    int mimics = 0;
    for (size_t i = static_cast<size_t>(keep); i < chests.size(); ++i) {
        // The random number is drawn first, for every surplus chest, even once a mimic exists or
        // the floor is too low. Testing the other conditions earlier would shift all later draws.
        if (randomInt() % 21 == 0 && mimics == 0 && level.floor > 1) {
            makeKind(level, EntityType::MIMIC, chests[i]->x, chests[i]->y);
            ++mimics;
        }
        chests[i]->dead = true;
    }
    LOG(L_INFO) << "Removed " << std::max(static_cast<int>(chests.size()) - keep, 0) << " treasure locations";
    LOG(L_INFO) << "Created " << mimics << " mimics!";
    LOG(L_INFO) << "Generating crates and barrels...";

    const bool towerOrFactory = level.levelType == 5 || level.levelType == 7;
    std::vector<sf::Vector2i> places;
    for (int x = 0; x < level.width; ++x) {
        for (int y = 0; y < level.height; ++y) {
            // Leaves out the bottom row of rooms except its topmost tile row: with a height of 64
            // tiles and 8 rooms, rows 57 and below are skipped and row 56 is still considered.
            if (towerOrFactory && y > level.height - level.height / std::max(level.roomsY, 1))
                continue;
            // A place is an open tile with solid ground directly beneath it.
            if (level.isTileSolid(x, y) || !level.isTileSolid(x, y + 1))
                continue;
            if (const Room* room = level.getRoom(x / cw, y / ch);
                room != nullptr && (room->isShopRoom || room->isBookPedestalRoom))
                continue;
            if (std::abs(x - entrance.x) <= 5 && std::abs(y - entrance.y) <= 2)
                continue;
            if ((x == level.exitX && y == level.exitY)
                || level.isPointInWater(static_cast<float>(x * 16 + 8), static_cast<float>(y * 16 + 8)))
                continue;
            places.emplace_back(x, y);
        }
    }
    auto byColumnThenRow
        = [](const sf::Vector2i& a, const sf::Vector2i& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; };
    // The binary search relies on the column-then-row order in which the loops above filled the
    // list, so places may be shuffled only after the last call. A tile that is not listed is
    // ignored.
    auto unblock = [&](int x, int y) {
        const sf::Vector2i tile(x, y);
        const auto it = std::lower_bound(places.begin(), places.end(), tile, byColumnThenRow);
        if (it != places.end() && *it == tile)
            places.erase(it);
    };
    for (const auto& entity : *level.getEntities()) {
        if (!entity)
            continue;
        const int x = static_cast<int>((entity->x + entity->width / 2.f) / 16.f);
        const int y = static_cast<int>((entity->y + entity->height / 2.f) / 16.f);
        const bool onMarker
            = (x == level.branchExitX && y == level.branchExitY) || (x == level.exitX && y == level.exitY);
        if (!blocksCrates(*entity) && !onMarker)
            continue;
        if (entity->type == EntityType::SHRINE) {
            const int sy = y;
            // A shrine clears two neighbouring columns: with its left edge at x 40 these are
            // columns 2 and 3.
            unblock(static_cast<int>(entity->x / 16.f), sy);
            unblock(static_cast<int>((entity->x + 16.f) / 16.f), sy);
        } else {
            unblock(x, y);
        }
    }
    shuffle(places);

    // At most eight crates, fewer when there are not enough places. Each is shifted right by 0 to
    // 4 pixels.
    for (size_t k = 0; k < 8 && k < places.size(); ++k) {
        const sf::Vector2i place = places[k];
        const float crateX = static_cast<float>(place.x * 16 + randomInt() % 5);
        std::shared_ptr<Entity> crate = makeKind(level, EntityType::DOODAD, crateX, place.y * 16 + 4.5f, CRATE_DOODAD);
        if (level.levelType == 2 && randomFloat() < 0.7f) {
            const float crateCentre = crate ? crate->getCenterX() : crateX + 8.f;
            // The height is measured from the floor under the crate: for tile row 10 the floor is
            // at 176, so the poltergeist starts at 126.
            makeKind(level, EntityType::POLTERGEIST, crateCentre - 25.f, static_cast<float>((place.y + 1) * 16 - 50));
        }
    }
    if (level.levelType == 0 || level.levelType == 2) {
        // Gives no rat or one, and that one uses the first place, which also received the first
        // crate.
        const int rats = randomInt() % 2;
        for (size_t k = 0; k < static_cast<size_t>(rats) && k < places.size(); ++k)
            makeKind(level, EntityType::RAT, static_cast<float>(places[k].x * 16 + randomInt() % 5),
                static_cast<float>(places[k].y * 16 + 11));
    }
    LOG(L_INFO) << "LevelGenerator::generateTreasure(...) - Complete.";
}
