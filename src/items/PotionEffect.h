#pragma once

#include <memory>

class Item;
class StatusEffect;

// The status effect a thrown potion gives the unit it breaks on (its unit is set by the caller). Potion effects
// come with the potion kinds: until then there is none (null) and the first call logs a WARNING.
std::unique_ptr<StatusEffect> createPotionEffect(const Item& potion);
