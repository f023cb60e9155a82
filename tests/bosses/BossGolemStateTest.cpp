// What a client's copy of the mushroom golem makes of the states its authority sends while it fights a knight in hard
// mode: every state taken and packed again gives the same words, the copy replays the smashes, throws and landings
// it is told of, and a state with an action the golem does not have or a number that is not finite is refused
// (logged once).
#include "support/BossFight.h"

#include "base/Random.h"
#include "bosses/BossGolem.h"
#include "combat/Weapon.h"
#include "entity/EntityState.h"
#include "level/Level.h"
#include "level/Tile.h"
#include "player/Player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace {

// Twenty-six tiles wide and nine high, closed on every side, so the fight cannot leave it.
const std::vector<std::string> HALL = {
    "##########################",
    "#........................#",
    "#........................#",
    "#........................#",
    "#........................#",
    "#........................#",
    "#........................#",
    "#........................#",
    "##########################",
};
// Top of the bottom wall: row 8 times 16 pixels a tile gives 128. Adding or removing rows in HALL
// changes this number too.
constexpr float FLOOR = 128.f;

class BossGolemStateTest : public BossFightTest {
protected:
    void SetUp() override
    {
        BossFightTest::SetUp();
        // A fixed seed keeps the golem's random choices the same from run to run; the first test
        // relies on all five actions turning up within its 4000 steps.
        seedRandom(9);
        makeLevel(HALL);
        level->hardMode = true;
        // The client's level of the same hall, made before anything enters the world.
        networkClientLevel().hardMode = true;
        // Creatures see only in light, so every tile is fully lit for the golem to notice the
        // knight and start fighting.
        for (int tx = 0; tx < level->width; ++tx)
            for (int ty = 0; ty < level->height; ++ty)
                level->getTile(tx, ty)->light = 255;
        // Positions are top-left corners, so subtracting the height puts its feet on the floor.
        golem = spawn<BossGolem>(EntityType::BOSS_GOLEM, 100.f, FLOOR - BossGolem::HEIGHT);
        // Beside it, within reach of its fists.
        knight = sturdyKnight(126.f, FLOOR - 30.f);
    }

    std::shared_ptr<BossGolem> golem;
    std::shared_ptr<Player> knight;
};

TEST_F(BossGolemStateTest, EveryStateTakenByACopyPacksToTheSameWordsAndItsEventsAreReplayed)
{
    const auto copy = networkCopy<BossGolem>(EntityType::BOSS_GOLEM);
    ASSERT_TRUE(copy);
    std::set<std::int32_t> actionsSeen;
    int smashesReplayed = 0;
    int throwsReplayed = 0;
    for (int i = 0; i < 4000; ++i) {
        gameStep();
        const EntityState state = golem->getEntityState();
        actionsSeen.insert(golem->action);
        // Both counters are read before the state is taken, because setEntityState() is what moves
        // them on the copy; a difference afterwards means this very state told of a new swing.
        const std::uint8_t smashesBefore = copy->smashCount;
        const std::uint8_t throwsBefore = copy->throwCount;
        copy->setEntityState(state);
        const EntityState again = copy->getEntityState();
        // Packed words must match bit for bit, while the floats below may differ by rounding. The
        // step number tells where in the fight the first mismatch arose.
        ASSERT_EQ(again.flags, state.flags) << "step " << i;
        ASSERT_EQ(again.flags2, state.flags2) << "step " << i;
        ASSERT_EQ(again.flags3, state.flags3) << "step " << i;
        ASSERT_FLOAT_EQ(again.x, state.x);
        ASSERT_FLOAT_EQ(again.dy, state.dy);
        ASSERT_FLOAT_EQ(again.hp, state.hp);
        // Compared with != rather than >, since an 8-bit counter wraps from 255 to 0.
        if (copy->smashCount != smashesBefore) {
            const auto smash = copy->smashWeapon.lock();
            ASSERT_TRUE(smash);
            smashesReplayed += smash->attacking ? 1 : 0;
        }
        if (copy->throwCount != throwsBefore) {
            const auto toss = copy->throwWeapon.lock();
            ASSERT_TRUE(toss);
            throwsReplayed += toss->attacking ? 1 : 0;
            EXPECT_EQ(copy->throwWindup, BossGolem::THROW_WINDUP_STEPS);
        }
        // The copy runs on only after the comparisons, so they see what the state alone has set.
        copy->interpolate();
    }
    // An action that never came up would mean its states went through the loop unchecked.
    for (const std::int32_t action : { BossGolem::GOLEM_WALK, BossGolem::GOLEM_THROW, BossGolem::GOLEM_SMASH,
             BossGolem::GOLEM_ROLL, BossGolem::GOLEM_LEAP })
        EXPECT_EQ(actionsSeen.count(action), 1u) << "action " << action;
    EXPECT_GT(smashesReplayed, 0) << "the copy swung the smashes it was told of";
    // The last state was taken after the last game step, so the two counts must agree exactly.
    EXPECT_EQ(copy->landingCount, golem->landingCount);
    EXPECT_GT(throwsReplayed, 0) << "and heaved the boulders";
    EXPECT_TRUE(networkClientLevel().activeBosses.empty()) << "a copy never engages by itself";
}

TEST_F(BossGolemStateTest, AStateWithAnUnknownActionOrANumberThatIsNotFiniteIsRefusedAndLoggedOnce)
{
    gameSteps(40);
    const EntityState good = golem->getEntityState();
    const auto copy = networkCopy<BossGolem>(EntityType::BOSS_GOLEM);
    copy->setEntityState(good);
    const SpoiledState bads[] = {
        { "an action of 7", [](EntityState& s) { s.flags |= 7u << 29; } },
        { "a roll angle not a number",
            [](EntityState& s) { s.flags2 = std::bit_cast<std::uint32_t>(std::numeric_limits<float>::quiet_NaN()); } },
        { "an infinite roll angle",
            [](EntityState& s) { s.flags2 = std::bit_cast<std::uint32_t>(-std::numeric_limits<float>::infinity()); } },
        { "x not a number", [](EntityState& s) { s.x = std::numeric_limits<float>::quiet_NaN(); } },
        { "vy infinite", [](EntityState& s) { s.dy = std::numeric_limits<float>::infinity(); } },
    };
    // After a refusal the copy must still hold what the good state gave it. The angle is checked
    // separately because comparing flags would not show a bad value taken from flags2.
    feedSpoiledStates(*copy, good, bads, [&](const EntityState&) {
        EXPECT_EQ(copy->getEntityState().flags, good.flags);
        EXPECT_TRUE(std::isfinite(copy->rollAngle));
    });
    // Five refusals, yet a single log line: a stream of bad states must not flood the log.
    EXPECT_EQ(logged("BossGolem::setEntityState: refused a state"), 1);
}

} // namespace
