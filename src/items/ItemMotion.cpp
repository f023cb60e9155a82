#include "items/Item.h"

// An item's steps and drawing follow here.
void Item::step() { }

void Item::interpolate() { }

void Item::doCollision(const std::shared_ptr<Entity>&) { }

void Item::draw(sf::RenderTarget&) { }
