#pragma once

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/View.hpp>

#include <cstdint>

class Level;

// The scripted scenes a level can play: the ride up the final elevator and the two endings. A scene takes the
// camera over and covers the screen with a fading colour; the endings then hand over to the credits. Scenes are
// started on the authoritative side; the server sends the running scene in every game update and a client
// starts the one it receives, then runs it on its own level step.
class Cutscene {
public:
    enum class Scene : std::uint8_t {
        NONE = 0,
        FINAL_ELEVATOR = 1, // the party rides the final elevator; the camera follows the lift
        ENDING = 2, // the final boss fell without every rune orb: fade to black, the run ends
        VICTORY_ENDING = 3, // its final form fell: fade to white, the run ends in victory
    };
    static constexpr int SCENE_COUNT = 4;

    explicit Cutscene(Level* owner)
        : level(owner)
    {
    }

    // Starts a scene. NONE, the running scene again, a level without a player list and a number outside the
    // scene table are refused with a log line and change nothing; an ending after the level's ending played
    // is ignored.
    void trigger(Scene s);
    // One level step with the camera view of that step.
    void step(const sf::View& cameraView);
    // Ends the running scene.
    void stop();
    bool running() const { return scene != Scene::NONE; }
    // The overlay's alpha this step: rising from clear to the full colour while fading, back to clear after.
    std::uint8_t overlayAlpha() const;

    // The camera centre while a scene runs.
    float cameraX = 0.f;
    float cameraY = 0.f;
    Level* level = nullptr;
    // The view handed to the last step.
    sf::View view;
    sf::Color fadeColor = sf::Color::Black;
    Scene scene = Scene::NONE;
    // Steps left in the current phase, and the length of a phase.
    std::int32_t timer = 0;
    std::int32_t length = 0;
    // The first phase fades towards fadeColor; the second fades back.
    bool fading = false;
};
