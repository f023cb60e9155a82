#include "level/PathManager.h"
#include "entity/Monster.h"
#include "level/Level.h"
#include "level/TileGridSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Node = PathManager::PathNode;

Node cell(int row, int column, int moveType = WALK)
{
    Node n;
    n.row = row;
    n.column = column;
    n.moveType = moveType;
    return n;
}

// A creature that walks the 8 neighbours (the base rules) unless told to hop; counts its answers.
class PathTestMonster : public Monster {
public:
    PathTestMonster(int row, int column)
        : Monster(static_cast<float>(column * 16 + 1), static_cast<float>(row * 16 + 1), EntityType::SLIME, 14.f, 14.f)
    {
    }

    bool hops = false;
    // Extra neighbours with an unknown move type, offered from every cell.
    bool offersUnknownMoves = false;
    int readyCalls = 0;
    std::vector<Node> path;
    // Where the answers are written down in the order they come, when set.
    std::vector<const PathTestMonster*>* answers = nullptr;

    void onPathReady() override
    {
        ++readyCalls;
        if (answers != nullptr)
            answers->push_back(this);
    }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
    void initSprites() override { }
    void drawSilhouette(sf::RenderTarget&) override { }

    void findNeighbors(const Node& from, std::vector<Node>& moves) override
    {
        if (!hops) {
            Monster::findNeighbors(from, moves);
            if (offersUnknownMoves) {
                moves.push_back(cell(from.row, from.column + 1, 7));
                moves.push_back(cell(from.row, from.column + 1, -1));
            }
            return;
        }
        moves = hopNeighbors(from);
    }

private:
    bool free(int r, int c) const { return !level->isTileSolid(c, r); }
    bool ladder(int r, int c) const
    {
        const Tile* t = level->getTile(c, r);
        return t != nullptr && t->type == 3;
    }
    // Somewhere to stand: on top of something solid, on a platform or a ladder's top, or on a ladder.
    bool standable(int r, int c) const
    {
        if (!free(r, c))
            return false;
        const Tile* below = level->getTile(c, r + 1);
        return !free(r + 1, c) || ladder(r, c) || ladder(r + 1, c) || (below != nullptr && below->platform);
    }

    // A jumping, leaping, climbing creature: every move type appears.
    std::vector<Node> hopNeighbors(const Node& from) const
    {
        std::vector<Node> result;
        const int r = from.row;
        const int c = from.column;
        for (int d : { -1, 1 }) {
            if (standable(r, c + d))
                result.push_back(cell(r, c + d, WALK));
            // Two rows up and one across, with headroom.
            if (free(r - 1, c) && standable(r - 2, c + d))
                result.push_back(cell(r - 2, c + d, JUMP));
            // Over a one-wide gap.
            if (free(r, c + d) && !standable(r, c + d) && standable(r, c + 2 * d))
                result.push_back(cell(r, c + 2 * d, LEAP_OVER));
            // Over a one-high block.
            if (!free(r, c + d) && free(r - 1, c) && free(r - 1, c + d) && standable(r, c + 2 * d))
                result.push_back(cell(r, c + 2 * d, d > 0 ? LEAP_O_R : LEAP_O_L));
        }
        for (int d : { -1, 1 }) {
            if ((ladder(r + d, c) || (ladder(r, c) && standable(r + d, c))) && free(r + d, c))
                result.push_back(cell(r + d, c, CLIMB));
        }
        // Straight up three rows, through anything that is not solid.
        if (free(r - 1, c) && free(r - 2, c) && standable(r - 3, c))
            result.push_back(cell(r - 3, c, LEAP_UP));
        return result;
    }
};

// Finds the one cell marked with ch in the picture (the marks are empty tiles to the level).
std::pair<int, int> find(const std::vector<std::string>& picture, char ch)
{
    for (int r = 0; r < static_cast<int>(picture.size()); ++r) {
        const auto c = picture[r].find(ch);
        if (c != std::string::npos)
            return { r, static_cast<int>(c) };
    }
    return { -1, -1 };
}

struct World {
    std::unique_ptr<Level> level;
    std::shared_ptr<PathTestMonster> monster;
    Node goal;
};

// 'S' is the monster's cell, 'G' the goal.
World makeWorld(const std::vector<std::string>& picture)
{
    World w;
    w.level = makeTileLevel(picture);
    const auto [sr, sc] = find(picture, 'S');
    const auto [gr, gc] = find(picture, 'G');
    w.monster = std::make_shared<PathTestMonster>(sr, sc);
    w.monster->setLevel(w.level.get());
    w.goal = cell(gr, gc);
    return w;
}

std::shared_ptr<PathTestMonster> addMonster(Level& level, int row, int column)
{
    auto m = std::make_shared<PathTestMonster>(row, column);
    m->setLevel(&level);
    return m;
}

// Steps the level until the monster's answer arrives; the number of steps taken, or -1 after `limit`.
int stepUntilReady(Level& level, const PathTestMonster& m, int limit = 200)
{
    for (int i = 1; i <= limit; ++i) {
        level.step(nullptr);
        if (m.readyCalls > 0)
            return i;
    }
    return -1;
}

std::vector<int> moveTypes(const std::vector<Node>& path)
{
    std::vector<int> types;
    for (const auto& n : path)
        types.push_back(n.moveType);
    return types;
}

} // namespace

TEST(PathManagerTest, EveryMoveTypeIsFoundAndCostedByItsFactor)
{
    struct Case {
        const char* name;
        std::vector<std::string> picture;
        std::vector<int> moves;
    };
    const std::vector<Case> cases = {
        { "walk", { "......", "S...G.", "######" }, { WALK, WALK, WALK, WALK } },
        { "jump", { "......", "...G..", "..##..", "S.##..", "######" }, { WALK, JUMP, WALK } },
        { "leap over a gap", { ".....", "S...G", "##.##" }, { WALK, LEAP_OVER, WALK } },
        { "leap over a block rightward", { "......", "S.#.G.", "######" }, { WALK, LEAP_O_R, WALK } },
        { "leap over a block leftward", { "......", "G.#.S.", "######" }, { WALK, LEAP_O_L, WALK } },
        { "climb", { "....G.", "..H###", "..H###", "S.H...", "######" },
            { WALK, WALK, CLIMB, CLIMB, CLIMB, WALK, WALK } },
        { "leap up", { "......", "..G...", "..-...", "......", "S.....", "######" }, { WALK, WALK, LEAP_UP } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World w = makeWorld(c.picture);
        w.monster->hops = true;
        w.level->getPathManager().requestPath(w.monster, w.goal, &w.monster->path, 100, false);
        ASSERT_GT(stepUntilReady(*w.level, *w.monster), 0);
        const auto& path = w.monster->path;
        EXPECT_EQ(moveTypes(path), c.moves);
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(path.back().row, w.goal.row);
        EXPECT_EQ(path.back().column, w.goal.column);
        // Each step's g is the previous one plus the move's factor times the distance moved.
        const auto [sr, sc] = find(c.picture, 'S');
        Node previous = cell(sr, sc);
        float g = 0.f;
        for (std::size_t i = 0; i < path.size(); ++i) {
            g += PathManager::getCostFactor(path[i].moveType)
                * std::hypot(static_cast<float>(path[i].row - previous.row),
                    static_cast<float>(path[i].column - previous.column));
            EXPECT_NEAR(path[i].g, g, 1e-4f) << "step " << i;
            EXPECT_EQ(path[i].depth, i + 1);
            previous = path[i];
        }
    }
}

TEST(PathManagerTest, MoveTablesAndUnknownMovesAreNeverExpanded)
{
    EXPECT_FLOAT_EQ(PathManager::getCostFactor(LEAP_OVER), 2.5f);
    EXPECT_FLOAT_EQ(PathManager::getCostFactor(LEAP_O_L), 1.9f);
    EXPECT_FLOAT_EQ(PathManager::getCostFactor(CLIMB), 0.5f);
    EXPECT_STREQ(PathManager::getMoveTypeName(LEAP_UP), "LEAP_UP");
    EXPECT_STREQ(PathManager::getMoveTypeName(7), "UNKNOWN");
    EXPECT_STREQ(PathManager::getMoveTypeName(-1), "UNKNOWN");

    World w = makeWorld({ "S...G", "#####" });
    w.monster->offersUnknownMoves = true;
    w.level->getPathManager().requestPath(w.monster, w.goal, &w.monster->path, 100, false);
    ASSERT_GT(stepUntilReady(*w.level, *w.monster), 0);
    ASSERT_EQ(w.monster->path.size(), 4u);
    for (const auto& n : w.monster->path)
        EXPECT_EQ(n.moveType, WALK);
}

TEST(PathManagerTest, FleeRunsAwayToTheDepthCapOrToTheLastCellExplored)
{
    // A long corridor: the flight stops at the first node deeper than 50 moves.
    std::string corridor(70, '.');
    corridor[10] = 'S';
    corridor[5] = 'G';
    World w = makeWorld({ std::string(70, '#'), corridor, std::string(70, '#') });
    w.level->getPathManager().requestFleePath(w.monster, w.goal, &w.monster->path);
    ASSERT_GT(stepUntilReady(*w.level, *w.monster), 0);
    ASSERT_EQ(w.monster->path.size(), 51u);
    for (std::size_t i = 0; i < w.monster->path.size(); ++i)
        EXPECT_EQ(w.monster->path[i].column, 11 + static_cast<int>(i));

    // A closed pocket: everything is explored and the flight ends at the cell farthest from the danger, not at
    // the last one explored (which lies next to it).
    World pocket = makeWorld({ "#######", "#G.S..#", "#######" });
    pocket.level->getPathManager().requestFleePath(pocket.monster, pocket.goal, &pocket.monster->path);
    ASSERT_GT(stepUntilReady(*pocket.level, *pocket.monster), 0);
    ASSERT_FALSE(pocket.monster->path.empty());
    EXPECT_EQ(pocket.monster->path.back().column, 5);
}

TEST(PathManagerTest, UnreachableGoalsFinishWithAnEmptyPath)
{
    // Sealed goal in a small room: the search runs out of nodes.
    World sealed = makeWorld({ "#########", "#S..#.G.#", "#########" });
    sealed.level->getPathManager().requestPath(sealed.monster, sealed.goal, &sealed.monster->path, 100, false);
    sealed.monster->path.push_back(cell(0, 0));
    ASSERT_GT(stepUntilReady(*sealed.level, *sealed.monster), 0);
    EXPECT_TRUE(sealed.monster->path.empty());

    // A sealed goal on a wide open floor: the depth cap bounds the work. Without it the search would
    // explore all 60 x 60 cells (at 20 expansions a step, about 180 steps).
    std::vector<std::string> field(60, std::string(60, '.'));
    field[30][30] = 'S';
    field[2][2] = 'G';
    field[1][1] = field[1][2] = field[1][3] = field[2][1] = field[2][3] = field[3][1] = field[3][2] = field[3][3] = '#';
    World open = makeWorld(field);
    open.level->getPathManager().requestPath(open.monster, open.goal, &open.monster->path, 8, false);
    const int steps = stepUntilReady(*open.level, *open.monster);
    ASSERT_GT(steps, 0);
    // (2 x 8 + 1)^2 = 289 cells within 8 moves: at most 15 steps of 20 expansions.
    EXPECT_LE(steps, 15);
    EXPECT_TRUE(open.monster->path.empty());

    // A goal on a solid tile answers at once, spending nothing.
    World solid = makeWorld({ "S..#G", "#####" });
    solid.goal = cell(1, 2);
    solid.level->getPathManager().requestPath(solid.monster, solid.goal, &solid.monster->path, 100, false);
    EXPECT_EQ(stepUntilReady(*solid.level, *solid.monster), 1);
    EXPECT_EQ(solid.level->getPathManager().getExpansions(), 0);
    EXPECT_TRUE(solid.monster->path.empty());

    // A monster outside the grid has no start: an empty path, still answered and cooling down.
    World outside = makeWorld({ "S...G", "#####" });
    outside.monster->x = -40.f;
    outside.monster->path.push_back(cell(0, 0));
    outside.level->getPathManager().requestPath(outside.monster, outside.goal, &outside.monster->path, 100, false);
    EXPECT_EQ(stepUntilReady(*outside.level, *outside.monster), 1);
    EXPECT_TRUE(outside.monster->path.empty());
    EXPECT_TRUE(outside.monster->pathRequestPending);
}

TEST(PathManagerTest, OneRequestPerMonsterAndTwentyStepsOfCoolDown)
{
    World w = makeWorld({ "S...G", "#####" });
    PathManager& paths = w.level->getPathManager();
    paths.requestPath(w.monster, w.goal, &w.monster->path, 100, false);
    paths.requestPath(w.monster, w.goal, &w.monster->path, 100, false);
    paths.requestFleePath(w.monster, w.goal, &w.monster->path);
    EXPECT_EQ(paths.getQueueLength(), 1u);
    EXPECT_TRUE(w.monster->pathRequestPending);

    ASSERT_EQ(stepUntilReady(*w.level, *w.monster), 1);
    EXPECT_EQ(w.monster->readyCalls, 1);
    for (int i = 1; i < 20; ++i) {
        w.level->step(nullptr);
        paths.requestPath(w.monster, w.goal, &w.monster->path, 100, false);
        ASSERT_EQ(paths.getQueueLength(), 0u) << "step " << i << " after the answer";
    }
    w.level->step(nullptr);
    EXPECT_FALSE(w.monster->pathRequestPending);
    EXPECT_EQ(paths.getCoolDownCount(), 0u);
    paths.requestPath(w.monster, w.goal, &w.monster->path, 100, false);
    EXPECT_EQ(paths.getQueueLength(), 1u);
}

TEST(PathManagerTest, RequestsAreServedInOrderWithinTheBudget)
{
    // The first search walks 50 cells along a corridor: exactly 50 expansions.
    std::string corridor(60, '.');
    World w = makeWorld({ std::string(60, '#'), "S" + std::string(59, '.'), std::string(60, '#') });
    w.goal = cell(1, 50);
    auto second = addMonster(*w.level, 1, 3);
    auto third = addMonster(*w.level, 1, 4);
    PathManager& paths = w.level->getPathManager();
    paths.requestPath(w.monster, w.goal, &w.monster->path, 100, false);
    paths.requestPath(second, cell(1, 20), &second->path, 100, false);
    paths.requestPath(third, cell(1, 1), &third->path, 100, false);

    w.level->step(nullptr);
    w.level->step(nullptr);
    EXPECT_EQ(paths.getSearchId(), 1);
    EXPECT_EQ(w.monster->readyCalls, 0);
    w.level->step(nullptr);
    EXPECT_EQ(w.monster->readyCalls, 1);
    EXPECT_EQ(w.monster->path.size(), 50u);
    EXPECT_EQ(paths.getSearchId(), 2) << "the second search starts in the third step";
    EXPECT_EQ(paths.getExpansions(), 20);
    EXPECT_EQ(second->readyCalls, 0);
    EXPECT_EQ(third->readyCalls, 0);

    for (int i = 0; i < 3; ++i)
        w.level->step(nullptr);
    EXPECT_EQ(second->readyCalls, 1);
    EXPECT_EQ(third->readyCalls, 1);
    ASSERT_EQ(third->path.size(), 3u);
    EXPECT_EQ(third->path.back().column, 1);
}

// Requests queued while a search is under way, past the queue's longest length so far, keep their order and
// their goals.
TEST(PathManagerTest, RequestsQueuedDuringASearchKeepTheirOrderAndGoals)
{
    World w = makeWorld({ std::string(60, '#'), "S" + std::string(59, '.'), std::string(60, '#') });
    std::vector<const PathTestMonster*> answers;
    std::vector<std::pair<std::shared_ptr<PathTestMonster>, int>> asked; // the monster and its goal's column
    PathManager& paths = w.level->getPathManager();
    auto ask = [&](int column, int goalColumn) {
        auto m = column == 0 ? w.monster : addMonster(*w.level, 1, column);
        m->answers = &answers;
        paths.requestPath(m, cell(1, goalColumn), &m->path, 100, false);
        asked.emplace_back(m, goalColumn);
    };
    ask(0, 50); // three steps of searching
    ask(3, 20);
    ask(4, 1);
    for (int i = 0; i < 3; ++i)
        w.level->step(nullptr);
    ASSERT_EQ(answers.size(), 1u);
    ask(5, 8);
    ask(6, 2);
    ask(7, 30);
    EXPECT_EQ(paths.getQueueLength(), 5u);
    for (int i = 0; i < 10 && answers.size() < asked.size(); ++i)
        w.level->step(nullptr);
    ASSERT_EQ(answers.size(), asked.size());
    for (std::size_t i = 0; i < asked.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(answers[i], asked[i].first.get());
        ASSERT_FALSE(asked[i].first->path.empty());
        EXPECT_EQ(asked[i].first->path.back().column, asked[i].second);
    }
}

TEST(PathManagerTest, RemovedMonstersAreDroppedWithoutAnAnswer)
{
    World w = makeWorld({ "S...G", "#####" });
    auto other = addMonster(*w.level, 0, 1);
    PathManager& paths = w.level->getPathManager();
    paths.requestPath(w.monster, w.goal, &w.monster->path, 100, false);
    paths.requestPath(other, w.goal, &other->path, 100, false);
    w.monster->setLevel(nullptr);
    w.monster->pathRequestPending = true; // as the queue left it
    w.level->step(nullptr);
    EXPECT_EQ(w.monster->readyCalls, 0);
    EXPECT_TRUE(w.monster->pathRequestPending);
    EXPECT_EQ(other->readyCalls, 1);
    EXPECT_EQ(paths.getCoolDownCount(), 1u);
}

TEST(PathManagerTest, SmoothingKeepsTheLastNodeOfEachStraightWalk)
{
    std::vector<Node> path = { cell(5, 1), cell(5, 2), cell(5, 3), cell(4, 4, JUMP) };
    PathManager::smoothPath(path);
    ASSERT_EQ(path.size(), 2u);
    EXPECT_EQ(path[0].column, 3);
    EXPECT_EQ(path[1].moveType, JUMP);

    // A change of row ends a run; each run keeps its last node.
    path = { cell(5, 1), cell(5, 2), cell(4, 3), cell(4, 4), cell(4, 5) };
    PathManager::smoothPath(path);
    ASSERT_EQ(path.size(), 2u);
    EXPECT_EQ(path[0].column, 2);
    EXPECT_EQ(path[1].column, 5);

    // Through the manager: a smooth request along a floor ends in one node.
    World w = makeWorld({ "S.....G", "#######" });
    w.level->getPathManager().requestPath(w.monster, w.goal, &w.monster->path, 100, true);
    ASSERT_GT(stepUntilReady(*w.level, *w.monster), 0);
    ASSERT_EQ(w.monster->path.size(), 1u);
    EXPECT_EQ(w.monster->path[0].column, 6);
}

TEST(PathManagerTest, BaseNeighboursAreTheFreeCellsAroundInOrder)
{
    World w = makeWorld({ "S#.", "...", "#.." });
    // The list handed in is replaced, not added to: the search hands the same list to every call.
    std::vector<Node> around { cell(9, 9, WALK) };
    w.monster->Monster::findNeighbors(cell(1, 1), around);
    std::vector<std::pair<int, int>> cells;
    for (const auto& n : around)
        cells.emplace_back(n.row, n.column);
    EXPECT_EQ(cells, (std::vector<std::pair<int, int>> { { 0, 0 }, { 0, 2 }, { 1, 0 }, { 1, 2 }, { 2, 1 }, { 2, 2 } }));
    // At the corner only the cells inside the grid count.
    w.monster->Monster::findNeighbors(cell(0, 0), around);
    EXPECT_EQ(around.size(), 2u);

    w.monster->setLevel(nullptr);
    w.monster->Monster::findNeighbors(cell(1, 1), around);
    EXPECT_TRUE(around.empty());
}
