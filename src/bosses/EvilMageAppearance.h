#pragma once

class Entity;

// Makes the evil mage (entity type 56) appear at a point, as when a player takes the item it holds out. The boss
// is not built yet: until it is, nothing appears and the first call logs a WARNING.
void makeEvilMageAppearAt(Entity& boss, float x, float y);
