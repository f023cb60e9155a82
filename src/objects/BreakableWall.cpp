/*
 * Lays a damageable unit over a solid wall tile and removes that tile when the unit breaks.
 * Contacts in the first steps fill linkedWalls in both directions; later hurt() filters the hits
 * and hands a lethal one to kill(), which explodes the tile and passes the break on to the linked
 * walls. Explosions arrive through onTilesExploded() and end in the same kill(). Linked walls own
 * each other through shared pointers, so the links must be cut when a wall leaves its level.
 */
#include "objects/BreakableWall.h"

#include "base/Log.h"
#include "base/Random.h"
#include "level/Level.h"
#include "net/events/ParticleNetEvent.h"
#include "resources/gfx/Sprite.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace {

constexpr std::int32_t MONSTER_TEAM = 1;
// A monsters' projectile stops counting once the wall has lost more than this.
constexpr float MONSTER_HIT_LIMIT = 8.f;
constexpr std::int32_t SHAKE_STEPS = 15;
constexpr int DEBRIS_KIND = 2;
constexpr int DEBRIS_PARTICLES = 10;

bool onMonsterTeam(const std::shared_ptr<Entity>& entity)
{
    return entity && entity->team == MONSTER_TEAM;
}

} // namespace

BreakableWall::BreakableWall(float x, float y, bool align)
    : Unit(x, EntityType::BREAKABLE_WALL, y, 16.2f, 16.2f)
{
    if (align)
        alignToTile();
    hp = maxHp = 14.f;
    solid = false;
    collidesWithTiles = false;
    targetable = false;
    inanimate = true;
    depth = -17;
}

BreakableWall::~BreakableWall() = default;

// A corner at 37 goes to 31.9, and with a size of 16.2 the body ends at 48.1. Meant for a body not
// yet aligned: a second call would take 31.9 to 15.9, one tile further left.
void BreakableWall::alignToTile()
{
    x = x - std::fmod(x, 16.f) - 0.1f;
    y = y - std::fmod(y, 16.f) - 0.1f;
}

void BreakableWall::setLevel(Level* newLevel)
{
    if (newLevel == nullptr) {
        // This reference keeps the wall alive while its neighbours drop theirs. The loop changes
        // only the neighbours' sets, as a wall never links to itself.
        const std::shared_ptr<BreakableWall> self = std::static_pointer_cast<BreakableWall>(shared_from_this());
        for (const std::shared_ptr<BreakableWall>& wall : linkedWalls) {
            if (wall)
                wall->linkedWalls.erase(self);
        }
        linkedWalls.clear();
    }
    Unit::setLevel(newLevel);
    if (newLevel != nullptr) {
        const std::weak_ptr<SpriteEntityInterface> owner = std::static_pointer_cast<Entity>(shared_from_this());
        sprite = std::make_unique<Sprite>(
            "doodads/breakable_wall.png", 16, 16, -1, 5, 0.f, 0.f, false, false, owner);
        // The origin is the centre of the image, so quarter turns stay on the tile; placeSprite()
        // adds the same 8 pixels.
        sprite->setOrigin(8.f, 8.f);
        sprite->setRotation(90.f * static_cast<float>(randomInt() % 4));
    }
}

// Also counts down the shake, so it has to run once per step, from step() or interpolate().
void BreakableWall::placeSprite()
{
    float jitter = 0.f;
    if (shakeTimer > 0) {
        --shakeTimer;
        jitter = 2.f * randomFloat() - 1.f;
    }
    if (sprite)
        sprite->setPosition(x + 8.f + jitter, y + 8.f);
}

void BreakableWall::step()
{
    ++stepCount;
    Unit::step();
    placeSprite();
}

void BreakableWall::interpolate()
{
    ++stepCount;
    placeSprite();
}

EntityState& BreakableWall::getEntityState()
{
    EntityState& state = Unit::getEntityState();
    // Clients get the wall's place and its hurt toggle, nothing more: its hit points and its (still) body stay the
    // server's own, and the breaking reaches them as tile changes and the wall's removal.
    state.dx = 0.f;
    state.dy = 0.f;
    state.hp = maxHp;
    state.flags = hurtToggle ? 1u : 0u;
    return state;
}

void BreakableWall::setEntityState(const EntityState& state)
{
    if (!acceptsReceivedPlace(state, "BreakableWall::setEntityState"))
        return;
    x = state.x;
    y = state.y;
    hurtToggle = (state.flags & 1u) != 0;
}

void BreakableWall::draw(sf::RenderTarget& target)
{
    if (!sprite)
        return;
    // The wave repeats about every 113 steps. Step 18 gives 255 * sin(1), about 214, and the whole
    // negative half stays at 50, so the overlay never fades out.
    const float pulse = std::max(255.f * std::sin(static_cast<float>(stepCount) / 18.f), 50.f);
    sprite->setAlpha(static_cast<std::uint8_t>(std::clamp(static_cast<int>(pulse), 0, 255)));
    sprite->draw(target);
    sprite->draw(target);
}

void BreakableWall::doCollision(const std::shared_ptr<Entity>& other)
{
    if (stepCount > 1 || !other || other->type != EntityType::BREAKABLE_WALL || other.get() == this)
        return;
    const auto wall = std::dynamic_pointer_cast<BreakableWall>(other);
    if (!wall)
        return;
    // Rounding absorbs small float errors in the centres. The check is needed because the bodies
    // of diagonal neighbours overlap at their corners too, and those must not link.
    const bool sameRow = std::lround(getCenterY()) == std::lround(wall->getCenterY());
    const bool sameColumn = std::lround(getCenterX()) == std::lround(wall->getCenterX());
    if (!sameRow && !sameColumn)
        return;
    linkedWalls.insert(wall);
    wall->linkedWalls.insert(std::static_pointer_cast<BreakableWall>(shared_from_this()));
}

int BreakableWall::hurt(DamageInfo& info)
{
    if (dead)
        return 0;
    // With 14 hit points, a wall at 6 has lost exactly 8 and still takes the hit; at 5 it is
    // refused.
    if ((onMonsterTeam(info.source) || onMonsterTeam(info.instigator)) && std::fabs(maxHp - hp) > MONSTER_HIT_LIMIT)
        return 0;
    if (info.type != DamageType::PHYSICAL && info.type != DamageType::PURE)
        return 0;
    // Looks at the source alone, so a monster's projectile gets past this line and is limited by
    // the team check above.
    if (info.source && (info.source->isMonster || info.source->type == EntityType::BOULDER))
        return 0;
    const int result = Unit::hurt(info);
    // Only a result of 1 counts as a hit; anything else returns before the shake, the debris and
    // the toggle.
    if (result != 1) {
        std::ostringstream hit;
        DamageInfo::toString(hit, info);
        LOG(L_DEBUG) << "BreakableWall::hurt"
                     << ": " << hit.str() << " was not hurt from attack.";
        return result;
    }
    shakeTimer = SHAKE_STEPS;
    if (dead)
        kill(DEBRIS_PARTICLES);
    if (!isClientSide && level != nullptr) {
        std::shared_ptr<Entity> debris = makeParticleNetEvent(
            sf::Vector2f(x, y), sf::Vector2f(width, height), DEBRIS_KIND, DEBRIS_PARTICLES, 0, false);
        if (debris)
            level->addEntity(debris);
    }
    // Flipped rather than set, so each hit that lands changes the bit sent to clients.
    hurtToggle = !hurtToggle;
    return result;
}

void BreakableWall::kill(int particleCount)
{
    // Tests killed and not dead, because hurt() gets here with dead already set and the tile still
    // has to go.
    if (killed)
        return;
    // Marked first, so that the explosion below finds this wall already killed when it reaches it.
    dead = true;
    killed = true;
    if (level == nullptr) {
        LOG(L_ERROR) << "BreakableWall::kill"
                     << " level is nullptr, cannot destroy tiles.";
        return;
    }
    // Uses the centre because the corner lies 0.1 pixels inside the neighbouring tile: a body at
    // 31.9 has its centre at 40, which is tile 2, while its corner is in tile 1.
    const int tileX = static_cast<int>(std::floor(getCenterX() / 16.f));
    const int tileY = static_cast<int>(std::floor(getCenterY() / 16.f));
    level->explodeTiles(tileX, tileY, tileX, tileY);
    if (!isClientSide && particleCount > 0) {
        std::shared_ptr<Entity> debris = makeParticleNetEvent(
            sf::Vector2f(x, y), sf::Vector2f(width, height), DEBRIS_KIND, particleCount, 0, false);
        if (debris)
            level->addEntity(debris);
    }
    // A copy: a linked wall's kill may change the sets.
    const std::vector<std::shared_ptr<BreakableWall>> linked(linkedWalls.begin(), linkedWalls.end());
    // Each linked wall does the same for its own links, so the break runs along the whole chain.
    // Walls already dead are skipped, which ends the recursion.
    for (const auto& wall : linked) {
        if (wall && !wall->dead)
            wall->kill(DEBRIS_PARTICLES);
    }
}

void BreakableWall::onTilesExploded(int, int y0, int, int)
{
    // A centre at y 40 breaks when the first exploded row is 2, since 40 is at least 32, but not
    // when it is 3.
    if (getCenterY() >= 16.f * static_cast<float>(y0) && !dead)
        kill(0);
}
