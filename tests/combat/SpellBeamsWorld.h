#pragma once

// A small tile world for the beam, lightning, rod and rift spells: spells are made with the constructor and
// added to the level (where the kind set-up runs), then stepped by the local game's entity pass.
#include "ProjectileKindsWorld.h"
#include "combat/SpecialEffect.h"
#include "combat/SpellEntity.h"
#include "entity/DamageInfo.h"
#include "net/events/NetEvent.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// A standing target that keeps every hit it is handed.
struct RecordingTarget : StandingTarget {
    using StandingTarget::StandingTarget;
    struct Hit {
        int damage;
        DamageType type;
        int result;
        const Entity* source;
    };
    int hurt(DamageInfo& info) override
    {
        const int result = StandingTarget::hurt(info);
        hits.push_back({ info.damage, info.type, result, info.source.get() });
        return result;
    }
    // The hits the entity dealt (a burning status deals its own).
    std::vector<Hit> hitsFrom(const std::shared_ptr<Entity>& source) const
    {
        std::vector<Hit> found;
        for (const Hit& hit : hits) {
            if (hit.source == source.get())
                found.push_back(hit);
        }
        return found;
    }
    std::vector<Hit> hits;
};

struct SpellWorld : ShotWorld {
    using ShotWorld::ShotWorld;

    // A spell as its creators make one: constructed and added to the level.
    std::shared_ptr<SpellEntity> cast(
        int kind, float px, float py, bool facingLeft = false, std::shared_ptr<Entity> caster = nullptr, int team = 0)
    {
        return add(std::make_shared<SpellEntity>(kind, team, px, py, facingLeft, std::move(caster)));
    }
    // A 16 x 16 target of team 1 with 100 hit points, solid unless told.
    std::shared_ptr<RecordingTarget> target(float px, float py, bool solid = true)
    {
        auto unit = add(std::make_shared<RecordingTarget>(px, py));
        unit->solid = solid;
        return unit;
    }
    // A beam's contacts of the pass before its first step, as its contact rule records them: the units of other
    // teams it strikes, the solid entities that may cut it. (A pass steps before it collides, so a fresh beam has
    // recorded nobody yet; later passes record their contacts themselves.)
    static void touch(SpellEntity& beam, const std::shared_ptr<Entity>& other)
    {
        if (other->isUnit && other->team != beam.team)
            beam.hitEntities.insert(other);
        if (other->solid && other != beam.caster)
            beam.blockingEntities.insert(other);
    }
    // A networked client's entity pass: replicated copies run their client update.
    void interpolate(int steps)
    {
        EntityHandler::NetIdMap byNetId;
        for (int i = 0; i < steps; ++i)
            EntityHandler::interpolate(entities, tree, byNetId);
    }
    template <class T> std::vector<std::shared_ptr<T>> all() const
    {
        std::vector<std::shared_ptr<T>> found;
        for (const auto& entity : entities) {
            if (auto typed = std::dynamic_pointer_cast<T>(entity))
                found.push_back(typed);
        }
        return found;
    }
    std::vector<std::shared_ptr<SpellEntity>> spellsOfKind(int kind) const
    {
        std::vector<std::shared_ptr<SpellEntity>> found;
        for (const auto& spell : all<SpellEntity>()) {
            if (spell->spellType == kind)
                found.push_back(spell);
        }
        return found;
    }
    int particleBursts(int particleKind) const
    {
        int n = 0;
        for (const auto& event : all<NetEvent>())
            n += event->kind == NetEvent::KIND_PARTICLES && event->particleKind == particleKind ? 1 : 0;
        return n;
    }
    bool contains(const std::shared_ptr<Entity>& entity) const
    {
        return std::find(entities.begin(), entities.end(), entity) != entities.end();
    }
};
