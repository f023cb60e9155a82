/*
 * Drives a saw between the two ends of a track found by scanning the level's tiles from where it
 * stands. step lays the track when trackBuilt is false, sets velocity and spin in followTrack,
 * moves, and then brings the sprite to the new place. trackIndex names the end being approached,
 * while forward gives the direction of spin; both change on arrival. Whatever makes the track out
 * of date clears trackBuilt, and the next step or getTrackTiles call lays it again.
 */
#include "objects/SawBlade.h"

#include "base/Random.h"
#include "base/TileOf.h"
#include "level/EntityLocation.h"
#include "level/Level.h"
#include "resources/ResourceManager.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/VertexArray.hpp>

#include <algorithm>
#include <cmath>

namespace {

constexpr float SPIN = 8.f;
constexpr float TOP_SPEED = 2.f;
constexpr float ACCELERATION = 0.01f;
// Over its last 64 pixels before an end the saw slows down linearly to 0.1 pixels per step.
constexpr float SLOW_DOWN_REACH = 64.f;
constexpr float SLOW_DOWN_RATE = 0.0296875f;
constexpr float DEGREES = 57.29578f;

} // namespace

SawBlade::SawBlade(float x, float y)
    : BladeTrap(x, EntityType::SAW_BLADE, y, 15.f, 15.f, 2, 6, true)
{
    team = 3;
    // Just in front of the room's midground (a layer of -20 would be drawn under it and hide the saw), behind
    // the units.
    depth = -19;
    solid = false;
    collidesWithTiles = false;
    alwaysLit = true;
    // A coin toss gives the first direction of spin. It has no say in the direction of travel,
    // which begins toward point 0.
    forward = randomInt() % 2 == 0;
}

SawBlade::~SawBlade() = default;

const char* SawBlade::behaviorName(std::int32_t value)
{
    switch (value) {
    case SAW_BLADE_NONE:
        return "NONE";
    case SAW_BLADE_HORIZONTAL:
        return "HORIZONTAL";
    case SAW_BLADE_VERTICAL:
        return "VERTICAL";
    default:
        return "UNKNOWN";
    }
}

void SawBlade::setLevel(Level* newLevel)
{
    Entity::setLevel(newLevel);
    if (newLevel != nullptr) {
        bladeSprite = std::make_unique<Sprite>("traps/saw_blade.png", 32, 32, -1, 5, 0.f, 0.f, true, false);
        bladeSprite->setOrigin(15.5f, 16.5f);
        trackEndSprite = std::make_unique<Sprite>("traps/saw_blade_track_end.png", 8, 8, -1, 5, 0.f, 0.f, true, false);
        trackEndSprite->setOrigin(4.5f, 4.5f);
    }
    // The track depends on the level's walls, so a change of level makes it invalid.
    trackBuilt = false;
}

void SawBlade::layTrack()
{
    trackPoints.clear();
    trackIndex = 0;
    // Marked as laid before the level test, so a saw without a level does not try again on every
    // step; setLevel clears the mark.
    trackBuilt = true;
    if (level == nullptr)
        return;
    const int tx = tiles::tileOf(getCenterX());
    const int ty = tiles::tileOf(getCenterY());
    if (behavior == SAW_BLADE_HORIZONTAL) {
        // left ends on the last free column, while right ends one past it. In a row free from
        // column 3 to 8, a saw in column 5 gets left 3 and right 9, so the points are the tile
        // centres 56 and 136. A saw walled in on both sides gets the same point twice.
        int left = tx;
        while (left > 0 && !level->isTileSolid(left - 1, ty))
            --left;
        int right = tx + 1;
        while (right < level->width && !level->isTileSolid(right, ty))
            ++right;
        trackPoints.emplace_back(static_cast<float>(left * 16 + 8), static_cast<float>(ty * 16 + 8));
        trackPoints.emplace_back(static_cast<float>((right - 1) * 16 + 8), static_cast<float>(ty * 16 + 8));
    } else if (behavior == SAW_BLADE_VERTICAL) {
        // The same scan along the column: top is included and bottom is one past the last free
        // row. The level's edges stop it as walls do.
        int top = ty;
        while (top > 0 && !level->isTileSolid(tx, top - 1))
            --top;
        int bottom = ty + 1;
        while (bottom < level->height && !level->isTileSolid(tx, bottom))
            ++bottom;
        trackPoints.emplace_back(static_cast<float>(tx * 16 + 8), static_cast<float>(top * 16 + 8));
        trackPoints.emplace_back(static_cast<float>(tx * 16 + 8), static_cast<float>((bottom - 1) * 16 + 8));
    }
}

void SawBlade::followTrack()
{
    const float target = forward ? SPIN : -SPIN;
    if (behavior == SAW_BLADE_NONE) {
        // A saw in place reaches full spin at once, without the ramp used below.
        spinSpeed = target;
        return;
    }
    // A moving saw whose track is empty (the editor changed its behaviour after the track was laid) stays where
    // it is until the track is laid again.
    if (trackPoints.empty()) {
        vx = 0.f;
        vy = 0.f;
        return;
    }
    const auto count = static_cast<std::uint32_t>(trackPoints.size());
    // The index may come from the wire, so it is brought into range before it is used. count is
    // not zero here, as the empty track returned above.
    trackIndex %= count;
    const sf::Vector2f d = trackPoints[trackIndex] - getCenter();
    const float dist = std::sqrt(d.x * d.x + d.y * d.y);
    // At the point itself there is no direction, and dividing by a zero distance would give NaN.
    const sf::Vector2f direction = dist < 1e-9f ? d : d / dist;
    const float limit = dist < SLOW_DOWN_REACH ? dist * SLOW_DOWN_RATE + 0.1f : TOP_SPEED;
    // Only the magnitude of the old velocity is used, so the saw turns round at once and keeps its
    // slow speed. From rest it needs 200 steps to reach 2; 32 pixels before an end the limit is
    // 1.05.
    const float speed = std::min(std::sqrt(vx * vx + vy * vy) + ACCELERATION, limit);
    vx = direction.x * speed;
    vy = direction.y * speed;
    // The limit never falls below 0.1 pixels per step, so the saw does not creep toward the end
    // for ever: from 0.15 away it moves about 0.104 and lands inside this range.
    if (dist < 0.1f) {
        trackIndex = (trackIndex + 1) % count;
        forward = !forward;
    }
    // Worked out again because forward may have changed just above.
    const float spinTarget = forward ? SPIN : -SPIN;
    // Snapping within half a unit keeps the spin from swinging around its target. A full reversal
    // from 8 to -8 takes 32 steps.
    if (std::fabs(spinTarget - spinSpeed) <= 0.5f)
        spinSpeed = spinTarget;
    else
        spinSpeed += spinSpeed < spinTarget ? 0.5f : -0.5f;
}

void SawBlade::step()
{
    if (!trackBuilt)
        layTrack();
    followTrack();
    x += vx;
    y += vy;
    // Comes after the move, so the sprite stands at this step's place and not the last one's.
    updateSprite();
    updateHitCooldowns();
}

void SawBlade::updateSprite()
{
    // There is no sprite until setLevel has been given a level.
    if (!bladeSprite)
        return;
    bladeSprite->rotate(spinSpeed);
    bladeSprite->setPosition(getCenter());
    bladeSprite->animate();
    if (trackEndSprite)
        trackEndSprite->animate();
}

void SawBlade::draw(sf::RenderTarget& target)
{
    if (trackPoints.size() >= 2 && trackEndSprite) {
        const sf::Vector2f first = trackPoints.front();
        const sf::Vector2f last = trackPoints.back();
        // Each end piece is turned to face along the track toward the other end: on a horizontal
        // track the left one gets 0 degrees and the right one 180. The rail is drawn after both,
        // and the blade last, so it lies on top.
        const sf::Vector2f out = trackPoints[1] - first;
        const sf::Vector2f back = trackPoints[trackPoints.size() - 2] - last;
        trackEndSprite->setPosition(first);
        trackEndSprite->setRotation(std::atan2(out.y, out.x) * DEGREES);
        trackEndSprite->draw(target);
        trackEndSprite->setPosition(last);
        trackEndSprite->setRotation(std::atan2(back.y, back.x) * DEGREES);
        trackEndSprite->draw(target);
    }
    if (trackPoints.size() >= 2) {
        // The rail: a strip five pixels wide along the track, its texture running with the distance travelled.
        sf::VertexArray strip(sf::TriangleStrip);
        float along = 0.f;
        for (std::size_t i = 0; i < trackPoints.size(); ++i) {
            // The first point has no segment before it and borrows the one that follows.
            const sf::Vector2f segment = i == 0 ? trackPoints[1] - trackPoints[0] : trackPoints[i] - trackPoints[i - 1];
            const float length = std::sqrt(segment.x * segment.x + segment.y * segment.y);
            if (i > 0)
                along += length;
            // Two equal points give a length of 0; a fixed direction then avoids the division.
            const sf::Vector2f unit = length > 0.f ? segment / length : sf::Vector2f(1.f, 0.f);
            const sf::Vector2f normal(-unit.y * 2.5f, unit.x * 2.5f);
            // Two corners per point, 2.5 pixels to either side, take texture rows 7 and 2. Texture
            // coordinates are in pixels, so along keeps the pattern unstretched whatever the
            // track's length.
            strip.append(sf::Vertex(trackPoints[i] + normal, sf::Vector2f(along, 7.f)));
            strip.append(sf::Vertex(trackPoints[i] - normal, sf::Vector2f(along, 2.f)));
        }
        sf::RenderStates states;
        states.texture = ResourceManager::getTexture("traps/saw_blade_track.png");
        target.draw(strip, states);
    }
    if (bladeSprite)
        bladeSprite->draw(target);
}

std::vector<std::pair<int, int>> SawBlade::getTrackTiles()
{
    if (!trackBuilt)
        layTrack();
    std::vector<std::pair<int, int>> tiles;
    if (behavior == SAW_BLADE_NONE || trackPoints.empty()) {
        tiles.emplace_back(tiles::tileOf(getCenterX()), tiles::tileOf(getCenterY()));
        return tiles;
    }
    // Grows a rectangle over the points, both ends included. Points at x 56 and 136 in one row
    // give columns 3 to 8, six tiles.
    int left = tiles::tileOf(trackPoints.front().x);
    int right = left;
    int top = tiles::tileOf(trackPoints.front().y);
    int bottom = top;
    for (const sf::Vector2f& point : trackPoints) {
        left = std::min(left, tiles::tileOf(point.x));
        right = std::max(right, tiles::tileOf(point.x));
        top = std::min(top, tiles::tileOf(point.y));
        bottom = std::max(bottom, tiles::tileOf(point.y));
    }
    for (int row = top; row <= bottom; ++row)
        for (int column = left; column <= right; ++column)
            tiles.emplace_back(column, row);
    return tiles;
}

EntityState& SawBlade::getEntityState()
{
    Entity::getEntityState();
    const auto points = static_cast<std::uint32_t>(std::min<std::size_t>(trackPoints.size(), 0xFFFFu));
    // Bit 0 is forward, bits 8 to 23 the number of points and bits 24 to 31 the behaviour. A
    // vertical saw with two points and forward set sends 0x02000201.
    entityState.flags = (forward ? 1u : 0u) | (points << 8) | (static_cast<std::uint32_t>(behavior & 0xFF) << 24);
    entityState.flags2 = trackIndex;
    entityState.flags3 = static_cast<std::uint32_t>(minDamage);
    entityState.flags4 = static_cast<std::uint32_t>(maxDamage);
    return entityState;
}

void SawBlade::setEntityState(const EntityState& state)
{
    // Saved before the base class call, which may overwrite the velocity.
    const float keptVx = vx;
    const float keptVy = vy;
    Entity::setEntityState(state);
    // A saw never runs faster than its top speed; a faster velocity would carry the copy off the level in a few
    // steps, so the copy keeps its own.
    if (std::hypot(vx, vy) > TOP_SPEED + 0.01f) {
        vx = keptVx;
        vy = keptVy;
    }
    forward = (state.flags & 1u) != 0;
    // The shift is done on an unsigned value, so the result is 0 to 255 and needs no test for
    // negatives.
    const auto received = static_cast<std::int32_t>(state.flags >> 24);
    // Only the three behaviours exist; anything else keeps the saw's own.
    if (received <= SAW_BLADE_VERTICAL)
        behavior = received;
    const std::uint32_t points = (state.flags >> 8) & 0xFFFFu;
    if (points != trackPoints.size())
        trackBuilt = false;
    // The index is taken modulo the track's length when the saw follows it, so any value is safe here.
    trackIndex = state.flags2;
    minDamage = static_cast<std::int32_t>(state.flags3);
    maxDamage = static_cast<std::int32_t>(state.flags4);
}

void SawBlade::save(EntityLocation& location)
{
    Entity::save(location);
    location.variables.emplace_back("behavior", behavior);
}

void SawBlade::load(const EntityLocation& location)
{
    if (const EntityVariable* value = location.findVariable("behavior"); value != nullptr) {
        const std::int32_t read = value->getInt();
        // A value outside the three behaviours leaves the saw with the one it has.
        if (read >= SAW_BLADE_NONE && read <= SAW_BLADE_VERTICAL)
            behavior = read;
    }
}

std::string SawBlade::editorMod()
{
    // Goes round in the order 0, 1, 2, 0.
    behavior = (behavior + 1) % 3;
    return std::string("SawBlade::editorMod") + ": set behavior=" + behaviorName(behavior);
}
