// An item placed in a room template: its properties in the room data, and the pedestal it is linked to.
#include "items/Item.h"

void Item::save(EntityLocation& location)
{
    Entity::save(location);
}

void Item::processEditorLinks(const std::map<std::string, std::shared_ptr<Entity>>&) { }
