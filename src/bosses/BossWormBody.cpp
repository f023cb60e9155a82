// The worm's chain: the trails the segments follow through the rock, the solver that keeps loose links together
// in the air, the rules that loosen and re-attach segments, and the measures of how much of the body is in rock.
#include "bosses/BossWorm.h"

#include "base/Geometry.h"
#include "bosses/BossKit.h"
#include "level/Level.h"

#include <algorithm>
#include <cmath>

namespace {

// All corrections of a pass are worked out from the positions before it, so a pull travels one
// link along the chain per pass. With fewer passes the far end of a long loose chain would lag
// behind.
constexpr int SOLVER_PASSES = 20;

float dot(sf::Vector2f a, sf::Vector2f b)
{
    return a.x * b.x + a.y * b.y;
}

// Points every pixel on the straight line from `from` toward `to`, ending with `to`.
std::vector<sf::Vector2f> pixelLine(sf::Vector2f from, sf::Vector2f to)
{
    std::vector<sf::Vector2f> points;
    sf::Vector2f d = to - from;
    const float length = vectorLength(d);
    // When both ends coincide there is no direction to divide out, and the line is the single
    // point `to`. From (0,0) to (2.5,0) the points are 0, 1, 2 and 2.5 along x.
    if (length > 1e-6f) {
        d /= length;
        for (float s = 0.f; s < length; s += 1.f)
            points.push_back(from + d * s);
    }
    points.push_back(to);
    return points;
}

} // namespace

// The trail runs from the oldest point at the front to the newest at the back, and the follower
// stands on its front. When the leader calls this, the whole chain moves along. Followers get
// their points through the same method, but the leader test below stops them from starting another
// round.
void BossWorm::addTrailPoint(sf::Vector2f point)
{
    if (trail.empty() || trail.back() != point) {
        if (!trail.empty()) {
            const sf::Vector2f newest = trail.back();
            sf::Vector2f d = point - newest;
            const float length = vectorLength(d);
            // Longer steps are filled so that points lie about a pixel apart and a follower can
            // move smoothly. From 0 to 5 this adds 1, 2, 3 and 4 before the point itself.
            if (length >= 2.f) {
                d /= length;
                for (float s = 1.f; s <= length - 1.f; s += 1.f)
                    trail.push_back(newest + d * s);
            }
        }
        trail.push_back(point);
    }
    // Keep a little over one link of path: the oldest point kept is the first beyond a link from the newest.
    float sum = 0.f;
    // Stays 0 while the path is no longer than one link. Nothing is cut then, the front point does
    // not change, and the follower waits there until the slack is used up.
    std::size_t keepFrom = 0;
    for (std::size_t i = trail.size() - 1; i > 0; --i) {
        sum += vectorLength(trail[i] - trail[i - 1]);
        if (sum > LINK) {
            keepFrom = i - 1;
            break;
        }
    }
    if (keepFrom > 0)
        trail.erase(trail.begin(), trail.begin() + static_cast<std::ptrdiff_t>(keepFrom));

    const std::shared_ptr<BossWorm> h = head.lock();
    if (!h || h->segments.empty())
        return;
    const BossWorm* leader = h->reversed ? h->segments.back().get() : h.get();
    if (leader == this)
        h->followTrails();
}

std::vector<BossWorm*> BossWorm::followOrder()
{
    // The chain from the leader backwards: head, segments front to back; or, led by the tail, the segments from
    // the back and the head last.
    std::vector<BossWorm*> chain;
    chain.reserve(segments.size() + 1);
    if (reversed) {
        for (auto it = segments.rbegin(); it != segments.rend(); ++it)
            chain.push_back(it->get());
        chain.push_back(this);
    } else {
        chain.push_back(this);
        for (const auto& segment : segments)
            chain.push_back(segment.get());
    }
    return chain;
}

// Lays a straight trail from each follower to the link it follows. A trail therefore starts at its
// follower's own position, and the first followTrails() moves nobody by a jump. The last of the
// chain has no follower and keeps an empty trail.
void BossWorm::layTrails()
{
    const std::vector<BossWorm*> chain = followOrder();
    chain.front()->trail.clear();
    for (std::size_t i = 1; i < chain.size(); ++i) {
        chain[i]->trail.clear();
        chain[i - 1]->trail
            = pixelLine(sf::Vector2f(chain[i]->x, chain[i]->y), sf::Vector2f(chain[i - 1]->x, chain[i - 1]->y));
    }
}

// Works from the leader backwards, so each link reads a trail that its front has already extended
// and trimmed in this same call. Detached links are skipped; solveChain() moves those.
void BossWorm::followTrails()
{
    if (segments.empty())
        return;
    const std::vector<BossWorm*> chain = followOrder();
    const BossWorm& leader = *chain.front();
    const float leaderSpeed = vectorLength(sf::Vector2f(leader.vx, leader.vy));
    for (std::size_t i = 1; i < chain.size(); ++i) {
        BossWorm& s = *chain[i];
        const BossWorm& f = *chain[i - 1];
        if (s.detached)
            continue;
        // Behind an attached link the position is taken straight from the trail, so the velocity
        // is zeroed to keep it from being added on top. Behind a loose link there is no tunnel to
        // trace, and the segment heads straight for it.
        if (!f.detached) {
            s.addTrailPoint(f.trail.empty() ? sf::Vector2f(f.x, f.y) : f.trail.front());
            s.x = s.trail.back().x;
            s.y = s.trail.back().y;
            s.vx = 0.f;
            s.vy = 0.f;
        } else {
            sf::Vector2f u = sf::Vector2f(f.x, f.y) - sf::Vector2f(s.x, s.y);
            const float gap = normalize(u);
            // Within one link's length it rests; beyond that it closes in at the leader's speed.
            // The position itself is not changed here, so the trail receives the point this
            // velocity leads to.
            const sf::Vector2f v = gap > LINK ? u * leaderSpeed : sf::Vector2f(0.f, 0.f);
            s.vx = v.x;
            s.vy = v.y;
            s.addTrailPoint(sf::Vector2f(s.x, s.y) + v);
        }
    }
}

// Returns the shift that moves `a` toward `b` when they are too far apart. The link acts as a
// rope: it pulls but does not push. Half the excess is returned because the other end may take the
// other half. With a rest length of 20, a distance of 30 gives 5, and one of 20.4 gives 0.5, since
// the excess counts as at least 1.
sf::Vector2f BossWorm::linkCorrection(const BossWorm& a, const BossWorm& b)
{
    const sf::Vector2f d = b.getCenter() - a.getCenter();
    const float rest = std::min(a.width, a.height) / 2.f + std::min(b.width, b.height) / 2.f;
    const float length = vectorLength(d);
    if (length <= rest)
        return sf::Vector2f(0.f, 0.f);
    return d / length * std::max(length - rest, 1.f) * 0.5f;
}

void BossWorm::solveChain()
{
    if (segments.empty())
        return;
    const std::size_t n = segments.size();
    // Entry 0 belongs to the head and entry i + 1 to segment i.
    std::vector<sf::Vector2f> corrections(n + 1);
    for (int pass = 0; pass < SOLVER_PASSES; ++pass) {
        // A living head steers itself and is not dragged by its body; a dead one hangs on the
        // chain like the rest.
        corrections[0] = dead ? linkCorrection(*this, *segments[0]) : sf::Vector2f(0.f, 0.f);
        for (std::size_t i = 0; i < n; ++i) {
            const BossWorm& front = i == 0 ? *this : *segments[i - 1];
            sf::Vector2f c = linkCorrection(*segments[i], front);
            if (i + 1 < n)
                c += linkCorrection(*segments[i], *segments[i + 1]);
            corrections[i + 1] = c;
        }
        for (std::size_t i = 0; i <= n; ++i) {
            BossWorm& object = i == 0 ? *this : *segments[i - 1];
            const sf::Vector2f c = corrections[i];
            // An attached link stays where it is, but its loose neighbours are still pulled toward
            // it, which makes it an anchor.
            if (!object.detached || (c.x == 0.f && c.y == 0.f))
                continue;
            object.x += c.x;
            object.y += c.y;
            const sf::Vector2f v(object.vx, object.vy);
            sf::Vector2f p = projectVector(v, c, false);
            sf::Vector2f r = v - p;
            // Velocity that works against the pull is damped, mostly along the link, so the chain
            // does not swing on forever. The loss repeats in each pass that still corrects: 20
            // passes at 0.9 leave about 12 % of that part.
            if (dot(p, c) < 0.f) {
                p *= 0.9f;
                r *= 0.99f;
            }
            object.vx = p.x + r.x;
            object.vy = p.y + r.y;
        }
    }
}

void BossWorm::orientSegments()
{
    for (std::size_t i = 0; i < segments.size(); ++i) {
        BossWorm& s = *segments[i];
        const BossWorm& front = i == 0 ? *this : *segments[i - 1];
        const sf::Vector2f link = front.getCenter() - s.getCenter();
        sf::Vector2f u = link;
        // If the centres coincide there is no direction to take, so the old one stays.
        if (normalize(u) > 1e-6f)
            s.direction = u;
        // The length of this vector carries the stretch of the sprite: a segment 20 across with a
        // link of 30 gets 1.5.
        s.spriteDirection = link * 0.5f / std::min(s.width / 2.f, s.height / 2.f);
    }
}

void BossWorm::revealBody()
{
    if (dead || !activated || level == nullptr)
        return;
    boss::revealAround(*this, 1.f);
    for (const auto& segment : segments)
        if (!segment->isInsideSolid())
            boss::revealAround(*segment, 1.f);
}

// Goes from the head backwards, so a segment re-attached here can serve as the attached front of
// the next one in the same call.
void BossWorm::reattachLoose()
{
    for (std::size_t j = 0; j < segments.size(); ++j) {
        BossWorm& s = *segments[j];
        BossWorm& front = j == 0 ? *this : *segments[j - 1];
        if (!s.detached || (j != 0 && front.detached) || !front.centreTileSolid())
            continue;
        s.detached = false;
        s.collidesWithTiles = false;
        // The segment slides back into the tunnel along a straight path to its front link. The segment behind it
        // keeps its distance: it follows the same kind of path to this one (an empty trail would pull it onto the
        // segment in one step).
        if (j + 1 < segments.size()) {
            const BossWorm& back = *segments[j + 1];
            s.trail = pixelLine(sf::Vector2f(back.x, back.y), sf::Vector2f(s.x, s.y));
        } else {
            s.trail.clear();
        }
        // The trail must begin at the segment, because followTrails() puts it on the front point.
        front.trail = pixelLine(sf::Vector2f(s.x, s.y), sf::Vector2f(front.x, front.y));
    }
}

// Loosening spreads from the head: a segment can come loose when it is the first or its front is
// already loose, and both must be out of the rock. One call can thus free a whole airborne run.
void BossWorm::detachInAir()
{
    for (std::size_t j = 0; j < segments.size(); ++j) {
        BossWorm& s = *segments[j];
        const BossWorm& front = j == 0 ? *this : *segments[j - 1];
        if (s.detached || (j != 0 && !front.detached))
            continue;
        if (!s.touchesSolid() && !front.touchesSolid()) {
            s.detached = true;
            s.collidesWithTiles = true;
        }
    }
}

// Measures the unbroken run behind the head, not the total: if the segment at index 2 touches
// rock, the result is 2 / SEGMENT_COUNT, whatever lies behind it.
float BossWorm::fractionClearOfRock() const
{
    for (std::size_t i = 0; i < segments.size(); ++i)
        if (segments[i]->touchesSolid())
            return static_cast<float>(i) / SEGMENT_COUNT;
    return 1.f;
}

// Also counts a run from the front, but with no segments the result is 0, where
// fractionClearOfRock() gives 1.
float BossWorm::fractionSurfaced() const
{
    std::size_t count = 0;
    while (count < segments.size() && segments[count]->segmentSurfaced)
        ++count;
    return static_cast<float>(count) / SEGMENT_COUNT;
}

bool BossWorm::isFullyBuried() const
{
    // The head must pass the stricter-looking isInsideSolid() test, while a segment counts by the
    // tile at its centre.
    if (!isInsideSolid())
        return false;
    return std::all_of(
        segments.begin(), segments.end(), [](const std::shared_ptr<BossWorm>& s) { return s->centreTileSolid(); });
}
