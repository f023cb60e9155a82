// What a projectile does when it overlaps another entity: the pair filter (which pairs the collision pass skips)
// and the contact rules by kind (hits, pushes, status effects, sticking, piercing, and the thrower picking a
// thrown bomb or boomerang up again).
#include "combat/Projectile.h"

#include "base/Log.h"
#include "base/Random.h"
#include "combat/AttackScriptDatabase.h"
#include "combat/Weapon.h"
#include "entity/DamageInfo.h"
#include "entity/StatusEffect.h"
#include "entity/Unit.h"
#include "items/Inventory.h"
#include "items/Item.h"
#include "items/PotionEffect.h"
#include "level/Level.h"
#include "objects/BoulderShatter.h"
#include "objects/Doodad.h"
#include "player/Player.h"
#include "player/ProjectileReflect.h"

#include <cmath>
#include <memory>

namespace {

constexpr std::uint8_t NO_PLAYER_INDEX = 4;
// Decorations that every projectile passes through.
constexpr std::int32_t DOODAD_RAGE_VICTORY = 11;
constexpr std::int32_t DOODAD_RAGE_JUMPCHECK = 12;
// The range in which a chaining projectile looks for its next target.
constexpr float CHAIN_RANGE = 200.f;

// The vector scaled to length 1; a zero vector stays as it is.
sf::Vector2f normalised(sf::Vector2f v)
{
    // For example (3, 4) has length 5 and becomes (0.6, 0.8). The test in the next line matters
    // because dividing a zero vector by its length would give NaN, which would then spread into
    // forces and velocities.
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    return length > 0.f ? v / length : v;
}

// The kinds whose contact rules run whatever the teams (a thrown bomb, snowball, boomerang and the flail head).
bool ignoresTeams(std::uint8_t kind)
{
    // These kinds skip the team gate in doCollision, so their own rules must decide whom to spare:
    // the bomb and boomerang look at the instigator or the teams, and the snowball leaves out its
    // player.
    return kind == Projectile::BOMB || kind == Projectile::SNOWBALL || kind == Projectile::BOOMERANG
        || kind == Projectile::TETHER;
}

// The kinds that end when they meet another projectile in a contact that goes no further.
bool breaksOnAnyProjectile(std::uint8_t kind)
{
    // Consulted only inside the team gate of doCollision, for example when two arrows of one team
    // meet. A magic shield on the other side is the exception and does not end the shot.
    return kind == Projectile::ARROW || kind == Projectile::BOMB_ARROW || kind == Projectile::ARROW_TRAP
        || kind == Projectile::MAGIC_ARROW || kind == Projectile::NEEDLE;
}

// The kinds that never take part in projectile against projectile contact.
bool passesProjectiles(std::uint8_t kind)
{
    // doCollision tests both partners against this list, so one match on either side is enough to
    // let the two pass through each other.
    return kind == Projectile::BOMB || kind == Projectile::SNOWBALL || kind == Projectile::ELEC_ARC
        || kind == Projectile::PESTILENCE || kind == Projectile::POISON_CLOUD;
}

// The kinds that are not stopped by a boulder.
bool passesBoulders(std::uint8_t kind)
{
    // A kind left out of this list never gets past a boulder in doCollision: it is either resolved
    // as a solid collision or, for DIG, shatters the boulder.
    return kind == Projectile::ELEC_ARC || kind == Projectile::POISON_CLOUD || kind == Projectile::CULTIST
        || kind == Projectile::SPIRIT || kind == Projectile::MAGIC_SHIELD;
}

bool isFrozen(const Unit& unit)
{
    // Frozen can be recorded in the unit's flag or as a status effect, and either one counts, so
    // the ice rules do not freeze a unit twice.
    return unit.frozen || unit.hasStatusEffect(STATUS_FROZEN);
}

// The contact of one projectile with one unit: the per-kind rules share these helpers.
class Contact {
public:
    // The projectile must already be owned by a shared_ptr, or shared_from_this has nothing to
    // return. Holding self keeps it alive while a rule calls destroy(). Both u and other point to
    // the same unit: u gives access to unit methods, other is the key type of the hit sets and
    // cooldown maps.
    Contact(Projectile& projectile, const std::shared_ptr<Unit>& unit)
        : p(projectile)
        , self(std::static_pointer_cast<Projectile>(projectile.shared_from_this()))
        , u(unit)
        , other(unit)
    {
    }

    // Picks the rule by projectile kind. Hits return a result code: 1 is the full hit that may
    // bring status effects, while 2 is accepted by some kinds for the push, the sound or the end
    // of the shot only.
    void apply();
    // The thrower picks up the item of a thrown bomb or boomerang; true when the contact is over.
    bool pickUpStoredItem();

private:
    // hitEntities limits a projectile to one counted hit per unit. Where a rule calls record()
    // matters: before land() the unit gets a single attempt whatever the result, after a
    // successful land() a failed hit may be tried again on the next contact.
    bool notYetHit() const { return p.hitEntities.count(other) == 0; }
    void record() { p.hitEntities.insert(other); }
    bool authority() const { return !p.isClientCopy(); }
    // Lands a hit of the damage (the projectile's own by default) on the unit.
    int land(int damage) const
    {
        // The projectile is passed as the source of the damage and its player as the one behind
        // it; callers must read the result, since a hit can fail.
        DamageInfo info(damage, p.damageType, p.critical, self, p.player);
        return u->hurtOrPredict(info, p.isClientSide);
    }
    int land() const { return land(p.damage); }
    // The direction should have length 1, so that the force equals the projectile's knockback; a
    // zero direction pushes nothing.
    void push(sf::Vector2f direction) const { u->applyForce(direction.x * p.knockback, direction.y * p.knockback); }
    // Built from the stored flightVx and previousVy, not from the current vx and vy, so that a
    // rule can push along the flight path and restore it after a collision has changed the
    // velocity.
    sf::Vector2f flightVelocity() const { return sf::Vector2f(p.flightVx, p.previousVy); }
    sf::Vector2f velocityDirection() const { return normalised(sf::Vector2f(p.vx, p.vy)); }
    float speed() const { return std::sqrt(p.vx * p.vx + p.vy * p.vy); }
    void status(int type, int duration, float rate, bool credited) const
    {
        // Without credit the effect is given no source entity, even when the projectile belongs to
        // a player.
        u->inflictStatusEffect(type, duration, rate, credited ? std::shared_ptr<Entity>(p.player) : nullptr);
    }
    void sound(const char* name) const
    {
        // A client copy stays silent here, and a projectile outside a level has nothing to play
        // the sound through.
        if (p.level == nullptr || p.isClientCopy())
            return;
        p.level->playSound(p.getCenter(), NO_PLAYER_INDEX, name);
    }
    // The projectile's elemental exposure, scaled by its damage, handed to the unit.
    void buildup() const
    {
        u->applyElementalBuildup(
            p.fireBuildup, p.coldBuildup, p.lightningBuildup, static_cast<float>(p.damage), p.critical, self, p.player);
    }

    void physicalShot();
    void bomb();
    void boomerang();
    void cloud();
    void flailHead();
    void chargedOrb();

    Projectile& p;
    std::shared_ptr<Projectile> self;
    std::shared_ptr<Unit> u;
    std::shared_ptr<Entity> other;
};

} // namespace

// Boomerangs, gore balls, tethers and any projectile with blueFire survive a meeting with another
// projectile; the others end. doCollision asks this for each partner separately, so one may
// survive while the other breaks.
bool Projectile::breaksOnProjectileContact(const Projectile& projectile)
{
    return projectile.projectileType != BOOMERANG && projectile.projectileType != GORE_BALL
        && projectile.projectileType != TETHER && !projectile.blueFire;
}

// Returns true when the pair is to be skipped. The order of the tests counts, since an early
// return overrides the later rules, and the call is not a pure query: for a chaining projectile it
// updates the visited set and may change the target.
bool Projectile::ignoresCollisionWith(const std::shared_ptr<Entity>& other)
{
    if (!other)
        return true;
    if (chainsTargets) {
        // Whatever is not a monster and is tested while age is below 2 is marked as visited at
        // once, so the chain neither hits it later nor chooses it as a target.
        if (age < 2 && !other->isMonster)
            visitedTargets.insert(other.get());
        // A visited entity is always skipped, and meeting one is also the moment when the chain
        // checks whether its current target is used up.
        if (visitedTargets.count(other.get()) != 0) {
            if (target && visitedTargets.count(target.get()) != 0) {
                // The target has been visited: on to the next one in range.
                const std::shared_ptr<Entity> self = shared_from_this();
                // This copy keeps the old target alive and reachable during the detach call,
                // whatever that call does to the projectile's own target pointer.
                const std::shared_ptr<Entity> visited = target;
                visited->detachTargetProjectile(self);
                if (level != nullptr) {
                    // The search gets the visited set so that it does not offer an entity the
                    // chain has been to. If nothing is found, no new target is attached.
                    if (const std::shared_ptr<Entity> next
                        = level->getTargetsInCone(self, vx, vy, team, CHAIN_RANGE, &visitedTargets, 0))
                        next->attachTargetProjectile(self);
                }
            }
            return true;
        }
    }
    if (other->type == EntityType::DOODAD) {
        const auto* doodad = dynamic_cast<const Doodad*>(other.get());
        // The fallback of -1 matches neither decoration constant, so a doodad that fails the cast
        // is skipped only by a wall crawler.
        const std::int32_t kind = doodad != nullptr ? doodad->doodadType : -1;
        if (kind == DOODAD_RAGE_VICTORY || kind == DOODAD_RAGE_JUMPCHECK || projectileType == WALL_CRAWLER)
            return true;
    }
    if (other->type == EntityType::PLAYER) {
        const auto* rolling = dynamic_cast<const Player*>(other.get());
        // A rolling player is passed by projectiles of both teams. This stands before the snowball
        // rule, so a roll also avoids snowballs.
        if (rolling != nullptr && rolling->isRolling)
            return true;
    }
    // From here on a snowball meets everything, its own team and thrower included; the contact
    // rule is what leaves the thrower alone.
    if (projectileType == SNOWBALL)
        return false;
    // Two ice bolts ignore each other even when their teams differ, so a volley and a counter
    // volley cross without breaking.
    if (projectileType == ICEBOLT && other->type == EntityType::PROJECTILE
        && static_cast<const Projectile&>(*other).projectileType == ICEBOLT)
        return true;
    if (other->team == team) {
        // A bomb that carries its item meets its thrower, who may pick it up again.
        const bool bombForThrower = projectileType == BOMB && storedItem && other == instigator;
        // Own-team pairs are normally skipped, with these exceptions. A boomerang counts only once
        // timerLeft is 0, which is also what pickUpStoredItem demands before it can be caught.
        const bool meetsOwnTeam = other->type == EntityType::PROJECTILE || other->type == EntityType::SPELL
            || other->type == EntityType::ELEC_TRAP || (projectileType == BOOMERANG && timerLeft == 0)
            || bombForThrower;
        return !meetsOwnTeam;
    }
    return false;
}

// Runs the gates in order: burning clouds, teams, fire pairs, boulders, other projectiles, dead
// units, reflection. Only a living unit that passes them all reaches Contact. Moving a gate
// changes which contacts count, for example a boulder must be handled before the return for things
// that are not units.
void Projectile::doCollision(const std::shared_ptr<Entity>& other)
{
    if (!other)
        return;
    // Standing ahead of the team gate, this works for a burning entity of any team.
    if (projectileType == PESTILENCE && other->isBurning()) {
        // A burning touch sets the cloud off within three steps.
        timerLeft = 0;
        explodes = true;
        // The minimum only shortens the life: 100 left becomes 3, while 2 left stays 2.
        lifeLeft = std::min(lifeLeft, 3);
    }
    auto* otherProjectile = other->type == EntityType::PROJECTILE ? static_cast<Projectile*>(other.get()) : nullptr;
    // A kind bound by teams goes on if the other side is of another team and this projectile is
    // not dead, or if its own team is 2. So an arrow of team 0 can hit a unit of team 1, but not
    // once the arrow is dead; team 2 is held back by neither test.
    if (!ignoresTeams(projectileType) && !((other->team != team && !dead) || team == 2)) {
        if (breaksOnAnyProjectile(projectileType) && otherProjectile != nullptr
            && otherProjectile->projectileType != MAGIC_SHIELD)
            destroy();
        return;
    }
    if (otherProjectile != nullptr) {
        const std::uint8_t a = projectileType;
        const std::uint8_t b = otherProjectile->projectileType;
        // Fireballs and embers cross each other, and so do two embers. Two fireballs are not in
        // the list and can still break each other below.
        if ((a == FIREBALL && b == EMBER) || (a == EMBER && (b == FIREBALL || b == EMBER)))
            return;
    }
    if (other->type == EntityType::BOULDER && !passesBoulders(projectileType)) {
        if (projectileType == DIG)
            shatterBoulder(*other);
        else
            Entity::resolveCollision(shared_from_this(), other);
        return;
    }
    if (!other->isUnit) {
        // Among things that are not units only projectiles matter from here on; doodads, spells
        // and the like end here.
        if (otherProjectile == nullptr || passesProjectiles(projectileType)
            || passesProjectiles(otherProjectile->projectileType))
            return;
        if (projectileType == MAGIC_SHIELD) {
            // The shield works only above a charge of 1, and each shot costs 0.15: from 1.25 it
            // turns two shots, going to 1.10 and then 0.95, and after that it does nothing until
            // progress rises again.
            if (!isClientCopy() && progress > 1.f) {
                // The shield's charge pays for turning the shot away.
                progress -= 0.15f;
                // The rotation is in degrees and is turned into radians for the push along the
                // shield's facing. At 90 degrees with a knockback of 2 the force is about (0, 2),
                // whatever direction the shot came from.
                const float angle = rotation * 3.14159265f / 180.f;
                otherProjectile->applyForce(std::cos(angle) * knockback, std::sin(angle) * knockback);
                anchored = true;
            }
        } else if (otherProjectile->projectileType != MAGIC_SHIELD) {
            // Both answers are taken before either projectile is destroyed, so ending one cannot
            // influence the decision about the other.
            const bool thisBreaks = breaksOnProjectileContact(*this);
            const bool otherBreaks = breaksOnProjectileContact(*otherProjectile);
            if (thisBreaks)
                destroy();
            if (otherBreaks)
                otherProjectile->destroy();
        }
        return;
    }
    // Set before the test for dead units, so a web ball sticks on a corpse as well. Its entry in
    // Contact::apply does nothing more.
    if (projectileType == WEB_BALL)
        stuck = true;
    if (other->dead)
        return;
    // The cast is unchecked and relies on the isUnit test above; nothing that is not a unit may
    // get this far.
    const std::shared_ptr<Unit> unit = std::static_pointer_cast<Unit>(other);
    // Shots without damage, shots of team 0, gore balls and blue fire cannot be reflected and go
    // straight to the contact rules.
    if (other->type == EntityType::PLAYER && damage != 0 && team != 0 && projectileType != GORE_BALL && !blueFire) {
        auto& reflector = static_cast<Player&>(*unit);
        if (canReflectProjectiles(reflector)) {
            // The reflection is carried out on the server, in a game that is not a client, or on
            // the client that controls the player. Elsewhere the contact still ends without a hit,
            // so a client does not show damage for a shot that is being turned back.
            if (isServerSide || !isClientSide || reflector.locallyControlled)
                reflectProjectile(reflector, *this);
            return;
        }
    }
    Contact(*this, unit).apply();
}

namespace {

void Contact::apply()
{
    switch (p.projectileType) {
    case Projectile::BUG_SHRAPNEL:
    case Projectile::BLOCK_TRAP:
        // The unit is recorded before the hit, so a failed hit is not repeated. Only the authority
        // ends the projectile.
        if (notYetHit()) {
            record();
            if (land() == 1 && authority())
                p.destroy();
        }
        break;
    case Projectile::ENERGY_ONE:
    case Projectile::ENERGY_TWO:
        if (notYetHit()) {
            if (land() == 1) {
                push(velocityDirection());
                record();
                if (authority())
                    p.destroy();
            }
            // Any result other than 1 marks the unit too, so it gets one attempt and the
            // projectile flies on.
            record();
        }
        break;
    case Projectile::SWORD_LASER:
        // The test order keeps land() from running on a unit already hit. A failed hit is not
        // recorded, so the next contact tries again.
        if (notYetHit() && land() == 1) {
            record();
            push(velocityDirection());
            p.destroy();
        }
        break;
    case Projectile::HARPY_FEATHER:
        // A feather that is stuck or has slowed to 0.5 or less is harmless. A hit does not end it,
        // so it can go on to other units.
        if (notYetHit() && !p.stuck && speed() > 0.5f) {
            record();
            const int result = land();
            if (result == 1 || result == 2)
                push(velocityDirection());
        }
        break;
    case Projectile::BOULDER:
        // With timerLeft at 0 the boulder no longer hurts. A failed hit leaves it whole, but the
        // unit is recorded and will not be hit by it again.
        if (p.timerLeft != 0 && notYetHit()) {
            record();
            const int result = land();
            if (result == 1 || result == 2) {
                push(velocityDirection());
                p.destroy();
            }
        }
        break;
    case Projectile::MAGIC_MISSILE:
        if (p.timerLeft != 0 && notYetHit()) {
            // Recorded only after a result of 1 or 2, so a missile whose hit fails keeps trying
            // while it touches the unit.
            const int result = land();
            if (result == 1 || result == 2) {
                record();
                push(velocityDirection());
                p.destroy();
                sound("player/stick_hit1.wav");
            }
        }
        break;
    case Projectile::SPIRIT:
        // The first 30 steps and units outside team 1 are excluded. land() must stay last in this
        // chain, because it deals the damage as soon as it is evaluated.
        if (p.age > 30 && p.timerLeft != 0 && u->team == 1 && notYetHit() && land() == 1) {
            record();
            push(velocityDirection());
            p.destroy();
        }
        break;
    case Projectile::TIKI_DART:
        if (notYetHit() && !p.stuck) {
            record();
            const int result = land();
            if (result == 1 || result == 2) {
                sound("player/arrow_hit1.wav");
                p.destroy();
                // A result of 2 ends the dart and plays the sound, but only a full hit poisons.
                if (result == 1)
                    status(STATUS_POISONED, 600, 0.01f, true);
            }
        }
        break;
    case Projectile::EXPLOSIONBALL:
        // Every unit of another team sets the ball off on contact: no unit kind lets it pass.
        if (authority() && u->team != p.team)
            p.destroy();
        break;
    case Projectile::BONE_CLOUD:
        // Touching the chosen target only runs the timer out; no damage is dealt here, and other
        // units have no effect on it.
        if (p.target == other)
            p.timerLeft = 0;
        break;
    case Projectile::WEB_BALL:
    case Projectile::PUNCH:
    case Projectile::SEED:
        break;
    case Projectile::UNKNOWN:
        LOG(L_DEBUG) << "PROJECTILE_UNKNOWN colliding with some entity!";
        break;
    case Projectile::ARROW:
    case Projectile::GIANT_ARROW:
    case Projectile::BOMB_ARROW:
    case Projectile::ARROW_TRAP:
    case Projectile::THROWING_DAGGER:
    case Projectile::MAGIC_ARROW:
    case Projectile::NEEDLE:
        physicalShot();
        break;
    case Projectile::FIREBALL:
        if (notYetHit()) {
            // In flight the fireball deals its full damage and ends on a result of 1. Once stuck
            // it deals 1 and ends whatever the result. The burning is applied in both cases, even
            // if the hit itself failed.
            const bool flying = !p.stuck;
            const int result = land(flying ? p.damage : 1);
            if (result == 1)
                record();
            if (authority() && (!flying || result == 1))
                p.destroy();
            status(STATUS_BURNING, 180, 0.05f, true);
        }
        break;
    case Projectile::METEOR:
        if (notYetHit()) {
            // Like the fireball it drops to 1 damage once stuck, but a hit does not end it, so one
            // meteor can strike several units.
            const int result = land(p.stuck ? 1 : p.damage);
            if (result == 1 || result == 2)
                record();
            status(STATUS_BURNING, 180, 0.05f, true);
        }
        break;
    case Projectile::EMBER:
        if (notYetHit() && land() == 1) {
            record();
            // Unlike the fireball and meteor, an ember sets fire only to a unit that its hit
            // really hurt.
            status(STATUS_BURNING, 60, 1.f / 60.f, true);
            if (authority())
                p.destroy();
        }
        break;
    case Projectile::WORM_SHOT:
        if (notYetHit()) {
            if (land() == 1) {
                sound("enemy/act1/worm_acid_hit.wav");
                record();
                if (authority())
                    p.destroy();
            }
            // Outside the test for the hit, so the poison is given even when the damage was
            // refused.
            status(STATUS_POISONED, 180, 0.05f, true);
        }
        break;
    case Projectile::POTION:
        if (p.potionItem) {
            if (std::unique_ptr<StatusEffect> effect = createPotionEffect(*p.potionItem)) {
                // The effect needs its unit before it is handed over, since the move leaves this
                // pointer empty. createPotionEffect may also return nothing, in which case the
                // potion just breaks.
                effect->unit = u;
                u->addStatusEffect(std::move(effect));
            }
        }
        p.destroy();
        break;
    case Projectile::ICEBOLT:
    case Projectile::ICEBOLT_BOMB:
        if (notYetHit()) {
            if (land() == 1) {
                record();
                if (authority())
                    p.destroy();
                // A unit that is already frozen gets only the sound, so repeated bolts do not
                // restart the freeze.
                if (!isFrozen(*u))
                    status(STATUS_FROZEN, 130, 0.05f, false);
                else
                    sound("misc/freeze.wav");
            }
        }
        break;
    case Projectile::ICEBOLT2:
        // This kind is not destroyed by its hit and can freeze several units on its way, each
        // once.
        if (notYetHit() && land() == 1) {
            record();
            if (!isFrozen(*u))
                status(STATUS_FROZEN, 120, 1.f, false);
        }
        break;
    case Projectile::BOMB:
        bomb();
        break;
    case Projectile::SNOWBALL: {
        const bool ownPlayer = u->type == EntityType::PLAYER && u->locallyControlled;
        const float s = speed();
        // The thrower is left out. A client copy acts only on the player controlled there, while
        // the authority acts on every unit. The speed limit of 2 also keeps the division by s in
        // the push well away from zero.
        if (other != p.player && (ownPlayer || !p.isClientCopy()) && s > 2.f) {
            push(sf::Vector2f(p.vx, p.vy) / s);
            status(STATUS_STUNNED, 5, 1.f, false);
            p.destroy();
            sound("player/stick_hit1.wav");
        }
        break;
    }
    case Projectile::ELEC_ARC:
        // An arc can strike only on steps whose age divides by 5, and not while the unit has a
        // cooldown entry. At age 35 a hit stores 7.
        if (p.hitCooldowns.count(other) == 0 && p.age % 5 == 0 && land(p.arcDamage) == 1) {
            p.hitCooldowns[other] = static_cast<std::int32_t>(p.age / 5);
            // affectedEntities outlives the cooldown as a separate mark, so later strikes hurt
            // again but the stun comes only with the first.
            if (p.affectedEntities.count(other) == 0) {
                status(STATUS_STUNNED, 30, 1.f, false);
                p.affectedEntities.insert(other);
            }
        }
        break;
    case Projectile::BONE:
        if (notYetHit() && p.timerLeft != 0 && p.damage > 0) {
            record();
            if (land() == 1) {
                const float s = speed();
                // The push must come before the velocity is turned round, or the unit would be
                // thrown back towards the bone's origin. The limit avoids dividing by a speed near
                // zero.
                if (s > 0.25f)
                    push(sf::Vector2f(p.vx, p.vy) / s);
                p.vx = -p.vx;
                p.vy = -p.vy;
                // Ends the harmful phase: the case above requires a timer other than 0, so the
                // returning bone hurts nobody else.
                p.timerLeft = 0;
                sound("enemy/act3/skeleton_bone_rattle.wav");
            }
        }
        break;
    case Projectile::PESTILENCE:
    case Projectile::POISON_CLOUD:
        cloud();
        break;
    case Projectile::DIG:
        // Golems take a fixed critical hit of 25 in place of the projectile's own damage, and only
        // a full hit marks them, so a failed one can be repeated. Falling doors are destroyed
        // outright, and other units are untouched.
        if ((u->type == EntityType::GOLEM || u->type == EntityType::BOSS_GOLEM)
            && p.affectedEntities.count(other) == 0) {
            DamageInfo info(25, p.damageType, true, self, p.player);
            if (u->hurtOrPredict(info, p.isClientSide) == 1)
                p.affectedEntities.insert(other);
        } else if (u->type == EntityType::FALLING_DOOR) {
            u->dead = true;
            u->onDestroyed();
        }
        break;
    case Projectile::CULTIST:
        if (p.timerLeft != 0 && notYetHit() && land() == 1) {
            record();
            // A frozen unit is spared the cold burn but still takes the damage and the push.
            if (!u->hasStatusEffect(STATUS_FROZEN))
                status(STATUS_COLD_BURNING, 60, 0.05f, true);
            push(velocityDirection());
            p.destroy();
        }
        break;
    case Projectile::BOOMERANG:
        boomerang();
        break;
    case Projectile::GORE_BALL:
    case Projectile::WATER_JET:
        // These kinds hurt only while the timer runs and lifeLeft still equals lifetime, that is,
        // before their remaining life has begun to drop.
        if (p.timerLeft == 0 || p.lifeLeft != p.lifetime) {
            if (p.projectileType == Projectile::GORE_BALL && p.isClientCopy()) {
                LOG(L_CLIENT) << "Projectile::doCollision"
                              << ": lifeTimer=" << p.timerLeft << " deathTimer/deathTime=" << p.lifeLeft << "/"
                              << p.lifetime;
            }
            break;
        }
        // In place of a hit set these two use cooldowns, so the same unit can be hit again once
        // its entry is gone.
        if (p.hitCooldowns.count(other) != 0) {
            if (p.projectileType == Projectile::GORE_BALL && p.isClientCopy()) {
                LOG(L_CLIENT) << "Projectile::doCollision"
                              << ": attackCooldown=" << p.hitCooldowns[other];
            }
            break;
        }
        if (p.projectileType == Projectile::GORE_BALL) {
            // The cooldown is set whatever the result, so a refused hit also has to wait. The
            // water jet does the same with 30, and unlike the gore ball pushes only on a result of
            // 1.
            p.hitCooldowns[other] = 50;
            const int result = land();
            if (result == 1 || result == 2) {
                push(velocityDirection());
                sound("misc/spike_death.wav");
            }
        } else {
            if (land() == 1) {
                push(velocityDirection());
                sound("player/blade_hit1.wav");
            }
            p.hitCooldowns[other] = 30;
        }
        break;
    case Projectile::WALL_CRAWLER:
    case Projectile::SPARK_BALL:
        chargedOrb();
        break;
    case Projectile::MAGIC_SHIELD:
        // Holding back a monster costs 0.03 of the charge per contact, a fifth of the price of a
        // shot: from 1.10 four contacts bring it to 0.98, and the pushing stops.
        if (u->team == 1 && u->isMonster && authority() && p.progress > 1.f) {
            p.progress -= 0.03f;
            const float angle = p.rotation * 3.14159265f / 180.f;
            push(sf::Vector2f(std::cos(angle), std::sin(angle)));
            p.anchored = true;
        }
        break;
    case Projectile::TETHER:
        flailHead();
        break;
    default:
        break;
    }
}

// Arrows, darts, daggers and needles: a hit, then the shot flies on through the unit or sticks in it.
void Contact::physicalShot()
{
    if (p.stuck || !notYetHit())
        return;
    // Recorded before the hit, so a shot that pierces does not strike the same unit again on the
    // next step while still inside it.
    record();
    const int result = land();
    if (result != 1 && result != 2)
        return;
    p.solid = false;
    const sf::Vector2f flight = flightVelocity();
    // The health is read after the hit. doCollision has already turned away units that were dead
    // before, so this finds a bat that this very hit brought down.
    if (u->hp > 0.f || u->type != EntityType::BAT) {
        push(normalised(flight));
    } else {
        // A dead bat is carried off on the arrow.
        p.setVelocity(flight);
        // The wall flags are cleared and bouncing is switched off so that old contact states do
        // not disturb the bat's new flight.
        u->hitWallLeft = false;
        u->hitWallRight = false;
        u->setVelocity(flight);
        u->bounces = false;
    }
    // Each landed hit gives a chance of about one in three, and once true the flag stays. A shot
    // that pierces two units therefore drops with a chance of about 55 percent.
    if (!p.dropsAsItem)
        p.dropsAsItem = randomCanonical() < 0.33f;
    // With a pierceLimit of 2 the shot flies on through two units and sticks in the third; with 0
    // it sticks in the first. The contact flags are reset and the flight velocity restored so that
    // it leaves the unit as it came.
    if (p.pierceCount < p.pierceLimit) {
        ++p.pierceCount;
        p.onGround = false;
        p.hitCeiling = false;
        p.hitWallLeft = false;
        p.hitWallRight = false;
        p.setVelocity(flight);
    } else {
        p.stickInto(u);
        // Keeps 15 percent of the flight, so a speed of 20 becomes 3.
        p.setVelocity(flight * 0.15f);
    }
    if (result == 1) {
        if (p.projectileType == Projectile::ARROW_TRAP)
            status(STATUS_STUNNED, 60, 1.f, false);
        buildup();
    }
    sound("player/arrow_hit1.wav");
    p.stateDirty = true;
}

void Contact::bomb()
{
    // Must come before the instigator test below, which would otherwise end the contact before the
    // thrower could pick the bomb up.
    if (pickUpStoredItem())
        return;
    if (other == p.instigator)
        return;
    // A bomb at a speed of 2 or less rolls against units without hurting them, and the limit also
    // protects the division by s further down.
    const float s = speed();
    if (s <= 2.f || !notYetHit())
        return;
    if (land() != 1)
        return;
    push(sf::Vector2f(p.vx, p.vy) / s);
    record();
    // It bounces off the unit at a fifth of its speed.
    const sf::Vector2f away = normalised(p.getCenter() - u->getCenter());
    // At speed 10, with the bomb directly left of the unit, the new velocity is (-2, 0). If the
    // two centres coincide, the direction is zero and the bomb stops.
    p.setVelocity(away * s * 0.2f);
}

void Contact::boomerang()
{
    if (p.dead)
        return;
    // Catching is tried first; if it succeeds the boomerang is dead or has nothing more to do, and
    // must not go on to hit the catcher.
    if (pickUpStoredItem())
        return;
    const sf::Vector2f flight = flightVelocity();
    // The flight velocity is put back before the bounce factors below are applied, so they work on
    // the speed before the contact.
    p.setVelocity(flight);
    const float flightSpeed = std::sqrt(flight.x * flight.x + flight.y * flight.y);
    if (u->team != p.team && flightSpeed >= 1.f) {
        // Water halves the damage with integer division: 5 becomes 2, and 1 becomes 0, which then
        // counts as no hit at all.
        const int amount = p.inWater ? p.damage / 2 : p.damage;
        if (amount > 0 && p.affectedEntities.count(other) == 0 && land(amount) == 1) {
            buildup();
            sound("player/wand_break.wav");
            p.anchored = true;
            p.solid = false;
            p.affectedEntities.insert(other);
        }
    }
    // The sign flips and 70 percent remains, so 10 becomes -7. Each axis is handled by itself, and
    // in a corner both are reversed.
    if (p.hitWallLeft || p.hitWallRight)
        p.vx *= -0.7f;
    if (p.onGround || p.hitCeiling)
        p.vy *= -0.7f;
    // A solid unit has this effect even if it was not hurt, for instance when it had already been
    // hit.
    if (u->solid) {
        p.anchored = true;
        p.solid = false;
    }
}

// Pestilence and the poison cloud keep a unit poisoned while it stays inside.
void Contact::cloud()
{
    if (p.timerLeft == 0)
        return;
    if (notYetHit()) {
        if (land() == 1) {
            // A poison that is still active is ended before the new one is given, so the cloud's
            // poison does not have to compete with the old one.
            if (StatusEffect* poison = u->getStatusEffect(STATUS_POISONED);
                poison != nullptr && !poison->ended && poison->duration != 0)
                poison->startOrEndEffect(false);
            status(STATUS_POISONED, p.projectileType == Projectile::PESTILENCE ? 180 : 120, 0.075f, true);
            record();
        }
        return;
    }
    // After the first full hit, further contacts deal no damage and only lengthen the poison by 2.
    // If the poison has gone in the meantime, this cloud does not give it again.
    if (StatusEffect* poison = u->getStatusEffect(STATUS_POISONED))
        poison->remaining += 2;
}

// The flail head hits through its weapon's own hit routine.
void Contact::flailHead()
{
    // The type test must come before the cast to Weapon below, which is unchecked.
    if (!notYetHit() || !p.source || p.source->type != EntityType::WEAPON)
        return;
    auto& weapon = static_cast<Weapon&>(*p.source);
    const AttackScriptDatabase::AttackScript* script = weapon.attackScript.get();
    const std::size_t keyframe = weapon.getCurrentKeyframe();
    // The null test stands first, and the index test also covers a script without keyframes, so
    // front() is only reached with a shape present.
    if (script == nullptr || keyframe >= script->keyframes.size() || script->keyframes[keyframe].shapes.empty()) {
        LOG(L_ERROR) << "Weapon::doFlailCollision"
                     << " Flail has no valid shapes";
    } else {
        // The shape, target and direction are local copies, so whatever applyHit does with its
        // arguments cannot alter the shared script or this contact.
        AttackScriptDatabase::AttackShape shape = script->keyframes[keyframe].shapes.front();
        std::shared_ptr<Entity> target = other;
        sf::Vector2f direction(p.vx, p.vy);
        weapon.applyHit(shape, target, direction);
    }
    // Recorded in the error case too, so a flail without shapes logs once per unit and not on
    // every step.
    record();
}

// The charged orbs leave an electric arc on the unit they hit.
void Contact::chargedOrb()
{
    if (!notYetHit() || p.stuck)
        return;
    record();
    if (land() != 1)
        return;
    // Only the authority creates the arc, so that a client copy does not add a second one. The arc
    // gets a damage of 0 here because its contact rule hits with arcDamage, and the unit is passed
    // to it as the last argument.
    if (authority() && p.level != nullptr) {
        std::shared_ptr<Entity> arc = std::make_shared<Projectile>(0.f, 0.f, 0.f, 0.f, Projectile::ELEC_ARC, p.team, 0,
            static_cast<int>(DamageType::ELECTRIC), nullptr, Projectile::DEFAULT_TARGET_RANGE, p.player, other);
        p.level->addEntity(arc);
    }
    status(STATUS_STUNNED, 60, 1.f, false);
}

// Only players can catch. On success the item passes to the inventory, both links between item and
// projectile are cut, and the projectile is marked dead directly without calling destroy().
bool Contact::pickUpStoredItem()
{
    if (u->type != EntityType::PLAYER)
        return false;
    auto& catcher = static_cast<Player&>(*u);
    if (p.projectileType == Projectile::BOMB) {
        // The bomb must be slower than 1 on each axis, and only its living thrower, holding down,
        // can take it.
        if (!p.storedItem || std::fabs(p.vx) >= 1.f || std::fabs(p.vy) >= 1.f || other != p.instigator
            || !catcher.heldDown || catcher.dead || catcher.isSkeleton)
            return false;
        const std::shared_ptr<Item> item = p.storedItem;
        // Has to be read before pickUp, because afterwards the bomb itself would be found and the
        // answer would always be true.
        const bool hadType = catcher.inventory.hasItemOfType(item->itemType);
        if (!catcher.inventory.pickUp(item, 0, 0, -1, -1))
            return false;
        // A type the player did not have yet is equipped at once; if there was one already, the
        // current equipment is left alone.
        if (!hadType) {
            LOG(L_DEBUG) << "Projectile::doCollision"
                         << ": not stacking bomb pickup!";
            catcher.inventory.equipItem(item);
            item->centerAt(catcher.getCenterX(), catcher.getCenterY());
        }
        LOG(L_DEBUG) << "Projectile::doCollision"
                     << ": nullifying storedItem.  this=" << static_cast<const void*>(&p);
        item->carrier.reset();
        p.storedItem.reset();
        p.dead = true;
        return true;
    }
    // A boomerang, caught on the authority.
    if (p.isClientCopy())
        return false;
    // The thrower may catch at any time, another player if the thrower is a dead player, and
    // anyone holding down once the boomerang has been grounded for 60 steps. The living state and
    // a timer of 0 are demanded of all of them next.
    bool mayCatch = other == p.instigator;
    if (!mayCatch && p.instigator && p.instigator->type == EntityType::PLAYER && p.instigator->dead)
        mayCatch = true;
    if (!mayCatch && catcher.heldDown && p.groundedSteps > 59)
        mayCatch = true;
    if (!mayCatch || catcher.dead || catcher.isSkeleton || p.timerLeft != 0)
        return false;
    // A shadow needs neither an item nor a free slot, as it simply vanishes when caught.
    if (!((catcher.inventory.hasFreeSlot() && p.storedItem) || p.shadow))
        return false;
    if (p.shadow) {
        p.dead = true;
        return true;
    }
    const std::shared_ptr<Item> item = p.storedItem;
    if (!catcher.inventory.pickUp(item, 0, 0, -1, -1)) {
        LOG(L_ERROR) << "Projectile::doCollision"
                     << ": could not pick up the boomerang iteM!?";
        // The contact is over even though nothing was picked up; the boomerang keeps its item and
        // stays alive for another try.
        return true;
    }
    LOG(L_DEBUG) << "Projectile::doCollision"
                 << ": p picked up stored item!";
    // During an attack the weapon in hand is not replaced: the boomerang goes to a quick slot, and
    // is equipped otherwise.
    if (catcher.currentWeapon && catcher.currentWeapon->attacking)
        catcher.inventory.quickSlotItem(item);
    else
        catcher.inventory.equipItem(item);
    item->centerAt(catcher.getCenterX(), catcher.getCenterY());
    item->setVelocity(sf::Vector2f(0.f, 0.f));
    LOG(L_DEBUG) << "Projectile::doCollision"
                 << ": nullifying storedItem=" << static_cast<const void*>(item.get())
                 << " this=" << static_cast<const void*>(&p);
    // The local item pointer still holds the item here, so cutting the projectile's link cannot
    // destroy it.
    item->carrier.reset();
    p.storedItem.reset();
    p.dead = true;
    return true;
}

} // namespace
