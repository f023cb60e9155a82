#pragma once

#include "entity/Entity.h"

#include <memory>
#include <vector>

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
};

// A save point: touching it and pressing "interact" opens its load/save menu. So far only what the players ask
// of it exists; its look and its saving join it with the world objects.
class LoadSavePoint : public Entity {
public:
    // The menu this save point opens; null when none was made for it.
    std::shared_ptr<LoadSaveMenuInterface> loadSaveMenu;
    // The save point can be used (its menu may be opened).
    bool usable = true;
    // The select action is held on the menu; cleared when the menu opens and after a release.
    bool heldSelect = false;
    // ---- engine step ----
    // The point loads a run (the start camp's) rather than saving and quitting (an intermission's); set from
    // its record's "mode" (1 load).
    bool loadMode = false;
    // ---- end of engine step ----

    // True from openMenu to cancel: while the save point's menu is in use, the players' movement and melee
    // actions go to it.
    bool activated() const { return menuActive; }
    // Opens the menu.
    void openMenu()
    {
        menuActive = true;
        if (loadSaveMenu)
            loadSaveMenu->setOpen(true);
    }
    // Closes the menu; whoever closes it otherwise calls this too.
    void cancel()
    {
        menuActive = false;
        if (loadSaveMenu)
            loadSaveMenu->setOpen(false);
    }

    // ---- game over, services and score ----
    // The saves the camp's load-save point offers, handed over by the engine once the Client has read them (null
    // until then). Saves are made above the world objects, so the point holds them without knowing their type.
    std::shared_ptr<const std::vector<GameSave>> m_gameSaveData;
    // The list arrived; there is at least one save to load.
    bool savesReceived = false;
    bool hasSaves = false;
    // ---- end of game over, services and score ----

protected:
    bool menuActive = false;

    LoadSavePoint(float x, float y)
        : Entity(x, EntityType::LOAD_SAVE_POINT, y, 16.f, 16.f)
    {
    }
};
