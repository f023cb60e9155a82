/*
 * Builds, moves and bursts the floating tile. loadFloatingTileRoomData gathers the chunks that
 * findChunks cuts from the chunk rooms, picks one by chunkIndex and stores its quads in
 * chunkLayers, relative to the tile's centre. stepFloatingTile then moves the tile, tilts it under
 * its riders and writes the rotated, faded-in copy to drawnLayers. floatingTileDestroyEffect reads
 * that copy, so the burst appears where the tile was last placed. All three layer arrays share one
 * order: background, farground, midground.
 */
#include "objects/Platform.h"

#include "base/Log.h"
#include "base/Random.h"
#include "entity/Unit.h"
#include "level/Level.h"
#include "level/Room.h"
#include "level/RoomDatabase.h"
#include "level/Tile.h"
#include "resources/ResourceManager.h"

#include <SFML/Graphics/Transform.hpp>

#include <algorithm>
#include <cmath>
#include <deque>

namespace {

// Cells per row of the layer sheets (the midground sheet's width in cells), read from the loaded image so that
// a headless run needs no texture.
int sheetColumns()
{
    // An image that is not loaded, or is narrower than one 16-pixel cell, falls through to the
    // default. The result must not be zero, since the texture coordinates are found by dividing by
    // it.
    if (const auto* record = ResourceManager::findImage("tiles-midground.png")) {
        const int columns = static_cast<int>(record->image.getSize().x / 16);
        if (columns > 0)
            return columns;
    }
    return Level::DEFAULT_TILE_SHEET_COLUMNS;
}

std::int16_t layerValue(const Tile& tile, std::size_t layer)
{
    return layer == 0 ? tile.background : (layer == 1 ? tile.farground : tile.midground);
}

} // namespace

// Scans for midground cells and floods outwards from each one not yet visited, so a cell belongs
// to one chunk at most. The chunks keep a pointer to the room, which has to outlive them.
std::vector<Platform::Chunk> Platform::findChunks(const Room& room)
{
    std::vector<Chunk> chunks;
    const int w = room.width;
    const int h = room.height;
    if (w <= 0 || h <= 0)
        return chunks;
    // Held as char because seen() returns a reference to an element, which a vector of bool could
    // not give as a char&.
    std::vector<char> visited(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    const auto seen = [&](int c, int r) -> char& { return visited[static_cast<std::size_t>(r) * w + c]; };
    const auto addLayers = [](Chunk& chunk, const Tile& tile, int c, int r) {
        for (std::size_t layer = 0; layer < 3; ++layer) {
            // A negative value means the layer is empty at this cell; 0 is a valid tile.
            if (layerValue(tile, layer) >= 0)
                chunk.layers[layer].emplace_back(c, r);
        }
    };
    for (int row = 0; row < h; ++row) {
        for (int column = 0; column < w; ++column) {
            const Tile* start = room.getTile(column, row);
            if (start == nullptr || seen(column, row) || start->midground < 0)
                continue;
            seen(column, row) = 1;
            Chunk chunk;
            chunk.room = &room;
            chunk.startColumn = column;
            chunk.startRow = row;
            addLayers(chunk, *start, column, row);
            std::deque<sf::Vector2i> queue;
            // Only the four direct neighbours are queued, so cells that touch at a corner alone do
            // not join.
            const auto queueAround = [&](int c, int r) {
                queue.emplace_back(c + 1, r);
                queue.emplace_back(c - 1, r);
                queue.emplace_back(c, r + 1);
                queue.emplace_back(c, r - 1);
            };
            queueAround(column, row);
            while (!queue.empty()) {
                const sf::Vector2i cell = queue.front();
                queue.pop_front();
                // The bounds are tested before seen(), which indexes the vector without a check of
                // its own.
                if (cell.x < 0 || cell.y < 0 || cell.x >= w || cell.y >= h || seen(cell.x, cell.y))
                    continue;
                seen(cell.x, cell.y) = 1;
                const Tile* tile = room.getTile(cell.x, cell.y);
                if (tile == nullptr)
                    continue;
                // Any filled layer carries the flood on, so two midground parts linked by
                // background alone form one chunk. Empty cells stop it.
                if (tile->background >= 0 || tile->farground >= 0 || tile->midground >= 0) {
                    addLayers(chunk, *tile, cell.x, cell.y);
                    queueAround(cell.x, cell.y);
                }
                // The size counts midground only, from the start cell to the right and down. From
                // start column 5, a cell in column 7 gives width 3; one in column 4 joins the
                // layers but adds no width.
                if (tile->midground >= 0) {
                    if (cell.x >= column)
                        chunk.width = std::max(chunk.width, cell.x + 1 - column);
                    if (cell.y >= row)
                        chunk.height = std::max(chunk.height, cell.y + 1 - row);
                }
            }
            chunks.push_back(std::move(chunk));
        }
    }
    return chunks;
}

void Platform::loadFloatingTileRoomData()
{
    std::vector<Chunk> chunks;
    const RoomDatabase* database = ResourceManager::getBuiltInRoomDatabase();
    if (database != nullptr) {
        const auto& act = database->getAct(CHUNK_ACT);
        const auto found = act.find(CHUNK_ROOM_TYPE);
        if (found != act.end()) {
            for (const Room* room : found->second) {
                if (room == nullptr)
                    continue;
                std::vector<Chunk> more = findChunks(*room);
                // The order of rooms and chunks matters, because chunkIndex is a position in this
                // joined list.
                chunks.insert(chunks.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
            }
        }
    }
    if (chunks.empty()) {
        // Without chunks the tile keeps its constructor box and draws nothing.
        LOG(L_ERROR) << "Platform::loadFloatingTileRoomData"
                     << ": could not find room containing floating tile chunks!";
        return;
    }
    // Chosen only while unset, so an index that was already given is kept. The modulus is at most
    // 255, so the result is at most 254 and cannot be mistaken for NO_CHUNK.
    if (chunkIndex == NO_CHUNK)
        chunkIndex = static_cast<std::uint8_t>(chunks.size() < 2 ? 0 : static_cast<unsigned>(randomInt()) % std::min<std::size_t>(chunks.size(), NO_CHUNK));
    // An index from the wire (or a world with fewer chunks than the host's) wraps into the list.
    const Chunk& chunk = chunks[chunkIndex % chunks.size()];

    const int columns = sheetColumns();
    for (std::size_t layer = 0; layer < 3; ++layer) {
        sf::VertexArray& vertices = chunkLayers[layer];
        vertices.clear();
        vertices.setPrimitiveType(sf::Quads);
        for (const sf::Vector2i& cell : chunk.layers[layer]) {
            const Tile* tile = chunk.room->getTile(cell.x, cell.y);
            const int value = tile != nullptr ? layerValue(*tile, layer) : -1;
            if (value < 0)
                continue;
            // Places the start row around the centre: a chunk 3 wide has its columns at -24, -8
            // and 8. The start row spans -8 to 8 and further rows hang below it.
            const float left = 16.f * static_cast<float>(cell.x - chunk.startColumn) - 8.f * static_cast<float>(chunk.width);
            const float top = 16.f * static_cast<float>(cell.y - chunk.startRow) - 8.f;
            // The padded sheets the level draws with: an 18-pixel pitch with a one-pixel border round each cell.
            const float u = 18.f * static_cast<float>(value % columns) + 1.f;
            // With 16 columns, value 21 is column 5 of row 1, giving u = 91 and v = 19.
            const float v = 18.f * static_cast<float>(value / columns) + 1.f;
            vertices.append(sf::Vertex(sf::Vector2f(left, top), sf::Vector2f(u, v)));
            vertices.append(sf::Vertex(sf::Vector2f(left + 16.f, top), sf::Vector2f(u + 16.f, v)));
            vertices.append(sf::Vertex(sf::Vector2f(left + 16.f, top + 16.f), sf::Vector2f(u + 16.f, v + 16.f)));
            vertices.append(sf::Vertex(sf::Vector2f(left, top + 16.f), sf::Vector2f(u, v + 16.f)));
        }
    }
    // The box covers the start row only, however deep the chunk is. A chunk 3 wide gets a box of
    // 50 x 10, one pixel wider than its tiles on each side.
    width = static_cast<float>(chunk.width * 16 + 2);
    height = 10.f;
}

std::vector<std::shared_ptr<Entity>> Platform::floatingTileRiders() const
{
    std::vector<std::shared_ptr<Entity>> riders;
    // The server goes by the tile each player has on record. Elsewhere the resting children are
    // used, and the check of restingParent drops those that now rest on something else.
    if (isServerSide) {
        if (level != nullptr && level->players.count && level->players.at) {
            for (std::size_t slot = 0; slot < level->players.count(); ++slot) {
                std::shared_ptr<Unit> player = level->players.at(slot);
                if (player && floatingTileRecord(*player).get() == this)
                    riders.push_back(player);
            }
        }
        return riders;
    }
    for (const auto& [child, count] : restingChildren) {
        if (child && child->restingParent.get() == this)
            riders.push_back(child);
    }
    return riders;
}

void Platform::stepFloatingTile()
{
    vx = std::clamp(vx, -0.5f, 0.5f);
    vy = std::clamp(vy, -0.5f, 0.5f);
    move(vx, vy);
    // Four vertices make one tile, so this is true for a chunk with two or more midground tiles.
    const bool multi = chunkLayers[2].getVertexCount() > 4;
    const std::vector<std::shared_ptr<Entity>> riders = floatingTileRiders();
    bool freeMotion = true;
    if (riders.empty()) {
        depth = -4;
    } else if (authoritative()) {
        freeMotion = false;
        const int playerCount
            = level != nullptr && level->players.count ? static_cast<int>(level->players.count()) : 0;
        int lowest = playerCount;
        for (const std::shared_ptr<Entity>& rider : riders) {
            if (rider->type == EntityType::PLAYER)
                lowest = std::min(lowest, rider->getPlayerIndex());
        }
        // The rider with the lowest index sets the depth: with 4 players, index 0 gives 0 and
        // index 1 gives -1. If no rider is a player it comes to -4, as for an empty tile.
        depth = playerCount - lowest - 4;
        // Taken only on the first ridden step, so the tile settles towards a quarter turn and
        // keeps it: 200 degrees gives 180, -100 gives -90.
        if (!ridden)
            baseAngle = angle - std::fmod(angle, 90.f);
        spin = 0.f;
        const float half = width / 2.f;
        float sum = 0.f;
        // A rider at the right edge counts 1 and one halfway to the left -0.5, together a tilt of
        // 0.5. Riders spread evenly cancel out.
        for (const std::shared_ptr<Entity>& rider : riders)
            sum += std::clamp(rider->getCenterX() - getCenterX(), -half, half) / half;
        tilt = std::clamp(sum, -1.f, 1.f);
        // With a box of 50 x 10, full tilt is atan2(3, 25), about 6.8 degrees; narrower tiles lean
        // further. Each step closes a tenth of the remaining gap.
        const float target = std::atan2(8.f - height / 2.f, half) * 57.295776f * tilt + baseAngle;
        angle += (target - angle) * 0.1f;
    }
    if (freeMotion) {
        // A single tile left at tilt 0.5 starts with spin 5 and slows by 0.05 a step to 1, where
        // it stays. A larger chunk has its spin pushed against the sign of its angle instead,
        // within 1 either way.
        if (!multi) {
            if (spin == 0.f)
                spin = tilt * 10.f;
            else if (std::fabs(spin) > 1.f)
                spin -= std::copysign(std::min(0.05f, std::fabs(spin) - 1.f), spin);
        } else if (angle != 0.f) {
            spin = std::clamp(spin - 0.01f * (angle > 0.f ? 1.f : -1.f), -1.f, 1.f);
        }
    }
    // Set last, because the baseAngle test above needs the value from the previous step.
    ridden = !riders.empty();

    // Fades in over 40 steps; at step 10 alpha is 0.25, stored as 63.
    const float alpha = std::min(static_cast<float>(stepCount) * 0.025f, 1.f);
    const sf::Color colour(255, 255, 255, static_cast<sf::Uint8>(alpha * 255.f));
    sf::Transform transform;
    // The points are rotated about the chunk's own origin first and then moved to the centre. Each
    // step starts again from chunkLayers, so rounding does not build up.
    transform.translate(getCenter());
    transform.rotate(angle);
    for (std::size_t layer = 0; layer < 3; ++layer) {
        const sf::VertexArray& source = chunkLayers[layer];
        sf::VertexArray& drawn = drawnLayers[layer];
        drawn.setPrimitiveType(sf::Quads);
        drawn.resize(source.getVertexCount());
        for (std::size_t i = 0; i < source.getVertexCount(); ++i) {
            drawn[i].position = transform.transformPoint(source[i].position);
            drawn[i].texCoords = source[i].texCoords;
            drawn[i].color = colour;
        }
    }
}

void Platform::floatingTileDestroyEffect()
{
    if (isServerSide)
        return;
    const sf::Vector2f centre = getCenter();
    ResourceManager::playSound("misc/bomb_explode.wav", true, centre.x, centre.y, false);
    // Layers often hold quads over the same cell. The middles already used are kept so that such a
    // stack bursts once.
    std::vector<sf::Vector2f> handled;
    for (const sf::VertexArray& layer : drawnLayers) {
        if (layer.getVertexCount() % 4 != 0) {
            LOG(L_ERROR) << "Platform::floatingTileDestroyEffect"
                         << ": va vertex count is not evenly %4!";
            continue;
        }
        for (std::size_t quad = 0; quad + 3 < layer.getVertexCount(); quad += 4) {
            sf::Vector2f middle;
            for (std::size_t k = 0; k < 4; ++k)
                middle += layer[quad + k].position;
            middle /= 4.f;
            const bool near = std::any_of(handled.begin(), handled.end(), [&](const sf::Vector2f& other) {
                const sf::Vector2f d = other - middle;
                // The limit is 8 pixels (64 squared). Neighbouring tiles are 16 apart, so each
                // still gets its own burst, at any angle.
                return d.x * d.x + d.y * d.y <= 64.f;
            });
            if (near)
                continue;
            handled.push_back(middle);
            if (level == nullptr || !level->particlesEnabled)
                continue;
            const auto burst = [&](int count, int kind, std::uint32_t variant) {
                for (int i = 0; i < count; ++i)
                    level->addParticle(middle.x - 8.f + 16.f * randomFloat(), middle.y - 8.f + 16.f * randomFloat(),
                        kind, variant, false);
            };
            burst(10, 2, 4);
            burst(10, 19, 0);
            burst(5, 3, 0);
        }
    }
}
