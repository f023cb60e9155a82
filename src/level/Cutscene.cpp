#include "level/Cutscene.h"

#include "base/Log.h"
#include "entity/Unit.h"
#include "level/CutsceneHooks.h"
#include "level/Level.h"
#include "resources/ResourceManager.h"

#include <algorithm>

CutsceneHooks& CutsceneHooks::get()
{
    static CutsceneHooks hooks;
    return hooks;
}

namespace {

bool isLift(const std::shared_ptr<Entity>& entity)
{
    const CutsceneHooks& hooks = CutsceneHooks::get();
    return entity && hooks.isLift && hooks.isLift(*entity);
}

template <typename Visit> void forEachPlayer(Level& level, Visit&& visit)
{
    if (!level.players.count || !level.players.at)
        return;
    for (std::size_t slot = 0; slot < level.players.count(); ++slot)
        if (const std::shared_ptr<Unit> player = level.players.at(slot))
            visit(*player);
}

// A player copy of a networked client is left to its host's word.
void setFreeMovement(Level& level, bool free)
{
    const auto& set = CutsceneHooks::get().setFreeMovement;
    if (!set)
        return;
    forEachPlayer(level, [&](Unit& player) {
        if (!player.isClientSide)
            set(player, free);
    });
}

// The ride starts: every player is moved onto the final lift's top, within its span (the whole level without a
// lift).
void boardLift(Level& level)
{
    float left = 0.f;
    float right = static_cast<float>(level.getWidthInTiles()) * 16.f;
    float floor = static_cast<float>(level.getHeightInTiles()) * 16.f;
    for (const std::shared_ptr<Entity>& lift : level.getEntitiesOfType(EntityType::PLATFORM)) {
        if (!isLift(lift))
            continue;
        left = std::max(left, lift->x);
        right = std::min(right, lift->x + lift->width);
        floor = lift->y;
    }
    forEachPlayer(level, [&](Unit& player) {
        player.x = std::max(left, player.x);
        player.x = std::min(player.x, right - player.width);
        player.y = std::min(player.y, floor - player.height);
    });
    setFreeMovement(level, false);
}

} // namespace

void Cutscene::trigger(Scene s)
{
    if (s == Scene::NONE) {
        LOG(L_DEBUG) << "Cutscene::trigger"
                     << ": cannot trigger Scene::NONE, call stop() instead!";
        return;
    }
    if (s == scene) {
        LOG(L_DEBUG) << "Cutscene::trigger"
                     << ": cutscene has already been triggered! newScene==" << static_cast<int>(s);
        return;
    }
    if (level == nullptr) {
        LOG(L_ERROR) << "Cutscene::trigger"
                     << ": null level!";
        return;
    }
    if (!level->players.count || !level->players.at) {
        LOG(L_ERROR) << "Cutscene::trigger"
                     << ": null level players!";
        return;
    }
    if (static_cast<int>(s) >= SCENE_COUNT) {
        // Only a damaged update could ask for it: storing it would hold the camera on a scene that never ends.
        LOG(L_ERROR) << "Cutscene::trigger"
                     << ": scene not implemented!";
        return;
    }
    if (level->isServerSide || level->isClientSide) {
        LOG_SIDE(level->isServerSide, level->isClientSide) << "Cutscene::trigger"
                                                           << ": scene=" << static_cast<int>(scene);
    }
    // An ending after the level's ending has played is ignored altogether.
    if ((s == Scene::ENDING || s == Scene::VICTORY_ENDING) && level->endingPlayed)
        return;
    cameraX = view.getCenter().x;
    cameraY = view.getCenter().y;
    switch (s) {
    case Scene::FINAL_ELEVATOR:
        timer = length = 60;
        fading = true;
        fadeColor = sf::Color::Black;
        boardLift(*level);
        break;
    case Scene::ENDING:
    case Scene::VICTORY_ENDING:
        forEachPlayer(*level, [](Unit& player) {
            player.invulnerable = true;
            if (const auto& lock = CutsceneHooks::get().lockControls)
                lock(player);
        });
        timer = length = 300;
        fading = true;
        fadeColor = s == Scene::ENDING ? sf::Color::Black : sf::Color::White;
        break;
    case Scene::NONE:
        break;
    }
    scene = s;
}

void Cutscene::step(const sf::View& cameraView)
{
    view = cameraView;
    if (scene == Scene::NONE)
        return;
    if (timer != 0) {
        --timer;
        if (timer == 0 && fading) {
            timer = length;
            fading = false;
        }
    }
    switch (scene) {
    case Scene::FINAL_ELEVATOR: {
        // The camera jumps to the lift once the screen is black and follows it up; the ride ends with the lift.
        bool liftFound = false;
        for (const std::shared_ptr<Entity>& lift : level->getEntitiesOfType(EntityType::PLATFORM)) {
            if (!isLift(lift))
                continue;
            liftFound = true;
            if (!fading) {
                cameraX = lift->x + lift->width * 0.5f;
                cameraY = lift->y + lift->height * 0.5f - 16.f;
            }
        }
        if (!liftFound)
            stop();
        break;
    }
    case Scene::ENDING:
    case Scene::VICTORY_ENDING:
        if (fading) {
            ResourceManager::setSoundVolumeScale(length > 0 ? static_cast<float>(timer) / length : 0.f);
        } else if (timer == length) {
            ResourceManager::setSoundVolumeScale(0.f);
            // Either ending completes the run (the engine records it as won); only the final form's fall is the
            // good ending, which the credits greet in white and with their own music.
            level->endingReached = true;
            level->victory = true;
            level->goodEnding = scene == Scene::VICTORY_ENDING;
            level->endingPlayed = true;
            stop();
        }
        break;
    case Scene::NONE:
        break;
    }
}

void Cutscene::stop()
{
    if (level && (level->isServerSide || level->isClientSide)) {
        LOG_SIDE(level->isServerSide, level->isClientSide) << "Cutscene::stop"
                                                           << ": scene=" << static_cast<int>(scene);
    }
    if (scene == Scene::FINAL_ELEVATOR && level && level->players.count && level->players.at) {
        setFreeMovement(*level, true);
        // The party steps off above the arena's floor line, read from the first final boss of the level.
        std::int32_t arenaRow = -1;
        for (const std::shared_ptr<Entity>& boss : level->getEntitiesOfType(EntityType::FINAL_BOSS)) {
            if (boss) {
                if (const auto& row = CutsceneHooks::get().arenaRow)
                    arenaRow = row(*boss);
                break;
            }
        }
        if (arenaRow >= 0) {
            const float line = static_cast<float>(arenaRow + 1) * 16.f;
            forEachPlayer(*level, [line](Unit& player) { player.y = std::min(player.y, line - player.height); });
        }
    }
    scene = Scene::NONE;
}

std::uint8_t Cutscene::overlayAlpha() const
{
    if (scene == Scene::NONE || timer == 0 || length <= 0)
        return 0;
    const float f = fading ? 1.f - static_cast<float>(timer) / length : static_cast<float>(timer) / length;
    return static_cast<std::uint8_t>(f * 255.f);
}
