#pragma once

#include "bosses/BossShadowKnight.h"
#include "resources/gfx/Sprite.h"

#include <memory>

// The knight's 13 sheets, loaded when it enters a level.
struct BossShadowKnight::Sprites {
    explicit Sprites(const std::weak_ptr<SpriteEntityInterface>& owner);

    std::unique_ptr<Sprite> aim;
    std::unique_ptr<Sprite> dash;
    std::unique_ptr<Sprite> defend;
    std::unique_ptr<Sprite> die;
    std::unique_ptr<Sprite> hurt;
    std::unique_ptr<Sprite> idle;
    std::unique_ptr<Sprite> jump;
    std::unique_ptr<Sprite> stab;
    std::unique_ptr<Sprite> swing;
    std::unique_ptr<Sprite> cast;
    std::unique_ptr<Sprite> walk;
    std::unique_ptr<Sprite> aimArm;
    std::unique_ptr<Sprite> downStab;
};
