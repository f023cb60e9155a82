/*
 * Drives a player's emote wheel, hover label, interactions and save-point menu by calling the
 * player's methods directly and then reading its fields. The doubles replace stepping, drawing and
 * collision with nothing, and several count the call that would have operated them, so a test can
 * tell which objects interact() reached. Wheel tests pass input through hand-built previous and
 * current action sets, while interaction tests fill the player's touching and held fields before
 * calling interact(). The emote tests separate a locally requested emote from one reported by the
 * network through the second argument of doEmote().
 */
#include "entity/EntityTestSupport.h"

#include "input/Input.h"
#include "objects/Bonfire.h"
#include "objects/Grave.h"
#include "objects/HoverText.h"
#include "objects/LoadSavePoint.h"
#include "objects/Shop.h"
#include "objects/Shrine.h"
#include "objects/Sign.h"
#include "support/TempFolderTest.h"
#include "support/NetworkCopy.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The world objects a player operates, recording what was asked of them.
struct TestShop : Shop {
    TestShop()
        : Shop(0.f, 0.f)
    {
    }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
    std::int32_t getWareCount() const override { return 3; }
    // Counts the request without opening anything, so zero means interact() did not reach the
    // shop.
    void activate(const std::shared_ptr<Player>&) override { ++activations; }
    std::int32_t getGoldTaken() const override { return 0; }
    int activations = 0;
};

struct TestShrine : Shrine {
    TestShrine()
        : Shrine(0.f, 0.f, Shrine::GOD_BLOOD)
    {
    }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
    // The flag is ignored, so the counter shows that the shrine was asked but not with which
    // value.
    void activate(const std::shared_ptr<Player>&, bool) override { ++activations; }
    int activations = 0;
};

struct TestGrave : Grave {
    TestGrave()
        : Grave(0.f, 0.f)
    {
    }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
    // Nobody is revived here; the counter records only that the player asked the grave.
    void tryRevive(const std::shared_ptr<Player>&) override { ++activations; }
    int activations = 0;
};

struct TestBonfire : Bonfire {
    TestBonfire()
        : Bonfire(0.f, 0.f)
    {
    }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
    void light(const std::shared_ptr<Player>&) override { ++lightings; }
    int lightings = 0;
};

// Has no counter: using the sign is left to the base class, and the tests read the outcome through
// isShowing().
struct TestSign : Sign {
    TestSign()
        : Sign(0.f, 0.f)
    {
    }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
};

// Opening just raises the inherited isOpen flag. The held directions in heldNow are inherited too,
// so tests can read what the player forwarded without a real menu behind it.
struct TestMenu : LoadSaveMenuInterface {
    void open() override { isOpen = true; }
    void selectPress() override { ++selectPresses; }
    void selectRelease() override { ++selectReleases; }
    int selectPresses = 0;
    int selectReleases = 0;
};

// Activation is not overridden, so the base class decides whether the point opens and what it
// logs. A test that wants it to open has to assign loadSaveMenu first.
struct TestSavePoint : LoadSavePoint {
    TestSavePoint()
        : LoadSavePoint(0.f, 0.f)
    {
    }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
};

// Attachment is left to the base class, because the label tests check the link from both the
// label's side and the player's.
struct TestHoverText : HoverText {
    TestHoverText()
        : HoverText(0.f, 0.f, 1.f, 1.f, "@UP")
    {
    }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
};

// Effect type given to inflictStatusEffect() and its companions. The emote cooldown of 30 checked
// below is a separate number.
constexpr int STEALTH = 30;

// Wheel directions 0 right, 1 up, 2 left, 3 down, and the actions that point at them.
constexpr int DIRECTION_ACTIONS[4] = { ACTION_RIGHT, ACTION_UP, ACTION_LEFT, ACTION_DOWN };

class PlayerEmoteTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        // This override hides the base set-up from GoogleTest, so it has to be called explicitly.
        TempFolderTest::SetUp();
        player = std::make_shared<TestPlayer>(0);
        // Applies to the fixture's player alone; a test that builds another one sets the flag
        // itself if it needs it.
        player->onGround = true;
    }

    // One step of the wheel with the action going down, one with it going up.
    void press(int action)
    {
        // Both sets are emptied first so that exactly one action differs between them. Set only in
        // the current step, it counts as newly pressed; release() builds the mirror image, with
        // the action only in the previous step.
        input.controllers[0].previousActions.reset();
        input.controllers[0].currentActions.reset();
        input.controllers[0].currentActions.set(action);
        player->updateEmoteMenu(input, 0);
    }
    void release(int action)
    {
        input.controllers[0].previousActions.reset();
        input.controllers[0].previousActions.set(action);
        input.controllers[0].currentActions.reset();
        player->updateEmoteMenu(input, 0);
    }
    // The press has to come first, because it points the wheel at the direction and the release
    // then selects what is pointed at. tap(1), for example, presses and releases ACTION_UP.
    void tap(int direction)
    {
        press(DIRECTION_ACTIONS[direction]);
        release(DIRECTION_ACTIONS[direction]);
    }

    Input input;
    std::shared_ptr<TestPlayer> player;
};

// ---- Emote wheel ----

TEST_F(PlayerEmoteTest, TwoDirectionsMakeOneOfTwelveEmotes)
{
    // Four directions give 16 ordered pairs. The four opposite pairs, such as 0 then 2, cancel and
    // are absent here, which leaves 12. Order matters: right then up is emote 1, up then right is
    // emote 3.
    struct Case {
        int first;
        int second;
        int id;
    };
    const std::vector<Case> cases = {
        { 0, 0, 0 },
        { 0, 1, 1 },
        { 0, 3, 2 },
        { 1, 0, 3 },
        { 1, 1, 4 },
        { 1, 2, 5 },
        { 2, 3, 6 },
        { 2, 1, 7 },
        { 2, 2, 8 },
        { 3, 0, 9 },
        { 3, 3, 10 },
        { 3, 2, 11 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "directions " << c.first << ", " << c.second);
        // A new player for each row keeps the previous row's selection, running emote and cooldown
        // of 30 out of the next one.
        player = std::make_shared<TestPlayer>(0);
        player->toggleEmoteMenu();
        tap(c.first);
        // The first tap only stores its direction and leaves the wheel open; the second completes
        // the pair, closes the wheel and starts the cooldown.
        EXPECT_TRUE(player->emoteWheelOpen);
        EXPECT_EQ(player->emoteSelection, c.first);
        tap(c.second);
        EXPECT_FALSE(player->emoteWheelOpen);
        EXPECT_EQ(player->emoteCooldown, 30);
        if (c.id == Player::EMOTE_RANDOM) {
            // Left, left shows one of the random emotes, for longer.
            EXPECT_GE(player->emoteId, 17);
            // The choice is random, so only the inclusive range 17 to 22 can be checked, not one
            // id. The row's own id is a request for a draw and is not what gets shown.
            EXPECT_LE(player->emoteId, 22);
            EXPECT_EQ(player->emoteTimer, 300);
        } else {
            EXPECT_EQ(player->emoteId, c.id);
            EXPECT_EQ(player->emoteTimer, 200);
        }
    }
}

TEST_F(PlayerEmoteTest, OnlyAReleaseOfThePointedDirectionSelectsAndTheOppositeCancels)
{
    player->toggleEmoteMenu();
    // Pointing right and then releasing up leaves the selection at -1, so a release counts only
    // for the direction the wheel points at.
    press(ACTION_RIGHT);
    EXPECT_EQ(player->emoteHover, 0);
    release(ACTION_UP);
    EXPECT_EQ(player->emoteSelection, -1);

    tap(1);
    EXPECT_EQ(player->emoteSelection, 1);
    // Down is opposite to the stored up, so both selections return to -1. The wheel stays open for
    // another try, and the timer of 0 shows that no emote was started.
    tap(3);
    EXPECT_EQ(player->emoteSelection, -1);
    EXPECT_EQ(player->emoteSelection2, -1);
    EXPECT_TRUE(player->emoteWheelOpen);
    EXPECT_EQ(player->emoteTimer, 0);
}

TEST_F(PlayerEmoteTest, TheWheelToggleResetsItAndIsRefusedWhileSlowTeleporting)
{
    // Plants leftovers from an earlier use, so the checks after opening prove a reset and not just
    // the initial values.
    player->emoteSelection = 2;
    player->emoteWheelAlpha = 1.f;
    player->toggleEmoteMenu();
    EXPECT_TRUE(player->emoteWheelOpen);
    EXPECT_EQ(player->emoteSelection, -1);
    EXPECT_EQ(player->emoteWheelAlpha, 0.f);
    player->toggleEmoteMenu();
    EXPECT_FALSE(player->emoteWheelOpen);

    // The wheel was closed by the second toggle, so this third one would open it; finding it still
    // closed shows the refusal.
    player->isSlowTeleporting = true;
    player->toggleEmoteMenu();
    EXPECT_FALSE(player->emoteWheelOpen);
}

TEST_F(PlayerEmoteTest, AnEmoteIdFromTheNetworkOutsideTheTableIsIgnored)
{
    // The ids sit on the table's edges: 16 is shown for the normal 200, 22 is the last valid one
    // and runs for 300, 23 is the first refused, and 255 is the largest the type can hold.
    struct Case {
        std::uint8_t id;
        bool shown;
        int timer;
    };
    for (const Case& c :
        { Case { 16, true, 200 }, Case { 22, true, 300 }, Case { 23, false, 0 }, Case { 255, false, 0 } }) {
        // The cast makes the trace print a number; a std::uint8_t would be streamed as a
        // character.
        SCOPED_TRACE(static_cast<int>(c.id));
        player = std::make_shared<TestPlayer>(1);
        player->doEmote(c.id, true);
        EXPECT_EQ(player->emoteId, c.shown ? c.id : 0);
        // The timer is what proves a refusal. Emote 0 is a real one (right, right), so an emoteId
        // of 0 alone could not tell it from nothing shown.
        EXPECT_EQ(player->emoteTimer, c.timer);
    }
    EXPECT_TRUE(logContains("emote id out of range: 255"));
}

TEST_F(PlayerEmoteTest, TheNetworkedClientsOwnPlayerQueuesItsEmotesForTheServer)
{
    // The client's own player: the copy its connection makes, marked as the one of its slot.
    ClientLevel client;
    const auto own = client.copy<Player>(EntityType::PLAYER);
    ASSERT_TRUE(own);
    own->locallyControlled = true;
    own->onGround = true;
    // A local request on this copy is queued and not displayed, hence the timer of 0 further down.
    // The second request is queued although the first has already started the cooldown, so
    // doEmote() does not itself hold requests back.
    own->doEmote(3, false);
    own->doEmote(Player::EMOTE_RANDOM, false);
    // Stops the test here if the size is wrong, since the next lines index the queue.
    ASSERT_EQ(own->queuedEmotes.size(), 2u);
    EXPECT_EQ(own->queuedEmotes[0], 3);
    // The random choice is made before queueing, so the queue holds a concrete id.
    EXPECT_GE(own->queuedEmotes[1], 17);
    EXPECT_LE(own->queuedEmotes[1], 22);
    EXPECT_EQ(own->emoteTimer, 0);
    EXPECT_EQ(own->emoteCooldown, 30);

    // The server's report of it is shown, without a new cooldown.
    own->emoteCooldown = 0;
    own->doEmote(3, true);
    EXPECT_EQ(own->emoteId, 3);
    EXPECT_EQ(own->emoteTimer, 200);
    EXPECT_EQ(own->emoteCooldown, 0);
}

// ---- Hover label ----

TEST_F(PlayerEmoteTest, AHoverLabelIsAttachedOnceAndDetachedOnce)
{
    auto label = std::make_shared<TestHoverText>();
    auto other = std::make_shared<TestHoverText>();
    // The first label wins: the second attach is logged and leaves both the player's link and the
    // other label untouched.
    player->attachHoverText(label);
    player->attachHoverText(other);
    EXPECT_EQ(player->hoverText, label);
    EXPECT_EQ(label->getAttachedEntity(), player);
    EXPECT_FALSE(other->getAttachedEntity());
    EXPECT_TRUE(logContains("Player::attachHoverTextalready have an attached HoverText!"));

    // A label that already follows somebody else is refused.
    auto elsewhere = std::make_shared<TestPlayer>(1);
    auto taken = std::make_shared<TestHoverText>();
    // The label points at this player while the player's own hoverText is still empty. The attach
    // is therefore refused, the detach that follows finds nothing to release, and the label keeps
    // the entity set here.
    taken->setAttachedEntity(elsewhere);
    elsewhere->attachHoverText(taken);
    elsewhere->detachHoverText();
    EXPECT_TRUE(logContains("Player::attachHoverText HoverText already attached to something!"));
    EXPECT_TRUE(logContains("Player::detachHoverText already detached from any HoverText!"));
    EXPECT_EQ(taken->getAttachedEntity(), elsewhere);

    // Detaching clears the link on both sides and also marks the label dead, so it cannot be
    // attached again as if new.
    player->detachHoverText();
    EXPECT_FALSE(player->hoverText);
    EXPECT_FALSE(label->getAttachedEntity());
    EXPECT_TRUE(label->dead);
}

// ---- Interaction ----

TEST_F(PlayerEmoteTest, DownWithAFairyAndAnotherUnitInReachTakesOnlyTheFairy)
{
    auto fairy = std::make_shared<TestUnit>(EntityType::FAIRY);
    auto pot = std::make_shared<TestUnit>();
    player->touchingFairy = fairy;
    player->carryablesInReach = { pot };
    // Down is held for lifting. With both units in reach one interact() handles one of them: the
    // fairy goes to carriedUnit, and the pot waits for the next call.
    player->heldDown = true;
    player->interact();
    EXPECT_EQ(player->carriedUnit, fairy);
    EXPECT_TRUE(fairy->isHeld());
    EXPECT_FALSE(player->heldUnit);
    EXPECT_FALSE(pot->isHeld());

    // With the hands full the next unit in reach is lifted, its offset kept; lifting ends stealth.
    pot->x = 20.f;
    // Inflicted after the fairy was taken, so its loss can be put down to lifting the pot.
    player->inflictStatusEffect(STEALTH, 100, 1.f, nullptr);
    player->interact();
    EXPECT_EQ(player->heldUnit, pot);
    EXPECT_EQ(player->holdOffset, pot->getCenter() - player->getCenter());
    EXPECT_FALSE(player->hasStatusEffect(STEALTH));
    player->setLevel(nullptr);
}

TEST_F(PlayerEmoteTest, AStealthedPlayerCannotOpenAShop)
{
    auto shop = std::make_shared<TestShop>();
    player->touchingShop = shop;
    player->inflictStatusEffect(STEALTH, 100, 1.f, nullptr);
    player->interact();
    EXPECT_EQ(shop->activations, 0);
    player->removeStatusEffect(STEALTH);
    // The effects are updated between the removal and the second attempt, so the test does not
    // depend on a removal taking hold at once.
    player->updateStatusEffects();
    player->interact();
    EXPECT_EQ(shop->activations, 1);
}

TEST_F(PlayerEmoteTest, WithADirectionHeldInteractOnlyRollsOrSprints)
{
    auto shop = std::make_shared<TestShop>();
    auto savePoint = std::make_shared<TestSavePoint>();
    // With a menu present the save point could open, so its staying inactive is due to the held
    // direction.
    savePoint->loadSaveMenu = std::make_shared<TestMenu>();
    player->touchingShop = shop;
    player->touchingSavePoint = savePoint;
    player->heldLeft = true;
    player->interact();
    EXPECT_EQ(shop->activations, 0);
    EXPECT_FALSE(savePoint->activated());
    EXPECT_FALSE(player->isRolling);

    // Neither perk was on for the first call, which therefore did nothing at all. With both on, a
    // single call starts the roll and sets the sprint timer.
    player->perks.rollEnabled = 1;
    player->perks.sprintEnabled = 1;
    player->interact();
    EXPECT_TRUE(player->isRolling);
    EXPECT_EQ(player->sprintTimer, 240);
}

TEST_F(PlayerEmoteTest, ASkeletonUsesOnlyShopsSignsBonfiresAndLiftsUnits)
{
    auto fairy = std::make_shared<TestUnit>(EntityType::FAIRY);
    auto pot = std::make_shared<TestUnit>();
    auto shop = std::make_shared<TestShop>();
    auto sign = std::make_shared<TestSign>();
    auto bonfire = std::make_shared<TestBonfire>();
    auto shrine = std::make_shared<TestShrine>();
    auto grave = std::make_shared<TestGrave>();
    auto savePoint = std::make_shared<TestSavePoint>();
    savePoint->loadSaveMenu = std::make_shared<TestMenu>();

    player->isSkeleton = true;
    // Roll perk plus a held direction makes a living player roll, as the previous test shows, so
    // the missing roll here comes from being a skeleton.
    player->perks.rollEnabled = 1;
    player->heldRight = true;
    player->interact();
    EXPECT_FALSE(player->isRolling);

    player->heldRight = false;
    player->heldDown = true;
    // The fairy would come first for a living player. A skeleton passes over it and lifts the pot
    // in the same call.
    player->touchingFairy = fairy;
    player->carryablesInReach = { pot };
    player->interact();
    EXPECT_FALSE(player->carriedUnit);
    EXPECT_EQ(player->heldUnit, pot);

    player->heldDown = false;
    player->touchingShop = shop;
    player->touchingSign = sign;
    player->touchingBonfire = bonfire;
    player->touchingShrine = shrine;
    player->touchingGrave = grave;
    player->touchingSavePoint = savePoint;
    // Six objects are touched at once and one call reaches several of them, so using the shop does
    // not end the interaction. The shrine, grave and save point must stay untouched.
    player->interact();
    EXPECT_EQ(shop->activations, 1);
    EXPECT_TRUE(sign->isShowing());
    EXPECT_EQ(bonfire->lightings, 1);
    EXPECT_EQ(shrine->activations, 0);
    EXPECT_EQ(grave->activations, 0);
    EXPECT_FALSE(savePoint->activated());

    // Nothing but the skeleton flag changes before the next call, which ties the earlier refusals
    // to that flag.
    player->isSkeleton = false;
    player->interact();
    EXPECT_EQ(shrine->activations, 1);
    EXPECT_EQ(grave->activations, 1);
    EXPECT_TRUE(savePoint->activated());
    player->setLevel(nullptr);
}

// ---- Save-point menu ----

TEST_F(PlayerEmoteTest, AnOpenSavePointMenuTakesTheMovementActions)
{
    auto savePoint = std::make_shared<TestSavePoint>();
    auto menu = std::make_shared<TestMenu>();
    savePoint->loadSaveMenu = menu;
    // Set beforehand so that the check after opening shows the held select being cleared.
    savePoint->heldSelect = true;
    player->touchingSavePoint = savePoint;
    player->interact();
    ASSERT_TRUE(savePoint->activated());
    EXPECT_TRUE(menu->isOpen);
    EXPECT_FALSE(savePoint->heldSelect);

    // While the menu is open these calls mark directions in heldNow; the zero vx and the unset
    // lookingUp show that the player itself does not react.
    player->moveHorizontal(true);
    player->moveHorizontal(false);
    player->upHeld();
    player->downHeld();
    EXPECT_TRUE(menu->heldNow.left);
    EXPECT_TRUE(menu->heldNow.right);
    EXPECT_TRUE(menu->heldNow.up);
    EXPECT_TRUE(menu->heldNow.down);
    EXPECT_EQ(player->vx, 0.f);
    EXPECT_FALSE(player->lookingUp);

    // The melee action's press and release go to the menu; the release ends the held select.
    savePoint->heldSelect = true;
    // True means the menu consumed the action. Once the menu is closed the same call returns
    // false, leaving the press to the player.
    EXPECT_TRUE(player->saveMenuSelectPress());
    EXPECT_TRUE(player->saveMenuSelectRelease());
    EXPECT_EQ(menu->selectPresses, 1);
    EXPECT_EQ(menu->selectReleases, 1);
    EXPECT_FALSE(savePoint->heldSelect);

    // The player menu button closes it and forgets the save point.
    player->onPlayerMenuPressed();
    EXPECT_FALSE(menu->isOpen);
    EXPECT_FALSE(player->touchingSavePoint);
    EXPECT_FALSE(player->saveMenuSelectPress());
}

TEST_F(PlayerEmoteTest, ASavePointWithoutAMenuIsLoggedAndChangesNothing)
{
    auto savePoint = std::make_shared<TestSavePoint>();
    player->touchingSavePoint = savePoint;
    player->interact();
    EXPECT_FALSE(savePoint->activated());
    EXPECT_TRUE(logContains("LoadSavePoint::activate: loadSaveMenu is null!"));

    // A menu that went away while open: the point is no longer in use (logged), and the actions are the
    // player's again.
    savePoint->loadSaveMenu = std::make_shared<TestMenu>();
    // Opened directly on the point. The player still touches it from the first half of the test,
    // so upHeld() goes on to ask whether it is in use.
    savePoint->openMenu();
    savePoint->loadSaveMenu.reset();
    // Cleared first, so that a true value afterwards can only come from upHeld().
    player->movedThisStep = false;
    player->upHeld();
    EXPECT_TRUE(player->movedThisStep);
    EXPECT_TRUE(logContains("LoadSavePoint::activated: loadSaveMenu is null!"));
}

} // namespace
