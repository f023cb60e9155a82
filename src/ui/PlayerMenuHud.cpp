// The player's heads-up panel along the bottom of the screen and the weapon-swap indicator over its head.
#include "ui/PlayerMenu.h"

#include "base/TextUtil.h"
#include "combat/Skill.h"
#include "entity/StatusEffect.h"
#include "items/Inventory.h"
#include "items/Item.h"
#include "player/Player.h"
#include "resources/ResourceManager.h"
#include "resources/gfx/TFont.h"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Text.hpp>

#include <algorithm>
#include <cmath>

namespace {

constexpr float HEALTH_BAR_WIDTH = 122.0f;
constexpr float HEALTH_BAR_HEIGHT = 7.0f;
const char* const QUANTITY_FONT = "font/font_small_outlined.png";

PlayerMenu::EquipSlotContent contentOfItem(const std::shared_ptr<Item>& item)
{
    PlayerMenu::EquipSlotContent content;
    if (!item)
        return content;
    content.present = true;
    content.itemType = item->itemType;
    content.count = item->count;
    content.charges = item->charges;
    content.maxCharges = item->maxCharges;
    return content;
}

std::int32_t opacityOf(float fraction)
{
    return static_cast<std::int32_t>(std::clamp(fraction, 0.0f, 1.0f) * 255.0f);
}

} // namespace

void PlayerMenu::updateLayout(sf::Vector2f viewSize)
{
    // Four columns side by side, 2 pixels in from either edge. The first design centred the 136-pixel frame in
    // its column; what the panel draws spans more (from the portrait's left edge to the page's right edge) and is
    // centred instead, moved 4 pixels right of the frame's place rather than the exact 4.5 so that the panel
    // keeps the half-pixel on which the half-size texts of its pages come out sharp.
    const float column = (viewSize.x - 4.0f) * 0.25f;
    const float span = HUD_PANEL_RIGHT - HUD_PANEL_LEFT;
    panelX = static_cast<float>(playerIndex) * column + 2.0f + (column - 136.0f) * 0.5f + HUD_PANEL_SHIFT;
    // Closed, the tabs end HUD_BOTTOM_MARGIN above the bottom edge; open, the page under them does.
    const float lift = creationPanelOpen ? 80.0f : hudLift;
    panelY = viewSize.y - 49.0f - HUD_BOTTOM_MARGIN - lift * openness;
    const float x = panelX;
    const float y = panelY;
    // The portrait sits 6 pixels further in than the panel's first design had it, its right edge on the health
    // bar's left end: a 32-pixel portrait 20 pixels out from the frame made a panel wider than its column.
    portraitPos = { x - 1.0f, y + 13.0f };
    healthBarPos = { x + 18.0f, y + 30.0f };
    healthTextPos = { x + 80.0f, y + 28.0f };
    statusRowPos = { x + 41.0f, y - 10.0f };
    equipRowPos = { x + 20.0f, y + 12.0f };
    namePos = { x + 20.0f, y + 18.0f };
    menuTop = y + 55.0f;
    // From the status row (8 higher with a network name) to the frame's foot.
    panelRect = sf::FloatRect(x + HUD_PANEL_LEFT, y - 18.0f, span, 56.0f);
    tabsRect = sf::FloatRect(x, menuTop - 15.0f, 4.0f * TAB_WIDTH, TAB_HEIGHT + 1.0f);
    menuPageRect = sf::FloatRect(x - 1.0f, menuTop - 6.0f, PAGE_WIDTH, PAGE_HEIGHT);
    layoutDirty = false;
}

void PlayerMenu::advanceHealthBar(float hp, float maxHp, bool oneHitPointMode)
{
    float fraction = 0.0f;
    if (oneHitPointMode)
        fraction = hp > 0.0f ? 1.0f : 0.0f;
    else if (maxHp > 0.0f)
        fraction = std::min(hp, maxHp) / maxHp;
    float target = fraction * HEALTH_BAR_WIDTH;
    if (!(target > 0.0f))
        target = 0.0f;
    if (target > shownHealthWidth)
        shownHealthWidth = target;
    else if (target - shownHealthWidth > -0.5f)
        shownHealthWidth = target;
    else
        shownHealthWidth += (target - shownHealthWidth) * 0.15f;
}

std::string PlayerMenu::healthText(float hp, float maxHp, bool oneHitPointMode)
{
    if (oneHitPointMode)
        return hp > 0.0f ? "1" : "0";
    const float shown = std::max(std::min(hp, maxHp), 0.0f);
    return std::to_string(static_cast<int64_t>(shown)) + "/" + std::to_string(static_cast<int64_t>(maxHp));
}

PlayerMenu::PanelRule PlayerMenu::panelRule() const
{
    if (player && player->runEnded && (endState == END_GAME_OVER || endState == END_LEAVING_GAME_OVER))
        return PanelRule::SKIPPED_AT_RUN_END;
    if (player || (isRemote() && slotConnected))
        return hudHidden || (creationMode && closing) ? PanelRule::HIDDEN : PanelRule::DRAWN;
    return PanelRule::HIDDEN;
}

bool PlayerMenu::hudPanelShown() const
{
    return panelRule() == PanelRule::DRAWN;
}

PlayerMenu::EquipSlotQuantity PlayerMenu::equipSlotQuantity(int slot, const EquipSlotContent& content)
{
    EquipSlotQuantity quantity;
    if (!content.present)
        return quantity;
    const sf::Color grey(170, 170, 170);
    switch (slot) {
    case EQUIP_MELEE: {
        const bool charged
            = (content.itemType >= 68 && content.itemType <= 76) || (content.itemType >= 79 && content.itemType <= 81);
        if (!charged || content.maxCharges == 0)
            return quantity;
        quantity.value = content.charges;
        if (content.charges == content.maxCharges)
            quantity.color = sf::Color::Green;
        else if (content.charges == 0)
            quantity.color = grey;
        else
            quantity.color = sf::Color(233, 247, 36);
        quantity.shown = true;
        return quantity;
    }
    case EQUIP_RANGED:
    case EQUIP_AMMUNITION:
        if (content.count <= 1)
            return quantity;
        quantity.value = content.count;
        break;
    case EQUIP_SPELL:
        if (content.maxCharges == -1)
            return quantity;
        quantity.value = content.charges;
        break;
    default:
        return quantity;
    }
    quantity.shown = true;
    quantity.color = quantity.value == 0 ? grey : sf::Color::White;
    return quantity;
}

Skill* PlayerMenu::selectedSpell() const
{
    if (!player || player->currentSkill < 0 || static_cast<std::size_t>(player->currentSkill) >= player->skills.size())
        return nullptr;
    Skill* skill = player->skills[static_cast<std::size_t>(player->currentSkill)].get();
    return skill && skill->valid ? skill : nullptr;
}

std::array<std::shared_ptr<Item>, 4> PlayerMenu::equipSlotItems() const
{
    std::array<std::shared_ptr<Item>, 4> items;
    if (!player)
        return items;
    Inventory& inventory = player->inventory;
    // The weapons in hand; bare hands are no item, the melee slot then stays empty.
    if (inventory.currMeleeItem != inventory.unarmedItem)
        items[EQUIP_MELEE] = inventory.currMeleeItem;
    items[EQUIP_RANGED] = inventory.currRangeItem;
    items[EQUIP_AMMUNITION] = inventory.getAmmoItem();
    return items;
}

std::array<PlayerMenu::EquipSlotContent, 4> PlayerMenu::equipSlotContents() const
{
    std::array<EquipSlotContent, 4> contents;
    const std::array<std::shared_ptr<Item>, 4> items = equipSlotItems();
    for (int slot : { EQUIP_MELEE, EQUIP_RANGED, EQUIP_AMMUNITION })
        contents[static_cast<std::size_t>(slot)] = contentOfItem(items[static_cast<std::size_t>(slot)]);
    if (const Skill* spell = selectedSpell()) {
        EquipSlotContent& content = contents[EQUIP_SPELL];
        content.present = true;
        content.charges = spell->charges;
        content.maxCharges = spell->maxCharges;
    }
    return contents;
}

void PlayerMenu::draw(sf::RenderTarget& target)
{
    // 1. The texts: the health number in the default font, network names in the font with the CJK glyphs.
    sf::Font* font = ResourceManager::getDefaultFont();
    sf::Font* nameFont = ResourceManager::getCjkFont();

    // 2. Layout.
    if (openness != previousOpenness || layoutDirty)
        updateLayout(target.getView().getSize());

    // 3. Whether the panel is drawn; a local menu in creation mode that is fully closed draws nothing at all.
    const PanelRule rule = panelRule();
    if (rule == PanelRule::HIDDEN && creationMode && openness == 0.0f && !isRemote())
        return;

    if (rule == PanelRule::DRAWN) {
        // 5. The network user's avatar.
        if (avatarSprite) {
            avatarSprite->setPosition(portraitPos + sf::Vector2f(7.0f, 11.0f));
            target.draw(*avatarSprite);
        }
        // 6. Portrait frame.
        Sprite& frame = !player && avatarSprite ? hudPlayerNetNoClassSprite : hudPlayerSprite;
        frame.setPosition(panelX, panelY);
        frame.draw(target);
        // 7. Network name; with it the status row and equip slots sit 8 pixels higher.
        float shift = 0.0f;
        if (networked && !networkName.empty() && nameFont) {
            sf::Text name(utf8ToString(networkName), *nameFont, 16);
            name.setScale(0.5f, 0.5f);
            name.setFillColor(sf::Color::White);
            name.setOutlineColor(sf::Color::Black);
            name.setOutlineThickness(2.0f);
            name.setPosition(namePos);
            target.draw(name);
            shift = -8.0f;
        }
        // 8. Status effects: a row of 16-pixel icons centred on the row position.
        if (player && !player->runEnded) {
            const float count = static_cast<float>(player->statusEffects.size());
            for (std::size_t k = 0; k < player->statusEffects.size(); ++k)
                if (player->statusEffects[k])
                    player->statusEffects[k]->drawHudIcon(
                        target, statusRowPos.x, statusRowPos.y + shift, 16.0f * static_cast<float>(k) - 8.0f * count);
        }
        // 9. The player's portrait, unless an avatar stands in for it.
        if (!avatarSprite && player) {
            player->portraitSprite.setPosition(portraitPos);
            player->portraitSprite.draw(target);
        }
        if (player) {
            // 10. Health bar: brightened by a fresh hit.
            advanceHealthBar(player->hp, player->maxHp, player->oneHitPointMode);
            const int flash = player->hurtFlashTimer * 10;
            sf::RectangleShape bar({ shownHealthWidth, HEALTH_BAR_HEIGHT });
            bar.setPosition(healthBarPos);
            bar.setFillColor(sf::Color(static_cast<uint8_t>((120 + flash) & 255),
                static_cast<uint8_t>((44 + flash) & 255), static_cast<uint8_t>((11 + flash) & 255), 255));
            // 11. Health number: a grey ring, the bar, then the number in black over it.
            if (font) {
                sf::Text number(healthText(player->hp, player->maxHp, player->oneHitPointMode), *font, 16);
                number.setScale(0.5f, 0.5f);
                const sf::Vector2f at(healthTextPos.x - number.getLocalBounds().width * 0.25f, healthTextPos.y);
                number.setFillColor(sf::Color(50, 50, 50, 255));
                static const sf::Vector2f ring[8]
                    = { { -1, 0 }, { 1, 0 }, { 0, -1 }, { 0, 1 }, { 1, 1 }, { 1, -1 }, { -1, -1 }, { -1, 1 } };
                for (const sf::Vector2f& offset : ring) {
                    number.setPosition(at + offset);
                    target.draw(number);
                }
                target.draw(bar);
                number.setFillColor(sf::Color::Black);
                number.setPosition(at);
                target.draw(number);
            } else {
                target.draw(bar);
            }
            // 12. Equip slots.
            if (!player->runEnded)
                drawEquipSlots(equipRowPos.x, equipRowPos.y + shift, target);
        }
        // In the camp the player-menu key takes a joined character back into the caravan: a line over the
        // panel says so, with the slot's own key.
        if (font && menuKeyLeavesTheCamp()) {
            sf::Text prompt(utf8ToString(campLeavePrompt(input, networked ? 0 : playerIndex)), *font, 16);
            const sf::FloatRect bounds = prompt.getLocalBounds();
            const float room = 136.0f;
            prompt.setScale(bounds.width * 0.5f > room ? room / bounds.width : 0.5f, 0.5f);
            prompt.setOrigin(bounds.left + bounds.width * 0.5f, 0.0f);
            prompt.setPosition(std::round(panelX + 68.0f), std::round(panelY - 30.0f));
            prompt.setFillColor(sf::Color(220, 220, 220, 255));
            prompt.setOutlineColor(sf::Color::Black);
            prompt.setOutlineThickness(1.0f);
            target.draw(prompt);
        }
    }

    // 13. The menu panel (drawMenu) and the end-of-run screen (drawGameOver) follow in the GUI pass
    // (drawPlayerMenus), in that order, so that the prompt and the card stand over the menu.
}

void PlayerMenu::drawEquipSlots(float x, float y, sf::RenderTarget& target)
{
    const std::array<std::shared_ptr<Item>, 4> items = equipSlotItems();
    const std::array<EquipSlotContent, 4> contents = equipSlotContents();
    std::array<EquipSlotQuantity, 4> quantities;
    for (int i = 0; i < 4; ++i)
        quantities[i] = equipSlotQuantity(i, contents[i]);

    // Backgrounds, flashing additively while a slot's content has just changed.
    for (int i = 0; i < 4; ++i) {
        Sprite& background = quantities[i].shown ? hudQuantityBgSprite : hudEquipSlotsSprite;
        background.setFrame(i);
        background.setPosition(x + 30.0f + 21.0f * static_cast<float>(i), y - 7.0f);
        background.setColor(255, 255, 255);
        background.setAlpha(255);
        background.draw(target);
        const float flash = slotFlash[static_cast<std::size_t>(i)];
        if (flash > 0.001f) {
            background.setAlpha(static_cast<uint8_t>(std::clamp(flash * 255.0f, 0.0f, 255.0f)));
            background.draw(target, sf::RenderStates(sf::BlendAdd));
            background.draw(target, sf::RenderStates(sf::BlendAdd));
            background.setAlpha(255);
        }
    }

    // The contents: icons at (x + 33 + 21i, y - 4), faded while their slot flashes, so that a flashing slot shows
    // its background. Items without their highlight animations; the spell plain (no frame, no count: the quantity
    // below shows its charges).
    for (int i : { EQUIP_MELEE, EQUIP_RANGED, EQUIP_AMMUNITION }) {
        const std::shared_ptr<Item>& item = items[static_cast<std::size_t>(i)];
        if (item)
            item->drawIcon(target, x + 33.0f + 21.0f * static_cast<float>(i), y - 4.0f,
                opacityOf(1.0f - slotFlash[static_cast<std::size_t>(i)]), false);
    }
    if (Skill* spell = selectedSpell()) {
        const float opacity = (1.0f - slotFlash[EQUIP_SPELL]) * 255.0f;
        spell->draw(target, x + 33.0f + 21.0f * static_cast<float>(EQUIP_SPELL), y - 4.0f, std::clamp(opacity, 0.0f, 255.0f), false, false);
    }

    // Quantities, right-aligned to three characters.
    bool anyShown = false;
    for (const EquipSlotQuantity& quantity : quantities)
        anyShown = anyShown || quantity.shown;
    if (!anyShown)
        return;
    if (!quantityFont)
        quantityFont = ResourceManager::getBitmapFont(QUANTITY_FONT);
    if (!quantityFont)
        return;
    for (int i = 0; i < 4; ++i) {
        if (!quantities[i].shown)
            continue;
        const std::string text = std::to_string(quantities[i].value);
        const float length = static_cast<float>(text.size());
        float left = x + 34.0f + 21.0f * static_cast<float>(i) + 2.0f * (3.0f - length);
        // A number too long for its slot is set tight and ends at the slot's right edge, so that it runs neither
        // into the next slot nor past the panel (three digits fit the slot set tight).
        const float slotRight = x + 30.0f + 21.0f * static_cast<float>(i) + 21.0f;
        const auto drawnWidth = [&](bool tight) {
            // Every glyph but the last advances by the spacing and its (tight) width; the last covers its whole
            // width.
            return static_cast<float>(quantityFont->getTextWidth(text, tight))
                + static_cast<float>(quantityFont->getSpacing()) * (length - 1.0f) + (tight ? 2.0f : 0.0f);
        };
        bool tight = false;
        if (left + drawnWidth(false) > slotRight) {
            tight = true;
            left = slotRight - drawnWidth(true);
        }
        quantityFont->draw(target, quantities[i].color, tight, text, left, y + 8.0f, 4.0f);
    }
}

PlayerMenu::SwapSlide PlayerMenu::swapSlide(int32_t timer)
{
    SwapSlide slide;
    const float t = static_cast<float>(timer) / static_cast<float>(Player::SWAP_TIMER_START);
    slide.progress = std::sqrt(1.0f - std::max(t, 0.0f));
    slide.visible = t > -1.0f;
    return slide;
}

std::vector<PlayerMenu::SwapIcon> PlayerMenu::swapIndicatorIcons()
{
    std::vector<SwapIcon> icons;
    if (!player)
        return icons;
    const sf::Vector2f anchor(player->x + player->width * 0.5f - 8.0f, player->y - 24.0f);
    Inventory& inventory = player->inventory;
    // A weapon: the old one slides 16 pixels right and fades while the new one slides in from 16 pixels left;
    // the new one then stays until its timer reaches -14.
    const auto weapon
        = [&](const std::shared_ptr<Item>& current, const std::shared_ptr<Item>& previous, std::int32_t timer) {
              const SwapSlide slide = swapSlide(timer);
              if (!current || !slide.visible)
                  return;
              const float p = slide.progress;
              if (p < 1.0f && previous)
                  icons.push_back({ previous.get(), nullptr, { anchor.x + 16.0f * p, anchor.y }, opacityOf(1.0f - p) });
              icons.push_back({ current.get(), nullptr, { anchor.x + 16.0f * (p - 1.0f), anchor.y }, opacityOf(p) });
          };
    const std::array<std::shared_ptr<Item>, 4> items = equipSlotItems();
    weapon(items[EQUIP_MELEE], inventory.getMeleeSlot(-1), player->meleeSwapTimer);
    weapon(items[EQUIP_RANGED], inventory.getRangeSlot(-1), player->rangedSwapTimer);
    // A spell rises 16 pixels into place; no old spell is shown.
    if (Skill* spell = selectedSpell()) {
        const SwapSlide slide = swapSlide(player->spellSwapTimer);
        if (slide.visible)
            icons.push_back({ nullptr, spell, { anchor.x, anchor.y + 16.0f * (1.0f - slide.progress) },
                opacityOf(slide.progress) });
    }
    return icons;
}

void PlayerMenu::drawSwapIndicator(sf::RenderTarget& target)
{
    for (const SwapIcon& icon : swapIndicatorIcons()) {
        if (icon.item)
            icon.item->drawIcon(target, icon.position.x, icon.position.y, icon.opacity, false);
        else if (icon.spell)
            icon.spell->draw(target, icon.position.x, icon.position.y, static_cast<float>(icon.opacity), false, false);
    }
}
