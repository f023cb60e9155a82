#pragma once

#include <memory>

class Entity;
class Level;
class Unit;

// The electric arcs that code below combat asks for, made here.
// Lightning build-up on a unit (Unit::setArcMaker): an arc at (x, y) pointing left (-1) or right (1), of the team,
// credited to the instigator; not yet in a level (the unit adds it, links it to itself and spreads its damage).
std::shared_ptr<Entity> makeBuildupArc(
    float x, float y, int direction, int team, const std::shared_ptr<Entity>& instigator);
// Electrified water (Level::feelHooks.makeElectricArc): an arc on the unit that lives life steps and deals total
// damage over them, added to the level and linked to the unit as both ends; it does not electrify the water again.
// Null for a unit that already has a live arc aimed at it.
std::shared_ptr<Entity> makeWaterArc(Level& level, const std::shared_ptr<Unit>& unit, int life, int total);
// Installs both makers; called with the combat kinds at start-up.
void registerElectricArcMakers();
