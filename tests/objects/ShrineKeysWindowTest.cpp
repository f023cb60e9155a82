// A knight by keys through the real Client at a shrine of the Light on the first floor: he picks up a purse of
// gold, prays at the statue twice (each prayer moves 20 gold from the party to the god), and the god answers the
// second with its blessing; then he smashes the statue with his sword and the god's wrath comes once: one angry
// line and one shower of coins (the donations back with 30 more). The shrine is set down on free ground beside him as the floor's generator sets
// its shrines (bottom centre on the foot point). With TARNVEL_SCREENSHOTS set the pictures are saved there.
#include "support/KnightKeysFixture.h"

#include "combat/CombatText.h"
#include "entity/EntityFactory.h"
#include "items/Item.h"
#include "objects/Shrine.h"
#include "player/Player.h"
#include "player/PlayerClass.h"
#include "progression/Stats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

class ShrineKeysWindowTest : public KnightKeysFixture {
protected:
    // The foot point of the nearest free place two tiles wide and three high on solid ground, searched outwards
    // from the knight (not his own column: he walks up to it).
    std::optional<sf::Vector2f> freeGroundNearKnight() const
    {
        const Level& floor = level();
        const int column0 = static_cast<int>(std::floor(knight()->getCenterX())) >> 4;
        const int row0 = static_cast<int>(std::floor(knight()->y + knight()->height - 1.f)) >> 4;
        const auto free = [&floor](int x, int y) {
            for (int dy = 0; dy <= 2; ++dy)
                if (floor.isTileSolid(x, y - dy) || floor.isTileSolid(x + 1, y - dy))
                    return false;
            return floor.isTileSolid(x, y + 1) && floor.isTileSolid(x + 1, y + 1);
        };
        for (int radius = 3; radius < 40; ++radius)
            for (const int dc : { radius, -radius })
                for (int dr = -2; dr <= 2; ++dr) {
                    const int x = column0 + dc;
                    const int y = row0 + dr;
                    if (x > 1 && y > 3 && x < floor.getWidthInTiles() - 3 && y < floor.getHeightInTiles() - 2
                        && free(x, y))
                        return sf::Vector2f(static_cast<float>((x + 1) * 16), static_cast<float>((y + 1) * 16));
                }
        return std::nullopt;
    }
    std::shared_ptr<Shrine> setDownShrine(std::int32_t god, sf::Vector2f foot)
    {
        EntityFactory::Making making;
        making.x = foot.x;
        making.y = foot.y;
        making.argument = god;
        making.level = &level();
        const auto shrine = std::dynamic_pointer_cast<Shrine>(EntityFactory::getKind(EntityType::SHRINE).make(making));
        if (!shrine)
            return nullptr;
        shrine->x = foot.x - shrine->width / 2.f;
        shrine->y = foot.y - shrine->height;
        std::shared_ptr<Entity> entity = shrine;
        level().addEntity(entity);
        return shrine;
    }
    std::vector<std::shared_ptr<CombatText>> linesSaying(const std::string& said) const
    {
        std::vector<std::shared_ptr<CombatText>> found;
        for (const std::shared_ptr<Entity>& entity : *level().getEntities())
            if (auto text = std::dynamic_pointer_cast<CombatText>(entity); text && text->getText() == said)
                found.push_back(text);
        return found;
    }
    // The party's gold with the coins lying on the floor (a coin picked up moves from one to the other; one
    // flying to its taker already counts in the party's gold).
    std::int64_t goldInAll() const
    {
        std::int64_t total = client->gameEngine->gold;
        for (const std::shared_ptr<Entity>& entity : *level().getEntities())
            if (auto item = std::dynamic_pointer_cast<Item>(entity);
                item && !item->dead && !item->taken && item->itemType == Item::GOLD_ITEM_TYPE)
                total += item->value;
        return total;
    }
    // One press of the interact key.
    void pray(const std::string& name) { hold(keyOf(ACTION_INTERACT), 2, name); }
};

TEST_F(ShrineKeysWindowTest, PrayersMoveTwentyGoldTheGodAnswersAndItsWrathComesOnceWhenTheStatueFalls)
{
    newKnightRun();
    enterFloor(1, false);
    settled(150, "shrine-floor");
    ASSERT_TRUE(arrived(600));
    knight()->hp = knight()->maxHp = 5000.f;
    GameEngine& engine = *client->gameEngine;

    // A purse dropped at his feet, as a chest or a creature drops one: he picks it up.
    const std::int32_t goldBefore = engine.gold;
    auto purse = std::make_shared<Item>(&level(), knight()->getCenterX(), knight()->y, Item::GOLD_ITEM_TYPE, 40);
    purse->value = 40;
    purse->setNameAndDescription(false);
    std::shared_ptr<Entity> dropped = purse;
    level().addEntity(dropped);
    ASSERT_TRUE(advanceUntil([&] { return engine.gold >= goldBefore + 40; }, 300)) << "the knight picks up the purse";

    const std::optional<sf::Vector2f> foot = freeGroundNearKnight();
    ASSERT_TRUE(foot) << "free ground for a shrine near the knight";
    const std::shared_ptr<Shrine> shrine = setDownShrine(Shrine::GOD_LIGHT, *foot);
    ASSERT_NE(shrine, nullptr);
    ASSERT_TRUE(walkTo(*shrine, "shrine-reached")) << "the knight walks up to the statue";

    // Two prayers, each once the last one's cooldown is over: 20 gold each.
    const std::int32_t purseGold = engine.gold;
    pray("shrine-prayer-1");
    ASSERT_TRUE(advanceUntil([&] { return engine.gold == purseGold - Shrine::DONATION; }, 60))
        << "the first prayer takes 20 gold";
    EXPECT_EQ(shrine->donatedGold, Shrine::DONATION);
    ASSERT_TRUE(advanceUntil([&] { return shrine->cooldown == 0; }, 300));
    pray("shrine-prayer-2");
    ASSERT_TRUE(advanceUntil([&] { return engine.gold == purseGold - 2 * Shrine::DONATION; }, 60))
        << "the second prayer takes 20 more";
    EXPECT_EQ(shrine->donatedGold, 2 * Shrine::DONATION);
    // By now the god's favour is high enough to heal: it says so over the statue.
    ASSERT_EQ(linesSaying("May the light shine on you.").size(), 1u) << "the god's verdict";
    const sf::Image verdict = step(4, "shrine-verdict");
    EXPECT_GT(colours(verdict), 20);
    // No more gold: a prayer now moves nothing.
    if (engine.gold < Shrine::DONATION) {
        ASSERT_TRUE(advanceUntil([&] { return shrine->cooldown == 0; }, 300));
        const std::int32_t left = engine.gold;
        pray("shrine-no-gold");
        step(10, "shrine-no-gold");
        EXPECT_EQ(engine.gold, left);
        EXPECT_EQ(shrine->donatedGold, 2 * Shrine::DONATION);
    }

    // He smashes the statue with his sword. The wrath: one angry line and the donations back with 30 more, in
    // coins of 2.
    const std::int64_t destroyedBefore = Stats::getInteger("shrines_destroyed");
    const std::int64_t goldBeforeWrath = goldInAll();
    for (int swing = 0; swing < 120 && !shrine->dead; ++swing) {
        hold(keyOf(shrine->getCenterX() < knight()->getCenterX() ? ACTION_LEFT : ACTION_RIGHT), 1, "shrine-smash");
        hold(keyOf(ACTION_MELEE), 2, "shrine-smash");
        advance(14);
    }
    ASSERT_TRUE(shrine->dead) << "the knight's sword breaks the statue";
    step(2, "shrine-wrath");
    EXPECT_EQ(linesSaying("Why do you turn from the light?").size(), 1u);
    EXPECT_EQ(goldInAll() - goldBeforeWrath, 2 * Shrine::DONATION + 30);
    EXPECT_EQ(Stats::getInteger("shrines_destroyed"), destroyedBefore + 1);
    const sf::Image wrath = step(20, "shrine-wrath");
    EXPECT_GT(colours(wrath), 20);
    // And only once: the fallen statue brings nothing more.
    step(60, "shrine-after");
    EXPECT_LE(linesSaying("Why do you turn from the light?").size(), 1u);
    EXPECT_EQ(goldInAll() - goldBeforeWrath, 2 * Shrine::DONATION + 30);
    EXPECT_EQ(Stats::getInteger("shrines_destroyed"), destroyedBefore + 1);
}

} // namespace
