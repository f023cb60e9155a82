// Applies a received item state and detail block to a client's copy of an item, the way the client applies them:
// the copy is made as the client makes a replicated item (no kind yet) in a client level with a player in slot
// 0, the state is applied, then the detail block, then the state again. Whatever the bytes, the copy's kind is
// one of the table (or still none), a spell book teaches a book's skill, an equipped copy lies in its owner's
// grid, the attribute list holds at most 255 attributes of known types with finite values, and a block that is
// refused leaves the attributes as they were; a block that is accepted is skipped in the same number of bits by
// a client that has no such item.
//
// Input: the owner byte, the four flag words of the state (little-endian), then the detail block as it stands
// in a message.
#include "RecordBytes.h"
#include "base/Log.h"
#include "entity/Entity.h"
#include "entity/EntityHandler.h"
#include "entity/bvhTree.h"
#include "game/Kinds.h"
#include "items/Inventory.h"
#include "items/Item.h"
#include "items/ItemGenerator.h"
#include "level/Level.h"
#include "net/wire/Message.h"
#include "player/Player.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr size_t STATE_BYTES = 17;

void check(bool ok)
{
    if (!ok)
        std::abort();
}

struct QuietPlayer : Player {
    QuietPlayer()
        : Player(nullptr, 48.f, 48.f, CLASS_KNIGHT, 0)
    {
    }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
};

EntityState readState(const uint8_t* at, float x, float y)
{
    EntityState state(EntityType::ITEM, x, y);
    state.owner = at[0];
    state.flags = recordWord(at + 1);
    state.flags2 = recordWord(at + 5);
    state.flags3 = recordWord(at + 9);
    state.flags4 = recordWord(at + 13);
    return state;
}

void checkCopy(const std::shared_ptr<Item>& item, const Player& player)
{
    const Item& copy = *item;
    check(copy.itemType == ItemKindTable::NO_ITEM_TYPE || ItemKindTable::find(copy.itemType) != nullptr);
    check(copy.attributes.size() <= Item::MAX_ATTRIBUTES);
    for (const ItemAttribute& attribute : copy.attributes) {
        check(attribute.type >= 0 && attribute.type < NUM_ATTRIBUTE_TYPES);
        check(std::isfinite(attribute.value));
    }
    check(std::isfinite(copy.cost));
    if (copy.skill)
        check(copy.skill->type <= 15);
    if (copy.isEquipped())
        check(player.inventory.findItemLocation(item).first >= 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Log::reportingLevel = L_GAME;
    static const bool registered = [] {
        Entity::initEntityStringIdentifiers();
        registerGameKinds();
        ItemAttribute::initAttributeStrings();
        Message::buildHuffmanTree();
        return true;
    }();
    (void)registered;
    if (size < STATE_BYTES || size > 8192)
        return 0;

    ItemGenerator generator(7);
    Level level(1, 1, 20, 12, 0);
    level.isClientSide = true;
    level.itemGenerator = &generator;
    EntityList entities;
    level.setEntities(&entities);
    bvhTree tree;
    level.broadPhase = &tree;
    std::vector<std::shared_ptr<Player>> players;
    level.players.count = [&players] { return players.size(); };
    level.players.at = [&players](std::size_t i) { return std::static_pointer_cast<Unit>(players[i]); };

    auto player = std::make_shared<QuietPlayer>();
    std::shared_ptr<Entity> playerEntity = player;
    level.addEntity(playerEntity);
    players.push_back(player);

    auto copy = std::make_shared<Item>(&level, 0.f, 0.f, ItemKindTable::NO_ITEM_TYPE, 1);
    copy->networked = true;
    copy->netId = 7;
    std::shared_ptr<Entity> copyEntity = copy;
    level.addEntity(copyEntity);

    const EntityState state = readState(data, 60.f, 60.f);
    copy->setEntityState(state);
    checkCopy(copy, *player);

    const std::vector<ItemAttribute> before = copy->attributes;
    const std::uint8_t versionBefore = copy->clientAttributeVersion;
    Message block(data + STATE_BYTES, static_cast<int32_t>(size - STATE_BYTES));
    const bool accepted = copy->deserializeDetails(block);
    if (accepted) {
        check(!block.overflowed());
        Message skipped(data + STATE_BYTES, static_cast<int32_t>(size - STATE_BYTES));
        check(Item::fakeDeserializeDetails(skipped));
        check(skipped.getBitCursor() == block.getBitCursor());
    } else {
        check(copy->attributes == before);
        check(copy->clientAttributeVersion == versionBefore);
    }
    checkCopy(copy, *player);

    copy->setEntityState(state);
    checkCopy(copy, *player);

    players.clear();
    for (const std::shared_ptr<Entity>& entity : entities) {
        entity->setLevel(nullptr);
        entity->clearEntityListMark();
    }
    entities.clear();
    return 0;
}
