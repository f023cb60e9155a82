// The attribute list of an item: adding with merging, removing, clearing and the kind's innate attributes.
#include "base/Log.h"
#include "items/Item.h"

#include <algorithm>
#include <cmath>

namespace {

// Types an item may carry: the enumeration without its count (the markers show as "Unknown Attribute").
bool isCarriedType(std::int32_t type)
{
    return type >= ATTRIBUTE_PRIMARY_BEGIN && type < NUM_ATTRIBUTE_TYPES;
}

} // namespace

Item& Item::addAttribute(ItemAttribute attribute)
{
    if (!isCarriedType(attribute.type)) {
        LOG(L_ERROR) << "Item::addAttribute"
                     << ": no such attribute type " << attribute.type << "; refused.";
        return *this;
    }
    const auto same = std::find_if(attributes.begin(), attributes.end(),
        [&](const ItemAttribute& held) { return held.type == attribute.type && held.blessed == attribute.blessed; });
    // The count of the network's detail block holds 8 bits: a list past it could not be sent whole.
    if (same == attributes.end() && attributes.size() >= MAX_ATTRIBUTES) {
        LOG(L_ERROR) << "Item::addAttribute"
                     << ": the item already carries " << attributes.size() << " attributes; refused.";
        return *this;
    }
    // Two values from a peer's detail block can each be finite and still sum past what a float holds.
    if (same != attributes.end() && !std::isfinite(same->value + attribute.value)) {
        LOG(L_ERROR) << "Item::addAttribute"
                     << ": attribute " << attribute.type << " would sum past a finite value; refused.";
        return *this;
    }
    if (!isClientSide)
        ++attributeVersion;

    if (same != attributes.end()) {
        ItemAttribute& merged = *same;
        merged.value += attribute.value;
        merged.setNameAndDescription(attributeCursedVariant());
        if (merged.value == 0.f) {
            attributes.erase(same);
            if (!isClientSide)
                ++attributeVersion;
            refreshDescription();
        } else {
            merged.negative = merged.value < 0.f;
        }
        return *this;
    }

    attribute.setNameAndDescription(attributeCursedVariant());
    if (ItemAttribute::isPrimary(attribute.type))
        attributes.insert(attributes.begin(), std::move(attribute));
    else
        attributes.push_back(std::move(attribute));
    return *this;
}

void Item::removeAttribute(std::int32_t type)
{
    const auto found = std::find_if(
        attributes.begin(), attributes.end(), [&](const ItemAttribute& held) { return held.type == type; });
    if (found != attributes.end())
        attributes.erase(found);
    if (!isClientSide)
        ++attributeVersion;
    refreshDescription();
}

void Item::clearAttributes()
{
    attributes.clear();
    refreshDescription();
}

void Item::addInnateAttributes(const std::vector<ItemAttribute>& kindAttributes)
{
    if (!innateApplied) {
        for (const ItemAttribute& kindAttribute : kindAttributes) {
            ItemAttribute attribute = ItemAttribute::make(kindAttribute.value, kindAttribute.type);
            attribute.blessed = kindAttribute.blessed;
            attribute.innate = true;
            addAttribute(std::move(attribute));
        }
    }
    innateApplied = true;
}
