#pragma once

#include "base/RecyclingAllocator.h"
#include "combat/AttackScriptDatabase.h"
#include "entity/Entity.h"
#include "items/ItemAttribute.h"

#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Item;
class Projectile;
class Sprite;
class Unit;

// The entity a unit holds and swings: a player's sword, bow, wand, rod or thrown dagger, a pet's bite, a
// monster's club, a boss's blade. It is made from two names: an attack script (how it moves, keyframe by
// keyframe) and a weapon (sprite, pacing, projectile damage, behaviour bits): it shares the database's read-only
// snapshots of both (an edit of the database reaches later weapons only). It follows its wielder (`parent`), steps
// through the script while an attack runs, places its hit polygons in the world and hands every overlap with a unit of
// another team to applyHit.
//
// Always made with std::make_shared. The weapon holds its wielder through a shared pointer; the wielder lists
// its weapons as weak references. Leaving the level (setLevel(nullptr)) lets go of the wielder.
//
// The code is split by concern: Weapon.cpp (construction, entity operations, drawing), WeaponCycle.cpp (the
// attack cycle), WeaponPlacement.cpp (placement, aim, thrown flight), WeaponHit.cpp (hits) and
// WeaponEffects.cpp (held projectile, effect cues, sprites).
class Weapon : public Entity {
public:
    using AttackShape = AttackScriptDatabase::AttackShape;
    using AttackScript = AttackScriptDatabase::AttackScript;

    // No item: the weapon shoots what its script and properties say.
    static constexpr std::int32_t NO_ITEM_TYPE = 232;
    // typeFlags bits of the weapon's properties.
    static constexpr std::uint16_t FLAG_GENERIC_SCRIPTS = 0x1; // may take "player-swing", "player-pogo"...
    static constexpr std::uint16_t FLAG_THROWABLE = 0x2;
    static constexpr std::uint16_t FLAG_WAND = 0x4;
    static constexpr std::uint16_t FLAG_BOW = 0x8;
    static constexpr std::uint16_t FLAG_FIRES_ON_STOP = 0x10;
    static constexpr std::uint16_t FLAG_ROD = 0x20;
    static constexpr std::uint16_t FLAG_CLOSE_COMBAT = 0x40; // full charge after 50 steps; cqc and stab scripts
    static constexpr std::uint16_t FLAG_CHARGE_CONFIRM = 0x80;
    static constexpr std::uint16_t FLAG_FLAIL = 0x100; // never hits by itself: each swing launches a ball

    // A weapon playing the named attack script with the named weapon's properties (an empty or unknown weapon
    // name makes a script-only weapon).
    Weapon(const std::string& attackScriptName, const std::string& weaponName);
    // The copy swung alongside the wielder's weapon (a clone): flags, counters, damage inputs, aim, facing and
    // attributes are copied; wielder links, sprites, held projectile, hit lists and shapes start afresh.
    Weapon(const Weapon& other);
    ~Weapon() override;

    // ---- script and weapon records ----
    // Takes the database's shared snapshot of the named script; null when it does not exist.
    void setAttackScript(const std::string& name);
    // Takes the database's snapshot of the named weapon's properties; null for an empty or unknown name.
    void setWeaponProperties(const std::string& name);
    void setAttributes(const std::vector<ItemAttribute>& itemAttributes);
    // The first attribute of the type, or null.
    const ItemAttribute* getAttribute(std::int32_t attributeType) const;
    bool hasAttribute(std::int32_t attributeType) const { return getAttribute(attributeType) != nullptr; }
    // Marks the weapon as a clone of its wielder's weapon (networked copies log it).
    void setClone();

    // The script's name, or "" without a script.
    const std::string& getAttackScriptName() const;
    // The properties' typeFlags, 0 without properties.
    std::uint16_t getTypeFlags() const;
    // The wielder's pose frame that the current keyframe asks for; -1 without a script.
    int getKeyframeSpriteFrame() const;

    // ---- small accessors ----
    bool isFacingLeft() const { return facingLeft; }
    void setFacingLeft(bool value) { facingLeft = value; }
    bool isAttacking() const { return attacking; }
    std::uint8_t getCurrentKeyframe() const { return currentKeyframe; }
    // Jumps to a keyframe; the keyframe then lasts until the wielder moves on (999 steps).
    void setCurrentKeyframe(std::uint8_t keyframe);
    std::size_t getKeyframeCount() const;
    bool hasHitEntities() const { return !hitEntities.empty(); }
    // The number of entities hit in this swing.
    int getHitCount() const;
    // The living units hit in this swing.
    std::vector<std::shared_ptr<Unit>> getHitUnits() const;
    bool isHitLanded() const { return hitLanded; }
    // Reads and clears hitLandedEvent.
    bool takeHitLandedEvent();
    void resetBossDamageDealt() { bossDamageDealt = 0.f; }
    void setDamageFactor(float factor) { damageFactor = factor; }
    void setAimAngle(float angle) { aimAngle = angle; }
    void setScriptOrigin(sf::Vector2f origin) { scriptOrigin = origin; }
    bool isThrown() const { return thrown; }
    bool isPogo() const { return pogo; }
    bool isPogoSpin() const { return pogoSpin; }
    bool hasCloseCombatFlag() const { return (getTypeFlags() & FLAG_CLOSE_COMBAT) != 0; }
    bool isMeleeScript() const;
    // Cancels the attack 13 steps from now and shakes the sprite for 6.
    void scheduleCancel();

    // ---- attack cycle ----
    void startSwing(int bonus, bool isCritical, int swingTeam, float power);
    void stepAttack(bool faceLeft, bool skip);
    void stopSwing();
    void fireDrawnProjectile();
    void cancelAttack();
    void setSwingState(bool attack, std::uint8_t frame);
    void useSwingScript();
    void usePogoScript(float factor);
    void usePogoSpinScript(float factor);
    void useCqcUpScript();
    void useStabScript();
    void useCqcDownScript();
    // The sum of the keyframe lengths.
    float getSwingDuration() const;
    std::uint8_t getFirstActiveKeyframe() const;
    std::uint8_t getLastActiveKeyframe() const;
    // True right after the weapon entered its current keyframe.
    bool isKeyframeDone() const;
    // The length of keyframe k in steps with this weapon's properties and speed bonus.
    std::uint16_t keyframeLength(std::size_t k) const;

    // ---- placement, aim, thrown flight ----
    void setParent(const std::shared_ptr<Unit>& newParent);
    // Pivot, world polygons, swept polygons and box again from the wielder (once per step of the wielder).
    void resetScriptOrigin() override;
    void setRotation(float angle);
    void aimAtPoint(sf::Vector2f point);
    bool aimTowards(sf::Vector2f point, float accuracy);
    sf::Vector2f getShapeCenter() const;
    // Where the weapon strikes now, in world coordinates: the centre of the current keyframe's first hit polygon
    // that hits (of its first polygon when none does), placed for the current keyframe and facing without
    // waiting for the weapon's own placement. Nothing without a wielder, a keyframe or a polygon.
    std::optional<sf::Vector2f> getWorldHitPoint() const;
    sf::Vector2f getShapeSize() const;
    void attachItemToProjectile(const std::shared_ptr<Item>& item);
    // The thrown weapon is back in its player's hand.
    void catchThrown();
    // Turns the aiming arm (the weapon's step calls it).
    void updateAim();

    // ---- hits ----
    void applyHit(AttackShape& shape, std::shared_ptr<Entity>& target, sf::Vector2f& direction);
    void playHitSound(const std::string& sound);

    // ---- held projectile, effect cues, sprites ----
    std::shared_ptr<Projectile> createProjectile();
    void updateHeldProjectile();
    sf::Vector2f getLaunchVelocity();
    void dropHeldProjectile();
    void updateAfterImages();
    void executeEffectCues(bool onStopSwing, bool onReload);
    // ---- wand and rod release (WeaponRelease.cpp) ----
    // A wand's cast at the world point: one charge spent and the projectiles or spell of its wand code made
    // there. Nothing without charges, without properties or when the weapon cannot charge.
    void releaseWand(sf::Vector2f point);
    // A rod's cast at the world point: its spells with a power from the wielding player's INT. A cast charged
    // for 14 steps spends a charge; an uncharged one needs a landed hit in this swing and the on-hit perk.
    void releaseRod(sf::Vector2f point);

    // ---- entity operations ----
    void setLevel(Level* newLevel) override;
    void step() override;
    // The embedded record unchanged: a weapon is replayed by its wielder, not replicated by itself.
    EntityState& getEntityState() override;
    void updateSprite() override;
    void draw(sf::RenderTarget& target) override;
    void drawEditorInfo(sf::RenderTarget& target) override;
    void doCollision(const std::shared_ptr<Entity>& other) override;
    // The wielder is credited with the weapon's hits.
    std::shared_ptr<Entity> getHitInstigator() const override;
    // The swing's power adds to the stagger of a hit.
    float getStaggerBonus() const override { return swingPower; }

    // ---- script and weapon ----
    // The database's snapshot, shared with every weapon that plays the script and never changed: an edit of the
    // database makes a new snapshot, so a weapon in mid-swing keeps the script it began with. Null when the script
    // does not exist.
    std::shared_ptr<const AttackScript> attackScript;
    // The database's snapshot of the weapon's properties, shared and never changed in the same way as the script's;
    // null for script-only weapons.
    std::shared_ptr<const WeaponProperties> weaponProperties;
    std::vector<ItemAttribute> attributes;
    std::int32_t itemType = NO_ITEM_TYPE;
    int damageMin = 0; // the shape damage range
    int damageMax = 0;
    float damageFactor = 1.f;
    float damageMultiplier = 1.f; // reset by every swing
    float speedBonus = 0.f; // every keyframe lasts (1 - speedBonus) of its length
    float reach = 0.f; // pixels added to each hit-shape vertex's distance from its shape's centre
    int bonusDamage = 0;
    int bonusDamageMin = 0;
    int bonusDamageMax = 0;
    bool bonusMinFlag = false;
    bool bonusMaxFlag = false;
    bool critical = false;
    int backstabStage = 0;
    float swingPower = 0.f;
    float burnBuildup = 0.f;
    float freezeBuildup = 0.f;
    float shockBuildup = 0.f;
    int charges = 0;
    int wandPower = 0;
    bool rodShotOnHit = false;
    bool rodReleased = false;
    bool cursed = false;
    bool godCursed = false;
    bool empowerProjectiles = false;
    bool clone = false;

    // ---- wielder and placement ----
    std::shared_ptr<Unit> parent;
    bool facingLeft = false;
    sf::Vector2f scriptOrigin; // world position of the script pivot
    float gripOffset = 0.f;
    float rotation = 0.f; // degrees
    float aimAngle = 0.f; // degrees, positive is up
    float targetAimAngle = 0.f;
    float aimVelocity = 0.f;
    bool aiming = false; // steered towards targetAimAngle (aimTowards) rather than by aimUp / aimDown
    bool aimUp = false;
    bool aimDown = false;
    bool aimShake = false; // set by the wielder: the arm trembles while it is left alone
    bool aimArmRaised = false; // what the wielder reads for its arm sprite: aimUp of the last aim step
    bool emitsLight = false; // while burn or shock build-up is set

    // ---- swing state ----
    bool attacking = false;
    std::uint8_t currentKeyframe = 0;
    int swingFrame = 0; // steps since the swing began
    int swingDuration = 0;
    int keyframeFramesLeft = 0;
    bool charging = false;
    int chargeKeyframe = 0;
    int chargeTicks = 0;
    int maxChargeTicks = 90;
    int chargeFlashTimer = 0;
    bool canCharge = true;
    int cancelCountdown = 0;
    int hitShakeTimer = 0;
    bool pogo = false;
    bool pogoSpin = false;
    bool pogoSoundPlayed = false;
    bool reloaded = false;
    bool projectileLoaded = false;
    bool stoppedSwing = false;
    bool threwProjectile = false;
    bool cuesEnabled = true;

    // ---- hit bookkeeping ----
    // A record per hit target; the records' memory is recycled, since every hit of a fight makes two of them.
    template <class Value>
    using HitMap = std::map<std::shared_ptr<Entity>, Value, std::less<std::shared_ptr<Entity>>,
        RecyclingAllocator<std::pair<const std::shared_ptr<Entity>, Value>>>;
    HitMap<int> hitEntities; // hit during the current swing
    // Targets that cannot be hit until the weapon has turned through the stored degrees (this map, not the
    // entity's step-counted one, is the weapon's).
    HitMap<float> hitCooldowns;
    bool hitLanded = false;
    bool hitLandedEvent = false;
    bool walkChargeBonus = false;
    bool heavyNext = false;
    bool heavyHit = false;
    bool inflictSlow = false;
    bool inflictFairyFire = false;
    bool inflictCorruptedFairyFire = false;
    float monsterDamageDealt = 0.f;
    float bossDamageDealt = 0.f;
    // For a wielder that heals from its hits (read and reset by it): the hit points every unit lost to this weapon,
    // and the damage of the landed hits on a server's copy of a client's player, which loses them on its client.
    float unitDamageDealt = 0.f;
    float remoteDamageLanded = 0.f;

    // ---- world shapes ----
    std::vector<AttackShape> worldShapes; // current hit polygons, world space
    std::vector<AttackShape> previousShapes; // those of the previous step, kept while attacking
    std::vector<AttackShape> sweptShapes; // hull of current and previous polygon of each shape: the hit test

    // ---- thrown flight ----
    bool throwRequested = false;
    bool thrown = false;
    bool returnAtOnce = false;
    bool caught = false;
    bool clearHitsOnReturn = false;
    bool thrownKeepsHitting = false;
    int thrownFlightSteps = 0;

    // ---- held projectile ----
    std::shared_ptr<Projectile> currProjectile;
    bool flingOnCancel = false;
    std::shared_ptr<Entity> projectileCompanion;

    // ---- presentation ----
    std::unique_ptr<Sprite> sprite; // the weapon image
    Sprite* aimArmSprite = nullptr; // borrowed from the wielding player
    std::vector<Sprite> afterImages;
    bool aimArmFlash = false;

    // ---- what the wielding player keeps with the weapon ----
    // The attack script keeps a value across swings (handed back to the wielder when a swing stops, and given
    // to it again when it becomes the wielder's weapon).
    bool keepsValue = false;
    float carriedValue = 0.f;
    bool showsArm = false; // the weapon's definition draws the wielder's throwing arm
    std::weak_ptr<Entity> aimedEntity; // what the weapon aims at, if anything

private:
    // The point of the wielder the script turns about: its anchor on the wielder, shifted by the grip.
    sf::Vector2f wielderPivot() const;
    // One counted step of a charging swing, by weapon kind.
    void stepCharge();
    // Replaces the script by the named generic one when the properties have the bit and the script differs.
    bool switchToGenericScript(const std::string& target, std::uint32_t targetHash, std::uint16_t bit);
    // The thrown flight of one placement step towards the wielder's pivot.
    void flyThrown(sf::Vector2f pivot);
    // Gives the polygon list n polygons. Polygons past n leave their corner storage to the spares
    // (base/SpareVectors.h), and new ones, like a new list, take spare storage: the weapon made for every press
    // places its polygons in what earlier weapons left behind.
    static void fitShapes(std::vector<AttackShape>& list, std::size_t n);
    // The trajectory preview and the held projectile itself.
    void drawHeldProjectile(sf::RenderTarget& target);
};
