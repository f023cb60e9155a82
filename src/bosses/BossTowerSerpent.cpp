// The serpent's objects: making the chain and finding the tower's doors, the phases of the fight, hits and death,
// the per-step work of every object, the music's boss layer, the depth order, the sprites and the drawing.
#include "bosses/BossTowerSerpent.h"

#include "base/Geometry.h"
#include "base/Log.h"
#include "base/Random.h"
#include "bosses/BossKit.h"
#include "entity/DamageInfo.h"
#include "level/Level.h"
#include "monsters/CreatureKit.h"
#include "net/events/NetEvent.h"
#include "objects/TowerDoor.h"
#include "resources/ResourceManager.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Vertex.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>

namespace {

constexpr float PI = std::numbers::pi_v<float>;
constexpr float RADIANS_TO_DEGREES = 180.f / PI;
// A direction counts as near horizontal within 67.5 degrees of the x axis.
constexpr float NEAR_HORIZONTAL = 1.1780972f;
// Pi minus the limit above, so directions close to the negative x axis pass as well.
constexpr float NEAR_HORIZONTAL_FAR = 1.9634955f;
constexpr int HEAD_FRAME = 48;
constexpr int BODY_FRAME = 32;
constexpr int TAIL_FRAME = 16;
// The frame counts of the sheets, for a sprite whose sheet is not at hand.
constexpr int SHEET_FRAMES = 6;
constexpr int WOUNDED_FRAMES = 2;
// The tail coils are frames 0 to 3 of their sheet, one for each of the last four segments.
constexpr int TAIL_FRAMES = 4;
constexpr int HIT_PARTICLE = 0;
constexpr int REWARD_PARTICLES_DEAD = 30;
constexpr int REWARD_PARTICLES = 5;
constexpr float REVEAL_RADIUS_CLIENT = 2.f;
// The boss layer of the tower music: full within 96 pixels of the lowest player, a tenth beyond 320.
constexpr float MUSIC_NEAR = 96.f;
constexpr float MUSIC_FAR = 320.f;
constexpr float MUSIC_RISE = 0.005f;
constexpr float MUSIC_FALL = 0.002f;
constexpr int TOWER_LEVEL_TYPE = 5;

// A zero vector passes. For example (1, 2) lies at about 63 degrees and passes, while (1, 3) at
// about 72 degrees does not.
bool nearHorizontal(sf::Vector2f v)
{
    if (v.x == 0.f && v.y == 0.f)
        return true;
    const float a = std::fabs(std::atan2(v.y, v.x));
    return a < NEAR_HORIZONTAL || a > NEAR_HORIZONTAL_FAR;
}

float angleDegrees(sf::Vector2f v)
{
    return std::atan2(v.y, v.x) * RADIANS_TO_DEGREES;
}

// Brings an angle into -180 to 180 by whole turns, so a difference of 340 becomes -20 and the turn
// goes the short way round. Both ends of the range are left as they are.
float wrapDegrees(float a)
{
    while (a > 180.f)
        a -= 360.f;
    while (a < -180.f)
        a += 360.f;
    return a;
}

} // namespace

BossTowerSerpent::BossTowerSerpent(float x, float y, bool isHead)
    : BossChain(x, y, EntityType::BOSS_TOWER_SERPENT, SIZE, isHead)
{
    boss::markAsBoss(*this);
    solid = true;
    collidesWithTiles = true;
    depth = HEAD_DEPTH;
    seesStealth = true;
    dropThroughPlatforms = true;
    alwaysLit = true;
    speed = TOP_SPEED;
    fireResistance = 1;
    coldResistance = 1;
    poisonResistance = 1;
    armor = 4;
    goldMin = 1;
    goldMax = 4;
    initSprites();
}

BossTowerSerpent::~BossTowerSerpent() = default;

// Sets hit points, contact damage and electric resistance by game mode. The pictures are loaded in
// setLevel().
void BossTowerSerpent::initSprites()
{
    if (newGamePlus) {
        boss::setScaledHp(*this, 300.f);
        contactDamage = boss::scaledDamage(*this, 45.f);
        electricResistance = 2;
    } else {
        boss::setScaledHp(*this, 200.f);
        contactDamage = boss::scaledDamage(*this, 25.f);
        electricResistance = 1;
    }
}

// Joining a level loads the pictures and, for the head, builds the chain and sorts the doors. A
// null level takes the chain apart instead.
void BossTowerSerpent::setLevel(Level* newLevel)
{
    Monster::setLevel(newLevel);
    if (newLevel == nullptr) {
        // Leaving the level: the chain comes apart and the segments go with the head.
        head.reset();
        previous.reset();
        next.reset();
        for (const auto& segment : segments)
            segment->head.reset();
        dropSegments();
        return;
    }
    const std::weak_ptr<SpriteEntityInterface> owner = std::static_pointer_cast<Entity>(shared_from_this());
    auto load = [&owner](const char* sheet, int frame, float ox, float oy, int fallback) {
        auto sprite = std::make_unique<Sprite>(sheet, frame, frame, -1, 5, ox, oy, true, false, owner);
        creature::fitSheet(*sprite, fallback);
        return sprite;
    };
    headIdleSprite = load(HEAD_IDLE_SHEET, HEAD_FRAME, 19.f, 25.f, SHEET_FRAMES);
    headOpenSprite = load(HEAD_OPEN_SHEET, HEAD_FRAME, 19.f, 25.f, SHEET_FRAMES);
    headWoundedSprite = load(HEAD_WOUNDED_SHEET, HEAD_FRAME, 19.f, 25.f, WOUNDED_FRAMES);
    bodySprite = load(BODY_SHEET, BODY_FRAME, 16.f, 16.f, SHEET_FRAMES);
    armSprite = load(ARM_SHEET, BODY_FRAME, 17.f, 11.f, SHEET_FRAMES);
    extendedArmSprite = load(EXTENDED_ARM_SHEET, BODY_FRAME, 16.f, 16.f, SHEET_FRAMES);
    tailSprite = load(TAIL_SHEET, TAIL_FRAME, 8.f, 8.f, SHEET_FRAMES);
    tailSprite->setTicksPerFrame(3);
    tailSprite->setPaused(true);
    if (newLevel->isHardMode())
        setPalette("tower-serpent", "red");
    // The current sprites are raw pointers into the owned ones, so they must be chosen again after
    // each load. A tail segment starts with none, and updateSprite() gives it its own.
    currentSprite = isHead ? headIdleSprite.get() : (segmentKind >= SEGMENT_TAIL_1 ? nullptr : bodySprite.get());
    currentArmSprite = armSprite.get();
    // Segments stop here. Only the head goes on to make segments and handle doors, so adding a
    // segment to the level cannot start another chain.
    if (!isHead)
        return;

    phase = 0;
    applySegmentBox();
    const auto self = std::static_pointer_cast<BossTowerSerpent>(shared_from_this());
    // The head points at itself too, so code that locks this link works alike for head and
    // segments.
    head = self;
    if (!newLevel->isClientSide) {
        std::shared_ptr<BossTowerSerpent> front = self;
        // Builds from front to back, linking each segment to the one before it. Indices start at
        // 1; the first carries the arms, the last four are tail kinds in order, and those between
        // are plain body.
        for (int i = 0; i < SEGMENT_COUNT; ++i) {
            auto segment = std::make_shared<BossTowerSerpent>(x, y, false);
            segment->segmentIndex = i + 1;
            if (i == 0)
                segment->segmentKind = SEGMENT_ARMS;
            else if (i >= SEGMENT_COUNT - 4)
                segment->segmentKind = static_cast<std::uint8_t>(SEGMENT_TAIL_1 + (i - (SEGMENT_COUNT - 4)));
            else
                segment->segmentKind = SEGMENT_BODY;
            std::shared_ptr<Entity> added = segment;
            newLevel->addEntity(added);
            front->next = segment;
            segment->previous = front;
            segment->head = self;
            segment->currentSprite = i < SEGMENT_COUNT - 1 ? segment->bodySprite.get() : nullptr;
            // Needs the kind set above, since that decides between the body size and the tail
            // size.
            segment->applySegmentBox();
            segments.push_back(segment);
            front = segment;
        }
    }

    // The shaft's inner columns, and the doors from the highest to the lowest: all but the lowest two open.
    leftColumn = std::max(newLevel->roomWidth, 0);
    rightColumn = newLevel->width - leftColumn - 1;
    std::vector<std::shared_ptr<TowerDoor>> found;
    for (const auto& entity : newLevel->getEntitiesOfType(EntityType::TOWER_DOOR))
        if (auto door = std::dynamic_pointer_cast<TowerDoor>(entity))
            found.push_back(door);
    // Smaller y is higher, so the back of the list is the lowest door. startNextBossPhase() relies
    // on this order when it takes doors from the back.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a->y < b->y; });
    // A tower of fewer than four doors has no pair above the lowest: the fight then keeps a single hit-point phase
    // (the count never wraps below zero).
    const int pairs = static_cast<int>(found.size()) / 2 - 1;
    // Eight doors give 8 / 2 - 1 = 3 phases and five give 1. Three doors give 0, which is raised
    // to 1, so the division by this count in hurtHead() never meets zero.
    phaseCount = static_cast<unsigned>(std::max(pairs, 1));
    doors.clear();
    allDoors.clear();
    // Adding 2 to the index, instead of subtracting it from the unsigned size, keeps the test
    // right with fewer than two doors. The first list shrinks as phases pass; this code removes
    // nothing from the second after filling it.
    for (std::size_t i = 0; i < found.size(); ++i) {
        // The doors travel to the clients in the game state: only the authority sets them.
        if (i + 2 < found.size() && !newLevel->isClientSide)
            found[i]->setDoorOpen(true);
        doors.push_back(found[i]);
        allDoors.push_back(found[i]);
    }
    newLevel->minWaterLine = TOP_WATER_ROW;
}

// Resizes about the centre, so the object stays in place when its size changes and only its corner
// moves. The head also gets a separate hit box centred on its body.
void BossTowerSerpent::applySegmentBox()
{
    const float cx = getCenterX();
    const float cy = getCenterY();
    const bool tail = !isHead && segmentKind >= SEGMENT_TAIL_1;
    width = height = tail ? TAIL_SIZE : SIZE;
    x = cx - width / 2.f;
    y = cy - height / 2.f;
    altHitboxEnabled = isHead;
    if (isHead) {
        collisionBox.width = HEAD_HIT_SIZE;
        collisionBox.height = HEAD_HIT_SIZE;
        collisionBox.offsetX = (SIZE - HEAD_HIT_SIZE) / 2.f;
        collisionBox.offsetY = (SIZE - HEAD_HIT_SIZE) / 2.f;
    }
}

// ---- Phases ----

void BossTowerSerpent::startNextBossPhase()
{
    // Opens and drops the lowest pair still listed, then shuts the next pair up. With eight doors
    // numbered from the top, phase 1 opens 8 and 7 and shuts 6 and 5; phase 2 opens 6 and 5 and
    // shuts 4 and 3. The fourth call opens 2 and 1 and empties the list.
    if (!isHead)
        return;
    ++phase;
    LOG(L_DEBUG) << "BossTowerSerpent::startNextBossPhase"
                 << ": phase=" << phase << "/" << phaseCount;
    for (int i = 0; i < 2 && !doors.empty(); ++i) {
        if (const auto door = doors.back().lock())
            door->setDoorOpen(true);
        doors.pop_back();
    }
    // The size check also keeps the unsigned subtraction below from wrapping when fewer than two
    // doors remain.
    if (doors.size() >= 2)
        for (std::size_t i = doors.size() - 2; i < doors.size(); ++i)
            if (const auto door = doors[i].lock())
                door->setDoorOpen(false);
    if (level == nullptr)
        return;
    if (doors.empty()) {
        level->minWaterLine = TOP_WATER_ROW;
    } else if (const auto lowest = doors.back().lock()) {
        // Turns the door's pixel height into a tile row and goes ten rows below it. A door at y =
        // 805 is in row 50, which gives 60 unless the top water row is larger.
        const int row = static_cast<int>(std::floor(lowest->y)) / 16;
        level->minWaterLine = std::max(TOP_WATER_ROW, static_cast<float>(row + 10));
    }
}

// ---- Hits ----

int BossTowerSerpent::hurt(DamageInfo& info)
{
    // The hit points that count are the head's. A segment passes its hits on, except that the arms
    // segment, a segment without a head and electric damage give 0. The seventh is cut to a whole
    // number, so 20 arrives as 2 and 6 as 0.
    if (isHead)
        return hurtHead(info);
    const std::shared_ptr<BossTowerSerpent> h = head.lock();
    if (segmentKind == SEGMENT_ARMS || !h || h.get() == this || info.type == DamageType::ELECTRIC)
        return 0;
    // The head takes a seventh of the hit where the segment is, so its text and sparks show here.
    DamageInfo forwarded(static_cast<int>(static_cast<float>(info.damage) * (1.f / 7.f)), static_cast<int>(info.type),
        info.critical, info.source, info.instigator);
    // The head stands at the segment's corner only during the call. Nothing may return between the
    // two pairs of swaps, or the two objects would stay exchanged.
    std::swap(x, h->x);
    std::swap(y, h->y);
    const int result = h->hurtHead(forwarded);
    std::swap(x, h->x);
    std::swap(y, h->y);
    return result;
}

// Applies the damage to a copy, so the caller's record is unchanged, then moves the phases on.
// With 300 hit points and three phases the thresholds are 200, 100 and 0, so one hit from 250 to
// 90 goes from phase 1 straight to phase 3.
int BossTowerSerpent::hurtHead(DamageInfo& info)
{
    DamageInfo copy(info.damage, static_cast<int>(info.type), info.critical, info.source, info.instigator);
    const int result = Monster::hurt(copy);
    if (result != 1)
        return result;
    // Phase thresholds: with n phases, phase k + 1 begins once the hit points fall to (n - k) / n of the maximum.
    // The last phase is n + 1 (at 0); never further, so no hit can loop the phases. A hit before the fight (phase
    // 0) moves no door: the first phase is the wake's, which also engages the fight.
    while (phase > 0 && phase <= phaseCount
        && std::max(hp, 0.f) <= maxHp - maxHp * static_cast<float>(phase) / static_cast<float>(phaseCount))
        startNextBossPhase();
    boss::burst(*this, HIT_PARTICLE, hp <= 0.f ? REWARD_PARTICLES_DEAD : REWARD_PARTICLES);
    // Comes after the phase loop, so a killing blow has already opened the remaining doors that
    // its phases cover.
    if (dead) {
        boss::defeat(*this);
    }
    return result;
}

// ---- Step ----

float BossTowerSerpent::gravity() const
{
    return level != nullptr ? level->getGravity() : 0.16f;
}

void BossTowerSerpent::playGlobal(const char* name)
{
    if (!boss::isAuthority(*this))
        return;
    std::shared_ptr<Entity> event = makeGlobalSoundNetEvent(name, NetEvent::NO_ORIGINATOR);
    level->addEntity(event);
}

void BossTowerSerpent::updateWaterState()
{
    // The old value must be saved before the new one is read. The splash then sounds only on the
    // step the centre enters the water, and only when falling.
    wasInWater = centreInWater;
    centreInWater = level != nullptr && level->isPointInWater(getCenterX(), getCenterY());
    if (centreInWater && !wasInWater && !onGround && vy > 0.f)
        boss::playSound(*this, SPLASH_SOUND);
}

void BossTowerSerpent::wake()
{
    if (level == nullptr || level->isClientSide)
        return;
    // Since y grows downwards, this holds once the targeted player's feet are lower than the
    // serpent's top. The trigger may also be set already, in which case no target is needed.
    if (!level->risingWaterTriggered && target && target->type == EntityType::PLAYER && target->y + target->height > y)
        level->risingWaterTriggered = true;
    if (!level->risingWaterTriggered)
        return;
    // Leaving phase 0 here is what lets hurtHead() count hit-point thresholds. It happens once,
    // while the two calls below run on each step after the trigger.
    if (phase == 0)
        startNextBossPhase();
    boss::engage(*this, activated);
    boss::revealAround(*this, boss::REVEAL_RADIUS);
}

// The order matters: water state first, since falling depends on it, then the velocity, the move,
// and last the pictures and depths, so they match the new position. A segment skips the head's
// parts.
void BossTowerSerpent::step()
{
    if (isHead)
        updateThemeMusic();
    updateWaterState();
    if (isHead) {
        // Zero hit points count as death even before the dead flag is set. The walk follows the
        // links backwards from the head and ends at the first one whose object is gone, making the
        // whole chain harmless and passable.
        if (dead || hp <= 0.f) {
            for (BossTowerSerpent* object = this; object != nullptr;) {
                object->solid = false;
                object->collidesWithEntities = false;
                object->biting = object->lunging = false;
                const auto following = object->next.lock();
                object = following.get();
            }
            biting = lunging = false;
            stepDeath();
        } else {
            wake();
            runAI();
        }
    }
    // Overrides the horizontal speed chosen above, so it has to follow the AI. The segments copy
    // the head's brightness and fade with it.
    if (creditsMode) {
        vx = boss::PARADE_SPEED;
        if (isHead)
            for (const auto& segment : segments)
                segment->brightness = brightness;
    }
    x += vx;
    y += vy;
    Monster::step();
    updateSprite();
    if (isHead)
        sortSegmentDepths();
    updateHitCooldowns();
}

// ---- Death ----

void BossTowerSerpent::stepDeath()
{
    if (!isHead)
        return;
    // One pull serves the whole chain, taken from whether the head is in water: 0.16 becomes
    // 0.032. Each object's own water state still decides its drag and its top sinking speed of 1.
    const float g = gravity() * (centreInWater ? 0.2f : 1.f);
    auto fall = [g](BossTowerSerpent& object) {
        object.vy += g;
        if (object.centreInWater) {
            object.vy = std::min(object.vy, 1.f);
            object.vx *= 0.9f;
        } else if (object.onGround) {
            object.vx *= 0.8f;
        }
    };
    fall(*this);
    // Segments in the air are still drawn after their leader; those that have landed stay where
    // they lie and only slow down.
    for (const auto& segment : segments) {
        if (!segment->onGround)
            segment->followLeader();
        fall(*segment);
    }
    // A second pass, once all have fallen, so that distances are measured between updated speeds
    // and places. A segment 20 wide whose centre is 8 from its leader's is inside the limit of 10
    // and is pushed 2 further away before the chain length is enforced.
    for (const auto& segment : segments) {
        const auto front = segment->previous.lock();
        if (!front)
            continue;
        const sf::Vector2f offset = segment->getCenter() - front->getCenter();
        if (vectorLength(offset) < segment->width / 2.f) {
            segment->x += offset.x * 0.25f;
            segment->y += offset.y * 0.25f;
        }
        segment->keepChainDistance();
    }
    // While this runs, updateSprite() shakes the chain and holds the mouth open. At 0 the head
    // changes to its wounded picture.
    if (deathTimer > 0) {
        if (level != nullptr)
            level->addParticle(x + randomFloat() * width, y + randomFloat() * height, HIT_PARTICLE, 0, false);
        --deathTimer;
    }
}

// ---- Music and depth ----

void BossTowerSerpent::updateThemeMusic()
{
    if (!isHead || level == nullptr || level->levelType != TOWER_LEVEL_TYPE || level->isServerSide)
        return;
    float wanted = 0.f;
    if (level->risingWaterTriggered && !dead && hp > 0.f) {
        // Positive when the serpent is below the lowest player. A serpent level with or above that
        // player gives zero or less and so full volume; 208 pixels below gives 1 - 112 / 224 =
        // 0.5.
        const float d = y - level->getLowestPlayerY();
        if (d < MUSIC_NEAR)
            wanted = 1.f;
        else if (d > MUSIC_FAR)
            wanted = 0.1f;
        else
            wanted = 1.f - (d - MUSIC_NEAR) / (MUSIC_FAR - MUSIC_NEAR);
    }
    // Moves by small steps and stops exactly at the goal. From silence to full takes about 200
    // steps, and back to silence about 500.
    if (musicMix < wanted)
        musicMix = std::min(wanted, musicMix + MUSIC_RISE);
    else if (musicMix > wanted)
        musicMix = std::max(wanted, musicMix - MUSIC_FALL);
    // The layer is told only when its share changes, and only when the game has the track.
    if (musicMix != lastMusicMix && ResourceManager::getMusic(MUSIC_TRACK, true) != nullptr) {
        // Recorded only when it is really passed on, so if the track is absent now the share is
        // sent once it can be found.
        lastMusicMix = musicMix;
        ResourceManager::setMusicChildPercent(MUSIC_TRACK, musicMix);
    }
}

void BossTowerSerpent::sortSegmentDepths()
{
    if (!isHead)
        return;
    // Gives segments distinct depths just under the head's, from the highest on screen to the
    // lowest. With a head depth of 10 they get 9, 8, 7 and so on. The stable sort keeps chain
    // order at equal heights, so level segments do not swap places.
    std::vector<BossTowerSerpent*> order;
    order.reserve(segments.size());
    for (const auto& segment : segments)
        order.push_back(segment.get());
    std::stable_sort(order.begin(), order.end(),
        [](const BossTowerSerpent* a, const BossTowerSerpent* b) { return a->getCenterY() < b->getCenterY(); });
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i]->depth = depth - 1 - static_cast<int>(i);
}

// ---- Sprites ----

void BossTowerSerpent::updateSprite()
{
    // Death and charging are read from the head, so the whole chain changes its look together. An
    // object whose head link is empty uses its own values.
    const std::shared_ptr<BossTowerSerpent> h = head.lock();
    const BossTowerSerpent* chief = h ? h.get() : this;
    const bool headDead = chief->dead || chief->hp <= 0.f;
    shake = sf::Vector2f(0.f, 0.f);
    if (headDead && chief->deathTimer > 0) {
        const float a = randomFloat() * 2.f * PI;
        shake = sf::Vector2f(std::cos(a), std::sin(a));
    }
    float rotation = 0.f;
    if (isHead) {
        if (headDead)
            currentSprite = deathTimer > 0 ? headOpenSprite.get() : headWoundedSprite.get();
        else if (biting || lunging || chargeTimer > 0)
            currentSprite = headOpenSprite.get();
        else
            currentSprite = headIdleSprite.get();
        sf::Vector2f v = heading;
        if (const auto behind = next.lock())
            v = getCenter() - behind->getCenter();
        // Facing changes only on fairly level directions, which keeps the picture from flipping
        // back and forth while the serpent swims almost straight up or down.
        if (nearHorizontal(v))
            facingLeft = v.x < 0.f;
        // A flipped picture already points left, so the direction is reversed before measuring.
        // Heading (-1, 0) becomes (1, 0) and needs a rotation of 0.
        if (facingLeft)
            v = -v;
        rotation = angleDegrees(v);
    } else if (segmentKind >= SEGMENT_TAIL_1) {
        currentSprite = tailSprite.get();
        // Segments 9 to 12 show frames 0 to 3, and the clamp keeps other indices on a real frame.
        // The sheet is paused and never animated below, so the frame stays put.
        if (currentSprite != nullptr)
            currentSprite->setFrame(std::clamp(segmentIndex - 9, 0, TAIL_FRAMES - 1));
    } else {
        currentSprite = bodySprite.get();
    }
    spriteAngle = rotation;

    sf::Color colour(255, 255, 255);
    // A blue band runs from tail to head as the timer falls. At three quarters of the charge it is
    // centred on the tail end, at one quarter on the head end. The centre is coloured (80, 80,
    // 255), fading to white half a chain length away.
    if (chief->chargeTimer > 0) {
        const float band = static_cast<float>(chief->chargeTimer) / CHARGE_STEPS * 2.f - 0.5f;
        const float f = std::clamp(std::fabs(static_cast<float>(segmentIndex) / SEGMENT_COUNT - band) * 2.f, 0.f, 1.f);
        colour
            = sf::Color(static_cast<std::uint8_t>(80.f + f * 175.f), static_cast<std::uint8_t>(80.f + f * 175.f), 255);
    }
    // Clamped before the conversion, because a float outside the byte's range has no defined
    // result.
    const std::uint8_t alpha = static_cast<std::uint8_t>(std::clamp(brightness, 0.f, 1.f) * 255.f);
    const bool animating = !headDead && !frozen;
    if (currentSprite != nullptr) {
        currentSprite->setFlipped(facingLeft);
        currentSprite->setRotation(rotation);
        currentSprite->setColor(colour.r, colour.g, colour.b);
        currentSprite->setAlpha(alpha);
        currentSprite->setPosition(getCenter() + shake);
        if (animating && currentSprite != tailSprite.get())
            currentSprite->animate();
    }
    // The arms belong to the first segment. updateArm() has to run before the lines below, as it
    // picks the picture, the angle and the facing they use.
    if (segmentIndex == 1 && !isHead) {
        if (const auto front = previous.lock())
            updateArm(*front, next.lock().get());
        if (currentArmSprite != nullptr) {
            currentArmSprite->setFlipped(facingLeft);
            currentArmSprite->setRotation(armAngle);
            currentArmSprite->setColor(colour.r, colour.g, colour.b);
            currentArmSprite->setAlpha(alpha);
            currentArmSprite->setPosition(getCenter() + shake + sf::Vector2f(0.f, 7.f));
            if (animating)
                currentArmSprite->animate();
        }
    }
}

void BossTowerSerpent::updateArm(const BossTowerSerpent& front, const BossTowerSerpent* behind)
{
    const sf::Vector2f toFront = normalized(front.getCenter() - getCenter());
    // Without a segment behind, the body is taken as straight, which makes the dot product below
    // -1 and allows the facing to change.
    const sf::Vector2f toBehind = behind != nullptr ? normalized(behind->getCenter() - getCenter()) : -toFront;
    // The body bends by less than a right angle when the two directions point well apart.
    const float bend = toFront.x * toBehind.x + toFront.y * toBehind.y;
    if (nearHorizontal(toFront) && bend < 0.f)
        facingLeft = toFront.x < 0.f;
    // The arm hangs along the bisector of the bend, on the side the body faces.
    const float a0 = std::atan2(toBehind.y, toBehind.x);
    // Brought to 0 or more so that half of it always bisects the same side. Swimming right, the
    // rear is at 180 degrees and the front at 0, so the angle between is 180 and the arm comes out
    // at 450, which is straight down. Swimming left gives 90, also down.
    float between = std::atan2(toFront.y, toFront.x) - a0;
    while (between < 0.f)
        between += 2.f * PI;
    float armAngleRadians = facingLeft ? a0 + between / 2.f : a0 + between / 2.f + PI;
    // Taken before the extra turn for an extended arm, so these vectors keep to the bisector
    // whichever picture is shown.
    armDirection = sf::Vector2f(std::cos(armAngleRadians), std::sin(armAngleRadians));
    armNormal = sf::Vector2f(-armDirection.y, armDirection.x);
    const std::shared_ptr<BossTowerSerpent> h = head.lock();
    // The arm stretches when the head moves faster than 1 pixel a step, and again once the head is
    // dead and its death timer has run out.
    const bool extended
        = h && (vectorLength(sf::Vector2f(h->vx, h->vy)) > 1.f || ((h->dead || h->hp <= 0.f) && h->deathTimer == 0));
    Sprite* wanted = extended ? extendedArmSprite.get() : armSprite.get();
    if (wanted != currentArmSprite) {
        // The pose stays where it was across the switch of pictures.
        const float turn = facingLeft ? -45.f : 45.f;
        armAngle += wanted == extendedArmSprite.get() ? turn : -turn;
        currentArmSprite = wanted;
    }
    if (extended)
        armAngleRadians -= (facingLeft ? -1.f : 1.f) * PI / 4.f;
    // An arm hanging straight down is at 90 degrees, and its picture needs no rotation then.
    const float goal = armAngleRadians * RADIANS_TO_DEGREES - 90.f;
    const float difference = wrapDegrees(goal - armAngle);
    // Small differences are eased by a tenth each step: from 0 towards 40 goes to 4, then 7.6.
    // Beyond 90 degrees the arm jumps to the goal at once instead of sweeping across the body.
    armAngle += std::fabs(difference) > 90.f ? difference : difference * 0.1f;
    armAngle = wrapDegrees(armAngle);
}

void BossTowerSerpent::draw(sf::RenderTarget& target)
{
    if (currentSprite != nullptr)
        currentSprite->draw(target);
    // Drawn after the body picture, so the arm lies over it.
    if (segmentIndex == 1 && !isHead && currentArmSprite != nullptr)
        currentArmSprite->draw(target);
}

void BossTowerSerpent::drawSilhouette(sf::RenderTarget& target)
{
    drawSpriteSilhouette(currentSprite, target);
    if (segmentIndex == 1 && !isHead)
        drawSpriteSilhouette(currentArmSprite, target);
}

void BossTowerSerpent::drawEditorInfo(sf::RenderTarget& target)
{
    Unit::drawEditorInfo(target);
    const sf::Vector2f centre = getCenter();
    // The parameter hides the member of the same name, so the serpent's own target needs the
    // explicit this.
    if (isHead && currentSprite == headOpenSprite.get() && this->target) {
        const sf::Vector2f aim = normalized(this->target->getCenter() - centre) * 1000.f;
        const sf::Vertex line[] = { sf::Vertex(centre, sf::Color::Red), sf::Vertex(centre + aim, sf::Color::Red) };
        target.draw(line, 2, sf::Lines);
    }
    if (segmentIndex == 1 && !isHead) {
        const sf::Vertex arm[]
            = { sf::Vertex(centre, sf::Color::Yellow), sf::Vertex(centre + armDirection * 32.f, sf::Color::Yellow) };
        const sf::Vertex normal[]
            = { sf::Vertex(centre, sf::Color::Cyan), sf::Vertex(centre + armNormal * 32.f, sf::Color::Cyan) };
        target.draw(arm, 2, sf::Lines);
        target.draw(normal, 2, sf::Lines);
    }
}

std::string BossTowerSerpent::describeState() const
{
    std::ostringstream text;
    if (!isHead) {
        text << "segment " << segmentIndex;
        return text.str();
    }
    if (dead || hp <= 0.f) {
        text << "dead";
        return text.str();
    }
    if (phase == 0) {
        text << "dormant";
        return text.str();
    }
    if (surfacedFight()) {
        static const char* const ATTACKS[] = { "water jets", "lunge", "ice breath" };
        // Limiting the index to 2 keeps it inside the three names, whatever larger kind is set.
        text << (attackCounter < PATROL_STEPS ? "patrolling" : ATTACKS[std::min<int>(attackKind, 2)]);
    } else {
        text << (biting ? "biting" : "swimming");
    }
    text << " phase " << phase << "/" << phaseCount;
    if (centreInWater)
        text << " in water";
    return text.str();
}

// ---- Collisions ----

bool BossTowerSerpent::ignoresCollisionWith(const std::shared_ptr<Entity>& other)
{
    // Matches by type, so the head and the segments pass through one another and the chain can
    // coil over itself.
    return other && other->type == EntityType::BOSS_TOWER_SERPENT;
}

void BossTowerSerpent::doCollision(const std::shared_ptr<Entity>& other)
{
    if (!other || (!biting && !lunging) || !other->isUnit || other.get() == this)
        return;
    // A player gets past this test even on the serpent's own team. Other units are spared when
    // they share its team or belong to team 2 or 3.
    if (other->type != EntityType::PLAYER && (other->team == team || other->team == 2 || other->team == 3))
        return;
    if (!creature::dealsHitsTo(*this, *other) || hitCooldowns.count(other) != 0)
        return;
    // Set before the hit and whatever its result, so even a hit without effect starts the wait for
    // that unit.
    hitCooldowns[other] = CONTACT_COOLDOWN_STEPS;
    // Spreads the damage by up to 5 either way: a base of 25 gives 20 to 30.
    DamageInfo info(contactDamage + randomInt() % 11 - 5, static_cast<int>(DamageType::PHYSICAL), false,
        shared_from_this(), nullptr);
    creature::landHit(*this, static_cast<Unit&>(*other), info);
    // A bite ends with the first unit it reaches and then has to recharge. A lunge carries on and
    // can strike several units, each held off by its own cooldown.
    if (biting) {
        biting = false;
        biteCooldown = level != nullptr && level->isHardMode() ? HARD_BITE_COOLDOWN_STEPS : BITE_COOLDOWN_STEPS;
    }
}
