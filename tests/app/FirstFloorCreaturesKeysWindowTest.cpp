// A knight through the real Client on the first floor of a new game, by keys on the default keyboard layout: the
// floor's crawlers creep up its walls and the rats run about; a rat the knight's sword strikes and spares runs on
// for good, faster, and a blow kills it, leaving its body. A kind the floor happens not to hold (the crawlers come with
// one of the act's guardians, the rats out of one floor in two) is set down on open floor through the kind table. Each
// is pictured; with TARNVEL_SCREENSHOTS set the pictures are saved there.
#include "support/CreatureKeysFixture.h"

#include "monsters/Crawler.h"
#include "monsters/Rat.h"
#include "player/Player.h"
#include "player/PlayerClass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>

namespace {

class FirstFloorCreaturesKeysWindowTest : public CreatureKeysFixture {
protected:
    // Open floor five tiles wide with rock close on one side, searched outwards from the knight: the middle
    // column's centre and floor line.
    std::optional<sf::Vector2f> floorByAWall() const
    {
        return openFloorOutwards(
            2, 80, 2, [this](int c, int r) { return level().isTileSolid(c + 3, r) || level().isTileSolid(c - 3, r); });
    }
    // One of the floor's creatures of the kind, or one set down through the kind table on open floor by a wall.
    template <class T> std::shared_ptr<T> creatureOf(EntityType type, bool& setDown)
    {
        setDown = false;
        if (std::shared_ptr<T> found = find<T>(type))
            return found;
        const std::optional<sf::Vector2f> spot = floorByAWall();
        if (!spot)
            return nullptr;
        auto creature = std::dynamic_pointer_cast<T>(Entity::spawnEntity(type, {}));
        if (!creature)
            return nullptr;
        creature->x = spot->x - creature->width / 2.f;
        creature->y = spot->y - creature->height;
        std::shared_ptr<Entity> entity = creature;
        level().addEntity(entity);
        setDown = true;
        return creature;
    }
};

TEST_F(FirstFloorCreaturesKeysWindowTest, CrawlersCreepUpTheWallsAndARatRunsAboutUntilTheKnightsSwordKillsIt)
{
    newKnightRun();
    run(30);
    ASSERT_NE(knight(), nullptr);
    enterFloorPastEntrance(0, false);
    run(60);
    knight()->maxHp = 100000.f;
    knight()->hp = knight()->maxHp;

    // A crawler creeps along the floor to the rock and up it.
    bool crawlerSetDown = false;
    const std::shared_ptr<Crawler> crawler = creatureOf<Crawler>(EntityType::CRAWLER, crawlerSetDown);
    ASSERT_TRUE(crawler) << "no crawler and no floor to set one on";
    bool onAWall = false;
    for (int i = 0; i < 3600 && !onAWall; ++i) {
        run(1);
        onAWall = crawler->clinging && crawler->cornerCounter == 0
            && (crawler->surface == Crawler::MOVING_UP || crawler->surface == Crawler::MOVING_DOWN);
    }
    EXPECT_TRUE(onAWall) << "the crawler is on a wall: " << crawler->describeState();
    standNear(*crawler);
    centreCamera();
    look("first-floor-crawler-on-wall", 4);

    // A rat: it idles and runs about beside the knight, who strikes it with his sword.
    bool ratSetDown = false;
    const std::shared_ptr<Rat> rat = creatureOf<Rat>(EntityType::RAT, ratSetDown);
    ASSERT_TRUE(rat) << "no rat and no floor to set one on";
    ASSERT_TRUE(standNear(*rat));
    centreCamera();
    look("first-floor-rat", 4);
    const float startX = rat->getCenterX();
    float roamed = 0.f;
    for (int i = 0; i < 900 && roamed <= 16.f; ++i) {
        run(1);
        roamed = std::max(roamed, std::abs(rat->getCenterX() - startX));
    }
    EXPECT_GT(roamed, 16.f) << "it ran about";
    for (int swing = 0; swing < 40 && !rat->scared; ++swing) {
        if (std::abs(rat->getCenterX() - knight()->getCenterX()) > 24.f
            || std::abs(rat->getCenterY() - knight()->getCenterY()) > 20.f)
            standBeside(*rat, 16.f);
        press(rat->getCenterX() < knight()->getCenterX() ? KEY_LEFT : KEY_RIGHT, 1);
        press(KEY_MELEE, 2);
        run(12);
    }
    ASSERT_TRUE(rat->scared) << "the knight's sword struck the rat";
    const bool killedAtOnce = rat->dead;
    if (!killedAtOnce) {
        // Frightened, it runs from the knight and never stands idle again.
        EXPECT_FLOAT_EQ(rat->speed, Rat::SCARED_SPEED);
        const float struckAt = rat->getCenterX();
        float farthest = 0.f;
        for (int i = 0; i < 240 && !rat->dead; ++i) {
            run(1);
            farthest = std::max(farthest, std::abs(rat->getCenterX() - struckAt));
        }
        EXPECT_GT(farthest, 32.f) << "it ran off";
        centreCamera();
        look("first-floor-rat-fleeing", 2);
        for (int swing = 0; swing < 60 && !rat->dead; ++swing) {
            standBeside(*rat, 16.f);
            press(rat->getCenterX() < knight()->getCenterX() ? KEY_LEFT : KEY_RIGHT, 1);
            press(KEY_MELEE, 2);
            run(12);
        }
    }
    ASSERT_TRUE(rat->dead) << "the knight's sword killed the rat";
    run(30);
    EXPECT_TRUE(rat->level != nullptr) << "its body stays";
    EXPECT_EQ(rat->getCurrentSprite()->getFileName(), "monster/rat/dead.png");
    centreCamera();
    look("first-floor-rat-dead", 2);

    std::printf("crawler on the floor: %s, rat on the floor: %s, rat killed by the first blow: %s\n",
        crawlerSetDown ? "no" : "yes", ratSetDown ? "no" : "yes", killedAtOnce ? "yes" : "no");
}

} // namespace
