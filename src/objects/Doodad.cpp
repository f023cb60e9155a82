// The doodad's kinds, editor properties, attachment and the dispatch of its kind logic.
#include "objects/Doodad.h"

#include "base/Log.h"
#include "base/Random.h"
#include "items/Item.h"
#include "level/Act.h"
#include "level/EntityLocation.h"
#include "level/Level.h"
#include "level/Tile.h"
#include "resources/gfx/ParticleSystem.h"
#include "resources/gfx/Sprite.h"

#include <cmath>
#include <string>

namespace {

// The display names, by kind; kinds 30 and 31 (and anything outside) read "Unknown Doodad".
const char* const TYPE_NAMES[] = {
    "Stream",
    "Shop Counter",
    "Shop Sign",
    "Torch",
    "Shop Helmet",
    "Shop Shield",
    "Level Entrance",
    "Level Exit",
    "Level Exit(Branch)",
    "Poster",
    "Altar",
    "Rage Victory",
    "Rage Jumpcheck",
    "Flower",
    "Book Pedestal",
    "Boss Trophy",
    "Crate",
    "Barrel",
    "Dummy",
    "Waterfall 2",
    "Waterfall 3",
    "Waterfall 4",
    "Number of placeable doodad types",
    "Tree",
    "LastBossCorpseBG",
    "LastBossDeathAngelsBG",
    "Wooden Bar",
    "Sign Post",
    "Item_Pedestal",
    "Brood-Spawn Egg",
};
constexpr int NAMED_TYPES = static_cast<int>(sizeof(TYPE_NAMES) / sizeof(TYPE_NAMES[0]));

// The crate looks: two per act, the first act's pair for every other level type.
constexpr int CRATE_LOOKS = 8;

} // namespace

Doodad::Doodad(float x_, float y_, std::int32_t type)
    : Unit(x_, EntityType::DOODAD, y_, 16.f, 16.f)
    , doodadType(type)
{
}

Doodad::~Doodad() = default;

std::string Doodad::getTypeName(std::int32_t type)
{
    if (type < 0 || type >= NAMED_TYPES)
        return "Unknown Doodad";
    return TYPE_NAMES[type];
}

std::string Doodad::getName()
{
    return getTypeName(doodadType);
}

std::shared_ptr<Entity> Doodad::make(const EntityFactory::Making& making)
{
    // A room record's kind comes with its properties (load); everyone else names the kind.
    const std::int32_t kind = making.record != nullptr ? DOODAD_STREAM : making.argument;
    return std::make_shared<Doodad>(making.x, making.y, kind);
}

std::shared_ptr<Entity> Doodad::makeOfKind(std::int32_t type)
{
    return std::make_shared<Doodad>(0.f, 0.f, type);
}

void Doodad::setLevel(Level* newLevel)
{
    if (newLevel == nullptr) {
        ignoreSet.clear();
        hitSet.clear();
        if (pedestalItem && pedestalItem->pedestal.lock().get() == this)
            pedestalItem->pedestal.reset();
        pedestalItem.reset();
        particles.reset();
        Unit::setLevel(nullptr);
        return;
    }
    // The pool draws through its level: a pool made for another level starts afresh on this one.
    if (particles && particles->getLevel() != newLevel)
        particles.reset();
    Unit::setLevel(newLevel);
    switch (newLevel->levelType) {
    case BRANCH_TWO:
        exitKind = EXIT_CRYPT;
        break;
    case BRANCH_FOUR:
        exitKind = EXIT_GATED;
        break;
    default:
        exitKind = EXIT_PLAIN;
        break;
    }
    chooseCrateLook();
    setupType();
    if (armed)
        armBroodEgg();
}

void Doodad::chooseCrateLook()
{
    if (doodadType != DOODAD_CRATE || crateType != -1 || level == nullptr)
        return;
    int look = randomInt() % 2;
    switch (level->levelType) {
    case ACT_TWO:
        look += 2;
        break;
    case ACT_THREE:
        look += 4;
        break;
    case ACT_FOUR:
        look += 6;
        break;
    default:
        break;
    }
    crateType = look;
}

void Doodad::save(EntityLocation& location)
{
    Entity::save(location);
    location.variables.emplace_back("doodadType", doodadType);
    if (doodadType == DOODAD_CRATE)
        location.variables.emplace_back("crateType", crateType);
}

void Doodad::load(const EntityLocation& location)
{
    for (const EntityVariable& variable : location.variables) {
        if (variable.name == "doodadType") {
            doodadType = variable.getInt();
        } else if (variable.name == "crateType") {
            // The look picks a sheet frame: a number that names none keeps the look the crate has.
            const std::int32_t look = variable.getInt();
            if (look >= 0 && look < CRATE_LOOKS) {
                crateType = look;
            } else {
                LOG(L_WARNING) << "Doodad::load"
                               << ": crateType " << look << " names no crate; keeping " << crateType;
            }
        }
    }
    // Rooms made before crates had looks hold barrels; they load as crates.
    if (doodadType == DOODAD_BARREL)
        doodadType = DOODAD_CRATE;
    // A room's crate joined its level before its kind was read: its look by act is chosen now.
    chooseCrateLook();
    setupType();
}

std::string Doodad::editorMod()
{
    if (doodadType == DOODAD_CRATE) {
        crateType = ((crateType % CRATE_LOOKS) + CRATE_LOOKS + 1) % CRATE_LOOKS;
        setupType();
        return "Crate type switched to " + std::to_string(crateType);
    }
    doodadType = ((doodadType % DOODAD_PLACEABLE_COUNT) + DOODAD_PLACEABLE_COUNT + 1) % DOODAD_PLACEABLE_COUNT;
    setupType();
    return "Doodad switched to type " + std::to_string(doodadType);
}

bool Doodad::ignoresCollisionWith(const std::shared_ptr<Entity>& other)
{
    return other && (other->type == EntityType::SHRINE || ignoreSet.count(other) != 0);
}

void Doodad::onDestroyed()
{
    if (isHeld())
        setPickedUp(std::weak_ptr<Unit>());
    spawnBreakEffect();
}

void Doodad::applyPhysics()
{
    step();
}

namespace {

// The training dummy trembles while its hit shake runs, on every machine alike, and its swing starts over.
void shakeDummy(Doodad& dummy)
{
    dummy.rotation = (randomFloat() - 0.5f) * static_cast<float>(dummy.shakeTimer);
    if (dummy.shakeTimer > 0 && dummy.sprite)
        dummy.sprite->resetAnimation();
}

} // namespace

void Doodad::stepKind()
{
    switch (doodadType) {
    case DOODAD_EXIT:
        stepExit();
        break;
    case DOODAD_EXIT_BRANCH:
        // Once its chains and then its gate have played, the tile under it opens.
        if (animating && sprite && sprite->isFinished()
            && (!secondSprite || secondSprite->isFinished() || secondSprite->isLooping()))
            openBranchExit();
        break;
    case DOODAD_TORCH:
        stepTorch();
        break;
    case DOODAD_CRATE:
    case DOODAD_BROOD_SPAWN_EGG:
        stepPhysical();
        break;
    case DOODAD_SHOP_COUNTER:
    case DOODAD_ALTAR: {
        vy += getGravity();
        y += vy;
        if (doodadType == DOODAD_ALTAR && level != nullptr && !dead
            && level->isPointInWater(getCenterX(), getCenterY())) {
            dead = true;
            spawnBreakEffect();
        }
        break;
    }
    case DOODAD_SHOP_SIGN:
        vx = 0.f;
        vy = 0.f;
        break;
    case DOODAD_DUMMY:
        shakeDummy(*this);
        break;
    default:
        break;
    }
    if (doodadType == DOODAD_BROOD_SPAWN_EGG)
        stepHatching();
}

void Doodad::interpolateKind()
{
    if (dead)
        collidesWithEntities = false;
    switch (doodadType) {
    case DOODAD_EXIT:
        stepExit();
        break;
    case DOODAD_EXIT_BRANCH:
        // The copy opens its own tile as soon as its gate has played.
        if (animating && secondSprite && secondSprite->isFinished())
            openBranchExit();
        break;
    case DOODAD_TORCH:
        stepTorch();
        break;
    case DOODAD_CRATE:
    case DOODAD_BROOD_SPAWN_EGG:
        turnPhysical();
        break;
    case DOODAD_DUMMY:
        shakeDummy(*this);
        break;
    default:
        break;
    }
}

void Doodad::playSoundHere(const char* name)
{
    if (level == nullptr || isClientSide)
        return;
    level->playSound(getCenter(), 4, name);
}

ParticleSystem* Doodad::ownParticles(std::uint32_t capacity)
{
    if (level == nullptr)
        return nullptr;
    if (!particles)
        particles = std::make_unique<ParticleSystem>(capacity, level);
    return particles.get();
}

Tile* Doodad::tileUnderCentre() const
{
    if (level == nullptr)
        return nullptr;
    const int tx = static_cast<int>(std::floor(getCenterX() / 16.f));
    const int ty = static_cast<int>(std::floor(getCenterY() / 16.f));
    if (tx < 0 || ty < 0 || tx >= level->width || ty >= level->height)
        return nullptr;
    return level->getTile(tx, ty);
}
