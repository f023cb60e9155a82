#include "ui/UiKinds.h"

#include "entity/EntityFactory.h"
#include "ui/LoadSaveMenu.h"

#include <memory>
#include <mutex>

namespace {

// The making's argument is the save point's mode; the point hands the menu its list of saves afterwards.
std::shared_ptr<Entity> makeLoadSaveMenu(const EntityFactory::Making& making)
{
    return std::make_shared<LoadSaveMenu>(making.x, making.y, making.argument);
}

std::once_flag uiKindsRegistered;

} // namespace

void registerUiKinds()
{
    std::call_once(uiKindsRegistered,
        [] { EntityFactory::registerKind(EntityType::LOAD_SAVE_MENU, { .make = &makeLoadSaveMenu }); });
}
