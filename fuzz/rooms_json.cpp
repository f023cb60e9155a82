// Loads a custom world's "rooms.json" text from the fuzzer's bytes in memory: whatever it holds, loading must
// not fail unsafely; a refused text must leave the database empty; a loaded world must write itself (the writer
// reads every world back before it writes it) and read back to the same rooms, and the rewritten text must be
// the same bytes when written again; the compact layout of the world must read back to the same rooms too.
// Every item a room places must load from its record whatever the record holds (kind, count, curse, skill and
// attribute list) into a sound item, and the record that item writes must load back to the same item.
#include "base/Log.h"
#include "items/Item.h"
#include "level/EntityLocation.h"
#include "level/Room.h"
#include "level/RoomDatabase.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

bool sameRooms(const RoomDatabase& a, const RoomDatabase& b)
{
    if (a.getRoomUids() != b.getRoomUids() || a.getActDimensions() != b.getActDimensions())
        return false;
    for (int act = 0; act < RoomDatabase::ACT_COUNT; ++act) {
        if (a.countRoomsInAct(act) != b.countRoomsInAct(act))
            return false;
    }
    for (const auto& [uid, name] : a.getRoomUids()) {
        const Room* left = a.getRoomByUid(uid);
        const Room* right = b.getRoomByUid(uid);
        if (left == nullptr || right == nullptr || left->roomType != right->roomType || left->width != right->width
            || left->height != right->height || left->entityLocations.size() != right->entityLocations.size())
            return false;
    }
    return true;
}

using AttributeList = std::vector<std::pair<std::int32_t, float>>;

AttributeList attributesOf(const Item& item)
{
    AttributeList list;
    for (const ItemAttribute& attribute : item.attributes)
        list.emplace_back(attribute.type, attribute.value);
    std::sort(list.begin(), list.end());
    return list;
}

// An item the way a room makes one: kind 0 first, then the record.
std::shared_ptr<Item> loadItem(const EntityLocation& location)
{
    auto item = std::make_shared<Item>(nullptr, 0.f, 0.f, 0, 1);
    item->load(location);
    return item;
}

void checkItems(const RoomDatabase& world)
{
    for (const auto& [uid, name] : world.getRoomUids()) {
        const Room* room = world.getRoomByUid(uid);
        if (room == nullptr)
            continue;
        for (const EntityLocation& location : room->entityLocations) {
            if (location.type != "Item")
                continue;
            const std::shared_ptr<Item> item = loadItem(location);
            if (item->count < 1 || item->attributes.size() > Item::MAX_ATTRIBUTES)
                std::abort();
            for (const ItemAttribute& attribute : item->attributes) {
                if (attribute.type < 0 || attribute.type >= NUM_ATTRIBUTE_TYPES || !std::isfinite(attribute.value))
                    std::abort();
            }
            EntityLocation written;
            item->save(written);
            const std::shared_ptr<Item> again = loadItem(written);
            if (again->itemType != item->itemType || again->count != item->count || again->cursed != item->cursed
                || again->godCursed != item->godCursed || attributesOf(*again) != attributesOf(*item))
                std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Log::reportingLevel = -1; // the logger is not initialised: nothing to write to
    static const bool named = [] {
        ItemAttribute::initAttributeStrings();
        return true;
    }();
    (void)named;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // No file of that name exists: the databases start empty and read only the texts given to them.
    const char* const path = "/nonexistent/tarnvel-fuzz/rooms.json";
    RoomDatabase world(false, path);
    // A refusal leaves what the database held.
    if (!world.loadRoomsFromText(input)) {
        const std::vector<std::pair<int, int>> fresh(RoomDatabase::ACT_COUNT, { 12, 8 });
        if (world.getRoomCount() != 0 || world.countAllRooms() != 0 || world.getActDimensions() != fresh
            || !world.getWorldName().empty())
            std::abort();
        return 0;
    }
    if (world.countAllRooms() != world.getRoomCount())
        std::abort();
    checkItems(world);
    std::string first;
    if (!world.writeRoomsText(first))
        std::abort();
    RoomDatabase again(false, path);
    if (!again.loadRoomsFromText(first) || !sameRooms(world, again))
        std::abort();
    std::string second;
    if (!again.writeRoomsText(second) || second != first)
        std::abort();
    // The compact layout (the built-in world's) holds the same world: it reads back to the same rooms, which
    // write the same indented text.
    std::string compact;
    if (!again.writeRoomsText(compact, RoomDatabase::TextLayout::COMPACT) || compact.size() > first.size())
        std::abort();
    RoomDatabase fromCompact(false, path);
    std::string third;
    if (!fromCompact.loadRoomsFromText(compact) || !sameRooms(world, fromCompact)
        || !fromCompact.writeRoomsText(third) || third != first)
        std::abort();
    return 0;
}
