#pragma once

#include "monsters/CreatureKit.h"
#include "monsters/SpriteCreature.h"

#include <cstdint>
#include <iosfwd>
#include <limits>
#include <optional>
#include <string>

struct EntityState;

// A sprite creature whose replicated state is a word of flags (and, for some kinds, more words) listed once for both
// ways, whose client's copy moves on by its velocity between states, and which counts its steps and how alert it is.
class FlagStateCreature : public SpriteCreature {
public:
    // One list of a kind's state fields serves both ways: the authority writes them into the state (the flag word
    // from bit 0 upwards, as creature::FlagWriter packs it), the client's copy reads them back in the same order
    // (creature::FlagReader) straight into the same members.
    class Fields {
    public:
        // Writing into `out`: its flag word starts empty.
        explicit Fields(EntityState& out);
        // Reading from `in`.
        explicit Fields(const EntityState& in);

        bool reading() const { return in != nullptr; }
        Fields& bit(bool& value);
        // A bit sent clear and passed over when read.
        Fields& spare();
        Fields& byte(int index, std::int32_t& value);
        // A counter sent as its running bit; read, it takes `onValue` when the bit turns on (FlagReader::running).
        Fields& running(std::int32_t& counter, std::int32_t onValue = creature::RUNNING_COUNTER_ON);
        // A whole word of the state other than the flag word.
        Fields& word(std::uint32_t EntityState::*member, std::uint32_t& value);

    private:
        EntityState* out = nullptr;
        const EntityState* in = nullptr;
        std::optional<creature::FlagWriter> writer;
        std::optional<creature::FlagReader> reader;
    };

    // Whether the client's copy counts its hit cool-downs down every step (a kind that hits by contact) or has none.
    enum class HitCooldowns { COUNTED, NONE };

    // It is worth 5 experience and its body stays when it dies. `stateName` names the kind's state reader in the log
    // (a refused state is logged once).
    FlagStateCreature(
        float x, float y, EntityType type, float width, float height, const char* stateName, HitCooldowns cooldowns);

    // The client's copy: a step counted, the kind's own part of it (followOnCopy), the body moved by its velocity,
    // the hit cool-downs counted down (when the kind has them) and the sprite updated.
    void interpolate() override;
    // The unit's state with the kind's fields (stateFields).
    EntityState& getEntityState() override;
    // A state the copy takes (creature::takesState): the kind's fields read back, then tookState, then the unit's.
    void setEntityState(const EntityState& state) override;
    // "dead", else what the kind says of itself alive (describeLiving); then what it adds either way (describeAlso).
    std::string describeState() const override;

    std::int32_t alertCounter = 0;
    std::int64_t stepCounter = 0;

protected:
    // What it sees of its target this step: a target sought within 240 pixels (requestRetarget) and whether it is in
    // sight; in sight, the differences of their centres and the distance between them.
    struct TargetSight {
        bool visible = false;
        float dx = 0.f;
        float dy = 0.f;
        float distance = std::numeric_limits<float>::max();
    };
    TargetSight lookForTarget();

    // The kind's state fields in the order they travel.
    virtual void stateFields(Fields& fields) = 0;
    // The copy's own step before it moves.
    virtual void followOnCopy() { }
    // After the kind's fields of a taken state were read, before the unit's.
    virtual void tookState() { }
    virtual void describeLiving(std::ostream& text) const = 0;
    virtual void describeAlso(std::ostream&) const { }

private:
    const char* stateName;
    HitCooldowns cooldowns;
    bool refusalLogged = false;
};
