// What the rat, the crawler, the broodling and the chicken send to clients: a client's copy, made by the kind table,
// takes the state and sends back the same bits; a crawler's rotation that is no number, or no crawler's, is refused.

#include "CaveCreatureWorld.h"

#include "base/Random.h"
#include "monsters/Broodling.h"
#include "monsters/Chicken.h"
#include "monsters/Crawler.h"
#include "monsters/Rat.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <memory>

namespace {

class CritterStatesTest : public CaveCreatureWorld {
protected:
    void SetUp() override
    {
        CaveCreatureWorld::SetUp();
        seedRandom(21);
        makeCave(CLOSED_CAVE);
    }
};

TEST_F(CritterStatesTest, ACopyTakesTheStateAndSendsTheSameBitsBack)
{
    struct Case {
        const char* what;
        EntityType type;
        float x;
        int stepsBefore;
        // A landed hit first (the hurt toggle, the frightened rat, the panicking chicken, the tumbling crawler).
        bool hit;
        // The bits the copy keeps (a rat's fright and a broodling's shake are not applied on the client).
        std::uint32_t kept;
    };
    const Case cases[] = {
        { "a rat at rest", EntityType::RAT, 100.f, 5, false, 0xFFFFFFFFu },
        { "a hurt rat", EntityType::RAT, 100.f, 5, true, ~(1u << 11) },
        { "a creeping crawler", EntityType::CRAWLER, 100.f, 40, false, 0xFFFFFFFFu },
        { "a crawler in a corner", EntityType::CRAWLER, 276.f, 70, false, 0xFFFFFFFFu },
        { "a tumbling crawler", EntityType::CRAWLER, 100.f, 40, true, 0xFFFFFFFFu },
        { "a walking broodling", EntityType::BROODLING, 100.f, 20, false, 0x00FFFFFFu },
        { "a shaken broodling", EntityType::BROODLING, 100.f, 20, true, 0x00FFFFFFu },
        { "a calm chicken", EntityType::CHICKEN, 100.f, 40, false, 0xFFFFFFFFu },
        { "a panicking chicken", EntityType::CHICKEN, 100.f, 40, true, 0xFFFFFFFFu },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto made = spawn<Entity>(c.type, c.x, CLOSED_CAVE_FLOOR_Y - 16.f);
        ASSERT_TRUE(made);
        steps(c.stepsBefore);
        if (c.hit) {
            DamageInfo hit(1, static_cast<int>(DamageType::PHYSICAL), false, nullptr, nullptr);
            ASSERT_EQ(static_cast<Unit&>(*made).hurt(hit), 1);
        }
        const EntityState sent = made->getEntityState();
        auto copy = networkCopy<Entity>(c.type);
        ASSERT_TRUE(copy);
        copy->setEntityState(sent);
        const EntityState back = copy->getEntityState();
        EXPECT_EQ(back.flags & c.kept, sent.flags & c.kept);
        EXPECT_EQ(back.flags2, sent.flags2);
        EXPECT_EQ(back.flags3, sent.flags3);
        EXPECT_FLOAT_EQ(back.x, sent.x);
        EXPECT_FLOAT_EQ(back.y, sent.y);
        EXPECT_FLOAT_EQ(back.dx, sent.dx);
        EXPECT_FLOAT_EQ(back.dy, sent.dy);
        leaveWorld(entities);
    }
}

TEST_F(CritterStatesTest, ACrawlerCopyRefusesARotationThatIsNoNumberOrNoCrawlers)
{
    auto crawler = spawn<Crawler>(EntityType::CRAWLER, 100.f, CLOSED_CAVE_FLOOR_Y - 16.f);
    steps(40);
    ASSERT_TRUE(crawler->clinging);
    const EntityState good = crawler->getEntityState();
    auto copy = networkCopy<Crawler>(EntityType::CRAWLER);
    copy->setEntityState(good);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        float rotation;
        float rotationStep;
    };
    const Case cases[] = {
        { "a rotation that is no number", nan, 0.f },
        { "an infinite rotation step", 90.f, infinity },
        { "a rotation of a million turns", 3.6e8f, 0.f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EntityState bad = good;
        bad.x += 16.f;
        bad.flags2 = std::bit_cast<std::uint32_t>(c.rotation);
        bad.flags3 = std::bit_cast<std::uint32_t>(c.rotationStep);
        const float xBefore = copy->x;
        copy->setEntityState(bad);
        EXPECT_FLOAT_EQ(copy->x, xBefore) << "nothing of the state is taken";
        EXPECT_TRUE(std::isfinite(copy->rotation));
        EXPECT_TRUE(std::isfinite(copy->rotationStep));
        copy->interpolate();
        EXPECT_TRUE(std::isfinite(copy->rotation));
    }
}

} // namespace
