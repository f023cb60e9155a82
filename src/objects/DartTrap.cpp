/*
 * Watches the free tiles in front of a trap and shoots a dart when something moves through them.
 * The entity's box is the detection area: measure() stretches it ahead and arms the trap, shrink()
 * cuts it back to one tile and disarms it, and fire() shrinks before shooting. A one-shot trap
 * then stays disarmed, while a reloading one counts in step() and measures again. tileX and tileY
 * keep the trap's own tile, since x lies further left while an armed trap faces left. Clients
 * never fire; they follow the entity state.
 */
#include "objects/DartTrap.h"

#include "base/Log.h"
#include "base/TileOf.h"
#include "combat/Projectile.h"
#include "entity/StatusEffect.h"
#include "entity/Unit.h"
#include "level/EntityLocation.h"
#include "level/Level.h"
#include "monsters/Crawler.h"
#include "net/events/NetEvent.h"
#include "net/events/ParticleNetEvent.h"
#include "resources/gfx/Sprite.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::uint8_t NO_PLAYER = 4;
constexpr float MOVING = 0.03f;
constexpr int BEAM_SEGMENTS = 6;
constexpr float BEAM_GROWTH = 8.f / 3.f;

} // namespace

DartTrap::DartTrap(float x, float y)
    : Entity(x, EntityType::DART_TRAP, y, 16.f, 16.f)
{
    networked = true;
    alwaysLit = true;
    solid = false;
    collidesWithTiles = false;
    team = 2;
    depth = -1;
    invulnerable = true;
    tileX = tiles::tileOf(x + 8.f);
    tileY = tiles::tileOf(y + 8.f);
}

DartTrap::~DartTrap() = default;

void DartTrap::setLevel(Level* newLevel)
{
    Entity::setLevel(newLevel);
    if (newLevel != nullptr) {
        trapSprite = std::make_unique<Sprite>("traps/arrow_trap.png", 16, 16, 4, 0, 0.f, 0.f, false, false);
        reloadSprite = std::make_unique<Sprite>(
            "traps/reloading_arrow_trap.png", 16, 16, RELOAD_FRAMES, RELOAD_TICKS, 0.f, 0.f, false, false);
        dartSprite = std::make_unique<Sprite>("projectiles/dart.png", 16, 16, -1, 0, 0.f, 0.f, false, false);
        trapSprite->setOrigin(0.f, 0.f);
        reloadSprite->setOrigin(0.f, 0.f);
        dartSprite->setOrigin(8.f, 8.f);
        // The reload count starts full, so a reloading trap doesn't begin with a wait.
        reloadSteps = RELOAD_FRAMES * RELOAD_TICKS;
        measure();
    } else if (!disarmed) {
        // measure() ignores an armed trap, so it is disarmed on leaving and the next level is
        // measured afresh.
        shrink();
    }
    tileClaimed = false;
}

void DartTrap::shrink()
{
    width = 16.f;
    x = 16.f * static_cast<float>(tileX);
    disarmed = true;
}

// Faces away from a solid tile on the right, then counts free tiles ahead up to the first solid
// one. At tileX 10, facing left with three free tiles, count is 4, x is 160 - 48 = 112 and width
// is 64, so the box still ends at the trap's right edge, 176.
void DartTrap::measure()
{
    if (!disarmed)
        return;
    int count = 1;
    if (level != nullptr) {
        facingLeft = level->isTileSolid(tileX + 1, tileY);
        const int d = facingLeft ? -1 : 1;
        for (int i = 1; i <= MAX_REACH_TILES && !level->isTileSolid(tileX + d * i, tileY); ++i)
            ++count;
    }
    x = 16.f * static_cast<float>(tileX);
    if (facingLeft)
        x -= 16.f * static_cast<float>(count - 1);
    width = 16.f * static_cast<float>(count);
    disarmed = false;
}

void DartTrap::revealSurroundings()
{
    if (level == nullptr || level->isHardMode())
        return;
    Level::RevealEvent event;
    event.kind = Level::RevealEvent::BLOCK;
    event.x = tileX;
    event.y = tileY;
    level->revealEvents.push_back(event);
}

// Reloading has two phases: reloadTimer first counts the wait, then reloadSteps runs the
// animation.
void DartTrap::advanceReload()
{
    if (reloadTimer < RELOAD_STEPS) {
        ++reloadTimer;
        return;
    }
    ++reloadSteps;
    // At the full count the division gives RELOAD_FRAMES, one past the last frame, hence the min.
    if (reloadSprite)
        reloadSprite->setFrame(std::min(reloadSteps / RELOAD_TICKS, RELOAD_FRAMES - 1));
    // A client's copy gets its new box from the entity state instead.
    if (reloadFinished() && !isClientSide)
        measure();
}

void DartTrap::step()
{
    if (!disarmed)
        revealSurroundings();
    if (canReload) {
        if (!tileClaimed && level != nullptr) {
            // A breakable tile in the trap's place gives way; the trap itself then blocks like a wall.
            level->explodeTiles(tileX, tileY, tileX, tileY);
            level->setTileSolid(tileX, tileY, true, true);
            // Claimed once per level; setLevel() clears the flag.
            tileClaimed = true;
        }
        if (!reloadFinished())
            advanceReload();
        return;
    }
    // A one-shot trap lives inside a solid tile and breaks when that tile is gone.
    if (level != nullptr && !level->isTileSolid(tileX, tileY))
        breakTrap();
}

void DartTrap::interpolate()
{
    if (dead) {
        collidesWithEntities = false;
        return;
    }
    if (!disarmed)
        revealSurroundings();
    // A copy counts the reload itself, so the animation runs on between states.
    if (canReload && !reloadFinished())
        advanceReload();
}

bool DartTrap::inBeam(const Entity& other) const
{
    const float start = facingLeft ? x + width - 16.f : x + 16.f;
    const float end = facingLeft ? x : x + width;
    const float left = std::min(start, end);
    const float length = std::fabs(end - start);
    // A trap with no free tile ahead has a beam of length 0 and sees nothing.
    if (length <= 0.f)
        return false;
    const float segment = length / static_cast<float>(BEAM_SEGMENTS);
    const float centreY = y + height / 2.f;
    // The beam is a widening cone of six boxes. Over five free tiles each is 80 / 6 = 13.3 pixels
    // long; the first has no height and is just the centre line, and the last reaches 6.7 pixels
    // above and below it.
    for (int i = 0; i < BEAM_SEGMENTS; ++i) {
        // Counted from the trap: facing left the first segment is the rightmost one.
        const int slot = facingLeft ? BEAM_SEGMENTS - 1 - i : i;
        const float segLeft = left + segment * static_cast<float>(slot);
        const float half = static_cast<float>(i) * BEAM_GROWTH / 2.f;
        if (other.x <= segLeft + segment && other.x + other.width >= segLeft && other.y <= centreY + half
            && other.y + other.height >= centreY - half)
            return true;
    }
    return false;
}

void DartTrap::doCollision(const std::shared_ptr<Entity>& other)
{
    if (!other)
        return;
    // Monsters are seen only in the light; players are seen anywhere.
    if (other->isMonster && other->brightness <= 0.01f)
        return;
    // A reloading trap keeps colliding while disarmed, so this test is what stops it from firing
    // early.
    if (disarmed)
        return;
    if (std::fabs(other->vx) <= MOVING && std::fabs(other->vy) <= MOVING)
        return;
    if (other->type == EntityType::LURKER)
        return;
    if (!inBeam(*other))
        return;
    // A crawler crawling along a wall, floor or ceiling is not seen; one that falls or tumbles is.
    if (other->type == EntityType::CRAWLER) {
        if (const auto* crawler = dynamic_cast<const Crawler*>(other.get()); crawler != nullptr && crawler->clinging)
            return;
    }
    // The type is tested first because the cast to Unit is unchecked.
    if (other->type == EntityType::PLAYER && static_cast<const Unit&>(*other).hasStatusEffect(STATUS_STEALTH))
        return;
    // The target has to be wholly outside the trap's own tile: facing right from x = 160,
    // something at 175 is ignored and at 176 it counts.
    if (facingLeft ? other->x + other->width > x + width - 16.f : other->x < x + 16.f)
        return;
    if (isClientSide)
        return;
    LOG(L_GAME) << other->getName() << " triggers a Dart Trap!";
    fire();
}

void DartTrap::fire()
{
    // Shrinking first puts x back on the trap's own tile, which the dart's start is reckoned from.
    // For tile 10 facing left, x goes from 112 to 160 and the dart starts at 158.
    if (!disarmed)
        shrink();
    if (level == nullptr)
        return;
    if (!isClientSide) {
        std::shared_ptr<Entity> sound = makeSoundNetEvent("misc/trap_trigger.wav", getCenter(), NO_PLAYER);
        level->addEntity(sound);
    }
    const float dartX = facingLeft ? x - 2.f : x + 16.f;
    const float dartVx = facingLeft ? -DART_SPEED : DART_SPEED;
    const float dartY = canReload ? y + 3.f : y + 16.f / 2.f - 2.f;
    auto dart = std::make_shared<Projectile>(dartX, dartY, dartVx, 0.f, Projectile::ARROW_TRAP, 2, DART_DAMAGE,
        static_cast<int>(DamageType::PHYSICAL), nullptr, Projectile::DEFAULT_TARGET_RANGE, nullptr, nullptr);
    if (isServerSide)
        dart->sendStateOnce = true;
    std::shared_ptr<Entity> added = dart;
    level->addEntity(added);
    if (canReload) {
        // Clearing both counters starts the wait and then the animation from the beginning.
        reloadTimer = 0;
        reloadSteps = 0;
        if (reloadSprite)
            reloadSprite->resetAnimation();
    } else {
        // A one-shot trap is spent, so it needs no more contacts; step() still watches its tile.
        collidesWithEntities = false;
    }
}

void DartTrap::breakTrap()
{
    // Keeps the particles from being made twice.
    if (dead)
        return;
    dead = true;
    if (level == nullptr || isClientSide)
        return;
    std::shared_ptr<Entity> dust = makeParticleNetEvent(sf::Vector2f(x, y), sf::Vector2f(width, height), 2, 20, 0, false);
    level->addEntity(dust);
    std::shared_ptr<Entity> chips = makeParticleNetEvent(sf::Vector2f(x, y), sf::Vector2f(width, height), 3, 5, 0, false);
    level->addEntity(chips);
}

void DartTrap::draw(sf::RenderTarget& target)
{
    const float tileLeft = facingLeft ? x + width - 16.f : x;
    if (!canReload) {
        if (!trapSprite)
            return;
        // Frames 0 and 1 are armed facing right and left, 2 and 3 the same disarmed.
        trapSprite->setFrame(2 * (disarmed ? 1 : 0) + (facingLeft ? 1 : 0));
        trapSprite->setPosition(tileLeft, y);
        trapSprite->draw(target);
        return;
    }
    if (!reloadSprite)
        return;
    const int frame = reloadFinished() ? RELOAD_FRAMES - 1 : std::min(reloadSteps / RELOAD_TICKS, RELOAD_FRAMES - 1);
    // Over frames 4 to 8 the new dart rises from y + 15 to y + 3, the height fire() shoots from,
    // while the sine moves it about 2.9 pixels out, 5 at the middle frame, and back.
    if (frame >= 4 && frame <= 8 && dartSprite) {
        const int b = frame - 4;
        const float s = std::sin(0.47123894f * static_cast<float>(b) + 0.62831855f);
        dartSprite->setFlipped(facingLeft);
        const float dartX = facingLeft ? x + width - 16.f + 9.f - 5.f * s : x + width - 9.f + 5.f * s;
        dartSprite->setPosition(dartX, y + 15.f - 3.f * static_cast<float>(b));
        dartSprite->draw(target);
    }
    reloadSprite->setFlipped(facingLeft);
    reloadSprite->setFrame(frame);
    reloadSprite->setPosition(facingLeft ? x + width : x, y);
    reloadSprite->draw(target);
}

EntityState& DartTrap::getEntityState()
{
    // Sends the tile's corner, not x, which is shifted when an armed trap faces left. With tile 10
    // and width 64 the copy gets 160 and subtracts 48 to reach 112 again.
    entityState.x = 16.f * static_cast<float>(tileX);
    entityState.y = 16.f * static_cast<float>(tileY);
    entityState.dx = width;
    entityState.flags = (facingLeft ? 1u : 0u) | (disarmed ? 2u : 0u) | (canReload ? 4u : 0u)
        | (reloadFinished() ? 8u : 0u) | (reloadTimer < RELOAD_STEPS ? 16u : 0u);
    // Each tile coordinate takes 16 bits: tile 10, 3 is sent as 0x000A0003. The int16 casts on
    // arrival bring negative tiles back.
    entityState.flags2 = (static_cast<std::uint32_t>(tileX & 0xffff) << 16) | static_cast<std::uint32_t>(tileY & 0xffff);
    return entityState;
}

void DartTrap::setEntityState(const EntityState& state)
{
    if (!acceptsReceivedPlace(state, "DartTrap::setEntityState"))
        return;
    x = state.x;
    y = state.y;
    // The box never reaches past the trap's tile and its five tiles in front.
    const float maxWidth = 16.f * static_cast<float>(MAX_REACH_TILES + 1);
    // The finite test has to come first, since clamp would pass a NaN through.
    width = std::isfinite(state.dx) ? std::clamp(state.dx, 16.f, maxWidth) : 16.f;
    facingLeft = (state.flags & 1u) != 0;
    disarmed = (state.flags & 2u) != 0;
    canReload = (state.flags & 4u) != 0;
    collidesWithEntities = !(disarmed && !canReload);
    // An unfinished reload in the state restarts the copy's only if the copy thought it was
    // finished; otherwise its own count runs on undisturbed.
    if ((state.flags & 8u) == 0 && reloadFinished()) {
        reloadSteps = 0;
        if (reloadSprite)
            reloadSprite->resetAnimation();
    } else if ((state.flags & 8u) != 0) {
        reloadSteps = RELOAD_FRAMES * RELOAD_TICKS;
    }
    // Only whether the wait is still running is sent, so the copy's timer is set to either end.
    reloadTimer = (state.flags & 16u) != 0 ? 0 : RELOAD_STEPS;
    if (disarmed)
        width = height;
    else if (facingLeft)
        x -= width - 16.f;
    tileX = static_cast<std::int16_t>(state.flags2 >> 16);
    tileY = static_cast<std::int16_t>(state.flags2 & 0xffffu);
    awaitingFirstState = false;
}

void DartTrap::save(EntityLocation& location)
{
    Entity::save(location);
    location.variables.emplace_back("canReload", canReload);
}

void DartTrap::load(const EntityLocation& location)
{
    // Without this entry the trap keeps its current mode; of two entries the later wins.
    for (const EntityVariable& variable : location.variables) {
        if (variable.name == "canReload")
            canReload = variable.getBool();
    }
}

std::string DartTrap::editorMod()
{
    canReload = !canReload;
    return std::string("DartTrap::editorMod") + ": set canReload=" + (canReload ? "1" : "0");
}
