#pragma once

#include "entity/Monster.h"

#include <SFML/System/Vector2.hpp>

class Sprite;
namespace sf {
class RenderTarget;
}

// The monsters of a boss fight, the boss itself or a part of it (a behemoth's fist, a chimera's tail), keep these
// alike: the one sprite of theirs that is shown, drawn as the silhouette, the particles a peer makes for itself, and
// the mark that a refused replicated state has been logged (a copy logs its first refusal only). The boss's own
// marks (boss::markAsBoss) stay with its constructor; what else the kind does stays with the kind. The behemoth's
// body and the wisp show several sprites or one of their own and derive Monster.
class BossMonster : public Monster {
public:
    Sprite* getCurrentSprite() const { return currentSprite; }
    // The sprite shown, as a silhouette; nothing before one is chosen.
    void drawSilhouette(sf::RenderTarget& target) override;

protected:
    BossMonster(float x, float y, EntityType type, float width, float height);

    // A particle of this peer's own, not sent to the others; nothing without a level.
    void localParticle(float px, float py, int kind) const;
    void localParticle(sf::Vector2f at, int kind) const { localParticle(at.x, at.y, kind); }

    // The sprite the kind's updateSprite chose: one of the sheets the kind owns, or none.
    Sprite* currentSprite = nullptr;
    // A refused state has been logged by this copy.
    bool refusalLogged = false;
};
