#include "level/RoomDatabase.h"

#include "core/Log.h"

#include <utility>

RoomDatabase::RoomDatabase(bool builtIn, std::string path)
    : builtIn_(builtIn)
    , path_(std::move(path))
{
    loadRooms();
}

void RoomDatabase::loadRooms()
{
    LOG(L_WARNING) << "RoomDatabase::loadRooms"
                   << ": room templates are not read yet; the world \"" << path_ << "\" holds no rooms.";
}
