#include "level/Room.h"

#include <utility>

Room::Room(std::uint32_t type, std::string roomUid)
    : roomType(type)
    , uid(std::move(roomUid))
{
}
