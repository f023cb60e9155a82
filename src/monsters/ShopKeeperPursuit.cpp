// The pursuit of a hostile or searching shopkeeper: its goal, its path requests, the path following by move
// type, the steering, the swings, and the moves it offers the path service.
#include "monsters/ShopKeeper.h"

#include "base/Log.h"
#include "base/Random.h"
#include "base/TileOf.h"
#include "combat/Weapon.h"
#include "entity/StatusEffect.h"
#include "entity/SweptCollision.h"
#include "level/Level.h"
#include "level/Tile.h"
#include "monsters/PathWalker.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using tiles::tileOf;

// The type of a tile; EMPTY outside the grid.
std::uint8_t tileType(const Level& level, int column, int row)
{
    // The null check covers positions off the grid, so callers may probe neighbouring tiles
    // without testing the range first.
    const Tile* tile = level.getTile(column, row);
    return tile != nullptr ? tile->type : Tile::EMPTY;
}

bool inside(const Level& level, int column, int row)
{
    return column >= 0 && row >= 0 && column < level.width && row < level.height;
}

// A tile counts as a platform by its own flag or by its type, and a position off the grid is never
// one.
bool isPlatform(const Level& level, int column, int row)
{
    const Tile* tile = level.getTile(column, row);
    return tile != nullptr && (tile->platform || tile->type == Tile::PLATFORM);
}

} // namespace

// Aims ahead of the target: its speed times LEAD_STEPS, held within LEAD_LIMIT pixels on each
// axis, is added to its centre before the conversion to a tile. The limit keeps a very fast target
// from throwing the goal far off.
sf::Vector2i ShopKeeper::leadGoal(const Unit& target)
{
    const float leadX = std::clamp(target.vx * LEAD_STEPS, -LEAD_LIMIT, LEAD_LIMIT);
    const float leadY = std::clamp(target.vy * LEAD_STEPS, -LEAD_LIMIT, LEAD_LIMIT);
    return { tileOf(target.getCenterX() + leadX), tileOf(target.getCenterY() + leadY) };
}

void ShopKeeper::runAi()
{
    // These four are requests for this step only. followPath() or noPathRules() sets them again
    // and move() uses them up, so a request left over from the last step would repeat a jump or a
    // walk.
    jumpRequested = false;
    smallJump = false;
    moving = false;
    wantsClimb = false;
    if (level == nullptr)
        return;
    // The authority looks for a target on each step, while a client does so only when it has none,
    // because setEntityState() names one for it.
    if (!isClientSide || !target)
        requestRetarget(240.f, true, {});
    if (!target)
        return;

    const bool canSee = canSeeTarget(target, 20);
    sf::Vector2i goal = leadGoal(*target);
    // While searching, 19 steps in 20 replace the target's tile with ground in a neighbouring
    // room. The remaining step keeps the goal on the target.
    if (searching && randomInt() % 20 != 0) {
        const float roomPixelsX = static_cast<float>(level->roomWidth * 16);
        const float roomPixelsY = static_cast<float>(level->roomHeight * 16);
        sf::Vector2i cell(static_cast<int>(std::floor(x / roomPixelsX)), static_cast<int>(std::floor(y / roomPixelsY)));
        static const std::array<sf::Vector2i, 4> directions
            = { sf::Vector2i(-1, 0), sf::Vector2i(1, 0), sf::Vector2i(0, -1), sf::Vector2i(0, 1) };
        // The random start turns the order of the four directions, so no side is favoured. With
        // start 2 the order is up, down, left, right. If no neighbour is in use, the cell stays
        // the shopkeeper's own room.
        const int start = randomInt() % 4;
        for (int k = 0; k < 4; ++k) {
            const sf::Vector2i next = cell + directions[static_cast<std::size_t>((start + k) % 4)];
            if (level->isRoomInUse(next.x, next.y)) {
                cell = next;
                break;
            }
        }
        const std::vector<sf::Vector2i> ground = level->getRoomGroundTiles(cell.x, cell.y);
        goal = ground.empty() ? sf::Vector2i(-1, -1) : ground.front();
    }
    if (repathCooldown > 0)
        --repathCooldown;
    if (swingCooldown > 0)
        --swingCooldown;

    // The path's last node stands for the goal it was made for. If it ends at (11, 7) and the goal
    // is now (12, 7), a new path is requested at once, even with repathCooldown still at 40.
    const bool goalMoved = !path.empty() && (path.back().column != goal.x || path.back().row != goal.y);
    // A stealthed target stops new requests only. A path already held is still followed below.
    if (!target->hasStatusEffect(STATUS_STEALTH) && (path.empty() || goalMoved || repathCooldown == 0)) {
        PathManager::PathNode node;
        node.column = goal.x;
        node.row = goal.y;
        // The service gets the address of the path member and a shared pointer to this monster, so
        // the shopkeeper must already be owned by a shared_ptr when this runs.
        level->getPathManager().requestPath(
            std::static_pointer_cast<Monster>(shared_from_this()), node, &path, 150, true);
    }

    // A searching shopkeeper without a path gets no steering at all: moving stays false and move()
    // brakes it.
    if (!path.empty())
        followPath();
    else if (!searching)
        noPathRules();
    move();

    // Set after move(), so the swing test there works with the result of the previous step. The
    // sight check dates from before the move, the distances from after it.
    if (target)
        inMeleeRange = canSee && std::abs(target->getCenterX() - getCenterX()) < 24.f && std::abs(target->y - y) < 9.f;
}

void ShopKeeper::followPath()
{
    // Built once, on the first call, and shared by all shopkeepers, so it must hold nothing that
    // belongs to one of them.
    static const pathwalk::Rules rules { .unknownMove = "ShopKeeper::runAi() - Unknown move:",
        .passedFrom = pathwalk::moves({ JUMP, LEAP_O_R, LEAP_O_L, LEAP_UP }),
        .passedTo = pathwalk::moves({ WALK, LEAP_OVER, CLIMB }) };
    if (pathwalk::follow(*this, path, { moveRight, moving, jumpRequested, wantsClimb, climbUp, climbing }, rules))
        repathCooldown = 60;
}

void ShopKeeper::noPathRules()
{
    moving = true;
    wantsClimb = true;
    const float cx = getCenterX();
    // This case heads right without regard to the target and jumps at each wall it meets.
    if (revealsSurroundings) {
        facingLeft = false;
        moveRight = true;
        if (hitWallRight)
            jumpRequested = true;
    } else if (level->floor >= 9) {
        const sf::Vector2i slot = getNearestSlot();
        const float slotX = static_cast<float>(slot.x) * 16.f + 8.f;
        // A slot in column 10 has its centre at 168. From 190 the shopkeeper walks left, and at
        // 184 the distance is exactly 16, so it stops and now and then turns to the target.
        if (std::abs(slotX - cx) > 16.f) {
            moveRight = slotX > cx;
            if (!isClientSide)
                facingLeft = !moveRight;
        } else {
            moving = false;
            if (!isClientSide && randomInt() % 5 == 0)
                facingLeft = target->getCenterX() < cx;
        }
    } else {
        // Facing is renewed in about one step of five and the walk follows it, so the shopkeeper
        // overshoots a little before it turns.
        if (randomInt() % 5 == 0)
            facingLeft = target->getCenterX() < cx;
        moveRight = !facingLeft;
        // y grows downwards, so this holds when the shopkeeper's top is below the target's bottom
        // edge.
        if (randomInt() % 50 == 0 && y > target->y + target->height)
            jumpRequested = true;
    }
}

void ShopKeeper::move()
{
    const bool swinging = getWeapon() && getWeapon()->isAttacking();
    if (swinging && target) {
        // During a swing it jumps after a higher target. One 10 pixels up gets the small jump of
        // -2, one 20 pixels up the full -3.4.
        const float lower = y - target->y;
        if (lower > 4.f) {
            jumpRequested = true;
            smallJump = lower < 16.f;
        }
    }
    onLadder = level->getTile(tileOf(getCenterX()), tileOf(getCenterY())) != nullptr
        && level->getTile(tileOf(getCenterX()), tileOf(getCenterY()))->type == Tile::LADDER;
    // No change in x while pressed against the wall ahead means the walk is blocked, so it tries
    // to jump over.
    if (moving && x == previousX && (moveRight ? hitWallRight : hitWallLeft))
        jumpRequested = true;

    if (jumpRequested) {
        // Jumping lets go of the ladder at full strength whatever smallJump says. In the air, off
        // a ladder, the request does nothing.
        if (climbing) {
            vy = -3.4f;
            climbing = false;
        } else if (onGround) {
            vy = smallJump ? -2.f : -3.4f;
        }
    }
    // The test on vy keeps a jump off the ladder from grabbing it again in the same step, as vy is
    // then -3.4.
    if (wantsClimb && onLadder && vy >= 0.f)
        climbing = true;
    if (climbing) {
        vy = climbUp ? -0.86f : 0.86f;
        vx = 0.f;
        // Climbing holds the body on the middle of the tile column: a centre at 100 lies in column
        // 6, whose middle is 104.
        const float columnCentre = static_cast<float>(tileOf(getCenterX()) * 16 + 8);
        x = columnCentre - width / 2.f;
        if (!onLadder || (moving && !wantsClimb))
            climbing = false; // from the next step on
    }

    // The delay of 1 runs out further down in this same step, so the swing starts at once if
    // swingCooldown is 0. Until then each grounded step in range only halves the speed.
    if (!swinging && swingDelay == 0 && hurtTimer == 0 && inMeleeRange) {
        swingDelay = 1;
        if (onGround)
            vx *= 0.5f;
    }
    // A swing on the ground leaves vx alone, with neither push nor brake. In the air, steering
    // goes on.
    if (!swinging || !onGround) {
        if (moving) {
            if (vx < -0.3f)
                facingLeft = true;
            else if (vx > 0.3f)
                facingLeft = false;
            vx += (onGround ? 0.3f : 0.27f) * (moveRight ? 1.f : -1.f);
            vx = std::clamp(vx, -speed, speed);
        } else {
            vx *= 0.5f;
        }
    }
    if (swingDelay > 0) {
        --swingDelay;
        if (swingDelay == 0 && swingCooldown == 0 && getWeapon()) {
            // The upper bound is left out: 4 to 8 gives an extra of 0 to 3. The test on spread
            // avoids a remainder by zero when both bounds are equal.
            const std::int32_t spread = damageMax - damageMin;
            const std::int32_t extra = spread > 0 ? randomInt() % spread : 0;
            getWeapon()->startSwing(damageMin + strengthBonus + extra, false, team, 0.f);
            swingCooldown = 50;
        }
    }
    // The weapon is asked again because a swing may have begun just above, after swinging was
    // read.
    if (getWeapon() && getWeapon()->isAttacking()) {
        if (target)
            facingLeft = target->getCenterX() < getCenterX();
        getWeapon()->stepAttack(facingLeft, false);
    }
}

void ShopKeeper::findNeighbors(const PathManager::PathNode& cell, std::vector<PathManager::PathNode>& moves)
{
    moves.clear();
    if (level == nullptr) {
        LOG(L_ERROR) << "ShopKeeper::findNeighbors"
                     << ": null level!";
        return;
    }
    walkerNeighbors(*level, cell, true, moves);
}

// Lists the moves from one tile: sideways, down, up a ladder, then jumps. Nothing removes
// duplicates, so a tile can appear under several move types.
void ShopKeeper::walkerNeighbors(
    const Level& level, const PathManager::PathNode& cell, bool supercover, std::vector<PathManager::PathNode>& out)
{
    out.clear();
    const int x = cell.column;
    const int y = cell.row;
    auto add = [&](int column, int row, std::int32_t move) {
        PathManager::PathNode node;
        node.column = column;
        node.row = row;
        node.moveType = move;
        out.push_back(node);
    };
    auto solid = [&](int column, int row) { return level.isTileSolid(column, row); };
    // Falling down a column from (column, row): a landing above every platform passed and above the first solid
    // tile inside the level.
    auto fall = [&](int column, int row) {
        // From row 3, a platform at row 6 gives a landing at row 5 and the fall goes on; solid
        // ground at row 9 gives row 8 and ends it. The start test keeps the cell from listing
        // itself when it stands on a platform. The last row tried lies below the grid and never
        // counts as ground.
        for (int r = row + 1; r <= level.height; ++r) {
            const bool start = column == x && r - 1 == y;
            if (solid(column, r)) {
                if (inside(level, column, r) && !start)
                    add(column, r - 1, WALK);
                return;
            }
            if (isPlatform(level, column, r) && !start)
                add(column, r - 1, WALK);
        }
    };

    // Sideways.
    for (const int column : { x - 1, x + 1 }) {
        if (solid(column, y))
            continue;
        // With ground or a platform under the side tile the walker steps there; otherwise it walks
        // off the edge and falls.
        if (solid(column, y + 1))
            add(column, y, tileType(level, column, y) == Tile::LADDER ? CLIMB : WALK);
        else if (isPlatform(level, column, y + 1))
            add(column, y, WALK);
        else
            fall(column, y);
    }
    // Down.
    if (!solid(x, y + 1))
        fall(x, y);
    // Up a ladder.
    if (tileType(level, x, y) == Tile::LADDER && tileType(level, x, y - 1) == Tile::LADDER)
        add(x, y - 1, CLIMB);
    // Jumps.
    const bool standing = inside(level, x, y + 1) && (solid(x, y + 1) || isPlatform(level, x, y + 1));
    if (!(cell.moveType == CLIMB || tileType(level, x, y - 1) == Tile::LADDER || standing))
        return;
    // Counts the free tiles overhead, two at most, which caps the height of the jumps below.
    int headroom = 0;
    while (headroom < 2 && !solid(x, y - 1 - headroom))
        ++headroom;
    if (headroom == 0)
        return;
    auto line = [&](int toColumn, int toRow, std::int32_t move) {
        const std::vector<sf::Vector2i> cells = bresenhamLine(x, y, toColumn, toRow, supercover);
        // The first cell is the start itself. Each free cell along the line is offered as a place
        // to end the jump, a solid one cuts the line off, and cells outside the level are skipped.
        for (std::size_t i = 1; i < cells.size(); ++i) {
            const sf::Vector2i c = cells[i];
            if (!inside(level, c.x, c.y))
                continue;
            if (solid(c.x, c.y))
                return;
            add(c.x, c.y, move);
        }
    };
    line(x, y - headroom, LEAP_UP);
    // Leaps to a ledge right beside the walker, one or two rows up, need a free tile with
    // something to stand on.
    for (int i = 1; i <= headroom; ++i) {
        for (const int side : { 1, -1 }) {
            const int column = x + side;
            const int row = y - i;
            if (!solid(column, row) && (solid(column, row + 1) || isPlatform(level, column, row + 1)))
                add(column, row, side > 0 ? LEAP_O_R : LEAP_O_L);
        }
    }
    for (int i = 1; i <= headroom; ++i) {
        line(x - 2, y - i, JUMP);
        line(x + 2, y - i, JUMP);
    }
}
