// Drawing a spell, once per frame, and its level-editor overlay. A draw changes nothing but sprite state (frame,
// place, scale, rotation, corner colours) and allocates nothing: the shapes and the strip scratch live in one
// drawing cache per thread, and every copy of a kind's image is its one sprite drawn again. Spells are drawn at
// the alphas their kinds give, whatever the light where they are (an explosion lives fewer steps than the light
// takes to reach a new entity).
#include "combat/SpellEntity.h"

#include "base/Random.h"
#include "combat/ColourChannel.h"
#include "resources/ResourceManager.h"
#include "resources/gfx/ParticleSystem.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/CircleShape.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderStates.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Graphics/Transform.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr float DEGREES_PER_RADIAN = 57.295776f;

// The shapes every spell draws with, made once per drawing thread and reshaped in place.
struct DrawCache {
    sf::RectangleShape rectangle;
    sf::CircleShape spark { 1.f, 5 };
    sf::CircleShape outline { 1.f, 30 };
    sf::CircleShape blob { 0.5f, 30 };
    std::vector<sf::Vertex> strip;
};

DrawCache& drawCache()
{
    static thread_local DrawCache cache;
    return cache;
}

// Source alpha, one, add; one, one, add.
const sf::RenderStates ADDITIVE(sf::BlendAdd);

// An alpha as a kind computes it, held to 0 to 255.
std::uint8_t alphaOf(int alpha)
{
    return static_cast<std::uint8_t>(std::clamp(alpha, 0, 255));
}

// One step of the spark generator (32-bit xorshift).
std::uint32_t xorshift(std::uint32_t& state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// A seed for this spell's sparks: the same for its whole life, different between spells alive together.
std::uint32_t sparkSeed(const void* spell)
{
    const auto address = reinterpret_cast<std::uintptr_t>(spell);
    const auto seed = static_cast<std::uint32_t>((address >> 4) ^ (address >> 36)) ^ 0x9E3779B9u;
    return seed != 0 ? seed : 1u;
}

// The rift's sheets, named once for every spell (a name in each spell would be two allocations a cast).
const std::string RIFT_TEXTURE = "monster/last_boss/environment/rift.png";
const std::string RIFT_EDGE_TEXTURE = "monster/last_boss/environment/rift-edge.png";

// A sheet as the resource manager has it; the name is only copied the first time.
sf::Texture* textureOf(const std::string& name, sf::Texture*& cached)
{
    if (cached == nullptr)
        cached = ResourceManager::getTexture(name);
    return cached;
}

// The rift's point list as a textured triangle strip: corner i takes the tint, its texture column runs with i / 2
// and the ticks, its row alternates between the top and the bottom of the sheet.
void drawRiftStrip(sf::RenderTarget& target, const std::vector<sf::Vector2f>& points, sf::Texture* texture,
    bool evenAtTop, sf::Color tint, float halfRing, unsigned int ticks, const sf::Transform& place,
    sf::RenderStates states)
{
    if (texture == nullptr || points.empty())
        return;
    const sf::Vector2u size = texture->getSize();
    std::vector<sf::Vertex>& strip = drawCache().strip;
    strip.clear();
    for (std::size_t i = 0; i < points.size(); ++i) {
        const float u
            = static_cast<float>(size.x) * static_cast<float>(i / 2) / halfRing + 5.f * static_cast<float>(ticks);
        const bool even = i % 2 == 0;
        const float v = even == evenAtTop ? 0.f : static_cast<float>(size.y);
        strip.emplace_back(place.transformPoint(points[i]), tint, sf::Vector2f(u, v));
    }
    states.texture = texture;
    target.draw(strip.data(), strip.size(), sf::TriangleStrip, states);
}

} // namespace

// ---- the kinds with their own drawing ----

void SpellEntity::drawSprite(sf::RenderTarget& target, Sprite& image, bool additive)
{
    image.draw(target, additive ? ADDITIVE : sf::RenderStates::Default);
}

void SpellEntity::drawBallLightning(sf::RenderTarget& target)
{
    Sprite& image = *sprite;
    int alpha;
    if (spellType == PATROL_BALL) {
        alpha = 160 + randomInt() % 40;
    } else {
        const float t = timerStart != 0 ? static_cast<float>(timer) / static_cast<float>(timerStart) : 0.f;
        const float s = 0.9f * t + 0.1f;
        image.setScale(image.isFlipped() ? -s : s, s);
        alpha = 50 + static_cast<int>(205.f * (1.f - t));
    }
    image.setAlpha(alphaOf(alpha));
    const sf::Vector2f centre = getCenter();
    image.setPosition(centre);
    drawSprite(target, image, true);
    const float u = randomCanonical();
    const float v = randomCanonical();
    image.setPosition(centre + sf::Vector2f(4.f * u - 2.f, 4.f * v - 2.f));
    drawSprite(target, image, true);
}

void SpellEntity::drawLightbeam(sf::RenderTarget& target)
{
    DrawCache& cache = drawCache();
    const sf::Vector2f origin(originX, originY);
    const sf::Vector2f span = sf::Vector2f(beamEndX, beamEndY) - origin;
    const float length = std::hypot(span.x, span.y);
    const sf::Vector2f middle = origin + span / 2.f;
    const float degrees = span.x == 0.f && span.y == 0.f ? 0.f : std::atan2(span.y, span.x) * DEGREES_PER_RADIAN;

    // The glow (violet) and the core (the glow moved towards pink by the width).
    const int glowAlpha = static_cast<int>(beamWidth * 225.f) % 256;
    const sf::Color glow(108, 2, 218, alphaOf(glowAlpha < 0 ? glowAlpha + 256 : glowAlpha));
    const auto towards = [&](std::uint8_t from, std::uint8_t to) {
        return colourChannel(
            static_cast<float>(from) + (static_cast<float>(to) - static_cast<float>(from)) * beamWidth);
    };
    const sf::Color core(
        towards(glow.r, 247), towards(glow.g, 110), towards(glow.b, 170), alphaOf(static_cast<int>(beamWidth * 100.f)));

    sf::RectangleShape& band = cache.rectangle;
    band.setOutlineThickness(0.f);
    band.setScale(1.f, 1.f);
    band.setSize(sf::Vector2f(length, 2.f * beamWidth + 0.2f * randomCanonical()));
    band.setOrigin(band.getSize() / 2.f);
    band.setPosition(middle);
    band.setRotation(degrees);
    band.setFillColor(glow);
    target.draw(band);
    band.setSize(sf::Vector2f(length, 1.f));
    band.setOrigin(band.getSize() / 2.f);
    band.setFillColor(core);
    target.draw(band);

    // Sparks run along the beam from its origin, each on its own speed and wobble; the pattern depends only on
    // the spell and its ticks.
    sf::CircleShape& spark = cache.spark;
    spark.setOrigin(1.f, 1.f);
    spark.setRotation(0.f);
    sf::RenderStates states = ADDITIVE;
    states.transform.rotate(degrees, origin);
    std::uint32_t state = sparkSeed(this);
    const int count = static_cast<int>(beamLength * 0.1f);
    const float tick = static_cast<float>(ticks);
    for (int k = 0; k < count; ++k) {
        const std::uint32_t drawn = xorshift(state);
        const float r = std::fmod(static_cast<float>(drawn) * 4.3573606e-10f, 1.f);
        const float d = std::fmod(tick * (r + 1.5f) + 10.f * static_cast<float>(k), beamLength);
        if (!(d <= length))
            continue;
        float s = std::abs(std::sin((tick + 31.f * static_cast<float>(k)) / (7.f * r + 5.f))) * beamWidth;
        if (d < 20.f)
            s *= d * 0.05f;
        else if (length - d <= 20.f)
            s *= std::max((length - d) * 0.05f, 0.f);
        spark.setFillColor(sf::Color(core.r, core.g, core.b, alphaOf(static_cast<int>(s * 65.f))));
        spark.setScale(10.f, s);
        spark.setPosition(
            originX + d, originY + std::sin((tick + 51.f * static_cast<float>(k)) / (13.f * r + 7.f)) * 0.3f * s);
        target.draw(spark, states);
    }
}

void SpellEntity::drawMechBeam(sf::RenderTarget& target)
{
    Sprite& image = *sprite;
    const std::uint8_t alpha = alphaOf(static_cast<int>(std::min(static_cast<float>(timer) * 0.1f, 1.f) * 255.f));
    const int count = static_cast<int>(width / 16.f);
    const int shift = ticks % 3 == 0 ? 3 : 0;
    const float flash = 1.f - static_cast<float>(ticks) * 0.1f;
    const float centreY = getCenterY();
    for (int i = 0; i < count; ++i) {
        const int part = i == 0 ? 0 : (i == count - 1 ? 2 : 1); // first, middle, last
        image.setFrame(part + shift);
        image.setPosition(x + 16.f * static_cast<float>(i) + 8.f, centreY);
        image.setAlpha(alpha);
        drawSprite(target, image, false);
        if (flash > 0.f) {
            image.setAlpha(colourChannel(static_cast<float>(alpha) * flash));
            drawSprite(target, image, true);
            drawSprite(target, image, true);
            image.setAlpha(alpha);
        }
    }
}

void SpellEntity::drawRift(sf::RenderTarget& target)
{
    const sf::Vector2f centre = getCenter();
    sf::RenderStates states;
    states.transform.rotate(angle, centre);
    // The ring's points are on the unit circle: across they span the rift's width; the body (three units deep,
    // with its edges 0.8 above and below) and the other half of the ring together fill its height.
    sf::Transform place;
    place.translate(centre.x, centre.y - height * 0.3f);
    place.scale(width / 2.f, height / 5.f);
    const sf::Color tint = riftCompanion ? sf::Color(128, 128, 128, 255) : sf::Color::White;
    const float halfRing = static_cast<float>(std::max<std::size_t>(riftRing.size() / 2, 1));

    const auto drawStreaks = [&] {
        if (!sprite)
            return;
        Sprite& image = *sprite;
        const std::size_t n = riftStreaks.size();
        const std::size_t half = n / 2;
        const auto streak = [&](std::size_t index) {
            if (index >= n)
                return;
            const RiftStreak& record = riftStreaks[index];
            image.setPosition(record.x, record.y + 16.f);
            image.setScale(image.isFlipped() ? -record.scaleX : record.scaleX, record.scaleY);
            image.setRotation(record.rotation);
            image.setColor(record.color.r, record.color.g, record.color.b);
            image.setAlpha(alphaOf(record.color.a));
            image.draw(target, states);
        };
        for (std::size_t i = 0; i < half; ++i) {
            if (riftCompanion) {
                streak(half - i);
                streak(half + i);
            } else {
                streak(i);
                streak(n - 1 - i);
            }
        }
    };

    if (riftCompanion)
        drawStreaks();
    drawRiftStrip(
        target, riftBody, textureOf(RIFT_TEXTURE, riftTextureCache), true, tint, halfRing, ticks, place, states);
    sf::Texture* edge = textureOf(RIFT_EDGE_TEXTURE, riftEdgeTextureCache);
    drawRiftStrip(target, riftEdgeUpper, edge, false, tint, halfRing, ticks, place, states);
    drawRiftStrip(target, riftEdgeLower, edge, false, tint, halfRing, ticks, place, states);
    if (!riftCompanion)
        drawStreaks();
}

void SpellEntity::drawMeteorMarker(sf::RenderTarget& target)
{
    Sprite& image = *sprite;
    const float share = timerStart != 0 ? static_cast<float>(timer) / static_cast<float>(timerStart) : 0.f;
    const float t = share * share;
    int alpha;
    if (t < 0.5f)
        alpha = static_cast<int>(320.f * t);
    else if (t <= 0.75f)
        alpha = 160;
    else
        alpha = static_cast<int>(160.f - (t - 0.75f) * 640.f);
    image.setColor(255, 255, 255);
    image.setAlpha(alphaOf(alpha));
    const float k = t + 0.25f;
    const sf::Vector2f centre = getCenter();
    for (int i = 0; i < 6; ++i) {
        const float a = static_cast<float>(i) * 1.0471976f + t * 4.1887903f;
        image.setRotation((150.f - 60.f * t) - a * DEGREES_PER_RADIAN);
        image.setPosition(centre.x + std::cos(a) * width * k * 0.5f, centre.y - std::sin(a) * height * k * 0.5f);
        drawSprite(target, image, false);
    }
}

void SpellEntity::drawSuperLaser(sf::RenderTarget& target)
{
    Sprite& head = *sprite;
    const float s = std::clamp(width / 32.f, 0.f, 1.f);
    const float centreX = getCenterX();
    head.setScale(head.isFlipped() ? -s : s, 1.f);
    head.setPosition(centreX, y);
    drawSprite(target, head, false);
    if (!auxSprite)
        return;
    Sprite& body = *auxSprite;
    body.lazyLoadTexture();
    const int frames = body.getFrameCount();
    const float step = static_cast<float>(body.getFrameHeight());
    if (frames <= 0 || step <= 0.f)
        return;
    body.setScale(body.isFlipped() ? -s : s, 1.f);
    int frame = head.getFrame() % frames;
    for (float top = y + static_cast<float>(head.getFrameHeight()); top < y + height; top += step) {
        body.setFrame(frame);
        body.setPosition(centreX, top);
        drawSprite(target, body, false);
        frame = (frame + 1) % frames;
    }
}

void SpellEntity::drawCommon(sf::RenderTarget& target)
{
    Sprite& image = *sprite;
    const sf::Vector2f centre = getCenter();
    // The corner colours the step gave the sprite (a fade, a tint) are drawn as they are.
    const sf::Color kept = image.getColor();
    sf::Vector2f place(x, y);
    switch (spellType) {
    case EXPLOSION:
    case FIRE_WAVE:
        place = sf::Vector2f(centre.x, y + height);
        break;
    case GOD_SWORD:
        image.lazyLoadTexture();
        place = sf::Vector2f(facingLeft ? x + width : x, centre.y - static_cast<float>(image.getFrameHeight() / 2));
        break;
    case FROST_NOVA: {
        image.lazyLoadTexture();
        const float growth
            = scale < 0.5f ? std::min(static_cast<float>(stage) * 0.05f, 1.f) : static_cast<float>(stage) * 0.025f;
        const float q = std::sqrt(growth);
        const int frames = image.getFrameCount();
        const int frame = static_cast<int>(q * static_cast<float>(frames - 1));
        image.setFrame(frame);
        // The tick within the frame follows the growth too (setFrame started it afresh).
        if (image.getTicksPerFrame() > 0) {
            const int tick = static_cast<int>(static_cast<float>(image.getTicksPerFrame())
                * (static_cast<float>(frames) * q - static_cast<float>(frame)));
            for (int i = 0; i < std::min(tick, image.getTicksPerFrame()); ++i)
                image.animate();
        }
        place = centre;
        break;
    }
    case HEAL:
    case HEAL_CIRCLE: {
        const float s = std::min(static_cast<float>(ticks) / 60.f, 1.f);
        image.setScale(image.isFlipped() ? -s : s, s);
        // A heal ball's drawing offset puts its picture on its box; the circle has none and grows round its
        // centre, so its picture goes there.
        if (spellType == HEAL_CIRCLE)
            place = centre;
        break;
    }
    case POISON_SPORE: {
        const float a = std::clamp(static_cast<float>(ticks) * 0.1f, 0.3f, 1.f);
        const float b = mirrored ? 0.f : std::min(std::abs(vy) * 0.25f, 0.5f);
        image.setScale(image.isFlipped() ? -a : a, a + b);
        place = centre;
        image.setAlpha(alphaOf(timerStart != 0 ? timer * 255 / timerStart : 0));
        break;
    }
    case ROD_WAVE:
        // The colour trail, newest first, with the one sprite; then the sprite takes its own place again.
        image.setRotation(angle);
        for (auto mark = colorTrail.rbegin(); mark != colorTrail.rend(); ++mark) {
            image.setPosition(mark->x, mark->y);
            image.setColor(mark->color.r, mark->color.g, mark->color.b);
            image.setAlpha(alphaOf(static_cast<int>(mark->life * 255.f)));
            drawSprite(target, image, true);
        }
        image.setColor(kept.r, kept.g, kept.b);
        place = centre;
        break;
    case ROD_SPACER:
        if (!vertices.empty())
            target.draw(vertices.data(), vertices.size(), sf::TriangleStrip);
        if (dead)
            return;
        place = centre;
        break;
    case ROD_MAGIC:
        place = centre;
        break;
    default:
        break;
    }
    image.setPosition(place);
    image.setRotation(angle);
    drawSprite(target, image, false);

    if (spellType == FIRE_WAVE) {
        sf::RectangleShape& box = drawCache().rectangle;
        box.setScale(1.f, 1.f);
        box.setRotation(0.f);
        box.setOrigin(0.f, 0.f);
        if (altHitboxEnabled) {
            box.setSize(sf::Vector2f(collisionBox.width, collisionBox.height));
            box.setPosition(x + collisionBox.offsetX, y + collisionBox.offsetY);
        } else {
            box.setSize(sf::Vector2f(width, height));
            box.setPosition(x, y);
        }
        box.setFillColor(sf::Color::Transparent);
        box.setOutlineColor(sf::Color(255, 0, 0, alphaOf(255)));
        box.setOutlineThickness(1.f);
        target.draw(box);
    }
}

// ---- the entity slots ----

void SpellEntity::draw(sf::RenderTarget& target)
{
    switch (spellType) {
    case SHOCKWAVE:
        for (TrailImage& image : trail)
            if (image.sprite)
                drawSprite(target, *image.sprite, false);
        break;
    case CARRIED_BOLT:
    case LIGHTNINGBEAM:
        break;
    case BALL_LIGHTNING:
    case BALL_LIGHTNING_BEAM:
    case PATROL_BALL:
        if (sprite)
            drawBallLightning(target);
        break;
    case LIGHTBEAM:
        drawLightbeam(target);
        break;
    case MECH_BEAM:
        if (sprite)
            drawMechBeam(target);
        break;
    case DIMENSION_RIFT:
        drawRift(target);
        break;
    case FLOATER_SWARM: {
        sf::CircleShape& blob = drawCache().blob;
        blob.setOrigin(0.5f, 0.5f);
        blob.setPosition(getCenter());
        blob.setScale(width, height);
        blob.setFillColor(sf::Color(0, 0, 0, alphaOf(255)));
        target.draw(blob);
        break;
    }
    case METEOR_MARKER:
        if (sprite)
            drawMeteorMarker(target);
        break;
    case SUPER_LASER:
        if (sprite)
            drawSuperLaser(target);
        break;
    default:
        if (sprite)
            drawCommon(target);
        break;
    }

    if (spellType == PUSH || spellType == TK_WAVE || spellType == BARK) {
        const float r = std::min(width / 2.f, height / 2.f);
        const std::uint8_t a = alphaOf(static_cast<int>(255.f - static_cast<float>(stage) * 17.f));
        sf::Color colour(0, 255, 255, a);
        if (spellType == TK_WAVE)
            colour = sf::Color(180, 180, 255, a);
        else if (spellType == BARK)
            colour = sf::Color(200, 50, 50, a);
        sf::CircleShape& ring = drawCache().outline;
        ring.setRadius(r);
        ring.setOrigin(r, r);
        ring.setPosition(getCenter());
        ring.setFillColor(sf::Color::Transparent);
        ring.setOutlineColor(colour);
        ring.setOutlineThickness(1.5f);
        target.draw(ring);
    }
    if (particles)
        particles->draw(target);
}

void SpellEntity::drawEditorInfo(sf::RenderTarget& target)
{
    sf::RectangleShape& box = drawCache().rectangle;
    box.setScale(1.f, 1.f);
    box.setRotation(0.f);
    box.setOrigin(0.f, 0.f);
    box.setFillColor(sf::Color::Transparent);
    if (spellType == LIGHTBEAM) {
        box.setSize(sf::Vector2f(16.f, 16.f));
        box.setOutlineColor(sf::Color::Cyan);
        box.setOutlineThickness(1.f);
        for (const auto& [row, column] : beamCells) {
            box.setPosition(16.f * static_cast<float>(column), 16.f * static_cast<float>(row));
            target.draw(box);
        }
    } else if (spellType == SUPER_LASER) {
        box.setSize(sf::Vector2f(width, height));
        box.setPosition(x, y);
        box.setOutlineColor(sf::Color::Red);
        box.setOutlineThickness(2.f);
        target.draw(box);
    }
}
