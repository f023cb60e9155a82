#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

class Entity;
class Item;

// The items a container placed in the editor (a chest, a mimic) is linked to: for each of the owner's links, in
// order, the entity of that uid when it is an item. A link to no entity, or to an entity that is not an item, is
// logged as an error under `where` (the caller's name, as "Chest::processEditorLinks") and passed over.
std::vector<std::shared_ptr<Item>> linkedItems(
    const Entity& owner, const char* where, const std::map<std::string, std::shared_ptr<Entity>>& entitiesByUid);
