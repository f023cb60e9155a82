// room_author: draws the built-in world's main-line and intermission rooms and writes the world file.
//
//   room_author <input rooms.json> <output rooms.json>
//
// The input gives the size of every act's room cells (the acts whose rooms are not drawn here keep theirs and
// hold no rooms). Every drawn room is checked with the level's own searches and walked as the player moves;
// a room that fails stops the program with a message naming it and nothing is written. The same input always
// gives the same bytes. The world file is written compact, without indentation: the game reads it at every
// start. The room editor saves the world it edits indented again.

#include "rooms/RoomAuthor.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: room_author <input rooms.json> <output rooms.json>\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "room_author: cannot read " << argv[1] << "\n";
        return 1;
    }
    const std::string input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const roomauthor::AuthoredWorld world = roomauthor::authorWorld(input);
    if (!world.problems.empty()) {
        for (const std::string& problem : world.problems)
            std::cerr << "room_author: " << problem << "\n";
        std::cerr << "room_author: " << world.problems.size() << " problems; nothing written\n";
        return 1;
    }
    // Write beside the target and move it into place, so a broken run never leaves half a file.
    const std::filesystem::path target = argv[2];
    const std::filesystem::path partial = target.string() + ".part";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << world.text;
        if (!out) {
            std::cerr << "room_author: cannot write " << partial << "\n";
            return 1;
        }
    }
    std::error_code error;
    std::filesystem::rename(partial, target, error);
    if (error) {
        std::cerr << "room_author: cannot write " << target << ": " << error.message() << "\n";
        return 1;
    }
    return 0;
}
