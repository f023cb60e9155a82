// The attack-script editor as a developer works it, by keys and mouse through the real Client and its GUI: with the
// developer switch, Shift+Tilde over the start camp opens the editor; the knight's sword attack ("player-stab" with
// the "sword") is opened from the menu, one keyframe is grabbed and the sword's hit shape scaled, the playback
// shows the keyframe in its new place, "Save Scripts" writes attacks.json, and a knight of a new start (the file
// read again) swings with the edited keyframe. Each pass runs as the main loop runs it: the GUI's frame, the step,
// the frame with the GUI over it. With TARNVEL_SCREENSHOTS naming a folder the pictures are saved there.
#include "support/GuiOverGame.h"
#include "support/KnightKeysFixture.h"
#include "support/WindowPictures.h"

#include "combat/AttackJson.h"
#include "combat/AttackScriptDatabase.h"
#include "combat/Weapon.h"
#include "editors/AttackScriptEditor.h"
#include "input/InputBind.h"
#include "player/PlayerClass.h"
#include "ui/ImGuiSfml.h"

#include <SFML/Graphics/Texture.hpp>
#include <SFML/Window/Event.hpp>
#include <SFML/Window/Keyboard.hpp>
#include <SFML/Window/Mouse.hpp>

#include <imgui.h>
#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

namespace {

class AttackScriptEditorKeysWindowTest : public KnightKeysFixture {
protected:
    void SetUp() override
    {
        KnightKeysFixture::SetUp();
        if (IsSkipped())
            return;
        Stats::setInteger("started_tutorial", 1);
        ASSERT_TRUE(ImGuiSfml::init(window));
    }
    void TearDown() override
    {
        ImGuiSfml::shutdown();
        KnightKeysFixture::TearDown();
    }

    // The Client as the game makes it when started with the developer switch.
    void startClient()
    {
        client.reset();
        const char* const args[] = { "tarnvel", "--debug-keys" };
        makeClient(2, args);
        client->resized();
    }
    AttackScriptEditor& editor() const { return *client->attackScriptEditor; }

    // One pass of the main loop: the window's events (the GUI binding sees them), the GUI's frame, one step, and,
    // when drawn, the frame with the GUI over it. A named pass gives its picture.
    sf::Image pass(bool drawn = true, const std::string& name = "")
    {
        sf::Event event;
        while (window.pollEvent(event))
            ImGuiSfml::processEvent(event);
        ImGuiSfml::update(window, sf::seconds(1.f / 60.f));
        client->update();
        sf::Image image;
        if (drawn) {
            window.clear(sf::Color::Black);
            client->draw(16666.f, 1.0f);
            window.resetGLStates();
        }
        ImGuiSfml::render(window);
        if (!name.empty())
            image = windowPicture(window, name);
        else
            window.display();
        return image;
    }
    void passes(int count)
    {
        for (int i = 0; i < count; ++i)
            pass();
    }
    // Keys held for one pass, then let go for one.
    void tapKeys(std::initializer_list<sf::Keyboard::Key> held)
    {
        for (sf::Keyboard::Key key : held)
            keys.set(static_cast<std::size_t>(key));
        pass();
        for (sf::Keyboard::Key key : held)
            keys.reset(static_cast<std::size_t>(key));
        pass();
    }
    // The pointer moved to the pixel, one pass there.
    void hoverAt(sf::Vector2i pixel)
    {
        sf::Mouse::setPosition(pixel, window);
        pass(false);
    }
    // The pointer moved to the pixel and resting there for a second pass (the GUI then knows what it left).
    void pointAt(sf::Vector2i pixel)
    {
        hoverAt(pixel);
        pass(false);
    }
    // A button pressed and let go at the pointer, each as the main loop hands it on: to the GUI, then the Client.
    void sendButton(sf::Mouse::Button button, bool pressed)
    {
        sendPointerButton(*client, button, sf::Mouse::getPosition(window), pressed);
        pass();
    }
    void clickButton(sf::Mouse::Button button)
    {
        sendButton(button, true);
        sendButton(button, false);
    }
    void wheel(float notches)
    {
        sf::Event event {};
        event.type = sf::Event::MouseWheelScrolled;
        event.mouseWheelScroll.wheel = sf::Mouse::VerticalWheel;
        event.mouseWheelScroll.delta = notches;
        ImGuiSfml::processEvent(event);
        pass(false);
    }

    // Moves the pointer over the GUI window's rectangle, row by row, until the GUI reports the item under it;
    // true with the pointer left there.
    bool pointAtItem(const char* windowName, const std::function<ImGuiID(ImGuiWindow&)>& idOf, int dx, int dy)
    {
        ImGuiWindow* found = ImGui::FindWindowByName(windowName);
        if (found == nullptr)
            return false;
        const ImGuiID wanted = idOf(*found);
        const ImRect rect = found->Rect();
        for (float y = rect.Min.y + 3.f; y < rect.Max.y; y += static_cast<float>(dy))
            for (float x = rect.Min.x + 3.f; x < rect.Max.x; x += static_cast<float>(dx)) {
                hoverAt({ static_cast<int>(x), static_cast<int>(y) });
                if (GImGui->HoveredId == wanted)
                    return true;
            }
        return false;
    }
    // An entry of the main menu bar (its items carry the bar's own identity).
    bool clickMenu(const char* label)
    {
        const auto id = [label](ImGuiWindow& bar) { return ImHashStr(label, 0, ImHashStr("##menubar", 0, bar.ID)); };
        if (!pointAtItem("##MainMenuBar", id, 8, 100))
            return false;
        clickButton(sf::Mouse::Left);
        return true;
    }
    bool clickItem(const char* windowName, const char* label)
    {
        if (!pointAtItem(
                windowName, [label](ImGuiWindow& w) { return w.GetID(label); }, 12, 8))
            return false;
        clickButton(sf::Mouse::Left);
        return true;
    }
    // The Open dialog's combo box opened, the entry found in its list (the wheel turning the list down), chosen,
    // then "OK".
    bool openFromDialog(const char* windowName, const char* comboLabel, const char* entry)
    {
        if (!clickItem(windowName, comboLabel))
            return false;
        for (int turn = 0; turn < 20; ++turn) {
            ImGuiWindow* list = ImGui::FindWindowByName("##Combo_00");
            if (list == nullptr)
                return false;
            if (pointAtItem(
                    "##Combo_00", [entry](ImGuiWindow& w) { return w.GetID(entry); }, 1000, 8)) {
                clickButton(sf::Mouse::Left);
                return clickItem(windowName, "OK");
            }
            pointAt({ static_cast<int>(list->Pos.x + 20.f), static_cast<int>(list->Pos.y + 20.f) });
            wheel(-1.f);
        }
        return false;
    }

    // The window pixel of a preview point.
    sf::Vector2i pixelOf(sf::Vector2f point) const { return window.mapCoordsToPixel(point, editor().view); }
    // Whether the pixel lies in no GUI window.
    static bool overPreview(sf::Vector2i pixel)
    {
        for (ImGuiWindow* w : GImGui->Windows)
            if (w->WasActive && !w->Hidden
                && w->Rect().Contains(ImVec2(static_cast<float>(pixel.x), static_cast<float>(pixel.y))))
                return false;
        return true;
    }

    // Pixels of the picture that differ from the other picture, within the rectangle; and their centre.
    static int changedPixels(const sf::Image& a, const sf::Image& b, sf::IntRect rect, sf::Vector2f* centre = nullptr)
    {
        int n = 0;
        sf::Vector2f sum;
        for (int y = rect.top; y < rect.top + rect.height; ++y)
            for (int x = rect.left; x < rect.left + rect.width; ++x) {
                const sf::Color p = a.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y));
                const sf::Color q = b.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y));
                if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 30) {
                    ++n;
                    sum += sf::Vector2f(static_cast<float>(x), static_cast<float>(y));
                }
            }
        if (centre != nullptr && n > 0)
            *centre = sum / static_cast<float>(n);
        return n;
    }
};

TEST_F(AttackScriptEditorKeysWindowTest, AKeyframeEditedAndSavedIsTheOneANewKnightSwingsWith)
{
    // An ordinary start: Shift+Tilde in the camp does nothing.
    client->newGame({ CLASS_KNIGHT, 7, 7, 7 }, { 0, 0, 0, 0 });
    client->titleScreenOpen = false;
    advance(30);
    ASSERT_NE(knight(), nullptr);
    tapKeys({ sf::Keyboard::LShift, sf::Keyboard::Tilde });
    EXPECT_EQ(client->attackScriptEditor, nullptr);

    // Started with the developer switch, Shift+Tilde opens the attack editor over the camp.
    startClient();
    client->newGame({ CLASS_KNIGHT, 7, 7, 7 }, { 0, 0, 0, 0 });
    client->titleScreenOpen = false;
    advance(30);
    ASSERT_NE(knight(), nullptr);
    ASSERT_NE(client->gameEngine->currLevel, nullptr);
    tapKeys({ sf::Keyboard::LShift, sf::Keyboard::Tilde });
    ASSERT_NE(client->attackScriptEditor, nullptr);
    ASSERT_TRUE(editor().open);
    passes(3);

    // The knight's sword attack and the sword, from the menu's Open dialogs.
    ASSERT_TRUE(clickMenu("Open Attack"));
    ASSERT_EQ(editor().dialog, AttackScriptEditor::DIALOG_OPEN_SCRIPT);
    ASSERT_TRUE(openFromDialog("Open Attack", "attack name", "player-stab"));
    ASSERT_NE(editor().script, nullptr);
    EXPECT_EQ(editor().scriptName, "player-stab");
    ASSERT_TRUE(clickMenu("Open Weapon"));
    ASSERT_TRUE(openFromDialog("Open Weapon", "weapon name", "sword"));
    ASSERT_NE(editor().weapon, nullptr);
    EXPECT_EQ(editor().weaponName, "sword");

    // The right button drags the preview: the wielder, at (0, 0), comes to a spot clear of the windows.
    const sf::Vector2i free(490, 320);
    const sf::Vector2i from(580, 350);
    ASSERT_TRUE(overPreview(from));
    pointAt(from);
    sendButton(sf::Mouse::Right, true);
    pointAt(from + free - pixelOf({ 0.f, 0.f }));
    sendButton(sf::Mouse::Right, false);
    EXPECT_FALSE(editor().panning);
    const sf::Vector2i wielder = pixelOf({ 0.f, 0.f });
    EXPECT_LE(std::abs(wielder.x - free.x) + std::abs(wielder.y - free.y), 8) << wielder.x << "," << wielder.y;
    for (const sf::Vector2f point : { sf::Vector2f(0.f, 0.f), sf::Vector2f(6.f, 2.f), sf::Vector2f(0.f, -6.f) })
        ASSERT_TRUE(overPreview(pixelOf(point))) << point.x << "," << point.y << " is clear of the windows";

    // Keyframe 2 (F twice), the stab at full reach, as it stands.
    pointAt(wielder);
    tapKeys({ sf::Keyboard::F });
    tapKeys({ sf::Keyboard::F });
    ASSERT_EQ(editor().keyframeIndex, 2);
    const Keyframe before = editor().script->keyframes[2];
    const std::vector<sf::Vector2f> bladeBefore = editor().weapon->shapes[0].vertices;
    const sf::Image unedited = pass(true, "attack-editor-keyframe-2");

    // G with nothing selected grabs the keyframe: the cursor 6 units right and 2 down, a left click keeps it.
    tapKeys({ sf::Keyboard::G });
    ASSERT_NE(editor().transformOp, nullptr);
    pointAt(pixelOf({ 6.f, 2.f }));
    pass(true, "attack-editor-grab");
    clickButton(sf::Mouse::Left);
    ASSERT_EQ(editor().transformOp, nullptr);
    const Keyframe& moved = editor().script->keyframes[2];
    EXPECT_NEAR(moved.origin.x, before.origin.x + 6.f, 0.2f);
    EXPECT_NEAR(moved.origin.y, before.origin.y + 2.f, 0.2f);

    // S with nothing selected scales the sword's blade about the weapon's pivot: the cursor from 4 to 6 units.
    const sf::Vector2f pivot; // the weapon's shapes scale about (0, 0)
    pointAt(pixelOf(pivot + sf::Vector2f(0.f, -4.f)));
    tapKeys({ sf::Keyboard::S });
    ASSERT_NE(editor().transformOp, nullptr);
    pointAt(pixelOf(pivot + sf::Vector2f(0.f, -6.f)));
    pass(true, "attack-editor-scale");
    clickButton(sf::Mouse::Left);
    const std::vector<sf::Vector2f>& blade = editor().weapon->shapes[0].vertices;
    ASSERT_EQ(blade.size(), bladeBefore.size());
    const float lengthBefore = bladeBefore[1].x - bladeBefore[0].x;
    const float lengthAfter = std::hypot(blade[1].x - blade[0].x, blade[1].y - blade[0].y);
    EXPECT_NEAR(lengthAfter / lengthBefore, 1.5f, 0.1f);

    // Back to the first keyframe (D twice; a third D stays there), then Space plays the attack; as it comes to
    // keyframe 2 the preview shows the sword in its new place.
    pointAt(wielder);
    for (int i = 0; i < 3; ++i)
        tapKeys({ sf::Keyboard::D });
    ASSERT_EQ(editor().keyframeIndex, 0);
    tapKeys({ sf::Keyboard::Space });
    EXPECT_FALSE(editor().paused);
    sf::Image played;
    for (int i = 0; i < 200 && editor().keyframeIndex != 2; ++i)
        played = pass(true, "attack-editor-playback");
    ASSERT_EQ(editor().keyframeIndex, 2);
    ASSERT_EQ(editor().frameCounter, 0) << "the picture of the keyframe's first frame";
    saveScreenshot(played, "attack-editor-playback-keyframe-2");
    sf::Vector2f centre;
    // Between the windows: the band right of the wielder, where the sword points.
    const sf::IntRect clear(wielder.x - 100, wielder.y - 36, 210, 74);
    EXPECT_GT(changedPixels(unedited, played, clear, &centre), 100) << "the sword moved in the preview";
    EXPECT_GT(centre.x, static_cast<float>(wielder.x)) << "to the right of the wielder";
    for (int i = 0; i < 200 && !editor().paused; ++i)
        pass(false);
    EXPECT_TRUE(editor().paused) << "playback rests at the end";

    // "Save Scripts" writes the edit into attacks.json.
    ASSERT_TRUE(clickMenu("Save Scripts"));
    AttackScriptDatabase::AttackScriptMap savedScripts;
    AttackScriptDatabase::WeaponPropertiesMap savedWeapons;
    std::string problem;
    ASSERT_EQ(attackjson::readAttackText(readFile("attacks.json"), savedScripts, savedWeapons, problem),
        attackjson::ReadResult::OK)
        << problem;
    const Keyframe edited = editor().script->keyframes[2];
    EXPECT_EQ(savedScripts.at("player-stab").keyframes[2].origin, edited.origin);
    EXPECT_EQ(savedWeapons.at("sword").shapes[0].vertices, blade);
    const std::vector<sf::Vector2f> savedBlade = blade;

    // Escape leaves the editor; the game goes on.
    pointAt(wielder);
    tapKeys({ sf::Keyboard::Escape });
    EXPECT_FALSE(editor().open);

    // A new start reads the saved file; a new game's knight swings its sword with the edited keyframe.
    startClient();
    AttackScriptDatabase::clear();
    AttackScriptDatabase::initialize();
    ASSERT_EQ(AttackScriptDatabase::getAttackScript("player-stab").keyframes[2].origin, edited.origin);
    client->newGame({ CLASS_KNIGHT, 7, 7, 7 }, { 0, 0, 0, 0 });
    client->titleScreenOpen = false;
    advance(30);
    ASSERT_NE(knight(), nullptr);
    ASSERT_TRUE(arrived(600));
    const int melee = keyOf(ACTION_MELEE);
    hold(melee, 2, "attack-editor-new-game-press");
    bool reached = false;
    for (int i = 0; i < 60 && !reached; ++i) {
        const std::shared_ptr<Weapon>& sword = knight()->currentWeapon;
        reached = sword && sword->attacking && sword->currentKeyframe == 2;
        if (!reached)
            step(1, "attack-editor-new-game-swing");
    }
    ASSERT_TRUE(reached) << "the knight's swing reaches keyframe 2";
    const std::shared_ptr<Weapon>& sword = knight()->currentWeapon;
    ASSERT_NE(sword->attackScript, nullptr);
    EXPECT_EQ(sword->attackScript->keyframes[2].origin, edited.origin);
    ASSERT_NE(sword->weaponProperties, nullptr);
    EXPECT_EQ(sword->weaponProperties->shapes[0].vertices, savedBlade);
    step(1, "attack-editor-new-game-keyframe-2");
}

// A value typed into a drag field: Control held (its own key event says Control was up before it, as the system's
// do) and a click on the keyframe's "Rotation" opens the field for typing; "42" and Return set it, and the preview
// sits below the menu bar, its origin in the middle of the window.
TEST_F(AttackScriptEditorKeysWindowTest, ControlAndAClickOnADragFieldTypesItsValue)
{
    startClient();
    client->newGame({ CLASS_KNIGHT, 7, 7, 7 }, { 0, 0, 0, 0 });
    client->titleScreenOpen = false;
    advance(30);
    ASSERT_NE(knight(), nullptr);
    tapKeys({ sf::Keyboard::LShift, sf::Keyboard::Tilde });
    ASSERT_NE(client->attackScriptEditor, nullptr);
    passes(3);
    const sf::Vector2i origin = pixelOf({ 0.f, 0.f });
    EXPECT_EQ(origin, sf::Vector2i(640, 360));
    ImGuiWindow* bar = ImGui::FindWindowByName("##MainMenuBar");
    ASSERT_NE(bar, nullptr);
    EXPECT_LT(bar->Rect().Max.y, static_cast<float>(origin.y));
    ASSERT_TRUE(clickMenu("Open Attack"));
    ASSERT_TRUE(openFromDialog("Open Attack", "attack name", "player-stab"));
    ASSERT_NE(editor().script, nullptr);
    passes(2);
    for (ImGuiWindow* w : GImGui->Windows)
        if (w->WasActive && !w->Hidden && std::string(w->Name) != "##MainMenuBar")
            EXPECT_GE(w->Pos.y, bar->Rect().Max.y - 1.f) << w->Name << " lies under the menu bar";
    pass(true, "attack-editor-windows");

    const auto rotationId = [](ImGuiWindow& w) { return w.GetID("Rotation"); };
    ASSERT_TRUE(pointAtItem("Key-Frame Properties", rotationId, 12, 6));
    const auto keyEvent = [](sf::Keyboard::Key code, bool pressed, bool control) {
        sf::Event event {};
        event.type = pressed ? sf::Event::KeyPressed : sf::Event::KeyReleased;
        event.key.code = code;
        event.key.control = control;
        ImGuiSfml::processEvent(event);
    };
    keyEvent(sf::Keyboard::LControl, true, false);
    pass();
    clickButton(sf::Mouse::Left);
    keyEvent(sf::Keyboard::LControl, false, true);
    pass();
    ImGuiWindow* properties = ImGui::FindWindowByName("Key-Frame Properties");
    ASSERT_NE(properties, nullptr);
    ASSERT_TRUE(ImGui::TempInputIsActive(properties->GetID("Rotation"))) << "the field did not open for typing";
    // What the field shows is selected: the typed text replaces it.
    for (const char c : std::string("42")) {
        sf::Event text {};
        text.type = sf::Event::TextEntered;
        text.text.unicode = static_cast<sf::Uint32>(c);
        ImGuiSfml::processEvent(text);
        pass();
    }
    pass(true, "attack-editor-typing");
    keyEvent(sf::Keyboard::Return, true, false);
    pass();
    keyEvent(sf::Keyboard::Return, false, false);
    pass();
    EXPECT_FLOAT_EQ(editor().script->keyframes[static_cast<std::size_t>(editor().keyframeIndex)].originDegrees, 42.f);
    EXPECT_FALSE(ImGui::TempInputIsActive(properties->GetID("Rotation")));
}

} // namespace
