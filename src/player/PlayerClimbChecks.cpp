// The two ladder tests the climbing controls use.
#include "player/Player.h"

#include "level/Level.h"

#include <cmath>

namespace {
constexpr std::uint8_t LADDER_TILE = 3;

bool isLadderTile(const Level& level, int tx, int ty)
{
    const Tile* tile = level.getTile(tx, ty);
    return tile != nullptr && tile->type == LADDER_TILE;
}
} // namespace

bool Player::canClimb() const
{
    if (!level)
        return false;
    const sf::Vector2f centre = getCenter();
    // Flooring before the shift puts positions left of zero in tile -1: -0.5 floors to -1, and -1
    // >> 4 is -1. A plain cast would give tile 0.
    const int tx = static_cast<int>(std::floor(centre.x)) >> 4;
    const int ty = static_cast<int>(std::floor(centre.y)) >> 4;
    if (!isLadderTile(*level, tx, ty))
        return false;
    // The column comes from the left edge x, not the centre: x = 35 gives 2 * 16 + 8 = 40, so the
    // centre must lie strictly between 35 and 45.
    const float columnMiddle = std::trunc(x / 16.f) * 16.f + 8.f;
    return std::fabs(centre.x - columnMiddle) < 5.f;
}

bool Player::canMoveVertically(std::int32_t offset) const
{
    if (!level)
        return false;
    const sf::Vector2f centre = getCenter();
    const int tx = static_cast<int>(std::floor(centre.x)) >> 4;
    const int ty = static_cast<int>(std::floor(centre.y + static_cast<float>(offset))) >> 4;
    return isLadderTile(*level, tx, ty);
}
