// The boss fight of netcheck (--boss): the party sent to the floor's boss by the server's slow teleport, the
// fight's end, and the scripts the players fight by.

#include "netcheck_boss.h"

#include "netcheck_compare.h"

#include "entity/Unit.h"
#include "game/GameEngine.h"
#include "level/Level.h"
#include "level/Tile.h"
#include "net/Server.h"
#include "player/Player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace netcheck {

namespace {

// The floor's boss: of the living boss units of the level, the one with the most hit points (a boss made of parts
// counts its main body).
std::shared_ptr<Entity> findBoss(const GameEngine& engine, const Level* floor)
{
    std::shared_ptr<Entity> best;
    for (const std::shared_ptr<Entity>& entity : engine.entities) {
        const auto* unit = dynamic_cast<const Unit*>(entity.get());
        if (!unit || !unit->isBoss || unit->dead || unit->level != floor)
            continue;
        if (!best || unit->maxHp > best->maxHp)
            best = entity;
    }
    return best;
}

// A place for a player of the given height to stand near the boss: open tiles above a solid one, three to twelve
// tiles to either side of the boss's centre, the nearest first; the boss's own place when none is open.
sf::Vector2f placeBesideBoss(const Level& level, const Entity& boss, float playerHeight, size_t slot)
{
    const int cx = static_cast<int>(std::floor(boss.getCenterX() / 16.f));
    const int cy = static_cast<int>(std::floor((boss.y + boss.height - 1.f) / 16.f));
    const int rise = static_cast<int>(std::ceil(playerHeight / 16.f));
    const auto open = [&](int tx, int ty) {
        const Tile* tile = level.getTile(tx, ty);
        return tile && !tile->solid;
    };
    for (int reach = 3; reach <= 12; ++reach) {
        for (const int side : { slot % 2 == 0 ? -1 : 1, slot % 2 == 0 ? 1 : -1 }) {
            const int tx = cx + side * reach;
            for (int ty = cy - 6; ty <= cy + 6; ++ty) {
                const Tile* below = level.getTile(tx, ty + 1);
                if (!below || !below->solid)
                    continue;
                bool room = true;
                for (int up = 0; up < rise && room; ++up)
                    room = open(tx, ty - up);
                if (room)
                    return { static_cast<float>(tx * 16 + 3), static_cast<float>((ty + 1) * 16) - playerHeight - 1.f };
            }
        }
    }
    return { boss.x, boss.y };
}

} // namespace

// One step of the fight on the server's side, once the party stands on the floor: once the boss is
// found, every client's player is sent to a place beside it by the server's slow teleport (which the player's
// own machine runs); then the fight's end is watched. True in the step the fight ends.
bool stepBossFight(BossFight& fight, Server& server, const Level* floor, size_t clients)
{
    GameEngine& engine = *server.gameEngine;
    if (fight.over() || !floor || engine.currLevel.get() != floor)
        return false;
    if (!fight.sent) {
        // The floor's scene holds the party first: the final floor's ride keeps it on the lift (a teleport then
        // would be undone), and its boss waits at the top for the lift's arrival. A floor whose boss comes later is
        // searched every step.
        if (floor->cutscene.running())
            return false;
        const std::shared_ptr<Entity> boss = findBoss(engine, floor);
        if (!boss)
            return false;
        fight.boss = boss;
        fight.kind = kindName(boss->type);
        fight.maxHp = boss->maxHp;
        fight.party = clients;
        for (size_t slot = 0; slot < server.clientData.size(); ++slot) {
            const ClientData* record = server.clientData[slot].get();
            if (!record || !record->active || !record->player)
                continue;
            Player& player = *record->player;
            player.pendingSlowTeleports.push_back(placeBesideBoss(*floor, *boss, player.height, slot));
        }
        fight.sent = true;
        LOG(L_INFO) << "netcheck: the party is sent to " << fight.kind << " at (" << boss->x << ", " << boss->y << ")";
        return false;
    }
    const std::shared_ptr<Entity> boss = fight.boss.lock();
    fight.hpLeft = boss ? boss->hp : 0.f;
    bool partyStanding = false;
    for (size_t slot = 0; slot < server.clientData.size(); ++slot) {
        const ClientData* record = server.clientData[slot].get();
        if (!record || !record->active || !record->player)
            continue;
        const Player& player = *record->player;
        if (!player.dead && !player.isSkeleton && !player.isOutOfPlay())
            partyStanding = true;
        if (boss && std::fabs(player.getCenterX() - boss->getCenterX()) < 16.f * 16.f
            && std::fabs(player.getCenterY() - boss->getCenterY()) < 16.f * 10.f)
            fight.arrived.insert(slot);
    }
    if (!boss || boss->dead || boss->level != floor) {
        fight.outcome = "bossFell";
        fight.hpLeft = 0.f;
        return true;
    }
    if (!partyStanding || engine.gameOver) {
        fight.outcome = "partyFell";
        return true;
    }
    return false;
}

// A player's script in the fight: walk to the boss, strike at it from close by, jump now and then (and when the boss
// stands higher), so that the party meets what the boss does.
std::bitset<ACTION_COUNT> fightActions(int64_t step, size_t client, const Entity& player, const Entity& boss)
{
    std::bitset<ACTION_COUNT> actions;
    const float dx = boss.getCenterX() - player.getCenterX();
    const float dy = boss.getCenterY() - player.getCenterY();
    const int64_t t = step + static_cast<int64_t>(client) * 17;
    const float close = 12.f + boss.width / 2.f;
    if (std::fabs(dx) > close)
        actions.set(dx > 0.f ? ACTION_RIGHT : ACTION_LEFT);
    else if (t % 40 < 4)
        actions.set(dx > 0.f ? ACTION_RIGHT : ACTION_LEFT); // turns to face it
    if (std::fabs(dx) < close + 40.f)
        actions.set(ACTION_MELEE, t % 8 < 3);
    if (t % 90 < 12 || (dy < -32.f && t % 30 < 12))
        actions.set(ACTION_JUMP);
    return actions;
}

} // namespace netcheck
