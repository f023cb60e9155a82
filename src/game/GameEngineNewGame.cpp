#include "game/GameEngine.h"

#include "level/RoomDatabase.h"

void GameEngine::setCustomRoomDatabase(RoomDatabase* database)
{
    if (database == nullptr) {
        customRoomDatabase.reset();
    } else if (database != customRoomDatabase.get()) {
        // A different world replaces the installed one, which is released; installing the same one again
        // changes nothing.
        customRoomDatabase.reset(database);
    }
    levelGenerator.roomDatabase = database;
}

void GameEngine::newGame(std::vector<std::int32_t>, std::vector<std::int32_t>, std::vector<bool>)
{
    newGamePending = false;
    characterSelectionOpen = true;
}
