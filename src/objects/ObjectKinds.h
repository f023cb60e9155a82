#pragma once

// Registers the factory lines of the world objects (EntityFactory): the built objects with their make
// functions, and the room objects whose classes are not built yet with their rules alone.
void registerObjectKinds();
