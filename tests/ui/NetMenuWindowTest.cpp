// The online menu drawn into a render texture with three lobby rows from the in-process Steam (flags, avatars,
// a game already running), sheets and fonts made by the test; saved beside the run folder as "netmenu.png" for a
// look, and a few pixels are checked.
#include "support/MenuSheetsFixture.h"
#include "support/WindowPictures.h"

#include "input/Input.h"
#include "platform/Steam.h"
#include "ui/GuiFriendBrowser.h"
#include "ui/GuiServerDetails.h"
#include "ui/NetMenu.h"
#include "ui/WidgetButton.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using Task = ResourceTask;

constexpr uint64_t LOBBY = 0x0186000000000000ull;
constexpr uint64_t USER = 0x0110000100000000ull;
const sf::Color FLAG(220, 30, 30);
const sf::Color AVATAR(40, 220, 60);

class NetMenuWindowTest : public ResourceManagerFixture {
protected:
    void SetUp() override
    {
        ResourceManagerFixture::SetUp();
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "needs a display";
        ASSERT_NO_FATAL_FAILURE(writeMenuFonts());
        writeImage(
            "gfx/gui/gui_button_nine_slice.png", nineSliceSheet(8, { sf::Color(90, 60, 40), sf::Color(50, 35, 25) }));
        sf::Image box = plainImage(48, 16, sf::Color(40, 40, 40));
        for (unsigned x = 36; x < 44; ++x)
            for (unsigned y = 4; y < 12; ++y)
                box.setPixel(x, y, sf::Color(120, 230, 90));
        writeImage("gfx/gui/gui_checkbox.png", box);
        writeImage("gfx/generic_select.png", plainImage(36, 18, sf::Color(250, 220, 40)));
        writeImage("gfx/grab_confirm.png", plainImage(18, 18, sf::Color(40, 220, 250)));
        writeImage("gfx/gui/spinner.png", plainImage(64, 16, sf::Color(200, 200, 200)));
        writeImage("gfx/gui/flag_icons/png/de.png", plainImage(16, 11, FLAG));
        ResourceManager::initializeWithTasks(
            { task(Task::FONT, "Tiny_04b.ttf"), task(Task::FONT, "NotoSansCJKkr-Regular.otf"),
                task(Task::IMAGE_WITH_MASK, "gui/gui_button_nine_slice.png"),
                task(Task::IMAGE_WITH_MASK, "gui/gui_checkbox.png"), task(Task::IMAGE_WITH_MASK, "generic_select.png"),
                task(Task::IMAGE_WITH_MASK, "grab_confirm.png"), task(Task::IMAGE_WITH_MASK, "gui/spinner.png"),
                task(Task::IMAGE_WITH_MASK, "gui/flag_icons/png/de.png") },
            false, false, false);
        ResourceManager::PostProcessingEntry entry { 8, 8 };
        ASSERT_EQ(ResourceManager::processImage("gui/gui_button_nine_slice.png", entry, false), 0);
        ASSERT_NE(ResourceManager::getDefaultFont(), nullptr);
        ASSERT_TRUE(target.create(1024, 768));

        SteamFake& steam = Steam::enableFake();
        steam.userSteamId = USER + 1;
        steam.personaNames[USER + 1] = "Alda";
        lobbies = &SteamLobbies::enableFake();
        lobbies->smallAvatars[USER + 1] = 5;
        lobbies->images[5] = { 32, 32, std::vector<uint8_t>(32 * 32 * 4, 0) };
        for (size_t i = 0; i < 32 * 32; ++i) {
            auto& px = lobbies->images[5].rgba;
            px[i * 4] = AVATAR.r;
            px[i * 4 + 1] = AVATAR.g;
            px[i * 4 + 2] = AVATAR.b;
            px[i * 4 + 3] = 255;
        }
        const auto lobby = [](uint64_t account, const std::string& name, const std::string& ids, int members) {
            SteamLobbiesFake::Lobby l;
            l.id = LOBBY + account;
            l.data = { { "gameversion", "1.09" }, { "lobbyname", name }, { "countrycode", "DE" }, { "joinable", "1" },
                { "player_ids", ids } };
            l.members = members;
            return l;
        };
        SteamLobbiesFake::Lobby running = lobby(3, "Running game", std::to_string(USER + 3), 1);
        running.data.erase("joinable");
        running.data["levelname"] = "The Catacombs";
        running.data["custom_world"] = "1";
        lobbies->lobbies = { lobby(1, "Alda's Game", std::to_string(USER + 1) + " " + std::to_string(USER + 2), 2),
            lobby(2, "A lobby with a name far too long to fit in its column", std::to_string(USER + 2), 1), running };
    }
    void TearDown() override
    {
        SteamLobbies::disableFake();
        Steam::disableFake();
        ResourceManagerFixture::TearDown();
    }

    // The menu drawn over a blue background; the picture.
    sf::Image drawMenu(NetMenu& menu)
    {
        target.clear(sf::Color(40, 60, 90));
        menu.draw(target);
        target.display();
        return target.getTexture().copyToImage();
    }

    sf::RenderTexture target;
    Input input;
    SteamLobbiesFake* lobbies = nullptr;
};

TEST_F(NetMenuWindowTest, LobbyRowsAndTheRightColumnDraw)
{
    NetMenu menu(nullptr, &input, nullptr);
    menu.setOpen(true);
    menu.requestLobbyList();
    SteamLobbies::runCallbacks();
    ASSERT_EQ(menu.lobbyRows.size(), 3u);
    for (int i = 0; i < 40; ++i)
        menu.step();

    const sf::Image image = drawMenu(menu);
    ASSERT_TRUE(saveGoldenPicture(image, "netmenu.png"));

    // The view doubles every unit on this target.
    const auto at = [&image](float x, float y) {
        return image.getPixel(static_cast<unsigned>(x * 2), static_cast<unsigned>(y * 2));
    };
    const auto brightness = [](sf::Color c) { return c.r + c.g + c.b; };
    // Flags centred at (18, row y + 8); the first member's avatar loaded at (232, row y).
    EXPECT_EQ(at(18.0f, 18.0f), FLAG);
    EXPECT_EQ(at(14.5f, 16.0f), FLAG);
    EXPECT_EQ(at(21.5f, 20.0f), FLAG);
    EXPECT_NE(at(13.0f, 18.0f), FLAG);
    EXPECT_NE(at(23.0f, 18.0f), FLAG);
    EXPECT_EQ(at(236.0f, 14.0f), AVATAR);
    EXPECT_NE(menu.lobbyRows[0]->avatars[0].texture, nullptr);
    EXPECT_EQ(menu.lobbyRows[0]->avatars[1].texture, nullptr); // no avatar: an empty square
    // The running game's row is darkened, Join button included.
    EXPECT_GT(brightness(at(18.0f, 18.0f)), brightness(at(18.0f, 54.0f)));
    EXPECT_GT(brightness(at(351.0f, 12.0f)), brightness(at(351.0f, 48.0f)));
    EXPECT_TRUE(menu.lobbyRows[2]->disabled);
    // The menu's backdrop darkens the target; the buttons of the right column are drawn over it.
    EXPECT_LT(brightness(at(200.0f, 300.0f)), 40);
    EXPECT_GT(brightness(at(402.0f, 357.0f)), 300); // the rim of "Back"
    // The cursor points at "Host Steam Lobby" (selected on opening).
    EXPECT_EQ(menu.cursor.target, menu.hostSteamLobbyButton.get());
    EXPECT_EQ(menu.lobbyName, "Alda's Game");
}

TEST_F(NetMenuWindowTest, AnAvatarChangeReloadsTheMembersSquare)
{
    lobbies->fetching = { USER + 1 };
    GuiServerDetails row(10);
    row.setPlayers({ USER + 1 }, 1, 4);
    EXPECT_EQ(row.avatars[0].texture, nullptr); // being fetched
    lobbies->queuedPersonaChanges.push_back({ USER + 1, 0x01 }); // a name change only
    SteamLobbies::runCallbacks();
    EXPECT_EQ(row.avatars[0].texture, nullptr);
    lobbies->queuedPersonaChanges.push_back({ USER + 1, STEAM_PERSONA_CHANGE_AVATAR });
    SteamLobbies::runCallbacks();
    ASSERT_NE(row.avatars[0].texture, nullptr);
    EXPECT_EQ(row.avatars[0].texture->getSize(), sf::Vector2u(32, 32));
}

TEST_F(NetMenuWindowTest, TheLoadingOverlayCoversTheMenuWhileConnecting)
{
    NetMenu menu(nullptr, &input, nullptr);
    menu.setOpen(true);
    menu.connecting = true;
    menu.statusText = "Starting the server";
    // The overlay places "Cancel" when it draws; the cursor glides there over the following steps.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < 25; ++i)
            menu.step();
        target.clear(sf::Color(40, 60, 90));
        menu.draw(target);
    }
    target.display();
    const sf::Image image = target.getTexture().copyToImage();
    ASSERT_TRUE(saveGoldenPicture(image, "netmenu-connecting.png"));
    // "Cancel" moved under the spinner, centred on x 256.
    EXPECT_EQ(menu.cancelConnectButton->x, 256 - 103 / 2);
    EXPECT_FALSE(menu.cancelConnectButton->hidden);
    EXPECT_EQ(menu.cursor.target, menu.cancelConnectButton.get());
    EXPECT_NEAR(menu.cursor.x, static_cast<float>(menu.cancelConnectButton->x), 0.5f);
    EXPECT_NEAR(menu.cursor.y, static_cast<float>(menu.cancelConnectButton->y) + 11.0f, 0.5f);
    // The right column's buttons lie under two dark fills.
    const sf::Color back = image.getPixel(402 * 2, 357 * 2);
    EXPECT_LT(back.r + back.g + back.b, 100);
}

// The friend browser with four friends playing (two in a lobby, one with an avatar), the pointer on the first
// joinable one; and without Steam, its empty frame. Saved as "netmenu-friends.png" and "netmenu-no-steam.png".
TEST_F(NetMenuWindowTest, TheFriendBrowserListsTheFriendsPlayingAndHighlightsAJoinableOne)
{
    const char* names[] = { "Brannoc", "Ysolde", "Merrin with a long name", "Tam" };
    for (uint64_t i = 1; i <= 4; ++i) {
        const uint64_t id = USER + 10 + i;
        lobbies->friends.push_back({ id, STEAM_FRIEND_FLAG_IMMEDIATE, lobbies->appId });
        lobbies->personaNames[id] = names[i - 1];
        lobbies->richPresence[id]["status"] = i % 2 ? "Floor 3" : "In the camp";
        if (i <= 2)
            lobbies->richPresence[id]["lobbyid"] = std::to_string(LOBBY + 20 + i);
    }
    lobbies->smallAvatars[USER + 11] = 5;
    NetMenu menu(nullptr, &input, nullptr);
    menu.setOpen(true);
    for (int i = 0; i < 40; ++i)
        menu.step();
    menu.mouseX = 420.0f; // over the second row
    menu.mouseY = 40.0f;
    menu.step();
    ASSERT_EQ(menu.friendBrowser->friendCount(), 4);
    ASSERT_TRUE(menu.friendBrowser->entries[1]->hovered);

    const sf::Image image = drawMenu(menu);
    ASSERT_TRUE(saveGoldenPicture(image, "netmenu-friends.png"));
    const auto at = [&image](float x, float y) {
        return image.getPixel(static_cast<unsigned>(x * 2), static_cast<unsigned>(y * 2));
    };
    // The first friend's avatar at (403, 19), half size.
    EXPECT_EQ(at(405.0f, 21.0f), AVATAR);
    // The hovered joinable row lies under its green highlight; the rows of friends not in a lobby are darker.
    const sf::Color hovered = at(412.0f, 46.0f); // left of the name, where no avatar is
    EXPECT_GT(hovered.g, hovered.r + 40);
    const auto brightness = [](sf::Color c) { return c.r + c.g + c.b; };
    EXPECT_LT(brightness(at(500.0f, 90.0f)), brightness(at(500.0f, 30.0f)));

    // Without Steam: "EMPTY" and why.
    SteamLobbies::disableFake();
    Steam::disableFake();
    NetMenu alone(nullptr, &input, nullptr);
    alone.setOpen(true);
    for (int i = 0; i < 40; ++i)
        alone.step();
    EXPECT_TRUE(alone.friendBrowser->disabled);
    ASSERT_TRUE(saveGoldenPicture(drawMenu(alone), "netmenu-no-steam.png"));
}

} // namespace
