// The spell's network record: a spell packed on the authority and applied to a client's copy, which starts as
// the client's factory makes it (kind 42 at (0, 0), no caster) in a client level.
#include "../player/PlayerTestSupport.h"
#include "combat/SpellEntity.h"
#include "resources/gfx/Sprite.h"
#include "support/LeaveWorld.h"
#include "support/NetworkCopy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Both peers are built from this one 20 by 7 map, so a place inside the server's level is inside
// the client's as well, and a refusal for lying outside the level can only come from the record.
const std::vector<std::string> ROOM = {
    "####################",
    "#..................#",
    "#..................#",
    "#..................#",
    "#..................#",
    "#..................#",
    "####################",
};

// The ids differ from each other and from the 30 given to the spells, because caster, frozen unit
// and partner are named in a record by id and must resolve to one entity.
constexpr std::int32_t UNIT_ID = 7;
constexpr std::int32_t PARTNER_ID = 60;

// A unit whose step, drawing and collision do nothing, so it changes only when a spell or a test
// changes it.
struct StandingUnit : Unit {
    StandingUnit(float px, float py)
        : Unit(px, EntityType::GOBLIN, py, 12.f, 12.f)
    {
    }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
};

// The server's level and a client's, each with the same unit under the same net id.
struct Peers {
    // The side flags are set before anything is added, so the units join levels that already know
    // which side they are. Both units end up with the same id, which is what lets a caster sent
    // from the server come out as clientUnit.
    Peers()
    {
        server.level->isServerSide = true;
        client.level->isClientSide = true;
        serverUnit = server.add(std::make_shared<StandingUnit>(120.f, 60.f));
        serverUnit->netId = UNIT_ID;
        clientUnit = makeClientCopy<Unit>(EntityType::GOBLIN, *client.level);
        clientUnit->setEntityState(serverUnit->getEntityState());
        clientUnit->netId = UNIT_ID;
    }
    // Both entity lists are emptied of the world here, while the two worlds still exist; the
    // members themselves are destroyed only after this body has run.
    ~Peers()
    {
        leaveWorld(server.entities);
        leaveWorld(client.entities);
    }
    // The destructor takes down the two worlds a Peers holds, so it is not copied; the table's
    // functions receive it by reference.
    Peers(const Peers&) = delete;
    Peers& operator=(const Peers&) = delete;
    // Makes the sending side: a team 1 spell cast by serverUnit. Each spell made here gets id 30,
    // the same as copy() gives. A test may cast several, because it hands each record straight to
    // the copy it is meant for and does not route it by id.
    std::shared_ptr<SpellEntity> cast(int kind, float px = 50.f, float py = 40.f)
    {
        auto spell = server.add(std::make_shared<SpellEntity>(kind, 1, px, py, false, serverUnit));
        spell->netId = 30;
        return spell;
    }
    // The same spell on both sides (a partner both peers know).
    std::pair<std::shared_ptr<SpellEntity>, std::shared_ptr<SpellEntity>> shared(int kind, std::int32_t netId)
    {
        // The partner has no caster and stands at (90, 40), away from the default cast at (50,
        // 40). It takes its own id, since the client has to find it by that id when another
        // spell's record names it.
        auto onServer = server.add(std::make_shared<SpellEntity>(kind, 1, 90.f, 40.f, false, nullptr));
        onServer->netId = netId;
        auto onClient = makeClientCopy<SpellEntity>(EntityType::SPELL, *client.level);
        onClient->setEntityState(onServer->getEntityState());
        onClient->netId = netId;
        return { onServer, onClient };
    }
    // A blank receiver that has not had a record yet. Its kind, team, caster and place must all
    // come from the first setEntityState.
    std::shared_ptr<SpellEntity> copy()
    {
        auto made = makeClientCopy<SpellEntity>(EntityType::SPELL, *client.level);
        made->netId = 30;
        return made;
    }
    // Takes a spell out of the server's level as the entity pass removes a finished one.
    void drop(const std::shared_ptr<SpellEntity>& spell)
    {
        // Leaving the list does not destroy the spell while the caller still holds it. To see a
        // weak link to it expire, the caller must also let go of its own pointer.
        spell->dead = true;
        std::erase(server.entities, spell);
        spell->setLevel(nullptr);
        spell->clearEntityListMark();
    }
    // Counts by entity type, for effects that applying a record creates as a side product, such as
    // the lance's bolt.
    int countOnClient(EntityType kind) const
    {
        int n = 0;
        for (const auto& e : client.entities)
            n += e->type == kind ? 1 : 0;
        return n;
    }

    // The worlds are declared before the unit pointers, so on destruction the pointers are
    // released first and the worlds after them.
    PlayerWorld server { ROOM };
    PlayerWorld client { ROOM };
    std::shared_ptr<Unit> serverUnit;
    std::shared_ptr<Unit> clientUnit;
};

// Runs one round trip per spell kind: cast on the server, prepare the fields, pack, apply to a
// blank copy, then compare. The checks shared by the kinds are in the loop at the end, and a row
// adds what is particular to its kinds.
TEST(SpellStateTest, EveryKindArrivesOnTheClientAsItWasSent)
{
    using Prepare = std::function<void(Peers&, SpellEntity&)>;
    using Check = std::function<void(Peers&, const SpellEntity& sent, const SpellEntity& copy)>;
    // prepare changes the server's spell before it is packed; check sees both spells after the
    // record has been applied. Kinds that share a row must all pass the same check.
    struct Row {
        std::vector<int> kinds;
        Prepare prepare;
        Check check;
    };
    // For kinds without fields of their own to compare; the loop's checks of kind, team, caster,
    // place and speed still apply to them.
    const auto nothing = [](Peers&, SpellEntity&) {};
    const auto noCheck = [](Peers&, const SpellEntity&, const SpellEntity&) {};
    const auto sameTimer = [](Peers&, const SpellEntity& s, const SpellEntity& c) { EXPECT_EQ(c.timer, s.timer); };
    const auto setTimer = [](Peers&, SpellEntity& s) { s.timer = 123; };
    const auto damages = [](Peers&, SpellEntity& s) {
        s.minDamage = 4;
        // 70000 does not fit in 16 bits, where it would come back as 70000 - 65536 = 4464, so this
        // proves that the maximum travels in a wider field.
        s.maxDamage = 70000;
    };
    const auto sameDamages = [](Peers&, const SpellEntity& s, const SpellEntity& c) {
        EXPECT_EQ(c.minDamage, s.minDamage);
        EXPECT_EQ(c.maxDamage, s.maxDamage);
    };
    // Rows marked [&] call the helper lambdas above by reference. That holds because the table and
    // the helpers live in the same function and the rows run before it returns.
    const std::vector<Row> rows = {
        { { SpellEntity::PUSH, SpellEntity::BARK }, [](Peers&, SpellEntity& s) { s.stage = 300; },
            [](Peers&, const SpellEntity& s, const SpellEntity& c) { EXPECT_EQ(c.stage, 300); } },
        { { SpellEntity::PORTAL, SpellEntity::PORTAL_ENTRANCE }, nothing, noCheck },
        { { SpellEntity::EXPLOSION },
            [](Peers&, SpellEntity& s) {
                s.minDamage = 4;
                s.maxDamage = 9;
                // For an explosion the record's dx and dy hold the width and height, so these two
                // sizes take the place of the speed.
                s.width = 40.f;
                s.height = 24.f;
                s.breaksTiles = false;
                s.setScale(1.5f);
            },
            [](Peers&, const SpellEntity&, const SpellEntity& c) {
                EXPECT_EQ(c.minDamage, 4);
                EXPECT_EQ(c.maxDamage, 9);
                EXPECT_EQ(c.width, 40.f);
                EXPECT_EQ(c.height, 24.f);
                EXPECT_FALSE(c.breaksTiles);
                EXPECT_EQ(c.scale, 1.5f);
                // The spell was sent with a vx of 1.5 and a width of 40; neither may turn up as a
                // speed on the copy, since dx means width here.
                EXPECT_EQ(c.vx, 0.f);
            } },
        { { SpellEntity::ICE_SHARD },
            [](Peers& p, SpellEntity& s) {
                // The attach comes first and the values after it, so the numbers packed are the
                // ones written here, whatever the attach itself set.
                s.attachIceToTarget(p.serverUnit);
                s.iceOffsetX = 1.5f;
                s.iceOffsetY = -2.25f;
                s.timer = 200;
                s.angle = 359.7f;
            },
            [](Peers& p, const SpellEntity&, const SpellEntity& c) {
                EXPECT_EQ(c.frozenTarget, p.clientUnit);
                ASSERT_EQ(p.clientUnit->iceBlocks.size(), 1u);
                // The tie must hold in both directions: the copy knows its unit, and the unit
                // lists this very copy among its ice blocks.
                EXPECT_EQ(p.clientUnit->iceBlocks[0].get(), &c);
                EXPECT_EQ(c.iceOffsetX, 1.5f);
                EXPECT_EQ(c.iceOffsetY, -2.25f);
                EXPECT_EQ(c.timer, 200);
                // The angle travels as whole degrees with the fraction cut off, not rounded: 359.7
                // arrives as 359.
                EXPECT_EQ(c.angle, 359.f);
            } },
        { { SpellEntity::WEB },
            [](Peers&, SpellEntity& s) {
                s.burnTimer = 30;
                s.webStrength = 12.9f;
                s.lingerTimer = 20;
            },
            [](Peers&, const SpellEntity& s, const SpellEntity& c) {
                EXPECT_EQ(c.burnTimer, 30u);
                // Web strength loses its fraction too, so 12.9 arrives as 12 and not 13.
                EXPECT_EQ(c.webStrength, 12.f);
                EXPECT_EQ(c.lingerTimer, 20);
                EXPECT_EQ(c.mirrored, s.mirrored);
            } },
        { { SpellEntity::SHOCKWAVE },
            [](Peers&, SpellEntity& s) {
                s.timer = 77;
                s.minDamage = 3;
                s.maxDamage = 8;
            },
            [](Peers&, const SpellEntity&, const SpellEntity& c) {
                EXPECT_EQ(c.timer, 77);
                EXPECT_EQ(c.minDamage, 3);
                EXPECT_EQ(c.maxDamage, 8);
            } },
        { { SpellEntity::HEAL, SpellEntity::FLOATER_SWARM }, [](Peers&, SpellEntity& s) { s.ticks = 44; },
            [](Peers&, const SpellEntity&, const SpellEntity& c) { EXPECT_EQ(c.ticks, 44u); } },
        { { SpellEntity::FROST_NOVA, SpellEntity::HEAL_CIRCLE },
            [](Peers&, SpellEntity& s) {
                s.stage = 17;
                s.setScale(0.4f);
            },
            [](Peers&, const SpellEntity& s, const SpellEntity& c) {
                EXPECT_EQ(c.stage, 17);
                // This scale may be off by up to 1/255, about 0.004, whereas the explosion's scale
                // is sent as a full float and compared exactly.
                EXPECT_NEAR(c.scale, 0.4f, 1.f / 255.f);
                EXPECT_EQ(c.novaLarge, s.novaLarge);
            } },
        { { SpellEntity::GOD_SWORD },
            [](Peers&, SpellEntity& s) {
                // 300 is more than a byte holds; cut to 8 bits it would arrive as 44.
                s.ticks = 300;
                s.lingerTimer = 40;
                s.facingLeft = true;
            },
            [](Peers&, const SpellEntity&, const SpellEntity& c) {
                EXPECT_EQ(c.ticks, 300u);
                EXPECT_EQ(c.lingerTimer, 40);
                EXPECT_TRUE(c.facingLeft);
            } },
        { { SpellEntity::FIRE_WALK, SpellEntity::BEAR_STOMP, SpellEntity::BALL_LIGHTNING,
              SpellEntity::BALL_LIGHTNING_BEAM, SpellEntity::ROD_WAVE, SpellEntity::POISON_SPORE },
            setTimer, sameTimer },
        { { SpellEntity::TK_WAVE },
            [](Peers&, SpellEntity& s) {
                s.stage = 9;
                // 0.5 lies between two steps of 1/255: 127/255 is about 0.498 and 128/255 about
                // 0.502. An exact comparison would therefore be wrong for a scale sent in such
                // steps.
                s.scale = 0.5f;
            },
            [](Peers&, const SpellEntity&, const SpellEntity& c) {
                EXPECT_EQ(c.stage, 9);
                EXPECT_NEAR(c.scale, 0.5f, 1.f / 255.f);
            } },
        { { SpellEntity::ELEC_LANCE },
            [](Peers&, SpellEntity& s) {
                s.facingLeft = true;
                // The lance also sends its width in dx, which is why its copy is expected to have
                // no speed below.
                s.width = 48.f;
                s.timer = 37;
            },
            [](Peers& p, const SpellEntity&, const SpellEntity& c) {
                EXPECT_TRUE(c.facingLeft);
                EXPECT_EQ(c.width, 48.f);
                EXPECT_EQ(c.timer, 37) << "facing left does not enter the timer";
                EXPECT_EQ(c.vx, 0.f);
                // The count can be exactly one because each kind runs in fresh worlds, and
                // applying the record is what creates the effect.
                EXPECT_EQ(p.countOnClient(EntityType::SPECIAL_EFFECT), 1) << "its bolt";
            } },
        { { SpellEntity::FLAME_PILLAR },
            [](Peers&, SpellEntity& s) {
                s.timer = 33;
                s.onGround = true;
            },
            [](Peers&, const SpellEntity&, const SpellEntity& c) {
                EXPECT_EQ(c.timer, 33);
                EXPECT_TRUE(c.onGround);
            } },
        { { SpellEntity::LIGHTNING },
            [&](Peers& p, SpellEntity& s) {
                damages(p, s);
                s.timer = 4;
            },
            [&](Peers& p, const SpellEntity& s, const SpellEntity& c) {
                sameDamages(p, s, c);
                EXPECT_EQ(c.timer, 4);
            } },
        { { SpellEntity::CARRIED_BOLT, SpellEntity::BLADE_ATTACK, SpellEntity::MECH_BEAM, SpellEntity::SUPER_LASER },
            [&](Peers& p, SpellEntity& s) {
                // All the fields are set for all four kinds, but the check asks only for those the
                // kind must deliver: damages for each, width for the mech beam, and both timers
                // for the super laser.
                damages(p, s);
                s.timer = 25;
                s.timerStart = 30;
                s.width = 80.f;
            },
            [&](Peers& p, const SpellEntity& s, const SpellEntity& c) {
                sameDamages(p, s, c);
                if (s.spellType == SpellEntity::MECH_BEAM) {
                    EXPECT_EQ(c.width, 80.f);
                }
                if (s.spellType == SpellEntity::SUPER_LASER) {
                    EXPECT_EQ(c.timer, 25);
                    EXPECT_EQ(c.timerStart, 30);
                }
            } },
        { { SpellEntity::ELEC_TRAP_LIGHTNING },
            [&](Peers& p, SpellEntity& s) {
                damages(p, s);
                s.stage = 3;
            },
            [&](Peers& p, const SpellEntity& s, const SpellEntity& c) {
                sameDamages(p, s, c);
                EXPECT_EQ(c.stage, 3);
            } },
        { { SpellEntity::ROD_MAGIC },
            [](Peers&, SpellEntity& s) {
                s.originX = 12.5f;
                s.originY = 30.25f;
                s.beamAngle = 1.2f;
            },
            [](Peers&, const SpellEntity&, const SpellEntity& c) {
                EXPECT_EQ(c.originX, 12.5f);
                EXPECT_EQ(c.originY, 30.25f);
                // Exact equality is intended: 1.2 has no exact binary form, so it only matches if
                // the float arrives with its bits unchanged.
                EXPECT_EQ(c.beamAngle, 1.2f);
            } },
        { { SpellEntity::ROD_SPACER },
            [](Peers& p, SpellEntity& s) {
                // The partner has to exist on both sides before the record is applied, or the
                // client would find nothing under its id. The local pair may go out of scope, as
                // the server's entity list keeps the partner alive for the weak link.
                const auto partners = p.shared(SpellEntity::ROD_SPACER, PARTNER_ID);
                // These replace the loop's 1.5 and -0.5 and are set before the link is made. The
                // copy must show them both as its speed and as its base speed.
                s.vx = 2.f;
                s.vy = 1.25f;
                s.linkTo(partners.first);
                partners.first->linkTo(std::static_pointer_cast<SpellEntity>(s.shared_from_this()));
            },
            [](Peers& p, const SpellEntity&, const SpellEntity& c) {
                const auto partner = c.linkedSpell.lock();
                ASSERT_TRUE(partner);
                EXPECT_EQ(partner->netId, PARTNER_ID);
                // Both worlds live in one process, so a pointer to the server's partner would
                // carry the right id as well. Comparing the level proves that the client linked
                // its own.
                EXPECT_EQ(partner->level, p.client.level.get());
                EXPECT_EQ(c.baseVx, 2.f);
                EXPECT_EQ(c.baseVy, 1.25f);
                EXPECT_FALSE(c.dead);
            } },
        { { SpellEntity::LIGHTBEAM, SpellEntity::LIGHTNINGBEAM },
            [&](Peers& p, SpellEntity& s) {
                // This is a first record, so the beam values are expected exactly. Later records
                // ease some of them, which OneShotAndEasedWords covers.
                damages(p, s);
                s.originX = 70.f;
                s.originY = 33.f;
                s.beamAngle = 0.7f;
                s.beamLength = 140.f;
                s.beamWidth = 0.95f;
                s.phase = 0.05f;
            },
            [&](Peers& p, const SpellEntity& s, const SpellEntity& c) {
                sameDamages(p, s, c);
                EXPECT_EQ(c.originX, 70.f);
                EXPECT_EQ(c.originY, 33.f);
                EXPECT_EQ(c.beamAngle, 0.7f);
                EXPECT_EQ(c.beamLength, 140.f);
                EXPECT_EQ(c.beamWidth, 0.95f);
                EXPECT_EQ(c.phase, 0.05f);
            } },
        { { SpellEntity::DIMENSION_RIFT },
            [](Peers& p, SpellEntity& s) {
                // Unlike the rod spacer's weak link, this one owns its partner, and only this end
                // is tied.
                s.riftPartner = p.shared(SpellEntity::DIMENSION_RIFT, PARTNER_ID).first;
                s.facingLeft = true;
                s.ticks = 250;
            },
            [](Peers& p, const SpellEntity&, const SpellEntity& c) {
                ASSERT_TRUE(c.riftPartner);
                EXPECT_EQ(c.riftPartner->netId, PARTNER_ID);
                EXPECT_EQ(c.riftPartner->level, p.client.level.get());
                EXPECT_TRUE(c.facingLeft);
                EXPECT_FALSE(c.riftCompanion);
                EXPECT_EQ(c.ticks, 250u);
            } },
        { { SpellEntity::PATROL_BALL, SpellEntity::MAGIC_SWORD, SpellEntity::TORTOISE_FIRE, SpellEntity::STEALTH_SMOKE,
              SpellEntity::FIRE_WAVE, SpellEntity::LIGHTNINGBEAM_INSTANT, SpellEntity::METEOR_MARKER,
              SpellEntity::WIND_SLASH, SpellEntity::CULTIST_SWARM, SpellEntity::UNKNOWN },
            nothing, noCheck },
    };
    // Kinds whose record uses dx and dy for something else, or whose copy stands still.
    const std::vector<int> stillOnClient = { SpellEntity::PUSH, SpellEntity::BARK, SpellEntity::FROST_NOVA,
        SpellEntity::HEAL_CIRCLE, SpellEntity::PORTAL_ENTRANCE, SpellEntity::EXPLOSION, SpellEntity::ELEC_LANCE,
        SpellEntity::LIGHTBEAM, SpellEntity::LIGHTNINGBEAM };
    // Indexed by kind, and read after the loop: a kind below TYPE_COUNT that no row lists fails
    // the test, so a new kind needs a row here.
    std::vector<bool> covered(SpellEntity::TYPE_COUNT, false);
    for (const Row& row : rows) {
        for (const int kind : row.kinds) {
            SCOPED_TRACE(SpellEntity::getTypeName(kind) + " (" + std::to_string(kind) + ")");
            covered[static_cast<std::size_t>(kind)] = true;
            // New worlds for each kind keep ice blocks, partners, effects and reused ids of one
            // kind out of the next one's checks.
            Peers peers;
            const auto sent = peers.cast(kind);
            // Set before prepare runs, so that a row can put its own speed in place of this one.
            sent->vx = 1.5f;
            sent->vy = -0.5f;
            row.prepare(peers, *sent);
            const auto copy = peers.copy();
            copy->setEntityState(sent->getEntityState());
            EXPECT_EQ(copy->spellType, kind);
            EXPECT_EQ(copy->team, 1);
            // The record can only name the caster by id; the copy must end up with the client's
            // unit, not the server's object.
            EXPECT_EQ(copy->caster, peers.clientUnit);
            // Beams are compared by their origin in their own row instead of by x and y.
            if (kind != SpellEntity::LIGHTBEAM && kind != SpellEntity::LIGHTNINGBEAM) {
                EXPECT_FLOAT_EQ(copy->x, sent->x);
                EXPECT_FLOAT_EQ(copy->y, sent->y);
            }
            if (std::find(stillOnClient.begin(), stillOnClient.end(), kind) == stillOnClient.end()) {
                EXPECT_EQ(copy->vx, sent->vx);
                EXPECT_EQ(copy->vy, sent->vy);
            }
            row.check(peers, *sent, *copy);
        }
    }
    for (int kind = 0; kind < SpellEntity::TYPE_COUNT; ++kind)
        EXPECT_TRUE(covered[static_cast<std::size_t>(kind)]) << kind;
}

// A shard's flags word is full: the kind in bits 0 to 7, the timer in bits 8 to 22 and the angle
// in bits 23 to 31, which makes 8 + 15 + 9 = 32 bits. Widening one field means narrowing another
// or moving it to a different word.
TEST(SpellStateTest, IceShardAnglesAndTimersTravelInTheirBits)
{
    // The inputs stand first, then the numbers expected in the packed bits. For 600.5 the fraction
    // goes first, and 600 - 512 leaves 88 in nine bits; 15 bits hold at most 32767.
    struct Row {
        float angle;
        int timer;
        std::uint32_t angleBits;
        std::uint32_t timerBits;
    };
    const Row rows[] = {
        { 359.7f, 200, 359, 200 },
        { 600.5f, 200, 88, 200 }, // a ring shard turned past a full circle: the low 9 bits of 600
        { 0.f, 2147483647, 0, 32767 }, // attached without a length: the most 15 bits hold
    };
    for (const Row& row : rows) {
        Peers peers;
        const auto sent = peers.cast(SpellEntity::ICE_SHARD);
        sent->angle = row.angle;
        sent->timer = row.timer;
        const EntityState state = sent->getEntityState();
        // Nothing lies above the angle, so the shift alone isolates it, while the timer also needs
        // a mask to keep the angle out.
        EXPECT_EQ(state.flags >> 23, row.angleBits) << row.angle;
        EXPECT_EQ((state.flags >> 8) & 0x7FFFu, row.timerBits) << row.timer;
        // flags2 names the frozen unit by id, and -1 means none. It is read as signed because the
        // word itself is unsigned.
        EXPECT_EQ(static_cast<std::int32_t>(state.flags2), -1) << "no unit";
        const auto copy = peers.copy();
        copy->setEntityState(state);
        EXPECT_EQ(copy->angle, static_cast<float>(row.angleBits));
        EXPECT_EQ(copy->timer, static_cast<int>(row.timerBits));
        EXPECT_FALSE(copy->frozenTarget);
    }
}

// Follows one shard through hold, unknown unit and release. The client must tell an id it cannot
// find, which changes nothing, from a record that names no unit, which frees the target.
TEST(SpellStateTest, AThawedShardLetsGoOfItsUnitOnTheClient)
{
    Peers peers;
    const auto sent = peers.cast(SpellEntity::ICE_SHARD);
    sent->attachIceToTarget(peers.serverUnit);
    const auto copy = peers.copy();
    copy->setEntityState(sent->getEntityState());
    ASSERT_EQ(copy->frozenTarget, peers.clientUnit);
    // The client's pass shows the unit encased while its shards hold it, whether or not its Frozen arrived.
    EntityHandler::NetIdMap byNetId;
    // Nothing sent the frozen state itself; this pass derives it from the shard that holds the
    // unit.
    EntityHandler::interpolate(peers.client.entities, peers.client.tree, byNetId);
    EXPECT_TRUE(peers.clientUnit->frozen);

    // A record naming a unit the client does not know yet leaves the shard where it is.
    EntityState unknown = sent->getEntityState();
    // No entity on the client has id 99. Letting go here would thaw the unit merely because
    // another entity's record is late.
    unknown.flags2 = 99;
    copy->setEntityState(unknown);
    EXPECT_EQ(copy->frozenTarget, peers.clientUnit);

    sent->detachIceFromTarget();
    // No second interpolate pass follows, so applying this record must by itself empty the unit's
    // list, clear its frozen state and mark the copy dead.
    copy->setEntityState(sent->getEntityState());
    EXPECT_FALSE(copy->frozenTarget);
    EXPECT_TRUE(peers.clientUnit->iceBlocks.empty());
    EXPECT_FALSE(peers.clientUnit->frozen) << "the client learns of the thaw from its shards";
    EXPECT_TRUE(copy->dead);
}

// Four separate cases share one Peers: a flag sent once, an animation's end, eased beam values and
// a lost partner. Each uses its own spells and copies.
TEST(SpellStateTest, OneShotAndEasedWords)
{
    Peers peers;
    // The swap of a portal's ends is sent in one record only.
    const auto entrance = peers.cast(SpellEntity::PORTAL_ENTRANCE);
    entrance->portalFlash = true;
    // Packing is not a plain read for this kind: getEntityState clears portalFlash once it has put
    // it in bit 24. Whoever needs the record twice must keep the returned state, since a second
    // call gives a record without the flash.
    EXPECT_NE(entrance->getEntityState().flags & (1u << 24), 0u);
    EXPECT_FALSE(entrance->portalFlash);
    EXPECT_EQ(entrance->getEntityState().flags & (1u << 24), 0u);

    // An explosion whose animation has played out on the server is shown played out on the client.
    const auto blast = peers.cast(SpellEntity::EXPLOSION);
    const auto blastCopy = peers.copy();
    blastCopy->setEntityState(blast->getEntityState());
    ASSERT_TRUE(blast->sprite && blastCopy->sprite) << "the kind's set-up gives both their animation";
    EXPECT_FALSE(blastCopy->sprite->isFinished());
    // The limit of 1000 frames makes an animation that does not end fail the assertion below
    // instead of hanging the test.
    for (int i = 0; i < 1000 && !blast->sprite->isFinished(); ++i)
        blast->sprite->animate();
    ASSERT_TRUE(blast->sprite->isFinished());
    blastCopy->setEntityState(blast->getEntityState());
    EXPECT_TRUE(blastCopy->sprite->isFinished());

    // A beam's first record places its origin; later ones ease it three quarters of the way.
    const auto beam = peers.cast(SpellEntity::LIGHTBEAM);
    beam->originX = 100.f;
    beam->originY = 50.f;
    beam->beamAngle = 1.f;
    beam->beamWidth = 1.f;
    const auto copy = peers.copy();
    // The copy has no earlier beam to ease from, so it takes the values as they are, not part of
    // the way from zero.
    copy->setEntityState(beam->getEntityState());
    EXPECT_EQ(copy->originX, 100.f);
    EXPECT_EQ(copy->beamAngle, 1.f);
    beam->originX = 108.f;
    beam->beamAngle = 2.f;
    beam->beamWidth = 0.f;
    copy->setEntityState(beam->getEntityState());
    // Three quarters of the way from 100 to 108 is 100 + 0.75 * 8 = 106. The angle and width go
    // only half way: 1 to 2 gives 1.5, and 1 to 0 gives 0.5.
    EXPECT_FLOAT_EQ(copy->originX, 106.f);
    EXPECT_FLOAT_EQ(copy->originY, 50.f);
    EXPECT_FLOAT_EQ(copy->beamAngle, 1.5f);
    EXPECT_FLOAT_EQ(copy->beamWidth, 0.5f);

    // A rod spacer whose partner is gone says so, and the client lets go of its link.
    auto partners = peers.shared(SpellEntity::ROD_SPACER, PARTNER_ID);
    const auto spacer = peers.cast(SpellEntity::ROD_SPACER);
    spacer->linkTo(partners.first);
    const auto spacerCopy = peers.copy();
    spacerCopy->setEntityState(spacer->getEntityState());
    ASSERT_EQ(spacerCopy->linkedSpell.lock(), partners.second);
    peers.drop(partners.first);
    // The pair was still holding the spell after drop, so the server's weak link expires only with
    // this reset.
    partners.first.reset();
    const EntityState gone = spacer->getEntityState();
    // For a spacer, bit 24 says that it has a partner; the same bit means the flash on a portal
    // entrance, so it can only be read together with the kind.
    EXPECT_EQ(gone.flags & (1u << 24), 0u);
    spacerCopy->setEntityState(gone);
    // The client's partner is still held by partners.second, so the link is empty because the
    // record cleared it and not because its target was destroyed.
    EXPECT_TRUE(spacerCopy->linkedSpell.expired());
}

// The two portal kinds fill different slots of their caster, heldSpell for the portal and
// heldSpell2 for the entrance. Losing one caster must empty only the slot that belongs to that
// spell.
TEST(SpellStateTest, APortalRecordTakesItsPlayersSlotAndLetsItGo)
{
    Peers peers;
    auto& serverPlayer = peers.server.addPlayer(60.f, 40.f);
    auto& clientPlayer = peers.client.addPlayer(60.f, 40.f);
    // Both players need the same id for the client to find its own player as the caster.
    serverPlayer.netId = clientPlayer.netId = 3;
    const std::shared_ptr<Entity> caster = serverPlayer.shared_from_this();
    // Built by hand because cast() makes the unit the caster, and these spells need a player with
    // slots to hold them.
    const auto portal
        = peers.server.add(std::make_shared<SpellEntity>(SpellEntity::PORTAL, 0, 80.f, 40.f, false, caster));
    const auto entrance
        = peers.server.add(std::make_shared<SpellEntity>(SpellEntity::PORTAL_ENTRANCE, 0, 30.f, 40.f, false, caster));
    const auto portalCopy = peers.copy();
    const auto entranceCopy = peers.copy();
    portalCopy->setEntityState(portal->getEntityState());
    entranceCopy->setEntityState(entrance->getEntityState());
    EXPECT_EQ(portalCopy->caster.get(), &clientPlayer);
    EXPECT_EQ(clientPlayer.heldSpell, portalCopy);
    EXPECT_EQ(clientPlayer.heldSpell2, entranceCopy);

    // Only the server's portal loses its caster; the next record has to carry that loss to the
    // copy and on to the player's slot.
    portal->caster.reset();
    portalCopy->setEntityState(portal->getEntityState());
    EXPECT_FALSE(portalCopy->caster);
    EXPECT_FALSE(clientPlayer.heldSpell);
    EXPECT_EQ(clientPlayer.heldSpell2, entranceCopy);
}

// Each row spoils one thing in an otherwise good record. The refusal must leave the copy exactly
// as it was, with no field taken over before the bad one is found.
TEST(SpellStateTest, BrokenRecordsAreRefusedWhole)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Row {
        const char* what;
        std::function<void(EntityState&)> spoil;
    };
    // The inner function keeps its own copy of kind, because it runs long after this call has
    // ended. Only the low byte is replaced, so the rest of the flags stay as sent.
    const auto withKind = [](int kind) {
        return [kind](EntityState& s) { s.flags = (s.flags & ~0xFFu) | static_cast<std::uint32_t>(kind); };
    };
    const Row rows[] = {
        { "kind 43", withKind(43) },
        { "kind 255", withKind(255) },
        { "x not a number", [&](EntityState& s) { s.x = nan; } },
        { "y infinite", [&](EntityState& s) { s.y = -inf; } },
        { "dx not a number", [&](EntityState& s) { s.dx = nan; } },
        { "x beyond any level's reach", [](EntityState& s) { s.x = 1e30f; } },
        { "explosion wider than a level",
            [](EntityState& s) {
                // Assigning the whole word sets the kind and clears the bits above it. The height
                // stays a valid 32, so the width of 5000 is the only thing to refuse.
                s.flags = 3;
                s.dx = 5000.f;
                s.dy = 32.f;
            } },
        { "explosion of negative height",
            [](EntityState& s) {
                s.flags = 3;
                s.dx = 32.f;
                s.dy = -1.f;
            } },
        { "explosion scale not a number",
            [&](EntityState& s) {
                s.flags = 3;
                // The word carries a float's bits, so the cast stores the pattern itself; a
                // numeric conversion of a NaN to an integer would have no defined result.
                s.statusEffectFlags = std::bit_cast<std::uint32_t>(nan);
            } },
        { "explosion scale beyond any cast",
            [](EntityState& s) {
                s.flags = 3;
                // 2e37 is a finite float, so a check for infinity and NaN alone would let it
                // through; it takes a limit on the size.
                s.statusEffectFlags = std::bit_cast<std::uint32_t>(2e37f);
            } },
        { "lance of negative width",
            [](EntityState& s) {
                s.flags = 13;
                s.dx = -30.f;
            } },
        { "lance wider than a level",
            [](EntityState& s) {
                s.flags = 13;
                // One more than 4096, the size that is still accepted for an explosion at the end
                // of this test.
                s.dx = 4097.f;
            } },
        { "mech beam width infinite",
            [&](EntityState& s) {
                s.flags = 31;
                s.flags4 = std::bit_cast<std::uint32_t>(inf);
            } },
        { "mech beam of negative width",
            [](EntityState& s) {
                s.flags = 31;
                s.flags4 = std::bit_cast<std::uint32_t>(-16.f);
            } },
        { "ice offset not a number",
            [&](EntityState& s) {
                s.flags = 4;
                // Names a unit the client does know, so the record cannot be passed over for an
                // unknown unit before the offset matters.
                s.flags2 = UNIT_ID;
                s.flags3 = std::bit_cast<std::uint32_t>(nan);
            } },
        { "rod heading not a number",
            [&](EntityState& s) {
                s.flags = 23;
                s.flags4 = std::bit_cast<std::uint32_t>(nan);
            } },
        { "spacer base velocity infinite",
            [&](EntityState& s) {
                s.flags = 24;
                s.flags3 = std::bit_cast<std::uint32_t>(inf);
            } },
        { "beam width not a number",
            [&](EntityState& s) {
                s.flags = 28;
                s.flags2 = std::bit_cast<std::uint32_t>(nan);
            } },
        { "beam wider than a level",
            [](EntityState& s) {
                s.flags = 30;
                s.flags2 = std::bit_cast<std::uint32_t>(5000.f);
            } },
        { "beam turning more than half a circle a step",
            [](EntityState& s) {
                s.flags = 28;
                // A valid width, which leaves the turn in flags4 as the only fault. That value is
                // finite as well and has to fail on its range.
                s.flags2 = std::bit_cast<std::uint32_t>(1.f);
                s.flags4 = std::bit_cast<std::uint32_t>(-1.7e38f);
            } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Peers peers;
        const auto sent = peers.cast(SpellEntity::SHOCKWAVE);
        const auto copy = peers.copy();
        EntityState good = sent->getEntityState();
        copy->setEntityState(good);
        // Set on the copy alone and never sent. A shockwave's record carries a timer, so a record
        // taken even in part could overwrite the 11.
        copy->timer = 11;
        EntityState bad = good;
        // These words mean different things for different kinds. Clearing them keeps the
        // shockwave's values from being read as another kind's fields and failing for a reason the
        // row does not name.
        bad.flags2 = bad.flags3 = bad.flags4 = bad.statusEffectFlags = 0;
        row.spoil(bad);
        // refusalOf gives a reason, or null for a good record. The copy is tested separately
        // below, since it has to refuse the record without the caller asking first.
        EXPECT_NE(SpellEntity::refusalOf(bad), nullptr);
        copy->setEntityState(bad);
        EXPECT_EQ(copy->spellType, SpellEntity::SHOCKWAVE);
        EXPECT_EQ(copy->x, sent->x);
        EXPECT_EQ(copy->width, sent->width);
        EXPECT_EQ(copy->timer, 11);
        EXPECT_EQ(copy->caster, peers.clientUnit);
    }
    // A place within reach but far outside the copy's level is refused by the copy as well.
    {
        // refusalOf sees only the record and knows no level, so a limit that depends on the level
        // has to be kept by the copy that stands in it.
        Peers peers;
        const auto sent = peers.cast(SpellEntity::SHOCKWAVE);
        const auto copy = peers.copy();
        copy->setEntityState(sent->getEntityState());
        EntityState far = sent->getEntityState();
        far.x = 1e6f;
        copy->setEntityState(far);
        EXPECT_EQ(copy->x, sent->x);
    }
    // Sizes at the edges of the range are fine.
    EntityState edge(EntityType::SPELL, 0.f, 0.f);
    // Both ends of the size range belong to it: 4096 wide and 0 high are accepted, while 5000 and
    // -1 are refused above.
    edge.flags = 3;
    edge.dx = 4096.f;
    edge.dy = 0.f;
    EXPECT_EQ(SpellEntity::refusalOf(edge), nullptr);
}

} // namespace
