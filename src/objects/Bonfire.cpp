/*
 * Runs a fire that players light, sit at, heal from and feed. Calling light with a player seats
 * him by his playerIndex and locks his controls; each step then walks him to his place, grants the
 * rest, heals him in ticks up to a cap and frees the seat. Offerings and food fly into the fire on
 * an arc and end in a flare, offerings leaving healing that a later step pays out. Host and
 * clients run the same step, but items, sounds and the return of the controls belong to the host,
 * whose state getEntityState packs and setEntityState applies on a client.
 */
#include "objects/Bonfire.h"

#include "base/Log.h"
#include "base/Random.h"
#include "combat/Weapon.h"
#include "items/Item.h"
#include "level/Level.h"
#include "net/events/NetEvent.h"
#include "net/events/ParticleNetEvent.h"
#include "player/Player.h"
#include "resources/gfx/ParticleSystem.h"
#include "resources/gfx/Sprite.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

constexpr std::uint32_t PARTICLE_CAPACITY = 128;
constexpr const char* FLAME_SOUND = "enemy/act1/dragon_fireball1.wav";
// One past the player slots 0 to 3, so it matches none of them.
constexpr std::uint8_t NO_PLAYER = 4;
// Item types of the wands that a rest recharges.
constexpr std::int32_t FIRST_WAND = 68;
constexpr std::int32_t LAST_WAND = 76;
constexpr std::uint8_t SURVIVOR = 4;
constexpr std::uint8_t ASCETIC = 9;
constexpr std::uint8_t SMITH_DISCIPLE = 26;
// Base stat order: STR, DEX, VIT, SPD, STA, INT, LUK.
constexpr std::size_t STR = 0, DEX = 1, VIT = 2, INT = 5, LUK = 6;

const char* predictedWord(const Player& player)
{
    return player.locallyControlled ? "(predicted)" : "(non-predicted)";
}

// A held (charged) attack of the player's weapon.
bool inHeldAttack(const Player& player)
{
    return player.currentWeapon && player.currentWeapon->charging;
}

} // namespace

Bonfire::Bonfire(float x, float y)
    : Entity(x, EntityType::BONFIRE, y, 32.f, 32.f)
    , particles(std::make_unique<ParticleSystem>(PARTICLE_CAPACITY, nullptr))
{
    alwaysLit = true;
    collidesWithEntities = true;
    solid = false;
    collidesWithTiles = true;
    mass = 0.f;
    forceFactor = 0.f;
}

Bonfire::~Bonfire() = default;

// With strength 2 and the survivor background the cap is (2 + 4) * 5 + 5 = 35, and in hard mode (2
// + 2) * 5 + 5 = 25.
std::int32_t Bonfire::healingCap(std::int32_t strength, bool hardMode, bool survivor)
{
    return (strength + (hardMode ? 2 : 4)) * 5 + (survivor ? 5 : 0);
}

// The value is the healing that stepOfferings later adds to every seat. Three items of type 34
// give 6, and the count is cut at 1000, so a stack gives 2000 at most. Type 216 gives 10 whatever
// its count, and 0 means that the item is worth nothing here.
std::int32_t Bonfire::offeringValue(std::int32_t itemType, std::int32_t count)
{
    if (count < 1 || itemType < 0 || itemType >= Level::ITEM_TYPE_COUNT)
        return 0;
    if (itemType >= 34 && itemType <= 41)
        return 2 * std::min(count, 1000);
    if (itemType == 216)
        return 10;
    return 0;
}

// Only the chicken has separate results for dead and living food. The result -1 means that this
// kind cannot be cooked.
std::int32_t Bonfire::cookedTypeOf(EntityType food, bool dead)
{
    switch (food) {
    case EntityType::CHICKEN:
        return dead ? 225 : 224;
    case EntityType::BAT:
        return 226;
    case EntityType::MINNOW:
        return 227;
    case EntityType::RAT:
        return 228;
    default:
        return -1;
    }
}

void Bonfire::setLevel(Level* newLevel)
{
    // The particle system is built with its level, so a change of level needs a new one, and
    // particles still in flight are dropped. With a null level the function stops before the
    // sprites, which is why step and draw test the sprite pointer.
    particles = std::make_unique<ParticleSystem>(PARTICLE_CAPACITY, newLevel);
    Entity::setLevel(newLevel);
    if (newLevel == nullptr)
        return;
    unlitSprite = std::make_unique<Sprite>("bonfire.png", 32, 32, -1, 5, 0.f, 0.f, true, false);
    litSprite = std::make_unique<Sprite>("bonfire-lit.png", 32, 32, -1, 5, 0.f, 0.f, true, false);
    lit = false;
}

// Null for a slot out of range, for a level whose player callbacks are not set, and for an entry
// that is not a Player. Callers can therefore loop over slots 0 to 3 without asking how many
// players there are.
std::shared_ptr<Player> Bonfire::playerAt(int slot) const
{
    if (level == nullptr || !level->players.count || !level->players.at || slot < 0
        || static_cast<std::size_t>(slot) >= level->players.count())
        return nullptr;
    return std::dynamic_pointer_cast<Player>(level->players.at(static_cast<std::size_t>(slot)));
}

// Returns 4 when the player is null or no longer in the level, which stepSeat takes as the sign to
// free the seat.
int Bonfire::findPlayerSlot(const std::shared_ptr<Player>& player) const
{
    for (int slot = 0; slot < 4; ++slot)
        if (player && playerAt(slot) == player)
            return slot;
    return 4;
}

// Sounds travel as event entities added to the level by the host. A client returns at once, so
// code shared by both sides may call this freely.
void Bonfire::sound(const char* name, sf::Vector2f at)
{
    if (level == nullptr || isClientSide)
        return;
    std::shared_ptr<Entity> event = makeSoundNetEvent(name, at, NO_PLAYER);
    level->addEntity(event);
}

void Bonfire::sparks()
{
    const float cx = getCenterX();
    for (int pair = 0; pair < 2; ++pair) {
        // Drawing into locals fixes the order of the random calls, which C++ leaves open within
        // one expression. The product of two draws leans towards small values, so the sparks
        // gather near the bottom of the fire: two draws of 0.5 give 0.75 of the height, before the
        // fixed lift.
        const float r = randomFloat();
        const float ra = randomFloat();
        const float rb = randomFloat();
        const float px = cx + (r - 0.5f) * (pair == 0 ? 3.f : 1.5f);
        const float py = y + height * (1.f - ra * rb) - (pair == 0 ? 8.f : 6.f);
        particles->add(px, py, pair == 0 ? 32 : 29, pair == 0 ? 0 : 1, false);
    }
}

void Bonfire::emitSparkles()
{
    if (!particles)
        return;
    const float cx = getCenterX();
    for (int i = 0; i < 7; ++i) {
        const float u1 = randomFloat();
        const float u2 = randomFloat();
        const float u3 = randomFloat();
        particles->add(cx + (u1 - 0.5f) * 3.f, y + (1.f - u2 * u3) * height - 8.f, 32, 0, false);
        const float u4 = randomFloat();
        const float u5 = randomFloat();
        const float u6 = randomFloat();
        particles->add(cx + (u4 - 0.5f) * 1.5f, y + (1.f - u5 * u6) * height - 6.f, 17, 1, false);
    }
}

void Bonfire::emitFlame()
{
    const float r = randomFloat();
    const float r2 = randomFloat();
    particles->add(x + width * (0.45f + 0.1f * r), y + height * (0.74f + 0.11f * r2), 5, 2, false);
}

void Bonfire::light(const std::shared_ptr<Player>& player)
{
    // On the host a player holding a charged attack can neither light the fire nor sit down. A
    // client cancels the attack and goes on, because there the call follows the host's decision.
    if (player && inHeldAttack(*player)) {
        if (!isClientSide)
            return;
        player->currentWeapon->cancelAttack();
    }
    // Sound and flames belong to the first lighting only; later calls just seat another player.
    if (!lit) {
        sound(FLAME_SOUND, getCenter());
        for (int i = 0; i < 25; ++i) {
            const float r = randomFloat();
            const float r2 = randomFloat();
            if (!particles->add(x + width * (0.4f + 0.2f * r), y + height * (0.72f + 0.17f * r2), 5, 2, false))
                break;
        }
    }
    lit = true;
    if (!player)
        return;
    const int index = player->playerIndex;
    if (index >= 4) {
        LOG(L_ERROR) << "Bonfire::light"
                     << " Invalid player index found: " << index;
        return;
    }
    Seat& seat = seats[static_cast<std::size_t>(index)];
    // The client repeats this call for each state that shows the seat taken, so a seat already
    // active must be left as it is.
    if (seat.active)
        return;
    seat.active = true;
    seat.player = player;
    if (networkedGame()) {
        LOG_SIDE(isServerSide, isClientSide) << "Bonfire::light"
                                             << ": player(" << index << ") movement disabled. healing set to true.";
    }
    player->controlsLocked = true;
    player->vx = 0.f;
}

// Leaves controlsLocked alone: whoever frees a seat decides whether the player may move again.
void Bonfire::freeSeat(int index)
{
    Seat& seat = seats[static_cast<std::size_t>(index)];
    seat.player.reset();
    seat.active = false;
}

void Bonfire::restOnce(Player& player)
{
    // Set before anything is granted; stepSeat tests it to keep the rest from repeating at the
    // next step.
    player.bonfireRestUsed = true;
    player.refreshAllSkills();

    // Wands take back up to the perk's charges each.
    const std::int32_t recharge = player.perks.wandRestRecharge;
    if (recharge > 0) {
        for (auto& column : player.inventory.items) {
            for (const std::shared_ptr<Item>& item : column) {
                if (!item || item->itemType < FIRST_WAND || item->itemType > LAST_WAND)
                    continue;
                if (!item->isClientSide) {
                    // Recharging stops at the wand's maximum: with 3 of 5 charges and a recharge
                    // of 4 the room is 2, so it ends at 5. A wand already above its maximum has
                    // room 0 and keeps its charges. Only the host changes the number, while both
                    // sides refresh the description.
                    const int room = std::max(0, item->maxCharges - item->charges);
                    item->charges = static_cast<std::uint8_t>(item->charges + std::min<int>(recharge, room));
                }
                item->refreshDescription();
            }
        }
    }

    if (player.hasBackground(SMITH_DISCIPLE) && !isClientSide) {
        // Shuffles the slot numbers and enchants the item in the first slot that is filled. Each
        // worn item thus has the same chance however many slots are empty, and with nothing worn
        // no item is enchanted.
        std::array<int, Inventory::EQUIP_SLOT_COUNT> order {};
        std::iota(order.begin(), order.end(), 0);
        for (std::size_t i = order.size() - 1; i > 0; --i)
            std::swap(order[i], order[static_cast<std::size_t>(randomInt()) % (i + 1)]);
        for (int slot : order) {
            if (const std::shared_ptr<Item>& worn = player.inventory.equipment[slot]) {
                worn->enchant(true, true);
                break;
            }
        }
        sound("misc/double_smith.wav", player.getCenter());
    }

    if (player.hasBackground(ASCETIC) && !isClientSide && player.asceticVowIntact && level != nullptr) {
        level->addParticle(player.getCenterX(), player.y - 10.f, 15, 0, false);
        sound("menu/confirm5.wav", player.getCenter());
        std::vector<std::int32_t>& stats = player.baseStats;
        // LUK is the highest index written below, so this one test covers all five. Even floors
        // raise STR, DEX and VIT, odd floors INT and LUK.
        if (stats.size() > LUK) {
            if (level->floor % 2 == 0) {
                ++stats[STR];
                ++stats[DEX];
                ++stats[VIT];
            } else {
                ++stats[INT];
                ++stats[LUK];
            }
            player.updateStats(false, false);
        }
    }
}

void Bonfire::stepSeat(int index)
{
    Seat& seat = seats[static_cast<std::size_t>(index)];
    // A copy, not a reference: freeSeat resets the seat's pointer, and p is still used after it
    // below.
    const std::shared_ptr<Player> player = seat.player;
    const int slot = findPlayerSlot(player);
    if (slot == 4) {
        freeSeat(index);
        return;
    }
    Player& p = *player;
    // The place to sit follows the player's current slot in the level, while the seat and its
    // healing count go by index.
    const float seatX = getCenterX() + SEAT_OFFSETS[slot];
    const float dx = seatX - p.getCenterX();
    // Until the player is within 3 units of his place he only walks, and nothing below runs. The
    // next block then puts him exactly on it, so the remaining distance is not seen as a slow
    // drift.
    if (std::fabs(dx) >= 3.f) {
        p.moveHorizontal(dx < 0.f);
        return;
    }
    if (!p.atBonfire) {
        p.x = seatX - p.width / 2.f;
        p.vx = 0.f;
        p.atBonfire = true;
        p.bonfireRestSteps = 0;
        sound("menu/equip_armor1.wav", p.getCenter());
    }
    const bool customWorld = level != nullptr && level->isCustomWorld;
    // Once per floor; on a custom-world floor once per fire. (Keyed on the fire's healing alone, the rest would
    // repeat every step until the first tick.)
    bool& restedAtThisFire = restedHere[static_cast<std::size_t>(index)];
    if (!p.bonfireRestUsed || (customWorld && !restedAtThisFire)) {
        restedAtThisFire = true;
        restOnce(p);
    }
    if (p.pendingLevelUps > 0) {
        p.levelUp(p.pendingLevelUps);
        p.pendingLevelUps = 0;
    }
    if (p.carriedUnit) {
        if (!isClientSide)
            cookFood(p.carriedUnit, player);
        else
            p.dropCarriedUnits();
    }
    p.facingLeft = getCenterX() < p.getCenterX();

    const bool hardMode = level != nullptr && level->isHardMode();
    const std::int32_t cap = healingCap(strength, hardMode, p.hasBackground(SURVIVOR));
    // On an ordinary floor the count lives in the level, so fires on the same level draw on one
    // allowance per player. In a custom world, or without a level, each fire keeps its own. It is
    // a reference, so the tick below writes straight to the chosen count.
    std::int32_t& healed = customWorld || level == nullptr ? healedHere[static_cast<std::size_t>(index)]
                                                           : level->bonfireHealing[static_cast<std::size_t>(index)];

    // A skeleton is filled up at once, without using the allowance, and leaves the seat in the
    // same step. The gap is rounded up because the amount is passed whole: 2.6 missing points heal
    // 3.
    if (p.isSkeleton) {
        const float gap = p.maxHp - p.hp;
        if (gap > 0.f)
            p.heal(static_cast<int>(std::ceil(gap)));
        if (!isClientSide) {
            p.controlsLocked = false;
            if (networkedGame()) {
                LOG_SIDE(isServerSide, isClientSide) << "Bonfire::step"
                                                     << ": player is a skeleton! movement enabled...";
            }
        }
        freeSeat(index);
        return;
    }

    if (stepCount % TICK_STEPS == 0) {
        // The last tick is trimmed so that the count lands exactly on the cap. If strength has
        // dropped and the cap now lies below the count, the amount is negative and nothing is
        // healed.
        const std::int32_t amount = std::min(cap - healed, HEAL_PER_TICK);
        if (amount > 0) {
            healed += amount;
            p.heal(amount);
        }
    }

    // Both sides free the seat, but only the host unlocks the controls here. A client keeps them
    // locked until a received state shows the seat empty.
    if (healed >= cap || !p.atBonfire) {
        freeSeat(index);
        if (!isClientSide) {
            p.controlsLocked = false;
            if (networkedGame()) {
                LOG_SIDE(isServerSide, isClientSide)
                    << "Bonfire::step"
                    << ": player " << index << predictedWord(p) << " done healing! movement enabled...";
            }
        }
    }
}

// A straight line from start to target with a parabola on top. The rise is 0 at t = 0 and t = 1,
// 3.75 at t = 0.25 and 5 at the middle; it is subtracted because y grows downwards.
sf::Vector2f Bonfire::arcPoint(float startX, float startY, float tx, float ty, float t)
{
    const float rise = 5.f - 5.f * (2.f * t - 1.f) * (2.f * t - 1.f);
    return sf::Vector2f(startX + (tx - startX) * t, startY + (ty - startY) * t - rise);
}

void Bonfire::stepOfferings(bool& burst)
{
    // The iterator moves on either by ++it or by the result of erase, never both, since erasing
    // invalidates the old one. The record holds the item weakly, so an item that vanished in
    // flight ends its offering without any healing.
    for (auto it = offerings.begin(); it != offerings.end();) {
        Offering& offering = *it;
        ++offering.timer;
        const float t = static_cast<float>(offering.timer) / FLIGHT_STEPS;
        const std::shared_ptr<Item> item = offering.item.lock();
        if (!item) {
            LOG(L_ERROR) << "Bonfire::step"
                         << ": item object is null!";
            it = offerings.erase(it);
            continue;
        }
        const sf::Vector2f at = arcPoint(offering.startX, offering.startY, getCenterX(), getCenterY() + 5.f, t);
        item->centerAt(at.x, at.y);
        // Cleared at each step so that falling speed cannot build up while the arc places the
        // item.
        item->vy = 0.f;
        if (offering.timer < FLIGHT_STEPS) {
            ++it;
            continue;
        }
        item->dead = true;
        // Every seat is credited, even an empty one. The amount waits there until step finds that
        // player sitting, and it is paid on top of the healing cap.
        for (Seat& seat : seats)
            seat.pendingHeal += offering.value;
        it = offerings.erase(it);
        burst = true;
        flare();
    }
}

void Bonfire::stepCooking(bool& burst)
{
    for (auto it = cooking.begin(); it != cooking.end();) {
        Cooking& record = *it;
        ++record.timer;
        const float t = static_cast<float>(record.timer) / FLIGHT_STEPS;
        const float next = static_cast<float>(record.timer + 1) / FLIGHT_STEPS;
        const std::shared_ptr<Unit> food = record.food.lock();
        if (!food) {
            LOG(L_ERROR) << "Bonfire::step"
                         << ": foodEntity is null!";
            it = cooking.erase(it);
            continue;
        }
        const float tx = getCenterX();
        const float ty = getCenterY() + 8.f;
        food->collidesWithEntities = false;
        const sf::Vector2f at = arcPoint(record.startX, record.startY, tx, ty, t);
        const sf::Vector2f ahead = arcPoint(record.startX, record.startY, tx, ty, next);
        food->centerAt(at.x, at.y);
        // The velocity is the distance to the next point of the arc, so it agrees with the path
        // that the position is set to follow.
        food->vx = ahead.x - at.x;
        food->vy = ahead.y - at.y;
        if (record.timer < FLIGHT_STEPS) {
            ++it;
            continue;
        }
        // Both sides remove the food, but only the host creates the cooked item, otherwise a
        // client would add a second one.
        if (level != nullptr && !isClientSide)
            level->spawnItem(record.cookedType, getCenterX() - 3.5f, getCenterY() + 6.f);
        food->dead = true;
        food->removeWhenDead = true;
        it = cooking.erase(it);
        burst = true;
        flare();
    }
}

void Bonfire::stepFirelight(bool burst, float r1)
{
    for (int slot = 0; slot < 4; ++slot) {
        const std::shared_ptr<Player> player = playerAt(slot);
        if (!player)
            continue;
        float target = 70.f;
        if (burst) {
            const sf::Vector2f d = player->getCenter() - getCenter();
            const float f = (std::fabs(d.y) + std::fabs(d.x) - 32.f) / (70.f * r1 + 40.f);
            target = std::clamp(f, 0.f, 1.f) * 70.f;
        }
        float& shade = player->bonfireDim;
        if (shade > target)
            shade = target;
        else
            shade += (target - shade) * 0.02f;
    }
}

void Bonfire::step()
{
    if (lit && level != nullptr && !level->campfire)
        level->campfire = true;

    vx *= 0.8f;
    ++stepCount;
    vy += level != nullptr ? level->gravity : 0.16f;
    x += vx;
    y += vy;

    // During an intermission strength is recounted at each step, so the healing cap, the burst
    // chance and the revealed radius follow the number of rescued fairies.
    if (level != nullptr && level->isIntermission)
        strength = static_cast<std::int32_t>(
            std::count(level->rescuedFairies.begin(), level->rescuedFairies.end(), true));

    // Offerings credited in an earlier step are paid here. The amount is cleared only once it has
    // been given, so it waits for a player who is absent, still walking or a skeleton.
    for (std::size_t i = 0; i < seats.size(); ++i) {
        Seat& seat = seats[i];
        if (seat.pendingHeal <= 0)
            continue;
        const std::shared_ptr<Player> player = playerAt(static_cast<int>(i));
        if (player && player->atBonfire && !player->isSkeleton) {
            player->heal(seat.pendingHeal);
            seat.pendingHeal = 0;
        }
    }

    for (int i = 0; i < 4; ++i)
        if (seats[static_cast<std::size_t>(i)].active)
            stepSeat(i);
    // The sitting pose shows once a player has sat for a few steps.
    for (int slot = 0; slot < 4; ++slot)
        if (const std::shared_ptr<Player> player = playerAt(slot); player && player->atBonfire)
            player->bonfireRestSteps = std::min(player->bonfireRestSteps + 1, 1000);

    if (lit) {
        const float r1 = randomFloat();
        const float r2 = randomFloat();
        // Strength 0 bursts in about half of the steps, and each point adds a tenth, so at
        // strength 5 the threshold reaches 1.
        bool burst = r2 < 0.5f + 0.1f * static_cast<float>(strength);
        if (burst) {
            if (level != nullptr) {
                Level::RevealEvent reveal;
                reveal.kind = Level::RevealEvent::FIELD_OF_VIEW;
                reveal.px = getCenterX();
                reveal.py = getCenterY();
                // With r1 = 0.5 and strength 3 the radius is 2.5 + 3 + 5 = 10.5. The same r1
                // widens the firelight below, so the view and the glow flicker together.
                reveal.radius = 5.f * r1 + static_cast<float>(strength) + 5.f;
                level->revealEvents.push_back(reveal);
            }
            emitFlame();
            if (randomFloat() < 0.5f)
                sparks();
        }
        // The client catches up with the host's flares one per step. Flares from its own offerings
        // and cooking raise burstCount too, so those are not shown twice.
        if (isClientSide && burstCount < serverBurstCount) {
            burst = true;
            flare();
        }
        // The order matters: both calls can set burst, and stepFirelight must see the result to
        // light the players in the same step as the flare.
        stepOfferings(burst);
        stepCooking(burst);
        stepFirelight(burst, r1);
    } else if (level != nullptr && !level->isTutorial) {
        Level::RevealEvent reveal;
        reveal.kind = Level::RevealEvent::FIELD_OF_VIEW;
        reveal.px = getCenterX();
        reveal.py = getCenterY();
        reveal.radius = 2.f;
        level->revealEvents.push_back(reveal);
        if (level->getNearestPlayer(x, y, false) && randomFloat() < 0.2f) {
            const float r = randomFloat();
            const float ra = randomFloat();
            const float rb = randomFloat();
            particles->add(getCenterX() + (r - 0.5f) * 1.5f, y + height * (1.f - ra * rb) - 6.f, 29, 1, false);
        }
        for (int slot = 0; slot < 4; ++slot)
            if (const std::shared_ptr<Player> player = playerAt(slot))
                player->bonfireDim = 70.f;
    }

    particles->step();
    if (Sprite* sprite = lit ? litSprite.get() : unlitSprite.get()) {
        sprite->animate();
        sprite->setAlpha(255);
    }
}

void Bonfire::flare()
{
    // Counted on both sides: the host sends its count in flags2, and the client compares its own
    // with it in step.
    ++burstCount;
    if (!isClientSide && level != nullptr) {
        sound(FLAME_SOUND, getCenter());
        const sf::Vector2f at(x + 0.35f * width, y + 0.44f * height);
        const sf::Vector2f size(0.3f * width, 0.31f * height);
        for (int parameter : { 2, 0 }) {
            std::shared_ptr<Entity> event = makeParticleNetEvent(at, size, 5, 18, parameter, false);
            level->addEntity(event);
        }
    }
    for (int i = 0; i < 18; ++i)
        if (randomFloat() < 0.1f)
            sparks();
}

// Bit 0 says that the fire is lit and bits 1 to 4 that seats 0 to 3 are taken: a lit fire with
// seats 0 and 2 taken gives 1 + 2 + 8 = 11. The result refers to a member that the next call
// overwrites.
EntityState& Bonfire::getEntityState()
{
    entityState.x = x;
    entityState.y = y;
    std::uint32_t flags = lit ? 1u : 0u;
    for (std::size_t i = 0; i < seats.size(); ++i)
        if (seats[i].active && seats[i].player)
            flags |= 1u << (i + 1);
    entityState.flags = flags;
    entityState.flags2 = static_cast<std::uint32_t>(burstCount);
    return entityState;
}

void Bonfire::setEntityState(const EntityState& state)
{
    // A refused state must change nothing, so this test comes before the first assignment.
    if (!acceptsReceivedPlace(state, "Bonfire::setEntityState"))
        return;
    x = state.x;
    y = state.y;
    // Lights the fire without seating anyone; the seats follow from their own bits below. A
    // cleared bit does not put out a burning fire.
    if ((state.flags & 1u) != 0 && !lit)
        light(nullptr);
    for (int i = 0; i < 4; ++i) {
        const std::shared_ptr<Player> player = playerAt(i);
        if (!player)
            continue;
        if (inHeldAttack(*player))
            player->currentWeapon->cancelAttack();
        Seat& seat = seats[static_cast<std::size_t>(i)];
        if ((state.flags & (1u << (i + 1))) != 0) {
            if (!player->controlsLocked) {
                LOG(L_CLIENT) << "Bonfire::setEntityState"
                              << " Disabling player " << i << predictedWord(*player) << "'s movement.";
                player->controlsLocked = true;
            }
            // Remembers that this fire locked the player. The client's own step may free the seat
            // before the host's state does, and active alone would then no longer show that the
            // controls must be given back.
            seat.controlsHeld = true;
            light(player);
        } else if (seat.active || seat.controlsHeld) {
            // Only a seat this fire held gives the controls back: they may be locked for other reasons.
            freeSeat(i);
            seat.controlsHeld = false;
            if (player->controlsLocked) {
                LOG(L_CLIENT) << "Bonfire::setEntityState"
                              << " Enabling player " << i << predictedWord(*player) << "'s movement.";
                player->controlsLocked = false;
            }
        }
    }
    serverBurstCount = static_cast<std::int32_t>(state.flags2);
}

void Bonfire::draw(sf::RenderTarget& target)
{
    // The fire stands on the ground at the bottom of its body: the picture is centred on the body.
    if (Sprite* sprite = lit ? litSprite.get() : unlitSprite.get()) {
        sprite->setPosition(getCenterX(), getCenterY());
        sprite->draw(target);
    }
    // Drawn after the sprite, so the particles appear in front of the fire.
    particles->draw(target);
}
