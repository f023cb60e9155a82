// Progression and skill bookkeeping: character levels and affinity points, raising a skill tree, the skill
// list with its quick list, direction slots and selection, the skill timings derived from the stats, the cast
// progress and the weapon-released cast.
#include "base/Log.h"
#include "base/Random.h"
#include "character/Affinity.h"
#include "character/PetDog.h"
#include "combat/Skill.h"
#include "combat/Weapon.h"
#include "entity/StatusEffect.h"
#include "items/Item.h"
#include "items/ItemGenerator.h"
#include "items/ItemKindTable.h"
#include "items/ItemTooltip.h"
#include "level/Level.h"
#include "player/Player.h"
#include "resources/ResourceManager.h"

#include <algorithm>
#include <limits>

namespace {

constexpr std::int32_t LEVEL_UP_TIMER = 87;
constexpr std::int32_t SKILL_CYCLE_SHOWN = 14;
constexpr std::int32_t CYCLE_IDLE = -22;
constexpr std::int32_t STAT_INT = 5;
constexpr std::int32_t SKILL_ELECLANCE = 10;
constexpr std::int32_t SKILL_CIRCLE_OF_LIGHT = 18;
constexpr std::int32_t SKILL_THROW_BONE = 22;
constexpr std::int32_t FIRST_POTION_TYPE = 6;
constexpr std::int32_t LAST_POTION_TYPE = 31;

// The charge count a skill had before its caster's INT rose by one point (I is the new INT, treeLevel the level
// of the INT tree that rose): the count Skill::computeMaxCharges gave for the old INT with the perks of that
// tree level.
std::int32_t chargesBeforeIntRise(const Skill& skill, std::int32_t intelligence, std::int32_t treeLevel)
{
    if (skill.type == SKILL_CIRCLE_OF_LIGHT)
        return 4;
    const std::int32_t base = skill.maxCharges;
    const std::int32_t previous = intelligence - 1;
    // The level passed in is the one after the rise. On the step to level 4 the flat bonus
    // therefore already counts as part of the old total and is not handed out again as new
    // charges.
    const bool prepared = treeLevel > 3;
    switch (skill.tier) {
    case 1:
        // The product is truncated before it is added. With a base of 10 and a new INT of 6 the
        // old INT is 5, so 1.5 * 5 = 7.5 counts as 7 and the result is 17, or 24 above tree level
        // 3.
        return base + static_cast<std::int32_t>(1.5 * previous) + (prepared ? 7 : 0);
    case 2:
        return base + static_cast<std::int32_t>(0.7 * previous) + (prepared ? 3 : 0);
    case 3:
        return base + static_cast<std::int32_t>(0.3 * previous) + (prepared ? 2 : 0);
    case 4:
        return base + static_cast<std::int32_t>(0.1 * previous) + (prepared ? 1 : 0);
    default:
        return base;
    }
}

// The castSpeed perk's cut of a skill time: a quarter of it, at most 60 steps.
std::int32_t castSpeedCut(std::int32_t time)
{
    // A time of 100 gives 25 and a time of 50 gives 12, the fraction being dropped. From 240
    // upwards the cut stays at 60.
    return std::min(60, static_cast<std::int32_t>(0.25 * time));
}

} // namespace

void Player::levelUp(std::int32_t n)
{
    LOG(L_DEBUG) << "Player::levelUp";
    // Counted wide: the sums stop at the largest level and point count rather than wrap.
    const auto raised = [n](std::int32_t value) {
        // The sum is formed in 64 bits and clamped before it is narrowed, so a value of 2147483647
        // raised by 1 stays where it is. A negative n lowers the value and stops at the smallest
        // one in the same way.
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(static_cast<std::int64_t>(value) + n,
            std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
    };
    experienceLevel = raised(experienceLevel);
    affinityPoints = raised(affinityPoints);
    // The level and the points have been raised by now in either case; being out of play only
    // suppresses the sound and the timer. The server goes by the reported death, any other
    // instance by isOutOfPlay.
    const bool inPlay = isServerSide ? !reportedDead : !isOutOfPlay();
    if (inPlay) {
        ResourceManager::playSound("menu/gain_affinity_point.wav");
        levelUpTimer = LEVEL_UP_TIMER;
    }
}

// Raises one tree by a level and carries the change through to whatever depends on the perks. The
// two perks with a one-time effect are noted beforehand and compared afterwards, so the effect
// comes with the level that turns the perk on and not with later ones.
void Player::levelUpAffinity(Affinity& affinity)
{
    const bool hadAlchemy = perks.potionsIdentified != 0;
    const bool hadHolySpirit = perks.secondChance != 0;
    affinity.levelUp(perks);
    // This has to stay between the perk change and the getStat call below; moved further down, the
    // charge step would read the INT from before the update.
    updateStats(false, false);
    // Both ends of the range are included, 6 to 31. It needs a level with an item generator at the
    // moment the perk appears, since a later call already finds the perk set.
    if (!hadAlchemy && perks.potionsIdentified != 0 && level != nullptr && level->itemGenerator != nullptr)
        for (std::int32_t potion = FIRST_POTION_TYPE; potion <= LAST_POTION_TYPE; ++potion)
            level->itemGenerator->setIdentified(potion);
    if (!hadHolySpirit && perks.secondChance != 0)
        grantHolySpirit();

    if (affinity.type == AFFINITY_STATS && affinity.getValue() == STAT_INT) {
        const std::int32_t intelligence = getStat(STAT_INT);
        for (const std::unique_ptr<Skill>& skill : skills) {
            if (skill == nullptr)
                continue;
            // Charges grow by the difference between the new and the old maximum and are not
            // refilled, so spent charges stay spent. A skill with 3 charges left whose maximum
            // goes from 16 to 17 ends up with 4.
            const std::int32_t had = chargesBeforeIntRise(*skill, intelligence, affinity.level);
            const std::int32_t now
                = skill->computeMaxCharges(intelligence, perks.spellChargeBonus > 0, perks.spellChargeBonusGreat > 0);
            // A maximum that stayed level or came out lower leaves the charges alone.
            if (now > had)
                skill->charges += now - had;
        }
    }

    if (petDog != nullptr) {
        // The dog holds its own copy of the perks, which must be replaced before its stats are
        // worked out from them.
        petDog->ownerPerks = perks;
        petDog->updateStats(true);
    }
}

void Player::clearAffinities()
{
    affinities.clear();
}

void Player::refreshAffinityTexts()
{
    for (const std::unique_ptr<Affinity>& tree : affinities) {
        if (tree == nullptr)
            continue;
        tree->tooltip.reset();
        tree->buildTexts();
    }
}

// Returns the first tree that matches both numbers, or nullptr. The list keeps ownership, and the
// pointer ends with clearAffinities, though it survives further trees being added because each
// tree is allocated separately.
Affinity* Player::findAffinity(std::int32_t type, std::int32_t value)
{
    for (const std::unique_ptr<Affinity>& tree : affinities)
        if (tree != nullptr && tree->type == type && tree->getValue() == value)
            return tree.get();
    return nullptr;
}

// Rebuilds a tree by adding a new one and raising it level by level through levelUpAffinity, so
// perks, stats and one-time effects follow as they do in play. It does not look for an existing
// tree of the same type and value; with two of them, findAffinity returns the earlier one.
Affinity& Player::restoreAffinity(std::int32_t type, std::int32_t value, std::int32_t wantedLevel)
{
    if (!Affinity::isValidType(type)) {
        LOG(L_WARNING) << "Player::restoreAffinity"
                       << ": unknown tree type " << type << ", taken as the stat tree of " << value;
        type = AFFINITY_STATS;
    }
    affinities.push_back(Affinity::getNewAffinity(type, value));
    Affinity& tree = *affinities.back();
    tree.buildTexts();
    // A wanted level above the tree's limit is cut to it: with a limit of 5, a request for 9 stops
    // at 5. A wanted level at or below the tree's starting level skips the loop.
    const std::int32_t target = std::min(wantedLevel, tree.maxLevel);
    while (tree.level < target)
        levelUpAffinity(tree);
    return tree;
}

// An index outside the list is logged and answered with 0, which a caller cannot tell apart from a
// stat that really is 0.
std::int32_t Player::getStat(std::int32_t index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= stats.size()) {
        LOG(L_ERROR) << "Player::getStat"
                     << ": invalid stat index " << index;
        return 0;
    }
    return stats[static_cast<std::size_t>(index)];
}

// Takes ownership of the skill and ignores null. The quick list and the direction slots hold plain
// pointers to the same object; they stay valid while the list grows, as only the owning pointers
// move.
void Player::addSkill(std::unique_ptr<Skill> skill, bool showSelection)
{
    if (skill == nullptr)
        return;
    // The reference is taken before the move, after which the parameter is empty.
    Skill& added = *skill;
    skills.push_back(std::move(skill));
    const auto index = static_cast<std::uint32_t>(skills.size() - 1);
    // A new skill cannot be in the quick list yet, so the toggle puts it there and also selects
    // it.
    toggleQuickSkill(index, showSelection);
    // Slot 4 lies past the end of a list of four directions, which controlSkill takes as a request
    // for the first free one.
    if (quickSwapOption || quickCastOption)
        controlSkill(index, 4);
    added.charges
        = added.computeMaxCharges(getStat(STAT_INT), perks.spellChargeBonus > 0, perks.spellChargeBonusGreat > 0);
}

bool Player::removeThrowBoneSkill()
{
    const auto found = std::find_if(skills.begin(), skills.end(),
        [](const std::unique_ptr<Skill>& skill) { return skill != nullptr && skill->type == SKILL_THROW_BONE; });
    if (found == skills.end())
        return false;
    Skill* bone = found->get();
    // The slots and the quick list must let go of the pointer before the erase below destroys the
    // skill.
    for (Skill*& slot : controlledSkills)
        if (slot == bone)
            slot = nullptr;
    quickSkills.erase(std::remove(quickSkills.begin(), quickSkills.end(), bone), quickSkills.end());
    const auto index = static_cast<std::int32_t>(found - skills.begin());
    skills.erase(found);
    // Keeps the selection on the same skill after the list closes up: with index 3 selected and
    // index 1 removed, the selection becomes 2. If the selected skill itself went, index 0 takes
    // over, even when the list is now empty, so users of currentSkill check its range.
    if (index == currentSkill)
        currentSkill = 0;
    else if (index < currentSkill)
        --currentSkill; // the selected skill moved down with the list
    return true;
}

void Player::selectSkill(std::uint32_t index, bool showSelection)
{
    if (index >= skills.size())
        return;
    const std::int32_t previous = currentSkill;
    // The old index may be -1 or beyond a shortened list. Clearing its flag before the new one is
    // set also lets a reselected skill end up selected.
    if (previous >= 0 && static_cast<std::size_t>(previous) < skills.size() && skills[previous] != nullptr)
        skills[previous]->selected = false;
    currentSkill = static_cast<std::int32_t>(index);
    if (skills[index] != nullptr)
        skills[index]->selected = true;
    if (showSelection && previous != currentSkill) {
        skillCycleTimer = SKILL_CYCLE_SHOWN;
        weaponCycleTimer = CYCLE_IDLE;
        rangeCycleTimer = CYCLE_IDLE;
    }
}

void Player::toggleQuickSkill(std::uint32_t index, bool showSelection)
{
    if (index >= skills.size() || skills[index] == nullptr)
        return;
    Skill* skill = skills[index].get();
    const auto found = std::find(quickSkills.begin(), quickSkills.end(), skill);
    if (found == quickSkills.end()) {
        quickSkills.push_back(skill);
        skill->controlled = true;
        selectSkill(index, showSelection);
        return;
    }

    // The place is remembered so that the neighbour can take over the selection. Removing the last
    // of three gives min(2, 1) = 1, the new last one; removing the first gives 0, the skill that
    // followed it.
    const auto place = static_cast<std::size_t>(found - quickSkills.begin());
    quickSkills.erase(found);
    skill->selected = false;
    skill->controlled = false;
    if (!quickSkills.empty()) {
        Skill* next = quickSkills[std::min(place, quickSkills.size() - 1)];
        const std::int32_t nextIndex = skillIndexOf(next);
        if (nextIndex >= 0)
            selectSkill(static_cast<std::uint32_t>(nextIndex), showSelection);
    }
    // A skill that left the quick list may not stay on a direction, so every slot that points to
    // it is emptied.
    for (Skill*& slot : controlledSkills)
        if (slot == skill)
            slot = nullptr;
}

// Puts a skill on a direction slot. An index past the skills clears the slot instead, and a slot
// past the directions means the first free one. On a client, players it does not control are left
// alone.
void Player::controlSkill(std::uint32_t index, std::uint32_t slot)
{
    if (isClientSide && !locallyControlled)
        return;
    if (index >= skills.size()) {
        if (slot < controlledSkills.size())
            controlledSkills[slot] = nullptr;
        return;
    }
    if (slot >= controlledSkills.size()) {
        const auto free = std::find(controlledSkills.begin(), controlledSkills.end(), nullptr);
        if (free == controlledSkills.end()) {
            LOG(L_ERROR) << "Player::controlSkill"
                         << ": cannot assign to a direction outside of controlledSkills.size()!";
            return;
        }
        slot = static_cast<std::uint32_t>(free - controlledSkills.begin());
    }
    Skill* skill = skills[index].get();
    controlledSkills[slot] = skill;
    // The check on controlled is essential: toggleQuickSkill works both ways and would take a
    // skill that is already in the quick list out again, emptying the slot just filled.
    if (skill != nullptr && !skill->controlled)
        toggleQuickSkill(index, true);
}

std::int32_t Player::getAdjustedChargeTime(const Skill* skill) const
{
    return skill == nullptr ? 0 : std::max(0, skill->chargeTime - castTimeReduction);
}

std::int32_t Player::getAdjustedFullChargeTime(const Skill* skill) const
{
    return skill == nullptr ? 0 : std::max(0, skill->minChargeTime - castTimeReduction);
}

// The result can differ from call to call, since a random draw may turn the delay into 0; a caller
// that needs one delay for a cast has to keep the value.
std::int32_t Player::getAdjustedCastDelay(const Skill* skill)
{
    if (skill == nullptr)
        return 0;
    std::int32_t delay = std::max(0, skill->castTime - castDelayReduction);
    // The perk's cut is taken from the full cast time, not from the reduced one. A time of 100
    // with a reduction of 30 gives 70, then 70 - 25 = 45.
    if (perks.spellCooldownReduction != 0)
        delay = std::max(0, delay - castSpeedCut(skill->castTime));
    if (!isSkeleton && freeCastChance > randomCanonical())
        delay = 0;
    return delay;
}

std::int32_t Player::getAdjustedCooldownTime(const Skill* skill) const
{
    if (skill == nullptr)
        return 0;
    // This skill gets a quarter of the reduction in whole numbers, so 30 counts as 7. With a
    // cooldown of 200 and the perk, other skills come to 200 - 30 - 50 = 120 and this one to 143.
    const std::int32_t reduction = skill->type == SKILL_ELECLANCE ? cooldownReduction / 4 : cooldownReduction;
    std::int32_t cooldown = std::max(0, skill->cooldown - reduction);
    if (reduction != 0) {
        LOG(L_DEBUG) << "Player::getAdjustedCooldownTime"
                     << ": skill cooldown modified to " << skill->cooldown << "->" << cooldown;
    }
    if (perks.spellCooldownReduction != 0) {
        cooldown = std::max(0, cooldown - castSpeedCut(skill->cooldown));
        LOG(L_DEBUG) << "Player::getAdjustedCooldownTime"
                     << ": skill cooldown reduced to " << cooldown;
    }
    return cooldown;
}

// One number with two directions. While no cooldown runs it climbs to 1 with the charge, 15 of 60
// steps being 0.25; during a cooldown it falls from 1 towards 0. An invalid selection gives 0.
float Player::castPercent() const
{
    if (currentSkill < 0 || static_cast<std::size_t>(currentSkill) >= skills.size()
        || skills[currentSkill] == nullptr) {
        LOG(L_ERROR) << "Player::castPercent - invalid skill: " << currentSkill;
        return 0.f;
    }
    if (castCooldown == 0) {
        const std::int32_t chargeTime = getAdjustedChargeTime(skills[currentSkill].get());
        // A charge time reduced to nothing counts as fully charged, which also keeps the division
        // below from a zero divisor.
        if (chargeTime < 1)
            return 1.f;
        return std::min(1.f, static_cast<float>(castTimer) / static_cast<float>(chargeTime));
    }
    if (castCooldownTime == 0) {
        LOG(L_ERROR) << "Player::castPercent - invalid castCooldownTime!: " << currentSkill;
        return 0.f;
    }
    return static_cast<float>(castCooldown) / static_cast<float>(castCooldownTime);
}

void Player::castSkillFromWeapon(float /*angle: the cast aims by the player's own controls*/)
{
    if (currentSkill < 0 || static_cast<std::size_t>(currentSkill) >= skills.size() || skills[currentSkill] == nullptr)
        return;
    Skill& skill = *skills[currentSkill];
    if (!skill.rodCastable)
        return;
    // A maximum of -1 marks a skill that needs no charges, so it takes the full-strength path even
    // with a count of 0.
    if (skill.charges > 0 || skill.maxCharges == -1) {
        castingFromWeapon = true;
        useSkill(1.f, true);
        castingFromWeapon = false;
        return;
    }

    // Out of charges: the weapon still releases the spell, weakened to a tenth, as if cast at level 0 by a
    // tenth of the player's INT. Everything changed for the cast is put back afterwards.
    const std::int32_t savedLevel = skill.level;
    const std::int32_t savedMinDamage = skill.minDamage;
    const std::int32_t savedMaxDamage = skill.maxDamage;
    // Makes sure the INT entry at index 5 exists in both lists before it is read and written;
    // added entries start at 0.
    baseStats.resize(7, 0);
    bonusStats.resize(7, 0);
    const std::int32_t savedBaseInt = baseStats[STAT_INT];
    const std::int32_t savedBonusInt = bonusStats[STAT_INT];
    skill.level = 0;
    // The tenth is truncated and then lifted to at least 1: a damage of 35 becomes 3 and a damage
    // of 4 becomes 1. The base INT has the same floor, while the bonus INT may drop to 0.
    skill.minDamage = std::max(1, static_cast<std::int32_t>(0.1 * savedMinDamage));
    skill.maxDamage = std::max(1, static_cast<std::int32_t>(0.1 * savedMaxDamage));
    baseStats[STAT_INT] = std::max(1, static_cast<std::int32_t>(0.1 * savedBaseInt));
    bonusStats[STAT_INT] = static_cast<std::int32_t>(0.1 * savedBonusInt);
    castingFromWeapon = true;
    useSkill(0.1f, true);
    castingFromWeapon = false;
    skill.level = savedLevel;
    skill.minDamage = savedMinDamage;
    skill.maxDamage = savedMaxDamage;
    baseStats[STAT_INT] = savedBaseInt;
    bonusStats[STAT_INT] = savedBonusInt;
}

void Player::grantHolySpirit()
{
    inflictStatusEffect(STATUS_HOLY_SPIRIT, 1, 1.f, nullptr);
    holySpiritAnchor = getCenter();
}

// Compares addresses, not skill types, so two skills of one type are told apart. The result is -1
// for a pointer that is not in the list.
std::int32_t Player::skillIndexOf(const Skill* skill) const
{
    for (std::size_t i = 0; i < skills.size(); ++i)
        if (skills[i].get() == skill)
            return static_cast<std::int32_t>(i);
    return -1;
}
