#pragma once

#include "level/EntityLocation.h"

#include <cstdint>
#include <string>

// Reading one editor property of a room record by name. A property of another kind is logged under the caller's
// name and ignored; a missing one leaves the value alone. True when the value was taken.
bool loadIntProperty(const EntityLocation& location, const std::string& key, std::int32_t& value, const char* who);
bool loadBoolProperty(const EntityLocation& location, const std::string& key, bool& value, const char* who);
