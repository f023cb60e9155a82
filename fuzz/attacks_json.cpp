// Reads an "attacks.json" text from the fuzzer's bytes in memory: whatever it holds, reading must not fail
// unsafely; a refused text must leave the maps it was given as they were; an accepted one must write itself,
// read back to equal maps (every float bit for bit), and write the same bytes again.
#include "base/Log.h"
#include "combat/AttackJson.h"
#include "combat/AttackScriptDatabase.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Log::reportingLevel = -1; // the logger is not initialised: nothing to write to
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    AttackScriptDatabase::AttackScriptMap scripts;
    AttackScriptDatabase::WeaponPropertiesMap weapons;
    scripts.emplace("kept", AttackScriptDatabase::AttackScript("kept"));
    std::string problem;
    if (attackjson::readAttackText(input, scripts, weapons, problem) != attackjson::ReadResult::OK) {
        if (scripts.size() != 1 || scripts.count("kept") != 1 || !weapons.empty() || problem.empty())
            std::abort();
        return 0;
    }
    // Every record kept is one a weapon can play: named, with keyframes of a sane length and bounded corners.
    const auto cornersBounded = [](const std::vector<AttackScriptDatabase::AttackShape>& shapes) {
        for (const AttackScriptDatabase::AttackShape& shape : shapes) {
            for (const sf::Vector2f& corner : shape.vertices) {
                if (!(std::fabs(corner.x) <= AttackScriptDatabase::MAX_SHAPE_COORDINATE
                        && std::fabs(corner.y) <= AttackScriptDatabase::MAX_SHAPE_COORDINATE))
                    return false;
            }
        }
        return true;
    };
    for (const auto& [name, script] : scripts) {
        if (name != script.name || name.empty() || script.keyframes.empty()
            || script.keyframes.size() > AttackScriptDatabase::MAX_KEYFRAMES)
            std::abort();
        for (const Keyframe& frame : script.keyframes) {
            if (!cornersBounded(frame.shapes))
                std::abort();
        }
    }
    for (const auto& [name, weapon] : weapons) {
        if (name != weapon.name || name.empty() || !cornersBounded(weapon.shapes))
            std::abort();
    }
    const std::string first = attackjson::writeAttackText(scripts, weapons);
    AttackScriptDatabase::AttackScriptMap scriptsAgain;
    AttackScriptDatabase::WeaponPropertiesMap weaponsAgain;
    if (attackjson::readAttackText(first, scriptsAgain, weaponsAgain, problem) != attackjson::ReadResult::OK
        || scriptsAgain != scripts || weaponsAgain != weapons)
        std::abort();
    if (attackjson::writeAttackText(scriptsAgain, weaponsAgain) != first)
        std::abort();
    return 0;
}
