// The doodad's step order on the authority and on clients, and the words its state travels in.

#include "objects/Doodad.h"

#include "base/Random.h"
#include "level/Level.h"
#include "level/Tile.h"
#include "resources/gfx/ParticleSystem.h"
#include "resources/gfx/Sprite.h"

#include <bit>
#include <cmath>

namespace {

// These must keep the same numbers as the matching DOODAD_ enumerators: the kind is sent in the
// state's low byte and compared with them here.
constexpr std::int32_t TORCH = 3;
constexpr std::int32_t EXIT = 7;
constexpr std::int32_t BRANCH_EXIT = 8;
constexpr std::int32_t BOSS_TROPHY = 15;
constexpr std::int32_t CRATE = 16;
constexpr std::int32_t TREE = 23;
constexpr std::int32_t ITEM_PEDESTAL = 28;
constexpr std::int32_t BROOD_EGG = 29;
constexpr std::int32_t GRAVEYARD = 30;
constexpr std::int32_t PLACEHOLDER = 31;

constexpr std::int32_t CRATE_TYPES = 8;
constexpr std::int32_t EXIT_KINDS = 3;
constexpr std::int32_t HIT_SHAKE_STEPS = 14;
constexpr std::int32_t SPOT_SHAKE_STEPS = 30;

constexpr std::uint32_t bit(int n)
{
    return std::uint32_t(1) << n;
}

} // namespace

// The graveyard has its own step in place of stepKind. updateSprite follows the kind's logic so
// that it works from this step's result, and steppedOnce is set last, so it is still false
// throughout a first step.
void Doodad::step()
{
    if (doodadType == GRAVEYARD)
        stepGraveyard();
    else
        stepKind();
    updateSprite();
    if (shakeTimer > 0)
        --shakeTimer;
    if (particles)
        particles->step();
    Unit::step();
    ++age;
    steppedOnce = true;
}

// Moves sprite, particles and shake on as step does, but runs neither Unit::step nor the age
// count.
void Doodad::interpolate()
{
    if (dead)
        collidesWithEntities = false;
    if (doodadType == GRAVEYARD)
        interpolateGraveyard();
    else
        interpolateKind();
    updateSprite();
    if (particles)
        particles->step();
    steppedOnce = true;
    if (shakeTimer > 0)
        --shakeTimer;
}

// Builds on the state Unit has filled, but assigns flags whole, so what Unit put there is
// replaced. setEntityState reads the same layout, so a bit moved here must move there too.
EntityState& Doodad::getEntityState()
{
    EntityState& state = Unit::getEntityState();
    const bool held = !telepathicOwner.expired();

    // Bit 12 has a different meaning for each kind listed here; setEntityState picks the same
    // meaning by the kind in the low byte.
    bool kindFlag = false;
    switch (doodadType) {
    case TORCH:
        kindFlag = lit;
        break;
    case EXIT:
        kindFlag = isExitLit();
        break;
    case TREE:
        kindFlag = depth == -100;
        break;
    case BROOD_EGG:
        kindFlag = armed;
        break;
    case GRAVEYARD:
        kindFlag = remainingSpawns > 0;
        break;
    default:
        break;
    }

    std::uint32_t flags = static_cast<std::uint32_t>(doodadType) & 0xFFu;
    if (hurtToggle)
        flags |= bit(9);
    if (animating)
        flags |= bit(10);
    if (onGround)
        flags |= bit(11);
    if (kindFlag)
        flags |= bit(12);
    // A tree has three depths in two bits: bit 12 is -100, bit 13 is -101 and neither is -102.
    if (doodadType == TREE && depth == -101)
        flags |= bit(13);
    if (isHeld())
        flags |= bit(14);
    if (held)
        flags |= bit(15);
    if (inWater)
        flags |= bit(16);
    // Three bits, so teams 0 to 7 survive: team 2 becomes 0x40000000, and -1 would arrive as 7.
    flags |= (static_cast<std::uint32_t>(holderTeam) & 7u) << 29;
    state.flags = flags;

    state.flags2 = 0;
    state.flags3 = 0;
    if (doodadType == EXIT) {
        state.flags2 = static_cast<std::uint32_t>(exitKind);
    } else if (doodadType == GRAVEYARD) {
        state.flags2 = graveyardSeed;
        state.flags3 = static_cast<std::uint32_t>(countShakingSpots());
    } else if (doodadType == ITEM_PEDESTAL) {
        state.flags2 = sprite ? static_cast<std::uint32_t>(sprite->getFrame()) : 0u;
    } else if (held) {
        state.flags2 = std::bit_cast<std::uint32_t>(rotation); // the holder's angle, which the held doodad takes
        state.flags3 = std::bit_cast<std::uint32_t>(glowPhase);
    }

    // The egg packs two bytes: a wobbleLength of 40 and a wobbleTimer of 10 give 0x0A280000.
    // Values above 255 would lose their upper bits.
    state.flags4 = 0;
    if (doodadType == CRATE)
        state.flags4 = static_cast<std::uint32_t>(crateType);
    else if (doodadType == BROOD_EGG)
        state.flags4 = ((static_cast<std::uint32_t>(wobbleLength) & 0xFFu) << 16)
            | ((static_cast<std::uint32_t>(wobbleTimer) & 0xFFu) << 24);
    return state;
}

void Doodad::setEntityState(const EntityState& state)
{
    // 1. A carried copy goes where its carrier takes it.
    if (!isHeld())
        Unit::setEntityState(state);

    // 2. The kind, the thrower's team and a crate's look.
    const std::int32_t previousType = doodadType;
    doodadType = static_cast<std::int32_t>(state.flags & 0xFFu);
    holderTeam = static_cast<std::int32_t>((state.flags >> 29) & 7u);
    if (doodadType == CRATE) {
        // The crate's look picks a frame and a debris kind: only the eight crate types are taken.
        const auto received = static_cast<std::int32_t>(state.flags4);
        if (received >= 0 && received < CRATE_TYPES)
            crateType = received;
    }

    // 3. The copy's first state sets the kind up; later kind changes keep what it has.
    if (previousType == PLACEHOLDER) {
        // Must come before setupType, which picks the exit's sheet by exitKind. A number outside 0
        // to 2 becomes 0.
        if (doodadType == EXIT) {
            const auto received = static_cast<std::int32_t>(state.flags2);
            exitKind = (received >= 0 && received < EXIT_KINDS) ? received : 0;
        }
        setupType();
        if (doodadType == BRANCH_EXIT && level != nullptr) {
            const int tx = static_cast<int>(std::floor(getCenterX() / 16.f));
            const int ty = static_cast<int>(std::floor(getCenterY() / 16.f));
            if (Tile* tile = level->getTile(tx, ty))
                tile->exitKind = Tile::EXIT_BRANCH_MADE;
        }
    }

    // 4. A landed hit shakes the copy.
    const bool hitToggle = (state.flags & bit(9)) != 0;
    // A change of the bit counts, not its value, so the same state received twice does not shake
    // the copy again.
    if (hitToggle != hurtToggle)
        shakeTimer = HIT_SHAKE_STEPS;
    hurtToggle = hitToggle;

    // 5. Animation, ground contact and the kind's flag.
    const bool kindFlag = (state.flags & bit(12)) != 0;
    onGround = (state.flags & bit(11)) != 0;
    if (doodadType == BRANCH_EXIT) {
        // Once the chains play they play out, whatever a late state says.
        if ((state.flags & bit(10)) != 0)
            animating = true;
    } else {
        animating = (state.flags & bit(10)) != 0;
        switch (doodadType) {
        case TORCH:
            lit = kindFlag;
            break;
        case EXIT:
            // A cleared flag does not put a lit exit out, and the check stops lightExit from
            // running again with later states. The egg's arming works the same way.
            if (kindFlag && !isExitLit())
                lightExit();
            break;
        case TREE:
            depth = kindFlag ? -100 : ((state.flags & bit(13)) != 0 ? -101 : -102);
            break;
        case BROOD_EGG:
            if (kindFlag && !armed)
                armBroodEgg();
            break;
        case GRAVEYARD:
            // The count itself is not sent, just whether some spawns remain; 999 stands for that.
            remainingSpawns = kindFlag ? 999 : 0;
            // A different seed means a different graveyard, so steppedOnce goes back to false, as
            // setupType leaves it.
            if (state.flags2 != graveyardSeed) {
                graveyardSeed = state.flags2;
                steppedOnce = false;
            }
            if (!backSpots.empty() && !frontSpots.empty()
                && static_cast<std::uint32_t>(countShakingSpots()) < state.flags3) {
                // Starts at most one spot per state: with 3 shaking on the authority and 1 here,
                // it takes further states to catch up. Both lists were found non-empty, so % does
                // not divide by zero. Which spot shakes is a local draw and can differ from the
                // authority's.
                std::vector<GraveyardSpot>& spots = (randomInt() % 2 == 0) ? backSpots : frontSpots;
                spots[static_cast<std::size_t>(randomInt()) % spots.size()].shakeTimer = SPOT_SHAKE_STEPS;
            }
            break;
        default:
            break;
        }
    }

    // 6. The carrier let go.
    if (isHeld() && (state.flags & bit(14)) == 0)
        setPickedUp(std::weak_ptr<Unit>());

    // 7. The pedestal's frame shows what kind of item stands on it.
    if (doodadType == ITEM_PEDESTAL && sprite)
        sprite->setFrame(static_cast<int>(std::min<std::uint32_t>(state.flags2, 0xFFFFu)));

    // 8. Water and the telepathic hold.
    inWater = (state.flags & bit(16)) != 0;
    heldTelepathically = (state.flags & bit(15)) != 0;
    // Without the hold, the last angle and phase are kept, because flags2 and flags3 may then
    // carry another kind's data.
    if (heldTelepathically) {
        holderAngle = std::bit_cast<float>(state.flags2);
        glowPhase = std::bit_cast<float>(state.flags3);
    }

    // 9. The egg's wobble; a trophy the authority kept is shown.
    if (doodadType == BROOD_EGG) {
        wobbleTimer = static_cast<std::int32_t>((state.flags4 >> 24) & 0xFFu);
        wobbleLength = static_cast<std::int32_t>((state.flags4 >> 16) & 0xFFu);
    } else if (doodadType == BOSS_TROPHY && sprite) {
        sprite->setAlpha(255);
    }
}
