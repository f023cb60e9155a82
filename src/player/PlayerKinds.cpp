#include "player/PlayerKinds.h"

#include "entity/EntityFactory.h"
#include "objects/Platform.h"
#include "player/Player.h"

#include <memory>

namespace {

// A client's copy of a player: class 0 and palette 0 at the caravan's door of the start camp, for the client's
// level. Its first state and the character set-up that follows give it everything else.
std::shared_ptr<Entity> makeNetworkPlayer(const EntityFactory::Making& making)
{
    return std::make_shared<Player>(making.level, 159.f, 281.f, 0, 0);
}

// The floating tile a player stands on, as the player records it (null for any other entity).
std::shared_ptr<Entity> floatingTileRecordOf(const Entity& entity)
{
    const auto* player = dynamic_cast<const Player*>(&entity);
    return player != nullptr ? player->platformRef : nullptr;
}

} // namespace

void registerPlayerKinds()
{
    EntityFactory::registerKind(EntityType::PLAYER,
        { .make = &makeNetworkPlayer, .fromNetwork = true, .copyPacedBits = playerCopyPacedStateBits() });
    Platform::floatingTileRecordOf = &floatingTileRecordOf;
}
