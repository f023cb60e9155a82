// Drawing the water: one translucent quad per wet cell in view, its top shaped at the surface.

#include "level/Act.h"
#include "level/Level.h"


#include <algorithm>
#include <cmath>

namespace {

// The cell range of a pixel edge: trunc(v / 8), held well outside any grid.
int cellEdge(float v)
{
    // A NaN would survive the clamp, and converting it to int is undefined, so it is caught first.
    if (std::isnan(v))
        return 0;
    return static_cast<int>(std::clamp(std::trunc(v / 8.f), -1.0e8f, 1.0e8f));
}

} // namespace

sf::Color Level::getFluidColor() const
{
    if (harmfulFluid)
        return sf::Color(113, 163, 91, 80);
    const bool bossFight = isClientSide ? bossFightActiveRemote : !activeBosses.empty();
    if (levelType == BRANCH_THREE && bossFight) {
        // The first term climbs to 1 over 120 triggered steps, and the sine takes away between 0
        // and 0.6. Once fully risen, t therefore swings between 0.4 and 1. Early on the sum can be
        // negative, which the next line cuts to 0, the plain water colour.
        float t = std::min(1.f, static_cast<float>(risingWaterTriggeredSteps) / 120.f)
            - (std::sin(static_cast<float>(frameCounter) / 90.f) + 1.f) * 0.3f;
        t = std::max(t, 0.f);
        return sf::Color(static_cast<std::uint8_t>(91.f + 31.f * t), static_cast<std::uint8_t>(113.f - 33.f * t),
            static_cast<std::uint8_t>(163.f - 35.f * t), 80);
    }
    return sf::Color(91, 113, 163, 80);
}

void Level::buildFluidQuads(float left, float top, float right, float bottom, std::vector<sf::Vertex>& out) const
{
    out.clear();
    if (fluid.empty())
        return;
    const int fw = fluidWidth;
    const int fh = fluidHeight;
    // One cell of margin is added before clamping to the grid. A view wholly outside leaves the
    // first index above the last, so the loops do not run.
    const int x0 = std::max(cellEdge(left) - 1, 0);
    const int x1 = std::min(cellEdge(right) + 1, fw - 1);
    const int y0 = std::max(cellEdge(top) - 1, 0);
    const int y1 = std::min(cellEdge(bottom) + 1, fh - 1);
    const sf::Color color = getFluidColor();
    sf::Color faded = color;
    faded.a = 0;

    auto inside = [fw, fh](int cx, int cy) { return cx >= 0 && cy >= 0 && cx < fw && cy < fh; };
    // A cell outside the grid counts as amount 0 but fails dry() too, so the grid's border is
    // neither wet nor dry.
    auto amount = [&](int cx, int cy) -> int { return inside(cx, cy) ? fluid[std::size_t(cy) * fw + cx] : 0; };
    auto wet = [&](int cx, int cy) { return amount(cx, cy) > 0; };
    auto dry = [&](int cx, int cy) { return inside(cx, cy) && amount(cx, cy) == 0; };
    auto tileClosed = [&](int cx, int cy) {
        // Negatives must be caught before halving: -1 / 2 is 0 in C++, which would read the first
        // tile instead of the outside.
        if (cx < 0 || cy < 0)
            return true;
        const Tile* tile = getTile(cx / 2, cy / 2);
        return tile == nullptr || tile->solid;
    };
    // Water below is still falling when the cell below is dry and open.
    auto fallingBelow = [&](int cx, int cy) { return cy == fh - 1 || (dry(cx, cy + 1) && !tileClosed(cx, cy + 1)); };

    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const int a = amount(x, y);
            if (a == 0 || tileClosed(x, y))
                continue;
            const float X = 8.f * static_cast<float>(x);
            const float Y = 8.f * static_cast<float>(y);
            // A cell holding 100 or more is drawn full height even with a dry cell above it.
            const bool surface = a < 100 && (y == 0 || dry(x, y - 1));
            const bool middle = x > 0 && x < fw - 1;
            float l = 0.f;
            float r = 1.f;
            if (surface) {
                if (fallingBelow(x, y))
                    continue;
                // How far below the cell's top each top corner sits, in hundredths of the cell.
                auto depth = [&](int side) -> float {
                    // Against a wall the corner sits at the cell's own level: amount 40 gives 60.
                    // Beside a wet cell the two levels are averaged: 40 next to 60 gives (60 + 40)
                    // / 2 = 50, and the neighbour computes the same value for the shared edge, so
                    // their tops join.
                    const int nx = x + side;
                    if (nx < 0 || nx >= fw || tileClosed(nx, y))
                        return static_cast<float>(100 - a);
                    if (amount(nx, y) == 100 || (wet(x + side, y - 1) && wet(x + 2 * side, y - 1)))
                        return 0.f;
                    if (dry(nx, y))
                        return 100.f;
                    return std::max(0.f, static_cast<float>((100 - a) + (100 - amount(nx, y))) / 2.f);
                };
                const float dl = depth(-1);
                const float dr = depth(1);
                if (middle) {
                    // When the right neighbour and the cell under it are dry and that lower cell
                    // is open, the water pours over an edge, and the quad keeps only its left
                    // half. The next test mirrors this.
                    if (dry(x + 1, y) && !tileClosed(x + 1, y + 1) && dry(x + 1, y + 1)
                        && (wet(x - 1, y) || tileClosed(x - 1, y)))
                        r = 0.5f;
                    if (dry(x - 1, y) && !tileClosed(x - 1, y + 1) && dry(x - 1, y + 1)
                        && (wet(x + 1, y) || tileClosed(x + 1, y)))
                        l = 0.5f;
                }
                out.emplace_back(sf::Vector2f(X + 8.f * r, Y + 8.f), color);
                out.emplace_back(sf::Vector2f(X, Y + 8.f), color);
                out.emplace_back(sf::Vector2f(X + 8.f * l, Y + 0.08f * dl), color);
                out.emplace_back(sf::Vector2f(X + 8.f * r, Y + 0.08f * dr), color);
                continue;
            }
            // Below a pouring edge the stream narrows to half a cell.
            const int above = amount(x, y - 1);
            // Only the top corners move in; the bottom stays full width. Requiring y > 1 keeps the
            // look at y - 2 inside the grid.
            if (y > 1 && above >= 1 && above <= 99 && dry(x, y - 2) && middle) {
                if (!tileClosed(x - 1, y) && dry(x - 1, y) && dry(x - 1, y - 1)
                    && (wet(x + 1, y) || tileClosed(x + 1, y)))
                    l = 0.5f;
                if (!tileClosed(x + 1, y) && dry(x + 1, y) && dry(x + 1, y - 1)
                    && (wet(x - 1, y) || tileClosed(x - 1, y)))
                    r = 0.5f;
            }
            // Alpha runs from 80 at the top to 0 at the bottom where the stream ends in the air or
            // in the last row.
            const sf::Color bottomColor = fallingBelow(x, y) ? faded : color;
            out.emplace_back(sf::Vector2f(X + 8.f, Y + 8.f), bottomColor);
            out.emplace_back(sf::Vector2f(X, Y + 8.f), bottomColor);
            out.emplace_back(sf::Vector2f(X + 8.f * l, Y), color);
            out.emplace_back(sf::Vector2f(X + 8.f * r, Y), color);
        }
    }
}
