// The player's effects that run on their own once started: stealth, the Fire Shield embers, the Holy Spirit
// halo, rune orbs and wisp familiars, dash and Eagle's Rise ticks, the light the player casts, the switch into
// a spectating wraith and two small position fixes.

#include "player/Player.h"

#include "base/Log.h"
#include "base/Random.h"
#include "combat/ProjectileMaker.h"
#include "combat/SpellEntity.h"
#include "level/Level.h"
#include "level/Room.h"
#include "monsters/Wisp.h"
#include "net/events/NetEvent.h"
#include "objects/Platform.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int PARTICLE_STEALTH_SPARKLE = 3;
constexpr int PARTICLE_DASH_DUST = 7;
constexpr int PROJECTILE_EMBER = 29;

// count sparkles at random points of the player's box.
void sparkle(Player& player, int count)
{
    if (player.level == nullptr)
        return;
    // The sizes divide the random numbers below, so they are held at 1 or more: a box 0.5 wide
    // would truncate to 0 and the remainder would divide by zero.
    const int w = std::max(1, static_cast<int>(player.width));
    const int h = std::max(1, static_cast<int>(player.height));
    for (int i = 0; i < count; ++i) {
        // Both numbers are drawn before the call because C++ leaves the order of evaluating
        // arguments open; this way x takes the first draw and y the second.
        const int r1 = randomInt();
        const int r2 = randomInt();
        player.level->addParticle(player.x + static_cast<float>(r1 % w), player.y + static_cast<float>(r2 % h),
            PARTICLE_STEALTH_SPARKLE, 0, false);
    }
}

} // namespace

// Two roads lead into stealth: crouching with a stealth level of at least 1, or, above level 2,
// standing after more than 90 quiet calls. stealthCounter counts the quiet calls, stealthBuild the
// progress towards the effect, and leaving both roads drops the progress to 0.
void Player::updateStealth()
{
    if (isAttacking || isCasting || castHandled || dead || isSkeleton || inWater)
        stealthCounter = 0;
    else
        ++stealthCounter;

    const std::int32_t stealthLevel = perks.stealthLevel;
    if (crouching) {
        if (stealthLevel == 0) {
            stealthBuild = 0;
            return;
        }
    } else if (!(stealthLevel > 2 && stealthCounter > 90 && !stunned && !isAttacking && !isCasting && !heldUnit)) {
        stealthBuild = 0;
        return;
    }
    if (isSkeleton) {
        stealthBuild = 0;
        return;
    }
    // While the effect lasts nothing builds up, so the next entry starts only after it has ended.
    if (hasStatusEffect(STATUS_STEALTH))
        return;

    ++stealthBuild;
    // Level 1 needs 115 calls, a higher level 50. The single sparkles start past a third of that:
    // from 39 for level 1 (115 / 3 is 38), from 17 for the others.
    const std::int32_t threshold = stealthLevel == 1 ? 115 : 50;
    if (stealthBuild < threshold) {
        if (stealthBuild > threshold / 3)
            sparkle(*this, 1);
        return;
    }
    // Only the call that lands exactly on the threshold enters stealth; a count already past it
    // waits for a reset to 0.
    if (stealthBuild > threshold)
        return;

    // A client makes neither the sound event nor the smoke, but it still inflicts the effect on
    // its own player and shows the sparkles below.
    if (level != nullptr && !isClientSide) {
        std::shared_ptr<Entity> sound
            = makeSoundNetEvent("player/enter_stealth_mode.wav", getCenter(), NetEvent::NO_ORIGINATOR);
        level->addEntity(sound);
        if (perks.stealthSmoke != 0) {
            // A cloud 40 pixels wide and 32 high standing on the player's feet.
            std::shared_ptr<Entity> smoke = std::make_shared<SpellEntity>(
                SpellEntity::STEALTH_SMOKE, team, getCenterX() - 20.f, y + height - 32.f, false, shared_from_this());
            level->addEntity(smoke);
        }
    }
    // The server also queues an effect object of its own in pendingStatusEffects, apart from the
    // one inflicted on the player below.
    if (isServerSide) {
        pendingStatusEffects.push_back(std::make_unique<StatusEffect>(
            std::static_pointer_cast<Unit>(shared_from_this()), STATUS_STEALTH, 1, 1.0f));
    }
    inflictStatusEffect(STATUS_STEALTH, 1, 0.f, nullptr);
    stealthBuild = 0;
    sparkle(*this, 50);
}

// The shield's remaining time serves as the clock: an ember can leave only when it divides by 4,
// and only in the first part of every 60 counts of stepCounter, which grows with the shield's
// power.
void Player::stepFireShield()
{
    const StatusEffect* shield = getStatusEffect(STATUS_FIRE_SHIELD);
    if (shield == nullptr)
        return;
    const int s = shield->remaining;
    if (s % 4 != 0)
        return;
    // The starting point sways up to 5 pixels to either side of the centre as the remaining time
    // runs down.
    const float spawnX = std::cos(static_cast<float>(s) * 0.05f) * 5.f + getCenterX();
    const float spawnY = y - 5.f;
    if (isClientSide || level == nullptr)
        return;
    const int power = std::min(fireShieldPower, 4);
    // Power 1 lets embers out on counts 0 to 9 of 60, power 4 on 0 to 18; the cap above keeps
    // higher powers at that share.
    if (stepCounter % 60 > power * 3 + 6)
        return;
    const float d = facingLeft ? -1.f : 1.f;
    const float speedX = (randomCanonical() * 2.f + 1.f) * d;
    const float speedY = -0.25f - randomCanonical() * 1.5f;
    makeProjectile(*level, sf::Vector2f(spawnX, spawnY), sf::Vector2f(speedX, speedY), PROJECTILE_EMBER, team, 2,
        DamageType::FIRE, shared_from_this());
}

// Eases each orb towards a point on a small ellipse behind the player's back. Only the offsets
// change here, so an orb trails smoothly when the player turns round.
void Player::updateRuneOrbs()
{
    for (int i = 0; i < 4; ++i) {
        // An empty slot is skipped without closing the gap, so the remaining orbs keep their own
        // quarter of the circle.
        if (static_cast<std::size_t>(i) >= runeOrbs.size() || !runeOrbs[static_cast<std::size_t>(i)])
            continue;
        const float a
            = static_cast<float>(stepCounter) * 0.02f + static_cast<float>(i) * std::numbers::pi_v<float> / 2.f;
        sf::Vector2f& offset = runeOrbOffsets[i];
        // Five hundredths of the remaining way are covered per call: with a target of 9 and an
        // offset of -9, the first call moves the orb by 0.9.
        offset.x += (std::cos(a) * 4.f + (facingLeft ? 9.f : -9.f) - offset.x) * 0.05f;
        offset.y += (std::sin(a) * 3.f - 6.f - offset.y) * 0.1f;
    }
}

void Player::orbitWispFamiliars()
{
    std::size_t i = 0;
    // The index advances only past an entry that stays, because erasing moves the next entry into
    // the same place.
    while (i < wispFamiliars.size()) {
        const std::shared_ptr<Entity>& entry = wispFamiliars[i];
        if (!entry) {
            wispFamiliars.erase(wispFamiliars.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (auto* wisp = dynamic_cast<Wisp*>(entry.get())) {
            wisp->x = std::cos(wisp->orbitAngle) * wisp->orbitRadius + getCenterX() - 4.f;
            wisp->y = std::sin(wisp->orbitAngle) * wisp->orbitRadius + getCenterY() - 6.f;
        }
        ++i;
    }
}

// Sets both velocity parts anew on each call and takes one off dashTimer. It does not look at the
// timer itself, so the caller decides when the dash is over.
void Player::stepDash()
{
    if (dashUpward) {
        vx = 0.f;
        vy = -3.2f;
        if (level != nullptr) {
            for (int i = 0; i < 2; ++i)
                level->addParticle(x + randomCanonical() * width, y, PARTICLE_DASH_DUST, 3, false);
        }
    } else {
        vy = 0.f;
        vx = facingLeft ? -4.f : 4.f;
        // Only the wall ahead counts. It stops the dust, while the velocity and the countdown
        // carry on.
        const bool blocked = facingLeft ? hitWallLeft : hitWallRight;
        if (!blocked && level != nullptr) {
            const int h = std::max(1, static_cast<int>(height));
            for (int i = 0; i < 2; ++i) {
                level->addParticle(facingLeft ? x : x + width, y + static_cast<float>(randomInt() % h),
                    PARTICLE_DASH_DUST, facingLeft ? 1u : 2u, false);
            }
        }
    }
    --dashTimer;
}

void Player::emitLight()
{
    bool shines;
    // The server goes by what the player's client last reported, which deserializeServerSide
    // stores in reportedDead.
    if (isServerSide)
        shines = !reportedDead;
    else if (isSpectatingWraith)
        shines = true;
    else
        shines = !dead || revivePending || holyReincarnations != 0 || reincarnateCount != 0 || checkpoint
            || (level != nullptr && level->keepsDeadPlayers);
    if (!shines || level == nullptr)
        return;

    const float cx = getCenterX();
    const float cy = getCenterY();
    float radius = static_cast<float>(lightRadius);
    if (level->isIntermission)
        radius = std::min(radius, 4.f);
    // The lower bound comes after the intermission's cap of 4, so even a radius of 0 ends as 1.
    radius = std::max(radius, 1.f);

    Level::LightRequest request;
    request.x = cx;
    request.y = cy;
    if (isSpectatingWraith) {
        request.kind = LIGHT_PLAIN;
        request.radius = 1.5f;
    } else if (trueSightCount > 0) {
        request.kind = LIGHT_PLAIN;
        request.radius = radius;
        request.trueSight = true;
    } else if (cursedTrueSightCount > 0) {
        // Cursed true sight flickers.
        request.kind = LIGHT_PLAYER;
        // With a radius of 5, a draw of 0.9 gives 3.5, while a draw of 0.3 gives 0.5 and is lifted
        // to 1.
        request.radius = std::max(randomCanonical() * radius - 1.f, 1.f);
    } else {
        request.kind = LIGHT_PLAYER;
        request.radius = radius;
    }
    level->lightRequests.push_back(request);

    // The centre's tile; the shifts floor negative coordinates as the division by 16 of the tile grid does.
    const int tileX = static_cast<int>(std::floor(cx)) >> 4;
    const int tileY = static_cast<int>(std::floor(cy)) >> 4;
    inShopRoom = false;
    // Checked before the room lookup: a centre at -0.5 gives tile -1 and is turned away, where a
    // division rounding to zero would have given tile 0.
    if (tileX >= 0 && tileX < level->width && tileY >= 0 && tileY < level->height) {
        const Room* room = level->getRoom(tileX / level->roomWidth, tileY / level->roomHeight);
        inShopRoom = room != nullptr && room->isShopRoom;
    }

    // An arena gets a second request, made from the first with its kind changed and the tile
    // added.
    if (level->levelType == Level::LEVEL_TYPE_ARENA) {
        request.kind = LIGHT_ARENA_TILE;
        request.tileX = tileX;
        request.tileY = tileY;
        level->lightRequests.push_back(request);
    }
}

// Puts a player whose feet are below the top of the final lift back onto it. Only y changes, and
// only upwards; deserializeServerSide calls this right after taking over the client's position.
void Player::checkFinalElevator()
{
    if (level == nullptr || level->cutscene.scene != Cutscene::Scene::FINAL_ELEVATOR)
        return;
    for (const std::shared_ptr<Entity>& entity : level->getEntitiesOfType(EntityType::PLATFORM)) {
        const auto* platform = dynamic_cast<const Platform*>(entity.get());
        if (platform == nullptr || platform->platformType != Platform::FINAL_ELEVATOR)
            continue;
        if (y + height > platform->y)
            y = platform->y - height;
    }
}

void Player::clearDropThroughBox()
{
    // Back to the default box in place: it runs every step on the ground, and a fresh box would allocate its
    // edge list each time.
    dropThroughBox.x = dropThroughBox.y = -16.f;
    // Together with the corner at -16, -16 the box ends at 0, 0, just outside the level's first
    // tile. jump() replaces it when the player drops through a moving platform.
    dropThroughBox.width = dropThroughBox.height = 16.f;
    dropThroughBox.vx = dropThroughBox.vy = 0.f;
    dropThroughBox.offsetX = dropThroughBox.offsetY = 0.f;
    dropThroughBox.edges
        = { sf::Vector2f(16.f, 0.f), sf::Vector2f(0.f, 16.f), sf::Vector2f(-16.f, 0.f), sf::Vector2f(0.f, -16.f) };
}
