#pragma once

#include "entity/Unit.h"
#include "resources/gfx/Sprite.h"

#include <cstdint>
#include <memory>

class SpeechBubble;

// The cage a fairy waits in until the players break it. It stands on the floor or rides on a monster's back; it
// calls for help with its speech bubble while a player is near, shakes when hit and, at 0 hit points, releases a
// free Fairy of its variant. It sits on the monsters' side so that the players' attacks strike it.
class FairyCage : public Unit {
public:
    static constexpr float SIZE = 16.f;
    // Steps of the call for help, of the bubble's distress icon, and of the shaking after a hit.
    static constexpr std::int32_t HELP_STEPS = 360;
    static constexpr std::int32_t HELP_ICON_STEPS = 120;
    static constexpr std::int32_t SHAKE_STEPS = 14;
    static constexpr std::int32_t ICON_DISTRESS = 4;
    static constexpr std::int32_t ICON_HIDDEN = 8;
    // The frame the caged picture rests on between calls, where the call picture takes over.
    static constexpr int CAGED_TURN_FRAME = 4;

    // A cage holding a fairy of the variant (0 fairy, 1 dryad, 2 demon, 3 angel).
    FairyCage(float x, float y, std::int32_t variant);
    ~FairyCage() override;

    // The old bubble goes; with a level: the sprites and a new bubble.
    void setLevel(Level* newLevel) override;
    void step() override;
    void interpolate() override;
    // Four words: one bit for the variant, helpTimer, shakeTimer and the carrier's network id (-1 standing).
    EntityState& getEntityState() override;
    // Outside input: a first state without a variant bit is refused whole (ERROR); the timers are held to their
    // ranges; a carrier id that names no unit is logged and changes nothing.
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    void draw(sf::RenderTarget& target) override;
    void doCollision(const std::shared_ptr<Entity>&) override { }
    // Hides the bubble.
    void onDestroyed() override;
    // A landed hit shakes the cage; the one that takes its last hit point also releases the fairy.
    int hurt(DamageInfo& info) override;

    // The two sheets of the variant (none outside 0 to 3); the current sprite becomes the caged one.
    void initSprites();
    // Rides on the entity from now on: only a monster is accepted (false otherwise, and for null). A golem holds it
    // 10 pixels behind and 19 above its centre, a juggernaut 22 above; any other keeps the offsets it had.
    bool attachTo(const std::shared_ptr<Entity>& entity);

    // ---- State (public for inspection) ----
    std::int32_t variant = 0;
    std::int32_t stepCounter = 0;
    std::int32_t helpTimer = 0;
    std::int32_t shakeTimer = 0;
    // The monster it rides on, empty while it stands (not the resting carrier of Entity, which stays empty).
    std::shared_ptr<Entity> carrier;
    float carryOffsetX = 0.f;
    float carryOffsetY = 0.f;
    std::shared_ptr<SpeechBubble> speechBubble;
    Sprite cagedSprite;
    Sprite helpSprite;
    Sprite* currentSprite = nullptr;

private:
    // Steps 1 to 6 of a step, shared by the authority and a client's copy.
    void stepCage();
};
