#include "rooms/RoomAuthor.h"

#include "level/Condition.h"
#include "level/EntityLocation.h"
#include "level/Room.h"
#include "level/Tile.h"
#include "level/Trigger.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

// The tutorial: one cave, a course from left to right that teaches one move per stretch. The party arrives at
// the entrance marker on the left, walks past a sign, hops a step and a pit, catches a ledge, climbs a ladder to
// a shelf with a chest, drops through a plank floor, swims a pool, passes a shop and climbs to the exit marker
// on the right. Triggers over each stretch show the hover text that explains it; others watch what the player
// carries and does (a sword in hand, a bow and arrows, a learned book, affinity points, gold, the shopkeeper's
// temper). The course is drawn at fixed places from the bottom-left corner; a larger cell only adds rock above
// and a longer walk to the exit.

namespace roomauthor {

namespace {

using Spot = std::pair<int, int>;

// Midground indices (the editor derives the tile types from them).
constexpr std::int16_t MID_ENTRANCE = 0;
constexpr std::int16_t MID_EXIT = 1;
constexpr std::int16_t CAVE_ROCK = 16;
constexpr std::int16_t SHOP_STONE = 24;
// Scenery of the layers that do not collide.
constexpr std::int16_t CAVE_BACKDROP = 16;
constexpr std::int16_t BACK_POST = 38;
constexpr std::int16_t FORE_RUBBLE = 15;
constexpr std::int16_t FORE_TUFT = 7;

// The course's own size; a larger cell keeps it in its bottom-left corner.
constexpr int COURSE_W = 80;
constexpr int COURSE_H = 24;

// Item kinds lying on the way (the sword and the bow the conditions look for).
constexpr std::int32_t ITEM_BROAD_SWORD = Trigger::ITEM_BROAD_SWORD;
constexpr std::int32_t ITEM_SHORT_BOW = Trigger::ITEM_SHORT_BOW;

// Course places, in course tiles (x from the left, y from the course's top row).
constexpr Spot ENTRANCE { 2, 19 };
constexpr int EXIT_FROM_RIGHT = 4; // the exit marker's column, counted from the right edge
constexpr int WALKWAY_ROW = 13; // where the party stands on the last stretch
constexpr Spot COUNTER { 58, 19 };
constexpr int LADDER_UP_SHELF = 29;
constexpr int LADDER_UP_WALKWAY = 55;

Condition leaf(int type, bool negation = false)
{
    Condition condition;
    condition.type = type;
    condition.negation = negation;
    return condition;
}

// Touching the player and every given test.
Condition playerAnd(std::vector<Condition> tests)
{
    Condition condition;
    condition.type = Condition::AND;
    condition.subConditions.push_back(leaf(Condition::TOUCHING_PLAYER));
    for (Condition& test : tests)
        condition.subConditions.push_back(std::move(test));
    return condition;
}

Condition anyOf(std::vector<Condition> tests)
{
    Condition condition;
    condition.type = Condition::OR;
    condition.subConditions = std::move(tests);
    return condition;
}

class Course {
public:
    Course(int width, int height)
        : w(width)
        , h(height)
        , dy(height - COURSE_H)
        , types(static_cast<std::size_t>(width * height), Tile::SOLID)
    {
    }

    int w;
    int h;
    int dy; // rows of rock above the course in a taller cell
    std::vector<std::uint8_t> types; // row-major tile types
    std::map<Spot, std::int16_t> mids; // midground of the free tiles that carry one
    std::set<int> shopColumns;
    std::vector<EntityLocation> entities;

    void set(int x, int y, std::uint8_t type, std::int16_t mid = MID_EMPTY)
    {
        y += dy;
        if (x < 0 || y < 0 || x >= w || y >= h)
            return;
        types[static_cast<std::size_t>(y * w + x)] = type;
        if (mid != MID_EMPTY)
            mids[{ x, y }] = mid;
        else
            mids.erase({ x, y });
    }
    // Clears x0..x1 in rows y0..y1 (course rows).
    void carve(int x0, int x1, int y0, int y1)
    {
        for (int x = x0; x <= x1; ++x)
            for (int y = y0; y <= y1; ++y)
                set(x, y, Tile::EMPTY);
    }
    void fill(int x0, int x1, int y0, int y1, std::uint8_t type, std::int16_t mid = MID_EMPTY)
    {
        for (int x = x0; x <= x1; ++x)
            for (int y = y0; y <= y1; ++y)
                set(x, y, type, mid);
    }

    std::string nextUid(const char* what) { return std::string("tut-") + what + "-" + std::to_string(++uids); }

    // A hover text three tiles above the party's feet at a course tile; its uid.
    std::string hoverText(int x, int footRow, const std::string& text)
    {
        EntityLocation location("HoverText", 16.f * static_cast<float>(x), 16.f * static_cast<float>(footRow + dy - 3));
        location.uid = nextUid("text");
        location.variables.emplace_back("w", std::int32_t(16));
        location.variables.emplace_back("h", std::int32_t(16));
        location.variables.emplace_back("text", text);
        entities.push_back(location);
        return location.uid;
    }
    // A trigger over course columns x0..x1 and rows y0..y1 that shows a new hover text while its condition holds.
    void teach(int x0, int x1, int y0, int y1, Condition condition, int textX, int textFoot, const std::string& text)
    {
        const std::string textUid = hoverText(textX, textFoot, text);
        EntityLocation location("Trigger", 16.f * static_cast<float>(x0), 16.f * static_cast<float>(y0 + dy));
        location.uid = nextUid("trigger");
        location.links.push_back(textUid);
        location.variables.emplace_back("w", std::int32_t(16 * (x1 - x0 + 1)));
        location.variables.emplace_back("h", std::int32_t(16 * (y1 - y0 + 1)));
        location.variables.push_back(Trigger::writeCondition(condition, "condition"));
        entities.push_back(location);
    }
    // An object standing on the floor at a course tile.
    EntityLocation& stand(const char* type, int x, int footRow, float shiftX = 0.f)
    {
        entities.emplace_back(type, 16.f * static_cast<float>(x) + shiftX, 16.f * static_cast<float>(footRow + dy));
        return entities.back();
    }

private:
    int uids = 0;
};

} // namespace

Room drawTutorialRoom(int width, int height)
{
    const int w = std::max(width, COURSE_W);
    const int h = std::max(height, COURSE_H);
    Course c(w, h);
    const int exitX = w - EXIT_FROM_RIGHT;

    // The walk: a level floor from the entrance (standing row 19).
    c.carve(1, 11, 4, 19);
    c.carve(3, 7, 3, 3); // a hollow in the roof
    // The jump: a two-row step, a pit two deep and two wide, the step again.
    c.carve(12, 19, 5, 17);
    c.carve(16, 17, 18, 19);
    // The ledge: two rows up onto the next stretch (standing row 15).
    c.carve(20, 28, 5, 15);
    // The ladder up to the shelf (standing row 9), the chest and the bow on it.
    c.carve(29, 36, 5, 9);
    c.fill(LADDER_UP_SHELF, LADDER_UP_SHELF, 9, 15, LADDER, MID_LADDER);
    // The planks: the shelf runs on as a plank floor against a wall, over a lower hall (standing row 19).
    c.carve(37, 44, 5, 19);
    c.fill(37, 44, 10, 10, Tile::PLATFORM, MID_PLATFORM);
    c.carve(45, 46, 11, 19);
    // The pool: three rows of water sunk into the hall floor.
    c.carve(47, 53, 9, 19);
    c.fill(47, 53, 20, 22, Tile::WATER, MID_WATER);
    // The shop hall: the counter on the floor, a ladder and a plank deck up to the walkway (standing row 13).
    c.carve(46, 60, 9, 19);
    c.fill(LADDER_UP_WALKWAY, LADDER_UP_WALKWAY, WALKWAY_ROW, 19, LADDER, MID_LADDER);
    c.fill(56, 60, WALKWAY_ROW + 1, WALKWAY_ROW + 1, Tile::PLATFORM, MID_PLATFORM);
    c.set(COUNTER.first, COUNTER.second, Tile::SHOP_COUNTER, MID_SHOP);
    // The goods lie behind the shop door (three tiles right of the counter, under rock), in a closed chamber.
    c.carve(COUNTER.first + 3, COUNTER.first + 3, COUNTER.second, COUNTER.second);
    c.carve(COUNTER.first + 4, COUNTER.first + 9, 17, 19);
    for (int x = COUNTER.first + 3; x <= COUNTER.first + 10; ++x)
        c.shopColumns.insert(x);
    // The walkway over the shop to the exit.
    c.carve(61, w - 2, 9, WALKWAY_ROW);
    // The cave's look: a roof that hangs lower here and there over the first stretches (always six rows clear
    // above the floor), a mound on the first floor, and stalactites over the hall and the walkway.
    constexpr int ROOF_BUMPS[29]
        = { 0, 2, 1, 0, 0, 0, 1, 2, 3, 2, 1, 0, 1, 3, 4, 3, 1, 0, 2, 1, 2, 1, 0, 1, 2, 1, 0, 1, 2 };
    for (int x = 1; x <= 28; ++x) {
        int top = 0;
        while (top < COURSE_H && c.types[static_cast<std::size_t>((top + c.dy) * w + x)] == Tile::SOLID)
            ++top;
        // The row the party stands in: the first floor, the step and pit, then the ledge stretch.
        const int floorRow = x <= 11 ? 19 : (x == 16 || x == 17) ? 19 : x <= 19 ? 17 : 15;
        for (int y = top; y < top + ROOF_BUMPS[x] && y <= floorRow - 7; ++y)
            c.set(x, y, Tile::SOLID);
    }
    c.fill(8, 9, 19, 19, Tile::SOLID);
    for (int x : { 48, 51, 64, 67, 75 })
        c.set(x, 9, Tile::SOLID);
    c.set(ENTRANCE.first, ENTRANCE.second, Tile::EMPTY, MID_ENTRANCE);
    c.set(exitX, WALKWAY_ROW, Tile::EMPTY, MID_EXIT);

    // What each stretch teaches, one label at a time: the stretches of the labels that name a place do not
    // overlap, and labels that share a stretch ask for tests that cannot hold together. Each label names the key
    // of the action the game takes there, and stands three rows over the floor the party walks there (in sight
    // above the player's head).
    const int T = Condition::TOUCHING_PLAYER;
    // The sign's own text (shown when it is read) stands above the walking lesson, whose stretch the sign is in.
    const std::string signText
        = c.hoverText(5, 17, "Deep caves lie below. Learn to move before you go down.\nRead a sign with @EX.");
    EntityLocation& sign = c.stand("Sign", 6, 19);
    sign.uid = c.nextUid("sign"); // the room resolves the links of entities with a uid
    sign.variables.emplace_back("spriteIndex", std::int32_t(0));
    sign.links.push_back(signText);
    c.teach(1, 7, 4, 19, leaf(T), 1, 19, "Walk with @LE and @RI. Hold @WA to walk slowly.");
    // The sword: picked up from the floor (down), then swung (melee) on the same stretch.
    c.stand("Item", 10, 19).variables.emplace_back("itemType", ITEM_BROAD_SWORD);
    c.teach(9, 11, 17, 19, playerAnd({ leaf(Condition::TOUCHING_DROPPED_ITEM) }), 8, 19, "Pick up the sword with @DO.");
    c.teach(9, 11, 17, 19,
        playerAnd({ leaf(Condition::TUTORIAL_PLAYER_EQUIPPED_SWORD), leaf(Condition::TOUCHING_DROPPED_ITEM, true) }), 8,
        19, "Swing your sword with @AT.");
    c.teach(12, 17, 5, 19, leaf(T), 12, 17, "Jump with @JU. Hold it to jump higher.");
    c.teach(18, 22, 12, 17, playerAnd({ leaf(Condition::PLAYER_HANGING, true) }), 17, 17,
        "Jump at a ledge to catch hold of it.");
    c.teach(18, 22, 12, 17, playerAnd({ leaf(Condition::PLAYER_HANGING) }), 17, 15,
        "Climb up with @UP, or let go with @DO.");
    c.teach(26, 30, 8, 15, leaf(T), 24, 15, "Climb the ladder with @UP and @DO.");
    // A chest opens with up, as every chest of the floors does.
    c.stand("Chest", 32, 9, 5.f).variables.emplace_back("chestType", std::int32_t(0));
    c.teach(31, 33, 7, 9, playerAnd({ leaf(Condition::TOUCHING_CHEST_CLOSED) }), 30, 9, "Open the chest with @UP.");
    c.stand("Item", 35, 9).variables.emplace_back("itemType", ITEM_SHORT_BOW);
    c.teach(34, 36, 5, 9,
        playerAnd({ anyOf({ leaf(Condition::TUTORIAL_PLAYER_HAS_BOW), leaf(Condition::TUTORIAL_PLAYER_EQUIPPED_BOW) }),
            leaf(Condition::TUTORIAL_PLAYER_HAS_ARROWS, true) }),
        33, 9, "A bow needs arrows. The shop sells them.");
    c.teach(37, 44, 7, 9, leaf(T), 37, 9, "Hold @DO and press @JU to drop through the planks.");
    // The hall under the planks: the affinity points first, then the spell learned from the chest's book.
    c.teach(37, 45, 11, 19, playerAnd({ leaf(Condition::TUTORIAL_PLAYER_HAS_AFFINITYPOINTS) }), 37, 19,
        "You have affinity points to spend. Open the menu with @ME.");
    c.teach(37, 45, 11, 19,
        playerAnd({ leaf(Condition::TUTORIAL_PLAYER_LEARNED_BOOK),
            leaf(Condition::TUTORIAL_PLAYER_HAS_AFFINITYPOINTS, true) }),
        37, 19, "Cast the spell you learned with @SK.");
    c.teach(46, 53, 11, 22, leaf(T), 46, 19, "Swim with @JU. Do not stay under for too long.");
    // The shop: the gold on the way to it; at the counter shopping starts with interact, left and right choose,
    // melee buys.
    const auto shopOpen = [] {
        return playerAnd(
            { leaf(Condition::TUTORIAL_SHOPKEEPER_ALIVE), leaf(Condition::TUTORIAL_SHOPKEEPER_ANGRY, true) });
    };
    Condition goldOnTheWay = shopOpen();
    goldOnTheWay.subConditions.push_back(leaf(Condition::TUTORIAL_PLAYER_HAS_GOLD));
    c.teach(54, 56, 15, 19, goldOnTheWay, 53, 19, "You carry gold. Spend it here.");
    c.teach(
        57, 60, 15, 19, shopOpen(), 54, 19, "Shop at the counter with @EX.\nChoose with @LE and @RI, buy with @AT.");
    c.teach(54, 67, 15, 19, playerAnd({ leaf(Condition::TUTORIAL_SHOPKEEPER_ANGRY) }), 53, 19,
        "Thieves are not welcome here!");
    // The walkway: the bow bought arrows, then the way down.
    c.teach(61, exitX - 9, 9, WALKWAY_ROW,
        playerAnd({ leaf(Condition::TUTORIAL_PLAYER_EQUIPPED_BOW), leaf(Condition::TUTORIAL_PLAYER_HAS_ARROWS) }), 60,
        WALKWAY_ROW, "Shoot with @RA.");
    c.teach(exitX - 8, exitX - 3, 9, WALKWAY_ROW, playerAnd({ leaf(Condition::TUTORIAL_PLAYER_MAX_HP) }), exitX - 9,
        WALKWAY_ROW, "You are rested and ready.");
    c.teach(exitX - 2, w - 2, 9, WALKWAY_ROW, leaf(T), exitX - 6, WALKWAY_ROW,
        "The way down lies ahead. Take it when you are ready.");

    Room room(TUTORIAL_ACT, 0, 1, 1, w, h);
    room.roomType = 0;
    const auto typeAt = [&](int x, int y) {
        return (x < 0 || y < 0 || x >= w || y >= h) ? Tile::SOLID : c.types[static_cast<std::size_t>(y * w + x)];
    };
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            Tile& tile = room.tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
            tile.type = typeAt(x, y);
            const auto mid = c.mids.find({ x, y });
            if (mid != c.mids.end())
                tile.midground = mid->second;
            else if (tile.type == Tile::SOLID)
                tile.midground = c.shopColumns.count(x) != 0 && y >= c.dy + WALKWAY_ROW + 1 ? SHOP_STONE : CAVE_ROCK;
            else
                tile.midground = MID_EMPTY;
            tile.background = tile.type == Tile::SOLID ? -1 : CAVE_BACKDROP;
        }
    }
    // Scenery: posts holding up the shop's deck, rubble and moss along the floors (every few columns, by a
    // fixed pattern so every build draws the same room).
    for (int x : { 56, 60 }) {
        for (int y = c.dy + WALKWAY_ROW + 2; y <= c.dy + 19; ++y)
            room.tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)].background = BACK_POST;
    }
    for (int x = 1; x + 1 < w; ++x) {
        for (int y = 1; y + 1 < h; ++y) {
            Tile& tile = room.tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
            if (tile.type == Tile::EMPTY && tile.midground == MID_EMPTY && typeAt(x, y + 1) == Tile::SOLID
                && (x * 7 + y * 3) % 5 == 0)
                tile.foreground = (x % 3 == 0) ? FORE_TUFT : FORE_RUBBLE;
        }
    }
    room.entityLocations = std::move(c.entities);
    return room;
}

std::vector<std::string> checkTutorialRoom(const Room& room, int width, int height)
{
    std::vector<std::string> problems;
    const auto finish = [&]() {
        for (std::string& problem : problems)
            problem = "tutorial room " + (room.uid.empty() ? std::string("(no uid)") : room.uid) + ": " + problem;
        return problems;
    };
    if (width < COURSE_W || height < COURSE_H) {
        problems.push_back("the act is smaller than " + std::to_string(COURSE_W) + " x " + std::to_string(COURSE_H)
            + " tiles per room");
        return finish();
    }
    if (room.width != width || room.height != height || room.getCellsWide() != 1 || room.getCellsHigh() != 1
        || room.act != TUTORIAL_ACT || room.roomType != 0) {
        problems.push_back("is not one type-0 cell of the act's size");
        return finish();
    }
    const int w = room.width;
    const int h = room.height;
    const auto typeAt = [&](int x, int y) {
        const Tile* tile = room.getTile(x, y);
        return tile == nullptr ? Tile::SOLID : tile->type;
    };
    const auto solid = [&](int x, int y) { return typeAt(x, y) == Tile::SOLID; };

    // Tile types against their midground, and the markers.
    Room painted(room);
    std::vector<Spot> entrances;
    std::vector<Spot> exits;
    std::vector<Spot> counters;
    bool typesAgree = true;
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            const std::int16_t mid = room.tiles[x][y].midground;
            painted.setTileLayerIndex(x, y, mid, 2);
            if (typesAgree && painted.tiles[x][y].type != room.tiles[x][y].type) {
                problems.push_back("tile (" + std::to_string(x) + "," + std::to_string(y)
                    + ") has a type its midground does not give");
                typesAgree = false;
            }
            if (mid == MID_ENTRANCE)
                entrances.emplace_back(x, y);
            else if (mid == MID_EXIT)
                exits.emplace_back(x, y);
            if (typeAt(x, y) == Tile::SHOP_COUNTER)
                counters.emplace_back(x, y);
        }
    }
    if (entrances.size() != 1 || exits.size() != 1) {
        problems.push_back("needs one entrance marker and one exit marker");
        return finish();
    }
    const Spot entrance = entrances.front();
    const Spot exit = exits.front();
    if (entrance.first >= w / 4 || exit.first < w - w / 4)
        problems.push_back("the entrance marker is not at the left or the exit marker not at the right");
    for (const Spot& marker : { entrance, exit }) {
        if (marker.first < 1 || marker.first > w - 2 || marker.second < 1 || !solid(marker.first, marker.second + 1))
            problems.push_back("a marker at (" + std::to_string(marker.first) + "," + std::to_string(marker.second)
                + ") does not stand on the floor inside the border");
    }

    // The walk: from the entrance every place to stand is reached, the exit among them, and the exit is reached
    // again from every place (nothing strands the party).
    const RoomReach reach = walkRoom(room, entrance.first, entrance.second, false);
    const std::set<Spot> places(reach.places.begin(), reach.places.end());
    if (places.count(exit) == 0)
        problems.push_back("the walk from the entrance does not reach the exit");
    int unreached = 0;
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y + 1 < h; ++y) {
            if (typeAt(x, y) == Tile::EMPTY && solid(x, y + 1) && places.count({ x, y }) == 0)
                ++unreached;
        }
    }
    if (unreached > 0)
        problems.push_back(std::to_string(unreached) + " places to stand cannot be reached from the entrance");
    int stranded = 0;
    if (places.count(exit) != 0) {
        for (const Spot& place : places) {
            const RoomReach back = walkRoom(room, place.first, place.second, false);
            if (!std::binary_search(back.places.begin(), back.places.end(), exit))
                ++stranded;
        }
    }
    if (stranded > 0)
        problems.push_back(std::to_string(stranded) + " places do not lead back to the exit");

    // What the course teaches: a ladder, a plank floor, water and the shop on the way.
    const auto anyTile = [&](std::uint8_t type) {
        for (const Spot& place : places)
            if (typeAt(place.first, place.second) == type || typeAt(place.first, place.second + 1) == type)
                return true;
        return false;
    };
    if (!anyTile(LADDER) || !anyTile(Tile::PLATFORM) || !anyTile(Tile::WATER))
        problems.push_back("the walk meets no ladder, plank floor or water");
    if (counters.size() != 1) {
        problems.push_back("needs one shop counter");
    } else {
        const auto [cx, cy] = counters.front();
        const int doorX = cx + 3;
        if (room.tiles[cx][cy].midground != MID_SHOP || !solid(cx, cy + 1) || places.count({ cx, cy }) == 0)
            problems.push_back("the shop counter is not on reachable floor with the keeper's side to the right");
        // With the door shut (its tile solid) the goods beyond it are closed off from the counter.
        const Spot goods { doorX + 1, cy };
        std::set<Spot> seen { { cx, cy } };
        std::deque<Spot> queue { { cx, cy } };
        while (!queue.empty() && seen.count(goods) == 0) {
            const auto [x, y] = queue.front();
            queue.pop_front();
            for (const Spot& next : { Spot { x - 1, y }, Spot { x + 1, y }, Spot { x, y - 1 }, Spot { x, y + 1 } }) {
                if (next != Spot { doorX, cy } && !solid(next.first, next.second) && next.second >= 0
                    && seen.insert(next).second)
                    queue.push_back(next);
            }
        }
        const bool guarded = typeAt(doorX, cy) == Tile::EMPTY && solid(doorX, cy - 1) && seen.count(goods) == 0;
        if (!guarded || places.count(goods) == 0)
            problems.push_back("the shop door is not the only way to reachable goods");
    }

    // The scripting: every trigger and sign shows hover texts of this room, every hover text is shown by one,
    // each trigger can be touched on the walk, and the conditions watch all that the tutorial asks of the party.
    std::map<std::string, const EntityLocation*> texts;
    for (const EntityLocation& location : room.entityLocations) {
        if (location.type == "HoverText") {
            const EntityVariable* text = location.findVariable("text");
            if (text == nullptr || text->text.empty())
                problems.push_back("hover text " + location.uid + " has no text");
            texts.emplace(location.uid, &location);
        }
    }
    std::set<std::string> shown;
    std::set<int> conditionTypes;
    const std::function<void(const Condition&)> collect = [&](const Condition& condition) {
        conditionTypes.insert(condition.type);
        for (const Condition& sub : condition.subConditions)
            collect(sub);
    };
    int triggers = 0;
    for (const EntityLocation& location : room.entityLocations) {
        const int x = static_cast<int>(location.x) / 16;
        const int y = static_cast<int>(location.y) / 16;
        if (location.x < 0.f || location.y < 0.f || x >= w || y >= h) {
            problems.push_back(location.type + " " + location.uid + " lies outside the room");
            continue;
        }
        if (location.type == "Trigger" || location.type == "Sign") {
            for (const std::string& link : location.links) {
                if (texts.count(link) == 0)
                    problems.push_back(
                        location.type + " " + location.uid + " links to " + link + ", no hover text of the room");
                shown.insert(link);
            }
        }
        if (location.type == "Trigger") {
            ++triggers;
            const EntityVariable* stored = location.findVariable("condition");
            const EntityVariable* tw = location.findVariable("w");
            const EntityVariable* th = location.findVariable("h");
            if (stored == nullptr || tw == nullptr || th == nullptr || location.links.empty()) {
                problems.push_back("trigger " + location.uid + " lacks its size, condition or hover text");
                continue;
            }
            Condition condition;
            Trigger::readCondition(*stored, condition);
            collect(condition);
            const int x1 = (static_cast<int>(location.x) + tw->getInt() - 1) / 16;
            const int y1 = (static_cast<int>(location.y) + th->getInt() - 1) / 16;
            bool touched = false;
            for (const Spot& place : places)
                touched = touched || (place.first >= x && place.first <= x1 && place.second >= y && place.second <= y1);
            if (!touched)
                problems.push_back("trigger " + location.uid + " covers no place the party reaches");
        } else if (location.type != "HoverText") {
            // Signs, chests and items stand on reachable floor.
            if (places.count({ x, y }) == 0 || !solid(x, y + 1))
                problems.push_back(location.type + " at (" + std::to_string(x) + "," + std::to_string(y)
                    + ") is not on reachable floor");
        }
    }
    for (const auto& [uid, location] : texts) {
        if (shown.count(uid) == 0)
            problems.push_back("hover text " + uid + " is shown by no trigger or sign");
    }
    if (triggers == 0)
        problems.push_back("has no triggers");
    for (int type = Condition::TUTORIAL_PLAYER_MAX_HP; type <= Condition::TUTORIAL_SHOPKEEPER_ANGRY; ++type) {
        if (conditionTypes.count(type) == 0)
            problems.push_back("no trigger watches " + Condition::getTypeName(type));
    }
    for (const char* kind : { "Sign", "Chest" }) {
        if (std::none_of(room.entityLocations.begin(), room.entityLocations.end(),
                [&](const EntityLocation& location) { return location.type == kind; }))
            problems.push_back(std::string("has no ") + kind);
    }
    return finish();
}

} // namespace roomauthor
