// Drawing the options menu: the backdrop and fades, the page titles, the widgets, the bind glyphs and the
// input layer's messages on the controls page.
#include "ui/ConfigGui.h"

#include "base/Translation.h"
#include "input/Input.h"
#include "resources/ResourceManager.h"
#include "ui/WidgetButton.h"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Text.hpp>

#include <algorithm>
#include <cmath>

// Centres the title on the view and fades it with drawAlpha, so draw has to set that first.
// Without a default font there is no title.
void ConfigGui::drawTitle(sf::RenderTarget& target, const std::string& title, float y)
{
    const sf::Font* font = ResourceManager::getDefaultFont();
    if (!font)
        return;
    sf::Text text = GuiDraw::makeText(font, title);
    text.setPosition(std::round(view.getCenter().x - GuiDraw::textWidth(text) / 4.0f), std::round(y));
    text.setFillColor(sf::Color(230, 230, 230, GuiDraw::alphaByte(drawAlpha)));
    text.setOutlineColor(sf::Color(0, 0, 0, GuiDraw::alphaByte(drawAlpha)));
    target.draw(text);
}

void ConfigGui::draw(sf::RenderTarget& target, bool paused)
{
    // The delays count down from 10: openDelay 7 gives 0.3 on the way in, closeDelay 7 gives 0.7
    // on the way out.
    float alpha = 1.0f;
    if (openDelay > 0)
        alpha = 1.0f - 0.1f * static_cast<float>(openDelay);
    else if (closeDelay > 0)
        alpha = 0.1f * static_cast<float>(closeDelay);

    target.setView(view);
    sf::RectangleShape backdrop(view.getSize());
    backdrop.setPosition(view.getCenter() - view.getSize() / 2.0f);
    backdrop.setFillColor(sf::Color(16, 17, 40, GuiDraw::alphaByte(alpha, 190.0f)));
    target.draw(backdrop);

    // The backdrop is already drawn, so a page change fades the titles, widgets and cursor over a
    // steady background. While the menu closes, the page fade is left out.
    if (closeDelay == 0)
        alpha = std::min(alpha, 1.0f - 0.1f * static_cast<float>(pageDelay));
    alpha = std::max(alpha, 0.0f);
    // The square root makes a title slide fastest at the start of a fade: at alpha 0.25 it has
    // already covered half its way.
    const float titleOffset = std::sqrt(alpha);
    drawAlpha = alpha;
    cursor.alpha = alpha;
    cursor.selectSprite.setAlpha(GuiDraw::alphaByte(alpha));
    cursor.confirmSprite.setAlpha(GuiDraw::alphaByte(alpha));

    const bool windowShown = page == 0 && exitWindow && !exitWindow->hidden;
    if (windowShown)
        drawTitle(target, translate("Really Exit?"), 62.0f);
    else if (page == 0 && paused)
        drawTitle(target, translate("PAUSED"), 26.0f + 36.0f * titleOffset);
    else if (page == 2)
        drawTitle(target, translate("OPTIONS"), 36.0f * titleOffset - 16.0f);
    else if (page == 1)
        drawTitle(target,
            formatText(
                translateInContext("Player 1 Controls", "Player {1} Controls"), { std::to_string(controlsPlayer + 1) }),
            36.0f * titleOffset - 32.0f);

    if (windowShown) {
        exitWindow->draw(target);
        exitWindow->alpha = alpha;
        for (auto& child : exitWindow->children)
            child->alpha = alpha;
    } else {
        std::vector<std::unique_ptr<GuiElement>>* list = page == 0 ? &mainButtons
            : page == 1                                            ? &controlsWidgets
            : page == 2                                            ? &settingsWidgets
                                                                   : nullptr;
        if (list) {
            for (auto& widget : *list) {
                widget->alpha = alpha;
                widget->draw(target);
            }
        }
    }

    if (page == 1) {
        const InputController& ctrl = controlsController();
        for (size_t k = 0; k < bindButtons.size(); ++k) {
            const GuiButton& button = *bindButtons[k];
            // Two buttons belong to each action: k = 5 is action 2, slot 1.
            const int action = static_cast<int>(k / 2);
            // An enabled player's action shows its glyph once it is marked as bound, so the glyph
            // disappears while that action is being rebound. A disabled player's glyphs are drawn
            // whatever the marks say.
            if (button.hidden || !(!ctrl.enabled || ctrl.boundActions.test(action)))
                continue;
            const InputGlyph* glyph = input->getControllerButtonSprite(controlsPlayer, action, k % 2 == 1);
            if (!glyph)
                continue;
            // The scaled frame height is needed to centre the glyph vertically on its button; it
            // stands 20 units to the right of the button's edge.
            const float size = static_cast<float>(glyph->getFrameSize()) * glyph->getScale().y;
            glyph->draw(target,
                { static_cast<float>(button.x + button.width + 20),
                    static_cast<float>(button.y) + static_cast<float>(button.height) / 2.0f - size / 2.0f });
        }
    }

    // Page 3 shows the application object's cards, which the menu's cursor does not select.
    if (page != 3)
        cursor.draw(target);

    const sf::Font* font = ResourceManager::getDefaultFont();
    if (page == 1 && font) {
        for (size_t i = 0; i < input->debugBindingLines.size(); ++i) {
            sf::Text line(input->debugBindingLines[i], *font, 8);
            line.setScale(0.75f, 0.75f);
            line.setFillColor(sf::Color::Green);
            const float y = 5.0f + 7.0f * static_cast<float>(i);
            line.setPosition(5.0f, y);
            // Measured after the scale and position are set, so the shade fits the text as drawn.
            // The shade goes first or it would cover the line. Lines are 7 units apart: the third
            // starts at y = 19.
            const sf::FloatRect bounds = line.getGlobalBounds();
            sf::RectangleShape shade({ bounds.width, bounds.height + 3.0f });
            shade.setPosition(5.0f, y);
            shade.setFillColor(sf::Color::Black);
            target.draw(shade);
            target.draw(line);
        }
    }
}
