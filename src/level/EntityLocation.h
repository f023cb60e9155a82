#pragma once

#include "entity/EntityVariable.h"

#include <string>
#include <vector>

// One entity placed in a room template: its kind's string id, its uid inside the room, its position in pixels
// from the room's top-left corner, its editor properties and the uids of the entities of the same room it is
// linked to.
class EntityLocation {
public:
    EntityLocation() = default;
    EntityLocation(std::string type, float x, float y);

    // The first variable of the name, or null.
    const EntityVariable* findVariable(const std::string& name) const;

    // Fields, in order.
    std::string type = "UNDEFINED";
    std::string uid;
    float x = 1337.f;
    float y = 1337.f;
    std::vector<EntityVariable> variables;
    std::vector<std::string> links;
};
