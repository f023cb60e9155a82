#pragma once

#include "entity/Entity.h"

#include <cstdint>
#include <memory>
#include <vector>

// One node of a trigger's condition tree: a condition type (the stored names are looked up with
// Condition::getTypeFromString), its negation and, for AND and OR, its sub-conditions.
struct TriggerCondition {
    static constexpr int AND = 0;
    static constexpr int OR = 1;
    static constexpr int TOUCHING_PLAYER = 2;

    int type = TOUCHING_PLAYER;
    bool negation = false;
    std::vector<TriggerCondition> subConditions;
};

// An invisible 32 x 32 entity that a room designer places to script a room: it evaluates its condition tree
// over the entities touching it and drives the entities linked to it. Only its construction exists so far;
// evaluating, driving its links and its room record come with the triggers' own behaviour.
class Trigger : public Entity {
public:
    Trigger(float x, float y);

    // Not built yet: a trigger neither evaluates nor fires until its behaviour exists.
    void step() override;
    // A trigger is never seen in play.
    void draw(sf::RenderTarget& target) override;
    // Not built yet: touching entities are not collected until the trigger evaluates them.
    void doCollision(const std::shared_ptr<Entity>& other) override;

    // Members, in order.
    TriggerCondition condition;
    bool permanent = false;
    std::uint32_t stepCounter = 0;
    std::vector<std::shared_ptr<Entity>> touching;
    std::vector<std::shared_ptr<Entity>> linked;
    std::shared_ptr<Entity> touchingPlayer;
    bool fired = false;
    bool inputValue = false;
    bool extinguishTorch = false;
};
