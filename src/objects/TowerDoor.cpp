/*
 * Runs a sliding door that makes a run of tiles solid while closed and frees them when opened. The
 * first step with a level measures the run, which fixes fullWidth and fills doorTiles. Each step
 * then applies the open flag to the tiles, grows or shrinks width, updates dust and sound, and
 * last of all refreshes fullyExtended. interpolate repeats only the movement and its effects,
 * while received states supply position, width and flags.
 */
#include "objects/TowerDoor.h"

#include "base/Log.h"
#include "base/Random.h"
#include "base/TileOf.h"
#include "level/EntityLocation.h"
#include "level/Level.h"
#include "net/events/NetEvent.h"
#include "resources/ResourceManager.h"
#include "resources/audio/ESound.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/RenderTarget.hpp>

#include <algorithm>
#include <cmath>

namespace {

constexpr std::uint8_t NO_PLAYER = 4;
constexpr const char* STOMP_SOUND = "enemy/act1/goblin_king_stomp1.wav";
constexpr const char* RUMBLE_SOUND = "rumble_loop1.wav";
constexpr float BRACE_SPACING = 32.f;
// 180 / pi, to turn the radians of std::atan2 into degrees.
constexpr float RADIANS_TO_DEGREES = 57.29578f;

float distance(sf::Vector2f a, sf::Vector2f b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

} // namespace

TowerDoor::TowerDoor(float x, float y)
    : Unit(x, EntityType::TOWER_DOOR, y, 16.f, 16.f)
{
    hp = maxHp = 9999.f;
    invulnerable = true;
    solid = true;
    collidesWithTiles = false;
    alwaysLit = true;
    mass = 0.f;
    fireResistance = coldResistance = electricResistance = poisonResistance = 4;
    armor = 5;
    facingLeft = true;
    targetable = false;
    inanimate = true;
    networked = true;
}

TowerDoor::~TowerDoor()
{
    // The sound is shared, so letting go of this pointer alone need not end the loop.
    if (rumble)
        rumble->stop();
}

void TowerDoor::setLevel(Level* newLevel)
{
    Unit::setLevel(newLevel);
    // Another level means another run of tiles, so the next step has to measure again.
    measured = false;
    if (newLevel == nullptr)
        return;
    // The sprites exist only once the door has been given a level; until then draw returns early.
    bodySprite = std::make_unique<Sprite>("doodads/tower_door/door_texture.png", 16, 16, 1, 0, 0.f, 0.f, false, false);
    endSprite = std::make_unique<Sprite>("doodads/tower_door/door_end.png", 16, 16, 1, 0, 0.f, 0.f, false, false);
    pulleySprite = std::make_unique<Sprite>("doodads/tower_door/pulley.png", 18, 18, 1, 0, 0.f, 0.f, false, false);
    wheelSprite = std::make_unique<Sprite>("doodads/tower_door/pulley_wheel.png", 11, 11, 1, 0, 0.f, 0.f, false, false);
    standSprite = std::make_unique<Sprite>("doodads/tower_door/pulley_stand.png", 16, 32, 1, 0, 0.f, 0.f, false, false);
    braceSprite = std::make_unique<Sprite>("doodads/tower_door/pulley_brace.png", 8, 8, 1, 0, 0.f, 0.f, false, false);
    bodySprite->setOrigin(0.f, 0.f);
    endSprite->setOrigin(0.f, 0.f);
    // Pulley and wheel turn about their centres (18 / 2 = 9, 11 / 2 = 5.5), while the stand is
    // placed by its bottom centre.
    pulleySprite->setOrigin(9.f, 9.f);
    wheelSprite->setOrigin(5.5f, 5.5f);
    standSprite->setOrigin(8.f, 32.f);
    braceSprite->setOrigin(4.f, 4.f);
}

// Scans along the door's row from its own tile to the first solid tile. The own tile becomes the
// free end and the wall that was found becomes the anchor the door retracts to. It needs a
// non-null level, which step checks.
void TowerDoor::measure()
{
    const int row = tiles::tileOf(getCenterY());
    const int column = tiles::tileOf(getCenterX());
    if (!facingLeft) {
        int end = column;
        // end is exclusive: from column 5 with a wall at 9, x is 80 and the width 144 - 80 = 64,
        // four tiles.
        while (end < level->width - 1 && !level->isTileSolid(end, row))
            ++end;
        x = 16.f * static_cast<float>(column);
        width = 16.f * static_cast<float>(end) - x;
    } else {
        int start = column;
        // start is inclusive: from column 9 with a wall at 5 it stops at 6, so x is 96 and the
        // width 160 - 96 = 64.
        while (start - 1 >= 0 && !level->isTileSolid(start - 1, row))
            --start;
        x = 16.f * static_cast<float>(start);
        width = 16.f * static_cast<float>(column + 1) - x;
    }
    y = 16.f * static_cast<float>(row);
    // The length that updateExtension grows back to whenever the door closes.
    fullWidth = width;
    measured = true;
    doorTiles.clear();
    // Sampling 8 pixels in hits the middle of the first tile, away from its borders.
    const int first = tiles::tileOf(x + 8.f);
    const int tileRow = tiles::tileOf(y + 8.f);
    const int count = static_cast<int>(std::floor(width)) / 16;
    for (int i = 0; i < count; ++i) {
        // Cells that are already solid are left out, so opening the door does not free them.
        if (!level->isTileSolid(first + i, tileRow))
            doorTiles.emplace_back(first + i, tileRow);
    }
}

// Called when a closing door has reached full width. The cells are still free at that moment; the
// next step finds them in doorTiles and makes them solid.
void TowerDoor::rebuildTiles()
{
    doorTiles.clear();
    if (level == nullptr)
        return;
    const int row = tiles::tileOf(getCenterY());
    // The one-pixel inset keeps neighbours out: for x = 96 and width 64 it covers columns 6 to 9,
    // while 160 / 16 would already be column 10.
    for (int column = tiles::tileOf(x + 1.f); column <= tiles::tileOf(x + width - 1.f); ++column) {
        if (!level->isTileSolid(column, row))
            doorTiles.emplace_back(column, row);
    }
}

void TowerDoor::step()
{
    ++stepCount;
    if (!measured && level != nullptr)
        measure();
    if (level != nullptr) {
        if (open) {
            for (const auto& [column, row] : doorTiles) {
                if (level->isTileSolid(column, row) && level->getTile(column, row) != nullptr)
                    level->setTileSolid(column, row, false, true);
            }
            // With the list empty, later steps of an open door touch no tiles, even if something
            // else fills one of the cells.
            doorTiles.clear();
        } else {
            // Only a cell that is free is made solid: a closed door changes no tile from one step to the next,
            // so it queues nothing for the clients while it stands.
            for (const auto& [column, row] : doorTiles) {
                if (!level->isTileSolid(column, row) && level->getTile(column, row) != nullptr)
                    level->setTileSolid(column, row, true, true);
            }
        }
    }
    updateExtension();
    updateRumble();
    // This must come after updateExtension, which needs the previous step's value to notice that
    // the door has only just closed.
    fullyExtended = fullWidth <= width;
}

// Measuring, changing solid tiles and setting fullyExtended are left out here; a copy gets its
// position and flags through setEntityState.
void TowerDoor::interpolate()
{
    ++stepCount;
    updateExtension();
    updateRumble();
}

void TowerDoor::stomp()
{
    // Copies add no events of their own; only the authority creates the shake and the sound.
    if (level == nullptr || isClientSide)
        return;
    std::shared_ptr<Entity> shake = makeScreenShakeNetEvent(getCenter(), 512, 5, 5.f);
    level->addEntity(shake);
    std::shared_ptr<Entity> sound = makeSoundNetEvent(STOMP_SOUND, getCenter(), NO_PLAYER);
    level->addEntity(sound);
}

// Closing moves a pixel a step and opening a quarter pixel: a 64-pixel door needs 48 steps to
// close from its 16-pixel stub, but 48 / 0.25 = 192 to retract to it.
void TowerDoor::updateExtension()
{
    const float turn = facingLeft ? -1.f : 1.f;
    if (!open) {
        collidesWithEntities = true;
        if (width < fullWidth) {
            width += 1.f;
            // x moves against the growth, so the right edge, x + width, stays at the anchor wall.
            if (!facingLeft)
                x -= 1.f;
            pulleyAngle += turn;
            wheelAngle += 2.f * turn;
            // The step that reaches full width does not return here but goes on to the closing
            // check below.
            if (width < fullWidth)
                return;
        }
        // Still false only on the step that completes the closing, so the stomp and the rebuild
        // are not repeated while step keeps the flag up to date. It starts out true, so a newly
        // measured door makes no stomp.
        if (!fullyExtended) {
            stomp();
            rebuildTiles();
        }
    } else if (width > 16.f) {
        // The tiles are given back at once, but the door itself goes on colliding with entities
        // until it has retracted.
        collidesWithEntities = true;
        width -= 0.25f;
        if (!facingLeft)
            x += 0.25f;
        pulleyAngle -= turn;
        wheelAngle -= 2.f * turn;
        // The stomp sounds once, because from the next step on the width no longer passes the test
        // above.
        if (width <= 16.f)
            stomp();
    } else {
        // A stub of one tile or less no longer gets in the way of entities.
        collidesWithEntities = false;
    }
}

// Uses the same two conditions as updateExtension, so dust and rumble end when the width reaches
// either limit.
bool TowerDoor::moving() const
{
    return (!open && width < fullWidth) || (open && width > 16.f);
}

void TowerDoor::updateRumble()
{
    if (!moving()) {
        // Dropping the pointer as well makes the next movement start a new sound with a new fade.
        if (rumble) {
            rumble->stop();
            rumble.reset();
        }
        return;
    }
    // Dust appears every second step at the anchor edge, at a random height. It comes before the
    // server test, so a server adds it too.
    if (stepCount % 2 == 1 && level != nullptr) {
        const float anchorX = facingLeft ? x : x + width;
        level->addParticle(anchorX, y + static_cast<float>(randomFloat()) * height, 2, 0, false);
    }
    if (isServerSide)
        return;
    if (!rumble) {
        // A null result leaves rumble empty, so the next moving step tries again. The sound starts
        // silent and fades in from there.
        rumble = ResourceManager::playSound(RUMBLE_SOUND, true, getCenterX(), getCenterY(), true);
        rumbleFade = 0.f;
        if (rumble) {
            rumble->volumeFactor = 0.f;
            rumble->applyLevel();
        }
        return;
    }
    // Adding 0.05 a step reaches the cap of 0.525 on the eleventh step.
    rumbleFade = std::min(rumbleFade + 0.05f, 0.525f);
    rumble->volumeFactor = rumbleFade;
    rumble->applyLevel();
    // The centre shifts as the width changes, so the sound's position has to follow it.
    rumble->x = getCenterX();
    rumble->y = getCenterY();
}

void TowerDoor::draw(sf::RenderTarget& target)
{
    if (!bodySprite)
        return;
    // The body repeats its texture along the door.
    if (const sf::Texture* texture = ResourceManager::getTexture("doodads/tower_door/door_texture.png")) {
        // The body leaves room for the 16-pixel end piece at the free end; facing left, it reaches
        // one pixel under that piece.
        const float bodyLeft = facingLeft ? x : x + 16.f;
        const float bodyWidth = facingLeft ? width - 15.f : width - 16.f;
        // Ties the texture to the free end: at width 64 it runs from -48 to 1, at width 60 from
        // -44 to 1, so the pattern slides with the door instead of being uncovered in place.
        const float texLeft = facingLeft ? std::trunc(16.f - width) : 0.f;
        if (bodyWidth > 0.f) {
            // Corners in strip order: top left, top right, bottom left, bottom right.
            const sf::Vertex quad[4] = {
                sf::Vertex(sf::Vector2f(bodyLeft, y), sf::Vector2f(texLeft, 0.f)),
                sf::Vertex(sf::Vector2f(bodyLeft + bodyWidth, y), sf::Vector2f(texLeft + bodyWidth, 0.f)),
                sf::Vertex(sf::Vector2f(bodyLeft, y + 16.f), sf::Vector2f(texLeft, 16.f)),
                sf::Vertex(sf::Vector2f(bodyLeft + bodyWidth, y + 16.f), sf::Vector2f(texLeft + bodyWidth, 16.f)),
            };
            sf::RenderStates states;
            states.texture = texture;
            target.draw(quad, 4, sf::TriangleStrip, states);
        }
    }
    endSprite->setFlipped(!facingLeft);
    endSprite->setPosition(facingLeft ? x + width - 16.f : x + 16.f, y);
    endSprite->draw(target);

    // The stand and pulley sit 56 pixels beyond the anchor edge, which does not move, so only the
    // rope's end at the door changes place.
    const float pulleyX = facingLeft ? x - 56.f : x + width + 56.f;
    const float wheelX = facingLeft ? pulleyX - 3.5f : pulleyX + 3.5f;
    const float endX = facingLeft ? x + width - 9.f : x + 9.f;
    ropeAcross[0] = sf::Vertex(sf::Vector2f(endX, y + 7.f));
    ropeAcross[1] = sf::Vertex(sf::Vector2f(endX, y + 9.f));
    ropeAcross[2] = sf::Vertex(sf::Vector2f(wheelX, y + 7.f));
    ropeAcross[3] = sf::Vertex(sf::Vector2f(wheelX, y + 9.f));
    // The rope's length in pixels is also its texture length, so the texture repeats rather than
    // stretches as the door moves.
    const float across = distance(ropeAcross[0].position, ropeAcross[2].position);
    ropeAcross[0].texCoords = sf::Vector2f(0.f, 1.f);
    ropeAcross[1].texCoords = sf::Vector2f(0.f, 3.f);
    ropeAcross[2].texCoords = sf::Vector2f(across, 1.f);
    ropeAcross[3].texCoords = sf::Vector2f(across, 3.f);
    const float side = facingLeft ? -1.f : 1.f;
    ropeUp[0] = sf::Vertex(sf::Vector2f(wheelX, y + 5.5f));
    ropeUp[1] = sf::Vertex(sf::Vector2f(wheelX + 2.f * side, y + 5.5f));
    ropeUp[2] = sf::Vertex(sf::Vector2f(wheelX + 2.f * side, y - 16.f));
    ropeUp[3] = sf::Vertex(sf::Vector2f(wheelX + 4.f * side, y - 16.f));
    const float up = distance(ropeUp[0].position, ropeUp[2].position);
    // The rising strip starts at the texture position where the first one ended, which keeps the
    // rope pattern unbroken round the wheel.
    ropeUp[0].texCoords = sf::Vector2f(across, 1.f);
    ropeUp[1].texCoords = sf::Vector2f(across, 3.f);
    ropeUp[2].texCoords = sf::Vector2f(across + up, 1.f);
    ropeUp[3].texCoords = sf::Vector2f(across + up, 3.f);
    sf::RenderStates rope;
    rope.texture = ResourceManager::getTexture("doodads/tower_door/rope.png");
    target.draw(ropeAcross, 4, sf::TriangleStrip, rope);
    target.draw(ropeUp, 4, sf::TriangleStrip, rope);

    // Braces every 32 pixels of rope, the overshoot carried from the first strip to the second.
    float next = BRACE_SPACING;
    for (const sf::Vertex* strip : { ropeAcross, ropeUp }) {
        // The midpoints of the first and last vertex pairs give the centre line of the strip.
        const sf::Vector2f from = (strip[0].position + strip[1].position) / 2.f;
        const sf::Vector2f to = (strip[2].position + strip[3].position) / 2.f;
        const float length = distance(from, to);
        // An empty strip has no direction, and dividing by its length would give no usable
        // numbers.
        if (length <= 0.f)
            continue;
        const sf::Vector2f direction = (to - from) / length;
        braceSprite->setRotation(std::atan2(direction.y, direction.x) * RADIANS_TO_DEGREES);
        while (next < length) {
            braceSprite->setPosition(from + direction * next);
            braceSprite->draw(target);
            next += BRACE_SPACING;
        }
        // For a strip of 100 pixels the braces stand at 32, 64 and 96; next is then 128 - 100 =
        // 28, the distance into the second strip.
        next -= length;
    }

    // Stand, pulley and wheel are drawn last so that they cover the rope.
    standSprite->setPosition(pulleyX, y);
    standSprite->draw(target);
    pulleySprite->setPosition(pulleyX, y - 16.f);
    pulleySprite->setRotation(pulleyAngle);
    pulleySprite->draw(target);
    wheelSprite->setPosition(wheelX, y + 5.5f);
    wheelSprite->setRotation(wheelAngle);
    wheelSprite->draw(target);
}

EntityState& TowerDoor::getEntityState()
{
    entityState.x = x;
    entityState.y = y;
    entityState.dx = width;
    entityState.hp = hp;
    // A closed, full door facing left sends 2 + 4 = 6; the same door while retracting sends 1 + 2
    // = 3.
    entityState.flags = (open ? 1u : 0u) | (facingLeft ? 2u : 0u) | (fullyExtended ? 4u : 0u);
    return entityState;
}

void TowerDoor::setEntityState(const EntityState& state)
{
    // A refused place leaves every field as it was, and awaitingFirstState stays set too.
    if (!acceptsReceivedPlace(state, "TowerDoor::setEntityState"))
        return;
    x = state.x;
    y = state.y;
    // A width beyond any level is refused: the door keeps what it has.
    if (std::isfinite(state.dx) && state.dx >= 0.f && state.dx < 65536.f)
        width = state.dx;
    hp = state.hp;
    open = (state.flags & 1u) != 0;
    facingLeft = (state.flags & 2u) != 0;
    // A copy never measures its opening: it learns from the server whether the door has closed all the way.
    fullyExtended = (state.flags & 4u) != 0;
    awaitingFirstState = false;
}

void TowerDoor::save(EntityLocation& location)
{
    Entity::save(location);
    location.variables.emplace_back("facingLeft", facingLeft);
}

// Without a "facingLeft" entry the constructor's true stays; with several, the last one wins. The
// value has to be in place before the first step with a level, because measure scans towards that
// side.
void TowerDoor::load(const EntityLocation& location)
{
    for (const EntityVariable& variable : location.variables) {
        if (variable.name == "facingLeft")
            facingLeft = variable.getBool();
    }
}

std::string TowerDoor::editorMod()
{
    // Flipped first, so the message reports the new side.
    facingLeft = !facingLeft;
    return std::string("TowerDoor::editorMod") + ": set facingLeft=" + (facingLeft ? "1" : "0");
}
