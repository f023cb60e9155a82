/*
 * Turns the uids in an entity's links into the items they name, leaving out every link that does
 * not resolve to one.
 */
#include "objects/EditorLinks.h"

#include "base/Log.h"
#include "entity/Entity.h"
#include "items/Item.h"

std::vector<std::shared_ptr<Item>> linkedItems(
    const Entity& owner, const char* where, const std::map<std::string, std::shared_ptr<Entity>>& entitiesByUid)
{
    std::vector<std::shared_ptr<Item>> items;
    // The result follows the order of the links and can be shorter than the list. A uid listed
    // twice gives the same item twice, since nothing here removes duplicates.
    for (const std::string& link : owner.links) {
        const auto found = entitiesByUid.find(link);
        if (found == entitiesByUid.end() || !found->second) {
            LOG(L_ERROR) << where << " " << owner.uid << ": Invalid link to: " << link;
            continue;
        }
        const std::shared_ptr<Entity>& entity = found->second;
        // The cast runs only for an entity whose type says item; a failure of either test leaves
        // the pointer null.
        std::shared_ptr<Item> item
            = entity->type == EntityType::ITEM ? std::dynamic_pointer_cast<Item>(entity) : nullptr;
        if (!item) {
            LOG(L_ERROR) << where << " Linked to non-item entity: " << link << " "
                         << Entity::getEntityStringIdentifier(entity->type);
            continue;
        }
        items.push_back(std::move(item));
    }
    return items;
}
