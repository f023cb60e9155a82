// What the player does when its box meets another entity's: the pairs it leaves alone, the contact attacks (stomp,
// rise, sprint, bop, the grace after a teleport), the objects it stands in front of and the items it collects;
// also its knock-back, its heals and the ends of the three contact attacks.

#include "player/Player.h"

#include "base/Log.h"
#include "base/Random.h"
#include "character/PetDog.h"
#include "combat/SpellEntity.h"
#include "combat/Weapon.h"
#include "entity/DamageInfo.h"
#include "entity/Monster.h"
#include "entity/SweptCollision.h"
#include "items/Item.h"
#include "level/Level.h"
#include "monsters/Thief.h"
#include "objects/Checkpoint.h"
#include "objects/Chest.h"
#include "objects/Doodad.h"
#include "objects/ExitDestination.h"
#include "objects/LoadSavePoint.h"
#include "objects/Platform.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace {

constexpr std::uint8_t BACKGROUND_MIMIC_WHISPERER = 24;
constexpr std::int32_t DOODAD_RAGE_VICTORY = 11;
constexpr std::int32_t DOODAD_RAGE_JUMPCHECK = 12;
constexpr std::uint8_t NO_PLAYER = 4;

// A unit that is held by a carrier that is still alive.
bool hasLiveCarrier(const Unit& unit)
{
    // pickedUpBy is a weak reference, so a carrier that no longer exists counts the same as no
    // carrier.
    const std::shared_ptr<Entity> carrier = unit.pickedUpBy.lock();
    return carrier && !carrier->dead;
}

// One hook shared by all players, built on first use. It stays empty until setPickUpFlash() fills
// it, so callers test it before calling.
Player::PickUpFlash& pickUpFlash()
{
    static Player::PickUpFlash flash;
    return flash;
}

// (|a| + |b|) x 0.25, at most 2: the weight of a bop from the two falling speeds.
float bopWeight(float playerVy, float otherVy)
{
    // Falling speeds of 4 and 2 give 1.5; the cap takes effect once the two speeds add up to 8.
    return std::min((std::fabs(playerVy) + std::fabs(otherVy)) * 0.25f, 2.f);
}

} // namespace

bool Player::isPogoAttack() const
{
    return currentWeapon
        && (currentWeapon->getAttackScriptName() == "player-pogo"
            || currentWeapon->getAttackScriptName() == "player-pogo-spin");
}

bool Player::ignoresCollisionWith(const std::shared_ptr<Entity>& other)
{
    if (other->type == EntityType::PLATFORM) {
        const auto* platform = dynamic_cast<const Platform*>(other.get());
        if (platform != nullptr && platform->platformType == Platform::FLOATING_TILE) {
            // The test may move the boxes it is given; the real ones stay as they are.
            CollisionBox platformBox = other->collisionBox;
            CollisionBox dropBox = dropThroughBox;
            // A result of 0 or more counts as a hit. A negative one goes on to the tests below.
            if (sweptAabbCollision(platformBox, dropBox, false) >= 0)
                return true;
        }
    }
    if (other->isMonster) {
        const auto* monster = dynamic_cast<const Monster*>(other.get());
        // A monster with a master on another team still collides.
        if (monster != nullptr && monster->master && monster->team == team)
            return true;
    }
    if (isRolling && other->isUnit)
        return true;
    return other->type == EntityType::PLAYER;
}

// The order matters. A contact attack returns early, so the unit it strikes is not also bopped or
// picked up in the same contact. Only then come the stealth check and the choice by entity type.
// References stored here last until clearContacts(), and a second contact of the same kind
// replaces the first.
void Player::doCollision(const std::shared_ptr<Entity>& other)
{
    const std::shared_ptr<Entity> self = shared_from_this();

    // Stomping and sprinting players shove solid objects aside instead of passing through them.
    if ((perks.stomping || sprintTimer > 0) && !solid && other->solid && !other->isMonster)
        Entity::resolveCollision(self, other);

    const std::shared_ptr<Unit> unit = other->isUnit ? std::dynamic_pointer_cast<Unit>(other) : nullptr;
    // stompHitUnits limits each attack to one hit per unit. A unit already in it is not ignored:
    // it skips this block and can still reach touchUnit() below.
    if (unit && unit->team != team && stompHitUnits.count(unit.get()) == 0) {
        if (perks.stomping || perks.rising) {
            if (isClientSide)
                return;
            // The fraction becomes a chance of one more point, so it is not lost to rounding. A
            // factor of 1.5 gives 4.5: 4 damage, or 5 half of the time, before the random spread.
            // The lower limit of 1 keeps a small factor from producing zero or negative damage.
            const float base = meleeDamageFactor * 3.f;
            const float whole = std::floor(base);
            int damage = static_cast<int>(whole);
            if (randomCanonical() < base - whole)
                ++damage;
            damage += randomInt() % 5 - 2;
            DamageInfo hit(std::max(damage, 1), static_cast<int>(DamageType::PHYSICAL), false, self, nullptr);
            if (unit->hurt(hit) == 1 && level != nullptr)
                level->playSound(unit->getCenter(), NO_PLAYER, "player/stick_hit1.wav");
            stompHitUnits.insert(unit.get());
            return;
        }
        if (sprintTimer > 0) {
            if (isClientSide)
                return;
            // A sprint deals no damage; it fills the stagger meter. A factor of 2 adds 6. While
            // the cooldown runs the meter keeps its value and goes on filling, so the first sprint
            // hit after the cooldown can stun at once.
            unit->staggerMeter += meleeDamageFactor * 3.f;
            if (unit->staggerMeter >= unit->staggerThreshold && unit->staggerCooldown == 0) {
                unit->staggerMeter = 0.f;
                unit->stun();
                unit->staggerCooldown = unit->staggerCooldownLength;
            }
            stompHitUnits.insert(unit.get());
            return;
        }
    }

    // Sneaking on fire-walking feet: a monster standing on the ground notices the player.
    if (other->isMonster && hasStatusEffect(STATUS_STEALTH) && fireWalkCount > 0 && onGround && other->onGround
        && !other->dead)
        removeStatusEffect(STATUS_STEALTH);

    switch (other->type) {
    case EntityType::SHOP:
        touchingShop = other;
        return;
    case EntityType::SHOP_KEEPER:
        if (!isRolling)
            removeStatusEffect(STATUS_STEALTH);
        return;
    case EntityType::DOODAD:
        touchDoodad(other);
        return;
    case EntityType::FAIRY:
        if (onGround)
            touchingFairy = other;
        return;
    case EntityType::BOULDER:
        // Counts only a landing: the player was in the air before, was not moving up, and the
        // resting boulder's centre is below the player's feet.
        if (!wasOnGround && other->getCenterY() > y + height && other->onGround && previousVy >= 0.f)
            bouldersUnderfoot.push_back(other);
        return;
    case EntityType::CHEST:
        touchChest(other);
        return;
    case EntityType::SHRINE:
        touchingShrine = other;
        return;
    case EntityType::ITEM:
        touchItem(other);
        return;
    case EntityType::SPELL:
        if (const auto* spell = dynamic_cast<const SpellEntity*>(other.get())) {
            // Each contact with a web sets the timer again. While it is not zero, tryBop() refuses
            // to bounce.
            if (spell->spellType == SpellEntity::WEB)
                webbedTimer = 2;
            else if (spell->spellType == SpellEntity::PORTAL_ENTRANCE)
                touchingPortal = other;
        }
        return;
    case EntityType::CHECKPOINT:
        if (std::shared_ptr<Checkpoint> touched = std::dynamic_pointer_cast<Checkpoint>(other))
            checkpoint = std::move(touched);
        return;
    case EntityType::LOAD_SAVE_POINT:
        touchingSavePoint = other;
        return;
    case EntityType::BONFIRE:
        touchingBonfire = other;
        return;
    case EntityType::TELEPORTAL:
        touchingTeleportal = other;
        return;
    case EntityType::GRAVE:
        touchingGrave = other;
        return;
    case EntityType::EXIT_DESTINATION:
        touchingExit = other;
        exitDestination = std::dynamic_pointer_cast<ExitDestination>(other);
        return;
    case EntityType::SIGN:
        touchingSign = other;
        return;
    case EntityType::HAYSTACK:
        onHaystack = true;
        return;
    // Only units whose type has no case above get here, so a shop keeper, for example, is never
    // bopped or carried through this path.
    default:
        if (unit)
            touchUnit(unit);
        return;
    }
}

void Player::touchDoodad(const std::shared_ptr<Entity>& other)
{
    if (const auto* doodad = dynamic_cast<const Doodad*>(other.get())) {
        if (doodad->doodadType == DOODAD_RAGE_VICTORY)
            rageVictoryTouched = true;
        else if (doodad->doodadType == DOODAD_RAGE_JUMPCHECK && onGround)
            rageJumpcheckX = other->x;
    }
    const std::shared_ptr<Unit> unit = std::dynamic_pointer_cast<Unit>(other);
    // A unit whose carrier is dead or gone is on offer again. touchUnit() applies the same rule.
    if (unit && unit->isCarryable && !hasLiveCarrier(*unit))
        carryablesInReach.push_back(unit);
}

// convertToMimic() stands last in its condition because it changes the chest: it is tried only for
// an unopened common chest and a player with the background. A chest that does convert is not
// stored as touched.
void Player::touchChest(const std::shared_ptr<Entity>& other)
{
    const std::shared_ptr<Chest> chest = std::dynamic_pointer_cast<Chest>(other);
    if (!chest) {
        LOG(L_WARNING) << "Player::doCollision: chest entity without chest class";
        return;
    }
    if (chest->opened)
        return;
    // Without a mimic to take its place the chest stays a chest to open.
    if (hasBackground(BACKGROUND_MIMIC_WHISPERER) && chest->chestType == CHEST_COMMON && chest->convertToMimic())
        return;
    touchingChest = chest;
}

void Player::touchItem(const std::shared_ptr<Entity>& other)
{
    const std::shared_ptr<Item> item = std::dynamic_pointer_cast<Item>(other);
    // An item still popping out is passed over altogether, not even listed as in reach.
    if (!item || item->poppingOut)
        return;
    const std::int32_t itemType = item->getItemType();
    const bool settled = item->vy >= 0.f; // falling or resting
    if (itemType == Item::GOLD_ITEM_TYPE && settled && !stunned) {
        pickUpItem(item, 1, 1);
        return;
    }
    // Arrows are collected by themselves only to join arrows already in the inventory. Otherwise
    // they fall through to the list below and wait for pickUpItemInReach().
    if (itemType == Item::ARROWS_ITEM_TYPE && settled && item->pickupDelay <= 0 && !stunned && item->isFree()
        && inventory.hasItemOfType(Item::ARROWS_ITEM_TYPE)) {
        pickUpItem(item, 1, 1);
        return;
    }
    if (item->isFree())
        itemsInReach.push_back(item);
}

// A unit offered for carrying returns before the bop and the teleport hit. One that is carryable
// but not offered, such as a mimic without the background, goes on and is treated like any other
// monster.
void Player::touchUnit(const std::shared_ptr<Unit>& unit)
{
    if (unit->isCarryable && !hasLiveCarrier(*unit)) {
        bool offered = true;
        if (unit->type == EntityType::PET_DOG)
            offered = unit == petDog && !isSkeleton;
        else if (unit->type == EntityType::MIMIC)
            offered = hasBackground(BACKGROUND_MIMIC_WHISPERER);
        if (offered) {
            carryablesInReach.push_back(unit);
            return;
        }
    }
    if (!unit->isMonster)
        return;

    if (unit->type == EntityType::THIEF && !unit->dead) {
        const std::shared_ptr<Thief> thief = std::dynamic_pointer_cast<Thief>(unit);
        if (thief && thief->carryingLoot)
            touchingThief = thief;
    }
    if (unit->solid) {
        removeStatusEffect(STATUS_STEALTH);
        tryBop(unit);
    }
    // telefragHitUnits limits this to one hit per unit, where the contact may last several steps.
    // It is separate from stompHitUnits, and clearContacts() does not empty it.
    if (!isClientSide && teleportGraceSteps > 0 && telefragHitUnits.count(unit.get()) == 0) {
        DamageInfo hit(30, static_cast<int>(DamageType::PHYSICAL), true, shared_from_this(), nullptr);
        unit->hurt(hit);
        telefragHitUnits.insert(unit.get());
    }
}

// A bop needs an airborne player with free controls and a unit lower than the player's recorded
// position; y grows downwards. Speeds change on every peer, while damage to the unit, burning and
// the sound are left out on a client.
void Player::tryBop(const std::shared_ptr<Unit>& unit)
{
    if (controlsLocked || isHoldingLedge || onGround || hitCeiling || unit->y <= recordedPosition.y || webbedTimer != 0
        || unit->noBop)
        return;
    // Rising past a monster that stands on the ground does not bounce off it, unless this airtime already has.
    if (vy < 0.f && unit->onGround && !boppedUnit)
        return;

    const std::shared_ptr<Entity> self = shared_from_this();
    boppedUnit = unit;
    // Upward speed is negative. A jumpSpeed of 4 gives -3.68, or -2 with a pogo attack.
    vy = jumpSpeed * (isPogoAttack() ? -0.5f : -0.92f);
    // A bop rises like a jump: the step cuts it when the button is up.
    jumpEdge = true;
    jumped = true;
    isHoldingLedge = false;
    // A unit the stomp has already struck can reach this point on a later contact, and the stomp
    // then ends with its landing effects.
    if (perks.stomping)
        endStomp(true);
    // The player is pushed away from the unit's centre: 8 to its right adds 1 to vx. The force on
    // the unit below uses the resulting vx, so this line has to come first.
    vx += (getCenterX() - unit->getCenterX()) * 0.125f;
    unit->vy = std::max(unit->vy, 1.f);
    if (unit->type == EntityType::SLIME && unit->onGround && unit->onPlatform)
        unit->y += 2.f;
    unit->applyForce(-vx, 0.f);

    // The speeds from before the contact are used because both vy values have been overwritten by
    // now.
    const float weight = bopWeight(previousVy, unit->previousVy);
    if (!isClientSide) {
        if (jumpDamage > 0.f) {
            // The cast drops the fraction: weight 1.5 with a jumpDamage of 3 gives 4.5, so 4.
            DamageInfo hit(
                static_cast<int>(weight * jumpDamage), static_cast<int>(DamageType::PHYSICAL), false, self, nullptr);
            unit->hurt(hit);
        }
        if (fireWalkCount > 0) {
            DamageInfo burn(1, static_cast<int>(DamageType::FIRE), false, self, nullptr);
            unit->hurt(burn);
            unit->inflictStatusEffect(STATUS_BURNING, 60, 0.05f, nullptr);
        }
    }
    // The recoil is skipped on the server side, while the unit's damage is skipped on the client
    // side. A local game runs both.
    if (!isServerSide && cursedJumpDamage > 0.f) {
        DamageInfo recoil(
            static_cast<int>(weight * cursedJumpDamage), static_cast<int>(DamageType::PURE), false, self, nullptr);
        hurt(recoil);
    }
    if (level != nullptr && !isClientSide) {
        // Named once: a bop can come every few steps in a scrum.
        static const std::string BOP_SOUND = "player/bop_enemy1.wav";
        level->playSound(getCenter(), NO_PLAYER, BOP_SOUND);
    }
}

// The result does not simply mean success. A client only queues a request and returns true,
// leaving the item alone; the server side does nothing here and returns false; free gold is
// collected as coins and also returns false. Other items, and gold that is not free, return what
// the inventory reports.
bool Player::pickUpItem(const std::shared_ptr<Item>& item, std::int32_t flagA, std::int32_t flagB)
{
    if (isClientSide) {
        pickUpRequests.push_back({ static_cast<std::uint8_t>(flagB), static_cast<std::uint8_t>(flagA),
            static_cast<std::int32_t>(item->netId) });
        return true;
    }
    if (isServerSide)
        return false;
    if (item->getItemType() != Item::GOLD_ITEM_TYPE || !item->isFree()) {
        const bool picked = inventory.pickUp(item, flagA, flagB, -1, -1);
        // The flash runs even when the inventory refused the item. It needs both a menu and a
        // hook.
        if (playerMenu && pickUpFlash())
            pickUpFlash()(*playerMenu);
        return picked;
    }
    coinsCollected += item->value;
    // The bonus is one coin at most, with a chance of about a ninth per unit of value: a pile
    // worth 3 has one chance in three.
    if (greedyCount > 0 && randomCanonical() < static_cast<float>(item->value) * 0.11111111f)
        ++coinsCollected;
    item->pickUpGold(shared_from_this());
    doCoinHeal(item->value);
    return false;
}

// Handles one item per call: it skips what cannot be picked up, tries the first that can, and
// stops there even if that attempt fails.
void Player::pickUpItemInReach()
{
    if (!heldDown || !(onGround || inFluid))
        return;
    for (const std::shared_ptr<Entity>& entity : itemsInReach) {
        const std::shared_ptr<Item> item = std::dynamic_pointer_cast<Item>(entity);
        if (!item || !item->isPickuable())
            continue;
        // Read before the pick-up, so the log judges the item as it was when found.
        const bool foundBefore = item->pickedUpBefore;
        if (pickUpItem(item, 0, 1) && !isClientSide && !foundBefore) {
            LOG(L_GAME) << getName() << " found new item: " << item->getBaseName()
                        << (item->isIdentified() ? "" : " (unidentified)");
        }
        return;
    }
}

void Player::setPlayerMenu(const std::shared_ptr<PlayerMenu>& menu)
{
    playerMenu = menu;
}

void Player::setPickUpFlash(PickUpFlash flash)
{
    pickUpFlash() = std::move(flash);
}

void Player::applyForce(float ax, float ay)
{
    // The ledge is let go before the immunity test, so a hit breaks the hold even when it does not
    // move the player.
    isHoldingLedge = false;
    if (perks.knockbackImmunity)
        return;
    vy += forceFactor * ay;
    vx += forceFactor * ax;
}

void Player::heal(int amount)
{
    if (isClientSide)
        return; // the server's heal message brings it
    // The event holds the amount as requested, recorded before Unit::heal() applies it.
    if (isServerSide)
        healEvents.push_back(amount);
    Unit::heal(amount);
}

// Without an impact this only ends the state and forgets the units struck. With one it adds
// particles wherever there is a level, but the sound and the damaging area only off the client.
void Player::endStomp(bool impact)
{
    perks.stomping = false;
    if (impact) {
        if (!isClientSide)
            stompToggle = !stompToggle;
        if (level != nullptr) {
            for (int i = 0; i < 10; ++i)
                level->addParticle(x + static_cast<float>(i) * 0.05f * width,
                    y + height - static_cast<float>(randomInt() % 10) * 0.5f, 3, 0, false);
        }
        if (level != nullptr && !isClientSide) {
            const sf::Vector2f centre = getCenter();
            level->playSound(centre, NO_PLAYER, "enemy/act1/goblin_king_stomp1.wav");
            // An 80 x 80 area centred on the player's feet.
            auto stomp = std::make_shared<SpellEntity>(
                SpellEntity::BEAR_STOMP, team, centre.x - 40.f, y + height - 40.f, false, shared_from_this());
            std::shared_ptr<Entity> added = stomp;
            level->addEntity(added);
            stomp->width = 80.f;
            stomp->height = 80.f;
        }
    }
    // Stomp, rise and sprint share this set. Left filled, it would shield these units from the
    // next contact attack.
    stompHitUnits.clear();
}

void Player::endRise()
{
    perks.rising = false;
    stompHitUnits.clear();
}

void Player::endSprint()
{
    // Saved first, because the timer is cleared before the exhaustion is worked out from it.
    const std::int32_t stepsLeft = sprintTimer;
    sprintTimer = 0;
    updateStats(false, false);
    stompHitUnits.clear();
    // The earlier the sprint ends, the shorter the exhaustion: 0 steps left gives 300, 100 left
    // gives 175, and 240 or more left gives none.
    const int exhaustion = static_cast<int>(300.f - static_cast<float>(stepsLeft) * 1.25f);
    if (exhaustion >= 1)
        inflictStatusEffect(STATUS_EXHAUSTED, exhaustion, 1.f, nullptr);
}

// Drops the recorded contacts so that doCollision() can record fresh ones; otherwise the player
// could still use a chest or shop already left behind. The checkpoint, boppedUnit, webbedTimer and
// the rage fields are not reset here and outlast this call.
void Player::clearContacts()
{
    touchingShop.reset();
    touchingShrine.reset();
    touchingFairy.reset();
    touchingChest.reset();
    // The save point stays while its menu is in use, the exit while the player goes through it.
    if (const std::shared_ptr<LoadSavePoint> savePoint = touchedSavePoint(); !savePoint || !savePoint->activated())
        touchingSavePoint.reset();
    touchingBonfire.reset();
    touchingTeleportal.reset();
    touchingGrave.reset();
    // exitDestination is kept or dropped together with touchingExit, as doCollision() sets the two
    // together.
    if (!isEnteringExit) {
        touchingExit.reset();
        exitDestination.reset();
    }
    touchingSign.reset();
    touchingPortal.reset();
    touchingThief.reset();
    itemsInReach.clear();
    carryablesInReach.clear();
    bouldersUnderfoot.clear();
    onHaystack = false;
}
