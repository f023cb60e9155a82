#include "base/StaticTables.h"

const sf::Color GUI_HIGHLIGHT_COLOR(90, 255, 255, 255);
const sf::Color GUI_DIMMED_COLOR(100, 100, 100, 255);

namespace {

// Entity type numbers of the monsters named below (the string id of each type in its comment).
enum MonsterTypeNumber : int {
    GOBLIN = 9, // "Goblin"
    BAT = 10, // "Bat"
    LURKER = 11, // "Lurker"
    SLIME = 12, // "Slime"
    MIMIC = 13, // "Mimic"
    DIVEBOMBER = 14, // "Divebomber"
    CRAWLER = 15, // "Crawler"
    PIRANHA = 16, // "Piranha"
    MINNOW = 17, // "Minnow"
    RAT = 18, // "Rat"
    SPIDER = 19, // "Spider"
    SPRIGGAN = 20, // "Spriggan"
    WISP = 21, // "Wisp"
    GOLEM = 22, // "Golem"
    HARPY = 23, // "Harpy"
    THIEF = 24, // "Thief"
    MANEATING_PLANT = 25, // "ManeatingPlant"
    CULTIST = 26, // "Cultist"
    HAND = 27, // "Hand"
    DEMON_DOG = 28, // "DemonDog"
    DEMON_ARMOR = 29, // "DemonArmor"
    POLTERGEIST = 30, // "Poltergeist"
    ZOMBIE = 31, // "Zombie"
    GHOST = 32, // "Ghost"
    SUMMONED_BONES = 33, // "SummonedBones"
    ELEMENTAL_MAGE = 34, // "ElementalMage"
    HOPPER = 35, // "Hopper"
    SWOOPER = 36, // "Swooper"
    JUGGERNAUT = 37, // "Juggernaut"
    BROODLING = 38, // "Broodling"
    BEHEMOTH_HAND = 39, // "BehemothHand"
    FISH_MAN = 40, // "FishMan"
    IMP = 41, // "Imp"
    TORTOISE = 42, // "Tortoise"
    TIKI_MAN = 43, // "TikiMan"
    HALLOWEEN_MONSTER = 44, // "HalloweenMonster"
    MINI_MECH = 45, // "MiniMech"
    FLYING_MECH = 46, // "FlyingMech"
    MECH_GRUNT = 47, // "MechGrunt"
    FLOATER = 48, // "Floater"
    BOSS_GOBLIN = 49, // "BossGoblin"
    BOSS_DRAGON = 50, // "BossDragon"
    BOSS_WORM = 51, // "BossWorm"
    BOSS_WISP = 52, // "BossWisp"
    BOSS_SPRIGGAN = 53, // "BossSpriggan"
    // 54 "BossSprigganWeight" is a boss part without a spawn weight.
    BOSS_GOLEM = 55, // "BossGolem"
    BOSS_EVIL_MAGE = 56, // "BossEvilMage"
    BOSS_NECROMANCER = 57, // "BossNecromancer"
    BOSS_ABOMINATION = 58, // "BossAbomination"
    BOSS_ZOMBIE_DRAGON = 59, // "BossZombieDragon"
    BOSS_TOWER_SERPENT = 60, // "BossTowerSerpent"
    BOSS_BROOD_DEMON = 61, // "BossBroodDemon"
    BOSS_BEHEMOTH = 62, // "BossBehemoth"
    BOSS_SHADOW_KNIGHT = 63, // "BossShadowKnight"
    BOSS_CHIMERA = 64, // "BossChimera"
    BOSS_CHIMERA_TAIL = 65, // "BossChimeraTail"
    BOSS_MECH = 66, // "BossMech"
    FINAL_BOSS = 67, // "FinalBoss"
};

// Kinds of spawn place, as the level's refill names them.
enum SpawnPlace : std::uint8_t { GROUND = 0, SOLID_GROUND = 1, CEILING = 2, WATER = 3, AIR = 4, ANYWHERE = 5 };

} // namespace

const std::map<int, float>& monsterSpawnWeights()
{
    static const std::map<int, float> weights = {
        { JUGGERNAUT, 2.5f },
        { SPIDER, 2.0f },
        { GOLEM, 2.0f },
        { MANEATING_PLANT, 2.0f },
        { HAND, 2.0f },
        { FISH_MAN, 2.0f },
        { IMP, 2.0f },
        { HARPY, 1.5f },
        { CULTIST, 1.5f },
        { TORTOISE, 1.5f },
        { MECH_GRUNT, 1.5f },
        { ELEMENTAL_MAGE, 1.1f },
        { GOBLIN, 1.0f },
        { BAT, 1.0f },
        { LURKER, 1.0f },
        { SLIME, 1.0f },
        { DIVEBOMBER, 1.0f },
        { SPRIGGAN, 1.0f },
        { WISP, 1.0f },
        { ZOMBIE, 1.0f },
        { GHOST, 1.0f },
        { TIKI_MAN, 1.0f },
        { MINI_MECH, 1.0f },
        { SWOOPER, 0.75f },
        { FLYING_MECH, 0.75f },
        { HOPPER, 0.6f },
        { PIRANHA, 0.5f },
        { MINNOW, 1.0f / 6.0f }, // six minnows make one budget unit
        // Creatures that only appear as placed, summoned or part of something else, and every boss:
        // they never use up a room's budget.
        { MIMIC, 0.0f },
        { CRAWLER, 0.0f },
        { RAT, 0.0f },
        { THIEF, 0.0f },
        { DEMON_DOG, 0.0f },
        { DEMON_ARMOR, 0.0f },
        { POLTERGEIST, 0.0f },
        { SUMMONED_BONES, 0.0f },
        { BROODLING, 0.0f },
        { BEHEMOTH_HAND, 0.0f },
        { HALLOWEEN_MONSTER, 0.0f },
        { FLOATER, 0.0f },
        { BOSS_GOBLIN, 0.0f },
        { BOSS_DRAGON, 0.0f },
        { BOSS_WORM, 0.0f },
        { BOSS_WISP, 0.0f },
        { BOSS_SPRIGGAN, 0.0f },
        { BOSS_GOLEM, 0.0f },
        { BOSS_EVIL_MAGE, 0.0f },
        { BOSS_NECROMANCER, 0.0f },
        { BOSS_ABOMINATION, 0.0f },
        { BOSS_ZOMBIE_DRAGON, 0.0f },
        { BOSS_TOWER_SERPENT, 0.0f },
        { BOSS_BROOD_DEMON, 0.0f },
        { BOSS_BEHEMOTH, 0.0f },
        { BOSS_SHADOW_KNIGHT, 0.0f },
        { BOSS_CHIMERA, 0.0f },
        { BOSS_CHIMERA_TAIL, 0.0f },
        { BOSS_MECH, 0.0f },
        { FINAL_BOSS, 0.0f },
    };
    return weights;
}

const std::map<int, std::vector<std::uint8_t>>& monsterSpawnLocationKinds()
{
    static const std::map<int, std::vector<std::uint8_t>> kinds = {
        { GOBLIN, { GROUND } },
        { SLIME, { GROUND } },
        { SPIDER, { GROUND } },
        { SPRIGGAN, { GROUND } },
        { GOLEM, { GROUND } },
        { MANEATING_PLANT, { GROUND } },
        { HAND, { GROUND } },
        { ZOMBIE, { GROUND } },
        { ELEMENTAL_MAGE, { GROUND } },
        { HOPPER, { GROUND } },
        { JUGGERNAUT, { GROUND } },
        { TORTOISE, { GROUND } },
        { TIKI_MAN, { GROUND } },
        { MINI_MECH, { GROUND } },
        { MECH_GRUNT, { GROUND } },
        { LURKER, { SOLID_GROUND } },
        { BAT, { CEILING } },
        { DIVEBOMBER, { CEILING } },
        { PIRANHA, { WATER } },
        { MINNOW, { WATER } },
        { HARPY, { AIR } },
        { CULTIST, { AIR } },
        { SWOOPER, { AIR } },
        { IMP, { AIR } },
        { FLYING_MECH, { AIR } },
        { WISP, { ANYWHERE } },
        { GHOST, { ANYWHERE } },
        { FISH_MAN, { GROUND, WATER } },
    };
    return kinds;
}

const std::map<int, std::vector<int>>& monsterRespawnPools()
{
    // Keyed by area: 0 to 3 the main acts, 4 to 7 the branches (in the order of the `Act` values).
    static const std::map<int, std::vector<int>> pools = {
        { 0, { BAT, DIVEBOMBER, PIRANHA, SLIME, GOBLIN, LURKER } },
        { 1, { GOLEM, SPRIGGAN, WISP, HARPY, SPIDER, MANEATING_PLANT } },
        { 2, { ZOMBIE, GHOST, HAND } },
        { 3, { ELEMENTAL_MAGE, SWOOPER, HOPPER, JUGGERNAUT } },
        { 4, { BAT, CULTIST } },
        { 5, { IMP, FISH_MAN } },
        { 6, { TIKI_MAN, TORTOISE } },
        { 7, { MINI_MECH, MECH_GRUNT, FLYING_MECH } },
    };
    return pools;
}

const std::map<int, std::uint8_t>& monsterMinimumActFloors()
{
    static const std::map<int, std::uint8_t> floors = {
        { DIVEBOMBER, 1 },
        { HARPY, 1 },
        { GHOST, 1 },
        { JUGGERNAUT, 1 },
    };
    return floors;
}
