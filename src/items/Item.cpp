#include "items/Item.h"

#include "base/Log.h"
#include "base/Random.h"
#include "base/SpareTexts.h"
#include "base/Translation.h"
#include "combat/Skill.h"
#include "combat/Weapon.h"
#include "entity/EntityVariable.h"
#include "items/ItemGenerator.h"
#include "level/EntityLocation.h"
#include "level/Level.h"
#include "objects/Doodad.h"
#include "resources/gfx/Sprite.h"

#include <cmath>

namespace {

constexpr std::int32_t BROKEN_WAND = 76;
constexpr std::int32_t CROSSBOW = 95;
constexpr std::int32_t SPELL_BOOK = 216;
constexpr std::int32_t UNARMED = 231;
constexpr std::int32_t BROKEN_WAND_CELL = 72;
constexpr int FRAME_SIZE = 20;

// The kind's name for a stack of `count`, written into the item's name (whose memory is used again).
void writeKindName(std::string& name, const ItemKindTable::Kind& kind, std::int32_t count)
{
    if (!kind.nameTranslated)
        name.assign(kind.name);
    else if (kind.pluralName != nullptr)
        translatePluralInto(name, kind.name, kind.pluralName, count);
    else
        translateInto(name, kind.name);
}

// The colour factor of one channel: (seed mod m) x s / m + (1 - s), in single precision.
float tintFactor(std::uint32_t seed, std::uint32_t modulus, float s)
{
    return static_cast<float>(seed % modulus) * s * (1.f / static_cast<float>(modulus)) + (1.f - s);
}

// The item as the owner its sprites register with; empty while the item is not held by a shared pointer.
std::weak_ptr<SpriteEntityInterface> spriteOwner(Item& item)
{
    const std::shared_ptr<Entity> self = item.weak_from_this().lock();
    return std::weak_ptr<SpriteEntityInterface>(std::shared_ptr<SpriteEntityInterface>(self));
}

} // namespace

Item::Item(Level* level, float x, float y, std::int32_t itemType, std::int32_t count)
    : Entity(x, EntityType::ITEM, y, 7.f, 7.f)
    , itemType(itemType)
    , count(count)
    , itemLevel(level != nullptr ? level->floor : 0)
    , seed(static_cast<std::uint32_t>(randomInt()))
{
    team = 2; // neutral
    depth = 6; // drawn over the level's objects
    SpareTexts::take(description);
    setNameAndDescription(true);
}

Item::Item(Level* level, float x, float y, AwaitingKind)
    : Entity(x, EntityType::ITEM, y, 7.f, 7.f)
    , count(1)
    , itemLevel(level != nullptr ? level->floor : 0)
    , seed(static_cast<std::uint32_t>(randomInt()))
{
    team = 2; // neutral
    depth = 6; // drawn over the level's objects
    SpareTexts::take(description);
    awaitingKind = true;
    setNameAndDescription(true);
    awaitingKind = false;
}

Item::Item(const Item& other)
    : Entity(other)
    , holder(other.holder)
    , cursed(other.cursed)
    , droppedFromInventory(other.droppedFromInventory)
    , hidden(other.hidden)
    , revealed(other.revealed)
    , touched(other.touched)
    , itemType(other.itemType)
    , count(other.count)
    , itemLevel(other.level != nullptr ? other.level->floor : 0)
    , seed(other.seed)
    , stackable(other.stackable)
    , unique(other.unique)
    , artifact(other.artifact)
    , cost(other.cost)
    , charges(other.charges)
    , innateApplied(other.innateApplied)
    , identified(other.identified)
    , forSale(other.forSale)
    , stolen(other.stolen)
    , godCursed(other.godCursed)
    , attributes(other.attributes)
{
    team = 2;
    depth = 6;
    SpareTexts::take(description);
    for (const std::weak_ptr<Item>& entry : other.storedItems) {
        const std::shared_ptr<Item> stored = entry.lock();
        if (!stored) {
            LOG(L_ERROR) << "Item::Item"
                         << ": other stored item null!";
            continue;
        }
        storedItems.push_back(std::make_shared<Item>(*stored));
    }
    // Applying the kind to a copy rolls fresh charges (its capacity starts at 0); a split keeps the charges.
    const std::uint8_t keptCharges = charges;
    setNameAndDescription(true);
    charges = keptCharges;
}

Item::Item(float x, float y)
    : Entity(x, EntityType::ITEM, y, 7.f, 7.f)
{
    SpareTexts::take(description);
}

// The description's memory waits for the next item's (an arrow that lands becomes a new item each time).
Item::~Item()
{
    SpareTexts::give(description);
}

bool Item::persistsAcrossLevels() const
{
    return isHeldBySomebody() || stored || Entity::persistsAcrossLevels();
}

void Item::onFellOutOfLevel(const Level&)
{
    if (isHeldBySomebody() || stored)
        return;
    dead = true;
    // Reported as the entity pass's step, which found the fall.
    LOG(L_DEBUG) << "EntityHandler::entityStep"
                 << ": Destroying out of bounds item.";
}

void Item::setLevel(Level* newLevel)
{
    Entity::setLevel(newLevel);
    if (newLevel != nullptr) {
        equipMarker
            = std::make_unique<Sprite>("gui/equip_e.png", 8, 8, -1, 0, 0.f, 0.f, false, false, spriteOwner(*this));
        itemGenerator = newLevel->itemGenerator;
        if (!isClientSide)
            setNameAndDescription(false);
        return;
    }
    // Leaving the world: the pedestal and the projectile that carried the item let it go (the projectile's own
    // record of the item joins it with the thrown items).
    if (const std::shared_ptr<Doodad> stand = pedestal.lock())
        stand->setPedestalItem(nullptr);
    pedestal.reset();
    carrier.reset();
    if (dead && removeWhenDead)
        eraseStoredItems();
}

namespace {

// A flag of a room record: a bool, or an int read as "not 0". Any other kind is refused (logged) and the flag
// kept.
void readFlag(const EntityVariable& variable, bool& flag)
{
    if (variable.kind == EntityVariable::KIND_BOOL) {
        flag = variable.getBool();
    } else if (variable.kind == EntityVariable::KIND_INT) {
        flag = variable.getInt() != 0;
    } else {
        LOG(L_WARNING) << "Item::load"
                       << ": \"" << variable.name << "\" is not a flag; ignored";
    }
}

// One element of a room record's "attributes": a string sub-property names the type, a float or int one gives the
// value (a later one of the same role replaces an earlier one); names and other kinds are not looked at. False
// unless exactly two sub-properties were recognised and the type is a known one.
bool readAttribute(const EntityVariable& element, std::int32_t& type, float& value)
{
    type = ATTRIBUTE_PRIMARY_BEGIN;
    value = 0.f;
    int recognised = 0;
    for (const EntityVariable& part : element.list) {
        if (part.kind == EntityVariable::KIND_TEXT) {
            type = ItemAttribute::getTypeFromString(part.text);
            ++recognised;
        } else if (part.kind == EntityVariable::KIND_FLOAT) {
            value = part.getFloat();
            ++recognised;
        } else if (part.kind == EntityVariable::KIND_INT) {
            value = static_cast<float>(part.getInt());
            ++recognised;
        }
    }
    return recognised == 2 && type < NUM_ATTRIBUTE_TYPES;
}

} // namespace

void Item::load(const EntityLocation& location)
{
    std::int32_t skillType = -1; // none read
    for (const EntityVariable& variable : location.variables) {
        if (variable.name == "itemType") {
            if (variable.kind != EntityVariable::KIND_INT) {
                LOG(L_WARNING) << "Item::load"
                               << ": \"itemType\" is not a whole number; the item stays " << itemType;
                continue;
            }
            itemType = variable.getInt();
            setNameAndDescription(false);
        } else if (variable.name == "count") {
            // A stack holds one unit at least and MAX_COUNT at most; a damaged record's count is refused and
            // the stack kept.
            if (variable.kind != EntityVariable::KIND_INT || variable.getInt() < 1 || variable.getInt() > MAX_COUNT) {
                LOG(L_WARNING) << "Item::load"
                               << ": refusing count " << variable.getInt() << "; the stack keeps " << count;
            } else {
                count = variable.getInt();
            }
        } else if (variable.name == "cursed") {
            readFlag(variable, cursed);
        } else if (variable.name == "godcursed") {
            readFlag(variable, godCursed);
        } else if (variable.name == "skill") {
            // The skill kinds fit a byte; setSkill refuses the ones a book cannot teach.
            if (variable.kind != EntityVariable::KIND_INT || variable.getInt() < 0 || variable.getInt() > 255) {
                LOG(L_WARNING) << "Item::load"
                               << ": refusing skill " << variable.getInt();
                continue;
            }
            skillType = variable.getInt();
        } else if (variable.name == "attributes") {
            for (const EntityVariable& element : variable.list) {
                std::int32_t type = ATTRIBUTE_PRIMARY_BEGIN;
                float value = 0.f;
                if (element.kind != EntityVariable::KIND_LIST || !readAttribute(element, type, value))
                    continue;
                ItemAttribute attribute = ItemAttribute::make(value, type);
                attribute.setNameAndDescription(attributeCursedVariant());
                addAttribute(std::move(attribute));
            }
        }
    }
    // Name parts, price and texts follow from what was read.
    if (itemGenerator != nullptr)
        itemGenerator->setRandomName(*this);
    generateCost();
    setNameAndDescription(false);
    if (skillType >= 0)
        setSkill(static_cast<std::uint8_t>(skillType));
}

bool Item::setNameAndDescription(bool skipSprites)
{
    // 1. What every kind sets afresh; the previous icon frame and charge capacity are remembered.
    equipable = false;
    stackable = false;
    equipSlot = EQUIP_NONE;
    const std::uint8_t previousMaxCharges = maxCharges;
    spriteIndex = -1;
    if (iconSprite) {
        spriteIndex = iconSprite->getFrame();
        iconSprite.reset();
    }
    worldSprite.reset();
    std::vector<ItemAttribute> kindAttributes;

    // 2. The kind's values. An id outside the table (a room file or a network message can carry any number)
    // is refused like an id without a kind, and never looked up.
    if (!ItemKindTable::isInTable(itemType) && !awaitingKind) {
        LOG(L_ERROR) << "Item::setNameAndDescription"
                     << ": item type " << itemType << " is outside the kind table (0 to "
                     << ItemKindTable::ITEM_TYPE_COUNT - 1 << "); the item stays unknown";
    }
    const ItemKindTable::Kind* kind = ItemKindTable::find(itemType);
    const bool failed = kind == nullptr;
    if (failed) {
        description = "Unknown #" + std::to_string(itemType);
        spriteIndex = 0;
    } else if (itemType == BROKEN_WAND) {
        breakWand();
        spriteIndex = BROKEN_WAND_CELL;
    } else {
        // The names and texts are written over the previous ones, in their memory. A spell book is named and
        // described by its skill (below).
        if (itemType != SPELL_BOOK) {
            writeKindName(baseName, *kind, count);
            if (kind->descriptionTranslated)
                translateInto(description, kind->description);
            else
                description.assign(kind->description);
        } else {
            description.clear();
        }
        if (kind->useText != nullptr)
            translateInto(useText, kind->useText);
        if (kind->cell >= 0)
            spriteIndex = kind->cell;
        if (kind->width > 0.f) {
            width = kind->width;
            height = kind->height;
        }
        equipSlot = kind->slot;
        stackable = kind->stackable;
        using ItemKindTable::Flag;
        const auto apply = [](Flag flag, bool& field) {
            if (flag != Flag::KEEP)
                field = flag == Flag::YES;
        };
        apply(kind->usable, usable);
        apply(kind->appliedToItem, appliedToItem);
        apply(kind->unique, unique);
        apply(kind->artifact, artifact);
        apply(kind->droppable, droppable);
        if (kind->cost >= 0.f)
            cost = kind->cost;
        maxCharges = kind->maxCharges;
        for (std::int32_t i = 0; i < kind->innateCount; ++i)
            kindAttributes.push_back(ItemAttribute { kind->innate[i].type, static_cast<float>(kind->innate[i].value) });
        // A spell book is named, described and pictured by its skill.
        if (itemType == SPELL_BOOK)
            updateSpellBookBasedOnSkill();
    }

    // 3. The pictures, on the kind's sheet with 20 x 20 frames.
    if (!skipSprites) {
        const std::string sheet = ItemKindTable::sheetFor(itemType, equipSlot);
        const auto makeSprite = [this](const std::string& file) {
            return std::make_unique<Sprite>(
                file, FRAME_SIZE, FRAME_SIZE, -1, 0, 0.f, 0.f, false, false, spriteOwner(*this));
        };
        iconSprite = makeSprite(sheet);
        worldSprite = makeSprite(sheet);
        if (itemType == SPELL_BOOK) {
            usable = true;
            // A book without a skill takes the one of its seed: the seed always names the same skill.
            if (!dead && !skill) {
                const bool networked = isServerSide != isClientSide;
                if (networked) {
                    LOG_SIDE(isServerSide, isClientSide) << "Item::setNameAndDescription"
                                                         << ": spellbook randIndex=" << seed;
                }
                setSkill(static_cast<std::uint8_t>(seed % 16u));
                if (networked && skill) {
                    LOG_SIDE(isServerSide, isClientSide) << "Item::setNameAndDescription"
                                                         << ": spellbook randIndex=" << seed
                                                         << " created skill:" << skill->getSkillBookName();
                }
            }
        }
        iconSprite->setPaused(true);
        worldSprite->setPaused(true);
    }

    // 4. A kind the table does not have ends here.
    if (failed) {
        baseName = "UNK";
        return false;
    }

    // 5 and 6. The description of stolen goods (the name is the kind's, the broken wand's or the book's).
    if (stolen)
        translateInto(description, "This doesn't belong to you!.. Thief!!!");

    // 7. Weapons and worn equipment are equipped.
    if (isMeleeWeapon() || isRangedWeapon() || isArmor())
        equipable = true;

    // 8. The kind's attributes reach the item once.
    addInnateAttributes(kindAttributes);

    // 9. Equipment is tinted from the seed (unarmed hands are not).
    tint = { 1.f, 1.f, 1.f };
    if (equipable && itemType != UNARMED) {
        static constexpr float SHADE[5] = { 0.1f, 0.2f, 0.3f, 0.4f, 0.f };
        const float s = SHADE[seed % 5];
        tint = { tintFactor(seed, 379, s), tintFactor(seed, 773, s), tintFactor(seed, 997, s) };
    }

    // 10. Throwables are equipped, never tinted.
    if (isThrowable())
        equipable = true;

    // 11. Potions and scrolls ask the run's item generator whether their kind is known.
    if (itemGenerator != nullptr) {
        genericLook = false;
        if (isPotion() || isScroll()) {
            identified = itemGenerator->isIdentified(itemType);
            // The picture is the one this run's appearance of the kind shows.
            spriteIndex = isPotion() ? itemGenerator->getPotionSpriteIndex(itemType)
                                     : itemGenerator->getScrollSpriteIndex(itemType);
            if (!identified && (forSale || (!holder.expired() && holder.lock()->type == EntityType::SHOP))) {
                setGenericLook();
                spriteIndex = -1;
            }
            stackable = true;
            usable = isPotion() || !appliedToItem;
        }
    }

    // 12. Frames and the world picture's origin.
    if (spriteIndex >= 0 && iconSprite && worldSprite) {
        iconSprite->setFrame(spriteIndex);
        worldSprite->setFrame(spriteIndex + 1);
        const float h = height;
        switch (itemType) {
        case 101:
        case 102:
            worldSprite->setOrigin(4.f, 7.f);
            break;
        case CROSSBOW:
            worldSprite->setOrigin(6.f, 2.f);
            updateCrossbowIcon(nullptr);
            break;
        case 85:
            worldSprite->setOrigin(3.f, 10.f);
            break;
        case 86:
        case 87:
            worldSprite->setOrigin(5.f, 10.f);
            break;
        case 93:
        case 94:
            worldSprite->setOrigin(3.f, 6.f);
            break;
        case 64:
        case 65:
            worldSprite->setOrigin(7.f, 3.f);
            break;
        default:
            if (isMeleeWeapon() || isRangedWeapon()) {
                if (const std::shared_ptr<Weapon> weapon = getWeapon()) {
                    const sf::Vector2f centre = weapon->getShapeCenter();
                    worldSprite->setOrigin(centre.x, centre.y - (h / 2.f + 1.5f));
                }
            } else {
                worldSprite->setOrigin(itemType == SPELL_BOOK ? 10.5f : 10.f, 20.f - h / 2.f);
            }
            break;
        }
    }

    // 13. A fresh wand or rod rolls its first charges; the draw is taken for every kind of a fresh item.
    if (previousMaxCharges == 0) {
        const float r = randomFloat();
        charges = static_cast<std::uint8_t>(static_cast<unsigned>(static_cast<float>(maxCharges / 2) * (1.f + r)));
    }

    // 14. The names and the tooltip follow the kind.
    refreshDescription();

    // 15. The glow copies the world picture.
    if (worldSprite)
        glowSprite = std::make_unique<Sprite>(*worldSprite);
    return true;
}

void Item::breakWand()
{
    itemType = BROKEN_WAND;
    baseName = "Broken Wand";
    description = "The mana conductor is broken.";
    if (iconSprite)
        iconSprite->setFrame(BROKEN_WAND_CELL);
    charges = 0;
    maxCharges = 0;
    refreshDescription();
}

void Item::setGenericLook()
{
    if (!isPotion() && !isScroll())
        return;
    worldSprite = std::make_unique<Sprite>(
        "items/items.png", FRAME_SIZE, FRAME_SIZE, -1, 0, 0.f, 0.f, false, false, spriteOwner(*this));
    genericLook = true;
    worldSprite->setFrame(isPotion() ? 17 : 19);
    worldSprite->setOrigin(10.f, 20.f - height / 2.f);
}

void Item::updateCrossbowIcon(const std::shared_ptr<Weapon>& weapon)
{
    if (weapon && weapon->attackScript && weapon->attackScript->requireProjectileReloadAnimation)
        crossbowLoaded = weapon->projectileLoaded;
    const int frame = !crossbowLoaded ? 98 : (itemType == CROSSBOW ? 96 : 0);
    if (iconSprite)
        iconSprite->setFrame(frame);
}
