// A panel of every widget kind drawn into a render texture, each plain and hovered (and a few pressed or
// disabled), with sheets and fonts made by the test; the picture is saved beside the run folder as
// "widgets.png" for a look, and a few pixels are checked.
#include "support/MenuSheetsFixture.h"
#include "support/WindowPictures.h"

#include "input/Input.h"
#include "ui/Widget.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetChoice.h"
#include "ui/WidgetText.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <tuple>

namespace {

class WidgetWindowTest : public MenuSheetsFixture {
protected:
    void SetUp() override
    {
        MenuSheetsFixture::SetUp();
        if (IsSkipped())
            return;
        ASSERT_NO_FATAL_FAILURE(loadMenuSheets(false, true));
        ASSERT_TRUE(target.create(320, 180));
    }

    // Two columns of the same widgets: the left plain, the right hovered.
    std::vector<std::unique_ptr<GuiElement>> buildColumn(int left, bool focused)
    {
        std::vector<std::unique_ptr<GuiElement>> widgets;
        widgets.push_back(std::make_unique<GuiButton>(left, 8, 64, 16, true, "Play", ""));
        widgets.push_back(std::make_unique<GuiButton>(left + 72, 8, 64, 16, false, "Back", ""));
        auto disabledButton = std::make_unique<GuiButton>(left, 28, 64, 16, true, "Locked", "");
        disabledButton->disabled = true;
        widgets.push_back(std::move(disabledButton));
        auto pressedButton = std::make_unique<GuiButton>(left + 72, 28, 64, 16, true, "Held", "");
        pressedButton->pressed = focused;
        widgets.push_back(std::move(pressedButton));
        widgets.push_back(std::make_unique<GuiCheckbox>(left + 40, 50, focused, "Music", ""));
        auto slider = std::make_unique<GuiSlider>(left + 40, 70, "Volume", focused ? 0.8f : 0.3f);
        widgets.push_back(std::move(slider));
        auto select = std::make_unique<GuiSelect>(left, 90);
        select->setOptions(
            { "Windowed", "Fullscreen", "An option far too long to fit in the narrow select beside it" });
        select->mark(focused ? 1 : 0);
        select->highlighted = 1;
        widgets.push_back(std::move(select));
        auto textBox = std::make_unique<GuiTextBox>(static_cast<float>(left + 40), 142.0f, &input, 90.0f);
        textBox->caption = "Name";
        textBox->bindString(focused ? &typedName : &otherName);
        if (focused) {
            textBox->beginEditing(false);
            textBox->blinkTicks = 30;
        }
        widgets.push_back(std::move(textBox));
        auto label = std::make_unique<GuiLabel>(focused ? "Hovered" : "Plain", left + 136, 160);
        label->rightAligned = true;
        widgets.push_back(std::move(label));
        for (auto& widget : widgets)
            widget->hovered = focused;
        return widgets;
    }

    sf::RenderTexture target;
    Input input;
    std::string typedName = "Alda";
    std::string otherName = "Bren";
};

TEST_F(WidgetWindowTest, EveryKindDrawsPlainAndHovered)
{
    auto plain = buildColumn(8, false);
    auto hovered = buildColumn(168, true);
    GuiTextContainer panel(8, 162, 150);
    panel.framed = true;
    panel.setText(sf::Color::White, 0, "A framed panel of wrapped words.");
    GuiCursor cursor(0.0f, 0.0f);
    cursor.target = hovered[0].get();
    for (int i = 0; i < 20; ++i)
        cursor.step();

    target.clear(sf::Color(16, 16, 24));
    for (auto& widget : plain)
        widget->draw(target);
    for (auto& widget : hovered)
        widget->draw(target);
    panel.draw(target);
    cursor.draw(target);
    target.display();
    const sf::Image image = target.getTexture().copyToImage();
    ASSERT_TRUE(saveGoldenPicture(image, "widgets.png"));

    const auto brightness = [&image](unsigned x, unsigned y) {
        const sf::Color c = image.getPixel(x, y);
        return c.r + c.g + c.b;
    };
    // The styled button's centre: dimmed when plain, full and glowing when hovered.
    EXPECT_GT(brightness(168 + 4, 8 + 12), brightness(8 + 4, 8 + 12));
    // The plain button's outline: grey when plain, the highlight colour when hovered.
    EXPECT_EQ(image.getPixel(168 + 72, 8 + 8), sf::Color(90, 255, 255));
    const sf::Color grey = image.getPixel(8 + 72, 8 + 8);
    EXPECT_EQ(grey.r, grey.b);
    // The tick shows only on the checked (hovered) box.
    EXPECT_GT(image.getPixel(168 + 40 + 8, 50 + 8).g, 150);
    EXPECT_LT(image.getPixel(8 + 40 + 8, 50 + 8).g, 150);
    // The knob sits at 80 % on the right, 30 % on the left.
    EXPECT_GT(image.getPixel(168 + 40 + 70 + 4, 70 + 8).r, 150);
    EXPECT_GT(image.getPixel(8 + 40 + 26 + 4, 70 + 8).r, 150);
    // The long option lost its tail at the first draw.
    const auto* select = static_cast<GuiSelect*>(plain[6].get());
    EXPECT_LT(
        select->options[2].size(), std::string("An option far too long to fit in the narrow select beside it").size());
    EXPECT_EQ(select->rowHeight, 14.0f);
    // The cursor reached the hovered button.
    EXPECT_NEAR(cursor.x, 168.0f, 0.01f);
    EXPECT_GT(image.getPixel(170, 8 + 11 + 2).r, 200);
    // Something was written inside the framed panel.
    EXPECT_GT(panel.height, 1);
}

// A framed panel's text starts inset from the frame's corner: its wrapped lines keep that inset from the right edge,
// and the frame reaches below the last line, so no letter is drawn outside the frame.
TEST_F(WidgetWindowTest, AFramedPanelKeepsItsTextInsideTheFrame)
{
    GuiTextContainer panel(20, 20, 120);
    panel.framed = true;
    panel.setText(sf::Color::White, 0, "Strength increases your damage, especially with melee weapons.");
    panel.setText(sf::Color::White, 0, "+2 Strength");
    target.clear(sf::Color(16, 16, 24));
    panel.draw(target);
    target.display();
    const sf::Image image = target.getTexture().copyToImage();
    const unsigned right = 20 + 120;
    const unsigned bottom = 20 + static_cast<unsigned>(panel.boxHeight());
    int inside = 0;
    int outside = 0;
    for (unsigned x = 0; x < image.getSize().x; ++x)
        for (unsigned y = 0; y < image.getSize().y; ++y)
            if (image.getPixel(x, y).r > 200)
                ++(x >= 20 && x < right && y >= 20 && y < bottom ? inside : outside);
    EXPECT_GT(inside, 50) << "the lines are drawn";
    EXPECT_EQ(outside, 0) << "no letter outside the frame";
    // The frame covers the box it reports, down to its bottom row.
    EXPECT_NE(image.getPixel(20 + 60, bottom - 1), sf::Color(16, 16, 24));
    EXPECT_EQ(image.getPixel(20 + 60, bottom + 1), sf::Color(16, 16, 24));
}

} // namespace
