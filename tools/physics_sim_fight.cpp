// The attacker scenarios of physics_sim: skill charges and cool-downs, the fist combo, a channelled wand's casts
// and a grappling hook's flight. The first player is driven through its own control operations and the level's
// entity pass steps everything, as a game step does; nothing of the fighting is worked out here.

#include "physics_sim_fight.h"

#include "base/Random.h"
#include "combat/AttackScriptDatabase.h"
#include "combat/Grapple.h"
#include "combat/Projectile.h"
#include "combat/Skill.h"
#include "combat/Weapon.h"
#include "entity/EntityHandler.h"
#include "entity/Monster.h"
#include "entity/bvhTree.h"
#include "items/Item.h"
#include "level/Level.h"
#include "player/Player.h"

#include <rapidjson/ostreamwrapper.h>
#include <rapidjson/prettywriter.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace physicssim {

namespace {

using JsonWriter = rapidjson::PrettyWriter<rapidjson::OStreamWrapper>;

constexpr std::int32_t STAT_INT = 5;
constexpr std::int32_t LIGHTNING_WAND = 68;
constexpr std::int32_t FIRE_WAND = 69;
constexpr std::int32_t GRAPPLING_HOOK = 212;

// Bounds that keep a scenario finite whatever the player's state does.
constexpr int MOST_CASTS = 200;
// A skill without a charge limit is cast this many times.
constexpr int UNLIMITED_CASTS = 3;
constexpr int MOST_WAIT_STEPS = 2000;
constexpr int MOST_HOOK_STEPS = 600;

// The buttons of the fight controls held in one step.
struct Buttons {
    bool up = false;
    bool down = false;
    bool melee = false;
    bool range = false;
    bool skill = false;
};

// One step of the input pass for a player, in the order the game's input routing calls the control operations:
// the step's start, the direction latches, then melee, range and skill by their press, hold and release.
void control(Player& p, const Buttons& now, const Buttons& before)
{
    p.beginControlStep();
    p.prevWeaponCycleLatch = p.weaponCycleLatch;
    p.weaponCycleLatch = false;
    p.movedThisStep = false;
    if (p.controlsLocked || p.isArrivalPending || p.isEnteringExit || p.actionsLocked)
        return;
    p.heldUp = now.up;
    p.heldDown = !now.up && now.down;
    if (!p.frozen)
        p.heldWalk = false;
    p.heldLeft = false;
    p.heldRight = false;
    p.heldInteract = false;
    p.heldJump = false;
    if (p.heldUp)
        p.upHeld();
    else if (p.heldDown)
        p.downHeld();
    if (now.melee && !before.melee)
        p.meleePress();
    else if (!now.melee && before.melee)
        p.meleeRelease();
    if (now.range && !before.range)
        p.rangeAttack();
    else if (!now.range && before.range)
        p.stopAttack();
    if (now.skill && !before.skill)
        p.cast();
    else if (now.skill)
        p.holdCast();
    else if (before.skill)
        p.stopAttack();
}

// The run of a scenario: whole game steps with the first player's buttons, and the entities each step made.
class Fight {
public:
    Fight(Level& level, EntityList& entities, const std::vector<std::shared_ptr<Player>>& players,
        const std::vector<std::shared_ptr<Monster>>& units)
        : level(level)
        , entities(entities)
        , players(players)
        , units(units)
    {
        forgetMade();
    }

    Player& player() const { return *players.front(); }
    int steps() const { return stepCount; }
    const Buttons& held() const { return before; }

    // One game step: the first player's controls with the buttons (the others hold nothing), the entity pass.
    void step(const Buttons& buttons)
    {
        control(player(), buttons, before);
        before = buttons;
        for (std::size_t i = 1; i < players.size(); ++i)
            control(*players[i], Buttons(), Buttons());
        EntityHandler::step(entities, tree, false);
        noteMade();
        EntityHandler::collide(entities, tree, {}, false);
        noteMade();
        ++stepCount;
    }

    // Steps with nothing held until the first player may attack and cast again (at most MOST_WAIT_STEPS).
    void settle()
    {
        step(Buttons());
        for (int i = 0; i < MOST_WAIT_STEPS && busy(); ++i)
            step(Buttons());
        step(Buttons());
    }

    // Whether the first player is in the middle of an attack or a cast.
    bool busy() const
    {
        const Player& p = player();
        return p.isAttacking || p.isCasting || p.castCooldown > 0 || (p.currentWeapon && p.currentWeapon->attacking);
    }

    // From now on, only entities added after this call count as made.
    void forgetMade()
    {
        known.clear();
        known.insert(entities.begin(), entities.end());
        made.clear();
    }

    // The projectiles made since forgetMade, counted by kind name.
    std::map<std::string, int> projectilesMade() const
    {
        std::map<std::string, int> counts;
        for (const auto& entity : made)
            if (entity->type == EntityType::PROJECTILE)
                ++counts[Projectile::getTypeName(static_cast<const Projectile&>(*entity).projectileType)];
        return counts;
    }

    // Makes an item of the kind at the first player and adds it to the level, as a drop would.
    std::shared_ptr<Item> makeItem(std::int32_t itemType)
    {
        auto item = std::make_shared<Item>(&level, player().x, player().y, itemType, 1);
        std::shared_ptr<Entity> added = item;
        level.addEntity(added);
        return item;
    }

    Level& level;
    EntityList& entities;
    const std::vector<std::shared_ptr<Player>>& players;
    const std::vector<std::shared_ptr<Monster>>& units;

private:
    void noteMade()
    {
        for (const auto& entity : entities)
            if (entity && known.insert(entity).second)
                made.push_back(entity);
    }

    bvhTree tree;
    Buttons before;
    int stepCount = 0;
    std::set<std::shared_ptr<Entity>> known;
    std::vector<std::shared_ptr<Entity>> made;
};

void writeIntArray(JsonWriter& json, const char* key, const std::vector<int>& values)
{
    json.Key(key);
    json.StartArray();
    for (const int value : values)
        json.Int(value);
    json.EndArray();
}

void writeCounts(JsonWriter& json, const char* key, const std::map<std::string, int>& counts)
{
    json.Key(key);
    json.StartObject();
    for (const auto& [name, count] : counts) {
        json.Key(name.c_str());
        json.Int(count);
    }
    json.EndObject();
}

// ---- charges ----

// What casting one skill until it is empty showed.
struct SkillRun {
    std::string name;
    int type = 0;
    int tier = 0;
    int startCharges = 0;
    bool unlimited = false; // no charge limit: cast UNLIMITED_CASTS times
    int cooldown = 0; // the adjusted cool-down a counted cast starts
    std::vector<int> chargesAfter; // the charges left after each counted cast
    std::vector<int> readySteps; // steps from one counted cast to the next
    bool lastPressCast = false; // the press after the casts (with no charge left, when limited) cast
    int restedCharges = 0;
    int raisedCharges = 0;
};

// Presses the skill button whenever the selected skill may be cast, holds a charged cast until it is full and
// lets go, until the skill has no charge left (a skill without a limit: UNLIMITED_CASTS times); then, once it
// would be ready again, one more press.
SkillRun castUntilEmpty(Fight& fight, Skill& skill)
{
    Player& p = fight.player();
    SkillRun run;
    run.name = skill.name;
    run.type = skill.type;
    run.tier = skill.tier;
    run.startCharges = skill.charges;
    run.cooldown = p.getAdjustedCooldownTime(&skill);
    run.unlimited = skill.maxCharges == -1;
    const int mostCasts = run.unlimited ? UNLIMITED_CASTS : MOST_CASTS;
    int lastCast = -1;
    int waited = 0;
    while ((run.unlimited || skill.charges > 0) && static_cast<int>(run.chargesAfter.size()) < mostCasts
        && waited < MOST_WAIT_STEPS) {
        Buttons buttons;
        if (p.isCasting)
            buttons.skill = p.castTimer < p.getAdjustedFullChargeTime(&skill);
        else
            buttons.skill = !fight.held().skill && skill.cooldownLeft == 0 && p.castCooldown <= 0;
        const int chargesBefore = skill.charges;
        const int cooldownBefore = skill.cooldownLeft;
        fight.step(buttons);
        ++waited;
        if (skill.charges < chargesBefore || skill.cooldownLeft > cooldownBefore) {
            run.chargesAfter.push_back(skill.charges);
            if (lastCast >= 0)
                run.readySteps.push_back(fight.steps() - lastCast);
            lastCast = fight.steps();
            waited = 0;
        }
    }
    // The empty skill: wait until it would be ready, then press once.
    for (int i = 0; i < MOST_WAIT_STEPS && (skill.cooldownLeft > 0 || fight.busy()); ++i)
        fight.step(Buttons());
    fight.step(Buttons());
    Buttons press;
    press.skill = true;
    fight.step(press);
    run.lastPressCast = p.isCasting || p.castCooldown > 0 || skill.cooldownLeft > 0;
    fight.settle();
    return run;
}

void runCharges(Fight& fight, JsonWriter& json)
{
    Player& p = fight.player();
    // The skills' names in the language of the run.
    Skill::initSkillStringIdentifiers();
    const bool knowsCircle = std::any_of(p.skills.begin(), p.skills.end(),
        [](const std::unique_ptr<Skill>& s) { return s && s->type == Skill::CIRCLE_OF_LIGHT; });
    // Circle of Light, learned as a spell book teaches it.
    if (!knowsCircle)
        p.addSkill(std::make_unique<Skill>(Skill::CIRCLE_OF_LIGHT), false);
    for (const auto& skill : p.skills)
        if (skill)
            skill->refreshTexts();

    const int intelligence = p.getStat(STAT_INT);
    std::vector<SkillRun> runs;
    std::vector<Skill*> cast;
    fight.settle();
    for (std::size_t i = 0; i < p.skills.size(); ++i) {
        Skill* skill = p.skills[i].get();
        if (skill == nullptr || !skill->valid)
            continue;
        p.selectSkill(static_cast<std::uint32_t>(i), false);
        runs.push_back(castUntilEmpty(fight, *skill));
        cast.push_back(skill);
    }
    // A rest refills every skill; then the same rest with ten more INT.
    p.refreshAllSkills();
    for (std::size_t i = 0; i < runs.size(); ++i)
        runs[i].restedCharges = cast[i]->charges;
    p.baseStats.resize(7, 0);
    p.baseStats[STAT_INT] += 10;
    p.updateStats(false, false);
    p.refreshAllSkills();
    for (std::size_t i = 0; i < runs.size(); ++i)
        runs[i].raisedCharges = cast[i]->charges;

    json.Key("intelligence");
    json.Int(intelligence);
    json.Key("raisedIntelligence");
    json.Int(p.getStat(STAT_INT));
    json.Key("skills");
    json.StartArray();
    for (const SkillRun& run : runs) {
        json.StartObject();
        json.Key("name");
        json.String(run.name.c_str());
        json.Key("type");
        json.Int(run.type);
        json.Key("tier");
        json.Int(run.tier);
        json.Key("startCharges");
        json.Int(run.startCharges);
        json.Key("casts");
        json.Int(static_cast<int>(run.chargesAfter.size()));
        writeIntArray(json, "chargesAfter", run.chargesAfter);
        json.Key("cooldown");
        json.Int(run.cooldown);
        writeIntArray(json, "readySteps", run.readySteps);
        json.Key("unlimited");
        json.Bool(run.unlimited);
        json.Key("lastPressCast");
        json.Bool(run.lastPressCast);
        json.Key("restedCharges");
        json.Int(run.restedCharges);
        json.Key("raisedCharges");
        json.Int(run.raisedCharges);
        json.EndObject();
    }
    json.EndArray();
}

// ---- combo ----

enum class Punch { UP, DOWN, STAB };

const char* punchName(Punch punch)
{
    return punch == Punch::UP ? "up" : punch == Punch::DOWN ? "down" : "stab";
}

struct ComboCase {
    const char* name;
    bool brawler;
    int pummelLevel;
    std::vector<Punch> punches;
};

// Tries of each combo, each with its own seed: the bonus goes to the maximum damage as half of it plus a random
// share of the rest, so the lowest and highest over the tries show the bonus.
constexpr std::uint32_t COMBO_TRIES = 24;

// Puts the unit back on the floor just in front of the player, unhurt and at rest.
void placeInFront(const Player& p, Monster& unit)
{
    unit.x = p.facingLeft ? p.x - unit.width : p.x + p.width;
    unit.y = p.y + p.height - unit.height;
    unit.vx = 0.f;
    unit.vy = 0.f;
    unit.hp = unit.maxHp;
}

void runCombo(Fight& fight, JsonWriter& json)
{
    Player& p = fight.player();
    Monster& unit = *fight.units.front();
    const ComboCase cases[] = {
        { "Brawler: up, down, up", true, 0, { Punch::UP, Punch::DOWN, Punch::UP } },
        { "Brawler: up, down, stab", true, 0, { Punch::UP, Punch::DOWN, Punch::STAB } },
        { "a pummel level: stab, stab, stab", false, 1, { Punch::STAB, Punch::STAB, Punch::STAB } },
        { "neither: up, down, up", false, 0, { Punch::UP, Punch::DOWN, Punch::UP } },
    };
    const int brawlerBefore = p.perks.fistDirectionChange;
    const int pummelBefore = p.perks.pummelLevel;
    // Bare hands: a weapon in hand is put away by cycling the melee weapons, as swap with melee does.
    for (std::size_t i = 0; i < p.inventory.meleeWeapons.size() && p.inventory.getMeleeWeaponItem(); ++i)
        p.inventory.cycleMeleeWeapon();
    json.Key("bareHands");
    json.Bool(p.inventory.getMeleeWeaponItem() == nullptr);
    json.Key("tries");
    json.Int(static_cast<int>(COMBO_TRIES));
    json.Key("cases");
    json.StartArray();
    for (const ComboCase& c : cases) {
        int lowest = INT_MAX;
        int highest = INT_MIN;
        int fewestHits = INT_MAX;
        std::vector<std::string> scripts;
        int comboLength = 0;
        for (std::uint32_t seed = 1; seed <= COMBO_TRIES; ++seed) {
            fight.settle();
            seedRandom(seed);
            p.perks.fistDirectionChange = c.brawler ? 1 : 0;
            p.perks.pummelLevel = c.pummelLevel;
            p.perks.pummelPower = 0.f;
            p.comboHashes.clear();
            int hits = 0;
            int bonus = 0;
            std::vector<std::string> swung;
            for (const Punch punch : c.punches) {
                placeInFront(p, unit);
                Buttons press;
                press.up = punch == Punch::UP;
                press.down = punch == Punch::DOWN;
                press.melee = true;
                fight.step(press);
                const Weapon* weapon = p.currentWeapon.get();
                bonus = weapon != nullptr ? weapon->bonusDamageMax : 0;
                swung.push_back(weapon != nullptr ? weapon->getAttackScriptName() : std::string());
                for (int i = 0; i < MOST_WAIT_STEPS && p.isAttacking; ++i)
                    fight.step(Buttons());
                hits += unit.hp < unit.maxHp ? 1 : 0;
                fight.settle();
            }
            if (seed == 1) {
                scripts = swung;
                comboLength = static_cast<int>(p.comboHashes.size());
            }
            lowest = std::min(lowest, bonus);
            highest = std::max(highest, bonus);
            fewestHits = std::min(fewestHits, hits);
        }
        json.StartObject();
        json.Key("name");
        json.String(c.name);
        json.Key("brawler");
        json.Bool(c.brawler);
        json.Key("pummelLevel");
        json.Int(c.pummelLevel);
        json.Key("punches");
        json.StartArray();
        for (const Punch punch : c.punches)
            json.String(punchName(punch));
        json.EndArray();
        json.Key("scripts");
        json.StartArray();
        for (const std::string& script : scripts)
            json.String(script.c_str());
        json.EndArray();
        json.Key("combo");
        json.Int(comboLength);
        json.Key("hits");
        json.Int(fewestHits);
        json.Key("bonusLow");
        json.Int(lowest);
        json.Key("bonusHigh");
        json.Int(highest);
        json.EndObject();
    }
    json.EndArray();
    p.perks.fistDirectionChange = brawlerBefore;
    p.perks.pummelLevel = pummelBefore;
}

// ---- wand ----

struct WandCase {
    const char* name;
    std::int32_t itemType;
    int heldSteps;
};

void runWand(Fight& fight, JsonWriter& json)
{
    Player& p = fight.player();
    const WandCase cases[] = {
        { "Lightning Wand", LIGHTNING_WAND, 108 },
        { "Lightning Wand", LIGHTNING_WAND, 109 },
        { "Fire Wand", FIRE_WAND, 120 },
    };
    // "Wand Channelling": a wand swing waits in its wind-up while the button is held.
    p.perks.wandChannelling = std::max(p.perks.wandChannelling, 1);
    json.Key("cases");
    json.StartArray();
    for (const WandCase& c : cases) {
        fight.settle();
        // A new wand picked up and wielded, as from the floor.
        const std::shared_ptr<Item> wand = fight.makeItem(c.itemType);
        const bool taken = p.inventory.pickUp(wand, true, false) && p.inventory.equipMeleeWeapon(wand, true);
        const int chargesBefore = wand->charges;
        fight.forgetMade();
        Buttons hold;
        hold.melee = true;
        int chargeSteps = 0;
        for (int i = 0; i < c.heldSteps; ++i) {
            fight.step(hold);
            if (p.currentWeapon && p.currentWeapon->attacking)
                chargeSteps = p.currentWeapon->chargeTicks;
        }
        fight.step(Buttons());
        for (int i = 0; i < MOST_WAIT_STEPS && p.isAttacking; ++i)
            fight.step(Buttons());
        fight.step(Buttons());

        json.StartObject();
        json.Key("wand");
        json.String(c.name);
        json.Key("taken");
        json.Bool(taken);
        json.Key("heldSteps");
        json.Int(c.heldSteps);
        json.Key("chargeSteps");
        json.Int(chargeSteps);
        json.Key("chargesBefore");
        json.Int(chargesBefore);
        json.Key("chargesAfter");
        json.Int(wand->charges);
        writeCounts(json, "made", fight.projectilesMade());
        json.EndObject();
    }
    json.EndArray();
}

// ---- hook ----

void runHook(Fight& fight, JsonWriter& json)
{
    Player& p = fight.player();
    const std::shared_ptr<Item> hookItem = fight.makeItem(GRAPPLING_HOOK);
    const bool carried = p.inventory.pickUp(hookItem, true, false) && p.hasGrapplingHook;
    fight.settle();
    const float startY = p.getCenterY();
    Buttons throwUp;
    throwUp.up = true;
    throwUp.range = true;
    fight.step(throwUp);
    const std::shared_ptr<Grapple> hook = p.grapple;
    const int throwStep = fight.steps();

    int gaveUpStep = -1;
    int linksAtGiveUp = 0;
    float riseAtGiveUp = 0.f;
    int mostLinks = 0;
    bool attached = false;
    int endStep = -1;
    // The links after the throw's step and after each step the hook started in flight.
    std::vector<int> flightLinks;
    if (hook)
        flightLinks.push_back(static_cast<int>(hook->links.size()));
    if (hook) {
        for (int i = 0; i < MOST_HOOK_STEPS && endStep < 0; ++i) {
            const bool wasFlying = hook->flying;
            fight.step(Buttons());
            const int links = static_cast<int>(hook->links.size());
            if (wasFlying)
                flightLinks.push_back(links);
            mostLinks = std::max(mostLinks, links);
            attached = attached || hook->attached;
            if (gaveUpStep < 0 && hook->retracting) {
                gaveUpStep = fight.steps();
                linksAtGiveUp = links;
                riseAtGiveUp = startY - hook->getCenterY();
            }
            if (hook->dead || p.grapple != hook)
                endStep = fight.steps();
        }
    }

    json.Key("carried");
    json.Bool(carried);
    json.Key("thrown");
    json.Bool(hook != nullptr);
    json.Key("throwStep");
    json.Int(throwStep);
    json.Key("maxLength");
    json.Double(hook ? hook->maxLength : 0.f);
    json.Key("linkSpacing");
    json.Double(hook ? hook->linkSpacing : 0.f);
    json.Key("gaveUpStep");
    json.Int(gaveUpStep);
    json.Key("linksAtGiveUp");
    json.Int(linksAtGiveUp);
    json.Key("riseAtGiveUp");
    json.Double(riseAtGiveUp);
    writeIntArray(json, "flightLinks", flightLinks);
    json.Key("mostLinks");
    json.Int(mostLinks);
    json.Key("attached");
    json.Bool(attached);
    json.Key("endStep");
    json.Int(endStep);
}

} // namespace

bool isFightScenario(const std::string& name)
{
    return name == "charges" || name == "combo" || name == "wand" || name == "hook";
}

std::string fightScenarioNeeds(const std::string& name, std::size_t players, std::size_t units)
{
    if (players == 0)
        return "the " + name + " scenario needs a player";
    if (name == "combo" && units == 0)
        return "the combo scenario needs a unit to punch";
    return std::string();
}

std::string fightScenarioScripts(const std::string& name)
{
    std::vector<const char*> scripts;
    std::vector<const char*> weapons;
    if (name == "combo") {
        scripts = { "player-stab", "player-cqc-up", "player-cqc-down" };
        weapons = { "unarmed" };
    } else if (name == "wand") {
        scripts = { "player-swing" };
        weapons = { "wand-lightning", "wand-fire" };
    }
    for (const char* script : scripts)
        if (!AttackScriptDatabase::attackScriptExists(script))
            return std::string("the ") + name + " scenario needs the attack script " + script;
    for (const char* weapon : weapons)
        if (!AttackScriptDatabase::weaponExists(weapon))
            return std::string("the ") + name + " scenario needs the weapon " + weapon;
    return std::string();
}

void runFightScenario(const std::string& name, Level& level, EntityList& entities,
    const std::vector<std::shared_ptr<Player>>& players, const std::vector<std::shared_ptr<Monster>>& units,
    std::ostream& out)
{
    Fight fight(level, entities, players, units);
    rapidjson::OStreamWrapper stream(out);
    JsonWriter json(stream);
    json.StartObject();
    json.Key("scenario");
    json.String(name.c_str());
    if (name == "charges")
        runCharges(fight, json);
    else if (name == "combo")
        runCombo(fight, json);
    else if (name == "wand")
        runWand(fight, json);
    else if (name == "hook")
        runHook(fight, json);
    json.Key("steps");
    json.Int(fight.steps());
    json.EndObject();
    out << "\n";
}

} // namespace physicssim
