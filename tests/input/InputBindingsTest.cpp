/*
 * Checks how binds travel between the controller slots and config/input.ini, and how an older
 * binary block is turned into the same slots. The text cases write a file by hand or through save,
 * load it into a fresh Input and compare slots, file text and log lines. The legacy cases build a
 * block with writeLegacyBlock and pass it to upgradeLegacyBinds, and the last one goes in through
 * Config::load. Refused input has to leave defaults behind, and there are two sets of them: jump
 * falls back to key 18 (S) for the text file but to key 25 (Z) for the legacy block.
 */
#include "base/estream.h"
#include "input/Config.h"
#include "input/Input.h"
#include "input/InputTestSupport.h"

#include <locale>

namespace {

class InputBindingsTest : public InputTest {
protected:
    void TearDown() override
    {
        // The global locale belongs to the whole process and new streams copy it, so it is put
        // back here; a locale left behind would change how later cases format and read numbers.
        std::locale::global(std::locale::classic());
        InputTest::TearDown();
    }
};

// Gives the exact text save writes for an untouched slot, so the order of the lines counts. [2] is
// a pad button, [-0] and [+0] are the two sides of axis 0, and a bare word is a key name. Only
// slot 0 starts enabled. There is no joystickId line while tryToUseJoystick is false;
// SavedBindsReadBackTheSame shows one when it is true.
std::string defaultSection(int slot)
{
    return "[Controller " + std::to_string(slot) + "]\n" + "enabled=" + (slot == 0 ? "true" : "false")
        + "\n"
          "tryToUseJoystick=false\n"
          "usingSteamController=false\n"
          "left=[2] | [-0] | Left\n"
          "right=[3] | [+0] | Right\n"
          "down=[1] | [-1] | Down\n"
          "up=[0] | [+1] | Up\n"
          "jump=[10] | S\n"
          "melee=[12] | D\n"
          "range=[11] | F\n"
          "skill=[13] | A\n"
          "swap=[14] | W\n"
          "walk=[1] | Down\n"
          "playermenu=[4] | Space\n"
          "pause=[5] | Escape\n"
          "interact=[15] | E\n"
          "emote=[8] | Tab\n"
          "chat=[7] | Return\n";
}

TEST_F(InputBindingsTest, FreshRunWritesTheDefaultBinds)
{
    Input input;
    // A failed load still has to leave complete binds in the slots, because the save below writes
    // them out as the first settings file. That save also has to create the missing config folder.
    EXPECT_FALSE(input.load());
    EXPECT_TRUE(logContains("Input::load Invalid directory: \"./config\""));
    ASSERT_TRUE(input.save());
    EXPECT_EQ(
        readFile("config/input.ini"), defaultSection(0) + defaultSection(1) + defaultSection(2) + defaultSection(3));

    // With the folder but no file: the built-in binds and the other error line.
    Input again;
    // Only the file goes and the folder stays, which leads load to its second error line instead
    // of the one about the directory.
    EXPECT_TRUE(std::filesystem::remove("config/input.ini"));
    EXPECT_FALSE(again.load());
    EXPECT_TRUE(logContains("Input::load Not a regular file: \"./config/input.ini\""));
    EXPECT_EQ(again.controllers[0].keyboardBinds[ACTION_JUMP].key, 18);
}

TEST_F(InputBindingsTest, EditedFileIsReadBack)
{
    // Slot 1 holds the edited lines and slot 3 nothing but "enabled", while slots 0 and 2 are
    // plain defaults. The handle is the largest unsigned 64-bit number, which a signed conversion
    // could not hold.
    writeFile("config/input.ini",
        defaultSection(0)
            + "[Controller 1]\n"
              "enabled=true\n"
              "tryToUseJoystick=true\n"
              "joystickId=2\n"
              "usingSteamController=true\n"
              "steamControllerHandle=18446744073709551615\n"
              "left=Left | Right\n"
              "jump=[+3] | Space\n"
              "melee=[2]\n"
              "up=[0] | [-4] | [6]\n"
            + defaultSection(2) + "[Controller 3]\nenabled=true\n");
    Input input;
    ASSERT_TRUE(input.load());
    const InputController& c = input.controllers[1];
    EXPECT_TRUE(c.enabled);
    EXPECT_TRUE(c.tryToUseJoystick);
    EXPECT_EQ(c.joystickId, 2);
    EXPECT_TRUE(c.usingSteamController);
    EXPECT_EQ(c.steamControllerHandle, 18446744073709551615ull);
    // The last key wins; no pad descriptor leaves the pad binds unset.
    EXPECT_EQ(c.keyboardBinds[ACTION_LEFT].key, 72);
    EXPECT_FALSE(c.gamepadBinds[ACTION_LEFT].isSet);
    EXPECT_FALSE(c.secondaryGamepadBinds[ACTION_LEFT].isSet);
    EXPECT_TRUE(c.gamepadBinds[ACTION_JUMP].isAxis);
    EXPECT_EQ(c.gamepadBinds[ACTION_JUMP].axis, 3);
    EXPECT_TRUE(c.gamepadBinds[ACTION_JUMP].axisPositive);
    EXPECT_EQ(c.keyboardBinds[ACTION_JUMP].key, 57);
    // One pad descriptor is the primary and the second bind; without a key the built-in key stays.
    EXPECT_TRUE(c.gamepadBinds[ACTION_MELEE].isSet);
    EXPECT_TRUE(c.secondaryGamepadBinds[ACTION_MELEE].isSet);
    EXPECT_EQ(c.secondaryGamepadBinds[ACTION_MELEE].button, 2);
    EXPECT_EQ(c.keyboardBinds[ACTION_MELEE].key, 3);
    // A third pad descriptor replaces the second.
    EXPECT_EQ(c.gamepadBinds[ACTION_UP].button, 0);
    // The replaced descriptor [-4] was an axis, so reading [6] has to clear the axis flag as well
    // as set the button. With the flag left over, the bind would still count as an axis.
    EXPECT_FALSE(c.secondaryGamepadBinds[ACTION_UP].isAxis);
    EXPECT_EQ(c.secondaryGamepadBinds[ACTION_UP].button, 6);
    // A missing action key leaves no pad bind.
    EXPECT_FALSE(c.gamepadBinds[ACTION_CHAT].isSet);
    // The section names only left, right of nothing else, jump, melee and up, yet the bits are set
    // for every action: they do not depend on a line being present.
    EXPECT_TRUE(c.boundActions.all());
    // Without "joystickId" and the others, the defaults of the keys.
    EXPECT_TRUE(input.controllers[3].enabled);
    EXPECT_EQ(input.controllers[3].joystickId, 0);
    EXPECT_FALSE(input.controllers[3].tryToUseJoystick);
}

TEST_F(InputBindingsTest, SavedBindsReadBackTheSame)
{
    Input input;
    input.createBuiltInProfiles();
    InputController& c = input.controllers[2];
    c.enabled = true;
    c.tryToUseJoystick = true;
    c.joystickId = 5;
    c.gamepadBinds[ACTION_WALK] = InputBind::padButton(1);
    c.keyboardBinds[ACTION_WALK] = InputBind::keyboardKey(74);
    c.gamepadBinds[ACTION_LEFT] = InputBind::padAxis(6, false);
    // Leaving out an equal second bind loses nothing, because load gives a lone pad descriptor to
    // both binds: "right=[3] | Right" comes back as [3] and [3], which is checked at the end.
    c.secondaryGamepadBinds[ACTION_RIGHT] = c.gamepadBinds[ACTION_RIGHT]; // equal: not written
    c.gamepadBinds[ACTION_EMOTE].isSet = false;
    c.keyboardBinds[ACTION_EMOTE].isSet = false; // nothing bound: the key is left out
    ASSERT_TRUE(input.save());
    EXPECT_TRUE(logContains("Input::save No input binds bound, cannot get descriptor"));
    const std::string text = readFile("config/input.ini");
    EXPECT_NE(text.find("[Controller 2]\nenabled=true\ntryToUseJoystick=true\njoystickId=5\n"), std::string::npos);
    EXPECT_NE(text.find("walk=[1] | Down\n"), std::string::npos);
    EXPECT_NE(text.find("right=[3] | Right\n"), std::string::npos);

    Input loaded;
    ASSERT_TRUE(loaded.load());
    const InputController& r = loaded.controllers[2];
    EXPECT_TRUE(r.enabled);
    EXPECT_EQ(r.joystickId, 5);
    // Second binds are not compared in this loop, since they may differ after a round trip. Jump
    // starts with no second bind and is saved as "[10] | S", and the lone [10] then fills both
    // binds on load.
    for (int action = 0; action < ACTION_COUNT; ++action) {
        if (action == ACTION_EMOTE)
            continue;
        // sameGamepadInput covers the pad side only, so the key codes need a check of their own.
        EXPECT_TRUE(r.gamepadBinds[action].sameGamepadInput(c.gamepadBinds[action])) << action;
        EXPECT_EQ(r.keyboardBinds[action].key, c.keyboardBinds[action].key) << action;
    }
    EXPECT_TRUE(r.secondaryGamepadBinds[ACTION_LEFT].sameGamepadInput(c.secondaryGamepadBinds[ACTION_LEFT]));
    EXPECT_TRUE(r.secondaryGamepadBinds[ACTION_RIGHT].sameGamepadInput(c.gamepadBinds[ACTION_RIGHT]));
    EXPECT_EQ(r.keyboardBinds[ACTION_EMOTE].key, 60); // not in the file: the built-in key
}

TEST_F(InputBindingsTest, MissingSectionsAndUnreadableValuesTakeDefaults)
{
    // Damage is judged value by value: a bad entry falls back alone, and the lines around it, such
    // as tryToUseJoystick, still count. The sections for slots 1 and 3 are left out on purpose.
    writeFile("config/input.ini",
        "[Controller 0]\n"
        "enabled=maybe\n"
        "tryToUseJoystick=true\n"
        "joystickId=two\n"
        "steamControllerHandle=-1\n"
        "jump=Spcae | [44\n"
        "melee=[77] | [+9] | X\n"
        "[Controller 2]\n"
        "enabled=true\n");
    Input input;
    ASSERT_TRUE(input.load());
    const InputController& c = input.controllers[0];
    EXPECT_FALSE(c.enabled);
    EXPECT_TRUE(c.tryToUseJoystick);
    EXPECT_EQ(c.joystickId, 0);
    // A minus sign must not wrap round in the unsigned handle: -1 reads as 0 and not as
    // 18446744073709551615.
    EXPECT_EQ(c.steamControllerHandle, 0u);
    EXPECT_TRUE(logContains("Input::load: unreadable value \"maybe\" of Controller 0.enabled, using false"));
    EXPECT_TRUE(logContains("Input::load: unreadable value \"two\" of Controller 0.joystickId, using 0"));
    // An unknown key keeps the key the slot had; broken and non-existent pad inputs are dropped.
    EXPECT_EQ(c.keyboardBinds[ACTION_JUMP].key, 18);
    EXPECT_TRUE(logContains("Input::load: unknown key \"Spcae\" of Controller 0.jump; keeping S"));
    // Keys and pad inputs fall back differently. The key stays S, but the pad bind ends up unset
    // instead of returning to the built-in button 10.
    EXPECT_FALSE(c.gamepadBinds[ACTION_JUMP].isSet);
    EXPECT_TRUE(logContains("Input::load: unreadable bind \"[44\" of Controller 0.jump ignored"));
    EXPECT_FALSE(c.gamepadBinds[ACTION_MELEE].isSet);
    // The parts of one line stand alone: both pad inputs of melee are dropped, and X is still
    // taken as key 23.
    EXPECT_EQ(c.keyboardBinds[ACTION_MELEE].key, 23);
    EXPECT_TRUE(logContains("Input::load: pad input \"[77]\" of Controller 0.melee does not exist; ignored"));
    EXPECT_TRUE(logContains("Input::load: pad input \"[+9]\" of Controller 0.melee does not exist; ignored"));

    // Missing sections: logged, and the slot keeps the built-in binds of a first start.
    EXPECT_TRUE(logContains("Input::load: input.ini has no section [Controller 1]; the slot keeps its default binds"));
    EXPECT_TRUE(logContains("Input::load: input.ini has no section [Controller 3]"));
    EXPECT_EQ(input.controllers[1].keyboardBinds[ACTION_JUMP].key, 18);
    EXPECT_EQ(input.controllers[1].gamepadBinds[ACTION_JUMP].button, 10);
    // The gap before it does not stop the reading: section 2 is applied although section 1 is
    // missing.
    EXPECT_TRUE(input.controllers[2].enabled);
}

TEST_F(InputBindingsTest, UnparsableFileAppliesNothing)
{
    writeFile("config/input.ini", "[Controller 0]\njump=Space\nthis line has no equals sign\n");
    Input input;
    EXPECT_FALSE(input.load());
    EXPECT_TRUE(logContains("Input::load ./config/input.ini:3 "));
    EXPECT_EQ(input.controllers[0].keyboardBinds[ACTION_JUMP].key, 18);
}

// The legacy input block: version, chat key, four slots with per-action records.
struct LegacyRecord {
    // A record carries both an axis and a button for each bind, and the IsAxis byte tells which
    // one counts. The other is written all the same, because the layout has no optional fields.
    uint8_t primaryIsAxis = 0, primaryPositive = 0;
    int32_t primaryAxis = 2, primaryButton = 0;
    uint8_t secondaryIsAxis = 0, secondaryPositive = 0;
    int32_t secondaryAxis = 2, secondaryButton = 0;
    int32_t key = 0;
};
// The block does not store how many records a slot has; the reader knows it from the version, 14
// for version 7 and 13 for version 6. A list of another length shifts everything that follows.
struct LegacySlot {
    uint8_t enabled = 0, useJoystick = 0;
    int32_t joystickId = 0;
    uint8_t usingSteam = 0;
    uint64_t handle = 0;
    std::vector<LegacyRecord> records;
};

void writeLegacyBlock(estream& out, int32_t version, int32_t chatKey, const std::vector<LegacySlot>& slots)
{
    // The chat key stands once in the header and applies to all four slots, which is why it is no
    // record of its own.
    out.writeInt32(version).writeInt32(chatKey);
    for (const LegacySlot& s : slots) {
        // The zero byte at the end of this line has no field in LegacySlot but keeps its place in
        // the layout. Without it usingSteam and all later values would be read from the wrong
        // position.
        out.writeByte(s.enabled).writeByte(s.useJoystick).writeInt32(s.joystickId).writeByte(uint8_t(0));
        // The 64-bit handle goes out as two halves, the low one first: 0x1122334455667788 is
        // written as 0x55667788 and then 0x11223344.
        out.writeByte(s.usingSteam)
            .writeInt32(static_cast<int32_t>(s.handle & 0xFFFFFFFFu))
            .writeInt32(static_cast<int32_t>(s.handle >> 32));
        for (const LegacyRecord& r : s.records) {
            out.writeByte(r.primaryIsAxis)
                .writeByte(r.primaryPositive)
                .writeInt32(r.primaryAxis)
                .writeInt32(r.primaryButton);
            out.writeByte(r.secondaryIsAxis)
                .writeByte(r.secondaryPositive)
                .writeInt32(r.secondaryAxis)
                .writeInt32(r.secondaryButton);
            out.writeInt32(r.key);
        }
    }
}

// Slots whose record n binds pad button n and key code n (A, B, C ...).
std::vector<LegacySlot> numberedSlots(int records)
{
    std::vector<LegacySlot> slots(4);
    for (LegacySlot& s : slots)
        for (int n = 0; n < records; ++n) {
            // Numbering the records makes a shifted read visible, since the key and button tell
            // which record an action really got. The second bind is the same axis throughout, so
            // mixing up primary and second fields shows as well.
            LegacyRecord r;
            r.primaryButton = n;
            r.secondaryIsAxis = 1;
            r.secondaryPositive = 1;
            r.secondaryAxis = 1;
            r.key = n;
            s.records.push_back(r);
        }
    return slots;
}

class LegacyBindsTest : public InputBindingsTest {
protected:
    // Writes a block to disk and upgrades the given Input from it. The last parameter takes that
    // many bytes off the end of the file, to imitate a block that stops early.
    void upgrade(Input& input, int32_t version, int32_t chatKey, const std::vector<LegacySlot>& slots, size_t cut = 0)
    {
        {
            // The inner braces close the writing stream before the file is resized and opened
            // again; otherwise buffered bytes might not be on disk yet.
            estream out("block.bin", false, true);
            writeLegacyBlock(out, version, chatKey, slots);
        }
        if (cut > 0)
            std::filesystem::resize_file("block.bin", std::filesystem::file_size("block.bin") - cut);
        estream in("block.bin", true, true);
        input.upgradeLegacyBinds(in);
    }
};

TEST_F(LegacyBindsTest, VersionSevenReadsFourteenRecords)
{
    auto slots = numberedSlots(14);
    slots[1].enabled = 1;
    slots[1].usingSteam = 1;
    slots[1].handle = 0x1122334455667788ull;
    Input input;
    upgrade(input, 7, 15, slots);
    for (const InputController& c : input.controllers) {
        EXPECT_FALSE(c.rebinding);
        EXPECT_TRUE(c.boundActions.all());
        // The loop stops before chat because the 14 records cover actions 0 to 13. Chat is action
        // 14 and takes the 15 from the header.
        for (int action = 0; action < ACTION_CHAT; ++action) {
            EXPECT_EQ(c.keyboardBinds[action].key, action);
            EXPECT_EQ(c.gamepadBinds[action].button, action);
            EXPECT_TRUE(c.secondaryGamepadBinds[action].isAxis);
            EXPECT_EQ(c.secondaryGamepadBinds[action].axis, 1);
        }
        EXPECT_EQ(c.keyboardBinds[ACTION_CHAT].key, 15);
        // isSet stays as the defaults left it: second binds only on the directions.
        EXPECT_TRUE(c.secondaryGamepadBinds[ACTION_UP].isSet);
        EXPECT_FALSE(c.secondaryGamepadBinds[ACTION_JUMP].isSet);
    }
    EXPECT_TRUE(input.controllers[1].enabled);
    EXPECT_TRUE(input.controllers[1].usingSteamController);
    EXPECT_EQ(input.controllers[1].steamControllerHandle, 0x1122334455667788ull);
}

TEST_F(LegacyBindsTest, VersionSixHasNoWalkRecord)
{
    Input input;
    // Records 0 to 8 keep their places. From there on each belongs one action further, because
    // walk is action 9 and has no record: record 9 goes to the player menu (action 10) and record
    // 12 to emote (action 13).
    upgrade(input, 6, 15, numberedSlots(13));
    EXPECT_TRUE(logContains("Input:: Successfully upgraded old Input config file format from 6 to 7"));
    const InputController& c = input.controllers[3];
    EXPECT_EQ(c.keyboardBinds[ACTION_SWAP].key, 8);
    EXPECT_EQ(c.keyboardBinds[ACTION_WALK].key, 74); // Down, the default
    EXPECT_EQ(c.gamepadBinds[ACTION_WALK].button, 1);
    EXPECT_EQ(c.keyboardBinds[ACTION_PLAYER_MENU].key, 9); // the tenth record
    EXPECT_EQ(c.keyboardBinds[ACTION_EMOTE].key, 12);
}

TEST_F(LegacyBindsTest, DamagedBlocksLeaveTheDefaults)
{
    {
        Input input;
        // The block itself is complete and readable; the version alone gets it refused, and
        // nothing in it is applied.
        upgrade(input, 5, 15, numberedSlots(14));
        EXPECT_TRUE(logContains("Failed to upgrade old Input config file from 5 to 7"));
        EXPECT_EQ(input.controllers[0].keyboardBinds[ACTION_JUMP].key, 25); // Z, the hard-coded default
        EXPECT_FALSE(input.controllers[0].rebinding);
    }
    {
        Input input;
        // One missing byte damages only the last record of the last slot, but the whole block is
        // dropped. Slot 0 was complete and still keeps 25 instead of 4, and chat keeps 24 instead
        // of the 15 already read from the header.
        upgrade(input, 7, 15, numberedSlots(14), 1);
        EXPECT_TRUE(logContains("Input::upgradeLegacyBinds: the legacy input block ends early"));
        EXPECT_EQ(input.controllers[0].keyboardBinds[ACTION_JUMP].key, 25);
        EXPECT_EQ(input.controllers[0].keyboardBinds[ACTION_CHAT].key, 24);
    }
}

TEST_F(LegacyBindsTest, OutOfRangeValuesAreRefused)
{
    auto slots = numberedSlots(14);
    // These are bad values inside a well-formed block, so unlike a block that is cut short they
    // fall back one at a time and the rest is applied.
    slots[0].records[ACTION_JUMP].key = 200;
    slots[0].records[ACTION_MELEE].primaryAxis = 9;
    slots[0].records[ACTION_MELEE].secondaryAxis = -1;
    // Slot 1 chose pad 3, which is not there: it reads the keyboard and keeps its choice.
    slots[1].useJoystick = 1;
    slots[1].joystickId = 3;
    Input input;
    // The header's chat key is checked like the keys in the records: 101 is no key code, so chat
    // keeps its default 24.
    upgrade(input, 7, 101, slots);
    const InputController& c = input.controllers[0];
    EXPECT_EQ(c.keyboardBinds[ACTION_JUMP].key, 25);
    EXPECT_TRUE(logContains("Input::upgradeLegacyBinds: key code 200 of jump does not exist; keeping Z"));
    EXPECT_EQ(c.gamepadBinds[ACTION_MELEE].axis, 0);
    // The primary axis has to be settled first. The 9 is replaced by 0, and the -1 then takes that
    // corrected 0 and not the 9.
    EXPECT_EQ(c.secondaryGamepadBinds[ACTION_MELEE].axis, 0); // the primary's
    EXPECT_EQ(c.keyboardBinds[ACTION_CHAT].key, 24);
    // One byte of the block feeds two fields: the wish to use a pad is kept, while the pad in use
    // depends on what is connected.
    EXPECT_FALSE(input.controllers[1].useJoystick);
    EXPECT_TRUE(input.controllers[1].tryToUseJoystick);
    EXPECT_EQ(input.controllers[1].joystickId, 3);
}

TEST_F(LegacyBindsTest, SettingsMigrationHandsOverTheBlock)
{
    {
        estream out("tarnvel.cfg", false, true);
        // These values stand in front of the input block and have to match, in number and order,
        // what Config::load reads before it passes the stream on. One too many or too few and the
        // block would start at the wrong position.
        out.writeInt32(34).writeInt32(40.0f).writeInt32(60.0f);
        for (int i = 0; i < 3; ++i)
            out.writeByte(true);
        out.writeInt32(1280).writeInt32(720).writeInt32(1.5f).writeInt32(1.0f);
        for (int i = 0; i < 10; ++i)
            out.writeByte(false);
        out.writeInt32(0);
        writeLegacyBlock(out, 7, 15, numberedSlots(14));
    }
    Config config;
    config.languageIndex = 0;
    Input input;
    ASSERT_TRUE(config.load(input));
    // Record 4 carries key 4, the number of the jump action, so a match in the third slot shows
    // that the stream stood exactly at the start of the block.
    EXPECT_EQ(input.controllers[2].keyboardBinds[ACTION_JUMP].key, ACTION_JUMP);
    EXPECT_EQ(input.controllers[2].keyboardBinds[ACTION_CHAT].key, 15);
}

} // namespace
