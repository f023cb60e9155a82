#pragma once

#include "../player/PlayerLevelTest.h"

#include "OwnWeaponProperties.h"
#include "combat/AttackScriptDatabase.h"
#include "combat/Weapon.h"
#include "entity/EntityHandler.h"
#include "entity/EntityTestSupport.h"
#include "level/Level.h"
#include "net/events/NetEvent.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// A floor 20 x 12 tiles with solid ground on row 11, a knight standing at x = 100 and a goblin of 1000 hit points
// right in front of it, stepped as the game steps a level: the level's own step (target lists), then the entity
// pass. The knight's sword plays "test-swing" with the weapon "test-blade": three keyframes of 2 steps, its one
// square hit shape 4 to 20 pixels in front of the knight's centre, 12 high. A test starts the swing; the knight's
// step swings its current weapon.
class WeaponHitFixture : public PlayerLevelTest {
protected:
    void SetUp() override
    {
        PlayerLevelTest::SetUp();
        AttackScriptDatabase::clear();
        AttackScriptDatabase::AttackScript script("test-swing");
        script.weilderAnchor = sf::Vector2f(0.5f, 0.5f);
        script.keyframes.resize(3);
        AttackScriptDatabase::attackScripts().emplace(script.name, script);
        WeaponProperties blade("test-blade");
        blade.perFrameDuration = 2;
        AttackScriptDatabase::AttackShape square;
        square.vertices = { { 4.f, -6.f }, { 20.f, -6.f }, { 20.f, 6.f }, { 4.f, 6.f } };
        square.damageMin = 4;
        square.damageMax = 4;
        square.defaultHitSound = HitSound::BLADE;
        blade.shapes.push_back(square);
        AttackScriptDatabase::weaponPropertiesMap().emplace(blade.name, blade);
        build(false, false);
    }
    void TearDown() override
    {
        release();
        AttackScriptDatabase::clear();
        PlayerLevelTest::TearDown();
    }

    // A fresh floor in a role: a local game, the server (server) or a networked client (client), where the
    // knight is this machine's player unless ownPlayer is false.
    void build(bool server, bool client, bool ownPlayer = true)
    {
        release();
        level = std::make_unique<Level>(1, 1, 20, 12, 0);
        level->isServerSide = server;
        level->isClientSide = client;
        level->setEntities(&entities);
        for (int column = 0; column < 20; ++column)
            level->setTileSolid(column, 11, true, false);
        sounds.clear();
        level->makeSoundEvent = [this](const std::string& name, sf::Vector2f, std::uint8_t) {
            sounds.push_back(name);
            return std::shared_ptr<Entity>();
        };
        player = newPlayer(100.f, 164.f);
        player->locallyControlled = !server && (!client || ownPlayer);
        sword = std::make_shared<Weapon>("test-swing", "test-blade");
        player->setCurrentWeapon(sword, nullptr);
        sword->locallyControlled = player->locallyControlled;
        goblin = addGoblin(110.f, 160.f);
        step();
    }
    std::shared_ptr<TestMonster> addGoblin(float px, float py)
    {
        auto made = std::make_shared<TestMonster>();
        made->x = px;
        made->y = py;
        made->hp = made->maxHp = 1000.f;
        std::shared_ptr<Entity> entity = made;
        level->addEntity(entity);
        return made;
    }
    // The sword's script as the database holds it. A test changes it there, as the attack editor does, and then
    // has the weapon take the script again (retakeScript): a weapon's own script is a read-only snapshot.
    AttackScriptDatabase::AttackScript& scriptRecord()
    {
        return AttackScriptDatabase::attackScripts().at("test-swing");
    }
    void retakeScript(Weapon& weapon)
    {
        const std::string name = weapon.getAttackScriptName();
        weapon.setAttackScript(name);
    }
    // One step of the game.
    void step()
    {
        level->step(nullptr);
        pass();
    }
    // A whole swing of the weapon by its wielder: the start, then `prepare` for the swing's modifiers, then a
    // game step until the swing is over (the player's step swings its current weapon; another weapon is stepped
    // here first, as its wielder's attack code would).
    void swing(Weapon& weapon, const std::function<void(Weapon&)>& prepare = {})
    {
        weapon.startSwing(0, false, weapon.parent ? weapon.parent->team : weapon.team, 0.f);
        if (prepare)
            prepare(weapon);
        for (int i = 0; i < 30 && weapon.attacking; ++i) {
            if (!player || player->currentWeapon.get() != &weapon)
                weapon.stepAttack(weapon.parent ? weapon.parent->facingLeft : weapon.facingLeft, false);
            step();
        }
    }
    // The hit points the goblin lost to one swing of the sword.
    float damageOfSwing(const std::function<void(Weapon&)>& prepare = {})
    {
        const float before = goblin->hp;
        swing(*sword, prepare);
        return before - goblin->hp;
    }
    // The network events of a kind now in the level.
    std::vector<NetEvent*> events(std::uint8_t kind) const
    {
        std::vector<NetEvent*> found;
        for (const std::shared_ptr<Entity>& entity : entities)
            if (auto* event = dynamic_cast<NetEvent*>(entity.get()); event && event->kind == kind)
                found.push_back(event);
        return found;
    }

    std::shared_ptr<Player> player;
    std::shared_ptr<Weapon> sword;
    std::shared_ptr<TestMonster> goblin;
    std::vector<std::string> sounds;
};
