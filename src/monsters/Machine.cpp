/*
 * Forwards the spike rule to the shared mech code, and checks a received state in two stages: the
 * state number is looked at only once the first check has passed.
 */
#include "monsters/Machine.h"

#include "monsters/MechHits.h"
#include "monsters/ReceivedState.h"

bool Machine::ignoresCollisionWith(const std::shared_ptr<Entity>& other)
{
    return mech::ignoresSpikes(other);
}

bool Machine::takesMachineState(const EntityState& received, const char* logName, std::int32_t stateCount)
{
    if (!creature::acceptsState(*this, received, logName, refusalLogged))
        return false;
    return creature::acceptsEnum(received.flags, stateCount, logName, "the state", stateRefusalLogged);
}
