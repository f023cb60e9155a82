// The magic shield of a worn item: three shields that circle the player and push enemy shots and monsters
// away. Each shield keeps itself going while the player wears it (Projectile::stepMagicShield); the player
// remembers the shields it spawned so that taking the last such item off ends them at once.

#include "player/Player.h"

#include "combat/Projectile.h"
#include "entity/DamageInfo.h"
#include "level/Level.h"

#include <algorithm>

void Player::spawnOrbitingProjectiles()
{
    // A client's shields are the server's, which come over the network: a shield made here would never move,
    // since a client does not fly this kind.
    if (level == nullptr || isClientSide)
        return;
    std::erase_if(orbitingShields, [](const std::weak_ptr<Projectile>& shield) {
        const std::shared_ptr<Projectile> alive = shield.lock();
        return !alive || alive->dead;
    });
    const std::shared_ptr<Player> self = std::static_pointer_cast<Player>(shared_from_this());
    const sf::Vector2f centre = getCenter();
    for (int i = 0; i < 3; ++i) {
        // The kind's own set-up gives the 10 x 10 box when it joins the level; its flight places it on the orbit.
        auto shield = std::make_shared<Projectile>(centre.x - 3.f, centre.y - 3.f, 0.f, 0.f, Projectile::MAGIC_SHIELD,
            team, 0, static_cast<int>(DamageType::PHYSICAL), nullptr, Projectile::DEFAULT_TARGET_RANGE, self, nullptr);
        shield->setInstigator(self);
        shield->rotation = 120.f * static_cast<float>(i);
        std::shared_ptr<Entity> entity = shield;
        level->addEntity(entity);
        orbitingShields.push_back(shield);
    }
}

void Player::removeOrbitingProjectiles()
{
    for (const std::weak_ptr<Projectile>& shield : orbitingShields)
        if (const std::shared_ptr<Projectile> alive = shield.lock())
            alive->destroy();
    orbitingShields.clear();
}
