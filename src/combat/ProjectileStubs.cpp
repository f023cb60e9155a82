// Temporary stand-ins for projectile routines that other files of the projectile bring. Each one goes as soon as
// its real definition arrives (delete its lines here when you define it); the whole file goes at the merge.
#include "combat/Projectile.h"

// Starts both countdowns from their full values, so lifetime and timer must be set before the
// call. The three arguments have no effect here.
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

void Projectile::destroy()
{
    // Makes a repeated call harmless. dead is set before onDestroyed runs, so a destroy called
    // from inside it returns at once and the handling happens a single time.
    if (dead)
        return;
    dead = true;
    onDestroyed();
}

void Projectile::alignToVelocity() { }
void Projectile::handleTileContact() { }
void Projectile::spawnWallIceShard(float) { }
// age rises by one with each call, while timerLeft counts down and stops at 0. A timer of 3
// therefore reaches 0 on the third call and stays there.
void Projectile::stepEffects()
{
    ++age;
    if (timerLeft > 0)
        --timerLeft;
}
void Projectile::stepDamageSchedule()
{
    // The hit cooldowns advance only through this call, so a definition that replaces this one has
    // to keep it.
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

void Projectile::stepPestilence() { }
void Projectile::stepPoisonCloud() { }
void Projectile::stepFireball() { }
void Projectile::stepMeteor() { }
void Projectile::stepIcebolt() { }
void Projectile::stepIcebolt2() { }
void Projectile::stepIceboltBomb() { }
void Projectile::stepWaterJet() { }

void Projectile::stepBoomerang() { }
void Projectile::stepMagicMissile() { }
void Projectile::stepMagicShield() { }
void Projectile::stepBoneCloud() { }
void Projectile::stepExplosionball() { }
void Projectile::stepCultist() { }

void Projectile::stepElecArc() { }
void Projectile::stepWallCrawler() { }
void Projectile::stepSparkBall() { }
void Projectile::updateLightningAura() { }
void Projectile::finishEffect(SpecialEffect&) { }
