/*
 * Runs a small floating creature whose kind selects its stats, its movement and whom it may harm.
 * Each step picks a velocity or advances an orbit, applies it to the position and leaves contacts
 * to doCollision(), where a successful hit normally uses the wisp up through dissipate().
 * Familiars are linked both ways with their summoner, and summonTo() and detachSummon() keep the
 * two sides in agreement. Kind, flags, summoner and orbit are packed into the state's flag words,
 * so getEntityState() and setEntityState() must change together; between states interpolate()
 * carries a client's copy onward.
 */
#include "monsters/Wisp.h"

#include "base/Log.h"
#include "base/Random.h"
#include "entity/DamageInfo.h"
#include "entity/StatusEffect.h"
#include "level/Level.h"
#include "monsters/CreatureKit.h"
#include "monsters/ReceivedState.h"
#include "net/events/NetEvent.h"
#include "net/events/ParticleNetEvent.h"
#include "player/Player.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/BlendMode.hpp>
#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/RenderTarget.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <sstream>

namespace {

constexpr const char* HURT_SOUND = "enemy/act2/wisp_hurt.wav";
constexpr float PI = 3.14159265f;
constexpr int WANDER_RETARGET = 64;
constexpr int CHAMPION_RETARGET = 100;
constexpr float LOSE_TARGET_DISTANCE = 150.f;
constexpr int SPARKLE_PARTICLE = 5;
constexpr int DISSIPATE_PARTICLE = 9;
constexpr int CHAMPION_DISSIPATE_PARTICLE = 5;
constexpr std::size_t STAT_INT = 5;

// The public constructor passes its kind through here, so a bad number ends up as a wanderer with
// an error in the log instead of an unknown kind.
int validKind(int kind)
{
    if (kind >= 0 && kind < Wisp::KIND_COUNT)
        return kind;
    LOG(L_ERROR) << "Wisp::Wisp"
                 << ": no wisp of kind " << kind << "; made a wanderer";
    return Wisp::WANDERER;
}

// The familiar radius of kind 3 travels as sign and magnitude: 3 integer bits and the fraction in 255ths.
std::uint32_t packRadius(int kind, float radius)
{
    int v = 0;
    if (kind == Wisp::PLAYER_FAMILIAR) {
        v = static_cast<int>(radius);
    } else {
        const float magnitude = std::fabs(radius);
        const int whole = static_cast<int>(magnitude);
        // 2.5 becomes 127 + 256 * 2 = 639 and unpacks to about 2.498. With 3 bits for the whole
        // part, magnitudes below 8 keep their value.
        v = static_cast<int>((magnitude - static_cast<float>(whole)) * 255.f) + 256 * (whole & 7);
        if (radius < 0.f)
            v = -v;
    }
    // The value fills the upper 16 bits and leaves the lower ones zero, so the caller can OR it
    // into the word that holds the flags and the kind.
    return static_cast<std::uint32_t>(static_cast<std::uint16_t>(v)) << 16;
}

float unpackRadius(int kind, std::uint32_t word)
{
    const auto raw = static_cast<std::uint16_t>(word >> 16);
    if (kind == Wisp::PLAYER_FAMILIAR)
        return static_cast<float>(raw);
    // Going through int16_t brings the sign back: 64897 reads as -639. A player's familiar skips
    // this and sends whole pixels, so 20.7 arrives as 20.
    const int v = static_cast<std::int16_t>(raw);
    const int magnitude = v < 0 ? -v : v;
    const float r = static_cast<float>(magnitude & 255) / 255.f + static_cast<float>((magnitude >> 8) & 7);
    return v < 0 ? -r : r;
}

} // namespace

Wisp::Wisp(float x, float y, int kind)
    : Wisp(x, y, SIZE, SIZE, validKind(kind))
{
}

Wisp::Wisp(float x, float y, float width, float height, int kind)
    : Monster(x, y, EntityType::WISP, width, height)
    , wispKind(kind)
{
    depth = 99;
    solid = false;
    collidesWithTiles = false;
    hitThroughWalls = true;
    alwaysLit = true;
    brightness = 1.f;
    clientSimulated = true;
    // Kept until step() has counted enough dead steps; until then the state can still report the
    // death.
    removeWhenDead = false;
    goldMin = 1;
    goldMax = 3;
    experienceValue = 2;
    // A random starting tick puts the sine movements and the pulsing of different wisps out of
    // phase.
    tick = randomInt() % 90000;
    initSprites();
}

Wisp::~Wisp() = default;

// Sets the stats anew from kind, multipliers and champion level, so it can run repeatedly: from
// the constructor, from setChampion() and on a copy's first state. The order matters, as later
// blocks override earlier ones, and maxHp is taken last.
void Wisp::initSprites()
{
    const float f = hpMultiplier;
    const float d = damageMultiplier;
    speed = 0.6f;
    coldResistance = 0;
    damageMin = static_cast<std::int32_t>(8.f * d);
    damageMax = static_cast<std::int32_t>(12.f * d);
    switch (wispKind) {
    case SWEEPER:
        hp = 10000.f;
        damageMin = 1000;
        damageMax = 9999;
        coldResistance = 3;
        break;
    case ENEMY_FAMILIAR:
        // Only half of the extra health multiplier counts, and never less than the base: a
        // multiplier of 3 gives 6 hp, where a wanderer gets 9.
        hp = std::max((f - 1.f) * 0.5f + 1.f, 1.f) * 3.f;
        break;
    default:
        hp = 3.f * f;
        break;
    }
    team = wispKind == PLAYER_FAMILIAR ? 0 : 1;
    if (wispKind == WANDERER || wispKind == SWEEPER) {
        goldMin = 1;
        goldMax = 3;
        experienceValue = 2;
    } else {
        goldMin = goldMax = 0;
        experienceValue = 0;
    }
    // These kinds start at the threshold, so their first contact can already harm. A wanderer has
    // to build the count up in doCollision().
    if (wispKind != WANDERER)
        contactCount = CONTACTS_BEFORE_HARM;
    if (newGamePlus) {
        speed = 1.2f;
        hp *= 2.f;
        if (wispKind == WANDERER || wispKind == ENEMY_FAMILIAR) {
            damageMin = static_cast<std::int32_t>(15.f * d);
            damageMax = static_cast<std::int32_t>(20.f * d);
        }
    }
    // Champion values replace hp and damage outright, so the doubling above does not carry over to
    // them, while the higher speed does.
    if (isChampion()) {
        hp = 25.f * f;
        damageMin = static_cast<std::int32_t>(15.f * d);
        damageMax = static_cast<std::int32_t>(20.f * d);
    }
    maxHp = hp;
}

bool Wisp::setChampion(int newChampionLevel)
{
    championLevel = newChampionLevel;
    setPalette("wisp", newChampionLevel <= 0 ? "default" : "champion");
    // Recomputing the stats also refills hp to the new maximum.
    initSprites();
    return true;
}

void Wisp::setLevel(Level* newLevel)
{
    Monster::setLevel(newLevel);
    if (newLevel == nullptr)
        return;
    const std::weak_ptr<SpriteEntityInterface> owner = std::static_pointer_cast<Entity>(shared_from_this());
    sprite = std::make_unique<Sprite>("monster/wisp.png", 16, 16, -1, 5, 0.f, 0.f, true, false, owner);
    const int frames = std::max(1, creature::fitSheet(*sprite, SHEET_FRAMES));
    sprite->setFrame(randomInt() % frames);
    // A random tick within the frame, so that wisps made together do not blink together.
    const int ticks = randomInt() % std::max(1, sprite->getTicksPerFrame());
    const int frame = sprite->getFrame();
    for (int i = 0; i < ticks; ++i)
        sprite->animate();
    // The extra animate() calls may tip the sprite into the next frame; the chosen frame is then
    // put back.
    if (sprite->getFrame() != frame)
        sprite->setFrame(frame);
}

// The summoner's list holds shared pointers while the link back is weak, so the two do not keep
// each other alive. A wisp that still has a living summoner must be detached first, otherwise the
// call changes nothing.
void Wisp::summonTo(const std::shared_ptr<Unit>& unit)
{
    if (!unit)
        return;
    if (!summonParent.expired()) {
        LOG(L_DEBUG) << "Wisp::summonTo"
                     << ": warning: already summoned to another Unit";
        return;
    }
    summonParent = unit;
    const std::shared_ptr<Entity> self = shared_from_this();
    if (std::find(unit->wispFamiliars.begin(), unit->wispFamiliars.end(), self) != unit->wispFamiliars.end()) {
        LOG(L_DEBUG) << "Wisp::summonTo"
                     << ": warning: newParent already recognizes this???";
        return;
    }
    unit->wispFamiliars.push_back(self);
}

void Wisp::detachSummon()
{
    const std::shared_ptr<Unit> parent = summonParent.lock();
    if (!parent) {
        LOG(L_DEBUG) << "Wisp::detachSummon"
                     << ": warning: cannot detach from nothing";
        return;
    }
    auto& list = parent->wispFamiliars;
    const auto found = std::find(list.begin(), list.end(), shared_from_this());
    if (found == list.end()) {
        LOG(L_DEBUG) << "Wisp::detachSummon"
                     << ": warning: this not found in summonParent->wispFamiliars";
    } else {
        list.erase(found);
    }
    summonParent.reset();
}

void Wisp::dissipate()
{
    if (dead)
        return;
    // Set before anything else, so a second call returns at once and the burst and sound happen
    // only once. A client's copy stops here and only marks itself dead.
    dead = true;
    if (level == nullptr || isClientSide)
        return;
    // Leaving the summoner's list drops the shared pointer it holds to this wisp.
    if (!summonParent.expired())
        detachSummon();
    // A champion's burst covers its whole box from the corner; the others burst from a 1 px area
    // at the centre.
    std::shared_ptr<Entity> burst = isChampion()
        ? makeParticleNetEvent(sf::Vector2f(x, y), sf::Vector2f(width, height), CHAMPION_DISSIPATE_PARTICLE, 20, 0, false)
        : makeParticleNetEvent(getCenter(), sf::Vector2f(1.f, 1.f), DISSIPATE_PARTICLE, 20, 0, false);
    level->addEntity(burst);
    level->playSound(getCenter(), NetEvent::NO_ORIGINATOR, HURT_SOUND);
}

// orbitAngle is where the wisp should be and currentAngle where it is. Both turn at the same rate,
// so a gap between them would stay open without the extra step below. Angle and radius change
// here, x and y do not.
void Wisp::updateOrbit()
{
    vx = vy = 0.f;
    orbitAngle += ORBIT_TURN;
    currentAngle += ORBIT_TURN;
    if (std::fabs(orbitAngle - currentAngle) > 0.1f) {
        // 1.2732395 is 4 / pi: a lag of pi / 4 or more is closed at a full extra ORBIT_TURN per
        // step, a smaller one proportionally slower. Within 0.1 the angle snaps into place.
        currentAngle += std::clamp((orbitAngle - currentAngle) * 1.2732395f, -1.f, 1.f) * ORBIT_TURN;
        if (std::fabs(orbitAngle - currentAngle) <= 0.1f)
            currentAngle = orbitAngle;
    }
    if (realRadius < orbitRadius)
        realRadius += std::min((orbitRadius - realRadius) / orbitRadius, 1.f) * 0.5f;
    else
        realRadius = orbitRadius;
}

void Wisp::move()
{
    if (wispKind == SWEEPER) {
        // Once it has left the level completely on the left, it comes back in at the right edge,
        // at 16 px per level column.
        if (x + width < 0.f && level != nullptr)
            x = static_cast<float>(level->width) * 16.f;
        vx = -0.6f;
        vy = std::sin(static_cast<float>(tick) * 0.0125f) * 0.5f;
    } else if (wispKind == WANDERER) {
        if (!target) {
            // The distance here is the sum of both axes, so 80 px across and 80 px down already
            // loses the target.
            requestRetarget(static_cast<float>(isChampion() ? CHAMPION_RETARGET : WANDER_RETARGET), false, {});
        } else if (std::fabs(target->getCenterX() - getCenterX()) + std::fabs(target->getCenterY() - getCenterY())
            > LOSE_TARGET_DISTANCE) {
            clearTarget();
        }
        const float t = static_cast<float>(tick);
        if (knockTimer < 1) {
            if (!target) {
                vx = std::sin(t * 0.005882353f) * 0.3f;
                vy = std::cos(t * 0.0018832391f) * 0.3f;
            } else {
                const sf::Vector2f dir = target->getCenter() - getCenter();
                const float d = std::sqrt(dir.x * dir.x + dir.y * dir.y);
                // A quarter turn from the direction to the target: the sine swings the wisp
                // sideways by up to 0.5 a step while it homes in.
                const float p = std::atan2(dir.y, dir.x) + PI / 2.f;
                const float w = std::sin(t * 0.0016666667f) * 0.5f;
                vx = std::cos(p) * w;
                vy = std::sin(p) * w;
                // On its target's very centre there is nowhere to home in to: it only weaves.
                if (d > 0.f) {
                    // Within 10 px the approach slows in proportion, so at 5 px it runs at half
                    // speed and does not overshoot back and forth.
                    const float f = std::min(d * 0.1f, 1.f);
                    vx += speed * f * dir.x / d;
                    vy += speed * f * dir.y / d;
                }
            }
        } else {
            // While knocked the wanderer does not steer, since that would overwrite the push; the
            // velocity fades by 7% a step, to about half after 10 steps.
            --knockTimer;
            vx *= 0.93f;
            vy *= 0.93f;
        }
    } else if (wispKind == PLAYER_FAMILIAR) {
        updateOrbit();
    }
}

void Wisp::championSparkle()
{
    if (!isChampion() || level == nullptr || !level->areParticlesEnabled())
        return;
    if (randomCanonical() < 0.25f)
        level->addParticle(getCenterX(), getCenterY(), SPARKLE_PARTICLE, 0, true);
}

void Wisp::step()
{
    if (dead) {
        if (!ownedProjectiles.empty() && ownedProjectiles.front())
            ownedProjectiles.front()->releaseLinkedUnit();
        ++wispDeadTicks;
        collidesWithEntities = false;
        if (wispDeadTicks > REMOVE_AFTER_DEAD_STEPS)
            removeWhenDead = true;
        return;
    }
    ++tick;
    move();
    // Taken after move(), which may have dropped the target. The flag is what clients receive, and
    // draw() tints by it.
    hasTarget = target != nullptr;
    if (creditsMode) {
        vx = 1.5f;
        vy = 0.f;
        facingLeft = false;
    }
    // Freezing slows a wisp to 40% instead of stopping it; doCollision() keeps it from harming
    // meanwhile.
    const float slow = frozen ? 0.4f : 1.f;
    x += vx * slow;
    y += vy * slow;
    championSparkle();
    updateHitCooldowns();
    updateSprite();
    Monster::step();
}

// Stands in for step() without choosing targets or steering. A player's familiar advances its
// orbit, an enemy's familiar in orbit stays where it is, and the others drift on at their last
// velocity.
void Wisp::interpolate()
{
    ++tick;
    if (dead) {
        collidesWithEntities = false;
        return;
    }
    updateHitCooldowns();
    if (wispKind == PLAYER_FAMILIAR) {
        updateOrbit();
    } else if (!(wispKind == ENEMY_FAMILIAR && orbiting)) {
        x += vx;
        y += vy;
    }
    championSparkle();
    updateSprite();
}

DamageInfo Wisp::contactDamage()
{
    // The maximum itself is not reached: 8 to 12 rolls 8 to 11. At least 1 keeps the remainder
    // from dividing by zero when both ends are equal.
    const int spread = std::max(1, damageMax - damageMin);
    int damage = damageMin + randomInt() % spread + strengthBonus;
    bool critical = false;
    const std::shared_ptr<Unit> parent = summonParent.lock();
    if (parent && parent->type == EntityType::PLAYER) {
        if (const auto* player = dynamic_cast<const Player*>(parent.get())) {
            // A player's familiar strikes with its player's INT.
            const float intelligence
                = STAT_INT < player->baseStats.size() ? static_cast<float>(player->baseStats[STAT_INT]) : 0.f;
            // An INT of 10 gives 4 to 8, both included; an INT of 0 gives 1 to 3.
            const int lo = static_cast<int>(intelligence * 0.3f + 1.f);
            const int hi = static_cast<int>(intelligence * 0.5f + 3.f);
            int n = hi - lo + 1;
            if (n <= 0)
                n = 1;
            damage = lo + randomInt() % n + strengthBonus;
            // The random number is doubled, so a critChance of 0.2 succeeds about one time in ten.
            critical = !player->isSkeleton && player->perks.criticalSpells != 0
                && player->critChance > 2.f * randomCanonical();
            if (critical)
                damage *= 2;
        }
    }
    const DamageType type = isChampion() ? DamageType::FIRE : DamageType::PHYSICAL;
    return DamageInfo(damage, static_cast<int>(type), critical, shared_from_this(), parent);
}

void Wisp::doCollision(const std::shared_ptr<Entity>& other)
{
    if (dead || !other || other.get() == this)
        return;
    if (other->type == EntityType::WISP) {
        // Wisps spread apart.
        if (other->x != x)
            x -= (other->x - x) * 0.05882353f;
        if (other->y != y)
            y -= (other->y - y) * 0.05882353f;
    }
    const bool eligible = wispKind == PLAYER_FAMILIAR ? (other->isMonster && other->team != team)
                                                      : (other->isUnit && other->team == 0);
    if (!eligible || !other->isUnit || frozen || !creature::dealsHitsTo(*this, *other))
        return;
    // Contacts count even while the other unit is on cooldown, and the count is not reset here, so
    // once a wanderer has reached the threshold only the cooldown holds it back.
    ++contactCount;
    if (contactCount < CONTACTS_BEFORE_HARM || hitCooldowns.count(other) != 0)
        return;
    // Entered before the hit is tried, so a hit without effect also has to wait out the cooldown.
    hitCooldowns[other] = HIT_COOLDOWN;
    DamageInfo hit = contactDamage();
    auto& unit = static_cast<Unit&>(*other);
    const int result = creature::landHit(*this, unit, hit);
    if (result != 1 && result != 2)
        return;
    if (isChampion())
        unit.inflictStatusEffect(STATUS_BURNING, 180, 0.05f, shared_from_this());
    // The sweeper is not used up by a hit: it shows the burst and moves on.
    if (wispKind == SWEEPER) {
        if (level != nullptr && !isClientSide) {
            std::shared_ptr<Entity> burst
                = makeParticleNetEvent(getCenter(), sf::Vector2f(1.f, 1.f), DISSIPATE_PARTICLE, 20, 0, false);
            level->addEntity(burst);
        }
        return;
    }
    // A player's hits are reported by its own client; the server dissipates the wisp when the report comes.
    if (isServerSide && other->type == EntityType::PLAYER)
        return;
    dissipate();
}

// The timer holds off a wanderer's steering, so the push lasts for more than one step; sweepers
// and player's familiars set their velocity anew in move().
void Wisp::applyForce(float fx, float fy)
{
    knockTimer = KNOCK_STEPS;
    vx += forceFactor * fx;
    vy += forceFactor * fy;
}

int Wisp::hurt(DamageInfo& info)
{
    if (dead || wispKind == PLAYER_FAMILIAR)
        return 0;
    const int result = Unit::hurt(info);
    if (result == 1 && dead) {
        onDeath(false);
        // Unit::hurt() has already marked the wisp dead, and dissipate() returns at once for a
        // dead one. Clearing the flag lets it detach, burst and set the flag again.
        dead = false;
        dissipate();
    }
    return result;
}

EntityState& Wisp::getEntityState()
{
    EntityState& state = Monster::getEntityState();
    const std::shared_ptr<Unit> parent = summonParent.lock();
    std::uint32_t flags = 0;
    if (hasTarget)
        flags |= FLAG_HAS_TARGET;
    if (orbiting)
        flags |= FLAG_ORBITING;
    if (dead)
        flags |= FLAG_DEAD;
    if (parent)
        flags |= FLAG_SUMMONED;
    // The kind takes bits 13 to 15, between the flag bits and the radius in the upper half: kind 3
    // adds 3 << 13 = 24576.
    flags |= (static_cast<std::uint32_t>(wispKind) & 7u) << 13;
    state.flags2 = state.flags3 = state.flags4 = state.flags5 = 0;
    if (wispKind == PLAYER_FAMILIAR || wispKind == ENEMY_FAMILIAR) {
        state.flags2 = static_cast<std::uint32_t>(parent ? parent->netId : -1);
        state.flags3 = std::bit_cast<std::uint32_t>(currentAngle);
        state.flags4 = std::bit_cast<std::uint32_t>(orbitAngle);
        state.flags5 = std::bit_cast<std::uint32_t>(realRadius);
        flags |= packRadius(wispKind, orbitRadius);
    }
    state.flags = flags;
    return state;
}

void Wisp::setEntityState(const EntityState& state)
{
    const auto kind = static_cast<std::int32_t>((state.flags >> 13) & 7u);
    if (kind >= KIND_COUNT) {
        LOG(L_ERROR) << "Wisp::setEntityState"
                     << ": refused a state of wisp kind " << kind;
        return;
    }
    if (!creature::acceptsState(*this, state, "Wisp::setEntityState", refusalLogged))
        return;
    // Written only after both checks, so a refused state leaves the copy as it was. The kind has
    // to be known before initSprites() and the unpacking of the radius below.
    wispKind = kind;
    hasTarget = (state.flags & FLAG_HAS_TARGET) != 0;
    orbiting = (state.flags & FLAG_ORBITING) != 0;
    if ((state.flags & FLAG_DEAD) != 0)
        dead = true;
    if ((state.flags & FLAG_SUMMONED) != 0 && level != nullptr) {
        const std::shared_ptr<Entity> found = level->getEntityByNetId(static_cast<std::int32_t>(state.flags2));
        if (found && found->isUnit && summonParent.lock() != found) {
            // summonTo() refuses a wisp that still has a summoner, so the old link goes first. If
            // the summoner is not found, the present link stays.
            if (!summonParent.expired())
                detachSummon();
            summonTo(std::static_pointer_cast<Unit>(found));
        }
    }
    const bool first = awaitingFirstState;
    if (first)
        initSprites();
    if (!dead) {
        bool placedBySummoner = false;
        if (wispKind == PLAYER_FAMILIAR || wispKind == ENEMY_FAMILIAR) {
            const float theta = std::bit_cast<float>(state.flags4);
            const float realTheta = std::bit_cast<float>(state.flags3);
            const float radius = std::bit_cast<float>(state.flags5);
            // One bad number would spread through every later updateOrbit(), so the three are
            // taken together or not at all. orbitRadius comes from integer bits and cannot be
            // infinite.
            if (std::isfinite(theta) && std::isfinite(realTheta) && std::isfinite(radius)) {
                currentAngle = realTheta;
                orbitAngle = theta;
                realRadius = radius;
            } else {
                LOG(L_ERROR) << "Wisp::setEntityState"
                             << ": refused an orbit that is not a number";
            }
            orbitRadius = unpackRadius(wispKind, state.flags);
            // The first state always passes through Monster::setEntityState(), which gives the
            // copy a start even in orbit; later states of an orbiting familiar skip it.
            placedBySummoner = !first && orbiting;
        }
        if (!placedBySummoner)
            Monster::setEntityState(state);
    }
    awaitingFirstState = false;
}

void Wisp::updateSprite()
{
    if (sprite == nullptr)
        return;
    creature::placeSprite(*sprite, *this, 1.f);
}

void Wisp::draw(sf::RenderTarget& target)
{
    if (dead || sprite == nullptr)
        return;
    const float light = std::clamp(brightness, 0.f, 1.f);
    const sf::Vector2f scale = sprite->getScale();
    switch (wispKind) {
    case WANDERER: {
        const float towards = hasTarget ? 170.f : 255.f;
        // Each draw closes a tenth of the difference, so green and blue go from 255 to 246.5 first
        // and settle near 170, which turns a homing wisp reddish gradually.
        tintRed += (255.f - tintRed) * 0.1f;
        tintGreen += (towards - tintGreen) * 0.1f;
        tintBlue += (towards - tintBlue) * 0.1f;
        sprite->setColor(static_cast<std::uint8_t>(tintRed), static_cast<std::uint8_t>(tintGreen),
            static_cast<std::uint8_t>(tintBlue));
        sprite->setAlpha(static_cast<std::uint8_t>(std::clamp(
            static_cast<int>((std::sin(static_cast<float>(tick) * 0.025f) * 25.f + 230.f) * light), 0, 255)));
        break;
    }
    case SWEEPER:
        sprite->setColor(100, 255, 100);
        sprite->setAlpha(200);
        break;
    case PLAYER_FAMILIAR:
        sprite->setScale(sprite->isFlipped() ? -0.6f : 0.6f, 0.6f);
        sprite->setColor(140, 140, 200);
        sprite->setAlpha(150);
        break;
    default:
        break;
    }
    sprite->draw(target);
    if (isChampion())
        creature::drawChampionGlow(*sprite, target, sf::Color(255, 50, 50), 20.f, tick, light);
    // The familiar's 0.6 scale is for this drawing only; the scale read at the start is put back.
    sprite->setScale(scale);
}

void Wisp::drawSilhouette(sf::RenderTarget& target)
{
    drawSpriteSilhouette(sprite.get(), target);
}

std::string Wisp::describeState() const
{
    static const char* const KINDS[KIND_COUNT] = { "wanderer", "sweeper", "player's familiar", "enemy's familiar" };
    std::ostringstream out;
    // The clamp keeps the index inside the table whatever the kind holds.
    out << KINDS[std::clamp(wispKind, 0, KIND_COUNT - 1)];
    if (dead) {
        out << " dissipated";
        return out.str();
    }
    if (hasTarget)
        out << " homing";
    if (orbiting)
        out << " orbiting " << orbitAngle << " r " << realRadius;
    out << " contacts " << contactCount;
    return out.str();
}
