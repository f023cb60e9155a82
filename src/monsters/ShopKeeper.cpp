// The shopkeeper's life cycle, its step behind the counter, its watch over the goods, its hurt and death, its
// replicated state and its drawing. The pursuit of a hostile keeper is in ShopKeeperPursuit.cpp.
#include "monsters/ShopKeeper.h"

#include "base/Log.h"
#include "base/Random.h"
#include "base/TileOf.h"
#include "combat/CombatText.h"
#include "combat/Weapon.h"
#include "entity/StatusEffect.h"
#include "items/Item.h"
#include "level/Level.h"
#include "monsters/CreatureKit.h"
#include "net/events/NetEvent.h"
#include "net/events/ParticleNetEvent.h"
#include "objects/Doodad.h"
#include "objects/Door.h"
#include "objects/Shop.h"
#include "objects/SpeechBubble.h"
#include "player/Player.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <unordered_map>

namespace {

constexpr float WALK_SPEED = 0.8f;
constexpr float RUN_SPEED = 1.5f;
constexpr std::int32_t PATROL_WAIT = 60;
constexpr std::int32_t NOTICE_STEPS = 200;
constexpr std::int32_t HURT_STEPS = 20;
constexpr std::int32_t PICKUP_PAUSE = 10;
constexpr std::int32_t MUSING_TEXT_KIND = 13;

using tiles::tileOf;

// A sheet whose frame count is left to the image gets the count the game's art has when the image cannot be
// read (a headless game), so that its animations run and end the same way.
Sprite makeSheet(const std::string& name, int frameWidth, int frameHeight, int ticks, float offsetX, float offsetY,
    bool looping, int artFrames, const std::weak_ptr<SpriteEntityInterface>& owner)
{
    Sprite sprite(
        "monster/shopkeeper/" + name, frameWidth, frameHeight, -1, ticks, offsetX, offsetY, looping, false, owner);
    creature::fitSheet(sprite, artFrames);
    return sprite;
}

} // namespace

ShopKeeper::ShopKeeper(float px, float py)
    : ShopKeeper(px, py, WIDTH, HEIGHT)
{
}

ShopKeeper::ShopKeeper(float px, float py, float w, float h)
    : SpriteCreature(px, py, EntityType::SHOP_KEEPER, w, h)
    , homeX(px)
    , previousX(px)
    , previousY(py)
{
    // Team 2 is neither the players' team 0 nor the team 1 that becomeHostile switches to.
    // isMonster changes in that same call, so the two must be kept in step.
    team = 2;
    depth = 2;
    isMonster = false;
    solid = false;
    removeWhenDead = false;
    experienceValue = 10;
    speed = RUN_SPEED;
    forceFactor = 0.5f;
    initSprites();
}

ShopKeeper::~ShopKeeper() = default;

// ---- stats and sprites ----

void ShopKeeper::initSprites()
{
    // Runs from the constructor and again from setLevel, and refills hp each time. On floor 4 of
    // an ordinary game with both multipliers at 1, hp is 60 + 15 * 4 = 120 and damage runs from 6
    // + 8 = 14 to 15 + 8 = 23. The multiplier scales the whole of the hp but only the base of the
    // damage, whose fraction is cut off before the floor's share is added.
    const std::int32_t floorIndex = level != nullptr ? level->floor : 0;
    const float base = newGamePlus ? 210.f : 60.f;
    maxHp = (base + 15.f * static_cast<float>(floorIndex)) * hpMultiplier;
    hp = maxHp;
    const float low = newGamePlus ? 10.f : 6.f;
    const float high = newGamePlus ? 30.f : 15.f;
    damageMin = static_cast<std::int32_t>(low * damageMultiplier) + 2 * floorIndex;
    damageMax = static_cast<std::int32_t>(high * damageMultiplier) + 2 * floorIndex;
}

void ShopKeeper::setLevel(Level* newLevel)
{
    Monster::setLevel(newLevel);
    if (newLevel != nullptr)
        initSprites(); // now with the floor the keeper stands on

    const bool mixedRoles = newLevel != nullptr && newLevel->isClientSide != newLevel->isServerSide;
    // The keeper refers to its weapon only weakly, so resetting the pointer would not end the
    // weapon; it is marked dead first. The bubble is treated alike. This happens on every call,
    // also with a null level, so a keeper never brings its old pair into the next level.
    if (getWeapon()) {
        getWeapon()->dead = true;
        weapon.reset();
    }
    if (speechBubble) {
        if (mixedRoles) {
            LOG(L_DEBUG) << "ShopKeeper::setLevel"
                         << ": flag speech bubble for death";
        }
        speechBubble->dead = true;
        speechBubble.reset();
    }

    // Without a level the keeper lets go of the goods, the door and the shop. shopItems is a plain
    // pointer to a list the keeper does not own, so it must not outlast the shop. updateSprite
    // returns early without a level and leaves currentSprite null.
    if (newLevel == nullptr) {
        trespasser.reset();
        itemSlots.clear();
        shopItems = nullptr;
        door.reset();
        fetchItem.reset();
        carriedItem.reset();
        musingText.reset();
        shop.reset();
        currentSprite = nullptr;
        return;
    }

    // weak_from_this and shared_from_this need a shared_ptr that already owns the keeper, so the
    // sheets and the weapon's parent cannot be set up in the constructor.
    const std::weak_ptr<SpriteEntityInterface> owner = weak_from_this();
    idleSprite = makeSheet("idle.png", 16, 16, 10, 0.f, 2.f, true, 6, owner);
    walkSprite = makeSheet("walk.png", 16, 16, 5, 0.f, 2.f, true, 8, owner);
    jumpSprite = makeSheet("jump.png", 16, 16, 10, 0.f, 2.f, true, 4, owner);
    attackSprite = makeSheet("attack.png", 32, 32, 3, -8.f, 10.f, false, 6, owner);
    deadSprite = makeSheet("dead.png", 16, 16, 10, 0.f, 2.f, true, 6, owner);
    hurtSprite = makeSheet("hurt.png", 16, 16, 10, 0.f, 2.f, true, 2, owner);
    currentSprite = &idleSprite;

    const auto madeWeapon = std::make_shared<Weapon>("shopkeeper-melee", "");
    weapon = madeWeapon;
    std::shared_ptr<Entity> weaponEntity = madeWeapon;
    newLevel->addEntity(weaponEntity);
    madeWeapon->team = team;
    madeWeapon->setParent(std::static_pointer_cast<Unit>(shared_from_this()));
    madeWeapon->gripOffset = attackSprite.getOffsetX();

    if (newLevel->isClientSide) {
        LOG(L_CLIENT) << "ShopKeeper::setLevel"
                      << "::::::::::::::::::::::";
    }
    if (mixedRoles) {
        LOG(L_DEBUG) << "ShopKeeper::setLevel"
                     << ": NEW speech bubble!";
    }
    speechBubble = SpeechBubble::addTo(*newLevel, x, y);
}

// ---- what others ask of the keeper ----

void ShopKeeper::showBubble(std::int32_t icon, std::int32_t steps)
{
    if (speechBubble)
        speechBubble->showIcon(icon, steps);
}

void ShopKeeper::becomeHostile(bool immediate)
{
    // Makes the change happen once: later calls neither repeat the alert sound nor restart the
    // bubble.
    if (hostile || dead)
        return;
    // stepCarrying blocks the pickup of the carried item on each step. A keeper that turns hostile
    // no longer runs it, so the block is lifted here or the dropped item would stay locked.
    if (carriedItem) {
        carriedItem->pickupBlocked = false;
        carriedItem.reset();
    }
    // With windUpTimer at 0, stepHostile goes straight to runAi. Otherwise the timer keeps its
    // WIND_UP_STEPS, and stepHostile shows ICON_HOSTILE itself when they run out.
    if (immediate) {
        windUpTimer = 0;
        showBubble(ICON_HOSTILE, 180);
    } else {
        showBubble(ICON_TURNING_HOSTILE, 180);
    }
    team = 1;
    if (getWeapon())
        getWeapon()->team = team;
    isMonster = true;
    hostile = true;
    searching = false;
    if (level != nullptr)
        level->playSound(getCenter(), NetEvent::NO_ORIGINATOR, "enemy/misc/shopkeeper_alert.wav");
}

void ShopKeeper::warn()
{
    if (hostile)
        return;
    showBubble(ICON_WARNING, 180);
    warned = true;
}

void ShopKeeper::greet()
{
    if (hostile || alerted)
        return;
    // A warning or purchase icon still on show is not replaced, while a greeting already up is
    // renewed.
    if (speechBubble && speechBubble->showTicks > 0 && speechBubble->icon != ICON_GREETING)
        return;
    // A patrol under way with no wait left takes the homeward branch of stepNotAlerted, so a
    // customer calls the keeper back to the counter.
    patrolWait = 0;
    showBubble(ICON_GREETING, 60);
}

bool ShopKeeper::isReadyToSell() const
{
    return !hostile && !dead;
}

// ---- the step ----

void ShopKeeper::findShop()
{
    // Searches only while no live shop is held. If the level has none, or the cast fails, the
    // pointer stays empty and the next step asks again.
    if (!shop.expired() || level == nullptr)
        return;
    shop = std::dynamic_pointer_cast<Shop>(level->getShop());
}

void ShopKeeper::step()
{
    if (level == nullptr)
        return;

    // While it fades in, the keeper does nothing else: no gravity, no movement, no decisions and
    // no collisions with entities until the timer reaches 0. The scale grows from about 0.8 (1 -
    // 60 / 300) to 1, and its x part is negative while the sprite is flipped so that the mirroring
    // is kept.
    if (appearing) {
        if (appearTimer > 0)
            --appearTimer;
        collidesWithEntities = false;
        const float s = 1.f - static_cast<float>(appearTimer) / 300.f;
        if (appearTimer == 0) {
            walkSprite.setScale(walkSprite.isFlipped() ? -1.f : 1.f, 1.f);
            appearing = false;
            collidesWithEntities = true;
        } else {
            walkSprite.setScale(walkSprite.isFlipped() ? -s : s, s);
        }
        showBubble(ICON_DEAD, 0);
        updateSprite();
        return;
    }

    if (!target)
        target = level->getNearestPlayer(getCenterX(), getCenterY(), false);
    if (onGround)
        vx *= hostile ? 0.96f : 0.9f;
    if (revealsSurroundings) {
        alwaysLit = true;
        Level::RevealEvent reveal;
        reveal.kind = Level::RevealEvent::DISC;
        reveal.px = getCenterX();
        reveal.py = getCenterY();
        reveal.radius = 2.f;
        level->revealEvents.push_back(reveal);
    }

    // A dead keeper still reaches commonTail, so a body killed in the air goes on falling. On the
    // ground this second factor adds to the one above: 0.96 * 0.6 leaves a hostile keeper about
    // 58% of its speed per step.
    if (dead) {
        invulnerable = true;
        if (onGround)
            vx *= 0.6f;
        if (getWeapon()) {
            if (getWeapon()->isAttacking())
                getWeapon()->cancelAttack();
            getWeapon()->dead = true;
            weapon.reset();
        }
        // Asks for the icon only when it is not set yet, so the bubble is not restarted on every
        // step of death.
        if (!(speechBubble && speechBubble->icon == ICON_DEAD))
            showBubble(ICON_DEAD, 0);
    } else if (alerted) {
        if (hostile) {
            stepHostile();
        } else {
            // searchPause begins at 200, so an alerted keeper stands for a while before its first
            // search. After that each searching step has about one chance in ten of bringing a
            // 30-step pause.
            if (searching) {
                if (searchPause > 0) {
                    --searchPause;
                } else {
                    runAi();
                    if (randomInt() % 10 == 0)
                        searchPause = 30;
                }
            }
            // The look for a player is made on about one step in four, whether the keeper searches
            // or pauses. A player seen nearer than 96 pixels, counted as horizontal plus vertical
            // distance, sets off the change with its wind-up.
            if (randomInt() % 4 == 0) {
                const std::shared_ptr<Unit> seen = findNearestVisiblePlayer();
                if (seen && manhattanDistanceTo(seen) < 96.f)
                    becomeHostile(false);
            }
        }
    } else if (hostile) {
        stepHostile();
    } else {
        stepNotAlerted(true);
    }
    commonTail(true);
}

void ShopKeeper::interpolate()
{
    // The copy's reduced step runs the same movement helpers with authority false. The test that
    // turns an alerted keeper hostile in step has no counterpart here, and the copy draws its own
    // random search pauses, which need not match the authority's.
    if (level == nullptr)
        return;
    if (appearing) {
        if (appearTimer > 0)
            --appearTimer;
        collidesWithEntities = false;
        if (appearTimer == 0) {
            appearing = false;
            collidesWithEntities = true;
        }
        showBubble(ICON_DEAD, 0);
        updateSprite();
        return;
    }
    if (onGround)
        vx *= 0.96f;
    if (dead) {
        if (onGround)
            vx *= 0.6f;
        if (!(speechBubble && speechBubble->icon == ICON_DEAD))
            showBubble(ICON_DEAD, 0);
    } else if (hostile) {
        stepHostile();
    } else if (alerted) {
        if (searching) {
            if (searchPause > 0) {
                --searchPause;
            } else {
                runAi();
                if (randomInt() % 10 == 0)
                    searchPause = 30;
            }
        }
    } else {
        stepNotAlerted(false);
    }
    commonTail(false);
}

void ShopKeeper::stepHostile()
{
    // The step that brings the timer to 0 still returns, so the first runAi comes one step after
    // the hostile icon appears. Until then the speed drops to 70% on each step.
    if (windUpTimer > 0) {
        --windUpTimer;
        vx *= 0.7f;
        if (windUpTimer == 0)
            showBubble(ICON_HOSTILE, 180);
        return;
    }
    runAi();
}

void ShopKeeper::walkHome()
{
    vx = homeX < x ? -WALK_SPEED : WALK_SPEED;
}

void ShopKeeper::stepCarrying(float arrivalDistance)
{
    // For the first PICKUP_PAUSE steps the keeper stands still while the item already glides to
    // its hands. Each step closes a third of the remaining gap: an item 9 pixels away is 6 away
    // after one step and 4 after two.
    if (pickupPause > 0) {
        --pickupPause;
        vx = 0.f;
    } else {
        walkHome();
    }
    Item& item = *carriedItem;
    item.y += (y - item.y) / 3.f;
    const float holdX = getCenterX() - item.width / 2.f + (facingLeft ? -5.f : 5.f);
    item.x += (holdX - item.x) / 3.f;
    item.vx = 0.f;
    item.vy = 0.f;
    item.pickupBlocked = true;
    // At WALK_SPEED a step covers 0.8 pixels, so the keeper cannot jump over a window of 1 or 3
    // pixels on either side of home. Snapping to homeX ends the swaying that walkHome would cause
    // there, and arrivedWithItem keeps this method from running again.
    if (std::abs(x - homeX) < arrivalDistance) {
        x = homeX;
        vx = 0.f;
        arrivedWithItem = true;
    }
}

void ShopKeeper::stepNotAlerted(bool authority)
{
    // The branches are in order of urgency: fetch a bought item, carry it back, walk out on patrol
    // and wait, walk home, and last count down to the next patrol. A fetch therefore interrupts a
    // patrol, which resumes from its own flags afterwards.
    if (fetchItem) {
        vx = x > fetchItem->x ? -WALK_SPEED : WALK_SPEED;
        if (authority)
            checkDisplayedItems();
        if (fetchItem && std::abs(getCenterX() - fetchItem->getCenterX()) < 5.f) {
            const auto slot = itemSlots.find(fetchItem);
            if (slot != itemSlots.end()) {
                // itemSlots is the list checkDisplayedItems watches. Taking the entry out before
                // the item leaves its place keeps the keeper from missing goods it removed itself.
                // An item without an entry is not picked up, and the fetch is given up.
                itemSlots.erase(slot);
                carriedItem = fetchItem;
                if (authority) {
                    // The link runs both ways, so the pedestal forgets the item and the item
                    // forgets the pedestal.
                    if (const std::shared_ptr<Doodad> pedestal = carriedItem->pedestal.lock())
                        pedestal->setPedestalItem(nullptr);
                    carriedItem->pedestal.reset();
                }
                pickupPause = PICKUP_PAUSE;
            } else if (authority) {
                LOG(L_ERROR) << "ShopKeeper::step"
                             << " expected inventory location not found!";
            }
            fetchItem.reset();
        }
    } else if (carriedItem && !arrivedWithItem) {
        stepCarrying(authority ? 3.f : 1.f);
    } else if (patrolling && patrolWait > 0) {
        if (authority) {
            const sf::Vector2i goal = getNearestSlot();
            int column = 0;
            // The trailing edge is tested: the right one when walking left, the left one when
            // walking right. The keeper thus stops only when its whole body has entered the slot's
            // column. The wait runs down only there, and the goods are checked only on the way.
            if (goal.x < tileOf(homeX)) {
                vx = -WALK_SPEED;
                column = tileOf(x + width);
            } else {
                vx = WALK_SPEED;
                column = tileOf(x);
            }
            if (column == goal.x) {
                vx = 0.f;
                --patrolWait;
            } else {
                checkDisplayedItems();
            }
        }
    } else if (patrolling) {
        walkHome();
        // On its way home the keeper shuts the door it last touched once both are in the same tile
        // column. doCollision stored that door.
        if (const std::shared_ptr<Door> shopDoor = door.lock())
            if (!shopDoor->isReversed() && tileOf(shopDoor->getCenterX()) == tileOf(x))
                shopDoor->close();
        if (std::abs(x - homeX) < 3.f) {
            x = homeX;
            vx = 0.f;
            patrolling = false;
        }
    } else if (authority && !(speechBubble && speechBubble->isShowing(ICON_GREETING))) {
        // The cooldown starts at 0, so the first idle step without a greeting on show begins a
        // patrol. A random remainder of 7 then gives (5 + 7) * 60 = 720 steps until the next one.
        // noticeTimer is refilled so that every patrol ponders a gap from the start.
        if (patrolCooldown > 0)
            --patrolCooldown;
        if (patrolCooldown == 0) {
            patrolling = true;
            patrolWait = PATROL_WAIT;
            noticeTimer = NOTICE_STEPS;
            patrolCooldown = (5 + randomInt() % 15) * 60;
        }
    }
    // checkDisplayedItems may have alerted the keeper a moment ago, so the flags are read again
    // here rather than relying on the caller's branch.
    if (!authority || hostile || alerted)
        return;

    checkTrespasser();
    // checkTrespasser can have turned the keeper hostile already. In near darkness it does not
    // look for players, and playerInSight keeps its last value.
    if (!hostile && brightness > 0.01f)
        checkPlayers();
    // A hurt keeper holds its facing. Speeds within 0.1 count as standing, which stops small
    // leftovers of friction from flipping it; a keeper that has warned then watches its target.
    if (hurtTimer == 0) {
        if (vx < -0.1f)
            facingLeft = true;
        else if (vx > 0.1f)
            facingLeft = false;
        else if (warned && target)
            facingLeft = target->getCenterX() < getCenterX();
    }
}

void ShopKeeper::checkTrespasser()
{
    // A player among the goods matters only while the keeper is away on an errand or a patrol. The
    // nearest visible player becomes the target and is the one tested below, which need not be the
    // trespasser itself.
    if (!trespasser || !(fetchItem || carriedItem || patrolling) || !canSeeTarget(trespasser, 20))
        return;
    if (const std::shared_ptr<Unit> seen = findNearestVisiblePlayer())
        target = seen;
    if (!target)
        return;
    const bool inFront = facingLeft ? target->getCenterX() < getCenterX() : target->getCenterX() > getCenterX();
    if (inFront && static_cast<int>(std::abs(target->y - y)) < 16)
        becomeHostile(false);
}

void ShopKeeper::checkPlayers()
{
    // Worked out afresh on each look, and read by hurt to decide whether damage that no player
    // dealt still counts against the buffer.
    playerInSight = false;
    if (!level->players.count || !level->players.at)
        return;
    const std::size_t count = std::min<std::size_t>(level->players.count(), 4);
    for (std::size_t i = 0; i < count && !hostile; ++i) {
        const auto player = std::dynamic_pointer_cast<Player>(level->players.at(i));
        if (!player || player->isOutOfPlay() || player->isDisconnected() || player->hasStatusEffect(STATUS_STEALTH))
            continue;
        // Sight through stealth is switched off for this one test and restored straight after it,
        // before any path can leave the loop, so the keeper's other looks keep their setting.
        const bool sawStealth = seesStealth;
        seesStealth = false;
        const bool seen = canSeeTarget(player, 20);
        seesStealth = sawStealth;
        if (!seen)
            continue;
        playerInSight = true;
        bool unpaid = false;
        for (int column = 0; column < Inventory::GRID_COLUMNS && !unpaid; ++column)
            for (int row = 0; row < Inventory::GRID_ROWS && !unpaid; ++row) {
                const std::shared_ptr<Item>& item = player->inventory.items[column][row];
                // Carrying a stolen item is not enough; wearing it in view is what gives the thief
                // away.
                unpaid = item && item->stolen && item->isEquipped();
            }
        if (unpaid)
            becomeHostile(false);
    }
}

void ShopKeeper::commonTail(bool authority)
{
    // The timer that stun sets runs down here on both the authority and the copy, and the extra
    // slowing lasts as long as it does.
    if (hurtTimer > 0) {
        --hurtTimer;
        vx *= hostile ? 0.95f : 0.8f;
    }
    if (authority) {
        findShop();
        const std::shared_ptr<Shop> stand = shop.lock();
        if (stand && !dead && !stand->saleInProgress && stand->salesCount != 3 && stand->stockCount > 0
            && level->players.count && level->players.at) {
            const std::size_t count = std::min<std::size_t>(level->players.count(), 4);
            bool atCounter = false;
            for (std::size_t i = 0; i < count && !atCounter; ++i) {
                const std::shared_ptr<Unit> player = level->players.at(i);
                atCounter = player && !player->dead && player->intersects(std::static_pointer_cast<Entity>(stand));
            }
            // Repeated on every step while a living player touches the stand. The renewed greeting
            // also holds back the next patrol, since stepNotAlerted starts its countdown only with
            // no greeting on show. Turning to the stand comes after stepNotAlerted and so
            // overrides the facing chosen there.
            if (atCounter) {
                greet();
                if (!hostile && !alerted)
                    facingLeft = stand->getCenterX() < getCenterX();
            }
        }
    }
    // The old position is kept before the move. Gravity is added first, so it already counts in
    // this step's fall, and the sprite and bubble are placed afterwards so that they do not trail
    // one step behind.
    previousX = x;
    previousY = y;
    vy += getGravity();
    x += vx;
    y += vy;
    updateSprite();
    if (speechBubble) {
        speechBubble->x = getCenterX() - 12.f;
        speechBubble->y = y - 30.f;
    }
    if (authority)
        Monster::step();
}

// ---- the watch over the goods ----

std::int32_t ShopKeeper::countOccupiedSlots(const std::vector<sf::Vector2i>& slots) const
{
    auto tileUnder
        = [](const Item& item) { return sf::Vector2i(tileOf(item.getCenterX()), tileOf(item.getCenterY())); };
    std::int32_t occupied = 0;
    for (const sf::Vector2i& slot : slots) {
        bool filled = false;
        // A slot is filled by whatever item of the shop has its centre over that tile, so goods
        // pushed to another tile leave a gap. Without a list only the item being fetched can fill
        // a slot.
        if (shopItems != nullptr)
            for (const std::shared_ptr<Item>& item : *shopItems)
                if (item && tileUnder(*item) == slot) {
                    filled = true;
                    break;
                }
        // The bought item may have left the shop's list while it still lies on show; counting it
        // keeps the keeper from raising an alarm over its own errand.
        if (!filled && fetchItem && tileUnder(*fetchItem) == slot)
            filled = true;
        if (filled)
            ++occupied;
    }
    return occupied;
}

void ShopKeeper::checkDisplayedItems()
{
    const int column = tileOf(getCenterX());
    const int row = tileOf(getCenterY());
    std::vector<sf::Vector2i>& ahead = slotsAhead;
    ahead.clear();
    for (const auto& [item, slot] : itemSlots) {
        // The keeper's own column counts as ahead on both sides, so the slot it stands at is
        // watched whichever way it faces.
        const bool inFront = facingLeft ? slot.x <= column : slot.x >= column;
        if (inFront && hasLineOfSight(row, column, slot.y, slot.x))
            ahead.push_back(slot);
    }
    if (ahead.empty() || countOccupiedSlots(ahead) == static_cast<std::int32_t>(ahead.size()))
        return;
    // Cancels the walking speed the caller has just set, which holds the keeper before the gap.
    vx = 0.f;
    // One count per call: "?" at 200, one dot at 100, two at 60, three at 20, and the alert when 0
    // is reached. A gap met while noticeTimer is already 0 alerts the keeper at once.
    if (noticeTimer > 0) {
        auto addText = [&](const std::string& text) {
            auto made = std::make_shared<CombatText>(getCenterX(), getCenterY(), level, MUSING_TEXT_KIND, false, -1);
            made->setText(text);
            std::shared_ptr<Entity> entity = made;
            if (level != nullptr)
                level->addEntity(entity);
            return made;
        };
        if (noticeTimer == NOTICE_STEPS)
            addText("?");
        else if (noticeTimer == 100)
            musingText = addText(".");
        else if (noticeTimer == 60 && musingText)
            musingText->setText("..");
        else if (noticeTimer == 20 && musingText)
            musingText->setText("...");
        // Refilling both times on each step keeps the dots from fading while the keeper ponders.
        // The "?" is not stored, so it runs out by itself.
        if (musingText) {
            musingText->holdLeft = musingText->holdTime;
            musingText->fadeLeft = musingText->fadeTime;
        }
        --noticeTimer;
    }
    if (noticeTimer == 0) {
        searching = true;
        alerted = true;
    }
}

sf::Vector2i ShopKeeper::getNearestSlot() const
{
    if (itemSlots.empty())
        return { tileOf(getCenterX()), tileOf(getCenterY()) };
    const int home = tileOf(homeX);
    sf::Vector2i best = itemSlots.begin()->second;
    // Only a strictly nearer slot replaces the best, so of two equally far on either side the
    // first in the map wins. The map is ordered by item pointer, which makes that choice
    // arbitrary.
    for (const auto& [item, slot] : itemSlots)
        if (std::abs(slot.x - home) < std::abs(best.x - home))
            best = slot;
    return best;
}

// ---- doors ----

void ShopKeeper::doCollision(const std::shared_ptr<Entity>& other)
{
    if (!other || other->type != EntityType::DOOR || isClientSide)
        return;
    const auto touched = std::dynamic_pointer_cast<Door>(other);
    if (!touched)
        return;
    door = touched;
    const bool blocked = facingLeft ? hitWallLeft : hitWallRight;
    // The door opens for a keeper on its way out, to fetch or on patrol, and for a hostile one. A
    // keeper carrying an item opens it only when a wall stops it on the side it faces; in the
    // remaining cases touching the door shuts it.
    const bool mustPass
        = (carriedItem && blocked) || (fetchItem && !carriedItem) || hostile || (patrolling && patrolWait > 0);
    if (mustPass)
        touched->open();
    else
        touched->close();
}

// ---- hurt and death ----

bool ShopKeeper::byPlayers(const DamageInfo& info)
{
    return (info.source && info.source->team == 0) || (info.instigator && info.instigator->team == 0);
}

int ShopKeeper::hurt(DamageInfo& info)
{
    // Set before Monster::hurt, because that call can kill the keeper. Equal bounds leave no
    // spread: the amount is exactly what was collected.
    goldMin = goldCollected;
    goldMax = goldCollected;
    const int result = Monster::hurt(info);
    if (result != 1)
        return result;
    if (dead) {
        depth = 1;
        if (level != nullptr)
            level->playSound(getCenter(), NetEvent::NO_ORIGINATOR, "enemy/misc/shopkeeper_death.wav");
    }
    if (info.type == DamageType::PHYSICAL && !isClientSide && level != nullptr) {
        std::shared_ptr<Entity> burst = makeParticleNetEvent(getCenter(), sf::Vector2f(1.f, 1.f), 0, 4, 0, false);
        level->addEntity(burst);
    }
    // With a buffer of 10, three player hits of 4 leave 6, 2 and -2: the first two bring a
    // warning, the third makes the keeper hostile without a wind-up. Damage from others is charged
    // only if the last look found a player in sight, though it still brings the warning.
    if (playerInSight || byPlayers(info)) {
        hpBuffer -= static_cast<float>(info.damage);
    } else {
        LOG(L_DEBUG) << "ShopKeeper::hurt"
                     << " Skipping hpBuffer damage.";
    }
    if (hpBuffer <= 0.f) {
        becomeHostile(true);
        bufferEmptied = true;
    } else {
        warn();
    }
    hurtToggle = !hurtToggle;
    return result;
}

void ShopKeeper::stun()
{
    // A further stun within HURT_STEPS neither extends the timer nor repeats the cry.
    if (hurtTimer > 0)
        return;
    hurtTimer = HURT_STEPS;
    if (level != nullptr)
        level->playSound(getCenter(), NetEvent::NO_ORIGINATOR, "enemy/misc/shopkeeper_hurt.wav");
}

std::string ShopKeeper::describeState() const
{
    std::ostringstream text;
    // The first match wins. checkDisplayedItems sets searching and alerted together, so searching
    // has to be tested before alerted or it would never be reported.
    if (dead)
        text << "dead";
    else if (hostile && windUpTimer > 0)
        text << "hostile windup " << windUpTimer;
    else if (hostile)
        text << "hostile";
    else if (searching)
        text << "searching";
    else if (alerted)
        text << "alerted";
    else if (fetchItem)
        text << "fetching";
    else if (carriedItem)
        text << "carrying";
    else if (patrolling)
        text << "patrolling";
    else
        text << "idle";
    if (warned && !hostile && !dead)
        text << " warned";
    text << " buffer " << hpBuffer;
    return text.str();
}

void ShopKeeper::applyPhysics()
{
    Unit::applyPhysics();
    updateSprite();
}

// ---- drawing ----

void ShopKeeper::updateSprite()
{
    if (level == nullptr)
        return;
    Sprite* chosen = &idleSprite;
    if (dead) {
        // A keeper killed in the air keeps the idle sheet until it lands.
        chosen = onGround ? &deadSprite : &idleSprite;
    } else if (appearing) {
        chosen = &walkSprite;
    } else if (getWeapon() && getWeapon()->isAttacking()) {
        chosen = &attackSprite;
        // The weapon's script picks the frame. The sheet is paused so that animate below does not
        // move it on, which is also why the frozen rule further down leaves this sheet out.
        attackSprite.setFrame(getWeapon()->attackScript ? getWeapon()->getKeyframeSpriteFrame() : -1);
        attackSprite.setPaused(true);
    } else if (hurtTimer > 0) {
        chosen = &hurtSprite;
    } else if (onGround) {
        chosen = std::abs(vx) < 0.1f ? &idleSprite : &walkSprite;
    } else {
        chosen = &jumpSprite;
        jumpSprite.setFrame(vy > 0.f ? 1 : 0);
    }
    currentSprite = chosen;
    currentSprite->setFlipped(facingLeft);
    currentSprite->setPosition(x + 3.5f, y + 6.f);
    if (appearing) {
        // With 45 of the 60 steps left, f is 0.25 and each colour channel is 63, so the keeper
        // comes out of black as it becomes opaque. The other branch resets the colour because the
        // same sheets are used afterwards.
        const float f = 1.f - static_cast<float>(appearTimer) / static_cast<float>(APPEAR_STEPS);
        const auto channel = static_cast<std::uint8_t>(std::clamp(255.f * f, 0.f, 255.f));
        currentSprite->setColor(channel, channel, channel);
        currentSprite->setAlpha(static_cast<std::uint8_t>(std::clamp(brightness * f * 255.f, 0.f, 255.f)));
    } else {
        currentSprite->setColor(255, 255, 255);
        currentSprite->setAlpha(static_cast<std::uint8_t>(std::clamp(brightness * 255.f, 0.f, 255.f)));
    }
    if (currentSprite != &attackSprite)
        currentSprite->setPaused(frozen);
    currentSprite->animate();
}
