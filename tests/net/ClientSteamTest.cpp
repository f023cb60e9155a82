/*
 * Checks what a ClientConnection takes from Steam and what it reports back, with a fake standing
 * in for the platform. Each test writes the connection's fields directly, calls a refresh by hand
 * and reads the outcome from the connection or from the fake's rich presence map. The fixture
 * switches the fake on before a test and off after it; the last test switches it off early to
 * cover a client without Steam.
 */
#include "game/GameEngine.h"
#include "level/Level.h"
#include "net/ClientConnection.h"
#include "platform/Steam.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ClientSteamTest : public ::testing::Test {
protected:
    void SetUp() override { steam = &Steam::enableFake(); }
    // Also runs after the test that has already switched the fake off, so disableFake has to
    // accept a second call.
    void TearDown() override { Steam::disableFake(); }
    SteamFake* steam = nullptr;
    // Built with the fixture, so before SetUp switches the fake on; the connections are created
    // later, in the test bodies.
    GameEngine engine;
};

TEST_F(ClientSteamTest, NamesAvatarsAndSlotKeysComeFromSteamForPresentPlayersOnly)
{
    steam->personaNames = { { 101, "Ashwin" }, { 102, "Brisk" } };
    steam->avatars = { { 101, 7 }, { 102, 8 } };
    // Two wide, three high and four bytes a pixel: 24 bytes.
    std::vector<uint8_t> pixels(2 * 3 * 4, 0);
    pixels[0] = 200; // red of the first pixel
    steam->images[7] = { 2, 3, pixels }; // player 102's image 8 cannot be sized
    ClientConnection client(engine);
    const auto present = [&](size_t slot, uint64_t id) {
        client.playerInformation[slot].present = true;
        client.playerInformation[slot].steamId = id;
    };
    // A leftover name, to show that the refresh overwrites it.
    client.playerInformation[0].name = "old";
    present(0, 101);
    present(2, 102);
    // Slot 3 is not present, so this leftover flag has to be cleared.
    client.playerInformation[3].hasAvatar = true;

    client.retrievePlayerNamesAndAvatars();

    EXPECT_EQ(client.playerInformation[0].name, "Ashwin");
    ASSERT_TRUE(client.playerInformation[0].hasAvatar);
    EXPECT_EQ(client.playerInformation[0].avatar.getSize(), sf::Vector2u(2, 3));
    EXPECT_EQ(client.playerInformation[0].avatar.getPixel(0, 0).r, 200);
    EXPECT_EQ(client.playerInformation[2].name, "Brisk");
    EXPECT_FALSE(client.playerInformation[2].hasAvatar);
    EXPECT_FALSE(client.playerInformation[3].hasAvatar);
    const std::map<std::string, std::string> slots
        = { { "player0", "101" }, { "player1", "" }, { "player2", "102" }, { "player3", "" } };
    for (const auto& [key, value] : slots)
        EXPECT_EQ(steam->richPresence[key], value) << key;
    // The status follows the refreshed names.
    EXPECT_EQ(steam->richPresence.count("status"), 1u);
}

TEST_F(ClientSteamTest, RichPresenceStatusAndLobby)
{
    enum LevelKind { NO_LEVEL, INTERMISSION, NAMED };
    struct Case {
        const char* what;
        bool menuOpen;
        int32_t state;
        bool hosting;
        bool mainMenu;
        bool networked;
        LevelKind level;
        std::string status;
        // Expected "77" only in the cases with state 6, and empty in the others.
        std::string lobby;
    };
    const std::vector<Case> cases = {
        { "browsing", true, 0, false, false, false, NO_LEVEL, "Browsing Games", "" },
        { "hosting", true, 2, true, false, true, NO_LEVEL, "Creating a Lobby", "" },
        { "waiting for our server", true, 1, true, false, true, NO_LEVEL, "Creating a Lobby", "" },
        { "joining", true, 5, false, false, true, NO_LEVEL, "Joining Game", "" },
        { "joining a lobby keeps the status", true, 3, false, false, true, NO_LEVEL, "previous", "" },
        { "main menu", false, 0, false, true, false, NO_LEVEL, "Main Menu", "" },
        { "offline", false, 0, false, false, false, NAMED, "Playing Offline", "" },
        { "in the lobby with the menu still open", true, 6, false, false, true, NO_LEVEL, "In Lobby (4/4)", "77" },
        { "in an intermission", false, 6, false, false, true, INTERMISSION, "In Lobby (4/4)", "77" },
        { "on a level", false, 6, false, false, true, NAMED, "Ember Halls", "77" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameEngine game;
        game.setNetworked(c.networked, c.networked);
        if (c.level != NO_LEVEL) {
            game.currLevel = std::make_unique<Level>(1, 1, 10, 10, 0);
            game.currLevel->isIntermission = c.level == INTERMISSION;
            game.currLevel->isCustomWorld = c.level == NAMED;
            // Set for the intermission too, where the expected "In Lobby (4/4)" shows that the
            // room name is not used.
            game.currLevel->customRoomName = "Ember Halls";
        }
        ClientConnection client(game);
        // All slots are filled, which gives the 4/4 in the expected texts.
        for (PlayerInformation& info : client.playerInformation)
            info.present = true;
        client.netMenuOpen = c.menuOpen;
        client.netState = c.state;
        client.hosting = c.hosting;
        client.mainMenuOpen = c.mainMenu;
        // The same id in every case, so an empty expected lobby comes from the state and not from
        // a lacking id.
        client.lobbyId = 77;
        client.frameCount = 42;
        // The fake outlives each case while the engine and client are rebuilt; without this reset,
        // the case that keeps the status would see the text of the case before it.
        steam->richPresence["status"] = "previous";
        client.updateRichPresence();
        EXPECT_EQ(steam->richPresence["status"], c.status);
        EXPECT_EQ(steam->richPresence["lobbyid"], c.lobby);
        EXPECT_EQ(client.lastRichPresenceFrame, 42u);
    }
}

TEST_F(ClientSteamTest, WithoutSteamOnlyTheFrameIsNoted)
{
    // From here on the steam pointer is left alone, and both calls below have to cope with no
    // Steam.
    Steam::disableFake();
    ClientConnection client(engine);
    client.frameCount = 9;
    client.updateRichPresence();
    client.retrievePlayerNamesAndAvatars();
    EXPECT_EQ(client.lastRichPresenceFrame, 9u);
}

} // namespace
