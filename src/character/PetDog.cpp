#include "character/PetDog.h"

#include "base/Log.h"

#include <atomic>
#include <utility>

void PetDog::warpToOwner()
{
    const std::shared_ptr<Entity> master = owner.lock();
    if (!master) {
        LOG(L_WARNING) << "PetDog::warpToOwner"
                       << ": the dog has no owner to warp to";
        return;
    }
    centerAt(master->getCenterX(), master->getCenterY());
    vx = 0.f;
    vy = 0.f;
}

// ---- owner binding ----
namespace {
PetDog::Maker& dogMaker()
{
    static PetDog::Maker maker;
    return maker;
}
} // namespace

void PetDog::setMaker(Maker maker)
{
    dogMaker() = std::move(maker);
}

std::shared_ptr<PetDog> PetDog::make(float x, float y)
{
    if (!dogMaker()) {
        static std::atomic<bool> warned { false };
        if (!warned.exchange(true)) {
            LOG(L_WARNING) << "PetDog::make"
                           << ": no maker of the dog kind is registered; no dog is made";
        }
        return nullptr;
    }
    return dogMaker()(x, y);
}
// ---- end of owner binding ----

// ---- use37 additions ----
void PetDog::quaff(std::int32_t potionType)
{
    static std::atomic<bool> warned { false };
    if (!warned.exchange(true)) {
        LOG(L_WARNING) << "PetDog::quaff"
                       << ": the dog's potions are not built yet; potion " << potionType << " does nothing";
    }
}
// ---- end of use37 additions ----
