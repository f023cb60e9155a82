/*
 * Drives ResourceManager through the work that ends in textures, fonts or shaders, and checks the
 * result by reading pixels back with copyToImage. The tests write their assets to disk, queue them
 * with initializeWithTasks, and then trigger the graphics work from the test's own thread through
 * a getter, processImage or finishInitialization. Loading and uploading are separate steps, so
 * several tests check what is visible between the two. ResourceManager is used through static
 * calls, so what one call loads stays there for the next, and texture pointers are held across
 * later calls to show that the object itself is updated rather than replaced.
 */
#include "resources/ResourceManagerFixture.h"

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Shader.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <fstream>
#include <iterator>
#include <thread>

// Texture upload, padded sheets, shaders and font filtering: everything that needs the graphics context.
namespace {

using Task = ResourceTask;

class ResourceManagerWindowTest : public ResourceManagerFixture {
protected:
    // A sheet of columns x rows frames of w x h pixels; every pixel's colour encodes its position.
    static sf::Image sheet(unsigned w, unsigned h, unsigned columns, unsigned rows)
    {
        sf::Image image;
        image.create(w * columns, h * rows);
        // Red holds x and green holds y, so pixel (32, 8) is (32, 8, 100, 255) and a copied pixel
        // tells where it came from. The cast wraps at 256, so colours are unique only in sheets up
        // to 256 pixels a side; the largest ones used here are 48 x 16 and 32 x 20.
        for (unsigned y = 0; y < h * rows; ++y)
            for (unsigned x = 0; x < w * columns; ++x)
                image.setPixel(x, y, sf::Color(static_cast<sf::Uint8>(x), static_cast<sf::Uint8>(y), 100, 255));
        return image;
    }

    // Stores the same system typeface under whatever name a test needs. ASSERT_TRUE needs a void
    // function and ends only this helper, so a missing typeface is reported here while the calling
    // test goes on.
    void writeFont(const std::string& name) const
    {
        std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
        ASSERT_TRUE(in);
        writeFile("gfx/font/" + name, std::string(std::istreambuf_iterator<char>(in), {}));
    }
};

TEST_F(ResourceManagerWindowTest, TexturesAreUploadedOnFirstRequestWithTheirFlags)
{
    // Three black pixels and a red one at (1, 1): enough to tell the mask from the outline mask,
    // since black is the outline colour.
    sf::Image image = plainImage(2, 2, sf::Color(0, 0, 0, 255));
    image.setPixel(1, 1, sf::Color(255, 0, 0, 255));
    writeImage("gfx/a.png", image);
    ResourceManager::initializeWithTasks(
        { task(Task::IMAGE_WITH_MASK_AND_OUTLINE, "a.png"), task(Task::REPEATED_TEXTURE, "a.png") }, false, false,
        false);

    sf::Texture* texture = ResourceManager::getTexture("a.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->isRepeated());
    EXPECT_FALSE(texture->isSmooth());
    // A second request must hand back the same object, not upload again.
    EXPECT_EQ(ResourceManager::getTexture("a.png"), texture);
    sf::Texture* mask = ResourceManager::getTextureMask("a.png");
    sf::Texture* outline = ResourceManager::getTextureOutlineMask("a.png");
    ASSERT_TRUE(mask && outline);
    // The red pixel is opaque, so it is white in the mask, but it is not outline, so the outline
    // mask leaves it transparent. The black pixel at (0, 0) is the reverse case for the outline.
    EXPECT_EQ(mask->copyToImage().getPixel(1, 1), sf::Color::White);
    EXPECT_EQ(outline->copyToImage().getPixel(1, 1), sf::Color::Transparent);
    EXPECT_EQ(outline->copyToImage().getPixel(0, 0), sf::Color::White);
}

// The hot reload gives a sheet already on the GPU its new pixels in place, as its mask: the sprites drawing it
// keep their texture and show the edit.
TEST_F(ResourceManagerWindowTest, TheHotReloadUpdatesTheSheetsAlreadyUploaded)
{
    writeImage("gfx/a.png", plainImage(2, 2, sf::Color::Red));
    const AssetTask sheet = task(Task::IMAGE_WITH_MASK, "a.png");
    ResourceManager::initializeWithTasks({ sheet }, false, false, false);
    sf::Texture* texture = ResourceManager::getTexture("a.png");
    sf::Texture* mask = ResourceManager::getTextureMask("a.png");
    ASSERT_TRUE(texture && mask);

    // The edit also changes the size, from 2 x 2 to 4 x 2, so the texture must be resized in place
    // and not merely refilled.
    sf::Image edited = plainImage(4, 2, sf::Color::Blue);
    edited.setPixel(0, 0, sf::Color::Transparent);
    writeImage("gfx/a.png", edited);
    ResourceManager::reloadTextures({ sheet });
    EXPECT_EQ(ResourceManager::getTexture("a.png"), texture);
    EXPECT_EQ(texture->getSize(), sf::Vector2u(4, 2));
    EXPECT_EQ(texture->copyToImage().getPixel(1, 1), sf::Color::Blue);
    EXPECT_EQ(mask->copyToImage().getPixel(0, 0), sf::Color::Transparent);
    // Column 3 lies outside the old 2 x 2 sheet, so this pixel shows that the mask grew as well.
    EXPECT_EQ(mask->copyToImage().getPixel(3, 1), sf::Color::White);
}

TEST_F(ResourceManagerWindowTest, UploadingANameTwiceKeepsTheFirstTexture)
{
    writeImage("gfx/a.png", plainImage(2, 2));
    ResourceManager::initializeWithTasks({ task(Task::IMAGE_WITH_MASK, "a.png") }, false, false, false);
    // A map owned by the test lets uploadTexture be called directly, and its size shows that the
    // second call added nothing.
    ResourceManager::TextureMap map;
    const auto* record = ResourceManager::findImage("a.png");
    sf::Texture* first = ResourceManager::uploadTexture("a.png", *record, map);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ResourceManager::uploadTexture("a.png", *record, map), first);
    EXPECT_TRUE(logContains("ResourceManager::uploadTexture: texture 'a.png' was already uploaded!!!"));
    EXPECT_EQ(map.size(), 1u);
}

TEST_F(ResourceManagerWindowTest, ARepeatTaskAfterTheUploadTakesEffectWhenLoadingFinishes)
{
    writeImage("gfx/a.png", plainImage(2, 2));
    // Tests that call finishInitialization publish a config first.
    publishConfig(false);
    ResourceManager::initializeWithTasks({ task(Task::IMAGE_WITH_MASK, "a.png") }, false, false, false);
    sf::Texture* texture = ResourceManager::getTexture("a.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_FALSE(texture->isRepeated());
    // The second batch builds on the first: the image and its uploaded texture stay, and only the
    // repeat flag is new.
    ResourceManager::initializeWithTasks({ task(Task::REPEATED_TEXTURE, "a.png") }, false, false, false);
    EXPECT_FALSE(texture->isRepeated()); // the loader thread leaves the graphics context alone
    ResourceManager::finishInitialization(false);
    EXPECT_TRUE(texture->isRepeated());
}

// Each frame gets a border one pixel wide on every side, filled from its own nearest edge pixels,
// so neighbouring frames do not touch in the padded sheet.
TEST_F(ResourceManagerWindowTest, PaddedSheetsRepeatEachFramesEdges)
{
    writeImage("gfx/sheet.png", sheet(16, 16, 3, 1));
    ResourceManager::initializeWithTasks({ task(Task::IMAGE_WITH_MASK, "sheet.png") }, false, false, false);
    // The padded sheet goes by the source name with "@" in front, and it does not exist until
    // processImage has built it.
    EXPECT_EQ(ResourceManager::getTexture("@sheet.png"), nullptr);

    ResourceManager::PostProcessingEntry entry { 16, 16 };
    // The result is the number of frames still to build; with false as the last argument the whole
    // sheet is done in one call.
    EXPECT_EQ(ResourceManager::processImage("sheet.png", entry, false), 0);
    sf::Texture* padded = ResourceManager::getTexture("@sheet.png");
    ASSERT_NE(padded, nullptr);
    // Three cells of 16 + 2 pixels make 54, and one row of 16 + 2 makes 18.
    ASSERT_EQ(padded->getSize(), sf::Vector2u(54, 18));
    const sf::Image out = padded->copyToImage();
    const sf::Image in = sheet(16, 16, 3, 1);
    // The cell of frame 2 starts at 2 * 18 = 36, so its content starts at 37, while in the source
    // the frame starts at 2 * 16 = 32.
    EXPECT_EQ(out.getPixel(37, 1), in.getPixel(32, 0)); // frame 2 at (37, 1)
    EXPECT_EQ(out.getPixel(36, 0), in.getPixel(32, 0)); // its top-left pixel repeated at the corner
    EXPECT_EQ(out.getPixel(53, 17), in.getPixel(47, 15)); // bottom-right corner of the last cell
    EXPECT_EQ(out.getPixel(36, 9), in.getPixel(32, 8)); // left border repeats the left column
    // 44 is 36 + 1 + 7, the eighth column of the frame, which is 32 + 7 = 39 in the source.
    EXPECT_EQ(out.getPixel(44, 17), in.getPixel(39, 15)); // bottom border repeats the bottom row
    EXPECT_EQ(out.getPixel(1, 1), in.getPixel(0, 0));
}

TEST_F(ResourceManagerWindowTest, IncrementalFinishingBuildsSixteenFramesPerCall)
{
    writeImage("gfx/tiles.png", sheet(4, 4, 8, 5)); // 40 frames
    ResourceManager::initializeWithTasks({ task(Task::IMAGE_WITH_MASK, "tiles.png") }, false, false, false);
    ResourceManager::PostProcessingEntry entry { 4, 4 };
    // 40 frames less 16 leave 24, then 8, and the last call builds those 8 and returns 0.
    EXPECT_EQ(ResourceManager::processImage("tiles.png", entry, true), 24);
    EXPECT_EQ(ResourceManager::processImage("tiles.png", entry, true), 8);
    EXPECT_EQ(ResourceManager::processImage("tiles.png", entry, true), 0);
    // The three calls must go on filling one render texture instead of starting a new one each
    // time.
    EXPECT_EQ(countLines("creating new RenderTexture for \"@tiles.png\""), 1);

    // The same through finishInitialization, which returns early until the sheet is done.
    ResourceManager::cleanUp();
    publishConfig(false);
    ResourceManager::initializeWithTasks(
        { task(Task::IMAGE_WITH_MASK, "tiles.png"), task(Task::POST_PROCESSING, "tiles.png", 4.0f, 4.0f) }, false,
        false, false);
    // The first two calls leave 24 and 8 frames, so initialization may not count as finished
    // before the third.
    for (int call = 0; call < 2; ++call) {
        ResourceManager::finishInitialization(true);
        EXPECT_FALSE(ResourceManager::isInitializationFinished()) << call;
    }
    ResourceManager::finishInitialization(true);
    EXPECT_TRUE(ResourceManager::isInitializationFinished());
    ASSERT_NE(ResourceManager::getTexture("@tiles.png"), nullptr);
    // 8 columns of 4 + 2 pixels give 48, and 5 rows of 4 + 2 give 30.
    EXPECT_EQ(ResourceManager::getTexture("@tiles.png")->getSize(), sf::Vector2u(48, 30));
}

TEST_F(ResourceManagerWindowTest, AFrameSizeThatDoesNotFitFailsTheSheet)
{
    writeImage("gfx/small.png", plainImage(4, 4));
    ResourceManager::initializeWithTasks({ task(Task::IMAGE_WITH_MASK, "small.png") }, false, false, false);
    // A zero width, a negative height and a width larger than the 4 x 4 image. Failure is -1,
    // which keeps it apart from 0, the result of a finished sheet.
    const std::pair<int, int> sizes[] = { { 0, 4 }, { 4, -1 }, { 8, 4 } };
    for (const auto& [w, h] : sizes) {
        ResourceManager::PostProcessingEntry entry { w, h };
        EXPECT_EQ(ResourceManager::processImage("small.png", entry, false), -1) << w << " x " << h;
    }
    // This size is valid, so the failure below comes from the absent image alone.
    ResourceManager::PostProcessingEntry entry { 4, 4 };
    EXPECT_EQ(ResourceManager::processImage("absent.png", entry, false), -1);
    EXPECT_TRUE(logContains("failed to get preTexture for \"absent.png\""));
}

TEST_F(ResourceManagerWindowTest, FinishingLoadsTheShaderAndFiltersTheFonts)
{
    writeFile("gfx/shaders/postprocessing.frag",
        "uniform sampler2D texture;\nuniform float gamma;\nvoid main() {\n"
        "    gl_FragColor = pow(texture2D(texture, gl_TexCoord[0].xy), vec4(gamma));\n}\n");
    // Both files hold the same typeface, so any difference in smoothing below comes from their
    // names and tasks, not from the font data.
    writeFont("Tiny_04b.ttf");
    writeFont("NotoSansCJKkr-Regular.otf");
    publishConfig(false);
    ResourceManager::initializeWithTasks(
        { task(Task::FONT, "Tiny_04b.ttf", 0.0f), task(Task::FONT, "NotoSansCJKkr-Regular.otf", 1.0f) }, false, false,
        true, 2);
    // The loaders must be done before finishInitialization, or the fonts might not be there to
    // filter.
    ASSERT_TRUE(waitForLoaders());
    ResourceManager::finishInitialization(false);
    ASSERT_TRUE(ResourceManager::isInitializationFinished());
    sf::Shader* shader = ResourceManager::getShader("postprocessing.frag");
    ASSERT_NE(shader, nullptr);
    EXPECT_TRUE(logContains("ResourceManager::loadShader: Shader postprocessing.frag successfully loaded!"));
    EXPECT_FALSE(logContains("Could not load postprocessing.frag"));
    // SFML keeps a separate glyph texture for each character size, so the filter has to hold for
    // more than one size.
    for (unsigned size : { 8u, 12u, 16u }) {
        EXPECT_FALSE(ResourceManager::getDefaultFont()->getTexture(size).isSmooth()) << size;
        EXPECT_TRUE(ResourceManager::getCjkFont()->getTexture(size).isSmooth()) << size;
    }
    ResourceManager::reloadShaders();
    // The shader is looked up again after the reload instead of using the pointer taken before it.
    EXPECT_NE(ResourceManager::getShader("postprocessing.frag"), nullptr);
    EXPECT_EQ(ResourceManager::getShader("missing.frag"), nullptr);
    EXPECT_TRUE(logContains("Failed to lazy load shader!"));
}

TEST_F(ResourceManagerWindowTest, TheLoadingScreenTextureAppearsOnceItsImageIsLoaded)
{
    EXPECT_EQ(ResourceManager::getLoadingScreenTexture(), nullptr);
    writeImage("gfx/gui/loading.png", plainImage(4, 2));
    ResourceManager::initializeWithTasks({ task(Task::IMAGE_WITH_MASK, "gui/loading.png") }, false, false, false);
    sf::Texture* loading = ResourceManager::getLoadingScreenTexture();
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->getSize(), sf::Vector2u(4, 2));
    // The loading screen shares the texture stored under the image's name; there is no second
    // copy.
    EXPECT_EQ(ResourceManager::getTexture("gui/loading.png"), loading);
}

TEST_F(ResourceManagerWindowTest, PaletteSwappedTexturesAndTheirReload)
{
    // Colours are matched by their position in the palettes: a pixel equal to colour 0 of
    // "default", black, becomes colour 0 of the requested palette, so the all-black bat turns into
    // (200, 0, 0).
    writeFile("palettes.json", R"({"palette-groups": [{ "name": "bat", "texture-names": ["bat.png"],
        "palettes": [ { "name": "default", "colors": [[0, 0, 0, 255]] },
                      { "name": "red", "colors": [[200, 0, 0, 255]] } ] } ]})");
    writeImage("gfx/bat.png", plainImage(2, 2, sf::Color::Black));
    publishConfig(false);
    ResourceManager::initializeWithTasks(
        { task(Task::IMAGE_WITH_MASK, "bat.png"), task(Task::PALETTE_DATABASE, "") }, false, false, false);
    ResourceManager::finishInitialization(false);

    sf::Texture* plain = ResourceManager::getTexture("bat.png");
    ASSERT_NE(plain, nullptr);
    // The default palette changes nothing, so the plain texture itself is returned.
    EXPECT_EQ(ResourceManager::getTextureAltPalette("bat.png", "bat", "default"), plain);
    sf::Texture* red = ResourceManager::getTextureAltPalette("bat.png", "bat", "red");
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->copyToImage().getPixel(0, 0), sf::Color(200, 0, 0, 255));

    // This is a copy, so the edits below reach the database only through setPaletteGroup, and the
    // textures only through the reload after it.
    PaletteDatabase::PaletteGroup group = PaletteDatabase::getPaletteGroup("bat");
    group.palettes["red"].colors = { sf::Color(0, 150, 0, 255) };
    group.palettes["blue"] = PaletteDatabase::Palette { "blue", { sf::Color(0, 0, 150, 255) } };
    PaletteDatabase::setPaletteGroup(group);
    ResourceManager::reloadAllTexturePaletteSwaps();
    EXPECT_EQ(ResourceManager::getTextureAltPalette("bat.png", "bat", "red"), red); // the same texture object
    EXPECT_EQ(red->copyToImage().getPixel(0, 0), sf::Color(0, 150, 0, 255));
    sf::Texture* blue = ResourceManager::getTextureAltPalette("bat.png", "bat", "blue");
    ASSERT_NE(blue, nullptr);
    EXPECT_EQ(blue->copyToImage().getPixel(1, 1), sf::Color(0, 0, 150, 255));
}

// Loader threads run repeat tasks while the main thread uploads the same textures: both take the texture
// lock before the image lock, so this ends, and every texture ends up repeated.
TEST_F(ResourceManagerWindowTest, UploadsDuringRepeatTasksEndAndEveryTextureIsRepeated)
{
    const int imageCount = 6;
    std::vector<AssetTask> tasks;
    for (int i = 0; i < imageCount; ++i) {
        writeImage("gfx/r" + std::to_string(i) + ".png", plainImage(2, 2));
        tasks.push_back(task(Task::IMAGE_WITH_MASK, "r" + std::to_string(i) + ".png"));
    }
    // The tasks go round the six names, 100 for each, so the loaders stay busy with the textures
    // while the loop below requests them.
    for (int i = 0; i < 600; ++i)
        tasks.push_back(task(Task::REPEATED_TEXTURE, "r" + std::to_string(i % imageCount) + ".png"));
    publishConfig(false);
    ResourceManager::initializeWithTasks(tasks, false, false, true, 3);
    // Loader threads that never end become a failed assertion instead of an endless loop.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!ResourceManager::areLoaderThreadsDone()) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        // Only the requests matter here, for the uploads they cause; the result is not checked, as
        // an image may not be loaded yet.
        for (int i = 0; i < imageCount; ++i)
            ResourceManager::getTexture("r" + std::to_string(i) + ".png");
    }
    // A repeat task that ran after its texture was uploaded takes effect only in this call, so the
    // flags are checked after it.
    ResourceManager::finishInitialization(false);
    for (int i = 0; i < imageCount; ++i) {
        sf::Texture* texture = ResourceManager::getTexture("r" + std::to_string(i) + ".png");
        ASSERT_NE(texture, nullptr);
        EXPECT_TRUE(texture->isRepeated()) << i;
    }
}

} // namespace
