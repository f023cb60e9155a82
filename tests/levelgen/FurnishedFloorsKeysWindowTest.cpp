// A knight meets the furniture the rooms give the generated floors, by keys through the real Client: he rides a
// factory sump's ferry from jetty to jetty over the fluid, passes a gas chamber of the catacombs, and finds no
// creature standing on a saw's track of a cave floor. Each floor is generated until it holds what the test looks for;
// with TARNVEL_SCREENSHOTS set the pictures are saved there.
#include "support/KnightKeysFixture.h"

#include "objects/GasTrap.h"
#include "objects/Platform.h"
#include "objects/SawBlade.h"
#include "player/Player.h"
#include "player/PlayerClass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>

namespace {

class FurnishedFloorsKeysWindowTest : public KnightKeysFixture {
protected:
    void startRun()
    {
        newKnightRun();
        settled(60, "furnished-camp");
        ASSERT_NE(knight(), nullptr);
    }
    template <class T> std::shared_ptr<T> find(EntityType type, const std::function<bool(const T&)>& fits) const
    {
        for (const std::shared_ptr<Entity>& entity : *level().getEntities())
            if (entity && entity->type == type && !entity->dead)
                if (auto found = std::dynamic_pointer_cast<T>(entity); found && fits(*found))
                    return found;
        return nullptr;
    }
    // Enters the floor again and again (at most `tries` times) until `found` holds.
    bool floorWith(int floorsBefore, bool branch, int tries, const std::function<bool()>& found, const char* name)
    {
        for (int attempt = 0; attempt < tries; ++attempt) {
            enterFloor(floorsBefore, branch);
            if (!arrived(600))
                continue;
            if (found())
                return true;
        }
        step(1, name);
        return false;
    }
    void holdKey(int action, bool down)
    {
        const int key = keyOf(action);
        if (down)
            keys.set(static_cast<std::size_t>(key));
        else
            keys.reset(static_cast<std::size_t>(key));
    }
};

TEST_F(FurnishedFloorsKeysWindowTest, AKnightRidesASumpFerryFromJettyToJetty)
{
    startRun();
    std::shared_ptr<Platform> ferry;
    ASSERT_TRUE(floorWith(9, true, 16,
        [&] {
            ferry = find<Platform>(EntityType::PLATFORM,
                [](const Platform& p) { return p.getPlatformType() == Platform::MOVING_HORIZONTAL; });
            return ferry != nullptr;
        },
        "ferry-none"))
        << "a factory floor holds a sump ferry";
    knight()->hp = knight()->maxHp = 1000.f;
    // The ferry's run: from the blocker on one jetty to the one on the other, in its row.
    const float row = ferry->y;
    float leftEnd = ferry->x;
    float rightEnd = ferry->x + ferry->width;
    for (const std::shared_ptr<Entity>& entity : *level().getEntities()) {
        auto blocker = std::dynamic_pointer_cast<Platform>(entity);
        if (!blocker || blocker->getPlatformType() != Platform::PLATFORM_BLOCKER || std::fabs(blocker->y - row) > 1.f)
            continue;
        if (blocker->x < ferry->x && blocker->x > leftEnd - 16.f * 12.f)
            leftEnd = std::min(leftEnd, blocker->x);
        if (blocker->x > ferry->x && blocker->x < rightEnd + 16.f * 12.f)
            rightEnd = std::max(rightEnd, blocker->x + 16.f);
    }
    ASSERT_LT(leftEnd, ferry->x) << "a blocker stands on the left jetty";
    // He waits on the left jetty, walks aboard by keys once the ferry lies there, rides it and steps off on the
    // far jetty.
    standAt(leftEnd + 8.f, row);
    ASSERT_TRUE(advanceUntil([&] { return knight()->onGround; }, 60));
    step(1, "ferry-jetty");
    ASSERT_TRUE(advanceUntil([&] { return ferry->x < leftEnd + 18.f && ferry->pauseTimer > 0; }, 900))
        << "the ferry comes to the left jetty";
    holdKey(ACTION_RIGHT, true);
    const bool boarded = advanceUntil([&] { return knight()->restingParent == ferry; }, 60);
    holdKey(ACTION_RIGHT, false);
    ASSERT_TRUE(boarded) << "he walked aboard";
    step(1, "ferry-aboard");
    const bool crossed = advanceUntil([&] { return ferry->x + ferry->width > rightEnd - 18.f && ferry->pauseTimer > 0; }, 600);
    const sf::Image riding = step(1, "ferry-across");
    ASSERT_TRUE(crossed) << "the ferry carried him to the far jetty";
    EXPECT_EQ(knight()->restingParent, ferry) << "he rode it all the way";
    EXPECT_NEAR(knight()->y + knight()->height, row, 2.f);
    holdKey(ACTION_RIGHT, true);
    const bool ashore = advanceUntil([&] { return knight()->x > rightEnd - 8.f && knight()->onGround; }, 120);
    holdKey(ACTION_RIGHT, false);
    step(1, "ferry-ashore");
    EXPECT_TRUE(ashore) << "he stepped off on the far jetty";
    EXPECT_NEAR(knight()->y + knight()->height, row, 2.f) << "dry, at the jetty's height";
    EXPECT_GT(colours(riding), 12) << "the sump, its rails and the knight are drawn";
}

// In the catacombs a knight walks by keys into a gas chamber from its left: both doors slam in front of and behind
// him, the gas sinks from the spout to the floor and hurts him, and he strikes the door ahead down with his sword
// and walks out on the far side, alive. The chamber's floor is flat from door to door, so nothing but its doors
// stops his walk.
TEST_F(FurnishedFloorsKeysWindowTest, AKnightPassesAGasChamber)
{
    startRun();
    std::shared_ptr<GasTrap> spout;
    ASSERT_TRUE(floorWith(6, false, 24,
        [&] {
            // A chamber away from the boss's room, where the knight meets the gas alone.
            const Level& floor = level();
            spout = find<GasTrap>(EntityType::GAS_TRAP_SPOUT, [&](const GasTrap& g) {
                const bool bossRoom = static_cast<int>(g.x) / 16 / floor.roomWidth == floor.bossRoomX
                    && static_cast<int>(g.y) / 16 / floor.roomHeight == floor.bossRoomY;
                return g.setUp && g.leftDoorTrap && g.rightDoorTrap && !bossRoom;
            });
            return spout != nullptr;
        },
        "gas-none"))
        << "a catacombs floor holds a gas chamber";
    knight()->hp = knight()->maxHp = 1000.f;
    auto* rightTrap = dynamic_cast<GasChamberDoor*>(spout->rightDoorTrap.get());
    ASSERT_NE(rightTrap, nullptr);
    const std::shared_ptr<Entity> rightDoor = rightTrap->getDoor();
    ASSERT_NE(rightDoor, nullptr);
    const float floorY = spout->leftDoorTrap->y + spout->leftDoorTrap->height;
    const float centre = spout->getCenterX();
    // Inside the left door, facing on into the chamber.
    standAt(centre - 36.f, floorY);
    knight()->facingLeft = false;
    ASSERT_TRUE(advanceUntil([&] { return knight()->onGround; }, 60));
    EXPECT_NEAR(knight()->y + knight()->height, floorY, 2.f) << "he stands on the chamber's floor";
    settled(20, "gas-chamber");

    holdKey(ACTION_RIGHT, true);
    const bool shut = advanceUntil([&] { return spout->cloudReleased; }, 240);
    holdKey(ACTION_RIGHT, false);
    ASSERT_TRUE(shut) << "walking into the chamber trips its doors";
    step(40, "gas-shut");
    const float hpShut = knight()->hp;
    // He waits by the door ahead: the gas sinks from the spout to the floor and reaches him.
    const bool inGas = advanceUntil([&] { return spout->cloud && spout->cloud->intersects(knight()); }, 560);
    step(40, "gas-in");
    EXPECT_TRUE(inGas) << "the gas reached him";
    EXPECT_LT(knight()->hp, hpShut) << "and hurt him";

    // He strikes the door ahead until the way is open (a broken door, or the gas run out), then walks on.
    const int melee = keyOf(ACTION_MELEE);
    bool open = rightDoor->dead || !spout->rightDoorTrap;
    for (int round = 0; round < 60 && !open; ++round) {
        holdKey(ACTION_RIGHT, true);
        hold(melee, 4, "gas-strike");
        holdKey(ACTION_RIGHT, false);
        advance(10);
        open = rightDoor->dead || !spout->rightDoorTrap;
    }
    const sf::Image strike = step(1, "gas-door");
    EXPECT_TRUE(open) << "the door ahead gives way";
    holdKey(ACTION_RIGHT, true);
    const bool out = advanceUntil([&] { return knight()->x > rightDoor->x + 24.f; }, 240);
    holdKey(ACTION_RIGHT, false);
    const sf::Image passed = step(20, "gas-passed");
    EXPECT_TRUE(out) << "he walked out past the door";
    EXPECT_FALSE(knight()->dead);
    EXPECT_GT(colours(strike), 12) << "the chamber, the gas and the knight are drawn";
    EXPECT_GT(colours(passed), 12);
}

TEST_F(FurnishedFloorsKeysWindowTest, NoCreatureStandsOnASawsTrack)
{
    startRun();
    std::shared_ptr<SawBlade> saw;
    ASSERT_TRUE(floorWith(1, false, 16,
        [&] {
            saw = find<SawBlade>(EntityType::SAW_BLADE, [](const SawBlade& s) { return s.behavior != SAW_BLADE_NONE; });
            return saw != nullptr;
        },
        "saw-none"))
        << "a cave floor holds a running saw";
    knight()->hp = knight()->maxHp = 1000.f;
    std::set<std::pair<int, int>> track;
    for (const std::pair<int, int>& tile : saw->getTrackTiles())
        track.insert(tile);
    const auto onTrack = [&] {
        std::string found;
        for (const std::shared_ptr<Entity>& entity : *level().getEntities())
            if (entity && entity->isMonster && !entity->dead
                && track.count({ static_cast<int>(entity->getCenterX()) / 16,
                       static_cast<int>(entity->y + entity->height - 1.f) / 16 })
                    != 0)
                found += " " + Entity::getEntityStringIdentifier(entity->type);
        return found;
    };
    EXPECT_EQ(onTrack(), "") << "creatures placed on the saw's track";
    // The knight is brought to the foot of the track's middle and looks along it: the saw runs past him alone.
    int left = track.begin()->first;
    int right = left;
    int bottomRow = track.begin()->second;
    for (const auto& [column, row] : track) {
        left = std::min(left, column);
        right = std::max(right, column);
        bottomRow = std::max(bottomRow, row);
    }
    standAt(8.f * static_cast<float>(left + right + 1), 16.f * static_cast<float>(bottomRow + 1));
    const sf::Image image = settled(30, "saw-track");
    EXPECT_FALSE(knight()->dead);
    EXPECT_EQ(onTrack(), "") << "creatures came onto the saw's track";
    EXPECT_GT(colours(image), 20);
}

} // namespace
