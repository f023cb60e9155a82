#pragma once

#include "entity/Unit.h"
#include "level/PathManager.h"
#include "level/RetargetManager.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Sprite;
namespace sf {
class RenderTarget;
}

// The base of every creature and boss: a unit that is hostile by default (team 1), solid, drawn at depth 3 and
// scaled to the party size when it enters a level. It can be given a master, asks its level for targets and
// paths, and when it is killed on the authority it records the kill, drops its loot and adds its experience to
// the run. It also keeps the spawn weights that the enemy population and respawning draw from.
class Monster : public Unit, public RetargetManagerInterface {
public:
    // Brightness at or below which a faded dead monster becomes removable.
    static constexpr float FADE_OUT_BRIGHTNESS = 0.01f;
    // Steps a kept dead monster stays lit before it starts to fade.
    static constexpr int FADE_DELAY_STEPS = 300;
    // Item types of the loot.
    static constexpr std::int32_t GOLD_ITEM_TYPE = 0;
    static constexpr std::int32_t LOOT_SACK_ITEM_TYPE = 230;
    // Coins a champion adds to its sack.
    static constexpr std::int32_t CHAMPION_EXTRA_GOLD = 3;
    // How far a boss felled inside rock looks for a free tile to drop its coins on.
    static constexpr int BOSS_LOOT_SEARCH_TILES = 10;
    // Experience of a boss kill, and the most the run's counter holds.
    static constexpr std::int32_t BOSS_EXPERIENCE = 100;
    static constexpr std::int32_t MAX_EXPERIENCE = 100;
    // The master flight starts this far above the top of the level and glides until this close to its target.
    static constexpr float MASTER_FLIGHT_TOP = -64.f;
    static constexpr float MASTER_GLIDE_END_DISTANCE = 8.f;
    // The glide target lies this far above the master's centre.
    static constexpr float MASTER_GLIDE_ABOVE = 25.f;

    ~Monster() override;

    // ---- Spawn weights ----
    // The weight of the kind in the enemy population and respawning: from a fixed table (0.0 for kinds that
    // are listed but never drawn). A kind missing from the table logs two ERROR lines and weighs 0.0.
    static float getSpawnWeight(EntityType type);

    // ---- Level, step and death ----
    // With a level: the party-size multipliers from the level's player count (clamped to 0..4), the level's
    // new-game-plus flag, then initSprites, all before the level is stored. With null: the master is released.
    // Then the unit's setLevel; the target, the retarget flag and the path flag are cleared.
    void setLevel(Level* newLevel) override;
    // The unit's step, then the fade of a kept dead monster (updateDeadFade).
    void step() override;
    // A dead monster kept for its death animation (fadesWhenDead, not yet removeWhenDead) counts its steps up
    // to FADE_DELAY_STEPS, from 0 again while something holds it; the entity pass darkens it after that, and
    // once it is dark and free it becomes removable.
    void updateDeadFade();
    // The unit's hurt; a hit that lands and kills runs onDeath(false).
    int hurt(DamageInfo& info) override;
    // Saves the entity, then "champion" (championLevel) and, only when it is false, "dropsLoot".
    void save(EntityLocation& location) override;
    // dropsLoot becomes true; then "champion" above 0 calls setChampion and "dropsLoot" sets dropsLoot.
    // Properties of the wrong kind are skipped with a WARNING.
    void load(const EntityLocation& location) override;

    // Builds the kind's sprites and its stats, scaled by hpMultiplier, damageMultiplier and newGamePlus.
    virtual void initSprites() = 0;
    // The kill on the authority. Nothing (false) for a monster with a master, one that fades when dead
    // (summoned and respawned monsters), a client-side copy or one without a level. Otherwise the kill is
    // recorded (a boss sets the level's bossKilled and goes to the statistics unless the level is exempt; any
    // other monster counts in the level's killCounts), the loot drops when dropsLoot is set, and, unless
    // withoutExperience (which instead empties the gold range), the kill's experience (a boss
    // BOSS_EXPERIENCE) joins the run's counter, never above MAX_EXPERIENCE. True when the kill counted.
    virtual bool onDeath(bool withoutExperience);
    // Draws the monster's current sprite as a silhouette (through drawSpriteSilhouette).
    virtual void drawSilhouette(sf::RenderTarget& target) = 0;

    // ---- Paths and targets ----
    // Path finding (level/PathManager.h). findNeighbors gives the moves that exist from a cell (row, column):
    // by default a WALK to every non-solid cell of the 3 x 3 block around it inside the level's grid, rows
    // ascending, then columns; without a level an ERROR line and nothing. The moves replace what the list held
    // (the path search hands the same list to every call). Creatures that jump, leap or climb override it.
    // onPathReady is called when a requested path has been written (it may be empty).
    virtual void findNeighbors(const PathManager::PathNode& cell, std::vector<PathManager::PathNode>& moves);
    virtual void onPathReady() { }

    // ---- Master and champion ----
    // Gives the monster a master, once: it takes the master's team, loses its boss flag, gold and experience,
    // and starts the flight to the master from MASTER_FLIGHT_TOP. A null unit changes nothing.
    virtual void setMaster(const std::shared_ptr<Unit>& unit);
    // Makes the monster a champion of the level; kinds that have champions override it. The default makes
    // none and answers false.
    virtual bool setChampion(int championLevel) { return false; }

    // A short text of the kind's own state for tools and traces (the hunting phase, a counter); empty when the
    // kind offers none.
    virtual std::string describeState() const { return {}; }

    // Asks the level's retarget manager for the nearest opponent within maxDistance (in sight unless
    // skipSightTest), never one of ignored. Nothing without a level or for a neutral monster (team 2).
    void requestRetarget(float maxDistance, bool skipSightTest, const std::vector<std::weak_ptr<Entity>>& ignored);
    // The unit is the monster's current target (never for a null unit).
    bool isTarget(const std::shared_ptr<Unit>& unit) const { return unit && unit == target; }
    // Releases the target and clears the retarget flag.
    void clearTarget();
    bool isRetargetPending() override { return retargetPending; }
    void setRetargetPending(bool pending) override { retargetPending = pending; }

    // ---- Death countdown ----
    // One step of the blinking countdown some monsters run before they act: a blink plays
    // "player/stick_hit1.wav"; true once the countdown has finished.
    bool stepDeathCountdown();
    // 1 on a blink (every 30 steps below 120, every 10 below 180, every 5 below 240), 2 from 240 on (finished),
    // else 0.
    int getDeathCountdownBlink() const;

    // ---- Flight to a master ----
    // One step of the flight while flyingToMaster (the kind calls it instead of its own behaviour): the
    // monster rises until it is MASTER_FLIGHT_TOP above the level, then glides 10 % of the way per step to a
    // point MASTER_GLIDE_ABOVE above its master's centre, taken once when the glide begins, and ends within
    // MASTER_GLIDE_END_DISTANCE of it. Without a master the flight ends at the top.
    void stepMasterFlight();
    // While flying, stretches the sprite thin and tall: rising, 10 % of the way per step toward (0.1, 2.0);
    // gliding, by the remaining distance (normal size at the target). The x scale is negated for a flipped
    // sprite.
    void updateMasterFlightSprite(Sprite* sprite) const;

    // Draws the sprite's current frame in red with the inverse of its alpha; nothing for a null sprite or one
    // whose sheet cannot be had. The sprite itself is left as it was.
    static void drawSpriteSilhouette(Sprite* sprite, sf::RenderTarget& target);

    // ---- Seams to the layers above ----
    // The statistics' kill count (Stats::addMonsterCount: monster name, count, hard mode), registered by the
    // game at start-up. Without it boss kills reach no statistics.
    using MonsterCountRecorder = void (*)(const std::string& name, int count, bool hard);
    static void setMonsterCountRecorder(MonsterCountRecorder recorder);
    // The four kinds of random item a champion's sack may hold.
    enum class LootItemKind { SCROLL, POTION, SPELL_BOOK, EQUIPMENT };
    // What the loot needs of the items: storing an item in a container (Item::addStoredItem, which also adds
    // a stored item to the container's level when it has none), refreshing an item's name, description and
    // sprite (Item::setNameAndDescription), and one random item of a kind from the level's item generator at
    // the point, not yet added (null when there is none). The items are made through the entity factory's
    // ITEM line (the item type as its argument). Loot drops only while that line and all three functions are
    // there; otherwise a death logs one WARNING and drops nothing.
    struct LootHooks {
        void (*addStoredItem)(Entity& container, const std::shared_ptr<Entity>& item) = nullptr;
        void (*setNameAndDescription)(Entity& item) = nullptr;
        std::shared_ptr<Entity> (*generateItem)(LootItemKind kind, Level& level, float x, float y, int itemLevel)
            = nullptr;
    };
    static void setLootHooks(const LootHooks& hooks);
    // The hooks in place (tests put them back when they are done).
    static LootHooks getLootHooks();

    // Members, in order.
    // The unit the monster pursues: set by the retarget manager, released by clearTarget.
    std::shared_ptr<Unit> target;
    // Inclusive range of the gold coins dropped on death.
    std::int32_t goldMin = 1;
    std::int32_t goldMax = 4;
    // Experience a kill adds to the run (bosses always count BOSS_EXPERIENCE).
    std::int32_t experienceValue = 0;
    // Steps counted by stepDeathCountdown.
    std::int32_t deathCountdown = 0;
    // Party-size factors, set by setLevel.
    float hpMultiplier = 1.f;
    float damageMultiplier = 1.f;
    // 0 ordinary; above 0 a champion (set by the kinds' setChampion).
    std::int32_t championLevel = 0;
    // The monster leaves gold, and as a champion a sack, when it dies.
    bool dropsLoot = true;
    // The level's new-game-plus flag, read by the kinds when they build their stats.
    bool newGamePlus = false;
    // The flight to a new master and its second phase, and the point the glide heads for.
    bool flyingToMaster = false;
    bool masterGlide = false;
    float flightTargetX = 0.f;
    float flightTargetY = 0.f;
    // The unit the monster serves; a monster with a master records no kill and drops nothing.
    std::shared_ptr<Unit> master;
    // A path request of this monster is queued or cooling down (level/PathManager.h).
    bool pathRequestPending = false;
    // A target request of this monster is queued or cooling down (level/RetargetManager.h).
    bool retargetPending = false;
    // Spikes do not hurt the monster (some kinds always, some as champions).
    bool spikeImmune = false;

protected:
    Monster(float x, float y, EntityType type, float width, float height);
    // The champion set-up most kinds share: stores the level, shows the palette "champion" (level above 0) or
    // "default" of the kind's palette group, makes a champion immune to spikes when the kind's champions are,
    // and rebuilds the stats (initSprites). True: the kind has champions.
    bool becomeChampion(int newChampionLevel, const std::string& paletteGroup, bool championsIgnoreSpikes);

private:
    // Drops the gold and, for a champion, the sack with its random items.
    void dropLoot();
};
