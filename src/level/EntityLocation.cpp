/*
 * Holds an entity placed in a room and looks up its properties by exact name.
 */
#include "level/EntityLocation.h"

#include <utility>

EntityLocation::EntityLocation(std::string entityType, float px, float py)
    : type(std::move(entityType))
    , x(px)
    , y(py)
{
}

const EntityVariable* EntityLocation::findVariable(const std::string& variableName) const
{
    for (const EntityVariable& variable : variables) {
        if (variable.name == variableName) {
            // Points into variables, so changing that vector can invalidate it.
            return &variable;
        }
    }
    return nullptr;
}
