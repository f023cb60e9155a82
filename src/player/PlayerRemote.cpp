// A player in the snapshot stream: the server packs it into its state record, and a networked client moves each
// player it does not control between the last received states, keeping its look, items, skill and visual state in
// line with the server. The attack replay is in PlayerRemoteAttacks.cpp.
//
// The record, word by word (flags is word 1):
//   flags   the flag word (kFlag... below)
//   flags2  bits 0-9 hp, 10-19 max hp, 20-27 the attack counter, 28 Bulwark cooling down, 29 ledge on the
//           right, 30 entering an exit, 31 phasing
//   flags3  bits 0-9, 10-19, 20-29 the net ids of the melee, ranged and ammunition items (each only with its
//           flag bit 29, 30 or 31); bit 30 the current weapon is the melee item's, bit 31 the ranged item's
//   flags4  with a held unit its net id (-1 for none), otherwise the weapon-kind bits (kKind... below)
//   flags5  bits 0-3 class, 4-7 palette, 8-15 the secondary byte (kSecondary...), 16-23 the aim byte, 24-31 the
//           selected skill's type (255 for none)
//   flags6  bits 0-7 the selected skill's charges (0..255), 8-15 the background, 16-31 the tertiary flags
//   owner   the player index
#include "player/Player.h"
#include "player/PlayerKinds.h"

#include "base/Log.h"
#include "base/NameHash.h"
#include "combat/Skill.h"
#include "combat/Weapon.h"
#include "entity/StatusEffect.h"
#include "items/Item.h"
#include "items/ItemKindTable.h"
#include "level/Level.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <string>

namespace {

constexpr std::uint32_t bit(int n)
{
    return 1u << n;
}

bool has(std::uint32_t word, int n)
{
    return (word & bit(n)) != 0;
}

// Sets the bit but does not clear it for false, so a word has to start from 0.
void put(std::uint32_t& word, int n, bool value)
{
    if (value)
        word |= bit(n);
}

// Stops at 0 and leaves a negative value as it is.
int countDown(int value)
{
    return value > 0 ? value - 1 : value;
}

// The flag word.
enum : int {
    // The numbers are bit positions in the sent record. getEntityState writes them and the
    // functions that apply a state read them, so sender and receiver must agree on every value.
    FLAG_FACING_LEFT = 0,
    FLAG_STUNNED = 1,
    FLAG_DEAD = 2,
    FLAG_ON_LADDER = 3,
    FLAG_WALKING = 4,
    FLAG_CROUCHING = 5,
    FLAG_LOOKING_UP = 6,
    FLAG_HANGING = 7,
    FLAG_IN_FLUID = 8,
    FLAG_ON_GROUND = 9,
    FLAG_UP_HELD = 10,
    FLAG_DOWN_HELD = 11,
    FLAG_WEAPON_HELD_ATTACK = 12,
    FLAG_STANDING_POSE = 13,
    FLAG_ATTACK_HELD = 14,
    FLAG_ENTERING_EXIT = 15,
    // One bit with two meanings, chosen by FLAG_DEAD: the slow descent of a dead player or the
    // pending arrival of a living one.
    FLAG_DESCENT_OR_ARRIVAL = 16,
    FLAG_ACTIONS_LOCKED = 17,
    FLAG_SKELETON = 18,
    FLAG_WEAPON_HIT = 19,
    FLAG_WEAPON_CHARGED = 20,
    FLAG_WEAPON_LONG_CHARGE = 21,
    FLAG_DISCONNECTED = 22,
    FLAG_HOLDING_UNIT = 23,
    // What this bit says depends on the weapon's property bits: the pogo state for a weapon with
    // the generic scripts, a requested throw for a throwable one.
    FLAG_WEAPON_KIND = 24,
    FLAG_WEAPON_PROJECTILE = 25,
    FLAG_SLOW_TELEPORT = 26,
    FLAG_WALL_PUSH = 27,
    FLAG_CASTING = 28,
    FLAG_MELEE_ITEM = 29,
    FLAG_RANGED_ITEM = 30,
    FLAG_AMMO_ITEM = 31,
};

// The secondary byte (flags5 bits 8-15).
enum : int {
    SECONDARY_ATTACK_POSE = 0,
    SECONDARY_LEDGE_GRAB = 1,
    SECONDARY_SWINGING = 2,
    SECONDARY_CAST_COOLDOWN = 3,
    // Also a shared bit: for a rod it means a shot still waiting to be released, for any other
    // weapon that it threw its projectile.
    SECONDARY_RELEASE = 4,
    SECONDARY_RISING = 5,
    SECONDARY_MOUNT_GROUNDED = 6,
};

// The tertiary flags (flags6 bits 16-31).
enum : int {
    TERTIARY_LADDER_SLIDING = 0,
    TERTIARY_WALK_HELD = 1,
    TERTIARY_TILE_COLLISION = 2,
    TERTIARY_ROLLING = 3,
    TERTIARY_WRAITH = 4,
    TERTIARY_ROAR = 5,
    TERTIARY_STOMPING = 6,
    TERTIARY_STOMP_EFFECT = 7,
    TERTIARY_SPRINT = 8,
    TERTIARY_COMBO_1 = 9,
    TERTIARY_COMBO_2 = 10,
    TERTIARY_DASH = 12,
    TERTIARY_RUNE_ORB = 13,
    TERTIARY_DOWN_CLEARED = 14,
    TERTIARY_INVULNERABLE = 15,
};

// The weapon-kind bits (flags4 without a held unit).
enum : int {
    KIND_SWING = 0,
    KIND_CQC_UP = 1,
    KIND_CQC_DOWN = 2,
    KIND_HELD_ATTACK = 3,
    KIND_SPIN = 4,
    KIND_GOD_FIST = 5,
};

// The weapon property bits the record reads (the weapon's typeFlags).
constexpr std::uint16_t PROPERTY_GENERIC_SCRIPTS = 1u << 0;
constexpr std::uint16_t PROPERTY_THROWABLE = 1u << 1;
constexpr std::uint16_t PROPERTY_ROD = 1u << 5;
constexpr std::uint16_t PROPERTY_CLOSE_COMBAT = 1u << 6;

constexpr std::int32_t FIST_ITEM = 231;
constexpr std::uint32_t NET_ID_MASK = 0x3FFu;
constexpr std::int32_t MAX_REPLICATED_HP = 1023;
constexpr std::uint8_t NO_SKILL = 255;
constexpr std::int32_t LAST_PLAYER_INDEX = 3;
// The appearance tables: classes 0 to 6 (5 and 6 are the skeleton form) and four colour variants.
constexpr std::int32_t LAST_CLASS = 6;
constexpr std::int32_t LAST_PALETTE = 3;
constexpr std::int32_t REMOTE_CAST_COOLDOWN = 45887;
constexpr int DUST_PARTICLE = 3;
constexpr int TELEPORT_PARTICLE = 16;
constexpr float SNAP_DISTANCE = 16.f;
// Steps without a state after which the copy has long stood at the newest one it had: the states come every few
// steps, and the copy walks at most two of them behind the newest.
constexpr std::int32_t SILENCE_STEPS = 30;

// The net id of an item as its 10-bit field carries it; -1 when the item has none that fits.
std::int32_t fieldNetId(const std::shared_ptr<Item>& item)
{
    // An id above 1023 is reported as absent, because cutting it to ten bits would name a
    // different item: 1025 would arrive as 1.
    if (!item || item->netId < 1 || static_cast<std::uint32_t>(item->netId) > NET_ID_MASK)
        return -1;
    return item->netId;
}

std::uint32_t clampHp(float value)
{
    // Written as a negated comparison so that a value that is not a number also ends as 0.
    // Fractions are dropped, so 0.9 becomes 0, and 1500 is held at 1023, the most ten bits can
    // carry.
    if (!(value > 0.f))
        return 0;
    return static_cast<std::uint32_t>(std::min(static_cast<std::int32_t>(value), MAX_REPLICATED_HP));
}

// The kinds the inventory's two weapon slots take (a thrown weapon fills the ranged slot).
bool isMeleeWeaponType(std::int32_t itemType)
{
    return ItemKindTable::isMeleeWeapon(itemType);
}

bool isRangedWeaponType(std::int32_t itemType)
{
    return ItemKindTable::isRangedWeapon(itemType) || ItemKindTable::isThrowable(itemType);
}

bool isKnownSkillType(std::uint32_t type)
{
    // Type 16 lies within the range but is refused. applyRemoteSkill relies on this test before it
    // turns a received byte into a SkillType.
    return type < static_cast<std::uint32_t>(Skill::KIND_COUNT) && type != 16;
}

int tileOf(float coordinate)
{
    // Rounds down rather than towards zero, so a coordinate of -1 falls in tile -1 and not in tile
    // 0.
    return static_cast<int>(std::floor(coordinate / 16.f));
}

} // namespace

// The flag numbers are private to this source file; this function and the next two hand out single
// masks of the first flag word.
std::uint32_t playerStunnedStateBit()
{
    return 1u << FLAG_STUNNED;
}

std::uint32_t playerInFluidStateBit()
{
    return 1u << FLAG_IN_FLUID;
}

std::uint32_t playerOnGroundStateBit()
{
    return 1u << FLAG_ON_GROUND;
}

// Entry i is a mask for flag word i + 1, so index 0 belongs to flags and index 4 to flags5. The
// marked bits describe the weapon and its attack, which a copy replays at its own pace.
std::array<std::uint32_t, 6> playerCopyPacedStateBits()
{
    std::array<std::uint32_t, 6> bits {};
    for (const int flag : { FLAG_WEAPON_HELD_ATTACK, FLAG_ATTACK_HELD, FLAG_WEAPON_HIT, FLAG_WEAPON_CHARGED,
             FLAG_WEAPON_LONG_CHARGE, FLAG_WEAPON_KIND, FLAG_WEAPON_PROJECTILE })
        bits[0] |= 1u << flag;
    for (const int secondary : { SECONDARY_ATTACK_POSE, SECONDARY_SWINGING, SECONDARY_RELEASE })
        bits[4] |= 1u << (8 + secondary);
    // The held attack's charge in the weapon-kind bits is the same replayed charge as the flag word's.
    bits[3] |= 1u << KIND_HELD_ATTACK;
    return bits;
}

EntityState& Player::getEntityState()
{
    // The base class fills its part first; the six flag words and the owner are then written over
    // whatever it left in them.
    EntityState& state = Unit::getEntityState();
    const Weapon* weapon = currentWeapon.get();
    const std::uint16_t properties = weapon != nullptr ? weapon->getTypeFlags() : 0;

    const std::shared_ptr<Item> meleeItem = inventory.getMeleeWeaponItem();
    const std::shared_ptr<Item> rangedItem = inventory.getRangeWeaponItem();
    const std::shared_ptr<Item> ammoItem = inventory.getAmmoItem();
    // Fists are an item in the slot but are sent as no melee item, so the receiver empties that
    // slot.
    const std::int32_t meleeId = meleeItem && meleeItem->itemType != FIST_ITEM ? fieldNetId(meleeItem) : -1;
    const std::int32_t rangedId = fieldNetId(rangedItem);
    const std::int32_t ammoId = fieldNetId(ammoItem);

    std::uint32_t flags = 0;
    put(flags, FLAG_FACING_LEFT, facingLeft);
    put(flags, FLAG_STUNNED, stunned);
    put(flags, FLAG_DEAD, dead);
    put(flags, FLAG_ON_LADDER, onLadder);
    put(flags, FLAG_WALKING, walking);
    put(flags, FLAG_CROUCHING, crouching);
    put(flags, FLAG_LOOKING_UP, lookingUp);
    put(flags, FLAG_HANGING, isHoldingLedge);
    put(flags, FLAG_IN_FLUID, inFluid);
    put(flags, FLAG_ON_GROUND, onGround);
    put(flags, FLAG_UP_HELD, heldUp);
    put(flags, FLAG_DOWN_HELD, heldDown);
    put(flags, FLAG_WEAPON_HELD_ATTACK, weapon != nullptr && weapon->charging);
    put(flags, FLAG_STANDING_POSE, stabPoseTimer > 0);
    put(flags, FLAG_ATTACK_HELD, meleeHeld);
    put(flags, FLAG_ENTERING_EXIT, isEnteringExit);
    put(flags, FLAG_DESCENT_OR_ARRIVAL, dead ? slowDescent : isArrivalPending);
    put(flags, FLAG_ACTIONS_LOCKED, actionsLocked);
    put(flags, FLAG_SKELETON, isSkeleton);
    put(flags, FLAG_WEAPON_HIT, weapon != nullptr && weapon->hitLanded);
    // Full charge is worked out here from the ticks, as the record carries no tick count: a weapon
    // at 14 of 14 sets the bit, one at 13 does not.
    put(flags, FLAG_WEAPON_CHARGED,
        weapon != nullptr && weapon->charging && weapon->chargeTicks >= weapon->maxChargeTicks);
    put(flags, FLAG_WEAPON_LONG_CHARGE, weapon != nullptr && weapon->maxChargeTicks > 14);
    put(flags, FLAG_DISCONNECTED, disconnected);
    put(flags, FLAG_HOLDING_UNIT, heldUnit != nullptr);
    if (weapon != nullptr) {
        // A weapon with both properties reports its pogo state, since the throwable case is tried
        // second.
        if ((properties & PROPERTY_GENERIC_SCRIPTS) != 0)
            put(flags, FLAG_WEAPON_KIND, weapon->pogo);
        else if ((properties & PROPERTY_THROWABLE) != 0)
            put(flags, FLAG_WEAPON_KIND, weapon->throwRequested);
    }
    put(flags, FLAG_WEAPON_PROJECTILE, weapon != nullptr && weapon->currProjectile != nullptr);
    put(flags, FLAG_SLOW_TELEPORT, isSlowTeleporting);
    put(flags, FLAG_WALL_PUSH, wallPushTimer > 0);
    put(flags, FLAG_CASTING, isCasting);
    put(flags, FLAG_MELEE_ITEM, meleeId > 0);
    put(flags, FLAG_RANGED_ITEM, rangedId > 0);
    put(flags, FLAG_AMMO_ITEM, ammoId > 0);

    // Each part must stay within its own bits, or it would spill into the next; clampHp sees to
    // that for the two hp fields, and the counter has eight bits before the flags at 28. With 100
    // of 120 hp and a counter of 3 the word is 100 + 122880 + 3145728 = 3268708.
    std::uint32_t word2 = clampHp(hp) | (clampHp(maxHp) << 10) | (static_cast<std::uint32_t>(attackCounter) << 20);
    put(word2, 28, bulwarkCooldown > 0);
    put(word2, 29, ledgeSideRight);
    put(word2, 30, exitEnterSteps > 0);
    put(word2, 31, phasing);

    std::uint32_t word3 = 0;
    if (meleeId > 0)
        word3 |= static_cast<std::uint32_t>(meleeId);
    if (rangedId > 0)
        word3 |= static_cast<std::uint32_t>(rangedId) << 10;
    if (ammoId > 0)
        word3 |= static_cast<std::uint32_t>(ammoId) << 20;
    // Without the null test, no current weapon and an empty slot would compare as equal. With
    // fists in hand bit 30 is set although no melee id is sent; applyRemoteItems reads it only
    // together with the item flag.
    put(word3, 30, currentWeaponItem != nullptr && currentWeaponItem == meleeItem);
    put(word3, 31, currentWeaponItem != nullptr && currentWeaponItem == rangedItem);

    std::uint32_t word4 = 0;
    if (heldUnit) {
        // An id of -1 travels as all bits set and becomes -1 again when the receiver converts it
        // back to a signed number.
        word4 = static_cast<std::uint32_t>(heldUnit->netId);
    } else if (weapon != nullptr) {
        // The three generic script names are hashed once; a packing hashes only the weapon's own script.
        static const std::uint32_t SWING_HASH = nameHash("player-swing");
        static const std::uint32_t CQC_UP_HASH = nameHash("player-cqc-up");
        static const std::uint32_t CQC_DOWN_HASH = nameHash("player-cqc-down");
        const std::uint32_t script = nameHash(weapon->getAttackScriptName());
        const bool closeCombat = (properties & PROPERTY_CLOSE_COMBAT) != 0;
        // The script name alone is not enough: the weapon must also carry the matching property
        // bit.
        put(word4, KIND_SWING, script == SWING_HASH && (properties & PROPERTY_GENERIC_SCRIPTS) != 0);
        put(word4, KIND_CQC_UP, script == CQC_UP_HASH && closeCombat);
        put(word4, KIND_CQC_DOWN, script == CQC_DOWN_HASH && closeCombat);
        put(word4, KIND_HELD_ATTACK, weapon->charging);
        put(word4, KIND_SPIN, weapon->pogoSpin);
        put(word4, KIND_GOD_FIST, godfistPending);
    }

    std::uint32_t secondary = 0;
    put(secondary, SECONDARY_ATTACK_POSE, throwLaunching);
    put(secondary, SECONDARY_LEDGE_GRAB, ledgeGrab);
    put(secondary, SECONDARY_SWINGING, weapon != nullptr && weapon->attacking);
    put(secondary, SECONDARY_CAST_COOLDOWN, castCooldown > 0);
    if (weapon != nullptr) {
        if ((properties & PROPERTY_ROD) != 0)
            put(secondary, SECONDARY_RELEASE, weapon->rodShotOnHit && !weapon->rodReleased);
        else
            put(secondary, SECONDARY_RELEASE, weapon->threwProjectile);
    }
    put(secondary, SECONDARY_RISING, perks.rising);
    put(secondary, SECONDARY_MOUNT_GROUNDED, mountGrounded);
    std::uint32_t aim = 0;
    if (weapon != nullptr && weapon->attackScript && weapon->attackScript->useAimOrigin)
        aim = static_cast<std::uint32_t>(std::clamp(weapon->aimAngle * 0.0055555557f + 0.5f, 0.f, 1.f) * 255.f);
    const Skill* skill = getCurrentSkill();
    const std::uint32_t skillType = skill != nullptr ? skill->type : NO_SKILL;
    const std::uint32_t word5 = (static_cast<std::uint32_t>(playerClass) & 0xFu)
        | ((static_cast<std::uint32_t>(paletteIndex) & 0xFu) << 4) | (secondary << 8) | (aim << 16) | (skillType << 24);

    std::uint32_t tertiary = 0;
    put(tertiary, TERTIARY_LADDER_SLIDING, ladderSliding);
    put(tertiary, TERTIARY_WALK_HELD, heldWalk);
    put(tertiary, TERTIARY_TILE_COLLISION, collidesWithTiles);
    put(tertiary, TERTIARY_ROLLING, isRolling);
    put(tertiary, TERTIARY_WRAITH, isSpectatingWraith);
    put(tertiary, TERTIARY_ROAR, perks.roarCooldown > 0);
    put(tertiary, TERTIARY_STOMPING, perks.stomping);
    put(tertiary, TERTIARY_STOMP_EFFECT, stompToggle);
    put(tertiary, TERTIARY_SPRINT, sprintTimer > 0);
    // Two bits carry the combo length as 0, 1, or 2 and more; the hashes themselves are not sent.
    put(tertiary, TERTIARY_COMBO_1, !comboHashes.empty());
    put(tertiary, TERTIARY_COMBO_2, comboHashes.size() >= 2);
    put(tertiary, TERTIARY_DASH, dashTimer > 0);
    put(tertiary, TERTIARY_RUNE_ORB, !runeOrbs.empty() && runeOrbs[0]);
    // This bit reports the cleared state, so it is set when both values are 0.
    put(tertiary, TERTIARY_DOWN_CLEARED, downedPressCount == 0 && skeletonDeathTimer == 0);
    put(tertiary, TERTIARY_INVULNERABLE, invulFrames > 0);
    const std::uint32_t charges
        = skill != nullptr ? static_cast<std::uint32_t>(std::clamp<std::int32_t>(skill->charges, 0, 255)) : 0;
    const std::uint32_t word6 = charges | (static_cast<std::uint32_t>(background.type) << 8) | (tertiary << 16);

    state.flags = flags;
    state.flags2 = word2;
    state.flags3 = word3;
    state.flags4 = word4;
    state.flags5 = word5;
    state.flags6 = word6;
    state.owner = playerIndex;
    return state;
}

// Takes in one received state. For a player this client does not control, most of it is only
// queued here as a sample and shown later by interpolate; the held unit, appearance and background
// are applied at once for every player. A refused state returns before anything is changed, so it
// counts as one that did not arrive.
void Player::setEntityState(const EntityState& state)
{
    // The player index names one of the four slots; any other value is not a player of this game.
    if (state.owner > LAST_PLAYER_INDEX) {
        LOG(L_CLIENT) << "Player::setEntityState"
                      << ": refused a state with player index " << static_cast<int>(state.owner);
        return;
    }
    // The place and velocity feed the interpolation of a remote copy: one that is not a number, far off every floor
    // or far faster than any body moves would carry the copy into the tile lookups of its step.
    if (!withinReceivedReach(state.x, state.y) || !(std::fabs(state.dx) <= MAX_RECEIVED_SPEED)
        || !(std::fabs(state.dy) <= MAX_RECEIVED_SPEED)) {
        static std::atomic<bool> logged { false };
        // The exchange lets the message through once for the whole run, so a stream of bad states
        // cannot flood the log.
        if (!logged.exchange(true)) {
            LOG(L_CLIENT) << "Player::setEntityState"
                          << ": refused a state whose place or velocity is not a number or out of reach";
        }
        return;
    }
    // After a silence (updates lost in a row) the states held are places the server's player left long ago: the
    // copy starts afresh at the new state instead of walking the stale way there, and the silence is no pace.
    const bool afterSilence = stepsSinceState > SILENCE_STEPS;
    if (!afterSilence) {
        // A running average of the steps between states, in which each new gap weighs a seventh:
        // at an average of 3, a gap of 10 gives 4. The lower clamp matters because interpolate
        // divides by this number.
        snapshotInterval += (static_cast<float>(stepsSinceState) - snapshotInterval) / 7.f;
        snapshotInterval = std::clamp(snapshotInterval, 0.1f, 10.f);
    }
    // Must come after the silence test and the average, which both read the old count.
    stepsSinceState = 0;
    playerIndex = state.owner;

    const bool wasSkeleton = isSkeleton;
    if (locallyControlled) {
        // The client steps its own player; the server only decides its standing pose.
        if (!has(state.flags, FLAG_STANDING_POSE))
            stabPoseTimer = 0;
        else if (stabPoseTimer == 0)
            stabPoseTimer = 1;
    } else {
        StateSample sample;
        sample.x = state.x;
        sample.y = state.y;
        sample.vx = state.dx;
        sample.vy = state.dy;
        sample.words[0] = state.flags;
        sample.words[1] = state.flags2;
        sample.words[2] = state.flags3;
        sample.words[3] = state.flags4;
        sample.words[4] = state.flags5;
        sample.words[5] = state.flags6;
        if (afterSilence)
            stateSamples.clear();
        // At most three samples are held: the two being blended and one newer to move on to. If a
        // fourth arrives, the oldest is given up.
        stateSamples.push_back(sample);
        if (stateSamples.size() > 3)
            stateSamples.erase(stateSamples.begin());
        // Set now rather than when the sample's turn comes, so that the appearance check further
        // down sees a change of form and reloads the sprites.
        isSkeleton = has(state.flags, FLAG_SKELETON);
        applyStatusEffectFlags(state);
    }

    disconnected = has(state.flags, FLAG_DISCONNECTED);

    // The unit held telepathically, named by its net id (never used as an index).
    if (has(state.flags, FLAG_HOLDING_UNIT)) {
        // This word is a net id only while the holding flag is set; otherwise it carries the
        // weapon-kind bits.
        const auto heldId = static_cast<std::int32_t>(state.flags4);
        if (level != nullptr && !isHoldingLedge && (!heldUnit || heldUnit->netId != heldId)) {
            const std::shared_ptr<Unit> unit = std::dynamic_pointer_cast<Unit>(level->getEntityByNetId(heldId));
            // The id comes from outside, so it may name nothing, something that is not a unit,
            // this very player, or a unit that cannot be carried. In these cases the unit held so
            // far is kept.
            if (unit && unit.get() != this && unit->isCarryable) {
                heldUnit = unit;
                LOG(L_CLIENT) << "Set held unit: " << unit->getName();
                unit->setPickedUp(std::static_pointer_cast<Unit>(shared_from_this()));
            }
        }
    } else if (heldUnit && !holdsFairy()) {
        // The unit is told that it has no carrier any more before this player drops its reference
        // to it.
        heldUnit->setPickedUp(std::weak_ptr<Unit>());
        heldUnit.reset();
    }

    mountGrounded = has(state.flags5, 8 + SECONDARY_MOUNT_GROUNDED);

    const auto receivedClass = static_cast<std::int32_t>(state.flags5 & 0xFu);
    const auto receivedPalette = static_cast<std::int32_t>((state.flags5 >> 4) & 0xFu);
    if (receivedClass != playerClass || receivedPalette != paletteIndex || isSkeleton != wasSkeleton) {
        // Four bits can carry 0 to 15, but the tables end at class 6 and palette 3. An unknown
        // pair keeps the present look.
        if (receivedClass > LAST_CLASS || receivedPalette > LAST_PALETTE) {
            LOG(L_CLIENT) << "Player::setEntityState"
                          << ": kept the appearance; no class " << receivedClass << " with palette " << receivedPalette;
        } else {
            LOG(L_DEBUG) << "Player::updated class to: [" << receivedClass << "], from: [" << playerClass << "]";
            playerClass = receivedClass;
            paletteIndex = receivedPalette;
            if (isSkeleton)
                loadClassSprites(CLASS_SKELETON, playerIndex);
            else
                loadClassSprites(static_cast<PlayerClass>(playerClass), paletteIndex);
        }
    }

    const auto backgroundType = static_cast<std::uint8_t>((state.flags6 >> 8) & 0xFFu);
    if (backgroundType != background.type) {
        if (backgroundType >= CharacterBackground::TYPE_COUNT) {
            LOG(L_CLIENT) << "Player::setEntityState"
                          << ": kept the background; no background " << static_cast<int>(backgroundType);
        } else {
            background = CharacterBackground(backgroundType);
        }
    }

    // The first state adopts the server's count: attacks from before this client joined are not replayed.
    if (attackCounterUnsynced)
        attackCounter = static_cast<std::uint8_t>((state.flags2 >> 20) & 0xFFu);
    attackCounterUnsynced = false;
}

// One step of a player this client does not control. It picks the two samples to blend, takes the
// on/off state from the nearer one, and ends with the effects and timers in stepRemoteUpkeep.
// Several helpers compare with the values of the previous step, so their order matters.
void Player::interpolate()
{
    if (locallyControlled)
        return;
    stepEmoteWheel();
    ++stepsSinceState;
    if (stateSamples.empty())
        return;
    // A lone sample gets a predecessor one step behind it, so that the player moves into it.
    if (stateSamples.size() == 1) {
        // A state at x = 100 with a speed of 2 gets a predecessor at x = 98.
        StateSample behind = stateSamples.front();
        behind.x -= behind.vx;
        behind.y -= behind.vy;
        behind.progress = 0;
        stateSamples.insert(stateSamples.begin(), behind);
    }
    stepSwordSpin();

    // The share of the way from the oldest sample to the next, measured in steps against the
    // average gap. With an interval of 4, a progress of 1 gives 0.25, and a progress of 5 gives
    // 1.25, which drops the oldest sample and moves on to the next pair.
    float t = static_cast<float>(stateSamples.front().progress) / snapshotInterval;
    while (t > 1.f) {
        if (stateSamples.size() < 3) {
            // No newer state yet: rest at the newest.
            t = 1.f;
            break;
        }
        stateSamples.erase(stateSamples.begin());
        t = static_cast<float>(stateSamples.front().progress) / snapshotInterval;
    }
    // Counted after t was read, and also while resting at the newest sample; once a third sample
    // arrives, t is then past 1 and the player moves on.
    ++stateSamples.front().progress;
    const StateSample oldest = stateSamples[0];
    const StateSample next = stateSamples[1];
    // Flags cannot be blended, so they switch from one sample to the other halfway.
    const StateSample& source = t < 0.5f ? oldest : next;
    const std::uint32_t flags = source.words[0];

    // Saved before applyRemoteFlags overwrites it. The upkeep needs it so that climbing off a
    // ledge raises no landing dust.
    const bool wasHanging = isHoldingLedge;
    applyRemoteFlags(source);
    // Compares with the ground contact of the previous step, which stepRemoteUpkeep does not
    // replace until its end.
    const bool landed = onGround && !prevOnGround && !inFluid;

    // Position between the two samples; a jump of more than 16 pixels is shown as a snap.
    float nx = oldest.x + (next.x - oldest.x) * t;
    float ny = oldest.y + (next.y - oldest.y) * t;
    // A change into or out of the skeleton form also skips the blending. The distance is measured
    // from where the copy stands now: at x = 100 a blended x of 117 is too far, so the copy goes
    // straight to the next sample.
    if (has(oldest.words[0], FLAG_SKELETON) != has(next.words[0], FLAG_SKELETON) || std::fabs(nx - x) > SNAP_DISTANCE
        || std::fabs(ny - y) > SNAP_DISTANCE) {
        nx = next.x;
        ny = next.y;
    }
    x = nx;
    y = ny;
    vx = next.vx;
    vy = next.vy;
    placeHeldUnits();

    const std::uint32_t word2 = source.words[1];
    // The record says that the cooldown runs but not how long. The copy starts its own count of
    // 120, which begins again at 0 if the bit is still set.
    if (has(word2, 28) && bulwarkCooldown == 0)
        bulwarkCooldown = 120;
    // Has to be set before applyRemoteLedge below, which uses the side to choose the ledge's
    // column.
    ledgeSideRight = has(word2, 29);
    exitEnterSteps = has(word2, 30) ? 1 : 0;
    phasing = has(word2, 31);

    applyRemoteTertiaryFlags(source.words[5] >> 16);

    isSlowTeleporting = has(flags, FLAG_SLOW_TELEPORT);
    const float receivedHp = static_cast<float>(oldest.words[1] & 0x3FFu);
    const float receivedMaxHp = static_cast<float>((oldest.words[1] >> 10) & 0x3FFu);
    // Tested before the new values are stored. A drop that comes with a different maximum is taken
    // as a change of stats, not as a hit, and does not flash.
    if (receivedHp < hp && receivedMaxHp == maxHp)
        hurtFlashTimer = 10;
    hp = receivedHp;
    maxHp = receivedMaxHp;

    // Items follow the next sample rather than the nearer one, so the slots are already filled
    // when the blend reaches its first half.
    applyRemoteItems(next);
    applyRemoteLedge(source);
    applyRemoteSkill(source);

    const std::uint32_t secondary = (source.words[4] >> 8) & 0xFFu;
    // Only the step on which the bit appears starts the animation; while it stays set, the running
    // animation is left to finish.
    if (has(secondary, SECONDARY_ATTACK_POSE) && !has(remoteSecondary, SECONDARY_ATTACK_POSE)) {
        throwLaunchSprite.resetAnimation();
        throwLaunching = true;
    }
    if (has(secondary, SECONDARY_CAST_COOLDOWN)) {
        if (castCooldown == 0) {
            // The bit does not tell the length, so a large count stands in both the remaining and
            // the total time. castPercent then starts at 1, and the cooldown lasts until the
            // server clears the bit.
            castCooldown = REMOTE_CAST_COOLDOWN;
            castCooldownTime = REMOTE_CAST_COOLDOWN;
        }
    } else {
        castCooldown = 0;
    }

    replayRemoteAttacks(source);
    stepRemoteWeapon(source);

    // The tick count restarts on the step the rise begins, so the old value of rising must be read
    // before the next assignment.
    if (has(secondary, SECONDARY_RISING) && !perks.rising)
        perks.riseTicks = 0;
    perks.rising = has(secondary, SECONDARY_RISING);
    // Becomes the previous byte for the next step, so it must stay behind every comparison with
    // remoteSecondary, including the one in applyRemoteLedge.
    remoteSecondary = secondary;

    stepRemoteUpkeep(landed, wasHanging);
}

void Player::applyRemoteFlags(const StateSample& source)
{
    const std::uint32_t flags = source.words[0];
    facingLeft = has(flags, FLAG_FACING_LEFT);
    stunned = has(flags, FLAG_STUNNED);
    dead = has(flags, FLAG_DEAD);
    onLadder = has(flags, FLAG_ON_LADDER);
    walking = has(flags, FLAG_WALKING);
    crouching = has(flags, FLAG_CROUCHING);
    lookingUp = has(flags, FLAG_LOOKING_UP);
    isHoldingLedge = has(flags, FLAG_HANGING);
    inFluid = has(flags, FLAG_IN_FLUID);
    onGround = has(flags, FLAG_ON_GROUND);
    // Landing ends the first fall of a new player.
    if (onGround && !prevOnGround)
        freshSpawn = false;
    heldUp = has(flags, FLAG_UP_HELD);
    heldDown = has(flags, FLAG_DOWN_HELD);
    // While the bit is set the timer is put back to 1 each step and counted down to 0 at the end
    // of the upkeep, so the pose lasts as long as the server reports it.
    if (!has(flags, FLAG_STANDING_POSE))
        stabPoseTimer = 0;
    else if (stabPoseTimer == 0)
        stabPoseTimer = 1;
    meleeHeld = has(flags, FLAG_ATTACK_HELD);
    isEnteringExit = has(flags, FLAG_ENTERING_EXIT);
    // The meaning of the shared bit depends on dead, which was taken from the same sample above.
    if (dead)
        slowDescent = has(flags, FLAG_DESCENT_OR_ARRIVAL);
    else
        isArrivalPending = has(flags, FLAG_DESCENT_OR_ARRIVAL);
    isSkeleton = has(flags, FLAG_SKELETON);
    wallPushTimer = has(flags, FLAG_WALL_PUSH) ? 1 : 0;
    isCasting = has(flags, FLAG_CASTING);
    // Looks for the step on which the teleport ends. It must run before interpolate stores the new
    // value of isSlowTeleporting.
    if (isSlowTeleporting && !has(flags, FLAG_SLOW_TELEPORT))
        finishSlowTeleport();
}

void Player::applyRemoteTertiaryFlags(std::uint32_t tertiary)
{
    ladderSliding = has(tertiary, TERTIARY_LADDER_SLIDING);
    heldWalk = has(tertiary, TERTIARY_WALK_HELD);
    collidesWithTiles = has(tertiary, TERTIARY_TILE_COLLISION);
    const bool rolling = has(tertiary, TERTIARY_ROLLING);
    if (rolling && !isRolling)
        rollSprite.resetAnimation();
    isRolling = rolling;

    if (has(tertiary, TERTIARY_WRAITH)) {
        // Entered only on a change, as the bit is received again with every step. On leaving, the
        // skeleton form is set after the revive so that it has the last word.
        if (!isSpectatingWraith)
            becomeWraith();
    } else if (isSpectatingWraith) {
        revive(false);
        isSkeleton = true;
        isSpectatingWraith = false;
    }
    if (has(tertiary, TERTIARY_ROAR) && perks.roarCooldown == 0)
        perks.roarCooldown = 100;
    const bool stompEffect = has(tertiary, TERTIARY_STOMP_EFFECT);
    // This bit is a toggle: any change, in either direction, means that a stomp has ended, and its
    // value says nothing by itself. The new value is stored first so that the effect plays once
    // per change.
    if (stompEffect != stompToggle) {
        stompToggle = stompEffect;
        endStomp(true);
    }
    // Assigned after endStomp, so the received state wins over whatever that call left.
    perks.stomping = has(tertiary, TERTIARY_STOMPING);
    sprintTimer = has(tertiary, TERTIARY_SPRINT) ? 1 : 0;
    const std::size_t comboStage = has(tertiary, TERTIARY_COMBO_2) ? 2 : has(tertiary, TERTIARY_COMBO_1) ? 1 : 0;
    // Only the number of entries is known here; added entries hold the default value and not a
    // real hash.
    comboHashes.resize(comboStage);
    if (!has(tertiary, TERTIARY_DASH)) {
        dashTimer = 0;
    } else if (dashTimer < 1) {
        // The count is high enough to keep the dash going until the bit clears. The direction is
        // read from the speed at the start alone, so a later change of vy does not turn the dash.
        dashTimer = 999;
        dashUpward = vy < 0.f;
    }
    if (runeOrbs.empty())
        runeOrbs.resize(1);
    runeOrbs[0] = has(tertiary, TERTIARY_RUNE_ORB);
    if (has(tertiary, TERTIARY_DOWN_CLEARED)) {
        downedPressCount = 0;
        skeletonDeathTimer = 0;
    } else {
        // The record does not carry the count, so any value above 0 serves to show it as running.
        skeletonDeathTimer = 5;
    }
    if (!has(tertiary, TERTIARY_INVULNERABLE)) {
        invulFrames = 0;
    } else if (invulFrames == 0) {
        // Stays above 0 while the server reports the protection, although the upkeep counts it
        // down each step; the clear bit above ends it at once.
        invulFrames = 9999;
        LOG(L_DEBUG) << "Player::interpolate"
                     << ": setting invulFrames to 9999!";
    }
}

// Finds the item a received id names and checks that it fits the slot. Both failures are logged
// and give nullptr, on which applyRemoteItems leaves the item in the slot as it is.
std::shared_ptr<Item> Player::findRemoteWeaponItem(std::int32_t netId, bool melee) const
{
    const char* what = melee ? "melee" : "ranged";
    const std::shared_ptr<Entity> entity = level != nullptr ? level->getEntityByNetId(netId) : nullptr;
    if (!entity) {
        LOG(L_ERROR) << "Player::interpolate"
                     << ": WARNING: attempted to find a " << what << " weapon but instead found nullptr"
                     << (melee ? "!" : "") << " netId=" << netId;
        return nullptr;
    }
    const std::shared_ptr<Item> item = std::dynamic_pointer_cast<Item>(entity);
    const bool fits = item && entity->type == EntityType::ITEM
        && (melee ? isMeleeWeaponType(item->itemType) : isRangedWeaponType(item->itemType));
    if (!fits) {
        LOG(L_ERROR) << "Player::interpolate"
                     << ": WARNING: attempted to find a " << what << " weapon but instead found a "
                     << entity->getName();
        return nullptr;
    }
    return item;
}

void Player::applyRemoteItems(const StateSample& next)
{
    const std::uint32_t flags = next.words[0];
    const std::uint32_t word3 = next.words[2];
    if (has(flags, FLAG_MELEE_ITEM)) {
        const auto id = static_cast<std::int32_t>(word3 & NET_ID_MASK);
        // The slot is written only when the item differs from the one it holds, as this runs on
        // every step.
        if (const std::shared_ptr<Item> item = findRemoteWeaponItem(id, true);
            item && item != inventory.getMeleeWeaponItem())
            inventory.netSetMeleeSlot(item);
        // Holds an id only while the melee item is the current weapon, not whenever one is
        // carried; rangedItemNetId follows the same rule. A third word whose low twenty bits are
        // 9221 names melee item 5 and ranged item 9, as 9 * 1024 + 5 = 9221.
        meleeItemNetId = has(word3, 30) ? id : -1;
    } else {
        if (inventory.getMeleeWeaponItem())
            inventory.netSetMeleeSlot(nullptr);
        meleeItemNetId = -1;
    }
    if (has(flags, FLAG_RANGED_ITEM)) {
        const auto id = static_cast<std::int32_t>((word3 >> 10) & NET_ID_MASK);
        if (const std::shared_ptr<Item> item = findRemoteWeaponItem(id, false);
            item && item != inventory.getRangeWeaponItem())
            inventory.netSetRangeSlot(item);
        rangedItemNetId = has(word3, 31) ? id : -1;
    } else {
        if (inventory.getRangeWeaponItem())
            inventory.netSetRangeSlot(nullptr);
        rangedItemNetId = -1;
    }
    // Unlike the two weapons, the ammunition is not looked up; its id is just passed on to the
    // inventory.
    ammoItemNetId = has(flags, FLAG_AMMO_ITEM) ? static_cast<std::int32_t>((word3 >> 20) & NET_ID_MASK) : -1;
    inventory.ammoItemNetId = ammoItemNetId;
}

void Player::applyRemoteLedge(const StateSample& source)
{
    const std::uint32_t secondary = (source.words[4] >> 8) & 0xFFu;
    const bool grab = has(secondary, SECONDARY_LEDGE_GRAB);
    // The tile is worked out once, on the step the grab begins, and kept while it lasts.
    if (grab && !has(remoteSecondary, SECONDARY_LEDGE_GRAB)) {
        crawlLedgeSprite.resetAnimation();
        const int left = tileOf(source.x);
        const int right = tileOf(source.x + width);
        ledgeRow = tileOf(source.y + height + 1.f);
        // Here the body lies within one tile column: at x = 34 with a width of 12 both edges are
        // in column 2. If the tile below its middle is not solid, the neighbour is taken, column 1
        // with ledgeSideRight set and column 3 without. Without a level the tile counts as not
        // solid.
        if (left == right) {
            ledgeColumn = left;
            const bool solidBelow = level != nullptr && level->isTileSolid(tileOf(source.x + width / 2.f), ledgeRow);
            // Hanging on the right of a ledge, the ledge's tile is the one to the left.
            if (!solidBelow)
                ledgeColumn += ledgeSideRight ? -1 : 1;
        } else {
            // The body spans two columns, so one of them is taken: at x = 40 with a width of 12
            // that is column 2 with ledgeSideRight set and column 3 otherwise.
            ledgeColumn = ledgeSideRight ? left : right;
        }
    }
    ledgeGrab = grab;
}

// A copy keeps a single skill, the one the server's player has selected, because the record names
// no others.
void Player::applyRemoteSkill(const StateSample& source)
{
    const std::uint32_t type = source.words[4] >> 24;
    if (type == NO_SKILL) {
        // The slots and the quick list hold plain pointers into the skill list, so they are
        // emptied before the skills are destroyed.
        controlledSkills.assign(4, nullptr);
        quickSkills.clear();
        skills.clear();
        currentSkill = -1;
        return;
    }
    if (!isKnownSkillType(type)) {
        LOG(L_CLIENT) << "Player::interpolate"
                      << ": kept the skills; no skill of type " << type;
        return;
    }
    Skill* selected = getCurrentSkill();
    // The skill is rebuilt only when its type changes; doing so on every step would throw away the
    // state it has gathered.
    if (selected == nullptr || selected->type != type) {
        controlledSkills.assign(4, nullptr);
        quickSkills.clear();
        skills.clear();
        currentSkill = -1;
        addSkill(std::make_unique<Skill>(static_cast<SkillType>(type)), false);
        selectSkill(static_cast<std::uint32_t>(skills.size() - 1), false);
        selected = getCurrentSkill();
    }
    // Replaces the full count that addSkill gives a new skill with the count the server reported.
    if (selected != nullptr)
        selected->charges = static_cast<std::int32_t>(source.words[5] & 0xFFu);
}

// The last part of a remote step: timers, sounds, dust and sprites, none of which the server
// sends. It relies on the flags and velocity that interpolate has just set, and closes by storing
// them as the previous step's values.
void Player::stepRemoteUpkeep(bool landed, bool wasHanging)
{
    castCooldown = countDown(castCooldown);
    hurtFlashTimer = countDown(hurtFlashTimer);
    stabPoseTimer = countDown(stabPoseTimer);
    invulFrames = countDown(invulFrames);
    if (bulwarkCooldown > 0)
        --bulwarkCooldown;
    ++stepCounter;
    ++stepCounter2;
    ++effectCounter;

    // Ladder sounds: a slide every 8 pixels, a climb on the rungs' frames.
    if (onLadder && ladderSliding && vy > 0.f) {
        ladderSlideDistance += vy;
        // At a speed of 3 the distance runs 3, 6, 9, so the sound comes on every third step; the
        // part beyond 8 is dropped, not carried over.
        if (ladderSlideDistance >= 8.f) {
            ladderSlideDistance = 0.f;
            playLocalSound("player/slide_ladder.wav");
        }
    }
    if (onLadder && !ladderSliding && vy < 0.f) {
        const int frame = climbSprite.getFrame();
        // The comparison with the last frame plays the sound once per frame change, however many
        // steps the frame stays up.
        if (frame != ladderFrame && (frame == 3 || frame == 7))
            playLocalSound("player/climb_ladder1.wav");
    }
    ladderFrame = climbSprite.getFrame();

    if (level != nullptr) {
        if (landed && !isGrappleHooked() && !wasHanging) {
            // The puffs are spread from the left edge to the right edge of the body. Dividing by
            // count - 1 puts the last one exactly on the right edge, and both counts are well
            // above 1, so the divisor is not 0.
            const int count = heavyCount > 0 ? 16 : 8;
            for (int i = 0; i < count; ++i)
                level->addParticle(x + width * static_cast<float>(i) / static_cast<float>(count - 1), y + height,
                    DUST_PARTICLE, 0, false);
        }
        const int walkFrame = walkSprite.getFrame();
        // The tick test limits the dust to the start of the two frames, one puff each time instead
        // of one per step.
        if (walking && onGround && std::fabs(vx) > 0.1f && (walkFrame == 0 || walkFrame == 4)
            && walkSprite.getTick() == 0)
            level->addParticle(facingLeft ? x : x + width, y + height, DUST_PARTICLE, 0, false);
    }
    if (isSpectatingWraith)
        wraithSteps = std::min(wraithSteps + 1, 30);

    // A slow teleport shows only its particle and light. The return skips the sprites, the skill
    // cooldowns and the previous-step values below, which stay as they were until it ends;
    // applyRemoteFlags then calls finishSlowTeleport.
    if (isSlowTeleporting) {
        controlsLocked = true;
        if (level != nullptr) {
            level->addParticle(getCenterX(), getCenterY(), TELEPORT_PARTICLE, 0, false);
            Level::LightRequest light;
            light.x = getCenterX();
            light.y = getCenterY();
            light.kind = LIGHT_PLAIN;
            light.radius = 3.f;
            level->lightRequests.push_back(light);
        }
        return;
    }

    skillCooldownsAndLight();
    if (hasStatusEffect(STATUS_HOLY_SPIRIT))
        updateHolySpirit();
    if (dashTimer >= 1) {
        // The dash's dust; the received states move the player.
        const float keepVx = vx;
        const float keepVy = vy;
        // stepDash may change the velocity, so the received one is put back right after it.
        stepDash();
        vx = keepVx;
        vy = keepVy;
    }
    if (perks.rising)
        stepRise();
    stepStatusVisuals();
    updateRuneOrbs();
    orbitWispFamiliars();
    updateSprite();
    // The end of the animation ends the throw, not the received bit, which only starts it.
    if (throwLaunching && throwLaunchSprite.isFinished())
        throwLaunching = false;
    placeHeldUnits();

    // These must be stored last: on the next step, landing is recognised by comparing the new
    // ground contact with prevOnGround.
    prevOnGround = onGround;
    wasOnGround = onGround;
    prevWallLeft = hitWallLeft;
    prevWallRight = hitWallRight;
    prevVx = vx;
    landingSpeed = vy;
}
