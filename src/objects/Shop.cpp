// The shop stand: customers, browsing, the sale and the hand-over, the watch over the goods, and its state on
// the wire.
#include "objects/Shop.h"

#include "base/Log.h"
#include "entity/EntityVariable.h"
#include "entity/StatusEffect.h"
#include "items/Item.h"
#include "level/Level.h"
#include "level/Room.h"
#include "monsters/ShopKeeper.h"
#include "net/events/NetEvent.h"
#include "objects/Doodad.h"
#include "objects/Door.h"
#include "player/Player.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

// Steps the keeper's bubble thanks the buyer.
constexpr std::int32_t THANKS_STEPS = 120;
constexpr float TOSS_VX = 1.25f;
// y grows downward, so a negative speed tosses the item up.
constexpr float TOSS_VY = -2.f;

// Tells nothing of the keeper's mood: a hostile keeper is live too. keeperServes adds that test.
bool isLive(const std::shared_ptr<ShopKeeper>& keeper)
{
    return keeper && !keeper->dead;
}

// The network id words of slots 0 to 4: dx and dy carry theirs as the bits of an int.
std::uint32_t idBits(std::int32_t id)
{
    // An id of -1, meaning no entity, becomes 0xFFFFFFFF, and idOf turns it back into -1.
    return static_cast<std::uint32_t>(id);
}

std::int32_t idOf(std::uint32_t bits)
{
    return static_cast<std::int32_t>(bits);
}

} // namespace

Shop::Shop(float px, float py, bool left)
    : Entity(px, EntityType::SHOP, py, 16.f, 16.f)
    , facingLeft(left)
{
    solid = false;
    collidesWithTiles = false;
    // The geometry needs x, y and facingLeft, which are set by now; setSize then gives the slot
    // lists their first entries.
    updateGeometry();
    setSize(2);
}

Shop::~Shop() = default;

// These fields are derived from x, y and facingLeft and must be worked out again after any of them
// changes. At x 200 a stand facing left has slotOffset 48 and descriptionX 272; facing right it
// has -48 and 80.
void Shop::updateGeometry()
{
    slotOffset = facingLeft ? 48.f : -48.f;
    descriptionX = x - 120.f + (facingLeft ? 192.f : 0.f);
    descriptionY = y - 32.f;
}

// Empties every slot, even when the size stays the same, so callers that want to keep the goods
// must test first, as setEntityState does. An id of -1 marks a slot without an item.
void Shop::setSize(std::int32_t n)
{
    const std::int32_t held = std::clamp(n, MIN_SIZE, MAX_SIZE);
    if (held != n) {
        LOG(L_WARNING) << "Shop::setSize: " << n << " slots held to " << held;
    }
    size = held;
    slotItemIds.assign(static_cast<std::size_t>(size), -1);
    slots.assign(static_cast<std::size_t>(size), nullptr);
    // Keeps the selection on an existing slot: with slot 4 selected, a change to two slots selects
    // slot 1.
    selectedSlot = std::min(selectedSlot, size - 1);
}

void Shop::setFacingLeft(bool left)
{
    facingLeft = left;
    updateGeometry();
    // Without a level the new side is just stored; setLevel furnishes later.
    if (level != nullptr)
        furnish();
}

float Shop::getSlotX(std::int32_t index) const
{
    const float direction = facingLeft ? 1.f : -1.f;
    // One more gap than there are slots, so the goods stand evenly within 80 pixels with room at
    // both ends. At x 100, facing left with two slots, the spacing is 26.67 and the slots lie at
    // 174.67 and 201.33; facing right they run the other way, from 25.33.
    const float spacing = 80.f / static_cast<float>(size + 1);
    return x + slotOffset + spacing * direction * static_cast<float>(index + 1);
}

void Shop::setLevel(Level* newLevel)
{
    Entity::setLevel(newLevel);
    if (newLevel != nullptr) {
        cursorSprite = Sprite("shop_select.png", 16, 16, -1, 5, 0.f, 0.f, true, false);
        cursorSprite.setPosition(0.f, 0.f);
        furnish();
        return;
    }
    // The keeper may stay a while longer: it must not look at this shop's slots any more.
    if (keeper)
        keeper->shopItems = nullptr;
    // From here the stand lets go of everything it holds. The slot list keeps its length, so it
    // still agrees with size if a level is set again.
    keeper.reset();
    door.reset();
    lastSold.reset();
    slots.assign(slots.size(), nullptr);
    pedestals.clear();
    customers.clear();
}

void Shop::save(EntityLocation& location)
{
    Entity::save(location);
    location.variables.emplace_back("facingLeft", facingLeft);
    location.variables.emplace_back("size", size);
}

// A variable that is not in the location leaves its field unchanged. Geometry and furnishing wait
// until the loop has ended, because "facingLeft" and "size" may come in either order and both
// affect where the goods stand.
void Shop::load(const EntityLocation& location)
{
    for (const EntityVariable& variable : location.variables) {
        if (variable.name == "facingLeft") {
            facingLeft = variable.getBool();
            itemOffsetY = 0.f;
        } else if (variable.name == "size") {
            // A room file's size is outside input: held to 1 to 5 slots. The slots keep their items until the
            // furnishing below retires them.
            const std::int32_t held = std::clamp(variable.getInt(), MIN_SIZE, MAX_SIZE);
            if (held != variable.getInt()) {
                LOG(L_WARNING) << "Shop::load: size " << variable.getInt() << " held to " << held;
            }
            size = held;
            slotItemIds.assign(static_cast<std::size_t>(size), -1);
        }
    }
    updateGeometry();
    if (level != nullptr)
        furnish();
    else
        slots.resize(static_cast<std::size_t>(size));
    selectedSlot = std::min(selectedSlot, size - 1);
}

void Shop::processEditorLinks(const std::map<std::string, std::shared_ptr<Entity>>& entitiesByUid)
{
    // Cleared first, so running this again does not list an item twice.
    linkedItems.clear();
    for (const std::string& link : links) {
        const auto found = entitiesByUid.find(link);
        if (found == entitiesByUid.end() || !found->second) {
            LOG(L_ERROR) << "Shop::processEditorLinks"
                         << " " << uid << ": Invalid link to: " << link;
            // A bad link is reported and passed over; the remaining links still count.
            continue;
        }
        auto item = std::dynamic_pointer_cast<Item>(found->second);
        // Both tests are needed: an entity of a class derived from Item but with another type is
        // refused too.
        if (!item || found->second->type != EntityType::ITEM) {
            LOG(L_ERROR) << "Shop::processEditorLinks"
                         << " Linked to non-item entity: " << link << " "
                         << getEntityStringIdentifier(found->second->type);
            continue;
        }
        linkedItems.push_back(item);
    }
    if (!linkedItems.empty() && level != nullptr)
        furnish();
}

// ---- customers and the sale ----

std::shared_ptr<Player> Shop::firstCustomer() const
{
    // Customers are held weakly and in order of arrival, so the result is the earliest one that
    // still exists. Expired entries are passed over here and removed in dropCustomersAway.
    for (const auto& customer : customers)
        if (auto player = std::dynamic_pointer_cast<Player>(customer.lock()))
            return player;
    return nullptr;
}

bool Shop::isCustomer(const Entity& player) const
{
    // Compares identity. An expired entry locks to null, which cannot equal the address of a real
    // player.
    return std::any_of(
        customers.begin(), customers.end(), [&](const std::weak_ptr<Entity>& c) { return c.lock().get() == &player; });
}

// A stand that serves alone ignores the keeper's state altogether. Otherwise a missing, dead or
// hostile keeper stops all sales.
bool Shop::keeperServes() const
{
    if (servesAlone)
        return true;
    return isLive(keeper) && !keeper->hostile;
}

// A running sale closes the stand until step has handed the item over.
bool Shop::isClosed() const
{
    return saleInProgress || !keeperServes();
}

bool Shop::readyToSell() const
{
    if (servesAlone)
        return true;
    return keeper && keeper->isReadyToSell();
}

float Shop::getPriceFactorOf(const Player& player) const
{
    // Just whether the count is above zero matters: three give the same factor as one. The extra
    // below is added to the factor, not multiplied with it.
    float factor = player.merchantCount > 0 ? MERCHANT_FACTOR : 1.f;
    if (level != nullptr && level->newGamePlus)
        factor += NEW_GAME_PLUS_EXTRA;
    return factor;
}

std::int32_t Shop::getPriceOf(const Item* item, const Player& player) const
{
    if (item == nullptr)
        return 0;
    // The cast drops the fraction, so a product of 10.9 costs 10. The price depends on the player,
    // which is why buy asks again for the one who pays.
    return static_cast<std::int32_t>(item->cost * getPriceFactorOf(player));
}

std::shared_ptr<Item> Shop::getWareAt(std::int32_t index) const
{
    // Checked against the list's own length, not size. An index out of range and an empty slot
    // both give null, so callers need a single test.
    if (index < 0 || index >= static_cast<std::int32_t>(slots.size()))
        return nullptr;
    return slots[static_cast<std::size_t>(index)];
}

bool Shop::offersItem(const Item& item) const
{
    return std::any_of(
        slots.begin(), slots.end(), [&](const std::shared_ptr<Item>& slot) { return slot.get() == &item; });
}

// Makes the player a customer and starts browsing from the first slot. A ready keeper without
// customers lets him in directly. Otherwise a client refuses, and a game that is neither server
// nor client refuses while somebody is being served; a server may take several customers, provided
// there is stock and somebody to serve. stockCount is as fresh as the last step.
void Shop::activate(const std::shared_ptr<Player>& player)
{
    if (!player)
        return;
    if (!(keeperReady && !hasCustomers())) {
        if (isClientSide)
            return;
        if (!isServerSide && hasCustomers())
            return;
        if (stockCount < 1 || !keeperServes())
            return;
    }
    if (isClientSide) {
        LOG(L_CLIENT) << "Shop::activate"
                      << ": activating new player!";
    }
    // Activating twice must not enter the player twice.
    if (!isCustomer(*player))
        customers.push_back(player);
    // This is the factor of the latest player to activate the stand; buy works out the payer's
    // own.
    priceFactor = getPriceFactorOf(*player);
    selectedSlot = 0;
    for (const std::shared_ptr<Item>& item : slots)
        if (item)
            item->setNameAndDescription(false);
    affordSteps = 0;
    cursorX = x + slotOffset;
}

// Refuses without changing anything until every test has passed, then takes the gold, empties the
// slot and opens the sale that step completes. A true result means paid, not yet handed over.
bool Shop::buy(const std::shared_ptr<Item>& target, const std::shared_ptr<Player>& buyer)
{
    if (isServerSide) {
        LOG(L_SERVER) << "Shop::buy";
    }
    if (isClientSide) {
        // The server decides: the request goes with the next item actions.
        const std::shared_ptr<Player> customer = firstCustomer();
        const std::shared_ptr<Item> selected = getWareAt(selectedSlot);
        if (customer && selected)
            customer->buyRequests.push_back(selected->netId);
        // The client stops browsing once it has asked. It returns false because nothing has been
        // sold yet.
        customers.clear();
        return false;
    }
    // A server insists on a named item, as the slot selected here need not be the one the buyer
    // was looking at.
    if ((isServerSide && !target) || saleInProgress || !keeperServes())
        return false;

    // The buyer: the one who asked, or the customer at the front. Anybody else gets nothing, and so does a
    // customer that has left the stand or cannot pay its own price.
    const std::shared_ptr<Player> payer = buyer ? buyer : firstCustomer();
    // Being on the list is not enough: step may not yet have removed a customer who walked off, so
    // contact is tested again.
    if (!payer || payer->dead || !isCustomer(*payer) || !intersects(payer)) {
        LOG(L_WARNING) << "Shop::buy: refused: the buyer is not a customer at the stand";
        return false;
    }

    std::int32_t soldSlot = -1;
    if (target) {
        for (std::size_t i = 0; i < slots.size(); ++i)
            if (slots[i] == target)
                soldSlot = static_cast<std::int32_t>(i);
        if (soldSlot < 0) {
            // An item that is not (or no longer) on display is not sold, whatever slot is selected.
            LOG(L_WARNING) << "Shop::buy: refused: the item is not on sale here";
            return false;
        }
        LOG(L_DEBUG) << "Shop: foundTargetInInventory = true.";
    } else {
        if (!getWareAt(selectedSlot))
            return false;
        soldSlot = selectedSlot;
    }
    // A copy of the pointer, which keeps the item alive after its slot is emptied below.
    const std::shared_ptr<Item> sold = slots[static_cast<std::size_t>(soldSlot)];
    const std::int32_t price = getPriceOf(sold.get(), *payer);
    // A missing purse counts as 0 gold, so a priced item is refused.
    const std::int32_t gold = level != nullptr && level->gold != nullptr ? *level->gold : 0;
    // Exactly enough is enough: 10 gold buys an item priced at 10.
    if (price > gold) {
        LOG(L_WARNING) << "Shop::buy: refused: " << price << " gold asked, " << gold << " held";
        return false;
    }

    if (keeper)
        keeper->warned = false;
    // step compares the keeper's carried item with this one before it hands anything over.
    lastSold = sold;
    if (isLive(keeper))
        keeper->goldCollected += price;
    // Either condition adds the price once, so a live keeper at a stand that serves alone does not
    // count it double.
    if (isLive(keeper) || servesAlone)
        earnings += price;
    if (level != nullptr) {
        if (!isClientSide)
            level->playSound(getCenter(), NetEvent::NO_ORIGINATOR, "player/purchase_item.wav");
        if (level->gold != nullptr)
            *level->gold -= price;
    }
    // Blocks further purchases until step clears it, which matters because lastSold holds a single
    // item.
    saleInProgress = true;
    // Sends the keeper for the item. The arrival mark is cleared so that an earlier errand does
    // not end this one too soon.
    if (keeper && !keeper->hostile) {
        keeper->showBubble(ShopKeeper::ICON_PURCHASE, THANKS_STEPS);
        keeper->fetchItem = sold;
        keeper->arrivedWithItem = false;
    }
    // Emptied at once, so the item cannot be sold a second time while it is being fetched.
    slots[static_cast<std::size_t>(soldSlot)].reset();
    ++salesCount;
    return true;
}

void Shop::tossSold(Item& item)
{
    // The link between pedestal and item runs both ways, and both sides are cut before the item
    // moves.
    if (const std::shared_ptr<Doodad> stand = item.pedestal.lock())
        stand->setPedestalItem(nullptr);
    item.pedestal.reset();
    if (servesAlone) {
        // Nobody carries it to the counter: it leaves from where the keeper would stand.
        item.x = x + (facingLeft ? 32.f : -23.f);
        item.y = y;
    }
    item.vy = TOSS_VY;
    // The toss goes away from the goods: facing left they stand to the right, and the item flies
    // left.
    item.vx = facingLeft ? -TOSS_VX : TOSS_VX;
    // From here on the buyer may pick the item up.
    item.pickupBlocked = false;
}

// ---- the step ----

void Shop::revealCounter(bool needsKeeper)
{
    // step passes true and so wants a keeper who is not hostile, or a stand that serves alone.
    // interpolate passes false and relies on the received saleInProgress.
    const bool handingOver = saleInProgress && (!needsKeeper || servesAlone || (keeper && !keeper->hostile));
    if (level == nullptr || (!hasCustomers() && !handingOver))
        return;
    // With width 16 and x 160, a stand facing left gives (160 + 48) / 16 + 0.5, column 13. Facing
    // right gives 7, then 3 after the shift, since the goods extend to the left there.
    int column = static_cast<int>((x + slotOffset) / 16.f + width / 32.f);
    if (!facingLeft)
        column -= 4;
    const int row = static_cast<int>((y + itemOffsetY) / 16.f + height / 32.f - 2.f);
    level->revealRect(column, row);
}

void Shop::dropCustomersAway()
{
    // An entry goes when its entity no longer exists or no longer touches the stand, so leaving
    // ends the browsing without any further call.
    std::erase_if(customers, [&](const std::weak_ptr<Entity>& weak) {
        const std::shared_ptr<Entity> customer = weak.lock();
        return !customer || !intersects(customer);
    });
}

void Shop::latchKeys()
{
    // Moves this step's keys into the "before" pair and clears them, so a key must be reported
    // again on each step to count as held. Comparing the pairs tells a fresh press from a held
    // key. Must run once a step: a second run would wipe the earlier state.
    leftHeldBefore = leftHeld;
    rightHeldBefore = rightHeld;
    leftHeld = false;
    rightHeld = false;
}

void Shop::step()
{
    cursorSprite.animate();
    const bool hostile = keeper && keeper->hostile;
    if (!hostile) {
        // The hand-over: the keeper tosses the sold item once it has it in its hands; a stand that serves
        // alone tosses it at once.
        if (saleInProgress) {
            // The comparison with lastSold matters because the keeper may be carrying something
            // else.
            if (keeper && keeper->arrivedWithItem && keeper->carriedItem && keeper->carriedItem == lastSold) {
                keeper->vx = 0.f;
                tossSold(*keeper->carriedItem);
                // The item is tossed first, as this drops the keeper's hold on it.
                keeper->carriedItem.reset();
                keeper->arrivedWithItem = false;
                saleInProgress = false;
            } else if (servesAlone) {
                if (lastSold)
                    tossSold(*lastSold);
                saleInProgress = false;
            }
        }
        if (keeper && door && door->hitFlash > 0)
            keeper->warn();
        if (keeper) {
            // Cleared on each step and searched for anew, so a player who leaves the goods stops
            // being a trespasser at once.
            keeper->trespasser.reset();
            // players.count is a callable that may be unset, so it is tested before it is called.
            if (door && level != nullptr && level->players.count) {
                const std::size_t count = std::min<std::size_t>(level->players.count(), 4);
                for (std::size_t i = 0; i < count; ++i) {
                    const std::shared_ptr<Unit> unit = level->players.at(i);
                    auto player = std::dynamic_pointer_cast<Player>(unit);
                    if (!player)
                        continue;
                    const float doorCentre = door->getCenterX();
                    // The door divides the shop: the goods lie beyond its centre, on the side the
                    // slots extend to.
                    const bool amongGoods
                        = facingLeft ? player->getCenterX() > doorCentre : player->getCenterX() < doorCentre;
                    // A stealthed or downed player is not noticed.
                    if (!amongGoods || player->hasStatusEffect(STATUS_STEALTH) || player->downed)
                        continue;
                    // floor matters for negative positions: x -3 gives tile -1, which is rejected
                    // below, where a plain cast would give 0.
                    const int tx = static_cast<int>(std::floor(player->x / 16.f));
                    const int ty = static_cast<int>(std::floor(player->y / 16.f));
                    if (tx < 0 || ty < 0 || tx >= level->width || ty >= level->height)
                        continue;
                    // Tile coordinates divided by the room's size give the room's place in the
                    // level. A position beside the door but outside a shop room does not count.
                    const Room* room = level->getRoom(tx / level->roomWidth, ty / level->roomHeight);
                    if (room == nullptr || !room->isShopRoom)
                        continue;
                    keeper->trespasser = player;
                    // The first match is enough, as the keeper follows up a single trespasser.
                    break;
                }
            }
        }
    }
    // Browsing ends for everybody once a sale runs or the keeper is dead or hostile.
    if (saleInProgress || (keeper && (keeper->dead || keeper->hostile)))
        customers.clear();
    revealCounter(true);

    stockCount = 0;
    for (std::int32_t i = 0; i < size; ++i) {
        if (i >= static_cast<std::int32_t>(slots.size())) {
            LOG(L_ERROR) << "Shop::step"
                         << "i >= items.size() ... " << size << " vs. " << slots.size();
            break;
        }
        std::shared_ptr<Item>& item = slots[static_cast<std::size_t>(i)];
        // An item that somebody picked up is no longer on display: its slot is freed and it is
        // left out of the count.
        if (item && item->isHeld())
            item.reset();
        if (item)
            ++stockCount;
    }

    // Runs before the front customer is looked up, so the price check below does not use somebody
    // who has just left.
    dropCustomersAway();
    latchKeys();

    const std::shared_ptr<Player> customer = firstCustomer();
    const std::shared_ptr<Item> selected = getWareAt(selectedSlot);
    if (saleInProgress || !customer || !selected) {
        affordSteps = 0;
    } else {
        const std::int32_t gold = level != nullptr && level->gold != nullptr ? *level->gold : 0;
        // Counts the steps in a row in which the purse covers the selected item at this customer's
        // price; one step short of gold starts it again from 0.
        affordSteps = gold >= getPriceOf(selected.get(), *customer) ? affordSteps + 1 : 0;
    }
}

void Shop::interpolate()
{
    // Does the lighter part of step: no hand-over, no watch and no stock count, so saleInProgress
    // is left as it was received.
    revealCounter(false);
    dropCustomersAway();
    cursorSprite.animate();
    latchKeys();
}

// ---- replication ----

EntityState& Shop::getEntityState()
{
    EntityState& state = Entity::getEntityState();
    // Gives -1 for an empty slot and for an index beyond size, so five ids can be sent whatever
    // the stand's size.
    auto idAt = [&](std::int32_t i) {
        const std::shared_ptr<Item> item = getWareAt(i);
        return i < size && item ? item->netId : -1;
    };
    // The id's bits are copied unchanged into a float field. Converting the number instead would
    // round ids above 16777216. These fields therefore hold no width or height for a shop.
    state.dx = std::bit_cast<float>(idBits(idAt(0)));
    state.dy = std::bit_cast<float>(idBits(idAt(1)));
    state.flags = idBits(idAt(2));
    state.flags2 = idBits(idAt(3));
    state.flags3 = idBits(idAt(4));
    // This field carries the number of slots here, not an owner.
    state.owner = static_cast<std::uint8_t>(size);
    const bool keeperThere = (keeper && !keeper->hostile) || servesAlone;
    // Bit 0 means ready to sell, bit 1 a sale under way, bit 2 facing left and bit 3 nobody at the
    // stand. A ready stand facing left without customers or a sale sends 1 + 4 + 8 = 13.
    state.flags4 = (readyToSell() ? 1u : 0u) | ((saleInProgress && keeperThere) ? 2u : 0u) | (facingLeft ? 4u : 0u)
        | (hasCustomers() ? 0u : 8u);
    // One field serves two purposes: a customer's id comes first, then the keeper's, and -1 if
    // there is neither. Bit 3 above tells the receiver which kind to expect.
    std::int32_t shown = -1;
    if (const std::shared_ptr<Player> customer = firstCustomer())
        shown = customer->netId;
    else if (keeper)
        shown = keeper->netId;
    state.flags5 = idBits(shown);
    return state;
}

void Shop::setEntityState(const EntityState& state)
{
    // A refused position discards the whole state, not just the coordinates.
    if (!acceptsReceivedPlace(state, "Shop::setEntityState"))
        return;
    x = state.x;
    y = state.y;
    // The size is a byte off the wire: a value outside 1 to 5 is held by setSize.
    if (static_cast<std::int32_t>(state.owner) != size)
        setSize(state.owner);
    // The order must match getEntityState: dx, dy, then flags to flags3 are slots 0 to 4.
    const std::int32_t ids[5] = { idOf(std::bit_cast<std::uint32_t>(state.dx)),
        idOf(std::bit_cast<std::uint32_t>(state.dy)), idOf(state.flags), idOf(state.flags2), idOf(state.flags3) };
    for (std::int32_t i = 0; i < size && i < 5; ++i)
        slotItemIds[static_cast<std::size_t>(i)] = ids[i];
    keeperReady = (state.flags4 & 1u) != 0;
    saleInProgress = (state.flags4 & 2u) != 0;
    facingLeft = (state.flags4 & 4u) != 0;
    // Needs the new x, y and facingLeft, so it follows all three.
    updateGeometry();
    const std::int32_t shown = idOf(state.flags5);
    if (shown == -1) {
        keeper.reset();
        return;
    }
    if (level == nullptr)
        return;
    const std::shared_ptr<Entity> found = level->getEntityByNetId(shown);
    if (!found) {
        LOG(L_DEBUG) << "Shop::setEntityState"
                     << ": could not find entity!";
        // The entity may not exist here yet; the keeper known so far is kept, and a later state
        // can set it.
        return;
    }
    // Without this bit the id belongs to a customer, and the keeper stays as it was. The cast also
    // turns away an id that names something other than a shop keeper.
    if ((state.flags4 & 8u) != 0)
        if (auto shopKeeper = std::dynamic_pointer_cast<ShopKeeper>(found))
            keeper = shopKeeper;
}
