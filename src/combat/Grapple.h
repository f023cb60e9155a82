#pragma once

#include "entity/Entity.h"

#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <memory>
#include <vector>

class Sprite;
class Unit;

// One link of a grappling chain. The hook moves and draws its links; a link only takes part in the entity pass's
// tile collision, which pushes it out of walls and tells it when it rests on the ground. Each side builds its own
// chain (links are not replicated). Made by Grapple::addLink.
class GrappleLink : public Entity {
public:
    // A 4 x 4 box centred on (cx, cy): not collidable, not solid, collides with tiles, falls through one-way
    // platforms.
    GrappleLink(float cx, float cy);
    void step() override { }
    void draw(sf::RenderTarget& target) override { }
    void doCollision(const std::shared_ptr<Entity>& other) override { }

    float angle = 0.f; // degrees: the direction from the previous link to this one
};

// A hook on a chain. Its owner throws it; the hook flies and drags a chain of links behind it, catches on the first
// tile it touches and then holds the owner on a rope of fixed length, which the owner pays out or reels in. A hook
// that reaches its full length, or the top of the level, without catching is pulled back and dies when its chain
// is in. The chain is a simple position-based rope: each over-stretched segment is pulled straight and a share
// of the excess is traded as velocity.
//
// Kinds: 0 the player's hook, 1 a thrown vine (its pull on the owner builds up), 2 a vine that starts hanging.
// The flags flying, attached and retracting are decided by the copy that has the authority (a local game, the
// server, or the machine that controls the hook); the owners end a hold by changing them, for example clearing
// attached and setting retracting. Always made through a shared pointer.
class Grapple : public Entity {
public:
    // A 2 x 2 box at (x, y) flying with (vx, vy): swept tile collision, not collidable, always lit, replicated.
    Grapple(int kind, float x, float y, float vx, float vy, std::shared_ptr<Unit> owner);
    // Marks every link dead.
    ~Grapple() override;

    // With a level: the kind's sheet and values. Without one: lets go of the owner. The chain starts afresh
    // either way; a kind 2 vine hangs five links from its centre.
    void setLevel(Level* newLevel) override;
    // The flight, catch, pay-out, reel-in and retraction, then the chain; nothing without an owner.
    void step() override;
    // A client's copy it does not control: follows the server's link count, then steps.
    void interpolate() override;
    // Position, velocity, kind, the three flags, the owner's net id and the link count.
    EntityState& getEntityState() override;
    // Applies the server's record; a record with a number that is not finite is refused whole.
    void setEntityState(const EntityState& state) override;
    void updateSprite() override { }
    void draw(sf::RenderTarget& target) override;
    void drawEditorInfo(sf::RenderTarget& target) override { }
    void doCollision(const std::shared_ptr<Entity>& other) override { }

    // Asks for one step of a longer rope: only while the rope is shorter than its maximum and the owner is missing
    // or off the ground.
    void payOut();
    // Asks for one step of a shorter rope: only on a caught hook with more than two links.
    void reelIn();
    // The distance from the hook's centre to the owner's centre, worked out once per step; the largest float
    // without an owner or when the distance is not a finite number.
    float getRopeLength();
    // A new link centred on (x, y), added to the hook's level when it has one and appended to the chain.
    void addLink(float x, float y);
    // The kind's sheet, maximum length and reel speed (kind 2 also starts hanging); another kind leaves the hook
    // without a sprite and its values as they were.
    void setKind(int newKind);
    // Appends links towards the owner one link spacing apart; the remainder becomes the owner's segment.
    void extendChainToOwner();
    // The most links a hook of its maximum length may hold: more is never made, whatever the distances say.
    std::size_t maxLinkCount() const;

    // An owner that keeps a list of its own hooks hears of a client's copy whose state has just named it the owner,
    // so that the copy joins the list (a vine-swinging boss's vines). The owner's kind registers it once at
    // start-up; without one no list is told.
    using OwnerJoined = void (*)(Unit& owner, const std::shared_ptr<Grapple>& hook);
    static void setOwnerJoined(OwnerJoined hook);

    int kind;
    unsigned int stepCount = 0;
    sf::Vector2f launchVelocity;
    std::unique_ptr<Sprite> sprite; // frame 0 a chain link, frame 1 the hook head
    float hookAngle = 0.f; // degrees
    float maxLength = 64.f; // chain length at which a flying hook gives up
    float reelSpeed = 1.f; // pixels of rope taken in per step of reeling
    float linkSpacing = 6.f; // rest distance between neighbouring links
    std::vector<std::shared_ptr<GrappleLink>> links; // link 0 at the hook, the last nearest the owner
    int targetLinkCount = 1; // the server's link count (clients)
    bool flying = true;
    bool retracting = false;
    bool payOutRequest = false; // one-step request to lengthen the rope
    bool reelInRequest = false; // one-step request to shorten the rope
    bool attached = false; // the hook has caught
    int attachedSteps = 0;
    int retractSteps = 0;
    std::shared_ptr<Entity> anchor; // an entity the hook is fixed to, if any
    std::shared_ptr<Unit> owner; // the thrower, at the far end of the chain
    sf::Vector2f holdPoint; // where the rope holds the owner's centre this step
    bool holding = false; // holdPoint is valid this step
    float ropeLengthCache = 0.f; // negative: not worked out this step
    float lastSegmentLength; // rest length of the segment from the last link to the owner
    int swayPhase; // 0 to 99, fixed for this hook

private:
    // One link less at the owner's end.
    void removeLastLink();
    // The rope pulled straight from the hook towards the owner (or back from the owner), and the owner's segment.
    void constrainChain();
};
