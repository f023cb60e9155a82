// The shrine's set-up, step skeleton, replicated state, drawing and collisions.
#include "objects/Shrine.h"

#include "base/Log.h"
#include "base/Translation.h"
#include "combat/CombatText.h"
#include "items/Item.h"
#include "level/EntityLocation.h"
#include "level/Level.h"
#include "net/events/NetEvent.h"
#include "net/events/ParticleNetEvent.h"
#include "objects/HoverText.h"
#include "player/Player.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/RenderTarget.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <mutex>

namespace {

// One past the last of the four player slots (0 to 3), so a global sound event made with it names
// no single slot.
constexpr std::uint8_t NO_PLAYER = 4;
// Stands in for the level's gravity while the shrine has no level, both in the fall in step and in
// the fall test in doCollision.
constexpr float DEFAULT_GRAVITY = 0.16f;
constexpr std::int32_t TITLE_DELAY = 60;

// One sprite of a god: sheet, frame size, frames, ticks per frame, looping. Frame counts are fixed here rather
// than read from the sheet, so a rite takes the same number of steps on every peer, whether or not the peer
// has loaded the pictures.
struct GodSprite {
    const char* file;
    int width;
    int height;
    int frames;
    int ticks;
    bool loop;
};

// A god as its statue shows it: the title above it, the editor's name, the statue's body and its sprites.
struct GodLook {
    const char* title;
    const char* name;
    float bodyWidth;
    float bodyHeight;
    // The order is a contract: draw, stepLight and the three rewind tables address these sheets by
    // index, so a sheet may only be inserted or moved together with them.
    std::vector<GodSprite> sprites;
};

// The rows follow the GodType values 0 to 5, because callers index the table with a piety slot. It
// is built on the first call and lives until the program ends, so pointers and references into it
// stay valid.
const std::array<GodLook, 6>& gods()
{
    static const std::array<GodLook, 6> table { {
        { "The Deranged", "GOD_CHAOS", 22.f, 13.f,
            { { "shrines/god_chaos.png", 48, 48, 4, 5, false }, { "shrines/god_chaos_gift.png", 48, 48, 8, 4, false },
                { "shrines/god_chaos_happy.png", 48, 48, 14, 4, false } } },
        { "The Bloody", "GOD_BLOOD", 16.f, 20.f,
            { { "shrines/god_blood.png", 64, 64, 4, -1, false },
                { "shrines/god_blood_doors_opening.png", 64, 64, 10, 5, false },
                { "shrines/god_blood_happy.png", 32, 96, 13, 5, false } } },
        { "The Light", "GOD_LIGHT", 16.f, 10.f,
            { { "shrines/god_light.png", 48, 48, 6, 5, true }, { "shrines/god_light_happy.png", 48, 48, 8, 3, false } } },
        { "The Smith", "GOD_EQUIP", 22.f, 10.f,
            { { "shrines/god_equipment.png", 48, 48, 4, 5, false },
                { "shrines/god_equipment_heating_up.png", 48, 48, 8, 2, false },
                { "shrines/god_equipment_striking.png", 48, 48, 12, 3, false },
                { "shrines/god_equipment_unhappy.png", 48, 48, 6, 3, false } } },
        { "The Shackled", "GOD_CURSE", 16.f, 9.f,
            { { "shrines/god_curse.png", 48, 48, 4, 0, false },
                { "shrines/god_curse_happy_back.png", 48, 48, 12, 5, false },
                { "shrines/god_curse_happy_front.png", 48, 48, 12, 5, false },
                { "shrines/god_curse_unhappy_back.png", 48, 48, 8, 5, false },
                { "shrines/god_curse_unhappy_front.png", 48, 48, 8, 5, false } } },
        { "The Scholar", "GOD_SPELL", 22.f, 13.f,
            { { "shrines/god_spell.png", 48, 48, 4, 5, false }, { "shrines/god_spell_gift.png", 48, 48, 6, 4, false },
                { "shrines/god_spell_happy.png", 48, 48, 14, 4, false },
                { "shrines/god_spell_unhappy.png", 48, 48, 6, 4, false } } },
    } };
    return table;
}

// Draws an item that the shrine hides (it is not drawn by itself while it sits inside the statue).
void drawHiddenItem(Item& item, sf::RenderTarget& target)
{
    item.hidden = false;
    item.draw(target);
    // Set to true whatever it was before the call, so pass only items that are meant to stay
    // hidden.
    item.hidden = true;
}

} // namespace

// Sprites, body size and title are not made here: the sprites need weak_from_this, which is still
// empty during construction. setLevel does that set-up through setShrineType; until then there is
// no current sprite and draw shows nothing.
Shrine::Shrine(float x, float y, std::int32_t godType)
    : Unit(x, EntityType::SHRINE, y, 16.f, 10.f)
    , shrineType(godType)
{
    hp = maxHp = 150.f;
    armor = 3;
    fireResistance = coldResistance = electricResistance = poisonResistance = 4;
    team = 1;
    mass = 0.f;
    depth = -1;
    alwaysLit = true;
    removeWhenDead = true;
    targetable = false;
    inanimate = true;
    noBop = true;
}

// Defined here because the header only forward-declares Sprite, and destroying the unique_ptr list
// needs the complete type.
Shrine::~Shrine() = default;

const char* Shrine::godTitle(std::int32_t god)
{
    const int slot = pietySlot(god);
    return slot < 0 ? "" : gods()[static_cast<std::size_t>(slot)].title;
}

const char* Shrine::godName(std::int32_t god)
{
    // These two values have no piety slot and would otherwise come back as an empty string, like a
    // number outside the enum.
    if (god == NUM_GODS)
        return "NUM_GODS";
    if (god == GOD_UNKNOWN)
        return "GOD_UNKNOWN";
    const int slot = pietySlot(god);
    return slot < 0 ? "" : gods()[static_cast<std::size_t>(slot)].name;
}

int Shrine::pietySlot(std::int32_t god)
{
    return god >= 0 && god < NUM_GODS ? static_cast<int>(god) : -1;
}

namespace {

// The engine's run state by level. Levels of two engines (a host's server and its own client) live side by side
// on two threads, hence the lock; an engine forgets its levels when its run ends.
std::mutex runStatesLock;
// The level pointer is only a key and is never followed here. Hold runStatesLock while using the
// returned map.
std::map<const Level*, Shrine::RunState>& runStates()
{
    static std::map<const Level*, Shrine::RunState> states;
    return states;
}
// The Scholar's recent book skills of each run (by the run's piety list); they end with the run.
std::map<const std::vector<std::int32_t>*, std::vector<std::int32_t>>& recentBookSkills()
{
    // Map nodes do not move when others are added, so a pointer to one of these lists stays good
    // until unbindRunState erases its entry. Hold runStatesLock while using the map itself.
    static std::map<const std::vector<std::int32_t>*, std::vector<std::int32_t>> lists;
    return lists;
}

} // namespace

// Keeps a copy of the pointers, not of the lists, so the lists must outlive the binding. Binding
// the same level again replaces its entry.
void Shrine::bindRunState(const Level* level, const RunState& state)
{
    const std::lock_guard<std::mutex> guard(runStatesLock);
    RunState bound = state;
    // An engine that brings no skill list gets one keyed by its piety list. Two levels bound with
    // the same pieties therefore share one list, and the Scholar's memory carries over from level
    // to level.
    if (bound.recentSpellBookSkills == nullptr && bound.pieties != nullptr)
        bound.recentSpellBookSkills = &recentBookSkills()[bound.pieties];
    runStates()[level] = bound;
}

void Shrine::unbindRunState(const std::vector<std::int32_t>* pieties)
{
    const std::lock_guard<std::mutex> guard(runStatesLock);
    // Levels are matched by the address of the piety list. The bindings go before the skill list
    // is erased, all under one lock, so no lookup can return a pointer to an erased list.
    std::erase_if(runStates(), [&](const auto& entry) { return entry.second.pieties == pieties; });
    recentBookSkills().erase(pieties);
}

Shrine::RunState Shrine::runStateOf(const Level* level)
{
    const std::lock_guard<std::mutex> guard(runStatesLock);
    const auto found = runStates().find(level);
    // Returns a copy, so callers work on the pointers without holding the lock. An unbound or null
    // level normally gives a state whose pointers are all null.
    return found != runStates().end() ? found->second : RunState();
}

bool Shrine::hasRunState() const
{
    const RunState state = runStateOf(level);
    return level != nullptr && state.pieties != nullptr && state.pieties->size() >= NUM_GODS;
}

// The result points into the run's own vector: writing through it changes the piety for the whole
// run. Fetch it anew when needed, since resizing the list would leave it dangling, and check for
// null.
std::int32_t* Shrine::piety(std::int32_t god) const
{
    const int slot = pietySlot(god);
    const RunState state = runStateOf(level);
    if (slot < 0 || level == nullptr || state.pieties == nullptr || static_cast<std::size_t>(slot) >= state.pieties->size())
        return nullptr;
    return &(*state.pieties)[static_cast<std::size_t>(slot)];
}

std::vector<std::int32_t>* Shrine::offeredTypes(std::int32_t god) const
{
    const int slot = pietySlot(god);
    const RunState state = runStateOf(level);
    if (slot < 0 || level == nullptr || state.offeredItemTypes == nullptr
        || static_cast<std::size_t>(slot) >= state.offeredItemTypes->size())
        return nullptr;
    return &(*state.offeredItemTypes)[static_cast<std::size_t>(slot)];
}

// For units other than players this does nothing, and isDrawnByHolder then answers false, so draw
// leaves them to the world.
void Shrine::setDrawnByHolder(Unit& unit, bool drawn)
{
    if (unit.type == EntityType::PLAYER)
        if (auto* player = dynamic_cast<Player*>(&unit))
            player->hidden = drawn;
}

bool Shrine::isDrawnByHolder(const Unit& unit)
{
    const auto* player = unit.type == EntityType::PLAYER ? dynamic_cast<const Player*>(&unit) : nullptr;
    return player != nullptr && player->hidden;
}

Sprite* Shrine::spriteAt(std::size_t index) const
{
    return index < sprites.size() ? sprites[index].get() : nullptr;
}

// Can run again on a finished shrine (setLevel, load and editorMod all call it), so it replaces
// the sprites, body and title instead of adding to them.
void Shrine::setShrineType(std::int32_t god)
{
    if (god == GOD_UNKNOWN)
        return;
    // Cleared before the list because it points into it; for a number that names no god it stays
    // null and draw shows nothing.
    currentSprite = nullptr;
    sprites.clear();
    shrineType = god;
    const int slot = pietySlot(god);
    if (slot < 0) {
        LOG(L_ERROR) << "Shrine::Shrine(...) - Unknown shrineType: " << god;
        return;
    }
    const GodLook& look = gods()[static_cast<std::size_t>(slot)];
    // Weak, so that the sprites do not keep alive the shrine that owns them.
    const std::weak_ptr<SpriteEntityInterface> owner = weak_from_this();
    // Keep the feet where they stand when the body changes size.
    const float bottom = y + height;
    // The centre is taken from the old width before it is overwritten. A 16 by 10 body at (100,
    // 200) has its centre at 108 and its bottom at 210; as the Deranged, 22 by 13, it moves to
    // (97, 197). Setting up the same god again leaves the place as it is.
    const float centreX = x + width / 2.f;
    width = look.bodyWidth;
    height = look.bodyHeight;
    x = centreX - width / 2.f;
    y = bottom - height;
    // The origin set below puts the picture's foot on the body's bottom. A 48 high frame on a 13
    // high body gets origin y 41.5, which leaves 6.5, half the body, below the centre.
    for (const GodSprite& made : look.sprites) {
        auto sprite = std::make_unique<Sprite>(made.file, made.width, made.height, made.frames, made.ticks, 0.f, 0.f,
            made.loop, false, owner);
        // Placed at the shrine's centre, the picture stands on the shrine's bottom edge.
        sprite->setOrigin(static_cast<float>(made.width) / 2.f, static_cast<float>(made.height) - height / 2.f);
        sprites.push_back(std::move(sprite));
    }
    // stepLight shows sheet 1 for as long as it is unfinished; without this a new Light statue
    // would play its happy animation at once.
    if (god == GOD_LIGHT)
        sprites[1]->setFinished(true);
    currentSprite = sprites.front().get();

    // The level shares ownership of the label, so dropping our pointer alone would not remove it;
    // it has to be marked dead first.
    if (titleText)
        titleText->dead = true;
    titleText.reset();
    // The title is each peer's own label: a server's level draws nothing, and a label made there would reach
    // the clients beside their own.
    if (level != nullptr && !level->isServerSide) {
        titleText = std::make_shared<HoverText>(getCenterX(), y + height, 0.1f, 0.1f, look.title);
        titleText->centred = true;
        titleText->subtle = true;
        std::shared_ptr<Entity> added = titleText;
        level->addEntity(added);
    }
}

// Undoes what holding a unit changes: the hidden flag, the collisions and, for a player, the
// locked controls. A null unit is ignored.
void Shrine::releaseUnit(const std::shared_ptr<Unit>& unit)
{
    if (!unit)
        return;
    setDrawnByHolder(*unit, false);
    unit->collidesWithEntities = true;
    if (unit->type == EntityType::PLAYER) {
        if (auto* player = dynamic_cast<Player*>(unit.get())) {
            player->controlsLocked = false;
            LOG(L_DEBUG) << "Shrine::setLevel"
                         << " Player movement restored.";
        }
    }
}

void Shrine::setLevel(Level* newLevel)
{
    // Comes first because setShrineType reads the level to decide whether to make a title.
    Unit::setLevel(newLevel);
    if (newLevel != nullptr) {
        setShrineType(shrineType);
    } else {
        // Leaving a level lets go of the title, the player and the noted items, so the shrine does
        // not keep them alive through its shared pointers.
        if (titleText)
            titleText->dead = true;
        titleText.reset();
        offeringPlayer.reset();
        itemsOnTop.clear();
    }
    // Runs on entering and on leaving a level, so a player held at the front of the offerings does
    // not stay hidden with locked controls when the shrine changes place.
    if (holdsPlayer && !offerings.empty() && offerings.front().unit
        && offerings.front().unit->type == EntityType::PLAYER) {
        releaseUnit(offerings.front().unit);
        holdsPlayer = false;
    }
}

void Shrine::step()
{
    if (dead)
        return;
    if (cooldown > 0)
        --cooldown;
    if (hurtFlash > 0)
        --hurtFlash;

    if (titleText) {
        // Counts steps of unbroken touch. The first touched step gives 1, so the title first shows
        // on the 61st in a row, and one step without a touch starts again from 0. Where no title
        // exists, as on a server's level, nothing is counted.
        touchTicks = playerTouching ? touchTicks + 1 : 0;
        if (touchTicks > TITLE_DELAY) {
            titleText->x = getCenterX();
            titleText->y = y + height + 12.f;
            titleText->show(0);
        }
    }

    switch (shrineType) {
    case GOD_CHAOS:
        stepChaos();
        break;
    case GOD_BLOOD:
        stepBlood();
        break;
    case GOD_LIGHT:
        stepLight();
        break;
    case GOD_EQUIP:
        stepSmith();
        break;
    case GOD_CURSE:
        stepCurse();
        break;
    case GOD_SPELL:
        stepScholar();
        break;
    default:
        break;
    }

    // The statue falls when its ground goes, never sideways and never up.
    if (vy < 0.f)
        vy = 0.f;
    // Horizontal speed is dropped each step, so a push cannot move the statue.
    vx = 0.f;
    vy += level != nullptr ? level->gravity : DEFAULT_GRAVITY;
    y += vy;
    // With a level height of 20 the shrine dies once its y passes 640.
    if (level != nullptr && y > static_cast<float>(level->height) * 32.f)
        dead = true;

    Unit::step();
    // A touch counts for one step only; doCollision has to report it again to keep the title's
    // count running.
    playerTouching = false;
}

// The happy sheet has priority until it is played out, then the idle sheet takes over. Only the
// sheet on show advances, so the idle one resumes where it stopped.
void Shrine::stepLight()
{
    Sprite* happy = spriteAt(1);
    Sprite* shown = happy != nullptr && !happy->isFinished() ? happy : spriteAt(0);
    if (shown != nullptr) {
        currentSprite = shown;
        shown->animate();
    }
}

EntityState& Shrine::getEntityState()
{
    entityState.x = x;
    entityState.y = y;
    // dx and dy carry no speed here: they hold the hurt flash and the god's number, and
    // setEntityState reads them back as such.
    entityState.dx = static_cast<float>(hurtFlash);
    entityState.dy = static_cast<float>(shrineType);
    std::uint32_t flags = 0;
    flags |= acceptPlaying ? 1u << 1 : 0u;
    flags |= rejectPlaying ? 1u << 2 : 0u;
    flags |= giftPlaying ? 1u << 3 : 0u;
    flags |= !offerings.empty() ? 1u << 4 : 0u;
    flags |= dead ? 1u << 5 : 0u;
    entityState.flags = flags;
    entityState.flags5 = slappedSlots;
    // flags2 has two meanings: the healed player's id for the Light, the front offering's id for
    // the other gods. Both ends must choose by shrineType.
    if (shrineType == GOD_LIGHT) {
        entityState.flags2 = static_cast<std::uint32_t>(healedPlayerNetId);
    } else if (!offerings.empty()) {
        // Only the front offering is sent; the rest of the queue stays with the sender. A judged
        // entry has neither item nor unit and travels as id -1.
        const ShrineOffering& front = offerings.front();
        std::int32_t id = -1;
        if (front.item)
            id = front.item->netId;
        else if (front.unit)
            id = front.unit->netId;
        entityState.flags2 = static_cast<std::uint32_t>(id);
        entityState.flags3 = static_cast<std::uint32_t>(front.age);
        entityState.flags4 = static_cast<std::uint32_t>(front.verdict);
    }
    return entityState;
}

// Order matters: the slapped slots are read before a death can start the wrath, and the god is
// learned before the animations, whose sheets depend on it. A refused place drops the whole state.
void Shrine::setEntityState(const EntityState& state)
{
    if (!acceptsReceivedPlace(state, "Shrine::setEntityState"))
        return;
    x = state.x;
    y = state.y;
    // The flash's steps travel as a float: held to 0 to 15 before they become a count.
    hurtFlash = static_cast<std::int32_t>(std::clamp(std::isfinite(state.dx) ? state.dx : 0.f, 0.f, 15.f));

    const bool deadNow = (state.flags & (1u << 5)) != 0;
    // Whom the wrath slapped, for the four player slots (read before the wrath runs here).
    slappedSlots = state.flags5 & 0xFu;
    if (deadNow) {
        collidesWithEntities = false;
        solid = false;
        // The wrath runs only on the change from alive to dead, so repeated dead states do not
        // repeat it. dead is set first because destroyEffect does nothing for a living shrine.
        if (!dead) {
            dead = true;
            destroyEffect();
        }
    }

    // A copy made from the network learns its god from its first state; a god from the wire outside the six
    // is refused (the copy stays without one).
    if (shrineType == GOD_UNKNOWN) {
        // The comparisons are made on the float, so NaN and infinity fail them and never reach the
        // conversion to an integer.
        const float god = state.dy;
        if (god >= 0.f && god < static_cast<float>(NUM_GODS))
            setShrineType(static_cast<std::int32_t>(god));
        else
            LOG(L_CLIENT) << "Shrine::setEntityState"
                          << ": refused god " << god;
    }

    const bool accept = (state.flags & (1u << 1)) != 0;
    const bool reject = (state.flags & (1u << 2)) != 0;
    const bool gift = (state.flags & (1u << 3)) != 0;
    // An animation is started only when its flag goes from clear to set. States arrive repeatedly
    // while it plays, and rewinding on each would hold it at its first frames.
    if (accept && !acceptPlaying)
        startAcceptAnimation();
    if (reject && !rejectPlaying)
        startRejectAnimation();
    if (gift && !giftPlaying)
        startGiftAnimation();
    // The sender's flags win in both directions: a clear flag also ends an animation that this
    // copy is still playing.
    acceptPlaying = accept;
    rejectPlaying = reject;
    giftPlaying = gift;

    const bool hasOffering = (state.flags & (1u << 4)) != 0;
    const auto id = static_cast<std::int32_t>(state.flags2);
    if (shrineType == GOD_LIGHT)
        healedPlayerNetId = id;
    // The Light's id names a player, not an offering, so it must not reach the lookup below. With
    // id -1 and the offering bit set, the front is a judged entry and the local list is kept as it
    // is.
    if (id < 0 || shrineType == GOD_LIGHT) {
        if (!hasOffering)
            offerings.clear();
        return;
    }
    if (!hasOffering) {
        offerings.clear();
        return;
    }
    // Rebuilt from the state with one entry at most. If the entity is not known here, the list
    // stays empty until a later state finds it.
    offerings.clear();
    const std::shared_ptr<Entity> found = level != nullptr ? level->getEntityByNetId(id) : nullptr;
    ShrineOffering offering;
    offering.age = static_cast<std::int32_t>(state.flags3);
    offering.verdict = static_cast<std::int32_t>(state.flags4);
    if (found && found->type == EntityType::ITEM) {
        offering.item = std::dynamic_pointer_cast<Item>(found);
        if (offering.item)
            offerings.push_back(offering);
    } else if (found && found->isUnit) {
        offering.unit = std::dynamic_pointer_cast<Unit>(found);
        if (offering.unit)
            offerings.push_back(offering);
    }
}

// Draws from back to front: the statue, then the offering, then the doors or front sheet that
// cover it.
void Shrine::draw(sf::RenderTarget& target)
{
    if (currentSprite == nullptr || dead)
        return;
    const sf::Vector2f centre = getCenter();
    currentSprite->setPosition(centre);
    currentSprite->draw(target);

    ShrineOffering* front = offerings.empty() ? nullptr : &offerings.front();
    if (shrineType == GOD_BLOOD && !giftPlaying) {
        // The player's hidden flag is lifted just for this draw call and set again, so the player
        // appears between statue and doors.
        if (front != nullptr && front->unit && isDrawnByHolder(*front->unit)) {
            setDrawnByHolder(*front->unit, false);
            front->unit->draw(target);
            setDrawnByHolder(*front->unit, true);
        }
        if (Sprite* doors = spriteAt(1)) {
            doors->setPosition(centre);
            doors->draw(target);
        }
    } else if (shrineType == GOD_CURSE && front != nullptr) {
        if (front->item)
            drawHiddenItem(*front->item, target);
        // Sheets 2 and 4 are the front halves of the Shackled's happy and unhappy animations;
        // drawn last, they put the item inside the statue.
        Sprite* cover = acceptPlaying ? spriteAt(2) : rejectPlaying ? spriteAt(4) : nullptr;
        if (cover != nullptr) {
            cover->setPosition(centre);
            cover->draw(target);
        }
    } else if (shrineType == GOD_EQUIP && (giftPlaying || acceptPlaying) && front != nullptr && front->item) {
        drawHiddenItem(*front->item, target);
    }
}

// The Deranged and the Scholar swallow items that fall in, the Smith and the Shackled carry them
// on top, and a player's touch only feeds the title's count.
void Shrine::doCollision(const std::shared_ptr<Entity>& other)
{
    if (!other || dead)
        return;
    const float gravity = level != nullptr ? level->gravity : DEFAULT_GRAVITY;
    if (other->type == EntityType::ITEM && (shrineType == GOD_CHAOS || shrineType == GOD_SPELL)) {
        auto item = std::static_pointer_cast<Item>(other);
        if (shrineType == GOD_SPELL && !((item->itemType >= 34 && item->itemType <= 41) || item->itemType == 216))
            return;
        // The hidden test also keeps an item that was already swallowed from being queued a second
        // time.
        if (!item->droppedFromInventory || item->hidden || item->dead || item->isHeld())
            return;
        // The item must fall faster than one step of gravity and come in near the middle. With the
        // statue's top at 200, an item at y 202 whose centre is 7 off is taken; one at y 203, or 8
        // off, is not.
        if (item->vy <= gravity || item->y >= y + 3.f || std::abs(item->getCenterX() - getCenterX()) >= 8.f)
            return;
        item->hidden = true;
        item->vx = item->vy = 0.f;
        ShrineOffering offering;
        offering.item = item;
        // The entry keeps its default verdict of -1, which marks it as still to be judged.
        offerings.push_back(offering);
        return;
    }
    if (other->type == EntityType::ITEM && (shrineType == GOD_EQUIP || shrineType == GOD_CURSE)) {
        auto item = std::static_pointer_cast<Item>(other);
        // Rising items pass through, which also lets a gift pop up from the statue, and an item
        // whose top is not above the statue's is left alone.
        if (item->vy < 0.f || item->y >= y)
            return;
        if (item->droppedFromInventory && !item->hidden && item->isFree())
            itemsOnTop.push_back(item);
        // The statue is a shelf for falling items.
        if (item->vy > 0.f) {
            // Puts the item's bottom on the statue's top edge: with the statue at y 200, an item 8
            // high rests at 192.
            item->y = y - item->height;
            item->vy = 0.f;
            item->onGround = true;
        }
        return;
    }
    if (other->type == EntityType::PLAYER && titleText)
        playerTouching = true;
}

bool Shrine::ignoresCollisionWith(const std::shared_ptr<Entity>& other)
{
    return other && (other->type == EntityType::GOLEM || other->type == EntityType::BOSS_GOLEM);
}

void Shrine::save(EntityLocation& location)
{
    Entity::save(location);
    // load looks for this exact name and accepts only an integer, so the two must change together.
    location.variables.emplace_back("godType", shrineType);
}

void Shrine::load(const EntityLocation& location)
{
    for (const EntityVariable& variable : location.variables) {
        if (variable.name != "godType")
            continue;
        // A value of the wrong kind is skipped and the shrine keeps the god it had.
        if (variable.kind != EntityVariable::KIND_INT) {
            LOG(L_ERROR) << "Shrine::load"
                         << ": godType is not an int (kind " << variable.kind << "), ignored";
            continue;
        }
        setShrineType(variable.getInt());
    }
}

std::string Shrine::editorMod()
{
    // Steps through 0 to 5 and wraps, so 5 is followed by 0. A shrine without a valid god starts
    // at 0, since counting on from such a number could skip gods.
    const std::int32_t next = pietySlot(shrineType) < 0 ? GOD_CHAOS : (shrineType + 1) % NUM_GODS;
    setShrineType(next);
    return godName(shrineType);
}

void Shrine::startAcceptAnimation()
{
    acceptPlaying = true;
    // One row per god slot, naming the sheets to rewind; -1 means none. The Shackled's row { 2, 1
    // } restarts front and back together so that the halves stay in step, while the Light's row
    // leaves only the flag set.
    static constexpr std::array<std::array<int, 2>, 6> rewind { { { 2, -1 }, { 1, -1 }, { -1, -1 }, { 1, -1 },
        { 2, 1 }, { 2, -1 } } };
    if (const int slot = pietySlot(shrineType); slot >= 0)
        for (const int index : rewind[static_cast<std::size_t>(slot)])
            if (Sprite* sprite = index >= 0 ? spriteAt(static_cast<std::size_t>(index)) : nullptr)
                sprite->resetAnimation();
}

void Shrine::startRejectAnimation()
{
    rejectPlaying = true;
    // Read like the accept table: the Smith rewinds sheet 3, the Shackled 4 and 3, and the Bloody
    // its doors, sheet 1, as it does on accepting.
    static constexpr std::array<std::array<int, 2>, 6> rewind { { { -1, -1 }, { 1, -1 }, { -1, -1 }, { 3, -1 },
        { 4, 3 }, { 1, -1 } } };
    if (const int slot = pietySlot(shrineType); slot >= 0)
        for (const int index : rewind[static_cast<std::size_t>(slot)])
            if (Sprite* sprite = index >= 0 ? spriteAt(static_cast<std::size_t>(index)) : nullptr)
                sprite->resetAnimation();
}

void Shrine::startGiftAnimation()
{
    giftPlaying = true;
    // Only the Deranged (sheet 1), the Bloody and the Smith (sheet 2 each) rewind a sheet here;
    // for the others just the flag changes.
    static constexpr std::array<int, 6> rewind { 1, 2, -1, 2, -1, -1 };
    if (const int slot = pietySlot(shrineType); slot >= 0)
        if (const int index = rewind[static_cast<std::size_t>(slot)]; index >= 0)
            if (Sprite* sprite = spriteAt(static_cast<std::size_t>(index)))
                sprite->resetAnimation();
}

void Shrine::speak(int colour, const std::string& line)
{
    if (isClientSide || level == nullptr)
        return;
    auto text = std::make_shared<CombatText>(getCenterX(), y - 40.f, level, colour == 0 ? 17 : 18, false, -1);
    text->setText(line);
    text->holdTime = text->holdLeft = 60;
    text->fadeTime = text->fadeLeft = 30;
    text->vy = 0.f;
    std::shared_ptr<Entity> added = text;
    level->addEntity(added);
}

// Only places and launches the item; putting it into the level is addGift's work.
void Shrine::presentGift(const std::shared_ptr<Item>& item)
{
    if (!item)
        return;
    item->y = y;
    item->x = getCenterX() - item->width / 2.f;
    item->vy = -3.f;
}

void Shrine::pullIntoShrine(const std::shared_ptr<Unit>& unit)
{
    if (!unit)
        return;
    // Covers half of the remaining way on each call, so a unit 40 off is then 20, 10 and 5 off: it
    // nears the centre without overshooting. The speed is zeroed so that its own motion does not
    // work against the pull.
    unit->x += ((x + width / 2.f - unit->width / 2.f) - unit->x) * 0.5f;
    unit->y += ((y + height / 2.f - unit->height / 2.f) - unit->y) * 0.5f;
    unit->vx = unit->vy = 0.f;
}

void Shrine::glideToTop(Item& item) const
{
    item.x += ((getCenterX() - item.width / 2.f) - item.x) * 0.5f;
    item.y += ((y - item.height) - item.y) * 0.5f;
    item.vx = item.vy = 0.f;
}

bool Shrine::decidesPlayerHere(const Unit& player)
{
    // A player's hit points are its own machine's word (the server takes them from the client's input), so a
    // hurt runs once: in the local game, or on the machine that controls the player.
    if (player.isServerSide)
        return false;
    // True in a local game, where the player is no client copy, and on the client that controls
    // the player; false for another player's copy.
    return !player.isClientSide || player.locallyControlled;
}

void Shrine::addEvent(std::shared_ptr<Entity> event)
{
    // authority also checks that there is a level, so the pointer can be used without a further
    // test.
    if (event && authority())
        level->addEntity(event);
}

void Shrine::particles(sf::Vector2f corner, sf::Vector2f size, int kind, int count)
{
    // addEvent tests the same thing; asking here first avoids building an event that would only be
    // thrown away.
    if (authority())
        addEvent(makeParticleNetEvent(corner, size, kind, count, 0, false));
}

void Shrine::shake(float magnitude)
{
    if (authority())
        addEvent(makeScreenShakeNetEvent(getCenter(), 512, 20, magnitude));
}

void Shrine::globalSound(const char* name)
{
    if (authority())
        addEvent(makeGlobalSoundNetEvent(name, NO_PLAYER));
}

std::shared_ptr<Item> Shrine::addGift(std::shared_ptr<Item> item)
{
    // Tests for a level but not for authority, so the caller must make sure that a client's copy
    // does not hand out gifts. A null result means nothing was added.
    if (!item || level == nullptr)
        return nullptr;
    std::shared_ptr<Entity> added = item;
    level->addEntity(added);
    return item;
}
