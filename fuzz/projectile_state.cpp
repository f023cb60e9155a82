// Applies received projectile records to a client's copy, the way the client applies snapshots: the copy is made
// by the factory line of the projectile, then each record is applied and the copy is moved and drawn between
// records. A refused record must leave the copy as it was; an accepted one must leave a kind inside the table and
// a record that, packed again, is accepted again (unless the copy's own flight carried it out of reach).
//
// Input: records of 52 bytes each (a shorter tail is ignored): x, y, dx, dy as little-endian float bits, then
// flags, flags2 ... flags6 and the first status-effect word, then the owner byte, three unused bytes and the hp
// word.
#include "RecordBytes.h"
#include "base/Log.h"
#include "combat/CombatKinds.h"
#include "combat/Projectile.h"
#include "entity/Entity.h"
#include "entity/EntityFactory.h"
#include "entity/EntityHandler.h"
#include "entity/bvhTree.h"
#include "level/Level.h"

#include <SFML/Graphics/RenderTarget.hpp>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

constexpr size_t RECORD_BYTES = 52;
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

class NoTarget : public sf::RenderTarget {
public:
    sf::Vector2u getSize() const override { return { 0, 0 }; }
};

EntityState readRecord(const uint8_t* at)
{
    EntityState state(
        EntityType::PROJECTILE, std::bit_cast<float>(recordWord(at)), std::bit_cast<float>(recordWord(at + 4)));
    state.dx = std::bit_cast<float>(recordWord(at + 8));
    state.dy = std::bit_cast<float>(recordWord(at + 12));
    state.flags = recordWord(at + 16);
    state.flags2 = recordWord(at + 20);
    state.flags3 = recordWord(at + 24);
    state.flags4 = recordWord(at + 28);
    state.flags5 = recordWord(at + 32);
    state.flags6 = recordWord(at + 36);
    state.statusEffectFlags = recordWord(at + 40);
    state.owner = at[44];
    state.hp = std::bit_cast<float>(recordWord(at + 48));
    return state;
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
    NoTarget target;

    std::shared_ptr<Entity> made = EntityFactory::getKind(EntityType::PROJECTILE).make(EntityFactory::Making());
    check(made != nullptr);
    made->networked = true;
    level.addEntity(made);
    auto* copy = dynamic_cast<Projectile*>(made.get());
    check(copy != nullptr);

    for (int i = 0; i < MAX_RECORDS && size >= RECORD_BYTES * static_cast<size_t>(i + 1); ++i) {
        const EntityState state = readRecord(data + RECORD_BYTES * static_cast<size_t>(i));
        const bool refused = Projectile::refusalOf(state) != nullptr;
        const std::uint8_t kindBefore = copy->projectileType;
        const float xBefore = copy->x;
        copy->setEntityState(state);
        if (refused) {
            check(copy->projectileType == kindBefore);
            check(copy->x == xBefore || (std::isnan(copy->x) && std::isnan(xBefore)));
        }
        check(copy->projectileType < Projectile::TYPE_COUNT);
        EntityHandler::interpolate(entities, tree, byNetId);
        EntityHandler::collide(entities, tree, {}, true);
        copy->draw(target);
        if (copy->dead)
            break;
        if (!refused) {
            const EntityState again = copy->getEntityState();
            check(Projectile::refusalOf(again) == nullptr || flewOutOfReach(*copy));
        }
    }
    for (const std::shared_ptr<Entity>& entity : entities) {
        entity->setLevel(nullptr);
        entity->clearEntityListMark();
    }
    entities.clear();
    return 0;
}
