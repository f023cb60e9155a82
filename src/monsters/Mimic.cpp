/*
 * Drives a disguised monster through three phases held in two flags: asleep (neither set),
 * transforming (awake only) and hopping (awake and active). On the authority step runs the phases,
 * and getEntityState packs them into bits that setEntityState unpacks on a copy, whose interpolate
 * only repeats the movement. Hops and bites share hitCooldowns: a bite enters its victim there,
 * and the start of the next hop clears it. Death goes from hurt to onDeath, which lets the
 * contents out.
 */
#include "monsters/Mimic.h"

#include "base/Log.h"
#include "base/Random.h"
#include "items/Item.h"
#include "items/ItemGenerator.h"
#include "level/Level.h"
#include "monsters/CreatureKit.h"
#include "monsters/MimicHooks.h"
#include "net/events/ParticleNetEvent.h"
#include "objects/EditorLinks.h"
#include "player/Player.h"
#include "resources/gfx/Sprite.h"

#include <cmath>
#include <limits>
#include <utility>

namespace {

constexpr std::uint8_t NO_PLAYER = 4;
constexpr int PARTICLE_KIND = 14;
constexpr int PARTICLE_COUNT = 4;
// A bitten unit stays in the hit memory until the next hop clears it.
constexpr int BITE_MEMORY = std::numeric_limits<int>::max() / 2;

// Frame counts of the sheets, for when the image itself is not at hand.
constexpr int DISGUISE_FRAMES = 6;
constexpr int TRANSFORM_FRAMES = 6;
constexpr int ACTIVE_FRAMES = 6;
constexpr int HURT_FRAMES = 2;

// Null for an entity of another kind, in which case the hooks below do nothing.
Mimic* asMimic(Entity& entity)
{
    return entity.type == EntityType::MIMIC ? dynamic_cast<Mimic*>(&entity) : nullptr;
}

} // namespace

Mimic::Mimic(float x, float y)
    : SpriteCreature(x, y, EntityType::MIMIC, WIDTH, HEIGHT)
{
    solid = false;
    goldMin = 3;
    goldMax = 5;
    experienceValue = 5;
    alwaysLit = true;
    // A provisional side: step sets it again from the target when the transformation ends.
    hopRight = randomInt() % 2 != 0;
    hopTimer = HOP_STEPS;
    initSprites();
}

Mimic::~Mimic() = default;

void Mimic::installChestHooks()
{
    MimicHooks hooks;
    hooks.tame = [](Entity& entity) {
        if (Mimic* mimic = asMimic(entity))
            mimic->tame();
    };
    hooks.setPower = [](Entity& entity, int floor) {
        if (Mimic* mimic = asMimic(entity))
            mimic->setPower(floor);
    };
    hooks.awaken = [](Entity& entity) {
        if (Mimic* mimic = asMimic(entity))
            mimic->awaken();
    };
    MimicHooks::set(hooks);
}

void Mimic::initSprites()
{
    // Runs from the constructor and again when a copy receives its first state; items held at that
    // moment become visible and are let go.
    setStoredItems({});
    forceFactor = 2.f;
    speed = 1.4f;
    hp = maxHp = 9.f * hpMultiplier;
    // The cast cuts fractions off: a multiplier of 1.5 turns 2 and 5 into 3 and 7.
    damageMin = static_cast<std::int32_t>(2.f * damageMultiplier);
    damageMax = static_cast<std::int32_t>(5.f * damageMultiplier);
    if (newGamePlus) {
        hp = maxHp = 30.f * hpMultiplier;
        damageMin = static_cast<std::int32_t>(7.f * damageMultiplier);
        damageMax = static_cast<std::int32_t>(14.f * damageMultiplier);
    }
}

// Replaces the stat block, so it has to come after initSprites. Lower and upper damage are made
// equal, which leaves the bite no random spread: floor 3 with a damage multiplier of 1 gives 35
// hit points and a bite of 8. It also takes the gold away.
void Mimic::setPower(int floor)
{
    goldMin = 0;
    goldMax = 0;
    hp = maxHp = static_cast<float>(20 + 5 * floor);
    damageMin = damageMax = floor + static_cast<std::int32_t>(5.f * damageMultiplier);
    LOG(L_DEBUG) << "Mimic::setPower"
                 << " Set power. Hp: " << hp << ", damage: " << damageMin;
}

void Mimic::setLevel(Level* newLevel)
{
    Monster::setLevel(newLevel);
    if (newLevel == nullptr)
        return;
    const creature::SheetMaker make(*this, 32, 32, 0.f, 12.f);
    disguiseSprite = make.sized("monster/mimic/mimic.png", 32, 32, -1, 10, 0.f, 11.5f, true, DISGUISE_FRAMES);
    transformSprite = make("monster/mimic/mimic_transform.png", -1, 8, false, TRANSFORM_FRAMES);
    activeSprite = make.sized("monster/mimic/mimic_active.png", 32, 32, -1, 4, 0.f, 10.f, true, ACTIVE_FRAMES);
    hurtSprite = make("monster/mimic/mimic_hurt.png", -1, 5, true, HURT_FRAMES);
    currentSprite = disguiseSprite.get();
}

void Mimic::setStoredItems(std::vector<std::shared_ptr<Item>> items)
{
    // The old items are revealed before the new ones are hidden, so an item found in both lists
    // ends up hidden.
    for (const std::shared_ptr<Item>& item : storedItems) {
        if (item)
            item->hidden = false;
    }
    storedItems = std::move(items);
    if (level == nullptr)
        return;
    for (const std::shared_ptr<Item>& item : storedItems) {
        if (item)
            item->hidden = true;
    }
}

void Mimic::awaken()
{
    if (awake)
        return;
    // A target is requested at once because step takes the side of the first hop from it.
    requestRetarget(240.f, true, {});
    awake = true;
    alwaysLit = false;
    if (level != nullptr && !isClientSide)
        level->playSound(getCenter(), NO_PLAYER, "enemy/misc/mimic_awaken1.wav");
}

void Mimic::step()
{
    if (hurtTimer > 0)
        --hurtTimer;
    if (awake && !isHeld()) {
        // Without a target both answers stay random, so the mimic hops about aimlessly.
        bool targetLeft = randomInt() % 2 != 0;
        bool targetAbove = randomInt() % 2 != 0;
        if (target) {
            targetLeft = target->getCenterX() < getCenterX();
            // True when the target's lower edge is above the mimic's top, with one pixel of
            // tolerance: for a mimic at y 70, a lower edge at 70 counts and one at 71 does not.
            targetAbove = target->y + target->height < y + 1.f;
        }
        if (!active) {
            // The first hop, once the transformation has played, goes towards the target.
            if (transformSprite && transformSprite->isFinished()) {
                active = true;
                hopRight = !targetLeft;
            }
        } else if (onGround) {
            // The timer runs only on the ground, so a hop starts on the seventh grounded step
            // however long the last flight took.
            --hopTimer;
            hopping = false;
            if (hopTimer <= 0) {
                hitCooldowns.clear();
                vx = hopRight ? speed : -speed;
                vy = -1.f;
                // With speed 1.4 and a random value of 0.5, a hop away gets 1.1 sideways and 1
                // upwards, a hop towards the target 1.4 and 1.9. Sides alternate, so this
                // difference is what brings the mimic closer.
                if (hopRight == targetLeft) {
                    // Away from the target: a shorter, flatter hop.
                    const float cut = 0.1f + 0.4f * randomCanonical();
                    vx = vx > 0.f ? vx - cut : vx + cut;
                } else {
                    vy = -1.f - (0.4f + randomCanonical());
                }
                if (targetAbove)
                    vy -= 0.5f;
                hopRight = !hopRight;
                hopping = true;
                hopTimer = HOP_STEPS;
                // Cleared here so that the friction below uses the air factor; the ground factor
                // would take four fifths of the hop's speed at once.
                onGround = false;
            }
        }
        if (vx < 0.f)
            facingLeft = true;
        else if (vx > 0.f)
            facingLeft = false;
    }
    vx *= onGround ? 0.2f : 0.99f;
    // Set after the friction, so the walk through the credits keeps a constant speed.
    if (creditsMode) {
        awake = true;
        vx = 1.5f;
    }
    vy += getGravity();
    x += vx;
    y += vy;
    updateSprite();
    Monster::step();
}

void Mimic::interpolate()
{
    // A copy does not run the hop timer, so it knows a hop by the turn of the vertical speed, such
    // as from 1.2 to -1.4, and may then bite the same unit again.
    if (lastVy > 0.f && vy < 0.f)
        hitCooldowns.clear();
    lastVy = vy;
    if (!isHeld()) {
        vx *= onGround ? 0.2f : 0.99f;
        vy += getGravity();
        x += vx;
        y += vy;
    }
    updateSprite();
}

void Mimic::doCollision(const std::shared_ptr<Entity>& other)
{
    if (frozen || !other || other->type == EntityType::SHRINE)
        return;
    // Comes before the tests for a bite, so the touch also wakes a mimic that is still lying in
    // disguise.
    if (other->type == EntityType::PLAYER)
        awaken();
    if (!active || onGround || !other->isUnit || other->team == team || hitCooldowns.count(other) != 0)
        return;
    if (other->type == EntityType::PLAYER) {
        const auto* player = dynamic_cast<const Player*>(other.get());
        // Reached only by a touch that would otherwise have bitten, from an active mimic in the
        // air. It changes sides instead, and the team test above then ends its contacts with that
        // team.
        if (player != nullptr && player->hasBackground(WHISPERER_BACKGROUND)) {
            team = player->team;
            tamed = true;
            return;
        }
    }
    // Never below 0, so the divisor below is at least 1. Damage 2 to 5 gives a spread of 3, and
    // dividing by 4 keeps the upper value within reach.
    const int spread = std::max(damageMax - damageMin, 0);
    const int damage = strengthBonus + damageMin + randomInt() % (spread + 1);
    creature::contactHit(*this, *other, damage, BITE_MEMORY);
}

int Mimic::hurt(DamageInfo& info)
{
    // Woken before the hit is judged, so even a hit that does no damage ends the disguise.
    awaken();
    const bool wasDead = dead;
    const int result = Unit::hurt(info);
    if (result != 1)
        return result;
    if (dead)
        onDeath(false);
    creature::onHitLanded(*this, PARTICLE_KIND, PARTICLE_COUNT, nullptr);
    // The extra burst belongs to the killing hit alone, hence the comparison with the state before
    // it.
    if (dead && !wasDead && level != nullptr && !isClientSide) {
        std::shared_ptr<Entity> burst = makeParticleNetEvent(
            sf::Vector2f(x, y), sf::Vector2f(width, height), PARTICLE_KIND, PARTICLE_COUNT, 0, false);
        level->addEntity(burst);
    }
    return result;
}

bool Mimic::onDeath(bool withoutExperience)
{
    // Nothing is dropped unless the base class accepts the death.
    if (!Monster::onDeath(withoutExperience))
        return false;
    if (!storedItems.empty()) {
        const sf::Vector2f centre = getCenter();
        for (const std::shared_ptr<Item>& item : storedItems) {
            if (!item)
                continue;
            item->centerAt(centre.x, centre.y);
            item->vy = -2.5f;
        }
        // Comes after the loop, since it empties the list the loop walks; it also makes the items
        // visible.
        setStoredItems({});
    } else if (level != nullptr && level->itemGenerator != nullptr) {
        std::shared_ptr<Item> item
            = level->itemGenerator->generateRandomEquipment(level, getCenterX() - 7.f, y, level->floor, 0);
        if (item) {
            item->vy = -3.f;
            std::shared_ptr<Entity> added = item;
            level->addEntity(added);
        }
    }
    return true;
}

void Mimic::processEditorLinks(const std::map<std::string, std::shared_ptr<Entity>>& entitiesByUid)
{
    setStoredItems(linkedItems(*this, "Mimic::processEditorLinks", entitiesByUid));
}

void Mimic::applyPhysics()
{
    Unit::applyPhysics();
    if (currentSprite != nullptr)
        creature::placeSprite(*currentSprite, *this, brightness);
}

EntityState& Mimic::getEntityState()
{
    EntityState& state = Unit::getEntityState();
    state.flags = 0;
    // The bits have no names on the wire: their order here must match the order of reading in
    // setEntityState, and a new one has to be added to both.
    creature::FlagWriter(state.flags)
        .bit(alwaysLit)
        .bit(awake)
        .bit(facingLeft)
        .bit(active)
        .running(hurtTimer)
        .bit(hurtToggle)
        .bit(hopping)
        .bit(onGround)
        .bit(isHeld())
        .bit(team == 0)
        .bit(tamed);
    return state;
}

void Mimic::setEntityState(const EntityState& state)
{
    creature::FlagReader flags(state.flags);
    const bool litBit = flags.bit();
    const bool awakeBit = flags.bit();
    const bool leftBit = flags.bit();
    const bool activeBit = flags.bit();
    const bool hurtBit = flags.bit();
    const bool toggleBit = flags.bit();
    const bool hopBit = flags.bit();
    const bool groundBit = flags.bit();
    const bool carriedBit = flags.bit();
    const bool playersBit = flags.bit();
    const bool tamedBit = flags.bit();

    // The stat block goes in before the unit's state, so that it cannot overwrite received values.
    if (awaitingFirstState) {
        awaitingFirstState = false;
        initSprites();
    }
    if (!isHeld())
        Unit::setEntityState(state);
    alwaysLit = litBit;
    awake = awakeBit;
    facingLeft = leftBit;
    active = activeBit;
    // Only whether the timer runs is sent. Interpolation does not count it down, so the hurt look
    // lasts until a state arrives without the bit.
    hurtTimer = hurtBit ? 2 : 0;
    hurtToggle = toggleBit;
    onGround = groundBit;
    if (!carriedBit && isHeld())
        setPickedUp(std::weak_ptr<Unit>());
    // The team travels as one bit, so any team other than 0 arrives as 1.
    team = playersBit ? 0 : 1;
    tamed = tamedBit;
    // Clears on the change from not hopping to hopping only; clearing on each state received in
    // mid-hop would allow several bites per hop.
    if (hopBit && !hopping)
        hitCooldowns.clear();
    hopping = hopBit;
    if (awake)
        alwaysLit = false;
}

void Mimic::updateSprite()
{
    if (!disguiseSprite)
        return;
    // The transformation is what remains when the mimic is awake but not yet active; being hurt
    // takes precedence over every other look.
    Sprite* sprite = transformSprite.get();
    if (hurtTimer > 0) {
        sprite = hurtSprite.get();
    } else if (!awake) {
        sprite = disguiseSprite.get();
    } else if (active) {
        sprite = activeSprite.get();
        sprite->setFrame(onGround || isHeld() ? 0 : vy < 0.f ? 1 : 2);
    }
    currentSprite = sprite;
    creature::placeSprite(*sprite, *this, brightness);
    // The frame follows the motion (0 resting or held, 1 rising, 2 falling), so the sheet must not
    // play by itself.
    if (sprite == activeSprite.get())
        sprite->setPaused(true);
}
