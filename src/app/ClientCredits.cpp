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
#include "resources/ResourceManager.h"

namespace {
constexpr int CONTROLLER_SLOTS = 4;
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
    if (!creditsActive())
        return;
    CreditsScene& scene = *credits;
    scene.setEngine(gameEngine.get());
    if (hasFocus) {
        for (int slot = 0; slot < CONTROLLER_SLOTS; ++slot) {
            if (input->isActionPressed(ACTION_MELEE, slot) || input->isActionPressed(ACTION_JUMP, slot)
                || input->isActionPressed(ACTION_SKILL, slot) || input->isActionPressed(ACTION_RANGE, slot))
                scene.reset();
        }
    }
    scene.step();
    if (!scene.finished)
        return;

    // The credits are over: the title screen follows, whatever the run left behind.
    LOG(L_INFO) << "Client: the credits have finished, back to the title screen";
    if (gameEngine) {
        gameEngine->setPlayerMenusLayoutDirty();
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
    scene.rearm();
    stepEnded = true;
}
