#pragma once

#include "game/GameEngine.h"
#include "resources/gfx/Sprite.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class Entity;
class Input;
class Level;
class Player;
class PlayerMenu;

// The character-creation stage: the caravan that rolls in and parks, and the players of the four slots, who
// join by confirming their choice in their player menu and leave by pressing the player-menu action again.
// Every new player wears a colour that no other player of the same class wears. In a networked game only the
// server's stage creates and removes players; a client's stage moves and draws the caravan.
//
// The engine owns one (GameEngine::playerCustomizeMenu); it runs on that engine's thread only.
class PlayerCustomizeMenu : public GameEngine::CreationStage {
public:
    // The place where the caravan parks.
    static constexpr float PARKED_X = 56.0f;
    // No class in a slot.
    static constexpr std::int32_t NO_CLASS = 7;

    // Closed, with the caravan picture built; players and menus are the engine's vectors (not owned), which
    // must outlive the stage.
    PlayerCustomizeMenu(std::vector<std::shared_ptr<Player>>* players, std::vector<std::shared_ptr<PlayerMenu>>* menus);
    ~PlayerCustomizeMenu() override;

    // caravanShade 1, caravanTicks 0, open; every menu is reset with the three values, and a networked stage
    // forgets the classes of the slots.
    void open(bool networked, int localPlayerIndex, bool allClassesSelectable) override;
    // Closed; no menu in creation mode, and every player may use exits again.
    void close() override;
    // Every open menu closes and every menu leaves creation mode; then the party's base stats are derived again.
    void exitLevel() override;
    // The join, confirm and leave action of a slot (nothing on a networked client): a menu still choosing does
    // nothing, one that was just left removes the slot's player, one that was just confirmed makes the player
    // (moving its colour on past colours taken by players of the same class). The party's base stats are then
    // derived again. A slot outside 0 to 3, or without a menu, is refused with an ERROR.
    void requestAddPlayer(int slot) override;
    void removePlayer(int slot) override { removePlayer(slot, nullptr); }
    void setNetworkedClient(bool value) override { networkedClient = value; }
    bool isStageOpen() const override { return isOpen; }
    void setCaravan(const std::shared_ptr<Entity>& entity) override { caravan = entity; }
    // One step while open: the caravan's motion, bounce and dust, the caravan entity glued to the picture, the
    // players' stage-idle state (no player may use an exit while any menu is open), and (unless networkedClient)
    // the slots whose controller left lose their player.
    void step(Input& input) override;
    // Brightens the caravan a little on every draw (grey 80 to 180 over 100 draws) and draws it.
    void drawCaravan(sf::RenderTarget& target, float opacity) override;
    // Continues another caravan picture: its frame, ticks and place; rolling on from there, except on a
    // networked client, whose caravan parks at once.
    void followSprite(const Sprite& other) override;
    // The caravan stands parked at once.
    void park() override;

    // Creates the slot's player of the class, background and colour (below 0: a free colour) beside the
    // caravan, leaping out of it. Nothing when the slot already has a player or is outside 0 to 3.
    void addPlayer(int slot, Level* level, std::int32_t playerClass, std::uint8_t background, std::int32_t colour);
    // Creates the slot's player of the random class from the drawn affinity types: a ranger when a pet tree was
    // drawn, else one of the first four classes; a random available background of that class; a free colour.
    void addRandomizedPlayer(int slot, Level* level, const std::vector<std::int32_t>& affinityTypes);
    // A random colour variant that no player in another slot of the class wears.
    std::int32_t chooseFreeColour(int slot, std::int32_t playerClass) const;
    // Takes the slot's player out of the game (its entry leaves the map, when given). An empty slot is logged
    // and cleared all the same.
    void removePlayer(int slot, std::unordered_map<std::int32_t, std::shared_ptr<Entity>>* map);

    // Members, in order.
    bool isOpen = false;
    std::uint32_t caravanTicks = 0;
    float caravanShade = 0.0f;
    float caravanX = 97.0f;
    float caravanY = 256.0f;
    bool arrived = false;
    std::vector<std::shared_ptr<Player>>* players = nullptr;
    std::vector<std::shared_ptr<PlayerMenu>>* menus = nullptr;
    Sprite caravanSprite;
    std::shared_ptr<Entity> caravan;
    std::vector<std::int32_t> classBySlot;
    std::vector<std::int32_t> colourBySlot;
    bool networkedClient = false;

private:
    // Some player of the stage (other than the slot's own) has the class and the colour.
    bool colourTaken(int slot, std::int32_t playerClass, std::int32_t colour) const;
    // Steps 6 and 7 of joining: the slot's records, the menu's player and the leap out of the caravan.
    void seatPlayer(int slot, const std::shared_ptr<Player>& player, std::int32_t playerClass, std::int32_t colour);
    bool validSlot(int slot, const char* origin) const;
    // Some slot's player menu is open (a character being chosen, or a joined player's tabs).
    bool anyMenuOpen() const;
    // Every player of the stage may (or may not) use exits and portals.
    void setExitsUsable(bool usable);
};
