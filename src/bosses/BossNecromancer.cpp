#include "bosses/BossNecromancer.h"

#include "base/Log.h"
#include "base/Random.h"
#include "bosses/BossKit.h"
#include "entity/StatusEffect.h"
#include "level/Level.h"
#include "monsters/CreatureKit.h"
#include "monsters/ReceivedState.h"
#include "monsters/SummonedBones.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/BlendMode.hpp>
#include <SFML/Graphics/RenderStates.hpp>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

constexpr const char* LOG_NAME = "BossNecromancer::setEntityState";
constexpr const char* HURT_SOUND = "enemy/act3/necromancer_hurt.wav";
constexpr const char* DEATH_SOUND = "enemy/act3/necromancer_death.wav";

// Frames of the sheets, for a sheet whose picture is not at hand (the game's art has these).
constexpr int CAST_FRAMES = 6;
constexpr int DEAD_FRAMES = 6;
constexpr int HURT_FRAMES = 2;
constexpr int IDLE_FRAMES = 6;
constexpr int JUMP_FRAMES = 4;
constexpr int STAND_FRAMES = 6;
constexpr int TELEPORT_FRAMES = 6;
constexpr int LEVITATE_FRAMES = 6;
constexpr int WALK_FRAMES = 8;
constexpr int BONE_CLOUD_FRAMES = 4;
// The teleporting necromancer is see-through.
constexpr float TELEPORT_ALPHA = 153.f / 255.f;
constexpr std::uint8_t UNDEAD_GREY = 128;

using boss::bitOf;
using boss::hasBit;

// The skeletons' calls, from an entity that must be a necromancer: anything else is refused.
BossNecromancer* asNecromancer(Entity& entity)
{
    if (entity.type != EntityType::BOSS_NECROMANCER)
        return nullptr;
    return dynamic_cast<BossNecromancer*>(&entity);
}

void detachHook(Entity& necromancer, bool keepAlive, const std::shared_ptr<SummonedBones>& skeleton)
{
    if (BossNecromancer* boss = asNecromancer(necromancer)) {
        boss->detachMinion(keepAlive, skeleton);
    } else if (creature::firstReport("BossNecromancer: a skeleton's master is no necromancer", 0)) {
        LOG(L_ERROR) << "BossNecromancer::detachMinion: the master named is no necromancer";
    }
}

void adoptHook(Entity& necromancer, const std::shared_ptr<SummonedBones>& skeleton)
{
    if (BossNecromancer* boss = asNecromancer(necromancer)) {
        boss->adoptMinion(skeleton);
    } else if (creature::firstReport("BossNecromancer: a skeleton's master is no necromancer", 1)) {
        LOG(L_ERROR) << "BossNecromancer::adoptMinion: the master named is no necromancer";
    }
}

} // namespace

void BossNecromancer::installHooks()
{
    SummonedBones::NecromancerHooks hooks;
    hooks.detachMinion = &detachHook;
    hooks.adoptMinion = &adoptHook;
    SummonedBones::setNecromancerHooks(hooks);
}

BossNecromancer::BossNecromancer(float x, float y)
    : BossMonster(x, y, EntityType::BOSS_NECROMANCER, WIDTH, HEIGHT)
{
    solid = false;
    isCreature = true;
    homeHeight = y;
    boss::markAsBoss(*this);
    initSprites();
}

BossNecromancer::~BossNecromancer() = default;

void BossNecromancer::initSprites()
{
    boss::setScaledHp(*this, newGamePlus ? SECOND_CYCLE_HP : BASE_HP);
    speed = newGamePlus ? SECOND_CYCLE_SPEED : BASE_SPEED;
}

void BossNecromancer::setLevel(Level* newLevel)
{
    Monster::setLevel(newLevel);
    releaseMinions(true);
    revivalsLeft = newLevel != nullptr && newLevel->isHardMode() ? 1 : 0;
    if (newLevel == nullptr)
        return;
    auto make = [&](const std::string& file, int size, int ticks, bool loops, int frames) {
        return boss::SheetCutter(*this, "", size).cut(file.c_str(), ticks, loops, 0.f, frames);
    };
    const std::string folder = "monster/necromancer/";
    castSprite = make(folder + "cast.png", FRAME_SIZE, 10, true, CAST_FRAMES);
    cast2Sprite = make(folder + "cast2.png", FRAME_SIZE, 10, true, CAST_FRAMES);
    deadSprite = make(folder + "dead.png", FRAME_SIZE, 3, true, DEAD_FRAMES);
    hurtSprite = make(folder + "hurt.png", FRAME_SIZE, 3, true, HURT_FRAMES);
    idleSprite = make(folder + "idle.png", FRAME_SIZE, 10, true, IDLE_FRAMES);
    jumpSprite = make(folder + "jump.png", FRAME_SIZE, 3, false, JUMP_FRAMES);
    standSprite = make(folder + "stand.png", FRAME_SIZE, 3, true, STAND_FRAMES);
    teleportSprite = make(folder + "teleport.png", FRAME_SIZE, 3, true, TELEPORT_FRAMES);
    levitateSprite = make(folder + "levitate.png", FRAME_SIZE, 3, true, LEVITATE_FRAMES);
    walkSprite = make(folder + "walk.png", FRAME_SIZE, 4, true, WALK_FRAMES);
    boneCloudSprite = make("projectiles/bone_cloud.png", 16, 3, true, BONE_CLOUD_FRAMES);
    currentSprite = idleSprite.get();
    if (newLevel->isHardMode())
        setPalette("necromancer", "white");
}

void BossNecromancer::wake()
{
    if (awake)
        return;
    seesStealth = true;
    boss::engage(*this, awake);
}

// ---- Its skeletons ----

void BossNecromancer::detachMinion(bool keepAlive, const std::shared_ptr<SummonedBones>& skeleton)
{
    const auto found = std::find(minions.begin(), minions.end(), skeleton);
    if (!skeleton || found == minions.end()) {
        LOG(L_ERROR) << "BossNecromancer::detachMinion: already detached from me!";
        return;
    }
    minions.erase(found);
    skeleton->necromancer.reset();
    if (keepAlive || isClientSide)
        return;
    DamageInfo blow(static_cast<int>(skeleton->maxHp), static_cast<int>(DamageType::PURE), false, nullptr, nullptr);
    // A skeleton still rising out of the dust takes no blow: it falls apart instead.
    if (skeleton->hurt(blow) != 1 && !skeleton->dead)
        skeleton->crumble();
}

void BossNecromancer::releaseMinions(bool keepAlive)
{
    const std::vector<std::shared_ptr<SummonedBones>> held = minions;
    for (const auto& skeleton : held)
        detachMinion(keepAlive, skeleton);
}

void BossNecromancer::adoptMinion(const std::shared_ptr<SummonedBones>& skeleton)
{
    if (skeleton && std::find(minions.begin(), minions.end(), skeleton) == minions.end())
        minions.push_back(skeleton);
}

bool BossNecromancer::ignoresCollisionWith(const std::shared_ptr<Entity>& other)
{
    return other && other->isUnit && std::any_of(minions.begin(), minions.end(), [&](const auto& m) {
        return static_cast<const Entity*>(m.get()) == other.get();
    });
}

void BossNecromancer::doCollision(const std::shared_ptr<Entity>& other)
{
    if (other && other->type == EntityType::SPIKE_TRAP && !ritualActive && !teleporting && !dead
        && boss::isAuthority(*this))
        fleeTeleport();
}

// ---- Hits ----

int BossNecromancer::hurt(DamageInfo& info)
{
    const int result = Unit::hurt(info);
    if (result != 1)
        return result;
    // The kill counts once: a necromancer risen in hard mode and killed again adds no second kill or experience.
    if (dead && !deathCounted) {
        deathCounted = true;
        onDeath(false);
    }
    damageInTile += info.damage;
    if (boss::hitComesFromPlayers(info))
        wake();
    if (dead) {
        boss::disengage(*this);
        boss::playSound(*this, DEATH_SOUND);
        depth = 1;
        if (isCreature)
            boss::spawnTreasureKey(*this);
        reviveTimer = REVIVE_STEPS;
        endRitual();
        releaseMinions(false);
        return result;
    }
    if (info.damage > 1)
        boss::playSound(*this, HURT_SOUND);
    if (hp < maxHp / 3.f && !enraged) {
        enraged = true;
        for (const auto& skeleton : minions)
            if (!skeleton->dead)
                skeleton->crumble();
    }
    return result;
}

void BossNecromancer::revive()
{
    dead = false;
    initSprites();
    --revivalsLeft;
    // Risen as undead: grey, and no second key.
    isCreature = false;
    removeStatusEffect(STATUS_DEAD);
    if (level != nullptr)
        level->activeBosses.insert(shared_from_this());
}

void BossNecromancer::applyPhysics()
{
    boss::revealAround(*this);
    updateSprite();
}

// ---- Drawing ----

void BossNecromancer::updateSprite()
{
    if (!standSprite)
        return;
    Sprite* chosen = standSprite.get();
    float alpha = 1.f;
    if (dead) {
        chosen = deadSprite.get();
    } else if (!awake && !creditsMode) {
        chosen = idleSprite.get();
    } else if (ritualActive) {
        chosen = ritualMode == SUMMON_RITUAL ? castSprite.get() : cast2Sprite.get();
    } else if (teleporting) {
        chosen = teleportSprite.get();
        alpha = TELEPORT_ALPHA;
    } else if (levitating) {
        chosen = levitateSprite.get();
    } else if (onGround) {
        chosen = std::fabs(vx) > 0.1f ? walkSprite.get() : standSprite.get();
    } else {
        chosen = jumpSprite.get();
        if (vy < 0.f)
            chosen->resetAnimation();
    }
    currentSprite = chosen;
    const float bob = levitating ? 2.f * std::sin(0.1f * static_cast<float>(tickCounter)) : 0.f;
    const float frameHeight = static_cast<float>(chosen->getFrameHeight());
    chosen->setFlipped(facingLeft);
    chosen->setPaused(frozen);
    const std::uint8_t shade = isCreature ? 255 : UNDEAD_GREY;
    chosen->setColor(shade, shade, shade);
    chosen->setAlpha(static_cast<std::uint8_t>(std::clamp(alpha * brightness, 0.f, 1.f) * 255.f));
    chosen->setPosition(getCenterX(), y + height - frameHeight / 2.f + bob);
    chosen->animate();
    if (enraged) {
        const sf::Vector2f at = chosen->getPosition();
        rageGhost = sf::Vector2f(
            at.x + static_cast<float>(randomInt() % 5 - 2), at.y + static_cast<float>(randomInt() % 5 - 2));
    }
}

void BossNecromancer::draw(sf::RenderTarget& target)
{
    if (currentSprite == nullptr)
        return;
    currentSprite->draw(target);
    if (enraged && !dead) {
        const sf::Color before = currentSprite->getColor();
        const sf::Vector2f at = currentSprite->getPosition();
        currentSprite->setColor(255, 0, 0);
        currentSprite->setPosition(rageGhost);
        currentSprite->draw(target, sf::RenderStates(sf::BlendAdd));
        currentSprite->setPosition(at);
        currentSprite->setColor(before.r, before.g, before.b);
        currentSprite->setAlpha(before.a);
    }
    for (const BoneCloudElement& element : boneCloud)
        element.sprite->draw(target);
}

std::string BossNecromancer::describeState() const
{
    std::ostringstream text;
    if (dead) {
        text << "dead";
        if (revivalsLeft > 0)
            text << ", rising in " << reviveTimer;
        return text.str();
    }
    if (!awake)
        text << "watching " << wakeCountdown;
    else if (ritualActive)
        text << (ritualMode == SUMMON_RITUAL ? "summoning" : "bone cloud");
    else if (teleporting)
        text << "teleporting";
    else if (levitating)
        text << "levitating";
    else if (onGround && std::fabs(vx) > 0.1f)
        text << "walking";
    else
        text << "standing";
    text << ", " << minions.size() << " skeletons";
    if (enraged)
        text << ", enraged";
    if (!isCreature)
        text << ", undead";
    return text.str();
}

// ---- The network ----

EntityState& BossNecromancer::getEntityState()
{
    const std::uint32_t word = bitOf(dead, 0) | bitOf(awake, 1) | bitOf(teleporting, 2) | bitOf(ritualActive, 3)
        | bitOf(onGround, 4) | bitOf(facingLeft, 5) | bitOf(ritualMode == SUMMON_RITUAL, 6) | bitOf(levitating, 7)
        | bitOf(isCreature, 8) | bitOf(enraged, 10);
    EntityState& state = Unit::getEntityState();
    state.flags = word;
    return state;
}

void BossNecromancer::setEntityState(const EntityState& state)
{
    if (!creature::acceptsState(*this, state, LOG_NAME, refusalLogged))
        return;
    Unit::setEntityState(state);
    const std::uint32_t word = state.flags;
    dead = hasBit(word, 0);
    awake = hasBit(word, 1);
    teleporting = hasBit(word, 2);
    ritualActive = hasBit(word, 3);
    onGround = hasBit(word, 4);
    facingLeft = hasBit(word, 5);
    ritualMode = hasBit(word, 6) ? SUMMON_RITUAL : BONE_CLOUD_RITUAL;
    ritualLength = ritualMode == SUMMON_RITUAL ? SUMMON_STEPS : BONE_CLOUD_STEPS;
    levitating = hasBit(word, 7);
    isCreature = hasBit(word, 8);
    enraged = hasBit(word, 10);
    if (!ritualActive)
        ritualCounter = 0;
    if (dead)
        depth = 1;
}
