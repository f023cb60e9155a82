#pragma once

#include <cstddef>
#include <string>

// A trigger condition. For now only the lookup from a condition's stored name to its type lives here; the
// condition record itself joins it with the triggers.
class Condition {
public:
    // The type of a name that the table lacks: such a condition never holds (unless negated).
    static constexpr int UNKNOWN_TYPE = 27;

    // The type (0 to 26) of a stored condition name; logs an ERROR and gives UNKNOWN_TYPE for a name that the
    // table lacks. The first call builds the name-to-type table from the type names; any thread may call it.
    static int getTypeFromString(const std::string& name);
    // How many names the name-to-type table holds: 0 until the first lookup has built it.
    static std::size_t getKnownTypeNameCount();
};
