#include "combat/SpellEntity.h"

// Portals, webs, ice and blades.

void SpellEntity::teleportEntity(const std::shared_ptr<Entity>& entity, sf::Vector2f destination) { }
void SpellEntity::stepPortalEntrance() { }
void SpellEntity::stepIceShard() { }
void SpellEntity::stepWeb() { }
void SpellEntity::stepBladeAttack() { }
void SpellEntity::stepWindSlash() { }
