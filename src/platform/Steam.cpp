/*
 * Backs the Steam interfaces with in-memory fakes, one for each area: client, game server,
 * statistics, lobbies and Workshop. An enableFake call creates the area's fake and returns it for
 * setting up data and reading recorded calls; until then the accessors return null. Requests that
 * Steam answers later are modelled with queues, which the area's runCallbacks hands to handlers or
 * listeners. Lobbies and Workshop additionally need the client fake, since they check
 * Steam::isRunning. Handlers, listeners and tokens live outside the fakes and survive their
 * replacement. The shared state has no locking, so use it from one thread.
 */
#include "platform/Steam.h"

#include <algorithm>
#include <fstream>
#include <memory>

namespace {
// Its presence is what "Steam is running" means here. Pointers from the accessors point into it
// and dangle once enableFake or disableFake is called.
std::unique_ptr<SteamFake> fake;
}

bool Steam::isRunning()
{
    return fake != nullptr;
}

SteamController* Steam::controller()
{
    return fake.get();
}

SteamFake& Steam::enableFake()
{
    // Calling this again discards the earlier fake with all its data, and references to it become
    // invalid.
    fake = std::make_unique<SteamFake>();
    return *fake;
}

void Steam::disableFake()
{
    fake.reset();
}

// Gives each name a stable handle. The first name gets 1, the second 2, and asking for the first
// again returns 1. Action sets and digital actions share the table, so equal names share a handle.
uint64_t SteamFake::handleFor(const std::string& name)
{
    auto it = handles_.find(name);
    if (it != handles_.end())
        return it->second;
    // Starting at 1 keeps 0 free. The size yields a new number because no entry is removed here.
    const uint64_t handle = handles_.size() + 1;
    handles_.emplace(name, handle);
    return handle;
}

std::string SteamFake::nameOfHandle(uint64_t handle) const
{
    // Reverse search through the names; a handle not given out by handleFor yields an empty
    // string.
    for (const auto& [name, h] : handles_)
        if (h == handle)
            return name;
    return "";
}

uint64_t SteamFake::getActionSetHandle(const std::string& actionSetName)
{
    return handleFor(actionSetName);
}

uint64_t SteamFake::getDigitalActionHandle(const std::string& actionName)
{
    return handleFor(actionName);
}

void SteamFake::activateActionSet(uint64_t controller, uint64_t actionSet)
{
    // Stored by name rather than handle, so the active set can be compared without knowing the
    // numbering.
    activeActionSet = { controller, nameOfHandle(actionSet) };
}

SteamDigitalActionData SteamFake::getDigitalActionData(uint64_t controller, uint64_t digitalAction)
{
    // Test data is keyed by controller and action name, hence the way back from handle to name. An
    // action without data reads as a default-constructed value.
    auto it = digitalActions.find({ controller, nameOfHandle(digitalAction) });
    return it != digitalActions.end() ? it->second : SteamDigitalActionData {};
}

std::vector<int32_t> SteamFake::getDigitalActionOrigins(uint64_t controller, uint64_t actionSet, uint64_t digitalAction)
{
    // The action set plays no part in the lookup: an action has the same origins in each set.
    auto it = origins.find({ controller, nameOfHandle(digitalAction) });
    return it != origins.end() ? it->second : std::vector<int32_t> {};
}

std::string SteamFake::getStringForActionOrigin(int32_t origin)
{
    auto it = originNames.find(origin);
    // An origin without a configured name still gives readable text, for example "Origin 5".
    return it != originNames.end() ? it->second : "Origin " + std::to_string(origin);
}

// ---- Steam user, friends, matchmaking, utilities and peer networking (the client connection) ----

SteamUser* Steam::user()
{
    // The same object also stands behind friends(), matchmaking(), utils() and networking(), so
    // data set on it is visible through each of these interfaces.
    return fake.get();
}

SteamFriends* Steam::friends()
{
    return fake.get();
}

SteamMatchmaking* Steam::matchmaking()
{
    return fake.get();
}

SteamUtils* Steam::utils()
{
    return fake.get();
}

SteamNetworking* Steam::networking()
{
    return fake.get();
}

void SteamClientFake::advertiseGame(uint64_t gameServerSteamId, uint32_t ip, uint16_t port)
{
    advertised = { gameServerSteamId, ip, port };
}

std::string SteamClientFake::getFriendPersonaName(uint64_t steamId)
{
    auto it = personaNames.find(steamId);
    return it != personaNames.end() ? it->second : "[unknown]";
}

int32_t SteamClientFake::getMediumFriendAvatar(uint64_t steamId)
{
    auto it = avatars.find(steamId);
    // 0 stands for no avatar, and getImageSize refuses that handle.
    return it != avatars.end() ? it->second : 0;
}

bool SteamClientFake::setRichPresence(const std::string& key, const std::string& value)
{
    richPresence[key] = value;
    return true;
}

void SteamClientFake::clearRichPresence()
{
    richPresence.clear();
    // Counted because an empty map alone does not tell whether the presence was cleared or not yet
    // set.
    ++richPresenceClears;
}

uint64_t SteamClientFake::joinLobby(uint64_t lobbyId)
{
    // A refused join is not recorded, so joinRequests lists the accepted ones.
    if (joinRequestsFail)
        return 0;
    joinRequests.push_back(lobbyId);
    // The running count serves as the call handle: 1 for the first join, 2 for the second. It
    // cannot be 0, the failure value.
    return joinRequests.size();
}

bool SteamClientFake::getLobbyGameServer(uint64_t lobbyId, uint64_t& gameServerSteamId)
{
    auto it = lobbyGameServers.find(lobbyId);
    // On failure gameServerSteamId keeps the caller's value.
    if (it == lobbyGameServers.end())
        return false;
    gameServerSteamId = it->second;
    return true;
}

void SteamClientFake::leaveLobby(uint64_t lobbyId)
{
    leftLobbies.push_back(lobbyId);
}

bool SteamClientFake::getImageSize(int32_t image, uint32_t& width, uint32_t& height)
{
    auto it = images.find(image);
    // Handle 0 is refused even if the map holds an entry for it.
    if (image == 0 || it == images.end())
        return false;
    width = it->second.width;
    height = it->second.height;
    return true;
}

bool SteamClientFake::getImageRGBA(int32_t image, uint8_t* dest, int32_t size)
{
    auto it = images.find(image);
    // The size must match the stored pixels exactly: a 2 x 2 image of 16 bytes is refused for 15
    // or 17. Negative sizes are rejected before the cast, which would turn them into huge values.
    if (it == images.end() || size < 0 || static_cast<size_t>(size) != it->second.rgba.size())
        return false;
    std::copy(it->second.rgba.begin(), it->second.rgba.end(), dest);
    return true;
}

bool SteamClientFake::getP2PSessionState(uint64_t remote, SteamP2PSessionState& state)
{
    auto it = p2pSessions.find(remote);
    if (it == p2pSessions.end())
        return false;
    state = it->second;
    return true;
}

// ---- end of the client connection's block ----

// ---- Steam game server (the hosted server's side) ----
namespace {
// Separate from the client fake and independent of Steam::isRunning, so a hosted server can be
// tried with or without a client.
std::unique_ptr<SteamGameServerFake> gameServerFake;
}

SteamGameServer* SteamGameServers::gameServer()
{
    return gameServerFake.get();
}

SteamGameServerFake& SteamGameServers::enableFake()
{
    gameServerFake = std::make_unique<SteamGameServerFake>();
    return *gameServerFake;
}

void SteamGameServers::disableFake()
{
    gameServerFake.reset();
}

bool SteamGameServerFake::init(
    uint32_t, uint16_t steamPort, uint16_t gamePort, uint16_t queryPort, int32_t serverMode, const std::string& version)
{
    // The log keeps the arguments in order, separated by spaces. The first parameter is unnamed
    // and not logged.
    calls.push_back("Init " + std::to_string(steamPort) + " " + std::to_string(gamePort) + " "
        + std::to_string(queryPort) + " " + std::to_string(serverMode) + " " + version);
    return initResult;
}

void SteamGameServerFake::runCallbacks(SteamGameServerListener& listener)
{
    std::vector<std::function<void(SteamGameServerListener&)>> due;
    // Moving the queue out first lets a callback queue more work without disturbing this loop; the
    // new entries wait for the next run.
    due.swap(queuedCallbacks);
    for (auto& callback : due)
        callback(listener);
}

bool SteamGameServerFake::isP2PPacketAvailable(uint32_t& size, int32_t channel)
{
    // Looks without removing. The first packet of the channel is also the one readP2PPacket takes,
    // so the reported size fits the next read.
    for (const Packet& packet : incoming)
        if (packet.channel == channel) {
            size = static_cast<uint32_t>(packet.data.size());
            return true;
        }
    return false;
}

bool SteamGameServerFake::readP2PPacket(std::vector<uint8_t>& data, uint64_t& sender, int32_t channel)
{
    for (auto it = incoming.begin(); it != incoming.end(); ++it)
        if (it->channel == channel) {
            data = it->data;
            sender = it->peer;
            // Erasing invalidates the iterator, so the function must return right away. Packets of
            // other channels keep their place and order.
            incoming.erase(it);
            return true;
        }
    return false;
}

bool SteamGameServerFake::sendP2PPacket(
    uint64_t target, const uint8_t* data, uint32_t size, int32_t sendType, int32_t channel)
{
    // The bytes are copied, so the caller may reuse its buffer after the call.
    sent.push_back({ target, std::vector<uint8_t>(data, data + size), sendType, channel });
    return true;
}

void SteamGameServerFake::createLobby(int32_t type, int32_t maxMembers)
{
    ++lobbiesCreated;
    calls.push_back("CreateLobby " + std::to_string(type) + " " + std::to_string(maxMembers));
    // Copied at the time of the call: changing the configured result afterwards affects later
    // lobbies, not this one. The listener hears of it in the next runCallbacks.
    const int32_t result = lobbyCreateResult;
    const uint64_t lobby = lobbyIdToCreate;
    queuedCallbacks.push_back(
        [result, lobby](SteamGameServerListener& listener) { listener.onSteamLobbyCreated(result, lobby, false); });
}

std::string SteamGameServerFake::getFriendPersonaName(uint64_t user)
{
    auto it = personaNames.find(user);
    // Unknown users give an empty name here, whereas the client fake answers "[unknown]".
    return it != personaNames.end() ? it->second : "";
}
// ---- end of the Steam game server block ----

// ---- statistics: Steam user statistics and achievements ----

namespace {
std::unique_ptr<SteamUserStatsFake> userStatsFake;
// Not owned. A listener must unregister before it is destroyed, and it stays registered when the
// fake is replaced or disabled.
std::vector<SteamStatsListener*> statsListeners;
} // namespace

void SteamUserStatsFake::queueStatsReceived(int32_t result, uint64_t id)
{
    queued.push_back([result, id](SteamStatsListener& listener) { listener.OnUserStatsReceived({ id, result }); });
}

void SteamUserStatsFake::queueStatsStored(int32_t result)
{
    // The game id is read when the event is queued and stored in the callback, so delivery does
    // not need the fake.
    queued.push_back([result, id = gameId()](SteamStatsListener& listener) {
        listener.OnUserStatsStored({ id, result });
    });
}

void SteamUserStatsFake::queueAchievementStored(const std::string& apiName, uint32_t current, uint32_t maximum)
{
    // Copies apiName into the callback; the caller's string may be gone by the time it is
    // delivered.
    queued.push_back([=, id = gameId()](SteamStatsListener& listener) {
        listener.OnUserAchievementStored({ id, apiName, current, maximum });
    });
}

bool SteamUserStatsFake::requestCurrentStats()
{
    // Counts the request but queues no answer; queueStatsReceived does that, which leaves the
    // timing and result to the test.
    ++requests;
    return requestSucceeds;
}

bool SteamUserStatsFake::getAchievement(const std::string& apiName, bool& isAchieved)
{
    auto it = achieved.find(apiName);
    // False means the achievement is unknown. A known but locked one returns true and sets
    // isAchieved to false.
    if (it == achieved.end())
        return false;
    isAchieved = it->second;
    return true;
}

std::string SteamUserStatsFake::getAchievementDisplayAttribute(const std::string& apiName, const std::string& key)
{
    auto it = displayAttributes.find({ apiName, key });
    return it != displayAttributes.end() ? it->second : "";
}

bool SteamUserStatsFake::setAchievement(const std::string& apiName)
{
    // Repeated calls are all kept in order, while the achieved map shows the new state at once,
    // before any storeStats.
    setCalls.push_back(apiName);
    achieved[apiName] = true;
    return true;
}

bool SteamUserStatsFake::storeStats()
{
    ++stores;
    // Records what was set since the last store. Setting A and B, storing, setting C and storing
    // gives the batches {A, B} and {C}; another store adds an empty batch.
    storedBatches.emplace_back(setCalls.begin() + static_cast<std::ptrdiff_t>(setCallsStored_), setCalls.end());
    setCallsStored_ = setCalls.size();
    return true;
}

SteamUserStats* SteamStats::userStats()
{
    return userStatsFake.get();
}

uint32_t SteamStats::appId()
{
    return userStatsFake ? userStatsFake->appId : 0;
}

void SteamStats::registerListener(SteamStatsListener* listener)
{
    // Null is ignored and a repeated registration has no effect, so a listener gets each event
    // once.
    if (listener && std::find(statsListeners.begin(), statsListeners.end(), listener) == statsListeners.end())
        statsListeners.push_back(listener);
}

void SteamStats::unregisterListener(SteamStatsListener* listener)
{
    statsListeners.erase(std::remove(statsListeners.begin(), statsListeners.end(), listener), statsListeners.end());
}

void SteamStats::runCallbacks()
{
    if (!userStatsFake)
        return;
    // A callback may queue further ones (a store answered by a reload): those wait for the next run.
    std::vector<std::function<void(SteamStatsListener&)>> due;
    // Having the queue in a local also keeps the loop valid if a callback disables or replaces the
    // fake.
    due.swap(userStatsFake->queued);
    for (const auto& callback : due) {
        // A copy for each event lets listeners register or unregister while being called. One
        // removed during an event may still receive that event, so it must stay alive until the
        // event is done; a new one starts with the next.
        const std::vector<SteamStatsListener*> listeners = statsListeners;
        for (SteamStatsListener* listener : listeners)
            callback(*listener);
    }
}

SteamUserStatsFake& SteamStats::enableFake()
{
    userStatsFake = std::make_unique<SteamUserStatsFake>();
    return *userStatsFake;
}

void SteamStats::disableFake()
{
    userStatsFake.reset();
}
// ---- end of the statistics block ----

// ---- online menu: lobby lists, lobby data, friends playing and their small avatars ----

namespace {
std::unique_ptr<SteamLobbiesFake> lobbiesFake;
// Handlers and both counters lie outside the fake. Numbers keep rising when the fake is replaced,
// so a handler left from an earlier fake does not catch a later request's answer.
std::map<uint64_t, SteamLobbies::LobbyListHandler> lobbyListHandlers;
std::map<int32_t, SteamLobbies::PersonaHandler> personaHandlers;
int32_t nextPersonaToken = 1;
uint64_t nextLobbyListCall = 1;
} // namespace

void SteamLobbiesFake::addRequestLobbyListStringFilter(
    const std::string& key, const std::string& value, int32_t comparison)
{
    stringFilters.emplace_back(key, value, comparison);
    // Each filter is logged, but only equality filters affect the next search; other comparisons
    // and the distance filter are just recorded.
    if (comparison == STEAM_LOBBY_COMPARISON_EQUAL)
        nextFilters.emplace_back(key, value);
}

void SteamLobbiesFake::addRequestLobbyListDistanceFilter(int32_t distance)
{
    distanceFilters.push_back(distance);
}

uint64_t SteamLobbiesFake::requestLobbyList()
{
    ++listRequests;
    std::vector<std::pair<std::string, std::string>> filters;
    // Taken before the failure check, so filters apply to one request even when it fails and do
    // not leak into the next.
    filters.swap(nextFilters);
    if (requestsFail)
        return 0;
    std::vector<Lobby> matching;
    for (const Lobby& lobby : lobbies) {
        // A lobby must hold each filter's key with the same value; a missing key fails. With no
        // filters each lobby passes.
        const bool passes = std::all_of(filters.begin(), filters.end(), [&](const auto& filter) {
            const auto it = lobby.data.find(filter.first);
            return it != lobby.data.end() && it->second == filter.second;
        });
        if (passes)
            matching.push_back(lobby);
    }
    const uint64_t call = nextLobbyListCall++;
    // The matches are copied now, so later changes to lobbies do not alter this answer. It becomes
    // readable through lastResult when runCallbacks delivers it.
    pendingLists.emplace_back(call, std::move(matching));
    return call;
}

const SteamLobbiesFake::Lobby* SteamLobbiesFake::findLobby(uint64_t id) const
{
    // Searches the last delivered answer, not the configured lobbies. The pointer holds until the
    // next delivery replaces lastResult.
    for (const Lobby& lobby : lastResult)
        if (lobby.id == id)
            return &lobby;
    return nullptr;
}

uint64_t SteamLobbiesFake::getLobbyByIndex(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= lastResult.size())
        return 0;
    return lastResult[static_cast<size_t>(index)].id;
}

std::string SteamLobbiesFake::getLobbyData(uint64_t lobby, const std::string& key)
{
    const Lobby* found = findLobby(lobby);
    if (!found)
        return "";
    const auto it = found->data.find(key);
    return it == found->data.end() ? "" : it->second;
}

int32_t SteamLobbiesFake::getNumLobbyMembers(uint64_t lobby)
{
    const Lobby* found = findLobby(lobby);
    return found ? found->members : 0;
}

int32_t SteamLobbiesFake::getLobbyMemberLimit(uint64_t lobby)
{
    const Lobby* found = findLobby(lobby);
    return found ? found->memberLimit : 0;
}

int32_t SteamLobbiesFake::getFriendCount(int32_t friendFlags)
{
    // One shared bit is enough: flags 6 match a mask of 4.
    return static_cast<int32_t>(
        std::count_if(friends.begin(), friends.end(), [&](const Friend& f) { return (f.flags & friendFlags) != 0; }));
}

uint64_t SteamLobbiesFake::getFriendByIndex(int32_t index, int32_t friendFlags)
{
    int32_t i = 0;
    for (const Friend& f : friends) {
        if ((f.flags & friendFlags) == 0)
            continue;
        // The index counts matching friends only. With flags 4, 1, 4 and mask 4, index 1 is the
        // third friend. An index out of range, negative ones included, ends in 0.
        if (i++ == index)
            return f.id;
    }
    return 0;
}

bool SteamLobbiesFake::getFriendGamePlayed(uint64_t friendId, uint64_t& gameId)
{
    for (const Friend& f : friends) {
        // A friend who is listed but has no game gives false and leaves gameId unchanged.
        if (f.id == friendId && f.gamePlayed != 0) {
            gameId = f.gamePlayed;
            return true;
        }
    }
    return false;
}

bool SteamLobbiesFake::requestUserInformation(uint64_t user, bool)
{
    informationRequests.push_back(user);
    // True while the user is listed in fetching. No persona change is queued by this; the test
    // adds it to queuedPersonaChanges.
    return std::find(fetching.begin(), fetching.end(), user) != fetching.end();
}

int32_t SteamLobbiesFake::getSmallFriendAvatar(uint64_t user)
{
    const auto it = smallAvatars.find(user);
    return it == smallAvatars.end() ? 0 : it->second;
}

bool SteamLobbiesFake::getImageSize(int32_t image, uint32_t& width, uint32_t& height)
{
    const auto it = images.find(image);
    if (it == images.end())
        return false;
    width = it->second.width;
    height = it->second.height;
    return true;
}

bool SteamLobbiesFake::getImageRGBA(int32_t image, uint8_t* dest, int32_t size)
{
    const auto it = images.find(image);
    if (it == images.end() || size < 0 || it->second.rgba.size() != static_cast<size_t>(size))
        return false;
    std::copy(it->second.rgba.begin(), it->second.rgba.end(), dest);
    return true;
}

std::string SteamLobbiesFake::getFriendPersonaName(uint64_t user)
{
    const auto it = personaNames.find(user);
    return it == personaNames.end() ? std::string() : it->second;
}

int32_t SteamLobbiesFake::getFriendPersonaState(uint64_t user)
{
    const auto it = personaStates.find(user);
    // A user without a configured state reports 1, not 0.
    return it == personaStates.end() ? 1 : it->second;
}

std::string SteamLobbiesFake::getFriendRichPresence(uint64_t user, const std::string& key)
{
    // Uses find at both levels, so that reading does not create empty entries for the user or key.
    const auto friendIt = richPresence.find(user);
    if (friendIt == richPresence.end())
        return std::string();
    const auto it = friendIt->second.find(key);
    return it == friendIt->second.end() ? std::string() : it->second;
}

SteamLobbyMatchmaking* SteamLobbies::matchmaking()
{
    // Needs both fakes: the lobby fake alone still gives null while the client is not running.
    return Steam::isRunning() ? lobbiesFake.get() : nullptr;
}

SteamFriendList* SteamLobbies::friends()
{
    return Steam::isRunning() ? lobbiesFake.get() : nullptr;
}

void SteamLobbies::registerCallResult(uint64_t call, LobbyListHandler handler)
{
    // 0 is what a failed request returns, so there is no answer to wait for. Registering the same
    // call again replaces its handler.
    if (call != 0)
        lobbyListHandlers[call] = std::move(handler);
}

void SteamLobbies::unregisterCallResult(uint64_t call)
{
    lobbyListHandlers.erase(call);
}

int32_t SteamLobbies::addPersonaListener(PersonaHandler handler)
{
    // Tokens start at 1 and are not reused, so removing an old token cannot hit a newer listener.
    const int32_t token = nextPersonaToken++;
    personaHandlers[token] = std::move(handler);
    return token;
}

void SteamLobbies::removePersonaListener(int32_t token)
{
    personaHandlers.erase(token);
}

void SteamLobbies::runCallbacks()
{
    if (!lobbiesFake || !Steam::isRunning())
        return;
    // Handlers may request again or subscribe: what they queue waits for the next run.
    std::vector<std::pair<uint64_t, std::vector<SteamLobbiesFake::Lobby>>> lists;
    lists.swap(lobbiesFake->pendingLists);
    for (auto& [call, result] : lists) {
        const auto it = lobbyListHandlers.find(call);
        // The answer to an unregistered call is dropped, and lastResult keeps the earlier list.
        if (it == lobbyListHandlers.end())
            continue;
        // A call is answered once. Copying the handler and erasing its entry first lets it
        // register or unregister calls without destroying the function that is running.
        const LobbyListHandler handler = it->second;
        lobbyListHandlers.erase(it);
        SteamLobbyMatchList answer;
        answer.lobbiesMatching = static_cast<uint32_t>(result.size());
        // Must follow the size read above, since the move empties result, and precede the handler,
        // which reads the lobbies through getLobbyByIndex and getLobbyData.
        lobbiesFake->lastResult = std::move(result);
        handler(answer, lobbiesFake->ioFailure);
        // The handler may have disabled the fake, and the next steps would then use a null
        // pointer. Answers still waiting are dropped.
        if (!lobbiesFake)
            return;
    }
    std::vector<SteamPersonaStateChange> changes;
    // Taken after the lists are answered, so a persona change queued by a list handler still goes
    // out in this run.
    changes.swap(lobbiesFake->queuedPersonaChanges);
    for (const SteamPersonaStateChange& change : changes) {
        // Listeners may come and go while being notified. Iterating over a copy of the tokens and
        // looking each one up again skips those removed meanwhile; those added meanwhile start
        // with the next change.
        std::vector<int32_t> tokens;
        for (const auto& [token, handler] : personaHandlers)
            tokens.push_back(token);
        for (const int32_t token : tokens) {
            const auto it = personaHandlers.find(token);
            if (it != personaHandlers.end())
                it->second(change);
        }
    }
}

SteamLobbiesFake& SteamLobbies::enableFake()
{
    lobbiesFake = std::make_unique<SteamLobbiesFake>();
    return *lobbiesFake;
}

void SteamLobbies::disableFake()
{
    lobbiesFake.reset();
}

// ---- end of the online menu block ----

// ---- Workshop: subscribed items, their details and previews, creating and updating items ----

namespace {
// As with the lobbies, handlers and tokens are kept apart from the fake and stay registered when
// it is replaced.
std::unique_ptr<SteamWorkshopFake> workshopFake;
std::map<uint64_t, SteamWorkshop::CallHandler> workshopHandlers;
std::map<int32_t, SteamWorkshop::InstalledHandler> installedHandlers;
int32_t nextInstalledToken = 1;
} // namespace

bool SteamWorkshopFake::called(const std::string& name) const
{
    // Matches the bare name or the name followed by arguments. The space stops "SetItem" from
    // matching "SetItemTitle Map"; rfind at position 0 tests just the start of the text.
    return std::any_of(calls.begin(), calls.end(),
        [&](const std::string& call) { return call == name || call.rfind(name + " ", 0) == 0; });
}

// Queues an answer under a new call number. SteamWorkshop::runCallbacks delivers it, so the caller
// has time to register a handler for the returned number.
uint64_t SteamWorkshopFake::answerLater(const SteamUGCCallResult& answer)
{
    const uint64_t call = nextCall_++;
    pending.emplace_back(call, answer);
    return call;
}

// The result points into items and becomes invalid when that vector grows or is replaced.
const SteamWorkshopFake::Item* SteamWorkshopFake::findItem(uint64_t id) const
{
    for (const Item& item : items)
        if (item.id == id)
            return &item;
    return nullptr;
}

uint32_t SteamWorkshopFake::getNumSubscribedItems()
{
    calls.push_back("GetNumSubscribedItems");
    return static_cast<uint32_t>(std::count_if(
        items.begin(), items.end(), [](const Item& item) { return (item.state & STEAM_ITEM_STATE_SUBSCRIBED) != 0; }));
}

uint32_t SteamWorkshopFake::getSubscribedItems(std::vector<uint64_t>& ids, uint32_t maxEntries)
{
    calls.push_back("GetSubscribedItems");
    ids.clear();
    for (const Item& item : items)
        if ((item.state & STEAM_ITEM_STATE_SUBSCRIBED) != 0 && ids.size() < maxEntries)
            ids.push_back(item.id);
    return static_cast<uint32_t>(ids.size());
}

uint32_t SteamWorkshopFake::getItemState(uint64_t publishedFileId)
{
    const Item* item = findItem(publishedFileId);
    return item ? item->state : 0;
}

bool SteamWorkshopFake::getItemInstallInfo(
    uint64_t publishedFileId, uint64_t& sizeOnDisk, std::string& folder, uint32_t folderChars, uint32_t& timeStamp)
{
    const Item* item = findItem(publishedFileId);
    // An item that is subscribed but not installed has no folder yet. On failure the output
    // parameters keep their values.
    if (!item || item->installInfoFails || (item->state & STEAM_ITEM_STATE_INSTALLED) == 0)
        return false;
    sizeOnDisk = item->sizeOnDisk;
    // Cuts the path as a limited buffer would: "/mods/12" with folderChars 5 becomes "/mods".
    folder = item->folder.substr(0, folderChars);
    timeStamp = item->timeStamp;
    return true;
}

uint64_t SteamWorkshopFake::createQueryUGCDetailsRequest(const std::vector<uint64_t>& publishedFileIds)
{
    calls.push_back("CreateQueryUGCDetailsRequest " + std::to_string(publishedFileIds.size()));
    const uint64_t query = nextQuery_++;
    // The ids stay stored until releaseQueryUGCRequest, because both sending and reading results
    // look them up by this handle.
    queries_[query] = publishedFileIds;
    return query;
}

uint64_t SteamWorkshopFake::sendQueryUGCRequest(uint64_t query)
{
    calls.push_back("SendQueryUGCRequest");
    const auto it = queries_.find(query);
    if (it == queries_.end())
        return 0;
    SteamUGCCallResult answer;
    answer.result = queryResult;
    answer.queryHandle = query;
    // Counts the ids asked for, including those without an item; getQueryUGCResult returns false
    // for the latter.
    answer.numResults = static_cast<uint32_t>(it->second.size());
    return answerLater(answer);
}

bool SteamWorkshopFake::getQueryUGCResult(uint64_t query, uint32_t index, SteamUGCDetails& details)
{
    const auto it = queries_.find(query);
    if (it == queries_.end() || index >= it->second.size())
        return false;
    const Item* item = findItem(it->second[index]);
    if (!item)
        return false;
    details = item->details;
    // The id and result are set after the copy, so they fit the item whatever the configured
    // details contain.
    details.publishedFileId = item->id;
    details.result = 1;
    return true;
}

void SteamWorkshopFake::releaseQueryUGCRequest(uint64_t query)
{
    // Results can no longer be read after this, so a handler has to fetch them before releasing
    // the query.
    queries_.erase(query);
}

uint64_t SteamWorkshopFake::ugcDownloadToLocation(uint64_t file, const std::string& path, uint32_t)
{
    calls.push_back("UGCDownloadToLocation " + path);
    if (downloadsRefused || file == 0)
        return 0;
    const Item* source = nullptr;
    // There is no break, so the last item with this preview wins if several share it.
    for (const Item& item : items)
        if (item.details.previewFile == file)
            source = &item;
    if (!source)
        return 0;
    // The file is written and closed before this function returns, ahead of the queued answer and
    // regardless of downloadResult.
    std::ofstream(path, std::ios::binary) << source->previewBytes;
    SteamUGCCallResult answer;
    answer.result = downloadResult;
    answer.fileHandle = file;
    answer.sizeInBytes = static_cast<int32_t>(source->previewBytes.size());
    return answerLater(answer);
}

int32_t SteamWorkshopFake::ugcRead(uint64_t file, std::vector<uint8_t>& data, int32_t size, uint32_t offset)
{
    for (const Item& item : items) {
        if (item.details.previewFile != file || size <= 0 || offset >= item.previewBytes.size())
            continue;
        // Reads at most to the end: with 10 bytes, offset 8 and size 4 the result is 2 bytes. An
        // offset at or past the end falls through to an empty result of 0, which lets a caller
        // read in pieces until nothing is left.
        const size_t count = std::min<size_t>(static_cast<size_t>(size), item.previewBytes.size() - offset);
        data.assign(item.previewBytes.begin() + static_cast<std::ptrdiff_t>(offset),
            item.previewBytes.begin() + static_cast<std::ptrdiff_t>(offset + count));
        return static_cast<int32_t>(count);
    }
    data.clear();
    return 0;
}

uint64_t SteamWorkshopFake::createItem(uint32_t app, int32_t fileType)
{
    calls.push_back("CreateItem " + std::to_string(app) + " " + std::to_string(fileType));
    SteamUGCCallResult answer;
    answer.result = createResult;
    // A failed creation carries no id, even if createdFileId is set.
    answer.publishedFileId = createResult == 1 ? createdFileId : 0;
    return answerLater(answer);
}

uint64_t SteamWorkshopFake::startItemUpdate(uint32_t app, uint64_t publishedFileId)
{
    calls.push_back("StartItemUpdate " + std::to_string(app) + " " + std::to_string(publishedFileId));
    const uint64_t update = nextUpdate_++;
    // Remembers which item the update belongs to, since submitItemUpdate receives just the update
    // handle. The setters ignore the handle and log their value.
    updateFileIds_[update] = publishedFileId;
    return update;
}

bool SteamWorkshopFake::setItemTitle(uint64_t, const std::string& title)
{
    calls.push_back("SetItemTitle " + title);
    return true;
}

bool SteamWorkshopFake::setItemDescription(uint64_t, const std::string& description)
{
    calls.push_back("SetItemDescription " + description);
    return true;
}

bool SteamWorkshopFake::setItemTags(uint64_t, const std::vector<std::string>& tags)
{
    std::string joined;
    // The comma goes in front of each tag once there is text, so "a" and "b" give "a,b" without a
    // trailing comma.
    for (const std::string& tag : tags)
        joined += (joined.empty() ? "" : ",") + tag;
    calls.push_back("SetItemTags " + joined);
    return true;
}

bool SteamWorkshopFake::setItemContent(uint64_t, const std::string& contentPath)
{
    calls.push_back("SetItemContent " + contentPath);
    return true;
}

bool SteamWorkshopFake::setItemPreview(uint64_t, const std::string& previewFile)
{
    calls.push_back("SetItemPreview " + previewFile);
    return true;
}

uint64_t SteamWorkshopFake::submitItemUpdate(uint64_t update, const std::string& changeNote)
{
    calls.push_back("SubmitItemUpdate " + changeNote);
    // The attempt is logged above even for handle 0, but no answer is queued.
    if (update == 0)
        return 0;
    SteamUGCCallResult answer;
    answer.result = submitResult;
    const auto it = updateFileIds_.find(update);
    // An unknown update handle still gets an answer, with file id 0. The entry is kept, so the
    // same handle can be submitted again.
    answer.publishedFileId = it == updateFileIds_.end() ? 0 : it->second;
    return answerLater(answer);
}

int32_t SteamWorkshopFake::getItemUpdateProgress(uint64_t, uint64_t& bytesProcessed, uint64_t& bytesTotal)
{
    // Reports the configured numbers for any handle; they do not advance by themselves.
    bytesProcessed = updateProcessed;
    bytesTotal = updateTotal;
    return updateStatus;
}

std::string SteamWorkshopFake::getFriendPersonaName(uint64_t user)
{
    const auto it = personaNames.find(user);
    return it == personaNames.end() ? std::string() : it->second;
}

void SteamWorkshopFake::activateGameOverlayToWebPage(const std::string& address)
{
    overlayPages.push_back(address);
}

SteamUGC* SteamWorkshop::ugc()
{
    return Steam::isRunning() ? workshopFake.get() : nullptr;
}

void SteamWorkshop::registerCallResult(uint64_t call, CallHandler handler)
{
    if (call != 0)
        workshopHandlers[call] = std::move(handler);
}

void SteamWorkshop::unregisterCallResult(uint64_t call)
{
    workshopHandlers.erase(call);
}

bool SteamWorkshop::isRegistered(uint64_t call)
{
    // Turns false as soon as delivery begins, because runCallbacks erases the entry before calling
    // the handler.
    return call != 0 && workshopHandlers.count(call) != 0;
}

int32_t SteamWorkshop::addInstalledListener(InstalledHandler handler)
{
    const int32_t token = nextInstalledToken++;
    installedHandlers[token] = std::move(handler);
    return token;
}

void SteamWorkshop::removeInstalledListener(int32_t token)
{
    installedHandlers.erase(token);
}

void SteamWorkshop::runCallbacks()
{
    if (!workshopFake || !Steam::isRunning())
        return;
    // Handlers may make new calls: what they queue waits for the next run.
    std::vector<std::pair<uint64_t, SteamUGCCallResult>> answers;
    answers.swap(workshopFake->pending);
    for (const auto& [call, answer] : answers) {
        // An answer without a registered handler is dropped, not kept for a later registration.
        const auto it = workshopHandlers.find(call);
        if (it == workshopHandlers.end())
            continue;
        // Copied and erased before the call, so the handler can start a new request and register
        // for it while it runs.
        const CallHandler handler = it->second;
        workshopHandlers.erase(it);
        handler(answer, false);
        // A handler may disable the fake; the install queue below would then be read through a
        // null pointer.
        if (!workshopFake)
            return;
    }
    std::vector<SteamItemInstalled> installs;
    // Taken after the call answers, so an install queued by one of their handlers is delivered in
    // this same run.
    installs.swap(workshopFake->queuedInstalls);
    for (const SteamItemInstalled& install : installs) {
        // Works on a copy of the tokens, so listeners can be added or removed during the
        // notification.
        std::vector<int32_t> tokens;
        for (const auto& [token, handler] : installedHandlers)
            tokens.push_back(token);
        for (const int32_t token : tokens) {
            const auto it = installedHandlers.find(token);
            if (it != installedHandlers.end())
                it->second(install);
        }
    }
}

std::string SteamWorkshop::itemPageAddress(uint64_t publishedFileId)
{
    return "steam://url/CommunityFilePage/" + std::to_string(publishedFileId);
}

std::string SteamWorkshop::legalAgreementAddress()
{
    return "https://steamcommunity.com/sharedfiles/workshoplegalagreement";
}

SteamWorkshopFake& SteamWorkshop::enableFake()
{
    workshopFake = std::make_unique<SteamWorkshopFake>();
    return *workshopFake;
}

void SteamWorkshop::disableFake()
{
    workshopFake.reset();
}

void SteamWorkshopCall::bind(uint64_t call, SteamWorkshop::CallHandler handler)
{
    // Drops the previous call first, so one object waits for one answer at a time. Binding 0, a
    // refused request, therefore leaves it waiting for nothing.
    reset();
    if (call == 0)
        return;
    call_ = call;
    SteamWorkshop::registerCallResult(call, std::move(handler));
}

void SteamWorkshopCall::reset()
{
    // call_ is not cleared on delivery, so the call may already have been answered; unregistering
    // it then finds no entry and does nothing.
    if (call_ != 0)
        SteamWorkshop::unregisterCallResult(call_);
    call_ = 0;
}

// ---- end of the Workshop block ----
