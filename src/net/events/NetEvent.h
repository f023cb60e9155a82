#pragma once

#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <memory>
#include <string>

class Entity;

// Replicated one-shot effects. The network events themselves are not built yet: until they are, these return
// null (the caller then adds nothing) and the first call logs a WARNING saying so.

// A positional sound played on every peer; playerIndex 4 = no player.
std::shared_ptr<Entity> makeSoundNetEvent(
    const std::string& soundName, sf::Vector2f position, std::uint8_t playerIndex);
// A non-positional sound played on every peer.
std::shared_ptr<Entity> makeGlobalSoundNetEvent(const std::string& soundName, std::uint8_t playerIndex);
