#pragma once

#include <rapidjson/fwd.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class Room;

// The header of a custom world, read without its rooms (the workshop browser lists worlds with it).
struct WorldDetails {
    std::string name;
    std::string author;
    std::string description;
    // The file exists but the loader refuses it; refusal is the first ERROR line of that load, in the log's
    // words. A refused world is neither played, hosted nor edited.
    bool refused = false;
    std::string refusal;
};

// One world of hand-made room templates: the built-in world that ships with the game, or a custom world, a
// folder of its own under "./custom/". The database is the only reader and writer of its world's
// "rooms.json": level generation draws stored rooms from it, the room editor creates, saves, resizes and
// deletes rooms through it, and every save rewrites the whole file.
//
// The file is outside input (custom worlds come from other players), so loading checks every act index, size,
// count and nesting depth before it builds anything; a file outside those limits is refused as a whole with
// an ERROR line and leaves the database empty. Writing goes to "rooms.json.new" first and replaces the old
// file only once the new one is complete.
//
// The database owns its stored rooms. It takes no lock: the built-in world is built on a loader thread before
// anything reads it, and afterwards it is used by one thread at a time.
class RoomDatabase {
public:
    static constexpr int ACT_COUNT = 12;
    // Limits of what a world file may ask for. They bound the memory a file can make the loader allocate
    // and are far beyond what a hand-made world needs; the editor operations keep within them too, so the
    // game never writes a world it would refuse to read.
    static constexpr int MAX_CELL_SIDE = 128; // tiles per cell, each direction
    static constexpr std::int64_t MAX_TOTAL_TILES = std::int64_t(1) << 22; // over all stored rooms
    static constexpr int MAX_ROOMS = 65536;
    static constexpr int MAX_NESTING_DEPTH = 64; // of the whole JSON document
    static constexpr std::uintmax_t MAX_FILE_SIZE = 256u * 1024u * 1024u;
    // Room-type keys are the room-type bits: everything up to and including the sixth arena-stage bit.
    static constexpr int MAX_ROOM_TYPE = (1 << 21) - 1;
    // createNewRoomOfType gives act dimensions to acts below this index only.
    static constexpr int MAX_ACT_INDEX = 256;
    // How many times fillRoomGrid rerolls a room that does not fit before it keeps one anyway.
    static constexpr int MAX_REROLLS = 20;

    // Logs its start and end, sets 12 empty acts of 12 x 8 tiles per cell and loads the world's rooms.
    RoomDatabase(bool builtIn, std::filesystem::path filePath);
    ~RoomDatabase();
    RoomDatabase(const RoomDatabase&) = delete;
    RoomDatabase& operator=(const RoomDatabase&) = delete;

    // Reads the world file (for the built-in world the archive's copy when the archive is loaded and the
    // resource manager holds settings) into the database. False after an ERROR line when the file is missing,
    // unreadable or refused; the database is then left as it was.
    bool loadRooms();
    // Reads a world from text, as loadRooms reads the file's contents (the ERROR lines name the file path).
    bool loadRoomsFromText(std::string_view text);
    // How the last load went: the world was read whole; there is no file yet (a new world, written by its first
    // save); or the file is there but was refused, and then the database never writes over it (a save would put
    // an empty world where the file's rooms are). Before any load: NO_FILE.
    enum class LoadState { LOADED, NO_FILE, REFUSED };
    LoadState getLoadState() const { return loadState; }
    // The first ERROR line of the refused load, in the log's words; empty unless REFUSED.
    const std::string& getLoadRefusal() const { return loadRefusal; }
    // Writes the whole database to the world file. False when the file could not be written, or when the
    // world would not load again (an act size outside 1 to MAX_CELL_SIDE, or anything else the reader
    // refuses: the reason is in lastError); the previous file is then untouched.
    bool writeRoomsFile();
    // How a world's text is laid out: indented by four blanks a level, as the editor saves a world so that
    // people can read and compare it, or compact (no blanks between the values), as the room author writes
    // the built-in world, which is several times smaller and that much quicker to read at every start.
    // The loader reads both.
    enum class TextLayout { INDENTED, COMPACT };

    // The text writeRoomsFile writes (indented), or the same world compact, read back as the loader reads it;
    // false (out unchanged, the reason in lastError, an ERROR line) when the loader would refuse it.
    bool writeRoomsText(std::string& out, TextLayout layout = TextLayout::INDENTED);

    // A stored room of the template's act and room type, the least used one in roomUseCounts (ties broken
    // by one random draw), or null after an ERROR line when the type has no rooms. The stored room takes
    // the template's act and its shop, treasure, bright-sky and book-pedestal flags. roomUseCounts is not
    // changed.
    Room* getRandomRoom(Room& templateRoom, std::map<std::string, int>& roomUseCounts);
    // Fills every null cell of the column-major grid [x][y] (width x height cells) with a new copy of a
    // stored room chosen for the template in the same cell; with fit set, a room whose passages do not meet
    // its left and upper neighbours is drawn again, at most MAX_REROLLS times. A room two cells wide or
    // high stands, as one object, in every empty cell it covers. The caller owns every new room (each
    // distinct pointer once). A grid smaller than width x height, or a null template, leaves those cells
    // alone after an ERROR line.
    void fillRoomGrid(std::vector<std::vector<Room*>>& grid, const std::vector<std::vector<Room*>>& templates,
        int width, int height, bool fit);
    // Whether some column lets a player pass from the bottom row of `above` into the top of `below`.
    static bool roomFitsBelow(const Room& above, const Room& below);

    // Stores a copy of the room (replacing the stored room of the same uid) and rewrites the file. False
    // with the reason in lastError when the room is refused or the file could not be written. A room the
    // loader would refuse is refused here and not stored: one whose grid is not its act's cell size times
    // its type's cells, a sky type outside 0 to 5, or a record the loader refuses for any other reason.
    bool saveRoom(Room& room);
    // A new blank room for the editor, owned by the caller and not stored.
    std::unique_ptr<Room> createNewRoomOfType(int act, int roomType, int gridWidth, int gridHeight);
    bool deleteRoom(const std::string& uid);
    // Resizes every room of the act to the new cell size (tiles). The file is not written.
    bool resizeAct(int act, int width, int height);

    int countRoomsInAct(int act) const;
    int countAllRooms() const;
    std::set<int> getRoomsWithTypeBits(int act, int mask) const;
    Room* getRoomByUid(const std::string& uid) const;
    std::vector<std::pair<std::string, std::string>> getRoomUids() const;
    // The editor's room-type browser: the next (direction > 0) or previous (direction < 0) type of the act,
    // wrapping around; -1 after an ERROR line for direction 0 or a type the act lacks.
    int getNextRoomType(int act, int roomType, int direction) const;
    Room* getFirstRoom() const;
    // The folder that holds the world's file.
    std::filesystem::path getFilePath() const;
    void printRoomFrequencies() const;

    // The header of a world file and whether the loader takes it (a refused file's details say why). The first
    // answer for a path is kept for the rest of the run, a refused file's too; a file that cannot be opened
    // gives empty details and is not remembered.
    static WorldDetails getDatabaseDetails(const std::string& path);
    // Forgets every remembered header, so that the next answers read the files again (the room editor's world
    // picker, after worlds were saved).
    static void clearDatabaseDetails();

    // The stored rooms of one act by room type, in file order; empty for an act outside 0 to 11.
    const std::map<int, std::vector<Room*>>& getAct(int act) const;

    const std::string& getWorldName() const { return worldName; }
    void setWorldName(const std::string& value) { worldName = value; }
    const std::string& getWorldAuthor() const { return worldAuthor; }
    void setWorldAuthor(const std::string& value) { worldAuthor = value; }
    const std::string& getWorldDescription() const { return worldDescription; }
    void setWorldDescription(const std::string& value) { worldDescription = value; }
    std::uint64_t getUgcFileId() const { return ugcFileId; }
    void setUgcFileId(std::uint64_t value) { ugcFileId = value; }
    const std::string& getUgcImagePreviewPath() const { return ugcImagePreviewPath; }
    void setUgcImagePreviewPath(const std::string& value) { ugcImagePreviewPath = value; }
    const std::string& getLastError() const { return lastError; }
    void setLastError(const std::string& value) { lastError = shownError = value; }
    // The last error in the player's language, as the editor shows it (lastError is the log's English).
    const std::string& getShownError() const { return shownError; }
    bool isBuiltIn() const { return builtIn; }
    void setBuiltIn(bool value) { builtIn = value; }
    const std::vector<std::pair<int, int>>& getActDimensions() const { return actDimensions; }
    void setActDimensions(const std::vector<std::pair<int, int>>& value) { actDimensions = value; }
    bool isRecordingRoomFrequencies() const { return recordRoomFrequencies; }
    void setRecordRoomFrequencies(bool value) { recordRoomFrequencies = value; }
    const std::map<Room*, int>& getRoomFrequencies() const { return roomFrequencies; }
    // The world file's path as given.
    std::string getPath() const { return filePath.string(); }
    // The number of stored rooms.
    int getRoomCount() const { return static_cast<int>(roomsByUid.size()); }
    // ---- kinds: missing rooms ----
    // How many times getRandomRoom found no stored room for a template's act and room type since the database
    // was made; the floor checks read it before and after a build.
    int missingRoomLookups = 0;
    // ---- end of kinds: missing rooms ----

private:
    // Keeps an error: lastError the English text (for the log and the tools), shownError its translation.
    void setError(const char* pattern, std::initializer_list<std::string> arguments);
    // False (the reason in lastError, an ERROR line) when the world's file was refused at its load.
    bool mayWriteFile();
    // Reads the world's file or the archive's copy; noFile is set when there is no file at all.
    bool readWorld(bool& noFile);
    // Parses a world's text and takes it when the reader accepts it.
    bool takeText(std::string_view text);
    // Keeps how a load went (the first ERROR line of a refused one).
    void noteLoad(bool loaded, bool noFile, const std::string& firstError);
    // Checks a parsed world document and, when the reader accepts it, takes it as a whole.
    bool takeWorld(const rapidjson::Value& document);
    // Deletes every stored room and empties the tables.
    void clearRooms();
    // Where the stored room lives: its act and type list; false when no list holds it.
    bool findStored(const Room* room, int& act, int& type, std::size_t& index) const;
    // The tiles all stored rooms hold.
    std::int64_t countStoredTiles() const;

    // Fields, in order.
    std::map<Room*, int> roomFrequencies;
    std::vector<std::pair<int, int>> actDimensions;
    std::vector<std::map<int, std::vector<Room*>>> acts;
    std::map<std::string, Room*> roomsByUid;
    bool builtIn;
    std::filesystem::path filePath;
    std::uint64_t ugcFileId = 0;
    std::string ugcImagePreviewPath;
    std::string worldName;
    std::string worldDescription;
    std::string worldAuthor;
    bool recordRoomFrequencies = false;
    std::string lastError;
    std::string shownError;
    LoadState loadState = LoadState::NO_FILE;
    std::string loadRefusal;
};

// The built-in world's database, built by the resource loader's "rooms.json" task at start-up and kept for
// the whole run; null before that task has run.
RoomDatabase* builtInRoomDatabase();
