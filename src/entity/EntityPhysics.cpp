/*
 * Resolves an entity's contact with the 16-pixel tiles and with other entities, and answers
 * questions about overlap, footing and sight. Tile contact has two stages: a correction is
 * gathered from exposed tile faces without moving the entity, then applied together with the
 * change of velocity and contact flags. The swept test feeds the same second stage, and it needs x
 * and y to include this step's vx and vy already. Separating a pair can press one of them into a
 * wall, so resolveCollision ends with another tile correction. Without a level, nothing is
 * corrected and the tile queries find nothing.
 */
#include "entity/Entity.h"

#include "base/Log.h"
#include "entity/SweptCollision.h"
#include "level/Level.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The tile index of a pixel coordinate: floor(v / 16), held far beyond any grid so that huge values stay
// outside it without overflowing. NaN lands far outside on the left/top.
int tileIndex(float v)
{
    // NaN would pass through the clamp unchanged, and converting it to int is undefined, so it is
    // caught first.
    if (std::isnan(v))
        return -1000000000;
    const float limit = 1.0e9f;
    // floor keeps negative coordinates in the right tile: -1 gives -0.0625 and so tile -1, where
    // plain truncation would give 0.
    return static_cast<int>(std::clamp(std::floor(v * 0.0625f), -limit, limit));
}

// Both ends are inclusive. A range whose first index exceeds its last is empty, and loops over it
// do not run.
struct TileRange {
    int x0;
    int y0;
    int x1;
    int y1;
};

// The tiles a box covers, x through x + w inclusive on each axis.
TileRange coveredTiles(float bx, float by, float bw, float bh)
{
    // A box that only touches the next tile covers it too: x = 0 with w = 16 gives columns 0 to 1.
    return { tileIndex(bx), tileIndex(by), tileIndex(bx + bw), tileIndex(by + bh) };
}

// The range cut to the grid: tiles outside it are skipped.
TileRange insideGrid(TileRange r, const Level& level)
{
    // A box wholly outside the grid comes out with its ends reversed, for example 0 to -3, and so
    // visits no tile.
    return { std::max(r.x0, 0), std::max(r.y0, 0), std::min(r.x1, level.width - 1), std::min(r.y1, level.height - 1) };
}

// The range cut to the grid plus a one-tile ring. Every tile beyond the ring is solid exactly when the ring
// tile in its line is, so any/every-solid questions get the same answer over the smaller range.
TileRange withinRing(TileRange r, const Level& level)
{
    // An empty range must stay empty. Clamping -5 to -6 would turn it into -1 to -1, which is one
    // real ring tile.
    if (r.x0 > r.x1 || r.y0 > r.y1)
        return r;
    return { std::clamp(r.x0, -1, level.width), std::clamp(r.y0, -1, level.height), std::clamp(r.x1, -1, level.width),
        std::clamp(r.y1, -1, level.height) };
}

// Top-left corner and size in pixels, taken from the entity's current position.
struct HitBox {
    float x;
    float y;
    float w;
    float h;
};

HitBox hitBoxOf(const Entity& e)
{
    // Only the offset and size come from collisionBox. Its own x and y are left out because the
    // swept entity test may have moved them back along the path.
    if (e.altHitboxEnabled)
        return { e.x + e.collisionBox.offsetX, e.y + e.collisionBox.offsetY, e.collisionBox.width,
            e.collisionBox.height };
    return { e.x, e.y, e.width, e.height };
}

// Bounced or stopped, as a contact decides.
float reflected(float velocity, bool bounces, float bounceFactor)
{
    // A bounce turns the velocity and scales it: 4 with a factor of 0.5 becomes -2.
    return bounces ? -(velocity * bounceFactor) : 0.f;
}

} // namespace

// ---- Tile correction --------------------------------------------------------------------------------------------

namespace {

// The nearest exposed face of one tile as a correction of the entity's box. Smaller magnitude wins, ties keep
// the earlier face; a platform is ignored while dropping through or when the box's bottom was already below its
// top at the start of the step. Faces 16 or more pixels away are never used. The winner replaces the collected
// correction on its axis, so the last tile visited wins.
void collectTileFace(Entity& e, const Tile& tile, int i, int j, float& h, float& v)
{
    // Starts beyond the 16-pixel limit checked at the end, so a tile without an open face leaves h
    // and v as they were.
    float c = 80.f;
    bool horizontal = false;
    if (tile.openLeft) {
        // Negative means a push to the left: an entity at x = 10 with width 16 against column 1
        // gives 16 - 26 = -10.
        const float d = 16.f * i - (e.x + e.width);
        if (std::fabs(d) < std::fabs(c)) {
            c = d;
            horizontal = true;
        }
    }
    if (tile.openTop) {
        // The return drops the whole tile, including a left face already chosen. The bottom at the
        // start of the step has one pixel of tolerance: for row 6, whose top is 96, a bottom of 97
        // is still caught and one of 98 is not.
        if (tile.platform && (e.dropThroughPlatforms || (e.y - e.vy) + e.height - 1.f > 16.f * j))
            return;
        const float d = 16.f * j - (e.y + e.height);
        if (std::fabs(d) < std::fabs(c)) {
            c = d;
            horizontal = false;
            // Remembers what kind of tile offers the footing. applyTileCorrection clears it again
            // unless the entity has landed.
            e.onPlatform = tile.platform;
        }
    }
    if (tile.openRight) {
        const float d = 16.f * (i + 1) - e.x;
        if (std::fabs(d) < std::fabs(c)) {
            c = d;
            horizontal = true;
        }
    }
    if (tile.openBottom) {
        const float d = 16.f * (j + 1) - e.y;
        if (std::fabs(d) < std::fabs(c)) {
            c = d;
            horizontal = false;
        }
    }
    if (std::fabs(c) < 16.f) {
        // The axes are collected separately, so a floor tile and a wall tile can each leave a
        // correction in the same pass.
        if (horizontal)
            h = c;
        else
            v = c;
    }
}

// Visits the covered tiles inside the grid, columns left to right, rows top to bottom.
void collectCorrections(Entity& e, const Level& level, float& h, float& v)
{
    // The entity is not moved during the loops, so each tile is measured from the same position.
    // As later tiles replace earlier corrections, changing the visiting order changes the result.
    const TileRange r = insideGrid(coveredTiles(e.x, e.y, e.width, e.height), level);
    for (int i = r.x0; i <= r.x1; ++i) {
        for (int j = r.y0; j <= r.y1; ++j) {
            if (const Tile* tile = level.getTile(i, j))
                collectTileFace(e, *tile, i, j, h, v);
        }
    }
}

} // namespace

// A second correction for an entity that was pushed by another one. Unlike applyTileCorrection it
// stops velocity without bouncing, and it adds to tileContactSides instead of replacing it. The
// result is therefore also true when a side was marked earlier and this call moved nothing.
bool Entity::pushOutOfTiles()
{
    if (level == nullptr)
        return false;
    float h = 0.f;
    float v = 0.f;
    collectCorrections(*this, *level, h, v);

    if (carriesRestingChildren)
        move(0.f, v);
    else
        y += v;
    if (v < 0.f) {
        // Only motion into the surface is stopped. An entity already leaving it keeps its speed.
        if (vy > 0.f)
            vy = 0.f;
        tileContactSides |= 8;
    } else if (v > 0.f) {
        if (vy < 0.f)
            vy = 0.f;
        tileContactSides |= 2;
    }

    // Horizontal corrections up to the gravity are noise from standing on a ledge and are dropped.
    if (std::fabs(h) > getGravity()) {
        if (carriesRestingChildren)
            move(h, 0.f);
        else
            x += h;
        if (h < 0.f) {
            if (vx > 0.f)
                vx = 0.f;
            tileContactSides |= 1;
        } else {
            if (vx < 0.f)
                vx = 0.f;
            tileContactSides |= 4;
        }
    }
    return tileContactSides != 0;
}

void Entity::resolveTileCollisions()
{
    if (level == nullptr)
        return;
    // Only a starting value: each top face chosen overwrites it, and applyTileCorrection clears it
    // without a landing. It stays true only for an entity that lands on a platform.
    onPlatform = true;
    float h = 0.f;
    float v = 0.f;
    collectCorrections(*this, *level, h, v);
    // The bits name the side of the entity that touches: 1 right, 2 top, 4 left, 8 bottom. A
    // correction of h = -3 and v = -2 gives 1 | 8 = 9. They must be set before
    // applyTileCorrection, which reads them.
    tileContactSides = static_cast<std::uint8_t>((h < 0.f ? 1 : h > 0.f ? 4 : 0) | (v < 0.f ? 8 : v > 0.f ? 2 : 0));
    applyTileCorrection(h, v);
}

// Moves the entity by the correction and rebuilds the four contact flags from nothing. A flag
// needs both a correction and a velocity into that surface, so an entity with vy = 0 does not
// count as landed here, even when it is moved up.
void Entity::applyTileCorrection(float dx, float dy)
{
    onGround = false;
    hitCeiling = false;
    hitWallLeft = false;
    hitWallRight = false;

    if (carriesRestingChildren)
        move(0.f, dy);
    else
        y += dy;

    // A small horizontal correction is dropped entirely, with neither movement nor wall contact,
    // as in pushOutOfTiles.
    if (std::fabs(dx) > getGravity()) {
        if (carriesRestingChildren)
            move(dx, 0.f);
        else
            x += dx;
        if (dx < 0.f && vx > 0.f) {
            hitWallRight = (tileContactSides & 1) != 0;
            // The bit matters after a swept hit, which moves the entity back on both axes but
            // marks one side. On a floor hit while moving right, a bouncing entity keeps its vx
            // because bit 1 is missing, while one that does not bounce loses it.
            vx = (!bounces || hitWallRight) ? reflected(vx, bounces, bounceFactorX) : vx;
        } else if (dx > 0.f && vx < 0.f) {
            hitWallLeft = (tileContactSides & 4) != 0;
            vx = (!bounces || hitWallLeft) ? reflected(vx, bounces, bounceFactorX) : vx;
        }
    }

    if (dy < 0.f && vy > 0.f) {
        // The vertical axis follows the same rule: with dy = -2 and vy = 3 the entity lands, and
        // vy becomes 0 or, with a bounce factor of 0.5, -1.5.
        onGround = (tileContactSides & 8) != 0;
        vy = (!bounces || onGround) ? reflected(vy, bounces, bounceFactorY) : vy;
    } else if (dy > 0.f && vy < 0.f) {
        hitCeiling = (tileContactSides & 2) != 0;
        vy = (!bounces || hitCeiling) ? reflected(vy, bounces, bounceFactorY) : vy;
    }

    if (!onGround)
        onPlatform = false;
}

// Finds the first tile face met on the way from the previous position to the current one, so that
// a fast entity cannot skip a thin wall. When it returns false, position, velocity and the ground
// and wall flags are unchanged.
bool Entity::sweptTileCollision()
{
    if (level == nullptr)
        return false;
    const float px = x - vx;
    const float py = y - vy;
    // The four edges enclose the box at both ends of the motion, so every tile it could pass is in
    // the rectangle.
    const float left = vx < 0.f ? x : px;
    const float right = vx < 0.f ? px + width : x + width;
    const float top = vy < 0.f ? y : py;
    const float bottom = vy < 0.f ? py + height : y + height;
    // The signs oppose the motion, matching the normals of faces that can be hit: moving right
    // gives -1, like the nx of a left face.
    const sf::Vector2i direction(vx > 0.f ? -1 : vx < 0.f ? 1 : 0, vy > 0.f ? -1 : vy < 0.f ? 1 : 0);

    const std::vector<ExposedFace> faces = level->getTilesInRect(
        tileIndex(left), tileIndex(top), tileIndex(right), tileIndex(bottom), direction, !dropThroughPlatforms);
    if (faces.empty())
        return false;

    // Each face is grown by the entity's size and taken relative to the previous position, so the motion is
    // the segment from (0, 0) to (vx, vy).
    tileContactSides = 0;
    // Stays at its maximum when no face is hit, which the check after the loop relies on.
    float best = std::numeric_limits<float>::max();
    for (const ExposedFace& face : faces) {
        // The distance from the previous bottom-right corner to the tile's top-left one. With px =
        // 0, width 16 and a face in column 3, corner.x is 48 - 16 = 32, the distance the right
        // edge has to travel.
        sf::Vector2f corner(16.f * face.x - (px + width), 16.f * face.y - (py + height));
        sf::Vector2f edge;
        std::uint8_t code = 0;
        if (face.ny < 0) {
            edge = sf::Vector2f(width + 16.f, 0.f);
            code = 8;
        } else if (face.nx < 0) {
            edge = sf::Vector2f(0.f, height + 16.f);
            code = 1;
        } else if (face.ny > 0) {
            // A bottom face is met by the entity's top edge, so the line moves down by the
            // entity's height and the tile's 16 pixels. A right face is treated the same way on x.
            corner.y += height + 16.f;
            edge = sf::Vector2f(width + 16.f, 0.f);
            code = 2;
        } else if (face.nx > 0) {
            corner.x += width + 16.f;
            edge = sf::Vector2f(0.f, height + 16.f);
            code = 4;
        } else {
            continue;
        }
        const float d = edge.y * vx - edge.x * vy;
        // Motion parallel to the face never crosses it, and the divisions below would have a
        // divisor near zero.
        if (std::fabs(d) < 1e-9f)
            continue;
        const float t = (corner.x * edge.y - corner.y * edge.x) / d;
        const float du = edge.x * vy - edge.y * vx;
        if (std::fabs(du) < 1e-9f)
            continue;
        const float u = (vx * corner.y - vy * corner.x) / du;
        // t is the share of the motion done at contact and u the place along the face, so both
        // must lie within 0 to 1. With corner.x = 32 and vx = 40, t is 0.8. Of equal times, the
        // first face stays.
        if (t >= 0.f && t <= 1.f && u >= 0.f && u <= 1.f && t < best) {
            best = t;
            tileContactSides = code;
        }
    }

    if (best <= 1.f) {
        // Back along the path to the moment of contact.
        applyTileCorrection(vx * best + px - x, vy * best + py - y);
        return true;
    }
    return false;
}

// ---- Entity against entity -------------------------------------------------------------------------------------

bool Entity::intersects(const std::shared_ptr<Entity>& other) const
{
    if (!other)
        return false;
    const HitBox a = hitBoxOf(*this);
    const HitBox b = hitBoxOf(*other);
    // Edges that merely touch count as an overlap, because only a strict gap separates the boxes.
    return !(b.x > a.x + a.w || a.x > b.x + b.w || b.y > a.y + a.h || a.y > b.y + b.h);
}

// Swept contact of a pair, based on the collision boxes. It returns whether they meet. Only a pair
// in which both are solid also has its velocities, contact flags and positions changed.
bool Entity::checkCollideCcd(const std::shared_ptr<Entity>& other)
{
    if (!other)
        return false;
    Entity& a = *this;
    Entity& b = *other;
    if (!a.solid || !b.solid)
        return sweptAabbCollision(a.collisionBox, b.collisionBox, false) != -1;

    const int side = sweptAabbCollision(a.collisionBox, b.collisionBox, true);
    if (side == -1)
        return false;

    const float total = a.mass + b.mass;
    // Without mass there are no shares to divide by. The contact is still reported, but nobody is
    // moved.
    if (total <= 0.f)
        return true;
    // A share grows with the entity's own mass, and so does its part of the correction: masses 3
    // and 1 give 0.75 and 0.25. An entity of mass 0 takes no part of it.
    const float shareA = a.mass / total;
    const float shareB = b.mass / total;

    // How far the swept test moved each box back from the entity's hit box.
    const HitBox hitA = hitBoxOf(a);
    const HitBox hitB = hitBoxOf(b);
    const float shiftAx = a.collisionBox.x - hitA.x;
    const float shiftAy = a.collisionBox.y - hitA.y;
    const float shiftBx = b.collisionBox.x - hitB.x;
    const float shiftBy = b.collisionBox.y - hitB.y;

    // Stays zero for an entity that is moving away, so only those closing the gap contribute to
    // the separation.
    float shiftA = 0.f;
    float shiftB = 0.f;
    switch (side) {
    case 0: // B above A
        if (b.vy > a.vy) {
            // Draws the faller's speed towards that of the entity below: 6 onto 2 with equal
            // masses gives 4.
            b.vy += (a.vy - b.vy) * shareB;
            if (b.vy >= 0.f)
                b.onGround = true;
            shiftB = shiftBy;
        }
        // Comes after the blend above, which needs the speed A had before it is stopped.
        if (a.vy <= 0.f) {
            shiftA = shiftAy;
            a.vy = 0.f;
        }
        break;
    case 2: // B below A
        if (a.vy > b.vy) {
            a.vy += (b.vy - a.vy) * shareA;
            if (a.vy >= 0.f)
                a.onGround = true;
            shiftA = shiftAy;
        }
        if (b.vy <= 0.f) {
            // Uses the a.vy just changed above. With equal masses, 4 and -2 first give a.vy = 1
            // and then b.vy = -0.5, so swapping the two blocks changes the outcome.
            b.vy += (a.vy - b.vy) * shareB;
            shiftB = shiftBy;
        }
        break;
    case 1: // B to the right
        // Zero counts as closing in, so an entity at rest is marked as touching a wall too.
        if (a.vx >= 0.f) {
            a.hitWallRight = true;
            a.vx = 0.f;
            shiftA = shiftAx;
        }
        if (b.vx <= 0.f) {
            b.hitWallLeft = true;
            b.vx = 0.f;
            shiftB = shiftBx;
        }
        break;
    default: // 3: B to the left
        if (a.vx <= 0.f) {
            a.hitWallLeft = true;
            a.vx = 0.f;
            shiftA = shiftAx;
        }
        if (b.vx >= 0.f) {
            b.hitWallRight = true;
            b.vx = 0.f;
            shiftB = shiftBx;
        }
        break;
    }

    // The gap to open between the two, divided by the shares: shifts of -4 and 2 give -6, which
    // with equal masses moves A by -3 and B by 3.
    const float offset = shiftA - shiftB;
    if (side == 0 || side == 2) {
        // An entity standing on the ground is not pushed down into it. Positive offsets move A
        // down, negative ones move B down.
        if (!(offset >= 0.f && a.onGround))
            a.y += offset * shareA;
        if (!(offset <= 0.f && b.onGround))
            b.y -= offset * shareB;
    } else {
        // Only logs. The offset is applied in full afterwards.
        if (std::fabs(offset) > 20.f) {
            LOG(L_INFO) << "Entity::checkCollideCcd"
                        << " Very large offset in checkCollideCcd.";
            LOG(L_INFO) << getEntityStringIdentifier(a.type) << " with " << getEntityStringIdentifier(b.type);
            LOG(L_INFO) << "(" << a.x << ", " << a.y << "), (" << a.vx << ", " << a.vy << ")";
            LOG(L_INFO) << "(" << b.x << ", " << b.y << "), (" << b.vx << ", " << b.vy << ")";
            LOG(L_INFO) << "(" << a.collisionBox.x << ", " << a.collisionBox.y << "), (" << a.collisionBox.vx << ", "
                        << a.collisionBox.vy << ")";
            LOG(L_INFO) << "(" << b.collisionBox.x << ", " << b.collisionBox.y << "), (" << b.collisionBox.vx << ", "
                        << b.collisionBox.vy << ")";
        }
        a.x += offset * shareA;
        b.x -= offset * shareB;
    }
    return true;
}

// Separates two boxes that already overlap, along the side of least depth, and links an entity to
// the carrier it lands on. The result says whether the tile correction at the end reported a
// contact, not whether the pair was separated.
bool Entity::resolveCollision(const std::shared_ptr<Entity>& a, const std::shared_ptr<Entity>& b)
{
    if (!a || !b || a == b)
        return false;

    // The boxes as placed for this step.
    const float aLeft = a->x + a->collisionBox.offsetX;
    const float aTop = a->y + a->collisionBox.offsetY;
    const float aRight = aLeft + a->collisionBox.width;
    const float aBottom = aTop + a->collisionBox.height;
    const float bLeft = b->x + b->collisionBox.offsetX;
    const float bTop = b->y + b->collisionBox.offsetY;
    const float bRight = bLeft + b->collisionBox.width;
    const float bBottom = bTop + b->collisionBox.height;
    // Depth per side: 0 is B above, 1 B to the left, 2 B below, 3 B to the right. The numbers 1
    // and 3 mean the opposite in checkCollideCcd. Depths of 30, 28, 4 and 20 choose side 2 with m
    // = 4, and ties keep the lower index.
    const float overlaps[4] = { bBottom - aTop, bRight - aLeft, aBottom - bTop, aRight - bLeft };
    int side = 0;
    for (int k = 1; k < 4; ++k) {
        if (overlaps[k] < overlaps[side])
            side = k;
    }
    const float m = overlaps[side];

    // U is the upper (vertical sides) or left (horizontal sides) entity, L the other.
    const bool swap = side == 0 || side == 1;
    const std::shared_ptr<Entity>& upper = swap ? b : a;
    const std::shared_ptr<Entity>& lower = swap ? a : b;
    Entity& u = *upper;
    Entity& l = *lower;

    const float total = u.mass + l.mass;
    if (total <= 0.f)
        return false;
    const float shareU = u.mass / total;
    const float shareL = l.mass / total;

    const bool vertical = (side == 0 || side == 2) && !u.pushHorizontalOnly;
    if (vertical) {
        // An upper entity that resists lifting is raised only by the carrier it rests on or by one
        // that resists lifting as well.
        const bool upperMayMove = !u.resistsLift || u.restingParent == lower || l.resistsLift;
        // A lower entity on the ground cannot give way, so the upper one takes the whole depth. On
        // a client the same holds when the local entity stands on one controlled elsewhere, which
        // is not shifted here.
        const bool lowerIsGround = l.onGround || (l.isClientSide && u.locallyControlled && !l.locallyControlled);
        if (lowerIsGround) {
            if (!u.hitCeiling && upperMayMove) {
                u.move(0.f, -m);
                u.onGround = true;
            }
        } else if (!u.hitCeiling && upperMayMove) {
            // Both give way by their shares: a depth of 4 with equal masses moves each by 2.
            u.y -= m * shareU;
            l.y += m * shareL;
            u.onGround = true;
        } else {
            // The upper entity is blocked, so the lower one takes the whole depth downwards.
            l.move(0.f, m);
        }

        // The upper entity rests on a carrier from now on (a server leaves players to their own peers).
        if (l.carriesRestingChildren && !(isPlayerDrivenEntityType(u.type) && l.isServerSide)) {
            // An entity already resting here only has its value set back to 0. onLandedUpon is
            // called for new arrivals alone.
            auto found = l.restingChildren.find(upper);
            if (found != l.restingChildren.end()) {
                found->second = 0;
            } else {
                // Called before the velocities are adjusted below, so the carrier learns the speed
                // of the impact.
                l.onLandedUpon(sf::Vector2f(u.vx, u.vy));
                // An entity rests on one carrier at a time. The old link is removed on both sides
                // before the new one is made, as restingChildren and restingParent must agree.
                if (u.restingParent) {
                    const std::shared_ptr<Entity> previous = u.restingParent;
                    if (previous->restingChildren.erase(upper) == 0) {
                        LOG(L_ERROR) << "Entity::resolveCollision"
                                     << ": Couldn't remove resting child";
                    }
                    u.restingParent.reset();
                }
                l.restingChildren[upper] = 0;
                u.restingParent = lower;
            }
        }

        // The lower velocity is settled first because the upper one may take it over. With -3
        // below, 5 above and no bouncing, both end at 0; in reverse order the upper one would keep
        // -3.
        if (l.vy < 0.f)
            l.vy = reflected(l.vy, l.bounces, l.bounceFactorY);
        if (u.vy > l.vy)
            u.vy = u.bounces ? -(u.vy * u.bounceFactorY) : l.vy;
    } else if (!u.pushImmovable && !l.pushImmovable) {
        // The left entity moves left and the right one moves right: a depth of 4 with masses 3 and
        // 1 gives 3 and 1 pixels.
        u.move(-m * shareU, 0.f);
        l.move(m * shareL, 0.f);
        l.hitWallLeft = true;
        u.hitWallRight = true;
        // Horizontal speed changes only when the partner has a share of 0 and acts like a wall.
        // Otherwise both keep their vx.
        if (shareU == 0.f)
            l.vx = reflected(l.vx, l.bounces, l.bounceFactorX);
        else if (shareL == 0.f)
            u.vx = reflected(u.vx, u.bounces, u.bounceFactorX);
    }

    bool pushedOut = false;
    // The call stands before the || so that it runs for both entities, whatever the first one
    // returned.
    if (u.collidesWithTiles)
        pushedOut = u.pushOutOfTiles() || pushedOut;
    if (l.collidesWithTiles)
        pushedOut = l.pushOutOfTiles() || pushedOut;
    return pushedOut;
}

// ---- Geometry against the hit box ------------------------------------------------------------------------------

bool Entity::intersectsPolygon(const std::vector<sf::Vector2f>& points) const
{
    if (points.size() < 3)
        return false;
    const HitBox box = hitBoxOf(*this);
    const sf::Vector2f corners[4]
        = { { box.x, box.y }, { box.x + box.w, box.y }, { box.x, box.y + box.h }, { box.x + box.w, box.y + box.h } };
    // Only the polygon's own edges are tried as separating axes.
    for (std::size_t i = 0; i < points.size(); ++i) {
        // The product is positive to the right of the edge in walking direction. For an edge from
        // (0, 0) to (10, 0) that means below it, so the points must describe a convex polygon
        // running clockwise on screen.
        const sf::Vector2f& p = points[i];
        const sf::Vector2f& q = points[(i + 1) % points.size()];
        const bool cornerOnInside = std::any_of(std::begin(corners), std::end(corners),
            [&](const sf::Vector2f& c) { return (c.y - p.y) * (q.x - p.x) + (c.x - p.x) * (p.y - q.y) >= 0.f; });
        if (!cornerOnInside)
            return false;
    }
    return true;
}

bool Entity::isPointNear(float radius, sf::Vector2f point) const
{
    const HitBox box = hitBoxOf(*this);
    const float left = box.x;
    const float right = box.x + box.w;
    const float top = box.y;
    const float bottom = box.y + box.h;
    const bool besideX = point.x >= left && point.x <= right;
    const bool besideY = point.y >= top && point.y <= bottom;
    if (besideX && besideY)
        return true;
    if (besideX)
        return std::min(std::fabs(point.y - top), std::fabs(point.y - bottom)) <= radius;
    if (besideY)
        return std::min(std::fabs(point.x - left), std::fabs(point.x - right)) <= radius;
    // The point is diagonal to the box here, so the nearest place on it is a corner. For a box
    // from 0 to 16 and the point (19, 20), the squared distance is 9 + 16 = 25, which a radius of
    // 5 just reaches.
    const float cornerX = point.x < left ? left : right;
    const float cornerY = point.y < top ? top : bottom;
    const float dx = point.x - cornerX;
    const float dy = point.y - cornerY;
    return dx * dx + dy * dy <= radius * radius;
}

bool Entity::raycastHitbox(sf::Vector2f from, sf::Vector2f toward, sf::Vector2f& out) const
{
    const HitBox box = hitBoxOf(*this);
    // The box edges are passed as top, left, right, bottom.
    return rayIntersectsBox(from, toward, box.y, box.x, box.x + box.w, box.y + box.h, out);
}

// ---- Tile queries ----------------------------------------------------------------------------------------------

bool Entity::isInsideSolid() const
{
    if (level == nullptr)
        return false;
    // A single open tile is enough for a no. Touched tiles count, so a 16-pixel box exactly
    // filling a solid tile also needs its right and lower neighbours to be solid.
    const TileRange r = withinRing(coveredTiles(x, y, width, height), *level);
    for (int i = r.x0; i <= r.x1; ++i) {
        for (int j = r.y0; j <= r.y1; ++j) {
            if (!level->isTileSolid(i, j))
                return false;
        }
    }
    return true;
}

bool Entity::isNearSolid(float margin) const
{
    if (level == nullptr)
        return false;
    const TileRange r = withinRing(TileRange { tileIndex(x - margin), tileIndex(y - margin),
                                       tileIndex(x + width + margin), tileIndex(y + height + margin) },
        *level);
    for (int i = r.x0; i <= r.x1; ++i) {
        for (int j = r.y0; j <= r.y1; ++j) {
            if (level->isTileSolid(i, j))
                return true;
        }
    }
    return false;
}

sf::Vector2i Entity::findNearestSolidTile() const
{
    sf::Vector2i nearest(-1, -1);
    if (level == nullptr)
        return nearest;
    // Not cut to the ring, which preserves whether there is a solid tile but not which one is
    // nearest.
    const TileRange r = coveredTiles(x, y, width, height);
    const float centerX = x + width * 0.5f;
    const float centerY = y + height * 0.5f;
    float bestDistance = std::numeric_limits<float>::max();
    for (int i = r.x0; i <= r.x1; ++i) {
        for (int j = r.y0; j <= r.y1; ++j) {
            if (!level->isTileSolid(i, j))
                continue;
            const float dx = 16.f * i + 8.f - centerX;
            const float dy = 16.f * j + 8.f - centerY;
            const float distance = dx * dx + dy * dy;
            // Distances run between centres and stay squared, as only their order matters. Of
            // equally near tiles, the first in column order stays. The result holds column, then
            // row.
            if (distance < bestDistance) {
                bestDistance = distance;
                nearest = sf::Vector2i(i, j);
            }
        }
    }
    return nearest;
}

bool Entity::isOnGround() const
{
    if (level == nullptr)
        return false;
    // One pixel below the box; the column under x + width exactly is not part of the footing.
    const TileRange r = withinRing(TileRange { tileIndex(x), tileIndex(y + height + 1.f), tileIndex(x + width - 1.f),
                                       tileIndex(y + height + 1.f) },
        *level);
    // The range has a single row, so only columns are walked. A box at x = 0 with width 16 checks
    // column 0 alone, and a wall beside it is not taken for footing.
    for (int i = r.x0; i <= r.x1; ++i) {
        if (level->isTileSolid(i, r.y0))
            return true;
    }
    return false;
}

void Entity::escapeSolidTile(int maxDistance)
{
    if (level == nullptr)
        return;
    // Only the tile under the centre decides, so an entity that merely overlaps a wall with its
    // edge stays where it is.
    const int column = tileIndex(x + width * 0.5f);
    const int row = tileIndex(y + height * 0.5f);
    if (!level->isTileSolid(column, row))
        return;
    // Takes and returns the row before the column. A free tile at row 2, column 5 puts the entity
    // at x = 88, y = 40, while no tile within reach leaves it in place.
    const TilePoint free = level->findNearestTile(row, column, maxDistance, nullptr, level->freeTilePredicate());
    if (free.first == -1 && free.second == -1)
        return;
    // The top-left corner goes to the free tile's centre.
    x = 16.f * free.second + 8.f;
    y = 16.f * free.first + 8.f;
}

// Rows come before columns here, so each walked cell holds its row in x and its column in y. They
// are swapped back for isTileSolid, which takes the column first.
bool Entity::hasLineOfSight(int row0, int column0, int row1, int column1) const
{
    if (level == nullptr)
        return false;
    // Walked cell by cell: a sight test runs for many units every step and builds no list.
    return walkBresenhamLine(
        row0, column0, row1, column1, false, [this](sf::Vector2i cell) { return !level->isTileSolid(cell.y, cell.x); });
}

// Takes y before x. One corner in clear sight is enough, and the test is as coarse as the tiles:
// the right corner of a box flush against a wall already lies in the wall's tile.
bool Entity::canSeePoint(float py, float px) const
{
    const int row = tileIndex(py);
    const int column = tileIndex(px);
    const sf::Vector2f corners[4] = { { x, y }, { x + width, y }, { x, y + height }, { x + width, y + height } };
    for (const sf::Vector2f& corner : corners) {
        if (hasLineOfSight(row, column, tileIndex(corner.y), tileIndex(corner.x)))
            return true;
    }
    return false;
}

bool Entity::canSee(const std::shared_ptr<Entity>& other) const
{
    if (!other)
        return false;
    const sf::Vector2f corners[4] = { { x, y }, { x + width, y }, { x, y + height }, { x + width, y + height } };
    for (const sf::Vector2f& corner : corners) {
        // Tests each corner here against the corners of the other entity, up to 16 lines, and
        // stops at the first clear one. The lines are walked through the other entity's level.
        if (other->canSeePoint(corner.y, corner.x))
            return true;
    }
    return false;
}
