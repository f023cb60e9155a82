#include "player/Player.h"

#include "base/Log.h"
#include "base/Random.h"
#include "character/PetDog.h"
#include "combat/Grapple.h"
#include "combat/SpellEntity.h"
#include "combat/Weapon.h"
#include "items/Item.h"
#include "items/ItemAttribute.h"
#include "items/ItemKindTable.h"
#include "level/Level.h"
#include "objects/HoverText.h"
#include "progression/Stats.h"

#include <algorithm>

namespace {

// The act of the levels between acts.
constexpr std::int32_t LEVEL_TYPE_INTERMISSION = 9;
// The background whose bearer suffers random chaos effects.
constexpr std::uint8_t BACKGROUND_ACOLYTE_OF_CHAOS = 30;

// Whether the worn body armour carries the force shield: the slot the orbiting shields themselves watch.
bool wearsMagicShield(const Player& p)
{
    const std::shared_ptr<Item>& worn = p.inventory.equipment[EQUIP_BODY];
    return worn
        && std::any_of(worn->attributes.begin(), worn->attributes.end(),
            [](const ItemAttribute& attribute) { return attribute.type == ATTRIBUTE_MAGIC_SHIELD; });
}

// Entering: the inventory and the fist weapon are bound to the player, the floor's rules applied and the dog
// brought along or made.
void enterLevel(Player& p, Level& newLevel)
{
    const std::shared_ptr<Player> self = std::static_pointer_cast<Player>(p.shared_from_this());
    p.inventory.owner = self;
    if (p.inventory.unarmedItem)
        p.inventory.unarmedItem->owner = self;

    if (p.unarmedWeapon)
        p.unarmedWeapon->dead = true;
    p.unarmedWeapon = std::make_shared<Weapon>("player-stab", "unarmed");
    std::shared_ptr<Entity> weaponEntity = p.unarmedWeapon;
    newLevel.addEntity(weaponEntity);
    p.unarmedWeapon->setParent(self);
    p.setCurrentWeapon(p.unarmedWeapon, nullptr);
    p.unarmedWeapon->isClientSide = p.isClientSide;
    p.unarmedWeapon->isServerSide = p.isServerSide;
    // The inventory's melee slot comes along: its weapon is made again in the new level.
    if (!p.isClientSide)
        p.takeInventoryWeapon();

    if (!p.isOutOfPlay() && !p.isSkeleton) {
        LOG(L_DEBUG) << "Player::setLevel"
                     << ": NEW FLOOR:" << newLevel.floor << " NEW ACT:" << newLevel.levelType;
        if (newLevel.levelType == LEVEL_TYPE_INTERMISSION) {
            if (p.mortalCount != 0)
                ++p.mortalFloors;
            const int recorded = Stats::getInteger("mortality_floors");
            LOG(L_DEBUG) << "\trecordedFloors: " << recorded << ", survivedWithMortalAttribute=" << p.mortalFloors;
            Stats::setIntegerIfGreater("mortality_floors", p.mortalFloors);
        }
        // The shields of a worn force-shield armour stayed behind with the old level: the armour makes them anew.
        if (wearsMagicShield(p))
            p.spawnOrbitingProjectiles();
    }

    if (newLevel.isIntermission) {
        // Ending an effect may add another (Berserk and Sugar Rush leave the player Exhausted, Cold Burning
        // Frozen), which moves the list: walk it by index, and the added effects end here too.
        for (std::size_t i = 0; i < p.statusEffects.size(); ++i) {
            StatusEffect* effect = p.statusEffects[i].get();
            if (effect == nullptr)
                continue;
            const bool kept = !effect->permanent
                && (effect->type == STATUS_REGENERATION || effect->type == STATUS_POISONED
                    || effect->type == STATUS_DEAD);
            if (!kept)
                effect->startOrEndEffect(false);
        }
        p.wallMeatAttempts = 5;
    } else {
        p.bonfireRestUsed = false;
        p.wallMeatAttempts = 0;
    }

    if (p.petDog) {
        p.petDog->setLevel(&newLevel);
        p.petDog->x = p.x + p.width / 2.f - p.petDog->width / 2.f;
        p.petDog->y = p.y + p.height / 2.f - p.petDog->height / 2.f;
    } else if (p.playerClass == CLASS_RANGER) {
        p.petDog = PetDog::make(p.getCenterX(), p.getCenterY());
        if (p.petDog) {
            std::shared_ptr<Entity> dogEntity = p.petDog;
            newLevel.addEntity(dogEntity);
            p.petDog->setOwner(self);
        }
    }
    if (p.petDog) {
        p.petDog->ownerPerks = p.perks;
        p.petDog->updateStats(true);
    }
}

// Leaving: every link into the old level goes.
void leaveLevel(Player& p)
{
    p.stompHitUnits.clear();
    p.telefragHitUnits.clear();
    if (p.unarmedWeapon)
        p.unarmedWeapon->dead = true;
    p.unarmedWeapon.reset();
    if (p.currentWeapon)
        p.currentWeapon->dead = true;
    p.currentWeapon.reset();
    p.currentWeaponItem.reset();
    p.touchingChest.reset();
    p.itemsInReach.clear();
    p.touchingShop.reset();
    p.touchingFairy.reset();
    p.carryablesInReach.clear();
    p.touchingBonfire.reset();
    p.touchingGrave.reset();
    p.touchingTeleportal.reset();
    p.touchingPortal.reset();
    p.touchingSign.reset();
    p.onHaystack = false;
    p.touchingExit.reset();
    p.exitDestination.reset();
    p.heldSpell.reset();
    p.heldSpell2.reset();
    p.boppedUnit.reset();
    p.castTarget.reset();
    p.touchingThief.reset();
    p.summons.clear();
    p.orbitingShields.clear();
    p.pendingStatusEffects.clear();
}

} // namespace

Player::Player(Level* level, float x, float y, std::int32_t playerClass, std::int32_t paletteIndex)
    : Unit(x, EntityType::PLAYER, y, 8.f, 12.f)
    , playerClass(playerClass)
    , paletteIndex(paletteIndex)
    , levelEntryPosition(x, y)
    , recordedPosition(x, y)
    , slowTeleportDestination(x, y)
{
    // The level is not kept: Level::addEntity binds the player through setLevel.
    (void)level;
    perks = PlayerPerks();
    networked = true;
    onGround = true;
    team = 0;
    removeWhenDead = false;
    dropsStuckProjectiles = true;
    armor = 0;
    // A player is a solid, targetable creature that always collides with other entities, drawn in the front
    // layer.
    solid = true;
    collidesWithEntities = true;
    isCreature = true;
    depth = 1;
    baseStats.assign(7, 0);
    bonusStats.assign(7, 0);
    updateStats(true, false);
    controlledSkills.assign(4, nullptr);
}

Player::~Player() = default;

bool Player::isOutOfPlay() const
{
    if (isServerSide)
        return reportedDead;
    // A count below zero (a revival reported twice) is no way back either.
    const bool noWayBack = reincarnateCount <= 0 && holyReincarnations <= 0 && !revivePending && !checkpoint;
    if (dead && noWayBack && !(level && level->keepsDeadPlayers))
        return true;
    return isSpectatingWraith;
}

bool Player::isGrappleHooked() const
{
    return grapple && grapple->attached;
}

void Player::releaseGrapple()
{
    if (!grapple)
        return;
    // The hook lets go and its chain is pulled back.
    grapple->attached = false;
    grapple->retracting = true;
}

void Player::stepEmoteWheel()
{
    if (emoteCooldown > 0)
        --emoteCooldown;
    if (emoteTimer > 0)
        --emoteTimer;
    if (!emoteWheelOpen)
        return;
    if (emoteWheelAlpha < 1.f) {
        emoteHoldSteps = 0;
        emoteWheelAlpha += (1.f - emoteWheelAlpha) * 0.33333334f;
        if (emoteWheelAlpha > 0.999f)
            emoteWheelAlpha = 1.f;
        return;
    }
    if (emoteSelection == -1) {
        emoteHighlight *= 0.6666666f;
        if (emoteHighlight < 0.001f)
            emoteHighlight = 0.f;
        emoteHoldSteps = 0;
    } else {
        emoteHighlight += (1.f - emoteHighlight) * 0.33333334f;
        if (emoteHighlight > 0.999f)
            emoteHighlight = 1.f;
        ++emoteHoldSteps;
    }
}

void Player::setLevel(Level* newLevel)
{
    Unit::setLevel(newLevel);

    showTransitionIndicator = false;
    if (isSlowTeleporting)
        finishSlowTeleport();
    touchingSavePoint.reset();
    checkpoint.reset();
    platformRef.reset();

    if (hoverText)
        detachHoverText();

    if (newLevel != nullptr) {
        if (isSkeleton)
            loadClassSprites(CLASS_SKELETON, playerIndex);
        else
            loadClassSprites(static_cast<PlayerClass>(playerClass), paletteIndex);
        enterLevel(*this, *newLevel);
        // The button prompt over the head, on every level that is drawn (a server's levels are not).
        if (!newLevel->isServerSide) {
            auto prompt = std::make_shared<HoverText>(x + width / 2.f, y, 1.f, 1.f, std::string());
            prompt->team = 0;
            prompt->wobble = true;
            prompt->targetAlpha = 0.5f;
            prompt->locallyControlled = true;
            prompt->centred = true;
            std::shared_ptr<Entity> entity = prompt;
            newLevel->addEntity(entity);
            attachHoverText(prompt);
        }
    } else
        leaveLevel(*this);

    if (hidden) {
        hidden = false;
        actionsLocked = false;
    }
    grapple.reset();
    onExitSteps = 0;
    isHoldingLedge = false;
    ledgeGrab = false;
    isEnteringExit = false;
    downedPressCount = 1;
    if (isClientSide && isSpectatingWraith) {
        // A spectator joins the next level as a skeleton.
        LOG(L_CLIENT) << "Player::setLevel"
                      << ": clientSide && isSpectatingWraith";
        isSkeleton = true;
        isSpectatingWraith = false;
    }
    bouldersUnderfoot.clear();
    wallMeatSpots.clear();
    levelEntryPosition = sf::Vector2f(x, y);
    if (newLevel == nullptr || newLevel->isIntermission) {
        chaosTimer = 0;
        chaosCount = 0;
    } else if (hasBackground(BACKGROUND_ACOLYTE_OF_CHAOS)) {
        chaosTimer = randomInt() % 3001 + 600;
        chaosCount = randomInt() % 8 + 5;
    }
}

void Player::setCurrentWeapon(const std::shared_ptr<Weapon>& weapon, const std::shared_ptr<Item>& item)
{
    if (weapon == currentWeapon)
        return;
    const std::shared_ptr<Player> self = std::static_pointer_cast<Player>(shared_from_this());
    if (weapon)
        weapon->setParent(self);
    const std::shared_ptr<Weapon> old = currentWeapon;
    if (locallyControlled) {
        if (weapon)
            weapon->locallyControlled = true;
        if (old && old->locallyControlled && old != unarmedWeapon)
            old->dead = true;
    } else if (isClientSide) {
        if (weapon)
            weapon->locallyControlled = true;
        if (old) {
            old->setSwingState(false, 0);
            if (old != unarmedWeapon)
                old->dead = true;
        }
        if (weapon)
            weapon->setSwingState(false, 0);
    }
    if (weapon)
        weapon->team = team;
    currentWeapon = weapon;
    currentWeaponItem = item;
    chooseAttackSprite();
    if (weapon && weapon->keepsValue)
        weapon->carriedValue = carriedWeaponValue;
    else
        carriedWeaponValue = 0.f;
    if (weapon && weapon != unarmedWeapon && level != nullptr) {
        std::shared_ptr<Entity> weaponEntity = weapon;
        level->addEntity(weaponEntity);
    }
}

void Player::releaseHeldSpell()
{
    if (!heldSpell)
        return;
    if (!isClientSide || isServerSide)
        heldSpell->dead = true;
    heldSpell.reset();
}

void Player::releaseHeldSpell2()
{
    if (!heldSpell2)
        return;
    if (!isClientSide || isServerSide)
        heldSpell2->dead = true;
    heldSpell2.reset();
}

void Player::releaseHeldSpells()
{
    releaseHeldSpell();
    releaseHeldSpell2();
}
