#include "level/Cutscene.h"

#include "base/Log.h"
#include "level/Level.h"
#include "resources/ResourceManager.h"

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
    cameraX = view.getCenter().x;
    cameraY = view.getCenter().y;
    switch (s) {
    case Scene::FINAL_ELEVATOR:
        timer = length = 60;
        fading = true;
        fadeColor = sf::Color::Black;
        break;
    case Scene::ENDING:
    case Scene::VICTORY_ENDING:
        if (level->endingPlayed)
            return;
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
    case Scene::FINAL_ELEVATOR:
        break;
    case Scene::ENDING:
    case Scene::VICTORY_ENDING:
        if (fading) {
            ResourceManager::setSoundVolumeScale(length > 0 ? static_cast<float>(timer) / length : 0.f);
        } else if (timer == length) {
            ResourceManager::setSoundVolumeScale(0.f);
            level->endingReached = true;
            level->victory = scene == Scene::VICTORY_ENDING;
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
    scene = Scene::NONE;
}

std::uint8_t Cutscene::overlayAlpha() const
{
    if (scene == Scene::NONE || timer == 0 || length <= 0)
        return 0;
    const float f = fading ? 1.f - static_cast<float>(timer) / length : static_cast<float>(timer) / length;
    return static_cast<std::uint8_t>(f * 255.f);
}
