// The seeds of the kind_states fuzz entry (fuzz/kind_states.cpp): every kind whose line in the kind table says
// clients make it has at least one seed in fuzz/corpus/kind_states/, so a kind that joins the table without one
// fails here, the day it joins.
//
// The seeds are real states. Run with TARNVEL_WRITE_KIND_STATES=1 and this test first writes them: the server's
// game (a server set up in place, one client in slot 0 with its player at each floor's entrance) plays floors of
// every act, the branches, the den of evil, the final fight and the intermissions between them, and the states of
// each kind are taken from the game updates the server builds for its client, a few successive states of one
// entity per seed. A kind that none of those floors holds gets its seed the same way from an entity the table makes
// in the server's level (from a room record, by its spawn rule or by its make function, as the server's game makes
// one), and a kind that travels only as a game event from that entity's own packed state. The writer replaces
// the seeds it wrote before (seed-*) and keeps every other file of the folder (the fuzzer's findings).

#include "net/ServerTestKit.h"

#include "base/Log.h"
#include "base/Random.h"
#include "entity/Entity.h"
#include "entity/EntityFactory.h"
#include "entity/EntityState.h"
#include "game/GameEngine.h"
#include "game/Kinds.h"
#include "level/EntityLocation.h"
#include "level/Level.h"
#include "level/RoomDatabase.h"
#include "levelgen/LevelGenerator.h"
#include "net/ClientData.h"
#include "net/Snapshot.h"
#include "player/Player.h"
#include "player/PlayerClass.h"
#include "player/PlayerSetup.h"
#include "progression/Stats.h"
#include "resources/ResourceManager.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace server_test;

const std::filesystem::path CORPUS = TARNVEL_SOURCE_DIR "/fuzz/corpus/kind_states";
// The entry's input: the kind byte, then states of STATE_BYTES (see fuzz/kind_states.cpp).
constexpr size_t STATE_BYTES = 56;
// Per kind: seeds, and successive states of one entity in each.
constexpr size_t SEEDS_PER_KIND = 2;
constexpr size_t STATES_PER_SEED = 4;
// Server steps on each floor, and for an entity the table makes.
constexpr int STEPS_PER_FLOOR = 240;
constexpr int STEPS_PER_MADE_KIND = 40;
constexpr int64_t STEP_MICROSECONDS = 16667;

// The kinds clients make from the network whose class is built: the fuzz entry reaches each of them.
std::vector<EntityType> networkMadeKinds()
{
    std::vector<EntityType> kinds;
    for (int value = 0; value < ENTITY_TYPE_COUNT; ++value) {
        const auto type = static_cast<EntityType>(value);
        const EntityFactory::KindLine& line = EntityFactory::getKind(type);
        if (line.fromNetwork && (line.make != nullptr || line.networkMake != nullptr))
            kinds.push_back(type);
    }
    return kinds;
}

void putWord(std::vector<std::uint8_t>& out, std::uint32_t word)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(word >> (8 * i)));
}

// One state in the entry's layout.
void putState(std::vector<std::uint8_t>& out, const EntityState& state)
{
    for (const float value : { state.x, state.y, state.dx, state.dy })
        putWord(out, std::bit_cast<std::uint32_t>(value));
    for (const std::uint32_t word : { state.flags, state.flags2, state.flags3, state.flags4, state.flags5,
             state.flags6, state.statusEffectFlags, state.statusEffectFlags2 })
        putWord(out, word);
    putWord(out, std::bit_cast<std::uint32_t>(state.hp));
    out.push_back(state.owner);
    out.push_back(state.specialFlags);
    out.push_back(0);
    out.push_back(0);
}

std::string fileNameOf(EntityType type)
{
    std::string name = Entity::getEntityStringIdentifier(type);
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

// The states taken, per kind: a few entities, each with its successive states.
class Harvest {
public:
    void take(const EntityState& state, int place)
    {
        if (state.type < 0 || state.type >= ENTITY_TYPE_COUNT)
            return;
        std::vector<Seed>& seeds = byKind_[state.type];
        for (Seed& seed : seeds) {
            if (seed.place == place && seed.number == state.number) {
                if (seed.states.size() < STATES_PER_SEED)
                    seed.states.push_back(state);
                return;
            }
        }
        if (seeds.size() < SEEDS_PER_KIND)
            seeds.push_back({ place, state.number, { state } });
    }
    bool has(EntityType type) const { return byKind_.count(static_cast<int>(type)) > 0; }

    // Writes every kind's seeds into the folder, after removing the seeds written before.
    void write(const std::filesystem::path& folder) const
    {
        std::filesystem::create_directories(folder);
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().filename().string().rfind("seed-", 0) == 0)
                std::filesystem::remove(entry.path());
        for (const auto& [type, seeds] : byKind_) {
            for (size_t i = 0; i < seeds.size(); ++i) {
                std::vector<std::uint8_t> bytes { static_cast<std::uint8_t>(type) };
                for (const EntityState& state : seeds[i].states)
                    putState(bytes, state);
                const std::string name
                    = "seed-" + fileNameOf(static_cast<EntityType>(type)) + "-" + std::to_string(i + 1);
                std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
                out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            }
        }
    }

private:
    struct Seed {
        int place; // which floor (or made kind) the entity was met on
        int32_t number;
        std::vector<EntityState> states;
    };
    std::map<int, std::vector<Seed>> byKind_;
};

// The server's game in place with one client in slot 0, as a hosted game plays it.
class CorpusServer {
public:
    CorpusServer()
    {
        t.join(client);
        t.sent.clear();
    }

    GameEngine& engine() { return *t.server.gameEngine; }

    // The floor the run goes to next, as a run that came to it would stand (the netcheck tool's way): its
    // number, the branch, arena or final-fight mark, the seed and the act's bosses met before it. The
    // intermission a floor leads to is played on the way.
    void playFloor(int floor, bool branch, bool arena, bool finalFight, std::uint32_t seed, Harvest& harvest)
    {
        GameEngine& e = engine();
        e.floorIndex = floor;
        e.branchPending = branch;
        e.arenaPending = arena;
        e.finalFightPending = finalFight;
        e.levelSeed = static_cast<int32_t>(seed);
        std::set<EntityType> met;
        if (!branch && !arena && !finalFight) {
            if (const std::array<EntityType, 3>* bosses = LevelGenerator::actBosses(floor / 3))
                for (int i = 0; i < floor % 3; ++i)
                    met.insert((*bosses)[static_cast<size_t>(i)]);
        }
        e.levelGenerator.setSpawnedBosses(met);
        for (int loads = 0; loads < 3; ++loads) {
            t.server.loadNextLevel();
            if (!e.currLevel)
                return;
            seatPlayer();
            play(STEPS_PER_FLOOR, harvest);
            if (!e.inIntermission)
                return;
        }
    }

    // An entity of the kind made the way the server's game makes one, where the player stands, then stepped and sent.
    // Kinds that travel as game events are never in the updates: their seeds are the entity's own packed state.
    void playMadeKind(EntityType type, Harvest& harvest)
    {
        GameEngine& e = engine();
        if (!e.currLevel)
            return;
        Level& level = *e.currLevel;
        // Where the player stands is open and has footing.
        const float x = e.players[0] ? e.players[0]->x : 64.f;
        const float y = e.players[0] ? e.players[0]->y : 64.f;
        const EntityFactory::KindLine& line = EntityFactory::getKind(type);
        std::shared_ptr<Entity> made;
        if (line.fromRooms) {
            const EntityLocation record(Entity::getEntityStringIdentifier(type), x, y);
            made = EntityFactory::createFromRecord(type, x, y, &level, record);
        } else if (line.spawnRule != EntityFactory::SpawnRule::NOT_SPAWNED) {
            EntityFactory::Making making;
            making.level = &level;
            made = EntityFactory::spawn(type, { 0 }, making);
            if (made) {
                made->x = x;
                made->y = y;
            }
        } else if (line.make != nullptr) {
            EntityFactory::Making making;
            making.x = x;
            making.y = y;
            making.level = &level;
            made = line.make(making);
        }
        if (!made)
            return;
        level.addEntity(made);
        ++place_;
        for (int k = 0; k < STEPS_PER_MADE_KIND && made->level != nullptr; ++k) {
            if (line.sentAsEvent) {
                EntityState state = made->getEntityState();
                state.number = 1;
                harvest.take(state, place_);
            }
            step(harvest);
        }
    }

private:
    // The client's player at the floor's entrance when it has none there, as the host seats an arrival.
    void seatPlayer()
    {
        GameEngine& e = engine();
        ClientData& record = *t.server.clientData[0];
        if (e.players[0] && e.players[0]->level == e.currLevel.get() && !e.players[0]->dead) {
            record.player = e.players[0];
            return;
        }
        sf::Vector2i entrance(0, 0);
        if (!e.currLevel->entrances.empty())
            entrance = e.currLevel->entrances.front();
        std::shared_ptr<Player> player = createPlayer(e.currLevel.get(), static_cast<float>(entrance.x * 16 + 70),
            static_cast<float>(entrance.y * 16 + 5), CLASS_KNIGHT, 0, 0);
        if (e.playerMenus[0])
            player->setPlayerMenu(e.playerMenus[0]);
        player->playerIndex = 0;
        player->spawnLock = false;
        player->controlsLocked = false;
        e.players[0] = player;
        record.player = player;
        initAllPlayersBaseStats(std::vector<std::shared_ptr<Player>>(e.players));
    }

    void play(int steps, Harvest& harvest)
    {
        ++place_;
        for (int k = 0; k < steps && engine().currLevel; ++k)
            step(harvest);
    }

    // One server step, then the game update for the client; the states of a full update are taken.
    void step(Harvest& harvest)
    {
        t.server.clock += STEP_MICROSECONDS;
        t.server.step();
        if (!engine().currLevel)
            return;
        ClientData& record = *t.server.clientData[0];
        const int32_t frame = record.netchan.outgoingSequence;
        t.server.sendGameState(0, false);
        t.sent.clear();
        for (const Snapshot& snapshot : record.snapshots) {
            if (!snapshot.valid || snapshot.frame != frame)
                continue;
            for (int32_t i = 0; i < snapshot.count; ++i)
                harvest.take(snapshot.entities[static_cast<size_t>(i)], place_);
        }
    }

    TappedServer t;
    FakeClient client;
    int place_ = 0;
};

class KindStateCorpusTest : public TempFolderTest {
protected:
    static void SetUpTestSuite()
    {
        Entity::initEntityStringIdentifiers();
        registerGameKinds();
    }
};

// Written when asked (TARNVEL_WRITE_KIND_STATES=1); then, and always, every kind clients make has a seed whose
// first byte names it and which holds at least one whole state.
TEST_F(KindStateCorpusTest, EveryKindClientsMakeHasASeedOfRealStates)
{
    const char* asked = std::getenv("TARNVEL_WRITE_KIND_STATES");
    if (asked != nullptr && std::string(asked) == "1") {
        const auto world = std::make_shared<RoomDatabase>(true, std::string(TARNVEL_RUN_DIR) + "/rooms.json");
        ResourceManager::setBuiltInRoomDatabase(world);
        Stats::reset();
        Stats::buildUnlockTable();
        seedRandom(5);
        const int previous = Log::reportingLevel;
        Log::reportingLevel = L_ERROR;
        Harvest harvest;
        {
            CorpusServer server;
            struct Plan {
                int floor;
                bool branch;
                bool arena;
                bool finalFight;
            };
            // Every act's floors, the branches below the first floors of theirs, the den of evil and the final fight.
            const Plan plans[] = { { 0, false, false, false }, { 1, false, false, false }, { 2, false, false, false },
                { 3, false, false, false }, { 4, false, false, false }, { 5, false, false, false },
                { 6, false, false, false }, { 7, false, false, false }, { 8, false, false, false },
                { 9, false, false, false }, { 10, false, false, false }, { 11, false, false, false },
                { 0, true, false, false }, { 3, true, false, false }, { 6, true, false, false },
                { 9, true, false, false }, { 4, false, true, false }, { 12, false, false, true } };
            std::uint32_t seed = 11;
            for (const Plan& plan : plans)
                server.playFloor(plan.floor, plan.branch, plan.arena, plan.finalFight, seed++, harvest);
            std::vector<std::string> made;
            for (const EntityType type : networkMadeKinds()) {
                if (harvest.has(type))
                    continue;
                server.playMadeKind(type, harvest);
                made.push_back(Entity::getEntityStringIdentifier(type) + (harvest.has(type) ? "" : " (none)"));
            }
            std::cout << "seeds from entities the table made on the server:";
            for (const std::string& name : made)
                std::cout << ' ' << name;
            std::cout << '\n';
        }
        Log::reportingLevel = previous;
        ResourceManager::setBuiltInRoomDatabase(nullptr);
        harvest.write(CORPUS);
    }

    std::set<int> seeded;
    ASSERT_TRUE(std::filesystem::is_directory(CORPUS)) << CORPUS;
    for (const auto& entry : std::filesystem::directory_iterator(CORPUS)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const int kind = in.get();
        in.seekg(0, std::ios::end);
        if (kind >= 0 && static_cast<size_t>(in.tellg()) >= 1 + STATE_BYTES)
            seeded.insert(kind);
    }
    for (const EntityType type : networkMadeKinds())
        EXPECT_EQ(seeded.count(static_cast<int>(type)), 1u)
            << Entity::getEntityStringIdentifier(type) << " (" << static_cast<int>(type)
            << ") has no seed: run this test with TARNVEL_WRITE_KIND_STATES=1";
}

} // namespace
