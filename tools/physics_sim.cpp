// Headless physics run: loads a world file, builds a level of chosen rooms, creates the rooms' placed entities
// and any number of plain falling boxes, runs the entity pass for a number of steps and prints where everything
// ended up and which entities touched, as JSON on standard output.
//
//   physics_sim --world rooms.json --room 0,0,<uid> [--room 1,0,<uid> ...] [--act N] [--steps N]
//               [--body x,y[,vx,vy[,width,height[,mass[,solid]]]] ...] [--trace] [--log]
//               [--player CLASS,x,y [--input FILE] [--weapon SCRIPT[,WEAPON]] ...] [--attacks FILE]
//               [--unit x,y,hp[,width,height] ...] [--projectile KIND,x,y,vx,vy[,damage[,team]] ...]
//               [--spell KIND,x,y[,left|right] [--spell-set key=value,...] ...]
//               [--scenario hurt|charges|combo|wand|hook] [--monster KIND,x,y[,argument[,champion]] ...] [--gold N]
//               [--hurt STEP,MONSTER_INDEX,DAMAGE ...] [--move STEP,MONSTER_INDEX,x,y ...]
//               [--object KIND,x,y[,argument] ...]
//   physics_sim --tiles picture.txt [same options]
//
// --tiles builds the level from a picture instead, one line per tile row: '#' solid, '=' one-way platform,
// 'H' ladder, '~' water, anything else empty (the level type is --act, 0 by default; --drowning makes drowning
// hurt ten times as much; --tower cuts the picture into three rooms side by side, the middle one the shaft, and
// floods it with the tower's rising water). --player places a player of the class (knight, rogue, mage, wildling,
// ranger, skeleton or its number) with its top-left corner at x, y (a fourth value starts it with that many hit
// points), set up as the game sets up a new character of that class (its base stats, skill trees and spells, no
// background); the n-th --input file drives the n-th player, one line per step naming the buttons held that step
// (left right up down jump walk interact roll attack; an empty or missing line holds nothing). With players the
// output has "playerTrace": per step, per player, its position, velocity, contact, ladder, fluid and ledge flags,
// breath and hp, and the swing of its current weapon (swinging, keyframe, swingFrame: the steps of the swing,
// which the player's step replaces by its attack pose's frame for the player's own attack scripts).
//
// Attacks: the attack scripts and weapons come from --attacks FILE, else from "attacks.json" in the working folder
// as the game reads it. A player holds the weapon the game gives it on entering the level (its fist) unless the
// n-th --weapon hands the n-th player a weapon of the attack script and weapon names, as its weapon item will.
// The tool starts the swing itself: Weapon::startSwing (no bonus, not critical, the player's team, power 0) on the
// step "attack" is pressed while the weapon is not swinging; the player's own step then swings it, step by step.
// --unit places a target of hp hit points with its top-left corner at x, y: a monster of the plain goblin kind,
// 16 x 16 unless a width and height follow the hit points, that stands still and takes hits through the monster's
// own hurt (a plain target; --monster below makes a creature of its own kind). With units the output has
// "unitTrace": per step, per unit, its position, hp, stagger meter, stagger cool-down and death.
//
// --projectile fires a projectile of the kind (its number, 0 to 45, or its name, as "Bomb Arrow") with its top-left
// corner at x, y and the velocity vx, vy, made as the game makes one (the registered projectile maker) for the
// players' team with the damage (10 by default), so it hits the --unit targets. With projectiles the output is
// the flight instead, one JSON line per step ({"step", "projectiles": per projectile its position, velocity,
// rotation, stuck and dead; "units": per unit its hp, burning and death}), and one JSON line of results last:
// {"results": {"projectiles": per projectile its kind, name, end step (-1 while it lives), last position, stuck
// and its wall tile; "items": the items lying in the level (the kind's name as a stack is called, item type,
// count, position); "tilesBroken": the solid tiles gone; "units": hp lost, burning, dead; "made": how many
// entities of each kind were added}}.
//
// --spell adds a spell of the kind (its number, 0 to 42, or its name, as "Frost Nova"; a name shared by several
// kinds is the first of them) at x, y, facing right unless "left" is given, made as the game makes one: the
// constructor for the players' team without a caster, then Level::addEntity, where its kind set-up runs. The
// --spell-set after a --spell changes that spell: team=N and caster=P (the P-th --player casts it, of its team; a
// player's Portal and Portal Entrance go into its two held-spell slots, as its cast does) and stage=N (the
// direction of a trap bolt) are given before it is added; damage=N (both bounds), scale=F, timer=N,
// length=F, angle=F (radians), width=F (a beam's width factor), anchor=X:Y and count=N (floaters) are set after
// adding it, as creators do. With spells the output is one JSON line per step ({"step", "spells": per spell its
// kind, position, size, timer, stage, ticks, burst cool-down, beam end and death; "units": per unit its
// position, velocity, hp, frozen, ice blocks, burning and death; "players": per player its position and hp}), and
// one JSON line of results last ({"results": {"spells": per spell its kind, name, end step (-1 while it lives)
// and last box; "spellsMade": how many spells of each name were added; "tilesBroken"; "units": hp lost, frozen,
// burning, dead; "players": hp; "made"}}).
//
// --scenario hurt shows the order of the player's damage rules: after the steps (the plain run, which may settle the
// first --player on a floor), the first --unit hits the first player with a table of PHYSICAL hits, each through
// the player's own hurt, as a monster's attack does: three blows of 40 against a raised guard with a full block
// meter (70, then 37, then 4: the third breaks the guard and lands), a blow of 10 against a guard raised 19 and
// 20 steps before with Reflex Stance, a blow of 5 with a mortal item worn, and two blows of 10 with Bulwark. The
// player's armour and evasion are set to 0 so that what lands shows in full; its hit points are refilled before
// each case that is not a follow-up, and the attacker's velocity is cleared before each case. The reflect cases run
// as a networked client's own player, which queues its reflections for the server. The output is one JSON object:
// {"scenario": "hurt", "cases": per case its name, damage, result (0 not hurt, 1 hurt, 2 no damage taken, 3
// evaded), hp, hpLost, dead, blockMeter, blockHeldSteps, bulwarkCooldown, combatEvents (queued reflections) and
// the attacker's velocity (attackerVx, attackerVy)}.
//
// The attacker scenarios drive the first --player after the steps through its own controls, as the game's input
// routing calls them (the melee, range and skill presses, holds and releases), and its own step in the level's
// entity pass; each prints one JSON object {"scenario": NAME, ..., "steps": the steps the scenario ran}:
// --scenario charges casts each of the player's skills (a class's own, and Circle of Light, learned as from a
// spell book when the player lacks it) with the skill button as soon as it may, holding a charged cast until it is
// full, until the skill has no charge left (a skill without a limit: three times), then, once the skill would
// be ready, presses once more; then the player rests (every skill refilled) and rests again with 10 more INT. Per
// skill: name, type, tier, startCharges, unlimited, casts, chargesAfter (per cast), cooldown (the adjusted
// cool-down), readySteps (steps from each cast to the next), lastPressCast (whether that last press cast),
// restedCharges and raisedCharges; and intelligence, raisedIntelligence.
// --scenario combo punches the first --unit with the bare fists (a weapon in hand is put away first by cycling
// the melee weapons, as swap with melee does; bareHands says whether that worked), three punches a combo, each
// aimed by holding up (the uppercut), down (the hammer punch) or neither (the stab): with "Brawler", up-down-up
// and up-down-stab; with a pummel level, three stabs; with neither, up-down-up. The unit is put back in front of
// the player, unhurt, before every punch. Each combo is tried 24 times, each from its own seed; per combo: name,
// brawler, pummelLevel, punches, scripts (the attack scripts swung in the first try), combo (fist scripts
// remembered after it), hits (the fewest punches that landed in a try), and bonusLow and bonusHigh (the lowest
// and highest maximum-damage bonus of the third punch over the tries).
// --scenario wand gives the player "Wand Channelling" and, one after the other, a new Lightning Wand held for 108
// and for 109 steps and a Fire Wand held for 120, each picked up and wielded as from the floor, pressed with
// melee, held and let go. Per case: wand, taken, heldSteps, chargeSteps (the charge counted when let go),
// chargesBefore, chargesAfter (the wand item's) and made (the projectiles made, by kind name).
// --scenario hook gives the player a Grappling Hook and throws it with range while holding up; the scenario
// follows the hook until it is gone: carried, thrown, throwStep, maxLength, linkSpacing, gaveUpStep (the step it
// started pulling back), linksAtGiveUp, riseAtGiveUp (pixels above the player's centre), flightLinks (the links
// after the throw's step and after each step the hook started in flight), mostLinks, attached and endStep (-1
// while the hook lasts, as a caught one does). A hook that should miss needs open air above the player.
// charges, wand and hook need a player, combo a player and a unit; combo and wand need the attack scripts of the
// fists and of the wands.
//
// --monster adds a creature of the kind (its string identifier in any case, as "Bat", "Divebomber", "Goblin" or
// "ShopKeeper", or its number) with its top-left corner at x, y (a vine's x, y is its root, where its seed lies),
// made through the entity factory's line for the kind as a room makes it (the optional argument is the make
// function's: a dark bat is "Bat,x,y,1", a skeleton's variant "SummonedBones,x,y,3", a wisp's type "Wisp,x,y,1";
// a champion level above 0 is given to the creature after it joins the level), then added to the level with the
// players, units and bodies. The creatures the run makes on the way (a plant's head, the vine a seed grows) join
// the list after the given ones, in the order they appear. The party's size scales the creatures, the whole level is
// lit (creatures see only in light) and the party's gold starts at --gold (0 by default). --hurt
// STEP,MONSTER_INDEX,DAMAGE deals a blow at the start of that step (1-based, at most --steps) to the creature of that
// index (0 for the first --monster, then those the run made): DAMAGE PHYSICAL damage through the creature's own hurt,
// the first --player its
// source and the one credited, as a player's hit is (a creature that dies of it dies as in the game: the kill, the
// experience, the loot it drops; a shopkeeper counts it against the damage it tolerates). --move STEP,MONSTER_INDEX,x,y
// puts the creature of that index with its top-left corner at x, y at the start of that step, as a teleport does (a
// vine's box is its tip: its leash then draws it back). --projectile in the creature run fires the projectile as the
// run starts, after the creatures joined the level: of the players' team (credited to the first --player), or of the
// team given as its seventh value (1 the creatures'; a Seed of team 1 grows a creatures' vine where it comes to rest).
// Each step then runs as a game step: the input, the step's blows and moves, the entity pass, the contacts and the
// level's own step (which hands out the creatures' targets and paths). The output is one JSON line per step ({"step",
// "monsters": per creature its index, kind, x, y, vx, vy, hp, dead, removed (gone from the level), team, target
// ("player N", "monster N", another kind's identifier, or null) and state (the creature's own short account of what it
// does, "" when it has none; a shopkeeper's reads as "idle buffer 10", "idle warned buffer 1" or "hostile buffer 0");
// "players": per player x, y, vx, vy, hp, dead, grabbed (held by a hand or a plant), swallowed (in a plant's mouth),
// tileCollision (cleared while swallowed), webbed (the steps of web left) and stunned (the steps of a stun left);
// "projectilesMade": the projectiles added in the step by kind name (a harpy's volley is {"Harpy Feather": 3});
// "projectilesFlying": the live projectiles at the end of the step by kind name; "spellsLive": the live spells at the
// end of the step by name (a boss's lightning beams are {"Lightningbeam": 9}); "hurts": the step's blows (monster,
// damage, result: the hurt's answer, 0 not hurt, 1 hurt, 2 no damage taken, 3 evaded, -1 the creature has left the
// level); "loot": count and gold of the items made so far}) and one JSON line of results last ({"results": {"monsters":
// per creature its index, kind, alive, dead, removed, hp, hpLost and state; "loot": the items the run made (name,
// itemType, count, stored: the items a sack holds, x, y); lootCount, lootGold (the coins among them, a sack's included)
// and lootKinds (how many of each name); goldStart, goldEnd, goldTaken (what the party lost); experience (the party's
// meter); "kills" (the level's kill counts by kind); "players": hp and dead; "made": how many entities of each kind
// were added; "tilesBroken": the solid tiles gone}}). Creatures run apart from spells and scenarios.
//
// --object KIND,x,y[,argument] adds a world object (a trap, a platform, a spring: any kind the entity factory makes,
// a unit or not) the same way, after the creatures; objects run in the creature run with or without creatures, and
// every step's line and the results line have "objects": per object its index (in the order of the --object
// options), kind, x, y, vx, vy, hp, dead and removed.
//
// Room cells are given as column,row of the level's room grid; body positions are in level pixels. A body is a
// box that falls under the level's gravity and collides with tiles and other entities; solid bodies push each
// other apart by mass. With --trace every step's body positions are printed too. Exit status 0 on success, 2 on
// bad arguments or an unreadable world. --log writes the game's log to "logs/log.log". --help prints the usage and
// exits with 0.

#include "base/Log.h"
#include "combat/AttackJson.h"
#include "combat/AttackScriptDatabase.h"
#include "combat/Projectile.h"
#include "combat/ProjectileMaker.h"
#include "combat/SpellEntity.h"
#include "combat/Weapon.h"
#include "entity/DamageInfo.h"
#include "entity/Entity.h"
#include "entity/EntityHandler.h"
#include "entity/Monster.h"
#include "entity/bvhTree.h"
#include "game/Kinds.h"
#include "items/Item.h"
#include "items/ItemKindTable.h"
#include "level/Level.h"
#include "level/Room.h"
#include "level/RoomDatabase.h"
#include "level/Tile.h"
#include "player/Player.h"
#include "player/PlayerSetup.h"

#include "physics_sim_fight.h"
#include "physics_sim_monster.h"
#include "physics_sim_options.h"

#include <rapidjson/ostreamwrapper.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace {

struct Contact {
    int step;
    int a;
    int b;
};

// Shared by the bodies: the step being run and the contacts seen so far.
struct ContactLog {
    int step = 0;
    std::map<const Entity*, int> indexOf;
    std::vector<Contact> contacts;
};

// A plain box: gravity, then its velocity. Everything else is the entity pass's doing.
class SimBody : public Entity {
public:
    SimBody(float x, float y, float w, float h, ContactLog& log)
        : Entity(x, EntityType::DOODAD, y, w, h)
        , log_(log)
    {
        alwaysLit = true;
    }
    void step() override
    {
        vy += getGravity();
        x += vx;
        y += vy;
    }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>& other) override
    {
        const auto self = log_.indexOf.find(this);
        const auto them = log_.indexOf.find(other.get());
        if (self == log_.indexOf.end() || them == log_.indexOf.end())
            return;
        log_.contacts.push_back({ log_.step, self->second, them->second });
    }

private:
    ContactLog& log_;
};

using physicssim::BodyArgs;
using physicssim::Held;
using physicssim::Options;
using physicssim::PlayerArgs;
using physicssim::ProjectileArgs;
using physicssim::RoomChoice;
using physicssim::SpellArgs;
using physicssim::UnitArgs;
using physicssim::parseArguments;
using physicssim::printUsage;
using physicssim::usage;

// A target of the simulation: a monster with no behaviour of its own. Its step is the monster's (stagger decay
// and cool-down, the fade of a dead monster) and hits reach it through the monster's hurt.
class SimTarget : public Monster {
public:
    SimTarget(float x, float y, float hitPoints, float width = 16.f, float height = 16.f)
        : Monster(x, y, EntityType::GOBLIN, width, height)
    {
        hp = hitPoints;
        maxHp = hitPoints;
        isCreature = true;
    }
    void initSprites() override { }
    void drawSilhouette(sf::RenderTarget&) override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
};

// A player of the simulation: its real step; drawing is not part of this tool, and its own entity contacts only
// in the creature run (where a web, a plant or an item acts on it as in play). It is made as the game makes a
// character (createPlayer): the class's stats, trees, spells and kit, without a background.
class SimPlayer : public Player {
public:
    SimPlayer(Level* level, float x, float y, std::int32_t playerClass, std::int32_t paletteIndex)
        : Player(level, x, y, playerClass, paletteIndex)
    {
    }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>& other) override
    {
        if (ownContacts)
            Player::doCollision(other);
    }

    bool ownContacts = false;
};

// One step of the player's input pass with the line's buttons held, through the player's own control
// operations in the order the game's input pass calls them. "roll" asks for the roll itself (in play a running
// player's interact starts it, with the roll perk). False when the player takes no controls this step.
bool drivePlayer(Player& p, const Held& held, const Held& before)
{
    p.beginControlStep();
    if (p.dead || p.controlsLocked || p.actionsLocked || p.isArrivalPending || p.isEnteringExit)
        return false;
    p.heldUp = held.up;
    p.heldDown = !held.up && held.down;
    if (!p.frozen)
        p.heldWalk = held.walk;
    p.heldLeft = held.left;
    p.heldRight = held.right;
    p.heldInteract = held.interact;
    p.heldJump = held.jump;
    if (p.heldUp)
        p.upHeld();
    else if (p.heldDown)
        p.downHeld();
    if (held.interact && !before.interact)
        p.interact();
    if (p.heldLeft)
        p.moveHorizontal(true);
    if (p.heldRight)
        p.moveHorizontal(false);
    if (p.heldJump)
        p.jump();
    if (held.roll && !before.roll && p.onGround && !p.isRolling && p.rollCooldown == 0)
        p.roll();
    return true;
}

// A press starts a swing of the current weapon when none runs; the player's step swings it.
void driveWeapon(Player& p, bool controlled, const Held& held, const Held& before)
{
    Weapon* const weapon = p.currentWeapon.get();
    if (weapon == nullptr)
        return;
    if (controlled && held.attack && !before.attack && !weapon->attacking)
        weapon->startSwing(0, false, p.team, 0.f);
}

// A level from a tile picture; null when the picture is empty or too large.
std::unique_ptr<Level> readTileLevel(const std::string& path, int levelType, int roomsAcross = 1)
{
    std::ifstream file(path);
    std::vector<std::string> rows;
    std::string line;
    std::size_t width = 0;
    while (file && std::getline(file, line)) {
        rows.push_back(line);
        width = std::max(width, line.size());
    }
    if (rows.empty() || width == 0 || width > 1000 || rows.size() > 1000 || width % roomsAcross != 0)
        return nullptr;
    auto level = std::make_unique<Level>(
        roomsAcross, 1, static_cast<int>(width) / roomsAcross, static_cast<int>(rows.size()), levelType);
    for (std::size_t y = 0; y < rows.size(); ++y) {
        for (std::size_t x = 0; x < width; ++x) {
            const char c = x < rows[y].size() ? rows[y][x] : '.';
            std::uint8_t type = Tile::EMPTY;
            if (c == '#')
                type = Tile::SOLID;
            else if (c == '=')
                type = Tile::PLATFORM;
            else if (c == 'H')
                type = Player::LADDER_TILE;
            else if (c == '~')
                type = Tile::WATER;
            level->getTile(static_cast<int>(x), static_cast<int>(y))->type = type;
        }
    }
    level->generateAllCollisionFlags();
    level->initWaterFromTiles();
    return level;
}

// Fills the attack database: from the named file, else from "attacks.json" in the working folder as the game
// reads it (a missing file leaves it empty). False with the problem when the named file cannot be used.
bool loadAttacks(const std::string& path, std::string& problem)
{
    AttackScriptDatabase::clear();
    if (path.empty()) {
        AttackScriptDatabase::loadScripts();
        return true;
    }
    std::ifstream file(path, std::ios::binary);
    std::string text;
    if (file) {
        std::ostringstream whole;
        whole << file.rdbuf();
        text = whole.str();
    }
    if (!file || text.size() > attackjson::MAX_TEXT_SIZE) {
        problem = "unreadable attack file " + path;
        return false;
    }
    std::string why;
    if (attackjson::readAttackText(
            text, AttackScriptDatabase::attackScripts(), AttackScriptDatabase::weaponPropertiesMap(), why)
        != attackjson::ReadResult::OK) {
        problem = "unusable attack file " + path + ": " + why;
        return false;
    }
    return true;
}

using JsonWriter = rapidjson::PrettyWriter<rapidjson::OStreamWrapper>;

// Writes each (key, value) pair as a member of the open object: floats as doubles, bools and ints as themselves.
template <class W, class T, std::size_t N> void writeMembers(W& json, const std::pair<const char*, T> (&members)[N])
{
    for (const auto& [key, value] : members) {
        json.Key(key);
        if constexpr (std::is_same_v<T, float>)
            json.Double(value);
        else if constexpr (std::is_same_v<T, bool>)
            json.Bool(value);
        else
            json.Int(value);
    }
}

// A map of counts as the object member of the key.
template <class W> void writeCounts(W& json, const char* key, const std::map<std::string, int>& counts)
{
    json.Key(key);
    json.StartObject();
    for (const auto& [name, count] : counts) {
        json.Key(name.c_str());
        json.Int(count);
    }
    json.EndObject();
}

void writeEntity(JsonWriter& json, const Entity& entity, int index, bool isBody)
{
    json.StartObject();
    json.Key("index");
    json.Int(index);
    json.Key("type");
    json.String(isBody ? "body" : Entity::getEntityStringIdentifier(entity.type).c_str());
    json.Key("x");
    json.Double(entity.x);
    json.Key("y");
    json.Double(entity.y);
    json.Key("vx");
    json.Double(entity.vx);
    json.Key("vy");
    json.Double(entity.vy);
    json.Key("onGround");
    json.Bool(entity.onGround);
    json.Key("hitCeiling");
    json.Bool(entity.hitCeiling);
    json.Key("hitWallLeft");
    json.Bool(entity.hitWallLeft);
    json.Key("hitWallRight");
    json.Bool(entity.hitWallRight);
    json.Key("tileContactSides");
    json.Int(entity.tileContactSides);
    json.Key("dead");
    json.Bool(entity.dead);
    json.EndObject();
}

// One player's state after one step.
struct PlayerSample {
    float x;
    float y;
    float vx;
    float vy;
    bool onGround;
    bool wallLeft;
    bool wallRight;
    bool onLadder;
    bool inFluid;
    bool headInFluid;
    bool hanging;
    bool rolling;
    bool stunned;
    float breath;
    float hp;
    // The current weapon's swing; not swinging, keyframe 0 and frame 0 without a weapon.
    bool swinging;
    int keyframe;
    int swingFrame;
};

PlayerSample samplePlayer(const Player& p)
{
    const Weapon* weapon = p.currentWeapon.get();
    return { p.x, p.y, p.vx, p.vy, p.onGround, p.hitWallLeft, p.hitWallRight, p.onLadder, p.inFluid, p.headInFluid,
        p.isHoldingLedge, p.isRolling, p.stunned, p.breath, p.hp, weapon != nullptr && weapon->attacking,
        weapon != nullptr ? static_cast<int>(weapon->currentKeyframe) : 0, weapon != nullptr ? weapon->swingFrame : 0 };
}

void writePlayerSample(JsonWriter& json, const PlayerSample& s)
{
    json.StartObject();
    const std::pair<const char*, float> numbers[]
        = { { "x", s.x }, { "y", s.y }, { "vx", s.vx }, { "vy", s.vy }, { "breath", s.breath }, { "hp", s.hp } };
    writeMembers(json, numbers);
    const std::pair<const char*, bool> flags[]
        = { { "onGround", s.onGround }, { "wallLeft", s.wallLeft }, { "wallRight", s.wallRight },
              { "onLadder", s.onLadder }, { "inFluid", s.inFluid }, { "headInFluid", s.headInFluid },
              { "hanging", s.hanging }, { "rolling", s.rolling }, { "stunned", s.stunned } };
    writeMembers(json, flags);
    json.Key("swinging");
    json.Bool(s.swinging);
    json.Key("keyframe");
    json.Int(s.keyframe);
    json.Key("swingFrame");
    json.Int(s.swingFrame);
    json.EndObject();
}

// One target's state after one step.
struct UnitSample {
    float x;
    float y;
    float hp;
    float stagger;
    int staggerCooldown;
    bool dead;
};

void writeUnitSample(JsonWriter& json, const UnitSample& s)
{
    json.StartObject();
    const std::pair<const char*, float> numbers[]
        = { { "x", s.x }, { "y", s.y }, { "hp", s.hp }, { "stagger", s.stagger } };
    writeMembers(json, numbers);
    json.Key("staggerCooldown");
    json.Int(s.staggerCooldown);
    json.Key("dead");
    json.Bool(s.dead);
    json.EndObject();
}

// The input pass of one step (1-based) for every player, before the entity pass as in the game.
template <class P>
void inputPass(
    const Options& options, const std::vector<std::shared_ptr<P>>& players, std::vector<Held>& heldBefore, int step)
{
    for (std::size_t i = 0; i < players.size(); ++i) {
        const std::vector<Held>& input = options.players[i].input;
        const Held held = static_cast<std::size_t>(step - 1) < input.size() ? input[step - 1] : Held();
        const bool controlled = drivePlayer(*players[i], held, heldBefore[i]);
        driveWeapon(*players[i], controlled, held, heldBefore[i]);
        heldBefore[i] = held;
    }
}

int countSolidTiles(const Level& level)
{
    int count = 0;
    for (int tx = 0; tx < level.width; ++tx)
        for (int ty = 0; ty < level.height; ++ty)
            count += level.isTileSolid(tx, ty) ? 1 : 0;
    return count;
}

using LineWriter = rapidjson::Writer<rapidjson::OStreamWrapper>;

// The projectile run: the projectiles are made as the game makes them, then the steps run as in the plain run
// and each step prints one line of the flight; the results line comes last.
template <class P, class U>
void runProjectiles(const Options& options, Level& level, EntityList& entities,
    const std::vector<std::shared_ptr<P>>& players, const std::vector<std::shared_ptr<U>>& units)
{
    const int solidBefore = countSolidTiles(level);
    std::vector<std::shared_ptr<Projectile>> shots;
    for (const ProjectileArgs& args : options.projectiles) {
        const std::shared_ptr<Entity> made = makeProjectile(level, sf::Vector2f(args.x, args.y),
            sf::Vector2f(args.vx, args.vy), args.kind, 0, args.damage, DamageType::PHYSICAL, nullptr);
        shots.push_back(
            made && made->type == EntityType::PROJECTILE ? std::static_pointer_cast<Projectile>(made) : nullptr);
    }
    std::vector<int> endStep(shots.size(), -1);
    std::vector<float> startHp;
    for (const auto& unit : units)
        startHp.push_back(unit->hp);
    // Everything ever added, to count what the run made.
    std::set<std::shared_ptr<Entity>> seen(entities.begin(), entities.end());
    std::map<std::string, int> made;
    auto countNew = [&]() {
        for (const auto& entity : entities) {
            if (entity && seen.insert(entity).second)
                ++made[Entity::getEntityStringIdentifier(entity->type)];
        }
    };

    rapidjson::OStreamWrapper out(std::cout);
    bvhTree tree;
    std::vector<Held> heldBefore(players.size());
    for (int step = 1; step <= options.steps; ++step) {
        inputPass(options, players, heldBefore, step);
        EntityHandler::step(entities, tree, false);
        countNew();
        EntityHandler::collide(entities, tree, {}, false);
        countNew();

        LineWriter line(out);
        line.StartObject();
        line.Key("step");
        line.Int(step);
        line.Key("projectiles");
        line.StartArray();
        for (std::size_t i = 0; i < shots.size(); ++i) {
            const Projectile* shot = shots[i].get();
            line.StartObject();
            line.Key("index");
            line.Int(static_cast<int>(i));
            if (shot != nullptr) {
                if (shot->dead && endStep[i] < 0)
                    endStep[i] = step;
                const std::pair<const char*, float> numbers[] = { { "x", shot->x }, { "y", shot->y },
                    { "vx", shot->vx }, { "vy", shot->vy }, { "rotation", shot->rotation } };
                writeMembers(line, numbers);
                line.Key("stuck");
                line.Bool(shot->stuck);
                line.Key("dead");
                line.Bool(shot->dead);
            }
            line.EndObject();
        }
        line.EndArray();
        line.Key("units");
        line.StartArray();
        for (const auto& unit : units) {
            line.StartObject();
            line.Key("hp");
            line.Double(unit->hp);
            line.Key("burning");
            line.Bool(unit->isBurning());
            line.Key("dead");
            line.Bool(unit->dead);
            line.EndObject();
        }
        line.EndArray();
        line.EndObject();
        std::cout << "\n";
    }

    LineWriter result(out);
    result.StartObject();
    result.Key("results");
    result.StartObject();
    result.Key("projectiles");
    result.StartArray();
    for (std::size_t i = 0; i < shots.size(); ++i) {
        const Projectile* shot = shots[i].get();
        result.StartObject();
        result.Key("index");
        result.Int(static_cast<int>(i));
        result.Key("made");
        result.Bool(shot != nullptr);
        if (shot != nullptr) {
            result.Key("kind");
            result.Int(shot->projectileType);
            result.Key("name");
            result.String(Projectile::getTypeName(shot->projectileType).c_str());
            result.Key("endStep");
            result.Int(endStep[i]);
            result.Key("x");
            result.Double(shot->x);
            result.Key("y");
            result.Double(shot->y);
            result.Key("stuck");
            result.Bool(shot->stuck);
            result.Key("stuckTile");
            result.StartArray();
            result.Int(shot->stuck ? shot->stuckTileX : -1);
            result.Int(shot->stuck ? shot->stuckTileY : -1);
            result.EndArray();
            result.Key("dropsAsItem");
            result.Bool(shot->dropsAsItem);
        }
        result.EndObject();
    }
    result.EndArray();
    result.Key("items");
    result.StartArray();
    for (const auto& entity : entities) {
        if (!entity || entity->type != EntityType::ITEM || entity->dead)
            continue;
        const Item& item = static_cast<const Item&>(*entity);
        result.StartObject();
        // The kind's name as its stack is called ("Arrows").
        const ItemKindTable::Kind* kind = ItemKindTable::find(item.getItemType());
        const char* name = kind == nullptr || kind->name == nullptr ? ""
            : kind->pluralName != nullptr                           ? kind->pluralName
                                                                    : kind->name;
        result.Key("name");
        result.String(name);
        result.Key("itemType");
        result.Int(item.getItemType());
        result.Key("count");
        result.Int(item.count);
        result.Key("x");
        result.Double(item.x);
        result.Key("y");
        result.Double(item.y);
        result.EndObject();
    }
    result.EndArray();
    result.Key("tilesBroken");
    result.Int(solidBefore - countSolidTiles(level));
    result.Key("units");
    result.StartArray();
    for (std::size_t i = 0; i < units.size(); ++i) {
        result.StartObject();
        result.Key("hpLost");
        result.Double(startHp[i] - units[i]->hp);
        result.Key("burning");
        result.Bool(units[i]->isBurning());
        result.Key("dead");
        result.Bool(units[i]->dead);
        result.EndObject();
    }
    result.EndArray();
    writeCounts(result, "made", made);
    result.EndObject();
    result.EndObject();
    std::cout << "\n";
}

// Makes the spell as the game makes one: the constructor (team, caster and a trap bolt's direction first), the
// level, then what creators set after adding it.
std::shared_ptr<SpellEntity> castSpell(const SpellArgs& args, Level& level, const std::shared_ptr<Player>& caster)
{
    const int team = caster ? caster->team : args.team;
    auto spell = std::make_shared<SpellEntity>(args.kind, team, args.x, args.y, args.facingLeft, caster);
    spell->stage = args.stage;
    std::shared_ptr<Entity> added = spell;
    level.addEntity(added);
    if (caster && args.kind == SpellEntity::PORTAL)
        caster->heldSpell = spell;
    else if (caster && args.kind == SpellEntity::PORTAL_ENTRANCE)
        caster->heldSpell2 = spell;
    for (const auto& [key, value] : args.after) {
        if (key == "damage") {
            spell->minDamage = spell->maxDamage = std::stoi(value);
        } else if (key == "timer") {
            spell->timer = std::stoi(value);
        } else if (key == "count") {
            spell->floaterCount = std::stoi(value);
        } else if (key == "scale") {
            spell->setScale(std::stof(value));
        } else if (key == "length") {
            spell->beamLength = std::stof(value);
        } else if (key == "angle") {
            spell->beamAngle = std::stof(value);
        } else if (key == "width") {
            spell->beamWidth = std::stof(value);
        } else if (key == "anchor") {
            const std::size_t colon = value.find(':');
            spell->anchorX = std::stof(value.substr(0, colon));
            spell->anchorY = std::stof(value.substr(colon + 1));
        }
    }
    return spell;
}

// The spell run: the spells are made as the game makes them, then the steps run as in the plain run and each step
// prints one line; the results line comes last.
template <class P, class U>
void runSpells(const Options& options, Level& level, EntityList& entities,
    const std::vector<std::shared_ptr<P>>& players, const std::vector<std::shared_ptr<U>>& units)
{
    const int solidBefore = countSolidTiles(level);
    std::vector<float> startHp;
    for (const auto& unit : units)
        startHp.push_back(unit->hp);
    std::set<std::shared_ptr<Entity>> seen(entities.begin(), entities.end());
    std::vector<std::shared_ptr<SpellEntity>> spells;
    for (const SpellArgs& args : options.spells) {
        const std::shared_ptr<Player> caster = args.caster >= 0
            ? std::static_pointer_cast<Player>(players[static_cast<std::size_t>(args.caster)])
            : nullptr;
        spells.push_back(castSpell(args, level, caster));
    }
    std::vector<int> endStep(spells.size(), -1);
    // Everything ever added, to count what the run made; spells also by name.
    std::map<std::string, int> made;
    std::map<std::string, int> spellsMade;
    auto countNew = [&]() {
        for (const auto& entity : entities) {
            if (!entity || !seen.insert(entity).second)
                continue;
            ++made[Entity::getEntityStringIdentifier(entity->type)];
            if (entity->type == EntityType::SPELL)
                ++spellsMade[entity->getName()];
        }
    };
    countNew();

    rapidjson::OStreamWrapper out(std::cout);
    bvhTree tree;
    std::vector<Held> heldBefore(players.size());
    for (int step = 1; step <= options.steps; ++step) {
        inputPass(options, players, heldBefore, step);
        EntityHandler::step(entities, tree, false);
        countNew();
        EntityHandler::collide(entities, tree, {}, false);
        countNew();

        LineWriter line(out);
        line.StartObject();
        line.Key("step");
        line.Int(step);
        line.Key("spells");
        line.StartArray();
        for (std::size_t i = 0; i < spells.size(); ++i) {
            const SpellEntity& spell = *spells[i];
            if (spell.dead && endStep[i] < 0)
                endStep[i] = step;
            line.StartObject();
            line.Key("index");
            line.Int(static_cast<int>(i));
            line.Key("kind");
            line.Int(spell.spellType);
            const std::pair<const char*, float> numbers[]
                = { { "x", spell.x }, { "y", spell.y }, { "w", spell.width }, { "h", spell.height }, { "vx", spell.vx },
                      { "vy", spell.vy }, { "endX", spell.beamEndX }, { "endY", spell.beamEndY } };
            writeMembers(line, numbers);
            const std::pair<const char*, int> counts[] = { { "timer", spell.timer }, { "stage", spell.stage },
                { "ticks", static_cast<int>(spell.ticks) }, { "cooldown", spell.burstCooldown } };
            writeMembers(line, counts);
            line.Key("dead");
            line.Bool(spell.dead);
            line.EndObject();
        }
        line.EndArray();
        line.Key("units");
        line.StartArray();
        for (const auto& unit : units) {
            line.StartObject();
            const std::pair<const char*, float> numbers[]
                = { { "x", unit->x }, { "y", unit->y }, { "vx", unit->vx }, { "vy", unit->vy }, { "hp", unit->hp } };
            writeMembers(line, numbers);
            line.Key("frozen");
            line.Bool(unit->frozen);
            line.Key("iceBlocks");
            line.Int(static_cast<int>(unit->iceBlocks.size()));
            line.Key("burning");
            line.Bool(unit->isBurning());
            line.Key("dead");
            line.Bool(unit->dead);
            line.EndObject();
        }
        line.EndArray();
        line.Key("players");
        line.StartArray();
        for (const auto& player : players) {
            line.StartObject();
            const std::pair<const char*, float> numbers[]
                = { { "x", player->x }, { "y", player->y }, { "hp", player->hp } };
            writeMembers(line, numbers);
            line.EndObject();
        }
        line.EndArray();
        line.EndObject();
        std::cout << "\n";
    }

    LineWriter result(out);
    result.StartObject();
    result.Key("results");
    result.StartObject();
    result.Key("spells");
    result.StartArray();
    for (std::size_t i = 0; i < spells.size(); ++i) {
        const SpellEntity& spell = *spells[i];
        result.StartObject();
        result.Key("index");
        result.Int(static_cast<int>(i));
        result.Key("kind");
        result.Int(spell.spellType);
        result.Key("name");
        result.String(SpellEntity::getTypeName(spell.spellType).c_str());
        result.Key("endStep");
        result.Int(endStep[i]);
        const std::pair<const char*, float> numbers[]
            = { { "x", spell.x }, { "y", spell.y }, { "w", spell.width }, { "h", spell.height } };
        writeMembers(result, numbers);
        result.EndObject();
    }
    result.EndArray();
    writeCounts(result, "spellsMade", spellsMade);
    result.Key("tilesBroken");
    result.Int(solidBefore - countSolidTiles(level));
    result.Key("units");
    result.StartArray();
    for (std::size_t i = 0; i < units.size(); ++i) {
        result.StartObject();
        result.Key("hpLost");
        result.Double(startHp[i] - units[i]->hp);
        result.Key("frozen");
        result.Bool(units[i]->frozen);
        result.Key("burning");
        result.Bool(units[i]->isBurning());
        result.Key("dead");
        result.Bool(units[i]->dead);
        result.EndObject();
    }
    result.EndArray();
    result.Key("players");
    result.StartArray();
    for (const auto& player : players) {
        result.StartObject();
        result.Key("hp");
        result.Double(player->hp);
        result.EndObject();
    }
    result.EndArray();
    writeCounts(result, "made", made);
    result.EndObject();
    result.EndObject();
    std::cout << "\n";
}

} // namespace

// Entities link to each other strongly; leaving the world breaks the links. Leaving may add to the list (an ice
// shard bursts as it goes), so the list is taken aside first and emptied again until nothing more comes.
void releaseEntities(EntityList& entities)
{
    while (!entities.empty()) {
        EntityList leaving;
        leaving.swap(entities);
        for (const auto& entity : leaving) {
            entity->setLevel(nullptr);
            entity->clearEntityListMark();
        }
    }
}

// One case of the hurt scenario: what it does to the player before the blow, whether it starts afresh (hp refilled,
// guard lowered, perks and counters of the table cleared) or follows the case before, and the blow.
struct HurtCase {
    const char* name;
    bool fresh;
    int damage;
    bool asClient; // the player is a networked client's own for the blow
    void (*setUp)(Player& p);
};

// The hurt scenario: the plain steps, then the table of blows from the first unit against the first player.
template <class P, class U>
void runHurtScenario(const Options& options, EntityList& entities, const std::vector<std::shared_ptr<P>>& players,
    const std::vector<std::shared_ptr<U>>& units)
{
    bvhTree tree;
    std::vector<Held> heldBefore(players.size());
    for (int step = 1; step <= options.steps; ++step) {
        inputPass(options, players, heldBefore, step);
        EntityHandler::step(entities, tree, false);
        EntityHandler::collide(entities, tree, {}, false);
    }
    Player& player = *players[0];
    const std::shared_ptr<U>& attacker = units[0];
    player.armor = 0;
    player.evasionChance = 0.f;

    static const HurtCase cases[] = {
        { "block", true, 40, false,
            [](Player& p) {
                p.isBlocking = true;
                p.blockHeldSteps = 30;
                p.blockMeter = 70.f;
            } },
        { "block", false, 40, false, [](Player&) {} },
        { "block", false, 40, false, [](Player&) {} },
        { "reflect", true, 10, true,
            [](Player& p) {
                p.isBlocking = true;
                p.perks.reflectBlocks = 1;
                p.blockHeldSteps = 19;
            } },
        { "reflect", true, 10, true,
            [](Player& p) {
                p.isBlocking = true;
                p.perks.reflectBlocks = 1;
                p.blockHeldSteps = 20;
            } },
        { "mortal", true, 5, false, [](Player& p) { p.mortalCount = 1; } },
        { "bulwark", true, 10, false, [](Player& p) { p.perks.rechargingShield = true; } },
        { "bulwark", false, 10, false, [](Player&) {} },
    };

    rapidjson::OStreamWrapper out(std::cout);
    JsonWriter json(out);
    json.StartObject();
    json.Key("scenario");
    json.String("hurt");
    json.Key("steps");
    json.Int(options.steps);
    json.Key("cases");
    json.StartArray();
    for (const HurtCase& c : cases) {
        if (c.fresh) {
            player.hp = player.maxHp;
            player.dead = false;
            player.isBlocking = false;
            player.blockHeldSteps = 0;
            player.blockMeter = 70.f;
            player.perks.reflectBlocks = 0;
            player.perks.rechargingShield = false;
            player.bulwarkCooldown = 0;
            player.mortalCount = 0;
            player.combatEvents.clear();
        }
        c.setUp(player);
        attacker->vx = 0.f;
        attacker->vy = 0.f;
        const bool wasClientSide = player.isClientSide;
        player.isClientSide = c.asClient;
        const float hpBefore = player.hp;
        DamageInfo blow(c.damage, static_cast<int>(DamageType::PHYSICAL), false, attacker, attacker);
        const int result = player.hurt(blow);
        player.isClientSide = wasClientSide;

        json.StartObject();
        json.Key("name");
        json.String(c.name);
        json.Key("damage");
        json.Int(c.damage);
        json.Key("result");
        json.Int(result);
        const std::pair<const char*, float> numbers[] = { { "hp", player.hp }, { "hpLost", hpBefore - player.hp },
            { "blockMeter", player.blockMeter }, { "attackerVx", attacker->vx }, { "attackerVy", attacker->vy } };
        writeMembers(json, numbers);
        const std::pair<const char*, int> counts[]
            = { { "blockHeldSteps", player.blockHeldSteps }, { "bulwarkCooldown", player.bulwarkCooldown },
                  { "combatEvents", static_cast<int>(player.combatEvents.size()) } };
        writeMembers(json, counts);
        json.Key("dead");
        json.Bool(player.dead);
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
    std::cout << "\n";
}

// An attacker scenario: the plain steps, then the scenario with the first player.
template <class P, class U>
void runFightScenario(const Options& options, Level& level, EntityList& entities,
    const std::vector<std::shared_ptr<P>>& players, const std::vector<std::shared_ptr<U>>& units)
{
    bvhTree tree;
    std::vector<Held> heldBefore(players.size());
    for (int step = 1; step <= options.steps; ++step) {
        inputPass(options, players, heldBefore, step);
        EntityHandler::step(entities, tree, false);
        EntityHandler::collide(entities, tree, {}, false);
    }
    const std::vector<std::shared_ptr<Player>> fighters(players.begin(), players.end());
    const std::vector<std::shared_ptr<Monster>> targets(units.begin(), units.end());
    physicssim::runFightScenario(options.scenario, level, entities, fighters, targets, std::cout);
}

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--help") {
            printUsage(std::cout);
            return 0;
        }
    }
    Options options;
    std::string problem;
    if (!parseArguments(argc, argv, options, problem))
        return usage(problem);

    // The game's log ("logs/log.log" in the working folder) is written only when asked; standard output carries
    // the JSON alone.
    if (options.log)
        Log::init();
    Entity::initEntityStringIdentifiers();
    registerGameKinds();
    // The players' weapons copy their records from the attack database as they are made.
    if (!options.players.empty() || !options.attacks.empty()) {
        if (!loadAttacks(options.attacks, problem))
            return usage(problem);
        for (const PlayerArgs& args : options.players) {
            if (!args.attackScript.empty() && !AttackScriptDatabase::attackScriptExists(args.attackScript))
                return usage("no attack script " + args.attackScript);
            if (!args.weaponName.empty() && !AttackScriptDatabase::weaponExists(args.weaponName))
                return usage("no weapon " + args.weaponName);
        }
    }
    for (auto* kinds : { &options.monsters, &options.objects }) {
        for (physicssim::MonsterArgs& kind : *kinds) {
            if (!physicssim::resolveMonsterKind(kind, problem))
                return usage(problem);
        }
    }
    if (physicssim::isFightScenario(options.scenario)) {
        problem = physicssim::fightScenarioScripts(options.scenario);
        if (!problem.empty())
            return usage(problem);
    }

    int act = options.act;
    std::unique_ptr<Level> built;
    if (!options.tiles.empty()) {
        act = std::max(act, 0);
        built = readTileLevel(options.tiles, act, options.tower ? 3 : 1);
        if (!built) {
            std::cerr << "physics_sim: no tiles read from " << options.tiles << "\n";
            return 2;
        }
    } else {
        RoomDatabase database(false, options.world);
        if (database.countAllRooms() == 0) {
            std::cerr << "physics_sim: no rooms read from " << options.world << "\n";
            return 2;
        }

        // The level's size: the grid spans every chosen room, a cell is the act's cell size.
        int roomsX = 1;
        int roomsY = 1;
        std::vector<std::unique_ptr<Room>> rooms;
        for (const RoomChoice& choice : options.rooms) {
            const Room* stored = database.getRoomByUid(choice.uid);
            if (stored == nullptr) {
                std::cerr << "physics_sim: no room with uid " << choice.uid << "\n";
                return 2;
            }
            if (act < 0)
                act = stored->act;
            rooms.push_back(std::make_unique<Room>(*stored));
            roomsX = std::max(roomsX, choice.gridX + rooms.back()->gridWidth);
            roomsY = std::max(roomsY, choice.gridY + rooms.back()->gridHeight);
        }
        const std::pair<int, int> cell = database.getActDimensions().at(static_cast<std::size_t>(act));

        built = std::make_unique<Level>(roomsX, roomsY, cell.first, cell.second, act);
        for (std::size_t i = 0; i < rooms.size(); ++i) {
            if (!built->setRoom(options.rooms[i].gridX, options.rooms[i].gridY, std::move(rooms[i]))) {
                std::cerr << "physics_sim: room " << options.rooms[i].uid << " does not fit the grid\n";
                return 2;
            }
        }
        for (const RoomChoice& choice : options.rooms)
            built->copyRoomTiles(choice.gridX, choice.gridY);
        built->generateAllCollisionFlags();
    }
    Level& level = *built;
    level.drowningLevel = options.drowning;
    level.hardMode = options.hard;

    EntityList entities;
    level.setEntities(&entities);
    if (options.tiles.empty())
        level.createRoomEntities();
    if (options.tower)
        level.setLevelFeel(Level::FEEL_RISING_WATER, false);

    ContactLog contacts;
    std::vector<std::shared_ptr<Entity>> bodies;
    for (const BodyArgs& args : options.bodies) {
        auto body = std::make_shared<SimBody>(args.values[0], args.values[1], args.values[4], args.values[5], contacts);
        body->vx = args.values[2];
        body->vy = args.values[3];
        body->mass = args.values[6];
        body->solid = args.values[7] != 0.f;
        std::shared_ptr<Entity> added = body;
        level.addEntity(added);
        bodies.push_back(added);
    }
    std::vector<std::shared_ptr<SimPlayer>> players;
    for (std::size_t i = 0; i < options.players.size(); ++i) {
        const PlayerArgs& args = options.players[i];
        std::shared_ptr<SimPlayer> player
            = createPlayer<SimPlayer>(&level, args.x, args.y, static_cast<PlayerClass>(args.playerClass), 0, 0);
        player->playerIndex = static_cast<std::uint8_t>(i);
        player->onGround = false;
        player->controlsLocked = false;
        if (args.hp > 0.f)
            player->hp = std::min(args.hp, player->maxHp);
        if (!args.attackScript.empty()) {
            auto weapon = std::make_shared<Weapon>(args.attackScript, args.weaponName);
            weapon->isClientSide = player->isClientSide;
            weapon->isServerSide = player->isServerSide;
            player->setCurrentWeapon(weapon, nullptr);
        }
        players.push_back(player);
    }
    std::vector<std::shared_ptr<SimTarget>> units;
    for (const UnitArgs& args : options.units) {
        auto unit = std::make_shared<SimTarget>(args.x, args.y, args.hp, args.width, args.height);
        std::shared_ptr<Entity> added = unit;
        level.addEntity(added);
        units.push_back(unit);
    }
    // Indices follow the list as it stands before the first step: room entities first, then the bodies, the
    // players with their weapons, and the units.
    std::vector<std::shared_ptr<Entity>> everyone(entities.begin(), entities.end());
    for (std::size_t i = 0; i < everyone.size(); ++i)
        contacts.indexOf[everyone[i].get()] = static_cast<int>(i);

    if (!options.monsters.empty() || !options.objects.empty() || !options.swarms.empty()) {
        physicssim::MonsterRun run;
        run.level = &level;
        run.entities = &entities;
        for (const std::shared_ptr<SimPlayer>& player : players)
            player->ownContacts = true;
        run.players.assign(players.begin(), players.end());
        run.steps = options.steps;
        run.gold = options.gold;
        run.hurts = options.hurts;
        run.moves = options.moves;
        run.objects = options.objects;
        run.swarms = options.swarms;
        for (const ProjectileArgs& args : options.projectiles)
            run.shots.push_back({ args.kind, args.x, args.y, args.vx, args.vy, args.damage, args.team });
        std::vector<Held> heldBefore(players.size());
        run.inputPass = [&](int step) { inputPass(options, players, heldBefore, step); };
        if (!physicssim::runMonsters(options.monsters, run, std::cout, problem)) {
            releaseEntities(entities);
            return usage(problem);
        }
    } else if (options.scenario == "hurt") {
        runHurtScenario(options, entities, players, units);
    } else if (physicssim::isFightScenario(options.scenario)) {
        runFightScenario(options, level, entities, players, units);
    } else if (!options.projectiles.empty()) {
        runProjectiles(options, level, entities, players, units);
    } else if (!options.spells.empty()) {
        runSpells(options, level, entities, players, units);
    } else {
        rapidjson::OStreamWrapper out(std::cout);
        JsonWriter json(out);
        json.StartObject();
        json.Key("level");
        json.StartObject();
        json.Key("act");
        json.Int(act);
        json.Key("widthInTiles");
        json.Int(level.width);
        json.Key("heightInTiles");
        json.Int(level.height);
        json.Key("gravity");
        json.Double(level.gravity);
        json.EndObject();
        json.Key("steps");
        json.Int(options.steps);

        bvhTree tree;
        if (options.trace) {
            json.Key("trace");
            json.StartArray();
        }
        std::vector<Held> heldBefore(players.size());
        std::vector<std::vector<PlayerSample>> playerTrace;
        std::vector<std::vector<UnitSample>> unitTrace;
        for (int step = 1; step <= options.steps; ++step) {
            contacts.step = step;
            // The input pass comes before the entity pass, as in the game.
            inputPass(options, players, heldBefore, step);
            EntityHandler::step(entities, tree, false);
            if (!players.empty()) {
                playerTrace.emplace_back();
                for (const auto& player : players)
                    playerTrace.back().push_back(samplePlayer(*player));
            }
            EntityHandler::collide(entities, tree, {}, false);
            // Hits land in the collision pass.
            if (!units.empty()) {
                unitTrace.emplace_back();
                for (const auto& unit : units)
                    unitTrace.back().push_back(
                        { unit->x, unit->y, unit->hp, unit->staggerMeter, unit->staggerCooldown, unit->dead });
            }
            if (options.trace) {
                json.StartArray();
                for (const auto& body : bodies) {
                    json.StartArray();
                    json.Double(body->x);
                    json.Double(body->y);
                    json.EndArray();
                }
                json.EndArray();
            }
        }
        if (options.trace)
            json.EndArray();

        if (!players.empty()) {
            json.Key("playerTrace");
            json.StartArray();
            for (const auto& samples : playerTrace) {
                json.StartArray();
                for (const PlayerSample& sample : samples)
                    writePlayerSample(json, sample);
                json.EndArray();
            }
            json.EndArray();
        }

        if (!units.empty()) {
            json.Key("unitTrace");
            json.StartArray();
            for (const auto& samples : unitTrace) {
                json.StartArray();
                for (const UnitSample& sample : samples)
                    writeUnitSample(json, sample);
                json.EndArray();
            }
            json.EndArray();
        }

        json.Key("entities");
        json.StartArray();
        for (std::size_t i = 0; i < everyone.size(); ++i) {
            const bool isBody = std::find(bodies.begin(), bodies.end(), everyone[i]) != bodies.end();
            writeEntity(json, *everyone[i], static_cast<int>(i), isBody);
        }
        json.EndArray();

        json.Key("contacts");
        json.StartArray();
        for (const Contact& contact : contacts.contacts) {
            json.StartObject();
            json.Key("step");
            json.Int(contact.step);
            json.Key("a");
            json.Int(contact.a);
            json.Key("b");
            json.Int(contact.b);
            json.EndObject();
        }
        json.EndArray();
        json.EndObject();
        std::cout << "\n";
    }

    releaseEntities(entities);
    AttackScriptDatabase::clear();
    if (options.log)
        Log::shutdown();
    return 0;
}
