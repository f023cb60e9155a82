#pragma once

// The attacker scenarios of physics_sim: the first player fights through its own control operations (the melee,
// range and skill presses, holds and releases the game's input routing calls) and its own step, with the level's
// entity pass, and each scenario prints one JSON object of what came of it. physics_sim.cpp documents them.

#include "entity/Entity.h"

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class Level;
class Monster;
class Player;

namespace physicssim {

// Whether the name is one of the attacker scenarios: "charges", "combo", "wand" or "hook".
bool isFightScenario(const std::string& name);

// What the scenario lacks among the players and units given ("" when nothing).
std::string fightScenarioNeeds(const std::string& name, std::size_t players, std::size_t units);

// What the scenario lacks among the loaded attack scripts and weapons ("" when nothing).
std::string fightScenarioScripts(const std::string& name);

// Runs the scenario on the level (after the plain steps) and writes its JSON object to out.
void runFightScenario(const std::string& name, Level& level, EntityList& entities,
    const std::vector<std::shared_ptr<Player>>& players, const std::vector<std::shared_ptr<Monster>>& units,
    std::ostream& out);

} // namespace physicssim
