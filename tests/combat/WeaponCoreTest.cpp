#include "WeaponTestWorld.h"

#include "items/Item.h"

#include <climits>

namespace {

class WeaponCoreTest : public WeaponTest {
protected:
    void SetUp() override
    {
        WeaponTest::SetUp();
        makeWorld({ "..........", "..........", "..........", "##########" }, 60.f, 20.f);
        world->play(30);
        player->team = 0;
    }
};

struct LooseItem : Item {
    LooseItem()
        : Item(50.f, 50.f)
    {
    }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
};

TEST_F(WeaponCoreTest, ConstructionTakesCopiesOfTheRecordsAndTheDamageRange)
{
    struct Case {
        const char* script;
        const char* weapon;
        bool hasScript;
        bool hasProperties;
        int damageMin;
        int damageMax;
        int maxChargeTicks;
    };
    const Case cases[] = {
        { "swing3", "", true, false, 1, 9, 90 }, // script only: every keyframe's shapes
        { "swing3", "sword", true, true, 3, 7, 50 + 40 }, // the weapon's own shapes
        { "bow-draw", "bow", true, true, 1, 2, 90 }, // ranged: the default projectile damage
        { "charge", "rod", true, true, 0, 0, 60 }, // no shape at all
        { "charge", "cqc", true, true, 0, 0, 50 },
        { "missing", "sword", false, true, 0, 0, 90 },
        { "swing3", "missing", true, false, 1, 9, 90 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.script) + " / " + c.weapon);
        const Weapon weapon(c.script, c.weapon);
        EXPECT_EQ(weapon.attackScript != nullptr, c.hasScript);
        EXPECT_EQ(weapon.weaponProperties != nullptr, c.hasProperties);
        EXPECT_EQ(weapon.damageMin, c.damageMin);
        EXPECT_EQ(weapon.damageMax, c.damageMax);
        EXPECT_EQ(weapon.maxChargeTicks, c.maxChargeTicks);
        EXPECT_EQ(weapon.type, EntityType::WEAPON);
        EXPECT_EQ(weapon.team, 2);
        EXPECT_FALSE(weapon.collidesWithTiles);
        EXPECT_TRUE(weapon.invulnerable) << "hazards pass over a weapon";
        EXPECT_EQ(weapon.itemType, Weapon::NO_ITEM_TYPE);
    }
    // A made weapon holds its own snapshots: editing the database later leaves it alone.
    Weapon sword("swing3", "sword");
    AttackScriptDatabase::weaponPropertiesMap().at("sword").perFrameDuration = 9;
    EXPECT_EQ(sword.weaponProperties->perFrameDuration, 5);
    EXPECT_EQ(sword.chargeKeyframe, 0);
    EXPECT_EQ(Weapon("charge", "").keyframeLength(0), 5) << "without properties the keyframe's frames pace it";
}

// Weapons share the database's snapshot of a script. The attack editor changing the record in place makes a new
// snapshot for the weapons made after it; a weapon in mid-swing plays on with the script it began with.
TEST_F(WeaponCoreTest, AnEditedScriptReachesOnlyLaterWeapons)
{
    auto swinging = wield("swing3", "sword");
    swinging->startSwing(0, false, 0, 0.f);
    step(swinging);
    EXPECT_EQ(Weapon("swing3", "sword").attackScript, swinging->attackScript) << "one snapshot while nothing changed";

    AttackScriptDatabase::AttackScript& record = AttackScriptDatabase::attackScripts().at("swing3");
    const std::size_t before = record.keyframes.size();
    record.keyframes.resize(before + 2);
    record.keyframes.back().frames = 7;
    const Weapon later("swing3", "sword");
    ASSERT_EQ(later.getKeyframeCount(), before + 2) << "a weapon made after the edit plays the edited script";
    EXPECT_EQ(swinging->getKeyframeCount(), before) << "the swinging weapon keeps its own";
    for (int i = 0; i < 60 && swinging->attacking; ++i)
        step(swinging);
    EXPECT_FALSE(swinging->attacking) << "the swing ends on the keyframes it began with";
    EXPECT_EQ(swinging->currentKeyframe, 0);

    // The editor erasing the script leaves the held snapshot whole; a new weapon has none.
    AttackScriptDatabase::attackScripts().erase("swing3");
    EXPECT_EQ(swinging->getAttackScriptName(), "swing3");
    EXPECT_EQ(Weapon("swing3", "sword").attackScript, nullptr);
}

// A weapon's properties are shared the same way: an edit reaches the weapons made after it, while the weapon in
// mid-swing keeps the pace and the blade it began with, even once the record is erased.
TEST_F(WeaponCoreTest, EditedPropertiesReachOnlyLaterWeapons)
{
    auto swinging = wield("swing3", "sword");
    swinging->startSwing(0, false, 0, 0.f);
    step(swinging);
    EXPECT_EQ(Weapon("swing3", "sword").weaponProperties, swinging->weaponProperties)
        << "one snapshot while nothing changed";

    WeaponProperties& record = AttackScriptDatabase::weaponPropertiesMap().at("sword");
    record.perFrameDuration = 9;
    record.shapes.clear();
    const Weapon later("swing3", "sword");
    EXPECT_EQ(later.keyframeLength(0), 9) << "a weapon made after the edit takes the edited pace";
    EXPECT_TRUE(later.weaponProperties->shapes.empty());
    EXPECT_EQ(swinging->keyframeLength(0), 5) << "the swinging weapon keeps its own";
    step(swinging);
    ASSERT_EQ(swinging->worldShapes.size(), 1u) << "and places the blade it began with";

    AttackScriptDatabase::weaponPropertiesMap().erase("sword");
    EXPECT_EQ(swinging->weaponProperties->name, "sword");
    EXPECT_EQ(Weapon("swing3", "sword").weaponProperties, nullptr);
}

TEST_F(WeaponCoreTest, TheStepFollowsTheSwing)
{
    auto weapon = wield("swing3", "");
    step(weapon);
    EXPECT_FALSE(weapon->collidesWithEntities);
    EXPECT_EQ(weapon->depth, 1);

    weapon->startSwing(0, false, 0, 0.f);
    EXPECT_EQ(weapon->team, 0) << "a swing takes the wielder's team";
    step(weapon);
    EXPECT_TRUE(weapon->collidesWithEntities);
    EXPECT_EQ(weapon->depth, 6);
    EXPECT_EQ(weapon->getKeyframeSpriteFrame(), 0);

    // A scheduled cancel ends the swing 13 steps later (the wielder stops stepping the swing first).
    weapon->setSwingState(true, 5);
    EXPECT_EQ(weapon->getKeyframeSpriteFrame(), 1);
    weapon->scheduleCancel();
    EXPECT_EQ(weapon->hitShakeTimer, 6);
    // The player swings only its current weapon: held as another of its weapons, the swing is left alone.
    player->currentWeapon = nullptr;
    int steps = 0;
    while (weapon->attacking && steps < 30) {
        world->play(1);
        ++steps;
    }
    EXPECT_EQ(steps, 13);
    EXPECT_EQ(weapon->hitShakeTimer, 0);
    player->currentWeapon = weapon;

    // A wielder frozen in ice drops the swing at once.
    weapon->startSwing(0, false, 0, 0.f);
    player->frozen = true;
    world->play(1);
    EXPECT_FALSE(weapon->attacking);
    player->frozen = false;
}

TEST_F(WeaponCoreTest, APogoBladeThatMeetsTheFloorBouncesItsFallingWielder)
{
    auto sword = wield("swing3", "sword");
    sword->usePogoScript(1.f);
    ASSERT_EQ(sword->getAttackScriptName(), "player-pogo");
    sword->startSwing(0, false, 0, 0.f);
    // The blade points 16 pixels down from the feet: lifted 30 pixels, the player falls until it reaches the
    // floor, then bounces.
    player->y -= 30.f;
    bool bounced = false;
    for (int i = 0; i < 40 && !bounced; ++i) {
        const float vyBefore = player->vy;
        step(sword);
        bounced = vyBefore > 0.f && player->vy < 0.f;
    }
    ASSERT_TRUE(bounced);
    EXPECT_FLOAT_EQ(player->vy, -2.f);
    EXPECT_EQ(sword->cancelCountdown, 13);
    EXPECT_EQ(sword->hitShakeTimer, 5) << "6, less the step's own count-down";
}

TEST_F(WeaponCoreTest, ACloneCopiesTheSwingButNotItsTiesOrHits)
{
    auto sword = wield("swing3", "sword");
    auto target = world->addUnit(EntityType::PLAYER);
    sword->startSwing(4, true, 0, 2.f);
    sword->hitEntities[target] = 1;
    sword->hitCooldowns[target] = 360.f;
    sword->caught = true;
    auto copy = std::make_shared<Weapon>(*sword);
    EXPECT_TRUE(copy->attacking);
    EXPECT_EQ(copy->bonusDamage, 4);
    EXPECT_TRUE(copy->critical);
    EXPECT_EQ(copy->team, 0);
    EXPECT_TRUE(copy->hitEntities.empty());
    EXPECT_TRUE(copy->hitCooldowns.empty());
    EXPECT_FALSE(copy->caught);
    EXPECT_NE(copy->attackScript, nullptr);
    EXPECT_EQ(copy->attackScript, sword->attackScript) << "the database's one snapshot of the script, shared";
    EXPECT_EQ(copy->parent, sword->parent);
    EXPECT_EQ(copy->worldShapes.size(), 1u) << "placed on the wielder";
    EXPECT_EQ(copy->scriptOrigin, sword->scriptOrigin);
    EXPECT_EQ(copy->level, nullptr);
    copy->setClone();
    EXPECT_TRUE(copy->clone);
    copy->setParent(sword->parent); // the clone's maker lists the shared copy with the wielder
    EXPECT_EQ(player->heldWeapons.back().lock(), copy);
}

TEST_F(WeaponCoreTest, ShapeSizeAndCentrePlaceAWeaponImage)
{
    const Weapon sword("swing3", "sword");
    EXPECT_EQ(sword.getShapeSize(), sf::Vector2f(16.f, 4.f));
    EXPECT_EQ(sword.getShapeCenter(), sf::Vector2f(8.f, 12.f)) << "anchor (0, 0.5) of a 20 x 20 frame";
    const Weapon bare("swing3", "");
    EXPECT_EQ(bare.getShapeSize(), sf::Vector2f(0.f, 0.f));
    EXPECT_EQ(bare.getShapeCenter(), sf::Vector2f(0.f, 0.f));
    EXPECT_EQ(sword.getFirstActiveKeyframe(), 0);
    EXPECT_EQ(sword.getLastActiveKeyframe(), 2);
    EXPECT_FLOAT_EQ(sword.getSwingDuration(), 15.f);
}

TEST_F(WeaponCoreTest, AttachingAnItemNeedsAnItemAHeldProjectileAndAFreeItem)
{
    const char* const NO_ITEM = ": ERROR - item is null!";
    const char* const NO_PROJECTILE = ": ERROR - currProjectile is null!";
    const char* const TAKEN = ": ERROR - item already attached to something!";
    auto weapon = wield("swing3", "");
    weapon->attachItemToProjectile(nullptr);
    EXPECT_TRUE(logContains(NO_ITEM));
    EXPECT_TRUE(logContains(NO_PROJECTILE));
    EXPECT_FALSE(logContains(TAKEN));

    auto item = std::make_shared<LooseItem>();
    auto held = holdProjectile(*weapon);
    std::shared_ptr<Projectile> earlier = std::make_shared<HeldTestProjectile>();
    item->carrier = earlier;
    weapon->attachItemToProjectile(item);
    EXPECT_TRUE(logContains(TAKEN));
    EXPECT_EQ(item->carrier.lock(), earlier);

    item->carrier.reset();
    weapon->attachItemToProjectile(item);
    EXPECT_EQ(item->carrier.lock(), held) << "the item travels with the projectile";
    EXPECT_EQ(held->storedItem, item) << "and the projectile carries it";
    EXPECT_EQ(item->x, -16.f);
    EXPECT_EQ(item->y, 0.f);

    auto second = std::make_shared<LooseItem>();
    weapon->attachItemToProjectile(second);
    EXPECT_TRUE(logContains(": ERROR - currProjectile already has a storedItem!"));
    EXPECT_EQ(held->storedItem, item);
    EXPECT_TRUE(second->carrier.expired());
}

} // namespace
