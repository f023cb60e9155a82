// Hits on a shrine and the god's wrath when its statue falls.
#include "objects/Shrine.h"

#include "base/Log.h"
#include "base/Random.h"
#include "combat/Projectile.h"
#include "items/Item.h"
#include "items/ItemGenerator.h"
#include "level/Level.h"
#include "net/events/ParticleNetEvent.h"
#include "player/Player.h"
#include "progression/Stats.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr std::uint8_t FAITHLESS_HEATHEN = 31;
constexpr std::int32_t ORDINARY_HIT_CAP = 10;
constexpr std::int32_t HEATHEN_BONUS = 50;
constexpr std::int32_t STUNNED = 5;
// Player slots whose slap travels in the shrine's state.
constexpr std::size_t MAX_SLOTS = 4;
// The arrows of the Smith's wrath carry damage type 7, none of the typed kinds.
constexpr int NO_DAMAGE_TYPE = 7;
constexpr std::int32_t SCROLL_OF_UNCURSE = 39;
constexpr std::int32_t SPELL_BOOK_GIFT_FLOOR_OFFSET = 0;

// The players of the level, empty slots left out.
std::vector<std::shared_ptr<Player>> playersOf(const Level& level)
{
    // Both callables are tested before use, so a level without them gives an empty list. In the
    // loop the cast drops empty slots and also entries that are not a Player, so positions in the
    // result need not match slot numbers.
    std::vector<std::shared_ptr<Player>> players;
    if (!level.players.count || !level.players.at)
        return players;
    for (std::size_t slot = 0; slot < level.players.count(); ++slot)
        if (auto player = std::dynamic_pointer_cast<Player>(level.players.at(slot)))
            players.push_back(player);
    return players;
}

bool isThrownKind(std::int32_t type)
{
    // Both ends count: 100 and 104 are thrown kinds, 99 and 105 are not. wrathCurse leaves these
    // items uncursed.
    return type >= 100 && type <= 104;
}

} // namespace

// Works on a copy of the hit, so the caller's DamageInfo keeps its damage. A player with
// background 31 has no cap and gets 50 added to a physical hit; for anyone else, or with no
// instigator, the damage is held to 10, so 35 becomes 10 and 7 stays 7.
int Shrine::hurt(DamageInfo& info)
{
    std::shared_ptr<Player> heathen;
    if (info.instigator && info.instigator->type == EntityType::PLAYER) {
        auto player = std::dynamic_pointer_cast<Player>(info.instigator);
        if (player && player->hasBackground(FAITHLESS_HEATHEN))
            heathen = player;
    }
    DamageInfo changed = info;
    if (heathen) {
        if (changed.type == DamageType::PHYSICAL)
            changed.damage += HEATHEN_BONUS;
    } else {
        changed.damage = std::min(changed.damage, ORDINARY_HIT_CAP);
    }
    // Read before Unit::hurt, which may set dead. Comparing the two makes the wrath run on the hit
    // that fells the statue and not again on later hits.
    const bool wasDead = dead;
    const int result = Unit::hurt(changed);
    if (result != 1)
        return result;
    hurtFlash = 15;
    if (dead && !wasDead) {
        // Has to follow the death, because destroyEffect returns at once while dead is false.
        destroyEffect();
        collidesWithEntities = false;
        solid = false;
        // The stat draw and the raise are skipped on a networked client, so a client's own random
        // draw cannot pick a different stat.
        if (heathen && !isClientSide) {
            static constexpr std::size_t stats[4] = { 0, 1, 5, 2 }; // STR, DEX, INT, VIT in stat order
            const std::size_t stat = stats[static_cast<std::size_t>(randomInt() % 4)];
            heathen->raiseBaseStat(stat);
            heathen->updateStats(false, false);
            // Half of 16 in each direction, which centres the 16 by 16 particle box on the player.
            const sf::Vector2f corner = heathen->getCenter() - sf::Vector2f(8.f, 8.f);
            particles(corner, sf::Vector2f(16.f, 16.f), 6, 10);
            particles(corner, sf::Vector2f(16.f, 16.f), 5, 10);
        }
    }
    return result;
}

// Charges the god's piety, then hands over to the wrath that belongs to shrineType. The statistic
// is raised before the checks, so a statue counts as destroyed even when the missing run state or
// a null piety ends the method early.
void Shrine::destroyEffect()
{
    if (!dead)
        return;
    if (!isServerSide)
        Stats::addInteger("shrines_destroyed", 1);
    if (!hasRunState()) {
        LOG(L_ERROR) << "Shrine::destroyEffect"
                     << ": level=" << static_cast<const void*>(level)
                     << " or pieties don't exist inside level! aborting...";
        return;
    }
    std::int32_t* own = piety(shrineType);
    if (own == nullptr)
        return;
    // Kept from before the charge because wrathScholar judges the player's standing by it; reading
    // *own there would see the value after the subtraction.
    const std::int32_t oldPiety = *own;
    *own -= WRATH_PIETY;

    switch (shrineType) {
    case GOD_CHAOS:
        wrathChaos();
        break;
    case GOD_BLOOD:
        wrathBlood();
        break;
    case GOD_LIGHT:
        wrathLight();
        break;
    case GOD_EQUIP:
        wrathSmith();
        break;
    case GOD_CURSE:
        wrathCurse();
        break;
    case GOD_SPELL:
        wrathScholar(oldPiety);
        break;
    // Any other shrine type has its piety charged but brings no wrath.
    default:
        break;
    }
}

void Shrine::wrathChaos()
{
    const sf::Vector2f centre = getCenter();
    particles(centre - sf::Vector2f(2.5f, 2.5f), sf::Vector2f(5.f, 5.f), 35, 20);
    shake(3.f);
    speak(1, "HAHAHA");
    // Each player's lot is drawn once, by the authority: three chaos casts or the slap. A client's player is slapped
    // on its own machine, which learns the draw from the shrine's state.
    const std::size_t count = level->players.count && level->players.at ? level->players.count() : 0;
    // A client must not clear the mask: it holds the draw the authority made, and the loop below
    // reads it.
    if (!isClientSide)
        slappedSlots = 0;
    // Walks the raw slots instead of using playersOf, which closes up the gaps: the bit must name
    // the same slot on each machine. Slot 2 is bit 4 even when slot 1 is empty.
    for (std::size_t slot = 0; slot < count && slot < MAX_SLOTS; ++slot) {
        const auto player = std::dynamic_pointer_cast<Player>(level->players.at(slot));
        if (!player)
            continue;
        const std::uint32_t bit = 1u << slot;
        if (!isClientSide) {
            // A draw below 0.88 gives the three casts and leaves the player's bit clear; the rest
            // fall through to the slap.
            if (randomFloat() < 0.88f) {
                for (int i = 0; i < 3; ++i)
                    player->castChaos(0.f, -50);
                continue;
            }
            // The bit is set before the isServerSide test, so a slap that is left to the player's
            // own machine is still recorded in the mask.
            slappedSlots |= bit;
            if (player->isServerSide)
                continue;
        } else if ((slappedSlots & bit) == 0 || !player->locallyControlled) {
            continue;
        }
        // The Chaos Slap: up, or up and to the left.
        player->inflictStatusEffect(STUNNED, 200, 1.f, nullptr);
        // With randomFloat between 0 and 1, vy lies between -1 and -5, and a sideways slap has vx
        // between -4 and -10.
        player->vy = -1.f - 4.f * randomFloat();
        player->vx = randomInt() % 2 != 0 ? 0.f : -2.f * (2.f + 3.f * randomFloat());
        LOG(L_INFO) << "Chaos Slap! vel:" << player->vx << ", " << player->vy;
    }
}

void Shrine::wrathBlood()
{
    particles(sf::Vector2f(x, y), sf::Vector2f(width, height), 38, 30);
    shake(3.f);
    speak(1, "Suffer!");
    // A unit held as the first offering is released before the list is cleared; afterwards the
    // shrine would have no pointer left to release it by.
    if (!offerings.empty() && offerings.front().unit) {
        releaseUnit(offerings.front().unit);
        holdsPlayer = false;
    }
    offerings.clear();
    const std::shared_ptr<Entity> self = shared_from_this();
    EntityList* entities = level->getEntities();
    if (entities == nullptr)
        return;
    // Struck from a copy of the list: a hurt may add entities (numbers, drops).
    const std::vector<std::shared_ptr<Entity>> everyone(entities->begin(), entities->end());
    // The copy holds shared pointers, so an entity that leaves the level during the loop stays
    // valid. The dead and hp tests read the current state, so one killed by an earlier hurt is
    // passed over.
    for (const std::shared_ptr<Entity>& entity : everyone) {
        if (!entity || !entity->isUnit || entity->dead || entity->hp <= 0.f || entity->invulnerable
            || entity.get() == this)
            continue;
        auto unit = std::static_pointer_cast<Unit>(entity);
        std::int32_t damage = 0;
        if (unit->type == EntityType::PLAYER) {
            // Each player's half is taken once, where its hit points are decided.
            if (!decidesPlayerHere(*unit))
                continue;
            // The cast cuts the fraction off: 75 hit points give 37 damage, and a player with 1
            // hit point gets a hit of 0.
            damage = static_cast<std::int32_t>(unit->hp * 0.5f);
        } else if (unit->isMonster && authority()) {
            // A boss loses a third instead of half: 100 hit points give 33 damage. Monsters are
            // struck only under authority().
            damage = static_cast<std::int32_t>(unit->isBoss ? unit->hp / 3.f : unit->hp * 0.5f);
        } else {
            continue;
        }
        DamageInfo info(damage, static_cast<int>(DamageType::PURE), true, self, nullptr);
        unit->hurt(info);
        particles(unit->getCenter(), sf::Vector2f(1.f, 1.f), 0, 18);
    }
}

void Shrine::wrathLight()
{
    if (authority()) {
        particles(sf::Vector2f(x, y), sf::Vector2f(width, height), 40, 20);
        shake(3.f);
        speak(1, "Why do you turn from the light?");
        // Coins of 2 are made until the donated gold plus 30 is reached, an odd total being
        // rounded up: 0 donated gives 15 coins worth 30, 25 donated gives 28 coins worth 56.
        for (std::int32_t k = 0; k < donatedGold + 30; k += 2) {
            // A coin of 2: what a gold item is worth is its value (the count alone would give back nothing).
            auto gold = std::make_shared<Item>(level, getCenterX(), getCenterY(), Item::GOLD_ITEM_TYPE, 2);
            gold->value = 2;
            gold->setNameAndDescription(false);
            gold->vy = -1.f - 2.f * randomFloat();
            gold->vx = randomFloat() - 0.5f;
            addGift(gold);
        }
    }
    // Stands outside the authority test, so a client that runs this wrath lowers the light radius
    // on its side too.
    for (const std::shared_ptr<Player>& player : playersOf(*level))
        --player->lightRadius;
}

void Shrine::wrathSmith()
{
    if (!authority())
        return;
    particles(sf::Vector2f(x, y), sf::Vector2f(width, height), 36, 18);
    shake(3.f);
    speak(1, "Dare you defile my shrine?");
    const float pi = std::numbers::pi_v<float>;
    for (const std::shared_ptr<Player>& player : playersOf(*level)) {
        for (int i = 0; i < 20; ++i) {
            // Each arrow owns a sector of 18 degrees and is shifted by up to 9 within it, so the
            // 20 starts ring the player without bunching up.
            const float angle = static_cast<float>(i) * pi / 10.f + randomFloat() * pi / 20.f;
            const float distance = 50.f + 30.f * randomFloat();
            const float sx = player->getCenterX() + std::cos(angle) * distance;
            const float sy = player->y - 20.f + std::sin(angle) * distance;
            // A start inside a solid tile is dropped and not redrawn, so a player in a narrow
            // passage faces fewer than 20 arrows.
            if (level->isTileSolid(static_cast<int>(sx / 16.f), static_cast<int>(sy / 16.f)))
                continue;
            // Strays at most one degree from the start angle. The velocity takes the negated
            // cosine and sine, which turns the outward direction back towards the ring's centre.
            const float flight = angle + (randomFloat() - 0.5f) * pi / 90.f;
            auto arrow = std::make_shared<Projectile>(sx, sy, -4.1f * std::cos(flight), -4.1f * std::sin(flight), 0, 1,
                5, NO_DAMAGE_TYPE, nullptr, 0.f, nullptr, nullptr);
            arrow->source = shared_from_this();
            std::shared_ptr<Entity> added = arrow;
            level->addEntity(added);
            // It hangs in place before it flies.
            arrow->launchDelay = 20;
        }
        // Inside the player loop, so each player on the level adds another pile of arrows to the
        // gifts.
        const int pile = 30 + randomInt() % 20;
        for (int i = 0; i < pile; ++i)
            addGift(std::make_shared<Item>(level, getCenterX() + (randomFloat() - 0.5f) * 20.f,
                y - 10.f - static_cast<float>(randomInt() % 30), Item::ARROWS_ITEM_TYPE, 1));
    }
}

void Shrine::wrathCurse()
{
    if (!authority())
        return;
    particles(sf::Vector2f(x, y - 10.f), sf::Vector2f(width, height + 10.f), 39, 40);
    shake(3.f);
    speak(1, "I curse thee.");
    if (EntityList* entities = level->getEntities()) {
        for (const std::shared_ptr<Entity>& entity : *entities) {
            if (!entity || entity->type != EntityType::ITEM)
                continue;
            auto item = std::static_pointer_cast<Item>(entity);
            // Only equipable items that are not yet cursed are changed, and their description is
            // refreshed after the flag is set.
            if (!item->equipable || item->cursed || isThrownKind(item->itemType))
                continue;
            item->setCursed(true, false);
            item->refreshDescription();
        }
    }
    // Added after the walk over the entities, so the scroll is not among the items just looked at.
    addGift(std::make_shared<Item>(level, getCenterX() - 3.5f, y, SCROLL_OF_UNCURSE, 1));
}

void Shrine::wrathScholar(std::int32_t oldPiety)
{
    if (!authority())
        return;
    particles(sf::Vector2f(x, y), sf::Vector2f(width, height), 37, 20);
    shake(3.f);
    // Standing of exactly 0 still earns the book. Without an item generator the god speaks but
    // gives nothing.
    if (oldPiety >= 0) {
        speak(1, "Such ignorance!");
        if (level->itemGenerator != nullptr)
            addGift(level->itemGenerator->generateRandomSpellBook(
                level, getCenterX() - 3.5f, y, level->floor + SPELL_BOOK_GIFT_FLOOR_OFFSET));
    } else {
        speak(1, "Closed minds have no future!");
    }
}
