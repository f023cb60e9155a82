#include "monsters/MonsterKinds.h"

#include "base/Random.h"
#include "bosses/BehemothHand.h"
#include "character/PetDog.h"
#include "entity/EntityFactory.h"
#include "level/Level.h"
#include "monsters/Bat.h"
#include "monsters/Broodling.h"
#include "monsters/Chicken.h"
#include "monsters/Crawler.h"
#include "monsters/Cultist.h"
#include "monsters/DemonArmor.h"
#include "monsters/DemonDog.h"
#include "monsters/DiveBomber.h"
#include "monsters/ElementalMage.h"
#include "monsters/FishMan.h"
#include "monsters/Fleaman.h"
#include "monsters/FlyingMech.h"
#include "monsters/Floater.h"
#include "monsters/Ghost.h"
#include "monsters/Goblin.h"
#include "monsters/Golem.h"
#include "monsters/HalloweenMonster.h"
#include "monsters/Hand.h"
#include "monsters/Harpy.h"
#include "monsters/Imp.h"
#include "monsters/Juggernaut.h"
#include "monsters/Lurker.h"
#include "monsters/ManEatingPlant.h"
#include "monsters/MechGrunt.h"
#include "monsters/Mimic.h"
#include "monsters/MiniMech.h"
#include "monsters/Minnow.h"
#include "monsters/Piranha.h"
#include "monsters/Poltergeist.h"
#include "monsters/Rat.h"
#include "monsters/ShopKeeper.h"
#include "monsters/Slime.h"
#include "monsters/Spider.h"
#include "monsters/Spriggan.h"
#include "monsters/SummonedBones.h"
#include "monsters/Swooper.h"
#include "monsters/Thief.h"
#include "monsters/TikiMan.h"
#include "monsters/Tortoise.h"
#include "monsters/Vine.h"
#include "monsters/Wisp.h"
#include "monsters/Zombie.h"

#include <cstdint>
#include <vector>

namespace {

using Rule = EntityFactory::SpawnRule;

struct Line {
    EntityType type;
    EntityFactory::KindLine line;
};

// A slime of the kind the spawn rule derived, for the level it is made for.
std::shared_ptr<Entity> makeSlime(const EntityFactory::Making& making)
{
    return std::make_shared<Slime>(making.x, making.y, making.level, making.argument);
}

// What room records pass to the creatures that take a parameter.
std::vector<std::int32_t> zero(const Level*)
{
    return { 0 };
}

// A bat made with a first parameter other than 0 is the dark variant.
std::shared_ptr<Entity> makeBat(const EntityFactory::Making& making)
{
    return std::make_shared<Bat>(making.x, making.y, making.argument != 0);
}

// A piranha placed in the tower (level type 5) is the lit variant.
std::vector<std::int32_t> litInTheTower(const Level* level)
{
    return { (level != nullptr && level->levelType == 5) ? 1 : 0 };
}

// A lurker is always made as its visible part; the visible part makes its hit part itself.
std::shared_ptr<Entity> makeLurker(const EntityFactory::Making& making)
{
    return std::make_shared<Lurker>(making.x, making.y, true);
}

// The argument is the lit variant's flag.
std::shared_ptr<Entity> makePiranha(const EntityFactory::Making& making)
{
    return std::make_shared<Piranha>(making.x, making.y, making.argument != 0);
}

// A thief; the level generator's argument 1 makes it the quest character.
std::shared_ptr<Entity> makeThief(const EntityFactory::Making& making)
{
    auto thief = std::make_shared<Thief>(making.x, making.y);
    if (making.argument != 0)
        thief->setQuestNpc(true);
    return thief;
}

// Rooms and graves raise bone throwers (argument 3); the necromancer passes the variant it chose.
std::shared_ptr<Entity> makeSummonedBones(const EntityFactory::Making& making)
{
    return std::make_shared<SummonedBones>(making.x, making.y, making.argument);
}

// Rooms, the spawner and the factories place a plant's base; the base grows its own head.
std::shared_ptr<Entity> makePlantBase(const EntityFactory::Making& making)
{
    return std::make_shared<ManEatingPlant>(making.x, making.y, false);
}

// A wisp of the kind its first parameter gives (0 a wanderer, 1 a sweeper, 2 and 3 familiars).
std::shared_ptr<Entity> makeWisp(const EntityFactory::Making& making)
{
    return std::make_shared<Wisp>(making.x, making.y, making.argument);
}

// A mage of the element the generator drew (rooms, the factories and the network make fire mages).
std::shared_ptr<Entity> makeElementalMage(const EntityFactory::Making& making)
{
    return std::make_shared<ElementalMage>(making.x, making.y, making.argument);
}

// An imp facing the way the generator drew (its argument set: left).
std::shared_ptr<Entity> makeImp(const EntityFactory::Making& making)
{
    auto imp = std::make_shared<Imp>(making.x, making.y);
    imp->facingLeft = making.argument != 0;
    return imp;
}

// A chicken made for a level clucks as it appears (out of a broken crate).
std::shared_ptr<Entity> makeChicken(const EntityFactory::Making& making)
{
    return std::make_shared<Chicken>(making.x, making.y, making.level);
}

// A placed cultist is of kind 1 or 2, by one draw.
std::vector<std::int32_t> cultistKind(const Level*)
{
    return { (randomInt() % 2 != 0) ? 2 : 1 };
}

// A cultist of the kind its parameter names (clients make kind 0; the first state brings the real one).
std::shared_ptr<Entity> makeCultist(const EntityFactory::Making& making)
{
    return std::make_shared<Cultist>(making.x, making.y, making.argument);
}

// A demon dog or armour facing left when its argument is set.
std::shared_ptr<Entity> makeDemonDog(const EntityFactory::Making& making)
{
    return std::make_shared<DemonDog>(making.x, making.y, making.argument != 0);
}

std::shared_ptr<Entity> makeDemonArmor(const EntityFactory::Making& making)
{
    return std::make_shared<DemonArmor>(making.x, making.y, making.argument != 0);
}

const Line MONSTER_LINES[] = {
    // The shop's furnishing and the engine make shopkeepers; rooms never place one.
    { EntityType::SHOP_KEEPER, { .make = &EntityFactory::makeAtPosition<ShopKeeper>, .fromNetwork = true } },
    // The ranger's dog is made by its owner; clients build it from the network.
    { EntityType::PET_DOG, { .make = &EntityFactory::makeAtPosition<PetDog>, .fromNetwork = true } },
    { EntityType::GOBLIN,
        { .make = &EntityFactory::makeAtPosition<Goblin>, .spawnRule = Rule::NONE, .fromRooms = true, .fromNetwork = true } },
    { EntityType::BAT, { .make = makeBat, .spawnRule = Rule::FLAG, .fromRooms = true, .roomParameters = &zero, .fromNetwork = true } },
    { EntityType::LURKER, { .make = &makeLurker, .spawnRule = Rule::FIXED, .fixedArgument = 1, .fromRooms = true, .fromNetwork = true, .networkArgument = 1 } },
    { EntityType::SLIME, { .make = &makeSlime, .spawnRule = Rule::VALUE, .fromRooms = true, .roomParameters = &zero, .fromNetwork = true } },
    { EntityType::MIMIC,
        { .make = &EntityFactory::makeAtPosition<Mimic>, .spawnRule = Rule::NONE, .fromRooms = true, .fromNetwork = true } },
    { EntityType::DIVEBOMBER,
        { .make = EntityFactory::makeAtPosition<DiveBomber>, .spawnRule = Rule::NONE, .fromRooms = true, .fromNetwork = true } },
    { EntityType::CRAWLER, { .make = &EntityFactory::makeAtPosition<Crawler>, .spawnRule = Rule::NONE, .fromRooms = true, .fromNetwork = true } },
    { EntityType::PIRANHA,
        { .make = &makePiranha, .spawnRule = Rule::FLAG, .fromRooms = true, .roomParameters = &litInTheTower, .fromNetwork = true } },
    { EntityType::MINNOW,
        { .make = &EntityFactory::makeAtPosition<Minnow>, .spawnRule = Rule::NONE, .fromRooms = true, .fromNetwork = true } },
    { EntityType::RAT, { .make = &EntityFactory::makeAtPosition<Rat>, .spawnRule = Rule::NONE, .fromRooms = true, .fromNetwork = true } },
    // A copy plays its turn-round and web-shot sheets on by itself between states and takes their place (flags3) from
    // each state it is sent, so the place it gives back is where its own playing has got to.
    { EntityType::SPIDER,
        { .make = &EntityFactory::makeAtPosition<Spider>, .spawnRule = Rule::NONE, .fromRooms = true, .fromNetwork = true,
            .copyPacedBits = { 0u, 0u, ~0u } } },
    { EntityType::SPRIGGAN,
        { .make = &EntityFactory::makeAtPosition<Spriggan>, .spawnRule = Rule::NONE, .fromRooms = true, .fromNetwork = true } },
    { EntityType::WISP,
        { .make = &makeWisp,
            .spawnRule = Rule::REQUIRED,
            .requiredName = "WispType",
            .fromRooms = true,
            .roomParameters = &zero, .fromNetwork = true } },
    { EntityType::GOLEM,
        { .make = &EntityFactory::makeAtPosition<Golem>, .spawnRule = Rule::NONE, .fromRooms = true, .fromNetwork = true } },
    { EntityType::HARPY,
        { .make = &EntityFactory::makeAtPosition<Harpy>, .spawnRule = Rule::NONE, .fromRooms = true, .fromNetwork = true } },
    { EntityType::THIEF, { .make = &makeThief, .spawnRule = Rule::NONE, .fromRooms = true, .fromNetwork = true } },
    // A copy keeps a bite it was sent until it has played it.
    { EntityType::MANEATING_PLANT,
        { .make = &makePlantBase, .spawnRule = Rule::FIXED, .fixedArgument = 0, .fromRooms = true, .fromNetwork = true,
            .copyPacedBits = { ManEatingPlant::FLAG_BITE } } },
    { EntityType::CULTIST,
        { .make = &makeCultist,
            .spawnRule = Rule::REQUIRED,
            .requiredName = "CultistType",
            .fromRooms = true,
            .roomParameters = &cultistKind, .fromNetwork = true } },
    { EntityType::HAND, { .make = &EntityFactory::makeAtPosition<Hand>, .spawnRule = Rule::NONE, .fromRooms = true, .fromNetwork = true } },
    { EntityType::DEMON_DOG, { .make = &makeDemonDog, .spawnRule = Rule::RANDOM_FLAG, .fromRooms = true, .fromNetwork = true } },
    { EntityType::DEMON_ARMOR, { .make = &makeDemonArmor, .spawnRule = Rule::RANDOM_FLAG, .fromRooms = true, .fromNetwork = true } },
    { EntityType::POLTERGEIST,
        { .make = &EntityFactory::makeAtPosition<Poltergeist>, .spawnRule = Rule::NONE, .fromRooms = true, .fromNetwork = true } },
    // A copy swings its claw by itself as the wind-up it is sent runs out, and ends the swing in its own time: the
    // swinging bit (flags bit 7) it gives back is its own swing's.
    { EntityType::ZOMBIE,
        { .make = &EntityFactory::makeAtPosition<Zombie>, .spawnRule = Rule::NONE, .fromRooms = true, .fromNetwork = true,
            .copyPacedBits = { 1u << 7 } } },
    { EntityType::GHOST,
        { .make = &EntityFactory::makeAtPosition<Ghost>, .spawnRule = Rule::NONE, .fromRooms = true, .fromNetwork = true } },
    { EntityType::SUMMONED_BONES,
        { .make = &makeSummonedBones, .spawnRule = Rule::FIXED, .fixedArgument = 3, .fromRooms = true, .fromNetwork = true, .networkArgument = 3 } },
    { EntityType::ELEMENTAL_MAGE, { .make = &makeElementalMage, .spawnRule = Rule::FIXED, .fixedArgument = 0, .fromRooms = true, .fromNetwork = true } },
    { EntityType::HOPPER, { .make = &EntityFactory::makeAtPosition<Fleaman>, .spawnRule = Rule::NONE, .fromRooms = true, .fromNetwork = true } },
    { EntityType::SWOOPER, { .make = &EntityFactory::makeAtPosition<Swooper>, .spawnRule = Rule::NONE, .fromRooms = true, .fromNetwork = true } },
    { EntityType::JUGGERNAUT, { .make = &EntityFactory::makeAtPosition<Juggernaut>, .spawnRule = Rule::NONE, .fromRooms = true, .fromNetwork = true } },
    { EntityType::BROODLING, { .make = &EntityFactory::makeAtPosition<Broodling>, .spawnRule = Rule::NONE, .fromNetwork = true } },
    { EntityType::BEHEMOTH_HAND, { .make = &EntityFactory::makeAtPosition<BehemothHand>, .spawnRule = Rule::NONE, .fromNetwork = true } },
    { EntityType::FISH_MAN, { .make = &EntityFactory::makeAtPosition<FishMan>, .spawnRule = Rule::NONE, .fromRooms = true, .fromNetwork = true } },
    { EntityType::IMP, { .make = &makeImp, .spawnRule = Rule::NONE, .fromRooms = true, .fromNetwork = true } },
    { EntityType::TORTOISE, { .make = &EntityFactory::makeAtPosition<Tortoise>, .spawnRule = Rule::NONE, .fromRooms = true, .fromNetwork = true } },
    // A copy shows a shot by the shooting bit, not by the server's shot timer (flags2's low byte, which it leaves at
    // its own), and counts a laugh down itself once a state has started it (the second byte).
    { EntityType::TIKI_MAN,
        { .make = &EntityFactory::makeAtPosition<TikiMan>, .spawnRule = Rule::NONE, .fromRooms = true, .fromNetwork = true,
            .copyPacedBits = { 0u, 0xFFFFu } } },
    { EntityType::HALLOWEEN_MONSTER, { .make = &EntityFactory::makeAtPosition<HalloweenMonster>, .spawnRule = Rule::NONE, .fromNetwork = true } },
    { EntityType::MINI_MECH, { .make = &EntityFactory::makeAtPosition<MiniMech>, .spawnRule = Rule::NONE, .fromRooms = true, .fromNetwork = true } },
    { EntityType::FLYING_MECH, { .make = &EntityFactory::makeAtPosition<FlyingMech>, .spawnRule = Rule::NONE, .fromRooms = true, .fromNetwork = true } },
    { EntityType::MECH_GRUNT, { .make = &EntityFactory::makeAtPosition<MechGrunt>, .spawnRule = Rule::NONE, .fromNetwork = true } },
    { EntityType::FLOATER, { .make = &EntityFactory::makeAtPosition<Floater>, .spawnRule = Rule::NONE, .fromNetwork = true } },
    // Chickens come out of broken crates and haystacks; clients make the copies.
    { EntityType::CHICKEN, { .make = &makeChicken, .fromNetwork = true } },
    // A seed that comes to rest makes a vine through the factory and sets its root point; rooms never place one.
    // The tip a vine sends (flags2, flags3) is its head's centre; a copy lays its chain from its own head, which moves
    // on at the velocity it was sent between states, so the tip it gives back is where its own head went.
    { EntityType::VINE,
        { .make = &EntityFactory::makeAtPosition<Vine>, .spawnRule = Rule::NONE, .fromNetwork = true,
            .copyPacedBits = { 0u, ~0u, ~0u } } },
};

} // namespace

void registerMonsterKinds()
{
    for (const Line& entry : MONSTER_LINES)
        EntityFactory::registerKind(entry.type, entry.line);
    // Chests touched by a "Mimic Whisperer" turn into mimics through these.
    Mimic::installChestHooks();
    // Crates touching a plant's head are swallowed through this.
    ManEatingPlant::installHooks();
    // A client's report that a swooper caught its player is answered through this.
    Swooper::installHooks();
    // A floater swarm releases and orders real floaters through these.
    Floater::installHooks();
}
