#pragma once

// The master kind table: fills the entity factory's table (EntityFactory) from every kind folder's registration
// function, once per process; later calls return at once. It runs before the first game engine exists (the
// engine's constructor calls it); tools and tests that make entities without an engine call it themselves.
// Safe to call from several threads: callers wait until the table is complete.
void registerGameKinds();
