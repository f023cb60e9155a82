// The thief as the quest character: the heist item it wants, the stash it places near the shop, its greeting,
// the hand-over in the intermission, its disappearance and the reward it pays.
#include "monsters/Thief.h"

#include "base/Log.h"
#include "base/Random.h"
#include "base/TileOf.h"
#include "items/Item.h"
#include "items/ItemGenerator.h"
#include "level/Level.h"
#include "net/events/NetEvent.h"
#include "objects/Shop.h"
#include "objects/SpeechBubble.h"
#include "player/Player.h"

#include <algorithm>
#include <cmath>

namespace {

using tiles::tileOf;

} // namespace

// Builds the thief's own pattern of the item it wants. It is never added to the level here:
// confirmHeist compares the type and seed of a player's items with it. A type outside the known
// range leaves both heistItem and heistPrepared as they were.
void Thief::createHeistItem(std::int32_t itemType, std::uint32_t seed)
{
    if (itemType < 0 || itemType >= Level::ITEM_TYPE_COUNT) {
        LOG(L_ERROR) << "Thief::createHeistItem"
                     << ": item type " << itemType << " is not a kind; no heist item";
        return;
    }
    heistItem = std::make_shared<Item>(level, 0.f, 0.f, itemType, 1);
    heistItem->seed = seed;
    heistItem->generateCost();
    heistItem->setNameAndDescription(false);
    heistPrepared = true;
}

// Acts only on a living quest thief made invulnerable by confirmHeist. It reads vanishTimer but
// does not count it: runQuestNpcAI does that. Above 60 the thief gives off one particle per call,
// at exactly 60 it bursts, and below 60 nothing more is shown.
void Thief::stepVanishing(bool authority)
{
    if (!(questNpc && invulnerable && hp > 0.f))
        return;
    auto sparkle
        = [&] { level->addParticle(x + width * randomCanonical(), y + height * randomCanonical(), 3, 0, false); };
    if (vanishTimer > 60) {
        sparkle();
    } else if (vanishTimer == 60) {
        if (authority)
            level->playSound(getCenter(), NetEvent::NO_ORIGINATOR, "player/enter_stealth_mode.wav");
        for (int i = 0; i < 50; ++i)
            sparkle();
        // Only a thief in the intermission pays. A thief that vanishes on an ordinary floor has
        // merely started the quest, so its burst ends without gold and leaves thiefRendezvous set.
        if (authority && level->levelType == INTERMISSION_LEVEL_TYPE) {
            level->thiefRendezvous = false;
            payReward();
        }
    }
}

// Splits heistReward into random piles whose sum is exactly the reward. With a reward of 10 and
// three piles, the first may hold 1 to 8 coins; if it takes 5, the second may hold 1 to 4; if that
// takes 2, the last gets the remaining 3. A reward of zero makes no pile.
void Thief::payReward()
{
    const std::int32_t piles = std::min(heistReward, MAX_REWARD_PILES);
    std::int32_t remaining = heistReward;
    for (std::int32_t i = 0; i < piles; ++i) {
        const std::int32_t pilesLeft = piles - i;
        std::int32_t coins = 1;
        if (pilesLeft == 1) {
            // The last pile holds what is left, so the whole reward is paid.
            coins = remaining;
        } else {
            // One coin is held back for each pile still to be made, this one included, so that no
            // later pile comes out empty.
            const std::int32_t spare = remaining - pilesLeft;
            coins = 1 + (spare > 0 ? randomInt() % (spare + 1) : 0);
        }
        remaining -= coins;
        auto pile = std::make_shared<Item>(level, getCenterX(), getCenterY(), Item::GOLD_ITEM_TYPE, coins);
        pile->value = coins;
        pile->centerAt(getCenterX(), getCenterY());
        // Negative is upwards: a pile leaps up at 2 to 4 pixels a step and drifts at most half a
        // pixel a step to either side.
        pile->vy = -2.f - 2.f * randomCanonical();
        pile->vx = randomCanonical() - 0.5f;
        std::shared_ptr<Entity> entity = pile;
        level->addEntity(entity);
    }
}

// ---- the quest character ----

void Thief::runQuestNpcAI()
{
    if (level == nullptr) {
        LOG(L_ERROR) << "Thief::runQuestNpcAI"
                     << ": level is null!!!";
        return;
    }
    // The stash is placed in the first call that has a level. The flag is set below even without a
    // shop or on a client, so the placement is not tried again.
    if (!heistPrepared) {
        const auto shop = std::dynamic_pointer_cast<Shop>(level->getShop());
        if (shop && !isClientSide) {
            // The spot lies seven tiles behind the shop, on the side it faces away from. For a
            // shop facing left in column 50 and row 20, the platform goes to column 57, row 19,
            // and the stash is centred in the tile above it, at x 920 and y 296.
            const int column = tileOf(shop->getCenterX()) + (shop->facingLeft ? 7 : -7);
            const int row = tileOf(shop->getCenterY());
            level->setTilePlatform(column, row - 1, true, true, true);
            auto stash = std::make_shared<Item>(level, 0.f, 0.f, STASH_ITEM_TYPE, 1);
            stash->centerAt(static_cast<float>(column * 16 + 8), static_cast<float>((row - 2) * 16 + 8));
            std::shared_ptr<Entity> stashEntity = stash;
            level->addEntity(stashEntity);
            if (level->itemGenerator != nullptr) {
                // The generator works from the level's floor, so the floor is raised by nine for
                // this one call. It must be lowered by the same amount straight after, before
                // other code reads it.
                level->floor += 9;
                std::shared_ptr<Item> artifact = level->itemGenerator->generateArtifact(level, stash->x, stash->y, 0);
                level->floor -= 9;
                if (artifact) {
                    artifact->setCursed(true, true);
                    artifact->stolen = true;
                    artifact->setNameAndDescription(false);
                    stash->addStoredItem(artifact);
                }
            } else {
                LOG(L_ERROR) << "Thief::runQuestNpcAI"
                             << ": itemGenerator NULL?!";
            }
            // The wanted item takes the stash's own type and seed, so what the thief later
            // recognises is the stash, with the artifact stored inside it.
            createHeistItem(stash->itemType, stash->seed);
        }
        heistPrepared = true;
    }

    const auto player = std::dynamic_pointer_cast<Player>(target);
    if (player && canSeeTarget(target, 20) && brightness > 0.01f) {
        facingLeft = target->getCenterX() < getCenterX();
        if (!heistItem)
            return;
        // The insert succeeds only the first time this player is seen, so each player starts the
        // 180 steps of greeting once.
        if (greetedPlayers.insert(target).second)
            greetTimer = 180;
        const bool intermission = level->levelType == INTERMISSION_LEVEL_TYPE;
        // confirmHeist clears collidesWithEntities once a deal is struck, which ends these bubbles
        // and leaves the thanks below. A refusal comes first, then the distance decides: from 16
        // pixels on a greeting, nearer the heist itself.
        if (collidesWithEntities) {
            const float dx = target->getCenterX() - getCenterX();
            const float dy = target->getCenterY() - getCenterY();
            if (hurtTimer > 0) {
                showBubble(ICON_REFUSAL, 60);
            } else if (std::sqrt(dx * dx + dy * dy) >= 16.f) {
                if (greetTimer > 0) {
                    // A greeting already on show is left alone, so it is not started afresh in
                    // every step.
                    if (!(speechBubble && speechBubble->isShowing(ICON_GREETING)))
                        showBubble(ICON_GREETING, greetTimer);
                } else if (!intermission) {
                    showBubble(ICON_HELLO, 60);
                }
            } else {
                greetTimer = 0;
                showBubble(ICON_HEIST, 60);
            }
        }
        if (invulnerable)
            showBubble(ICON_THANKS, 60);
    }
    if (invulnerable) {
        if (vanishTimer > 0)
            --vanishTimer;
        if (vanishTimer == 0) {
            dead = true;
            removeWhenDead = true;
        }
    }
    if (greetTimer > 0)
        --greetTimer;
}

// Has two stages, chosen by the level type: on an ordinary floor it accepts the quest, in the
// intermission it looks through the player's grid for the promised item. Only the authority
// carries out either.
void Thief::confirmHeist(Player& player)
{
    if (isClientSide || level == nullptr)
        return;
    if (level->levelType != INTERMISSION_LEVEL_TYPE) {
        LOG(L_DEBUG) << "Thief::confirmHeist"
                     << ": starting quest..";
        // A thief on a floor without a shop has no heist to offer: talking to it does nothing.
        if (!heistItem)
            return;
        level->thiefRendezvous = true;
        // Type and seed are the two values createHeistItem needs to build the same item again.
        level->heistGoods = { heistItem->itemType, static_cast<std::int32_t>(heistItem->seed) };
        invulnerable = true;
        collidesWithEntities = false;
        return;
    }
    if (!heistItem) {
        LOG(L_DEBUG) << "Thief::confirmHeist"
                     << ": no heist target!";
        return;
    }
    LOG(L_DEBUG) << "Thief::confirmHeist"
                 << ": completing transaction...";
    for (int column = 0; column < Inventory::GRID_COLUMNS; ++column) {
        for (int row = 0; row < Inventory::GRID_ROWS; ++row) {
            const std::shared_ptr<Item> candidate = player.inventory.items[column][row];
            if (!candidate || candidate->seed != heistItem->seed || candidate->itemType != heistItem->itemType)
                continue;
            std::shared_ptr<Item> given = player.inventory.dropItemAt(column, row, true, false);
            // When dropItemAt hands nothing back, the item found in the slot stands in for it, so
            // the reward can still be reckoned.
            if (!given)
                given = candidate;
            // The thief claims the item only if it has neither a taker nor an owner at this
            // moment.
            if (given->taker.expired() && given->owner.expired()) {
                given->taker = weak_from_this();
                given->collidesWithEntities = false;
            }
            collidesWithEntities = false;
            hurtTimer = 0;
            // Handed over: the thief thanks the player and vanishes, paying at the burst.
            invulnerable = true;
            float worth = given->cost;
            for (const std::weak_ptr<Item>& weak : given->storedItems) {
                if (const std::shared_ptr<Item> stored = weak.lock())
                    worth += stored->cost;
                else {
                    LOG(L_ERROR) << "Thief::confirmHeist"
                                 << ": null stored item!";
                }
            }
            // The reward is the item's cost plus that of its stored items: 10 for the stash and
            // 250 for the artifact make 260. It is at least 1, so payReward has a pile to drop
            // when the burst comes.
            heistReward = static_cast<std::int32_t>(std::max(1.f, worth));
            LOG(L_DEBUG) << "Thief::confirmHeist"
                         << ": heistReward=" << heistReward;
            return;
        }
    }
    // No slot matched. runQuestNpcAI shows the refusal bubble while this timer is above zero.
    hurtTimer = 60;
}
