/*
 * Turns a player class and a palette number into a sprite folder path, and fills the player's
 * sprite members from one shared table of sheets. A full load runs from loadClassSprites through
 * getClassFolder, which joins the class part and the colour part, and then walks the table row by
 * row. The single portrait joins the same two parts itself, so an unknown class gives it a
 * different path than a full load gets. Bad classes and palettes do not stop a load: they are
 * replaced by fallback text or the first colour, and the load carries on.
 */
#include "player/PlayerAppearance.h"

#include "base/Log.h"
#include "player/Player.h"

#include <string_view>

namespace {

// The class part of the sprite folder; empty for a class without one.
const char* classFolderOf(std::int32_t playerClass)
{
    // The parameter is a plain integer, so the bare 6 can stand as a label beside the named
    // classes.
    switch (playerClass) {
    case CLASS_KNIGHT:
        return "classes/knight/";
    case CLASS_ROGUE:
        return "classes/rogue/";
    case CLASS_MAGE:
        return "classes/mage/";
    case CLASS_WILDLING:
        // This folder differs from both the enumerator and the display name "Wildling", so
        // renaming either of those must leave the path alone.
        return "classes/deprived/";
    case CLASS_RANGER:
        return "classes/ranger/";
    case CLASS_SKELETON:
    case 6: // the skeleton form's second number
        return "classes/skeleton/";
    default:
        // Empty is the signal both callers test for; nothing is logged here, so each caller
        // decides how to treat an unknown class.
        return "";
    }
}

} // namespace

std::string getPlayerClassName(PlayerClass playerClass)
{
    switch (playerClass) {
    case CLASS_KNIGHT:
        return "Knight";
    case CLASS_ROGUE:
        return "Rogue";
    case CLASS_MAGE:
        return "Mage";
    case CLASS_WILDLING:
        return "Wildling";
    case CLASS_RANGER:
        return "Ranger";
    case CLASS_SKELETON:
        return "Skeleton";
    // The number 6 ends up here too: classFolderOf gives it the skeleton's folder, but it has no
    // display name of its own.
    default:
        return "unknown_class";
    }
}

std::string getClassFolder(PlayerClass playerClass, std::int32_t palette)
{
    std::string folder = classFolderOf(playerClass);
    // The class folders end in a slash and this fallback does not, so palette 0 gives
    // "UNDEFINED1/" where the knight gets "classes/knight/1/". The class itself is not logged
    // here.
    if (folder.empty())
        folder = "UNDEFINED";
    return folder + getColourFolder(palette, "getClassFolder") + "/";
}

std::string getColourFolder(std::int32_t palette, const char* origin)
{
    // The number is signed, so both ends are tested: -1 and 4 are both replaced by 0 and give "1",
    // while 3 is the last one accepted and gives "4".
    if (palette < 0 || palette >= PLAYER_COLOUR_COUNT) {
        // The origin only goes into this message, so that the log tells which caller passed the
        // bad palette; it has no effect on the result.
        LOG(L_ERROR) << origin << ": no colour " << palette << ", the first is drawn";
        palette = 0;
    }
    return std::to_string(palette + 1);
}

// The table is built on the first call and then shared by all players, because its rows hold
// pointers to members and not sprites. The returned reference stays valid after the call. One
// sheet may serve several members with different settings: "roll.png" fills rollSprite, which does
// not loop, and rollLoopSprite, which does. A new sheet needs one row here to be loaded with the
// rest.
const std::vector<Player::SpriteSheetRow>& Player::getSpriteSheetTable()
{
    // Member, sheet, class sheet, frame width and height, frame count, ticks per frame, draw offset, looping.
    static const std::vector<SpriteSheetRow> table = {
        { &Player::standSprite, "stand.png", true, 24, 24, 8, 7, 0.f, 6.f, true },
        { &Player::holdingStandSprite, "holding_stand.png", true, 24, 24, 8, 7, 0.f, 6.f, true },
        { &Player::climbSprite, "climb.png", true, 24, 24, 8, 4, 0.f, 4.f, true },
        { &Player::slidingLaddersSprite, "sliding_ladders.png", true, 24, 24, -1, 4, 1.f, 2.f, false },
        { &Player::wallSlideSprite, "wall_slide.png", true, 24, 24, 8, 4, 3.f, 6.f, true },
        { &Player::wallJumpSprite, "wall_jump.png", true, 24, 24, -1, 4, 0.f, 6.f, false },
        { &Player::duckSprite, "duck.png", true, 24, 24, 8, 7, 0.f, 6.f, true },
        { &Player::holdingDuckSprite, "holding_duck.png", true, 24, 24, 8, 7, 0.f, 6.f, true },
        { &Player::bonfireSitSprite, "bonfire_sit.png", true, 24, 24, 8, 4, -1.f, 6.f, true },
        { &Player::defendSprite, "defend.png", true, 24, 24, 8, 6, 0.f, 6.f, true },
        { &Player::lookupSprite, "lookup.png", true, 24, 24, 8, 7, 0.f, 6.f, true },
        { &Player::holdingLookupSprite, "holding_lookup.png", true, 24, 24, 8, 7, 0.f, 6.f, true },
        { &Player::enteringSprite, "entering.png", true, 24, 24, 8, 5, 0.f, 6.f, true },
        { &Player::holdingEnteringSprite, "holding_entering.png", true, 24, 24, 8, 5, 0.f, 6.f, true },
        { &Player::exitingSprite, "exiting.png", true, 24, 24, 8, 5, 0.f, 6.f, true },
        { &Player::holdingExitingSprite, "holding_exiting.png", true, 24, 24, 8, 5, 0.f, 6.f, true },
        { &Player::walkSprite, "walk.png", true, 24, 24, 8, 3, 0.f, 6.f, true },
        { &Player::holdingWalkSprite, "holding_walk.png", true, 24, 24, 8, 4, 0.f, 6.f, true },
        { &Player::walk2Sprite, "walk_2.png", true, 24, 24, 8, 5, 0.f, 6.f, true },
        { &Player::holdingWalk2Sprite, "holding_walk_2.png", true, 24, 24, 8, 5, 0.f, 6.f, true },
        { &Player::crawlLedgeSprite, "crawl_ledge.png", true, 48, 48, 8, 2, 0.f, 0.f, false },
        { &Player::castingSprite, "casting.png", true, 24, 24, 8, 3, 0.f, 6.f, true },
        { &Player::castChargedSprite, "cast_charged.png", true, 24, 24, 8, 3, 0.f, 6.f, true },
        { &Player::castReleasedSprite, "cast_released.png", true, 24, 24, 4, 0, -4.f, 6.f, false },
        { &Player::pushSprite, "push.png", true, 24, 24, 16, 4, 0.f, 6.f, true },
        { &Player::rollSprite, "roll.png", true, 24, 24, 8, 2, 0.f, 5.f, false },
        { &Player::rollLoopSprite, "roll.png", true, 24, 24, 8, 2, 0.f, 5.f, true },
        { &Player::swingSprite, "swing.png", true, 24, 24, 10, 0, -2.f, 6.f, false },
        { &Player::swingTwoHandedBaseSprite, "swing_two_handed_base.png", true, 32, 32, 9, 0, -3.f, 10.f, false },
        { &Player::swingTwoHandedArmsSprite, "swing_two_handed_arms.png", true, 32, 32, 9, 0, -3.f, 10.f, false },
        { &Player::stabSprite, "stab.png", true, 24, 24, 6, 5, 3.f, 6.f, false },
        { &Player::aimSprite, "aim.png", true, 24, 24, -1, 5, -2.f, 6.f, false },
        { &Player::aimArmSprite, "aim_arm.png", true, 24, 24, 1, 0, -2.f, 0.f, false },
        { &Player::aimWalkSprite, "aim_walk.png", true, 24, 24, 8, 2, -5.f, 6.f, true },
        { &Player::throwChargeSprite, "throw_charge.png", true, 24, 24, -1, 5, 0.f, 6.f, false },
        { &Player::throwLaunchSprite, "throw_launch.png", true, 24, 24, 3, 4, 0.f, 6.f, false },
        { &Player::holdingThrowLaunchSprite, "holding_throw_launch.png", true, 24, 24, 4, 4, 0.f, 6.f, false },
        { &Player::throwArmSprite, "throw_arm.png", true, 24, 24, -1, 5, 0.f, 0.f, false },
        { &Player::jumpSprite, "jump.png", true, 24, 24, 4, 30, 0.f, 6.f, false },
        { &Player::fallSprite, "fall.png", true, 24, 24, 4, 5, 0.f, 6.f, true },
        { &Player::holdingJumpSprite, "holding_jump.png", true, 24, 24, 4, 30, 0.f, 6.f, false },
        { &Player::holdingFallSprite, "holding_fall.png", true, 24, 24, 4, 5, 0.f, 6.f, true },
        { &Player::pogoSprite, "pogo.png", true, 24, 24, -1, 0, 0.f, 7.f, false },
        { &Player::pogoSpinSprite, "pogo.png", true, 24, 24, -1, 0, 0.f, 0.f, false },
        { &Player::hangSprite, "hang.png", true, 24, 24, 8, 7, 3.f, 1.f, true },
        { &Player::dashSprite, "dash.png", true, 24, 24, -1, 0, 0.f, 6.f, false },
        { &Player::deadSprite, "dead.png", true, 24, 24, -1, 0, 0.f, 5.f, false },
        { &Player::hurtGroundSprite, "hurt_ground.png", true, 24, 24, -1, 0, 0.f, 6.f, false },
        { &Player::poorSwimmingSprite, "poor_swimming.png", true, 24, 24, 8, 7, 0.f, 2.f, true },
        { &Player::holdingPoorSwimmingSprite, "holding_poor_swimming.png", true, 24, 24, 8, 7, 0.f, 2.f, true },
        { &Player::deepSwimmingSprite, "deep_swimming.png", true, 24, 24, 8, 6, 0.f, 2.f, true },
        { &Player::holdingDeepSwimmingSprite, "holding_deep_swimming.png", true, 24, 24, 8, 7, 0.f, 2.f, true },
        { &Player::swimTransition2Sprite, "swim_transition2.png", true, 24, 24, 9, 2, 0.f, 2.f, false },
        { &Player::holdingSwimTransition2Sprite, "holding_swim_transition2.png", true, 24, 24, 9, 2, 0.f, 2.f, false },
        { &Player::swimTransitionSprite, "swim_transition.png", true, 24, 24, 9, 2, 0.f, 2.f, false },
        { &Player::holdingSwimTransitionSprite, "holding_swim_transition.png", true, 24, 24, 9, 2, 0.f, 2.f, false },
        { &Player::portraitSprite, "portrait_small.png", true, -1, -1, -1, 0, -3.f, -8.f, false },
        { &Player::skullWraithSprite, "skull_wraith.png", true, 16, 16, 5, 6, 0.f, 0.f, true },
        { &Player::deadNoHeadSprite, "dead_no_head.png", true, 24, 24, -1, 0, 0.f, 6.f, true },
        { &Player::stopwatchSprite, "stopwatch.png", false, 16, 16, -1, 7, 0.f, 0.f, true },
        { &Player::aurasSprite, "auras.png", false, 32, 32, -1, 0, 0.f, 0.f, false },
        { &Player::castTargetSprite, "fx/cast_target.png", false, 16, 16, -1, 0, 0.f, 0.f, false },
        { &Player::lockSprite, "gui/lock.png", false, 16, 16, -1, 0, 0.f, -4.f, false },
        { &Player::transitionIndicatorSprite, "transition_indicator.png", false, 24, 24, -1, 6, 0.f, 0.f, true },
        { &Player::aimCursorSprite, "aim_cursor.png", false, 32, 32, -1, 0, 0.f, 0.f, false },
        { &Player::runeOrbsSprite, "rune_orbs.png", false, 20, 20, -1, 0, 0.f, 0.f, false },
        { &Player::holySpiritSprite, "familiar/holy-spirit.png", false, 16, 16, -1, 2, 0.f, 0.f, true },
    };
    return table;
}

// Replaces every sprite member listed in the table, including those whose sheets do not depend on
// the class, so a change of class or colour is one more call. The class and palette are used for
// the paths only and are not stored on the player here.
void Player::loadClassSprites(PlayerClass sheetClass, std::int32_t palette)
{
    // This call and the one for the skeleton's folder each check the palette, so a bad one is
    // logged twice per load.
    const std::string folder = getClassFolder(sheetClass, palette);
    // The wraith's skull and the headless body belong to the skeleton: every class takes them from the
    // skeleton's folder of its colour.
    const std::string skeletonFolder = getClassFolder(CLASS_SKELETON, palette);
    // A weak pointer keeps the sprites from holding their own player alive. It is empty while no
    // shared_ptr owns the player yet, as during construction, and the sprites would then be made
    // without an owner.
    const std::weak_ptr<SpriteEntityInterface> owner = weak_from_this();
    for (const SpriteSheetRow& row : getSpriteSheetTable()) {
        // The two rows are recognised by their member, not by file name, so their sheets can be
        // renamed in the table alone.
        const bool skeletonSheet = row.member == &Player::skullWraithSprite || row.member == &Player::deadNoHeadSprite;
        // For a mage with palette 1, "stand.png" becomes "classes/mage/2/stand.png" and
        // "skull_wraith.png" becomes "classes/skeleton/2/skull_wraith.png". A sheet that is not a
        // class sheet, such as "gui/lock.png", keeps its path as written in the table.
        const std::string file
            = row.classSheet ? (skeletonSheet ? skeletonFolder : folder) + row.file : std::string(row.file);
        // The assignment hands the new sprite's place in the sprite list over to the member.
        this->*row.member = Sprite(file, row.frameWidth, row.frameHeight, row.frameCount, row.ticksPerFrame,
            row.offsetX, row.offsetY, row.looping, false, owner);
        // This has to follow the assignment, which has just put a new sprite into the member.
        if (row.member == &Player::portraitSprite)
            portraitSprite.setPosition(0.f, 0.f);
    }
}

// Makes a separate portrait that belongs to the caller and leaves the player's own portraitSprite
// alone. It has no draw offset, unlike the table's row with -3 and -8, and is given no owner.
std::unique_ptr<Sprite> Player::getNewInstanceOfPortraitSprite(PlayerClass sheetClass, std::int32_t palette)
{
    const std::string folder = classFolderOf(sheetClass);
    // An unknown class is only logged and a sprite is still returned; with palette 0 its path is
    // then "1/portrait_small.png".
    if (folder.empty()) {
        LOG(L_ERROR) << "Player::getNewInstanceOfPortraitSprite"
                     << "Unknown player class: " << static_cast<std::int32_t>(sheetClass);
    }
    // The colour folder comes without a slash, so the file name brings its own: a ranger with
    // palette 2 gives "classes/ranger/3/portrait_small.png".
    return std::make_unique<Sprite>(
        folder + getColourFolder(palette, "Player::getNewInstanceOfPortraitSprite") + "/portrait_small.png", -1, -1, -1,
        0, 0.f, 0.f, false, false);
}
