// A knight through the real Client on the three floors of an act, one after the other as a run meets them: each
// floor holds a boss of the act not met before (in the first act the goblin king or the baby dragon first, the worm
// at the latest on the third floor; in the second the golem, the plant and the wisp; in the third the abomination,
// the zombie dragon and the necromancer; on the islands the behemoth, the brood demon and the shadow knight). The boss
// sleeps until the knight comes near or strikes it, then wakes into the floor's engaged bosses and the music turns to
// the act's boss theme; it fights the knight with its own attacks, dies once from the knight's blows, leaves one
// Treasure Key, and the engaged bosses are empty again. Each boss is pictured awake and dead; with TARNVEL_SCREENSHOTS
// set the pictures are saved there.
#include "support/CreatureKeysFixture.h"

#include "app/MusicChoice.h"
#include "entity/DamageInfo.h"
#include "entity/EntityType.h"
#include "entity/Monster.h"
#include "level/Tile.h"
#include "objects/Doodad.h"
#include "player/Player.h"
#include "player/PlayerClass.h"
#include "progression/Stats.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

namespace {

constexpr std::int32_t TREASURE_KEY = 1;

class ActBossesKeysWindowTest : public CreatureKeysFixture {
protected:
    std::shared_ptr<Monster> floorBoss() const
    {
        for (const std::shared_ptr<Entity>& entity : *level().getEntities())
            if (entity && entity->isMonster)
                if (auto monster = std::dynamic_pointer_cast<Monster>(entity); monster && monster->isBoss)
                    return monster;
        return nullptr;
    }
    int keysOnFloor() const
    {
        int keys = 0;
        for (const std::shared_ptr<Entity>& entity : *level().getEntities())
            if (entity && entity->type == EntityType::ITEM && entity->getItemType() == TREASURE_KEY)
                ++keys;
        return keys;
    }
    // The boss theme the client's music choice chose: in its boss family it asks for the theme of the act it
    // reads from the game. This is the game's choice, not what the sound device plays, so it holds alike when
    // there is no device and nothing plays at all.
    std::string bossMusic() const
    {
        if (client->musicChoice.musicState != MusicChoice::BOSS)
            return {};
        return MusicChoice::bossTheme(client->musicInput().act);
    }
    // A knight standing there with his feet on top of the row below would be on the floor's exit: he would leave
    // the floor by it. While the boss fights the exit's tile need not read as the exit, so the exit's doodad marks
    // it too.
    bool onExit(int column, int row) const
    {
        for (const int r : { row, row - 1 }) {
            if (const Tile* tile = level().getTile(column, r); tile != nullptr && tile->type == Tile::EXIT)
                return true;
            for (const std::shared_ptr<Entity>& entity : level().getEntitiesOfType(EntityType::DOODAD))
                if (auto exit = std::dynamic_pointer_cast<Doodad>(entity); exit
                    && exit->getDoodadType() == Doodad::DOODAD_EXIT && tileOf(exit->getCenterX()) == column
                    && tileOf(exit->getCenterY()) == r)
                    return true;
        }
        return false;
    }
    // Puts the knight near the boss: beside it, or on the open floor nearest to it (the worm lies in the rock), never
    // on the exit (a boss room may hold it).
    bool standByBoss(const Entity& boss)
    {
        if (standNear(boss) && !onExit(tileOf(knight()->getCenterX()), tileOf(knight()->y + knight()->height - 1.f)))
            return true;
        const int column = tileOf(boss.getCenterX());
        const int row = tileOf(boss.getCenterY());
        for (int radius = 1; radius < 40; ++radius)
            for (int dr = -radius; dr <= radius; ++dr)
                for (int dc = -radius; dc <= radius; ++dc)
                    if ((std::abs(dc) == radius || std::abs(dr) == radius) && standable(column + dc, row + dr)
                        && !onExit(column + dc, row + dr)) {
                        standAt(
                            (static_cast<float>(column + dc) + 0.5f) * TILE, static_cast<float>(row + dr + 1) * TILE);
                        return true;
                    }
        return false;
    }
    void healKnight()
    {
        knight()->maxHp = 100000.f;
        knight()->hp = knight()->maxHp;
    }
    // The knight stays hale by the boss: healed, and put back by it when a blow throws him off an island into the
    // sky or onto the floor's exit, which would take him off the floor once the boss falls.
    void keepUp(const Entity& boss)
    {
        healKnight();
        if (knight()->y > boss.y + 10.f * TILE
            || onExit(tileOf(knight()->getCenterX()), tileOf(knight()->y + knight()->height - 1.f)))
            standByBoss(boss);
    }
    // Plays the three floors of an act from its first one, one after the other as a run meets them.
    void meetTheActsBosses(int firstFloor, const std::string& theme)
    {
        newKnightRun();
        run(30);
        ASSERT_NE(knight(), nullptr);

        std::set<std::string> met;
        for (int floorsBefore = firstFloor; floorsBefore < firstFloor + 3; ++floorsBefore) {
            SCOPED_TRACE(floorsBefore);
            meetTheFloorsBoss(floorsBefore, theme, met);
            if (HasFatalFailure())
                return;
        }
        EXPECT_EQ(met.size(), 3u) << "the three bosses of the act, one on each floor";
    }
    void meetTheFloorsBoss(int floorsBefore, const std::string& theme, std::set<std::string>& met)
    {
        enterFloorPastEntrance(floorsBefore, false);
        run(60);
        const std::shared_ptr<Monster> boss = floorBoss();
        ASSERT_NE(boss, nullptr) << "the floor has its boss";
        const std::string name = Entity::getEntityStringIdentifier(boss->type);
        EXPECT_TRUE(met.insert(name).second) << name << " was met before in this run";
        EXPECT_TRUE(logContains("Boss Spawned: " + name));
        EXPECT_TRUE(level().activeBosses.empty()) << name << " sleeps until something wakes it";
        EXPECT_NE(bossMusic(), theme) << "no boss theme while " << name << " sleeps";

        // The knight comes near; a boss that sleeps on (the worm in the rock) is woken by his blow.
        healKnight();
        ASSERT_TRUE(standByBoss(*boss)) << "floor near the " << name;
        centreCamera();
        for (int i = 0; i < 240 && level().activeBosses.empty(); ++i)
            run(1);
        if (level().activeBosses.empty())
            strike(*boss, 1);
        run(2);
        EXPECT_EQ(level().activeBosses.count(boss), 1u) << name << " wakes into the engaged bosses";

        // It fights: up to twenty seconds for its attacks to reach the knight, who keeps to it.
        bool hurtKnight = false;
        for (int i = 0; i < 1200 && !hurtKnight && !boss->dead; ++i) {
            const float before = knight()->hp;
            run(1);
            hurtKnight = knight()->hp < before;
            if (i % 240 == 239)
                standByBoss(*boss);
            keepUp(*boss);
        }
        EXPECT_TRUE(hurtKnight) << name << " hurts the knight";
        EXPECT_EQ(bossMusic(), theme) << "the music choice turns to the act's boss theme while " << name << " fights";
        look("boss-" + name + "-awake", 4);

        // The knight's blows kill it; the death plays out (the worm's last throes take two seconds).
        for (int blow = 0; blow < 200 && !boss->dead; ++blow) {
            strike(*boss, 25);
            run(3);
            keepUp(*boss);
        }
        ASSERT_TRUE(boss->dead) << name << " dies";
        for (int i = 0; i < 240; ++i) {
            run(1);
            keepUp(*boss);
        }
        ASSERT_FALSE(knight()->dead) << "the knight lives on to the next floor";
        EXPECT_TRUE(level().bossKilled);
        EXPECT_EQ(keysOnFloor(), 1) << name << " leaves one Treasure Key";
        EXPECT_TRUE(level().activeBosses.empty()) << name << " leaves the engaged bosses";
        // Blows on the dead boss change nothing.
        strike(*boss, 25);
        run(2);
        EXPECT_EQ(keysOnFloor(), 1);
        centreCamera();
        look("boss-" + name + "-dead", 6);
        std::printf("floor %d: %s woke, fought, died and left one key\n", floorsBefore, name.c_str());
    }
    // One blow of the knight's, as his sword lands it (the boss's own hurt, the knight its source).
    void strike(Monster& boss, int damage)
    {
        DamageInfo hit(damage, static_cast<int>(DamageType::PHYSICAL), false, knight(), knight());
        boss.hurt(hit);
    }
};

TEST_F(ActBossesKeysWindowTest, EachBossOfTheFirstActWakesFightsDiesOnceAndLeavesOneKey)
{
    meetTheActsBosses(0, "caves_boss.ogg");
}

TEST_F(ActBossesKeysWindowTest, EachBossOfTheSecondActWakesFightsDiesOnceAndLeavesOneKey)
{
    meetTheActsBosses(3, "forest_boss.ogg");
}

TEST_F(ActBossesKeysWindowTest, EachBossOfTheThirdActWakesFightsDiesOnceAndLeavesOneKey)
{
    meetTheActsBosses(6, "catacombs_boss.ogg");
}

TEST_F(ActBossesKeysWindowTest, EachBossOfTheIslandsWakesFightsDiesOnceAndLeavesOneKey)
{
    meetTheActsBosses(9, "plane_boss.ogg");
}

} // namespace
