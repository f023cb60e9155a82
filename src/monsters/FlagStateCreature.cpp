/*
 * Carries a creature's state between the authority and a client's copy through one field list that
 * can run in either direction. getEntityState wraps the unit's state in a writing Fields and
 * setEntityState wraps a received one in a reading Fields; both hand it to the kind's stateFields,
 * so the two sides share one order. Between states, interpolate moves the copy on by its velocity.
 */
#include "monsters/FlagStateCreature.h"

#include "entity/EntityState.h"

#include <cmath>
#include <sstream>

FlagStateCreature::Fields::Fields(EntityState& out)
    : out(&out)
{
    out.flags = 0;
    writer.emplace(out.flags);
}

FlagStateCreature::Fields::Fields(const EntityState& in)
    : in(&in)
{
    reader.emplace(in.flags);
}

FlagStateCreature::Fields& FlagStateCreature::Fields::bit(bool& value)
{
    if (reader)
        value = reader->bit();
    else
        writer->bit(value);
    return *this;
}

FlagStateCreature::Fields& FlagStateCreature::Fields::spare()
{
    // The bit must be consumed even though its value is dropped: after bit(a).spare().bit(b), b is
    // bit 2 on both sides.
    if (reader)
        reader->bit();
    else
        writer->bit(false);
    return *this;
}

FlagStateCreature::Fields& FlagStateCreature::Fields::byte(int index, std::int32_t& value)
{
    if (reader)
        value = reader->byte(index);
    else
        writer->byte(index, value);
    return *this;
}

FlagStateCreature::Fields& FlagStateCreature::Fields::running(std::int32_t& counter, std::int32_t onValue)
{
    if (reader)
        reader->running(counter, onValue);
    else
        writer->running(counter);
    return *this;
}

FlagStateCreature::Fields& FlagStateCreature::Fields::word(std::uint32_t EntityState::*member, std::uint32_t& value)
{
    // Whole words go around the flag reader and writer, so one may stand anywhere in the list
    // without shifting the bits after it.
    if (in != nullptr)
        value = in->*member;
    else
        out->*member = value;
    return *this;
}

FlagStateCreature::FlagStateCreature(
    float x, float y, EntityType type, float width, float height, const char* stateName, HitCooldowns cooldowns)
    : SpriteCreature(x, y, type, width, height)
    , stateName(stateName)
    , cooldowns(cooldowns)
{
    experienceValue = 5;
    removeWhenDead = false;
}

FlagStateCreature::TargetSight FlagStateCreature::lookForTarget()
{
    requestRetarget(240.f, true, {});
    TargetSight sight;
    // Out of sight, distance keeps its default of the largest float, so a caller's "closer than"
    // test fails without asking for visible.
    sight.visible = target && canSeeTarget(target, 20);
    if (sight.visible) {
        sight.dx = target->getCenterX() - getCenterX();
        sight.dy = target->getCenterY() - getCenterY();
        sight.distance = std::hypot(sight.dx, sight.dy);
    }
    return sight;
}

void FlagStateCreature::interpolate()
{
    ++stepCounter;
    // Runs ahead of the move, so a velocity changed here already counts in this step.
    followOnCopy();
    x += vx;
    y += vy;
    if (cooldowns == HitCooldowns::COUNTED)
        updateHitCooldowns();
    updateSprite();
}

EntityState& FlagStateCreature::getEntityState()
{
    EntityState& out = Unit::getEntityState();
    Fields fields(out);
    stateFields(fields);
    return out;
}

void FlagStateCreature::setEntityState(const EntityState& received)
{
    // A refused state returns before any of the kind's fields is read.
    if (!creature::takesState(*this, received, stateName, refusalLogged))
        return;
    Fields fields(received);
    stateFields(fields);
    tookState();
    Unit::setEntityState(received);
}

std::string FlagStateCreature::describeState() const
{
    std::ostringstream text;
    if (dead)
        text << "dead";
    else
        describeLiving(text);
    describeAlso(text);
    return text.str();
}
