#pragma once

#include "entity/Unit.h"
#include "level/RoomScriptHooks.h"

#include <cstdint>
#include <memory>

class Item;

// A doodad: decorations, level entrances and exits, altars, pedestals, crates. Only what the level reads of it
// exists so far: its kind. Set-up, drawing and behaviour join it with the world objects.
class Doodad : public Unit, public RoomScriptHooks {
public:
    static constexpr std::int32_t DOODAD_EXIT_BRANCH = 8;
    static constexpr std::int32_t DOODAD_BOOK_PEDESTAL = 14;
    static constexpr std::int32_t DOODAD_ITEM_PEDESTAL = 28;

    std::int32_t doodadType = 0;
    // The branch exit: a player has unlocked it and its chains and gate are to open. Playing them and then
    // turning the tile under it into an open branch exit come with the doodad's step.
    bool animating = false;
    // ---- engine step ----
    // The level entrance's all-clear: no more chasers are on their way to the party.
    bool allClear = true;
    // ---- end of engine step ----

    // Triggers light the level exit (type 3) and put it out; what lighting does joins with the world objects.
    std::int32_t getDoodadType() const override { return doodadType; }
    // A flung doodad (a crate, a barrel) hurts the units it hits.
    bool hurtsWhenFlung() const override { return true; }
    // A book pedestal breaks in an explosion; other doodads stand.
    void onTilesExploded(int, int, int, int) override
    {
        if (doodadType == DOODAD_BOOK_PEDESTAL)
            dead = true;
    }

    // ---- carry37 additions: the pedestals' item ----
    std::shared_ptr<Item> pedestalItem; // the item shown on an item or book pedestal
    // Puts the item (may be empty) on the pedestal: the previous item's link back is cleared; on a book or item
    // pedestal the new item links back to it and stands centred on it. DoodadPedestal.cpp.
    void setPedestalItem(const std::shared_ptr<Item>& item);
    // ---- end of carry37 additions ----

protected:
    Doodad(float x, float y, std::int32_t type)
        : Unit(x, EntityType::DOODAD, y, 16.f, 16.f)
        , doodadType(type)
    {
    }
};
