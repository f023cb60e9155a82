// The final boss on the network: the state the authority sends, and what a client's copy makes of it.

#include "bosses/BossFinal.h"

#include "base/Log.h"
#include "combat/SpellEntity.h"
#include "combat/Weapon.h"
#include "level/Level.h"
#include "monsters/CreatureKit.h"
#include "monsters/ReceivedState.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

// Packs the final boss into the bit fields of an EntityState on the sending side and unpacks them
// on a client's copy. Several fields change meaning with the mode: flags4 holds either
// transformation progress or a laser's net id, and flags5 either mote tiles or the beam angle, so
// writer and reader must agree on layout and order. The copy vets a state before it applies it,
// then uses changes between its own values and the received ones to start swings, clean-ups and
// the form change. Once transforming, it ignores the received mode until its own sequence ends.
constexpr const char* LOG_NAME = "BossFinal::setEntityState";
// A running timer whose exact value the state does not carry.
constexpr std::int32_t RUNNING = 45887;

// Packs two positions into one word, a byte per coordinate, in whole 16-pixel tiles. Non-finite
// and negative values become 0 and large ones 255: (100, 40) and (5000, -8) give tiles 6, 2, 255
// and 0, so 0x0602FF00.
std::uint32_t moteTiles(const BossFinal::RuneOrbMote& a, const BossFinal::RuneOrbMote& b)
{
    auto tile = [](float v) {
        const float t = std::floor(v / 16.f);
        return static_cast<std::uint32_t>(std::clamp(std::isfinite(t) ? t : 0.f, 0.f, 255.f));
    };
    return (tile(a.position.x) << 24) | (tile(a.position.y) << 16) | (tile(b.position.x) << 8) | tile(b.position.y);
}

// Reverses moteTiles up to the tile's corner, so 100 comes back as 96. Only the position is set.
void placeMotes(BossFinal::RuneOrbMote& a, BossFinal::RuneOrbMote& b, std::uint32_t packed)
{
    a.position = sf::Vector2f(
        static_cast<float>((packed >> 24) & 0xff) * 16.f, static_cast<float>((packed >> 16) & 0xff) * 16.f);
    b.position
        = sf::Vector2f(static_cast<float>((packed >> 8) & 0xff) * 16.f, static_cast<float>(packed & 0xff) * 16.f);
}

} // namespace

EntityState& BossFinal::getEntityState()
{
    EntityState& state = Unit::getEntityState();
    const bool fourMotes = runeOrbMotes.size() == MOTE_COUNT;
    // currentCombo points at one of the combo members, which may itself be empty, hence both
    // checks before the call.
    const bool comboAttacking = currentCombo != nullptr && *currentCombo && (*currentCombo)->isAttacking();
    std::uint32_t flags = 0;
    creature::FlagWriter(flags)
        .bit(dead)
        .bit(facingLeft)
        .bit(onGround)
        .bit(moveTimer != 0)
        .bit(hurtFlashTimer != 0)
        .bit(phase == 1)
        .bit(spellFlagB != 0)
        .bit(currentComboIs(comboDown))
        .bit(currentComboIs(comboUp))
        .bit(comboAttacking)
        .bit(spellFlagA != 0)
        .bit(flying != 0)
        .bit(engaged != 0)
        .bit(superLaser != nullptr)
        .bit(fourMotes);
    // The bits above end at bit 14, which leaves the upper half free for the row.
    flags |= static_cast<std::uint32_t>(arenaRow & 0xffff) << 16;
    state.flags = flags;
    // Timer and duration saturate at 255 so they cannot spill into their neighbours: mode 3, spell
    // 5, timer 300 and duration 40 give 0x35FF2800.
    state.flags2 = (static_cast<std::uint32_t>(aiMode & 0xf) << 28)
        | (static_cast<std::uint32_t>(cuedSpell & 0xf) << 24) | (std::min<std::uint32_t>(spellTimer, 255) << 16)
        | (std::min<std::uint32_t>(spellDuration, 255) << 8);
    state.flags3 = static_cast<std::uint32_t>(cleanupCounter & 7) | (static_cast<std::uint32_t>(laserLoopVolume) << 3);
    if (aiMode == MODE_TRANSFORM)
        state.flags4 = static_cast<std::uint32_t>(transformationStep & 0xf)
            | (static_cast<std::uint32_t>(transformationCountdown) << 4);
    else
        state.flags4 = static_cast<std::uint32_t>(superLaser ? superLaser->netId : -1);
    if (aiMode == MODE_TRANSFORM && fourMotes) {
        state.flags5 = moteTiles(runeOrbMotes[0], runeOrbMotes[1]);
        state.flags6 = moteTiles(runeOrbMotes[2], runeOrbMotes[3]);
    } else {
        state.flags5 = std::bit_cast<std::uint32_t>(beamAngle);
    }
    return state;
}

void BossFinal::setEntityState(const EntityState& state)
{
    // Every check comes before the first assignment below, so a state refused here is never half
    // applied.
    if (!creature::acceptsState(*this, state, LOG_NAME, refusalLogged))
        return;
    const auto mode = static_cast<std::uint8_t>(state.flags2 >> 28);
    const auto spell = static_cast<std::uint8_t>((state.flags2 >> 24) & 0xf);
    if (!creature::acceptsEnum(mode, MODE_COUNT, LOG_NAME, "aiMode", refusalLogged)
        || !creature::acceptsEnum(spell, SPELL_COUNT, LOG_NAME, "cuedSpell", refusalLogged))
        return;
    const bool motesSent = (state.flags & (1u << 14)) != 0;
    const float angle = std::bit_cast<float>(state.flags5);
    // With motes sent, flags5 may hold tiles, and valid tiles can look like a bad float: 127, 128,
    // 0, 0 is the bit pattern of infinity.
    if (!motesSent && !creature::acceptsFinite(angle, LOG_NAME, "a beam angle", refusalLogged))
        return;
    const auto step = static_cast<std::uint8_t>(state.flags4 & 0xf);
    if (mode == MODE_TRANSFORM
        && !creature::acceptsEnum(step, TRANSFORMATION_STEPS, LOG_NAME, "a transformation step", refusalLogged))
        return;

    // 1. The unit's part; dead, facing and ground.
    Unit::setEntityState(state);
    // Each call takes the next bit, so the reads must keep the order of the writer's chain in
    // getEntityState.
    creature::FlagReader bits(state.flags);
    dead = bits.bit();
    facingLeft = bits.bit();
    onGround = bits.bit();
    // 2. Timers that only say they run.
    const bool moving = bits.bit();
    const bool flashing = bits.bit();
    // A timer already running here keeps its own count: 12 stays 12, while 0 becomes RUNNING. A
    // cleared bit stops it.
    moveTimer = moving ? (moveTimer != 0 ? moveTimer : RUNNING) : 0;
    hurtFlashTimer = flashing ? (hurtFlashTimer != 0 ? hurtFlashTimer : RUNNING) : 0;
    const bool finalForm = bits.bit();
    spellFlagB = bits.bit() ? 1 : 0;
    const bool comboIsDown = bits.bit();
    const bool comboIsUp = bits.bit();
    const bool comboAttacking = bits.bit();
    // 3.
    spellFlagA = bits.bit() ? 1 : 0;
    flying = bits.bit() ? 1 : 0;
    const bool nowEngaged = bits.bit();
    const bool laserHeld = bits.bit();
    arenaRow = static_cast<std::int32_t>(state.flags >> 16);
    // 4. The form change runs here too.
    const std::uint8_t previousMode = aiMode;
    // previousMode is saved before the mode can change, so that the steps below can tell entering
    // a mode from staying in it.
    if (finalForm && phase != 1)
        becomeFinalForm();
    // 5.
    if (aiMode != MODE_TRANSFORM)
        aiMode = mode;
    cuedSpell = spell;
    spellDuration = (state.flags2 >> 8) & 0xff;
    laserLoopVolume = static_cast<std::uint8_t>((state.flags3 >> 3) & 0xff);
    if (!motesSent)
        beamAngle = angle;
    // 6. The transformation's step and motes.
    if (aiMode == MODE_TRANSFORM) {
        // Step and countdown are taken only on entry; after that stepPhase2Transformation advances
        // them locally, and later states don't pull them back.
        if (previousMode != MODE_TRANSFORM) {
            transformationStep = step;
            transformationCountdown = static_cast<std::uint16_t>(state.flags4 >> 4);
        }
        // Motes that already exist keep their smooth local motion instead of jumping to tile
        // corners. New ones need placing, as makeRuneOrbMotes sets no position.
        if (motesSent && runeOrbMotes.empty()) {
            makeRuneOrbMotes();
            if (runeOrbMotes.size() == MOTE_COUNT) {
                placeMotes(runeOrbMotes[0], runeOrbMotes[1], state.flags5);
                placeMotes(runeOrbMotes[2], runeOrbMotes[3], state.flags6);
            }
        }
    }
    if (!motesSent) {
        // Only motes not yet fading are started. Restarting the fade with each state would keep
        // updateRuneOrbMotes from counting it down to removal.
        for (RuneOrbMote& mote : runeOrbMotes) {
            if (mote.fade == 0)
                mote.fade = MOTE_FADE_STEPS;
        }
    }
    // 7. The super laser, looked up and checked before it is held.
    if (!laserHeld) {
        superLaser.reset();
    } else if (level != nullptr && aiMode != MODE_TRANSFORM) {
        // Outside the transformation flags4 is a net id. The lookup is skipped while the held
        // laser already matches.
        const auto id = static_cast<std::int32_t>(state.flags4);
        if (!superLaser || superLaser->netId != id) {
            const std::shared_ptr<Entity> found = level->getEntityByNetId(id);
            // The type must be tested before the casts, which check nothing themselves. On a
            // mismatch the previous laser is kept, and the next state tries again.
            if (found && found->type == EntityType::SPELL
                && static_cast<const SpellEntity&>(*found).spellType == SpellEntity::SUPER_LASER) {
                superLaser = std::static_pointer_cast<SpellEntity>(found);
            } else if (creature::firstReport("BossFinal: no super laser with net id", id)) {
                LOG(L_WARNING) << LOG_NAME << ": no super laser with net id " << id;
            }
        }
    }
    // 8. The combo weapon; a swing that begins starts here as well.
    const bool wasAttacking = currentCombo != nullptr && *currentCombo && (*currentCombo)->isAttacking();
    // wasAttacking was read before the weapon may switch, so a swing starts only when attacking
    // begins, not with every state that reports it.
    if (comboUp && comboThrust && comboDown) {
        currentCombo = comboIsDown ? &comboDown : comboIsUp ? &comboUp : &comboThrust;
        if (comboAttacking && !wasAttacking)
            (*currentCombo)->startSwing(static_cast<int>(BASE_DAMAGE), false, team, 1.f);
    }
    // 9. A clean-up on the authority ends the ice blocks here too.
    const auto counter = static_cast<std::uint8_t>(state.flags3 & 7);
    // Compared for inequality because the three-bit count wraps: 7 followed by 0 is also a new
    // clean-up.
    if (counter != cleanupCounter) {
        cleanupCounter = counter;
        cleanClientsideSpellEntities();
    }
    // 10. Timers of a cast and a dash.
    const std::uint32_t timer = (state.flags2 >> 16) & 0xff;
    if (aiMode == MODE_CAST && previousMode != MODE_CAST) {
        spellProgress = 0.f;
        spellTimer = timer;
    } else if (aiMode == MODE_CAST
        && (timer + CAST_COUNT_SLACK < spellTimer || spellTimer + CAST_COUNT_SLACK < timer)) {
        // The authority moved its count within the cast (a new spell cued straight after the last, a volley's next
        // shot, a repeat, a cast cut short): the copy, which counts on by itself between states, takes it.
        spellTimer = timer;
    }
    // A dash follows the sent count with every state, without the slack a cast allows.
    if (aiMode == MODE_DASH)
        spellTimer = timer;
    // 11.
    if (nowEngaged && !engaged) {
        // Engaging happens once; a later state with the bit cleared does not undo it.
        engaged = 1;
        engage();
    }
    awaitingFirstState = false;
}
