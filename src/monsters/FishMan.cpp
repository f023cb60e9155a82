/*
 * Builds the creature's stats, sprites and spear, reacts to hits and stuns, packs and reads the
 * replicated state, and turns that state into a picture. The stats are set in the constructor, but
 * the sprites and the spear exist only once setLevel has run with a level, so the code that uses
 * them checks for them first. Hits and received states change timers and flags; updateSprite reads
 * these to choose and place the sprites, and draw paints what updateSprite chose. getEntityState
 * and setEntityState must agree on the order of the flag bits.
 */
#include "monsters/FishMan.h"

#include "base/Random.h"
#include "combat/Weapon.h"
#include "level/Level.h"
#include "level/Tile.h"
#include "monsters/CreatureKit.h"
#include "monsters/ReceivedState.h"
#include "net/events/NetEvent.h"
#include "net/events/ParticleNetEvent.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/CircleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/VertexArray.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <sstream>

namespace {

constexpr const char* HURT_SOUND = "enemy/branch3/shark_fighter_hurt.wav";

// Frames of the sheets whose count is left to the image, for when the image is not at hand.
constexpr int HURT_FRAMES = 2;
constexpr int SHOOT_FRAMES = 6;

constexpr float PI = std::numbers::pi_v<float>;

// The mouth's offset from the centre by the head's frame (facing right); later frames use the last row.
constexpr float MOUTH[4][2] = { { 7.f, -2.f }, { 9.f, -4.f }, { 7.f, -8.f }, { 8.f, -11.f } };

} // namespace

FishMan::FishMan(float x, float y)
    : SpriteCreature(x, y, EntityType::FISH_MAN, WIDTH, HEIGHT)
{
    isCreature = true;
    dropsStuckProjectiles = true;
    // The body stays in the level after death: step lets it sink or fall, and updateSprite plays
    // its landing.
    removeWhenDead = false;
    experienceValue = 4;
    initSprites();
}

// Defined here because the header only declares Sprite, and the unique pointers need the complete
// class to delete their sprites.
FishMan::~FishMan() = default;

// Sets the stats, not the images, which setLevel makes. It runs again when the first state is
// received, so it assigns each value outright instead of adjusting the old one.
void FishMan::initSprites()
{
    const float f = hpMultiplier;
    // With d at 1.25 the bonus below is -0.25 * 4 = -1. The cast cuts toward zero, so 1.2 gives
    // -0.8 and ends as 0.
    const float d = damageMultiplier;
    hp = maxHp = 50.f * f;
    armor = 5;
    coldResistance = 2;
    electricResistance = -2;
    speed = TOP_SPEED;
    // The party makes it no stronger: a full party of four even takes a point off its hits.
    strengthBonus = static_cast<std::int32_t>((1.f - d) * 4.f);
    if (championLevel > 0) {
        hp = maxHp = 250.f;
        coldResistance = 4;
        electricResistance = 0;
    }
    // Coming last, this also replaces a champion's hit points and electric resistance, while its
    // cold resistance of 4 stays.
    if (newGamePlus) {
        hp = maxHp = 120.f * f;
        electricResistance = -1;
        strengthBonus = static_cast<std::int32_t>(10.f * d);
    }
}

bool FishMan::setChampion(int newChampionLevel)
{
    return becomeChampion(newChampionLevel, "fish_man", false);
}

void FishMan::setLevel(Level* newLevel)
{
    Monster::setLevel(newLevel);
    // Stands before the null check so that leaving a level lets go of the spear as well as
    // changing levels does.
    dropWeapon();
    if (newLevel == nullptr)
        return;
    // shared_from_this needs a shared pointer that already owns the fish man, so this work cannot
    // move into the constructor.
    const std::weak_ptr<SpriteEntityInterface> owner = std::static_pointer_cast<Entity>(shared_from_this());
    // Sheets of the size the frame count names; a count of -1 is left to the image (fallback when it is not at hand).
    auto make = [&](const char* name, int w, int frames, int ticks, float offsetX, float offsetY, bool loops,
                    int fallback, bool mask = false) {
        const std::string file = std::string("monster/fish_man/") + name + ".png";
        auto sprite = std::make_unique<Sprite>(file, w, 48, frames, ticks, offsetX, offsetY, loops, mask, owner);
        creature::fitSheet(*sprite, fallback);
        return sprite;
    };
    idleSprite = make("idle", 48, 4, 5, 0.f, 0.f, true, 4);
    swimmingIdleSprite = make("swimming_idle", 48, 4, 5, 0.f, -11.f, true, 4);
    walkSprite = make("walk", 48, 8, 3, 0.f, 0.f, true, 8);
    jumpSprite = make("jump", 48, 4, 3, 0.f, -11.f, false, 4);
    thrustSprite = make("thrust", 64, 5, 6, -10.f, 0.f, false, 5);
    deadSprite = make("dead", 48, 6, 6, 0.f, 0.f, false, 6);
    hurtSprite = make("hurt", 48, -1, 6, 0.f, 0.f, true, HURT_FRAMES);
    swimmingSprite = make("swimming", 64, 6, 3, 0.f, -4.f, true, 6);
    shootBaseSprite = make("shoot_base", 48, -1, 3, 0.f, 0.f, true, SHOOT_FRAMES);
    shootHeadSprite = make("shoot_head", 48, -1, 3, 0.f, 0.f, true, SHOOT_FRAMES);
    shootHeadMask = make("shoot_head", 48, -1, 3, 0.f, 0.f, true, SHOOT_FRAMES, true);
    swimmingShootBaseSprite = make("swimming_shoot_base", 48, -1, 3, 0.f, -11.f, true, SHOOT_FRAMES);
    swimmingShootHeadSprite = make("swimming_shoot_head", 48, -1, 3, 0.f, -11.f, true, SHOOT_FRAMES);
    swimmingShootHeadMask = make("swimming_shoot_head", 48, -1, 3, 0.f, -11.f, true, SHOOT_FRAMES, true);
    // The shooting pose is turned by hand, never played.
    for (Sprite* still : { shootBaseSprite.get(), shootHeadSprite.get(), shootHeadMask.get(),
             swimmingShootBaseSprite.get(), swimmingShootHeadSprite.get(), swimmingShootHeadMask.get() })
        still->setPaused(true);
    // These three are plain pointers into the sprites made above. A second call replaces those
    // sprites, so the pointers must be set anew or they would dangle.
    currentSprite = idleSprite.get();
    headSprite = shootHeadSprite.get();
    maskSprite = shootHeadMask.get();

    const auto spear = std::make_shared<Weapon>(ATTACK_SCRIPT, "");
    std::shared_ptr<Entity> added = spear;
    newLevel->addEntity(added);
    spear->team = team;
    spear->setParent(std::static_pointer_cast<Unit>(shared_from_this()));
    // Reads the thrust sheet's offset, so the sprites must be made before the spear is set up.
    spear->gripOffset = thrustSprite->getOffsetX();
    weapon = spear;
    // Home is the top left corner of the box, not its centre; runAi measures the leash from the
    // same corner.
    homeX = x;
    homeY = y;
}

bool FishMan::floorAt(int column, int row) const
{
    return creature::floorAt(level, column, row);
}

float FishMan::speedLimit() const
{
    // At the usual speed of 0.7 this gives 2.1 in water. swimToward also compares against this
    // value to tell when a stroke is complete.
    return submerged ? speed * 3.f : speed;
}

// ---- The spear ----

bool FishMan::thrusting() const
{
    const std::shared_ptr<Weapon> spear = weapon.lock();
    return spear && spear->isAttacking();
}

void FishMan::cancelThrust()
{
    if (const std::shared_ptr<Weapon> spear = weapon.lock(); spear && spear->isAttacking())
        spear->cancelAttack();
}

void FishMan::startThrust()
{
    if (const std::shared_ptr<Weapon> spear = weapon.lock())
        spear->startSwing(strengthBonus, false, team, 1.f);
}

void FishMan::dropWeapon()
{
    // Calling this again does nothing, since the reset pointer locks to null; step relies on that
    // and calls it on every step of a dead fish man.
    if (const std::shared_ptr<Weapon> spear = weapon.lock()) {
        if (spear->isAttacking())
            spear->cancelAttack();
        spear->dead = true;
    }
    weapon.reset();
}

// ---- Contacts and hits ----

bool FishMan::ignoresCollisionWith(const std::shared_ptr<Entity>& other)
{
    return other && other->type == EntityType::FISH_MAN;
}

int FishMan::hurt(DamageInfo& info)
{
    const int result = creature::takeHurt(*this, info);
    // Any result but 1 goes straight back to the caller, without sound, burst, hurt timer or
    // change to the cooldown.
    if (result != 1)
        return result;
    if (level != nullptr && !isClientSide) {
        // A poison hit of 5 that does not kill keeps the count of 2 and makes no sound, a plain
        // hit of 5 gives 6, and a killing hit gives 27 whatever its type.
        int count = 2;
        if (dead || (info.damage > 1 && info.type != DamageType::POISON)) {
            level->playSound(getCenter(), NetEvent::NO_ORIGINATOR, HURT_SOUND);
            count = dead ? 27 : 6;
        }
        creature::addBurst(*this, 0, count);
    }
    // Each hit taken brings the next thrust closer: a cooldown of 240 falls to 120, then to 60.
    thrustCooldown /= 2;
    // Once it is dead, step no longer calls runAi, which would otherwise end the aim, so the aim
    // has to be ended here.
    if (dead) {
        cancelThrust();
        shooting = false;
    }
    hurtTimer = HURT_STEPS;
    return 1;
}

void FishMan::stun()
{
    // The stun winds the spear up afresh: it stands still and thrusts 20 steps after the stun has run out.
    stunTimer = STUN_STEPS;
    cancelThrust();
    shooting = false;
    // runAi counts the wind-up down during the stun too, so 50 - 30 leaves the 20 steps. The
    // cooldown set below does not hold this thrust back, only the one after it.
    windUpTimer = WIND_UP_STEPS;
    shootTimer = AIM_STEPS;
    thrustCooldown = THRUST_COOLDOWN;
    // 120 is also below the 170 that showsShootingPose asks for, so a stun right after a shot ends
    // that pose.
    shotCooldown = THRUST_COOLDOWN;
}

void FishMan::applyPhysics()
{
    Unit::applyPhysics();
    updateSprite();
}

// ---- Replicated state ----

EntityState& FishMan::getEntityState()
{
    EntityState& out = Unit::getEntityState();
    std::uint32_t flags = 0;
    // The order of these calls is the format: setEntityState reads the bits in the same sequence,
    // so a bit added or moved here must be added or moved there. The two timers reach at most 70
    // and 50 and fit into a byte each.
    creature::FlagWriter(flags)
        .bit(dead)
        .running(hurtTimer)
        .bit(onGround)
        .running(stunTimer)
        .bit(shooting)
        .bit(false)
        .bit(thrusting())
        .bit(facingLeft)
        .byte(1, shootTimer)
        .byte(3, windUpTimer);
    out.flags = flags;
    out.flags2 = std::bit_cast<std::uint32_t>(aimX);
    out.flags3 = std::bit_cast<std::uint32_t>(aimY);
    return out;
}

void FishMan::setEntityState(const EntityState& received)
{
    if (!creature::acceptsState(*this, received, "FishMan::setEntityState", refusalLogged))
        return;
    // The aim turns the head and leads a jet: it must be a direction (at most one long), never a stray number.
    const float receivedAimX = std::bit_cast<float>(received.flags2);
    const float receivedAimY = std::bit_cast<float>(received.flags3);
    // Checked before anything is stored, so a refused state changes none of the fish man's fields
    // but the log flag. The finite test is needed because a comparison with NaN is false and would
    // let it through. The limit of 1.01 leaves room for rounding, and the zero aim from before the
    // first shot passes.
    if (!std::isfinite(receivedAimX) || !std::isfinite(receivedAimY)
        || receivedAimX * receivedAimX + receivedAimY * receivedAimY > 1.01f) {
        if (!refusalLogged) {
            refusalLogged = true;
            LOG(L_ERROR) << "FishMan::setEntityState: refused a state whose aim is not a direction";
        }
        return;
    }
    // Must come before Unit::setEntityState: it sets the hit points back to full and would wipe
    // out any that were received.
    if (awaitingFirstState) {
        awaitingFirstState = false;
        initSprites();
    }
    Unit::setEntityState(received);
    creature::FlagReader flags(received.flags);
    dead = flags.bit();
    flags.running(hurtTimer, RECEIVED_TIMER);
    onGround = flags.bit();
    flags.running(stunTimer, RECEIVED_TIMER);
    shooting = flags.bit();
    // The unused bit that is written as false; it must still be read, or the thrust and facing
    // bits would be taken from the wrong places.
    flags.bit();
    const bool thrustNow = flags.bit();
    // A swing already under way is left alone, so states that repeat the bit do not start it over.
    if (thrustNow && !thrusting())
        startThrust();
    else if (!thrustNow)
        cancelThrust();
    facingLeft = flags.bit();
    // The timers count down from the wind-up's and the aim's lengths; a longer one is none a server sends.
    windUpTimer = std::min(flags.byte(3), WIND_UP_STEPS);
    shootTimer = std::min(flags.byte(1), AIM_STEPS);
    aimX = receivedAimX;
    aimY = receivedAimY;
    // Covers a state that carries both the dead and the thrust bit, for which a swing was started
    // above.
    if (dead)
        cancelThrust();
}

// ---- Drawing ----

sf::Vector2f FishMan::getMouth() const
{
    // The clamp keeps a sheet with more than four frames inside the table: frame 5 reads row 3.
    // Facing left at frame 1, the mouth lies 9 pixels left of the centre and 4 above it.
    const int frame = std::clamp(headSprite != nullptr ? headSprite->getFrame() : 0, 0, 3);
    const float ox = MOUTH[frame][0];
    return sf::Vector2f(getCenterX() + (facingLeft ? -ox : ox), getCenterY() + MOUTH[frame][1]);
}

bool FishMan::showsShootingPose() const
{
    // runAi sets the cooldown to 180 when the jet leaves, so the pose holds on that step and while
    // the cooldown reads 179 down to 171, provided the recovery still runs.
    return shooting || (shotCooldown > SHOT_COOLDOWN - 10 && postAttackTimer > 0);
}

void FishMan::turnHeadToAim()
{
    // The angle between the aim and the horizontal, from 0 to a quarter turn. The cap at 1 matters
    // because a unit vector can round to slightly more, and acos would then return NaN.
    const float a = std::acos(std::min(std::fabs(aimX), 1.f));
    const float bound = aimY > 0.f ? -a : a;
    const int n = headSprite->getFrameCount();
    // Frame 0 looks down, the last up; straight up matches no frame and the head stays as it was.
    for (int i = 0; i < n; ++i) {
        // With six frames the limits are -60, -30, 0, 30, 60 and 90 degrees, and the first one
        // above the aim wins: 45 degrees up gives frame 4, 45 degrees down gives frame 1.
        if (static_cast<float>(i + 1) * PI / static_cast<float>(n) - PI / 2.f > bound) {
            if (headSprite->getFrame() != i)
                headSprite->setFrame(i);
            if (maskSprite->getFrame() != i)
                maskSprite->setFrame(i);
            return;
        }
    }
}

// The first case that holds decides the picture: death, stun, shot, wind-up, thrust, then
// swimming, standing or jumping. A new pose has to take its place in that order.
void FishMan::updateSprite()
{
    if (!idleSprite)
        return;
    const std::shared_ptr<Weapon> spear = weapon.lock();
    const int keyframePose = spear ? std::max(0, spear->getKeyframeSpriteFrame()) : 0;
    shake = 0.f;
    Sprite* body = idleSprite.get();
    if (dead) {
        if (onGround) {
            body = deadSprite.get();
        } else {
            // A body that lands plays its fall from the fourth frame on.
            body = hurtSprite.get();
            deadSprite->resetAnimation();
            deadSprite->setFrame(3);
        }
    } else {
        if (windUpTimer > 0) {
            const float f = randomFloat();
            // The tremble grows as the thrust nears: the factor is 0 with 50 steps left, 0.5 with
            // 25 and 0.98 with 1.
            shake = (4.f * f - 2.f) * (1.f - 0.02f * static_cast<float>(windUpTimer));
        } else if (hurtTimer > 0) {
            shake = randomFloat() * 2.f - 1.f;
        }
        if (stunTimer > 0) {
            body = hurtSprite.get();
        } else if (showsShootingPose()) {
            body = submerged ? swimmingShootBaseSprite.get() : shootBaseSprite.get();
            // Land and water have separate heads, so the pair must be switched before
            // turnHeadToAim sets their frames.
            headSprite = submerged ? swimmingShootHeadSprite.get() : shootHeadSprite.get();
            maskSprite = submerged ? swimmingShootHeadMask.get() : shootHeadMask.get();
            turnHeadToAim();
        } else if (windUpTimer > 0) {
            body = thrustSprite.get();
            body->resetAnimation();
            body->setFrame(keyframePose);
            body->setPaused(true);
        } else if (spear && spear->isAttacking()) {
            body = thrustSprite.get();
            if (body->getFrame() != keyframePose)
                body->setFrame(keyframePose);
            body->setPaused(true);
        } else if (submerged) {
            body = std::fabs(vx) > 0.1f ? swimmingSprite.get() : swimmingIdleSprite.get();
        } else if (onGround) {
            body = std::fabs(vx) > 0.1f ? walkSprite.get() : idleSprite.get();
        } else {
            body = jumpSprite.get();
            // Restarting on each rising step holds the jump at its beginning, so it plays through
            // only once the fall starts.
            if (vy < 0.f)
                body->resetAnimation();
        }
    }
    currentSprite = body;
    const auto alpha = static_cast<std::uint8_t>(std::clamp(brightness, 0.f, 1.f) * 255.f);
    const float anchorX = getCenterX() + shake;
    // Half a frame above the bottom of the box: with a 48-pixel frame and a 15-pixel box this is y
    // + 15 - 24 = y - 9.
    const float anchorY = y + height - static_cast<float>(body->getFrameHeight()) / 2.f;
    for (Sprite* part : { body, headSprite }) {
        part->setColor(255, 255, 255);
        part->setAlpha(alpha);
        part->setFlipped(facingLeft);
        part->setPosition(anchorX, anchorY);
    }
    if (shooting && shootTimer > 0) {
        // The glow at the mouth brightens and trembles more as the jet nears.
        const float near = 1.f - static_cast<float>(shootTimer) / static_cast<float>(AIM_STEPS);
        maskSprite->setColor(100, 140, 245);
        maskSprite->setAlpha(static_cast<std::uint8_t>(std::clamp(brightness, 0.f, 1.f) * 135.f * near));
        maskSprite->setFlipped(facingLeft);
        const float jitterX = (randomFloat() - 0.5f) * near;
        const float jitterY = (randomFloat() - 0.5f) * near;
        maskSprite->setPosition(anchorX + jitterX, anchorY + jitterY);
    }
    if (!frozen)
        body->animate();
}

void FishMan::draw(sf::RenderTarget& target)
{
    if (currentSprite == nullptr)
        return;
    const std::shared_ptr<Weapon> spear = weapon.lock();
    if (spear && spear->isAttacking() && windUpTimer == 0
        && spear->getCurrentKeyframe() == spear->getFirstActiveKeyframe()) {
        // The lunge leaves five fading afterimages behind it.
        const sf::Vector2f anchor = currentSprite->getPosition();
        const sf::Color colour = currentSprite->getColor();
        for (int b = 5; b >= 1; --b) {
            // At the lunge's 2 pixels a step, copy 1 lies 6 pixels back with alpha 204 and copy 4
            // lies 24 pixels back with alpha 51.
            const float back = -3.f * static_cast<float>(b);
            currentSprite->setPosition(anchor.x + back * vx, anchor.y + back * vy);
            currentSprite->setColor(255, 255, 255);
            currentSprite->setAlpha(static_cast<std::uint8_t>(255 - 51 * b));
            currentSprite->draw(target, sf::RenderStates(sf::BlendAdd));
        }
        // The afterimages borrowed the body's own sprite, so its place, colour and alpha must be
        // put back before the body is drawn.
        currentSprite->setPosition(anchor);
        currentSprite->setColor(colour.r, colour.g, colour.b);
        currentSprite->setAlpha(colour.a);
    }
    currentSprite->draw(target);
    // The test for death is needed: the timers stop when it dies, so one killed just after a shot
    // would otherwise keep its shooting head.
    if (!dead && showsShootingPose()) {
        headSprite->draw(target);
        if (shootTimer > 0 && shooting)
            maskSprite->draw(target, sf::RenderStates(sf::BlendAdd));
    }
}

void FishMan::drawEditorInfo(sf::RenderTarget& target)
{
    const float radius = 125.f;
    sf::CircleShape circle(radius, 30);
    circle.setOrigin(radius, radius);
    circle.setPosition(homeX, homeY);
    circle.setFillColor(sf::Color::Transparent);
    circle.setOutlineColor(sf::Color::Green);
    circle.setOutlineThickness(1.f);
    target.draw(circle);
    const sf::Color colour = returnTimer > 0 ? sf::Color::Red : sf::Color::Green;
    sf::VertexArray line(sf::Lines, 2);
    line[0] = sf::Vertex(sf::Vector2f(x, y), colour);
    line[1] = sf::Vertex(sf::Vector2f(homeX, homeY), colour);
    target.draw(line);
}

std::string FishMan::describeState() const
{
    std::ostringstream text;
    if (dead)
        text << "dead";
    else if (stunTimer > 0)
        text << "stunned " << stunTimer;
    else if (windUpTimer > 0)
        text << "winding up " << windUpTimer;
    else if (thrusting())
        text << "thrusting";
    else if (shooting)
        text << "aiming " << shootTimer;
    else if (returnTimer > 0)
        text << "returning " << returnTimer;
    else if (leaping)
        text << "leaping";
    else if (sightCounter >= ENGAGED)
        text << "engaged " << sightCounter;
    else
        text << "calm " << sightCounter;
    text << (submerged ? " swimming" : " on land");
    return text.str();
}
