/*
 * Grows, ages and draws lightning as plain white quads, with no texture. setLevel() readies an
 * effect: a bolt gets all its pieces there, while an arc gets only its timings and is built by the
 * next step(). From then on step() alone changes the shapes and draw() turns them into triangles,
 * so both must read the same lists: segments for a bolt, boltPoints and fadingBoltPoints for an
 * arc. The countdowns drive life as well as brightness and trembling, so a change to a period
 * shows in all of them.
 */
#include "combat/SpecialEffect.h"

#include "base/Geometry.h"
#include "base/Random.h"
#include "base/SpareVectors.h"
#include "combat/Projectile.h"
#include "level/Level.h"

#include <SFML/Graphics/PrimitiveType.hpp>
#include <SFML/Graphics/RenderTarget.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr float PI = 3.14159265358979f;

// Kind 0: the main line walks in 3-pixel pieces and stops within 4 pixels of its end.
constexpr float BOLT_STEP = 3.f;
constexpr float BOLT_STOP_DISTANCE = 4.f;
// Kind 1: pieces shorter than this are not split any further.
constexpr float ARC_MIN_SPLIT = 5.f;

float length(sf::Vector2f v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

float dot(sf::Vector2f a, sf::Vector2f b)
{
    return a.x * b.x + a.y * b.y;
}

// Equals |a| * |b| * sin of the angle from a to b, so its sign tells which way to turn;
// growBranch() steers by it.
float cross(sf::Vector2f a, sf::Vector2f b)
{
    return a.x * b.y - a.y * b.x;
}

// The clamp comes before the narrowing to 8 bits, so 300 gives 255 and -5 gives 0 instead of
// wrapping round.
std::uint8_t alphaOf(float value)
{
    return static_cast<std::uint8_t>(std::clamp(static_cast<int>(value), 0, 255));
}

} // namespace

SpecialEffect::SpecialEffect(float x, float y, int kind, float endX, float endY)
    : Entity(x, EntityType::SPECIAL_EFFECT, y, 1.f, 1.f)
    , kind(kind)
    , endX(endX)
    , endY(endY)
{
    collidesWithEntities = false;
    collidesWithTiles = false;
    // Bolts and arcs come and go with every lightning cast: each new one grows its lists in the storage an earlier
    // one left behind.
    SpareVectors<Segment>::take(segments);
    SpareVectors<sf::Vector2f>::take(boltPoints);
    SpareVectors<sf::Vector2f>::take(fadingBoltPoints);
    SpareVectors<std::pair<sf::Vector2f, sf::Vector2f>>::take(pending);
}

// Hands over the same four lists the constructor took; a list added to one side needs its partner
// on the other.
SpecialEffect::~SpecialEffect()
{
    SpareVectors<Segment>::give(segments);
    SpareVectors<sf::Vector2f>::give(boltPoints);
    SpareVectors<sf::Vector2f>::give(fadingBoltPoints);
    SpareVectors<std::pair<sf::Vector2f, sf::Vector2f>>::give(pending);
}

void SpecialEffect::setLevel(Level* newLevel)
{
    Entity::setLevel(newLevel);
    // Leaving a level keeps the shape and the timers as they are.
    if (newLevel == nullptr)
        return;
    if (kind == BOLT) {
        depth = DRAW_DEPTH;
        alwaysLit = true;
        // A bolt is grown once; entering another level does not grow a second one on top of it.
        segments.clear();
        // The ends are read only here, so moving a bolt afterwards does not move its pieces. The
        // trunk starts 4 pixels wide.
        growBranch(sf::Vector2f(x, y), sf::Vector2f(endX, endY), 4.f);
        period = BOLT_LIFE;
        countdown = BOLT_LIFE;
    } else if (kind == ARC) {
        depth = DRAW_DEPTH;
        alwaysLit = true;
        period = ARC_PERIOD;
        fadePeriod = ARC_FADE_PERIOD;
        // With no arc yet, the next step builds one; an arc brought from another level is turned
        // into the after-image by that step, because its countdown has run out.
        countdown = 0;
        fadeLeft = 0;
    }
}

// Recursive, and the halved widths end the recursion: past the first few pieces only a line wider
// than 1 may sprout, so a trunk of 4 gives branches of at most 2, those give at most 1, and these
// sprout none.
void SpecialEffect::growBranch(sf::Vector2f from, sf::Vector2f to, float width)
{
    const sf::Vector2f d = to - from;
    const float total = length(d);
    // Written as a negation so that NaN is turned away too; a zero length would divide by zero
    // below.
    if (!(total > 0.f) || !std::isfinite(total))
        return;
    if (total < 5.f)
        width /= 2.f;
    const sf::Vector2f u = d / total;
    sf::Vector2f walk = u * BOLT_STEP;
    // Taken off per piece, this would bring the width to about 0.1 at the far end, but thinning
    // stops once the width is no longer above 1. Over 300 pixels a width of 4 loses 0.039 a piece.
    const float widthStep = (width - 0.1f) * BOLT_STEP / total;
    sf::Vector2f p = from;
    float remaining = total;
    int cooldown = 1;
    while (remaining > BOLT_STOP_DISTANCE) {
        const sf::Vector2f n = p + walk;
        // The walk has passed the end.
        if (dot(u, to) < dot(u, p))
            return;
        segments.push_back({ p.x, p.y, n.x, n.y, width, width });
        const sf::Vector2f e = to - n;
        const float dist = length(e);
        if (!(dist > 0.f))
            return; // landed exactly on the end
        // Turn toward the end, with a wobble of up to 0.6 radians either way.
        const float sine = std::clamp(cross(walk, e) / (length(walk) * dist), -1.f, 1.f);
        walk = rotateVector(walk, std::asin(sine) + (randomCanonical() - 0.5f) * 1.2f);

        if (cooldown > 0) {
            // The first piece of a line never sprouts, and after a branch the next three pieces do
            // not either.
            --cooldown;
        } else if (segments.size() < 4 || (randomInt() % 4 == 0 && width > 1.f)) {
            float a = 2.f * randomCanonical() - 1.f;
            if (std::abs(a) < 0.4f)
                a = 0.4f;
            // The branch leaves 0.4 to 1 radian off the direction to the end and covers a half to
            // a third of the distance left: with 90 pixels to go, 30 to 45.
            const sf::Vector2f branchEnd = n + rotateVector(e / dist, a) * (dist / (2.f + randomCanonical()));
            growBranch(n, branchEnd, width / 2.f);
            cooldown = 3;
        }
        if (width > 1.f)
            width -= widthStep;
        p = n;
        remaining = dist;
    }
}

void SpecialEffect::buildBolt(sf::Vector2f a, sf::Vector2f b)
{
    pending.clear();
    pending.emplace_back(a, b);
    // The limit counts from here, so the second bolt of a double arc gets its own allowance.
    const std::size_t start = boltPoints.size();
    bool first = true;
    while (!pending.empty()) {
        const auto [p, q] = pending.back();
        pending.pop_back();
        const float len = length(q - p);
        // The first piece is always split (unless it has no length), so even a short arc shows a kink. Laid and
        // waiting pieces never pass MOST_BOLT_POINTS: once a split would, what is left stays straight.
        const bool room = boltPoints.size() - start + pending.size() + 2 <= MOST_BOLT_POINTS;
        if (room && (len >= ARC_MIN_SPLIT || (first && len > 0.f))) {
            // The midpoint moves by 21 to 35 percent of the piece's length, in any direction: 21
            // to 35 pixels for a piece of 100.
            const float offset = len * 0.35f * (0.6f + 0.4f * randomCanonical());
            const float angle = 2.f * PI * randomCanonical();
            sf::Vector2f mid = p + (q - p) / 2.f + sf::Vector2f(std::cos(angle), std::sin(angle)) * offset;
            if (maxDeviation != 0.f) {
                // Keep the point within maxDeviation of the straight line between the ends.
                const sf::Vector2f ab = b - a;
                const float abLengthSquared = dot(ab, ab);
                const float t = abLengthSquared > 0.f ? std::clamp(dot(mid - a, ab) / abLengthSquared, 0.f, 1.f) : 0.f;
                const sf::Vector2f nearest = a + ab * t;
                const sf::Vector2f away = mid - nearest;
                const float distance = length(away);
                if (distance > maxDeviation)
                    mid = nearest + away * (maxDeviation / distance);
            }
            // The half nearer b goes on the stack first, so the half nearer a is taken next and
            // the points come out in order from a to b.
            pending.emplace_back(mid, q);
            pending.emplace_back(p, mid);
        } else {
            boltPoints.push_back(p);
        }
        first = false;
    }
}

void SpecialEffect::step()
{
    if (level == nullptr)
        return;
    if (kind == BOLT) {
        // Tested before the decrement: a countdown of 50 gives 50 thinning steps, and the step
        // after them ends the bolt.
        if (countdown < 1) {
            dead = true;
            return;
        }
        --countdown;
        for (Segment& segment : segments) {
            // Thin pieces shrink more slowly: a start width of 4 keeps 0.865 a step and drops
            // below 0.3 after 18 steps, a width of 1 keeps 0.88.
            segment.width *= 0.86f + 0.02f / segment.startWidth;
            // The bolt lights up the map along its path.
            Level::RevealEvent reveal;
            reveal.kind = Level::RevealEvent::TILE;
            reveal.x = worldToTile(segment.endX) + (randomInt() % 3 - 1);
            reveal.y = worldToTile(segment.endY) + (randomInt() % 3 - 1);
            level->revealEvents.push_back(reveal);
        }
        return;
    }
    if (kind != ARC)
        return;

    // The ends are read every step but used only by a rebuild, so an arc whose ends move catches
    // up at its next one.
    const sf::Vector2f a(x, y);
    const sf::Vector2f b(endX, endY);
    if (fadeLeft > 0)
        --fadeLeft;
    if (!boltPoints.empty()) {
        if (countdown < 1) {
            // The clear below empties the old after-image, and the swap lets both lists keep their
            // storage. The same step then goes on to build the next arc, so there is no step
            // without one unless it is finishing.
            std::swap(boltPoints, fadingBoltPoints);
            fadeLeft = fadePeriod;
            boltPoints.clear();
        } else {
            --countdown;
            // Each arc trembles by its own amount: the share of its period still to run.
            jitter = period > 0 ? static_cast<float>(countdown) / static_cast<float>(period) : 0.f;
            for (sf::Vector2f& point : boltPoints) {
                point.x += (2.f * randomCanonical() - 1.f) * jitter;
                point.y += (2.f * randomCanonical() - 1.f) * jitter;
            }
        }
    }
    if (boltPoints.empty()) {
        if (!finishing) {
            buildBolt(a, b);
            // The first bolt leaves out b and the second starts with it, so the two join into one
            // line there and back.
            if (doubleBolt)
                buildBolt(b, a);
            // A finishing arc first runs out its countdown, then fades; one told to finish before
            // its first step dies without being built.
            countdown = period;
        } else if (fadeLeft == 0) {
            dead = true;
        }
    }
}

void SpecialEffect::appendRectangle(sf::Vector2f from, sf::Vector2f to, float length, float thickness, sf::Color color)
{
    const sf::Vector2f d = to - from;
    // The parameter named length hides the helper, hence the leading colons.
    const float dl = ::length(d);
    // Along the piece (or along +x when its ends coincide) and across it.
    const sf::Vector2f along = dl > 0.f ? d / dl : sf::Vector2f(1.f, 0.f);
    const sf::Vector2f across(-along.y, along.x);
    const sf::Vector2f centre = from + d / 2.f;
    const sf::Vector2f hl = along * (length / 2.f);
    const sf::Vector2f ht = across * (thickness / 2.f);
    const sf::Vector2f c0 = centre - hl - ht;
    const sf::Vector2f c1 = centre + hl - ht;
    const sf::Vector2f c2 = centre + hl + ht;
    const sf::Vector2f c3 = centre - hl + ht;
    // Two triangles, c0 c1 c2 and c0 c2 c3, share the diagonal of the rectangle.
    vertices.emplace_back(c0, color);
    vertices.emplace_back(c1, color);
    vertices.emplace_back(c2, color);
    vertices.emplace_back(c0, color);
    vertices.emplace_back(c2, color);
    vertices.emplace_back(c3, color);
}

void SpecialEffect::draw(sf::RenderTarget& target)
{
    vertices.clear();
    if (kind == BOLT) {
        for (const Segment& segment : segments) {
            const sf::Vector2f from(segment.startX, segment.startY);
            const sf::Vector2f to(segment.endX, segment.endY);
            const float len = length(to - from);
            if (segment.width > 0.3f)
                appendRectangle(from, to, len + 1.f, segment.width, sf::Color::White);
            else
                appendRectangle(from, to, len + 1.f, 0.3f, sf::Color(255, 255, 255, alphaOf(segment.width * 850.f)));
        }
    } else if (kind == ARC) {
        drawBolt();
    }
    if (!vertices.empty())
        target.draw(vertices.data(), vertices.size(), sf::Triangles);
}

void SpecialEffect::drawBolt()
{
    // Makers may set either period to 0; the floor of 1 keeps the divisions below valid.
    const float fullPeriod = static_cast<float>(std::max(period, 1));
    const float fullFade = static_cast<float>(std::max(fadePeriod, 1));
    // Brightness falls from 1 to 0.2 over the arc's life, and the after-image takes over at 0.2
    // and falls to 0, so the change of lists does not flash.
    if (!boltPoints.empty())
        drawBoltLine(boltPoints, 0.2f + 0.8f * static_cast<float>(countdown) / fullPeriod);
    if (!fadingBoltPoints.empty())
        drawBoltLine(fadingBoltPoints, 0.2f * static_cast<float>(fadeLeft) / fullFade);
}

void SpecialEffect::drawBoltLine(const std::vector<sf::Vector2f>& points, float intensity)
{
    // From intensity 0 to 1 the core widens from 0.5 to 2 pixels, or only to 1 when thin, and the
    // glow from 1.2 to 12.
    const float core = thin ? (intensity + 1.f) / 2.f : 1.5f * intensity + 0.5f;
    const float glow = 10.8f * intensity + 1.2f;
    const sf::Color coreColor(255, 255, 255, alphaOf(static_cast<float>(static_cast<int>(intensity * 235.f) + 20)));
    const sf::Color glowColor(255, 255, 255, alphaOf(static_cast<float>(static_cast<int>(intensity * 25.f) + 5)));
    // Starting at 1 makes a list of a single point draw nothing.
    for (std::size_t i = 1; i < points.size(); ++i) {
        const sf::Vector2f from = points[i - 1];
        const sf::Vector2f to = points[i];
        const float len = length(to - from);
        appendRectangle(from, to, len + 1.f, core, coreColor);
        appendRectangle(from, to, len + 3.f, glow, glowColor);
    }
}

// Only raises the flag; step() then lets the arc fade and marks it dead. A bolt ignores it and
// ends by its countdown.
void Projectile::finishEffect(SpecialEffect& effect)
{
    effect.finishing = true;
}
