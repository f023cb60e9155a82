// Coming back from death: the plain and the full revival, and the fallen skeleton's press to reassemble.

#include "player/Player.h"

#include "base/Log.h"
#include "base/Random.h"
#include "items/Item.h"
#include "items/ItemAttribute.h"
#include "level/Level.h"
#include "objects/Checkpoint.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::size_t VIT = 2;
constexpr float STANDING_HEIGHT = 12.f;
constexpr std::uint8_t NO_PLAYER = 4;
constexpr int REVIVE_PARTICLE = 15;
constexpr int REVIVE_PARTICLES = 20;
constexpr std::int32_t SKELETON_INVULNERABILITY = 90;
constexpr std::int32_t REVIVAL_INVULNERABILITY = 120;

bool carriesReincarnation(const Item& item)
{
    return std::any_of(item.attributes.begin(), item.attributes.end(),
        [](const ItemAttribute& attribute) { return attribute.type == ATTRIBUTE_REINCARNATE; });
}

} // namespace

void Player::revive(bool full)
{
    if (networked) {
        LOG_SIDE(isServerSide, isClientSide) << "Player::revive"
                                             << ": player " << static_cast<int>(playerIndex) << " revives";
    }

    reviveHoly = full;
    phasing = false;
    height = STANDING_HEIGHT;
    vx = 0.f;
    vy = 0.f;
    deadTimer = 0;
    hp = maxHp * 0.33333334f;
    revivePending = false;
    reviveCounter = 0;
    stunned = false;
    dead = false;
    controlsLocked = false;
    actionsLocked = false;
    doorFade = 1.f;

    if (crushed) {
        LOG(L_DEBUG) << "Player::revive"
                     << ": recovered from telefrag!";
        const sf::Vector2f safe = levelEntryPosition;
        if (std::fabs(x - safe.x) + std::fabs(y - safe.y) <= 3.f) {
            x = safe.x;
            y = safe.y;
        } else {
            teleportSlowTo(safe.x, safe.y);
        }
        crushed = false;
    }

    if (isSkeleton) {
        // The bones come together: whole again, and ready to count the next collapse's first press.
        reassembleRequested = false;
        downedPressCount = 0;
        hp = maxHp;
        if (full) {
            LOG(L_DEBUG) << "Player::revive"
                         << ": setting invulFrames to 90!";
            invulFrames = SKELETON_INVULNERABILITY;
        }
    } else if (full) {
        reviveWhereAndHow();
    }

    collisionBox.x = x;
    collisionBox.y = y;
}

void Player::reviveWhereAndHow()
{
    if (level != nullptr && !isClientSide) {
        level->playSound(getCenter(), NO_PLAYER, "player/revive1.wav");
        for (int i = 0; i < REVIVE_PARTICLES; ++i)
            level->addParticle(x + randomFloat() * width, y + randomFloat() * height, REVIVE_PARTICLE, 0, false);
    }

    const std::shared_ptr<Item> worn = inventory.equipment[EQUIP_NECK];
    if (worn && carriesReincarnation(*worn)) {
        hp = worn->cursed ? 1.f : maxHp * 0.5f;
        if (!isOwnNetworkedClientPlayer())
            inventory.destroyEquip(0);
    } else if (checkpoint) {
        x = checkpoint->x;
        y = checkpoint->y + checkpoint->height - height;
        vx = vy = 0.f;
        hp = maxHp;
    } else if (level != nullptr && level->keepsDeadPlayers) {
        const sf::Vector2i start = level->entrances.empty() ? sf::Vector2i(0, 0) : level->entrances.front();
        x = 16.f * static_cast<float>(start.x) + (16.f - width) / 2.f;
        y = 16.f * static_cast<float>(start.y + 1) - height;
        vx = vy = 0.f;
        hp = maxHp;
    } else {
        // A revival reported when none is left (twice for one death) still brings the player back, but the
        // count stays at 0: below it the party would never count the player as down again.
        holyReincarnations = std::max(0, holyReincarnations - 1);
        LOG(L_INFO) << "Holy reincarnation! # left: " << holyReincarnations;
        ++holyReincarnationsUsed;
        if (bonusStats.size() > VIT)
            bonusStats[VIT] -= 2;
        updateStats(true, false);
        hp = maxHp * 0.5f;
        LOG(L_INFO) << "hp after revive: " << hp << "/" << maxHp;
    }
    LOG(L_DEBUG) << "Player::revive"
                 << ": setting invulFrames to 120!";
    invulFrames = REVIVAL_INVULNERABILITY;
}

void Player::countDownedPress()
{
    // Only a fallen skeleton (or one watching as a wraith) whose collapse has settled gathers its bones, and only
    // its first press counts.
    if (!isSkeleton || !(dead || isSpectatingWraith) || skeletonDeathTimer > 0 || downedPressCount != 0)
        return;
    if (isSpectatingWraith) {
        revive(false);
        isSkeleton = true;
        isSpectatingWraith = false;
    }
    reassembleRequested = true;
    ++downedPressCount;
}
