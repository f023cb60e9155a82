#pragma once

#include "character/Affinity.h"
#include "character/CharacterBackground.h"
#include "combat/Skill.h"
#include "entity/Unit.h"
#include "items/Inventory.h"
#include "level/RoomScriptHooks.h"
#include "player/PlayerClass.h"
#include "character/PlayerPerks.h"
#include "resources/gfx/Sprite.h"

#include <SFML/System/Vector2.hpp>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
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
class Message;
class Projectile;
class SpellEntity;
class Thief;
class Weapon;
struct ReconnectData;

// A chaos effect kind, 0 to 12 (player/ChaosEffect.h).
enum ChaosEffect : std::int32_t;

// A player character: a unit that a controller slot drives. It carries an inventory, a background, skill
// trees, skills and a base stat block, and owns the fist weapon and companions it brings into each level. Its
// source is split by concern; each block below belongs to one concern.
class Player : public Unit, public RoomScriptHooks {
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
    // ---- inv140 additions ----
    // A client's request to drop one of its items (the whole stack or one unit), sent to the server with the
    // next item actions; the grid changes when the server's state arrives.
    struct ItemDropRequest {
        std::int32_t itemNetId = -1;
        bool wholeStack = false;
    };
    std::vector<ItemDropRequest> pendingItemDrops; // client side
    // Pressing down on the ground (or in fluid) takes the first item in reach that can be taken.
    void pickUpItemInReach();
    // ---- end of inv140 additions ----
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
    // Per-step easing of the emote wheel and the emote timers; the player's step runs it once per step.
    void stepEmoteWheel();
    // True when the player takes no part in the game: on the server the client's report; otherwise dead with
    // no way back on a level that does not keep dead players, or spectating as a wraith.
    bool isOutOfPlay() const override;
    bool hasBackground(std::uint8_t type) const { return background.type == type; }
    // A Stoic shrugs harmful status effects off in two thirds of their time.
    static constexpr std::uint8_t STOIC_BACKGROUND = 21;
    bool shortensHarmfulEffects() const override { return hasBackground(STOIC_BACKGROUND); }
    // The grappling hook in use holds on to something.
    bool isGrappleHooked() const;
    // Lets the grappling hook go (nothing without one).
    void releaseGrapple();
    // The entity framework's view of the flags below.
    bool isDisconnected() const override { return disconnected; }
    // The unit carried in the hands has been put down.
    void clearCarriedUnit() override { carriedUnit = nullptr; }
    // A carried fairy rides on the back while the hands are busy (an attack, a ladder), else in the hands. Every
    // peer reads it from the player's own state.
    bool carriesOnBack() const { return isAttacking || onLadder; }
    bool isDebugHidden() const override { return debugInvisible; }
    std::int32_t getMortalAttributeCount() const override { return mortalCount; }
    std::int32_t getRodSyphonPerk() const override { return perks.rodSpellSyphon; }
    // Charges the rod in the melee slot from the damage of one of the player's spells or projectiles (and a rod's
    // own swing): the damage builds up at 0.3 per point (0.5 with "Rod Adept") and each whole charge it reaches
    // goes into the rod, never past its maximum. Nothing without a rod in the slot. A client's copy of the rod is
    // left alone. The rod's weapon, while it is the one in use, keeps the same charges.
    void rodSpellSyphon(float amount) override;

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
    // ---- carry37 additions ----
    bool hasGrapplingHook = false; // set while the grappling-hook item is carried
    std::int32_t projectileReflectionCount = 0; // worn items that reflect every incoming projectile
    // ---- end of carry37 additions ----
    // (playerIndex, the slot 0 to 3, is declared above.)
    std::int32_t paletteIndex = 0; // colour variant; the class sprite folder is paletteIndex + 1
    bool disconnected = false; // the owning client dropped out (isDisconnected)
    // Server side: the character of a client that dropped out is held for its return (Server::RECONNECT_TIME):
    // it stands where it was and keeps the run going as if its player still played.
    bool heldForReturn = false;
    bool intermissionFlag = false; // carried by the client's player record
    bool reviveHoly = false; // carried by the client's player record
    bool reportedDead = false; // server side: the client reports its player dead
    std::vector<PickUpRequest> pickUpRequests; // client side
    std::vector<std::uint8_t> queuedEmotes; // emote ids queued for the server
    bool isReplayingHurt = false; // server side, while reported hurts are replayed
    std::vector<PlayerHurtEvent> hurtEvents; // client side
    std::vector<CombatEvent> combatEvents; // client side
    std::vector<TeleportEvent> teleportEvents; // client side
    // Client side: the player landed since the last combat report; the server plays the landing for everyone.
    bool landed = false;
    // Client side: the net ids of the shrines the player prayed at, sent with the next input and then forgotten.
    std::set<std::int32_t> shrinesUsed;
    // Host side: status effects made for this player that its own client must apply, oldest first; whoever
    // sends them to the client takes them from here. Deleted when the player leaves a level.
    std::vector<std::unique_ptr<StatusEffect>> pendingStatusEffects;
    // Host side: the kinds of status effects this player's own client must end, oldest first.
    std::vector<std::int32_t> removedStatusEffects;
    std::vector<std::int32_t> bonusStats = std::vector<std::int32_t>(7, 0); // item and effect bonuses, stat order
    bool netStatsUpdated = false; // server side: stats changed since last sent
    // Server side: the base stats a reward raised on the server's copy of a client's player since the stat update
    // last went out, stat order; the update carries them so the player's own machine raises its copy the same.
    std::vector<std::int32_t> baseStatGains = std::vector<std::int32_t>(7, 0);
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
    // A new player: its first step lifts the lock on its controls (a player made in the camp can move at once).
    bool spawnLock = true;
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
    // A networked client's tree level-ups waiting to be sent to the server, oldest first: the tree's type, its
    // value (Affinity::getValue) and the level asked for.
    struct AffinityLevelRequest {
        std::int32_t type = 0;
        std::int32_t value = 0;
        std::int32_t level = 0;
    };
    std::vector<AffinityLevelRequest> pendingAffinityLevels;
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
    // On a networked client: the net ids of the grabbing creatures that touched this client's own player while they
    // lunged; the client sends them with its input and the server decides the grab.
    std::vector<std::int32_t> grabbingCreatures;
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
    std::int32_t coinsCollected = 0; // gold picked up and not yet credited to the party (the engine step does)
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
    std::int32_t cursedGreedyCount = 0; // equipped items that push loose gold away
    std::int32_t breatheUnderwaterCount = 0;
    std::int32_t drowningCount = 0;
    std::int32_t drowningHits = 0; // drowning hits taken in a row (drowningCount is the breathing attribute)
    float airCharge = 1.f;
    bool divineWeaponPending = false;
    std::int32_t reincarnateCount = 0; // reincarnations left from items
    std::int32_t holyReincarnations = 0; // holy-tree reincarnations left; nothing grants any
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
    std::int32_t hoverPromptSteps = 0; // steps in a row that something here could be used
    std::shared_ptr<PlayerMenu> playerMenu;
    // (The sprite members follow here.)
    std::shared_ptr<Weapon> currentWeapon;
    std::shared_ptr<Item> currentWeaponItem; // null while unarmed
    float spellSyphonProgress = 0.f; // damage gathered towards the rod's next charge
    float carriedWeaponValue = 0.f; // handed back by a weapon that stops swinging and given to the next one
    std::int32_t disconnectFade = 0;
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
    std::shared_ptr<SpellEntity> heldSpell; // the portal
    std::shared_ptr<SpellEntity> heldSpell2; // the portal's entrance
    // Let go of the portal, the entrance, or both; on the authority the released spell ends.
    void releaseHeldSpell();
    void releaseHeldSpell2();
    void releaseHeldSpells();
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

    // ---- remote player replication (PlayerRemote.cpp, PlayerRemoteAttacks.cpp) ----
    // Every player travels in the snapshots as one EntityState. A networked client never steps a player it does
    // not control (a remote player): it keeps the last received states and moves the player between them once per
    // step, replays its attacks and keeps its weapon, skill, items and visual state in line with the server.
    // The client's own players take only the standing pose from the server.

    // One received state: position, velocity, the six state words and the steps during which it has been the
    // oldest sample (0 when received).
    struct StateSample {
        float x = 0.f;
        float y = 0.f;
        float vx = 0.f;
        float vy = 0.f;
        std::uint32_t words[6] = {};
        std::int32_t progress = 0;
    };
    // One attack the server's copy made, taken from the state that counted it, waiting to be replayed.
    struct AttackEvent {
        std::int32_t itemNetId = -1; // the item the weapon comes from (ranged or melee); below 1: bare hands
        bool frameTotalLong = false; // a rod swing charges for the long time
        bool pogo = false; // a sword-kind weapon's pogo swing
        bool swing = false; // the generic swing script
        bool drawn = false; // a throwable weapon is thrown
        bool cqcUp = false;
        bool cqcDown = false;
        bool heldAttack = false; // the swing is held (charged)
        bool facingLeft = false;
        bool release = false; // the weapon's release state
        bool spin = false; // a sword-kind weapon's pogo spin
        bool godFist = false;
    };
    // Packs the player into its state record (the flag words, hp and the player index) and returns it.
    EntityState& getEntityState() override;
    // Takes a state received from the server. It is outside input: a player index past 3, or a place or velocity
    // that is not a number or far off its level or beyond MAX_RECEIVED_SPEED, refuses the whole state (the latter
    // logged once); a class or palette outside its table keeps the old appearance, an unknown background the old one.
    void setEntityState(const EntityState& state) override;
    // One step of a remote player between its received states; nothing for a locally controlled player.
    void interpolate() override;
    // Makes the item of that net id's weapon the remote player's current weapon (below 1: bare hands or a
    // skeleton's bone). An id naming no weapon item leaves the current weapon.
    void updateNetInterpolatedWeapon(std::int32_t itemNetId);

    std::vector<StateSample> stateSamples; // at most 3, oldest first
    std::int32_t stepsSinceState = 0;
    float snapshotInterval = 5.f; // smoothed steps between received states, 0.1 to 10
    std::uint8_t attackCounter = 0; // server: swings started; client: attacks queued for replay so far
    bool attackCounterUnsynced = true; // until the first state adopts the server's counter
    std::deque<AttackEvent> attackEvents; // received and not yet replayed, oldest first
    std::int32_t meleeItemNetId = -1; // the item the current weapon came from, -1 for none
    std::int32_t rangedItemNetId = -1;
    std::int32_t ammoItemNetId = -1;
    std::uint32_t remoteSecondary = 0; // the secondary byte of the previous step's state: what became set

private:
    // Parts of interpolate, in its order.
    void applyRemoteFlags(const StateSample& source);
    void applyRemoteTertiaryFlags(std::uint32_t tertiary);
    void applyRemoteItems(const StateSample& next);
    void applyRemoteLedge(const StateSample& source);
    void applyRemoteSkill(const StateSample& source);
    void replayRemoteAttacks(const StateSample& source);
    void stepRemoteWeapon(const StateSample& source);
    void stepRemoteUpkeep(bool landed, bool wasHanging);
    // Finds a weapon item of the network for the melee (true) or ranged slot; null (and an ERROR) otherwise.
    std::shared_ptr<Item> findRemoteWeaponItem(std::int32_t netId, bool melee) const;

public:
    // ---- end of remote player replication ----

    // ---- attr37 additions ----
    // What equipped items' attributes add that no routine of the player kept before: each counter is the sum of
    // the contributions of the worn attributes (ItemAttribute::applyEffect); the weapons, the damage routine and
    // the world read them.
    std::int32_t lifeSteal = 0; // life steal on attack; below 0 the wearer bleeds on attack instead
    std::int32_t knockbackModifier = 0; // more (or, below 0, less) knock-back on the wearer's hits
    std::int32_t corruptedFairyFire = 0; // corrupted fairy magic on hits (fairyFireCount: the plain one)
    std::int32_t boulderProtection = 0; // boulder protection
    std::int32_t slowAura = 0; // the slow aura
    std::int32_t freezeAura = 0; // the freezing aura
    std::int32_t flameAura = 0; // the flame aura
    // The three auras' pulses on the monsters around the player (the authority's copy only).
    void stepItemAuras();
    // A footstep's sound and dust on the walk animation's two step frames, once per frame.
    void stepFootsteps();
    std::int32_t coinHeal = 0; // coins heal injuries
    std::int32_t projectileDeflection = 0; // reflects projectiles
    std::int32_t magicPogo = 0; // channels magic from the earth (the magic pogo)
    // Worn attributes granting each familiar kind (0 shooter, 1 healer, 2 melee, 3 lifter): a familiar comes with
    // its kind's first source and goes with its last, so two items granting one kind give one familiar.
    std::array<std::int32_t, 4> familiarSources {};
    // Worn attributes granting the magic shield, and the shields spawned for this player while they are worn.
    std::int32_t magicShieldSources = 0;
    std::vector<std::weak_ptr<Projectile>> orbitingShields;
    // Three orbiting shields (projectile kind 38) at the player's centre, starting at 0, 120 and 240 degrees, on
    // the player's team with the player as instigator, added to the level. Nothing without a level or on a client's
    // copy of the player (the server's shields come over the network).
    void spawnOrbitingProjectiles();
    // Ends every orbiting shield spawned for the player that is still alive.
    void removeOrbitingProjectiles();
    // ---- end of attr37 additions ----

    // ---- stats ----
    // Derives the effective stats (stats) and every value that follows from them from the base stats, the item
    // bonuses, rune orbs, perks and status effects. resetHealth refills health and breath to their new maxima;
    // otherwise a change of maximum health moves health by the same amount. A client-side copy keeps what the
    // server sends unless force is set. Call it after every change of any of its inputs.
    void updateStats(bool resetHealth, bool force);
    // A reward's lasting raise of one base stat (stat order; others are ignored). On the server's copy of a
    // client's player the raise is also noted for the player's own machine (`baseStatGains`).
    void raiseBaseStat(std::size_t stat, std::int32_t by = 1);
    // Walking speed in pixels per step (updateStats).
    float moveSpeed = 0.f;
    // ---- end of stats ----

    // ---- new character set-up, progression and skill bookkeeping ----
    // New character set-up (player/PlayerSetup.cpp; createPlayer is in player/PlayerSetup.h).
    // Gives the player its character: skeleton form for class 5, drops what it carried, takes the background,
    // the base stats, the skill trees (the class's, or those of the list when it is not empty), unless
    // skipStartingItems the starting kit (and with a list a random potion or scroll too), the starting spells in
    // place of every skill it had, then full health.
    static void initNewCharacter(std::uint8_t backgroundType, const std::shared_ptr<Player>& player,
        const std::vector<std::int32_t>& affinityTypes, bool skipStartingItems);
    // The class's base stats (classes 0 to 6; any other class keeps its stats), no affinity points, then what the
    // background changes; the stats are derived again with full health.
    static void initBaseStats(const std::shared_ptr<Player>& player);
    // The class's skill trees, then the five stat trees; a skeleton gets none.
    static void initClassAffinities(const std::shared_ptr<Player>& player);
    // The trees of the listed types (at level 0), then the five stat trees.
    static void setAffinities(const std::shared_ptr<Player>& player, const std::vector<std::int32_t>& affinityTypes);
    // Makes the class's items, the background's items and, on a snowy camp level, snowballs at the player's
    // position, in its level, and hands them to the inventory: the weapon in use, equipped items put on, the rest
    // picked up. A skeleton gets nothing.
    static void giveStartingItems(const std::shared_ptr<Player>& player);
    // One random scroll (even draw) or potion (odd draw) of the level's item generator, made at the player's
    // position and picked up.
    static void giveStartingConsumables(const std::shared_ptr<Player>& player);

    // Progression and skill bookkeeping (player/PlayerProgression.cpp).
    // n more character levels and affinity points; a player in play also hears it and shows it for 87 steps.
    void levelUp(std::int32_t n);
    // Raises one of the player's trees by a level (the caller checks the point and the limit), derives the stats
    // again and follows up what the new level switched on: potion kinds identified, the Holy Spirit, the charges
    // an INT point adds to every skill, the perk record copied to the pet dog.
    void levelUpAffinity(Affinity& affinity);
    // Deletes every tree.
    void clearAffinities();
    // Builds every tree's texts again in the current language and drops their kept tooltips.
    void refreshAffinityTexts();
    // The player's tree of this type and value (Affinity::getValue), or null.
    Affinity* findAffinity(std::int32_t type, std::int32_t value);
    // Rebuilds a tree read from a save or a reconnect record and adds it: made at level 0, texts built, then
    // raised one level at a time through levelUpAffinity (no points taken) up to level, at most its last level.
    // An unknown type is taken as the stat tree of value, with a WARNING.
    Affinity& restoreAffinity(std::int32_t type, std::int32_t value, std::int32_t level);
    // The effective stat (0 STR ... 6 LUK); 0 with an ERROR for any other index.
    std::int32_t getStat(std::int32_t index) const;
    // Takes the skill: it goes on the quick list and is selected, takes the first free direction when "Quick
    // Swap" or "Quick Cast" is on, and gets its full charges for the player's INT and charge perks.
    void addSkill(std::unique_ptr<Skill> skill, bool showSelection);
    // Removes the first Throw Bone skill from the list, the quick list and the directions; false when there is
    // none. The selection stays on the skill it was on (index 0 when it was the bone).
    bool removeThrowBoneSkill();
    // Selects the skill of the index (ignored beyond the list); showSelection shows a change in the HUD.
    void selectSkill(std::uint32_t index, bool showSelection);
    // Puts the skill on the quick list (and selects it), or takes it off: the selection then moves to the skill
    // that took its place (the last one when it was at the end) and its directions are cleared.
    void toggleQuickSkill(std::uint32_t index, bool showSelection);
    // Binds the skill to a direction slot 0 to 3 (4 or more: the first free one; none free: ERROR, nothing
    // changes) and puts it on the quick list. An index beyond the list clears the slot. On a client only the
    // locally controlled player binds.
    void controlSkill(std::uint32_t index, std::uint32_t slot);
    // The skill's timings after the player's reductions, in steps, never below 0. The cast delay draws one
    // random number (unless in skeleton form) for the free-cast chance, which makes it 0.
    std::int32_t getAdjustedChargeTime(const Skill* skill) const;
    std::int32_t getAdjustedFullChargeTime(const Skill* skill) const;
    std::int32_t getAdjustedCastDelay(const Skill* skill);
    std::int32_t getAdjustedCooldownTime(const Skill* skill) const;
    // Progress of the selected skill, 0 to 1: the charge while charging, the cooldown left while recovering; 0
    // with an ERROR without a valid selected skill or cooldown length.
    float castPercent() const;
    // A weapon hit releases the selected skill when it may be cast from a weapon: at full strength while it has
    // charges (or unlimited ones), else weakened to a tenth; everything weakened for the cast is put back.
    void castSkillFromWeapon(float angle);
    // One step of Holy Spirit, anchored at the player's centre.
    void grantHolySpirit();
    // Casts the selected skill with a strength 0 to 1 (0 a failed cast, 0.1 a weakened one from a weapon);
    // ignoreCharges lets a weapon cast run without charges. Out of charges: the not-enough-mana sound and nothing
    // else; on cooldown: nothing. Otherwise the skill's effect runs on the sides it belongs to, and a cast that
    // counts ends Stealth, spends a charge (none on a no-charge level, one cast in three free with Spell Cost
    // Reduction in the first equipment slot) and starts the skill's cooldown. Every cast past the checks, counted
    // or not, starts the player's cast cooldown (PlayerSkills.cpp).
    virtual void useSkill(float castStrength, bool ignoreCharges);
    // The index of the skill in the list, -1 when it is not there.
    std::int32_t skillIndexOf(const Skill* skill) const;
    // ---- end of new character set-up, progression and skill bookkeeping ----
    // ---- room scripts, keys and the branch entrance (player/PlayerRoomScript.cpp) ----
    // What the room scripts read of the player: its movement, its menu, what it has in hand and learned.
    bool getPlayerActivity(PlayerActivity& out) const override;
    // One flag for each of the four rune orbs, set while the player carries it.
    std::vector<bool> getRuneOrbFlags() const override;
    // The orb's place round the player's centre; false for an index outside 0 to 3.
    bool getRuneOrbOffset(int orbIndex, sf::Vector2f& out) const override;
    // Destroys the first item of the type in the grid (rows top to bottom, each left to right); false when none.
    bool destroyInventoryItemOfType(std::int32_t itemType) override;
    // The grid holds a Treasure Key.
    bool hasKey() const;
    // Destroys the first Treasure Key of the grid, column by column; false when there is none.
    bool useKey();
    // Interact pressed on a locked branch exit tile with a key (never on the factory floors): the branch exit
    // doodad of the level is unlocked and the key used up. The player's step calls it once a step.
    void unlockBranchEntrance();
    // The open tab of a player menu, -1 while it is closed. The menu lives in the user interface, which registers
    // once at start-up how it is read; without it every menu reads as closed.
    using MenuTabReader = std::function<std::int32_t(const PlayerMenu& menu)>;
    static void setMenuTabReader(MenuTabReader reader);
    // What the background added to the light radius and to the mortal count the last time the base stats were
    // set up: taken back before they are added again, so that they count once for each character.
    std::int32_t backgroundLightRadius = 0;
    std::int32_t backgroundMortalCount = 0;
    // ---- end of room scripts, keys and the branch entrance ----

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
    // Control operations: each is called at most once per step by the input pass (in the order it gives) and
    // depends only on the player's and its level's state, so a server can replay a client's input with them.
    // They change velocities, flags and counters; the step and the tile pass move the player.

    // The player's part of one step of the input pass, for the engine (and tools and tests that drive a player):
    // copies the held flags into the previous-step copies, works out activeThisStep, clears the per-step flags (a
    // frozen player keeps walking, looking up and crouching); it runs for every player every step (the player's
    // own step eases the emote wheel). The engine's input pass then reads the slot's actions and calls the
    // handlers below.
    void beginControlStep();

    // Left (true) or right (false) held: steer a rise, float a wraith, drive an open save-point menu or a shop's
    // cursor, or accelerate (walk, turn, swim, strafe with a bow), cap the speed in the pressed direction,
    // phase into a wall, and with walk held snap onto the edge being walked off and start the ledge grab.
    void moveHorizontal(bool left);
    // Up held: float a wraith up, drive an open save-point menu, climb a ladder (stopping at its top), look up,
    // open a touched chest, or swim up with the swimming attribute.
    void upHeld();
    // Down held without up: float a wraith down, drive an open save-point menu, climb down a ladder (stopping at
    // its foot), or sink in water.
    void downHeld();
    // Starts a dodge roll: the telepathically held unit is dropped, the roll sound plays; the step moves the roll.
    void roll();

    // Jump held (every step it is held): releases a hooked grapple, drops through a moving platform or a
    // platform tile, lets go of a ledge, starts an Eagle's Rise or a Bear's Stomp, phases down through the
    // floor, swims, or jumps from the ground, a ladder, a wall, in the air or out of a web. One press gives one
    // jump: jumpEdgePrev blocks every new jump until the button has been up for a step.
    void jump();
    // A stroke in water, or leaving the water when the head is above it; called by jump in water.
    void swim();
    // Turns a rise in progress toward the direction (x, y), a little per call; nothing unless rising.
    void steerRise(float dx, float dy);

    // The "interact" press: operates whatever the player touches, in a fixed priority (rod release, enchanting,
    // roar, dog whistle, roll and sprint, picking up, portal, sign, shop, save point, shrine, thief, grave,
    // bonfire).
    void interact();
    // Opens the emote wheel with no selection, or closes an open one; nothing while slow-teleporting.
    void toggleEmoteMenu();
    // One step of the open wheel: reads the four directions of the controller slot (right, up, left, down) and
    // makes the emote once two directions are chosen.
    void updateEmoteMenu(const class Input& input, int slot);
    // One direction of the wheel (0 right, 1 up, 2 left, 3 down) read from one action of the slot: a press
    // points at it, a release of the pointed direction selects it (or, opposite the first selection, cancels
    // that); two selections make the emote 3 x first + column and close the wheel.
    void readEmoteDirection(const class Input& input, int slot, int action, int direction);
    // Shows the emote (or, on a networked client's own player, queues it for the server). An id from the
    // network outside 0 to EMOTE_ID_COUNT - 1 is logged and ignored.
    void doEmote(std::uint8_t id, bool fromNetwork);
    // The label over the player: attached once, detached once; misuse is logged and changes nothing.
    void attachHoverText(const std::shared_ptr<class HoverText>& text);
    void detachHoverText();
    // The button prompt over the player: the button code of what the player could do where it stands, "@UP"
    // at a chest it can open, "@DO" over items to pick up, "@EX" at anything the interact action uses (a shop's
    // stand, a save point, a shrine, a grave, a bonfire); empty when nothing applies.
    std::string hoverPromptCode() const;
    // Keeps the label over the head; once a prompt has applied for more than 40 steps in a row on the ground
    // and standing still, the label shows it with the player's controls.
    void stepHoverPrompt();
    // "playermenu" pressed (after the engine toggled the menu): closes an open save-point menu and forgets the
    // save point, or drops a held-out swing.
    void onPlayerMenuPressed();

    // The melee press and release while the touched save point's menu is in use: the menu takes them (its select
    // press; on release its highlighted button, or the second page's confirm button unless that page is
    // locked). True when the menu took the action; the melee handlers then do nothing else.
    bool saveMenuSelectPress();
    bool saveMenuSelectRelease();
    // The touched save point, or null.
    std::shared_ptr<class LoadSavePoint> touchedSavePoint() const;
    // This is the networked client's own player (it reports to the server rather than deciding).
    bool isOwnNetworkedClientPlayer() const;

    // A jump counts toward the Rage Jumpcheck decoration last touched (facing left, within 5 pixels of its edge);
    // past 25 such jumps each one shows its distance over the player. The decoration is forgotten.
    void countRageJumpcheck();
    // A jump in fire-jump boots drops a fireball from the feet (made by the authority only).
    void dropFireJumpFireball();

    // Emote ids: 0 to 11 from the wheel (id 8 shows a random one), 17 to 22 the random ones.
    static constexpr std::uint8_t EMOTE_RANDOM = 8;
    static constexpr std::uint8_t EMOTE_RANDOM_FIRST = 17;
    static constexpr std::uint8_t EMOTE_ID_COUNT = 23;

    // Held flags of the previous step (copied by the input pass before it clears the held flags).
    bool prevHeldLeft = false;
    bool prevHeldRight = false;
    bool prevHeldUp = false;
    bool prevHeldDown = false;
    bool prevHeldWalk = false;
    bool prevHeldInteract = false;
    bool prevCrouching = false;
    bool prevLookingUp = false;
    bool upUsedThisStep = false; // upHeld ran this step (cleared by the input pass)
    // Steps left and right have been held (counted by the step); a bow's short tap turns the player.
    std::int32_t leftHeldSteps = 0;
    std::int32_t rightHeldSteps = 0;
    std::int32_t fireWalkTimer = 0; // steps until the next fire-walk flame
    std::int32_t horizontalPhaseSteps = 0; // steps of pushing into a wall with horizontal phasing
    std::int32_t verticalPhaseSteps = 0; // steps of down and jump on solid ground with vertical phasing
    std::int32_t airSteps = 0; // steps since leaving the ground (counted by the step, reset by a jump)
    bool riseAvailable = false; // an Eagle's Rise may start (given back on landing)
    sf::Vector2f riseDirection; // direction of the rise under way, unit length
    std::int32_t stompTimer = 0; // steps of the stomp under way
    // The lifted unit's centre minus the player's centre when it was lifted.
    sf::Vector2f holdOffset;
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
    // The exit tile under a player who stands still on it: after 30 steps the player goes through it.
    void stepExitProgress();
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
    // The roll lasts as long as its sheet plays: 8 frames, each shown for 3 steps.
    static constexpr std::int32_t ROLL_STEPS = 24;
    // Steps an Eagle's Rise flies before gravity takes over.
    static constexpr std::int32_t RISE_STEPS = 30;
    // Fall speed above which a landing hurts, and the fastest fall.
    static constexpr float SAFE_LANDING_SPEED = 6.f;
    static constexpr float MAX_FALL_SPEED = 15.f;

    // Set by the jump and roll controls; the step counts and clears them.
    bool jumpEdgePrev = false; // the jump input of the previous step
    bool jumpEdge = false; // the jump input of this step
    bool jumped = false; // a jump is rising; cleared once vy >= 0
    std::int32_t fluidSteps = 0; // steps in fluid, 0 out of it
    std::int32_t swimStrokeTimer = 0; // 44 after a swim stroke; counts down
    std::int32_t rollCooldown = 0; // 10 after a roll starts; counts down

    // Movement state the physics keeps from step to step.
    std::int32_t wallJumpCounter = 0; // 0 on ground or in fluid
    bool inFluidPrev = false;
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
    bool godfistPending = false;
    std::int32_t chargeShotCount = 0; // shots requested on the client
    std::int32_t chargeShotsDone = 0; // shots performed on the server
    std::int32_t jumpCount = 0; // jumps in a row (Bear's Stomp)
    std::int32_t stepsSinceJump = 0;
    std::int32_t hintPulse = 0; // grows by 2 while a lock hint applies
    std::int32_t hoverSteps = 0; // steps standing still next to something usable
    bool wasOutOfPlay = false;
    bool liesDown = false; // out of play or stunned on ground: stuck projectiles sit lower
    std::int32_t stepsSinceUpHeld = 0;
    std::int32_t stepsSinceLeftHeld = 0;
    std::int32_t stepsSinceRightHeld = 0;
    std::int32_t landingDisplayTimer = 0;
    // ---- end of player step and movement physics ----

    // ---- collision, contact, teleports and small services ----
    // Contact (PlayerContact.cpp). The entity pass asks ignoresCollisionWith before a pair is handled: moving
    // drop-through platforms met by dropThroughBox, the player's own companion monsters, units while rolling and
    // other players are passed through. doCollision notes what the player touches (the touch references and
    // reach lists that clearContacts forgets every step), collects gold and known arrows, and makes the contact
    // attacks: stomp, rise and sprint hits, the bop off a monster's head and the hit of the teleport grace.
    bool ignoresCollisionWith(const std::shared_ptr<Entity>& other) override;
    void doCollision(const std::shared_ptr<Entity>& other) override;
    // Knock-back: lets go of a ledge and, unless the perk makes the player immune, adds the force scaled by
    // forceFactor.
    void applyForce(float ax, float ay) override;
    // Nothing on a client (the server's heal message brings it); the server queues it in healEvents for the
    // client; then the heal number and hp up to maxHp.
    void heal(int amount) override;
    // A client queues a pick-up request (true); the server refuses (false). Offline an item goes to the
    // inventory (its result; the menu flashes) and free gold is counted and collected (false).
    bool pickUpItem(const std::shared_ptr<Item>& item, std::int32_t flagA, std::int32_t flagB);
    void setPlayerMenu(const std::shared_ptr<PlayerMenu>& menu);
    // The menu lives in the user interface, which registers once at start-up how its pick-up flash is set to
    // full; without it a pick-up shows no flash.
    using PickUpFlash = std::function<void(PlayerMenu& menu)>;
    static void setPickUpFlash(PickUpFlash flash);
    // ---- equip37 additions ----
    // The menu's quick-display flashes (0 melee weapon, 1 ranged weapon, 3 ammunition), set to full when what the
    // position shows changes. The user interface registers once how a position is set; without it, or without a
    // menu, nothing flashes.
    using SlotFlash = std::function<void(PlayerMenu& menu, int position)>;
    static void setSlotFlash(SlotFlash flash);
    void flashSlot(int position);
    // The current weapon follows the inventory's current melee item: that item's weapon, or the fist weapon for
    // bare hands or an item that makes none. Nothing without a level (weapons live in one).
    void takeInventoryWeapon();
    // Equipping worn equipment ends the ascetic vow for good and lowers the stats it raised.
    void breakAsceticVow();
    // A client's item requests for the server: (item netId, target netId or -1), sent and emptied by the network.
    std::vector<std::pair<std::int32_t, std::int32_t>> pendingItemActions;
    // A client's buy requests for the server: the network ids of the shop items asked for (Shop::buy on a
    // client-side copy appends them); sent and emptied by the network.
    std::vector<std::int32_t> buyRequests;
    // ---- end of equip37 additions ----
    // The ends of the three contact attacks. Each forgets the units it hit; the stomp's impact adds dust, a
    // shake, a sound and the stomp's area spell; the sprint's end exhausts the player for what it used.
    void endStomp(bool impact);
    void endRise();
    void endSprint();
    // Forgets the touch references (except checkpoint, a save point whose menu is in use and the exit being
    // entered), the reach lists and the haystack; the step calls it before the entity pass reports this step's
    // contacts.
    void clearContacts();
    // Server side: heal amounts for this player's client, oldest first.
    std::vector<std::int32_t> healEvents;

    // Teleports and small services (PlayerTeleport.cpp).
    using Unit::teleportTo;
    // Moves the top-left corner to (x, y) at once with the trail effect, 2 grace steps and a grabber's release.
    // Nothing on the server side or when canTeleport is clear.
    void teleportTo(float x, float y);
    // Starts the journey to (x, y) that the step makes; finishSlowTeleport ends it (30 steps invulnerable, still).
    void teleportSlowTo(float x, float y);
    void finishSlowTeleport();
    // Particles along the way (one every 9 pixels) and around the destination, the sound for the other peers;
    // a client records its own teleports for the server.
    void playTeleportEffect(float fromX, float fromY, bool echo, bool record, float toX, float toY);
    // Puts down the carried and the held unit.
    void dropCarriedUnits();
    // Dismisses the first familiar of the kind.
    void removeFamiliar(std::int32_t kind);
    // Sends a projectile back at its shooters, on the player's team.
    void deflectProjectile(const std::shared_ptr<Entity>& projectile);
    void playLandingEffect();
    // On a ladder tile and within 5 pixels of the middle of the column under the left edge.
    bool canClimb() const;
    // The tile offset pixels below the centre is a ladder.
    bool canMoveVertically(std::int32_t offset) const;
    // A free tile from which a tile path leads to safeTile.
    bool isReachableFreeTile(std::int32_t tileX, std::int32_t tileY) const;

private:
    void touchDoodad(const std::shared_ptr<Entity>& other);
    void touchChest(const std::shared_ptr<Entity>& other);
    void touchItem(const std::shared_ptr<Entity>& other);
    void touchUnit(const std::shared_ptr<Unit>& unit);
    void tryBop(const std::shared_ptr<Unit>& unit);
    // The current weapon plays one of the two pogo attacks.
    bool isPogoAttack() const;
    // The grabbing plant (if any) lets go of the player.
    void releaseGrabber();

public:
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
    // ---- cview: sight abilities the world pass reads ----
    std::int32_t seeHealthBarsCount = 0; // equipped items that show enemies' health bars
    std::int32_t seeHiddenEnemiesCount = 0; // equipped items that outline enemies in the dark
    // ---- end of the cview block ----
    std::int32_t cursedTrueSightCount = 0; // and cursed
    // The room under the centre is a shop: the client plays the shop music while its own player has it.
    bool inShopRoom = false;
    // Set by the cast controls when a cast or an aim ran this step; it breaks the stealth build-up.
    bool castHandled = false;

    // Brings a dead player back (PlayerRevival.cpp). A plain revival (full false) clears the death state and gives
    // a third of the health (a skeleton: all of it). A full one also picks where and how: a worn reincarnation
    // item, the checkpoint, the level's start when it keeps dead players, else a holy reincarnation (2 VIT).
    void revive(bool full);
    // ---- end of stealth, status visuals and light ----

    // ---- player menus ----
    // What the player's menu and heads-up panel read of the player besides the members above (the menu itself is
    // attached with setPlayerMenu).
    bool runEnded = false; // the run is over for this player: the party died or the run was won
    bool oneHitPointMode = false; // any hit kills; the panel shows 1 (alive) or 0 hit points
    // The swap timers of the melee weapon, the ranged weapon and the spell: a swap sets its own timer to 14 and
    // the other two to -22; each step every timer above -22 falls by 1. The weapon-swap indicator over the
    // player's head animates from them.
    enum SwapKind : int { SWAP_MELEE = 0, SWAP_RANGED = 1, SWAP_SPELL = 2 };
    static constexpr std::int32_t SWAP_TIMER_START = 14;
    static constexpr std::int32_t SWAP_TIMER_REST = -22;
    std::int32_t meleeSwapTimer = SWAP_TIMER_REST;
    std::int32_t rangedSwapTimer = SWAP_TIMER_REST;
    std::int32_t spellSwapTimer = SWAP_TIMER_REST;
    // A swap of that kind just happened (PlayerMenuLink.cpp). A kind outside the three changes nothing.
    void startSwapTimer(int kind);
    // Once per step: every swap timer above -22 falls by 1.
    void stepSwapTimers();
    // ---- end of the player menus block ----
    // ---- engine input and step ----
    // What the engine's input routing and its step read and write of a player besides the controls above.
    // The walk-hold mark is frozen (a frozen player keeps its walk, duck and look-up latches); the exiting flag
    // is isEnteringExit, the entering flag isArrivalPending, inputDisabled is controlsLocked and the control
    // lock actionsLocked.
    bool victoryMode = false; // the final victory: free movement, no item use from the player menu
    bool swapTapMark = false; // cleared by a swap press
    bool weaponCycleLatch = false; // a cycle ran during this step's swap hold
    bool prevWeaponCycleLatch = false;
    bool waitingMark = false; // waiting at the edge of a camp or intermission for the others
    std::int32_t pendingLevelUps = 0;
    bool clientReportedPresent = true; // server side: the client reports the player in the intermission's exit
    bool clientMenuOpen = false; // server side: the client reports its player menu open
    std::shared_ptr<class ExitDestination> exitDestination; // the destination of the exit being taken, if any
    // Walk held (unless the walk-hold mark is set): the walk latch is what slows moveHorizontal; this marks the
    // step as active.
    void walkHeld();
    // Melee or jump pressed while a fallen skeleton: counts the press toward reassembly.
    void countDownedPress();
    // Swap held with melee, range or skill held (every step of the hold; weaponCycleLatch marks the hold and
    // swapTapMark is the quick-swap latch): an interruptible swing is cancelled; otherwise, on the first step of
    // the hold, the next melee weapon, ranged weapon or quick skill, shown over the head.
    void cycleWeapon();
    void cycleRangeWeapon();
    void cycleSkill();
    // The attack controls (PlayerAttack.cpp, PlayerCastControls.cpp). A melee press and release go first to an
    // open save-point menu; then a press swings the melee weapon (or the fists, or a skeleton's bone), a range
    // press shoots, throws or casts the grappling hook, a skill press casts or starts charging the selected
    // skill and a held skill press aims it. stopAttack lets go of a drawn bow, a held-out throw or a charged swing.
    void meleePress();
    void meleeRelease();
    void rangeAttack();
    void stopAttack();
    void cast();
    void holdCast();
    // ---- end of engine input and step ----

    // ---- game over, graves and the skeleton form ----
    // The dead player has entered its downed state.
    bool downed = false;
    // Steps out of play since death, counted by the player's step and cleared by a revival; the engine turns a
    // player down for more than 200 of them into a skeleton while others play on.
    std::int32_t deadTimer = 0;
    // A skeleton with this set becomes its class again at the engine's next game-over check. Only a loaded save
    // sets it: no grave does.
    bool restoreRequested = false;
    // Turns the player into a skeleton: skeleton mark on, press count cleared, carried units dropped, the swing
    // cancelled, everything worn taken off, the Throw Bone skill added and made current (not on a client copy
    // other than the client's own player), the skeleton's sheets and stats.
    void swapPlayerToSkeleton();
    // Turns a skeleton back into its class: a wraith is revived plainly first; the Throw Bone skill removed, carried
    // units dropped, restoreRequested and the skeleton and bonfire marks cleared, the class's sheets and stats,
    // 1 hit point.
    void swapSkeletonToPlayer();
    // ---- end of game over, graves and the skeleton form ----

    // ---- use37 additions ----
    // The jump scroll's one-time high jump: set by reading the scroll (online the client reads its copy again when
    // the server's item event comes); the next jump that rises takes it (PlayerJump.cpp).
    bool superJumpPending = false;
    // One random chaos effect centred on the player, picked by a weighted roll (luck adds to its rolls); one cast
    // in fifty casts twice. Its result; false on a client's copy (PlayerChaos.cpp).
    bool castChaos(float unused, std::int32_t luck);
    // ---- end of use37 additions ----

    // ---- attack38: attack and cast controls (PlayerAttack.cpp, PlayerCastControls.cpp) ----
    // The shared start of a melee or ranged attack: buying from the touched shop, throwing the held unit,
    // dropping the carried one or swinging the current weapon; a weapon that did not start swinging is retired.
    void attack();
    // Drops a swing that is under way (cycling, skeleton swaps, the step, the slow teleport, the weapon's hit
    // test): the combo is forgotten and the weapon stops without releasing.
    void cancelAttack();
    // One step of the sword spin: the body and the weapon turn, slowing to a stop after 25 steps.
    void stepSwordSpin();
    // A timed block throws the attacker's hit back at it (at least 1 damage) and knocks it away.
    void onReflectBlock(const std::shared_ptr<Unit>& source, const DamageInfo& incoming);
    // Berserk for 900 steps at strength 5, or the perk's shorter form; never while Berserk or Exhausted.
    void goBerserk(bool fromPerk);
    // The selected skill, or null when the index is out of range or the skill is not valid.
    Skill* getCurrentSkill();
    // A throw: the throw pose starts over; the step ends it once its animation has played.
    void markThrow();

    std::shared_ptr<Item> rangedItem; // the item in the ranged slot while a ranged weapon is drawn
    bool attackRequested = false; // an attack was tried this step (the step moves it to the previous-step copy)
    bool attackRequestedLastStep = false;
    bool meleeHeld = false;
    bool castHandledLastStep = false; // castHandled of the previous step
    bool cancelledAttack = false; // the last swing was cancelled rather than finished
    bool divineSwing = false; // Divine Aura was active when the swing started
    std::vector<std::uint32_t> comboHashes; // name hashes of the last (at most four) fist scripts swung
    std::int32_t spinCounter = 0; // steps of the sword spin under way
    // ---- end of attack38 ----

    // ---- revive38: downed, revival and skeleton form (PlayerRevival.cpp, PlayerSkeleton.cpp) ----
    // The full revival of a living form: the sound and sparkle, then the first way back that applies, and 120
    // invulnerable steps.
    void reviveWhereAndHow();
    // What status effects change on a player (PlayerStatusEffectStats.cpp): its base stats, armour bonus and the
    // counters below, then the stats are worked out again.
    void applyStatusEffectStats(StatusEffect& effect, bool start) override;
    std::int32_t armorBonus = 0; // armour laid on or taken away by status effects
    std::int32_t thirdEyeCount = 0; // Unbounded Sight effects running
    float speedModifier = 0.f; // Speedy's share of the speed
    std::int32_t exhaustion = 0; // lowered by 2 while Exhausted
    // ---- end of revive38 ----

    // ---- skills38: skill casting and utility skills (PlayerSkills.cpp, PlayerUtilitySkills.cpp) ----
    // (useSkill is declared with the skill bookkeeping above.)
    // The utility skills: true when the cast counts.
    bool castFireShield(float castStrength, std::int32_t duration);
    bool castBlink(float castStrength);
    bool castCharm(float castStrength);
    bool castSpirits(float castStrength);
    bool castSummonMonster(Skill& skill, float castStrength);
    // The visible and audible failure of a cast at strength 0.
    void miscast();
    // Where a Blink at castStrength lands: (column, row) of a free tile.
    sf::Vector2i getBlinkDestination(float castStrength);
    // Adds one summoned companion on the player's side.
    void addSummon(const std::shared_ptr<Monster>& monster);
    // Refills the charges of every skill after the stats changed.
    void refreshAllSkills();
    // ---- end of skills38 ----

    // ---- chaos38: chaos magic (PlayerChaos.cpp) ----
    // One chaos effect at the player with luck adding to its rolls, at the given strength; its result. A value
    // outside 0 to 12 is logged at ERROR and gives false.
    bool doChaosEffect(ChaosEffect effect, std::int32_t luck, float strength);
    // A chaos status effect on the target, without an instigator. On the host a player's effect is queued for its
    // client (pendingStatusEffects), and Regeneration is also given to the host's copy; otherwise it is given
    // directly.
    void applyChaosStatus(const std::shared_ptr<Unit>& target, int statusType, std::int32_t duration, float strength);
    // A slap or a berserk fit queued for the player's client, with what the client replays it with.
    struct ChaosReplay {
        float strength = 1.f;
        std::int32_t luck = 0;
    };
    // Host side: chaos effects that move or change this player's own body, which its client runs itself, oldest
    // first; whoever sends the game state to the client takes them from here.
    std::vector<sf::Vector2f> pendingSlowTeleports; // slow teleport destinations
    std::vector<std::int32_t> pendingChaosTeleports; // chaos teleport timers (chaosTeleportTimer)
    std::vector<ChaosReplay> pendingSlaps;
    std::vector<ChaosReplay> pendingBerserks;
    // Host side: a change of whether this player may teleport, for its client; with teleports refused the client
    // also puts its player at (x, y). Only the newest change matters.
    struct SpacetimeChange {
        bool canTeleport = true;
        float x = 0.f;
        float y = 0.f;
    };
    std::vector<SpacetimeChange> pendingSpacetime;
    // ---- end of chaos38 ----

    // ---- hurt38: the player's damage (PlayerDamage.cpp, PlayerDamageEffects.cpp) ----
    // The single entry through which anything damages the player. Works on a copy of the record: decides whether
    // the hit lands (spikes-only while stomping or sprinting, teleports and invulnerability, the server's rule,
    // elemental resists, dodge, miss, the block meter with the timed reflection, auto-block), adjusts it (mortal
    // wounds, Bulwark, Pain Tolerance, Fire Shield, the pet's share), hands it to Unit::hurt and runs the
    // after-effects of a landed hit. 0 not hurt, 1 hurt, 2 allowed but no damage taken, 3 evaded. A client queues
    // every hit for the server (hurtEvents) and its reflections (combatEvents); the server only answers
    // canBeHurt, except while it replays a client's reported hurts (isReplayingHurt), when hp and the dead flag
    // stay as they were. A replayed instigator that is not a unit is dropped.
    int hurt(DamageInfo& info) override;
    // The hit-stun of a full stagger meter or a push: Stunned for HIT_STUN_STEPS, on the peer that owns the
    // player (a local game, a client's own player); the server's copy and a client's copy of another player
    // are stunned by the player's own client.
    void stun() override;
    static constexpr int HIT_STUN_STEPS = 30;
    // A landed hit wakes the player from a stun; the stun its own stagger gives waits until then
    // (holdingHitStun while Unit::hurt runs, hitStunHeld when a stagger fired meanwhile).
    bool holdingHitStun = false;
    bool hitStunHeld = false;
    // The after-effects of a landed hit (PlayerDamageEffects.cpp), in the order hurt runs them.
    // Knock-back away from the source (or backwards without one), unless immune or a skeleton.
    void knockBackFrom(const Entity* source);
    // A charged cast is released at once: at 0 strength (a miscast) when it was not fully charged.
    void interruptCast();
    // Retaliation of the worn armour against the attacker (burn, freeze, shock, poison, reflect, spirits,
    // repulsion), and the cursed armour's hurt of the wearer.
    void retaliateAgainst(const std::shared_ptr<Unit>& attacker, const DamageInfo& hit);
    // The bookkeeping of a death with no way back: the fatal hit's kind and source, the wisps, the mana orbs
    // and the enchantments go.
    void recordFinalDeath(const DamageInfo& hit);
    // ---- end of hurt38 ----

    // ---- events38: weapon events, perks and game events (PlayerWeaponEvents.cpp, PlayerPerkEvents.cpp) ----
    // What happens around the swings. Several operations are split between the server and the player's own
    // client: the server's copy only queues a game event for that client (the level's gameEvents), whose handler
    // calls the same operation on the client's player (forced where it takes the flag); a local game does the
    // work at once. The item counters they read are lifeSteal and coinHeal above.
    float lifeStealProgress = 0.f; // damage dealt that has not been turned into healing yet
    std::int32_t berserkStreak = 0; // finished swings in a row counted for "Berserker's Blood"
    std::int32_t berserkStreakTimer = 0; // 60 after each counted swing; the step ends the streak when it runs out
    bool godfistSwing = false; // the server's copy's record that a Godfist is charged
    std::int32_t carriedWandValue = 0; // handed to a wand weapon and taken back while carrying over; 0 after a rod cast

    // One step of a swing whose weapon has hit something: life steal (with Evil Transformation, a Berserk with
    // "Berserker's Blood" 2 and the "Bloody Adherent" background), then on the swing's last keyframe the cursed
    // life steal's bleeding and the Berserk build-up. damage is what the weapon dealt since the previous call.
    void onWeaponDealtDamage(std::int32_t keyframe, std::int32_t keyframeCount, bool keyframeDone, float damage);
    // Picked-up gold: each coin heals 1 with a chance of one in four while the coin-heal attribute is worn.
    void doCoinHeal(std::int32_t coins);
    // The end of the current weapon's swing: the crossbow's loaded state, poison wear, wand and rod charges, the
    // Divine Weapon, the fist combo and the Godfist, then a weapon other than the fist is retired.
    void onCurrWeaponStopSwinging();
    // A current weapon that did not start swinging is cancelled, marked dead unless it is the fist, and cleared.
    void retireIdleWeapon(const std::shared_ptr<Weapon>& weapon);
    // A close-combat swing starting with a charged Godfist spends it.
    void onSwingStart();
    // Charges the Godfist (status 32); forced: on the player's own client, at the server's word.
    void setGodFist(bool forced);
    // Spends the Godfist on the swing under way and shows its glow; forced as for setGodFist.
    void triggerGodFist(bool forced);
    // Nine glow copies at random offsets behind the fist (chargeGlowOffsets).
    void spawnGodFistGlow();
    // Grants Divine Aura (status 28) after a swing that dealt damage.
    void activateDivineWeapon();
    // At the last active keyframe of a divine swing: a holy-light projectile flies from the weapon.
    void releaseDivineWeapon(float swingDuration);
    // Adds or strengthens an elemental enchantment (status 25, 26, 27 or 31); the oldest ones end while more are
    // listed than the Enchant tree allows.
    void addEnchantment(float power, std::int32_t statusType);
    // The strength of a charged cast, 0 to 1, from castTimer between the skill's two adjusted charge times.
    float getCastStrength(const Skill* skill) const;
    // A swing started during a dash hits harder: 1 + half the Dash skill's level (1 without the skill).
    void dashAttack();
    // Selects the skill bound to the held direction (up, down, sideways, none).
    void selectControlledSkill();
    bool isWeaponAttacking() const;
    // A unit other than the pet dog is held telepathically.
    bool isCarrying() const;
    // The current weapon is of a sling kind (properties flag bit 3 or 4).
    bool hasSlingWeapon() const;
    // ---- end of events38 ----

    // ---- spells38: enchanting, mana orbs, cast target, held spells and attack spells
    //      (PlayerEnchant.cpp, PlayerAttackSpells.cpp) ----
    // Enchants the melee weapon with the selected skill.
    void enchant();
    static void brandItem(const std::shared_ptr<Item>& item, std::int32_t attributeType);
    void summonManaOrb();
    void castManaOrb();
    // Null clears the target.
    void setCastTarget(const std::shared_ptr<Unit>& target);
    // The target named by a network id in a player's input (-1: none). An id that names no entity, or one
    // that is not a unit, clears the target; the current target named again stays.
    void setCastTargetByNetId(std::int32_t netId);
    // Null once the target has left its level (the stale target is dropped then).
    std::shared_ptr<Unit> getCastTarget();
    // The attack spells; each returns true when the cast counts.
    bool castIceball(float castStrength);
    bool castFireball(float castStrength);
    bool castLightning(float castStrength, float range);
    bool castChainLightning(float castStrength, float range);
    bool castMagicMissile(float castStrength, float range);
    bool castShockwave(float castStrength);
    bool castEleclance();
    bool castFrostNova();
    bool castFlamePillar();
    bool castCircleOfLight(float castStrength);
    bool castBlueFirebolt(float castStrength, float range);
    bool throwBone();
    // A weapon's dig effect: a digging shot ahead, aimed up or down by the held direction; always true.
    bool shootDigProjectile();
    // ---- end of spells38 ----

    // ---- step38: the fighting part of the player's step (PlayerFightStep.cpp) ----
    // The current weapon swings an ordinary attack this step (what the attack rate counts): not a Godfist, not
    // an aimed script, no projectile held.
    bool isOrdinarySwing() const;
    // A charged cast: grows while the skill button is held, cast once it is let go (at strength 0 when released
    // before the skill was ready).
    void stepCasting();
    // The current weapon's step: an idle weapon is retired, a running swing steps (or stops when the player is
    // stunned, dead or frozen), its keyframe events and hits are handled, the pogo bounces, and a swing that has
    // ended ends the player's attack. Also sets whether the player drops through platforms.
    void stepWeapon();
    // A charge shot the player's client asked for is performed by the server's copy while charges last.
    void stepChargeShots();
    // Keyframe events of the swing under way: food in a wall, the lightning strike, the divine swing.
    void onWeaponKeyframe(Weapon& weapon);
    void searchWallMeat(Weapon& weapon);
    void strikeWeaponLightning(Weapon& weapon);
    // The pogo stance follows the fall; a pogo hit bounces the player.
    void stepPogo(Weapon& weapon);
    float weaponDamageTally = 0.f; // what the current swing's damage tally was at its last hand-over
    std::weak_ptr<Weapon> tallyWeapon; // the weapon the tally belongs to
    // ---- end of step38 ----

    // ---- sync43: the player's network records (PlayerNetSync.cpp) ----
    // A networked client steps its own player and reports where it is and what state it is in; the server
    // applies the report to its copy. A rejoining client rebuilds its player from the server's reconnect record.

    // The state mask: one bit per movement and status flag (the STATE_ constants below).
    std::uint32_t getStateBits() const override;
    // Appends the client's player record for one input frame: the frame's position, velocity and state mask,
    // then the rest of the player's state as it is now.
    void serializeClientSide(
        Message& message, float frameX, float frameY, float frameVx, float frameVy, std::uint32_t stateBits);
    // On the server: reads one client record and applies it to this copy. The client is the authority over the
    // position and velocity, which are taken as they are; every index, id and count in the record is checked
    // first and a value outside its table is refused with a log line. False when the record runs past the end of
    // the message: nothing read after that point is trusted.
    bool deserializeServerSide(Message& message);
    // Appends the reconnect record: the stats are written without equipment (everything worn is taken off for
    // the writing and put on again afterwards, in the same order).
    void writeReconnectData(Message& message);
    // Rebuilds this player (the rejoining client's own) from a reconnect record.
    void setReconnectData(const ReconnectData& data);

    static constexpr std::uint32_t STATE_ON_GROUND = 1u << 0;
    static constexpr std::uint32_t STATE_HIT_CEILING = 1u << 1;
    static constexpr std::uint32_t STATE_WALL_LEFT = 1u << 2;
    static constexpr std::uint32_t STATE_WALL_RIGHT = 1u << 3;
    static constexpr std::uint32_t STATE_ENTERING_EXIT = 1u << 4;
    static constexpr std::uint32_t STATE_WALKING = 1u << 5;
    static constexpr std::uint32_t STATE_LOOKING_UP = 1u << 6;
    static constexpr std::uint32_t STATE_DOWN_HELD = 1u << 7;
    static constexpr std::uint32_t STATE_ON_LADDER = 1u << 8;
    static constexpr std::uint32_t STATE_HANGING = 1u << 9;
    static constexpr std::uint32_t STATE_DEAD = 1u << 10;
    static constexpr std::uint32_t STATE_INTERMISSION = 1u << 11;
    static constexpr std::uint32_t STATE_IN_FLUID = 1u << 12;
    static constexpr std::uint32_t STATE_CARRIED_RAISED = 1u << 13;
    static constexpr std::uint32_t STATE_ROLLING = 1u << 14;
    static constexpr std::uint32_t STATE_MAKES_SPLASHES = 1u << 15;
    static constexpr std::uint32_t STATE_VISIBLE = 1u << 16;
    static constexpr std::uint32_t STATE_SLOW_DESCENT = 1u << 17;
    static constexpr std::uint32_t STATE_LEADS_TOUCHED = 1u << 18;
    static constexpr std::uint32_t STATE_CRUSHED = 1u << 19;
    static constexpr std::uint32_t STATE_STUNNED = 1u << 20;
    static constexpr std::uint32_t STATE_FACING_LEFT = 1u << 21;
    static constexpr std::uint32_t STATE_SLOW_TELEPORT = 1u << 22;
    static constexpr std::uint32_t STATE_BRANCH_EXIT = 1u << 23;
    static constexpr std::uint32_t STATE_ARRIVING = 1u << 24;
    static constexpr std::uint32_t STATE_MENU_OPEN = 1u << 25;
    static constexpr std::uint32_t STATE_WRAITH = 1u << 26;
    static constexpr std::uint32_t STATE_CONTROLS_LOCKED = 1u << 27;
    static constexpr std::uint32_t STATE_ACTIONS_LOCKED = 1u << 28;
    static constexpr std::uint32_t STATE_LEDGE_GRAB = 1u << 29;
    static constexpr std::uint32_t STATE_BEYOND_REVIVAL = 1u << 30;
    static constexpr std::uint32_t STATE_REVIVE_HOLY = 1u << 31;

    // What the records need of the player's menu, which lives in the user interface: whether it is open, its
    // toggle, and its selection byte (read for the record; handed over on the server, where the menu checks the
    // value against its own entries). The interface registers them once at start-up; without a function the
    // menu reads as closed with selection 0 and nothing is handed over.
    struct MenuNetLink {
        std::function<bool(const PlayerMenu& menu)> isOpen;
        std::function<void(PlayerMenu& menu)> toggle;
        std::function<std::uint8_t(const PlayerMenu& menu)> selection;
        std::function<void(PlayerMenu& menu, std::uint8_t value)> setSelection;
    };
    static void setMenuNetLink(MenuNetLink link);

    // The server's hook follows the client's: made when the client has one that is not coming back (flying
    // up and to the side it moves, or still where it caught), then the chain lengthened or shortened a link at a
    // time to the reported rope length, never past the hook's own link limit; then the three flags.
    void followReportedGrapple(
        float gx, float gy, float ropeLength, bool movingLeft, bool returning, bool flying, bool hooked);

    // Server side, from the client's record: the player leads the queue of the shop it touches.
    bool leadsTouchedObject = false;
    // ---- end of sync43 ----
};
