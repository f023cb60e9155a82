// The room author's tutorial course: the drawn room passes its checks and walks from the entrance to the exit,
// and each kind of fault the checks look for is named.

#include "rooms/RoomAuthor.h"

#include "input/Input.h"
#include "input/InputBind.h"
#include "level/Condition.h"
#include "level/EntityLocation.h"
#include "level/Room.h"
#include "level/Tile.h"
#include "objects/HoverText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int W = 80;
constexpr int H = 24;

bool mentions(const std::vector<std::string>& problems, const std::string& part)
{
    return std::any_of(
        problems.begin(), problems.end(), [&](const std::string& p) { return p.find(part) != std::string::npos; });
}

std::pair<int, int> markerOf(const Room& room, std::int16_t midground)
{
    for (int x = 0; x < room.width; ++x)
        for (int y = 0; y < room.height; ++y)
            if (room.tiles[x][y].midground == midground)
                return { x, y };
    return { -1, -1 };
}

// Removes every trigger one of whose top-level tests is of the type.
void dropTriggersWatching(Room& room, int type)
{
    auto& list = room.entityLocations;
    const auto watches = [&](const EntityLocation& e) {
        const EntityVariable* condition = e.findVariable("condition");
        if (condition == nullptr || condition->map.count("subConditions") == 0)
            return false;
        for (const EntityVariable& test : condition->map.at("subConditions").list)
            if (test.map.count("type") != 0 && test.map.at("type").text == Condition::getTypeName(type))
                return true;
        return false;
    };
    list.erase(std::remove_if(list.begin(), list.end(), watches), list.end());
}

// The act's size and a larger cell both give a course that passes, drawn the same every time, that the party
// walks from the entrance on the left to the exit on the right over a ladder, a plank floor and water.
TEST(TutorialRoomTest, TheCourseWalksFromTheEntranceToTheExit)
{
    for (const auto& [w, h] : { std::pair { W, H }, std::pair { 92, 30 } }) {
        const Room room = roomauthor::drawTutorialRoom(w, h);
        const std::vector<std::string> problems = roomauthor::checkTutorialRoom(room, w, h);
        EXPECT_TRUE(problems.empty()) << w << "x" << h << ": " << problems.front();
        const Room again = roomauthor::drawTutorialRoom(w, h);
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y)
                ASSERT_EQ(room.tiles[x][y].midground, again.tiles[x][y].midground) << x << "," << y;
        ASSERT_EQ(room.entityLocations.size(), again.entityLocations.size());

        const auto entrance = markerOf(room, 0);
        const auto exit = markerOf(room, 1);
        ASSERT_GE(entrance.first, 0);
        ASSERT_GE(exit.first, 0);
        EXPECT_LT(entrance.first, w / 4);
        EXPECT_GE(exit.first, w - w / 4);
        const roomauthor::RoomReach walk = roomauthor::walkRoom(room, entrance.first, entrance.second, false);
        const std::set<std::pair<int, int>> places(walk.places.begin(), walk.places.end());
        EXPECT_EQ(places.count(exit), 1u) << w;
        std::set<int> met;
        for (const auto& [x, y] : places) {
            met.insert(room.tiles[x][y].type);
            if (y + 1 < h)
                met.insert(room.tiles[x][y + 1].type);
        }
        for (const int type :
            { int(roomauthor::LADDER), int(Tile::PLATFORM), int(Tile::WATER), int(Tile::SHOP_COUNTER) })
            EXPECT_EQ(met.count(type), 1u) << "tile type " << type;
    }
}

// The course's labels name the keys of the actions the game takes there, from the player's own bindings: items
// are picked up with down, chests open with up (as on every floor), shopping starts with interact and buys with
// melee. Each label's button codes are the actions of its row, and laid out with the default keys and with keys
// rebound to others it names the player's key of each.
TEST(TutorialRoomTest, EachLabelNamesTheKeysOfItsActions)
{
    struct Hint {
        const char* start;
        std::set<int> actions;
    };
    const Hint hints[] = {
        { "Deep caves lie below.", { ACTION_INTERACT } },
        { "Walk with", { ACTION_LEFT, ACTION_RIGHT, ACTION_WALK } },
        { "Pick up the sword", { ACTION_DOWN } },
        { "Swing your sword", { ACTION_MELEE } },
        { "Jump with", { ACTION_JUMP } },
        { "Climb up with", { ACTION_UP, ACTION_DOWN } },
        { "Climb the ladder", { ACTION_UP, ACTION_DOWN } },
        { "Open the chest", { ACTION_UP } },
        { "Hold @DO and press @JU", { ACTION_DOWN, ACTION_JUMP } },
        { "Swim with", { ACTION_JUMP } },
        { "You have affinity points", { ACTION_PLAYER_MENU } },
        { "Cast the spell", { ACTION_SKILL } },
        { "Shop at the counter", { ACTION_INTERACT, ACTION_LEFT, ACTION_RIGHT, ACTION_MELEE } },
        { "Shoot with", { ACTION_RANGE } },
    };
    std::map<std::string, std::string> texts; // by the start of each hint
    const Room room = roomauthor::drawTutorialRoom(W, H);
    for (const EntityLocation& e : room.entityLocations) {
        const EntityVariable* text = e.type == "HoverText" ? e.findVariable("text") : nullptr;
        for (const Hint& hint : hints)
            if (text != nullptr && text->text.rfind(hint.start, 0) == 0)
                texts[hint.start] = text->text;
    }

    Input input;
    input.setDefaultBinds();
    Input rebound;
    rebound.setDefaultBinds();
    // Every action on a letter key of its own (A is key 0).
    for (int action = 0; action < ACTION_COUNT; ++action)
        rebound.controllers[0].keyboardBinds[static_cast<std::size_t>(action)] = InputBind::keyboardKey(action + 6);
    for (const Hint& hint : hints) {
        ASSERT_EQ(texts.count(hint.start), 1u) << hint.start;
        const std::string& text = texts[hint.start];
        std::set<int> codes;
        for (std::size_t at = text.find('@'); at != std::string::npos && at + 2 < text.size();
             at = text.find('@', at + 1))
            codes.insert(HoverText::buttonAction(text[at + 1], text[at + 2]));
        EXPECT_EQ(codes, hint.actions) << text;
        for (const Input* controls : { &input, &rebound }) {
            HoverText::LayoutRules rules;
            rules.hasIcon = [](std::int32_t) { return false; };
            rules.bindText = [&](std::int32_t action) { return controls->getBindText(0, action, false); };
            std::string shown;
            for (const HoverText::Piece& piece : HoverText::layout(text, rules))
                shown += piece.text;
            for (int action : hint.actions) {
                const std::string key = controls->getBindText(0, action, false);
                EXPECT_NE(shown.find(key), std::string::npos) << shown << " lacks " << key;
            }
            EXPECT_EQ(shown.find('@'), std::string::npos) << shown;
        }
    }
    // The rebound keys are the letters G onwards: the chest's label names the key of up, not interact's.
    HoverText::LayoutRules rules;
    rules.hasIcon = [](std::int32_t) { return false; };
    rules.bindText = [&](std::int32_t action) { return rebound.getBindText(0, action, false); };
    std::string chest;
    for (const HoverText::Piece& piece : HoverText::layout(texts["Open the chest"], rules))
        chest += piece.text;
    EXPECT_EQ(chest, "Open the chest with " + rebound.getBindText(0, ACTION_UP, false) + ".");
}

// Each kind of fault in the course or its scripting is named: the check is what fails the build.
TEST(TutorialRoomTest, TheChecksRefuseBrokenCoursesAndScripts)
{
    struct Case {
        const char* name;
        void (*spoil)(Room&);
        const char* problem;
    };
    const Case cases[] = {
        { "a wall across the course",
            [](Room& r) {
                for (int y = 1; y < H - 1; ++y)
                    r.setTileLayerIndex(40, y, 16, 2);
            },
            "does not reach the exit" },
        { "a second exit marker", [](Room& r) { r.setTileLayerIndex(5, 19, 1, 2); }, "one exit marker" },
        { "the exit marker on the left",
            [](Room& r) {
                const auto [x, y] = markerOf(r, 1);
                r.setTileLayerIndex(x, y, -1, 2);
                r.setTileLayerIndex(8, 19, 1, 2);
            },
            "not at the left or the exit marker not at the right" },
        { "a type that disagrees with its midground", [](Room& r) { r.tiles[5][10].type = Tile::SOLID; },
            "midground does not give" },
        { "no trigger for an angry shopkeeper",
            [](Room& r) { dropTriggersWatching(r, Condition::TUTORIAL_SHOPKEEPER_ANGRY); },
            "no trigger watches TUTORIAL_SHOPKEEPER_ANGRY" },
        { "a trigger linked to a missing text",
            [](Room& r) {
                for (EntityLocation& e : r.entityLocations)
                    if (e.type == "Trigger") {
                        e.links = { "nobody" };
                        break;
                    }
            },
            "no hover text of the room" },
        { "a hover text nobody shows",
            [](Room& r) {
                EntityLocation text("HoverText", 64.f, 200.f);
                text.uid = "stray";
                text.variables.emplace_back("text", "Hello");
                r.entityLocations.push_back(text);
            },
            "hover text stray is shown by no trigger or sign" },
        { "a chest in the air",
            [](Room& r) {
                for (EntityLocation& e : r.entityLocations)
                    if (e.type == "Chest")
                        e.y -= 48.f;
            },
            "Chest at" },
        { "the goods open from the walkway above",
            [](Room& r) {
                for (int y = 14; y <= 16; ++y)
                    r.setTileLayerIndex(64, y, -1, 2);
            },
            "shop door is not the only way" },
        { "a pit nobody climbs out of",
            [](Room& r) {
                for (int y = 20; y <= 21; ++y)
                    for (int x = 16; x <= 17; ++x)
                        r.setTileLayerIndex(x, y, -1, 2);
            },
            "do not lead back to the exit" },
        { "too small a cell", [](Room& r) { r = Room(8, 0, 1, 1, 60, 24); }, "is not one type-0 cell" },
    };
    for (const Case& c : cases) {
        Room room = roomauthor::drawTutorialRoom(W, H);
        c.spoil(room);
        const std::vector<std::string> problems = roomauthor::checkTutorialRoom(room, W, H);
        EXPECT_TRUE(mentions(problems, c.problem)) << c.name << (problems.empty() ? "" : ": " + problems.front());
    }
    EXPECT_TRUE(mentions(roomauthor::checkTutorialRoom(roomauthor::drawTutorialRoom(W, H), 60, 20), "smaller than"));
}

} // namespace
