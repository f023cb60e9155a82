/*
 * Draws one frame of the level being played. The world view is placed first, from the camera or a
 * running scene, and the later steps take their visible area from it. The entities come from a
 * depth-sorted list that is kept between frames, and the level's layers are slipped in between
 * them as the depth rises. Silhouettes, breath timers, the debug overlay, the scene's fade and the
 * notice follow in that order, so each covers what was drawn before it.
 */
#include "app/Client.h"
#include "app/ClientDebug.h"
#include "app/DrawOrder.h"
#include "entity/Entity.h"
#include "entity/Monster.h"
#include "game/GameEngine.h"
#include "input/Config.h"
#include "level/Level.h"
#include "level/LevelView.h"
#include "player/Player.h"
#include "resources/ResourceManager.h"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Text.hpp>

#include <cmath>

Client::WorldPass::WorldPass(Client& client)
    : client(client)
{
}

void Client::WorldPass::draw(sf::RenderTarget& target, float /*r*/)
{
    if (client.screen() == Screen::GAME)
        client.drawWorld(target);
}

bool Client::hasLevel() const
{
    // The engine is tested first, so the level is not read through a null pointer.
    return gameEngine && gameEngine->currLevel;
}

void Client::drawWorld(sf::RenderTarget& target)
{
    if (!hasLevel())
        return;
    GameEngine& engine = *gameEngine;
    Level& level = *engine.currLevel;

    // The view follows the camera and the shake; on the acts that end in a floor it never looks below the
    // level. A running scene shows its own camera.
    sf::Vector2f center = cameraCenter + shakeOffset;
    if (level.cutscene.running())
        center = sf::Vector2f(level.cutscene.cameraX, level.cutscene.cameraY);
    if (keepsViewAboveBottom(level.levelType))
        center = clampViewAboveLevelBottom(center, worldView.getSize().y, level.height);
    worldView.setCenter(center);
    // Screen pixels per world unit: with a window 1280 pixels wide and k = 4 the view spans 320
    // units. None of the three factors may be 0, since k divides the window size.
    const float k = cameraZoom * pixelScale * viewZoomFactor;
    const sf::Vector2u windowSize = window->getSize();
    worldView.setSize(static_cast<float>(windowSize.x) / k, static_cast<float>(windowSize.y) / k);
    target.setView(worldView);

    LevelView& view = *levelView;
    view.drawSky(target, worldView, level);

    // What the party's sight shows, from the present players.
    WorldSight sight;
    // The flags are joined with OR, so one present player with a count above 0 is enough to switch
    // that sight on for the shared picture.
    engine.forEachPlayer([&](unsigned, std::shared_ptr<Player> player) {
        if (player && isPlayerPresent(*player)) {
            sight.healthBars = sight.healthBars || player->seeHealthBarsCount > 0;
            sight.hiddenEnemies = sight.hiddenEnemies || player->seeHiddenEnemiesCount > 0;
        }
        return true;
    });

    // The first frame after a step sorts the entities; later frames before the next step keep that order.
    if (drawList.empty()) {
        // Null entries are dropped here, which lets the draw loop dereference each entry untested.
        // With no entities the list stays empty and is simply built again in the next frame.
        if (const EntityList* entities = level.getEntities()) {
            drawList.reserve(entities->size());
            for (const auto& entity : *entities)
                if (entity)
                    drawList.push_back(entity);
        }
        sortByDrawDepth(drawList);
    }

    // The level's layers go between the entities at their depth thresholds, the rest after the last entity.
    const TileRect tiles = visibleTileRect(worldView.getCenter(), worldView.getSize(), level.width, level.height);
    const bool chunks = config->useVertexArrays;
    DrawStageContext context;
    context.runStarting = engine.runStarting;
    // False also when there is no menu. The CUSTOMIZE_OVERLAY case uses the menu without a null
    // test, so that stage may only be asked for while this flag is set.
    context.customizeMenuOpen = engine.playerCustomizeMenu && engine.playerCustomizeMenu->isStageOpen();
    LayerStageDrawer stages(context, [&](DrawStage stage) {
        switch (stage) {
        case DrawStage::BACKGROUND:
            view.drawBackground(target, level, tiles.x0, tiles.x1, tiles.y0, tiles.y1, chunks, false);
            break;
        case DrawStage::FARGROUND:
            view.drawFarground(target, level, tiles.x0, tiles.x1, tiles.y0, tiles.y1, chunks, false);
            break;
        case DrawStage::MIDGROUND:
            view.drawMidground(target, level, tiles.x0, tiles.x1, tiles.y0, tiles.y1, chunks, false);
            break;
        case DrawStage::FOREGROUND:
            view.drawForeground(target, level, tiles.x0, tiles.x1, tiles.y0, tiles.y1, chunks, false);
            break;
        case DrawStage::CUSTOMIZE_OVERLAY:
            // The character-creation stage's caravan and new characters, at full strength.
            engine.playerCustomizeMenu->drawCaravan(target, 1.0f);
            break;
        case DrawStage::PARTICLES:
            view.drawParticles(target, level);
            break;
        case DrawStage::CLOSEGROUND:
            view.drawCloseground(target, level, tiles.x0, tiles.x1, tiles.y0, tiles.y1, chunks, false);
            break;
        case DrawStage::FLUIDS_AND_FOG:
            view.drawFluids(target, worldView, level);
            view.drawFogOfWar(target, worldView, level);
            break;
        case DrawStage::DONE:
            break;
        }
    });

    std::vector<Monster*> silhouettes;
    // The stages are asked for only when the depth rises above the highest one so far: for depths
    // 5, 5 and 9, all above the start value, there are two calls, for 5 and for 9.
    int32_t lastDepth = FIRST_DRAW_DEPTH;
    for (const auto& entity : drawList) {
        if (entity->depth > lastDepth) {
            stages.drawStagesBelow(entity->depth);
            lastDepth = entity->depth;
        }
        const EntityDrawPlan plan = planEntityDraw(*entity, sight);
        if (plan.draw) {
            entity->draw(target);
            if (plan.healthBar)
                entity->drawHealthBar(target);
        }
        // Tested apart from plan.draw, so a monster that is not drawn itself can still get a
        // silhouette. The drawing waits until the last layer is done, or a later layer could cover
        // it.
        if (plan.silhouette)
            if (auto* monster = dynamic_cast<Monster*>(entity.get()))
                silhouettes.push_back(monster);
    }
    stages.drawRemaining();
    for (Monster* monster : silhouettes)
        monster->drawSilhouette(target);

    // The breath timers under the players that show one.
    engine.forEachPlayer([&](unsigned, std::shared_ptr<Player> player) {
        if (player && player->breathAlpha > 0.0f)
            player->drawTimerText(target);
        return true;
    });

    if (config->drawLevelDebug)
        view.drawDebugOverlay(target, worldView, level);

    // A running scene's fade, over the whole view.
    if (const std::uint8_t alpha = level.cutscene.overlayAlpha(); alpha > 0) {
        sf::RectangleShape cover(worldView.getSize());
        cover.setOrigin(worldView.getSize() / 2.0f);
        cover.setPosition(worldView.getCenter());
        sf::Color colour = level.cutscene.fadeColor;
        colour.a = alpha;
        cover.setFillColor(colour);
        target.draw(cover);
    }

    // The engine's notice, over the top of the screen (the text is already in the chosen language).
    const sf::Font* font = ResourceManager::getDefaultFont();
    if (!engine.noticeText.empty() && font) {
        const std::string& notice = engine.noticeText;
        sf::Text text(sf::String::fromUtf8(notice.begin(), notice.end()), *font, 16);
        text.setScale(0.5f, 0.5f);
        text.setOutlineThickness(2.0f);
        text.setOutlineColor(sf::Color::Black);
        // The bounds and the origin are both in unscaled text units, so the half scale does not
        // matter here. Rounding down avoids half units: a width of 101 gives an origin of 50, not
        // 50.5.
        text.setOrigin(std::floor(text.getLocalBounds().width / 2.0f), 0.0f);
        text.setPosition(std::floor(guiView.getSize().x / 2.0f), 24.0f);
        target.setView(guiView);
        target.draw(text);
        // The world view is put back so that later drawing to this target does not land in GUI
        // coordinates.
        target.setView(worldView);
    }
}
