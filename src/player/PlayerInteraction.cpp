// Interaction with what the player touches, the emote wheel and emotes, the hover label and the save-point menu.
#include "player/Player.h"

#include "base/Log.h"
#include "base/Random.h"
#include "character/PetDog.h"
#include "combat/SpellEntity.h"
#include "input/Input.h"
#include "level/Level.h"
#include "monsters/Thief.h"
#include "objects/Bonfire.h"
#include "objects/Chest.h"
#include "objects/Grave.h"
#include "objects/HoverText.h"
#include "objects/LoadSavePoint.h"
#include "objects/Shop.h"
#include "objects/Shrine.h"
#include "objects/Sign.h"

#include <cmath>
#include <memory>

namespace {

// The roar's wave starts as a box one pixel across (it grows round its centre): half of it puts the centre on the
// player's.
constexpr float ROAR_HALF_SIZE = 0.5f;

// A unit nobody carries or holds.
bool isFree(const Unit& unit)
{
    return !unit.isHeld() && unit.telepathicOwner.expired();
}

} // namespace

std::shared_ptr<LoadSavePoint> Player::touchedSavePoint() const
{
    return std::dynamic_pointer_cast<LoadSavePoint>(touchingSavePoint);
}

bool Player::isOwnNetworkedClientPlayer() const
{
    return isClientSide && locallyControlled;
}

void Player::interact()
{
    // Every swing takes the press; releasing a rod's swing as a cast comes with the attacks.
    if (isAttacking && currentWeapon)
        return;

    // Enchanting: a fully concentrated cast is bestowed on the player instead of being released. With down held
    // the spell is stored in a mana orb instead, to be cast from it later (down with the skill button).
    if (onGround && isCasting && perks.enchantLevel > 0 && getCurrentSkill() != nullptr && castPercent() >= 1.f) {
        isCasting = false;
        castTimer = 0;
        if (heldDown)
            summonManaOrb();
        else
            enchant();
        return;
    }
    // Lion's Roar: a push wave from the player's centre. The push is made where the creatures are decided (a
    // local game or the server); a client sees the server's.
    if (!isSkeleton && perks.roarEnabled && perks.roarCooldown == 0 && heldUp) {
        perks.roarCooldown = 100;
        if (level && !isClientSide) {
            const sf::Vector2f centre = getCenter();
            auto push = std::make_shared<SpellEntity>(SpellEntity::PUSH, team, centre.x - ROAR_HALF_SIZE,
                centre.y - ROAR_HALF_SIZE, facingLeft, shared_from_this());
            std::shared_ptr<Entity> added = push;
            level->addEntity(added);
            level->playSound(centre, 4, "enemy/act1/goblin_king_roar1.wav");
        }
        return;
    }
    // The dog whistle.
    if (petDog && heldUp && !isSkeleton && !isSpectatingWraith) {
        petDog->whistle();
        return;
    }
    if (isAttacking || frozen)
        return;

    if (heldLeft || heldRight) {
        if (isSkeleton)
            return;
        if (perks.rollEnabled && rollCooldown == 0 && !isRolling && onGround && !atBonfire && !headInFluid && !isCasting)
            roll();
        if (perks.sprintEnabled && sprintTimer == 0 && !hasStatusEffect(STATUS_EXHAUSTED)) {
            sprintTimer = 240;
            updateStats(false, false);
        }
        return;
    }

    bool pickedUp = false;
    if ((heldDown || inFluid) && !atBonfire) {
        auto fairy = std::dynamic_pointer_cast<Unit>(touchingFairy);
        if (!isSkeleton && !carriedUnit && !isClientSide && fairy && isFree(*fairy)) {
            carriedUnit = fairy;
            fairy->setPickedUp(std::static_pointer_cast<Unit>(shared_from_this()));
            // A fairy circling the bonfire does not let herself be taken.
            if (fairy->isHeld())
                pickedUp = true;
            else
                carriedUnit.reset();
        } else if (!heldUnit) {
            for (const auto& entity : carryablesInReach) {
                auto unit = std::dynamic_pointer_cast<Unit>(entity);
                if (!unit || !isFree(*unit))
                    continue;
                if (!isClientSide) {
                    heldUnit = unit;
                    unit->setPickedUp(std::static_pointer_cast<Unit>(shared_from_this()));
                    holdOffset = unit->getCenter() - getCenter();
                }
                removeStatusEffect(STATUS_STEALTH);
                pickedUp = true;
                break;
            }
        }
    }

    // A portal entrance sends a player only when he asks (its touch sends everything else). Each side moves its
    // own copy; on a client that is the player it steps.
    if (auto portal = std::dynamic_pointer_cast<SpellEntity>(touchingPortal)) {
        portal->enterPortal(shared_from_this());
        return;
    }
    if (auto sign = std::dynamic_pointer_cast<Sign>(touchingSign))
        sign->read();
    if (pickedUp)
        return;

    if (auto shop = std::dynamic_pointer_cast<Shop>(touchingShop); shop && !hasStatusEffect(STATUS_STEALTH)) {
        LOG(static_cast<LogLevel>(Log::sideLevel(isServerSide, isClientSide)))
            << "Calling touchingShop->activate(this)";
        shop->activate(std::static_pointer_cast<Player>(shared_from_this()));
    }

    if (!isSkeleton) {
        if (auto savePoint = touchedSavePoint(); savePoint && !savePoint->activated())
            savePoint->activate();
        auto shrine = std::dynamic_pointer_cast<Shrine>(touchingShrine);
        if (shrine && !touchingTeleportal && (shrine->shrineType == Shrine::GOD_BLOOD || shrine->shrineType == Shrine::GOD_LIGHT))
            shrine->activate(std::static_pointer_cast<Player>(shared_from_this()), false);
        if (touchingThief) {
            touchingThief->confirmHeist(*this);
            touchingThief.reset();
        }
        if (auto grave = std::dynamic_pointer_cast<Grave>(touchingGrave))
            grave->tryRevive(std::static_pointer_cast<Player>(shared_from_this()));
    }

    if (auto bonfire = std::dynamic_pointer_cast<Bonfire>(touchingBonfire); bonfire && !isRolling) {
        if (!isOwnNetworkedClientPlayer())
            bonfire->light(std::static_pointer_cast<Player>(shared_from_this()));
    }
}

// ---- Emote wheel ----

void Player::toggleEmoteMenu()
{
    if (isSlowTeleporting)
        return;
    if (emoteWheelOpen) {
        emoteWheelOpen = false;
        return;
    }
    emoteSelection = -1;
    emoteSelection2 = -1;
    emoteHover = -1;
    emoteWheelAlpha = 0.f;
    emoteHighlight = 0.f;
    emoteWheelOpen = true;
}

void Player::updateEmoteMenu(const Input& input, int slot)
{
    // Right, up, left and down, as wheel directions 0 to 3.
    static constexpr int ACTIONS[4] = { ACTION_RIGHT, ACTION_UP, ACTION_LEFT, ACTION_DOWN };
    for (int direction = 0; direction < 4 && emoteWheelOpen; ++direction)
        readEmoteDirection(input, slot, ACTIONS[direction], direction);
}

void Player::readEmoteDirection(const Input& input, int slot, int action, int direction)
{
    if (slot < 0 || slot >= static_cast<int>(input.controllers.size()) || !input.controllers[slot].enabled)
        return;
    if (input.isActionPressed(action, slot))
        emoteHover = direction;
    if (input.isActionReleased(action, slot) && emoteHover == direction) {
        if (emoteSelection == -1) {
            emoteSelection = direction;
            emoteSelection2 = -1;
        } else if (direction == (emoteSelection + 2) % 4) {
            emoteSelection = -1;
        } else {
            emoteSelection2 = direction;
        }
        emoteHover = -1;
    }
    if (emoteSelection < 0 || emoteSelection2 < 0)
        return;

    // Three emotes per first direction; the column follows the second direction, skipping the opposite one.
    const int first = emoteSelection;
    const int second = emoteSelection2;
    int column = second;
    if (first == 0 && second == 3)
        column = 2;
    else if (first == 2)
        column = second == 3 ? 0 : second;
    else if (first == 3 && second == 3)
        column = 1;
    doEmote(static_cast<std::uint8_t>(3 * first + column), false);
    emoteWheelOpen = false;
}

void Player::doEmote(std::uint8_t id, bool fromNetwork)
{
    if (id >= EMOTE_ID_COUNT) {
        LOG(L_WARNING) << "Player::doEmote"
                       << ": emote id out of range: " << static_cast<int>(id);
        return;
    }
    const bool ownClientPlayer = isOwnNetworkedClientPlayer();
    if (ownClientPlayer && !fromNetwork) {
        // The server shows it to everyone, this client included.
        if (id == EMOTE_RANDOM)
            id = static_cast<std::uint8_t>(EMOTE_RANDOM_FIRST + randomInt() % 6);
        queuedEmotes.push_back(id);
        emoteCooldown = 30;
        return;
    }
    LOG(L_DEBUG) << "Do emote. " << static_cast<int>(id);
    emoteId = id;
    if (!ownClientPlayer)
        emoteCooldown = 30;
    if (id == EMOTE_RANDOM) {
        emoteTimer = 300;
        emoteId = static_cast<std::uint8_t>(EMOTE_RANDOM_FIRST + randomInt() % 6);
    } else {
        emoteTimer = id < EMOTE_RANDOM_FIRST ? 200 : 300;
    }
}

// ---- Hover label ----

void Player::attachHoverText(const std::shared_ptr<HoverText>& text)
{
    if (!text)
        return;
    if (hoverText) {
        LOG(L_ERROR) << "Player::attachHoverText"
                     << "already have an attached HoverText!";
        return;
    }
    if (text->getAttachedEntity()) {
        LOG(L_ERROR) << "Player::attachHoverText"
                     << " HoverText already attached to something!";
        return;
    }
    hoverText = text;
    text->setAttachedEntity(shared_from_this());
}

void Player::detachHoverText()
{
    if (!hoverText) {
        LOG(L_ERROR) << "Player::detachHoverText"
                     << " already detached from any HoverText!";
        return;
    }
    hoverText->setAttachedEntity(nullptr);
    hoverText->dead = true;
    hoverText.reset();
}

// ---- Button prompt ----

std::string Player::hoverPromptCode() const
{
    // A save point's dialog is open: its choices are confirmed with melee (up and down move between them).
    if (const auto savePoint = touchedSavePoint(); savePoint && savePoint->activated())
        return "@AT";
    // A chest opens with up: shown when this player can open it (unlocked, or with a key to unlock it).
    if (const auto chest = std::dynamic_pointer_cast<Chest>(touchingChest);
        chest && !chest->opened && (!chest->locked || hasKey()))
        return "@UP";
    if (!itemsInReach.empty())
        return "@DO";
    // What interact would use here, in its own order.
    if (const auto shop = std::dynamic_pointer_cast<Shop>(touchingShop); shop && !hasStatusEffect(STATUS_STEALTH)
        && !shop->isCustomer(*this) && !shop->isClosed() && shop->stockCount > 0)
        return "@EX";
    if (!isSkeleton) {
        if (const auto savePoint = touchedSavePoint(); savePoint && savePoint->isAvailable() && !savePoint->activated())
            return "@EX";
        const auto shrine = std::dynamic_pointer_cast<Shrine>(touchingShrine);
        if (shrine && !touchingTeleportal && (shrine->shrineType == Shrine::GOD_BLOOD || shrine->shrineType == Shrine::GOD_LIGHT))
            return "@EX";
        if (touchingGrave)
            return "@EX";
    }
    if (touchingBonfire && !atBonfire && !isRolling)
        return "@EX";
    // A sign is read with interact.
    if (const auto sign = std::dynamic_pointer_cast<Sign>(touchingSign); sign && !sign->isShowing())
        return "@EX";
    return {};
}

void Player::stepHoverPrompt()
{
    if (!hoverText)
        return;
    hoverText->x = x;
    hoverText->y = y - 18.f;
    const std::string code = onGround && std::abs(vx) < 0.1f ? hoverPromptCode() : std::string();
    if (code.empty()) {
        hoverPromptSteps = 0;
        return;
    }
    if (++hoverPromptSteps > 40) {
        hoverText->text = code;
        hoverText->show(playerIndex);
    }
}

// ---- Player menu and save-point menu ----

void Player::onPlayerMenuPressed()
{
    if (auto savePoint = touchedSavePoint(); savePoint && savePoint->activated()) {
        savePoint->cancel();
        touchingSavePoint.reset();
    }
    // Otherwise a held-out swing is dropped: that comes with the attacks.
}

bool Player::saveMenuSelectPress()
{
    auto savePoint = touchedSavePoint();
    if (!savePoint || !savePoint->activated())
        return false;
    savePoint->selectPress();
    return true;
}

bool Player::saveMenuSelectRelease()
{
    auto savePoint = touchedSavePoint();
    if (!savePoint || !savePoint->activated())
        return false;
    savePoint->selectRelease();
    return true;
}
