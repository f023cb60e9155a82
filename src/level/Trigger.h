#pragma once

#include "entity/Entity.h"
#include "level/Condition.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class EntityVariable;

// An invisible 32 x 32 entity that a room designer places to script a room: every step it evaluates its
// condition tree over the entities that touched it and the state of the level, and drives the entities linked
// to it (hover texts, other triggers, falling doors, tower doors and the level-exit doodad).
//
// Triggers run on the thread that steps their level and take no lock.
class Trigger : public Entity {
public:
    static constexpr std::int32_t DOODAD_LEVEL_EXIT = 3;
    // Steps a linked hover text stays visible after each step the trigger holds.
    static constexpr std::int32_t HOVER_TEXT_STEPS = 10;
    // Item and skill types the tutorial conditions look for.
    static constexpr std::int32_t ITEM_BROAD_SWORD = 51;
    static constexpr std::int32_t ITEM_SHORT_BOW = 93;
    static constexpr std::int32_t ITEM_LONGBOW = 94;
    static constexpr std::int32_t SKILL_FIREBALL = 4;
    // TUTORIAL_PLAYER_HAS_GOLD holds above this much gold.
    static constexpr std::int32_t TUTORIAL_GOLD = 30;

    Trigger(float x, float y);
    ~Trigger() override;

    // Virtual operations, in slot order.
    // The Entity behaviour; a trigger left without a level forgets its links and what touched it.
    void setLevel(Level* newLevel) override;
    // Evaluates the condition (never on the first step; a fired permanent trigger stays fired), drives the
    // linked entities and forgets what touched it.
    void step() override;
    void interpolate() override { }
    void updateSprite() override { }
    // A trigger is never seen in play.
    void draw(sf::RenderTarget& target) override { }
    // The condition tree as text at the trigger's corner, with the default font (nothing without it).
    void drawEditorInfo(sf::RenderTarget& target) override;
    // Remembers the other entity until the end of the next step.
    void doCollision(const std::shared_ptr<Entity>& other) override;
    bool ignoresCollisionWith(const std::shared_ptr<Entity>& other) override { return false; }
    void onDestroyed() override { }
    // The entity part, then "w", "h", "permanent" (only when set) and "condition".
    void save(EntityLocation& location) override;
    // Reads "w", "h", "permanent" and "condition"; other variables are ignored.
    void load(const EntityLocation& location) override;
    // Links to the entities of the room by uid; a uid the room lacks is logged and skipped.
    void processEditorLinks(const std::map<std::string, std::shared_ptr<Entity>>& entitiesByUid) override;
    void onLandedUpon(sf::Vector2f velocity) override { }

    // The condition's test (Condition's type table), inverted when negated. Types 16, 19 and 27 or more are
    // false before negation. TOUCHING_PLAYER sets touchingPlayer; the player tests read what it left.
    bool evaluate(const Condition& condition);
    // Drives the linked entities by the current result.
    void applyOutputs();

    // The stored form of a condition (a map variable named name) and the reader of it. A variable without map
    // entries is the older bare-number form: its number, held to 0 to 26, becomes the type.
    static EntityVariable writeCondition(const Condition& condition, const std::string& name);
    static void readCondition(const EntityVariable& variable, Condition& condition);

    // The editor's text of a condition at the depth (tabs in front of every line).
    static std::string getConditionText(const Condition& condition, int depth);

    // Members, in order.
    Condition condition;
    bool permanent = false;
    std::uint32_t stepCounter = 0;
    std::vector<std::shared_ptr<Entity>> touching;
    // The entities the room links it to. Not owned: the level owns them, and a link back to the trigger (or to
    // itself) must not keep them alive after their level is gone.
    std::vector<std::weak_ptr<Entity>> linked;
    std::shared_ptr<Entity> touchingPlayer;
    bool fired = false;
    bool inputValue = false;
    bool extinguishTorch = false;

private:
    bool test(const Condition& condition);
    bool testPlayerActivity(int type) const;
    // The reader at a depth of the tree (the root at 0): sub-conditions below MAX_CONDITION_DEPTH are dropped
    // with an ERROR, so a hostile room file cannot exhaust the stack.
    static void readCondition(const EntityVariable& variable, Condition& condition, int depth);
};
