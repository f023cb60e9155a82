#pragma once

#include <string>

// One saved run as the load-save points list it. So far only its file name exists; the players' records and the
// run's state join it with saving and loading runs.
struct GameSave {
    std::string fullFileName;
};
