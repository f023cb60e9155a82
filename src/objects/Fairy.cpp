/*
 * Runs a fairy who can be carried, hurt, frightened and, at the intermission, led to a bonfire and
 * rescued. On the authority, step picks one behaviour (rescue, wandering, standing or running),
 * moves her, and then lets applyContacts and updateSprite react to the outcome; hurt and
 * doCollision leave flags and speeds for later steps. getEntityState packs those flags into a word
 * and setEntityState unpacks them on a client, where interpolate carries the movement on but
 * leaves the start and end of a rescue to the received state.
 */
#include "objects/Fairy.h"

#include "base/Log.h"
#include "base/Random.h"
#include "level/Level.h"
#include "monsters/CreatureKit.h"
#include "net/events/NetEvent.h"
#include "net/events/ParticleNetEvent.h"
#include "objects/Bonfire.h"
#include "objects/SpeechBubble.h"
#include "player/Player.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <string>

namespace {

constexpr const char* HAPPY_SOUND = "npc/fairy_happy.wav";
constexpr const char* HURT_SOUND = "npc/fairy_hurt_distress.wav";
constexpr const char* SAVED_SOUND = "boss_chest_get1.wav";
constexpr std::uint8_t NO_PLAYER = 4;
// The level's particle kind of her sparkles.
constexpr int SPARKLE = 17;
// Steps the cornered pose waits before it shows; the largest value the replicated word may hold.
constexpr std::int32_t CORNERED_DELAY = 10;
// How close the approach brings her to the bonfire's centre before she circles it.
constexpr float CIRCLE_NEAR = 24.f;
// The two distances form a band: farther out than this she walks in, nearer than CIRCLE_NEAR she
// walks out, and anywhere between them the circling begins.
constexpr float CIRCLE_FAR = 32.f;
// Beside the bonfire: the walking pace, and the distance from which she heads back to it.
constexpr float WANDER_SPEED = 0.3f;
constexpr float WANDER_LEASH = 130.f;
// A monster of another side this close (|dx| + |dy|) is run from.
constexpr float THREAT_RANGE = 64.f;

constexpr const char* FOLDERS[Fairy::VARIANT_COUNT]
    = { "damsel/fairy/", "damsel/dryad/", "damsel/demon/", "damsel/angel/" };

// The replicated flag word.
enum Bit : std::uint32_t {
    DEAD = 1u << 0,
    ON_GROUND = 1u << 2,
    AT_INTERMISSION = 1u << 3,
    RESCUING = 1u << 4,
    RESCUED = 1u << 5,
    FLEEING_PLAYER = 1u << 6,
    ALARMED = 1u << 7,
    CORNERED = 1u << 8,
    RUN_LEFT = 1u << 9,
    HURT_ANIMATION = 1u << 10,
    ON_BACK = 1u << 11,
    ON_LEDGE = 1u << 12,
    WALL_LEFT = 1u << 13,
    WALL_RIGHT = 1u << 14,
    HURT_EVENT = 1u << 15,
    // A bit position, not a mask: variant n is sent as bit 16 + n, so variant 2 is 1 << 18. The
    // four variants fill bits 16 to 19, and a fifth would run into PHASE_ZERO.
    VARIANT_SHIFT = 16,
    PHASE_ZERO = 1u << 20,
};

// The id words are unsigned, so -1, which stands for nobody, travels as 0xFFFFFFFF and idOf turns
// it back into -1.
std::uint32_t wordOf(std::int32_t id)
{
    return static_cast<std::uint32_t>(id);
}

std::int32_t idOf(std::uint32_t word)
{
    return static_cast<std::int32_t>(word);
}

} // namespace

// Null for a number outside the table; initSprites then returns without loading any sheet.
const char* Fairy::folderOf(std::int32_t variant)
{
    return variant >= 0 && variant < VARIANT_COUNT ? FOLDERS[variant] : nullptr;
}

// Takes the four variant bits already shifted down, and the lowest one set gives the number:
// 0b0100 gives 2. Zero is refused first because countr_zero would return 32 for it, which is no
// variant.
bool Fairy::readFirstVariant(std::uint32_t variantBits, std::int32_t& variant, const char* who)
{
    if (variantBits == 0) {
        LOG(L_ERROR) << who << ": refused a first state without a fairy variant";
        return false;
    }
    variant = std::countr_zero(variantBits);
    return true;
}

Fairy::Fairy(float x, float y, std::int32_t variant)
    : Unit(x, EntityType::FAIRY, y, WIDTH, HEIGHT)
    , variant(variant)
{
    hp = maxHp = 40.f;
    // Forces do not move her.
    mass = 9999999.f;
    team = 2;
    speed = WALK_SPEED;
    depth = DEPTH_FREE;
    charmImmune = true;
    currentSprite = &idleSprite;
}

Fairy::~Fairy() = default;

// Either flag, her own or the level's, makes this a client copy. Without a level only her own
// counts.
bool Fairy::authority() const
{
    return !isClientSide && (level == nullptr || !level->isClientSide);
}

void Fairy::revealAround()
{
    if (level == nullptr)
        return;
    Level::RevealEvent reveal;
    reveal.kind = Level::RevealEvent::DISC;
    reveal.px = getCenterX();
    reveal.py = getCenterY();
    reveal.radius = 2.f;
    reveal.visit = true;
    level->revealEvents.push_back(reveal);
}

// Lets go of what belonged to the old level, the bonfire and the speech bubble, before building
// for the new one; a null level stops after that cleanup. She must already be owned by a
// shared_ptr when she enters a level, because initSprites calls shared_from_this, which throws
// otherwise.
void Fairy::setLevel(Level* newLevel)
{
    bonfire.reset();
    Unit::setLevel(newLevel);
    SpeechBubble::retire(speechBubble);
    if (newLevel == nullptr)
        return;
    initSprites();
    speechBubble = SpeechBubble::addTo(*newLevel, x, y);
    if (!authority())
        return;
    if (newLevel->isIntermission) {
        facingLeft = randomInt() % 2 == 0;
        // For a non-negative draw the first idle lasts 60 to 200 steps.
        idleTimer = randomInt() % 141 + 60;
    } else {
        showIcon(ICON_HAPPY, 90);
        newLevel->playSound(getCenter(), NO_PLAYER, HAPPY_SOUND);
    }
}

// Runs on entering a level and again when a client copy receives its first state, since only then
// is the real variant, and with it the folder, known.
void Fairy::initSprites()
{
    currentSprite = &idleSprite;
    const char* folder = folderOf(variant);
    if (folder == nullptr)
        return;
    const std::weak_ptr<SpriteEntityInterface> owner = std::static_pointer_cast<Entity>(shared_from_this());
    // The frame counts the game's art has, for when the sheets themselves are not at hand.
    auto make
        = [&](Sprite& sprite, const char* file, int ticks, float offsetX, float offsetY, bool loops, int fallback) {
              sprite = Sprite(std::string(folder) + file, 24, 24, -1, ticks, offsetX, offsetY, loops, false, owner);
              creature::fitSheet(sprite, fallback);
          };
    make(idleSprite, "idle.png", 8, 0.f, 2.f, true, 6);
    // The hurt sheet is the one that does not loop: step and interpolate clear hurtAnimation when
    // it finishes, and until then hurt refuses further hits.
    make(hurtSprite, "hurt.png", 6, 0.f, 2.f, false, 2);
    make(walkSprite, "walk.png", 8, 0.f, 2.f, true, 8);
    make(corneredSprite, "cornered.png", 4, 0.f, 7.f, true, 6);
    make(deadSprite, "dead.png", 8, 0.f, 7.f, true, 6);
    make(pickupSprite, "pickup.png", 7, 4.f, 2.f, true, 6);
    make(onbackSprite, "onback.png", 7, 0.f, 2.f, true, 6);
    make(ledgebackSprite, "ledgeback.png", 7, 4.f, -6.f, true, 6);
}

void Fairy::setOnBack(bool value)
{
    onBack = value;
    depth = value ? DEPTH_ON_BACK : DEPTH_FREE;
}

// A dead carrier, or one that is no unit, counts as none. The isUnit test is also what makes the
// static cast valid.
std::shared_ptr<Unit> Fairy::getCarrier() const
{
    const std::shared_ptr<Entity> entity = pickedUpBy.lock();
    if (!entity || entity->dead || !entity->isUnit)
        return nullptr;
    return std::static_pointer_cast<Unit>(entity);
}

void Fairy::showIcon(std::int32_t icon, std::int32_t steps)
{
    if (speechBubble)
        speechBubble->showIcon(icon, steps);
}

// An empty or dead picker means she is put down. While a rescue runs the call is ignored, so
// nobody can take her out of it or change her depth and collisions midway.
void Fairy::setPickedUp(const std::weak_ptr<Unit>& picker)
{
    if (rescuing)
        return;
    Unit::setPickedUp(picker);
    const std::shared_ptr<Unit> carrier = picker.lock();
    if (carrier && !carrier->dead) {
        alarmed = false;
        collidesWithEntities = false;
        // Kept after she is put down: standOrRun looks at this unit first when she flees.
        followedPlayer = carrier;
        facingLeft = carrier->facingLeft;
        depth = onBack ? DEPTH_ON_BACK : DEPTH_FREE;
    } else {
        depth = DEPTH_FREE;
        collidesWithEntities = true;
    }
}

// ---- The authority's step ----

void Fairy::step()
{
    ++stepCounter;
    if (dead) {
        // Settled: she slides to a stop where she fell.
        bounces = false;
        collidesWithEntities = false;
        rescued = true;
        vx *= 0.5f;
    } else {
        revealAround();
        if (atIntermission) {
            if (!bonfire)
                findBonfire();
            // Needs her on the ground, so a fairy still falling or held by a carrier does not
            // start. The two flags keep the rescue from restarting on each step.
            if (onGround && !rescued && !rescuing)
                startRescue();
        }
        if (hurtGrace > 0)
            --hurtGrace;

        if (rescuing) {
            if (rescuePhase == 0)
                approachBonfire();
            else
                circleBonfire(rescueCounter);
            x += vx;
            y += vy;
            if (vx < 0.f)
                facingLeft = true;
        } else if (atIntermission && rescued) {
            wanderBesideBonfire();
        } else if (onGround) {
            standOrRun();
        } else {
            corneredDelay = CORNERED_DELAY;
            cornered = false;
        }
    }
    // The rescue branch has already added the velocity to her position. moveFree would add it a
    // second time and switch tile collision back on while she circles.
    if (!rescuing)
        moveFree();
    // Contacts come after the movement and before the sprite, since updateSprite picks the picture
    // from the cornered flag, the delay and the speed that applyContacts settles. The hurt
    // animation is checked last because updateSprite is what advances it.
    applyContacts();
    updateSprite();
    if (hurtAnimation && hurtSprite.isFinished())
        hurtAnimation = false;
    placeSpeechBubble();
    Unit::step();
}

void Fairy::findBonfire()
{
    if (level == nullptr)
        return;
    const std::vector<std::shared_ptr<Entity>> fires = level->getEntitiesOfType(EntityType::BONFIRE);
    if (fires.empty())
        return;
    // Once set, the search is not repeated; while there is no fire, step searches again each time.
    bonfire = fires.front();
    if (fires.size() > 1) {
        LOG(L_ERROR) << "Fairy::step"
                     << " More than one bonfire detected at intermission! Using the first one.";
    }
}

void Fairy::startRescue()
{
    rescueCounter = 0;
    rescuing = true;
    showIcon(ICON_HAPPY, 90);
    if (level != nullptr)
        level->playSound(getCenter(), NO_PLAYER, HAPPY_SOUND);
}

// Phase 0 of the rescue: brings her into the band around the fire, changing her speed by 0.1 a
// step. With the fire at 200, a centre at 240 runs left, one at 210 runs right, away from it, and
// one at 228 starts the circling. Without a bonfire phase 1 begins at once.
void Fairy::approachBonfire()
{
    auto runLeftward = [this] {
        runLeft = true;
        facingLeft = true;
        vx = std::max(vx - 0.1f, -WALK_SPEED);
    };
    auto runRightward = [this] {
        runLeft = false;
        facingLeft = false;
        vx = std::min(vx + 0.1f, WALK_SPEED);
    };
    const float fx = getCenterX();
    const float bx = bonfire ? bonfire->getCenterX() : fx;
    const float d = fx - bx;
    if (bonfire && d > CIRCLE_FAR) {
        runLeftward();
    } else if (bonfire && d < -CIRCLE_FAR) {
        runRightward();
    } else if (bonfire && std::fabs(d) < CIRCLE_NEAR) {
        // Too close: away from the fire first.
        if (bx <= fx)
            runRightward();
        else
            runLeftward();
    } else {
        if (bonfire)
            facingLeft = bx < fx;
        rescuePhase = 1;
        if (level != nullptr && authority())
            level->playSoundVariant(SAVED_SOUND, NO_PLAYER);
    }
    fallWhileApproaching();
}

// Shared by the authority's approach and the client copy. A wall met on the right while she faces
// it gives her a small hop, and returning early keeps gravity from cutting into that hop on the
// same step. On the ground the fall speed is halved each step so it cannot build up.
void Fairy::fallWhileApproaching()
{
    if (hitWallRight && !facingLeft) {
        vx = 0.1f;
        vy = -1.f;
        return;
    }
    vy += getGravity();
    if (onGround)
        vy *= 0.5f;
}

// Phase 1: she chases a point that makes three turns around the fire (6 pi) while its ellipse, 30
// wide and 10 high in radius, shrinks to nothing. Halfway through, the radii are 15 and 5. Tile
// collision is off so that the floor and walls do not stop her.
void Fairy::circleBonfire(std::int32_t& counter)
{
    collidesWithTiles = false;
    const float t = static_cast<float>(counter) / static_cast<float>(RESCUE_STEPS);
    const float angle = 6.f * std::numbers::pi_v<float> * t;
    const float shrink = 1.f - t;
    sf::Vector2f target = getCenter();
    if (bonfire)
        target = bonfire->getCenter() + sf::Vector2f(std::cos(angle) * 30.f * shrink, std::sin(angle) * 10.f * shrink);
    // She covers a tenth of the remaining distance per step, so she trails the point smoothly
    // instead of jumping to it. Without a bonfire the target is her own centre and she stays in
    // place until the counter runs out.
    vx = (target.x - getCenterX()) * 0.1f;
    vy = (target.y - getCenterY()) * 0.1f;
    if (auto* fire = dynamic_cast<Bonfire*>(bonfire.get()))
        fire->emitSparkles();
    ++counter;
    if (counter >= RESCUE_STEPS) {
        // One full ring of 126 sparkles, at angles 0.05 apart.
        for (float a = 0.f; a < 2.f * std::numbers::pi_v<float>; a += 0.05f)
            emitParticle(getCenterX() + std::cos(a) * 15.f, y + std::sin(a) * 15.f);
        collidesWithTiles = true;
        // A client copy plays the same ending but keeps its flags; it leaves the rescue when the
        // authority's state says so.
        if (!isClientSide) {
            rescuing = false;
            facingLeft = false;
            rescued = true;
            // Only the four variants have a place in the saved set.
            if (level != nullptr && variant >= 0 && variant < VARIANT_COUNT)
                level->rescuedFairies[static_cast<std::size_t>(variant)] = true;
        }
    }
    // The offsets are whole pixels below her height, so the height must be at least 1 for the
    // remainder to be defined.
    const int h = static_cast<int>(height);
    emitParticle(x + static_cast<float>(randomInt() % h), y + static_cast<float>(randomInt() % h));
}

// Alternates between standing and walking, with idleTimer and walkTimer taking turns: the end of
// one sets the other. If both are zero, a walk begins.
void Fairy::wanderBesideBonfire()
{
    cornered = false;
    if (!bonfire)
        return;
    auto startWalk = [this] {
        walkTimer = randomInt() % 101 + 40;
        const float d = bonfire->getCenterX() - getCenterX();
        // Farther than 130 from the fire she always heads back; nearer, the side is drawn at
        // random. A negative d means the fire is to her left.
        runLeft = std::fabs(d) > WANDER_LEASH ? d < 0.f : randomInt() % 2 == 0;
    };
    if (idleTimer > 0) {
        vx *= 0.75f;
        if (--idleTimer == 0)
            startWalk();
        return;
    }
    if (walkTimer <= 0) {
        startWalk();
        return;
    }
    --walkTimer;
    vx = runLeft ? std::max(vx - 0.1f, -WANDER_SPEED) : std::min(vx + 0.1f, WANDER_SPEED);
    // Only the wall she is walking into turns her round, so one she has just left does not send
    // her back.
    if (runLeft ? hitWallLeft : hitWallRight)
        runLeft = !runLeft;
    facingLeft = runLeft;
    if (walkTimer == 0)
        idleTimer = randomInt() % 81 + 140;
}

// Decides her direction and speed on the ground. A frightened fairy runs away from whatever scared
// her: runLeft is set when the other's centre lies to her right. At the intermission, or when
// calm, she brakes by half each step instead.
void Fairy::standOrRun()
{
    collidesWithTiles = true;
    if (fleeingPlayer) {
        std::shared_ptr<Unit> from = followedPlayer.lock();
        // If the unit she remembers is gone or dead, the nearest player takes its place; if there
        // is none either, she keeps her last direction.
        if ((!from || from->dead) && level != nullptr)
            from = level->getNearestPlayer(getCenterX(), getCenterY(), true);
        if (from)
            runLeft = from->getCenterX() > getCenterX();
    }
    if (atIntermission || (!alarmed && !fleeingPlayer)) {
        vx *= 0.5f;
        return;
    }
    // Monsters are looked for on every tenth step only. A cornered fairy keeps her direction, and
    // one fleeing a player has had hers set above.
    if (stepCounter % 10 == 0 && !cornered && !fleeingPlayer && level != nullptr) {
        const std::shared_ptr<Entity> threat = level->getNearestMonster(x, y, team);
        if (threat && manhattanDistanceTo(threat) < THREAT_RANGE)
            runLeft = threat->getCenterX() > getCenterX();
    }
    vx = runLeft ? std::max(vx - 0.1f, -WALK_SPEED) : std::min(vx + 0.1f, WALK_SPEED);
}

void Fairy::moveFree()
{
    // She falls at a third of normal gravity and never faster than 1.65 a step.
    vy = std::min(vy + getGravity() / 3.f, 1.65f);
    if (isCarried()) {
        // The carrier places her.
        collidesWithTiles = false;
        // Contacts from before the pickup are cleared, otherwise applyContacts would go on
        // treating her as standing or pressed against a wall.
        hitWallLeft = hitWallRight = hitCeiling = onGround = false;
        return;
    }
    collidesWithTiles = true;
    y += vy;
    x += vx;
    // The largest x that keeps her whole body inside: a level 50 tiles wide gives 800 minus her
    // width. Without a level this limit is not applied.
    const float right = level != nullptr ? static_cast<float>(level->getWidthInTiles()) * 16.f - width : x;
    if (x < 0.f) {
        x = 0.f;
        vx = 0.f;
    } else if (level != nullptr && x > right) {
        x = right;
        vx = 0.f;
    }
}

// Turns the contact flags into speed and pose. A wall stops her, and on the ground it also makes
// her cornered, with the delay counting down from 10 while the contact lasts; updateSprite shows
// the walk until it reaches 0.
void Fairy::applyContacts()
{
    if (hitWallLeft || hitWallRight) {
        vx = 0.f;
        if (onGround) {
            if (corneredDelay > 0)
                --corneredDelay;
            if (!cornered) {
                // Reset only on the change to cornered; doing it on every step of contact would
                // hold the animation on its start.
                corneredSprite.resetAnimation();
                cornered = true;
            }
        }
    }
    if (hitCeiling)
        vy *= 0.2f;
    if (onGround)
        vy *= 0.1f;
    // Real movement ends the cornered state and refills the delay. The wandering pace of 0.3 does
    // not pass this test, which is why wanderBesideBonfire clears the state and sets the facing
    // itself.
    if (vx < -0.3f || vx > 0.3f) {
        facingLeft = vx < 0.f;
        corneredDelay = CORNERED_DELAY;
        cornered = false;
    }
}

void Fairy::placeSpeechBubble()
{
    if (!speechBubble)
        return;
    speechBubble->x = getCenterX() - 12.f;
    speechBubble->y = y - 27.f;
}

void Fairy::emitParticle(float px, float py)
{
    if (level != nullptr)
        level->addParticle(px, py, SPARKLE, 0, false);
}

void Fairy::restartHurtAnimation()
{
    hurtSprite.resetAnimation();
}

// ---- Contacts and hits ----

void Fairy::doCollision(const std::shared_ptr<Entity>& other)
{
    if (!other || other.get() == this)
        return;
    // A door makes her cornered without being resolved here; a solid doodad also pushes the two
    // apart.
    if (other->type == EntityType::DOOR) {
        cornered = true;
    } else if (other->type == EntityType::DOODAD && other->solid) {
        Entity::resolveCollision(shared_from_this(), other);
        cornered = true;
    }
}

int Fairy::hurt(DamageInfo& info)
{
    // She takes no damage during the grace steps, while the hurt animation plays, when carried, or
    // once a rescue has begun.
    if (hurtGrace > 0 || hurtAnimation || dead || rescuing || isCarried() || rescued)
        return 0;
    const int result = Unit::hurt(info);
    // Only an accepted hit that leaves her alive goes on to the fright below; any other result is
    // passed back unchanged.
    if (result != 1 || dead)
        return result;
    alarmed = true;
    showIcon(ICON_DISTRESS, 60);
    if (level != nullptr && authority()) {
        std::shared_ptr<Entity> burst
            = makeParticleNetEvent(sf::Vector2f(x, y), sf::Vector2f(width, height), SPARKLE, 5, 0, false);
        level->addEntity(burst);
        level->playSound(getCenter(), NO_PLAYER, HURT_SOUND);
    }
    // Both are checked because the thing that struck her and the one behind it can differ; either
    // being on team 0 makes her run from players.
    if ((info.source && info.source->team == 0) || (info.instigator && info.instigator->team == 0))
        fleeingPlayer = true;
    if (info.type == DamageType::PHYSICAL) {
        const float f = forceFactor * (rescued ? 0.25f : 1.f);
        // The hit throws her up and against her running direction, and runLeft then flips to
        // match: one running right is thrown left at twice the force and goes on to the left.
        vy = -f;
        vx = runLeft ? 2.f * f : -2.f * f;
        runLeft = !runLeft;
    }
    restartHurtAnimation();
    hurtAnimation = true;
    // Marks the hit for the next getEntityState, which sends it once.
    hurtEvent = true;
    return result;
}

// ---- Client copy ----

void Fairy::interpolate()
{
    // The client's counterpart of step. It does not look for threats, start a rescue or count
    // wandering timers; those results arrive through setEntityState, and this moves and animates
    // her between states.
    ++stepCounter;
    revealAround();
    if (hurtGrace > 0)
        --hurtGrace;
    if (dead) {
        bounces = false;
        vx *= 0.5f;
    }
    if (rescuing) {
        if (atIntermission && !bonfire)
            findBonfire();
        // Phase 0 only falls here, with the horizontal speed coming from the authority. Once the
        // counter reaches RESCUE_STEPS the circling stops, so the closing ring is not repeated
        // while the copy waits for the state that ends the rescue.
        if (rescuePhase == 0)
            fallWhileApproaching();
        else if (rescueCounter < RESCUE_STEPS)
            circleBonfire(rescueCounter);
        x += vx;
        y += vy;
        facingLeft = vx < 0.f;
    } else {
        if (rescued && vx != 0.f)
            facingLeft = vx < 0.f;
        if (onGround) {
            collidesWithTiles = true;
        } else {
            corneredDelay = CORNERED_DELAY;
            cornered = false;
        }
        // A copy whose carrier is a player this peer does not control reads the pose from that player.
        if (const std::shared_ptr<Unit> carrier = getCarrier(); carrier && !carrier->locallyControlled) {
            if (const auto* player = dynamic_cast<const Player*>(carrier.get())) {
                setOnBack(player->carriesOnBack());
                onLedge = player->isHoldingLedge;
            }
        }
        moveFree();
    }
    applyContacts();
    updateSprite();
    if (hurtAnimation && hurtSprite.isFinished())
        hurtAnimation = false;
    placeSpeechBubble();
}

// ---- Replicated state ----

EntityState& Fairy::getEntityState()
{
    // Reading the state has a side effect: hurtEvent is cleared at the end, so an extra call whose
    // result is not sent would lose the hit for the clients.
    EntityState& out = Unit::getEntityState();
    std::uint32_t word = 0;
    auto set = [&word](bool value, std::uint32_t bit) {
        if (value)
            word |= bit;
    };
    set(dead, DEAD);
    set(onGround, ON_GROUND);
    set(atIntermission, AT_INTERMISSION);
    set(rescuing, RESCUING);
    set(rescued, RESCUED);
    set(fleeingPlayer, FLEEING_PLAYER);
    set(alarmed, ALARMED);
    set(cornered, CORNERED);
    set(runLeft, RUN_LEFT);
    set(hurtAnimation, HURT_ANIMATION);
    set(onBack, ON_BACK);
    set(onLedge, ON_LEDGE);
    set(hitWallLeft, WALL_LEFT);
    set(hitWallRight, WALL_RIGHT);
    set(hurtEvent, HURT_EVENT);
    if (variant >= 0 && variant < VARIANT_COUNT)
        word |= 1u << (VARIANT_SHIFT + static_cast<std::uint32_t>(variant));
    set(rescuePhase == 0, PHASE_ZERO);
    out.flags = word;
    const std::shared_ptr<Unit> carrier = getCarrier();
    // A missing or dead carrier goes out as -1, on which a client copy lets go of her as well.
    out.flags2 = wordOf(carrier ? carrier->netId : -1);
    out.flags3 = wordOf(corneredDelay);
    const std::shared_ptr<Unit> followed = followedPlayer.lock();
    out.flags4 = wordOf(followed ? followed->netId : -1);
    hurtEvent = false;
    return out;
}

namespace {

// The entity of a replicated network id: the level's network-id map when it has one, else its list. Missing ids
// are logged at DEBUG with the suffix that names which word asked.
std::shared_ptr<Entity> lookUpNetId(const Level* level, std::int32_t id, const char* suffix)
{
    if (level == nullptr)
        return nullptr;
    // When the map exists it alone decides; an id missing from it is not looked for in the level's
    // list.
    if (level->entitiesByNetId != nullptr) {
        const auto found = level->entitiesByNetId->find(id);
        if (found == level->entitiesByNetId->end()) {
            LOG(L_DEBUG) << "Fairy::setEntityState"
                         << ": could not find player netId!" << suffix;
            return nullptr;
        }
        if (!found->second) {
            LOG(L_DEBUG) << "Fairy::setEntityState"
                         << ": netEntIt->second is null!?" << suffix;
            return nullptr;
        }
        return found->second;
    }
    std::shared_ptr<Entity> entity = level->getEntityByNetId(id);
    if (!entity) {
        LOG(L_DEBUG) << "Fairy::setEntityState"
                     << ": could not find player netId!" << suffix;
    }
    return entity;
}

} // namespace

void Fairy::setEntityState(const EntityState& state)
{
    const std::uint32_t word = state.flags;
    if (awaitingFirstState) {
        // A first state without a variant is dropped whole, before anything is changed, and the
        // copy goes on waiting for a usable one.
        if (!readFirstVariant((word >> VARIANT_SHIFT) & 0xFu, variant, "Fairy::setEntityState"))
            return;
        awaitingFirstState = false;
        if (level != nullptr)
            initSprites();
    }

    // A copy carried here is placed by its carrier; a free one takes the sent position.
    const bool carriedHere = isCarried();
    // Saved because Unit::setEntityState runs on the whole state. Whether she is carried was read
    // before that, so it means the carrier known here and not the one in this state.
    const float keptX = x;
    const float keptY = y;
    Unit::setEntityState(state);
    if (carriedHere) {
        x = keptX;
        y = keptY;
    }

    // The received delay is held to 0 to 10, since updateSprite uses it to work out how far the
    // picture sinks.
    const std::int32_t delay = idOf(state.flags3);
    if (delay < 0 || delay > CORNERED_DELAY) {
        LOG(L_DEBUG) << "Fairy::setEntityState"
                     << ": cornered delay " << delay << " held to 0 to " << CORNERED_DELAY;
    }
    corneredDelay = std::clamp(delay, 0, CORNERED_DELAY);

    const std::int32_t carrierId = idOf(state.flags2);
    // Only -1 releases her. An id that cannot be found, or that is no unit, leaves the present
    // carrier in place.
    if (carrierId == -1) {
        if (!pickedUpBy.expired())
            setPickedUp(std::weak_ptr<Unit>());
    } else if (const std::shared_ptr<Entity> found = lookUpNetId(level, carrierId, "")) {
        if (!found->isUnit) {
            LOG(L_ERROR) << "Fairy::setEntityState"
                         << ": refused carrier netId " << carrierId << ", which is no unit but a "
                         << getEntityStringIdentifier(found->type);
        } else if (pickedUpBy.lock() != found) {
            // Reached only when the carrier changes, so repeated states do not run the pickup
            // again. A player's carriedUnit is set along with it, so that both sides of the link
            // agree.
            const auto carrier = std::static_pointer_cast<Unit>(found);
            if (auto* player = dynamic_cast<Player*>(carrier.get()))
                player->carriedUnit = std::static_pointer_cast<Unit>(shared_from_this());
            setPickedUp(carrier);
        }
    }

    const std::int32_t followedId = idOf(state.flags4);
    // The same rule as for the carrier: -1 clears the link, and an unknown or refused id keeps the
    // old one.
    if (followedId == -1) {
        followedPlayer.reset();
    } else if (const std::shared_ptr<Entity> found = lookUpNetId(level, followedId, " 2")) {
        if (found->type != EntityType::PLAYER || !found->isUnit) {
            LOG(L_ERROR) << "Fairy::setEntityState"
                         << ": refused followed netId " << followedId << ", which is no player but a "
                         << getEntityStringIdentifier(found->type);
        } else {
            followedPlayer = std::static_pointer_cast<Unit>(found);
        }
    }

    // The flags come last: taking up the carrier above calms her, the sent flags say how she is.
    const bool wasRescuing = rescuing;
    dead = (word & DEAD) != 0;
    onGround = (word & ON_GROUND) != 0;
    atIntermission = (word & AT_INTERMISSION) != 0;
    rescuing = (word & RESCUING) != 0;
    rescued = (word & RESCUED) != 0;
    fleeingPlayer = (word & FLEEING_PLAYER) != 0;
    alarmed = (word & ALARMED) != 0;
    cornered = (word & CORNERED) != 0;
    runLeft = (word & RUN_LEFT) != 0;
    hurtAnimation = (word & HURT_ANIMATION) != 0;
    onBack = (word & ON_BACK) != 0;
    onLedge = (word & ON_LEDGE) != 0;
    hitWallLeft = (word & WALL_LEFT) != 0;
    hitWallRight = (word & WALL_RIGHT) != 0;
    // The phase travels inverted: a set bit means 0, the approach, and a clear one means 1, the
    // circling.
    rescuePhase = (word & PHASE_ZERO) != 0 ? 0 : 1;
    // The counter is not sent, so the copy starts its own when the rescue flag first appears;
    // later states of the same rescue must not reset it.
    if (rescuing && !wasRescuing)
        rescueCounter = 0;
    // The animation is restarted even if it is already playing, so a new hit shows from its first
    // frame.
    if ((word & HURT_EVENT) != 0) {
        showIcon(ICON_DISTRESS, 60);
        restartHurtAnimation();
    }
}

// ---- Drawing ----

float Fairy::carrierFade(bool& fading) const
{
    // Gives her the carrying player's door fade, so that both vanish and appear together. With no
    // player carrying her the result is 1, fully visible.
    fading = false;
    const std::shared_ptr<Unit> carrier = getCarrier();
    const auto* player = dynamic_cast<const Player*>(carrier.get());
    if (player == nullptr)
        return 1.f;
    fading = player->isArrivalPending || player->isEnteringExit;
    return fading ? std::clamp(player->doorFade, 0.f, 1.f) : 1.f;
}

void Fairy::updateSprite()
{
    const bool carried = isCarried();
    // The choice runs by priority: dead, hurt, carried, cornered, walking, and idle when nothing
    // else fits. A dead fairy in the air shows the hurt sheet until she lands.
    Sprite* sprite = &idleSprite;
    if (dead)
        sprite = onGround ? &deadSprite : &hurtSprite;
    else if (hurtAnimation)
        sprite = &hurtSprite;
    else if (carried)
        sprite = onBack ? &onbackSprite : (onLedge ? &ledgebackSprite : &pickupSprite);
    else if (cornered)
        sprite = corneredDelay > 0 ? &walkSprite : &corneredSprite;
    else if (std::fabs(vx) > 0.1f)
        sprite = &walkSprite;
    currentSprite = sprite;

    bool fading = false;
    const float fade = carrierFade(fading);
    bool advance = true;
    // The shiver may leave frame 0 only in the first 10 of every 120 steps, but once started it
    // plays through to frame 0 again.
    if (sprite == &corneredSprite)
        advance = sprite->getFrame() != 0 || stepCounter % 120 < 10; // a shiver now and then
    else if (sprite == &pickupSprite)
        advance = std::fabs(vx) > 0.1f || std::fabs(vy) > 0.1f;
    else if (sprite == &onbackSprite)
        advance = std::fabs(vy) > 0.1f || fading;

    float px = getCenterX();
    float py = getCenterY();
    if (carried && onBack && sprite->getFrame() % 2 == 1)
        py += 1.f;
    if (!carried && cornered) {
        // While the delay runs she sinks gradually: 10 gives 0 pixels, 5 gives 1 and 1 gives 1.8.
        // After that she trembles half a pixel sideways on about one step in seven.
        if (corneredDelay > 0)
            py += (1.f - 0.1f * static_cast<float>(corneredDelay)) * 2.f;
        else if (randomInt() % 7 == 0)
            px += randomInt() % 2 == 0 ? -0.5f : 0.5f;
    }
    // A free, calm fairy hovers 0 to 2 pixels above her real position, one cycle taking about 126
    // steps. Only the picture moves; x and y stay as they are.
    if (!carried && !dead && !cornered)
        py -= std::sin(0.05f * static_cast<float>(stepCounter)) + 1.f;
    sprite->setFlipped(facingLeft);
    sprite->setPosition(px, py);
    sprite->setColor(255, 255, 255);
    sprite->setAlpha(static_cast<std::uint8_t>(255.f * fade));
    if (advance)
        sprite->animate();
}

void Fairy::draw(sf::RenderTarget& target)
{
    if (currentSprite != nullptr)
        currentSprite->draw(target);
}
