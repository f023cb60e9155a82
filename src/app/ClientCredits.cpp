// The credits on the client: their start from the title screen or at a run's ending, their step with the
// fast-forward actions, and the title screen that follows them.
#include "app/Client.h"

#include "app/ClientOptionsMenu.h"
#include "app/CreditsScene.h"
#include "app/TitleScreenComponent.h"
#include "base/Log.h"
#include "game/GameEngine.h"
#include "input/Input.h"
#include "input/InputBind.h"
#include "level/Level.h"
#include "net/ClientConnection.h"
#include "progression/Stats.h"
#include "ui/ProgressionGui.h"
#include "resources/ResourceManager.h"

namespace {
constexpr int CONTROLLER_SLOTS = 4;
// A won run's unlock cards come in showing how they were earned and turn to their fronts some 150 steps later;
// from then on a confirm key leaves, and the title follows by itself once the fronts have shown a few seconds.
constexpr int32_t WON_RUN_UNLOCKS_TURNED_STEPS = 150;
constexpr int32_t WON_RUN_UNLOCKS_STEPS = 330;

// Melee, jump, skill or range pressed on any controller slot.
bool anyConfirmPressed(const Input& input)
{
    for (int slot = 0; slot < CONTROLLER_SLOTS; ++slot) {
        if (input.isActionPressed(ACTION_MELEE, slot) || input.isActionPressed(ACTION_JUMP, slot)
            || input.isActionPressed(ACTION_SKILL, slot) || input.isActionPressed(ACTION_RANGE, slot))
            return true;
    }
    return false;
}
} // namespace

bool Client::creditsActive() const
{
    return credits && credits->active;
}

void Client::startCreditsFromTitle()
{
    if (!credits)
        return;
    credits->setEngine(gameEngine.get());
    credits->resized();
    credits->startFromTitle();
}

void Client::fastForwardCredits()
{
    if (creditsActive())
        credits->reset();
}

void Client::startCreditsAtEnding()
{
    if (!credits || !gameEngine || !gameEngine->currLevel)
        return;
    Level& level = *gameEngine->currLevel;
    if (!level.endingReached || credits->active)
        return;
    level.endingReached = false;
    LOG(L_INFO) << "Client: the ending has played, the credits roll" << (level.goodEnding ? " (victory)" : "");
    credits->setEngine(gameEngine.get());
    credits->resized();
    credits->startAtEnding(level.goodEnding);
}

void Client::stepCreditsScene()
{
    if (stepWonRunUnlocks() || !creditsActive())
        return;
    CreditsScene& scene = *credits;
    scene.setEngine(gameEngine.get());
    if (hasFocus && anyConfirmPressed(*input))
        scene.reset();
    scene.step();
    if (!scene.finished)
        return;

    if (gameEngine)
        gameEngine->setPlayerMenusLayoutDirty();
    // A won run shows what it unlocked once its credits are over (the end-of-run screen waits while they roll);
    // the title screen follows by itself.
    if (gameEngine && gameEngine->victoryRecorded && gameEngine->currLevel && !gameEngine->networked
        && !Stats::getNewUnlocks().empty()) {
        LOG(L_INFO) << "Client: the credits have finished, the run's unlocks follow";
        ResourceManager::setSoundVolumeScale(1.0f);
        scene.rearm();
        scene.unlocksShownSteps = 0;
        return;
    }
    returnToTitleAfterCredits();
}

bool Client::stepWonRunUnlocks()
{
    if (!credits || credits->unlocksShownSteps < 0)
        return false;
    if (!gameEngine || !gameEngine->currLevel) {
        credits->unlocksShownSteps = -1;
        return false;
    }
    // The end-of-run screen brings the bar and the cards in; each card shows how it was earned, then turns to
    // what it unlocked. The screen stays until the cards have shown their fronts a while, or until a player
    // presses a confirm key once they have turned.
    const int32_t shown = ++credits->unlocksShownSteps;
    const bool cardsIn = progressionGui().bannerPhase >= 4;
    if (!cardsIn)
        credits->unlocksShownSteps = 0;
    const bool turned = cardsIn && shown >= WON_RUN_UNLOCKS_TURNED_STEPS;
    if (!turned || (shown < WON_RUN_UNLOCKS_STEPS && !(hasFocus && anyConfirmPressed(*input))))
        return false;
    credits->unlocksShownSteps = -1;
    returnToTitleAfterCredits();
    return true;
}

void Client::returnToTitleAfterCredits()
{
    // The credits are over: the title screen follows, whatever the run left behind.
    LOG(L_INFO) << "Client: the credits have finished, back to the title screen";
    if (gameEngine) {
        drawList.clear();
        stopFluidThread();
        gameEngine->cleanUp();
    }
    if (connection) {
        if (connection->netState != ClientConnection::CLIENT_DISCONNECTED)
            connection->disconnect();
        deleteHostedServer();
        connection.reset();
        myPlayer.reset();
        if (gameEngine)
            gameEngine->setNetworked(false, false);
    }
    // The ending silenced the game's sounds.
    ResourceManager::setSoundVolumeScale(1.0f);
    titleScreenOpen = true;
    if (credits) {
        credits->rearm();
        credits->unlocksShownSteps = -1;
    }
    stepEnded = true;
}
