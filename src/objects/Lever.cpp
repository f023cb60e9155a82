/*
 * Turns hits into a two-position switch and feeds that position to other entities. A hit goes
 * through hurt, which decides whether it counts, to toggle, which changes position, frame and
 * cooldown and, in hard mode, also the label and the dimmed flags around the level. The step
 * method then copies the position into the linked triggers, so they follow the lever without being
 * told of a flip. A received state that differs also goes through toggle, so a copy repeats the
 * effects of the flip.
 */
#include "objects/Lever.h"

#include "base/Log.h"
#include "base/Random.h"
#include "entity/DamageInfo.h"
#include "level/Level.h"
#include "level/Trigger.h"
#include "objects/Caravan.h"
#include "objects/Doodad.h"
#include "objects/Firefly.h"
#include "objects/HoverText.h"
#include "resources/gfx/ParticleSystem.h"

namespace {

constexpr std::uint32_t PARTICLE_CAPACITY = 128;
constexpr std::uint8_t NO_PLAYER = 4;

} // namespace

Lever::Lever(float x, float y, std::int32_t mode_)
    : Unit(x, EntityType::LEVER, y, 16.f, 16.f)
    , particles(std::make_unique<ParticleSystem>(PARTICLE_CAPACITY, nullptr))
    , mode(mode_ >= LEVER_TOGGLE && mode_ <= LEVER_HARD_MODE ? mode_ : LEVER_TOGGLE)
{
    depth = 1;
    alwaysLit = true;
    // Creatures never go for a lever.
    targetable = false;
}

// Defined here, where ParticleSystem is a complete type: the header only declares it, and
// unique_ptr needs the full type to delete it.
Lever::~Lever() = default;

void Lever::setLevel(Level* newLevel)
{
    // Built anew because the system takes its level at construction, and the one from the
    // constructor had none.
    particles = std::make_unique<ParticleSystem>(PARTICLE_CAPACITY, newLevel);
    Unit::setLevel(newLevel);
    if (level == nullptr) {
        label.reset();
        linkedEntities.clear();
        return;
    }
    // weak_from_this is empty until a shared_ptr owns the lever, so the constructor could not pass
    // a working pointer here.
    sprite = Sprite("doodads/skull_switch.png", 32, 32, 2, 1, 0.f, 0.f, false, false, weak_from_this());
    sprite.setPaused(true);
    sprite.setOrigin(0.f, 0.f);
    if (mode == LEVER_HARD_MODE) {
        // Takes over the level's setting directly instead of calling toggle, so entering a level
        // causes no shake, sound or cooldown.
        if (level->isHardMode()) {
            on = true;
            sprite.setFrame(1);
        }
        updateHardModeLabel();
        applyHardMode();
    }
}

bool Lever::toggle()
{
    if (level == nullptr)
        return false;
    const bool next = !on;
    // Refused before anything changes: a one-way lever that is on gets next = false here and keeps
    // its position, frame and cooldown.
    if (!next && mode == LEVER_ONE_WAY)
        return false;
    on = next;
    sprite.setFrame(on ? 1 : 0);
    cooldown = FLIP_COOLDOWN;
    if (mode == LEVER_HARD_MODE) {
        level->shakeMagnitude = 3.f;
        level->shakeTime = 8.f;
        // A replicated sound: every peer hears it once (a client's level adds none).
        level->playSound(getCenter(), NO_PLAYER, "enemy/act3/skeleton_bone_rattle.wav");
        updateHardModeLabel();
        applyHardMode();
    }
    return true;
}

int Lever::hurt(DamageInfo& info)
{
    // Hits without an instigator, or from something other than a player, pass this test, as does
    // player index 0.
    if (mode == LEVER_HARD_MODE && isServerSide && info.instigator && info.instigator->type == EntityType::PLAYER
        && info.instigator->getPlayerIndex() != 0)
        return 0;
    if (cooldown > 0)
        return 0;
    // The result is ignored: a hit on a one-way lever that is already on moves nothing but still
    // returns 1.
    toggle();
    return 1;
}

void Lever::doCollision(const std::shared_ptr<Entity>& other)
{
    if (other && other->type == EntityType::PLAYER)
        touchedByPlayer = true;
}

void Lever::step()
{
    if (cooldown > 0)
        --cooldown;
    // The offset is taken from the lever's corner: a lever at (100, 200) has its sprite placed at
    // (89, 184).
    sprite.setPosition(x - 11.f, y - 16.f);
    if (mode == LEVER_HARD_MODE && level != nullptr) {
        if (on) {
            Level::RevealEvent reveal;
            reveal.kind = Level::RevealEvent::DISC;
            reveal.px = getCenterX();
            reveal.py = getCenterY();
            reveal.radius = 3.f;
            level->revealEvents.push_back(reveal);
            if (randomCanonical() < 0.1f)
                particles->add(x - 5.f, y + height - 8.f, randomInt() % 2 == 0 ? 29 : 5, 0, false);
        }
        const std::uint8_t shade = on ? 255 : 200;
        sprite.setColor(shade, shade, shade);
        sprite.setAlpha(255);
        // Contact sets the timer back to 10 on each step, so the label starts to run out only once
        // the player has left.
        if (touchedByPlayer && label) {
            label->showTimer = 10;
            label->visibleSteps = 0;
        }
    }
    particles->step();
    // Written every step, not just on a flip, so a trigger linked while the lever is already on
    // still gets the value. Expired links and entities of other types are passed over.
    for (const std::weak_ptr<Entity>& link : linkedEntities)
        if (const std::shared_ptr<Entity> linked = link.lock(); linked && linked->type == EntityType::TRIGGER)
            if (auto* trigger = dynamic_cast<Trigger*>(linked.get()))
                trigger->inputValue = on;
    // Cleared last, after the label test; a new contact has to be reported before the next step to
    // keep the label shown.
    touchedByPlayer = false;
}

void Lever::updateHardModeLabel()
{
    // The authority's label reaches the clients as a replicated text; a client makes none of its own.
    if (mode != LEVER_HARD_MODE || level == nullptr || isClientSide)
        return;
    // A flip replaces the label with a new entity instead of editing its text, so the old one must
    // be retired or both would stay.
    if (label)
        label->dead = true;
    // A lever at (100, 200) gets its label at (108, 226). The leading "#" turns the highlight on
    // for the hard-mode text; the normal text has none and is drawn subtle.
    auto text
        = std::make_shared<HoverText>(x + width / 2.f, y + height + 10.f, 1.f, 1.f, on ? "#Hard Mode" : "Normal Mode");
    text->subtle = !on;
    text->centred = true;
    std::shared_ptr<Entity> entity = text;
    level->addEntity(entity);
    label = text;
}

void Lever::applyHardMode()
{
    if (mode != LEVER_HARD_MODE || level == nullptr || level->getEntities() == nullptr)
        return;
    // The flag is written in both directions, so switching off undoes what switching on did. Only
    // entities in the list at this moment are reached.
    for (const std::shared_ptr<Entity>& entity : *level->getEntities()) {
        if (!entity)
            continue;
        if (entity->type == EntityType::FIREFLY) {
            if (auto* firefly = dynamic_cast<Firefly*>(entity.get()))
                firefly->dimmed = on;
        } else if (entity->type == EntityType::CARAVAN) {
            if (auto* caravan = dynamic_cast<Caravan*>(entity.get()))
                caravan->dimmed = on;
        } else if (entity->type == EntityType::DOODAD) {
            if (auto* doodad = dynamic_cast<Doodad*>(entity.get());
                doodad != nullptr && doodad->doodadType == Doodad::DOODAD_TORCH)
                doodad->dimmed = on;
        }
    }
}

// Appends to linkedEntities, which setLevel empties when the lever leaves its level. A uid listed
// twice gives two links, and step then just writes the same value twice.
void Lever::processEditorLinks(const std::map<std::string, std::shared_ptr<Entity>>& entitiesByUid)
{
    for (const std::string& uid : links) {
        const auto found = entitiesByUid.find(uid);
        if (found != entitiesByUid.end() && found->second)
            linkedEntities.push_back(found->second);
        else
            LOG(L_ERROR) << "Lever::processEditorLinks " << this->uid << ": Invalid link to: " << uid;
    }
}

EntityState& Lever::getEntityState()
{
    // The unit part comes first, so the lever's own values are the ones left in flags and flags2.
    Unit::getEntityState();
    entityState.flags = on ? 1u : 0u;
    entityState.flags2 = static_cast<std::uint32_t>(mode);
    return entityState;
}

void Lever::setEntityState(const EntityState& state)
{
    const std::uint32_t received = state.flags2;
    // The mode must be in place before the flip below, since toggle branches on it. An unknown
    // value such as 7 becomes a plain toggle.
    mode = received <= static_cast<std::uint32_t>(LEVER_HARD_MODE) ? static_cast<std::int32_t>(received) : LEVER_TOGGLE;
    if ((state.flags != 0) != on) {
        // The copy follows even where its own one-way rule would refuse.
        const std::int32_t kept = mode;
        // toggle would refuse to switch a one-way lever off, so the mode is swapped for the length
        // of the call and then put back.
        if (mode == LEVER_ONE_WAY)
            mode = LEVER_TOGGLE;
        toggle();
        mode = kept;
    }
    Unit::setEntityState(state);
}

void Lever::draw(sf::RenderTarget& target)
{
    sprite.draw(target);
    particles->draw(target);
}
