/*
 * Moves, fights with and synchronises one segment of a tail whose segments hang from one another
 * by weak parent pointers. On step and interpolate alike the countdowns run first, then
 * updateSegment steers the segment and pulls it back within a link of its anchor, and updateSprite
 * picks the picture last. Salvos are fired only by a living tip on the authority; a client learns
 * of them from the shot count in the state. setEntityState keeps the client's own place unless it
 * has drifted too far, and stores the parent's net id so that resolveParent can try it again on
 * later interpolations.
 */
#include "bosses/BossChimeraTail.h"

#include "base/Geometry.h"
#include "base/Log.h"
#include "base/Random.h"
#include "bosses/BossChimera.h"
#include "bosses/BossKit.h"
#include "combat/Projectile.h"
#include "entity/DamageInfo.h"
#include "entity/StatusEffect.h"
#include "level/Level.h"
#include "monsters/CreatureKit.h"
#include "monsters/ReceivedState.h"
#include "net/events/NetEvent.h"
#include "resources/ResourceManager.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Text.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>

namespace {

constexpr const char* LOG_NAME = "BossChimeraTail::setEntityState";
constexpr const char* HISS_SOUND = "enemy/branch2/chimera_snake_hiss.wav";
constexpr float PI = std::numbers::pi_v<float>;
// The push added to the velocity on each update, along the unit vector towards the wanted point.
constexpr float STEER = 0.2f;
constexpr int SIGHT_TILES = 20;
// Frames of the sheets, for a sheet whose picture is not at hand.
constexpr int BODY_FRAMES = 6;
constexpr int HEAD_FRAMES = 6;
constexpr int HEAD_SHOOT_FRAMES = 6;
constexpr int HEAD_HURT_FRAMES = 2;
constexpr int HEAD_DEAD_FRAMES = 6;
constexpr int HIT_PARTICLE = 0;
constexpr int CLIENT_STUN_STEPS = 60;
// How far a client's copy may stray from the server's segment before it is put back on it, in pixels.
constexpr float DRIFT_LIMIT = 8.f;

// Bits 24 to 31 of the same word hold the shot count, so new flags must stay below bit 24.
// BIT_HURT is read through a literal shift by 1 in setEntityState.
constexpr std::uint32_t BIT_DEAD = 1u << 0;
constexpr std::uint32_t BIT_HURT = 1u << 1;
constexpr std::uint32_t BIT_STUNNED = 1u << 2;
constexpr std::uint32_t BIT_TIP = 1u << 3;
constexpr std::uint32_t BIT_NO_PARENT = 1u << 4;
constexpr std::uint32_t BIT_FOLLOW_JUMP = 1u << 5;

} // namespace

BossChimeraTail::BossChimeraTail(float x, float y, bool tip)
    : BossMonster(x, y, EntityType::BOSS_CHIMERA_TAIL, tip ? TIP_SIZE : BODY_SIZE, tip ? TIP_SIZE : BODY_SIZE)
    , isTip(tip)
{
    // Body segments take no part in entity collisions; setTip keeps the same rule when a copy
    // changes its role.
    collidesWithEntities = tip;
    solid = false;
    collidesWithTiles = true;
    removeWhenDead = false;
    seesStealth = true;
    goldMin = 0;
    goldMax = 0;
    isCreature = true;
    initSprites();
}

BossChimeraTail::~BossChimeraTail() = default;

// Sets health and shot damage, no pictures; those are cut in setLevel. Called from the
// constructor, it runs this class's version, as virtual calls there do.
void BossChimeraTail::initSprites()
{
    boss::setScaledHp(*this, BASE_HP);
    shotDamageMin = boss::scaledDamage(*this, BASE_SHOT_DAMAGE_MIN);
    shotDamageMax = boss::scaledDamage(*this, BASE_SHOT_DAMAGE_MAX);
}

void BossChimeraTail::setTip(bool tip)
{
    if (tip == isTip)
        return;
    // A client's copy learns from its first state whether it is the head: the box follows.
    const sf::Vector2f centre = getCenter();
    // The box grows or shrinks around its centre: a 4 pixel body at x 10 has its centre at 12, so
    // as an 8 pixel tip it starts at x 8.
    isTip = tip;
    width = height = tip ? TIP_SIZE : BODY_SIZE;
    x = centre.x - width / 2.f;
    y = centre.y - height / 2.f;
    // Reads dead, so setEntityState assigns that flag before it calls setTip.
    collidesWithEntities = tip && !dead;
    // Before setLevel there is no sprite to swap; setLevel then chooses by isTip itself.
    if (currentSprite != nullptr)
        currentSprite = tip ? sprHead.get() : sprBody.get();
}

void BossChimeraTail::setLevel(Level* newLevel)
{
    Monster::setLevel(newLevel);
    if (newLevel == nullptr)
        return;
    // A cutter is made for each sheet because the frame argument differs: 6 for the body, 16 for
    // the head.
    auto make = [&](const char* file, int frame, int ticks, bool loops, int fallbackFrames) {
        return boss::SheetCutter(*this, "monster/boss_chimera/", frame).cut(file, ticks, loops, 0.f, fallbackFrames);
    };
    sprBody = make("snake_body.png", 6, 5, true, BODY_FRAMES);
    sprHead = make("snake_head.png", 16, 5, true, HEAD_FRAMES);
    sprHeadShoot = make("snake_head_shoot.png", 16, 3, false, HEAD_SHOOT_FRAMES);
    sprHeadHurt = make("snake_head_hurt.png", 16, 5, true, HEAD_HURT_FRAMES);
    sprHeadDead = make("snake_head_dead.png", 16, 5, true, HEAD_DEAD_FRAMES);
    // The shooting sheet starts played out: the first shot need not wait for it.
    sprHeadShoot->setFrame(std::max(sprHeadShoot->getFrameCount() - 1, 0));
    sprHeadShoot->setFinished(true);
    currentSprite = isTip ? sprHead.get() : sprBody.get();
    if (newLevel->isHardMode())
        setPalette("boss_chimera", "black");
}

float BossChimeraTail::getRadius() const
{
    // The 8 pixel tip gives sqrt(128 / 4), about 5.66, and the 4 pixel body about 2.83. As
    // linkLength doubles the body's value, both kinds hang at the same distance of about 5.66.
    return std::sqrt((width * width + height * height) / 4.f);
}

std::int32_t BossChimeraTail::salvoSize() const
{
    // Down to a third of full health the share is clamped to 1 and a salvo has one shot. Below
    // that it grows: 25 of 100 health gives a share of 0.75 and 2 shots, 10 of 100 gives 0.3 and
    // 3.8, cut to 3. A maxHp of 0 is kept out of the division and counts as share 0.
    const float share = maxHp > 0.f ? std::clamp(3.f * hp / maxHp, 0.f, 1.f) : 0.f;
    return static_cast<std::int32_t>(static_cast<unsigned>(5.f - share * 4.f));
}

// ---- Movement ----

void BossChimeraTail::step()
{
    // The counters stop at exactly 0, which the tests in shoot compare against. They run before
    // updateSegment, so an interval of 10 set in one update has run out in the tenth update after
    // it.
    for (std::int32_t* counter : { &hurtTimer, &salvoCoolDown, &shotInterval })
        if (*counter > 0)
            --*counter;
    // Sets collidesWithTiles for this update, so it comes before Monster::step.
    updateSegment();
    Monster::step();
    updateSprite();
}

void BossChimeraTail::interpolate()
{
    // Comes first, so that a parent whose copy has just arrived already steers the segment in this
    // update.
    resolveParent();
    for (std::int32_t* counter : { &hurtTimer, &salvoCoolDown, &shotInterval })
        if (*counter > 0)
            --*counter;
    updateSegment();
    updateSprite();
}

void BossChimeraTail::fallFreely()
{
    // Gravity is added before the move, so the new speed counts at once. On the ground the
    // sideways speed fades by a tenth per update: 1, 0.9, 0.81.
    vy += getGravity();
    x += vx;
    y += vy;
    if (onGround)
        vx *= 0.9f;
}

void BossChimeraTail::updateSegment()
{
    // A living segment hangs where the pose puts it, over ledges and walls alike, the same on the server and on a
    // client (whose copies would otherwise be pushed out of the walls the server's pass through); a dead one falls
    // onto the ground.
    collidesWithTiles = dead;
    // The lock keeps the parent alive for the rest of the call. If the parent is gone, or not
    // known yet on a client, the segment falls as a loose body, even while it lives.
    const std::shared_ptr<Entity> anchorOwner = parent.lock();
    if (!anchorOwner) {
        collidesWithTiles = true;
        fallFreely();
        return;
    }
    const float link = linkLength();
    const sf::Vector2f anchor = anchorOwner->getCenter() + anchorOffset;
    // The way from the present centre to the point one link from the anchor along direction. With
    // the anchor at (10, 0), a link of 5, direction (1, 0) and the centre at (12, 0), it is (3,
    // 0).
    const sf::Vector2f wanted = link * direction + (anchor - getCenter());
    const float wantedLength = vectorLength(wanted);
    const sf::Vector2f wantedUnit = normalized(wanted);
    // A dead segment is no longer steered. With followJump set it does not fall either, and only
    // the pull of the chain below moves it.
    if (dead) {
        if (!followJump)
            fallFreely();
    } else {
        // The old velocity is carried over, so a segment swings round towards its point instead of
        // turning at once.
        const sf::Vector2f w = STEER * wantedUnit + sf::Vector2f(vx, vy);
        const float e = vectorLength(w);
        const sf::Vector2f heading = normalized(w);
        // A segment whose wanted point lies within one step stops there instead of overshooting.
        const float pace = e >= wantedLength ? 0.f : std::min(e, MAX_STEER_SPEED);
        // A pace of 0 clears the velocity as well. The next update then starts from the push
        // alone, with e at 0.2, so a segment within 0.2 pixels of its point stays at rest.
        vx = pace * heading.x;
        vy = pace * heading.y;
        x += vx;
        y += vy;
        if (isTip && boss::isAuthority(*this))
            shoot();
    }
    // The chain: never more than a link from the anchor point.
    const sf::Vector2f away = getCenter() - anchor;
    const float distance = vectorLength(away);
    // The division is reached only when distance exceeds the link, so never with 0. At a link of 5
    // and a distance of 10 the offset is halved, which puts the centre exactly on the link's end.
    // The velocity is left as it was.
    if (distance > link) {
        const sf::Vector2f placed = anchor + away * (link / distance);
        x = placed.x - width / 2.f;
        y = placed.y - height / 2.f;
    }
}

// ---- The head's salvos ----

void BossChimeraTail::shoot()
{
    // A running salvo is served before a new one may open. The last shot sets the cool-down, so
    // the opening test further down fails in that same call.
    requestRetarget(boss::RETARGET_RANGE, true, {});
    // Sight and range decide only whether a salvo opens. One that has begun is fired to its end
    // even if the target gets away.
    const bool seesTarget = target && canSeeTarget(target, SIGHT_TILES);
    // A shot waits for both the interval and the end of the shooting sheet, so the longer of the
    // two sets the pace.
    if (shotsLeft > 0 && shotInterval == 0 && sprHeadShoot && sprHeadShoot->isFinished()) {
        shotInterval = SHOT_INTERVAL;
        --shotsLeft;
        sprHeadShoot->resetAnimation();
        // Shots leave along the segment's direction, not straight at the target. The spread is
        // centred on it: a draw of 0 turns the shot by -PI / 16, 0.5 not at all, 1 by PI / 16.
        const sf::Vector2f velocity = rotateVector(direction * SHOT_SPEED, randomCanonical() * PI / 8.f - PI / 16.f);
        // The + 1 makes the maximum reachable: for 4 to 8 a draw of 7 gives 4 + 7 % 5 = 6. When
        // the maximum is not above the minimum, the minimum is used and the modulo is skipped.
        const int damage
            = shotDamageMin + (shotDamageMax > shotDamageMin ? randomInt() % (shotDamageMax - shotDamageMin + 1) : 0);
        const sf::Vector2f centre = getCenter();
        auto shot = std::make_shared<Projectile>(centre.x - 3.f, centre.y, velocity.x, velocity.y,
            Projectile::WORM_SHOT, team, damage, static_cast<int>(DamageType::POISON), nullptr,
            Projectile::DEFAULT_TARGET_RANGE, nullptr, nullptr);
        std::shared_ptr<Entity> added = shot;
        level->addEntity(added);
        attachSourceProjectile(added);
        std::shared_ptr<Entity> hiss = makeSoundNetEvent(HISS_SOUND, centre, NetEvent::NO_ORIGINATOR);
        level->addEntity(hiss);
        if (shotsLeft == 0)
            salvoCoolDown = SALVO_COOL_DOWN;
    }
    // seesTarget is true only with a target, so it has to stand before the distance test that
    // dereferences it.
    if (shotsLeft == 0 && salvoCoolDown == 0 && seesTarget
        && vectorLength(target->getCenter() - getCenter()) <= SHOT_RANGE) {
        // The size is fixed here from the present health; damage taken during the salvo changes
        // only the next one. Restarting the sheet makes the first shot wait until the head has
        // played it through.
        shotsLeft = salvoSize();
        if (sprHeadShoot)
            sprHeadShoot->resetAnimation();
    }
}

// ---- Hits ----

bool BossChimeraTail::ignoresCollisionWith(const std::shared_ptr<Entity>& other)
{
    // Holds for any chimera and any segment, not only its own. A null entity is not ignored.
    return other
        && (other->type == EntityType::BOSS_CHIMERA || other->type == EntityType::BOSS_CHIMERA_TAIL
            || BossChimera::passesThrough(*other));
}

int BossChimeraTail::hurt(DamageInfo& info)
{
    // Runs first because the tests below read the health left after the hit. Any result other than
    // 1 is passed on with no orb, burst or hurt look.
    const int result = Monster::hurt(info);
    if (result != 1)
        return result;
    // The orb and the particles come from the authority alone, while the hurt timer starts on
    // whichever side runs the hit.
    if (boss::isAuthority(*this)) {
        if (hp <= 0.f && isTip)
            level->spawnItem(RUNE_ORB, getCenterX(), getCenterY());
        boss::burst(*this, HIT_PARTICLE, hp <= 0.f ? 30 : 5);
    }
    hurtTimer = HURT_STEPS;
    return 1;
}

void BossChimeraTail::stun()
{
    inflictStatusEffect(STATUS_STUNNED, STUN_STEPS, 1.f, nullptr);
}

// ---- The network ----

EntityState& BossChimeraTail::getEntityState()
{
    updateStatusEffectFlags();
    const std::shared_ptr<Entity> anchorOwner = parent.lock();
    std::uint32_t flags = 0;
    flags |= dead ? BIT_DEAD : 0u;
    flags |= hurtTimer != 0 ? BIT_HURT : 0u;
    flags |= hasStatusEffect(STATUS_STUNNED) ? BIT_STUNNED : 0u;
    flags |= isTip ? BIT_TIP : 0u;
    flags |= anchorOwner ? 0u : BIT_NO_PARENT;
    flags |= followJump ? BIT_FOLLOW_JUMP : 0u;
    // The clamp keeps the count within its eight bits, so it cannot spill over; 3 shots become
    // 0x03000000.
    flags |= (static_cast<std::uint32_t>(std::clamp(shotsLeft, 0, 255)) & 0xffu) << 24;
    EntityState& state = Unit::getEntityState();
    state.flags = flags;
    state.flags2 = static_cast<std::uint32_t>(anchorOwner ? anchorOwner->netId : -1);
    return state;
}

void BossChimeraTail::setEntityState(const EntityState& state)
{
    if (!creature::acceptsState(*this, state, LOG_NAME, refusalLogged))
        return;
    // The place is the client's own: its segments follow its copy of the chimera's pose. Only a new copy starts
    // where the server's segment is.
    const bool first = boss::takeFirstState(*this);
    // Unit::setEntityState overwrites place and velocity, so the client's own are saved before the
    // call.
    const float keptX = x;
    const float keptY = y;
    const float keptVx = vx;
    const float keptVy = vy;
    Unit::setEntityState(state);
    // A copy whose own pose has strayed more than DRIFT_LIMIT from the server's segment (a fast leap, a turn the
    // copy saw late) is put back where the server's is.
    const bool strayed = std::hypot(keptX - state.x, keptY - state.y) > DRIFT_LIMIT;
    // A copy kept at (100, 50) with the server's at (106, 58) is 10 pixels off and moves there;
    // with the server's at (103, 54) it is 5 off and stays.
    if (!first && !strayed) {
        x = keptX;
        y = keptY;
    }
    // A strayed copy takes the server's place but still keeps its own velocity; only a new copy
    // takes both.
    if (!first) {
        vx = keptVx;
        vy = keptVy;
    }
    applyStatusEffectFlags(state);
    const std::uint32_t flags = state.flags;
    const auto shots = static_cast<std::int32_t>((flags >> 24) & 0xffu);
    // Any change of the count restarts the sheet, which covers both the opening of a salvo and
    // each shot, the two moments at which shoot restarts it on the authority.
    if (shots != shotsLeft && sprHeadShoot)
        sprHeadShoot->resetAnimation();
    shotsLeft = shots;
    dead = (flags & BIT_DEAD) != 0;
    // The shift brings BIT_HURT to the lowest place.
    creature::FlagReader(flags >> 1).running(hurtTimer);
    if ((flags & BIT_STUNNED) != 0) {
        if (!hasStatusEffect(STATUS_STUNNED))
            inflictStatusEffect(STATUS_STUNNED, CLIENT_STUN_STEPS, 1.f, nullptr);
    } else {
        removeStatusEffect(STATUS_STUNNED);
    }
    // Comes after the place is settled, because a change of role centres the new box on the
    // present one.
    setTip((flags & BIT_TIP) != 0);
    if ((flags & BIT_NO_PARENT) != 0) {
        parent.reset();
        parentNetId = -1;
    } else {
        // Stored even if no such entity exists yet; interpolate asks for it again until the parent
        // held has this id.
        parentNetId = static_cast<std::int32_t>(state.flags2);
        resolveParent();
    }
    followJump = (flags & BIT_FOLLOW_JUMP) != 0;
}

void BossChimeraTail::resolveParent()
{
    // A negative id stands for no parent, so there is nothing to look up.
    if (parentNetId < 0 || level == nullptr)
        return;
    const std::shared_ptr<Entity> held = parent.lock();
    if (held && held->netId == parentNetId)
        return;
    // A parent is taken only when the id names the chimera or another segment; otherwise the one held stays.
    const std::shared_ptr<Entity> found = level->getEntityByNetId(parentNetId);
    // The segment's own id is refused, since it would otherwise hang from itself. An id that finds
    // nothing passes without a warning, as the parent's copy may still arrive.
    if (found && found.get() != this
        && (found->type == EntityType::BOSS_CHIMERA || found->type == EntityType::BOSS_CHIMERA_TAIL)) {
        parent = found;
    } else if (found && creature::firstReport("BossChimeraTail: parent net id names no chimera", parentNetId)) {
        LOG(L_WARNING) << LOG_NAME << ": net id " << parentNetId << " names neither the chimera nor a segment";
    }
}

// ---- Drawing ----

void BossChimeraTail::updateSprite()
{
    if (currentSprite == nullptr)
        return;
    depth = isTip ? 3 : 2;
    float jitter = 0.f;
    // The shake goes only into the sprite's position below; the segment's place is not touched.
    if (!dead && !frozen && (hasStatusEffect(STATUS_STUNNED) || hurtTimer > 0))
        jitter = randomFloatInRange(-1.f, 1.f);
    float rotation = 0.f;
    // The order is the priority: death hides the hurt look, and the hurt look hides a running
    // salvo.
    if (isTip) {
        if (dead)
            currentSprite = sprHeadDead.get();
        else if (hurtTimer > 0)
            currentSprite = sprHeadHurt.get();
        else if (shotsLeft > 0)
            currentSprite = sprHeadShoot.get();
        else
            currentSprite = sprHead.get();
        // The head looks away from its parent. Facing left, the picture is flipped, so both parts
        // of the vector are negated before the angle is taken: a neck of (-3, -3) gives atan2(3,
        // 3), or 45 degrees. Without a parent the head stays level and keeps the side it last
        // faced.
        if (const std::shared_ptr<Entity> anchorOwner = parent.lock()) {
            const sf::Vector2f neck = getCenter() - anchorOwner->getCenter();
            facingLeft = neck.x < 0.f;
            if (neck.x != 0.f || neck.y != 0.f)
                rotation = (facingLeft ? std::atan2(-neck.y, -neck.x) : std::atan2(neck.y, neck.x)) * 180.f / PI;
        }
    }
    currentSprite->setRotation(rotation);
    currentSprite->setColor(255, 255, 255);
    // Clamped before the cast, because a float outside the byte's range has no defined result
    // there; 0.5 becomes 127.
    currentSprite->setAlpha(static_cast<std::uint8_t>(std::clamp(brightness, 0.f, 1.f) * 255.f));
    currentSprite->setFlipped(facingLeft);
    currentSprite->setPosition(getCenterX() + jitter, getCenterY());
    currentSprite->setPaused(frozen);
    currentSprite->animate();
}

void BossChimeraTail::draw(sf::RenderTarget& target)
{
    // The parameter hides the member of the same name, the unit the head aims at.
    if (currentSprite != nullptr)
        currentSprite->draw(target);
}

void BossChimeraTail::drawHealthBar(sf::RenderTarget& target)
{
    if (isTip)
        Entity::drawHealthBar(target);
}

void BossChimeraTail::drawEditorInfo(sf::RenderTarget& target)
{
    if (!isTip)
        return;
    if (sf::Font* font = ResourceManager::getDefaultFont()) {
        sf::Text text(std::to_string(shotsLeft), *font, 32);
        text.setScale(0.1f, 0.1f);
        text.setPosition(x, y - 8.f);
        target.draw(text);
    }
    Unit::drawEditorInfo(target);
}

std::string BossChimeraTail::describeState() const
{
    std::ostringstream text;
    text << (isTip ? "head" : "segment");
    if (dead)
        text << " dead";
    else if (isTip)
        text << " shots " << shotsLeft << " cool-down " << salvoCoolDown;
    return text.str();
}
