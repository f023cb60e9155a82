/*
 * Places the camera once per step, by easing from last step's position toward a target.
 * Client::updateCamera gathers window size, settings, level and player positions into a
 * CameraInput; computeCamera picks the framing from that input alone, and its result is stored
 * back in the Client, where the next call starts from it. The level's shake is worked out last and
 * kept out of the stored centre, so it never feeds into the easing.
 */
#include "app/ClientCamera.h"

#include "app/Client.h"
#include "app/ClientDebug.h"
#include "base/Random.h"
#include "game/GameEngine.h"
#include "input/Config.h"
#include "level/Level.h"
#include "objects/Shop.h"
#include "player/Player.h"

#include <SFML/Graphics/RenderWindow.hpp>

#include <algorithm>
#include <limits>

float fittingCameraZoom(
    sf::Vector2f spread, float pixelScale, float viewZoomFactor, unsigned windowWidth, unsigned windowHeight)
{
    // Window pixels per world pixel at zoom 1. With s = 2, a window 1280 wide and a spread of 800,
    // zx is 1280 / 1600 = 0.8.
    const float s = pixelScale * viewZoomFactor;
    const float zx = static_cast<float>(windowWidth) / (s * spread.x);
    const float zy = static_cast<float>(windowHeight) / (s * spread.y);
    // The smaller ratio fits both axes. The lower limit is applied last, so players far enough
    // apart can still end up outside the view.
    return std::max(CAMERA_MIN_ZOOM, std::min(CAMERA_MAX_ZOOM, std::min(zx, zy)));
}

CameraResult computeCamera(const CameraInput& in)
{
    CameraResult out;
    out.center = in.center;
    out.zoom = in.zoom;
    out.viewZoomFactor = in.configViewZoom;

    // No easing here: the view is centred across the level, 180 pixels above its bottom edge. A
    // level of 40 x 30 tiles gives (320, 300).
    if (in.fixedOnSelectionLevel) {
        out.center = { static_cast<float>(in.levelWidthTiles) * 16.0f * 0.5f,
            static_cast<float>(in.levelHeightTiles) * 16.0f - 180.0f };
        out.zoom = 1.0f;
        out.viewZoomFactor = 1.0f;
        return out;
    }

    // Follows one player and leaves the zoom as it was. Each call covers a tenth of the remaining
    // distance: 100 pixels away moves 10, then 9. Without an own player, the group framing below
    // applies.
    if (in.networked && in.myPlayerCenter) {
        const sf::Vector2f target = in.shopFocus ? *in.shopFocus : *in.myPlayerCenter;
        out.center += (target - in.center) * 0.1f;
        return out;
    }

    if (in.presentPlayerCenters.empty())
        return out;
    sf::Vector2f lo { std::numeric_limits<float>::max(), std::numeric_limits<float>::max() };
    sf::Vector2f hi { 0.0f, 0.0f };
    for (const sf::Vector2f& c : in.presentPlayerCenters) {
        lo.x = std::min(lo.x, c.x);
        lo.y = std::min(lo.y, c.y);
        hi.x = std::max(hi.x, c.x);
        hi.y = std::max(hi.y, c.y);
    }
    const sf::Vector2f spread { hi.x - lo.x + CAMERA_SPREAD_MARGIN, hi.y - lo.y + CAMERA_SPREAD_MARGIN };
    // A shop replaces only the target; the zoom still comes from the players' spread.
    const sf::Vector2f target = in.shopFocus ? *in.shopFocus : (lo + hi) / 2.0f;

    out.center.x += (target.x - in.center.x) * CAMERA_EASE_X;
    out.center.y += (target.y - in.center.y) * CAMERA_EASE_Y;
    const float fit = fittingCameraZoom(spread, in.pixelScale, out.viewZoomFactor, in.windowWidth, in.windowHeight);
    // During a fade-in the camera jumps to its goal instead of panning there from the old
    // position.
    if (in.fadeIn) {
        out.center = target;
        out.zoom = fit;
    } else if (fit < in.zoom) {
        out.zoom = in.zoom + (fit - in.zoom) * CAMERA_ZOOM_OUT_RATE;
    } else {
        out.zoom = in.zoom + (fit - in.zoom) * CAMERA_ZOOM_IN_RATE;
    }
    return out;
}

namespace {

// The shop a player stands in, when it counts anybody inside.
std::shared_ptr<Shop> occupiedShopOf(const Player& player)
{
    auto shop = std::dynamic_pointer_cast<Shop>(player.touchingShop);
    return shop && shop->hasCustomers() ? shop : nullptr;
}

bool isCustomerOf(const Shop& shop, const Player& player)
{
    // An expired entry locks to null and so never matches the player.
    for (const auto& weak : shop.customers)
        if (weak.lock().get() == &player)
            return true;
    return false;
}

} // namespace

void Client::updateCamera()
{
    CameraInput in;
    in.center = cameraCenter;
    in.zoom = cameraZoom;
    in.configViewZoom = config->viewZoom;
    in.pixelScale = pixelScale;
    const sf::Vector2u windowSize = window->getSize();
    in.windowWidth = windowSize.x;
    in.windowHeight = windowSize.y;

    Level* level = gameEngine ? gameEngine->currLevel.get() : nullptr;
    if (gameEngine) {
        GameEngine& engine = *gameEngine;
        in.networked = engine.networked;
        in.fadeIn = engine.fadeIn;

        // The shop that takes the focus: the first occupied one a player stands in, or, in a networked game,
        // the own player's while it is counted inside.
        std::shared_ptr<Shop> shop;
        if (!engine.networked) {
            engine.forEachPlayer([&](unsigned, std::shared_ptr<Player> player) {
                if (player)
                    shop = occupiedShopOf(*player);
                // False once a shop is found, so a later player's shop does not replace it.
                return !shop;
            });
        } else if (myPlayer) {
            auto mine = std::dynamic_pointer_cast<Shop>(myPlayer->touchingShop);
            if (mine && isCustomerOf(*mine, *myPlayer))
                shop = mine;
        }
        if (shop)
            in.shopFocus = shop->getKeeperPosition();

        if (level && engine.inIntermission && level->isStartLevel) {
            in.fixedOnSelectionLevel = true;
            in.levelWidthTiles = level->width;
            in.levelHeightTiles = level->height;
        }
        if (myPlayer)
            in.myPlayerCenter = myPlayer->getCenter();
        engine.forEachPlayer([&](unsigned, std::shared_ptr<Player> player) {
            if (player && isPlayerPresent(*player))
                in.presentPlayerCenters.push_back(player->getCenter());
            return true;
        });
    }

    const CameraResult result = computeCamera(in);
    cameraCenter = result.center;
    cameraZoom = result.zoom;
    viewZoomFactor = result.viewZoomFactor;

    if (level && level->shakeTime > 0.0f) {
        level->shakeTime -= 1.0f;
        // Drawn into named locals because C++ leaves the evaluation order of function arguments
        // open; this fixes which draw is r1.
        const float r1 = randomFloat();
        const float r2 = randomFloat();
        shakeOffset = shakeOffsetFrom(r1, r2, level->shakeMagnitude);
    } else {
        shakeOffset = { 0.0f, 0.0f };
    }
}
