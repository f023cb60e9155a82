#pragma once

// A run by keys with one knight on the default keyboard layout: the base of the window tests that walk a knight
// through a floor and look at what it meets.
#include "support/RunWindowFixture.h"

#include "player/Player.h"

#include <memory>

class KnightKeysFixture : public RunWindowFixture {
protected:
    void SetUp() override
    {
        RunWindowFixture::SetUp();
        if (IsSkipped())
            return;
        useKeyboards({ "Default Keyboard" });
    }

    std::shared_ptr<Player> knight() const { return client->gameEngine->players[0]; }
    Level& level() const { return *client->gameEngine->currLevel; }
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
