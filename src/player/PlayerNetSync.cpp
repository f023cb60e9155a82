// The player's network records: the state mask, the record a networked client sends with every input frame and
// its application on the server, and the reconnect record with which a rejoining client rebuilds its player.

#include "base/Log.h"
#include "character/AffinityStats.h"
#include "combat/Grapple.h"
#include "combat/Weapon.h"
#include "entity/DamageInfo.h"
#include "entity/EntityType.h"
#include "entity/StatusEffect.h"
#include "level/Level.h"
#include "net/wire/Message.h"
#include "objects/Platform.h"
#include "objects/Shop.h"
#include "objects/Teleportal.h"
#include "player/Player.h"
#include "player/ReconnectData.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <memory>
#include <optional>

namespace {

// One link shared by all players of the process, made on first use. Its callbacks may still be
// unset, so users test each one before calling it.
Player::MenuNetLink& menuNetLink()
{
    static Player::MenuNetLink link;
    return link;
}

// The bit pattern travels unchanged, so the other side gets exactly the same number without
// rounding.
void writeFloat(Message& message, float value)
{
    message.writeBits(std::bit_cast<std::int32_t>(value), 32);
}

// Every bit pattern is accepted, NaN and infinity included, so whoever uses the value has to check
// it.
float readFloat(Message& message)
{
    return std::bit_cast<float>(message.readBits(32));
}

// The grappling hook as a client reports it.
struct GrappleReport {
    float x = 0.f;
    float y = 0.f;
    // The full links times their spacing plus the last, partial segment; followReportedGrapple
    // fits the server's chain to it.
    float ropeLength = 0.f;
    // Only the direction of flight is sent, not the speed; it matters when the server has to
    // launch a hook of its own.
    bool movingLeft = false;
    bool returning = false;
    bool flying = false;
    bool hooked = false;
};

// One client record, read whole before any of it is applied.
struct ClientRecord {
    float x = 0.f;
    float y = 0.f;
    float vx = 0.f;
    float vy = 0.f;
    std::int32_t currentSkill = 0;
    std::uint32_t stateBits = 0;
    bool enteringExit = false;
    bool portalRequest = false;
    std::uint32_t statusWord0 = 0;
    std::uint32_t statusWord1 = 0;
    // One place per entry of enchantmentStatusTypes, in the same order; an empty place means the
    // client has no such effect.
    std::array<std::optional<std::uint8_t>, enchantmentStatusTypes.size()> enchantments;
    // Empty when the client has no weapon or its aim is exactly 0.
    std::optional<float> aimAngle;
    std::optional<GrappleReport> grapple;
    std::uint8_t bulwarkCooldown = 0;
    bool ledgeSideRight = false;
    bool wraithOrSkeleton = false;
    std::int32_t lastDamageSourceType = 0;
    std::int32_t lastDamageType = 0;
    std::uint8_t menuSelection = 0;
    // -1 stands for no platform, and the offset is then not in the message at all.
    std::int32_t platformNetId = -1;
    sf::Vector2f platformOffset;
    bool phasing = false;
    bool collidesWithTiles = true;
    std::int32_t chargeShotCount = 0;
};

// Reads the fields in the writer's order; the caller checks the message's overflow flag afterwards.
ClientRecord readClientRecord(Message& message)
{
    ClientRecord r;
    r.x = readFloat(message);
    r.y = readFloat(message);
    r.vx = readFloat(message);
    r.vy = readFloat(message);
    r.currentSkill = message.readBits(32);
    r.stateBits = static_cast<std::uint32_t>(message.readBits(32));
    r.enteringExit = message.readBits(1) != 0;
    r.portalRequest = message.readBits(1) != 0;
    r.statusWord0 = static_cast<std::uint32_t>(message.readBits(32));
    r.statusWord1 = static_cast<std::uint32_t>(message.readBits(32));
    // One bit says whether a magnitude byte follows. The types are not sent, so both sides must
    // walk the same enchantmentStatusTypes.
    for (auto& enchantment : r.enchantments)
        if (message.readBits(1) != 0)
            enchantment = static_cast<std::uint8_t>(message.readBits(8));
    if (message.readBits(1) != 0)
        r.aimAngle = readFloat(message);
    if (message.readBits(1) != 0) {
        GrappleReport g;
        g.x = readFloat(message);
        g.y = readFloat(message);
        g.ropeLength = readFloat(message);
        g.movingLeft = message.readBits(1) != 0;
        g.returning = message.readBits(1) != 0;
        g.flying = message.readBits(1) != 0;
        g.hooked = message.readBits(1) != 0;
        r.grapple = g;
    }
    r.bulwarkCooldown = static_cast<std::uint8_t>(message.readBits(8));
    r.ledgeSideRight = message.readBits(1) != 0;
    r.wraithOrSkeleton = message.readBits(1) != 0;
    // Optional groups are read under the very conditions they were written under; one bit read too
    // many or too few would shift every field after it.
    if (r.wraithOrSkeleton) {
        r.lastDamageSourceType = message.readBits(8);
        r.lastDamageType = message.readBits(8);
    }
    r.menuSelection = static_cast<std::uint8_t>(message.readBits(8));
    r.platformNetId = message.readBits(32);
    if (r.platformNetId != -1) {
        r.platformOffset.x = readFloat(message);
        r.platformOffset.y = readFloat(message);
    }
    r.phasing = message.readBits(1) != 0;
    r.collidesWithTiles = message.readBits(1) != 0;
    r.chargeShotCount = message.readBits(32);
    return r;
}

bool has(std::uint32_t bits, std::uint32_t flag)
{
    return (bits & flag) != 0;
}

// The damage kinds a record may name: 0 to 6, and 7 for none.
constexpr std::int32_t DAMAGE_TYPE_NONE = 7;
// The entity type a record names when nothing dealt the fatal hit.
constexpr std::int32_t SOURCE_TYPE_NONE = 126;

} // namespace

void Player::setMenuNetLink(MenuNetLink link)
{
    menuNetLink() = std::move(link);
}

// Packs the player's state into one word. Several flags have two sources: the server's copy
// answers with what its client last reported, any other copy works them out from its own level,
// shop and menu. deserializeServerSide unpacks the same flags, so a flag added here for the
// client's report also needs a line there.
std::uint32_t Player::getStateBits() const
{
    const MenuNetLink& menu = menuNetLink();
    bool leads = leadsTouchedObject;
    if (!isServerSide) {
        // Away from the server the player leads when it is the first customer in the line of the
        // shop it touches. An expired customer locks to null and so never matches.
        const auto* shop = dynamic_cast<const Shop*>(touchingShop.get());
        leads = shop != nullptr && !shop->customers.empty() && shop->customers.front().lock().get() == this;
    }
    // The server repeats the reported state instead of asking its own menu; elsewhere, without a
    // menu or a link, the menu counts as closed.
    bool menuOpen = isServerSide && clientMenuOpen;
    if (!isServerSide && playerMenu && menu.isOpen)
        menuOpen = menu.isOpen(*playerMenu);

    std::uint32_t bits = 0;
    const auto set = [&bits](bool condition, std::uint32_t flag) {
        if (condition)
            bits |= flag;
    };
    set(onGround, STATE_ON_GROUND);
    set(hitCeiling, STATE_HIT_CEILING);
    set(hitWallLeft, STATE_WALL_LEFT);
    set(hitWallRight, STATE_WALL_RIGHT);
    set(isEnteringExit, STATE_ENTERING_EXIT);
    set(walking, STATE_WALKING);
    set(lookingUp, STATE_LOOKING_UP);
    set(heldDown, STATE_DOWN_HELD);
    set(onLadder, STATE_ON_LADDER);
    set(isHoldingLedge, STATE_HANGING);
    set(dead, STATE_DEAD);
    set(isServerSide ? intermissionFlag : level != nullptr && level->isIntermission, STATE_INTERMISSION);
    set(inFluid, STATE_IN_FLUID);
    set(deepWater, STATE_CARRIED_RAISED);
    set(isRolling, STATE_ROLLING);
    set(makesSplashes, STATE_MAKES_SPLASHES);
    set(visible, STATE_VISIBLE);
    set(slowDescent, STATE_SLOW_DESCENT);
    set(leads, STATE_LEADS_TOUCHED);
    set(crushed, STATE_CRUSHED);
    set(stunned, STATE_STUNNED);
    set(facingLeft, STATE_FACING_LEFT);
    set(isSlowTeleporting, STATE_SLOW_TELEPORT);
    set(isEnteringExit && exitKind == 2, STATE_BRANCH_EXIT);
    set(isArrivalPending, STATE_ARRIVING);
    set(menuOpen, STATE_MENU_OPEN);
    set(isSpectatingWraith, STATE_WRAITH);
    set(controlsLocked, STATE_CONTROLS_LOCKED);
    set(actionsLocked, STATE_ACTIONS_LOCKED);
    set(ledgeGrab, STATE_LEDGE_GRAB);
    // Beyond revival: the server's copy has the client's word for it; elsewhere a wraith, or dead with no way
    // back (isOutOfPlay answers both).
    set(isOutOfPlay(), STATE_BEYOND_REVIVAL);
    set(reviveHoly, STATE_REVIVE_HOLY);
    return bits;
}

// Writes one client record. The field order and widths must match readClientRecord exactly, as the
// message carries no field names. Position, velocity and state word are the caller's values, while
// all the rest, including the offset on a platform, is taken from the player at the moment of
// writing.
void Player::serializeClientSide(
    Message& message, float frameX, float frameY, float frameVx, float frameVy, std::uint32_t stateBits)
{
    writeFloat(message, frameX);
    writeFloat(message, frameY);
    writeFloat(message, frameVx);
    writeFloat(message, frameVy);
    message.writeBits(currentSkill, 32);
    message.writeBits(static_cast<std::int32_t>(stateBits), 32);
    // This bit comes from the count exitEnterSteps and is separate from STATE_ENTERING_EXIT in the
    // state word. The server turns it into 1 or 0, so the count itself is not passed on.
    message.writeBits(exitEnterSteps > 0 ? 1 : 0, 1);
    message.writeBits(enteringPortal ? 1 : 0, 1);
    // Has to come before the two words are written, since they are taken from entityState.
    updateStatusEffectFlags();
    message.writeBits(static_cast<std::int32_t>(entityState.statusEffectFlags), 32);
    message.writeBits(static_cast<std::int32_t>(entityState.statusEffectFlags2), 32);
    for (const std::int32_t type : enchantmentStatusTypes) {
        const StatusEffect* effect = getStatusEffect(type);
        message.writeBits(effect != nullptr ? 1 : 0, 1);
        if (effect != nullptr) {
            // The magnitude goes as a whole number in one byte.
            const float magnitude = std::isfinite(effect->level) ? std::clamp(effect->level, 0.f, 255.f) : 0.f;
            message.writeBits(static_cast<std::int32_t>(magnitude), 8);
        }
    }
    const bool aiming = currentWeapon && currentWeapon->aimAngle != 0.f;
    message.writeBits(aiming ? 1 : 0, 1);
    if (aiming)
        writeFloat(message, currentWeapon->aimAngle);
    message.writeBits(grapple ? 1 : 0, 1);
    if (grapple) {
        writeFloat(message, grapple->x);
        writeFloat(message, grapple->y);
        // Ten links of 6 and a last segment of 2.5 go as 62.5. followReportedGrapple measures its
        // chain by the same formula.
        writeFloat(
            message, static_cast<float>(grapple->links.size()) * grapple->linkSpacing + grapple->lastSegmentLength);
        // A hook at rest counts as moving right, since only a negative speed sets the bit.
        message.writeBits(grapple->vx < 0.f ? 1 : 0, 1);
        message.writeBits(grapple->retracting ? 1 : 0, 1);
        message.writeBits(grapple->flying ? 1 : 0, 1);
        message.writeBits(grapple->attached ? 1 : 0, 1);
    }
    message.writeBits(bulwarkCooldown, 8);
    message.writeBits(ledgeSideRight ? 1 : 0, 1);
    const bool wraithOrSkeleton = isOutOfPlay() || isSkeleton;
    message.writeBits(wraithOrSkeleton ? 1 : 0, 1);
    if (wraithOrSkeleton) {
        message.writeBits(lastDamageSourceType, 8);
        message.writeBits(lastDamageType, 8);
    }
    const MenuNetLink& menu = menuNetLink();
    // 0 goes out when there is no menu or no link, so the byte is always present for the reader.
    message.writeBits(playerMenu && menu.selection ? menu.selection(*playerMenu) : 0, 8);
    message.writeBits(platformRef ? platformRef->netId : -1, 32);
    if (platformRef) {
        // Where the player stands on the platform, from the platform's corner.
        writeFloat(message, x - platformRef->x);
        writeFloat(message, y - platformRef->y);
    }
    message.writeBits(phasing ? 1 : 0, 1);
    message.writeBits(collidesWithTiles ? 1 : 0, 1);
    message.writeBits(chargeShotCount, 32);
}

// Applies one client record to the server's copy of the player. The record is read whole and its
// numbers checked first, so a false return leaves the player untouched. After that point a single
// bad value, such as a skill index or a platform id, is logged and skipped while the rest still
// applies, and the result is true.
bool Player::deserializeServerSide(Message& message)
{
    const ClientRecord r = readClientRecord(message);
    // Checked once for the whole record: a field missing anywhere makes all of it useless, as
    // later fields would not hold what they claim.
    if (message.overflowed()) {
        LOG(L_SERVER) << "Player::deserializeServerSide"
                      << ": player " << static_cast<int>(playerIndex) << ": the record ends early, refused";
        return false;
    }

    // The client steps its own player: its position and velocity are taken as they are, but only numbers a
    // level can hold (the light and tile lookups turn them into tile numbers).
    // The same holds for the hook's place, the aim and the offset on a carrying platform (the rope's length is
    // bounded by the hook's own link limit).
    constexpr float FARTHEST = 1000000.f;
    std::vector<float> numbers { r.x, r.y, r.vx, r.vy, r.aimAngle.value_or(0.f) };
    if (r.grapple)
        numbers.insert(numbers.end(), { r.grapple->x, r.grapple->y });
    if (r.platformNetId != -1)
        numbers.insert(numbers.end(), { r.platformOffset.x, r.platformOffset.y });
    for (const float value : numbers) {
        // The finite test is needed beside the range test, because NaN compares false with
        // everything and would pass the second one alone.
        if (!std::isfinite(value) || std::abs(value) > FARTHEST) {
            LOG(L_SERVER) << "Player::deserializeServerSide"
                          << ": player " << static_cast<int>(playerIndex) << ": position or speed " << value
                          << " out of range, refused";
            return false;
        }
    }
    x = r.x;
    y = r.y;
    vx = r.vx;
    vy = r.vy;
    // On the final lift the player rides where the lift is now, not where its client saw the lift a line's delay
    // ago.
    checkFinalElevator();
    exitEnterSteps = r.enteringExit ? 1 : 0;
    enteringPortal = r.portalRequest;

    // The status words, keeping the server's own Regeneration: it is taken out while the words are applied, a
    // Regeneration the words made is ended, and the server's are put back.
    std::vector<std::unique_ptr<StatusEffect>> regeneration;
    // Moving the pointer out before erasing keeps the effect object alive with all its state;
    // erase then returns the next place to look at.
    for (auto it = statusEffects.begin(); it != statusEffects.end();) {
        if (*it && (*it)->type == STATUS_REGENERATION) {
            regeneration.push_back(std::move(*it));
            it = statusEffects.erase(it);
        } else {
            ++it;
        }
    }
    // A scratch state holding only the two received words, so that the player's own entityState is
    // not overwritten to apply them.
    EntityState words;
    words.statusEffectFlags = r.statusWord0;
    words.statusEffectFlags2 = r.statusWord1;
    applyStatusEffectFlags(words);
    // The server's own effects are out of the list at this point, so this ends only those the
    // words brought in.
    for (const auto& effect : statusEffects)
        if (effect && effect->type == STATUS_REGENERATION)
            effect->startOrEndEffect(false);
    for (auto& effect : regeneration)
        statusEffects.push_back(std::move(effect));

    // Runs after the words are applied, since the effects whose level is set here may have been
    // created by them. An enchantment that is still missing is logged and its magnitude dropped.
    for (std::size_t i = 0; i < enchantmentStatusTypes.size(); ++i) {
        if (!r.enchantments[i])
            continue;
        if (StatusEffect* effect = getStatusEffect(enchantmentStatusTypes[i]))
            effect->level = static_cast<float>(*r.enchantments[i]);
        else
            LOG(L_ERROR) << "Player::deserializeServerSide"
                         << ": StatusEffect not found!";
    }

    if (r.currentSkill != currentSkill) {
        const auto index = static_cast<std::size_t>(r.currentSkill);
        // The index must be in range and its slot filled. If not, the server stays with the skill
        // it had and takes the rest of the record as usual.
        if (r.currentSkill >= 0 && index < skills.size() && skills[index])
            selectSkill(static_cast<std::uint32_t>(index), true);
        else
            LOG(L_SERVER) << "Player::deserializeServerSide"
                          << ": player " << static_cast<int>(playerIndex) << ": refused skill index " << r.currentSkill
                          << " of " << skills.size();
    }

    const std::uint32_t bits = r.stateBits;
    // Taken before the flag is overwritten, so that further down a fresh grab can be told from a
    // hang that goes on.
    const bool wasHanging = isHoldingLedge;
    onGround = has(bits, STATE_ON_GROUND);
    hitCeiling = has(bits, STATE_HIT_CEILING);
    hitWallLeft = has(bits, STATE_WALL_LEFT);
    hitWallRight = has(bits, STATE_WALL_RIGHT);
    isEnteringExit = has(bits, STATE_ENTERING_EXIT);
    walking = has(bits, STATE_WALKING);
    lookingUp = has(bits, STATE_LOOKING_UP);
    heldDown = has(bits, STATE_DOWN_HELD);
    onLadder = has(bits, STATE_ON_LADDER);
    isHoldingLedge = has(bits, STATE_HANGING);
    intermissionFlag = has(bits, STATE_INTERMISSION);
    inFluid = has(bits, STATE_IN_FLUID);
    deepWater = has(bits, STATE_CARRIED_RAISED);
    isRolling = has(bits, STATE_ROLLING);
    makesSplashes = has(bits, STATE_MAKES_SPLASHES);
    visible = has(bits, STATE_VISIBLE);
    slowDescent = has(bits, STATE_SLOW_DESCENT);
    leadsTouchedObject = has(bits, STATE_LEADS_TOUCHED);
    crushed = has(bits, STATE_CRUSHED);
    stunned = has(bits, STATE_STUNNED);
    facingLeft = has(bits, STATE_FACING_LEFT);

    const bool slowTeleport = has(bits, STATE_SLOW_TELEPORT);
    // The old flag is compared with the new bit: a falling bit finishes the teleport, while a
    // rising one starts it only if the client also asked for a portal and the player touches one
    // here. The flag is assigned afterwards, because assigning it first would hide both changes.
    if (isSlowTeleporting && !slowTeleport) {
        LOG(L_SERVER) << "finish slow teleport.";
        finishSlowTeleport();
    } else if (!isSlowTeleporting && slowTeleport && r.portalRequest) {
        if (auto portal = std::dynamic_pointer_cast<Teleportal>(touchingTeleportal))
            portal->teleport(shared_from_this());
    }
    isSlowTeleporting = slowTeleport;

    // The writer sets this bit only for exit kind 2 while the player is entering. A clear bit may
    // therefore mean another kind or no exit at all, and exitKind is left alone.
    if (has(bits, STATE_BRANCH_EXIT))
        exitKind = 2;
    isArrivalPending = has(bits, STATE_ARRIVING);
    clientMenuOpen = has(bits, STATE_MENU_OPEN);
    const MenuNetLink& menu = menuNetLink();
    // Only a toggle is available, so it is called just when the two sides differ; calling it for
    // every record would open and close the menu in turn.
    if (playerMenu && menu.isOpen && menu.toggle && menu.isOpen(*playerMenu) != clientMenuOpen)
        menu.toggle(*playerMenu);

    const bool wraith = has(bits, STATE_WRAITH);
    // Acts on changes only, so a wraith that stays one is not converted again by the next record.
    if (wraith && !isSpectatingWraith) {
        becomeWraith();
    } else if (!wraith && isSpectatingWraith) {
        revive(false);
        // Set after revive, so a player leaving the wraith state ends up as a skeleton whatever
        // revive did to these two flags.
        isSkeleton = true;
        isSpectatingWraith = false;
    }
    controlsLocked = has(bits, STATE_CONTROLS_LOCKED);
    actionsLocked = has(bits, STATE_ACTIONS_LOCKED);
    ledgeGrab = has(bits, STATE_LEDGE_GRAB);
    // emitLight on the server reads this to decide whether the player still shines.
    reportedDead = has(bits, STATE_BEYOND_REVIVAL);
    reviveHoly = has(bits, STATE_REVIVE_HOLY);
    const bool deadNow = has(bits, STATE_DEAD);
    // dead still holds the former state here, so revive runs once, on the change from dead to
    // alive. reviveHoly was taken from the same record just above and tells it which revival to
    // do.
    if (!deadNow && dead)
        revive(reviveHoly);
    dead = deadNow;

    if (r.aimAngle && currentWeapon)
        currentWeapon->aimAngle = *r.aimAngle;

    if (r.grapple)
        followReportedGrapple(r.grapple->x, r.grapple->y, r.grapple->ropeLength, r.grapple->movingLeft,
            r.grapple->returning, r.grapple->flying, r.grapple->hooked);

    bulwarkCooldown = r.bulwarkCooldown;
    ledgeSideRight = r.ledgeSideRight;
    // The two values are judged separately: if one is refused, it keeps its former value and the
    // other is still taken.
    if (r.wraithOrSkeleton) {
        // The fatal hit names an entity type and a damage kind: values outside those tables are not kept.
        if (isAssignedEntityType(r.lastDamageSourceType) || r.lastDamageSourceType == SOURCE_TYPE_NONE)
            lastDamageSourceType = static_cast<std::uint8_t>(r.lastDamageSourceType);
        else
            LOG(L_SERVER) << "Player::deserializeServerSide"
                          << ": refused fatal hit source type " << r.lastDamageSourceType;
        if (r.lastDamageType >= 0 && r.lastDamageType <= DAMAGE_TYPE_NONE)
            lastDamageType = r.lastDamageType;
        else
            LOG(L_SERVER) << "Player::deserializeServerSide"
                          << ": refused fatal hit damage type " << r.lastDamageType;
    }

    // Comes after the menu was opened or closed above, so the selection is set on the menu in its
    // new state.
    if (playerMenu && menu.setSelection)
        menu.setSelection(*playerMenu, r.menuSelection);

    // Played on the change only; otherwise the sound would start again with every record while the
    // player hangs.
    if (isHoldingLedge && !wasHanging && isServerSide && level != nullptr)
        level->playSound(getCenter(), playerIndex, "player/grab_ledge1.wav");
    // Hanging on a ledge takes the hands, so a carried unit is let go, except a fairy. The unit is
    // told first, because the reset gives up the pointer needed to reach it.
    if (isHoldingLedge && heldUnit && !holdsFairy()) {
        heldUnit->setPickedUp(std::weak_ptr<Unit>());
        heldUnit.reset();
    }

    // Three cases: -1 clears the platform, the id already held changes nothing, and a new id is
    // looked up in the level. An id that is refused leaves the former platform in place.
    if (r.platformNetId == -1) {
        platformRef.reset();
    } else if (!platformRef || platformRef->netId != r.platformNetId) {
        std::shared_ptr<Entity> found = level != nullptr ? level->getEntityByNetId(r.platformNetId) : nullptr;
        // The cast of a null pointer gives null, so an unknown id takes the same refusal as an
        // entity of the wrong type.
        const auto* platform = dynamic_cast<const Platform*>(found.get());
        if (platform != nullptr && found->type == EntityType::PLATFORM
            && platform->platformType == Platform::FLOATING_TILE) {
            platformRef = found;
            // The landing is reported once, when the platform changes, and not with every record
            // that names the same one.
            if (found->isServerSide && std::isfinite(r.platformOffset.x) && std::isfinite(r.platformOffset.y))
                found->onLandedUpon(r.platformOffset);
        } else {
            LOG(L_SERVER) << "Player::deserializeServerSide"
                          << ": net id " << r.platformNetId << " is no carrying platform";
        }
    }

    phasing = r.phasing;
    collidesWithTiles = r.collidesWithTiles;
    chargeShotCount = r.chargeShotCount;
    return true;
}

// Keeps the server's hook in line with the client's in three stages: make one if none exists, fit
// the chain to the reported length, then copy the flags. The reported position is used only for a
// new hook; one that exists is not moved by it.
void Player::followReportedGrapple(
    float gx, float gy, float ropeLength, bool movingLeft, bool returning, bool flying, bool hooked)
{
    // A hook already on its way back is not created just to vanish, so a report of one without a
    // server hook ends at the check below.
    if (!grapple && !returning && level != nullptr) {
        // Only the direction was sent, so a flying hook starts at 9 to the left or right and 9
        // upwards; one that is not flying starts at rest.
        const float launchVx = flying ? (movingLeft ? -9.f : 9.f) : 0.f;
        const float launchVy = flying ? -9.f : 0.f;
        auto hook = std::make_shared<Grapple>(
            0, gx, gy, launchVx, launchVy, std::static_pointer_cast<Unit>(shared_from_this()));
        std::shared_ptr<Entity> entity = hook;
        level->addEntity(entity);
        grapple = hook;
    }
    if (!grapple)
        return;
    Grapple& hook = *grapple;
    // Measured anew at each loop test, since both loops change the links it counts.
    const auto currentLength
        = [&hook] { return static_cast<float>(hook.links.size()) * hook.linkSpacing + hook.lastSegmentLength; };
    // The chain never holds more links than a hook of its maximum length may, whatever length is reported.
    while (ropeLength - hook.linkSpacing > currentLength() && hook.links.size() < hook.maxLinkCount())
        hook.addLink(hook.getCenterX(), hook.getCenterY() + 0.01f * static_cast<float>(hook.links.size()));
    // One link of slack is allowed. With a spacing of 4, a length of 40 and a report of 30, links
    // go at 40 and at 36, and 32 stays because it is not above 34. A NaN length makes both loop
    // conditions false and leaves the chain as it is.
    while (currentLength() > ropeLength + hook.linkSpacing && !hook.links.empty()) {
        // Marked dead before it leaves the chain, as popping alone only drops the chain's own hold
        // on it.
        hook.links.back()->dead = true;
        hook.links.pop_back();
    }
    hook.retracting = returning;
    hook.flying = flying;
    hook.attached = hooked;
}

// Collects what a rejoining client needs into one record. Between taking the equipment off and
// putting it back there must be no early return, or the player would be left without it.
void Player::writeReconnectData(Message& message)
{
    // The stats go without equipment: everything worn comes off for the writing and goes back on after.
    const std::vector<std::shared_ptr<Item>> worn = inventory.unequipAll();

    ReconnectData data;
    data.x = x;
    data.y = y;
    data.vx = vx;
    data.vy = vy;
    data.hp = hp;
    data.dead = dead;
    data.isSkeleton = isSkeleton;
    data.isSpectatingWraith = isSpectatingWraith;
    data.experienceLevel = experienceLevel;
    data.affinityPoints = affinityPoints;
    for (const auto& tree : affinities) {
        // The list stops growing at the record's limit; trees beyond it and empty entries are left
        // out.
        if (!tree || data.affinities.size() == ReconnectData::MAX_AFFINITIES)
            continue;
        // Only a stat tree needs to say which stat it stands for; the others send 0 there.
        data.affinities.push_back({ static_cast<std::uint8_t>(tree->type),
            tree->type == AFFINITY_STATS ? tree->getValue() : 0, tree->level });
    }
    data.baseStats = baseStats;
    data.bonusStats = bonusStats;
    // Both lists go out with a fixed length: a shorter one is filled with zeros, a longer one cut.
    data.baseStats.resize(ReconnectData::STAT_COUNT, 0);
    data.bonusStats.resize(ReconnectData::STAT_COUNT, 0);
    data.fireResistance = fireResistance;
    data.coldResistance = coldResistance;
    data.electricResistance = electricResistance;
    data.poisonResistance = poisonResistance;
    data.armor = armor;
    for (const auto& skill : skills) {
        if (!skill || data.skills.size() == ReconnectData::MAX_SKILLS)
            continue;
        // The level is capped before it becomes a byte, as a plain cast would turn 300 into 44.
        // The charges go as they are.
        data.skills.push_back({ static_cast<std::uint8_t>(skill->type),
            static_cast<std::uint8_t>(std::min<std::uint32_t>(skill->level, 255)), skill->charges });
    }
    data.backgroundType = background.type;
    data.attackCounter = attackCounter;
    writeReconnectRecord(message, data);

    for (const std::shared_ptr<Item>& item : worn)
        inventory.equipItem(item);
}

// Rebuilds the player from the record, and the order matters. The affinity trees are levelled up
// first, then health, resistances, stats and points are overwritten, so the record's numbers hold
// whatever the level-ups did to them. The skills are rebuilt from the record after that.
void Player::setReconnectData(const ReconnectData& data)
{
    LOG(L_CLIENT) << "Player::setReconnectData";
    x = data.x;
    y = data.y;
    vx = data.vx;
    vy = data.vy;

    // The old trees go first, otherwise the recorded ones would be added beside them.
    clearAffinities();
    for (const ReconnectData::AffinityEntry& entry : data.affinities) {
        std::unique_ptr<Affinity> tree;
        if (entry.type == AFFINITY_STATS)
            tree = std::make_unique<AffinityStats>(entry.statIndex);
        else
            tree = Affinity::getNewAffinity(entry.type, 0);
        tree->buildTexts();
        // The reference stays valid after the move: only the ownership passes to the list, while
        // the tree stays where it is in memory.
        Affinity& added = *tree;
        affinities.push_back(std::move(tree));
        // At most ten levels, and never past the tree's last one.
        for (int step = 0; step < 10 && added.level < entry.level && added.level < added.maxLevel; ++step) {
            LOG(L_DEBUG) << "Player::setReconnectData"
                         << "Leveling up affinity " << added.name << " from " << added.level << " to "
                         << added.level + 1;
            // Each level is gained again through levelUp, because the record carries the tree's
            // level and not the perks that came with it.
            added.levelUp(perks);
        }
    }

    hp = data.hp;
    dead = data.dead;
    isSkeleton = data.isSkeleton;
    isSpectatingWraith = data.isSpectatingWraith;
    // A wraith gets its controls back at once; for any other state the lock is left as it was.
    if (isSpectatingWraith)
        controlsLocked = false;

    fireResistance = data.fireResistance;
    coldResistance = data.coldResistance;
    electricResistance = data.electricResistance;
    poisonResistance = data.poisonResistance;
    armor = data.armor;
    experienceLevel = data.experienceLevel;
    affinityPoints = data.affinityPoints;
    baseStats = data.baseStats;
    bonusStats = data.bonusStats;
    // Brought to the full count again here, so code that indexes the stats finds every entry even
    // if the record came with fewer.
    baseStats.resize(ReconnectData::STAT_COUNT, 0);
    bonusStats.resize(ReconnectData::STAT_COUNT, 0);

    // The slots and the quick list are emptied before skills.clear() destroys the skills they may
    // refer to.
    controlledSkills.assign(4, nullptr);
    quickSkills.clear();
    skills.clear();
    // Skill indexes from the old list mean nothing in the new one, so the selection returns to the
    // first.
    currentSkill = 0;
    for (const ReconnectData::SkillEntry& entry : data.skills) {
        std::unique_ptr<Skill> skill = ReconnectData::makeSkill(entry);
        Skill& added = *skill;
        addSkill(std::move(skill), false);
        // Set after addSkill, so the recorded number of charges is the one that stays.
        added.charges = entry.charges;
    }

    // Only the type is sent. A temporary background built from it supplies the name and texts,
    // which are copied field by field, leaving anything else in background as it is.
    CharacterBackground record(data.backgroundType);
    background.type = record.type;
    background.name = record.name;
    background.description = record.description;
    background.pros = record.pros;
    background.cons = record.cons;

    LOG(L_CLIENT) << "Player::setReconnectData"
                  << " affinityPoints: " << affinityPoints;
    attackCounter = data.attackCounter;
}
