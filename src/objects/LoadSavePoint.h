#pragma once

#include "entity/Entity.h"

#include <cstddef>
#include <memory>
#include <vector>

class Sprite;
struct GameSave;

// The load/save menu a save point opens. The menu itself (its pages, buttons and drawing) belongs to the user
// interface; the save point and the players steer it through these requests, which the menu reads and clears.
class LoadSaveMenuInterface {
public:
    virtual ~LoadSaveMenuInterface() = default;

    virtual bool isOpen() const = 0;
    virtual void setOpen(bool open) = 0;
    // The select press of the melee action.
    virtual void selectPress() = 0;
    // The menu's page (0 or 1), its lock flag and its highlighted button.
    virtual int getPage() const = 0;
    virtual bool isLocked() const = 0;
    virtual int getSelectedButton() const = 0;
    // Activates one of the menu's buttons: 0 and 1 on the first page, the confirm button 2 on the second.
    virtual void activateButton(int index) = 0;

    // ---- engine step ----
    // What the engine reads of the menu in the start camp and the intermissions: a save was chosen and
    // confirmed (load mode), its index in the saves the engine handed to the point, and a confirmed save and
    // quit (save mode). A menu that offers none of them answers false and -1.
    virtual bool choiceConfirmed() const { return false; }
    virtual int selectedSave() const { return -1; }
    virtual bool saveAndQuitConfirmed() const { return false; }
    // ---- end of engine step ----

    // Direction requests of the players, read and cleared by the menu.
    bool upRequest = false;
    bool downRequest = false;
    bool leftRequest = false;
    bool rightRequest = false;
    // Set by the menu when "DELETE" has removed a save's file and its record; while set the menu takes no
    // input. The save point clears it.
    bool acted = false;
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
    // True from opening to cancel: while the save point's menu is in use, the players' movement and melee
    // actions go to it.
    bool activated() const { return menuActive; }
    // "interact" at the point: opens the menu while the point is usable (logged when it has no menu).
    void activate();
    // Opens the menu.
    void openMenu();
    // Closes the menu; whoever closes it otherwise calls this too.
    void cancel();
    // The melee action's press and release while the menu is open: the release activates the highlighted
    // button (on the second page only while it is not locked).
    void selectPress();
    void selectRelease();

    // ---- game over, services and score ----
    // Hands the point the saves the engine read (the engine makes the list; count is its length): a load point
    // with saves becomes usable, one without closes its menu; a networked game offers none.
    void loadGameSaveData(std::shared_ptr<const std::vector<GameSave>> saves, std::size_t count);
    // The saves the camp's load-save point offers (null until handed over). Saves are made above the world
    // objects, so the point holds them without knowing their type.
    std::shared_ptr<const std::vector<GameSave>> m_gameSaveData;
    // The list arrived; there is at least one save to load.
    bool savesReceived = false;
    bool hasSaves = false;
    // The saves the list still holds: one fewer for each deleted save.
    std::size_t saveCount = 0;
    // ---- end of game over, services and score ----

protected:
    bool menuActive = false;

private:
    // The sprite plays its frames once, then rests on its first frame.
    void playSprite();

    std::unique_ptr<Sprite> sprite;
};
