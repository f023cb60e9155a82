#include "app/Client.h"

#include "app/ClientOptionsMenu.h"
#include "app/CreditsScene.h"
#include "app/LaunchArguments.h"
#include "app/OnlineMenu.h"
#include "app/StartupOptions.h"
#include "base/Log.h"
#include "combat/Skill.h"
#include "editors/AttackScriptEditor.h"
#include "editors/LevelEditor.h"
#include "editors/PaletteEditor.h"
#include "editors/UGCBrowser.h"
#include "entity/EntityType.h"
#include "game/GameEngine.h"
#include "input/Config.h"
#include "input/Input.h"
#include "items/Item.h"
#include "level/Level.h"
#include "level/LevelView.h"
#include "net/ClientConnection.h"
#include "net/Server.h"
#include "net/wire/Message.h"
#include "player/Player.h"
#include "resources/ResourceManager.h"
#include "ui/ItemTooltipPanel.h"
#include "ui/PlayerMenu.h"
#include "ui/UiKinds.h"

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Shader.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <algorithm>
#include <cmath>

// The components so far, in update and draw order: the debug read-outs, the title picture, the world pass, the
// GUI pass, the HUD; in the input order the title picture alone. Those to come join as follows.
// - Editors (level, attack-script, palette): no components. The first open one takes the whole step (update,
//   before the input pass), the whole frame (draw) and the mouse buttons after the menus (app/ClientEditors.cpp).
// - Input pass, with the chat: after the editors (the chat box draws inside the GUI pass, at its place there).
// - Menus: the title screen and the online menu in the title picture's place; the options and unlocks menus
//   right after the GUI pass. The credits scene steps before the engine step but draws over everything, so
//   its drawing is a component of its own at the end of the list.
// - Network side (socket, net channel, snapshots, Steam callbacks, the hosted server): after the menus, whose
//   results may start it; then the music choice and the world's step, before the HUD.
// - Camera: last, after the HUD; it places worldView for the next frame.
// Input order: the credits scene, the options menu, the online menu, the editors, then the title screen last.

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
    : chat(input)
    , window(&window)
    , input(&input)
    , config(&config)
    , titlePicture(*this, config)
    , levelView(std::make_unique<LevelView>())
    , worldPass(*this)
    , gui(*this, input, config)
{
    // Item and tree tooltips are drawn by the interface's text panels.
    ItemTooltipPanel::registerDrawer();
    // The save points' menus are the interface's kinds.
    registerUiKinds();
    components.add(debug);
    // ---- The level editor and the custom world browser ----
    ugcBrowser = std::make_unique<UGCBrowser>(window, input);
    // ---- end of the level editor and custom world browser block ----
    // ---- The title screen ----
    makeTitleScreen();
    // ---- end of the title screen block ----
    components.add(titlePicture);
    components.add(worldPass);
    components.add(gui);
    components.add(hud);
    // ---- The online menu ----
    attachOnlineMenu();
    // ---- end of the online menu block ----
    // ---- The level editor and the custom world browser ----
    // The online menu shows the browser to pick a world to host.
    onlineMenu->setWorldBrowser(ugcBrowser.get());
    // ---- end of the level editor and custom world browser block ----
    // ---- The options menu ----
    addOptionsMenu(window, input, config);
    // ---- end of the options menu block ----
    // The settings page's "Show Debug Info" box switches the debug read-outs (the frame-rate read-out and the
    // version stamp). They are on from the start; the box shows them as they are and switches them only when the
    // player changes it.
    optionsMenu->menu.debugInformation = &debug.frameRateReadout;
    // ---- The unlocks menu ----
    unlocksMenuComponent = makeUnlocksMenu(*this, window, input);
    components.add(*unlocksMenuComponent);
    // ---- end of the unlocks menu block ----
    // ---- The credits scene ----
    // Drawn last, over everything else; the first to see a mouse button.
    credits = std::make_unique<CreditsScene>(&window, &optionsMenu->menu, nullptr);
    components.add(*credits);
    // ---- end of the credits scene block ----
    // ---- The run on the client (step, new game, level change, input pass, menu results) ----
    // The run's own parts of the step (input pass, engine step, world, HUD counters, fade-out end) run in
    // update around the components (app/ClientRun.cpp).
    // ---- end of the run block ----
    // ---- Camera and world drawing ----
    sceneSprites = {
        Sprite("scenes/cavemouth/backdrop.png", 0, 0, 1, 0, 0.0f, 0.0f, false, false),
        Sprite("scenes/cavemouth/lighting.png", 0, 0, 1, 0, 0.0f, 0.0f, false, false),
        Sprite("scenes/fairytransition/backdrop.png", 400, 122, -1, 0, 0.0f, 0.0f, false, false),
        Sprite("scenes/fairytransition/foreground.png", 400, 122, -1, 0, 0.0f, 0.0f, false, false),
        Sprite("scenes/statue/transition.png", 400, 122, -1, 0, 0.0f, 0.0f, false, false),
    };
    // ---- end of the camera and world drawing block ----
    // ---- The game-over screen ----
    // ---- end of the game-over screen block ----
    inputOrder.add(titlePicture);

    LOG(L_DEBUG) << "Client::argc:" << argc;
    for (int i = 0; i < argc; ++i)
        LOG(L_DEBUG) << "\t" << (argv && argv[i] ? argv[i] : "");
    // ---- Debug keys and the palette editor ----
    debugKeysEnabled = argv != nullptr && StartupOptions::scan(argc, argv).debugKeys;
    if (debugKeysEnabled) {
        LOG(L_INFO) << "Client::Client: the debug keys are on";
    }
    // ---- end of the debug keys and the palette editor block ----
    for (Sprite& sprite : sceneSprites)
        sprite.setPosition(0.0f, 0.0f);
    worldView.setSize(WORLD_WIDTH, WORLD_HEIGHT);
    window.setView(worldView);
    LOG(L_DEBUG) << "Number of entity types: " << ENTITY_TYPE_COUNT;
    // Built here, on the main thread, before any network thread codes a message.
    Message::buildHuffmanTree();

    // ---- Online game (the client connection) ----
    if (const CommandLineHostPort hostPort = CommandLineHostPort::parse(argc, argv); hostPort.given) {
        if (hostPort.port == 0) {
            LOG(L_ERROR) << "Client::Client: +host_port: not a port: " << hostPort.text;
        } else {
            LOG(L_DEBUG) << "Command line args, hosting on port: " << hostPort.port;
            onlineMenu->hostAddress.port = hostPort.port;
        }
    }
    if (const CommandLineJoin join = CommandLineJoin::parse(argc, argv); join.connect)
        connectFromCommandLine(join.address);
    // Steam friends see the player at the title screen from the start.
    onlineMenu->updateRichPresence();
    // ---- end of the online game block ----
}

Client::~Client()
{
    // The fluid worker ends before any level goes, and a hosted server is stopped before it is deleted.
    stopFluidThread();
    deleteHostedServer();
    // ---- The level editor and the custom world browser ----
    levelEditor.reset();
    // ---- end of the level editor and custom world browser block ----
    // The owned objects go in this order: post-processing texture, then its sprite.
    postProcessingTexture.reset();
    postProcessingSprite.reset();
    LOG(L_DEBUG) << "Client::~Game - done!";
}

Client::Screen Client::screen() const
{
    return titleScreenOpen ? Screen::TITLE : Screen::GAME;
}

void Client::draw(float /*stepMicroseconds*/, float frameRatio)
{
    const float r = std::min(frameRatio, 1.0f);
    debug.measureFrame(r);

    sf::RenderTarget* target = window;
    if (doPostProcessing && postProcessingTexture) {
        postProcessingTexture->clear(sf::Color(0, 0, 0, 255));
        target = postProcessingTexture.get();
    }

    // The screen, and what lies over it, in draw order: the title picture with the version stamp, or the world
    // pass and then the GUI pass. An active editor draws instead (its GUI windows go over it in the main loop).
    if (!drawActiveEditor()) {
        uploadPlayerPortraits();
        components.draw(*target, r);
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

void Client::drawGui(sf::RenderTarget& target, float r)
{
    gui.drawPass(target, r);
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

    // The components fit their own views: the editors', the options menu's, the online menu's, the title
    // screen's and the credits scene's.
    components.resized();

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

    // ---- The level editor and the custom world browser ----
    if (levelEditor)
        levelEditor->target = &editorTarget();
    // ---- end of the level editor and custom world browser block ----
    // The player menus lay their heads-up panels out again for the new view on their next draw.
    if (gameEngine)
        gameEngine->setPlayerMenusLayoutDirty();
    // ---- The editors ----
    if (attackScriptEditor)
        attackScriptEditor->setRenderTarget(editorTarget());
    if (paletteEditor) {
        paletteEditor->setTarget(editorTarget());
        if (paletteEditor->active)
            paletteEditor->refreshViewSize();
    }
    // ---- end of the editors block ----
    LOG(L_DEBUG) << "Client::resized"
                 << ": Done.";
}

void Client::refreshTexts()
{
    // The texts to rebuild belong to the items, players and player menus of the running game, then to the
    // components: the title screen, the online menu, the options menu and the unlocks menu.
    LOG(L_DEBUG) << "Client::refreshTexts";
    if (gameEngine) {
        // The skill names first: spell books and the spells page name their skills.
        Skill::initSkillStringIdentifiers();
        // Every item of the game, carried ones included (they stay in the entity list): its attributes' lines,
        // a spell book's skill, then its name, description and tooltip.
        for (const std::shared_ptr<Entity>& entity : gameEngine->entities) {
            const std::shared_ptr<Item> item = std::dynamic_pointer_cast<Item>(entity);
            if (!item)
                continue;
            for (ItemAttribute& attribute : item->attributes)
                attribute.setNameAndDescription(item->attributeCursedVariant());
            if (item->skill)
                item->skill->refreshTexts();
            item->setNameAndDescription(false);
        }
        for (const std::shared_ptr<Player>& player : gameEngine->players)
            if (player != nullptr) {
                player->refreshAffinityTexts();
                player->background.setTexts();
                for (const std::unique_ptr<Skill>& skill : player->skills)
                    skill->refreshTexts();
            }
        // The spell options of every slot's menu ("Quick Cast", "Quick Swap", "Configure").
        for (const std::shared_ptr<PlayerMenu>& menu : gameEngine->playerMenus)
            if (menu)
                menu->buildSpellOptions();
    }
    components.refreshTexts();
}

// ---- Online game (the client connection) ----

bool Client::connectFromCommandLine(const std::string& addressText)
{
    std::string host;
    uint16_t port = 0;
    if (!splitConnectAddress(addressText, host, port)) {
        LOG(L_ERROR) << "Client::connectFromCommandLine: not an address: " << addressText;
        return false;
    }
    if (!gameEngine)
        gameEngine = std::make_unique<GameEngine>();
    if (!connection)
        connection = std::make_unique<ClientConnection>(*gameEngine, ClientConnectionSettings {});
    // The port given with the address, else the game's own.
    connection->settings.serverPort = port != 0 ? port : Server::DEFAULT_PORT;
    connection->netMenuOpen = true;
    if (onlineMenu)
        onlineMenu->followCommandLineJoin();
    // Not a lone attempt: the connection keeps at it, as a join from the online menu does, until it is in or
    // its time-out ends it.
    connection->connectByAddress(sf::IpAddress(host));
    return true;
}

// ---- end of the online game block ----
