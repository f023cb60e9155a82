/*
 * Drives a dart shooter through its wandering, fighting and drawing. On the authority, step adds
 * gravity, lets runAi settle velocity, facing and the shot, moves the body and then picks the
 * sheet; on a client, setEntityState brings in the state and interpolate carries it on without any
 * decisions. The shot is shared between logic and drawing: the frame of the shooting sheet,
 * advanced by updateSprite, tells runAi when the dart leaves and when the shot is over. The sheets
 * exist only after setLevel has been given a level, and until then the shot runs on its timer
 * alone.
 */
#include "monsters/TikiMan.h"

#include "base/Random.h"
#include "base/TileOf.h"
#include "combat/Projectile.h"
#include "entity/StatusEffect.h"
#include "level/Level.h"
#include "level/Tile.h"
#include "monsters/CreatureKit.h"
#include "monsters/ReceivedState.h"
#include "net/events/NetEvent.h"
#include "net/events/ParticleNetEvent.h"
#include "resources/ResourceManager.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Text.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

namespace {

constexpr const char* LAUGH_SOUND = "enemy/branch2/tiki_man_laugh.wav";
constexpr const char* DART_SOUND = "enemy/branch2/tiki_man_shoot_dart.wav";
constexpr const char* HURT_SOUND = "enemy/branch2/tiki_man_hurt.wav";
constexpr const char* DEATH_SOUND = "enemy/branch2/tiki_man_death.wav";

// Frames of the sheets whose count is left to the image, for when the image is not at hand.
constexpr int DEAD_FRAMES = 6;
constexpr int HURT_FRAMES = 2;
constexpr int IDLE_FRAMES = 6;
constexpr int JUMP_FRAMES = 4;
constexpr int SHOOT_FRAMES = 6;
constexpr int WALK_FRAMES = 8;

// The distance used while no target is seen. It fails each "near enough" test and passes the
// TOO_FAR one, so an engaged tiki man without a target in sight keeps walking.
constexpr float FAR = std::numeric_limits<float>::max();

using tiles::tileOf;

} // namespace

TikiMan::TikiMan(float x, float y)
    : SpriteCreature(x, y, EntityType::TIKI_MAN, WIDTH, HEIGHT)
{
    isCreature = true;
    dropsStuckProjectiles = true;
    solid = true;
    removeWhenDead = false;
    experienceValue = 3;
    // A virtual call from a constructor reaches this class's own version, so these are the tiki
    // man's values even if a class were derived from it.
    initSprites();
}

TikiMan::~TikiMan() = default;

void TikiMan::initSprites()
{
    const bool champion = championLevel > 0;
    hp = maxHp = (champion ? 150.f : 40.f) * hpMultiplier;
    strengthBonus = static_cast<std::int32_t>((champion ? 5.f : 3.f) * damageMultiplier);
    fireResistance = champion ? 4 : 2;
    armor = 1;
    speed = TOP_SPEED;
}

bool TikiMan::setChampion(int newChampionLevel)
{
    return becomeChampion(newChampionLevel, "tikiman", true);
}

void TikiMan::setLevel(Level* newLevel)
{
    Monster::setLevel(newLevel);
    if (newLevel == nullptr)
        return;
    const creature::SheetMaker make(*this, 48, 48);
    deadSprite = make("monster/tiki_man/dead.png", -1, 5, false, DEAD_FRAMES);
    hurtSprite = make("monster/tiki_man/hurt.png", -1, 5, true, HURT_FRAMES);
    idleSprite = make("monster/tiki_man/idle.png", -1, 5, true, IDLE_FRAMES);
    jumpSprite = make("monster/tiki_man/jump.png", -1, 5, false, JUMP_FRAMES);
    shootSprite = make("monster/tiki_man/shoot.png", -1, 5, false, SHOOT_FRAMES);
    walkSprite = make("monster/tiki_man/walk.png", 8, 3, true, WALK_FRAMES);
    // currentSprite is a plain pointer into the sheets owned here. Making new sheets destroys the
    // former ones, so it must be set again in the same call.
    currentSprite = idleSprite.get();
}

bool TikiMan::isStunned() const
{
    return hasStatusEffect(STATUS_STUNNED);
}

bool TikiMan::floorAt(int column, int row) const
{
    return creature::floorAt(level, column, row);
}

// ---- The authority's step ----

void TikiMan::step()
{
    ++stepCounter;
    // Gravity has to come before runAi, which sets vy outright during a wall jump. Added
    // afterwards, it would eat into the climb in each step.
    vy += getGravity();
    if (dead) {
        targetable = false;
        solid = false;
        if (onGround)
            vx *= 0.9f;
    } else {
        runAi();
    }
    creature::walkInCredits(*this);
    x += vx;
    y += vy;
    updateSprite();
    Monster::step();
}

// Looks at the ground and the target, counts the timers, then takes one of four courses: stunned,
// laughing, calm or engaged. The wall jump and the shot are carried on after that, whichever
// course was taken.
void TikiMan::runAi()
{
    if (brightness > 0.01f)
        activated = true;
    // The probes lie one pixel below the feet and one pixel beyond each side, so a ledge is
    // noticed before the body is over it.
    const int footRow = tileOf(y + height + 1.f);
    const bool groundLeft = floorAt(tileOf(x - 1.f), footRow);
    const bool groundRight = floorAt(tileOf(x + width + 1.f), footRow);

    requestRetarget(240.f, true, {});
    const bool visible = target && canSeeTarget(target, 20);
    float distance = FAR;
    float ux = 0.f;
    if (visible) {
        const float dx = target->getCenterX() - getCenterX();
        const float dy = target->getCenterY() - getCenterY();
        distance = std::hypot(dx, dy);
        // A target on the very same centre would mean a division by zero. Only the sign of ux is
        // used below, so the undivided value serves as well.
        ux = distance < 1e-9f ? dx : dx / distance;
    }

    if (laughTimer > 0)
        --laughTimer;
    else if (laughCooldown > 0)
        --laughCooldown;
    if (hurtTimer > 0)
        --hurtTimer;
    if (facingTimer > 0)
        --facingTimer;
    if (shotCooldown > 0)
        --shotCooldown;

    const float facing = facingLeft ? -1.f : 1.f;
    if (isStunned()) {
        if (onGround)
            vx *= 0.8f;
        if (shooting)
            endShot();
    } else if (laughTimer > 0) {
        // A laugh lasts half its timer.
        --laughTimer;
        if (onGround)
            vx *= 0.6f;
    } else if (sightCounter < ENGAGED && !shooting) {
        // Steps in sight add up: losing the target does not lower the count in this course, so
        // several short glimpses can engage it as well as one long one.
        if (visible && distance < SIGHT_RANGE)
            ++sightCounter;
        if (onGround && activated) {
            if (walkTimer > 0) {
                vx = std::clamp(vx + 0.1f * facing, -1.f, 1.f);
                --walkTimer;
                const bool wall = facingLeft ? hitWallLeft : hitWallRight;
                const bool ledge = !(facingLeft ? groundLeft : groundRight);
                // facingTimer allows one turn in 40 steps. Without it, a tiki man on a ledge or
                // between walls could flip in each step.
                if ((wall || ledge) && facingTimer == 0) {
                    walkTimer = 0;
                    facingLeft = !facingLeft;
                    facingTimer = FACING_STEPS;
                    pauseTimer = randomInt() % 31 + 60;
                } else {
                    if ((wall || ledge) && (hitWallLeft || hitWallRight))
                        vx = 0.1f * facing;
                    if (walkTimer == 0)
                        pauseTimer = randomInt() % 31 + 60;
                }
            } else if (pauseTimer > 0) {
                --pauseTimer;
                vx *= 0.8f;
            } else {
                walkTimer = randomInt() % 121 + 60;
            }
        }
    } else {
        // In sight the count is held at 360, and out of sight or range it falls by one a step.
        // After 300 such steps it reaches 60 and drops to 0, so the full 60 steps of watching are
        // needed to engage it again.
        if (visible && distance < SIGHT_RANGE) {
            sightCounter = SIGHT_HOLD;
        } else if (sightCounter > 0 && --sightCounter == ENGAGED) {
            sightCounter = 0;
        }

        bool tooClose = false;
        // Cornered: it keeps the side on which it last looked at the target, instead of turning
        // away, until the target is on the other side.
        if (facingLocked) {
            facingLeft = rememberedFacingLeft;
            if ((ux < 0.f) != rememberedFacingLeft)
                facingLocked = false;
        } else {
            if (facingTimer == 0 && !shooting) {
                if (visible) {
                    facingLeft = ux < 0.f;
                    rememberedFacingLeft = facingLeft;
                }
                facingTimer = FACING_STEPS;
            }
            // On a one-way platform above its target, it drops through.
            if (onGround && !isOnGround() && target && target->y > y + height) {
                onGround = false;
                vy = previousVy;
                y += 2.f;
            }
            // This overrides the timed turn above in each step, so that the walking below, which
            // follows facingLeft, carries it away from a near target and towards a far one.
            if (distance < TOO_CLOSE) {
                facingLeft = ux > 0.f;
                tooClose = true;
            }
        }

        if (shooting || hurtTimer > 0) {
            if (onGround)
                vx *= 0.9f;
        } else if (distance < TOO_CLOSE || distance > TOO_FAR || !visible) {
            // From rest the speed goes up by 0.2 a step and is capped at 1.5 in the eighth step.
            vx = facingLeft ? std::max(vx - 0.2f, -TOP_SPEED) : std::min(vx + 0.2f, TOP_SPEED);
            if (onGround && ((vx < 0.f && hitWallLeft) || (vx > 0.f && hitWallRight))) {
                // Backed into the same spot of a wall twice: it stops turning away until the target passes it.
                if (tooClose && std::fabs(x - wallSpotX) < 2.f)
                    facingLocked = true;
                // The spot is noted only when a jump begins. wallSpotY must keep the starting
                // height, as the rise is measured from it.
                if (!wallJumping) {
                    wallSpotX = x;
                    wallSpotY = y;
                    wallJumping = true;
                    stepCounter = 0;
                }
            }
        } else if (laughCooldown == 0 && onGround) {
            if (level != nullptr && !isClientSide)
                level->playSound(getCenter(), NetEvent::NO_ORIGINATOR, LAUGH_SOUND);
            laughTimer = LAUGH_STEPS;
            laughCooldown = LAUGH_COOLDOWN_STEPS;
            facingLeft = ux < 0.f;
        }

        // shotCooldown stays at zero from the start of a shot until endShot, so this runs
        // throughout the aim and keeps it turned to the target, even one so close that it would
        // otherwise back away.
        if (shotCooldown == 0 && visible && !facingLocked && laughTimer == 0) {
            facingLeft = ux < 0.f;
            if (!shooting) {
                shootTimer = AIM_STEPS;
                shooting = true;
                dartFired = false;
                if (shootSprite)
                    shootSprite->resetAnimation();
            }
        }
    }

    if (wallJumping) {
        // Set anew in each step, so the climb keeps an even speed against gravity. The small
        // upward speed at its end lets gravity take over almost at once.
        vy = WALL_JUMP_SPEED;
        if (hitCeiling || wallSpotY - y >= WALL_JUMP_RISE) {
            wallJumping = false;
            vy = -0.1f;
        }
    }

    if (shooting) {
        if (shootTimer > 0)
            --shootTimer;
        // The dart comes before the test for the end, so a sheet that finishes in this very step
        // still lets it go. Without sheets both happen in the same step, once shootTimer is zero.
        if (atDartFrame() && !dartFired)
            fireDart();
        if (shotFinished())
            endShot();
    }
}

bool TikiMan::atDartFrame() const
{
    // Without its sheets (no level) the dart leaves when the aim has run out.
    return shootSprite ? shootSprite->getFrame() >= DART_FRAME : shootTimer == 0;
}

bool TikiMan::shotFinished() const
{
    return shootSprite ? shootSprite->isFinished() : dartFired;
}

void TikiMan::fireDart()
{
    // Set before the early return: without a level shotFinished relies on it, and with a sheet it
    // stops a second dart, since the frame test stays true for the rest of the shot.
    dartFired = true;
    if (level == nullptr || isClientSide)
        return;
    const float s = championLevel > 0 ? 4.f : 3.f;
    // One point either way around the bonus: at a damage multiplier of 1, 2 to 4 for an ordinary
    // tiki man and 4 to 6 for a champion.
    const int damage = strengthBonus + randomInt() % 3 - 1;
    const auto dart = std::make_shared<Projectile>(getCenterX() + (facingLeft ? -10.f : 10.f), getCenterY(),
        facingLeft ? -s : s, 0.f, Projectile::TIKI_DART, team, damage, static_cast<int>(DamageType::PHYSICAL), nullptr,
        Projectile::DEFAULT_TARGET_RANGE, nullptr, nullptr);
    std::shared_ptr<Entity> added = dart;
    level->addEntity(added);
    // A champion's dart may glance off the tiles once.
    dart->bounceLimit = championLevel > 0 ? 1 : 0;
    level->playSound(getCenter(), NetEvent::NO_ORIGINATOR, DART_SOUND);
}

void TikiMan::endShot()
{
    shooting = false;
    shootTimer = 0;
    // A shot cut short by a stun leaves its sheet halfway, so the sheet is marked as finished here
    // too.
    if (shootSprite)
        shootSprite->setFinished(true);
    shotCooldown = randomInt() % 61 + 30;
}

// ---- Contacts and hits ----

void TikiMan::doCollision(const std::shared_ptr<Entity>& other)
{
    // No harm by touch; something above its head stops its climb.
    if (wallJumping && other && other->getCenterY() < y)
        wallJumping = false;
}

int TikiMan::hurt(DamageInfo& info)
{
    // Champions ignore saw blades and pendulum axes. Returning before takeHurt means no loss of
    // health, no sound and no hurt timer.
    if (championLevel > 0 && info.source
        && (info.source->type == EntityType::SAW_BLADE || info.source->type == EntityType::PENDULUM_AXE))
        return 0;
    const int result = creature::takeHurt(*this, info);
    if (result != 1)
        return result;
    if (level != nullptr && !isClientSide) {
        int count = 2;
        if (dead) {
            // takeHurt has already settled whether this hit killed. A death throws 27 particles
            // instead of 2 and has its own sound; a living one stays silent for poison and for
            // damage of 1 or less.
            count = 27;
            level->playSound(getCenter(), NetEvent::NO_ORIGINATOR, DEATH_SOUND);
        } else if (info.damage > 1 && info.type != DamageType::POISON) {
            level->playSound(getCenter(), NetEvent::NO_ORIGINATOR, HURT_SOUND);
        }
        creature::addBurst(*this, 0, count);
    }
    // Besides showing the hurt sheet, this keeps an engaged tiki man from walking for 30 steps.
    hurtTimer = HURT_STEPS;
    return 1;
}

void TikiMan::stun()
{
    inflictStatusEffect(STATUS_STUNNED, STUN_STEPS, 1.f, nullptr);
}

void TikiMan::applyPhysics()
{
    updateSprite();
    Unit::applyPhysics();
}

// ---- Client copy ----

void TikiMan::interpolate()
{
    ++stepCounter;
    if (dead) {
        targetable = false;
        solid = false;
        if (onGround)
            vx *= 0.9f;
    }
    if (shootTimer > 0)
        --shootTimer;
    if (laughTimer > 0)
        --laughTimer;
    x += vx;
    y += vy;
    updateSprite();
}

EntityState& TikiMan::getEntityState()
{
    EntityState& out = Unit::getEntityState();
    std::uint32_t flags = 0;
    // The order of these calls is the layout of the word. setEntityState must read stance,
    // shooting, hurt and stun in the same order, so a new flag has to be added to both.
    creature::FlagWriter(flags)
        .stance(*this)
        .bit(shooting)
        .running(hurtTimer)
        .bit(isStunned());
    out.flags = flags;
    std::uint32_t timers = 0;
    creature::FlagWriter(timers).byte(0, shootTimer).byte(1, laughTimer);
    out.flags2 = timers;
    return out;
}

void TikiMan::setEntityState(const EntityState& received)
{
    if (!creature::takesState(*this, received, "TikiMan::setEntityState", refusalLogged))
        return;
    Unit::setEntityState(received);
    creature::FlagReader flags(received.flags);
    flags.stance(*this);
    const bool shootingNow = flags.bit();
    // Compared before shooting is overwritten, so the sheet restarts only when a shot begins and
    // not with each state received during it.
    if (shootingNow && !shooting && shootSprite)
        shootSprite->resetAnimation();
    shooting = shootingNow;
    flags.running(hurtTimer, 60);
    const bool stunnedNow = flags.bit();
    // Only a change is acted on, so states that repeat the same stun do not inflict it again.
    if (stunnedNow && !isStunned())
        inflictStatusEffect(STATUS_STUNNED, 60, 1.f, nullptr);
    else if (!stunnedNow && isStunned())
        removeStatusEffect(STATUS_STUNNED);
    // The copy counts its laugh down itself: a later state only starts a laugh or ends one.
    const std::int32_t laugh = creature::FlagReader(received.flags2).byte(1);
    if (laugh > laughTimer || laugh == 0)
        laughTimer = laugh;
}

// ---- Drawing ----

void TikiMan::updateSprite()
{
    if (!idleSprite)
        return;
    Sprite* sprite = idleSprite.get();
    float scaleY = 1.f;
    if (dead) {
        sprite = onGround ? deadSprite.get() : jumpSprite.get();
    } else if (hurtTimer > 0 || isStunned()) {
        sprite = hurtSprite.get();
    } else if (shooting) {
        // A hit in mid-shot shows the hurt sheet for a while. Coming back starts the shooting
        // sheet from its first frame, and since atDartFrame reads that frame, a dart not yet fired
        // is put off too.
        if (currentSprite != shootSprite.get())
            shootSprite->resetAnimation();
        sprite = shootSprite.get();
    } else if (onGround) {
        if (laughTimer > 0) {
            // A pulsing laugh.
            scaleY = 1.f + static_cast<float>(laughTimer % 15) * 0.01f;
        } else if (std::fabs(vx) > 0.1f) {
            sprite = walkSprite.get();
            sprite->setTicksPerFrame(sightCounter < ENGAGED ? 3 : 1);
        }
    } else {
        sprite = jumpSprite.get();
        // Restarted in each rising step, the jump sheet stays at its beginning and plays on only
        // once it falls.
        if (vy < 0.f)
            sprite->resetAnimation();
    }
    currentSprite = sprite;
    const float shake = !dead && isStunned() ? randomFloat() * 2.f - 1.f : 0.f;
    sprite->setColor(255, 255, 255);
    sprite->setAlpha(static_cast<std::uint8_t>(std::clamp(brightness, 0.f, 1.f) * 255.f));
    sprite->setFlipped(facingLeft);
    sprite->setScale(facingLeft ? -1.f : 1.f, scaleY);
    // The centre is placed half the scaled height above the feet, so the pulsing laugh stretches
    // upwards and the feet stay on the ground. A frame 48 high sits 24 above them, and at a scale
    // of 1.1 it sits 26.4 above.
    sprite->setPosition(getCenterX() + shake, y + height - static_cast<float>(sprite->getFrameHeight()) / 2.f * scaleY);
    sprite->setPaused(frozen);
    // The aim holds the raised blowpipe until the dart is due.
    const bool aiming = sprite == shootSprite.get() && shootTimer > 0 && sprite->getFrame() >= AIM_FRAME;
    if (!frozen && !aiming)
        sprite->animate();
}

void TikiMan::drawEditorInfo(sf::RenderTarget& target)
{
    sf::Font* font = ResourceManager::getDefaultFont();
    if (font == nullptr)
        return;
    sf::Text text(std::to_string(stepCounter), *font, 8);
    text.setPosition(x, y);
    text.setScale(0.5f, 0.5f);
    target.draw(text);
}

std::string TikiMan::describeState() const
{
    std::ostringstream text;
    if (dead)
        text << "dead";
    else if (isStunned())
        text << "stunned";
    else if (shooting)
        text << (dartFired ? "shooting" : "aiming ") << (dartFired ? "" : std::to_string(shootTimer));
    else if (wallJumping)
        text << "wall-jumping";
    else if (laughTimer > 0)
        text << "laughing " << laughTimer;
    else if (sightCounter >= ENGAGED)
        text << "engaged " << sightCounter;
    else
        text << "calm " << sightCounter;
    if (facingLocked)
        text << " cornered";
    return text.str();
}
