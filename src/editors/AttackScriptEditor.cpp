// The attack-script editor's state and lifecycle: construction, the step, the keys, the right button and the
// wheel, playback, and the operations on the working copies.
#include "editors/AttackScriptEditor.h"

#include "combat/Projectile.h"
#include "input/Input.h"
#include "resources/ResourceManager.h"
#include "resources/gfx/Sprite.h"
#include "ui/ImGuiSfml.h"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Window/Keyboard.hpp>
#include <SFML/Window/Mouse.hpp>

#include <algorithm>

namespace {

// Zoom multiplies the view's size, so a smaller value magnifies. The minimum stays above zero
// because a view of zero size could show nothing.
constexpr float MIN_ZOOM = 0.025f;
constexpr float MAX_ZOOM = 1.0f;
constexpr float ZOOM_PER_NOTCH = 0.05f;

} // namespace

AttackScriptEditor::AttackScriptEditor(sf::RenderWindow& window, Input& input)
    : window(&window)
    , input(&input)
    , axisLines(sf::Lines, 4)
    , directionLine(sf::Lines, 2)
{
    axisLines[0] = sf::Vertex({ 0.f, 0.f }, sf::Color::Red);
    axisLines[1] = sf::Vertex({ 1.f, 0.f }, sf::Color::Red);
    axisLines[2] = sf::Vertex({ 0.f, 0.f }, sf::Color::Blue);
    axisLines[3] = sf::Vertex({ 0.f, 1.f }, sf::Color::Blue);
    directionLine[0] = sf::Vertex({ 0.f, 0.f }, sf::Color::Red);
    directionLine[1] = sf::Vertex({ 1.f, 0.f }, sf::Color::Red);
    view = window.getDefaultView();
    // The unzoomed size is kept apart from the view. Each step derives the view's size from it
    // afresh, so zoom factors never multiply up from step to step.
    baseViewSize = window.getView().getSize();
    ropeTexture = ResourceManager::getTexture("doodads/tower_door/rope.png");
    // Two tables are built for each enumeration: the list gives the name at a value's index, the
    // map leads from the name back to the value. Both rely on the name arrays being in value
    // order.
    for (int value = 0; value < HIT_SOUND_COUNT; ++value) {
        hitSoundNames.emplace_back(HIT_SOUND_NAMES[value]);
        hitSoundValues[HIT_SOUND_NAMES[value]] = static_cast<std::uint8_t>(value);
    }
    for (int value = 0; value < EFFECT_CUE_TYPE_COUNT; ++value) {
        cueTypeNames.emplace_back(EFFECT_CUE_TYPE_NAMES[value]);
        cueTypeValues[EFFECT_CUE_TYPE_NAMES[value]] = static_cast<std::uint8_t>(value);
    }
}

AttackScriptEditor::~AttackScriptEditor() = default;

// The target is kept as a plain pointer and must outlive its use here. The view is centred on the
// world origin, where the two axis lines meet; its size is set again by the next open step.
void AttackScriptEditor::setRenderTarget(sf::RenderTarget& target)
{
    renderTarget = &target;
    view = target.getDefaultView();
    view.setCenter(0.f, 0.f);
}

// Runs input first, then the menus and dialog, then playback, and sets the view's size last, so a
// zoom change takes effect in the same step. A closed editor does nothing, and an unfocused window
// skips only the controls.
void AttackScriptEditor::step()
{
    if (!open)
        return;
    if (window->hasFocus())
        runControls();
    // The windows are declared only inside a GUI frame (the main loop starts one before every step).
    const bool gui = ImGuiSfml::inFrame();
    if (gui) {
        drawMenuBar();
        drawDialog();
    }
    if (script && !script->keyframes.empty()) {
        advancePlayback();
        const int frame = script->keyframes[static_cast<std::size_t>(keyframeIndex)].weilderSpriteFrame;
        // The keyframe's frame number may exceed what a sprite has, so it is clamped for each
        // sprite: frame 9 on a sprite of 4 frames shows frame 3. The inner max keeps the upper
        // bound at 0 for a sprite without frames, since clamp needs a valid range.
        for (Sprite* sprite : { wielderSprite.get(), wielderOverlaySprite.get(), aimArmSprite.get() })
            if (sprite != nullptr)
                sprite->setFrame(std::clamp(frame, 0, std::max(0, sprite->getFrameCount() - 1)));
    }
    if (gui)
        drawPropertyWindows();
    shownDialog = dialog;
    view.setSize(baseViewSize * zoom);
}

void AttackScriptEditor::runControls()
{
    mousePixel = sf::Mouse::getPosition(*window);
    if (renderTarget != nullptr)
        mouseWorld = renderTarget->mapPixelToCoords(mousePixel, view);
    input->update();
    // Moves the view so that the world point grabbed at the press comes back under the mouse. With
    // the anchor at x 10 and the mouse now over x 14, the view moves by -4.
    if (panning)
        view.move(panAnchor - mouseWorld);
    if (transformOp)
        updateTransform();
    // Only one of the two handlers runs in a step, so the same key can mean different things: C
    // creates something while editing but cancels in the delete dialog.
    if (dialog == DIALOG_NONE)
        handleEditingKeys();
    else
        handleDialogKeys();
}

bool AttackScriptEditor::shiftHeld() const
{
    return input->isKeyDown(sf::Keyboard::LShift) || input->isKeyDown(sf::Keyboard::RShift);
}

bool AttackScriptEditor::ctrlHeld() const
{
    return input->isKeyDown(sf::Keyboard::LControl) || input->isKeyDown(sf::Keyboard::RControl);
}

void AttackScriptEditor::handleEditingKeys()
{
    // Keys typed into a text field (the GUI's or the game's) are no shortcuts.
    if (ImGuiSfml::wantsKeyboard() || input->textEntryActive)
        return;
    // Escape first abandons a running transform and leaves the editor open. Without one it closes
    // the editor, after commit has stored the working copies in the database's maps; writing them
    // out is left to saveScripts.
    if (input->isKeyPressed(sf::Keyboard::Escape)) {
        if (transformOp) {
            cancelTransform();
            return;
        }
        commit();
        open = false;
        return;
    }
    if (input->isKeyPressed(sf::Keyboard::F1)) {
        dialog = DIALOG_NEW_SCRIPT;
        scriptNameBuffer[0] = '\0';
    }
    if (input->isKeyPressed(sf::Keyboard::F2)) {
        dialog = DIALOG_NEW_WEAPON;
        weaponNameBuffer[0] = '\0';
    }
    // The keys above work even with the pointer on a GUI item or during a transform; those below
    // do not, so a transform's selection and keyframe cannot be changed by a shortcut halfway
    // through.
    if (ImGuiSfml::itemActive() || ImGuiSfml::itemHovered() || transformOp)
        return;
    if (input->isKeyPressed(sf::Keyboard::Space))
        togglePlayback();
    if (input->isKeyPressed(sf::Keyboard::Tab))
        dialog = DIALOG_EDIT_MODE;
    if (input->isKeyPressed(sf::Keyboard::G))
        beginGrab();
    else if (input->isKeyPressed(sf::Keyboard::R))
        beginRotate();
    else if (input->isKeyPressed(sf::Keyboard::S))
        beginScale();
    // A toggles: it clears a selection if there is one, otherwise it selects everything the edit
    // mode works on. The selection holds bare indices, which mean shapes, vertices of the selected
    // shape or effect cues depending on that mode.
    if (input->isKeyPressed(sf::Keyboard::A)) {
        if (!selection.empty()) {
            selection.clear();
        } else if (editMode == AttackEditMode::KEYFRAME) {
            if (const std::vector<AttackShape>* shapes = editedShapes())
                for (std::size_t i = 0; i < shapes->size(); ++i)
                    selection.push_back(static_cast<int>(i));
        } else if (editMode == AttackEditMode::SHAPE_VERTICES) {
            const std::vector<AttackShape>* shapes = editedShapes();
            if (shapes != nullptr && selectedShape >= 0 && selectedShape < static_cast<int>(shapes->size()))
                for (std::size_t i = 0; i < (*shapes)[static_cast<std::size_t>(selectedShape)].vertices.size(); ++i)
                    selection.push_back(static_cast<int>(i));
        } else if (editMode == AttackEditMode::EFFECT_CUE) {
            if (const Keyframe* frame = currentKeyframe())
                for (std::size_t i = 0; i < frame->effectCues.size(); ++i)
                    selection.push_back(static_cast<int>(i));
        }
    }
    // Shapes and vertices can belong to a script or a weapon, but an effect cue needs a script.
    // The dialogs get the mouse's world point as it was at the key press, because the mouse may
    // move before a choice is made.
    if (input->isKeyPressed(sf::Keyboard::C)) {
        if (editMode == AttackEditMode::KEYFRAME && (script || weapon)) {
            dialog = DIALOG_NEW_SHAPE;
            popupPoint = mouseWorld;
        } else if (editMode == AttackEditMode::SHAPE_VERTICES && (script || weapon)) {
            addVertex(mouseWorld);
        } else if (editMode == AttackEditMode::EFFECT_CUE && script) {
            dialog = DIALOG_NEW_EFFECT;
            popupPoint = mouseWorld;
        }
    }
    // Only asks for confirmation; the deletion itself happens when D is pressed in the dialog.
    if (input->isKeyPressed(sf::Keyboard::X) && !selection.empty() && (script || weapon))
        dialog = DIALOG_DELETE;
    if (!script)
        return;
    const int last = static_cast<int>(script->keyframes.size()) - 1;
    // D works backwards and F forwards through the keyframes: alone they step and stop at the
    // ends, with Shift they remove or add at the end of the list, with Ctrl they delete or
    // duplicate the current one. Ctrl wins if both are held.
    if (input->isKeyPressed(sf::Keyboard::D)) {
        if (ctrlHeld())
            deleteCurrentKeyframe();
        else if (shiftHeld())
            removeLastKeyframe();
        else
            keyframeIndex = std::max(0, keyframeIndex - 1);
    }
    if (input->isKeyPressed(sf::Keyboard::F)) {
        if (ctrlHeld())
            duplicateCurrentKeyframe();
        else if (shiftHeld())
            appendKeyframe();
        else
            keyframeIndex = std::min(last, keyframeIndex + 1);
    }
}

void AttackScriptEditor::handleDialogKeys()
{
    const bool escape = input->isKeyPressed(sf::Keyboard::Escape);
    switch (dialog) {
    case DIALOG_NEW_SCRIPT:
        if (escape)
            dialog = DIALOG_NONE;
        else if (input->isKeyPressed(sf::Keyboard::Return))
            createAttackScript(scriptNameBuffer.data(), false);
        break;
    case DIALOG_NEW_SHAPE:
        if (escape) {
            dialog = DIALOG_NONE;
        } else if (input->isKeyPressed(sf::Keyboard::R) || input->isKeyPressed(sf::Keyboard::T)) {
            addShape(input->isKeyPressed(sf::Keyboard::R));
            dialog = DIALOG_NONE;
        }
        break;
    case DIALOG_NEW_WEAPON:
        if (escape)
            dialog = DIALOG_NONE;
        else if (input->isKeyPressed(sf::Keyboard::Return))
            createWeapon(weaponNameBuffer.data(), false);
        break;
    case DIALOG_DELETE:
        if (escape || input->isKeyPressed(sf::Keyboard::C)) {
            dialog = DIALOG_NONE;
        } else if (input->isKeyPressed(sf::Keyboard::D)) {
            deleteSelection();
            dialog = DIALOG_NONE;
        }
        break;
    default:
        // The effect, open and mode dialogs are worked with the mouse.
        break;
    }
}

void AttackScriptEditor::handleMouse(int button, int x, int y, bool pressed)
{
    if (button != 0 && button != 1)
        return;
    // Over the GUI the event is the GUI's, releases included.
    if (ImGuiSfml::hasPointer())
        return;
    // Before setRenderTarget has been called, the window itself serves to turn pixels into world
    // points.
    const sf::RenderTarget* target = renderTarget != nullptr ? renderTarget : window;
    const sf::Vector2f point = target->mapPixelToCoords({ x, y });
    // Pressing the right button cancels a running transform, or else starts a pan that lasts until
    // the release. While a transform runs, the panning flag is left alone.
    if (button == 1) {
        if (!transformOp)
            panning = pressed;
        if (pressed) {
            if (transformOp)
                cancelTransform();
            else
                panAnchor = point;
        }
        return;
    }
    if (!pressed)
        return;
    // The click that confirms a transform ends here, so it does not also change the selection.
    if (transformOp) {
        confirmTransform();
        return;
    }
    if (dialog != DIALOG_NONE || (!script && !weapon))
        return;
    pickAt(point, shiftHeld());
}

void AttackScriptEditor::handleWheel(float notches)
{
    zoom = std::clamp(zoom - ZOOM_PER_NOTCH * notches, MIN_ZOOM, MAX_ZOOM);
}

// ---- Playback ----

int AttackScriptEditor::keyframeDuration(std::size_t k) const
{
    if (!script || k >= script->keyframes.size())
        return 1;
    const Keyframe& frame = script->keyframes[k];
    // Without a weapon the keyframe's own count applies. With one, the weapon's step length is
    // scaled and the fraction dropped: 5 steps at a factor of 1.5 give 7.5, hence 7.
    if (!weapon)
        return frame.frames;
    const float steps = static_cast<float>(weapon->perFrameDuration) * frame.weaponDurationFactor;
    // Below one step (a factor of 0, a negative one, NaN) the keyframe lasts one step; the count is 16 bits.
    if (!(steps >= 1.f))
        return 1;
    // The limit is applied before the conversion, because converting a float too large for an int
    // is undefined.
    return steps >= 65535.f ? 65535 : static_cast<int>(steps);
}

// The counter runs from 0 to duration - 1 within a keyframe. With a duration of 3, the third call
// moves on to the next keyframe and starts again at 0. The caller must make sure that the script
// has a keyframe.
void AttackScriptEditor::advancePlayback()
{
    if (!script || paused)
        return;
    ++frameCounter;
    const int duration = keyframeDuration(static_cast<std::size_t>(keyframeIndex));
    if (frameCounter < duration)
        return;
    if (keyframeIndex + 1 < static_cast<int>(script->keyframes.size())) {
        frameCounter = 0;
        ++keyframeIndex;
    } else {
        // Playback rests on the last frame of the last keyframe.
        paused = true;
        frameCounter = duration - 1;
    }
}

void AttackScriptEditor::togglePlayback()
{
    if (!script)
        return;
    paused = !paused;
    const int last = static_cast<int>(script->keyframes.size()) - 1;
    // Playback that has come to rest at the very end starts over from the first keyframe; this
    // matches the duration - 1 that advancePlayback leaves behind. Anywhere else the current
    // keyframe stays, and merely begins again from its first step.
    if (keyframeIndex == last && frameCounter >= keyframeDuration(static_cast<std::size_t>(last)) - 1)
        keyframeIndex = 0;
    frameCounter = 0;
}

// ---- The working copies ----

Keyframe* AttackScriptEditor::currentKeyframe()
{
    if (!script || script->keyframes.empty())
        return nullptr;
    // Asking for the keyframe also pulls the stored index into range, which deleteCurrentKeyframe
    // and duplicateCurrentKeyframe rely on. The returned pointer goes into the vector and is no
    // longer valid once keyframes are inserted or erased.
    keyframeIndex = std::clamp(keyframeIndex, 0, static_cast<int>(script->keyframes.size()) - 1);
    return &script->keyframes[static_cast<std::size_t>(keyframeIndex)];
}

// Copies the working script and weapon into the database under their current names, replacing what
// was there. The working copies stay open, so later edits need another commit.
void AttackScriptEditor::commit()
{
    if (script)
        AttackScriptDatabase::attackScripts().insert_or_assign(scriptName, *script);
    if (weapon)
        AttackScriptDatabase::weaponPropertiesMap().insert_or_assign(weaponName, *weapon);
}

// Starts a script with one keyframe, or a copy of the open one, and does nothing if the name is
// taken. The new script enters the database only with a later commit.
void AttackScriptEditor::createAttackScript(const std::string& name, bool copy)
{
    if (AttackScriptDatabase::attackScriptExists(name))
        return;
    std::unique_ptr<AttackScript> aside;
    if (script) {
        // This must come before scriptName changes, or the old script's edits would be stored
        // under the new name.
        commit();
        aside = std::move(script);
    }
    scriptName = name;
    script = std::make_unique<AttackScript>(name);
    script->keyframes.emplace_back();
    script->keyframes.back().weilderSpriteFrame = 0;
    keyframeIndex = 0;
    frameCounter = 0;
    horizontalFlip = false;
    if (copy && aside && !aside->keyframes.empty())
        *script = *aside;
    loadWielderSprites();
    loadAimArmSprite();
    rebuildPreviewProjectile();
    // The assignment from the old script copied its name as well, so the new one is set again.
    script->name = name;
    dialog = DIALOG_NONE;
}

// Works like createAttackScript: the open weapon is committed under its old name first, and the
// name is set after the copy has overwritten it.
void AttackScriptEditor::createWeapon(const std::string& name, bool copy)
{
    if (AttackScriptDatabase::weaponExists(name))
        return;
    std::unique_ptr<WeaponProperties> aside;
    if (weapon) {
        commit();
        aside = std::move(weapon);
    }
    weaponName = name;
    weapon = std::make_unique<WeaponProperties>(name);
    if (copy && aside)
        *weapon = *aside;
    weapon->name = name;
    loadWeaponSprite();
    rebuildPreviewProjectile();
    dialog = DIALOG_NONE;
}

void AttackScriptEditor::openAttackScript(const std::string& name)
{
    // Committing before the lookup keeps the edits of the script being left, and reopening the
    // same script then brings back its edited state.
    commit();
    script.reset();
    script = std::make_unique<AttackScript>(AttackScriptDatabase::getAttackScript(name));
    // A script the editor shows always has a keyframe to stand on.
    if (script->keyframes.empty())
        script->keyframes.emplace_back();
    scriptName = name;
    // The position is carried over as far as the new script allows: index 7 in a script of 3
    // keyframes becomes 2. The counter comes second, since its limit is the duration of the
    // keyframe finally chosen.
    keyframeIndex = std::clamp(keyframeIndex, 0, static_cast<int>(script->keyframes.size()) - 1);
    frameCounter = std::min(frameCounter, keyframeDuration(static_cast<std::size_t>(keyframeIndex)) - 1);
    loadWielderSprites();
    loadAimArmSprite();
    rebuildPreviewProjectile();
    dialog = DIALOG_NONE;
}

void AttackScriptEditor::openWeapon(const std::string& name)
{
    commit();
    weapon.reset();
    weapon = std::make_unique<WeaponProperties>(AttackScriptDatabase::getWeaponProperties(name));
    weaponName = name;
    loadWeaponSprite();
    rebuildPreviewProjectile();
    // The selected indices could point at different items, or at none, in the newly opened weapon.
    selection.clear();
    dialog = DIALOG_NONE;
}

void AttackScriptEditor::closeAttackScript()
{
    // The commit must precede the reset, because it skips a script that is no longer there and the
    // edits would be lost.
    commit();
    script.reset();
    wielderSprite.reset();
    wielderOverlaySprite.reset();
    aimArmSprite.reset();
    rebuildPreviewProjectile();
}

void AttackScriptEditor::closeWeapon()
{
    commit();
    weapon.reset();
    weaponSprite.reset();
    rebuildPreviewProjectile();
}

void AttackScriptEditor::eraseAttackScript()
{
    AttackScriptDatabase::attackScripts().erase(scriptName);
    // The working copy has to go along with the database entry, or the next commit would insert
    // the script again.
    script.reset();
    wielderSprite.reset();
    wielderOverlaySprite.reset();
    aimArmSprite.reset();
    previewProjectile.reset();
}

void AttackScriptEditor::eraseWeapon()
{
    AttackScriptDatabase::weaponPropertiesMap().erase(weaponName);
    weapon.reset();
    weaponSprite.reset();
}

bool AttackScriptEditor::saveScripts()
{
    // Edits live only in the working copies until they are committed, so without this the save
    // would miss the latest ones.
    commit();
    return AttackScriptDatabase::saveScripts();
}

// ---- The keyframe list ----

void AttackScriptEditor::removeLastKeyframe()
{
    // The last remaining keyframe is never removed, so the index always has one to stand on.
    if (!script || script->keyframes.size() < 2)
        return;
    script->keyframes.pop_back();
    keyframeIndex = std::min(keyframeIndex, static_cast<int>(script->keyframes.size()) - 1);
}

void AttackScriptEditor::appendKeyframe()
{
    if (!script || script->keyframes.empty())
        return;
    Keyframe copy = script->keyframes.back();
    // The copy takes its own position as its sprite frame: added to 3 keyframes, it becomes index
    // 3 and shows frame 3. The step clamps that number if a sprite has fewer frames.
    copy.weilderSpriteFrame = static_cast<int>(script->keyframes.size());
    script->keyframes.push_back(std::move(copy));
    keyframeIndex = static_cast<int>(script->keyframes.size()) - 1;
}

void AttackScriptEditor::deleteCurrentKeyframe()
{
    if (!script || script->keyframes.size() < 2 || currentKeyframe() == nullptr)
        return;
    script->keyframes.erase(script->keyframes.begin() + keyframeIndex);
    // The index stays put, so the following keyframe moves into its place; after the last one is
    // deleted, it falls back to the new last.
    keyframeIndex = std::min(keyframeIndex, static_cast<int>(script->keyframes.size()) - 1);
}

void AttackScriptEditor::duplicateCurrentKeyframe()
{
    const Keyframe* frame = currentKeyframe();
    if (frame == nullptr)
        return;
    // The keyframe is copied out first because the insertion may move the vector's storage,
    // leaving the pointer dangling.
    const Keyframe copy = *frame;
    script->keyframes.insert(script->keyframes.begin() + keyframeIndex, copy);
    // The copy went in front, so the index moves on with the original: duplicating keyframe 1 puts
    // the copy at 1 and leaves the editor on 2.
    ++keyframeIndex;
}
