#pragma once

#include "monsters/FlagStateCreature.h"

#include <SFML/Graphics/Color.hpp>

#include <cstdint>
#include <memory>

struct DamageInfo;

// A creature that shakes when a hit lands: for SHAKE_STEPS its sprite shows the hurt sheet and jitters sideways (the
// shake timer travels in the state). It draws with its champion's glow pulsing with its steps and shrugs off stuns.
class ShakenCreature : public FlagStateCreature {
public:
    static constexpr std::int32_t SHAKE_STEPS = 30;

    // How a dead body leaves the living: it lies in front of them and stops shaking at once (creature::lieDead), or
    // only stops touching them (creature::stopTouching).
    enum class DeadBody { LIES_IN_FRONT, STOPS_TOUCHING };

    // Whether its champions ignore spikes, or take them as an ordinary one of the kind does.
    enum class ChampionSpikes { IGNORED, AS_ORDINARY };

    // What sets one kind apart: the name of its state reader in the log, its hit cool-downs, its dead body, the
    // cries of a landed hit (either may be null; creature::showHurt), its palette group and its champion's glow and
    // spikes.
    struct Traits {
        const char* stateName;
        HitCooldowns cooldowns;
        DeadBody deadBody;
        const char* hurtSound;
        const char* deathSound;
        const char* palette;
        sf::Color glowColour;
        ChampionSpikes championSpikes;
    };

    ShakenCreature(float x, float y, EntityType type, float width, float height, const Traits& traits);

    // A landed hit (creature::takeHurt): the kind's show of it (showHit), then the shake and the hurt toggle.
    int hurt(DamageInfo& info) override;
    void stun() override { }
    // Held in place (the entity pass runs this instead of step), it still places its sprite.
    void applyPhysics() override;
    void draw(sf::RenderTarget& target) override;
    // The kind's champion palette (or its default one without a champion level) and stat block.
    bool setChampion(int newChampionLevel) override;
    // Its own team.
    bool ignoresCollisionWith(const std::shared_ptr<Entity>& other) override;

    std::int32_t shakeTimer = 0;

protected:
    // The start of the authority's step: a step counted, the shake run down, and a dead body stops shaking and
    // leaves the living (DeadBody).
    void beginStep();
    // A dead copy leaves the living the same way (a body that lies in front also stops shaking).
    void followOnCopy() override;
    // A dead body that lies in front lies there from the state that says it died.
    void tookState() override;
    // Engaged, it holds its alert at `hold` while the target is `near`; else the alert runs down and drops to 0 on
    // reaching `engaged` (it calms down).
    void holdAlert(bool near, std::int32_t hold, std::int32_t engaged);
    // Engaged, it turns to a visible target (`towards`: negative when the target is to its left) once every 40
    // steps, counted by `timer`.
    void turnToTarget(bool visible, float towards, std::int32_t& timer);
    // The cry and the burst of a landed hit (creature::showHurt with the kind's sounds); `killed`: this hit killed.
    virtual void showHit(const DamageInfo& info, bool killed);

private:
    void leaveTheLiving();

    Traits traits;
};
