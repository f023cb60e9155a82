/*
 * Drives a player's contact, pick-up, healing, force and sprint methods directly, without running
 * the game loop, and checks the state they leave behind. Stub entities keep the real types the
 * player looks at but do nothing of their own, so a change after a contact comes from the player's
 * side. The fixture supplies a level, an entity list and a log of sound names, and builds a
 * falling player with a monster below it; a test then changes a condition and makes contact. The
 * bopped unit, the set of units already hit and the reach lists carry over from one contact to the
 * next, so the order of contacts matters and some tests clear a list in between.
 */
#include "entity/EntityTestSupport.h"

#include "combat/SpellEntity.h"
#include "level/Level.h"
#include "monsters/Thief.h"
#include "objects/Checkpoint.h"
#include "objects/Chest.h"
#include "objects/Doodad.h"
#include "objects/Platform.h"
#include "player/Player.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Value the tests put in the player's background type; with it, touching a chest of kind 0
// converts the chest, and mimics become carryable.
constexpr std::uint8_t MIMIC_WHISPERER = 24;

// A player whose contact code is the real one; its step and drawing are not what these tests look at.
struct ContactPlayer : Player {
    // Built with a null first argument; airbornePlayer() attaches the fixture's level afterwards.
    ContactPlayer()
        : Player(nullptr, 0.f, 0.f, CLASS_KNIGHT, 0)
    {
    }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
};

// A chest that counts conversions instead of performing them, so a test can tell a converted chest
// from one that was merely touched. Its own collision code is empty, which leaves the player's
// side of the contact alone to act.
struct TestChest : Chest {
    explicit TestChest(std::int32_t kind)
        : Chest(0.f, 0.f, kind)
    {
    }
    // Reports success on each call, because the counter starts at 0 and is raised before the
    // comparison.
    bool convertToMimic() override { return ++conversions > 0; }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
    int conversions = 0;
};

// A platform covering x 0 to 32 and y 20 to 28 whatever its kind, so two of them differ in nothing
// but the kind when the player decides whether to pass through.
struct TestPlatform : Platform {
    explicit TestPlatform(std::int32_t kind)
        : Platform(0.f, 20.f, 32.f, 8.f, kind)
    {
    }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
};

// A doodad that takes no part in the contact itself; it serves as a carryable unit that somebody
// else may already hold.
struct TestDoodad : Doodad {
    explicit TestDoodad(std::int32_t kind)
        : Doodad(0.f, 0.f, kind)
    {
    }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
};

// A thief without sprites or behaviour. It remains a Thief by type, so the player can store it as
// the thief being touched.
struct TestThief : Thief {
    TestThief()
        : Thief(0.f, 0.f, 16.f, 16.f)
    {
    }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
    void initSprites() override { }
    void drawSilhouette(sf::RenderTarget&) override { }
};

// An item of a given item type.
struct TypedItem : TestItem {
    explicit TypedItem(std::int32_t kind)
        : itemType(kind)
    {
    }
    std::int32_t getItemType() const override { return itemType; }
    std::int32_t itemType;
};

// Shared setting for the contact tests. GoogleTest builds a new fixture for each test, so recorded
// sounds and spawned entities never leak from one test into another.
class PlayerContactTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The level gets the address of the fixture's list, so whatever a contact spawns, such as
        // the area left by a stomp, can be found in entities afterwards.
        level.setEntities(&entities);
        // Records the sound's name in call order and returns an empty pointer, so no sound entity
        // exists. Tests compare the whole log, which also catches a sound that is played twice or
        // in the wrong order.
        level.makeSoundEvent = [this](const std::string& sound, sf::Vector2f, std::uint8_t) {
            sounds.push_back(sound);
            return std::shared_ptr<Entity>();
        };
    }

    // A player in the air above a monster's head, falling, its controls free.
    std::shared_ptr<ContactPlayer> airbornePlayer()
    {
        auto player = std::make_shared<ContactPlayer>();
        player->level = &level;
        player->onGround = false;
        player->controlsLocked = false;
        player->vy = 2.f;
        return player;
    }
    // With hp and maxHp at 100, damage reads directly as 100 minus hp. Together with
    // airbornePlayer() this meets the conditions for a bop, so a test that wants none must break
    // one of them.
    std::shared_ptr<TestMonster> monsterBelow()
    {
        auto monster = std::make_shared<TestMonster>();
        monster->y = 10.f; // its top lies below the player's recorded y (0)
        monster->hp = monster->maxHp = 100.f;
        monster->solid = true;
        return monster;
    }

    // Declared before the entity list, so it is destroyed after it: an entity in the list that
    // points at the level still finds it alive during teardown.
    Level level { 1, 1, 8, 8, 0 };
    EntityList entities;
    std::vector<std::string> sounds;
};

// Asks ignoresCollisionWith() directly, with no contact made. The plain monster is the control: it
// collides at first and stops colliding once the player rolls.
TEST_F(PlayerContactTest, PairsThePlayerPassesThrough)
{
    auto player = airbornePlayer();
    auto other = std::make_shared<ContactPlayer>();
    auto monster = monsterBelow();
    auto companion = monsterBelow();
    // The companion is otherwise the same as the plain monster, so the shared team and the master
    // link are what make the player pass through it.
    companion->team = player->team;
    companion->master = player;
    auto crate = std::make_shared<TestEntity>(EntityType::DOODAD);

    EXPECT_TRUE(player->ignoresCollisionWith(other)) << "players never collide";
    EXPECT_TRUE(player->ignoresCollisionWith(companion)) << "the player's own companion";
    EXPECT_FALSE(player->ignoresCollisionWith(monster));
    player->isRolling = true;
    EXPECT_TRUE(player->ignoresCollisionWith(monster)) << "a roll passes through units";
    EXPECT_FALSE(player->ignoresCollisionWith(crate)) << "but not through what is not a unit";

    // A floating tile is passed through while the box the player dropped from meets it.
    player->isRolling = false;
    // Both platforms occupy the same place, so the drop box meets both and the differing answers
    // come from their kinds.
    auto floating = std::make_shared<TestPlatform>(Platform::FLOATING_TILE);
    auto elevator = std::make_shared<TestPlatform>(Platform::FINAL_ELEVATOR);
    EXPECT_FALSE(player->ignoresCollisionWith(floating)) << "the default drop box lies far away";
    // Covers x 4 to 20 and y 18 to 26, which overlaps the platforms' box between y 20 and 26.
    player->dropThroughBox = CollisionBox(4.f, 18.f, 16.f, 8.f);
    EXPECT_TRUE(player->ignoresCollisionWith(floating));
    EXPECT_FALSE(player->ignoresCollisionWith(elevator));
}

// One contact has to do everything: remember the monster, throw the player upwards, push the two
// apart, end stealth and play a single sound.
TEST_F(PlayerContactTest, FallingOntoAMonsterBopsIt)
{
    auto player = airbornePlayer();
    auto monster = monsterBelow();
    // No step runs in this test, so the effect cannot simply run out; losing it must come from the
    // contact.
    player->inflictStatusEffect(STATUS_STEALTH, 500, 1.f, nullptr);

    player->doCollision(monster);
    EXPECT_EQ(player->boppedUnit, monster);
    // Negative y is up, so the bounce reaches 92 percent of the jump speed and replaces the fall
    // speed of 2 instead of being added to it.
    EXPECT_FLOAT_EQ(player->vy, player->jumpSpeed * -0.92f);
    // The centres lie at 4 and 8, so the player gets (4 - 8) * 0.125 = -0.5 and the monster gets
    // the same amount with the opposite sign.
    EXPECT_FLOAT_EQ(player->vx, (4.f - 8.f) * 0.125f) << "pushed away from the monster's centre";
    EXPECT_FLOAT_EQ(monster->vy, 1.f);
    EXPECT_FLOAT_EQ(monster->vx, 0.5f) << "pushed the other way";
    EXPECT_FALSE(player->hasStatusEffect(STATUS_STEALTH)) << "touching a monster gives the player away";
    EXPECT_EQ(sounds, std::vector<std::string>({ "player/bop_enemy1.wav" }));
}

// Starts from a pair that would bop and breaks one condition per row, so a failing row names the
// condition that is no longer honoured.
TEST_F(PlayerContactTest, WhatPreventsABop)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*setUp)(ContactPlayer&, TestMonster&);
    };
    const Case cases[] = {
        { "controls locked", [](ContactPlayer& p, TestMonster&) { p.controlsLocked = true; } },
        { "holding a ledge", [](ContactPlayer& p, TestMonster&) { p.isHoldingLedge = true; } },
        { "on the ground", [](ContactPlayer& p, TestMonster&) { p.onGround = true; } },
        { "against the ceiling", [](ContactPlayer& p, TestMonster&) { p.hitCeiling = true; } },
        { "monster not below", [](ContactPlayer&, TestMonster& m) { m.y = 0.f; } },
        { "webbed", [](ContactPlayer& p, TestMonster&) { p.webbedTimer = 2; } },
        { "monster cannot be bopped", [](ContactPlayer&, TestMonster& m) { m.noBop = true; } },
        { "rising past a monster on the ground",
            [](ContactPlayer& p, TestMonster& m) {
                p.vy = -1.f;
                m.onGround = true;
            } },
    };
    for (const Case& c : cases) {
        // A new pair for each row keeps a changed flag, or a bop that should not have happened,
        // from affecting the rows after it.
        auto player = airbornePlayer();
        auto monster = monsterBelow();
        c.setUp(*player, *monster);
        // Read after the setup, because the last row changes the speed to -1 itself; an unchanged
        // value then shows that no bounce took place.
        const float vy = player->vy;
        player->doCollision(monster);
        EXPECT_EQ(player->boppedUnit, nullptr) << c.name;
        EXPECT_FLOAT_EQ(player->vy, vy) << c.name;
    }

    // Once this airtime has a bop, rising past a grounded monster bops it too.
    auto player = airbornePlayer();
    auto first = monsterBelow();
    auto second = monsterBelow();
    // Same speeds as the last row of the table. The earlier bop is the difference that lets this
    // contact count, and the second monster then replaces the first as the bopped unit.
    player->boppedUnit = first;
    player->vy = -1.f;
    second->onGround = true;
    player->doCollision(second);
    EXPECT_EQ(player->boppedUnit, second);
}

// Two contacts with the same monster take different paths. The first deals damage and stops there;
// the second finds the monster already hit, falls through to the bop, and the bop ends the stomp.
TEST_F(PlayerContactTest, StompHitsEachMonsterOnceThenBopsAndEndsWithItsImpact)
{
    auto player = airbornePlayer();
    player->perks.stomping = true;
    player->meleeDamageFactor = 4.f; // 12 base: 10 to 14 a hit
    auto monster = monsterBelow();

    player->doCollision(monster);
    // The damage varies within a range, so the value is kept to show that the second contact takes
    // nothing more.
    const float afterHit = monster->hp;
    EXPECT_GE(100.f - afterHit, 10.f);
    EXPECT_LE(100.f - afterHit, 14.f);
    EXPECT_EQ(player->boppedUnit, nullptr) << "the hit ends that contact";

    // The next contact does not hit again: it bops, which ends the stomp with its impact.
    player->doCollision(monster);
    EXPECT_FLOAT_EQ(monster->hp, afterHit);
    EXPECT_EQ(player->boppedUnit, monster);
    EXPECT_FALSE(player->perks.stomping);
    EXPECT_TRUE(player->stompToggle);
    // Emptied along with the stomp, so units hit by this one can be hit again by the next.
    EXPECT_TRUE(player->stompHitUnits.empty());
    EXPECT_EQ(level.getParticleSystem()->getAllocatedCount(), 10u) << "the dust of the impact";
    // The impact sound comes before the bop sound: the stomp is ended while the bop is being
    // handled, not after it.
    EXPECT_EQ(sounds,
        std::vector<std::string>(
            { "player/stick_hit1.wav", "enemy/act1/goblin_king_stomp1.wav", "player/bop_enemy1.wav" }));
    // The impact leaves a Bear Stomp area of the player's side, 80 x 80 and centred on its feet.
    std::vector<SpellEntity*> stomps;
    // The list may hold other entities too, so the type is checked before the cast. The raw
    // pointers stay valid because the list keeps its shared pointers until the test is over.
    for (const auto& e : entities)
        if (e->type == EntityType::SPELL)
            stomps.push_back(static_cast<SpellEntity*>(e.get()));
    // An assertion rather than an expectation, since the checks below index the first element.
    ASSERT_EQ(stomps.size(), 1u);
    EXPECT_EQ(stomps[0]->spellType, SpellEntity::BEAR_STOMP);
    EXPECT_EQ(stomps[0]->team, player->team);
    EXPECT_EQ(stomps[0]->caster, player);
    EXPECT_FLOAT_EQ(stomps[0]->width, 80.f);
    EXPECT_FLOAT_EQ(stomps[0]->height, 80.f);
    EXPECT_FLOAT_EQ(stomps[0]->getCenterX(), player->getCenterX());
    EXPECT_FLOAT_EQ(stomps[0]->getCenterY(), player->y + player->height);

    // A client leaves the hit to the server.
    auto client = airbornePlayer();
    client->isClientSide = true;
    // Uses the rising attack in place of the stomp. The client must neither lower the monster's hp
    // nor note it as hit.
    client->perks.rising = true;
    auto other = monsterBelow();
    client->doCollision(other);
    EXPECT_FLOAT_EQ(other->hp, 100.f);
    EXPECT_TRUE(client->stompHitUnits.empty());
}

// A sprint and the steps after a teleport both hit on touch and both go through stompHitUnits,
// which is what limits them to one hit per unit.
TEST_F(PlayerContactTest, SprintStaggersAndTheGraceAfterATeleportHitsOnce)
{
    auto player = airbornePlayer();
    player->onGround = true; // no bop
    player->sprintTimer = 100;
    player->meleeDamageFactor = 2.f; // 6 stagger a touch: the default threshold
    auto monster = monsterBelow();
    player->doCollision(monster);
    // The 6 points reach the threshold, so the meter is already back at 0 and the cooldown is at
    // its full length after a single touch.
    EXPECT_FLOAT_EQ(monster->staggerMeter, 0.f);
    EXPECT_EQ(monster->staggerCooldown, monster->staggerCooldownLength);
    player->doCollision(monster);
    EXPECT_EQ(player->stompHitUnits.size(), 1u) << "one sprint hits a unit once";

    player->sprintTimer = 0;
    player->teleportGraceSteps = 2;
    // A new monster is needed: sprintTimer was zeroed by hand, not through endSprint(), so the
    // first one is still in the set of units already hit.
    auto landedOn = monsterBelow();
    player->doCollision(landedOn);
    player->doCollision(landedOn);
    // 100 - 30 = 70; a second hit would have left 40.
    EXPECT_FLOAT_EQ(landedOn->hp, 70.f) << "30, once";
}

// Makes contact with one object of each sort, checks the matching reference, then clears them
// together. The checkpoint is the exception that clearContacts() must leave in place.
TEST_F(PlayerContactTest, TouchedObjectsAreNotedAndForgottenEachStepButTheCheckpoint)
{
    auto player = airbornePlayer();
    player->onGround = true;
    const struct {
        EntityType type;
        // A pointer to a member of Player, so one loop can check nine different references. The
        // same table is used again after the clearing.
        std::shared_ptr<Entity> Player::*reference;
    } cases[] = {
        { EntityType::SHOP, &Player::touchingShop },
        { EntityType::SHRINE, &Player::touchingShrine },
        { EntityType::FAIRY, &Player::touchingFairy },
        { EntityType::LOAD_SAVE_POINT, &Player::touchingSavePoint },
        { EntityType::BONFIRE, &Player::touchingBonfire },
        { EntityType::TELEPORTAL, &Player::touchingTeleportal },
        { EntityType::GRAVE, &Player::touchingGrave },
        { EntityType::EXIT_DESTINATION, &Player::touchingExit },
        { EntityType::SIGN, &Player::touchingSign },
    };
    for (const auto& c : cases) {
        auto object = std::make_shared<TestEntity>(c.type);
        player->doCollision(object);
        // The member access on c binds tighter than the pointer-to-member operator, so c.reference
        // is read first and then applied to the player.
        EXPECT_EQ((*player).*c.reference, object) << Entity::getDisplayName(c.type);
    }
    auto checkpoint = std::make_shared<Checkpoint>(0.f, 0.f);
    auto portal = std::make_shared<SpellEntity>(SpellEntity::PORTAL_ENTRANCE, 0, 0.f, 0.f, false, nullptr);
    auto web = std::make_shared<SpellEntity>(SpellEntity::WEB, 2, 0.f, 0.f, false, nullptr);
    auto chest = std::make_shared<TestChest>(1);
    auto thief = std::make_shared<TestThief>();
    // Set before the contact, so this covers a thief that has loot on it.
    thief->carryingLoot = true;
    for (const std::shared_ptr<Entity>& e : std::vector<std::shared_ptr<Entity>> {
             checkpoint, portal, web, chest, thief, std::make_shared<TestEntity>(EntityType::HAYSTACK) })
        player->doCollision(e);
    EXPECT_EQ(player->checkpoint, checkpoint);
    EXPECT_EQ(player->touchingPortal, portal);
    // A web leaves a timer instead of a reference. While it is set the player cannot bop, as the
    // "webbed" row above shows.
    EXPECT_EQ(player->webbedTimer, 2);
    EXPECT_EQ(player->touchingChest, chest);
    EXPECT_EQ(player->touchingThief, thief);
    EXPECT_TRUE(player->onHaystack);

    player->clearContacts();
    for (const auto& c : cases)
        EXPECT_EQ((*player).*c.reference, nullptr) << Entity::getDisplayName(c.type);
    EXPECT_EQ(player->touchingPortal, nullptr);
    EXPECT_EQ(player->touchingChest, nullptr);
    EXPECT_EQ(player->touchingThief, nullptr);
    EXPECT_FALSE(player->onHaystack);
    EXPECT_EQ(player->checkpoint, checkpoint) << "kept until the level changes";

    // A fairy is only noticed from the ground; an opened chest not at all.
    player->onGround = false;
    player->doCollision(std::make_shared<TestEntity>(EntityType::FAIRY));
    // The same chest was noted a moment ago while closed, so the opened flag is what makes the
    // difference here.
    chest->opened = true;
    player->doCollision(chest);
    EXPECT_EQ(player->touchingFairy, nullptr);
    EXPECT_EQ(player->touchingChest, nullptr);
}

// Covers two effects of the background: converting chests on touch, and letting the player carry a
// mimic. The second half also sets out who may carry a dog and what happens to a unit that is
// already held.
TEST_F(PlayerContactTest, MimicWhispererTurnsPlainChestsIntoMimicsAndMayCarryMimics)
{
    auto player = airbornePlayer();
    player->background.type = MIMIC_WHISPERER;
    auto plain = std::make_shared<TestChest>(0);
    auto other = std::make_shared<TestChest>(2);
    player->doCollision(plain);
    player->doCollision(other);
    EXPECT_EQ(plain->conversions, 1);
    EXPECT_EQ(other->conversions, 0);
    // The converted chest is not kept as the touched one; the chest of kind 2 stays a chest and is
    // noted as usual.
    EXPECT_EQ(player->touchingChest, other);

    // Carryables: a mimic only for the whisperer, the dog only for its own player, nothing a live carrier holds.
    auto mimic = std::make_shared<TestMonster>(EntityType::MIMIC);
    auto ownDog = std::make_shared<PetDog>(0.f, 0.f);
    auto strayDog = std::make_shared<PetDog>(0.f, 0.f);
    auto heldCrate = std::make_shared<TestDoodad>(0);
    auto carrier = std::make_shared<TestUnit>();
    // All four are marked carryable, so a refusal below comes from the player's own rules and not
    // from the unit's flag.
    for (const std::shared_ptr<Unit>& u : std::vector<std::shared_ptr<Unit>> { mimic, ownDog, strayDog, heldCrate })
        u->isCarryable = true;
    // The local carrier pointer keeps the holder alive through the contact, which is the condition
    // for the crate to be refused.
    heldCrate->pickedUpBy = carrier;
    player->petDog = ownDog;
    player->onGround = true;
    for (const std::shared_ptr<Entity>& e : std::vector<std::shared_ptr<Entity>> { mimic, ownDog, strayDog, heldCrate })
        player->doCollision(e);
    // The comparison covers order as well: units are listed in the order in which they were
    // touched.
    EXPECT_EQ(player->carryablesInReach, std::vector<std::shared_ptr<Entity>>({ mimic, ownDog }));

    player->carryablesInReach.clear();
    player->background.type = 0;
    // The dog is still this player's petDog, so owning it is not enough for a skeleton. The mimic
    // is refused as well now that the background is gone.
    player->isSkeleton = true;
    player->doCollision(mimic);
    player->doCollision(ownDog);
    EXPECT_TRUE(player->carryablesInReach.empty());
}

// Follows an item through the possible results of a touch: taken at once, put within reach,
// ignored, or merged into a stack. The last part checks who is allowed to take it in a network
// game.
TEST_F(PlayerContactTest, GoldIsCollectedAtOnceOtherItemsComeWithinReach)
{
    auto player = airbornePlayer();
    auto gold = std::make_shared<TypedItem>(Item::GOLD_ITEM_TYPE);
    gold->value = 7;
    gold->level = &level;
    auto risingGold = std::make_shared<TypedItem>(Item::GOLD_ITEM_TYPE);
    // Gold still moving upwards is not collected on touch; it is put within reach like an ordinary
    // item.
    risingGold->vy = -1.f;
    auto sword = std::make_shared<TypedItem>(50);
    auto poppingSword = std::make_shared<TypedItem>(50);
    poppingSword->poppingOut = true;
    auto ownedSword = std::make_shared<TypedItem>(50);
    ownedSword->owner = player;
    for (const std::shared_ptr<Entity>& e :
        std::vector<std::shared_ptr<Entity>> { gold, risingGold, sword, poppingSword, ownedSword })
        player->doCollision(e);
    EXPECT_EQ(player->coinsCollected, 7);
    EXPECT_TRUE(gold->taken);
    EXPECT_FALSE(gold->dead) << "it flies to the player first";
    EXPECT_EQ(gold->owner.lock(), player);
    EXPECT_EQ(gold->takenBy.lock(), player);
    EXPECT_EQ(sounds, std::vector<std::string>({ "player/gold_get1.wav" }));
    // The item popping out and the one that already has the player as owner are missing from the
    // list, and the collected gold is not listed either.
    EXPECT_EQ(player->itemsInReach, std::vector<std::shared_ptr<Entity>>({ risingGold, sword }));

    // Arrows go straight to a quiver the player already has, once their pick-up delay has run out.
    // They join the bundle the player carries.
    player->itemsInReach.clear();
    player->inventory.owner = player;
    // Real items are used from here on, because their counts and the merging matter: 5 in the
    // quiver and 2 picked up make 7.
    auto quiver = std::make_shared<Item>(nullptr, 0.f, 0.f, Item::ARROWS_ITEM_TYPE, 5);
    auto arrows = std::make_shared<Item>(nullptr, 0.f, 0.f, Item::ARROWS_ITEM_TYPE, 2);
    auto justDropped = std::make_shared<Item>(nullptr, 0.f, 0.f, Item::ARROWS_ITEM_TYPE, 1);
    justDropped->pickupDelay = 30;
    player->doCollision(arrows);
    EXPECT_EQ(player->itemsInReach, std::vector<std::shared_ptr<Entity>>({ arrows })) << "no quiver yet";
    // Without this the arrows from the first contact would still be listed and would hide whether
    // the second contact added them again.
    player->itemsInReach.clear();
    player->inventory.items[0][0] = quiver;
    player->doCollision(arrows);
    player->doCollision(justDropped);
    EXPECT_EQ(quiver->count, 7);
    EXPECT_TRUE(arrows->dead);
    // The arrows must join the existing stack; an entry in this slot would mean they had been
    // stored as a second one.
    EXPECT_EQ(player->inventory.items[1][0], nullptr);
    EXPECT_EQ(player->itemsInReach, std::vector<std::shared_ptr<Entity>>({ justDropped }));

    // A client asks the server; the server's copy of the player takes nothing itself.
    auto client = airbornePlayer();
    client->isClientSide = true;
    auto coin = std::make_shared<TypedItem>(Item::GOLD_ITEM_TYPE);
    coin->netId = 41;
    // Returns true although nothing has been taken yet: on a client, success means that a request
    // was queued. The 0 and 1 passed here come back as flagA and flagB, and the item is named by
    // its netId.
    EXPECT_TRUE(client->pickUpItem(coin, 0, 1));
    ASSERT_EQ(client->pickUpRequests.size(), 1u);
    EXPECT_EQ(client->pickUpRequests[0].flagB, 1);
    EXPECT_EQ(client->pickUpRequests[0].flagA, 0);
    EXPECT_EQ(client->pickUpRequests[0].itemNetId, 41);
    EXPECT_FALSE(coin->taken);

    auto server = airbornePlayer();
    server->isServerSide = true;
    // The same coin can be used again because the client left it untaken.
    EXPECT_FALSE(server->pickUpItem(coin, 1, 1));
    EXPECT_EQ(server->coinsCollected, 0);
    EXPECT_FALSE(coin->taken);
}

// Runs the three valid combinations of the two flags: neither, server and client.
TEST_F(PlayerContactTest, HealWaitsForTheServerOnAClientAndNeverPassesMaxHp)
{
    for (const bool client : { false, true }) {
        for (const bool server : { false, true }) {
            // A player is never both client and server, so that combination is skipped.
            if (client && server)
                continue;
            auto player = airbornePlayer();
            player->isClientSide = client;
            player->isServerSide = server;
            player->maxHp = 20.f;
            player->hp = 15.f;
            player->heal(10);
            // 15 + 10 would be 25, so the cap at 20 applies wherever the healing is done. A client
            // keeps its 15.
            EXPECT_FLOAT_EQ(player->hp, client ? 15.f : 20.f) << client << server;
            // The server records the requested 10, not the 5 points actually gained.
            EXPECT_EQ(player->healEvents, server ? std::vector<std::int32_t>({ 10 }) : std::vector<std::int32_t>())
                << client << server;
        }
    }
}

// With a factor of 0.5 the force (2, -4) becomes a speed change of (1, -2). Immunity removes that
// change, but the ledge is let go in both cases, so the release must not depend on the push.
TEST_F(PlayerContactTest, ForcesPushUnlessImmuneAndAlwaysLoosenTheLedge)
{
    for (const bool immune : { false, true }) {
        auto player = airbornePlayer();
        player->perks.knockbackImmunity = immune ? 1 : 0;
        player->forceFactor = 0.5f;
        player->isHoldingLedge = true;
        player->vx = 0.f;
        player->vy = 0.f;
        player->applyForce(2.f, -4.f);
        EXPECT_FALSE(player->isHoldingLedge);
        EXPECT_FLOAT_EQ(player->vx, immune ? 0.f : 1.f);
        EXPECT_FLOAT_EQ(player->vy, immune ? 0.f : -2.f);
    }
}

TEST_F(PlayerContactTest, EndingASprintExhaustsForWhatItUsed)
{
    // The rows fit 1.25 steps of exhaustion for each step used out of 240: 240 used gives 300, 40
    // used gives 50, and none used gives no effect at all.
    const struct {
        std::int32_t stepsLeft;
        int exhaustedSteps; // 0: none
    } cases[] = { { 0, 300 }, { 200, 50 }, { 240, 0 } };
    for (const auto& c : cases) {
        auto player = airbornePlayer();
        player->sprintTimer = c.stepsLeft;
        // Any entry will do here; it is there to show that ending the sprint empties the set, so
        // the next sprint can hit the same units again.
        player->stompHitUnits.insert(player.get());
        player->endSprint();
        EXPECT_EQ(player->sprintTimer, 0);
        EXPECT_TRUE(player->stompHitUnits.empty());
        const StatusEffect* exhausted = player->getStatusEffect(STATUS_EXHAUSTED);
        if (c.exhaustedSteps == 0) {
            EXPECT_EQ(exhausted, nullptr) << c.stepsLeft;
        } else {
            // Stops the test when the effect is missing, because the next line reads through the
            // pointer.
            ASSERT_NE(exhausted, nullptr) << c.stepsLeft;
            EXPECT_EQ(exhausted->duration, c.exhaustedSteps) << c.stepsLeft;
        }
    }
}

} // namespace
