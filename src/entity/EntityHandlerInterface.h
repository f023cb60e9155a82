#pragma once

#include <cstdint>

// What the entity pass keeps in every entity: its position in the entity list. The collision pass writes it
// before it reads it, so the constructor leaves it alone.
class EntityHandlerInterface {
public:
    std::int32_t listIndex = 0;

protected:
    ~EntityHandlerInterface() = default;
};
