/*
 * Runs the final elevator's ride and the two force-field walls beside it. stepFinalElevator looks
 * for the destination, waits until the whole party is aboard, creates the walls with
 * buildForceField, then drives the climb and moves the walls along with it. stepPlayerBlocker is
 * the walls' own step: it turns touches into ripples of colour and lets the pictures fade. The two
 * meet in the walls' solid and collidesWithEntities flags, which the elevator clears on arrival
 * and the wall reads to know when it may go.
 */
#include "objects/Platform.h"

#include "base/Log.h"
#include "base/TileOf.h"
#include "level/Level.h"
#include "net/events/NetEvent.h"
#include "objects/Doodad.h"
#include "resources/gfx/Sprite.h"

#include <algorithm>
#include <cmath>

namespace {

// The tallest force-field column: a level is never taller than this many tiles.
constexpr int MAX_FIELD_PICTURES = 4096;

void addSoundEvent(Level& level, const char* name, sf::Vector2f position)
{
    std::shared_ptr<Entity> event = makeSoundNetEvent(name, position, 4);
    if (event)
        level.addEntity(event);
}

// Raises alpha to at least a and lowers red and blue to at most 255 - a.
void tint(sf::Color& colour, int a)
{
    // Minimum and maximum rather than sums, so where ripples overlap the stronger one wins. With a
    // = 200, red and blue end at 55 or less and alpha at 200 or more; green is left alone, so the
    // glow turns green.
    a = std::clamp(a, 0, 255);
    colour.r = static_cast<sf::Uint8>(std::min<int>(colour.r, 255 - a));
    colour.b = static_cast<sf::Uint8>(std::min<int>(colour.b, 255 - a));
    colour.a = static_cast<sf::Uint8>(std::max<int>(colour.a, a));
}

} // namespace

// The order matters: the start test needs the destination row, and the walls are placed last
// because they follow the y the elevator has after its move.
void Platform::stepFinalElevator()
{
    if (level == nullptr)
        return;
    x = originX;
    const int column = tiles::tileOf(x + width / 2.f);
    const int row = tiles::tileOf(y + height / 2.f);
    // Searches upwards from the elevator's own row for the first platform tile in its centre
    // column. A row once found is kept; until then destinationRow stays -1, the search repeats on
    // the next step and the start test refuses to go.
    if (destinationRow < 0) {
        for (int r = row; r >= 0; --r) {
            const Tile* tile = level->getTile(column, r);
            if (tile != nullptr && tile->platform) {
                destinationRow = r;
                break;
            }
        }
        destination = sf::Vector2f(x, 16.f * static_cast<float>(destinationRow));
        for (const std::shared_ptr<Entity>& entity : level->getEntitiesOfType(EntityType::DOODAD)) {
            const auto* doodad = dynamic_cast<const Doodad*>(entity.get());
            if (doodad != nullptr && doodad->doodadType == 3)
                entity->depth = -5;
        }
    }

    // Every living player on board, each with its left edge over the elevator: the force fields go up and it
    // starts.
    if (!started && !touchingPlayers.empty()
        && static_cast<int>(touchingPlayers.size()) == level->getNumLivingPlayers() && destinationRow >= 0
        && destinationRow < row && authoritative()) {
        // Touching the elevator is not enough. With x = 160 and width = 48, one player whose left
        // edge is at 150 holds the start back for everyone.
        const bool allOnBoard = std::all_of(touchingPlayers.begin(), touchingPlayers.end(), [&](const auto& player) {
            const float left = player->x + (player->altHitboxEnabled ? player->collisionBox.offsetX : 0.f);
            return left >= x && left <= x + width;
        });
        if (allOnBoard) {
            for (bool side : { false, true }) {
                std::shared_ptr<Platform>& field = side ? rightForceField : leftForceField;
                if (field)
                    continue;
                field = std::make_shared<Platform>(0.f, 0.f, PLAYER_BLOCKER);
                field->setupType(PLAYER_BLOCKER);
                field->forceFieldSide = side;
                field->forceFieldUp = true;
                // The wall stands at y = 0, so a height equal to the elevator's y reaches from the
                // top of the level down to the elevator's top. It has to be set before
                // buildForceField, which derives the number of pictures from it.
                field->height = y;
                field->collisionBox.height = y;
                field->buildForceField();
                std::shared_ptr<Entity> entity = field;
                level->addEntity(entity);
                // Joining the level set the kind up afresh: the wall keeps the elevator's height.
                field->height = y;
                field->collisionBox.height = y;
            }
            started = true;
            addSoundEvent(*level, "enemy/actFinal/lift_start.wav", getCenter());
            // The ride's scene: it keeps the party on top of the elevator (Player::checkFinalElevator).
            if (!level->isClientSide)
                level->cutscene.trigger(Cutscene::Scene::FINAL_ELEVATOR);
        }
    }

    if (started) {
        if (startTimer < 60) {
            ++startTimer;
        } else {
            // Up is negative. Further than 400 pixels away vy goes from 0 to -1.2 to -1.5 and
            // holds; nearer, it eases from that same -1.5 (400 * -0.00275 - 0.4) to -0.4. It does
            // not ease to zero, so the elevator runs past the destination, which the arrival test
            // relies on.
            const float d = std::fabs(destination.y - y);
            if (d > 400.f)
                vy = std::max(vy - 1.2f, -1.5f);
            else
                vy = d * -0.00275f - 0.4f;
        }
    }
    // A client's copy does not move itself here. It only lifts players controlled elsewhere whose
    // feet are below the elevator's top, and only while the ride's scene is on.
    if (started && isClientSide) {
        if (level->players.count && level->players.at) {
            for (std::size_t slot = 0; slot < level->players.count(); ++slot) {
                std::shared_ptr<Unit> player = level->players.at(slot);
                if (player && !player->locallyControlled && player->level == level
                    && level->cutscene.scene == Cutscene::Scene::FINAL_ELEVATOR && player->y + player->height > y)
                    player->y = y - player->height;
            }
        }
    } else if (started) {
        move(vx, vy);
        // The overshoot is taken back: at y = 191.75 with the destination at 192, the second move
        // goes down by 0.25.
        if (y < destination.y) {
            move(0.f, destination.y - y);
            for (std::shared_ptr<Platform>* field : { &leftForceField, &rightForceField }) {
                if (*field) {
                    (*field)->solid = false;
                    (*field)->collidesWithEntities = false;
                    // Drops only the elevator's own pointer. The placing loop below then skips
                    // this wall, and stepPlayerBlocker fades it out.
                    field->reset();
                }
            }
            started = false;
            vy = 0.f;
            // The row is read after the correction above, so the solid floor lies where the
            // elevator came to rest. The column range includes the one under the right edge.
            const int floorRow = tiles::tileOf(y + height / 2.f);
            for (int c = tiles::tileOf(x); c <= tiles::tileOf(x + width); ++c)
                level->setTileSolid(c, floorRow, true, true);
            if (level->cutscene.scene == Cutscene::Scene::FINAL_ELEVATOR)
                level->cutscene.stop();
            // The party has arrived: whatever waits for it at the top starts its countdown.
            if (EntityList* list = level->getEntities()) {
                for (const std::shared_ptr<Entity>& entity : *list) {
                    if (entity)
                        entity->onFinalElevatorArrived();
                }
            }
            kill();
            if (isServerSide) {
                LOG(L_SERVER) << "Platform::stepFinalElevator"
                                                << ": reached destination! kill()";
            }
            addSoundEvent(*level, "enemy/actFinal/lift_stop.wav", getCenter());
        }
    } else if (authoritative()) {
        move(vx, vy);
    }

    // The walls stand just outside the elevator's edges, their pictures just inside.
    for (Platform* field : { leftForceField.get(), rightForceField.get() }) {
        if (field == nullptr)
            continue;
        const bool right = field == rightForceField.get();
        field->x = right ? x + width : x - field->width;
        field->y = 0.f;
        field->height = std::max(y, 0.f);
        field->collisionBox.height = field->height;
        // Picture 0 sits directly on the elevator's top and higher indices stack upwards;
        // stepPlayerBlocker counts its ripples the same way.
        for (std::size_t i = 0; i < field->forceFieldSprites.size(); ++i) {
            Sprite& picture = *field->forceFieldSprites[i];
            const float offsetX = picture.isFlipped() ? picture.getOffsetX() : -picture.getOffsetX();
            const float px = right ? x + width : x;
            picture.setPosition(px + offsetX,
                y - static_cast<float>(picture.getFrameHeight()) * static_cast<float>(i + 1) - picture.getOffsetY());
        }
    }
}

void Platform::buildForceField()
{
    // Counts the rows down to the wall's centre: y = 0 and height = 800 give row 25, so 25
    // pictures. A wall without height gets none.
    const int n = std::min(tiles::tileOf(y + height / 2.f), MAX_FIELD_PICTURES);
    forceFieldSprites.clear();
    if (n <= 0)
        return;
    for (int i = 0; i < n; ++i) {
        auto picture = std::make_unique<Sprite>(
            "doodads/final-elevator-forcefield.png", 16, 16, -1, 5, 0.f, 0.f, true, false);
        picture->setOrigin(0.f, 0.f);
        picture->setTextureRect(sf::IntRect(0, 0, 32, 16));
        picture->setColor(255, 255, 255);
        // The pictures start fully transparent; only a ripple makes them visible. forceFieldSide
        // must be set before this method runs, as it decides the flip.
        picture->setAlpha(0);
        picture->setFlipped(forceFieldSide);
        forceFieldSprites.push_back(std::move(picture));
    }
}

void Platform::stepPlayerBlocker()
{
    // A ripple starts at the player's centre, measured up from the wall's bottom: bottom 400 and
    // centre 360 give position 40. Each step of contact adds another.
    for (const std::shared_ptr<Entity>& player : touchingPlayers)
        ripples.push_back(Ripple { (y + height) - (player->y + player->height / 2.f), 0.f, 4.f });

    bool allClear = true;
    for (const std::unique_ptr<Sprite>& picture : forceFieldSprites) {
        picture->animate();
        sf::Vertex* vertices = const_cast<sf::Vertex*>(picture->getVertices());
        for (int k = 0; k < 4; ++k) {
            sf::Color& colour = vertices[k].color;
            colour.r = static_cast<sf::Uint8>(std::min(colour.r + 1, 255));
            colour.g = static_cast<sf::Uint8>(std::min(colour.g + 1, 255));
            colour.b = static_cast<sf::Uint8>(std::min(colour.b + 1, 255));
            // Rounding down lets the fade finish: 255 becomes 242, and an alpha of 1 becomes 0
            // instead of lingering.
            colour.a = static_cast<sf::Uint8>(std::floor(colour.a * 0.95f));
            if (colour.a != 0)
                allClear = false;
        }
    }
    // The wall goes only after it has been released and all its pictures are transparent. Without
    // pictures allClear stays true, so it goes at once.
    if (!solid && !collidesWithEntities && allClear && !isClientSide) {
        dead = true;
        removeWhenDead = true;
    }

    const int count = static_cast<int>(forceFieldSprites.size());
    const auto picture = [&](int i) -> sf::Vertex* {
        if (i < 0 || i >= count)
            return nullptr;
        return const_cast<sf::Vertex*>(forceFieldSprites[static_cast<std::size_t>(i)]->getVertices());
    };
    for (auto it = ripples.begin(); it != ripples.end();) {
        it->radius += it->growth;
        const float r = it->radius;
        if (r >= 150.f) {
            it = ripples.erase(it);
            continue;
        }
        // Falls from 255 at the centre to 0 at radius 150, fastest at first: radius 4 gives 241,
        // radius 75 gives 63. Growing by 4 a step, a ripple is erased on its 38th step, at 152.
        const float s = 255.f - 1.7f * r - (1.f - r / 150.f) * 1.7f * r;
        const int strength = static_cast<int>(s);
        const int half = std::min(strength / 2, 127);
        // Each ripple has two fronts, one running down the column and one up. A front beyond
        // either end gets a null picture and tints nothing there, while its neighbour may still be
        // tinted at half strength.
        for (int front : { tiles::tileOf(it->position - r), tiles::tileOf(it->position + r) }) {
            if (sf::Vertex* v = picture(front)) {
                tint(v[0].color, strength);
                tint(v[1].color, strength);
            }
            if (sf::Vertex* v = picture(front + 1))
                tint(v[1].color, half);
            if (sf::Vertex* v = picture(front - 1))
                tint(v[0].color, half);
        }
        ++it;
    }
}
