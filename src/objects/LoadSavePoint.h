#pragma once

#include "entity/Entity.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class Sprite;
struct GameSave;

// The panel a save point opens over itself (the save-slot chooser of the user interface). The save point and the
// players steer it through these operations and flags; the engine reads its results.
class LoadSaveMenuInterface {
public:
    virtual ~LoadSaveMenuInterface() = default;

    // Shows the panel (nothing while a deletion waits for the save point's answer).
    virtual void open() = 0;
    // The melee action's press and release while the panel is open.
    virtual void selectPress() = 0;
    virtual void selectRelease() = 0;

    // The four directions of one step.
    struct Directions {
        bool up = false;
        bool down = false;
        bool left = false;
        bool right = false;
    };

    // The panel is shown and takes input.
    bool isOpen = false;
    // The directions held in this step (set by the save point while the panel is open) and in the previous one;
    // the panel counts a press when a direction is held now and was not before.
    Directions heldNow;
    Directions heldBefore;
    // ---- engine step ----
    // Quit point: "YES" was chosen. Load point: "LOAD" was chosen on the save at selectedIndex of gameSaveData.
    bool quitConfirmed = false;
    bool loadChosen = false;
    std::uint32_t selectedIndex = 0;
    // ---- end of engine step ----
    // Set by the panel when "DELETE" has removed a save's file and its record; while set the panel takes no
    // input. The save point clears it and answers with its burning effect.
    bool saveDeleted = false;
    // The save point's list of saved games (shared with it; the panel erases the records it deletes). Null until
    // the saves are handed over.
    std::shared_ptr<std::vector<GameSave>> gameSaveData;
};

// The glowing marker where a player saves the run (mode 0, placed by rooms: "Save game and quit to character
// select?") or resumes a saved one (mode 1, the load point the engine places in the start camp). Touching it and
// pressing "interact" opens its menu, which the player's controls then drive. Save points work only in a game
// that is not networked; each machine builds and runs its own, and nothing of it is replicated.
class LoadSavePoint : public Entity {
public:
    LoadSavePoint(float x, float y, int mode = 0);
    ~LoadSavePoint() override;

    // Steps of the fade-out after the last save was deleted.
    static constexpr int FADE_STEPS = 60;

    // Builds the sprite and the menu with a level; leaving the level kills and releases the menu.
    void setLevel(Level* newLevel) override;
    // Rising sparks while usable; the burst of a deleted save; the fade-out.
    void step() override;
    void updateSprite() override;
    void draw(sf::RenderTarget& target) override;
    void doCollision(const std::shared_ptr<Entity>&) override { }

    // The menu this save point opens; null when none was made for it.
    std::shared_ptr<LoadSaveMenuInterface> loadSaveMenu;
    // The point can be used (its menu may be opened). Built usable as a save point, unusable as a load point
    // until it gets saves to offer.
    bool usable = true;
    // The select action is held on the menu; cleared when the menu opens and after a release.
    bool heldSelect = false;
    // ---- engine step ----
    // The point loads a run (mode 1, the start camp's) rather than saving and quitting (mode 0).
    bool loadMode = false;
    // ---- end of engine step ----
    // Steps of fade-out left.
    int fade = 0;

    bool isAvailable() const { return usable; }
    // The menu is open: while it is, the players' movement and melee actions go to it. False (logged) without a
    // menu.
    bool activated() const;
    // "interact" at the point: opens the menu while the point is usable (logged when it has no menu).
    void activate();
    // Opens the menu.
    void openMenu();
    // Closes the menu.
    void cancel();
    // The directions a player holds while the menu is open, once per step each.
    void up();
    void down();
    void left();
    void right();
    // The melee action's press and release while the menu is open.
    void selectPress();
    void selectRelease();

    // ---- game over, services and score ----
    // Hands the point the saves the engine read (the engine makes the list; count is its length) and its menu
    // the same list: a load point with saves becomes usable, one without closes its menu; a networked game
    // offers none.
    void loadGameSaveData(std::shared_ptr<std::vector<GameSave>> saves, std::size_t count);
    // The saves the camp's load-save point offers (null until handed over); its menu erases those it deletes.
    // Saves are made above the world objects, so the point holds them without knowing their type.
    std::shared_ptr<std::vector<GameSave>> m_gameSaveData;
    // The list arrived; there is at least one save to load.
    bool savesReceived = false;
    bool hasSaves = false;
    // The saves the list still holds: one fewer for each deleted save.
    std::size_t saveCount = 0;
    // ---- end of game over, services and score ----

private:
    // The sprite plays its frames once, then rests on its first frame.
    void playSprite();

    std::unique_ptr<Sprite> sprite;
};
