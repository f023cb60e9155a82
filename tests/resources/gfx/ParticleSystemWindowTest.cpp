/*
 * Draws small particle pools into a 128 x 128 render texture and reads single pixels back to check
 * what was painted. The fixture owns the target, the sheet and a stub level, and each test builds
 * its own pool over that level. Particles are made still and stepped once, then a test may change
 * them before the pool is drawn, so the expected colour follows from alpha and position. Until a
 * pool is given its sheet, sheet cells leave the target black, while lines show without one.
 */
#include "resources/gfx/Particle.h"
#include "resources/gfx/ParticleLevelInterface.h"
#include "resources/gfx/ParticleSystem.h"
#include "resources/gfx/Sprite.h"

#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <vector>

// Drawing a particle pool into a render texture (needs a display: runs under a virtual one).

namespace {

// An open 8 x 8 level whose tiles (1, 1) to (2, 2) are unlit.
class DarkCornerLevel : public ParticleLevelInterface {
public:
    float getGravity() const override { return 0.f; }
    int getWidthInTiles() const override { return 8; }
    int getHeightInTiles() const override { return 8; }
    TileFaces getTileFaces(int tileX, int tileY) const override
    {
        TileFaces faces;
        faces.light = tileX >= 1 && tileX <= 2 && tileY >= 1 && tileY <= 2 ? 0 : 255;
        return faces;
    }
    bool isOpenLeft() const override { return true; }
    bool isOpenRight() const override { return true; }
    bool isTileSolid(float, float) const override { return false; }
    bool isPointInWater(float, float) const override { return false; }
    bool areParticlesEnabled() const override { return true; }
    // Each test keeps its pool in a local variable, so the level has none to hand out.
    ParticleSystem* getParticleSystem() override { return nullptr; }
};

class ParticleSystemWindowTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test draws into a target
    // that was not created.
    void SetUp() override { ASSERT_TRUE(target.create(128, 128)); }

    sf::Image render(ParticleSystem& system, sf::Color background = sf::Color::Black)
    {
        target.clear(background);
        system.draw(target);
        // SFML brings the target's texture up to date in display, so the pixels must be copied
        // after it.
        target.display();
        return target.getTexture().copyToImage();
    }

    // Gives the pool's sprite an all-white sheet of 4 x 57 cells, as if "particles.png" had loaded.
    void giveSheet(ParticleSystem& system)
    {
        sf::Image image;
        image.create(64, 16 * Particle::KIND_COUNT, sf::Color::White);
        ASSERT_TRUE(sheet.loadFromImage(image));
        // The sprite is given the address of the sheet, which is why the sheet is a fixture
        // member: it outlives the pools local to the tests.
        system.getSprite().setTexture(&sheet);
        system.getSprite().fitToSheet(sheet.getSize().x, sheet.getSize().y);
    }

    // A still particle of the kind, stepped once so that its alpha and visibility are set.
    Particle* still(ParticleSystem& system, int kind, float x, float y, bool alwaysVisible = false)
    {
        Particle* particle = system.allocate();
        particle->init(x, y, kind, 0, alwaysVisible);
        // Cleared after init and before step, so that the step cannot carry the particle away from
        // x, y.
        particle->vx = particle->vy = particle->ax = particle->gravity = 0.f;
        particle->rotation = particle->spin = 0.f;
        particle->step();
        return particle;
    }

    sf::RenderTexture target;
    sf::Texture sheet;
    DarkCornerLevel level;
};

TEST_F(ParticleSystemWindowTest, LinesAreSixVelocityLengthsAndNeedNoSheet)
{
    ParticleSystem system(4, &level);
    Particle* particle = still(system, 54, 60.5f, 100.5f);
    // Set after the one step, so the particle still stands at 60.5 and the speed shows only as
    // length: 6 x 5 = 30 pixels.
    particle->vx = 5.f;
    const sf::Image image = render(system);
    // Red at alpha 100 over black, from x = 60 to x = 90.
    const sf::Color middle = image.getPixel(75, 100);
    EXPECT_NEAR(middle.r, 100, 2);
    EXPECT_EQ(middle.g, 0);
    EXPECT_EQ(image.getPixel(95, 100), sf::Color::Black);
    EXPECT_EQ(image.getPixel(55, 100), sf::Color::Black);
}

TEST_F(ParticleSystemWindowTest, SheetCellsDrawOnlyWithTheSheet)
{
    ParticleSystem system(4, &level);
    still(system, 24, 100.f, 100.f, true);
    EXPECT_EQ(render(system).getPixel(100, 100), sf::Color::Black) << "no sheet loaded yet";
    giveSheet(system);
    const sf::Color drawn = render(system).getPixel(100, 100);
    EXPECT_NEAR(drawn.r, 100, 2); // kind 24 starts at alpha 100
}

TEST_F(ParticleSystemWindowTest, DeadAndUnlitRecordsAreNotDrawn)
{
    ParticleSystem system(4, &level);
    giveSheet(system);
    Particle* spent = still(system, 24, 100.f, 40.f, true);
    // Both counters are cleared after the step, so the record is still in the pool when it is
    // drawn.
    spent->life = 0;
    spent->fade = 0;
    still(system, 24, 40.f, 40.f); // in an unlit tile
    still(system, 24, 24.f, 100.f); // lit
    Particle* forced = still(system, 24, 20.f, 20.f, true); // unlit, but always visible
    const sf::Image image = render(system);
    EXPECT_EQ(image.getPixel(100, 40), sf::Color::Black);
    EXPECT_EQ(image.getPixel(44, 44), sf::Color::Black);
    EXPECT_NE(image.getPixel(24, 100), sf::Color::Black);
    EXPECT_NE(image.getPixel(forced->x, forced->y), sf::Color::Black);
}

TEST_F(ParticleSystemWindowTest, AdditiveParticlesBrighten)
{
    ParticleSystem system(4, &level);
    giveSheet(system);
    // This spot lies in an unlit tile, so the particle has to be forced visible.
    Particle* glow = still(system, 24, 40.f, 40.f, true);
    glow->alpha = 128;
    glow->additive = true;
    Particle* dust = still(system, 24, 90.f, 90.f, true);
    dust->alpha = 128;
    const sf::Image image = render(system, sf::Color(100, 100, 100));
    // Additive: 100 + 255 x 0.5; blended: 100 x 0.5 + 255 x 0.5.
    EXPECT_NEAR(image.getPixel(40, 40).r, 228, 3);
    // At alpha 128 the blend gives 128 + 100 x 127 / 255, about 178, which is 50 below the
    // additive result and far outside the tolerance.
    EXPECT_NEAR(image.getPixel(90, 90).r, 178, 3);
}

} // namespace
