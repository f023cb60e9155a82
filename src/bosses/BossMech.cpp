/*
 * Builds the mech, resolves the hits it takes and gives, opens the arena after its death and draws
 * it. A landed hit wakes it, which engages the boss and starts the spawn action; further hits set
 * the hurt timer and the rage that currentSpeed, updateSprite and draw read. Contact goes through
 * doCollision, where the charged hull takes precedence over the ram. After each physics step
 * updateSprite picks the sheet from action, speed and facing, and draw adds the glowing layers
 * over it. The sheets exist only after setLevel has been given a level, so the drawing code checks
 * for them first.
 */
#include "bosses/BossMech.h"

#include "bosses/BossKit.h"
#include "combat/Projectile.h"
#include "entity/DamageInfo.h"
#include "entity/StatusEffect.h"
#include "items/Item.h"
#include "level/Level.h"
#include "monsters/CreatureKit.h"
#include "net/events/NetEvent.h"
#include "net/events/ParticleNetEvent.h"
#include "objects/Chest.h"
#include "objects/Platform.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/BlendMode.hpp>
#include <SFML/Graphics/RenderStates.hpp>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

constexpr const char* FOLDER = "monster/boss_mech/";
constexpr const char* HURT_SOUND = "enemy/branch4/boss_mech_hurt.wav";
constexpr const char* DEATH_SOUND = "enemy/branch4/boss_mech_death.wav";
constexpr const char* STOMP_SOUND_1 = "enemy/branch4/boss_mech_stomp1.wav";
constexpr const char* STOMP_SOUND_2 = "enemy/branch4/boss_mech_stomp2.wav";
constexpr const char* OPEN_SOUND = "level_grow_shrink1.wav";
// Frames of the sheets, for a sheet whose picture is not at hand.
constexpr int DEATH_FRAMES = 14;
constexpr int IDLE_FRAMES = 6;
constexpr int SPAWN_FRAMES = 6;
constexpr int WALK_FRAMES = 8;
constexpr int CHARGE_FRAMES = 8;
constexpr int ATTACK_FRAMES = 12;
constexpr int RUN_FRAMES = 8;
constexpr int TURN_FRAMES = 6;
constexpr int TICKS = 5;
constexpr float DRAW_OFFSET_Y = 8.f;
// The particles of its physical hits and of the opened girders.
constexpr int HIT_PARTICLE = 0;
constexpr int GIRDER_DUST = 3;
constexpr int GIRDER_SPARKS = 2;
// The ram of its walk: damage, stun, push, and how long the victim is spared.
constexpr int RAM_DAMAGE = 20;
constexpr int RAM_STUN = 45;
constexpr float RAM_PUSH_X = 5.f;
constexpr float RAM_PUSH_Y = -2.f;
constexpr int RAM_COOLDOWN = 10;
// The hull's shock: the victim's stun and how long it is spared.
constexpr int ZAP_STUN = 30;
constexpr int ZAP_COOLDOWN = 20;
// The red flash of its rage: the first steps of every period.
constexpr int RAGE_PERIOD = 60;
constexpr int RAGE_FLASH = 3;

// Colour and alpha both added: source alpha times the source, plus what is there.
const sf::BlendMode ADDITIVE(sf::BlendMode::SrcAlpha, sf::BlendMode::One, sf::BlendMode::Add, sf::BlendMode::One,
    sf::BlendMode::One, sf::BlendMode::Add);

} // namespace

BossMech::BossMech(float x, float y)
    : BossMonster(x, y, EntityType::BOSS_MECH, WIDTH, HEIGHT)
{
    boss::markAsBoss(*this);
    isCreature = true;
    charmImmune = true;
    depth = DEPTH;
    facingLeft = true;
    mass = 0.01f;
    solid = true;
    carriesRestingChildren = true;
    alwaysLit = true;
    brightness = 1.f;
    acidImmune = true;
    // In a constructor the virtual call resolves to this class's own version. It gives the mech
    // usable statistics before it has any level.
    initSprites();
}

BossMech::~BossMech() = default;

// Sets statistics only. The sheets are cut in setLevel, because they need a shared owner that does
// not exist yet during construction.
void BossMech::initSprites()
{
    boss::setScaledHp(*this, BASE_HP);
    baseDamage = boss::scaledDamage(*this, BASE_DAMAGE);
    armor = 7;
    fireResistance = 2;
    coldResistance = 2;
    electricResistance = 1;
    poisonResistance = 4;
    speed = SPEED;
}

void BossMech::setLevel(Level* newLevel)
{
    // The base class goes first, for a null level as well as a real one, so the clean-up and the
    // sheets below come after its own work.
    Monster::setLevel(newLevel);
    if (newLevel == nullptr) {
        // Out of the level it holds nothing of it: the lifts, the beam and the small mechs belong to the level.
        leftPlatform.reset();
        rightPlatform.reset();
        beam.reset();
        minions.clear();
        energySparks.clear();
        actionQueue.clear();
        return;
    }
    // shared_from_this throws when no shared pointer owns the mech, so it must be held by one
    // before it is given a level.
    const std::weak_ptr<SpriteEntityInterface> owner = std::static_pointer_cast<Entity>(shared_from_this());
    auto make
        = [&](const std::string& file, int width, int height, int frames, bool loops, float offsetY, int fallback) {
              // A sheet declared with a single frame gets 0 ticks, as there is nothing to advance;
              // the others use TICKS. A count of -1 is left for fitSheet to settle, with the
              // fallback for a missing picture.
              auto sprite = std::make_unique<Sprite>(
                  FOLDER + file, width, height, frames, frames == 1 ? 0 : TICKS, 0.f, offsetY, loops, false, owner);
              creature::fitSheet(*sprite, fallback);
              return sprite;
          };
    // Cuts both sides of one look: "idle" loads idle_l.png and idle_r.png from the mech's folder.
    auto pair = [&](const char* name, int frames, bool loops, int fallback, std::unique_ptr<Sprite>& left,
                    std::unique_ptr<Sprite>& right) {
        left = make(std::string(name) + "_l.png", FRAME_WIDTH, FRAME_HEIGHT, frames, loops, DRAW_OFFSET_Y, fallback);
        right = make(std::string(name) + "_r.png", FRAME_WIDTH, FRAME_HEIGHT, frames, loops, DRAW_OFFSET_Y, fallback);
    };
    pair("death", DEATH_FRAMES, false, DEATH_FRAMES, deathLeft, deathRight);
    pair("idle", -1, true, IDLE_FRAMES, idleLeft, idleRight);
    pair("spawn", -1, false, SPAWN_FRAMES, spawnLeft, spawnRight);
    pair("walk", -1, true, WALK_FRAMES, walkLeft, walkRight);
    pair("beam_charge", -1, true, CHARGE_FRAMES, chargeLeft, chargeRight);
    pair("beam_attack", ATTACK_FRAMES, false, ATTACK_FRAMES, attackLeft, attackRight);
    pair("run", -1, true, RUN_FRAMES, runLeft, runRight);
    turnSprite = make("turn.png", FRAME_WIDTH, FRAME_HEIGHT, -1, false, DRAW_OFFSET_Y, TURN_FRAMES);
    energySprite = make("energy.png", 32, 16, 1, false, 0.f, 1);
    // Both raw pointers are set anew because the assignments above destroy the sprites of an
    // earlier call, and an old pointer would dangle.
    currentSprite = sideSprite(idleLeft, idleRight);
    lastMoveSprite = nullptr;
    if (newLevel->isHardMode())
        setPalette("boss-mech", "dark");
}

Sprite* BossMech::sideSprite(const std::unique_ptr<Sprite>& left, const std::unique_ptr<Sprite>& right) const
{
    return facingLeft ? left.get() : right.get();
}

void BossMech::wake()
{
    if (awake)
        return;
    // Set apart from activated: engage refuses on a client's copy, yet the mech still counts as
    // awake there and starts its spawn action.
    awake = true;
    boss::engage(*this, activated);
    setAction(SPAWN, 0);
}

// With the centre at (100, 50) and facing left the muzzle is at (72, 54); facing right it is at
// (128, 54).
sf::Vector2f BossMech::muzzle() const
{
    return { getCenterX() + (facingLeft ? -MUZZLE_REACH : MUZZLE_REACH), getCenterY() + MUZZLE_BELOW };
}

float BossMech::currentSpeed() const
{
    // Matches only the full timer, so the mech halts for the step of the hit and not for the whole
    // flash. Otherwise hard mode gives 2.5 at a walk and 3 when enraged.
    if (hurtTimer == HURT_STEPS)
        return 0.f;
    float s = enraged ? ENRAGED_SPEED : SPEED;
    if (level != nullptr && level->isHardMode())
        s += HARD_SPEED_BONUS;
    return s;
}

// ---- Hits ----

int BossMech::hurt(DamageInfo& info)
{
    if (dead)
        return 0;
    // Must come before Unit::hurt, since it compares the damage with the hit points the mech still
    // has: a blow big enough to kill throws 25 particles, a lesser one 5.
    if (info.type == DamageType::PHYSICAL)
        boss::burst(*this, HIT_PARTICLE, static_cast<float>(info.damage) >= hp ? 25 : 5);
    const int result = Unit::hurt(info);
    if (result == 1) {
        if (dead)
            onDeath(false);
        // Runs even when the first hit kills. The mech then joins the engaged bosses before defeat
        // takes it out again; in the other order a dead boss would stay engaged.
        wake();
        if (boss::isAuthority(*this)) {
            if (dead) {
                depth = 1;
                boss::defeat(*this);
                vy = -2.f;
                // The wreck hops up and backwards, away from the side it faces.
                vx = facingLeft ? 1.5f : -1.5f;
                auto orb = std::make_shared<Item>(level, getCenterX(), getCenterY(), RUNE_ORB, 1);
                // The orb's size is known only once it is built, so it is moved afterwards to sit
                // centred: with the mech's centre at x 100, an orb 16 wide goes to 92.
                orb->x = getCenterX() - orb->width / 2.f;
                orb->y = getCenterY() - orb->height / 2.f;
                std::shared_ptr<Entity> added = orb;
                level->addEntity(added);
                collidesWithEntities = false;
                boss::playSound(*this, DEATH_SOUND);
            } else if (info.damage >= 2 && info.type != DamageType::POISON) {
                boss::playSound(*this, HURT_SOUND);
                hurtTimer = HURT_STEPS;
                // With 420 maximum hit points a hit stops the walk only while more than 140
                // remain; below that the mech keeps its speed through the blow.
                if (action == WALK && hp > maxHp / 3.f)
                    vx = 0.f;
            }
        }
    }
    // Tested after every hit that gets this far, whatever its result. With 420 maximum hit points
    // rage begins below 210, and nothing here clears it if the mech is healed.
    if (hp < maxHp / 2.f)
        enraged = true;
    return result;
}

// ---- Contact ----

void BossMech::doCollision(const std::shared_ptr<Entity>& other)
{
    // A wreck or a frozen mech does no contact damage and climbs no lift.
    if (dead || frozen || !other || other.get() == this)
        return;
    if (other->type == EntityType::PLATFORM) {
        climbOnto(*other);
        return;
    }
    if (!other->isUnit)
        return;
    // The cast relies on the isUnit test just above.
    auto& unit = static_cast<Unit&>(*other);
    const std::shared_ptr<Entity> self = shared_from_this();
    // A grunt of the factory that walks into it is crushed at once.
    if (other->type == EntityType::MECH_GRUNT) {
        // Comes before the team test, so a grunt on the mech's own team is crushed too. The hit
        // points are rounded up because damage is whole: 12.3 left needs 13, where 12 would leave
        // a remainder.
        if (!other->dead && !isClientSide) {
            DamageInfo crush(
                static_cast<int>(std::ceil(other->hp)), static_cast<int>(DamageType::PURE), false, self, nullptr);
            unit.hurt(crush);
        }
        return;
    }
    if (other->team == team || !creature::dealsHitsTo(*this, *other))
        return;
    // While the hull is charged, touching it from any side and during any action shocks. This
    // branch always returns, so one contact never gives both the shock and the ram.
    if (zapWindow > 0) {
        if (hitCooldowns.count(other) != 0)
            return;
        // Set before the hit is tried, so a shock that does not land spares the victim for the
        // same time.
        hitCooldowns[other] = ZAP_COOLDOWN;
        DamageInfo shock(baseDamage, static_cast<int>(DamageType::ELECTRIC), false, self, nullptr);
        const int result = creature::landHit(*this, unit, shock);
        // The arc is added only for a shock that landed, and only by the authority.
        if (result == 1 && boss::isAuthority(*this)) {
            auto arc = std::make_shared<Projectile>(other->getCenterX(), other->getCenterY(), 0.f, 0.f,
                Projectile::ELEC_ARC, team, 0, static_cast<int>(DamageType::ELECTRIC), nullptr,
                Projectile::DEFAULT_TARGET_RANGE, nullptr, other);
            std::shared_ptr<Entity> added = arc;
            level->addEntity(added);
        }
        unit.inflictStatusEffect(STATUS_STUNNED, ZAP_STUN, 1.f, nullptr);
        return;
    }
    const bool walking = action == WALK || action == LEFT_PLATFORM || action == RIGHT_PLATFORM;
    // The ram needs the victim's centre on the side the mech faces and its feet below the mech's
    // centre. With the mech at y 100 the centre is at 115, so someone riding on top with feet at
    // 100 is not rammed.
    const bool ahead = facingLeft ? other->getCenterX() < getCenterX() : other->getCenterX() > getCenterX();
    if (!walking || std::fabs(vx) <= 0.1f || other->y + other->height <= getCenterY() || !ahead)
        return;
    if (hitCooldowns.count(other) != 0)
        return;
    // Uses the fixed RAM_DAMAGE, not baseDamage, so the ram does not grow with the party as the
    // shock does.
    DamageInfo ram(RAM_DAMAGE, static_cast<int>(DamageType::PHYSICAL), false, self, nullptr);
    if (creature::landHit(*this, unit, ram) == 1) {
        unit.inflictStatusEffect(STATUS_STUNNED, RAM_STUN, 1.f, nullptr);
        other->applyForce(facingLeft ? -RAM_PUSH_X : RAM_PUSH_X, RAM_PUSH_Y);
    }
    // Counts from the attempt, landed or not, so a victim that stays in contact is not tried again
    // at each step.
    hitCooldowns[other] = RAM_COOLDOWN;
}

// Lifts the mech by the height of the lift's edge when it walks into it. A client's copy does not
// climb.
void BossMech::climbOnto(Entity& other)
{
    // The lifts rest on the floor: a lift's edge is a step the mech's legs climb, so that it can walk on to ride it.
    const auto* lift = dynamic_cast<const Platform*>(&other);
    if (lift == nullptr || lift->platformType != Platform::MOVING_VERTICAL || isClientSide)
        return;
    // Height of the lift's top above the mech's feet. Feet at 200 and a top at 188 give 12, and
    // the mech is raised by 12; a top at 180 gives 20, over STEP_HEIGHT, and stays a wall. At 0.5
    // or less it already stands on top, and while moving upwards it is left alone.
    const float step = y + height - other.y;
    if (step <= 0.5f || step > STEP_HEIGHT || vy < 0.f)
        return;
    move(0.f, -step);
    // Drops the fall speed, so the mech does not sink back from the height it has just gained.
    vy = 0.f;
}

void BossMech::applyPhysics()
{
    // Physics first, so the sheet is chosen from the speed and placed at the position this step
    // ends with.
    Unit::applyPhysics();
    updateSprite();
}

// ---- The arena ----

void BossMech::openArena()
{
    if (arenaOpened || !boss::isAuthority(*this))
        return;
    // Marked before the custom-world test, so in such a world the work is also considered done
    // after one call.
    arenaOpened = true;
    if (level->isCustomWorld)
        return;
    level->playSoundVariant(OPEN_SOUND, NetEvent::NO_ORIGINATOR);
    std::shared_ptr<Entity> chest = std::make_shared<Chest>(CHEST_X, CHEST_Y, 1);
    level->addEntity(chest);
    for (const auto& [tx, ty] : OPENED_TILES)
        level->setTilePlatform(tx, ty, true, true, true);
    // The particle box starts at the first tile and is as wide as all of them together, so
    // OPENED_TILES must list neighbours in one row from left to right. Tiles (29, 72) and (30, 72)
    // give a box at (464, 1152), 32 wide.
    const auto [firstX, firstY] = OPENED_TILES[0];
    const sf::Vector2f at(static_cast<float>(firstX) * 16.f, static_cast<float>(firstY) * 16.f);
    const sf::Vector2f size(16.f * static_cast<float>(OPENED_TILES.size()), 4.f);
    for (const auto& [kind, count] : { std::pair { GIRDER_DUST, 30 }, std::pair { GIRDER_SPARKS, 20 } }) {
        std::shared_ptr<Entity> event = makeParticleNetEvent(at, size, kind, count, 0, false);
        level->addEntity(event);
    }
}

// ---- Drawing ----

void BossMech::playFootsteps(bool running)
{
    // Only the first tick of a frame counts; without this a stomp would sound again on each tick
    // the frame is held.
    if (currentSprite == nullptr || currentSprite->getTick() != 0 || level == nullptr)
        return;
    const int frame = currentSprite->getFrame();
    const char* sound = nullptr;
    if (frame == 3)
        sound = STOMP_SOUND_1;
    else if (frame == 0 || (running && frame == 7))
        sound = STOMP_SOUND_2;
    if (sound != nullptr)
        level->playSound(getCenter(), NetEvent::NO_ORIGINATOR, sound);
}

void BossMech::updateSprite()
{
    // Without sheets there is nothing to choose, which is the case until setLevel has made them.
    if (!idleLeft)
        return;
    Sprite* chosen = nullptr;
    bool moving = false;
    bool running = false;
    // Order matters: death wins over any action, and actions with a sheet of their own win over
    // movement. What remains, walking and the platform actions, is told apart by speed alone.
    if (dead) {
        chosen = sideSprite(deathLeft, deathRight);
    } else if (action == IDLE) {
        chosen = sideSprite(idleLeft, idleRight);
    } else if (action == TURN) {
        chosen = turnSprite.get();
    } else if (action == BEAM_CHARGE) {
        chosen = sideSprite(chargeLeft, chargeRight);
    } else if (action == BEAM_ATTACK) {
        chosen = sideSprite(attackLeft, attackRight);
    } else if (action == SPAWN) {
        chosen = sideSprite(spawnLeft, spawnRight);
    } else if (vx == 0.f) {
        chosen = sideSprite(idleLeft, idleRight);
    } else {
        moving = true;
        running = enraged;
        chosen = running ? sideSprite(runLeft, runRight) : sideSprite(walkLeft, walkRight);
        // A change of walking sheet, by turning round or by rage, starts from its first frame.
        // Standing clears lastMoveSprite, so setting off again does the same.
        if (chosen != lastMoveSprite)
            chosen->resetAnimation();
    }
    lastMoveSprite = moving ? chosen : nullptr;
    currentSprite = chosen;
    // The turn sheet faces right; every other sheet has a sheet of its own for each side.
    currentSprite->setFlipped(currentSprite == turnSprite.get() && facingLeft);
    currentSprite->setPosition(getCenterX(), getCenterY());
    // During the hurt flash or while frozen the picture holds its frame and no footsteps sound.
    if (hurtTimer == 0 && !frozen) {
        currentSprite->animate();
        if (moving)
            playFootsteps(running);
    }
}

// Scales the alpha the sprite already has: 255 at a scale of 0.5 draws at 127. The old alpha is
// put back at the end because draw stacks several of these passes, and each must start from the
// same value.
void BossMech::drawAdditive(sf::RenderTarget& target, float alphaScale, int times)
{
    const sf::Color before = currentSprite->getColor();
    currentSprite->setAlpha(
        static_cast<std::uint8_t>(std::clamp(static_cast<float>(before.a) * alphaScale, 0.f, 255.f)));
    for (int i = 0; i < times; ++i)
        currentSprite->draw(target, sf::RenderStates(ADDITIVE));
    currentSprite->setAlpha(before.a);
}

void BossMech::draw(sf::RenderTarget& target)
{
    if (currentSprite == nullptr)
        return;
    currentSprite->setColor(255, 255, 255);
    // Brightness is held to 0 to 1 before the conversion, so the byte cannot wrap round.
    currentSprite->setAlpha(static_cast<std::uint8_t>(std::clamp(brightness, 0.f, 1.f) * 255.f));
    currentSprite->setPosition(getCenterX(), getCenterY());
    currentSprite->draw(target);
    if (beamCharge > 0.f)
        drawAdditive(target, beamCharge, 2);
    if (hurtTimer > 0) {
        // Shakes the flash by up to a pixel around the mech. Since 31 leaves 1 when divided by 3,
        // y runs one phase ahead of x: counters 0, 1 and 2 give (-1, 0), (0, 1) and (1, -1). The
        // position is restored for the passes that follow.
        const sf::Vector2f at = currentSprite->getPosition();
        currentSprite->setPosition(
            at.x + static_cast<float>(stepCounter % 3 - 1), at.y + static_cast<float>((stepCounter + 31) % 3 - 1));
        drawAdditive(target, 1.f, 1);
        currentSprite->setPosition(at);
    } else if (!dead && enraged && stepCounter % RAGE_PERIOD < RAGE_FLASH) {
        // Shown in steps 0 to 2 of each 60, and only when no hurt flash is running.
        currentSprite->setColor(255, 50, 50);
        drawAdditive(target, 1.f, 2);
        currentSprite->setColor(255, 255, 255);
    }
    // The glow fades with the window: 20 steps left give full strength, 10 give half.
    if (zapWindow > 0)
        drawAdditive(target, static_cast<float>(zapWindow) * 0.05f, 3);
    if (!energySprite)
        return;
    for (const EnergySpark& spark : energySparks) {
        // Half a sine wave over SPARK_LIFE, as 0.0952 times 33 is about pi. The factor 1.4 with
        // the cap at 1 flattens the peak: a spark fades in from age 0, is at full glow from 9 to
        // 24 and is gone again near 33.
        const float glow = std::min(1.4f * std::sin(static_cast<float>(spark.age) * 0.095199786f), 1.f);
        energySprite->setPosition(spark.position.x, spark.position.y);
        // The spark keeps radians, while the sprite is turned in degrees.
        energySprite->setRotation(spark.angle * 180.f / 3.14159265f);
        // Held to the range as an integer first, so a sine just below zero gives 0 and not a
        // wrapped, bright byte.
        energySprite->setAlpha(static_cast<std::uint8_t>(std::clamp(static_cast<int>(glow * 150.f), 0, 255)));
        energySprite->draw(target, sf::RenderStates(ADDITIVE));
    }
}

std::string BossMech::describeState() const
{
    // The names stand in the order of the Action values, which index them; a new action needs its
    // name at the same place.
    static const char* const NAMES[ACTION_COUNT]
        = { "idle", "walk", "turn", "left platform", "right platform", "beam charge", "beam attack", "spawn" };
    std::ostringstream text;
    if (dead) {
        text << "wreck " << deathTimer;
    } else if (!awake) {
        text << "dormant";
    } else {
        // The index is held inside the table, so an odd action value cannot read past it. An
        // enraged mech 42 steps into its walk reads "walk 42 enraged".
        text << NAMES[std::clamp(action, 0, ACTION_COUNT - 1)] << " " << actionTimer;
        if (enraged)
            text << " enraged";
    }
    return text.str();
}
