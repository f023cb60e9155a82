#pragma once

#include "bosses/BossMonster.h"

#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class Sprite;
class SpellEntity;

// The ice mage of the ruins: it stays hidden until a player takes the rune orb it guards, then materialises where
// the orb lay, hovers, teleports round its target and alternates frost novas, volleys of cold bolts aimed at its
// target and, when badly hurt, an ambush from inside a block of ice. A hard hit during a cast breaks the cast with a
// burst of bolts and a teleport. In hard mode it rings itself with cold bolts that follow its target.
//
// Files: BossEvilMage.cpp (making, sprites, appearing, hits, drawing, the replicated state), BossEvilMageAi.cpp
// (the step, the actions, the bolts and the teleports).
class BossEvilMage : public BossMonster {
public:
    enum Action : std::int32_t {
        IDLE = 0,
        FROST_NOVA = 1,
        MAGIC_VOLLEY = 2,
        ACTIVATE = 3,
        ICE_AMBUSH = 4,
        SPELL_RING = 5,
    };
    static constexpr std::int32_t ACTION_COUNT = 6;

    // A pending action and its two numbers (its length, and the interval of a volley).
    struct QueuedAction {
        std::int32_t action = IDLE;
        std::int32_t param1 = 0;
        std::int32_t param2 = 0;
    };

    static constexpr float SIZE = 16.f;
    static constexpr int FRAME_SIZE = 48;
    static constexpr int FRAME_TICKS = 7;
    static constexpr float BASE_HP = 150.f;
    static constexpr float SECOND_CYCLE_HP = 250.f;
    static constexpr float BASE_CONTACT = 3.f;
    static constexpr float SECOND_CYCLE_CONTACT = 10.f;
    static constexpr std::int32_t BASE_COLD_RESISTANCE = 2;
    static constexpr std::int32_t SECOND_CYCLE_COLD_RESISTANCE = 4;
    static constexpr std::int32_t ACTIVATE_STEPS = 400;
    static constexpr std::int32_t HIT_STEPS = 30;
    static constexpr std::int32_t FADE_STEPS = 60;
    // The health bar shows once the fade is down to this.
    static constexpr std::int32_t HEALTH_BAR_FADE = 30;
    static constexpr int SIGHT_TILES = 20;
    // Tiles round the centre searched for a free place to leave the key.
    static constexpr int KEY_SEARCH = 10;

    BossEvilMage(float x, float y);
    ~BossEvilMage() override;

    // Loads the sheets and hides behind the level's rune orb; without an orb it appears at once.
    void setLevel(Level* newLevel) override;
    void step() override;
    // A client's copy: the same step without the framework's part.
    void interpolate() override;
    EntityState& getEntityState() override;
    // A state with a number that is not finite or an action outside the table is refused whole (logged once).
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    void draw(sf::RenderTarget& target) override;
    void drawHealthBar(sf::RenderTarget& target) override;
    // Its touch chills for its contact damage once it is out and has materialised.
    void doCollision(const std::shared_ptr<Entity>& other) override;
    int hurt(DamageInfo& info) override;
    // Held in ice it keeps its look and its surroundings lit.
    void applyPhysics() override;
    void initSprites() override;
    void drawSilhouette(sf::RenderTarget& target) override;
    std::string describeState() const override;

    // ---- Its own operations ----
    // Appears centred on the point and starts materialising (ACTIVATE); it joins the level's engaged bosses.
    void appearAt(sf::Vector2f point);
    void cueIdle(std::int32_t duration);
    void cueActivate(std::int32_t duration);
    void cueFrostNova(std::int32_t duration);
    void cueMagicVolley(std::int32_t duration, std::int32_t interval);
    void teleportToTarget(float minDistance, float maxDistance, bool teleportSound, bool effects);
    void blinkTo(sf::Vector2f point, bool teleportSound, bool effects);
    void runAI();
    void endLinkedSpell();

    float opacity() const;

    // Members, in order.
    bool appeared = false;
    std::int32_t action = IDLE;
    std::int32_t actionTimer = 0;
    std::int32_t actionDuration = 0;
    std::deque<QueuedAction> actionQueue;
    bool casting = false;
    std::int32_t volleyInterval = 1;
    std::int32_t aiPause = 0;
    std::int32_t hitTimer = 0;
    std::int32_t fadeTimer = 0;
    bool interruptCast = false;
    std::vector<std::shared_ptr<Unit>> seenPlayers;
    std::weak_ptr<SpellEntity> linkedSpell;
    float bobPhase = 0.f;
    float shakeX = 0.f;
    float shakeY = 0.f;
    std::int32_t contactDamage = 0;
    // Marks for the next state sent, cleared once packed.
    bool actionFinished = false;
    bool encased = false;
    bool vanishEffect = false;
    bool appearEffect = false;

private:
    void countDownTimers();
    // The mage moves itself: its drift, its fall once dead, the shake of a hit and the sprite.
    void move();
    // One step of the current action; false when the step ended early (nothing more this step).
    bool stepAction();
    void stepIdle();
    bool stepFrostNova();
    void stepVolley();
    void stepActivate();
    void stepAmbush();
    void stepSpellRing();
    // Starts the front entry of the queue.
    void startQueued();
    // Starts an action of `duration` steps, casting (the cast sheet shown) or not.
    void startAction(std::int32_t newAction, std::int32_t duration, bool casts);
    void hover();
    void castFrostNova();
    // A cold bolt from its centre to the point.
    void shootBolt(sf::Vector2f destination, int damage);
    // Ten bolts bursting out all round, one per sector.
    void burstBolts();
    void playSoundAt(sf::Vector2f point, const char* name);
    void laugh();
    void particlesOver(sf::Vector2f topLeft, int count);
    void spotPlayers();
    void spawnReward();
    bool isHardLevel() const;

    std::unique_ptr<Sprite> idleSprite;
    std::unique_ptr<Sprite> hurtSprite;
    std::unique_ptr<Sprite> castSprite;
    std::unique_ptr<Sprite> cooldownSprite;
    std::unique_ptr<Sprite> deathSprite;
    bool activated = false;
};
