// The necromancer's step on the authority: waking, its decisions, walking, the teleport flights, summoning its
// skeletons and the bone cloud; and the client copy's step.

#include "bosses/BossNecromancer.h"

#include "base/Log.h"
#include "base/Random.h"
#include "base/TileOf.h"
#include "bosses/BossKit.h"
#include "level/Level.h"
#include "level/Tile.h"
#include "monsters/SummonedBones.h"
#include "resources/gfx/Sprite.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <numbers>

namespace {

constexpr const char* HECKLE_SOUND = "enemy/act3/necromancer_heckle.wav";
constexpr const char* SUMMON_SOUND = "enemy/act3/necromancer_summon.wav";
constexpr const char* TAUNT_SOUND = "enemy/act3/necromancer_taunt.wav";
constexpr int TILE = 16;
// The four neighbours of a cell searched for a place to stand, as (column, row) steps.
constexpr int NEIGHBOURS[4][2] = { { 0, -1 }, { -1, 0 }, { 1, 0 }, { 0, 1 } };

using tiles::tileOf;

// Shuffles with the game's generator, so that a floor plays the same from its seed.
template <class T> void shuffle(std::vector<T>& items)
{
    for (std::size_t i = items.size(); i > 1; --i)
        std::swap(items[i - 1], items[static_cast<std::size_t>(randomUniformIndex(static_cast<int>(i)))]);
}

// Walks the free cells of the level's grid round a start cell, each once and nearest steps first, through the cells
// for which inReach(column, row) holds; reached(column, row) is called on every cell the walk enters.
template <class InReach, class Reached>
void walkFreeCells(const Level& level, int startColumn, int startRow, InReach inReach, Reached reached)
{
    const int columns = level.width;
    const int rows = level.height;
    std::vector<bool> visited(static_cast<std::size_t>(columns * rows), false);
    std::deque<std::pair<int, int>> open;
    auto visit = [&](int column, int row) {
        if (column < 0 || row < 0 || column >= columns || row >= rows)
            return;
        const std::size_t index = static_cast<std::size_t>(row * columns + column);
        if (visited[index] || level.isTileSolid(column, row) || !inReach(column, row))
            return;
        visited[index] = true;
        open.emplace_back(column, row);
        reached(column, row);
    };
    visit(startColumn, startRow);
    while (!open.empty()) {
        const auto [column, row] = open.front();
        open.pop_front();
        for (const auto& step : NEIGHBOURS)
            visit(column + step[0], row + step[1]);
    }
}

} // namespace

// ---- Cells ----

bool BossNecromancer::isOpenCell(int column, int row) const
{
    if (level == nullptr || column < 0 || row < 0 || column >= level->width || row >= level->height)
        return false;
    const Tile* tile = level->getTile(column, row);
    return !level->isTileSolid(column, row) && (tile == nullptr || tile->type != Tile::PLATFORM);
}

bool BossNecromancer::isFooting(int column, int row) const
{
    if (level == nullptr)
        return false;
    if (level->isTileSolid(column, row))
        return true;
    const Tile* tile = level->getTile(column, row);
    return tile != nullptr && tile->type == Tile::PLATFORM;
}

void BossNecromancer::aim(sf::Vector2f& direction, float& distance) const
{
    if (!target) {
        direction = sf::Vector2f(0.f, -1.f);
        distance = std::numeric_limits<float>::max();
        return;
    }
    const sf::Vector2f d = target->getCenter() - getCenter();
    distance = std::hypot(d.x, d.y);
    direction = distance < 1e-9f ? d : d / distance;
}

// ---- The step ----

void BossNecromancer::step()
{
    ++tickCounter;
    collidesWithEntities = !dead && !teleporting;
    collidesWithTiles = dead || !(teleporting || levitating);
    if (!dead) {
        boss::revealAround(*this);
        runAI();
    } else if (revivalsLeft > 0 && reviveTimer > 0) {
        --reviveTimer;
        if (reviveTimer == 0)
            revive();
    }
    if (onGround)
        vx *= 0.9f;
    if (levitating) {
        if (hitCeiling)
            homeHeight = y + 1.f;
        const float d = homeHeight - y;
        if (d < -1.f)
            vy -= 0.1f;
        else if (d > 1.f)
            vy += 0.1f;
        if (std::fabs(d) < 3.f) {
            vy *= 0.5f;
            y += d / 2.f;
        }
        vx *= 0.8f;
    } else if (!teleporting) {
        // It sinks slowly.
        vy = std::min(vy + getGravity(), 1.f);
    }
    if (creditsMode)
        boss::walkInParade(*this);
    x += vx;
    y += vy;
    updateSprite();
    if (ritualActive && ritualMode == BONE_CLOUD_RITUAL)
        stepBoneCloud();
    else
        boneCloud.clear();
    Monster::step();
}

void BossNecromancer::runAI()
{
    requestRetarget(boss::RETARGET_RANGE, false, {});
    const bool seen = target && canSeeTarget(target, SIGHT_TILES);
    if (!awake) {
        if (seen && distanceTo(target) <= WAKE_DISTANCE && wakeCountdown > 0)
            --wakeCountdown;
        if (wakeCountdown != 0) {
            if (teleporting)
                stepTeleport();
            return;
        }
        wake();
    }
    sf::Vector2f direction;
    float distance = 0.f;
    aim(direction, distance);
    // The damage taken in one cell: cornered there too long, it flees.
    const sf::Vector2i cell(static_cast<int>(getCenterX()) / TILE, static_cast<int>(getCenterY()) / TILE);
    if (cell != currentTile) {
        currentTile = cell;
        damageInTile = 0;
    }

    if (teleporting) {
        stepTeleport();
    } else if (actionCooldown > 0) {
        --actionCooldown;
    } else if (ritualActive) {
        if (ritualCounter < ritualLength)
            ++ritualCounter;
        if (ritualCounter >= ritualLength) {
            const bool hard = level != nullptr && level->isHardMode();
            if (ritualMode == SUMMON_RITUAL) {
                actionCooldown = !enraged && !hard ? 60 : 30;
                summonCooldown = enraged ? (hard ? 120 : 180) : (hard ? 180 : 240);
            } else {
                actionCooldown = enraged ? 120 : 150;
                const std::vector<std::shared_ptr<SummonedBones>> held = minions;
                for (const auto& skeleton : held) {
                    if (!skeleton->dead)
                        continue;
                    if (skeleton->rattled) {
                        skeleton->explode(target);
                        detachMinion(false, skeleton);
                    } else if (skeleton->onGround) {
                        detachMinion(false, skeleton);
                    }
                }
            }
            endRitual();
        }
    } else {
        if (facingTimer == 0) {
            facingTimer = 60;
            facingLeft = direction.x < 0.f;
        }
        if (!levitating) {
            if (distance < NEAR_DISTANCE)
                walk(-direction);
            else if (distance > FAR_DISTANCE)
                walk(sf::Vector2f(facingLeft ? -1.f : 1.f, 0.f));
        }
        const std::size_t limit = enraged ? ENRAGED_MINION_LIMIT : MINION_LIMIT;
        if (teleporting) {
            // Cornered, it has fled: the flight is this step's action.
        } else if (minions.size() < limit && summonCooldown == 0) {
            if (levitating)
                summon();
            else
                startLevitating();
        } else if (teleportCooldown == 0 && (onGround || levitating)) {
            teleportNearTarget();
        } else {
            // The bone cloud: piles whose skeleton last saw a target first, then the others, up to three.
            std::vector<std::size_t> chosen;
            std::vector<std::size_t> others;
            std::size_t deadCount = 0;
            for (std::size_t i = 0; i < minions.size(); ++i) {
                const SummonedBones& skeleton = *minions[i];
                if (!skeleton.dead)
                    continue;
                ++deadCount;
                if (skeleton.onGround)
                    (skeleton.sees ? chosen : others).push_back(i);
            }
            if (!chosen.empty() || deadCount > 4) {
                for (std::size_t i = 0; i < others.size() && chosen.size() < 3; ++i)
                    chosen.push_back(others[i]);
            }
            if (chosen.size() >= 2) {
                if (levitating)
                    castBoneCloud(chosen);
                else
                    startLevitating();
            }
        }
    }
    countDownTimers();
}

void BossNecromancer::countDownTimers()
{
    if (facingTimer > 0)
        --facingTimer;
    if (teleportCooldown > 0)
        --teleportCooldown;
    if (summonCooldown > 0)
        --summonCooldown;
}

void BossNecromancer::startLevitating()
{
    levitating = true;
    teleporting = false;
    actionCooldown = 30;
    vx = 0.f;
    homeHeight = y - 16.f;
}

void BossNecromancer::endRitual()
{
    ritualActive = false;
    levitating = false;
}

// ---- Walking ----

void BossNecromancer::walk(sf::Vector2f direction)
{
    if (level == nullptr)
        return;
    const int sign = direction.x < 0.f ? -1 : 1;
    // The first solid tile ahead in its row; the scan stops one cell past the grid (solid there unless that side
    // is open, where there is no wall at all).
    const int row = tileOf(getCenterY());
    int column = tileOf(getCenterX());
    bool wall = false;
    while (column >= -1 && column <= level->width) {
        if (level->isTileSolid(column, row)) {
            wall = true;
            break;
        }
        column += sign;
    }
    if (wall) {
        const float edge = static_cast<float>(sign < 0 ? (column + 1) * TILE : column * TILE);
        const float side = sign < 0 ? x : x + width;
        if (std::fabs(side - edge) < 0.2f) {
            // Cornered: after a beating in this one place it flees.
            if (static_cast<float>(damageInTile) >= maxHp / 8.f && !ritualActive && onGround)
                fleeTeleport();
            return;
        }
    }
    facingLeft = sign < 0;
    if (onGround)
        vx += static_cast<float>(sign) / 15.f;
    else
        vx = static_cast<float>(sign) * speed;
    vx = std::clamp(vx, -speed, speed);
}

// ---- Teleports ----

void BossNecromancer::teleportTo(sf::Vector2f point)
{
    levitating = false;
    boss::playSound(*this, HECKLE_SOUND);
    teleportStart = sf::Vector2f(x, y);
    teleportDestination = point;
    teleporting = true;
    LOG(L_DEBUG) << "BossNecromancer::teleportTo(" << point.x << "," << point.y << ")";
}

void BossNecromancer::stepTeleport()
{
    const sf::Vector2f way = teleportDestination - sf::Vector2f(x, y);
    const float total = std::hypot(teleportDestination.x - teleportStart.x, teleportDestination.y - teleportStart.y);
    const float remaining = std::hypot(way.x, way.y);
    // Fast at first, slowing toward the end.
    const float pace = std::max(total > 0.f ? remaining / total * 4.f : 0.f, 1.5f);
    const sf::Vector2f heading = remaining < 1e-9f ? way : way / remaining;
    vx = pace * heading.x;
    vy = pace * heading.y;
    if (remaining < pace || remaining < 4.f) {
        teleporting = false;
        actionCooldown = 20;
        vx = 0.f;
        vy = 0.f;
        teleportCooldown = level != nullptr && level->isHardMode() ? HARD_TELEPORT_COOLDOWN : TELEPORT_COOLDOWN;
    }
}

void BossNecromancer::teleportNearTarget()
{
    if (!target || level == nullptr || level->width <= 0 || level->height <= 0)
        return;
    // The target's cell, held to the grid: every scan below stays inside it.
    const int column = std::clamp(tileOf(target->getCenterX()), 0, level->width - 1);
    int row = std::clamp(tileOf(target->getCenterY()), 0, level->height - 1);
    while (row + 1 < level->height && isOpenCell(column, row + 1))
        ++row;
    int left = column;
    int right = column;
    while (isOpenCell(left - 1, row) && isFooting(left - 1, row + 1))
        --left;
    while (isOpenCell(right + 1, row) && isFooting(right + 1, row + 1))
        ++right;
    const int chosen = left + static_cast<int>(randomCanonical() * static_cast<float>(right - left));
    teleportTo(
        sf::Vector2f(static_cast<float>(chosen * TILE + TILE / 2) - width / 2.f, static_cast<float>(row * TILE)));
}

void BossNecromancer::fleeTeleport()
{
    if (level == nullptr || level->width <= 0 || level->height <= 0)
        return;
    const int startColumn = tileOf(getCenterX());
    const int startRow = tileOf(getCenterY());
    auto distanceOf = [&](int column, int row) {
        return static_cast<float>(TILE)
            * std::hypot(static_cast<float>(column - startColumn), static_cast<float>(row - startRow));
    };
    // A search over the free cells of the grid round it, each cell once, out to FLEE_FAR.
    std::vector<std::pair<int, int>> candidates;
    walkFreeCells(
        *level, startColumn, startRow, [&](int column, int row) { return distanceOf(column, row) < FLEE_FAR; },
        [&](int column, int row) {
            if (distanceOf(column, row) >= FLEE_NEAR && isFooting(column, row + 1))
                candidates.emplace_back(column, row);
        });
    if (candidates.empty())
        return;
    shuffle(candidates);
    const auto [column, row] = candidates.front();
    teleportTo(
        sf::Vector2f(static_cast<float>(column * TILE + TILE / 2) - width / 2.f, static_cast<float>(row * TILE)));
}

// ---- Summoning ----

std::pair<int, int> BossNecromancer::findSpawnCell(std::pair<int, int> start)
{
    if (level == nullptr || level->width <= 0 || level->height <= 0)
        return start;
    auto distanceOf = [&](int column, int row) {
        return static_cast<float>(TILE)
            * std::hypot(static_cast<float>(column - start.second), static_cast<float>(row - start.first));
    };
    std::vector<std::pair<int, int>> candidates;
    walkFreeCells(
        *level, start.second, start.first, [&](int column, int row) { return distanceOf(column, row) <= SPAWN_REACH; },
        [&](int column, int row) {
            if (isFooting(column, row + 1) && usedSpawnCells.count({ row, column }) == 0)
                candidates.emplace_back(row, column);
        });
    if (candidates.empty())
        return start;
    shuffle(candidates);
    return candidates.front();
}

void BossNecromancer::summon()
{
    boss::playSound(*this, SUMMON_SOUND);
    ritualMode = SUMMON_RITUAL;
    ritualActive = true;
    ritualCounter = 0;
    ritualLength = SUMMON_STEPS;
    usedSpawnCells.clear();
    if (!boss::isAuthority(*this))
        return;
    const int held = static_cast<int>(minions.size());
    const int count = enraged ? std::min(8 - held, 4) : std::min(6 - held, 3);
    const std::pair<int, int> start(
        static_cast<int>(height / 32.f + y / 16.f), static_cast<int>(width / 32.f + x / 16.f));
    usedSpawnCells.insert(start);
    // Casters join only once more than three sword fighters stand.
    int lightning = 0;
    int poison = 0;
    int swords = 0;
    for (const auto& skeleton : minions) {
        if (skeleton->variant == SummonedBones::POISON_MAGE)
            ++poison;
        else if (skeleton->variant == SummonedBones::LIGHTNING_MAGE)
            ++lightning;
        else
            ++swords;
    }
    const int castersAllowed = enraged ? 2 : 3;
    const bool hard = level->isHardMode();
    for (int i = 0; i < count; ++i) {
        std::int32_t variant = SummonedBones::SWORD;
        if (swords > 3 && lightning + poison < castersAllowed) {
            if (randomInt() % 2 != 0)
                variant = SummonedBones::LIGHTNING_MAGE;
            else if (hard)
                variant = SummonedBones::POISON_MAGE;
        }
        if (variant == SummonedBones::LIGHTNING_MAGE)
            ++lightning;
        else if (variant == SummonedBones::POISON_MAGE)
            ++poison;
        else
            ++swords;
        const std::pair<int, int> cell = findSpawnCell(start);
        auto skeleton = std::make_shared<SummonedBones>(
            static_cast<float>(cell.second * TILE), static_cast<float>((cell.first + 1) * TILE - 14), variant);
        std::shared_ptr<Entity> added = skeleton;
        level->addEntity(added);
        skeleton->necromancer = shared_from_this();
        skeleton->empowered = enraged;
        skeleton->goldMin = 0;
        skeleton->goldMax = 0;
        skeleton->experienceValue = 0;
        skeleton->materializing = true;
        skeleton->initSprites();
        minions.push_back(skeleton);
        usedSpawnCells.insert(cell);
    }
}

// ---- The bone cloud ----

void BossNecromancer::makeBoneCloudElement(const std::shared_ptr<SummonedBones>& skeleton)
{
    BoneCloudElement element;
    element.start = getCenter();
    element.skeleton = skeleton;
    if (boneCloudSprite)
        element.sprite = std::make_unique<Sprite>(*boneCloudSprite);
    else
        element.sprite = std::make_unique<Sprite>();
    boneCloud.push_back(std::move(element));
}

void BossNecromancer::castBoneCloud(const std::vector<std::size_t>& chosen)
{
    if (chosen.empty()) {
        LOG(L_ERROR) << "BossNecromancer::castBoneCloud"
                     << " Casting bone cloud without any valid minions.";
        return;
    }
    boss::playSound(*this, TAUNT_SOUND);
    ritualActive = true;
    ritualCounter = 0;
    ritualLength = BONE_CLOUD_STEPS;
    ritualMode = BONE_CLOUD_RITUAL;
    boneCloud.clear();
    for (const std::size_t index : chosen) {
        if (index >= minions.size())
            continue;
        minions[index]->rattle();
        makeBoneCloudElement(minions[index]);
    }
}

void BossNecromancer::stepBoneCloud()
{
    const float t = 2.f * static_cast<float>(ritualCounter) / static_cast<float>(std::max(ritualLength, 1));
    if (t >= 1.f) {
        boneCloud.clear();
        return;
    }
    const float s = std::sqrt(std::max(t, 0.f));
    for (BoneCloudElement& element : boneCloud) {
        const sf::Vector2f reach = element.skeleton->getCenter() - element.start;
        element.sprite->setPosition(element.start + reach * s);
        if (reach.x != 0.f || reach.y != 0.f)
            element.sprite->setRotation(std::atan2(reach.y, reach.x) * 180.f / std::numbers::pi_v<float>);
        element.sprite->setColor(255, 255, 255);
        element.sprite->setAlpha(static_cast<std::uint8_t>(20 + static_cast<int>(50.f * t)));
        element.sprite->animate();
    }
}

// ---- The client's copy ----

void BossNecromancer::interpolate()
{
    ++tickCounter;
    collidesWithEntities = !dead && !teleporting;
    collidesWithTiles = dead || !(teleporting || levitating);
    if (!dead)
        boss::revealAround(*this);
    x += vx;
    y += vy;
    updateSprite();
    if (ritualActive && ritualCounter < ritualLength && !dead) {
        ++ritualCounter;
        if (ritualMode == BONE_CLOUD_RITUAL) {
            // The copy's own skeletons that rattle: the piles the cloud flies to.
            if (boneCloud.empty())
                for (const auto& skeleton : minions)
                    if (skeleton->rattled)
                        makeBoneCloudElement(skeleton);
            stepBoneCloud();
        }
    } else {
        boneCloud.clear();
    }
}
