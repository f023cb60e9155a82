/*
 * Shared steps for boss monsters, written as free functions on a Monster plus one sprite-cutting
 * helper. Nothing is stored here between calls: what the functions change lives in the boss or its
 * level. A fight is bracketed by engage and disengage through the level's set of active bosses,
 * and defeat drops the key before leaving that set. Sounds, bursts and the key are made only where
 * isAuthority holds, while disengage and revealAround ask for no more than a level. The functions
 * that call shared_from_this need a boss already owned by a shared pointer, so its constructor
 * cannot use them.
 */
#include "bosses/BossKit.h"

#include "combat/SpellEntity.h"
#include "entity/DamageInfo.h"
#include "entity/Monster.h"
#include "level/Level.h"
#include "monsters/CreatureKit.h"
#include "net/events/NetEvent.h"
#include "net/events/ParticleNetEvent.h"
#include "resources/gfx/Sprite.h"

namespace boss {

void markAsBoss(Monster& self)
{
    self.isBoss = true;
    self.removeWhenDead = false;
}

// The cast drops the fraction: a base of 10 with a multiplier of 1.25 gives 12.5, and so 12.
std::int32_t scaledDamage(const Monster& self, float base)
{
    return static_cast<std::int32_t>(base * self.damageMultiplier);
}

// Also refills the boss, so a call in the middle of a fight would undo the damage taken so far.
void setScaledHp(Monster& self, float base)
{
    self.maxHp = base * self.hpMultiplier;
    self.hp = self.maxHp;
}

bool isAuthority(const Monster& self)
{
    return self.level != nullptr && !self.isClientSide;
}

bool engage(Monster& self, bool& activated)
{
    if (activated || !isAuthority(self))
        return false;
    // The lock gives null while no shared pointer owns the boss, for instance in its constructor.
    // The flag is set only after this test, so a call that came too early leaves the boss free to
    // wake later.
    std::shared_ptr<Entity> me = self.weak_from_this().lock();
    if (!me)
        return false;
    activated = true;
    self.level->activeBosses.insert(me);
    return true;
}

// Has no authority test, unlike engage, so a client's copy with a level runs it too.
void disengage(Monster& self)
{
    if (self.level == nullptr)
        return;
    if (std::shared_ptr<Entity> me = self.weak_from_this().lock())
        self.level->removeActiveBoss(me);
}

void spawnTreasureKey(Monster& self)
{
    if (isAuthority(self))
        self.level->spawnItem(TREASURE_KEY, self.getCenterX(), self.getCenterY());
}

void defeat(Monster& self)
{
    spawnTreasureKey(self);
    disengage(self);
}

void playSound(Monster& self, const char* name)
{
    if (isAuthority(self) && name != nullptr && name[0] != '\0')
        self.level->playSound(self.getCenter(), NetEvent::NO_ORIGINATOR, name);
}

void burst(Monster& self, int particleKind, int particleCount)
{
    if (!isAuthority(self))
        return;
    std::shared_ptr<Entity> event = makeParticleNetEvent(
        sf::Vector2f(self.x, self.y), sf::Vector2f(self.width, self.height), particleKind, particleCount, 0, false);
    self.level->addEntity(event);
}

void sendShockwaves(Monster& self, float centreX, int damage)
{
    const std::shared_ptr<Entity> source = self.shared_from_this();
    // A box at y 100 that is 30 high puts the waves at 106.
    const float waveY = self.y + self.height - 24.f;
    std::shared_ptr<SpellEntity> waves[2] = {
        std::make_shared<SpellEntity>(SpellEntity::SHOCKWAVE, self.team, centreX - 10.f, waveY, false, source),
        std::make_shared<SpellEntity>(SpellEntity::SHOCKWAVE, self.team, centreX, waveY, false, source),
    };
    // The damage is written after addEntity, so these values are the last ones set on each wave.
    for (const auto& wave : waves) {
        std::shared_ptr<Entity> added = wave;
        self.level->addEntity(added);
        wave->minDamage = damage;
        wave->maxDamage = damage;
    }
    // Both waves are built with the same arguments apart from their x, so they start out the same
    // way and the first has to be turned round.
    waves[0]->vx = -waves[0]->vx;
}

void revealAround(Monster& self, float radius)
{
    if (self.level == nullptr)
        return;
    Level::RevealEvent reveal;
    reveal.kind = Level::RevealEvent::DISC;
    reveal.px = self.getCenterX();
    reveal.py = self.getCenterY();
    reveal.radius = radius;
    self.level->revealEvents.push_back(reveal);
}

void setHitBox(Monster& self, float width, float height, float offsetX, float offsetY)
{
    self.collisionBox.width = width;
    self.collisionBox.height = height;
    self.collisionBox.offsetX = offsetX;
    self.collisionBox.offsetY = offsetY;
    self.altHitboxEnabled = true;
}

void flyingNeighbours(const Monster& self, const PathManager::PathNode& cell, std::vector<PathManager::PathNode>& moves)
{
    moves.clear();
    if (self.level == nullptr)
        return;
    const int rows = self.level->getHeightInTiles();
    const int columns = self.level->getWidthInTiles();
    const int steps[4][2] = { { -1, 0 }, { 1, 0 }, { 0, -1 }, { 0, 1 } };
    for (const auto& s : steps) {
        const int row = cell.row + s[0];
        const int column = cell.column + s[1];
        // The bounds are tested first, so isTileSolid is asked only about tiles inside the level.
        // It takes the column before the row. From cell (0, 0) only row 1 and column 1 can remain.
        if (row < 0 || column < 0 || row >= rows || column >= columns || self.level->isTileSolid(column, row))
            continue;
        PathManager::PathNode n;
        n.row = row;
        n.column = column;
        n.moveType = WALK;
        moves.push_back(n);
    }
}

SheetCutter::SheetCutter(Monster& self, std::string folder, int frameWidth, int frameHeight, float offsetX)
    : self(self)
    , folder(std::move(folder))
    , frameWidth(frameWidth)
    , frameHeight(frameHeight)
    , offsetX(offsetX)
{
}

std::unique_ptr<Sprite> SheetCutter::cut(
    const char* file, int ticks, bool loops, float offsetY, int fallbackFrames, bool mask, int frames) const
{
    // The sprite refers to its owner weakly: the boss keeps the sprite, and a strong pointer back
    // would hold both alive for good.
    const std::weak_ptr<SpriteEntityInterface> owner = std::static_pointer_cast<Entity>(self.shared_from_this());
    auto sprite = std::make_unique<Sprite>(
        folder + file, frameWidth, frameHeight, frames, ticks, offsetX, offsetY, loops, mask, owner);
    creature::fitSheet(*sprite, fallbackFrames);
    return sprite;
}

bool hitComesFromPlayers(const DamageInfo& info)
{
    // Either link is enough, and a hit with neither gives false.
    return (info.source && info.source->team == 0) || (info.instigator && info.instigator->team == 0);
}

void walkInParade(Monster& self)
{
    self.vx = PARADE_SPEED;
    self.facingLeft = false;
}

bool takeFirstState(Monster& self)
{
    if (!self.awaitingFirstState)
        return false;
    // An initSprites can refill the hit points, as BossMech's does through setScaledHp, so values
    // read from the state must be written after this call.
    self.awaitingFirstState = false;
    self.initSprites();
    return true;
}

} // namespace boss
