// The emote wheel around a player and the emote bubble above its head, both drawn in the world view.
//
// The player keeps the wheel's state: emoteWheelOpen, emoteWheelAlpha (the wheel's opening scale, 0 to 1),
// emoteHighlight (how far the chosen group has fanned out, 0 to 1), emoteSelection (the chosen group, -1 none),
// emoteHover (the direction pointed at, -1 none), and for the bubble emoteId and its countdown emoteTimer.
#include "ui/PlayerMenu.h"

#include "base/Random.h"
#include "game/PlayerMenus.h"
#include "input/Input.h"
#include "input/InputBind.h"
#include "input/InputGlyph.h"
#include "player/Player.h"
#include "resources/ResourceManager.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <algorithm>
#include <array>

namespace {

// The wheel's directions in index order: right, up, left, down (y grows downwards).
const std::array<sf::Vector2f, 4> DIRECTIONS { { { 1.0f, 0.0f }, { 0.0f, -1.0f }, { -1.0f, 0.0f }, { 0.0f, 1.0f } } };
constexpr std::array<int, 4> DIRECTION_ACTIONS { ACTION_RIGHT, ACTION_UP, ACTION_LEFT, ACTION_DOWN };

constexpr int opposite(int direction)
{
    return (direction + 2) % 4;
}

std::uint8_t alphaOf(float value)
{
    return static_cast<std::uint8_t>(std::clamp(value, 0.0f, 255.0f));
}

// Draws a controller glyph centred on its anchor.
void drawGlyph(sf::RenderTarget& target, const InputGlyph& glyph, sf::Vector2f at, sf::Color colour)
{
    sf::Texture* sheet = ResourceManager::getTexture(glyph.getSheet());
    if (!sheet)
        return;
    sf::Sprite icon(*sheet, glyph.frameRect(sheet->getSize()));
    const auto half = static_cast<float>(glyph.getFrameSize()) * 0.5f;
    icon.setOrigin(half, half);
    icon.setScale(glyph.getScale());
    icon.setColor(colour);
    icon.setPosition(at);
    target.draw(icon);
}

void drawCentred(sf::RenderTarget& target, Sprite& sprite, sf::Vector2f at, sf::Color colour)
{
    sprite.setPosition(at);
    sprite.setColor(colour.r, colour.g, colour.b);
    sprite.setAlpha(colour.a);
    sprite.draw(target);
}

} // namespace

int PlayerMenu::emoteWheelFrame(int group, int direction)
{
    if (group < 0 || group > 3 || direction < 0 || direction > 3 || direction == opposite(group))
        return -1;
    // Down does not follow the 3 x group + direction rule: its emote takes the cell the missing direction left.
    static constexpr std::array<int, 4> DOWN { 2, -1, 6, 10 };
    if (direction == 3)
        return DOWN[static_cast<std::size_t>(group)];
    return 3 * group + direction;
}

PlayerMenu::EmoteBubbleLook PlayerMenu::emoteBubbleLook(int32_t timer, bool die)
{
    EmoteBubbleLook look;
    const float t = static_cast<float>(timer);
    const float length = die ? 300.0f : 200.0f;
    const float iconStart = die ? 285.0f : 185.0f;
    // The icon waits until the bubble is up, then fades in over 12 steps; both fade out over the last 12.
    if (iconStart - t < 12.0f) {
        look.iconAlpha = std::max((iconStart - t) / 12.0f, 0.0f);
    } else if (t < 12.0f) {
        look.iconAlpha = t / 12.0f;
        look.bubbleAlpha = t / 12.0f;
    }
    // The bubble fades in while rising 10 pixels.
    if (length - t < 12.0f) {
        look.bubbleAlpha = (length - t) / 12.0f;
        look.rise = (1.0f - look.bubbleAlpha) * 10.0f;
    }
    look.dieRolling = die && timer > 180;
    return look;
}

const InputGlyph* PlayerMenu::emoteDirectionGlyph(Input& input, int controllerSlot, int direction)
{
    if (direction < 0 || direction > 3)
        return nullptr;
    return input.getControllerButtonSprite(
        controllerSlot, DIRECTION_ACTIONS[static_cast<std::size_t>(direction)], false);
}

void PlayerMenu::drawEmoteWheel(sf::RenderTarget& target, Input& input, int controllerSlot)
{
    if (!player || !player->emoteWheelOpen)
        return;
    const float scale = player->emoteWheelAlpha;
    const float extension = player->emoteHighlight;
    const float radius = scale * 20.0f;
    const float reach = extension * 18.0f;
    const int group = player->emoteSelection;
    const int hover = player->emoteHover;
    const sf::Vector2f centre(player->x + player->width * 0.5f, player->y + player->height * 0.5f);
    const sf::Color dim(120, 120, 120, 20);
    const sf::Color middle(200, 200, 200, alphaOf(scale * 150.0f));
    const sf::Color full(255, 255, 255, alphaOf(scale * 255.0f));
    const float unfold = 1.0f - extension;

    Sprite emotes("gui/emotes/emotes.png", 16, 16, -1, 0, 0.0f, 0.0f, false, false);
    for (int i = 0; i < 4; ++i) {
        const sf::Vector2f way = DIRECTIONS[static_cast<std::size_t>(i)];
        const sf::Vector2f ring = centre + radius * way;
        // The direction's glyph: the chosen group's moves out with the selection.
        if (const InputGlyph* glyph = emoteDirectionGlyph(input, controllerSlot, i)) {
            sf::Color colour = i == hover ? full : middle;
            if (group >= 0 && i != group)
                colour = dim;
            drawGlyph(target, *glyph, i == group ? ring + reach * way : ring, colour);
        }
        // The group's three emotes lie along its axis while nothing is chosen and fan out as the selection extends.
        for (int j = 0; j < 4; ++j) {
            const int frame = emoteWheelFrame(i, j);
            if (frame < 0)
                continue;
            const float r = i == group ? reach + 15.0f : 15.0f;
            sf::Vector2f offset = r * DIRECTIONS[static_cast<std::size_t>(j)];
            if (i == 1 || i == 3)
                offset.y += unfold * (r * way.y - offset.y);
            else
                offset.x += unfold * (r * way.x - offset.x);
            sf::Color colour = i == hover ? full : middle;
            if (group >= 0) {
                if (i == group) {
                    colour = j == hover ? full : middle;
                } else {
                    colour = middle;
                    colour.a = alphaOf(unfold * 255.0f);
                }
            }
            emotes.setFrame(frame);
            drawCentred(target, emotes, ring + offset, colour);
        }
    }
    // The second choice: the glyphs of the directions the chosen group offers, around it.
    if (group >= 0 && group < 4) {
        const sf::Vector2f ring = centre + radius * DIRECTIONS[static_cast<std::size_t>(group)];
        for (int j = 0; j < 4; ++j) {
            if (j == group || j == opposite(group))
                continue;
            if (const InputGlyph* glyph = emoteDirectionGlyph(input, controllerSlot, j))
                drawGlyph(
                    target, *glyph, ring + reach * DIRECTIONS[static_cast<std::size_t>(j)], j == hover ? full : middle);
        }
    }
}

void PlayerMenu::drawEmoteBubble(sf::RenderTarget& target)
{
    if (!player || player->emoteTimer <= 0)
        return;
    const int32_t id = player->emoteId;
    const bool die = id >= Player::EMOTE_RANDOM_FIRST;
    const EmoteBubbleLook look = emoteBubbleLook(player->emoteTimer, die);
    sf::Vector2f at(player->x + player->width * 0.5f, player->y + look.rise - 15.0f);
    if (player->crouching)
        at.y += 4.0f;
    Sprite bubble("gui/emotes/emotes_bg.png", 0, 0, 1, 0, 0.0f, 0.0f, false, false);
    drawCentred(target, bubble, at, sf::Color(255, 255, 255, alphaOf(look.bubbleAlpha * 255.0f)));

    const sf::Color iconColour(255, 255, 255, alphaOf(look.iconAlpha * 255.0f));
    if (!die) {
        Sprite icon("gui/emotes/emotes.png", 16, 16, -1, 0, 0.0f, 0.0f, false, false);
        icon.setFrame(id);
        drawCentred(target, icon, at, iconColour);
        return;
    }
    Sprite dice("gui/emotes/dice.png", 16, 16, -1, 0, 0.0f, 0.0f, false, false);
    if (look.dieRolling) {
        // The die tumbles: a random face, shaken by a pixel each way and lifted by up to one.
        dice.setFrame(((stepRandom % 6) + 6) % 6);
        at.x += static_cast<float>(randomIntInRange(-1, 1));
        at.y -= randomFloat();
    } else {
        dice.setFrame(id - Player::EMOTE_RANDOM_FIRST);
    }
    drawCentred(target, dice, at, iconColour);
}

void drawPlayerMenusInWorld(
    const std::vector<std::shared_ptr<PlayerMenu>>& menus, sf::RenderTarget& target, Input& input, bool networked)
{
    for (const auto& menu : menus) {
        if (!menu)
            continue;
        menu->drawSwapIndicator(target);
        menu->drawEmoteBubble(target);
        menu->drawEmoteWheel(target, input, networked ? 0 : menu->playerIndex);
    }
}
