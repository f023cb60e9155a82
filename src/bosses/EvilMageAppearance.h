#pragma once

class Entity;

// Makes the evil mage (entity type 56) appear at a point, as when a player takes the item it holds out. Anything
// else named as the holder is refused (logged once); a client's copy, a mage already out and a dead one are left
// as they are.
void makeEvilMageAppearAt(Entity& boss, float x, float y);
