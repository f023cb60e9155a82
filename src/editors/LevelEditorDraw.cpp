// The room editor's picture: the view with its zoom and pan, the sky or a plain backdrop, the level around the room
// when editing in place, the room's five tile layers, its entities with the hovered one and its links marked, the
// link lines, the brush under the pointer, and the shade over everything outside the room with its exits marked.
#include "editors/LevelEditor.h"

#include "entity/Entity.h"
#include "entity/EntityType.h"
#include "level/Level.h"
#include "level/LevelView.h"
#include "level/Room.h"
#include "objects/HoverText.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr float TILE = 16.f;
constexpr float PI = 3.14159265358979f;
constexpr float DEGREES_PER_RADIAN = 57.295776f;

// The pulse phase: from 0 up to 59/60, once a second at 60 steps a second.
float pulsePhase(std::int32_t frameCounter)
{
    const int frame = ((frameCounter % 60) + 60) % 60;
    return static_cast<float>(frame) / 60.f;
}

// An entity's draw alpha is its brightness, which the game's entity pass fades with the light it stands in; the
// editor never runs that pass, so it sets it before each draw (a hover text has an alpha of its own too).
void setDrawAlpha(Entity& entity, float alpha)
{
    entity.brightness = alpha;
    if (entity.type == EntityType::HOVER_TEXT)
        static_cast<HoverText&>(entity).alpha = alpha;
}

void drawBox(sf::RenderTarget& target, sf::Vector2f position, sf::Vector2f size, sf::Color fill, sf::Color outline)
{
    sf::RectangleShape box(size);
    box.setPosition(position);
    box.setFillColor(fill);
    box.setOutlineThickness(1.f);
    box.setOutlineColor(outline);
    target.draw(box);
}

} // namespace

sf::Color LevelEditor::markerColor(int midgroundIndex)
{
    return midgroundIndex == ENTRANCE_MARKER_TILE ? sf::Color(60, 220, 90) : sf::Color(235, 80, 60);
}

Sprite* LevelEditor::markerIcon(int midgroundIndex)
{
    const std::size_t which = midgroundIndex == ENTRANCE_MARKER_TILE ? 0 : 1;
    if (!markerIcons[which]) {
        markerIcons[which] = std::make_unique<Sprite>(
            which == 0 ? "doodads/entrance.png" : "doodads/exit.png", 16, 16, 1, 0, 0.f, 0.f, false, false);
        markerIcons[which]->setOrigin(0.f, 0.f);
    }
    markerIcons[which]->lazyLoadTexture();
    return markerIcons[which].get();
}

void LevelEditor::drawMarkerTiles(sf::RenderTarget& out)
{
    // The entrance and exit markers are midground tiles whose own picture is plain ground: they are shown as the
    // doors they become, on a tint of their own, so that a painted marker is never taken for ground.
    const float pulse = 0.5f + 0.5f * std::cos(2.f * 3.14159265f * pulsePhase(frameCounter));
    for (int x = 0; x < currRoom->width; ++x) {
        for (int y = 0; y < currRoom->height; ++y) {
            const Tile* tile = currRoom->getTile(x, y);
            if (tile == nullptr || (tile->midground != ENTRANCE_MARKER_TILE && tile->midground != EXIT_MARKER_TILE))
                continue;
            const sf::Vector2f position(static_cast<float>((x + roomGridX * currRoom->widthOfSingleRoom) * 16),
                static_cast<float>((y + roomGridY * currRoom->heightOfSingleRoom) * 16));
            sf::Color tint = markerColor(tile->midground);
            sf::Color fill = tint;
            fill.a = static_cast<sf::Uint8>(70 + 50 * pulse);
            drawBox(out, position, sf::Vector2f(16.f, 16.f), fill, tint);
            if (Sprite* icon = markerIcon(tile->midground)) {
                icon->setPosition(position.x, position.y);
                icon->draw(out);
            }
        }
    }
}

void LevelEditor::draw(sf::View& view)
{
    if (target == nullptr)
        return;
    sf::RenderTarget& out = *target;

    // 1. The view: zoom 0.5 shows half the window's extent, the room at twice the window's scale.
    view.setCenter(viewCenter + panOffset);
    view.setSize(viewSize * zoom);
    out.setView(view);

    // Until this draw finds them, nothing is under the pointer (hidden entities can never be hovered).
    hoveredEntities.clear();
    linkHighlighted = false;

    // 2. The backdrop.
    if (shownLevel != nullptr) {
        if (!levelView)
            levelView = std::make_shared<LevelView>();
        levelView->drawSky(out, view, *shownLevel);
    } else if (currRoom) {
        drawBox(out, sf::Vector2f(0.f, 0.f),
            sf::Vector2f(static_cast<float>(currRoom->width) * TILE, static_cast<float>(currRoom->height) * TILE),
            sf::Color(100, 100, 100, 255), sf::Color(0, 255, 0, 200));
    }

    // 3. In place, the level's own tiles around the room, leaving out the room's rectangle.
    if (shownLevel != nullptr && shownLevel == gameLevel && !worldMode) {
        const sf::Vector2f centre = view.getCenter();
        const sf::Vector2f half = view.getSize() / 2.f;
        const int x0 = std::max(0, static_cast<int>(std::floor(centre.x - half.x)) / 16);
        const int x1 = std::min(shownLevel->width - 1, static_cast<int>(std::floor(centre.x + half.x)) / 16);
        const int y0 = std::max(0, static_cast<int>(std::floor(centre.y - half.y)) / 16);
        const int y1 = std::min(shownLevel->height - 1, static_cast<int>(std::floor(centre.y + half.y)) / 16);
        levelView->drawBackground(out, *shownLevel, x0, x1, y0, y1, false, true);
        levelView->drawFarground(out, *shownLevel, x0, x1, y0, y1, false, true);
        levelView->drawMidground(out, *shownLevel, x0, x1, y0, y1, false, true);
        levelView->drawForeground(out, *shownLevel, x0, x1, y0, y1, false, true);
        levelView->drawCloseground(out, *shownLevel, x0, x1, y0, y1, false, true);
    }

    // 4. The room's own tiles.
    if (currRoom) {
        std::array<bool, 5> visible {};
        for (std::size_t layer = 0; layer < visible.size() && layer < layerVisible.size(); ++layer)
            visible[layer] = layerVisible[layer];
        currRoom->drawTiles(out, roomGridX, roomGridY, visible);
        if (visible[2])
            drawMarkerTiles(out);
    }

    const sf::Vector2f pointer = worldPointUnderPointer();
    const bool hoverAllowed = !pointerOverGui();
    const float phase = pulsePhase(frameCounter);

    if (currRoom && entitiesVisible) {
        // 5. The entities, and which of them are under the pointer.
        for (const std::shared_ptr<Entity>& entity : roomEntities) {
            if (!entity)
                continue;
            setDrawAlpha(*entity, 1.f);
            entity->updateSprite();
            if (entity->type == EntityType::HOVER_TEXT)
                setDrawAlpha(*entity, 0.1f);
            entity->draw(out);
            entity->drawHitbox(out);
            if (entity->type == EntityType::SHOP)
                entity->drawEditorInfo(out);
            if (editMode == EDIT_ENTITIES && hoverAllowed && entity->x <= pointer.x
                && pointer.x < entity->x + entity->width && entity->y <= pointer.y
                && pointer.y < entity->y + entity->height)
                hoveredEntities.push_back(entity);
        }

        // 6. The hovered entity, and the entities it is linked to.
        if (hoverIndex < 0 || hoverIndex >= static_cast<std::int32_t>(hoveredEntities.size()))
            hoverIndex = 0;
        std::shared_ptr<Entity> hovered;
        if (!hoveredEntities.empty())
            hovered = hoveredEntities[static_cast<std::size_t>(hoverIndex)];
        if (hovered) {
            if (hovered->type == EntityType::HOVER_TEXT) {
                setDrawAlpha(*hovered, 0.9f);
                hovered->draw(out);
            } else {
                hovered->drawEditorInfo(out);
            }
            sf::RectangleShape box(sf::Vector2f(hovered->width, hovered->height));
            box.setPosition(hovered->x, hovered->y);
            box.setOutlineThickness(1.f);
            switch (entityTool) {
            case TOOL_NEW_DELETE:
                box.setOutlineColor(sf::Color(255, 0, 0, 70));
                box.setFillColor(sf::Color(255, 0, 0, 40));
                break;
            case TOOL_MOVE_MODIFY:
                box.setOutlineColor(sf::Color(255, 255, 0, 255));
                box.setFillColor(sf::Color::Transparent);
                break;
            case TOOL_LINK:
                box.setOutlineColor(sf::Color(100, 255, 100, 255));
                box.setFillColor(sf::Color::Transparent);
                break;
            }
            out.draw(box);

            if (!hovered->links.empty()) {
                linkHighlighted = true;
                // Pulses from 150 to nothing and back once a second, and stays clear half of the time.
                const float wave = std::max(std::cos(2.f * PI * phase), 0.f);
                const auto alpha = static_cast<sf::Uint8>(std::floor(wave * 150.f));
                box.setFillColor(sf::Color::Transparent);
                box.setOutlineColor(sf::Color(200, 55, 160, alpha));
                for (const std::string& linkUid : hovered->links) {
                    const auto found = uidMap.find(linkUid);
                    if (found == uidMap.end() || !found->second)
                        continue;
                    Entity& linked = *found->second;
                    box.setPosition(linked.x, linked.y);
                    box.setSize(sf::Vector2f(linked.width, linked.height));
                    out.draw(box);
                    if (linked.type == EntityType::HOVER_TEXT) {
                        setDrawAlpha(linked, 0.6f);
                        linked.draw(out);
                    }
                }
            }
        }

        // 7. The links among the room's entities; links to entities the room does not hold are not drawn.
        for (const std::shared_ptr<Entity>& entity : roomEntities) {
            if (!entity)
                continue;
            for (const std::string& linkUid : entity->links) {
                const auto found = uidMap.find(linkUid);
                if (found == uidMap.end() || !found->second)
                    continue;
                drawLinkLine(false, entity == hovered, entity->getCenter(), found->second->getCenter());
            }
        }

        // 8. The link being dragged snaps to a hovered entity that may be linked to.
        if (pendingLinkSource) {
            sf::Vector2f end = pointer;
            if (hovered && Entity::isValidEditorLink(pendingLinkSource->type, hovered->type))
                end = hovered->getCenter();
            drawLinkLine(true, false, pendingLinkSource->getCenter(), end);
        }
    }

    // 9. The brush under the pointer.
    if (menu == MENU_NONE && editMode == EDIT_TILES && hoverAllowed)
        drawBrushPreview(out);

    // 10. The shade outside the room and its exits.
    drawOutsideShade();
}

void LevelEditor::drawLinkLine(bool pending, bool hovered, sf::Vector2f from, sf::Vector2f to)
{
    if (target == nullptr)
        return;
    const sf::Vector2f d = to - from;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    const sf::Vector2f unit = length >= 1e-9f ? d / length : d;
    const float angle = std::atan2(unit.y, unit.x) * DEGREES_PER_RADIAN;

    float strength = 0.25f;
    if (pending)
        strength = 1.f;
    else if (linkHighlighted)
        strength = hovered ? 1.f : 0.15f;

    sf::RectangleShape line(sf::Vector2f(length, 1.f));
    line.setPosition(from);
    line.setRotation(angle);
    line.setFillColor(sf::Color(100, 255, 100, static_cast<sf::Uint8>(std::floor(strength * 100.f))));
    target->draw(line);

    // A marker travels from the source to the linked entity once a second.
    if (!pending && length > 0.01f) {
        const float segment = length < 8.f ? length / 2.f : 8.f;
        const float travelled = length * pulsePhase(frameCounter);
        sf::RectangleShape marker(sf::Vector2f(std::min(segment, length - travelled), 1.f));
        marker.setPosition(from + unit * travelled);
        marker.setRotation(angle);
        marker.setFillColor(sf::Color(200, 50, 100, static_cast<sf::Uint8>(std::floor(strength * 200.f))));
        target->draw(marker);
    }
}

void LevelEditor::drawOutsideShade()
{
    if (target == nullptr)
        return;
    const sf::View& view = target->getView();
    const float viewLeft = view.getCenter().x - view.getSize().x / 2.f;
    const float viewTop = view.getCenter().y - view.getSize().y / 2.f;
    const float viewRight = viewLeft + view.getSize().x;
    const float viewBottom = viewTop + view.getSize().y;
    const sf::Color shade(0, 0, 0, 180);

    sf::RectangleShape rect;
    rect.setFillColor(shade);
    const auto fill = [&](float left, float top, float right, float bottom) {
        rect.setPosition(left, top);
        rect.setSize(sf::Vector2f(right - left, bottom - top));
        target->draw(rect);
    };

    if (!currRoom) {
        fill(0.f, 0.f, view.getSize().x, view.getSize().y);
        return;
    }

    const float cw = static_cast<float>(currRoom->widthOfSingleRoom) * TILE;
    const float ch = static_cast<float>(currRoom->heightOfSingleRoom) * TILE;
    const float left = static_cast<float>(roomGridX) * cw;
    const float top = static_cast<float>(roomGridY) * ch;
    const float right = left + static_cast<float>(currRoom->width) * TILE;
    const float bottom = top + static_cast<float>(currRoom->height) * TILE;
    fill(viewLeft, viewTop, viewRight, top);
    fill(viewLeft, bottom, viewRight, viewBottom);
    fill(viewLeft, top, left, bottom);
    fill(right, top, viewRight, bottom);

    if (!linkIcon)
        return;
    // The marker turns about its middle, so that each sits centred on its place whichever way it points.
    linkIcon->lazyLoadTexture();
    linkIcon->setOrigin(
        static_cast<float>(linkIcon->getFrameWidth()) / 2.f, static_cast<float>(linkIcon->getFrameHeight()) / 2.f);
    // One marker 18 pixels outside the room's edge at the middle of the first or second cell of that edge.
    struct ExitMarker {
        int bit;
        float x;
        float y;
        float rotation;
    };
    const ExitMarker markers[] = {
        { Room::BIT_LEFT, left - 18.f, top + ch / 2.f, 180.f },
        { Room::BIT_LEFT_2, left - 18.f, top + ch / 2.f + ch, 180.f },
        { Room::BIT_UP, left + cw / 2.f, top - 18.f, 270.f },
        { Room::BIT_UP_2, left + cw / 2.f + cw, top - 18.f, 270.f },
        { Room::BIT_RIGHT, right + 18.f, top + ch / 2.f, 0.f },
        { Room::BIT_RIGHT_2, right + 18.f, top + ch / 2.f + ch, 0.f },
        { Room::BIT_DOWN, left + cw / 2.f, bottom + 18.f, 90.f },
        { Room::BIT_DOWN_2, left + cw / 2.f + cw, bottom + 18.f, 90.f },
    };
    for (const ExitMarker& marker : markers) {
        if ((currRoom->roomType & marker.bit) == 0)
            continue;
        linkIcon->setRotation(marker.rotation);
        // The sprite's own placement takes its draw offset into account.
        linkIcon->setPosition(marker.x, marker.y);
        linkIcon->draw(*target);
    }
}
