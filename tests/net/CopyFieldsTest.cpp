// The field check on copies made by the kind table, fed the states their kinds' servers write: what a copy takes from
// a state it gives back as it was sent.

#include "entity/EntityState.h"
#include "entity/EntityType.h"
#include "monsters/Zombie.h"
#include "net/CopyFields.h"
#include "support/NetworkCopy.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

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

} // namespace
