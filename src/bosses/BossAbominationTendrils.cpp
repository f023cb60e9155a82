// The abomination's tendrils: chains of links that crawl out of its body, sway slack around it, are thrown at the
// walls and hold on to them. Every peer runs this on its own from the boss's position and path bits.

#include "bosses/BossAbomination.h"

#include "base/Geometry.h"
#include "base/Random.h"
#include "combat/Projectile.h"
#include "level/Level.h"
#include "net/events/NetEvent.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/RenderTarget.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr float PI = std::numbers::pi_v<float>;
// A thrown tip's speed; a thrown tendril goes slack past this many link lengths, an anchored one lets go past this
// many.
constexpr float THROW_SPEED = 6.f;
constexpr float THROWN_REACH = 0.75f;
constexpr float ANCHORED_REACH = 0.95f;
// A slack link sways this far from its place.
constexpr float SWAY = 3.f;
// The ring is open wide enough to draw the slack tendrils in.
constexpr float DRAWN_IN_RADIUS = 5.f;
// The anchor's splatter: one particle near each of the first links.
constexpr int ANCHOR_PARTICLE = 2;
constexpr std::size_t ANCHOR_SPLATTER = 5;
// Links crowded closer than this push apart.
constexpr float CROWDED = 6.f;
// A finished base link starts a new pulse this seldom.
constexpr float PULSE_CHANCE = 0.001f;

float lengthOf(sf::Vector2f v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

sf::Vector2f at(const BossAbomination::TendrilSegment& s)
{
    return { s.x, s.y };
}

void place(BossAbomination::TendrilSegment& s, sf::Vector2f p)
{
    s.x = p.x;
    s.y = p.y;
}

// Puts the link no further than one link length from the reference point.
void holdWithin(BossAbomination::TendrilSegment& s, sf::Vector2f reference)
{
    const sf::Vector2f off = at(s) - reference;
    const float distance = lengthOf(off);
    if (distance > BossAbomination::LINK)
        place(s, reference + off * (BossAbomination::LINK / distance));
}

} // namespace

void BossAbomination::addTendril(sf::Vector2f direction)
{
    Tendril tendril;
    tendril.dirX = direction.x * 0.5f;
    tendril.dirY = direction.y * 0.5f;
    tendril.reach = TENDRIL_REACH;
    tendril.phase = randomFloat() * 2.f * PI;
    TendrilSegment tip;
    place(tip, getCenter());
    tip.vx = tip.baseDirX = tendril.dirX;
    tip.vy = tip.baseDirY = tendril.dirY;
    tip.phase = tendril.phase;
    tendril.segments.push_back(tip);
    tendrils.push_back(std::move(tendril));
}

void BossAbomination::throwTendril(Tendril& tendril)
{
    tendril.state = Tendril::THROWN;
    tendril.anchored = false;
    tendril.tipInSolid = true;
    TendrilSegment& tip = tendril.segments.front();
    const sf::Vector2f towardBody = normalized(getCenter() - at(tip));
    const sf::Vector2f velocity = THROW_SPEED * rotateVector(towardBody, randomFloat() * PI / 4.f);
    tip.vx = velocity.x;
    tip.vy = velocity.y;
}

int BossAbomination::countAnchoredTendrils() const
{
    return static_cast<int>(std::count_if(
        tendrils.begin(), tendrils.end(), [](const Tendril& t) { return t.state == Tendril::THROWN && t.anchored; }));
}

void BossAbomination::moveGrowing(Tendril& tendril)
{
    // Each link crawls outward along a waving line about its own direction.
    for (TendrilSegment& s : tendril.segments) {
        const float speedNow = lengthOf(sf::Vector2f(s.vx, s.vy));
        if (speedNow > 1e-9f)
            s.phase += 0.025f / speedNow;
        const sf::Vector2f velocity = rotateVector(sf::Vector2f(s.baseDirX, s.baseDirY), std::sin(s.phase) * PI / 2.f);
        s.vx = velocity.x;
        s.vy = velocity.y;
        s.x += s.vx;
        s.y += s.vy;
    }
}

void BossAbomination::moveSlack(Tendril& tendril, sf::Vector2f centre, bool drawnIn)
{
    const sf::Vector2f direction = normalized(sf::Vector2f(tendril.dirX, tendril.dirY));
    const std::size_t base = tendril.segments.size() - 1;
    for (std::size_t k = 0; k < tendril.segments.size(); ++k) {
        TendrilSegment& s = tendril.segments[k];
        s.phase += 0.02f;
        const sf::Vector2f sway = rotateVector(direction, std::sin(s.phase) * PI / 2.f) * SWAY;
        const sf::Vector2f goal = drawnIn ? centre : (k == base ? centre : at(s)) + sway;
        const sf::Vector2f off = goal - at(s);
        const float distance = lengthOf(off);
        if (distance <= 0.f)
            continue;
        const float move = std::min(1.f + 2.f * std::min(0.1f * distance, 1.f), distance);
        place(s, at(s) + off * (move / distance));
    }
}

void BossAbomination::moveThrown(Tendril& tendril, sf::Vector2f centre)
{
    TendrilSegment& tip = tendril.segments.front();
    tip.x += tip.vx;
    tip.y += tip.vy;
    const float n = static_cast<float>(tendril.segments.size());
    if (lengthOf(at(tip) - centre) >= THROWN_REACH * LINK * n) {
        letGo(tendril);
        return;
    }
    const int column = static_cast<int>(std::floor(tip.x / 16.f));
    const int row = static_cast<int>(std::floor(tip.y / 16.f));
    const bool solid = level != nullptr && level->isTileSolid(column, row);
    const bool entered = solid && !tendril.tipInSolid;
    tendril.tipInSolid = solid;
    if (!entered)
        return;
    // A wall behind the body's motion is not grabbed.
    const sf::Vector2f reach = at(tip) - centre;
    const sf::Vector2f motion(vx, vy);
    if (lengthOf(reach) > 0.f && lengthOf(motion) > 0.f) {
        const float cosine = (reach.x * motion.x + reach.y * motion.y) / (lengthOf(reach) * lengthOf(motion));
        if (cosine <= 0.f)
            return;
    }
    tendril.anchored = true;
    tendril.anchorX = static_cast<float>(column) * 16.f + 8.f;
    tendril.anchorY = static_cast<float>(row) * 16.f + 8.f;
    if (level == nullptr)
        return;
    level->playSound(sf::Vector2f(tendril.anchorX, tendril.anchorY), NetEvent::NO_ORIGINATOR, TENTACLE_SOUND);
    const std::size_t splatter = std::min(ANCHOR_SPLATTER, tendril.segments.size());
    for (std::size_t k = 0; k < splatter; ++k) {
        const sf::Vector2f p = at(tendril.segments[k]) + rotateVector(sf::Vector2f(3.f, 0.f), randomFloat() * 2.f * PI);
        localParticle(p.x, p.y, ANCHOR_PARTICLE);
    }
}

void BossAbomination::moveAnchored(Tendril& tendril, sf::Vector2f centre)
{
    std::vector<TendrilSegment>& links = tendril.segments;
    place(links.front(), sf::Vector2f(tendril.anchorX, tendril.anchorY));
    const float n = static_cast<float>(links.size());
    if (lengthOf(at(links.front()) - centre) >= ANCHORED_REACH * LINK * n) {
        letGo(tendril);
        return;
    }
    // The other links push away from their crowded neighbours (and the base from the body's centre).
    const std::size_t base = links.size() - 1;
    for (std::size_t k = 1; k < links.size(); ++k) {
        const sf::Vector2f here = at(links[k]);
        sf::Vector2f push(0.f, 0.f);
        for (std::size_t j = 1; j < links.size(); ++j) {
            if (j == k)
                continue;
            const sf::Vector2f off = here - at(links[j]);
            if (lengthOf(off) <= CROWDED)
                push += off;
        }
        if (k == base && lengthOf(here - centre) <= SWAY)
            push += here - centre;
        const float strength = lengthOf(push);
        const sf::Vector2f direction = strength > 0.f ? push / strength : sf::Vector2f(-1.f, 0.f);
        place(links[k], here + direction * (std::max(strength, CROWDED) / 30.f));
    }
}

void BossAbomination::animateSegment(TendrilSegment& segment, bool tip) const
{
    // As a sprite that does not loop: on past the last tick of a frame to the next, holding the last frame.
    const int frames = tip ? tipFrames : midFrames;
    ++segment.tick;
    if (segment.tick <= TICKS_PER_FRAME)
        return;
    ++segment.frame;
    if (segment.frame >= frames) {
        segment.frame = std::max(frames - 1, 0);
        segment.finished = true;
    }
    segment.tick = 0;
}

void BossAbomination::restartSegment(TendrilSegment& segment)
{
    segment.frame = 0;
    segment.tick = 0;
    segment.finished = false;
}

void BossAbomination::updateTendrils()
{
    const sf::Vector2f centre = getCenter();
    bool hasBall = false;
    for (const std::shared_ptr<Entity>& entity : sourceProjectiles)
        hasBall = hasBall
            || (entity && entity->type == EntityType::PROJECTILE
                && static_cast<const Projectile&>(*entity).projectileType == Projectile::GORE_BALL);
    const bool drawnIn = hasBall && orbitRadius > DRAWN_IN_RADIUS;
    for (Tendril& tendril : tendrils) {
        std::vector<TendrilSegment>& links = tendril.segments;
        if (links.empty())
            continue;
        // The links' moves by state.
        if (tendril.state == Tendril::GROWING)
            moveGrowing(tendril);
        else if (tendril.state == Tendril::SLACK)
            moveSlack(tendril, centre, drawnIn);
        else if (!tendril.anchored)
            moveThrown(tendril, centre);
        else
            moveAnchored(tendril, centre);

        // Each link lights its tiles; pulses run along the links from the body toward the tip.
        const std::size_t base = links.size() - 1;
        const int midLast = midFrames - 2;
        for (std::size_t k = 0; k < links.size(); ++k) {
            TendrilSegment& s = links[k];
            if (level != nullptr) {
                Level::RevealEvent reveal;
                reveal.kind = Level::RevealEvent::DISC;
                reveal.px = s.x;
                reveal.py = s.y;
                reveal.radius = 1.f;
                level->revealEvents.push_back(reveal);
            }
            if (k > 0 && k == base) {
                if (s.finished && randomFloat() < PULSE_CHANCE)
                    restartSegment(s);
            } else if (k > 0 && s.finished && links[k - 1].finished && links[k + 1].frame == midLast
                && links[k + 1].tick == 0) {
                restartSegment(s);
            }
            animateSegment(s, k == 0);
        }

        // Growth: a new link at the body whenever the base has crawled a link's length away.
        const float n = static_cast<float>(links.size());
        if (tendril.state == Tendril::GROWING && lengthOf(at(links.back()) - centre) > LINK
            && tendril.reach > LINK * n) {
            TendrilSegment link;
            place(link, centre);
            link.vx = link.baseDirX = tendril.dirX;
            link.vy = link.baseDirY = tendril.dirY;
            link.phase = tendril.phase;
            links.push_back(link);
        }
        // The chain: a thrown tendril drags its links after the tip; every chain hangs from the body.
        if (tendril.state == Tendril::THROWN)
            for (std::size_t k = 1; k < links.size(); ++k)
                holdWithin(links[k], at(links[k - 1]));
        for (std::size_t k = links.size(); k-- > 0;)
            holdWithin(links[k], k + 1 == links.size() ? centre : at(links[k + 1]));
        if (tendril.state == Tendril::GROWING && tendril.reach < LINK * static_cast<float>(links.size()))
            letGo(tendril);
    }
}

void BossAbomination::drawTendrils(sf::RenderTarget& target)
{
    if (!tipSprite || !midSprite)
        return;
    const sf::Vector2f centre = getCenter();
    for (const Tendril& tendril : tendrils) {
        const std::vector<TendrilSegment>& links = tendril.segments;
        for (std::size_t k = 0; k < links.size(); ++k) {
            // The tip of an anchored tendril is inside the wall.
            if (k == 0 && tendril.state == Tendril::THROWN && tendril.anchored)
                continue;
            const sf::Vector2f p = at(links[k]);
            const sf::Vector2f baseSide = k + 1 == links.size() ? centre : at(links[k + 1]);
            const sf::Vector2f a = p + 3.f * normalized(baseSide - p);
            sf::Vector2f z = p;
            if (k > 0)
                z = p + 3.f * normalized(at(links[k - 1]) - p);
            else if (links.size() > 1)
                z = p + 3.f * normalized(p - at(links[1]));
            Sprite& sprite = k == 0 ? *tipSprite : *midSprite;
            sprite.setFrame(links[k].frame);
            sprite.setPosition((a + z) * 0.5f);
            sprite.setRotation(std::atan2(z.y - a.y, z.x - a.x) * 180.f / PI + 90.f);
            sprite.setScale(sprite.isFlipped() ? -1.f : 1.f, lengthOf(z - a) / LINK);
            sprite.draw(target);
        }
    }
}
