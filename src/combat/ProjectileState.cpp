// The projectile's network record: how each word is packed by the authority and applied by a client.
#include "combat/Projectile.h"

#include "base/Log.h"
#include "combat/RecordWords.h"
#include "combat/Weapon.h"
#include "entity/EntityHandler.h"
#include "items/Item.h"
#include "level/Level.h"
#include "player/Player.h"
#include "resources/gfx/Sprite.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace {

// 255 / 360: a full turn is spread over 255 byte steps, so one step is about 1.41 degrees.
// BYTE_TO_ROTATION is the inverse and the two must change together.
constexpr float ROTATION_TO_BYTE = 0.7083334f;
constexpr float BYTE_TO_ROTATION = 1.4117647f;
// The largest box side and the largest life or timer a record may carry.
constexpr std::uint32_t MAX_RECORD_SIDE = 1024;
constexpr std::int32_t MAX_RECORD_STEPS = 65535;
// The farthest a position, or the largest a velocity, may go: far outside any level, and small enough that the
// copy's own steps keep the numbers finite.
constexpr float MAX_RECORD_REACH = 16777216.f;

// The finite test is needed beside the range test because the result must be false for NaN and
// both infinities.
bool isWithinReach(float value)
{
    return std::isfinite(value) && std::abs(value) <= MAX_RECORD_REACH;
}

using recordwords::bit;
using recordwords::hasBit;
using recordwords::netIdOf;

std::int32_t high16(std::uint32_t word)
{
    // The cast through int16_t brings the sign back: 0xFFFF0005 gives -1 here and 5 from low16.
    // Tile positions and timers rely on this.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(word >> 16));
}

std::int32_t low16(std::uint32_t word)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(word & 0xFFFFu));
}

std::uint32_t pack16(int high, int low)
{
    // Each half goes through uint16_t first, so that a negative low value can't spread its sign
    // bits over the high half. pack16(-1, 5) is 0xFFFF0005. Only the low 16 bits of each value
    // survive.
    return (static_cast<std::uint32_t>(static_cast<std::uint16_t>(high)) << 16)
        | static_cast<std::uint32_t>(static_cast<std::uint16_t>(low));
}

// A float as an int that is defined for every value (a value that is not a number, or out of range, is 0).
int truncated(float value)
{
    // Converting a float outside the range of int is undefined in C++, so such values are caught
    // before the cast. The limit is the largest float below 2^31.
    if (!std::isfinite(value) || std::abs(value) >= 2147483520.f)
        return 0;
    return static_cast<int>(value);
}

} // namespace

std::uint8_t Projectile::packRotation(float degrees)
{
    // The fraction is dropped and full turns fall away: 90 degrees is 63.75, stored as 63 and read
    // back as about 88.9, while 360 gives 255 and so 0. The remainder keeps the sign of the angle,
    // so -90 gives -63, which the byte holds as 193 and a client reads as about 272.5.
    const int remainder = truncated(degrees * ROTATION_TO_BYTE) % 255;
    return static_cast<std::uint8_t>(remainder);
}

std::uint8_t Projectile::packScale(float value)
{
    const float scaled = value * 100.f;
    // Written as a negated comparison so that NaN also ends here, along with zero and negative
    // scales. With the cap below, a record can carry scales from 0 to 2.55.
    if (!(scaled > 0.f))
        return 0;
    if (scaled >= 255.f)
        return 255;
    // To the nearest hundredth: a copy reads n back as n * 0.01, which a truncation would give back as n - 1 for
    // some n (0.1 is 0.099999994 as a float).
    return static_cast<std::uint8_t>(std::lround(scaled));
}

// Fills the projectile's own entityState member and returns a reference to it, so a later call may
// overwrite what the caller holds. The meaning of flags4 and the words after it depends on the
// kind; a kind that doesn't use a word leaves it as it was. Any change of layout here must be
// matched in refusalOf, setEntityState, applyFirstRecord and applyKindWords.
EntityState& Projectile::getEntityState()
{
    // A send-once projectile that has been captured keeps giving the same record, whatever its
    // live fields have become since.
    if (sendStateOnce && stateCaptured)
        return entityState;
    EntityState& state = entityState;
    state.type = static_cast<std::int32_t>(type);
    state.x = x;
    state.y = y;
    // The same two words carry either the offset inside the unit or the velocity. Bit 1 of flags3
    // tells the reader which, so both must be taken from the same stuckIn test.
    state.dx = stuckIn ? stuckOffsetX : vx;
    state.dy = stuckIn ? stuckOffsetY : vy;
    state.owner = static_cast<std::uint8_t>(team);
    // The net id travels as raw bits in a float field. It must be read back with bit_cast, never
    // as a number: the -1 for "no player" has the bit pattern of a NaN.
    state.hp = std::bit_cast<float>(netIdOf(player.get()));
    // Bits 0 to 7 are switches, 8 to 15 the kind, 16 to 23 the scale and 24 to 31 the rotation. Of
    // launchDelay only "still waiting" is sent, not the number of steps.
    state.flags = bit(mirrored, 0) | bit(stuck, 1) | bit(onGround, 2) | bit(weightless, 3) | bit(forceGravity, 4)
        | bit(inWater, 5) | bit(launchDelay > 0, 6) | bit(stuckMirrored, 7)
        | (static_cast<std::uint32_t>(projectileType) << 8) | (static_cast<std::uint32_t>(packScale(scale)) << 16)
        | (static_cast<std::uint32_t>(packRotation(rotation)) << 24);
    // One word serves two links: the carried item for these two kinds, the target for the others.
    // applyLinkWord makes the same choice from the kind.
    if (projectileType == BOMB || projectileType == BOOMERANG)
        state.flags2 = netIdOf(storedItem.get());
    else
        state.flags2 = netIdOf(target.get());
    const int sentDamage = projectileType == ELEC_ARC ? getRemainingArcDamage() : damage;
    // Bits 18 to 21 hold the damage type and 22 to 31 the damage, so types up to 15 and damage up
    // to 1023 travel whole. For an arc the damage is what remains, which the client needs to build
    // its segments.
    state.flags3 = bit(stateDirty, 0) | bit(stuckIn != nullptr, 1) | bit(sendStateOnce, 2) | bit(blueFire, 3)
        | bit(shadow, 4) | bit(laserLook, 5) | bit(guided, 6) | bit(source && source->type == EntityType::WEAPON, 7)
        | ((static_cast<std::uint32_t>(damageType) & 0xFu) << 18)
        | ((static_cast<std::uint32_t>(sentDamage) & 0x3FFu) << 22);
    switch (projectileType) {
    case FIREBALL:
        state.flags4 = static_cast<std::uint32_t>(depth);
        break;
    case BOMB: {
        const std::uint32_t left = static_cast<std::uint32_t>(lifeLeft) & 0xFFu;
        const std::uint32_t total = static_cast<std::uint32_t>(lifetime) & 0xFFu;
        // Two bytes above two unused low bits. With 60 steps left of 90 the word is (60 * 256 +
        // 90) * 4 = 61800; the reader gets 61800 / 1024 = 60 and 61800 / 4 % 256 = 90.
        state.flags4 = (left * 256u + total) * 4u;
        break;
    }
    case ELEC_ARC:
    case TETHER:
        state.flags4 = netIdOf(source.get());
        if (projectileType == TETHER)
            state.flags5 = static_cast<std::uint32_t>(lifeLeft);
        break;
    case SWORD_LASER: {
        const std::uint32_t frame = sprite ? static_cast<std::uint32_t>(sprite->getFrame()) & 0xFFu : 0u;
        // Frame in the top byte, age in the next and spin as a signed whole number in the low
        // half. Age keeps its low eight bits only, so 300 arrives as 44.
        state.flags4 = (frame << 24) | ((age & 0xFFu) << 16) | (static_cast<std::uint32_t>(truncated(spin)) & 0xFFFFu);
        state.flags5 = std::bit_cast<std::uint32_t>(sprite ? sprite->getOffsetX() : 0.f);
        state.flags6 = std::bit_cast<std::uint32_t>(sprite ? sprite->getOffsetY() : 0.f);
        state.statusEffectFlags = pack16(truncated(width), truncated(height));
        break;
    }
    case MAGIC_MISSILE:
    case PESTILENCE:
        state.flags4 = pack16(timerLeft, timer);
        break;
    case GORE_BALL:
        state.flags4 = static_cast<std::uint32_t>(timerLeft);
        state.flags5 = collidesWithEntities ? 1u : 0u;
        break;
    case WALL_CRAWLER:
        state.flags4 = pack16(crawlTileX, crawlTileY);
        state.flags5 = pack16(crawlWallTileX, crawlWallTileY);
        break;
    default:
        break;
    }
    // Cleared only after flags3 has taken it, so the change is reported in this record and not
    // again in the next one unless something sets it anew.
    stateDirty = false;
    return state;
}

// Returns the reason a record can't be applied, or nullptr when it can. It only reads the record,
// so setEntityState can call it before changing any field, and a refused record leaves the
// projectile as it was.
const char* Projectile::refusalOf(const EntityState& state)
{
    const std::uint32_t kind = (state.flags >> 8) & 0xFFu;
    if (kind >= TYPE_COUNT)
        return "kind outside the table";
    if (!isWithinReach(state.x) || !isWithinReach(state.y) || !isWithinReach(state.dx) || !isWithinReach(state.dy))
        return "position or velocity is not a number or out of reach";
    switch (kind) {
    case BOMB:
        // Only the total is tested; a bomb with 0 steps left still passes.
        if ((state.flags4 / 4u) % 256u == 0)
            return "bomb without a lifetime";
        break;
    case SWORD_LASER: {
        const float originX = std::bit_cast<float>(state.flags5);
        const float originY = std::bit_cast<float>(state.flags6);
        if (!std::isfinite(originX) || !std::isfinite(originY))
            return "sprite origin is not a number";
        // The halves are compared unsigned, so a negative side is refused too: -1 was packed as
        // 0xFFFF and reads as 65535.
        if ((state.statusEffectFlags >> 16) > MAX_RECORD_SIDE || (state.statusEffectFlags & 0xFFFFu) > MAX_RECORD_SIDE)
            return "box size out of range";
        break;
    }
    case TETHER: {
        // Read as signed, since the word was made from an int; a value with the top bit set is
        // then negative and refused.
        const auto left = static_cast<std::int32_t>(state.flags5);
        if (left < 0 || left > MAX_RECORD_STEPS)
            return "life out of range";
        break;
    }
    case GORE_BALL: {
        const auto left = static_cast<std::int32_t>(state.flags4);
        if (left < 0 || left > MAX_RECORD_STEPS)
            return "timer out of range";
        break;
    }
    case MAGIC_MISSILE:
    case PESTILENCE:
        // The high half is the time left and the low half the full time, so 30 of 60 passes and 61
        // of 60 doesn't. Both are signed 16-bit values, which limits them to 32767.
        if (high16(state.flags4) < 0 || low16(state.flags4) < 0 || high16(state.flags4) > low16(state.flags4))
            return "timer out of range";
        break;
    default:
        break;
    }
    return nullptr;
}

// Applies a record to a client's copy. The order matters: the checks come first, then the kind
// with its setup, then the shared words, then the links and the words that depend on the kind.
void Projectile::setEntityState(const EntityState& state)
{
    // A projectile run by this machine is its own authority, so records for it are ignored.
    if (locallyControlled)
        return;
    const char* refusal = refusalOf(state);
    // Asked only after refusalOf has passed, so the place test gets finite coordinates.
    if (refusal == nullptr && !EntityHandler::isReceivedPlace(level, state.x, state.y))
        refusal = "position far outside the level";
    if (refusal != nullptr) {
        LOG(L_WARNING) << "Projectile::setEntityState"
                       << ": refused a record (" << refusal << ")";
        return;
    }
    // A copy stuck in a player keeps its own position; the record would otherwise pull it away
    // from where that player is on this machine.
    if (!(stuckIn && stuckIn->type == EntityType::PLAYER)) {
        x = state.x;
        y = state.y;
    }
    team = state.owner;
    const auto playerNetId = std::bit_cast<std::int32_t>(state.hp);
    // An id of -1, or one that finds no player in the level, leaves the present player link alone.
    if (playerNetId != -1 && level != nullptr) {
        if (auto found = std::dynamic_pointer_cast<Player>(level->getEntityByNetId(playerNetId)))
            player = std::move(found);
    }
    scale = static_cast<float>((state.flags >> 16) & 0xFFu) * 0.01f;
    const auto kind = static_cast<std::uint8_t>((state.flags >> 8) & 0xFFu);
    // The setup runs only when the kind changes, and before the words below, because it resets
    // lifeLeft and timerLeft. Run later, it would wipe out the values from the record.
    if (kind != projectileType) {
        projectileType = kind;
        if (level != nullptr)
            setupType(nullptr, nullptr, DEFAULT_TARGET_RANGE);
    }
    // This goes one way: a record without the bit doesn't turn the fire back, and the blueFire
    // test keeps the change from being made twice.
    if (hasBit(state.flags3, 3) && (projectileType == FIREBALL || projectileType == EMBER) && !blueFire)
        makeBlueFire();
    // The server's projectile came out of the unit it was stuck in (the unit left the level, or it fell out): the
    // copy lets go of its unit too instead of holding a link the server no longer has. A hit on this machine's own
    // player is judged here, so the copy keeps what it stuck into him.
    if (!hasBit(state.flags3, 1) && stuckIn && !stuckIn->locallyControlled)
        removeFromOwner();
    mirrored = hasBit(state.flags, 0);
    stuck = hasBit(state.flags, 1);
    onGround = hasBit(state.flags, 2);
    weightless = hasBit(state.flags, 3);
    forceGravity = hasBit(state.flags, 4);
    inWater = hasBit(state.flags, 5);
    launchDelay = hasBit(state.flags, 6) ? 1 : 0;
    stuckMirrored = hasBit(state.flags, 7);
    stateDirty = hasBit(state.flags3, 0);
    remoteStuckInUnit = hasBit(state.flags3, 1);
    sendStateOnce = hasBit(state.flags3, 2);
    shadow = hasBit(state.flags3, 4);
    laserLook = hasBit(state.flags3, 5);
    if (remoteStuckInUnit) {
        stuckOffsetX = state.dx;
        stuckOffsetY = state.dy;
    } else {
        vx = state.dx;
        vy = state.dy;
    }
    const int sentDamage = static_cast<int>((state.flags3 >> 22) & 0x3FFu);
    // For an arc the word is the remaining damage, not its damage field, so it is kept aside for
    // buildArcSegments.
    if (projectileType != ELEC_ARC)
        damage = sentDamage;
    damageType = static_cast<int>((state.flags3 >> 18) & 0xFu);
    // In flight the byte is ignored, and the angle of a new copy comes from alignToVelocity
    // instead.
    if (stuck)
        rotation = static_cast<float>((state.flags >> 24) & 0xFFu) * BYTE_TO_ROTATION;
    if (projectileType == BOMB) {
        lifeLeft = static_cast<int>((state.flags4 / 1024u) % 256u);
        lifetime = static_cast<int>((state.flags4 / 4u) % 256u);
    }
    applyLinkWord(static_cast<std::int32_t>(state.flags2));
    // Must follow the velocity, damage and player link, which it uses, and come before
    // applyKindWords.
    if (awaitingFirstState)
        applyFirstRecord(state, sentDamage);
    applyKindWords(state);
    applyGuidedBit(hasBit(state.flags3, 6));
    // Cleared after applyGuidedBit, which still needs to know that this is the first record.
    awaitingFirstState = false;
    // A send-once projectile gets no more corrections: from here this machine runs it, and the
    // test at the top drops later records.
    if (sendStateOnce)
        locallyControlled = true;
}

// Links the copy to its item or target by net id. An id that finds nothing leaves the old link in
// place, so a later record can still make it. Needs the projectile to be owned by a shared_ptr,
// because of shared_from_this.
void Projectile::applyLinkWord(std::int32_t netId)
{
    const std::shared_ptr<Entity> self = shared_from_this();
    if (projectileType == BOMB || projectileType == BOOMERANG) {
        if (netId == -1) {
            if (storedItem) {
                // The link has two ends, and both are cleared so that the item doesn't keep naming
                // a carrier that has let it go.
                storedItem->carrier.reset();
                storedItem.reset();
            }
            return;
        }
        const std::shared_ptr<Item> item
            = level != nullptr ? std::dynamic_pointer_cast<Item>(level->getEntityByNetId(netId)) : nullptr;
        if (!item || item == storedItem)
            return;
        // An item has one carrier. If another projectile still holds it, that one gives it up
        // first, or two copies would claim the same item.
        if (const std::shared_ptr<Projectile> previous = item->carrier.lock(); previous && previous.get() != this)
            previous->storedItem.reset();
        storedItem = item;
        item->carrier = std::static_pointer_cast<Projectile>(self);
        return;
    }
    // Unlike the item link, a target isn't cleared by -1; the copy keeps the one it has.
    if (netId == -1 || level == nullptr)
        return;
    const std::shared_ptr<Entity> found = level->getEntityByNetId(netId);
    if (!found || found == target)
        return;
    // The old target lets go before the new one takes hold, so the projectile isn't listed with
    // both.
    if (target)
        target->detachTargetProjectile(self);
    found->attachTargetProjectile(self);
}

void Projectile::applyFirstRecord(const EntityState& state, int sentDamage)
{
    // Taken from the velocity just applied, so a velocity of (3, 4) gives a launch speed of 5.
    launchSpeed = std::sqrt(vx * vx + vy * vy);
    if (projectileType == ELEC_ARC)
        buildArcSegments(sentDamage);
    if (projectileType == SWORD_LASER) {
        copyWeaponSprite(player ? player->currentWeapon : nullptr);
        if (sprite) {
            // The sheet and frame stay; the origin is the authority's.
            const Sprite look = *sprite;
            sprite = std::make_unique<Sprite>(look.getFileName(), look.getFrameWidth(), look.getFrameHeight(), -1,
                look.getTicksPerFrame(), std::bit_cast<float>(state.flags5), std::bit_cast<float>(state.flags6),
                look.isLooping(), look.usesMask(),
                std::weak_ptr<SpriteEntityInterface>(std::static_pointer_cast<Entity>(shared_from_this())));
            // Paused so that the frame shown is the one set from the record rather than one the
            // animation has reached.
            sprite->setPaused(true);
            sprite->setFrame(static_cast<int>(state.flags4 >> 24));
        }
    }
    if (!stuck) {
        // Seeds the flight values from the first velocity, so that they agree with vx and vy
        // before the copy takes its first step.
        flightVx = vx;
        previousVy = vy;
        alignToVelocity();
    }
}

// The reading side of the switch in getEntityState. It relies on refusalOf having checked the
// ranges, and on projectileType being already that of the record.
void Projectile::applyKindWords(const EntityState& state)
{
    switch (projectileType) {
    case FIREBALL:
        depth = static_cast<std::int32_t>(state.flags4);
        break;
    case ELEC_ARC:
    case TETHER: {
        std::shared_ptr<Entity> newSource
            = level != nullptr ? level->getEntityByNetId(static_cast<std::int32_t>(state.flags4)) : nullptr;
        // The weapon may not be found by its id. Bit 7 then says that the source was a weapon, and
        // the player's current one takes its place.
        if (!newSource && hasBit(state.flags3, 7) && player)
            newSource = player->currentWeapon;
        // With no source found, or the same one again, nothing is detached, so repeated records
        // don't rebuild the link.
        if (newSource && newSource != source) {
            const std::shared_ptr<Entity> self = shared_from_this();
            if (source)
                source->detachSourceProjectile(self);
            newSource->attachSourceProjectile(self);
        }
        if (projectileType == TETHER)
            lifeLeft = static_cast<int>(state.flags5);
        break;
    }
    case SWORD_LASER:
        age = (state.flags4 >> 16) & 0xFFu;
        spin = static_cast<float>(low16(state.flags4));
        width = static_cast<float>(state.statusEffectFlags >> 16);
        height = static_cast<float>(state.statusEffectFlags & 0xFFFFu);
        break;
    case MAGIC_MISSILE:
    case PESTILENCE:
        timerLeft = high16(state.flags4);
        timer = low16(state.flags4);
        break;
    case GORE_BALL:
        collidesWithEntities = (state.flags5 & 1u) != 0;
        timerLeft = static_cast<int>(state.flags4);
        break;
    case WALL_CRAWLER:
        crawlTileX = high16(state.flags4);
        crawlTileY = low16(state.flags4);
        crawlWallTileX = high16(state.flags5);
        crawlWallTileY = low16(state.flags5);
        break;
    default:
        break;
    }
}

// Acts only when the bit differs from the present state, so that repeated records don't run the
// setup or reset the sprite frame again.
void Projectile::applyGuidedBit(bool guidedNow)
{
    if (guidedNow && !guided) {
        if (projectileType == BOOMERANG) {
            if (sprite)
                sprite->setFrame(135);
            solid = false;
            collidesWithTiles = false;
            alwaysLit = true;
        }
        guided = true;
        // guided is already true when this setup runs, so the setup can take it into account. It
        // is done only for the first record.
        if (projectileType == BONE && awaitingFirstState && level != nullptr)
            setupType(nullptr, nullptr, DEFAULT_TARGET_RANGE);
    } else if (!guidedNow && guided) {
        if (projectileType == BOOMERANG) {
            collidesWithTiles = true;
            alwaysLit = false;
        }
        guided = false;
    }
}
