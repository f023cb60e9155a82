// The field check on copies made by the kind table, fed the states their kinds' servers write: what a copy takes from
// a state it gives back as it was sent.

#include "net/CopyFields.h"
#include "combat/Projectile.h"
#include "combat/SpellEntity.h"
#include "entity/EntityHandler.h"
#include "entity/EntityState.h"
#include "entity/EntityType.h"
#include "entity/bvhTree.h"
#include "monsters/Zombie.h"
#include "objects/DartTrap.h"
#include "player/Player.h"
#include "player/PlayerKinds.h"
#include "support/NetworkCopy.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// A zombie on its way through a tunnel: not solid, off the tiles, underway (bit 6) from tile (12, 14) to (13, 14).
// Its copy has no path of its own; it hides underground by the bit and gives the bit back.
TEST(CopyFieldsTest, ATunnellingZombiesCopyKeepsItsTunnel)
{
    ClientLevel client(nullptr, 40, 30);
    const std::shared_ptr<Zombie> copy = client.copy<Zombie>(EntityType::ZOMBIE);
    ASSERT_TRUE(copy);
    EntityState state(EntityType::ZOMBIE, 200.f, 224.f);
    state.flags = (1u << 6) | (13u << 12) | (14u << 22);
    state.flags2 = std::bit_cast<std::uint32_t>(1.5f);
    state.flags3 = (14u << 10) | 12u;
    for (int i = 0; i < 3; ++i) {
        copy->setEntityState(state);
        EXPECT_EQ(copy->depth, Zombie::UNDERGROUND_DEPTH) << "the copy is underground";
        for (const copy_fields::FieldLost& lost : copy_fields::stateFieldsLost({ &state }, *copy))
            ADD_FAILURE() << "state " << i << ": the copy gives back " << lost.field << " 0x" << std::hex << lost.kept
                          << " for 0x" << lost.sent;
        copy->interpolate();
    }
}

// A beam's copy eases its width half the way towards each width it is sent: a width between those sent is kept; one
// further from them than the easing leaves after the states given (a sixteenth after four states of the narrow
// width, which this copy was given only once) is lost.
TEST(CopyFieldsTest, ABeamsCopyIsHeldToTheWidthsItWasSent)
{
    for (const bool bothSent : { true, false }) {
        SCOPED_TRACE(bothSent ? "both widths sent" : "the narrow width four times");
        const auto copy = std::make_shared<SpellEntity>(SpellEntity::LIGHTBEAM, 0, 100.f, 100.f, false, nullptr);
        EntityState wide = copy->getEntityState();
        wide.flags2 = std::bit_cast<std::uint32_t>(1.0f);
        EntityState narrow = wide;
        narrow.flags2 = std::bit_cast<std::uint32_t>(0.0f);
        copy->setEntityState(wide);
        copy->setEntityState(narrow);
        ASSERT_GT(std::bit_cast<float>(copy->getEntityState().flags2), 0.f) << "the copy eases towards the width";
        std::vector<const EntityState*> sent { &narrow };
        if (bothSent)
            sent.push_back(&wide);
        else
            sent.insert(sent.end(), 3, &narrow);
        bool widthLost = false;
        for (const copy_fields::FieldLost& lost : copy_fields::stateFieldsLost(sent, *copy))
            widthLost = widthLost || lost.field == "flags2";
        EXPECT_EQ(widthLost, !bothSent);
    }
}

// A trap's dart is sent once, at the throw (the server freezes its state then): its copy takes that state and flies
// on by itself into the wall, where it sticks. The check judges it on what it keeps of the state, not on its flight:
// nothing is lost, but a state of another team or kind still counts.
TEST(CopyFieldsTest, ADartSentOnceIsJudgedOnWhatItKeepsOfItsState)
{
    ClientLevel client(nullptr, 20, 12);
    for (int row = 0; row < 12; ++row)
        client.level->setTileSolid(14, row, true, false);
    const auto thrown = std::make_shared<Projectile>(100.f, 100.f, DartTrap::DART_SPEED, 0.f, Projectile::ARROW_TRAP, 2,
        DartTrap::DART_DAMAGE, 0, nullptr, Projectile::DEFAULT_TARGET_RANGE, nullptr, nullptr);
    thrown->sendStateOnce = true;
    const EntityState sent = thrown->getEntityState();
    ASSERT_NE(sent.flags3 & (1u << 2), 0u) << "the state says it is sent once";

    const std::shared_ptr<Projectile> copy = client.copy<Projectile>(EntityType::PROJECTILE);
    ASSERT_TRUE(copy);
    copy->setEntityState(sent);
    bvhTree tree;
    EntityHandler::NetIdMap byNetId;
    for (int step = 0; step < 120 && !copy->stuck; ++step)
        EntityHandler::interpolate(*client.list, tree, byNetId);
    ASSERT_TRUE(copy->stuck) << "the copy flew into the wall by itself";
    for (const copy_fields::FieldLost& lost : copy_fields::stateFieldsLost({ &sent }, *copy))
        ADD_FAILURE() << "the copy gives back " << lost.field << " 0x" << std::hex << lost.kept << " for 0x"
                      << lost.sent;

    EntityState otherTeam = sent;
    otherTeam.owner = 1;
    EntityState otherKind = sent;
    otherKind.flags = (sent.flags & ~0xFF00u) | (static_cast<std::uint32_t>(Projectile::FIREBALL) << 8);
    for (const auto& [state, field] : { std::pair { &otherTeam, "owner" }, std::pair { &otherKind, "flags" } }) {
        bool found = false;
        for (const copy_fields::FieldLost& lost : copy_fields::stateFieldsLost({ state }, *copy))
            found = found || lost.field == field;
        EXPECT_TRUE(found) << field;
    }
}

// A remote player's copy that swims comes down on a body below it (a creature, another player's copy) between two
// states, and this machine's collision sets it on the ground while the server's player swims on: that is the copy's
// own. On land the same on-ground bit where the server's says otherwise is lost.
TEST(CopyFieldsTest, ASwimmingPlayersCopyStandingOnABodyKeepsItsState)
{
    ClientLevel client(nullptr, 20, 12);
    const std::shared_ptr<Player> copy = client.copy<Player>(EntityType::PLAYER);
    ASSERT_TRUE(copy);
    EntityState swimming = copy->getEntityState();
    swimming.flags = (swimming.flags | playerInFluidStateBit()) & ~playerOnGroundStateBit();
    EntityState walking = swimming;
    walking.flags &= ~playerInFluidStateBit();
    for (const auto& [state, lost] : { std::pair { &swimming, false }, std::pair { &walking, true } }) {
        copy->setEntityState(*state);
        copy->interpolate();
        copy->onGround = true; // what the push off the body below leaves
        bool flagsLost = false;
        for (const copy_fields::FieldLost& field : copy_fields::stateFieldsLost({ state }, *copy))
            flagsLost = flagsLost || field.field == "flags";
        EXPECT_EQ(flagsLost, lost) << (state == &swimming ? "swimming" : "on land");
    }
}

} // namespace
