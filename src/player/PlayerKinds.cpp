#include "player/PlayerKinds.h"

#include "entity/EntityFactory.h"
#include "player/Player.h"

#include <memory>

namespace {

// A client's copy of a player: class 0 and palette 0 at the caravan's door of the start camp, for the client's
// level. Its first state and the character set-up that follows give it everything else.
std::shared_ptr<Entity> makeNetworkPlayer(const EntityFactory::Making& making)
{
    return std::make_shared<Player>(making.level, 159.f, 281.f, 0, 0);
}

} // namespace

void registerPlayerKinds()
{
    EntityFactory::registerKind(EntityType::PLAYER, { .make = &makeNetworkPlayer, .fromNetwork = true });
}
