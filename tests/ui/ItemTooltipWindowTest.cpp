// An item's tooltip drawn by the interface's panel into a render texture: where the panel sits, that it grows
// upwards from its anchor, and that its wrapped lines are kept until the item rebuilds the tooltip.
#include "resources/ResourceManagerFixture.h"

#include "items/Item.h"
#include "ui/ItemTooltipPanel.h"
#include "ui/WidgetText.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>

#include <cstdlib>
#include <memory>

namespace {

using Task = ResourceTask;

const sf::Color BACKDROP(16, 16, 24);

class ItemTooltipWindowTest : public ResourceManagerFixture {
protected:
    void SetUp() override
    {
        ResourceManagerFixture::SetUp();
        previous = ItemTooltip::drawer();
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "needs a display";
        ASSERT_NO_FATAL_FAILURE(writeMenuFonts());
        ResourceManager::initializeWithTasks(
            { task(Task::FONT, "Tiny_04b.ttf"), task(Task::FONT, "NotoSansCJKkr-Regular.otf") }, false, false, false);
        ASSERT_NE(ResourceManager::getDefaultFont(), nullptr);
        ASSERT_TRUE(target.create(320, 240));
        ItemTooltipPanel::registerDrawer();
    }
    void TearDown() override
    {
        ItemTooltip::setDrawer(previous);
        ResourceManagerFixture::TearDown();
    }

    sf::Image drawn(Item& item, float x, float y, float scale)
    {
        target.clear(BACKDROP);
        item.drawTooltip(target, x, y, scale);
        target.display();
        return target.getTexture().copyToImage();
    }

    // The first and last rows with anything drawn on them (-1, -1 for none).
    static std::pair<int, int> inkRows(const sf::Image& image)
    {
        int first = -1;
        int last = -1;
        for (unsigned y = 0; y < image.getSize().y; ++y)
            for (unsigned x = 0; x < image.getSize().x; ++x)
                if (image.getPixel(x, y) != BACKDROP) {
                    if (first < 0)
                        first = static_cast<int>(y);
                    last = static_cast<int>(y);
                    break;
                }
        return { first, last };
    }

    ItemTooltip::Drawer previous = nullptr;
    sf::RenderTexture target;
};

TEST_F(ItemTooltipWindowTest, ThePanelGrowsUpwardsFromItsAnchor)
{
    const auto item = std::make_shared<Item>(nullptr, 0.f, 0.f, 139, 1);
    item->description = "A long description that the panel has to wrap over several lines of its narrow width.";
    item->refreshDescription();
    for (const float scale : { 1.f, 1.5f }) {
        const sf::Image image = drawn(*item, 40.7f, 200.9f, scale);
        const GuiTextContainer& panel = ItemTooltipPanel::panelFor(*item->tooltip);
        EXPECT_GE(panel.lines.size(), 3u) << "title and a wrapped description";
        EXPECT_EQ(panel.width, 135);
        EXPECT_EQ(panel.x, 40);
        EXPECT_EQ(panel.y, 200 - static_cast<int>(static_cast<float>(panel.boxHeight()) * scale)) << scale;
        const auto [first, last] = inkRows(image);
        EXPECT_GE(first, panel.y) << scale;
        EXPECT_LT(first, panel.y + 10) << scale;
        // The frame ends at the anchor and the last line inside it, its inset above the frame's bottom.
        EXPECT_GE(last, 200 - 20) << scale;
        EXPECT_LT(last, 200) << scale;
    }
}

TEST_F(ItemTooltipWindowTest, TheWrappedPanelIsKeptUntilTheTooltipIsRebuilt)
{
    const auto item = std::make_shared<Item>(nullptr, 0.f, 0.f, 139, 1);
    drawn(*item, 20.f, 100.f, 1.f);
    // The panel's free owner text marks the wrapped panel: a new one would come without it.
    ItemTooltipPanel::panelFor(*item->tooltip).text = "kept";
    // Another item's tooltip in between leaves the first one's panel alone.
    const auto other = std::make_shared<Item>(nullptr, 0.f, 0.f, 140, 1);
    drawn(*other, 20.f, 100.f, 1.f);
    drawn(*item, 60.f, 120.f, 1.f);
    EXPECT_EQ(ItemTooltipPanel::panelFor(*item->tooltip).text, "kept");

    item->prefix = "Frosty";
    item->refreshDescription();
    drawn(*item, 60.f, 120.f, 1.f);
    const GuiTextContainer& rebuilt = ItemTooltipPanel::panelFor(*item->tooltip);
    EXPECT_EQ(rebuilt.text, "");
    ASSERT_FALSE(rebuilt.lines.empty());
    EXPECT_EQ(rebuilt.lines.front().text.toAnsiString(), "Frosty Incomplete Ring");
}

TEST_F(ItemTooltipWindowTest, WithoutADrawerNothingIsDrawn)
{
    ItemTooltip::setDrawer(nullptr);
    const auto item = std::make_shared<Item>(nullptr, 0.f, 0.f, 139, 1);
    const sf::Image image = drawn(*item, 40.f, 200.f, 1.f);
    EXPECT_EQ(inkRows(image).first, -1);
    ASSERT_NE(item->tooltip, nullptr) << "the tooltip is built all the same";
}

} // namespace
