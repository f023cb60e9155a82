// How the dog keeps up with its owner: steering when near, tile paths from the level's path service otherwise,
// and a teleport when a recall makes no progress.
#include "character/PetDog.h"

#include "entity/SweptCollision.h"
#include "level/Level.h"
#include "level/Tile.h"
#include "monsters/Goblin.h"
#include "net/events/NetEvent.h"
#include "net/events/ParticleNetEvent.h"
#include "player/Player.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace {

using PathNode = PathManager::PathNode;

constexpr int TILE = 16;
constexpr int SIGHT_TILES = 8;
constexpr std::uint32_t PATH_DEPTH = 24;
// Requests without progress after which a recall teleports the dog.
constexpr std::int32_t STUCK_REQUESTS = 80;
// A recall can teleport while its timer is between 1 and 139.
constexpr std::int32_t TELEPORT_RECALL_BELOW = 140;
constexpr int TELEPORT_PARTICLE = 16;
constexpr int MAX_HEADROOM = 3;
// More than the moves a cell usually offers: three walks or drops with their platform stops and swims, and per row
// of headroom two side leaps and two jump lines of a few landings each; a cell that offers more grows the list.
constexpr std::size_t NEIGHBOUR_ROOM = 48;

// Floor and not a plain cast, which rounds towards zero: pixel -5 belongs to tile -1, not to tile
// 0.
int tileIndex(float pixel)
{
    return static_cast<int>(std::floor(pixel / static_cast<float>(TILE)));
}

PathNode makeNode(int row, int column, std::int32_t moveType)
{
    PathNode node;
    node.row = row;
    node.column = column;
    node.moveType = moveType;
    return node;
}

// A null tile counts as no platform, so callers need no check of their own.
bool platformTile(const Level& level, int column, int row)
{
    const Tile* tile = level.getTile(column, row);
    return tile != nullptr && tile->type == Tile::PLATFORM;
}

} // namespace

// Takes over a finished search from pendingPath. An empty result changes nothing, so the dog goes
// on along the path it has.
void PetDog::onPathReady()
{
    if (!pendingPath.empty())
        path.swap(pendingPath);
}

void PetDog::follow()
{
    const std::shared_ptr<Player> master = owner.lock();
    if (!master)
        return;
    // A dog with a path walks it to the end even when its owner comes into sight; only floating or
    // an owner at a bonfire breaks that off.
    const bool near = floating || (path.empty() && canSeeTarget(master, SIGHT_TILES)) || master->atBonfire;
    if (near) {
        followNear(*master);
        return;
    }
    // Tried before another request is made. After a teleport the step is over, as the positions
    // have changed.
    if (teleportDuringRecall(*master))
        return;

    const int goalRow = tileIndex(master->getCenterY());
    const int goalColumn = tileIndex(master->getCenterX());
    // The path is out of date when it does not end on the owner's tile. Until a new one arrives
    // the dog keeps following the old one.
    if (path.empty() || path.back().row != goalRow || path.back().column != goalColumn) {
        if (level != nullptr) {
            // The search gets the address of pendingPath, so the path being walked is not touched
            // until onPathReady swaps the two.
            level->getPathManager().requestPath(std::static_pointer_cast<Monster>(shared_from_this()),
                makeNode(goalRow, goalColumn, WALK), &pendingPath, PATH_DEPTH, false);
        }
        // The take-off cell for the first node of the new path; followNode measures jumps and runs
        // from it.
        lastNode = makeNode(tileIndex(getCenterY()), tileIndex(getCenterX()), WALK);
        // Reset below as soon as there is a path to follow, so it only builds up over steps in
        // which the dog has none.
        ++pathRequestCount;
    }

    if (path.empty()) {
        vx *= 0.9f;
        if (inWater && level != nullptr && level->isPointInWater(getCenterX(), y)) {
            // Wholly under water the lift is one step's gravity; with only the top under it is
            // 0.1. Y grows downwards, so taking away from vy moves the dog up.
            vy -= level->isPointInWater(getCenterX(), y + height) ? getGravity() : 0.1f;
            // While it waits for a path, a swimming dog drifts towards an owner more than a tile's
            // width away.
            const float dx = master->getCenterX() - getCenterX();
            if (dx > 16.f)
                vx += 0.03f;
            else if (dx < -16.f)
                vx -= 0.03f;
        }
        return;
    }
    resting = false;
    pathRequestCount = 0;
    // This can empty the path, by reaching the last node or by giving up, and then the dog stops
    // at once instead of sliding on.
    followNode();
    if (path.empty())
        vx = 0.f;
}

void PetDog::followNear(const Player& master)
{
    // How far from the owner the dog may stay, in pixels. It is tighter in water and when
    // floating, where the push is also gentler.
    const float keep = inWater || floating ? 8.f : 32.f;
    // In mid-air on land the dog keeps the speed it left the ground with.
    if (!onGround && !inWater && !floating)
        return;
    const float dx = master.getCenterX() - getCenterX();
    if (std::fabs(dx) > keep) {
        if (inWater || floating)
            vx += dx > 0.f ? 0.025f : -0.025f;
        else if (dx > 0.f)
            vx += dx > 2.f * keep ? 0.2f : 0.1f;
        else
            vx -= dx < -2.f * keep ? 0.1f : 0.2f;
        vx = std::clamp(vx, -maxSpeed, maxSpeed);
        resting = false;
    } else {
        // Close enough: brake by a tenth per step, and lie down if the owner is at a bonfire.
        // Moving off again wakes the dog.
        vx *= 0.9f;
        if (!resting && master.atBonfire)
            resting = true;
    }

    const float top = y;
    const float bottom = y + height;
    const float ownerTop = master.y;
    const float ownerBottom = master.y + master.height;
    // A floating dog only rises or sinks when its body and the owner's do not overlap in height,
    // so it does not bob beside them.
    if (floating) {
        if (top > ownerBottom)
            vy = std::max(vy - 0.15f, -2.f);
        if (bottom < ownerTop)
            vy = std::min(vy + 0.15f, 2.f);
    } else if (inWater && level != nullptr && level->isPointInWater(getCenterX(), top)) {
        if (top > ownerTop)
            vy = std::max(vy - 0.15f, -1.f);
    } else if (top > ownerBottom && master.vy >= 0.f && (!inWater || vy < 0.f) && airborneGrace == 0
        && (dx < 4.f || (std::fabs(vx) > 1.f && facingLeft == (dx < 0.f)))) {
        vy = -3.f;
    }

    // Down through a one-way platform to an owner below.
    if (onGround && onPlatform && ownerTop > bottom && level != nullptr
        && platformTile(*level, tileIndex(getCenterX()), tileIndex(bottom + 1.f)))
        y += 2.f;
}

// True when the dog was moved, which tells follow to end the step.
bool PetDog::teleportDuringRecall(const Player& master)
{
    // All must hold: more than 80 requests without a path, a recall timer in range, an owner on
    // the ground, so that the dog gets footing, and no teleport yet in this recall.
    if (pathRequestCount <= STUCK_REQUESTS || recallTimer < 1 || recallTimer >= TELEPORT_RECALL_BELOW
        || !master.onGround || teleportedThisRecall)
        return false;
    auto sparkle = [this] {
        if (level == nullptr)
            return;
        // An 8 by 8 box around the dog's middle, hence the 4 taken off both ways.
        std::shared_ptr<Entity> event = makeParticleNetEvent(sf::Vector2f(getCenterX() - 4.f, getCenterY() - 4.f),
            sf::Vector2f(8.f, 8.f), TELEPORT_PARTICLE, 20, 0, false);
        level->addEntity(event);
    };
    // Called before and after the move, so that particles show at both the place left and the
    // place reached.
    sparkle();
    teleportTo(master.getCenter());
    vx = 0.f;
    vy = 0.f;
    // The path starts from the old place and is of no use here.
    path.clear();
    teleportedThisRecall = true;
    sparkle();
    pathRequestCount = 0;
    playSharedSound("misc/teleport.wav");
    return true;
}

void PetDog::followNode()
{
    // A copy, not a reference: reach() and giveUp() remove the node from the path while n is still
    // needed.
    const PathNode n = path.front();
    const float centreX = getCenterX();
    const float bottom = y + height;
    const int row = tileIndex(getCenterY());
    const int column = tileIndex(centreX);
    // Distances from the dog to the node: hx from its centre to the tile's middle, vf from its
    // feet to the tile's floor. Negative vf means the node is higher. hs and vs are the same for
    // the take-off cell.
    const float hx = static_cast<float>(n.column * TILE + TILE / 2) - centreX;
    const float vf = static_cast<float>((n.row + 1) * TILE) - bottom;
    const float hs = static_cast<float>(lastNode.column * TILE + TILE / 2) - centreX;
    const float vs = static_cast<float>((lastNode.row + 1) * TILE) - bottom;
    // Stronger for higher nodes: one tile up (vf -16) gives -2.7, two (-32) gives -3.5 and three
    // (-48) gives -4.2.
    const float jump = vf < -40.f ? -4.2f : vf < -31.f ? -3.5f : vf < 0.f ? -2.7f : -1.f;
    const bool onNode = row == n.row && column == n.column;
    const bool onTakeOff = row == lastNode.row && column == lastNode.column;

    auto steer = [&] {
        // Within 10 pixels the top speed is an eighth of the distance, so 8 pixels away allows 1.
        // The dog slows down into the middle instead of running past it.
        const float cap = std::fabs(hx) < 10.f ? std::fabs(hx) * 0.125f : 2.f;
        if (hx > 1.f) {
            vx = std::min(vx + 0.1f, cap);
            // A swimmer stopped by a wall is pushed up, to get over its edge.
            if (inWater && hitWallRight)
                vy -= 0.5f;
        } else if (hx < -1.f) {
            vx = std::max(vx - 0.1f, -cap);
            if (inWater && hitWallLeft)
                vy -= 0.5f;
        } else {
            vx *= 0.9f;
        }
    };
    // Full speed towards the middle of the take-off tile, with no slowing down, as the jump needs
    // the run.
    auto dash = [&] { vx = hs > 0.f ? 2.f : -2.f; };
    // The node reached becomes the take-off cell of the next one.
    auto reach = [&] {
        lastNode = n;
        path.erase(path.begin());
    };
    // With the path empty, follow stops the dog and asks for a new path in a later step.
    auto giveUp = [&] { path.clear(); };

    switch (n.moveType) {
    case WALK: {
        if (path.size() >= 2) {
            const PathNode& next = path[1];
            const int side = n.column - lastNode.column;
            const int nextSide = next.column - lastNode.column;
            const bool sameSide = (side > 0 && nextSide > 0) || (side < 0 && nextSide < 0);
            // On a straight run the nearer node is dropped at once. From column 5 with nodes at 6
            // and 7, the dog aims for 7, so it does not brake at each tile.
            if (next.moveType == WALK && sameSide && next.row == row) {
                reach();
                break;
            }
        }
        // Walking cannot gain height, so a node above means the dog has fallen off the path.
        if (n.row < row) {
            giveUp();
            break;
        }
        const bool reached = std::fabs(hx) < 4.f && std::fabs(vf) < 4.f;
        // The node is below a one-way platform: two pixels down puts the feet through it.
        if (!reached && vf > 4.f && onGround && onPlatform)
            y += 2.f;
        steer();
        if (reached)
            reach();
        break;
    }
    case JUMP: {
        if (!onGround) {
            steer();
            break;
        }
        if (onNode) {
            reach();
            break;
        }
        // Off the take-off tile the dog runs back to it, unless that tile is now above its feet
        // and running cannot get there.
        if (!onTakeOff) {
            if (vs < -1.f)
                giveUp();
            else
                dash();
            break;
        }
        facingLeft = hx < 0.f;
        // A jump needs a run-up through the middle. Going right, a dog left of it (hs > 0) dashes
        // right and jumps once hs is 0 or less. One that is past it but not moving right first
        // dashes back left.
        const bool pastCentre = facingLeft ? hs > 0.f : hs <= 0.f;
        const bool movingToward = facingLeft ? vx < 0.f : vx > 0.f;
        if (pastCentre && movingToward)
            vy = jump;
        else
            dash();
        break;
    }
    case LEAP_O_R:
    case LEAP_O_L:
        if (onGround && vf < 0.f) {
            // Unlike a JUMP, this leap starts from a standstill in the middle of the tile and goes
            // straight up beside the ledge.
            if (std::fabs(hs) < 2.f) {
                vx = 0.f;
                vy = jump;
            } else {
                dash();
            }
        } else if (vy >= -1.f) {
            // Sideways steering waits until the rise is nearly spent, so the dog does not press
            // into the wall it has to clear.
            steer();
        }
        if (std::fabs(hx) < 4.f)
            reach();
        break;
    case CLIMB: {
        bool reached = onNode;
        if (inWater) {
            if (vf < 0.f)
                vy = -2.5f;
        } else {
            // Out of the water there is nothing to swim through, so the node counts as done.
            reached = true;
        }
        steer();
        if (reached)
            reach();
        break;
    }
    case LEAP_UP:
        if (onGround && vf < 0.f) {
            if (std::fabs(hx) < 1.f) {
                vx = 0.f;
                vy = jump;
            } else {
                steer();
            }
        } else if (onGround) {
            // On the ground and no longer below the node: the dog has landed on it.
            reach();
        }
        // Checked after reach(), which has made the node the new take-off cell, so a good landing
        // passes. Standing on another tile means the leap failed.
        if (onGround && !(row == lastNode.row && column == lastNode.column))
            giveUp();
        break;
    default:
        // LEAP_OVER: the dog's neighbour rule never offers it.
        break;
    }
}

void PetDog::findNeighbors(const PathNode& cell, std::vector<PathNode>& out)
{
    if (level == nullptr)
        return Monster::findNeighbors(cell, out);
    const Level& grid = *level;
    out.clear();
    // Room for every move a cell can offer, so that the list is made once rather than grown.
    out.reserve(NEIGHBOUR_ROOM);
    // The cells of each jump's line, kept for the thread: the path search asks for neighbours many times a step.
    thread_local std::vector<sf::Vector2i> line;
    // Rows grow downwards, so r + 1 is the floor under the cell and r - 1 the space above it.
    const int r = cell.row;
    const int c = cell.column;
    auto solid = [&grid](int column, int row) { return grid.isTileSolid(column, row); };
    auto platform = [&grid](int column, int row) { return platformTile(grid, column, row); };
    // The middle of the tile lies on the top edge of its lower water cell, which reads as dry even when the cell is
    // full: the test is made half a pixel lower, inside that cell.
    auto waterAt = [&grid](int column, int row) {
        return grid.isPointInWater(
            static_cast<float>(column * TILE + TILE / 2), static_cast<float>(row * TILE + TILE / 2) + 0.5f);
    };
    // Falling from (r, x): a stop on every platform passed, and on the first solid tile.
    auto dropFrom = [&](int x) {
        // Below the last row there is nothing to land on, so a shaft without a floor adds no node
        // for its bottom.
        for (int y = r + 1; y < grid.height; ++y) {
            if (platform(x, y))
                out.push_back(makeNode(y - 1, x, WALK));
            if (solid(x, y)) {
                out.push_back(makeNode(y - 1, x, WALK));
                return;
            }
        }
    };

    // Walking, falling and swimming.
    if (r >= 0 && r < grid.height && r + 1 < grid.height) {
        for (int x = c - 1; x <= c + 1; ++x) {
            if (x < 0 || x >= grid.width)
                continue;
            if (x == c) {
                // In its own column the dog can only drop, or swim up if its cell holds water and
                // the one above is open.
                if (!solid(x, r + 1))
                    dropFrom(x);
                if (r - 1 >= 0 && !solid(x, r - 1) && waterAt(x, r))
                    out.push_back(makeNode(r - 1, x, CLIMB));
                continue;
            }
            // A wall beside the cell bars walking, falling and swimming that way.
            if (solid(x, r))
                continue;
            if (solid(x, r + 1) || platform(x, r + 1))
                out.push_back(makeNode(r, x, WALK));
            else
                dropFrom(x);
            // Added besides the walk or drop, so the search can also choose to cross the same cell
            // by swimming.
            if (waterAt(x, r))
                out.push_back(makeNode(r, x, CLIMB));
        }
    }

    // Jumping, from firm footing only.
    if (!(r + 1 >= 0 && r + 1 < grid.height && (solid(c, r + 1) || platform(c, r + 1))))
        return;
    int headroom = 0;
    // Counts open tiles overhead, three at most: with a ceiling at r - 3 the headroom is 2.
    while (headroom < MAX_HEADROOM && !solid(c, r - headroom - 1))
        ++headroom;
    if (headroom == 0)
        return;
    bresenhamLine(c, r, c, r - headroom, false, line);
    Goblin::addLandingNeighbors(grid, LEAP_UP, line, out);
    for (int k = 1; k <= headroom; ++k) {
        for (const int side : { 1, -1 }) {
            const int x = c + side;
            const int y = r - k;
            // The landing cell must be open, inside the level and have a floor or platform under
            // it.
            if (!solid(x, y) && y + 1 >= 0 && y + 1 < grid.height && x >= 0 && x < grid.width
                && (solid(x, y + 1) || platform(x, y + 1)))
                out.push_back(makeNode(y, x, side > 0 ? LEAP_O_R : LEAP_O_L));
        }
        // A JUMP sets off sideways at a run, so the cell beside must be open. The leaps above rise
        // first and do not need this.
        if (!solid(c - 1, r)) {
            // Two columns across and k rows up, one line for each height the headroom allows.
            bresenhamLine(c, r, c - 2, r - k, false, line);
            Goblin::addLandingNeighbors(grid, JUMP, line, out);
        }
        if (!solid(c + 1, r)) {
            bresenhamLine(c, r, c + 2, r - k, false, line);
            Goblin::addLandingNeighbors(grid, JUMP, line, out);
        }
    }
}
