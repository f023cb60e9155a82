// A player's looks: the class names and sprite folders, the sheets each class loads (every one generated with the
// frame geometry and count the code reads, and queued by the asset catalogue), the body pose chosen from the
// player's state, and the small rules of the drawing (blinking, breath timer, disconnected fade).
#include "player/PlayerAppearance.h"
#include "entity/EntityTestSupport.h"
#include "resources/AssetCatalogue.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// A player whose step and contacts do nothing, so only the looks run.
struct LookPlayer : Player {
    // The player gets a null level and position (0, 0), so the tests below set by hand whatever
    // state a pose depends on.
    LookPlayer(std::int32_t playerClass, std::int32_t palette)
        : Player(nullptr, 0.f, 0.f, playerClass, palette)
    {
    }
    void step() override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
};

// Width and height from a PNG file's header; (0, 0) when the file is missing or not a PNG.
std::array<unsigned, 2> pngSize(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    unsigned char header[24] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header) || header[1] != 'P' || header[12] != 'I')
        return { 0, 0 };
    // PNG stores its numbers with the highest byte first: bytes 0, 0, 1, 0 give 256. Each byte
    // becomes unsigned before the shift, because a high byte of 128 or more shifted by 24 would
    // not fit a signed int.
    auto big = [&header](int at) {
        return (unsigned(header[at]) << 24) | (unsigned(header[at + 1]) << 16) | (unsigned(header[at + 2]) << 8)
            | unsigned(header[at + 3]);
    };
    // In the IHDR chunk the width starts at byte 16 and the height at byte 20.
    return { big(16), big(20) };
}

TEST(PlayerClassNames, NamesAndFoldersOfEveryClass)
{
    struct Case {
        std::int32_t playerClass;
        std::int32_t palette;
        const char* name;
        const char* folder;
    };
    // The folder number is the palette plus one, so palette 3 of the rogue is folder 4. A class
    // number without a folder still gets that number, after UNDEFINED and outside classes/.
    const Case cases[] = {
        { 0, 0, "Knight", "classes/knight/1/" },
        { 1, 3, "Rogue", "classes/rogue/4/" },
        { 2, 1, "Mage", "classes/mage/2/" },
        { 3, 0, "Wildling", "classes/deprived/1/" },
        { 4, 2, "Ranger", "classes/ranger/3/" },
        { 5, 0, "Skeleton", "classes/skeleton/1/" },
        // The skeleton form's second number has the skeleton's sheets but no name of its own.
        { 6, 1, "unknown_class", "classes/skeleton/2/" },
        { 9, 1, "unknown_class", "UNDEFINED2/" },
        { -1, 0, "unknown_class", "UNDEFINED1/" },
    };
    for (const Case& c : cases) {
        // The table keeps plain integers because 9 and -1 lie outside the real classes; the cast
        // passes them on as a damaged value would arrive.
        const auto playerClass = static_cast<PlayerClass>(c.playerClass);
        EXPECT_EQ(getPlayerClassName(playerClass), c.name) << c.playerClass;
        EXPECT_EQ(getClassFolder(playerClass, c.palette), c.folder) << c.playerClass;
    }
}

TEST(PlayerSpriteSheets, EverySheetEveryClassLoadsIsGeneratedWithTheFramesTheCodeReads)
{
    std::set<std::string> queued;
    for (const AssetTask& task : AssetCatalogue::textureTasks())
        queued.insert(task.name);
    // The pictures are read from disk, so they must have been generated into this folder before
    // the test runs.
    const std::filesystem::path gfx = std::filesystem::path(TARNVEL_RUN_DIR) / "gfx";
    // Frames the drawing picks by index on sheets whose count is left to the sheet.
    const std::set<std::pair<std::string, int>> indexed = { { "rune_orbs.png", 4 }, { "auras.png", 1 } };

    // Counts the sheets looked at, so that a loop or table that silently covers less fails at the
    // end.
    int checked = 0;
    for (std::int32_t playerClass = CLASS_KNIGHT; playerClass <= CLASS_SKELETON; ++playerClass) {
        for (std::int32_t palette = 0; palette < 4; ++palette) {
            const std::string folder = getClassFolder(static_cast<PlayerClass>(playerClass), palette);
            for (const Player::SpriteSheetRow& row : Player::getSpriteSheetTable()) {
                const std::string file = row.file;
                // Only the skeleton form spectates as a wraith: the wraith sheets live in its folders alone.
                if (playerClass != CLASS_SKELETON && (file == "skull_wraith.png" || file == "dead_no_head.png"))
                    continue;
                // A class sheet lies in the class and colour folder; a shared sheet goes by its
                // file name alone and is therefore looked at again for each class and colour.
                const std::string name = row.classSheet ? folder + file : file;
                SCOPED_TRACE(name);
                EXPECT_TRUE(queued.count(name)) << "not queued at start-up";
                const auto [w, h] = pngSize(gfx / name);
                // A zero width means the file is missing or not a PNG. The test stops here, since
                // the frame checks below would say nothing about such a sheet.
                ASSERT_GT(w, 0u) << "not generated";
                ++checked;
                // This also keeps a zero width out of the divisions below. The sheet has already
                // been counted, so skipping its frames does not disturb the total.
                if (row.frameWidth <= 0)
                    continue; // the whole sheet is one picture
                // Frames must fill the sheet exactly in both directions; a remainder would mean
                // that the picture and the table disagree about the frame size.
                ASSERT_EQ(w % static_cast<unsigned>(row.frameWidth), 0u);
                ASSERT_EQ(h % static_cast<unsigned>(row.frameHeight), 0u);
                // Frames are counted over all rows of the sheet: 128 by 64 pixels with frames of
                // 32 by 32 make 4 x 2 = 8 cells.
                const int cells = static_cast<int>(
                    (w / static_cast<unsigned>(row.frameWidth)) * (h / static_cast<unsigned>(row.frameHeight)));
                if (row.frameCount > 0) {
                    EXPECT_EQ(cells, row.frameCount) << "the animation's timing follows its frame count";
                } else {
                    // With no fixed count one frame is enough, except on the sheets listed above,
                    // where the number is how many frames must exist: 4 allows the indices 0 to 3.
                    int needed = 1;
                    for (const auto& [sheet, frames] : indexed)
                        if (sheet == file)
                            needed = frames;
                    EXPECT_GE(cells, needed);
                }
            }
        }
    }
    // Six classes in four colours with 67 rows each make 1608; the five classes other than the
    // skeleton skip two wraith sheets in each colour, 40 in all, which leaves 1568.
    EXPECT_EQ(checked, 6 * 4 * 67 - 5 * 4 * 2);
}

class PlayerSpriteLoadTest : public TempFolderTest { };

TEST_F(PlayerSpriteLoadTest, LoadingFillsEveryMemberFromTheClassFolderAndRegistersItOnce)
{
    auto player = std::make_shared<LookPlayer>(CLASS_MAGE, 1);
    player->loadClassSprites(CLASS_MAGE, 1);
    const auto& table = Player::getSpriteSheetTable();
    // The same 67 stands in the total of the test above and in the sprite list sizes below; a row
    // added to the table changes them all.
    ASSERT_EQ(table.size(), 67u);
    std::set<const Sprite*> members;
    for (const Player::SpriteSheetRow& row : table) {
        // The row holds a pointer to a member, which is applied to this player to reach the sprite
        // the row should have filled.
        const Sprite& sprite = (*player).*row.member;
        SCOPED_TRACE(row.file);
        // The set holds addresses; inserting one a second time returns false, which exposes a row
        // that overwrites the sprite of another.
        EXPECT_TRUE(members.insert(&sprite).second) << "two rows fill one member";
        // The wraith's sheets are the skeleton's, in the same colour.
        const bool wraithSheet = row.member == &Player::skullWraithSprite || row.member == &Player::deadNoHeadSprite;
        // The mage was loaded with palette 1, so both folders carry the number 2; only the class
        // part differs for the wraith.
        const std::string folder = wraithSheet ? "classes/skeleton/2/" : "classes/mage/2/";
        EXPECT_EQ(sprite.getFileName(), (row.classSheet ? folder : std::string()) + row.file);
        // The sprite must report the row's own number, also on rows where the table leaves the
        // count to the sheet.
        EXPECT_EQ(sprite.getFrameCount(), row.frameCount);
        EXPECT_EQ(sprite.getTicksPerFrame(), row.ticksPerFrame);
        EXPECT_EQ(sprite.getOffsetX(), row.offsetX);
        EXPECT_EQ(sprite.getOffsetY(), row.offsetY);
        EXPECT_EQ(sprite.isLooping(), row.looping);
        EXPECT_FALSE(sprite.usesMask());
        EXPECT_EQ(sprite.getOwner(), player);
    }
    // One entry per table row: the load has to register each sprite with the player, not just fill
    // the member.
    EXPECT_EQ(player->getSprites().size(), 67u);
    EXPECT_EQ(player->portraitSprite.getPosition(), sf::Vector2f(0.f, 0.f));

    // Loading again (every level entry) replaces the sprites without growing the list.
    player->loadClassSprites(CLASS_SKELETON, 2);
    // Class and colour both differ from the first load, so 67 entries here mean that the old ones
    // were replaced and not kept beside the new ones.
    EXPECT_EQ(player->getSprites().size(), 67u);
    EXPECT_EQ(player->standSprite.getFileName(), "classes/skeleton/3/stand.png");
}

class PlayerPortraitTest : public TempFolderTest { };

TEST_F(PlayerPortraitTest, PortraitOfAClassAndAnUnknownClass)
{
    // The portrait can be made without a player, which is why it has no owner; the caller holds it
    // through the returned pointer.
    const std::unique_ptr<Sprite> mage = Player::getNewInstanceOfPortraitSprite(CLASS_MAGE, 1);
    EXPECT_EQ(mage->getFileName(), "classes/mage/2/portrait_small.png");
    EXPECT_EQ(mage->getOwner(), nullptr);
    EXPECT_EQ(mage->getOffsetX(), 0.f);
    EXPECT_EQ(Player::getNewInstanceOfPortraitSprite(static_cast<PlayerClass>(6), 0)->getFileName(),
        "classes/skeleton/1/portrait_small.png");
    // Class 6 borrows the skeleton's portrait and must do so without a complaint. This has to be
    // checked before the next call, which puts that very message into the log.
    EXPECT_FALSE(logContains("Unknown player class"));

    // Here an unknown class leaves the class part of the path empty, so only the colour number
    // remains; getClassFolder on its own answers with UNDEFINED instead.
    EXPECT_EQ(
        Player::getNewInstanceOfPortraitSprite(static_cast<PlayerClass>(7), 1)->getFileName(), "2/portrait_small.png");
    // The compiler joins the two literals into one search text with nothing between them, so the
    // function name and the message must follow each other directly.
    EXPECT_TRUE(logContains("Player::getNewInstanceOfPortraitSprite"
                            "Unknown player class: 7"));
}

TEST_F(PlayerPortraitTest, APaletteOutsideTheColoursDrawsTheFirst)
{
    // A damaged save or a bad network value: the folder's number is never counted past the end of an int.
    for (const std::int32_t palette : { std::numeric_limits<std::int32_t>::max(), -1, 4 }) {
        // The three values are one too large for an int once 1 is added, one below the first
        // colour, and one past the last of the four.
        SCOPED_TRACE(palette);
        EXPECT_EQ(getClassFolder(CLASS_RANGER, palette), "classes/ranger/1/");
        EXPECT_EQ(Player::getNewInstanceOfPortraitSprite(CLASS_MAGE, palette)->getFileName(),
            "classes/mage/1/portrait_small.png");
        // The number is part of the searched text, so a message logged for an earlier palette
        // cannot satisfy a later round.
        EXPECT_TRUE(logContains("getClassFolder: no colour " + std::to_string(palette) + ", the first is drawn"));
    }
    // The portrait function logs a line under its own name as well; it is checked for the largest
    // value only.
    EXPECT_TRUE(logContains("Player::getNewInstanceOfPortraitSprite: no colour 2147483647, the first is drawn"));
}

// The body pose: one case per rule of the choice, with the state that selects it.
class PlayerPoseTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        reset();
    }

    // A fresh knight standing on the ground, facing right.
    void reset()
    {
        // A new player for each case keeps flags and timers of one case out of the next.
        // currentSprite points into the player, so expected addresses must be taken from the new
        // one after the reset.
        player = std::make_shared<LookPlayer>(CLASS_KNIGHT, 0);
        player->loadClassSprites(CLASS_KNIGHT, 0);
        // Set explicitly because several poses differ only by it; cases in the air clear it again.
        player->onGround = true;
    }

    std::shared_ptr<LookPlayer> player;
};

TEST_F(PlayerPoseTest, EachStateShowsItsPose)
{
    using Setter = void (*)(Player&);
    // The pose is a pointer to a member and not an address, since the player it applies to is
    // replaced before each case. The setters capture nothing, which lets them convert to plain
    // function pointers.
    struct Case {
        const char* what;
        Setter set;
        Sprite Player::*pose;
    };
    // Where a case sets several flags, the expected pose also fixes which one wins: rolling and
    // blocking both beat walking, and a pending arrival beats being stunned.
    const Case cases[] = {
        { "standing", [](Player&) {}, &Player::standSprite },
        { "arriving beats everything", [](Player& p) { p.isArrivalPending = p.stunned = p.walking = true; },
            &Player::enteringSprite },
        { "entering an exit", [](Player& p) { p.isEnteringExit = true; }, &Player::exitingSprite },
        { "stunned on the ground", [](Player& p) { p.stunned = true; }, &Player::deadSprite },
        { "stunned in the air",
            [](Player& p) {
                // The same flag as in the case before; leaving the ground alone changes the pose
                // from deadSprite to hurtGroundSprite.
                p.stunned = true;
                p.onGround = false;
            },
            &Player::hurtGroundSprite },
        { "dead sinking in water",
            [](Player& p) {
                p.dead = p.inFluid = true;
                p.onGround = false;
            },
            &Player::deadSprite },
        { "rising", [](Player& p) { p.perks.rising = 1; }, &Player::rollLoopSprite },
        { "just sat at a bonfire", [](Player& p) { p.atBonfire = true; }, &Player::standSprite },
        { "resting at a bonfire",
            [](Player& p) {
                // The rest counter separates this from the case before, where the player at the
                // bonfire still stands.
                p.atBonfire = true;
                p.bonfireRestSteps = 5;
            },
            &Player::bonfireSitSprite },
        { "climbing a ledge", [](Player& p) { p.ledgeGrab = p.isHoldingLedge = true; }, &Player::crawlLedgeSprite },
        { "hanging", [](Player& p) { p.isHoldingLedge = true; }, &Player::hangSprite },
        { "climbing", [](Player& p) { p.onLadder = true; }, &Player::climbSprite },
        { "sliding down a ladder", [](Player& p) { p.onLadder = p.ladderSliding = true; },
            &Player::slidingLaddersSprite },
        { "throwing", [](Player& p) { p.throwLaunching = true; }, &Player::throwLaunchSprite },
        { "casting as a skeleton", [](Player& p) { p.isCasting = p.isSkeleton = true; }, &Player::swingSprite },
        { "rolling", [](Player& p) { p.isRolling = p.walking = true; }, &Player::rollSprite },
        { "dashing", [](Player& p) { p.dashTimer = 3; }, &Player::dashSprite },
        { "dashing upward",
            [](Player& p) {
                // The timer is the same as for a plain dash; the upward flag alone replaces the
                // dash pose with the jump.
                p.dashTimer = 3;
                p.dashUpward = true;
            },
            &Player::jumpSprite },
        { "treading water", [](Player& p) { p.inFluid = true; }, &Player::poorSwimmingSprite },
        { "swimming deep",
            [](Player& p) {
                // Deep swimming is selected by inWater with deepWater and no ground underfoot,
                // while treading water above needs only inFluid.
                p.inWater = p.deepWater = true;
                p.onGround = false;
            },
            &Player::deepSwimmingSprite },
        { "heavy in water walks",
            [](Player& p) {
                // Without the heavy count inFluid would bring up the swimming pose; a count of 1
                // lets the walk through.
                p.inFluid = p.walking = true;
                p.heavyCount = 1;
            },
            &Player::walkSprite },
        { "blocking", [](Player& p) { p.isBlocking = p.walking = true; }, &Player::defendSprite },
        { "running", [](Player& p) { p.walking = true; }, &Player::walkSprite },
        { "walking slowly", [](Player& p) { p.walking = p.heldWalk = true; }, &Player::walk2Sprite },
        { "pushing", [](Player& p) { p.walking = p.pushing = true; }, &Player::pushSprite },
        { "ducking", [](Player& p) { p.crouching = true; }, &Player::duckSprite },
        { "looking up", [](Player& p) { p.lookingUp = true; }, &Player::lookupSprite },
        { "stab pose", [](Player& p) { p.stabPoseTimer = 4; }, &Player::stabSprite },
        { "sliding down a wall",
            [](Player& p) {
                p.onGround = false;
                p.touchingWall = true;
            },
            &Player::wallSlideSprite },
        { "falling",
            [](Player& p) {
                // Positive vertical speed points down, so 2 is a fall and the -1 of the wall jump
                // below is a rise.
                p.onGround = false;
                p.vy = 2.f;
            },
            &Player::fallSprite },
        { "jumping off a wall",
            [](Player& p) {
                p.onGround = p.facingLeft = false;
                p.wallJumping = true;
                p.vy = -1.f;
            },
            &Player::wallJumpSprite },
    };
    for (const Case& c : cases) {
        reset();
        c.set(*player);
        player->updateSprite();
        // Compares addresses, so a different member showing the same picture would still fail.
        EXPECT_EQ(player->currentSprite, &((*player).*c.pose)) << c.what;
    }
}

TEST_F(PlayerPoseTest, CarryingUsesTheHoldingPosesExceptForTheDog)
{
    // Each case names two poses for one state: plain with empty hands, the dog or the fairy, and
    // holding with another unit in the hands.
    struct Case {
        const char* what;
        void (*set)(Player&);
        Sprite Player::*plain;
        Sprite Player::*holding;
    };
    const Case cases[] = {
        { "standing", [](Player&) {}, &Player::standSprite, &Player::holdingStandSprite },
        { "running", [](Player& p) { p.walking = true; }, &Player::walkSprite, &Player::holdingWalkSprite },
        // A carried unit leaves no hand for pushing.
        { "pushing", [](Player& p) { p.walking = p.pushing = true; }, &Player::pushSprite, &Player::holdingWalkSprite },
        { "ducking", [](Player& p) { p.crouching = true; }, &Player::duckSprite, &Player::holdingDuckSprite },
        { "swimming", [](Player& p) { p.inFluid = true; }, &Player::poorSwimmingSprite,
            &Player::holdingPoorSwimmingSprite },
        { "falling",
            [](Player& p) {
                p.onGround = false;
                p.vy = 3.f;
            },
            &Player::fallSprite, &Player::holdingFallSprite },
        // No holding pose of its own: the plain one.
        { "climbing", [](Player& p) { p.onLadder = true; }, &Player::climbSprite, &Player::climbSprite },
    };
    for (const Case& c : cases) {
        // The goblin stands for an ordinary unit and the dog for the exception; both go through
        // the same state from a fresh player.
        for (const EntityType lifted : { EntityType::GOBLIN, EntityType::PET_DOG }) {
            reset();
            c.set(*player);
            player->heldUnit = std::make_shared<TestUnit>(lifted);
            player->updateSprite();
            EXPECT_EQ(player->currentSprite, &((*player).*(lifted == EntityType::PET_DOG ? c.plain : c.holding)))
                << c.what << (lifted == EntityType::PET_DOG ? " with the dog" : "");
        }
        // The fairy carried along is not a unit in the hands.
        reset();
        // The state is applied again because reset made a new player, whose heldUnit is empty;
        // only carriedUnit is filled this time.
        c.set(*player);
        player->carriedUnit = std::make_shared<TestUnit>(EntityType::FAIRY);
        player->updateSprite();
        EXPECT_EQ(player->currentSprite, &((*player).*c.plain)) << c.what << " with a fairy";
    }
}

TEST_F(PlayerPoseTest, TheJumpFrameFollowsTheVerticalSpeedAndTheSwimTransitionItsProgress)
{
    player->onGround = false;
    struct Jump {
        float vx, vy;
        int frame;
    };
    // jumpSpeed 3.5: frame 0 only while rising faster than 1.75 and moving forward faster than 1.
    for (const Jump& j : { Jump { 0.f, 0.f, 2 }, Jump { 0.f, -0.05f, 2 }, Jump { 0.f, -1.f, 1 }, Jump { 0.5f, -3.f, 1 },
             Jump { 1.5f, -3.f, 0 }, Jump { -1.5f, -3.f, 1 } }) {
        // One player serves all rows without a reset, so each row writes both speeds and nothing
        // else may change between them.
        player->vx = j.vx;
        player->vy = j.vy;
        player->updateSprite();
        // The frame number means something only if the jump sprite is the one showing, so a wrong
        // pose ends the test here. The last row moves at -1.5 while the player faces right, which
        // counts as backward and gives frame 1.
        ASSERT_EQ(player->currentSprite, &player->jumpSprite);
        EXPECT_EQ(player->jumpSprite.getFrame(), j.frame) << j.vx << ", " << j.vy;
    }

    // Into the water over 24 steps on the 9 frames of the transition; out of it the other way round.
    player->inFluid = true;
    struct Swim {
        int direction, steps;
        Sprite Player::*pose;
        int frame;
    };
    // Direction 1 counts forward: 12 of 24 steps is halfway, frame 4 of 0 to 8. Direction -1
    // counts down: after 20 steps 4 of 24 remain, which rounds down to frame 1.
    for (const Swim& s : { Swim { 1, 0, &Player::swimTransition2Sprite, 0 },
             Swim { 1, 12, &Player::swimTransition2Sprite, 4 }, Swim { 1, 24, &Player::swimTransition2Sprite, 8 },
             Swim { -1, 0, &Player::swimTransitionSprite, 8 }, Swim { -1, 20, &Player::swimTransitionSprite, 1 } }) {
        // inFluid stays set for both directions, so it is the sign here that chooses between the
        // two transition sheets.
        player->swimTransition = s.direction;
        player->swimTransitionSteps = s.steps;
        player->updateSprite();
        ASSERT_EQ(player->currentSprite, &((*player).*s.pose));
        EXPECT_EQ(player->currentSprite->getFrame(), s.frame) << s.direction << " " << s.steps;
    }
}

TEST_F(PlayerPoseTest, PosesAnimateAtTheirOwnPace)
{
    // Standing: 7 ticks per frame.
    for (int i = 0; i < 8; ++i)
        player->updateSprite();
    // Eight updates pass the 7 ticks of frame 0 but not the 14 that would bring frame 2. The count
    // relies on the fresh player from SetUp, as an earlier update would shift it.
    EXPECT_EQ(player->standSprite.getFrame(), 1);

    // The climb plays backwards going down and stands still while the climber does.
    player->onLadder = true;
    // Speed 1 is downward, the direction in which the climb runs in reverse.
    player->vy = 1.f;
    player->updateSprite();
    EXPECT_TRUE(player->climbSprite.reversed);
    EXPECT_FALSE(player->climbSprite.isPaused());
    player->vy = 0.f;
    player->updateSprite();
    EXPECT_TRUE(player->climbSprite.isPaused());

    // Going through an exit: 5 ticks per frame while entering it, 9 after.
    player->onLadder = false;
    // The ladder flag was cleared first, so the exit state alone decides what this update shows.
    player->isEnteringExit = true;
    player->updateSprite();
    EXPECT_EQ(player->exitingSprite.getTicksPerFrame(), 5);
    player->isEnteringExit = false;
    // With the entering flag gone, a step count above zero is what still marks the player as going
    // through the exit.
    player->exitEnterSteps = 3;
    player->updateSprite();
    EXPECT_EQ(player->exitingSprite.getTicksPerFrame(), 9);

    // A rise plays the roll faster the longer it lasts: round(steps / 30 x 2).
    player->exitEnterSteps = 0;
    player->perks.rising = 1;
    // 45 / 30 is 1.5, and doubled that makes the 3 ticks per frame expected below.
    player->perks.riseTicks = 45;
    player->updateSprite();
    EXPECT_EQ(player->rollLoopSprite.getTicksPerFrame(), 3);
}

TEST(PlayerDrawRules, BlinkingBreathTimerAndDisconnectedFade)
{
    // No sprites are loaded: these rules depend on flags and numbers alone, so a player on the
    // stack without a level is enough.
    LookPlayer player(CLASS_ROGUE, 0);
    // Invulnerable from 100 down: shown 2 steps of every 4 (mod 4 of 2 or more).
    const std::pair<int, bool> blink[] = { { 100, false }, { 99, true }, { 98, true }, { 97, false }, { 96, false },
        { 95, true }, { 94, true }, { 93, false }, { 92, false }, { 0, true } };
    // 98 leaves 2 and 99 leaves 3, so both are shown; 97 leaves 1 and 100 leaves 0, so both are
    // hidden. 0 is shown although it also leaves 0, because the player is then no longer
    // invulnerable.
    for (const auto& [frames, shown] : blink) {
        player.invulFrames = frames;
        EXPECT_EQ(player.isShownThisDraw(), shown) << frames;
    }
    // With no blinking left, a hidden player below can only be the work of the flag under test.
    player.invulFrames = 0;
    for (bool Player::*flag :
        { &Player::isSlowTeleporting, &Player::hidden, &Player::crushed, &Player::debugInvisible }) {
        player.*flag = true;
        EXPECT_FALSE(player.isShownThisDraw());
        // Cleared before the next round so that each flag has to hide the player by itself.
        player.*flag = false;
    }

    // Seconds and tenths of breath x 5 steps.
    EXPECT_EQ(Player::breathTimerText(12.3f), "1.0");
    EXPECT_EQ(Player::breathTimerText(12.1f), "1.0");
    // 100 x 5 is 500 steps, at 60 steps a second 8.33 seconds; 12.3 gives 61.5 steps, just over
    // one second.
    EXPECT_EQ(Player::breathTimerText(100.f), "8.3");
    // Breath below zero shows as zero, not as a negative time.
    EXPECT_EQ(Player::breathTimerText(-4.f), "0.0");

    EXPECT_EQ(Player::disconnectedAlpha(0), 255);
    // The fade runs evenly from 255 to 50 over 120 steps: halfway it has lost 102.5 of 205, and
    // 152.5 is cut to 152. Past 120 it stays at 50, so the player remains faintly visible.
    EXPECT_EQ(Player::disconnectedAlpha(60), 152);
    EXPECT_EQ(Player::disconnectedAlpha(120), 50);
    EXPECT_EQ(Player::disconnectedAlpha(400), 50);
}

TEST(PlayerDrawRules, PositionHistoryKeepsTheLastFive)
{
    LookPlayer player(CLASS_KNIGHT, 0);
    for (int i = 1; i <= 7; ++i) {
        player.x = static_cast<float>(i);
        player.recordPosition();
    }
    ASSERT_EQ(player.positionHistory.size(), 5u);
    // Seven positions go in and five stay: 1 and 2 drop off the front, which leaves 3 as the
    // oldest and 7 as the newest.
    EXPECT_EQ(player.positionHistory.front().x, 3.f);
    EXPECT_EQ(player.positionHistory.back().x, 7.f);
    // The latest position is also kept on its own, apart from the list.
    EXPECT_EQ(player.recordedPosition.x, 7.f);
}

} // namespace
