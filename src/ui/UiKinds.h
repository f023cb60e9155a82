#pragma once

// The kinds the user interface adds to the entity factory's table: the save-slot chooser that a save point makes
// through the table (the save point sits below the interface and cannot name it). Once per process; later calls
// return at once. The application object runs it when it is made, before any game of it exists; tests that put
// save points into a level without one call it themselves.
void registerUiKinds();
