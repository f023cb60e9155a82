#include "bosses/EvilMageAppearance.h"

#include "base/Log.h"
#include "bosses/BossEvilMage.h"
#include "monsters/CreatureKit.h"

void makeEvilMageAppearAt(Entity& boss, float x, float y)
{
    // The holder an item names is checked before it is taken for the mage.
    auto* mage = boss.type == EntityType::BOSS_EVIL_MAGE ? dynamic_cast<BossEvilMage*>(&boss) : nullptr;
    if (mage == nullptr) {
        if (creature::firstReport("makeEvilMageAppearAt: the holder is no evil mage", static_cast<int>(boss.type))) {
            LOG(L_ERROR) << "makeEvilMageAppearAt"
                         << ": the item's holder is no evil mage";
        }
        return;
    }
    // A client's copy appears when its server's state says so; a mage already out stays where it is.
    if (mage->isClientSide || mage->appeared || mage->dead)
        return;
    mage->appearAt(sf::Vector2f(x, y));
}
