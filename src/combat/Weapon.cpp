#include "combat/Weapon.h"

#include "entity/Unit.h"

Weapon::Weapon(const std::string& attackScriptName, const std::string& weaponName)
    : Entity(0.f, EntityType::WEAPON, 0.f, 4.f, 4.f)
    , attackScriptName(attackScriptName)
    , weaponName(weaponName)
{
    collidesWithTiles = false;
    collidesWithEntities = false;
}

void Weapon::setParent(const std::shared_ptr<Unit>& owner)
{
    parent = owner;
    if (!owner)
        return;
    bool listed = false;
    for (const std::weak_ptr<Entity>& held : owner->heldWeapons)
        listed = listed || held.lock().get() == this;
    if (!listed)
        owner->heldWeapons.push_back(shared_from_this());
    resetScriptOrigin();
}

void Weapon::setSwingState(bool swing, std::int32_t frame)
{
    swinging = swing;
    swingFrame = frame;
}

void Weapon::step()
{
    resetScriptOrigin();
}

void Weapon::resetScriptOrigin()
{
    if (const std::shared_ptr<Unit> owner = parent.lock())
        centerAt(owner->getCenterX(), owner->getCenterY());
}
