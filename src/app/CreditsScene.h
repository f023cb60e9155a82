#pragma once

#include "app/ClientComponent.h"
#include "resources/gfx/Sprite.h"
#include "ui/IntroScenery.h"

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/Graphics/View.hpp>
#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ConfigGui;
class Entity;
class GameEngine;
class Level;
class LevelView;
namespace sf {
class RenderTexture;
class RenderWindow;
} // namespace sf

// The credits: up to fourteen stages, each faded in from a full-view colour and faded out to black. Text stages
// glide their lines into place; parade stages show a fresh intermission level that a group of creatures crosses
// one at a time, bosses last, each with its name rising beneath it; the victory ending opens with the caravan at
// dusk while the party's characters walk up to it and climb aboard. The Client owns one for its whole life,
// starts it from the title screen or at a run's ending, steps and draws it while it is active (over everything
// else) and returns to the title screen once it has finished.
class CreditsScene : public ClientComponent {
public:
    // A party member of the intro stage, walking left to the caravan.
    struct IntroWalker {
        // Copies of the character's sprites (a copy joins the character's sprites; assigning would take their
        // place).
        IntroWalker(const Sprite& walk, const Sprite& jump)
            : walkSprite(walk)
            , jumpSprite(jump)
        {
        }
        float x = 0.f;
        float y = 0.f;
        Sprite walkSprite;
        Sprite jumpSprite;
        bool walking = true;
        std::int32_t speedStat = 0;
    };
    // A line of text gliding from its position toward its target.
    struct CreditLine {
        sf::Text text;
        sf::Vector2f position;
        sf::Vector2f target;
        float speed = 0.f;
    };
    // A creature still to come in the current parade.
    struct ParadeEntry {
        std::uint8_t entityType = 0;
        std::vector<std::int32_t> params;
        std::weak_ptr<Entity> spawned;
        // The furthest right the creature has come, and the steps since it last got further: a creature held up
        // for too long (stopped by a wall it cannot climb) leaves the parade.
        float furthestX = 0.f;
        std::int32_t stuckSteps = 0;
        // How far the creature's picture reaches above the top and below the bottom of its box (measured once it
        // is bright enough to show), so that its name stands clear of it.
        bool measured = false;
        float drawnAbove = 0.f;
        float drawnBelow = 0.f;
    };
    static constexpr std::int32_t PARADE_STUCK_STEPS = 180;

    static constexpr std::uint8_t LAST_STAGE = 13;
    static constexpr std::uint16_t PARADE_HOLD = 65535;

    // engine: where the parades' levels and the intro's party come from; may be null (no parade level is made
    // then, and the intro has no walkers). configGui: the options menu whose pixel-scaling setting fits the view;
    // may be null.
    CreditsScene(sf::RenderWindow* window, ConfigGui* configGui, GameEngine* engine);
    ~CreditsScene() override;
    CreditsScene(const CreditsScene&) = delete;
    CreditsScene& operator=(const CreditsScene&) = delete;

    // Starts the credits from the title screen: the four text stages, from black.
    void startFromTitle();
    // Starts the credits at a run's ending: from white after the good ending (all fourteen stages), from black
    // otherwise (every second parade skipped).
    void startAtEnding(bool victory);
    // Back to idle after the credits finished, ready for the next start.
    void rearm();

    // One step while active.
    void step();
    // Drawn over everything else while active.
    void draw(sf::RenderTarget& target, float r) override;
    // The line under the last card once it stands, in the player's language: the first player's melee key (the
    // action's name without an input) goes on.
    static std::string endPromptText(const class Input* input);
    // Mouse buttons while active fast-forward, and nothing behind the scene sees them.
    bool handleEvent(const sf::Event& event) override;
    // The view keeps the title screen's scale for the window's size.
    void resized() override;

    // Fast-forward: the hold and the fade end, every line stands at its target.
    void reset();
    // Builds the current stage.
    void stepCredits();
    // Whether the current stage is left out of this showing.
    bool skipStage() const;

    // The engine the next stage takes its level and party from (the Client's current one).
    void setEngine(GameEngine* newEngine) { engine = newEngine; }
    void setWindow(sf::RenderWindow* newWindow) { window = newWindow; }

    std::vector<std::unique_ptr<IntroWalker>> walkers;
    std::vector<std::unique_ptr<CreditLine>> creditLines;
    std::vector<ParadeEntry> parade;
    ConfigGui* configGui = nullptr;
    GameEngine* engine = nullptr;
    std::shared_ptr<Level> level;
    std::vector<std::shared_ptr<Entity>> levelEntities;
    sf::View view;
    IntroScenery scenery;
    Sprite caravanSprite;
    sf::Color fadeColour { 0, 0, 0, 255 };
    float daylight = 0.f;
    float scroll = 0.f;
    float cloudTime = 0.f;
    float caravanX = 0.f;
    std::uint16_t fadeStep = 0;
    std::uint16_t fadeLength = 0;
    std::uint16_t holdSteps = 0;
    std::uint8_t stage = 0;
    bool active = false;
    bool finished = false;
    bool fadingOut = false;
    bool skipPairFirst = false;
    bool fromMenu = false;
    std::vector<std::unique_ptr<Sprite>> fireflies;
    // After a won run's credits, the steps the run's new unlocks have been shown; -1 while they are not.
    std::int32_t unlocksShownSteps = -1;

private:
    // Builds the current stage and fades it in from this colour.
    void openStage(sf::Color from);
    void moveLines();
    void stepParade();
    void removeParadeEntity(const Entity* entity);
    void stepIntroScene();
    void drawIntroScene(sf::RenderTarget& target);
    void buildWalkers();
    // Adds a line (nothing without the default font).
    void addLine(const std::string& text, sf::Vector2f position, sf::Vector2f target, bool centred = false);
    // The entities the generator or a parade creature left in levelEntities leave the level.
    void releaseLevelEntities();
    void fadeMusic(float volume);
    // Draws the parade's entities alone and measures how far their picture reaches above and below the box of
    // the creature; false when nothing can be drawn off screen.
    bool measureDrawnExtent(const Entity& creature, float& above, float& below);
    // The height of the current creature's name on screen: where the stage puts it, or clear of the picture.
    float captionHeight(const Entity& creature, const ParadeEntry& entry) const;

    sf::RenderWindow* window = nullptr;
    // The parade level's drawing caches (the Client's own belong to the running game's level).
    std::unique_ptr<LevelView> levelView;
    // The current creature's name line (one of creditLines), or null.
    CreditLine* caption = nullptr;
    std::unique_ptr<sf::RenderTexture> measureTexture;
    bool measureUnavailable = false;
};
