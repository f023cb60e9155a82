// The wisp boss's step on the authority: the dormant hover and its wake, the growing in, the action script and its
// patterns, the drift towards or away from the target, the familiars on their orbit and thrown, the hard mode's
// beams, and the end of the glow after death.

#include "bosses/BossWisp.h"

#include "base/Log.h"
#include "base/Random.h"
#include "bosses/BossKit.h"
#include "combat/SpellEntity.h"
#include "level/Level.h"
#include "level/TileSearch.h"
#include "monsters/Wisp.h"
#include "resources/gfx/Sprite.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

// Runs the wisp boss for one step at a time. step() goes through its stages in order (parade,
// dying, dormant, growing in, fighting) and returns early from all but the last. In the fight
// planPattern() fills the queue of actions, runAction() works on the front one until it reports
// that it is done, and steer() turns moveMode, which the actions set, into velocity.
// tendFamiliars() then places the ring from orbitRadius, orbitWobble and orbitSpeed, and its count
// of orbiting wisps decides the next pattern. The counter actionCounter is shared by the timed
// actions, so each has to leave it at 0 for the next.
constexpr const char* CAST_1_SOUND = "enemy/act2/wisp_cast1.wav";
constexpr const char* CAST_2_SOUND = "enemy/act2/wisp_cast2.wav";
constexpr float TWO_PI = 2.f * std::numbers::pi_v<float>;
// The dormant hover: a small circle, one turn in 30 x 2 pi steps.
constexpr float HOVER_PERIOD = 30.f;
// Speed times period gives the radius of the circle: 1/3 pixel a step x 30 is 10 pixels.
constexpr float HOVER_SPEED = 1.f / 3.f;
// The pulse of the orbit: 60 steps of a sine (0.10471976 = pi / 30 radians a step).
constexpr std::int32_t PULSE_STEPS = 60;
constexpr float PULSE_TURN = 0.10471976f;
// Steps of a change of the orbit's speed.
constexpr std::int32_t ORBIT_SPEED_STEPS = 30;
// The waits of the patterns.
constexpr std::int32_t PATTERN_WAIT = 40;
// A credits parade walks it to the right.
using boss::PARADE_SPEED;
// A wisp's centre from its top-left corner.
constexpr float WISP_HALF = Wisp::SIZE / 2.f;

// The sum of both axes, not the straight line: an offset of (30, 40) counts as 70 here and as 50
// in lengthOf(). The wake, summon and nearest-player distances are measured this way, the steering
// distances with lengthOf().
float manhattan(sf::Vector2f a, sf::Vector2f b)
{
    return std::fabs(a.x - b.x) + std::fabs(a.y - b.y);
}

float lengthOf(sf::Vector2f v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

} // namespace

// Appends to the end; step() takes from the front, so actions run in the order they are queued.
// Among the actions, only WISP_WAIT reads the value, as its number of steps.
void BossWisp::queueAction(std::int32_t type, std::int32_t value)
{
    actions.push_back(BossWispAction { type, value });
}

// Called when the script has run dry. It queues a whole pattern at once, so what it decides here
// holds until the last of those actions is done.
void BossWisp::planPattern()
{
    const int r = randomInt() % 4;
    // The count comes from tendFamiliars() in an earlier step. With too few wisps on the orbit the
    // attacks would have little to throw, so the ring is filled up first, out of the target's
    // reach.
    if (wispFamiliars.empty() || orbitingCount < ATTACK_ORBITING) {
        queueAction(WISP_KEEP_AWAY);
        queueAction(WISP_CAST_1);
        queueAction(WISP_SUMMON);
        return;
    }
    queueAction(WISP_APPROACH);
    queueAction(WISP_WAIT, PATTERN_WAIT);
    switch (r) {
    case 0:
        // The boss brakes while the ring swings out and in twice, then everything flies outward.
        // WISP_LAUNCH_ALL leaves it in the stop mode, so the keep-away after it is what sets it
        // moving again.
        queueAction(WISP_STOP);
        queueAction(WISP_PULSE_ORBIT);
        queueAction(WISP_PULSE_ORBIT);
        queueAction(WISP_LAUNCH_ALL);
        queueAction(WISP_KEEP_AWAY);
        break;
    case 1:
        // The ring is brought to a standstill before the wisps are thrown one by one. The speed-up
        // must follow, or wisps summoned later would hang on an orbit that does not turn.
        queueAction(WISP_SLOW_DOWN_ORBIT);
        queueAction(WISP_CAST_1);
        queueAction(WISP_WAIT, PATTERN_WAIT);
        queueAction(WISP_LAUNCH_AT_TARGET);
        queueAction(WISP_SPEED_UP_ORBIT);
        queueAction(WISP_WAIT, PATTERN_WAIT);
        break;
    default:
        // Remainders other than 0 and 1 come here. The ring grows to its widest and shrinks to its
        // narrowest; the keep-away between them ends at once, so the boss already backs off while
        // the ring closes.
        queueAction(WISP_WIDEN_ORBIT);
        queueAction(WISP_KEEP_AWAY);
        queueAction(WISP_NARROW_ORBIT);
        break;
    }
}

// Goes through the player slots and returns the closest one that is in play and alive, or null
// when there is none. On equal distances the earlier slot wins, because only a strictly smaller
// distance replaces the best.
std::shared_ptr<Unit> BossWisp::nearestLivingPlayer() const
{
    if (level == nullptr || !level->players.count || !level->players.at)
        return nullptr;
    const sf::Vector2f centre = getCenter();
    std::shared_ptr<Unit> best;
    // Starting from infinity lets the first fitting player win without a special case.
    float bestDistance = std::numeric_limits<float>::infinity();
    for (std::size_t slot = 0; slot < level->players.count(); ++slot) {
        std::shared_ptr<Unit> player = level->players.at(slot);
        if (!Level::isPlayerInPlay(player) || player->dead)
            continue;
        const float d = manhattan(sf::Vector2f(player->x, player->y), centre);
        if (d < bestDistance) {
            best = std::move(player);
            bestDistance = d;
        }
    }
    return best;
}

void BossWisp::watchForPlayers()
{
    // The search for players runs in about one step out of ten, so the boss may notice someone in
    // range a few steps late.
    if (randomInt() % 10 != 0 || level == nullptr)
        return;
    const std::shared_ptr<Unit> player = level->getNearestPlayer(getCenterX(), getCenterY(), false);
    if (player && manhattan(player->getCenter(), getCenter()) < WAKE_DISTANCE)
        boss::engage(*this, engaged);
}

void BossWisp::step()
{
    // 1. The credits parade.
    if (creditsMode) {
        // The parade needs no level logic: it moves x straight on and skips the script, the
        // familiars and Monster::step().
        vx = PARADE_SPEED;
        if (sprite) {
            sprite->setScale(1.f, 1.f);
            sprite->setPosition(getCenterX(), getCenterY());
            sprite->setAlpha(static_cast<std::uint8_t>(std::clamp(brightness, 0.f, 1.f) * 255.f));
            sprite->animate();
        }
        x += vx;
        return;
    }
    // 2. Dying: the glow runs out, then the end.
    if (dead) {
        // A dying boss no longer meets other entities while it glows. finishDying() hangs on the
        // step that takes the timer from 1 to 0, so it runs once.
        collidesWithEntities = false;
        if (deathTimer > 0) {
            --deathTimer;
            if (deathTimer == 0)
                finishDying();
        }
        return;
    }
    // 3.
    updateSprite();
    // Counts in every living step outside the parade; it is the phase of both the dormant circle
    // and the ring's changing turn.
    ++stepCounter;
    // 4. Dormant: it hovers on a small circle and looks out for players.
    if (!engaged) {
        // Even when this wakes the boss, the step still ends as a hover; growing in starts with
        // the next one.
        watchForPlayers();
        const float phase = static_cast<float>(stepCounter) / HOVER_PERIOD;
        vx = std::sin(phase) * HOVER_SPEED;
        vy = std::cos(phase) * HOVER_SPEED;
        x += vx;
        y += vy;
        return;
    }
    // 5. Growing in.
    if (wakeTimer < WAKE_STEPS) {
        // It stands still and harmlessly idle for WAKE_STEPS steps; no action is planned before
        // they are over.
        ++wakeTimer;
        return;
    }
    // 6 to 8. The script.
    if (actions.empty())
        planPattern();
    // Looked up afresh each step, so when the target dies the running action and the steering turn
    // to another player, or to null if nobody is left.
    const std::shared_ptr<Unit> target = nearestLivingPlayer();
    // One action at most is worked on per step, and it stays at the front until it returns true.
    // The reference into the queue holds because runAction() adds nothing to it.
    if (!actions.empty() && runAction(actions.front(), target))
        actions.pop_front();
    // 9. The drift.
    steer(target);
    // 10 and 11.
    matchBeams();
    // Runs after matchBeams() so that new beams get their far end in the same step. The ring is
    // laid around the centre as it is before the move below.
    tendFamiliars();
    // 12. Its top speed, then the move.
    const float v = lengthOf(sf::Vector2f(vx, vy));
    // Both parts are scaled by the same factor, which keeps the direction: at a length of 5 and a
    // top speed of 2 each is multiplied by 0.4.
    if (v > speed && v > 0.f) {
        vx *= speed / v;
        vy *= speed / v;
    }
    x += vx;
    y += vy;
    Monster::step();
}

// Does one step's share of an action and returns true when the action is finished. Actions that
// only set a mode or play a sound finish at once; the others return false until their counter or
// radius has run its course.
bool BossWisp::runAction(BossWispAction& action, const std::shared_ptr<Unit>& target)
{
    switch (action.type) {
    case WISP_SUMMON:
        // Without a living target the action is not finished, so the script waits here until there
        // is one.
        return target && summonWisp(target);
    case WISP_LAUNCH_AT_TARGET:
        return target && launchWisps(target);
    case WISP_LAUNCH_ALL:
        // A null target means the outward throw, which needs no player and is over in one call.
        launchWisps(nullptr);
        moveMode = WISP_MOVE_STOP;
        return true;
    case WISP_WAIT:
        // Counts down in the queued action itself. A value of 40 finishes in its 40th step.
        --action.value;
        return action.value < 1;
    case WISP_CAST_1:
        boss::playSound(*this, CAST_1_SOUND);
        return true;
    case WISP_CAST_2:
        boss::playSound(*this, CAST_2_SOUND);
        return true;
    case WISP_STOP:
        moveMode = WISP_MOVE_STOP;
        return true;
    case WISP_APPROACH:
        moveMode = WISP_MOVE_APPROACH;
        return true;
    case WISP_KEEP_AWAY:
        moveMode = WISP_MOVE_KEEP_AWAY;
        return true;
    case WISP_WIDEN_ORBIT:
        // The radius moves by one step per call and is pulled back to the bound once it passes it.
        // The bound matters beyond the looks: setEntityState() refuses a radius outside it, and
        // with it the whole state.
        orbitRadius += ORBIT_RADIUS_STEP;
        if (orbitRadius > MAX_ORBIT_RADIUS) {
            orbitRadius = MAX_ORBIT_RADIUS;
            return true;
        }
        return false;
    case WISP_NARROW_ORBIT:
        orbitRadius -= ORBIT_RADIUS_STEP;
        if (orbitRadius < MIN_ORBIT_RADIUS) {
            orbitRadius = MIN_ORBIT_RADIUS;
            return true;
        }
        return false;
    case WISP_PULSE_ORBIT:
        // One full sine: at count 15 the ring stands MAX_WOBBLE further out, at 45 as far inward.
        // The wobble is added to the radius in orbitPoint().
        ++actionCounter;
        orbitWobble = std::sin(static_cast<float>(actionCounter) * PULSE_TURN) * MAX_WOBBLE;
        if (actionCounter > PULSE_STEPS) {
            actionCounter = 0;
            return true;
        }
        return false;
    case WISP_SPEED_UP_ORBIT:
        ++actionCounter;
        // Rises in even parts from 1/30 to 1, so at count 15 the ring turns at half its speed.
        orbitSpeed = static_cast<float>(actionCounter) / static_cast<float>(ORBIT_SPEED_STEPS);
        if (actionCounter >= ORBIT_SPEED_STEPS) {
            actionCounter = 0;
            return true;
        }
        return false;
    case WISP_SLOW_DOWN_ORBIT:
        ++actionCounter;
        // The same ramp downward: it ends on exactly 0, where tendFamiliars() no longer turns the
        // ring.
        orbitSpeed = 1.f - static_cast<float>(actionCounter) / static_cast<float>(ORBIT_SPEED_STEPS);
        if (actionCounter >= ORBIT_SPEED_STEPS) {
            actionCounter = 0;
            return true;
        }
        return false;
    default:
        // Only the planner fills the script; an action it does not know ends at once.
        return true;
    }
}

// Adds one wisp every SUMMON_STEPS steps and returns true once MAX_FAMILIARS are gathered, so a
// single queued action fills the whole ring.
bool BossWisp::summonWisp(const std::shared_ptr<Unit>& target)
{
    // Counts even while the target is too close; the next wisp can then come as soon as the target
    // has moved off.
    ++actionCounter;
    if (!target || manhattan(target->getCenter(), getCenter()) < SUMMON_KEEP_OUT)
        return false;
    if (wispFamiliars.size() >= MAX_FAMILIARS) {
        // Nine are all it gathers: a count run up while the target stood close summons no tenth.
        actionCounter = 0;
        return true;
    }
    if (actionCounter < SUMMON_STEPS || level == nullptr)
        return false;
    actionCounter = 0;
    // The cast gives null if the spawn failed or made something else. The counter is already back
    // at 0, so the next try comes after a full wait.
    const auto wisp = std::dynamic_pointer_cast<Wisp>(Entity::spawnEntity(EntityType::WISP, { Wisp::ENEMY_FAMILIAR }));
    if (!wisp)
        return false;
    wisp->x = x;
    wisp->y = y;
    wisp->summonTo(std::static_pointer_cast<Unit>(shared_from_this()));
    std::shared_ptr<Entity> added = wisp;
    level->addEntity(added);
    // Evenly spaced again, the new one growing out from the centre.
    const std::vector<std::shared_ptr<Wisp>> all = familiars();
    // With four wisps the places are 0, a quarter, a half and three quarters of a turn. Only the
    // wanted angle is set here; the older wisps glide to it in tendFamiliars() and do not jump.
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i]->orbitAngle = static_cast<float>(i) / static_cast<float>(all.size()) * TWO_PI;
    // The new wisp starts on its final angle with a radius share of 0, so it comes straight out of
    // the boss's centre.
    wisp->currentAngle = wisp->orbitAngle;
    wisp->orbitRadius = 0.f;
    wisp->orbiting = true;
    if (wispFamiliars.size() >= MAX_FAMILIARS) {
        actionCounter = 0;
        return true;
    }
    return false;
}

// With no target the whole ring is thrown outward in one call. With a target one wisp is thrown
// every LAUNCH_STEPS steps, and the action is finished when a wait ends and no orbiting wisp is
// left.
bool BossWisp::launchWisps(const std::shared_ptr<Unit>& target)
{
    if (!target) {
        for (const std::shared_ptr<Wisp>& wisp : familiars()) {
            wisp->orbiting = false;
            // The angle it really has, not the one it is easing towards, so it flies on outward
            // from where it is seen.
            wisp->vx = std::cos(wisp->currentAngle) * LAUNCH_SPEED;
            wisp->vy = std::sin(wisp->currentAngle) * LAUNCH_SPEED;
            wisp->launchTimer = OUTWARD_LAUNCH_LIFE;
        }
        return true;
    }
    ++actionCounter;
    if (actionCounter < LAUNCH_STEPS)
        return false;
    actionCounter = 0;
    for (const std::shared_ptr<Wisp>& wisp : familiars()) {
        // Passes over wisps already thrown, so each call that gets here finds the next one still
        // on the orbit.
        if (!wisp->orbiting || wisp->dead)
            continue;
        wisp->orbiting = false;
        // tendFamiliars() counts this down and lets the wisp dissipate when it is used up.
        wisp->launchTimer = TARGET_LAUNCH_LIFE;
        const sf::Vector2f d = target->getCenter() - sf::Vector2f(wisp->x + WISP_HALF, wisp->y + WISP_HALF);
        const float length = lengthOf(d);
        // A wisp already on the target's centre has no way to go: it stays where it is.
        wisp->vx = length > 0.f ? d.x / length * LAUNCH_SPEED : 0.f;
        wisp->vy = length > 0.f ? d.y / length * LAUNCH_SPEED : 0.f;
        // Leaving after the first throw keeps the full wait between two wisps.
        return false;
    }
    return true;
}

// Changes the velocity only; step() caps it and moves the boss afterwards.
void BossWisp::steer(const std::shared_ptr<Unit>& target)
{
    if (moveMode == WISP_MOVE_STOP) {
        // Braking keeps 70 percent a step, so after five steps about 17 percent of the speed is
        // left.
        vx *= 0.7f;
        vy *= 0.7f;
        return;
    }
    // With nobody to steer by, the boss drifts on at the velocity it has.
    if (!target)
        return;
    const sf::Vector2f d = target->getCenter() - getCenter();
    const float length = lengthOf(d);
    // On the target's very centre there is no direction, and dividing by the length would give no
    // number.
    if (length <= 0.f)
        return;
    const sf::Vector2f u = d / length;
    // Both modes hold a distance by pushing inward when too far and outward when too near; they
    // differ in the distance. In any other mode the sign stays 0 and the velocity is unchanged.
    float sign = 0.f;
    if (moveMode == WISP_MOVE_APPROACH)
        sign = length > APPROACH_DISTANCE ? 1.f : -1.f;
    else if (moveMode == WISP_MOVE_KEEP_AWAY)
        sign = length < KEEP_AWAY_DISTANCE ? -1.f : 1.f;
    vx += sign * ACCELERATION * u.x;
    vy += sign * ACCELERATION * u.y;
}

// In hard mode keeps one beam per familiar, matched by place in the list: tendFamiliars() joins
// beam i to familiar i.
void BossWisp::matchBeams()
{
    if (level == nullptr || !level->isHardMode())
        return;
    // A boss that stands still wants no beams, so the stop mode takes them all down and the next
    // movement builds them again.
    const std::size_t wanted = moveMode != WISP_MOVE_STOP ? wispFamiliars.size() : 0;
    while (beams.size() < wanted) {
        auto beam
            = std::make_shared<SpellEntity>(SpellEntity::LIGHTNINGBEAM, team, 0.f, 0.f, false, shared_from_this());
        std::shared_ptr<Entity> added = beam;
        level->addEntity(added);
        // It starts as a point at the boss's centre; the familiars' pass gives it its far end.
        beam->originX = getCenterX();
        beam->originY = getCenterY();
        beam->beamLength = 0.f;
        beams.push_back(std::move(beam));
    }
    while (beams.size() > wanted) {
        // Surplus beams go from the end, which leaves the remaining ones at their places. One
        // already dead is only dropped.
        if (beams.back() && !beams.back()->dead)
            beams.back()->kill();
        beams.pop_back();
    }
}

// Gives the point for a wisp's centre, so callers take off half its size to get its corner.
// interpolate() uses it too, which keeps a client's ring in the same shape.
sf::Vector2f BossWisp::orbitPoint(const Wisp& wisp) const
{
    // The wisp's own radius is a share from 0 to 1 of the ring's. A share of 0.5 on a ring of 40
    // with a wobble of 5 gives 25 pixels.
    const float reach = wisp.orbitRadius * orbitRadius + orbitWobble;
    return getCenter() + sf::Vector2f(std::cos(wisp.currentAngle), std::sin(wisp.currentAngle)) * reach;
}

void BossWisp::tendFamiliars()
{
    // The ones that died or left the level leave the list.
    std::erase_if(wispFamiliars, [](const std::shared_ptr<Entity>& entry) {
        return !entry || entry->dead || entry->level == nullptr || entry->type != EntityType::WISP;
    });
    // Counted anew below, for planPattern() to read in a later step.
    orbitingCount = 0;
    const sf::Vector2f centre = getCenter();
    // The turn swings between -0.02 and 0.04 radians a step, over about 314 steps, so the ring
    // mostly goes forward but at times slows and runs back. orbitSpeed scales it all, down to a
    // standstill at 0.
    const float turn = (std::sin(static_cast<float>(stepCounter) * 0.02f) * 0.03f + 0.01f) * orbitSpeed;
    // A thrown wisp that runs out of time dissipates and leaves the list: the list is walked as it stood.
    const std::vector<std::shared_ptr<Wisp>> all = familiars();
    for (std::size_t i = 0; i < all.size(); ++i) {
        Wisp& wisp = *all[i];
        // There can be fewer beams than wisps, and outside hard mode or while stopped there may be
        // none.
        if (i < beams.size() && beams[i]) {
            SpellEntity& beam = *beams[i];
            const sf::Vector2f offset = wisp.getCenter() - centre;
            beam.originX = centre.x;
            beam.originY = centre.y;
            // A wisp on the boss's centre has no direction; the angle is then set to 0 with a
            // length of 0.
            beam.beamAngle = offset.x == 0.f && offset.y == 0.f ? 0.f : std::atan2(offset.y, offset.x);
            beam.beamLength = lengthOf(offset);
        }
        if (wisp.orbiting) {
            ++orbitingCount;
            wisp.orbitAngle += turn;
            // Closes a ninth of the gap to the full ring each step: from 0 it goes to 0.11, then
            // 0.21, fast at first and ever slower.
            wisp.orbitRadius += (1.f - wisp.orbitRadius) / 9.f;
            // The real angle follows the wanted one by a sixteenth of the gap, which smooths the
            // regrouping after a summon.
            wisp.currentAngle += (wisp.orbitAngle - wisp.currentAngle) / 16.f;
            const sf::Vector2f at = orbitPoint(wisp);
            wisp.x = at.x - wisp.width / 2.f;
            wisp.y = at.y - wisp.height / 2.f;
        } else if (wisp.launchTimer < 1) {
            wisp.dissipate();
        } else {
            --wisp.launchTimer;
        }
    }
}

// The end of the glow: the reward is dropped and the fight is closed by the authority.
void BossWisp::finishDying()
{
    // Set before the authority test, so any copy that gets here may be removed; the burst, the
    // item and the end of the fight are left to the authority.
    removeWhenDead = true;
    if (!boss::isAuthority(*this))
        return;
    boss::burst(*this, END_PARTICLE, END_PARTICLES);
    // Tiles are 16 pixels wide. Rounding down keeps negative positions right: -8 belongs to tile
    // -1, where a plain cast would give 0.
    const int column = static_cast<int>(std::floor(getCenterX() / 16.f));
    const int row = static_cast<int>(std::floor(getCenterY() / 16.f));
    const Level& here = *level;
    // The search works with row before column and isTileSolid() with column before row, so the
    // test swaps them.
    const TilePoint free = here.findNearestTile(row, column, KEY_SEARCH_TILES, nullptr,
        [&here](std::int32_t r, std::int32_t c) { return !here.isTileSolid(c, r); });
    // A negative row or column means that no open tile was found; the item then appears at the
    // boss's centre instead. Otherwise second is the column and gives x: column 5 is x = 80.
    if (free.first >= 0 && free.second >= 0) {
        level->spawnItem(
            boss::TREASURE_KEY, static_cast<float>(free.second) * 16.f, static_cast<float>(free.first) * 16.f);
        LOG(L_INFO) << "Spawned BossWisp reward at closest empty tile";
    } else {
        level->spawnItem(boss::TREASURE_KEY, getCenterX(), getCenterY());
        LOG(L_INFO) << "Couldn't find place to spawn BossWisp reward!";
    }
    boss::disengage(*this);
}
