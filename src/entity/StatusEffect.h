#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class Entity;
class Sprite;
class Unit;
namespace sf {
class RenderTarget;
}

// The 33 kinds of status effect. The network and the log name them by number; any other number is an unknown
// kind ("UNKNOWN STATUS", "???") that has no step, start or end action.
enum StatusEffectType : std::int32_t {
    STATUS_REGENERATION = 0,
    STATUS_MAGIC_POWER = 1,
    STATUS_POISONED = 2,
    STATUS_FEATHERFALL = 3,
    STATUS_SPEEDY = 4,
    STATUS_STUNNED = 5,
    STATUS_BURNING = 6,
    STATUS_STONE_SKIN = 7,
    STATUS_STRENGTH = 8,
    STATUS_FROZEN = 9,
    STATUS_FAIRY_FIRE = 10,
    STATUS_BERSERK = 11,
    STATUS_DEAD = 12,
    STATUS_CHARMED = 13,
    STATUS_EXHAUSTED = 14,
    STATUS_FIRE_SHIELD = 15,
    STATUS_CURSED = 16,
    STATUS_COLD_BURNING = 17,
    STATUS_SLOWED = 18,
    STATUS_EVIL_TRANSFORMATION = 19,
    STATUS_UNBOUNDED_SIGHT = 20,
    STATUS_BREATH_UNDERWATER = 21,
    STATUS_SUGAR_RUSH = 22,
    STATUS_CORRUPTED_FAIRY_FIRE = 23,
    STATUS_FREEZE_IMMUNE = 24,
    STATUS_FIRE_ENCHANTED = 25,
    STATUS_ICE_ENCHANTED = 26,
    STATUS_LIGHTNING_ENCHANTED = 27,
    STATUS_DIVINE_AURA = 28,
    STATUS_HOLY_SPIRIT = 29,
    STATUS_STEALTH = 30,
    STATUS_WIND_ENCHANTED = 31,
    STATUS_GODFIST = 32,
};

// Number of kinds: every valid kind lies in 0 to STATUS_TYPE_COUNT - 1.
constexpr int STATUS_TYPE_COUNT = 33;

// True for the kinds 0 to 32.
constexpr bool isKnownStatusEffectType(int type)
{
    return type >= 0 && type < STATUS_TYPE_COUNT;
}

// The enchantments (fire, ice, lightning, wind), whose descriptions show the effect's level.
inline constexpr std::array<std::int32_t, 4> enchantmentStatusTypes
    = { STATUS_FIRE_ENCHANTED, STATUS_ICE_ENCHANTED, STATUS_LIGHTNING_ENCHANTED, STATUS_WIND_ENCHANTED };

// One timed condition on a unit (poisoned, burning, frozen, ...). The unit owns it in its statusEffects list
// and starts, steps and ends it (Unit::addStatusEffect, Unit::updateStatusEffects). Start and end come in
// pairs: ending twice does nothing, so every change a start makes is undone exactly once.
class StatusEffect {
public:
    // Sets the kind's texts and flags; a kind outside 0 to 32 keeps "UNKNOWN STATUS", "???" and no flags.
    StatusEffect(const std::shared_ptr<Unit>& unit, int type, int duration, float level);
    virtual ~StatusEffect();
    StatusEffect(const StatusEffect&) = delete;
    StatusEffect& operator=(const StatusEffect&) = delete;

    // Once per step, from Unit::updateStatusEffects: the kind's per-step rule (ticks of damage, particles,
    // its own end conditions), then the countdown. An effect whose time has run out ends here, so an effect of
    // duration n acts on n steps.
    void step();
    // Start applies the effect to its unit (flags, stats, team, ice); end undoes it and does nothing when the
    // effect has already ended. Without a unit or a level only ended changes (and an ERROR is logged).
    void startOrEndEffect(bool start);
    // Folds a newer effect of the same unique kind into this one: nothing when this one has at least as long to
    // run; otherwise it ends, takes the newer time (and for Frozen and Slowed the larger level) and starts again.
    void merge(const StatusEffect& newer);
    void setInstigator(const std::shared_ptr<Entity>& entity) { instigator = entity; }
    std::string getName() const { return name; }
    // The description; an enchantment's ends with " Level: " and its level.
    std::string getDescription() const;
    // The player menu's icon, centred on (x, y), white at alpha 200.
    void drawIcon(sf::RenderTarget& target, float x, float y);
    // The HUD row's icon for the slot at slotX: it slides into place, pulses while it runs, shakes as it runs out
    // and sinks and fades once ended. Once per frame per effect.
    void drawHudIcon(sf::RenderTarget& target, float x, float y, float slotX);
    // The icon: cell `type` of "status.png" in 16 x 16 cells. Made on first use, so a server or a game without
    // a window never fetches the sheet.
    Sprite& getIcon();

    // Active: not ended and still in view.
    bool isActive() const { return !ended && fadeSteps != 0; }
    // A step on which the effect's periodic action runs: every tickInterval steps, starting with the first.
    bool isTick() const { return tickInterval != 0 && elapsed % tickInterval == 0; }

    std::int32_t type = 0;
    bool unique = false;
    // The effect has ended (its end action ran).
    bool ended = false;
    std::string name = "UNKNOWN STATUS";
    std::string description = "???";
    std::weak_ptr<Unit> unit;
    // Who caused it; damage ticks are credited to it while it still exists (may be null). Held weakly: a unit
    // that poisons itself, or two units that burn each other, must not keep each other alive once the entity
    // pass has taken them out of the world.
    std::weak_ptr<Entity> instigator;
    // False for the harmful kinds (Regeneration ends them; a Stoic player shortens them).
    bool beneficial = true;
    std::int32_t duration = 0;
    // Strength: the size of stat changes, the tick rate, the enchantment level.
    float level = 1.f;
    std::int32_t remaining = 0;
    std::int32_t elapsed = 0;
    // (int)(1 / level), level 0 taken as 1; 0 means no ticks.
    std::int32_t tickInterval = 1;
    float hudTargetX = 0.f;
    float hudTargetY = 0.f;
    float hudX = -1.f;
    float hudY = 600.f;
    float hudAlpha = 0.f;
    // Steps an ended effect still counts down before it is gone from view.
    std::int32_t fadeSteps = 14;
    // The remaining time never counts down.
    bool permanent = false;
    // A berserk that must not exhaust.
    bool noExhaustion = false;
    // The unit's team before Charmed.
    std::uint8_t savedTeam = 0;

private:
    // The kind's per-step rule; false when the rule says nothing more happens this step (no countdown).
    bool stepKind(Unit& target);
    void startOrEndKind(Unit& target, bool start);

    std::unique_ptr<Sprite> icon;
};
