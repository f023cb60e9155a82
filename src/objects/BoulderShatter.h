#pragma once

class Entity;

// Breaks a boulder (entity type 72) apart, as a digging shot does; any other entity is left alone. Lets the
// shots that break rocks do so without knowing the boulder's class.
void shatterBoulder(Entity& boulder);
