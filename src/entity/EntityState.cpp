/*
 * Fills a new record's kind, widened from a byte, and position.
 */
#include "entity/EntityState.h"

EntityState::EntityState(EntityType entityType, float posX, float posY)
    : type(static_cast<std::int32_t>(entityType))
    , x(posX)
    , y(posY)
{
}
