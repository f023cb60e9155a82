// An item on the network: the replicated state the server writes twenty times a second and a client applies to
// its copy, and the detail block (price, name parts, seed, attributes) a client asks for when the item's
// attributeVersion changes.
#include "base/Log.h"
#include "combat/CombatText.h"
#include "combat/Skill.h"
#include "items/Inventory.h"
#include "items/Item.h"
#include "items/ItemGenerator.h"
#include "items/ItemStateBits.h"
#include "level/Level.h"
#include "net/wire/Message.h"
#include "player/Player.h"
#include "resources/gfx/Sprite.h"

#include <bit>
#include <cmath>
#include <sstream>
#include <vector>

namespace {

// Above any price the game rolls (a few hundred gold at most), far below where the price rules overflow.
constexpr float MAX_NETWORK_COST = 1000000.f;

constexpr std::int32_t CROSSBOW = 95;
constexpr std::int32_t SPELL_BOOK = 216;
constexpr int CROSSBOW_LOADED_FRAME = 96;
constexpr int CROSSBOW_EMPTY_FRAME = 98;
constexpr std::uint8_t NO_OWNER = 8;
constexpr int PLAYER_SLOTS = 4;
constexpr std::int32_t LAST_BOOK_SKILL = 15;
constexpr std::int32_t REDROP_DELAY = 60;
constexpr int FREE_LAYER = 6;
constexpr int PEDESTAL_LAYER = -1;
const char* const ORIGIN = "Item::setEntityState";

// Flag word 1.
enum StateBit : int {
    BIT_EQUIPPED = 0,
    BIT_QUICK_SLOT = 1,
    BIT_IDENTIFIED = 2,
    BIT_PICKUP_ANIMATION = 3,
    BIT_ANNOUNCE_PICKUP = 4,
    BIT_GENERIC_LOOK = 6,
    BIT_FOR_SALE = 7,
    BIT_ON_PEDESTAL = 8,
    BIT_MATERIALIZING = 9,
    BIT_CURSED = 10,
    BIT_GOD_CURSED = 11,
    BIT_PICKUP_DELAY = 12,
    BIT_DEAD = 13,
    BIT_HIDDEN = 14,
    BIT_SERVER_DEAD = 15,
    BIT_GLOWING = 16,
    BIT_TILE_COLLISION = 17,
    BIT_STOLEN = 18,
    BIT_CROSSBOW_LOADED = 19,
    BIT_STORED = 20,
};
static_assert(item_state::WORN_BITS == ((1u << BIT_EQUIPPED) | (1u << BIT_QUICK_SLOT)));

std::shared_ptr<Player> livePlayer(const std::weak_ptr<Entity>& entity)
{
    return std::dynamic_pointer_cast<Player>(entity.lock());
}

std::string addressOf(const void* pointer)
{
    std::ostringstream text;
    text << std::hex << std::showbase << reinterpret_cast<std::uintptr_t>(pointer);
    return text.str();
}

// The server's pick-up repeated in the owner's inventory here, as quietly and with the same animation, then
// the equipping and quick-slotting the server did (both need the item in the grid).
void takeIntoInventory(Item& item, const std::shared_ptr<Item>& self, Player& newOwner, std::uint32_t flags)
{
    const auto bit = [flags](int n) { return (flags & (1u << n)) != 0; };
    newOwner.inventory.pickUp(self, !bit(BIT_ANNOUNCE_PICKUP), bit(BIT_PICKUP_ANIMATION), -1, -1);
    if (!item.isHeld()) {
        LOG(L_ERROR) << ORIGIN << ": client attempted to pick up item, but could not?! item=" << item.getDisplayName();
        return;
    }
    if (bit(BIT_EQUIPPED)) {
        LOG(L_CLIENT) << ORIGIN << ": newEquipped. equipping Item " << item.getDisplayName();
        newOwner.inventory.equipItem(self, 1);
    }
    if (bit(BIT_QUICK_SLOT)) {
        LOG(L_CLIENT) << ORIGIN << ": newInQuickSlot. quick slotting Item " << item.getDisplayName();
        newOwner.inventory.quickSlotItem(self);
    }
}

// The server dropped the item: it comes off (when worn or quick-slotted) and leaves its holder's inventory here.
void dropFromInventory(Item& item, const std::shared_ptr<Item>& self)
{
    LOG(L_CLIENT) << ORIGIN << ": holder->inventory.dropItem";
    const std::shared_ptr<Player> holder = livePlayer(item.owner);
    if (!holder) {
        LOG(L_ERROR) << ORIGIN << ": holder is nullptr!";
        return;
    }
    Inventory& inventory = holder->inventory;
    if (!inventory.hasItem(self)) {
        LOG(L_DEBUG) << ORIGIN << ": this doesn't even exist in holder->inventory! this=" << item.getDisplayName();
        return;
    }
    if (item.isEquipped() || item.isInQuickSlot()) {
        LOG(L_DEBUG) << ORIGIN << ": unequipping item=" << item.getDisplayName();
        inventory.unequipItem(false, self);
        if (item.isEquipped() || item.isInQuickSlot()) {
            LOG(L_ERROR) << ORIGIN << ": item STILL?!?! equipped for some reason!???";
            LOG(L_ERROR) << ORIGIN << ": equipped=" << item.isEquipped() << " inQuickSlot()=" << item.isInQuickSlot()
                         << " this=" << addressOf(&item);
        }
    }
    if (!inventory.dropItem(self, true)) {
        LOG(L_ERROR) << "Client: Network: Tried to drop item from inventory, but could not find item: " << item.netId
                     << " . " << item.baseName;
        item.drop(false, true);
    }
}

// A stack grew on the server by a pick-up in sight: the item flies in again and its name floats over the owner.
void showStackGrowth(Item& item, const Player& holder)
{
    item.pickupAnimation = true;
    item.pickupTween.tween.time = 0.f;
    if (item.level == nullptr)
        return;
    auto text
        = std::make_shared<CombatText>(holder.getCenterX(), holder.y, item.level, CombatText::LOCAL_KIND, false, -1);
    text->setText(item.identified ? item.getDisplayName() : item.getBaseName());
    std::shared_ptr<Entity> entity = text;
    item.level->addEntity(entity);
}

// A detail block as read from a message, before anything of it reaches an item.
struct DetailBlock {
    float cost = 0.f;
    std::string prefix;
    std::string suffix;
    std::string artifactName;
    std::uint32_t seed = 0;
    std::uint8_t attributeVersion = 0;
    std::int32_t attributeCount = 0;
    std::vector<ItemAttribute> attributes;
};

// Reads a whole block; false as soon as the message runs out. The count field holds 8 bits, so at most 255
// attributes follow; each attribute's texts are built for the curse variant given.
bool readDetailBlock(Message& message, bool cursedVariant, DetailBlock& block)
{
    block.cost = std::bit_cast<float>(message.readBits(32));
    block.prefix = message.readString();
    block.suffix = message.readString();
    block.artifactName = message.readString();
    block.seed = static_cast<std::uint32_t>(message.readBits(32));
    block.attributeVersion = static_cast<std::uint8_t>(message.readBits(8));
    block.attributeCount = message.readBits(8);
    if (message.overflowed())
        return false;
    block.attributes.reserve(static_cast<std::size_t>(block.attributeCount));
    for (std::int32_t i = 0; i < block.attributeCount; ++i) {
        ItemAttribute attribute = ItemAttribute::read(message, cursedVariant);
        if (message.overflowed())
            return false;
        block.attributes.push_back(std::move(attribute));
    }
    return true;
}

} // namespace

EntityState& Item::getEntityState()
{
    EntityState& state = Entity::getEntityState();

    const std::shared_ptr<Entity> holderEntity = owner.lock();
    const int slot = holderEntity ? holderEntity->getPlayerIndex() : -1;
    state.owner = slot >= 0 && slot < PLAYER_SLOTS ? static_cast<std::uint8_t>(slot) : NO_OWNER;

    std::uint32_t high = static_cast<std::uint32_t>(count) & 0xFFFFu;
    if (itemType == SPELL_BOOK)
        high = skill ? static_cast<std::uint32_t>(skill->type) & 0xFFFFu : 0u;
    state.flags = (static_cast<std::uint32_t>(itemType) & 0xFFFFu) | high << 16;

    const bool bits[] = {
        isEquipped(), // 0
        isInQuickSlot(), // 1
        identified, // 2
        pickupAnimation, // 3
        announcePickup, // 4
        false, // 5
        genericLook, // 6
        forSale, // 7
        !pedestal.expired() || (isClientSide && depth == PEDESTAL_LAYER), // 8: a copy knows it by its layer
        materializing, // 9
        cursed, // 10
        godCursed, // 11
        pickupDelay > 0, // 12
        dead, // 13
        hidden, // 14
        serverDead, // 15
        glowing, // 16
        collidesWithTiles, // 17
        stolen, // 18
        iconSprite && iconSprite->getFrame() == CROSSBOW_LOADED_FRAME, // 19
        stored, // 20
    };
    std::uint32_t flags = 0;
    for (std::size_t bit = 0; bit < std::size(bits); ++bit)
        if (bits[bit])
            flags |= 1u << bit;
    flags |= static_cast<std::uint32_t>(attributeVersion) << 24;
    state.flags2 = flags;
    state.flags3 = seed;
    state.flags4 = static_cast<std::uint32_t>(charges) << 8 | maxCharges;
    return state;
}

void Item::setEntityState(const EntityState& state)
{
    const std::uint32_t f = state.flags2;
    const auto bit = [f](int n) { return (f & (1u << n)) != 0; };
    const std::int32_t type32 = static_cast<std::int32_t>(state.flags & 0xFFFFu);
    const std::int32_t count32 = static_cast<std::int32_t>(state.flags >> 16);
    const bool finishedOnServer = bit(BIT_DEAD);

    // The owner byte names a player slot or nobody; anything else is refused and changes no holder.
    const bool ownerKnown = state.owner < PLAYER_SLOTS || state.owner == NO_OWNER;
    if (!ownerKnown) {
        LOG(L_ERROR) << ORIGIN << ": owner " << static_cast<int>(state.owner) << " is not a player slot; refused";
    }
    const bool namesOwner = ownerKnown && state.owner != NO_OWNER;
    const bool namesNoOwner = state.owner == NO_OWNER;

    // 1. The flags.
    const bool wasHeld = isHeld();
    attributeVersion = static_cast<std::uint8_t>(f >> 24);
    materializing = bit(BIT_MATERIALIZING);
    setCursed(bit(BIT_CURSED), bit(BIT_GOD_CURSED));
    hidden = bit(BIT_HIDDEN);
    if (bit(BIT_SERVER_DEAD))
        serverDead = true;
    glowing = bit(BIT_GLOWING);
    collidesWithTiles = bit(BIT_TILE_COLLISION);
    if (stolen != bit(BIT_STOLEN)) {
        stolen = bit(BIT_STOLEN);
        setNameAndDescription(false);
    }
    stored = bit(BIT_STORED);
    if (bit(BIT_PICKUP_DELAY) && pickupDelay == 0)
        pickupDelay = REDROP_DELAY;
    depth = bit(BIT_ON_PEDESTAL) ? PEDESTAL_LAYER : FREE_LAYER;
    awaitingFirstState = false;

    // 2. A new kind. One outside the kind table is refused and the item keeps its own.
    bool kindChanged = false;
    if (type32 != itemType) {
        if (ItemKindTable::find(type32) == nullptr) {
            LOG(L_ERROR) << ORIGIN << ": item type " << type32 << " is not a kind; refused, the item stays "
                         << itemType;
        } else {
            LOG(L_DEBUG) << ORIGIN << ": itemType=" << itemType << " type32=" << type32 << " this=" << addressOf(this);
            itemType = type32;
            seed = state.flags3;
            generateCost();
            setNameAndDescription(false);
            kindChanged = true;
        }
    }

    // 3. Identification and looks of the same kind.
    if (!kindChanged
        && (bit(BIT_IDENTIFIED) != identified || bit(BIT_FOR_SALE) != forSale
            || bit(BIT_GENERIC_LOOK) != genericLook)) {
        genericLook = bit(BIT_GENERIC_LOOK);
        forSale = bit(BIT_FOR_SALE);
        if (bit(BIT_IDENTIFIED)) {
            identify();
        } else {
            // The server says the kind is not known: it becomes unknown for the whole game on this machine.
            if ((isPotion() || isScroll()) && itemGenerator != nullptr)
                itemGenerator->identifiedKinds.erase(itemType);
            identified = false;
            refreshDescription();
        }
        setNameAndDescription(false);
    }

    const std::shared_ptr<Item> self = std::static_pointer_cast<Item>(weak_from_this().lock());

    // 4. A pick-up by a player this machine knows; one who has not arrived yet leaves the item hidden until a
    // later state finds him.
    if (!isHeld() && namesOwner && level != nullptr && !finishedOnServer && self) {
        const std::shared_ptr<Player> newOwner
            = std::dynamic_pointer_cast<Player>(level->getPlayer(static_cast<int>(state.owner)));
        if (!newOwner) {
            LOG(L_DEBUG) << "Item picked up, but holder doesn't exist in level yet.";
            if (!bit(BIT_PICKUP_ANIMATION))
                awaitingHolder = true;
        } else {
            awaitingHolder = false;
            if (itemType == GOLD_ITEM_TYPE)
                pickUpGold(newOwner);
            else
                takeIntoInventory(*this, self, *newOwner, f);
        }
    }

    // 5. A drop by the server.
    if (isHeld()) {
        awaitingHolder = false;
        if (namesNoOwner && !stored && itemType != GOLD_ITEM_TYPE && self)
            dropFromInventory(*this, self);
    }

    // 6. Taken off on the server.
    if (!bit(BIT_EQUIPPED) && !bit(BIT_QUICK_SLOT) && self) {
        const std::shared_ptr<Player> holderPlayer = livePlayer(owner);
        if (holderPlayer && isEquipped())
            holderPlayer->inventory.unequipItem(false, self);
    }

    // 7. The spell book's skill, or the count.
    if (itemType == SPELL_BOOK) {
        if (!finishedOnServer && (!skill || skill->type != count32)) {
            if (count32 > LAST_BOOK_SKILL) {
                LOG(L_ERROR) << ORIGIN << ": spell book skill " << count32 << " is not a book's skill; refused";
            } else if (setSkill(static_cast<std::uint8_t>(count32))) {
                LOG(L_CLIENT) << "Set book to : " << skill->getSkillBookName();
                setNameAndDescription(false);
            }
        }
    } else if (count != count32) {
        const std::shared_ptr<Player> holderPlayer = livePlayer(owner);
        if (stackable && bit(BIT_ANNOUNCE_PICKUP) && holderPlayer && count32 > count && itemType != ARROWS_ITEM_TYPE) {
            LOG(L_DEBUG) << ORIGIN << ": stackable item(" << getDisplayName() << ") count(" << count << ") != count32("
                         << count32 << ")";
            showStackGrowth(*this, *holderPlayer);
        }
        LOG(L_CLIENT) << ORIGIN << " updated count. " << count << " -> " << count32;
        count = count32;
    }

    // 8. The generator and the seed.
    if (itemGenerator == nullptr && level != nullptr)
        itemGenerator = level->itemGenerator;
    if (state.flags3 != seed) {
        seed = state.flags3;
        generateCost();
        setNameAndDescription(false);
    }

    // 9. Charges, and a remote player's crossbow shows whether it is loaded.
    charges = static_cast<std::uint8_t>((state.flags4 >> 8) & 0xFFu);
    maxCharges = static_cast<std::uint8_t>(state.flags4 & 0xFFu);
    if (itemType == CROSSBOW && iconSprite) {
        const std::shared_ptr<Entity> holderEntity = owner.lock();
        if (holderEntity && !holderEntity->locallyControlled)
            iconSprite->setFrame(bit(BIT_CROSSBOW_LOADED) ? CROSSBOW_LOADED_FRAME : CROSSBOW_EMPTY_FRAME);
    }

    // 10. Taken or let go in this state: the scale animations start or stop.
    const bool heldNow = isHeld();
    if (heldNow != wasHeld) {
        if (heldNow) {
            popTween.tween.time = popTween.tween.duration + popTween.hold;
            if (bit(BIT_PICKUP_ANIMATION))
                pickupTween.tween.time = 0.f;
            else
                pickupTween.tween.time = pickupTween.tween.duration + pickupTween.hold;
        } else {
            popTween.tween.time = 0.f;
            pickupTween.tween.time = pickupTween.tween.duration + pickupTween.hold;
        }
    }

    // 11. Position, velocity and hp.
    Entity::setEntityState(state);
}

void Item::serializeDetails(Message& message) const
{
    std::size_t sent = attributes.size();
    if (sent > MAX_ATTRIBUTES) {
        LOG(L_ERROR) << "Item::serializeDetails"
                     << " Item has more than 255 attributes.";
        // The count field cannot say more: the first 255 go, so the reader gets a block it can read.
        sent = MAX_ATTRIBUTES;
    }
    message.writeBits(std::bit_cast<std::int32_t>(cost), 32);
    message.writeString(prefix);
    message.writeString(suffix);
    message.writeString(artifactName);
    message.writeBits(static_cast<std::int32_t>(seed), 32);
    message.writeBits(attributeVersion, 8);
    message.writeBits(static_cast<std::int32_t>(sent), 8);
    for (std::size_t i = 0; i < sent; ++i)
        attributes[i].serialize(message);
}

bool Item::deserializeDetails(Message& message)
{
    DetailBlock block;
    if (!readDetailBlock(message, attributeCursedVariant(), block)) {
        LOG(L_ERROR) << "Item::deserializeDetails"
                     << ": the detail block of netId " << netId << " runs past the end of the message; ignored";
        return false;
    }

    // 1. The plain fields. A price that is not a number, or one no item of the game reaches, is refused; the
    // item keeps its own (the price rules scale a price again, so a huge one would overflow them).
    if (std::isfinite(block.cost) && block.cost >= 0.f && block.cost <= MAX_NETWORK_COST) {
        cost = block.cost;
    } else {
        LOG(L_ERROR) << "Item::deserializeDetails"
                     << ": cost " << block.cost << " is not a price an item can have; refused";
    }
    prefix = std::move(block.prefix);
    suffix = std::move(block.suffix);
    artifactName = std::move(block.artifactName);
    seed = block.seed;
    clientAttributeVersion = block.attributeVersion;

    // 2. A worn item's old attributes stop acting on its owner. Those that act through a weapon's attacks never
    // started (see Item::equip), so they are left out in both directions.
    const std::shared_ptr<Player> holderPlayer = livePlayer(owner);
    const bool worn = holderPlayer && isEquipped();
    const auto applyAll = [&](bool apply) {
        for (const ItemAttribute& attribute : attributes) {
            if (attribute.weaponBound && isWeapon())
                continue;
            attribute.applyEffect(attributeCursedVariant(), apply, holderPlayer);
        }
    };
    if (worn)
        applyAll(false);
    clearAttributes();

    // 3 and 4. The new list.
    LOG(L_CLIENT) << "Item::deserializeDetails: " << getDisplayName() << " netId: " << netId
                  << ". # of attributes: " << block.attributeCount
                  << ". New clientAttributeVersion: " << static_cast<int>(block.attributeVersion);
    for (ItemAttribute& attribute : block.attributes)
        addAttribute(std::move(attribute));

    // 5. And act on the owner again.
    if (worn) {
        applyAll(true);
        holderPlayer->updateStats(false, false);
        if (level != nullptr && level->noSkillCharges)
            holderPlayer->refreshAllSkills();
    }

    // 6.
    setNameAndDescription(false);
    return true;
}

bool Item::fakeDeserializeDetails(Message& message)
{
    DetailBlock block;
    const bool whole = readDetailBlock(message, false, block);
    LOG(L_ERROR) << "Item::fakeDeserializeDetails"
                 << ": cost: " << block.cost << " prefix: " << block.prefix << " suffix: " << block.suffix
                 << " numAttributes: " << block.attributeCount;
    return whole;
}

bool Item::shouldRequestDetails(std::uint64_t networkTimeMicros)
{
    if (attributeVersion == clientAttributeVersion)
        return false;
    if (detailsRequestTime != 0 && networkTimeMicros < detailsRequestTime + DETAILS_RETRY_MICROS)
        return false;
    // 0 stands for "never asked".
    detailsRequestTime = networkTimeMicros != 0 ? networkTimeMicros : 1;
    return true;
}
