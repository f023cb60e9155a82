/*
 * Turns a snapshot of the game into requests for the music layer. The rules in decide are tried
 * from the most to the least pressing, and the first that applies ends the step; the campfire
 * ambience is settled before them, and chooseBuiltIn takes what is left over. musicState remembers
 * the family chosen last, so a track is requested on a change and not in each step. Whoever adds a
 * rule has to place it by priority and set musicState along with the request. The tables and
 * decide itself do not touch the resource manager; apply does.
 */
#include "app/MusicChoice.h"

#include "level/Act.h"
#include "resources/ResourceManager.h"

#include <algorithm>

namespace {

// The feel of a spooky first-act floor: it borrows the catacombs' alternate track.
constexpr int SPOOKY_FEEL = 13;
// While the game-over countdown is above this, the music is silenced; then the game-over ambience starts.
constexpr int GAME_OVER_SILENCE = 90;

const char* const CAMPFIRE = "ambience/campfire.ogg";
const char* const TOWER_THEME = "tower_theme.ogg";

MusicAction play(std::string track, bool transition, bool restart)
{
    MusicAction action;
    action.type = MusicAction::PLAY;
    action.track = std::move(track);
    action.transition = transition;
    action.restart = restart;
    return action;
}

MusicAction simple(MusicAction::Type type, std::string track = "", float value = 0.0f)
{
    MusicAction action;
    action.type = type;
    action.track = std::move(track);
    action.value = value;
    return action;
}

} // namespace

std::string MusicChoice::levelTheme(int act, bool alternate, bool tutorial, int levelFeel)
{
    // The tutorial is treated as the first act whatever act it is given, so the spooky feel and
    // the alternate track apply to it too.
    if (tutorial)
        act = ACT_ONE;
    switch (act) {
    case ACT_ONE:
        if (levelFeel == SPOOKY_FEEL)
            return "catacombs_alternate.ogg";
        return alternate ? "caves_alternate.ogg" : "caves_theme.ogg";
    case ACT_THREE:
        return alternate ? "catacombs_alternate.ogg" : "catacombs_theme.ogg";
    case ACT_FOUR:
        return alternate ? "plane_alternate.ogg" : "plane_theme.ogg";
    case BRANCH_ONE:
        return "ruins_theme.ogg";
    case BRANCH_THREE:
        return TOWER_THEME;
    case BRANCH_TWO:
        return "forest_temple.ogg";
    case BRANCH_FOUR:
        return "factory_edited.ogg";
    case FINAL_FIGHT:
        return "ambience/plane_ambience.ogg";
    default: // ACT_TWO and the acts without a theme of their own
        return alternate ? "forest_alternate.ogg" : "forest_theme.ogg";
    }
}

std::string MusicChoice::bossTheme(int act)
{
    switch (act) {
    case ACT_TWO:
    case BRANCH_TWO:
        return "forest_boss.ogg";
    case ACT_THREE:
        return "catacombs_boss.ogg";
    case ACT_FOUR:
    case BRANCH_FOUR:
        return "plane_boss.ogg";
    // No boss track here: chooseBuiltIn skips the boss rule for this act, so its level theme goes
    // on through a fight.
    case BRANCH_THREE:
        return "";
    default:
        return "caves_boss.ogg";
    }
}

std::string MusicChoice::intermissionAmbience(int intermissionType)
{
    switch (intermissionType) {
    case 0:
    case 2:
        return "ambience/dark_caves_ambience.ogg";
    case 1:
    case 5:
        return "ambience/forest_ambience.ogg";
    case 6:
    case 7:
        return "ambience/catacombs_ambience.ogg";
    case 8:
    case 10:
    case 11:
    case 13:
        return "ambience/plane_ambience.ogg";
    default:
        return "";
    }
}

bool MusicChoice::bossFightOn(const MusicChoiceInput& in)
{
    return in.clientSideLevel ? in.replicatedBossFight : in.engagedBossCount > 0;
}

bool MusicChoice::playersInShop(const MusicChoiceInput& in)
{
    // A networked game without an own player counts as not in the shop, whatever the list of
    // players holds.
    if (in.networked)
        return in.hasMyPlayer && in.myPlayerInShop;
    // all_of is true for an empty list, so without the first test a game with no players would get
    // the shop theme.
    return !in.playersInShop.empty()
        && std::all_of(in.playersInShop.begin(), in.playersInShop.end(), [](bool inShop) { return inShop; });
}

std::vector<MusicAction> MusicChoice::decide(const MusicChoiceInput& in)
{
    std::vector<MusicAction> out;

    // The campfire ambience plays beside whatever else plays.
    if (in.inIntermission && in.hasLevel && in.campfire) {
        // The flag makes the start and the stop one-time requests. It begins at 1, so no stop is
        // sent before the ambience has played.
        if (campfireAmbienceStopped != 0) {
            out.push_back(simple(MusicAction::PLAY_ALT, CAMPFIRE));
            campfireAmbienceStopped = 0;
        }
    } else if (campfireAmbienceStopped != 1) {
        out.push_back(simple(MusicAction::STOP_ALT));
        campfireAmbienceStopped = 1;
    }

    // While a level fades out the main choice is frozen and musicState is kept, so the new family
    // is picked in the first step after the fade.
    if (in.fadeOut)
        return out;

    if (in.creditsActive) {
        if (musicState != CREDITS) {
            const std::string track = (in.hasLevel && in.victory) ? "credits-victory.ogg" : "credits.ogg";
            // The volume request precedes the play request, and apply keeps that order, so the
            // track's volume is set before it is started.
            out.push_back(simple(MusicAction::SPECIFIC_VOLUME, track, 1.0f));
            out.push_back(play(track, true, true));
            musicState = CREDITS;
        }
        return out;
    }

    if (in.gameOver) {
        // Repeated in each step of a won game, as musicState is not changed here; the request just
        // raises a flag.
        if (in.victoryRecorded) {
            out.push_back(simple(MusicAction::FADE_OUT));
        } else if (in.victoryCountdown > GAME_OVER_SILENCE) {
            out.push_back(simple(MusicAction::STOP_ALL));
            musicState = NONE;
        } else if (musicState != GAME_OVER) {
            out.push_back(play("ambience/game_over.ogg", false, true));
            musicState = GAME_OVER;
        }
        return out;
    }

    // A recorded victory fades the music before the game-over flag is up as well. The credits are
    // tested earlier, so they can still start their own track.
    if (in.victoryRecorded) {
        out.push_back(simple(MusicAction::FADE_OUT));
        return out;
    }

    if (in.runStarting) {
        if (musicState != CHARACTER_SELECT) {
            out.push_back(play("ambience/char_select_ambience.ogg", true, false));
            musicState = CHARACTER_SELECT;
        }
        return out;
    }

    if (in.inIntermission) {
        if (musicState != INTERMISSION) {
            const std::string track = intermissionAmbience(in.intermissionType);
            if (!track.empty())
                out.push_back(play(track, true, false));
            // Set even when the table has no track for this type: nothing is requested then, and
            // what was playing is not replaced from here.
            musicState = INTERMISSION;
        }
        return out;
    }

    // A custom world ends here, so the shop and final boss rules below do not apply to it.
    if (in.hasLevel && in.customTracks) {
        if (in.fadeIn) {
            // Nothing is requested during the fade-in, and the reset state makes the step after it
            // ask for the level or boss track afresh, even if that family was chosen before.
            musicState = NONE;
        } else if (bossFightOn(in)) {
            if (musicState != BOSS) {
                musicState = BOSS;
                // With no track named, the state still moves to BOSS but no request is made, so
                // the level track is not replaced; the same holds for an empty level track.
                if (!in.bossTrack.empty())
                    out.push_back(play(in.bossTrack, true, true));
            }
        } else if (musicState != LEVEL) {
            musicState = LEVEL;
            if (!in.levelTrack.empty())
                out.push_back(play(in.levelTrack, true, false));
        }
        return out;
    }

    chooseBuiltIn(in, out);
    return out;
}

void MusicChoice::chooseBuiltIn(const MusicChoiceInput& in, std::vector<MusicAction>& out)
{
    // Both final boss states hold until a rule in decide outside this method changes musicState,
    // or phase one passes to phase two. This keeps the boss, shop and level rules below from
    // cutting into the finale.
    if (musicState == FINAL_BOSS_2) {
        if (in.hasLevel && in.hasFinalBoss && in.finalBossDead)
            out.push_back(simple(MusicAction::FADE_OUT));
        return;
    }
    if (musicState == FINAL_BOSS_1) {
        if (in.hasLevel && in.hasFinalBoss) {
            // The first form's music fades on the boss's death, or during the form change while
            // the stage is still 0. Once the stage rises above 0 the second track is requested,
            // and the new state stops this branch from asking again.
            if (in.finalBossDead || (in.finalBossFormChange == 1 && in.finalBossStage == 0))
                out.push_back(simple(MusicAction::FADE_OUT));
            if (in.finalBossStage > 0) {
                out.push_back(play("final-boss-phase-2-with-intro.ogg", true, true));
                musicState = FINAL_BOSS_2;
            }
        }
        return;
    }
    // The cutscene stage may stay at 1 for many steps; the state checks above return first from
    // the second step on, so the track is not restarted.
    if (in.hasLevel && in.cutsceneStage == 1) {
        out.push_back(play("final-boss-phase-1.ogg", true, true));
        musicState = FINAL_BOSS_1;
        return;
    }
    if (in.hasLevel && bossFightOn(in) && in.act != BRANCH_THREE) {
        if (musicState != BOSS) {
            out.push_back(play(bossTheme(in.act), true, restartBossMusic));
            musicState = BOSS;
        }
        // Returns while the fight lasts even though nothing was requested, because the shop or
        // level rule below would otherwise replace the boss track in the next step.
        return;
    }
    if (playersInShop(in)) {
        if (musicState != SHOP) {
            out.push_back(play("shop_theme.ogg", true, false));
            musicState = SHOP;
        }
        return;
    }
    // Also brings the theme back after a boss or a shop: the state is then BOSS or SHOP, so it
    // differs from LEVEL and one request is made.
    if (in.hasLevel && musicState != LEVEL) {
        out.push_back(play(levelTheme(in.act, in.alternateMusic, in.tutorial, in.levelFeel), true, false));
        // Follows the play request for the same track, and apply carries the two out in that
        // order.
        if (in.act == BRANCH_THREE)
            out.push_back(simple(MusicAction::CHILD_PERCENT, TOWER_THEME, 0.0f));
        musicState = LEVEL;
    }
}

void MusicChoice::apply(const std::vector<MusicAction>& actions)
{
    for (const MusicAction& action : actions) {
        switch (action.type) {
        case MusicAction::PLAY:
            ResourceManager::playMusic(action.track, action.transition, action.restart);
            break;
        case MusicAction::PLAY_ALT:
            ResourceManager::playAltMusic(action.track);
            break;
        case MusicAction::STOP_ALT:
            ResourceManager::stopAltMusic();
            break;
        case MusicAction::STOP_ALL:
            ResourceManager::stopAllMusic();
            break;
        case MusicAction::FADE_OUT:
            ResourceManager::setMusicFadeOut(true);
            break;
        case MusicAction::SPECIFIC_VOLUME:
            ResourceManager::setSpecificMusicVolume(action.track, action.value);
            break;
        case MusicAction::CHILD_PERCENT:
            ResourceManager::setMusicChildPercent(action.track, action.value);
            break;
        }
    }
}

void MusicChoice::update(const MusicChoiceInput& in)
{
    // The audio update runs even when decide returned no requests, so fades keep advancing between
    // changes of track.
    apply(decide(in));
    ResourceManager::updateAudio();
}
