// The end-of-run screen of a player menu: the game-over card that rises in the player's column once the menu has
// been closed after a death, with the cause of death, the killer's icon fading in and the lifetime death counts
// typed in line by line; "Ready" over it once the player confirms; and the pulsing "Press Start" under the menu
// and the card.
#include "ui/PlayerMenuGameOverCard.h"

#include "ui/PlayerMenu.h"

#include "base/Translation.h"
#include "entity/DamageInfo.h"
#include "entity/Entity.h"
#include "entity/EntityType.h"
#include "input/Input.h"
#include "input/InputBind.h"
#include "input/InputGlyph.h"
#include "level/Level.h"
#include "player/Player.h"
#include "player/PlayerAppearance.h"
#include "progression/Stats.h"
#include "resources/ResourceManager.h"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <algorithm>
#include <cmath>

namespace {

const char* const CONTEXT = "Game over menu";
// The widest a card line may be, in pixels.
constexpr float LINE_WIDTH = 50.0f;

// A line of the card at half size: its left edge so that the whole line is centred on centreX, whatever part
// of it is typed so far.
sf::Text cardLine(const sf::Font& font, const std::string& whole, float centreX, float top)
{
    sf::Text line(sf::String::fromUtf8(whole.begin(), whole.end()), font, 16);
    const sf::FloatRect bounds = line.getLocalBounds();
    const sf::Vector2f scale = gameOverLineScale(bounds.width);
    line.setScale(scale);
    line.setPosition(std::round(centreX - (bounds.left + bounds.width * 0.5f) * scale.x), top);
    return line;
}

sf::Text plainLine(const sf::Font& font, const std::string& text, float x, float y, sf::Color colour)
{
    sf::Text line(sf::String::fromUtf8(text.begin(), text.end()), font, 16);
    line.setScale(0.5f, 0.5f);
    line.setPosition(x, y);
    line.setFillColor(colour);
    return line;
}

std::uint8_t alphaOf(float value)
{
    return static_cast<std::uint8_t>(std::clamp(value, 0.0f, 255.0f));
}

} // namespace

GameOverScreenParts gameOverScreenParts(const PlayerMenu& menu, bool remote)
{
    GameOverScreenParts parts;
    const bool cardStates = menu.endState == END_GAME_OVER || menu.endState == END_LEAVING_GAME_OVER;
    const bool won = menu.player && menu.player->level && menu.player->level->victory;
    parts.card = cardStates && !won;
    parts.deathCounts = parts.card && !remote;
    parts.ready = parts.card && menu.endState == END_LEAVING_GAME_OVER && !menu.closing;
    parts.prompt = !remote && (menu.endState == END_MENU_SHOWN || menu.endState == END_GAME_OVER);
    return parts;
}

std::string gameOverClassName(int32_t playerClass)
{
    switch (playerClass) {
    case CLASS_KNIGHT:
        return translateInContext("Game over menu", "Knight");
    case CLASS_ROGUE:
        return translateInContext("Game over menu", "Rogue");
    case CLASS_MAGE:
        return translateInContext("Game over menu", "Mage");
    case CLASS_WILDLING:
        return translateInContext("Game over menu", "Wildling");
    case CLASS_RANGER:
        return translateInContext("Game over menu", "Houndmaster");
    default:
        return "";
    }
}

std::string gameOverCauseOfDeath(int32_t damageType)
{
    switch (static_cast<DamageType>(damageType)) {
    case DamageType::FIRE:
        return translateInContext("Game over menu", "Burned");
    case DamageType::COLD:
        return translateInContext("Game over menu", "Frozen");
    case DamageType::POISON:
        return translateInContext("Game over menu", "Poisoned");
    case DamageType::ELECTRIC:
        return translateInContext("Game over menu", "Electrocuted");
    case DamageType::ACID:
        return translateInContext("Game over menu", "Corroded");
    default:
        return translateInContext("Game over menu", "Mysteriously Died");
    }
}

GameOverCardTexts gameOverCardTexts(int32_t playerClass, int32_t characterClass, int32_t killerType, int32_t damageType)
{
    GameOverCardTexts texts;
    // The class the player has now (a skeleton's deaths are its own), at least the death that ended this run.
    const int32_t classDeaths
        = std::max(1, Stats::getInteger(getPlayerClassName(static_cast<PlayerClass>(playerClass)) + "_deaths"));
    // The counts agree with their number in every language, through the catalogue's plural forms.
    texts.classDeaths = formatText(
        translatePluralInContext("Game over menu", "{1} Death as a {2}", "{1} Deaths as a {2}", classDeaths),
        { std::to_string(classDeaths), gameOverClassName(characterClass) });
    if (killerType == NO_KILLER) {
        texts.cause = gameOverCauseOfDeath(damageType);
        return texts;
    }
    const std::string killer = entityTypeDisplayName(killerType);
    texts.cause = formatText(translateInContext("Game over menu", "Died to {1}"), { killer });
    // An identifier the statistics do not know (or a killer without one) counts as no deaths.
    const int32_t killerDeaths = Stats::getDeathsTo(entityTypeIdentifier(killerType));
    texts.killerDeaths = formatText(
        translatePluralInContext("Game over menu", "{1} Death to {2}", "{1} Deaths to {2}", killerDeaths),
        { std::to_string(killerDeaths), killer });
    return texts;
}

sf::Vector2f gameOverLineScale(float unscaledWidth)
{
    if (unscaledWidth > LINE_WIDTH * 2.0f)
        return { LINE_WIDTH / unscaledWidth, 0.5f };
    return { 0.5f, 0.5f };
}

std::string typedPrefix(const std::string& text, float progress)
{
    const float reached = std::clamp(progress, 0.0f, 1.0f) * static_cast<float>(text.size());
    std::size_t length = std::min(text.size(), static_cast<std::size_t>(std::floor(reached)));
    // A character's continuation bytes (10xxxxxx) never start the cut-off part: half a character would show as
    // a broken glyph.
    while (length > 0 && length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    return text.substr(0, length);
}

void PlayerMenu::revealText(sf::Text& text, int32_t start, int32_t end, const std::string& string) const
{
    // A card the player has confirmed stops counting its ticks as it sinks: its lines are shown whole, not cut
    // where the typing had got to.
    const float d = endState == END_LEAVING_GAME_OVER
        ? 1.0f
        : static_cast<float>(endTicks - start) / static_cast<float>(end - start);
    const int red = std::clamp(255 - static_cast<int>(27.5f * d), 200, 255);
    const int greyBlue = std::clamp(170 + static_cast<int>(30.0f * d), 170, 200);
    const float shown = std::clamp(d, 0.0f, 1.0f);
    text.setFillColor(sf::Color(static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(greyBlue),
        static_cast<std::uint8_t>(greyBlue), alphaOf(shown * 255.0f)));
    const std::string typed = d < 1.0f ? typedPrefix(string, shown) : string;
    text.setString(sf::String::fromUtf8(typed.begin(), typed.end()));
}

void PlayerMenu::drawGameOver(float x, float y, sf::RenderTarget& target, bool remote)
{
    const GameOverScreenParts parts = gameOverScreenParts(*this, remote);
    const sf::Font* font = ResourceManager::getDefaultFont();

    if (parts.card && player) {
        const Player& character = characterPlayer ? *characterPlayer : *player;
        const float top = y - 21.0f;
        gameOverStatsSprite.setPosition(x, top);
        gameOverStatsSprite.draw(target);

        // The cause is that of the fall that ended the run: the player's present form (a skeleton's own), which is
        // also the form whose cause every other screen is sent; the class is the character's.
        const int32_t killerType = player->lastDamageSourceType;
        const GameOverCardTexts texts
            = gameOverCardTexts(player->playerClass, character.playerClass, killerType, player->lastDamageType);
        if (killerType == NO_KILLER) {
            if (!killerIcon)
                killerIcon = std::make_unique<Sprite>(character.deadSprite);
        } else {
            // A killer picked in the debug window replaces the icon once; otherwise the first one stays.
            if (debugKillerType >= 0 && debugKillerChanged) {
                killerIcon = Entity::createIconSprite(static_cast<EntityType>(debugKillerType));
                debugKillerChanged = false;
            }
            if (!killerIcon)
                killerIcon = Entity::createIconSprite(static_cast<EntityType>(killerType));
        }

        // The icon fades in from step 30 to step 90 of the card.
        const float iconShown = std::min(1.0f, std::max(0.0f, static_cast<float>(endTicks - 30) / 60.0f));
        killerIcon->setPosition(x + 68.0f, top + 45.0f);
        killerIcon->setAlpha(alphaOf(iconShown * 255.0f));
        killerIcon->draw(target);

        if (font) {
            const float centre = x + 67.0f;
            const auto typeOut = [&](const std::string& whole, float lineTop, int32_t start, int32_t end) {
                sf::Text line = cardLine(*font, whole, centre, lineTop);
                revealText(line, start, end, whole);
                target.draw(line);
            };
            typeOut(texts.cause, top + 5.0f, 0, 30);
            if (parts.deathCounts) {
                typeOut(texts.classDeaths, top + 74.0f, 35, 60);
                if (!texts.killerDeaths.empty())
                    typeOut(texts.killerDeaths, top + 84.0f, 60, 90);
            }
            if (parts.ready)
                target.draw(plainLine(*font, translateInContext("Game over menu", "Ready"), x + 56.0f, top - 12.0f,
                    sf::Color(200, 200, 200, 255)));
        }
    }

    // The prompt: a light copy and a dark one a little up and left trade strength, so that it pulses. Left of
    // it the glyph of the player-menu control ("Start" on a pad, the bound key on a keyboard) that answers it.
    if (parts.prompt && font) {
        const float c = std::cos(static_cast<float>(stepCount) / 30.0f);
        // While the player looks through the open menu once more, the prompt stands in the panel's row of equip
        // slots, which an ended run leaves empty, instead of over the inventory's last row.
        const float promptY = endState == END_MENU_SHOWN && openness > 0.0f ? panelY + 18.0f : y + 79.0f;
        const InputGlyph* glyph = input ? input->getControllerButtonSprite(networked ? 0 : playerIndex,
                                              ACTION_PLAYER_MENU, false)
                                        : nullptr;
        if (sf::Texture* sheet = glyph ? ResourceManager::getTexture(glyph->getSheet()) : nullptr) {
            sf::Sprite icon(*sheet, glyph->frameRect(sheet->getSize()));
            const auto half = static_cast<float>(glyph->getFrameSize()) * 0.5f;
            icon.setOrigin(half, half);
            icon.setScale(glyph->getScale());
            icon.setColor(sf::Color(255, 255, 255, alphaOf(127.5f + (c + 1.0f) * 63.75f)));
            icon.setPosition(x + 30.0f, promptY + 5.0f);
            target.draw(icon);
        }
        const std::string prompt = translateInContext("Game over menu", "Press Start");
        target.draw(
            plainLine(*font, prompt, x + 40.0f, promptY, sf::Color(255, 255, 255, alphaOf((c + 1.0f) * 127.5f))));
        target.draw(plainLine(
            *font, prompt, x + 39.0f, promptY - 3.0f, sf::Color(10, 10, 10, alphaOf(127.5f - c * 127.5f))));
    }
}
