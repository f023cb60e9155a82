// The player menu's panel under its heads-up panel, and in it the character-creation panel: the class with its
// sliding icon and arrows, the four colour previews, the grid of backgrounds and the description of the
// background chosen or under the cursor.
#include "ui/PlayerMenu.h"

#include "base/TextUtil.h"
#include "base/Translation.h"
#include "character/CharacterBackground.h"
#include "player/PlayerClass.h"
#include "resources/ResourceManager.h"
#include "ui/WidgetText.h"

#include <SFML/Graphics/CircleShape.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Text.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace {

// Renders the creation panel afresh each frame from the menu's cursor, indices and tick counters,
// which the drawing reads but does not advance. drawMenu places and fades the backdrop, then
// passes its top left corner to drawCharacterCreation, which sets out everything by fixed offsets
// from it. The cursor's row links the parts: 0 is the class, 1 the colours, 2 to 6 the grid, and
// highlights and text follow from it. Sprites are shared and re-posed before each draw. The
// description box is the one piece kept between frames, and descriptionDirty has it rebuilt.
constexpr float PI = 3.14159265f;

void fillRect(sf::RenderTarget& target, float x, float y, float w, float h, sf::Color colour)
{
    sf::RectangleShape rect(sf::Vector2f(w, h));
    rect.setPosition(x, y);
    rect.setFillColor(colour);
    target.draw(rect);
}

// Sets position, tint and alpha on every call because the sprites are reused: one icon sprite
// serves the whole grid, so anything left unset would carry over from the cell drawn before.
void drawTinted(Sprite& sprite, float x, float y, sf::Color colour, sf::RenderTarget& target)
{
    sprite.setPosition(x, y);
    sprite.setColor(colour.r, colour.g, colour.b);
    sprite.setAlpha(colour.a);
    sprite.draw(target);
}

} // namespace

// Off the colour row the result is -1, which matches no preview in the drawing loop, so nothing
// there is lit as hovered.
std::int32_t PlayerMenu::hoveredColour() const
{
    if (creationCursor.y != 1)
        return -1;
    return colourOfColumn(creationCursor.x);
}

PlayerMenu::BackgroundText PlayerMenu::backgroundText(std::uint8_t type)
{
    CharacterBackground record(type);
    // The four parts are matched by position, so the pros must stay ahead of the cons:
    // fillDescription prints the third part in green and the fourth in red. Moving out of the
    // record is fine as it dies on return.
    return { std::move(record.name), std::move(record.description), std::move(record.pros), std::move(record.cons) };
}

// Adds its lines to descriptionBox, which must already exist and be empty. Each early return
// leaves the box empty, and this is how an unavailable background keeps its text hidden.
void PlayerMenu::fillDescription()
{
    const bool onGrid = creationCursor.y >= 2 && creationCursor.y <= 6;
    if (!onGrid) {
        // Off the grid the chosen background is described by name and description alone. With no
        // valid choice, such as an index of -1, there is nothing to describe.
        if (backgroundIndex < 0 || static_cast<std::size_t>(backgroundIndex) >= backgrounds.size())
            return;
        const auto& entry = backgrounds[static_cast<std::size_t>(backgroundIndex)];
        if (!entry.second)
            return;
        const BackgroundText text = backgroundText(entry.first);
        descriptionBox->setText(sf::Color(70, 200, 70, 255), 0, text.name);
        descriptionBox->setText(sf::Color::White, 0, text.description);
        return;
    }
    // Inverse of the column and row the grid drawing derives from an index: column 2 in row 3
    // gives (3 - 2) * 5 + 2 = 7. A cell past the last background fails the size check and gets no
    // text.
    const std::int32_t index = (creationCursor.y - 2) * 5 + (creationCursor.x % 5);
    if (index < 0 || static_cast<std::size_t>(index) >= backgrounds.size())
        return;
    const auto& entry = backgrounds[static_cast<std::size_t>(index)];
    if (!entry.second)
        return;
    const BackgroundText text = backgroundText(entry.first);
    descriptionBox->setText(sf::Color(210, 210, 240, 255), 0, text.name);
    descriptionBox->setText(sf::Color(200, 200, 200, 255), 0, text.description);
    for (const std::string& line : text.advantages)
        descriptionBox->setText(sf::Color(60, 205, 60, 255), 0, line);
    for (const std::string& line : text.drawbacks)
        descriptionBox->setText(sf::Color(205, 60, 60, 255), 0, line);
}

void PlayerMenu::drawMenu(sf::RenderTarget& target)
{
    // In both game-over states neither the creation panel nor the in-game menu is drawn.
    if (endState == END_GAME_OVER || endState == END_LEAVING_GAME_OVER)
        return;
    if (creationMode && openness > 0.0f) {
        // The backdrop fades with the slide; the panel stands on the bottom of the view.
        menuBackdropSprite.lazyLoadTexture();
        // A view 270 high with a backdrop frame 250 high would put the top edge at 20.
        const float y = target.getView().getSize().y - static_cast<float>(menuBackdropSprite.getFrameHeight());
        menuBackdropSprite.setColor(255, 255, 255);
        menuBackdropSprite.setAlpha(static_cast<std::uint8_t>(std::clamp(openness, 0.0f, 1.0f) * 255.0f));
        menuBackdropSprite.setPosition(panelX, y);
        menuBackdropSprite.draw(target);
        drawCharacterCreation(panelX, y, target);
    }
    // The tab bar, the pages, the cursor and the button hints of the menu of a running game (PlayerMenuTabs.cpp).
    drawInGameMenu(target);
}

std::string PlayerMenu::creationClassName(std::int32_t playerClass)
{
    switch (playerClass) {
    case CLASS_KNIGHT:
        return translateInContext("Character creation", "Knight");
    case CLASS_ROGUE:
        return translateInContext("Character creation", "Rogue");
    case CLASS_MAGE:
        return translateInContext("Character creation", "Mage");
    case CLASS_WILDLING:
        return translateInContext("Character creation", "Wildling");
    case CLASS_RANGER:
        return translateInContext("Character creation", "Houndmaster");
    case 6: // the random class
        return translateInContext("Character creation", "Random");
    default:
        // An unknown class yields an empty name, whose zero width drawClassName has to allow for.
        return "";
    }
}

void PlayerMenu::drawClassName(float x, float y, sf::Color colour, sf::RenderTarget& target)
{
    const sf::Font* font = ResourceManager::getDefaultFont();
    if (!font || classIndex < 0 || static_cast<std::size_t>(classIndex) >= selectableClasses.size())
        return;
    sf::Text name(utf8ToString(creationClassName(getPlayerClass())), *font, 16);
    name.setFillColor(colour);
    // The outline shares the fill's alpha, or a black rim would stay visible while the name fades
    // in. It is set ahead of the measuring below, so the bounds include it.
    name.setOutlineColor(sf::Color(0, 0, 0, colour.a));
    name.setOutlineThickness(2.0f);
    // Centred on the strip along the class icon's foot; a name longer than the panel is narrowed to fit it.
    const sf::FloatRect bounds = name.getLocalBounds();
    // Names up to twice CLASS_NAME_MAX_WIDTH keep the scale of 0.5; one four times as wide gets
    // 0.25. The height stays at 0.5 either way, and the test for zero width avoids a division by
    // zero.
    const float scale = bounds.width > 0.0f ? std::min(0.5f, CLASS_NAME_MAX_WIDTH / bounds.width) : 0.5f;
    name.setOrigin(std::floor(bounds.left + bounds.width * 0.5f), std::floor(bounds.top + bounds.height * 0.5f));
    name.setScale(scale, 0.5f);
    name.setPosition(std::floor(x + CLASS_NAME_CENTRE_X), std::floor(y + CLASS_NAME_CENTRE_Y));
    target.draw(name);
}

void PlayerMenu::drawCharacterCreation(float x, float y, sf::RenderTarget& target)
{
    // While the menu closes, only the backdrop from drawMenu is left to fade.
    if (closing)
        return;

    // Class row: the name and the arrows are brighter while the cursor is on it.
    const bool onClassRow = creationCursor.y == 0;
    const sf::Color nameColour = onClassRow ? sf::Color::White : sf::Color(200, 200, 200, 255);
    const sf::Color arrowColour = onClassRow ? sf::Color::White : sf::Color(150, 150, 150, 255);

    // The class number doubles as the frame number. With an index out of range both sprites keep
    // the frame they had.
    if (classIndex >= 0 && static_cast<std::size_t>(classIndex) < selectableClasses.size()) {
        const std::int32_t shownClass = getPlayerClass();
        classIconsSprite.setFrame(shownClass);
        classTextSprite.setFrame(shownClass);
    }
    drawTinted(classIconsSprite, x + 36.0f, y + 22.0f, sf::Color::White, target);
    // Cubing keeps the name faint for most of the slide: 22 ticks give alpha 0, 11 give 0.5 cubed,
    // or 31 of 255, and 0 gives the full 255.
    const float settle = 1.0f - static_cast<float>(classSlideTicks) / 22.0f;
    sf::Color fadedName = nameColour;
    fadedName.a = static_cast<std::uint8_t>(std::clamp(settle * settle * settle, 0.0f, 1.0f) * 255.0f);
    // The name plate, and on it the class's name in the player's language.
    drawTinted(classTextSprite, x + 36.0f, y + 22.0f, fadedName, target);
    drawClassName(x, y, fadedName, target);

    // The arrow on the side of the change pokes out for the first ten steps of the slide.
    const float poke = std::sin(PI * std::clamp((static_cast<float>(classSlideTicks) - 12.0f) * 0.1f, 0.0f, 1.0f));
    classSelectArrowsSprite.setFrame(0);
    // The poke is 0 at 22 ticks, peaks at 17 and is back to 0 at 12, so the arrow moves out by at
    // most 3 pixels, left for direction -1 and right for 1.
    drawTinted(classSelectArrowsSprite, x + 20.0f - (classSlideDirection == -1 ? 3.0f * poke : 0.0f), y + 46.0f,
        arrowColour, target);
    classSelectArrowsSprite.setFrame(1);
    drawTinted(classSelectArrowsSprite, x + 100.0f + (classSlideDirection == 1 ? 3.0f * poke : 0.0f), y + 46.0f,
        arrowColour, target);

    // Colour row.
    const std::int32_t hovered = hoveredColour();
    const bool silhouettes = getPlayerClass() == 6;
    const bool withPet = getPlayerClass() == 4;
    // Swings between -10 and 10, once in about 126 steps, and moves only the blue channel of the
    // silhouettes.
    const float pulse = 10.0f * std::sin(static_cast<float>(stepCount) * 0.05f);
    const auto bluish = [pulse](int grey, int blue) {
        return sf::Color(static_cast<std::uint8_t>(grey), static_cast<std::uint8_t>(grey),
            static_cast<std::uint8_t>(std::clamp(static_cast<float>(blue) + pulse, 0.0f, 255.0f)), 255);
    };
    for (int i = 0; i < 4 && static_cast<std::size_t>(i) < classPreviews.size(); ++i) {
        const float ax = x + 21.0f + 31.0f * static_cast<float>(i);
        const float ay = y + 95.0f;
        // The character makes room by shifting 2 pixels left; the pet's own offset of 2 then puts
        // it back on the column's anchor, 10 pixels higher.
        const float cx = withPet ? ax - 2.0f : ax;
        PlayerMenuPreview& preview = classPreviews[static_cast<std::size_t>(i)];
        // A preview without a counter counts as not idle and so falls back to its third pose.
        const bool idle = static_cast<std::size_t>(i) < previewIdleTicks.size()
            && previewIdleTicks[static_cast<std::size_t>(i)] > 12;
        Sprite* pose = nullptr;
        Sprite* petPose = nullptr;
        sf::Color colour;
        PlayerMenuPreview* pet = withPet && static_cast<std::size_t>(i) < petPreviews.size()
            ? &petPreviews[static_cast<std::size_t>(i)]
            : nullptr;
        sf::Color petColour = sf::Color::White;
        // Hovering is tested first, so a colour that is both chosen and under the cursor gets the
        // hovered look.
        if (i == hovered) {
            sf::CircleShape shadow(8.0f, 30);
            shadow.setOrigin(8.0f, 8.0f);
            // Flattens the circle to an ellipse 16 wide and 4.8 high; it is drawn before the pose
            // so that it lies beneath the feet.
            shadow.setScale(1.0f, 0.3f);
            shadow.setFillColor(sf::Color(190, 190, 190, 40));
            shadow.setPosition(ax, y + 101.0f);
            target.draw(shadow);
            pose = &preview.second;
            colour = silhouettes ? bluish(80, 100) : sf::Color::White;
            if (pet)
                petPose = &pet->second;
        } else if (i == colourChoice) {
            pose = &preview.third;
            colour = silhouettes ? bluish(50, 70) : sf::Color(150, 150, 150, 255);
            if (pet)
                petPose = &pet->third;
        } else {
            pose = idle ? &preview.first : &preview.third;
            colour = silhouettes ? bluish(40, 60) : sf::Color(80, 80, 80, 255);
            if (pet) {
                petPose = idle ? &pet->first : &pet->third;
                petColour = sf::Color(80, 80, 80, 255);
            }
        }
        // Each of the three branches has set pose, so it needs no null test, unlike petPose.
        drawTinted(*pose, cx, ay, colour, target);
        if (petPose)
            drawTinted(*petPose, cx + 2.0f, ay - 10.0f, petColour, target);
    }

    // Background grid, five to a row.
    const float gridX = std::floor(x + 9.0f);
    const float gridY = std::floor(y + 122.0f);
    // Falls from 1 to 0 over ten ticks: the icon under the cursor starts 2 pixels right and 3 up,
    // is at 1 and 1.5 after five ticks, then rests in its cell.
    const float hop = 1.0f - std::min(static_cast<float>(creationCursorTicks) * 0.1f, 1.0f);
    for (std::size_t j = 0; j < backgrounds.size(); ++j) {
        const float cellX = gridX + 24.0f * static_cast<float>(j % 5);
        const float cellY = gridY + 24.0f * static_cast<float>(j / 5);
        const auto& [type, available] = backgrounds[j];
        // Unavailable backgrounds all share frame 1, while an available one of type 4 shows frame
        // 5.
        backgroundIconsSprite.setFrame(available ? type + 1 : 1);
        // backgroundIndex is a position in the list, not a background type.
        const bool chosen = static_cast<std::int32_t>(j) == backgroundIndex;
        const bool underCursor = creationCursor.x == static_cast<std::int32_t>(j % 5)
            && creationCursor.y == 2 + static_cast<std::int32_t>(j / 5);
        sf::Color colour(100, 100, 100, 255);
        float offsetX = 0.0f;
        float offsetY = 0.0f;
        if (chosen) {
            colour = sf::Color::White;
            // Drawn before the icon to lie behind it, inset by a pixel on each side, and it stays
            // put while the icon hops.
            fillRect(target, cellX + 1.0f, cellY + 1.0f, 22.0f, 22.0f, sf::Color(255, 200, 220, 40));
        }
        if (underCursor) {
            if (!chosen)
                colour = sf::Color(200, 200, 200, 255);
            offsetX = 2.0f * hop;
            offsetY = -3.0f * hop;
        }
        drawTinted(backgroundIconsSprite, cellX + offsetX, cellY + offsetY, colour, target);
    }
    if (creationCursor.y >= 2 && creationCursor.y <= 6)
        fillRect(target, gridX + 24.0f * static_cast<float>(creationCursor.x),
            gridY + 24.0f * static_cast<float>(creationCursor.y - 2), 24.0f, 24.0f, sf::Color(255, 225, 200, 20));

    // Description of the background chosen, or of the one under the cursor.
    if (descriptionDirty) {
        // Dropping the box is what clears the old lines. Nothing here compares the text with the
        // cursor, so code that moves the cursor or changes the choice must set descriptionDirty,
        // or the old description stays.
        descriptionBox.reset();
        descriptionDirty = false;
    }
    if (!descriptionBox) {
        descriptionBox = std::make_unique<GuiTextContainer>(0, 0, 123);
        descriptionBox->growUpwards = false;
        fillDescription();
    }
    if (backgrounds.size() >= 2) {
        // Placed anew each frame, so a kept box follows the panel when it moves.
        descriptionBox->x = static_cast<std::int32_t>(x + 3.0f);
        descriptionBox->y = static_cast<std::int32_t>(y + 246.0f);
        descriptionBox->opacity = 1.0f;
        descriptionBox->draw(target);
    }
}
