#pragma once

// The pieces of a player menu's end-of-run screen that need no window: what the screen shows in each state, the
// card's texts, how a long line is squeezed and how far a line has been typed. PlayerMenu::drawGameOver draws
// with them.

#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <string>

class PlayerMenu;

// What the end-of-run screen of a menu shows this frame (the font aside).
struct GameOverScreenParts {
    // The game-over card with the cause of death and the killer's icon: states 3 and 4 of a lost run.
    bool card = false;
    // The class's death count and the deaths to the killer under the icon: on the card of a menu this process
    // drives.
    bool deathCounts = false;
    // "Ready" over the card: the player has confirmed and the card is waiting to go down.
    bool ready = false;
    // The pulsing "Press Start" under the menu or the card: states 1 and 3 of a menu this process drives.
    bool prompt = false;
};
GameOverScreenParts gameOverScreenParts(const PlayerMenu& menu, bool remote);

// The class names the card shows (translated): Knight, Rogue, Mage, Wildling and Houndmaster for 0 to 4; ""
// for any other class.
std::string gameOverClassName(int32_t playerClass);
// What killed a character that no creature killed, by the damage type of the killing blow (translated): fire
// "Burned", cold "Frozen", poison "Poisoned", electric "Electrocuted", acid "Corroded", anything else
// "Mysteriously Died".
std::string gameOverCauseOfDeath(int32_t damageType);

// The killer type a character has when no creature killed it.
inline constexpr int32_t NO_KILLER = 126;

// The card's texts for a character: the cause line, "N Deaths as a <class>" and, when a creature killed it,
// "M Deaths to <creature>" (empty otherwise). N is the lifetime statistic "<class of the player>_deaths", at
// least 1; M the lifetime deaths to that creature's identifier (0 when it has none).
struct GameOverCardTexts {
    std::string cause;
    std::string classDeaths;
    std::string killerDeaths;
};
GameOverCardTexts gameOverCardTexts(
    int32_t playerClass, int32_t characterClass, int32_t killerType, int32_t damageType);

// The scale of a card line of this unscaled width: half size, squeezed horizontally so that no line is wider
// than 50 pixels.
sf::Vector2f gameOverLineScale(float unscaledWidth);

// The part of a UTF-8 text that typing has reached at progress 0 to 1: the first floor(length x progress)
// bytes, cut back to the last whole character.
std::string typedPrefix(const std::string& text, float progress);
