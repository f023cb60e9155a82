/*
 * Turns the command line of physics_sim into an Options value, and prints the usage text.
 * parseArguments walks argv once, handing option values to small parsers that return false on
 * malformed text, and collects the results in lists. Only after the walk does it check options
 * against each other and attach input files and weapons to players, because those checks depend on
 * options that may come in any order. The first failure ends the parse with a sentence in problem,
 * and options then keeps whatever was read up to that point. The date option is the exception to
 * plain collecting, since it acts on Calendar during the walk.
 */
#include "physics_sim_options.h"

#include "base/Calendar.h"
#include "combat/Projectile.h"
#include "combat/SpellEntity.h"
#include "level/RoomDatabase.h"

#include "physics_sim_fight.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>

namespace physicssim {

namespace {

// Accepts text only when the whole of it is one decimal integer that fits an int. Empty text, a
// leading space, a plus sign and an overflowing number all fail. A failure can still change out:
// "12x" stores 12 and returns false, so callers must go by the result and not by the value.
bool parseInt(const std::string& text, int& out)
{
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, out);
    // from_chars stops quietly at the first character it can't use, so comparing its end pointer
    // with the end of the text is what refuses trailing characters.
    return result.ec == std::errc() && result.ptr == end;
}

// Takes exactly column,row,uid, with the column and row each from 0 to 63 and a uid that isn't
// empty. "3,5,abc" gives gridX 3, gridY 5 and uid "abc", while "64,5,abc" is refused.
bool parseRoom(const std::string& text, RoomChoice& out)
{
    const std::vector<std::string> parts = splitCommas(text);
    if (parts.size() != 3 || parts[2].empty())
        return false;
    // The chain stops at the first failed test, so the uid is assigned only once both grid numbers
    // have passed. The comma expression makes that assignment count as true.
    return parseInt(parts[0], out.gridX) && parseInt(parts[1], out.gridY) && out.gridX >= 0 && out.gridY >= 0
        && out.gridX < 64 && out.gridY < 64 && ((out.uid = parts[2]), true);
}

// Reads two to eight numbers by position into out.values. Positions left out keep what the
// caller's BodyArgs already holds, so its initial values act as the defaults.
bool parseBody(const std::string& text, BodyArgs& out)
{
    const std::vector<std::string> parts = splitCommas(text);
    if (parts.size() < 2 || parts.size() > 8)
        return false;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        std::size_t used = 0;
        try {
            // stof throws both on text that doesn't start with a number, such as an empty part,
            // and on a number too large for a float. Both become a plain refusal here.
            out.values[i] = std::stof(parts[i], &used);
        } catch (...) {
            return false;
        }
        // stof accepts "12px" by reading two characters and also accepts "inf" and "nan". The
        // length comparison refuses the first and isfinite the others.
        if (used != parts[i].size() || !std::isfinite(out.values[i]))
            return false;
    }
    // Values 4 and 5 are the width and height. They are tested even when the text gave only a
    // place, so the defaults in BodyArgs must lie within the same range, above 0 and up to 4096.
    return out.values[4] > 0.f && out.values[5] > 0.f && out.values[4] <= 4096.f && out.values[5] <= 4096.f;
}

// Reads one finite number of at most 1e6 in size from each part into out.
bool parseNumbers(const std::vector<std::string>& parts, float* out)
{
    // The caller must have checked the number of parts first, because out needs room for one float
    // per part and no size is passed. When a later part fails, the earlier ones are already
    // written.
    for (std::size_t i = 0; i < parts.size(); ++i) {
        std::size_t used = 0;
        try {
            out[i] = std::stof(parts[i], &used);
        } catch (...) {
            return false;
        }
        // The finite test matters for "nan" in particular: a comparison with NaN is false, so the
        // size limit alone would let it through.
        if (used != parts[i].size() || !std::isfinite(out[i]) || std::fabs(out[i]) > 1e6f)
            return false;
    }
    return true;
}

// Takes x,y,hp with an optional width and height, which must be given together: four parts are
// refused. "10,20,30" gives a unit of 30 hp in a 16 by 16 box.
bool parseUnit(const std::string& text, UnitArgs& out)
{
    const std::vector<std::string> parts = splitCommas(text);
    float values[5] = { 0.f, 0.f, 0.f, 16.f, 16.f };
    // The count is tested before parseNumbers runs, which keeps it from writing past the five
    // floats. The 16s already in the array survive when only three parts are given.
    if ((parts.size() != 3 && parts.size() != 5) || !parseNumbers(parts, values))
        return false;
    out = { values[0], values[1], values[2], values[3], values[4] };
    return out.hp > 0.f && out.width > 0.f && out.height > 0.f && out.width <= 4096.f && out.height <= 4096.f;
}

// KIND,x,y,vx,vy[,damage]: the kind by number or by name (any case).
bool parseProjectile(const std::string& text, ProjectileArgs& out)
{
    const std::vector<std::string> parts = splitCommas(text);
    if (parts.size() < 5 || parts.size() > 7)
        return false;
    std::string name = parts[0];
    // The lambda takes an unsigned char because tolower is undefined for negative values, which a
    // plain char can hold for characters outside ASCII.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    // The value -1 marks that no name has matched yet. It keeps the loop below running until the
    // first match and then decides whether the text is tried as a number.
    out.kind = -1;
    for (int kind = 0; kind < Projectile::TYPE_COUNT && out.kind < 0; ++kind) {
        std::string known = Projectile::getTypeName(kind);
        std::transform(known.begin(), known.end(), known.begin(), [](unsigned char c) { return std::tolower(c); });
        // A kind whose name is the placeholder can't be chosen by name, since several kinds could
        // share it. Such a kind is still reachable by its number.
        if (name == known && known != "unknown projectile")
            out.kind = kind;
    }
    if (out.kind < 0 && (!parseInt(parts[0], out.kind) || out.kind < 0 || out.kind >= Projectile::TYPE_COUNT))
        return false;
    float values[4] = {};
    // Parts 1 to 4 are x, y, vx and vy, matching the four floats. The count check above guarantees
    // that they exist.
    if (!parseNumbers(std::vector<std::string>(parts.begin() + 1, parts.begin() + 5), values))
        return false;
    out.x = values[0];
    out.y = values[1];
    out.vx = values[2];
    out.vy = values[3];
    // Damage and team are optional sixth and seventh parts, so a team can be given only along with
    // a damage. Each size test comes first in its condition and so guards the index, and a value
    // left out keeps the default in ProjectileArgs.
    if (parts.size() >= 6 && (!parseInt(parts[5], out.damage) || out.damage < 0 || out.damage > 100000))
        return false;
    // Teams run 0 (the players) to 3 (traps).
    if (parts.size() == 7 && (!parseInt(parts[6], out.team) || out.team < 0 || out.team > 3))
        return false;
    return true;
}

// The kind of a spell by number (0 to 42) or by display name (any case; a shared name is its first kind).
bool parseSpellKind(const std::string& text, int& out)
{
    std::string name = text;
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    // Names are tried before numbers and the first match returns, so a later kind with the same
    // display name can be chosen only by its number.
    for (int kind = 0; kind < SpellEntity::TYPE_COUNT; ++kind) {
        std::string known = SpellEntity::getTypeName(kind);
        std::transform(known.begin(), known.end(), known.begin(), [](unsigned char c) { return std::tolower(c); });
        if (name == known && known != "unknown spell") {
            out = kind;
            return true;
        }
    }
    return parseInt(text, out) && out >= 0 && out < SpellEntity::TYPE_COUNT;
}

// KIND,x,y[,left|right].
bool parseSpell(const std::string& text, SpellArgs& out)
{
    const std::vector<std::string> parts = splitCommas(text);
    if (parts.size() != 3 && parts.size() != 4)
        return false;
    float values[2] = {};
    // Unlike the kind, the two coordinates go through a local array, so out.x and out.y change
    // only when both are valid.
    if (!parseSpellKind(parts[0], out.kind) || !parseNumbers({ parts[1], parts[2] }, values))
        return false;
    out.x = values[0];
    out.y = values[1];
    if (parts.size() == 4) {
        // The direction must be written in lower case, unlike the kind's name. Without a fourth
        // part facingLeft keeps its initial value.
        if (parts[3] != "left" && parts[3] != "right")
            return false;
        out.facingLeft = parts[3] == "left";
    }
    return true;
}

// key=value,... for the last spell; the values are checked here, applied when the spell is made.
bool parseSpellSet(const std::string& text, SpellArgs& out, int playerCount)
{
    // Pairs are applied one by one, so those before a bad pair have already changed out when false
    // is returned. Settings from several calls for one spell add up, and a repeated key in
    // out.after is stored again, not replaced.
    for (const std::string& pair : splitCommas(text)) {
        const std::size_t equals = pair.find('=');
        if (equals == std::string::npos)
            return false;
        const std::string key = pair.substr(0, equals);
        const std::string value = pair.substr(equals + 1);
        int whole = 0;
        float number = 0.f;
        if (key == "team") {
            if (!parseInt(value, out.team) || out.team < 0 || out.team > 3)
                return false;
        } else if (key == "caster") {
            // The caster is an index from 0 into the players read so far, so with two players only
            // 0 and 1 pass. This is why the caster's --player must stand before the setting.
            if (!parseInt(value, out.caster) || out.caster < 0 || out.caster >= playerCount)
                return false;
        } else if (key == "stage") {
            if (!parseInt(value, out.stage) || out.stage < 0 || out.stage > 1000)
                return false;
        } else if (key == "damage" || key == "timer" || key == "count") {
            // The converted number serves only for the range check. The key and its text are what
            // is kept in out.after, in the order given, for use once the spell exists.
            if (!parseInt(value, whole) || whole < 0 || whole > 100000)
                return false;
            out.after.emplace_back(key, value);
        } else if (key == "scale" || key == "length" || key == "angle" || key == "width") {
            // These numbers may be zero or negative. Only their form and the limit of a million
            // either way are checked.
            if (!parseNumbers({ value }, &number))
                return false;
            out.after.emplace_back(key, value);
        } else if (key == "anchor") {
            // A comma already separates the pairs, so the two coordinates are joined by a colon.
            // For the check alone "12:40" becomes "12,40" and is split into two numbers, while the
            // text stored below keeps its colon.
            std::string both = value;
            std::replace(both.begin(), both.end(), ':', ',');
            const std::vector<std::string> parts = splitCommas(both);
            float point[2] = {};
            if (parts.size() != 2 || !parseNumbers(parts, point))
                return false;
            out.after.emplace_back(key, value);
        } else {
            return false;
        }
    }
    return true;
}

// The attack script is required and the weapon name optional. The name is cleared when it is left
// out, so nothing from an earlier parse stays in out.
bool parseWeapon(const std::string& text, PlayerArgs& out)
{
    const std::vector<std::string> parts = splitCommas(text);
    if (parts.empty() || parts.size() > 2 || parts[0].empty())
        return false;
    out.attackScript = parts[0];
    out.weaponName = parts.size() == 2 ? parts[1] : std::string();
    return true;
}

// Sets a flag for each word of the line and never clears one, so the caller must pass a fresh
// Held. Words are lower case, their order and repetition make no difference, and one unknown word
// refuses the line.
bool parseHeld(const std::string& line, Held& out)
{
    std::stringstream words(line);
    std::string word;
    // Extraction skips any white space, including the carriage return of a file with Windows line
    // ends. A blank line therefore gives no words and succeeds with nothing set.
    while (words >> word) {
        if (word == "left")
            out.left = true;
        else if (word == "right")
            out.right = true;
        else if (word == "up")
            out.up = true;
        else if (word == "down")
            out.down = true;
        else if (word == "jump")
            out.jump = true;
        else if (word == "walk")
            out.walk = true;
        else if (word == "interact")
            out.interact = true;
        else if (word == "roll")
            out.roll = true;
        else if (word == "attack")
            out.attack = true;
        else
            return false;
    }
    return true;
}

// Appends one Held per line, in order. Blank lines are kept as entries, because dropping one would
// shift all the input after it. An empty file succeeds and adds nothing, and on a bad line the
// entries before it stay in out.
bool readInput(const std::string& path, std::vector<Held>& out)
{
    std::ifstream file(path);
    if (!file)
        return false;
    std::string line;
    while (std::getline(file, line)) {
        Held held;
        if (!parseHeld(line, held))
            return false;
        out.push_back(held);
    }
    return true;
}

bool parsePlayer(const std::string& text, PlayerArgs& out)
{
    // The position in this table is the class number stored in playerClass, so the order can't be
    // changed freely. "Mage,100,200,12" gives class 2 at (100, 200) with 12 hp, and "2,100,200"
    // gives the same class.
    static const char* const names[] = { "knight", "rogue", "mage", "wildling", "ranger", "skeleton" };
    const std::vector<std::string> parts = splitCommas(text);
    if (parts.size() != 3 && parts.size() != 4)
        return false;
    std::string name = parts[0];
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    out.playerClass = -1;
    for (int i = 0; i < 6; ++i)
        if (name == names[i])
            out.playerClass = i;
    // The number is tried only when no name matched. Its limit of 5 and the loop's 6 both follow
    // the length of the table, so a new class means changing all three.
    if (out.playerClass < 0 && (!parseInt(parts[0], out.playerClass) || out.playerClass < 0 || out.playerClass > 5))
        return false;
    for (int i = 0; i < 2; ++i) {
        std::size_t used = 0;
        float value = 0.f;
        try {
            value = std::stof(parts[1 + i], &used);
        } catch (...) {
            return false;
        }
        // Applies the same rules as parseNumbers: the whole part must be read, the value finite
        // and within a million either way.
        if (used != parts[1 + i].size() || !std::isfinite(value) || std::fabs(value) > 1e6f)
            return false;
        (i == 0 ? out.x : out.y) = value;
    }
    if (parts.size() == 4) {
        float hp = 0.f;
        // The starting hp must be above zero. When it is left out, out.hp keeps its initial value.
        if (!parseNumbers({ parts[3] }, &hp) || hp <= 0.f)
            return false;
        out.hp = hp;
    }
    return true;
}

} // namespace

// The stream is a parameter so that the same text can go to the error stream, as usage does, or
// elsewhere.
void printUsage(std::ostream& out)
{
    // The text repeats limits and defaults held elsewhere as numbers, such as the swarm's 80 steps
    // (SWARM_ORDER_STEPS) and its 1 to 50 floaters. It has to be edited by hand when one of them
    // or an option of parseArguments changes.
    out << "usage: physics_sim --world rooms.json --room column,row,uid [--room ...] [--act N] [--steps N]\n"
        << "                   [--body x,y[,vx,vy[,width,height[,mass[,solid]]]] ...] [--trace] [--log]\n"
        << "                   [--player CLASS,x,y [--input FILE] [--weapon SCRIPT[,WEAPON]] ...] [--attacks FILE]\n"
        << "                   [--unit x,y,hp[,width,height] ...] [--projectile KIND,x,y,vx,vy[,damage[,team]] ...]\n"
        << "                   [--spell KIND,x,y[,left|right] [--spell-set key=value,...] ...]\n"
        << "                   [--scenario hurt|charges|combo|wand|hook]\n"
        << "                   [--monster KIND,x,y[,argument[,champion]] ...] [--object KIND,x,y[,argument] ...]\n"
        << "                   [--swarm x,y[,count] ...]\n"
        << "                   [--gold N] [--hard] [--date MM-DD]\n"
        << "                   [--hurt STEP,MONSTER_INDEX,DAMAGE ...] [--move STEP,MONSTER_INDEX,x,y ...]\n"
        << "       physics_sim --tiles picture.txt [--drowning] [--tower] [--hard] [same options]\n"
        << "--tower: the picture is a tower floor, cut into three rooms across (its width a multiple of 3), the "
           "middle one the shaft, flooded by the rising water.\n"
        << "       physics_sim --help\n"
        << "--date MM-DD: the day the run goes by (the start camp's winter feel), instead of TARNVEL_DATE or today.\n"
        << "On \"attack\" the tool calls Weapon::startSwing on the player's current weapon; the player's step "
           "swings it.\n"
        << "With --projectile the output is the flight, one JSON line per step, and one JSON line of results last.\n"
        << "--player CLASS,x,y,hp starts the player hurt. --spell-set keys, for the --spell before it: team=N, "
           "caster=P "
           "(the P-th --player), stage=N (before adding); damage=N, scale=F, timer=N, length=F, angle=F (radians), "
           "width=F, anchor=X:Y, count=N (after adding).\n"
        << "With --spell the output is one JSON line per step (spells, units, players) and one JSON line of results "
           "last.\n"
        << "--scenario hurt: after the steps the first --unit hits the first --player with a table of blows (a block "
           "meter of 70, 37 and 4, then a landed hit; reflect with a guard held 19 and 20 steps; mortal; Bulwark) and "
           "the output is one JSON object of the cases.\n"
        << "The attacker scenarios drive the first --player through its own controls and step, and print one JSON "
           "object:\n"
        << "--scenario charges: each skill (and Circle of Light) cast until empty, the steps between casts, a press "
           "on the empty skill, then a rest and a rest with 10 more INT.\n"
        << "--scenario combo: three-punch fist combos against the first --unit (Brawler, a pummel level, neither) "
           "and the lowest and highest damage bonus of the third punch over 24 tries.\n"
        << "--scenario wand: with Wand Channelling, a Lightning Wand held 108 and 109 steps and a Fire Wand held 120, "
           "and the projectiles each cast made.\n"
        << "--scenario hook: a Grappling Hook thrown up and forward, the step and link count at which it gives up "
           "and the step it is gone.\n"
        << "--monster KIND,x,y adds a creature made through the entity factory (KIND: its identifier, as Bat, "
           "Divebomber or Goblin, or its number; the argument goes to its make function, a champion level to "
           "setChampion); the level is lit and stepped with the level's own step; the output is one JSON line per "
           "step (monsters: kind, x, y, vx, vy, hp, dead, removed, team, target, state; players) and one JSON line "
           "of results last (monsters alive or dead, loot, goldTaken, experience, kills). --gold N: the party's "
           "gold at the start.\n"
        << "--hurt STEP,MONSTER_INDEX,DAMAGE: at the start of that step the creature of that index (0: the first "
           "--monster; the creatures the run makes follow the given ones) takes DAMAGE physical damage through its "
           "own hurt, dealt by the first --player; the step's "
           "line shows the blow (hurts) and the loot so far, a shopkeeper's state its hostility.\n"
        << "--move STEP,MONSTER_INDEX,x,y: at the start of that step the creature of that index is put with its "
           "top-left corner at x, y (a vine's box is its tip, and its leash draws it back).\n"
        << "With --monster, each --projectile is fired as the run starts (team 0, the players', unless a seventh "
           "value names another); a creature the run makes (a plant's head, a seed's vine) joins the monsters after "
           "the given ones; each step's line also has per player grabbed, swallowed, tileCollision, webbed and "
           "stunned, and "
           "projectilesMade and projectilesFlying (by kind name).\n"
        << "--object KIND,x,y[,argument] adds a world object made through the entity factory as --monster makes a "
           "creature (a trap, a platform, a spring), after the creatures; it runs in the creature run, with or "
           "without creatures, and each step's line and the results line list the objects (index, kind, x, y, vx, "
           "vy, hp, dead, removed).\n"
        << "--swarm x,y[,count] casts a floater swarm of the monsters' team centred at x, y (3 floaters unless a count "
           "from 1 to 50 is given), listed with the objects; its floaters join the monsters as they come out, and "
           "every 80 steps the swarm sends its next floater at the first --player, as the final boss orders them.\n"
        << "--hard plays the level as a hard-mode floor (a boss's hard-mode colours, parts and attacks, such as the "
           "plant boss's weight, which is listed with the objects).\n";
}

// Reports on the error stream, leaving standard output to the results. It returns 2 and doesn't
// end the process, so the caller decides when to stop.
int usage(const std::string& problem)
{
    std::cerr << "physics_sim: " << problem << "\n";
    printUsage(std::cerr);
    return 2;
}

// Returns true only when the options are valid both one by one and together. On false, problem
// says why and options is partly filled, so it shouldn't be run.
bool parseArguments(int argc, char** argv, Options& options, std::string& problem)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Switches without a value are matched first, and then a single test refuses any other
        // argument that stands last. The branches after that test can therefore read argv[++i]
        // without a check of their own.
        const bool hasValue = i + 1 < argc;
        if (arg == "--trace") {
            options.trace = true;
        } else if (arg == "--log") {
            options.log = true;
        } else if (arg == "--drowning") {
            options.drowning = true;
        } else if (arg == "--tower") {
            options.tower = true;
        } else if (arg == "--hard") {
            options.hard = true;
        } else if (!hasValue) {
            problem = "missing value after " + arg;
            return false;
        } else if (arg == "--world") {
            options.world = argv[++i];
        } else if (arg == "--tiles") {
            options.tiles = argv[++i];
        } else if (arg == "--player") {
            PlayerArgs player;
            // The parser stands first in the condition, so i has moved to the value by the time
            // the message uses argv[i]. The count limit comes second, which means a fifth player
            // is refused with the same message as a malformed one. The other counted lists below
            // work the same way.
            if (!parsePlayer(argv[++i], player) || options.players.size() >= 4) {
                problem = std::string("bad player ") + argv[i];
                return false;
            }
            options.players.push_back(player);
        } else if (arg == "--input") {
            // Only the path is kept here, since files are read after all options are known. Inputs
            // and weapons are matched to players by order, not by what stands next to them: the
            // first --input belongs to the first --player.
            options.inputs.push_back(argv[++i]);
        } else if (arg == "--weapon") {
            options.weapons.push_back(argv[++i]);
        } else if (arg == "--attacks") {
            options.attacks = argv[++i];
        } else if (arg == "--unit") {
            UnitArgs unit;
            if (!parseUnit(argv[++i], unit) || options.units.size() >= 64) {
                problem = std::string("bad unit ") + argv[i];
                return false;
            }
            options.units.push_back(unit);
        } else if (arg == "--projectile") {
            ProjectileArgs projectile;
            if (!parseProjectile(argv[++i], projectile) || options.projectiles.size() >= 256) {
                problem = std::string("bad projectile ") + argv[i];
                return false;
            }
            options.projectiles.push_back(projectile);
        } else if (arg == "--spell") {
            SpellArgs spell;
            if (!parseSpell(argv[++i], spell) || options.spells.size() >= 256) {
                problem = std::string("bad spell ") + argv[i];
                return false;
            }
            options.spells.push_back(spell);
        } else if (arg == "--spell-set") {
            ++i;
            // The settings go to the last spell read, and only players read so far count as
            // casters. For "--player A --spell S --spell-set caster=0 --player B" the player count
            // passed is 1.
            if (options.spells.empty()
                || !parseSpellSet(argv[i], options.spells.back(), static_cast<int>(options.players.size()))) {
                problem
                    = std::string("bad spell settings ") + argv[i] + " (after its --spell and its caster's --player)";
                return false;
            }
        } else if (arg == "--scenario") {
            options.scenario = argv[++i];
            // The hurt scenario isn't one of the fight scenarios of physics_sim_fight.h, so it is
            // named here and has its own check of needs after the loop.
            if (options.scenario != "hurt" && !physicssim::isFightScenario(options.scenario)) {
                problem = "unknown scenario " + options.scenario;
                return false;
            }
        } else if (arg == "--monster") {
            physicssim::MonsterArgs monster;
            if (!physicssim::parseMonster(argv[++i], monster) || options.monsters.size() >= 256) {
                problem = std::string("bad monster ") + argv[i];
                return false;
            }
            options.monsters.push_back(monster);
        } else if (arg == "--object") {
            physicssim::MonsterArgs object;
            if (!physicssim::parseObject(argv[++i], object) || options.objects.size() >= 256) {
                problem = std::string("bad object ") + argv[i];
                return false;
            }
            options.objects.push_back(object);
        } else if (arg == "--swarm") {
            physicssim::SwarmArgs swarm;
            if (!physicssim::parseSwarm(argv[++i], swarm) || options.swarms.size() >= 16) {
                problem = std::string("bad swarm ") + argv[i];
                return false;
            }
            options.swarms.push_back(swarm);
        } else if (arg == "--hurt") {
            physicssim::HurtArgs blow;
            if (!physicssim::parseHurt(argv[++i], blow) || options.hurts.size() >= 256) {
                problem = std::string("bad hurt ") + argv[i];
                return false;
            }
            options.hurts.push_back(blow);
        } else if (arg == "--move") {
            physicssim::MoveArgs move;
            if (!physicssim::parseMove(argv[++i], move) || options.moves.size() >= 256) {
                problem = std::string("bad move ") + argv[i];
                return false;
            }
            options.moves.push_back(move);
        } else if (arg == "--gold") {
            if (!parseInt(argv[++i], options.gold) || options.gold < 0 || options.gold > 100000000) {
                problem = "bad gold";
                return false;
            }
        } else if (arg == "--date") {
            Calendar::Date date;
            if (!Calendar::parse(argv[++i], date)) {
                problem = "bad date (MM-DD)";
                return false;
            }
            // The date takes effect at once and isn't stored in options. Of several dates the last
            // is pinned last, and a failure in a later option doesn't take the pin back.
            Calendar::pin(date);
        } else if (arg == "--act") {
            if (!parseInt(argv[++i], options.act) || options.act < 0 || options.act >= RoomDatabase::ACT_COUNT) {
                problem = "bad act";
                return false;
            }
        } else if (arg == "--steps") {
            if (!parseInt(argv[++i], options.steps) || options.steps < 0 || options.steps > 1000000) {
                problem = "bad step count";
                return false;
            }
        } else if (arg == "--room") {
            RoomChoice room;
            if (!parseRoom(argv[++i], room)) {
                problem = std::string("bad room ") + argv[i];
                return false;
            }
            options.rooms.push_back(room);
        } else if (arg == "--body") {
            BodyArgs body;
            if (!parseBody(argv[++i], body)) {
                problem = std::string("bad body ") + argv[i];
                return false;
            }
            options.bodies.push_back(body);
        } else {
            problem = "unknown argument " + arg;
            return false;
        }
    }
    // A tile picture is enough alone. Without one, both the world file and at least one room are
    // required, as neither is of use without the other.
    if (options.tiles.empty() && (options.world.empty() || options.rooms.empty())) {
        problem = "a tile picture, or a world file and at least one room, are needed";
        return false;
    }
    if (!options.spells.empty() && !options.projectiles.empty()) {
        problem = "projectiles and spells are run apart";
        return false;
    }
    if (options.scenario == "hurt"
        && (options.players.empty() || options.units.empty() || !options.spells.empty()
            || !options.projectiles.empty())) {
        problem = "the hurt scenario needs a player and a unit, and no projectiles or spells";
        return false;
    }
    if (physicssim::isFightScenario(options.scenario)) {
        // An empty string from fightScenarioNeeds means that the counts of players and units
        // suffice. The result goes straight into problem, so the next test adds its own complaint
        // only when there is none yet.
        problem = physicssim::fightScenarioNeeds(options.scenario, options.players.size(), options.units.size());
        if (problem.empty() && (!options.spells.empty() || !options.projectiles.empty()))
            problem = "the " + options.scenario + " scenario runs without projectiles or spells";
        if (!problem.empty())
            return false;
    }
    // Any creature, object or swarm calls for the creature run. Projectiles are left out of this
    // test because that run fires them as its shots.
    if ((!options.monsters.empty() || !options.objects.empty() || !options.swarms.empty())
        && (!options.spells.empty() || !options.scenario.empty())) {
        problem = "creatures run apart from spells and scenarios";
        return false;
    }
    // This waits until the loop is done because a --monster or --object may follow the
    // --projectile it belongs with. A shot of team 1 with neither of them is refused, while team 0
    // passes.
    for (const ProjectileArgs& shot : options.projectiles) {
        if (shot.team != 0 && options.monsters.empty() && options.objects.empty()) {
            problem = "a projectile of another team than the players' flies only in the creature run";
            return false;
        }
    }
    for (const physicssim::MoveArgs& move : options.moves) {
        // Steps count from 1 and creatures from 0. With two monsters and 100 steps, index 1 at
        // step 100 passes, while index 2 or step 101 is refused. Only creatures given on the
        // command line can be moved, in contrast to the blows below.
        if (static_cast<std::size_t>(move.monster) >= options.monsters.size() || move.step > options.steps) {
            problem = "bad move " + std::to_string(move.step) + "," + std::to_string(move.monster)
                + " (a move needs a --monster of its index and a step within --steps)";
            return false;
        }
    }
    for (const physicssim::HurtArgs& blow : options.hurts) {
        // A creature the run makes (a boss's part) may be struck too: its index is looked for when the blow falls.
        if (options.players.empty() || options.monsters.empty() || blow.step > options.steps) {
            problem = "bad hurt " + std::to_string(blow.step) + "," + std::to_string(blow.monster) + ","
                + std::to_string(blow.damage) + " (a blow needs a --player to deal it, a --monster of its index and "
                + "a step within --steps)";
            return false;
        }
    }
    // Fewer inputs than players is fine, and the later players then get none. More would make the
    // loop below index past the end of players, so this check has to come before it.
    if (options.inputs.size() > options.players.size()) {
        problem = "an input file without its player";
        return false;
    }
    // Files are opened only now, so contradictory options are reported before any input is read.
    for (std::size_t i = 0; i < options.inputs.size(); ++i) {
        if (!readInput(options.inputs[i], options.players[i].input)) {
            problem = "unreadable input " + options.inputs[i];
            return false;
        }
    }
    // The same pairing by order holds for weapons, and again the count check protects the index
    // into players below.
    if (options.weapons.size() > options.players.size()) {
        problem = "a weapon without its player";
        return false;
    }
    for (std::size_t i = 0; i < options.weapons.size(); ++i) {
        // The weapon text is first parsed here, so a malformed --weapon is reported only after the
        // checks above and the input files have passed.
        if (!parseWeapon(options.weapons[i], options.players[i])) {
            problem = "bad weapon " + options.weapons[i];
            return false;
        }
    }
    return true;
}

} // namespace physicssim
