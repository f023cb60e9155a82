/*
 * Collects nearby pots, lifts them one by one and throws them at an intruder, driven by contacts
 * and a step counter. A contact with a unit of another team moves a pot from potTargets to the
 * floating ones in telepathicTargets, and step() releases those at the last target. Doodad
 * contacts push age back to 2, so they have to keep arriving between steps for a haunt with
 * nothing afloat to live on.
 */
#include "monsters/Poltergeist.h"

#include "base/Random.h"
#include "objects/Doodad.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// A linked pot that has left the world.
bool gone(const std::shared_ptr<Unit>& pot)
{
    // Null counts as gone too, so callers test the pointer again before they detach the pot.
    return !pot || pot->dead || pot->level == nullptr;
}

} // namespace

Poltergeist::Poltergeist(float x, float y)
    : Monster(x, y, EntityType::POLTERGEIST, SIZE, SIZE)
{
    initSprites();
}

Poltergeist::~Poltergeist() = default;

void Poltergeist::initSprites()
{
    // The same whatever the party, champion or new-game-plus state.
    hp = maxHp = 420.f;
    fireResistance = coldResistance = electricResistance = poisonResistance = 99;
    forceFactor = 0.f;
    mass = 0.f;
    invulnerable = true;
    solid = false;
    targetable = false;
}

bool Poltergeist::isPot(const Entity& doodad)
{
    const auto* d = dynamic_cast<const Doodad*>(&doodad);
    return d != nullptr && (d->doodadType == Doodad::DOODAD_CRATE || d->doodadType == Doodad::DOODAD_BARREL);
}

void Poltergeist::setLevel(Level* newLevel)
{
    Monster::setLevel(newLevel);
    target.reset();
    // A count kept from the old level would lift a pot at the first touch in the new one.
    contacts.clear();
}

void Poltergeist::doCollision(const std::shared_ptr<Entity>& other)
{
    if (!other || !other->isUnit)
        return;
    const auto unit = std::static_pointer_cast<Unit>(other);
    const auto self = std::static_pointer_cast<Unit>(shared_from_this());
    if (other->type == EntityType::DOODAD) {
        // At birth it takes charge of the pots it overlaps; any doodad keeps it alive.
        if (gathering && isPot(*other) && std::find(potTargets.begin(), potTargets.end(), unit) == potTargets.end())
            unit->attachPotTargetTo(self);
        // The next step() finds 2, which is not above 2, and raises it to 3. Without another touch
        // the step after that ends the haunt, unless a pot floats.
        age = 2;
        return;
    }
    if (potTargets.empty() || other->team == team)
        return;
    target = unit;
    const auto found = contacts.find(unit);
    if (found == contacts.end()) {
        // The first touch only records the unit. step() raises the count, so a second call within
        // one step lifts nothing, while a lasting touch lifts one pot per step.
        contacts.emplace(unit, 0);
        return;
    }
    // It has lingered since an earlier step: one more pot rises.
    if (found->second > 0) {
        found->second = 0;
        liftPot();
    }
}

void Poltergeist::liftPot()
{
    if (potTargets.empty())
        return;
    for (std::size_t i = 1; i < potTargets.size(); ++i)
        std::swap(potTargets[i], potTargets[static_cast<std::size_t>(randomInt()) % (i + 1)]);
    // A copy, not a reference: detaching may change potTargets while the pot is still needed.
    const std::shared_ptr<Unit> pot = potTargets.front();
    const auto self = std::static_pointer_cast<Unit>(shared_from_this());
    if (gone(pot)) {
        if (pot)
            pot->detachPotTarget(self);
        if (!potTargets.empty() && potTargets.front() == pot)
            potTargets.erase(potTargets.begin());
        return;
    }
    pot->detachPotTarget(self);
    // The pot floats on the line from the haunt's centre through its own, up to FLOAT_RADIUS out.
    float dx = pot->getCenterX() - getCenterX();
    float dy = pot->getCenterY() - getCenterY();
    const float d = std::sqrt(dx * dx + dy * dy);
    if (d > 0.f) {
        dx /= d;
        dy /= d;
    }
    const float r = FLOAT_RADIUS * randomCanonical();
    // Offset between the top left corners of haunt and pot. A pot 10 wide lying straight to the
    // right, with r = 8, gets x = 25 + 8 - 5 = 28.
    const sf::Vector2f offset(width / 2.f + dx * r - pot->width / 2.f, height / 2.f + dy * r - pot->height / 2.f);
    pot->attachTelepathicallyTo(self, offset);
}

// Needs a floating pot, which step() checks. A pot that is gone leaves throwTimer as it is, so the
// next step tries again at once.
void Poltergeist::throwPot()
{
    const std::shared_ptr<Unit> pot = telepathicTargets.front();
    if (gone(pot)) {
        if (pot && !pot->telepathicOwner.expired())
            pot->detachTelepathically();
        if (!telepathicTargets.empty() && telepathicTargets.front() == pot)
            telepathicTargets.erase(telepathicTargets.begin());
        return;
    }
    pot->detachTelepathically();
    throwTimer = 0;
    if (!target)
        return;
    float dx = target->getCenterX() - pot->getCenterX();
    float dy = target->y - pot->getCenterY();
    const float d = std::sqrt(dx * dx + dy * dy);
    if (d > 0.f) {
        dx /= d;
        dy /= d;
    }
    // A forceFactor of 0.5 makes the push 6; a factor of 0 keeps it at 3 and avoids a division by
    // zero.
    float push = THROW_SPEED;
    if (pot->forceFactor > 0.f)
        push /= pot->forceFactor;
    pot->applyForce(dx * push, dy * push);
}

void Poltergeist::step()
{
    if (!telepathicTargets.empty()) {
        if (++throwTimer >= THROW_INTERVAL)
            throwPot();
    } else if (age > 2) {
        // Nothing afloat and no doodad near: the haunt ends, with no loot and no experience.
        dead = true;
    }
    for (auto& contact : contacts)
        ++contact.second;
    ++age;
    gathering = age <= 1;
    Monster::step();
}
