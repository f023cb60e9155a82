#pragma once

// Registers the factory lines of the kinds that live in the level's own folder (EntityFactory): the trigger.
void registerLevelKinds();
