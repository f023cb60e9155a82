#pragma once

class Entity;

// Breaks a rolling boulder (entity type 72) apart, as a digging shot does. The boulder kind is not built yet:
// until it is, nothing breaks and the first call logs a WARNING.
void shatterBoulder(Entity& boulder);
