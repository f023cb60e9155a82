#pragma once

#include "../player/PlayerTestSupport.h"
#include "OwnWeaponProperties.h"
#include "combat/AttackScriptDatabase.h"
#include "combat/Projectile.h"
#include "combat/Weapon.h"
#include "net/events/NetEvent.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The attack file of the weapon tests: small scripts and weapons, each made for one behaviour. (The reader
// takes an absent number as 0, so the file spells out the values that must not be 0.)
//   swing3       three keyframes of 5 steps, one 8 x 8 shape 10 pixels ahead of the pivot (damage 2-6, then 1-9)
//   player-swing the generic swing: two keyframes of 4 steps, the second a charge keyframe
//   player-pogo  one long keyframe (ten times the weapon's pace) turned to point down
//   manual       three keyframes the wielder steps itself
//   bow-draw     a ranged script that holds its drawn projectile at keyframe 1 (bowDrawFrames 2)
//   xbow-reload  a ranged script that plays its reload (keyframes 0 and 1) once
//   charge       a charge keyframe, then a second keyframe
//   throw        three enabled keyframes, held at mid-body
// Weapons: sword (generic scripts, throwable; a 16 x 4 blade 3-7), bow, wand, rod, cqc (close combat).
inline constexpr const char* WEAPON_TEST_ATTACKS = R"({
  "attack-scripts": [
    {"name": "swing3", "weilder-anchor-x": 0.5, "weilder-anchor-y": 1, "keyframes": [
      {"weapon-duration-factor": 1, "frames": 5, "enabled": true, "origin-x": 10, "weilder-sprite-frame": 0, "shapes": [
        {"enabled": true, "damage-min": 2, "damage-max": 6,
         "vertices": [{"x": 0, "y": -4}, {"x": 8, "y": -4}, {"x": 8, "y": 4}, {"x": 0, "y": 4}]}]},
      {"weapon-duration-factor": 1, "frames": 5, "enabled": true, "origin-x": 10, "weilder-sprite-frame": 1, "shapes": [
        {"enabled": true, "damage-min": 2, "damage-max": 6,
         "vertices": [{"x": 0, "y": -4}, {"x": 8, "y": -4}, {"x": 8, "y": 4}, {"x": 0, "y": 4}]}]},
      {"weapon-duration-factor": 1, "frames": 5, "enabled": true, "origin-x": 10, "weilder-sprite-frame": 2, "shapes": [
        {"enabled": true, "damage-min": 1, "damage-max": 9,
         "vertices": [{"x": 0, "y": -4}, {"x": 8, "y": -4}, {"x": 8, "y": 4}, {"x": 0, "y": 4}]}]}]},
    {"name": "player-swing", "weilder-anchor-x": 0.5, "weilder-anchor-y": 1, "keyframes": [
      {"weapon-duration-factor": 1, "frames": 4, "enabled": true}, {"weapon-duration-factor": 1, "frames": 4, "enabled": true, "isChargeFrame": true}]},
    {"name": "player-pogo", "weilder-anchor-x": 0.5, "weilder-anchor-y": 1, "keyframes": [
      {"weapon-duration-factor": 10, "frames": 30, "enabled": true, "origin-degrees": 90}]},
    {"name": "manual", "weilder-anchor-x": 0.5, "weilder-anchor-y": 1, "manual-attack-step": true, "keyframes": [
      {"weapon-duration-factor": 1, "frames": 5, "enabled": true}, {"weapon-duration-factor": 1, "frames": 5, "enabled": true}, {"weapon-duration-factor": 1, "frames": 5, "enabled": true}]},
    {"name": "bow-draw", "weilder-anchor-x": 0.5, "weilder-anchor-y": 1, "use-aim-origin": true, "manual-attack-stop": true, "bow-draw-frames": 2, "keyframes": [
      {"weapon-duration-factor": 1, "frames": 5, "enabled": true, "aim-origin-x": 2, "aim-origin-y": -6},
      {"weapon-duration-factor": 1, "frames": 5, "enabled": true, "aim-origin-x": 2, "aim-origin-y": -6},
      {"weapon-duration-factor": 1, "frames": 5, "enabled": true, "aim-origin-x": 2, "aim-origin-y": -6}]},
    {"name": "xbow-reload", "weilder-anchor-x": 0.5, "weilder-anchor-y": 1, "use-aim-origin": true, "require-projectile-reload-animation": true,
     "bow-draw-frames": 2, "keyframes": [
      {"weapon-duration-factor": 1, "frames": 5, "enabled": true}, {"weapon-duration-factor": 1, "frames": 5, "enabled": true}, {"weapon-duration-factor": 1, "frames": 5, "enabled": true}]},
    {"name": "charge", "weilder-anchor-x": 0.5, "weilder-anchor-y": 1, "keyframes": [
      {"weapon-duration-factor": 1, "frames": 5, "enabled": true, "isChargeFrame": true}, {"weapon-duration-factor": 1, "frames": 5, "enabled": true}]},
    {"name": "throw", "weilder-anchor-x": 0.5, "weilder-anchor-y": 0.5, "keyframes": [
      {"weapon-duration-factor": 1, "frames": 5, "enabled": true}, {"weapon-duration-factor": 1, "frames": 5, "enabled": true}, {"weapon-duration-factor": 1, "frames": 5, "enabled": true}]}
  ],
  "weapon-properties": [
    {"name": "sword", "per-frame-duration": 5, "sprite-width": 20, "sprite-height": 20, "sprite-anchor-y": 0.5,
     "projectile-damage-min": 1, "projectile-damage-max": 2, "projectile-velocity": -1, "type-flags": 3, "shapes": [
      {"enabled": true, "damage-min": 3, "damage-max": 7,
       "vertices": [{"x": 0, "y": -2}, {"x": 16, "y": -2}, {"x": 16, "y": 2}, {"x": 0, "y": 2}]}]},
    {"name": "bow", "per-frame-duration": 5, "sprite-width": 20, "sprite-height": 20, "sprite-anchor-y": 0.5,
     "projectile-damage-min": 1, "projectile-damage-max": 2, "projectile-velocity": -1, "type-flags": 8},
    {"name": "wand", "per-frame-duration": 5, "sprite-width": 20, "sprite-height": 20, "sprite-anchor-y": 0.5,
     "projectile-damage-min": 1, "projectile-damage-max": 2, "projectile-velocity": -1, "type-flags": 4},
    {"name": "rod", "per-frame-duration": 5, "sprite-width": 20, "sprite-height": 20, "sprite-anchor-y": 0.5,
     "projectile-damage-min": 1, "projectile-damage-max": 2, "projectile-velocity": -1, "type-flags": 32},
    {"name": "cqc", "per-frame-duration": 5, "sprite-width": 20, "sprite-height": 20, "sprite-anchor-y": 0.5,
     "projectile-damage-min": 1, "projectile-damage-max": 2, "projectile-velocity": -1, "type-flags": 64}
  ]
})";

// A projectile held by a weapon, as the weapon's own projectile maker will hand one over.
struct HeldTestProjectile : Projectile {
    HeldTestProjectile()
        : Projectile(0.f, 0.f, 6.f, 6.f, 0)
    {
    }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
};

// A temporary folder with the attack file loaded into the database, and a tile world with a standing player
// (the engine's entity pass steps it; its step places the weapons it holds).
class WeaponTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        AttackScriptDatabase::clear();
        writeFile("attacks.json", WEAPON_TEST_ATTACKS);
        AttackScriptDatabase::loadScripts();
        ASSERT_TRUE(AttackScriptDatabase::attackScripts().count("swing3") == 1) << "the test attack file loads";
    }
    void TearDown() override
    {
        world.reset();
        AttackScriptDatabase::clear();
        TempFolderTest::TearDown();
    }

    // A world of the rows with a player standing at (px, py).
    Player& makeWorld(const std::vector<std::string>& rows, float px, float py)
    {
        world = std::make_unique<PlayerWorld>(rows);
        player = &world->addPlayer(px, py);
        return *player;
    }
    // A weapon of the names, wielded by the player (in the level, listed among the player's weapons).
    std::shared_ptr<Weapon> wield(const std::string& script, const std::string& weapon)
    {
        auto made = std::make_shared<Weapon>(script, weapon);
        player->setCurrentWeapon(made, nullptr);
        return made;
    }

public:
    // One step of the game with the player as the wielder: the engine's entity pass runs (the player's step
    // swings its current weapon and places the weapon, the weapon's step follows); a weapon that is not the
    // player's current one is stepped here first, as its attack code would. A skip is the attack code finishing
    // the keyframe at once, without a game step.
    void step(const std::shared_ptr<Weapon>& weapon, bool skip = false)
    {
        if (skip) {
            if (weapon->attacking)
                weapon->stepAttack(player->facingLeft, true);
            return;
        }
        if (weapon->attacking && player->currentWeapon != weapon)
            weapon->stepAttack(player->facingLeft, false);
        world->play(1);
    }

protected:
    // Sound events now in the level.
    int soundEvents() const
    {
        int count = 0;
        for (const auto& e : world->entities)
            if (e->type == EntityType::NET_EVENT && static_cast<NetEvent&>(*e).kind == NetEvent::KIND_SOUND)
                ++count;
        return count;
    }
    std::shared_ptr<Projectile> holdProjectile(Weapon& weapon)
    {
        auto held = std::make_shared<HeldTestProjectile>();
        weapon.currProjectile = held;
        return held;
    }

    std::unique_ptr<PlayerWorld> world;
    Player* player = nullptr;
};
