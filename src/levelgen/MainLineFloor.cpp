/*
 * Builds one floor of a level: it lays out a grid of cells, turns each cell into a room and fills
 * the finished level with tiles and entities. generateLevel drives everything. It seeds the
 * engine, has chooseLayoutArea pick the start, the goal and a working area, and passes a single
 * RoomLayout through the path, side room, shop, treasure, secret and spellbook steps, which record
 * their choices in it as exit bits and flags. Those steps must keep their order, because later
 * ones test flags set by earlier ones and all of them draw from the same random engine, so an
 * added or dropped draw changes the floor that a seed gives. An attempt without a path or a
 * reachable exit is repeated with a new seed, up to a fixed number of attempts.
 */
#include "levelgen/LevelGenerator.h"

#include "base/Log.h"
#include "base/Random.h"
#include "entity/Entity.h"
#include "level/Act.h"
#include "level/Level.h"
#include "level/Room.h"
#include "level/RoomDatabase.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <set>

namespace {

const char* const RULE = "|======================================================";

// Flags that keep a cell out of the side steps (no secret room, spellbook or treasure beside them).
constexpr int SPECIAL_FLAGS = Room::BIT_SHOP | Room::BIT_TREASURE | Room::BIT_BOOK_PEDESTAL;

// One cell of the main path's random walk: its cell, the directions tried (left, up, right, down) and the
// node it was reached from (-1 for the start).
struct PathNode {
    int x = 0;
    int y = 0;
    std::array<bool, 4> tried {};
    int parent = -1;
};

// Directions that would leave the area are marked as tried from the outset, so the walk needs no
// bounds check when it steps. With xOff 2 and aw 3, a node at x 4 gives 4 - 2 >= 2 and starts with
// right closed.
PathNode makeNode(int x, int y, int parent, const LevelGenerator::LayoutArea& area)
{
    PathNode node;
    node.x = x;
    node.y = y;
    node.parent = parent;
    node.tried[0] = x - area.xOff <= 0;
    node.tried[1] = y - area.yOff <= 0;
    node.tried[2] = x - area.xOff >= area.aw - 1;
    node.tried[3] = y - area.yOff >= area.ah - 1;
    return node;
}

// Shuffles from the back, swapping each item with one at or before its position. The draws come
// from the generator's own engine so that the order follows from the seed. A list of n items uses
// n - 1 draws, and an empty or single-item list uses none.
template <typename T> void shuffleWith(LevelGenerator& generator, std::vector<T>& items)
{
    for (std::size_t i = items.size(); i > 1; --i) {
        const std::size_t j = static_cast<std::size_t>(generator.randomInt()) % i;
        std::swap(items[i - 1], items[j]);
    }
}

int manhattan(sf::Vector2i a, sf::Vector2i b)
{
    return std::abs(a.x - b.x) + std::abs(a.y - b.y);
}

} // namespace

// All cells begin with type 0, meaning no exits and no flags, which the later steps treat as
// unlinked and free. Both vectors hold one entry per cell and are not resized afterwards, so
// addSpellbookRooms can keep a reference to an entry while it links.
LevelGenerator::RoomLayout::RoomLayout(int columns, int rows)
    : width(columns)
    , height(rows)
    , types(static_cast<std::size_t>(columns * rows), 0)
    , secret(static_cast<std::size_t>(columns * rows), false)
{
}

// Opens the exit on both sides at once, so two neighbouring cells cannot disagree about the
// passage between them. The step is expected to be one cell left, right, up or down; if dx is not
// zero, dy selects no exit bit. Nothing changes when either cell lies outside the grid. Bits are
// only added, so flags already set survive.
void LevelGenerator::RoomLayout::link(int x, int y, int dx, int dy)
{
    if (!inside(x, y) || !inside(x + dx, y + dy)) {
        return;
    }
    int here = 0;
    int there = 0;
    if (dx < 0) {
        here = Room::BIT_LEFT;
        there = Room::BIT_RIGHT;
    } else if (dx > 0) {
        here = Room::BIT_RIGHT;
        there = Room::BIT_LEFT;
    } else if (dy < 0) {
        here = Room::BIT_UP;
        there = Room::BIT_DOWN;
    } else if (dy > 0) {
        here = Room::BIT_DOWN;
        there = Room::BIT_UP;
    }
    type(x, y) |= here;
    type(x + dx, y + dy) |= there;
}

// Flood fill along the exit bits that refuses to enter secret cells. A room that can be reached
// only through a secret one therefore stays false, even though it is not secret itself.
// generateLevel uses the result to choose the boss cell. A start outside the grid gives all false.
std::vector<bool> LevelGenerator::RoomLayout::reachedWithoutSecrets(sf::Vector2i from) const
{
    std::vector<bool> reached(types.size(), false);
    if (!inside(from.x, from.y))
        return reached;
    // Cells are numbered column by column, so (2, 3) in a grid of height 5 is 13. The secret
    // vector and the callers that index the result use the same formula and must change with it.
    const auto at = [this](int x, int y) { return static_cast<std::size_t>(x * height + y); };
    std::vector<sf::Vector2i> open { from };
    reached[at(from.x, from.y)] = true;
    while (!open.empty()) {
        const sf::Vector2i cell = open.back();
        open.pop_back();
        const struct {
            int bit, dx, dy;
        } exits[] = { { Room::BIT_LEFT, -1, 0 }, { Room::BIT_UP, 0, -1 }, { Room::BIT_RIGHT, 1, 0 },
            { Room::BIT_DOWN, 0, 1 } };
        for (const auto& exit : exits) {
            const int x = cell.x + exit.dx;
            const int y = cell.y + exit.dy;
            // The bounds test has to come before the two vector lookups, since an index computed
            // from a cell outside the grid could be out of range or belong to another cell.
            if ((type(cell.x, cell.y) & exit.bit) == 0 || !inside(x, y) || reached[at(x, y)] || secret[at(x, y)])
                continue;
            reached[at(x, y)] = true;
            open.emplace_back(x, y);
        }
    }
    return reached;
}

// Start and goal are grid coordinates, not offsets within the area. A coordinate left at -1 is
// drawn at random inside the area, while a fixed one uses no draw. On floor 0 of act 0 the offsets
// are (8 - 3) / 2 = 2 and (5 - 4) / 2 = 0, so x is drawn from 2 to 4 and the path runs from row 0
// to row 3.
LevelGenerator::LayoutArea LevelGenerator::chooseLayoutArea(int32_t floor, int32_t act, int& columns)
{
    LayoutArea area;
    columns = 8;
    int fixedStartX = -1;
    int fixedStartY = -1;
    int fixedGoalX = -1;
    int fixedGoalY = -1;
    if (act == 0) {
        if (floor == 0) {
            area.aw = 3;
            area.ah = 4;
            fixedStartY = 0;
            fixedGoalY = 3;
        } else if (floor == 1) {
            area.aw = 5;
            area.ah = 3;
            fixedStartX = 1;
            fixedGoalX = 5;
        } else {
            area.aw = 3;
            area.ah = 5;
            fixedStartY = 4;
            fixedGoalY = 0;
        }
        area.xOff = (8 - area.aw) / 2;
        area.yOff = (5 - area.ah) / 2;
    } else if (act == 1) {
        area.aw = 5;
        area.ah = 3;
        area.xOff = 1;
        area.yOff = 2;
        fixedStartX = 1;
        fixedGoalX = 5;
    } else if (act == 2) {
        // The grid itself shrinks to five columns here, so the area covers all of it and no cells
        // are left outside for the special rooms.
        columns = 5;
        area.aw = 5;
        area.ah = 5;
        fixedStartY = 0;
        fixedGoalY = 4;
    }
    auto drawX = [&](int fixed) { return fixed >= 0 ? fixed : area.xOff + randomInt() % area.aw; };
    auto drawY = [&](int fixed) { return fixed >= 0 ? fixed : area.yOff + randomInt() % area.ah; };
    // Repeats until start and goal are more than two steps apart. For acts 0 to 2 the fixed
    // coordinates already put them at least three apart, so one pass is enough.
    do {
        area.start.x = drawX(fixedStartX);
        area.start.y = drawY(fixedStartY);
        area.goal.x = drawX(fixedGoalX);
        area.goal.y = drawY(fixedGoalY);
    } while (manhattan(area.start, area.goal) <= 2);
    return area;
}

// Depth-first random walk with backtracking from start to goal. Returns the number of cells on the
// path, both ends included, or 0 when all routes are used up. Exits are written only once the goal
// is reached, so a failed walk leaves the layout untouched and layDirectPath can start from it.
int LevelGenerator::layMainPath(RoomLayout& layout, const LayoutArea& area, int32_t act, int32_t floor)
{
    // Nodes are kept even after the walk backs out of them, because parents and the stack refer to
    // them by index. The stack holds just the current route, with the start at the bottom.
    std::vector<PathNode> nodes;
    std::vector<int> stack;
    std::set<int> visited;
    nodes.push_back(makeNode(area.start.x, area.start.y, -1, area));
    stack.push_back(0);
    // The key x * 5 + y is unique only while rows stay within 0 to 4. The same formula is used for
    // the erase and the later insert, so all three have to change if the grid gets more than five
    // rows.
    visited.insert(area.start.x * 5 + area.start.y);
    int previous = -1;
    int goalNode = -1;
    while (!stack.empty()) {
        const int current = stack.back();
        {
            PathNode& node = nodes[static_cast<std::size_t>(current)];
            if (act == 1) {
                // Closing left means this act's path moves only right, up or down, from its fixed
                // start column 1 to its goal column 5.
                node.tried[0] = true;
            } else if (act == 2) {
                node.tried[1] = true;
                // A cell just entered from above may not lead straight down again, and neither may
                // the start, where previous is still -1. Going from (2, 0) to (2, 1) gives 0 < 1,
                // so the walk must step to (1, 1) or (3, 1) before it can descend further.
                if (previous < 0 || nodes[static_cast<std::size_t>(previous)].y < node.y) {
                    node.tried[3] = true;
                }
            }
            if (node.x == area.goal.x && node.y == area.goal.y) {
                // The goal stays on the stack when the loop ends here, so the stack's size counts
                // it.
                goalNode = current;
                break;
            }
        }
        previous = current;
        int d = randomInt() % 4;
        if (act == 0) {
            // The second draw replaces the first without changing the odds, but it does advance
            // the engine. Removing it would give different floors for the same seeds.
            d = randomInt() % 4;
        } else if (act == 1) {
            // Higher floors favour vertical steps. On floor 3 the modulus is max(4, 8) = 8, so
            // half of the draws choose among all four directions and the other half yield 1 or 3,
            // up or down. On floor 5 the modulus is 16 and only a quarter choose freely.
            const int r = randomInt() % std::max(4, 4 * floor - 4);
            d = r < 4 ? r : (randomInt() % 2) * 2 + 1;
        } else if (act == 2 && randomInt() % 3 == 0) {
            d = 3;
        }
        PathNode& node = nodes[static_cast<std::size_t>(current)];
        int turns = 0;
        // A closed direction passes the turn to the next one in the order left, up, right, down.
        // Four turns mean that nothing is open and the walk has to back out.
        while (node.tried[static_cast<std::size_t>(d)] && turns < 4) {
            d = (d + 1) % 4;
            ++turns;
        }
        if (turns == 4) {
            // Freeing the cell lets another route pass through it later, so visited holds exactly
            // the cells of the current route. A later visit gets a fresh node with its own tried
            // directions.
            visited.erase(node.x * 5 + node.y);
            stack.pop_back();
            continue;
        }
        node.tried[static_cast<std::size_t>(d)] = true;
        int nx = node.x;
        int ny = node.y;
        switch (d) {
        case 0:
            --nx;
            break;
        case 1:
            --ny;
            break;
        case 2:
            ++nx;
            break;
        case 3:
            ++ny;
            break;
        default:
            LOG(L_ERROR) << "LevelGenerator::generateLevel"
                         << " Invalid dir: " << d;
            continue;
        }
        // A cell already on the route is not entered again, and the direction stays marked as
        // tried, so the next pass picks another. The node reference must not be used after the
        // push_back below, which may move the vector's storage.
        if (visited.insert(nx * 5 + ny).second) {
            nodes.push_back(makeNode(nx, ny, current, area));
            stack.push_back(static_cast<int>(nodes.size()) - 1);
        }
    }
    if (goalNode < 0) {
        return 0;
    }
    // Walks back from the goal through the parents, so only the final route is linked and
    // abandoned branches leave no exits behind.
    for (int n = goalNode; nodes[static_cast<std::size_t>(n)].parent >= 0;
         n = nodes[static_cast<std::size_t>(n)].parent) {
        const PathNode& node = nodes[static_cast<std::size_t>(n)];
        const PathNode& parent = nodes[static_cast<std::size_t>(node.parent)];
        layout.link(node.x, node.y, parent.x - node.x, parent.y - node.y);
    }
    return static_cast<int>(stack.size());
}

// Grows the path by picking random cells and acting only on linked ones, so each new room hangs on
// an existing one. Takes the path's room count and returns the new total. When the path alone
// already reaches maxRooms, only extra passages between existing rooms can still appear.
int LevelGenerator::addSideRooms(RoomLayout& layout, const LayoutArea& area, int32_t act, int32_t floor, int rooms)
{
    const int areaCells = area.aw * area.ah;
    int maxRooms = areaCells;
    int maxTries = 4 * areaCells;
    if (act == 1) {
        LOG(L_DEBUG) << "Prev Max Rooms: " << maxRooms;
        // The share of the area that may hold rooms starts at one half on floor 3 and rises by a
        // sixth per floor, with the fraction cut off. For the 5 by 3 area this gives 7.5, so 7, on
        // floor 3 and 12.5, so 12, on floor 5.
        maxRooms = static_cast<int>((static_cast<float>(floor - 3) * 0.16666667f + 0.5f) * static_cast<float>(area.aw)
            * static_cast<float>(area.ah));
        maxTries = 4 * areaCells
            + static_cast<int>(std::max(
                static_cast<float>(4 * rooms - 20), static_cast<float>((floor - 3) * 4 * areaCells) * 0.33333334f));
        LOG(L_DEBUG) << "After Max Rooms: " << maxRooms;
    } else if (act == 2) {
        maxRooms = static_cast<int>(static_cast<float>(areaCells) * 0.5f);
        maxTries = 2 * areaCells;
    }
    // The step wants both its tries and enough rooms; a crowded area may never give the rooms, so the tries
    // are bounded as well.
    const int wantedRooms = std::min(9, maxRooms);
    // In act 2 the area has 25 cells, which gives maxRooms 12, maxTries 50, nine wanted rooms and
    // a cap of 20 * 50 + 200 = 1200 tries.
    const int triesCap = 20 * maxTries + 200;
    std::array<int, 4> linksTried {};
    int tries = 0;
    while ((tries < maxTries || rooms < wantedRooms) && tries < triesCap) {
        // Counted before any test, so picks of unlinked cells and steps out of the area use up
        // tries as well. The loop could otherwise run past its cap.
        ++tries;
        const int x = randomInt() % layout.width;
        const int y = randomInt() % layout.height;
        if (!layout.linked(x, y)) {
            continue;
        }
        int d = randomInt() % 4; // 0 left, 1 right, 2 up, 3 down
        // Skews act 1 sideways and downwards. Seven of eight ups become right and one of six lefts
        // becomes down, so up is left with 1/32 of the steps and right gets 15/32. The numbering
        // here differs from that of the main path's walk.
        if (act == 1) {
            if (d == 2) {
                if (randomInt() % 8 != 0) {
                    d = 1;
                }
            } else if (d == 0 && randomInt() % 6 == 0) {
                d = 3;
            }
        } else if (act == 2 && randomInt() % 5 == 0) {
            if (d == 2) {
                d = 1;
            } else if (d == 3) {
                d = 0;
            }
        }
        ++linksTried[static_cast<std::size_t>(d)];
        static constexpr int DX[] = { -1, 1, 0, 0 };
        static constexpr int DY[] = { 0, 0, -1, 1 };
        // Steps are held inside the layout area, not just the grid. Where the grid is larger, the
        // cells around the area stay free for the shop, treasure, secret and spellbook steps that
        // follow.
        const bool fits = (d == 0 && x - area.xOff > 0) || (d == 1 && x - area.xOff < area.aw - 1)
            || (d == 2 && y - area.yOff > 0) || (d == 3 && y - area.yOff < area.ah - 1);
        if (!fits) {
            continue;
        }
        const int nx = x + DX[d];
        const int ny = y + DY[d];
        if (layout.linked(nx, ny)) {
            // Two rooms that already exist get a passage between them in 7 of 20 cases. This
            // creates loops and does not add to the room count.
            if (randomInt() % 20 < 7) {
                layout.link(x, y, DX[d], DY[d]);
            }
        } else if (rooms < maxRooms) {
            layout.link(x, y, DX[d], DY[d]);
            ++rooms;
        }
    }
    lastMaxRooms = maxRooms;
    LOG(L_DEBUG) << "numRooms: " << rooms;
    LOG(L_DEBUG) << "maxRooms: " << maxRooms;
    LOG(L_DEBUG) << "Tried these links: " << linksTried[0] << "," << linksTried[1] << "," << linksTried[2] << ","
                 << linksTried[3];
    return rooms;
}

namespace {

// The cell beside (x, y) (dx -1 or +1) to which a one-exit special room may be joined: linked, and without
// any of the excluded flags.
bool joinable(const LevelGenerator::RoomLayout& layout, int x, int y, int dx, int excluded)
{
    // The type is read only after linked has accepted the neighbour. Callers pass edge cells
    // unchecked, so this relies on linked answering false for a cell outside the grid.
    return layout.linked(x + dx, y) && (layout.type(x + dx, y) & excluded) == 0;
}

// Joins the unlinked cell to its right neighbour, else to its left one, when that neighbour qualifies.
bool joinSideways(LevelGenerator::RoomLayout& layout, int x, int y, int excluded)
{
    // Refusing linked cells keeps a shop or treasure room from replacing a room of the path, and
    // means that the new room gets a single exit.
    if (layout.linked(x, y)) {
        return false;
    }
    for (int dx : { 1, -1 }) {
        if (joinable(layout, x, y, dx, excluded)) {
            layout.link(x, y, dx, 0);
            return true;
        }
    }
    return false;
}

} // namespace

// Returns the shop's cell, or (-1, -1) when there is none; generateLevel stores either result in
// the level. It runs before addTreasureRoom, which in turn avoids hanging its room on the shop.
sf::Vector2i LevelGenerator::addShopRoom(RoomLayout& layout)
{
    LOG(L_DEBUG) << "Gen: Shop room(s)...";
    int unlinked = 0;
    for (int t : layout.types) {
        unlinked += (t & 15) == 0 ? 1 : 0;
    }
    if (unlinked == 0) {
        return { -1, -1 };
    }
    // Random picks first; a layout whose free cells all lie away from the rooms would never end them, so
    // after that many picks the cells are taken in order.
    const int picks = 64 * layout.width * layout.height;
    for (int i = 0; i < picks + layout.width * layout.height; ++i) {
        int x = 0;
        int y = 0;
        if (i < picks) {
            x = randomInt() % layout.width;
            y = randomInt() % layout.height;
        } else {
            // The ordered pass goes down each column in turn. With height 5, the eighth step has i
            // - picks = 7 and gives (1, 2).
            x = (i - picks) / layout.height;
            y = (i - picks) % layout.height;
        }
        if (joinSideways(layout, x, y, Room::BIT_TREASURE)) {
            layout.type(x, y) |= Room::BIT_SHOP;
            return { x, y };
        }
    }
    return { -1, -1 };
}

// Looks for a free cell close to the goal first and widens the search as tries fail. The count
// made beforehand ends the method without any draws when no cell could be joined to a neighbour
// that is not a shop.
sf::Vector2i LevelGenerator::addTreasureRoom(RoomLayout& layout, sf::Vector2i goal)
{
    LOG(L_DEBUG) << "Gen: Treasure room(s)...";
    int unlinked = 0;
    for (int x = 0; x < layout.width; ++x) {
        for (int y = 0; y < layout.height; ++y) {
            if (!layout.linked(x, y)
                && (joinable(layout, x, y, 1, Room::BIT_SHOP) || joinable(layout, x, y, -1, Room::BIT_SHOP))) {
                ++unlinked;
            }
        }
    }
    LOG(L_DEBUG) << "unlinkedRooms = " << unlinked;
    if (unlinked == 0) {
        return { -1, -1 };
    }
    int hx = 1;
    int hy = 1;
    int sx = 2;
    int sy = 2;
    int tryCounter = 0;
    // The window grows over the whole grid within a few hundred passes; the bound only guards the loop.
    const int passes = 4096;
    for (int pass = 0; pass < passes + layout.width * layout.height; ++pass) {
        int x = 0;
        int y = 0;
        if (pass < passes) {
            // The offset runs from -hx to hx - 1 because sx is kept at twice hx. Clamping folds
            // picks beyond the edge onto the border cells, which makes those more likely when the
            // goal lies near the edge.
            x = std::clamp(goal.x + randomInt() % sx - hx, 0, layout.width - 1);
            y = std::clamp(goal.y + randomInt() % sy - hy, 0, layout.height - 1);
            // Each window size gets 2 * hx * hy + 1 passes. The first covers offsets -1 and 0 for
            // three passes, the next covers -2 to 1 for nine. The half sizes stop at the grid's
            // width and height, where the window reaches all cells from any goal.
            if (tryCounter == hx * hy * 2) {
                tryCounter = 0;
                if (hx < layout.width) {
                    ++hx;
                    sx += 2;
                }
                if (hy < layout.height) {
                    ++hy;
                    sy += 2;
                }
            } else {
                ++tryCounter;
            }
        } else {
            x = (pass - passes) / layout.height;
            y = (pass - passes) % layout.height;
        }
        if (joinSideways(layout, x, y, Room::BIT_SHOP)) {
            layout.type(x, y) |= Room::BIT_TREASURE;
            LOG(L_DEBUG) << "Gen: added treasure room @" << x << "," << y << "!";
            return { x, y };
        }
    }
    return { -1, -1 };
}

// Adds up to count secret rooms, each with one sideways exit, and returns their cells for
// sealOffSecretRooms. Fewer are made when the candidates run out.
std::vector<sf::Vector2i> LevelGenerator::addSecretRooms(RoomLayout& layout, int count)
{
    // Lists the sides where a linked neighbour has no exit towards this cell and carries no shop,
    // treasure, book pedestal or bright sky flag. Those flags must therefore be set before this
    // method is called.
    auto eligibleNeighbours = [&layout](int x, int y) {
        std::vector<int> sides;
        for (int dx : { -1, 1 }) {
            const int towards = dx < 0 ? Room::BIT_RIGHT : Room::BIT_LEFT;
            if (layout.linked(x + dx, y)
                && (layout.type(x + dx, y) & (towards | SPECIAL_FLAGS | Room::BIT_BRIGHT_SKY)) == 0) {
                sides.push_back(dx);
            }
        }
        return sides;
    };
    std::vector<sf::Vector2i> candidates;
    for (int x = 0; x < layout.width; ++x) {
        for (int y = 0; y < layout.height; ++y) {
            if (!layout.linked(x, y) && !eligibleNeighbours(x, y).empty()) {
                candidates.emplace_back(x, y);
            }
        }
    }
    shuffleWith(*this, candidates);
    std::vector<sf::Vector2i> made;
    while (!candidates.empty() && count > 0) {
        const sf::Vector2i cell = candidates.front();
        candidates.erase(candidates.begin());
        // The sides are worked out again because rooms made earlier in this loop now count as
        // linked. A secret room can thus end up hanging on another secret room.
        std::vector<int> sides = eligibleNeighbours(cell.x, cell.y);
        if (layout.linked(cell.x, cell.y) || sides.empty()) {
            continue;
        }
        shuffleWith(*this, sides);
        layout.secret[static_cast<std::size_t>(cell.x * layout.height + cell.y)] = true;
        layout.link(cell.x, cell.y, sides.front(), 0);
        made.push_back(cell);
        --count;
    }
    LOG(L_DEBUG) << "Gen: added " << made.size() << " secret rooms!";
    return made;
}

// Marks up to count cells as spellbook rooms, either by converting an existing room or by joining
// a free cell sideways. Nothing happens without a database or when the act has no rooms with the
// pedestal bit. Start and goal are left alone.
void LevelGenerator::addSpellbookRooms(
    RoomLayout& layout, int32_t act, int count, sf::Vector2i start, sf::Vector2i goal)
{
    RoomDatabase* database = getRoomDatabase();
    if (database == nullptr) {
        return;
    }
    const std::set<int> kinds = database->getRoomsWithTypeBits(act, Room::BIT_BOOK_PEDESTAL);
    if (kinds.empty()) {
        return;
    }
    std::vector<sf::Vector2i> cells;
    for (int x = 0; x < layout.width; ++x) {
        for (int y = 0; y < layout.height; ++y) {
            cells.emplace_back(x, y);
        }
    }
    shuffleWith(*this, cells);
    int placed = 0;
    for (const sf::Vector2i cell : cells) {
        if (placed >= count) {
            break;
        }
        if (cell == start || cell == goal) {
            continue;
        }
        int& type = layout.type(cell.x, cell.y);
        bool made = false;
        if (layout.linked(cell.x, cell.y)) {
            // The cell's complete type must be among the kinds, so a room is converted only if the
            // database has a pedestal room for exactly its exits and flags.
            if (kinds.count(type) != 0 && (type & SPECIAL_FLAGS) == 0) {
                made = true;
            }
        } else if (kinds.count(Room::BIT_RIGHT) != 0 && joinable(layout, cell.x, cell.y, 1, SPECIAL_FLAGS)) {
            layout.link(cell.x, cell.y, 1, 0);
            made = true;
        } else if (kinds.count(Room::BIT_LEFT) != 0 && joinable(layout, cell.x, cell.y, -1, SPECIAL_FLAGS)) {
            layout.link(cell.x, cell.y, -1, 0);
            made = true;
        }
        if (made) {
            // The type reference points into the layout and so already holds the exit that link
            // has just added; the flag joins it.
            type |= Room::BIT_BOOK_PEDESTAL;
            ++placed;
            LOG(L_DEBUG) << "Gen: added spellbook room " << placed << " of " << count << " @" << cell.x << "," << cell.y
                         << "!";
        }
    }
}

// Overwrites the outermost tiles with solid ones on the sides that the act closes. ACT_ONE closes
// all four, ACT_TWO leaves the top open, ACT_THREE leaves the top and right open, and other types
// close none.
void LevelGenerator::solidifyLevelBorder(Level& level, int32_t levelType)
{
    const bool top = levelType == ACT_ONE;
    const bool left = levelType == ACT_ONE || levelType == ACT_TWO || levelType == ACT_THREE;
    const bool right = levelType == ACT_ONE || levelType == ACT_TWO;
    const bool bottom = left;
    for (int x = 0; x < level.width; ++x) {
        for (int y = 0; y < level.height; ++y) {
            const bool edge = (top && y == 0) || (bottom && y == level.height - 1) || (left && x == 0)
                || (right && x == level.width - 1);
            if (edge) {
                level.getTile(x, y)->type = Tile::SOLID;
            }
        }
    }
}

namespace {

// One attempt at a floor: the level with its entities in the private list, or null when the attempt failed.
struct Attempt {
    std::unique_ptr<Level> level;
    std::unique_ptr<LevelGenerator::EntityList> entities;
    bool exitReachable = false;
};

// The last resort when the walk finds no path: straight across, then straight down or up.
int layDirectPath(LevelGenerator::RoomLayout& layout, const LevelGenerator::LayoutArea& area)
{
    int x = area.start.x;
    int y = area.start.y;
    // Counts the start as well, to match what layMainPath returns. From (2, 0) to (4, 3) there are
    // two steps across and three down, which makes 6 rooms. The act's rules about directions are
    // not applied here.
    int rooms = 1;
    while (x != area.goal.x) {
        const int dx = area.goal.x > x ? 1 : -1;
        layout.link(x, y, dx, 0);
        x += dx;
        ++rooms;
    }
    while (y != area.goal.y) {
        const int dy = area.goal.y > y ? 1 : -1;
        layout.link(x, y, 0, dy);
        y += dy;
        ++rooms;
    }
    return rooms;
}

} // namespace

// Returns a level in any case: the last attempt falls back on a direct path and is kept even if
// its exit cannot be reached. The caller's entity list is touched only at the end, so failed
// attempts leave nothing in it. level->seed records the seed of the attempt that was kept, which
// may differ from the one passed in.
std::unique_ptr<Level> LevelGenerator::generateLevel(
    EntityList& entities, int32_t floor, int32_t act, int32_t levelSeed)
{
    lastRegenerations = 0;
    // Both counters are reset once per call, not per attempt, so they add up over all the
    // attempts.
    lastMissingRooms = 0;
    RoomDatabase* database = getRoomDatabase();
    std::unique_ptr<Level> level;
    std::unique_ptr<EntityList> privateEntities;
    for (int attempt = 0;; ++attempt) {
        const bool lastChance = attempt + 1 >= MAX_LEVEL_ATTEMPTS;

        // 1. Seed and shape. Code of other parts that the floor calls draws from the thread's generator, which
        // is reseeded from the floor's own engine so that the floor comes out the same on any thread.
        seed(static_cast<uint32_t>(levelSeed));
        seedRandom(static_cast<uint32_t>(randomInt()));
        int columns = 8;
        const LayoutArea area = chooseLayoutArea(floor, act, columns);
        const int rows = 5;
        int roomWidth = 12;
        int roomHeight = 8;
        // An act outside the database's range, or no database at all, keeps the 12 by 8 room size
        // set above.
        if (database != nullptr && act >= 0 && act < static_cast<int32_t>(database->getActDimensions().size())) {
            roomWidth = database->getActDimensions()[static_cast<std::size_t>(act)].first;
            roomHeight = database->getActDimensions()[static_cast<std::size_t>(act)].second;
        }

        // 2. The level, with a private entity list until the floor is accepted.
        level = std::make_unique<Level>(columns, rows, roomWidth, roomHeight, act);
        copyStateToLevel(*level);
        level->roomsX = columns;
        level->roomsY = rows;
        level->floor = floor;
        level->seed = levelSeed;
        privateEntities = std::make_unique<EntityList>();
        level->setEntities(privateEntities.get());
        LOG(L_INFO) << RULE;
        LOG(L_INFO) << "| Generating Level: " << level->getLevelName() << " [" << act << "," << floor << ", "
                    << levelSeed << "]";
        LOG(L_INFO) << RULE;

        // 3 to 5. The main path.
        RoomLayout layout(columns, rows);
        int rooms = layMainPath(layout, area, act, floor);
        if (rooms == 0) {
            LOG(L_ERROR) << "LevelGenerator::generateLevel"
                         << " Generated a level with invalid path.";
            if (!lastChance) {
                LOG(L_DEBUG) << "LevelGenerator::generateLevel"
                             << " Regenerating level with a new random seed...";
                // The new seed comes from the engine that the failed seed started, so the same
                // first seed leads through the same chain of attempts.
                levelSeed = randomInt();
                ++lastRegenerations;
                continue;
            }
            rooms = layDirectPath(layout, area);
        }

        // 6 to 12. Side rooms and the special rooms.
        lastPathRooms = rooms;
        rooms = addSideRooms(layout, area, act, floor, rooms);
        lastRooms = rooms;
        const sf::Vector2i shop = addShopRoom(layout);
        level->shopRoomX = shop.x;
        level->shopRoomY = shop.y;
        addTreasureRoom(layout, area.goal);
        // In each column the topmost linked room within rows 0 to 3 gets the bright sky flag
        // together with all cells above it, unless it is a special room. The search then stops for
        // that column either way. This has to precede addSecretRooms, which rejects neighbours
        // with the flag.
        if (act == 1) {
            for (int x = 0; x < columns; ++x) {
                for (int y = 0; y < 4; ++y) {
                    if (!layout.linked(x, y)) {
                        continue;
                    }
                    if ((layout.type(x, y) & SPECIAL_FLAGS) == 0) {
                        for (int above = 0; above <= y; ++above) {
                            layout.type(x, above) |= Room::BIT_BRIGHT_SKY;
                        }
                    }
                    break;
                }
            }
        }
        // Both draws are made every time. About a third of the floors get no secret room, and the
        // rest are split evenly between one and two.
        int secretCount = 1 + randomInt() % 2;
        if (randomFloat() < 0.33f) {
            secretCount = 0;
        }
        const std::vector<sf::Vector2i> secretRooms = addSecretRooms(layout, secretCount);
        addSpellbookRooms(layout, act, 1, area.start, area.goal);
        LOG(L_DEBUG) << "Gen: RoomDatabase randomization...";
        // Free sky cells record which side has a room next to them. This waits until the secret
        // and spellbook rooms are in place, since those also link cells.
        if (act == 1) {
            for (int x = 0; x < columns; ++x) {
                for (int y = 0; y < 4; ++y) {
                    int& type = layout.type(x, y);
                    if (layout.linked(x, y) || (type & Room::BIT_BRIGHT_SKY) == 0) {
                        continue;
                    }
                    if (layout.linked(x + 1, y)) {
                        type |= Room::BIT_ARENA_STAGE_1;
                        LOG(L_DEBUG) << "Hole right. ";
                    }
                    if (layout.linked(x - 1, y)) {
                        type |= Room::BIT_ARENA_STAGE_2;
                        LOG(L_DEBUG) << "Hole left. ";
                    }
                }
            }
        }

        // 13. Rooms from the world, one per template.
        std::vector<std::unique_ptr<Room>> templateRooms;
        std::vector<std::vector<Room*>> templates(
            static_cast<std::size_t>(columns), std::vector<Room*>(static_cast<std::size_t>(rows), nullptr));
        std::vector<std::vector<Room*>> grid = templates;
        for (int x = 0; x < columns; ++x) {
            for (int y = 0; y < rows; ++y) {
                auto room = std::make_unique<Room>(act, layout.type(x, y), 1, 1, roomWidth, roomHeight);
                room->setRoomTypeFlags();
                room->isSecretRoom = layout.secret[static_cast<std::size_t>(x * rows + y)];
                // Only counts types that the act does not offer. Generation goes on, and a cell
                // left null in the grid gets a blank copy of its template further down.
                if (database != nullptr && database->getAct(act).count(room->getRoomType()) == 0) {
                    ++lastMissingRooms;
                }
                templates[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] = room.get();
                templateRooms.push_back(std::move(room));
            }
        }
        if (database != nullptr) {
            database->fillRoomGrid(grid, templates, columns, rows, true);
        }
        std::set<Room*> placed;
        for (int x = 0; x < columns; ++x) {
            for (int y = 0; y < rows; ++y) {
                Room* room = grid[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
                if (room == nullptr) {
                    const Room& blank = *templates[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
                    room = new Room(blank);
                }
                // The same pointer may stand in several cells of the grid. The level takes
                // ownership at the first one only, because a second unique_ptr for it would delete
                // the room twice.
                if (placed.insert(room).second) {
                    level->setRoom(x, y, std::unique_ptr<Room>(room));
                }
            }
        }
        // Comes after the loop because blank rooms are copied from the templates. The raw pointers
        // in templates are dangling from here on.
        templateRooms.clear();

        // 14. The boss cell: the largest open room away from the start. Neither a secret room nor a room hung on
        // one (a book pedestal room may be): the walk from the start meets breakable walls before either.
        int bestOpen = 0;
        // The goal is the fallback when no room qualifies.
        level->bossRoomX = area.goal.x;
        level->bossRoomY = area.goal.y;
        const std::vector<bool> inTheOpen = layout.reachedWithoutSecrets(area.start);
        for (int x = 0; x < columns; ++x) {
            for (int y = 0; y < rows; ++y) {
                const Room* room = level->getRoom(x, y);
                if (room == nullptr || room->isShopRoom || room->isTreasureRoom
                    || layout.secret[static_cast<std::size_t>(x * rows + y)]
                    || !inTheOpen[static_cast<std::size_t>(x * rows + y)] || manhattan({ x, y }, area.start) <= 2) {
                    continue;
                }
                const int open = room->countNonSolidTiles();
                // The strict comparison keeps the first room found when several are equally open,
                // going column by column.
                if (open > bestOpen && !room->isBrightSkyRoom) {
                    bestOpen = open;
                    level->bossRoomX = x;
                    level->bossRoomY = y;
                }
            }
        }

        // 15. Tiles and what is derived from them.
        LOG(L_DEBUG) << "Gen: Initializing rooms...";
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < columns; ++x) {
                if (level->getRoom(x, y) != nullptr) {
                    level->copyRoomTiles(x, y);
                }
            }
        }
        LOG(L_DEBUG) << "Gen: Node cleanup...";
        // Runs after the room tiles are copied, so the edge is solid whatever the rooms held
        // there, and before the collision flags and display indices, which are then worked out
        // with the finished edge.
        solidifyLevelBorder(*level, act);
        LOG(L_DEBUG) << "Gen: Generating collision flags...";
        level->generateAllCollisionFlags();
        LOG(L_DEBUG) << "Gen: Generating display indices...";
        level->generateDisplayIndices();
        sealOffSecretRooms(*level, secretRooms);
        level->initWaterFromTiles();
        level->presettleFluids(60);
        level->createRoomEntities();

        // 16, 17. Start, goal, branch entrance, and the way between them.
        addStartAndGoal(*level, area.start.x, area.start.y, area.goal.x, area.goal.y);
        if (floor == 1 || floor == 4 || floor == 7) {
            addBranchGoal(*level);
        }
        if (!level->isExitReachable()) {
            LOG(L_DEBUG) << "Gen() - Generated a level without a reachable exit!";
            if (!lastChance) {
                LOG(L_DEBUG) << "Gen - Regenerating level with new random seed...";
                // The entities let go of the level before it is destroyed, so that none keeps a
                // pointer to it.
                for (const std::shared_ptr<Entity>& entity : *privateEntities) {
                    entity->setLevel(nullptr);
                }
                level.reset();
                privateEntities.reset();
                levelSeed = randomInt();
                ++lastRegenerations;
                continue;
            }
            LOG(L_ERROR) << "LevelGenerator::generateLevel"
                         << ": no exit path found in " << MAX_LEVEL_ATTEMPTS
                         << " attempts; keeping the last floor as it is";
        }

        // 18. Population.
        LOG(L_DEBUG) << "Gen: Enemies...";
        // Enemies come first because generateTreasure needs the number of champions returned here.
        const int champions = addRandomEnemies(*level, act);
        addTileEntities(*level);
        // Gives one or two shrines in act 0, two or three in act 1 and three or four in act 2.
        generateShrines(*level, 1 + randomInt() % 2 + (act == 1 ? 1 : 0) + (act == 2 ? 2 : 0));
        generateTreasure(*level, champions);
        clearStartAndGoalSurroundings(*level);
        if (database != nullptr && database->isRecordingRoomFrequencies()) {
            database->printRoomFrequencies();
        }
        break;
    }

    // 19. Hand-over: the living entities join the engine's list.
    for (const std::shared_ptr<Entity>& entity : *privateEntities) {
        // Entities that already died during generation and are meant to be removed do not reach
        // the caller's list. They are detached from the level instead.
        if (entity->dead && entity->removeWhenDead) {
            entity->setLevel(nullptr);
        } else {
            entities.push_back(entity);
        }
    }
    privateEntities->clear();
    // The level has pointed at the private list until now, and that list is destroyed on return,
    // so it must be switched to the caller's list first.
    level->setEntities(&entities);
    LOG(L_INFO) << RULE;
    LOG(L_INFO) << "| Finished Generating: " << level->getLevelName();
    LOG(L_INFO) << RULE;
    return level;
}
