// Enchanting with the selected spell, branding weapons, mana orbs and the cast target.
#include "../entity/EntityTestSupport.h"
#include "items/EquipWorld.h"

#include "base/Random.h"
#include "combat/ManaOrb.h"
#include "combat/Projectile.h"
#include "combat/Skill.h"
#include "entity/StatusEffect.h"
#include "items/ItemAttribute.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t SWORD = 49;
constexpr std::int32_t SHORT_BOW = 93;
constexpr std::int32_t BOMB = 100;
// Enchanting with Magic Missile turns this type into 102, which a later test checks in the ranged
// slot.
constexpr std::int32_t BOOMERANG = 101;

class PlayerEnchantTest : public EquipWorldTest {
protected:
    // Selects a new skill of the type with three charges; the player has INT 10.
    Skill& learn(SkillType type)
    {
        player->stats = { 0, 0, 0, 0, 0, 10, 0 };
        auto skill = std::make_unique<Skill>(type);
        skill->charges = 3;
        skill->cooldown = 100;
        // Equal minimum and maximum take the chance out of the damage roll, so tests can expect
        // exact damage.
        skill->minDamage = 4;
        skill->maxDamage = 4;
        // The list owns its skills, so a reference returned by an earlier learn() dangles from
        // here on. Take the new one after calling it again.
        player->skills.clear();
        player->skills.push_back(std::move(skill));
        player->currentSkill = 0;
        return *player->skills[0];
    }
    // The weapons in hand: a sword, and the ranged item of the kind.
    std::shared_ptr<Item> arm(std::int32_t rangedType)
    {
        const std::shared_ptr<Item> sword = give(SWORD);
        use(sword);
        const std::shared_ptr<Item> ranged = give(rangedType);
        use(ranged);
        // Checks that use() really put both items in hand, since the branding results would
        // otherwise say nothing. Only the sword is returned; the ranged item is read back from its
        // slot.
        EXPECT_EQ(inventory().getMeleeSlot(0), sword);
        EXPECT_EQ(inventory().getRangeSlot(0), ranged);
        return sword;
    }
    // Counts matches instead of reporting presence, so a brand applied twice shows up as 2.
    static int attributesOf(const Item& item, std::int32_t type)
    {
        int n = 0;
        for (const ItemAttribute& attribute : item.attributes)
            n += attribute.type == type ? 1 : 0;
        return n;
    }
    // The cast is unchecked, so E must be the class that belongs to the given entity type. Dead
    // entities are left out, which means a shattered orb or spent projectile is not counted.
    template <class E> std::vector<std::shared_ptr<E>> made(EntityType type)
    {
        std::vector<std::shared_ptr<E>> found;
        for (const std::shared_ptr<Entity>& entity : world->entities) {
            if (entity && entity->type == type && !entity->dead)
                found.push_back(std::static_pointer_cast<E>(entity));
        }
        return found;
    }
    // An orb of the element already circling the player.
    std::shared_ptr<ManaOrb> circling(int kind)
    {
        // The orb has to be in both places: made() finds it through the level, while the player
        // looks in its own list. Kind 0 is fire, and 2 is the kind Lightning summons.
        auto orb = std::make_shared<ManaOrb>(kind, player->x, player->y - 20.f);
        std::shared_ptr<Entity> entity = orb;
        world->level->addEntity(entity);
        player->manaOrbs.push_back(orb);
        return orb;
    }
};

TEST_F(PlayerEnchantTest, EachElementEnchantsAndBrandsBothWeapons)
{
    // Three spells for each of the three elements; the attribute is the one expected on sword and
    // bow alike.
    struct Case {
        SkillType type;
        std::int32_t attribute;
    };
    const Case cases[] = {
        { Skill::FIRE_SHIELD, ATTRIBUTE_BURN },
        { Skill::FIREBALL, ATTRIBUTE_BURN },
        { Skill::FLAME_PILLAR, ATTRIBUTE_BURN },
        { Skill::ICEBALL, ATTRIBUTE_FREEZE },
        { Skill::FROST_NOVA, ATTRIBUTE_FREEZE },
        { Skill::BLUE_FIREBOLT, ATTRIBUTE_FREEZE },
        { Skill::LIGHTNING, ATTRIBUTE_SHOCK },
        { Skill::CHAIN_LIGHTNING, ATTRIBUTE_SHOCK },
        { Skill::ELECLANCE, ATTRIBUTE_SHOCK },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        // Starts each row from a new world, so brands from the previous element cannot add to the
        // counts.
        restart();
        const std::shared_ptr<Item> sword = arm(SHORT_BOW);
        const std::shared_ptr<Item> bow = inventory().getRangeSlot(0);
        Skill& skill = learn(c.type);
        player->perks.weaponRunes = 1;
        player->enchant();
        EXPECT_EQ(attributesOf(*sword, c.attribute), 1);
        EXPECT_EQ(attributesOf(*bow, c.attribute), 1);
        // One of the three charges from learn() is spent, although two weapons are branded.
        EXPECT_EQ(skill.charges, 2);
        EXPECT_EQ(skill.cooldownLeft, player->getAdjustedCooldownTime(&skill));
        EXPECT_EQ(player->castCooldown, player->castCooldownTime);
    }

    // A bomb in the ranged slot is never branded; without "Rune Scribe" nothing is.
    restart();
    const std::shared_ptr<Item> sword = arm(BOMB);
    learn(Skill::FIREBALL);
    player->perks.weaponRunes = 1;
    player->enchant();
    // The branded sword proves the perk and the spell worked, so the bare bomb beside it was
    // skipped for what it is.
    EXPECT_EQ(attributesOf(*sword, ATTRIBUTE_BURN), 1);
    EXPECT_EQ(attributesOf(*inventory().getRangeSlot(0), ATTRIBUTE_BURN), 0);

    restart();
    const std::shared_ptr<Item> plain = arm(SHORT_BOW);
    learn(Skill::FIREBALL);
    player->enchant();
    EXPECT_EQ(attributesOf(*plain, ATTRIBUTE_BURN), 0);
}

TEST_F(PlayerEnchantTest, BrandingNamesTheItemOnce)
{
    const std::shared_ptr<Item> sword = give(SWORD);
    // The size is compared with the starting count because the sword may already carry attributes
    // of its own.
    const std::size_t before = sword->attributes.size();
    sword->prefix = "Weathered";
    Player::brandItem(sword, ATTRIBUTE_BURN);
    // Repeating the same brand must change nothing: one attribute more than before, and a single
    // "Branded" in front of "Weathered".
    Player::brandItem(sword, ATTRIBUTE_BURN);
    EXPECT_EQ(attributesOf(*sword, ATTRIBUTE_BURN), 1);
    EXPECT_EQ(sword->attributes.size(), before + 1);
    EXPECT_EQ(sword->prefix, "Branded Weathered");
    // A brand of another type is added as a second attribute, but the name does not grow to two
    // "Branded" words; it becomes plain "Branded" and "Weathered" is gone.
    Player::brandItem(sword, ATTRIBUTE_SHOCK);
    EXPECT_EQ(sword->prefix, "Branded");
    EXPECT_EQ(attributesOf(*sword, ATTRIBUTE_SHOCK), 1);
    // A missing item is accepted; the call passes by returning normally.
    Player::brandItem(nullptr, ATTRIBUTE_BURN);
}

TEST_F(PlayerEnchantTest, OtherSpellsEnchantThePlayer)
{
    // Each row names the effect the player should receive, with its duration and level. Dash is
    // the fallback row: it leaves the player frozen for 60 at level 0.05.
    struct Case {
        SkillType type;
        int status;
        int duration;
        float strength;
    };
    const Case cases[] = {
        { Skill::BLINK, STATUS_SPEEDY, 1200, 1.f },
        { Skill::PORTAL, STATUS_SPEEDY, 1200, 1.f },
        { Skill::SPIRITS, STATUS_STONE_SKIN, 1800, 1.f },
        { Skill::SHOCKWAVE, STATUS_STRENGTH, 1200, 2.f },
        { Skill::MAGIC_MISSILE, STATUS_STRENGTH, 1200, 2.f },
        { Skill::PSYCHIC_PUSH, STATUS_FEATHERFALL, 600, 1.f },
        { Skill::DASH, STATUS_FROZEN, 60, 0.05f }, // no enchantment of its own
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        restart();
        learn(c.type);
        player->enchant();
        const StatusEffect* effect = player->getStatusEffect(c.status);
        // Ends the test when the effect is missing, because the next lines read through the
        // pointer.
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->duration, c.duration);
        EXPECT_FLOAT_EQ(effect->level, c.strength);
    }
    // Checked after the loop; the message belongs to the Dash row, the one spell there without an
    // enchantment.
    EXPECT_TRUE(logContains("Player::enchant(): skill (0) not implemented!"));

    // Magic Missile also enchants a boomerang in the ranged slot.
    restart();
    arm(BOOMERANG);
    learn(Skill::MAGIC_MISSILE);
    player->enchant();
    // The type is read from the slot again, since the enchanted boomerang is expected in the place
    // of the old one.
    EXPECT_EQ(inventory().getRangeSlot(0)->itemType, 102);

    // Circle of Light heals 5.
    restart();
    learn(Skill::CIRCLE_OF_LIGHT);
    // Starts at 50 so there is room for the healing to show: 50 + 5 = 55.
    player->hp = 50.f;
    player->enchant();
    EXPECT_FLOAT_EQ(player->hp, 55.f);

    // No valid skill: nothing happens.
    restart();
    // A valid Blink would give STATUS_SPEEDY and cost a charge, so the missing effect and the full
    // three charges both show that the spell was turned down early.
    Skill& skill = learn(Skill::BLINK);
    skill.valid = false;
    player->enchant();
    EXPECT_FALSE(player->hasStatusEffect(STATUS_SPEEDY));
    EXPECT_EQ(skill.charges, 3);
    EXPECT_TRUE(logContains("Player::enchant(): invalid skill: 0"));
}

TEST_F(PlayerEnchantTest, EvilTransformationAtFullHealthReleasesSevenSpirits)
{
    learn(Skill::EVIL_TRANSFORMATION);
    // Both values are set together, because the number of spirits worked out below is the one for
    // full health.
    player->maxHp = player->hp = 100.f;
    player->enchant();
    // a = 75, b = 90: truncate(375 / 90 + 3) = 7 spirits of (4 + 0) x (0.05 x 10 + 1).
    const auto spirits = made<Projectile>(EntityType::PROJECTILE);
    // 375 / 90 is about 4.17, and adding 3 gives 7.17, so the fraction is dropped and 7 remain.
    ASSERT_EQ(spirits.size(), 7u);
    for (const auto& spirit : spirits) {
        EXPECT_EQ(spirit->projectileType, Projectile::SPIRIT);
        EXPECT_EQ(spirit->damage, 6);
        EXPECT_EQ(spirit->team, player->team);
        EXPECT_EQ(spirit->instigator, player);
    }
}

TEST_F(PlayerEnchantTest, AtMostTwoOrbsOfAnElement)
{
    learn(Skill::FIREBALL);
    // One fire orb and two of another kind: three in total, yet a fourth may appear because the
    // limit counts orbs of the same element.
    circling(0);
    circling(1);
    circling(1);
    player->summonManaOrb();
    EXPECT_EQ(made<ManaOrb>(EntityType::MANA_ORB).size(), 4u) << "a second fire orb";
    EXPECT_EQ(player->skills[0]->charges, 2);

    restart();
    // Flame Pillar is a fire spell too, so the two fire orbs already fill its limit. The refusal
    // costs no charge.
    learn(Skill::FLAME_PILLAR);
    circling(0);
    circling(0);
    player->summonManaOrb();
    EXPECT_EQ(made<ManaOrb>(EntityType::MANA_ORB).size(), 2u) << "no third fire orb";
    EXPECT_EQ(player->skills[0]->charges, 3);
    EXPECT_TRUE(logContains("Player::summonManaOrb(): skill (12) not implemented!"));

    // A new orb appears 80 pixels from the player's centre.
    restart();
    learn(Skill::LIGHTNING);
    player->summonManaOrb();
    const auto orbs = made<ManaOrb>(EntityType::MANA_ORB);
    ASSERT_EQ(orbs.size(), 1u);
    EXPECT_EQ(orbs[0]->kind, 2);
    const sf::Vector2f d = sf::Vector2f(orbs[0]->x, orbs[0]->y) - player->getCenter();
    // Only the distance is tested, not the direction, and the small tolerance absorbs
    // floating-point rounding.
    EXPECT_NEAR(std::hypot(d.x, d.y), 80.f, 1e-3f);
}

TEST_F(PlayerEnchantTest, CastingFromAnOrbSpendsTheOrbNotTheSkill)
{
    Skill& skill = learn(Skill::FIREBALL);
    skill.duration = 90;
    // An orb of another kind is put in the list ahead of the fire orb, so simply taking the first
    // one would not shatter the right orb.
    circling(1);
    const std::shared_ptr<ManaOrb> fire = circling(0);
    player->castManaOrb();
    const auto shots = made<Projectile>(EntityType::PROJECTILE);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0]->projectileType, Projectile::FIREBALL);
    EXPECT_FLOAT_EQ(shots[0]->intensity, 1.f) << "a full-strength cast";
    EXPECT_TRUE(fire->dead) << "the fire orb shatters";
    EXPECT_EQ(skill.charges, 3);
    EXPECT_EQ(skill.cooldownLeft, 0);

    // A Flame Pillar cannot be cast from an orb; a spell without an orb of its element fails.
    for (const SkillType type : { Skill::FLAME_PILLAR, Skill::LIGHTNING }) {
        restart();
        learn(type);
        const std::shared_ptr<ManaOrb> orb = circling(0);
        player->castManaOrb();
        EXPECT_FALSE(orb->dead);
        EXPECT_TRUE(made<Projectile>(EntityType::PROJECTILE).empty());
        EXPECT_TRUE(
            logContains("Player::castManaOrb(): skill (" + std::to_string(static_cast<int>(type)) + ") failed!"));
    }
}

TEST_F(PlayerEnchantTest, TheCastTargetIsForgottenOnceItLeavesItsLevel)
{
    auto target = std::make_shared<TestUnit>(EntityType::GOBLIN, 1);
    std::shared_ptr<Entity> entity = target;
    world->level->addEntity(entity);
    player->setCastTarget(target);
    EXPECT_EQ(player->getCastTarget(), target);
    target->setLevel(nullptr);
    // The getter is asked before the field is read, so the stored target may be dropped by this
    // lookup and need not vanish at the moment the unit leaves its level.
    EXPECT_EQ(player->getCastTarget(), nullptr);
    EXPECT_EQ(player->castTarget, nullptr);
}

TEST_F(PlayerEnchantTest, ACastTargetByIdMustNameAUnit)
{
    auto unit = std::make_shared<TestUnit>(EntityType::GOBLIN, 1);
    auto thing = std::make_shared<TestEntity>();
    // Ids are given by hand before the two join the level, so the table below can name them: 7 is
    // the unit, 8 an entity that is not one.
    unit->netId = 7;
    thing->netId = 8;
    for (const std::shared_ptr<Entity>& entity : { std::shared_ptr<Entity>(unit), std::shared_ptr<Entity>(thing) }) {
        std::shared_ptr<Entity> added = entity;
        world->level->addEntity(added);
    }
    struct Case {
        std::int32_t id;
        bool targetsUnit;
    };
    // Each id after the unit's: a non-unit and an unknown id clear the target, as does -1 (none).
    const Case cases[] = { { 7, true }, { 7, true }, { 8, false }, { 7, true }, { 99, false }, { 7, true },
        { -1, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        player->setCastTargetByNetId(c.id);
        EXPECT_EQ(player->castTarget, c.targetsUnit ? unit : nullptr);
    }
    EXPECT_TRUE(logContains("is not a unit"));
}

} // namespace
