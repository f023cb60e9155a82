#pragma once

#include "entity/Unit.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A player character. Only what the entity base reads exists so far: the player's slot index. Movement,
// actions and everything else join it with the player character.
class Player : public Unit {
public:
    std::uint8_t playerIndex = 0; // 0 to 3

    // Contacts and the debug noclip mode, as the entity pass uses them.
    // The entity this player's doCollision asked to leave alone: the collision pass clears it and ends that
    // pair instead of calling the other entity's doCollision.
    std::shared_ptr<Entity> skipContact;
    // Debug mode in which the player passes through tiles; a noclip player below the level is not moved back.
    bool noclip = false;

    // Level entry, revival and presence state read by the Client's passes.
    bool enteringLevel = false; // the player is being brought into a level and cannot move yet
    float transitionFade = 1.0f; // 0 to 1: how far the level fade shows the player and its companions
    bool serverReportedDead = false; // on a copy received from the server: the server has it dead
    std::int32_t reincarnateCount = 0; // reincarnations left from items
    std::int32_t holyReincarnations = 0; // reincarnations left from the holy tree
    std::int32_t reviveCounter = 0; // steps of the revival countdown under way
    bool revivePending = false; // a revival is under way
    bool isSpectatingWraith = false; // out of the run, watching as a wraith
    bool awaitingTransfer = false; // waiting on a grave or for a change of body

    // Status effects the server made for this player that its own client must apply, oldest first; whoever sends
    // them to the client takes them from here.
    std::vector<std::unique_ptr<StatusEffect>> statusEffectsToSend;

    // Queues the effect for this player's client.
    void sendStatusEffectToClient(std::unique_ptr<StatusEffect> effect) override;

    // "Player " and the slot index.
    std::string getName() override;
    int getPlayerIndex() const override { return playerIndex; }
    // A player always goes with the party.
    bool persistsAcrossLevels() const override { return true; }
    // The fall-out hit of every unit; then, unless in noclip mode, the player is put at the level's centre.
    void onFellOutOfLevel(const Level& level) override;
    // A solid player whose skip-contact names the other clears it and ends the pair.
    bool collisionSkip(const std::shared_ptr<Entity>& other) override;

    // ---- data model, construction and level binding ----
    // ---- end of data model, construction and level binding ----

    // ---- stats ----
    // ---- end of stats ----

    // ---- new character set-up, progression and skill bookkeeping ----
    // ---- end of new character set-up, progression and skill bookkeeping ----

    // ---- class appearance and drawing ----
    // ---- end of class appearance and drawing ----

    // ---- movement controls, jump controls, interaction and emotes ----
    // ---- end of movement controls, jump controls, interaction and emotes ----

    // ---- player step and movement physics ----
    // The per-step update of a player the engine steps itself (every player of a local game, every client's
    // player on the server, only the locally controlled ones on a networked client). It runs before the entity
    // pass's tile collision, so every contact rule here reads the contact flags of the previous step.
    void step() override;

    // The movement rules step() applies, in the order it calls them. Each one reads and writes only the
    // player (and its held and carried units); none draws or needs a window.
    // The slow teleport's flight toward its destination; the step ends after it.
    void stepSlowTeleport();
    // Leaving the world, stuck in solid tiles, and remembering the last safe position.
    void keepInsideWorld();
    // Feet onto the next tile boundary while entering an exit or arriving.
    void snapToExitFloor();
    // Wraith flight, friction and air drag, wall impact damage, the jump cut, the deep-water pose.
    void stepMovement();
    // Fluid tests, breath recovery and drowning.
    void stepFluidsAndBreath();
    // Ladders, swimming buoyancy and gravity with its modifiers.
    void stepLadderAndGravity();
    // Grabbing, hanging on and letting go of ledges.
    void stepLedgeGrab();
    // The featherfall cap, phasing velocities, debug flight, the fall-speed cap and the move by the velocity.
    void stepFallSpeedAndIntegrate();
    // The roll's ground speed and its end.
    void stepRolling();
    // Phasing contacts, landing (bounce and fall damage), walking and footsteps, wall sliding, the block stance.
    void stepLanding();
    // Held and carried units follow the player.
    void placeHeldUnits();
    // The walk animation's speed and leaving a ladder.
    void stepWalkAnimationAndLadder();
    // Phasing: learn the contacts the tiles would give without being moved by them; phasing ends once clear.
    void stepPhasingContacts();
    // A landing faster than SAFE_LANDING_SPEED: the damage, softened by a roll, with the stun.
    void landHard(int damage);
    void stepWallSlide();
    void stepBlockStance();
    // Parts of step(), in its order.
    void stepTimers();
    void stepDead();
    void stepAlive();
    void stepSkeletonTimer();
    void stepExitAlignment();
    void skillCooldownsAndLight();
    void stepTelepathicLinks();
    void stepAttachedProjectiles();
    void stepStatusVisuals();
    void stepHeldDirections();
    void stepEndOfStep();
    void stepChaosBackground();
    // makesSplashes, visible and collidesWithTiles from the player's state.
    void updateEntityFlags();
    // Whether the tile (column, row) lies inside the level and is a ladder tile.
    bool isLadderTile(int column, int row) const;
    // Damage the player deals itself (falls, wall impacts, drowning, leaving the world): PURE, no source.
    void hurtSelf(int damage);
    // A sound only this machine plays, at the player's centre.
    void playLocalSound(const std::string& name);
    // A sound every peer hears: replicated from the server's copy, played locally otherwise.
    void playSharedSound(const std::string& name);
    // The held unit is a fairy (which stays held where other units are let go).
    bool holdsFairy() const;
    // Lets go of a held unit that is not a fairy, giving it the velocity.
    void dropHeldUnit(float dropVx, float dropVy);

    static constexpr std::uint8_t LADDER_TILE = 3;
    // The roll lasts as long as its sheet: 8 frames of 2 steps.
    static constexpr std::int32_t ROLL_STEPS = 16;
    // Fall speed above which a landing hurts, and the fastest fall.
    static constexpr float SAFE_LANDING_SPEED = 6.f;
    static constexpr float MAX_FALL_SPEED = 15.f;

    // Movement state the physics keeps from step to step.
    std::int32_t wallJumpCounter = 0; // 0 on ground or in fluid
    bool jumpEdgePrev = false; // the jump input of the previous step
    bool jumpEdge = false; // the jump input of this step
    bool jumped = false; // a jump is rising; cleared once vy >= 0
    bool inFluidPrev = false;
    std::int32_t fluidSteps = 0; // steps in fluid, 0 out of it
    std::int32_t swimStrokeTimer = 0; // 44 after a swim stroke; counts down
    float ladderSlideDistance = 0.f; // pixels slid down a ladder since the last slide sound
    std::int32_t ladderFrame = 0; // the climb animation's frame of the previous step
    std::int32_t cursedPhaseHorizontalCount = 0;
    std::int32_t cursedPhaseVerticalCount = 0;
    bool slowDescent = false; // drifting down at a seventh of gravity until landing
    std::int32_t glideCount = 0;
    bool gliding = false; // the glide is on while jump stays held
    std::int32_t featherfallCount = 0;
    std::int32_t heavyFallCount = 0;
    std::int32_t sneakyCount = 0;
    std::int32_t wallPushTimer = 0; // 2 while walking into a wall; counts down
    bool footArmed = true; // a footstep may sound on the next step frame
    std::int32_t rollCooldown = 0; // 10 after a roll starts; counts down
    std::int32_t rollSteps = 0; // steps of the roll under way
    // Contact state and velocities remembered at the end of the previous step.
    bool prevOnGround = false;
    bool prevWallLeft = false;
    bool prevWallRight = false;
    float prevVx = 0.f;
    float landingSpeed = 0.f; // the vy of the previous step, which a landing hits the floor with
    std::int32_t slowTeleportElapsed = 0;
    bool arrivalFall = false; // falling in after a level arrival; landing clears it and controlsLocked
    std::int32_t wraithSteps = 0; // wraith animation counter, at most 30
    float heldOffsetX = 0.f; // smoothed offset of the held unit from the player's centre
    float heldOffsetY = 0.f;
    float ledgeCheckY = 0.f; // y at the previous ledge check
    std::int32_t walkTicksPerFrame = 4; // the walk animation's speed, from the horizontal speed
    bool makesSplashes = true; // the player splashes when crossing a water surface
    bool visible = true;
    bool inFluidServer = false; // the server copy's centre is in fluid

    // Step counters and timers (all count steps).
    float fistGlowFade = 0.f; // 0..1, grows on client copies
    std::uint32_t stepCounter2 = 0;
    std::int32_t skillReadyFlash = 0; // 30 when a skill's cooldown ends
    std::int32_t lookUpSteps = 0; // steps up has been held while standing
    std::int32_t deflectCooldown = 0; // 240 after a deflection
    std::int32_t deflectFlash = 0; // 40 when the deflection is ready again
    bool godfistPending = false;
    std::int32_t chargeShotCount = 0; // shots requested on the client
    std::int32_t chargeShotsDone = 0; // shots performed on the server
    std::int32_t jumpCount = 0; // jumps in a row (Bear's Stomp)
    std::int32_t stepsSinceJump = 0;
    std::int32_t hintPulse = 0; // grows by 2 while a lock hint applies
    std::int32_t hoverSteps = 0; // steps standing still next to something usable
    std::int32_t outOfPlaySteps = 0;
    bool wasOutOfPlay = false;
    bool liesDown = false; // out of play or stunned on ground: stuck projectiles sit lower
    std::int32_t stepsSinceUpHeld = 0;
    std::int32_t stepsSinceLeftHeld = 0;
    std::int32_t stepsSinceRightHeld = 0;
    std::int32_t landingDisplayTimer = 0;
    // ---- end of player step and movement physics ----

    // ---- collision, contact, teleports and small services ----
    // ---- end of collision, contact, teleports and small services ----

    // ---- stealth, status visuals and light ----
    // ---- end of stealth, status visuals and light ----

protected:
    Player(float x, float y, std::uint8_t index)
        : Unit(x, EntityType::PLAYER, y, 8.f, 12.f)
        , playerIndex(index)
    {
        team = 0;
    }
};
