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

    // ---- class appearance and drawing ----
    // What the wielder's pose and overlays read of the attack under way.
    bool attacking = false; // an attack script is running
    bool charging = false; // the attack is being held to charge
    std::uint32_t kindFlags = 0; // the properties' kind flags; bits 3 and 4: bow and throw kinds
    std::int32_t currentKeyframe = 0; // index of the script's current keyframe
    std::int32_t keyframeSpriteFrame = -1; // the wielder's pose frame the current keyframe asks for; -1 none
    std::int32_t frameCounter = 0; // frames of the script elapsed
    std::int32_t frameTotal = 0; // frames of the whole script
    bool showsArm = false; // the weapon's definition draws the wielder's throwing arm
    float aimAngle = 0.f; // degrees
    std::weak_ptr<Entity> aimedEntity; // what the weapon aims at, if anything
    // ---- end of class appearance and drawing ----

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
