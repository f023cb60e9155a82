// The shop door: it swings open and shut through its sprite, blocks its tile only while shut, pushes people out
// of the doorway while it swings shut, breaks for good (turning the shopkeeper hostile once), and a client copy
// follows the authority from its state alone.

#include "objects/Door.h"

#include "../player/PlayerLevelTest.h"
#include "entity/DamageInfo.h"
#include "entity/EntityState.h"
#include "items/Item.h"
#include "level/TileGridSupport.h"
#include "monsters/ShopKeeper.h"
#include "objects/Shop.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A shopkeeper that records how often it turned hostile.
struct TestKeeper : ShopKeeper {
    TestKeeper()
        : ShopKeeper(0.f, 0.f)
    {
    }
    bool isChasingParty() const override { return false; }
    void setHunting() override { }
    void becomeHostile(bool flag) override
    {
        hostile = flag;
        ++hostileCalls;
    }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
    void initSprites() override { }
    void drawSilhouette(sf::RenderTarget&) override { }
    int hostileCalls = 0;
};

class DoorTest : public PlayerLevelTest {
protected:
    // A door at (96, 48) on a small floor: its tile is (6, 3).
    void SetUp() override
    {
        PlayerLevelTest::SetUp();
        level = makeTileLevel({ "............", "............", "............", "............", "############" });
        level->setEntities(&entities);
        placeDoor();
    }
    void placeDoor()
    {
        door = std::make_shared<Door>(95.f, 48.f, false);
        std::shared_ptr<Entity> added = door;
        level->addEntity(added);
    }
    void doorSteps(int n)
    {
        for (int i = 0; i < n; ++i)
            door->step();
    }
    bool tileSolid() const { return level->isTileSolid(door->tileX, door->tileY); }

    std::shared_ptr<Door> door;
};

// Opening, open, closing after the close delay, closed; the tile follows only a finished swing.
TEST_F(DoorTest, TheTileIsSolidOnlyWhileTheDoorIsShut)
{
    EXPECT_EQ(door->tileX, 6);
    EXPECT_EQ(door->tileY, 3);
    EXPECT_FALSE(door->isOpen());
    doorSteps(40);
    EXPECT_TRUE(door->isOpen());
    EXPECT_FALSE(tileSolid());

    door->close();
    doorSteps(Door::CLOSE_DELAY);
    EXPECT_TRUE(door->isClosing());
    EXPECT_FALSE(tileSolid());
    doorSteps(40);
    EXPECT_TRUE(door->isClosed());
    EXPECT_TRUE(tileSolid());

    door->open();
    doorSteps(40);
    EXPECT_FALSE(tileSolid());
}

// While it swings shut the door pushes whoever stands in the doorway out to the side it leans to, at 2 pixels a
// step or more; open or shut, it pushes nobody, and items and pedestals never.
TEST_F(DoorTest, AClosingDoorPushesPeopleOutOfTheDoorway)
{
    auto player = newPlayer(0.f, 0.f);
    auto item = std::make_shared<Item>(level.get(), 0.f, 0.f, 123, 1);
    struct Case {
        const char* name;
        bool closing;
        float otherCentreX;
        float vx;
        float pushed;
    };
    const float centre = door->getCenterX();
    const Case cases[] = {
        { "left of a closing door", true, centre - 3.f, 0.f, -2.f },
        { "right of a closing door", true, centre + 3.f, 0.f, 2.f },
        { "already faster to the left", true, centre - 3.f, -3.f, -3.f },
        { "open door", false, centre - 3.f, 0.5f, 0.5f },
    };
    doorSteps(40); // open
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        door->open();
        doorSteps(40);
        if (c.closing) {
            door->close();
            doorSteps(Door::CLOSE_DELAY);
            ASSERT_TRUE(door->isClosing());
        }
        player->x = c.otherCentreX - player->width / 2.f;
        player->vx = c.vx;
        door->doCollision(player);
        EXPECT_EQ(player->vx, c.pushed);
        item->centerAt(c.otherCentreX, 50.f);
        item->vx = 0.f;
        door->doCollision(item);
        EXPECT_EQ(item->vx, 0.f);
    }
    // Shut and finished: nobody is pushed.
    door->close();
    doorSteps(60);
    ASSERT_TRUE(door->isClosed());
    player->vx = 0.f;
    door->doCollision(player);
    EXPECT_EQ(player->vx, 0.f);
    player->setLevel(nullptr);
}

// A hit the door does not take still shakes it; a breaking hit opens it for good, frees its tile and turns a
// living keeper hostile; a keeper that died first is left alone.
TEST_F(DoorTest, BreakingTheDoorTurnsALivingKeeperHostile)
{
    for (const bool keeperDead : { false, true }) {
        SCOPED_TRACE(keeperDead ? "keeper dead" : "keeper alive");
        placeDoor();
        auto shop = std::make_shared<Shop>(143.f, 48.f);
        auto keeper = std::make_shared<TestKeeper>();
        keeper->dead = keeperDead;
        keeper->door = door;
        shop->keeper = keeper;
        door->shop = shop;
        door->close();
        doorSteps(80);
        ASSERT_TRUE(tileSolid());

        door->invulnerable = true;
        DamageInfo refused(50, 0, false, nullptr, nullptr);
        EXPECT_EQ(door->hurt(refused), 0);
        EXPECT_EQ(door->hitFlash, Door::HIT_FLASH_STEPS);
        EXPECT_FALSE(door->dead);

        door->invulnerable = false;
        DamageInfo breaking(50, 0, false, nullptr, nullptr);
        EXPECT_EQ(door->hurt(breaking), 1);
        EXPECT_TRUE(door->dead);
        EXPECT_FALSE(door->isReversed()); // swinging open
        EXPECT_FALSE(tileSolid());
        EXPECT_TRUE(keeper->door.expired());
        EXPECT_EQ(keeper->hostileCalls, keeperDead ? 0 : 1);
        EXPECT_EQ(keeper->isAngry(), !keeperDead);
        // A dead door takes no more hits.
        DamageInfo again(50, 0, false, nullptr, nullptr);
        EXPECT_EQ(door->hurt(again), 0);
        door->shop.reset();
    }
}

// A client copy made from one state: open when bit 0 says so, and a door seen going from open to not open
// starts closing 15 steps later, as the authority's timer does.
TEST_F(DoorTest, AClientCopyFollowsTheAuthoritysState)
{
    doorSteps(40);
    const EntityState open = door->getEntityState();
    EXPECT_EQ(open.flags & 1u, 1u);

    Level clientLevel(1, 1, 12, 5, 0);
    clientLevel.isClientSide = true;
    EntityList clientEntities;
    clientLevel.setEntities(&clientEntities);
    auto copy = std::make_shared<Door>(0.f, 0.f);
    std::shared_ptr<Entity> added = copy;
    clientLevel.addEntity(added);
    copy->setEntityState(open);
    EXPECT_EQ(copy->x, door->x);
    EXPECT_EQ(copy->tileX, 6);

    door->close();
    doorSteps(Door::CLOSE_DELAY); // swinging shut: no longer fully open
    door->facingLeft = true;
    door->hitFlash = 5;
    const EntityState closing = door->getEntityState();
    EXPECT_EQ(closing.flags & 1u, 0u);
    copy->setEntityState(closing);
    EXPECT_TRUE(copy->facingLeft);
    EXPECT_EQ(copy->hitFlash, Door::HIT_FLASH_STEPS);
    EXPECT_EQ(copy->closeTimer, Door::CLOSE_DELAY);
    for (int i = 0; i < Door::CLOSE_DELAY - 1; ++i)
        copy->interpolate();
    EXPECT_FALSE(copy->isReversed());
    copy->interpolate();
    EXPECT_TRUE(copy->isReversed());
    leaveWorld(clientEntities);
}

} // namespace
