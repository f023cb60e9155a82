/*
 * Shared building blocks for creatures: contact hits and their feedback, sprite placement, state
 * packing and simple ground behaviour. A contact passes through contactHit() to landHit(), while a
 * creature's own damage can go through takeHurt() and then to one of the feedback helpers. Sounds
 * and particle bursts are made where the entity is not client side, whereas toggles and timers
 * change on both sides. FlagWriter and FlagReader must be used in matching order, because a bit's
 * place in the word is its only identity.
 */
#include "monsters/CreatureKit.h"

#include "base/Random.h"
#include "entity/Monster.h"
#include "level/Level.h"
#include "level/Tile.h"
#include "monsters/ReceivedState.h"
#include "net/events/NetEvent.h"
#include "net/events/ParticleNetEvent.h"
#include "resources/ResourceManager.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/RenderStates.hpp>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>

namespace creature {

// A client decides hits only against the player it controls itself; other victims are left to the
// authority.
bool dealsHitsTo(const Entity& self, const Entity& other)
{
    return !self.isClientSide || (other.type == EntityType::PLAYER && other.locallyControlled);
}

int landHit(const Entity& self, Unit& victim, DamageInfo& info)
{
    return victim.hurtOrPredict(info, self.isClientSide);
}

int contactHit(Monster& self, Entity& other, int damage, int cooldown, DamageType type)
{
    if (self.dead || self.frozen || self.level == nullptr || !dealsHitsTo(self, other))
        return 0;
    // While a telepathic owner exists, touching the creature does no harm.
    if (!self.telepathicOwner.expired())
        return 0;
    auto* victim = dynamic_cast<Unit*>(&other);
    if (victim == nullptr || other.team == self.team)
        return 0;
    if (self.master && !victim->targetable)
        return 0;
    // The cooldown is kept per victim, so a creature touching two units can hit both in one step.
    const std::shared_ptr<Entity> key = other.shared_from_this();
    if (self.hitCooldowns.count(key) != 0)
        return 0;
    // Set before the hit is tried, so a victim that refuses the damage still starts the cooldown
    // and isn't tried again on the next touch.
    self.hitCooldowns[key] = cooldown;
    DamageInfo info(damage, static_cast<int>(type), false, self.shared_from_this(), nullptr);
    return landHit(self, *victim, info);
}

// Calls Unit::hurt by its qualified name, which skips Monster::hurt and any override, so a
// creature's own hurt() can use this without calling itself. killed is written only when the hit
// lands, so the caller must set it beforehand.
int takeHurt(Monster& self, DamageInfo& info, bool* killed)
{
    const bool wasDead = self.dead;
    const int result = self.Unit::hurt(info);
    if (result != 1)
        return result;
    // A hit that lands on something already dead is no second kill, which keeps onDeath() to one
    // call per death.
    const bool kill = self.dead && !wasDead;
    if (killed != nullptr)
        *killed = kill;
    if (kill)
        self.onDeath(false);
    return result;
}

void playAtCentre(const Entity& self, const char* sound)
{
    if (self.level != nullptr && !self.isClientSide)
        self.level->playSound(self.getCenter(), NetEvent::NO_ORIGINATOR, sound);
}

// Uses level without a check, so callers must have tested it first.
void addBurst(Entity& self, int particleKind, int count)
{
    std::shared_ptr<Entity> burst = makeParticleNetEvent(
        sf::Vector2f(self.x, self.y), sf::Vector2f(self.width, self.height), particleKind, count, 0, false);
    self.level->addEntity(burst);
}

void showHurt(Monster& self, const DamageInfo& info, const char* hurtSound, const char* deathSound)
{
    if (self.level == nullptr || self.isClientSide)
        return;
    // The burst grows with damage up to 5, plus 10 for a death: 8 damage to a survivor gives 5
    // particles, and a killing hit of 3 gives 13.
    int count = std::clamp(info.damage, 0, 5);
    if (self.dead) {
        count += 10;
        if (deathSound != nullptr)
            self.level->playSound(self.getCenter(), NetEvent::NO_ORIGINATOR, deathSound);
    } else if (info.damage > 1 && hurtSound != nullptr) {
        // A hit of 1 damage or less makes no sound on a survivor, though it still shows its
        // particles.
        self.level->playSound(self.getCenter(), NetEvent::NO_ORIGINATOR, hurtSound);
    }
    addBurst(self, 0, count);
}

void onHitLanded(Monster& self, int particleKind, int particleCount, const char* hurtSound)
{
    if (self.dead)
        self.depth = 1;
    // Flipped before the client check, so both sides change it.
    self.hurtToggle = !self.hurtToggle;
    if (self.level == nullptr || self.isClientSide)
        return;
    addBurst(self, particleKind, particleCount);
    if (hurtSound != nullptr && hurtSound[0] != '\0')
        self.level->playSound(self.getCenter(), NetEvent::NO_ORIGINATOR, hurtSound);
}

float shakeOffset(std::int32_t shakeTimer)
{
    return shakeTimer > 0 ? 2.f * randomFloat() - 1.f : 0.f;
}

// Places the sprite by its middle so that the frame's lower edge meets the body's. With the bottom
// at 100, a frame height of 16 and a scale of 2, the centre goes to 84. The half height is a whole
// number, so an odd frame loses half a pixel.
void standOnBottom(Sprite& sprite, const Unit& body, float shiftX, float scaleY)
{
    sprite.setPosition(body.getCenterX() + shiftX,
        body.y + body.height - static_cast<float>(sprite.getFrameHeight() / 2) * scaleY);
}

void runSheet(Sprite& sprite, bool frozen, bool held)
{
    sprite.setPaused(frozen || held);
    if (!frozen)
        sprite.animate();
}

void showShaken(Monster& self, const DamageInfo& info, const char* hurtSound, const char* deathSound,
    std::int32_t& shakeTimer, std::int32_t shakeSteps, bool& hurtToggle)
{
    // On a client this call shows nothing, but the shake timer and toggle below still change.
    showHurt(self, info, hurtSound, deathSound);
    shakeTimer = shakeSteps;
    hurtToggle = !hurtToggle;
}

void stopTouching(Entity& self)
{
    self.collidesWithEntities = false;
    self.solid = false;
}

void lieDead(Entity& self)
{
    self.depth = -20;
    stopTouching(self);
}

void showLit(Sprite& sprite, bool flipped, float brightness)
{
    sprite.setFlipped(flipped);
    sprite.setColor(255, 255, 255);
    // The clamp comes before the cast because converting a float outside the byte's range is
    // undefined. A brightness of 0.5 gives 127.
    sprite.setAlpha(static_cast<std::uint8_t>(std::clamp(brightness, 0.f, 1.f) * 255.f));
}

void placeSprite(Sprite& sprite, const Unit& body, float alpha, bool sheetFacesLeft)
{
    // Mirrors when the body looks the other way from the drawing, so a sheet drawn facing left is
    // mirrored for a body facing right.
    const bool mirrored = body.facingLeft != sheetFacesLeft;
    sprite.setFlipped(mirrored);
    // Overwrites any pause set earlier; a caller with its own rule must apply it after this call.
    sprite.setPaused(body.frozen);
    sprite.setColor(255, 255, 255);
    sprite.setAlpha(static_cast<std::uint8_t>(std::clamp(alpha, 0.f, 1.f) * 255.f));
    sprite.animate();
    // The sprite takes its own draw offset off the anchor (added when mirrored).
    sprite.setPosition(body.getCenterX(), body.getCenterY());
}

Sprite* onFootSprite(const Unit& body, Sprite* stand, Sprite* walk, Sprite* jump)
{
    if (body.onGround)
        return std::fabs(body.vx) < 0.1f ? stand : walk;
    const float vy = body.vy;
    // The frame follows the vertical speed: -2 shows frame 0, -1 frame 1, 1 frame 2 and 2 frame 3.
    // jump must not be null for a body in the air, while stand and walk are merely returned.
    jump->setFrame(vy < -1.7f ? 0 : vy <= 0.f ? 1 : vy <= 1.7f ? 2 : 3);
    return jump;
}

std::uint8_t championGlowAlpha(float k, std::int64_t step, float light)
{
    // The sine is lifted to 0 to 2, so the glow pulses between 0 and twice k times light, once in
    // about 63 steps. With k at 60 and full light the peak is 120.
    const float alpha = (std::sin(0.1f * static_cast<float>(step)) + 1.f) * k * light;
    return static_cast<std::uint8_t>(std::clamp(static_cast<int>(alpha), 0, 255));
}

void drawAdded(Sprite& sprite, sf::RenderTarget& target, const sf::Color& colour, std::uint8_t alpha, int times)
{
    // The sprite's own colour and alpha are put back afterwards, so its normal drawing isn't
    // tinted by the glow.
    const sf::Color before = sprite.getColor();
    sprite.setColor(colour.r, colour.g, colour.b);
    sprite.setAlpha(alpha);
    for (int i = 0; i < times; ++i)
        sprite.draw(target, sf::RenderStates(sf::BlendAdd));
    sprite.setColor(before.r, before.g, before.b);
    sprite.setAlpha(before.a);
}

void drawChampionGlow(
    Sprite& sprite, sf::RenderTarget& target, const sf::Color& colour, float k, std::int64_t step, float light)
{
    drawAdded(sprite, target, colour, championGlowAlpha(k, step, light));
}

// With maxHp at 150 and a block of 100 the result is 50. A blockHp of 0 means no block has been
// closed and gives 0.
float hpAboveBlock(const Unit& self, float blockHp)
{
    return blockHp > 0.f ? std::max(0.f, self.maxHp - blockHp) : 0.f;
}

void closeBlock(Unit& self, float& blockHp, float added)
{
    // The old maximum must be saved before it grows. From 100 with 50 added, the block becomes 100
    // and both hp and maxHp 150, so the unit is also fully healed.
    blockHp = self.maxHp;
    self.hp = self.maxHp += added;
}

void slideOffUnitBelow(Entity& self, const Entity& other)
{
    if (!other.isUnit || other.invulnerable || !other.solid)
        return;
    // Acts only when the other's top lies lower than one pixel above this one's bottom, which
    // leaves out units beside it.
    if (other.y <= self.y + self.height - 1.f)
        return;
    // Moves away by a fifth of the distance between centres: another unit 10 pixels to the right
    // shifts this one 2 to the left. Exactly aligned centres give no push.
    self.x -= 0.2f * (other.getCenterX() - self.getCenterX());
}

// Finds the frame count from the first source that has one: the sprite itself, the loaded picture,
// then the fallback. The fallback pretends the sheet is a single row, so 8 frames of 16 by 16 make
// 128 by 16.
int fitSheet(Sprite& sprite, int fallbackFrames)
{
    if (sprite.getFrameCount() > 0)
        return sprite.getFrameCount();
    if (const ResourceManager::ImageRecord* record = ResourceManager::findImage(sprite.getFileName())) {
        const sf::Vector2u size = record->image.getSize();
        if (size.x > 0 && size.y > 0) {
            sprite.fitToSheet(size.x, size.y);
            return sprite.getFrameCount();
        }
    }
    if (fallbackFrames > 0) {
        const unsigned frameWidth = static_cast<unsigned>(std::max(sprite.getFrameWidth(), 1));
        const unsigned frameHeight = static_cast<unsigned>(std::max(sprite.getFrameHeight(), 1));
        sprite.fitToSheet(frameWidth * static_cast<unsigned>(fallbackFrames), frameHeight);
    }
    return sprite.getFrameCount();
}

FlagWriter& FlagWriter::stance(const Unit& body)
{
    return bit(body.dead).bit(body.onGround).bit(body.facingLeft);
}

FlagWriter& FlagWriter::bit(bool value)
{
    // Bits past the word's end are dropped: a kind that packs more must use the next word.
    if (next < 32 && value)
        word |= (std::uint32_t { 1 } << next);
    // Advances for false values too, so that later flags keep their places.
    ++next;
    return *this;
}

// Replaces one whole byte of the word and limits the value to 0 to 255, so 300 is stored as 255.
// It doesn't move the bit position, so the caller must choose a byte that its single bits don't
// reach.
FlagWriter& FlagWriter::byte(int index, std::int32_t value)
{
    if (index < 0 || index > 3)
        return *this;
    const unsigned shift = static_cast<unsigned>(index) * 8u;
    const std::uint32_t clamped = static_cast<std::uint32_t>(std::clamp(value, 0, 255));
    word = (word & ~(std::uint32_t { 0xFF } << shift)) | (clamped << shift);
    return *this;
}

bool takesState(Monster& copy, const EntityState& state, const char* logName, bool& logged)
{
    if (!acceptsState(copy, state, logName, logged))
        return false;
    // The first accepted state sets up the creature's numbers before the caller applies the state,
    // so the setup can't overwrite received values. A refused state leaves the flag set for the
    // next one.
    if (copy.awaitingFirstState) {
        copy.awaitingFirstState = false;
        copy.initSprites();
    }
    return true;
}

void FlagReader::stance(Unit& body)
{
    body.dead = bit();
    body.onGround = bit();
    body.facingLeft = bit();
}

bool FlagReader::bit()
{
    // The range test comes first because shifting a 32-bit word by 32 or more is undefined; bits
    // past the end read as false.
    const bool value = next < 32 && ((word >> next) & 1u) != 0;
    ++next;
    return value;
}

// Expands one bit into a counter. A counter already running keeps its value, so repeated states
// don't restart it.
void FlagReader::running(std::int32_t& counter, std::int32_t onValue)
{
    if (!bit())
        counter = 0;
    else if (counter <= 0)
        counter = onValue;
}

std::int32_t FlagReader::byte(int index) const
{
    if (index < 0 || index > 3)
        return 0;
    return static_cast<std::int32_t>((word >> (static_cast<unsigned>(index) * 8u)) & 0xFFu);
}

void walkInCredits(Unit& self)
{
    if (!self.creditsMode)
        return;
    self.vx = 1.5f;
    self.facingLeft = false;
}

// Counts both solid tiles and one-way platforms as floor, and a place outside the level as none.
bool floorAt(const Level* level, int column, int row)
{
    if (level == nullptr || column < 0 || row < 0 || column >= level->width || row >= level->height)
        return false;
    if (level->isTileSolid(column, row))
        return true;
    const Tile* tile = level->getTile(column, row);
    return tile != nullptr && tile->type == Tile::PLATFORM;
}

bool groundEndsAhead(const Unit& self)
{
    if (self.level == nullptr)
        return false;
    // Probes beneath the leading edge, 2 pixels under the feet: the 0.125 added to the row is 2 of
    // 16 pixels. With the bottom at 96 both lookups use row 6.
    const float px = self.facingLeft ? self.x : self.x + self.width;
    const float bottom = self.y + self.height;
    const bool ground
        = self.level->isTileSolid(static_cast<int>(px / 16.f), static_cast<int>(bottom / 16.f + 0.125f));
    const Tile* below = self.level->getTile(
        static_cast<int>(std::floor(px / 16.f)), static_cast<int>(std::floor((bottom + 2.f) / 16.f)));
    const bool platform = below != nullptr && (below->platform || below->type == Tile::PLATFORM);
    return !ground && !platform;
}

void stroll(Unit& self, std::int32_t& phase, std::int32_t& timer, Sprite* walkSprite)
{
    if (walkSprite)
        walkSprite->setTicksPerFrame(8);
    if (timer <= 0) {
        // Cycles through waiting, picking a side, and walking. In the first two phases vx is left
        // as it was.
        phase = (phase + 1) % 3;
        if (phase == 0) {
            timer = 70 + randomInt() % 60;
        } else if (phase == 1) {
            self.facingLeft = randomInt() % 2 != 0;
            timer = 20 + randomInt() % 10;
        } else {
            timer = 70 + randomInt() % 30;
        }
    } else {
        --timer;
    }
    if (phase != 2)
        return;
    // Set anew on each walking call, so the speed follows a turn made on the call before.
    self.vx = self.facingLeft ? -0.19f : 0.19f;
    if (self.facingLeft ? self.hitWallLeft : self.hitWallRight) {
        self.facingLeft = !self.facingLeft;
        self.vx = -self.vx;
        // Bumping into a wall shortens the walk by 30 steps. The timer may go below zero, which
        // simply starts the next phase on the next call.
        timer -= 30;
    }
    // Stops and turns at an edge so it doesn't walk off. In the air or in water there is no edge
    // to mind.
    if (self.onGround && !self.inWater && groundEndsAhead(self)) {
        self.vx = 0.f;
        self.facingLeft = !self.facingLeft;
    }
}

bool firstReport(const char* message, std::int64_t value)
{
    // Each thread that steps a level (the main thread, a hosting server's) keeps its own record.
    thread_local std::set<std::pair<std::string, std::int64_t>> reported;
    // emplace() reports whether the pair was new. The value is part of the key, so the same
    // message with another value counts as a first report again.
    return reported.emplace(message != nullptr ? message : "", value).second;
}

// The owner must already be held by a shared_ptr, so this can't be built inside the owner's
// constructor.
SheetMaker::SheetMaker(Entity& owner, int frameWidth, int frameHeight, float offsetX, float offsetY)
    : owner(std::static_pointer_cast<Entity>(owner.shared_from_this()))
    , frameWidth(frameWidth)
    , frameHeight(frameHeight)
    , offsetX(offsetX)
    , offsetY(offsetY)
{
}

std::unique_ptr<Sprite> SheetMaker::operator()(
    const std::string& file, int frames, int ticks, bool loops, int fallbackFrames) const
{
    return sized(file, frameWidth, frameHeight, frames, ticks, offsetX, offsetY, loops, fallbackFrames);
}

std::unique_ptr<Sprite> SheetMaker::sized(const std::string& file, int width, int height, int frames, int ticks,
    float spriteOffsetX, float spriteOffsetY, bool loops, int fallbackFrames, bool mask) const
{
    auto sprite = std::make_unique<Sprite>(
        file, width, height, frames, ticks, spriteOffsetX, spriteOffsetY, loops, mask, owner);
    // Each sprite made here is fitted straight away, so its frame count is set up before the
    // caller uses it.
    fitSheet(*sprite, fallbackFrames);
    return sprite;
}

} // namespace creature
