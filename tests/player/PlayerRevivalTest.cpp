// How a dead player comes back: the plain and the full revival and where it returns, the skeleton form's
// collapse and reassembly, and the party's graves turning the fallen into skeletons and back.

#include "combat/Skill.h"
#include "entity/StatusEffect.h"
#include "game/EngineTestSupport.h"
#include "items/EquipWorld.h"
#include "items/ItemAttribute.h"
#include "objects/Checkpoint.h"
#include "objects/Grave.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Exercises revival at two levels. The first fixture kills a player in a one-player room by
// writing his death state directly, then either calls revive itself or steps the world until a
// worn item or a press brings him back. The second fixture seats two players in a GameEngine and
// calls its grave and game-over updates by hand, in that order, because the second undoes the
// skeleton form the first one gives. Sounds are recorded through a hook on the level, so a rebuilt
// room needs the hook installed again.
constexpr std::int32_t KERCHIEF = 107; // worn at the neck
constexpr std::int32_t WOODEN_HELM = 123;
// Index of vitality in the player's bonusStats.
constexpr std::size_t VIT = 2;

class PlayerRevivalTest : public EquipWorldTest {
protected:
    // A new room and player; the level's sound events are noted instead of made.
    void fresh()
    {
        restart();
        sounds.clear();
        // The hook returns an empty pointer, so no sound entity joins the room and a test can
        // compare the names alone.
        world->level->makeSoundEvent = [this](const std::string& name, sf::Vector2f, std::uint8_t) {
            sounds.push_back(name);
            return std::shared_ptr<Entity>();
        };
        player->updateStats(true, false);
    }
    // A neck item that carries a reincarnation, worn.
    std::shared_ptr<Item> wearAnkh(bool cursed)
    {
        // The attribute has to be on the item before it is put on: the stepping test expects
        // reincarnateCount to be 1 as soon as this helper returns.
        auto item = give(KERCHIEF, cursed);
        item->addAttribute(ItemAttribute { ATTRIBUTE_REINCARNATE, 1.f });
        use(item);
        EXPECT_EQ(inventory().equipment[EQUIP_NECK], item);
        return item;
    }
    // Sets each field that revive is expected to clear to a non-zero or true value, so the later
    // checks cannot pass on defaults. The position is left alone, which lets the caller read where
    // the player fell afterwards.
    void fall()
    {
        player->dead = true;
        player->hp = 0.f;
        player->deadTimer = 150;
        player->revivePending = true;
        player->reviveCounter = 120;
        player->controlsLocked = true;
        player->stunned = true;
    }
    Skill* currentSkill() const
    {
        // A negative index turns into a huge unsigned one, so the bounds test below also covers
        // "no skill selected" and gives null.
        const auto index = static_cast<std::size_t>(player->currentSkill);
        return index < player->skills.size() ? player->skills[index].get() : nullptr;
    }

    std::vector<std::string> sounds;
};

TEST_F(PlayerRevivalTest, TheRevivalTakesTheFirstWayBackThatApplies)
{
    // Health and Place values index the expected and places arrays further down, so their order
    // must match those arrays.
    enum Health { THIRD, HALF, ONE, WHOLE };
    enum Place { STAYS, AT_CHECKPOINT, AT_START };
    struct Case {
        const char* what;
        bool full;
        int ankh; // 0 none, 1 worn, 2 worn and cursed
        bool checkpoint;
        bool keepsDead;
        std::int32_t holy;
        Health health;
        Place place;
        std::int32_t holyLeft;
        std::int32_t vitalityLost;
    };
    // Each row leaves the later ways back available to show which one wins. The worn item beats
    // the checkpoint, the checkpoint beats a level that keeps its dead, and a holy reincarnation
    // is spent only when none of those apply. The plain row offers all of them and uses none.
    const Case cases[] = {
        { "plain", false, 1, true, true, 2, THIRD, STAYS, 2, 0 },
        { "reincarnation item", true, 1, true, true, 1, HALF, STAYS, 1, 0 },
        { "cursed reincarnation item", true, 2, true, true, 1, ONE, STAYS, 1, 0 },
        { "checkpoint", true, 0, true, true, 1, WHOLE, AT_CHECKPOINT, 1, 0 },
        { "level keeps dead players", true, 0, false, true, 1, WHOLE, AT_START, 1, 0 },
        { "holy reincarnation", true, 0, false, false, 2, HALF, STAYS, 1, 2 },
        { "holy reincarnation reported with none left", true, 0, false, false, 0, HALF, STAYS, 0, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        std::shared_ptr<Item> ankh = c.ankh != 0 ? wearAnkh(c.ankh == 2) : nullptr;
        auto checkpoint = std::make_shared<Checkpoint>(112.f, 64.f);
        if (c.checkpoint)
            player->checkpoint = checkpoint;
        world->level->keepsDeadPlayers = c.keepsDead;
        // Column 3, row 5 in tiles, which is where the AT_START place below comes from.
        world->level->entrances = { sf::Vector2i(3, 5) };
        player->holyReincarnations = c.holy;
        const std::int32_t vitality = player->bonusStats[VIT];
        // Read after the item is on, so any difference later comes from the revival alone.
        const float maxHpBefore = player->maxHp;
        sounds.clear(); // putting the item on has its own sound
        fall();
        const sf::Vector2f fellAt(player->x, player->y);

        player->revive(c.full);

        EXPECT_FALSE(player->dead);
        EXPECT_FALSE(player->revivePending || player->stunned || player->controlsLocked);
        EXPECT_EQ(player->deadTimer, 0);
        EXPECT_EQ(player->reviveCounter, 0);
        // Follows the full argument, even in the rows where no holy reincarnation is spent.
        EXPECT_EQ(player->reviveHoly, c.full);
        EXPECT_EQ(player->height, 12.f);
        // Built from maxHp after the revival, since a holy one lowers it first: half then means
        // half of the reduced maximum.
        const float expected[] = { player->maxHp * 0.33333334f, player->maxHp * 0.5f, 1.f, player->maxHp };
        EXPECT_FLOAT_EQ(player->hp, expected[c.health]);
        EXPECT_EQ(player->invulFrames, c.full ? 120 : 0);
        EXPECT_EQ(sounds, c.full ? std::vector<std::string> { "player/revive1.wav" } : std::vector<std::string> {});
        EXPECT_EQ(player->holyReincarnations, c.holyLeft);
        // The use is counted even in the row that starts with none left, where the remaining count
        // stays at 0.
        EXPECT_EQ(player->holyReincarnationsUsed, c.vitalityLost != 0 ? 1 : 0);
        EXPECT_EQ(player->bonusStats[VIT], vitality - c.vitalityLost);
        // Each lost point of vitality costs 10 maximum hit points, so a holy revival takes 20.
        EXPECT_FLOAT_EQ(player->maxHp, maxHpBefore - 10.f * static_cast<float>(c.vitalityLost));
        // A worn reincarnation is spent by a full revival only.
        if (ankh) {
            // A worn item keeps its place in the grid, so after a plain revival it is found both
            // at the neck and in the grid, and after a full one in neither.
            EXPECT_EQ(inventory().equipment[EQUIP_NECK] == nullptr, c.full);
            EXPECT_EQ(inGrid(ankh), !c.full);
        }
        // The player is 12 high and stands on the bottom edge of the target. For the entrance tile
        // (3, 5) that edge is 6 * 16 = 96, so y is 84, and x is 3 * 16 = 48 plus half the width
        // left over in the tile.
        const sf::Vector2f places[] = { fellAt,
            sf::Vector2f(checkpoint->x, checkpoint->y + checkpoint->height - 12.f),
            sf::Vector2f(48.f + (16.f - player->width) / 2.f, 96.f - 12.f) };
        EXPECT_EQ(sf::Vector2f(player->x, player->y), places[c.place]);
        // The collision box must move along with the player, or he would still collide where he
        // fell.
        EXPECT_EQ(sf::Vector2f(player->collisionBox.x, player->collisionBox.y), places[c.place]);
    }
}

TEST_F(PlayerRevivalTest, AWornReincarnationBringsTheDeadBackOnTheHundredAndTwentiethStep)
{
    fresh();
    auto ankh = wearAnkh(false);
    ASSERT_EQ(player->reincarnateCount, 1);
    player->dead = true;
    player->hp = 0.f;
    // Stopping one step short pins the delay to exactly 120 steps.
    world->run(119);
    EXPECT_TRUE(player->dead);
    world->run(1);
    EXPECT_FALSE(player->dead);
    EXPECT_FLOAT_EQ(player->hp, player->maxHp * 0.5f);
    EXPECT_EQ(player->reincarnateCount, 0);
    EXPECT_FALSE(inGrid(ankh));
}

TEST_F(PlayerRevivalTest, AFallenSkeletonCountsOnlyItsFirstPressOnceTheCollapseSettles)
{
    fresh();
    auto helm = give(WOODEN_HELM);
    use(helm);
    ASSERT_EQ(inventory().equipment[EQUIP_HEAD], helm);
    player->swapPlayerToSkeleton();
    ASSERT_TRUE(player->isSkeleton);
    ASSERT_NE(currentSkill(), nullptr);
    EXPECT_EQ(currentSkill()->type, Skill::THROW_BONE);
    EXPECT_FLOAT_EQ(player->hp, 100.f);
    // The skeleton wears nothing; what the character wore stays in its pack.
    EXPECT_EQ(inventory().equipment[EQUIP_HEAD], nullptr);
    EXPECT_TRUE(inGrid(helm));
    EXPECT_EQ(player->standSprite.getFileName(), "classes/skeleton/1/stand.png");

    // The second round shows that rising clears the press count and the request, so the same
    // skeleton can fall and reassemble again.
    for (int collapse = 0; collapse < 2; ++collapse) {
        SCOPED_TRACE(collapse);
        player->dead = true;
        player->hp = 0.f;
        player->skeletonDeathTimer = 60;
        player->countDownedPress();
        EXPECT_FALSE(player->reassembleRequested) << "pressed while the collapse settles";
        world->run(60);
        ASSERT_EQ(player->skeletonDeathTimer, 0);
        player->countDownedPress();
        player->countDownedPress();
        EXPECT_TRUE(player->reassembleRequested);
        EXPECT_EQ(player->downedPressCount, 1) << "only the first press counts";
        // The request is answered on the 20th step after the press: 19 steps leave him down, one
        // more raises him.
        world->run(19);
        EXPECT_TRUE(player->dead);
        world->run(1);
        EXPECT_FALSE(player->dead);
        EXPECT_TRUE(player->isSkeleton);
        EXPECT_FLOAT_EQ(player->hp, player->maxHp);
        EXPECT_EQ(player->invulFrames, 90);
        EXPECT_FALSE(player->reassembleRequested);
    }
}

// Stepping, drawing, collision and the grave's own revival are emptied, so whatever happens to the
// fallen player comes from the engine calls in the test.
struct RevivalGrave : Grave {
    explicit RevivalGrave(float px)
        : Grave(px, 100.f)
    {
    }
    void tryRevive(const std::shared_ptr<Player>&) override { }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
};

class PartyRevivalTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        giveEngineLevel(engine);
        engine.runStarting = false;
    }
    GameEngine engine;
};

TEST_F(PartyRevivalTest, TheFallenRiseAsSkeletonsAtTheGravesAndReturnWithOneHitPoint)
{
    auto grave = std::make_shared<RevivalGrave>(200.f);
    std::shared_ptr<Entity> entity = grave;
    engine.currLevel->addEntity(entity);
    // The first seat is never felled, so one player stays standing while the second is down.
    seatPlayer(engine, 0);
    auto fallen = seatPlayer(engine, 1);
    fallen->paletteIndex = 2;
    fell(*fallen);

    engine.updateGraves();
    EXPECT_EQ(grave->getPlayer(), fallen);
    EXPECT_TRUE(fallen->isSkeleton);
    EXPECT_FALSE(fallen->dead);
    EXPECT_FLOAT_EQ(fallen->hp, 100.f);
    EXPECT_EQ(fallen->invulFrames, 90);
    // A risen skeleton is alive yet does not count as in play until his class is restored.
    EXPECT_FALSE(GameEngine::isPlayerInPlay(*fallen));

    // The grave lets the skeleton go: the party check gives it its class back, barely alive and dazed.
    fallen->restoreRequested = true;
    engine.updateGameOver();
    EXPECT_FALSE(fallen->isSkeleton);
    EXPECT_FALSE(fallen->restoreRequested);
    EXPECT_FLOAT_EQ(fallen->hp, 1.f);
    // Rules out a maximum of 1, which would make the single hit point full health.
    EXPECT_GT(fallen->maxHp, 1.f);
    EXPECT_TRUE(fallen->hasStatusEffect(STATUS_STUNNED));
    // The palette index counts from 0 and the sprite folder from 1, so palette 2 reads folder 3.
    EXPECT_EQ(fallen->standSprite.getFileName(), "classes/knight/3/stand.png");
    for (const auto& skill : fallen->skills)
        EXPECT_NE(skill->type, Skill::THROW_BONE);
    EXPECT_TRUE(GameEngine::isPlayerInPlay(*fallen));
}

} // namespace
