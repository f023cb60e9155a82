/*
 * Keeps an editor marker that names where a level exit leads and can lock that exit. The marker's
 * own data is the uid and the locked flag, which save writes and load reads back by name. Its one
 * effect on the level happens in load, which writes the locked exit kind into the tile beneath it,
 * so the marker must already be in a level when it is loaded for the lock to reach the tile.
 */
#include "objects/ExitDestination.h"

#include "base/Log.h"
#include "level/EntityLocation.h"
#include "level/Level.h"
#include "level/Tile.h"
#include "resources/ResourceManager.h"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Text.hpp>

#include <cmath>

ExitDestination::ExitDestination(float x, float y)
    : Entity(x, EntityType::EXIT_DESTINATION, y, 16.f, 16.f)
{
    invulnerable = true;
    collidesWithEntities = true;
    collidesWithTiles = false;
}

void ExitDestination::setLevel(Level* newLevel)
{
    Entity::setLevel(newLevel);
    if (level == nullptr)
        return;
    sprite = Sprite("doodads/exit_question.png", 16, 16, 1, 0, 0.f, 0.f, false, false, weak_from_this());
    sprite.setAlpha(150);
}

void ExitDestination::step()
{
    // A marker does nothing in play.
}

void ExitDestination::draw(sf::RenderTarget&)
{
    // A marker draws nothing in play.
}

void ExitDestination::drawEditorInfo(sf::RenderTarget& target)
{
    const float offsetX = sprite.isFlipped() ? -sprite.getOffsetX() : sprite.getOffsetX();
    sprite.setPosition(x - offsetX, y - sprite.getOffsetY());
    sprite.draw(target);
    if (const sf::Font* font = ResourceManager::getDefaultFont()) {
        // The uid is decoded as UTF-8, so names outside ASCII show correctly. Without a default
        // font only the picture is drawn.
        sf::Text label(sf::String::fromUtf8(destUid.begin(), destUid.end()), *font, 16);
        label.setFillColor(sf::Color::White);
        label.setPosition(x, y - 20.f);
        target.draw(label);
    }
}

void ExitDestination::doCollision(const std::shared_ptr<Entity>&)
{
    // A marker reacts to nothing; players notice it from their side.
}

void ExitDestination::save(EntityLocation& location)
{
    Entity::save(location);
    location.variables.emplace_back("destUid", destUid);
    location.variables.emplace_back("locked", locked);
}

void ExitDestination::load(const EntityLocation& location)
{
    // Variables are matched by name in any order. One that is absent leaves its field as it was,
    // and of two with the same name the later wins.
    for (const EntityVariable& variable : location.variables) {
        if (variable.name == "destUid")
            destUid = variable.text;
        else if (variable.name == "locked")
            locked = variable.getBool();
    }
    // Without a level the flag is still kept, but no tile is marked.
    if (!locked || level == nullptr)
        return;
    // The centre picks the tile, so a marker slightly off the grid still finds its own: x 31.9
    // gives 39.9 / 16, column 2, where the left edge would give column 1. floor keeps a centre
    // left of the level at -1, where a plain cast would give column 0.
    const int tileX = static_cast<int>(std::floor((x + width / 2.f) / 16.f));
    const int tileY = static_cast<int>(std::floor((y + height / 2.f) / 16.f));
    Tile* tile = level->getTile(tileX, tileY);
    if (tile == nullptr) {
        LOG(L_ERROR) << "ExitDestination::load"
                     << ": Failed to get level tile! tileX,Y=" << tileX << "," << tileY
                     << " levelW,H=" << level->getWidthInTiles() << "," << level->getHeightInTiles();
        return;
    }
    tile->exitKind = LOCKED_EXIT_KIND;
}
