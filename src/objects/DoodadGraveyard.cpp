// The seasonal graveyard and the place test the level's seasonal spawner asks of a doodad.

#include "objects/Doodad.h"

#include "base/Log.h"
#include "base/Random.h"
#include "base/TileOf.h"
#include "level/Level.h"
#include "level/Room.h"
#include "level/Tile.h"
#include "monsters/Ghost.h"
#include "monsters/SummonedBones.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/RenderTarget.hpp>

#include <cmath>
#include <utility>

namespace {

constexpr float TILE = 16.f;
// The jitter in drawGraveyardSpots is the timer divided by 30, so a fresh shake moves a picture by
// up to about one pixel and fades from there.
constexpr std::int32_t SPOT_SHAKE_STEPS = 30;
constexpr std::uint32_t HINT_INTERVAL = 30; // a spot puffs and, while filling, one more spot shakes
// Either interval triggers a rise once the graveyard is full: ages 540, 900, 1080, 1620, 1800 and
// so on. At 2700 both match, and still a single monster rises.
constexpr std::uint32_t RISE_INTERVAL_A = 540;
constexpr std::uint32_t RISE_INTERVAL_B = 900;
constexpr int HINT_PARTICLE = 10;

constexpr float BONES_HP = 20.f;
constexpr float GHOST_HP = 18.f;

// The graveyard's own draws: the same reductions as the game's generator, from an engine only it uses.
int engineInt(std::mt19937& engine)
{
    // Clearing the top bit keeps the result from being negative, so the remainders taken from it
    // are usable as variants.
    return static_cast<int>(engine() & 0x7FFFFFFFu);
}

float engineFloat(std::mt19937& engine)
{
    return canonicalFromDraw(static_cast<std::uint32_t>(engine()));
}

// Uniform in 0 to bound - 1 (bound > 0): draws that would favour the low values are drawn again.
std::size_t engineIndex(std::mt19937& engine, std::size_t bound)
{
    const std::uint32_t range = static_cast<std::uint32_t>(bound);
    // The highest draw that leaves a whole multiple of range to accept. For range 3 it is
    // 0xFFFFFFFE, so just 0xFFFFFFFF is drawn again; for range 4 it is 0xFFFFFFFF and nothing is.
    const std::uint32_t limit = 0xFFFFFFFFu - (0xFFFFFFFFu % range + 1u) % range;
    std::uint32_t draw = static_cast<std::uint32_t>(engine());
    while (draw > limit)
        draw = static_cast<std::uint32_t>(engine());
    return draw % range;
}

// Each position from the second on swaps with a uniformly chosen position at or before it.
template <class Container> void shuffleWith(std::mt19937& engine, Container& items)
{
    for (std::size_t i = 1; i < items.size(); ++i)
        std::swap(items[i], items[engineIndex(engine, i + 1)]);
}

bool isGround(const Level& level, int column, int row)
{
    if (level.isTileSolid(column, row))
        return true;
    const Tile* tile = level.getTile(column, row);
    return tile != nullptr && tile->platform;
}

} // namespace

// Tests the doodad's box with its top left corner at (px, py) instead of x and y, so width and
// height must be set first. The box is shrunk by 8 pixels a side: px 160 and width 128 give
// columns 10 to 17.
bool Doodad::isPlaceFree(float px, float py) const
{
    const int firstColumn = tiles::tileOf(px + 8.f);
    const int lastColumn = tiles::tileOf(px + width - 8.f);
    const int firstRow = tiles::tileOf(py + 8.f);
    const int lastRow = tiles::tileOf(py + height - 8.f);
    // A box too narrow to cover a column has nothing to stand on and passes, even without a level,
    // because this test comes before the null check.
    if (lastColumn < firstColumn)
        return true;
    if (lastRow < firstRow || level == nullptr)
        return false;

    // Guards the divisions below against a room size of zero. Without a start room the cell is
    // (-1, -1), which cannot match because cells are computed for non-negative tiles.
    const bool hasStartRoom = !level->entrances.empty() && level->roomWidth > 0 && level->roomHeight > 0;
    const sf::Vector2i startCell = hasStartRoom
        ? sf::Vector2i(level->entrances.front().x / level->roomWidth, level->entrances.front().y / level->roomHeight)
        : sf::Vector2i(-1, -1);

    for (int column = firstColumn; column <= lastColumn; ++column) {
        bool good = false;
        for (int row = firstRow; row <= lastRow; ++row) {
            if (column == level->exitX && row == level->exitY)
                return false;
            if (level->roomWidth > 0 && level->roomHeight > 0 && column >= 0 && row >= 0) {
                const sf::Vector2i cell(column / level->roomWidth, row / level->roomHeight);
                if (cell == startCell)
                    return false;
                const Room* room = level->getRoom(cell.x, cell.y);
                if (room != nullptr && (room->roomType & Room::BIT_SHOP) != 0)
                    return false;
            }
            // A column needs one open tile with ground right below it. After that is found the
            // rows still run on, because a later one may hold the exit or lie in the start room or
            // a shop.
            if (good || level->isTileSolid(column, row))
                continue;
            const bool belowInside = row + 1 >= 0 && row + 1 < level->height && column >= 0 && column < level->width;
            if (belowInside && isGround(*level, column, row + 1))
                good = true;
        }
        if (!good)
            return false;
    }
    return true;
}

// The seed, the level's tiles and the doodad's position decide the whole layout. The engine's
// draws are used in sequence, so adding, dropping or moving one changes the spots and the spawn
// order after it.
void Doodad::buildGraveyard()
{
    std::mt19937 engine(graveyardSeed);

    // Settle on the ground under the centre column.
    const int centreColumn = tiles::tileOf(getCenterX());
    int groundRow = tiles::tileOf(y + height - 1.f);
    if (level != nullptr) {
        // The maximum lets the search run at least once when the doodad already sits below the
        // level. With ground in row 20 and height 64, y becomes 256 and groundRow 19; with no
        // ground found, both keep their values.
        const int lastRow = std::max(level->height, tiles::tileOf(y + height - 8.f));
        for (int row = tiles::tileOf(y + height - 8.f); row <= lastRow; ++row) {
            if (isGround(*level, centreColumn, row + 1)) {
                y = static_cast<float>(row + 1) * TILE - height;
                groundRow = row;
                break;
            }
        }
    }

    // One candidate per column: the lowest free tile standing on ground.
    backSpots.clear();
    frontSpots.clear();
    std::vector<sf::Vector2i> candidates; // (row, column)
    if (level != nullptr) {
        // Read after y has settled, so the scan covers the box at its final height: y 256 gives
        // rows 19 up to 16.
        const int topRow = tiles::tileOf(y + 8.f);
        for (int column = tiles::tileOf(x + 8.f); column <= tiles::tileOf(x + width - 8.f); ++column) {
            for (int row = groundRow; row >= topRow; --row) {
                if (!level->isTileSolid(column, row) && isGround(*level, column, row + 1)) {
                    candidates.emplace_back(row, column);
                    break;
                }
            }
        }
    }
    // These three stand in without any check of their tiles and may repeat a candidate. They also
    // guarantee at least three entries, so there is at least one front spot.
    if (candidates.size() < 3) {
        const int bottomRow = tiles::tileOf(y + height - 1.f);
        candidates.emplace_back(bottomRow, centreColumn);
        candidates.emplace_back(bottomRow, centreColumn - 1);
        candidates.emplace_back(bottomRow, centreColumn + 1);
    }

    const std::size_t n = candidates.size();
    shuffleWith(engine, candidates);
    // Eight candidates give four front spots and six attempts at back spots. In a candidate, x is
    // the row and y the column.
    for (std::size_t i = 0; i < n / 2; ++i)
        addGraveyardSpot(candidates[i].x, candidates[i].y, true, engine);
    // Shuffling again picks the back spots independently of the front ones, so one column can hold
    // both.
    shuffleWith(engine, candidates);
    for (std::size_t i = 0; i < n * 3 / 4; ++i)
        addGraveyardSpot(candidates[i].x, candidates[i].y, false, engine);

    // Five bones, five ghosts (the blanks) and five pumpkin monsters. raiseFromGraveyard reads the
    // shuffled string from index remainingSpawns - 1 downwards.
    spawnString = "!!!!!     ,,,,,";
    shuffleWith(engine, spawnString);
    remainingSpawns = GRAVEYARD_SPAWNS;
}

// A spot is the middle of its column at ground level: row 19, column 10 gives (168, 320). The
// drawing and the monsters' starting positions are offset from that point.
void Doodad::addGraveyardSpot(int row, int column, bool front, std::mt19937& engine)
{
    GraveyardSpot spot;
    spot.variant = static_cast<std::uint8_t>(engineInt(engine) % 3);
    spot.flipped = engineInt(engine) % 2 != 0;
    spot.x = static_cast<float>(column) * TILE + 8.f;
    spot.y = static_cast<float>(row + 1) * TILE;
    if (front) {
        if (spot.variant == 1)
            spot.x += engineFloat(engine) * 6.f - 3.f;
        frontSpots.push_back(spot);
        return;
    }
    // Replaces the variant drawn above. The earlier draw still counts, since it has already moved
    // the engine on.
    spot.variant = static_cast<std::uint8_t>(engineInt(engine) % 3);
    if (spot.variant == 1)
        spot.x += engineFloat(engine) * 12.f - 6.f;
    else
        spot.x -= 6.f;
    // About a quarter of the back spots are dropped, so backSpots may end up empty;
    // pickGraveyardSpot copes with that.
    if (engineFloat(engine) < 0.75f)
        backSpots.push_back(spot);
}

std::int32_t Doodad::countShakingSpots() const
{
    std::int32_t count = 0;
    for (const auto* spots : { &backSpots, &frontSpots }) {
        for (const GraveyardSpot& spot : *spots)
            count += spot.shakeTimer > 0 ? 1 : 0;
    }
    return count;
}

Doodad::GraveyardSpot* Doodad::pickGraveyardSpot()
{
    // The list by the parity of one draw; an empty list leaves the other one to pick from.
    std::vector<GraveyardSpot>* spots = (randomInt() % 2 == 0) ? &backSpots : &frontSpots;
    if (spots->empty())
        spots = (spots == &backSpots) ? &frontSpots : &backSpots;
    if (spots->empty())
        return nullptr;
    // The pointer leads into the vector itself, so it holds until buildGraveyard refills the
    // lists.
    return &(*spots)[static_cast<std::size_t>(randomInt()) % spots->size()];
}

void Doodad::stepGraveyard()
{
    // A build refills the spots and resets remainingSpawns, so steppedOnce has to be true after
    // the first step or the graveyard would start over.
    if (!steppedOnce)
        buildGraveyard();

    // A puff over a grave now and then, while it fills and while it still holds monsters.
    if (age % HINT_INTERVAL == 0 && (fillTimer < GRAVEYARD_FULL || remainingSpawns > 0)) {
        if (GraveyardSpot* spot = pickGraveyardSpot(); spot != nullptr && level != nullptr)
            level->addParticle(spot->x, spot->y - 8.f, HINT_PARTICLE, 0, false);
    }

    // The timer climbs while a player is inside and sinks back towards zero otherwise. Once it
    // reaches GRAVEYARD_FULL this block is skipped, so leaving no longer drains it.
    if (fillTimer < GRAVEYARD_FULL) {
        if (!playerInside) {
            if (fillTimer > 0)
                --fillTimer;
        } else {
            ++fillTimer;
            if (fillTimer % HINT_INTERVAL == 0) {
                if (GraveyardSpot* spot = pickGraveyardSpot())
                    spot->shakeTimer = SPOT_SHAKE_STEPS;
            }
            if (fillTimer == GRAVEYARD_FULL) {
                for (auto* spots : { &backSpots, &frontSpots }) {
                    for (GraveyardSpot& spot : *spots)
                        spot.shakeTimer = SPOT_SHAKE_STEPS;
                }
            }
        }
    }

    if (fillTimer >= GRAVEYARD_FULL && remainingSpawns > 0
        && (age % RISE_INTERVAL_A == 0 || age % RISE_INTERVAL_B == 0))
        raiseFromGraveyard();

    // Runs after the shakes are set, so a spot set to 30 in this step ends it at 29.
    for (auto* spots : { &backSpots, &frontSpots }) {
        for (GraveyardSpot& spot : *spots) {
            if (spot.shakeTimer > 0)
                --spot.shakeTimer;
        }
    }
    // doCollision raises the flag again while a player touches the box; clearing it here is what
    // makes leaving noticeable.
    playerInside = false;
}

// Keeps the puffs and the fading shakes going without filling, emptying or raising anything. It
// advances age itself, which stepGraveyard does not.
void Doodad::interpolateGraveyard()
{
    if (!steppedOnce)
        buildGraveyard();
    if (age % HINT_INTERVAL == 0 && (fillTimer < GRAVEYARD_FULL || remainingSpawns > 0)) {
        if (GraveyardSpot* spot = pickGraveyardSpot(); spot != nullptr && level != nullptr)
            level->addParticle(spot->x, spot->y - 8.f, HINT_PARTICLE, 0, false);
    }
    for (auto* spots : { &backSpots, &frontSpots }) {
        for (GraveyardSpot& spot : *spots) {
            if (spot.shakeTimer > 0)
                --spot.shakeTimer;
        }
    }
    ++age;
}

void Doodad::raiseFromGraveyard()
{
    if (level == nullptr || isClientSide)
        return;
    const std::size_t total = frontSpots.size() + backSpots.size();
    // Keeps the remainder below from dividing by zero and the index into spawnString within its
    // length.
    if (total == 0 || remainingSpawns <= 0 || static_cast<std::size_t>(remainingSpawns) > spawnString.size())
        return;
    const std::size_t index = static_cast<std::size_t>(randomInt()) % total;
    // The index runs through the front spots and then the back ones: with four in front, index 6
    // is backSpots[2].
    const GraveyardSpot spot = index < frontSpots.size() ? frontSpots[index] : backSpots[index - frontSpots.size()];
    const char what = spawnString[static_cast<std::size_t>(remainingSpawns - 1)];
    // The slot is spent before anything is made, so a monster that fails to appear is not tried
    // again.
    --remainingSpawns;

    std::shared_ptr<Entity> raised;
    if (what == '!') {
        // Bones climbing out of the grave.
        raised = Entity::spawnEntity(EntityType::SUMMONED_BONES, {});
        if (raised) {
            raised->x = spot.x - 4.f;
            raised->y = spot.y - 15.f;
            if (auto* bones = dynamic_cast<SummonedBones*>(raised.get()))
                bones->riseFromGrave();
        }
    } else if (what == ',') {
        // A pumpkin monster, which digs itself out and drops candy.
        raised = Entity::spawnEntity(EntityType::HALLOWEEN_MONSTER, {});
        if (raised) {
            raised->x = spot.x - 7.5f;
            raised->y = spot.y - 14.f;
            if (raised->isUnit)
                static_cast<Unit&>(*raised).dropsCandy = true;
        }
    } else {
        raised = Entity::spawnEntity(EntityType::GHOST, {});
        if (raised) {
            raised->x = spot.x;
            raised->y = spot.y;
            raised->hp = raised->maxHp = GHOST_HP;
            // A ghost climbs out of the grave, keeping its risen stats when it joins the level.
            if (auto* ghost = dynamic_cast<Ghost*>(raised.get()))
                ghost->rise();
        }
    }
    if (!raised) {
        LOG(L_WARNING) << "Doodad::raiseFromGraveyard: nothing rose for '" << what << "'";
        return;
    }
    level->addEntity(raised);
    // Bones take their own stats as they join the level; the grave's hit points come after.
    if (what == '!')
        raised->hp = raised->maxHp = BONES_HP;
}

void Doodad::drawGraveyardSpots(sf::RenderTarget& target, const std::vector<GraveyardSpot>& spots, std::uint8_t shade)
{
    for (const GraveyardSpot& spot : spots) {
        // Variants 0 and 2 share one sprite, and many spots reuse the same picture, so flip,
        // colour, alpha and position are set anew before each draw.
        Sprite* picture = spot.variant == 1 ? secondSprite.get() : sprite.get();
        if (picture == nullptr)
            continue;
        const float jitter
            = spot.shakeTimer > 0 ? (2.f * randomFloat() - 1.f) * static_cast<float>(spot.shakeTimer) / 30.f : 0.f;
        picture->setFlipped(spot.flipped);
        picture->setColor(shade, shade, shade);
        picture->setAlpha(255);
        picture->setPosition(spot.x + jitter, spot.y - static_cast<float>(picture->getFrameHeight()) / 2.f);
        picture->draw(target);
    }
}
