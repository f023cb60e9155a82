// Prayer, the gods' judgement of offered items and the blessing effect.
#include "objects/Shrine.h"

#include "base/Log.h"
#include "base/Random.h"
#include "combat/Skill.h"
#include "items/Item.h"
#include "items/ItemGenerator.h"
#include "level/Level.h"
#include "net/events/NetEvent.h"
#include "net/events/ParticleNetEvent.h"
#include "player/Player.h"
#include "resources/gfx/Sprite.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

constexpr std::uint8_t NO_PLAYER = 4;
constexpr std::uint8_t DISCIPLE_OF_THE_SCHOLAR = 27;
constexpr std::int32_t WAND_OF_CHAOS = 71;
constexpr std::int32_t SCROLL_OF_UNCURSE = 39;
constexpr std::int32_t SPELL_BOOK = 216;
// The Smith's blunt weapons ("Wooden Club" to "Spearheaded Baton"): five of them make the hammer.
constexpr std::int32_t FIRST_BLUNT = 55;
constexpr std::int32_t LAST_BLUNT = 61;
// The range holds seven types, both ends included, and any five different ones are enough; the
// same club offered twice counts once.
constexpr std::size_t BLUNT_KINDS_FOR_HAMMER = 5;
constexpr std::size_t RECENT_BOOK_SKILLS = 2;

bool isScroll(std::int32_t type)
{
    return type >= 34 && type <= 41;
}

bool isEquipment(const Item& item)
{
    return item.equipable;
}

// count x price, truncated, held inside the int range (a room file may give a huge stack).
std::int32_t stackValue(const Item& item)
{
    // Multiplied as doubles because an int product could overflow: 100000 items at 50000 each make
    // 5e9, which the clamp turns into 1000000000.
    const double value = static_cast<double>(item.count) * static_cast<double>(item.cost);
    return static_cast<std::int32_t>(std::clamp(value, -1e9, 1e9));
}

} // namespace

// Without force, a client only notes the shrine in shrinesUsed and a server does nothing, while a
// game that is neither goes straight on. With force the prayer takes effect on whichever peer
// calls it. Only the blood and light gods answer here; the other gods judge items through useItem.
void Shrine::activate(const std::shared_ptr<Player>& player, bool force)
{
    if (cooldown > 0 || !player || dead)
        return;
    if (!force) {
        if (isClientSide) {
            player->shrinesUsed.insert(netId);
            return;
        }
        if (isServerSide)
            return;
    }
    if (!hasRunState()) {
        LOG(L_ERROR) << "Shrine::activate"
                     << ": level=" << static_cast<const void*>(level)
                     << " or pieties don't exist inside level! aborting...";
        return;
    }

    if (shrineType == GOD_BLOOD) {
        // A queued offering or a running animation must end first, because stepBlood works on the
        // front offering alone.
        if (!offerings.empty() || acceptPlaying || giftPlaying)
            return;
        if (player->carriedUnit) {
            ShrineOffering offering;
            offering.unit = player->carriedUnit;
            // Zero is enough for a creature: completeSacrifice takes its own hit points as the
            // damage and uses the verdict only as a player's amount of blood.
            offering.verdict = 0;
            offeringPlayer = player;
            offering.unit->setPickedUp(std::weak_ptr<Unit>());
            offering.unit->collidesWithEntities = false;
            player->carriedUnit.reset();
            offerings.push_back(offering);
            return;
        }
        // One hit point is held back: 10 hp offer at most 9, while 1.5 hp leave 0.5, which
        // truncates to 0, and nothing is queued.
        const auto amount = std::min(static_cast<std::int32_t>(player->hp - 1.f), BLOOD_PER_REWARD);
        if (amount > 0) {
            ShrineOffering offering;
            offering.unit = player;
            offering.verdict = amount;
            offerings.push_back(offering);
        }
        return;
    }

    if (shrineType == GOD_LIGHT) {
        if (level->gold == nullptr || *level->gold < DONATION)
            return;
        *level->gold -= DONATION;
        donatedGold += DONATION;
        cooldown = 100;
        std::int32_t& light = *piety(GOD_LIGHT);
        // The god may credit slightly less than was paid. Starting from zero piety, a draw of 1 or
        // 2 leaves the sum below DONATION, and nobody is healed this time.
        light += DONATION - randomInt() % 3;
        healedPlayerNetId = -1;
        std::int32_t heal = 0;
        if (light >= DONATION) {
            std::int32_t spent = light / 2;
            // Half or about a sixth of the piety is spent, and half of that heals. With 60 piety
            // this means 30 spent for 15 hit points, or 10 spent for 5; the rest stays for the
            // next donation.
            if (randomInt() % 2 != 0)
                spent = static_cast<std::int32_t>(static_cast<float>(light) * 0.16666667f);
            light -= spent;
            heal = spent / 2;
        }
        if (heal > 0) {
            player->heal(heal);
            healedPlayerNetId = player->netId;
            speak(0, "May the light shine on you.");
            doEffect(nullptr, sf::Vector2f(player->getCenterX(), player->y - 10.f));
        } else {
            // Nobody healed: the burst rises from the statue.
            doEffect(nullptr, sf::Vector2f(getCenterX(), y));
        }
    }
}

// Judges one offering and returns the verdict that the step methods act on: -1 refuses, 0 brings
// no gift, 1 earns the ordinary gift and 2 the special one. A null level or item gives 0. The
// Chaos, Equip and Spell branches mark an accepted item dead here; the curse branch leaves it
// unchanged for bindCurse.
std::int32_t Shrine::useItem(const std::shared_ptr<Item>& item)
{
    if (level == nullptr) {
        LOG(L_ERROR) << "Shrine::useItem"
                     << ": level is null? this should never happen";
        return 0;
    }
    if (!item) {
        LOG(L_ERROR) << "Shrine::useItem"
                     << " passed in Item in null!";
        return 0;
    }
    std::int32_t* own = piety(shrineType);
    std::vector<std::int32_t>* offered = offeredTypes(shrineType);
    // A level without the run's lists judges against scratch values: nothing is kept.
    std::int32_t scratchPiety = 0;
    std::vector<std::int32_t> scratchTypes;
    if (own == nullptr)
        own = &scratchPiety;
    if (offered == nullptr)
        offered = &scratchTypes;

    switch (shrineType) {
    case GOD_CHAOS: {
        offered->push_back(item->itemType);
        item->dead = true;
        const std::int32_t value = stackValue(*item);
        *own += value;
        LOG(L_INFO) << "Chaos piety now: " << *own;
        // A stack worth less than 5 draws a threshold of 100 to 199, any other 0 to 99. With piety
        // at 70 after a stack worth 10, a draw below 70 brings the gift; after a stack worth 2 no
        // draw can.
        const std::int32_t threshold = randomInt() % 100 + (value < 5 ? 100 : 0);
        const auto has = [&](std::int32_t type) { return std::find(offered->begin(), offered->end(), type) != offered->end(); };
        // Tested against the whole list, so the two items may come in either order and at
        // different times. This path keeps the piety and starts the list again.
        if (has(WAND_OF_CHAOS) && (has(45) || has(46) || has(47))) {
            offered->clear();
            return 2;
        }
        if (*own > threshold) {
            *own = 0;
            level->shakeMagnitude = 3.f;
            level->shakeTime = 20.f;
            return 1;
        }
        shake(1.f);
        return 0;
    }
    case GOD_EQUIP: {
        if (!isEquipment(*item))
            return -1;
        item->dead = true;
        doEffect(item, sf::Vector2f());
        *own += static_cast<std::int32_t>(std::clamp(static_cast<double>(item->cost), -1e9, 1e9));
        offered->push_back(item->itemType);
        std::set<std::int32_t> blunt;
        for (const std::int32_t type : *offered)
            if (type >= FIRST_BLUNT && type <= LAST_BLUNT)
                blunt.insert(type);
        if (blunt.size() >= BLUNT_KINDS_FOR_HAMMER) {
            offered->clear();
            return 2;
        }
        // The surplus carries over to the next gift, unlike Chaos, whose piety drops to zero.
        if (*own >= SMITH_GIFT_PIETY) {
            *own -= SMITH_GIFT_PIETY;
            return 1;
        }
        return 0;
    }
    case GOD_CURSE:
        if (item->itemType == SCROLL_OF_UNCURSE)
            return 2;
        // Equipment must already be cursed, though not yet by the god; uncursed equipment falls
        // through to the refusal.
        if (isEquipment(*item) && item->cursed && !item->godCursed)
            return 1;
        return -1;
    case GOD_SPELL: {
        if (!isScroll(item->itemType) && item->itemType != SPELL_BOOK)
            return -1;
        item->dead = true;
        bool disciple = false;
        // One disciple in the first four slots raises the value for whoever made the offering: 5
        // scrolls then add 15 piety instead of 10.
        for (int slot = 0; slot < 4 && level->players.at && level->players.count; ++slot) {
            if (static_cast<std::size_t>(slot) >= level->players.count())
                break;
            const auto player = std::dynamic_pointer_cast<Player>(level->players.at(static_cast<std::size_t>(slot)));
            disciple = disciple || (player && player->hasBackground(DISCIPLE_OF_THE_SCHOLAR));
        }
        if (isScroll(item->itemType)) {
            *own += std::clamp(item->count, 0, Item::MAX_COUNT) * (disciple ? 3 : 2);
        } else {
            if (std::vector<std::int32_t>* kept = runStateOf(level).recentSpellBookSkills; item->skill && kept) {
                std::vector<std::int32_t>& recent = *kept;
                recent.push_back(static_cast<std::int32_t>(item->skill->type));
                while (recent.size() > RECENT_BOOK_SKILLS)
                    recent.erase(recent.begin());
            }
            *own += disciple ? 9 : 6;
        }
        if (*own >= SCHOLAR_GIFT_PIETY) {
            *own -= SCHOLAR_GIFT_PIETY;
            return 1;
        }
        // When piety falls short of the gift, there is still a one in twenty chance of the special
        // verdict.
        return randomInt() % 20 == 0 ? 2 : 0;
    }
    default:
        return -1;
    }
}

// The light god's sheet restarts on any peer that gets here, but particles, sounds and shaking
// come from the authority alone. A target's centre replaces the position passed in, so callers
// with a target may pass a zero vector.
void Shrine::doEffect(const std::shared_ptr<Entity>& target, sf::Vector2f position)
{
    if (target)
        position = target->getCenter();
    if (isClientSide)
        LOG(L_CLIENT) << "Shrine::doEffect"
                      << " " << position.x << ", " << position.y;
    else if (isServerSide)
        LOG(L_SERVER) << "Shrine::doEffect"
                      << " " << position.x << "," << position.y;
    if (shrineType == GOD_LIGHT)
        if (Sprite* happy = spriteAt(1))
            happy->resetAnimation();
    if (!authority())
        return;
    const sf::Vector2f box(5.f, 5.f);
    const sf::Vector2f boxCorner = position - sf::Vector2f(2.5f, 2.5f);
    const sf::Vector2f top(getCenterX(), y);
    switch (shrineType) {
    case GOD_CHAOS:
        particles(boxCorner, box, 6, 8);
        particles(boxCorner, box, 5, 8);
        particles(boxCorner, box, 25, 8);
        globalSound("level_grow_shrink1.wav");
        break;
    case GOD_BLOOD:
        particles(top, sf::Vector2f(1.f, 1.f), 0, 20);
        globalSound("level_grow_shrink1.wav");
        shake(1.f);
        break;
    case GOD_LIGHT:
        particles(position, sf::Vector2f(1.f, 1.f), 15, 20);
        addEvent(makeSoundNetEvent("misc/donate.wav", getCenter(), NO_PLAYER));
        shake(1.f);
        break;
    case GOD_EQUIP:
        particles(boxCorner, box, 5, 20);
        break;
    case GOD_CURSE:
        particles(boxCorner, box, 6, 20);
        globalSound("level_grow_shrink1.wav");
        break;
    case GOD_SPELL:
        particles(boxCorner, box, 16, 20);
        globalSound("level_grow_shrink1.wav");
        break;
    default:
        break;
    }
}
