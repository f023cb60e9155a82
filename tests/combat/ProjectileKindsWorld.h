#pragma once

#include "../player/PlayerTestSupport.h"
#include "combat/Projectile.h"
#include "combat/SpellEntity.h"
#include "entity/Monster.h"
#include "support/LeaveWorld.h"
#include "support/NetworkCopy.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A target that stands still and takes hits through the monster's own hurt.
struct StandingTarget : Monster {
    StandingTarget(float px, float py)
        : Monster(px, py, EntityType::GOBLIN, 16.f, 16.f)
    {
        hp = maxHp = 100.f;
        isCreature = true;
    }
    void initSprites() override { }
    void drawSilhouette(sf::RenderTarget&) override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
};

// A tile world (PlayerWorld) that fires projectiles as the game does: made with the constructor and added to the
// level, where the kind set-up runs.
struct ShotWorld : PlayerWorld {
    using PlayerWorld::PlayerWorld;

    std::shared_ptr<Projectile> fire(int kind, float px, float py, float pvx = 0.f, float pvy = 0.f, int team = 0,
        std::shared_ptr<Entity> initialTarget = nullptr)
    {
        auto shot = std::make_shared<Projectile>(px, py, pvx, pvy, static_cast<std::uint8_t>(kind), team, 10, 0,
            nullptr, Projectile::DEFAULT_TARGET_RANGE, nullptr, std::move(initialTarget));
        return add(shot);
    }
    // Takes every entity out of the world.
    void clear()
    {
        leaveWorld(entities);
    }
    // Entities of the kind now in the list.
    int count(EntityType kind) const
    {
        int n = 0;
        for (const auto& e : entities)
            n += e->type == kind ? 1 : 0;
        return n;
    }
    // Solid tiles of the level.
    int solidTiles() const
    {
        int n = 0;
        for (int tx = 0; tx < level->width; ++tx)
            for (int ty = 0; ty < level->height; ++ty)
                n += level->getTile(tx, ty)->solid ? 1 : 0;
        return n;
    }
};

// A networked client's side of the same rows: its level is a client's level, and its shots are the copies the
// client's connection makes of the server's.
struct ClientShotWorld : ShotWorld {
    explicit ClientShotWorld(const std::vector<std::string>& rows)
        : ShotWorld(rows)
    {
        level->isClientSide = true;
    }
    // A copy of the server's shot, made by the kind table and fed the shot's state.
    std::shared_ptr<Projectile> copyOf(Projectile& sent)
    {
        auto copy = makeClientCopy<Projectile>(EntityType::PROJECTILE, *level);
        if (copy)
            copy->setEntityState(sent.getEntityState());
        return copy;
    }
};
