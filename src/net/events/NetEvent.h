#pragma once

#include "entity/Entity.h"

#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// A replicated one-shot effect: a sound, a burst of particles or a screen shake that every peer must see or
// hear. It is an invisible entity that takes part in no collision: whoever wants the effect makes one with a
// make...NetEvent function and adds it to the level (Level::addEntity). Each side plays the effect once, on
// the event's first step (a client: its first interpolation), and the authority marks it dead after 60
// steps, which takes it out of the snapshots and so off the clients. In a local game it simply plays where
// it was made.
//
// The client whose own player caused the effect already played it when its player acted: when the event
// names that player as its originator, that client does not play it again.
class NetEvent : public Entity {
public:
    enum Kind : std::uint8_t {
        KIND_SOUND = 0,
        KIND_PARTICLES = 2,
        KIND_SCREEN_SHAKE = 3,
        KIND_NONE = 4,
    };
    // Originator value for an effect that no player caused; 0 to 3 name a player slot.
    static constexpr std::uint8_t NO_ORIGINATOR = 4;
    // Steps an event lives on the authority before it is marked dead.
    static constexpr std::int32_t LIFETIME = 60;

    // A kind-4 event with a box of width x height pixels at (x, y).
    NetEvent(float x, float y, float width = 1.f, float height = 1.f);

    ~NetEvent() override;
    // As Entity::setLevel; then, unless the event is on the server's side (a local game or a client), the
    // originator is forgotten: there is no other machine whose copy must be suppressed.
    void setLevel(Level* newLevel) override;
    // 1. lifetime 0: the event is marked dead, nothing else. 2. lifetime counts down; a dead or already played
    // event stops here. 3. On a client whose locally controlled player is the originator: marked played, not
    // played. 4. Plays the effect by kind and marks it played (an unknown kind plays nothing and stays unplayed).
    void step() override;
    // The client's pass: the same as step, but the event never ends itself there (the server ends it by no
    // longer sending it).
    void interpolate() override;
    // The replicated record: x, y the position; dx the payload word (raw bits: kind in bits 24 to 31, the
    // kind's fields below); dy the box width (particles), the magnitude (shake) or the vertical velocity;
    // hp the box height (particles) or the hit points; flags the particle variant; flags2 the originator in
    // bits 8 to 15. The entity's own velocity and hit points are made to match what is sent.
    EntityState& getEntityState() override;
    // The inverse of getEntityState. The record comes from the network: an originator past 4 becomes 4, and a
    // box size or magnitude that is not a finite number at or above 0 becomes 0 (each with a WARNING).
    void setEntityState(const EntityState& state) override;
    void draw(sf::RenderTarget& target) override { }
    void doCollision(const std::shared_ptr<Entity>& other) override { }

    // The payload word of the current fields (dx of the replicated record).
    std::uint32_t packPayload() const;

    std::uint8_t kind = KIND_NONE;
    std::int32_t lifetime = LIFETIME;
    bool played = false; // the effect has been played (or suppressed) on this side
    bool positional = false; // sound: played at the event's position
    std::uint16_t soundIndex = 0; // sound: the name's place in the sorted list of loaded sound names
    std::int32_t particleKind = 0; // particles: the kind (8 bits on the wire)
    std::uint8_t particleCount = 0; // particles: how many, at random points of the box
    std::int32_t particleVariant = 0; // particles: the variant each particle gets
    std::uint16_t shakeCode = 0; // screen shake: carried along, not used when it plays
    float shakeMagnitude = 0.f; // screen shake: the largest offset of the view in pixels
    std::uint8_t shakeDuration = 0; // screen shake: steps
    std::uint8_t originator = NO_ORIGINATOR; // the player slot whose action caused the effect; 4 = none

private:
    void play();
};

// The makers: each returns a new event (never null) and adds it to no level; the caller adds it with
// Level::addEntity. playerIndex is the slot of the player whose action caused the effect, 4 for none.

// A sound played on every peer at the position (positional). A name written in the code is looked up without a
// copy.
std::shared_ptr<Entity> makeSoundNetEvent(std::string_view soundName, sf::Vector2f position, std::uint8_t playerIndex);
// A sound played on every peer at full level, not placed (the event stands at (0, 0)).
std::shared_ptr<Entity> makeGlobalSoundNetEvent(std::string_view soundName, std::uint8_t playerIndex);
// A screen shake of the given magnitude (pixels) for duration steps on every peer; code travels with it.
std::shared_ptr<Entity> makeScreenShakeNetEvent(
    sf::Vector2f position, std::uint16_t code, std::uint8_t duration, float magnitude);
