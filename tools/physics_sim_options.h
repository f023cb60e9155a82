#pragma once

// The command line of physics_sim: what a run is asked for (rooms or a tile picture, bodies, players with their
// inputs and weapons, units, projectiles, spells, creatures and objects, the scenario), read and checked from
// the arguments, and the usage text. physics_sim.cpp documents the options.

#include "physics_sim_monster.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

namespace physicssim {

// The buttons held in one step.
struct Held {
    bool left = false;
    bool right = false;
    bool up = false;
    bool down = false;
    bool jump = false;
    bool walk = false;
    bool interact = false;
    bool roll = false;
    bool attack = false;
};

struct PlayerArgs {
    int playerClass = 0;
    float x = 0.f;
    float y = 0.f;
    float hp = -1.f; // below 0: the class's own
    std::vector<Held> input;
    // The weapon handed to the player: attack script and weapon names (no script: the player's own).
    std::string attackScript;
    std::string weaponName;
};

struct UnitArgs {
    float x = 0.f;
    float y = 0.f;
    float hp = 1.f;
    float width = 16.f;
    float height = 16.f;
};

// A --projectile: the creature run's shot (the firing team 0, the players', unless the creature run takes another).
using ProjectileArgs = ShotArgs;

struct SpellArgs {
    int kind = 0;
    float x = 0.f;
    float y = 0.f;
    bool facingLeft = false;
    // Given before the spell is added.
    int team = 0;
    int caster = -1; // index of the casting --player, -1 for none
    int stage = 0;
    // Set after it is added; unset ones keep the set-up's values.
    std::vector<std::pair<std::string, std::string>> after;
};

struct RoomChoice {
    int gridX;
    int gridY;
    std::string uid;
};

struct BodyArgs {
    float values[8] = { 0.f, 0.f, 0.f, 0.f, 8.f, 8.f, 10.f, 0.f };
};

struct Options {
    std::string world;
    int act = -1;
    int steps = 60;
    bool trace = false;
    bool log = false;
    std::vector<RoomChoice> rooms;
    std::vector<BodyArgs> bodies;
    std::string tiles;
    bool drowning = false;
    bool tower = false; // the picture is a tower floor: three rooms across and the rising water
    bool hard = false; // the level is played in hard mode
    std::vector<PlayerArgs> players;
    std::vector<std::string> inputs;
    std::vector<std::string> weapons;
    std::string attacks;
    std::vector<UnitArgs> units;
    std::vector<ProjectileArgs> projectiles;
    std::vector<SpellArgs> spells;
    std::string scenario; // empty: the plain run
    std::vector<physicssim::MonsterArgs> monsters;
    std::vector<physicssim::MonsterArgs> objects;
    std::vector<physicssim::SwarmArgs> swarms;
    std::vector<physicssim::HurtArgs> hurts;
    std::vector<physicssim::MoveArgs> moves;
    std::int32_t gold = 0;
};

// Reads the arguments into options; false with the problem when one is unknown, malformed or out of range, or
// when the options do not go together. The --input files are read here.
bool parseArguments(int argc, char** argv, Options& options, std::string& problem);

// The usage text; usage writes the problem and the text to standard error and gives the exit code 2.
void printUsage(std::ostream& out);
int usage(const std::string& problem);

} // namespace physicssim
