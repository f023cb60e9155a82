/*
 * Runs the slimes: waiting, hopping, charging, and the extras of each kind, such as bouncing, fire
 * trails, lightning or hiding in the ceiling. The authority's step() and a client's interpolate()
 * share one simulation, which picks a target, lets the behaviour set the speed, moves the body,
 * applies the kind's effects and chooses the sprite. Stats are worked out from the kind when the
 * slime enters a level, becomes a champion or receives its first state. Contacts and hits feed
 * back through the charge, stagger and jump timers, which the behaviour reads on a later step and
 * which are also replicated.
 */
#include "monsters/Slime.h"

#include "base/Log.h"
#include "base/Random.h"
#include "combat/Projectile.h"
#include "combat/SpellEntity.h"
#include "combat/Weapon.h"
#include "entity/StatusEffect.h"
#include "level/Level.h"
#include "monsters/CreatureKit.h"
#include "player/Player.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/RenderStates.hpp>

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

constexpr std::uint8_t NO_PLAYER = 4;
constexpr std::int32_t TREASURE_KEY = 1;
constexpr int SPELL_FIRE_WALK = 10;
constexpr std::uint8_t PROJECTILE_ELEC_ARC = 17;
constexpr std::uint8_t PROJECTILE_EMBER = 29;
constexpr int BLOOD_KIND = 1;
// Largest box a purple slime's state may give it (a whole column of a tall level).
constexpr float MAX_BOX = 4096.f;

// A speed towards one side, raised by `step` but never past `limit` by this push.
float pushTowards(float v, bool right, float step, float limit)
{
    // With a limit of 0.2 and a step of 0.04, 0.19 becomes 0.2, while 1.0 from a jump stays 1.0.
    // The push never slows a body that is already faster.
    if (right)
        return v < limit ? std::min(v + step, limit) : v;
    return v > -limit ? std::max(v - step, -limit) : v;
}

} // namespace

const char* const Slime::PALETTES[PALETTE_COUNT] = { "red", "orange", "yellow", "default", "blue", "purple" };

Slime::Slime(float x, float y, Level* forLevel, std::int32_t requestedKind)
    : SpriteCreature(x, y, EntityType::SLIME, WIDTH, HEIGHT)
{
    experienceValue = 3;
    facingLeft = randomInt() % 2 != 0;
    targetRight = randomInt() % 2 != 0;
    // The first wait is 80 to 200 steps, so slimes made together do not jump in unison.
    jumpTimer = randomInt() % 121 + 80;
    clientSimulated = true;
    if (requestedKind < 0 || requestedKind >= KIND_COUNT) {
        LOG(L_ERROR) << "Slime::Slime"
                     << ": no slime kind " << requestedKind << ", making a plain one";
        requestedKind = PLAIN;
    }
    // Only a plain slime can turn into another kind, and only when a level is given that is not a
    // slimy one. The chance is 1 in 10,000 for a prismatic slime, and failing that 1 in 1,000 for
    // one of the kinds 1 to 5. An explicitly requested kind is kept.
    if (forLevel != nullptr && forLevel->levelFeel != Level::FEEL_SLIMY && requestedKind == PLAIN) {
        if (randomCanonical() < 0.0001f)
            requestedKind = PRISMATIC;
        else if (randomCanonical() < 0.001f)
            requestedKind = 1 + randomInt() % 5;
    }
    kind = requestedKind;
}

Slime::~Slime() = default;

// Sets the stats in layers: common values, then the kind, then new game plus, then champion. Each
// call starts again from the base values, so the factors do not pile up, but it also refills hp.
void Slime::initSprites()
{
    const float H = hpMultiplier;
    const float D = damageMultiplier;
    hp = maxHp = 9.f * H;
    damageMin = static_cast<std::int32_t>(D * 3.f);
    damageMax = static_cast<std::int32_t>(D * 5.f);
    speed = 0.2f;
    jumpMin = 80;
    jumpMax = 200;
    switch (kind) {
    case PURPLE:
        paletteIndex = 5;
        poisonResistance = 3;
        hideInCeiling();
        break;
    case RED:
        paletteIndex = 0;
        speed = 0.34f;
        damageMax = static_cast<std::int32_t>(D * 5.f) + 2;
        fireResistance = 3;
        break;
    case ORANGE:
        paletteIndex = 1;
        break;
    case YELLOW:
        paletteIndex = 2;
        electricResistance = 3;
        break;
    case BLUE:
        paletteIndex = 4;
        speed = 0.16f;
        coldResistance = 3;
        break;
    case PRISMATIC:
        // No palette is set here, because kindEffects() moves it on with each step. With a damage
        // multiplier of 1 the range is 9 to 20.
        speed = 1.8f;
        damageMin = static_cast<std::int32_t>(D * 3.f) * 3;
        damageMax = static_cast<std::int32_t>(D * 5.f) * 4;
        forceFactor = 0.05f;
        mass = 0.f;
        hp = maxHp = 100.f * H;
        fireResistance = coldResistance = electricResistance = poisonResistance = 2;
        break;
    default:
        paletteIndex = 3;
        break;
    }
    // Scales whatever the kind has set: a plain slime's 9 hp becomes 27 and its speed 0.2 becomes
    // 0.28. The shorter jump bounds give waits of 40 to 99 steps.
    if (newGamePlus) {
        damageMin *= 2;
        damageMax *= 2;
        hp = maxHp = hp * 3.f;
        jumpMin = 40;
        jumpMax = 100;
        speed *= 1.4f;
    }
    // These values replace the damage and hp set above and do not multiply them, while the speed
    // and jump waits stay as they are.
    if (championLevel > 0) {
        damageMin = static_cast<std::int32_t>(D * 5.f);
        damageMax = static_cast<std::int32_t>(D * 9.f);
        hp = maxHp = 46.f * H;
    }
}

// Turns the slime into a trigger: its box fills the open column of tiles it is in, without being
// solid or able to be hurt, so that doCollision() sees a player who passes anywhere below.
void Slime::hideInCeiling()
{
    solid = false;
    collidesWithTiles = false;
    invulnerable = true;
    depth = -20;
    // Aligns the box to its tile column, 3 pixels in. With x 50 and width 10 the centre is 55, in
    // column 3, so x becomes 51.
    x = 16.f * std::floor((x + width / 2.f) / 16.f) + 3.f;
    if (level == nullptr)
        return;
    const int column = static_cast<int>(std::floor(getCenterX() / 16.f));
    const int row = static_cast<int>(std::floor(getCenterY() / 16.f));
    int top = row;
    // Climbs to the tile under the first solid one, or to the top row of the level. The loop below
    // does the same downwards.
    while (top > 0 && !level->isTileSolid(column, top - 1))
        --top;
    int bottom = row;
    while (bottom < level->height - 1 && !level->isTileSolid(column, bottom + 1))
        ++bottom;
    y = static_cast<float>(top * 16);
    // Both end rows belong to the box: rows 2 to 6 give a y of 32 and a height of 80.
    height = static_cast<float>((bottom - top + 1) * 16);
}

// The parameter hides the member of the same name, so level here is the champion's rank and not
// the map.
bool Slime::setChampion(int level)
{
    championLevel = level;
    setPalette("slime", level > 0 ? "champion" : "default");
    initSprites();
    // Marks the kind's palette as already applied. Otherwise updateSprite() would see a difference
    // and paint over the champion colours. It must follow initSprites(), which sets paletteIndex.
    appliedPalette = paletteIndex;
    return true;
}

void Slime::setLevel(Level* newLevel)
{
    Monster::setLevel(newLevel);
    if (newLevel == nullptr)
        return;
    // The sprites get only a weak reference, so they do not keep their owner alive.
    // shared_from_this() needs the slime to be held by a shared_ptr already.
    const std::weak_ptr<SpriteEntityInterface> owner = std::static_pointer_cast<Entity>(shared_from_this());
    standSprite = std::make_unique<Sprite>("monster/slime/stand.png", 16, 16, 4, 10, 0.f, 3.5f, true, false, owner);
    walkSprite = std::make_unique<Sprite>("monster/slime/walk.png", 16, 16, 6, 5, 0.f, 3.5f, true, false, owner);
    jumpSprite = std::make_unique<Sprite>("monster/slime/jump.png", 16, 16, 3, 10, 0.f, 3.5f, true, false, owner);
    currentSprite = standSprite.get();
    // Comes after the base class has taken the level, because a purple slime measures its column
    // in the level's tiles.
    initSprites();
}

// ---- Steps ----

void Slime::step()
{
    simulate(false);
}

void Slime::interpolate()
{
    simulate(true);
}

// One step for either side. A client moves and draws the slime but leaves before Monster::step();
// lines that depend on `client` mark what only one side decides.
void Slime::simulate(bool client)
{
    if (attackPose > 0)
        --attackPose;
    ++stepCounter;

    if (kind == PURPLE) {
        if (client && isHidden()) {
            // A drip from the ceiling now and then.
            if (stepCounter % 200 == 0 && level != nullptr)
                level->addParticle(x + randomCanonical() * width, y, BLOOD_KIND, 0, false);
            updateSprite();
            return;
        }
        if (!client) {
            // While hidden it neither seeks targets nor falls, and the base step is skipped as
            // well.
            if (isHidden()) {
                updateSprite();
                return;
            }
            // After dropping, it passes through tiles until it is clear of solid ones. Turning
            // collisions on earlier would catch it inside the ceiling.
            if (!collidesWithTiles && !isNearSolid(0.f)) {
                collidesWithTiles = true;
                invulnerable = false;
                depth = 3;
            }
        }
    }

    requestRetarget(240.f, true, {});
    const bool sees = target && canSeeTarget(target, 8);
    // The sum of the horizontal and vertical distances between the centres. Without a target the
    // large value fails the later range tests.
    const float distance = target
        ? std::fabs(target->getCenterX() - getCenterX()) + std::fabs(target->getCenterY() - getCenterY())
        : 99999.f;

    // Above 0 means idle. Seeing the target takes a positive value straight to 0, so the slime
    // acts in this very step, and then lowers it by 20 a step to -200. Unseen, it climbs by 1 a
    // step: from -200 it takes 201 steps to go idle again.
    if (sees && aggression > -200) {
        aggression = aggression > 0 ? 0 : std::max(aggression - 20, -200);
    } else if (!sees && aggression < 40) {
        ++aggression;
    }
    if (staggerTimer > 0)
        --staggerTimer;
    // Read before wasOnGround is renewed near the end of the step, so it is true for the first
    // grounded step only.
    const bool landing = onGround && !wasOnGround;
    if (onGround && !(kind == ORANGE && landing))
        vx *= 0.95f;

    behave(client, sees);

    // A client takes the side from the replicated facing, while the authority compares positions.
    if (client) {
        targetRight = !facingLeft;
    } else if (target) {
        targetRight = getCenterX() <= target->getCenterX();
        // Within 4 pixels the slime stops steering, which keeps it from jittering around the
        // target's centre.
        targetFar = std::fabs(target->getCenterX() - getCenterX()) > 4.f;
    }

    const float gravity = getGravity();
    // Water adds drag, cuts gravity to two thirds and limits the fall to four times gravity.
    if (inWater) {
        vx *= 0.95f;
        vy += gravity * 2.f / 3.f;
        vy = std::min(vy, 4.f * gravity);
    } else {
        vy += gravity;
    }
    if (!client && creditsMode) {
        vx = 1.5f;
        facingLeft = false;
    }
    // Speed set by the behaviour counts in this step. The bounces below change it after the move
    // and show from the next step on.
    x += vx;
    y += vy;
    updateHitCooldowns();

    if (!client && championLevel > 0) {
        // A champion rebounds twice at full speed after a hard landing. The speed along the ground
        // comes from lastVx, because friction has already reduced vx.
        if (onGround && !wasOnGround && bounceCount < 2 && previousVy > 1.f) {
            vx = lastVx;
            vy = -previousVy;
            ++bounceCount;
        }
        // Two grounded steps in a row end the bouncing and make it solid again; until then it is
        // not solid.
        if (onGround && wasOnGround) {
            solid = true;
            bounceCount = 0;
        } else {
            solid = false;
        }
    }

    // Must run before lastVx is overwritten, since the orange bounce restores the speed of the
    // step before.
    kindEffects(client, sees, distance, landing);
    wasOnGround = onGround;
    lastVx = vx;
    stepLightning(sees, distance);

    updateSprite();
    if (client)
        return;
    Monster::step();
    // Cleared once the behaviour has read it, so a boulder has to touch again to block a later
    // wind-up.
    boulderBlocked = false;
}

// The states exclude each other in this order: idle or stunned, winding up, dashing, in the air,
// on the ground. The first that applies ends the call.
void Slime::behave(bool client, bool sees)
{
    if (aggression > 0 || staggerTimer > 0 || stunned) {
        // A stagger cancels a charge and also clears its cooldown; plain idleness leaves both
        // alone.
        if (staggerTimer > 0 || stunned) {
            windUp = 0;
            dashTimer = 0;
            chargeCooldown = 0;
        }
        // A jump that was close is put off while idle: the timer climbs back towards 80, so a
        // crouch is undone.
        if (jumpTimer >= 1 && jumpTimer <= 79)
            ++jumpTimer;
        return;
    }
    if (windUp > 0) {
        --windUp;
        vx *= 0.95f;
        facingLeft = chargeLeft;
        // Running up against a boulder calls the charge off, with a short cooldown of 30 in place
        // of the 150 after a dash.
        if (boulderBlocked) {
            windUp = 0;
            chargeCooldown = 30;
        } else if (windUp == 0) {
            if (!client && level != nullptr)
                level->playSound(getCenter(), NO_PLAYER, "enemy/act1/slime_charge.wav");
            dashTimer = DASH_STEPS;
            // A champion leaps, slower but without the dash's braking, and others shoot along the
            // ground at 7.
            if (championLevel > 0) {
                vy = -2.f;
                vx = chargeLeft ? -3.f : 3.f;
            } else {
                vx = chargeLeft ? -7.f : 7.f;
            }
        }
        return;
    }
    if (dashTimer > 0) {
        facingLeft = chargeLeft;
        // Strong braking makes the dash a short burst: 7, 5.6, 4.48 and so on, on top of the
        // ground friction from simulate().
        if (championLevel == 0)
            vx *= 0.8f;
        if (--dashTimer == 0)
            chargeCooldown = 150;
        return;
    }
    if (!onGround) {
        vx = pushTowards(vx, targetRight, 0.016f, speed);
        return;
    }

    // Counts only on the ground and outside wind-up and dash, so time in the air does not bring
    // the next charge closer.
    if (chargeCooldown > 0)
        --chargeCooldown;
    if (targetFar) {
        facingLeft = !targetRight;
        vx = pushTowards(vx, targetRight, 0.04f, speed);
    }
    // Only a plain slime charges. The target must be in sight, with its feet within 2 pixels of
    // the slime's and its centre less than 48 away, and the jump must not be about to start. Even
    // then the chance is 1 in 20 per step.
    if (kind == PLAIN && sees && chargeCooldown == 0 && target
        && std::fabs((y + height) - (target->y + target->height)) <= 2.f
        && std::fabs(getCenterX() - target->getCenterX()) < 48.f && jumpTimer > 30
        && (championLevel == 0 || wasOnGround) && randomInt() % 20 == 0) {
        windUp = WIND_UP_STEPS;
        if (!client)
            chargeLeft = getCenterX() > target->getCenterX();
        return;
    }
    if (jumpTimer > 0) {
        // The last steps before a jump are a crouch: it stands still and turns to the target.
        // Earlier, a wall at its side makes the wait run twice as fast, from 100 to 98 in one
        // step.
        const bool crouching = jumpTimer < 30;
        --jumpTimer;
        if (crouching) {
            vx = 0.f;
            facingLeft = !targetRight;
        } else if (hitWallLeft || hitWallRight) {
            if (jumpTimer > 0)
                --jumpTimer;
        }
    }
    if (jumpTimer == 0)
        jump(client);
}

void Slime::jump(bool client)
{
    facingLeft = !targetRight;
    // With the target wholly below its feet, a slime on a platform shifts down 2 pixels to drop
    // through it and does not jump up.
    if (target && target->y > y + height && onPlatform) {
        y += 2.f;
    } else if (target && y > target->y) {
        vy = inWater ? -3.24f : -3.6f;
    } else {
        // A level or lower target gets a hop of random height, between -1 and -3.6.
        vy = -1.f - 2.6f * randomCanonical();
        if (inWater)
            vy *= 0.9f;
    }
    // Faster than the walking speed of most kinds. pushTowards() leaves it alone in the air, so
    // the hop keeps its reach.
    vx = targetRight ? 1.f : -1.f;
    // Gives 80 to 199 with the normal bounds. The minimum of 1 prevents a remainder by zero if the
    // bounds are equal.
    jumpTimer = randomInt() % std::max(jumpMax - jumpMin, 1) + jumpMin;
    if (!client && level != nullptr)
        level->playSound(getCenter(), NO_PLAYER, "enemy/act1/slime_move_slosh.wav");
}

void Slime::kindEffects(bool client, bool sees, float distance, bool landing)
{
    if (kind == PRISMATIC)
        paletteIndex = (paletteIndex + 1) % PALETTE_COUNT;
    // Fire comes at most every tenth step, and only from a red slime moving on dry ground. The
    // last test leaves out step() when it runs on a client, so interpolate() alone makes the fire
    // there.
    if (kind == RED && onGround && !inWater && std::fabs(vx) > 0.2f && stepCounter % 10 == 0 && level != nullptr
        && (client || !isClientSide)) {
        std::shared_ptr<Entity> fire = std::make_shared<SpellEntity>(
            SPELL_FIRE_WALK, team, getCenterX() - 5.f, y + height - 2.f, facingLeft, shared_from_this());
        level->addEntity(fire);
    }
    // Keeps its sideways speed and returns 80 percent of the fall: landing at 3 sends it up at
    // 2.4. A landing at 1 or slower ends the bouncing.
    if (kind == ORANGE && landing && previousVy > 1.f) {
        vx = lastVx;
        vy = -0.8f * previousVy;
    }
    if (kind == YELLOW && sees && distance < 40.f && lightningCharge == 0 && lightningCooldown == 0)
        lightningCharge = LIGHTNING_STEPS;
}

void Slime::stepLightning(bool sees, float distance)
{
    // Once begun, the charge runs out even if the target leaves. Only the link to the target is
    // checked again at the discharge.
    if (lightningCharge > 0 && --lightningCharge == 0) {
        lightningCooldown = LIGHTNING_STEPS;
        if (level != nullptr) {
            level->electrifyWater(getCenterX(), getCenterY(), 3, 30, 4);
            // A random point in a box three times the slime's width, centred on it. On the ground
            // the arc starts at the feet.
            const float px = x - width + randomCanonical() * 3.f * width;
            const float py = onGround ? y + height : y - height + randomCanonical() * 3.f * height;
            auto arc = std::make_shared<Projectile>(px, py, 0.f, 0.f, PROJECTILE_ELEC_ARC, team, 0,
                static_cast<int>(DamageType::ELECTRIC), nullptr, 32.f, nullptr, nullptr);
            arc->buildArcSegments(4);
            const std::shared_ptr<Entity> arcEntity = arc;
            if (target && sees && distance < 40.f)
                target->attachTargetProjectile(arcEntity);
            attachSourceProjectile(arcEntity);
            std::shared_ptr<Entity> added = arc;
            level->addEntity(added);
        }
    }
    // Also runs in the step of the discharge, so that step already counts towards the cooldown.
    if (lightningCooldown > 0)
        --lightningCooldown;
}

// ---- Contact ----

void Slime::doCollision(const std::shared_ptr<Entity>& other)
{
    if (!other)
        return;
    if (isHidden()) {
        if (other->type == EntityType::PLAYER) {
            // Dropped on by a passing player: out of the ceiling it comes.
            solid = true;
            height = HEIGHT;
            y -= HEIGHT;
        }
        return;
    }
    if (other->type == EntityType::BOULDER && windUp > 0) {
        // Only a boulder on the side it faces, and overlapping it in height, can block the charge.
        const bool ahead = facingLeft ? other->getCenterX() < getCenterX() : other->getCenterX() > getCenterX();
        const bool level_ = other->y < y + height && other->y + other->height > y;
        if (ahead && level_)
            boulderBlocked = true;
    }
    if (frozen || !other->isUnit)
        return;
    if (other->team == team) {
        // Standing on a solid teammate, the slime slides off: if the other's centre is 7 pixels to
        // the right, it moves 1 pixel left.
        if (other->solid && other->y - y > height - 1.f)
            x -= (other->getCenterX() - getCenterX()) / 7.f;
        return;
    }
    const float gravity = getGravity();
    // A plain slime hurts by landing on something, by dashing, or as a champion in the air. The 3
    // pixels allow for a slight overlap, and the test on vy excludes a slime on its way up.
    bool hits = (championLevel > 0 && !onGround) || dashTimer > 0 || (other->y + 3.f > y + height && vy >= -gravity);
    if (!hits && kind != PLAIN)
        hits = true;
    if (!hits)
        return;
    const int cooldown = championLevel > 0 ? 25 : 60;
    const int damage = strengthBonus + randomIntInRange(damageMin, damageMax);
    if (kind != PRISMATIC) {
        if (creature::contactHit(*this, *other, damage, cooldown) != 0)
            attackPose = 15;
        return;
    }
    // The prismatic slime's hits are critical.
    if (dead || level == nullptr || hitCooldowns.count(other) != 0 || !creature::dealsHitsTo(*this, *other))
        return;
    auto* unit = dynamic_cast<Unit*>(other.get());
    if (unit == nullptr)
        return;
    hitCooldowns[other] = cooldown;
    DamageInfo info(damage, static_cast<int>(DamageType::PHYSICAL), true, shared_from_this(), nullptr);
    creature::landHit(*this, *unit, info);
    attackPose = 15;
}

bool Slime::ignoresCollisionWith(const std::shared_ptr<Entity>& other)
{
    // Boulders pass the prismatic slime by.
    return kind == PRISMATIC && other && other->type == EntityType::BOULDER;
}

// ---- Hits ----

int Slime::hurt(DamageInfo& info)
{
    if (isHidden())
        return 0;
    if (kind == PRISMATIC && info.source
        && (info.source->type == EntityType::SPIKES || info.source->type == EntityType::SPIKE_TRAP)) {
        // Spikes stop its fall and do nothing else. The hit is not handed on with damage 0: the armour rule
        // would make a PHYSICAL hit at least 1.
        vy = 0.f;
        return 0;
    }
    const int result = Unit::hurt(info);
    // Any result other than 1 goes back unchanged, so nothing below reacts to it.
    if (result != 1)
        return result;
    if (dead)
        onDeath(false);
    // A hit breaks off the charge and costs the full cooldown.
    if (windUp > 0 || dashTimer > 0) {
        windUp = 0;
        dashTimer = 0;
        chargeCooldown = 150;
    }
    if (kind == BLUE && info.source && info.source->type == EntityType::WEAPON) {
        // A blue slime freezes the hand that struck it.
        const auto* weapon = dynamic_cast<const Weapon*>(info.source.get());
        // A thrown weapon freezes nobody, since no hand holds it at the moment of the hit.
        if (weapon != nullptr && weapon->parent && !weapon->thrown) {
            const bool toClient = isServerSide && weapon->parent->type == EntityType::PLAYER;
            if (toClient)
                weapon->parent->inflictStatusEffectNetworked(true, STATUS_FROZEN, 60, 1.f);
            else
                weapon->parent->inflictStatusEffect(STATUS_FROZEN, 60, 1.f, nullptr);
        }
    }
    if (kind == RED) {
        if (level != nullptr && !isClientSide) {
            const int embers = 1 + randomInt() % 3;
            for (int i = 0; i < embers; ++i) {
                // One to three embers fly upwards and take half of the slime's own speed with
                // them.
                auto ember = std::make_shared<Projectile>(getCenterX(), getCenterY(),
                    randomFloatInRange(-0.5f, 0.5f) + vx * 0.5f, randomFloatInRange(-2.f, -1.5f) + vy * 0.5f,
                    PROJECTILE_EMBER, team, 1, static_cast<int>(DamageType::FIRE), nullptr, 32.f, nullptr, nullptr);
                attachSourceProjectile(ember);
                std::shared_ptr<Entity> added = ember;
                level->addEntity(added);
            }
        }
        hurtToggle = !hurtToggle;
        return result;
    }
    // Runs after Unit::hurt() has lowered hp, and not on a client, so the key and the sound come
    // from one side only.
    if (hp <= 0.f && level != nullptr && !isClientSide) {
        if (isBoss)
            level->spawnItem(TREASURE_KEY, getCenterX(), getCenterY());
        level->playSound(getCenter(), NO_PLAYER, "enemy/act1/slime_death.wav");
    }
    creature::onHitLanded(*this, BLOOD_KIND, hp <= 0.f ? 30 : 5, nullptr);
    return result;
}

void Slime::stun()
{
    aggression -= 200;
    staggerTimer = 22;
    // Lifts a crouching slime out of its crouch. At 30 it has to crouch again before it can jump.
    if (jumpTimer >= 1 && jumpTimer <= 29)
        jumpTimer = 30;
}

void Slime::applyPhysics()
{
    if (kind == PURPLE) {
        solid = true;
        // The same release from the ceiling as in simulate(), for callers that run only the
        // physics.
        if (!collidesWithTiles && !isNearSolid(0.f)) {
            collidesWithTiles = true;
            invulnerable = false;
            depth = 3;
        }
    }
    Unit::applyPhysics();
    updateSprite();
    boulderBlocked = false;
}

// ---- Replicated state ----

EntityState& Slime::getEntityState()
{
    EntityState& state = Unit::getEntityState();
    auto byteOf = [](std::int32_t v) { return static_cast<std::uint32_t>(std::clamp(v, 0, 255)); };
    // The low byte keeps the counter's sign: an aggressive slime (-200 at most) must not arrive idle.
    const auto aggressionByte = static_cast<std::uint8_t>(static_cast<std::int8_t>(std::clamp(aggression, -128, 127)));
    // An aggression of -200 is held at -128 and sent as 0x80, which the receiver reads back as
    // negative.
    std::uint32_t flags = aggressionByte;
    flags |= byteOf(jumpTimer) << 8;
    flags |= static_cast<std::uint32_t>(kind & 7) << 16;
    const bool bits[] = { facingLeft, staggerTimer > 0, onGround, hurtToggle, collidesWithTiles, targetFar, targetRight,
        inWater, wasOnGround, solid };
    // The list fills bits 19 to 28 in order, above the three bits of the kind, and
    // setEntityState() reads them by these numbers.
    for (int i = 0; i < 10; ++i) {
        if (bits[i])
            flags |= 1u << (19 + i);
    }
    state.flags = flags;
    state.flags2 = byteOf(lightningCooldown) | byteOf(lightningCharge) << 8 | byteOf(staggerTimer) << 16
        | byteOf(jumpTimer) << 24;
    state.flags3 = byteOf(dashTimer) | byteOf(windUp) << 8;
    // The size travels as the raw bits of the float, because a hidden purple slime's height
    // depends on its column. Other kinds send 0.
    state.flags4 = kind == PURPLE ? std::bit_cast<std::uint32_t>(width) : 0;
    state.flags5 = kind == PURPLE ? std::bit_cast<std::uint32_t>(height) : 0;
    return state;
}

void Slime::setEntityState(const EntityState& state)
{
    const auto receivedKind = static_cast<std::int32_t>((state.flags >> 16) & 7);
    // This check and the one on the box come before the first assignment, so a refused state
    // leaves the slime as it was.
    if (receivedKind >= KIND_COUNT) {
        LOG(L_ERROR) << "Slime::setEntityState"
                     << ": refused a state of slime kind " << receivedKind;
        return;
    }
    const float boxWidth = std::bit_cast<float>(state.flags4);
    const float boxHeight = std::bit_cast<float>(state.flags5);
    // isfinite() rejects NaN and infinity, and the bounds reject an empty or huge box. Only purple
    // slimes must pass, as others send zeros.
    const bool boxValid = std::isfinite(boxWidth) && std::isfinite(boxHeight) && boxWidth > 0.f && boxHeight > 0.f
        && boxWidth <= MAX_BOX && boxHeight <= MAX_BOX;
    if (receivedKind == PURPLE && !boxValid) {
        LOG(L_ERROR) << "Slime::setEntityState"
                     << ": refused a purple slime's box of " << boxWidth << " x " << boxHeight;
        return;
    }
    kind = receivedKind;
    if (awaitingFirstState) {
        awaitingFirstState = false;
        // Needs the kind set just above, and runs before the received values are applied so that
        // those replace the fresh defaults.
        initSprites();
    }
    Unit::setEntityState(state);
    const std::uint32_t f = state.flags;
    // The signed cast restores negative values: 0xEC becomes -20.
    aggression = static_cast<std::int8_t>(f & 0xFF);
    jumpTimer = static_cast<std::int32_t>((f >> 8) & 0xFF);
    auto bit = [f](int n) { return (f & (1u << n)) != 0; };
    facingLeft = bit(19);
    const bool staggered = bit(20);
    onGround = bit(21);
    hurtToggle = bit(22);
    collidesWithTiles = bit(23);
    targetFar = bit(24);
    targetRight = bit(25);
    inWater = bit(26);
    wasOnGround = bit(27);
    solid = bit(28);
    lightningCooldown = static_cast<std::int32_t>(state.flags2 & 0xFF);
    lightningCharge = static_cast<std::int32_t>((state.flags2 >> 8) & 0xFF);
    staggerTimer = staggered ? static_cast<std::int32_t>((state.flags2 >> 16) & 0xFF) : 0;
    jumpTimer = static_cast<std::int32_t>((state.flags2 >> 24) & 0xFF);
    dashTimer = static_cast<std::int32_t>(state.flags3 & 0xFF);
    windUp = static_cast<std::int32_t>((state.flags3 >> 8) & 0xFF);
    if (kind == PURPLE) {
        // Depth and invulnerability follow from the tile collision bit and are not sent
        // themselves.
        depth = collidesWithTiles ? 3 : -20;
        invulnerable = !collidesWithTiles;
        width = boxWidth;
        height = boxHeight;
    }
}

// ---- Drawing ----

void Slime::updateSprite()
{
    // The palette is loaded only when the index has changed. The range test protects the lookup in
    // PALETTES.
    if (paletteIndex != appliedPalette && paletteIndex >= 0 && paletteIndex < PALETTE_COUNT) {
        setPalette("slime", PALETTES[paletteIndex]);
        appliedPalette = paletteIndex;
    }
    if (!standSprite)
        return;
    Sprite* sprite = standSprite.get();
    // Includes the first step on the ground, so the roll does not break off between bounces.
    const bool spinning = championLevel > 0 && (!onGround || !wasOnGround);
    if (spinning) {
        sprite = jumpSprite.get();
        sprite->setFrame(2);
        spin += vx * 10.f;
    } else if (isHidden()) {
        sprite = standSprite.get();
    } else if (attackPose > 0) {
        sprite = jumpSprite.get();
        sprite->setFrame(2);
    } else if (onGround) {
        sprite = std::fabs(vx) < 0.15f ? standSprite.get() : walkSprite.get();
    } else {
        sprite = jumpSprite.get();
        sprite->setFrame(vy > 0.f ? 0 : 1);
    }
    currentSprite = sprite;
    // Places the sprite first; the scale, rotation and shift below are applied on top of that.
    creature::placeSprite(*sprite, *this, brightness);

    float jitter = 0.f;
    if ((staggerTimer > 0 || stunned) && !frozen)
        jitter = (randomCanonical() - 0.5f) * 3.f;
    else if (windUp > 0)
        jitter = randomCanonical() - 0.5f;
    // The mirrored sprite has a negative x scale, so setScale() needs the sign or the slime would
    // turn round.
    const float sign = sprite->isFlipped() ? -1.f : 1.f;
    float scaleX = 1.f;
    float scaleY = 1.f;
    float lift = 0.f;
    float rotation = spinning ? spin : 0.f;
    if (isHidden()) {
        // Hanging upside down from the ceiling.
        sprite->setPosition(getCenterX(), y + 5.f);
        scaleX = 0.9f;
        rotation = 180.f;
    } else if (windUp > 0) {
        // Narrows as the charge builds up: full width at 60 steps left, five sixths at 0.
        scaleX = 5.f / 6.f + static_cast<float>(windUp) / 360.f;
    } else if (jumpTimer >= 1 && jumpTimer <= 29 && dashTimer == 0) {
        // Grows from about 0.01 at 29 steps left to 0.32 at 1, making the slime wider and flatter.
        // The shift of up to 2.3 pixels down keeps the squashed body on the ground.
        const float s = 1.f / 3.f - static_cast<float>(jumpTimer) / 90.f;
        scaleX = 1.f + s;
        scaleY = 1.f - s;
        lift = 7.f * s;
    }
    sprite->setScale(sign * scaleX, scaleY);
    sprite->setRotation(rotation);
    sprite->move(jitter, lift);
}

void Slime::draw(sf::RenderTarget& target)
{
    if (currentSprite == nullptr)
        return;
    Sprite& sprite = *currentSprite;
    sprite.draw(target);
    // The glows recolour the same sprite, so its colour is kept here and put back before the
    // champion glow and the next frame.
    const sf::Color kept = sprite.getColor();
    auto glow = [&](std::uint8_t r, std::uint8_t g, std::uint8_t b, float alpha) {
        sprite.setColor(r, g, b);
        sprite.setAlpha(static_cast<std::uint8_t>(std::clamp(alpha, 0.f, 255.f)));
        sprite.draw(target, sf::RenderStates(sf::BlendAdd));
    };
    if (lightningCharge > 0) {
        // Rises to 238 and drops back every 15 steps, which makes it flicker. Two additive passes
        // double the brightness.
        const float alpha = static_cast<float>(lightningCharge % 15) * 17.f * brightness;
        glow(255, 255, 255, alpha);
        glow(255, 255, 255, alpha);
    }
    // The red grows as the dash approaches: nothing at 60 steps left, about half at 30.
    if (windUp > 0)
        glow(255, 0, 0, 255.f - 4.25f * static_cast<float>(windUp));
    sprite.setColor(kept.r, kept.g, kept.b);
    sprite.setAlpha(kept.a);
    if (championLevel > 0)
        creature::drawChampionGlow(sprite, target, sf::Color::White, 20.f, stepCounter, brightness);
}
