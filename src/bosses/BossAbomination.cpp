#include "bosses/BossAbomination.h"

#include "base/Random.h"
#include "bosses/BossKit.h"
#include "combat/Projectile.h"
#include "level/Level.h"
#include "monsters/CreatureKit.h"
#include "net/events/NetEvent.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/RenderTarget.hpp>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

// Frames of the sheets, for a sheet whose picture is not at hand (the game's art has these).
constexpr int BODY_FRAMES = 8;
constexpr int DEAD_FRAMES = 6;
constexpr int TENDRIL_FRAMES = 6;

// Gore: the burst of a hit (small) and of the killing hit (large), and the death's bits.
constexpr int GORE_PARTICLE = 28;
constexpr int HIT_PARTICLES = 5;
constexpr int KILL_PARTICLES = 30;
constexpr int SMOKE_PARTICLE = 5;
// The sprite is drawn this far above the body's centre (the sheet stands on the bottom of its frame).
constexpr float SPRITE_RAISE = 16.f;
// A hit from closer than this breaks off a charge.
constexpr float CLOSE_HIT = 30.f;
// The sound of a hit is global: no position and no originating player.
constexpr std::uint8_t NO_PLAYER = 4;

} // namespace

BossAbomination::BossAbomination(float x, float y)
    : BossMonster(x, y, EntityType::BOSS_ABOMINATION, WIDTH, HEIGHT)
{
    boss::markAsBoss(*this);
    solid = false;
    isCreature = true;
    // Hits land on a margin of 5 pixels round the 15 x 15 body.
    boss::setHitBox(*this, 25.f, 25.f, -5.f, -5.f);
    // Light: solid bodies push it easily and knock-back reaches it at 30 %; spikes it touches break.
    mass = 0.5f;
    forceFactor = 0.3f;
    crushesSpikes = 1;
    fireResistance = 1;
    coldResistance = 1;
    electricResistance = 1;
    poisonResistance = 1;
    initSprites();
}

BossAbomination::~BossAbomination() = default;

void BossAbomination::initSprites()
{
    if (newGamePlus) {
        boss::setScaledHp(*this, SECOND_CYCLE_HP);
        armor = SECOND_CYCLE_ARMOR;
        speed = SECOND_CYCLE_SPEED;
        ballDamageFactor = 2.f * damageMultiplier;
    } else {
        boss::setScaledHp(*this, BASE_HP);
        armor = BASE_ARMOR;
        speed = BASE_SPEED;
        ballDamageFactor = damageMultiplier;
    }
}

void BossAbomination::setLevel(Level* newLevel)
{
    Monster::setLevel(newLevel);
    if (newLevel == nullptr) {
        // Leaving the world: the path's request may still name this boss, and the slots their targets.
        path.clear();
        ballSlots.clear();
        return;
    }
    const boss::SheetCutter sheets(*this, "monster/abomination/", FRAME_SIZE);
    auto make = [&](const char* file, int frames, bool loops, float offsetY, int fallback) {
        return sheets.cut(file, TICKS_PER_FRAME, loops, offsetY, fallback, false, frames);
    };
    idleSprite = make("idle.png", BODY_FRAMES, true, 0.f, BODY_FRAMES);
    chantSprite = make("chant.png", BODY_FRAMES, true, 0.f, BODY_FRAMES);
    walkSprite = make("walk.png", BODY_FRAMES, true, 0.f, BODY_FRAMES);
    hurtSprite = make("hurt.png", 1, true, 0.f, 1);
    floatSprite = make("float.png", BODY_FRAMES, true, -2.f, BODY_FRAMES);
    deadSprite = make("dead.png", -1, false, 0.f, DEAD_FRAMES);
    currentSprite = idleSprite.get();
    // The links' sheets belong to no entity: the boss's palette leaves them as they are.
    tipSprite = std::make_unique<Sprite>(TIP_SHEET, 8, 8, -1, TICKS_PER_FRAME, 0.f, 0.f, false, false);
    midSprite = std::make_unique<Sprite>(MID_SHEET, 8, 8, -1, TICKS_PER_FRAME, 0.f, 0.f, false, false);
    tipFrames = std::max(creature::fitSheet(*tipSprite, TENDRIL_FRAMES), 1);
    midFrames = std::max(creature::fitSheet(*midSprite, TENDRIL_FRAMES), 1);
    if (newLevel->isHardMode())
        setPalette("abomination", "evil");
}

void BossAbomination::activate()
{
    // The ball count follows the hit points left; hard mode keeps four from the start.
    if ((level != nullptr && level->isHardMode()) || hp < 0.3f * maxHp)
        ballCount = 4;
    else if (hp < 0.6f * maxHp)
        ballCount = 3;
    else
        ballCount = 2;
    if (activated)
        return;
    if (boss::isAuthority(*this)) {
        if (!boss::engage(*this, activated))
            return;
    } else {
        // A client's copy follows the replicated wake: its level shows the fight too.
        if (level != nullptr && !dead)
            if (const std::shared_ptr<Entity> me = weak_from_this().lock())
                level->activeBosses.insert(me);
        activated = true;
    }
    seesStealth = true;
    addTendril(sf::Vector2f(0.f, -1.f));
    addTendril(sf::Vector2f(0.70710677f, -0.70710677f));
    addTendril(sf::Vector2f(-0.70710677f, -0.70710677f));
}

bool BossAbomination::isFloating() const
{
    if (isClientSide)
        return !remotePathEmpty && remoteFloating;
    return !path.empty() && countAnchoredTendrils() > 0;
}

// ---- Hits and death ----

int BossAbomination::hurt(DamageInfo& info)
{
    // The chant shields it whole: no damage, no effect.
    if (summonTimer > 0)
        return 0;
    const int result = Monster::hurt(info);
    if (result != 1)
        return result;
    activate();
    hurtTimer = HURT_STEPS;
    if (info.source && distanceTo(info.source) < CLOSE_HIT)
        charging = false;
    throwCooldown = 0;
    if (!boss::isAuthority(*this))
        return result;
    boss::burst(*this, GORE_PARTICLE, hp <= 0.f ? KILL_PARTICLES : HIT_PARTICLES);
    if (!dead && info.damage > 1)
        level->playSoundVariant(HURT_SOUND, NO_PLAYER);
    if (dead) {
        level->playSoundVariant(DEATH_SOUND, NO_PLAYER);
        boss::defeat(*this);
        collidesWithEntities = false;
        for (const std::shared_ptr<Projectile>& ball : collectSpawnsOfKind()) {
            ball->dead = true;
            ball->collidesWithEntities = false;
            detachSourceProjectile(ball);
        }
    }
    return result;
}

void BossAbomination::stepDeath()
{
    depth = 0;
    if (deathTimer <= 0)
        return;
    if (deathTimer % 10 == 0) {
        // The tendrils fall away from their tips, a few links at a time, leaving gore where they were.
        for (Tendril& tendril : tendrils) {
            letGo(tendril);
            const int lose = std::min(3 + randomInt() % 8, static_cast<int>(tendril.segments.size()));
            for (int i = 0; i < lose; ++i) {
                const TendrilSegment& tip = tendril.segments.front();
                for (int k = 0; k < 3; ++k)
                    localParticle(tip.x, tip.y, GORE_PARTICLE);
                tendril.segments.erase(tendril.segments.begin());
            }
        }
        std::erase_if(tendrils, [](const Tendril& t) { return t.segments.empty(); });
    }
    auto inBox = [this]() {
        return sf::Vector2f(x + collisionBox.offsetX + randomFloat() * collisionBox.width,
            y + collisionBox.offsetY + randomFloat() * collisionBox.height);
    };
    if (deathTimer % 3 == 0) {
        for (const int kind : { SMOKE_PARTICLE, SMOKE_PARTICLE, GORE_PARTICLE }) {
            const sf::Vector2f at = inBox();
            localParticle(at.x, at.y, kind);
        }
    }
    --deathTimer;
    if (deathTimer == 0) {
        for (int i = 0; i < 60; ++i) {
            const sf::Vector2f at = inBox();
            localParticle(at.x, at.y, GORE_PARTICLE);
        }
    }
}

void BossAbomination::applyPhysics()
{
    // Ice does not hold it: the entity pass calls this instead of the step while it is frozen.
    step();
}

bool BossAbomination::ignoresCollisionWith(const std::shared_ptr<Entity>& other)
{
    // It passes through other creatures, except while it stands to fight.
    return other && other->isMonster && !(activated && path.empty());
}

void BossAbomination::findNeighbors(const PathManager::PathNode& cell, std::vector<PathManager::PathNode>& moves)
{
    // Eight ways through open tiles; a diagonal only where both tiles beside it are open too.
    moves.clear();
    if (level == nullptr)
        return;
    const int rows = level->getHeightInTiles();
    const int columns = level->getWidthInTiles();
    auto open = [&](int row, int column) {
        return row >= 0 && column >= 0 && row < rows && column < columns && !level->isTileSolid(column, row);
    };
    for (int row = cell.row - 1; row <= cell.row + 1; ++row) {
        for (int column = cell.column - 1; column <= cell.column + 1; ++column) {
            if ((row == cell.row && column == cell.column) || !open(row, column))
                continue;
            if (row != cell.row && column != cell.column && (!open(row, cell.column) || !open(cell.row, column)))
                continue;
            PathManager::PathNode n;
            n.row = row;
            n.column = column;
            moves.push_back(n);
        }
    }
}

// ---- Drawing ----

void BossAbomination::updateSprite()
{
    if (!idleSprite)
        return;
    shakeX = 0.f;
    if (hurtTimer > 0) {
        --hurtTimer;
        shakeX = randomFloat() * 2.f - 1.f;
    }
    Sprite* chosen = idleSprite.get();
    if (dead) {
        chosen = deathTimer > 0 ? hurtSprite.get() : deadSprite.get();
        if (deathTimer > 0)
            shakeX = randomFloat() * 2.f - 1.f;
    } else if (hurtTimer > 0) {
        chosen = hurtSprite.get();
    } else if (summonTimer > 0) {
        chosen = chantSprite.get();
    } else if (isFloating()) {
        chosen = floatSprite.get();
    } else if (onGround && std::fabs(vx) > 0.1f) {
        chosen = walkSprite.get();
        // The faster it goes, the quicker its legs; never below one step a frame.
        const float top = speed > 0.f ? speed : 1.f;
        walkSprite->setTicksPerFrame(std::max(1, static_cast<int>(8.f - std::fabs(vx) / top * 6.f)));
    }
    currentSprite = chosen;
    creature::placeSprite(*currentSprite, *this, brightness);
    const sf::Vector2f at = currentSprite->getPosition();
    currentSprite->setPosition(at.x + shakeX, at.y + shakeY - SPRITE_RAISE);
}

void BossAbomination::draw(sf::RenderTarget& target)
{
    drawTendrils(target);
    if (currentSprite == nullptr)
        return;
    currentSprite->draw(target);
    if (summonTimer > 0) {
        // The chant glows in a slow red pulse over the body.
        const sf::Color before = currentSprite->getColor();
        const auto red = static_cast<std::uint8_t>(
            std::clamp((std::sin(0.1f * static_cast<float>(summonTimer)) + 1.f) * 127.5f, 0.f, 255.f));
        currentSprite->setColor(red, 0, 0);
        currentSprite->setAlpha(160);
        currentSprite->draw(target);
        currentSprite->setColor(before.r, before.g, before.b);
        currentSprite->setAlpha(before.a);
    }
}

std::string BossAbomination::describeState() const
{
    std::ostringstream text;
    if (dead) {
        text << "dead";
    } else if (!activated) {
        text << "dormant " << wakeCountdown;
    } else if (summonTimer > 0) {
        text << "summoning";
    } else if (isFloating()) {
        text << "floating";
    } else if (!path.empty()) {
        text << "travelling";
    } else if (throwing) {
        text << "throwing " << throwIndex;
    } else if (ballsOut) {
        text << "balls out";
    } else if (charging) {
        text << "charging";
    } else {
        text << "standing";
    }
    text << " balls " << collectSpawnsOfKind().size() << "/" << ballCount << " anchored " << countAnchoredTendrils();
    return text.str();
}
