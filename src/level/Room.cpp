/*
 * Keeps one room of a level as a grid of tiles, stored column by column, together with the entity
 * locations, link bits and type flags that belong to it. Tile coordinates count tiles while entity
 * locations count pixels, 16 to a tile, so whatever moves the tiles moves the locations by 16
 * times as much. A room's type exists twice: as the number roomType, and as linkBits plus boolean
 * flags, with setRoomTypeFlags going one way and getRoomType the other. A JSON record is read
 * through the small reader functions into a copy of the room, which replaces the room only when
 * the whole record was accepted.
 */
#include "level/Room.h"

#include "base/Log.h"
#include "base/Random.h"
#include "level/Act.h"
#include "level/TileDisplay.h"
#include "resources/ResourceManager.h"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// Brings a grid count to the nearer of 1 and 2 with an ERROR line, so 0 or -3 gives 1 and 5 gives
// 2. The constructor can therefore go on with a usable size instead of failing.
int clampCells(int cells, const char* what)
{
    if (cells == 1 || cells == 2) {
        return cells;
    }
    LOG(L_ERROR) << "Room::Room"
                 << ": invalid " << what << " " << cells << "; using " << (cells < 1 ? 1 : 2);
    return cells < 1 ? 1 : 2;
}

// Same idea for the side of one cell, in tiles: below 1 gives 1, above Room::MAX_CELL_SIDE gives
// that maximum. The lower bound keeps width and height positive, the upper one limits how many
// tiles a room allocates.
int clampSide(int side, const char* what)
{
    if (side >= 1 && side <= Room::MAX_CELL_SIDE) {
        return side;
    }
    const int fallback = side < 1 ? 1 : Room::MAX_CELL_SIDE;
    LOG(L_ERROR) << "Room::Room"
                 << ": invalid " << what << " " << side << "; using " << fallback;
    return fallback;
}

} // namespace

// The grid shape comes from cellsWide and cellsHigh, not from the BIT_WIDE and BIT_TALL bits of
// the type; load is the one that derives the shape from those bits.
Room::Room(int roomAct, int type, int cellsWide, int cellsHigh, int cellWidth, int cellHeight)
    : act(roomAct)
    , roomType(type)
    , widthOfSingleRoom(clampSide(cellWidth, "cell width"))
    , heightOfSingleRoom(clampSide(cellHeight, "cell height"))
    , gridWidth(clampCells(cellsWide, "grid width"))
    , gridHeight(clampCells(cellsHigh, "grid height"))
{
    // Both totals must be set before resetTiles, which sizes the grid from them. Two cells of 40
    // tiles give a width of 80.
    width = gridWidth * widthOfSingleRoom;
    height = gridHeight * heightOfSingleRoom;
    resetTiles();
    // The low eight bits of the type become linkBits, so type 5 sets entries 0 and 2. The named
    // flags such as isShopRoom are not derived here; setRoomTypeFlags does that.
    for (int bit = 0; bit < 8; ++bit) {
        linkBits[static_cast<std::size_t>(bit)] = (roomType & (1 << bit)) != 0;
    }
}

// Replaces the whole grid by default tiles at the current width and height. The outer index is x
// and the inner one y, an order that each access to tiles has to follow.
void Room::resetTiles()
{
    tiles.assign(static_cast<std::size_t>(width), std::vector<Tile>(static_cast<std::size_t>(height)));
}

// Bounds-checked access: a position outside the room gives null, so callers must test the result.
// The pointer leads into the grid itself and must not be kept across a resize, a shift, resetTiles
// or a successful load, since these replace the columns.
Tile* Room::getTile(int x, int y)
{
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return nullptr;
    }
    return &tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
}

const Tile* Room::getTile(int x, int y) const
{
    // The cast is harmless because the other overload changes nothing in the room, and the result
    // becomes a pointer to const again on return.
    return const_cast<Room*>(this)->getTile(x, y);
}

// Changes the size of each cell while keeping the number of cells, and returns by how many tiles
// the old content moved. An axis that grows centres the old content; an axis that shrinks keeps
// the left or top part and cuts off the rest. The result is (0, 0) for a refused size, but also
// when no axis grew by at least two tiles, so it does not tell the two apart.
sf::Vector2i Room::resizeRoomTo(int cellWidth, int cellHeight)
{
    LOG(L_DEBUG) << "Room::resizeRoomTo"
                 << " " << cellWidth << ", " << cellHeight;
    if (cellWidth < 1 || cellHeight < 1 || cellWidth > MAX_CELL_SIDE || cellHeight > MAX_CELL_SIDE) {
        LOG(L_ERROR) << "Room::resizeRoomTo"
                     << ": invalid cell size " << cellWidth << " x " << cellHeight << "; the room keeps its size";
        return sf::Vector2i(0, 0);
    }
    const int newWidth = cellWidth * gridWidth;
    const int newHeight = cellHeight * gridHeight;
    // Half of the added tiles go in front, rounded down: from 40 to 50 tiles the content moves by
    // 5, from 40 to 45 by 2, with the odd tile ending up behind it. The two axes are worked out
    // separately, so one may grow while the other shrinks.
    const int ox = newWidth > width ? static_cast<int>((newWidth - width) * 0.5) : 0;
    const int oy = newHeight > height ? static_cast<int>((newHeight - height) * 0.5) : 0;

    std::vector<std::vector<Tile>> resized(
        static_cast<std::size_t>(newWidth), std::vector<Tile>(static_cast<std::size_t>(newHeight)));
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            const int nx = x + ox;
            const int ny = y + oy;
            // Only the upper bounds need a test, as the offsets are never negative. Tiles beyond
            // them belong to a shrunken axis and are dropped.
            if (nx < newWidth && ny < newHeight) {
                resized[static_cast<std::size_t>(nx)][static_cast<std::size_t>(ny)]
                    = tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
            }
        }
    }
    tiles = std::move(resized);
    width = newWidth;
    height = newHeight;
    // Locations are in pixels, hence the factor 16. On a shrinking axis the offset is 0, so a
    // location in the part that was cut off stays in the list with its old coordinate.
    for (EntityLocation& location : entityLocations) {
        location.x += static_cast<float>(16 * ox);
        location.y += static_cast<float>(16 * oy);
    }
    return sf::Vector2i(ox, oy);
}

// Moves the content by dx tiles to the right and dy tiles down, negative values the other way,
// without changing the room's size. What leaves the grid is lost and the freed tiles are default
// ones, so shifting back does not restore them.
void Room::shiftTiles(int dx, int dy)
{
    // A second grid is filled because source and target overlap; copying in place would read tiles
    // that had already been overwritten.
    std::vector<std::vector<Tile>> shifted(
        static_cast<std::size_t>(width), std::vector<Tile>(static_cast<std::size_t>(height)));
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            // 64-bit so that no shift, however large, overflows.
            const std::int64_t sx = std::int64_t(x) - dx;
            const std::int64_t sy = std::int64_t(y) - dy;
            // Each target tile looks up its source: with dx = 2, column 5 takes column 3, while
            // columns 0 and 1 have no source and stay default.
            if (sx >= 0 && sy >= 0 && sx < width && sy < height) {
                shifted[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)]
                    = tiles[static_cast<std::size_t>(sx)][static_cast<std::size_t>(sy)];
            }
        }
    }
    tiles = std::move(shifted);
    // Every location moves along, even one that ends up outside the room; none is removed.
    for (EntityLocation& location : entityLocations) {
        location.x += 16.f * static_cast<float>(dx);
        location.y += 16.f * static_cast<float>(dy);
    }
}

// Paints one layer of one tile, with layers numbered from back to front: 0 background, 1
// farground, 2 midground, 3 foreground, 4 closeground. Only the midground also decides the tile's
// type, so painting another layer leaves collision as it was. A position outside the room is
// ignored without a message.
void Room::setTileLayerIndex(int x, int y, std::int16_t index, int layer)
{
    Tile* tile = getTile(x, y);
    if (tile == nullptr) {
        return;
    }
    switch (layer) {
    case 0:
        tile->background = index;
        break;
    case 1:
        tile->farground = index;
        break;
    case 3:
        tile->foreground = index;
        break;
    case 4:
        tile->closeground = index;
        break;
    case 2: {
        // The type follows from the index alone, and the order of the tests matters. The remainder
        // test takes cells 8 to 15 of each row of 32, so 40 (remainder 8) is a platform. The
        // single indices come next, since 32, 64 and 160 all have remainder 0 and would otherwise
        // end as EMPTY. What is left is split by remainder: 48 (remainder 16) is SOLID, 34
        // (remainder 2) is EMPTY, and -1 keeps its sign and is EMPTY too.
        tile->midground = index;
        const int r = index % 32; // keeps the sign of the index
        if (r >= 8 && r <= 15) {
            tile->type = Tile::PLATFORM;
        } else if (index >= 2 && index <= 13) {
            tile->type = Tile::PLATFORM;
        } else if (index == 32 || index == 33 || index == 64 || index == 65) {
            tile->type = 3;
        } else if (index == 160) {
            tile->type = Tile::WATER;
        } else if (index >= 161 && index <= 163) {
            tile->type = Tile::SHOP_COUNTER;
            if (index != 161) {
                LOG(L_DEBUG) << "Left or Right facing Shop detected.";
            }
        } else {
            tile->type = r > 15 ? Tile::SOLID : Tile::EMPTY;
        }
        break;
    }
    default:
        LOG(L_ERROR) << "Room::setTileLayerIndex"
                     << ": invalid layer " << layer;
        // Leaves before the display cells are picked again, since nothing was painted.
        return;
    }
    // The painted tile and its four neighbours pick their display cells again.
    const int around[5][2] = { { x, y }, { x - 1, y }, { x + 1, y }, { x, y - 1 }, { x, y + 1 } };
    for (const auto& [nx, ny] : around) {
        computeTileDisplayIndex(tiles, nx, ny, width, height);
    }
}

// Refreshes the low four entries from roomType. Entries 4 to 7 keep their value here, unlike in
// the constructor and load, which set all eight.
void Room::updateLinkBits()
{
    for (int bit = 0; bit < 4; ++bit) {
        linkBits[static_cast<std::size_t>(bit)] = (roomType & (1 << bit)) != 0;
    }
}

// Spreads roomType over the link bits and the named flags. Neither the constructor nor load calls
// it, so after a change of roomType the flags follow only once this has run; until then
// getRoomType still answers from the old flags.
void Room::setRoomTypeFlags()
{
    updateLinkBits();
    isShopRoom = (roomType & BIT_SHOP) != 0;
    isTreasureRoom = (roomType & BIT_TREASURE) != 0;
    isBrightSkyRoom = (roomType & BIT_BRIGHT_SKY) != 0;
    isRuinsRoom = (roomType & BIT_RUINS) != 0;
    isBookPedestalRoom = (roomType & BIT_BOOK_PEDESTAL) != 0;
    isArenaStage1 = (roomType & BIT_ARENA_STAGE_1) != 0;
    isArenaStage2 = (roomType & BIT_ARENA_STAGE_2) != 0;
    isArenaStage3 = (roomType & BIT_ARENA_STAGE_3) != 0;
    isArenaStage4 = (roomType & BIT_ARENA_STAGE_4) != 0;
    isArenaStage5 = (roomType & BIT_ARENA_STAGE_5) != 0;
    isArenaStage6 = (roomType & BIT_ARENA_STAGE_6) != 0;
}

// Puts the type together from linkBits, the flags and the grid shape, without reading the roomType
// member. A flag changed by hand therefore shows up at once, and a bit of roomType that has no
// field here is missing from the result. With entries 0 and 2 set in a room two cells wide and no
// flag set, the result is 5 | BIT_WIDE.
int Room::getRoomType() const
{
    int type = 0;
    for (int bit = 0; bit < 8; ++bit) {
        if (linkBits[static_cast<std::size_t>(bit)]) {
            type |= 1 << bit;
        }
    }
    const std::pair<bool, int> flags[] = { { isShopRoom, BIT_SHOP }, { isTreasureRoom, BIT_TREASURE },
        { isBrightSkyRoom, BIT_BRIGHT_SKY }, { isRuinsRoom, BIT_RUINS }, { isBookPedestalRoom, BIT_BOOK_PEDESTAL },
        { isArenaStage1, BIT_ARENA_STAGE_1 }, { isArenaStage2, BIT_ARENA_STAGE_2 },
        { isArenaStage3, BIT_ARENA_STAGE_3 }, { isArenaStage4, BIT_ARENA_STAGE_4 },
        { isArenaStage5, BIT_ARENA_STAGE_5 }, { isArenaStage6, BIT_ARENA_STAGE_6 }, { gridWidth == 2, BIT_WIDE },
        { gridHeight == 2, BIT_TALL } };
    for (const auto& [set, bit] : flags) {
        if (set) {
            type |= bit;
        }
    }
    return type;
}

// Looks at linkBits alone, as countTypeBits does; a flag such as isShopRoom does not count by
// itself.
bool Room::hasAnyTypeBit() const
{
    return countTypeBits() > 0;
}

int Room::countTypeBits() const
{
    return static_cast<int>(std::count(linkBits.begin(), linkBits.end(), true));
}

// Counts everything that is not SOLID, so platforms, water and shop counters are included along
// with empty tiles.
int Room::countNonSolidTiles() const
{
    int count = 0;
    for (const std::vector<Tile>& column : tiles) {
        for (const Tile& tile : column) {
            count += tile.type != Tile::SOLID ? 1 : 0;
        }
    }
    return count;
}

// Only a midground index of exactly 0 counts; a negative index, which draws nothing, does not.
int Room::countEntranceTiles() const
{
    int count = 0;
    for (const std::vector<Tile>& column : tiles) {
        for (const Tile& tile : column) {
            count += tile.midground == 0 ? 1 : 0;
        }
    }
    return count;
}

// Picks a base by act and, in the four main acts, raises it with the floor. The branches have a
// fixed budget. The respawning flag matters in the third act only, where it replaces the floor
// formula by 0.5.
float Room::getMonsterBudget(unsigned floor, bool newGamePlus, bool respawning) const
{
    float budget = 0.f;
    switch (act) {
    case ACT_ONE:
        // The division is done on integers, so the budget rises every second floor: floors 2 and 3
        // both give 1.5, floor 4 gives 2.5.
        budget = static_cast<float>(floor / 2) + 0.5f;
        break;
    case ACT_TWO:
        // The comparison has to come before the subtraction, because floor is unsigned and floor -
        // 3 would wrap to a huge number on floors 0 to 2. Floor 5 gives 1.75 + 2 * 0.5 = 2.75. The
        // next two acts guard their subtraction in the same way.
        budget = 1.75f + (floor > 3 ? static_cast<float>(floor - 3) * 0.5f : 0.f);
        break;
    case ACT_THREE:
        budget = respawning ? 0.5f : 1.f + (floor > 6 ? static_cast<float>(floor - 6) * 0.5f : 0.f);
        break;
    case ACT_FOUR:
        // The fourth act starts on floor 9; an earlier floor gets the budget of floor 9.
        budget = 2.f + (floor > 9 ? static_cast<float>(floor - 9) * 0.33333334f : 0.f);
        break;
    case BRANCH_ONE:
    case BRANCH_FOUR:
        budget = 1.5f;
        break;
    case BRANCH_THREE:
    case BRANCH_TWO:
        budget = 1.f;
        break;
    default:
        budget = 0.f;
        break;
    }
    // The bonus is added to whatever the switch chose, so even an act that is not listed, with a
    // budget of 0, gives 0.5 in new game plus.
    return newGamePlus ? budget + 0.5f : budget;
}

// Draws the room with its top left cell at cell (gx, gy) of the level. Both are counted in single
// cells, not in whole rooms, so a room two cells wide at gx = 1 covers cells 1 and 2.
void Room::drawTiles(sf::RenderTarget& target, int gx, int gy, const std::array<bool, 5>& visibleLayers) const
{
    static const char* const sheets[5] = { "tiles-background.png", "tiles-farground.png", "tiles-midground.png",
        "tiles-foreground.png", "tiles-closeground.png" };
    // One sprite per layer is set up once and moved from tile to tile. A sheet that could not be
    // had leaves its sprite without a texture, and the loop below then skips that layer while the
    // others are still drawn.
    sf::Sprite sprites[5];
    for (int layer = 0; layer < 5; ++layer) {
        if (const sf::Texture* texture = ResourceManager::getTexture(sheets[layer])) {
            sprites[layer].setTexture(*texture);
        }
    }
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            const Tile& tile = tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
            const std::int16_t indices[5]
                = { tile.background, tile.farground, tile.midground, tile.foreground, tile.closeground };
            // Tiles to pixels: with cells 40 tiles wide, x = 3 and gx = 2 give (3 + 80) * 16 =
            // 1328.
            const sf::Vector2f position(static_cast<float>((x + gx * widthOfSingleRoom) * 16),
                static_cast<float>((y + gy * heightOfSingleRoom) * 16));
            // The layers of one tile are drawn from back to front, so a later layer covers an
            // earlier one. Tiles do not overlap each other, which is why finishing one tile before
            // the next gives the same picture as drawing layer by layer.
            for (int layer = 0; layer < 5; ++layer) {
                const int index = indices[layer];
                sf::Sprite& sprite = sprites[layer];
                if (index < 0 || !visibleLayers[static_cast<std::size_t>(layer)] || sprite.getTexture() == nullptr) {
                    continue;
                }
                // The index counts cells row by row, and the sheet's width decides how many make a
                // row. On a sheet 512 pixels wide there are 32 columns, so index 70 is column 6,
                // row 2, at pixel (96, 32). The minimum of 1 avoids a division by zero for a sheet
                // narrower than 16 pixels.
                const int columns = std::max(1, static_cast<int>(sprite.getTexture()->getSize().x / 16));
                sprite.setTextureRect(sf::IntRect((index % columns) * 16, (index / columns) * 16, 16, 16));
                sprite.setPosition(position);
                target.draw(sprite);
            }
        }
    }
}

// Makes a random word of seven lower-case letters, each chosen from the list of letters allowed
// after the one before. Nothing compares the result with uids already in use.
std::string Room::generateUid()
{
    // Which letters may follow each letter, so that uids are pronounceable.
    static const std::array<std::string, 26> successors = [] {
        std::array<std::string, 26> lists;
        const std::string vowelFollowers = "bcdfghjklmnpqrstvwxyz";
        const std::string consonantFollowers = "aeiouy";
        // Every letter first gets the consonant list, then the vowels and a few special letters
        // overwrite theirs, so the order of these steps matters. No list stays empty, which the
        // remainder by next.size() below depends on.
        for (char letter = 'a'; letter <= 'z'; ++letter) {
            lists[static_cast<std::size_t>(letter - 'a')] = consonantFollowers;
        }
        for (char letter : std::string("aeio")) {
            lists[static_cast<std::size_t>(letter - 'a')] = vowelFollowers;
        }
        lists['u' - 'a'] = "bcdefghjklmnpqrstvwxyz";
        lists['k' - 'a'] = "aeiou";
        lists['q' - 'a'] = "iouy";
        lists['s' - 'a'] = "aeiouyt";
        lists['y' - 'a'] = "aeoul";
        return lists;
    }();

    std::string result;
    char letter = static_cast<char>('a' + randomInt() % 26);
    result += letter;
    while (result.size() < 7) {
        const std::string& next = successors[static_cast<std::size_t>(letter - 'a')];
        letter = next[static_cast<std::size_t>(randomInt()) % next.size()];
        result += letter;
    }
    return result;
}

// ---- Reading a room record ---------------------------------------------------------------------------------

namespace {

// Whether a JSON number fits a float (JSON itself has no NaN or infinity; huge numbers do not fit).
bool fitsFloat(double number)
{
    // readVariable and readPosition test this before they cast, because converting a double beyond
    // the float range is undefined behaviour. 3e38 passes, 1e39 does not.
    return std::isfinite(number) && std::fabs(number) <= static_cast<double>(std::numeric_limits<float>::max());
}

// Passes the length along, so text with an embedded NUL character is not cut short.
std::string toString(const rapidjson::Value& value)
{
    return std::string(value.GetString(), value.GetStringLength());
}

// Reads one property value by its JSON kind; depth counts the enclosing lists and maps. False (with an ERROR
// line) when the value nests too deeply or holds a number that no float can hold.
bool readVariable(const rapidjson::Value& value, EntityVariable& variable, int depth, const std::string& roomUid)
{
    // The value of a property itself has depth 1 and the elements of a list in it depth 2. The
    // limit keeps a deeply nested record from using up the stack through recursion.
    if (depth > Room::MAX_VARIABLE_DEPTH) {
        LOG(L_ERROR) << "Room::load"
                     << ": room '" << roomUid << "': property '" << variable.name << "' nests more than "
                     << Room::MAX_VARIABLE_DEPTH << " levels deep";
        return false;
    }
    if (value.IsArray()) {
        variable.kind = EntityVariable::KIND_LIST;
        variable.list.reserve(value.Size());
        for (const rapidjson::Value& element : value.GetArray()) {
            // Elements of a list get no name of their own, so a message about one of them shows an
            // empty property name. The kind given here is a placeholder that the recursive call
            // replaces.
            EntityVariable item(EntityVariable::KIND_INT, 0);
            if (!readVariable(element, item, depth + 1, roomUid)) {
                return false;
            }
            variable.list.push_back(std::move(item));
        }
    } else if (value.IsObject()) {
        variable.kind = EntityVariable::KIND_MAP;
        for (const auto& member : value.GetObject()) {
            EntityVariable entry(EntityVariable::KIND_INT, 0);
            // The name is set before the recursion so that messages from inside can show it; it is
            // also the key in the map.
            entry.name = toString(member.name);
            if (!readVariable(member.value, entry, depth + 1, roomUid)) {
                return false;
            }
            // The first of equal names wins.
            variable.map.emplace(entry.name, std::move(entry));
        }
    } else if (value.IsString()) {
        variable.kind = EntityVariable::KIND_TEXT;
        variable.text = toString(value);
    } else if (value.IsBool()) {
        variable.kind = EntityVariable::KIND_BOOL;
        variable.setBool(value.GetBool());
    } else if (value.IsInt()) {
        variable.kind = EntityVariable::KIND_INT;
        // How a number is written decides its kind: RapidJSON holds 5 as an integer, which lands
        // here, and 5.0 as a double, which becomes KIND_FLOAT below.
        variable.setInt(value.GetInt());
    } else if (value.IsDouble()) {
        if (!fitsFloat(value.GetDouble())) {
            LOG(L_ERROR) << "Room::load"
                         << ": room '" << roomUid << "': property '" << variable.name
                         << "' holds a number out of range";
            return false;
        }
        variable.kind = EntityVariable::KIND_FLOAT;
        variable.setFloat(static_cast<float>(value.GetDouble()));
    } else {
        // null, or an integer outside the signed 32-bit range.
        variable.kind = EntityVariable::KIND_INT;
        variable.setInt(0);
    }
    return true;
}

// Accepts whole and fractional numbers alike. On failure out keeps its value, and the caller
// refuses the entity.
bool readPosition(const rapidjson::Value& value, float& out, const char* key, const std::string& roomUid)
{
    if (!value.IsNumber() || !fitsFloat(value.GetDouble())) {
        LOG(L_ERROR) << "Room::load"
                     << ": room '" << roomUid << "': entity member '" << key << "' is not a number in range";
        return false;
    }
    out = static_cast<float>(value.GetDouble());
    return true;
}

// Fills a location from one JSON object. The keys type, uid, x, y and links have fields of their
// own; any other key becomes a variable, in the order of the record. False makes load refuse the
// whole record, not just this entity.
bool readEntity(const rapidjson::Value& object, EntityLocation& location, const std::string& roomUid)
{
    if (!object.IsObject()) {
        LOG(L_ERROR) << "Room::load"
                     << ": room '" << roomUid << "': an entity is not an object";
        return false;
    }
    // Only the type is required. A missing x or y stays 0, and a missing uid or links list leaves
    // that field as it was.
    bool hasType = false;
    location.x = 0.f;
    location.y = 0.f;
    for (const auto& member : object.GetObject()) {
        const std::string key = toString(member.name);
        const rapidjson::Value& value = member.value;
        if (key == "type" || key == "uid") {
            if (!value.IsString()) {
                LOG(L_ERROR) << "Room::load"
                             << ": room '" << roomUid << "': entity member '" << key << "' is not a string";
                return false;
            }
            (key == "type" ? location.type : location.uid) = toString(value);
            hasType = hasType || key == "type";
        } else if (key == "x") {
            if (!readPosition(value, location.x, "x", roomUid)) {
                return false;
            }
        } else if (key == "y") {
            if (!readPosition(value, location.y, "y", roomUid)) {
                return false;
            }
        } else if (key == "links") {
            if (!value.IsArray()) {
                LOG(L_ERROR) << "Room::load"
                             << " Found 'links' member in EntityLocation, but not a valid array.";
                // A faulty links member is milder than the other errors: it is logged and the
                // entity is kept without those links.
                continue;
            }
            for (const rapidjson::Value& link : value.GetArray()) {
                if (link.IsString()) {
                    location.links.push_back(toString(link));
                } else {
                    LOG(L_WARNING) << "Room::load"
                                   << ": room '" << roomUid << "': a link is not a string; skipped";
                }
            }
        } else {
            // A property's value starts at depth 1, the level from which readVariable counts
            // towards its limit.
            EntityVariable variable(EntityVariable::KIND_INT, 0);
            variable.name = key;
            if (!readVariable(value, variable, 1, roomUid)) {
                return false;
            }
            location.variables.push_back(std::move(variable));
        }
    }
    if (!hasType) {
        LOG(L_ERROR) << "Room::load"
                     << ": room '" << roomUid << "': an entity has no 'type'";
        return false;
    }
    return true;
}

// An optional string member: absent keeps target; not a string refuses the record.
bool readOptionalString(
    const rapidjson::Value& record, const char* key, std::string& target, const std::string& roomUid)
{
    const auto member = record.FindMember(key);
    if (member == record.MemberEnd()) {
        return true;
    }
    if (!member->value.IsString()) {
        LOG(L_ERROR) << "Room::load"
                     << ": room '" << roomUid << "': '" << key << "' is not a string";
        return false;
    }
    target = toString(member->value);
    return true;
}

// Only a JSON true counts. An absent key, 1 or "true" all give false, without a message.
bool readFlag(const rapidjson::Value& record, const char* key)
{
    const auto member = record.FindMember(key);
    return member != record.MemberEnd() && member->value.IsTrue();
}

} // namespace

// Reads a room from its JSON record; the type comes from the caller, not from the record. On false
// the room is unchanged and the reason is in the log. Members that must not carry over from the
// earlier content are reset first, while name, worldNextRoom and uid keep their old value when the
// record does not give them.
bool Room::load(const rapidjson::Value& record, int type)
{
    if (!record.IsObject()) {
        LOG(L_ERROR) << "Room::load"
                     << ": a room record is not an object";
        return false;
    }
    // Everything is read into a copy, so a refused record leaves this room as it was.
    Room staged(*this);
    staged.roomType = type;
    const int wantedHigh = (type & BIT_TALL) != 0 ? 2 : 1;
    const int wantedWide = (type & BIT_WIDE) != 0 ? 2 : 1;
    // The grid is rebuilt only when the type asks for another shape. Otherwise the copied tiles
    // remain, and rows that the record leaves out or leaves empty keep what the room held before.
    if (wantedHigh != staged.gridHeight || wantedWide != staged.gridWidth) {
        staged.gridHeight = wantedHigh;
        staged.gridWidth = wantedWide;
        staged.width = staged.gridWidth * staged.widthOfSingleRoom;
        staged.height = staged.gridHeight * staged.heightOfSingleRoom;
        // Has to follow the new width and height, from which it sizes the grid.
        staged.resetTiles();
    }
    for (int bit = 0; bit < 8; ++bit) {
        staged.linkBits[static_cast<std::size_t>(bit)] = (type & (1 << bit)) != 0;
    }

    // Read before the other members because their messages name the room by it. A uid that is not
    // a string is passed over and the old one stays.
    const auto uidMember = record.FindMember("uid");
    if (uidMember != record.MemberEnd() && uidMember->value.IsString()) {
        staged.uid = toString(uidMember->value);
    }
    const std::string& roomUid = staged.uid;
    if (!readOptionalString(record, "name", staged.name, roomUid)
        || !readOptionalString(record, "worldNextRoom", staged.worldNextRoom, roomUid)) {
        return false;
    }
    staged.worldFirstRoom = readFlag(record, "worldFirstRoom");
    staged.worldBrightSkyRoom = readFlag(record, "worldBrightSkyRoom");
    staged.worldBrightSidesRoom = readFlag(record, "worldBrightSidesRoom");
    staged.worldHasTrees = readFlag(record, "worldHasTrees");

    // Set to the default first, so a record without the member does not inherit the sky of the
    // earlier content. The same is done for gravity and music below.
    staged.worldSkyType = 0;
    const auto skyMember = record.FindMember("worldSkyType");
    if (skyMember != record.MemberEnd()) {
        if (!skyMember->value.IsInt() || skyMember->value.GetInt() < 0 || skyMember->value.GetInt() > 5) {
            LOG(L_ERROR) << "Room::load"
                         << ": room '" << roomUid << "': 'worldSkyType' is not a sky from 0 to 5";
            return false;
        }
        staged.worldSkyType = skyMember->value.GetInt();
    }
    staged.worldGravity = DEFAULT_GRAVITY;
    const auto gravityMember = record.FindMember("worldGravity");
    if (gravityMember != record.MemberEnd()) {
        // The record gives gravity in thousandths as a whole number, so 160 means 0.16. Written as
        // 160.0 it would be a double and be refused.
        if (!gravityMember->value.IsInt()) {
            LOG(L_ERROR) << "Room::load"
                         << ": room '" << roomUid << "': 'worldGravity' is not an integer";
            return false;
        }
        // In double arithmetic, so that 160 reads back as exactly the default.
        staged.worldGravity = static_cast<float>(gravityMember->value.GetInt() * 0.001);
    }
    // readOptionalString leaves its target alone when the key is absent, so both names are cleared
    // beforehand to make a missing key mean no music.
    staged.worldMusic.clear();
    staged.worldBossMusic.clear();
    if (!readOptionalString(record, "worldMusic", staged.worldMusic, roomUid)
        || !readOptionalString(record, "worldBossMusic", staged.worldBossMusic, roomUid)) {
        return false;
    }

    // Tiles: at most height rows of exactly six numbers per column (an empty row is skipped).
    const auto tilesMember = record.FindMember("tiles");
    if (tilesMember == record.MemberEnd() || !tilesMember->value.IsArray()) {
        LOG(L_ERROR) << "Room::load"
                     << ": room '" << roomUid << "' has no 'tiles' array";
        return false;
    }
    const rapidjson::Value& rows = tilesMember->value;
    // Fewer rows than the room's height are fine, but more would index past the end of the columns
    // when the tiles are stored.
    if (rows.Size() > static_cast<rapidjson::SizeType>(staged.height)) {
        LOG(L_ERROR) << "Room::load"
                     << ": room '" << roomUid << "' has " << rows.Size() << " tile rows; at most " << staged.height
                     << " fit";
        return false;
    }
    std::vector<EntityLocation> legacyEntities;
    // Six numbers per tile: the type, then the five layers from background to closeground. A room
    // 40 tiles wide needs 240 in each row that is not empty.
    const rapidjson::SizeType rowLength = static_cast<rapidjson::SizeType>(6 * staged.width);
    for (rapidjson::SizeType y = 0; y < rows.Size(); ++y) {
        const rapidjson::Value& row = rows[y];
        if (!row.IsArray()) {
            LOG(L_ERROR) << "Room::load"
                         << ": room '" << roomUid << "': tile row " << y << " is not an array";
            return false;
        }
        if (row.Empty()) {
            continue;
        }
        if (row.Size() != rowLength) {
            LOG(L_ERROR) << "Room::load"
                         << ": room '" << roomUid << "': tile row " << y << " has " << row.Size()
                         << " numbers; expected " << rowLength;
            return false;
        }
        // The complete row is checked before any of it is stored, so the GetInt calls below only
        // meet integers in range.
        for (rapidjson::SizeType i = 0; i < rowLength; ++i) {
            const rapidjson::Value& number = row[i];
            // The type is a byte and the layers 16-bit values; either signedness is accepted.
            const bool isType = i % 6 == 0;
            const int low = isType ? -128 : -32768;
            const int high = isType ? 255 : 65535;
            if (!number.IsInt() || number.GetInt() < low || number.GetInt() > high) {
                LOG(L_ERROR) << "Room::load"
                             << ": room '" << roomUid << "': tile row " << y << ", value " << i
                             << " is not an integer from " << low << " to " << high;
                return false;
            }
        }
        for (int x = 0; x < staged.width; ++x) {
            const rapidjson::SizeType at = static_cast<rapidjson::SizeType>(6 * x);
            Tile& tile = staged.tiles[static_cast<std::size_t>(x)][y];
            // The masks bring both ways of writing a value together: a type of -1 or 255 is stored
            // as 255, and a layer index of -1 or 65535 as -1.
            tile.type = static_cast<std::uint8_t>(row[at].GetInt() & 0xFF);
            tile.background = static_cast<std::int16_t>(row[at + 1].GetInt() & 0xFFFF);
            tile.farground = static_cast<std::int16_t>(row[at + 2].GetInt() & 0xFFFF);
            tile.midground = static_cast<std::int16_t>(row[at + 3].GetInt() & 0xFFFF);
            tile.foreground = static_cast<std::int16_t>(row[at + 4].GetInt() & 0xFFFF);
            tile.closeground = static_cast<std::int16_t>(row[at + 5].GetInt() & 0xFFFF);
            // Old rooms stored spikes, chests and dart traps as tile types.
            const float px = static_cast<float>(16 * x);
            const float py = static_cast<float>(16 * y);
            // Each old type is turned into an entity at the tile's pixel position plus a tile type
            // that still exists: EMPTY under spikes and chests, SOLID for a dart trap, which stays
            // part of the wall. A 5 at column 3, row 2 gives a chest at (53, 32), the 5 extra
            // pixels moving it right within its tile.
            if (tile.type == 4) {
                tile.type = Tile::EMPTY;
                legacyEntities.emplace_back("Spikes", px, py);
            } else if (tile.type == 5) {
                tile.type = Tile::EMPTY;
                legacyEntities.emplace_back("Chest", px + 5.f, py);
            } else if (tile.type == 7) {
                tile.type = Tile::SOLID;
                legacyEntities.emplace_back("DartTrap", px, py);
            }
        }
    }
    // These locations have no uid in the record, so theirs is left empty. They come before the
    // record's own entities, and both are added behind the locations the room already had.
    for (EntityLocation& location : legacyEntities) {
        location.uid.clear();
        staged.entityLocations.push_back(std::move(location));
    }

    // A record without entities is valid, but a member of the wrong kind or a single faulty entity
    // refuses the whole record.
    const auto entitiesMember = record.FindMember("entities");
    if (entitiesMember != record.MemberEnd()) {
        if (!entitiesMember->value.IsArray()) {
            LOG(L_ERROR) << "Room::load"
                         << ": room '" << roomUid << "': 'entities' is not an array";
            return false;
        }
        for (const rapidjson::Value& object : entitiesMember->value.GetArray()) {
            EntityLocation location;
            if (!readEntity(object, location, roomUid)) {
                return false;
            }
            staged.entityLocations.push_back(std::move(location));
        }
    }

    *this = std::move(staged);
    return true;
}
