// Level queries over entities and players: the scans that monsters, bosses, objects, projectiles and players use
// to find each other. Each is one pass over the entity list, the player slots or a per-team target list.

#include "level/Level.h"

#include "base/Log.h"
#include "base/TileOf.h"
#include "entity/EntityFactory.h"
#include "entity/Unit.h"
#include "level/Room.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// Start value of the nearest scans. They compare with a strict less-than, so an entity at an
// infinite or NaN distance is not picked.
constexpr float FAR_AWAY = std::numeric_limits<float>::max();

// Sum of the two axis distances, with no square root: from (0, 0) to (30, 40) it gives 70, where
// the straight line is 50. Compare its results just with each other, not with straight-line
// ranges.
float manhattan(float ax, float ay, float bx, float by)
{
    return std::abs(ax - bx) + std::abs(ay - by);
}

// Guards the index into targetsByTeam, so test a team here before using it as a subscript.
bool isValidTeam(int team)
{
    return team >= 0 && team < Level::TEAM_COUNT;
}

// The four box corners: top-left, top-right, bottom-left, bottom-right.
std::array<sf::Vector2f, 4> corners(const Entity& e)
{
    return { sf::Vector2f(e.x, e.y), sf::Vector2f(e.x + e.width, e.y), sf::Vector2f(e.x, e.y + e.height),
        sf::Vector2f(e.x + e.width, e.y + e.height) };
}

using tiles::tileOf;

// Floor division for the room-grid cell of a tile.
int cellOf(int tile, int size)
{
    // A negative tile gives -1 and does not round towards zero: with size 10, tile 25 is cell 2,
    // but tile -3 would divide to cell 0 and pass for a real one.
    if (size <= 0 || tile == std::numeric_limits<int>::min())
        return -1;
    return tile >= 0 ? tile / size : -1;
}

} // namespace

// Absent are an empty slot, a teleporting player, and a wraith that also has the leads-touched
// bit. Either of those last two bits alone still counts as present.
bool Level::isPlayerPresent(const std::shared_ptr<Unit>& player)
{
    if (!player)
        return false;
    const std::uint32_t bits = player->getStateBits();
    const bool leadingWraith = (bits & PLAYER_STATE_LEADS_TOUCHED) != 0 && (bits & PLAYER_STATE_WRAITH) != 0;
    return !leadingWraith && (bits & PLAYER_STATE_TELEPORTING) == 0;
}

// Stricter than isPlayerPresent: any wraith fails here. The presence test must stay first, because
// it also rejects the null pointer that the later terms dereference.
bool Level::isPlayerInPlay(const std::shared_ptr<Unit>& player)
{
    return isPlayerPresent(player) && !player->isOutOfPlay() && (player->getStateBits() & PLAYER_STATE_WRAITH) == 0;
}

// Players are reached through two callbacks. If either is unset the result is quietly null; a bad
// index is logged as an error as well.
std::shared_ptr<Unit> Level::getPlayer(int index) const
{
    if (!players.count || !players.at)
        return nullptr;
    const std::size_t count = players.count();
    if (index < 0 || static_cast<std::size_t>(index) >= count) {
        LOG(L_ERROR) << "Level::getPlayer"
                     << ": player index=" << index << " is out of bounds!";
        return nullptr;
    }
    return players.at(static_cast<std::size_t>(index));
}

// Null when no slot passes the filter. On equal distances the lower slot wins, because a later
// player must be strictly nearer.
std::shared_ptr<Unit> Level::getNearestPlayer(float px, float py, bool inPlayOnly) const
{
    if (!players.count || !players.at)
        return nullptr;
    std::shared_ptr<Unit> best;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (std::size_t slot = 0; slot < players.count(); ++slot) {
        std::shared_ptr<Unit> player = players.at(slot);
        // Both filters reject an empty slot, so the player can be dereferenced below.
        if (inPlayOnly ? !isPlayerInPlay(player) : !isPlayerPresent(player))
            continue;
        const float d = manhattan(player->x, player->y, px, py);
        if (d < bestDistance) {
            best = player;
            bestDistance = d;
        }
    }
    return best;
}

// Counts by isPlayerPresent, so a wraith without the leads-touched bit is included; isPlayerInPlay
// would leave it out.
int Level::getNumLivingPlayers() const
{
    if (!players.count || !players.at)
        return 0;
    int count = 0;
    for (std::size_t slot = 0; slot < players.count(); ++slot) {
        if (isPlayerPresent(players.at(slot)))
            ++count;
    }
    return count;
}

// Lowest on screen means the greatest y, since y grows downwards. The result starts at 0, which is
// also the answer when no player qualifies or all of them are above y 0.
float Level::getLowestPlayerY() const
{
    float lowest = 0.f;
    if (!players.count || !players.at)
        return lowest;
    for (std::size_t slot = 0; slot < players.count(); ++slot) {
        std::shared_ptr<Unit> player = players.at(slot);
        if (isPlayerInPlay(player) && (player->getStateBits() & PLAYER_STATE_LEADS_TOUCHED) == 0 && player->y > lowest)
            lowest = player->y;
    }
    return lowest;
}

// When the id index exists it has the last word: an id missing from it gives null without a scan
// of the list. The linear scan serves levels that have no index.
std::shared_ptr<Entity> Level::getEntityByNetId(std::int32_t id) const
{
    if (entitiesByNetId != nullptr) {
        const auto found = entitiesByNetId->find(id);
        return found == entitiesByNetId->end() ? nullptr : found->second;
    }
    if (entities == nullptr)
        return nullptr;
    for (const auto& entity : *entities) {
        if (entity && entity->netId == id)
            return entity;
    }
    return nullptr;
}

// Filters by type alone, so entities flagged dead are returned too, in list order.
std::vector<std::shared_ptr<Entity>> Level::getEntitiesOfType(EntityType entityType) const
{
    std::vector<std::shared_ptr<Entity>> found;
    if (entities == nullptr)
        return found;
    for (const auto& entity : *entities) {
        if (entity && entity->type == entityType)
            found.push_back(entity);
    }
    return found;
}

// Nearest entity of the type, with no distance limit, so a far one is returned if nothing is
// closer. Callers that need a true hit must check the position themselves.
std::shared_ptr<Entity> Level::getEntityOfTypeAt(float px, float py, EntityType entityType) const
{
    std::shared_ptr<Entity> best;
    if (entities == nullptr)
        return best;
    float bestDistance = FAR_AWAY;
    for (const auto& entity : *entities) {
        if (!entity || entity->type != entityType)
            continue;
        // The distance is to the nearest of the four corners, not to the box: for a box 32 wide at
        // x 0, a point on its top edge at x 16 is still 16 away.
        float d = FAR_AWAY;
        for (const sf::Vector2f& corner : corners(*entity))
            d = std::min(d, manhattan(corner.x, corner.y, px, py));
        if (d < bestDistance) {
            best = entity;
            bestDistance = d;
        }
    }
    return best;
}

// Measures between the given point and each monster's top-left position. Monsters of excludedTeam,
// dead ones and untargetable ones are passed over; the earlier in the list wins a tie.
std::shared_ptr<Entity> Level::getNearestMonster(float px, float py, int excludedTeam) const
{
    std::shared_ptr<Entity> best;
    if (entities == nullptr)
        return best;
    float bestDistance = FAR_AWAY;
    for (const auto& entity : *entities) {
        if (!entity || !entity->isMonster || entity->dead || entity->team == excludedTeam)
            continue;
        // The targetable flag belongs to Unit, so a monster that is not a Unit is skipped.
        const auto* unit = dynamic_cast<const Unit*>(entity.get());
        if (unit == nullptr || !unit->targetable)
            continue;
        const float d = manhattan(px, py, entity->x, entity->y);
        if (d < bestDistance) {
            best = entity;
            bestDistance = d;
        }
    }
    return best;
}

std::shared_ptr<Entity> Level::getShop() const
{
    if (entities == nullptr)
        return nullptr;
    for (const auto& entity : *entities) {
        if (entity && entity->type == EntityType::SHOP)
            return entity;
    }
    return nullptr;
}

std::shared_ptr<Entity> Level::getRuneOrb() const
{
    if (entities == nullptr)
        return nullptr;
    for (const auto& entity : *entities) {
        if (entity && entity->type == EntityType::ITEM && entity->getItemType() == RUNE_ORB_ITEM_TYPE)
            return entity;
    }
    return nullptr;
}

// Returns null, with nothing added to the level, when the type is out of range, the kind table has
// no maker, or the maker yields nothing.
std::shared_ptr<Entity> Level::spawnItem(std::int32_t itemType, float px, float py)
{
    if (itemType < 0 || itemType >= ITEM_TYPE_COUNT) {
        LOG(L_WARNING) << "Level::spawnItem: no item type " << itemType;
        return nullptr;
    }
    // Items are made through the kind table, with the item type as the make function's argument.
    const EntityFactory::KindLine& line = EntityFactory::getKind(EntityType::ITEM);
    if (line.make == nullptr) {
        LOG(L_WARNING) << "Level::spawnItem: the kind table has no item maker (item type " << itemType << ")";
        return nullptr;
    }
    EntityFactory::Making making;
    making.x = px;
    making.y = py;
    making.level = this;
    making.argument = itemType;
    std::shared_ptr<Entity> item = line.make(making);
    if (!item)
        return nullptr;
    // Negative is upwards, so the item starts with a small hop. The speed is set before the item
    // joins the level.
    item->vy = -2.f;
    addEntity(item);
    return item;
}

// Goes from pixel to tile to room cell, and needs that cell's room to carry the shop bit before it
// looks for a door. The door must lie in the same cell as the point, judged by its top-left
// position, even when the room spans several cells.
std::shared_ptr<Entity> Level::getShopDoorAt(float px, float py) const
{
    if (entities == nullptr)
        return nullptr;
    const int gridX = cellOf(tileOf(px), roomWidth);
    const int gridY = cellOf(tileOf(py), roomHeight);
    const Room* room = getRoom(gridX, gridY);
    if (room == nullptr || (room->roomType & Room::BIT_SHOP) == 0)
        return nullptr;
    for (const auto& entity : *entities) {
        if (!entity || entity->type != EntityType::DOOR)
            continue;
        if (cellOf(tileOf(entity->x), roomWidth) == gridX && cellOf(tileOf(entity->y), roomHeight) == gridY)
            return entity;
    }
    return nullptr;
}

// A cell with no room, or with a room whose type has no bits set, is not in use.
bool Level::isRoomInUse(int gridX, int gridY) const
{
    const Room* room = getRoom(gridX, gridY);
    return room != nullptr && room->roomType != 0;
}

// Walks the target list of the entity's team; the callback returns false to stop early. An entity
// whose team is out of range has no opponents here.
void Level::forEachOpponent(
    const std::shared_ptr<Entity>& entity, const std::function<bool(const std::shared_ptr<Entity>&)>& callback) const
{
    if (!entity || !callback || !isValidTeam(entity->team))
        return;
    // A copy: the callback may hurt or kill, and nothing it does may pull the list from under the loop.
    const std::vector<std::shared_ptr<Unit>> opponents = targetsByTeam[entity->team];
    for (const auto& unit : opponents) {
        if (!callback(unit))
            return;
    }
}

// The question is put to the target: can it see at least one corner of the seeker's box? Note that
// canSeePoint takes y before x.
bool Level::canSeeAnyCorner(const std::shared_ptr<Entity>& seeker, const std::shared_ptr<Entity>& target) const
{
    if (!seeker || !target || target->level == nullptr)
        return false;
    for (const sf::Vector2f& corner : corners(*seeker)) {
        if (target->canSeePoint(corner.y, corner.x))
            return true;
    }
    return false;
}

// Null when nothing qualifies. Candidates come from the target list of the seeker's team, so a
// seeker with an invalid team finds nothing.
std::shared_ptr<Unit> Level::getNearestTargetEntity(float maxDistance, const std::shared_ptr<Entity>& seeker,
    bool skipSightTest, const std::vector<std::weak_ptr<Entity>>& ignored) const
{
    std::shared_ptr<Unit> best;
    if (!seeker || !isValidTeam(seeker->team))
        return best;
    // Expired entries drop out here. The raw pointers serve for identity comparison alone and are
    // not dereferenced.
    std::vector<const Entity*> ignoredAlive;
    for (const auto& weak : ignored) {
        if (auto e = weak.lock())
            ignoredAlive.push_back(e.get());
    }
    float bestDistance = FAR_AWAY;
    for (const auto& candidate : targetsByTeam[seeker->team]) {
        if (!candidate || !candidate->isUnit || !candidate->collidesWithEntities)
            continue;
        // The list may hold units that are not fair targets, so the seeker's own team and team 2
        // are filtered again here.
        if (candidate->team == seeker->team || candidate->team == 2)
            continue;
        if (std::find(ignoredAlive.begin(), ignoredAlive.end(), candidate.get()) != ignoredAlive.end())
            continue;
        if (candidate->type == EntityType::PLAYER && !isPlayerInPlay(candidate))
            continue;
        const float d = seeker->distanceTo(candidate);
        // The last of equals wins; a distance that is not a number never does.
        if (!(d <= std::min(maxDistance, bestDistance)))
            continue;
        // Sight is tested before bestDistance is lowered. With a hidden unit at 40 and a visible
        // one at 90, the hidden one leaves the limit alone and the visible one is still found.
        if (!skipSightTest && !canSeeAnyCorner(seeker, candidate))
            continue;
        best = candidate;
        bestDistance = d;
    }
    return best;
}

// Units within 100 pixels that see a corner of the given entity's box, in list order and not
// sorted by distance. Team 0 is left out whatever the team of the entity.
std::vector<std::shared_ptr<Unit>> Level::getVisibleUnitsNear(const std::shared_ptr<Entity>& entity) const
{
    std::vector<std::shared_ptr<Unit>> found;
    if (!entity || entities == nullptr)
        return found;
    for (const auto& other : *entities) {
        if (!other || !other->isUnit || other->team == 0 || !other->collidesWithEntities)
            continue;
        auto unit = std::dynamic_pointer_cast<Unit>(other);
        if (!unit || !unit->targetable)
            continue;
        // Written as a negated comparison so that a NaN distance is rejected too.
        if (!(entity->distanceTo(other) <= 100.f) || !canSeeAnyCorner(entity, other))
            continue;
        found.push_back(unit);
    }
    return found;
}

// Fills lastTargets with every match, best first, and returns the first. Units behind the source
// are not dropped, just ranked later. Each call clears the list, even one that returns null, so
// read it before calling again.
std::shared_ptr<Entity> Level::getTargetsInCone(const std::shared_ptr<Entity>& source, float dx, float dy, int skipTeam,
    float maxDistance, const std::set<const Entity*>* excluded, int side)
{
    lastTargets.clear();
    if (!source || entities == nullptr)
        return nullptr;
    const float length = std::sqrt(dx * dx + dy * dy);
    // A zero direction is left as it is. Every dot product is then 0, nobody counts as in front,
    // and distance decides among units of the same class.
    if (length > 0.f) {
        dx /= length;
        dy /= length;
    }
    const sf::Vector2f s = source->getCenter();

    // Each candidate with its rank: doodads last, then those in front of the direction, then the nearer. The
    // rank is a plain key, so the order is a strict weak ordering whatever the geometry (comparing pairs by
    // "in front" or "nearer", whichever applies, can go round in a circle).
    struct Candidate {
        bool notDoodad;
        bool inFront;
        float distance;
        std::size_t order;
        std::shared_ptr<Entity> entity;
    };
    std::vector<Candidate> candidates;
    for (const auto& entity : *entities) {
        if (!entity || !entity->collidesWithEntities || !entity->isUnit || entity->team == skipTeam)
            continue;
        const sf::Vector2f c = entity->getCenter();
        // A negative side keeps centres level with or left of the source, a positive one level
        // with or right of it; 0 keeps both.
        if ((side < 0 && s.x < c.x) || (side > 0 && c.x < s.x))
            continue;
        const float cdx = c.x - s.x;
        const float cdy = c.y - s.y;
        // The range limit is measured between centres, while the ranking distance below runs from
        // the source's centre to the candidate's top-left position. The two numbers can differ for
        // the same unit.
        if (!(std::sqrt(cdx * cdx + cdy * cdy) <= maxDistance))
            continue;
        const auto* unit = dynamic_cast<const Unit*>(entity.get());
        if (unit == nullptr || !unit->targetable || !unit->telepathicOwner.expired() || entity->dead)
            continue;
        bool seen = false;
        for (const sf::Vector2f& corner : corners(*source)) {
            if (entity->canSeePoint(corner.y, corner.x)) {
                seen = true;
                break;
            }
        }
        if (!seen || (excluded != nullptr && excluded->count(entity.get()) != 0))
            continue;
        const float ax = entity->x - s.x;
        const float ay = entity->y - s.y;
        const float distance = std::sqrt(ax * ax + ay * ay);
        // An infinite or NaN distance must not reach the sort, since NaN would break its ordering.
        if (!std::isfinite(distance))
            continue;
        // Just the sign matters. With direction (1, 0) and an offset of (3, 4) the distance is 5
        // and the dot product 0.6, so the unit is in front.
        const float dot = distance > 0.f ? (dx * ax + dy * ay) / distance : 0.f;
        candidates.push_back({ entity->type != EntityType::DOODAD, dot > 0.f, distance, candidates.size(), entity });
    }
    // Example: a unit in front at 80 comes before one behind at 20, and a doodad in front at 5
    // comes after both.
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.notDoodad != b.notDoodad)
            return a.notDoodad;
        if (a.inFront != b.inFront)
            return a.inFront;
        if (a.distance != b.distance)
            return a.distance < b.distance;
        // std::sort does not keep equal elements in place, so the collection index settles ties
        // and the result is repeatable.
        return a.order < b.order;
    });
    lastTargets.reserve(candidates.size());
    for (auto& candidate : candidates)
        lastTargets.push_back(std::move(candidate.entity));
    return lastTargets.empty() ? nullptr : lastTargets.front();
}
