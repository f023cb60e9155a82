// Applies received spell records to a client's copy, the way the client applies snapshots: the copy starts as the
// client's factory makes it (kind 42 at (0, 0), no caster), then each record is applied and the copy is moved and
// collided between records (not drawn: spells draw shapes, which need a graphics context). A unit with net id 3 and
// a second spell with net id 4 stand in the level, so records that name a caster, a frozen unit, a partner or a
// portal's player find something. A refused record must leave the copy as it was; an accepted one must leave a kind
// inside the table and a copy that, packed again, gives a record that is accepted again (unless the copy's own
// flight carried it out of reach).
//
// Input: records of 44 bytes each (a shorter tail is ignored): x, y, dx, dy as little-endian float bits, then flags,
// flags2, flags3, flags4 and the first status-effect word, then the owner byte, three unused bytes and the hp word.
#include "RecordBytes.h"
#include "base/Log.h"
#include "combat/CombatKinds.h"
#include "combat/SpellEntity.h"
#include "entity/Entity.h"
#include "entity/EntityHandler.h"
#include "entity/Unit.h"
#include "entity/bvhTree.h"
#include "level/Level.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

constexpr size_t RECORD_BYTES = 44;
constexpr int MAX_RECORDS = 16;

void check(bool ok)
{
    if (!ok)
        std::abort();
}

// Whether the copy's own steps carried its place or speed past the reach a record may give (16,777,216, as the
// reader allows) or past any finite number: a record packed then is refused for that, which is no fault.
bool flewOutOfReach(const Entity& copy)
{
    constexpr float REACH = 16777216.f;
    for (const float value : { copy.x, copy.y, copy.vx, copy.vy })
        if (!(std::fabs(value) <= REACH))
            return true;
    return false;
}

// A unit that stands still: something for a record to name.
struct StandingUnit : Unit {
    StandingUnit()
        : Unit(40.f, EntityType::GOBLIN, 40.f, 12.f, 12.f)
    {
    }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
};

EntityState readRecord(const uint8_t* at)
{
    EntityState state(
        EntityType::SPELL, std::bit_cast<float>(recordWord(at)), std::bit_cast<float>(recordWord(at + 4)));
    state.dx = std::bit_cast<float>(recordWord(at + 8));
    state.dy = std::bit_cast<float>(recordWord(at + 12));
    state.flags = recordWord(at + 16);
    state.flags2 = recordWord(at + 20);
    state.flags3 = recordWord(at + 24);
    state.flags4 = recordWord(at + 28);
    state.statusEffectFlags = recordWord(at + 32);
    state.owner = at[36];
    state.hp = std::bit_cast<float>(recordWord(at + 40));
    return state;
}

template <class E> std::shared_ptr<E> add(Level& level, std::shared_ptr<E> made, std::int32_t netId)
{
    made->networked = true;
    made->netId = netId;
    std::shared_ptr<Entity> entity = made;
    level.addEntity(entity);
    return made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Log::reportingLevel = L_GAME;
    static const bool registered = [] {
        Entity::initEntityStringIdentifiers();
        registerCombatKinds();
        return true;
    }();
    (void)registered;

    Level level(1, 1, 10, 8, 0);
    level.isClientSide = true;
    EntityList entities;
    level.setEntities(&entities);
    bvhTree tree;
    level.broadPhase = &tree;
    EntityHandler::NetIdMap byNetId;

    add(level, std::make_shared<StandingUnit>(), 3);
    add(level, std::make_shared<SpellEntity>(SpellEntity::ROD_SPACER, 0, 60.f, 60.f, false, nullptr), 4);
    const std::shared_ptr<SpellEntity> copy
        = add(level, std::make_shared<SpellEntity>(SpellEntity::UNKNOWN, 2, 0.f, 0.f, false, nullptr), 5);

    for (int i = 0; i < MAX_RECORDS && size >= RECORD_BYTES * static_cast<size_t>(i + 1); ++i) {
        const EntityState state = readRecord(data + RECORD_BYTES * static_cast<size_t>(i));
        const bool refused = SpellEntity::refusalOf(state) != nullptr;
        const int kindBefore = copy->spellType;
        const float xBefore = copy->x;
        copy->setEntityState(state);
        if (refused) {
            check(copy->spellType == kindBefore);
            check(copy->x == xBefore || (std::isnan(copy->x) && std::isnan(xBefore)));
        }
        check(copy->spellType >= 0 && copy->spellType < SpellEntity::TYPE_COUNT);
        EntityHandler::interpolate(entities, tree, byNetId);
        EntityHandler::collide(entities, tree, {}, true);
        if (copy->dead)
            break;
        if (!refused) {
            const EntityState again = copy->getEntityState();
            check(SpellEntity::refusalOf(again) == nullptr || flewOutOfReach(*copy));
        }
    }
    for (const std::shared_ptr<Entity>& entity : entities) {
        entity->setLevel(nullptr);
        entity->clearEntityListMark();
    }
    entities.clear();
    return 0;
}
