// Temporary stand-ins for projectile routines that other files of the projectile bring. Each one goes as soon as
// its real definition arrives (delete its lines here when you define it); the whole file goes at the merge.
#include "combat/Projectile.h"

void Projectile::setupType(const EntitySet*, const std::shared_ptr<Entity>&, float)
{
    lifeLeft = lifetime;
    timerLeft = timer;
    setupSprite();
}
void Projectile::setupSprite() { }
void Projectile::setInstigator(const std::shared_ptr<Entity>& entity)
{
    instigator = entity;
}
void Projectile::setCritical(bool value)
{
    critical = value;
}
std::string Projectile::getName()
{
    return getTypeName(projectileType);
}

void Projectile::doCollision(const std::shared_ptr<Entity>&) { }
bool Projectile::ignoresCollisionWith(const std::shared_ptr<Entity>&)
{
    return false;
}
bool Projectile::breaksOnProjectileContact(const Projectile&)
{
    return true;
}

void Projectile::destroy()
{
    if (dead)
        return;
    dead = true;
    onDestroyed();
}

void Projectile::alignToVelocity() { }
void Projectile::handleTileContact() { }
void Projectile::spawnWallIceShard(float) { }
void Projectile::stepEffects()
{
    ++age;
    if (timerLeft > 0)
        --timerLeft;
}
void Projectile::stepDamageSchedule()
{
    updateHitCooldowns();
}
void Projectile::stepArrow() { }
void Projectile::stepSnowball() { }
void Projectile::stepThrowingDagger() { }
void Projectile::stepBomb() { }
void Projectile::stepBoulder() { }
void Projectile::stepBone() { }
void Projectile::stepTikiDart() { }
void Projectile::stepSeed() { }
void Projectile::stepTether() { }
