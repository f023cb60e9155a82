#pragma once

#include <SFML/Graphics/Transform.hpp>
#include <SFML/System/Vector2.hpp>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The attack data of the game: attack scripts (named keyframe animations that place a held weapon frame by
// frame, with the hit shapes and effect cues of each keyframe) and weapon properties (one concrete weapon's
// sprite, pacing, projectile damage, own hit shapes and behaviour bits). Both live in two process-wide maps
// keyed by name, filled once at start-up from "attacks.json" and rewritten by the attack editor. A weapon
// never works on the records in the maps: it shares read-only snapshots of its script and its properties
// (getSharedAttackScript, getSharedWeaponProperties), which an edit of the map replaces for later weapons only.
//
// The maps are filled on a resource loader thread during start-up, before any game state exists; after that
// they are only read, except by the attack editor on the main thread. No lock protects them.

// The sound of a landed hit (8-bit values). Display names in HIT_SOUND_NAMES.
enum class HitSound : std::uint8_t { MONEY_BAG = 0, BLADE = 1, BLUNT = 2 };
inline constexpr const char* HIT_SOUND_NAMES[] = { "MONEY_BAG", "BLADE", "BLUNT" };
inline constexpr int HIT_SOUND_COUNT = 3;

// What an effect cue does (8-bit values). Display names in EFFECT_CUE_TYPE_NAMES.
enum class EffectCueType : std::uint8_t {
    SCREEN_SHAKE = 0,
    PARTICLES = 1,
    SFX = 2,
    ACTIVATE_WAND = 3,
    GENERATE_SHOCKWAVES = 4,
};
inline constexpr const char* EFFECT_CUE_TYPE_NAMES[]
    = { "SCREEN_SHAKE", "PARTICLES", "SFX", "ACTIVATE_WAND", "GENERATE_SHOCKWAVES" };
inline constexpr int EFFECT_CUE_TYPE_COUNT = 5;

// The display name of a value; "" for a value outside the table (values come from the file).
const char* hitSoundName(HitSound sound);
const char* effectCueTypeName(EffectCueType type);

struct Keyframe;
struct EffectCue;
struct WeaponProperties;

class AttackScriptDatabase {
public:
    // Keyframe indices are 8-bit everywhere a weapon keeps them: a longer script is cut to this many
    // keyframes when it is read.
    static constexpr std::size_t MAX_KEYFRAMES = 255;
    // Damage numbers of a shape and of a weapon's projectiles are kept within +-MAX_DAMAGE when they are
    // read, so that adding a wielder's bonuses to them never overflows an int.
    static constexpr int MAX_DAMAGE = 1000000;
    // Hit-shape corners lie within +-MAX_SHAPE_COORDINATE pixels of their keyframe or sprite origin: a weapon's
    // polygons are a few dozen pixels across, and corners near the float limit overflow the hull and the
    // overlap tests. A record with a corner beyond it is left out when the file is read.
    static constexpr float MAX_SHAPE_COORDINATE = 4096.f;

    // One convex hit polygon, in keyframe space (attack scripts) or sprite space (weapon properties).
    struct AttackShape {
        std::vector<sf::Vector2f> vertices; // polygon corners, in order
        bool enabled = true; // the shape hits
        int damageMin = 0; // damage roll bounds of a hit
        int damageMax = 0;
        float knockback = 0.f; // push given to a hit target
        std::uint16_t stunDuration = 0; // stun in steps given to a hit target
        HitSound defaultHitSound = HitSound::MONEY_BAG; // sound of a landed hit

        // Whether the point lies inside the polygon after transform moved its vertices (on an edge counts as
        // inside; a shape without vertices contains every point). For convex shapes of either winding, so a
        // mirrored transform picks the same shapes.
        bool containsPoint(const sf::Transform& transform, sf::Vector2f point) const;
        // The indices, in vertex order, of the transformed vertices at most 0.5 from the point.
        std::vector<int> findVerticesNear(const sf::Transform& transform, sf::Vector2f point) const;
        // The centre of the polygon: its area-weighted centroid, or, for a polygon without area (a line, a
        // single point, collinear corners), the mean of its vertices; (0, 0) without vertices. Always finite
        // for finite vertices.
        sf::Vector2f centroid() const;

        bool operator==(const AttackShape&) const = default;
    };

    // One attack animation.
    struct AttackScript {
        explicit AttackScript(std::string scriptName = {});

        std::string name; // key in the script map
        std::vector<Keyframe> keyframes; // the animation, in play order
        std::string weilderSpriteName; // the wielder's pose sheet while this script runs
        int weilderSpriteWidth = 0;
        int weilderSpriteHeight = 0;
        std::string aimArmSpriteName; // the separately drawn aiming arm
        int aimArmSpriteWidth = 0;
        int aimArmSpriteHeight = 0;
        std::string weilderOverlaySpriteName; // drawn over the wielder
        int weilderOverlaySpriteWidth = 0;
        int weilderOverlaySpriteHeight = 0;
        sf::Vector2f weilderAnchor { 0.5f, 1.0f }; // script pivot, fractions of the wielder's box
        sf::Vector2f aimArmAnchor { 0.583f, 0.542f }; // aiming arm pivot, fractions of its frame
        bool useAfterImages = false;
        bool useAimOrigin = false; // ranged: keyframes turn about aimOrigin by the aim angle
        int defaultProjectileType = -1;
        std::uint8_t bowDrawFrames = 0; // one past the keyframe at which a drawn bow holds
        bool manualAttackStep = false;
        bool manualAttackStop = false;
        bool requireProjectileReloadAnimation = false;
        bool maintainProjectileVelocity = true;
        bool renderProjectileAfterAimArm = false;
        bool useSeparateAmmo = false;
        bool isOverheadSwing = false;

        // The transform from keyframe space to the wielder's script pivot: rotation, then the mirror when
        // flipped, then (ranged scripts) the shoulder aimOrigin turned by aimAngle, then the keyframe's origin
        // turned by originDegrees. Angles in degrees. An index at or beyond the keyframe count logs an ERROR
        // and wraps; a script without keyframes logs an ERROR and gives rotation and mirror only.
        sf::Transform keyFrameToWorldTransform(
            std::size_t keyFrameIndex, bool flipped, float aimAngle, float rotation) const;
        // The same up to the shoulder: rotation, mirror, aimOrigin, aimAngle (whether or not useAimOrigin).
        sf::Transform aimToWorldTransform(std::size_t keyFrameIndex, bool flipped, float aimAngle, float rotation) const;
        // Where (0, 0) lands under the transforms above.
        sf::Vector2f keyFrameToWorldPosition(std::size_t keyFrameIndex, bool flipped, float aimAngle, float rotation) const;
        sf::Vector2f aimToWorldPosition(std::size_t keyFrameIndex, bool flipped, float aimAngle, float rotation) const;
        // The direction of the transformed x axis, degrees (0 when it collapses).
        float keyFrameToWorldAngle(std::size_t keyFrameIndex, bool flipped, float aimAngle, float rotation) const;
        float aimToWorldAngle(std::size_t keyFrameIndex, bool flipped, float aimAngle, float rotation) const;

        // The length of a keyframe in steps: with weapon properties perFrameDuration x weaponDurationFactor x
        // (1 - speedBonus), without them frames x (1 - speedBonus); truncated, at least 1 and at most 65535.
        // An index at or beyond the keyframe count logs an ERROR and wraps; no keyframes: ERROR and 1.
        std::uint16_t keyframeLength(
            std::size_t keyFrameIndex, const WeaponProperties* properties, float speedBonus) const;

        bool operator==(const AttackScript&) const;
    };

    using AttackScriptMap = std::map<std::string, AttackScript>;
    using WeaponPropertiesMap = std::map<std::string, WeaponProperties>;

    // The start-up loader task's body: logs ": Begin.", loads the scripts once and logs ": End."; a second
    // call only warns.
    static void initialize();
    static bool isInitialized();

    // Fills both maps from "attacks.json": the resource archive's copy when the archive is in use, else (and when
    // the loose file was written after the archive, as the attack editor's save is) the loose file in the working
    // folder. A file that does not parse, or that the reader refuses, is logged as
    // an ERROR; the archive's copy then leaves both maps empty, the loose file leaves them as they were.
    static void loadScripts();
    // Writes both maps to "attacks.json" in the working folder, replacing the file safely (a failed write
    // leaves the previous file whole). False after an ERROR line when it could not be written.
    static bool saveScripts();

    // True when the script map holds the name; else logs at DEBUG and returns false.
    static bool attackScriptExists(const std::string& name);
    // True when the weapon map holds the name; else logs at DEBUG and returns false.
    static bool weaponExists(const std::string& name);
    // A copy of the named script. A name the map lacks is a caller's mistake: it logs an ERROR and gives a
    // script of that name with one default keyframe and no shapes, so that nothing downstream breaks.
    static AttackScript getAttackScript(const std::string& name);
    // A copy of the named record; a name the map lacks logs an ERROR and gives the default record of that name.
    static WeaponProperties getWeaponProperties(const std::string& name);
    // The named script as a read-only snapshot shared by every weapon that plays it, so that a swing does not copy
    // the whole script; null for a name the map lacks. The snapshot is taken again when the map's record no
    // longer equals it (the attack editor changed it in place): later weapons get the edit, while a weapon in
    // mid-swing keeps the snapshot it holds. Safe to call from the server's thread and the game's at once.
    static std::shared_ptr<const AttackScript> getSharedAttackScript(const std::string& name);
    // The named weapon's properties as a read-only snapshot shared by every weapon made from them, kept up to date
    // with the map's record as getSharedAttackScript keeps a script's; null for a name the map lacks.
    static std::shared_ptr<const WeaponProperties> getSharedWeaponProperties(const std::string& name);

    // The two maps themselves (the attack editor edits them in place; saveScripts writes them).
    static AttackScriptMap& attackScripts();
    static WeaponPropertiesMap& weaponPropertiesMap();

    // The damage range a weapon takes from its script and properties: a ranged script (useAimOrigin) with
    // properties the properties' projectile damage; else the smallest damageMin and largest damageMax over the
    // properties' shapes when there are properties, or over the shapes of every keyframe without. A weapon
    // without any shape gets (0, 0), which a wielder's bonuses can be added to safely.
    struct DamageRange {
        int min = 0;
        int max = 0;
    };
    static DamageRange shapeDamageRange(const AttackScript& script, const WeaponProperties* properties);

    // Empties both maps and the shared snapshots, and forgets that the database was initialised (shut-down and
    // tests).
    static void clear();
};

// One timed effect of a keyframe.
struct EffectCue {
    EffectCueType type = EffectCueType::SCREEN_SHAKE;
    bool beginAtFrameStart = false; // the firing window lies at the keyframe's start instead of its end
    bool onlyExecuteOnWeaponStopSwing = false;
    bool onlyExecuteOnWeaponReload = false;
    std::uint8_t frameDuration = 0; // firing window in steps; 0 fires on every step of the keyframe
    sf::Vector2f position; // effect position in keyframe space
    sf::Vector2f aabb; // size of the effect box (particles)
    float radius = 0.f; // radius of the effect (shockwaves, wand)
    std::string sfxFilename; // sound name (SFX)
    float shakeAmount = 5.0f;
    std::uint8_t shakeTime = 5;
    std::uint8_t particleType = 0;
    std::uint8_t particleCount = 1;
    std::int32_t particleBits = 0;

    bool operator==(const EffectCue&) const = default;
};

// One step of an attack script.
struct Keyframe {
    std::uint16_t frames = 1; // length in steps when the weapon has no properties
    int weilderSpriteFrame = 0; // frame of the wielder's pose sheet
    sf::Vector2f origin; // weapon pivot relative to the script pivot, before mirroring
    float originDegrees = 0.f; // rotation of the weapon about origin
    sf::Vector2f aimOrigin; // shoulder point the aim angle turns about (ranged scripts)
    sf::Vector2f weaponGfxScale { 1.f, 1.f };
    sf::Vector2f projectileMid; // where a held projectile sits
    float weaponDurationFactor = 1.0f; // multiplies the weapon's perFrameDuration
    bool enabled = true; // the keyframe's shapes may hit
    bool isChargeFrame = false; // a charging weapon holds here
    bool releaseProjectiles = false; // a held projectile is launched when this keyframe is reached
    std::vector<AttackScriptDatabase::AttackShape> shapes; // hit polygons in keyframe space
    std::vector<EffectCue> effectCues;

    bool operator==(const Keyframe&) const = default;
};

// One concrete weapon.
struct WeaponProperties {
    explicit WeaponProperties(std::string weaponName = {});

    std::string name; // key in the weapon map
    std::string spriteSheetName = "items/items-weapons.png";
    std::uint16_t spriteFrame = 1;
    int spriteWidth = 20;
    int spriteHeight = 20;
    sf::Vector2f spriteAnchor { 0.0f, 0.5f }; // sprite pivot, fractions of the frame
    std::uint8_t perFrameDuration = 5; // base length of every keyframe in steps
    std::uint8_t wandTypeFlags = 0;
    std::uint8_t rodTypeFlags = 0;
    int projectileDamageMin = 1;
    int projectileDamageMax = 2;
    float projectileKnockback = 1.0f;
    float projectileVelocity = -1.0f;
    int defaultProjectileType = -1; // 0 to 44 overrides the script's
    std::uint16_t typeFlags = 0; // behaviour bits (0x1 generic scripts, 0x2 throwable, 0x4 wand, 0x8 bow, ...)
    bool heavy = false;
    std::vector<AttackScriptDatabase::AttackShape> shapes; // own hit polygons in sprite space

    bool operator==(const WeaponProperties&) const = default;
};

