// What a client's copy of a floater and of a pumpkin monster makes of the states their authority sends while they
// fight a knight: every state taken and packed again gives the same words; a state with a number that is not finite
// is refused, and so is a pumpkin state number it does not know (each logged once); network ids name a floater's
// target and swarm only when they name a unit and a spell.
#include "monsters/CaveFloorTest.h"

#include "base/Random.h"
#include "combat/SpellEntity.h"
#include "entity/EntityState.h"
#include "monsters/Floater.h"
#include "monsters/HalloweenMonster.h"
#include "player/Player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> HALL = {
    "##############################",
    "#............................#",
    "#............................#",
    "#............................#",
    "#............................#",
    "#............................#",
    "#............................#",
    "##############################",
};

class SwarmCreatureStatesTest : public CaveFloorTest {
protected:
    void SetUp() override
    {
        CaveFloorTest::SetUp();
        seedRandom(29);
    }
    // A swarm of the monsters' team releasing one floater, which it orders at the knight every 80 steps as the
    // final boss does; the floater.
    std::shared_ptr<Entity> floaterOfASwarm(const std::shared_ptr<Player>& knight)
    {
        swarm = std::make_shared<SpellEntity>(SpellEntity::FLOATER_SWARM, 1, 240.f, 40.f, false, nullptr);
        std::shared_ptr<Entity> added = swarm;
        level->addEntity(added);
        swarm->floaterCount = 1;
        gameSteps(62);
        EXPECT_EQ(swarm->floaters.size(), 1u);
        ordersTo = knight;
        return swarm->floaters.empty() ? nullptr : swarm->floaters.front().lock();
    }
    void fightStep(int i)
    {
        if (swarm && i % 80 == 0)
            swarm->sendNextFloater(ordersTo);
        gameStep();
    }

    std::shared_ptr<SpellEntity> swarm;
    std::shared_ptr<Player> ordersTo;
};

struct KindCase {
    EntityType type;
    const char* name;
    // True: a later state pulls a copy only part of the way (the copy's position is its own between states).
    bool blendsPosition;
};

const KindCase KINDS[] = {
    { EntityType::FLOATER, "Floater", true },
    { EntityType::HALLOWEEN_MONSTER, "HalloweenMonster", false },
};

TEST_F(SwarmCreatureStatesTest, EveryStateTakenByACopyPacksToTheSameWords)
{
    for (const KindCase& k : KINDS) {
        SCOPED_TRACE(k.name);
        release();
        players.clear();
        swarm.reset();
        makeLevel(HALL);
        const auto knight = addPlayer(150.f, 82.f);
        knight->hp = knight->maxHp = 10000.f;
        const std::shared_ptr<Entity> creature
            = k.type == EntityType::FLOATER ? floaterOfASwarm(knight) : spawn<Entity>(k.type, 200.f, 98.f);
        ASSERT_TRUE(creature);
        std::shared_ptr<Entity> copy;
        std::set<std::uint32_t> seen;
        for (int i = 0; i < 500; ++i) {
            fightStep(i);
            const EntityState state = creature->getEntityState();
            seen.insert(state.flags);
            if (!copy) {
                copy = Entity::spawnEntity(k.type, {});
                std::shared_ptr<Entity> added = copy;
                level->addEntity(added);
                copy->isClientSide = true;
                copy->networked = true;
            }
            copy->setEntityState(state);
            const EntityState again = copy->getEntityState();
            ASSERT_EQ(again.flags, state.flags) << "step " << i;
            ASSERT_EQ(again.flags2, state.flags2) << "step " << i;
            ASSERT_EQ(again.flags3, state.flags3) << "step " << i;
            ASSERT_FLOAT_EQ(again.hp, state.hp);
            if (!k.blendsPosition || i == 0) {
                ASSERT_FLOAT_EQ(again.x, state.x);
                ASSERT_FLOAT_EQ(again.dy, state.dy);
            }
        }
        EXPECT_GT(seen.size(), 2u) << "the words changed as it fought";
        copy->dead = true;
        creature->dead = true;
    }
}

TEST_F(SwarmCreatureStatesTest, AStateWithANumberThatIsNotFiniteOrAnUnknownStateIsRefusedAndLoggedOnce)
{
    makeLevel(HALL);
    addPlayer(150.f, 82.f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const KindCase& k : KINDS) {
        SCOPED_TRACE(k.name);
        const std::shared_ptr<Entity> creature = spawn<Entity>(k.type, 200.f, 98.f);
        gameSteps(2);
        const EntityState good = creature->getEntityState();
        const auto copy = clientCopy<Entity>(k.type, good);
        using Spoil = std::function<void(EntityState&)>;
        const std::pair<const char*, Spoil> bads[] = {
            { "x", [&](EntityState& s) { s.x = nan; } },
            { "y", [&](EntityState& s) { s.y = inf; } },
            { "dx", [&](EntityState& s) { s.dx = nan; } },
            { "dy", [&](EntityState& s) { s.dy = -inf; } },
            { "hp", [&](EntityState& s) { s.hp = nan; } },
        };
        for (const auto& [what, spoil] : bads) {
            SCOPED_TRACE(what);
            EntityState spoiled = good;
            spoiled.flags ^= 1u;
            spoil(spoiled);
            copy->setEntityState(spoiled);
            EXPECT_FLOAT_EQ(copy->x, good.x);
            EXPECT_FLOAT_EQ(copy->y, good.y);
            EXPECT_FLOAT_EQ(copy->hp, good.hp);
            EXPECT_EQ(copy->getEntityState().flags, good.flags);
        }
        const std::string refusal
            = std::string(k.name) + "::setEntityState: refused a state with a number that is not finite";
        const std::vector<std::string> lines = logLines();
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                      [&](const std::string& line) { return line.find(refusal) != std::string::npos; }),
            1);
        creature->dead = true;
        copy->dead = true;
    }

    // A pumpkin state number past its three states keeps the one the copy has; the rest of the state is taken.
    const auto pumpkin = spawn<HalloweenMonster>(EntityType::HALLOWEEN_MONSTER, 100.f, 98.f);
    gameSteps(2);
    EntityState state = pumpkin->getEntityState();
    state.flags = (state.flags & 0xFFFFu) | (HalloweenMonster::SEARCH << 16);
    const auto copy = clientCopy<HalloweenMonster>(EntityType::HALLOWEEN_MONSTER, state);
    ASSERT_EQ(copy->state, HalloweenMonster::SEARCH);
    for (const std::uint32_t unknown : { 3u, 7u, 0xFFFFu }) {
        SCOPED_TRACE(unknown);
        EntityState bad = state;
        bad.flags = (bad.flags & 0xFFFFu) | (unknown << 16);
        bad.x = state.x + 5.f;
        bad.flags3 = 1000000u; // an emerge timer past its start is held to it
        copy->setEntityState(bad);
        EXPECT_EQ(copy->state, HalloweenMonster::SEARCH);
        EXPECT_FLOAT_EQ(copy->x, state.x + 5.f);
        EXPECT_EQ(copy->emergeTimer, HalloweenMonster::EMERGE_STEPS);
        EXPECT_EQ(copy->drawAlpha(), 0);
    }
    const std::vector<std::string> lines = logLines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                  [](const std::string& line) {
                      return line.find("HalloweenMonster::setEntityState: refused a state with the state ")
                          != std::string::npos;
                  }),
        1);
}

// A client's copy of a pumpkin makes no decisions of its own: beside a knight it keeps the state it was sent, with
// no target, until the next state tells it otherwise.
TEST_F(SwarmCreatureStatesTest, APumpkinsCopyKeepsTheStateItWasSent)
{
    makeLevel(HALL);
    addPlayer(150.f, 82.f);
    const auto pumpkin = spawn<HalloweenMonster>(EntityType::HALLOWEEN_MONSTER, 170.f, 98.f);
    gameSteps(HalloweenMonster::EMERGE_STEPS + 2);
    ASSERT_EQ(pumpkin->emergeTimer, 0);
    ASSERT_EQ(pumpkin->state, HalloweenMonster::LURK);
    const EntityState lurking = pumpkin->getEntityState();
    pumpkin->dead = true;
    const auto copy = clientCopy<HalloweenMonster>(EntityType::HALLOWEEN_MONSTER, lurking);
    gameSteps(100);
    EXPECT_EQ(copy->state, HalloweenMonster::LURK);
    EXPECT_FALSE(copy->target);
    EntityState hunting = lurking;
    hunting.flags = (hunting.flags & 0xFFFFu) | (HalloweenMonster::HUNT << 16);
    copy->setEntityState(hunting);
    gameSteps(5);
    EXPECT_EQ(copy->state, HalloweenMonster::HUNT);
}

// A floater's state names its target and its swarm by network id: an id is taken only for an entity of the level of
// the expected kind (a unit, a "Floater Swarm" spell); any other leaves the link as it was.
TEST_F(SwarmCreatureStatesTest, AFloatersTargetAndSwarmAreTakenOnlyForAUnitAndASpell)
{
    makeLevel(HALL);
    const auto knight = addPlayer(150.f, 82.f);
    knight->netId = 11;
    const std::shared_ptr<Entity> floater = floaterOfASwarm(knight);
    ASSERT_TRUE(floater);
    swarm->netId = 12;
    const auto coin = place(0, 60.f, 90.f);
    coin->netId = 13;
    gameStep();
    EntityState state = floater->getEntityState();
    EXPECT_EQ(static_cast<std::int32_t>(state.flags3), 12);
    const auto copy = clientCopy<Floater>(EntityType::FLOATER, state);
    EXPECT_EQ(copy->swarm.lock(), swarm);

    struct Case {
        const char* name;
        std::int32_t targetId;
        std::int32_t swarmId;
        bool targetTaken;
        bool swarmKept;
    };
    const Case cases[] = {
        { "a unit and a spell", 11, 12, true, true },
        { "an item as the target", 13, 12, false, true },
        { "the spell as the target", 12, 12, false, true },
        { "the knight as the swarm", 11, 11, true, true },
        { "an id nobody has", 99, 99, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        copy->target.reset();
        EntityState s = state;
        s.flags2 = static_cast<std::uint32_t>(c.targetId);
        s.flags3 = static_cast<std::uint32_t>(c.swarmId);
        copy->setEntityState(s);
        EXPECT_EQ(copy->target == knight, c.targetTaken);
        EXPECT_EQ(copy->target != nullptr, c.targetTaken) << "nothing but a unit becomes the target";
        EXPECT_EQ(copy->swarm.lock() == swarm, c.swarmKept) << "nothing but the spell becomes the swarm";
    }
}

} // namespace
