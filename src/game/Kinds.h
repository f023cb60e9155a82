#pragma once

// The master kind table: fills the entity factory's table (EntityFactory) from every kind folder's registration
// function, once per process; later calls return at once. The entry function runs it at start-up, and every
// game engine's constructor makes sure of it; tools and tests that make entities without an engine call it.
// Safe to call from several threads: callers wait until the table is complete.
void registerGameKinds();
