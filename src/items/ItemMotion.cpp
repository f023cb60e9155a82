// An item's steps: timers, fall and friction, gold pulled to greedy players, the flight into its owner, the
// float out of a wall, and arrow stacks merging on the floor.
#include "base/Log.h"
#include "base/Random.h"
#include "combat/Projectile.h"
#include "entity/Unit.h"
#include "items/Item.h"
#include "items/ItemGenerator.h"
#include "level/Level.h"
#include "objects/Doodad.h"
#include "player/Player.h"

#include <cmath>

namespace {

constexpr std::int32_t TREASURE_KEY = 1;
constexpr int SPARKLE_PARTICLE = 33;
constexpr int PLAYER_SLOTS = 4;
constexpr std::int32_t FREE_ITEM_LAYER = 6;

// Stops at zero, so a finished timer stays finished; a counter must not go below zero, since a
// negative one would keep falling.
void countDown(std::int32_t& counter)
{
    if (counter != 0)
        --counter;
}

} // namespace

// Runs one of three branches: squeezed into a wall, held, or free. Squeezed is tested first and so
// wins over held. The timers above the branches run for all three, and the contact flags collected
// since the last step are used up at the very end.
void Item::step()
{
    countDown(redFlash);
    countDown(curseLiftFlash);
    countDown(equipBounce);
    countDown(whiteFlash);
    countDown(shake);
    if (dead)
        countDown(dieCountdown);
    // The selection lasts one step: it must be set again before each step for the glow to climb to
    // 10, otherwise the glow fades by one a step.
    if (selected) {
        if (selectGlow < 10)
            ++selectGlow;
        selected = false;
    } else {
        countDown(selectGlow);
    }
    ++age;

    if (squeezed) {
        // Pushed into a wall by a boulder: float toward the nearest player until the item is out.
        if (isInsideSolid() && level != nullptr) {
            if (const std::shared_ptr<Unit> player = level->getNearestPlayer(getCenterX(), getCenterY(), false)) {
                const float dx = player->getCenterX() - getCenterX();
                const float dy = player->getCenterY() - getCenterY();
                const float length = std::sqrt(dx * dx + dy * dy);
                // With both centres on the same spot there is no direction and the division would
                // fail, so the item rises instead. Otherwise the speed is 0.5 in total: a player
                // 30 right and 40 down is 50 away, giving 0.3 and 0.4.
                if (length == 0.f) {
                    vx = 0.f;
                    vy = -0.5f;
                } else {
                    vx = dx * (0.5f / length);
                    vy = dy * (0.5f / length);
                }
            }
        }
        x += vx;
        y += vy;
        const int tileX = static_cast<int>((x + width / 2.f) / 16.f);
        const int tileY = static_cast<int>((y + height / 2.f) / 16.f);
        // The centre's tile has to be open and the step before must have counted no push contacts.
        // Only then does tile collision return; sooner, it would act on an item still in the wall.
        if ((level == nullptr || !level->isTileSolid(tileX, tileY)) && previousPushContacts == 0) {
            squeezed = false;
            collidesWithTiles = true;
        }
    } else if (isHeld()) {
        collidesWithTiles = false;
        // A carried copy of a potion or scroll learns its kind the step after another copy was identified.
        if ((isPotion() || isScroll()) && !identified && itemGenerator != nullptr
            && itemGenerator->isIdentified(itemType)) {
            identify();
            setNameAndDescription(false);
        }
        // The scale is the root of the tween's value, so 0.25 draws at half size. The tween is
        // tested again after advancing, because the step that ends the flight parks the item
        // instead of steering it.
        if (pickupTween.running()) {
            pickupTween.advance();
            drawScale = std::sqrt(pickupTween.tween.getValue());
            if (!pickupTween.running()) {
                // Gold never enters an inventory: its flight ends it. Anything else waits out of sight.
                if (itemType == GOLD_ITEM_TYPE)
                    dead = true;
                x = -100.f;
                y = -100.f;
                vx = 0.f;
                vy = 0.f;
            } else {
                // The owner is the target when there is one; the taker is asked only without an
                // owner.
                std::shared_ptr<Entity> target = owner.lock();
                if (!target)
                    target = taker.lock();
                if (target) {
                    // The pull grows with distance: from rest, a target 52 to the right adds 2,
                    // which the damping below cuts to a move of 1.84.
                    vx += (target->getCenterX() - getCenterX()) / 26.f;
                    vy += (target->getCenterY() - getCenterY()) / 26.f;
                } else {
                    LOG(L_ERROR) << "Item::step"
                                 << ": item being picked up by nothing!";
                }
            }
            vx *= 0.92f;
            vy *= 0.92f;
            x += vx;
            y += vy;
        }
    } else {
        // The glow climbs by one and falls by two, so a full 60 fades in 30 steps.
        if (touched) {
            if (touchGlow < 60)
                ++touchGlow;
        } else if (touchGlow > 0) {
            touchGlow -= 2;
        }

        if (itemType == GOLD_ITEM_TYPE && level != nullptr) {
            // The player count is itself a callable that may be unset; then no slot is visited.
            const std::size_t slots = level->players.count ? level->players.count() : 0;
            for (int slot = 0; slot < PLAYER_SLOTS && static_cast<std::size_t>(slot) < slots; ++slot) {
                const std::shared_ptr<Player> player = std::dynamic_pointer_cast<Player>(level->getPlayer(slot));
                if (!player)
                    continue;
                const float dx = player->x - x;
                const float dy = player->y - y;
                const float length = std::sqrt(dx * dx + dy * dy);
                // A player standing exactly on the coin gives it no direction: it is neither pulled nor pushed.
                if (length == 0.f)
                    continue;
                // Greed wins when a player has both counts. The loop goes through the slots in
                // turn, so several players' pulls and pushes add up on the same velocity. A coin
                // at rest with a cursed greedy player directly to its right leaves at -0.8.
                if (player->greedyCount > 0) {
                    vx = dx * (0.5f / length) + vx * 0.9f;
                    vy = dy * (0.5f / length) + vy * 0.9f;
                } else if (player->cursedGreedyCount > 0) {
                    vx = (vx - dx / length) * 0.8f;
                    vy = (vy - dy / length) * 0.8f;
                }
            }
        }

        // Gravity waits until the materializing steps have run out; friction and the rest of the
        // branch carry on meanwhile.
        if (materializing && materializeSteps != 0) {
            --materializeSteps;
        } else {
            const float g = getGravity();
            // A glowing item falls at half gravity up to three times gravity, and this cap
            // replaces the water limits.
            if (glowing) {
                vy += g * 0.5f;
                vy = std::min(vy, g * 3.f);
            } else {
                vy += g;
                if (inWater)
                    vy = std::min(vy, itemType == TREASURE_KEY ? 0.1f : 0.4f);
            }
        }

        // Small sideways speeds snap to zero so that the item comes to rest: 0.12 on the ground
        // becomes 0.0972 and then 0.
        vx *= onGround ? 0.81f : 0.98f;
        if (std::fabs(vx) < 0.1f)
            vx = 0.f;

        // The zeroing comes after gravity and the gold pull and before the move, so it cancels
        // both. The pedestal is a weak reference: once it is gone, the item returns to the free
        // layer and falls without being told.
        if (const std::shared_ptr<Doodad> stand = pedestal.lock()) {
            vx = 0.f;
            vy = 0.f;
            depth = stand->depth + 1;
        } else {
            depth = FREE_ITEM_LAYER;
        }
        if (!carrier.expired() || hidden) {
            vx = 0.f;
            vy = 0.f;
        }

        x += vx;
        y += vy;
        if (level != nullptr && y > static_cast<float>(level->height) * 32.f)
            dead = true;

        // Worked out afresh each free step, which also gives a dropped item back the collision
        // that the held branch took away.
        collidesWithTiles = !pickupBlocked && !hidden;

        if (popTween.running()) {
            popTween.advance();
            drawScale = popTween.tween.getValue();
        }
        if (pickupDelay > 0)
            --pickupDelay;

        // Every item sparkles once every 90 to 99 steps, at a phase its seed gives it.
        if (itemType != GOLD_ITEM_TYPE && !hidden && level != nullptr) {
            // Seed 7 gives a period of 97, so the item sparkles at ages 90, 187 and so on.
            const std::uint32_t period = seed % 10u + 90u;
            if ((seed + static_cast<std::uint32_t>(age)) % period == 0u) {
                // Two separate statements fix which draw goes to x and which to y; inside the call
                // their order would be unspecified.
                const float r1 = randomFloat();
                const float r2 = randomFloat();
                level->addParticle(x + r1 * width, y + r2 * height, SPARKLE_PARTICLE, 0, false);
            }
        }
    }

    touched = false;
    // Copied before the reset, so that the squeezed branch of the next step sees a whole step's
    // contacts.
    previousPushContacts = pushContacts;
    pushContacts = 0;
}

// Carries the item on by its last velocity and runs its timers, without gravity, friction, gold
// pull or tile tests. The age stands still too, and the touch glow fades by one here, not two.
void Item::interpolate()
{
    if (touched) {
        if (touchGlow < 60)
            ++touchGlow;
    } else if (touchGlow > 0) {
        --touchGlow;
    }
    const bool free = isFree();
    if (free) {
        if (materializing)
            countDown(materializeSteps);
        if (pickupDelay > 0)
            --pickupDelay;
    }
    countDown(shake);
    countDown(redFlash);
    countDown(curseLiftFlash);
    countDown(equipBounce);
    countDown(whiteFlash);
    if (dead || serverDead)
        countDown(dieCountdown);
    if (selected) {
        if (selectGlow < 10)
            ++selectGlow;
        selected = false;
    } else {
        countDown(selectGlow);
    }
    touched = false;

    // A held item moves only during its pick-up flight; afterwards it stays parked.
    if (free || pickupTween.running()) {
        x += vx;
        y += vy;
    }
    if (popTween.running()) {
        popTween.advance();
        drawScale = popTween.tween.getValue();
    } else if (pickupTween.running()) {
        pickupTween.advance();
        drawScale = std::sqrt(pickupTween.tween.getValue());
    }
}

void Item::doCollision(const std::shared_ptr<Entity>& other)
{
    if (!other)
        return;
    if (itemType == ARROWS_ITEM_TYPE && other->type == EntityType::ITEM) {
        const auto arrows = std::dynamic_pointer_cast<Item>(other);
        // Two bundles whose sum passes the largest stack stay apart.
        if (arrows && !dead && !arrows->dead && arrows->itemType == ARROWS_ITEM_TYPE && canTakeCount(arrows->count)) {
            // The item receiving the call absorbs the other: 5 and 3 leave one bundle of 8.
            // Marking the other dead at once keeps the pair from being added again when the
            // collision is handled from its side.
            count += arrows->count;
            arrows->dead = true;
        }
        return;
    }
    // Holds until the next step or interpolate reads and clears it, so the contact must be
    // reported anew each time.
    if (other->type == EntityType::PLAYER)
        touched = true;
}
