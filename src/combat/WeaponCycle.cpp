// The attack cycle of a weapon: starting a swing, stepping it keyframe by keyframe, charging, holding and
// releasing a drawn projectile, stopping, cancelling, replaying a given swing state on a copy and switching to
// the wielder's generic scripts.
#include "combat/Weapon.h"

#include "base/Log.h"
#include "base/NameHash.h"
#include "base/Random.h"
#include "combat/Projectile.h"
#include "combat/ProjectileMaker.h"
#include "entity/Unit.h"
#include "level/Level.h"
#include "net/events/NetEvent.h"
#include "net/events/ParticleNetEvent.h"

#include <algorithm>
#include <cmath>

namespace {

// Aim and script angles are kept in degrees, while std::cos and std::sin take radians, so each
// angle is scaled by this just before use.
constexpr float DEGREES_TO_RADIANS = 3.14159265358979f / 180.f;
// The flail's ball, launched by every swing of a weapon that never hits by itself.
constexpr int FLAIL_BALL_PROJECTILE = 44;
// Excluded by type from the second arrow in fireDrawnProjectile.
constexpr int BOMB_ARROW_PROJECTILE = 2;
// Wands charge up to this fixed count; the other kinds use maxChargeTicks.
constexpr int WAND_FULL_CHARGE = 120;

// A uniform integer from lo to hi inclusive; lo when the range is empty.
int rollInclusive(int lo, int hi)
{
    // Both ends can come up because of the + 1: for 3 to 5 the remainder is taken by 3, giving 0
    // to 2 and so 3 to 5. The test also keeps the divisor above zero.
    return hi > lo ? lo + randomInt() % (hi - lo + 1) : lo;
}

// The damage roll of a swing that shoots: low + random % (high - low), low when the range is empty; the two
// bonus flags widen the range by 3 at the bottom and 4 at the top.
int rollSwingDamage(const Weapon& w)
{
    // bonusDamage enters both ends, so it shifts the range without widening it. The high end
    // itself is not rolled: damage 5 to 10 with both flags set gives low 8 and high 14, and a roll
    // of 8 to 13.
    const int high = w.damageMax + w.bonusDamageMax + w.bonusDamage + (w.bonusMaxFlag ? 4 : 0);
    const int low = w.damageMin + w.bonusDamageMin + w.bonusDamage + (w.bonusMinFlag ? 3 : 0);
    return low < high ? low + randomInt() % (high - low) : low;
}

// Writes a launch into the projectile: its velocity, flight velocity, launch speed and launch direction.
void launch(Projectile& projectile, sf::Vector2f velocity)
{
    // The same velocity goes into several fields, so every launch in this file passes through here
    // to keep them in agreement. The launch speed is the vector's length: (3, 4) gives 5.
    projectile.setVelocity(velocity);
    projectile.flightVx = velocity.x;
    projectile.previousVy = velocity.y;
    projectile.launchSpeed = std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y);
    projectile.launchVx = velocity.x;
    projectile.launchVy = velocity.y;
}

} // namespace

std::uint16_t Weapon::keyframeLength(std::size_t k) const
{
    // The properties pointer may be null, for a script-only weapon. Without a script the length is
    // 1, so callers still get a usable number.
    return attackScript ? attackScript->keyframeLength(k, weaponProperties.get(), speedBonus) : 1;
}

void Weapon::startSwing(int bonus, bool isCritical, int swingTeam, float power)
{
    // A weapon in flight cannot start another swing. The guard stands before any change of state,
    // and the code below relies on a script with at least one keyframe.
    if (thrown || !attackScript || attackScript->keyframes.empty())
        return;
    team = swingTeam;
    collidesWithEntities = true;

    detachChildren();
    damageMultiplier = 1.f;
    chargeFlashTimer = 0;
    swingFrame = 0;
    monsterDamageDealt = 0.f;
    bossDamageDealt = 0.f;
    hitLanded = false;
    hitLandedEvent = false;
    walkChargeBonus = false;
    rodShotOnHit = false;
    rodReleased = false;
    stoppedSwing = false;
    caught = false;
    returnAtOnce = false;
    // The heavy mark is good for one swing: it moves from heavyNext to heavyHit and is cleared, so
    // it has to be set again for the swing after this one.
    heavyHit = heavyNext;
    heavyNext = false;
    bonusDamage = bonus;
    // Any backstab stage also makes the swing critical. fireDrawnProjectile depends on this when
    // it picks the damage factor.
    critical = isCritical || backstabStage > 0;
    swingPower = power;
    // Forgetting the last swing's targets lets this swing hit them again.
    hitEntities.clear();
    hitCooldowns.clear();

    attacking = true;
    currentKeyframe = 0;
    keyframeFramesLeft = keyframeLength(0);
    // The total is summed from the lengths as they are now, with the present speedBonus, and
    // counts at most MAX_KEYFRAMES keyframes.
    swingDuration = 0;
    const std::size_t count = std::min(attackScript->keyframes.size(), AttackScriptDatabase::MAX_KEYFRAMES);
    for (std::size_t k = 0; k < count; ++k)
        swingDuration += keyframeLength(k);

    // Set afresh from the attributes on every swing, and before the held projectile is readied
    // below, which copies all three values.
    burnBuildup = hasAttribute(ATTRIBUTE_BURN) ? 0.4f : 0.f;
    freezeBuildup = hasAttribute(ATTRIBUTE_FREEZE) ? 0.1f : 0.f;
    shockBuildup = hasAttribute(ATTRIBUTE_SHOCK) ? 0.2f : 0.f;

    // Scripts that shoot from the aim origin hold a projectile during the swing. One left from
    // before is dropped first. If the script needs a reload, a projectile is made only when an
    // earlier swing has set reloaded; otherwise this swing is the reload itself and stepAttack
    // ends it at the drawn keyframe.
    if (attackScript->useAimOrigin) {
        dropHeldProjectile();
        if (!attackScript->requireProjectileReloadAnimation || reloaded)
            currProjectile = createProjectile();
        projectileLoaded = currProjectile != nullptr;
        if (attackScript->requireProjectileReloadAnimation && reloaded) {
            // Straight to the drawn keyframe (a script without a drawn keyframe stays on its first).
            keyframeFramesLeft = 0;
            // bowDrawFrames is a count and the keyframe an index: with 3 draw frames the swing
            // starts on keyframe 2. As no steps are left on it, the next stepAttack goes straight
            // to the test for holding.
            currentKeyframe = attackScript->bowDrawFrames > 0 ? attackScript->bowDrawFrames - 1 : 0;
        }
    }

    if ((getTypeFlags() & FLAG_FLAIL) != 0) {
        // Rolled after bonusDamage was set above, so the ball carries this swing's bonus.
        const int damage = rollSwingDamage(*this);
        if (level != nullptr) {
            const std::shared_ptr<Entity> ball = makeProjectile(*level, sf::Vector2f(x, y), sf::Vector2f(0.f, 0.f),
                FLAIL_BALL_PROJECTILE, team, damage, DamageType::PHYSICAL, parent);
            if (ball) {
                if (parent) {
                    // The ball starts 5 pixels from the wielder's centre, on the side the wielder
                    // faces.
                    const float side = parent->facingLeft ? -5.f : 5.f;
                    ball->centerAt(parent->getCenterX() + side, parent->getCenterY());
                    ball->locallyControlled = parent->locallyControlled;
                }
                attachSourceProjectile(ball);
                ball->isClientSide = isClientSide;
                ball->isServerSide = isServerSide;
            }
        }
    } else if (currProjectile) {
        // The held projectile is readied for flight.
        Projectile& held = *currProjectile;
        held.setInstigator(parent);
        held.isClientSide = isClientSide;
        held.isServerSide = isServerSide;
        // The clone's shot breaks when it sticks, as the second arrow in fireDrawnProjectile does.
        if (clone)
            held.breaksWhenStuck = true;
        held.weightless = hasAttribute(ATTRIBUTE_ARROW_NO_GRAVITY);
        held.glows = hasAttribute(ATTRIBUTE_ARROW_LIGHT);
        // A fifth of the swing's power is added to the weapon's own knockback: 1 with power 2
        // gives 1.4. The sum is kept from going below zero.
        held.knockback = std::max(0.f, (weaponProperties ? weaponProperties->projectileKnockback : 0.f) + 0.2f * power);
        if (held.weightless && cursed)
            held.knockback = 0.f;
        held.setCritical(critical);
        held.fireBuildup = burnBuildup;
        held.coldBuildup = freezeBuildup;
        held.lightningBuildup = shockBuildup;
        updateHeldProjectile();
    }
}

// One step of the swing: cues, countdown, charge, then at most one change of keyframe, then the
// release of a projectile. The order matters, since the release looks at the keyframe just entered
// and the closing cues look at whether the swing has ended.
void Weapon::stepAttack(bool faceLeft, bool skip)
{
    if (!attackScript || attackScript->keyframes.empty())
        return;
    const std::vector<Keyframe>& keyframes = attackScript->keyframes;
    // A thrown weapon keeps the facing it was thrown with, even if the wielder turns round.
    if (!thrown)
        facingLeft = faceLeft;
    vx = 0.f;
    vy = 0.f;
    // For such scripts this method only updates the facing and clears the velocity; it neither
    // counts steps nor changes keyframes.
    if (attackScript->manualAttackStep)
        return;

    // In flight the method looks one keyframe ahead and goes on only if that one can hit. If
    // keyframes 1 and 2 of four are enabled, the weapon passes from 1 to 2, then stops attacking
    // and stays on 2, because 3 cannot hit. With properties present, their shapes count and the
    // keyframe's own are ignored.
    if (thrown) {
        const std::size_t next = static_cast<std::size_t>(currentKeyframe) + 1;
        bool active = false;
        if (next < keyframes.size()) {
            const Keyframe& k = keyframes[next];
            if (weaponProperties)
                active = !weaponProperties->shapes.empty() && k.enabled;
            else
                active = k.enabled
                    && std::any_of(k.shapes.begin(), k.shapes.end(), [](const AttackShape& s) { return s.enabled; });
        }
        if (!active) {
            attacking = false;
            return;
        }
    }

    // Run before the countdown: on a keyframe's first step keyframeFramesLeft still equals the
    // full length, which is what isKeyframeDone tests.
    executeEffectCues(false, false);

    if (keyframeFramesLeft > 0) {
        if (skip) {
            // Skipping uses up the rest of the keyframe at once, and swingFrame grows by the same
            // number so that it still matches the script: with 5 steps left it rises by 5.
            swingFrame += keyframeFramesLeft;
            keyframeFramesLeft = 0;
        } else {
            --keyframeFramesLeft;
            ++swingFrame;
        }
    }

    if (charging)
        stepCharge();

    // A charging swing waits on chargeKeyframe, even with its countdown at zero, until stopSwing
    // clears charging. Other keyframes pass as usual, and charge builds up during them too.
    if (keyframeFramesLeft < 1 && !(charging && currentKeyframe == chargeKeyframe)) {
        // With bowDrawFrames at 0 this is -1, so every keyframe counts as drawn in the two tests
        // below.
        const int drawnKeyframe = static_cast<int>(attackScript->bowDrawFrames) - 1;
        const bool holding = attackScript->useAimOrigin && attackScript->manualAttackStop
            && static_cast<int>(currentKeyframe) >= drawnKeyframe && currProjectile;
        if (holding) {
            // The drawn projectile is held until the wielder lets go.
        } else if (attackScript->requireProjectileReloadAnimation && !reloaded && !projectileLoaded
            && static_cast<int>(currentKeyframe) >= drawnKeyframe) {
            // The reload swing ends here without a shot. The flag lets the next startSwing make a
            // projectile and begin at the drawn keyframe.
            reloaded = true;
            attacking = false;
            executeEffectCues(false, true);
        } else {
            ++currentKeyframe;
            if (currentKeyframe < keyframes.size()) {
                // The new keyframe's countdown starts with the next call, so a keyframe takes at
                // least one call even if its length is 0.
                keyframeFramesLeft = keyframeLength(currentKeyframe);
                if ((getTypeFlags() & FLAG_THROWABLE) != 0 && throwRequested && !thrown && weaponProperties
                    && !weaponProperties->shapes.empty() && keyframes[currentKeyframe].enabled && parent) {
                    // A requested throw leaves the hand on entering an enabled keyframe, not at
                    // the moment of the request. From the next call on, the look-ahead at the top
                    // decides how long the attack lasts.
                    thrown = true;
                    thrownFlightSteps = 0;
                    if (thrownKeepsHitting)
                        clearHitsOnReturn = true;
                }
            } else {
                // Past the last keyframe the swing ends and the script is rewound to its start;
                // charge that was not released is lost.
                currentKeyframe = 0;
                attacking = false;
                chargeTicks = 0;
                if (!isClientSide && level != nullptr) {
                    if (freezeBuildup > 0.f) {
                        std::shared_ptr<Entity> event
                            = makeParticleNetEvent(sf::Vector2f(x, y), sf::Vector2f(1.f, 1.f), 10, 1, 0, false);
                        level->addEntity(event);
                    }
                    if (burnBuildup > 0.f) {
                        std::shared_ptr<Entity> event
                            = makeParticleNetEvent(sf::Vector2f(x, y), sf::Vector2f(width, height), 5, 1, 0, false);
                        level->addEntity(event);
                    }
                }
            }
        }
    }

    // Tested after the advance, so the projectile leaves in the same step in which its keyframe is
    // entered. A client's copy launches nothing and only drops the one it holds.
    if (currProjectile && currentKeyframe < keyframes.size() && keyframes[currentKeyframe].releaseProjectiles) {
        if (!isClientSide && level != nullptr) {
            const float speed = weaponProperties ? weaponProperties->projectileVelocity : 1.f;
            const float angle
                = attackScript->aimToWorldAngle(currentKeyframe, facingLeft, -aimAngle, rotation) * DEGREES_TO_RADIANS;
            launch(*currProjectile, sf::Vector2f(speed * std::cos(angle), speed * std::sin(angle)));
            std::shared_ptr<Entity> shot = currProjectile;
            level->addEntity(shot);
        }
        dropHeldProjectile();
    }

    updateHeldProjectile();
    // Reached with attacking false on the step that ends a swing, and also on later calls while
    // the weapon is idle. The early returns above skip it.
    if (!attacking)
        executeEffectCues(true, false);
}

void Weapon::stepCharge()
{
    // Sounds and bursts are sent as net events, so a client's copy does not create them. Sparks
    // are particles added directly to the level and appear on clients as well.
    const bool authoritative = !isClientSide && level != nullptr;
    const sf::Vector2f centre = getCenter();
    auto sound = [&](const char* name) {
        if (!authoritative)
            return;
        std::shared_ptr<Entity> event = makeSoundNetEvent(name, centre, NetEvent::NO_ORIGINATOR);
        level->addEntity(event);
    };
    auto burst = [&]() {
        if (!authoritative)
            return;
        std::shared_ptr<Entity> event
            = makeParticleNetEvent(sf::Vector2f(x, y), sf::Vector2f(width, height), 56, 10, 0, false);
        level->addEntity(event);
    };
    auto spark = [&]() {
        if (level != nullptr)
            level->addParticle(centre.x, centre.y, 55, 0, false);
    };

    const std::uint16_t flags = getTypeFlags();
    // The kinds are tested in order: a weapon with both the wand and rod bits charges as a wand.
    // canCharge is looked at for wands only.
    if ((flags & FLAG_WAND) != 0) {
        if (canCharge && chargeTicks < WAND_FULL_CHARGE) {
            ++chargeTicks;
            spark();
            // An exact comparison is enough for a single signal, because the count rises by one
            // and stops at the limit.
            if (chargeTicks == WAND_FULL_CHARGE) {
                sound("menu/confirm2.wav");
                burst();
            }
        }
    } else if ((flags & FLAG_ROD) != 0) {
        // Only a count of exactly 0 stops a rod from charging; a negative one does not.
        if (chargeTicks < maxChargeTicks && charges != 0) {
            ++chargeTicks;
            if (chargeTicks >= 15)
                spark();
            // With the default limit of 90, a rod sounds and flashes at 14, sounds and bursts at
            // 60, and sounds, bursts and flashes at 90. Sparks begin at 15.
            if (chargeTicks == 14) {
                sound("player/rod1.wav");
                // If the limit is 14, full charge falls on this tick and the branch below is not
                // taken, so the burst is made here.
                if (14 >= maxChargeTicks)
                    burst();
                chargeFlashTimer = 30;
            } else if (chargeTicks == 60 || chargeTicks == maxChargeTicks) {
                sound("player/rod2.wav");
                burst();
            }
            if (chargeTicks == maxChargeTicks)
                chargeFlashTimer = 30;
        }
    } else if (chargeTicks < maxChargeTicks) {
        ++chargeTicks;
        spark();
        if (chargeTicks == maxChargeTicks) {
            chargeFlashTimer = 30;
            if ((flags & FLAG_CHARGE_CONFIRM) != 0)
                sound("menu/confirm5.wav");
        }
    }
}

void Weapon::stopSwing()
{
    // Comes first, while the keyframe and the held projectile are still those of the running
    // swing.
    executeEffectCues(true, false);
    const std::uint16_t flags = getTypeFlags();
    if ((flags & FLAG_BOW) != 0) {
        // Has to come before the keyframe is moved, because the damage depends on how far the bow
        // was drawn.
        fireDrawnProjectile();
        if (attackScript && attackScript->bowDrawFrames < attackScript->keyframes.size()) {
            // The swing goes on with the first keyframe after the draw: with 3 draw frames,
            // indices 0 to 2, that is keyframe 3. If the script has none, the keyframe stays as it
            // is.
            currentKeyframe = attackScript->bowDrawFrames;
            keyframeFramesLeft = keyframeLength(currentKeyframe);
        }
    } else if ((flags & FLAG_FIRES_ON_STOP) != 0) {
        fireDrawnProjectile();
    } else if (currProjectile) {
        attacking = false;
        threwProjectile = true;
        // The throw's damage: the roll scaled by how far the swing got, doubled when critical.
        const int d = bonusDamage + rollInclusive(damageMin, damageMax) + rollInclusive(bonusDamageMin, bonusDamageMax);
        const std::size_t keyframes = attackScript ? attackScript->keyframes.size() : 0;
        const float progress = keyframes == 0
            ? 0.f
            : std::clamp(static_cast<float>(currentKeyframe) / static_cast<float>(keyframes), 0.f, 1.f);
        // The added 1 keeps a throw from the first keyframe from coming to nothing. A roll of 10
        // on keyframe 2 of 4 gives 10 * 0.5 + 1 = 6, or 12 when critical.
        currProjectile->damage = static_cast<int>(static_cast<float>(d) * progress + 1.f) * (critical ? 2 : 1);
        launch(*currProjectile, getLaunchVelocity());
        currProjectile->empowered = empowerProjectiles;
        if (!isClientSide && level != nullptr) {
            std::shared_ptr<Entity> event
                = makeSoundNetEvent("player/swing_weapon1.wav", getCenter(), NetEvent::NO_ORIGINATOR);
            level->addEntity(event);
        }
        // Unlike in fireDrawnProjectile, the thrown projectile is added on a client's copy too;
        // only the sound is kept to the other side.
        if (level != nullptr) {
            std::shared_ptr<Entity> shot = currProjectile;
            level->addEntity(shot);
        }
        dropHeldProjectile();
    }
    // Frees a swing that stepAttack was holding on its charge keyframe. chargeTicks is left alone
    // here, so the charge reached can still be read.
    charging = false;
    stoppedSwing = true;
}

void Weapon::fireDrawnProjectile()
{
    // With nothing to shoot the attack ends at once. After a real shot attacking stays set, so a
    // bow can play its remaining keyframes.
    if (!currProjectile) {
        attacking = false;
        return;
    }
    if (isClientSide) {
        dropHeldProjectile();
        return;
    }
    const sf::Vector2f velocity = getLaunchVelocity();
    // This reference is used to the end of the method, so the projectile must not be dropped
    // before the last line.
    Projectile& shot = *currProjectile;
    launch(shot, velocity);
    if (currentKeyframe == 0) {
        // Not drawn at all: a harmless shot.
        shot.damage = 0;
        shot.weightless = false;
        shot.fireBuildup = 0.f;
        shot.coldBuildup = 0.f;
        shot.lightningBuildup = 0.f;
        shot.pierceLimit = 0;
    } else if (level != nullptr) {
        // A drawn shot: the roll scaled by how far the bow was drawn, then the backstab or critical factor.
        const int d = rollSwingDamage(*this);
        // Draw progress counts the current keyframe as reached: on keyframe 1 of 3 draw frames it
        // is 2/3, so a roll of 10 becomes 6. The inner maximum avoids a division by zero when a
        // script has no draw frames.
        const float drawn = std::clamp(static_cast<float>(currentKeyframe + 1)
                / static_cast<float>(std::max<int>(attackScript ? attackScript->bowDrawFrames : 1, 1)),
            0.f, 1.f);
        int damage = static_cast<int>(static_cast<float>(d) * drawn);
        // Stage 1 must be tested before critical: startSwing makes every backstab critical, so in
        // the other order stage 1 would double the damage instead of adding half.
        if (backstabStage == 1)
            damage = static_cast<int>(static_cast<float>(damage) * 1.5f);
        else if (backstabStage >= 2 || critical)
            damage *= 2;
        shot.damage = damage;
        if (hasAttribute(ATTRIBUTE_ARROW_MULTI) && shot.projectileType != BOMB_ARROW_PROJECTILE) {
            // A second arrow beside the first, both a little weaker.
            shot.damage = std::max(1, static_cast<int>(static_cast<float>(damage) * 0.6666667f));
            const float side = (aimAngle + 90.f) * DEGREES_TO_RADIANS;
            // The second arrow is placed from the first one's position before that is moved the
            // other way, so they end up 4 pixels apart. At an aim of 0 they are shifted by 2 down
            // and 2 up.
            const sf::Vector2f apart(2.f * std::cos(side), 2.f * std::sin(side));
            auto twin = std::make_shared<Projectile>(shot.x + apart.x, shot.y + apart.y, velocity.x, velocity.y,
                shot.projectileType, shot.team, shot.damage, shot.damageType, nullptr, Projectile::DEFAULT_TARGET_RANGE,
                shot.player, nullptr);
            twin->breaksWhenStuck = true;
            std::shared_ptr<Entity> added = twin;
            level->addEntity(added);
            shot.x -= apart.x;
            shot.y -= apart.y;
        }
        if (hasAttribute(ATTRIBUTE_HOMING_ARROW)) {
            std::shared_ptr<Entity> homing = currProjectile;
            // Only the first arrow looks for a target, in a cone along its launch direction;
            // without one it flies on as launched.
            if (const std::shared_ptr<Entity> target
                = level->getTargetsInCone(homing, velocity.x, velocity.y, team, 350.f, nullptr, 0)) {
                target->attachTargetProjectile(homing);
                LOG(L_DEBUG) << "Weapon::fireDrawnProjectile"
                             << "PROJECTILE_ARROW set to new target:" << target.get() << " ("
                             << static_cast<int>(target->type) << ")";
                // On a cursed weapon the homing is reversed, unless the weapon is also godCursed.
                if (cursed && !godCursed)
                    shot.homingReversed = true;
            }
        }
    }
    // Applies to undrawn shots as well, since it stands after both branches.
    shot.empowered = empowerProjectiles;
    if (level != nullptr) {
        std::shared_ptr<Entity> added = currProjectile;
        level->addEntity(added);
        shot.stickIfInsideWall();
    }
    dropHeldProjectile();
}

void Weapon::cancelAttack()
{
    attacking = false;
    if (!currProjectile)
        return;
    // The projectile is flung at speed 2 in a random direction only if flingOnCancel is set, and
    // not by a client's copy. Otherwise it is dropped without entering the level.
    if (flingOnCancel && !isClientSide && level != nullptr) {
        const float angle = randomCanonical() * 2.f * 3.14159265f;
        launch(*currProjectile, sf::Vector2f(2.f * std::cos(angle), 2.f * std::sin(angle)));
        std::shared_ptr<Entity> shot = currProjectile;
        level->addEntity(shot);
    }
    dropHeldProjectile();
}

void Weapon::setSwingState(bool attack, std::uint8_t frame)
{
    if (!attackScript || attackScript->keyframes.empty()) {
        // Nothing to walk: the copy only takes the state.
        attacking = attack;
        swingFrame = frame;
        return;
    }
    const std::size_t last = attackScript->keyframes.size() - 1;
    // Only the change from idle to attacking clears the hits. Repeated calls during the same swing
    // keep them, so a target is not forgotten halfway through.
    if (!attacking && attack) {
        hitEntities.clear();
        hitCooldowns.clear();
        chargeTicks = 0;
    }
    if (currProjectile) {
        updateHeldProjectile();
        dropHeldProjectile();
    }
    // A stop does not end the swing at once: each call moves one keyframe on, ignoring the given
    // frame, until the last is reached. With four keyframes and the copy on 1, the first call
    // leads to 2 and the second to 3, where attacking ends.
    if (attacking && !attack) {
        currentKeyframe = static_cast<std::uint8_t>(std::min<std::size_t>(currentKeyframe + 1u, last));
        if (currentKeyframe == last)
            attacking = false;
        return;
    }
    attacking = attack;
    swingFrame = frame;
    int sum = 0;
    // Finds the keyframe that contains the given step. With lengths 5, 3 and 10, step 6 lies in
    // keyframe 1 with 2 steps left; step 5 is already that keyframe's first, with 3 left.
    for (std::size_t k = 0; k <= last; ++k) {
        sum += keyframeLength(k);
        if (sum > static_cast<int>(frame)) {
            currentKeyframe = static_cast<std::uint8_t>(k);
            keyframeFramesLeft = sum - static_cast<int>(frame);
            return;
        }
    }
    // A step beyond the script's end rests on the last keyframe.
    currentKeyframe = static_cast<std::uint8_t>(last);
}

// Returns true only if the script was really replaced. The callers reset their state on true
// alone, so calling them again with the script already in place changes nothing.
bool Weapon::switchToGenericScript(const std::string& target, std::uint32_t targetHash, std::uint16_t bit)
{
    if (!weaponProperties || (weaponProperties->typeFlags & bit) == 0)
        return false;
    if (attackScript && nameHash(attackScript->name) == targetHash)
        return false;
    // Checked before the assignment so that an unknown name leaves the present script in place
    // instead of null; the callers use attackScript right after a true result.
    if (!AttackScriptDatabase::attackScriptExists(target))
        return false;
    attackScript = AttackScriptDatabase::getSharedAttackScript(target);
    return true;
}

void Weapon::useSwingScript()
{
    static const std::uint32_t hash = nameHash("player-swing");
    if (!switchToGenericScript("player-swing", hash, FLAG_GENERIC_SCRIPTS))
        return;
    damageFactor = 0.8f;
    // The index belonged to the old script and has to be found again: the first charge keyframe,
    // or 0 if there is none.
    chargeKeyframe = 0;
    for (std::size_t k = 0; k < attackScript->keyframes.size(); ++k) {
        if (attackScript->keyframes[k].isChargeFrame) {
            chargeKeyframe = static_cast<int>(k);
            break;
        }
    }
}

void Weapon::usePogoScript(float factor)
{
    static const std::uint32_t hash = nameHash("player-pogo");
    if (!switchToGenericScript("player-pogo", hash, FLAG_GENERIC_SCRIPTS))
        return;
    damageFactor = factor;
    pogo = true;
    pogoSpin = false;
    pogoSoundPlayed = false;
    // Drops the polygons placed for the old script, so that none of them remain under the new one.
    fitShapes(worldShapes, 0);
}

void Weapon::usePogoSpinScript(float factor)
{
    static const std::uint32_t hash = nameHash("player-pogo-spin");
    if (!switchToGenericScript("player-pogo-spin", hash, FLAG_GENERIC_SCRIPTS))
        return;
    // pogo is left as it was; only usePogoScript sets it and clears the spin.
    damageFactor = factor;
    pogoSpin = true;
    fitShapes(worldShapes, 0);
}

void Weapon::useCqcUpScript()
{
    static const std::uint32_t hash = nameHash("player-cqc-up");
    // The result is not needed: unlike the pogo and swing scripts, the close-combat ones change
    // neither damageFactor nor any flag.
    switchToGenericScript("player-cqc-up", hash, FLAG_CLOSE_COMBAT);
}

void Weapon::useStabScript()
{
    static const std::uint32_t hash = nameHash("player-stab");
    switchToGenericScript("player-stab", hash, FLAG_CLOSE_COMBAT);
}

void Weapon::useCqcDownScript()
{
    static const std::uint32_t hash = nameHash("player-cqc-down");
    switchToGenericScript("player-cqc-down", hash, FLAG_CLOSE_COMBAT);
}

// Worked out anew at each call, so it follows a change of speedBonus, whereas swingDuration keeps
// the value from the start of the swing. It is 0 without keyframes.
float Weapon::getSwingDuration() const
{
    float total = 0.f;
    for (std::size_t k = 0; k < getKeyframeCount(); ++k)
        total += static_cast<float>(keyframeLength(k));
    return total;
}

namespace {

bool hasEnabledShape(const Keyframe& keyframe)
{
    return std::any_of(keyframe.shapes.begin(), keyframe.shapes.end(),
        [](const AttackScriptDatabase::AttackShape& s) { return s.enabled; });
}

} // namespace

std::uint8_t Weapon::getFirstActiveKeyframe() const
{
    const std::size_t count = getKeyframeCount();
    if (count == 0)
        return 0;
    const std::uint8_t last = static_cast<std::uint8_t>(count - 1);
    // Properties without shapes cannot hit on any keyframe, so the answer is the last one, as it
    // is when no keyframe qualifies.
    if (weaponProperties && weaponProperties->shapes.empty())
        return last;
    for (std::size_t k = 0; k < count; ++k) {
        const Keyframe& keyframe = attackScript->keyframes[k];
        if (keyframe.enabled && (weaponProperties || hasEnabledShape(keyframe)))
            return static_cast<std::uint8_t>(k);
    }
    return last;
}

std::uint8_t Weapon::getLastActiveKeyframe() const
{
    // Walks backwards; the decrement inside the condition lets the unsigned index reach 0 and
    // still end the loop. With no active keyframe the result is 0, while getFirstActiveKeyframe
    // gives the last index, so the first can be greater than the last.
    for (std::size_t k = getKeyframeCount(); k-- > 0;) {
        const Keyframe& keyframe = attackScript->keyframes[k];
        if (keyframe.enabled && (weaponProperties || hasEnabledShape(keyframe)))
            return static_cast<std::uint8_t>(k);
    }
    return 0;
}

bool Weapon::isKeyframeDone() const
{
    // Despite the name, this is true at a keyframe's beginning: the countdown still holds the full
    // length and drops with the next counted step.
    return attackScript && !attackScript->keyframes.empty() && keyframeFramesLeft == keyframeLength(currentKeyframe);
}
