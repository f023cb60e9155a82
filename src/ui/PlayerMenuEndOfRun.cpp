// The player menu at the end of a run: the menu opens by itself once more, the player closes it, the game-over
// card rises in the player's column, and closing the card tells the game-over screen that this player is done
// with it. The slide of openness that these states ride on is the menu's step too.
#include "ui/PlayerMenu.h"

#include "base/Log.h"
#include "level/Level.h"
#include "player/Player.h"

#include <algorithm>

namespace {

// How far a menu leaving the game-over screen sinks: below the screen's edge.
constexpr float GAME_OVER_CLOSED = -0.5f;
// Where a creation-mode menu drops once its close is over (it then creeps back up to 0).
constexpr float CREATION_CLOSED = -1.0f;

} // namespace

bool PlayerMenu::runHasEnded() const
{
    return player && player->runEnded;
}

void PlayerMenu::slide()
{
    previousOpenness = openness;
    if (opening) {
        openness += (1.0f - openness) * 0.25f + 0.01f;
        if (openness > 1.0f) {
            openness = 1.0f;
            opening = false;
        }
    }
    if (closing) {
        const float target = endState == END_LEAVING_GAME_OVER ? GAME_OVER_CLOSED : 0.0f;
        openness += (target - openness) * 0.25f - 0.01f;
        if (openness < target) {
            openness = target;
            closing = false;
            if (creationMode)
                openness = CREATION_CLOSED;
        }
    }
    if (!closing && openness < 0.0f && endState != END_LEAVING_GAME_OVER)
        openness = std::min(openness * 0.75f + 0.01f, 0.0f);
}

void PlayerMenu::stepEndOfRun()
{
    // The card counts the steps it has been fully up (the openness this step started with).
    if ((endState == END_GAME_OVER || endState == END_LEAVING_GAME_OVER) && previousOpenness == 1.0f)
        ++endTicks;
    if (!runHasEnded())
        return;
    if (endState == END_PLAYING) {
        if (!isOpen) {
            LOG(L_DEBUG) << "Auto opening menu;";
            toggle();
        }
    } else if (endState == END_LEAVING_MENU && !closing) {
        // A won run has no game-over card.
        const bool won = player->level && player->level->victory;
        if (won) {
            endState = END_LEAVING_GAME_OVER;
        } else {
            opening = true;
            endState = END_GAME_OVER;
        }
        isOpen = true;
    }
}

bool PlayerMenu::toggleEndOfRun()
{
    if (!runHasEnded() || player->isServerSide)
        return false;
    // The slide keeps running: a press while the menu is still opening is refused below.
    openTicks = 0;
    switch (endState) {
    case END_PLAYING:
        opening = true;
        isOpen = true;
        endState = END_MENU_SHOWN;
        break;
    case END_MENU_SHOWN:
        if (!opening) {
            closing = true;
            isOpen = false;
            endState = END_LEAVING_MENU;
        }
        break;
    case END_GAME_OVER:
        if (!opening) {
            closing = true;
            endState = END_LEAVING_GAME_OVER;
        }
        break;
    default:
        break;
    }
    return true;
}

bool PlayerMenu::dropEndOfRun()
{
    if (!runHasEnded())
        return false;
    switch (endState) {
    case END_PLAYING:
    case END_MENU_SHOWN:
        break;
    case END_GAME_OVER:
        // Back to the menu, which opens again.
        endTicks = 0;
        endState = END_PLAYING;
        toggle();
        break;
    case END_LEAVING_GAME_OVER:
        // Back towards the card: the next step raises it again.
        endState = END_LEAVING_MENU;
        toggle();
        break;
    case END_LEAVING_MENU:
        endState = END_PLAYING;
        toggle();
        break;
    default:
        toggle();
        break;
    }
    return true;
}

void PlayerMenu::leaveGameOverScreen()
{
    endState = END_LEAVING_GAME_OVER;
    isOpen = false;
    opening = false;
    closing = true;
    creationPanelOpen = false;
    creationConfirmed = false;
    hudHidden = true;
}
