#pragma once

#include "entity/Monster.h"
#include "entity/Unit.h"

#include <cstdint>
#include <memory>
#include <string>

class Sprite;

// The wisp: a small glowing spirit that floats through walls and hurts by touch. One class serves four kinds:
// 0 the wanderer (drifts in slow loops, homes in on a nearby enemy it can see, dissipates after a landed touch),
// 1 the sweeper (green, of huge damage, drifts leftwards across the level for ever and re-enters at the right
// edge), 2 a player's familiar (friendly, cannot be hurt, circles its player and hurts monsters by touch) and
// 3 an enemy's familiar (placed and launched by its summoner, hurting the players' team by touch).
//
// A wisp can be bound to a summoning unit: the unit keeps it in its `wispFamiliars` and the wisp keeps a weak
// link back (`summonParent`). Orbit: `orbitAngle` and `orbitRadius` are where the summoner wants the wisp on its
// orbit; `currentAngle` and `realRadius` are where it is now, easing towards them. A wisp of kind 2 goes with
// the players to the next level. Wisps are always fully lit: they are the light they give.
class Wisp : public Monster {
public:
    static constexpr float SIZE = 8.f;
    static constexpr std::int32_t KIND_COUNT = 4;
    enum Kind : std::int32_t { WANDERER = 0, SWEEPER = 1, PLAYER_FAMILIAR = 2, ENEMY_FAMILIAR = 3 };
    // Counted contacts a wanderer makes before its touch hurts.
    static constexpr std::int32_t CONTACTS_BEFORE_HARM = 10;
    static constexpr std::int32_t HIT_COOLDOWN = 20;
    static constexpr std::int32_t KNOCK_STEPS = 10;
    static constexpr std::int32_t REMOVE_AFTER_DEAD_STEPS = 60;
    static constexpr float ORBIT_TURN = 0.05f;
    // Frame count of the sheet when the picture itself cannot be read.
    static constexpr int SHEET_FRAMES = 6;

    // First flag word.
    static constexpr std::uint32_t FLAG_HAS_TARGET = 1u << 0;
    static constexpr std::uint32_t FLAG_ORBITING = 1u << 1;
    static constexpr std::uint32_t FLAG_DEAD = 1u << 2;
    static constexpr std::uint32_t FLAG_SUMMONED = 1u << 3;

    // A wisp of the kind (0 to 3; another is logged and made a wanderer) with its top-left corner at (x, y).
    Wisp(float x, float y, int kind);
    ~Wisp() override;

    void setLevel(Level* newLevel) override;
    void step() override;
    void interpolate() override;
    EntityState& getEntityState() override;
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    void draw(sf::RenderTarget& target) override;
    void doCollision(const std::shared_ptr<Entity>& other) override;
    void applyForce(float fx, float fy) override;
    int hurt(DamageInfo& info) override;
    void initSprites() override;
    void drawSilhouette(sf::RenderTarget& target) override;
    bool setChampion(int newChampionLevel) override;
    std::string describeState() const override;

    int wispKind = 0;
    // As a unit's familiar: its place on the orbit round that unit's centre (radians and pixels). The wisp
    // advances them; its unit places it (Player::orbitWispFamiliars).
    float orbitAngle = 0.f;
    float orbitRadius = 0.f;
    // ---- skills38: a player's familiar ----
    bool orbiting = false; // the wisp circles the unit it is bound to
    std::int32_t orbitSteps = 0; // steps on the orbit since it was bound
    float currentAngle = 0.f; // where on the orbit the wisp is drawn now (radians)
    // Binds the wisp to the unit as one of its familiars (the unit's wispFamiliars). A wisp that already has a
    // live summoner, or a unit that already lists it, is left as it is (logged).
    void summonTo(const std::shared_ptr<Unit>& unit);
    // ---- end of skills38 ----
    // Unbinds the wisp from its summoner (logged when it has none).
    void detachSummon();
    // The wisp's one-shot death with its particles and sound; no gold and no experience.
    void dissipate();
    // The orbit turns 0.05 radians per step; the current angle and radius ease towards the wanted ones.
    void updateOrbit();

    // A wisp of kind 2 goes along, except as a free copy on a client (a free monster there stays behind).
    bool persistsAcrossLevels() const override
    {
        return (wispKind == 2 && !isReplicaFromServer()) || Monster::persistsAcrossLevels();
    }

    float realRadius = 0.f;
    // Kept by a summoner that launches its familiars; the wisp itself does not use it.
    std::int32_t launchTimer = 0;
    std::weak_ptr<Unit> summonParent;
    bool hasTarget = false;
    std::int32_t knockTimer = 0;
    std::int32_t damageMin = 8;
    std::int32_t damageMax = 12;
    std::int32_t tick = 0;
    std::int32_t contactCount = 0;
    std::int32_t wispDeadTicks = 0;
    float tintRed = 255.f;
    float tintGreen = 255.f;
    float tintBlue = 255.f;
    std::unique_ptr<Sprite> sprite;
    // A refused state was logged already.
    bool refusalLogged = false;

protected:
    Wisp(float x, float y, float width, float height, int kind);

private:
    bool isChampion() const { return championLevel > 0; }
    void move();
    void championSparkle();
    // The damage of a landed touch: a player's familiar strikes with its player's INT.
    DamageInfo contactDamage();
};
