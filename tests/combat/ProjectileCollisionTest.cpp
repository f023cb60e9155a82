// A projectile meeting other entities: which pairs the collision pass skips, arrows piercing and sticking, what a
// hit hands to the unit (push, elemental exposure), projectiles breaking each other, and a thrower catching its
// thrown bomb or boomerang again. Everything runs through the engine's entity pass on a small level.
#include "../player/PlayerLevelTest.h"

#include "combat/Projectile.h"
#include "combat/Skill.h"
#include "entity/EntityTestSupport.h"
#include "entity/StatusEffect.h"
#include "items/Item.h"
#include "items/ItemAttribute.h"
#include "objects/Doodad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// With step, draw and doCollision empty, nothing is left but the kind number given to the
// constructor. A row of the pair filter thus tests how the projectile treats that kind, not what a
// decoration does on its own.
struct TestDoodad : Doodad {
    explicit TestDoodad(std::int32_t kind)
        : Doodad(0.f, 0.f, kind)
    {
    }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
};

// A floor 30 x 12 tiles, solid on row 11 (its top at y = 176), stepped by the local game's entity pass.
class ProjectileCollisionTest : public PlayerLevelTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because build() works on the entity list and the level that
        // the base class provides. Tests with a table call build() again for the rows that need an
        // untouched world.
        PlayerLevelTest::SetUp();
        build();
    }
    // A fresh floor (the previous one's entities leave the world first).
    void build()
    {
        // The assignment to level below destroys the previous Level, so its entities have to leave
        // before that; the other way round they would still refer to a level that no longer
        // exists.
        release();
        sounds.clear();
        level = std::make_unique<Level>(1, 1, 30, 12, 0);
        level->setEntities(&entities);
        for (int column = 0; column < 30; ++column)
            level->setTileSolid(column, 11, true, false);
        // Each sound is noted by name, and a null pointer goes back in place of a sound entity.
        // Tests can count sounds this way without the entity list growing.
        level->makeSoundEvent = [this](const std::string& name, sf::Vector2f, std::uint8_t) {
            sounds.push_back(name);
            return std::shared_ptr<Entity>();
        };
    }

    // A projectile of the kind in the level with its top-left corner at (px, py).
    std::shared_ptr<Projectile> shoot(
        std::uint8_t kind, float px, float py, float pvx, float pvy, int team, int damage = 3)
    {
        // The kind's set-up runs when add() puts the projectile in its level, not in the
        // constructor. Fields such as weightless, knockback or timerLeft are therefore changed
        // after shoot() has returned; set earlier, they could be overwritten.
        auto made = std::make_shared<Projectile>(px, py, pvx, pvy, kind, team, damage,
            static_cast<int>(DamageType::PHYSICAL), nullptr, Projectile::DEFAULT_TARGET_RANGE, nullptr, nullptr);
        add(made);
        return made;
    }
    // A 16 x 16 goblin of 100 hit points (team 1) with its top-left corner at (px, py); it does not move by itself.
    std::shared_ptr<TestMonster> goblin(float px, float py)
    {
        auto made = std::make_shared<TestMonster>();
        made->x = px;
        made->y = py;
        made->hp = made->maxHp = 100.f;
        add(made);
        return made;
    }
    void add(const std::shared_ptr<Entity>& entity)
    {
        std::shared_ptr<Entity> added = entity;
        level->addEntity(added);
    }
    // Takes the entity out of the world.
    void remove(const std::shared_ptr<Entity>& entity)
    {
        // The entity must still be in the list: find() would otherwise return end(), which erase()
        // does not accept. Erasing changes neither the entity's level nor its list mark, so both
        // are cleared by hand afterwards.
        entities.erase(std::find(entities.begin(), entities.end(), entity));
        entity->setLevel(nullptr);
        entity->clearEntityListMark();
    }

    std::vector<std::string> sounds;
};

TEST_F(ProjectileCollisionTest, ThePairFilter)
{
    auto player = newPlayer(100.f, 150.f);
    struct Case {
        const char* name;
        std::uint8_t kind;
        int team;
        // A function and not a ready entity, so that a second projectile or a decoration is made
        // when its row runs. Built along with the table, they would be in the level from the first
        // row on.
        std::function<std::shared_ptr<Entity>()> other;
        std::function<void(Projectile&)> prepare;
        bool skipped;
    };
    auto projectile = [this](std::uint8_t kind, int team) {
        return std::static_pointer_cast<Entity>(shoot(kind, 0.f, 0.f, 0.f, 0.f, team));
    };
    auto doodad = [this](std::int32_t kind) {
        auto made = std::make_shared<TestDoodad>(kind);
        add(made);
        return std::static_pointer_cast<Entity>(made);
    };
    const std::vector<Case> cases = {
        { "an enemy unit is met", Projectile::ARROW, 1, [&] { return player; }, {}, false },
        { "a unit of its own team is passed", Projectile::ARROW, 0, [&] { return player; }, {}, true },
        { "a projectile of its own team is met", Projectile::ARROW, 0, [&] { return projectile(Projectile::ARROW, 0); },
            {}, false },
        { "a rolling player is passed", Projectile::ARROW, 1, [&] { return player; },
            [&](Projectile&) { player->isRolling = true; }, true },
        { "a snowball meets its own team", Projectile::SNOWBALL, 0, [&] { return player; }, {}, false },
        { "an icebolt passes an icebolt", Projectile::ICEBOLT, 1, [&] { return projectile(Projectile::ICEBOLT, 0); },
            {}, true },
        { "an icebolt meets an enemy arrow", Projectile::ICEBOLT, 1, [&] { return projectile(Projectile::ARROW, 0); },
            {}, false },
        { "a returning boomerang meets its thrower", Projectile::BOOMERANG, 0, [&] { return player; },
            [](Projectile& p) { p.timerLeft = 0; }, false },
        { "an outgoing boomerang passes its thrower", Projectile::BOOMERANG, 0, [&] { return player; },
            [](Projectile& p) { p.timerLeft = 20; }, true },
        { "the rage decoration is passed", Projectile::ARROW, 1, [&] { return doodad(11); }, {}, true },
        { "another decoration is met", Projectile::ARROW, 1, [&] { return doodad(3); }, {}, false },
        { "the wall crawler passes every decoration", Projectile::WALL_CRAWLER, 1, [&] { return doodad(3); }, {},
            true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rolling row sets this flag on the player, whom the rows share. Without the reset the
        // rows after it would meet a rolling player, and the snowball row would no longer ask
        // about teams alone.
        player->isRolling = false;
        auto shot = shoot(c.kind, 0.f, 0.f, 0.f, 0.f, c.team);
        const std::shared_ptr<Entity> other = c.other();
        if (c.prepare)
            c.prepare(*shot);
        // The filter is asked directly and no pass is run, so distance does not count in these
        // rows: the shot lies at (0, 0) and the player at (100, 150), yet the arrow of team 1 is
        // expected to meet him.
        EXPECT_EQ(shot->ignoresCollisionWith(other), c.skipped);
    }
}

TEST_F(ProjectileCollisionTest, AChainingShotSkipsWhatItVisitedAndMovesOnToTheNextTarget)
{
    auto first = goblin(100.f, 150.f);
    auto second = goblin(160.f, 150.f);
    auto shot = shoot(Projectile::ARROW, 104.f, 155.f, 2.f, 0.f, 0);
    shot->chainsTargets = true;
    first->attachTargetProjectile(shot);
    shot->visitedTargets.insert(first.get());

    // This question also changes the shot: on refusing the visited goblin it takes another unit in
    // range as its target, here the goblin 60 to the right. The two checks below depend on this
    // call having come first.
    EXPECT_TRUE(shot->ignoresCollisionWith(first));
    EXPECT_EQ(shot->target, second) << "the next unit in range becomes the target";
    EXPECT_FALSE(shot->ignoresCollisionWith(second));
}

TEST_F(ProjectileCollisionTest, AnArrowPiercesTwoUnitsAndSticksInTheThird)
{
    // The goblins are 16 wide and stand 24 apart, which leaves gaps of 8. The arrow's height of
    // 149 lies within their bodies, from 144 to 160, so a level flight meets them one after the
    // other.
    std::vector<std::shared_ptr<TestMonster>> row = { goblin(60.f, 144.f), goblin(84.f, 144.f), goblin(108.f, 144.f) };
    auto arrow = shoot(Projectile::ARROW, 30.f, 149.f, 4.f, 0.f, 0);
    arrow->weightless = true;
    arrow->pierceLimit = 2;
    arrow->knockback = 0.f;

    // At 4 a step the arrow needs about 20 steps from x 30 to the third goblin at x 108. The bound
    // of 40 ends the loop if it never sticks, and the ASSERT below then reports that.
    for (int i = 0; i < 40 && !arrow->stuck; ++i) {
        pass();
        if (!arrow->stuck) {
            EXPECT_FLOAT_EQ(arrow->vx, 4.f) << "it flies on at full speed while it pierces";
        }
    }
    ASSERT_TRUE(arrow->stuck);
    EXPECT_EQ(arrow->pierceCount, 2);
    EXPECT_EQ(arrow->stuckIn, row[2]);
    EXPECT_NEAR(arrow->vx, 4.f * 0.15f, 1e-4f) << "cut to 0.15 of its flight once it sticks";
    for (const auto& unit : row)
        EXPECT_LT(unit->hp, 100.f) << "each unit is hit once";
    // Piercing leaves nothing behind: the first goblin was hit but holds no arrow, while the third
    // owns the one that stuck.
    EXPECT_EQ(row[2]->ownedProjectiles.size(), 1u);
    EXPECT_TRUE(row[0]->ownedProjectiles.empty());

    // Stuck, it rides with the unit and hits nothing more.
    const float hp = row[2]->hp;
    row[2]->x += 10.f;
    pass();
    EXPECT_NEAR(arrow->getCenterX() - row[2]->getCenterX(), arrow->stuckOffsetX, 1e-3f);
    EXPECT_FLOAT_EQ(row[2]->hp, hp);
}

TEST_F(ProjectileCollisionTest, TheUnitHitTakesThePushAndTheElementalExposure)
{
    struct Case {
        const char* name;
        float knockback;
        // Buildups are shares of the damage: 0.4 of the arrow's 5 gives the 2 burning points, and
        // 0.2 of 5 in the field below gives the 1 cold point.
        float fire;
        float cold;
        bool burning;
        float lostAtLeast; // the arrow's 5, or 5 and 1 point of cold damage
    } cases[] = {
        { "a plain arrow", 0.f, 0.f, 0.f, false, 1.f },
        { "a hard arrow pushes along its flight", 2.f, 0.f, 0.f, false, 1.f },
        { "a fire arrow of damage 5 sets 2 points alight", 0.f, 0.4f, 0.f, true, 1.f },
        { "a frost arrow deals its cold point as well", 0.f, 0.f, 0.2f, false, 2.f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A burning or frozen goblin must not carry over into the next row, and neither must the
        // sound names, which are counted at the end of each row.
        build();
        auto target = goblin(60.f, 144.f);
        auto arrow = shoot(Projectile::ARROW, 52.f, 149.f, 3.f, 0.f, 0, 5);
        arrow->weightless = true;
        arrow->knockback = c.knockback;
        arrow->fireBuildup = c.fire;
        arrow->coldBuildup = c.cold;
        for (int i = 0; i < 10 && !arrow->stuck; ++i)
            pass();
        EXPECT_TRUE(arrow->stuck);
        // The push is the flight's direction, its velocity over its speed, times the knockback: 3
        // / 3 * 2 = 2 for the hard arrow, and 0 for the rows whose knockback is 0.
        EXPECT_FLOAT_EQ(target->vx, 3.f / 3.f * c.knockback) << "pushed along the flight, times the knockback";
        EXPECT_EQ(target->hasStatusEffect(STATUS_BURNING), c.burning);
        // A bound and not an exact sum: the frost row asks for 98 hit points or fewer, the others
        // for 99 or fewer, so further damage does not fail the check.
        EXPECT_LE(target->hp, 100.f - c.lostAtLeast);
        // One hit sound; a frost arrow's cold may freeze the goblin too, with its own sound.
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "player/arrow_hit1.wav"), 1);
    }
}

TEST_F(ProjectileCollisionTest, ProjectilesOfTwoTeamsBreakEachOther)
{
    struct Case {
        const char* name;
        std::uint8_t kind;
        std::function<void(Projectile&)> prepare;
        bool survives;
    } cases[] = {
        { "an arrow", Projectile::ARROW, {}, false },
        { "a boomerang", Projectile::BOOMERANG, {}, true },
        { "a gore ball", Projectile::GORE_BALL, {}, true },
        { "a blue fireball", Projectile::FIREBALL, [](Projectile& p) { p.blueFire = true; }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto shot = shoot(c.kind, 100.f, 100.f, 0.f, 0.f, 0);
        if (c.prepare)
            c.prepare(*shot);
        auto enemy = shoot(Projectile::ARROW, 101.f, 100.f, 0.f, 0.f, 1);
        pass();
        EXPECT_EQ(shot->dead, !c.survives);
        EXPECT_TRUE(enemy->dead) << "the enemy arrow breaks in every case";
        // A survivor such as the boomerang would otherwise still lie at (100, 100) when the next
        // row places its pair there.
        remove(shot);
        remove(enemy);
    }
}

TEST_F(ProjectileCollisionTest, ThrowersPickTheirBombsAndBoomerangsUpAgain)
{
    // Two players of one team standing apart: the thrower, and a friend.
    auto thrower = newPlayer(100.f, 150.f);
    auto friendPlayer = newPlayer(200.f, 150.f);
    struct Case {
        const char* name;
        std::uint8_t kind;
        std::function<void(Projectile&)> prepare;
        bool holdingDown;
        bool throwerCatches;
        bool friendCatches;
    } cases[] = {
        { "a still bomb, held down for", Projectile::BOMB, {}, true, true, false },
        { "a still bomb, down not held", Projectile::BOMB, {}, false, false, false },
        { "a rolling bomb", Projectile::BOMB, [](Projectile& p) { p.vx = 3.f; }, true, false, false },
        { "a boomerang on its way back", Projectile::BOOMERANG, [](Projectile& p) { p.timerLeft = 0; }, false, true,
            false },
        { "a boomerang still flying out", Projectile::BOOMERANG,
            [](Projectile& p) {
                p.vx = 3.f;
                p.timerLeft = 30;
            },
            false, false, false },
        { "a boomerang that has lain for 60 steps, down held", Projectile::BOOMERANG,
            [](Projectile& p) {
                p.timerLeft = 0;
                p.onGround = true;
                p.groundedSteps = 59; // the 60th on the ground is this step
            },
            true, true, true },
    };
    for (const Case& c : cases) {
        // Each row runs twice, once with the shot laid on its thrower and once on the friend. They
        // stand 100 apart, so the other player is out of reach during the single pass.
        for (Player* toucher : { thrower.get(), friendPlayer.get() }) {
            SCOPED_TRACE(std::string(c.name) + (toucher == thrower.get() ? ", the thrower" : ", the friend"));
            // An item caught in an earlier run would make hasItemOfType true again, so the toucher
            // starts with empty cells.
            for (auto& column : toucher->inventory.items)
                for (auto& cell : column)
                    cell.reset();
            const std::int32_t itemType = c.kind == Projectile::BOMB ? 100 : 101;
            auto item = std::make_shared<Item>(level.get(), 0.f, 0.f, itemType, 1);
            auto shot = shoot(c.kind, toucher->getCenterX() - 3.f, toucher->getCenterY() - 3.f, 0.f, 0.f, 0);
            // The thrower is the instigator in both runs, also when the friend touches the shot.
            // friendCatches thus tells what a mere team mate may take: in this table, the
            // boomerang that has lain long enough.
            shot->setInstigator(thrower);
            // Shot and item refer to each other while the item travels inside its projectile. A
            // catch has to take the item out again, hence the check below for a null storedItem.
            shot->storedItem = item;
            item->carrier = shot;
            if (c.prepare)
                c.prepare(*shot);
            toucher->heldDown = c.holdingDown;
            pass();
            const bool caught = toucher == thrower.get() ? c.throwerCatches : c.friendCatches;
            EXPECT_EQ(toucher->inventory.hasItemOfType(itemType), caught);
            EXPECT_EQ(shot->dead, caught);
            EXPECT_EQ(shot->storedItem == nullptr, caught);
            remove(shot);
        }
    }
}

// Rules of a few kinds, one contact (or two) at a time.
TEST_F(ProjectileCollisionTest, ContactRulesOfSomeKinds)
{
    struct Case {
        const char* name;
        std::uint8_t kind;
        std::function<void(Projectile&, TestMonster&)> prepare;
        std::function<void(Projectile&, TestMonster&)> check;
    };
    // Declared before the table because a row's function captures it by reference. The goblin
    // itself is made in the loop, after build() and before prepare runs, so the function sees the
    // one that belongs to its row.
    std::shared_ptr<Entity> swallower;
    const std::vector<Case> cases = {
        { "a snowball at speed 2 does nothing", Projectile::SNOWBALL, [](Projectile& p, TestMonster&) { p.vx = 2.f; },
            [](Projectile& p, TestMonster& u) {
                EXPECT_FALSE(p.dead);
                EXPECT_FALSE(u.hasStatusEffect(STATUS_STUNNED));
            } },
        { "a faster snowball stuns and pushes without damage, and breaks", Projectile::SNOWBALL,
            [](Projectile& p, TestMonster&) {
                p.vx = 3.f;
                p.knockback = 2.f;
            },
            [](Projectile& p, TestMonster& u) {
                EXPECT_TRUE(p.dead);
                EXPECT_TRUE(u.hasStatusEffect(STATUS_STUNNED));
                EXPECT_FLOAT_EQ(u.vx, 2.f);
                EXPECT_FLOAT_EQ(u.hp, 100.f);
            } },
        { "a fireball whose hit is refused still burns, and tries again", Projectile::FIREBALL,
            [&](Projectile&, TestMonster& u) { u.swallowedBy = swallower; }, // only the swallower hurts it
            [](Projectile& p, TestMonster& u) {
                // Naming a swallower makes the goblin refuse the fireball's hit, yet the burning
                // is set all the same. With no entry in hitEntities and the shot still alive, a
                // later contact can try again.
                EXPECT_TRUE(u.hasStatusEffect(STATUS_BURNING));
                EXPECT_TRUE(p.hitEntities.empty()) << "not recorded";
                EXPECT_FALSE(p.dead);
            } },
        { "an electric arc hits on a fifth step and stuns once", Projectile::ELEC_ARC,
            [](Projectile& p, TestMonster&) {
                // The arc acts when its age is a multiple of 5. No step runs between the two
                // contacts, so the age is still 5 at the second one, and the single entry in
                // affectedEntities shows that the goblin was noted once.
                p.age = 5;
                p.arcDamage = 4;
            },
            [](Projectile& p, TestMonster& u) {
                EXPECT_LT(u.hp, 100.f);
                EXPECT_TRUE(u.hasStatusEffect(STATUS_STUNNED));
                EXPECT_EQ(p.affectedEntities.size(), 1u);
            } },
        { "an electric arc between its fifth steps does nothing", Projectile::ELEC_ARC,
            [](Projectile& p, TestMonster&) {
                p.age = 6;
                p.arcDamage = 4;
            },
            [](Projectile&, TestMonster& u) {
                EXPECT_FLOAT_EQ(u.hp, 100.f);
                EXPECT_FALSE(u.hasStatusEffect(STATUS_STUNNED));
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build();
        auto target = goblin(100.f, 144.f);
        auto shot = shoot(c.kind, 105.f, 149.f, 0.f, 0.f, 0, 3);
        swallower = goblin(200.f, 144.f);
        c.prepare(*shot, *target);
        // Called directly and not through pass(), so nothing moves or ages between prepare and
        // check: a snowball given speed 3 still has it at the contact.
        shot->doCollision(target);
        if (!shot->dead)
            shot->doCollision(target); // a second contact, as on the next step
        c.check(*shot, *target);
    }

    // A magic shield with charge 1.05 turns one enemy shot away (0.90 left), and then no more.
    auto shield = shoot(Projectile::MAGIC_SHIELD, 100.f, 100.f, 0.f, 0.f, 0);
    // A deflection costs 0.15: 1.05 - 0.15 = 0.90. The charge needed for one therefore lies
    // between these two values, and a shot that is not turned away costs nothing.
    shield->progress = 1.05f;
    shield->knockback = 2.f;
    shield->rotation = 0.f;
    auto first = shoot(Projectile::ARROW, 100.f, 100.f, 0.f, 0.f, 1);
    auto second = shoot(Projectile::ARROW, 100.f, 100.f, 0.f, 0.f, 1);
    shield->doCollision(first);
    shield->doCollision(second);
    EXPECT_NEAR(shield->progress, 0.9f, 1e-5f);
    EXPECT_FLOAT_EQ(first->vx, 2.f) << "pushed along the shield's angle";
    EXPECT_FLOAT_EQ(second->vx, 0.f);
    EXPECT_TRUE(shield->anchored) << "the deflection flash";
    EXPECT_FALSE(shield->dead);
}

} // namespace

namespace {

// A ring the knight picks up and puts on as a player does: the reflecting ring (kind 207), or a plain ring that
// rolled the deflection attribute.
void wearRing(Player& knight, Level& level, bool deflectionAttribute)
{
    auto ring = std::make_shared<Item>(&level, knight.x, knight.y, deflectionAttribute ? 139 : 207, 1);
    if (deflectionAttribute)
        ring->addAttribute(ItemAttribute::make(1.f, ATTRIBUTE_PROJECTILE_DEFLECTION));
    std::shared_ptr<Entity> entity = ring;
    level.addEntity(entity);
    // An ASSERT macro returns from the function it stands in, so this helper has to return void;
    // handing the ring back to the caller would not compile.
    ASSERT_TRUE(knight.inventory.pickUp(ring, true, false));
    knight.inventory.equipItem(ring);
    ASSERT_TRUE(ring->isEquipped());
}

} // namespace

// A knight wearing a ring that reflects projectiles sends an enemy arrow back along its flight, on the knight's
// team, unhurt; then, for 240 steps, the next arrow hits him. Without such a ring every arrow hits.
TEST_F(ProjectileCollisionTest, AReflectingRingSendsEnemyArrowsBackOnceInItsCooldown)
{
    struct Case {
        const char* name;
        bool wearsRing;
        bool deflectionAttribute;
    } cases[] = {
        { "nothing worn", false, false },
        { "the reflecting ring", true, false },
        { "a ring of deflection", true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build();
        auto knight = newPlayer(100.f, 150.f);
        if (c.wearsRing)
            wearRing(*knight, *level, c.deflectionAttribute);
        for (int i = 0; i < 30; ++i)
            pass(); // he stands on the floor
        // An arrow at the height of his chest from the left, and what became of it once it reached him.
        auto fire = [&] {
            // The hit points are read anew for each arrow, because the one fired within the
            // cooldown lowers them and the loop below stops at the first change.
            const float before = knight->hp;
            auto arrow = shoot(Projectile::ARROW, knight->x - 30.f, knight->getCenterY() - 2.f, 5.f, 0.f, 1);
            // The arrow covers 30 at 5 a step, about 6 steps, and 12 leave some room. The loop
            // ends as soon as the arrow changes sides or the knight is hurt, so its velocity is
            // read right after the meeting.
            for (int i = 0; i < 12 && arrow->team == 1 && knight->hp == before; ++i)
                pass();
            const bool reflected = arrow->team == 0;
            if (reflected) {
                EXPECT_LT(arrow->vx, 0.f) << "it flies back the way it came";
                EXPECT_EQ(knight->hp, before);
            } else {
                EXPECT_LT(knight->hp, before);
            }
            remove(arrow);
            return reflected;
        };
        EXPECT_EQ(fire(), c.wearsRing);
        if (!c.wearsRing)
            continue;
        EXPECT_FALSE(fire()) << "within the cooldown";
        for (int i = 0; i < 240; ++i)
            pass();
        EXPECT_TRUE(fire()) << "once the cooldown has run out";
    }
}

// A thrown potion breaks on the first unit of another team it reaches and leaves the potion's effect on it: a
// Potion of Regeneration heals a hurt goblin, a Potion of Poison poisons it.
TEST_F(ProjectileCollisionTest, AThrownPotionLeavesItsEffectWhereItBreaks)
{
    struct Case {
        const char* name;
        std::int32_t potionType;
        int status;
    } cases[] = {
        { "regeneration", 6, STATUS_REGENERATION },
        { "poison", 7, STATUS_POISONED },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build();
        auto knight = newPlayer(100.f, 150.f);
        for (int i = 0; i < 30; ++i)
            pass();
        auto hurt = goblin(124.f, 160.f);
        // Half health leaves room for healing; at 100 of 100 the regeneration row could not show a
        // gain.
        hurt->hp = 50.f;
        auto potion = std::make_shared<Item>(level.get(), knight->x, knight->y, c.potionType, 1);
        add(potion);
        ASSERT_TRUE(knight->inventory.pickUp(potion, true, false));
        knight->addSkill(std::make_unique<Skill>(Skill::THROW_POTION), false);
        knight->facingLeft = false;
        knight->useSkill(1.f, false);
        std::shared_ptr<Projectile> thrown;
        // The thrown projectile is looked up in the entity list after the skill has been used. The
        // level was built for this row, so no shot of an earlier row can be taken for it.
        for (const auto& entity : entities)
            if (auto projectile = std::dynamic_pointer_cast<Projectile>(entity))
                thrown = projectile;
        ASSERT_TRUE(thrown);
        // thrown shares ownership of the projectile, so dead can still be read after the world has
        // dropped the broken potion.
        for (int i = 0; i < 80 && !thrown->dead; ++i)
            pass();
        EXPECT_TRUE(thrown->dead) << "it broke";
        StatusEffect* effect = hurt->getStatusEffect(c.status);
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->unit.lock(), hurt);
        // Regeneration works over time, so the hit points are compared 100 steps later. The poison
        // row ends with the status itself.
        if (c.status == STATUS_REGENERATION) {
            for (int i = 0; i < 100; ++i)
                pass();
            EXPECT_GT(hurt->hp, 50.f) << "healed where it broke";
        }
    }
}
