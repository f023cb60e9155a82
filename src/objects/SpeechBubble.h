#pragma once

#include "entity/Entity.h"
#include "resources/gfx/Sprite.h"

#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <memory>

// A small picture over a character's head: one icon of the bubble sheet, faded in, kept for a while, faded out,
// bobbing gently. The shopkeeper and the thief each make one when they enter a level, add it to the level, move
// it with themselves every step and ask it to show an icon whenever the situation the icon stands for arises.
// The bubble knows nothing of what its icons mean. It is made on every peer by its owner and never replicated.
class SpeechBubble : public Entity {
public:
    static constexpr float SIZE = 24.f;
    // Steps of a fade-in, and the last steps of the show time during which the icon fades out.
    static constexpr std::int32_t FADE_STEPS = 20;
    // How long showIcon keeps an icon up unless the caller says otherwise.
    static constexpr std::int32_t DEFAULT_SHOW_STEPS = 180;
    // Icons on the sheet (the count the game's art has, used when the sheet itself cannot be read).
    static constexpr int SHEET_ICONS = 9;

    // Drawn at depth 99, always lit, out of both collision passes; hidden until the first showIcon.
    SpeechBubble(float x, float y);

    // A new bubble at (x, y), added to the level (its owner keeps it and moves it).
    static std::shared_ptr<SpeechBubble> addTo(Level& level, float x, float y);
    // Lets the owner's bubble go: it is marked dead (the level removes it) and the pointer emptied. Nothing for none.
    static void retire(std::shared_ptr<SpeechBubble>& bubble);

    // Makes the bubble's picture (with a level) on the current icon.
    void setLevel(Level* newLevel) override;
    // The bob and the two countdowns.
    void step() override;
    // A client's copy of the owner runs the same step for its own bubble.
    void interpolate() override { step(); }
    void draw(sf::RenderTarget& target) override;
    void doCollision(const std::shared_ptr<Entity>&) override { }

    // Shows icon n for the steps given. A new icon fades in from nothing; the same icon asked for again while it
    // fades out (or after it vanished) fades back in from the opacity it still had; the same icon asked for while
    // fully shown only has its time renewed, so an icon kept up by repeated calls stays fully visible.
    void showIcon(std::int32_t n, std::int32_t steps = DEFAULT_SHOW_STEPS);
    // The icon is up with time left (showTicks above 0).
    bool isShowing(std::int32_t n) const { return icon == n && showTicks > 0; }
    // The opacity of this step: 255 - 12.75 per fade-in step still to come while fading in; a twentieth of
    // 255 per step left during the last 20 steps; else 255.
    std::uint8_t getAlpha() const;
    // Where the picture's top-left corner is drawn: the position drifting by half a pixel on two periods.
    sf::Vector2f getBobPosition() const;

    // Members, in order.
    Sprite bubbleSprite;
    std::int32_t icon = 8;
    std::int32_t bobTicks = 0;
    std::int32_t showTicks = 0;
    std::int32_t appearTicks = 0;
};
