// A client mirrors the authority's dog from its replicated state: the state words carry it across, anything
// outside their tables is refused, the owner and the target are found among the client's own entities, and a
// carried dog is carried by the client's owner too. The dog wears its owner's colours on sheets the art makes.
#include "DogOwnerWorld.h"

#include "art/Manifest.h"
#include "resources/gfx/Sprite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each test changes fields on the authority's dog, passes its state to a second dog in a client
// world, and reads the outcome there. The two worlds live side by side: the base fixture's, with
// owner and dog(), and client, with clientOwner and clientDog. The path between the dogs is
// send(), a plain call that packs one EntityState and unpacks it, with no network and no game
// step. Players and targets are matched by index and id, so a test sets up both worlds before it
// sends.
class PetDogStateTest : public DogOwnerWorld {
protected:
    // The client's level is marked client-side before its player is added, and the first dog copy
    // is made last, when the owner it has to find is already in place.
    void SetUp() override
    {
        DogOwnerWorld::SetUp();
        addRanger();
        client = std::make_unique<PlayerWorld>(OPEN_ROOM);
        client->level->isClientSide = true;
        SteppedPlayer& added = client->addPlayer(48.f, 64.f);
        clientOwner = std::static_pointer_cast<Player>(added.shared_from_this());
        // The level gets two callbacks, a count of players and a lookup by index. The lookup
        // ignores its index and would return clientOwner for 3 or 255 as well, so it is the count
        // of one that tells such an index from a valid one.
        client->level->players = { [this] { return std::size_t { 1 }; },
            [this](std::size_t) { return std::static_pointer_cast<Unit>(clientOwner); } };
        newClientDog();
    }
    void TearDown() override
    {
        clientDog.reset();
        clientOwner.reset();
        client.reset();
        DogOwnerWorld::TearDown();
    }
    // The copy a client makes when the dog first reaches it.
    void newClientDog()
    {
        clientDog = PetDog::make(0.f, 0.f);
        ASSERT_NE(clientDog, nullptr);
        // A second call leaves the earlier copy in the client world and only moves clientDog on.
        // The owner's petDog must then follow to the newest copy, which the first test checks
        // after each send.
        client->add(clientDog);
    }
    void send() { clientDog->setEntityState(dog().getEntityState()); }

    std::unique_ptr<PlayerWorld> client;
    std::shared_ptr<Player> clientOwner;
    std::shared_ptr<PetDog> clientDog;
};

TEST_F(PetDogStateTest, AClientsCopyTakesTheDogsState)
{
    // The last two fields are needed because these counters do not arrive as the exact number: a
    // thrownTimer of 30 shows as 10 and a reviveCountdown of 45 as 60, while 0 stays 0. The
    // wind-up of 24 and the recall of 140 must arrive unchanged.
    struct Case {
        const char* name;
        std::int32_t state;
        bool facingLeft;
        bool resting;
        bool bouncy;
        bool aura;
        std::int32_t thrownTimer;
        std::int32_t reviveCountdown;
        std::int32_t lungeWindup;
        std::int32_t recallTimer;
        bool dead;
        // What the client's counters show.
        std::int32_t clientThrownTimer;
        std::int32_t clientReviveCountdown;
    };
    const Case cases[] = {
        { "following", PetDog::STATE_FOLLOW, false, false, false, false, 0, 0, 0, 0, false, 0, 0 },
        { "winding up a lunge", PetDog::STATE_COMBAT, true, false, false, true, 0, 0, 24, 0, false, 0, 0 },
        { "thrown to bounce", PetDog::STATE_THROWN, false, false, true, false, 30, 0, 0, 0, false, 10, 0 },
        { "told to stay", PetDog::STATE_STAY, true, true, false, false, 0, 0, 0, 140, false, 0, 0 },
        { "rising after a revival", PetDog::STATE_FOLLOW, false, false, false, false, 0, 45, 0, 0, true, 0, 60 },
    };
    PetDog& d = dog();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy in each row keeps a value received earlier from passing for one received
        // now.
        newClientDog();
        d.state = c.state;
        d.facingLeft = c.facingLeft;
        d.resting = c.resting;
        d.bouncyThrow = c.bouncy;
        d.auraActive = c.aura;
        d.thrownTimer = c.thrownTimer;
        d.reviveCountdown = c.reviveCountdown;
        d.lungeWindup = c.lungeWindup;
        d.recallTimer = c.recallTimer;
        d.dead = c.dead;
        d.x = 70.f;
        d.y = 90.f;
        d.vx = -1.5f;
        d.vy = 0.25f;
        d.hp = 42.f;
        d.onGround = true;
        send();

        const PetDog& copy = *clientDog;
        EXPECT_EQ(copy.state, c.state);
        EXPECT_EQ(copy.facingLeft, c.facingLeft);
        EXPECT_EQ(copy.resting, c.resting);
        EXPECT_EQ(copy.bouncyThrow, c.bouncy);
        EXPECT_EQ(copy.auraActive, c.aura);
        EXPECT_EQ(copy.thrownTimer, c.clientThrownTimer);
        EXPECT_EQ(copy.reviveCountdown, c.clientReviveCountdown);
        EXPECT_EQ(copy.lungeWindup, c.lungeWindup);
        EXPECT_EQ(copy.recallTimer, c.recallTimer);
        EXPECT_EQ(copy.dead, c.dead);
        EXPECT_TRUE(copy.onGround);
        EXPECT_FLOAT_EQ(copy.x, 70.f);
        EXPECT_FLOAT_EQ(copy.y, 90.f);
        EXPECT_FLOAT_EQ(copy.vx, -1.5f);
        EXPECT_FLOAT_EQ(copy.vy, 0.25f);
        EXPECT_FLOAT_EQ(copy.hp, 42.f);
        // The owner is the client's player of the same index, and the dog is its pet, dressed in its colours.
        EXPECT_EQ(copy.getOwner(), clientOwner);
        EXPECT_EQ(clientOwner->petDog, clientDog);
        // Even the dead and thrown rows expect the idle sheet: taking a state dresses the dog, but
        // the pose test calls interpolate() before it looks for any other sheet.
        EXPECT_EQ(copy.currentSprite, copy.sprites[PetDog::SPRITE_IDLE].get());
    }
}

TEST_F(PetDogStateTest, TheLastTargetIsFoundOnlyAmongTheClientsUnits)
{
    const std::shared_ptr<Unit> clientUnit = client->addUnit(EntityType::GOBLIN);
    // Ids are set by hand because they tie a target on the authority to a unit here. Looking up 8
    // meets an entity of the wrong kind, while 99 meets nothing.
    clientUnit->netId = 7;
    auto clientItem = std::make_shared<Item>(client->level.get(), 40.f, 40.f, 3, 1);
    client->add(clientItem)->netId = 8;

    struct Case {
        const char* name;
        std::int32_t serverId; // -1: no target on the authority
        std::shared_ptr<Unit> expected;
    };
    const Case cases[] = {
        { "a unit", 7, clientUnit },
        { "an item under the unit's id", 8, nullptr },
        { "an id nobody has", 99, nullptr },
        { "no target", -1, nullptr },
    };
    const std::shared_ptr<Unit> serverUnit = world->addUnit(EntityType::GOBLIN);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        serverUnit->netId = c.serverId;
        dog().lastTarget = c.serverId < 0 ? nullptr : serverUnit;
        // The copy starts each row with a target, so the three rows that expect null show an old
        // target being cleared.
        clientDog->lastTarget = clientUnit;
        send();
        EXPECT_EQ(clientDog->lastTarget, c.expected);
    }
}

TEST_F(PetDogStateTest, AStateOutsideTheTablesIsRefusedWhole)
{
    // Each function spoils a state that was packed in good order. They write to the packed bits
    // directly, so a change to the layout of flags, flags2 or flags3 has to be repeated here.
    struct Case {
        const char* name;
        std::function<void(EntityState&)> spoil;
    };
    // The wind-up row clears the top byte first, so the value is exactly 41 whatever was there.
    // 256 is the first number too big for a byte. NaN compares false with any bound, so a plain
    // check for too small or too large would let it through.
    const Case cases[] = {
        { "two states at once", [](EntityState& s) { s.flags |= (1u << 9) | (1u << 10); } },
        { "dead and alive", [](EntityState& s) { s.flags |= (1u << 6) | (1u << 7); } },
        { "neither dead nor alive", [](EntityState& s) { s.flags &= ~((1u << 6) | (1u << 7)); } },
        { "a wind-up longer than any lunge's", [](EntityState& s) { s.flags = (s.flags & 0x00FFFFFFu) | (41u << 24); } },
        { "a lunge frame past a byte", [](EntityState& s) { s.flags2 = 256u; } },
        { "a recall longer than a whistle's", [](EntityState& s) { s.flags3 = 161u; } },
        { "a position that is no number", [](EntityState& s) { s.x = std::numeric_limits<float>::quiet_NaN(); } },
        { "hit points that are no number", [](EntityState& s) { s.hp = std::numeric_limits<float>::infinity(); } },
    };
    PetDog& d = dog();
    d.state = PetDog::STATE_FOLLOW;
    d.x = 70.f;
    d.hp = 42.f;
    send();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // These four fields differ from the good state sent before the loop, so a state taken only
        // in part would show in at least one of them. The copy is not renewed, so each refusal
        // must also leave it intact for the next row.
        d.state = PetDog::STATE_COMBAT;
        d.recallTimer = 100;
        d.x = 100.f;
        d.hp = 20.f;
        EntityState spoilt = d.getEntityState();
        c.spoil(spoilt);
        clientDog->setEntityState(spoilt);
        EXPECT_EQ(clientDog->state, PetDog::STATE_FOLLOW);
        EXPECT_EQ(clientDog->recallTimer, 0);
        EXPECT_FLOAT_EQ(clientDog->x, 70.f);
        EXPECT_FLOAT_EQ(clientDog->hp, 42.f);
    }
    EXPECT_TRUE(logContains("PetDog::setEntityState: state refused"));
}

TEST_F(PetDogStateTest, AnOwnerIndexWithNoPlayerLeavesTheDogWithoutOwner)
{
    for (std::uint8_t index : { std::uint8_t { 3 }, std::uint8_t { 255 } }) {
        SCOPED_TRACE(static_cast<int>(index));
        newClientDog();
        owner->playerIndex = index;
        send();
        EXPECT_EQ(clientDog->getOwner(), nullptr);
        EXPECT_EQ(clientDog->currentSprite, nullptr);
    }
    // The same copy finds its owner as soon as a state brings a valid index, so having none is not
    // final.
    owner->playerIndex = 0;
    send();
    EXPECT_EQ(clientDog->getOwner(), clientOwner);
}

TEST_F(PetDogStateTest, ACarriedDogIsCarriedByTheClientsOwner)
{
    PetDog& d = dog();
    // The owner lifts its dog.
    d.centerAt(owner->getCenterX() + 1.f, owner->getCenterY() - 14.f);
    // Holding is recorded on both ends, heldUnit on the owner and pickedUpBy on the dog, so both
    // are set here and both are cleared when the dog is put down.
    owner->heldUnit = owner->petDog;
    d.setPickedUp(owner);
    send();
    ASSERT_TRUE(clientDog->isHeld());
    EXPECT_EQ(clientOwner->heldUnit, clientDog);
    EXPECT_EQ(clientDog->pickedUpBy.lock(), clientOwner);
    EXPECT_FLOAT_EQ(clientOwner->holdOffset.x, clientDog->getCenterX() - clientOwner->getCenterX());
    EXPECT_FLOAT_EQ(clientOwner->holdOffset.y, clientDog->getCenterY() - clientOwner->getCenterY());

    // While its owner holds it the client places it, not the state.
    const float heldX = clientDog->x;
    d.x += 5.f;
    send();
    EXPECT_FLOAT_EQ(clientDog->x, heldX);

    // Put down; from the next state on the client places it where the authority says.
    owner->heldUnit.reset();
    d.setPickedUp(std::weak_ptr<Unit>());
    send();
    EXPECT_FALSE(clientDog->isHeld());
    EXPECT_EQ(clientOwner->heldUnit, nullptr);
    // Nothing changes on the authority between these two sends. The first ends the hold; x is
    // compared only once another state has reached a dog that is already free.
    send();
    EXPECT_FLOAT_EQ(clientDog->x, d.x);
}

TEST_F(PetDogStateTest, TheClientShowsThePoseOfWhatTheDogDoes)
{
    struct Case {
        const char* name;
        std::int32_t state;
        bool onGround;
        float vx;
        float vy;
        bool dead;
        bool resting;
        bool bouncy;
        PetDog::SpriteIndex pose;
    };
    // Dead, resting and staying each override the idle pose of a dog standing still. The bouncing
    // throw is in the air like the falling dog, yet it spins instead of showing the jump.
    const Case cases[] = {
        { "standing", PetDog::STATE_FOLLOW, true, 0.f, 0.f, false, false, false, PetDog::SPRITE_IDLE },
        { "running", PetDog::STATE_FOLLOW, true, 1.2f, 0.f, false, false, false, PetDog::SPRITE_WALK },
        { "staying with nothing to bark at", PetDog::STATE_STAY, true, 0.f, 0.f, false, false, false,
            PetDog::SPRITE_SITTING },
        { "dead", PetDog::STATE_FOLLOW, true, 0.f, 0.f, true, false, false, PetDog::SPRITE_DEATH },
        { "resting", PetDog::STATE_FOLLOW, true, 0.f, 0.f, false, true, false, PetDog::SPRITE_SLEEPING },
        { "falling", PetDog::STATE_FOLLOW, false, 0.f, 2.f, false, false, false, PetDog::SPRITE_JUMP },
        { "thrown to bounce", PetDog::STATE_THROWN, false, 2.f, -1.f, false, false, true, PetDog::SPRITE_SPIN_ATTACK },
    };
    PetDog& d = dog();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d.state = c.state;
        d.onGround = c.onGround;
        d.vx = c.vx;
        d.vy = c.vy;
        d.dead = c.dead;
        d.resting = c.resting;
        d.bouncyThrow = c.bouncy;
        send();
        clientDog->interpolate();
        EXPECT_EQ(clientDog->currentSprite, clientDog->sprites[c.pose].get());
    }
}

TEST_F(PetDogStateTest, TheDogWearsItsOwnersColoursOnSheetsTheArtMakes)
{
    std::vector<art::Entry> entries;
    std::string problem;
    ASSERT_TRUE(art::readManifest(std::string(TARNVEL_SOURCE_DIR) + "/data/art/manifest.tsv", entries, problem))
        << problem;
    auto listed = [&](const std::string& name) -> const art::Entry* {
        for (const art::Entry& entry : entries)
            if (entry.name == name)
                return &entry;
        return nullptr;
    };

    struct Case {
        std::int32_t palette;
        const char* folder;
    };
    // The folder number is the palette held between 0 and 3, plus one: 2 gives folder 3, 9 counts
    // as 3 and gives 4, and -1 counts as 0 and gives 1.
    const Case cases[] = { { 0, "classes/pet/1/" }, { 2, "classes/pet/3/" }, { 3, "classes/pet/4/" },
        { 9, "classes/pet/4/" }, { -1, "classes/pet/1/" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.palette);
        // The old owner is let go before its world is replaced. The new ranger brings a new dog,
        // so dog() is asked for again in each row.
        owner.reset();
        world = makeWorld();
        addRanger(0, c.palette);
        const PetDog& d = dog();
        EXPECT_EQ(d.sprites[PetDog::SPRITE_WALK]->getFileName(), std::string(c.folder) + "walk.png");
        EXPECT_EQ(d.currentSprite, d.sprites[PetDog::SPRITE_IDLE].get());
        for (const std::unique_ptr<Sprite>& sprite : d.sprites) {
            ASSERT_NE(sprite, nullptr);
            const art::Entry* entry = listed(sprite->getFileName());
            ASSERT_NE(entry, nullptr) << sprite->getFileName();
            EXPECT_EQ(sprite->getFrameWidth(), entry->fw) << sprite->getFileName();
            EXPECT_EQ(sprite->getFrameHeight(), entry->fh) << sprite->getFileName();
            EXPECT_EQ(sprite->getFrameCount(), entry->frames) << sprite->getFileName();
        }
    }
}

} // namespace
