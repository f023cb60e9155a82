// The GUI pass of the Client: everything drawn over the level while a game runs, and the state logic of its
// messages, fades, banner and read-outs.
#include "app/ClientGui.h"
#include "app/Client.h"
#include "app/ClientOptionsMenu.h"
#include "app/CreditsScene.h"
#include "base/Translation.h"
#include "game/GameEngine.h"
#include "input/Config.h"
#include "input/Input.h"
#include "level/Level.h"
#include "level/Tile.h"
#include "net/ClientConnection.h"
#include "net/Server.h"
#include "net/wire/Netchan.h"
#include "objects/Shop.h"
#include "player/Player.h"
#include "resources/ResourceManager.h"

#include <SFML/Graphics/ConvexShape.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Text.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace {

// The port of the network read-out's address lines when this game hosts none (the command line may name another
// one to host on).
constexpr int GAME_PORT = 27015;

// Converts a float to int32 by truncation, clamped to the int32 range; not a number gives 0.
int32_t truncClamped(double value)
{
    if (std::isnan(value))
        return 0;
    constexpr double low = std::numeric_limits<int32_t>::min();
    constexpr double high = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::trunc(std::clamp(value, low, high)));
}

// trunc((1 - a) x 255) as an alpha, held to 0..255.
uint8_t coverAlpha(float a)
{
    return static_cast<uint8_t>(std::clamp(truncClamped((1.0f - a) * 255.0f), 0, 255));
}

void setTransitionFades(GameEngine& engine, float fade)
{
    engine.forEachPlayer([fade](unsigned, std::shared_ptr<Player> player) {
        player->transitionFade = fade;
        return true;
    });
}

bool hasAnyPlayer(const GameEngine& engine)
{
    bool any = false;
    engine.forEachPlayer([&any](unsigned, std::shared_ptr<Player>) {
        any = true;
        return false;
    });
    return any;
}

void coverView(sf::RenderTarget& target, const sf::View& view, sf::Color color)
{
    sf::RectangleShape cover(view.getSize());
    cover.setPosition(0.0f, 0.0f);
    cover.setFillColor(color);
    target.draw(cover);
}

} // namespace

sf::Color screenMessageNameColor(int32_t player, uint8_t a)
{
    switch (player) {
    case 0:
        return sf::Color(100, 100, 255, a);
    case 1:
        return sf::Color(255, 100, 100, a);
    case 2:
        return sf::Color(100, 255, 100, a);
    case 3:
        return sf::Color(255, 255, 100, a);
    default:
        return sf::Color(255, 150, 100, a);
    }
}

std::vector<ScreenMessageLine> advanceScreenMessages(std::vector<ScreenMessage>& messages, float r,
    const std::vector<std::string>& names, const std::function<float(const std::string&)>& nameWidth)
{
    std::vector<ScreenMessageLine> lines;
    // The name text of the drawing: it keeps the last name it was given.
    std::string nameText;
    for (std::size_t i = 0; i < messages.size(); ++i) {
        ScreenMessage& message = messages[i];
        message.life -= r;
        message.slot += (static_cast<float>(i) - message.slot) * 0.5f;
        if (message.life <= 0.0f)
            continue;
        message.alpha += (std::min(1.0f, message.life * 0.0058333f) - message.alpha) * 0.5f;
        const uint8_t a = static_cast<uint8_t>(std::clamp(truncClamped(message.alpha * 220.0f), 0, 255));

        ScreenMessageLine line;
        line.index = i;
        line.lineColor = sf::Color(230, 230, 230, a);
        line.nameColor = screenMessageNameColor(message.player, a);
        const float y = message.slot * 9.0f + 56.0f;
        float indent = std::trunc(nameWidth(nameText) / 2.0f);
        if (message.player >= 0 && static_cast<std::size_t>(message.player) < names.size()) {
            nameText = names[static_cast<std::size_t>(message.player)];
            line.drawName = true;
            line.name = nameText;
            line.namePosition = sf::Vector2f(4.0f, y);
            indent = std::trunc(nameWidth(nameText) / 2.0f + 6.0f);
        }
        line.linePosition = sf::Vector2f(indent + 4.0f, y);
        if (message.boxed) {
            line.boxed = true;
            line.lineColor = sf::Color(100, 100, 255, a);
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

LevelFadeFrame advanceLevelFadeIn(GameEngine& engine, float r, bool held, bool characterCreationOpen)
{
    TimedTween& tween = engine.fadeInRecord;
    if (!held)
        tween.advance(r);
    LevelFadeFrame frame;
    frame.fadeValue = tween.getValue();
    // A new run that is not waiting in the character creation does not fade in.
    if (engine.runStarting && (!engine.startCampSide || !characterCreationOpen))
        tween.finish();
    const float a = frame.fadeValue / 256.0f;
    if (engine.inIntermission) {
        frame.blackCover = true;
        frame.coverAlpha = coverAlpha(a);
        setTransitionFades(engine, 1.0f);
    } else {
        frame.irisWipe = hasAnyPlayer(engine);
        setTransitionFades(engine, a);
    }
    if (tween.hasEnded()) {
        engine.fadeIn = false;
        engine.forEachPlayer([](unsigned, std::shared_ptr<Player> player) {
            player->enteringLevel = false;
            player->inPlay = true;
            return true;
        });
    }
    return frame;
}

LevelFadeFrame advanceLevelFadeOut(GameEngine& engine, float r)
{
    engine.fadeOutRecord.advance(r);
    LevelFadeFrame frame;
    frame.fadeValue = engine.fadeOutRecord.getValue();
    const float a = frame.fadeValue / 256.0f;
    const bool gameOver = engine.gameOver || engine.victoryRecorded;
    if (!engine.inIntermission && !gameOver) {
        frame.irisWipe = hasAnyPlayer(engine);
        setTransitionFades(engine, a);
    } else {
        frame.blackCover = true;
        frame.coverAlpha = coverAlpha(a);
        if (!gameOver)
            setTransitionFades(engine, a);
    }
    return frame;
}

std::optional<ExitMarker> exitMarkerFor(const std::array<float, 4>& view, sf::Vector2f exit, float margin)
{
    const float left = view[0] + margin;
    const float top = view[1] + margin;
    const float right = view[0] + view[2] - margin;
    const float bottom = view[1] + view[3] - margin;
    if (right <= left || bottom <= top)
        return std::nullopt;
    if (exit.x >= view[0] && exit.x <= view[0] + view[2] && exit.y >= view[1] && exit.y <= view[1] + view[3])
        return std::nullopt;
    const sf::Vector2f centre((left + right) * 0.5f, (top + bottom) * 0.5f);
    const sf::Vector2f d = exit - centre;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    if (length <= 0.f)
        return std::nullopt;
    // The largest step along the line that stays inside the inner rectangle.
    float t = 1.f;
    if (d.x != 0.f)
        t = std::min(t, (d.x > 0.f ? right - centre.x : left - centre.x) / d.x);
    if (d.y != 0.f)
        t = std::min(t, (d.y > 0.f ? bottom - centre.y : top - centre.y) / d.y);
    return ExitMarker { centre + d * t, d / length };
}

LevelNameBanner advanceLevelNameBanner(TimedTween& in, TimedTween& out, float r)
{
    LevelNameBanner banner;
    if (in.isRunning()) {
        in.advance(r);
        banner.visible = true;
        banner.x = in.getValue();
        if (in.hasEnded())
            out.restart();
    } else if (out.isRunning()) {
        out.advance(r);
        banner.visible = true;
        banner.x = out.getValue();
    }
    return banner;
}

int32_t framesPerSecond(int64_t stepMicroseconds, float smoothedFrameRatio)
{
    const float frameMicroseconds = static_cast<float>(stepMicroseconds) * smoothedFrameRatio;
    return truncClamped(1000000.0f / frameMicroseconds);
}

int32_t wholeStepsPerSecond(double stepsPerSecond)
{
    return truncClamped(stepsPerSecond);
}

void ClientGui::drawExitMarkers(sf::RenderTarget& target, const Level& level)
{
    const sf::View& view = target.getView();
    const sf::Vector2f size = view.getSize();
    const std::array<float, 4> shown { view.getCenter().x - size.x * 0.5f, view.getCenter().y - size.y * 0.5f, size.x,
        size.y };
    // World pixels per pixel of the screen: the marker keeps its size on the screen whatever the zoom.
    const float unit = size.x / std::max(1.f, static_cast<float>(target.getSize().x)) * 2.f;
    ++exitMarkerSteps;
    const auto pulse = static_cast<sf::Uint8>(190 + static_cast<int>(60.f * std::sin(exitMarkerSteps * 0.08f)));
    for (int x = 0; x < level.width; ++x)
        for (int y = 0; y < level.height; ++y) {
            const Tile* tile = level.getTile(x, y);
            if (tile == nullptr || tile->type != Tile::EXIT || !tile->explored)
                continue;
            const sf::Vector2f exit(16.f * static_cast<float>(x) + 8.f, 16.f * static_cast<float>(y) + 8.f);
            const std::optional<ExitMarker> marker = exitMarkerFor(shown, exit, 10.f * unit);
            if (!marker)
                continue;
            // A gold arrow head pointing at the exit.
            const sf::Vector2f d = marker->direction;
            const sf::Vector2f n(-d.y, d.x);
            sf::ConvexShape arrow(3);
            arrow.setPoint(0, marker->position + d * (7.f * unit));
            arrow.setPoint(1, marker->position - d * (4.f * unit) + n * (6.f * unit));
            arrow.setPoint(2, marker->position - d * (4.f * unit) - n * (6.f * unit));
            arrow.setFillColor(sf::Color(255, 205, 80, pulse));
            arrow.setOutlineColor(sf::Color(40, 20, 0, pulse));
            arrow.setOutlineThickness(unit);
            target.draw(arrow);
        }
}

void ClientGui::drawNetworkStatistics(sf::RenderTarget& target, const Netchan& netchan)
{
    static_assert(std::tuple_size_v<decltype(pingMicroseconds)> == Netchan::STAT_SLOTS);
    // The ping ring is kept in signed microseconds; the read-out takes them unsigned (a negative one is none).
    for (size_t i = 0; i < netchan.latencySamples.size(); ++i)
        pingMicroseconds[i] = static_cast<uint64_t>(std::max<int64_t>(netchan.latencySamples[i], 0));
    NetworkSampleRings rings;
    rings.incoming = netchan.bytesReceived;
    rings.incomingSecond = netchan.bitsSavedReceived;
    rings.outgoing = netchan.bytesSent;
    rings.outgoingSecond = netchan.bitsSavedSent;
    rings.pingMicroseconds = pingMicroseconds;
    const int32_t slots = static_cast<int32_t>(netchan.latencySamples.size());
    const int32_t position = netchan.statIndex >= 0 && netchan.statIndex < slots ? netchan.statIndex : 0;
    client.hud.drawNetworkStatistics(target, rings, static_cast<size_t>(position));
}

ClientGui::ClientGui(Client& client, Input& input, Config& config)
    : client(client)
    , input(input)
    , config(config)
{
}

void ClientGui::draw(sf::RenderTarget& target, float r)
{
    if (client.screen() == Client::Screen::GAME)
        drawPass(target, r);
}

void ClientGui::drawPass(sf::RenderTarget& target, float r)
{
    // 1. Nothing without a level, or while a cut-scene hides the GUI.
    if (!client.gameEngine || !client.gameEngine->currLevel)
        return;
    GameEngine& engine = *client.gameEngine;
    Level& level = *engine.currLevel;
    if (level.cutscene.scene == Cutscene::Scene::ENDING || level.cutscene.scene == Cutscene::Scene::VICTORY_ENDING)
        return;
    ClientHud& hud = client.hud;
    sf::View& guiView = client.guiView;

    // 2. In the world view: the purchase prompt of the shop the first player (in slot order) stands at. On a
    // networked client the shop's slots first take the items its replicated ids name, from the connection's
    // entities by network id.
    std::shared_ptr<Shop> shop;
    int playerCount = 0;
    engine.forEachPlayer([&](unsigned, std::shared_ptr<Player> player) {
        if (player) {
            ++playerCount;
            if (!shop)
                shop = std::dynamic_pointer_cast<Shop>(player->touchingShop);
        }
        return true;
    });
    if (shop && engine.networked && client.connection)
        shop->assignItems(client.connection->netEntities);
    if (shop)
        shop->drawPurchasePrompt(
            target, input, config.enableMenuToolTips, playerCount == 1 ? client.cameraZoom * config.viewZoom : 1.f);
    // 3. The players' menus in the world: the swap indicators, emote bubbles and emote wheels.
    drawPlayerMenusInWorld(engine.playerMenus, target, input, engine.networked);

    // 4. The players' lock and transition icons over their heads, unless in-game tooltips are off.
    engine.forEachPlayer([&](unsigned, std::shared_ptr<Player> player) {
        if (player)
            player->drawOverheadIndicator(target, config.enableInGameTooltips);
        return true;
    });

    // 4b. The way on: an exit the party knows of (its tile explored) that lies outside the screen is shown by a
    // marker at the screen's edge, pointing at it, so that the camp's and every floor's way out read from afar.
    if (!engine.fadeOut && !engine.gameOver && !engine.victoryRecorded && !level.cutscene.running())
        drawExitMarkers(target, level);

    // 5. Screen coordinates from here on.
    guiView.setCenter(guiView.getSize() / 2.0f);
    target.setView(guiView);

    // 6. Pause dimming.
    if (client.paused)
        coverView(target, guiView, sf::Color(0, 0, 0, 100));

    // 7. The minimap (not on intermission levels, level type 9, nor while the party is in an intermission or a
    // cut-scene runs).
    if (level.levelType != 9 && !engine.inIntermission && !level.cutscene.running())
        minimap.draw(target, level, config.minimapScale);

    // 8. Gold.
    hud.drawGold(target, engine.gold, engine.goldCollected);

    // 9. The game-over screen, while a game over or a victory is on.
    // ---- The game-over screen ----
    if (engine.gameOver || engine.victoryRecorded)
        client.drawGameOverGui(target);
    // ---- end of the game-over screen block ----

    // 10. The bottom bar and the player menus' heads-up panels, from the last slot to the first; rolling credits
    // hide them until their end.
    if (!client.creditsActive() || client.credits->finished) {
        hud.drawExperienceBar(target, engine.experience, r);
        drawPlayerMenus(engine.playerMenus, target);
    }

    // 11. Level fade-in. A networked client holds it while the server's fade sync differs from the engine's
    // intermission flag. A new run's fade ends at once unless it opens on the character creation in the camp.
    const bool creationOpen = engine.playerCustomizeMenu && engine.playerCustomizeMenu->isStageOpen();
    if (engine.fadeIn) {
        const bool held = engine.networked && (client.fadeSync != 0) != engine.inIntermission;
        const LevelFadeFrame frame = advanceLevelFadeIn(engine, r, held, creationOpen);
        client.fadeValue = frame.fadeValue;
        if (frame.blackCover)
            coverView(target, guiView, sf::Color(0, 0, 0, frame.coverAlpha));
        if (frame.irisWipe)
            hud.drawIrisWipe(target, client.fadeValue);
    }

    // 12. While the character creation is open: the caravan over the fade, in the world, fading out as the camp
    // fades in (the caravan of the title screen rolls on out of the dark), and the player menus over it.
    if (creationOpen) {
        if (engine.fadeIn) {
            const TimedTween& fade = engine.fadeInRecord;
            const float opacity = fade.duration > 0.0f ? 1.0f - fade.time / fade.duration : 0.0f;
            target.setView(client.worldView);
            engine.playerCustomizeMenu->drawCaravan(target, opacity);
            target.setView(guiView);
        }
        drawPlayerMenus(engine.playerMenus, target);
    }

    // 13. Level fade-out; after a finished run the view stays black until the next one starts.
    if (engine.fadeOut) {
        const LevelFadeFrame frame = advanceLevelFadeOut(engine, r);
        client.fadeValue = frame.fadeValue;
        if (frame.irisWipe)
            hud.drawIrisWipe(target, client.fadeValue);
        if (frame.blackCover)
            coverView(target, guiView, sf::Color(0, 0, 0, frame.coverAlpha));
    } else if (engine.runFinished) {
        coverView(target, guiView, sf::Color(0, 0, 0, 255));
    }

    // 14. Level-name banner: the level's name slides in from the right, holds, and slides out to the left.
    if (sf::Font* font = ResourceManager::getDefaultFont(); font && !engine.inIntermission) {
        const LevelNameBanner banner = advanceLevelNameBanner(client.levelNameInTween, client.levelNameOutTween, r);
        if (banner.visible) {
            const std::string name = level.getLevelName();
            sf::Text text(sf::String::fromUtf8(name.begin(), name.end()), *font, 32);
            text.setScale(0.5f, 0.5f);
            text.setPosition(banner.x, guiView.getSize().y / 2.0f + 40.0f);
            target.draw(text);
        }
    }

    // 15. Frame-rate read-out and version stamp.
    if (client.debug.frameRateReadout) {
        hud.drawFrameRate(target, wholeStepsPerSecond(client.debug.stepsPerSecond),
            framesPerSecond(client.stepMicroseconds, client.debug.smoothedFrameRatio));
        hud.drawVersionStamp(target, engine.networked, config);
    }

    // 16. Controller notices, unless the options menu is open or closing.
    if (!client.optionsMenu || !client.optionsMenu->menu.isOpen())
        hud.drawControllerNotices(target, input.joystickNotice, input.keyboardNotice);

    // 17. Network read-out: the addresses, then the channel's bandwidth and ping rings.
    if (engine.networked && config.drawNetInformation) {
        if (sf::Font* font = ResourceManager::getDefaultFont()) {
            sf::Text text;
            text.setFont(*font);
            text.setCharacterSize(16);
            text.setScale(0.25f, 0.25f);
            text.setFillColor(sf::Color(200, 200, 200, 255));
            const ClientConnection* connection = client.connection.get();
            const Server* hosted = connection ? connection->hostedServer.get() : nullptr;
            // The port the game runs on: the hosted server's, or the one this client joined.
            const std::string port
                = std::to_string(hosted ? hosted->getPort() : (connection ? connection->serverPort : GAME_PORT));
            const std::string lines[] = {
                formatText(translateInContext("Network read-out", "Public address: {1}  port: {2}"),
                    { client.publicAddressText, port }),
                formatText(translateInContext("Network read-out", "Local address: {1}  port: {2}"),
                    { client.localAddressText, port }),
            };
            // Each line ends a little inside the screen's right edge, however long it is.
            float y = 20.0f;
            for (const std::string& line : lines) {
                text.setString(sf::String::fromUtf8(line.begin(), line.end()));
                const float width = text.getGlobalBounds().width;
                text.setPosition(std::floor(guiView.getSize().x - 4.0f - width), y);
                target.draw(text);
                y += 5.0f;
            }
        }
        if (const ClientConnection* connection = client.connection.get(); connection && connection->netchan)
            drawNetworkStatistics(target, *connection->netchan);
    }

    // 18. Run timer.
    hud.drawRunTimer(target, static_cast<uint32_t>(std::max(engine.runSteps, 0)));

    // 19. The chat's entry line, while a message is typed.
    client.chat.chatBox.draw(target);

    // 20. On-screen messages.
    sf::Font* cjkFont = ResourceManager::getCjkFont();
    if (!client.screenMessages.empty() && cjkFont) {
        sf::Text name;
        sf::Text line;
        for (sf::Text* text : { &name, &line }) {
            text->setFont(*cjkFont);
            text->setCharacterSize(16);
            text->setScale(0.5f, 0.5f);
        }
        std::vector<std::string> names;
        for (const Client::PlayerInfo& info : client.playerInfos)
            names.push_back(info.name);
        // The width of a name as the layout counts it: unscaled (the layout halves it for the drawing's scale).
        const auto nameWidth = [&name](const std::string& s) {
            name.setString(sf::String::fromUtf8(s.begin(), s.end()));
            return name.getLocalBounds().width;
        };
        for (const ScreenMessageLine& layout : advanceScreenMessages(client.screenMessages, r, names, nameWidth)) {
            if (layout.drawName) {
                name.setString(sf::String::fromUtf8(layout.name.begin(), layout.name.end()));
                name.setFillColor(layout.nameColor);
                name.setPosition(layout.namePosition);
                target.draw(name);
            }
            const std::string& textOfLine = client.screenMessages[layout.index].text;
            line.setString(sf::String::fromUtf8(textOfLine.begin(), textOfLine.end()));
            line.setPosition(layout.linePosition);
            line.setFillColor(layout.lineColor);
            if (layout.boxed) {
                const sf::FloatRect bounds = line.getLocalBounds();
                sf::RectangleShape box(sf::Vector2f(bounds.width * 0.5f, bounds.height * 0.5f + 2.0f));
                box.setPosition(layout.linePosition + sf::Vector2f(0.0f, 2.0f));
                box.setFillColor(sf::Color(0, 0, 0, layout.lineColor.a));
                target.draw(box);
            }
            target.draw(line);
        }
    }

    // 21. No unlocks cards here: in a game the unlocks menu opens only as a page of the options menu, and it draws
    // its cards over the screen itself.

    // 22. The label of a level under test from the level editor.
    if (level.isTestLevel) {
        if (sf::Font* font = ResourceManager::getDefaultFont()) {
            const std::string label = translate("Testing Level (F9 - Swap to Editor View)");
            sf::Text text(sf::String::fromUtf8(label.begin(), label.end()), *font, 12);
            text.setOrigin(text.getLocalBounds().width / 2.0f, 0.0f);
            text.setScale(0.5f, 0.5f);
            text.setPosition(guiView.getSize().x / 2.0f, 0.0f);
            text.setFillColor(sf::Color(0, 255, 0, 255));
            target.draw(text);
        }
    }

    // 23. The chat's text boxes over the players' heads, in the world view.
    target.setView(client.worldView);
    client.chat.advanceTextBoxes(r, engine.players);
    client.chat.drawTextBoxes(target, engine.players);
    // What is drawn after the pass finds the GUI view, as before the boxes.
    target.setView(guiView);
}
