#include "level/Level.h"

#include "base/Log.h"
#include "entity/EntityFactory.h"
#include "entity/Unit.h"
#include "level/Room.h"
#include "net/events/NetEvent.h"
#include "resources/gfx/Particle.h"

#include <SFML/Graphics/View.hpp>

#include <algorithm>
#include <bitset>
#include <cmath>

namespace {

bool validGridSize(std::int64_t w, std::int64_t h)
{
    return w >= 1 && h >= 1 && w <= Level::MAX_SIDE && h <= Level::MAX_SIDE && w * h <= Level::MAX_TILE_COUNT;
}

// A tile coordinate from a float, held inside a range far beyond any grid so that huge values and infinities
// still count as outside. NaN gives nothing.
bool toTileCoordinate(float value, bool truncate, int& out)
{
    if (std::isnan(value))
        return false;
    const float limit = 1.0e9f;
    const float held = std::clamp(truncate ? std::trunc(value) : std::floor(value), -limit, limit);
    out = static_cast<int>(held);
    return true;
}

} // namespace

Level::Level(int newRoomsX, int newRoomsY, int newRoomWidth, int newRoomHeight, int newLevelType)
    : levelType(newLevelType)
    , particles(PARTICLE_POOL_SIZE, this)
{
    const bool validRooms = newRoomsX >= 1 && newRoomsY >= 1 && newRoomWidth >= 1 && newRoomHeight >= 1;
    if (!validRooms
        || !validGridSize(std::int64_t(newRoomsX) * newRoomWidth, std::int64_t(newRoomsY) * newRoomHeight)) {
        LOG(L_ERROR) << "Level::Level"
                     << ": invalid room grid " << newRoomsX << " x " << newRoomsY << " rooms of " << newRoomWidth
                     << " x " << newRoomHeight << " tiles; using one room of one tile";
        newRoomsX = newRoomsY = newRoomWidth = newRoomHeight = 1;
    }
    makeSoundEvent = makeSoundNetEvent;
    makeGlobalSoundEvent = makeGlobalSoundNetEvent;
    // Doodads come from the kind table, with the kind as the making's argument.
    makeDoodad = [](std::int32_t doodadType) -> std::shared_ptr<Entity> {
        const EntityFactory::KindLine& line = EntityFactory::getKind(EntityType::DOODAD);
        if (line.make == nullptr)
            return nullptr;
        EntityFactory::Making making;
        making.argument = doodadType;
        return line.make(making);
    };
    roomsX = newRoomsX;
    roomsY = newRoomsY;
    roomWidth = newRoomWidth;
    roomHeight = newRoomHeight;
    skyType = 2;

    setDimensions(roomsX * roomWidth, roomsY * roomHeight);
    roomGrid.assign(static_cast<std::size_t>(roomsX), std::vector<Room*>(static_cast<std::size_t>(roomsY), nullptr));

    switch (levelType) {
    case 1:
        skyType = 1;
        break;
    case 3:
    case 5:
        skyType = 3;
        break;
    case 6:
        skyType = 4;
        break;
    default:
        skyType = 0;
        break;
    }
    openTop = levelType == 1 || levelType == 3 || levelType == 5;
    openLeft = levelType == 3 || levelType == 5;
    openRight = levelType == 3 || levelType == 5 || levelType == 6;
    updateHazeAlpha();
}

Level::~Level()
{
    LOG(L_INFO) << "Level::~Level"
                << " Start destructor: " << describe();
    // Each room is owned once, however many grid cells refer to it.
    for (auto& column : roomGrid)
        std::fill(column.begin(), column.end(), nullptr);
    ownedRooms.clear();
    tiles.clear();
    fogDarkness.clear();
    fogComputed.clear();
    LOG(L_INFO) << "Level::~Level"
                << " Finished destructor: " << describe();
}

std::string Level::describe() const
{
    return "type " + std::to_string(levelType) + ", floor " + std::to_string(floor);
}

bool Level::setDimensions(int w, int h)
{
    if (!validGridSize(w, h)) {
        LOG(L_ERROR) << "Level::setDimensions"
                     << " called with invalid w, h: " << w << ", " << h;
        return false;
    }
    LOG(L_DEBUG) << "Level::setDimensions"
                 << " Setting dimensions: (" << w << ", " << h << ")";
    width = w;
    height = h;
    tiles.assign(static_cast<std::size_t>(width), std::vector<Tile>(static_cast<std::size_t>(height)));
    fogDarkness.assign(static_cast<std::size_t>(width) + 3, std::vector<std::int32_t>(std::size_t(height) + 3, 255));
    fogComputed.assign(static_cast<std::size_t>(width) + 3, std::vector<std::uint8_t>(std::size_t(height) + 3, 0));
    fluidWidth = 2 * width;
    fluidHeight = 2 * height;
    fluid.assign(static_cast<std::size_t>(fluidWidth) * static_cast<std::size_t>(fluidHeight), 0);
    fluidSent.assign(fluid.size(), 0);
    return true;
}

bool Level::keepTopRows(int rows)
{
    if (rows < 1 || rows > height) {
        LOG(L_ERROR) << "Level::keepTopRows"
                     << " called with " << rows << " rows for a level of " << height;
        return false;
    }
    height = rows;
    for (std::vector<Tile>& column : tiles)
        column.resize(static_cast<std::size_t>(height));
    for (std::vector<std::int32_t>& column : fogDarkness)
        column.resize(static_cast<std::size_t>(height) + 3);
    for (std::vector<std::uint8_t>& column : fogComputed)
        column.resize(static_cast<std::size_t>(height) + 3);
    // The fluid cells are stored row after row: the top rows keep their place.
    fluidHeight = 2 * height;
    fluid.resize(static_cast<std::size_t>(fluidWidth) * static_cast<std::size_t>(fluidHeight));
    fluidSent.resize(fluid.size());
    // The room grid keeps the rooms of the rows left; marks in the rows cut away are gone with them.
    if (roomHeight > 0 && height % roomHeight == 0) {
        roomsY = height / roomHeight;
        for (std::vector<Room*>& column : roomGrid)
            column.resize(static_cast<std::size_t>(roomsY), nullptr);
    }
    auto dropBelow = [](int& markX, int& markY, int limit) {
        if (markY >= limit) {
            markX = -1;
            markY = -1;
        }
    };
    dropBelow(exitX, exitY, height);
    dropBelow(branchExitX, branchExitY, height);
    dropBelow(markerX, markerY, height);
    dropBelow(shopRoomX, shopRoomY, roomsY);
    dropBelow(bossRoomX, bossRoomY, roomsY);
    std::erase_if(entrances, [this](const sf::Vector2i& tile) { return tile.y >= height; });
    return true;
}

void Level::setEntities(EntityList* list)
{
    if (isServerSide || isClientSide) {
        LOG_SIDE(isServerSide, isClientSide) << "Level::setEntities"
                                             << " " << describe();
    }
    entities = list;
    if (list == nullptr)
        return;
    // A copy: setLevel may add entities to the list.
    const EntityList copy = *list;
    for (const auto& entity : copy) {
        if (!entity)
            continue;
        entity->setEntityListMark(list);
        entity->setLevel(this);
    }
}

void Level::addEntity(std::shared_ptr<Entity>& entity)
{
    if (!entity) {
        LOG(L_ERROR) << "Level::addEntity"
                     << ": no entity given";
        return;
    }
    entity->isServerSide = isServerSide;
    entity->isClientSide = isClientSide;
    if (entities != nullptr && entity->getEntityListMark() == entities) {
        // The mark answers quickly, but only the list itself can say the entity is still in it: code that
        // emptied, rebuilt or erased from the list without clearing the mark must not keep the entity out for
        // good.
        if (std::find(entities->begin(), entities->end(), entity) != entities->end()) {
            LOG(L_ERROR) << "Level::addEntity"
                         << ": FATAL ERROR: trying to add the same entity twice!";
            return;
        }
        entity->clearEntityListMark();
    }
    if (entities == nullptr) {
        LOG(L_ERROR) << "Level::addEntity"
                     << ": the level has no entity list; " << entity->getName() << " is not added";
        return;
    }
    entities->push_back(entity);
    entity->setEntityListMark(entities);
    entity->setLevel(this);
}

void Level::removeRoomEntities()
{
    if (entities == nullptr)
        return;
    std::bitset<256> roomPlaced;
    for (EntityType type : Entity::getEditorEntityTypes())
        roomPlaced.set(static_cast<std::size_t>(type));
    for (const auto& entity : *entities) {
        if (!entity || !roomPlaced.test(static_cast<std::size_t>(entity->type)))
            continue;
        if (entity->keepsOnRoomClear())
            continue;
        entity->dead = true;
        entity->removeWhenDead = true;
    }
}

bool Level::setRoom(int gridX, int gridY, std::unique_ptr<Room> room)
{
    if (!room) {
        LOG(L_ERROR) << "Level::setRoom"
                     << ": no room given for cell (" << gridX << "," << gridY << ")";
        return false;
    }
    const int cellsWide = room->getCellsWide();
    const int cellsHigh = room->getCellsHigh();
    if (gridX < 0 || gridY < 0 || gridX > roomsX - cellsWide || gridY > roomsY - cellsHigh) {
        LOG(L_ERROR) << "Level::setRoom"
                     << ": a room of " << cellsWide << " x " << cellsHigh << " cells at (" << gridX << "," << gridY
                     << ") does not fit the " << roomsX << " x " << roomsY << " grid";
        return false;
    }
    // Free the rooms this one covers over, clearing every cell they still hold.
    for (int cx = gridX; cx < gridX + cellsWide; ++cx) {
        for (int cy = gridY; cy < gridY + cellsHigh; ++cy) {
            Room* old = roomGrid[cx][cy];
            if (old == nullptr)
                continue;
            for (auto& column : roomGrid)
                std::replace(column.begin(), column.end(), old, static_cast<Room*>(nullptr));
            ownedRooms.erase(std::find_if(ownedRooms.begin(), ownedRooms.end(),
                [old](const std::unique_ptr<Room>& owned) { return owned.get() == old; }));
        }
    }
    room->gridX = gridX;
    room->gridY = gridY;
    for (int cx = gridX; cx < gridX + cellsWide; ++cx) {
        for (int cy = gridY; cy < gridY + cellsHigh; ++cy)
            roomGrid[cx][cy] = room.get();
    }
    ownedRooms.push_back(std::move(room));
    return true;
}

Room* Level::getRoom(int gridX, int gridY) const
{
    if (gridX < 0 || gridY < 0 || gridX >= roomsX || gridY >= roomsY)
        return nullptr;
    return roomGrid[gridX][gridY];
}

Tile* Level::getTile(int tx, int ty)
{
    if (tx < 0 || ty < 0 || tx >= width || ty >= height)
        return nullptr;
    return &tiles[tx][ty];
}

const Tile* Level::getTile(int tx, int ty) const
{
    if (tx < 0 || ty < 0 || tx >= width || ty >= height)
        return nullptr;
    return &tiles[tx][ty];
}

bool Level::isTileSolid(int tx, int ty) const
{
    if (const Tile* tile = getTile(tx, ty))
        return tile->solid;
    // Outside: open where any side that applies is open; below the grid nothing is open.
    if (ty < 0 && openTop)
        return false;
    if (tx < 0 && openLeft)
        return false;
    if (tx >= width && openRight)
        return false;
    return true;
}

bool Level::isWorldPointSolid(float px, float py) const
{
    int tx = 0;
    int ty = 0;
    if (!toTileCoordinate(px * 0.0625f, true, tx) || !toTileCoordinate(py * 0.0625f, true, ty))
        return true;
    return isTileSolid(tx, ty);
}

bool Level::isTileSolid(float tileX, float tileY) const
{
    int tx = 0;
    int ty = 0;
    if (!toTileCoordinate(tileX, false, tx) || !toTileCoordinate(tileY, false, ty))
        return true;
    return isTileSolid(tx, ty);
}

ParticleLevelInterface::TileFaces Level::getTileFaces(int tileX, int tileY) const
{
    TileFaces faces;
    const Tile* tile = getTile(tileX, tileY);
    if (tile == nullptr)
        return faces;
    faces.solidLeft = tile->openLeft;
    faces.solidTop = tile->openTop;
    faces.solidRight = tile->openRight;
    faces.solidBottom = tile->openBottom;
    faces.oneWay = tile->platform;
    faces.light = tile->light;
    return faces;
}

namespace {

// The sound's name in the text this thread keeps for sound names: its storage is reused from call to call.
const std::string& keptSoundName(std::string_view soundName)
{
    thread_local std::string kept;
    kept.assign(soundName);
    return kept;
}

} // namespace

void Level::playSound(sf::Vector2f position, std::uint8_t playerIndex, std::string_view soundName)
{
    if (isClientSide || !makeSoundEvent)
        return;
    std::shared_ptr<Entity> event = makeSoundEvent(keptSoundName(soundName), position, playerIndex);
    if (event)
        addEntity(event);
}

void Level::playSoundVariant(std::string_view soundName, std::uint8_t playerIndex)
{
    if (isClientSide || !makeGlobalSoundEvent)
        return;
    std::shared_ptr<Entity> event = makeGlobalSoundEvent(keptSoundName(soundName), playerIndex);
    if (event)
        addEntity(event);
}

void Level::addParticle(float px, float py, int kind, std::uint32_t variant, bool alwaysVisible)
{
    if (!particlesEnabled)
        return;
    if (Particle* particle = particles.allocate())
        particle->init(px, py, kind, variant, alwaysVisible);
}

void Level::step(const sf::View* view)
{
    ++frameCounter;
    // The players' lights show the level around them: each request of this step becomes the reveal of the same
    // kind (a disc, an arena tile's room, a field of view) that the exploration pass below works through.
    for (const LightRequest& light : lightRequests) {
        RevealEvent reveal;
        reveal.kind = light.kind;
        reveal.x = light.tileX;
        reveal.y = light.tileY;
        reveal.px = light.x;
        reveal.py = light.y;
        reveal.radius = light.radius;
        revealEvents.push_back(reveal);
    }
    lightRequests.clear();
    if (view != nullptr) {
        viewCenterX = view->getCenter().x;
        viewCenterY = view->getCenter().y;
    }
    cutscene.step(view != nullptr ? *view : sf::View());
    stepLevelFeel();

    stepParticles();

    // ---- Exploration and map reveal ----
    updateExploration(view);
    if (isMagicMappingActive())
        stepMagicMapping();
    if (!isIntermission && !isOpenAir && !isTutorial && hardMode)
        updateMapUnexploration();
    // ---- End of exploration and map reveal ----

    // Level names and special rooms: one queued arena gate check per step.
    runQueuedArenaGateCheck();

    // Path finding: the closed-node grid is laid out at the first step.
    if (pathManager.getLevel() == nullptr)
        pathManager.setGrid(this, height, width);
    pathManager.step();
    retargetManager.step();

    for (auto& list : targetsByTeam)
        list.clear();
    if (entities == nullptr)
        return;
    for (const auto& entity : *entities) {
        if (!entity || !entity->isUnit || entity->dead)
            continue;
        auto unit = std::dynamic_pointer_cast<Unit>(entity);
        if (!unit || !unit->targetable)
            continue;
        for (int team = 0; team < TEAM_COUNT; ++team) {
            if (team != unit->team)
                targetsByTeam[team].push_back(unit);
        }
    }
}

// ---- Level drawing: haze, fog smoothing and the particle step ----------------------------------------------------

void Level::updateHazeAlpha()
{
    switch (levelType) {
    case 0:
    case 3:
    case 4:
    case 11:
        hazeAlpha = 0.f;
        break;
    case 1:
    case 5:
        hazeAlpha = 0.05f;
        break;
    case 2:
        hazeAlpha = 0.03f;
        break;
    case 6:
        hazeAlpha = 0.01f;
        break;
    case 9:
        hazeAlpha = 0.04f;
        break;
    default: // 7, 8, 10 and unknown types keep what they have
        break;
    }
    if (!isIntermission)
        return;
    switch (intermissionType) {
    case 1:
        hazeAlpha = 0.07f;
        break;
    case 4:
    case 5:
        hazeAlpha = 0.05f;
        break;
    case 6:
        hazeAlpha = 0.06f;
        break;
    case 7:
        hazeAlpha = 0.03f;
        break;
    case 8:
    case 10:
    case 11:
    case 14:
        hazeAlpha = 0.035f;
        break;
    default:
        hazeAlpha = 0.02f;
        break;
    }
}

std::int32_t Level::computeFogCorner(int cx, int cy)
{
    // The fog grids hold corners -1 .. width + 1 by -1 .. height + 1 (entry = corner + 1); anything beyond them
    // is closed border.
    if (cx < -1 || cy < -1 || cx > width + 1 || cy > height + 1 || fogDarkness.size() != std::size_t(width) + 3
        || fogComputed.size() != fogDarkness.size())
        return 255;
    const std::size_t ix = static_cast<std::size_t>(cx + 1);
    const std::size_t iy = static_cast<std::size_t>(cy + 1);
    std::int32_t& darkness = fogDarkness[ix][iy];
    std::uint8_t& computed = fogComputed[ix][iy];
    if (computed)
        return darkness;
    if ((cy <= 0 && openTop) || (cx <= 0 && openLeft) || (cx >= width && openRight))
        return 0;
    computed = 1;
    if (cx > 0 && cx < width && cy > 0 && cy < height) {
        int sum = 0;
        for (const sf::Vector2i t : { sf::Vector2i(cx - 1, cy), sf::Vector2i(cx, cy - 1), sf::Vector2i(cx - 1, cy - 1),
                 sf::Vector2i(cx, cy) }) {
            const Tile& tile = tiles[static_cast<std::size_t>(t.x)][static_cast<std::size_t>(t.y)];
            if (tile.explored)
                sum += std::max<int>(55, tile.light);
        }
        const std::int32_t target = std::max(0, 255 - sum / 4);
        const std::int32_t difference = target - darkness;
        // A sixteenth of the way per frame. The shift floors, which alone would stop a darkening corner 15 short
        // of its target (15 >> 4 is 0): round the darkening step up so both directions arrive.
        darkness += difference >= 0 ? (difference + 15) >> 4 : difference >> 4;
        return darkness;
    }
    darkness = 255;
    return darkness;
}

void Level::stepParticles()
{
    if (particlesEnabled)
        particles.step();
}
