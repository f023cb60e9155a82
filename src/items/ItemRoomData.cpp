// An item placed in a room template: its properties in the room data, and the pedestal it is linked to.
#include "base/Log.h"
#include "combat/Skill.h"
#include "entity/EntityVariable.h"
#include "items/Item.h"
#include "level/EntityLocation.h"
#include "objects/Doodad.h"

#include <vector>

namespace {

// ItemSpellBook.cpp and ItemState.cpp each keep their own copy of this id, so a change here must
// be made there too.
constexpr std::int32_t SPELL_BOOK = 216;

} // namespace

// Writes the item's own properties after those of the entity, as named variables in location.
// Optional ones are left out rather than written empty: a book without a skill gets no "skill",
// and an item without attributes gets no "attributes" list.
void Item::save(EntityLocation& location)
{
    Entity::save(location);
    location.variables.emplace_back("itemType", itemType);
    location.variables.emplace_back("count", count);
    location.variables.emplace_back("cursed", cursed);
    location.variables.emplace_back("godcursed", godCursed);
    if (itemType == SPELL_BOOK && skill)
        location.variables.emplace_back("skill", static_cast<std::int32_t>(skill->type));
    if (attributes.empty())
        return;
    // Each attribute is a nameless list of its type's name and its value.
    EntityVariable list(EntityVariable::KIND_LIST, 0);
    list.name = "attributes";
    for (const ItemAttribute& attribute : attributes) {
        EntityVariable element(EntityVariable::KIND_LIST, 0);
        // The type goes in by name rather than by number, so stored rooms do not depend on the
        // numeric values of the attribute types.
        element.list.emplace_back("type", ItemAttribute::getStringFromType(attribute.type));
        EntityVariable value(EntityVariable::KIND_FLOAT, 0);
        value.name = "val";
        value.setFloat(attribute.value);
        element.list.push_back(std::move(value));
        list.list.push_back(std::move(element));
    }
    location.variables.push_back(std::move(list));
}

// Works in two passes: the first resolves every link and logs the bad ones, the second hands the
// item to a pedestal. A bad link is skipped, so it does not stop a later good one. With links to a
// torch, an item pedestal and a book pedestal, in that order, the item pedestal gets the item.
void Item::processEditorLinks(const std::map<std::string, std::shared_ptr<Entity>>& entitiesByUid)
{
    std::vector<std::shared_ptr<Doodad>> doodads;
    for (const std::string& link : links) {
        const auto found = entitiesByUid.find(link);
        if (found == entitiesByUid.end() || !found->second) {
            LOG(L_ERROR) << "Item::processEditorLinks"
                         << " " << uid << ": Invalid link to: " << link;
            continue;
        }
        const std::shared_ptr<Entity>& entity = found->second;
        std::shared_ptr<Doodad> doodad
            = entity->type == EntityType::DOODAD ? std::dynamic_pointer_cast<Doodad>(entity) : nullptr;
        if (!doodad) {
            LOG(L_ERROR) << "Item::processEditorLinks"
                         << " Linked to non-doodad entity: " << link << " "
                         << getEntityStringIdentifier(entity->type);
            continue;
        }
        doodads.push_back(std::move(doodad));
    }
    // Only the first pedestal takes the item; a torch or any other doodad is left alone.
    const std::shared_ptr<Item> self = std::static_pointer_cast<Item>(weak_from_this().lock());
    // The lock gives null when no shared_ptr owns this item, and then there is nothing a pedestal
    // could be given.
    if (!self)
        return;
    for (const std::shared_ptr<Doodad>& doodad : doodads) {
        if (doodad->doodadType == Doodad::DOODAD_BOOK_PEDESTAL || doodad->doodadType == Doodad::DOODAD_ITEM_PEDESTAL) {
            doodad->setPedestalItem(self);
            return;
        }
    }
}
