#include "player/Player.h"

#include "combat/Grapple.h"
#include "level/Level.h"

Player::Player(Level* level, float x, float y, std::int32_t playerClass, std::int32_t paletteIndex)
    : Unit(x, EntityType::PLAYER, y, 8.f, 12.f)
    , playerClass(playerClass)
    , paletteIndex(paletteIndex)
    , levelEntryPosition(x, y)
    , recordedPosition(x, y)
    , slowTeleportDestination(x, y)
{
    // The level is not kept: Level::addEntity binds the player through setLevel.
    (void)level;
    perks = PlayerPerks();
    networked = true;
    onGround = true;
    team = 0;
    removeWhenDead = false;
    armor = 0;
    // A player is a solid, targetable creature that always collides with other entities, drawn in the front
    // layer.
    solid = true;
    collidesWithEntities = true;
    isCreature = true;
    depth = 1;
    baseStats.assign(7, 0);
    bonusStats.assign(7, 0);
    updateStats(true, false);
    controlledSkills.assign(4, nullptr);
}

Player::~Player() = default;

bool Player::isOutOfPlay() const
{
    if (isServerSide)
        return reportedDead;
    const bool noWayBack = reincarnateCount == 0 && holyReincarnations == 0 && !revivePending && !checkpoint;
    if (dead && noWayBack && !(level && level->keepsDeadPlayers))
        return true;
    return isSpectatingWraith;
}

bool Player::isGrappleHooked() const
{
    return grapple && grapple->hooked;
}

void Player::releaseGrapple()
{
    if (!grapple)
        return;
    grapple->hookState[0] = 0;
    grapple->hookState[1] = 1;
    grapple->hooked = false;
}

void Player::stepEmoteWheel()
{
    if (emoteCooldown > 0)
        --emoteCooldown;
    if (emoteTimer > 0)
        --emoteTimer;
    if (!emoteWheelOpen)
        return;
    if (emoteWheelAlpha < 1.f) {
        emoteHoldSteps = 0;
        emoteWheelAlpha += (1.f - emoteWheelAlpha) * 0.33333334f;
        if (emoteWheelAlpha > 0.999f)
            emoteWheelAlpha = 1.f;
        return;
    }
    if (emoteSelection == -1) {
        emoteHighlight *= 0.6666666f;
        if (emoteHighlight < 0.001f)
            emoteHighlight = 0.f;
        emoteHoldSteps = 0;
    } else {
        emoteHighlight += (1.f - emoteHighlight) * 0.33333334f;
        if (emoteHighlight > 0.999f)
            emoteHighlight = 1.f;
        ++emoteHoldSteps;
    }
}

void Player::setLevel(Level* newLevel)
{
    Unit::setLevel(newLevel);
}
