// The utility skills: Fire Shield, Blink, Charm, Summon Monster and Spirits, the miscast and skill refills.
#include "base/Log.h"
#include "base/Random.h"
#include "combat/Skill.h"
#include "entity/Entity.h"
#include "entity/Monster.h"
#include "entity/StatusEffect.h"
#include "level/Level.h"
#include "level/RpcRecord.h"
#include "monsters/Wisp.h"
#include "player/Player.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

constexpr std::int32_t STAT_INT = 5;
constexpr int PARTICLE_MAGIC = 9;
constexpr int MISCAST_PARTICLES = 10;
constexpr int DISMISS_PARTICLES = 50;
constexpr std::uint8_t NO_PLAYER = 4; // a sound event caused by no player's action
constexpr float BLINK_DISTANCE = 150.f;
constexpr int BLINK_SEARCH_TILES = 5;
constexpr std::int32_t CHARM_STEPS = 1800;
constexpr std::int32_t WISP_FAMILIAR_KIND = 2;
constexpr float WISP_ORBIT_RADIUS = 14.f;
constexpr float FULL_TURN = 2.f * std::numbers::pi_v<float>;

// A monster of the kind made by the game's factory, or null (logged by the factory) when the factory makes none.
std::shared_ptr<Monster> makeMonster(EntityType type, const std::vector<std::int32_t>& parameters)
{
    // The cast also gives null for an entity that is not a Monster, so callers have to test the
    // result.
    return std::dynamic_pointer_cast<Monster>(Entity::spawnEntity(type, parameters));
}

} // namespace

bool Player::castFireShield(float castStrength, std::int32_t duration)
{
    // The shield is the client's own status effect: the host only keeps fireShieldPower.
    if (isServerSide)
        return false;
    if (castStrength == 0.f) {
        miscast();
        return true;
    }
    // A second cast renews the running shield instead of stacking another one. Any strength other
    // than 0 gives the same shield, since only the duration is passed on.
    if (StatusEffect* shield = getStatusEffect(STATUS_FIRE_SHIELD)) {
        shield->duration = duration;
        shield->remaining = duration;
    } else {
        addStatusEffect(std::make_unique<StatusEffect>(
            std::static_pointer_cast<Unit>(shared_from_this()), STATUS_FIRE_SHIELD, duration, 1.f));
    }
    return true;
}

// The destination is a tile, so the player lands on the tile grid: column 6 becomes x = 96. A
// strength of 0 is no miscast here; the search then simply starts from the player's own tile.
bool Player::castBlink(float castStrength)
{
    const sf::Vector2i destination = getBlinkDestination(castStrength);
    teleportTo(static_cast<float>(destination.x * 16), static_cast<float>(destination.y * 16));
    return true;
}

sf::Vector2i Player::getBlinkDestination(float castStrength)
{
    std::int32_t column = 0;
    std::int32_t row = 0;
    // Tiles by arithmetic shift, so a point left of the grid lies in a negative column.
    if (!upHeldLastStep) {
        // At half strength the reach is 75 pixels: from x = 100 a player facing right aims at 175,
        // column 10, and one facing left at 25, column 1.
        const float reach = facingLeft ? -BLINK_DISTANCE * castStrength : BLINK_DISTANCE * castStrength;
        column = static_cast<std::int32_t>(std::floor(x + reach)) >> 4;
        row = static_cast<std::int32_t>(std::floor(y)) >> 4;
    } else {
        column = static_cast<std::int32_t>(std::floor(x)) >> 4;
        row = static_cast<std::int32_t>(std::floor(y - BLINK_DISTANCE * castStrength)) >> 4;
    }
    if (level != nullptr) {
        const Level* const here = level;
        // The search takes and returns row before column, while isTileSolid and the returned
        // vector have the column first; the swaps in the lambda and in the return statement keep
        // the two orders apart.
        const TilePoint free = level->findNearestTile(row, column, BLINK_SEARCH_TILES, nullptr,
            [here](std::int32_t r, std::int32_t c) { return !here->isTileSolid(c, r); });
        // Nothing found is -1 in both parts. Testing with "or" still accepts a free tile that has
        // just one coordinate at -1.
        if (free.first != -1 || free.second != -1)
            return { free.second, free.first };
    }
    return { column, row };
}

bool Player::castCharm(float castStrength)
{
    // The client asks the host to charm; the host only counts the cast.
    if (isServerSide)
        return true;
    if (castStrength == 0.f) {
        miscast();
        return true;
    }
    // From here on each refusal returns true, just like a charm that was carried out, so the
    // caller cannot tell them apart; only the log does.
    const std::shared_ptr<Unit> target = getCastTarget();
    if (!target) {
        LOG(L_ERROR) << "Player::castCharm"
                     << ": could not find cast target, aborting...";
        return true;
    }
    if (!target->isUnit) {
        LOG(L_ERROR) << "Player::castCharm"
                     << ": target cannot be charmed, aborting...";
        return true;
    }
    if (target->type == EntityType::FAIRY) {
        LOG(L_DEBUG) << "Player::castCharm"
                     << " Cancelling charm, cannot charm fairies.";
        return true;
    }
    if (!isClientSide) {
        target->inflictStatusEffect(STATUS_CHARMED, CHARM_STEPS, 1.f, shared_from_this());
    } else if (level != nullptr) {
        RpcRecord call;
        call.kind = RpcRecord::STATUS_EFFECT_EVENT;
        // Carries the same data as the direct call above: target, the player as source, status,
        // duration and strength.
        call.values = { target->netId, netId, STATUS_CHARMED, CHARM_STEPS, RpcRecord::floatValue(1.f) };
        level->remoteCalls.push_back(call);
    }
    return true;
}

// The selected skill's level decides how many wisps a full cast asks for.
bool Player::castSpirits(float castStrength)
{
    // Wisps that died or went since the last cast are no longer familiars.
    std::erase_if(wispFamiliars, [](const std::shared_ptr<Entity>& wisp) { return !wisp || wisp->dead; });

    if (castStrength == 0.f) {
        // Dismissal: a burst of sparks over the player and every wisp goes.
        if (level != nullptr) {
            // At least 1, because a width or height below 1 would turn into 0 and the remainder
            // below would divide by zero.
            const int w = std::max(1, static_cast<int>(width));
            const int h = std::max(1, static_cast<int>(height));
            for (int i = 0; i < DISMISS_PARTICLES; ++i) {
                const int r1 = randomInt();
                const int r2 = randomInt();
                level->addParticle(
                    x + static_cast<float>(r1 % w), y + static_cast<float>(r2 % h), PARTICLE_MAGIC, 0, false);
            }
        }
        // Null entries were erased at the top, so the pointers can be used without a test. The
        // wisps are marked before the list lets go of them.
        for (const std::shared_ptr<Entity>& wisp : wispFamiliars)
            wisp->dead = true;
        wispFamiliars.clear();
        LOG(L_DEBUG) << "wispFamiliars.size()=" << wispFamiliars.size();
        return true;
    }

    // The index is tested before the list is read; no selected skill or an empty slot counts as
    // level 0.
    const std::uint32_t skillLevel = currentSkill >= 0 && static_cast<std::size_t>(currentSkill) < skills.size()
            && skills[currentSkill]
        ? skills[currentSkill]->level
        : 0;
    // Levels 0 and 1 give 2, levels 2 and 3 give 3, and from level 4 on it stays at 4.
    const std::int32_t perLevel = std::min(static_cast<std::int32_t>(skillLevel / 2) + 2, 4);
    // The product is cut to a whole number before 3 is added: level 0 asks for 5 wisps at full
    // strength and for 1 + 3 = 4 at half strength.
    const std::int32_t wanted = static_cast<std::int32_t>(static_cast<float>(perLevel) * castStrength) + 3;
    // Set before the early return below, so a cast that brings no new wisp still changes the
    // target.
    wispTarget = wanted;

    std::vector<std::shared_ptr<Wisp>> wisps;
    for (const std::shared_ptr<Entity>& familiar : wispFamiliars)
        if (auto wisp = std::dynamic_pointer_cast<Wisp>(familiar))
            wisps.push_back(wisp);
    const std::int32_t present = static_cast<std::int32_t>(wisps.size());
    if (wanted <= present)
        return false;

    const std::shared_ptr<Unit> self = std::static_pointer_cast<Unit>(shared_from_this());
    // Runs over the old wisps too, so that all are spaced anew: with 2 present and 5 wanted, 0 and
    // 1 are reused, 2 to 4 are made, and the slots lie 72 degrees apart.
    for (std::int32_t i = 0; i < wanted; ++i) {
        std::shared_ptr<Wisp> wisp;
        const bool fresh = i >= present;
        if (fresh) {
            wisp = std::dynamic_pointer_cast<Wisp>(Entity::spawnEntity(EntityType::WISP, { WISP_FAMILIAR_KIND }));
            // A wisp that cannot be made leaves its slot empty; the others keep the angles worked
            // out from wanted.
            if (!wisp || level == nullptr)
                continue;
            wisp->x = getCenterX() - 4.f;
            wisp->y = getCenterY() - 4.f;
            std::shared_ptr<Entity> entity = wisp;
            level->addEntity(entity);
        } else {
            wisp = wisps[static_cast<std::size_t>(i)];
        }
        wisp->orbitAngle = static_cast<float>(i) * FULL_TURN / static_cast<float>(wanted);
        wisp->orbitRadius = WISP_ORBIT_RADIUS;
        wisp->orbiting = true;
        if (fresh) {
            wisp->summonTo(self);
            wisp->orbitSteps = 0;
            wisp->currentAngle = wisp->orbitAngle;
        } else {
            // An old wisp keeps its place on the circle and only sheds whole turns, so 7.0 becomes
            // about 0.72; orbitAngle already holds its new slot.
            wisp->currentAngle = std::fmod(wisp->currentAngle, FULL_TURN);
        }
        LOG(L_DEBUG) << "spirit->theta:" << wisp->orbitAngle << " realTheta:" << wisp->currentAngle;
    }
    return true;
}

bool Player::castSummonMonster(Skill& skill, float castStrength)
{
    if (castStrength == 0.f) {
        miscast();
        return true;
    }
    const std::int32_t intelligence = getStat(STAT_INT);
    // Level 0: two bats; level 1: an imp; from level 2: a harpy. Each is tougher by the caster's INT.
    std::vector<std::shared_ptr<Monster>> made;
    // With an INT of 7 the bonus is 7 for each of the two bats, 10 for the imp (10.5 cut down) and
    // 14 for the harpy.
    std::int32_t bonusHp = 0;
    if (skill.level == 0) {
        made = { makeMonster(EntityType::BAT, { 0 }), makeMonster(EntityType::BAT, { 0 }) };
        bonusHp = intelligence;
    } else if (skill.level == 1) {
        made = { makeMonster(EntityType::IMP, {}) };
        bonusHp = static_cast<std::int32_t>(static_cast<double>(intelligence) * 1.5);
    } else {
        made = { makeMonster(EntityType::HARPY, {}) };
        bonusHp = intelligence * 2;
    }
    for (const std::shared_ptr<Monster>& monster : made) {
        if (!monster)
            continue;
        monster->x = x;
        monster->y = y;
        // The maximum is raised first and then copied, so the monster starts at full health
        // including the bonus.
        monster->maxHp += static_cast<float>(bonusHp);
        monster->hp = monster->maxHp;
        addSummon(monster);
    }
    return true;
}

void Player::miscast()
{
    if (level != nullptr) {
        const float px = getCenterX() + (facingLeft ? -6.f : 6.f);
        for (int i = 0; i < MISCAST_PARTICLES; ++i)
            level->addParticle(px, y + static_cast<float>(randomInt() % 3), PARTICLE_MAGIC, 1, false);
    }
    if (level != nullptr && !isClientSide)
        level->playSound(getCenter(), NO_PLAYER, "player/miscast.wav");
}

void Player::addSummon(const std::shared_ptr<Monster>& monster)
{
    if (!monster)
        return;
    // Without a level the monster still gets its master and its place in summons.
    if (level != nullptr) {
        std::shared_ptr<Entity> entity = monster;
        level->addEntity(entity);
    }
    monster->setMaster(std::static_pointer_cast<Unit>(shared_from_this()));
    summons.push_back(monster);
}

void Player::refreshAllSkills()
{
    LOG_SIDE(isServerSide, isClientSide) << "Player::refreshAllSkills";
    const std::int32_t intelligence = getStat(STAT_INT);
    // Charges are overwritten, not added to, with a maximum worked out from the present INT and
    // the two perk flags.
    for (const std::unique_ptr<Skill>& skill : skills)
        if (skill)
            skill->charges = skill->computeMaxCharges(
                intelligence, perks.spellChargeBonus > 0, perks.spellChargeBonusGreat > 0);
}
