#include "character/PetDog.h"

#include "base/Log.h"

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
