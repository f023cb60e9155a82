// What the application object makes of the built-in art when it is built: the five scene pictures, and the
// DEBUG line with the number of entity types.
#include "support/RunWindowFixture.h"

#include <string>
#include <vector>

namespace {

class ClientSceneSpritesWindowTest : public RunWindowFixture { };

TEST_F(ClientSceneSpritesWindowTest, TheScenePicturesAreTheSheetsFramesAtTheOrigin)
{
    struct Case {
        const char* file;
        int frameWidth;
        int frameHeight;
    };
    // 0 x 0: the whole image is the one frame.
    const std::vector<Case> cases = {
        { "scenes/cavemouth/backdrop.png", 0, 0 },
        { "scenes/cavemouth/lighting.png", 0, 0 },
        { "scenes/fairytransition/backdrop.png", 400, 122 },
        { "scenes/fairytransition/foreground.png", 400, 122 },
        { "scenes/statue/transition.png", 400, 122 },
    };
    ASSERT_EQ(client->sceneSprites.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const Sprite& sprite = client->sceneSprites[i];
        SCOPED_TRACE(c.file);
        EXPECT_EQ(sprite.getFileName(), c.file);
        EXPECT_EQ(sprite.getPosition(), sf::Vector2f(0.0f, 0.0f));
        // The generated sheet is there, and holds whole frames of the size asked for.
        const sf::Texture* texture = ResourceManager::getTexture(c.file);
        ASSERT_NE(texture, nullptr);
        const sf::Vector2u size = texture->getSize();
        const sf::Vector2u frame = c.frameWidth == 0
            ? size
            : sf::Vector2u(static_cast<unsigned>(c.frameWidth), static_cast<unsigned>(c.frameHeight));
        EXPECT_EQ(static_cast<unsigned>(sprite.getTextureRect().width), frame.x);
        EXPECT_EQ(static_cast<unsigned>(sprite.getTextureRect().height), frame.y);
        EXPECT_EQ(size.x % frame.x, 0u);
        EXPECT_EQ(size.y % frame.y, 0u);
    }
    EXPECT_TRUE(logContains("DEBUG  : Number of entity types: 126"));
}

} // namespace
