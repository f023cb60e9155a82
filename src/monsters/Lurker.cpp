/*
 * Links the two halves of an ambusher and runs its cycle of wait, snap and retract. A contact with
 * the visible part sets triggered; its step() counts down the wait, opens the mouth and raises the
 * hit part, whose own contact deals the bite. Positions flow both ways: the visible part sets the
 * hit part's y, and the hit part's step() sets the visible part's x. Damage lands on the hit part
 * and hurt() copies the outcome back. On a client a received state starts the snap and
 * interpolate() carries it on.
 */
#include "monsters/Lurker.h"

#include "base/Random.h"
#include "base/TileOf.h"
#include "entity/DamageInfo.h"
#include "level/Level.h"
#include "monsters/CreatureKit.h"
#include "monsters/ReceivedState.h"
#include "net/events/NetEvent.h"
#include "net/events/ParticleNetEvent.h"
#include "player/Player.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/RenderTarget.hpp>

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* CHOMP_SOUND = "enemy/act1/lurker_chomp1.wav";
constexpr const char* DEATH_SOUND = "enemy/act1/lurker_death.wav";
constexpr int RETRACT_TICKS = 11;
constexpr int CHAMPION_RETRACT_TICKS = 5;

using tiles::tileOf;

} // namespace

Lurker::Lurker(float x, float y, bool visiblePart)
    : Monster(x, y, EntityType::LURKER, SIZE, SIZE)
    , visiblePart(visiblePart)
    , lastX(x)
{
    experienceValue = 3;
    solid = false;
    // The body stays in place after death; setLevel() turns this on for the hit part when the pair
    // leaves the level.
    removeWhenDead = false;
    initSprites();
}

// Defaulted here because deleting the sheets needs the full Sprite type, which the header only
// declares.
Lurker::~Lurker() = default;

// Sets hit points, bite range and retract pace, and refills hp on each call. The champion block
// comes last, so a champion in new game plus has 35 hit points and bites for 10 to 13, before
// multipliers. The casts cut fractions off: a damage multiplier of 1.1 turns 4 to 16 into 4 to 17.
void Lurker::initSprites()
{
    hp = maxHp = 3.f * hpMultiplier;
    biteMin = static_cast<std::int32_t>(damageMultiplier * 4.f);
    biteMax = static_cast<std::int32_t>(damageMultiplier * 16.f);
    if (newGamePlus) {
        hp = maxHp = 25.f * hpMultiplier;
        biteMin = static_cast<std::int32_t>(damageMultiplier * 20.f);
        biteMax = static_cast<std::int32_t>(damageMultiplier * 30.f);
    }
    if (isChampion()) {
        hp = maxHp = 35.f * hpMultiplier;
        biteMin = static_cast<std::int32_t>(damageMultiplier * 10.f);
        biteMax = static_cast<std::int32_t>(damageMultiplier * 13.f);
    }
    // The constructor calls this before any sheet exists, hence the test.
    if (retractSprite)
        retractSprite->setTicksPerFrame(isChampion() ? CHAMPION_RETRACT_TICKS : RETRACT_TICKS);
}

Lurker* Lurker::hitPart()
{
    return visiblePart ? partner.get() : this;
}

std::shared_ptr<Lurker> Lurker::visible()
{
    if (visiblePart)
        return std::static_pointer_cast<Lurker>(shared_from_this());
    return owner.lock();
}

void Lurker::setLevel(Level* newLevel)
{
    if (newLevel == nullptr) {
        // The hit part goes with the visible part.
        if (visiblePart && partner) {
            // The level was handed the hit part too, so dropping partner alone would not end it.
            // It is marked before the pointer is let go.
            partner->dead = true;
            partner->removeWhenDead = true;
        }
        partner.reset();
        owner.reset();
        Monster::setLevel(nullptr);
        return;
    }
    Monster::setLevel(newLevel);

    // This pointer is valid only once a shared_ptr owns the lurker, so the sheets cannot be made
    // in the constructor.
    const std::weak_ptr<SpriteEntityInterface> self = weak_from_this();
    const int retractTicks = isChampion() ? CHAMPION_RETRACT_TICKS : RETRACT_TICKS;
    attackSprite
        = std::make_unique<Sprite>("monster/lurker/lurker_attack.png", 16, 16, -1, 0, -4.f, -2.f, false, false, self);
    retractSprite = std::make_unique<Sprite>(
        "monster/lurker/lurker_retract.png", 16, 16, -1, retractTicks, -4.f, -2.f, false, false, self);
    deadSprite
        = std::make_unique<Sprite>("monster/lurker/lurker_dead.png", 16, 16, -1, 10, -4.f, -2.f, true, false, self);
    for (Sprite* sheet : { attackSprite.get(), retractSprite.get(), deadSprite.get() })
        creature::fitSheet(*sheet, SHEET_FRAMES);
    // The attack sheet rests on its first frame as the closed mouth until a snap unpauses it.
    attackSprite->setPaused(true);
    currentSprite = attackSprite.get();
    retractSprite->resetAnimation();

    // A hit part stops here, which also keeps it from making a partner of its own. It ignores
    // tiles because it sits inside the floor while the mouth waits.
    if (!visiblePart) {
        collidesWithTiles = false;
        isCreature = true;
        return;
    }
    // Entering a level again with a partner in hand makes no second one. The hit part learns its
    // owner before it is added to the level. Its link back is weak, since two strong ones would
    // keep the pair alive for good.
    if (!partner) {
        auto hit = std::make_shared<Lurker>(x, y, false);
        partner = hit;
        addCarried(hit);
        hit->fadesWhenDead = fadesWhenDead;
        const auto me = std::static_pointer_cast<Lurker>(shared_from_this());
        hit->owner = me;
        owner = me;
        std::shared_ptr<Entity> added = hit;
        newLevel->addEntity(added);
    }
    // The visible part is only a picture: nothing aims at it or hurts it.
    targetable = false;
    fireResistance = coldResistance = electricResistance = poisonResistance = 999;
    clientSimulated = true;
    // A champion level given before the partner existed could not be passed on by setChampion(),
    // so it is passed on here.
    if (isChampion())
        partner->setChampion(championLevel);
}

// The level is stored first because initSprites() reads it to choose the values. The hit part gets
// the same call, and it has no partner, so the chain ends there.
bool Lurker::setChampion(int newChampionLevel)
{
    championLevel = newChampionLevel;
    setPalette("lurker", newChampionLevel > 0 ? "champion" : "default");
    initSprites();
    if (visiblePart && partner)
        partner->setChampion(newChampionLevel);
    return true;
}

// Called when a received state reports a snap; step() opens the mouth by itself. The retract sheet
// is rewound as well, because stepRetract() reads its frame as soon as armed is cleared.
void Lurker::startSnap()
{
    attackSprite->resetAnimation();
    retractSprite->resetAnimation();
    attackSprite->setPaused(false);
    bitten = false;
    extension = 0;
}

void Lurker::stepRetract()
{
    const int frames = std::max(1, retractSprite->getFrameCount());
    // The depth is cut to whole pixels: with 6 frames, frame 1 gives 1, frame 3 gives 5 and frame
    // 5 gives 8. The end of the sheet then sets the full 10.
    extension = static_cast<std::int32_t>(
        static_cast<float>(retractSprite->getFrame()) / static_cast<float>(frames) * REST_EXTENSION);
    if (!retractSprite->isFinished())
        return;
    armed = true;
    extension = REST_EXTENSION;
    attackSprite->resetAnimation();
    attackSprite->setPaused(true);
}

void Lurker::step()
{
    if (!visiblePart) {
        // Sideways movement belongs to the hit part: whatever changes its x, such as creep(),
        // reaches the visible part through this copy.
        Monster::step();
        if (const auto shown = owner.lock())
            shown->x = x;
        return;
    }
    Lurker* hit = hitPart();
    ++stepCounter;
    if (hit == nullptr || attackSprite == nullptr) {
        Monster::step();
        return;
    }
    // applyPhysics() is empty in this class, so while the hit part is frozen the wait, the
    // pictures and the fall all stand still.
    if (hit->frozen) {
        applyPhysics();
        return;
    }
    // The picture is chosen before the states below change, so a switch between attack and retract
    // shows one step later.
    updateSprite();

    if (hit->dead) {
        extension = DEAD_EXTENSION;
        collidesWithEntities = false;
        hit->collidesWithEntities = false;
    } else {
        if (triggered && armed) {
            // Capping on each step turns 16 into 8 on the first one and changes nothing after
            // that. The snap then opens on the eighth step, against the sixteenth for an ordinary
            // lurker.
            if (isChampion())
                waitTimer = std::min(waitTimer, CHAMPION_WAIT_STEPS);
            if (waitTimer > 0)
                --waitTimer;
            if (waitTimer <= 0) {
                attackSprite->setPaused(false);
                extension = 0;
                // This holds on the opening step of a snap, before animate() below moves the sheet
                // on, so the chomp is sent once.
                if (attackSprite->getFrame() == 0 && attackSprite->getTick() == 0 && level != nullptr
                    && !isClientSide) {
                    std::shared_ptr<Entity> chomp
                        = makeSoundNetEvent(CHOMP_SOUND, getCenter(), NetEvent::NO_ORIGINATOR);
                    level->addEntity(chomp);
                }
                if (attackSprite->isFinished()) {
                    // triggered stays set and waitTimer stays at 0 through the retract, so the
                    // replicated snap bit also stays on until the mouth is armed again.
                    armed = false;
                    attackSprite->resetAnimation();
                    attackSprite->setPaused(true);
                    retractSprite->resetAnimation();
                }
            }
        } else if (!armed) {
            stepRetract();
            if (armed) {
                // Contacts made during the snap and the retract are forgotten here; it takes a new
                // one to start the next wait.
                triggered = false;
                waitTimer = WAIT_STEPS;
                bitten = false;
            }
        }
        if (!frozen && currentSprite != nullptr)
            currentSprite->animate();
    }

    // The lurker only ever falls.
    vy = std::max(0.f, vy + getGravity());

    if (creditsMode) {
        vx = 1.5f;
        x += 1.5f;
        // The hit part has to move too, or its step() would put the visible part back.
        hit->x += 1.5f;
        triggered = true;
    }

    if (isChampion() && !hit->dead) {
        requestRetarget(RETARGET_DISTANCE, true, {});
        // creep() does the moving, so it must stand before the random test; behind it, the lurker
        // would move on only one step in ten.
        if (target && !triggered && creep() && randomInt() % 10 == 0)
            dust();
    }

    y += vy;
    // With y at 100 the hit part waits at 110, snaps at 100 and lies dead at 106.
    hit->y = y + static_cast<float>(extension);
    if (currentSprite != nullptr)
        currentSprite->setPosition(x, y);
    Monster::step();
}

// The caller must have a target and a hit part, as neither is tested here. Only the hit part is
// moved; its step() brings the visible part along.
bool Lurker::creep()
{
    if (level == nullptr)
        return false;
    const int floorRow = tileOf(y + height + 1.f);
    const int ownRow = tileOf(y);
    // Only along solid floor, and never into a wall.
    const auto canGo = [this, floorRow, ownRow](float columnX) {
        const int column = tileOf(columnX);
        // The probe lies 2 px beyond the side it moves to, so it stops before reaching a gap or a
        // wall.
        return level->isTileSolid(column, floorRow) && !level->isTileSolid(column, ownRow);
    };
    Lurker* hit = hitPart();
    const float targetX = target->getCenterX();
    // Within 1 px of the target's centre it stays put, which keeps it from jittering from side to
    // side.
    if (getCenterX() - 1.f > targetX) {
        if (canGo(x - 2.f)) {
            hit->x -= CREEP_SPEED;
            return true;
        }
    } else if (targetX > getCenterX() + 1.f) {
        if (canGo(x + width + 2.f)) {
            hit->x += CREEP_SPEED;
            return true;
        }
    }
    return false;
}

void Lurker::dust()
{
    if (level != nullptr)
        level->addParticle(x + randomCanonical() * width, y + height, 2, 1, false);
}

void Lurker::interpolate()
{
    ++stepCounter;
    Lurker* hit = hitPart();
    if (!visiblePart || hit == nullptr || attackSprite == nullptr)
        return;
    if (hit->dead) {
        extension = DEAD_EXTENSION;
        collidesWithEntities = false;
        hit->collidesWithEntities = false;
    } else if (!armed) {
        stepRetract();
    } else if (attackSprite->isFinished()) {
        // The attack sheet has played out. The next call starts the retract, whose sheet
        // startSnap() has already rewound.
        armed = false;
    }
    hit->y = y + static_cast<float>(extension);
    updateSprite();
    if (!hit->frozen && currentSprite != nullptr)
        currentSprite->animate();
    // Creeping is recognised by a changed x, since on a client the movement comes in with the
    // states.
    if (isChampion() && !hit->dead && !triggered && x != lastX && randomInt() % 10 == 0)
        dust();
    lastX = x;
}

EntityState& Lurker::getEntityState()
{
    Lurker* hit = hitPart();
    EntityState& state = Monster::getEntityState();
    if (hit != nullptr && hit != this) {
        // Hit points and status effects live on the hit part, so its flags are refreshed first and
        // then sent in the visible part's state.
        hit->updateStatusEffectFlags();
        state.statusEffectFlags = hit->entityState.statusEffectFlags;
        state.hp = hit->hp;
    }
    state.dy = currentSprite != nullptr ? static_cast<float>(currentSprite->getFrame()) : 0.f;
    state.flags = 0;
    // The order of the bits is the format, and setEntityState() must read them in the same order.
    // A living lurker that snaps with hurtToggle set sends 2 + 4 = 6.
    creature::FlagWriter(state.flags)
        .bit(hit != nullptr ? hit->dead : dead)
        .bit(triggered && waitTimer <= 0)
        .bit(hurtToggle);
    return state;
}

void Lurker::setEntityState(const EntityState& state)
{
    if (!creature::acceptsState(*this, state, "Lurker::setEntityState", stateRefusalLogged))
        return;
    Lurker* hit = hitPart();
    if (hit != nullptr && hit != this)
        hit->applyStatusEffectFlags(state);
    x = state.x;
    y = state.y;
    hp = state.hp;
    if (hit != nullptr) {
        // Only x is copied: interpolate() works out the hit part's y from the extension.
        hit->x = x;
        hit->hp = hp;
    }
    creature::FlagReader flags(state.flags);
    const bool hitDead = flags.bit();
    triggered = flags.bit();
    // The bit says the server's lurker snaps: its wait is over.
    if (triggered)
        waitTimer = 0;
    hurtToggle = flags.bit();
    const bool snapRunning = attackSprite != nullptr && !attackSprite->isPaused();
    // The death bit is held back while the state says snapping and the attack sheet is unpaused,
    // as it would switch the picture to the dead sheet in mid-snap. A later state applies it.
    if (!(triggered && snapRunning)) {
        dead = hitDead;
        if (hit != nullptr)
            hit->dead = hitDead;
    }
    // The snap bit arrives with each state as long as the snap lasts; asking for an armed mouth
    // and a paused sheet keeps repeats from starting it over.
    if (triggered && armed && !dead && attackSprite != nullptr && attackSprite->isPaused())
        startSnap();
    awaitingFirstState = false;
}

void Lurker::updateSprite()
{
    if (attackSprite == nullptr)
        return;
    Lurker* hit = hitPart();
    if (hit != nullptr && hit->dead)
        currentSprite = deadSprite.get();
    else if (armed)
        currentSprite = attackSprite.get();
    else
        currentSprite = retractSprite.get();
    currentSprite->setFlipped(facingLeft);
    currentSprite->setPosition(x, y);
    currentSprite->setColor(255, 255, 255);
    // Clamped first, because a float outside 0 to 255 has no defined conversion to eight bits. A
    // brightness of 0.5 gives 127.
    currentSprite->setAlpha(static_cast<std::uint8_t>(std::clamp(brightness, 0.f, 1.f) * 255.f));
}

void Lurker::draw(sf::RenderTarget& target)
{
    if (!visiblePart || currentSprite == nullptr)
        return;
    currentSprite->draw(target);
    if (!isChampion())
        return;
    // The glow follows the positive half of a sine: it swells to at most 30 of 255 and fades over
    // about 63 steps, then stays dark for as long.
    const int glow = std::max(0, static_cast<int>(std::sin(static_cast<float>(stepCounter) * 0.05f) * 30.f));
    const sf::Color colour = currentSprite->getColor();
    const sf::Vector2f scale = currentSprite->getScale();
    currentSprite->setScale(scale.x * 1.1f, scale.y * 1.1f);
    currentSprite->setColor(255, 255, 255);
    currentSprite->setAlpha(static_cast<std::uint8_t>(std::min(glow, 255)));
    currentSprite->draw(target, sf::RenderStates(sf::BlendAdd));
    // The sheet is reused for the next drawing, so its scale, colour and alpha are put back.
    currentSprite->setScale(scale);
    currentSprite->setColor(colour.r, colour.g, colour.b);
    currentSprite->setAlpha(colour.a);
}

void Lurker::drawHealthBar(sf::RenderTarget& target)
{
    // The bar belongs to the hit part, which holds the hit points; the silhouette below belongs to
    // the visible part.
    if (!visiblePart)
        Monster::drawHealthBar(target);
}

void Lurker::drawSilhouette(sf::RenderTarget& target)
{
    if (visiblePart)
        drawSpriteSilhouette(currentSprite, target);
}

void Lurker::doCollision(const std::shared_ptr<Entity>& other)
{
    if (!other || !other->isUnit || other->team == team || other->type == EntityType::DOODAD)
        return;
    const auto unit = std::static_pointer_cast<Unit>(other);
    if (!unit->targetable)
        return;
    if (visiblePart) {
        // A player in sneaky gear walks over it unnoticed.
        if (other->type == EntityType::PLAYER) {
            const auto* player = dynamic_cast<const Player*>(other.get());
            if (player != nullptr && player->sneakyCount > 0)
                return;
        }
        triggered = true;
        return;
    }
    const std::shared_ptr<Lurker> shown = visible();
    // The bite needs an armed mouth past frame 0 of the attack sheet, so a closed or retracting
    // one does no harm. The bitten flag limits each snap to a single victim.
    if (!shown || shown->bitten || !shown->armed || shown->attackSprite == nullptr
        || shown->attackSprite->getFrame() <= 0 || frozen || !creature::dealsHitsTo(*this, *other))
        return;
    // Both ends can be rolled: for 4 to 16 the spread is 12, and the remainder by 13 adds 0 to 12.
    // The floor of 0 keeps the divisor at 1 or more.
    const int spread = std::max(0, biteMax - biteMin);
    const int damage = baseDamage + biteMin + static_cast<int>(randomInt() % (spread + 1));
    const std::shared_ptr<Entity> source = isClientSide ? std::static_pointer_cast<Entity>(shown) : shared_from_this();
    DamageInfo bite(damage, static_cast<int>(DamageType::PHYSICAL), true, source, nullptr);
    // Set before the hit is dealt, so a contact raised while it lands cannot bite a second time.
    shown->bitten = true;
    creature::landHit(*this, *unit, bite);
}

int Lurker::canBeHurt(const DamageInfo& info, bool skipDamageCheck)
{
    if (visiblePart)
        return 0;
    return Monster::canBeHurt(info, skipDamageCheck);
}

int Lurker::hurt(DamageInfo& info)
{
    if (visiblePart)
        return 0;
    const std::shared_ptr<Lurker> shown = visible();
    if (shown) {
        // The placed lurker carries the room's loot and summoning marks; its hit part dies by them.
        dropsLoot = shown->dropsLoot;
        // Both marks must be in place before Monster::hurt(), which may kill the hit part.
        // dropsLoot is overwritten, while a fadesWhenDead already set stays set.
        fadesWhenDead = fadesWhenDead || shown->fadesWhenDead;
    }
    const int result = Monster::hurt(info);
    if (result == 1) {
        if (dead)
            depth = 1;
        if (info.type == DamageType::PHYSICAL && shown) {
            // Flipped on the visible part because that is the toggle getEntityState() sends.
            shown->hurtToggle = !shown->hurtToggle;
            if (level != nullptr && !isClientSide) {
                std::shared_ptr<Entity> burst = makeParticleNetEvent(
                    sf::Vector2f(shown->x, shown->y), sf::Vector2f(width, height), 0, 4, 0, false);
                level->addEntity(burst);
            }
        }
        if (dead && level != nullptr)
            level->playSound(getCenter(), NetEvent::NO_ORIGINATOR, DEATH_SOUND);
    }
    // Copied whatever the result was, so both parts agree on hit points and death after each call.
    if (shown) {
        shown->hp = hp;
        shown->dead = dead;
        if (dead)
            shown->depth = 1;
    }
    return result;
}
