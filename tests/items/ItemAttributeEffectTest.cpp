// What a worn attribute does to a real player in a level: every kind, in both variants, against the fields the
// player's routines read; application and removal undo each other; familiars and the orbiting shield.

#include "../player/PlayerTestSupport.h"

#include "character/Familiar.h"
#include "combat/Projectile.h"
#include "items/Item.h"
#include "items/ItemAttribute.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Field {
    std::string name;
    std::function<double(const Player&)> read;
};

#define FIELD(member)                                                                                                  \
    Field                                                                                                              \
    {                                                                                                                  \
#member, [](const Player& p) { return static_cast<double>(p.member); }                                         \
    }

std::size_t familiarsOfKind(const Player& p, std::int32_t kind)
{
    std::size_t count = 0;
    for (const auto& familiar : p.familiars)
        count += familiar && familiar->kind == kind ? 1 : 0;
    return count;
}

// Every field an attribute may change, by the name the table below uses.
const std::vector<Field>& fields()
{
    static const std::vector<Field> all = [] {
        std::vector<Field> f = { FIELD(lifeSteal), FIELD(knockbackModifier), FIELD(berserkAttributeCount),
            FIELD(fairyFireCount), FIELD(corruptedFairyFire), FIELD(slowOnStrikeCount), FIELD(extraJumps),
            FIELD(cursedJumpCount), FIELD(fireWalkCount), FIELD(cursedFireWalkCount), FIELD(bouncyCount),
            FIELD(cursedBouncyCount), FIELD(superSpeedCount), FIELD(cursedSpeedCount), FIELD(grabWallsCount),
            FIELD(cursedGrabWallsCount), FIELD(throwingCount), FIELD(cursedThrowingCount), FIELD(trueSightCount),
            FIELD(cursedTrueSightCount), FIELD(reincarnateCount), FIELD(lightRadius), FIELD(jumpDamage),
            FIELD(cursedJumpDamage), FIELD(heavyCount), FIELD(jumpSpeed), FIELD(walkChargeCount), FIELD(swimCount),
            FIELD(breatheUnderwaterCount), FIELD(drowningCount), FIELD(featherfallCount), FIELD(heavyFallCount),
            FIELD(sneakyCount), FIELD(phaseVerticalCount), FIELD(cursedPhaseVerticalCount), FIELD(phaseHorizontalCount),
            FIELD(cursedPhaseHorizontalCount), FIELD(merchantCount), FIELD(boulderProtection), FIELD(defense),
            FIELD(slowAura), FIELD(freezeAura), FIELD(flameAura), FIELD(greedyCount), FIELD(cursedGreedyCount),
            FIELD(damageBonus), FIELD(criticalBonus), FIELD(punchCount), FIELD(rangeFocusCount),
            FIELD(cursedRangeFocusCount), FIELD(coinHeal), FIELD(mortalCount), FIELD(mortalFloors),
            FIELD(armorBurnCount), FIELD(armorShockCount), FIELD(armorFreezeCount), FIELD(armorPoisonCount),
            FIELD(cursedArmorBurnCount), FIELD(cursedArmorShockCount), FIELD(cursedArmorFreezeCount),
            FIELD(cursedArmorPoisonCount), FIELD(armorReflectCount), FIELD(armorSpiritsCount),
            FIELD(armorIncorporealCount), FIELD(crushesSpikes), FIELD(flappyJumpCount), FIELD(repulseAttackersCount),
            FIELD(projectileDeflection), FIELD(weaponReach), FIELD(gravityMultiplier), FIELD(magicPogo),
            FIELD(magicFindBonus), FIELD(seeHealthBarsCount), FIELD(seeHiddenEnemiesCount), FIELD(godCurseCount),
            FIELD(hasMageHeirloom), FIELD(fireResistance), FIELD(coldResistance), FIELD(poisonResistance),
            FIELD(electricResistance) };
        const char* stats[] = { "STR", "DEX", "VIT", "SPD", "STA", "INT", "LUK" };
        for (std::size_t i = 0; i < 7; ++i)
            f.push_back({ stats[i], [i](const Player& p) { return static_cast<double>(p.bonusStats.at(i)); } });
        for (std::int32_t kind = 0; kind < 4; ++kind)
            f.push_back({ "familiar" + std::to_string(kind),
                [kind](const Player& p) { return static_cast<double>(familiarsOfKind(p, kind)); } });
        return f;
    }();
    return all;
}

#undef FIELD

// The live orbiting shields in the world.
int liveShields(const PlayerWorld& world)
{
    int count = 0;
    for (const auto& entity : world.entities) {
        const auto* shield = dynamic_cast<const Projectile*>(entity.get());
        count += shield && !shield->dead && shield->projectileType == Projectile::MAGIC_SHIELD ? 1 : 0;
    }
    return count;
}

using Snapshot = std::map<std::string, double>;

Snapshot snapshot(const Player& p, const PlayerWorld& world)
{
    Snapshot s;
    for (const Field& field : fields())
        s[field.name] = field.read(p);
    s["shields"] = liveShields(world);
    return s;
}

// "extraJumps+1 cursedJumpCount+1" as changes by field.
Snapshot parseChanges(const std::string& text)
{
    Snapshot changes;
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        const auto sign = word.find_first_of("+-", 1);
        changes[word.substr(0, sign)] = std::stod(word.substr(sign));
    }
    return changes;
}

// after - before, only where it is not 0.
Snapshot difference(const Snapshot& before, const Snapshot& after)
{
    Snapshot changes;
    for (const auto& [name, value] : after)
        if (std::abs(value - before.at(name)) > 1e-6)
            changes[name] = value - before.at(name);
    return changes;
}

std::string show(const Snapshot& changes)
{
    std::ostringstream out;
    for (const auto& [name, value] : changes)
        out << name << (value >= 0 ? "+" : "") << value << ' ';
    return out.str();
}

// A player standing in the world's room.
std::shared_ptr<Player> playerIn(PlayerWorld& world)
{
    return std::static_pointer_cast<Player>(world.addPlayer(48.f, 48.f).shared_from_this());
}

struct ItemAttributeEffectTest : ::testing::Test {
    PlayerWorld world { OPEN_ROOM };
    std::shared_ptr<Player> player;

    void SetUp() override { player = playerIn(world); }
    void wear(std::int32_t type, float value, bool cursed, bool apply)
    {
        ItemAttribute::make(value, type).applyEffect(cursed, apply, player);
    }
};

constexpr const char* SAME = "=";

// The one table of the kinds that change their wearer: the attribute, its value, what application changes in
// the normal and in the cursed variant ("=": a kind without a cursed variant, the normal effect always).
struct EffectRow {
    std::int32_t type;
    float value;
    const char* normal;
    const char* cursed;
};
const EffectRow EFFECT_ROWS[] = {
    { ATTRIBUTE_LIFE_STEAL, 1.f, "lifeSteal+1", "lifeSteal-1" },
    { ATTRIBUTE_KNOCKBACK, 2.9f, "knockbackModifier+2", "knockbackModifier-3" },
    { ATTRIBUTE_BERSERK, 1.f, "berserkAttributeCount+1", SAME },
    { ATTRIBUTE_FAIRY_FIRE, 1.f, "fairyFireCount+1", "corruptedFairyFire+1" },
    { ATTRIBUTE_SLOW_ON_STRIKE, 1.f, "slowOnStrikeCount+1", SAME },
    { ATTRIBUTE_DOUBLE_JUMP, 1.f, "extraJumps+1", "extraJumps+1 cursedJumpCount+1" },
    { ATTRIBUTE_TRIPLE_JUMP, 1.f, "extraJumps+2", "extraJumps+2 cursedJumpCount+1" },
    { ATTRIBUTE_FIRE_WALK, 1.f, "fireWalkCount+1", "cursedFireWalkCount+1" },
    { ATTRIBUTE_BOUNCY, 1.f, "bouncyCount+1", "cursedBouncyCount+1" },
    { ATTRIBUTE_SUPER_SPEED, 1.f, "SPD+15 superSpeedCount+1", "cursedSpeedCount+1" },
    { ATTRIBUTE_GRAB_WALLS, 1.f, "grabWallsCount+1", "cursedGrabWallsCount+1" },
    { ATTRIBUTE_THROWING, 1.f, "throwingCount+1", "cursedThrowingCount+1" },
    { ATTRIBUTE_TRUE_SIGHT, 1.f, "trueSightCount+1", "cursedTrueSightCount+1" },
    { ATTRIBUTE_FAMILIAR_SHOOTER, 1.f, "familiar0+1", "familiar3+1" },
    { ATTRIBUTE_FAMILIAR_HEALER, 1.f, "familiar1+1", "familiar3+1" },
    { ATTRIBUTE_FAMILIAR_MELEE, 1.f, "familiar2+1", "familiar3+1" },
    { ATTRIBUTE_REINCARNATE, 1.f, "reincarnateCount+1", "" },
    { ATTRIBUTE_LIGHT_RADIUS, 2.5f, "lightRadius+2", "lightRadius-2" },
    { ATTRIBUTE_JUMP_DAMAGE, 1.5f, "jumpDamage+1.5", "cursedJumpDamage+1.5" },
    { ATTRIBUTE_HEAVY, 1.f, "heavyCount+1", SAME },
    { ATTRIBUTE_JUMP_SPEED, 0.5f, "jumpSpeed+0.5", SAME },
    { ATTRIBUTE_WALK_CHARGE_DAMAGE, 1.f, "walkChargeCount+1", SAME },
    { ATTRIBUTE_SWIM, 1.f, "swimCount+1", SAME },
    { ATTRIBUTE_BREATH_UNDERWATER, 1.f, "breatheUnderwaterCount+1", "drowningCount+1" },
    { ATTRIBUTE_FEATHERFALL, 1.f, "featherfallCount+1", "heavyFallCount+1" },
    { ATTRIBUTE_SNEAKY, 1.f, "sneakyCount+1", "" },
    { ATTRIBUTE_PHASE_VERTICAL, 1.f, "phaseVerticalCount+1", "phaseVerticalCount+1 cursedPhaseVerticalCount+1" },
    { ATTRIBUTE_PHASE_HORIZONTAL, 1.f, "phaseHorizontalCount+1",
        "phaseHorizontalCount+1 cursedPhaseHorizontalCount+1" },
    { ATTRIBUTE_MERCHANT, 1.f, "merchantCount+1", SAME },
    { ATTRIBUTE_HARD_HEAD, 1.f, "boulderProtection+1", "defense-1" },
    { ATTRIBUTE_SLOW_AURA, 1.f, "slowAura+1", SAME },
    { ATTRIBUTE_FREEZE_AURA, 1.f, "freezeAura+1", SAME },
    { ATTRIBUTE_FLAME_AURA, 1.f, "flameAura+1", SAME },
    { ATTRIBUTE_GREEDY, 1.f, "greedyCount+1", "cursedGreedyCount+1" },
    { ATTRIBUTE_SLAYING, -1.5f, "damageBonus-1.5", "damageBonus-1.5" }, // cursed: minus the magnitude
    { ATTRIBUTE_CRITICAL, -2.5f, "criticalBonus-2", "criticalBonus-2" }, // cursed: minus the magnitude
    { ATTRIBUTE_PROTECTION, 3.7f, "defense+3", "defense-3" },
    { ATTRIBUTE_PUNCH, 1.f, "punchCount+1", "punchCount-1" },
    { ATTRIBUTE_RANGE_FOCUS, 1.f, "rangeFocusCount+2", "cursedRangeFocusCount+1" },
    { ATTRIBUTE_COIN_HEAL, 1.f, "coinHeal+1", SAME },
    { ATTRIBUTE_MORTAL, 1.f, "mortalCount+1 mortalFloors-1", SAME }, // removal leaves mortalFloors
    { ATTRIBUTE_ARMOR_BURN, 1.f, "armorBurnCount+1", "cursedArmorBurnCount+1" },
    { ATTRIBUTE_ARMOR_SHOCK, 1.f, "armorShockCount+1", "cursedArmorShockCount+1" },
    { ATTRIBUTE_ARMOR_FREEZE, 1.f, "armorFreezeCount+1", "cursedArmorFreezeCount+1" },
    { ATTRIBUTE_ARMOR_POISON, 1.f, "armorPoisonCount+1", "cursedArmorPoisonCount+1" },
    { ATTRIBUTE_ARMOR_REFLECT, 1.f, "armorReflectCount+1", SAME },
    { ATTRIBUTE_ARMOR_SPIRITS, 1.f, "armorSpiritsCount+1", SAME },
    { ATTRIBUTE_ARMOR_INCORPOREAL, 1.f, "armorIncorporealCount+1", SAME },
    { ATTRIBUTE_SPIKE_BREAKING, 1.f, "crushesSpikes+1", "" },
    { ATTRIBUTE_FLAPPY_JUMP, 1.f, "flappyJumpCount+1", SAME },
    { ATTRIBUTE_REPULSE_ATTACKERS, 1.f, "repulseAttackersCount+1", SAME },
    { ATTRIBUTE_PROJECTILE_DEFLECTION, 1.f, "projectileDeflection+1", SAME },
    { ATTRIBUTE_WEAPON_REACH, 4.f, "weaponReach+4", "weaponReach-4" },
    { ATTRIBUTE_ANTIGRAV, 1.f, "gravityMultiplier-0.5", SAME },
    { ATTRIBUTE_MAGIC_POGO, 1.f, "magicPogo+1", SAME },
    { ATTRIBUTE_MAGIC_FIND, 1.f, "magicFindBonus+5", SAME },
    { ATTRIBUTE_MAGIC_SHIELD, 1.f, "shields+3", SAME },
    { ATTRIBUTE_FAMILIAR_MASTER, 1.f, "familiar0+1 familiar1+1 familiar2+1", SAME },
    { ATTRIBUTE_FENNET, 1.f, "seeHealthBarsCount+1", SAME },
    { ATTRIBUTE_PERODIN, 1.f, "seeHiddenEnemiesCount+1", SAME },
    { ATTRIBUTE_GOD_CURSE, 1.f, "godCurseCount+1", SAME },
    { ATTRIBUTE_MAGE_HEIRLOOM, 1.f, "hasMageHeirloom+1", SAME },
    { ATTRIBUTE_STR, -2.f, "STR-2", SAME },
    { ATTRIBUTE_DEX, 3.9f, "DEX+3", SAME },
    { ATTRIBUTE_VIT, 1.f, "VIT+1", SAME },
    { ATTRIBUTE_SPD, 2.f, "SPD+2", SAME },
    { ATTRIBUTE_STA, -1.5f, "STA-1", SAME },
    { ATTRIBUTE_INT, 4.f, "INT+4", SAME },
    { ATTRIBUTE_LUK, 5.f, "LUK+5", SAME },
    { ATTRIBUTE_DEFENSE, 6.2f, "defense+6", SAME },
    { ATTRIBUTE_RESIST_FIRE, 2.f, "fireResistance+2", SAME },
    { ATTRIBUTE_RESIST_COLD, 2.f, "coldResistance+2", SAME },
    { ATTRIBUTE_RESIST_POISON, 2.f, "poisonResistance+2", SAME },
    { ATTRIBUTE_RESIST_ELEC, 2.f, "electricResistance+2", SAME },
    { ATTRIBUTE_RESIST_ALL, -1.f, "fireResistance-1 coldResistance-1 poisonResistance-1 electricResistance-1", SAME },
};

// Every attribute kind (the markers, the kinds that act elsewhere and numbers outside the list included), in
// both variants, on a fresh player: application changes exactly the fields of its row (none for a kind without
// a row) and removal puts every field back, except the mortal floors, which removal leaves.
TEST_F(ItemAttributeEffectTest, EveryKindChangesItsFieldsAndRemovalUndoesThem)
{
    std::map<std::int32_t, const EffectRow*> rows;
    for (const EffectRow& row : EFFECT_ROWS)
        rows[row.type] = &row;
    std::vector<std::int32_t> types = { -1, 101, 255 };
    for (std::int32_t type = 0; type <= NUM_ATTRIBUTE_TYPES; ++type)
        types.push_back(type);

    for (const std::int32_t type : types) {
        for (const bool cursed : { false, true }) {
            PlayerWorld fresh { OPEN_ROOM };
            const std::shared_ptr<Player> holder = playerIn(fresh);
            const auto found = rows.find(type);
            const float value = found != rows.end() ? found->second->value : 3.f;
            std::string expected;
            if (found != rows.end())
                expected = cursed && std::string(found->second->cursed) != SAME ? found->second->cursed
                                                                                : found->second->normal;
            SCOPED_TRACE("type " + std::to_string(type) + (cursed ? " cursed" : " normal"));

            const ItemAttribute attribute = ItemAttribute::make(value, type);
            const Snapshot before = snapshot(*holder, fresh);
            attribute.applyEffect(cursed, true, holder);
            EXPECT_EQ(show(difference(before, snapshot(*holder, fresh))), show(parseChanges(expected)));

            attribute.applyEffect(cursed, false, holder);
            Snapshot left = difference(before, snapshot(*holder, fresh));
            left.erase("mortalFloors");
            EXPECT_EQ(show(left), "");
        }
    }
}

// The derived values the player's stat update makes from what the attributes add: stats, armour, magic find.
TEST_F(ItemAttributeEffectTest, TheStatUpdateCarriesTheAttributesIntoTheDerivedValues)
{
    player->updateStats(true, true);
    const std::int32_t str = player->getStat(0);
    const std::int32_t armor = player->armor;
    const std::int32_t magicFind = player->magicFind;

    wear(ATTRIBUTE_STR, -2.f, false, true);
    wear(ATTRIBUTE_PROTECTION, 3.7f, false, true);
    wear(ATTRIBUTE_MAGIC_FIND, 1.f, false, true);
    player->updateStats(false, true);
    EXPECT_EQ(player->getStat(0), str - 2);
    EXPECT_EQ(player->armor, armor + 3);
    EXPECT_EQ(player->magicFind, magicFind + 5);

    wear(ATTRIBUTE_STR, -2.f, false, false);
    wear(ATTRIBUTE_PROTECTION, 3.7f, false, false);
    wear(ATTRIBUTE_MAGIC_FIND, 1.f, false, false);
    player->updateStats(false, true);
    EXPECT_EQ(player->getStat(0), str);
    EXPECT_EQ(player->armor, armor);
    EXPECT_EQ(player->magicFind, magicFind);
}

// Items with the same attribute stack, and taking one off leaves the others in force; a curse change while
// worn (remove with the old variant, apply with the new one) moves the counter by the difference.
TEST_F(ItemAttributeEffectTest, SameAttributesStackAndCurseChangesMoveByTheDifference)
{
    wear(ATTRIBUTE_DOUBLE_JUMP, 1.f, false, true);
    wear(ATTRIBUTE_DOUBLE_JUMP, 1.f, false, true);
    EXPECT_EQ(player->extraJumps, 2);
    wear(ATTRIBUTE_DOUBLE_JUMP, 1.f, false, false);
    EXPECT_EQ(player->extraJumps, 1);

    wear(ATTRIBUTE_LIFE_STEAL, 1.f, true, true);
    EXPECT_EQ(player->lifeSteal, -1);
    wear(ATTRIBUTE_LIFE_STEAL, 1.f, true, false);
    wear(ATTRIBUTE_LIFE_STEAL, 1.f, false, true);
    EXPECT_EQ(player->lifeSteal, 1);

    wear(ATTRIBUTE_ANTIGRAV, 1.f, false, true);
    wear(ATTRIBUTE_ANTIGRAV, 1.f, false, true);
    EXPECT_FLOAT_EQ(player->gravityMultiplier, 0.f);
}

// Wearing a mortal item starts the count of floors survived: at 0 on the intermission, which counts as the
// first, at -1 anywhere else; taking it off leaves the count.
TEST_F(ItemAttributeEffectTest, MortalStartsTheFloorCountByWhereItIsPutOn)
{
    constexpr int INTERMISSION = 9;
    struct Case {
        int levelType;
        int floorsAfterWearing;
    };
    for (const Case c : { Case { 0, -1 }, Case { 3, -1 }, Case { INTERMISSION, 0 } }) {
        PlayerWorld level { OPEN_ROOM, c.levelType };
        const std::shared_ptr<Player> holder = playerIn(level);
        holder->mortalFloors = 7;
        const ItemAttribute mortal = ItemAttribute::make(1.f, ATTRIBUTE_MORTAL);
        mortal.applyEffect(false, true, holder);
        EXPECT_EQ(holder->mortalFloors, c.floorsAfterWearing) << "level type " << c.levelType;
        EXPECT_EQ(holder->mortalCount, 1);
        holder->mortalFloors = 4;
        mortal.applyEffect(false, false, holder);
        EXPECT_EQ(holder->mortalFloors, 4);
        EXPECT_EQ(holder->mortalCount, 0);
    }
}

std::vector<std::int32_t> familiarKinds(const Player& p)
{
    std::vector<std::int32_t> kinds;
    for (const auto& familiar : p.familiars)
        kinds.push_back(familiar->kind);
    return kinds;
}

// The familiars join the level with their player; a kind granted twice gives one familiar, which stays until
// its last source comes off (a healer item and a keeper of familiars: taking the healer item off keeps the
// healer while the keeper is worn).
TEST_F(ItemAttributeEffectTest, AFamiliarStaysWhileAnyWornItemGrantsIt)
{
    wear(ATTRIBUTE_FAMILIAR_HEALER, 1.f, false, true);
    wear(ATTRIBUTE_FAMILIAR_MASTER, 1.f, false, true);
    EXPECT_EQ(familiarKinds(*player), (std::vector<std::int32_t> { 1, 0, 2 }));
    for (const auto& familiar : player->familiars) {
        EXPECT_EQ(familiar->level, world.level.get());
        EXPECT_EQ(familiar->team, 0);
    }
    const std::shared_ptr<Familiar> healer = player->familiars.front();

    wear(ATTRIBUTE_FAMILIAR_HEALER, 1.f, false, false);
    EXPECT_EQ(familiarKinds(*player), (std::vector<std::int32_t> { 1, 0, 2 }));
    EXPECT_FALSE(healer->dead);

    wear(ATTRIBUTE_FAMILIAR_MASTER, 1.f, false, false);
    EXPECT_TRUE(player->familiars.empty());
    EXPECT_TRUE(healer->dead);

    // The cursed variants of the three kinds all grant the lifter.
    wear(ATTRIBUTE_FAMILIAR_SHOOTER, 1.f, true, true);
    wear(ATTRIBUTE_FAMILIAR_MELEE, 1.f, true, true);
    EXPECT_EQ(familiarKinds(*player), (std::vector<std::int32_t> { 3 }));
    wear(ATTRIBUTE_FAMILIAR_SHOOTER, 1.f, true, false);
    EXPECT_EQ(familiarKinds(*player), (std::vector<std::int32_t> { 3 }));
    wear(ATTRIBUTE_FAMILIAR_MELEE, 1.f, true, false);
    EXPECT_TRUE(player->familiars.empty());

    // A client's copy of a player gets no familiars: the server's come over the network.
    player->isClientSide = true;
    wear(ATTRIBUTE_FAMILIAR_MASTER, 1.f, false, true);
    EXPECT_TRUE(player->familiars.empty());
}

// The shields circle the player while the item is worn; taking the item off ends them, so taking it off and
// on again leaves three shields and not six. Two shielded items spawn their three each, and the shields stay
// while one of them is worn.
TEST_F(ItemAttributeEffectTest, ShieldsGoWithTheLastShieldedItemAndDoNotPileUp)
{
    wear(ATTRIBUTE_MAGIC_SHIELD, 1.f, false, true);
    EXPECT_EQ(liveShields(world), 3);
    std::vector<float> angles;
    for (const auto& shield : player->orbitingShields) {
        angles.push_back(shield.lock()->rotation);
        EXPECT_EQ(shield.lock()->instigator, player);
        EXPECT_EQ(shield.lock()->team, player->team);
    }
    EXPECT_EQ(angles, (std::vector<float> { 0.f, 120.f, 240.f }));
    for (int i = 0; i < 3; ++i) {
        wear(ATTRIBUTE_MAGIC_SHIELD, 1.f, false, false);
        EXPECT_EQ(liveShields(world), 0);
        wear(ATTRIBUTE_MAGIC_SHIELD, 1.f, false, true);
        EXPECT_EQ(liveShields(world), 3);
    }

    wear(ATTRIBUTE_MAGIC_SHIELD, 1.f, false, true);
    EXPECT_EQ(liveShields(world), 6);
    wear(ATTRIBUTE_MAGIC_SHIELD, 1.f, false, false);
    EXPECT_EQ(liveShields(world), 6);
    wear(ATTRIBUTE_MAGIC_SHIELD, 1.f, false, false);
    EXPECT_EQ(liveShields(world), 0);

    // A client's copy of a player makes none: the server's come over the network.
    player->isClientSide = true;
    wear(ATTRIBUTE_MAGIC_SHIELD, 1.f, false, true);
    EXPECT_EQ(liveShields(world), 0);
}

// Through the entity pass: the shields of a shielded item worn in the shield slot keep circling the player
// step after step; taking it off and putting it on again between two steps leaves three.
TEST_F(ItemAttributeEffectTest, ShieldsOfAWornItemCircleThePlayerThroughTheSteps)
{
    auto item = std::make_shared<Item>(nullptr, 0.f, 0.f, 1, 1);
    item->attributes.push_back(ItemAttribute::make(1.f, ATTRIBUTE_MAGIC_SHIELD));
    const auto putOn = [&] {
        player->inventory.equipment[2] = item;
        item->attributes.back().applyEffect(false, true, player);
    };
    const auto takeOff = [&] {
        player->inventory.equipment[2] = nullptr;
        item->attributes.back().applyEffect(false, false, player);
    };
    putOn();
    world.run(90);
    EXPECT_EQ(liveShields(world), 3);
    for (const auto& shield : player->orbitingShields) {
        const sf::Vector2f offset = shield.lock()->getCenter() - player->getCenter();
        EXPECT_LT(std::hypot(offset.x, offset.y), 21.f);
    }
    takeOff();
    putOn();
    world.run(10);
    EXPECT_EQ(liveShields(world), 3);
    takeOff();
    world.run(1);
    EXPECT_EQ(liveShields(world), 0);
}

} // namespace
