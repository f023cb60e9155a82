#include "support/GlDriver.h"

#include <SFML/Window/Context.hpp>

#include <algorithm>
#include <cstdlib>

#include <dlfcn.h>
#include <link.h>

namespace {

std::vector<std::string>& kept()
{
    static std::vector<std::string> modules;
    return modules;
}

std::vector<std::string>& mappedBefore()
{
    static std::vector<std::string> modules;
    return modules;
}

} // namespace

std::vector<std::string> loadedModules()
{
    std::vector<std::string> modules;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0')
                static_cast<std::vector<std::string>*>(data)->push_back(info->dlpi_name);
            return 0;
        },
        &modules);
    return modules;
}

std::vector<std::string> keepGlDriverLoaded()
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0')
        return {};
    // A connection of its own stays open for the whole run: when the last client leaves, the X server resets,
    // and a test opening the display during that reset is refused (the multimedia library then aborts).
    // Without the connection the context below would be the only client and would leave before any test.
    // An unreachable display also means no context and nothing kept.
    using OpenDisplay = void* (*)(const char*);
    const auto openDisplay = reinterpret_cast<OpenDisplay>(dlsym(RTLD_DEFAULT, "XOpenDisplay"));
    static void* connection = openDisplay != nullptr ? openDisplay(nullptr) : nullptr;
    if (connection == nullptr)
        return {};

    std::vector<std::string>& before = mappedBefore();
    before = loadedModules();
    std::sort(before.begin(), before.end());
    std::vector<std::string> pinned;
    // The multimedia library's context: the same driver its windows and render textures get. The modules
    // are pinned while it lives: once it goes, the DRI driver is unloaded again.
    sf::Context context;
    for (const std::string& module : loadedModules()) {
        if (std::binary_search(before.begin(), before.end(), module))
            continue;
        // RTLD_NOLOAD finds the module already mapped (and maps nothing new); RTLD_NODELETE keeps it mapped
        // after every dlclose. The handle is never closed.
        if (dlopen(module.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr)
            pinned.push_back(module);
    }
    kept() = pinned;
    return pinned;
}

const std::vector<std::string>& keptGlDriverModules()
{
    return kept();
}

const std::vector<std::string>& modulesMappedBeforeGl()
{
    return mappedBefore();
}
