#pragma once

#include <memory>

class Item;
class StatusEffect;
class Unit;

// The status effect of a potion of kinds 6 to 12 for the unit (may be null: the caller sets it), by the potion
// table: Regeneration, Poisoned (its instigator the potion), Featherfall, Speedy, Stone Skin, Strength or Magic
// Power. A Snake Eater's metabolism turns poison into a short Regeneration and shortens Regeneration. Null for
// every other kind.
std::unique_ptr<StatusEffect> potionEffectFor(
    const Item& potion, const std::shared_ptr<Unit>& unit, bool snakeEater);

// The status effect a thrown potion gives the unit it breaks on: the potion's own effect, as if that unit drank
// it (its unit is set by the caller). Null for a potion without a timed effect (the stat potions).
std::unique_ptr<StatusEffect> createPotionEffect(const Item& potion);
