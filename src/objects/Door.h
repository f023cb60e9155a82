#pragma once

#include "entity/Unit.h"
#include "resources/gfx/Sprite.h"

#include <cstdint>
#include <memory>

class Shop;

// The door of a shop room, 48 pixels beside the stand. It blocks its tile while closed, is opened and closed by
// the shopkeeper, pushes people out of the doorway while it swings shut, and can be broken: a broken door opens
// for good and turns the shopkeeper hostile. Made by the shop's furnishing on the authority and by the network
// factory on clients; rooms never place one.
//
// Its state is the sprite's: playing forward = opening, forward and finished = open; reversed = closing,
// reversed and finished = closed. To open it, set the sprite forward and clear its finished flag (open());
// to close it, set closeTimer to 15 (close()).
class Door : public Unit {
public:
    static constexpr std::int32_t CLOSE_DELAY = 15;
    static constexpr std::int32_t HIT_FLASH_STEPS = 20;

    Door(float x, float y, bool facingLeft = false);

    // The shopkeeper's two operations.
    void open();
    void close() { closeTimer = CLOSE_DELAY; }
    // The door breaks: dead, swinging open, its tile freed, the shopkeeper hostile.
    void breakDoor();

    bool isOpen() const { return !reversed && doorSprite.isFinished(); }
    bool isClosed() const { return reversed && doorSprite.isFinished(); }
    bool isClosing() const { return reversed && !doorSprite.isFinished(); }
    bool isReversed() const { return reversed; }

    void setLevel(Level* newLevel) override;
    void step() override;
    void interpolate() override { step(); }
    EntityState& getEntityState() override;
    void setEntityState(const EntityState& state) override;
    void draw(sf::RenderTarget& target) override;
    void doCollision(const std::shared_ptr<Entity>& other) override;
    void onDestroyed() override;
    int hurt(DamageInfo& info) override;
    void teleportTo(sf::Vector2f point) override;
    void stun() override { }
    void applyPhysics() override { }

    // Fields, in order.
    std::shared_ptr<Shop> shop;
    Sprite doorSprite;
    std::int32_t closeTimer = 0;
    std::int32_t hitFlash = 0;
    std::int32_t tileX = 0;
    std::int32_t tileY = 0;

private:
    // The sprite plays reversed (closing); kept here so that a door without its picture keeps its state.
    bool reversed = false;
    // Steps of the swing: 7 ticks for each of the sheet's frames.
    void setReversed(bool value);
    void makeSprite();
    void updateTile();
};
