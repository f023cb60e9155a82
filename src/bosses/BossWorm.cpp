// The worm's objects: making the chain, the per-step work of every object, the effects of digging, the animation
// and the drawing.
#include "bosses/BossWorm.h"

#include "base/Geometry.h"
#include "base/Random.h"
#include "bosses/BossKit.h"
#include "level/Level.h"
#include "level/TileSearch.h"
#include "monsters/CreatureKit.h"
#include "player/Player.h"
#include "resources/ResourceManager.h"
#include "resources/audio/ESound.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/CircleShape.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

// The sheets hold 16 blocks of 16 frames of 32 x 32: the frame count a sheet has when its picture is not at hand.
constexpr int SHEET_FRAMES = 256;
// Half of this is taken off the object's centre when drawing, so the picture stays centred
// whatever the size of the body.
constexpr int FRAME_SIZE = 32;
// An object shakes the screen, rumbles and sprays dirt each time it has dug this far.
constexpr float DIG_STRIDE = 6.f;
// Matches the falling strength in shakeScreen(): 2.5 - 150 / 60 is 0, so the shake fades out at
// this distance instead of breaking off.
constexpr float SHAKE_RADIUS = 150.f;
// A loose object that stays within this many pixels of its anchor counts as lying still; after
// STILL_STEPS such steps it has no speed left.
constexpr float STILL_RADIUS = 5.f;
constexpr int STILL_STEPS = 180;
// From full to silent takes 50 steps without new digging.
constexpr float RUMBLE_FADE_STEP = 0.02f;

// Spares the square root; callers compare it with the square of their limit.
float distanceSquared(sf::Vector2f a, sf::Vector2f b)
{
    const sf::Vector2f d = a - b;
    return d.x * d.x + d.y * d.y;
}

} // namespace

// Makes a single object, head or segment. The rest of the chain waits for setLevel(), since
// shared_from_this() cannot be used before the object is held by a shared pointer.
BossWorm::BossWorm(float x, float y, bool isHead)
    : BossChain(x, y, EntityType::BOSS_WORM, SIZE, isHead)
{
    boss::markAsBoss(*this);
    solid = false;
    collidesWithTiles = true;
    depth = DEPTH;
    isCreature = true;
    seesStealth = true;
    poisonResistance = 2;
    speed = 1.f;
    goldMin = 0;
    goldMax = 0;
    initSprites();
}

// The rumble is stopped here because the object that steers its volume and place is going away.
BossWorm::~BossWorm()
{
    stopRumble();
}

// May be called more than once: after the first time the handle is empty and nothing happens.
void BossWorm::stopRumble()
{
    if (rumbleSound) {
        rumbleSound->stop();
        rumbleSound.reset();
    }
}

// Sets health and contact damage by the game mode and makes no pictures; those are made in
// setLevel().
void BossWorm::initSprites()
{
    if (newGamePlus) {
        boss::setScaledHp(*this, 500.f);
        contactDamage = boss::scaledDamage(*this, 10.f);
    } else {
        boss::setScaledHp(*this, 100.f);
        contactDamage = boss::scaledDamage(*this, 3.f);
    }
}

// Gives the object its sprites for the level and, on the head, builds the chain behind it. With
// null it only clears up.
void BossWorm::setLevel(Level* newLevel)
{
    Monster::setLevel(newLevel);
    // Segments of an earlier level go first, so entering a level again does not leave two chains.
    dropSegments();
    // A held player must not stay grabbed by a worm that has left the level.
    if (newLevel == nullptr) {
        releaseGrabbedPlayer();
        return;
    }
    // Held weakly: the object owns its sprites, and a strong pointer back would keep both alive
    // for good.
    const std::weak_ptr<SpriteEntityInterface> owner = std::static_pointer_cast<Entity>(shared_from_this());
    bodySprite = std::make_unique<Sprite>(BODY_SHEET, FRAME_SIZE, FRAME_SIZE, -1, 5, 0.f, 0.f, true, false, owner);
    headSprite = std::make_unique<Sprite>(HEAD_SHEET, FRAME_SIZE, FRAME_SIZE, -1, 5, 0.f, 0.f, true, false, owner);
    // A sheet that cannot be had still counts its frames: the frame formula never meets a count of 0.
    creature::fitSheet(*bodySprite, SHEET_FRAMES);
    creature::fitSheet(*headSprite, SHEET_FRAMES);
    // A plain pointer into one of the two sprites, so it must be set again whenever they are made
    // anew.
    currentSprite = isHead ? headSprite.get() : bodySprite.get();
    if (newLevel->isHardMode())
        setPalette("worm", "gold");
    // Segments are of this class too and stop here; if they went on, each would build a chain of
    // its own.
    if (!isHead)
        return;
    head = std::static_pointer_cast<BossWorm>(shared_from_this());
    std::shared_ptr<BossWorm> front = head.lock();
    // Each segment links to the one made before it, the first to the head, and all start on the
    // head's position.
    for (int i = 0; i < SEGMENT_COUNT; ++i) {
        auto segment = std::make_shared<BossWorm>(x, y, false);
        segment->previous = front;
        // One lower per segment: at a head depth of d they get d - 1, d - 2 and so on, which gives
        // overlapping parts a fixed order.
        segment->depth = depth - i - 1;
        segment->detached = false;
        // A segment in the chain passes through tiles, and step() gives it no gravity either, as
        // that hangs on the same flag.
        segment->collidesWithTiles = false;
        std::shared_ptr<Entity> added = segment;
        newLevel->addEntity(added);
        segment->head = head;
        // Starts neighbours on different frames (0, 1, 2, 3, 0...), so the body does not move in
        // lockstep.
        segment->animFrame = static_cast<std::uint8_t>(i % 4);
        segments.push_back(segment);
        front = segment;
    }
}

// Frees the player if it still exists and forgets it. With nobody held it does nothing, so step()
// can call it in every step after death.
void BossWorm::releaseGrabbedPlayer()
{
    if (const std::shared_ptr<Player> held = grabbedPlayer.lock())
        held->isGrabbed = false;
    grabbedPlayer.reset();
}

// The head's health as a share of its maximum. Without a head, or with no maximum to divide by, it
// counts as full.
float BossWorm::headHealth() const
{
    const std::shared_ptr<BossWorm> h = head.lock();
    if (!h || h->maxHp <= 0.f)
        return 1.f;
    return h->hp / h->maxHp;
}

bool BossWorm::touchesSolid(float margin) const
{
    return isNearSolid(margin);
}

// Looks only at the tile under the centre, a stricter test than touchesSolid(), which a body can
// pass at its edge. Without a level the answer is no.
bool BossWorm::centreTileSolid() const
{
    return level != nullptr && level->isTileSolid(worldToTile(getCenterX()), worldToTile(getCenterY()));
}

// The step of every object, head or segment. The effects come first and see where the last step
// left it; then the AI or the dead chain sets the velocity, gravity and the stopping of loose
// parts change it, and the move follows. Animation and sprite come after the move, so the picture
// shows the new place.
void BossWorm::step()
{
    tintByHeadHealth();
    shakeScreen();
    updateRumble();
    stepDust();
    sprayDirt();
    // A dead worm thinks no more, but its head goes on solving the chain so that the body still
    // hangs together.
    if (dead) {
        releaseGrabbedPlayer();
        if (isHead) {
            solveChain();
            orientSegments();
        }
    } else {
        runAI();
    }
    // Only objects that meet tiles fall, and on the ground they lose a tenth of their sideways
    // speed each step.
    if (collidesWithTiles) {
        vy += getGravity();
        if (onGround)
            vx *= 0.9f;
    }
    collidesWithEntities = !dead;
    direction = rotateVector(direction, angularSpeed);
    // Applies to loose segments and to a loose head once it is dead. A living head is left out, or
    // it could be stopped while it waits in one place.
    if (detached && (!isHead || dead)) {
        const sf::Vector2f position(x, y);
        if (distanceSquared(position, stuckAnchor) < STILL_RADIUS * STILL_RADIUS) {
            ++stillSteps;
            // The longer it lies still, the harder it is braked: after 45 steps it keeps 0.75 of
            // its speed that step, after 180 nothing. This ends the small jitter of parts at rest.
            const float keep = 1.f - std::clamp(static_cast<float>(stillSteps) / STILL_STEPS, 0.f, 1.f);
            vx *= keep;
            vy *= keep;
        } else {
            // Having moved far enough, it gets a new anchor and the count starts over.
            stuckAnchor = position;
            stillSteps = 0;
        }
    }
    x += vx;
    y += vy;
    Monster::step();
    stepAnimation();
    updateSprite();
    updateHitCooldowns();
    holdGrabbedPlayer();
    // The head hands its brightness to the segments, so the whole worm fades as one in the
    // credits.
    if (creditsMode && isHead)
        for (const auto& segment : segments)
            segment->brightness = brightness;
}

void BossWorm::applyPhysics()
{
    // Freezing ends an acid burst; the worm keeps moving.
    shotsFired = 999;
    // The whole step runs, AI included; only stepAnimation() looks at the frozen flag, to hold the
    // head's mouth.
    step();
}

void BossWorm::stun()
{
    inflictStatusEffect(STATUS_STUNNED, 30, 1.f, nullptr);
}

// ---- Effects ----

void BossWorm::tintByHeadHealth()
{
    // Every object asks for the head's health, not its own, so the whole worm changes colour
    // together. At 60 of 100 it is in the middle band; exactly 0.85 still counts as unhurt.
    const float health = headHealth();
    if (health < 0.5f) {
        tint[0] = 160, tint[1] = 100, tint[2] = 90;
    } else if (health < 0.85f) {
        tint[0] = 240, tint[1] = 180, tint[2] = 170;
    } else {
        tint[0] = 255, tint[1] = 255, tint[2] = 255;
    }
}

void BossWorm::shakeScreen()
{
    // Only objects still in the chain and touching solid tiles shake the screen.
    if (level == nullptr || detached || !touchesSolid())
        return;
    const sf::Vector2f position(x, y);
    // The distance from the last anchor is what counts, so an object that stays in one place in
    // the ground does not shake on and on.
    if (distanceSquared(position, shakeAnchor) < DIG_STRIDE * DIG_STRIDE)
        return;
    const float d = std::sqrt(distanceSquared(getCenter(), sf::Vector2f(level->viewCenterX, level->viewCenterY)));
    if (d < SHAKE_RADIUS) {
        level->shakeTime = 30.f;
        // At 30 pixels from the view's centre the strength is 2. It is set, not added, so many
        // digging segments do not pile up.
        level->shakeMagnitude = 2.5f - d / 60.f;
    }
    // Moved along even when the view was too far away to shake, so the next stride is measured
    // from here.
    shakeAnchor = position;
}

void BossWorm::updateRumble()
{
    if (!isHead)
        return;
    // One rumble for the whole worm, held by its head: it plays silently from the head's first step and swells
    // while the worm digs. (A client's copy learns from its first state that it is the head.) Nothing plays on the
    // server's thread or with the sound pool full: the handle then stays empty and every use of it checks.
    if (!rumbleTried) {
        // Set before the attempt, so a sound that could not be had is not asked for again every
        // step.
        rumbleTried = true;
        rumbleSound = ResourceManager::playSound(RUMBLE_SOUND, true, getCenterX(), getCenterY(), true);
        if (rumbleSound) {
            rumbleSound->volumeFactor = 0.f;
            rumbleSound->updatePosition();
        }
    }
    // Fades a little each step and is put back to 1 by each new stride, so steady digging keeps it
    // loud.
    rumbleFade = std::clamp(rumbleFade - RUMBLE_FADE_STEP, 0.f, 1.f);
    const sf::Vector2f position(x, y);
    if (!dead && touchesSolid() && distanceSquared(position, rumbleAnchor) >= DIG_STRIDE * DIG_STRIDE) {
        rumbleFade = 1.f;
        rumbleAnchor = position;
    }
    if (!rumbleSound)
        return;
    rumbleSound->x = getCenterX();
    rumbleSound->y = getCenterY();
    // Keeps the factor times the volume at 100 or below: a volume of 200 allows a factor of 0.5 at
    // most. Taking at least 1 as the divisor avoids dividing by 0.
    rumbleSound->volumeFactor = std::min(rumbleFade, 100.f / std::max(rumbleSound->volume, 1.f));
    rumbleSound->updatePosition();
}

void BossWorm::stepDust()
{
    if (dustTimer <= 0)
        return;
    // The chance of a particle is the share of the timer that is left, so the dust thins out: at
    // half the timer about every second step gives one.
    if (level != nullptr && randomFloat() < static_cast<float>(dustTimer) / DUST_STEPS)
        level->addParticle(getCenterX(), getCenterY(), 0, 0, false);
    // The timer runs down only after death; until then the dust keeps its rate.
    if (dead)
        --dustTimer;
}

void BossWorm::sprayDirt()
{
    // Dirt flies only at the surface: the object must touch solid tiles without being buried in
    // them.
    if (level == nullptr || detached || !touchesSolid() || isInsideSolid())
        return;
    const sf::Vector2f position(x, y);
    if (distanceSquared(position, dirtAnchor) < DIG_STRIDE * DIG_STRIDE)
        return;
    dirtAnchor = position;
    const int column = worldToTile(getCenterX());
    const int row = worldToTile(getCenterY());
    // Looks for the nearest open tile within reach of 3. The search passes row and column,
    // isTileSolid() wants column and row.
    const TilePoint open = level->findNearestTile(
        row, column, 3, nullptr, [this](std::int32_t r, std::int32_t c) { return !level->isTileSolid(c, r); });
    if (open.first < 0)
        return;
    // The middle of the open tile: column 5 gives 5 x 16 + 8 = 88.
    const sf::Vector2f openCentre(static_cast<float>(open.second * 16 + 8), static_cast<float>(open.first * 16 + 8));
    bool found = false;
    sf::Vector2i best;
    float bestDistance = 0.f;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            // Of the eight neighbours only the solid ones count; the one closest to the object is
            // taken as the place where it breaks through.
            if ((dx == 0 && dy == 0) || !level->isTileSolid(open.second + dx, open.first + dy))
                continue;
            const sf::Vector2f centre = openCentre + sf::Vector2f(16.f * static_cast<float>(dx), 16.f * dy);
            const float d = distanceSquared(centre, getCenter());
            if (!found || d < bestDistance) {
                found = true;
                best = { dx, dy };
                bestDistance = d;
            }
        }
    }
    // Half a tile from the open tile's middle towards the solid one puts the dirt on their shared
    // edge, or on the corner if they meet diagonally. With no solid neighbour there is none.
    if (found)
        level->addParticle(openCentre.x + 8.f * static_cast<float>(best.x), openCentre.y + 8.f * best.y, 2, 0, false);
}

// ---- Animation and drawing ----

bool BossWorm::isMouthAtRest() const
{
    return animPaused || animFrame == 0;
}

// First decides whether the frame may move on, by the head's state or the segment's winding down,
// then counts ticks and turns the frame. A dead head keeps the pause it had.
void BossWorm::stepAnimation()
{
    if (!isHead) {
        const std::shared_ptr<BossWorm> h = head.lock();
        // Once the head is dead each segment slows by 5 ticks a frame whenever it comes round to
        // the start of its cycle, and stops at 20. From 5 it goes through 10 and 15 and then rests
        // on frame 0.
        if (h && h->dead && animTick == 0 && animFrame == 0) {
            animTicksPerFrame = static_cast<std::uint16_t>(animTicksPerFrame + 5);
            if (animTicksPerFrame >= 20)
                animPaused = true;
        }
    } else if (!dead) {
        switch (state) {
        case RETURN_TO_PATH:
            // In this state the mouth works on any contact with solid tiles, while in
            // MOVE_TO_TARGET the centre must be inside one. Otherwise it is reset to frame 0.
            animPaused = !touchesSolid();
            if (animPaused)
                animFrame = 0;
            break;
        case MOVE_TO_TARGET:
            animPaused = !centreTileSolid();
            if (animPaused)
                animFrame = 0;
            break;
        case SPIT_ACID:
            // Plays on until the cycle comes back to frame 0 and then holds there.
            animPaused = animFrame == 0;
            break;
        case DYING:
            animPaused = true;
            animFrame = 1;
            break;
        case SCREAM:
            animPaused = true;
            // Frame 1 is held while the timer is below half; in that part a particle also appears
            // at every 15th count, and updateSprite() shakes the picture.
            animFrame = screamTimer < SCREAM_STEPS / 2 ? 1 : 0;
            if (screamTimer < SCREAM_STEPS / 2 && screamTimer % 15 == 0 && level != nullptr)
                level->addParticle(getCenterX(), getCenterY(), 1, 0, false);
            break;
        case LUNGE:
            animPaused = true;
            // Frame 1 while nobody is held, frame 0 as soon as a player is caught.
            animFrame = grabbedPlayer.expired() ? 1 : 0;
            break;
        default:
            animPaused = false;
            break;
        }
        // Comes after the switch so that freezing overrides whatever the state decided.
        if (frozen)
            animPaused = true;
    }
    if (animPaused)
        return;
    if (++animTick < animTicksPerFrame)
        return;
    animTick = 0;
    // A cycle that does not loop stays on its last frame, which is frame 0 when it runs in
    // reverse.
    if (!animLoop && (animReverse ? animFrame == 0 : animFrame + 1 >= animFrameCount))
        return;
    // Wraps at both ends: with 4 frames, reverse goes from 0 to 3 and forward from 3 to 0.
    if (animReverse)
        animFrame = animFrame == 0 ? static_cast<std::uint8_t>(animFrameCount - 1) : animFrame - 1;
    else
        animFrame = animFrame + 1 >= animFrameCount ? 0 : animFrame + 1;
}

// Turns a heading into a frame of the sheet: c picks one of 8 horizontal steps, m one of 7
// vertical ones. The block is c, plus 8 for the lower half, and m % 4 picks the run of frames
// inside it. With 4 frames, a heading of (1, 0) gives m = 4 and c = 7, so frame 2 is 2 + 15 x 16 +
// 0 = 242.
int BossWorm::frameFor(sf::Vector2f heading, int frame, int frameCount)
{
    // A heading slightly longer than 1 would otherwise round into a neighbouring block or off the
    // sheet.
    const float dx = std::clamp(heading.x, -1.f, 1.f);
    const float dy = std::clamp(heading.y, -1.f, 1.f);
    const int m = static_cast<int>(std::lround(dy * 3.f + 4.f));
    const int c = static_cast<int>(std::lround((dx + 1.f) * 3.5f));
    return frame + (c + (m / 4) * 8) * 16 + frameCount * (m % 4);
}

void BossWorm::updateSprite()
{
    if (currentSprite == nullptr)
        return;
    shake = sf::Vector2f(0.f, 0.f);
    // A new random offset of up to one pixel each step; it moves only the picture, not the body.
    if (!dead && (state == DYING || (state == SCREAM && screamTimer < SCREAM_STEPS / 2)))
        shake = sf::Vector2f(randomFloatInRange(-1.f, 1.f), randomFloatInRange(-1.f, 1.f));
    const int frames = currentSprite->getFrameCount();
    // Held within the sheet's real count, which may be smaller than the formula expects. An empty
    // sheet gets no frame at all.
    if (frames > 0)
        currentSprite->setFrame(std::clamp(frameFor(spriteDirection, animFrame, animFrameCount), 0, frames - 1));
    // The frame is chosen by hand from heading and animation, so the sprite must not run on by
    // itself.
    currentSprite->setPaused(true);
    currentSprite->setColor(tint[0], tint[1], tint[2]);
    currentSprite->setAlpha(static_cast<std::uint8_t>(std::clamp(brightness, 0.f, 1.f) * 255.f));
    currentSprite->setPosition(getCenterX() - FRAME_SIZE / 2.f + shake.x, getCenterY() - FRAME_SIZE / 2.f + shake.y);
}

void BossWorm::draw(sf::RenderTarget& target)
{
    if (currentSprite != nullptr)
        currentSprite->draw(target);
}

void BossWorm::drawEditorInfo(sf::RenderTarget& target)
{
    Unit::drawEditorInfo(target);
    sf::RectangleShape dot(sf::Vector2f(1.f, 1.f));
    for (std::size_t i = 0; i < trail.size(); ++i) {
        // Alternating colours make the spacing of the trail's points visible.
        dot.setFillColor(i % 2 == 0 ? sf::Color(255, 200, 0) : sf::Color(0, 200, 255));
        dot.setPosition(trail[i]);
        target.draw(dot);
    }
    sf::CircleShape mark(4.f);
    mark.setOrigin(4.f, 4.f);
    mark.setPosition(getCenter());
    mark.setFillColor(sf::Color::Transparent);
    mark.setOutlineThickness(1.f);
    // Red for a loose object, green for one still in the chain.
    mark.setOutlineColor(detached ? sf::Color::Red : sf::Color::Green);
    target.draw(mark);
    dot.setFillColor(sf::Color::White);
    for (const sf::Vector2f& point : patrolPath) {
        dot.setPosition(point);
        target.draw(dot);
    }
    if (state == PATROL && !patrolPath.empty()) {
        // The index is kept inside the path, so a drawn point exists even if the path has become
        // shorter than the index.
        const std::size_t index = static_cast<std::size_t>(
            std::clamp<int>(nextPatrolPathIndex, 0, static_cast<int>(patrolPath.size()) - 1));
        sf::CircleShape current(3.f);
        current.setOrigin(3.f, 3.f);
        current.setPosition(patrolPath[index]);
        current.setFillColor(sf::Color::Yellow);
        target.draw(current);
        // After the last point comes the first again, as the patrol is drawn as a closed round.
        const sf::Vector2f next = patrolPath[(index + 1) % patrolPath.size()];
        const sf::Vertex line[]
            = { sf::Vertex(patrolPath[index], sf::Color::Yellow), sf::Vertex(next, sf::Color::Yellow) };
        target.draw(line, 2, sf::Lines);
    }
}

std::string BossWorm::describeState() const
{
    // Read by the number of the state, so the order must follow the state enumeration and a new
    // state needs its name here.
    static const char* const NAMES[STATE_COUNT] = { "none", "seeking ground", "returning to path", "patrolling",
        "following path", "moving to target", "spitting acid", "dying", "diving", "screaming", "lunging" };
    std::ostringstream text;
    if (!isHead) {
        text << (detached ? "loose segment" : "segment");
        return text.str();
    }
    // A number outside the table reads as "none" instead of reaching past its end.
    text << (dead ? "dead" : NAMES[state < STATE_COUNT ? state : 0]);
    if (activated)
        text << " engaged";
    return text.str();
}

// ---- Collisions ----

bool BossWorm::ignoresCollisionWith(const std::shared_ptr<Entity>& other)
{
    if (!other)
        return false;
    // Objects of a worm pass through one another; the chain starts with all of them on one spot
    // and would push itself apart otherwise.
    return other->type == EntityType::BOSS_WORM || other->type == EntityType::SHOP_KEEPER
        || other->type == EntityType::BOULDER || other->type == EntityType::SHRINE;
}

// Any living part of the worm can hurt by touch, but only while the head is in its dive and has
// already broken the surface.
void BossWorm::doCollision(const std::shared_ptr<Entity>& other)
{
    const std::shared_ptr<BossWorm> h = head.lock();
    if (!other || !h || hp <= 0.f || h->state != DIVE || !h->diveSurfaced)
        return;
    if (!other->isUnit || other->team == team || other->team == 2 || !creature::dealsHitsTo(*this, *other))
        return;
    // The cooldowns are kept on the head, so a victim touched by several segments at once is hit
    // once, not once per segment.
    if (h->hitCooldowns.count(other) != 0)
        return;
    h->hitCooldowns[other] = creature::CONTACT_COOLDOWN;
    DamageInfo info(contactDamage + randomIntInRange(-1, 1), static_cast<int>(DamageType::PHYSICAL), false,
        shared_from_this(), nullptr);
    // The cast to Unit holds because isUnit was tested above.
    creature::landHit(*this, static_cast<Unit&>(*other), info);
}
