#include "combat/SpellEntity.h"

// Rod shots: the Rod Magic bolt that corkscrews around its line of flight, the Rod Spacer that weaves towards
// its partner and leaves a fading ribbon, and the accelerating Rod Wave with its rainbow trail.

#include "base/Geometry.h"
#include "level/Level.h"
#include "resources/gfx/Sprite.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float DEGREES_PER_RADIAN = 57.2958f;

// The solid test of the tile holding the centre (each coordinate / 16, truncated).
bool centreInSolid(const SpellEntity& spell)
{
    if (spell.level == nullptr)
        return false;
    const sf::Vector2f centre = spell.getCenter();
    return spell.level->isTileSolid(static_cast<int>(centre.x / 16.f), static_cast<int>(centre.y / 16.f));
}

float headingDegrees(float dy, float dx)
{
    return dx == 0.f && dy == 0.f ? 0.f : std::atan2(dy, dx) * DEGREES_PER_RADIAN;
}

std::uint8_t channel(float value)
{
    return static_cast<std::uint8_t>(std::clamp(static_cast<int>(value * 255.f), 0, 255));
}

// The hue h in [0, 1) as red to green to blue and back to red, full alpha.
sf::Color rainbow(float h)
{
    constexpr float k = 3.0303f;
    sf::Color color(0, 0, 0, 255);
    if (h < 0.33f) {
        color.r = channel(1.f - k * h);
        color.g = channel(k * h);
    } else if (h < 0.66f) {
        color.g = channel(1.f - k * (h - 0.33f));
        color.b = channel(k * (h - 0.33f));
    } else {
        color.b = channel(1.f - k * (h - 0.66f));
        color.r = channel(k * (h - 0.66f));
    }
    return color;
}

void paint(Sprite* sprite, sf::Color color)
{
    if (sprite == nullptr)
        return;
    sprite->setColor(color.r, color.g, color.b);
    sprite->setAlpha(color.a);
}

} // namespace

void SpellEntity::stepRodMagic()
{
    const sf::Vector2f before(x, y);
    if (timer == 0 && !isClientCopy() && !dead)
        kill();

    // The corkscrew's centre flies on; the bolt turns around it, opening over the first 15 steps.
    originX += vx;
    originY += vy;
    beamAngle += vx < 0.f ? -0.4f : 0.4f;
    const float radius = 6.f * std::min(static_cast<float>(ticks) / 15.f, 1.f);
    x = originX + radius * std::sin(beamAngle);
    y = originY - radius * std::cos(beamAngle);

    if (level != nullptr) {
        const sf::Vector2f centre = getCenter();
        level->addParticle(centre.x, centre.y, 9, 0, false);
    }
    if (centreInSolid(*this) && !isClientCopy() && !dead)
        kill();

    // The frame adds the velocity back, so the bolt ends the step on its corkscrew.
    x -= vx;
    y -= vy;
    angle = headingDegrees(y - before.y, x - before.x);
}

void SpellEntity::stepRodSpacer()
{
    if ((timer == 0 || centreInSolid(*this)) && !isClientCopy())
        kill();

    const std::shared_ptr<SpellEntity> partner = linkedSpell.lock();
    if (dead) {
        collidesWithEntities = false;
        solid = false;
        vx = 0.f;
        vy = 0.f;
    } else if (partner && !partner->dead) {
        // Keep the course along the base velocity; steer the part across it towards the partner.
        const sf::Vector2f base(baseVx, baseVy);
        const sf::Vector2f b = normalized(base);
        const sf::Vector2f v(vx, vy);
        const float along = v.x * b.x + v.y * b.y;
        sf::Vector2f side = v - b * along;
        side += 0.2f * normalized(sf::Vector2f(partner->lastCentreX - lastCentreX, partner->lastCentreY - lastCentreY));
        const sf::Vector2f steered = normalized(side) * std::min(vectorLength(side), 1.25f) + base;
        vx = steered.x;
        vy = steered.y;
        lastCentreX = getCenterX();
        lastCentreY = getCenterY();
    }

    // A dead spacer stays in the world until its ribbon has faded.
    removeWhenDead = updateRibbon();

    if (sprite)
        sprite->setFlipped(vx < 0.f);
    angle = headingDegrees((vx >= 0.f ? 1.f : -1.f) * vy, std::fabs(vx));
}

bool SpellEntity::updateRibbon()
{
    if (!dead) {
        const sf::Vector2f n = normalized(sf::Vector2f(vx, vy));
        const sf::Vector2f q = sf::Vector2f(-n.y, n.x) * 1.5f;
        const sf::Vector2f centre = getCenter();
        vertices.emplace_back(centre + q, sf::Color(115, 150, 175, 128));
        vertices.emplace_back(centre - q, sf::Color(130, 165, 190, 100));
    }
    bool faded = true;
    for (std::size_t i = 0; i + 1 < vertices.size(); i += 2) {
        sf::Vertex& first = vertices[i];
        sf::Vertex& second = vertices[i + 1];
        const sf::Vector2f middle = (first.position + second.position) / 2.f;
        const float half = 0.96f * vectorLength(first.position - middle);
        const sf::Vector2f offset = normalized(first.position - middle) * half;
        first.position = middle + offset;
        second.position = middle - offset;
        const auto alpha = static_cast<std::uint8_t>(std::clamp(static_cast<int>(half * 85.333336f), 0, 255));
        first.color.a = alpha;
        second.color.a = alpha;
        if (half > 0.01f)
            faded = false;
    }
    return faded;
}

void SpellEntity::stepRodWave()
{
    if (sprite)
        sprite->setFlipped(vx < 0.f);
    if (timer == 0) {
        // Spent: it stops and vanishes, and ends once its trail has faded.
        paint(sprite.get(), sf::Color(0, 0, 0, 0));
        vx = 0.f;
        vy = 0.f;
        collidesWithEntities = false;
        solid = false;
        if (colorTrail.empty() && !isClientCopy() && !dead)
            kill();
    } else {
        phase = std::fmod(phase + 0.08f, 1.f);
        const sf::Color color = rainbow(phase);
        paint(sprite.get(), color);
        const sf::Vector2f centre = getCenter();
        colorTrail.push_back(ColorMark { centre.x, centre.y, color, 1.f });
    }
    for (ColorMark& mark : colorTrail)
        mark.life -= 0.12f;
    colorTrail.erase(
        std::remove_if(colorTrail.begin(), colorTrail.end(), [](const ColorMark& mark) { return mark.life <= 0.f; }),
        colorTrail.end());
    vx = std::clamp(vx * 1.01f, -5.f, 5.f);
}
