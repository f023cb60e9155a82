// The HUD icon's animation state (needs a render target: runs under a virtual display).

#include "entity/StatusEffectTestSupport.h"
#include "resources/gfx/Sprite.h"

#include <gtest/gtest.h>

#include <SFML/Graphics/RenderTexture.hpp>

namespace {

using StatusEffectHudWindowTest = StatusEffectFixture;

TEST_F(StatusEffectHudWindowTest, IconSlidesInPulsesAndSinksWhenEnded)
{
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(64, 64));
    auto unit = add<TestUnit>();
    StatusEffect effect(unit, STATUS_SPEEDY, 500, 1.f);

    effect.drawHudIcon(target, 0.f, 0.f, 40.f);
    // First draw: placed at its slot, 5 pixels down, and easing up.
    EXPECT_FLOAT_EQ(effect.hudX, 40.f);
    EXPECT_FLOAT_EQ(effect.hudY, 5.f * 0.875f);
    for (int i = 0; i < 200; ++i)
        effect.drawHudIcon(target, 0.f, 0.f, 16.f);
    EXPECT_NEAR(effect.hudX, 16.f, 0.01f);
    EXPECT_NEAR(effect.hudY, 0.f, 0.01f);
    EXPECT_GE(effect.hudAlpha, 0.6f);
    EXPECT_LE(effect.hudAlpha, 1.f);

    effect.startOrEndEffect(false);
    for (int i = 0; i < 200; ++i)
        effect.drawHudIcon(target, 0.f, 0.f, 16.f);
    EXPECT_NEAR(effect.hudY, 10.f, 0.01f);
    EXPECT_LT(effect.hudAlpha, 0.01f);

    // The menu icon is the kind's cell of the status sheet.
    effect.drawIcon(target, 8.f, 8.f);
    EXPECT_EQ(effect.getIcon().getFileName(), "status.png");
    EXPECT_EQ(effect.getIcon().getFrame(), STATUS_SPEEDY);
}

} // namespace
