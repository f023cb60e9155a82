// The room editor's entity tools: placing new entities by the placement rules, deleting them, moving and
// cloning them, selecting one for the property popup, and linking entities by uid.
#include "editors/LevelEditor.h"

#include "base/Log.h"
#include "base/Translation.h"
#include "entity/Entity.h"
#include "entity/Monster.h"
#include "input/Input.h"
#include "items/Item.h"
#include "level/EntityLocation.h"
#include "level/Room.h"
#include "level/Tile.h"
#include "objects/Conveyor.h"
#include "objects/Doodad.h"
#include "objects/Shop.h"
#include "objects/Spring.h"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Window/Keyboard.hpp>

#include <algorithm>
#include <cmath>

namespace {

// Side of one level tile in world units. Placement, snapping, the pedestal offsets and the cloned
// belt's width are all worked out from it.
constexpr float TILE = 16.f;

std::string kindName(std::uint8_t type)
{
    return Entity::getEntityStringIdentifier(static_cast<EntityType>(type));
}

} // namespace

// Returns null when nothing is picked. hoverIndex may be negative, or may lie past the end of
// hoveredEntities once forgetEntity has shortened that list, so both limits are tested before the
// access.
std::shared_ptr<Entity> LevelEditor::getHoveredEntity() const
{
    if (hoverIndex < 0 || static_cast<std::size_t>(hoverIndex) >= hoveredEntities.size())
        return nullptr;
    return hoveredEntities[static_cast<std::size_t>(hoverIndex)];
}

// Pass a pointer the caller holds in a variable of its own, not one of the fields cleared here.
// The argument is a reference, so clearing the field it refers to would turn it into null for the
// comparisons that follow.
void LevelEditor::forgetEntity(const std::shared_ptr<Entity>& entity)
{
    if (!entity)
        return;
    // The popup, a drag and a pending link would otherwise go on working on an entity that is no longer in
    // the room (and keep it alive).
    if (contextEntity == entity)
        contextEntity = nullptr;
    if (editedEntity == entity) {
        editedEntity = nullptr;
        newAttribute.reset();
    }
    if (dragEntity == entity)
        dragEntity = nullptr;
    if (pendingLinkSource == entity)
        pendingLinkSource = nullptr;
    // hoverIndex is not adjusted when the list shrinks, which is why getHoveredEntity has to check
    // its range on every call.
    hoveredEntities.erase(std::remove(hoveredEntities.begin(), hoveredEntities.end(), entity), hoveredEntities.end());
}

// Converts mousePixel through the target's current view, so a scrolled or zoomed view still gives
// the right world point. Without a target the pixel position itself is returned.
sf::Vector2f LevelEditor::pointerWorldPoint() const
{
    if (target == nullptr)
        return sf::Vector2f(static_cast<float>(mousePixel.x), static_cast<float>(mousePixel.y));
    return target->mapPixelToCoords(mousePixel);
}

// Has to follow each successful Room::createEntity that was given holderEntities, as in addEntity
// and entityMove. It puts the wanted entity into roomEntities and leaves the holder empty for the
// next creation.
void LevelEditor::adoptCreatedEntity(const std::shared_ptr<Entity>& entity)
{
    roomEntities.push_back(entity);
    // Making an entity may make others along with it (a shop its keeper, a trap its door); only the entity
    // asked for belongs to the room.
    for (const std::shared_ptr<Entity>& made : holderEntities) {
        if (!made)
            continue;
        // The mark is cleared on the wanted entity too; only the ones made along with it are
        // detached from their level.
        made->clearEntityListMark();
        if (made != entity)
            made->setLevel(nullptr);
    }
    holderEntities.clear();
}

// Takes world coordinates, not coordinates within the room. On failure it logs, returns null and
// leaves roomEntities as it was.
std::shared_ptr<Entity> LevelEditor::addEntity(std::uint8_t type, float x, float y)
{
    std::shared_ptr<Entity> entity
        = Room::createEntity(x, y, static_cast<EntityType>(type), holderEntities, &holderLevel, EntityLocation());
    if (!entity) {
        LOG(L_ERROR) << "LevelEditor::addEntity"
                     << ": could not create entity! type=" << static_cast<int>(type);
        return nullptr;
    }
    adoptCreatedEntity(entity);
    return entity;
}

void LevelEditor::placeEntity()
{
    // placeEntityAt reads currRoom without testing it, so the test has to happen before the call.
    if (!currRoom) {
        LOG(L_ERROR) << "LevelEditor::placeEntity"
                     << ": no currRoom to place in!";
        return;
    }
    placeEntityAt(pointerWorldPoint());
}

// Checks the bounds, snaps, applies the rules of the chosen kind and only then creates. Because
// each refusal comes before addEntity, a refused placement leaves nothing to undo.
void LevelEditor::placeEntityAt(sf::Vector2f worldPoint)
{
    // World position of the room's top left corner. The grid position counts single rooms, so the
    // size of a single room is used here, while the bounds below use the room's full width and
    // height. With roomGridX 2 and single rooms 10 tiles wide, origin.x is 2 * 10 * 16 = 320.
    const sf::Vector2f origin(static_cast<float>(roomGridX) * static_cast<float>(currRoom->widthOfSingleRoom) * TILE,
        static_cast<float>(roomGridY) * static_cast<float>(currRoom->heightOfSingleRoom) * TILE);
    sf::Vector2f relative = worldPoint - origin;
    // The test is written as a negated "inside", so a coordinate that is not a number fails it as
    // well and is refused. The right and bottom edges are exclusive, which keeps the cell computed
    // below within the room.
    if (!(relative.x >= 0.f && relative.y >= 0.f && relative.x < static_cast<float>(currRoom->width) * TILE
            && relative.y < static_cast<float>(currRoom->height) * TILE))
        return;
    // Rounds down to the corner of the cell: 37 becomes floor(37 / 16) * 16 = 32. Without snapping
    // the entity keeps the exact point.
    if (snapToGrid) {
        relative.x = std::floor(relative.x / TILE) * TILE;
        relative.y = std::floor(relative.y / TILE) * TILE;
    }

    // The cast truncates, which equals rounding down here because negative values were turned away
    // above. A point at 37 falls in cell 2, snapped or not.
    const int cellX = static_cast<int>(relative.x / TILE);
    const int cellY = static_cast<int>(relative.y / TILE);
    const Tile* tile = currRoom->getTile(cellX, cellY);
    // The refusal is logged in English and shown in the player's language.
    const auto refuse = [this](const char* message) {
        LOG(L_INFO) << "LevelEditor::placeEntity"
                    << ": " << message;
        setStatusMessage(translate(message), true);
    };
    const EntityType kind = static_cast<EntityType>(placeType);
    // A null tile counts as the wrong tile, here and in the exit rule below.
    if (kind == EntityType::BREAKABLE_WALL && (tile == nullptr || tile->type != Tile::SOLID)) {
        refuse(translatable("Breakable Wall must be placed on solid tile."));
        return;
    }
    if (kind == EntityType::EXIT_DESTINATION && (tile == nullptr || tile->midground != 1)) {
        refuse(translatable("Exit Destination specifier must be placed on an Exit tile (midground index 1)."));
        return;
    }
    if (kind == EntityType::DOODAD
        && (placeDoodadKind == Doodad::DOODAD_ENTRANCE || placeDoodadKind == Doodad::DOODAD_EXIT)) {
        refuse(translatable("This Doodad cannot be placed by hand: paint the entrance marker (midground tile 0) or "
                            "the exit marker (midground tile 1) instead."));
        return;
    }
    if (kind == EntityType::DOODAD && placeDoodadKind == Doodad::DOODAD_EXIT_BRANCH) {
        refuse(translatable("This Doodad cannot be manually placed. If you'd like to lock a normal exit, use the "
                            "ExitDestination entity."));
        return;
    }

    std::shared_ptr<Entity> entity = addEntity(placeType, origin.x + relative.x, origin.y + relative.y);
    if (!entity) {
        LOG(L_ERROR) << "LevelEditor::placeEntity"
                     << ": failed to add entity! type=" << static_cast<int>(placeType);
        return;
    }
    // The new doodad is given its kind only after creation, and setupType then applies it. The
    // pedestal offsets come last because they read the width and height of the finished doodad.
    if (auto doodad = std::dynamic_pointer_cast<Doodad>(entity)) {
        doodad->doodadType = placeDoodadKind;
        doodad->setupType();
        // For a pedestal 12 wide and 10 high, y grows by 16 - 10 = 6 and x by (16 - 12) / 2 = 2.
        if (placeDoodadKind == Doodad::DOODAD_BOOK_PEDESTAL) {
            // A pedestal stands on the floor of its cell, centred in it.
            doodad->y += TILE - doodad->height;
            doodad->x += (TILE - doodad->width) / 2.f;
        }
    }
}

void LevelEditor::deleteHoveredEntity()
{
    // This copy keeps the entity alive to the end of the method, after roomEntities and the
    // editor's fields have let go of it.
    const std::shared_ptr<Entity> hovered = getHoveredEntity();
    if (!hovered)
        return;
    const auto found = std::find(roomEntities.begin(), roomEntities.end(), hovered);
    if (found == roomEntities.end())
        return;
    // An entity without a uid cannot be the target of a link, so there is nothing to look for.
    // This step needs the uid and runs while the entity is still in the room list.
    if (!hovered->uid.empty()) {
        // Every link that points at it goes with it.
        for (const std::shared_ptr<Entity>& entity : roomEntities) {
            // Repeats until removeLink reports that nothing was removed, so a uid listed twice is
            // cleared as well.
            if (entity && entity != hovered)
                while (entity->removeLink(hovered->uid)) { }
        }
        // The entry is erased only if it refers to this very entity; another entity registered
        // under the same uid keeps its place.
        const auto mapped = uidMap.find(hovered->uid);
        if (mapped != uidMap.end() && mapped->second == hovered)
            uidMap.erase(mapped);
    }
    roomEntities.erase(found);
    forgetEntity(hovered);
    hovered->setLevel(nullptr);
}

// Only hands the entity over through contextEntity; showEntityBrowser opens the popup for it on
// its next pass and clears the field. newAttribute is reset so that an attribute begun for one
// entity is not carried to the next.
void LevelEditor::selectHoveredEntity(bool pressed)
{
    if (!pressed)
        return;
    const std::shared_ptr<Entity> hovered = getHoveredEntity();
    if (!hovered || hovered == contextEntity)
        return;
    contextEntity = hovered;
    newAttribute.reset();
}

// A press starts a drag and a release ends it, since dragEntity is cleared before anything else is
// looked at.
void LevelEditor::entityMove(bool pressed)
{
    dragEntity = nullptr;
    if (!pressed)
        return;
    const sf::Vector2f point = pointerWorldPoint();
    const std::shared_ptr<Entity> hovered = getHoveredEntity();
    if (!hovered)
        return;
    dragEntity = hovered;
    // With shift held the original stays where it is and the clone is dragged. If the clone cannot
    // be made, the original is dragged instead.
    if (input.isKeyDown(sf::Keyboard::LShift) || input.isKeyDown(sf::Keyboard::RShift)) {
        std::shared_ptr<Entity> clone = Room::createEntity(
            hovered->x, hovered->y, hovered->type, holderEntities, &holderLevel, EntityLocation());
        if (clone) {
            adoptCreatedEntity(clone);
            cloneEntity(hovered, clone);
            dragEntity = clone;
        } else {
            LOG(L_ERROR) << "LevelEditor::entityMove"
                         << ": could not create clone entity! type=" << static_cast<int>(hovered->type);
        }
    }
    // Distance from the entity's position to the point where it was grabbed. Grabbing at x 100 an
    // entity that stands at 92 gives 8, so the entity need not jump to the pointer when it moves.
    dragOffset = point - sf::Vector2f(dragEntity->x, dragEntity->y);
}

// Copies the settings of the kinds handled below onto a freshly created entity of the same type.
// The uid and the links are not copied, so the clone does not share the source's identity.
void LevelEditor::cloneEntity(const std::shared_ptr<Entity>& source, const std::shared_ptr<Entity>& clone)
{
    if (!source || !clone)
        return;
    const auto sourceItem = std::dynamic_pointer_cast<Item>(source);
    const auto cloneItem = std::dynamic_pointer_cast<Item>(clone);
    const auto sourceBelt = std::dynamic_pointer_cast<ConveyorBelt>(source);
    const auto cloneBelt = std::dynamic_pointer_cast<ConveyorBelt>(clone);
    const auto sourceSpring = std::dynamic_pointer_cast<Spring>(source);
    const auto cloneSpring = std::dynamic_pointer_cast<Spring>(clone);
    if (sourceItem && cloneItem) {
        // The type is set before the name and description are refreshed.
        cloneItem->itemType = sourceItem->itemType;
        cloneItem->setNameAndDescription(false);
        cloneItem->count = sourceItem->count;
        // The second argument can be true only when the item is cursed at all.
        cloneItem->setCursed(sourceItem->cursed, sourceItem->cursed && sourceItem->godCursed);
        // The kind's own attributes came with the kind; the source's list replaces them, in its order
        // (a primary attribute joins at the front, so those are added from the last one back).
        cloneItem->clearAttributes();
        // With primary attributes A and B, B is added first and A then joins in front of it, which
        // gives A, B again. The others follow in forward order.
        for (auto it = sourceItem->attributes.rbegin(); it != sourceItem->attributes.rend(); ++it)
            if (ItemAttribute::isPrimary(it->type))
                cloneItem->addAttribute(*it);
        for (const ItemAttribute& attribute : sourceItem->attributes)
            if (!ItemAttribute::isPrimary(attribute.type))
                cloneItem->addAttribute(attribute);
    } else if (sourceBelt && cloneBelt) {
        // width has to stay in step with tileW: 4 tiles make 64.
        cloneBelt->tileW = sourceBelt->tileW;
        cloneBelt->width = static_cast<float>(cloneBelt->tileW) * TILE;
        cloneBelt->facingLeft = sourceBelt->facingLeft;
    } else if (sourceSpring && cloneSpring) {
        cloneSpring->facing = sourceSpring->facing;
        cloneSpring->strength = sourceSpring->strength;
        cloneSpring->cooldown = sourceSpring->cooldown;
        cloneSpring->stuns = sourceSpring->stuns;
        cloneSpring->stunDuration = sourceSpring->stunDuration;
    } else {
        LOG(L_ERROR) << "LevelEditor::cloneEntity"
                     << " No clone function defined for entity " << Entity::getEntityStringIdentifier(source->type);
    }

    // Stands apart from the chain above, so it runs whichever branch was taken there.
    const auto sourceMonster = std::dynamic_pointer_cast<Monster>(source);
    const auto cloneMonster = std::dynamic_pointer_cast<Monster>(clone);
    if (sourceMonster && cloneMonster) {
        // Champion status is carried over as yes or no: a source at level 3 calls setChampion(1).
        cloneMonster->setChampion(sourceMonster->championLevel > 0 ? 1 : 0);
        cloneMonster->dropsLoot = sourceMonster->dropsLoot;
    }
}

// A left press remembers the source and a left release over another entity toggles the link from
// source to target. A right press empties the hovered entity's own list; links that others hold to
// it stay.
void LevelEditor::entityLink(bool isLeft, bool isRight, bool pressed)
{
    const std::shared_ptr<Entity> hovered = getHoveredEntity();
    if (isLeft && pressed) {
        if (hovered)
            pendingLinkSource = hovered;
        return;
    }
    if (isRight && pressed) {
        if (hovered)
            hovered->links.clear();
        return;
    }
    if (!isLeft || pressed || !hovered || !pendingLinkSource || hovered == pendingLinkSource)
        return;

    const std::shared_ptr<Entity> source = pendingLinkSource;
    const std::shared_ptr<Entity> linkTarget = hovered;
    // The pair is directed: the entity pressed first is the source, and the rule is asked in that
    // order.
    if (!Entity::isValidEditorLink(source->type, linkTarget->type)) {
        LOG(L_INFO) << "LevelEditor::entityLink"
                    << " Invalid link pair: " << Entity::getEntityStringIdentifier(source->type) << ", "
                    << Entity::getEntityStringIdentifier(linkTarget->type);
        pendingLinkSource = nullptr;
        return;
    }
    // Uids are handed out here on demand. Each is entered in uidMap before the next is generated,
    // so two unnamed entities of one kind get different numbers.
    for (const std::shared_ptr<Entity>& end : { source, linkTarget }) {
        if (!end->uid.empty())
            continue;
        end->uid = generateUniqueEntityUid(static_cast<std::uint8_t>(end->type));
        if (!end->uid.empty())
            uidMap[end->uid] = end;
    }
    // generateUniqueEntityUid may return an empty string, and an empty uid must not be stored as a
    // link.
    if (linkTarget->uid.empty() || source->uid.empty())
        return;

    // The removal serves as the test for an existing link, so dragging the same pair again unlinks
    // it. It comes before the shop limit, so a full shop can still lose an item.
    if (source->removeLink(linkTarget->uid)) {
        LOG(L_INFO) << "LevelEditor::entityLink"
                    << " Erased link: " << source->uid << " -> " << linkTarget->uid;
        return;
    }
    // A shop shows one linked item per slot, and it has no more than five.
    if (std::dynamic_pointer_cast<Shop>(source) && source->links.size() >= MAX_SHOP_LINKS) {
        LOG(L_INFO) << "LevelEditor::entityLink"
                    << " Refused link: " << source->uid << " -> " << linkTarget->uid << ", a shop holds at most "
                    << MAX_SHOP_LINKS << " items";
        setStatusMessage(translate("A shop holds at most 5 items."), true);
        pendingLinkSource = nullptr;
        return;
    }
    LOG(L_INFO) << "LevelEditor::entityLink"
                << " Added link: " << source->uid << " -> " << linkTarget->uid;
    source->links.push_back(linkTarget->uid);
    // The loop above enters only new uids in the map. These lines also cover ends that already had
    // one, which the popup needs to list the link.
    uidMap[source->uid] = source;
    uidMap[linkTarget->uid] = linkTarget;
}

// Tries the kind's name with suffixes 0 to 100 and returns the first free one: with suffixes 0 and
// 1 taken, the result ends in _2. The caller has to handle the empty string returned when all are
// in use.
std::string LevelEditor::generateUniqueEntityUid(std::uint8_t type)
{
    const std::string base = kindName(type) + "_";
    // The room is searched as well as uidMap, because an entity can carry a uid that has not been
    // entered in the map.
    const auto inRoom = [this](const std::string& uid) {
        return std::any_of(roomEntities.begin(), roomEntities.end(),
            [&uid](const std::shared_ptr<Entity>& entity) { return entity && entity->uid == uid; });
    };
    for (int i = 0; i <= 100; ++i) {
        std::string candidate = base + std::to_string(i);
        if (uidMap.count(candidate) == 0 && !inRoom(candidate))
            return candidate;
    }
    LOG(L_ERROR) << "LevelEditor::generateUniqueEntityUid"
                 << " Unable to generate unique uid, tried 100 times.";
    return "";
}
