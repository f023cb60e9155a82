#pragma once

#include "entity/DamageInfo.h"
#include "entity/Entity.h"
#include "entity/StatusEffect.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

// An entity that can be hurt: every creature, boss, player and world object that takes damage. On top of
// Entity it keeps the defences (four elemental resistances, armour), the timed status effects, the stagger
// meter that turns accumulated hits into a hit-stun, fractional elemental build-up, and the links by which
// units hold each other (carried, held telepathically, pot targets, swallowed, encased in ice, owning
// projectiles, mana orbs and weapons). Links to kinds that live above the entity layer (ice blocks, projectiles,
// orbs, plants, weapons) are held as entities.
class Unit : public Entity {
public:
    ~Unit() override;

    // A one-byte state several creature kinds keep and replicate.
    std::uint8_t unitState = 0;
    // Resistance levels against FIRE, COLD, ELECTRIC and POISON: 4 or more makes the unit immune to the element
    // and ends the element's status effects; negative levels add damage.
    std::int32_t fireResistance = 0;
    std::int32_t coldResistance = 0;
    std::int32_t electricResistance = 0;
    std::int32_t poisonResistance = 0;
    // Shortens or refuses new freezes; set to 1.15 after each freeze, decays by 0.994 a step.
    float freezeResistance = 0.f;
    // The unit sees targets under Stealth.
    bool seesStealth = false;
    // An ice block holds the unit: the entity pass runs applyPhysics instead of step.
    bool frozen = false;
    // Set every step while a Stunned effect runs, cleared when it ends.
    bool stunned = false;
    // Set by every boss kind.
    bool isBoss = false;
    // Strength added by Strength and Berserk to a unit that is not a player; creature attacks read it.
    std::int32_t strengthBonus = 0;
    // Armour level against PHYSICAL damage.
    std::int32_t armor = 0;
    // Movement speed factor (creature movement reads it; Speedy and Slowed change it).
    float speed = 0.f;
    bool facingLeft = false;
    // Cleared by units that must never be chosen as targets (doors, walls, shrines, hidden creatures).
    bool targetable = true;
    // The entity carrying this unit (a player holding it); empty or expired when free.
    std::weak_ptr<Entity> pickedUpBy;
    // The last one that picked this unit up; kept after it is put down.
    std::weak_ptr<Entity> lastPickedUpBy;
    // The unit's status effects in the order added; the unit owns and deletes them.
    std::vector<std::unique_ptr<StatusEffect>> statusEffects;
    // Ice blocks encasing the unit while it is frozen.
    std::vector<std::shared_ptr<Entity>> iceBlocks;
    // Live projectiles whose owner is this unit.
    std::vector<std::shared_ptr<Entity>> ownedProjectiles;
    // The plant that has swallowed this unit; while it lives only that plant can hurt the unit.
    std::weak_ptr<Entity> swallowedBy;
    // Projectiles stuck in the unit settle at least 2 pixels below its centre once it is dead (set by the
    // player and most creatures).
    bool dropsStuckProjectiles = false;
    // Mana orbs attached to this unit.
    std::vector<std::shared_ptr<Entity>> manaOrbs;
    // ---- stealth, status visuals and light ----
    // The wisps bound to this unit as its familiars; an entry may be empty (the owner drops those).
    std::vector<std::shared_ptr<Entity>> wispFamiliars;
    // ---- end of stealth, status visuals and light ----
    // Units this unit holds telepathically, and the unit holding this one (empty or expired when free). A held
    // unit is never aimed at.
    std::vector<std::shared_ptr<Unit>> telepathicTargets;
    std::weak_ptr<Unit> telepathicOwner;
    // Team of the one holding this unit (telepathic owner or picker), taken when the hold begins.
    std::int32_t holderTeam = 3;
    float telepathicOffsetX = 0.f;
    float telepathicOffsetY = 0.f;
    float sway = 0.f;
    float swaySpeed = 0.f;
    std::int32_t telepathicCounter = 0;
    // Units attached to this one as pot targets, and the units this one is attached to.
    std::vector<std::shared_ptr<Unit>> potTargets;
    std::vector<std::shared_ptr<Unit>> potTargetOf;
    bool noCombatText = false;
    // A living creature: the combat log says "is slain." rather than "is destroyed.".
    bool isCreature = false;
    // Walls, doodads and falling doors: some on-hit effects skip them.
    bool inanimate = false;
    bool charmImmune = false;
    // On death the unit drops a Candy item.
    bool dropsCandy = false;
    // Flipped by many creatures' hurt code and replicated so that peers flash the hit.
    bool hurtToggle = false;
    bool acidImmune = false;
    // Weapon hits reach the unit without a line of sight (it floats through walls).
    bool hitThroughWalls = false;
    // Hit weight accumulated toward a hit-stun, the value at which it fires and the decay per step.
    float staggerMeter = 0.f;
    float staggerThreshold = 6.f;
    float staggerDecay = 0.1f;
    // Fractional elemental exposure not yet turned into effects.
    float fireBuildup = 0.f;
    float coldBuildup = 0.f;
    float lightningBuildup = 0.f;
    // Steps until the next acid-water hit.
    std::uint8_t acidTimer = 0;
    // Steps before the next hit-stun may fire, and the value it takes when one fires.
    std::int32_t staggerCooldown = 0;
    std::int32_t staggerCooldownLength = 180;
    // Steps left of a throw (above 0 while the unit flies after being flung) and steps the throw has lasted.
    std::int32_t flungTimer = 0;
    std::int32_t flungSteps = 0;
    // Units this flung unit has hit, with the steps before each can be hit again.
    std::map<std::shared_ptr<Entity>, std::int32_t> impactVictims;
    // The weapons this unit wields.
    std::vector<std::weak_ptr<Entity>> heldWeapons;
    // ---- collision, contact, teleports and small services ----
    // A player may pick the unit up and carry it (crates, barrels, the pet dog); pickedUpBy is its carrier.
    bool isCarryable = false;
    // Landing on the unit's head does not bounce a player off it.
    bool noBop = false;
    // ---- end of collision, contact, teleports and small services ----

    bool isHeld() const { return !pickedUpBy.expired(); }

    // ---- Damage ----
    // The damage this unit would take from a hit after armour (PHYSICAL), resistances (FIRE, COLD, ELECTRIC,
    // POISON; skipped by a critical hit), the water rule for FIRE and the mortal close-range multiplier. Writes the
    // combat-text kind for hits that are not critical and leaves kind unchanged otherwise (callers set it to 0
    // first). Draws random numbers, so two calls may differ. Any damage number and any type number are accepted:
    // unknown types are not reduced, and the result saturates at the int32 range instead of overflowing.
    int calculateFinalDamage(const DamageInfo& info, int& kind) const;
    // 0: the unit cannot be hurt by this record (swallowed and the source is not the plant; invulnerable, dead or
    // no damage); 1: it can; 2: it could be hit but the final damage would be 0 or less. skipDamageCheck
    // answers 1 without computing the final damage.
    virtual int canBeHurt(const DamageInfo& info, bool skipDamageCheck);
    // Applies one hit: 1 when it landed (whether or not the unit died), else the refusing value (0). A landed
    // hit syphons rod charges for the player behind a spell or projectile, pops a combat number (when a maker is
    // registered), writes the combat-log sentence at GAME (not on the server), lowers hp, then builds the stagger
    // meter of a living unit or kills it: "is slain." / "is destroyed.", the arena gate check and the Candy.
    virtual int hurt(DamageInfo& info);
    // The hit-stun reaction when the stagger meter fills; every concrete kind supplies its own.
    virtual void stun() { }
    // Shows the amount as a heal number (at the unit's centre, when a maker is registered), then adds it to hp,
    // capped at maxHp. Neither the sign of the amount nor the dead flag is tested: the caller decides.
    virtual void heal(int amount);
    // The network-aware hurt for projectiles, spells and status-effect ticks: a client only predicts with
    // canBeHurt, except for its own locally controlled player, which it hurts.
    int hurtOrPredict(DamageInfo& info, bool onClient);

    // A floating combat number. The number entity is a combat kind: the layer above registers the function that
    // makes it, adds it to the level, sets its flags and colour and gives it the number (merged into the unit's
    // live pop-up). Without a registered maker no number is shown. Registered once at start-up.
    struct CombatTextRequest {
        float x = 0.f;
        float y = 0.f;
        int kind = 0; // 0 physical, 1 fire, 2 cold, 3 electric, 4 poison, 5 acid, 6 pure, 7 heal
        bool playerTeam = false; // the number is about a unit of team 0
        int playerIndex = -1; // a server's player's own number carries its index; -1 for none
        bool critical = false;
        bool pop = false; // the pop animation of a hit
        int number = 0;
    };
    using CombatTextMaker
        = std::function<void(Level& level, const CombatTextRequest& request, const std::shared_ptr<Unit>& unit)>;
    static void setCombatTextMaker(CombatTextMaker maker);

    // ---- Status effects ----
    // Makes an effect of the kind for this unit (credited to instigator, may be null) and adds it.
    void inflictStatusEffect(int type, int duration, float level, const std::shared_ptr<Entity>& instigator);
    // Takes ownership and accepts (starts and appends), merges or refuses the effect. A dead unit refuses all but
    // Dead, an invulnerable one everything; a charm-immune one Charmed; the freeze resistance shortens or refuses
    // freezes (and is set to 1.15 by each freeze that gets through); a unique kind merges into the running one.
    void addStatusEffect(std::unique_ptr<StatusEffect> effect);
    // The first active effect of the kind, or null; the unit keeps ownership.
    bool hasStatusEffect(int type) const { return getStatusEffect(type) != nullptr; }
    StatusEffect* getStatusEffect(int type) const;
    // Ends the first active effect of the kind; the next updateStatusEffects drops it.
    void removeStatusEffect(int type);
    // Once per step after the unit's own step: steps every effect, drops (and ends) the ended ones and, on a
    // dead unit, every one but Dead; a dead unit without a Dead effect gets one. Then keeps the ice blocks
    // centred on the unit.
    void updateStatusEffects();
    // The network-aware inflict: true when the effect was applied here or queued for the player's own client
    // (sendToClient on a server-side player), false when this peer has no say over the unit.
    bool inflictStatusEffectNetworked(bool sendToClient, int type, int duration, float level);
    // Makes (9999 steps, level 0.02 for Regeneration and 1 otherwise) or removes an effect of the kind so that
    // the unit has one exactly when active is set. Kinds outside 0 to 32 are ignored.
    void setStatusEffectActive(int type, bool active);
    // The two status-effect words of entityState: word 0 bit t for kind t (0 to 31), word 1 bit t - 32 for kinds
    // 32 to 63; every effect in the list counts, ended or not.
    void updateStatusEffectFlags();
    // Makes the unit's effects match a received state's words. Bits of word 1 above bit 0 name no kind and make
    // nothing.
    void applyStatusEffectFlags(const EntityState& state);
    // Elemental exposure from a hit, times scale: whole points of fire become Burning, of cold COLD damage from the
    // unit itself with a 10 % freeze chance each, of lightning an electric arc; fractions wait for the next hit.
    // Nothing on a client, on a unit without a level or for exposure that is not positive.
    void applyElementalBuildup(float fire, float cold, float lightning, float scale, bool critical,
        const std::shared_ptr<Entity>& source, const std::shared_ptr<Entity>& instigator);
    // The status-effect words go with the replicated state: written before the state is read, applied before
    // position, velocity and hp are taken. A state whose dx or dy (a unit's velocity) is beyond MAX_RECEIVED_SPEED
    // changes none of the five (logged at WARNING once), besides what Entity::setEntityState refuses.
    EntityState& getEntityState() override;
    void setEntityState(const EntityState& state) override;
    // The fastest speed (pixels a step, either sign) a received state of a unit carries: far beyond every body,
    // thrown, knocked back or falling.
    static constexpr float MAX_RECEIVED_SPEED = 4096.f;
    // An active Burning effect, or the entity's burning flag.
    bool isBurning() override;

    // Status-effect hooks: what the effects need from the kinds above this layer.
    // The stat side of a start (start true) or an end of the effect. The default makes the changes every unit
    // but a player gets: Speedy and Slowed move speed (Slowed never below 0.015: the effect's level is clamped
    // and the end adds back the clamped level), Stone Skin and Corrupted Fairy Fire raise and Fairy Fire lowers
    // armor, Strength and Berserk raise strengthBonus. A player changes its own stat block and status fields.
    virtual void applyStatusEffectStats(StatusEffect& effect, bool start);
    // True for a unit whose harmful effects last only 0.666 of their time (a Stoic player).
    virtual bool shortensHarmfulEffects() const { return false; }
    // A server-side player hands an effect to its own client this way; any other unit drops it.
    virtual void sendStatusEffectToClient(std::unique_ptr<StatusEffect> effect) { }
    // Makers of the combat kinds, registered from above at start-up. Encasing makes the ice blocks around the
    // unit (they enter its iceBlocks and the level); the arc maker makes an electric arc projectile at (x, y)
    // pointing left (-1) or right (1), of the team and credited to the instigator, not yet in the level. An unset
    // maker makes nothing and its first use logs a WARNING.
    using IceEncaser = std::function<void(const std::shared_ptr<Unit>& unit, Level& level, int value)>;
    using ArcMaker = std::function<std::shared_ptr<Entity>(
        float x, float y, int direction, int team, const std::shared_ptr<Entity>& instigator)>;
    static IceEncaser setIceEncaser(IceEncaser encaser);
    static ArcMaker setArcMaker(ArcMaker maker);
    // Encases the unit (which must have a level) through the registered maker.
    static void encaseInIce(Unit& unit, int value);

    // ---- Physics, links and sight ----
    // Entering a level: an intermission keeps dead units (fadesWhenDead is cleared). Leaving (null): every link
    // is broken on both sides: ice blocks, owned projectiles, the swallowing plant and mana orbs let go
    // (Entity::releaseLinkedUnit), telepathic targets and owner and pot targets in both directions are detached.
    void setLevel(Level* newLevel) override;
    // The shared part of every unit's step: stagger decay and cool-down, the fling bookkeeping, the decay of
    // freezeResistance and the acid-water hazard (15 ACID at once, then every 51 steps while it stays in).
    void step() override;
    // Editor overlay: the stagger meter as a pie and the stagger cool-down as a number.
    void drawEditorInfo(sf::RenderTarget& target) override;
    // Places the unit's centre on the point.
    virtual void teleportTo(sf::Vector2f point);
    // Gravity (the level's, or 0.16 without one), a sinking speed capped at five times gravity in water, then
    // the move by the velocity. No tile collision: the entity pass resolves tiles afterwards.
    virtual void applyPhysics();
    // (x + width / 2, y - 16).
    virtual sf::Vector2f getHeadPosition() const;
    // Pulled toward the owner's position plus the offset: 3 pixels a step from 64 pixels away, slower close by,
    // still below 1 pixel; pulled down through a one-way platform; a slow random sway. Nothing without owner.
    virtual void followTelepathicOwner();
    // Picked up by a living picker (a player): drawn in front (except the pet dog), no tile or entity collision,
    // the picker's team as holderTeam. Put down (empty or expired picker): collisions back on, nudged out of
    // solid tiles toward the previous picker (at most 10 quarter steps), the previous picker forgets it.
    virtual void setPickedUp(const std::weak_ptr<Unit>& picker);
    // ---- engine step ----
    // A unit delivered in an intermission is thrown (the engine sets the mark) and sets its arrival mark itself
    // once the delivery is over; the party leaves only after the last delivered unit has arrived. A unit without
    // a delivery of its own arrives when it lands.
    bool thrown = false;
    bool arrived = false;
    // Which rescuable unit this is (its bit in the level generator's saved units); -1 for none.
    std::int32_t rescueIndex = -1;
    // ---- end of engine step ----
    // Telepathic holding; misuse (attaching twice, detaching what is not attached, a link found on one side
    // only) is logged at DEBUG and changes nothing.
    void attachTelepathicallyTo(const std::shared_ptr<Unit>& owner, sf::Vector2f offset);
    void detachTelepathically();
    // Pot targets: this unit attached to u (u's potTargets, this unit's potTargetOf); misuse is logged at DEBUG
    // and changes nothing.
    void attachPotTargetTo(const std::shared_ptr<Unit>& u);
    void detachPotTarget(const std::shared_ptr<Unit>& u);
    void detachAllPotTargets();
    // The target is alive, within rangeTiles x 16 pixels (|dx| + |dy| of the centres), not a hidden player,
    // not swallowed, not under Stealth unless this unit sees through it, and the tile line of sight holds.
    bool canSeeTarget(const std::shared_ptr<Entity>& target, int rangeTiles) const;
    // The visible player (range 20 tiles) nearest by |dx| + |dy|, the lower slot winning ties; null when none.
    std::shared_ptr<Unit> findNearestVisiblePlayer() const;
    // Once per step after the status effects: every live wielded weapon is placed on the unit again, expired
    // entries are dropped.
    void updateHeldWeapons();
    // A flung unit that has flown for 10 steps hurts a unit it touches by 1.75 x its speed (PHYSICAL), once per
    // victim every 20 steps.
    void applyImpactDamage(const std::shared_ptr<Unit>& other);
    // Whether this unit, when flung, hurts the units it hits (the collision pass asks it of targetable units):
    // monsters do; other kinds that do override it.
    virtual bool hurtsWhenFlung() const { return isMonster; }

    // A unit that is alive and not held takes the fall-out hit (EntityHandler::FALL_OUT_DAMAGE, PURE).
    void onFellOutOfLevel(const Level& level) override;

protected:
    Unit(float x, EntityType type, float y, float width, float height)
        : Entity(x, type, y, width, height)
    {
        isUnit = true;
    }
};
