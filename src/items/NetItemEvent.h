#pragma once

#include <cstdint>

// One item event on its way to the other machines of a networked game. The events themselves (what happened to
// which item, acknowledged by whom) come with the networked item events; until then no inventory makes one.
struct NetItemEvent {
    std::uint16_t id = 0;
};
