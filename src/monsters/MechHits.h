#pragma once

#include <memory>

struct DamageInfo;
class Entity;
class Monster;

// How the factory's walking machines, the sword grunt and the small spider mech, meet spikes and take their hits.
namespace mech {

// Spikes never touch a machine.
bool ignoresSpikes(const std::shared_ptr<Entity>& other);

// The unit's hurt, and the kill counted (Monster::onDeath) when this hit is the one that killed. The unit's answer.
int takeHit(Monster& self, DamageInfo& info);

// On the authority, the hurt sound at the machine's centre for a hit of 2 or more that is not poison.
void playHurtSound(Monster& self, const DamageInfo& info, const char* sound);

} // namespace mech
