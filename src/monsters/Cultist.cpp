// The cultist's body: its stats, sprites, hits, replicated state and drawing. Its step and casts are in
// CultistAi.cpp.
#include "monsters/Cultist.h"

#include "base/Log.h"
#include "base/Random.h"
#include "level/Level.h"
#include "monsters/CreatureKit.h"
#include "monsters/ReceivedState.h"
#include "net/events/NetEvent.h"
#include "net/events/ParticleNetEvent.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/RenderStates.hpp>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

constexpr const char* HURT_SOUND = "enemy/branch1/cultist_mage_hurt.wav";
constexpr const char* DEATH_SOUND = "enemy/branch1/cultist_mage_death.wav";

// Frame counts of the sheets, used when the image itself is not at hand.
constexpr int FLYING_FRAMES = 6;
constexpr int CAST_FRAMES = 6;
constexpr int DEAD_FRAMES = 6;
constexpr int HURT_FRAMES = 2;
constexpr int ARMOR_WALK_FRAMES = 8;
constexpr int DOG_CHARGE_FRAMES = 8;

// updateSprite and draw both ask this, so a preview is placed and shown for the same moves. Each
// of them then takes the dog's preview for whatever isn't MOVE_SUMMON_ARMOR, so a third summon
// added here would also need its own choice in both places.
bool isSummon(std::int32_t move)
{
    return move == Cultist::MOVE_SUMMON_DOG || move == Cultist::MOVE_SUMMON_ARMOR;
}

} // namespace

// A kind outside CURSES up to, but not including, NO_CASTS is stored as NO_CASTS. The warning
// compares the stored kind with the argument, so passing NO_CASTS itself is silent.
Cultist::Cultist(float x, float y, std::int32_t cultistKind)
    : SpriteCreature(x, y, EntityType::CULTIST, WIDTH, HEIGHT)
    , kind(cultistKind >= CURSES && cultistKind < NO_CASTS ? cultistKind : NO_CASTS)
{
    if (kind != cultistKind)
        LOG(L_WARNING) << "Cultist::Cultist: the kind " << cultistKind << " casts nothing";
    facingLeft = randomInt() % 2 != 0;
    removeWhenDead = false;
    experienceValue = 5;
    isCreature = true;
    dropsStuckProjectiles = true;
    initSprites();
}

Cultist::~Cultist() = default;

// Sets the stats in layers, each overwriting the one before, and refills hp to the new maximum, so
// calling it on a wounded body heals it. With both multipliers at 1 a plain cultist has 16 hp and
// a champion 80; a champion in new game plus ends with 48 hp and speed 0.91, but keeps cold
// resistance 4 because the last layer doesn't touch it.
void Cultist::initSprites()
{
    const float f = hpMultiplier;
    hp = maxHp = 16.f * f;
    speed = 0.7f;
    coldResistance = 0;
    // The cast drops the fraction: a damage multiplier of 1.5 gives 7.5, stored as 7.
    boltDamage = static_cast<std::int32_t>(5.f * damageMultiplier);
    if (championLevel > 0) {
        hp = maxHp = 80.f * f;
        speed = 1.f;
        coldResistance = 4;
    }
    // New game plus comes last and replaces what both set.
    if (newGamePlus) {
        hp = maxHp = 48.f * f;
        speed = 0.91f;
        boltDamage = static_cast<std::int32_t>(15.f * damageMultiplier);
    }
}

bool Cultist::setChampion(int newChampionLevel)
{
    return becomeChampion(newChampionLevel, "demon_mage", false);
}

void Cultist::setLevel(Level* newLevel)
{
    // Leaving a level drops the summons before the base class is told; the sheets are left as they
    // are and are replaced on the next join.
    if (newLevel == nullptr)
        summons.clear();
    Monster::setLevel(newLevel);
    if (newLevel == nullptr)
        return;
    const creature::SheetMaker make(*this, 32, 32);
    flyingSprite = make("monster/demon_mage/flying.png", -1, 5, true, FLYING_FRAMES);
    castSprite = make("monster/demon_mage/cast.png", -1, 4, true, CAST_FRAMES);
    deadSprite = make.sized("monster/demon_mage/dead.png", 32, 32, -1, 5, 0.f, 8.f, false, DEAD_FRAMES);
    hurtSprite = make("monster/demon_mage/hurt.png", -1, 10, false, HURT_FRAMES);
    armorPreview = make.sized("monster/demon_knight/walk.png", 48, 48, -1, 4, 0.f, 14.f, true, ARMOR_WALK_FRAMES);
    dogPreview = make.sized("monster/demon_dog/charge.png", 48, 48, -1, 3, 0.f, 17.f, true, DOG_CHARGE_FRAMES);
    // currentSprite is a plain pointer into one of the sheets. The assignments above replace those
    // sheets, so it has to be pointed at a new one before anything draws.
    currentSprite = flyingSprite.get();
}

sf::Vector2f Cultist::summonPoint() const
{
    return sf::Vector2f(getCenterX() + (facingLeft ? -SUMMON_DISTANCE : SUMMON_DISTANCE), getCenterY());
}

sf::Vector2f Cultist::handPoint() const
{
    return sf::Vector2f(getCenterX() + (facingLeft ? -HAND_REACH : HAND_REACH), getCenterY());
}

// An empty queue reads as hovering, which spares callers the emptiness check. describeState looks
// at the queue itself, because it tells floating from hovering.
std::int32_t Cultist::frontMove() const
{
    return moveQueue.empty() ? MOVE_HOVER : moveQueue.front().first;
}

// Offers the open tiles above, below, left and right, never diagonals, and asks for no floor since
// the body flies. In an empty level larger than one tile each way, the cell at row 0, column 0
// yields row 1, column 0 and then row 0, column 1. Without a level the list comes back empty, not
// stale.
void Cultist::findNeighbors(const PathManager::PathNode& cell, std::vector<PathManager::PathNode>& moves)
{
    moves.clear();
    if (level == nullptr)
        return;
    const int steps[4][2] = { { -1, 0 }, { 1, 0 }, { 0, -1 }, { 0, 1 } };
    for (const auto& [dRow, dColumn] : steps) {
        const int row = cell.row + dRow;
        const int column = cell.column + dColumn;
        // The bounds are tested first so that isTileSolid is asked only about tiles inside the
        // grid. It takes the column before the row, the reverse of the node's order here.
        if (row < 0 || column < 0 || row >= level->height || column >= level->width || level->isTileSolid(column, row))
            continue;
        PathManager::PathNode node;
        node.row = row;
        node.column = column;
        node.moveType = WALK;
        moves.push_back(node);
    }
}

// ---- Contacts and hits ----

void Cultist::doCollision(const std::shared_ptr<Entity>& other)
{
    if (other && other.get() != this)
        creature::slideOffUnitBelow(*this, *other);
}

int Cultist::hurt(DamageInfo& info)
{
    // The fright comes before the damage is judged, so a hit answered with something other than 1
    // still starts the chase timer, the alert and the search for a target.
    chaseTimer = CHASE_STEPS;
    playAlert();
    awareness = FRIGHTENED;
    requestRetarget(240.f, false, {});
    const int result = creature::takeHurt(*this, info);
    if (result != 1)
        return result;
    // The cast is lost; the next step backs away.
    if (castTimer > 0) {
        interrupted = true;
        castTimer = 0;
    }
    int count = 5;
    // takeHurt has already run the death, so `dead` covers the killing blow: 10 particles and the
    // death sound instead of 5 and, above 1 damage, the hurt sound.
    if (dead) {
        depth = 1;
        count = 10;
        playSound(DEATH_SOUND);
    } else if (info.damage > 1) {
        playSound(HURT_SOUND);
    }
    // Other damage types bring neither the burst nor the flip of the toggle, though their sounds
    // have already played.
    if (info.type == DamageType::PHYSICAL) {
        if (level != nullptr && !isClientSide) {
            creature::addBurst(*this, 0, count);
        }
        hurtToggle = !hurtToggle;
    }
    return 1;
}

// Does nothing on a client's copy or without a level, so hurt can call it unconditionally. The
// sound comes from (x, y), not from the centre that creature::playAtCentre uses.
void Cultist::playSound(const char* name)
{
    if (level != nullptr && !isClientSide)
        level->playSound(sf::Vector2f(x, y), NetEvent::NO_ORIGINATOR, name);
}

// ---- Replicated state ----
// flags: 0 dead, 1 on the ground, 2 in water, 3 facing left, 6 the queue is empty, 7 it holds at most one move,
// 9 the hurt toggle, 30-31 the kind. flags2: 8-15 the alert cool-down, 16-23 the cast timer, 24-31 the stun timer.
// flags3: the first move and its duration in bytes 3 and 2, the second in bytes 1 and 0. flags4: 24-31 the path
// refresh, 0-15 the awareness as a signed 16-bit number (it goes down to FRIGHTENED, which no byte holds).

EntityState& Cultist::getEntityState()
{
    EntityState& out = Unit::getEntityState();
    // Holds the value to 0..255 before shifting, so an oversized timer can't spill into the
    // neighbouring byte: 300 is sent as 255 and -5 as 0. A cast timer of 40 at index 2 becomes
    // 0x280000.
    auto byte = [](std::int32_t value, int index) {
        return static_cast<std::uint32_t>(std::clamp(value, 0, 255)) << (8 * index);
    };
    std::uint32_t flags = 0;
    flags |= (dead ? 1u : 0u) | (onGround ? 2u : 0u) | (inWater ? 4u : 0u) | (facingLeft ? 8u : 0u);
    // Bits 6 and 7 give the queue's length: both set for none, only bit 7 for one, neither for two
    // or more. They are needed because move 0 with duration 0 packs to the same zero bytes as no
    // move at all.
    flags |= (moveQueue.empty() ? 1u : 0u) << 6;
    flags |= (moveQueue.size() <= 1 ? 1u : 0u) << 7;
    flags |= (hurtToggle ? 1u : 0u) << 9;
    flags |= (static_cast<std::uint32_t>(kind) & 3u) << 30;
    out.flags = flags;
    out.flags2 = byte(alertCooldown, 1) | byte(castTimer, 2) | byte(stunTimer, 3);
    std::uint32_t queue = 0;
    if (!moveQueue.empty())
        queue |= byte(moveQueue[0].first, 3) | byte(moveQueue[0].second, 2);
    // Two moves at most travel, so a queue of five arrives as its first two.
    if (moveQueue.size() > 1)
        queue |= byte(moveQueue[1].first, 1) | byte(moveQueue[1].second, 0);
    out.flags3 = queue;
    // The step through an unsigned 16-bit type keeps a negative awareness in the low half: -2
    // becomes 0xFFFE. Widened directly from the signed type, its sign bits would fill the path
    // refresh byte.
    out.flags4 = byte(pathRefresh, 3) | static_cast<std::uint16_t>(static_cast<std::int16_t>(awareness));
    return out;
}

// Decodes the queue and awareness into locals and checks them before any of the body's state is
// written, so a state refused for either leaves the copy as it was.
void Cultist::setEntityState(const EntityState& received)
{
    if (!creature::acceptsState(*this, received, "Cultist::setEntityState", refusalLogged))
        return;
    auto byte = [](std::uint32_t word, int index) { return static_cast<std::int32_t>((word >> (8 * index)) & 0xFFu); };
    const bool empty = ((received.flags >> 6) & 1u) != 0;
    const bool atMostOne = ((received.flags >> 7) & 1u) != 0;
    std::deque<std::pair<std::int32_t, std::int32_t>> queue;
    if (!empty)
        queue.emplace_back(byte(received.flags3, 3), byte(received.flags3, 2));
    if (!empty && !atMostOne)
        queue.emplace_back(byte(received.flags3, 1), byte(received.flags3, 0));
    // Going back through the signed 16-bit type restores the sign: 0xFFFE reads as -2, not 65534.
    const auto receivedAwareness = static_cast<std::int32_t>(static_cast<std::int16_t>(received.flags4 & 0xFFFFu));
    // Only the upper bound needs testing, as a value taken from a byte can't be negative. An empty
    // queue passes.
    const bool movesKnown
        = std::all_of(queue.begin(), queue.end(), [](const auto& entry) { return entry.first < MOVE_COUNT; });
    if (!movesKnown || receivedAwareness < FRIGHTENED || receivedAwareness > CALM) {
        // Only the log line is limited to once; the return below it refuses each bad state.
        if (!refusalLogged) {
            refusalLogged = true;
            LOG(L_ERROR) << "Cultist::setEntityState: refused a state with "
                         << (movesKnown ? "an awareness of " : "a move outside the table, awareness ")
                         << receivedAwareness;
        }
        return;
    }
    // The stat block has to come before the received values are applied, since it sets hp to the
    // maximum and would otherwise overwrite what the state brought.
    if (awaitingFirstState) {
        awaitingFirstState = false;
        initSprites();
    }
    Unit::setEntityState(received);
    const std::uint32_t flags = received.flags;
    dead = (flags & 1u) != 0;
    onGround = (flags & 2u) != 0;
    inWater = (flags & 4u) != 0;
    facingLeft = (flags & 8u) != 0;
    hurtToggle = ((flags >> 9) & 1u) != 0;
    // Shifting the unsigned word by 30 leaves just its two top bits, so no mask is needed:
    // 0x80000000 gives 2.
    kind = static_cast<std::int32_t>(flags >> 30);
    alertCooldown = byte(received.flags2, 1);
    castTimer = byte(received.flags2, 2);
    stunTimer = byte(received.flags2, 3);
    pathRefresh = byte(received.flags4, 3);
    awareness = receivedAwareness;
    moveQueue = std::move(queue);
}

// ---- Drawing ----

void Cultist::updateSprite()
{
    // The sheets are all made together in setLevel, so this one check also covers the other sheets
    // and both previews used below.
    if (!flyingSprite)
        return;
    Sprite* sprite = flyingSprite.get();
    // The order is the priority: death beats a stun, and a stun beats a cast. A body killed in the
    // air shows the hurt sheet until it is on the ground.
    if (dead)
        sprite = onGround ? deadSprite.get() : hurtSprite.get();
    else if (stunTimer > 0)
        sprite = hurtSprite.get();
    else if (castTimer > 0)
        sprite = castSprite.get();
    currentSprite = sprite;
    shake = stunTimer > 0 && !dead ? randomFloat() - 0.5f : 0.f;
    creature::showLit(*sprite, facingLeft, brightness);
    // The shake and the bob move only the drawn sprite; the body's own position is untouched.
    sprite->setPosition(getCenterX() + shake, getCenterY() + bob);
    sprite->setPaused(frozen);
    if (!frozen)
        sprite->animate();

    const std::int32_t move = frontMove();
    if (isSummon(move)) {
        Sprite& preview = move == MOVE_SUMMON_ARMOR ? *armorPreview : *dogPreview;
        preview.setFlipped(facingLeft);
        // The preview's opacity is the finished share of the cast: with a duration of 60 and 45
        // steps left, 0.25 x 255 is cut to 63. A zero duration would divide by zero and counts as
        // finished, and a timer above the duration is held to alpha 0.
        preview.setColor(255, 255, 255);
        const float shown
            = castDuration > 0 ? 1.f - static_cast<float>(castTimer) / static_cast<float>(castDuration) : 1.f;
        preview.setAlpha(static_cast<std::uint8_t>(std::clamp(static_cast<int>(shown * 255.f), 0, 255)));
        preview.setPosition(summonPoint());
    }
}

void Cultist::draw(sf::RenderTarget& target)
{
    if (currentSprite == nullptr)
        return;
    currentSprite->draw(target);
    const std::int32_t move = frontMove();
    if (castTimer > 0 && isSummon(move) && !dead) {
        // The summoned creature fades in as the cast proceeds.
        Sprite& preview = move == MOVE_SUMMON_ARMOR ? *armorPreview : *dogPreview;
        // The second, additive pass runs at half alpha, for example 200 and then 100. The first
        // value is put back so that drawing again before the next updateSprite looks the same
        // instead of fainter.
        const std::uint8_t alpha = preview.getColor().a;
        preview.draw(target);
        preview.setAlpha(static_cast<std::uint8_t>(alpha / 2));
        preview.draw(target, sf::RenderStates(sf::BlendAdd));
        preview.setAlpha(alpha);
    }
}

std::string Cultist::describeState() const
{
    // Indexed by move number, so the names must follow the order of the MOVE_ constants and there
    // must be one for each below MOVE_COUNT; a move added without a name would read past the end.
    static const char* const MOVES[] = { "cursing", "summoning a dog", "summoning an armour", "casting a bolt",
        "hovering", "backing away", "casting an ice bolt" };
    std::ostringstream text;
    if (dead)
        return "dead";
    if (stunTimer > 0)
        text << "stunned " << stunTimer;
    else if (moveQueue.empty())
        text << "floating";
    else {
        const std::int32_t move = moveQueue.front().first;
        text << (move >= 0 && move < MOVE_COUNT ? MOVES[move] : "?");
    }
    if (castTimer > 0)
        text << " " << castTimer;
    text << " summoned " << summons.size();
    return text.str();
}
