// The shadow knight on the network: the state the authority sends, what a client's copy takes from it, and the
// server's handling of a client's report of the damage its copy dealt.

#include "bosses/BossShadowKnight.h"

#include "bosses/BossKit.h"
#include "bosses/BossReportHooks.h"
#include "combat/Weapon.h"
#include "level/Level.h"
#include "monsters/CreatureKit.h"
#include "monsters/ReceivedState.h"

namespace {

constexpr const char* LOG_NAME = "BossShadowKnight::setEntityState";

// The first flag word: sixteen bits, then the cast recovery and the cast progress as bytes 2 and 3.
constexpr std::uint32_t BIT_DEAD = 1u << 0;
constexpr std::uint32_t BIT_FACING_LEFT = 1u << 1;
constexpr std::uint32_t BIT_CASTING = 1u << 2;
constexpr std::uint32_t BIT_ON_GROUND = 1u << 3;
constexpr std::uint32_t BIT_PLUNGING = 1u << 4;
constexpr std::uint32_t BIT_BACK_DASHING = 1u << 5;
constexpr std::uint32_t BIT_COMBO = 1u << 6;
constexpr std::uint32_t BIT_SWING = 1u << 7;
constexpr std::uint32_t BIT_STAB = 1u << 8;
constexpr std::uint32_t BIT_BOW = 1u << 9;
constexpr std::uint32_t BIT_TARGET = 1u << 10;
constexpr std::uint32_t BIT_DASH_PASSED = 1u << 11;
constexpr std::uint32_t BIT_DASH_FLYING = 1u << 12;
constexpr std::uint32_t BIT_BUFFED = 1u << 13;
constexpr std::uint32_t BIT_SHADOW_TRAVEL = 1u << 14;
constexpr std::uint32_t BIT_LANDING = 1u << 15;
// The second flag word: the cast mode in bits 22-23 and the stun timer as byte 3.
constexpr unsigned CAST_MODE_SHIFT = 22;
constexpr std::uint32_t CAST_MODE_MASK = 3u;

std::uint32_t bitOf(bool value, std::uint32_t bit)
{
    return value ? bit : 0u;
}

using boss::byteAt;
using boss::lowByte;

// The server's handler of a client's report: only a shadow knight takes it.
void reportedHeal(Entity& boss, float amount)
{
    if (boss.type != EntityType::BOSS_SHADOW_KNIGHT)
        return;
    if (auto* knight = dynamic_cast<BossShadowKnight*>(&boss))
        knight->acceptReportedSteal(amount);
}

} // namespace

void BossShadowKnight::installHooks()
{
    BossReportHooks hooks = BossReportHooks::get();
    hooks.shadowKnightHeal = &reportedHeal;
    BossReportHooks::set(hooks);
}

EntityState& BossShadowKnight::getEntityState()
{
    std::uint32_t flags = bitOf(dead, BIT_DEAD) | bitOf(facingLeft, BIT_FACING_LEFT) | bitOf(casting, BIT_CASTING)
        | bitOf(onGround, BIT_ON_GROUND) | bitOf(plunging, BIT_PLUNGING) | bitOf(backDashing, BIT_BACK_DASHING)
        | bitOf(dashStabCombo, BIT_COMBO) | bitOf(attacking(swingWeapon), BIT_SWING)
        | bitOf(attacking(stabWeapon), BIT_STAB) | bitOf(attacking(bowWeapon), BIT_BOW)
        | bitOf(target != nullptr, BIT_TARGET) | bitOf(dashPassed, BIT_DASH_PASSED)
        | bitOf(dashWindUp == DASH_WIND_UP, BIT_DASH_FLYING) | bitOf(isBuffed(), BIT_BUFFED)
        | bitOf(shadowTravel, BIT_SHADOW_TRAVEL) | bitOf(landing, BIT_LANDING);
    flags |= lowByte(castRecovery, 16) | lowByte(castProgress, 24);
    const std::uint32_t flags2
        = ((static_cast<std::uint32_t>(castMode) & CAST_MODE_MASK) << CAST_MODE_SHIFT) | lowByte(stunTimer, 24);
    EntityState& state = Unit::getEntityState();
    state.flags = flags;
    state.flags2 = flags2;
    state.flags3 = target ? static_cast<std::uint32_t>(target->netId) : 0u;
    return state;
}

void BossShadowKnight::setEntityState(const EntityState& state)
{
    if (!creature::acceptsState(*this, state, LOG_NAME, refusalLogged))
        return;
    const std::int64_t receivedMode = (state.flags2 >> CAST_MODE_SHIFT) & CAST_MODE_MASK;
    if (!creature::acceptsEnum(receivedMode, 2, LOG_NAME, "a cast mode", refusalLogged))
        return;
    Unit::setEntityState(state);
    if (awaitingFirstState) {
        awaitingFirstState = false;
        // The statistics follow the copy's own level; the received hit points stand.
        const float keptHp = hp;
        initSprites();
        hp = keptHp;
    }
    const std::uint32_t flags = state.flags;
    dead = (flags & BIT_DEAD) != 0;
    facingLeft = (flags & BIT_FACING_LEFT) != 0;
    casting = (flags & BIT_CASTING) != 0;
    onGround = (flags & BIT_ON_GROUND) != 0;
    plunging = (flags & BIT_PLUNGING) != 0;
    dashStabCombo = (flags & BIT_COMBO) != 0;
    dashPassed = (flags & BIT_DASH_PASSED) != 0;
    landing = (flags & BIT_LANDING) != 0;
    castRecovery = byteAt(flags, 16);
    castProgress = byteAt(flags, 24);
    stunTimer = byteAt(state.flags2, 24);
    castMode = static_cast<int>(receivedMode);

    const bool buffed = (flags & BIT_BUFFED) != 0;
    if (buffed && !isBuffed())
        inflictStatusEffect(BUFF_EFFECT, BUFF_STEPS, 1.f, nullptr);
    else if (!buffed && isBuffed())
        removeStatusEffect(BUFF_EFFECT);
    if ((flags & BIT_DASH_FLYING) != 0)
        dashWindUp = DASH_WIND_UP;
    if ((flags & BIT_BACK_DASHING) == 0)
        backDashing = false;
    else if (!backDashing)
        backDash();
    if ((flags & BIT_SHADOW_TRAVEL) != 0) {
        shadowTravel = true;
    } else if (shadowTravel) {
        shadowTravel = false;
        collidesWithEntities = true;
        collidesWithTiles = true;
    }

    // The target is taken only when its id names a unit of this level; otherwise the copy keeps none.
    if ((flags & BIT_TARGET) == 0 || level == nullptr) {
        target.reset();
    } else {
        const auto id = static_cast<std::int32_t>(state.flags3);
        const std::shared_ptr<Entity> found = level->getEntityByNetId(id);
        if (found && found->isUnit) {
            target = std::dynamic_pointer_cast<Unit>(found);
        } else {
            target.reset();
            if (creature::firstReport("BossShadowKnight: no unit with net id", id)) {
                LOG(L_WARNING) << LOG_NAME << ": net id " << id << " names no unit; the copy keeps no target";
            }
        }
    }

    // The weapons follow their bits.
    const std::shared_ptr<Weapon> swing = swingWeapon.lock();
    const std::shared_ptr<Weapon> stab = stabWeapon.lock();
    const std::shared_ptr<Weapon> bow = bowWeapon.lock();
    const bool swingBit = (flags & BIT_SWING) != 0;
    const bool stabBit = (flags & BIT_STAB) != 0;
    const bool bowBit = (flags & BIT_BOW) != 0;
    if (swing && swingBit && !swing->attacking)
        startSwing();
    else if (swing && !swingBit && swing->attacking)
        swing->cancelAttack();
    if (stab && stabBit && !stab->attacking) {
        if (dashStabCombo)
            startDashStab((flags & BIT_DASH_FLYING) == 0);
        else
            startStab();
    } else if (stab && !stabBit && stab->attacking) {
        stab->cancelAttack();
    }
    if (bow && bowBit && !bow->attacking)
        startBowShot();
    else if (bow && !bowBit && bow->attacking)
        bow->cancelAttack();
}
