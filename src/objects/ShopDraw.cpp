// What a shop shows: the selected item's panel and price, the bobbing cursor and the "Purchase" prompt, the
// editor's boxes, and the slots of a networked client's copy.
#include "base/Log.h"
#include "base/Translation.h"
#include "input/Input.h"
#include "input/InputGlyph.h"
#include "items/Item.h"
#include "level/Level.h"
#include "monsters/ShopKeeper.h"
#include "objects/Shop.h"
#include "player/Player.h"
#include "resources/ResourceManager.h"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Text.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int MELEE_ACTION = 5;
constexpr unsigned TEXT_SIZE = 16;
constexpr float TEXT_SCALE = 0.5f;

void drawBox(sf::RenderTarget& target, float px, float py, float w, float h, sf::Color colour)
{
    sf::RectangleShape box(sf::Vector2f(w, h));
    box.setPosition(px, py);
    box.setFillColor(colour);
    target.draw(box);
}

} // namespace

// Negative counts are raised to 0 and the result is capped before the cast, because converting a
// float outside the range of uint8_t is undefined. The cast truncates: 10 steps give 31.67, so 31;
// 30 steps give 95.
std::uint8_t Shop::promptAlpha(std::int32_t affordSteps)
{
    const float alpha = static_cast<float>(std::max(affordSteps, 0)) * 3.1666667f;
    return static_cast<std::uint8_t>(std::min(alpha, 190.f));
}

bool Shop::wareUnaffordable() const
{
    if (saleInProgress)
        return false;
    const std::shared_ptr<Player> customer = firstCustomer();
    const std::shared_ptr<Item> ware = getWareAt(selectedSlot);
    if (!customer || !ware)
        return false;
    // Without a level or a purse the gold counts as 0, so a ware with a positive price is
    // unaffordable. Gold equal to the price is enough.
    const std::int32_t gold = level != nullptr && level->gold != nullptr ? *level->gold : 0;
    return gold < getPriceOf(ware.get(), *customer);
}

// Matches each slot to its entry in slotItemIds. The loop is bounded by size and the id list but
// not by slots, which must be at least as long as the smaller of the two.
void Shop::assignItems(const std::map<std::int32_t, std::shared_ptr<Entity>>& itemsByNetId)
{
    for (std::int32_t i = 0; i < size && i < static_cast<std::int32_t>(slotItemIds.size()); ++i) {
        const std::int32_t id = slotItemIds[static_cast<std::size_t>(i)];
        std::shared_ptr<Item>& slot = slots[static_cast<std::size_t>(i)];
        if (id == -1) {
            slot.reset();
            continue;
        }
        if (slot && slot->netId == id)
            continue;
        const auto found = itemsByNetId.find(id);
        // An id that isn't in the map leaves the slot as it was, so a previous item stays until a
        // later call finds the new one.
        if (found == itemsByNetId.end())
            continue;
        if (auto item = std::dynamic_pointer_cast<Item>(found->second)) {
            slot = item;
            LOG(L_DEBUG) << "Item assigned: " << id;
        }
    }
}

void Shop::drawPurchasePrompt(sf::RenderTarget& target, Input& input, bool showPrompt, float guiScale)
{
    if (!hasCustomers())
        return;
    // The keeper is checked only off the client, since furnish makes none on a client-side level.
    if (!isClientSide && !keeperServes())
        return;
    const sf::Font* font = ResourceManager::getDefaultFont();
    const std::shared_ptr<Player> customer = firstCustomer();
    const float direction = facingLeft ? 1.f : -1.f;
    const float spacing = 80.f / static_cast<float>(size + 1);

    if (!saleInProgress) {
        if (const std::shared_ptr<Item> item = getWareAt(selectedSlot)) {
            // Undoes the GUI scale for the tooltip: a scale of 2 gives 0.5. Zero or less falls
            // back to 1 and avoids the division.
            const float scale = guiScale > 0.f ? 1.f / guiScale : 1.f;
            item->drawTooltip(target, descriptionX, descriptionY, scale);
            const std::int32_t price
                = customer ? getPriceOf(item.get(), *customer) : static_cast<std::int32_t>(item->cost * priceFactor);
            const std::int32_t gold = level != nullptr && level->gold != nullptr ? *level->gold : 0;
            if (font != nullptr) {
                const std::string number = std::to_string(price);
                sf::Text label(number, *font, TEXT_SIZE);
                label.setScale(TEXT_SCALE, TEXT_SCALE);
                label.setOutlineThickness(2.f);
                label.setOutlineColor(sf::Color::Black);
                label.setFillColor(gold < price ? sf::Color(100, 100, 100) : sf::Color::Yellow);
                // Each digit moves the label 2 pixels left, so longer prices spread to both sides:
                // "150" starts at item->x - 0.5.
                label.setPosition(item->x + 3.5f - 2.f * static_cast<float>(number.size()) + 2.f, y + 18.f);
                target.draw(label);
            }
        }
    }

    // The same slot formula as the stock's. With two slots and offset -48 the spacing is 26.67, so
    // slot 0 lies at x - 74.67.
    const float aim = x + slotOffset + spacing * direction * static_cast<float>(selectedSlot + 1);
    // Each call covers a fifth of the remaining distance, so the cursor glides: 100 pixels away,
    // it moves 20, then 16. The position persists in cursorX between draws.
    cursorX += (aim - 0.5f - cursorX) * 0.2f;
    const int frames = std::max(cursorSprite.getFrameCount(), 1);
    const int ticks = cursorSprite.getTicksPerFrame();
    // The position within the animation loop, counting ticks inside the frame: with 4 frames of 5
    // ticks, frame 2 at tick 3 gives 13 / 20 = 0.65. Without ticks, only the frame number counts.
    const float phase = ticks > 0 ? static_cast<float>(cursorSprite.getFrame() * ticks + cursorSprite.getTick())
            / static_cast<float>(frames * ticks)
                                  : static_cast<float>(cursorSprite.getFrame() + 1) / static_cast<float>(frames);
    const float bob = 2.f * std::cos(2.f * std::numbers::pi_v<float> * phase);
    cursorSprite.setPosition(cursorX, y + itemOffsetY - 18.f + bob);
    cursorSprite.draw(target);

    if (!showPrompt || font == nullptr)
        return;
    const sf::Vector2f anchor(x + slotOffset * 0.5f, y + itemOffsetY + 25.f);
    // This is false during a sale, so the "Purchase" branch below runs then too.
    if (wareUnaffordable()) {
        // Too little gold: said in grey where "Purchase" would be, with no button to press.
        const std::string refusal = translate("Not enough gold");
        // Translations are UTF-8; building the sf::String from a plain std::string would read the
        // bytes by locale and garble accented letters.
        sf::Text label(sf::String::fromUtf8(refusal.begin(), refusal.end()), *font, TEXT_SIZE);
        label.setScale(TEXT_SCALE, TEXT_SCALE);
        label.setOutlineThickness(2.f);
        label.setOutlineColor(sf::Color(0, 0, 0, 190));
        label.setFillColor(sf::Color(170, 170, 170, 190));
        label.setPosition(anchor);
        target.draw(label);
        return;
    }
    const std::uint8_t alpha = promptAlpha(affordSteps);
    const std::string text = translate("Purchase");
    sf::Text label(sf::String::fromUtf8(text.begin(), text.end()), *font, TEXT_SIZE);
    label.setScale(TEXT_SCALE, TEXT_SCALE);
    label.setFillColor(sf::Color(255, 255, 255, alpha));
    label.setPosition(anchor);
    target.draw(label);
    // A client-side copy uses controller 0; otherwise the glyph comes from the first customer's
    // own controller.
    const int controller = isClientSide || !customer ? 0 : customer->playerIndex;
    if (InputGlyph* glyph = input.getControllerButtonSprite(controller, MELEE_ACTION, false)) {
        // The glyph is drawn at half scale; its alpha follows the text through the target's blending.
        InputGlyph shown(glyph->getSheet(), glyph->getFrameSize(), glyph->getScale() * 0.5f);
        // The half-size copy leaves the shared glyph's scale alone, and taking over its frame
        // keeps the animation in step.
        shown.setFrame(glyph->getFrame());
        if (alpha > 0)
            shown.draw(target, anchor + sf::Vector2f(-14.f, 6.f));
    }
}

void Shop::drawEditorInfo(sf::RenderTarget& target)
{
    // The offsets of this box and the next repeat those where furnish puts the keeper and the
    // door, so they must change together.
    drawBox(target, x + (facingLeft ? 32.f : -23.f), y, 7.f, 12.f, sf::Color(0, 0, 255, 150));
    drawBox(target, x + (facingLeft ? 48.f : -48.f), y, 16.f, 16.f, sf::Color(255, 100, 0, 150));
    for (std::int32_t i = 0; i < size; ++i)
        drawBox(target, getSlotX(i), y, 7.f, 7.f, sf::Color(0, 255, 0, 150));
}
