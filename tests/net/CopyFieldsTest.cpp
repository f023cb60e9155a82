// The field check on copies made by the kind table, fed the states their kinds' servers write: what a copy takes from
// a state it gives back as it was sent.

#include "combat/SpellEntity.h"
#include "entity/EntityState.h"
#include "entity/EntityType.h"
#include "monsters/Zombie.h"
#include "net/CopyFields.h"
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

// A beam's copy eases its width towards each width it is sent: a width between those sent is kept, one outside them
// (the copy eased from a width it was never sent) is lost.
TEST(CopyFieldsTest, ABeamsCopyIsHeldToTheWidthsItWasSent)
{
    for (const bool bothSent : { true, false }) {
        SCOPED_TRACE(bothSent ? "both widths sent" : "only the last width sent");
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
        bool widthLost = false;
        for (const copy_fields::FieldLost& lost : copy_fields::stateFieldsLost(sent, *copy))
            widthLost = widthLost || lost.field == "flags2";
        EXPECT_EQ(widthLost, !bothSent);
    }
}

} // namespace
