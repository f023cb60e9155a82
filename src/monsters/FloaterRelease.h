#pragma once

#include <functional>
#include <memory>

class Entity;

// The final boss's floaters are not built yet. A floater swarm (a spell) releases them through this maker: it
// returns a new floater at (x, y), not yet in any level, that already holds its swarm as a weak reference.
using FloaterMaker = std::function<std::shared_ptr<Entity>(float x, float y, const std::shared_ptr<Entity>& swarm)>;

// Installs the maker (an empty one removes it).
void setFloaterMaker(FloaterMaker maker);

// A floater from the installed maker; null while none is installed (the first such call logs a WARNING), and
// the swarm then releases nothing.
std::shared_ptr<Entity> makeFloater(float x, float y, const std::shared_ptr<Entity>& swarm);
