/*
 * Maps a potion's item type to a newly made status effect that the caller owns. Drinking and
 * throwing share one switch, the thrown case passing no unit and no Snake Eater.
 */
#include "items/PotionEffect.h"

#include "entity/StatusEffect.h"
#include "entity/Unit.h"
#include "items/Item.h"

std::unique_ptr<StatusEffect> potionEffectFor(const Item& potion, const std::shared_ptr<Unit>& unit, bool snakeEater)
{
    switch (potion.itemType) {
    case 6:
        return std::make_unique<StatusEffect>(unit, STATUS_REGENERATION, snakeEater ? 150 : 300, 0.02f);
    case 7: {
        if (snakeEater)
            return std::make_unique<StatusEffect>(unit, STATUS_REGENERATION, 150, 0.02f);
        // The last argument is 19 divided by the same 7200 that is passed before it; change both
        // together to keep their product at 19.
        auto effect = std::make_unique<StatusEffect>(unit, STATUS_POISONED, 7200, 19.f / 7200.f);
        // shared_from_this needs the potion to be owned by a shared_ptr already; a potion on the
        // stack would throw here.
        effect->setInstigator(std::const_pointer_cast<Entity>(potion.shared_from_this()));
        return effect;
    }
    case 8:
        return std::make_unique<StatusEffect>(unit, STATUS_FEATHERFALL, 3600, 1.f);
    case 9:
        return std::make_unique<StatusEffect>(unit, STATUS_SPEEDY, 3600, 2.f);
    case 10:
        return std::make_unique<StatusEffect>(unit, STATUS_STONE_SKIN, 3600, 6.f);
    case 11:
        return std::make_unique<StatusEffect>(unit, STATUS_STRENGTH, 3600, 4.f);
    case 12:
        return std::make_unique<StatusEffect>(unit, STATUS_MAGIC_POWER, 3600, 3.f);
    default:
        return nullptr;
    }
}

std::unique_ptr<StatusEffect> createPotionEffect(const Item& potion)
{
    // The thrower's metabolism has nothing to do with the one the potion breaks on.
    return potionEffectFor(potion, nullptr, false);
}
