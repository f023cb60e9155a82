/*
 * Runs a spell-casting monster on the authority and mirrors it on clients. On the authority each
 * step lets the AI change velocity, element and cast timer, then applies gravity and movement,
 * picks the sprite and emits particles. A client instead unpacks the replicated flags and only
 * moves, picks the sprite and emits particles between states. The sprite code is part of the game
 * logic: an element change clears `ready`, and only updateSprite sets it again once the transition
 * sheet has finished, which holds back both charging and new spells. The sheets exist only after
 * setLevel has been given a level, so sprite selection returns early until then.
 */
#include "monsters/ElementalMage.h"

#include "base/Geometry.h"
#include "base/Log.h"
#include "base/Random.h"
#include "base/TileOf.h"
#include "combat/Projectile.h"
#include "combat/SpecialEffect.h"
#include "combat/SpellEntity.h"
#include "level/Level.h"
#include "level/Tile.h"
#include "monsters/CreatureKit.h"
#include "net/events/NetEvent.h"
#include "net/events/ParticleNetEvent.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/BlendMode.hpp>
#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/RenderStates.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

namespace {

constexpr const char* FOLDER = "monster/elemental-mage/";
// Indexed by element, with a fourth entry for the extra set stored at index ELEMENT_COUNT.
constexpr const char* PREFIXES[] = { "fire_", "ice_", "lightning_", "" };
constexpr const char* ELEMENT_NAMES[] = { "fire", "ice", "lightning" };
constexpr const char* SWITCH_SOUND = "enemy/act4/elemental_mage_switch.wav";
constexpr const char* HURT_SOUND = "enemy/act4/elemental_mage_hurt.wav";
constexpr const char* CASTING_SOUND = "enemy/act4/elemental_mage_casting.wav";
constexpr const char* FIREBALL_SOUND = "enemy/act1/dragon_fireball1.wav";
constexpr const char* FREEZE_SOUND = "misc/freeze.wav";
constexpr const char* ELECTRICITY_SOUND = "misc/electricity.wav";

// One look's sheet: name, frames (-1: the sheet's cells, with the count our art has as the fallback), ticks, loop.
struct LookRow {
    const char* name;
    int frames;
    int fallbackFrames;
    int ticks;
    bool loop;
};
// The rows must stay in the order of the Look enum, because setLevel uses the same index for the
// row and for the slot in `sheets`.
constexpr LookRow LOOKS[ElementalMage::LOOK_COUNT] = {
    { "idle", 8, 8, 5, true },
    { "walk", 12, 12, 5, true },
    { "hurt", -1, 2, 5, true },
    { "die", -1, 6, 15, false },
    { "cast", 12, 12, 5, true },
    { "jump", -1, 4, 5, false },
};
constexpr int FRAME_SIZE = 48;
constexpr int TRANSITION_TICKS = 2;
// Frames of the six transitions, [from][to].
constexpr int TRANSITION_FRAMES[3][3] = { { 0, 14, 23 }, { 21, 0, 14 }, { 13, 22, 0 } };

// Per element: resistances (fire, cold, electric, poison), armour, pace range, hurt particle kind, cast tint.
struct ElementRow {
    std::int32_t fire;
    std::int32_t cold;
    std::int32_t electric;
    std::int32_t poison;
    std::int32_t armor;
    float speedLow;
    float speedHigh;
    int hurtParticle;
    sf::Color tint;
};
// Indexed directly by EMType, so the rows must stay in the order fire, ice, lightning.
const ElementRow ELEMENTS[3] = {
    { 4, -1, 1, 1, 3, 0.4f, 0.6f, 5, sf::Color(255, 0, 0) },
    { -1, 4, -1, 0, 5, 0.3f, 0.5f, 23, sf::Color(0, 0, 255) },
    { 1, 1, 4, -1, 2, 0.5f, 0.7f, 9, sf::Color(255, 255, 0) },
};

// Per spell kind: cast duration and the cooldown after release (base + draw modulo span).
struct SpellRow {
    std::int32_t duration;
    int cooldownSpan;
};
// The rows go in pairs by element: kinds 0 and 1 are fire, 2 and 3 ice, 4 and 5 lightning.
// setEntityState rebuilds a kind as 2 * element plus 0 or 1, so a new or moved row breaks
// replication unless that formula changes too.
constexpr SpellRow SPELLS[ElementalMage::SPELL_KINDS] = {
    { 100, 21 },
    { 80, 21 },
    { 60, 31 },
    { 60, 31 },
    { 110, 11 },
    { 80, 11 },
};
// Stays above SWITCH_AT_COOLDOWN, so every cooldown counts down through 20 and gives the mage one
// chance to change element before its next spell.
constexpr int COOLDOWN_BASE = 30;
constexpr float LANCE_LENGTH = 90.f;
constexpr int LANCE_LIFE = 5;
constexpr int MISSILE_LIFE = 300;

// Causes logged once per mage.
constexpr std::uint32_t CAUSE_BAD_ELEMENT = 1u;
constexpr std::uint32_t CAUSE_BAD_SPELL = 2u;
constexpr std::uint32_t CAUSE_BAD_STATE = 4u;

using tiles::tileOf;

// ELEMENT_COUNT itself is refused here although it is a legal first index into `sheets`; the extra
// set is a look, not an element the mage can have.
bool validElement(std::int32_t value)
{
    return value >= 0 && value < ElementalMage::ELEMENT_COUNT;
}

} // namespace

ElementalMage::ElementalMage(float x, float y, std::int32_t startElement)
    : SpriteCreature(x, y, EntityType::ELEMENTAL_MAGE, SIZE, SIZE)
{
    experienceValue = 5;
    removeWhenDead = false;
    isCreature = true;
    dropsStuckProjectiles = true;
    facingLeft = randomInt() % 2 != 0;
    forceFactor = 0.1f;
    mass = 0.01f;
    // Corrected before initSprites runs: setEMType only refuses a bad value, which would leave the
    // resistances, armour and pace unset.
    if (!validElement(startElement)) {
        LOG(L_ERROR) << "ElementalMage::ElementalMage"
                     << ": element " << startElement << " is not one, made a fire mage";
        startElement = FIRE;
    }
    element = startElement;
    initSprites();
}

ElementalMage::~ElementalMage() = default;

bool ElementalMage::firstTime(std::uint32_t cause)
{
    if ((loggedCauses & cause) != 0)
        return false;
    loggedCauses |= cause;
    return true;
}

// Sets the stats from the current multipliers and refills the hit points to the maximum, so a
// caller that must keep the current ones has to save them, as setEntityState does. The constructor
// also calls it, before any sheet exists.
void ElementalMage::initSprites()
{
    const float f = hpMultiplier;
    const float d = damageMultiplier;
    forceFactor = 0.1f;
    mass = 0.01f;
    hp = maxHp = 70.f * f;
    // Must come before the changes to `speed` below, because setEMType draws a new pace and would
    // overwrite them.
    setEMType(element, true);
    spellDamageFactor = d;
    if (newGamePlus) {
        hp = maxHp = 150.f * f;
        speed *= 1.4f;
        spellDamageFactor = 2.5f * d;
    }
    // Comes after the new-game-plus block and overrides it: a champion there ends with speed 2 and
    // a damage factor of 2 * d, not 2.5 * d. The null test on the sheets covers the diagonal, and
    // calls made before setLevel.
    if (championLevel > 0) {
        speed = 2.f;
        for (auto& row : transitions)
            for (auto& sheet : row)
                if (sheet)
                    sheet->setTicksPerFrame(0);
        hp = maxHp = 150.f * f;
        spellDamageFactor = 2.f * d;
    }
}

bool ElementalMage::setChampion(int newChampionLevel)
{
    return becomeChampion(newChampionLevel, "elemental-mage", true);
}

void ElementalMage::setEMType(std::int32_t newElement, bool silent)
{
    if (isClientSide) {
        LOG(L_CLIENT) << "ElementalMage::setEMType";
    }
    if (!validElement(newElement)) {
        if (firstTime(CAUSE_BAD_ELEMENT)) {
            LOG(L_ERROR) << "ElementalMage::setEMType"
                         << ": element " << newElement << " is not one, kept " << element;
        }
        return;
    }
    if (!silent)
        playSound(SWITCH_SOUND);
    const ElementRow& row = ELEMENTS[newElement];
    fireResistance = row.fire;
    coldResistance = row.cold;
    electricResistance = row.electric;
    poisonResistance = row.poison;
    armor = row.armor;
    speed = randomFloatInRange(row.speedLow, row.speedHigh);
    // The element being left picks the transition sheet. When the element stays the same there is
    // no such sheet, so the next one round stands in: a mage made as fire gets previous = (0 + 1)
    // % 3 = ice and starts by playing ice to fire.
    previousElement = element;
    element = newElement;
    if (previousElement == element)
        previousElement = (element + 1) % ELEMENT_COUNT;
    // `transition` asks updateSprite to rewind the sheet once; `ready` stays false until that
    // sheet has played to its end.
    transition = true;
    ready = false;
    if (!isClientSide)
        switchToggle = !switchToggle;
}

void ElementalMage::setLevel(Level* newLevel)
{
    Monster::setLevel(newLevel);
    if (newLevel == nullptr)
        return;
    // shared_from_this needs the mage to be owned by a shared_ptr already, so the sheets are made
    // here and not in the constructor. The owner is passed as a weak pointer, which does not keep
    // the mage alive.
    const std::weak_ptr<SpriteEntityInterface> owner = std::static_pointer_cast<Entity>(shared_from_this());
    // Runs up to and including ELEMENT_COUNT to load the extra set as well.
    for (int e = 0; e <= ELEMENT_COUNT; ++e) {
        for (int look = 0; look < LOOK_COUNT; ++look) {
            const LookRow& row = LOOKS[look];
            auto sheet = std::make_unique<Sprite>(std::string(FOLDER) + PREFIXES[e] + row.name + ".png", FRAME_SIZE,
                FRAME_SIZE, row.frames, row.ticks, 0.f, 0.f, row.loop, false, owner);
            if (row.frames < 0)
                creature::fitSheet(*sheet, row.fallbackFrames);
            sheets[static_cast<std::size_t>(e)][static_cast<std::size_t>(look)] = std::move(sheet);
        }
    }
    for (int from = 0; from < ELEMENT_COUNT; ++from) {
        for (int to = 0; to < ELEMENT_COUNT; ++to) {
            // The diagonal stays null, and updateSprite takes a null transition as having nothing
            // to play.
            if (from == to)
                continue;
            const std::string name = std::string(FOLDER) + ELEMENT_NAMES[from] + "_to_" + ELEMENT_NAMES[to] + ".png";
            transitions[static_cast<std::size_t>(from)][static_cast<std::size_t>(to)] = std::make_unique<Sprite>(name,
                FRAME_SIZE, FRAME_SIZE, TRANSITION_FRAMES[from][to], TRANSITION_TICKS, 0.f, 0.f, false, false, owner);
        }
    }
    // currentSprite does not own its sheet. A second call with a level has just destroyed the old
    // sheets, so it must be pointed at a new one here.
    currentSprite = sheets[ELEMENT_COUNT][IDLE].get();
}

Sprite* ElementalMage::getSheet(int elementIndex, Look look) const
{
    if (elementIndex < 0 || elementIndex > ELEMENT_COUNT || look < 0 || look >= LOOK_COUNT)
        return nullptr;
    return sheets[static_cast<std::size_t>(elementIndex)][static_cast<std::size_t>(look)].get();
}

Sprite* ElementalMage::getTransitionSheet(int from, int to) const
{
    if (!validElement(from) || !validElement(to))
        return nullptr;
    return transitions[static_cast<std::size_t>(from)][static_cast<std::size_t>(to)].get();
}

void ElementalMage::playSound(const char* name)
{
    // Clients stay silent, so the non-silent setEMType call in setEntityState plays nothing there.
    if (level != nullptr && !isClientSide)
        level->playSound(getCenter(), NetEvent::NO_ORIGINATOR, name);
}

// ---- Step ----

void ElementalMage::step()
{
    ++stepCounter;
    if (shakeTimer > 0)
        --shakeTimer;
    if (dead) {
        shakeTimer = 0;
        collidesWithEntities = false;
        solid = false;
    } else {
        runAi();
    }
    // A dead mage still falls, slides and moves; death stops only its AI and its collisions.
    vy += getGravity();
    if (onGround)
        vx *= 0.9f;
    creature::walkInCredits(*this);
    x += vx;
    y += vy;
    // Follows runAi so that an element change made in this step starts its transition at once. If
    // it sets `ready`, the AI sees that from the next step on.
    updateSprite();
    emitCastEffects();
    Monster::step();
}

bool ElementalMage::standable(float px, float py) const
{
    if (level == nullptr)
        return false;
    const Tile* tile = level->getTile(tileOf(px), tileOf(py));
    return tile != nullptr && (tile->solid || tile->platform);
}

bool ElementalMage::solidAt(float px, float py) const
{
    return level != nullptr && level->isTileSolid(tileOf(px), tileOf(py));
}

void ElementalMage::runAi()
{
    requestRetarget(240.f, true, {});
    targetVisible = target && canSeeTarget(target, 20);
    // An unseen target counts as infinitely far, so an engaged mage that loses sight keeps walking
    // the way it faces.
    float distance = std::numeric_limits<float>::max();
    if (targetVisible) {
        seesStealth = true;
        distance = vectorLength(target->getCenter() - getCenter());
    }
    const float dir = facingLeft ? -1.f : 1.f;
    const float bottom = y + height;
    const float frontEdge = facingLeft ? x : x + width;
    // The probes lie one pixel outside the body. With x = 100, width 16 and facing right, the
    // front edge is 116, the front probe 117 and the back probe 99.
    const float underFront = facingLeft ? x - 1.f : x + width + 1.f;
    const float underBack = facingLeft ? x + width + 1.f : x - 1.f;
    const float cy = getCenterY();

    // While wandering, the counter rises by one for each step with the target visible within 128
    // pixels and never falls, so separate sightings add up to the 30 that engage the mage.
    if (alertCounter < ENGAGED) {
        if (targetVisible && distance <= NOTICE_DISTANCE)
            ++alertCounter;
        if (!wanderPause) {
            // The cap at half the pace applies only to motion the way it faces; a shove backwards
            // is not cut off but worn down by 0.1 a step.
            vx += 0.1f * dir;
            if (std::fabs(vx) > speed / 2.f && vx * dir > 0.f)
                vx = dir * speed / 2.f;
            // Walking off its platform or into a wall: it stops.
            const bool movingLeft = vx < 0.f && facingLeft;
            const bool movingRight = vx > 0.f && !facingLeft;
            if ((movingLeft && (hitWallLeft || !standable(x - 1.f, bottom + 1.f)))
                || (movingRight && (hitWallRight || !standable(x + width + 1.f, bottom + 1.f))))
                wanderPause = true;
        } else if (wanderTimer == 40 && standable(x - 1.f, bottom + 1.f) && standable(x + width + 1.f, bottom + 1.f)
            && !solidAt(frontEdge + 8.f * dir, cy) && !solidAt(underBack, cy) && randomFloat() < 0.4f) {
            // Reached only while paused, on the step where the timer stands at 40: with floor on
            // both sides and no wall near, the mage turns round with a chance of 0.4.
            facingLeft = !facingLeft;
        }
        if (wanderTimer > 0) {
            --wanderTimer;
        } else {
            // Walking and pausing alternate in stretches of 30 to 200 steps, though a ledge or
            // wall can begin a pause early.
            wanderTimer = randomInt() % 171 + 30;
            // This gets a mage away from the ledge or wall that stopped it: it turns first, and
            // ending the pause below then sends it the other way.
            if (solidAt(frontEdge + 8.f * dir, cy) || !standable(underFront, bottom + 1.f))
                facingLeft = !facingLeft;
            wanderPause = !wanderPause;
        }
    } else {
        // Once the target is lost, the counter falls from 90 to 30 in 60 steps and then drops to
        // 0, so the mage must notice it from scratch. If sight is lost right after the counter
        // first reaches 30, it falls to 29 instead and one more sighting engages it again.
        if ((targetVisible && distance <= NOTICE_DISTANCE) || castTimer > 0) {
            alertCounter = ALERT_HELD;
        } else {
            --alertCounter;
            if (alertCounter == ENGAGED)
                alertCounter = 0;
        }
        // The mage turns to its target only every 41st step, so a target can slip behind it. This
        // also runs during a cast, so the side a spell leaves from can change while it charges.
        if (facingTimer == 0) {
            if (targetVisible)
                facingLeft = target->getCenterX() < getCenterX();
            facingTimer = 40;
        } else {
            --facingTimer;
        }
        // The early return skips walking, jumping and both cooldown decrements, so the jump
        // cooldown stands still while a spell charges.
        if (castTimer > 0) {
            stepCast();
            return;
        }
        // Worked out again because the facing may have changed since `dir` was computed.
        const float side = facingLeft ? -1.f : 1.f;
        if (distance > KEEP_DISTANCE) {
            vx += 0.1f * side;
            if (std::fabs(vx) > speed && vx * side > 0.f)
                vx = side * speed;
        }
        // Jumps only when moving into a wall the way it faces. One jump in four is a low hop, and
        // the next has to wait 60 to 120 steps.
        if (onGround && jumpCooldown == 0
            && ((facingLeft && vx < 0.f && hitWallLeft) || (!facingLeft && vx > 0.f && hitWallRight))) {
            onGround = false;
            vy = randomFloat() < 0.25f ? -2.5f : -4.f;
            jumpCooldown = randomInt() % 61 + 60;
        }
        if (targetVisible && ready) {
            // The cooldown equals 20 for a single step, so there is one roll per cooldown, lost if
            // the target is hidden just then. A change clears `ready`, and the next spell waits
            // for the transition even if the cooldown reaches 0 first.
            if (castCooldown == SWITCH_AT_COOLDOWN && randomFloat() < 0.66f)
                setEMType((element + 1) % ELEMENT_COUNT, false);
            if (castCooldown == 0)
                startSpell(chooseSpellKind(distance));
        }
    }
    if (jumpCooldown > 0)
        --jumpCooldown;
    if (castCooldown > 0)
        --castCooldown;
}

// ---- Spells ----

bool ElementalMage::groundTestPasses() const
{
    // Without a target or level the test fails, and a lightning mage falls back to kind 4.
    if (!target || level == nullptr)
        return false;
    const int column = tileOf(target->getCenterX());
    const int floorRow = tileOf(y + height + 8.f);
    int row = tileOf(target->getCenterY());
    // Goes down the target's column from its centre to the mage's floor row; anything to stand on
    // in between means the target is on another level. With the target at row 8 and the floor at
    // row 10, rows 8 and 9 must be open, row 10 must be standable, and line of sight is then
    // tested along row 9.
    for (; row < floorRow; ++row) {
        const Tile* tile = level->getTile(column, row);
        if (tile != nullptr && (tile->solid || tile->platform))
            return false;
    }
    const Tile* floor = level->getTile(column, floorRow);
    if (floor == nullptr || !(floor->solid || floor->platform))
        return false;
    return hasLineOfSight(floorRow - 1, tileOf(getCenterX()), std::max(row, floorRow) - 1, column);
}

std::int32_t ElementalMage::chooseSpellKind(float distance) const
{
    // At exactly 64 pixels both fire and ice take their far spell, kinds 0 and 3. Lightning
    // ignores the distance and goes by the ground test.
    switch (element) {
    case FIRE:
        return distance >= KEEP_DISTANCE ? 0 : 1;
    case ICE:
        return distance < KEEP_DISTANCE ? 2 : 3;
    default:
        return groundTestPasses() ? 5 : 4;
    }
}

void ElementalMage::startSpell(std::int32_t kind)
{
    if (kind < 0 || kind >= SPELL_KINDS) {
        if (firstTime(CAUSE_BAD_SPELL)) {
            LOG(L_ERROR) << "ElementalMage::startSpell"
                         << ": unknown spell " << kind;
        }
        return;
    }
    spellKind = kind;
    // The duration is kept beside the running timer because draw needs the charged fraction, and
    // clients receive both.
    castTimer = castDuration = SPELLS[kind].duration;
    playSound(CASTING_SOUND);
}

sf::Vector2f ElementalMage::spellAim() const
{
    // Read at the moment of release, with `targetVisible` refreshed earlier in the same step, so
    // the spell goes where the target is now and not where it was when the charge began.
    sf::Vector2f aim(facingLeft ? -1.f : 1.f, 0.f);
    if (targetVisible && target) {
        sf::Vector2f towards = target->getCenter() - getCenter();
        // Centres that coincide give no direction: the spell goes straight ahead rather than nowhere.
        if (std::isfinite(towards.x) && std::isfinite(towards.y) && normalize(towards) >= 1e-9f)
            aim = towards;
    }
    return aim;
}

void ElementalMage::stepCast()
{
    // The charge stands still while an element transition plays; the timer counts only steps on
    // which the mage is ready.
    if (!ready)
        return;
    --castTimer;
    if (castTimer > 0)
        return;
    castTimer = 0;
    const sf::Vector2f hand(facingLeft ? x : x + width, y + 2.f);
    // Kind 2 has a span of 31, so its cooldown lies between 30 and 60 steps. The clamp keeps the
    // lookup inside the table, as spellKind is a public field.
    castCooldown = randomInt() % SPELLS[std::clamp(spellKind, 0, SPELL_KINDS - 1)].cooldownSpan + COOLDOWN_BASE;
    release(hand, spellAim());
}

void ElementalMage::release(sf::Vector2f hand, sf::Vector2f aim)
{
    // Only the authority creates spell entities; a client shows the charge through
    // emitCastEffects.
    if (level == nullptr || isClientSide)
        return;
    const float f = spellDamageFactor;
    const std::shared_ptr<Entity> self = shared_from_this();
    // Puts the projectile into the level, centres it on the given point and ties it to the mage as
    // its source. It returns the shot so that each spell can adjust it afterwards.
    auto missile = [&](sf::Vector2f at, sf::Vector2f velocity, std::uint8_t kind, int damage, DamageType type) {
        auto shot = std::make_shared<Projectile>(at.x - 3.f, at.y - 3.f, velocity.x, velocity.y, kind, team, damage,
            static_cast<int>(type), nullptr, Projectile::DEFAULT_TARGET_RANGE, nullptr, nullptr);
        std::shared_ptr<Entity> added = shot;
        level->addEntity(added);
        shot->centerAt(at.x, at.y);
        attachSourceProjectile(added);
        return shot;
    };
    auto add = [&](const std::shared_ptr<Entity>& made) {
        std::shared_ptr<Entity> added = made;
        level->addEntity(added);
    };
    switch (spellKind) {
    case 0: {
        playSound(FIREBALL_SOUND);
        // Rolls 15 to 20 before the factor; the cast to int drops any fraction.
        const int damage = static_cast<int>(static_cast<float>(randomInt() % 6 + 15) * f);
        auto fireball = missile(hand, aim * 2.f, Projectile::FIREBALL, damage, DamageType::FIRE);
        fireball->intensity = 0.8f;
        fireball->lifetime = fireball->lifeLeft = MISSILE_LIFE;
        add(makeParticleNetEvent(hand, sf::Vector2f(1.f, 1.f), 5, 3, 0, false));
        break;
    }
    case 1:
        playSound(FIREBALL_SOUND);
        for (int i = 0; i < 5; ++i) {
            // Each ember starts with its own random spread, sideways between -1 and 1 and upwards
            // between 0.5 and 2, and then gains half the mage's velocity plus twice the aim. With
            // aim (1, 0) and the mage at rest, vx lies between 1 and 3, so the burst fans out
            // ahead.
            const sf::Vector2f start(2.f * randomFloat() - 1.f, -0.5f - 1.5f * randomFloat());
            auto ember = missile(hand, start, Projectile::EMBER, static_cast<int>(6.f * f), DamageType::FIRE);
            ember->makeBlueFire();
            ember->vx += vx / 2.f + aim.x * 2.f;
            ember->vy += vy / 2.f + aim.y * 2.f;
        }
        break;
    case 2: {
        playSound(FREEZE_SOUND);
        auto nova
            = std::make_shared<SpellEntity>(SpellEntity::FROST_NOVA, team, getCenterX(), getCenterY(), false, self);
        add(nova);
        // With a factor of 2.5 the range is 17 to 25, as 17.5 loses its fraction.
        nova->minDamage = static_cast<int>(7.f * f);
        nova->maxDamage = static_cast<int>(10.f * f);
        nova->setScale(0.5f);
        break;
    }
    case 3: {
        const int damage = static_cast<int>(static_cast<float>(randomInt() % 6 + 10) * f);
        auto bolt = missile(hand, normalized(aim) * 2.f, Projectile::ICEBOLT, damage, DamageType::COLD);
        bolt->lifetime = bolt->lifeLeft = MISSILE_LIFE;
        break;
    }
    case 4: {
        level->electrifyWater(getCenterX(), getCenterY(), 3, 30, 4);
        const int damage = static_cast<int>(static_cast<float>(randomInt() % 11 + 20) * f);
        // Starts at rest in the mage's centre, not at the hand, and gets its speed of 3 only once
        // it is in the level.
        auto ball = missile(getCenter(), sf::Vector2f(0.f, 0.f), Projectile::SPARK_BALL, damage, DamageType::ELECTRIC);
        ball->setVelocity(normalized(aim) * 3.f);
        break;
    }
    case 5: {
        // The lance follows the facing and ignores the aim. With x = 200 and width 16 it covers
        // 110 to 200 facing left and 216 to 306 facing right, before walls shorten it.
        auto lance = std::make_shared<SpellEntity>(SpellEntity::ELEC_LANCE, team,
            facingLeft ? x - LANCE_LENGTH : x + width, getCenterY() - 2.5f, facingLeft, self);
        add(lance);
        lance->width = LANCE_LENGTH;
        // Needs the full width set first, and must come before the bolt effect below, whose far
        // end is read from the clipped lance.
        lance->clipToWalls();
        const float front = facingLeft ? x : x + width;
        const float farEnd = facingLeft ? lance->x : lance->x + lance->width;
        add(std::make_shared<SpecialEffect>(front, getCenterY(), SpecialEffect::BOLT, farEnd, lance->getCenterY()));
        playSound(ELECTRICITY_SOUND);
        lance->minDamage = static_cast<int>(10.f * f);
        lance->maxDamage = static_cast<int>(20.f * f);
        lance->timer = lance->timerStart = LANCE_LIFE;
        break;
    }
    default:
        if (firstTime(CAUSE_BAD_SPELL)) {
            LOG(L_ERROR) << "ElementalMage::stepCast"
                         << ": unknown spell " << spellKind;
        }
        break;
    }
}

void ElementalMage::emitCastEffects()
{
    // Ends the arc as soon as the charge is over, the element changes or the mage dies. Dropping
    // the pointer lets the next charge make a new one.
    if (arc && (dead || castTimer == 0 || element != LIGHTNING)) {
        arc->finishing = true;
        arc.reset();
    }
    if (dead)
        return;
    // Counts the calls made while alive and paces the particles: n % 3 == 0 emits on every third
    // call.
    ++particleTicks;
    // The level's particle switch keeps the particles off a server; the arc is made on every peer.
    if (level == nullptr)
        return;
    const float front = facingLeft ? x : x + width;
    const float outer = facingLeft ? x - 2.f : x + width + 2.f;
    const float cy = getCenterY();
    const std::uint32_t n = particleTicks;
    if (castTimer > 0) {
        switch (spellKind) {
        case 0:
            level->addParticle(outer, y - 8.f + 8.f * randomFloat(), 5, 0, false);
            break;
        case 1:
            if (n % 2 == 0) {
                const float px = front - 2.f + 4.f * randomFloat();
                const float low = y + height - 4.f;
                // Multiplying two random draws crowds these particles near the feet and thins them
                // out towards the head.
                const float high = y + randomFloat() * height;
                level->addParticle(px, low + (high - low) * randomFloat(), 32, 0, false);
            }
            break;
        case 2:
            if (n % 3 == 0)
                level->addParticle(front + 12.f * randomFloat() - 6.f, y + 2.f * randomFloat() - 10.f, 34, 0, false);
            break;
        case 3:
            if (n % 3 == 0)
                level->addParticle(outer, y - 8.f + 8.f * randomFloat(), 6, 0, false);
            break;
        case 4: {
            const sf::Vector2f a(front + 4.f * randomFloat() - 2.f, cy + 14.f * randomFloat() - 19.f);
            const sf::Vector2f b(front + 4.f * randomFloat() - 2.f, cy + 4.f * randomFloat() + 4.f);
            // One arc lives through the whole charge and only its ends jump about; making a new
            // one on each call would pile up entities in the level.
            if (arc) {
                arc->x = a.x;
                arc->y = a.y;
                arc->endX = b.x;
                arc->endY = b.y;
            } else {
                arc = std::make_shared<SpecialEffect>(a.x, a.y, SpecialEffect::ARC, b.x, b.y);
                std::shared_ptr<Entity> added = arc;
                level->addEntity(added);
                arc->thin = true;
                arc->doubleBolt = false;
                arc->period = 1;
                arc->fadePeriod = 1;
            }
            break;
        }
        case 5:
            level->addParticle(front, cy, 55, 0, false);
            break;
        default:
            break;
        }
        // A charging mage shows only its spell's particles; the ambient ones below are for the
        // rest of the time, and lightning has none.
        return;
    }
    auto inBox = [&](int kind) {
        const float px = x + randomFloat() * width;
        level->addParticle(px, y + randomFloat() * height, kind, 0, false);
    };
    if (element == FIRE) {
        if (n % 10 == 0)
            inBox(5);
        if (n % 5 == 0)
            inBox(32);
    } else if (element == ICE) {
        if (n % 60 == 0)
            inBox(10);
        if (n % 30 == 0)
            inBox(6);
    }
}

// ---- Hits ----

bool ElementalMage::ignoresCollisionWith(const std::shared_ptr<Entity>& other)
{
    return other && other->type == EntityType::ELEMENTAL_MAGE;
}

int ElementalMage::hurt(DamageInfo& info)
{
    const int result = Monster::hurt(info);
    // Only a result of 1 gets particles, sound and shaking; any other is passed on untouched.
    if (result != 1)
        return result;
    // Monster::hurt has already run, so `dead` includes this hit: a killing blow of 8 damage gives
    // 5 + 10 = 15 particles.
    const int count = std::min(info.damage, 5) + (dead ? 10 : 0);
    creature::onHitLanded(*this, ELEMENTS[std::clamp(element, 0, ELEMENT_COUNT - 1)].hurtParticle, count,
        info.damage > 1 ? HURT_SOUND : nullptr);
    shakeTimer = SHAKE_STEPS;
    return result;
}

void ElementalMage::applyPhysics()
{
    Unit::applyPhysics();
    updateSprite();
}

// ---- Replicated state ----

EntityState& ElementalMage::getEntityState()
{
    EntityState& out = Unit::getEntityState();
    const bool evenSpell = spellKind == 0 || spellKind == 2 || spellKind == 4;
    // Bits 0 to 5 hold switches, 12-13 the previous element, 14-15 the element, 16-23 the shake
    // timer and 24-31 the cast timer; setEntityState must read the same layout. The timers have 8
    // bits each, enough for the longest cast of 110, but a duration above 255 would be cut. The
    // spell travels as one even-or-odd bit because the element supplies the rest.
    out.flags = (dead ? 1u : 0u) | (onGround ? 2u : 0u) | (facingLeft ? 4u : 0u) | (switchToggle ? 8u : 0u)
        | (hurtToggle ? 16u : 0u) | (evenSpell ? 32u : 0u) | ((static_cast<std::uint32_t>(previousElement) & 3u) << 12)
        | ((static_cast<std::uint32_t>(element) & 3u) << 14) | ((static_cast<std::uint32_t>(shakeTimer) & 0xFFu) << 16)
        | ((static_cast<std::uint32_t>(castTimer) & 0xFFu) << 24);
    out.flags2 = (static_cast<std::uint32_t>(castDuration) & 0xFFu) << 24;
    return out;
}

void ElementalMage::setEntityState(const EntityState& received)
{
    const auto receivedPrevious = static_cast<std::int32_t>((received.flags >> 12) & 3u);
    const auto receivedElement = static_cast<std::int32_t>((received.flags >> 14) & 3u);
    const auto receivedCastTimer = static_cast<std::int32_t>((received.flags >> 24) & 0xFFu);
    const auto receivedDuration = static_cast<std::int32_t>((received.flags2 >> 24) & 0xFFu);
    // Two bits carry an element, and 3 is none; the glow divides by the duration; a position must be a number.
    const char* refusal = nullptr;
    if (!validElement(receivedElement) || !validElement(receivedPrevious))
        refusal = "an element that is not one";
    else if (receivedCastTimer > receivedDuration)
        refusal = "a cast timer beyond its duration";
    else if (!std::isfinite(received.x) || !std::isfinite(received.y) || !std::isfinite(received.dx)
        || !std::isfinite(received.dy) || !std::isfinite(received.hp))
        refusal = "a position, velocity or hit points that are not numbers";
    // Refusing before anything is applied leaves the mage as it was, still waiting for its first
    // state if none has been accepted.
    if (refusal != nullptr) {
        if (firstTime(CAUSE_BAD_STATE)) {
            LOG(L_WARNING) << "ElementalMage::setEntityState"
                           << ": refused a state with " << refusal;
        }
        return;
    }

    Unit::setEntityState(received);
    const bool firstState = awaitingFirstState;
    if (firstState) {
        awaitingFirstState = false;
        // The stats are the client's own; the received hit points stand.
        const float keptHp = hp;
        initSprites();
        hp = keptHp;
    }
    const bool nowDead = (received.flags & 1u) != 0;
    if (nowDead && !dead)
        depth = 1;
    dead = nowDead;
    onGround = (received.flags & 2u) != 0;
    facingLeft = (received.flags & 4u) != 0;
    const bool toggle = (received.flags & 8u) != 0;
    hurtToggle = (received.flags & 16u) != 0;
    shakeTimer = static_cast<std::int32_t>((received.flags >> 16) & 0xFFu);
    castTimer = receivedCastTimer;
    castDuration = receivedDuration;
    // A flipped toggle tells the client of a change. Setting `element` to the previous one first
    // makes setEMType record the right starting point, so the client plays the same transition as
    // the authority.
    if (toggle != switchToggle || firstState) {
        element = receivedPrevious;
        setEMType(receivedElement, false);
        // setEMType leaves the toggle alone on a client. Without this copy every later state would
        // look like another change and restart the transition.
        switchToggle = toggle;
    }
    // Must follow the element update above, since the kind is built from it: ice with the bit
    // clear gives 2 * 1 + 1 = 3.
    spellKind = 2 * element + ((received.flags & 32u) != 0 ? 0 : 1);
}

void ElementalMage::interpolate()
{
    // There is no AI, gravity or friction here, and the cast timer does not count down; it moves
    // only when a new state arrives.
    ++stepCounter;
    if (dead) {
        shakeTimer = 0;
        collidesWithEntities = false;
        solid = false;
    }
    x += vx;
    y += vy;
    updateSprite();
    emitCastEffects();
}

// ---- Drawing ----

void ElementalMage::updateSprite()
{
    // Without sheets there is nothing to choose, and currentSprite could be null where it is
    // dereferenced below.
    if (!sheets[0][0])
        return;
    shakeOffset = shakeTimer > 0 ? 2.f * randomFloat() - 1.f : 0.f;
    const int e = std::clamp(element, 0, ELEMENT_COUNT - 1);
    // Remembered before the choice below overwrites it, so that the jump branch can tell a new
    // jump from one already showing.
    Sprite* previous = currentSprite;
    // The order sets the priority: death hides everything, a transition hides the cast, and the
    // cast hides the hurt look, so a hit during a charge shows only as shaking.
    if (dead) {
        currentSprite = getSheet(e, DIE);
    } else if (transition || !ready) {
        Sprite* sheet = getTransitionSheet(previousElement, e);
        if (sheet == nullptr) {
            // No change to show (a client told of the same element twice).
            ready = true;
            transition = false;
            currentSprite = getSheet(e, IDLE);
        } else {
            currentSprite = sheet;
            if (transition) {
                // The sheet is reused and stays at its end after playing. Without the rewind a
                // repeated change would count as finished at once, and the mage would be ready
                // without showing it.
                sheet->resetAnimation();
                transition = false;
            }
            if (sheet->isFinished())
                ready = true;
        }
    } else if (castTimer > 0) {
        currentSprite = getSheet(e, CAST);
    } else if (shakeTimer > 0) {
        currentSprite = getSheet(e, HURT);
    } else if (onGround) {
        currentSprite = getSheet(e, std::fabs(vx) > 0.01f ? WALK : IDLE);
    } else {
        Sprite* jump = getSheet(e, JUMP);
        bool wasJumping = false;
        for (int i = 0; i <= ELEMENT_COUNT; ++i)
            wasJumping = wasJumping || previous == getSheet(i, JUMP);
        if (!wasJumping)
            jump->resetAnimation();
        currentSprite = jump;
    }
    creature::showLit(*currentSprite, facingLeft, brightness);
    currentSprite->setPosition(getCenterX() + shakeOffset, y + height - 24.f);
    // The jump sheet is held while the mage rises and runs on once it starts to fall.
    const bool rising = !dead && !onGround && currentSprite == getSheet(e, JUMP) && vy < 0.f;
    currentSprite->setPaused(frozen || rising);
    currentSprite->animate();
}

void ElementalMage::draw(sf::RenderTarget& target)
{
    if (currentSprite == nullptr)
        return;
    currentSprite->draw(target);
    if (castTimer > 0 && castDuration > 0) {
        // The glow grows as the spell nears its release.
        const std::uint8_t before = currentSprite->getColor().a;
        const sf::Color& tint = ELEMENTS[std::clamp(element, 0, ELEMENT_COUNT - 1)].tint;
        // With 25 of 100 steps left and full opacity, the charged share is 0.75 and the alpha 255
        // * 0.5625, cut to 143. Squaring keeps the glow faint early on; at half charge it is only
        // 63.
        const float left = 1.f - static_cast<float>(castTimer) / static_cast<float>(castDuration);
        const auto alpha = static_cast<std::uint8_t>(std::clamp(before * left * left, 0.f, 255.f));
        creature::drawAdded(*currentSprite, target, tint, alpha);
    }
}

std::string ElementalMage::describeState() const
{
    std::ostringstream text;
    // Builds a line such as "fire engaged casting 0 timer 40"; the cooldown appears only when no
    // spell is charging.
    text << ELEMENT_NAMES[std::clamp(element, 0, ELEMENT_COUNT - 1)];
    if (dead) {
        text << " dead";
        return text.str();
    }
    text << (alertCounter >= ENGAGED ? " engaged" : " wandering");
    if (!ready)
        text << " changing";
    if (castTimer > 0)
        text << " casting " << spellKind << " timer " << castTimer;
    else if (castCooldown > 0)
        text << " cooldown " << castCooldown;
    return text.str();
}
