#include "combat/ManaOrb.h"

#include "entity/Unit.h"

ManaOrb::ManaOrb(int kind_, float x_, float y_)
    : Entity(x_, EntityType::MANA_ORB, y_, 8.f, 8.f)
    , kind(kind_)
{
}

ManaOrb::~ManaOrb() = default;

void ManaOrb::attachTo(const std::shared_ptr<Unit>&) { }
void ManaOrb::detach() { }
void ManaOrb::shatter() { }
