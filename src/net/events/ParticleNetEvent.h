#pragma once

#include <SFML/System/Vector2.hpp>

#include <memory>

class Entity;

// A replicated burst of particles of one kind over a box (position = top-left corner), shown on every peer.
// The network events themselves are not built yet: until they are, this returns null (the caller then adds
// nothing) and the first call logs a WARNING saying so.
std::shared_ptr<Entity> makeParticleNetEvent(
    sf::Vector2f position, sf::Vector2f size, int kind, int count, int parameter, bool flag);
