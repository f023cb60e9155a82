#pragma once

#include "entity/Entity.h"

#include <memory>
#include <string>
#include <utility>

// A text label floating over the world, such as the "@UP" prompt over a player. So far only the attachment
// exists; its drawing and fading join it with the world objects.
class HoverText : public Entity {
public:
    std::string text;

    // Makes the label follow the entity (null: follow nobody).
    void setAttachedEntity(const std::shared_ptr<Entity>& entity) { attachedEntity = entity; }
    // The entity the label follows, or null.
    std::shared_ptr<Entity> getAttachedEntity() const { return attachedEntity.lock(); }

    // ---- game over, services and score ----
    // The input whose bound keys the text names (not owned; null: the default keys).
    class Input* input = nullptr;
    // ---- end of game over, services and score ----

protected:
    HoverText(float x, float y, std::string labelText)
        : Entity(x, EntityType::HOVER_TEXT, y, 0.f, 0.f)
        , text(std::move(labelText))
    {
    }

private:
    std::weak_ptr<Entity> attachedEntity;
};
