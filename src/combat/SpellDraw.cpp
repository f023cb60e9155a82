#include "combat/SpellEntity.h"

// Drawing.

void SpellEntity::draw(sf::RenderTarget& target) { }

void SpellEntity::drawEditorInfo(sf::RenderTarget& target) { }
