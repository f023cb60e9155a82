/*
 * Drives a caged fairy from its first state to its release. The authority's step and a client's
 * interpolate share stepCage, which runs the timers, calls for help, carries or drops the cage,
 * drags the bubble along and ends in updateSprite. hurt starts the shaking and, on the authority
 * alone, puts the Fairy into the level once the hit points are gone. The carrier link decides
 * between riding and falling, and a client's copy rebuilds it from the network id in the
 * replicated state.
 */
#include "objects/FairyCage.h"

#include "base/Log.h"
#include "base/Random.h"
#include "level/Level.h"
#include "monsters/CreatureKit.h"
#include "objects/Fairy.h"
#include "objects/SpeechBubble.h"

#include <algorithm>
#include <string>

namespace {

// Where a golem and a juggernaut hold the cage, from their centre, when they face right.
constexpr float BACK_OFFSET_X = -10.f;
constexpr float GOLEM_OFFSET_Y = -19.f;
constexpr float JUGGERNAUT_OFFSET_Y = -22.f;
// The tilt of a carried cage, in degrees.
constexpr float CARRIED_TILT = 18.f;

std::uint32_t wordOf(std::int32_t value)
{
    return static_cast<std::uint32_t>(value);
}

std::int32_t valueOf(std::uint32_t word)
{
    return static_cast<std::int32_t>(word);
}

} // namespace

FairyCage::FairyCage(float x, float y, std::int32_t variant)
    : Unit(x, EntityType::FAIRY_CAGE, y, SIZE, SIZE)
    , variant(variant)
{
    hp = maxHp = 4.f;
    poisonResistance = 999;
    team = 1;
    currentSprite = &cagedSprite;
}

FairyCage::~FairyCage() = default;

void FairyCage::setLevel(Level* newLevel)
{
    Unit::setLevel(newLevel);
    SpeechBubble::retire(speechBubble);
    if (newLevel == nullptr)
        return;
    initSprites();
    speechBubble = SpeechBubble::addTo(*newLevel, x, y);
}

void FairyCage::initSprites()
{
    currentSprite = &cagedSprite;
    const char* folder = Fairy::folderOf(variant);
    if (folder == nullptr)
        return;
    // shared_from_this needs a shared_ptr that already owns the cage, so the sheets are loaded
    // from setLevel or the first state and not in the constructor.
    const std::weak_ptr<SpriteEntityInterface> owner = std::static_pointer_cast<Entity>(shared_from_this());
    cagedSprite = Sprite(std::string(folder) + "caged.png", 16, 16, -1, 8, 0.f, 0.f, true, false, owner);
    helpSprite = Sprite(std::string(folder) + "caged_help.png", 16, 16, -1, 8, 0.f, 0.f, true, false, owner);
    // The frame counts the game's art has, for when the sheets themselves are not at hand.
    creature::fitSheet(cagedSprite, 6);
    creature::fitSheet(helpSprite, 4);
}

bool FairyCage::attachTo(const std::shared_ptr<Entity>& entity)
{
    if (!entity || !entity->isMonster) {
        LOG(L_DEBUG) << "FairyCage::attachTo"
                     << ": only a monster carries a cage, not "
                     << (entity ? getEntityStringIdentifier(entity->type) : std::string("nothing"));
        return false;
    }
    // This is an owning link: it keeps the creature's object alive until stepCage finds it dead or
    // out of its level and lets go.
    carrier = entity;
    if (entity->type == EntityType::GOLEM) {
        carryOffsetX = BACK_OFFSET_X;
        carryOffsetY = GOLEM_OFFSET_Y;
    } else if (entity->type == EntityType::JUGGERNAUT) {
        carryOffsetX = BACK_OFFSET_X;
        carryOffsetY = JUGGERNAUT_OFFSET_Y;
    }
    return true;
}

void FairyCage::onDestroyed()
{
    if (speechBubble)
        speechBubble->showIcon(ICON_HIDDEN, 0);
}

// ---- Steps ----

void FairyCage::step()
{
    stepCage();
    Unit::step();
}

void FairyCage::interpolate()
{
    stepCage();
}

void FairyCage::stepCage()
{
    ++stepCounter;
    // The search runs on one step in twenty. Each sighting refills helpTimer to 360, so the call
    // goes on for about that long after the last player has left.
    if (stepCounter % 20 == 0 && findNearestVisiblePlayer()) {
        helpTimer = HELP_STEPS;
        if (speechBubble)
            speechBubble->showIcon(ICON_DISTRESS, HELP_ICON_STEPS);
    }
    if (shakeTimer > 0)
        --shakeTimer;
    if (helpTimer > 0)
        --helpTimer;

    if (!carrier) {
        // Switches on again what riding turned off. A cage that has lost its carrier gets here one
        // step after the link was dropped.
        collidesWithEntities = true;
        collidesWithTiles = true;
        vy += getGravity();
        vx *= 0.7f;
        x += vx;
        y += vy;
    } else if (carrier->dead || carrier->level == nullptr) {
        // Dropped where it is; it falls from the next step on.
        carrier.reset();
    } else {
        collidesWithEntities = false;
        collidesWithTiles = false;
        // The carrier is held as a plain Entity, so isUnit must be tested before the cast; one
        // that is no unit counts as facing right.
        const bool carrierFacesLeft = carrier->isUnit && static_cast<const Unit&>(*carrier).facingLeft;
        const float offsetX = carrierFacesLeft ? -carryOffsetX : carryOffsetX;
        // The offset runs from centre to centre and is mirrored for a carrier facing left. On a
        // golem centred at 100, 50 and facing left, the cage gets x = 100 + 10 - 8 = 102 and y =
        // 50 - 19 - 8 = 23.
        x = carrier->getCenterX() + offsetX - width / 2.f;
        y = carrier->getCenterY() + carryOffsetY - height / 2.f;
    }

    if (speechBubble) {
        speechBubble->x = getCenterX() - 12.f;
        speechBubble->y = y - 25.f;
    }
    updateSprite();
}

int FairyCage::hurt(DamageInfo& info)
{
    const int result = Unit::hurt(info);
    if (result != 1)
        return result;
    if (hp <= 0.f) {
        if (speechBubble)
            speechBubble->dead = true;
        // A client must not create the fairy itself. She is centred across the cage and shares its
        // top edge: a cage at x 100 has its centre at 108, which puts her at 104.5.
        if (level != nullptr && !isClientSide && !level->isClientSide) {
            std::shared_ptr<Entity> fairy = std::make_shared<Fairy>(getCenterX() - Fairy::WIDTH / 2.f, y, variant);
            level->addEntity(fairy);
        }
    }
    shakeTimer = SHAKE_STEPS;
    return result;
}

// ---- Replicated state ----

EntityState& FairyCage::getEntityState()
{
    EntityState& out = Unit::getEntityState();
    // Variant 2 is sent as 4. A variant out of range is sent as 0, which a copy waiting for its
    // first state refuses.
    out.flags = variant >= 0 && variant < Fairy::VARIANT_COUNT ? 1u << static_cast<std::uint32_t>(variant) : 0u;
    out.flags2 = wordOf(helpTimer);
    out.flags3 = wordOf(shakeTimer);
    out.flags4 = wordOf(carrier ? carrier->netId : -1);
    return out;
}

void FairyCage::setEntityState(const EntityState& state)
{
    if (awaitingFirstState) {
        // Returning here leaves awaitingFirstState set and the base state untouched, so the next
        // state is tried as a first one again.
        if (!Fairy::readFirstVariant(state.flags & 0xFu, variant, "FairyCage::setEntityState"))
            return;
        awaitingFirstState = false;
        if (level != nullptr)
            initSprites();
    }
    Unit::setEntityState(state);
    helpTimer = std::clamp(valueOf(state.flags2), 0, HELP_STEPS);
    shakeTimer = std::clamp(valueOf(state.flags3), 0, SHAKE_STEPS);

    const std::int32_t carrierId = valueOf(state.flags4);
    if (carrierId == -1) {
        carrier.reset();
    } else if (!carrier && level != nullptr) {
        // An id that is not found leaves the link empty, and the next state looks it up again. A
        // carrier already held stays until -1 arrives.
        const std::shared_ptr<Entity> found = level->getEntityByNetId(carrierId);
        if (found && !found->isUnit) {
            LOG(L_ERROR) << "FairyCage::setEntityState"
                         << ": refused carrier netId " << carrierId << ", which is no unit but a "
                         << getEntityStringIdentifier(found->type);
        } else if (found) {
            attachTo(found);
        }
    }
}

// ---- Drawing ----

void FairyCage::updateSprite()
{
    if (currentSprite == nullptr)
        currentSprite = &cagedSprite;
    float px = getCenterX();
    float py = getCenterY();
    float rotation = 0.f;
    if (shakeTimer >= 1)
        px += static_cast<float>(randomInt() % 3 - 1);

    if (currentSprite == &helpSprite) {
        // The pictures change over only on matching frames: caged gives way to help on its turn
        // frame, and help gives way to caged on frame 1 or 3. Until such a frame comes, the help
        // picture plays on although the timer is at 0.
        if (helpTimer <= 0) {
            // The call ends on the frames where the cage stands upright again.
            cagedSprite.setFrame(CAGED_TURN_FRAME);
            if (helpSprite.getFrame() == 1 || helpSprite.getFrame() == 3)
                currentSprite = &cagedSprite;
        } else if (helpSprite.getFrame() == 0 || helpSprite.getFrame() == 2) {
            const int ticks = std::max(helpSprite.getTicksPerFrame(), 1);
            // g falls from 1 towards 0 during the frame. With 8 ticks per frame, tick 0 lifts the
            // cage 1 pixel and tilts it 10 degrees, tick 4 half as much; frames 0 and 2 lean to
            // opposite sides. The lower bound of 1 on ticks prevents a division by zero.
            const float g = 1.f - static_cast<float>(helpSprite.getTick()) / static_cast<float>(ticks);
            const float side = helpSprite.getFrame() == 0 ? 1.f : -1.f;
            py -= g;
            rotation = side * g * 10.f;
            px += side * g * 0.5f;
        }
    } else if (helpTimer > 0 && cagedSprite.getFrame() == CAGED_TURN_FRAME) {
        currentSprite = &helpSprite;
    }

    // The riding tilt replaces the swing of the call, while the call's small shifts in position
    // remain.
    if (carrier && carrier->isUnit)
        rotation = static_cast<const Unit&>(*carrier).facingLeft ? CARRIED_TILT : -CARRIED_TILT;

    currentSprite->setRotation(rotation);
    currentSprite->setColor(255, 255, 255);
    currentSprite->setAlpha(255);
    currentSprite->setPosition(px, py);
    currentSprite->animate();
}

void FairyCage::draw(sf::RenderTarget& target)
{
    if (currentSprite != nullptr)
        currentSprite->draw(target);
}
