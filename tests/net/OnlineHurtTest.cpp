// Hurts, a roar's push, fire underfoot, a safe landing, footsteps, a shrine's reward, a spike trap's thrusts and a
// frightened rat's looks in an online game: the server's creatures
// made through the kind table in a lit cave, a client's copies of them made by the client's network factory from the
// states the server gives them, and the party of two, the client's own player and a remote one. The client runs a
// networked client's passes (copies interpolated, its own player stepped, contacts only of what it controls); what
// it sends goes through the server's receiving path.

#include "base/Log.h"
#include "base/Random.h"
#include "character/Affinity.h"
#include "combat/AttackScriptDatabase.h"
#include "combat/Projectile.h"
#include "combat/SpellEntity.h"
#include "entity/EntityHandler.h"
#include "entity/StatusEffect.h"
#include "entity/bvhTree.h"
#include "game/EngineTestSupport.h"
#include "input/Input.h"
#include "input/InputBind.h"
#include "items/Inventory.h"
#include "items/Item.h"
#include "items/ItemAttribute.h"
#include "level/Tile.h"
#include "level/TileGridSupport.h"
#include "monsters/ManEatingPlant.h"
#include "monsters/Rat.h"
#include "net/ClientWorld.h"
#include "net/CopyFields.h"
#include "net/Packets.h"
#include "net/ReportRefusals.h"
#include "net/ServerTestKit.h"
#include "net/Snapshot.h"
#include "net/events/NetEvent.h"
#include "objects/Shrine.h"
#include "objects/Spikes.h"
#include "player/Player.h"
#include "resources/ResourceManager.h"
#include "resources/gfx/Particle.h"
#include "resources/gfx/ParticleSystem.h"
#include "resources/gfx/Sprite.h"
#include "support/LeaveWorld.h"
#include "support/NetworkCopy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace server_test;

// Twenty tiles wide, ten high: a floor from y = 144 and a pool on the right (columns 15 to 18, rows 5 to 8).
const std::vector<std::string> CAVE = {
    "####################",
    "#..................#",
    "#..................#",
    "#..................#",
    "#..................#",
    "#..............~~~~#",
    "#..............~~~~#",
    "#..............~~~~#",
    "#..............~~~~#",
    "####################",
};
constexpr float FLOOR_Y = 144.f;
constexpr float PARTY_X = 160.f;
constexpr int32_t PURE = 1;
constexpr int32_t PHYSICAL = 0;

class OnlineHurtTest : public ClientWorld {
protected:
    void SetUp() override
    {
        ClientWorld::SetUp();
        keptLevel = Log::reportingLevel;
        Log::reportingLevel = L_DEBUG;
        AttackScriptDatabase::clear();
        std::filesystem::copy_file(std::filesystem::path(TARNVEL_RUN_DIR) / "attacks.json", folder / "attacks.json");
        AttackScriptDatabase::loadScripts();

        engine->currLevel = cave(*engine);
        engine->currLevel->isClientSide = true;

        host = std::make_unique<TappedServer>();
        for (int slot = 0; slot < 2; ++slot) {
            clients[slot].port = static_cast<uint16_t>(5000 + slot);
            host->join(clients[slot]);
        }
        ASSERT_EQ(host->activeSlots(), 2);
        GameEngine& server = serverEngine();
        server.cleanUp();
        server.players.resize(4);
        server.currLevel = cave(server);
        server.currLevel->isServerSide = true;
        server.runStarting = false;
        server.inIntermission = false;
        for (int slot = 0; slot < 2; ++slot) {
            players[slot] = seatPlayer(server, static_cast<unsigned>(slot));
            // Side by side, not pushing each other apart.
            players[slot]->x = PARTY_X + static_cast<float>(slot) * 48.f;
            players[slot]->y = FLOOR_Y - players[slot]->height;
            host->server.clientData[static_cast<size_t>(slot)]->player = players[slot];
        }
        // The client learns of the party from the server's states: its own player and the remote one.
        own = std::dynamic_pointer_cast<Player>(relay(players[0]));
        remote = std::dynamic_pointer_cast<Player>(relay(players[1]));
        ASSERT_TRUE(own && remote);
        ASSERT_TRUE(own->locallyControlled);
        ASSERT_FALSE(remote->locallyControlled);
        ASSERT_EQ(client->myPlayer, own);
    }

    void TearDown() override
    {
        leaveWorld(serverEngine().entities);
        host.reset();
        Log::reportingLevel = keptLevel;
        AttackScriptDatabase::clear();
        ClientWorld::TearDown();
    }

    GameEngine& serverEngine() { return *host->server.gameEngine; }
    Level& serverLevel() { return *serverEngine().currLevel; }

    // The cave, lit everywhere, as the engine's level.
    static std::unique_ptr<Level> cave(GameEngine& owner)
    {
        std::unique_ptr<Level> level = makeTileLevel(CAVE);
        for (int x = 0; x < level->width; ++x)
            for (int y = 0; y < level->height; ++y)
                level->getTile(x, y)->light = 255;
        level->setEntities(&owner.entities);
        level->initWaterFromTiles();
        level->numPlayers = 2;
        owner.bindLevel(*level);
        return level;
    }

    // A creature made through the kind table in the server's level.
    std::shared_ptr<Entity> spawnOnServer(EntityType type, float px, float py)
    {
        std::shared_ptr<Entity> made = Entity::spawnEntity(type, {});
        EXPECT_TRUE(made) << "the kind table makes the creature";
        if (!made)
            return nullptr;
        made->x = px;
        made->y = py;
        serverLevel().addEntity(made);
        return made;
    }

    // The server's state of the entity, numbered as the server numbers what it sends, applied on the client as a
    // game update applies it: a new number gets a copy from the network factory, a known one takes the state.
    std::shared_ptr<Entity> relay(const std::shared_ptr<Entity>& entity)
    {
        snapshot->count = 0;
        if (!entity || !host->server.addEntityToSnapshot(*snapshot, entity))
            return nullptr;
        const EntityState& state = snapshot->entities[0];
        std::shared_ptr<Entity>& known = client->netEntities[state.number];
        if (known)
            known->setEntityState(state);
        else
            known = client->createNewNetworkedEntity(state);
        if (known)
            known->receivedUpdate = true;
        return known;
    }

    // One step of the hosted game: the server's entity and collision passes and its level, then the update
    // (the creatures and the remote player), then the networked client's passes.
    void step(const std::vector<std::shared_ptr<Entity>>& replicated, bool withInput = true)
    {
        GameEngine& server = serverEngine();
        EntityHandler::step(server.entities, server.broadPhaseTree, true);
        EntityHandler::collide(server.entities, server.broadPhaseTree, {}, false);
        server.currLevel->step(nullptr);
        // The server takes an entity's state once per tick of its clock, as its loop does.
        ++host->server.clock;
        for (const std::shared_ptr<Entity>& entity : replicated)
            relay(entity);
        relay(players[1]);
        EntityHandler::interpolate(engine->entities, engine->broadPhaseTree, client->netEntities);
        EntityHandler::entityStep(client->myPlayer, false);
        EntityHandler::collideWithTiles(client->myPlayer);
        EntityHandler::collide(engine->entities, engine->broadPhaseTree, {}, true);
        if (withInput)
            sendInput();
    }

    // The client's input of one step, taken in by the server: it brings the player's place (and its contacts).
    void sendInput()
    {
        client->queueInputFrame(0, true);
        client->sendInput();
        forwardToServer(CL_INPUT);
    }

    // The client's own player walks left for the steps, one input frame a step through the engine's input pass,
    // each frame sent and taken in by the server; false when a step's frame did not reach it.
    bool walkLeft(int steps)
    {
        Input input;
        InputController& controller = input.controllers[0];
        controller.enabled = true;
        for (int i = 0; i < steps; ++i) {
            controller.previousActions = controller.currentActions;
            controller.currentActions.reset();
            controller.currentActions.set(ACTION_LEFT);
            engine->handlePlayerInput(input, 0, 0);
            step({}, false);
            client->queueInputFrame(1u << ACTION_LEFT, true);
            client->sendInput();
            const int forwarded = forwardToServer(CL_INPUT);
            EXPECT_EQ(forwarded, 1) << "input frames the server took in on step " << i;
            if (forwarded != 1)
                return false;
        }
        return true;
    }

    // What the client sent of the type since the last call, taken in by the server from the client of the slot.
    int forwardToServer(int32_t type, int slot = 0)
    {
        int forwarded = 0;
        for (; sentCursor < sent.packets.size(); ++sentCursor) {
            const std::vector<uint8_t>& packet = sent.packets[sentCursor];
            Message read(packet.data(), static_cast<int32_t>(packet.size()));
            read.readBits(32, true);
            read.readBits(32, true);
            if (read.readBits(8) != type)
                continue;
            // The client's channel numbers its own packets; the server's record of the client expects the
            // numbers of the test's client, so the payload goes under that client's header.
            Message message(static_cast<int32_t>(packet.size()) + 16);
            for (size_t i = 8; i < packet.size(); ++i)
                message.writeBits(packet[i], 8, true);
            message.writeBitsAt(0, clients[slot].sequence++);
            message.writeBitsAt(32, 0);
            host->deliver(
                clients[slot], std::vector<uint8_t>(message.getData(), message.getData() + message.getSize()), true);
            ++forwarded;
        }
        return forwarded;
    }

    // One hurt record, as the client writes it, sent by the client of slot 0.
    void reportHurt(int32_t damage, int32_t type, int32_t source)
    {
        host->send(clients[0], CL_PLAYER_HURT, [=](Message& m) {
            m.writeBits(1, 8);
            m.writeBits(damage, 32);
            m.writeBits(type, 8);
            m.writeBits(0, 1);
            m.writeBits(source, 32);
            m.writeBits(-1, 32);
        });
    }

    // The hurts the server refused so far (their lines are written once per window, the refusals all counted).
    int refusals() const
    {
        const auto& refused = host->server.refusedReports();
        const auto hurts = refused.find(report_kind::HURT);
        return hurts != refused.end() ? static_cast<int>(hurts->second) : 0;
    }

    std::unique_ptr<TappedServer> host;
    FakeClient clients[2];
    std::shared_ptr<EnginePlayer> players[2];
    std::shared_ptr<Player> own;
    std::shared_ptr<Player> remote;
    std::unique_ptr<Snapshot> snapshot = std::make_unique<Snapshot>();
    size_t sentCursor = 0;
    int keptLevel = L_DEBUG4;
};

// ---- Creature contact ----

struct ContactCase {
    const char* what;
    EntityType kind;
    float x;
    float y;
    int stepLimit;
};

class CreatureContactOnlineTest : public OnlineHurtTest, public ::testing::WithParamInterface<ContactCase> { };

// The creature hunts the party on the server, whose copy of the client's player only asks whether a hit could land;
// the client's copy of the creature hits the client's own player once, the remote player not at all, and the
// client's report of the hit is what the server applies.
TEST_P(CreatureContactOnlineTest, TheCopyHitsTheClientsOwnPlayerOnceAndTheServerTakesTheReport)
{
    const ContactCase& c = GetParam();
    const std::shared_ptr<Entity> creature = spawnOnServer(c.kind, c.x, c.y);
    ASSERT_TRUE(creature);
    const std::shared_ptr<Entity> copy = relay(creature);
    ASSERT_TRUE(copy) << "the client makes the creature";
    EXPECT_TRUE(copy->isClientSide);
    const float ownHp = own->hp;

    int steps = 0;
    for (; steps < c.stepLimit && own->hurtEvents.empty(); ++steps) {
        step({ creature });
        ASSERT_EQ(players[0]->hurtFlashTimer, 0)
            << "the server hurts nobody it has no report of (step " << steps << ")";
    }
    ASSERT_EQ(own->hurtEvents.size(), 1u) << "the copy hit the client's own player within " << steps << " steps";
    EXPECT_LT(own->hp, ownHp);
    const Player::PlayerHurtEvent event = own->hurtEvents.front();
    EXPECT_TRUE(event.sourceNetId == copy->netId || event.instigatorNetId == copy->netId)
        << "the report names the creature";

    // Less than any of the creatures' cool-downs or attack cycles: no second hit.
    for (int i = 0; i < 20; ++i)
        step({ creature });
    EXPECT_EQ(own->hurtEvents.size(), 1u);
    EXPECT_TRUE(remote->hurtEvents.empty()) << "the copy never hurts a player another client controls";
    EXPECT_EQ(players[1]->hurtFlashTimer, 0);

    client->sendEvents();
    EXPECT_TRUE(own->hurtEvents.empty());
    ASSERT_EQ(forwardToServer(CL_PLAYER_HURT), 1);
    EXPECT_GT(players[0]->hurtFlashTimer, 0) << "the server replays the reported hit";
    EXPECT_TRUE(logContains("received player hurt event. damage=" + std::to_string(event.damage)));
    EXPECT_FLOAT_EQ(players[0]->hp, own->hp) << "the hit points are the client's word";
}

INSTANTIATE_TEST_SUITE_P(Creatures, CreatureContactOnlineTest,
    ::testing::Values(ContactCase { "goblin", EntityType::GOBLIN, 50.f, 120.f, 900 },
        ContactCase { "ghost", EntityType::GHOST, 60.f, 48.f, 1200 },
        ContactCase { "slime", EntityType::SLIME, 100.f, 120.f, 900 }),
    [](const ::testing::TestParamInfo<ContactCase>& info) { return std::string(info.param.what); });

// ---- The plant's swallow ----

// The client's copy of a lunging head touches the client's own player; the head's number goes to the server with the
// next input, and the server's head swallows the server's copy of that player. The server's head alone never does.
TEST_F(OnlineHurtTest, APlantsHeadTheClientsPlayerTouchedSwallowsItOnTheServer)
{
    const auto plant = std::dynamic_pointer_cast<ManEatingPlant>(
        spawnOnServer(EntityType::MANEATING_PLANT, PARTY_X - 40.f, FLOOR_Y - ManEatingPlant::SIZE));
    ASSERT_TRUE(plant);
    const std::shared_ptr<ManEatingPlant> head = plant->head.lock();
    ASSERT_TRUE(head) << "the base grew its head";
    relay(plant);
    relay(head);

    int steps = 0;
    for (; steps < 600 && own->grabbingCreatures.empty(); ++steps) {
        step({ plant, head }, false);
        ASSERT_TRUE(players[0]->swallowedBy.expired()) << "the server's head waits for the client's word";
        if (own->grabbingCreatures.empty())
            sendInput();
    }
    ASSERT_FALSE(own->grabbingCreatures.empty()) << "the copy reported the touch within " << steps << " steps";
    EXPECT_EQ(own->grabbingCreatures.front(), head->netId);

    client->queueInputFrame(0, true);
    client->sendInput();
    EXPECT_TRUE(own->grabbingCreatures.empty()) << "the contact went with the input";
    ASSERT_EQ(forwardToServer(CL_INPUT), 1);
    EXPECT_EQ(players[0]->swallowedBy.lock(), head);
    EXPECT_EQ(head->victim.lock(), players[0]);
}

// ---- Hurts a client says its player dealt itself ----

// A report with no source and PURE damage is taken when it is small or when the server's copy of the player is
// where such a hurt comes from; a large one the copy's place does not bear out is refused. Reports with a source or
// of another type are not this check's business.
TEST_F(OnlineHurtTest, ASourcelessPureHurtMustFitWhereTheServerSeesThePlayer)
{
    const std::shared_ptr<Entity> bat = spawnOnServer(EntityType::BAT, 40.f, 16.f);
    ASSERT_TRUE(bat);
    ASSERT_TRUE(relay(bat));
    const int32_t batId = bat->netId;
    Player& player = *players[0];
    const float standingY = player.y;
    struct Case {
        const char* what;
        int32_t damage;
        int32_t type;
        int32_t source;
        void (*place)(Player&, Level&);
        bool taken;
    };
    const auto stay = [](Player&, Level&) {};
    const Case cases[] = {
        { "the hardest landing", 37, PURE, -1, stay, true },
        { "a crush on open ground", 80, PURE, -1, stay, false },
        { "a crush named by a source nobody knows", 80, PURE, 777, stay, false },
        { "a large hit with a known source", 80, PURE, -2, stay, true },
        { "a large physical hit", 80, PHYSICAL, -1, stay, true },
        { "a crush where rock closed in", 80, PURE, -1,
            [](Player& p, Level& level) {
                for (int tx = static_cast<int>(p.x) / 16; tx <= static_cast<int>(p.x + p.width) / 16; ++tx)
                    for (int ty = static_cast<int>(p.y) / 16; ty <= static_cast<int>(p.y + p.height) / 16; ++ty)
                        level.setTileSolid(tx, ty, true, false);
            },
            true },
        { "drowning in the pool", 80, PURE, -1,
            [](Player& p, Level&) {
                p.x = 256.f;
                p.y = 100.f;
            },
            true },
        { "a fall below the floor", 80, PURE, -1,
            [](Player& p, Level& level) { p.y = static_cast<float>(level.height) * 16.f + 40.f; }, true },
        { "a skeleton's time running out", 80, PURE, -1, [](Player& p, Level&) { p.swapPlayerToSkeleton(); }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.place(player, serverLevel());
        player.hp = player.maxHp = 100.f;
        player.invulFrames = 0;
        player.hurtFlashTimer = 0;
        const int refusedBefore = refusals();
        reportHurt(c.damage, c.type, c.source == -2 ? batId : c.source);
        EXPECT_EQ(player.hurtFlashTimer > 0, c.taken);
        EXPECT_EQ(refusals() - refusedBefore, c.taken ? 0 : 1);
        // Back where the party stands, on open ground.
        if (player.isSkeleton)
            player.swapSkeletonToPlayer();
        for (int tx = 0; tx < serverLevel().width; ++tx)
            for (int ty = 1; ty < 9; ++ty)
                if (serverLevel().isTileSolid(tx, ty) && tx > 0 && tx < serverLevel().width - 1)
                    serverLevel().setTileSolid(tx, ty, false, false);
        player.x = PARTY_X;
        player.y = standingY;
    }
}

// ---- The roar ----

// The client's own player roars (up held, interact pressed): its input reaches the server, whose copy of the player
// sends the push wave there, and the wave throws the server's goblin away.
TEST_F(OnlineHurtTest, TheClientsRoarPushesTheGoblinOnTheServer)
{
    // Lion's Roar learnt by the client's player and, through its level-up request, by the server's copy.
    for (const std::shared_ptr<Player> player : { std::shared_ptr<Player>(players[0]), own }) {
        Player::setAffinities(player, { AFFINITY_ANIMAL });
        ASSERT_FALSE(player->affinities.empty());
        player->levelUpAffinity(*player->affinities.front());
        ASSERT_TRUE(player->perks.roarEnabled);
    }
    const std::shared_ptr<Entity> goblin = spawnOnServer(EntityType::GOBLIN, 0.f, 0.f);
    ASSERT_TRUE(goblin);
    goblin->x = players[0]->getCenterX() - 20.f - goblin->width / 2.f;
    goblin->y = FLOOR_Y - goblin->height;
    for (int i = 0; i < 3; ++i)
        step({ goblin });

    const auto countPushes = [this] {
        return std::count_if(serverEngine().entities.begin(), serverEngine().entities.end(), [](const auto& e) {
            const auto* spell = dynamic_cast<const SpellEntity*>(e.get());
            return spell != nullptr && !spell->dead && spell->spellType == SpellEntity::PUSH;
        });
    };
    const float before = goblin->getCenterX();
    const auto keys = [this](std::initializer_list<int> down) {
        int32_t mask = 0;
        for (const int action : down)
            mask |= 1 << action;
        client->queueInputFrame(static_cast<uint16_t>(mask), true);
        client->sendInput();
        forwardToServer(CL_INPUT);
    };
    step({ goblin }, false);
    keys({ ACTION_UP });
    step({ goblin }, false);
    keys({ ACTION_UP, ACTION_INTERACT });
    EXPECT_EQ(countPushes(), 1) << "the server's copy roared";
    EXPECT_GT(players[0]->perks.roarCooldown, 0);

    float farthest = 0.f;
    for (int i = 0; i < 20; ++i) {
        step({ goblin });
        farthest = std::max(farthest, before - goblin->getCenterX());
    }
    // The goblin stood still before the roar: what moves it off is the wave.
    EXPECT_GT(farthest, 2.f) << "the goblin was thrown away from the player on the server";
    EXPECT_EQ(countPushes(), 0) << "the wave has passed";
}

// ---- Fire walk ----

// The client walks its player in fire-walk boots. Its own copy lays no flame; the server's copy walks the same input
// frames and lays them in the server's world, where a creature that steps into one catches fire, and the client
// sees each as one copy the server sends.
TEST_F(OnlineHurtTest, AFireWalkersFlamesAreMadeOnceOnTheServerAndBurnItsCreatures)
{
    constexpr std::int32_t PAGE_GREAVES = 171;
    // The boots are worn on both machines: the server equips them and its item event equips the client's copy.
    const std::pair<Player*, Level*> sides[]
        = { { players[0].get(), &serverLevel() }, { own.get(), engine->currLevel.get() } };
    for (const auto& [player, level] : sides) {
        auto boots = std::make_shared<Item>(level, player->x, player->y, PAGE_GREAVES, 1);
        boots->addAttribute(ItemAttribute::make(1.f, ATTRIBUTE_FIRE_WALK));
        std::shared_ptr<Entity> entity = boots;
        level->addEntity(entity);
        ASSERT_TRUE(player->inventory.pickUp(boots, true, false));
        player->inventory.equipItem(boots);
        ASSERT_EQ(player->fireWalkCount, 1);
    }
    const auto flamesIn = [](const std::vector<std::shared_ptr<Entity>>& entities) {
        std::vector<std::shared_ptr<SpellEntity>> flames;
        for (const std::shared_ptr<Entity>& entity : entities)
            if (auto spell = std::dynamic_pointer_cast<SpellEntity>(entity);
                spell && !spell->dead && spell->spellType == SpellEntity::FIRE_WALK)
                flames.push_back(spell);
        return flames;
    };

    // The client's own walk to the left, one input frame a step, each taken in by the server.
    ASSERT_TRUE(walkLeft(50));
    EXPECT_LT(own->x, PARTY_X - 30.f) << "the client's player walked";
    EXPECT_NEAR(players[0]->x, own->x, 4.f) << "and the server's copy with it";
    EXPECT_TRUE(flamesIn(engine->entities).empty()) << "the client lays none of its own";
    const std::vector<std::shared_ptr<SpellEntity>> flames = flamesIn(serverEngine().entities);
    ASSERT_GE(flames.size(), 3u) << "the server's copy laid them";
    for (const std::shared_ptr<SpellEntity>& flame : flames) {
        EXPECT_EQ(flame->caster, players[0]);
        EXPECT_FLOAT_EQ(flame->y, FLOOR_Y - 2.f);
    }
    const auto copy = std::dynamic_pointer_cast<SpellEntity>(relay(flames.back()));
    ASSERT_NE(copy, nullptr) << "the client makes the server's flame";
    EXPECT_EQ(copy->spellType, SpellEntity::FIRE_WALK);
    EXPECT_EQ(flamesIn(engine->entities).size(), 1u);

    // A goblin of the server's that stands in the newest flame burns.
    const std::shared_ptr<Entity> goblin = spawnOnServer(EntityType::GOBLIN, 0.f, 0.f);
    ASSERT_TRUE(goblin);
    goblin->x = flames.back()->getCenterX() - goblin->width / 2.f;
    goblin->y = FLOOR_Y - goblin->height;
    step({ goblin });
    EXPECT_TRUE(std::static_pointer_cast<Unit>(goblin)->hasStatusEffect(STATUS_BURNING));
}

// ---- The client's own jumps and landings ----

// The client's own player's controls, one input frame a step, each frame taken in by the server.
class OnlineMovesTest : public OnlineHurtTest {
protected:
    void play(std::initializer_list<int> down, const std::vector<std::shared_ptr<Entity>>& replicated = {})
    {
        InputController& controller = input.controllers[0];
        controller.enabled = true;
        controller.previousActions = controller.currentActions;
        controller.currentActions.reset();
        uint16_t mask = 0;
        for (const int action : down) {
            controller.currentActions.set(static_cast<size_t>(action));
            mask = static_cast<uint16_t>(mask | (1u << action));
        }
        // The frame holds the player as the update finds it.
        client->queueInputFrame(mask, true);
        engine->handlePlayerInput(input, 0, 0);
        step(replicated, false);
        client->sendInput();
        ASSERT_EQ(forwardToServer(CL_INPUT), 1);
    }
    // Plays on until the client's player stands (it comes down from where the party was seated).
    void settle()
    {
        for (int i = 0; i < 120 && !(own->onGround && players[0]->onGround); ++i)
            play({});
        play({});
        ASSERT_TRUE(own->onGround);
    }
    // The player's tree of the kind, raised by its level-up requests.
    static void learn(Player& player, std::int32_t type, int levels)
    {
        for (const std::unique_ptr<Affinity>& affinity : player.affinities)
            if (affinity->type == type)
                for (int i = 0; i < levels; ++i)
                    player.levelUpAffinity(*affinity);
    }

    Input input;
};

// A jump in fire-jump boots: the client's own player makes no fireball of its own; the server's copy jumps the same
// frames and drops one fireball, which the client gets as one copy.
TEST_F(OnlineMovesTest, AFireJumpsFireballIsMadeOnceOnTheServer)
{
    constexpr std::int32_t PAGE_GREAVES = 171;
    const std::pair<Player*, Level*> sides[]
        = { { players[0].get(), &serverLevel() }, { own.get(), engine->currLevel.get() } };
    for (const auto& [player, level] : sides) {
        auto boots = std::make_shared<Item>(level, player->x, player->y, PAGE_GREAVES, 1);
        boots->addAttribute(ItemAttribute::make(1.f, ATTRIBUTE_FIRE_JUMP));
        std::shared_ptr<Entity> entity = boots;
        level->addEntity(entity);
        ASSERT_TRUE(player->inventory.pickUp(boots, true, false));
        player->inventory.equipItem(boots);
    }
    const auto fireballsIn = [](const std::vector<std::shared_ptr<Entity>>& entities) {
        std::vector<std::shared_ptr<Projectile>> balls;
        for (const std::shared_ptr<Entity>& entity : entities)
            if (auto shot = std::dynamic_pointer_cast<Projectile>(entity);
                shot && !shot->dead && shot->projectileType == Projectile::FIREBALL)
                balls.push_back(shot);
        return balls;
    };
    settle();
    play({ ACTION_JUMP });
    ASSERT_LT(own->vy, 0.f) << "the client's player jumped";
    EXPECT_LT(players[0]->vy, 0.f) << "and the server's copy with it";
    EXPECT_TRUE(fireballsIn(engine->entities).empty()) << "the client makes none of its own";
    const std::vector<std::shared_ptr<Projectile>> balls = fireballsIn(serverEngine().entities);
    ASSERT_EQ(balls.size(), 1u);
    EXPECT_EQ(balls.front()->instigator, players[0]);
    const auto copy = std::dynamic_pointer_cast<Projectile>(relay(balls.front()));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->projectileType, Projectile::FIREBALL);
    EXPECT_EQ(fireballsIn(engine->entities).size(), 1u);
}

// A stomp (vy 6 and gravity on top) lands hard. With Angelic Wings the client's own player takes no harm and asks the
// server to show the landing: the server's copy makes its sound, named after the player so that the player's own
// client, which heard it already, does not play it again, and its dust for everyone.
TEST_F(OnlineMovesTest, ASafeHardLandingIsShownToThePeersByTheServer)
{
    for (const std::shared_ptr<Player>& player : { std::shared_ptr<Player>(players[0]), own }) {
        Player::setAffinities(player, { AFFINITY_HOLY, AFFINITY_ANIMAL });
        learn(*player, AFFINITY_HOLY, 1);
        learn(*player, AFFINITY_ANIMAL, 2);
        ASSERT_TRUE(player->perks.noFallDamage);
        ASSERT_TRUE(player->perks.stompEnabled);
    }
    const auto netEvents = [this] {
        std::vector<std::shared_ptr<NetEvent>> events;
        for (const std::shared_ptr<Entity>& entity : serverEngine().entities)
            if (auto event = std::dynamic_pointer_cast<NetEvent>(entity); event && !event->dead)
                events.push_back(event);
        return events;
    };
    settle();
    play({ ACTION_JUMP });
    for (int i = 0; i < 8; ++i)
        play({});
    play({ ACTION_DOWN, ACTION_JUMP });
    ASSERT_TRUE(own->perks.stomping);
    for (int i = 0; i < 120 && !own->onGround; ++i)
        play({});
    ASSERT_TRUE(own->onGround);
    // The step after the contact takes the landing.
    play({});
    EXPECT_FLOAT_EQ(own->hp, own->maxHp) << "no harm from the fall";
    ASSERT_TRUE(own->landed) << "the landing waits for the next combat report";
    const std::vector<std::shared_ptr<NetEvent>> before = netEvents();
    for (const std::shared_ptr<NetEvent>& event : before)
        EXPECT_FALSE(event->kind == NetEvent::KIND_PARTICLES && event->particleKind == 15)
            << "the server shows no landing before it hears of it";

    client->sendEvents();
    EXPECT_FALSE(own->landed);
    ASSERT_EQ(forwardToServer(CL_COMBAT_EVENT), 1);
    std::vector<std::shared_ptr<NetEvent>> events;
    for (const std::shared_ptr<NetEvent>& event : netEvents())
        if (std::find(before.begin(), before.end(), event) == before.end())
            events.push_back(event);
    ASSERT_EQ(events.size(), 2u);
    const NetEvent& sound = *events[0];
    EXPECT_EQ(sound.kind, NetEvent::KIND_SOUND);
    EXPECT_EQ(sound.soundIndex, ResourceManager::getSoundIndex("player/land1.wav"));
    EXPECT_EQ(sound.originator, 0) << "named after the player who landed";
    const Player& copy = *players[0];
    EXPECT_FLOAT_EQ(sound.x, copy.getCenterX());
    const NetEvent& dust = *events[1];
    EXPECT_EQ(dust.kind, NetEvent::KIND_PARTICLES);
    EXPECT_EQ(dust.particleKind, 15);
    EXPECT_EQ(dust.particleCount, 7);
    EXPECT_FLOAT_EQ(dust.x, copy.x);
    EXPECT_FLOAT_EQ(dust.y, copy.y);

    // One report, one landing.
    client->sendEvents();
    EXPECT_EQ(forwardToServer(CL_COMBAT_EVENT), 0);
}

// ---- Footsteps ----

// The client walks its player. Its own copy's footsteps are its own: they sound there and raise their dust there,
// and its level makes no sound event of them. The server's copy walks the same input frames and makes each footstep
// a sound event carrying the player's slot, which that player's own client does not play again (every other client
// does).
TEST_F(OnlineHurtTest, TheServerSendsTheClientsFootstepsAsSoundEventsOfItsSlot)
{
    struct Heard {
        std::string name;
        std::uint8_t slot;
    };
    std::vector<Heard> heard;
    Level& server = serverLevel();
    const auto make = server.makeSoundEvent;
    server.makeSoundEvent = [make, &heard](const std::string& name, sf::Vector2f at, std::uint8_t slot) {
        heard.push_back({ name, slot });
        return make ? make(name, at, slot) : nullptr;
    };

    ASSERT_TRUE(walkLeft(100));
    ASSERT_LT(own->x, PARTY_X - 60.f) << "the client's player walked";
    ASSERT_GT(own->x, 24.f) << "and did not reach the wall";

    int left = 0;
    int right = 0;
    for (const Heard& sound : heard) {
        if (sound.name != "player/walk1.wav" && sound.name != "player/walk2.wav")
            continue;
        EXPECT_EQ(sound.slot, 0) << "the event names the walking player's slot";
        (sound.name == "player/walk1.wav" ? left : right) += 1;
    }
    EXPECT_GE(left, 2) << "the server's copy sends its footsteps";
    EXPECT_GE(right, 2);

    // The client's own steps raised dust at the feet along its walk, left of where it landed.
    const ParticleSystem& pool = *engine->currLevel->getParticleSystem();
    int dust = 0;
    for (std::uint32_t i = 0; i < pool.getCapacity(); ++i) {
        const Particle& particle = pool.getParticle(i);
        if (particle.allocated && particle.kind == 3 && particle.x < PARTY_X - 4.f
            && std::fabs(particle.y - FLOOR_Y) < 8.f)
            ++dust;
    }
    EXPECT_GE(dust, 2) << "the client's player raised dust as it walked";
}

// ---- Stuns ----

// The client is the one that stuns its own player. A bomb's push wave on the server reaches the client as a copy,
// which stuns the client's own player; the server's wave leaves the server's copy of that player as it is, until the
// client's next input brings the stun (the Stunned effect and the stunned state), which the copy's state carries on
// to every other client. A staggering hit the client reports stuns nothing on the server by itself.
TEST_F(OnlineHurtTest, TheClientStunsItsOwnPlayerAndTheServersCopyAndTheOtherClientsShowIt)
{
    reportHurt(static_cast<int32_t>(players[0]->staggerThreshold) + 4, PHYSICAL, -1);
    EXPECT_GT(players[0]->hurtFlashTimer, 0) << "the server replays the reported hit";
    EXPECT_FALSE(players[0]->hasStatusEffect(STATUS_STUNNED)) << "the replay stuns nothing";

    const sf::Vector2f centre = players[0]->getCenter();
    const auto wave
        = std::make_shared<SpellEntity>(SpellEntity::PUSH, 2, centre.x - 0.5f, centre.y - 0.5f, false, nullptr);
    std::shared_ptr<Entity> added = wave;
    serverLevel().addEntity(added);
    ASSERT_TRUE(relay(wave)) << "the client gets the wave";
    step({ wave }, false);
    EXPECT_TRUE(own->stunned) << "the wave's copy stunned the client's own player";
    EXPECT_FALSE(players[0]->hasStatusEffect(STATUS_STUNNED)) << "the server's wave leaves the server's copy be";
    EXPECT_FALSE(players[0]->stunned);

    sendInput();
    EXPECT_TRUE(players[0]->hasStatusEffect(STATUS_STUNNED)) << "the client's input brought the stun";
    EXPECT_TRUE(players[0]->stunned);
    snapshot->count = 0;
    ASSERT_TRUE(host->server.addEntityToSnapshot(*snapshot, players[0]));
    ClientLevel other;
    const auto view = other.copy<Player>(EntityType::PLAYER);
    ASSERT_TRUE(view);
    view->setEntityState(snapshot->entities[0]);
    bvhTree tree;
    EntityHandler::NetIdMap ids;
    EntityHandler::interpolate(other.entities, tree, ids);
    EXPECT_TRUE(view->stunned) << "another client's copy lies stunned";

    // Once the client's stun has run its course (the wave stuns afresh while it lasts), the next input frees the
    // server's copy.
    for (int i = 0; i < 3 * Player::HIT_STUN_STEPS && own->stunned; ++i)
        step({});
    step({});
    EXPECT_FALSE(own->stunned);
    EXPECT_FALSE(players[0]->hasStatusEffect(STATUS_STUNNED));
    EXPECT_FALSE(players[0]->stunned);
}

// ---- Rewards and traps on the client's own player ----

// The client's knight prays at the Bloody with 33 hit points to give: the server's shrine takes him in, the client's
// copy takes the blood from him, and the stat the god grants is raised in the server's record and, through the stat
// update, on his own machine, whatever the god's draw.
TEST_F(OnlineHurtTest, TheBloodysStatRewardIsKeptByTheClientsOwnPlayerAndTheServer)
{
    const auto shrine = std::make_shared<Shrine>(0.f, 0.f, Shrine::GOD_BLOOD);
    shrine->x = players[0]->getCenterX() - shrine->width / 2.f;
    shrine->y = FLOOR_Y - shrine->height;
    std::shared_ptr<Entity> added = shrine;
    serverLevel().addEntity(added);
    const auto copy = std::dynamic_pointer_cast<Shrine>(relay(shrine));
    ASSERT_TRUE(copy);
    ASSERT_TRUE(copy->isClientSide);
    const std::vector<int32_t> ownBase = own->baseStats;
    const std::vector<int32_t> recordBase = players[0]->baseStats;
    const int32_t shown = own->getStat(0) + own->getStat(1);

    // The client's prayer goes to the server with the next input.
    copy->activate(own, false);
    step({ shrine });
    ASSERT_EQ(shrine->offerings.size(), 1u) << "the server's shrine took the prayer";
    int steps = 0;
    for (; steps < 600 && !(shrine->offerings.empty() && copy->offerings.empty()); ++steps) {
        step({ shrine });
        host->server.sendPlayerEvents(0);
        for (const Sent& update : host->sentOfType(SV_STAT_UPDATE))
            deliver(std::vector<uint8_t>(update.bytes.begin(), update.bytes.end()));
        host->sent.clear();
    }
    ASSERT_LT(steps, 600) << "the rite ended";
    EXPECT_FLOAT_EQ(own->hp, 100.f - 33.f) << "the blood is taken once, on the player's own machine";
    const auto gained = [](const std::vector<int32_t>& now, const std::vector<int32_t>& before) {
        std::vector<int32_t> gain(7, 0);
        for (size_t k = 0; k < gain.size() && k < now.size() && k < before.size(); ++k)
            gain[k] = now[k] - before[k];
        return gain;
    };
    const std::vector<int32_t> recordGain = gained(players[0]->baseStats, recordBase);
    EXPECT_EQ(recordGain[0] + recordGain[1], 1) << "the server's record gains STR or DEX";
    EXPECT_EQ(gained(own->baseStats, ownBase), recordGain) << "the client's own player keeps the same reward";
    EXPECT_EQ(own->getStat(0) + own->getStat(1), shown + 1) << "and shows it";
}

// The Deranged's wrath draws each player's lot once, on the server: the client slaps its own player exactly when the
// server's draw says so (and never the remote player, whose own machine does), and the server leaves the slap of a
// client's player to that client. Over a run of draws both lots come up.
TEST_F(OnlineHurtTest, TheDerangedsWrathIsDrawnOnceByTheServer)
{
    bool slapped = false;
    bool spared = false;
    for (uint32_t seed = 1; seed <= 40 && !(slapped && spared); ++seed) {
        SCOPED_TRACE(seed);
        const auto shrine = std::make_shared<Shrine>(0.f, 0.f, Shrine::GOD_CHAOS);
        shrine->x = PARTY_X - 64.f;
        shrine->y = FLOOR_Y - shrine->height;
        std::shared_ptr<Entity> added = shrine;
        serverLevel().addEntity(added);
        const auto copy = std::dynamic_pointer_cast<Shrine>(relay(shrine));
        ASSERT_TRUE(copy);
        seedRandom(seed);
        for (int hit = 0; hit < 100 && !shrine->dead; ++hit) {
            DamageInfo blow(10, PHYSICAL, false, players[1], players[1]);
            shrine->hurt(blow);
        }
        ASSERT_TRUE(shrine->dead);
        const bool drawn = (shrine->slappedSlots & 1u) != 0;
        EXPECT_FALSE(players[0]->hasStatusEffect(STATUS_STUNNED)) << "the server's copy waits for its client";
        // The next tick's state brings the dead bit.
        ++host->server.clock;
        relay(shrine);
        ASSERT_TRUE(copy->dead);
        EXPECT_EQ(own->hasStatusEffect(STATUS_STUNNED), drawn) << "the client follows the server's draw";
        EXPECT_FALSE(remote->hasStatusEffect(STATUS_STUNNED));
        if (drawn) {
            EXPECT_LT(own->vy, 0.f) << "thrown up";
            EXPECT_LE(own->vx, 0.f) << "never to the right";
        }
        (drawn ? slapped : spared) = true;
        // The stun runs out before the next shrine falls.
        for (int i = 0; i < 240 && own->hasStatusEffect(STATUS_STUNNED); ++i)
            step({}, false);
        ASSERT_FALSE(own->hasStatusEffect(STATUS_STUNNED));
    }
    EXPECT_TRUE(slapped);
    EXPECT_TRUE(spared);
}

// A row of ten thrusts of a spike trap under the client's own player, whose priming walks the server sees by the
// client's input, while the trap's state reaches the client every third step: every thrust stabs him (in hard mode,
// in spike-breaking boots, for 5), on his own machine.
TEST_F(OnlineMovesTest, ASpikeTrapStabsTheClientsOwnPlayerEveryThrust)
{
    serverLevel().hardMode = true;
    engine->currLevel->hardMode = true;
    const ItemAttribute boots = ItemAttribute::make(1.f, ATTRIBUTE_SPIKE_BREAKING);
    boots.applyEffect(false, true, players[0]);
    boots.applyEffect(false, true, own);
    settle();
    const auto trap = std::make_shared<SpikeTrap>(std::floor(own->getCenterX() / 16.f) * 16.f, FLOOR_Y - 16.f);
    std::shared_ptr<Entity> added = trap;
    serverLevel().addEntity(added);
    ASSERT_TRUE(relay(trap));

    int stabs = 0;
    int thrusts = 0;
    bool wasExtended = false;
    float hp = own->hp;
    // The player walks across the plate towards its middle while it rests, which presses it, and stands on it while
    // it is primed and thrusting; the tenth thrust's window is played out.
    for (int i = 0; i < 2000 && (thrusts < 10 || trap->extension > 0.9f); ++i) {
        std::vector<std::shared_ptr<Entity>> sent;
        if (host->server.clock % 3 == 0)
            sent.push_back(trap);
        const bool resting = !trap->primed && !trap->extended && trap->cooldown == 0;
        if (resting && thrusts < 10)
            play({ own->getCenterX() < trap->getCenterX() ? ACTION_RIGHT : ACTION_LEFT }, sent);
        else
            play({}, sent);
        thrusts += trap->extended && !wasExtended ? 1 : 0;
        wasExtended = trap->extended;
        if (own->hp < hp) {
            ++stabs;
            EXPECT_FLOAT_EQ(own->hp, hp - 5.f);
        }
        hp = own->hp;
    }
    EXPECT_EQ(thrusts, 10) << "the server's trap thrust ten times";
    EXPECT_EQ(stabs, 10) << "and every thrust stabbed the client's own player";
}

// ---- What a copy shows ----

// What a rat's copy draws from, field by field, and the longest run of steps in which the copy showed otherwise than
// the server's rat.
struct RatLooks {
    std::string sheet;
    bool facingLeft = false;
    bool dead = false;

    static RatLooks of(const Rat& rat)
    {
        const Sprite* shown = rat.getCurrentSprite();
        return { shown != nullptr ? shown->getFileName() : std::string(), rat.facingLeft, rat.dead };
    }
};

// A frightened rat runs for good on the server; its copy, which gets a state every third step, shows it running too:
// every field the copy draws from catches up with the server's within the three steps a state takes to come.
TEST_F(OnlineHurtTest, AFrightenedRatsCopyShowsWhatTheServersRatShows)
{
    const auto rat = std::dynamic_pointer_cast<Rat>(spawnOnServer(EntityType::RAT, 60.f, FLOOR_Y - Rat::HEIGHT));
    ASSERT_TRUE(rat);
    const auto copy = std::dynamic_pointer_cast<Rat>(relay(rat));
    ASSERT_TRUE(copy);
    for (int i = 0; i < 30; ++i)
        step({ rat }, false);
    DamageInfo blow(1, PHYSICAL, false, players[0], nullptr);
    ASSERT_EQ(rat->hurt(blow), 1);
    ASSERT_TRUE(rat->scared);

    int longest[3] = {};
    int running[3] = {};
    int runningSteps = 0;
    for (int i = 0; i < 180; ++i) {
        std::vector<std::shared_ptr<Entity>> sent;
        if (host->server.clock % 3 == 0)
            sent.push_back(rat);
        step(sent, false);
        const RatLooks served = RatLooks::of(*rat);
        const RatLooks shown = RatLooks::of(*copy);
        const bool differs[3]
            = { served.sheet != shown.sheet, served.facingLeft != shown.facingLeft, served.dead != shown.dead };
        for (int f = 0; f < 3; ++f) {
            running[f] = differs[f] ? running[f] + 1 : 0;
            longest[f] = std::max(longest[f], running[f]);
        }
        runningSteps += served.sheet == "monster/rat/run.png" ? 1 : 0;
    }
    EXPECT_GT(runningSteps, 90) << "the server's rat runs";
    EXPECT_LE(longest[0], 3) << "the sheet shown";
    EXPECT_LE(longest[1], 3) << "the facing";
    EXPECT_EQ(longest[2], 0) << "alive";
}

// The network check's field comparison on a frightened rat: every state the server sends the rat's copy while the
// rat runs scared is kept by the copy word by word, the scared bit among them, so the check finds nothing lost.
TEST_F(OnlineHurtTest, TheFieldCheckFindsNothingLostByAFrightenedRatsCopy)
{
    const auto rat = std::dynamic_pointer_cast<Rat>(spawnOnServer(EntityType::RAT, 60.f, FLOOR_Y - Rat::HEIGHT));
    ASSERT_TRUE(rat);
    ASSERT_TRUE(relay(rat));
    DamageInfo blow(1, PHYSICAL, false, players[0], nullptr);
    ASSERT_EQ(rat->hurt(blow), 1);
    int scaredStates = 0;
    for (int i = 0; i < 30; ++i) {
        step({}, false);
        const std::shared_ptr<Entity> copy = relay(rat);
        ASSERT_TRUE(copy);
        scaredStates += rat->scared ? 1 : 0;
        for (const copy_fields::FieldLost& lost : copy_fields::stateFieldsLost({ &snapshot->entities[0] }, *copy))
            ADD_FAILURE() << "state " << i << " of the frightened rat: its copy gives back " << lost.field << " "
                          << lost.kept << " for " << lost.sent;
    }
    EXPECT_EQ(scaredStates, 30) << "the rat stayed frightened";
}

// An arrow stuck in a goblin on the server is stuck in the goblin's copy on the client. When the dead goblin leaves the
// server's level the arrow comes out of it there; the client, which still holds its copy of the goblin, lets go too,
// and the field check finds the arrow's copy keeping what it is sent.
TEST_F(OnlineHurtTest, AnArrowsCopyLetsGoOfTheUnitTheServersArrowCameOutOf)
{
    const auto goblin = std::dynamic_pointer_cast<Unit>(spawnOnServer(EntityType::GOBLIN, 0.f, 0.f));
    ASSERT_TRUE(goblin);
    goblin->x = 64.f;
    goblin->y = FLOOR_Y - goblin->height;
    const auto goblinCopy = std::dynamic_pointer_cast<Unit>(relay(goblin));
    ASSERT_TRUE(goblinCopy);
    auto arrow = std::make_shared<Projectile>(goblin->getCenterX() - 30.f, goblin->getCenterY() - 3.f, 4.f, 0.f,
        Projectile::ARROW, 0, 1, PHYSICAL, nullptr, Projectile::DEFAULT_TARGET_RANGE, nullptr, nullptr);
    arrow->weightless = true;
    std::shared_ptr<Entity> added = arrow;
    serverLevel().addEntity(added);
    for (int i = 0; i < 30 && !arrow->stuckIn; ++i)
        step({ goblin, arrow }, false);
    ASSERT_EQ(arrow->stuckIn, goblin) << "the server's arrow sticks in the goblin";
    for (int i = 0; i < 3; ++i)
        step({ goblin, arrow }, false);
    const auto copy = std::dynamic_pointer_cast<Projectile>(relay(arrow));
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->stuckIn, goblinCopy) << "the copy sticks in the goblin's copy";

    // The goblin falls and the server's pass takes it out of the level; the client has not heard of it yet.
    DamageInfo blow(1000, PURE, false, players[0], nullptr);
    goblin->hurt(blow);
    ASSERT_TRUE(goblin->dead);
    for (int i = 0; i < 600 && arrow->stuckIn; ++i)
        step({}, false);
    ASSERT_FALSE(arrow->stuckIn) << "the server's arrow came out of the goblin";
    ASSERT_FALSE(goblinCopy->dead);
    relay(arrow);
    EXPECT_FALSE(copy->stuckIn) << "the copy let go of the goblin's copy";
    EXPECT_TRUE(goblinCopy->ownedProjectiles.empty());
    for (const copy_fields::FieldLost& lost : copy_fields::stateFieldsLost({ &snapshot->entities[0] }, *copy))
        ADD_FAILURE() << "the arrow's copy gives back " << lost.field << " " << lost.kept << " for " << lost.sent;
}

} // namespace
