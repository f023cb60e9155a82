// The attack-script editor's GUI windows: the main menu bar, the dialogs and the property windows, rebuilt every
// step from the working copies (an edit writes back at once).
#include "editors/AttackScriptEditor.h"

#include "resources/gfx/Sprite.h"
#include "ui/ImGuiSfml.h"

#include <imgui.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

constexpr ImGuiWindowFlags DIALOG_FLAGS = ImGuiWindowFlags_AlwaysAutoResize;
constexpr ImGuiWindowFlags PANEL_FLAGS = ImGuiWindowFlags_AlwaysAutoResize;
constexpr ImGuiWindowFlags BAR_FLAGS = ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoTitleBar;
const ImVec2 WIDE_BUTTON(250.f, 30.f);

// Copies the text into a 256-byte buffer, cut to the 255 bytes it holds.
void fill(std::array<char, 256>& buffer, const std::string& text)
{
    // The minus one keeps a byte for the terminator: a text of 300 bytes gives n = 255, and the
    // zero goes into buffer[255], the last element.
    const std::size_t n = std::min(text.size(), buffer.size() - 1);
    std::memcpy(buffer.data(), text.data(), n);
    buffer[n] = '\0';
}

// A text field on a string: refilled from it every frame, written back when the text changes.
bool textField(const char* label, std::array<char, 256>& buffer, std::string& text)
{
    // Refilling on every frame does not disturb typing, because ImGui edits its own copy of the
    // text while the field is active. It also makes the field follow text that was changed
    // elsewhere, such as by opening another script.
    fill(buffer, text);
    if (!ImGui::InputText(label, buffer.data(), buffer.size()))
        return false;
    // The string is replaced only after an edit, so a text longer than the buffer stays whole
    // until the user changes it, and is then stored as the shortened text that was shown.
    text = buffer.data();
    return true;
}

// An integer edited through a float field and written back truncated.
template <class Int> bool intField(const char* label, Int& value, float speed, float min, float max)
{
    // A float holds whole numbers exactly up to 16777216, far above the largest limit of 65535
    // passed in this file. Callers that pass 0 for both min and max get a field without limits,
    // which is ImGui's convention.
    float shown = static_cast<float>(value);
    if (!ImGui::DragFloat(label, &shown, speed, min, max, "%.0f"))
        return false;
    // ImGui rounds a dragged value to the "%.0f" format and carries the remainder over to the next
    // frame itself, so slow speeds still work although shown restarts from the integer: at a speed
    // of 0.01 the value moves by one for about 100 pixels of dragging.
    value = static_cast<Int>(shown);
    return true;
}

// The two-column form of intField. Both numbers are written back when either changes; the
// untouched one goes to float and back and keeps its value.
template <class Int> bool intPair(const char* label, Int& a, Int& b, float speed, float min, float max)
{
    float shown[2] = { static_cast<float>(a), static_cast<float>(b) };
    if (!ImGui::DragFloat2(label, shown, speed, min, max, "%.0f"))
        return false;
    a = static_cast<Int>(shown[0]);
    b = static_cast<Int>(shown[1]);
    return true;
}

// Works on a plain array because DragFloat2 wants two adjacent floats, and assigns the vector only
// on a change. Callers use the result to reload what depends on the value.
bool floatPair(const char* label, sf::Vector2f& value, float speed, float min, float max)
{
    float shown[2] = { value.x, value.y };
    if (!ImGui::DragFloat2(label, shown, speed, min, max, "%.3f"))
        return false;
    value = { shown[0], shown[1] };
    return true;
}

// A bit of a flag set as a check box.
template <class Bits> bool flagBox(const char* label, Bits& bits, unsigned mask)
{
    // CheckboxFlags works on an unsigned, so narrower flag fields pass through this wider copy.
    // Only the bits in mask change: with bits 0x41, ticking mask 0x4 gives 0x45, and unticking 0x1
    // then gives 0x44.
    unsigned value = bits;
    if (!ImGui::CheckboxFlags(label, &value, mask))
        return false;
    bits = static_cast<Bits>(value);
    return true;
}

// A combo box over names, showing the name of value (the first name when the value has none); a choice sets the
// value of the chosen name.
bool nameCombo(const char* label, const std::vector<std::string>& names,
    const std::map<std::string, std::uint8_t>& values, std::uint8_t& value)
{
    // The pointer refers to text inside names, which must stay unchanged until the combo has been
    // drawn.
    const char* shown = names.empty() ? "" : names.front().c_str();
    // The lookup with at() throws when a name has no entry, so names and values must be kept in
    // step: a name added to the list needs its value in the map. If two names share a value, the
    // later one is shown.
    for (const std::string& name : names)
        if (values.at(name) == value)
            shown = name.c_str();
    bool changed = false;
    if (ImGui::BeginCombo(label, shown)) {
        for (const std::string& name : names) {
            const bool chosen = values.at(name) == value;
            if (ImGui::Selectable(name.c_str(), chosen)) {
                value = values.at(name);
                // Picking the entry that is already chosen also counts as a change, so callers may
                // run their follow-up work with an equal value.
                changed = true;
            }
            // Puts the keyboard focus and the scroll position on the current entry when the list
            // opens.
            if (chosen)
                ImGui::SetItemDefaultFocus();
        }
        ImGui::EndCombo();
    }
    return changed;
}

// Colours as bytes in the record, as fractions in the GUI (written back truncated).
bool colourField(const char* label, sf::Color& colour)
{
    float shown[3] = { colour.r / 255.f, colour.g / 255.f, colour.b / 255.f };
    if (!ImGui::ColorEdit3(label, shown, ImGuiColorEditFlags_NoAlpha))
        return false;
    // Truncation means that a fraction of 0.5, which is 127.5 as a byte, is stored as 127, while
    // 1.0 gives the full 255. Alpha is not edited and keeps its value.
    colour.r = static_cast<sf::Uint8>(shown[0] * 255.f);
    colour.g = static_cast<sf::Uint8>(shown[1] * 255.f);
    colour.b = static_cast<sf::Uint8>(shown[2] * 255.f);
    return true;
}

} // namespace

// ---- The menu bar ----

void AttackScriptEditor::drawMenuBar()
{
    // ImGui wants EndMainMenuBar only after a successful begin, unlike ordinary windows, whose End
    // is needed in either case.
    if (!ImGui::BeginMainMenuBar())
        return;
    // All items are greyed while a dialog is open, so the menu cannot swap one dialog for another
    // or close the script or weapon that the dialog refers to.
    const bool enabled = dialog == DIALOG_NONE;
    if (ImGui::MenuItem("(F1) New Attack", nullptr, false, enabled)) {
        dialog = DIALOG_NEW_SCRIPT;
        // Empties the name left over from the last time this dialog was used.
        scriptNameBuffer[0] = '\0';
    }
    ImGui::Separator();
    if (ImGui::MenuItem("(F2) New Weapon", nullptr, false, enabled)) {
        dialog = DIALOG_NEW_WEAPON;
        weaponNameBuffer[0] = '\0';
    }
    ImGui::Separator();
    if (ImGui::MenuItem("Open Attack", nullptr, false, enabled)) {
        // The names are copied once, when the item is picked, and the dialog lists this copy
        // instead of walking the database on each frame. Both open dialogs share the list and
        // chosenName, so each menu item must refill the two before it sets dialog.
        openDialogNames.clear();
        for (const auto& [name, record] : AttackScriptDatabase::attackScripts())
            openDialogNames.push_back(name);
        // Preselecting the first name lets OK work straight away. An empty chosenName stands for
        // an empty database, and the dialog's OK button checks for it.
        chosenName = openDialogNames.empty() ? std::string() : openDialogNames.front();
        dialog = DIALOG_OPEN_SCRIPT;
    }
    ImGui::Separator();
    if (ImGui::MenuItem("Open Weapon", nullptr, false, enabled)) {
        openDialogNames.clear();
        for (const auto& [name, record] : AttackScriptDatabase::weaponPropertiesMap())
            openDialogNames.push_back(name);
        chosenName = openDialogNames.empty() ? std::string() : openDialogNames.front();
        dialog = DIALOG_OPEN_WEAPON;
    }
    ImGui::Separator();
    if (ImGui::MenuItem("Save Scripts", nullptr, false, enabled))
        saveScripts();
    if (script) {
        ImGui::Separator();
        if (ImGui::MenuItem("Close Attack", nullptr, false, enabled))
            closeAttackScript();
    }
    if (weapon) {
        ImGui::Separator();
        if (ImGui::MenuItem("Close Weapon", nullptr, false, enabled))
            closeWeapon();
    }
    // script is tested afresh here instead of sharing the block above, so the item depends on the
    // state that Close Attack has left behind in this same frame. The weapon items do the same.
    if (script) {
        ImGui::Separator();
        if (ImGui::MenuItem("Erase Script", nullptr, false, enabled))
            eraseAttackScript();
    }
    if (weapon) {
        ImGui::Separator();
        if (ImGui::MenuItem("Erase Weapon", nullptr, false, enabled))
            eraseWeapon();
    }
    ImGui::EndMainMenuBar();
}

// ---- The dialogs ----

void AttackScriptEditor::drawDialog()
{
    // Draws the one dialog named by dialog and carries out its buttons. Each known case begins
    // exactly one window, which the shared End below closes; a button finishes the dialog by
    // setting dialog to DIALOG_NONE, directly or through the method it calls.
    if (dialog == DIALOG_NONE)
        return;
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const ImVec2 centre(display.x / 2.f, display.y / 2.f);
    const ImVec2 cursor(static_cast<float>(mousePixel.x), static_cast<float>(mousePixel.y));
    // True as long as shownDialog has not caught up with dialog. This function only reads
    // shownDialog, so its update has to happen elsewhere after the dialog's first frame.
    const bool opening = shownDialog != dialog;
    bool keep = true;
    const auto begin = [&](const char* title, bool atCursor) {
        if (atCursor) {
            // The position is forced only while opening. Forcing it on each frame would make the
            // dialog follow the mouse, and its buttons could not be reached.
            if (opening)
                ImGui::SetNextWindowPos(cursor, ImGuiCond_Always);
        } else {
            // Applies only when ImGui has no position for this window yet, so a dialog the user
            // has moved stays where it was put.
            ImGui::SetNextWindowPos(centre, ImGuiCond_FirstUseEver);
        }
        return ImGui::Begin(title, &keep, DIALOG_FLAGS);
    };
    // The handlers may change dialog in the middle of the switch. This copy keeps telling which
    // window was begun, and the open dialogs derive their titles and their action from it.
    const std::uint8_t current = dialog;
    switch (current) {
    case DIALOG_NEW_SCRIPT:
        if (begin("Create New Attack Script", false)) {
            ImGui::InputText("Script Name", scriptNameBuffer.data(), scriptNameBuffer.size());
            const std::string name = scriptNameBuffer.data();
            // The message only informs and does not disable the buttons; the typed name, even an
            // empty or existing one, goes to createAttackScript, which has to decide about it.
            // This case does not reset dialog itself, unlike the shape, effect and delete dialogs.
            if (AttackScriptDatabase::attackScriptExists(name))
                ImGui::Text("ERROR: an AttackScript already exists with this name!");
            if (ImGui::Button("OK", WIDE_BUTTON))
                createAttackScript(name, false);
            // The button is drawn only while a script is open, since there is nothing to copy
            // otherwise. The flag passed on is the only difference from OK.
            if (script && ImGui::Button("Copy Current Script", WIDE_BUTTON))
                createAttackScript(name, true);
        }
        break;
    case DIALOG_NEW_SHAPE:
        if (begin("Create", true)) {
            if (ImGui::Button("[R]ectangle")) {
                addShape(true);
                dialog = DIALOG_NONE;
            }
            if (ImGui::Button("[T]riangle")) {
                addShape(false);
                dialog = DIALOG_NONE;
            }
        }
        break;
    case DIALOG_NEW_WEAPON:
        if (begin("Create New Weapon", false)) {
            ImGui::InputText("Weapon Name", weaponNameBuffer.data(), weaponNameBuffer.size());
            const std::string name = weaponNameBuffer.data();
            if (AttackScriptDatabase::weaponExists(name))
                ImGui::Text("ERROR: a WeaponProperties already exists with this name!");
            if (ImGui::Button("OK", WIDE_BUTTON))
                createWeapon(name, false);
            if (weapon && ImGui::Button("Copy Current Weapon", WIDE_BUTTON))
                createWeapon(name, true);
        }
        break;
    case DIALOG_NEW_EFFECT:
        if (begin("New Effect", true)) {
            // Pairs each button with the cue type it adds. A new cue type gets its button by
            // adding a row here.
            const std::pair<const char*, EffectCueType> kinds[] = {
                { "Screen Shake", EffectCueType::SCREEN_SHAKE },
                { "Particles", EffectCueType::PARTICLES },
                { "Sound Effect", EffectCueType::SFX },
                { "Activate Wand", EffectCueType::ACTIVATE_WAND },
                { "Generate Shockwaves", EffectCueType::GENERATE_SHOCKWAVES },
            };
            for (const auto& [label, type] : kinds)
                if (ImGui::Button(label)) {
                    addEffectCue(type);
                    dialog = DIALOG_NONE;
                }
        }
        break;
    case DIALOG_OPEN_SCRIPT:
    case DIALOG_OPEN_WEAPON: {
        const bool scripts = current == DIALOG_OPEN_SCRIPT;
        if (begin(scripts ? "Open Attack" : "Open Weapon", false)) {
            if (ImGui::BeginCombo(scripts ? "attack name" : "weapon name", chosenName.c_str())) {
                for (const std::string& name : openDialogNames) {
                    const bool chosen = name == chosenName;
                    if (ImGui::Selectable(name.c_str(), chosen))
                        chosenName = name;
                    if (chosen)
                        ImGui::SetItemDefaultFocus();
                }
                ImGui::EndCombo();
            }
            // With an empty database there is nothing to open.
            if (ImGui::Button("OK", WIDE_BUTTON) && !chosenName.empty()) {
                // The name comes from the list copied when the dialog opened, so it is looked up
                // again before it is opened. If the entry is gone, OK does nothing and the dialog
                // stays.
                if (scripts && AttackScriptDatabase::attackScriptExists(chosenName))
                    openAttackScript(chosenName);
                else if (!scripts && AttackScriptDatabase::weaponExists(chosenName))
                    openWeapon(chosenName);
            }
        }
        break;
    }
    case DIALOG_DELETE:
        if (begin("You sure?", true)) {
            if (ImGui::Button("[D]o it", ImVec2(100.f, 0.f))) {
                deleteSelection();
                dialog = DIALOG_NONE;
            }
            if (ImGui::Button("[C]ancel", ImVec2(100.f, 0.f)))
                dialog = DIALOG_NONE;
        }
        break;
    case DIALOG_EDIT_MODE:
        if (begin("Edit Mode", true)) {
            // The loop number serves both as the index into the names and as the enum value, so
            // ATTACK_EDIT_MODE_NAMES must follow the order of AttackEditMode.
            for (int m = 0; m < ATTACK_EDIT_MODE_COUNT; ++m)
                if (ImGui::Button(ATTACK_EDIT_MODE_NAMES[m])) {
                    // switchMode may refuse the change and leave editMode alone; the dialog closes
                    // in both cases.
                    switchMode(static_cast<AttackEditMode>(m));
                    dialog = DIALOG_NONE;
                }
        }
        break;
    // A value without a dialog is reset. No window was begun on this path, so it has to return
    // before the End below.
    default:
        dialog = DIALOG_NONE;
        return;
    }
    // ImGui needs End after every Begin, even when Begin returned false for a collapsed window,
    // which is why it stands outside the cases.
    ImGui::End();
    // ImGui clears keep when the user clicks the title bar's close button, which cancels the
    // dialog without any action.
    if (!keep)
        dialog = DIALOG_NONE;
}

// Changes the edit mode, or silently keeps the old one when the change is not allowed: during a
// running transform, with nothing open, or while a GUI item is in use. Coming from KEYFRAME,
// vertex mode also needs exactly one selected shape, and aim mode needs a script that uses an aim
// origin.
void AttackScriptEditor::switchMode(AttackEditMode m)
{
    if (transformOp || (!script && !weapon) || ImGuiSfml::itemActive())
        return;
    if (editMode != AttackEditMode::KEYFRAME) {
        // While vertices were edited, selectedShape remembered the shape. Making it the selection
        // again lets the user return to the keyframe with the same shape marked.
        if (editMode == AttackEditMode::SHAPE_VERTICES)
            selection = { selectedShape };
        editMode = m;
        return;
    }
    switch (m) {
    case AttackEditMode::SHAPE_VERTICES: {
        const std::vector<AttackShape>* shapes = editedShapes();
        if (shapes == nullptr || shapes->empty() || selection.size() != 1)
            return;
        // The index must be saved before the selection is cleared. From here on the selection no
        // longer names the shape, only selectedShape does.
        selectedShape = selection[0];
        selection.clear();
        editMode = m;
        return;
    }
    case AttackEditMode::AIM:
        if (script && script->useAimOrigin)
            editMode = m;
        return;
    default:
        editMode = m;
        return;
    }
}

// Moves shape i by move places within the list and carries the single selection along, so the
// marked shape stays the same one. An index out of range is ignored.
void AttackScriptEditor::moveShape(int i, int move)
{
    std::vector<AttackShape>* shapes = editedShapes();
    if (shapes == nullptr || i < 0 || i >= static_cast<int>(shapes->size()))
        return;
    // Clamping turns a move past either end into a move onto the end itself: moving shape 0 up
    // gives t = 0 and changes nothing. The check above guarantees at least one shape, so the upper
    // limit is never below 0.
    const int t = std::clamp(i + move, 0, static_cast<int>(shapes->size()) - 1);
    // The moved shape takes its index along, and the shapes it jumps over shift by one the other
    // way. With i = 1 and t = 2, a selected 1 becomes 2, a selected 2 becomes 1, and a selected 0
    // stays.
    if (selection.size() == 1) {
        int& u = selection[0];
        if (u == i)
            u = t;
        else if (u > i && t >= u)
            u -= 1;
        else if (u < i && u >= t)
            u += 1;
    }
    // Keyframes may hold different numbers of shapes. One that lacks either position is left as it
    // is: with i = 1 and t = 2, a keyframe of two shapes is skipped.
    const auto reorder = [&](std::vector<AttackShape>& list) {
        if (i >= static_cast<int>(list.size()) || t >= static_cast<int>(list.size()))
            return;
        // The shape is taken out before the insert, so t is its final index in both directions.
        // For A, B, C with i = 0 and t = 2, erasing leaves B, C, and inserting at 2, now the end,
        // gives B, C, A.
        AttackShape taken = std::move(list[static_cast<std::size_t>(i)]);
        list.erase(list.begin() + i);
        list.insert(list.begin() + t, std::move(taken));
    };
    // An open weapon takes precedence, and the script is then left alone. The loop below relies on
    // editedShapes returning null when neither is open.
    if (weapon) {
        reorder(weapon->shapes);
        return;
    }
    // The order changes in every keyframe, not only the current one, because edit syncing in
    // drawShapesWindow treats equal indices as the same shape.
    for (Keyframe& frame : script->keyframes)
        reorder(frame.shapes);
}

// ---- The property windows ----

void AttackScriptEditor::drawPropertyWindows()
{
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const float w = display.x;
    const float h = display.y;
    // While a dialog is open the windows are still drawn, but their fields are disabled, so the
    // working copies cannot change beneath it.
    const bool locked = dialog != DIALOG_NONE;

    if (script) {
        AttackScript& s = *script;
        ImGui::SetNextWindowPos(ImVec2(0.f, 20.f), ImGuiCond_FirstUseEver);
        if (ImGui::Begin("Attack Script Properties", nullptr, PANEL_FLAGS)) {
            ImGui::BeginDisabled(locked);
            // InputText reports each edit, so the loaders also run for half-typed names. The size
            // and anchor fields below therefore depend on whether a sprite is present.
            if (textField("Weilder Sprite", wielderSpriteBuffer, s.weilderSpriteName)) {
                loadWielderSprites();
                loadAimArmSprite();
            }
            if (wielderSprite) {
                if (intPair("Sprite Dimensions", s.weilderSpriteWidth, s.weilderSpriteHeight, 1.f, 0.f, 0.f))
                    loadWielderSprites();
                if (floatPair("Anchor", s.weilderAnchor, 0.001f, 0.f, 1.f))
                    loadWielderSprites();
                // This angle belongs to the editor, not to the script record, so changing it
                // affects the preview without altering the attack.
                if (ImGui::DragFloat("Preview Wielder Rot", &previewWielderRotation, 0.5f, 0.f, 0.f, "%.3f"))
                    loadWielderSprites();
            }
            if (textField("Weilder Sprite Overlay", overlaySpriteBuffer, s.weilderOverlaySpriteName))
                loadWielderSprites();
            // The test for the sprite comes first, so without an overlay sprite the size field is
            // not even drawn.
            if (wielderOverlaySprite
                && intPair("Sprite Overlay Dimensions", s.weilderOverlaySpriteWidth, s.weilderOverlaySpriteHeight, 1.f,
                    0.f, 0.f))
                loadWielderSprites();
            ImGui::Checkbox("Use After Images", &s.useAfterImages);
            ImGui::Checkbox("Use Keyframe Aim Origin", &s.useAimOrigin);
            ImGui::Checkbox("Manual Attack Step", &s.manualAttackStep);
            ImGui::Checkbox("Manual Attack Stop", &s.manualAttackStop);
            ImGui::Checkbox("Overhead Swing", &s.isOverheadSwing);
            // Read after the check boxes, so ticking the aim origin brings up this section in the
            // same frame. Unticking it only hides the fields; their values stay in the script.
            if (s.useAimOrigin) {
                ImGui::Separator();
                if (textField("Aim Arm Sprite", aimArmSpriteBuffer, s.aimArmSpriteName))
                    loadAimArmSprite();
                if (aimArmSprite) {
                    if (intPair("Aim Arm Dimensions", s.aimArmSpriteWidth, s.aimArmSpriteHeight, 1.f, 0.f, 0.f))
                        loadAimArmSprite();
                    if (floatPair("Aim Arm Anchor", s.aimArmAnchor, 0.001f, 0.f, 1.f))
                        loadAimArmSprite();
                }
                ImGui::DragFloat("Preview Aim Degrees", &previewAimDegrees, 0.1f, -180.f, 180.f, "%.3f");
                if (intField("Default Projectile", s.defaultProjectileType, 0.05f, -1.f, 44.f))
                    rebuildPreviewProjectile();
                intField("Bow Draw Frames", s.bowDrawFrames, 0.05f, 0.f, 255.f);
                ImGui::Checkbox("Projectile Reloading", &s.requireProjectileReloadAnimation);
                ImGui::Checkbox("Maintain Projectile Velocity", &s.maintainProjectileVelocity);
                ImGui::Checkbox("Render Proj. After Aim Arm", &s.renderProjectileAfterAimArm);
                ImGui::Checkbox("Use Separate Ammo", &s.useSeparateAmmo);
            }
            ImGui::EndDisabled();
        }
        ImGui::End();

        // The pointer is only good until the keyframe list changes. The buttons that add and
        // remove keyframes come later, in the timeline, after its last use here, and drawCueWindow
        // fetches its own.
        Keyframe* frame = currentKeyframe();
        // The last argument is the pivot: (1, 0) places the window's top right corner at the given
        // point, so on a display 1280 wide the right edge starts at x = 980.
        ImGui::SetNextWindowPos(ImVec2(w - 300.f, 20.f), ImGuiCond_FirstUseEver, ImVec2(1.f, 0.f));
        if (frame != nullptr && ImGui::Begin("Key-Frame Properties", nullptr, PANEL_FLAGS)) {
            ImGui::BeginDisabled(locked);
            // With syncKeyframeEdits a changed field goes into every keyframe at once.
            const auto sync = [&](bool changed, const std::function<void(Keyframe&, const Keyframe&)>& copy) {
                if (!changed || !syncKeyframeEdits)
                    return;
                // The edited keyframe is itself in the list being written, so the values are read
                // from a copy that the loop cannot touch.
                const Keyframe source = *frame;
                for (Keyframe& other : s.keyframes)
                    copy(other, source);
            };
            // The widget is an argument, so it is drawn whether or not syncing is on. Each copy
            // function carries one field: setting Frames to 12 here gives every keyframe 12 frames
            // but leaves their differing origins alone.
            sync(intField("Frames", frame->frames, 0.01f, 1.f, 65535.f),
                [](Keyframe& to, const Keyframe& from) { to.frames = from.frames; });
            sync(intField("sprite frame", frame->weilderSpriteFrame, 0.01f, 0.f, 65535.f),
                [](Keyframe& to, const Keyframe& from) { to.weilderSpriteFrame = from.weilderSpriteFrame; });
            sync(floatPair("Origin", frame->origin, 1.f, 0.f, 0.f),
                [](Keyframe& to, const Keyframe& from) { to.origin = from.origin; });
            sync(ImGui::DragFloat("Rotation", &frame->originDegrees, 1.f, -180.f, 180.f, "%.3f"),
                [](Keyframe& to, const Keyframe& from) { to.originDegrees = from.originDegrees; });
            sync(ImGui::DragFloat("Weapon Duration Factor", &frame->weaponDurationFactor, 0.01f, 0.f, 0.f, "%.3f"),
                [](Keyframe& to, const Keyframe& from) { to.weaponDurationFactor = from.weaponDurationFactor; });
            sync(floatPair("Weapon GFX Scale", frame->weaponGfxScale, 0.1f, 0.f, 0.f),
                [](Keyframe& to, const Keyframe& from) { to.weaponGfxScale = from.weaponGfxScale; });
            sync(ImGui::Checkbox("Enabled", &frame->enabled),
                [](Keyframe& to, const Keyframe& from) { to.enabled = from.enabled; });
            sync(ImGui::Checkbox("Is Charge Frame", &frame->isChargeFrame),
                [](Keyframe& to, const Keyframe& from) { to.isChargeFrame = from.isChargeFrame; });
            if (s.useAimOrigin) {
                ImGui::Separator();
                sync(floatPair("Aim Origin", frame->aimOrigin, 0.1f, 0.f, 0.f),
                    [](Keyframe& to, const Keyframe& from) { to.aimOrigin = from.aimOrigin; });
                sync(floatPair("Projectile Origin", frame->projectileMid, 0.1f, 0.f, 0.f),
                    [](Keyframe& to, const Keyframe& from) { to.projectileMid = from.projectileMid; });
                sync(ImGui::Checkbox("Release Projectiles", &frame->releaseProjectiles),
                    [](Keyframe& to, const Keyframe& from) { to.releaseProjectiles = from.releaseProjectiles; });
            }
            ImGui::EndDisabled();
            ImGui::End();
        } else if (frame != nullptr) {
            // Reached when Begin returned false, where ImGui still needs End. With a null frame
            // the short circuit skipped Begin, so End must be skipped as well.
            ImGui::End();
        }

        // The pivot (0, 1) pins the bottom left corner, and setting it on each frame keeps the bar
        // 5 pixels from the edges when the display or the bar changes size.
        ImGui::SetNextWindowPos(ImVec2(5.f, h - 5.f), ImGuiCond_Always, ImVec2(0.f, 1.f));
        if (ImGui::Begin("Timeline", nullptr, BAR_FLAGS)) {
            ImGui::BeginDisabled(locked);
            ImGui::Checkbox("Sync Keyframe Edits", &syncKeyframeEdits);
            ImGui::Checkbox("Horizontal Flip", &horizontalFlip);
            colourField("background", backgroundColor);
            // An open script must have at least one keyframe. With none, last would be -1 and the
            // clamp below would get a range whose upper limit lies under its lower one.
            const int last = static_cast<int>(s.keyframes.size()) - 1;
            ImGui::SliderInt("Key-Frames", &keyframeIndex, 0, last, "%d");
            // ImGui sliders also accept typed numbers, which can lie outside the range, so the
            // index is limited before it is used.
            keyframeIndex = std::clamp(keyframeIndex, 0, last);
            ImGui::SameLine();
            if (ImGui::Button("-", ImVec2(16.f, 16.f)))
                removeLastKeyframe();
            ImGui::SameLine();
            if (ImGui::Button("+", ImVec2(16.f, 16.f)))
                appendKeyframe();
            // Read after the two buttons, so the keyframe list is taken as they left it. A
            // keyframe lasting 10 frames gives the slider 0 to 9.
            const int lastFrame = keyframeDuration(static_cast<std::size_t>(keyframeIndex)) - 1;
            ImGui::SliderInt("Frame", &frameCounter, 0, lastFrame, "%d");
            // A duration of 0 makes lastFrame -1; the max keeps the clamp's range valid, and the
            // counter then rests at 0.
            frameCounter = std::clamp(frameCounter, 0, std::max(0, lastFrame));
            ImGui::SameLine();
            if (ImGui::Button(paused ? "Play" : "Pause", ImVec2(50.f, 20.f)))
                togglePlayback();
            ImGui::EndDisabled();
        }
        ImGui::End();
    }

    // Independent of the script block, so both sets of windows appear when a script and a weapon
    // are open together.
    if (weapon) {
        WeaponProperties& p = *weapon;
        ImGui::SetNextWindowPos(ImVec2(w - 300.f, h / 2.f), ImGuiCond_FirstUseEver, ImVec2(1.f, 0.f));
        if (ImGui::Begin("Weapon Properties", nullptr, PANEL_FLAGS)) {
            ImGui::BeginDisabled(locked);
            if (textField("Sprite", weaponSpriteBuffer, p.spriteSheetName))
                loadWeaponSprite();
            if (intField("Sprite Frame", p.spriteFrame, 0.1f, 0.f, 0.f))
                loadWeaponSprite();
            if (intPair("Sprite Dims", p.spriteWidth, p.spriteHeight, 1.f, 0.f, 0.f))
                loadWeaponSprite();
            if (floatPair("Sprite Anchor", p.spriteAnchor, 0.01f, 0.f, 1.f))
                loadWeaponSprite();
            intField("Per Frame Duration", p.perFrameDuration, 0.01f, 0.f, 255.f);
            // The masks are the bits stored in typeFlags, listed in display order rather than bit
            // order. The bits are independent, so one weapon can have several types. The wand and
            // rod sections below test 0x4 and 0x20 from this table and must change with it.
            const std::pair<const char*, unsigned> types[] = { { "Is Sword", 0x1 }, { "Is Dagger", 0x2 },
                { "Is CQC", 0x40 }, { "Is Wand", 0x4 }, { "Is Bow", 0x8 }, { "Is X-Bow", 0x10 }, { "Is Rod", 0x20 },
                { "Is Club", 0x80 }, { "Is Flail", 0x100 } };
            for (const auto& [label, mask] : types)
                flagBox(label, p.typeFlags, mask);
            ImGui::Checkbox("Heavy", &p.heavy);
            // Tested after the boxes were drawn, so ticking Is Wand shows the section in the same
            // frame. Unticking hides it but leaves wandTypeFlags as they were; the rod section
            // works the same way.
            if ((p.typeFlags & 0x4) != 0) {
                ImGui::Separator();
                const std::pair<const char*, unsigned> wands[]
                    = { { "wand type magic", 0x1 }, { "wand type fire", 0x2 }, { "wand type ice", 0x4 },
                          { "wand type elec", 0x8 }, { "wand type poison", 0x10 } };
                for (const auto& [label, mask] : wands)
                    flagBox(label, p.wandTypeFlags, mask);
                ImGui::Separator();
            }
            if ((p.typeFlags & 0x20) != 0) {
                ImGui::Separator();
                const std::pair<const char*, unsigned> rods[]
                    = { { "rod type magic", 0x1 }, { "rod type spacer", 0x2 }, { "rod type wave", 0x4 } };
                for (const auto& [label, mask] : rods)
                    flagBox(label, p.rodTypeFlags, mask);
                ImGui::Separator();
            }
            intField("Projectile Dmg Min", p.projectileDamageMin, 0.01f, 0.f, 0.f);
            intField("Projectile Dmg Max", p.projectileDamageMax, 0.01f, 0.f, 0.f);
            ImGui::DragFloat("Projectile Knockback", &p.projectileKnockback, 0.01f, 0.f, 0.f, "%.3f");
            ImGui::DragFloat("Projectile Velocity", &p.projectileVelocity, 0.01f, 0.f, 0.f, "%.3f");
            if (intField("Default Projectile", p.defaultProjectileType, 0.05f, -1.f, 44.f))
                rebuildPreviewProjectile();
            ImGui::EndDisabled();
        }
        ImGui::End();
    }

    drawShapesWindow(h, locked);
    drawCueWindow(h, locked);

    ImGui::SetNextWindowPos(ImVec2(w - 5.f, h - 5.f), ImGuiCond_Always, ImVec2(1.f, 1.f));
    if (ImGui::Begin("AttackScript Info", nullptr, BAR_FLAGS)) {
        // The fixed size keeps the bar from growing and shrinking as names and lines come and go.
        // EndChild is needed whatever BeginChild returns.
        ImGui::BeginChild("infoChild1", ImVec2(350.f, 86.f), true);
        if (script)
            ImGui::Text("Attack Name: %s", scriptName.c_str());
        if (weapon)
            ImGui::Text("Weapon Name: %s", weaponName.c_str());
        // The action's enum value is the index into the names, so TRANSFORM_ACTION_NAMES must keep
        // the enum's order.
        if (transformOp)
            ImGui::Text("Edit Action: %s", TRANSFORM_ACTION_NAMES[static_cast<int>(transformOp->action)]);
        ImGui::Text("Edit Mode: %s", ATTACK_EDIT_MODE_NAMES[static_cast<int>(editMode)]);
        ImGui::EndChild();
    }
    ImGui::End();
}

// Lists the shapes of the weapon or keyframe being edited, with buttons to reorder them, and below
// them the fields of the single selected shape. A button press is only noted in pressed and move,
// and carried out once everything is drawn.
void AttackScriptEditor::drawShapesWindow(float h, bool locked)
{
    std::vector<AttackShape>* shapes = editedShapes();
    if (shapes == nullptr || shapes->empty())
        return;
    ImGui::SetNextWindowPos(ImVec2(0.f, h / 2.f), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Attack Shapes", nullptr, PANEL_FLAGS)) {
        ImGui::BeginDisabled(locked);
        ImGui::Text("Shape Priority");
        // In other modes the selection can hold something else, such as cue indices in EFFECT_CUE,
        // so shapes are marked and edited only in KEYFRAME mode.
        const bool picking = editMode == AttackEditMode::KEYFRAME;
        int pressed = -1;
        int move = 0;
        for (std::size_t i = 0; i < shapes->size(); ++i) {
            // The arrow buttons have the same labels in every row. ImGui derives an item's
            // identity from its label, so the row number is needed to tell them apart.
            ImGui::PushID(static_cast<int>(i));
            // Decided once for the row, so the colour push and its pop below always match.
            const bool marked = picking && selection.size() == 1 && selection[0] == static_cast<int>(i);
            if (marked)
                ImGui::PushStyleColor(ImGuiCol_Text, static_cast<ImVec4>(ImColor::HSV(0.6f, 0.6f, 1.0f)));
            // The number shown is the shape's vertex count, not its index.
            ImGui::Text("[%i]", static_cast<int>((*shapes)[i].vertices.size()));
            ImGui::SameLine();
            if (ImGui::Button("/\\")) {
                pressed = static_cast<int>(i);
                move = -1;
            }
            ImGui::SameLine();
            if (ImGui::Button("\\/")) {
                pressed = static_cast<int>(i);
                move = 1;
            }
            if (marked)
                ImGui::PopStyleColor();
            ImGui::PopID();
        }
        // The index is checked against the current list, which can be shorter than the one the
        // selection was made in.
        if (picking && selection.size() == 1 && selection[0] >= 0 && selection[0] < static_cast<int>(shapes->size())) {
            const int index = selection[0];
            AttackShape& shape = (*shapes)[static_cast<std::size_t>(index)];
            ImGui::Separator();
            ImGui::Text("Selected Shape");
            // Each field copies itself alone into the same shape of every keyframe (syncKeyframeEdits).
            const auto sync = [&](bool changed, const std::function<void(AttackShape&, const AttackShape&)>& copy) {
                // With a weapon open the shape belongs to the weapon, so it must not be copied
                // into the keyframes even if a script is open too.
                if (!changed || weapon || !syncKeyframeEdits || !script)
                    return;
                // The shape itself lies in one of the keyframes written below, hence the copy.
                const AttackShape source = shape;
                for (Keyframe& frame : script->keyframes)
                    if (index < static_cast<int>(frame.shapes.size()))
                        copy(frame.shapes[static_cast<std::size_t>(index)], source);
            };
            if (!weapon)
                sync(ImGui::Checkbox("Enabled", &shape.enabled),
                    [](AttackShape& to, const AttackShape& from) { to.enabled = from.enabled; });
            // The pair counts as one field: changing only the minimum also copies this shape's
            // maximum to the other keyframes.
            sync(intPair("Damage", shape.damageMin, shape.damageMax, 0.01f, 0.f, 0.f),
                [](AttackShape& to, const AttackShape& from) {
                    to.damageMin = from.damageMin;
                    to.damageMax = from.damageMax;
                });
            sync(ImGui::DragFloat("Knockback", &shape.knockback, 0.01f, 0.f, 0.f, "%.3f"),
                [](AttackShape& to, const AttackShape& from) { to.knockback = from.knockback; });
            sync(intField("Stun Duration", shape.stunDuration, 0.01f, 0.f, 65535.f),
                [](AttackShape& to, const AttackShape& from) { to.stunDuration = from.stunDuration; });
            // nameCombo works on bytes, so the enum goes through a local byte and is cast back
            // only after a choice.
            std::uint8_t sound = static_cast<std::uint8_t>(shape.defaultHitSound);
            const bool soundChanged = nameCombo("default hit sound", hitSoundNames, hitSoundValues, sound);
            // The new sound must be in the shape before sync runs, since sync copies from the
            // shape and not from the local byte.
            if (soundChanged)
                shape.defaultHitSound = static_cast<HitSound>(sound);
            sync(soundChanged,
                [](AttackShape& to, const AttackShape& from) { to.defaultHitSound = from.defaultHitSound; });
        }
        ImGui::EndDisabled();
        // Done last because reordering changes which shape the reference above stands for. While a
        // dialog is open the disabled buttons cannot be pressed, so pressed stays -1.
        if (pressed >= 0)
            moveShape(pressed, move);
    }
    ImGui::End();
}

// Shows the fields of one effect cue of the current keyframe. Here the selection holds cue
// indices, so the window needs EFFECT_CUE mode, exactly one selected entry and an index within the
// list.
void AttackScriptEditor::drawCueWindow(float h, bool locked)
{
    Keyframe* frame = currentKeyframe();
    if (frame == nullptr || editMode != AttackEditMode::EFFECT_CUE || selection.size() != 1 || selection[0] < 0
        || selection[0] >= static_cast<int>(frame->effectCues.size()))
        return;
    EffectCue& cue = frame->effectCues[static_cast<std::size_t>(selection[0])];
    ImGui::SetNextWindowPos(ImVec2(0.f, 0.75f * h), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Effect Cue", nullptr, PANEL_FLAGS)) {
        ImGui::BeginDisabled(locked);
        std::uint8_t type = static_cast<std::uint8_t>(cue.type);
        // The switch below reads cue.type afterwards, so the fields of a newly chosen type appear
        // in the same frame. Values belonging to the old type stay in the cue.
        if (nameCombo("type", cueTypeNames, cueTypeValues, type))
            cue.type = static_cast<EffectCueType>(type);
        ImGui::Checkbox("Execute on Weapon StopSwing", &cue.onlyExecuteOnWeaponStopSwing);
        ImGui::Checkbox("Execute on Weapon Reload", &cue.onlyExecuteOnWeaponReload);
        // Start and duration are offered only when neither box above is ticked. Ticking one hides
        // them but keeps their values.
        if (!cue.onlyExecuteOnWeaponStopSwing && !cue.onlyExecuteOnWeaponReload) {
            ImGui::Checkbox("Begin At Keyframe Start", &cue.beginAtFrameStart);
            intField("Frame Duration", cue.frameDuration, 0.1f, 0.f, 255.f);
        }
        float position[2] = { cue.position.x, cue.position.y };
        if (ImGui::DragFloat2("position", position, 0.01f, 0.f, 0.f, "%.3f"))
            cue.position = { position[0], position[1] };
        switch (cue.type) {
        case EffectCueType::PARTICLES: {
            intField("particle type", cue.particleType, 0.1f, 0.f, 255.f);
            float box[2] = { cue.aabb.x, cue.aabb.y };
            if (ImGui::DragFloat2("AABB", box, 0.01f, 0.f, 0.f, "%.3f"))
                cue.aabb = { box[0], box[1] };
            intField("particle count", cue.particleCount, 0.1f, 0.f, 255.f);
            intField("particle bits", cue.particleBits, 0.1f, 0.f, 0.f);
            break;
        }
        case EffectCueType::SFX: {
            // A fresh buffer on each frame is enough, since textField fills it from the cue and
            // ImGui keeps the running edit itself.
            std::array<char, 256> buffer {};
            textField("File Name", buffer, cue.sfxFilename);
            break;
        }
        case EffectCueType::SCREEN_SHAKE:
            ImGui::DragFloat("radius", &cue.radius, 0.01f, 0.f, 0.f, "%.3f");
            ImGui::DragFloat("amount", &cue.shakeAmount, 0.01f, 0.f, 0.f, "%.3f");
            intField("frame time", cue.shakeTime, 0.1f, 0.f, 255.f);
            break;
        // The remaining types, such as ACTIVATE_WAND, have no fields beyond the common ones above.
        default:
            break;
        }
        ImGui::EndDisabled();
    }
    ImGui::End();
}
