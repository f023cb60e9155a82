#pragma once

#include "entity/Unit.h"
#include "level/RoomScriptHooks.h"

#include <SFML/Graphics/Vertex.hpp>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class ESound;
class Sprite;

// A horizontal sliding barrier worked by a rope and pulley. On its first step it measures the free run from its
// tile to the wall on one side and becomes a bar of solid tiles of that length. Opened (by a linked trigger or
// by whoever drives it through setDoorOpen), it gives its tiles back at once and retracts towards its anchor
// wall a quarter pixel per step with a rumble; closed again, it slides back out a pixel per step and takes its
// tiles again when it is full. It cannot be hurt or moved.
class TowerDoor : public Unit, public RoomScriptHooks {
public:
    TowerDoor(float x, float y);
    ~TowerDoor() override;

    void setLevel(Level* newLevel) override;
    void step() override;
    void interpolate() override;
    // x, y; dx the width; hp; flags bit 0 open, bit 1 facing left, bit 2 fully extended.
    EntityState& getEntityState() override;
    void setEntityState(const EntityState& state) override;
    void draw(sf::RenderTarget& target) override;
    void doCollision(const std::shared_ptr<Entity>&) override { }
    void save(EntityLocation& location) override;
    void load(const EntityLocation& location) override;
    std::string editorMod() override;
    bool hasEditorMod() override { return true; }
    void applyForce(float, float) override { }
    void stun() override { }
    void applyPhysics() override { }

    // Opens (retracts) or closes (extends) the door: what triggers and the tower's guardian call.
    void setDoorOpen(bool value) override { open = value; }

    // The door grows or retracts one step.
    void updateExtension();
    // Dust and the rumbling loop while the door moves.
    void updateRumble();

    float pulleyAngle = 0.f;
    float wheelAngle = 0.f;
    float fullWidth = 0.f;
    std::int32_t stepCount = 0;
    bool open = false;
    bool fullyExtended = true;
    bool measured = false;
    std::vector<std::pair<int, int>> doorTiles;

private:
    void measure();
    // The door's tiles from its current box: the free cells of its row.
    void rebuildTiles();
    bool moving() const;
    void stomp();

    std::unique_ptr<Sprite> bodySprite;
    std::unique_ptr<Sprite> endSprite;
    std::unique_ptr<Sprite> pulleySprite;
    std::unique_ptr<Sprite> wheelSprite;
    std::unique_ptr<Sprite> standSprite;
    std::unique_ptr<Sprite> braceSprite;
    sf::Vertex ropeAcross[4];
    sf::Vertex ropeUp[4];
    std::shared_ptr<ESound> rumble;
    float rumbleFade = 0.f;
};
