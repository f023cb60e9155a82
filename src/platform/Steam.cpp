#include "platform/Steam.h"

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
