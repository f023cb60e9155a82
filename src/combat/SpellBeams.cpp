#include "combat/SpellEntity.h"
#include "combat/SpellHelpers.h"

// Beams: the rays (Lightbeam, LightningbeamInstant, Lightningbeam) cast from an origin at an angle and cut by
// the first blocking tile or solid entity, the MechBeam that reaches to the next wall and the Super Laser column
// that reaches to the floor. The rays deal their damage here; their contact rule only records whom they touch.

#include "base/Geometry.h"
#include "base/Random.h"
#include "combat/SpecialEffect.h"
#include "entity/DamageInfo.h"
#include "entity/StatusEffect.h"
#include "entity/SweptCollision.h"
#include "entity/Unit.h"
#include "level/Level.h"
#include "resources/ResourceManager.h"
#include "resources/audio/ESound.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

using spellrules::tileOf;

constexpr float TILE = 16.f;
// Held as a string: a spell retries its loop each step while the sound cannot play, and a name made from
// a literal would be an allocation every time.
const std::string ARC_LOOP = "misc/electric_arc_loop.wav";

// Where the segment from a to b first enters the box, as a distance from a along the segment; false when it
// misses. A segment that starts inside the box enters it at a (distance 0). Unlike the swept helpers' ray test
// this one takes axis-parallel segments: a horizontal beam meets walls too.
bool segmentEntry(sf::Vector2f a, sf::Vector2f b, float left, float top, float right, float bottom, float& distance)
{
    const sf::Vector2f d = b - a;
    const float length = vectorLength(d);
    if (length <= 0.f) {
        if (a.x < left || a.x > right || a.y < top || a.y > bottom)
            return false;
        distance = 0.f;
        return true;
    }
    float enter = 0.f;
    float leave = length;
    const float axes[2][4] = { { a.x, d.x / length, left, right }, { a.y, d.y / length, top, bottom } };
    for (const auto& axis : axes) {
        const float start = axis[0];
        const float dir = axis[1];
        if (dir == 0.f) {
            if (start < axis[2] || start > axis[3])
                return false;
            continue;
        }
        float t1 = (axis[2] - start) / dir;
        float t2 = (axis[3] - start) / dir;
        if (t1 > t2)
            std::swap(t1, t2);
        enter = std::max(enter, t1);
        leave = std::min(leave, t2);
        if (enter > leave)
            return false;
    }
    distance = enter;
    return true;
}

// The entity's hit box: its alternate box when enabled.
void hitBoxOf(const Entity& e, float& left, float& top, float& right, float& bottom)
{
    if (e.altHitboxEnabled) {
        left = e.x + e.collisionBox.offsetX;
        top = e.y + e.collisionBox.offsetY;
        right = left + e.collisionBox.width;
        bottom = top + e.collisionBox.height;
    } else {
        left = e.x;
        top = e.y;
        right = e.x + e.width;
        bottom = e.y + e.height;
    }
}

bool segmentEntersEntity(sf::Vector2f a, sf::Vector2f b, const Entity& e, float& distance)
{
    float left = 0.f, top = 0.f, right = 0.f, bottom = 0.f;
    hitBoxOf(e, left, top, right, bottom);
    return segmentEntry(a, b, left, top, right, bottom, distance);
}

} // namespace

void SpellEntity::stepBeam(int damageType)
{
    beamAngle += phase;
    const sf::Vector2f origin(originX, originY);
    const sf::Vector2f farEnd = origin + rotateVector(sf::Vector2f(beamLength, 0.f), beamAngle);

    const int originColumn = tileOf(originX);
    const int originRow = tileOf(originY);
    if (level != nullptr
        && (originColumn < 0 || originRow < 0 || originColumn >= level->width || originRow >= level->height)) {
        x = originX;
        y = originY;
        width = 1.f;
        height = 1.f;
    }

    // Walked straight into the beam's own list, which keeps its storage from step to step.
    beamCells.clear();
    walkBresenhamLine(originRow, originColumn, tileOf(farEnd.y), tileOf(farEnd.x), false, [this](sf::Vector2i cell) {
        beamCells.emplace_back(cell.x, cell.y);
        return true;
    });

    // Candidate cells: the line past its first cell and the four neighbours of each, nearest the origin's cell
    // first (Manhattan distance).
    sf::Vector2f end = farEnd;
    bool blocked = false;
    if (level != nullptr) {
        // Kept between steps so that a beam's search allocates nothing once it has run. Cells of equal distance may
        // be tried in any order, so sorting the whole (distance, cell) tuple both orders them and puts the
        // duplicates side by side.
        thread_local std::vector<std::pair<int, std::pair<int, int>>> candidates;
        candidates.clear();
        static constexpr int OFFSETS[5][2] = { { 0, 0 }, { 0, 1 }, { 0, -1 }, { 1, 0 }, { -1, 0 } };
        for (std::size_t i = 1; i < beamCells.size(); ++i) {
            for (const auto& offset : OFFSETS) {
                const std::pair<int, int> cell(beamCells[i].first + offset[0], beamCells[i].second + offset[1]);
                const int distance = std::abs(cell.first - originRow) + std::abs(cell.second - originColumn);
                candidates.emplace_back(distance, cell);
            }
        }
        std::sort(candidates.begin(), candidates.end());
        candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
        for (const auto& candidate : candidates) {
            const int row = candidate.second.first;
            const int column = candidate.second.second;
            if (!level->isTileSolid(column, row))
                continue;
            float distance = 0.f;
            const float left = TILE * static_cast<float>(column);
            const float top = TILE * static_cast<float>(row);
            if (segmentEntry(origin, farEnd, left, top, left + TILE, top + TILE, distance)) {
                end = origin + normalized(farEnd - origin) * distance;
                blocked = true;
                break;
            }
        }
    }
    beamEndX = end.x;
    beamEndY = end.y;
    x = std::min(originX, end.x);
    y = std::min(originY, end.y);
    width = std::fabs(end.x - originX);
    height = std::fabs(end.y - originY);

    // The nearest solid entity on the ray cuts it; a unit among them that the ray touched is struck.
    std::vector<std::shared_ptr<Entity>> strikes;
    std::shared_ptr<Entity> blocker;
    float blockerDistance = 0.f;
    for (const std::shared_ptr<Entity>& entity : blockingEntities) {
        float distance = 0.f;
        if (!entity || !entity->solid || !segmentEntersEntity(origin, end, *entity, distance))
            continue;
        if (!blocker || distance < blockerDistance) {
            blocker = entity;
            blockerDistance = distance;
        }
    }
    if (blocker) {
        if (blocker->isUnit && hitEntities.count(blocker) != 0)
            strikes.push_back(blocker);
        end = origin + rotateVector(sf::Vector2f(blockerDistance, 0.f), beamAngle);
        beamEndX = end.x;
        beamEndY = end.y;
        blocked = true;
    }

    if (beamWidth < 0.9f) {
        hitEntities.clear();
        blockingEntities.clear();
    } else {
        const float reach = vectorLength(end - origin);
        for (const std::shared_ptr<Entity>& entity : hitEntities) {
            float distance = 0.f;
            if (entity && !entity->solid && segmentEntersEntity(origin, end, *entity, distance) && distance <= reach)
                strikes.push_back(entity);
        }
        hitEntities.clear();
        blockingEntities.clear();
        for (const std::shared_ptr<Entity>& entity : strikes) {
            if (auto unit = std::dynamic_pointer_cast<Unit>(entity))
                beamStrike(unit, damageType);
        }
    }

    if (blocked && level != nullptr)
        level->addParticle(end.x, end.y, (randomInt() & 1) != 0 ? 2 : 29, 0, false);
}

void SpellEntity::beamStrike(const std::shared_ptr<Unit>& unit, int damageType)
{
    if (!unit || hitCooldowns.count(unit) != 0)
        return;
    const int damage = rollDamage();
    // The first part is a random share of the damage, the electric rest makes up the whole.
    const int first = damage > 0 ? randomInt() % (damage + 1) : 0;
    const int second = damage - first;
    const std::shared_ptr<Entity> self = shared_from_this();

    DamageInfo firstHit(first, damageType, false, self, caster);
    const int firstResult = unit->hurtOrPredict(firstHit, isClientCopy());
    if (firstResult == 1)
        unit->inflictStatusEffect(STATUS_BURNING, 600, 0.015f, nullptr);
    if (firstResult == 1 || firstResult == 2)
        hitCooldowns[unit] = 5;

    DamageInfo secondHit(second, static_cast<int>(DamageType::ELECTRIC), false, self, caster);
    const int secondResult = unit->hurtOrPredict(secondHit, isClientCopy());
    if (secondResult == 1 || secondResult == 2)
        hitCooldowns[unit] = 5;
}

void SpellEntity::stepLightningbeam()
{
    beamWidth = 1.f;
    stepBeam(static_cast<int>(DamageType::ELECTRIC));

    const sf::Vector2f centre = getCenter();
    if (loopSound3) {
        spellrules::moveSound(*loopSound3, centre);
    } else if (!isServerSide) {
        loopSound3 = ResourceManager::playSound(ARC_LOOP, true, centre.x, centre.y, true);
    }

    if (attachedEffect) {
        attachedEffect->x = originX;
        attachedEffect->y = originY;
        attachedEffect->endX = beamEndX;
        attachedEffect->endY = beamEndY;
    } else if (!isServerSide && level != nullptr) {
        auto effect = std::make_shared<SpecialEffect>(originX, originY, SpecialEffect::ARC, beamEndX, beamEndY);
        effect->thin = false;
        effect->doubleBolt = true;
        effect->maxDeviation = 3.f;
        std::shared_ptr<Entity> added = effect;
        level->addEntity(added);
        attachedEffect = effect;
    }
}

void SpellEntity::stepMechBeam()
{
    if (isClientCopy())
        return;
    if (ticks == 0 && level != nullptr) {
        // Tiles in the facing direction up to and including the first solid one, or to the level's edge.
        const int step = facingLeft ? -1 : 1;
        const int row = tileOf(getCenterY());
        int column = tileOf(getCenterX());
        int count = 1;
        while (!level->isTileSolid(column, row)) {
            const int next = column + step;
            if (next < 0 || next >= level->width)
                break;
            column = next;
            ++count;
        }
        width += TILE * static_cast<float>(count);
        if (facingLeft)
            x -= TILE * static_cast<float>(count);
    }
    if (timer == 0)
        dead = true;
}

void SpellEntity::stepSuperLaser()
{
    if (level != nullptr) {
        const int column = tileOf(getCenterX());
        int row = tileOf(y);
        while (row < level->height && !level->isTileSolid(column, row))
            ++row;
        height = TILE * static_cast<float>(row) - y;
    }
    const float start = timerStart != 0 ? static_cast<float>(timerStart) : 1.f;
    const float swell
        = std::max(static_cast<float>(std::sin(static_cast<float>(timer) / start * 3.14159265358979f)) * 32.f, 1.f);
    const float centreX = getCenterX();
    width = swell;
    x = centreX - swell / 2.f;
    vx = 0.f;
    vy = 0.f;
    if (timer == 0 && !isClientCopy() && !dead)
        kill();
}
