#pragma once

#include "entity/Entity.h"

#include <cstdint>
#include <memory>
#include <string>

class Unit;

// A weapon entity wielded by a unit: it follows its wielder and plays the attack scripts. So far only what a
// player does with it on entering a level and changing weapons exists: its script and weapon names, the
// wielder, the swing state and the value a weapon keeps across swings; the attack scripts, hits and drawing
// join it with combat.
class Weapon : public Entity {
public:
    // A weapon playing the named attack script ("player-stab") with the named weapon's properties ("unarmed").
    Weapon(const std::string& attackScriptName, const std::string& weaponName);

    std::string attackScriptName;
    std::string weaponName;
    // The unit wielding the weapon; empty when none.
    std::weak_ptr<Unit> parent;
    bool swinging = false;
    std::int32_t swingFrame = 0;
    // The attack script keeps a value across swings (handed back to the wielder when a swing stops, and given
    // to it again when it becomes the wielder's weapon).
    bool keepsValue = false;
    float carriedValue = 0.f;

    // Attaches the weapon to the unit: it is listed among the unit's wielded weapons and placed on it.
    void setParent(const std::shared_ptr<Unit>& owner);
    // Starts (true) or stops the swing, at the frame.
    void setSwingState(bool swing, std::int32_t frame);

    // Stays on its wielder's centre.
    void step() override;
    void resetScriptOrigin() override;
    // Nothing is drawn until the attack scripts give the weapon its look.
    void draw(sf::RenderTarget&) override { }
    // A weapon's hits come from its attack script, not from touching.
    void doCollision(const std::shared_ptr<Entity>&) override { }
};
