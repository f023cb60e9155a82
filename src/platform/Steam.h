#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

// Our own layer in place of the Steam client library. By default it reports that Steam is not running and
// hands out no interfaces, so every caller takes its "no Steam" path; each call is safe at any time.
// Tests that depend on Steam's answers switch on the in-process fake (SteamFake below).

// One digital action as the controller interface reports it.
struct SteamDigitalActionData {
    bool state = false; // the action's input is down
    bool active = false; // the action is available in the active action set
};

// The Steam controller interface (Steam Input): controllers connected through Steam, the game's action sets
// and digital actions, and the physical inputs ("origins") bound to them. Handles are opaque 64-bit values;
// 0 means "none".
class SteamController {
public:
    virtual ~SteamController() = default;

    // The handles of the controllers connected now, in Steam's order.
    virtual std::vector<uint64_t> getConnectedControllers() = 0;
    virtual uint64_t getActionSetHandle(const std::string& actionSetName) = 0;
    virtual uint64_t getDigitalActionHandle(const std::string& actionName) = 0;
    virtual void activateActionSet(uint64_t controller, uint64_t actionSet) = 0;
    virtual SteamDigitalActionData getDigitalActionData(uint64_t controller, uint64_t digitalAction) = 0;
    // The origins bound to a digital action in an action set, in Steam's order (empty when none).
    virtual std::vector<int32_t> getDigitalActionOrigins(
        uint64_t controller, uint64_t actionSet, uint64_t digitalAction)
        = 0;
    // The player-visible name of an origin (origin 0 is "none").
    virtual std::string getStringForActionOrigin(int32_t origin) = 0;
    // ---- options menu ----
    // Shows Steam's own binding panel for a controller over the game; false when it could not be shown.
    virtual bool showBindingPanel(uint64_t /*controller*/) { return false; }
    // ---- end of the options menu block ----
};

// ---- Steam user, friends, matchmaking, utilities and peer networking (the client connection) ----

// The state of a peer-to-peer connection with one remote Steam user.
struct SteamP2PSessionState {
    bool connectionActive = false;
    uint32_t remoteIp = 0;
    uint16_t remotePort = 0;
};

// The local Steam user.
class SteamUser {
public:
    virtual ~SteamUser() = default;
    virtual bool loggedOn() = 0;
    virtual uint64_t getSteamId() = 0;
    // Tells Steam friends which game server the user plays on (ip as a host-order integer).
    virtual void advertiseGame(uint64_t gameServerSteamId, uint32_t ip, uint16_t port) = 0;
};

// Persona names, avatars and rich presence.
class SteamFriends {
public:
    virtual ~SteamFriends() = default;
    virtual std::string getFriendPersonaName(uint64_t steamId) = 0;
    // An image handle for getImageSize and getImageRGBA; 0 when the user has no avatar.
    virtual int32_t getMediumFriendAvatar(uint64_t steamId) = 0;
    virtual bool setRichPresence(const std::string& key, const std::string& value) = 0;
    virtual void clearRichPresence() = 0;
};

// Lobbies as a client sees them.
class SteamMatchmaking {
public:
    virtual ~SteamMatchmaking() = default;
    // Starts joining a lobby; the handle of the request, whose result arrives later as a call result (0: the
    // request could not be made).
    virtual uint64_t joinLobby(uint64_t lobbyId) = 0;
    // The lobby's game server; false when the lobby has none set.
    virtual bool getLobbyGameServer(uint64_t lobbyId, uint64_t& gameServerSteamId) = 0;
    virtual void leaveLobby(uint64_t lobbyId) = 0;
};

// Images handed out by the other interfaces.
class SteamUtils {
public:
    virtual ~SteamUtils() = default;
    virtual bool getImageSize(int32_t image, uint32_t& width, uint32_t& height) = 0;
    // Copies width x height x 4 bytes of RGBA pixels into dest; false when size does not match.
    virtual bool getImageRGBA(int32_t image, uint8_t* dest, int32_t size) = 0;
};

// The client's peer-to-peer networking.
class SteamNetworking {
public:
    virtual ~SteamNetworking() = default;
    virtual bool getP2PSessionState(uint64_t remote, SteamP2PSessionState& state) = 0;
};

// The fake's side of the interfaces above: what the test set and what the game asked.
struct SteamClientFake : SteamUser, SteamFriends, SteamMatchmaking, SteamUtils, SteamNetworking {
    bool userLoggedOn = true;
    uint64_t userSteamId = 0;
    std::map<uint64_t, std::string> personaNames;
    std::map<uint64_t, int32_t> avatars;
    struct Image {
        uint32_t width = 0;
        uint32_t height = 0;
        std::vector<uint8_t> rgba;
    };
    std::map<int32_t, Image> images;
    // Every key set, with its last value (an empty value stays listed); cleared by clearRichPresence.
    std::map<std::string, std::string> richPresence;
    int32_t richPresenceClears = 0;
    // Lobby joins requested, in order; a request handle is the index + 1.
    std::vector<uint64_t> joinRequests;
    bool joinRequestsFail = false;
    std::map<uint64_t, uint64_t> lobbyGameServers;
    std::vector<uint64_t> leftLobbies;
    std::map<uint64_t, SteamP2PSessionState> p2pSessions;
    // The last advertiseGame call: (game server, ip, port).
    std::tuple<uint64_t, uint32_t, uint16_t> advertised { 0, 0, 0 };

    bool loggedOn() override { return userLoggedOn; }
    uint64_t getSteamId() override { return userSteamId; }
    void advertiseGame(uint64_t gameServerSteamId, uint32_t ip, uint16_t port) override;
    std::string getFriendPersonaName(uint64_t steamId) override;
    int32_t getMediumFriendAvatar(uint64_t steamId) override;
    bool setRichPresence(const std::string& key, const std::string& value) override;
    void clearRichPresence() override;
    uint64_t joinLobby(uint64_t lobbyId) override;
    bool getLobbyGameServer(uint64_t lobbyId, uint64_t& gameServerSteamId) override;
    void leaveLobby(uint64_t lobbyId) override;
    bool getImageSize(int32_t image, uint32_t& width, uint32_t& height) override;
    bool getImageRGBA(int32_t image, uint8_t* dest, int32_t size) override;
    bool getP2PSessionState(uint64_t remote, SteamP2PSessionState& state) override;
};

// ---- end of the client connection's block ----

// An in-process Steam for tests: running, with a controller interface whose answers the test sets.
// Handles of action sets and digital actions are handed out from 1 upwards by name, the same name always
// giving the same handle.
class SteamFake : public SteamController, public SteamClientFake {
public:
    std::vector<uint64_t> connectedControllers;
    // Down state and bound origins of a digital action, by (controller, action name).
    std::map<std::pair<uint64_t, std::string>, SteamDigitalActionData> digitalActions;
    std::map<std::pair<uint64_t, std::string>, std::vector<int32_t>> origins;
    std::map<int32_t, std::string> originNames;
    // The last activateActionSet call: (controller, action-set name).
    std::pair<uint64_t, std::string> activeActionSet;

    std::vector<uint64_t> getConnectedControllers() override { return connectedControllers; }
    uint64_t getActionSetHandle(const std::string& actionSetName) override;
    uint64_t getDigitalActionHandle(const std::string& actionName) override;
    void activateActionSet(uint64_t controller, uint64_t actionSet) override;
    SteamDigitalActionData getDigitalActionData(uint64_t controller, uint64_t digitalAction) override;
    std::vector<int32_t> getDigitalActionOrigins(
        uint64_t controller, uint64_t actionSet, uint64_t digitalAction) override;
    std::string getStringForActionOrigin(int32_t origin) override;

    // The name a handle was handed out for ("" for an unknown handle).
    std::string nameOfHandle(uint64_t handle) const;

private:
    uint64_t handleFor(const std::string& name);
    std::map<std::string, uint64_t> handles_;
};

class Steam {
public:
    // Whether the Steam client runs and the game is connected to it: false unless the fake is on.
    static bool isRunning();
    // The controller interface, or null when Steam does not run.
    static SteamController* controller();
    // The client connection's interfaces, each null when Steam does not run.
    static SteamUser* user();
    static SteamFriends* friends();
    static SteamMatchmaking* matchmaking();
    static SteamUtils* utils();
    static SteamNetworking* networking();

    // Switches the in-process fake on (a fresh one each time) and returns it; it stays on until disableFake.
    static SteamFake& enableFake();
    static void disableFake();
};

// ---- Steam game server (the hosted server's side): game-server identity, its peer packets and the lobby ----
// A hosted server talks to Steam through this interface only. Absent by default (SteamGameServers::gameServer() is
// null); tests switch on SteamGameServerFake. Callbacks and call results are delivered to the listener by
// runCallbacks, on the thread that calls it.

#include <functional>

// What the game server hears from Steam. Result codes are Steam's (1: OK, 3: no connection).
class SteamGameServerListener {
public:
    virtual ~SteamGameServerListener() = default;
    virtual void onSteamServersConnected() = 0;
    virtual void onSteamServersConnectFailure(int32_t result) = 0;
    virtual void onSteamServersDisconnected(int32_t result) = 0;
    virtual void onPolicyResponse(bool secure) = 0;
    virtual void onValidateAuthTicketResponse() = 0;
    virtual void onP2PSessionRequest(uint64_t steamIdRemote) = 0;
    virtual void onP2PSessionConnectFail(uint64_t steamIdRemote, int32_t error) = 0;
    // The answer to createLobby.
    virtual void onSteamLobbyCreated(int32_t result, uint64_t lobbyId, bool ioFailure) = 0;
};

class SteamGameServer {
public:
    virtual ~SteamGameServer() = default;

    // Game server identity and life.
    virtual bool init(uint32_t ip, uint16_t steamPort, uint16_t gamePort, uint16_t queryPort, int32_t serverMode,
        const std::string& version)
        = 0;
    virtual void logOnAnonymous() = 0;
    virtual void setModDir(const std::string& dir) = 0;
    virtual void setProduct(const std::string& product) = 0;
    virtual void setServerName(const std::string& name) = 0;
    virtual void setGameDescription(const std::string& description) = 0;
    virtual void enableHeartbeats(bool enable) = 0;
    virtual void logOff() = 0;
    virtual void shutdown() = 0;
    virtual uint64_t getSteamID() = 0;
    virtual void runCallbacks(SteamGameServerListener& listener) = 0;

    // The game server's peer packets. Channel 0 unreliable, 1 reliable; send type 1 unreliable, 2 reliable.
    virtual bool isP2PPacketAvailable(uint32_t& size, int32_t channel) = 0;
    virtual bool readP2PPacket(std::vector<uint8_t>& data, uint64_t& sender, int32_t channel) = 0;
    virtual bool sendP2PPacket(uint64_t target, const uint8_t* data, uint32_t size, int32_t sendType, int32_t channel)
        = 0;
    virtual void acceptP2PSessionWithUser(uint64_t steamIdRemote) = 0;

    // The lobby the server advertises (lobby types: 0 private, 1 friends only, 2 public).
    virtual void createLobby(int32_t lobbyType, int32_t maxMembers) = 0;
    virtual void setLobbyType(uint64_t lobby, int32_t lobbyType) = 0;
    virtual void setLobbyData(uint64_t lobby, const std::string& key, const std::string& value) = 0;
    virtual void deleteLobbyData(uint64_t lobby, const std::string& key) = 0;
    virtual void setLobbyMemberLimit(uint64_t lobby, int32_t limit) = 0;
    virtual void setLobbyGameServer(uint64_t lobby, uint32_t ip, uint16_t port, uint64_t server) = 0;
    virtual void leaveLobby(uint64_t lobby) = 0;

    // Persona names of users, as the hosting user's friends list knows them.
    virtual void requestUserInformation(uint64_t user, bool nameOnly) = 0;
    virtual std::string getFriendPersonaName(uint64_t user) = 0;
};

// An in-process game server for tests: records what was asked of it, delivers queued callbacks on
// runCallbacks, and hands out the peer packets queued in `incoming`.
class SteamGameServerFake : public SteamGameServer {
public:
    struct Packet {
        uint64_t peer = 0;
        std::vector<uint8_t> data;
        int32_t sendType = 0;
        int32_t channel = 0;
    };

    bool initResult = true;
    uint64_t steamId = 90000000000000001ull;
    // The answer to createLobby, delivered by the next runCallbacks: result 1 and this id.
    int32_t lobbyCreateResult = 1;
    uint64_t lobbyIdToCreate = 109775240000000001ull;
    std::vector<std::function<void(SteamGameServerListener&)>> queuedCallbacks;
    std::vector<Packet> incoming;
    std::vector<Packet> sent;
    std::vector<std::string> calls; // the names of the calls made, in order
    std::map<std::string, std::string> lobbyData;
    int32_t lobbyType = -1;
    int32_t lobbiesCreated = 0;
    std::vector<uint64_t> acceptedSessions;
    std::map<uint64_t, std::string> personaNames;

    bool init(uint32_t ip, uint16_t steamPort, uint16_t gamePort, uint16_t queryPort, int32_t serverMode,
        const std::string& version) override;
    void logOnAnonymous() override { calls.push_back("LogOnAnonymous"); }
    void setModDir(const std::string& dir) override { calls.push_back("SetModDir " + dir); }
    void setProduct(const std::string& product) override { calls.push_back("SetProduct " + product); }
    void setServerName(const std::string& name) override { calls.push_back("SetServerName " + name); }
    void setGameDescription(const std::string& text) override { calls.push_back("SetGameDescription " + text); }
    void enableHeartbeats(bool enable) override
    {
        calls.push_back(enable ? "EnableHeartbeats 1" : "EnableHeartbeats 0");
    }
    void logOff() override { calls.push_back("LogOff"); }
    void shutdown() override { calls.push_back("Shutdown"); }
    uint64_t getSteamID() override { return steamId; }
    void runCallbacks(SteamGameServerListener& listener) override;
    bool isP2PPacketAvailable(uint32_t& size, int32_t channel) override;
    bool readP2PPacket(std::vector<uint8_t>& data, uint64_t& sender, int32_t channel) override;
    bool sendP2PPacket(uint64_t target, const uint8_t* data, uint32_t size, int32_t sendType, int32_t channel) override;
    void acceptP2PSessionWithUser(uint64_t steamIdRemote) override { acceptedSessions.push_back(steamIdRemote); }
    void createLobby(int32_t lobbyType, int32_t maxMembers) override;
    void setLobbyType(uint64_t, int32_t type) override { lobbyType = type; }
    void setLobbyData(uint64_t, const std::string& key, const std::string& value) override { lobbyData[key] = value; }
    void deleteLobbyData(uint64_t, const std::string& key) override { lobbyData.erase(key); }
    void setLobbyMemberLimit(uint64_t, int32_t limit) override
    {
        calls.push_back("SetLobbyMemberLimit " + std::to_string(limit));
    }
    void setLobbyGameServer(uint64_t, uint32_t, uint16_t, uint64_t) override { calls.push_back("SetLobbyGameServer"); }
    void leaveLobby(uint64_t) override { calls.push_back("LeaveLobby"); }
    void requestUserInformation(uint64_t, bool) override { }
    std::string getFriendPersonaName(uint64_t user) override;
};

// The game-server side of the facade: null unless the fake is on. The fake is process-wide; tests that switch it
// on switch it off again. The server thread calls into it while it runs, so a test changes it only while no
// server thread runs.
class SteamGameServers {
public:
    static SteamGameServer* gameServer();
    static SteamGameServerFake& enableFake();
    static void disableFake();
};
// ---- end of the Steam game server block ----

// ---- statistics: Steam user statistics and achievements ----
// The achievement side of Steam: the user's achievement state, setting achievements and storing them. Absent by
// default (SteamStats::userStats() is null and the application id 0); tests switch on SteamUserStatsFake. Steam's
// answers arrive as callbacks, delivered to every registered listener by SteamStats::runCallbacks on the thread
// that calls it (the main loop).

// Result codes the callbacks carry: 1 success, 8 some values failed to validate.
inline constexpr int32_t STEAM_RESULT_OK = 1;
inline constexpr int32_t STEAM_RESULT_INVALID_PARAM = 8;

// Callback 1101: the user's current statistics and achievements have arrived (or failed to).
struct SteamUserStatsReceived {
    uint64_t gameId = 0;
    int32_t result = 0;
};
// Callback 1102: the answer to storeStats.
struct SteamUserStatsStored {
    uint64_t gameId = 0;
    int32_t result = 0;
};
// Callback 1103: one achievement was stored (maxProgress 0: unlocked; otherwise a progress report).
struct SteamUserAchievementStored {
    uint64_t gameId = 0;
    std::string achievementName;
    uint32_t curProgress = 0;
    uint32_t maxProgress = 0;
};

// Whoever registered for the three callbacks with SteamStats::registerListener.
class SteamStatsListener {
public:
    virtual ~SteamStatsListener() = default;
    virtual void OnUserStatsReceived(const SteamUserStatsReceived& callback) = 0;
    virtual void OnUserStatsStored(const SteamUserStatsStored& callback) = 0;
    virtual void OnUserAchievementStored(const SteamUserAchievementStored& callback) = 0;
};

class SteamUserStats {
public:
    virtual ~SteamUserStats() = default;
    // Asks for the user's current state; true means a SteamUserStatsReceived callback will follow.
    virtual bool requestCurrentStats() = 0;
    // Whether Steam holds the achievement as achieved; false when the name is unknown or no state has arrived.
    virtual bool getAchievement(const std::string& apiName, bool& achieved) = 0;
    // A display attribute of an achievement ("name", "desc"); "" when unknown.
    virtual std::string getAchievementDisplayAttribute(const std::string& apiName, const std::string& key) = 0;
    virtual bool setAchievement(const std::string& apiName) = 0;
    // Sends what was set to Steam; a SteamUserStatsStored callback follows.
    virtual bool storeStats() = 0;
};

// An in-process user-statistics interface for tests: Steam's side of the state is what the test puts in
// `achieved` and `displayAttributes`; every call made is recorded; callbacks wait in `queued` until
// SteamStats::runCallbacks.
class SteamUserStatsFake : public SteamUserStats {
public:
    // The application id the utilities report; its low 24 bits make the game id of the callbacks.
    uint32_t appId = 1000270;
    bool requestSucceeds = true;
    int32_t requests = 0;
    std::map<std::string, bool> achieved;
    // (API name, attribute key) -> text.
    std::map<std::pair<std::string, std::string>, std::string> displayAttributes;
    // Every setAchievement call's name, in order, and the number of storeStats calls.
    std::vector<std::string> setCalls;
    int32_t stores = 0;
    // The setAchievement calls made before each storeStats call, one entry per store.
    std::vector<std::vector<std::string>> storedBatches;
    std::vector<std::function<void(SteamStatsListener&)>> queued;

    // The game id the real client would put into the callbacks for appId.
    uint64_t gameId() const { return appId & 0xFFFFFFu; }
    // Queues a callback carrying gameId() (or the given id).
    void queueStatsReceived(int32_t result) { queueStatsReceived(result, gameId()); }
    void queueStatsReceived(int32_t result, uint64_t id);
    void queueStatsStored(int32_t result);
    void queueAchievementStored(const std::string& apiName, uint32_t current, uint32_t maximum);

    bool requestCurrentStats() override;
    bool getAchievement(const std::string& apiName, bool& isAchieved) override;
    std::string getAchievementDisplayAttribute(const std::string& apiName, const std::string& key) override;
    bool setAchievement(const std::string& apiName) override;
    bool storeStats() override;

private:
    size_t setCallsStored_ = 0;
};

class SteamStats {
public:
    // The user-statistics interface, null unless the fake is on.
    static SteamUserStats* userStats();
    // The application id the utilities report; 0 without Steam.
    static uint32_t appId();
    // Callback registration (the registrations of the three callbacks); a listener unregisters before it dies.
    static void registerListener(SteamStatsListener* listener);
    static void unregisterListener(SteamStatsListener* listener);
    // Delivers the queued callbacks to the registered listeners, in the order they were queued.
    static void runCallbacks();
    // Switches the fake on (a fresh one each time) until disableFake. Tests change it only from one thread.
    static SteamUserStatsFake& enableFake();
    static void disableFake();
};
// ---- end of the statistics block ----

// ---- online menu: lobby lists, lobby data, friends playing and their small avatars ----
// What the online menu asks of Steam beyond the client connection's interfaces. Present only while Steam runs
// (the Steam fake is on) and the lobby fake is on as well; null otherwise. The answers (the lobby list's call
// result, persona changes) are delivered by SteamLobbies::runCallbacks on the thread that calls it (the main
// thread, once per step).

// The lobby list's call result: how many lobbies matched (read them with getLobbyByIndex).
struct SteamLobbyMatchList {
    uint32_t lobbiesMatching = 0;
};
// A user's persona changed; changeFlags holds STEAM_PERSONA_CHANGE_AVATAR when the avatar did.
struct SteamPersonaStateChange {
    uint64_t steamId = 0;
    int32_t changeFlags = 0;
};
inline constexpr int32_t STEAM_PERSONA_CHANGE_AVATAR = 0x40;
// The friend flag of immediate (regular) friends.
inline constexpr int32_t STEAM_FRIEND_FLAG_IMMEDIATE = 4;
inline constexpr int32_t STEAM_LOBBY_COMPARISON_EQUAL = 0;
inline constexpr int32_t STEAM_LOBBY_DISTANCE_FAR = 2;

// Finding lobbies and reading what their hosts published.
class SteamLobbyMatchmaking {
public:
    virtual ~SteamLobbyMatchmaking() = default;
    // Filters for the next requestLobbyList only.
    virtual void addRequestLobbyListStringFilter(const std::string& key, const std::string& value, int32_t comparison)
        = 0;
    virtual void addRequestLobbyListDistanceFilter(int32_t distance) = 0;
    // Starts a request; the call handle its result arrives under (0: the request could not be made).
    virtual uint64_t requestLobbyList() = 0;
    // The lobbies of the last result, by index (0 outside it).
    virtual uint64_t getLobbyByIndex(int32_t index) = 0;
    // "" for a missing key.
    virtual std::string getLobbyData(uint64_t lobby, const std::string& key) = 0;
    virtual int32_t getNumLobbyMembers(uint64_t lobby) = 0;
    virtual int32_t getLobbyMemberLimit(uint64_t lobby) = 0;
};

// The user's friends, the games they play, and users' small avatars.
class SteamFriendList {
public:
    virtual ~SteamFriendList() = default;
    virtual int32_t getFriendCount(int32_t friendFlags) = 0;
    virtual uint64_t getFriendByIndex(int32_t index, int32_t friendFlags) = 0;
    // False when the friend plays nothing; else the game's id (the application id in its low 24 bits).
    virtual bool getFriendGamePlayed(uint64_t friendId, uint64_t& gameId) = 0;
    // False: the user's data is at hand now; true: it is being fetched and a persona change follows.
    virtual bool requestUserInformation(uint64_t user, bool nameOnly) = 0;
    // An image handle for getImageSize and getImageRGBA; 0 when the user has none.
    virtual int32_t getSmallFriendAvatar(uint64_t user) = 0;
    virtual bool getImageSize(int32_t image, uint32_t& width, uint32_t& height) = 0;
    // Copies width x height x 4 bytes of RGBA pixels into dest; false when size does not match.
    virtual bool getImageRGBA(int32_t image, uint8_t* dest, int32_t size) = 0;
    virtual uint32_t getAppID() = 0;
    // ---- friend browser ----
    // The friend's persona name; "" when unknown.
    virtual std::string getFriendPersonaName(uint64_t user) = 0;
    // The friend's persona state (0 offline, 1 online, ...).
    virtual int32_t getFriendPersonaState(uint64_t user) = 0;
    // One key of the rich presence the friend's game published ("status", "lobbyid"); "" when not set.
    virtual std::string getFriendRichPresence(uint64_t user, const std::string& key) = 0;
    // ---- end of the friend browser block ----
};

// An in-process lobby and friends service for tests: the test fills the lobbies and friends; requests and
// persona changes wait in queues until SteamLobbies::runCallbacks.
class SteamLobbiesFake : public SteamLobbyMatchmaking, public SteamFriendList {
public:
    struct Lobby {
        uint64_t id = 0;
        std::map<std::string, std::string> data;
        int32_t members = 0;
        int32_t memberLimit = 4;
    };
    struct Friend {
        uint64_t id = 0;
        int32_t flags = STEAM_FRIEND_FLAG_IMMEDIATE;
        uint64_t gamePlayed = 0; // 0: plays nothing
    };
    struct Image {
        uint32_t width = 0;
        uint32_t height = 0;
        std::vector<uint8_t> rgba;
    };

    // What a list result returns: the lobbies passing the request's string filters, in this order.
    std::vector<Lobby> lobbies;
    bool requestsFail = false; // requestLobbyList returns 0
    bool ioFailure = false; // the results arrive with the I/O failure flag
    int32_t listRequests = 0;
    // The filters of each request made, in order: (key, value, comparison) and the distances.
    std::vector<std::tuple<std::string, std::string, int32_t>> stringFilters;
    std::vector<int32_t> distanceFilters;
    std::vector<Friend> friends;
    uint32_t appId = 1000270;
    // Users whose information is still being fetched (requestUserInformation answers true).
    std::vector<uint64_t> fetching;
    std::vector<uint64_t> informationRequests;
    std::map<uint64_t, int32_t> smallAvatars;
    std::map<int32_t, Image> images;
    std::vector<SteamPersonaStateChange> queuedPersonaChanges;
    // ---- friend browser ----
    std::map<uint64_t, std::string> personaNames;
    std::map<uint64_t, int32_t> personaStates; // a friend not listed is online (1)
    // Each friend's rich presence, by key.
    std::map<uint64_t, std::map<std::string, std::string>> richPresence;
    // ---- end of the friend browser block ----

    void addRequestLobbyListStringFilter(const std::string& key, const std::string& value, int32_t comparison) override;
    void addRequestLobbyListDistanceFilter(int32_t distance) override;
    uint64_t requestLobbyList() override;
    uint64_t getLobbyByIndex(int32_t index) override;
    std::string getLobbyData(uint64_t lobby, const std::string& key) override;
    int32_t getNumLobbyMembers(uint64_t lobby) override;
    int32_t getLobbyMemberLimit(uint64_t lobby) override;
    int32_t getFriendCount(int32_t friendFlags) override;
    uint64_t getFriendByIndex(int32_t index, int32_t friendFlags) override;
    bool getFriendGamePlayed(uint64_t friendId, uint64_t& gameId) override;
    bool requestUserInformation(uint64_t user, bool nameOnly) override;
    int32_t getSmallFriendAvatar(uint64_t user) override;
    bool getImageSize(int32_t image, uint32_t& width, uint32_t& height) override;
    bool getImageRGBA(int32_t image, uint8_t* dest, int32_t size) override;
    uint32_t getAppID() override { return appId; }
    std::string getFriendPersonaName(uint64_t user) override;
    int32_t getFriendPersonaState(uint64_t user) override;
    std::string getFriendRichPresence(uint64_t user, const std::string& key) override;

    // Requests made and not yet answered: (call handle, the lobbies it will return).
    std::vector<std::pair<uint64_t, std::vector<Lobby>>> pendingLists;
    // The lobbies of the last delivered result.
    std::vector<Lobby> lastResult;
    // Filters waiting for the next request.
    std::vector<std::pair<std::string, std::string>> nextFilters;

private:
    const Lobby* findLobby(uint64_t id) const;
};

class SteamLobbies {
public:
    using LobbyListHandler = std::function<void(const SteamLobbyMatchList&, bool ioFailure)>;
    using PersonaHandler = std::function<void(const SteamPersonaStateChange&)>;

    static SteamLobbyMatchmaking* matchmaking();
    static SteamFriendList* friends();
    // Call-result registration of a lobby list request; unregistering a handle not registered does nothing.
    static void registerCallResult(uint64_t call, LobbyListHandler handler);
    static void unregisterCallResult(uint64_t call);
    // Persona-change subscription: a token for removePersonaListener (never 0).
    static int32_t addPersonaListener(PersonaHandler handler);
    static void removePersonaListener(int32_t token);
    // Delivers the answered list requests and the queued persona changes.
    static void runCallbacks();
    // Switches the fake on (a fresh one each time) until disableFake; the registrations stay.
    static SteamLobbiesFake& enableFake();
    static void disableFake();
};
// ---- end of the online menu block ----

// ---- Workshop: subscribed items, their details and previews, creating and updating items ----
// What the custom world browser and the room editor ask of Steam's Workshop (its user-generated content and
// remote storage) and of the Steam client around it (the application id, persona names, the overlay). Present
// only while Steam runs (the Steam fake is on) and the Workshop fake is on as well; null otherwise, so that
// without Steam nothing is published and the Workshop list stays empty. The answers (call results and the
// item-installed callback) are delivered by SteamWorkshop::runCallbacks on the thread that calls it (the main
// loop, once per pass).

// Item state bits.
inline constexpr uint32_t STEAM_ITEM_STATE_SUBSCRIBED = 1;
inline constexpr uint32_t STEAM_ITEM_STATE_INSTALLED = 4;
// The file type of a community item.
inline constexpr int32_t STEAM_WORKSHOP_FILE_TYPE_COMMUNITY = 0;
// Most characters of an install folder that are read.
inline constexpr uint32_t STEAM_WORKSHOP_FOLDER_CHARS = 1024;

// The details of one published item as a details query returns them. Written by whoever published the item.
struct SteamUGCDetails {
    uint64_t publishedFileId = 0;
    int32_t result = 0;
    std::string title;
    std::string description;
    uint64_t owner = 0; // the publisher's Steam id
    uint64_t previewFile = 0; // the remote-storage handle of the preview image
};

// The answer of one Workshop call; each kind of call fills the fields it carries.
struct SteamUGCCallResult {
    int32_t result = 0; // 1: OK
    uint64_t publishedFileId = 0; // item creation and update
    bool needsLegalAgreement = false; // item creation and update
    uint64_t queryHandle = 0; // details query
    uint32_t numResults = 0; // details query
    uint64_t fileHandle = 0; // preview download
    int32_t sizeInBytes = 0; // preview download
};

// Callback 3405: a Workshop item was installed while the game runs.
struct SteamItemInstalled {
    uint32_t appId = 0;
    uint64_t publishedFileId = 0;
};

// Status of an item update in progress (getItemUpdateProgress).
enum SteamItemUpdateStatus : int32_t {
    STEAM_UPDATE_INVALID = 0,
    STEAM_UPDATE_PREPARING_CONFIG = 1,
    STEAM_UPDATE_PREPARING_CONTENT = 2,
    STEAM_UPDATE_UPLOADING_CONTENT = 3,
    STEAM_UPDATE_UPLOADING_PREVIEW = 4,
    STEAM_UPDATE_COMMITTING = 5,
};

class SteamUGC {
public:
    virtual ~SteamUGC() = default;
    // Subscriptions and installed items.
    virtual uint32_t getNumSubscribedItems() = 0;
    // At most maxEntries ids; how many were given.
    virtual uint32_t getSubscribedItems(std::vector<uint64_t>& ids, uint32_t maxEntries) = 0;
    virtual uint32_t getItemState(uint64_t publishedFileId) = 0;
    // False when the item is not installed; folder holds at most folderChars characters.
    virtual bool getItemInstallInfo(
        uint64_t publishedFileId, uint64_t& sizeOnDisk, std::string& folder, uint32_t folderChars, uint32_t& timeStamp)
        = 0;
    // Details queries: a query handle (0: none), sent for a call handle (0: not sent).
    virtual uint64_t createQueryUGCDetailsRequest(const std::vector<uint64_t>& publishedFileIds) = 0;
    virtual uint64_t sendQueryUGCRequest(uint64_t query) = 0;
    virtual bool getQueryUGCResult(uint64_t query, uint32_t index, SteamUGCDetails& details) = 0;
    virtual void releaseQueryUGCRequest(uint64_t query) = 0;
    // Remote storage: downloads a file to a path (a call handle, 0 when it cannot start) and reads what was
    // downloaded (the bytes copied).
    virtual uint64_t ugcDownloadToLocation(uint64_t file, const std::string& path, uint32_t priority) = 0;
    virtual int32_t ugcRead(uint64_t file, std::vector<uint8_t>& data, int32_t size, uint32_t offset) = 0;
    // Creating an item and updating it (call handles; 0: the call could not be made).
    virtual uint64_t createItem(uint32_t appId, int32_t fileType) = 0;
    virtual uint64_t startItemUpdate(uint32_t appId, uint64_t publishedFileId) = 0;
    virtual bool setItemTitle(uint64_t update, const std::string& title) = 0;
    virtual bool setItemDescription(uint64_t update, const std::string& description) = 0;
    virtual bool setItemTags(uint64_t update, const std::vector<std::string>& tags) = 0;
    virtual bool setItemContent(uint64_t update, const std::string& contentPath) = 0;
    virtual bool setItemPreview(uint64_t update, const std::string& previewFile) = 0;
    virtual uint64_t submitItemUpdate(uint64_t update, const std::string& changeNote) = 0;
    virtual int32_t getItemUpdateProgress(uint64_t update, uint64_t& bytesProcessed, uint64_t& bytesTotal) = 0;
    // The Steam client around the Workshop.
    virtual uint32_t getAppID() = 0;
    virtual std::string getPersonaName() = 0;
    virtual std::string getFriendPersonaName(uint64_t user) = 0;
    virtual void activateGameOverlayToWebPage(const std::string& address) = 0;
};

// An in-process Workshop for tests: the test fills the subscriptions and sets the answers; every call made is
// recorded in `calls` ("CreateItem", "SetItemTitle <title>", ...); answers wait in `pending` until
// SteamWorkshop::runCallbacks. Call handles are handed out from 1 upwards.
class SteamWorkshopFake : public SteamUGC {
public:
    struct Item {
        uint64_t id = 0;
        uint32_t state = STEAM_ITEM_STATE_SUBSCRIBED | STEAM_ITEM_STATE_INSTALLED;
        bool installInfoFails = false;
        std::string folder;
        uint64_t sizeOnDisk = 0;
        uint32_t timeStamp = 0;
        SteamUGCDetails details; // publishedFileId is set from id
        std::string previewBytes; // what a download of details.previewFile writes
    };

    std::vector<Item> items; // the subscriptions, in order
    uint32_t appId = 1000270;
    std::string personaName = "Fake Player";
    std::map<uint64_t, std::string> personaNames;
    int32_t queryResult = 1;
    int32_t downloadResult = 1;
    bool downloadsRefused = false; // ugcDownloadToLocation returns 0
    int32_t createResult = 1;
    uint64_t createdFileId = 770000001;
    int32_t submitResult = 1;
    int32_t updateStatus = STEAM_UPDATE_UPLOADING_CONTENT;
    uint64_t updateProcessed = 0;
    uint64_t updateTotal = 0;
    std::vector<std::string> calls;
    std::vector<std::string> overlayPages;
    // Calls made and not yet answered: (call handle, its answer).
    std::vector<std::pair<uint64_t, SteamUGCCallResult>> pending;
    std::vector<SteamItemInstalled> queuedInstalls;

    // Whether a call of that name (the first word of an entry of `calls`) was made.
    bool called(const std::string& name) const;

    uint32_t getNumSubscribedItems() override;
    uint32_t getSubscribedItems(std::vector<uint64_t>& ids, uint32_t maxEntries) override;
    uint32_t getItemState(uint64_t publishedFileId) override;
    bool getItemInstallInfo(uint64_t publishedFileId, uint64_t& sizeOnDisk, std::string& folder, uint32_t folderChars,
        uint32_t& timeStamp) override;
    uint64_t createQueryUGCDetailsRequest(const std::vector<uint64_t>& publishedFileIds) override;
    uint64_t sendQueryUGCRequest(uint64_t query) override;
    bool getQueryUGCResult(uint64_t query, uint32_t index, SteamUGCDetails& details) override;
    void releaseQueryUGCRequest(uint64_t query) override;
    uint64_t ugcDownloadToLocation(uint64_t file, const std::string& path, uint32_t priority) override;
    int32_t ugcRead(uint64_t file, std::vector<uint8_t>& data, int32_t size, uint32_t offset) override;
    uint64_t createItem(uint32_t appId, int32_t fileType) override;
    uint64_t startItemUpdate(uint32_t appId, uint64_t publishedFileId) override;
    bool setItemTitle(uint64_t update, const std::string& title) override;
    bool setItemDescription(uint64_t update, const std::string& description) override;
    bool setItemTags(uint64_t update, const std::vector<std::string>& tags) override;
    bool setItemContent(uint64_t update, const std::string& contentPath) override;
    bool setItemPreview(uint64_t update, const std::string& previewFile) override;
    uint64_t submitItemUpdate(uint64_t update, const std::string& changeNote) override;
    int32_t getItemUpdateProgress(uint64_t update, uint64_t& bytesProcessed, uint64_t& bytesTotal) override;
    uint32_t getAppID() override { return appId; }
    std::string getPersonaName() override { return personaName; }
    std::string getFriendPersonaName(uint64_t user) override;
    void activateGameOverlayToWebPage(const std::string& address) override;

private:
    uint64_t answerLater(const SteamUGCCallResult& answer);
    const Item* findItem(uint64_t id) const;
    uint64_t nextCall_ = 1;
    // The ids of each details query made, by query handle.
    std::map<uint64_t, std::vector<uint64_t>> queries_;
    uint64_t nextQuery_ = 1;
    uint64_t nextUpdate_ = 1;
    // The item each update handle updates.
    std::map<uint64_t, uint64_t> updateFileIds_;
};

class SteamWorkshop {
public:
    using CallHandler = std::function<void(const SteamUGCCallResult&, bool ioFailure)>;
    using InstalledHandler = std::function<void(const SteamItemInstalled&)>;

    // The Workshop, or null when Steam does not run.
    static SteamUGC* ugc();
    // Call-result registration; a handle of 0 is never registered, unregistering an unknown one does nothing.
    static void registerCallResult(uint64_t call, CallHandler handler);
    static void unregisterCallResult(uint64_t call);
    static bool isRegistered(uint64_t call);
    // The item-installed callback: a token for removeInstalledListener (never 0).
    static int32_t addInstalledListener(InstalledHandler handler);
    static void removeInstalledListener(int32_t token);
    // Delivers the answered calls and the queued installs.
    static void runCallbacks();
    // The Steam client's address of a Workshop item's page, and of the Workshop's terms of service.
    static std::string itemPageAddress(uint64_t publishedFileId);
    static std::string legalAgreementAddress();
    // Switches the fake on (a fresh one each time) until disableFake; the registrations stay.
    static SteamWorkshopFake& enableFake();
    static void disableFake();
};

// One pending Workshop call of its owner, bound to the owner's handler: binding another call unregisters the
// previous one, and so does the owner's end, so that an answer never reaches an owner that is gone.
class SteamWorkshopCall {
public:
    SteamWorkshopCall() = default;
    ~SteamWorkshopCall() { reset(); }
    SteamWorkshopCall(const SteamWorkshopCall&) = delete;
    SteamWorkshopCall& operator=(const SteamWorkshopCall&) = delete;

    // Replaces any call held; a call handle of 0 leaves nothing bound.
    void bind(uint64_t call, SteamWorkshop::CallHandler handler);
    void reset();
    // A call is bound and its answer has not arrived.
    bool pending() const { return call_ != 0 && SteamWorkshop::isRegistered(call_); }
    uint64_t handle() const { return call_; }

private:
    uint64_t call_ = 0;
};
// ---- end of the Workshop block ----
