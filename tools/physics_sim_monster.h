#pragma once

// The creature run of physics_sim: creatures of any kind the entity factory makes (as --monster KIND,x,y), in the
// level with the players, units and bodies, stepped as a game step steps them (the entity pass, the contacts, then
// the level's own step, which hands out targets and paths). One JSON line per step and one line of results last.
// physics_sim.cpp documents the output.

#include "entity/Entity.h"
#include "entity/EntityType.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class Level;
class Monster;
class Player;

namespace physicssim {

struct MonsterArgs {
    // The kind as given: its string identifier (any case) or its number.
    std::string kind;
    EntityType type = EntityType::GOBLIN;
    float x = 0.f;
    float y = 0.f;
    // The make function's argument (a dark bat: 1) and the champion level set after adding (0: none).
    int argument = 0;
    int champion = 0;
};

// The comma-separated parts of an option's value, empty parts kept ("1,,2": "1", "", "2").
std::vector<std::string> splitCommas(const std::string& text);

// KIND,x,y[,argument[,champion]]: the numbers are checked here; the kind is looked up by resolveMonsterKind once
// the identifiers are known.
bool parseMonster(const std::string& text, MonsterArgs& out);

// An object of the world placed beside the players (--object KIND,x,y[,argument]): the same values as a creature's
// but without a champion level; any kind the entity factory makes, a unit or not.
bool parseObject(const std::string& text, MonsterArgs& out);

// The kind of the arguments by identifier or number; false with the problem when it names no kind or the entity
// factory has no make function for it.
bool resolveMonsterKind(MonsterArgs& args, std::string& problem);

// A blow the run deals: at the start of step `step` (1-based) the creature of index `monster` (the order of the
// --monster options) takes `damage` PHYSICAL damage through its own hurt, dealt and credited to the first player.
struct HurtArgs {
    int step = 1;
    int monster = 0;
    int damage = 0;
};

// STEP,MONSTER_INDEX,DAMAGE: whole numbers, the step from 1, the index from 0 and the damage from 1 to 1000000.
// Whether the step, the creature and a player exist is for the caller to check once every option is read.
bool parseHurt(const std::string& text, HurtArgs& out);

// A move the run makes: at the start of step `step` (1-based) the creature of index `monster` has its top-left
// corner put at x, y, as a teleport puts it (its velocity kept).
struct MoveArgs {
    int step = 1;
    int monster = 0;
    float x = 0.f;
    float y = 0.f;
};

// STEP,MONSTER_INDEX,x,y: the step from 1 and the index from 0, whole numbers; the place within a million pixels.
bool parseMove(const std::string& text, MoveArgs& out);

// A projectile fired as the run starts, made as the game makes one (the registered maker) after the creatures
// join the level: of the kind, its top-left corner at x, y, the velocity, PHYSICAL damage and the team (the
// players' 0 by default), credited to the first player when it is of the players' team.
struct ShotArgs {
    int kind = 0;
    float x = 0.f;
    float y = 0.f;
    float vx = 0.f;
    float vy = 0.f;
    int damage = 10;
    int team = 0;
};

// A floater swarm cast as the final boss casts it (--swarm x,y[,count]): a "Floater Swarm" spell of the monsters'
// team centred on (x, y) releasing `count` floaters (1 to 50, 3 by default). Standing in for the boss, the run sends
// the swarm's next floater at the first player every SWARM_ORDER_STEPS steps.
struct SwarmArgs {
    float x = 0.f;
    float y = 0.f;
    int count = 3;
};
constexpr int SWARM_ORDER_STEPS = 80;

// x,y[,count]: the place within a million pixels, the count a whole number from 1 to 50.
bool parseSwarm(const std::string& text, SwarmArgs& out);

// What the run is given besides the creatures.
struct MonsterRun {
    Level* level = nullptr;
    EntityList* entities = nullptr;
    std::vector<std::shared_ptr<Player>> players;
    // Called before the entity pass of each step (1-based): the players' input.
    std::function<void(int)> inputPass;
    int steps = 0;
    // The party's gold at the start (what thieves may take).
    std::int32_t gold = 0;
    // The blows dealt on the way (each names a creature and a step of the run; a player is there to deal them).
    std::vector<HurtArgs> hurts;
    // The moves made on the way (each names a creature and a step of the run).
    std::vector<MoveArgs> moves;
    // The projectiles fired as the run starts.
    std::vector<ShotArgs> shots;
    // The world objects made beside the creatures, after them.
    std::vector<MonsterArgs> objects;
    // The floater swarms cast after the objects (listed with them).
    std::vector<SwarmArgs> swarms;
};

// Makes each creature and then each object through the entity factory at its place, adds it to the level, fires
// the shots, runs the steps and writes one line per step and the results line to out. The creatures the run makes
// on the way (a plant's head, a seed's vine, a summoned creature) join the list after the given ones, in the order
// they appear. False with the problem (and nothing run) when a creature cannot be made or is not a unit, or an
// object cannot be made.
bool runMonsters(const std::vector<MonsterArgs>& monsters, MonsterRun& run, std::ostream& out, std::string& problem);

} // namespace physicssim
