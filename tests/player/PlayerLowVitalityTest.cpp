// Health against its maximum while items push vitality far below zero: the maximum is held at 1, and a change
// of the stats moves health only by what the maximum really moved.
#include "player/Player.h"

#include "character/Affinity.h"
#include "player/PlayerSetup.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int VIT = 2;

TEST(PlayerLowVitalityTest, HealthNeverRisesAboveItsMaximumWhileVitalityIsBelowMinusFive)
{
    // A knight: VIT 5, 100 of 100.
    std::shared_ptr<Player> player = createPlayer(nullptr, 0.f, 0.f, CLASS_KNIGHT, 0, 0);
    ASSERT_EQ(player->maxHp, 100.f);
    Affinity* strengthTree = nullptr;
    for (const auto& tree : player->affinities)
        if (tree->type == AFFINITY_STATS && tree->getValue() == 0)
            strengthTree = tree.get();
    ASSERT_NE(strengthTree, nullptr);

    // Items change the vitality bonus and derive the stats again as equipping does; "level up" raises the
    // strength tree, which derives them again with the vitality unchanged.
    struct Change {
        const char* what;
        int vitalityBonus; // -1000: level the strength tree up instead
        float maxHp;
        float hp;
    };
    const Change changes[] = {
        { "vitality -7", -12, 1.f, 1.f },
        { "level up at vitality -7", -1000, 1.f, 1.f },
        { "vitality -9", -14, 1.f, 1.f },
        { "level up at vitality -9", -1000, 1.f, 1.f },
        { "vitality -3", -8, 20.f, 20.f },
        { "vitality 5 again", 0, 100.f, 100.f },
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        if (change.vitalityBonus == -1000) {
            player->levelUpAffinity(*strengthTree);
        } else {
            player->bonusStats[VIT] = change.vitalityBonus;
            player->updateStats(false, false);
        }
        EXPECT_EQ(player->maxHp, change.maxHp);
        EXPECT_EQ(player->hp, change.hp);
    }
}

} // namespace
