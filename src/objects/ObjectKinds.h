#pragma once

// Registers the factory lines of the world objects (EntityFactory), each with its make function and its rules.
void registerObjectKinds();
