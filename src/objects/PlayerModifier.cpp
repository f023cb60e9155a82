/*
 * Applies one effect, chosen by modType, to a player in contact with the zone, then counts that
 * contact in useCounts. The fields amount, vecX and vecY change meaning with the kind, so they are
 * kept as given and bounded in doCollision, where the kind is known. They come in through load and
 * setEntityState, and both pass the zone's sides through zoneSide. The sprite is made in setLevel,
 * since it needs an owned object, and is drawn in drawEditorInfo.
 */
#include "objects/PlayerModifier.h"

#include "entity/StatusEffect.h"
#include "level/EntityLocation.h"
#include "level/Level.h"
#include "objects/EditorProperties.h"
#include "player/Player.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::int32_t PUSH_STUN_STEPS = 5;

// The finite test comes first because std::clamp hands a NaN straight back. NaN and infinity give
// 16, the constructor's side; 0 gives 1 and 9000 gives 4096.
float zoneSide(float value)
{
    return std::isfinite(value) ? std::clamp(value, 1.f, PlayerMod::MAX_SIDE) : 16.f;
}

// Whether a point lies in the level's box.
bool withinLevel(const Level* level, std::int32_t px, std::int32_t py)
{
    if (level == nullptr)
        return false;
    // The size is multiplied in 64 bits so that a huge level cannot overflow. The far edge counts
    // as inside: a level 40 tiles wide accepts px from 0 to 640.
    return px >= 0 && py >= 0 && static_cast<std::int64_t>(px) <= static_cast<std::int64_t>(level->width) * 16
        && static_cast<std::int64_t>(py) <= static_cast<std::int64_t>(level->height) * 16;
}

} // namespace

PlayerMod::PlayerMod(float x, float y)
    : Entity(x, EntityType::PLAYER_MOD, y, 16.f, 16.f)
{
    team = 3;
    depth = -20;
    mass = 0.f;
    solid = false;
    collidesWithTiles = false;
    alwaysLit = true;
}

void PlayerMod::setLevel(Level* newLevel)
{
    Entity::setLevel(newLevel);
    // Without a level the old sprite stays as it is.
    if (level == nullptr)
        return;
    // weak_from_this yields an empty pointer inside a constructor, so the sprite is made here,
    // once a shared_ptr owns the zone.
    sprite = Sprite("doodads/player_mod.png", 24, 24, 1, 1, 0.f, 0.f, false, false, weak_from_this());
    sprite.setOrigin(0.f, 0.f);
    sprite.setAlpha(50);
}

void PlayerMod::drawEditorInfo(sf::RenderTarget& target)
{
    // The image is 24 pixels wide, so a 16-pixel zone scales it to 0.67 and a 48-pixel zone leaves
    // it at 1. The sign is kept below so that scaling does not undo a flip.
    const float sx = std::min(width / 24.f, 1.f);
    const float sy = std::min(height / 24.f, 1.f);
    sprite.setScale(sprite.isFlipped() ? -sx : sx, sy);
    sprite.setPosition(x, y);
    sprite.draw(target);
}

std::string PlayerMod::modTypeToString(std::int32_t type)
{
    switch (type) {
    case STRIP_ITEMS:
        return "STRIP_ITEMS";
    case SET_HP_PERCENT:
        return "SET_HP_PERCENT";
    case SET_HP_VALUE:
        return "SET_HP_VALUE";
    case LEVEL_UP_TO:
        return "LEVEL_UP_TO";
    case PUSH:
        return "PUSH";
    case TELEPORT:
        return "TELEPORT";
    case LEVEL_UP:
        return "LEVEL_UP";
    default:
        return "unnamed";
    }
}

void PlayerMod::doCollision(const std::shared_ptr<Entity>& other)
{
    if (!other || other->type != EntityType::PLAYER)
        return;
    auto player = std::dynamic_pointer_cast<Player>(other);
    if (!player)
        return;
    // The index is held to 0 to 3 because it addresses the four entries of useCounts; an index of
    // 6 shares the last entry.
    const std::size_t slot = static_cast<std::size_t>(std::clamp(player->getPlayerIndex(), 0, 3));
    switch (modType) {
    case STRIP_ITEMS:
        player->inventory.destroyAll();
        break;
    case SET_HP_PERCENT:
        // With maxHp 80, an amount of 50 sets 40 points, 150 stops at 80, and 0 or less leaves 1.
        player->hp = std::max(std::min(static_cast<float>(amount) * 0.01f * player->maxHp, player->maxHp), 1.f);
        break;
    case SET_HP_VALUE:
        // A zone never kills: a living player keeps at least one hit point.
        player->hp = player->dead ? static_cast<float>(amount) : std::max(static_cast<float>(amount), 1.f);
        break;
    case LEVEL_UP_TO: {
        // A player already at or above the target is left alone, which makes repeated contact
        // harmless: from level 3 with amount 5 the first step gives two levels and the next none.
        const std::int32_t target = std::min(amount, MOST_LEVELS);
        if (player->experienceLevel < target && !player->isClientSide)
            player->levelUp(target - player->experienceLevel);
        break;
    }
    case PUSH:
        player->inflictStatusEffect(STATUS_STUNNED, PUSH_STUN_STEPS, 1.f, nullptr);
        // The velocity is set, not added, so a long contact does not build up speed: vecX 300
        // gives 255 on every step.
        player->vx = static_cast<float>(std::clamp(vecX, -MOST_PUSH, MOST_PUSH));
        player->vy = static_cast<float>(std::clamp(vecY, -MOST_PUSH, MOST_PUSH));
        break;
    case TELEPORT:
        // A destination off the level would leave the player where no floor is and no peer takes his place.
        if (withinLevel(level, vecX, vecY))
            player->teleportTo(static_cast<float>(vecX), static_cast<float>(vecY));
        break;
    case LEVEL_UP:
        // The count is raised below for whichever kind acted, so this test must come before the
        // increment.
        if (useCounts[slot] == 0 && amount >= 0)
            player->levelUp(std::min(amount, MOST_LEVELS));
        break;
    default:
        break;
    }
    ++useCounts[slot];
}

EntityState& PlayerMod::getEntityState()
{
    entityState.x = x;
    entityState.y = y;
    entityState.dx = width;
    entityState.dy = height;
    entityState.flags = static_cast<std::uint32_t>(modType);
    entityState.flags2 = static_cast<std::uint32_t>(amount);
    entityState.flags3 = static_cast<std::uint32_t>(vecX);
    entityState.flags4 = static_cast<std::uint32_t>(vecY);
    entityState.hp = hp;
    return entityState;
}

void PlayerMod::setEntityState(const EntityState& state)
{
    if (withinReceivedReach(state.x, state.y)) {
        x = state.x;
        y = state.y;
    }
    width = zoneSide(state.dx);
    height = zoneSide(state.dy);
    // The casts undo those of getEntityState bit for bit, so an amount of -1 comes back as -1.
    modType = static_cast<std::int32_t>(state.flags);
    amount = static_cast<std::int32_t>(state.flags2);
    vecX = static_cast<std::int32_t>(state.flags3);
    vecY = static_cast<std::int32_t>(state.flags4);
}

void PlayerMod::save(EntityLocation& location)
{
    Entity::save(location);
    location.variables.emplace_back("modType", modType);
    location.variables.emplace_back("amount", amount);
    location.variables.emplace_back("vec.x", vecX);
    location.variables.emplace_back("vec.y", vecY);
    // The sides are stored as whole pixels; a fraction is cut off.
    location.variables.emplace_back("w", static_cast<std::int32_t>(width));
    location.variables.emplace_back("h", static_cast<std::int32_t>(height));
}

void PlayerMod::load(const EntityLocation& location)
{
    loadIntProperty(location, "modType", modType, "PlayerMod::load");
    loadIntProperty(location, "amount", amount, "PlayerMod::load");
    loadIntProperty(location, "vec.x", vecX, "PlayerMod::load");
    loadIntProperty(location, "vec.y", vecY, "PlayerMod::load");
    // The present sides seed w and h, and are replaced just when the property was read, so a room
    // without "w" keeps its width, fraction included.
    std::int32_t w = static_cast<std::int32_t>(width);
    std::int32_t h = static_cast<std::int32_t>(height);
    if (loadIntProperty(location, "w", w, "PlayerMod::load"))
        width = zoneSide(static_cast<float>(w));
    if (loadIntProperty(location, "h", h, "PlayerMod::load"))
        height = zoneSide(static_cast<float>(h));
}
