// The spell's network record: what each kind packs into its words on the authority and how a client applies a
// received record to its copy.
#include "combat/SpellEntity.h"

#include "base/Log.h"
#include "combat/RecordWords.h"
#include "combat/SpecialEffect.h"
#include "entity/EntityHandler.h"
#include "entity/Unit.h"
#include "level/Level.h"
#include "player/Player.h"
#include "resources/gfx/Sprite.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace {

// The largest size a record may give a box or a beam: more than any level holds.
constexpr float MAX_RECORD_SIDE = 4096.f;
// The farthest a position or a velocity may go: far outside any level, and still safe to turn into a tile index.
constexpr float MAX_RECORD_REACH = 16777216.f;
// Undoes unitByte on the receiving side. The round trip loses a little: 0.5 is packed as 127 and
// comes back as about 0.498, while 0 and 1 come back as sent.
constexpr float BYTE_TO_UNIT = 0.003921569f; // 1 / 255
// The largest scale a record may give an explosion: far beyond any cast's strength.
constexpr float MAX_RECORD_SCALE = 64.f;
// The largest turn per step a record may give a beam, in radians.
constexpr float MAX_RECORD_TURN = 3.14159265f;

using recordwords::bit;
using recordwords::hasBit;
using recordwords::netIdOf;

// Carries a float through an integer word bit for bit, so 1.0f travels as 0x3F800000 and nothing
// is rounded.
std::uint32_t floatBits(float value)
{
    return std::bit_cast<std::uint32_t>(value);
}

// Accepts every bit pattern, including those of infinity and of values that are not numbers. That
// is why refusalOf tests such words before setEntityState stores them.
float fromBits(std::uint32_t word)
{
    return std::bit_cast<float>(word);
}

// Keeps the lowest bits of a value so that it cannot spill into its neighbours in a packed word. A
// value too large wraps: low(300, 8) is 44. The width must stay below 32, since a shift by the
// full word size is undefined.
std::uint32_t low(int value, int bits)
{
    return static_cast<std::uint32_t>(value) & ((1u << bits) - 1u);
}

// (int) of a float that is defined for every value: one that is not a number, or out of range, is 0.
int truncated(float value)
{
    // The bound is the largest float below 2 to the 31st. Converting a float that int cannot hold
    // is undefined in C++, so the test has to come before the cast.
    if (!std::isfinite(value) || std::abs(value) >= 2147483520.f)
        return 0;
    return static_cast<int>(value);
}

// A byte of a fraction from 0 to 1.
std::uint32_t unitByte(float value)
{
    // Rounds down: 0.5 gives 127.5 and is sent as 127. The fraction must lie in 0 to 1, because
    // the byte wraps outside it.
    return low(truncated(value * 255.f), 8);
}

// The limit itself passes on either side of zero; infinity and not-a-number fail.
bool isWithinReach(float value)
{
    return std::isfinite(value) && std::abs(value) <= MAX_RECORD_REACH;
}

// Zero is a legal side, a negative one is not.
bool isSide(float value)
{
    return std::isfinite(value) && value >= 0.f && value <= MAX_RECORD_SIDE;
}

// An explosion's scale: 0 to MAX_RECORD_SCALE.
bool isScale(float value)
{
    return std::isfinite(value) && value >= 0.f && value <= MAX_RECORD_SCALE;
}

// A beam's turn per step: at most half a circle either way.
bool isTurn(float value)
{
    return std::isfinite(value) && std::abs(value) <= MAX_RECORD_TURN;
}

// Uses the bound of a side but allows both signs, since an offset may point left or up.
bool isOffset(float value)
{
    return std::isfinite(value) && std::abs(value) <= MAX_RECORD_SIDE;
}

} // namespace

// Fills the spell's own entityState and returns a reference to it, so the next call overwrites the
// result. The low byte of flags is the kind, and the 24 bits above it belong to that kind. Words a
// kind does not write keep what they held before, so a reader must use just those its kind fills.
// Each layout here has its counterpart in applyKindWords, and the two must change together.
EntityState& SpellEntity::getEntityState()
{
    EntityState& state = entityState;
    state.type = static_cast<std::int32_t>(type);
    state.x = x;
    state.y = y;
    state.dx = vx;
    state.dy = vy;
    state.owner = static_cast<std::uint8_t>(team);
    // The hp field carries the caster's net id as raw bits, not as a number. setEntityState turns
    // it back with the same bit cast, so it must not be rounded or clamped on the way.
    state.hp = std::bit_cast<float>(netIdOf(caster.get()));
    std::uint32_t flags = low(spellType, 8);
    switch (spellType) {
    case PUSH:
    case BARK:
        // These kinds send their centre instead of their corner; applyKindWords takes half the box
        // off again.
        state.x = getCenterX();
        state.y = getCenterY();
        flags |= static_cast<std::uint32_t>(stage) << 8;
        break;
    case PORTAL:
        // The receiver reads a portal's caster from this word and ignores the id in hp for both
        // portal kinds.
        state.flags2 = netIdOf(caster.get());
        break;
    case PORTAL_ENTRANCE:
        // The swap is shown once.
        flags |= bit(portalFlash, 24);
        // Building the record uses the flash up. A call whose result is not sent would therefore
        // cost the clients the teleport.
        portalFlash = false;
        state.flags2 = netIdOf(caster.get());
        break;
    case EXPLOSION:
        state.flags2 = bit(sprite && sprite->isFinished(), 0) | bit(breaksTiles, 1);
        state.flags3 = static_cast<std::uint32_t>(minDamage);
        state.flags4 = static_cast<std::uint32_t>(maxDamage);
        // The box travels in the velocity fields, and the copy sets its own velocity to zero after
        // reading it.
        state.dx = width;
        state.dy = height;
        state.statusEffectFlags = floatBits(scale);
        break;
    case ICE_SHARD:
        state.flags2 = netIdOf(frozenTarget.get());
        // Without a target the two offset words keep older values, which the receiver skips when
        // the id is -1.
        if (frozenTarget) {
            state.flags3 = floatBits(iceOffsetX);
            state.flags4 = floatBits(iceOffsetY);
        }
        // The word is full: 8 bits of kind, 15 of timer and 9 of angle. The angle loses its
        // fraction, so 45.7 degrees is sent as 45.
        flags |= low(timer, 15) << 8 | low(truncated(angle), 9) << 23;
        break;
    case WEB:
        flags |= low(static_cast<int>(burnTimer), 8) << 8 | low(truncated(webStrength), 8) << 16
            | low(lingerTimer, 8) << 24;
        // The copy needs this before its set-up, which picks the small or the big web by it.
        state.flags2 = mirrored ? 1u : 0u;
        break;
    case SHOCKWAVE:
        flags |= static_cast<std::uint32_t>(timer) << 8;
        // Two damages share one word, the minimum in the high half: 5 and 9 give 5 * 65536 + 9 =
        // 327689. Each has to fit in 16 bits to arrive unchanged.
        state.flags2 = static_cast<std::uint32_t>(minDamage) * 65536u + low(maxDamage, 16);
        break;
    case HEAL:
    case DIMENSION_RIFT:
    case FLOATER_SWARM:
        // The low 24 bits of the step count fit above the kind; higher ones are shifted out.
        flags |= ticks << 8;
        if (spellType == DIMENSION_RIFT) {
            state.flags2 = bit(riftCompanion, 0) | bit(facingLeft, 1) | bit(riftPartner != nullptr, 2);
            state.flags3 = netIdOf(riftPartner.get());
        }
        break;
    case FROST_NOVA:
    case HEAL_CIRCLE:
        state.x = getCenterX();
        state.y = getCenterY();
        flags |= low(stage, 8) << 8 | unitByte(scale) << 24;
        if (spellType == FROST_NOVA)
            state.flags2 = novaLarge ? 1u : 0u;
        break;
    case GOD_SWORD:
        // The step count gets 16 bits here, so the sent value starts again from 0 at 65536.
        flags |= low(static_cast<int>(ticks), 16) << 8 | low(lingerTimer, 8) << 24;
        state.flags2 = facingLeft ? 1u : 0u;
        break;
    case FIRE_WALK:
    case BEAR_STOMP:
    case BALL_LIGHTNING:
    case BALL_LIGHTNING_BEAM:
    case ROD_WAVE:
    case POISON_SPORE:
        flags |= static_cast<std::uint32_t>(timer) << 8;
        break;
    case TK_WAVE:
        flags |= low(stage, 16) << 8 | unitByte(scale) << 24;
        break;
    case ELEC_LANCE:
        flags |= low(timer, 16) << 8 | bit(facingLeft, 24);
        // The lance's width replaces its horizontal velocity, which the copy clears once it has
        // read the width.
        state.dx = width;
        break;
    case FLAME_PILLAR:
        flags |= low(timer, 16) << 8 | bit(onGround, 24);
        break;
    case LIGHTNING:
        flags |= static_cast<std::uint32_t>(timer) << 8;
        state.flags2 = static_cast<std::uint32_t>(minDamage);
        state.flags3 = static_cast<std::uint32_t>(maxDamage);
        break;
    case CARRIED_BOLT:
    case BLADE_ATTACK:
        state.flags2 = static_cast<std::uint32_t>(minDamage);
        state.flags3 = static_cast<std::uint32_t>(maxDamage);
        break;
    case ROD_MAGIC:
        // stepRodMagic works out the bolt's position from this centre and angle, so x and y alone
        // would not keep a copy on the same corkscrew.
        state.flags2 = floatBits(originX);
        state.flags3 = floatBits(originY);
        state.flags4 = floatBits(beamAngle);
        break;
    case ROD_SPACER: {
        // The link is weak, so the partner may be gone already. Bit 24 tells the receiver whether
        // flags2 holds a partner's id or a leftover. Bit 25 reports death, because a dead spacer
        // stays in the world while its ribbon fades.
        const std::shared_ptr<SpellEntity> partner = linkedSpell.lock();
        flags |= bit(partner != nullptr, 24) | bit(dead, 25);
        if (partner)
            state.flags2 = netIdOf(partner.get());
        state.flags3 = floatBits(baseVx);
        state.flags4 = floatBits(baseVy);
        break;
    }
    case LIGHTBEAM:
    case LIGHTNINGBEAM:
        // For a beam the four movement fields mean origin, angle and length. The turn per step
        // goes in flags4.
        state.x = originX;
        state.y = originY;
        state.dx = beamAngle;
        state.dy = beamLength;
        state.statusEffectFlags = static_cast<std::uint32_t>(minDamage);
        state.flags2 = floatBits(beamWidth);
        state.flags3 = static_cast<std::uint32_t>(maxDamage);
        state.flags4 = floatBits(phase);
        break;
    case MECH_BEAM:
        state.flags2 = static_cast<std::uint32_t>(minDamage);
        state.flags3 = static_cast<std::uint32_t>(maxDamage);
        state.flags4 = floatBits(width);
        break;
    case ELEC_TRAP_LIGHTNING:
        state.flags2 = static_cast<std::uint32_t>(minDamage);
        state.flags3 = static_cast<std::uint32_t>(maxDamage);
        // Only the direction is sent; the copy derives the box from it in setupType.
        state.flags4 = static_cast<std::uint32_t>(stage);
        break;
    case SUPER_LASER:
        // The time left sits in the high half and the starting time in the low one: 20 of 30 steps
        // gives 20 * 65536 + 30 = 1310750.
        state.statusEffectFlags = static_cast<std::uint32_t>(timer) * 65536u + low(timerStart, 16);
        state.flags2 = static_cast<std::uint32_t>(minDamage);
        state.flags3 = static_cast<std::uint32_t>(maxDamage);
        break;
    default:
        break;
    }
    // Stored last, after the kind's case has added its bits to the local copy.
    state.flags = flags;
    return state;
}

// Returns the reason for refusing a record, or null to accept it, and changes nothing. It tests
// the kind and the words that kind reads as floats; damages, timers and ids are not limited here.
const char* SpellEntity::refusalOf(const EntityState& state)
{
    const std::uint32_t kind = state.flags & 0xFFu;
    if (kind >= TYPE_COUNT)
        return "kind outside the table";
    // Tested for every kind, also where dx and dy hold a size, an angle or a length. The cases
    // below then narrow the range where needed.
    if (!isWithinReach(state.x) || !isWithinReach(state.y) || !isWithinReach(state.dx) || !isWithinReach(state.dy))
        return "position or velocity is not a number or out of reach";
    switch (kind) {
    case EXPLOSION:
        if (!isSide(state.dx) || !isSide(state.dy))
            return "explosion size out of range";
        // The copy keeps the scale when a later record turns it into another kind, which grows its box by it.
        if (!isScale(fromBits(state.statusEffectFlags)))
            return "scale out of range";
        break;
    case ELEC_LANCE:
        if (!isSide(state.dx))
            return "lance width out of range";
        break;
    case MECH_BEAM:
        if (!isSide(fromBits(state.flags4)))
            return "beam width out of range";
        break;
    case ICE_SHARD:
        // The offsets are tested only when a target is named. With id -1 they may be leftovers,
        // and resolveFrozenTarget returns before reading them.
        if (static_cast<std::int32_t>(state.flags2) != -1
            && (!isOffset(fromBits(state.flags3)) || !isOffset(fromBits(state.flags4))))
            return "ice offset out of range";
        break;
    case ROD_MAGIC:
        // The angle may be any finite number, since stepRodMagic keeps adding to it without
        // wrapping.
        if (!isWithinReach(fromBits(state.flags2)) || !isWithinReach(fromBits(state.flags3))
            || !std::isfinite(fromBits(state.flags4)))
            return "origin or heading is not a number";
        break;
    case ROD_SPACER:
        if (!isWithinReach(fromBits(state.flags3)) || !isWithinReach(fromBits(state.flags4)))
            return "base velocity is not a number";
        break;
    case LIGHTBEAM:
    case LIGHTNINGBEAM:
        // The copy turns its beam by the received turn every step and sends the angle on: a turn beyond half a
        // circle a step would soon carry the angle out of reach.
        if (!isSide(fromBits(state.flags2)) || !isTurn(fromBits(state.flags4)))
            return "beam width or turn out of range";
        break;
    default:
        break;
    }
    return nullptr;
}

// Checks the whole record before touching the spell, so a refused one leaves it unchanged. An
// accepted one sets kind, team and place, rebuilds the kind if needed, then sets velocity and
// caster, and last applies the kind's own words. The order matters because setupType overwrites
// size, timer and, for some kinds, place and velocity.
void SpellEntity::setEntityState(const EntityState& state)
{
    const char* refusal = refusalOf(state);
    if (refusal == nullptr && !EntityHandler::isReceivedPlace(level, state.x, state.y))
        refusal = "position far outside the level";
    if (refusal != nullptr) {
        LOG(L_WARNING) << "SpellEntity::setEntityState"
                       << ": refused a record (" << refusal << ")";
        // awaitingFirstState stays as it was, so a copy still waiting is rebuilt by the next
        // accepted record.
        return;
    }
    const int kind = static_cast<int>(state.flags & 0xFFu);
    // The first record, or one that turns the copy into another kind, rebuilds the kind.
    const bool rebuild = awaitingFirstState || kind != spellType;
    // A shard turned into another kind lets go of its unit (and ends, as a let-go shard does).
    if (spellType == ICE_SHARD && kind != ICE_SHARD)
        detachIceFromTarget();
    // Set after the shard test, which needs the old kind, and before setupType, which looks up its
    // row by the new one.
    spellType = kind;
    team = state.owner;
    // The two beams take their place through the origin in applyKindWords. A mech beam with a
    // caster keeps its own place; the caster tested here is still the one from before this record.
    if (!(spellType == LIGHTBEAM || spellType == LIGHTNINGBEAM || (spellType == MECH_BEAM && caster))) {
        x = state.x;
        y = state.y;
    }
    if (rebuild) {
        if (spellType == WEB)
            mirrored = hasBit(state.flags2, 0);
        if (spellType == ICE_SHARD) {
            startX = x;
            startY = y;
        }
        if (spellType != ELEC_TRAP_LIGHTNING)
            setupType(true);
        // setupType treats the position as the web's centre and moves it by half the size, but the
        // record already holds the corner. A big web at x = 100 would end up at 84, so the
        // received place is put back.
        if (spellType == WEB) {
            x = state.x;
            y = state.y;
        }
        if (spellType == ELEC_LANCE) {
            width = state.dx;
            facingLeft = hasBit(state.flags, 24);
            if (level != nullptr) {
                // The bolt runs from the rear end to the tip: a lance at x = 100 with width 30
                // facing left goes from 130 to 100. It is created only on a rebuild, so later
                // records add no further bolts.
                const float back = facingLeft ? x + width : x;
                const float front = facingLeft ? x : x + width;
                std::shared_ptr<Entity> bolt
                    = std::make_shared<SpecialEffect>(back, getCenterY(), 0, front, getCenterY());
                level->addEntity(bolt);
            }
        }
    }
    // Must follow the rebuild, as setupType gives the shockwave a velocity of its own. Kinds that
    // use these fields for something else clear the velocity in applyKindWords.
    vx = state.dx;
    vy = state.dy;
    // A portal's caster is its player, which the held-spell words settle below.
    if (spellType != PORTAL && spellType != PORTAL_ENTRANCE) {
        const auto casterId = std::bit_cast<std::int32_t>(state.hp);
        std::shared_ptr<Entity> found
            = casterId != -1 && level != nullptr ? level->getEntityByNetId(casterId) : nullptr;
        // An id of -1, an entity not found or one that is not a unit leaves the spell without a
        // caster. A later record looks it up again.
        caster = found && found->isUnit ? std::move(found) : nullptr;
    }
    applyKindWords(state, rebuild);
    awaitingFirstState = false;
}

// Unpacks what getEntityState packed, with the same shifts and masks. The flag first is true when
// this record rebuilt the kind, and lets a case set up fully or jump straight to the received
// values.
void SpellEntity::applyKindWords(const EntityState& state, bool first)
{
    switch (spellType) {
    case PUSH:
    case BARK:
    case FROST_NOVA:
    case HEAL_CIRCLE:
        // Turns the received centre into a corner, using the box setupType has set: a push one
        // pixel wide sent at 100 gets x = 99.5.
        x = state.x - width / 2.f;
        y = state.y - height / 2.f;
        vx = 0.f;
        vy = 0.f;
        if (spellType == PUSH || spellType == BARK) {
            stage = static_cast<int>(state.flags >> 8);
            break;
        }
        stage = static_cast<int>((state.flags >> 8) & 0xFFu);
        scale = BYTE_TO_UNIT * static_cast<float>(state.flags >> 24);
        if (spellType == FROST_NOVA && !hasBit(state.flags2, 0) && novaLarge) {
            // Clearing the flag makes the swap happen once; otherwise every record would create
            // the sprite anew and restart its animation.
            novaLarge = false;
            sprite = std::make_unique<Sprite>("fx/frost_nova_small.png", 96, 96, -1, 69, 0.f, 0.f, false, false,
                std::weak_ptr<SpriteEntityInterface>(shared_from_this()));
        }
        break;
    case PORTAL:
        resolveHeldSpell(state);
        break;
    case PORTAL_ENTRANCE:
        vx = 0.f;
        vy = 0.f;
        // Has to run before the test below, which teleports the caster found here.
        resolveHeldSpell(state);
        // The caster stepped into its own entrance on the server: it comes out here.
        if (hasBit(state.flags, 24) && caster)
            teleportEntity(caster, getCenter());
        break;
    case EXPLOSION:
        if (hasBit(state.flags2, 0) && sprite)
            sprite->setFinished(true);
        breaksTiles = hasBit(state.flags2, 1);
        minDamage = static_cast<std::int32_t>(state.flags3);
        maxDamage = static_cast<std::int32_t>(state.flags4);
        width = state.dx;
        height = state.dy;
        scale = fromBits(state.statusEffectFlags);
        vx = 0.f;
        vy = 0.f;
        break;
    case ICE_SHARD:
        resolveFrozenTarget(state);
        // Written after the target is settled, so the received timer and angle are the ones that
        // stay.
        timer = static_cast<int>((state.flags >> 8) & 0x7FFFu);
        angle = static_cast<float>(state.flags >> 23);
        break;
    case WEB:
        burnTimer = (state.flags >> 8) & 0xFFu;
        webStrength = static_cast<float>((state.flags >> 16) & 0xFFu);
        lingerTimer = static_cast<int>(state.flags >> 24);
        break;
    case SHOCKWAVE:
        timer = static_cast<int>(state.flags >> 8);
        minDamage = static_cast<int>(state.flags2 >> 16);
        maxDamage = static_cast<int>(state.flags2 & 0xFFFFu);
        break;
    case HEAL:
    case FLOATER_SWARM:
        ticks = state.flags >> 8;
        break;
    case GOD_SWORD:
        ticks = (state.flags >> 8) & 0xFFFFu;
        lingerTimer = static_cast<int>(state.flags >> 24);
        facingLeft = hasBit(state.flags2, 0);
        break;
    case FIRE_WALK:
    case BEAR_STOMP:
    case BALL_LIGHTNING:
    case BALL_LIGHTNING_BEAM:
    case ROD_WAVE:
    case POISON_SPORE:
        timer = static_cast<int>(state.flags >> 8);
        break;
    case TK_WAVE:
        stage = static_cast<int>((state.flags >> 8) & 0xFFFFu);
        scale = BYTE_TO_UNIT * static_cast<float>(state.flags >> 24);
        break;
    case ELEC_LANCE:
        timer = static_cast<int>((state.flags >> 8) & 0xFFFFu);
        // The velocity was just set from dx, which held the width, so without this the lance would
        // slide along.
        vx = 0.f;
        break;
    case FLAME_PILLAR:
        timer = static_cast<int>((state.flags >> 8) & 0xFFFFu);
        onGround = hasBit(state.flags, 24);
        break;
    case LIGHTNING:
    case CARRIED_BOLT:
    case BLADE_ATTACK:
        if (spellType == LIGHTNING)
            timer = static_cast<int>(state.flags >> 8);
        minDamage = static_cast<std::int32_t>(state.flags2);
        maxDamage = static_cast<std::int32_t>(state.flags3);
        break;
    case ROD_MAGIC:
        originX = fromBits(state.flags2);
        originY = fromBits(state.flags3);
        beamAngle = fromBits(state.flags4);
        break;
    case ROD_SPACER:
        // stepRodSpacer does not kill a client copy, so the copy learns of its death here.
        dead = hasBit(state.flags, 25);
        if (hasBit(state.flags, 24)) {
            // The partner's copy may not be in the level yet. The link then stays as it is and the
            // next record tries again. The type is tested before the cast, since an id could name
            // any entity.
            const std::shared_ptr<Entity> found
                = level != nullptr ? level->getEntityByNetId(static_cast<std::int32_t>(state.flags2)) : nullptr;
            if (found && found->type == EntityType::SPELL)
                linkedSpell = std::static_pointer_cast<SpellEntity>(found);
        } else {
            linkedSpell.reset();
        }
        baseVx = fromBits(state.flags3);
        baseVy = fromBits(state.flags4);
        break;
    case LIGHTBEAM:
    case LIGHTNINGBEAM:
        // A new beam takes the values as they are, as it has nothing sensible to ease from.
        if (first) {
            originX = state.x;
            originY = state.y;
            beamAngle = state.dx;
            beamWidth = fromBits(state.flags2);
        } else {
            // Later records are eased towards, so the beam does not jump between snapshots.
            originX += 0.75f * (state.x - originX);
            originY += 0.75f * (state.y - originY);
            // Angle and width close half the gap per record, the origin three quarters. With an
            // angle of 1.0 and 2.0 received twice, the beam goes to 1.5 and then 1.75.
            beamAngle += 0.5f * (state.dx - beamAngle);
            beamWidth += 0.5f * (fromBits(state.flags2) - beamWidth);
        }
        beamLength = state.dy;
        minDamage = static_cast<std::int32_t>(state.statusEffectFlags);
        maxDamage = static_cast<std::int32_t>(state.flags3);
        phase = fromBits(state.flags4);
        vx = 0.f;
        vy = 0.f;
        break;
    case MECH_BEAM:
        minDamage = static_cast<std::int32_t>(state.flags2);
        maxDamage = static_cast<std::int32_t>(state.flags3);
        width = fromBits(state.flags4);
        break;
    case ELEC_TRAP_LIGHTNING:
        minDamage = static_cast<std::int32_t>(state.flags2);
        maxDamage = static_cast<std::int32_t>(state.flags3);
        stage = static_cast<std::int32_t>(state.flags4);
        // Its box follows the trap's direction, so it is built once the direction is known.
        if (first)
            setupType(true);
        break;
    case DIMENSION_RIFT: {
        // Both flags must be known before setupType, which chooses the half of the ring, the depth
        // and the turn by them.
        riftCompanion = hasBit(state.flags2, 0);
        facingLeft = hasBit(state.flags2, 1);
        if (first)
            setupType(true);
        const auto partnerId = static_cast<std::int32_t>(state.flags3);
        // A client copy does not create its partner in setupType, so the link comes from the
        // record. The lookup is skipped once the right partner is held.
        if (hasBit(state.flags2, 2) && (!riftPartner || riftPartner->netId != partnerId) && level != nullptr) {
            const std::shared_ptr<Entity> found = level->getEntityByNetId(partnerId);
            // The spell itself is ruled out, because a rift holding a shared pointer to itself
            // would not be freed.
            if (found && found->type == EntityType::SPELL && found.get() != this) {
                auto partner = std::static_pointer_cast<SpellEntity>(found);
                if (partner->spellType == DIMENSION_RIFT)
                    riftPartner = std::move(partner);
            }
        }
        ticks = state.flags >> 8;
        break;
    }
    case SUPER_LASER:
        timer = static_cast<int>(state.statusEffectFlags >> 16);
        // Replaces the starting time setupType took from the table, so that it matches the
        // sender's.
        timerStart = static_cast<int>(state.statusEffectFlags & 0xFFFFu);
        minDamage = static_cast<std::int32_t>(state.flags2);
        maxDamage = static_cast<std::int32_t>(state.flags3);
        break;
    default:
        break;
    }
}

// Settles which entity holds a portal or its entrance. An id of -1 frees the holder, an unknown id
// keeps the present one, and a new one is stored and, if a player, gets this spell in the matching
// slot: heldSpell for the portal, heldSpell2 for the entrance.
void SpellEntity::resolveHeldSpell(const EntityState& state)
{
    const bool portal = spellType == PORTAL;
    const auto id = static_cast<std::int32_t>(state.flags2);
    if (id == -1) {
        if (caster) {
            LOG(L_DEBUG) << "SpellEntity::setEntityState"
                         << ": nullifying caster pointer!";
            if (caster->type == EntityType::PLAYER) {
                auto* player = static_cast<Player*>(caster.get());
                if (portal)
                    player->releaseHeldSpell();
                else
                    player->releaseHeldSpell2();
            }
        }
        // Comes after the release, since the player pointer above does not keep the player alive
        // by itself.
        caster.reset();
        return;
    }
    std::shared_ptr<Entity> found = level != nullptr ? level->getEntityByNetId(id) : nullptr;
    // A portal is not its own caster (a record naming the spell itself would keep it alive for good).
    if (found.get() == this)
        found.reset();
    if (!found) {
        LOG(L_DEBUG) << "SpellEntity::setEntityState"
                     << ": could not find netEntities[" << id << "]!";
        return;
    }
    // Stops each repeated record from releasing the player's slot and filling it again.
    if (found == caster)
        return;
    caster = std::move(found);
    if (caster->type != EntityType::PLAYER)
        return;
    auto* player = static_cast<Player*>(caster.get());
    // A reference, so the assignment at the end writes into the player's own member.
    std::shared_ptr<SpellEntity>& slot = portal ? player->heldSpell : player->heldSpell2;
    if (slot) {
        if (portal)
            player->releaseHeldSpell();
        else
            player->releaseHeldSpell2();
    }
    // From here the spell and the player hold shared pointers to each other, and one side must let
    // go before either can be freed. The -1 branch above drops the spell's side.
    slot = std::static_pointer_cast<SpellEntity>(shared_from_this());
}

// Moves the ice to the unit the record names. An id of -1 detaches it and returns before the
// offsets, which may be leftovers then.
void SpellEntity::resolveFrozenTarget(const EntityState& state)
{
    const auto id = static_cast<std::int32_t>(state.flags2);
    if (id == -1) {
        if (frozenTarget) {
            LOG(L_DEBUG) << "SpellEntity::setEntityState"
                         << ": nullifying frozenTarget pointer!";
            detachIceFromTarget();
        }
        return;
    }
    const std::shared_ptr<Entity> found = level != nullptr ? level->getEntityByNetId(id) : nullptr;
    // Only a unit can be frozen, and the cast below relies on this test. On failure the present
    // target is kept.
    if (!found || !found->isUnit) {
        LOG(L_DEBUG) << "SpellEntity::setEntityState"
                     << ": could not find netEntities[" << id << "] for frozenTarget!";
    } else if (found != frozenTarget) {
        // The old unit is let go before the new one is taken, so the ice is not attached to two at
        // once.
        detachIceFromTarget();
        attachIceToTarget(std::static_pointer_cast<Unit>(found));
    }
    // Set last, so the received offsets replace earlier ones; they are stored even when the unit
    // was not found.
    iceOffsetX = fromBits(state.flags3);
    iceOffsetY = fromBits(state.flags4);
}
