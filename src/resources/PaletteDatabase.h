#pragma once

#include <SFML/Graphics/Color.hpp>

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sf {
class Image;
}

// The palette groups of the game, read from "palettes.json" (the archive's record while the archive is
// loaded, else the loose file). A group is a set of sprite sheets that share one set of colours: its sheet
// names, the default palette the sheets are drawn in and any number of named alternative palettes. A
// palette swap replaces each default colour with the colour at the same position of another palette.
//
// The database is process-wide and takes no lock of its own: at start-up the resource manager's
// palette-database lock is held around initialize/loadScripts and around the copies it makes; after
// start-up only the main thread (the palette editor) uses it.
class PaletteDatabase {
public:
    // What a palette file may ask of the game. The game's own groups hold at most 7 palettes of at most 15
    // colours; a file asking for more than these (a sheet named twice, more palettes or colours) has the rest
    // left out at its load, with one WARNING line, so that the start-up swaps it asks for stay within a small
    // multiple of the game's own.
    static constexpr std::size_t MAX_PALETTES_PER_GROUP = 16; // the default palette included
    static constexpr std::size_t MAX_COLORS_PER_PALETTE = 64;

    struct Palette {
        std::string name;
        // Position links a colour to the default palette's colour at the same position.
        std::vector<sf::Color> colors;

        // Recolours image in place: every visible pixel whose red, green and blue match colour j of
        // defaultPalette takes this palette's colour j (magenta when j == highlightIndex), keeping its own
        // alpha. False, after an ERROR line, when this palette has more colours than the default (image
        // untouched) or when a visible pixel's colour is not in the default palette (the swap stops there).
        bool generatePaletteSwap(sf::Image& image, const Palette& defaultPalette, int highlightIndex) const;
    };

    struct PaletteGroup {
        std::string name;
        std::vector<std::string> textureNames; // sheet names without folder prefix, in the file's order
        Palette defaultPalette;
        std::unordered_map<std::string, Palette> palettes; // the alternative palettes by name
    };

    // The start-up loader task's body (run under the resource manager's palette-database lock): loads the
    // scripts once; a second call only warns. Returns true when this call loaded them.
    static bool initialize();
    static bool isInitialized();

    // (Re)fills the database from the archive's "palettes.json" record (when the archive is loaded and the
    // resource manager holds settings) or else the loose "palettes.json". A loose file written after the archive
    // "data.trz" (the palette editor's save) is newer than the archive's record and is read instead of it, so that
    // a save is never hidden at the next start by the archive it is not in. A file that cannot be read or
    // parsed, or whose structure is wrong (wrong value types, colours of other than four integers), is
    // refused with an ERROR line and leaves the database as it was. Returns true when the database was
    // filled from the data.
    static bool loadScripts();
    // Fills the database from the text of a "palettes.json", as loadScripts does from the loose file.
    static bool loadScriptsFromText(std::string_view text);
    // Writes the database to the loose "palettes.json" (pretty-printed, four-blank indent). Groups and their
    // alternative palettes are written in the order of the file they were read from, with that file's note, so
    // that a file the game wrote comes back byte for byte when nothing changed; groups and palettes made since
    // follow, by name. The file is replaced only once the new one is completely written. Returns false after
    // logging on failure.
    static bool saveScripts();
    // The text saveScripts writes.
    static std::string scriptsText();

    // A copy of the group, or an empty group (after an ERROR line) when no group has that name.
    static PaletteGroup getPaletteGroup(const std::string& name);
    // Every group name, in the map's order.
    static std::vector<std::string> getPaletteGroupNames();
    // Inserts the group under its name or replaces the group stored under that name.
    static void setPaletteGroup(const PaletteGroup& group);
    // Removes the group of that name (nothing when there is none).
    static void eraseGroup(const std::string& name);

    // Empties the database and forgets that it was initialised (shut-down and tests).
    static void clear();
};
