/*
 * Runs the game-over screen from two sides. Each step, stepGameOverScreen moves the title, tip and
 * banner along and, in a local game, turns the players' confirmations into a fade-out and then the
 * end of the run. Each frame, drawGameOverGui paints the same tweens and banner over the level,
 * and also deletes the ended run's save. The free functions hold the timing and decisions without
 * needing a Client, which gathers their input and applies their results.
 */
#include "app/GameOverScreen.h"

#include "app/Client.h"
#include "app/ClientOptionsMenu.h"
#include "app/CreditsScene.h"
#include "app/UnlocksMenu.h"
#include "base/Log.h"
#include "base/Translation.h"
#include "game/GameEngine.h"
#include "progression/Stats.h"
#include "resources/ResourceManager.h"
#include "ui/ConfigGui.h"
#include "ui/PlayerMenu.h"
#include "ui/ProgressionGui.h"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Text.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

int32_t gameOverTipIndex(int32_t deaths)
{
    // The remainder of a negative number is negative in C++, so the count is raised to 0 first. 21
    // deaths give the last tip, 22 start again at tip 0.
    return std::max(0, deaths) % GAME_OVER_TIP_COUNT;
}

std::string gameOverTip(int32_t index)
{
    // The cases must stay consecutive from 0 and match GAME_OVER_TIP_COUNT: a tip added here
    // without raising the count is not reached by gameOverTipIndex, and a count raised alone shows
    // an empty line.
    switch (index) {
    case 0:
        return translate("Most traps can be triggered by dropped items.");
    case 1:
        return translate("Your controls can always be configured in the options.");
    case 2:
        return translate("Sacrifice extra equipment to The Smith for a chance at new gear.");
    case 3:
        return translate("Equip/unequip your spells in the spellbook tab of your menu.");
    case 4:
        return translate("Shrines to certain gods accept sacrifices in exchange for favor.");
    case 5:
        return translate("While poison deals damage over time, it will never kill you.");
    case 6:
        return translate("The Rogue is invincible to attacks while rolling.");
    case 7:
        return translate("Donate extra gold to The Light and you may receive his blessing.");
    case 8:
        return translate("Elemental resistances max out at +4, granting you immunity to an element.");
    case 9:
        return translate("It's possible to steal an item from the shop and escape the level before being noticed.");
    case 10:
        return translate("While The Deranged will accept any item as sacrifice, be wary of his \"rewards\"");
    case 11:
        return translate("Hold jump while bouncing off an enemy's head to reach greater heights.");
    case 12:
        return translate("Defeating the boss of a level will instantly grant you a full level.");
    case 13:
        return translate("While spikes are a lethal threat, they can also be used against most enemies.");
    case 14:
        return translate("Each class has strengths and weaknesses. Find the one that matches your playstyle.");
    case 15:
        return translate("The Shackled's shrine can be used to identify cursed items.");
    case 16:
        return translate("Sit at campfires inbetween levels to regain your health.");
    case 17:
        return translate("The Bloody accepts sacrifices of blood in exchange for greater power.");
    case 18:
        return translate("Drop unwanted scrolls or books while sitting at a campfire for extra healing.");
    case 19:
        return translate("Combine an identified poison potion with your weapon to envenom it.");
    case 20:
        return translate("Combine a bomb with an arrow to craft an explosive arrow.");
    case 21:
        return translate("Water is a natural counter to fire.");
    default:
        return "";
    }
}

std::uint8_t gameOverDimAlpha(int32_t victoryCountdown)
{
    // The factor is slightly above 0.75, so products land just over the round value: 240 gives a
    // tiny negative difference that truncates to 0, and 120 gives 89, not 90. The clamp keeps
    // countdowns outside the usual range within a byte before the conversion.
    const float alpha = std::trunc(180.0f - static_cast<float>(victoryCountdown) * 0.75000006f);
    return static_cast<std::uint8_t>(std::clamp(alpha, 0.0f, 255.0f));
}

void stepGameOverTimeline(TimedTween& title, TimedTween& tip, ProgressionGui& banner, int32_t pointsBefore)
{
    // At most one of the two tweens advances per call, so the tip does not start moving until a
    // call that finds the title no longer running.
    if (title.isRunning()) {
        // The bar waits at the points held before the run until the title and the tip are in.
        banner.startBanner(pointsBefore);
        title.advance(1.0f);
    } else if (tip.isRunning()) {
        tip.advance(1.0f);
    }
    // Tested after the advance above, so the banner can take its first step in the same call that
    // ends the tip.
    if (tip.hasEnded())
        banner.stepBanner();
}

GameOverAction gameOverAction(const GameOverProgress& progress)
{
    const bool complete = progress.tipEnded && progress.bannerPhase >= 4 && progress.everyMenuConfirmed;
    // The fadeOut test makes the start a single event: once the caller has set the flag, this
    // branch is closed and only the end of the fade counts, whatever the menus do afterwards.
    if (complete && !progress.fadeOut)
        return GameOverAction::START_FADE_OUT;
    if (progress.fadeOut && progress.fadeOutEnded)
        return GameOverAction::FINISH_RUN;
    return GameOverAction::NONE;
}

ProgressionGui& Client::progressionGui()
{
    // The banner belongs to the unlocks menu, so stepping and drawing here work on the same object
    // that the menu holds.
    return unlocksMenu().gui;
}

void Client::stepGameOverScreen()
{
    if (!gameEngine)
        return;
    GameEngine& engine = *gameEngine;
    ProgressionGui& banner = progressionGui();
    // Runs before the networked check, so the title, tip and banner move in networked games as
    // well.
    stepGameOverTimeline(gameOverTween1, gameOverTween2, banner, engine.pointsBefore);

    // A networked game's server ends the run; a local one ends when every player has confirmed.
    if (engine.networked)
        return;
    GameOverProgress progress;
    progress.tipEnded = gameOverTween2.hasEnded();
    progress.bannerPhase = banner.bannerPhase;
    // Starts true and is only ever lowered, so a single unconfirmed player holds the run back,
    // while a visit that finds no player leaves it true.
    progress.everyMenuConfirmed = true;
    engine.forEachPlayer([&](unsigned slot, std::shared_ptr<Player>) {
        // A slot beyond the list or without a menu counts as not confirmed.
        const PlayerMenu* menu = slot < engine.playerMenus.size() ? engine.playerMenus[slot].get() : nullptr;
        if (!menu || menu->endState != END_LEAVING_GAME_OVER)
            progress.everyMenuConfirmed = false;
        return true;
    });
    progress.fadeOut = engine.fadeOut;
    progress.fadeOutEnded = engine.fadeOutRecord.hasEnded();
    switch (gameOverAction(progress)) {
    case GameOverAction::START_FADE_OUT:
        // The progress was gathered before this change, so the run cannot finish in the step that
        // starts the fade. The record is rewound so that the fade begins at its start; nothing in
        // this function advances it.
        engine.fadeOut = true;
        engine.fadeOutRecord.time = 0.0f;
        // The menus sink out of sight and the heads-up panels stay hidden until the next run resets them.
        engine.forEachPlayer([&](unsigned slot, std::shared_ptr<Player>) {
            if (slot < engine.playerMenus.size() && engine.playerMenus[slot])
                engine.playerMenus[slot]->leaveGameOverScreen();
            return true;
        });
        break;
    case GameOverAction::FINISH_RUN:
        engine.runFinished = true;
        break;
    case GameOverAction::NONE:
        break;
    }
}

namespace {

void coverGuiView(sf::RenderTarget& target, const sf::View& view, sf::Color color)
{
    sf::RectangleShape cover(view.getSize());
    // The rectangle starts at the origin, so it fills a view whose top left corner is at 0, 0.
    cover.setPosition(0.0f, 0.0f);
    cover.setFillColor(color);
    target.draw(cover);
}

// A line of the screen at half scale, its left edge a quarter of its unscaled width left of x.
void drawCentredLine(sf::RenderTarget& target, const sf::Font& font, const std::string& text, unsigned size, float x,
    float top, sf::Color colour)
{
    // The translated text is UTF-8; handing the std::string over directly would convert it by the
    // locale and garble non-ASCII letters.
    sf::Text line(sf::String::fromUtf8(text.begin(), text.end()), font, size);
    line.setScale(0.5f, 0.5f);
    line.setFillColor(colour);
    // Local bounds ignore the scale. A width of 200 is drawn 100 wide, so moving left by 200 / 4 =
    // 50 centres the line on x.
    const float width = line.getLocalBounds().width;
    line.setPosition(x - width / 4.0f, top);
    target.draw(line);
}

} // namespace

void Client::drawGameOverGui(sf::RenderTarget& target)
{
    if (!gameEngine)
        return;
    GameEngine& engine = *gameEngine;

    // A run that has ended cannot be resumed: its save goes on the screen's first frame.
    std::string& saveName = engine.currentSave.fullFileName;
    if (!saveName.empty()) {
        std::error_code error;
        // The error_code overload reports failure without throwing. It also returns false when the
        // file does not exist, so that case is logged too.
        if (!std::filesystem::remove(saveName, error)) {
            LOG(L_ERROR) << "Client::drawGameOverGui"
                         << ": failed to delete the game's save data!";
        }
        // saveName refers to the engine's own string. Clearing it even after a failure limits the
        // deletion to one attempt instead of one per frame.
        saveName.clear();
    }

    const sf::View& view = target.getView();
    const sf::Vector2f size = view.getSize();
    const float cx = view.getCenter().x;
    coverGuiView(target, view, sf::Color(0, 0, 0, gameOverDimAlpha(engine.victoryCountdown)));

    if (const sf::Font* font = ResourceManager::getDefaultFont()) {
        const float titleAlpha = std::trunc(gameOverTween1.time / gameOverTween1.duration * 255.0f);
        // A tween value of 0 puts the line at -50, above the view; a value of 1 puts it 120 above
        // the middle, which is 60 in a view 360 high.
        const float titleTop = gameOverTween1.getValue() * (size.y / 2.0f - 70.0f) - 50.0f;
        drawCentredLine(target, *font, translateInContext("Game-over screen", "Game Over"), 32, cx, titleTop,
            sf::Color(255, 255, 255, static_cast<sf::Uint8>(std::clamp(titleAlpha, 0.0f, 255.0f))));

        const std::string tip = gameOverTip(gameOverTipIndex(Stats::getInteger("deaths")));
        const auto tipAlpha = static_cast<int64_t>(std::trunc(gameOverTween2.getValue() * 255.0f));
        drawCentredLine(target, *font, tip, 16, cx, size.y / 2.0f - 100.0f,
            sf::Color(255, 255, 255, static_cast<sf::Uint8>(tipAlpha & 0xff)));
    }

    // Drawn after the title and tip, so it hides them too, while the unlocks below still appear on
    // top of the black.
    if (engine.victoryRecorded)
        coverGuiView(target, view, sf::Color(0, 0, 0, 255));

    // The unlocks over the screen wait while the credits roll or a menu covers it.
    const bool creditsRolling = creditsActive() && !credits->finished;
    const bool optionsOpen = optionsMenu && optionsMenu->menu.isOpen();
    if (!creditsRolling && !unlocksMenu().isOpen() && !optionsOpen)
        progressionGui().drawNewUnlocks(target, view.getCenter());
}
