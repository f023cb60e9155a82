/*
 * Takes a loot chest from closed to emptied. open() records the opener's bonuses and sets the
 * opened flag, and a boss chest also makes its contents there; step() then counts openTicks and
 * either calls releaseLoot() on the tenth tick or walks the boss chest through its stages. Held
 * items stay hidden until setItems() or releaseFrontItem() lets them go. A client's copy cannot
 * open itself: it takes kind and opened flag from the entity state and only animates.
 */
#include "objects/Chest.h"

#include "base/Log.h"
#include "base/Random.h"
#include "entity/EntityFactory.h"
#include "entity/Monster.h"
#include "items/Item.h"
#include "items/ItemGenerator.h"
#include "level/EntityLocation.h"
#include "level/Level.h"
#include "monsters/MimicHooks.h"
#include "net/events/NetEvent.h"
#include "objects/EditorLinks.h"
#include "resources/gfx/Sprite.h"

#include <cmath>
#include <utility>

namespace {

constexpr std::int32_t GOLD_ITEM = 0;
constexpr std::int32_t LIFE_WATER_ITEM = 2;
// Bombs, boomerangs, enchanted boomerangs, snowballs and throwing daggers stay clean in a cursed chest.
constexpr std::int32_t FIRST_THROWABLE = 100;
constexpr std::int32_t LAST_THROWABLE = 104;

constexpr std::uint32_t OPENED_BIT = 1u << 0;
// The kind bits, in the order a copy reads them (a later bit wins).
constexpr std::pair<std::uint32_t, std::int32_t> KIND_BITS[] = {
    { 1u << 1, CHEST_COMMON },
    { 1u << 2, CHEST_BOSS },
    { 1u << 3, CHEST_LIFE_WATER },
    { 1u << 4, CHEST_LINKED },
};

} // namespace

Chest::Chest(float x, float y, std::int32_t type)
    : Entity(x, EntityType::CHEST, y, 12.f, 9.f)
    , flipped(randomInt() % 2 != 0)
    , chestType(type)
{
    alwaysLit = true;
    invulnerable = true;
    solid = false;
    depth = 2;
}

Chest::~Chest() = default;

void Chest::setLevel(Level* newLevel)
{
    // applyChestType() returns at once without a level, so the held items have to be let go here;
    // otherwise they would stay held and hidden after the chest has left.
    if (newLevel == nullptr)
        setItems({});
    Entity::setLevel(newLevel);
    if (newLevel != nullptr) {
        // shared_from_this() works only once a shared_ptr owns the chest, so a level cannot be set
        // from the constructor. The weak pointer keeps the sprites from holding their own chest
        // alive.
        const std::weak_ptr<SpriteEntityInterface> owner = std::static_pointer_cast<Entity>(shared_from_this());
        smallSprite = std::make_unique<Sprite>("chest_small.png", 16, 16, -1, 2, 0.f, 3.5f, false, false, owner);
        plainSprite = std::make_unique<Sprite>("chest.png", 16, 16, -1, 2, 0.f, 3.f, false, false, owner);
        bossSprite = std::make_unique<Sprite>("bosschest.png", 32, 32, -1, 5, 0.f, 11.f, false, false, owner);
        smallSprite->setPaused(!opened);
    }
    applyChestType();
}

void Chest::applyChestType()
{
    if (level == nullptr)
        return;
    // Both setLevel() and load() end in this method and empty the chest, so processEditorLinks()
    // has to run after them for linked items to stay held.
    setItems({});
    if (chestType == CHEST_BOSS) {
        locked = true;
        // Flooring and then shifting by 4 divides by 16 and rounds down: a centre at pixel 150.5
        // becomes 150 and then tile 9.
        level->bossChestTile = sf::Vector2i(
            static_cast<int>(std::floor(getCenterX())) >> 4, static_cast<int>(std::floor(getCenterY())) >> 4);
    } else {
        locked = false;
    }
}

// Shows the old items before hiding the new ones, so an item in both lists ends up hidden. Passing
// an empty list is the usual way to let everything go.
void Chest::setItems(std::vector<std::shared_ptr<Item>> items)
{
    for (const std::shared_ptr<Item>& item : heldItems) {
        if (item)
            item->hidden = false;
    }
    heldItems = std::move(items);
    if (level == nullptr)
        return;
    for (const std::shared_ptr<Item>& item : heldItems) {
        if (item)
            item->hidden = true;
    }
}

bool Chest::open(std::int32_t openerMagicFind, bool fortune, bool cursedAdherent)
{
    if (opened || locked || isClientSide)
        return false;
    LOG(L_DEBUG) << "Chest::open"
                 << " magicFind: " << openerMagicFind;
    magicFind = openerMagicFind;
    // This flag and cursedLoot are read only in the common branch of releaseLoot().
    if (fortune && randomFloat() < 0.15f)
        bonusItem = true;
    cursedLoot = cursedAdherent;
    if (chestType == CHEST_BOSS && level != nullptr && level->itemGenerator != nullptr) {
        ItemGenerator& generator = *level->itemGenerator;
        std::vector<std::shared_ptr<Item>> contents;
        // The list order is the release order: stepBossSequence() takes from the front, so the
        // potions leave at stages 1 and 2 and the artifact at stage 5. An item that could not be
        // made is skipped, and those behind it move up one place.
        for (std::shared_ptr<Item> item : { generator.generateRandomPotion(level, x, y),
                 generator.generateRandomPotion(level, x, y), generator.generateArtifact(level, x, y, magicFind) }) {
            if (!item)
                continue;
            addToLevel(item);
            contents.push_back(item);
        }
        setItems(std::move(contents));
    }
    opened = true;
    // An opened chest no longer meets other entities; setEntityState() sets the same on a copy.
    collidesWithEntities = false;
    if (smallSprite)
        smallSprite->setPaused(false);
    return true;
}

bool Chest::unlock()
{
    if (opened || !locked)
        return false;
    // Only the lock goes; opening still takes a separate call to open().
    locked = false;
    return true;
}

std::int32_t Chest::lootLevel() const
{
    if (level == nullptr)
        return 0;
    // Floor 3 gives 3, or 12 in a new-game-plus run.
    return level->floor + (level->newGamePlus ? 9 : 0);
}

void Chest::addToLevel(const std::shared_ptr<Item>& item)
{
    if (!item || level == nullptr)
        return;
    std::shared_ptr<Entity> entity = item;
    level->addEntity(entity);
}

void Chest::releaseLoot()
{
    // With the 12 pixel wide box, items leave from x + 2.5.
    const float dropX = x + width / 2.f - 3.5f;
    ItemGenerator* generator = level != nullptr ? level->itemGenerator : nullptr;
    switch (chestType) {
    case CHEST_COMMON: {
        // Linked items suppress the random roll. Rolled equipment becomes the single held item, so
        // the loop below places, curses and throws it like a linked one.
        if (heldItems.empty() && generator != nullptr) {
            std::shared_ptr<Item> equipment = generator->generateRandomEquipment(level, x, y, lootLevel(), magicFind);
            if (equipment) {
                addToLevel(equipment);
                equipment->vy = -2.5f;
                setItems({ equipment });
            }
        }
        const bool spread = heldItems.size() > 1;
        for (const std::shared_ptr<Item>& item : heldItems) {
            if (!item)
                continue;
            // Item types 100 to 104 are spared; 99 and 105 would both be cursed.
            if (cursedLoot && (item->itemType < FIRST_THROWABLE || item->itemType > LAST_THROWABLE))
                item->setCursed(true, false);
            item->x = dropX;
            item->y = y;
            // Several items are scattered so that they don't land in one heap: as randomFloat()
            // runs from 0 to 1, vy goes from -1.6 to -2.5 and vx from -0.3 to 0.3. A lone item
            // goes straight up.
            if (spread) {
                item->vy = -1.6f - 0.9f * randomFloat();
                item->vx = 0.6f * randomFloat() - 0.3f;
            } else {
                item->vy = -2.5f;
                item->vx = 0.f;
            }
        }
        // Emptying the list is what makes the items visible, so it comes after they have been
        // placed and given their speed.
        setItems({});
        // The bonus item never enters heldItems, so the loop's curse and throw speed don't touch
        // it. Its level is raised by the magic find: loot level 3 with magic find 2 asks for 5.
        if (bonusItem && generator != nullptr)
            addToLevel(generator->generateRandomItem(level, dropX, y, lootLevel() + magicFind));
        break;
    }
    // step() sends boss chests through stepBossSequence() instead, so this branch is reached only
    // by a direct call. Whatever is still held is let go at the chest without a throw.
    case CHEST_BOSS:
        LOG(L_DEBUG) << "Force finishing a boss chest open!";
        for (const std::shared_ptr<Item>& item : heldItems) {
            if (!item)
                continue;
            item->x = dropX;
            item->y = y;
        }
        setItems({});
        break;
    case CHEST_LIFE_WATER: {
        auto water = std::make_shared<Item>(level, x, y, LIFE_WATER_ITEM, 1);
        water->vy = -2.5f;
        addToLevel(water);
        // Taking the water in lets go of anything held before; the second setItems() call then
        // shows the water at its drop point.
        setItems({ water });
        water->x = dropX;
        water->y = y;
        setItems({});
        break;
    }
    case CHEST_LINKED:
        for (const std::shared_ptr<Item>& item : heldItems) {
            if (!item)
                continue;
            item->x = dropX;
            item->y = y;
            item->vy = -2.5f;
        }
        setItems({});
        break;
    default:
        break;
    }
}

void Chest::releaseFrontItem(float speedX, bool keepSpeedX)
{
    if (heldItems.empty())
        return;
    // This has to be a copy of the pointer, not a reference, because the erase destroys the list's
    // own element. A null entry uses up its stage without releasing anything.
    const std::shared_ptr<Item> item = heldItems.front();
    heldItems.erase(heldItems.begin());
    if (!item)
        return;
    item->x = x + width / 2.f - 3.5f;
    item->y = y;
    item->vy = -2.f;
    if (!keepSpeedX)
        item->vx = speedX;
    item->hidden = false;
}

// The stage rises on ticks 1, 6, 11, 16, 21, 26 and 31. Tick 1 only moves from stage 0 to 1; ticks
// 6, 11 and 26 release the three items, and tick 31 makes the stage 7, at which step() stops
// calling this.
void Chest::stepBossSequence()
{
    ++openTicks;
    if (openTicks > 5 * bossStage) {
        if (bossStage == 1)
            releaseFrontItem(-0.3f, false);
        else if (bossStage == 2)
            releaseFrontItem(0.3f, false);
        else if (bossStage == 5) {
            // The third item keeps the sideways speed it already has.
            releaseFrontItem(0.f, true);
            if (level != nullptr && !isClientSide) {
                std::shared_ptr<Entity> sound = makeSoundNetEvent("menu/confirm3.wav", getCenter(), 4);
                level->addEntity(sound);
            }
        }
        ++bossStage;
    }
    // Ticks 3, 6 and so on up to 30 match, so a full sequence throws ten gold items of count 1.
    if (openTicks % 3 == 0 && level != nullptr) {
        auto gold = std::make_shared<Item>(level, getCenterX(), getCenterY(), GOLD_ITEM, 1);
        gold->count = 1;
        gold->setNameAndDescription(false);
        gold->vy = -0.5f - 1.5f * randomFloat();
        gold->vx = randomFloat() - 0.5f;
        addToLevel(gold);
    }
    if (bossSprite)
        bossSprite->animate();
}

void Chest::step()
{
    vy += getGravity();
    if (onGround)
        vy *= 0.6f;
    // doCollision() has to set this again after each step for the chest to stay raised.
    lifted = false;
    if (!opened) {
        for (const std::shared_ptr<Item>& item : heldItems) {
            if (!item)
                continue;
            // Held items travel with the closed chest, so they are in the right place whenever
            // they are let go.
            item->x = x;
            item->y = y;
        }
    } else if (chestType == CHEST_BOSS) {
        if (bossStage <= 6)
            stepBossSequence();
    } else if (++openTicks == 10) {
        // The test for exactly 10 makes this happen once, although openTicks keeps counting
        // afterwards.
        releaseLoot();
    }
    x += vx;
    y += vy;
    // A chest that falls far below the level is removed from play: with a level height of 40 the
    // limit is y = 1280.
    if (level != nullptr && y > 32.f * static_cast<float>(level->height))
        dead = true;
    if (smallSprite)
        smallSprite->animate();
}

void Chest::interpolate()
{
    if (!opened)
        return;
    // Matches the sprite draw() uses for each kind; an unknown kind has none and animates nothing.
    Sprite* sprite = chestType == CHEST_BOSS                     ? bossSprite.get()
        : chestType == CHEST_COMMON || chestType == CHEST_LINKED ? smallSprite.get()
        : chestType == CHEST_LIFE_WATER                          ? plainSprite.get()
                                                                 : nullptr;
    if (sprite != nullptr)
        sprite->animate();
}

EntityState& Chest::getEntityState()
{
    EntityState& state = Entity::getEntityState();
    // The flags start from zero and replace the base state's flags. A closed common chest sends 2
    // and an opened boss chest 1 + 4 = 5; a kind outside the table sends no kind bit.
    std::uint32_t flags = opened ? OPENED_BIT : 0u;
    for (const auto& [bit, kind] : KIND_BITS) {
        if (chestType == kind)
            flags |= bit;
    }
    state.flags = flags;
    return state;
}

void Chest::setEntityState(const EntityState& state)
{
    if (!acceptsReceivedPlace(state, "Chest::setEntityState"))
        return;
    x = state.x;
    y = state.y;
    opened = (state.flags & OPENED_BIT) != 0;
    collidesWithEntities = !opened;
    if (opened && smallSprite)
        smallSprite->setPaused(false);
    // Without a kind bit the copy keeps the kind it has.
    for (const auto& [bit, kind] : KIND_BITS) {
        if ((state.flags & bit) != 0)
            chestType = kind;
    }
    // The lock itself is not among the flags, so a copy derives it from a closed boss chest.
    // KIND_BITS[2] is the life water entry: reordering the table would change what this tests.
    if ((state.flags & KIND_BITS[2].first) == 0 && chestType == CHEST_BOSS && !opened)
        locked = true;
}

void Chest::draw(sf::RenderTarget& target)
{
    const sf::Vector2f centre = getCenter();
    const float lift = lifted ? 3.f : 0.f;
    switch (chestType) {
    case CHEST_BOSS:
        if (bossSprite) {
            bossSprite->setPosition(centre);
            bossSprite->draw(target);
        }
        break;
    case CHEST_COMMON:
    case CHEST_LINKED:
        if (smallSprite) {
            smallSprite->setFlipped(flipped);
            // Only the drawn position rises by the lift; the chest's box stays where it is.
            smallSprite->setPosition(centre.x, centre.y - lift);
            smallSprite->draw(target);
        }
        break;
    case CHEST_LIFE_WATER:
        if (plainSprite) {
            plainSprite->setFrame(opened ? 3 : 2);
            plainSprite->setFlipped(flipped);
            plainSprite->setPosition(centre.x, centre.y - lift);
            plainSprite->draw(target);
        }
        break;
    default:
        break;
    }
}

void Chest::doCollision(const std::shared_ptr<Entity>& other)
{
    if (other && other->type == EntityType::BOULDER_TRAP && !other->dead)
        lifted = true;
}

void Chest::save(EntityLocation& location)
{
    Entity::save(location);
    location.variables.emplace_back("chestType", chestType);
}

void Chest::load(const EntityLocation& location)
{
    for (const EntityVariable& variable : location.variables) {
        if (variable.name != "chestType")
            continue;
        if (variable.kind != EntityVariable::KIND_INT) {
            LOG(L_ERROR) << "Chest::load"
                         << ": chestType is not an int (kind " << variable.kind << "), ignored";
            continue;
        }
        chestType = variable.getInt();
    }
    // Before the chest has a level this changes nothing, and setLevel() applies the loaded kind
    // later.
    applyChestType();
}

void Chest::processEditorLinks(const std::map<std::string, std::shared_ptr<Entity>>& entitiesByUid)
{
    setItems(linkedItems(*this, "Chest::processEditorLinks", entitiesByUid));
}

std::string Chest::editorMod()
{
    // The sprites are built for every kind in setLevel(), so the switched chest can be drawn at
    // once.
    if (chestType == CHEST_COMMON) {
        chestType = CHEST_BOSS;
        return "Switched to BOSS Chest";
    }
    chestType = CHEST_COMMON;
    return "Switched to Common Chest";
}

bool Chest::convertToMimic()
{
    if (dead)
        return false;
    LOG(L_DEBUG) << "Chest::convertToMimic"
                 << " Converting chest to mimic.";
    EntityFactory::Making making;
    making.x = x;
    making.y = y;
    making.level = level;
    const std::shared_ptr<Entity> made = EntityFactory::spawn(EntityType::MIMIC, {}, making);
    auto* mimic = dynamic_cast<Monster*>(made.get());
    // The cast of a null pointer is null too, so this one test covers both a failed spawn and an
    // entity that is no Monster.
    if (mimic == nullptr || level == nullptr) {
        // No mimic to take the chest's place: the chest stays, loot and all.
        return false;
    }
    mimic->x = x;
    mimic->y = y;
    std::shared_ptr<Entity> entity = made;
    level->addEntity(entity);
    mimic->facingLeft = flipped;
    mimic->team = 0;
    mimic->goldMin = 0;
    mimic->goldMax = 0;
    const MimicHooks& hooks = MimicHooks::get();
    if (hooks.tame != nullptr)
        hooks.tame(*mimic);
    if (hooks.setPower != nullptr)
        hooks.setPower(*mimic, level->floor);
    // The chest dies only after the mimic has joined the level, and a second call then stops at
    // the test at the top.
    dead = true;
    removeWhenDead = true;
    if (hooks.awaken != nullptr)
        hooks.awaken(*mimic);
    return true;
}
