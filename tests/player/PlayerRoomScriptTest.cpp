// Room scripts meet the real player: the tutorial's triggers over the built-in world fire on what the player has
// learned and holds, the movement and menu tests of a trigger follow a player driven through its controls, and
// the rune orbs the level counts and takes are the ones in the players' hands and grids.
#include "player/Player.h"

#include "PlayerLevelTest.h"

#include "combat/Skill.h"
#include "combat/Weapon.h"
#include "entity/EntityHandler.h"
#include "entity/EntityTestSupport.h"
#include "entity/bvhTree.h"
#include "game/GameEngine.h"
#include "game/Kinds.h"
#include "game/PlayerMenus.h"
#include "items/Item.h"
#include "level/Condition.h"
#include "level/Level.h"
#include "level/TileGridSupport.h"
#include "level/Trigger.h"
#include "levelgen/BuiltInWorld.h"
#include "levelgen/LevelGenerator.h"
#include "player/PlayerSetup.h"
#include "ui/PlayerMenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// An item of a kind, as the player's grid holds it.
struct KindItem : TestItem {
    explicit KindItem(std::int32_t kind)
        : itemType(kind)
    {
    }
    std::int32_t getItemType() const override { return itemType; }
    std::int32_t itemType;
};

Condition leaf(int type)
{
    Condition condition;
    condition.type = type;
    return condition;
}

// Touching a player and the test.
Condition playerAnd(int type)
{
    Condition condition;
    condition.type = Condition::AND;
    condition.subConditions = { leaf(Condition::TOUCHING_PLAYER), leaf(type) };
    return condition;
}

class PlayerRoomScriptTest : public PlayerLevelTest {
protected:
    void pass(int steps)
    {
        for (int i = 0; i < steps; ++i)
            PlayerLevelTest::pass();
    }
    // Puts a loose item of the kind into the player's grid, as a pick-up does.
    static std::shared_ptr<KindItem> give(Player& player, std::int32_t kind)
    {
        auto item = std::make_shared<KindItem>(kind);
        EXPECT_TRUE(player.inventory.pickUp(item, 0, 0, -1, -1));
        return item;
    }
    // The trigger of the level that tests the touching player for exactly this: an AND of TOUCHING_PLAYER and a
    // plain (not negated) test of the type.
    std::shared_ptr<Trigger> watching(int type) const
    {
        for (const std::shared_ptr<Entity>& entity : entities) {
            auto trigger = std::dynamic_pointer_cast<Trigger>(entity);
            if (!trigger || trigger->condition.type != Condition::AND)
                continue;
            const std::vector<Condition>& tests = trigger->condition.subConditions;
            // The lesson's own test second; any further tests keep it from showing beside another lesson.
            if (tests.size() >= 2 && tests[0].type == Condition::TOUCHING_PLAYER && tests[1].type == type
                && !tests[1].negation && !trigger->condition.negation)
                return trigger;
        }
        return nullptr;
    }
};

// The tutorial's lessons on a learned book, affinity points, a sword in hand and a bow with and without arrows:
// each trigger stays quiet for a fresh knight standing in it and fires once the player has what it looks for.
TEST_F(PlayerRoomScriptTest, TheTutorialsTriggersFireOnWhatThePlayerLearnedAndHolds)
{
    LevelGenerator generator;
    generator.roomDatabase = &builtInWorld();
    level = generator.generateTutorialLevel(entities);
    ASSERT_NE(level, nullptr);

    struct Lesson {
        const char* what;
        int condition;
        int column; // tiles right of the trigger's left edge where the player drops in
        std::function<void(Player&)> teach;
    };
    const Lesson lessons[] = {
        { "learned book", Condition::TUTORIAL_PLAYER_LEARNED_BOOK, 3,
            [](Player& p) { p.addSkill(std::make_unique<Skill>(Trigger::SKILL_FIREBALL), false); } },
        { "affinity points", Condition::TUTORIAL_PLAYER_HAS_AFFINITYPOINTS, 3, [](Player& p) { p.levelUp(1); } },
        { "sword in hand", Condition::TUTORIAL_PLAYER_EQUIPPED_SWORD, 0,
            [this](Player& p) {
                // The sword on the floor is taken up (its lesson and this one never show together), and one is
                // wielded.
                for (const std::shared_ptr<Entity>& entity : entities)
                    if (const auto item = std::dynamic_pointer_cast<Item>(entity); item && item->isFree())
                        item->pickUp(std::static_pointer_cast<Player>(p.shared_from_this()), true);
                p.setCurrentWeapon(std::make_shared<Weapon>("player-swing", "Broad Sword"),
                    std::make_shared<KindItem>(Trigger::ITEM_BROAD_SWORD));
            } },
    };
    for (const Lesson& lesson : lessons) {
        SCOPED_TRACE(lesson.what);
        const std::shared_ptr<Trigger> trigger = watching(lesson.condition);
        ASSERT_NE(trigger, nullptr);
        std::shared_ptr<Player> player = newPlayer(trigger->x + 16.f * static_cast<float>(lesson.column), trigger->y);
        pass(60);
        ASSERT_TRUE(player->onGround);
        EXPECT_FALSE(trigger->fired);
        lesson.teach(*player);
        pass(2);
        EXPECT_TRUE(trigger->fired);
        player->dead = true;
        player->removeWhenDead = true;
        pass(2);
        EXPECT_FALSE(trigger->fired);
    }
}

// The bow lesson on the shelf: "a bow needs arrows" shows while the bow in hand has none, "shoot" once it has.
TEST_F(PlayerRoomScriptTest, TheTutorialsBowLessonsFollowTheArrowsInTheGrid)
{
    LevelGenerator generator;
    generator.roomDatabase = &builtInWorld();
    level = generator.generateTutorialLevel(entities);
    ASSERT_NE(level, nullptr);
    std::shared_ptr<Trigger> needsArrows;
    std::shared_ptr<Trigger> shoot;
    for (const std::shared_ptr<Entity>& entity : entities) {
        auto trigger = std::dynamic_pointer_cast<Trigger>(entity);
        if (!trigger || trigger->condition.subConditions.size() != 3)
            continue;
        const Condition& last = trigger->condition.subConditions[2];
        if (last.type == Condition::TUTORIAL_PLAYER_HAS_ARROWS)
            (last.negation ? needsArrows : shoot) = trigger;
    }
    ASSERT_TRUE(needsArrows && shoot);

    // On the shelf by the bow: it needs arrows; once it has them that lesson goes, and the shooting lesson shows
    // on the walkway the party takes after the shop (one lesson at a time).
    std::shared_ptr<Player> player = newPlayer(needsArrows->x + 16.f, needsArrows->y);
    player->setCurrentWeapon(
        std::make_shared<Weapon>("player-bow", "Short Bow"), std::make_shared<KindItem>(Trigger::ITEM_SHORT_BOW));
    pass(60);
    ASSERT_TRUE(player->onGround);
    EXPECT_TRUE(needsArrows->fired);
    EXPECT_FALSE(shoot->fired);
    give(*player, 3);
    pass(2);
    EXPECT_FALSE(needsArrows->fired);
    EXPECT_FALSE(shoot->fired);
    player->x = shoot->x + 16.f;
    player->y = shoot->y;
    pass(60);
    EXPECT_TRUE(shoot->fired);
}

// The movement and menu tests of a trigger over a small cave, each with a player driven through its controls or
// given the state its menu or a bonfire would give it. Without the state the trigger stays quiet.
TEST_F(PlayerRoomScriptTest, MovementAndMenuTestsFollowThePlayer)
{
    GameEngine engine; // its menus register how a menu is read
    struct Case {
        const char* what;
        int condition;
        std::vector<std::string> cave;
        float x, y;
        int settleSteps; // steps before the act begins, the controls let go
        std::function<void(Player&)> act; // once per step, before the entity pass
    };
    const std::vector<std::string> flat = { "##########", "#........#", "#........#", "#........#", "##########" };
    const std::vector<std::string> ladder
        = { "##########", "#....H...#", "#....H...#", "#....H...#", "#....H...#", "##########" };
    const std::vector<std::string> cliff
        = { "##########", "#........#", "#........#", "###......#", "###......#", "###......#", "##########" };
    const auto menuTab = [&engine](int tab) {
        return [&engine, tab](Player& p) {
            PlayerMenu& menu = *engine.playerMenus[0];
            if (!p.playerMenu)
                p.setPlayerMenu(engine.playerMenus[0]);
            menu.creationMode = false;
            menu.isOpen = true;
            // Set directly: the tab switch passes over the spells tab of a player without spells.
            menu.currentTab = tab;
        };
    };
    const Case cases[] = {
        { "climbing", Condition::PLAYER_CLIMBING, ladder, 84.f, 60.f, 30,
            [](Player& p) {
                p.beginControlStep();
                p.heldUp = true;
                p.upHeld();
            } },
        // Falling beside the wall while holding toward it, the player catches the ledge.
        { "hanging", Condition::PLAYER_HANGING, cliff, 50.f, 36.f, 2,
            [](Player& p) {
                p.beginControlStep();
                p.heldLeft = true;
                p.moveHorizontal(true);
            } },
        { "walking slowly", Condition::PLAYER_WALKING_SLOW, flat, 40.f, 36.f, 30,
            [](Player& p) {
                p.beginControlStep();
                p.heldWalk = true;
                p.walkHeld();
                p.heldRight = true;
                p.moveHorizontal(false);
            } },
        { "sitting at a bonfire", Condition::PLAYER_SITTING, flat, 40.f, 36.f, 30,
            [](Player& p) { p.atBonfire = true; } },
        { "menu open", Condition::PLAYER_MENU_OPEN, flat, 40.f, 36.f, 30, menuTab(2) },
        { "inventory tab", Condition::PLAYER_TAB_INVENTORY, flat, 40.f, 36.f, 30, menuTab(0) },
        { "skills tab", Condition::PLAYER_TAB_SKILLS, flat, 40.f, 36.f, 30, menuTab(1) },
        { "affinities tab", Condition::PLAYER_TAB_AFFINITIES, flat, 40.f, 36.f, 30, menuTab(3) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        release();
        engine.playerMenus[0]->isOpen = false;
        engine.playerMenus[0]->currentTab = 0;
        level = makeTileLevel(c.cave);
        level->setEntities(&entities);
        auto trigger = std::make_shared<Trigger>(0.f, 0.f);
        trigger->width = 16.f * static_cast<float>(level->width);
        trigger->height = 16.f * static_cast<float>(level->height);
        trigger->condition = playerAnd(c.condition);
        std::shared_ptr<Entity> entity = trigger;
        level->addEntity(entity);
        std::shared_ptr<Player> player = newPlayer(c.x, c.y);
        // The player settles: the test does not hold yet.
        for (int i = 0; i < c.settleSteps; ++i) {
            player->beginControlStep();
            pass(1);
        }
        EXPECT_FALSE(trigger->fired);
        bool fired = false;
        for (int i = 0; i < 40 && !fired; ++i) {
            c.act(*player);
            pass(1);
            fired = trigger->fired;
        }
        EXPECT_TRUE(fired);
    }
}

// The level's rune orb rules over real players: a party holding none does not hold them all; orbs carried
// between the players do; the final boss's taking empties the grids, the flags and the stats they gave.
TEST_F(PlayerRoomScriptTest, TheLevelCountsAndTakesTheOrbsThePlayersCarry)
{
    level = makeTileLevel({ "..........", "..........", "..........", "##########" });
    level->setEntities(&entities);
    std::vector<std::shared_ptr<Player>> slots = { newPlayer(20.f, 20.f), nullptr, newPlayer(60.f, 20.f) };
    level->players = { [&slots] { return slots.size(); },
        [&slots](std::size_t i) { return std::static_pointer_cast<Unit>(slots.at(i)); } };

    EXPECT_EQ(slots[0]->getRuneOrbFlags(), std::vector<bool>(4, false));
    EXPECT_FALSE(level->playersHoldAllRuneOrbs());

    // Orbs 0 and 1 with the first player, 2 and 3 with the other; each in the grid and flagged, as a pick-up
    // leaves them.
    const std::int32_t intelligence = slots[0]->getStat(5);
    for (int orb = 0; orb < 4; ++orb) {
        Player& carrier = *slots[orb < 2 ? 0 : 2];
        give(carrier, 218 + orb);
        carrier.runeOrbs.resize(4, false);
        carrier.runeOrbs[static_cast<std::size_t>(orb)] = true;
        carrier.updateStats(false, false);
        EXPECT_EQ(level->playersHoldAllRuneOrbs(), orb == 3) << orb;
    }
    EXPECT_EQ(slots[0]->getStat(5), intelligence + 2);
    pass(40); // the orbs circle their carriers
    const std::vector<sf::Vector2f> places = level->getRuneOrbWorldLocations();
    ASSERT_EQ(places.size(), 4u);
    EXPECT_EQ(places[0], slots[0]->getCenter() + slots[0]->runeOrbOffsets[0]);
    EXPECT_EQ(places[3], slots[2]->getCenter() + slots[2]->runeOrbOffsets[3]);
    EXPECT_NE(slots[2]->runeOrbOffsets[3], sf::Vector2f(0.f, 0.f));

    std::shared_ptr<Item> first = slots[0]->inventory.findItemOfType(218);
    level->destroyPlayersRuneOrbs();
    for (const std::shared_ptr<Player>& player : slots) {
        if (!player)
            continue;
        EXPECT_EQ(player->getRuneOrbFlags(), std::vector<bool>(4, false));
        for (int type = 218; type <= 221; ++type)
            EXPECT_FALSE(player->inventory.hasItemOfType(type)) << type;
    }
    EXPECT_TRUE(first->dead);
    EXPECT_TRUE(first->owner.expired());
    EXPECT_EQ(slots[0]->getStat(5), intelligence);
    EXPECT_FALSE(level->playersHoldAllRuneOrbs());
    // Nothing more to take.
    EXPECT_FALSE(slots[0]->destroyInventoryItemOfType(218));
}

} // namespace
