// The camera's arithmetic and the presence test that decides whom it frames.
#include "app/ClientCamera.h"
#include "app/ClientDebug.h"
#include "entity/EntityTestSupport.h"
#include "level/Level.h"
#include "objects/Shop.h"

#include <gtest/gtest.h>

namespace {

// A local game in a 1280 x 720 window at pixel scale 2, view zoom 1, the camera at (320, 180) and zoom 1.
CameraInput localGame(std::vector<sf::Vector2f> players)
{
    CameraInput in;
    // Half of the 640 x 360 area that a 1280 x 720 window covers at pixel scale 2, so the expected
    // positions below are easy to work out by hand.
    in.center = { 320.0f, 180.0f };
    in.zoom = 1.0f;
    in.configViewZoom = 1.0f;
    in.pixelScale = 2.0f;
    in.windowWidth = 1280;
    in.windowHeight = 720;
    in.presentPlayerCenters = std::move(players);
    return in;
}

// The fit is the smaller of window width / (pixel scale x spread width) and the same quotient for
// the height, held between 0.1 and 1.0. In the third case the width decides: 1280 / (2 x 1600) =
// 0.4 against 720 / 400 = 1.8. The last would come to 0.0064 and is raised to 0.1.
TEST(ClientCameraTest, FittingZoomStaysBetweenATenthAndOne)
{
    struct Case {
        sf::Vector2f spread;
        float expected;
    } cases[] = {
        // One player alone: min(1280 / 400, 720 / 400) = 1.8, limited to 1.0.
        { { 200.0f, 200.0f }, 1.0f },
        // The height decides: 720 / (2 x 450) = 0.8.
        { { 300.0f, 450.0f }, 0.8f },
        { { 1600.0f, 200.0f }, 0.4f },
        // Players far apart: never below 0.1.
        { { 100000.0f, 200.0f }, 0.1f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.spread.x << " x " << c.spread.y);
        EXPECT_FLOAT_EQ(fittingCameraZoom(c.spread, 2.0f, 1.0f, 1280, 720), c.expected);
    }
}

// With no players there is no middle to aim at, so the centre and zoom handed in must come back
// exactly, without an easing step.
TEST(ClientCameraTest, NobodyPresentKeepsCentreAndZoom)
{
    CameraInput in = localGame({});
    in.center = { 55.0f, 66.0f };
    in.zoom = 0.7f;
    in.configViewZoom = 1.5f;
    const CameraResult r = computeCamera(in);
    EXPECT_EQ(r.center, sf::Vector2f(55.0f, 66.0f));
    EXPECT_FLOAT_EQ(r.zoom, 0.7f);
    // The view zoom is still taken from the settings.
    EXPECT_FLOAT_EQ(r.viewZoomFactor, 1.5f);
}

TEST(ClientCameraTest, FramingEasesTowardTheMiddleOfThePlayers)
{
    // Two players: the middle is (520, 280); x moves a tenth of the way, y a twentieth.
    const CameraResult r = computeCamera(localGame({ { 420.0f, 230.0f }, { 620.0f, 330.0f } }));
    // The target is 200 right of and 100 below the start, so one step ends at (340, 185).
    EXPECT_FLOAT_EQ(r.center.x, 320.0f + 200.0f * 0.1f);
    EXPECT_FLOAT_EQ(r.center.y, 180.0f + 100.0f * 0.05f);
    // Spread (400, 300): fit min(1280 / 800, 720 / 600) = 1.2 -> 1.0, which is the zoom already.
    EXPECT_FLOAT_EQ(r.zoom, 1.0f);
}

// The spread is the distance between the players plus 200 on each axis, hence 1400 + 200 = 1600
// here and 200 x 200 for one player. The rate depends on whether the fit lies below or above the
// current zoom.
TEST(ClientCameraTest, ZoomingOutIsThreeTimesFasterThanZoomingIn)
{
    // Out: from 1.0 toward 0.4 (spread 1600 wide).
    CameraInput out = localGame({ { 0.0f, 100.0f }, { 1400.0f, 100.0f } });
    const float fitOut = 0.4f;
    // One step out covers 0.05 of the gap: 1.0 - 0.6 x 0.05 = 0.97.
    EXPECT_FLOAT_EQ(computeCamera(out).zoom, 1.0f + (fitOut - 1.0f) * 0.05f);

    // In: from 0.4 toward 1.0 (one player).
    CameraInput in = localGame({ { 100.0f, 100.0f } });
    // Starting below the single player's fit of 1.0 makes this a zoom in; one step reaches only
    // about 0.41.
    in.zoom = 0.4f;
    EXPECT_FLOAT_EQ(computeCamera(in).zoom, 0.4f + (1.0f - 0.4f) * 0.016666668f);
}

// An eased step would stop at (358, 176) with zoom 0.97; with the fade-in flag set, centre and
// zoom arrive in a single call.
TEST(ClientCameraTest, FadeInJumpsToTheTargetAndTheFittingZoom)
{
    CameraInput in = localGame({ { 0.0f, 100.0f }, { 1400.0f, 100.0f } });
    in.fadeIn = true;
    const CameraResult r = computeCamera(in);
    EXPECT_EQ(r.center, sf::Vector2f(700.0f, 100.0f));
    EXPECT_FLOAT_EQ(r.zoom, 0.4f);
}

// The shop replaces the players' middle as the target but is still approached by easing, to (420,
// 190). Aiming at the player instead would give (330, 182.5).
TEST(ClientCameraTest, AShopInFocusIsTheTarget)
{
    CameraInput in = localGame({ { 420.0f, 230.0f } });
    in.shopFocus = sf::Vector2f(1320.0f, 380.0f);
    const CameraResult r = computeCamera(in);
    EXPECT_FLOAT_EQ(r.center.x, 320.0f + 1000.0f * 0.1f);
    EXPECT_FLOAT_EQ(r.center.y, 180.0f + 200.0f * 0.05f);
}

// Both axes move a tenth of the way here: 100 pixels off on each gives 10, where the local rate
// for y would give 5. The distant second player would pull the zoom down if the spread counted.
TEST(ClientCameraTest, NetworkedGameFollowsItsOwnPlayerWithoutZooming)
{
    CameraInput in = localGame({ { 0.0f, 0.0f }, { 5000.0f, 5000.0f } });
    in.networked = true;
    in.zoom = 0.5f;
    in.myPlayerCenter = sf::Vector2f(420.0f, 280.0f);
    CameraResult r = computeCamera(in);
    EXPECT_EQ(r.center, sf::Vector2f(330.0f, 190.0f));
    EXPECT_FLOAT_EQ(r.zoom, 0.5f);

    // Before the server has named its player, a networked camera frames like a local one.
    in.myPlayerCenter.reset();
    // Without its own player's centre the spread of 5200 counts again: the fit is held at 0.1, and
    // the zoom eases down from 0.5.
    r = computeCamera(in);
    EXPECT_NE(r.zoom, 0.5f);
}

// The player's position, the zoom of 0.3 and the view zoom of 1.5 all differ from the expected
// result, so any of them leaking through fails the test. The zoom is set to 1 at once, not eased.
TEST(ClientCameraTest, SelectionLevelInAnIntermissionIsFixed)
{
    CameraInput in = localGame({ { 900.0f, 900.0f } });
    in.fixedOnSelectionLevel = true;
    in.levelWidthTiles = 40;
    in.levelHeightTiles = 30;
    in.configViewZoom = 1.5f;
    in.zoom = 0.3f;
    const CameraResult r = computeCamera(in);
    EXPECT_EQ(r.center, sf::Vector2f(320.0f, 300.0f));
    EXPECT_FLOAT_EQ(r.zoom, 1.0f);
    EXPECT_FLOAT_EQ(r.viewZoomFactor, 1.0f);
}

// Each of the first two arguments is a fraction from which 0.5 is taken before scaling by the
// third: (0 - 0.5) x 8 = -4 and (0.75 - 0.5) x 8 = 2.
TEST(ClientCameraTest, ShakeOffsetIsCentredOnZero)
{
    EXPECT_EQ(shakeOffsetFrom(0.5f, 0.5f, 8.0f), sf::Vector2f(0.0f, 0.0f));
    EXPECT_EQ(shakeOffsetFrom(0.0f, 0.75f, 8.0f), sf::Vector2f(-4.0f, 2.0f));
}

// A dead local player still counts while a reincarnation or revival is pending, or on a level
// under test; a wraith or a player awaiting transfer does not. For the server's copy, `dead` is
// ignored and `serverReportedDead` decides.
TEST(ClientCameraTest, PresenceOfPlayers)
{
    Level level(1, 1, 4, 4, 0);
    struct Case {
        const char* what;
        void (*set)(Player&);
        bool testLevel;
        bool present;
    } cases[] = {
        { "alive", [](Player&) {}, false, true },
        { "dead for good", [](Player& p) { p.dead = true; }, false, false },
        { "dead on a level under test", [](Player& p) { p.dead = true; }, true, true },
        { "dead with an item reincarnation", [](Player& p) { p.dead = true, p.reincarnateCount = 1; }, false, true },
        { "dead with a holy reincarnation", [](Player& p) { p.dead = true, p.holyReincarnations = 1; }, false, true },
        { "dead while reviving", [](Player& p) { p.dead = true, p.reviveCounter = 30; }, false, true },
        { "wraith", [](Player& p) { p.isSpectatingWraith = true; }, false, false },
        { "wraith on a level under test", [](Player& p) { p.isSpectatingWraith = true; }, true, false },
        { "waiting on a grave", [](Player& p) { p.awaitingTransfer = true; }, false, false },
        { "server's copy, alive", [](Player& p) { p.isClientSide = true, p.dead = true; }, false, true },
        { "server's copy, dead", [](Player& p) { p.isClientSide = true, p.serverReportedDead = true; }, false, false },
        { "server's copy in transfer", [](Player& p) { p.isClientSide = true, p.awaitingTransfer = true; }, false,
            false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new player for each case keeps one case's flags out of the next. The level is shared,
        // so its test flag is written each time.
        TestPlayer player(0);
        c.set(player);
        level.isTestLevel = c.testLevel;
        player.level = &level;
        EXPECT_EQ(isPlayerPresent(player), c.present);
        player.level = nullptr;
    }
}

// A shop without wares whose step, drawing and collisions do nothing, leaving the customer list
// entirely to the test.
struct TestShop : Shop {
    TestShop()
        : Shop(500.0f, 300.0f)
    {
    }
    std::int32_t getWareCount() const override { return 0; }
    std::int32_t getGoldTaken() const override { return 0; }
    void activate(const std::shared_ptr<Player>&) override { }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
};

TEST(ClientCameraTest, AShopWithNobodyInsideTakesNoFocus)
{
    TestShop shop;
    EXPECT_FALSE(shop.hasCustomers());
    {
        // `gone` is the only owner, and the shop's list does not keep the player alive: it is
        // destroyed when this block closes, while its entry stays in the list.
        auto gone = std::make_shared<TestPlayer>(1);
        shop.customers.push_back(gone);
    }
    // A customer that no longer exists counts for nobody.
    EXPECT_FALSE(shop.hasCustomers());
    auto player = std::make_shared<TestPlayer>(0);
    shop.customers.push_back(player);
    EXPECT_TRUE(shop.hasCustomers());

    // The keeper stands 96 pixels to the shop's facing side and 32 above it.
    EXPECT_EQ(shop.getKeeperPosition(), sf::Vector2f(404.0f, 268.0f));
    shop.facingLeft = true;
    EXPECT_EQ(shop.getKeeperPosition(), sf::Vector2f(596.0f, 268.0f));
}

} // namespace
