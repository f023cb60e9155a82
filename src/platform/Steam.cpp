#include "platform/Steam.h"

#include <algorithm>
#include <memory>

namespace {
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
    fake = std::make_unique<SteamFake>();
    return *fake;
}

void Steam::disableFake()
{
    fake.reset();
}

uint64_t SteamFake::handleFor(const std::string& name)
{
    auto it = handles_.find(name);
    if (it != handles_.end())
        return it->second;
    const uint64_t handle = handles_.size() + 1;
    handles_.emplace(name, handle);
    return handle;
}

std::string SteamFake::nameOfHandle(uint64_t handle) const
{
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
    activeActionSet = { controller, nameOfHandle(actionSet) };
}

SteamDigitalActionData SteamFake::getDigitalActionData(uint64_t controller, uint64_t digitalAction)
{
    auto it = digitalActions.find({ controller, nameOfHandle(digitalAction) });
    return it != digitalActions.end() ? it->second : SteamDigitalActionData {};
}

std::vector<int32_t> SteamFake::getDigitalActionOrigins(uint64_t controller, uint64_t actionSet, uint64_t digitalAction)
{
    auto it = origins.find({ controller, nameOfHandle(digitalAction) });
    return it != origins.end() ? it->second : std::vector<int32_t> {};
}

std::string SteamFake::getStringForActionOrigin(int32_t origin)
{
    auto it = originNames.find(origin);
    return it != originNames.end() ? it->second : "Origin " + std::to_string(origin);
}

// ---- Steam user, friends, matchmaking, utilities and peer networking (the client connection) ----

SteamUser* Steam::user()
{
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
    ++richPresenceClears;
}

uint64_t SteamClientFake::joinLobby(uint64_t lobbyId)
{
    if (joinRequestsFail)
        return 0;
    joinRequests.push_back(lobbyId);
    return joinRequests.size();
}

bool SteamClientFake::getLobbyGameServer(uint64_t lobbyId, uint64_t& gameServerSteamId)
{
    auto it = lobbyGameServers.find(lobbyId);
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
    if (image == 0 || it == images.end())
        return false;
    width = it->second.width;
    height = it->second.height;
    return true;
}

bool SteamClientFake::getImageRGBA(int32_t image, uint8_t* dest, int32_t size)
{
    auto it = images.find(image);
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
