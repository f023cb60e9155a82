/*
 * Checks what a player keeps, loses and resets when it is built, enters a level, moves on and
 * leaves, and also the out-of-play rule, the emote wheel and weapon changes. The fixture holds one
 * entity list that its levels share, so making another level carries the players, weapons and pets
 * already listed into it, and their setLevel does the work under test. Flags that setLevel reads,
 * such as the intermission flag, therefore have to be set before the list is bound. The
 * out-of-play and emote wheel tests skip level entry: they put a player on the stack and set its
 * fields directly.
 */
#include "../entity/EntityTestSupport.h"
#include "../support/LeaveWorld.h"
#include "../support/TempFolderTest.h"

#include "character/PetDog.h"
#include "combat/Weapon.h"
#include "entity/StatusEffect.h"
#include "level/Level.h"
#include "objects/Checkpoint.h"
#include "progression/Stats.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>

namespace {

class PlayerCoreTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first and its teardown last, so the level and its entities live
        // wholly inside the base fixture's lifetime.
        TempFolderTest::SetUp();
        level = makeLevel(0);
    }
    void TearDown() override
    {
        // Must happen here and not be left to the destructor: members are destroyed in reverse
        // order, so the level would go before the list of entities that refer to it.
        clearEntities();
        TempFolderTest::TearDown();
    }
    // The entities leave the world as the engine takes them out (a weapon lets go of its wielder then).
    void clearEntities()
    {
        leaveWorld(entities);
    }

    // A level over the test's entity list: binding the list enters every entity already in it.
    std::unique_ptr<Level> makeLevel(int levelType, bool intermission = false)
    {
        auto made = std::make_unique<Level>(1, 1, 12, 10, levelType);
        // Set before the list is bound, because binding runs setLevel on the entities in it, and
        // the player decides there what an intermission ends or counts.
        made->isIntermission = intermission;
        made->setEntities(&entities);
        return made;
    }

    // Class and position are filled in before addEntity, since entry already uses them: the
    // position becomes levelEntryPosition, here (40, 60). The list shares ownership with the
    // returned pointer, so the player outlives the caller's copy until the list is cleared.
    std::shared_ptr<TestPlayer> addPlayer(Level& into, std::int32_t playerClass = CLASS_KNIGHT)
    {
        auto player = std::make_shared<TestPlayer>(1);
        player->playerClass = playerClass;
        player->x = 40.f;
        player->y = 60.f;
        std::shared_ptr<Entity> base = player;
        into.addEntity(base);
        return player;
    }

    bool contains(const std::shared_ptr<Entity>& e) const
    {
        for (const auto& element : entities)
            if (element == e)
                return true;
        return false;
    }

    // Levels work on this list through a pointer, so it has to outlive their use of it; it is
    // declared before the level for that reason of destruction order.
    EntityList entities;
    std::unique_ptr<Level> level;
};

TEST(PlayerConstructionTest, StartsWithTheDefaultsOfANewCharacter)
{
    // A bare subclass that adds no state and only fills in the overrides, so the values checked
    // below come from Player's own constructor and not from a test helper.
    struct Made : Player {
        Made()
            : Player(nullptr, 24.f, 36.f, CLASS_MAGE, 3)
        {
        }
        void step() override { }
        void draw(sf::RenderTarget&) override { }
        void doCollision(const std::shared_ptr<Entity>&) override { }
    };
    auto p = std::make_shared<Made>();

    EXPECT_EQ(p->type, EntityType::PLAYER);
    EXPECT_EQ(p->width, 8.f);
    EXPECT_EQ(p->height, 12.f);
    EXPECT_EQ(p->playerClass, CLASS_MAGE);
    EXPECT_EQ(p->paletteIndex, 3);
    EXPECT_EQ(p->level, nullptr) << "the level argument is not kept";
    for (sf::Vector2f position : { p->levelEntryPosition, p->recordedPosition, p->slowTeleportDestination })
        EXPECT_EQ(position, sf::Vector2f(24.f, 36.f));
    EXPECT_EQ(p->team, 0);
    EXPECT_TRUE(p->networked);
    EXPECT_TRUE(p->onGround);
    EXPECT_FALSE(p->removeWhenDead) << "a dead player stays in the entity list";
    EXPECT_EQ(p->armor, 0);

    EXPECT_EQ(p->baseStats, std::vector<std::int32_t>(7, 0));
    EXPECT_EQ(p->bonusStats, std::vector<std::int32_t>(7, 0));
    EXPECT_EQ(p->stats, std::vector<std::int32_t>(7, 0));
    // With all seven stats at 0 the derived maximum is 50, and the refill brings hp up to that
    // same 50.
    EXPECT_EQ(p->maxHp, 50.f) << "the constructor derives the stats with a full refill";
    EXPECT_EQ(p->hp, 50.f);
    EXPECT_EQ(p->controlledSkills, std::vector<Skill*>(4, nullptr));
    EXPECT_TRUE(p->affinities.empty() && p->skills.empty());

    const PlayerPerks zero {};
    // Compares the whole record at once, so a perk added later is covered without a change here.
    // It is a comparison of bytes: padding has to be zero too, not just the fields.
    EXPECT_EQ(std::memcmp(&p->perks, &zero, sizeof(PlayerPerks)), 0);
    EXPECT_EQ(p->background.type, 0);
    EXPECT_TRUE(p->hasBackground(0));
    EXPECT_FALSE(p->hasBackground(30));

    // Members whose start is not zero.
    EXPECT_EQ(p->emoteSelection, -1);
    EXPECT_EQ(p->emoteSelection2, -1);
    EXPECT_EQ(p->emoteHover, -1);
    EXPECT_TRUE(p->controlsLocked);
    EXPECT_TRUE(p->freshSpawn);
    EXPECT_TRUE(p->canUseExits);
    EXPECT_TRUE(p->canTeleport);
    // This and lastDamageType hold their starting values until a final death is recorded; a death
    // the player comes back from leaves both as they are here.
    EXPECT_EQ(p->lastDamageSourceType, 126);
    EXPECT_EQ(p->lastDamageType, 7);
    EXPECT_EQ(p->skeletonDeathTimer, 60);
    EXPECT_EQ(p->experienceLevel, 1);
    EXPECT_EQ(p->lightRadius, 6);
    EXPECT_EQ(p->jumpSpeed, 3.5f);
    EXPECT_EQ(p->blockMeter, 70.f);
    EXPECT_EQ(p->castCooldownTime, 1);
    EXPECT_EQ(p->rageJumpcheckX, -1.f);
    EXPECT_EQ(p->weaponCycleTimer, -22);
    EXPECT_EQ(p->snapshotInterval, 5.f);
    EXPECT_EQ(p->meleeItemNetId, -1);
    EXPECT_TRUE(p->attackCounterUnsynced);
    EXPECT_TRUE(p->wasOnGround);
    EXPECT_TRUE(p->movedThisStep);
    EXPECT_TRUE(p->asceticVowIntact);
}

TEST_F(PlayerCoreTest, EnteringALevelBindsTheInventoryAndAFreshFistWeapon)
{
    // The fist's records, as the attack file gives them.
    struct FistRecords {
        FistRecords()
        {
            // The database is static state shared with other tests. It is emptied first because
            // emplace leaves an existing key untouched, so a leftover record would win over the
            // one added here. The destructor empties it again, also when a failed ASSERT returns
            // early.
            AttackScriptDatabase::clear();
            AttackScriptDatabase::AttackScript stab("player-stab");
            stab.keyframes.resize(1);
            AttackScriptDatabase::attackScripts().emplace(stab.name, stab);
            AttackScriptDatabase::weaponPropertiesMap().emplace("unarmed", WeaponProperties("unarmed"));
        }
        ~FistRecords() { AttackScriptDatabase::clear(); }
    } records;
    // The records have to exist by now: entering the level creates the fist, which takes its
    // script and properties from them.
    auto player = addPlayer(*level);

    // A second owner, so that the first fist can still be examined after the player has replaced
    // it.
    const std::shared_ptr<Weapon> fist = player->unarmedWeapon;
    ASSERT_NE(fist, nullptr);
    EXPECT_EQ(fist->getAttackScriptName(), "player-stab");
    ASSERT_NE(fist->weaponProperties, nullptr);
    EXPECT_EQ(fist->weaponProperties->name, "unarmed");
    EXPECT_TRUE(contains(fist));
    EXPECT_EQ(fist->parent, player);
    EXPECT_EQ(player->heldWeapons.size(), 1u) << "the fist is listed once among the player's weapons";
    EXPECT_EQ(player->currentWeapon, fist);
    EXPECT_EQ(player->currentWeaponItem, nullptr);
    EXPECT_EQ(fist->team, 0);
    EXPECT_FALSE(fist->networked) << "a weapon is never replicated by itself: its wielder's copy replays it";
    EXPECT_EQ(player->inventory.owner.lock(), player);
    EXPECT_EQ(player->levelEntryPosition, sf::Vector2f(40.f, 60.f));

    // Entering again replaces the fist weapon.
    player->setLevel(level.get());
    // The same level is passed again, yet the entry is not skipped: the old fist is marked dead
    // and a new one takes its place as the current weapon.
    EXPECT_TRUE(fist->dead);
    ASSERT_NE(player->unarmedWeapon, fist);
    EXPECT_EQ(player->currentWeapon, player->unarmedWeapon);
    EXPECT_FALSE(player->unarmedWeapon->dead);
}

TEST_F(PlayerCoreTest, AClientKeepsItsOwnFistWeapon)
{
    // Set before the player enters, because the fist takes over the level's side during the entry.
    level->isClientSide = true;
    auto player = addPlayer(*level);
    ASSERT_NE(player->unarmedWeapon, nullptr);
    EXPECT_TRUE(player->unarmedWeapon->isClientSide);
    EXPECT_FALSE(player->unarmedWeapon->networked);
}

TEST_F(PlayerCoreTest, ARangerGetsADogOnceAndTakesItAlong)
{
    // Counts by type through the whole list, so a surplus dog would show even though petDog can
    // point to just one.
    auto dogsInLevel = [this] {
        int n = 0;
        for (const auto& e : entities)
            n += e->type == EntityType::PET_DOG ? 1 : 0;
        return n;
    };
    auto knight = addPlayer(*level, CLASS_KNIGHT);
    EXPECT_EQ(knight->petDog, nullptr);

    auto ranger = addPlayer(*level, CLASS_RANGER);
    ranger->perks.roarEnabled = true;
    // addPlayer has already entered the ranger once, so this is a second entry. It has to refresh
    // the dog's copy of the perks, changed in between, without adding another dog.
    ranger->setLevel(level.get());
    const std::shared_ptr<PetDog> dog = ranger->petDog;
    ASSERT_NE(dog, nullptr);
    EXPECT_EQ(dogsInLevel(), 1);
    EXPECT_TRUE(contains(dog));
    EXPECT_EQ(dog->owner.lock(), ranger);
    EXPECT_FLOAT_EQ(dog->getCenterX(), ranger->getCenterX());
    EXPECT_TRUE(dog->ownerPerks.roarEnabled) << "the perk record is copied into the dog";

    // The next level: the same dog, back on its feet, centred on its owner, with the perks as they are now.
    dog->dead = true;
    ranger->x = 100.f;
    ranger->y = 20.f;
    ranger->perks.berserkLevel = 2;
    // Making the level is the whole move: binding the shared list enters ranger and dog alike.
    // Position and perks were changed beforehand, so a dog left where it stood or with its old
    // copy would fail the checks.
    auto next = makeLevel(1);
    EXPECT_EQ(ranger->petDog, dog);
    EXPECT_EQ(dogsInLevel(), 1);
    EXPECT_EQ(dog->level, next.get());
    EXPECT_FALSE(dog->dead);
    EXPECT_FLOAT_EQ(dog->getCenterX(), ranger->getCenterX());
    EXPECT_FLOAT_EQ(dog->getCenterY(), ranger->getCenterY());
    EXPECT_EQ(dog->ownerPerks.berserkLevel, 2);
}

TEST_F(PlayerCoreTest, AnIntermissionEndsTimedEffectsButRegenerationPoisonAndDeath)
{
    auto player = addPlayer(*level);
    struct Case {
        int type;
        int duration;
        bool permanent;
        bool kept;
    };
    // The two regeneration rows differ in the permanent flag alone: the timed one is kept and the
    // permanent one ends, so the type by itself does not save an effect.
    const Case cases[] = {
        { STATUS_BURNING, 300, false, false },
        { STATUS_SPEEDY, 300, false, false },
        { STATUS_STRENGTH, 300, true, false },
        { STATUS_REGENERATION, 300, false, true },
        { STATUS_POISONED, 300, false, true },
        { STATUS_DEAD, 300, false, true },
        { STATUS_REGENERATION, 300, true, false },
    };
    std::vector<StatusEffect*> made;
    for (const Case& c : cases) {
        // Put straight into the list instead of going through inflictStatusEffect, so that each
        // row has its own instance, even where a type occurs twice.
        player->statusEffects.push_back(std::make_unique<StatusEffect>(player, c.type, c.duration, 1.f));
        player->statusEffects.back()->permanent = c.permanent;
        // The raw pointer stays good while the list grows, since only the unique_ptr moves and not
        // the effect. Reading it after the level change relies on setLevel marking effects as
        // ended and leaving them in the list.
        made.push_back(player->statusEffects.back().get());
    }
    // Nonzero starting values, so that the reset to 0 in the intermission can be seen.
    player->chaosTimer = 40;
    player->chaosCount = 3;
    player->bonfireRestUsed = true;
    player->background.type = 30;

    auto intermission = makeLevel(9, true);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(made[i]->ended, !cases[i].kept) << "case " << i;
    EXPECT_EQ(player->chaosTimer, 0);
    EXPECT_EQ(player->chaosCount, 0);
    EXPECT_EQ(player->wallMeatAttempts, 5);
    EXPECT_TRUE(player->bonfireRestUsed);

    // An ordinary floor: the bonfire may be used again and the chaos clock restarts.
    auto floor = makeLevel(1);
    EXPECT_FALSE(player->bonfireRestUsed);
    EXPECT_EQ(player->wallMeatAttempts, 0);
    // Only bounds are checked: a timer from 600 to 3600 and a count from 5 to 12 pass, ends
    // included.
    EXPECT_GE(player->chaosTimer, 600);
    EXPECT_LE(player->chaosTimer, 3600);
    EXPECT_GE(player->chaosCount, 5);
    EXPECT_LE(player->chaosCount, 12);
}

TEST_F(PlayerCoreTest, EffectsWhoseEndLeavesAnotherEndSafelyInTheIntermission)
{
    // Berserk and Sugar Rush leave the player Exhausted, Cold Burning leaves it Frozen: ending them adds to the
    // list being walked. What they leave ends there too.
    struct Case {
        int type;
        int leaves;
    };
    for (const Case c : { Case { STATUS_BERSERK, STATUS_EXHAUSTED }, Case { STATUS_SUGAR_RUSH, STATUS_EXHAUSTED },
             Case { STATUS_COLD_BURNING, STATUS_FROZEN } }) {
        SCOPED_TRACE(c.type);
        // The old level is destroyed by the assignment that follows, so the entities of the
        // previous case have to be out of it first.
        clearEntities();
        level = makeLevel(0);
        auto player = addPlayer(*level);
        player->inflictStatusEffect(c.type, 600, 1.f, nullptr);
        // The control: a timed regeneration has to survive, which shows that the effects are ended
        // selectively and the list is not simply wiped.
        player->inflictStatusEffect(STATUS_REGENERATION, 600, 1.f, nullptr);
        ASSERT_TRUE(player->hasStatusEffect(c.type));
        auto intermission = makeLevel(9, true);
        EXPECT_FALSE(player->hasStatusEffect(c.type));
        EXPECT_FALSE(player->hasStatusEffect(c.leaves));
        // Traced for the third case: ending Cold Burning adds Frozen, and Frozen has to be ended
        // in its turn, or the player would stand in the intermission with this flag still set.
        EXPECT_FALSE(player->frozen);
        EXPECT_TRUE(player->hasStatusEffect(STATUS_REGENERATION));
        // Out of the world before the intermission they stand in goes (a leaving ice shard tells its level).
        clearEntities();
    }
}

TEST_F(PlayerCoreTest, MortalFloorsCountOnlyForALivingCharacterReachingAnIntermission)
{
    auto player = addPlayer(*level);
    player->mortalCount = 1;
    const int before = Stats::getInteger("mortality_floors");
    // Set apart from the saved statistic to tell two ways of counting from each other. With before
    // at 0, the player's count goes from 5 to 6 and the statistic must read 6 as well; a statistic
    // that merely added one to itself would read 1.
    player->mortalFloors = before + 5;

    auto intermission = makeLevel(9, true);
    EXPECT_EQ(player->mortalFloors, before + 6);
    EXPECT_EQ(Stats::getInteger("mortality_floors"), before + 6);
    EXPECT_TRUE(logContains("Player::setLevel: NEW FLOOR:0 NEW ACT:9"));

    // A skeleton counts nothing.
    player->isSkeleton = true;
    // Repeats the entry into the same intermission with just the skeleton flag changed, so an
    // unchanged count is down to that flag.
    player->setLevel(intermission.get());
    EXPECT_EQ(player->mortalFloors, before + 6);
}

TEST_F(PlayerCoreTest, LeavingDropsEveryLinkIntoTheOldLevel)
{
    auto player = addPlayer(*level);
    const std::shared_ptr<Weapon> fist = player->unarmedWeapon;
    auto thing = std::make_shared<TestEntity>();
    auto unit = std::make_shared<TestUnit>();
    player->touchingChest = thing;
    player->touchingShrine = thing;
    player->touchingExit = thing;
    player->itemsInReach.push_back(thing);
    player->platformRef = thing;
    player->checkpoint = std::make_shared<Checkpoint>(0.f, 0.f);
    player->boppedUnit = unit;
    player->castTarget = unit;
    // The set holds bare pointers that keep no unit alive, so entries left over from the old level
    // could dangle.
    player->stompHitUnits.insert(unit.get());
    player->pendingStatusEffects.push_back(std::make_unique<StatusEffect>(player, STATUS_BURNING, 10, 1.f));
    player->hidden = true;
    player->actionsLocked = true;
    player->isHoldingLedge = true;

    // A null level means leaving without entering another. The links checked below were filled
    // beforehand, since one that was null all along would pass without proving anything.
    player->setLevel(nullptr);
    EXPECT_TRUE(fist->dead);
    EXPECT_EQ(player->unarmedWeapon, nullptr);
    EXPECT_EQ(player->currentWeapon, nullptr);
    EXPECT_EQ(player->touchingChest, nullptr);
    EXPECT_EQ(player->touchingExit, nullptr);
    EXPECT_TRUE(player->itemsInReach.empty());
    EXPECT_EQ(player->platformRef, nullptr);
    EXPECT_EQ(player->checkpoint, nullptr);
    EXPECT_EQ(player->boppedUnit, nullptr);
    EXPECT_EQ(player->castTarget, nullptr);
    EXPECT_TRUE(player->stompHitUnits.empty());
    EXPECT_TRUE(player->pendingStatusEffects.empty());
    EXPECT_EQ(player->touchingShrine, thing) << "the shrine touched stays";
    EXPECT_FALSE(player->hidden);
    EXPECT_FALSE(player->actionsLocked);
    EXPECT_FALSE(player->isHoldingLedge);
    EXPECT_EQ(player->downedPressCount, 1);
}

TEST_F(PlayerCoreTest, AClientsWraithComesBackAsASkeleton)
{
    level->isClientSide = true;
    auto player = addPlayer(*level);
    player->isSpectatingWraith = true;
    player->setLevel(nullptr);
    EXPECT_TRUE(player->isSkeleton);
    EXPECT_FALSE(player->isSpectatingWraith);
    EXPECT_TRUE(logContains("Player::setLevel: clientSide && isSpectatingWraith"));

    // On the server a wraith stays one.
    auto server = makeLevel(0);
    server->isServerSide = true;
    auto other = addPlayer(*server);
    other->isSpectatingWraith = true;
    other->setLevel(nullptr);
    EXPECT_FALSE(other->isSkeleton);
    EXPECT_TRUE(other->isSpectatingWraith);
}

TEST(PlayerLevelBindingTest, APlayerNotOwnedBySharedPointerCannotEnterALevel)
{
    EntityList entities;
    Level level(1, 1, 8, 8, 0);
    level.setEntities(&entities);
    // No shared_ptr owns a player on the stack. On entry a player hands itself on as a shared
    // pointer, for instance as the inventory's owner and the fist's parent, and asking for one
    // here throws. Players meant for a level have to come from make_shared.
    TestPlayer player(0);
    EXPECT_THROW(player.setLevel(&level), std::bad_weak_ptr);
}

TEST(PlayerOutOfPlayTest, DeadWithNoWayBackOrWatchingAsAWraith)
{
    struct Case {
        const char* name;
        bool server, reportedDead, dead, keepsDead, wraith;
        int reincarnations, holy;
        bool revivePending;
        bool expected;
    };
    // Away from the server, a wraith is out of play, and so is a dead player with no reincarnation
    // of either kind, no pending revival and a level that does not keep its dead. A holy count of
    // -1 is no way back, so the test has to be for more than 0 and not for nonzero. On the server
    // the reported death decides: the last row is dead and a wraith, yet still in play.
    const Case cases[] = {
        { "alive", false, false, false, false, false, 0, 0, false, false },
        { "alive wraith", false, false, false, false, true, 0, 0, false, true },
        { "dead, no way back", false, false, true, false, false, 0, 0, false, true },
        { "dead with a reincarnation", false, false, true, false, false, 1, 0, false, false },
        { "dead with a holy reincarnation", false, false, true, false, false, 0, 1, false, false },
        { "dead, holy count driven below zero", false, false, true, false, false, 0, -1, false, true },
        { "dead, revival under way", false, false, true, false, false, 0, 0, true, false },
        { "dead where the dead stay", false, false, true, true, false, 0, 0, false, false },
        { "server: reported dead", true, true, false, false, false, 0, 0, false, true },
        { "server: dead but not reported", true, false, true, false, true, 0, 0, false, false },
    };
    for (const Case& c : cases) {
        Level level(1, 1, 8, 8, 0);
        level.keepsDeadPlayers = c.keepsDead;
        TestPlayer player(0);
        // Assigned directly, because setLevel would throw for a player on the stack; the rule
        // needs the level just for keepsDeadPlayers.
        player.level = &level;
        player.isServerSide = c.server;
        player.reportedDead = c.reportedDead;
        player.dead = c.dead;
        player.isSpectatingWraith = c.wraith;
        player.reincarnateCount = c.reincarnations;
        player.holyReincarnations = c.holy;
        player.revivePending = c.revivePending;
        EXPECT_EQ(player.isOutOfPlay(), c.expected) << c.name;
    }
}

TEST(PlayerEmoteWheelTest, TheWheelFadesInThenTheHighlightFollowsTheSelection)
{
    TestPlayer player(0);
    player.emoteCooldown = 2;
    player.emoteTimer = 1;
    // One call takes both counters down by one, 2 to 1 and 1 to 0. The second call below shows
    // that the timer stops at 0 and does not go negative.
    player.stepEmoteWheel();
    EXPECT_EQ(player.emoteCooldown, 1);
    EXPECT_EQ(player.emoteTimer, 0);
    EXPECT_EQ(player.emoteWheelAlpha, 0.f) << "a closed wheel does not fade in";
    player.stepEmoteWheel();
    EXPECT_EQ(player.emoteTimer, 0);

    player.emoteWheelOpen = true;
    player.emoteSelection = 2;
    int steps = 0;
    // The limit of 100 steps keeps a wheel that never becomes opaque from hanging the test; the
    // check after the loop then fails instead. That check is for exactly 1, so the fade has to end
    // on the limit and not overshoot it.
    while (player.emoteWheelAlpha < 1.f && steps < 100) {
        player.stepEmoteWheel();
        ++steps;
    }
    EXPECT_EQ(player.emoteWheelAlpha, 1.f);
    EXPECT_EQ(player.emoteHoldSteps, 0) << "nothing is held while the wheel fades in";

    player.stepEmoteWheel();
    player.stepEmoteWheel();
    // The step that completes the fade is not counted; the two after it are.
    EXPECT_EQ(player.emoteHoldSteps, 2);
    EXPECT_GT(player.emoteHighlight, 0.5f);

    // No selection: a third off per step, exactly 0 below 0.001.
    player.emoteSelection = -1;
    float previous = player.emoteHighlight;
    player.stepEmoteWheel();
    EXPECT_FLOAT_EQ(player.emoteHighlight, previous * 0.6666666f);
    EXPECT_EQ(player.emoteHoldSteps, 0);
    // Even from a highlight of 1, 18 steps at two thirds each bring it to about 0.0007, below the
    // 0.001 limit, so 40 are ample. Without the cut to 0 a remainder of about 0.00000009 would be
    // left and the exact comparison would fail.
    for (int i = 0; i < 40; ++i)
        player.stepEmoteWheel();
    EXPECT_EQ(player.emoteHighlight, 0.f);
}

TEST_F(PlayerCoreTest, ChangingWeaponsOnAClientRetiresTheOldItemWeapon)
{
    level->isClientSide = true;
    auto player = addPlayer(*level);
    auto sword = std::make_shared<Weapon>("player-swing", "sword");
    auto item = std::make_shared<TestItem>();
    player->carriedWeaponValue = 0.75f;

    player->setCurrentWeapon(sword, item);
    EXPECT_EQ(player->currentWeapon, sword);
    EXPECT_EQ(player->currentWeaponItem, item);
    EXPECT_TRUE(contains(sword)) << "an item's weapon joins the level";
    EXPECT_TRUE(sword->locallyControlled);
    EXPECT_FALSE(player->unarmedWeapon->dead) << "the fist weapon is kept for later";
    EXPECT_EQ(player->carriedWeaponValue, 0.f) << "a script without the keep flag resets the carried value";

    auto bow = std::make_shared<Weapon>("player-bow", "bow");
    bow->keepsValue = true;
    player->carriedWeaponValue = 0.5f;
    // Puts the sword in mid-swing, so that the change has to stop the attack as well as retire the
    // weapon. Unlike the fist, an item's weapon is marked dead once it is replaced.
    sword->attacking = true;
    player->setCurrentWeapon(bow, item);
    EXPECT_TRUE(sword->dead);
    EXPECT_FALSE(sword->attacking);
    // The bow has the keep flag, so the 0.5 is handed over to it; the sword, without the flag, had
    // the player's 0.75 reset to 0.
    EXPECT_EQ(bow->carriedValue, 0.5f);

    // The same weapon again changes nothing.
    player->carriedWeaponValue = 0.25f;
    // The null item makes an early return visible: had the change been carried out, the item would
    // have been replaced by null.
    player->setCurrentWeapon(bow, nullptr);
    EXPECT_EQ(player->currentWeaponItem, item);
    EXPECT_EQ(player->carriedWeaponValue, 0.25f);
}

} // namespace
