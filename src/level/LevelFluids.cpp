// Water and lava on the level: the settle pass and its worker, the water queries and effects, the rising water
// of the tower and the level feels.

#include "base/Log.h"
#include "base/Random.h"
#include "base/TileOf.h"
#include "entity/EntityFactory.h"
#include "entity/Unit.h"
#include "level/Act.h"
#include "level/FluidGrid.h"
#include "level/Level.h"
#include "level/Room.h"

#include <algorithm>
#include <cmath>

// Makers installed from outside this code. electrifyWater and setLevelFeel test theirs before the
// call and give up with a warning when it is empty.
Level::FeelHooks Level::feelHooks;

namespace {

// Bounds the comparing done in one call: a grid of 10000 cells needs at least three calls to be
// covered once.
constexpr int SYNC_SCAN_CELLS = 4096;
constexpr std::size_t MAX_PENDING_UPDATES = 255;
constexpr int ELECTRIFIED_STATUS = 17;

// The cell of a pixel coordinate: floor(v / 8), held far outside any grid for huge values; false for NaN.
bool cellOf(float v, int& out)
{
    if (std::isnan(v))
        return false;
    // Floor rather than a plain cast keeps -0.5 px in cell -1, so the callers' range checks reject
    // it instead of taking it for cell 0.
    out = static_cast<int>(std::clamp(std::floor(v / 8.f), -1.0e9f, 1.0e9f));
    return true;
}

// The tile of a pixel coordinate, floor(v) / 16 towards zero.
int tileOfPixel(float v) { return tiles::tileOf(v, tiles::Rounding::WholePixelTowardZero); }

} // namespace

FluidGrid& Level::fluids()
{
    // Created on first use. stopFluidThread looks at the pointer itself, so that stopping does not
    // create a grid.
    if (!fluidGrid)
        fluidGrid = std::make_shared<FluidGrid>();
    return *fluidGrid;
}

int Level::getWaterRow() const
{
    // The water line is counted in tiles and a tile is two cells high, so a line of 20.4 gives row
    // 40. An unset (NaN) line gives a row below any grid, which fails the callers' range checks.
    if (std::isnan(waterLine))
        return 1000000000;
    return static_cast<int>(std::clamp(2.f * waterLine, -1.0e9f, 1.0e9f));
}

namespace {

// Tile-sized mask, row-major, 1 where the tile is not solid.
void buildTileMask(const Level& level, std::vector<std::uint8_t>& mask)
{
    // One byte per tile, not per fluid cell: a cell (cx, cy) belongs to the entry at (cx / 2, cy /
    // 2).
    const int w = level.width;
    const int h = level.height;
    mask.resize(std::size_t(w) * std::size_t(h));
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y)
            mask[std::size_t(y) * w + x] = level.getTile(x, y)->solid ? 0 : 1;
    }
}

// The fluid columns under every room but the first and last, as the tower's water fills them.
void towerColumns(const Level& level, int& from, int& to)
{
    const Room* first = level.getRoom(0, 0);
    const int w = first != nullptr ? first->width : level.roomWidth;
    // Both ends are inclusive and in cells, two per tile. Five rooms of 10 tiles give 20 to 79 out
    // of 0 to 99. With two rooms or fewer the end lies before the start, so the range is empty.
    from = 2 * w;
    to = (2 * level.roomsX - 2) * w - 1;
}

// Compares up to 4096 cells from the cursor on with what the clients have; queues each difference.
void syncFluids(Level& level)
{
    // The same index is used in both arrays, so they must match in size. A closed gate stops the
    // scan altogether; this function closes it but does not open it again.
    if (!level.fluidUpdatesOpen || level.fluid.empty() || level.fluid.size() != level.fluidSent.size())
        return;
    const std::int64_t size = static_cast<std::int64_t>(level.fluid.size());
    const std::int64_t count = std::min<std::int64_t>(size, SYNC_SCAN_CELLS);
    // A cursor left outside the grid, for example by a change of size, starts over at the first
    // cell.
    std::int64_t index = level.fluidSyncCursor >= 0 && level.fluidSyncCursor < size ? level.fluidSyncCursor : 0;
    for (std::int64_t n = 0; n < count; ++n) {
        const std::uint8_t amount = level.fluid[index];
        if (amount != level.fluidSent[index]) {
            level.fluidUpdates.push_back({ static_cast<std::int32_t>(index), amount });
            // Marked as sent when queued, so an unchanged cell is not queued again on the next
            // round.
            level.fluidSent[index] = amount;
        }
        // Advanced before the queue test, so that a scan cut short resumes after the cell it has
        // just queued. The wrap at the end lets one call run over the grid's end.
        index = index + 1 < size ? index + 1 : 0;
        if (level.fluidUpdates.size() >= MAX_PENDING_UPDATES) {
            level.fluidUpdatesOpen = false;
            break;
        }
    }
    level.fluidSyncCursor = static_cast<std::int32_t>(index);
}

} // namespace

void Level::settleFluids()
{
    FluidGrid& grid = fluids();
    std::vector<FluidBubble>& bubbles = grid.bubbles;
    bubbles.clear();

    FluidPass pass;
    pass.width = fluidWidth;
    pass.height = fluidHeight;
    pass.harmful = harmfulFluid;
    // The pass may ask for no more particles than the pool has free, and for none when particles
    // are off.
    pass.particleBudget = particlesEnabled ? static_cast<int>(particles.getFreeCount()) : 0;
    pass.firstRow = 1;
    pass.lastRow = fluidHeight - 1;
    // The tower's rising water: only rows near its line are simulated, and the row below it is held under
    // pressure. A tower level without the flood (the generator's settle passes before the feel is set, a custom
    // world's room of that act) settles every row.
    if (levelType == BRANCH_THREE && levelFeel == FEEL_RISING_WATER) {
        // With the line at tile 60, r is 120: rows 20 to 123 are simulated and row 121 is held
        // under pressure. stepRisingWater fills row r itself, just above.
        const int r = getWaterRow();
        pass.lastRow = std::min(fluidHeight - 1, r + 3);
        pass.firstRow = std::max(1, r - 100);
        if (r + 1 < fluidHeight && r + 1 >= 0) {
            pass.pressureRow = r + 1;
            towerColumns(*this, pass.pressureFrom, pass.pressureTo);
        }
    }

    bool passDone = false;
    if (grid.getThreadMode() == FluidGrid::INLINE) {
        buildTileMask(*this, grid.tileMask);
        pass.tileOpen = grid.tileMask.data();
        FluidGrid::settle(fluid.data(), pass, bubbles);
        passDone = true;
    } else {
        // After this wait the idle test below is expected to pass, so the synchronised mode goes
        // on to collect, while the unsynchronised one may return at once.
        if (grid.getThreadMode() == FluidGrid::SYNCHRONIZED)
            grid.waitForWorker();
        // Unsynchronised: while the worker is still busy this step leaves it alone.
        if (!grid.isWorkerIdle())
            return;
        // The earlier result has to be taken back before the present fluid is handed over for the
        // next pass. In the threaded modes the bubbles and client updates below thus belong to a
        // pass started by an earlier call.
        passDone = grid.collect(fluid, bubbles);
        buildTileMask(*this, grid.tileMask);
        grid.handOver(fluid, grid.tileMask, pass);
    }
    // Without a finished pass there are no new bubbles to show, and the comparison with the
    // clients waits as well.
    if (!passDone)
        return;
    for (const FluidBubble& bubble : bubbles)
        addParticle(bubble.x, bubble.y, bubble.kind, 0, false);
    if (isServerSide)
        syncFluids(*this);
}

void Level::runFluidThread()
{
    fluids().runFluidThread();
}

void Level::presettleFluids(int passes)
{
    // Each round also moves the level's clock, which the feel timers and the water colour read. In
    // the unsynchronised mode a round may find the worker busy, so the number counts calls rather
    // than finished passes.
    for (int i = 0; i < passes; ++i) {
        ++frameCounter;
        settleFluids();
    }
}

bool Level::setFluidThreadMode(int mode)
{
    // A refused mode is reported to the caller only by the return value; the messages below are
    // logged after a successful switch.
    if (!fluids().setThreadMode(mode))
        return false;
    switch (mode) {
    case FluidGrid::INLINE:
        LOG(L_INFO) << "Switched to updating fluids in the main thread. (0)";
        break;
    case FluidGrid::SYNCHRONIZED:
        LOG(L_INFO) << "Switched to updating fluids in a separate, but synchronized thread. (1)";
        break;
    default:
        LOG(L_INFO) << "Switched to updating fluids in a separate, unsynchronized thread. (2)";
        break;
    }
    return true;
}

void Level::stopFluidThread()
{
    if (fluidGrid)
        fluidGrid->stopFluidThread();
}

bool Level::isPointInWater(float px, float py) const
{
    int cx = 0;
    int cy = 0;
    if (!cellOf(px, cx) || !cellOf(py, cy))
        return false;
    if (cx < 0 || cy < 0 || cx >= fluidWidth || cy >= fluidHeight)
        return false;
    const int amount = fluid[std::size_t(cy) * fluidWidth + cx];
    if (amount == 0)
        return false;
    // Water stands only on something: the last row, a solid tile (or the grid's end) below, or a fuller cell.
    const bool supported = cy == fluidHeight - 1 || isTileSolid(cx / 2, (cy + 1) / 2)
        || getTile(cx / 2, (cy + 1) / 2) == nullptr || fluid[std::size_t(cy + 1) * fluidWidth + cx] >= 50;
    if (!supported)
        return false;
    // Water fills its cell from the bottom. With amount 40 the level lies 60 hundredths down, so a
    // point 5 px into the cell (62.5) is in the water and one at 4 px (50) is not.
    return (py / 8.f - static_cast<float>(cy)) * 100.f > static_cast<float>(100 - amount);
}

void Level::createSplash(float px, float py, float verticalSpeed)
{
    int cx = 0;
    int cy = 0;
    if (!cellOf(px, cx) || !cellOf(py, cy) || cx < 0 || cy < 0 || cx >= fluidWidth || cy >= fluidHeight)
        return;
    // Written as a negation so that a NaN speed is turned away along with slow ones.
    if (!(std::fabs(verticalSpeed) > 1.f))
        return;
    auto cell = [this, cx](int row) -> std::uint8_t& { return fluid[std::size_t(row) * fluidWidth + cx]; };
    auto tileOpen = [this](int fx, int fy) {
        const Tile* tile = getTile(fx / 2, fy / 2);
        return tile != nullptr && !tile->solid;
    };
    if (cell(cy) == 0)
        return;

    // Up to the surface.
    int r = cy;
    int depth = 0;
    // Climbs while the cell above is more than half full and open. The count of steps tells how
    // deep the point lies.
    while (r >= 1 && cell(r - 1) > 50 && tileOpen(cx, r - 1)) {
        --r;
        ++depth;
    }
    // Drops appear only within three cells of the surface. A cell above holding exactly 50 ends
    // the climb yet fails this test, so it gives no drops, and neither does a surface in row 0.
    if (depth < 3 && r >= 1 && cell(r - 1) < 50 && isPointInWater(px, py)) {
        // The pixel height of the water's top: row 10 with amount 40 gives (11 - 0.4) * 8 = 84.8.
        const float surface = (static_cast<float>(r) + 1.f - static_cast<float>(cell(r)) * 0.01f) * 8.f;
        const float drops = 2.f * std::fabs(verticalSpeed);
        // Speed 3 gives six drops. The pool size ends the loop for huge or infinite speeds.
        for (int j = 0; static_cast<float>(j) < drops && j < PARTICLE_POOL_SIZE; ++j)
            addParticle(px + (randomCanonical() - 0.5f) * 5.f, surface, 21, 0, false);
    }
    // Something moving down pushes one unit of water into the cell below. The total stays the
    // same, and the limits on both cells keep the bytes from wrapping.
    if (verticalSpeed > 0.f && cy + 1 < fluidHeight && tileOpen(cx, cy + 1) && cell(cy) > 0 && cell(cy + 1) < 255) {
        --cell(cy);
        ++cell(cy + 1);
    }
}

void Level::floodWaterFrom(float px, float py)
{
    int cx = 0;
    int cy = 0;
    if (!cellOf(px, cx) || !cellOf(py, cy) || cx < 0 || cy < 0 || cx >= fluidWidth || cy >= fluidHeight)
        return;
    // Shared by up to four cells in a fixed order: the point's own, below, left, right. If the
    // first holds 255, only 45 are left for the others. The water taken is removed, not moved
    // elsewhere.
    int budget = 300;
    auto drain = [this, &budget](int fx, int fy) {
        const Tile* tile = getTile(fx / 2, fy / 2);
        if (tile == nullptr || tile->solid)
            return;
        std::uint8_t& amount = fluid[std::size_t(fy) * fluidWidth + fx];
        const int taken = std::min<int>(budget, amount);
        amount = static_cast<std::uint8_t>(amount - taken);
        budget -= taken;
    };
    drain(cx, cy);
    if (cy < fluidHeight - 1)
        drain(cx, cy + 1);
    if (cx > 0)
        drain(cx - 1, cy);
    if (cx < fluidWidth - 1)
        drain(cx + 1, cy);
}

void Level::electrifyWater(float px, float py, int range, int damage, int arcs)
{
    if (std::isnan(px) || std::isnan(py) || !isPointInWater(px, py))
        return;
    const int tx = tileOfPixel(px);
    const int ty = tileOfPixel(py);
    const Tile* start = getTile(tx, ty);
    if (start == nullptr || start->solid)
        return;
    std::vector<std::uint8_t> mask;
    // Built in a local vector, so the mask that settleFluids keeps in the fluid grid is not
    // touched.
    buildTileMask(*this, mask);
    const std::vector<std::uint8_t> reached
        = FluidGrid::reachThroughWater(fluid, fluidWidth, fluidHeight, mask.data(), tx, ty, range);
    if (entities == nullptr)
        return;
    if (!feelHooks.makeElectricArc) {
        LOG(L_WARNING) << "Level::electrifyWater: no electric arc maker is installed";
        return;
    }
    auto tileReached = [this, &reached](int x, int y) {
        return x >= 0 && y >= 0 && x < width && y < height && reached[std::size_t(y) * width + x] != 0;
    };
    // A copy: the arcs join the list.
    const EntityList copy = *entities;
    for (const auto& entity : copy) {
        if (!entity || !entity->isUnit || entity->dead)
            continue;
        auto unit = std::dynamic_pointer_cast<Unit>(entity);
        // A unit that already carries the status is passed over, so repeated calls do not pile
        // arcs on it.
        if (!unit || !unit->targetable || unit->hasStatusEffect(ELECTRIFIED_STATUS))
            continue;
        // The box is drawn in by a pixel on each side, so merely bordering a tile does not count.
        // A unit at x 32 with width 16 covers pixels 33 to 47, tile 2 alone; its bare right edge,
        // 48, would add tile 3.
        const int x0 = tileOfPixel(unit->x + 1.f);
        const int x1 = tileOfPixel(unit->x + unit->width - 1.f);
        const int y0 = tileOfPixel(unit->y + 1.f);
        const int y1 = tileOfPixel(unit->y + unit->height - 1.f);
        bool touching = false;
        // The search ends at the first reached tile, so a unit gets one arc however many reached
        // tiles it covers.
        for (int x = std::max(x0, 0); x <= std::min(x1, width - 1) && !touching; ++x) {
            for (int y = std::max(y0, 0); y <= std::min(y1, height - 1) && !touching; ++y)
                touching = tileReached(x, y);
        }
        if (!touching)
            continue;
        std::shared_ptr<Entity> arc = feelHooks.makeElectricArc(*this, unit, damage, arcs);
        // A maker that lays out the arc's life after its kind's set-up has added it already.
        if (arc && arc->level == nullptr)
            addEntity(arc);
    }
}

// ---- Level feel --------------------------------------------------------------------------------------------------

void Level::setLevelFeel(int feel, bool force)
{
    LOG(L_DEBUG) << "Level::setLevelFeel"
                 << ": newFeel=" << feel;
    if (levelFeel == FEEL_NONE && feel == FEEL_NONE) {
        LOG(L_DEBUG) << "Level::setLevelFeel"
                     << ": level already has no feel, returning.";
        return;
    }
    // Only force replaces an existing feel. Forcing FEEL_NONE clears it and still goes on to the
    // message part with an empty text.
    if (levelFeel != FEEL_NONE && !force) {
        LOG(L_DEBUG) << "Level::setLevelFeel"
                     << "Level feel already has a feel! Aborting setLevelFeel...";
        return;
    }
    levelFeel = feel;
    std::string message;
    switch (feel) {
    case FEEL_DAMP:
        message = "It's damp in here.";
        break;
    case FEEL_BREAKABLE_WALLS:
        if (!isClientSide) {
            const EntityFactory::KindLine& line = EntityFactory::getKind(EntityType::BREAKABLE_WALL);
            if (line.make == nullptr) {
                LOG(L_WARNING) << "Level::setLevelFeel: the kind table has no breakable wall maker";
                break;
            }
            // The outermost ring of tiles is left out, and so is the tile under the exit.
            for (int x = 1; x <= width - 2; ++x) {
                for (int y = 1; y <= height - 2; ++y) {
                    if (x == exitX && y == exitY + 1)
                        continue;
                    const Room* room = getRoom(x / roomWidth, y / roomHeight);
                    if (room == nullptr || room->roomType == 0 || (room->roomType & Room::BIT_SHOP) != 0)
                        continue;
                    // Only the remainders 3 and 4 go on, two of the five. The number is drawn
                    // before the solid test, so open tiles use one up too; swapping the tests
                    // would change the random sequence for what follows.
                    if (randomInt() % 5 <= 2 || !tiles[x][y].solid)
                        continue;
                    EntityFactory::Making making;
                    making.x = 16.f * static_cast<float>(x);
                    making.y = 16.f * static_cast<float>(y);
                    making.level = this;
                    std::shared_ptr<Entity> wall = line.make(making);
                    if (wall)
                        addEntity(wall);
                }
            }
        }
        break;
    case FEEL_UNSTABLE:
        message = "This cave doesn't seem stable.";
        break;
    case FEEL_SLIMY:
        if (!isClientSide)
            slimifyMonsters();
        message = "The floor feels slimey.";
        break;
    case FEEL_SPOOKY:
        message = "This place feels a little spooky...";
        if (!isClientSide)
            spawnHalloweenDoodad();
        break;
    case FEEL_SNOW:
        LOG(L_DEBUG) << "Level::setLevelFeel"
                     << "FEEL_SNOW setting minLight to: " << 100;
        for (auto& column : tiles) {
            for (Tile& tile : column)
                tile.minLight = std::max<std::int16_t>(tile.minLight, 100);
        }
        break;
    default:
        break;
    }
    LOG(L_INFO) << "Level::setLevelFeel"
                << ": newFeel=" << feel;

    // The message shows where the game is watched: on a client and in a local game, not on a server.
    if (isServerSide)
        return;
    // The feel's effects have already been applied here; only the message is lost when there is no
    // maker.
    if (!feelHooks.makeFeelText) {
        LOG(L_WARNING) << "Level::setLevelFeel: no feel message maker is installed";
        return;
    }
    // A new feel replaces the message of the old one.
    if (feelText)
        feelText->dead = true;
    // Without an entrance the text lands at (-8, -36), off the level's corner. For an entrance at
    // tile (5, 10) it is (88, 140), centred above the tile.
    const int ex = entrances.empty() ? -1 : entrances.front().x;
    const int ey = entrances.empty() ? -1 : entrances.front().y;
    std::shared_ptr<Entity> text = feelHooks.makeFeelText(
        *this, message, 16.f * static_cast<float>(ex) + 8.f, 16.f * static_cast<float>(ey) - 20.f);
    if (!text)
        return;
    feelText = text;
    addEntity(text);
}

void Level::stepLevelFeel()
{
    switch (levelFeel) {
    case FEEL_DAMP: {
        // After 10800 frames the entrance becomes a spring: its tile's top-left cell gains one
        // unit a step. The check against 255 keeps the byte from wrapping to 0.
        if (frameCounter > 10800 && !entrances.empty()) {
            const sf::Vector2i entrance = entrances.front();
            const int fx = 2 * entrance.x;
            const int fy = 2 * entrance.y;
            if (fx >= 0 && fy >= 0 && fx < fluidWidth && fy < fluidHeight) {
                std::uint8_t& amount = fluid[std::size_t(fy) * fluidWidth + fx];
                if (amount < 255)
                    ++amount;
            }
        }
        // Drips: a random tile; from a ceiling a drop falls, on a floor a puddle grows.
        const int first = randomInt();
        const int second = randomInt();
        const int a = second % width;
        const int b = first % height;
        const Tile* tile = getTile(a, b);
        const Tile* aboveTile = getTile(a, b - 1);
        const Tile* belowTile = getTile(a, b + 1);
        if (tile != nullptr && !tile->solid && aboveTile != nullptr && aboveTile->solid) {
            addParticle(16.f * (static_cast<float>(a) + randomCanonical()), 16.f * static_cast<float>(b), 21, 1, false);
        } else if (tile != nullptr && !tile->solid && belowTile != nullptr && belowTile->solid) {
            // The bottom-left cell of the tile, on the floor.
            std::uint8_t& amount = fluid[std::size_t(2 * b + 1) * fluidWidth + std::size_t(2 * a)];
            // A dry cell goes 5, 10, 15 and then stops. One at 14 ends at 19, so puddles made by
            // drips stay shallow.
            if (amount < 15)
                amount = static_cast<std::uint8_t>(amount + 5);
        }
        break;
    }
    case FEEL_UNSTABLE: {
        // Boulders fall in bursts: the first 400 frames of each 3600, on every sixth frame. As
        // frames up to 400 are left out, the first burst starts at frame 3600.
        if (isClientSide || frameCounter <= 400 || frameCounter % 3600 >= 400 || frameCounter % 6 != 0)
            break;
        if (!players.count || !players.at)
            break;
        const EntityFactory::KindLine& line = EntityFactory::getKind(EntityType::BOULDER);
        for (std::size_t slot = 0; slot < players.count(); ++slot) {
            std::shared_ptr<Unit> player = players.at(slot);
            if (!isPlayerPresent(player))
                continue;
            const int ptx = tileOfPixel(player->x + player->width * 0.5f);
            const int pty = tileOfPixel(player->y + player->height * 0.5f);
            for (int attempt = 0; attempt < 2; ++attempt) {
                // Tries a tile from four left to three right of the player and 11 to 2 rows above:
                // at row 20 that is rows 9 to 18. It must be solid with no solid tile beneath, so
                // the boulder has room to drop.
                const int tx = ptx - 4 + randomInt() % 8;
                const int ty = pty - 11 + randomInt() % 10;
                const Tile* tile = getTile(tx, ty);
                if (tile == nullptr || !tile->solid || isTileSolid(tx, ty + 1))
                    continue;
                if (line.make == nullptr) {
                    LOG(L_DEBUG) << "Level::stepLevelFeel: the kind table has no boulder maker";
                    break;
                }
                EntityFactory::Making making;
                making.x = 16.f * static_cast<float>(tx) + 3.f;
                making.y = 16.f * static_cast<float>(ty);
                making.level = this;
                std::shared_ptr<Entity> boulder = line.make(making);
                if (boulder)
                    addEntity(boulder);
                // Ends the attempts after the first fitting tile, so a player gets at most one
                // boulder a step.
                break;
            }
        }
        break;
    }
    case FEEL_RISING_WATER:
        stepRisingWater();
        break;
    case FEEL_SNOW:
        if (isOpenAir)
            addParticle(16.f * static_cast<float>(width) * randomCanonical(), 0.f, 34, 0, false);
        break;
    default:
        break;
    }

    // The message follows a player under any feel. It takes the first slot that is not a remote
    // player's copy and stays 18 px above that player's middle.
    if (feelText && players.count && players.at) {
        for (std::size_t slot = 0; slot < players.count(); ++slot) {
            std::shared_ptr<Unit> player = players.at(slot);
            if (!player || (player->isClientSide && !player->locallyControlled))
                continue;
            feelText->x = player->x + player->width / 2.f;
            feelText->y = player->y + player->height / 2.f - 18.f;
            break;
        }
    }
}

void Level::stepRisingWater()
{
    // Until it is triggered or 300 frames have passed, the line rests at the level's bottom edge.
    // Its row is then 2 * height, which the check further down rejects, so nothing is filled yet.
    if (!risingWaterTriggered && frameCounter <= 300) {
        waterLine = static_cast<float>(height);
    } else {
        if (risingWaterTriggered)
            ++risingWaterTriggeredSteps;
        if (waterLine > minWaterLine) {
            // A hundredth of a tile per step, so 100 steps raise the water by one tile outside a
            // boss fight.
            waterLine -= 0.01f;
            const bool bossFight = isClientSide ? bossFightActiveRemote : !activeBosses.empty();
            if (bossFight) {
                // Faster while the players are far above the water.
                const float d = waterLine - getLowestPlayerY() / 16.f;
                if (d > 8.f)
                    waterLine -= 0.01f;
                else if (d > 2.f)
                    waterLine -= (d - 2.f) * 0.00165f + 0.0001f;
                else
                    waterLine -= 0.0001f;
            }
            // A step can carry the line past its upper limit, so it is set back to the limit
            // exactly.
            waterLine = std::max(waterLine, minWaterLine);
        }
    }

    const int r = getWaterRow();
    // The top 16 rows are not filled by this step. The other two limits must hold before the row
    // pointer is formed.
    if (r < 16 || r >= 2 * height || r >= fluidHeight)
        return;
    int from = 0;
    int to = -1;
    towerColumns(*this, from, to);
    // The room layout and the fluid grid are sized separately, so the columns are cut to the grid
    // before writing.
    from = std::max(from, 0);
    to = std::min(to, fluidWidth - 1);
    std::uint8_t* row = fluid.data() + std::size_t(r) * fluidWidth;
    for (int x = from; x <= to; ++x) {
        // An empty cell goes 50, 100, 102 and so on up to 110. Going past 100 overfills the row.
        // The highest possible result is 149, from 99, so the byte cannot overflow.
        if (row[x] < 100)
            row[x] = static_cast<std::uint8_t>(row[x] + 50);
        else if (row[x] < 110)
            row[x] = static_cast<std::uint8_t>(row[x] + 2);
    }
}
