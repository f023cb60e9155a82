#include "combat/Grapple.h"
#include "../player/PlayerTestSupport.h"
#include "support/NetworkCopy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// Open air with a wall on the right; the top row is open so a hook can leave the level upward.
const std::vector<std::string> SHAFT = {
    "....................",
    "#..................#",
    "#..................#",
    "#..................#",
    "#..................#",
    "#..................#",
    "#..................#",
    "####################",
};

// A hook of the kind in the level, owned by a unit that hangs still in the air at (x, y) (its own step does
// nothing and it takes no tile pass).
class GrappleTest : public ::testing::Test {
protected:
    GrappleTest()
        : world(SHAFT)
        , owner(world.addUnit(EntityType::SLIME))
    {
        owner->collidesWithTiles = false;
        owner->x = 60.f;
        owner->y = 60.f;
    }
    ~GrappleTest() override
    {
        // The hook holds its owner until it leaves its level.
        for (auto& hook : hooks)
            hook->setLevel(nullptr);
    }

    std::shared_ptr<Grapple> throwHook(int kind, float vx, float vy, const std::shared_ptr<Unit>& by = nullptr)
    {
        const std::shared_ptr<Unit> thrower = by ? by : owner;
        auto hook = std::make_shared<Grapple>(kind, thrower->getCenterX(), thrower->getCenterY(), vx, vy, thrower);
        world.add(hook);
        hooks.push_back(hook);
        return hook;
    }
    // A caught hook at (hx, hy) whose chain reaches the owner in links of 6 pixels straight below the hook.
    std::shared_ptr<Grapple> caughtHook(int kind, int linkCount, const std::shared_ptr<Unit>& by = nullptr)
    {
        auto hook = throwHook(kind, 0.f, 0.f, by);
        hook->flying = false;
        hook->attached = true;
        hook->collidesWithTiles = false;
        hook->x = hook->owner->getCenterX() - 1.f;
        hook->y = hook->owner->getCenterY() - 6.f * static_cast<float>(linkCount);
        for (int i = 0; i < linkCount; ++i)
            hook->addLink(hook->getCenterX(), hook->getCenterY() + 6.f * static_cast<float>(i));
        return hook;
    }

    // A networked client's copy of a hook, made as the client's connection makes one. The client's level has the
    // same rows and shares the world's list, so a copy finds the entities its record names among the world's.
    std::shared_ptr<Grapple> clientCopy()
    {
        if (!clientLevel) {
            clientLevel = makeTileLevel(SHAFT);
            clientLevel->isClientSide = true;
            clientLevel->setEntities(&world.entities);
        }
        auto copy = makeClientCopy<Grapple>(EntityType::GRAPPLE, *clientLevel);
        if (copy)
            hooks.push_back(copy);
        return copy;
    }

    std::unique_ptr<Level> clientLevel; // outlives the world's entities
    PlayerWorld world;
    std::shared_ptr<Unit> owner;
    std::vector<std::shared_ptr<Grapple>> hooks;
};

TEST_F(GrappleTest, AFlyingHookGivesUpAtItsMaximumLength)
{
    // The player's hook: 180 pixels of 6-pixel links; a thrown vine: 200.
    const struct {
        int kind;
        std::size_t links;
        bool givesUp;
    } cases[] = { { 0, 29, false }, { 0, 30, true }, { 1, 33, false }, { 1, 34, true } };
    for (const auto& c : cases) {
        auto hook = throwHook(c.kind, 0.f, 0.f);
        while (hook->links.size() < c.links)
            hook->addLink(hook->getCenterX(), hook->getCenterY());
        hook->x = owner->getCenterX();
        hook->y = owner->getCenterY();
        world.run(1);
        EXPECT_EQ(hook->retracting, c.givesUp) << c.kind << " " << c.links;
        EXPECT_EQ(hook->flying, !c.givesUp) << c.kind << " " << c.links;
    }
}

TEST_F(GrappleTest, AThrowIntoOpenAirGivesUpAtThirtyLinks)
{
    owner->x = 20.f;
    auto hook = throwHook(0, 9.f, 0.f);
    std::size_t linksWhenGivingUp = 0;
    for (int i = 0; i < 40 && !hook->retracting; ++i) {
        world.play(1);
        linksWhenGivingUp = hook->links.size();
    }
    ASSERT_TRUE(hook->retracting);
    EXPECT_FALSE(hook->attached);
    EXPECT_EQ(linksWhenGivingUp, 30u);
}

TEST_F(GrappleTest, AThrownHookCatchesOnAWallAndHoldsItsOwner)
{
    owner->x = 200.f;
    auto hook = throwHook(0, 9.f, 0.f);
    for (int i = 0; i < 30 && !hook->attached; ++i)
        world.play(1);
    ASSERT_TRUE(hook->attached);
    EXPECT_FALSE(hook->flying);
    EXPECT_FALSE(hook->retracting);
    // The chain reaches back to the owner.
    const float reach = static_cast<float>(hook->links.size()) * 6.f;
    EXPECT_NEAR(reach, 304.f - owner->getCenterX(), 12.f);

    // Pulled away, the owner is taken 90 % of the way back to where the rope holds it.
    owner->x -= 30.f;
    world.run(1);
    ASSERT_TRUE(hook->holding);
    EXPECT_LT(std::abs(owner->getCenterX() - hook->holdPoint.x), 30.f * 0.1f + 0.5f);
}

TEST_F(GrappleTest, AHookLeavingTheTopOfTheLevelRetractsWithoutCatching)
{
    auto hook = throwHook(0, 0.f, -9.f);
    hook->y = -1.f;
    world.play(1);
    EXPECT_TRUE(hook->retracting);
    EXPECT_FALSE(hook->attached);
    // The chain comes in ever faster and the hook dies with fewer than two links.
    for (int i = 0; i < 100 && !hook->dead; ++i)
        world.run(1);
    EXPECT_TRUE(hook->dead);
}

TEST_F(GrappleTest, RopeRates)
{
    // Retracting: 0.2 of a link at first, a whole link per step from the 20th step.
    const struct {
        int stepsBefore;
        float taken;
    } retracting[] = { { 0, 1.2f }, { 9, 3.f }, { 19, 6.f }, { 40, 6.f } };
    for (const auto& c : retracting) {
        auto hook = caughtHook(0, 8);
        hook->attached = false;
        hook->retracting = true;
        hook->retractSteps = c.stepsBefore;
        hook->lastSegmentLength = 6.5f;
        const std::size_t links = hook->links.size();
        world.run(1);
        const float taken = 6.5f - hook->lastSegmentLength + 6.f * static_cast<float>(links - hook->links.size());
        EXPECT_NEAR(taken, c.taken, 1e-4f) << c.stepsBefore;
    }

    // Reeling in the player's hook: 1.8 pixels a step, one link per 6 / 1.8 steps.
    auto reeled = caughtHook(0, 8);
    for (int i = 0; i < 9; ++i) {
        reeled->reelIn();
        world.run(1);
    }
    EXPECT_EQ(reeled->links.size(), 8u - 2u); // 16.2 pixels of a 6-pixel segment and two links

    // Paying out: half a pixel a step, a link every 12 steps of requests.
    auto paid = caughtHook(0, 4);
    for (int i = 0; i < 11; ++i) {
        paid->payOut();
        world.run(1);
    }
    EXPECT_EQ(paid->links.size(), 4u);
    paid->payOut();
    world.run(1);
    EXPECT_EQ(paid->links.size(), 5u);
}

TEST_F(GrappleTest, APlayerClimbsItsRopeWithUpAndLetsItDownWithDown)
{
    Player& player = world.addPlayer(100.f, 40.f);
    auto self = std::static_pointer_cast<Unit>(player.shared_from_this());
    auto hook = caughtHook(0, 8, self);
    player.grapple = hook;
    ASSERT_TRUE(player.isGrappleHooked());
    for (int i = 0; i < 9; ++i) {
        player.heldUp = true;
        world.play(1);
    }
    EXPECT_EQ(hook->links.size(), 6u); // 16.2 pixels in: 1.8 of the owner's segment are left
    for (int i = 0; i < 21; ++i) { // to 12.3 pixels: one link more
        player.heldDown = true;
        world.play(1);
    }
    EXPECT_EQ(hook->links.size(), 7u);
    // Letting go: the chain is pulled back and the player falls free.
    player.releaseGrapple();
    EXPECT_FALSE(player.isGrappleHooked());
    EXPECT_TRUE(hook->retracting);
}

TEST_F(GrappleTest, RequestsHaveTheirLimits)
{
    // Reeling never takes a caught rope below two links, nor reels a hook that has not caught.
    auto shortRope = caughtHook(0, 2);
    shortRope->reelIn();
    EXPECT_FALSE(shortRope->reelInRequest);
    auto flying = caughtHook(0, 5);
    flying->attached = false;
    flying->reelIn();
    EXPECT_FALSE(flying->reelInRequest);

    // No paying out at the maximum length, nor while the owner stands on the ground.
    auto full = caughtHook(0, 30);
    full->payOut();
    EXPECT_FALSE(full->payOutRequest);
    auto grounded = caughtHook(0, 5);
    owner->onGround = true;
    grounded->payOut();
    EXPECT_FALSE(grounded->payOutRequest);
    owner->onGround = false;
    grounded->payOut();
    EXPECT_TRUE(grounded->payOutRequest);
}

TEST_F(GrappleTest, TheRopeLengthIsWorkedOutOncePerStepAndIsAlwaysANumber)
{
    auto hook = caughtHook(0, 5);
    world.run(1);
    const float length = hook->getRopeLength();
    EXPECT_NEAR(length, (owner->getCenter() - hook->getCenter()).y, 1e-3f);
    owner->y += 50.f;
    EXPECT_FLOAT_EQ(hook->getRopeLength(), length); // the same step: the cached value
    world.run(1);
    EXPECT_GT(hook->getRopeLength(), length);

    // An owner at no finite place: the largest float. One far away: the chain stays within its bound.
    auto lost = std::make_shared<HeldUnit>(EntityType::SLIME);
    lost->x = std::numeric_limits<float>::infinity();
    auto adrift = std::make_shared<Grapple>(0, 0.f, 0.f, 0.f, 0.f, lost);
    adrift->step();
    EXPECT_EQ(adrift->getRopeLength(), std::numeric_limits<float>::max());
    EXPECT_EQ(adrift->links.size(), 1u);
    lost->x = 1e30f;
    adrift->step();
    EXPECT_EQ(adrift->links.size(), adrift->maxLinkCount());
    EXPECT_TRUE(std::isfinite(adrift->x));

    auto loose = std::make_shared<Grapple>(0, 0.f, 0.f, 0.f, 0.f, nullptr);
    EXPECT_EQ(loose->getRopeLength(), std::numeric_limits<float>::max());
}

TEST_F(GrappleTest, AClientFollowsTheServersLinkCountButNeverPastTheMaximumLength)
{
    owner->netId = 5;
    const auto sent = caughtHook(0, 5);
    const auto hook = clientCopy();
    ASSERT_TRUE(hook);
    EntityState record = sent->getEntityState();
    record.flags3 = 4000000000u; // a link count no hook can hold
    hook->setEntityState(record);
    EXPECT_EQ(hook->owner, owner);
    EXPECT_LE(static_cast<std::size_t>(hook->targetLinkCount), hook->maxLinkCount());
    for (int i = 0; i < 1000; ++i)
        hook->interpolate();
    EXPECT_LE(static_cast<float>(hook->links.size()) * hook->linkSpacing, hook->maxLength);

    // A record whose position is not a finite number is refused whole.
    const float x = hook->x;
    record.x = std::numeric_limits<float>::infinity();
    record.flags = 0;
    hook->setEntityState(record);
    EXPECT_FLOAT_EQ(hook->x, x);
    EXPECT_TRUE(hook->attached);
}

TEST_F(GrappleTest, AnOwnerThatIsNotAUnitIsRefused)
{
    auto sent = world.add(std::make_shared<Grapple>(0, 10.f, 10.f, 0.f, 0.f, nullptr));
    hooks.push_back(sent);
    auto notAUnit = world.add(std::make_shared<Grapple>(0, 30.f, 30.f, 0.f, 0.f, nullptr));
    hooks.push_back(notAUnit);
    notAUnit->netId = 77;
    owner->netId = 78;
    const auto stray = clientCopy();
    ASSERT_TRUE(stray);

    EntityState record = sent->getEntityState();
    record.flags2 = 77;
    stray->setEntityState(record);
    EXPECT_EQ(stray->owner, nullptr);
    record.flags2 = 78;
    stray->setEntityState(record);
    EXPECT_EQ(stray->owner, owner);
    record.flags2 = static_cast<std::uint32_t>(-1);
    stray->setEntityState(record);
    EXPECT_EQ(stray->owner, nullptr);
}

} // namespace
