/*
 * Gives the entity tests small concrete subclasses whose behaviour and drawing are empty, so a
 * test sees what the base constructors and shared methods do by themselves. Most of them fix
 * position and size and leave the caller just the value that tells one variant from another. The
 * class at the end changes the factory's shared table for as long as it lives, so a test must keep
 * it alive while it spawns entities.
 */
#pragma once

#include "character/PetDog.h"
#include "combat/Projectile.h"
#include "entity/Entity.h"
#include "entity/EntityFactory.h"
#include "entity/Unit.h"
#include "items/Item.h"
#include "monsters/Piranha.h"
#include "monsters/Wisp.h"
#include "player/Player.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// Concrete kinds for the tests: the base classes leave step, draw and doCollision to every class.

struct TestEntity : Entity {
    // The type comes first here so that a test can name it alone, while Entity takes it between x
    // and y.
    TestEntity(EntityType type = EntityType::DOODAD, float x = 0.f, float y = 0.f, float w = 16.f, float h = 16.f)
        : Entity(x, type, y, w, h)
    {
    }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
    void setLevel(Level* newLevel) override
    {
        // Counts each call, even one that passes null or the level already set, and then forwards,
        // so the base state changes as usual.
        ++setLevelCalls;
        Entity::setLevel(newLevel);
    }
    int setLevelCalls = 0;
};

struct TestUnit : Unit {
    explicit TestUnit(EntityType type = EntityType::BREAKABLE_WALL, int unitTeam = 2)
        : Unit(0.f, type, 0.f, 16.f, 16.f)
    {
        // An inherited member can't stand in the initialiser list, so the team is set once Unit's
        // constructor is done.
        team = unitTeam;
    }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
};

struct TestMonster : Monster {
    explicit TestMonster(EntityType type = EntityType::GOBLIN)
        : Monster(0.f, 0.f, type, 16.f, 16.f)
    {
        // Differs from TestUnit's default of 2, so a default monster and a default unit are on
        // different teams.
        team = 1;
    }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
    void initSprites() override { }
    void drawSilhouette(sf::RenderTarget&) override { }
};

struct TestProjectile : Projectile {
    explicit TestProjectile(int projectileType = 0)
        : Projectile(0.f, 0.f, 4.f, 4.f, projectileType)
    {
    }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
};

struct TestItem : Item {
    TestItem()
        : Item(0.f, 0.f)
    {
    }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
};

struct TestPlayer : Player {
    explicit TestPlayer(std::uint8_t index)
        : Player(nullptr, 0.f, 0.f, CLASS_KNIGHT, 0)
    {
        // Set after Player's constructor has run, so nothing in that constructor sees this index.
        playerIndex = index;
    }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
};

struct TestPiranha : Piranha {
    explicit TestPiranha(bool litVariant)
        : Piranha(0.f, 0.f, litVariant)
    {
    }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
    void initSprites() override { }
    void drawSilhouette(sf::RenderTarget&) override { }
};

struct TestWisp : Wisp {
    explicit TestWisp(int kind)
        : Wisp(0.f, 0.f, 10.f, 10.f, kind)
    {
    }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
    void initSprites() override { }
    void drawSilhouette(sf::RenderTarget&) override { }
};

// Stand-in make functions in the factory's table: set() puts one into a kind's line and keeps the line's rules
// (null makes the kind unbuilt); every line it touched goes back as it was when the object goes.
class StandInMakers {
public:
    StandInMakers() = default;
    // A copy would hold the same saved lines and write them back a second time when it goes.
    StandInMakers(const StandInMakers&) = delete;
    StandInMakers& operator=(const StandInMakers&) = delete;
    ~StandInMakers()
    {
        for (auto it = saved.rbegin(); it != saved.rend(); ++it)
            EntityFactory::registerKind(it->first, it->second);
    }

    void set(EntityType type, EntityFactory::MakeFunction make)
    {
        EntityFactory::KindLine line = EntityFactory::getKind(type);
        // Saved before the change; only the make function differs in the line registered below.
        saved.emplace_back(type, line);
        line.make = make;
        EntityFactory::registerKind(type, line);
    }

private:
    // One entry for each set() call, not for each kind, oldest first.
    std::vector<std::pair<EntityType, EntityFactory::KindLine>> saved;
};
