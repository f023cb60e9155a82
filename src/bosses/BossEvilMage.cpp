/*
 * Builds the boss, keeps it hidden and unhurt until appearAt places it, takes its hits, draws it
 * and packs its state for clients. setLevel decides how it enters: it becomes the holder of the
 * level's rune orb, or appears at once. After that action, actionTimer and aiPause steer the code
 * here: they pick the sprite and opacity, decide whether a hit counts, and are packed in
 * getEntityState and unpacked in setEntityState, whose bit layouts must match. hurt does not break
 * a cast itself; it sets interruptCast, which runAI acts on in a later step.
 */
#include "bosses/BossEvilMage.h"

#include "base/Log.h"
#include "base/Random.h"
#include "bosses/BossKit.h"
#include "combat/SpellEntity.h"
#include "items/Item.h"
#include "level/Level.h"
#include "monsters/CreatureKit.h"
#include "monsters/ReceivedState.h"
#include "resources/gfx/Sprite.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

constexpr const char* LOG_NAME = "BossEvilMage::setEntityState";
constexpr const char* HURT_SOUND = "enemy/branch1/ice_king_hurt.wav";
constexpr const char* DEATH_SOUND = "enemy/branch1/ice_king_death.wav";
constexpr int ICE_PARTICLE = 6;
// Frames of the sheets, for a sheet whose picture is not at hand (the game's art has these).
constexpr int IDLE_FRAMES = 6;
constexpr int HURT_FRAMES = 2;
constexpr int CAST_FRAMES = 6;
constexpr int COOLDOWN_FRAMES = 6;
constexpr int DEATH_FRAMES = 6;

using boss::bitOf;
using boss::hasBit;

} // namespace

BossEvilMage::BossEvilMage(float x, float y)
    : BossMonster(x, y, EntityType::BOSS_EVIL_MAGE, SIZE, SIZE)
{
    boss::markAsBoss(*this);
    solid = false;
    // Alive, it drifts and teleports through walls; hurt turns tile collision on at death so that
    // the body can land.
    collidesWithTiles = false;
    isCreature = true;
    seesStealth = true;
    hitThroughWalls = true;
    // Hidden, nobody aims at it until it appears.
    targetable = false;
    initSprites();
}

BossEvilMage::~BossEvilMage() = default;

// Sets health, contact damage and cold resistance; the sprites are made in setLevel.
void BossEvilMage::initSprites()
{
    boss::setScaledHp(*this, newGamePlus ? SECOND_CYCLE_HP : BASE_HP);
    contactDamage = boss::scaledDamage(*this, newGamePlus ? SECOND_CYCLE_CONTACT : BASE_CONTACT);
    coldResistance = newGamePlus ? SECOND_CYCLE_COLD_RESISTANCE : BASE_COLD_RESISTANCE;
}

bool BossEvilMage::isHardLevel() const
{
    return level != nullptr && level->isHardMode();
}

// The mage must already be owned by a shared_ptr, because shared_from_this is used below. A null
// level ends the linked spell and leaves the sprites as they are.
void BossEvilMage::setLevel(Level* newLevel)
{
    Monster::setLevel(newLevel);
    if (newLevel == nullptr) {
        endLinkedSpell();
        return;
    }
    const boss::SheetCutter sheets(*this, "monster/boss-mage/", FRAME_SIZE);
    auto make
        = [&](const char* file, bool loops, int frames) { return sheets.cut(file, FRAME_TICKS, loops, 0.f, frames); };
    idleSprite = make("idle.png", true, IDLE_FRAMES);
    hurtSprite = make("hurt.png", true, HURT_FRAMES);
    castSprite = make("cast.png", true, CAST_FRAMES);
    cooldownSprite = make("cast-cooldown.png", false, COOLDOWN_FRAMES);
    deathSprite = make("die.png", false, DEATH_FRAMES);
    currentSprite = idleSprite.get();
    if (newLevel->isHardMode())
        setPalette("boss-mage", "gold");
    // A client's copy appears when its server says so.
    if (isClientSide || appeared)
        return;
    // An orb that is not an Item counts as no orb, so the mage then appears at once.
    if (const std::shared_ptr<Entity> orb = newLevel->getRuneOrb()) {
        if (auto* item = dynamic_cast<Item*>(orb.get())) {
            item->holder = shared_from_this();
            return;
        }
    }
    appearAt(getCenter());
}

void BossEvilMage::appearAt(sf::Vector2f point)
{
    x = point.x - width / 2.f;
    y = point.y - height / 2.f;
    appeared = true;
    targetable = true;
    boss::engage(*this, activated);
    // Starting ACTIVATE in the same call keeps the mage from flashing up: with 400 of 400 steps
    // left its opacity is 0.
    cueActivate(ACTIVATE_STEPS);
}

// ---- The queue ----

void BossEvilMage::cueIdle(std::int32_t duration)
{
    LOG(L_DEBUG) << "BossEvilMage::cueIdle(" << duration << ")";
    startAction(IDLE, duration, false);
}

void BossEvilMage::cueActivate(std::int32_t duration)
{
    LOG(L_DEBUG) << "BossEvilMage::cueActivate(" << duration << ")";
    startAction(ACTIVATE, duration, false);
}

void BossEvilMage::cueFrostNova(std::int32_t duration)
{
    LOG(L_DEBUG) << "BossEvilMage::cueFrostNova(" << duration << ")";
    startAction(FROST_NOVA, duration, true);
}

void BossEvilMage::cueMagicVolley(std::int32_t duration, std::int32_t interval)
{
    LOG(L_DEBUG) << "BossEvilMage::cueMagicVolley(" << duration << "," << interval << ")";
    startAction(MAGIC_VOLLEY, duration, true);
    // An interval of at least 1 keeps the modulus in stepVolley from dividing by zero.
    volleyInterval = std::max(interval, 1);
}

// The full length is kept beside the running timer because opacity divides one by the other. Both
// travel in 12 bits, so a duration above 4095 would not reach clients intact.
void BossEvilMage::startAction(std::int32_t newAction, std::int32_t duration, bool casts)
{
    action = newAction;
    actionTimer = duration;
    actionDuration = duration;
    casting = casts;
}

void BossEvilMage::endLinkedSpell()
{
    const std::shared_ptr<SpellEntity> spell = linkedSpell.lock();
    // The link is cleared before onDestroyed runs, so a nested call finds nothing to end.
    linkedSpell.reset();
    if (spell && !spell->dead) {
        spell->dead = true;
        spell->onDestroyed();
    }
}

// ---- Hits ----

void BossEvilMage::doCollision(const std::shared_ptr<Entity>& other)
{
    if (other && appeared && action != ACTIVATE && other.get() != this)
        creature::contactHit(*this, *other, contactDamage, creature::CONTACT_COOLDOWN, DamageType::COLD);
}

int BossEvilMage::hurt(DamageInfo& info)
{
    if (action == ACTIVATE || !appeared)
        return 0;
    const int result = Monster::hurt(info);
    if (result != 1)
        return result;
    hitTimer = HIT_STEPS;
    if (boss::isAuthority(*this)) {
        boss::burst(*this, ICE_PARTICLE, std::min(info.damage, 10) + (dead ? 10 : 0));
        if (dead)
            boss::playSound(*this, DEATH_SOUND);
        else if (info.damage >= 2)
            boss::playSound(*this, HURT_SOUND);
    }
    if (dead) {
        // The body stops being a target and an obstacle but now meets tiles, so the fall in move
        // can end on the ground.
        depth = 1;
        targetable = false;
        collidesWithEntities = false;
        solid = false;
        collidesWithTiles = true;
        spawnReward();
        boss::disengage(*this);
        return result;
    }
    // The threshold is rolled for each hit and is at most 4, so 5 damage or more always passes it.
    // During aiPause the bolts or nova are already out, so there is no cast to break.
    if (casting && aiPause == 0 && info.damage > 2 + randomInt() % 3)
        interruptCast = true;
    return result;
}

void BossEvilMage::spawnReward()
{
    if (!boss::isAuthority(*this))
        return;
    // floor, not a plain cast, keeps negative positions in the right tile: -8 lies in column -1,
    // not 0.
    const int column = static_cast<int>(std::floor(getCenterX() / 16.f));
    const int row = static_cast<int>(std::floor(getCenterY() / 16.f));
    // The search works in row and column order while isTileSolid takes the column first, hence the
    // swap. A negative row in the result is read as no free tile, and the key is left at the
    // mage's centre.
    const auto free = level->findNearestTile(
        row, column, KEY_SEARCH, nullptr, [this](int r, int c) { return !level->isTileSolid(c, r); });
    if (free.first >= 0) {
        level->spawnItem(boss::TREASURE_KEY, static_cast<float>(free.second * 16), static_cast<float>(free.first * 16));
        LOG(L_INFO) << "BossEvilMage::hurt"
                    << ": Spawned reward at " << free.first << "," << free.second;
    } else {
        level->spawnItem(boss::TREASURE_KEY, getCenterX(), getCenterY());
        LOG(L_INFO) << "BossEvilMage::hurt"
                    << ": Couldn't find place to spawn reward!";
    }
}

void BossEvilMage::applyPhysics()
{
    updateSprite();
    if (appeared)
        boss::revealAround(*this);
}

// ---- Drawing ----

float BossEvilMage::opacity() const
{
    if (action == ACTIVATE) {
        // A length of 0 (a broken state) shows it whole rather than dividing by nothing.
        if (actionDuration <= 0)
            return 1.f;
        // Opacity grows as the timer runs down: with 100 of 400 steps left it is 0.75.
        return std::clamp(1.f - static_cast<float>(actionTimer) / static_cast<float>(actionDuration), 0.f, 1.f);
    }
    return std::clamp(1.f - static_cast<float>(fadeTimer) / static_cast<float>(FADE_STEPS), 0.f, 1.f);
}

void BossEvilMage::updateSprite()
{
    if (!idleSprite)
        return;
    // The order is the priority. Materialising is tested before casting because ACTIVATE runs with
    // casting false yet shows the cast sheet. The hurt sheet needs IDLE, so a hit during a cast
    // does not hide the cast.
    Sprite* chosen = idleSprite.get();
    if (dead)
        chosen = deathSprite.get();
    else if (action == ACTIVATE)
        chosen = castSprite.get();
    else if (hitTimer > 0 && action == IDLE)
        chosen = hurtSprite.get();
    else if (aiPause > 0)
        chosen = cooldownSprite.get();
    else if (casting)
        chosen = castSprite.get();
    currentSprite = chosen;
    chosen->setFlipped(!facingLeft);
    chosen->setPaused(frozen);
    chosen->setColor(255, 255, 255);
    chosen->setAlpha(static_cast<std::uint8_t>(opacity() * 255.f));
    chosen->setPosition(getCenterX() + shakeX, getCenterY() + shakeY);
    chosen->animate();
}

void BossEvilMage::draw(sf::RenderTarget& target)
{
    if (appeared && currentSprite != nullptr)
        currentSprite->draw(target);
}

void BossEvilMage::drawSilhouette(sf::RenderTarget& target)
{
    if (appeared)
        drawSpriteSilhouette(currentSprite, target);
}

void BossEvilMage::drawHealthBar(sf::RenderTarget& target)
{
    if (appeared && fadeTimer <= HEALTH_BAR_FADE)
        Monster::drawHealthBar(target);
}

std::string BossEvilMage::describeState() const
{
    static const char* const NAMES[ACTION_COUNT]
        = { "idle", "frost nova", "volley", "appearing", "ice ambush", "spell ring" };
    if (dead)
        return "dead";
    if (!appeared)
        return "hidden";
    std::ostringstream text;
    text << (action >= 0 && action < ACTION_COUNT ? NAMES[action] : "?") << " " << actionTimer;
    if (aiPause > 0)
        text << ", pause " << aiPause;
    text << ", queued " << actionQueue.size();
    return text.str();
}

// ---- The network ----

EntityState& BossEvilMage::getEntityState()
{
    EntityState& state = Unit::getEntityState();
    // Each number is masked to its slot so that it cannot spill into its neighbour: action takes 3
    // bits from bit 13, so action 2 adds 16384. A change here needs the same change in
    // setEntityState.
    state.flags = bitOf(dead, 0) | bitOf(onGround, 1) | bitOf(appeared, 2) | bitOf(casting, 3) | bitOf(hurtToggle, 5)
        | bitOf(actionFinished, 6) | bitOf(encased, 7) | bitOf(vanishEffect, 8) | bitOf(appearEffect, 9)
        | bitOf(facingLeft, 10) | (static_cast<std::uint32_t>(action) & 7u) << 13
        | (static_cast<std::uint32_t>(fadeTimer) & 0xffu) << 16 | (static_cast<std::uint32_t>(hitTimer) & 0xffu) << 24;
    state.flags2 = (static_cast<std::uint32_t>(actionDuration) & 0xfffu)
        | (static_cast<std::uint32_t>(actionTimer) & 0xfffu) << 12
        | (static_cast<std::uint32_t>(aiPause) & 0xffu) << 24;
    state.flags3 = (static_cast<std::uint32_t>(volleyInterval) & 0xffffu) << 16;
    // Each mark goes out once: a second call with no new event in between packs them as false.
    actionFinished = false;
    encased = false;
    vanishEffect = false;
    appearEffect = false;
    return state;
}

void BossEvilMage::setEntityState(const EntityState& state)
{
    if (!creature::acceptsState(*this, state, LOG_NAME, refusalLogged))
        return;
    // The action is checked before anything is applied, so a refused state leaves the mage as it
    // was. Three bits can also hold 6 and 7, which name no action.
    const auto received = static_cast<std::int32_t>(state.flags >> 13 & 7u);
    if (!creature::acceptsEnum(received, ACTION_COUNT, LOG_NAME, "action", refusalLogged))
        return;
    Unit::setEntityState(state);
    const std::uint32_t word = state.flags;
    const std::int32_t previous = action;
    dead = hasBit(word, 0);
    onGround = hasBit(word, 1);
    appeared = hasBit(word, 2);
    targetable = appeared && !dead;
    casting = hasBit(word, 3);
    hurtToggle = hasBit(word, 5);
    actionFinished = hasBit(word, 6);
    encased = hasBit(word, 7);
    vanishEffect = hasBit(word, 8);
    appearEffect = hasBit(word, 9);
    facingLeft = hasBit(word, 10);
    action = received;
    fadeTimer = static_cast<std::int32_t>(word >> 16 & 0xffu);
    hitTimer = static_cast<std::int32_t>(word >> 24 & 0xffu);
    actionDuration = static_cast<std::int32_t>(state.flags2 & 0xfffu);
    actionTimer = static_cast<std::int32_t>(state.flags2 >> 12 & 0xfffu);
    aiPause = static_cast<std::int32_t>(state.flags2 >> 24 & 0xffu);
    volleyInterval = std::max(static_cast<std::int32_t>(state.flags3 >> 16 & 0xffffu), 1);
    // The mark can arrive with the next action already in place, because runAI sets it and starts
    // the queue in one step; the action held before the update tells which one finished. The
    // cooldown sheet plays once, so it must be rewound.
    if (actionFinished && (previous == FROST_NOVA || previous == ICE_AMBUSH) && cooldownSprite)
        cooldownSprite->resetAnimation();
    if (dead) {
        depth = 1;
        collidesWithTiles = true;
        collidesWithEntities = false;
    }
}
