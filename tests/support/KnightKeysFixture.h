#pragma once

// A run by keys with one knight on the default keyboard layout: the base of the window tests that walk a knight
// through a floor and look at what it meets.
#include "support/RunWindowFixture.h"

#include "entity/EntityFactory.h"
#include "game/GameEngine.h"
#include "input/InputBind.h"
#include "level/EntityLocation.h"
#include "level/Level.h"
#include "player/Player.h"
#include "player/PlayerClass.h"
#include "progression/Stats.h"

#include <cmath>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

class KnightKeysFixture : public RunWindowFixture {
protected:
    void SetUp() override
    {
        RunWindowFixture::SetUp();
        if (IsSkipped())
            return;
        useKeyboards({ "Default Keyboard" });
    }

    // A returning player's new run with one knight (the camp leads to the first floor), the title screen gone.
    void newKnightRun()
    {
        Stats::setInteger("started_tutorial", 1);
        client->newGame({ CLASS_KNIGHT, 7, 7, 7 }, { 0, 0, 0, 0 });
        client->titleScreenOpen = false;
    }
    std::shared_ptr<Player> knight() const { return client->gameEngine->players[0]; }
    Level& level() const { return *client->gameEngine->currLevel; }
    // A living entity of the kind in the level, or null.
    template <class T> std::shared_ptr<T> find(EntityType type) const
    {
        for (const std::shared_ptr<Entity>& entity : *level().getEntities())
            if (entity && entity->type == type && !entity->dead)
                if (auto found = std::dynamic_pointer_cast<T>(entity))
                    return found;
        return nullptr;
    }
    // The top of the first solid tile at or below the point, in pixels; -1 when there is none.
    float groundBelow(float px, float py) const
    {
        const int column = static_cast<int>(std::floor(px / 16.f));
        for (int row = static_cast<int>(std::floor(py / 16.f)); row < level().height; ++row)
            if (level().isTileSolid(column, row))
                return 16.f * static_cast<float>(row);
        return -1.f;
    }
    // The kind made at the point as a room's record makes it, in the level; null when it is not of type T.
    template <class T> std::shared_ptr<T> placeRecord(EntityType type, float px, float py, const EntityLocation& record)
    {
        std::shared_ptr<Entity> made = EntityFactory::createFromRecord(type, px, py, &level(), record);
        if (!made)
            return nullptr;
        level().addEntity(made);
        made->load(record);
        return std::dynamic_pointer_cast<T>(made);
    }
    // The kind made at the point from a record of its name alone.
    template <class T> std::shared_ptr<T> placeRecord(EntityType type, const char* name, float px, float py)
    {
        return placeRecord<T>(type, px, py, EntityLocation(name, px, py));
    }
    // The first player's key for an action on the default layout.
    int keyOf(int action) const { return input.controllers[0].keyboardBinds[static_cast<std::size_t>(action)].key; }
    // Waits for the level to be shown and the party to be let go (the entry fade over, the knight on its feet).
    bool arrived(int limit)
    {
        return advanceUntil(
            [&] {
                if (!client->gameEngine || !client->gameEngine->currLevel)
                    return false;
                const std::shared_ptr<Player> k = knight();
                return !client->gameEngine->fadeIn && k && !k->enteringLevel && k->onGround;
            },
            limit);
    }
    // The knight stands still on the ground with its box over the span [left, right) of x.
    bool standsAt(float left, float right) const
    {
        const Player& k = *knight();
        return k.onGround && std::fabs(k.vx) < 0.1f && k.x < right && k.x + k.width > left;
    }
    bool standsAt(const Entity& target) const { return standsAt(target.x, target.x + target.width); }
    // Walks the knight by the arrow keys until it stands still over the span: the key toward the span's middle
    // is held in each step while the knight is not well inside it, none once it is (the knight slows to a stop).
    bool walkTo(float left, float right, const std::string& name)
    {
        for (int i = 0; i < 1200 && !standsAt(left, right); ++i) {
            const Player& k = *knight();
            const bool over = k.x < right - 2.f && k.x + k.width > left + 2.f;
            const int key = over ? -1 : keyOf(k.getCenterX() < (left + right) / 2.f ? ACTION_RIGHT : ACTION_LEFT);
            if (key >= 0)
                keys.set(static_cast<std::size_t>(key));
            advance(1);
            if (key >= 0)
                keys.reset(static_cast<std::size_t>(key));
        }
        step(1, name);
        return standsAt(left, right);
    }
    bool walkTo(const Entity& target, const std::string& name)
    {
        return walkTo(target.x, target.x + target.width, name);
    }
    // Walks the knight onto the middle of the level's exit tile and lets it stand there.
    bool walkOntoExit(const std::string& name)
    {
        const float left = static_cast<float>(level().exitX * 16);
        return walkTo(left + 6.f, left + 10.f, name);
    }
    // The menu key opens a character's panel by the caravan and confirms it: the character leaps out.
    bool makeCharacter(const std::string& name)
    {
        const int menuKey = keyOf(ACTION_PLAYER_MENU);
        hold(menuKey, 2, name + "-panel");
        step(30, name + "-panel-open");
        hold(menuKey, 2, name + "-character");
        return advanceUntil([&] { return knight() != nullptr; }, 120) && arrived(600);
    }
    // Puts the knight at rest with its feet on `bottom`, centred on x.
    void standAt(float centreX, float bottom)
    {
        const std::shared_ptr<Player> player = knight();
        player->x = centreX - player->width / 2.f;
        player->y = bottom - player->height;
        player->vx = 0.f;
        player->vy = 0.f;
    }
};
