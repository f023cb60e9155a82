#pragma once

#include "combat/AttackScriptDatabase.h"

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/VertexArray.hpp>
#include <SFML/Graphics/View.hpp>
#include <SFML/System/Vector2.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Input;
class Projectile;
class Sprite;
namespace sf {
class RenderTarget;
class RenderWindow;
class Texture;
} // namespace sf

// What the mouse and the transform tools of the attack-script editor act on.
enum class AttackEditMode : std::uint8_t {
    KEYFRAME = 0, // the hit shapes of the current keyframe (the weapon's while a weapon is open)
    SHAPE_VERTICES = 1, // the corners of selectedShape
    AIM = 2, // the keyframe's aim origin and the preview aim angle
    EFFECT_CUE = 3, // the effect cues of the current keyframe
};
inline constexpr const char* ATTACK_EDIT_MODE_NAMES[] = { "KEYFRAME", "SHAPE/VERTICES", "AIM", "EFFECT_CUE" };
inline constexpr int ATTACK_EDIT_MODE_COUNT = 4;

// The three transform tools: G grabs, R rotates, S scales.
enum class TransformAction : std::uint8_t { GRAB = 0, ROTATE = 1, SCALE = 2 };
inline constexpr const char* TRANSFORM_ACTION_NAMES[] = { "GRAB", "ROTATE", "SCALE" };

// The in-game editor of the attack database: attack scripts (keyframes, hit shapes, effect cues) and weapon
// properties. It works on private copies of at most one script and one weapon, previews them posed by the
// keyframes in a zoomable view drawn in place of the game's world, hands them back to the database on commit
// and writes "attacks.json" only through "Save Scripts".
//
// One per Client, made on first opening and kept until the Client goes; while open the Client gives it the whole
// step, the whole draw and the mouse. Main thread only. Split by concern: AttackScriptEditor.cpp (state, keys,
// playback, working copies), AttackScriptEditorWindows.cpp (menu, dialogs, property windows),
// AttackScriptEditorTools.cpp (selection and transform tools), AttackScriptEditorDraw.cpp (the preview).
class AttackScriptEditor {
public:
    using AttackScript = AttackScriptDatabase::AttackScript;
    using AttackShape = AttackScriptDatabase::AttackShape;

    // The dialog that is up (0 none).
    enum Dialog : std::uint8_t {
        DIALOG_NONE = 0,
        DIALOG_NEW_SCRIPT = 1,
        DIALOG_NEW_SHAPE = 2,
        DIALOG_NEW_WEAPON = 3,
        DIALOG_NEW_EFFECT = 4,
        DIALOG_OPEN_SCRIPT = 5,
        DIALOG_OPEN_WEAPON = 6,
        DIALOG_DELETE = 7,
        DIALOG_EDIT_MODE = 8,
    };

    // One float a transform changes, named by where it lives in the working copies rather than by its address:
    // a keyframe, shape or cue list may grow while an operation runs (the timeline's "+"), which moves its
    // records, so each use looks the field up again and skips one that no longer exists.
    struct TransformTarget {
        enum class Field : std::uint8_t {
            ORIGIN_X,
            ORIGIN_Y,
            ORIGIN_DEGREES,
            AIM_ORIGIN_X,
            AIM_ORIGIN_Y,
            PREVIEW_AIM_DEGREES,
            VERTEX_X,
            VERTEX_Y,
            CUE_X,
            CUE_Y,
        };
        Field field = Field::ORIGIN_X;
        bool weaponShape = false; // a vertex of a weapon shape (else of a keyframe shape)
        int keyframe = 0;
        int shape = 0;
        int index = 0; // the vertex or the cue
    };
    // The grab, rotate or scale in progress: its targets (points as x then y) with their values when it began.
    struct TransformOperation {
        TransformAction action = TransformAction::GRAB;
        std::vector<TransformTarget> targets;
        std::vector<float> startValues;
        sf::Vector2f pivot; // GRAB: the cursor when it began
        sf::Vector2f start; // ROTATE, SCALE: the cursor when it began
    };

    AttackScriptEditor(sf::RenderWindow& window, Input& input);
    ~AttackScriptEditor();
    AttackScriptEditor(const AttackScriptEditor&) = delete;
    AttackScriptEditor& operator=(const AttackScriptEditor&) = delete;

    // ---- state, keys, playback, working copies (AttackScriptEditor.cpp) ----
    // Where the preview is drawn: the Client's render texture or the window. Copies its default view, centred
    // on (0, 0).
    void setRenderTarget(sf::RenderTarget& target);
    // One step of the open editor: the controls (while the window has the focus), the menu bar and the open
    // dialog, playback, the property windows, the view's size. Nothing while closed.
    void step();
    // A mouse button in window pixels (0 left, 1 right; others ignored), from the Client's mouse pass.
    void handleMouse(int button, int x, int y, bool pressed);
    // Wheel notches from the main loop while the GUI does not have the pointer: zoom - 0.05 per notch, held
    // within 0.025 to 1.
    void handleWheel(float notches);
    // The controls of one focused step (step runs them): cursor, the input's update, panning, the running
    // transform, the keys of the open dialog.
    void runControls();

    // The length of keyframe k in steps: with a weapon open its per-frame duration x the keyframe's factor
    // (at least 1), else the keyframe's frames.
    int keyframeDuration(std::size_t k) const;
    void advancePlayback();
    void togglePlayback();

    void commit();
    void createAttackScript(const std::string& name, bool copy);
    void createWeapon(const std::string& name, bool copy);
    void openAttackScript(const std::string& name);
    void openWeapon(const std::string& name);
    void closeAttackScript();
    void closeWeapon();
    void eraseAttackScript();
    void eraseWeapon();
    // Commits both working copies and writes the whole database to "attacks.json"; false when it could not.
    bool saveScripts();

    // The timeline's "-" and "+" (also Shift+D and Shift+F): the last keyframe goes (never the only one), or a
    // copy of it is appended and made current.
    void removeLastKeyframe();
    void appendKeyframe();
    // Ctrl+D and Ctrl+F: the current keyframe goes (never the only one), or a copy of it goes in before it.
    void deleteCurrentKeyframe();
    void duplicateCurrentKeyframe();

    // ---- menu, dialogs and property windows (AttackScriptEditorWindows.cpp) ----
    void drawMenuBar();
    void drawDialog();
    void drawPropertyWindows();
    void drawShapesWindow(float displayHeight, bool locked);
    void drawCueWindow(float displayHeight, bool locked);
    // The "Edit Mode" buttons: the switch to mode m where it is allowed.
    void switchMode(AttackEditMode m);
    // The "Attack Shapes" order buttons: shape i moves by -1 or +1 in the edited list (every keyframe's).
    void moveShape(int i, int move);

    // ---- selection and transform tools (AttackScriptEditorTools.cpp) ----
    // Keyframe space (or weapon space) to the preview: the current keyframe's transform with the preview flip,
    // aim and wielder rotation while a script is open, else the identity.
    sf::Transform keyframeTransform() const;
    // The left button pressed at the preview point: confirms a running transform, else picks what lies there.
    void pickAt(sf::Vector2f point, bool shiftHeld);
    void beginGrab();
    void beginRotate();
    void beginScale();
    // The running transform recomputed from mouseWorld.
    void updateTransform();
    void confirmTransform();
    void cancelTransform();
    void addShape(bool rectangle);
    void addVertex(sf::Vector2f point);
    void addEffectCue(EffectCueType type);
    void deleteSelection();
    void makeShapeConvex();
    // The edited shape list of the mode: the weapon's while a weapon is open, else the current keyframe's; null
    // with neither.
    std::vector<AttackShape>* editedShapes();

    // ---- the preview (AttackScriptEditorDraw.cpp) ----
    void draw();
    void loadWielderSprites();
    void loadAimArmSprite();
    void loadWeaponSprite();
    void rebuildPreviewProjectile();
    void drawShape(const sf::Transform& transform, const AttackShape& shape, const AttackShape* previous,
        const sf::Transform& previousTransform, int index);
    void drawAxes(float angle, sf::Vector2f position, sf::Vector2f scale);
    sf::Vector2f getWeaponPosition(std::size_t k) const;
    float getWeaponAngle(std::size_t k) const;
    sf::Vector2f getAimPosition(std::size_t k) const;
    float getAimAngle(std::size_t k) const;

    // ---- fields ----
    sf::RenderWindow* window;
    Input* input;
    sf::RenderTarget* renderTarget = nullptr;
    sf::Texture* ropeTexture = nullptr;
    sf::VertexArray axisLines;
    sf::VertexArray directionLine;
    sf::View view;
    std::string scriptName;
    std::string weaponName;
    std::unique_ptr<AttackScript> script;
    std::unique_ptr<WeaponProperties> weapon;
    std::shared_ptr<Projectile> previewProjectile;
    std::unique_ptr<Sprite> wielderSprite;
    std::unique_ptr<Sprite> wielderOverlaySprite;
    std::unique_ptr<Sprite> weaponSprite;
    std::unique_ptr<Sprite> aimArmSprite;
    std::unique_ptr<TransformOperation> transformOp;
    std::array<char, 256> scriptNameBuffer {};
    std::array<char, 256> weaponNameBuffer {};
    std::array<char, 256> wielderSpriteBuffer {};
    std::array<char, 256> overlaySpriteBuffer {};
    std::array<char, 256> weaponSpriteBuffer {};
    std::array<char, 256> aimArmSpriteBuffer {};
    std::string chosenName;
    std::vector<std::string> openDialogNames;
    std::vector<std::string> hitSoundNames;
    std::map<std::string, std::uint8_t> hitSoundValues;
    std::vector<std::string> cueTypeNames;
    std::map<std::string, std::uint8_t> cueTypeValues;
    std::vector<int> selection;
    sf::Color backgroundColor { 10, 10, 10, 255 };
    int selectedShape = 0;
    sf::Vector2f baseViewSize;
    sf::Vector2f panAnchor;
    sf::Vector2f mouseWorld;
    sf::Vector2i mousePixel;
    sf::Vector2f popupPoint;
    int keyframeIndex = 0;
    int frameCounter = 0;
    float zoom = 0.25f;
    float previewAimDegrees = 0.f;
    float previewWielderRotation = 0.f;
    std::uint8_t dialog = DIALOG_NONE;
    AttackEditMode editMode = AttackEditMode::KEYFRAME;
    bool open = false;
    bool panning = false;
    bool paused = true;
    bool horizontalFlip = false;
    bool syncKeyframeEdits = false;
    // The dialog shown in the previous step: a dialog placed at the cursor is placed when it opens.
    std::uint8_t shownDialog = DIALOG_NONE;

private:
    // The current keyframe, or null without a script.
    Keyframe* currentKeyframe();
    // The field the target names in the working copies, or null when it is gone.
    float* resolve(const TransformTarget& target);
    // Points of the running operation: appends the x and y targets of a point.
    void addPointTarget(TransformTarget x);
    void addShapeTargets(bool weaponShape, int shapeIndex);
    // beginRotate and beginScale: the targets and pivot of the mode and selection.
    void beginTurnOrScale(TransformAction action);
    // Copies the confirmed edit into every other keyframe (syncKeyframeEdits).
    void syncConfirmedEdit();
    // Shift held on either side, Ctrl likewise.
    bool shiftHeld() const;
    bool ctrlHeld() const;
    void handleDialogKeys();
    void handleEditingKeys();
};
