// The gods' rites, one step each: the Deranged, the Scholar and the Smith take items, the Shackled binds cursed
// equipment, the Bloody drinks blood.
#include "objects/Shrine.h"

#include "base/Log.h"
#include "base/Random.h"
#include "combat/Skill.h"
#include "items/Item.h"
#include "items/ItemAttribute.h"
#include "items/ItemGenerator.h"
#include "level/Level.h"
#include "net/events/NetEvent.h"
#include "net/events/ParticleNetEvent.h"
#include "player/Player.h"
#include "resources/ResourceManager.h"
#include "resources/gfx/Sprite.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::uint8_t NO_PLAYER = 4;
constexpr const char* BITE_SOUND = "enemy/act1/dragon_fireball1.wav";
constexpr std::int32_t JUDGE_AFTER = 30;
constexpr std::int32_t STILL_STEPS = 25;
constexpr std::int32_t SCROLL_OF_CHAOS = 37;
constexpr std::int32_t SCROLL_OF_ENCHANT = 35;
constexpr std::int32_t SCROLL_OF_UNCURSE = 39;
constexpr std::int32_t BLINK_DAGGER = 89;
constexpr std::int32_t THUNDER_HAMMER = 90;
constexpr std::int32_t SHACKLED_RING = 209;
constexpr std::int32_t CURSE_WAIT = 60;
// Base stat order: STR, DEX, VIT, SPD, STA, INT, LUK.
constexpr std::size_t STR = 0, DEX = 1, INT = 5, LUK = 6;

// True on the first tick of a frame alone. A frame can last several steps, and testing only its
// number would repeat the sound or the hit on each of them.
bool atTick0(const Sprite* sprite, int frame)
{
    return sprite != nullptr && sprite->getFrame() == frame && sprite->getTick() == 0;
}

// Pushes an item off the statue, away from its centre.
void pushOff(Item& item, float shrineCentreX, float speed, float lift)
{
    // The lift comes in as a positive number and is negated because y grows downward. An item
    // exactly on the centre line goes to the right.
    item.vy = -lift;
    item.vx = shrineCentreX <= item.getCenterX() ? speed : -speed;
}

} // namespace

// Plays the accept animation for the Chaos and Scholar rites and returns true while it uses up the
// step, so the caller must return at once. The step that finds the sheet finished or absent clears
// the flag but still returns true; the verdict is answered on the next one.
bool Shrine::stepAcceptWait()
{
    if (!acceptPlaying)
        return false;
    Sprite* happy = spriteAt(2);
    if (happy == nullptr || happy->isFinished())
        acceptPlaying = false;
    if (atTick0(happy, 4) && authority())
        addEvent(makeSoundNetEvent(BITE_SOUND, getCenter(), NO_PLAYER));
    if (!offerings.empty()) {
        ++offerings.front().age;
        // The judged offering was queued with age 0, so the idle sprite is held for 25 steps and
        // the sheet moves from the 26th. With an empty queue the sheet plays straight away.
        if (offerings.front().age <= STILL_STEPS) {
            currentSprite = spriteAt(0);
            return true;
        }
    }
    if (happy != nullptr)
        happy->animate();
    currentSprite = happy != nullptr ? happy : spriteAt(0);
    return true;
}

void Shrine::playGiftSheet()
{
    Sprite* gift = spriteAt(1);
    // An absent sheet also clears the flag; otherwise the rite would wait forever for an animation
    // that cannot end.
    if (gift == nullptr || gift->isFinished())
        giftPlaying = false;
    if (gift != nullptr) {
        gift->animate();
        currentSprite = gift;
    }
}

// Handles the front offering in two passes. An unjudged one, marked by a negative verdict, ages
// until useItem judges it on its 31st step; an entry holding just the verdict then takes its
// place. Once the accept animation has run out, that entry is removed and answered.
void Shrine::stepChaos()
{
    if (giftPlaying) {
        playGiftSheet();
        return;
    }
    if (stepAcceptWait())
        return;
    currentSprite = spriteAt(0);
    if (offerings.empty())
        return;
    ShrineOffering& front = offerings.front();
    if (front.verdict < 0) {
        if (++front.age > JUDGE_AFTER) {
            const std::int32_t verdict = useItem(front.item);
            if (verdict >= 0) {
                startAcceptAnimation();
                offerings.pop_front();
                offerings.push_front(ShrineOffering { nullptr, nullptr, 0, verdict });
            }
        }
        return;
    }
    // Copied before the pop, because front refers into the queue and is invalid afterwards.
    const std::int32_t verdict = front.verdict;
    offerings.pop_front();
    answerChaos(verdict);
}

// Acts on verdicts 1 and 2; a 0 passes in silence. Items are created by the authority alone, while
// the animation and the call to speak are not restricted to it here.
void Shrine::answerChaos(std::int32_t verdict)
{
    const std::int32_t floor = level != nullptr ? level->floor : 0;
    if (verdict == 1) {
        // One draw decides the outcome: 0 to 44 gives a random item, 45 to 49 a stack of 2 to 4
        // scrolls, and 50 to 99 no gift but a chaos cast by the nearest living player. The gift
        // animation belongs to the first two.
        const int draw = randomInt() % 100;
        if (draw < 50)
            startGiftAnimation();
        if (draw < 45) {
            if (authority() && level->itemGenerator != nullptr) {
                if (auto item = addGift(level->itemGenerator->generateRandomItem(level, x + 4.f, y, floor)))
                    presentGift(item);
            }
            speak(0, randomInt() % 2 == 0 ? "Here." : "Take this!");
        } else if (draw < 50) {
            if (authority()) {
                if (auto item = addGift(std::make_shared<Item>(level, x + 4.f, y - 32.f, SCROLL_OF_CHAOS, 2 + randomInt() % 3)))
                    presentGift(item);
            }
            speak(0, "Spread my word!");
        } else {
            if (level != nullptr) {
                std::shared_ptr<Player> nearest;
                float best = 0.f;
                for (std::size_t slot = 0; level->players.count && level->players.at && slot < level->players.count(); ++slot) {
                    auto player = std::dynamic_pointer_cast<Player>(level->players.at(slot));
                    if (!player || player->dead || player->hp <= 0.f)
                        continue;
                    const float d = std::hypot(player->getCenterX() - getCenterX(), player->getCenterY() - getCenterY());
                    if (!nearest || d < best) {
                        nearest = player;
                        best = d;
                    }
                }
                if (nearest)
                    nearest->castChaos(0.f, 2);
            }
            speak(0, "heh heh heh");
        }
    } else if (verdict == 2) {
        if (authority()) {
            auto dagger = std::make_shared<Item>(level, x + 4.f, y - 32.f, BLINK_DAGGER, 1);
            ItemAttribute blink;
            blink.type = ATTRIBUTE_BLINK;
            blink.value = 0.f;
            dagger->addAttribute(blink);
            if (addGift(dagger))
                presentGift(dagger);
        }
        speak(0, "A slice of space");
    }
}

// Follows the same two passes as stepChaos, except that a refusal also ends the offering's turn,
// as a verdict of 0.
void Shrine::stepScholar()
{
    if (stepAcceptWait())
        return;
    currentSprite = spriteAt(0);
    if (offerings.empty())
        return;
    ShrineOffering& front = offerings.front();
    if (front.verdict < 0) {
        if (++front.age > JUDGE_AFTER) {
            const std::int32_t verdict = useItem(front.item);
            startAcceptAnimation();
            offerings.pop_front();
            // A negative verdict means unjudged, so storing -1 would send this entry, which has no
            // item, back to useItem.
            offerings.push_front(ShrineOffering { nullptr, nullptr, 0, std::max(verdict, 0) });
        }
        return;
    }
    const std::int32_t verdict = front.verdict;
    offerings.pop_front();
    answerScholar(verdict);
}

void Shrine::answerScholar(std::int32_t verdict)
{
    if (!authority())
        return;
    const std::int32_t floor = level->floor;
    if (verdict == 1) {
        ItemGenerator* generator = level->itemGenerator;
        if (generator == nullptr)
            return;
        // A book whose skill differs from the last two offered. The draws are bounded: a floor whose books can
        // only carry the recent skills would draw forever, so after the last try the book is given as it is
        // (a book without a skill is not given while another try is left).
        const std::vector<std::int32_t>* kept = runStateOf(level).recentSpellBookSkills;
        const std::vector<std::int32_t> recent = kept != nullptr ? *kept : std::vector<std::int32_t>();
        std::shared_ptr<Item> book;
        for (int draw = 0; draw < MAX_BOOK_DRAWS; ++draw) {
            std::shared_ptr<Item> candidate = generator->generateRandomSpellBook(level, x + 4.f, y - 32.f, floor + 2);
            if (!candidate)
                continue;
            // Kept before the skill is checked, so the last book made is the fallback when no draw
            // suits. With recent skills 4 and 7, a book of skill 7 leads to another draw and one
            // of skill 5 ends the loop.
            book = candidate;
            if (!candidate->skill)
                continue;
            const auto skill = static_cast<std::int32_t>(candidate->skill->type);
            if (std::find(recent.begin(), recent.end(), skill) == recent.end())
                break;
        }
        if (!book) {
            LOG(L_WARNING) << "Shrine::stepScholar"
                           << ": no spell book could be made for the gift";
            return;
        }
        addGift(book);
        speak(0, "Knowledge is true power.");
        presentGift(book);
    } else if (verdict == 2) {
        auto scroll = addGift(std::make_shared<Item>(level, x + 4.f, y - 32.f, SCROLL_OF_ENCHANT, 1));
        speak(0, "Magic is everything.");
        presentGift(scroll);
    }
}

// Takes items straight from the statue's top. The first fitting one is hidden and queued at age 0,
// and the next step starts the heat and hammer animations. Only after both have run is the item
// judged; its verdict replaces it in the queue and is answered one step later.
void Shrine::stepSmith()
{
    ShrineOffering* front = offerings.empty() ? nullptr : &offerings.front();
    if ((acceptPlaying || giftPlaying) && front != nullptr && front->item)
        glideToTop(*front->item);

    // Both flags are set together, so testing this one first makes the heat play before the
    // hammering.
    if (giftPlaying) {
        playGiftSheet(); // the forge's heat
        return;
    }
    if (acceptPlaying) {
        Sprite* strike = spriteAt(2);
        if (strike == nullptr) {
            acceptPlaying = false;
            return;
        }
        // Age counts passes of the sheet here. The first pass runs at age 1; its end rewinds the
        // sheet and raises the age to 2.
        if (strike->isFinished()) {
            strike->resetAnimation();
            if (front != nullptr)
                ++front->age;
        }
        strike->animate();
        if (front == nullptr) {
            acceptPlaying = false;
        } else if (strike->getFrame() >= 5 && front->age >= 2) {
            // The second pass stops at frame 5. On a sheet that reaches frame 10 this makes three
            // blows: frames 4 and 10 of the first pass and frame 4 of the second, the last one
            // with the bite sound.
            acceptPlaying = false;
        } else if (atTick0(strike, 4) || atTick0(strike, 10)) {
            // A hammer blow, heard and seen from each peer's own step.
            ResourceManager::playSoundAt("player/blade_hit1.wav", getCenterX(), getCenterY());
            if (level != nullptr)
                for (int i = 0; i < 2; ++i)
                    level->addParticle(getCenterX(), y - 3.f, 5, 0, false);
            if (front->item)
                front->item->shake = 10;
            if (front->age >= 2)
                ResourceManager::playSoundAt(BITE_SOUND, getCenterX(), getCenterY());
        }
        currentSprite = strike;
        return;
    }

    currentSprite = spriteAt(0);
    if (offerings.empty()) {
        const auto fit = [](const std::shared_ptr<Item>& item) {
            return item && item->equipable && !item->hidden && !item->dead;
        };
        if (std::any_of(itemsOnTop.begin(), itemsOnTop.end(), fit)) {
            bool taken = false;
            for (const std::shared_ptr<Item>& item : itemsOnTop) {
                if (!item)
                    continue;
                // The first fitting item is taken and the rest, fitting or not, are thrown off to
                // the sides. If nothing fits, this loop is not reached and the items stay where
                // they lie.
                if (!taken && fit(item)) {
                    taken = true;
                    item->hidden = true;
                    offerings.push_back(ShrineOffering { item, nullptr, 0, -1 });
                } else {
                    pushOff(*item, getCenterX(), 1.5f + randomFloat(), 0.5f);
                }
            }
        }
    } else if (front->verdict < 0) {
        if (front->item)
            glideToTop(*front->item);
        if (front->age == 0) {
            startGiftAnimation();
            startAcceptAnimation();
            // Marks the animations as started. Left at 0, they would start again whenever they
            // ended, and the item would never be judged.
            front->age = 1;
        } else {
            const std::int32_t verdict = useItem(front->item);
            offerings.pop_front();
            offerings.push_front(ShrineOffering { nullptr, nullptr, 0, std::max(verdict, 0) });
        }
    } else {
        const std::int32_t verdict = front->verdict;
        offerings.pop_front();
        answerSmith(verdict);
    }
    itemsOnTop.clear();
}

// The words are spoken for verdicts 1 and 2 even where no item is made; a 0 brings neither words
// nor gift.
void Shrine::answerSmith(std::int32_t verdict)
{
    const float gx = getCenterX() - 3.5f;
    const float gy = y - 32.f;
    if (verdict == 1) {
        if (authority() && level->itemGenerator != nullptr)
            if (auto item = level->itemGenerator->generateRandomWeaponOrArmor(level, gx, gy, level->floor + 2)) {
                item->materializing = true;
                addGift(item);
            }
        speak(0, "I grant you this gift.");
    } else if (verdict == 2) {
        if (authority()) {
            auto hammer = std::make_shared<Item>(level, gx, gy, THUNDER_HAMMER, 1);
            ItemAttribute lightning;
            lightning.type = ATTRIBUTE_LIGHTNING;
            lightning.value = 0.f;
            hammer->addAttribute(lightning);
            hammer->materializing = true;
            addGift(hammer);
        }
        speak(0, "Behold!");
    }
}

// Bound or refused equipment is given back by this rite. An item is picked after a wait and judged
// at once; then the accept animation binds it or the reject animation returns it. The entry stays
// at the front until its animation ends, since gliding and release both need it.
void Shrine::stepCurse()
{
    ShrineOffering* front = offerings.empty() ? nullptr : &offerings.front();
    if ((acceptPlaying || rejectPlaying) && front != nullptr && front->item)
        glideToTop(*front->item);

    if (acceptPlaying) {
        Sprite* back = spriteAt(1);
        Sprite* cover = spriteAt(2);
        if (back == nullptr || back->isFinished()) {
            acceptPlaying = false;
            if (front != nullptr) {
                if (front->item)
                    front->item->hidden = false;
                offerings.pop_front();
            }
            currentSprite = spriteAt(0);
            return;
        }
        back->animate();
        if (cover != nullptr)
            cover->animate();
        currentSprite = back;
        // The binding falls on a single tick, so it happens once in a pass of the sheet. Without a
        // cover sheet atTick0 is false, and the item returns unbound.
        if (atTick0(cover, 9)) {
            LOG(L_DEBUG) << "Hit effect frame.";
            if (front != nullptr && front->item) {
                LOG(L_DEBUG) << "Shrine::stepCurse"
                             << "Item exists...";
                bindCurse(*front);
            }
        }
        return;
    }
    if (rejectPlaying) {
        Sprite* back = spriteAt(3);
        if (back == nullptr || back->isFinished()) {
            rejectPlaying = false;
            if (front != nullptr) {
                if (front->item) {
                    front->item->droppedFromInventory = false;
                    front->item->hidden = false;
                }
                offerings.pop_front();
            }
            currentSprite = spriteAt(0);
            return;
        }
        back->animate();
        if (Sprite* cover = spriteAt(4))
            cover->animate();
        currentSprite = back;
        return;
    }

    currentSprite = spriteAt(0);
    if (offerings.empty()) {
        // Picking and the wait are left to the server or a local game; a client only carries on
        // with offerings already in its queue.
        if (!isClientSide) {
            // Equipment already bound by the god is left out, which keeps a returned item from
            // being taken again. Uncursed equipment passes here and is then refused by useItem, so
            // it gets the reject animation.
            const auto candidate = [](const std::shared_ptr<Item>& item) {
                return item && !item->hidden && !item->dead
                    && ((item->equipable && !(item->cursed && item->godCursed)) || item->itemType == SCROLL_OF_UNCURSE);
            };
            if (std::none_of(itemsOnTop.begin(), itemsOnTop.end(), candidate)) {
                // A step without a candidate restarts the wait, so one must be lying there for 60
                // steps in a row.
                cooldown = CURSE_WAIT;
            } else if (--cooldown <= 0) {
                bool taken = false;
                for (const std::shared_ptr<Item>& item : itemsOnTop) {
                    if (!item)
                        continue;
                    // Whether the item is free is asked only at the end of the wait. A candidate
                    // that is not free is pushed off like the rest, and the wait starts over.
                    if (!taken && candidate(item) && item->isFree()) {
                        taken = true;
                        item->hidden = true;
                        offerings.push_back(ShrineOffering { item, nullptr, 0, -1 });
                    } else {
                        pushOff(*item, getCenterX(), 1.5f, 0.25f);
                    }
                }
                cooldown = CURSE_WAIT;
            }
        }
    } else if (front->verdict >= 0) {
        offerings.pop_front();
    } else {
        if (front->item)
            glideToTop(*front->item);
        const std::int32_t verdict = useItem(front->item);
        if (verdict < 0) {
            LOG(L_DEBUG) << "Shrine::stepCurse"
                         << " Rejecting something.";
            startRejectAnimation();
        } else {
            LOG(L_DEBUG) << "Shrine::stepCurse"
                         << " Accepting something.";
            startAcceptAnimation();
            // Stored because bindCurse reads it later, when the cover sheet reaches its frame, to
            // tell equipment (1) from the scroll (2).
            front->verdict = verdict;
        }
    }
    itemsOnTop.clear();
}

void Shrine::bindCurse(ShrineOffering& front)
{
    // A copy of the pointer, not a reference: front.item is reset below, and the scroll's position
    // is still needed for the ring.
    const std::shared_ptr<Item> item = front.item;
    if (front.verdict == 1) {
        LOG(L_DEBUG) << "God cursing...";
        doEffect(item, sf::Vector2f());
        if (!isClientSide) {
            item->setCursed(true, true);
            const int extra = 3 + randomInt() % 4;
            if (level != nullptr && level->itemGenerator != nullptr)
                for (int i = 0; i < extra; ++i)
                    level->itemGenerator->addSecondaryAttribute(*item, item->itemLevel, true, false, false);
            // Comes last, so the name and description are set after the curse and the 3 to 6 extra
            // attributes.
            item->setNameAndDescription(false);
        }
        speak(0, "Bind thyself and serve me.");
        return;
    }
    // The Scroll of Uncurse: swallowed, counted toward the ring.
    item->hidden = false;
    item->dead = true;
    doEffect(item, sf::Vector2f());
    std::int32_t scratch = 0;
    std::int32_t* own = piety(GOD_CURSE);
    if (own == nullptr)
        own = &scratch;
    *own += std::clamp(item->count, 0, Item::MAX_COUNT);
    LOG(L_DEBUG) << "Shrine::stepCurse"
                 << " curse piety: " << *own;
    front.item.reset();
    // An offering gives one ring at most and the surplus is kept: 2 held and a stack of 2 make 4,
    // which gives a ring and leaves 1.
    if (*own >= 3) {
        *own -= 3;
        if (authority()) {
            auto ring = std::make_shared<Item>(level, item->x, item->y, SHACKLED_RING, 1);
            ring->setCursed(true, false);
            // Hidden and placed in front.item, the ring takes the scroll's place: stepCurse glides
            // it to the top and shows it when the animation ends.
            ring->hidden = true;
            addGift(ring);
            front.item = ring;
        }
    }
}

// Runs a sacrifice in three phases and uses the animation flags to tell them apart: accept draws
// the unit in, gift shows the blood, and reject lets the unit go. Each phase starts the next, and
// the offering stays at the front throughout because its unit is pulled into place on each step.
void Shrine::stepBlood()
{
    if (offerings.empty()) {
        sacrificeDone = false;
        return;
    }
    ShrineOffering& front = offerings.front();
    const std::shared_ptr<Unit> unit = front.unit;
    if (unit) {
        // The lock is renewed on each step while the offering holds the player, so a release lasts
        // only if the unit pointer is dropped as well.
        if (unit->type == EntityType::PLAYER) {
            if (auto* player = dynamic_cast<Player*>(unit.get()))
                player->controlsLocked = true;
            holdsPlayer = true;
        }
        unit->collidesWithEntities = false;
    }
    Sprite* doors = spriteAt(1);
    Sprite* blood = spriteAt(2);
    if (doors == nullptr || blood == nullptr) {
        offerings.clear();
        return;
    }
    if (acceptPlaying) {
        if (doors->isFinished()) {
            acceptPlaying = false;
            startGiftAnimation();
            completeSacrifice();
        }
        doors->animate();
        if (unit) {
            setDrawnByHolder(*unit, doors->getFrame() > 4);
            pullIntoShrine(unit);
        }
        currentSprite = spriteAt(0);
        return;
    }
    if (giftPlaying) {
        // Catches up on a peer that entered this phase without finishing the doors itself;
        // sacrificeDone keeps the price from being taken twice.
        if (!sacrificeDone)
            completeSacrifice();
        if (blood->isFinished()) {
            giftPlaying = false;
            startRejectAnimation();
        }
        if (unit) {
            setDrawnByHolder(*unit, true);
            pullIntoShrine(unit);
        }
        blood->animate();
        currentSprite = blood;
        return;
    }
    if (rejectPlaying) {
        if (!sacrificeDone)
            completeSacrifice();
        doors->animate();
        // Up to frame 4 the unit is still held. From frame 5 it is no longer drawn by its holder,
        // and a player gets controls and collisions back.
        if (doors->getFrame() > 4) {
            if (unit) {
                setDrawnByHolder(*unit, false);
                if (unit->type == EntityType::PLAYER) {
                    if (auto* player = dynamic_cast<Player*>(unit.get()))
                        player->controlsLocked = false;
                    unit->collidesWithEntities = true;
                    holdsPlayer = false;
                }
            }
            // Only the pointer goes; the entry remains until the doors finish. Were the unit kept,
            // the next step would lock the player again.
            offerings.front().unit.reset();
        } else if (unit) {
            setDrawnByHolder(*unit, true);
            pullIntoShrine(unit);
        }
        if (doors->isFinished()) {
            rejectPlaying = false;
            offerings.pop_front();
            doors->resetAnimation();
        }
        currentSprite = spriteAt(0);
        return;
    }
    startAcceptAnimation();
    currentSprite = spriteAt(0);
}

// Takes the price and gives the reward. For a player the verdict is the amount of blood, and the
// piety it adds may raise a stat. For a creature the damage comes from its own hit points, and the
// reward goes to the player who carried it in.
void Shrine::completeSacrifice()
{
    if (offerings.empty() || !offerings.front().unit)
        return;
    const std::shared_ptr<Unit> unit = offerings.front().unit;
    const std::int32_t amount = offerings.front().verdict;
    // Set before the early returns below, so a peer that leaves the unit to others does not try
    // again on later steps.
    sacrificeDone = true;
    // A client's copy of somebody else's player: that player's own machine and the server take care of it.
    if (unit->isClientSide && !unit->locallyControlled)
        return;
    const std::shared_ptr<Entity> self = shared_from_this();
    const sf::Vector2f top(getCenterX(), y);

    if (unit->type == EntityType::PLAYER) {
        auto player = std::dynamic_pointer_cast<Player>(unit);
        if (!player)
            return;
        // The blood is taken once: where the player's hit points are decided.
        if (decidesPlayerHere(*player)) {
            DamageInfo info(amount, static_cast<int>(DamageType::PURE), true, self, nullptr);
            player->hurt(info);
        }
        std::int32_t scratch = 0;
        std::int32_t* own = piety(GOD_BLOOD);
        if (own == nullptr)
            own = &scratch;
        *own += amount;
        // Since activate offers at most BLOOD_PER_REWARD, a sacrifice earns one reward at most,
        // and piety that began below the limit ends below it.
        if (*own >= BLOOD_PER_REWARD) {
            particles(top, sf::Vector2f(1.f, 1.f), 0, 20);
            shake(2.f);
            *own -= BLOOD_PER_REWARD;
            if (!isClientSide) {
                if (randomFloat() < 0.5f) {
                    player->raiseBaseStat(STR);
                    speak(0, "Show me your strength.");
                } else {
                    player->raiseBaseStat(DEX);
                    speak(0, "Show me your skill.");
                }
                player->updateStats(false, false);
            }
        } else {
            particles(top, sf::Vector2f(1.f, 1.f), 0, 20);
        }
        globalSound("level_grow_shrink1.wav");
        return;
    }

    // A carried creature dies in the shrine; only the authority decides it.
    if (isClientSide)
        return;
    DamageInfo info(static_cast<int>(unit->hp), static_cast<int>(DamageType::PURE), true, self, nullptr);
    unit->hurt(info);
    globalSound("level_grow_shrink1.wav");
    particles(unit->getCenter(), sf::Vector2f(unit->width, unit->height), 0, 15);
    addEvent(makeSoundNetEvent("npc/fairy_hurt_distress.wav", unit->getCenter(), NO_PLAYER));
    // The carrier is checked at this moment, not when the creature was offered: a player who has
    // died or gone down since gets neither the words nor the stats.
    if (offeringPlayer && !offeringPlayer->dead && offeringPlayer->hp > 0.f && !offeringPlayer->downed) {
        speak(0, "Your sacrifice is appreciated.");
        // All four of these rise, where a player's own blood raises just one, STR or DEX. The
        // derived stats are updated once, after the loop.
        for (const std::size_t stat : { STR, DEX, INT, LUK })
            offeringPlayer->raiseBaseStat(stat);
        offeringPlayer->updateStats(false, false);
    }
}
