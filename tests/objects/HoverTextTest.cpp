// Floating labels: the layout of a text as a pure walk, the fade, the room record, the replicated state and the
// entity-details exchange that carries the text to clients.

#include "objects/HoverText.h"

#include "entity/EntityFactory.h"
#include "game/Kinds.h"
#include "level/EntityLocation.h"
#include "level/Level.h"
#include "level/Room.h"
#include "level/TileGridSupport.h"
#include "net/wire/Message.h"
#include "net/wire/Netchan.h"
#include "support/LeaveWorld.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Piece = HoverText::Piece;

// Every byte is 5 pixels wide; the actions up to JU have icons, the others only key names.
HoverText::LayoutRules withGlyphs()
{
    HoverText::LayoutRules rules;
    rules.measure = [](const std::string& run) { return 5.f * static_cast<float>(run.size()); };
    rules.hasIcon = [](std::int32_t action) { return action <= 4; };
    rules.bindText = [](std::int32_t action) { return "<" + std::to_string(action) + ">"; };
    return rules;
}

// A piece as "T:text@x,y" or "B:action@x,y", with the ink after a slash when not BASE.
std::string describe(const Piece& piece)
{
    std::string out = piece.kind == Piece::TEXT ? "T:" + piece.text : "B:" + std::to_string(piece.action);
    out += "@" + std::to_string(static_cast<int>(piece.x)) + "," + std::to_string(static_cast<int>(piece.y));
    if (piece.ink == Piece::HIGHLIGHT)
        out += "/hi";
    else if (piece.ink == Piece::PLAIN)
        out += "/plain";
    return out;
}

std::vector<std::string> describeAll(const std::vector<Piece>& pieces)
{
    std::vector<std::string> out;
    for (const Piece& piece : pieces)
        out.push_back(describe(piece));
    return out;
}

TEST(HoverTextLayoutTest, TheWalkLaysOutRowsHighlightsAndButtonCodes)
{
    struct Case {
        const char* what;
        std::string text;
        bool input;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        { "plain", "Hello", true, { "T:Hello@0,0" } },
        { "line feed", "ab\ncd", true, { "T:ab@0,0", "T:cd@0,12" } },
        { "highlighted whole", "#Hard Mode", true, { "T:Hard Mode@0,0/hi" } },
        { "two marks colour the middle only", "a#bc#d", true, { "T:a@0,0", "T:bc@5,0/hi", "T:d@15,0/plain" } },
        { "an icon is 16 wide", "Jump @JU now", true, { "T:Jump @0,0", "B:4@25,0", "T: now@41,0" } },
        { "no icon: the key name starts the next run", "Go @EX!", true, { "T:Go @0,0", "T:<12>!@15,0" } },
        { "ends in @", "Press @", true, { "T:Press @0,0" } },
        { "ends in @ and a letter", "Press @U", true, { "T:Press @0,0" } },
        { "unknown code ends the text", "a @ZZ b", true, { "T:a @0,0" } },
        { "codes are case-sensitive", "a @up b", true, { "T:a @0,0" } },
        { "without input a code ends the text", "Walk @LE left", false, { "T:Walk @0,0" } },
        { "after a line feed the icon starts the row", "x\n@UP", true, { "T:x@0,0", "B:3@0,12" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HoverText::LayoutRules rules = withGlyphs();
        if (!c.input)
            rules.hasIcon = nullptr;
        EXPECT_EQ(describeAll(HoverText::layout(c.text, rules)), c.pieces);
    }
}

// Byte i shows only once visibleSteps > animDelay + (i + 1) x charInterval; line feeds and codes count as bytes.
TEST(HoverTextLayoutTest, AnAnimatedTextRevealsByteByByte)
{
    struct Case {
        int visibleSteps;
        std::vector<std::string> pieces;
    };
    const std::string text = "ab\n@UPc";
    const Case cases[] = {
        { 10, {} }, // the delay: byte 0 needs more than 10 + 2
        { 12, {} },
        { 13, { "T:a@0,0" } },
        { 15, { "T:ab@0,0" } },
        { 18, { "T:ab@0,0" } }, // the line feed shows at 17, the code's "@" needs 19
        { 19, { "T:ab@0,0", "B:3@0,12" } },
        { 25, { "T:ab@0,0", "B:3@0,12", "T:c@16,12" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.visibleSteps);
        HoverText::LayoutRules rules = withGlyphs();
        rules.reveal = true;
        rules.visibleSteps = c.visibleSteps;
        rules.animDelay = 10;
        rules.charInterval = 2.f;
        EXPECT_EQ(describeAll(HoverText::layout(text, rules)), c.pieces);
    }
}

// The fade: shown steps fade in by 0.06 up to the target, a timer that runs out fades out by 0.1; a subtle text
// goes by 0.03 both ways; a negative timer holds the text.
// A label is drawn inside the view: one that would run past the right edge moves left, one past the left edge
// moves right, and one wider than the view keeps its start in sight (a margin of 4 kept each time).
TEST(HoverTextLayoutTest, ALabelIsDrawnInsideTheView)
{
    struct Case {
        const char* what;
        float left, width;
        float shift;
    };
    const Case cases[] = {
        { "inside", 150.f, 100.f, 0.f },
        { "past the right edge", 250.f, 100.f, -54.f },
        { "past the left edge", 90.f, 50.f, 14.f },
        { "wider than the view", 150.f, 400.f, -46.f },
    };
    for (const Case& c : cases) // a view 200 wide from x = 100
        EXPECT_FLOAT_EQ(HoverText::insideViewShift(c.left, c.width, 100.f, 200.f), c.shift) << c.what;
}

TEST(HoverTextTest, TheFadeFollowsTheShowTimer)
{
    struct Case {
        const char* what;
        int showTimer;
        bool subtle;
        float startAlpha;
        int steps;
        float alpha;
        int timerAfter;
    };
    const Case cases[] = {
        { "fades in", 10, false, 0.f, 3, 0.18f, 7 },
        { "clamped at the target", 20, false, 0.f, 19, 1.f, 1 },
        { "fades out from full in 10 steps", 0, false, 1.f, 9, 0.1f, 0 },
        { "gone after 10", 0, false, 1.f, 10, 0.f, 0 },
        { "subtle in", 10, true, 0.f, 3, 0.09f, 7 },
        { "subtle out", 0, true, 1.f, 4, 0.88f, 0 },
        { "a negative timer holds", -5, false, 0.4f, 8, 0.4f, -5 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HoverText text(0.f, 0.f, 1.f, 1.f, "x");
        text.showTimer = c.showTimer;
        text.subtle = c.subtle;
        text.alpha = c.startAlpha;
        for (int i = 0; i < c.steps; ++i)
            text.step();
        EXPECT_NEAR(text.alpha, c.alpha, 1e-4f);
        EXPECT_EQ(text.showTimer, c.timerAfter);
    }

    // The feel message: shown once for 340 steps, it holds for 339 and fades out after.
    HoverText feel(0.f, 0.f, 1.f, 1.f, "It's damp in here.");
    feel.showTimer = 340;
    for (int i = 0; i < 339; ++i)
        feel.step();
    EXPECT_EQ(feel.alpha, 1.f);
    EXPECT_EQ(feel.visibleSteps, 338);
    feel.step();
    EXPECT_NEAR(feel.alpha, 0.9f, 1e-5f);
}

class HoverTextRoomTest : public TempFolderTest {
protected:
    static void SetUpTestSuite()
    {
        Entity::initEntityStringIdentifiers();
        registerGameKinds();
    }
    void SetUp() override
    {
        TempFolderTest::SetUp();
        level = makeTileLevel({ "........", "........", "########" });
        level->setEntities(&list);
    }
    void TearDown() override
    {
        leaveWorld(list);
        TempFolderTest::TearDown();
    }
    EntityList list;
    std::unique_ptr<Level> level;
};

// A room's record makes the label at its place with its keys: a misspelt key is ignored, a key given twice takes
// the later value; every load is a new revision. Saving writes the keys back in their order.
TEST_F(HoverTextRoomTest, TheRoomRecordGivesTheTextAndItsOptions)
{
    EntityLocation record("HoverText", 32.f, 8.f);
    record.variables.emplace_back("w", std::int32_t(40));
    record.variables.emplace_back("h", std::int32_t(24));
    record.variables.emplace_back("text", "Read me");
    record.variables.emplace_back("animated", true);
    record.variables.emplace_back("animDelay", std::int32_t(5));
    record.variables.emplace_back("animDelay", std::int32_t(7));
    record.variables.emplace_back("Subtle", true);
    const std::shared_ptr<Entity> made
        = Room::createEntity(32.f, 8.f, EntityType::HOVER_TEXT, list, level.get(), record);
    auto text = std::dynamic_pointer_cast<HoverText>(made);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->level, level.get());
    EXPECT_EQ(text->text, "Read me");
    EXPECT_EQ(text->width, 40.f);
    EXPECT_EQ(text->height, 24.f);
    EXPECT_TRUE(text->animated);
    EXPECT_EQ(text->animDelay, 7);
    EXPECT_FALSE(text->subtle);
    EXPECT_EQ(text->revision, 2);
    EXPECT_TRUE(text->networked);
    EXPECT_FALSE(text->collidesWithEntities);
    EXPECT_EQ(text->depth, 99);

    EntityLocation saved;
    text->save(saved);
    std::vector<std::string> names;
    for (const EntityVariable& variable : saved.variables)
        names.push_back(variable.name);
    EXPECT_EQ(names, (std::vector<std::string> { "w", "h", "text", "animated", "animDelay" }));

    // Loading again clears the flags the record lacks and raises the revision, wrapping at 256.
    text->revision = 255;
    EntityLocation plain("HoverText", 0.f, 0.f);
    plain.variables.emplace_back("subtle", true);
    text->load(plain);
    EXPECT_FALSE(text->animated);
    EXPECT_TRUE(text->subtle);
    EXPECT_EQ(text->revision, 0);
}

// The replicated words carry size, timer, delay, revision and flags; a locally driven copy keeps its place.
TEST_F(HoverTextRoomTest, TheStateCarriesEverythingButTheText)
{
    HoverText server(10.f, 20.f, 30.f, 40.f, "secret");
    server.showTimer = 340;
    server.animDelay = 120;
    server.revision = 9;
    server.animated = true;
    server.centred = true;
    const EntityState state = server.getEntityState();

    HoverText copy(0.f, 0.f, 1.f, 1.f, "");
    copy.setEntityState(state);
    EXPECT_EQ(copy.x, 10.f);
    EXPECT_EQ(copy.y, 20.f);
    EXPECT_EQ(copy.width, 30.f);
    EXPECT_EQ(copy.height, 40.f);
    EXPECT_EQ(copy.showTimer, 340);
    EXPECT_EQ(copy.animDelay, 120);
    EXPECT_EQ(copy.revision, 9);
    EXPECT_TRUE(copy.animated && copy.centred && !copy.subtle);
    EXPECT_EQ(copy.text, "");

    HoverText prompt(5.f, 6.f, 1.f, 1.f, "");
    prompt.locallyControlled = true;
    prompt.setEntityState(state);
    EXPECT_EQ(prompt.x, 5.f);
    EXPECT_EQ(prompt.y, 6.f);
    EXPECT_EQ(prompt.width, 30.f);
}

// A client asks for a text whose revision it lacks, at most every 2 seconds; revisions compare for equality.
TEST(HoverTextDetailsTest, AClientAsksForAMissingTextNoMoreThanEveryTwoSeconds)
{
    HoverText text(0.f, 0.f, 1.f, 1.f, "");
    text.revision = 0; // wrapped past 255
    text.receivedRevision = 255;
    EXPECT_TRUE(text.takeDetailsRequest(5000000));
    EXPECT_EQ(text.detailsRequestTime, 5000000);
    EXPECT_FALSE(text.takeDetailsRequest(7000000));
    EXPECT_TRUE(text.takeDetailsRequest(7000001));
    text.receivedRevision = 0;
    EXPECT_FALSE(text.takeDetailsRequest(99000000));
}

// Reads a reply as the client does: entries until a net id below 0; each entry's text goes to the label of that
// net id. Gives the net ids read.
std::vector<std::int32_t> readReply(Message& reply, std::vector<std::shared_ptr<HoverText>>& labels)
{
    std::vector<std::int32_t> ids;
    reply.readBits(32, true); // the channel's header
    reply.readBits(32, true);
    EXPECT_EQ(reply.readBits(8), 8); // SV_ENTITY_DETAILS
    for (;;) {
        const std::int32_t netId = reply.readBits(32);
        if (netId < 0 || reply.overflowed())
            break;
        EXPECT_EQ(reply.readBits(16), static_cast<std::int32_t>(EntityType::HOVER_TEXT));
        HoverText* label = nullptr;
        for (const auto& candidate : labels)
            label = candidate->netId == netId ? candidate.get() : label;
        EXPECT_TRUE(HoverText::readDetails(reply, label));
        ids.push_back(netId);
    }
    EXPECT_FALSE(reply.overflowed());
    return ids;
}

// The details record: a text is cut to the 2047 bytes its length field holds, between two characters; a reply
// takes entries only while they fit beside its closing net id, so a reply of many long texts never overflows
// and the rest are asked for again.
TEST(HoverTextDetailsTest, TextsAreCutToTheLengthFieldAndRepliesStayInsideTheMessage)
{
    const std::string accent = "\xC3\xA9"; // one character of two bytes
    EXPECT_EQ(HoverText::replicatedText(std::string(2045, 'a') + accent + accent), std::string(2045, 'a') + accent);
    EXPECT_EQ(HoverText::replicatedText(std::string(2046, 'a') + accent), std::string(2046, 'a'));
    EXPECT_EQ(HoverText::replicatedText("short"), "short");

    std::vector<std::shared_ptr<HoverText>> server;
    for (int i = 0; i < 12; ++i) {
        server.push_back(std::make_shared<HoverText>(0.f, 0.f, 1.f, 1.f, std::string(3000, char('A' + i))));
        server.back()->netId = 100 + i;
        server.back()->revision = static_cast<std::uint8_t>(40 + i);
    }
    Message reply(Netchan::MAX_MESSAGE_SIZE);
    reply.writeBits(8, 8);
    std::vector<std::int32_t> sent;
    for (const auto& label : server) {
        if (!label->appendDetails(reply))
            break;
        sent.push_back(label->netId);
    }
    reply.writeBits(-1, 32);
    ASSERT_FALSE(reply.overflowed());
    ASSERT_GE(sent.size(), 2u);
    ASSERT_LT(sent.size(), server.size());

    Message received(reply.getData(), reply.getSize());
    std::vector<std::shared_ptr<HoverText>> client;
    for (const auto& label : server) {
        client.push_back(std::make_shared<HoverText>(0.f, 0.f, 1.f, 1.f, ""));
        client.back()->netId = label->netId;
    }
    EXPECT_EQ(readReply(received, client), sent);
    for (std::size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(client[i]->text, std::string(2047, char('A' + i)));
        EXPECT_EQ(static_cast<int>(client[i]->receivedRevision), 40 + static_cast<int>(i));
    }
    EXPECT_EQ(client[sent.size()]->text, "");

    // A reply that ends inside an entry changes no label.
    Message shortReply(reply.getData(), 28);
    shortReply.readBits(32, true);
    shortReply.readBits(32, true);
    shortReply.readBits(8);
    shortReply.readBits(32);
    shortReply.readBits(16);
    HoverText victim(0.f, 0.f, 1.f, 1.f, "kept");
    EXPECT_FALSE(HoverText::readDetails(shortReply, &victim));
    EXPECT_EQ(victim.text, "kept");
    EXPECT_EQ(victim.receivedRevision, 0);
}

} // namespace
