#pragma once

#include "bosses/BossMonster.h"

#include <SFML/System/Vector2.hpp>

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

class ESound;
class SpellEntity;
class Sprite;
class Weapon;

namespace sf {
class Texture;
}

// The last boss of a run, met at the top of the final elevator. It fights in two forms. The first form walks,
// dashes, retreats to perches over its arena and casts seven spells (BossFinalAi.cpp, BossFinalSpells.cpp). When
// its hit points run out the rune orbs decide: if the players together hold every one, the boss takes them,
// transforms (BossFinalTransform.cpp) and fights on as the final form, which always flies, opens a rift over the
// arena and attacks with lasers, missiles, blue fire and a three-weapon combo (BossFinalForm.cpp); otherwise the
// first form falls and the ending scene plays. When the final form falls the victory scene plays. The body stays
// in the level after either fall, playing its defeat animation, while the scene runs.
//
// Files: BossFinal.cpp (making, level entry, the two per-step drivers, hurt and defeat, the form change, contact),
// BossFinalState.cpp (the replicated state and the client copy), BossFinalAi.cpp (the first form's AI, aiming,
// movement and flight steering), BossFinalSpells.cpp (the first form's spells), BossFinalTransform.cpp (the
// transformation and the rune-orb motes), BossFinalForm.cpp (the final form's AI, combo and channelled spells),
// BossFinalDraw.cpp (sprites, afterimages, looping sounds, drawing).
class BossFinal : public BossMonster {
public:
    static constexpr float WIDTH = 16.f;
    static constexpr float HEIGHT = 16.f;
    static constexpr float FIRST_FORM_HP = 300.f;
    static constexpr float FINAL_FORM_HP = 400.f;
    static constexpr float BASE_DAMAGE = 15.f;
    static constexpr std::int32_t DASH_DAMAGE_MIN = 10;
    static constexpr std::int32_t DASH_DAMAGE_MAX = 20;
    // Damage gathered since the last retreat that sends the boss to a perch or casts spell 5.
    static constexpr float RETREAT_DAMAGE = 16.f;
    // Farther from its target than this, a retreat becomes spell 5.
    static constexpr float RETREAT_SPELL_DISTANCE = 64.f;
    // Steps the final elevator gives before the boss engages by itself.
    static constexpr std::uint8_t ELEVATOR_ENGAGE_STEPS = 120;
    static constexpr std::int32_t HURT_FLASH_STEPS = 30;
    static constexpr std::int32_t TURN_HOLD_STEPS = 30;
    static constexpr float TARGET_RANGE = 240.f;
    static constexpr float NO_TARGET_DISTANCE = std::numeric_limits<float>::max();
    // The transformation's steps, 0..9, and the steps in which the boss cannot be hurt.
    static constexpr std::uint8_t TRANSFORMATION_STEPS = 10;
    static constexpr std::uint8_t FIRST_SHIELDED_STEP = 1;
    static constexpr std::uint8_t LAST_SHIELDED_STEP = 8;
    static constexpr std::uint8_t ICE_BLOCK_VARIANT = 4;
    static constexpr std::uint8_t MOTE_COUNT = 4;
    // How far a copy's own count of a cast may run from the one it is sent before it takes the sent one: two states'
    // worth of steps, more than a line's wavering shifts the two.
    static constexpr std::uint32_t CAST_COUNT_SLACK = 6;

    // The AI's modes. Each form uses some of them.
    enum Mode : std::uint8_t {
        MODE_GROUND = 0, // first form on foot; final form hovering
        MODE_PERCH = 1, // first form flies to its perch
        MODE_CAST = 2,
        MODE_DASH = 3,
        MODE_CLIMB = 4, // first form climbs back above its arena
        MODE_TRANSFORM = 5,
        MODE_RISE = 6, // final form rises over the arena
        MODE_OPEN_RIFT = 7,
        MODE_CIRCLE_RIFT = 8,
        MODE_COMBO = 9,
    };
    static constexpr std::uint8_t MODE_COUNT = 10;

    // The spells `cuedSpell` names: 0-8 of the first form, 9-11 of the final form.
    enum Spell : std::uint8_t {
        SPELL_ICE_BLOCK = 0,
        SPELL_EXPLOSION_BALL = 2,
        SPELL_LASER_VOLLEY = 3,
        SPELL_BALL_LIGHTNING = 4,
        SPELL_RETREAT_LIGHTNING = 5,
        SPELL_LASER_ARRAY = 6,
        SPELL_FLOATERS = 7,
        SPELL_METEOR_STORM = 8,
        SPELL_SUPER_LASER = 9,
        SPELL_MISSILE_RING = 10,
        SPELL_BLUE_FIREBALLS = 11,
    };
    static constexpr std::uint8_t SPELL_COUNT = 12;

    // The final form's combo moves (`comboAttack`; 3 = choose the next one).
    enum ComboMove : std::uint8_t { COMBO_UP = 0, COMBO_THRUST = 1, COMBO_DOWN = 2, COMBO_NEXT = 3 };
    static constexpr std::uint8_t ALL_COMBO_MOVES = 0b111;

    // One rune-orb image of the transformation; kept in memory only.
    struct RuneOrbMote {
        sf::Vector2f position;
        sf::Vector2f anchor;
        sf::Vector2f offset;
        float followFactor = 0.f;
        float glowRadius = 8.f;
        float glowPhase = 0.f;
        float glowRate = 0.05f;
        std::int32_t age = 0; // starts at a random 0..200
        std::uint8_t fade = 0; // 0 not fading, else steps left of a 30-step fade
    };
    static constexpr std::uint8_t MOTE_FADE_STEPS = 30;

    static constexpr const char* SPRITE_FOLDER = "monster/last_boss/";
    static constexpr const char* FOG_TEXTURE = "monster/last_boss/environment/fog-texture.png";
    static constexpr const char* RUNE_ORBS_SHEET = "rune_orbs.png";
    static constexpr const char* COMBO_UP_SCRIPT = "boss-final-combo-up";
    static constexpr const char* COMBO_THRUST_SCRIPT = "boss-final-combo-thrust";
    static constexpr const char* COMBO_DOWN_SCRIPT = "boss-final-combo-down";
    static constexpr const char* FIRST_PALETTE_GROUP = "lost_wanderer_first_phase";
    static constexpr const char* SECOND_PALETTE_GROUP = "lost_wanderer_second_phase";
    static constexpr const char* HARD_PALETTE = "white";
    static constexpr const char* HURT1_SOUND = "enemy/actFinal/final_boss1_hurt.wav";
    static constexpr const char* HURT2_SOUND = "enemy/actFinal/final_boss2_hurt.wav";
    static constexpr const char* DEFEATED1_SOUND = "enemy/actFinal/final_boss1_defeated.wav";
    static constexpr const char* DEFEATED2_SOUND = "enemy/actFinal/final_boss2_defeated.wav";
    static constexpr const char* LASER_LOOP_SOUND = "enemy/actFinal/final_boss1_laserloop.wav";
    static constexpr const char* RUMBLE_LOOP_SOUND = "rumble_loop1.wav";
    static constexpr const char* DASH_SOUND = "enemy/actFinal/final_boss1_dash.wav";
    static constexpr const char* CASTING1_SOUND = "enemy/actFinal/final_boss1_casting.wav";
    static constexpr const char* CHARGE_SOUND = "enemy/actFinal/final_boss1_charge.wav";
    static constexpr const char* CASTING2_SOUND = "enemy/actFinal/final_boss2_casting.wav";
    static constexpr const char* LASER2_SOUND = "enemy/actFinal/final_boss2_laser.wav";
    static constexpr const char* TRANSFORM_SOUND = "enemy/actFinal/transform2.wav";
    static constexpr const char* FREEZE_SOUND = "misc/freeze.wav";
    static constexpr const char* METEOR_SOUND = "enemy/act1/dragon_fireball1.wav";
    static constexpr const char* SPARKLE_SOUND = "misc/magical_sparkly3.wav";

    // (x, y) is the top-left of the box.
    BossFinal(float x, float y);
    ~BossFinal() override;

    // ---- Entity, Unit and Monster operations ----
    void setLevel(Level* newLevel) override;
    // The authority's step.
    void step() override;
    // The client copy's step.
    void interpolate() override;
    EntityState& getEntityState() override;
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    void draw(sf::RenderTarget& target) override;
    void drawEditorInfo(sf::RenderTarget& target) override;
    void doCollision(const std::shared_ptr<Entity>& other) override;
    bool ignoresCollisionWith(const std::shared_ptr<Entity>& other) override;
    int hurt(DamageInfo& info) override;
    // The stats (the sprites are built by setLevel).
    void initSprites() override;
    std::string describeState() const override;
    // The kill is counted at the first fall only (the first form's or the final form's, whichever comes first).
    bool onDeath(bool withoutExperience) override;
    // The final elevator has arrived: a boss neither engaged nor counting starts its engage countdown.
    void onFinalElevatorArrived() override;

    // ---- The body (BossFinal.cpp) ----
    // Starts a spell in the cast mode.
    void cueSpell(std::uint8_t spell);
    // The first form becomes the final form: fresh hit points, alive again, the transformation begins.
    void becomeFinalForm();
    // Ends the spells in flight: the held block, the beams, the swarm and the super laser.
    void cleanUp();
    // Shatters the level's ice blocks of this boss.
    void cleanClientsideSpellEntities();
    // The fight begins: the level shrinks to one room's height and the players revive above the arena.
    void engage();
    // Steps of the current transformation step, 1 when the step has none.
    std::uint32_t transformationStepLength() const;

    // ---- The first form (BossFinalAi.cpp, BossFinalSpells.cpp) ----
    void runFirstFormAI();
    // Chooses and cues the first form's next spell by the weights, which favour the spells not cast lately.
    void randomCueSpell();

    // ---- The transformation, the final form and the looks (BossFinalTransform.cpp, BossFinalForm.cpp,
    // BossFinalDraw.cpp) ----
    // One step of the transformation.
    void stepPhase2Transformation();
    // The four rune-orb motes round the boss.
    void makeRuneOrbMotes();
    // Moves, glows and fades the motes; each step, both drivers.
    void updateRuneOrbMotes();
    // One step of the final form's AI.
    void runAI2();
    // Places the combo sprite on the current combo weapon's swing; each step, both drivers.
    void updateComboAnimation();
    // The glow of the final form's channelled spells climbs the body; each step, both drivers.
    void updateChannelProgress();
    // The final form's sprite in flight (idle or flying).
    void chooseFinalFormFlightSprite();
    // The additive glow of a channelled spell over the body.
    void drawChannelGlow(sf::RenderTarget& target);
    // Adds and fades the dash, flight and combo afterimages; each step, both drivers.
    void updateAfterimages();
    // The laser loop and the rumble loop follow their volumes; each step, both drivers.
    void updateLaserLoop();
    void updateRumbleLoop();

    // ---- Shared by both forms' AIs (BossFinalAi.cpp) ----
    // Asks for a target and sets `targetDistance` and `aimDirection`.
    void aimStep();
    // Gravity and friction on foot, flight steering when `flying`.
    void movementStep(bool fast, bool eager);
    // Steers the velocity toward `flightTarget`.
    void steerFlight(bool eager);
    // Faces the target when `turnTimer` is 0 and holds the facing for TURN_HOLD_STEPS.
    void faceTargetByTurnRule();
    // The arena's floor line y, its left and right x and its middle x, in pixels.
    float arenaFloorY() const;
    float arenaLeftX() const;
    float arenaRightX() const;
    float arenaMiddleX() const;
    sf::Vector2f centre() const;
    // Within `radius` pixels of `flightTarget`.
    bool nearFlightTarget(float radius) const;

    // ---- Members, in order ----
    std::uint8_t phase = 0;
    std::uint8_t aiMode = MODE_GROUND;
    std::uint8_t cuedSpell = 0;
    std::uint32_t spellTimer = 0;
    std::uint32_t spellDuration = 0;
    std::uint32_t spellLinger = 0;
    std::uint32_t spellCooldown = 0;
    std::int32_t spellRepeats = 0;
    float spellProgress = 0.f;
    std::uint8_t spellFlagA = 0;
    std::uint8_t spellFlagB = 0;
    std::int32_t moveTimer = 0;
    std::int32_t turnTimer = 0;
    std::int32_t dashCount = 0;
    std::int32_t iceGrowTimer = 0;
    std::uint32_t arrayTimer = 0;
    std::vector<float> recentMeteorX;
    float damageTaken = 0.f;
    float targetDistance = NO_TARGET_DISTANCE;
    sf::Vector2f perchPoint;
    sf::Vector2f flightTarget;
    sf::Vector2f hoverPoint;
    float beamAngle = 0.f;
    sf::Vector2f beamOrigin;
    std::int32_t arenaLeftColumn = 0;
    std::int32_t arenaRightColumn = 0;
    std::int32_t arenaRow = 0;
    std::uint8_t arenaMeasured = 0;
    std::uint8_t engaged = 0;
    std::uint8_t engageCountdown = 0;
    std::uint8_t flying = 0;
    std::int32_t hurtFlashTimer = 0;
    std::int32_t spriteHoldTimer = 0;
    std::int32_t stepCounter = 0;
    std::uint8_t transformationStep = 0;
    std::uint16_t transformationCountdown = 0;
    std::uint8_t fogAlpha = 0;
    std::uint8_t fogRedBoost = 0;
    std::uint8_t silhouetteAlpha = 0;
    float fogRadius = 0.f;
    float orbSpin = 0.f;
    float fogRadiusPeak = 0.f;
    std::uint8_t laserLoopVolume = 0;
    std::uint8_t rumbleLoopVolume = 0;
    // Counts clean-ups modulo 8 (three bits on the wire).
    std::uint8_t cleanupCounter = 0;
    std::uint8_t comboAttack = COMBO_NEXT;
    std::shared_ptr<ESound> soundLoopLaser;
    std::shared_ptr<ESound> soundLoopRumble;
    sf::Texture* fogTexture = nullptr;
    std::shared_ptr<Weapon> comboUp;
    std::shared_ptr<Weapon> comboThrust;
    std::shared_ptr<Weapon> comboDown;
    // One of the three above, or null before level entry.
    std::shared_ptr<Weapon>* currentCombo = nullptr;
    using BossMonster::currentSprite;
    Sprite* comboSprite = nullptr;
    std::vector<Sprite> afterimages;
    std::vector<RuneOrbMote> runeOrbMotes;
    std::vector<std::uint32_t> spellWeights;
    std::vector<std::shared_ptr<Entity>> summonedSpells;
    std::shared_ptr<Entity> heldEntity;
    std::shared_ptr<SpellEntity> floaterSwarm;
    std::shared_ptr<SpellEntity> superLaser;
    std::shared_ptr<Entity> rift;
    std::shared_ptr<Entity> riftCompanion;

    // The final form's combo.
    std::uint8_t comboMovesLeft = 0; // bit per move: 1 up, 2 thrust, 4 down
    std::uint8_t comboLunging = 0;
    std::int32_t comboDelay = 0;
    sf::Vector2f lastComboImage;
    // Where the last dash and flight afterimages were made.
    sf::Vector2f lastDashImage;
    sf::Vector2f lastFlightImage;

    // The unit direction from the boss centre to its target's centre; (0, 1) without a target.
    sf::Vector2f aimDirection { 0.f, 1.f };

    // The 24 sheets, owned by the boss so its palette applies to them.
    std::unique_ptr<Sprite> chant_1;
    std::unique_ptr<Sprite> chant_2;
    std::unique_ptr<Sprite> chant_3;
    std::unique_ptr<Sprite> chant_4;
    std::unique_ptr<Sprite> defeated;
    std::unique_ptr<Sprite> flying_idle;
    std::unique_ptr<Sprite> chant_2_flying;
    std::unique_ptr<Sprite> hurt_sprite; // the "hurt" sheet (hurt() is the Unit's operation)
    std::unique_ptr<Sprite> idle;
    std::unique_ptr<Sprite> walk;
    std::unique_ptr<Sprite> dash_attack;
    std::unique_ptr<Sprite> combo_attack_up;
    std::unique_ptr<Sprite> combo_attack_thrust;
    std::unique_ptr<Sprite> combo_attack_down;
    std::unique_ptr<Sprite> rune_orbs;
    std::unique_ptr<Sprite> second_transformation; // the "2nd_transformation" sheet
    std::unique_ptr<Sprite> final_form_idle;
    std::unique_ptr<Sprite> final_form_flying;
    std::unique_ptr<Sprite> final_form_hurt;
    std::unique_ptr<Sprite> final_form_beam_prep;
    std::unique_ptr<Sprite> final_form_beam_launch;
    std::unique_ptr<Sprite> final_form_casting;
    std::unique_ptr<Sprite> final_form_death_1;
    std::unique_ptr<Sprite> final_form_death_2;

    // ---- The body's own state (BossFinal.cpp, BossFinalState.cpp) ----
    // The kill (experience, the level's boss mark, the statistics) has been counted: only the first fall counts.
    bool deathCounted = false;

private:
    // ---- The body (BossFinal.cpp) ----
    // The combo weapon's id on the wire: 0 thrust, 1 down, 2 up.
    bool currentComboIs(const std::shared_ptr<Weapon>& weapon) const;
    // Entity collisions off while dead, in modes 5-7 or during the elevator scene; tiles off while climbing.
    void setCollisionFlags();
    // Gravity and friction of a dead body.
    void stepDeadBody();
    // The combo weapons that swing are advanced; outside the combo mode their swing is cancelled.
    void stepComboWeapons();
    // The per-step work both drivers share after the movement.
    void stepShared();
    // Picks a perch among the arena columns farthest from the boss.
    void choosePerch();
    // The dash's contact damage and poison.
    void dashHit(const std::shared_ptr<Entity>& other);
    // Builds the sprites and sets the first-form palette in hard mode.
    void buildSprites();
    void makeComboWeapons();
    void releaseComboWeapons();
    void stopSoundLoops();
    // The palette group for every sheet but the rune orbs (which never take one).
    void applyPalette(const char* group);

    // ---- The first form (BossFinalAi.cpp, BossFinalSpells.cpp) ----
    void measureArena();
    void stepOnFoot();
    void stepPerch();
    void stepCast();
    void stepDash();
    void stepClimb();
    void startDash();
    // Carries, grows and finally launches the held ice block.
    void stepHeldBlock();
    // One casting step of the cued spell, and its finishing effect.
    void stepSpell();
    void finishSpell();
    void stepIceBlocks();
    void stepExplosionBalls();
    void stepLaserVolley();
    void stepLaserArray();
    void stepFloaters();
    void stepMeteorStorm();
    // Two ball lightnings rising to `rise` pixels above the boss; the retreat's pair is charged.
    void releaseBallLightning(float rise, bool charged);
    // A meteor falls on the impact point.
    void dropMeteor(float x, float y);
    // The impact point under a target's column, no lower than the arena floor.
    sf::Vector2f meteorImpactUnder(const Entity& target) const;
    // A beam of the laser volley or the laser array, not yet in a level.
    std::shared_ptr<SpellEntity> makeBeam(float angle);
    void refreshBeamOrigin();

    // ---- The transformation, the final form and the looks: their own helpers (BossFinalTransform.cpp,
    // BossFinalForm.cpp, BossFinalDraw.cpp) ----
    // The authority takes the players' rune orbs: a mote starts where each orb was.
    void takeRuneOrbs();
    // Every torch of the level goes out.
    void putOutTorches();
    // The final form's modes.
    void stepRise();
    void stepOpenRift();
    void stepHover();
    void stepCircleRift();
    void stepFinalCast();
    void stepCombo();
    void startComboLunge();
    // The final form's spells in the cast mode; each ends in its recovery.
    void stepSuperLaser();
    void stepMissileRing();
    void stepBlueFireballs();
    void stepFinalSpellRecovery();
    // An electric arc from the boss to the entity.
    void fireArcAt(const std::shared_ptr<Entity>& aimedAt);
    // The boss's target is there and alive.
    bool hasLivingTarget() const;
    // The boss touches a tile on some side.
    bool touchesTile() const;
    // The sprite of the step and whether it is shown on the boss's centre rather than on its feet.
    Sprite* chooseSprite(bool& centred, bool& held);
    // A looping sound that plays while its volume (0..255) is above 0.
    void updateLoop(std::shared_ptr<ESound>& loop, const char* name, std::uint8_t volume);
};
