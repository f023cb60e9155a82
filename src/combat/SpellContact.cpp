// The contact rules by kind: what a spell does to an entity whose box overlaps its own. Spells deal their damage
// here (through the unit's hurtOrPredict, so a client copy only predicts), push, freeze, slow, heal, set webs
// alight, start lightning chains and break objects. The beams only record whom they touch; their step deals the
// damage.
#include "combat/SpellEntity.h"

#include "base/Log.h"
#include "base/Random.h"
#include "base/TileOf.h"
#include "combat/Projectile.h"
#include "entity/DamageInfo.h"
#include "entity/Monster.h"
#include "entity/StatusEffect.h"
#include "entity/Unit.h"
#include "level/Level.h"
#include "net/events/ParticleNetEvent.h"
#include "objects/Boulder.h"
#include "objects/BoulderTrap.h"
#include "objects/Doodad.h"
#include "objects/MagicBlock.h"
#include "objects/Platform.h"
#include "objects/Spikes.h"
#include "player/Player.h"
#include "resources/gfx/Sprite.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr std::uint8_t NO_PLAYER_INDEX = 4;
// A push reaches the units whose centre lies within the corner of its 100 x 100 square.
const float PUSH_REACH = std::sqrt(50.f * 50.f + 50.f * 50.f);

int damageTypeOf(DamageType type)
{
    return static_cast<int>(type);
}

bool isPlayer(const Entity& entity)
{
    return entity.type == EntityType::PLAYER;
}

// An entity that ignores forces: nothing moves it, and portals and freezes leave it where it is.
bool isFixed(const Entity& entity)
{
    return entity.forceFactor == 0.f;
}

// Whether a unit may be held telepathically: no kind of unit refuses it, so every unit may.
bool canBeHeldTelepathically(const Unit&)
{
    return true;
}

sf::Vector2f unitOrZero(sf::Vector2f v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    return length != 0.f ? v / length : v;
}

// An electric arc from the struck unit, credited to the caster (the authority only).
void makeElecArc(SpellEntity& spell, const std::shared_ptr<Entity>& target)
{
    if (spell.level == nullptr || !spell.isAuthoritative())
        return;
    std::shared_ptr<Player> credited
        = spell.caster && isPlayer(*spell.caster) ? std::static_pointer_cast<Player>(spell.caster) : nullptr;
    // The arc's memory is recycled: a charged spell's strikes make one after another.
    std::shared_ptr<Entity> arc = std::allocate_shared<Projectile>(RecyclingAllocator<Projectile>(), 0.f, 0.f, 0.f, 0.f,
        Projectile::ELEC_ARC, spell.team, 0,
        damageTypeOf(DamageType::ELECTRIC), nullptr, Projectile::DEFAULT_TARGET_RANGE, std::move(credited), target);
    spell.level->addEntity(arc);
}

// The contact of one spell with one entity: the per-kind rules share these helpers.
class Contact {
public:
    Contact(SpellEntity& spell, const std::shared_ptr<Entity>& other)
        : s(spell)
        , self(std::static_pointer_cast<SpellEntity>(spell.shared_from_this()))
        , other(other)
        , unit(other->isUnit ? std::static_pointer_cast<Unit>(other) : nullptr)
    {
    }

    void apply();

private:
    bool sameTeam() const { return other->team == s.team; }
    // A unit of another team.
    bool enemyUnit() const { return unit && !sameTeam(); }
    bool onCooldown() const { return s.hitCooldowns.count(other) != 0; }
    void cooldown(int steps) const { s.hitCooldowns[other] = steps; }
    bool struck() const { return s.hitEntities.count(other) != 0; }
    void record() const { s.hitEntities.insert(other); }
    // A hit on the unit through its hurtOrPredict: 0 refused, 1 landed, 2 allowed without damage.
    int strike(int damage, DamageType type, bool critical) const
    {
        return strikeAs(damage, type, critical, self, s.caster);
    }
    int strikeAs(int damage, DamageType type, bool critical, const std::shared_ptr<Entity>& source,
        const std::shared_ptr<Entity>& instigator) const
    {
        DamageInfo info(damage, damageTypeOf(type), critical, source, instigator);
        return unit->hurtOrPredict(info, s.isClientCopy());
    }
    // A replicated sound at the spell's centre, sent by the authority only.
    void sound(const char* name) const
    {
        if (s.level != nullptr && !s.isClientCopy())
            s.level->playSound(s.getCenter(), NO_PLAYER_INDEX, name);
    }
    void particleBurst(int kind, int count) const
    {
        std::shared_ptr<Entity> burst
            = makeParticleNetEvent(sf::Vector2f(s.x, s.y), sf::Vector2f(s.width, s.height), kind, count, 0, false);
        s.level->addEntity(burst);
    }
    // The unit's centre minus the spell's.
    sf::Vector2f offset() const { return other->getCenter() - s.getCenter(); }
    // Frost Nova and Heal Circle reach a unit that sees the spell's centre along a clear tile line.
    bool seesCentre() const
    {
        const sf::Vector2f centre = s.getCenter();
        const sf::Vector2f target = other->getCenter();
        return other->canSeePoint(centre.y, centre.x)
            && other->hasLineOfSight(
                worldTile(centre.y), worldTile(centre.x), worldTile(target.y), worldTile(target.x));
    }
    static int worldTile(float v) { return tiles::tileOf(v, tiles::Rounding::WholePixelTowardZero); }
    void elecArc() const { makeElecArc(s, other); }

    void pushOrBark();
    void portalEntrance();
    void explosion();
    void web();
    void heal();
    void frostNova();
    void tkWave();
    void flamePillar();
    void bearStomp();
    void rodHit(int damage);
    void stealthSmoke();
    void beamTouch();
    void laserOrMechBeam();
    void bladeAttack();
    void riftLift();

    // Kinds with a one-line rule.
    void shockwave();
    void godSword();
    void healCircle();
    void onceElectric();
    void lightning();
    void groundFire();
    void rod();
    void rift();
    void windSlash();

private:
    SpellEntity& s;
    std::shared_ptr<SpellEntity> self;
    std::shared_ptr<Entity> other;
    std::shared_ptr<Unit> unit; // null when other is not a unit
};

void Contact::apply()
{
    switch (s.spellType) {
    case SpellEntity::PUSH:
    case SpellEntity::BARK:
        pushOrBark();
        break;
    case SpellEntity::PORTAL_ENTRANCE:
        portalEntrance();
        break;
    case SpellEntity::EXPLOSION:
        explosion();
        break;
    case SpellEntity::WEB:
        web();
        break;
    case SpellEntity::SHOCKWAVE:
        shockwave();
        break;
    case SpellEntity::HEAL:
        heal();
        break;
    case SpellEntity::FROST_NOVA:
        frostNova();
        break;
    case SpellEntity::GOD_SWORD:
        godSword();
        break;
    case SpellEntity::FIRE_WALK:
        if (enemyUnit() && !onCooldown()) {
            unit->inflictStatusEffect(STATUS_BURNING, 30, 0.05f, s.caster);
            cooldown(60);
        }
        break;
    case SpellEntity::TK_WAVE:
        tkWave();
        break;
    case SpellEntity::HEAL_CIRCLE:
        healCircle();
        break;
    case SpellEntity::ELEC_LANCE:
    case SpellEntity::ELEC_TRAP_LIGHTNING:
        onceElectric();
        break;
    case SpellEntity::FLAME_PILLAR:
        flamePillar();
        break;
    case SpellEntity::BEAR_STOMP:
        bearStomp();
        break;
    case SpellEntity::LIGHTNING:
    case SpellEntity::CARRIED_BOLT:
        lightning();
        break;
    case SpellEntity::FIRE_WAVE:
        // Fire breaks an ice boulder, whoever's it is.
        if (other->type == EntityType::BOULDER) {
            if (auto* boulder = dynamic_cast<Boulder*>(other.get());
                boulder && boulder->variant == Boulder::ICE_BOULDER)
                boulder->shatter();
        }
        groundFire();
        break;
    case SpellEntity::TORTOISE_FIRE:
        groundFire();
        break;
    case SpellEntity::ROD_MAGIC:
    case SpellEntity::ROD_SPACER:
    case SpellEntity::ROD_WAVE:
        rod();
        break;
    case SpellEntity::STEALTH_SMOKE:
        stealthSmoke();
        break;
    case SpellEntity::LIGHTBEAM:
    case SpellEntity::LIGHTNINGBEAM_INSTANT:
    case SpellEntity::LIGHTNINGBEAM:
        beamTouch();
        break;
    case SpellEntity::MECH_BEAM:
    case SpellEntity::SUPER_LASER:
        laserOrMechBeam();
        break;
    case SpellEntity::BLADE_ATTACK:
        bladeAttack();
        break;
    case SpellEntity::DIMENSION_RIFT:
        rift();
        break;
    case SpellEntity::WIND_SLASH:
        windSlash();
        break;
    default:
        // Portals, ice shards, ball lightnings, magic swords, swarms, meteor markers and spores touch nothing.
        break;
    }
}

void Contact::pushOrBark()
{
    const bool push = s.spellType == SpellEntity::PUSH;
    if (other->type == EntityType::PROJECTILE) {
        // A pushed missile now belongs to the caster's side; a gore ball stays what it was.
        if (static_cast<Projectile&>(*other).projectileType != Projectile::GORE_BALL)
            other->team = s.team;
    } else if (sameTeam() || (!unit && other->type != EntityType::BOULDER)) {
        return;
    }
    if (other->type == EntityType::BOULDER) {
        const auto* boulder = dynamic_cast<const Boulder*>(other.get());
        if (boulder == nullptr || !boulder->active)
            return;
    }
    sf::Vector2f d = offset();
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    if (length >= 1e-9f)
        d /= length;
    if (length > PUSH_REACH)
        return;
    if (push) {
        // The push fades out to nothing at the edge of its reach.
        const float falloff = std::pow((PUSH_REACH - length) / PUSH_REACH, 3.f);
        other->applyForce(s.scale * d.x * falloff, s.scale * d.y * falloff);
        const float maxSpeed = s.scale * 3.4f;
        const float speed = std::sqrt(other->vx * other->vx + other->vy * other->vy);
        if (speed > maxSpeed) {
            other->vx *= maxSpeed / speed;
            other->vy *= maxSpeed / speed;
        }
    }
    if (!unit)
        return;
    if (push) {
        unit->stun();
        // Thrown: it hurts what it flies into.
        unit->flungTimer = 45;
        if (other->type == EntityType::DOODAD && unit->pickedUpBy.expired() && s.caster && isPlayer(*s.caster))
            unit->lastPickedUpBy = s.caster;
    } else {
        unit->inflictStatusEffect(STATUS_SLOWED, static_cast<int>(s.scale * 90.f), 0.51f, s.caster);
        unit->stun();
    }
}

void Contact::portalEntrance()
{
    if (s.dead || other->type == EntityType::DOOR || isPlayer(*other) || isFixed(*other))
        return;
    if (unit || other->type == EntityType::PROJECTILE)
        s.enterPortal(other);
}

void Contact::explosion()
{
    if (unit) {
        // The blast strikes on the first step of its first two frames.
        if (!s.sprite || s.sprite->getFrame() > 1 || s.sprite->getTick() != 0)
            return;
        if (sameTeam() && (s.team == 0 || other->type == EntityType::FINAL_BOSS))
            return;
        // One blast, one hit and one knock-back per unit, even when it overlaps on both frames.
        if (struck())
            return;
        record();
        LOG(L_DEBUG) << "EXPLODING: " << Entity::getEntityStringIdentifier(other->type);
        strike(s.minDamage, DamageType::PHYSICAL, true);
        sf::Vector2f d = offset();
        const float length = std::sqrt(d.x * d.x + d.y * d.y);
        d = length != 0.f ? d / length : sf::Vector2f(0.f, -1.f);
        other->applyForce(s.scale * 8.f * d.x, s.scale * 8.f * d.y);
        return;
    }
    switch (other->type) {
    case EntityType::SPIKES:
        if (auto* spikes = dynamic_cast<Spikes*>(other.get())) {
            spikes->breakSpikes();
            spikes->dead = true;
        }
        break;
    case EntityType::BOULDER_TRAP:
        if (auto* trap = dynamic_cast<BoulderTrap*>(other.get())) {
            trap->trigger();
            trap->dead = true;
        }
        break;
    case EntityType::MAGIC_BLOCK:
        if (auto* block = dynamic_cast<MagicBlock*>(other.get())) {
            block->dead = true;
            if (block->blockType == MagicBlock::PLATFORM_BLOCK)
                block->updateTile(false);
        }
        break;
    default:
        break;
    }
}

void Contact::web()
{
    if (s.webStrength <= 0.f || other->type == EntityType::SPIDER || !other->collidesWithTiles)
        return;
    if (other->type == EntityType::PROJECTILE) {
        auto& projectile = static_cast<Projectile&>(*other);
        if (projectile.projectileType == Projectile::WEB_BALL || projectile.projectileType == Projectile::PESTILENCE)
            return;
        if (projectile.projectileType != Projectile::BOOMERANG)
            projectile.stuck = true;
    }
    if (s.burnTimer == 0 && other->isBurning()) {
        // A web burning well already neither lights this one nor is caught by it.
        if (other->type == EntityType::SPELL) {
            const auto& otherSpell = static_cast<const SpellEntity&>(*other);
            if (otherSpell.spellType == SpellEntity::WEB && otherSpell.burnTimer > 2)
                return;
        }
        s.burnTimer = 60;
    }
    s.webStrength -= 0.8f * std::sqrt(other->vx * other->vx + other->vy * other->vy);
    other->vx = 0.f;
    other->vy = 0.f;
}

void Contact::heal()
{
    if (s.ticks <= 60 || s.dead || !unit || !sameTeam() || unit->maxHp <= unit->hp || unit->dead)
        return;
    unit->heal(s.rollDamage());
    s.dead = true;
    if (s.level == nullptr)
        return;
    for (int i = 0; i < 20; ++i) {
        s.level->addParticle(s.x + randomCanonical() * s.width, s.y + randomCanonical() * s.height, 8, 0, false);
        s.level->addParticle(
            unit->x + randomCanonical() * unit->width, unit->y + randomCanonical() * unit->height, 8, 0, false);
    }
}

void Contact::frostNova()
{
    if (!enemyUnit() || !seesCentre() || struck())
        return;
    const bool deadBefore = unit->dead;
    strike(s.rollDamage(), DamageType::COLD, false);
    record();
    if (!s.isAuthoritative() || isFixed(*unit))
        return;
    if (!unit->frozen && (!unit->dead || deadBefore))
        unit->inflictStatusEffectNetworked(true, STATUS_FROZEN, s.scale < 0.5f ? 60 : 200, 1.f);
    else
        sound("misc/freeze.wav");
}

void Contact::tkWave()
{
    if (!enemyUnit() || !s.caster || !s.caster->isUnit)
        return;
    const std::shared_ptr<Unit> holder = std::static_pointer_cast<Unit>(s.caster);
    if (unit->telepathicOwner.lock() == holder || !canBeHeldTelepathically(*unit))
        return;
    const sf::Vector2f centre = s.getCenter();
    const sf::Vector2f target = unit->getCenter();
    if (!s.hasLineOfSight(worldTile(centre.y), worldTile(centre.x), worldTile(target.y), worldTile(target.x)))
        return;
    // Held at a random point just off the caster's head, on the side the unit came from.
    const sf::Vector2f head = holder->getHeadPosition();
    const sf::Vector2f d = unitOrZero(target - head);
    const float r = randomCanonical() * 16.f;
    const sf::Vector2f held
        = d * r - sf::Vector2f(unit->width / 2.f, unit->height / 2.f) + (head - sf::Vector2f(holder->x, holder->y));
    unit->attachTelepathicallyTo(holder, held);
}

void Contact::flamePillar()
{
    if (!enemyUnit())
        return;
    const auto first = s.touchTicks.try_emplace(other, static_cast<int>(s.ticks)).first;
    // Burns on the first touch and every 20 steps after it.
    if ((s.ticks - static_cast<unsigned int>(first->second)) % 20 != 0)
        return;
    int damage = s.flameDamage;
    if (!s.flameBonusDamage.empty()) {
        damage += s.flameBonusDamage.back();
        s.flameBonusDamage.pop_back();
    }
    strike(damage, DamageType::FIRE, false);
}

void Contact::bearStomp()
{
    if (!enemyUnit())
        return;
    // The one who moves the unit pushes it: the authority its monsters, and a player wherever his movement is
    // worked out (in a local game here, online on his client).
    if (isPlayer(*unit) ? unit->isServerSide : !s.isAuthoritative())
        return;
    if (unit->onGround)
        unit->stun();
    sf::Vector2f d = offset();
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    if (length >= 1e-9f)
        d /= length;
    const float f = std::max(0.f, 1.f - length / (s.width / 2.f));
    unit->applyForce(d.x * f, d.y * f);
}

void Contact::rodHit(int damage)
{
    unit->applyElementalBuildup(2.5f * s.fireBuildup, 2.5f * s.coldBuildup, 2.5f * s.lightningBuildup,
        static_cast<float>(damage), false, self, s.caster);
    if (!s.isAuthoritative())
        return;
    // A magic or spacer shot ends on its first hit; a wave goes on through.
    if (s.spellType != SpellEntity::ROD_WAVE)
        s.kill();
    if (s.level != nullptr) {
        particleBurst(9, 10);
        sound("player/stick_hit1.wav");
    }
}

void Contact::stealthSmoke()
{
    if (!s.isAuthoritative() || !enemyUnit() || isPlayer(*unit) || onCooldown())
        return;
    const sf::Vector2f d = offset();
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    if (length > 0.1f)
        unit->applyForce(d.x / length, d.y / length);
    // A monster chasing the caster loses sight of it.
    if (s.caster && isPlayer(*s.caster)) {
        if (auto* monster = dynamic_cast<Monster*>(unit.get()); monster && monster->target == s.caster)
            monster->clearTarget();
    }
    unit->inflictStatusEffect(STATUS_STUNNED, 30, 1.f, nullptr);
    cooldown(60);
}

void Contact::beamTouch()
{
    if (other->solid && other != s.caster)
        s.blockingEntities.insert(other);
    if (enemyUnit())
        record();
}

void Contact::laserOrMechBeam()
{
    if (s.spellType == SpellEntity::SUPER_LASER && s.isAuthoritative()) {
        if (auto* platform = dynamic_cast<Platform*>(other.get()))
            platform->kill();
    }
    if (s.spellType == SpellEntity::MECH_BEAM && s.timer <= 10)
        return;
    if (!enemyUnit() || struck())
        return;
    // Half the roll as lightning, half as fire.
    const int half = s.rollDamage() / 2;
    s.strikeUnit(unit, half, damageTypeOf(DamageType::ELECTRIC));
    s.strikeUnit(unit, half, damageTypeOf(DamageType::FIRE));
}

void Contact::bladeAttack()
{
    if (!enemyUnit() || s.touchTicks.count(other) != 0)
        return;
    s.touchTicks[other] = 10;
    const int result = strikeAs(s.rollDamage(), DamageType::PHYSICAL, false, s.caster, s.caster);
    if (result != 1 && result != 2)
        return;
    if (isPlayer(*unit) && s.level != nullptr && s.level->makeSoundEvent) {
        // Heard on every side; the struck player's own machine has already played it.
        const std::uint8_t index
            = s.isClientCopy() ? NO_PLAYER_INDEX : static_cast<std::uint8_t>(unit->getPlayerIndex());
        if (std::shared_ptr<Entity> event = s.level->makeSoundEvent("player/blade_hit1.wav", s.getCenter(), index))
            s.level->addEntity(event);
    }
    unit->applyForce(s.getCenterX() > unit->getCenterX() ? -1.f : 1.f, 0.f);
}

void Contact::riftLift()
{
    const float p = static_cast<float>(s.ticks % 60) / 60.f;
    const float top = s.getCenterY() - p * p * (s.height / 2.f);
    const float bottom = other->y + other->height;
    if (bottom < top)
        return;
    const float t = std::clamp((s.y + s.height - bottom) / s.height, 0.f, 1.f);
    const float strength = 0.1f + (1.f - t) * 0.9f;
    other->applyForce(0.f, strength * (s.facingLeft ? -0.1f : -1.f));
}

void Contact::shockwave()
{
    if (s.timer == 0 || s.dead || !enemyUnit() || onCooldown())
        return;
    const int result = strike(s.rollDamage(), DamageType::PHYSICAL, false);
    if (result == 1 || result == 2)
        cooldown(30);
    if (result != 1)
        return;
    // The one who moves the unit throws it: the authority its monsters, and a player wherever his movement is
    // worked out (in a local game here, online on his client; the server's copy of a client's player follows it).
    const bool moverHere = isPlayer(*unit) ? !unit->isServerSide : !s.isClientCopy();
    if (moverHere)
        unit->applyForce(s.vx, -4.f);
    sound("player/stick_hit1.wav");
}

void Contact::godSword()
{
    if (s.ticks > 30 || !enemyUnit() || onCooldown())
        return;
    if (strike(s.rollDamage(), DamageType::PHYSICAL, true) == 1) {
        unit->applyForce(s.facingLeft ? -2.f : 2.f, -2.f);
        cooldown(30);
    }
}

void Contact::healCircle()
{
    if (!unit || !seesCentre() || struck())
        return;
    // It burns its enemies and remembers everybody it touched: its allies are healed when it ends.
    if (!sameTeam())
        strike(s.rollDamage(), DamageType::FIRE, false);
    record();
}

void Contact::onceElectric()
{
    if (!enemyUnit() || struck())
        return;
    const int result = strike(s.rollDamage(), DamageType::ELECTRIC, false);
    record();
    if (result == 1)
        elecArc();
}

void Contact::lightning()
{
    if (!enemyUnit() || onCooldown())
        return;
    if (strike(s.rollDamage(), DamageType::ELECTRIC, false) == 1) {
        elecArc();
        record();
        cooldown(8);
    }
}

void Contact::groundFire()
{
    if (!enemyUnit() || onCooldown())
        return;
    if (strike(s.rollDamage(), DamageType::FIRE, false) == 1) {
        unit->inflictStatusEffect(STATUS_BURNING, 600, 0.015f, nullptr);
        cooldown(30);
    }
}

void Contact::rod()
{
    if (s.dead || !enemyUnit() || s.timer == 0 || onCooldown())
        return;
    const int damage = s.rollDamage();
    if (strike(damage, DamageType::PHYSICAL, false) == 1) {
        rodHit(damage);
        cooldown(30);
    }
}

void Contact::rift()
{
    riftLift();
    if (enemyUnit() && !onCooldown()) {
        const int result = strike(s.rollDamage(), DamageType::PURE, false);
        if (result == 1 || result == 2)
            cooldown(30);
    }
    // The pulling rift swallows the floating tiles it reaches.
    if (s.isAuthoritative() && s.facingLeft) {
        if (auto* platform = dynamic_cast<Platform*>(other.get()))
            platform->kill();
    }
}

void Contact::windSlash()
{
    if (!enemyUnit() || struck())
        return;
    // A refused strike may be tried again.
    if (strike(s.rollDamage(), DamageType::PHYSICAL, false) == 1)
        record();
}

} // namespace

void SpellEntity::doCollision(const std::shared_ptr<Entity>& other)
{
    // A client copy the server has not numbered yet stands for nothing.
    if (!other || (isClientCopy() && netId == -1))
        return;
    Contact(*this, other).apply();
}

void SpellEntity::strikeUnit(const std::shared_ptr<Unit>& unit, int damage, int damageType)
{
    DamageInfo info(damage, damageType, true, std::static_pointer_cast<Entity>(shared_from_this()), caster);
    const int result = unit->hurtOrPredict(info, isClientCopy());
    if (result == 1 && damageType == static_cast<int>(DamageType::ELECTRIC) && !isClientCopy())
        makeElecArc(*this, unit);
    hitEntities.insert(unit);
}
