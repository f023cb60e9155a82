// Applying player input: the one place where the actions of a controller slot become calls on a player, its
// player menu, its emote wheel and the character-creation stage.
#include "game/GameEngine.h"

#include "input/Input.h"
#include "input/InputBind.h"
#include "level/Level.h"
#include "objects/HoverText.h"
#include "player/Player.h"

namespace {

// The actions of one controller slot, as the routing reads them.
struct SlotActions {
    const Input& input;
    int slot;
    bool pressed(int action) const { return input.isActionPressed(action, slot); }
    bool released(int action) const { return input.isActionReleased(action, slot); }
    bool held(int action) const { return input.isActionDown(action, slot); }
};

// The player's part of the start of the step: the activity mark and the previous-step copies, then the latches
// of this step cleared (a player with the walk-hold mark keeps walk, duck and look-up).
void beginPlayerStep(Player& player)
{
    player.beginControlStep();
    player.prevWeaponCycleLatch = player.weaponCycleLatch;
    player.weaponCycleLatch = false;
    player.movedThisStep = false;
}

// The swap-hold sort of an open menu is forbidden: on the server's copy while its client reports the menu
// open; otherwise for a player who died, or whose body lies dead with no revival under way on a level that does
// not keep dead players.
bool swapSortForbidden(const Player& player)
{
    if (player.isServerSide)
        return player.clientMenuOpen;
    if (GameEngine::isPlayerDown(player))
        return true;
    const bool reviving
        = player.revivePending || player.reassembleRequested || player.isSkeleton || player.awaitingTransfer;
    return player.dead && !reviving && (player.level == nullptr || !player.level->keepsDeadPlayers);
}

} // namespace

void GameEngine::handlePlayerInput(Input& input, int playerIndex, int controllerIndex)
{
    if (playerIndex < 0 || static_cast<std::size_t>(playerIndex) >= playerMenus.size())
        return;
    const SlotActions a { input, controllerIndex };
    const std::shared_ptr<Player> player = static_cast<std::size_t>(playerIndex) < players.size()
        ? players[static_cast<std::size_t>(playerIndex)]
        : nullptr;
    PlayerMenu* const menu = playerMenus[static_cast<std::size_t>(playerIndex)].get();

    // An empty slot follows the controller only while the run is starting (the class choice of a player who
    // has not joined yet).
    if (!player && !runStarting)
        return;
    if (player) {
        beginPlayerStep(*player);
        // The prompt over the head names the keys of the controls that drive this player.
        if (player->hoverText)
            player->hoverText->input = &input;
    }

    const bool restricted = player && !player->victoryMode
        && (player->controlsLocked || player->isArrivalPending || player->isEnteringExit);
    if (restricted) {
        if (menu && isPlayerMenuOpen(*menu))
            togglePlayerMenu(*menu);
        if (!gameOver && !victoryRecorded) {
            if (a.pressed(ACTION_EMOTE))
                player->toggleEmoteMenu();
            if (player->emoteWheelOpen)
                player->updateEmoteMenu(input, controllerIndex);
            else if (player->isSkeleton && (a.pressed(ACTION_MELEE) || a.pressed(ACTION_JUMP)))
                player->countDownedPress();
        }
    } else {
        if (menu && isPlayerMenuOpen(*menu)) {
            if (a.pressed(ACTION_UP))
                playerMenuUp(*menu);
            if (a.pressed(ACTION_DOWN))
                playerMenuDown(*menu);
            if (a.pressed(ACTION_LEFT))
                playerMenuLeft(*menu);
            if (a.pressed(ACTION_RIGHT))
                playerMenuRight(*menu);
            if (a.pressed(ACTION_MELEE))
                playerMenuUse(*menu);
            if (a.pressed(ACTION_SKILL))
                playerMenuUseSelected(*menu);
            if (a.pressed(ACTION_JUMP))
                playerMenuMoveItem(*menu);
            if (a.pressed(ACTION_RANGE))
                playerMenuDrop(*menu, false);
            int& rangeHold = playerMenuRangeHoldSteps(*menu);
            if (a.held(ACTION_RANGE)) {
                if (++rangeHold > 60)
                    playerMenuDrop(*menu, true);
            } else if (a.released(ACTION_RANGE)) {
                rangeHold = 0;
            }
            if (a.pressed(ACTION_SWAP))
                playerMenuSwitchTab(*menu, 1);
            if (a.pressed(ACTION_INTERACT))
                playerMenuSwitchTab(*menu, -1);
            if (player && !swapSortForbidden(*player)) {
                if (!a.held(ACTION_SWAP))
                    player->inventory.sortHoldSteps = 0;
                else if (++player->inventory.sortHoldSteps == 120)
                    player->inventory.sort();
            }
        } else if (gameOver) {
            if (menu && a.pressed(ACTION_RANGE))
                playerMenuDrop(*menu, false);
        } else if (player) {
            applyPlayerControls(*player, input, controllerIndex);
        }

        // The player-menu key.
        if (a.pressed(ACTION_PLAYER_MENU) && menu && !fadeOut) {
            if (player && (gameOver || victoryRecorded)) {
                togglePlayerMenu(*menu);
            } else if (player && isPlayerDown(*player)) {
                // Nothing: a player who died.
            } else {
                if (togglePlayerMenu(*menu) && networked && clientSide)
                    menuOpenedNotice = true;
                if (player)
                    player->onPlayerMenuPressed();
            }
        }
    }

    // A new local player asks to join the character-creation stage.
    if (playerCustomizeMenu && playerCustomizeMenu->isStageOpen() && !fadeOut && a.pressed(ACTION_PLAYER_MENU)) {
        creationMenuPressed(playerIndex);
        setHoverTextInput(&input);
    }
}

void GameEngine::applyPlayerControls(Player& player, Input& input, int controllerIndex)
{
    const SlotActions a { input, controllerIndex };
    int playerCount = 0;
    for (const auto& p : players)
        playerCount += p ? 1 : 0;

    if ((playerCount > 1 || networked) && a.pressed(ACTION_EMOTE) && !player.isSlowTeleporting)
        player.toggleEmoteMenu();
    if (player.emoteWheelOpen) {
        player.updateEmoteMenu(input, controllerIndex);
        return;
    }
    if (player.actionsLocked)
        return;

    // This step's latches from the held bits: up wins over down; walk unless the walk-hold mark keeps it.
    player.heldUp = a.held(ACTION_UP);
    player.heldDown = !player.heldUp && a.held(ACTION_DOWN);
    if (!player.frozen)
        player.heldWalk = a.held(ACTION_WALK);
    player.heldLeft = a.held(ACTION_LEFT);
    player.heldRight = a.held(ACTION_RIGHT);
    player.heldInteract = a.held(ACTION_INTERACT);
    player.heldJump = a.held(ACTION_JUMP);

    if (player.heldUp)
        player.upHeld();
    else if (player.heldDown)
        player.downHeld();
    else if (player.heldWalk)
        player.walkHeld();
    if (a.pressed(ACTION_INTERACT))
        player.interact();
    if (player.heldLeft)
        player.moveHorizontal(true);
    if (player.heldRight)
        player.moveHorizontal(false);

    if (a.pressed(ACTION_SWAP))
        player.swapTapMark = false;
    if (a.held(ACTION_SWAP)) {
        if (a.held(ACTION_MELEE))
            player.cycleWeapon();
        if (a.held(ACTION_RANGE))
            player.cycleRangeWeapon();
        if (a.held(ACTION_SKILL))
            player.cycleSkill();
    } else {
        if (a.pressed(ACTION_MELEE))
            player.meleePress();
        else if (a.released(ACTION_MELEE))
            player.meleeRelease();
        if (!runStarting) {
            if (a.pressed(ACTION_RANGE))
                player.rangeAttack();
            else if (a.released(ACTION_RANGE))
                player.stopAttack();
        }
        if (a.pressed(ACTION_SKILL))
            player.cast();
        else if (a.held(ACTION_SKILL))
            player.holdCast();
        else if (a.released(ACTION_SKILL))
            player.stopAttack();
    }

    if (player.heldJump)
        player.jump();
}
