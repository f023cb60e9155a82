// An item drawn with the generated item sheets: its icon tinted in its slot, its count and a wand's charges in
// their colours, and its picture in the level at its centre. Needs a display.
#include "items/Item.h"
#include "resources/ResourceManagerFixture.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

namespace {

const sf::Color BACKDROP(30, 40, 60);

struct Drawn {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    int matching = 0; // pixels that pass the test given
};

class ItemIconWindowTest : public ResourceManagerFixture {
protected:
    void SetUp() override
    {
        ResourceManagerFixture::SetUp();
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "needs a display";
        std::filesystem::create_directory_symlink(std::filesystem::path(TARNVEL_RUN_DIR) / "gfx", folder / "gfx");
        using Task = ResourceTask;
        ResourceManager::initializeWithTasks({ task(Task::IMAGE_WITH_OUTLINE, "items/items.png"),
                                                 task(Task::IMAGE_WITH_OUTLINE, "items/items-weapons.png"),
                                                 task(Task::IMAGE_WITH_MASK, "gui/equip_e.png"),
                                                 task(Task::IMAGE_WITH_MASK, "font/font_small_outlined.png"),
                                                 task(Task::BITMAP_FONT_OUTLINED, "font/font_small_outlined.png") },
            false, false, false);
        ASSERT_NE(ResourceManager::getBitmapFont("font/font_small_outlined.png"), nullptr);
        ASSERT_TRUE(target.create(120, 80));
    }

    std::shared_ptr<Item> make(std::int32_t itemType, std::int32_t count)
    {
        auto item = std::make_shared<Item>(nullptr, 0.f, 0.f, itemType, count);
        item->setNameAndDescription(false);
        return item;
    }

    // Draws, then measures the pixels that differ from the backdrop inside the box (all of them by default).
    Drawn drawAndRead(const std::function<void()>& draw, const std::function<bool(sf::Color)>& test,
        sf::IntRect box = sf::IntRect(0, 0, 120, 80))
    {
        target.clear(BACKDROP);
        draw();
        target.display();
        const sf::Image image = target.getTexture().copyToImage();
        Drawn drawn;
        for (int y = box.top; y < box.top + box.height; ++y) {
            for (int x = box.left; x < box.left + box.width; ++x) {
                const sf::Color pixel = image.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y));
                if (pixel == BACKDROP)
                    continue;
                drawn.left = std::min(drawn.left, x);
                drawn.right = std::max(drawn.right, x);
                drawn.top = std::min(drawn.top, y);
                drawn.bottom = std::max(drawn.bottom, y);
                drawn.matching += test(pixel) ? 1 : 0;
            }
        }
        return drawn;
    }

    sf::RenderTexture target;
};

TEST_F(ItemIconWindowTest, TheIconIsTintedInItsSlotWithItsCountAndCharges)
{
    // Arrows tinted red, without details: a red picture centred on the slot's middle (48, 38).
    auto arrows = make(3, 12);
    arrows->tint = { 1.f, 0.f, 0.f };
    const auto red = [](sf::Color p) { return p.r > 0 && p.g == 0 && p.b == 0; };
    const Drawn plain = drawAndRead([&] { arrows->drawIcon(target, 40.f, 30.f, 255, false); }, red);
    ASSERT_GE(plain.right, 0) << "the icon is drawn";
    EXPECT_GE(plain.left, 38);
    EXPECT_LE(plain.right, 57);
    EXPECT_GE(plain.top, 28);
    EXPECT_LE(plain.bottom, 47);
    EXPECT_GE(plain.matching, 10);

    // With details the count is written in white below the icon's left corner.
    const auto white = [](sf::Color p) { return p.r > 200 && p.g > 200 && p.b > 200; };
    const sf::IntRect countBox(42, 40, 12, 10);
    EXPECT_EQ(drawAndRead([&] { arrows->drawIcon(target, 40.f, 30.f, 255, false); }, white, countBox).matching, 0);
    EXPECT_GE(drawAndRead([&] { arrows->drawIcon(target, 40.f, 30.f, 255, true); }, white, countBox).matching, 3);

    // A wand's charges: green when full, grey when empty, not shown while the wand is unidentified.
    auto wand = make(68, 1);
    ASSERT_GT(wand->maxCharges, 0);
    wand->tint = { 0.f, 0.f, 1.f };
    const auto green = [](sf::Color p) { return p.g > 200 && p.r < 40 && p.b < 40; };
    const auto grey = [](sf::Color p) { return p.r > 150 && p.r < 190 && p.r == p.g && p.g == p.b; };
    wand->charges = wand->maxCharges;
    EXPECT_GE(drawAndRead([&] { wand->drawIcon(target, 40.f, 30.f, 255, true); }, green, countBox).matching, 3);
    wand->charges = 0;
    EXPECT_GE(drawAndRead([&] { wand->drawIcon(target, 40.f, 30.f, 255, true); }, grey, countBox).matching, 3);
    wand->identified = false;
    EXPECT_EQ(drawAndRead([&] { wand->drawIcon(target, 40.f, 30.f, 255, true); }, grey, countBox).matching, 0);
}

TEST_F(ItemIconWindowTest, TheWorldPictureIsDrawnAtTheItemsCentreAtItsScale)
{
    auto arrows = make(3, 1);
    arrows->tint = { 0.f, 1.f, 0.f };
    arrows->x = 60.f;
    arrows->y = 30.f;
    const auto green = [](sf::Color p) { return p.g > 0 && p.r == 0 && p.b == 0; };
    EXPECT_LT(drawAndRead([&] { arrows->draw(target); }, green).right, 0) << "a fresh item has not popped in yet";
    arrows->drawScale = 1.f;
    const Drawn drawn = drawAndRead([&] { arrows->draw(target); }, green);
    ASSERT_GE(drawn.right, 0);
    EXPECT_GE(drawn.matching, 5);
    EXPECT_NEAR((drawn.left + drawn.right + 1) / 2.f, 63.5f, 10.f);
    EXPECT_LE(drawn.bottom, 34 + 10) << "its foot stands at the box's bottom";
    arrows->hidden = true;
    EXPECT_LT(drawAndRead([&] { arrows->draw(target); }, green).right, 0);
}

// Counts and charges stay on their slot's square (x 40 to 56 here; the line to the next slot is x 57 and 58),
// outline and all: one and two digits from the slot's left, longer numbers ending at its right edge. Two outlined
// digits set as usual run over that line, where they read as one number with the next slot's count.
TEST_F(ItemIconWindowTest, CountsAndChargesEndInsideTheirSlot)
{
    const auto digits = [](sf::Color p) { return p.r > 200 && p.g > 200 && p.b > 200; };
    const auto fullCharge = [](sf::Color p) { return p.g > 200 && p.r < 40 && p.b < 40; };
    const auto any = [](sf::Color) { return true; };
    const struct {
        std::int32_t itemType, number;
        bool charges;
    } cases[] = { { 3, 9, false }, { 3, 24, false }, { 3, 99, false }, { 3, 100, false }, { 3, 1029, false },
        { 68, 15, true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        auto item = make(c.itemType, c.charges ? 1 : c.number);
        item->tint = { 1.f, 0.f, 0.f };
        if (c.charges) {
            ASSERT_EQ(item->maxCharges, c.number) << "a full lightning wand";
            item->charges = item->maxCharges;
        }
        const auto draw = [&] { item->drawIcon(target, 40.f, 30.f, 255, true); };
        const std::function<bool(sf::Color)> number = c.charges ? std::function<bool(sf::Color)>(fullCharge) : digits;
        EXPECT_GE(drawAndRead(draw, number, sf::IntRect(40, 38, 19, 16)).matching, 3) << "drawn in its slot";
        // The number's lower rows, below the icon (which ends by y 47).
        const Drawn low = drawAndRead(draw, any, sf::IntRect(0, 48, 120, 6));
        ASSERT_GE(low.right, 0);
        EXPECT_LE(low.right, 56) << "the number runs onto the line to the next slot or past it";
        if (c.number < 100) {
            EXPECT_GE(low.left, 40) << "the number runs into the slot before";
        }
    }
}

} // namespace
