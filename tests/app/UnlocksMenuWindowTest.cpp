// The unlocks menu inside the client: opened, it lays out its cards in the client's step; its back button
// closes it and tells the menu that opened it, once.
#include "support/ClientWindowFixture.h"

#include "app/Client.h"
#include "app/UnlocksMenu.h"
#include "input/Input.h"
#include "progression/Stats.h"

#include <SFML/Graphics/RenderWindow.hpp>

#include <cstdlib>
#include <memory>

namespace {

class UnlocksMenuWindowTest : public ClientWindowFixture {
protected:
    void SetUp() override
    {
        ClientWindowFixture::SetUp();
        if (IsSkipped())
            return;
        Stats::reset();
        Stats::buildUnlockTable();
        client = std::make_unique<Client>(window, input, config, 0, nullptr);
    }
    void TearDown() override
    {
        ClientWindowFixture::TearDown();
        Stats::reset();
    }
};

TEST_F(UnlocksMenuWindowTest, OpensFromTheClientAndItsBackButtonHandsBack)
{
    UnlocksMenu& menu = client->unlocksMenu();
    int handedBack = 0;
    menu.onClosed = [&handedBack] { ++handedBack; };
    client->update();
    EXPECT_TRUE(menu.gui.elements.empty());

    menu.open();
    client->update();
    client->update();
    EXPECT_TRUE(menu.isOpen());
    EXPECT_EQ(menu.gui.elements.count("button_back"), 1u);
    EXPECT_EQ(menu.gui.elements.count(menu.gui.cardList[0].first), 1u);

    menu.gui.elements.at("button_back")->clicked = true; // a controller confirm
    client->update();
    EXPECT_FALSE(menu.isOpen());
    client->update();
    client->update();
    EXPECT_EQ(handedBack, 1);
    EXPECT_TRUE(menu.gui.elements.empty());
}

} // namespace
