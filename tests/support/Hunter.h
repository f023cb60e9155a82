#pragma once

#include "entity/EntityTestSupport.h"
#include "entity/Monster.h"
#include "level/Level.h"
#include "level/PathManager.h"
#include "support/HuntFloor.h"

#include <cstdint>
#include <memory>
#include <vector>

// A creature for the hunting floor (support/HuntFloor.h), shared by the hunting tests and the path and targeting
// benchmarks. Two kinds of mover: a flyer with the base moves (every open neighbour, so every spot reaches every
// other), and a walker that walks, drops, jumps, leaps over gaps and blocks, climbs ladders and leaps up.
namespace hunting {

using Node = PathManager::PathNode;

constexpr std::uint32_t MAX_DEPTH = 400;
// Rows a walker may drop off an edge.
constexpr int MAX_DROP = 16;

inline Node cell(int row, int column, int moveType)
{
    Node n;
    n.row = row;
    n.column = column;
    n.moveType = moveType;
    return n;
}

class Hunter : public Monster {
public:
    Hunter(sf::Vector2i tile, bool walks)
        : Monster(
            HuntFloor::tileOrigin(tile).x + 1.f, HuntFloor::tileOrigin(tile).y + 1.f, EntityType::SLIME, 14.f, 14.f)
        , walks_(walks)
    {
    }

    int readyCalls = 0;
    std::vector<Node> path;

    // One step of hunting: without a target, ask the level for one (a request stays queued or cooling down
    // until the manager has answered); with one, ask for a path to the tile it stands on (one request at a time,
    // cooled down after each answer).
    void hunt(float sightDistance)
    {
        if (level == nullptr)
            return;
        if (!target) {
            requestRetarget(sightDistance, true, {});
            return;
        }
        if (pathRequestPending)
            return;
        const sf::Vector2f goal = target->getCenter();
        level->getPathManager().requestPath(std::static_pointer_cast<Monster>(shared_from_this()),
            cell(
                static_cast<int>(goal.y) / HuntFloor::TILE_SIZE, static_cast<int>(goal.x) / HuntFloor::TILE_SIZE, WALK),
            &path, MAX_DEPTH, false);
    }

    void onPathReady() override { ++readyCalls; }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void initSprites() override { }
    void drawSilhouette(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }

    void findNeighbors(const Node& from, std::vector<Node>& moves) override
    {
        if (walks_)
            moves = walkerNeighbors(from.row, from.column);
        else
            Monster::findNeighbors(from, moves);
    }

private:
    bool free(int r, int c) const { return !level->isTileSolid(c, r); }
    bool ladder(int r, int c) const
    {
        const Tile* t = level->getTile(c, r);
        return t != nullptr && t->type == 3;
    }
    bool standable(int r, int c) const
    {
        if (!free(r, c))
            return false;
        const Tile* below = level->getTile(c, r + 1);
        return !free(r + 1, c) || ladder(r, c) || ladder(r + 1, c) || (below != nullptr && below->platform);
    }

    std::vector<Node> walkerNeighbors(int r, int c) const
    {
        std::vector<Node> result;
        for (int d : { -1, 1 }) {
            if (standable(r, c + d)) {
                result.push_back(cell(r, c + d, WALK));
            } else if (free(r, c + d)) {
                // Off the edge: down to the first footing. Or over a one-wide gap.
                for (int y = r + 1; y <= r + MAX_DROP && free(y, c + d); ++y) {
                    if (standable(y, c + d)) {
                        result.push_back(cell(y, c + d, WALK));
                        break;
                    }
                }
                if (standable(r, c + 2 * d))
                    result.push_back(cell(r, c + 2 * d, LEAP_OVER));
            }
            if (free(r - 1, c) && free(r - 2, c) && standable(r - 2, c + d))
                result.push_back(cell(r - 2, c + d, JUMP));
            if (!free(r, c + d) && free(r - 1, c) && free(r - 1, c + d) && standable(r, c + 2 * d))
                result.push_back(cell(r, c + 2 * d, d > 0 ? LEAP_O_R : LEAP_O_L));
        }
        for (int d : { -1, 1 }) {
            if ((ladder(r + d, c) || (ladder(r, c) && standable(r + d, c))) && free(r + d, c))
                result.push_back(cell(r + d, c, CLIMB));
        }
        if (free(r - 1, c) && free(r - 2, c) && standable(r - 3, c))
            result.push_back(cell(r - 3, c, LEAP_UP));
        return result;
    }

    bool walks_;
};

// The hunting floor with its party: four players (slots 0 to 3) and fifty hunters on their spots, all in the
// level's entity list. step() is one game step of the hunt: every hunter's requests, then the level's step.
struct HuntParty {
    explicit HuntParty(bool walkers, std::uint64_t seed = 1)
        : floor(makeHuntFloor(seed))
    {
        Level* level = floor.level.get();
        level->setEntities(&list);
        for (int i = 0; i < HuntFloor::PLAYER_COUNT; ++i) {
            auto player = std::make_shared<TestPlayer>(static_cast<std::uint8_t>(i));
            const sf::Vector2f at = HuntFloor::tileOrigin(floor.players[static_cast<size_t>(i)]);
            player->x = at.x + 4.f;
            player->y = at.y + 2.f;
            players.push_back(player);
            std::shared_ptr<Entity> e = player;
            level->addEntity(e);
        }
        level->players.count = [this] { return players.size(); };
        level->players.at = [this](std::size_t i) { return std::shared_ptr<Unit>(players[i]); };
        for (const sf::Vector2i spot : floor.monsters) {
            auto hunter = std::make_shared<Hunter>(spot, walkers);
            hunters.push_back(hunter);
            std::shared_ptr<Entity> e = hunter;
            level->addEntity(e);
        }
    }
    ~HuntParty()
    {
        for (auto& e : list)
            e->setLevel(nullptr);
    }
    HuntParty(const HuntParty&) = delete;
    HuntParty& operator=(const HuntParty&) = delete;

    Level& level() { return *floor.level; }
    void step(float sightDistance)
    {
        for (const auto& hunter : hunters)
            hunter->hunt(sightDistance);
        floor.level->step(nullptr);
    }

    HuntFloor floor;
    EntityList list;
    std::vector<std::shared_ptr<TestPlayer>> players;
    std::vector<std::shared_ptr<Hunter>> hunters;
};

} // namespace hunting
