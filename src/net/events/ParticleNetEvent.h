#pragma once

#include <SFML/System/Vector2.hpp>

#include <memory>

class Entity;

// A replicated burst of particles (a NetEvent of the particle kind, net/events/NetEvent.h): count particles of
// the kind at random points of the box (position = top-left corner), each with the variant `parameter`, on
// every peer. The event is returned (never null) and added to no level; the caller adds it with
// Level::addEntity. The kind travels in 8 bits and the count is held to 0 to 255 (a count outside it is
// clamped with a WARNING). `flag` is not carried: every peer starts its particles with it clear.
std::shared_ptr<Entity> makeParticleNetEvent(
    sf::Vector2f position, sf::Vector2f size, int kind, int count, int parameter, bool flag);
