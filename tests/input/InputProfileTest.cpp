/*
 * Checks named sets of binds: the built-in ones, those kept as files in the config folder, and how
 * a slot takes one over. Binds are copied from a slot into an InputProfile, saved under a file
 * name derived from the display name, found again by a folder scan and copied into another slot. A
 * profile is for either the keyboard or a gamepad, and that kind also decides which device the
 * slot will try to use. A file refused as a whole adds nothing to the list and leaves a loaded
 * profile as it was, while a single unusable bind is replaced by a default.
 */
#include "base/Random.h"
#include "input/Input.h"
#include "input/InputTestSupport.h"

#include <regex>

namespace {

class InputProfileTest : public InputTest {
protected:
    // A complete profile file of one kind with every action on the same descriptor.
    static std::string profileText(const std::string& name, const std::string& kind, const std::string& descriptor)
    {
        // The name comes first and the kind second, and callers rely on it: one of them cuts off
        // the seven characters of "name=x\n" to put a damaged start in front. Every action gets a
        // line, because a file that lacks one is refused.
        std::string text = "name=" + name + "\n" + kind + "=true\n";
        for (int action = 0; action < ACTION_COUNT; ++action)
            text += Input::getActionHandle(action) + "=" + descriptor + "\n";
        return text;
    }
};

TEST_F(InputProfileTest, BuiltInProfilesGiveTheFirstStartBinds)
{
    Input input;
    input.createBuiltInProfiles();
    // The positions in this list matter to the cases below, which take index 3 as the XInput
    // profile and expect loaded files to follow from index 4.
    ASSERT_EQ(input.profiles.size(), 4u);
    EXPECT_EQ(input.profiles[0].name, "Default Keyboard");
    EXPECT_EQ(input.profiles[2].name, "Keyboard Home-Row");
    EXPECT_EQ(input.profiles[2].binds[ACTION_INTERACT].key, 48); // SemiColon
    EXPECT_EQ(input.profiles[3].name, "Default (XInput)");
    EXPECT_FALSE(input.profiles[3].keyboard);
    // Creating the profiles also fills the slots, with keys and pad buttons side by side. The
    // device choice is separate, so tryToUseJoystick stays false although pad binds are present.
    for (const InputController& c : input.controllers) {
        EXPECT_TRUE(c.boundActions.all());
        EXPECT_FALSE(c.tryToUseJoystick);
        EXPECT_EQ(c.keyboardBinds[ACTION_JUMP].key, 18); // S
        EXPECT_EQ(c.keyboardBinds[ACTION_CHAT].key, 58); // Return
        EXPECT_EQ(c.gamepadBinds[ACTION_JUMP].button, 10);
        EXPECT_TRUE(c.secondaryGamepadBinds[ACTION_UP].sameGamepadInput(InputBind::padAxis(1, true)));
        EXPECT_FALSE(c.secondaryGamepadBinds[ACTION_JUMP].isSet);
    }
}

TEST_F(InputProfileTest, SavedProfilesAreListedAndApplied)
{
    Input input;
    input.createBuiltInProfiles();
    InputController& c = input.controllers[0];
    c.keyboardBinds[ACTION_JUMP] = InputBind::keyboardKey(57);
    InputProfile keys;
    keys.name = "My Keys 2.0";
    // The flag picks which half of the slot is copied and sets the kind of the profile: true for
    // the keys, false for the pad. The pad bind changed after this call therefore plays no part in
    // this profile.
    c.copyBindsToProfile(keys, true);
    InputProfile pad;
    pad.name = "Pad";
    c.gamepadBinds[ACTION_JUMP] = InputBind::padAxis(3, true);
    c.copyBindsToProfile(pad, false);
    input.profiles.push_back(keys);
    input.profiles.push_back(pad);
    input.saveProfiles();
    // rfind from position 0 can match only at the very start, so a result of 0 means the file
    // begins with these lines.
    EXPECT_EQ(readFile("config/profile_my_keys_2_0.ini").rfind("name=My Keys 2.0\nkeyboard=true\nleft=Left\n", 0), 0u);
    EXPECT_NE(readFile("config/profile_pad.ini").find("gamepad=true\n"), std::string::npos);
    EXPECT_NE(readFile("config/profile_pad.ini").find("jump=[+3]\n"), std::string::npos);
    EXPECT_TRUE(logContains("InputProfile::saveProfile Successfully saved ./config/profile_my_keys_2_0.ini"));

    // A fresh start lists them; a second scan reloads instead of adding.
    Input other;
    other.createBuiltInProfiles();
    writeFile("config/input.ini", "[Controller 0]\nenabled=true\n"); // "input.ini" is never a profile
    other.loadProfiles();
    other.loadProfiles();
    // Four built-in profiles and two files make six. The file name identifies a profile, so the
    // second scan finds both again; adding them anew would give eight.
    ASSERT_EQ(other.profiles.size(), 6u);
    // These pointers lead into the vector and stay valid only while it does not grow, so no
    // further scan may come before their last use.
    const InputProfile* loadedKeys = nullptr;
    const InputProfile* loadedPad = nullptr;
    for (const InputProfile& p : other.profiles) {
        if (p.fileName == "profile_my_keys_2_0.ini")
            loadedKeys = &p;
        if (p.fileName == "profile_pad.ini")
            loadedPad = &p;
    }
    ASSERT_NE(loadedKeys, nullptr);
    ASSERT_NE(loadedPad, nullptr);
    EXPECT_EQ(loadedKeys->name, "My Keys 2.0");
    EXPECT_TRUE(loadedKeys->keyboard);
    EXPECT_EQ(loadedKeys->binds[ACTION_JUMP].key, 57);

    // Applying: the kind is the device choice; a saved pad profile has no second binds.
    InputController& slot = other.controllers[1];
    // The slot held stick directions as second binds from the first start. A saved profile stores
    // one bind per action, so applying it has to clear them, or the old stick binds would stay
    // active beside the new ones.
    slot.copyBindsFromProfile(*loadedPad);
    EXPECT_TRUE(slot.tryToUseJoystick);
    EXPECT_TRUE(slot.gamepadBinds[ACTION_JUMP].isAxis);
    EXPECT_FALSE(slot.secondaryGamepadBinds[ACTION_LEFT].isSet);
    slot.copyBindsFromProfile(other.profiles[3]); // "Default (XInput)" restores the stick
    EXPECT_TRUE(slot.secondaryGamepadBinds[ACTION_LEFT].sameGamepadInput(InputBind::padAxis(0, false)));
    slot.copyBindsFromProfile(*loadedKeys);
    EXPECT_FALSE(slot.tryToUseJoystick);
    EXPECT_EQ(slot.keyboardBinds[ACTION_JUMP].key, 57);
}

TEST_F(InputProfileTest, FileNamesNeverLeaveTheSettingsFolder)
{
    // Blanks at the ends are trimmed, letters become lower case, and separators, dots and the zero
    // byte each turn into an underscore: "../" gives three, after the one in the prefix. The bytes
    // of "ë" pass unchanged. A name of nothing but blanks gives an empty result, and saveProfile
    // then draws a random name.
    const std::vector<std::pair<std::string, std::string>> cases = { { "My Keys 2.0", "profile_my_keys_2_0.ini" },
        { "  Pad  ", "profile_pad.ini" }, { "../../etc/passwd", "profile_______etc_passwd.ini" },
        { "a\\b:c", "profile_a_b_c.ini" }, { "..", "profile___.ini" }, { "Zoë", "profile_zoë.ini" },
        { std::string("nul\0l", 5), "profile_nul_l.ini" }, { " \t ", "" } };
    for (const auto& [name, file] : cases) {
        EXPECT_EQ(InputProfile::fileNameFor(name), file) << name;
        EXPECT_EQ(file.find('/'), std::string::npos);
    }

    InputProfile evil;
    evil.name = "../escape";
    evil.keyboard = true;
    // A bind for every action makes the profile complete, so the name is the one unusual thing
    // about it.
    evil.binds.assign(ACTION_COUNT, InputBind::keyboardKey(0));
    ASSERT_TRUE(evil.saveProfile());
    EXPECT_TRUE(std::filesystem::exists("config/profile____escape.ini"));
    EXPECT_FALSE(std::filesystem::exists("escape.ini"));
}

TEST_F(InputProfileTest, BlankNamesGetAFreeRandomName)
{
    // A fixed seed makes the draws repeatable, which the second half of this case needs to know
    // the next name in advance.
    seedRandom(1);
    const std::string first = InputProfile::makeRandomFileName();
    EXPECT_TRUE(std::regex_match(first, std::regex("profile_[a-z]{4}\\.ini"))) << first;
    // Letters follow the table: after a vowel a consonant, after a consonant other than s a vowel.
    for (int i = 0; i < 200; ++i) {
        // The prefix "profile_" is 8 characters long, so the four drawn letters start at index 8.
        const std::string word = InputProfile::makeRandomFileName().substr(8, 4);
        const std::string vowels = "aeiou";
        EXPECT_EQ(vowels.find(word[0]), std::string::npos) << word;
        for (size_t k = 1; k < 4; ++k) {
            const char previous = word[k - 1];
            // The letter u is kept out of the vowels here and, like s, left out of the second
            // check too: either kind of letter may follow these two.
            const bool previousVowel = vowels.find(previous) != std::string::npos && previous != 'u';
            if (previousVowel) {
                EXPECT_EQ(vowels.find(word[k]), std::string::npos) << word;
            } else if (previous != 's' && previous != 'u') {
                EXPECT_NE(vowels.find(word[k]), std::string::npos) << word;
            }
        }
    }

    // The name the generator would draw first is taken already: the profile gets another.
    seedRandom(1);
    writeFile("config/" + first, "name=taken\n");
    // Seeding again right before the save makes the generator draw the taken name first, so the
    // profile has to notice the file and draw once more.
    seedRandom(1);
    InputProfile blank;
    blank.name = "  ";
    blank.binds.assign(ACTION_COUNT, InputBind::padButton(1));
    ASSERT_TRUE(blank.saveProfile());
    EXPECT_NE(blank.fileName, first);
    EXPECT_TRUE(std::regex_match(blank.fileName, std::regex("profile_[a-z]{4}\\.ini")));
    // The file that already had the name must keep its content; a save without the check would
    // have overwritten it.
    EXPECT_EQ(readFile("config/" + first), "name=taken\n");
}

TEST_F(InputProfileTest, BrokenProfilesAreRefusedWhole)
{
    // Each file has one flaw: both kinds, no kind, a missing action, and two that do not parse as
    // settings.
    writeFile("config/profile_x.ini", profileText("Both", "keyboard", "Z") + "gamepad=true\n");
    writeFile("config/profile_none.ini", "name=None\nleft=Left\n");
    std::string missingJump = profileText("NoJump", "keyboard", "Z");
    // The 7 is the length of "jump=Z\n", so the line goes completely and leaves no blank line
    // behind.
    missingJump.replace(missingJump.find("jump=Z\n"), 7, "");
    writeFile("config/profile_nojump.ini", missingJump);
    writeFile("config/profile_bad.ini", "name=[broken\n");
    writeFile("config/profile_bad2.ini", "=x\n");

    Input input;
    input.createBuiltInProfiles();
    input.loadProfiles();
    EXPECT_EQ(input.profiles.size(), 4u); // nothing half-loaded joins the list
    EXPECT_TRUE(logContains("InputProfile::loadProfile Invalid profile profile_x.ini. Profile must be either for a "
                            "keyboard or a gamepad, not both."));
    EXPECT_TRUE(logContains("InputProfile::loadProfile Invalid profile profile_none.ini. Not a keyboard or gamepad."));
    EXPECT_TRUE(logContains("InputProfile::loadProfile Bind jump undefined in profile profile_nojump.ini"));

    // A profile already in the list keeps what it held when its file turns bad.
    InputProfile kept;
    writeFile("config/profile_kept.ini", profileText("Kept", "gamepad", "[3]"));
    ASSERT_TRUE(kept.loadProfile("./config/profile_kept.ini"));
    // The new file has a readable name but no kind. The name must not reach the profile before the
    // whole file has passed, otherwise "Kept" would already have become "Changed".
    writeFile("config/profile_kept.ini", "name=Changed\n");
    EXPECT_FALSE(kept.loadProfile("./config/profile_kept.ini"));
    EXPECT_EQ(kept.name, "Kept");
    // One bind per action is still there, 15 in all, so the failed load has not emptied the list
    // either.
    EXPECT_EQ(kept.binds.size(), 15u);
    EXPECT_FALSE(kept.loadProfile("./config/missing.ini"));
    EXPECT_TRUE(logContains("InputProfile::loadProfile Not a regular file: \"./config/missing.ini\""));
}

TEST_F(InputProfileTest, UnusableBindsTakeTheBuiltInDefault)
{
    std::string text = profileText("Mixed", "keyboard", "Q");
    text.replace(text.find("jump=Q"), 6, "jump=[10]"); // a pad bind in a keyboard profile
    text.replace(text.find("melee=Q"), 7, "melee=Nope");
    writeFile("config/profile_mixed.ini", text);
    // [40] is written as a pad input but does not exist, so it still fits the kind. All binds of
    // this file are unusable, and yet it loads with defaults instead of being refused.
    writeFile("config/profile_padbad.ini", profileText("PadBad", "gamepad", "[40]"));
    InputProfile keys;
    ASSERT_TRUE(keys.loadProfile("./config/profile_mixed.ini"));
    EXPECT_EQ(keys.binds[ACTION_LEFT].key, 16);
    // The default comes from the built-in profile of the same kind: S for a keyboard profile,
    // button 10 for the pad profile below.
    EXPECT_EQ(keys.binds[ACTION_JUMP].key, 18); // "Default Keyboard": S
    EXPECT_TRUE(keys.binds[ACTION_JUMP].keyboard);
    EXPECT_EQ(keys.binds[ACTION_MELEE].key, 3); // D
    EXPECT_TRUE(logContains(
        "InputProfile::loadProfile: unusable bind \"Nope\" of melee in profile profile_mixed.ini, using D"));
    InputProfile pad;
    ASSERT_TRUE(pad.loadProfile("./config/profile_padbad.ini"));
    EXPECT_EQ(pad.binds[ACTION_JUMP].button, 10); // "Default (XInput)"
}

TEST_F(InputProfileTest, DamagedLinesThatWouldNotRoundTripAreRefused)
{
    // A keyboard profile whose first lines ran together: the name took the kind line's bytes, and the
    // profile reads as a pad profile of keyboard binds.
    const std::string damaged = std::string("name=.x.//..\r\0\0\0\0\xbd"
                                            "ard=tru\x0e\n",
                                    27)
        + profileText("x", "gamepad", "Left").substr(7);
    // The string is built with an explicit length of 27 because it contains zero bytes, at which a
    // plain literal would end.
    writeFile("config/profile_damaged.ini", damaged);
    // One bind of the wrong kind is replaced by a default, but here all of them are keys in a
    // gamepad profile. Replacing every one would throw away the player's whole file, so it is
    // refused.
    writeFile("config/profile_kind.ini", profileText("Keys", "gamepad", "Q"));
    // A tab is the control character a name may hold, so this file is the only one of the three to
    // join the four built-in profiles.
    writeFile("config/profile_tab.ini", profileText("Left\tRight", "keyboard", "Q"));

    Input input;
    input.createBuiltInProfiles();
    input.loadProfiles();
    ASSERT_EQ(input.profiles.size(), 5u);
    EXPECT_EQ(input.profiles[4].name, "Left\tRight");
    EXPECT_TRUE(logContains(
        "InputProfile::loadProfile Invalid profile profile_damaged.ini. Its name holds control characters."));
    EXPECT_TRUE(logContains("InputProfile::loadProfile Invalid profile profile_kind.ini. Every bind is for the "
                            "keyboard, not the profile's kind."));
    // Refused files stay as they were for the player to mend.
    EXPECT_EQ(readFile("config/profile_damaged.ini"), damaged);

    // What loads saves and reads back the same.
    ASSERT_TRUE(input.profiles[4].saveProfile());
    // Reading into a new object shows that the tab and the binds come from the file and not from
    // values left in memory.
    InputProfile again;
    ASSERT_TRUE(again.loadProfile("./config/profile_tab.ini"));
    EXPECT_EQ(again.name, "Left\tRight");
    EXPECT_EQ(again.binds[ACTION_CHAT].key, 16);
}

} // namespace
