/*
 * Moves a door that hangs from the ceiling by changing its height: y rests at topY while the lower
 * edge drops or climbs. As long as it is shut, step turns the covered cells solid and lists them
 * in heldTiles, from which setTilesSolid gives them back. At an arena entrance, doCollision
 * gathers the waiting players and raises the door, then watchEntrance slams it behind them.
 * FallingDoorTrap owns a door of its own, stretches itself into a trigger zone below the ceiling
 * and slams that door when a player crosses the right way.
 */
#include "objects/FallingDoor.h"

#include "base/Log.h"
#include "base/Random.h"
#include "base/TileOf.h"
#include "level/EntityLocation.h"
#include "level/Level.h"
#include "level/Tile.h"
#include "net/events/NetEvent.h"
#include "net/events/ParticleNetEvent.h"
#include "player/Player.h"
#include "resources/ResourceManager.h"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Vertex.hpp>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

constexpr std::uint8_t NO_PLAYER = 4;
constexpr const char* STOMP_SOUND = "enemy/act1/goblin_king_stomp1.wav";

// The first solid row at or above the cell, testing down to row 0; -1 when none is.
int ceilingAbove(const Level& level, int column, int row)
{
    for (int r = row; r >= 0; --r) {
        if (level.isTileSolid(column, r))
            return r;
    }
    return -1;
}

// The player's living test: in the game and not dead.
bool isLiving(const Player& player)
{
    return !player.dead && !player.isOutOfPlay();
}

// One textured rectangle of the door's looks with a texture window.
void drawQuad(sf::RenderTarget& target, const char* textureName, float px, float py, float w, float h, float texLeft,
    float texTop)
{
    if (w <= 0.f || h <= 0.f)
        return;
    sf::RenderStates states;
    states.texture = ResourceManager::getTexture(textureName);
    // A triangle strip needs this zigzag order of top left, top right, bottom left, bottom right.
    const sf::Vertex quad[4] = {
        sf::Vertex(sf::Vector2f(px, py), sf::Vector2f(texLeft, texTop)),
        sf::Vertex(sf::Vector2f(px + w, py), sf::Vector2f(texLeft + w, texTop)),
        sf::Vertex(sf::Vector2f(px, py + h), sf::Vector2f(texLeft, texTop + h)),
        sf::Vertex(sf::Vector2f(px + w, py + h), sf::Vector2f(texLeft + w, texTop + h)),
    };
    target.draw(quad, 4, sf::TriangleStrip, states);
}

} // namespace

FallingDoor::FallingDoor(float x, float y, std::int32_t type)
    : Unit(x, EntityType::FALLING_DOOR, y, 16.f, 16.f)
    , doorType(type)
{
    // Snaps to the tile column, so 37 becomes 32. The parameter hides the member, hence this->x.
    this->x = 16.f * std::trunc(x / 16.f);
    depth = -19;
    solid = false;
    collidesWithTiles = false;
    hp = maxHp = MAX_HP;
    mass = 0.f;
    forceFactor = 0.f;
    crushesSpikes = 1;
    hitThroughWalls = true;
    inanimate = true;
    alwaysLit = true;
    facingLeft = true;
    targetable = false;
    invulnerable = true;
    networked = true;
    if (doorType == FALLING_DOOR_ARENA_GATE)
        makeArenaGate();
}

FallingDoor::~FallingDoor() = default;

void FallingDoor::setLevel(Level* newLevel)
{
    waitingPlayers.clear();
    // A door taken out of its level while down gives its cells back, so that no wall is left behind.
    if (newLevel == nullptr && level != nullptr && !isClientSide)
        setTilesSolid();
    // The base call comes last because giving the cells back still needs the old level.
    Unit::setLevel(newLevel);
}

void FallingDoor::slamShut()
{
    // A door that is already shut ignores further calls, so several triggers may slam the same
    // door.
    if (shut || level == nullptr)
        return;
    const int column = tiles::tileOf(x + width / 2.f);
    const int ceiling = ceilingAbove(*level, column, tiles::tileOf(y + height / 2.f));
    vy = 3.f;
    // The door hangs from the underside of the ceiling cell: a ceiling in row 4 gives 80. With no
    // solid cell above, ceiling is -1 and the door starts at 0.
    topY = y = 16.f * static_cast<float>(ceiling + 1);
    // An arena gate keeps its measured height and stays invulnerable. Other doors grow from
    // nothing and can be hurt from now on.
    if (doorType != FALLING_DOOR_ARENA_GATE) {
        height = 0.f;
        invulnerable = false;
    }
    falling = true;
    raising = false;
    solid = true;
    shut = true;
}

void FallingDoor::raise()
{
    // shut has to be cleared along with giving the cells back, for step would fill them again
    // while it is set.
    shut = false;
    falling = false;
    raising = true;
    setTilesSolid();
    solid = true;
    vy = 0.5f;
}

// Undoes fillTiles: a listed cell becomes a platform again if it was one, and otherwise open. The
// list is emptied afterwards, so a second call changes nothing.
void FallingDoor::setTilesSolid()
{
    if (level != nullptr) {
        for (const HeldTile& cell : heldTiles) {
            if (cell.platform)
                level->setTilePlatform(cell.column, cell.row, true, true, true);
            else
                level->setTileSolid(cell.column, cell.row, false, true);
        }
    }
    heldTiles.clear();
}

// Runs on each step while the door is shut, so the wall grows with the falling door. Cells that
// are solid already are skipped, which keeps real walls and cells taken earlier out of the list.
// With topY 80 and height 40, rows 5 and 6 are filled, while row 7, covered only halfway, stays
// open.
void FallingDoor::fillTiles()
{
    if (level == nullptr)
        return;
    const int column = tiles::tileOf(x + width / 2.f);
    const int last = tiles::tileOf(y + height);
    for (int row = tiles::tileOf(topY + 8.f); row < last; ++row) {
        const Tile* tile = level->getTile(column, row);
        if (tile == nullptr || level->isTileSolid(column, row))
            continue;
        // Noted before the cell is overwritten, since setTilesSolid could not tell a platform from
        // an open cell afterwards.
        const bool platform = tile->platform || tile->type == Tile::PLATFORM;
        if (level->setTileSolid(column, row, true, true))
            heldTiles.push_back({ column, row, platform });
    }
}

void FallingDoor::makeArenaGate()
{
    doorType = FALLING_DOOR_ARENA_GATE;
    falling = false;
    raising = false;
    shut = true;
    // Without a level only the type and the flags change; the span can be measured only against
    // tiles.
    if (level == nullptr)
        return;
    const int column = tiles::tileOf(x + width / 2.f);
    const int r0 = tiles::tileOf(y + height / 2.f);
    int ceiling = r0;
    while (ceiling > 0 && !level->isTileSolid(column, ceiling))
        --ceiling;
    if (r0 <= 0)
        ceiling = r0;
    const int lastRow = level->height - 1;
    // The floor is the first solid or platform row at or below the gate, or the level's last row
    // if there is none. With a ceiling in row 2 and a floor in row 9, y becomes 48 and height 144
    // - 48 = 96.
    int floorRow = std::max(r0, 0);
    while (floorRow < lastRow) {
        const Tile* tile = level->getTile(column, floorRow);
        if (tile != nullptr && (level->isTileSolid(column, floorRow) || tile->platform))
            break;
        ++floorRow;
    }
    topY = y = 16.f * static_cast<float>(ceiling + 1);
    height = std::max(16.f * static_cast<float>(floorRow) - y, 0.f);
}

void FallingDoor::land()
{
    falling = false;
    // The entity stops being solid once it has landed; the cells filled by step go on blocking the
    // way.
    solid = false;
    if (level == nullptr || isClientSide)
        return;
    std::shared_ptr<Entity> dust
        = makeParticleNetEvent(sf::Vector2f(x, y + height - 5.f), sf::Vector2f(width, 5.f), 3, 1, 0, false);
    level->addEntity(dust);
    std::shared_ptr<Entity> shake = makeScreenShakeNetEvent(getCenter(), 512, 5, 5.f);
    level->addEntity(shake);
    std::shared_ptr<Entity> sound = makeSoundNetEvent(STOMP_SOUND, getCenter(), NO_PLAYER);
    level->addEntity(sound);
}

void FallingDoor::step()
{
    if (level == nullptr)
        return;
    if (shakeTimer > 0)
        --shakeTimer;
    if (raising) {
        vy = 0.5f;
        // The door shrinks by 0.5 per step down to a height of 16, and below that by a
        // thirty-second of what is left: at 8 it loses 0.25. That alone would never reach 0, so
        // the last half pixel is cut off.
        height = std::max(height - 0.5f * std::min(height / 16.f, 1.f), 0.f);
        if (height <= 0.5f) {
            height = 0.f;
            raising = false;
        }
        if (randomInt() % 15 == 0) {
            level->addParticle(x + width * randomCanonical(), y, 2, 0, false);
            level->addParticle(x + width * randomCanonical(), y, 3, 0, false);
        }
    } else if (falling) {
        // Brings a top edge that has moved above topY back down and takes the same amount off the
        // height, which leaves the lower edge where it was.
        if (y < topY) {
            height -= topY - y;
            y = topY;
        }
        vy += getGravity();
        height += vy;
        const int row = tiles::tileOf(y + height);
        if (level->isTileSolid(tiles::tileOf(x + width / 2.f), row)) {
            // The lower edge ends 1 pixel inside the floor: with the floor at 160 and the edge at
            // 163, height loses 3 - 1 = 2 and the edge rests at 161.
            const float floorTop = 16.f * static_cast<float>(row);
            if (y + height > floorTop)
                height -= (y + height - floorTop) - 1.f;
            land();
        }
        revealOffset = std::min(revealOffset + 1, 0);
    } else if (solid) {
        ++openSteps;
        revealOffset = 0;
    }
    if (shut) {
        // The crowd is gathered afresh between steps, so a player who walks away from the shut
        // door no longer counts.
        if (arenaEntrance)
            waitingPlayers.clear();
        fillTiles();
    } else if (arenaEntrance) {
        watchEntrance();
    }
    // One cooldown ends per step at most: the first entry found at 0 is dropped.
    for (auto it = hitCooldowns.begin(); it != hitCooldowns.end(); ++it) {
        if (it->second != 0) {
            --it->second;
        } else {
            // The break is needed because erasing makes the iterator invalid. Entries behind the
            // erased one are not counted down in this step.
            hitCooldowns.erase(it);
            break;
        }
    }
    Unit::step();
}

// Keeps the entrance open while a gathered, living player is still outside or touches the door,
// and then slams it. A left-facing door has its outside on the right: with the door's centre at
// 168, a player at 200 gives 32 * -1, below 0, and holds it open. The dead and those out of play
// hold nothing open, and an empty set closes the door at once.
void FallingDoor::watchEntrance()
{
    const float dir = facingLeft ? -1.f : 1.f;
    for (const std::shared_ptr<Player>& player : waitingPlayers) {
        if (!player || !isLiving(*player))
            continue;
        const bool outside = (player->getCenterX() - getCenterX()) * dir < 0.f;
        const bool overlapping = x + width >= player->x && x <= player->x + player->width;
        if (outside || overlapping)
            return;
    }
    slamShut();
    const std::shared_ptr<Entity> self = shared_from_this();
    level->stepFallingDoorRoom(self, !facingLeft);
    waitingPlayers.clear();
}

void FallingDoor::doCollision(const std::shared_ptr<Entity>& other)
{
    if (!shut || !other)
        return;
    if (arenaEntrance && other->type == EntityType::PLAYER && level != nullptr) {
        const auto player = std::static_pointer_cast<Player>(other);
        const float dir = facingLeft ? -1.f : 1.f;
        if (isLiving(*player) && (player->getCenterX() - getCenterX()) * dir < 0.f)
            waitingPlayers.insert(player);
        if (!waitingPlayers.empty()) {
            const std::shared_ptr<Entity> self = shared_from_this();
            const int beyond = level->countPlayersBeyondDoor(self, !facingLeft);
            // The set counts a player once however often they touch the door. It is kept through
            // the raise, because watchEntrance needs it to know who has yet to pass.
            if (static_cast<int>(waitingPlayers.size()) >= beyond) {
                level->triggerFallingDoorsInRoom(self);
                raise();
            }
        }
    }
    if (falling && other->isUnit) {
        auto& unit = static_cast<Unit&>(*other);
        // A falling door pushes a unit sideways, away from its own centre, on each contact,
        // whether or not the unit is also hurt.
        if (getCenterX() > other->getCenterX()) {
            other->x -= 2.f;
            other->vx -= 1.f;
        } else {
            other->x += 2.f;
            other->vx += 1.f;
        }
        // Only a unit whose centre lies below the lower edge is crushed: with the edge at 120, a
        // centre at 125 is hit and one at 118 merely pushed. The cooldown keeps one fall from
        // hurting the same unit on successive steps.
        if (hitCooldowns.count(other) == 0 && other->getCenterY() > y + height && other->x + other->width > x
            && x + width > other->x) {
            hitCooldowns[other] = CRUSH_COOLDOWN;
            DamageInfo info(contactDamage, static_cast<int>(DamageType::PHYSICAL), false, shared_from_this(), nullptr);
            unit.hurt(info);
        }
    }
}

void FallingDoor::interpolate()
{
    // A copy looks for no floor and fills no cells here; its fall ends when a received state
    // clears the falling flag, and the received height replaces the guessed one.
    if (falling) {
        vy += getGravity();
        revealOffset = std::min(revealOffset + 1, 0);
        height += vy;
    } else if (solid) {
        ++openSteps;
    }
}

int FallingDoor::hurt(DamageInfo& info)
{
    // An open door and an arena gate take no damage, whatever the invulnerable flag says.
    if (!shut || doorType == FALLING_DOOR_ARENA_GATE)
        return 0;
    const int result = Unit::hurt(info);
    if (result == 1 && dead)
        onDestroyed();
    return result;
}

void FallingDoor::onDestroyed()
{
    // Comes first, or the cells would stay behind as a wall without a door.
    setTilesSolid();
    if (level == nullptr)
        return;
    const int kind = doorType == FALLING_DOOR_FOREST_TEMPLE ? 44 : 30;
    // At least 1, as the remainder by 0 is undefined. The loop spawns a particle every 3 pixels,
    // so a height of 48 gives 16 and a height of 0 none.
    const int span = std::max(static_cast<int>(width), 1);
    for (int i = 0; 3.f * static_cast<float>(i) < height; ++i)
        level->addParticle(x + static_cast<float>(randomInt() % span), y + 3.f * static_cast<float>(i), kind,
            static_cast<std::uint32_t>(i), false);
}

void FallingDoor::teleportTo(sf::Vector2f point)
{
    // The old cells must go back before the new ones are filled: both share one list, and emptying
    // it later would open the new column too. The height is kept, so the door hangs equally long
    // from the new ceiling.
    setTilesSolid();
    centerAt(point.x, point.y);
    if (level == nullptr)
        return;
    const int column = tiles::tileOf(point.x);
    const int ceiling = ceilingAbove(*level, column, tiles::tileOf(point.y));
    x = 16.f * static_cast<float>(column);
    topY = y = 16.f * static_cast<float>(ceiling + 1);
    fillTiles();
}

void FallingDoor::draw(sf::RenderTarget& target)
{
    if (!shut && doorType != FALLING_DOOR_ARENA_GATE)
        return;
    float bounce = 0.f;
    // Two hops over 40 counts: the first is 3 pixels high at count 12 and over at 24, the second 1
    // pixel high at count 32.
    if (openSteps < 40) {
        const float a = static_cast<float>(openSteps) * 0.025f;
        bounce = a < 0.6f ? -3.f * std::sin(a * 5.2359877f) : -std::sin((a - 0.6f) * 7.853982f);
    }
    const float jitter = shakeTimer != 0 ? static_cast<float>(randomCanonical()) : 0.f;
    const float bodyX = x + jitter;
    const float bodyY = y + bounce;
    const float w = std::trunc(width);
    const float h = std::trunc(height);
    if (doorType != FALLING_DOOR_FOREST_TEMPLE) {
        // The texture window runs from -h to 0, which pins the picture to the lower edge; it
        // slides down with the door instead of stretching.
        drawQuad(target, "traps/falling-door.png", bodyX, bodyY, w, h, 0.f, -h);
        return;
    }
    // A negative revealOffset hides that much of the lower body: a height of 40 with -10 shows 30
    // pixels, and the bottom cap moves up to match.
    const float shown = std::max(std::trunc(static_cast<float>(revealOffset) + height), 0.f);
    drawQuad(target, "traps/falling_door_forest_temple.png", bodyX, bodyY, w, shown, 0.f, -h);
    // The caps are one tile each: the bottom one under the revealed body, the top one at the ceiling while the
    // door moves.
    drawQuad(target, "traps/falling_door_forest_temple_bottom.png", bodyX, bodyY + shown, 16.f, 16.f, 0.f, 0.f);
    if (!solid)
        drawQuad(target, "traps/falling_door_forest_temple_top.png", bodyX, y, 16.f, 16.f, 0.f, 0.f);
}

EntityState& FallingDoor::getEntityState()
{
    entityState.x = x;
    entityState.y = y;
    // The two speed fields carry the height and vy. In the flags, a door just slammed has 1 + 2 +
    // 4 = 7 in its low bits and a landed one 4; the type sits in the top byte.
    entityState.dx = height;
    entityState.dy = vy;
    entityState.flags = (falling ? 1u : 0u) | (solid ? 2u : 0u) | (shut ? 4u : 0u)
        | (static_cast<std::uint32_t>(doorType & 0xff) << 24);
    return entityState;
}

void FallingDoor::setEntityState(const EntityState& state)
{
    if (!acceptsReceivedPlace(state, "FallingDoor::setEntityState"))
        return;
    x = state.x;
    y = state.y;
    // A height beyond any level is refused: the door keeps what it has.
    if (std::isfinite(state.dx) && state.dx >= 0.f && state.dx < 65536.f)
        height = state.dx;
    if (std::isfinite(state.dy))
        vy = state.dy;
    falling = (state.flags & 1u) != 0;
    solid = (state.flags & 2u) != 0;
    shut = (state.flags & 4u) != 0;
    // A refused type costs only the type; the place, height and flags of the same state have been
    // taken already.
    const auto received = static_cast<std::int32_t>(state.flags >> 24);
    if (received >= FALLING_DOOR_PLAIN && received <= FALLING_DOOR_FOREST_TEMPLE)
        doorType = received;
    else
        LOG(L_WARNING) << "FallingDoor::setEntityState" << ": door type " << received << " refused";
    awaitingFirstState = false;
}

void FallingDoor::save(EntityLocation& location)
{
    Entity::save(location);
    location.variables.emplace_back("arenaGate", doorType == FALLING_DOOR_ARENA_GATE);
    location.variables.emplace_back("doorType", doorType);
    location.variables.emplace_back("arenaEntrance", arenaEntrance);
    location.variables.emplace_back("facingLeft", facingLeft);
    location.variables.emplace_back("canRaiseAndFall", canRaiseAndFallFlag);
    location.variables.emplace_back("damage", contactDamage);
}

void FallingDoor::load(const EntityLocation& location)
{
    // Variables apply in their stored order. save writes arenaGate before doorType, so the gate's
    // flags are set first and the type is then confirmed. A missing variable leaves its field
    // alone, and an unknown name is passed over.
    for (const EntityVariable& variable : location.variables) {
        if (variable.name == "arenaGate") {
            if (variable.getBool())
                makeArenaGate();
        } else if (variable.name == "doorType") {
            // A type the door does not have keeps the one it has.
            const std::int32_t value = variable.getInt();
            if (value >= FALLING_DOOR_PLAIN && value <= FALLING_DOOR_FOREST_TEMPLE)
                doorType = value;
            else
                LOG(L_WARNING) << "FallingDoor::load" << ": door type " << value << " refused";
        } else if (variable.name == "arenaEntrance") {
            arenaEntrance = variable.getBool();
        } else if (variable.name == "facingLeft") {
            facingLeft = variable.getBool();
        } else if (variable.name == "canRaiseAndFall") {
            canRaiseAndFallFlag = variable.getBool();
        } else if (variable.name == "damage") {
            contactDamage = variable.getInt();
        }
    }
}

std::string FallingDoor::editorMod()
{
    // Repeated calls walk through four settings: from left without entrance to right without, left
    // with, right with, and back to the start.
    if (!facingLeft)
        arenaEntrance = !arenaEntrance;
    facingLeft = !facingLeft;
    std::ostringstream text;
    text << "FallingDoor::editorMod" << ": set facingLeft/m_arenaEntrance=" << (facingLeft ? 1 : 0) << "/"
         << (arenaEntrance ? 1 : 0);
    return text.str();
}

// ---- the trap ---------------------------------------------------------------------------------------------------

FallingDoorTrap::FallingDoorTrap(float x, float y)
    : Entity(x - std::fmod(x, 16.f), EntityType::FALLING_DOOR_TRAP, y - std::fmod(y, 16.f), 16.f, 16.f)
{
    solid = false;
    collidesWithTiles = false;
}

FallingDoorTrap::~FallingDoorTrap() = default;

void FallingDoorTrap::setLevel(Level* newLevel)
{
    Entity::setLevel(newLevel);
    if (newLevel == nullptr) {
        door.reset();
        return;
    }
    // Joining a level again marks the earlier door dead before a new one is built, so the trap
    // never leaves two in use.
    if (door) {
        door->dead = true;
        door.reset();
    }
    const bool temple = newLevel->isBranch && newLevel->floor >= 3 && newLevel->floor <= 5;
    door = std::make_shared<FallingDoor>(x, y, temple ? FALLING_DOOR_FOREST_TEMPLE : FALLING_DOOR_PLAIN);
    std::shared_ptr<Entity> added = door;
    newLevel->addEntity(added);
}

void FallingDoorTrap::step()
{
    // The set-up below runs once, on the step where the counter stands at 0; a negative count
    // climbs to it first.
    if (setupSteps != 0) {
        ++setupSteps;
        return;
    }
    if (!door || level == nullptr) {
        setupSteps = 1;
        return;
    }
    // The centre is taken before the width changes, so the zone widens evenly. A trap at x 160 has
    // its centre at 168 and becomes 120 to 216, with its door back at 160.
    const float cx = x + width / 2.f;
    width = 96.f;
    x = cx - 48.f;
    door->x = cx - door->width / 2.f;
    // The door gets the trap's own row before y is moved up to the ceiling; slamShut later
    // searches upwards from there.
    door->y = y;
    const int column = static_cast<int>(std::trunc(x / 16.f + width / 32.f));
    const int row = static_cast<int>(std::trunc(y / 16.f + height / 32.f));
    const int ceiling = ceilingAbove(*level, column, row);
    const float bottom = y + height;
    y = 16.f * static_cast<float>(ceiling + 1);
    height = bottom - y;
    ++setupSteps;
}

void FallingDoorTrap::doCollision(const std::shared_ptr<Entity>& other)
{
    if (!door || !other || other->type != EntityType::PLAYER || triggerCount <= 0)
        return;
    const auto& player = static_cast<const Player&>(*other);
    const float dx = player.getCenterX() - getCenterX();
    // Bit 2 accepts a player facing right on the left half, bit 1 one facing left on the right
    // half. A player who has passed the centre, or faces away from it, does not count.
    const bool counts = (!player.facingLeft && dx < 0.f && (directionMask & 2u) != 0)
        || (player.facingLeft && dx > 0.f && (directionMask & 1u) != 0);
    if (!counts)
        return;
    // Each counting contact uses up one, and the last one slams the door and ends the trap's
    // collisions.
    if (--triggerCount == 0) {
        door->slamShut();
        collidesWithEntities = false;
    }
}

void FallingDoorTrap::slamDoorShut()
{
    // Spends the remaining count as well, so that no later contact can trigger the trap.
    triggerCount = 0;
    collidesWithEntities = false;
    if (door)
        door->slamShut();
}
