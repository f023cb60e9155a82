// The room editor's tile tools: painting with the layer's brush, the square eraser, the brush preview under the
// pointer, and dragging the view with the middle button.
#include "editors/LevelEditor.h"

#include "level/Level.h"
#include "level/Room.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

// Tile sheets are 32 tiles wide: the tile of sheet column c and row r has the layer index r x 32 + c.
constexpr int SHEET_COLUMNS = 32;
constexpr float TILE = 16.f;
// Panning keeps this many pixels of the level in view on every side.
constexpr float PAN_MARGIN = 32.f;

const char* const PADDED_SHEETS[5] = { "@tiles-background.png", "@tiles-farground.png", "@tiles-midground.png",
    "@tiles-foreground.png", "@tiles-closeground.png" };

int floorDiv(int value, int divisor)
{
    int quotient = value / divisor;
    if ((value % divisor != 0) && ((value < 0) != (divisor < 0)))
        --quotient;
    return quotient;
}

} // namespace

sf::Vector2f LevelEditor::worldPointUnderPointer() const
{
    if (target == nullptr)
        return sf::Vector2f();
    return target->mapPixelToCoords(mousePixel);
}

sf::Vector2i LevelEditor::roomCellAt(sf::Vector2f point) const
{
    const int cellW = currRoom ? currRoom->widthOfSingleRoom : 1;
    const int cellH = currRoom ? currRoom->heightOfSingleRoom : 1;
    const int px = static_cast<int>(std::floor(point.x));
    const int py = static_cast<int>(std::floor(point.y));
    return sf::Vector2i(floorDiv(px, 16) - roomGridX * cellW, floorDiv(py, 16) - roomGridY * cellH);
}

bool LevelEditor::isCellInRoom(sf::Vector2i cell) const
{
    return currRoom && cell.x >= 0 && cell.y >= 0 && cell.x < currRoom->width && cell.y < currRoom->height;
}

std::vector<sf::Vector2i> LevelEditor::lineOfCells(sf::Vector2i from, sf::Vector2i to)
{
    // Bresenham's line: each step moves one cell along the longer axis and, when the error says so, one along
    // the other, so the cells touch at least at a corner and none repeats.
    std::vector<sf::Vector2i> cells;
    const int dx = std::abs(to.x - from.x);
    const int dy = -std::abs(to.y - from.y);
    const int sx = from.x < to.x ? 1 : -1;
    const int sy = from.y < to.y ? 1 : -1;
    cells.reserve(static_cast<std::size_t>(std::max(dx, -dy)) + 1);
    int error = dx + dy;
    sf::Vector2i cell = from;
    for (;;) {
        cells.push_back(cell);
        if (cell == to)
            break;
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            cell.x += sx;
        }
        if (twice <= dx) {
            error += dx;
            cell.y += sy;
        }
    }
    return cells;
}

void LevelEditor::paintTiles()
{
    if (!currRoom || tileLayer < 0 || tileLayer >= 5)
        return;
    const sf::Vector2f point = worldPointUnderPointer();
    const sf::Vector2i from = roomCellAt(lastPaintPoint);
    const sf::Vector2i to = roomCellAt(point);
    lastPaintPoint = point;

    const sf::IntRect& brush = brushes[static_cast<std::size_t>(tileLayer)];
    if (brush.width <= 0)
        return;
    for (const sf::Vector2i& cell : lineOfCells(from, to)) {
        if (!isCellInRoom(cell))
            continue;
        // Brush cells beyond the room's edge are left out by the room itself.
        for (int j = 0; j < brush.width; ++j) {
            for (int k = 0; k < brush.height; ++k) {
                const int index = (brush.top + k) * SHEET_COLUMNS + brush.left + j;
                currRoom->setTileLayerIndex(cell.x + j, cell.y + k, static_cast<std::int16_t>(index), tileLayer);
            }
        }
    }
}

void LevelEditor::eraseTiles()
{
    if (!currRoom || tileLayer < 0 || tileLayer >= 5)
        return;
    const sf::Vector2f point = worldPointUnderPointer();
    const sf::Vector2i from = roomCellAt(lastPaintPoint);
    const sf::Vector2i to = roomCellAt(point);
    lastPaintPoint = point;

    const int size = eraseSize;
    if (size <= 0)
        return;
    // Every cell of the eraser's square along the stroke that lies in the room is cleared; the square's cells
    // beyond the room's edge are passed over, so the eraser reaches the edge cells whichever way it overhangs.
    for (int i = 0; i < size; ++i) {
        for (int j = 0; j < size; ++j) {
            const sf::Vector2i offset(i, j);
            for (const sf::Vector2i& cell : lineOfCells(from + offset, to + offset)) {
                if (isCellInRoom(cell))
                    currRoom->setTileLayerIndex(cell.x, cell.y, -1, tileLayer);
            }
        }
    }
}

void LevelEditor::drawBrushPreview(sf::RenderTarget& renderTarget)
{
    if (!currRoom || tileLayer < 0 || tileLayer >= 5)
        return;
    const sf::Vector2f point = worldPointUnderPointer();
    lastPaintPoint = point;
    const sf::Vector2i cell = roomCellAt(point);
    const int ox = roomGridX * currRoom->widthOfSingleRoom;
    const int oy = roomGridY * currRoom->heightOfSingleRoom;

    if (rightHeld && rightErases) {
        const float side = static_cast<float>(eraseSize) * TILE;
        sf::RectangleShape square(sf::Vector2f(side, side));
        square.setFillColor(sf::Color(255, 0, 0, 200));
        square.setPosition(static_cast<float>(cell.x + ox) * TILE, static_cast<float>(cell.y + oy) * TILE);
        renderTarget.draw(square);
        return;
    }

    const sf::IntRect& brush = brushes[static_cast<std::size_t>(tileLayer)];
    Sprite sheet(PADDED_SHEETS[tileLayer], 16, 16, -1, 0, 0.f, 0.f, false, false);
    sf::RectangleShape empty(sf::Vector2f(TILE, TILE));
    empty.setFillColor(sf::Color(255, 0, 0, 100));
    for (int j = 0; j < brush.width; ++j) {
        for (int k = 0; k < brush.height; ++k) {
            const sf::Vector2i at(cell.x + j, cell.y + k);
            if (!isCellInRoom(at))
                continue;
            const sf::Vector2f corner(static_cast<float>(at.x + ox) * TILE, static_cast<float>(at.y + oy) * TILE);
            const int index = (brush.top + k) * SHEET_COLUMNS + brush.left + j;
            if (index == -1) {
                empty.setPosition(corner);
                renderTarget.draw(empty);
                continue;
            }
            sheet.setFrame(index);
            // The sprite's anchor is its origin; put the frame's top-left corner on the cell.
            sheet.setPosition(corner + sheet.getOrigin());
            sheet.draw(renderTarget);
        }
    }
}

void LevelEditor::panView()
{
    const sf::Vector2f point = worldPointUnderPointer();
    const float dx = (point.x - panAnchor.x) * 0.8f;
    const float dy = (point.y - panAnchor.y) * 0.8f;
    panOffset.x -= dx;
    panOffset.y -= dy;
    if (shownLevel == nullptr)
        return;

    const sf::Vector2f centre = viewCenter + panOffset;
    const sf::Vector2f half = viewSize * (zoom / 2.f);
    const float levelWidth = static_cast<float>(shownLevel->width) * TILE;
    const float levelHeight = static_cast<float>(shownLevel->height) * TILE;
    if (dx > 0.f && centre.x + half.x < PAN_MARGIN)
        panOffset.x = PAN_MARGIN - half.x - viewCenter.x;
    else if (dx < 0.f && centre.x - half.x > levelWidth - PAN_MARGIN)
        panOffset.x = levelWidth - PAN_MARGIN + half.x - viewCenter.x;
    if (dy > 0.f && centre.y + half.y < PAN_MARGIN)
        panOffset.y = PAN_MARGIN - half.y - viewCenter.y;
    else if (dy < 0.f && centre.y - half.y > levelHeight - PAN_MARGIN)
        panOffset.y = levelHeight - PAN_MARGIN + half.y - viewCenter.y;
}
