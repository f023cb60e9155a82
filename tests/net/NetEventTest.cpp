// Replicated one-shot effects: the originating client's own copy is suppressed, a local game always plays, the
// authority ends the event after its lifetime, the replicated record carries every field and what arrives
// from the network is checked before use.

#include "net/events/NetEvent.h"
#include "entity/EntityTestSupport.h"
#include "level/Level.h"
#include "net/events/ParticleNetEvent.h"
#include "resources/AudioFixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

// A level in one of the three roles with two player slots; slot `ownPlayer` is this machine's player.
struct Side {
    explicit Side(bool server, bool client, int ownPlayer = -1)
        : level(1, 1, 8, 8, 0)
    {
        level.isServerSide = server;
        level.isClientSide = client;
        level.setEntities(&entities);
        for (int i = 0; i < 2; ++i) {
            players.push_back(std::make_shared<TestUnit>());
            players.back()->locallyControlled = i == ownPlayer;
        }
        level.players.count = [this] { return players.size(); };
        level.players.at = [this](std::size_t i) { return std::static_pointer_cast<Unit>(players[i]); };
    }
    NetEvent& add(const std::shared_ptr<Entity>& made)
    {
        std::shared_ptr<Entity> event = made;
        level.addEntity(event);
        return static_cast<NetEvent&>(*event);
    }
    // A client's copy of a server's event: made, added, then given the received record.
    NetEvent& receive(NetEvent& fromServer)
    {
        NetEvent& copy = add(std::make_shared<NetEvent>(0.f, 0.f));
        copy.setEntityState(fromServer.getEntityState());
        return copy;
    }

    EntityList entities;
    Level level;
    std::vector<std::shared_ptr<TestUnit>> players;
};

std::shared_ptr<Entity> shake(std::uint8_t originator)
{
    std::shared_ptr<Entity> made = makeScreenShakeNetEvent({ 10.f, 20.f }, 512, 5, 5.f);
    static_cast<NetEvent&>(*made).originator = originator;
    return made;
}

TEST(NetEventTest, TheOriginatingClientDoesNotPlayItsOwnEffectAgain)
{
    // The server's event caused by player 1 reaches two clients: player 1's own and player 0's.
    Side server(true, false);
    NetEvent& sent = server.add(shake(1));
    EXPECT_EQ(sent.originator, 1) << "the server keeps the originator";
    sent.step();
    EXPECT_TRUE(sent.played);
    EXPECT_EQ(server.level.shakeTime, 5.f);

    Side own(false, true, 1);
    NetEvent& ownCopy = own.receive(sent);
    ownCopy.interpolate();
    EXPECT_TRUE(ownCopy.played) << "suppressed counts as played";
    EXPECT_EQ(own.level.shakeTime, 0.f);

    Side other(false, true, 0);
    NetEvent& otherCopy = other.receive(sent);
    otherCopy.interpolate();
    EXPECT_TRUE(otherCopy.played);
    EXPECT_EQ(other.level.shakeTime, 5.f);
    EXPECT_EQ(other.level.shakeMagnitude, 5.f);

    // Played once per side: a later pass does not start the shake again.
    other.level.shakeTime = 0.f;
    otherCopy.interpolate();
    EXPECT_EQ(other.level.shakeTime, 0.f);

    // In a local game every player is controlled here, and the originator is forgotten on entry: it plays.
    Side local(false, false, 1);
    NetEvent& localEvent = local.add(shake(1));
    EXPECT_EQ(localEvent.originator, NetEvent::NO_ORIGINATOR);
    localEvent.step();
    EXPECT_EQ(local.level.shakeTime, 5.f);
}

TEST(NetEventTest, TheAuthorityEndsTheEventOnItsSixtyFirstStepAndAClientNever)
{
    Side server(true, false);
    NetEvent& event = server.add(shake(NetEvent::NO_ORIGINATOR));
    for (int i = 0; i < NetEvent::LIFETIME; ++i) {
        event.step();
        ASSERT_FALSE(event.dead) << "step " << i + 1;
    }
    event.step();
    EXPECT_TRUE(event.dead);
    EXPECT_TRUE(event.removeWhenDead);

    Side client(false, true, 0);
    NetEvent& copy = client.receive(event);
    for (int i = 0; i < 2 * NetEvent::LIFETIME; ++i)
        copy.interpolate();
    EXPECT_FALSE(copy.dead) << "the server ends it by no longer sending it";
}

TEST(NetEventTest, TheReplicatedRecordCarriesEveryKind)
{
    std::shared_ptr<Entity> sound = makeSoundNetEvent("x.wav", { 3.f, 4.f }, 2);
    static_cast<NetEvent&>(*sound).soundIndex = 0x1234;
    std::shared_ptr<Entity> global = makeGlobalSoundNetEvent("x.wav", 3);
    static_cast<NetEvent&>(*global).soundIndex = 0x1234;
    std::shared_ptr<Entity> burst = makeParticleNetEvent({ 16.f, 32.f }, { 16.f, 8.f }, 15, 7, -3, false);
    std::shared_ptr<Entity> none = std::make_shared<NetEvent>(1.f, 2.f);
    struct Case {
        std::shared_ptr<Entity> made;
        std::uint32_t word;
    };
    for (const Case& c : { Case { sound, 0x00011234u }, Case { global, 0x00001234u }, Case { burst, 0x02000F07u },
             Case { shake(1), 0x03050200u }, Case { none, 0x04000000u } }) {
        NetEvent& from = static_cast<NetEvent&>(*c.made);
        const EntityState& state = from.getEntityState();
        EXPECT_EQ(std::bit_cast<std::uint32_t>(state.dx), c.word);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(from.vx), c.word) << "the entity's own fields match the record";
        EXPECT_EQ(state.flags2, std::uint32_t(from.originator) << 8);

        NetEvent to(0.f, 0.f);
        to.setEntityState(state);
        EXPECT_EQ(to.kind, from.kind);
        EXPECT_EQ(sf::Vector2f(to.x, to.y), sf::Vector2f(from.x, from.y));
        EXPECT_EQ(to.soundIndex, from.soundIndex);
        EXPECT_EQ(to.positional, from.positional);
        EXPECT_EQ(to.particleKind, from.particleKind);
        EXPECT_EQ(to.particleCount, from.particleCount);
        EXPECT_EQ(to.particleVariant, from.particleVariant);
        EXPECT_EQ(sf::Vector2f(to.width, to.height), sf::Vector2f(from.width, from.height));
        EXPECT_EQ(to.shakeCode, from.shakeCode);
        EXPECT_EQ(to.shakeDuration, from.shakeDuration);
        EXPECT_EQ(to.shakeMagnitude, from.shakeMagnitude);
        EXPECT_EQ(to.originator, from.originator);
    }
}

TEST(NetEventTest, WhatArrivesFromTheNetworkIsCheckedBeforeUse)
{
    Side client(false, true, 0);
    NetEvent& burst = client.add(std::make_shared<NetEvent>(0.f, 0.f));
    EntityState state;
    state.dx = std::bit_cast<float>(0x02000305u); // kind 2, particle kind 3, 5 particles
    state.dy = std::numeric_limits<float>::quiet_NaN();
    state.hp = -4.f;
    state.flags2 = 0xC8u << 8; // originator 200
    burst.setEntityState(state);
    EXPECT_EQ(burst.originator, NetEvent::NO_ORIGINATOR);
    EXPECT_EQ(sf::Vector2f(burst.width, burst.height), sf::Vector2f(0.f, 0.f));
    burst.interpolate();
    EXPECT_TRUE(burst.played);
    EXPECT_EQ(client.level.getParticleSystem()->getAllocatedCount(), 5u) << "all at the event's corner";

    // An unknown kind plays nothing and stays unplayed; a magnitude that is no number becomes 0.
    NetEvent& unknown = client.add(std::make_shared<NetEvent>(0.f, 0.f));
    state.dx = std::bit_cast<float>(0x07000000u);
    unknown.setEntityState(state);
    unknown.interpolate();
    EXPECT_FALSE(unknown.played);
    NetEvent& quake = client.add(std::make_shared<NetEvent>(0.f, 0.f));
    state.dx = std::bit_cast<float>(0x03090000u);
    state.dy = std::numeric_limits<float>::infinity();
    quake.setEntityState(state);
    quake.interpolate();
    EXPECT_EQ(client.level.shakeTime, 9.f);
    EXPECT_EQ(client.level.shakeMagnitude, 0.f);
}

TEST(NetEventTest, AParticleEventSpawnsItsCountInsideItsBox)
{
    struct Case {
        int count;
        bool enabled;
        std::uint32_t spawned;
    };
    for (const Case& c : { Case { 10, true, 10u }, Case { 0, true, 0u }, Case { 10, false, 0u } }) {
        Side local(false, false);
        local.level.particlesEnabled = c.enabled;
        NetEvent& event = local.add(makeParticleNetEvent({ 16.f, 32.f }, { 16.f, 16.f }, 2, c.count, 0, false));
        event.step();
        EXPECT_TRUE(event.played) << c.count << " " << c.enabled;
        EXPECT_EQ(local.level.getParticleSystem()->getAllocatedCount(), c.spawned) << c.count << " " << c.enabled;
    }
    // A count that does not fit the event's byte is held to it.
    EXPECT_EQ(static_cast<NetEvent&>(*makeParticleNetEvent({}, {}, 2, 300, 0, false)).particleCount, 255);
    EXPECT_EQ(static_cast<NetEvent&>(*makeParticleNetEvent({}, {}, 2, -1, 0, false)).particleCount, 0);
}

class NetEventSoundTest : public AudioFixture { };

TEST_F(NetEventSoundTest, ASoundEventPlaysTheNameOfItsIndexOnce)
{
    std::vector<AssetTask> tasks;
    for (const char* name : { "b.wav", "a.wav" }) {
        writeSound(name);
        tasks.push_back(task(Task::SOUND, name));
    }
    loadInline(tasks);

    Side local(false, false);
    NetEvent& event = local.add(makeSoundNetEvent("b.wav", { 5.f, 6.f }, 4));
    EXPECT_EQ(event.soundIndex, 1) << "b.wav's place in the sorted list";
    event.step();
    event.step();
    ASSERT_EQ(ResourceManager::getActiveSounds().size(), 1u);

    // An index past the end of the list plays the empty name, which finds no sound.
    NetEvent& lost = local.add(makeGlobalSoundNetEvent("absent.wav", 4));
    EXPECT_EQ(lost.soundIndex, 2);
    EXPECT_FALSE(lost.positional);
    lost.step();
    EXPECT_TRUE(lost.played);
    EXPECT_EQ(ResourceManager::getActiveSounds().size(), 1u);
    bool emptyName = false;
    for (const std::string& line : logLines())
        emptyName = emptyName || line.ends_with("Could not find SFX: ");
    EXPECT_TRUE(emptyName);
}

} // namespace
