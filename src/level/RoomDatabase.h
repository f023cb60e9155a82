#pragma once

#include <string>

// A world of room templates: the built-in world ("rooms.json") or a custom world from a world folder.
//
// The room templates themselves arrive with the level code; until then a database knows what it was built
// from and reports honestly that it holds no rooms.
class RoomDatabase {
public:
    // Builds the database and loads its rooms at once (loadRooms).
    RoomDatabase(bool builtIn, std::string path);

    // Reads the rooms. Not built yet: logs that no rooms were read.
    void loadRooms();

    bool isBuiltIn() const { return builtIn_; }
    const std::string& getPath() const { return path_; }
    // The number of room templates held (0 until room loading exists).
    int getRoomCount() const { return 0; }

private:
    bool builtIn_;
    std::string path_;
};
