#include "app/Client.h"

#include "app/DrawOrder.h"
#include "base/Log.h"
#include "game/GameEngine.h"
#include "input/Config.h"
#include "input/Input.h"
#include "level/Level.h"
#include "resources/ResourceManager.h"

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Shader.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <algorithm>
#include <cmath>

// Not built yet, and so not owned or called here: starting a game (the engine stays null until then), the
// world pass's level drawing, the options menu, the title screen, the online menu, the unlocks menu, the
// credits scene, the editors, the chat box, the save record, the network side (socket, net channel,
// snapshots, Steam callbacks, the hosted server), the fluid thread, the minimap texture and the scene
// sprites. Each joins the constructor, the destructor, update, draw, resized and refreshTexts in the order
// its owner's code gives.

namespace {
constexpr float WORLD_WIDTH = 640.0f;
constexpr float WORLD_HEIGHT = 360.0f;
} // namespace

ClientViewSizes ClientViewSizes::compute(unsigned width, unsigned height, bool forcePerfectPixelScaling)
{
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    const float sx = w * 0.0015625f;
    const float sy = h * 0.0027777778f;
    float scale = sy < sx ? sy : sx;
    if (forcePerfectPixelScaling)
        scale = std::max(1.0f, std::trunc(scale));
    else
        scale = std::max(MIN_PIXEL_SCALE, scale);
    ClientViewSizes sizes;
    sizes.pixelScale = scale;
    sizes.worldView = sf::Vector2f(w * (1.0f / scale), h * (1.0f / scale));
    sizes.guiView = sf::Vector2f(w / scale, h / scale);
    return sizes;
}

Client::Client(sf::RenderWindow& window, Input& input, Config& config, int argc, const char* const* argv)
    : lastStepTime(std::chrono::steady_clock::now())
    , window(&window)
    , input(&input)
    , config(&config)
{
    LOG(L_DEBUG) << "Client::argc:" << argc;
    for (int i = 0; i < argc; ++i)
        LOG(L_DEBUG) << "\t" << (argv && argv[i] ? argv[i] : "");
    worldView.setSize(WORLD_WIDTH, WORLD_HEIGHT);
    window.setView(worldView);
}

Client::~Client()
{
    // The owned objects go in this order: post-processing texture, then its sprite.
    postProcessingTexture.reset();
    postProcessingSprite.reset();
    LOG(L_DEBUG) << "Client::~Game - done!";
}

void Client::update()
{
    // Step timing: the smoothed steps per second of the read-out and the per-level rate sums.
    const auto now = std::chrono::steady_clock::now();
    const int64_t elapsedMicroseconds
        = std::chrono::duration_cast<std::chrono::nanoseconds>(now - lastStepTime).count() / 1000;
    lastStepTime = now;
    ++fpsCount;
    if (elapsedMicroseconds > 0) {
        const double rate = 1000000.0 / static_cast<double>(elapsedMicroseconds);
        fpsSum += static_cast<float>(rate);
        stepsPerSecond += (rate - stepsPerSecond) * 0.025;
    }
    ++stepCount;
    ++stepsSinceMouseMoved;
    ++hud.stepCounter;
    viewZoomFactor = config->viewZoom;
    input->update();
}

void Client::draw(float /*stepMicroseconds*/, float frameRatio)
{
    const float r = std::min(frameRatio, 1.0f);
    smoothedFrameRatio += (r - smoothedFrameRatio) * 0.025f;

    sf::RenderTarget* target = window;
    if (doPostProcessing && postProcessingTexture) {
        postProcessingTexture->clear(sf::Color(0, 0, 0, 255));
        target = postProcessingTexture.get();
    }

    // The screen. The title picture stands for the title screen until that is built; the menus and editors
    // that may take the screen instead join here as they are built.
    if (titleScreenOpen) {
        drawTitlePicture(*target);
        hud.drawVersionStamp(*target, false, *config);
    } else {
        drawWorld(*target);
        drawGui(*target, r);
    }

    if (doPostProcessing && postProcessingTexture && postProcessingSprite) {
        postProcessingTexture->display();
        sf::Shader* shader = ResourceManager::getShader("postprocessing.frag");
        if (!shader) {
            doPostProcessing = false;
            return;
        }
        window->setView(window->getDefaultView());
        postProcessingSprite->setPosition(0.0f, 0.0f);
        sf::RenderStates states;
        states.shader = shader;
        window->draw(*postProcessingSprite, states);
    }
}

// Stands in for the title screen until it is built: its picture, centred in the upper part of the screen.
void Client::drawTitlePicture(sf::RenderTarget& target)
{
    sf::Texture* title = ResourceManager::getTexture("gui/title.png");
    if (!title)
        return;
    target.setView(guiView);
    sf::Sprite sprite(*title);
    const sf::Vector2u size = title->getSize();
    sprite.setOrigin(static_cast<float>(size.x) / 2.0f, static_cast<float>(size.y) / 2.0f);
    sprite.setPosition(std::round(guiView.getSize().x / 2.0f), std::round(guiView.getSize().y / 3.0f));
    target.draw(sprite);
}

bool Client::hasLevel() const
{
    return gameEngine && gameEngine->currLevel;
}

void Client::drawWorld(sf::RenderTarget& target)
{
    if (!hasLevel())
        return;
    const float k = cameraZoom * pixelScale * viewZoomFactor;
    const sf::Vector2u windowSize = window->getSize();
    worldView.setSize(static_cast<float>(windowSize.x) / k, static_cast<float>(windowSize.y) / k);
    target.setView(worldView);

    // The level's layers go between the entities at their depth thresholds. The level (its sky, layers,
    // particles, fluids and fog of war), the character-creation overlay and the entities are drawn here
    // once they are built; until then the draw list is empty and each stage has nothing to draw.
    DrawStageContext context;
    LayerStageDrawer stages(context, [](DrawStage) {});
    const std::vector<int32_t> drawDepths;
    int32_t lastDepth = FIRST_DRAW_DEPTH;
    for (const int32_t depth : drawDepths) {
        if (depth > lastDepth) {
            stages.drawStagesBelow(depth);
            lastDepth = depth;
        }
    }
    stages.drawRemaining();
}

void Client::resized()
{
    const sf::Vector2u size = window->getSize();
    const unsigned W = size.x;
    const unsigned H = size.y;
    const ClientViewSizes sizes = ClientViewSizes::compute(W, H, config->forcePerfectPixelScaling);
    pixelScale = sizes.pixelScale;

    if (!config->fullScreen) {
        config->windowSizeX = static_cast<int32_t>(W);
        config->windowSizeY = static_cast<int32_t>(H);
    }

    worldView.setSize(sizes.worldView);
    window->setView(worldView);
    LOG(L_INFO) << "Client::resized"
                << ": [" << worldView.getSize().x << "," << worldView.getSize().y << "] {" << W << "," << H << "}";

    guiView.setSize(sizes.guiView);
    guiView.setCenter(sizes.guiView.x / 2.0f, sizes.guiView.y / 2.0f);

    // The editors' views, the options menu's, the online menu's, the title screen's and the credits
    // scene's are fitted here once those exist.

    const unsigned maxTextureSize = sf::Texture::getMaximumSize();
    if (!sf::Shader::isAvailable()) {
        LOG(L_INFO) << "Client::resized"
                    << ": Shaders are not available!";
        config->postProcessingEnabled = false;
    } else {
        if (!ResourceManager::getShader("postprocessing.frag")) {
            LOG(L_INFO) << "Client::resized"
                        << ": `postprocessing.frag` not found!";
            config->postProcessingEnabled = false;
        }
        if (W >= maxTextureSize) {
            LOG(L_INFO) << "Client::resized"
                        << ": Window width >= maximum texture size! " << W << " >= " << maxTextureSize;
            config->postProcessingEnabled = false;
        }
        if (H >= maxTextureSize) {
            LOG(L_INFO) << "Client::resized"
                        << ": Window height >= maximum texture size! " << H << " >= " << maxTextureSize;
            config->postProcessingEnabled = false;
        }
    }

    config->saveIni();
    input->save();

    doPostProcessing = config->postProcessingEnabled;
    if (doPostProcessing) {
        LOG(L_INFO) << "Client::resized"
                    << ": Shaders are available, and window size is smaller than maximum size ( " << maxTextureSize
                    << " )";
        postProcessingSprite.reset();
        if (!postProcessingTexture) {
            LOG(L_DEBUG) << "Client::resized"
                         << ": Creating new renderTexture for use in post processing...";
            postProcessingTexture = std::make_unique<sf::RenderTexture>();
        }
        if (postProcessingTexture->create(W, H, sf::ContextSettings())) {
            postProcessingTexture->clear(sf::Color(0, 0, 0, 255));
            postProcessingTexture->display();
            postProcessingSprite = std::make_unique<sf::Sprite>(postProcessingTexture->getTexture());
            config->updateGamma();
        } else {
            LOG(L_INFO) << "Client::resized"
                        << ": Failed to create RenderTextuer of size: " << W << ", " << H;
            LOG(L_INFO) << "Client::resized"
                        << ": Setting doPostProcessing = false.";
            config->postProcessingEnabled = false;
            doPostProcessing = false;
        }
    }
    LOG(L_INFO) << "Client::resized"
                << ": doPostProcessing == " << (doPostProcessing ? "true" : "false");

    // The editors' render targets and the player menus' layout-refresh flags are set here once those exist.
    LOG(L_DEBUG) << "Client::resized"
                 << ": Done.";
}

void Client::refreshTexts()
{
    // The texts to rebuild belong to the items, players, player menus, title screen, online menu and options
    // menu; none of them exists yet, so nothing holds a translated text here.
    LOG(L_DEBUG) << "Client::refreshTexts";
}

void Client::handleMouseButton(int button, int x, int y, bool pressed)
{
    // The menus and editors take the mouse buttons once they exist; until then a click does nothing.
}
