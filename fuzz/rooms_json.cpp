// Loads a custom world's "rooms.json" holding the fuzzer's bytes: whatever the file holds, loading must not
// fail unsafely; a refused file must leave the database empty; a loaded world must write itself back and read
// back to the same rooms, and the rewritten file must be the same bytes when written again.
#include "FuzzWorkFolder.h"
#include "level/Room.h"
#include "level/RoomDatabase.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string readAll(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzWorkFolder work("rooms-json");
    FuzzWorkFolder::writeInput("rooms.json", data, size);

    RoomDatabase world(false, "rooms.json");
    const int firstCount = world.getRoomCount();
    // Loading the same file again gives the same answer; a refusal leaves what the database held.
    if (!world.loadRooms()) {
        const std::vector<std::pair<int, int>> fresh(RoomDatabase::ACT_COUNT, { 12, 8 });
        if (firstCount != 0 || world.getRoomCount() != 0 || world.countAllRooms() != 0
            || world.getActDimensions() != fresh || !world.getWorldName().empty())
            std::abort();
        return 0;
    }
    if (world.getRoomCount() != firstCount || world.countAllRooms() != firstCount)
        std::abort();
    if (!world.writeRoomsFile())
        std::abort();
    const std::string first = readAll("rooms.json");
    RoomDatabase again(false, "rooms.json");
    if (!sameRooms(world, again))
        std::abort();
    if (!again.writeRoomsFile() || readAll("rooms.json") != first)
        std::abort();
    return 0;
}
