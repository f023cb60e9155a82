/*
 * Swings a blade on a cosine about a pivot under the ceiling and draws it with its arm. setLevel
 * loads the sprites and clears pivotFound, so the next step measures the arm before it moves the
 * blade. From then on the phase in oscillationCycle fixes the place: step advances it and writes x
 * and y, and updateSprite rebuilds the picture from place and pivot. A received state brings its
 * own pivot and arm length and counts as a found pivot.
 */
#include "objects/PendulumAxe.h"

#include "base/Log.h"
#include "base/TileOf.h"
#include "level/EntityLocation.h"
#include "level/Level.h"
#include "resources/ResourceManager.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/RenderTarget.hpp>

#include <bit>
#include <cmath>
#include <cstdio>

namespace {

constexpr float TWO_PI = 6.2831855f;
// The tip of a long arm would outrun a short one: the phase advance is kept below 4.5 / pi over the arm's length.
constexpr float TIP_LIMIT = 1.4323944f;
constexpr float DEGREES = 57.295776f;

// A float carried as raw bits; a value that is not a finite number keeps the fallback.
float finiteOr(std::uint32_t bits, float fallback)
{
    const float value = std::bit_cast<float>(bits);
    return std::isfinite(value) ? value : fallback;
}

} // namespace

// The phase starts at 0.25, where the cosine is 0, so the swing begins with the arm straight down
// from pivotX, the centre of the 9 pixel wide box.
PendulumAxe::PendulumAxe(float x, float y)
    : BladeTrap(x, EntityType::PENDULUM_AXE, y, 9.f, 9.f, 5, 10, false)
    , pivotX(x + 4.5f)
    , pivotY(y - 16.f)
{
    team = 3;
    alwaysLit = true;
    collidesWithTiles = false;
}

PendulumAxe::~PendulumAxe() = default;

void PendulumAxe::setLevel(Level* newLevel)
{
    Entity::setLevel(newLevel);
    pivotFound = false;
    if (newLevel == nullptr)
        return;
    bladeSprite = std::make_unique<Sprite>("traps/guillotine_blade.png", 32, 32, -1, 5, 0.f, 0.f, true, false);
    bladeSprite->setOrigin(15.5f, 7.f);
    pivotSprite = std::make_unique<Sprite>("traps/guillotine_pivot.png", 16, 16, -1, 5, 0.f, 0.f, true, false);
    pivotSprite->setOrigin(7.5f, 1.f);
}

// Climbs from the tile of the blade's centre until the tile above is solid or row 0 is reached,
// and hangs the arm from that tile's top edge. A centre at y 100 is in row 6; with row 2 solid the
// climb ends at row 3, pivotY is 48 and the arm is 52 long. It must run before the swing moves the
// blade off its column.
void PendulumAxe::findPivot()
{
    pivotFound = true;
    const float cx = getCenterX();
    const float cy = getCenterY();
    const int column = tiles::tileOf(cx);
    int row = tiles::tileOf(cy);
    while (row > 0 && level != nullptr && !level->isTileSolid(column, row - 1))
        --row;
    pivotX = cx;
    pivotY = static_cast<float>(row * 16);
    armLength = std::fabs(static_cast<float>(row * 16) - cy);
}

void PendulumAxe::step()
{
    if (!pivotFound)
        findPivot();
    // The cap only matters for long arms: at the default speed of 0.006 it takes over above about
    // 238 pixels. A zero arm skips the division.
    const float limit = armLength > 0.f ? TIP_LIMIT / armLength : TIP_LIMIT;
    oscillationCycle = std::fmod(oscillationCycle + std::min(phaseSpeed, limit), 1.f);
    const float angle = std::cos(oscillationCycle * TWO_PI) * amplitude;
    // Angle 0 hangs straight down and a positive angle swings left. With the default amplitude,
    // phase 0 puts the blade level with the pivot on the left, 0.25 at the bottom and 0.5 level on
    // the right.
    const float cx = pivotX - std::sin(angle) * armLength;
    const float cy = pivotY + std::cos(angle) * armLength;
    x = cx - width / 2.f;
    y = cy - height / 2.f;
    updateSprite();
    updateHitCooldowns();
}

void PendulumAxe::updateSprite()
{
    const sf::Vector2f pivot(pivotX, pivotY);
    const sf::Vector2f centre = getCenter();
    const sf::Vector2f d = centre - pivot;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    if (pivotSprite) {
        pivotSprite->setPosition(pivot);
        pivotSprite->animate();
    }
    if (bladeSprite) {
        const float angle = d.x == 0.f && d.y == 0.f ? 0.f : std::atan2(d.y, d.x);
        bladeSprite->setPosition(centre);
        // Straight down gives atan2 a quarter turn, so that much is taken off and the picture is
        // unrotated at the bottom of the swing.
        bladeSprite->setRotation((angle - 1.5707964f) * DEGREES);
        bladeSprite->animate();
    }
    // A blade sitting on its pivot has no direction; skipping the division keeps NaN out of the
    // vertices.
    const sf::Vector2f n = length < 1e-9f ? d : d / length;
    const sf::Vector2f side(-n.y * 1.5f, n.x * 1.5f);
    arm[0] = sf::Vertex(pivot + side, sf::Vector2f(6.f, 0.f));
    arm[1] = sf::Vertex(pivot - side, sf::Vector2f(9.f, 0.f));
    arm[2] = sf::Vertex(centre + side, sf::Vector2f(6.f, length));
    arm[3] = sf::Vertex(centre - side, sf::Vector2f(9.f, length));
}

void PendulumAxe::draw(sf::RenderTarget& target)
{
    if (!pivotFound)
        return;
    sf::RenderStates states;
    states.texture = ResourceManager::getTexture("traps/guillotine_arm.png");
    target.draw(arm, 4, sf::TriangleStrip, states);
    if (pivotSprite)
        pivotSprite->draw(target);
    if (bladeSprite)
        bladeSprite->draw(target);
}

// Borrows general fields for the swing, with floats stored as raw bits in the flags.
// setEntityState reads the same slots, so the two must change together.
EntityState& PendulumAxe::getEntityState()
{
    entityState.x = x;
    entityState.y = y;
    entityState.dx = oscillationCycle;
    entityState.dy = phaseSpeed;
    entityState.hp = amplitude;
    entityState.flags = std::bit_cast<std::uint32_t>(armLength);
    entityState.flags2 = std::bit_cast<std::uint32_t>(pivotX);
    entityState.flags3 = std::bit_cast<std::uint32_t>(pivotY);
    entityState.flags4 = static_cast<std::uint32_t>(minDamage);
    entityState.flags5 = static_cast<std::uint32_t>(maxDamage);
    return entityState;
}

void PendulumAxe::setEntityState(const EntityState& state)
{
    if (!acceptsReceivedPlace(state, "PendulumAxe::setEntityState"))
        return;
    x = state.x;
    y = state.y;
    // The swing's numbers travel as float bits: what is not a finite number keeps the local value, and the phase
    // stays within one cycle.
    if (std::isfinite(state.dx))
        oscillationCycle = std::fmod(std::fabs(state.dx), 1.f);
    if (std::isfinite(state.dy))
        phaseSpeed = state.dy;
    if (std::isfinite(state.hp))
        amplitude = state.hp;
    armLength = std::fabs(finiteOr(state.flags, armLength));
    pivotX = finiteOr(state.flags2, pivotX);
    pivotY = finiteOr(state.flags3, pivotY);
    minDamage = static_cast<std::int32_t>(state.flags4);
    maxDamage = static_cast<std::int32_t>(state.flags5);
    // Without this the next step would search from a blade that is already swung out, perhaps in
    // another column, and replace the received pivot.
    pivotFound = true;
}

void PendulumAxe::save(EntityLocation& location)
{
    Entity::save(location);
    EntityVariable cycle(EntityVariable::KIND_FLOAT, 0);
    cycle.name = "oscillationCycle";
    cycle.setFloat(oscillationCycle);
    location.variables.push_back(cycle);
}

void PendulumAxe::load(const EntityLocation& location)
{
    if (const EntityVariable* value = location.findVariable("oscillationCycle"); value != nullptr) {
        const float read = value->getFloat();
        if (std::isfinite(read))
            oscillationCycle = std::fmod(std::fabs(read), 1.f);
    }
}

std::string PendulumAxe::editorMod()
{
    oscillationCycle = std::fmod(oscillationCycle + 0.1f, 1.f);
    char text[32];
    std::snprintf(text, sizeof(text), "%f", static_cast<double>(oscillationCycle));
    return std::string("PendulumAxe::editorMod") + ": set oscillationCycle=" + text;
}
