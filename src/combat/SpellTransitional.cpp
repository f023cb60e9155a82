// TRANSITIONAL: the old maker seam, kept until every creator makes its spells directly. Deleted with it.
#include "combat/SpellEntity.h"

#include "base/Log.h"
#include "level/Level.h"

#include <atomic>
#include <utility>

namespace {

// Built on the first call, so registering a maker does not depend on the order in which globals
// are set up.
SpellEntity::Maker& maker()
{
    static SpellEntity::Maker instance;
    return instance;
}

std::atomic<bool> missingMakerLogged { false };

} // namespace

SpellEntity::SpellEntity(float x, float y, float width, float height, std::int32_t type)
    : SpellEntity(type, 2, x, y, false, nullptr)
{
    // The delegated constructor takes no size, so it is set here.
    this->width = width;
    this->height = height;
}

void SpellEntity::setMaker(Maker newMaker)
{
    maker() = std::move(newMaker);
}

std::shared_ptr<Entity> SpellEntity::spawn(std::int32_t spellType, float x, float y, float width, float height,
    std::int32_t team, const std::shared_ptr<Entity>& owner, Level& level)
{
    if (!maker()) {
        // exchange returns the earlier value, so the warning is logged once however many spawns
        // find no maker.
        if (!missingMakerLogged.exchange(true))
            LOG(L_WARNING) << "SpellEntity::spawn: no spell maker registered; spell type " << spellType << " not made";
        return nullptr;
    }
    // The maker may return null: nothing joins the level then, and the caller gets the null.
    std::shared_ptr<Entity> spell = maker()(spellType, x, y, width, height, team, owner);
    if (spell)
        level.addEntity(spell);
    return spell;
}
