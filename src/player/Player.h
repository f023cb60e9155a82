#pragma once

#include "character/Affinity.h"
#include "character/CharacterBackground.h"
#include "combat/Skill.h"
#include "entity/Unit.h"
#include "items/Inventory.h"
#include "player/PlayerClass.h"
#include "player/PlayerPerks.h"
#include "resources/gfx/Sprite.h"

#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class Checkpoint;
class Familiar;
class Grapple;
class HoverText;
class Item;
class Monster;
class PetDog;
class PlayerMenu;
class SpellEntity;
class Thief;
class Weapon;

// A player character: a unit that a controller slot drives. It carries an inventory, a background, skill
// trees, skills and a base stat block, and owns the fist weapon and companions it brings into each level. Its
// source is split by concern; each block below belongs to one concern.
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
    bool awaitingTransfer = false; // waiting on a grave or for a change of body

    // Queues the effect for this player's client (pendingStatusEffects).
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
    // A client's pick-up request, sent to the server with the next item actions.
    struct PickUpRequest {
        std::uint8_t flagB = 0;
        std::uint8_t flagA = 0;
        std::int32_t itemNetId = -1;
    };
    // A hit the client applied to its own player, reported to the server. A network id is -1 for none.
    struct PlayerHurtEvent {
        std::int32_t damage = 0;
        std::int32_t type = 0;
        bool critical = false;
        std::int32_t sourceNetId = -1;
        std::int32_t instigatorNetId = -1;
    };
    // A block reflection the client reports to the server; source and instigator are not sent.
    struct CombatEvent {
        std::int32_t attackerNetId = -1;
        std::int32_t damage = 0;
        std::int32_t type = 0;
        bool critical = false;
        std::shared_ptr<Entity> source;
        std::shared_ptr<Player> instigator;
    };
    // A teleport the client made, reported to the server so the others see its effect.
    struct TeleportEvent {
        float fromX = 0.f;
        float fromY = 0.f;
        float toX = 0.f;
        float toY = 0.f;
        bool echo = false;
    };
    // One received state of a remote player: position, velocity, the six state words and the steps during which
    // it has been the oldest sample.
    struct StateSample {
        float x = 0.f;
        float y = 0.f;
        float vx = 0.f;
        float vy = 0.f;
        std::uint32_t words[6] = {};
        std::int32_t progress = 0;
    };

    // Makes a player of the class and colour variant at (x, y), not yet in a level: the level argument is not
    // kept (Level::addEntity binds the player through setLevel). The character gets its base stats, trees
    // and items from its set-up, not here. A player that is to enter a level must be owned by a shared
    // pointer.
    Player(Level* level, float x, float y, std::int32_t playerClass, std::int32_t paletteIndex);
    // Deletes the trees and skills; everything else ends with the object.
    ~Player() override;

    // Entering (non-null) or leaving (null) a level. Entering binds the inventory and the fist weapon to the
    // player, labels it, rebinds or makes its dog and applies the floor's rules (intermission effects, chaos
    // timers); leaving drops every link into the old level. Fails with std::bad_weak_ptr on entering when the
    // player is not owned by a shared pointer.
    void setLevel(Level* newLevel) override;
    // Makes the weapon the one in use (item null for the fist weapon). Nothing when it already is.
    void setCurrentWeapon(const std::shared_ptr<Weapon>& weapon, const std::shared_ptr<Item>& item);
    // Per-step easing of the emote wheel; once per step for every player.
    void stepEmoteWheel();
    // True when the player takes no part in the game: on the server the client's report; otherwise dead with
    // no way back on a level that does not keep dead players, or spectating as a wraith.
    bool isOutOfPlay() const override;
    bool hasBackground(std::uint8_t type) const { return background.type == type; }
    // The grappling hook in use holds on to something.
    bool isGrappleHooked() const;
    // Lets the grappling hook go (nothing without one).
    void releaseGrapple();
    // The entity framework's view of the flags below.
    bool isDisconnected() const override { return disconnected; }
    bool isDebugHidden() const override { return debugInvisible; }
    std::int32_t getMortalAttributeCount() const override { return mortalCount; }

    // Members, in order. Counters named ...Count are the numbers of equipped items carrying an attribute.
    std::shared_ptr<Weapon> unarmedWeapon; // the fist weapon, made on every level entry
    bool emoteWheelOpen = false;
    std::int32_t emoteSelection = -1; // first direction chosen on the wheel; -1 none
    std::int32_t emoteSelection2 = -1; // second direction; -1 none
    std::int32_t emoteHover = -1; // direction pointed at; -1 none
    std::int32_t emoteCooldown = 0; // steps until another emote may be made
    std::int32_t emoteTimer = 0; // steps the emote stays shown
    std::int32_t emoteHoldSteps = 0; // steps the wheel selection has been held
    float emoteWheelAlpha = 0.f; // wheel fade-in, 0 to 1
    float emoteHighlight = 0.f; // selection highlight, 0 to 1
    std::uint8_t emoteId = 0; // emote shown
    bool activeThisStep = false; // the player did anything this step
    std::int32_t recentShotTimer = 0; // 60 after a ranged shot
    std::int32_t playerClass = CLASS_KNIGHT; // PlayerClass
    bool mountGrounded = false; // on ground while riding (or just hopped out of the caravan)
    std::vector<bool> runeOrbs; // one bit per rune orb held, bits 0 to 3
    // (playerIndex, the slot 0 to 3, is declared above.)
    std::int32_t paletteIndex = 0; // colour variant; the class sprite folder is paletteIndex + 1
    bool disconnected = false; // the owning client dropped out (isDisconnected)
    bool intermissionFlag = false; // carried by the client's player record
    bool reviveHoly = false; // carried by the client's player record
    bool reportedDead = false; // server side: the client reports its player dead
    std::vector<PickUpRequest> pickUpRequests; // client side
    std::vector<std::uint8_t> queuedEmotes; // emote ids queued for the server
    bool isReplayingHurt = false; // server side, while reported hurts are replayed
    std::vector<PlayerHurtEvent> hurtEvents; // client side
    std::vector<CombatEvent> combatEvents; // client side
    std::vector<TeleportEvent> teleportEvents; // client side
    // Host side: status effects made for this player that its own client must apply, oldest first; whoever
    // sends them to the client takes them from here. Deleted when the player leaves a level.
    std::vector<std::unique_ptr<StatusEffect>> pendingStatusEffects;
    std::vector<std::int32_t> bonusStats = std::vector<std::int32_t>(7, 0); // item and effect bonuses, stat order
    bool netStatsUpdated = false; // server side: stats changed since last sent
    std::int32_t exitKind = 0; // kind of the exit tile under the centre
    std::uint8_t lastDamageSourceType = 126; // entity type of the last fatal hit's source (126: none)
    std::int32_t lastDamageType = 7; // damage type of the last fatal hit (7: none)
    std::shared_ptr<Unit> carriedUnit; // carried in the hands
    std::shared_ptr<Unit> heldUnit; // held telepathically
    std::vector<std::shared_ptr<Familiar>> familiars;
    std::shared_ptr<PetDog> petDog; // the ranger's dog
    bool isHoldingLedge = false;
    bool isRolling = false;
    bool atBonfire = false; // resting at a bonfire
    float bonfireDim = 0.f; // darkening while resting
    // Buttons held this step.
    bool heldInteract = false;
    bool heldWalk = false;
    bool heldJump = false;
    bool heldDown = false;
    bool heldUp = false;
    bool heldLeft = false;
    bool heldRight = false;
    Inventory inventory;
    bool controlsLocked = true;
    bool actionsLocked = false;
    float doorFade = 1.f; // 1 visible; fades while arriving or entering
    bool freshSpawn = true; // cleared on the first landing
    bool isArrivalPending = false; // a level was entered and the player is not placed yet
    bool canUseExits = true;
    bool isEnteringExit = false;
    bool exitAligned = false;
    bool enteringPortal = false;
    bool forceCombatText = false; // server side: combat words while replaying reported hurts
    std::int32_t affinityPoints = 0; // unspent
    bool killPending = false; // the step kills the living player
    bool isSpectatingWraith = false; // out of the run, watching as a wraith
    std::int32_t wraithFade = 0; // 0 to 30
    bool isSkeleton = false;
    bool reassembleRequested = false;
    std::int32_t downedPressCount = 0;
    std::int32_t skeletonDeathTimer = 60;
    float skeletonTimer = 0.f;
    std::int32_t hurtFlashTimer = 0; // 10 after each hit
    bool isGrabbed = false; // held by a grabbing monster
    CharacterBackground background;
    std::vector<std::unique_ptr<Affinity>> affinities; // skill trees, owned
    std::vector<std::unique_ptr<Skill>> skills; // learned skills, owned
    std::vector<Skill*> controlledSkills; // one per control direction, into skills; 4 entries
    std::vector<Skill*> quickSkills; // into skills
    std::int32_t currentSkill = 0; // index into skills
    bool debugFlying = false;
    bool debugInvisible = false;
    float debugFlySpeed = 5.f;
    float debugFlyX = 0.f;
    float debugFlyY = 0.f;
    std::shared_ptr<Unit> boppedUnit; // bopped during the current airtime
    sf::Vector2f castOrigin; // the centre when a cast was pressed
    std::int32_t merchantCount = 0; // shop discount
    std::int32_t experienceLevel = 1;
    std::int32_t levelUpTimer = 0; // 87 after a level-up
    std::int32_t coinsCollected = 0;
    bool asceticVowIntact = true;
    std::int32_t fairyFireCount = 0;
    std::int32_t slowOnStrikeCount = 0;
    float evasionChance = 0.f;
    float critChance = 0.f;
    float maxBreath = 100.f;
    float breath = 100.f;
    float breathAlpha = 0.f;
    bool showLockIcon = false;
    bool showTransitionIndicator = false;
    std::int32_t punchCount = 0;
    float meleeDamageFactor = 0.f;
    float rangedDamageFactor = 0.f;
    float damageBonus = 0.f;
    std::int32_t criticalBonus = 0;
    float cursedJumpDamage = 0.f;
    float jumpDamage = 0.f;
    std::int32_t walkChargeCount = 0;
    bool hasMageHeirloom = false;
    bool rageVictoryTouched = false;
    std::int32_t webbedTimer = 0;
    std::int32_t lightRadius = 6; // tiles
    bool rangedDamageBonus = false; // ranged factor x 1.25
    float attackSpeedBonus = 0.f;
    float attackSpeed = 0.f;
    float jumpSpeed = 3.5f;
    std::int32_t extraJumps = 0;
    std::int32_t jumpsUsed = 0;
    std::int32_t cursedJumpCount = 0;
    std::int32_t fireWalkCount = 0;
    std::int32_t cursedFireWalkCount = 0;
    std::int32_t bouncyCount = 0;
    std::int32_t cursedBouncyCount = 0;
    std::int32_t superSpeedCount = 0;
    std::int32_t cursedSpeedCount = 0;
    bool touchingWall = false; // a wall beside the player in the air
    PlayerPerks perks;
    bool wallJumping = false;
    std::int32_t grabWallsCount = 0;
    std::int32_t cursedGrabWallsCount = 0;
    std::int32_t throwingCount = 0;
    std::int32_t cursedThrowingCount = 0;
    std::int32_t greedyCount = 0;
    std::int32_t breatheUnderwaterCount = 0;
    std::int32_t drowningCount = 0;
    float airCharge = 1.f;
    bool divineWeaponPending = false;
    std::int32_t reincarnateCount = 0; // reincarnations left from items
    std::int32_t holyReincarnations = 0; // reincarnations left from the holy tree
    std::int32_t reviveCounter = 0; // steps of the revival countdown under way
    std::int32_t holyReincarnationsUsed = 0;
    bool revivePending = false; // a revival is under way
    float blockMeter = 70.f; // block stamina
    std::int32_t defense = 0; // armour from items
    std::uint8_t bulwarkCooldown = 0;
    std::int32_t rangeFocusCount = 0;
    std::int32_t cursedRangeFocusCount = 0;
    std::int32_t heavyCount = 0;
    std::int32_t berserkAttributeCount = 0;
    std::int32_t magicFind = 0;
    std::int32_t magicFindBonus = 0;
    std::int32_t swimCount = 0;
    std::int32_t phaseHorizontalCount = 0;
    std::int32_t phaseVerticalCount = 0;
    bool phasing = false; // passing through solid tiles
    std::int32_t poseOffsetMode = 0;
    std::int32_t chaosTimer = 0; // "Acolyte of Chaos": steps to the next chaos effect
    std::int32_t chaosCount = 0;
    float phaseVelocityX = 0.f;
    float phaseVelocityY = 0.f;
    sf::Vector2f levelEntryPosition; // the last safe position
    float swimSpeed = 1.5f;
    std::int32_t godCurseCount = 0;
    std::int32_t deflectTimer = 0; // 240 after a deflection
    std::int32_t deflectGlow = 0; // 40 after a deflection
    bool crushed = false; // killed for being stuck in solid tiles
    bool upHeldMark = false;
    bool upHeldLastStep = false;
    bool downHeldMark = false;
    bool downHeldLastStep = false;
    bool movedThisStep = true;
    std::int32_t mortalCount = 0;
    std::int32_t armorBurnCount = 0;
    std::int32_t armorFreezeCount = 0;
    std::int32_t armorShockCount = 0;
    std::int32_t armorPoisonCount = 0;
    std::int32_t armorIncorporealCount = 0;
    std::int32_t cursedArmorBurnCount = 0;
    std::int32_t cursedArmorFreezeCount = 0;
    std::int32_t cursedArmorShockCount = 0;
    std::int32_t cursedArmorPoisonCount = 0;
    std::int32_t armorReflectCount = 0;
    std::int32_t armorSpiritsCount = 0;
    std::int32_t flappyJumpCount = 0;
    std::int32_t repulseAttackersCount = 0;
    std::int32_t teleportGraceSteps = 0; // 2 after an instant teleport
    bool isCasting = false; // a cast is being charged
    std::int32_t castTimer = 0;
    std::int32_t castCooldown = 0;
    std::int32_t castCooldownTime = 1;
    std::int32_t castReadyFlash = 0;
    std::int32_t wispTarget = 0;
    std::int32_t cooldownReduction = 0;
    std::int32_t castDelayReduction = 0;
    std::int32_t castTimeReduction = 0;
    std::int32_t fireShieldPower = 0;
    float freeCastChance = 0.f;
    float attackStartValue = 0.1f; // handed to the weapon when an attack starts
    float attackScale = 1.f;
    float weaponReach = 0.f;
    float rageJumpcheckX = -1.f;
    std::int32_t rageJumpcheckCount = 0;
    float gravityMultiplier = 1.f; // antigravity factor
    std::int32_t mortalFloors = 0; // floors reached with a mortal attribute
    std::uint32_t berserkHits = 0; // weapon hits counted while berserk
    std::int32_t stompCharge = 0;
    std::int32_t sprintTimer = 0; // Wolf's Sprint steps left
    bool bonfireRestUsed = false; // a bonfire has refreshed the skills on this level
    bool quickSwapOption = false;
    bool quickCastOption = false;
    bool stompToggle = false;
    bool jumpGlow = false;
    bool castingFromWeapon = false;
    std::int32_t wallMeatAttempts = 0; // wall searches for food on this level
    sf::Vector2f holySpiritAnchor;
    std::map<std::pair<std::int32_t, std::int32_t>, bool> wallMeatSpots; // (column, row) already searched
    std::set<Unit*> telefragHitUnits;
    std::shared_ptr<HoverText> hoverText; // the "@UP" label over the player
    std::shared_ptr<PlayerMenu> playerMenu;
    // (The sprite members follow here.)
    std::shared_ptr<Weapon> currentWeapon;
    std::shared_ptr<Item> currentWeaponItem; // null while unarmed
    float carriedWeaponValue = 0.f; // handed back by a weapon that stops swinging and given to the next one
    std::int32_t disconnectFade = 0;
    float snapshotInterval = 5.f; // smoothed steps between received states
    std::int32_t stepsSinceState = 0;
    std::vector<StateSample> stateSamples; // at most 3, oldest first
    std::int32_t meleeItemNetId = -1;
    std::int32_t rangedItemNetId = -1;
    std::uint8_t attackCounter = 0;
    bool attackCounterUnsynced = true;
    std::vector<std::int32_t> baseStats = std::vector<std::int32_t>(7, 0); // stat order
    std::vector<std::int32_t> stats; // effective stats, stat order (updateStats)
    std::shared_ptr<Grapple> grapple;
    // Touched objects.
    std::shared_ptr<Entity> touchingChest;
    std::vector<std::shared_ptr<Entity>> itemsInReach;
    std::shared_ptr<Entity> touchingShop;
    std::shared_ptr<Entity> touchingShrine;
    std::shared_ptr<Entity> touchingFairy;
    std::vector<std::shared_ptr<Entity>> carryablesInReach;
    std::shared_ptr<Entity> touchingSavePoint;
    std::shared_ptr<Checkpoint> checkpoint; // the checkpoint last touched
    std::shared_ptr<Entity> touchingBonfire;
    std::shared_ptr<Entity> touchingGrave;
    std::shared_ptr<Entity> touchingTeleportal;
    std::shared_ptr<Entity> touchingPortal;
    std::shared_ptr<Entity> touchingExit;
    std::shared_ptr<Entity> touchingSign;
    bool onHaystack = false;
    std::int32_t onExitSteps = 0;
    std::int32_t exitEnterSteps = 0;
    std::int32_t overheadIndicatorCounter = 0;
    std::int32_t damageTakenThisStep = 0;
    std::int32_t dashTimer = 0;
    std::int32_t stabPoseTimer = 0;
    std::int32_t weaponCycleTimer = -22;
    std::int32_t rangeCycleTimer = -22;
    std::int32_t skillCycleTimer = -22;
    bool ledgeGrab = false;
    bool ledgeSideRight = false;
    std::int32_t ledgeColumn = 0;
    std::int32_t ledgeRow = 0;
    bool onLadder = false;
    bool ladderSliding = false;
    float ladderSlideTimer = 0.f;
    bool inFluid = false;
    bool headInFluid = false;
    bool walking = false;
    bool pushing = false;
    bool crouching = false;
    bool isBlocking = false;
    std::int32_t blockHeldSteps = 0;
    bool lookingUp = false;
    std::int32_t swimTransition = 0; // -1, 0, 1
    std::int32_t swimTransitionSteps = 0;
    bool deepWater = false;
    bool throwLaunching = false;
    bool holdingThrowLaunching = false;
    bool isAttacking = false; // an attack is under way
    std::shared_ptr<SpellEntity> heldSpell;
    std::shared_ptr<SpellEntity> heldSpell2;
    sf::Vector2f recordedPosition;
    std::vector<sf::Vector2f> positionHistory;
    std::int32_t effectCounter = 0;
    bool wasOnGround = true; // on ground in the previous step
    std::int32_t stepCounter = 0;
    std::shared_ptr<Unit> castTarget; // target of the current cast
    sf::Vector2i safeTile;
    bool isSlowTeleporting = false;
    sf::Vector2f slowTeleportDestination;
    std::int32_t slowTeleportDuration = 0;
    std::int32_t chaosTeleportTimer = 0;
    std::int32_t invulFrames = 0; // steps of invulnerability left
    std::int32_t incorporealFrames = 0;
    std::int32_t walkCharge = 0; // 0 to 120
    bool dashUpward = false;
    std::shared_ptr<Thief> touchingThief;
    std::set<Unit*> stompHitUnits;
    std::vector<std::shared_ptr<Entity>> bouldersUnderfoot;
    std::vector<std::shared_ptr<Monster>> summons;
    std::shared_ptr<Entity> platformRef; // the moving platform stood on
    CollisionBox dropThroughBox;
    bool canTeleport = true;
    float bodyRotation = 0.f;
    float divineCharge = 1.f;
    std::int32_t rangedShotCount = 0;
    std::int32_t rangedShotsDone = 0;
    std::vector<sf::Vector2f> chargeGlowOffsets;
    float chargeGlow = 1.f;
    float attackRate = 0.f;
    std::vector<bool> swingHistory;
    std::int32_t stealthCounter = 0;
    // Hidden from view by the world (a cutscene or a hiding place); cleared, with the action lock, by a level
    // change.
    bool hidden = false;
    // ---- end of data model, construction and level binding ----

    // ---- stats ----
    // Derives the effective stats (stats) and every value that follows from them from the base stats, the item
    // bonuses, rune orbs, perks and status effects. resetHealth refills health and breath to their new maxima;
    // otherwise a change of maximum health moves health by the same amount. A client-side copy keeps what the
    // server sends unless force is set. Call it after every change of any of its inputs.
    void updateStats(bool resetHealth, bool force);
    // Walking speed in pixels per step (updateStats).
    float moveSpeed = 0.f;
    // ---- end of stats ----

    // ---- new character set-up, progression and skill bookkeeping ----
    // ---- end of new character set-up, progression and skill bookkeeping ----

    // ---- class appearance and drawing ----
    // One row of the class sprite table: the member it fills, its sheet (below the class-and-palette folder for
    // class sheets, else a path of its own) and the sheet's frame geometry and timing. A size or count of -1
    // leaves it to the sheet.
    struct SpriteSheetRow {
        Sprite Player::*member;
        const char* file;
        bool classSheet;
        int frameWidth;
        int frameHeight;
        int frameCount;
        int ticksPerFrame;
        float offsetX;
        float offsetY;
        bool looping;
    };
    // The 67 rows in loading order.
    static const std::vector<SpriteSheetRow>& getSpriteSheetTable();

    // Loads every sprite of the table for the class and colour variant, owned by this player (a player not held
    // by a shared pointer gets sprites without owner); the portrait is placed at (0, 0) afterwards. A missing
    // sheet leaves its sprite empty.
    void loadClassSprites(PlayerClass sheetClass, std::int32_t palette);
    // The small portrait of a class and colour variant for menus, without owner. A class above 6 logs an error
    // and names a sheet that does not exist.
    static std::unique_ptr<Sprite> getNewInstanceOfPortraitSprite(PlayerClass sheetClass, std::int32_t palette);
    // Points attackSprite at the pose of the current weapon's attack script; any other script, or no weapon,
    // leaves it as it is.
    void chooseAttackSprite();

    // Chooses the body sprite for this step from the player's state (first matching rule wins) and may adjust
    // its frame or timing; may spawn one casting particle.
    void updateSprite() override;
    // The body and its overlays in a fixed order; nothing while hidden or blinking.
    void draw(sf::RenderTarget& target) override;
    // The unit's editor overlay and the label naming the player's place in the level's player list.
    void drawEditorInfo(sf::RenderTarget& target) override;
    // The 16 x 2 cast bar above the head: ready flash, skill cooldown and cast progress.
    void drawCastBar(sf::RenderTarget& target);
    // The spinning cast-target marker at a world point, on the target of the draw under way.
    void drawCastTargetMarker(float markerX, float markerY);
    // The lock or transition icon over the head while visible; the hover text shows exactly while not visible.
    void drawOverheadIndicator(sf::RenderTarget& target, bool visible);
    // The breath timer and stopwatch below the feet.
    void drawTimerText(sf::RenderTarget& target);
    // Shows the attack pose at the frame of the weapon's current keyframe and hands that frame back.
    void syncAttackSpriteFrame();
    // Records the current position into recordedPosition and positionHistory (the last 5, oldest first).
    void recordPosition();

    // Whether draw shows the body this step: not hidden, teleporting, crushed or debug-invisible, and not in
    // the off half of the invulnerability blink (invulFrames mod 4 below 2).
    bool isShownThisDraw() const;
    // The breath timer's text for a breath value: seconds and tenths of max((int)(breath x 5), 0) steps.
    static std::string breathTimerText(float breathValue);
    // The body alpha of a disconnected player after this many fading draws (255 down to 50).
    static std::uint8_t disconnectedAlpha(std::int32_t fade);

    // Steps the player has rested at a bonfire; counted by the bonfire. The sitting pose shows from 5 on.
    std::int32_t bonfireRestSteps = 0;

    Sprite standSprite;
    Sprite climbSprite;
    Sprite slidingLaddersSprite;
    Sprite wallSlideSprite;
    Sprite wallJumpSprite;
    Sprite duckSprite;
    Sprite bonfireSitSprite;
    Sprite defendSprite;
    Sprite lookupSprite;
    Sprite enteringSprite;
    Sprite exitingSprite;
    Sprite walkSprite;
    Sprite walk2Sprite;
    Sprite crawlLedgeSprite;
    Sprite pushSprite;
    Sprite rollSprite;
    Sprite rollLoopSprite;
    Sprite swingSprite;
    Sprite swingTwoHandedBaseSprite;
    Sprite swingTwoHandedArmsSprite;
    Sprite stabSprite;
    Sprite aimSprite;
    Sprite aimArmSprite;
    Sprite aimWalkSprite;
    Sprite throwChargeSprite;
    Sprite throwLaunchSprite;
    Sprite throwArmSprite;
    Sprite jumpSprite;
    Sprite fallSprite;
    Sprite pogoSprite;
    Sprite pogoSpinSprite;
    Sprite hangSprite;
    Sprite dashSprite;
    Sprite hurtGroundSprite;
    Sprite deadSprite;
    Sprite poorSwimmingSprite;
    Sprite deepSwimmingSprite;
    Sprite castingSprite;
    Sprite castChargedSprite;
    Sprite castReleasedSprite;
    Sprite swimTransition2Sprite;
    Sprite swimTransitionSprite;
    Sprite skullWraithSprite;
    Sprite deadNoHeadSprite;
    Sprite holdingDeepSwimmingSprite;
    Sprite holdingDuckSprite;
    Sprite holdingEnteringSprite;
    Sprite holdingExitingSprite;
    Sprite holdingJumpSprite;
    Sprite holdingFallSprite;
    Sprite holdingLookupSprite;
    Sprite holdingPoorSwimmingSprite;
    Sprite holdingStandSprite;
    Sprite holdingSwimTransition2Sprite;
    Sprite holdingSwimTransitionSprite;
    Sprite holdingThrowLaunchSprite;
    Sprite holdingWalkSprite;
    Sprite holdingWalk2Sprite;
    Sprite stopwatchSprite;
    Sprite aurasSprite;
    Sprite castTargetSprite;
    Sprite lockSprite;
    Sprite transitionIndicatorSprite;
    Sprite aimCursorSprite;
    Sprite runeOrbsSprite;
    Sprite holySpiritSprite;
    Sprite* attackSprite = nullptr; // the pose of the current attack: one of the sprites above
    Sprite* currentSprite = nullptr; // the body sprite updateSprite chose: one of the sprites above
    Sprite portraitSprite;

private:
    // The target of the draw under way, for drawCastTargetMarker; null outside draw.
    sf::RenderTarget* drawTarget = nullptr;

public:
    // ---- end of class appearance and drawing ----

    // ---- movement controls, jump controls, interaction and emotes ----
    // ---- end of movement controls, jump controls, interaction and emotes ----

    // ---- player step and movement physics ----
    // ---- end of player step and movement physics ----

    // ---- collision, contact, teleports and small services ----
    // ---- end of collision, contact, teleports and small services ----

    // ---- stealth, status visuals and light ----
    // Per-step routines of effects that run on their own once started; the player's step and the remote
    // players' interpolation call them (PlayerLight.cpp).

    // Stealth comes from crouching (any Shadow level) or from standing still for more than 90 steps (level 3,
    // "Moving Shadow"). The build-up needs 115 steps at level 1 and 50 above, sparkling after its first third;
    // any break of its conditions starts it again, and a running Stealth effect holds it. Entering: the sound
    // event "player/enter_stealth_mode.wav" and, with Strike of Darkness, a Stealth Smoke spell (not on a
    // client copy); the server copy queues the effect for its client; the Stealth effect; 50 sparkles.
    void updateStealth();
    // While Fire Shield runs: every 4th step of its countdown an ember may fly off, within a window of each
    // 60 steps that grows with fireShieldPower (up to 4). Not on a client copy.
    void stepFireShield();
    // While Holy Spirit runs: the halo sways over the player's head, overshooting its target by a quarter of
    // the gap, and its sprite animates.
    void updateHolySpirit();
    // Eases each held rune orb towards its place on a small circle behind the player's head.
    void updateRuneOrbs();
    // Places every wisp familiar on its orbit round the player's centre; empty entries are dropped.
    void orbitWispFamiliars();
    // One dash tick (while dashTimer > 0, which it counts down): up at 3.2 or sideways at 4 with dust, no dust
    // against a wall.
    void stepDash();
    // One step of Eagle's Rise (while rising): counts the steps and, except on the server copy, plays the swing
    // sound once per turn of the roll animation.
    void stepRise();
    // Appends this step's light of the player to its level's lightRequests and notes whether the player's
    // centre stands in a shop room (inShopRoom). A player out of the game casts no light and keeps inShopRoom.
    void emitLight();
    // The player leaves its body and watches as a wraith: revived without its body, hp 0, the headless corpse
    // placed at its centre.
    void becomeWraith();
    // While the level plays its final-elevator scene, keeps the player standing on the final elevator.
    void checkFinalElevator();
    // Back to the default drop-through box (while the player stands on ground).
    void clearDropThroughBox();

    // The light kinds emitLight writes: a plain light, a light on the arena's tile, the player's own light.
    static constexpr std::int32_t LIGHT_PLAIN = 0;
    static constexpr std::int32_t LIGHT_ARENA_TILE = 4;
    static constexpr std::int32_t LIGHT_PLAYER = 5;

    std::int32_t stealthBuild = 0; // steps spent building up to stealth
    float holySpiritPhase = 0.f; // the halo's sway, +0.04 per step
    sf::Vector2f runeOrbOffsets[4]; // each rune orb's offset from the centre
    std::int32_t trueSightCount = 0; // equipped items with true sight, uncursed
    std::int32_t cursedTrueSightCount = 0; // and cursed
    // The room under the centre is a shop: the client plays the shop music while its own player has it.
    bool inShopRoom = false;
    // Set by the cast controls when a cast or an aim ran this step; it breaks the stealth build-up.
    bool castHandled = false;

    // Downed and revival are not built yet: revive stands in for them (PlayerRevival.cpp). It brings the player
    // back (withBody false: as a spectator, without its body); until then it only logs a WARNING.
    void revive(bool withBody);
    // ---- end of stealth, status visuals and light ----
};
