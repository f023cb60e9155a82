/*
 * Runs a sign whose linked labels are shown for as long as a player stays at it. read() starts the
 * showing, doCollision notes a living player's touch, and step() shows the labels, ends the
 * showing when no touch was noted, and clears the note for the next round. The links arrive as
 * uids and are resolved by processEditorLinks into weak pointers. The chosen picture is kept in
 * spriteIndex, which is applied to the sprite by setLevel, load and editorMod.
 */
#include "objects/Sign.h"

#include "base/Log.h"
#include "level/EntityLocation.h"
#include "objects/HoverText.h"

#include <string>

namespace {

// The two pictures of the sign sheet a room may choose.
constexpr std::int32_t PICTURES = 2;

} // namespace

Sign::Sign(float x, float y)
    : Entity(x, EntityType::SIGN, y, 16.f, 16.f)
{
    team = 3;
    depth = -20;
    mass = 0.f;
    solid = false;
    collidesWithTiles = false;
    alwaysLit = true;
}

void Sign::setLevel(Level* newLevel)
{
    Entity::setLevel(newLevel);
    if (level == nullptr)
        return;
    sprite = Sprite("doodads/misc_signs.png", 16, 16, 5, 5, 0.f, 0.f, false, false, weak_from_this());
    sprite.setPaused(true);
    // The picture the room chose (the network state does not carry it: copies show the first one).
    sprite.setFrame(spriteIndex);
}

void Sign::step()
{
    if (showing) {
        for (const std::weak_ptr<Entity>& link : linkedEntities) {
            // Links that have expired or lead to something other than a hover text are passed
            // over.
            if (const std::shared_ptr<Entity> linked = link.lock(); linked && linked->type == EntityType::HOVER_TEXT)
                static_cast<HoverText&>(*linked).show(0);
        }
        if (!touchedByPlayer)
            showing = false;
    }
    updateSprite();
    // Cleared last, so doCollision has to note the touch afresh before the next step.
    touchedByPlayer = false;
}

void Sign::updateSprite()
{
    const float offsetX = sprite.isFlipped() ? -sprite.getOffsetX() : sprite.getOffsetX();
    sprite.setPosition(getCenterX() - offsetX, getCenterY() - sprite.getOffsetY());
}

void Sign::draw(sf::RenderTarget& target)
{
    sprite.draw(target);
}

void Sign::doCollision(const std::shared_ptr<Entity>& other)
{
    if (other && other->type == EntityType::PLAYER && !other->dead)
        touchedByPlayer = true;
}

void Sign::save(EntityLocation& location)
{
    Entity::save(location);
    location.variables.emplace_back("spriteIndex", spriteIndex);
}

void Sign::load(const EntityLocation& location)
{
    for (const EntityVariable& variable : location.variables) {
        if (variable.name == "spriteIndex")
            spriteIndex = variable.getInt(); // the sprite holds any number to its sheet
    }
    // Without a level the sprite is not made yet; setLevel then applies the loaded index.
    if (level != nullptr)
        sprite.setFrame(spriteIndex);
}

void Sign::processEditorLinks(const std::map<std::string, std::shared_ptr<Entity>>& entitiesByUid)
{
    for (const std::string& link : links) {
        const auto found = entitiesByUid.find(link);
        if (found == entitiesByUid.end() || !found->second) {
            LOG(L_ERROR) << "Sign::processEditorLinks"
                         << " " << uid << ": Invalid link to: " << link;
            continue;
        }
        linkedEntities.push_back(found->second);
    }
}

std::string Sign::editorMod()
{
    // Goes 0, 1, 0 and so on.
    spriteIndex = (spriteIndex + 1) % PICTURES;
    sprite.setFrame(spriteIndex);
    return "Sign::editorMod: set spriteIndex=" + std::to_string(spriteIndex);
}
