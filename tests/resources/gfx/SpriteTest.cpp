/*
 * Checks how a sprite steps its frames, cuts them from a sheet, places and colours itself, and
 * keeps its entry in its owner's sprite list. Timing runs from a table of cases; the other tests
 * build sprites by hand and give sheet sizes as bare numbers, so no image file is needed.
 * Ownership ties many tests together: an entity lists plain pointers to its sprites, so
 * construction, copying, assignment, remaking and destruction must each keep that list in step
 * with the sprites' addresses. Palettes travel the same way, from the entity to the sprites it
 * lists.
 */
#include "resources/gfx/Sprite.h"
#include "resources/gfx/SpriteEntityInterface.h"

#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Headless: no sheet is loaded, so every sprite here runs without a texture. The sheet's layout is given with
// fitToSheet where a test needs a grid.

namespace {

// Stands in for an entity: it only needs to be held by a shared pointer.
struct TestEntity : SpriteEntityInterface { };

// Gives a 16 x 16 sprite without offsets, so that a test names only its frame count, timing and
// owner. The result is built straight into a variable initialised from it, but an assignment or
// make_unique goes through a temporary that joins the owner's list too.
Sprite makeSprite(int frameCount, int ticksPerFrame, bool looping,
    std::weak_ptr<SpriteEntityInterface> owner = std::weak_ptr<SpriteEntityInterface>())
{
    return Sprite("test/none.png", 16, 16, frameCount, ticksPerFrame, 0.f, 0.f, looping, false, owner);
}

// Demands exactly one entry, so a sprite listed twice fails just as a missing one does.
bool listHolds(const SpriteEntityInterface& entity, const Sprite* sprite)
{
    const auto& sprites = entity.getSprites();
    return std::count(sprites.begin(), sprites.end(), sprite) == 1;
}

// ---- Animation timing ------------------------------------------------------------------------------------------

struct TimingCase {
    // Becomes part of the test's name, so it must be unique in the table and made of letters and
    // digits.
    const char* name;
    // A frame lasts one call more than this: 0 gives 1 call, 5 gives 6, 2 gives 3.
    int ticksPerFrame;
    // Lengthens frame 0 to this plus ticksPerFrame calls, if that is more than its normal length:
    // 5 + 10 = 15 calls, but 5 + 1 = 6 is what it lasts anyway.
    int firstFrameHold;
    int frameCount;
    bool looping;
    bool reversed;
    // The frame shown before each animate call, as runs of (frame, number of calls).
    std::vector<std::pair<int, int>> runs;
    // The animate call (1-based) after which finished is first set; 0 for never within the runs.
    int finishedAfterCall;
};

// Empty, since the table's cases are all the tests need; TEST_P requires a class of its own to
// hang the parameter on.
class SpriteTimingTest : public ::testing::TestWithParam<TimingCase> { };

// Plays a case call by call, comparing the frame before each animate, so the first entry of a run
// list is the frame shown straight after the reset.
TEST_P(SpriteTimingTest, FramesFollowTheTicks)
{
    const TimingCase& c = GetParam();
    Sprite sprite = makeSprite(c.frameCount, c.ticksPerFrame, c.looping);
    sprite.firstFrameHold = c.firstFrameHold;
    sprite.reversed = c.reversed;
    // The reset has to follow the two fields, because it picks the starting frame: a reversed
    // sprite of 4 frames goes to frame 3 here, while the constructor ran before reversed was set.
    sprite.resetAnimation();

    int call = 0;
    int finishedAt = 0;
    for (const auto& [frame, count] : c.runs) {
        for (int i = 0; i < count; ++i) {
            // Stops at the first wrong frame, since each later one would be off as well. The count
            // is raised after animate, hence the + 1 for a 1-based number.
            ASSERT_EQ(sprite.getFrame(), frame) << "before call " << call + 1;
            sprite.animate();
            ++call;
            // The test for 0 keeps the first call that finished the animation; later calls still
            // find finished set and must not overwrite it.
            if (finishedAt == 0 && sprite.isFinished())
                finishedAt = call;
        }
    }
    EXPECT_EQ(finishedAt, c.finishedAfterCall);
}

// The runs of a case that ends go on past its finish, to show that the last frame stays.
// EndsAfterTicks finishes on call 3 + 3 + 3 + 3 = 12 but plays 15 calls. Finishing takes a call of
// its own after the last frame is reached: in EndsOnLastFrame call 3 brings up frame 3 and call 4
// sets finished.
INSTANTIATE_TEST_SUITE_P(Table, SpriteTimingTest,
    ::testing::Values(
        // With 0 ticks per frame every call changes the frame.
        TimingCase {
            "EveryCall", 0, 0, 4, true, false, { { 0, 1 }, { 1, 1 }, { 2, 1 }, { 3, 1 }, { 0, 1 }, { 1, 1 } }, 0 },
        // With 5 a frame lasts 6 calls.
        TimingCase { "FiveTicks", 5, 0, 4, true, false, { { 0, 6 }, { 1, 6 }, { 2, 6 }, { 3, 6 }, { 0, 6 } }, 0 },
        // Frame 0 is held for 15 calls, also when the loop comes back to it; the others for 6.
        TimingCase { "HoldFirstFrame", 5, 10, 4, true, false,
            { { 0, 15 }, { 1, 6 }, { 2, 6 }, { 3, 6 }, { 0, 15 }, { 1, 6 } }, 0 },
        // A hold of one step adds nothing: frame 0 lasts the larger of the two counts.
        TimingCase { "ShortHold", 5, 1, 4, true, false, { { 0, 6 }, { 1, 6 } }, 0 },
        // Not looping: ends on the last frame with finished set, and stays there.
        TimingCase { "EndsOnLastFrame", 0, 0, 4, false, false, { { 0, 1 }, { 1, 1 }, { 2, 1 }, { 3, 5 } }, 4 },
        TimingCase { "EndsAfterTicks", 2, 0, 4, false, false, { { 0, 3 }, { 1, 3 }, { 2, 3 }, { 3, 6 } }, 12 },
        // Reversed: starts on the last frame and ends on frame 0.
        TimingCase { "ReversedEndsOnFirst", 0, 0, 4, false, true, { { 3, 1 }, { 2, 1 }, { 1, 1 }, { 0, 4 } }, 4 },
        TimingCase { "ReversedLoops", 0, 0, 4, true, true, { { 3, 1 }, { 2, 1 }, { 1, 1 }, { 0, 1 }, { 3, 1 } }, 0 },
        // A single frame: a looping sprite wraps onto itself, a non-looping one finishes at once.
        TimingCase { "SingleFrame", 0, 0, 1, false, false, { { 0, 3 } }, 1 }),
    [](const ::testing::TestParamInfo<TimingCase>& info) { return std::string(info.param.name); });

// With 0 ticks per frame, five counted calls would leave the sprite on frame 1 (1, 2, 3, 0, 1).
// Frame 0 therefore shows that none counted, and the single step after the pause shows that none
// was saved up.
TEST(SpriteTest, PausedSpriteDoesNotCount)
{
    Sprite sprite = makeSprite(4, 0, true);
    sprite.setPaused(true);
    for (int i = 0; i < 5; ++i)
        sprite.animate();
    EXPECT_EQ(sprite.getFrame(), 0);
    EXPECT_EQ(sprite.getTick(), 0);
    sprite.setPaused(false);
    sprite.animate();
    EXPECT_EQ(sprite.getFrame(), 1);
}

// Two frames without looping: the first call shows frame 1, the second sets finished. Code that
// replays a sprite by setting its frame back to 0 will therefore still see it as finished.
TEST(SpriteTest, OnlyResetClearsFinished)
{
    Sprite sprite = makeSprite(2, 0, false);
    sprite.animate();
    sprite.animate();
    ASSERT_TRUE(sprite.isFinished());
    sprite.setFrame(0);
    sprite.animate();
    EXPECT_TRUE(sprite.isFinished()) << "setFrame and animate leave finished alone";
    sprite.resetAnimation();
    EXPECT_FALSE(sprite.isFinished());
    EXPECT_EQ(sprite.getFrame(), 0);
    EXPECT_EQ(sprite.getTick(), 0);
}

// ---- Frames and the sheet ----------------------------------------------------------------------------------------

TEST(SpriteTest, EveryCellOfTheSheetCounts)
{
    // A frame count of -1 asks for the cells to be counted once the sheet's size is known: 64 / 16
    // = 4 columns by 32 / 16 = 2 rows, 8 frames.
    Sprite sprite("test/none.png", 16, 16, -1, 0, 0.f, 0.f, true, false);
    sprite.fitToSheet(64, 32);
    EXPECT_EQ(sprite.getFrameCount(), 8);
    EXPECT_EQ(sprite.getRows(), 2);
    EXPECT_EQ(sprite.getColumns(), 4);
    EXPECT_FALSE(sprite.isPadded());
    // Cells run along the rows: 6 % 4 = 2 gives x = 32, 6 / 4 = 1 gives y = 16.
    sprite.setFrame(6);
    EXPECT_EQ(sprite.getTextureRect(), sf::IntRect(32, 16, 16, 16));
    // The origin stays at the centre of the frame.
    EXPECT_EQ(sprite.getOrigin(), sf::Vector2f(8.f, 8.f));
}

TEST(SpriteTest, FramesLargerThanTheSheetOrEmptyAreCutToIt)
{
    // A frame size of 0 stands for the whole sheet, so the frame becomes 40 x 24.
    Sprite whole("test/none.png", 0, 0, 1, 0, 0.f, 0.f, false, false);
    whole.fitToSheet(40, 24);
    EXPECT_EQ(whole.getFrameWidth(), 40);
    EXPECT_EQ(whole.getFrameHeight(), 24);
    EXPECT_EQ(whole.getTextureRect(), sf::IntRect(0, 0, 40, 24));

    // Each side is cut on its own: the width drops from 64 to 32 and the height stays 16. The
    // cells are counted with the cut size, 1 column by 2 rows, and the origin moves to the new
    // centre.
    Sprite large("test/none.png", 64, 16, -1, 0, 0.f, 0.f, false, false);
    large.fitToSheet(32, 32);
    EXPECT_EQ(large.getFrameWidth(), 32);
    EXPECT_EQ(large.getFrameHeight(), 16);
    EXPECT_EQ(large.getFrameCount(), 2);
    EXPECT_EQ(large.getOrigin(), sf::Vector2f(16.f, 8.f));

    // An empty sheet leaves no cells, and stepping such a sprite stays on frame 0.
    Sprite empty("test/none.png", 16, 16, -1, 0, 0.f, 0.f, false, false);
    empty.fitToSheet(0, 0);
    EXPECT_EQ(empty.getFrameCount(), 0);
    empty.animate();
    // With no frames there is no last frame to clamp to; the result has to be 0 and not 0 - 1.
    empty.setFrame(3);
    empty.resetAnimation();
    EXPECT_EQ(empty.getFrame(), 0);
}

TEST(SpriteTest, SetFrameClampsAndRestartsTheTick)
{
    Sprite sprite("test/none.png", 16, 16, -1, 10, 0.f, 0.f, true, false);
    sprite.fitToSheet(64, 32);
    // The 10 ticks per frame keep the two animate calls below on frame 2, so the tick stands at 2
    // without a change of frame.
    sprite.setFrame(2);
    sprite.animate();
    sprite.animate();
    ASSERT_EQ(sprite.getTick(), 2);
    const sf::IntRect shown = sprite.getTextureRect();

    // Choosing the frame already shown is not ignored: it starts that frame's time again, with the
    // same rectangle.
    sprite.setFrame(2);
    EXPECT_EQ(sprite.getTick(), 0);
    EXPECT_EQ(sprite.getTextureRect(), shown);

    sprite.setFrame(-3);
    EXPECT_EQ(sprite.getFrame(), 0);
    EXPECT_EQ(sprite.getTextureRect(), sf::IntRect(0, 0, 16, 16));

    // Clamped to the last of the 8 frames: 7 % 4 = 3 gives x = 48, 7 / 4 = 1 gives y = 16.
    sprite.setFrame(100);
    EXPECT_EQ(sprite.getFrame(), 7);
    EXPECT_EQ(sprite.getTextureRect(), sf::IntRect(48, 16, 16, 16));
}

TEST(SpriteTest, PaddedSheetAddressesItsCells)
{
    // "@" sheets hold each 16 x 16 frame in an 18 x 18 cell at (1, 1).
    Sprite sprite("@test/tiles.png", 16, 16, -1, 0, 0.f, 0.f, true, false);
    // The sheet holds 72 / 18 = 4 by 36 / 18 = 2 padded cells. Dividing by 16 and rounding down
    // gives 4 by 2 as well, so both grids agree on 8 frames.
    sprite.fitToSheet(72, 36);
    EXPECT_TRUE(sprite.isPadded());
    EXPECT_EQ(sprite.getColumns(), 4);
    EXPECT_EQ(sprite.getRows(), 2);
    // The frame count came from the unpadded grid before the padding was known.
    EXPECT_EQ(sprite.getFrameCount(), 8);

    // Frame 5 is in column 1, row 1, so each coordinate is 1 x 18 + 1 = 19, the 1 stepping over
    // the border.
    sprite.setFrame(5);
    EXPECT_EQ(sprite.getTextureRect(), sf::IntRect(19, 19, 16, 16));

    // animate and resetAnimation compute unpadded cells.
    sprite.resetAnimation();
    EXPECT_EQ(sprite.getTextureRect(), sf::IntRect(0, 0, 16, 16));
    sprite.animate();
    EXPECT_EQ(sprite.getTextureRect(), sf::IntRect(16, 0, 16, 16));
}

TEST(SpriteTest, QuadFollowsTheRectangle)
{
    Sprite sprite("test/none.png", 16, 8, -1, 0, 0.f, 0.f, true, false);
    sprite.fitToSheet(64, 32);
    // With 4 columns of 16 x 8 cells, frame 5 starts at (16, 8) on the sheet. The texture
    // coordinates move there, while the positions keep starting at (0, 0).
    sprite.setFrame(5);
    const sf::Vertex* v = sprite.getVertices();
    // Top-left, bottom-left, top-right, bottom-right.
    EXPECT_EQ(v[0].position, sf::Vector2f(0.f, 0.f));
    EXPECT_EQ(v[1].position, sf::Vector2f(0.f, 8.f));
    EXPECT_EQ(v[2].position, sf::Vector2f(16.f, 0.f));
    EXPECT_EQ(v[3].position, sf::Vector2f(16.f, 8.f));
    EXPECT_EQ(v[0].texCoords, sf::Vector2f(16.f, 8.f));
    EXPECT_EQ(v[1].texCoords, sf::Vector2f(16.f, 16.f));
    EXPECT_EQ(v[2].texCoords, sf::Vector2f(32.f, 8.f));
    EXPECT_EQ(v[3].texCoords, sf::Vector2f(32.f, 16.f));
}

TEST(SpriteTest, AnimateCanRecutTheCurrentFrame)
{
    // At 3 ticks per frame the one animate call below cannot leave frame 1, so a changed rectangle
    // comes from its arguments.
    Sprite sprite("test/none.png", 16, 16, -1, 3, 0.f, 0.f, true, false);
    sprite.fitToSheet(64, 32);
    sprite.setFrame(1);
    // A step that keeps the frame but asks for an offset and a smaller size.
    sprite.animate(sf::Vector2i(2, 3), sf::Vector2f(0.5f, 0.75f));
    EXPECT_EQ(sprite.getFrame(), 1);
    // Frame 1 starts at (16, 0); the offset moves it to (18, 3), and the factors cut 16 x 16 to 16
    // x 0.5 = 8 by 16 x 0.75 = 12.
    EXPECT_EQ(sprite.getTextureRect(), sf::IntRect(18, 3, 8, 12));
}

// ---- Placement and colour ----------------------------------------------------------------------------------------

TEST(SpriteTest, AnchorAndOffsetFollowTheFlip)
{
    Sprite sprite("test/none.png", 16, 16, 1, 0, 4.f, 2.f, false, false);
    sprite.setPosition(100.f, 50.f);
    // The qualified call reads the position SFML draws with, 100 - 4 and 50 - 2. The sprite's own
    // getPosition adds the offset back, so callers get what they set.
    EXPECT_EQ(sprite.sf::Transformable::getPosition(), sf::Vector2f(96.f, 48.f));
    EXPECT_EQ(sprite.getPosition(), sf::Vector2f(100.f, 50.f));

    sprite.setScale(2.f, 3.f);
    sprite.setFlipped(true);
    EXPECT_EQ(sprite.getScale(), sf::Vector2f(-2.f, 3.f));
    sprite.setPosition(100.f, 50.f);
    // Flipped, the horizontal offset changes sign, 100 + 4 = 104, and the vertical one does not.
    // Neither is multiplied by the scale of 2 and 3.
    EXPECT_EQ(sprite.sf::Transformable::getPosition(), sf::Vector2f(104.f, 48.f));
    EXPECT_EQ(sprite.getPosition(), sf::Vector2f(100.f, 50.f));

    // Setting the same flip again leaves a scale changed meanwhile alone.
    sprite.setScale(5.f, 3.f);
    sprite.setFlipped(true);
    EXPECT_EQ(sprite.getScale(), sf::Vector2f(5.f, 3.f));
    // Taking the flip off must leave x positive, not just negate it: it is already 5 here and
    // would otherwise turn into -5.
    sprite.setFlipped(false);
    EXPECT_EQ(sprite.getScale(), sf::Vector2f(5.f, 3.f));
}

TEST(SpriteTest, ColourAndAlphaAreSeparate)
{
    Sprite sprite = makeSprite(1, 0, false);
    // Alpha goes first, so that a setColor which put it back to opaque would show.
    sprite.setAlpha(100);
    sprite.setColor(10, 20, 30);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(sprite.getVertices()[i].color, sf::Color(10, 20, 30, 100));
}

// ---- Owner's sprite list -----------------------------------------------------------------------------------------

TEST(SpriteTest, JoinsAndLeavesItsOwnersList)
{
    auto entity = std::make_shared<TestEntity>();
    // make_unique builds the sprite from a temporary with the same owner. The temporary's entry
    // has to go with it, or the list below would hold more than three pointers.
    auto first = std::make_unique<Sprite>(makeSprite(1, 0, false, entity));
    auto second = std::make_unique<Sprite>(makeSprite(1, 0, false, entity));
    auto third = std::make_unique<Sprite>(makeSprite(1, 0, false, entity));
    ASSERT_EQ(entity->getSprites(), (std::vector<Sprite*> { first.get(), second.get(), third.get() }));

    // Destroying a sprite takes it out of the list and keeps the order of the rest; an entry left
    // behind would point at freed memory.
    second.reset();
    EXPECT_EQ(entity->getSprites(), (std::vector<Sprite*> { first.get(), third.get() }));

    // A sprite without an owner stays out of every list.
    Sprite loose = makeSprite(1, 0, false);
    EXPECT_EQ(loose.getOwner(), nullptr);
    EXPECT_EQ(entity->getSprites().size(), 2u);
}

TEST(SpriteTest, CopyJoinsTheSameOwner)
{
    auto entity = std::make_shared<TestEntity>();
    Sprite original = makeSprite(4, 5, true, entity);
    original.setFlipped(true);
    original.setPosition(30.f, 40.f);
    original.setRotation(45.f);
    original.setColor(1, 2, 3);
    // Two calls at 5 ticks per frame leave the original on frame 0 with its tick at 2, so the
    // copy's tick of 0 differs from its source.
    original.animate();
    original.animate();

    // Copy construction adds an entry and leaves the source's own, unlike the assignment tested
    // further down.
    Sprite copy(original);
    EXPECT_TRUE(listHolds(*entity, &original));
    EXPECT_TRUE(listHolds(*entity, &copy));
    EXPECT_EQ(copy.getOwner(), entity);
    EXPECT_TRUE(copy.isFlipped());
    EXPECT_EQ(copy.getPosition(), sf::Vector2f(30.f, 40.f));
    EXPECT_EQ(copy.getScale(), original.getScale());
    EXPECT_EQ(copy.getRotation(), 45.f);
    EXPECT_EQ(copy.getColor(), sf::Color(1, 2, 3, 255));
    EXPECT_EQ(copy.getFrame(), original.getFrame());
    EXPECT_EQ(copy.getTick(), 0) << "the copy starts its frame afresh";
}

TEST(SpriteTest, CopyTakesTheOwnersPaletteNotTheSources)
{
    Sprite loose = makeSprite(1, 0, false);
    loose.setPalette("bat", "red");
    Sprite looseCopy(loose);
    EXPECT_EQ(looseCopy.getPaletteGroup(), "");
    EXPECT_EQ(looseCopy.getPaletteName(), "");

    auto entity = std::make_shared<TestEntity>();
    // Set before the sprite is made, so the constructor has to fetch it from the entity; nobody
    // calls setPalette on the sprite itself.
    entity->setPalette("bat", "blue");
    Sprite owned = makeSprite(1, 0, false, entity);
    EXPECT_EQ(owned.getPaletteName(), "blue");
    Sprite ownedCopy(owned);
    EXPECT_EQ(ownedCopy.getPaletteGroup(), "bat");
    EXPECT_EQ(ownedCopy.getPaletteName(), "blue");
}

TEST(SpriteTest, AssigningATemporaryMovesTheEntry)
{
    auto entity = std::make_shared<TestEntity>();
    Sprite member;
    // The temporary registers under its own address and dies at the end of this line. The
    // assignment must put the member's address in its place, or the entity would keep a dangling
    // pointer.
    member = makeSprite(4, 0, true, entity);
    EXPECT_EQ(entity->getSprites(), (std::vector<Sprite*> { &member }));
    EXPECT_EQ(member.getOwner(), entity);
    EXPECT_EQ(member.getFrameCount(), 4);

    // Assigning again replaces the member's registration instead of adding a second one.
    member = makeSprite(2, 0, true, entity);
    EXPECT_EQ(entity->getSprites(), (std::vector<Sprite*> { &member }));
}

TEST(SpriteTest, AssignmentFromANamedSpriteTakesItsPlace)
{
    auto entity = std::make_shared<TestEntity>();
    Sprite source = makeSprite(1, 0, false, entity);
    Sprite target;
    // Assignment hands the registration over even from a named sprite: the target enters the list
    // and the source is left without an owner. To keep both listed, copy-construct instead.
    target = source;
    EXPECT_EQ(entity->getSprites(), (std::vector<Sprite*> { &target }));
    EXPECT_EQ(source.getOwner(), nullptr) << "the source forgot its owner";
    EXPECT_EQ(target.getOwner(), entity);
}

TEST(SpriteTest, AssignmentKeepsOneListPerSprite)
{
    auto first = std::make_shared<TestEntity>();
    auto second = std::make_shared<TestEntity>();
    Sprite target = makeSprite(1, 0, false, first);

    // Taking another entity's sprite: the target leaves its old owner.
    target = makeSprite(1, 0, false, second);
    EXPECT_TRUE(first->getSprites().empty());
    EXPECT_EQ(second->getSprites(), (std::vector<Sprite*> { &target }));

    // Taking a sprite without an owner: the target leaves every list.
    target = makeSprite(1, 0, false);
    EXPECT_TRUE(second->getSprites().empty());
    EXPECT_EQ(target.getOwner(), nullptr);

    // Assigning a sprite to itself changes nothing.
    Sprite self = makeSprite(1, 0, false, first);
    // The reference keeps compilers from warning about a plain self-assignment. As assignment
    // makes its source forget the owner, assigning to itself without a check would drop the sprite
    // from the list.
    Sprite& alias = self;
    self = alias;
    EXPECT_EQ(first->getSprites(), (std::vector<Sprite*> { &self }));
}

// Each time the vector runs out of room its sprites are rebuilt at new addresses and the old ones
// destroyed, so the entity's pointers must follow every such move.
TEST(SpriteTest, ListStaysRightWhileAVectorOfSpritesGrows)
{
    auto entity = std::make_shared<TestEntity>();
    std::vector<Sprite> sprites;
    for (int i = 0; i < 20; ++i)
        sprites.push_back(makeSprite(i + 1, 0, true, entity));
    ASSERT_EQ(entity->getSprites().size(), sprites.size());
    for (const Sprite& sprite : sprites)
        EXPECT_TRUE(listHolds(*entity, &sprite));
    // Erasing assigns each later sprite to the place before it and destroys the last, which takes
    // the list through assignment as well as destruction. One stale entry would remain after
    // clear.
    sprites.erase(sprites.begin() + 3);
    sprites.clear();
    EXPECT_TRUE(entity->getSprites().empty());
}

TEST(SpriteTest, AnOwnerThatIsGoneIsIgnored)
{
    auto entity = std::make_shared<TestEntity>();
    Sprite sprite = makeSprite(1, 0, false, entity);
    // This was the one shared pointer to the entity, so it is destroyed while the sprite lives on.
    // Sprites do not keep their owner alive, and copying, assigning and destroying them must work
    // without it.
    entity.reset();
    EXPECT_EQ(sprite.getOwner(), nullptr);
    Sprite copy(sprite);
    Sprite assigned;
    assigned = sprite;
    EXPECT_EQ(copy.getOwner(), nullptr);
    EXPECT_EQ(assigned.getOwner(), nullptr);
}

TEST(SpriteTest, OwnerPaletteReachesEverySprite)
{
    auto entity = std::make_shared<TestEntity>();
    Sprite a = makeSprite(1, 0, false, entity);
    Sprite b = makeSprite(1, 0, false, entity);
    entity->setPalette("slime", "green");
    EXPECT_EQ(a.getPaletteGroup(), "slime");
    EXPECT_EQ(b.getPaletteName(), "green");
    // Passing the palette on loads nothing; the sprites still have no texture.
    EXPECT_EQ(a.getTexture(), nullptr);

    Sprite later = makeSprite(1, 0, false, entity);
    EXPECT_EQ(later.getPaletteGroup(), "slime");
    EXPECT_EQ(later.getPaletteName(), "green");

    // Adding a sprite twice keeps one entry.
    entity->addSprite(&a);
    // The three are a, b and later; adding a again must not count.
    EXPECT_EQ(entity->getSprites().size(), 3u);
}

TEST(SpriteTest, RemadeSpriteIsWhatANewOneWouldBe)
{
    auto first = std::make_shared<TestEntity>();
    auto second = std::make_shared<TestEntity>();
    // Just the second entity gets a palette, so that changing owners has to change the sprite's
    // palette too.
    second->setPalette("slime", "green");
    // A sprite well used: played on, moved, turned, coloured, flipped, reversed, outlined, on another sheet.
    Sprite used("test/a_much_longer_sheet_name.png", 8, 8, 3, 2, 1.f, 2.f, true, true, first);
    used.fitToSheet(64, 64);
    used.setFrame(5);
    used.animate();
    used.setFlipped(true);
    used.setPosition(40.f, 50.f);
    used.setRotation(30.f);
    used.setScale(-2.f, 3.f);
    used.setColor(10, 20, 30);
    used.setAlpha(40);
    used.setPaused(true);
    used.firstFrameHold = 4;
    used.reversed = true;
    used.finished = true;
    used.useOutline = true;

    // The second entity comes first: that remake switches owner and picks up the palette, and the
    // next one goes back and has to lose it again.
    for (const auto& owner : { second, first }) {
        used.remake("test/none.png", 16, 12, 4, 3, 5.f, 6.f, false, false, owner);
        // Built from the same arguments and owner, this is the yardstick for each getter and
        // public field below. It is in the owner's list too until the pass ends, so the list is
        // searched for the remade sprite and not compared whole.
        const Sprite fresh("test/none.png", 16, 12, 4, 3, 5.f, 6.f, false, false, owner);
        EXPECT_EQ(used.getFileName(), fresh.getFileName());
        EXPECT_EQ(used.getPaletteGroup(), fresh.getPaletteGroup());
        EXPECT_EQ(used.getPaletteName(), fresh.getPaletteName());
        EXPECT_EQ(used.getFrame(), fresh.getFrame());
        EXPECT_EQ(used.getTick(), fresh.getTick());
        EXPECT_EQ(used.getFrameWidth(), fresh.getFrameWidth());
        EXPECT_EQ(used.getFrameHeight(), fresh.getFrameHeight());
        EXPECT_EQ(used.getFrameCount(), fresh.getFrameCount());
        EXPECT_EQ(used.getTicksPerFrame(), fresh.getTicksPerFrame());
        EXPECT_EQ(used.getRows(), fresh.getRows());
        EXPECT_EQ(used.getColumns(), fresh.getColumns());
        EXPECT_EQ(used.getOffsetX(), fresh.getOffsetX());
        EXPECT_EQ(used.getOffsetY(), fresh.getOffsetY());
        EXPECT_EQ(used.getTextureRect(), fresh.getTextureRect());
        EXPECT_EQ(used.getTexture(), fresh.getTexture());
        EXPECT_EQ(used.getPosition(), fresh.getPosition());
        EXPECT_EQ(used.getOrigin(), fresh.getOrigin());
        EXPECT_EQ(used.getScale(), fresh.getScale());
        EXPECT_EQ(used.getRotation(), fresh.getRotation());
        EXPECT_EQ(used.getColor(), fresh.getColor());
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(used.getVertices()[i].position, fresh.getVertices()[i].position) << i;
            EXPECT_EQ(used.getVertices()[i].texCoords, fresh.getVertices()[i].texCoords) << i;
            EXPECT_EQ(used.getVertices()[i].color, fresh.getVertices()[i].color) << i;
        }
        EXPECT_EQ(used.isFlipped(), fresh.isFlipped());
        EXPECT_EQ(used.isPaused(), fresh.isPaused());
        EXPECT_EQ(used.isLooping(), fresh.isLooping());
        EXPECT_EQ(used.isPadded(), fresh.isPadded());
        EXPECT_EQ(used.usesMask(), fresh.usesMask());
        EXPECT_EQ(used.isFinished(), fresh.isFinished());
        EXPECT_EQ(used.firstFrameHold, fresh.firstFrameHold);
        EXPECT_EQ(used.reversed, fresh.reversed);
        EXPECT_EQ(used.useOutline, fresh.useOutline);
        EXPECT_EQ(used.getOwner(), owner);
        // In the new owner's list once, and in no other.
        EXPECT_TRUE(listHolds(*owner, &used));
        const auto& other = owner == first ? *second : *first;
        EXPECT_FALSE(listHolds(other, &used));
    }
    // Remade for the owner it has, it stays in the list once.
    used.remake("test/none.png", 16, 16, 1, 0, 0.f, 0.f, false, false, first);
    // The fresh sprites are gone by now, so the whole list can be compared.
    EXPECT_EQ(first->getSprites(), (std::vector<Sprite*> { &used }));
}

// Adds nothing of its own; the log lines read below come through the base fixture.
class SpriteLogTest : public TempFolderTest { };

TEST_F(SpriteLogTest, MissingPaletteSwapWarnsOnEveryTry)
{
    Sprite sprite = makeSprite(1, 0, false);
    sprite.setPalette("bat", "red");
    sprite.lazyLoadTexture();
    // The second try matters: a failed swap is not remembered, so it is looked up and reported
    // again, and the texture stays null.
    sprite.lazyLoadTexture();
    EXPECT_EQ(sprite.getTexture(), nullptr);
    const auto lines = logLines();
    // Searches within each line, so other text around the message does no harm. The braces hold
    // the sheet, the palette group and the palette name.
    const auto warnings = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("WARNING: Sprite::lazyLoadTexture: palette swap not found! {test/none.png,bat,red}")
            != std::string::npos;
    });
    EXPECT_EQ(warnings, 2);
}

} // namespace
