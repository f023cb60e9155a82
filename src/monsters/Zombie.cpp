/*
 * Drives a ground monster that wanders, turns hostile on seeing a target, lunges with a claw, and
 * digs through solid tiles when it cannot walk to its prey. On the authority, step() picks one
 * behaviour per step and then moves the body; runAi() asks for a path, onPathReady() puts the
 * zombie underground and stepTunnel() consumes `path` node by node until it surfaces. The claw is
 * a separate Weapon entity reached through a weak link, and its `attacking` state decides whether
 * a swing is running. A client copy has no path or AI: setEntityState() feeds it the flags and
 * tiles packed by getEntityState(), and interpolate() carries it on between states.
 */
#include "monsters/Zombie.h"

#include "base/Log.h"
#include "base/Random.h"
#include "combat/Weapon.h"
#include "entity/StatusEffect.h"
#include "level/Level.h"
#include "level/Tile.h"
#include "monsters/CreatureKit.h"
#include "net/events/NetEvent.h"
#include "net/events/ParticleNetEvent.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/Color.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <sstream>

namespace {

constexpr int TILE = 16;
constexpr float PI = 3.1415927f;
constexpr const char* HURT_SOUND = "enemy/act3/zombie_hurt.wav";
constexpr const char* AGGRO_SOUND = "enemy/act3/zombie_aggro.wav";
constexpr const char* GROAN_SOUNDS[] = { "enemy/act3/zombie_idle_groan1.wav", "enemy/act3/zombie_idle_groan2.wav" };
// Steps counted since the last groan before the zombie groans again.
constexpr std::int32_t GROAN_STEPS = 700;
// Particle kinds: digging dust (two kinds), the dust of a falling corpse, the zombie's gore.
constexpr int DUST_KIND = 2;
constexpr int DIRT_KIND = 3;
constexpr int CORPSE_DUST_KIND = 6;
constexpr int GORE_KIND = 28;
// The frame counts of the zombie's sheets, used when the image itself is not at hand.
constexpr int HURT_FRAMES = 2;
constexpr int IDLE_FRAMES = 6;
constexpr int WALK_FRAMES = 8;
constexpr int ATTACK_FRAMES = 6;
constexpr int DIE_FRAMES = 6;
// The replicated node tiles take ten bits each.
constexpr std::uint32_t TILE_BITS_MASK = 1023;
// A received speed above this is no zombie's.
constexpr float MAX_RECEIVED_SPEED = 16.f;

// Rounds towards minus infinity, so positions left of or above the level keep their own tile: -1
// gives -1 here, while a plain cast of -1 / 16 would give 0.
int floorTile(float v)
{
    return static_cast<int>(std::floor(v)) >> 4;
}

// Takes the row first, whereas isTileSolid() and getTile() take the column first; swapping them
// compiles without complaint.
Zombie::PathNode nodeAt(int row, int column)
{
    Zombie::PathNode node;
    node.row = row;
    node.column = column;
    return node;
}

} // namespace

// The random phase step keeps zombies out of lockstep: the phase runs from 0 to PI, which takes
// about 126 steps at 0.025 and about 90 at 0.035.
Zombie::Zombie(float x, float y)
    : SpriteCreature(x, y, EntityType::ZOMBIE, WIDTH, HEIGHT)
    , wanderPhaseStep(0.025f + 0.01f * randomCanonical())
{
    experienceValue = 5;
    removeWhenDead = false;
    facingLeft = (randomInt() & 1) != 0;
    // A random head start spreads the first groans of zombies created together.
    groanTimer = randomInt() % 500;
    initSprites();
}

Zombie::~Zombie() = default;

// ---- Set-up ----

void Zombie::setLevel(Level* newLevel)
{
    // The old claw must be given up before the move, because a new one is made for each level.
    // With a null level the zombie is left without a claw.
    dropWeapon();
    Monster::setLevel(newLevel);
    if (newLevel == nullptr)
        return;
    const creature::SheetMaker make(*this, 32, 32);
    hurtSprite = make("monster/zombie/hurt.png", -1, 5, true, HURT_FRAMES);
    idleSprite = make("monster/zombie/idle.png", -1, 5, true, IDLE_FRAMES);
    walkSprite = make("monster/zombie/walk.png", -1, 5, true, WALK_FRAMES);
    attackSprite = make("monster/zombie/attack.png", -1, 5, false, ATTACK_FRAMES);
    dieSprite = make("monster/zombie/die.png", -1, 14, false, DIE_FRAMES);
    // currentSprite is a bare pointer into one of the owned sheets, so it has to be set again once
    // they are replaced; otherwise it would point at a destroyed sprite.
    currentSprite = idleSprite.get();

    // The zombie keeps just a weak link to its claw, so the claw lives only while something else
    // holds it. That is why the methods below lock `weapon` and cope with an empty result.
    const auto claw = std::make_shared<Weapon>("zombie-melee", "");
    std::shared_ptr<Entity> added = claw;
    newLevel->addEntity(added);
    claw->team = team;
    // shared_from_this() needs the zombie to be owned by a shared_ptr already, so a level cannot
    // be set on one built on the stack or from within its constructor.
    claw->setParent(std::static_pointer_cast<Unit>(shared_from_this()));
    weapon = claw;
}

// Sets the fighting values, not pictures; the sheets are made in setLevel(). It runs at
// construction and again on a copy's first received state. Each call refills the hit points and
// draws a new walking speed.
void Zombie::initSprites()
{
    // Ordinary zombies walk at 0.25 to 0.6 pixels per step, and new game plus raises that to 0.35
    // to 0.84. A champion's fixed 1.6 replaces the random value.
    const float walkSpeed = 0.25f + 0.35f * randomCanonical();
    hp = maxHp = 50.f * hpMultiplier;
    baseDamage = 0;
    speed = walkSpeed;
    fireResistance = -2;
    coldResistance = 1;
    electricResistance = -1;
    poisonResistance = 2;
    crushesSpikes = 0;
    if (newGamePlus) {
        hp = maxHp = 120.f * hpMultiplier;
        baseDamage = static_cast<std::int32_t>(25.f * damageMultiplier);
        speed = walkSpeed * 1.4f;
        fireResistance = -1;
        electricResistance = 0;
    }
    // Champions come last: their hit points, claw and pace win over new game plus; resistances stay.
    if (championLevel > 0) {
        hp = maxHp = 240.f * hpMultiplier;
        baseDamage = static_cast<std::int32_t>(20.f * damageMultiplier);
        speed = 1.6f;
        crushesSpikes = 1;
    }
    armor = 0;
    staggerMeter = 0.f;
    staggerThreshold = 50.f;
    staggerDecay = 1.f / 6.f;
}

bool Zombie::setChampion(int level)
{
    return becomeChampion(level, "zombie", false);
}

// ---- The authority's step ----

void Zombie::step()
{
    // One behaviour runs per step, in fixed precedence: corpse, hurt, attack, then AI. A hurt
    // zombie therefore neither thinks nor continues its wind-up until the timer runs out.
    ++stepCounter;
    wanderPhase += wanderPhaseStep;
    if (wanderPhase > PI) {
        wanderPhase = 0.f;
        wanderPhaseStep = 0.025f + 0.01f * randomCanonical();
    }

    if (dead) {
        vx *= 0.95f;
        // The swing has to be cancelled first, since dropWeapon() clears the link through which
        // cancelSwing() finds the claw.
        cancelSwing();
        dropWeapon();
    } else if (hurtTimer > 0) {
        vx *= 0.95f;
    } else if (swinging() || windUpTimer > 0) {
        stepAttack();
    } else {
        runAi();
    }

    vy += getGravity();
    creature::walkInCredits(*this);
    x += vx;
    y += vy;
    updateSprite();
    // Counted down after updateSprite(), so the hurt picture is still shown on the last hurt step.
    if (hurtTimer > 0)
        --hurtTimer;
    if (turnCooldown > 0)
        --turnCooldown;
    Monster::step();
}

// Works in four stages: choose a target, update the mood, move by one of three modes (tunnelling,
// wandering, chasing), then handle the groan and the attack cooldown. Tunnelling is tested before
// the mood, so a zombie that calms down underground still finishes its tunnel.
void Zombie::runAi()
{
    requestRetarget(240.f, true, {});
    const bool sees = target && canSeeTarget(target, 20);
    bool gone = false;
    float dx = 0.f;
    float dy = -1.f;
    float distance = 1.f;
    if (target) {
        // A player counts as gone by isOutOfPlay(), any other target by its dead flag.
        gone = target->type == EntityType::PLAYER ? target->isOutOfPlay() : target->dead;
        dx = target->getCenterX() - getCenterX();
        dy = target->getCenterY() - getCenterY();
        distance = std::hypot(dx, dy);
    }

    // Mood: watching a target long enough turns the zombie hostile; losing it for long enough calms it.
    if (aggroDelay > 0) {
        // A positive aggroDelay means calm. It falls only in steps where the target is seen and in
        // play, and it is not refilled when sight is lost, so separate glimpses add up.
        if (sees && !gone) {
            --aggroDelay;
            if (aggroDelay == 0 && level != nullptr)
                level->playSound(getCenter(), NetEvent::NO_ORIGINATOR, AGGRO_SOUND);
        }
    } else if (loseTargetTimer == 0) {
        // Losing the target for the whole countdown restores both timers, so the zombie must watch
        // a target for the full delay again.
        loseTargetTimer = LOSE_TARGET_STEPS;
        aggroDelay = AGGRO_DELAY;
    } else if (sees && !gone) {
        // A single sighting restarts the whole countdown to calm.
        loseTargetTimer = LOSE_TARGET_STEPS;
    } else {
        --loseTargetTimer;
    }

    // Both flags describe this step alone: they are cleared here and raised again by stepTunnel()
    // on the first and last legs.
    diggingIn = false;
    surfacing = false;
    const float facing = facingLeft ? -1.f : 1.f;
    // The probes lie one pixel outside the body. With the feet at 48 this gives 49 / 16 = row 3,
    // the tile underfoot, and with x at 32 the left probe gives 31 / 16 = column 1.
    const int footRow = static_cast<int>((y + height + 1.f) / 16.f);
    const int leftColumn = static_cast<int>((x - 1.f) / 16.f);
    const int rightColumn = static_cast<int>((x + width + 1.f) / 16.f);

    if (tunnelling()) {
        stepTunnel();
    } else if (aggroDelay > 0) {
        // A half-sine surge, then coasting; it turns at walls and at the edge of its floor.
        if (wanderPhase < PI / 2.f)
            vx = std::sin(wanderPhase) * speed * facing;
        else
            vx *= 0.9f;
        bool turn = (hitWallLeft && vx < 0.f) || (hitWallRight && vx > 0.f);
        if (!turn && level != nullptr && vx != 0.f) {
            const int column = vx < 0.f ? leftColumn : rightColumn;
            turn = !solidOrPlatform(column, footRow);
        }
        if (turn) {
            vx = 0.f;
            // Skips the surge half of the cycle, so the zombie pauses at the edge before setting
            // off the other way; the next surge starts once the phase has passed PI and wrapped to
            // 0.
            wanderPhase = PI / 2.f;
            facingLeft = !facingLeft;
        }
    } else if (target) {
        // Facing changes at most once per TURN_STEPS, and the push below follows the facing. A
        // target that jumps over the zombie is thus overrun for a moment before it turns.
        if (turnCooldown == 0) {
            facingLeft = dx < 0.f;
            turnCooldown = TURN_STEPS;
        }
        // Height matters as well as distance: the target's top edge must lie above the zombie's
        // centre (y grows downwards). Otherwise the zombie keeps walking.
        if (distance < ATTACK_DISTANCE && target->y < getCenterY()) {
            if (canAttack()) {
                windUpTimer = WIND_UP_STEPS;
                cancelSwing();
            }
        } else {
            vx += facingLeft ? -0.1f : 0.1f;
            vx = std::clamp(vx, -speed, speed);
            // The same as (y + height / 2) / 16, the row of the body's centre. The tunnel's start
            // cell is worked out in this way too.
            const int centreRow = static_cast<int>(height / 32.f + y / 16.f);
            if (level != nullptr
                && ((level->isTileSolid(leftColumn, centreRow) && vx < 0.f)
                    || (level->isTileSolid(rightColumn, centreRow) && vx > 0.f))) {
                // A champion on the ground has a one in twenty chance per step to hop and keeps
                // its push against the wall; in all other cases the wall stops the walk.
                if (championLevel > 0 && onGround && randomCanonical() < 0.05f)
                    vy = -3.f;
                else
                    vx = 0.f;
            }
            bool requested = false;
            if (onGround && level != nullptr) {
                // Counts only chasing steps on the ground. Past the limit the timer stays up while
                // the walkable test succeeds, so the test is repeated each step and a dig can
                // start as soon as it fails.
                ++repathTimer;
                PathNode goal = getGroundNodeBelow(target);
                const int feetRow = static_cast<int>(std::floor(y + height + 8.f)) >> 4;
                if (repathTimer >= REPATH_STEPS) {
                    const bool walkable = goal.row == feetRow
                        && hasLineOfSight(
                            feetRow - 1, floorTile(getCenterX()), goal.row, floorTile(target->getCenterX()));
                    if (!walkable) {
                        goal = getGroundNodeBelow(target);
                        repathTimer = 0;
                        // The path manager is given the address of `path`; onPathReady() then sets
                        // up the tunnel from what it finds there. The `requested` flag keeps the
                        // zombie from also winding up against a wall in this step.
                        level->getPathManager().requestPath(std::static_pointer_cast<Monster>(shared_from_this()),
                            goal, &path, PATH_SEARCH_LIMIT, false);
                        requested = true;
                    }
                }
            }
            // Held by a wall, it now and then beats on it.
            if (!requested && ((hitWallLeft && vx < 0.f) || (hitWallRight && vx > 0.f)) && randomInt() % 15 == 0
                && canAttack()) {
                windUpTimer = WIND_UP_STEPS;
                cancelSwing();
            }
        }
    }

    if (!dead && !swinging() && windUpTimer == 0 && path.empty() && level != nullptr && !isClientSide) {
        // Steps spent attacking or with a path in hand do not count towards the next groan.
        ++groanTimer;
        if (groanTimer > GROAN_STEPS) {
            const char* groan = GROAN_SOUNDS[(randomInt() % 2 == 0) ? 0 : 1];
            level->playSound(getCenter(), NetEvent::NO_ORIGINATOR, groan);
            // Restarting at 0 to 99 puts the next groan 602 to 701 counted steps away.
            groanTimer = randomInt() % 100;
        }
    }
    // Falls only while runAi() runs, so time spent hurt or swinging does not shorten the wait
    // between attacks.
    if (attackCooldown > 0)
        --attackCooldown;
}

// Going in, one pair of particles rises from the tile's top edge; coming out, two pairs rise from
// its bottom edge, the floor it breaks through. For row 5 these are y = 80 and y = 96.
void Zombie::emitDiggingDust(int column, int row, bool comingOut)
{
    if (level == nullptr)
        return;
    const float top = static_cast<float>(row * TILE + (comingOut ? TILE : 0));
    for (int pair = 0; pair < (comingOut ? 2 : 1); ++pair) {
        for (const int kind : { DUST_KIND, DIRT_KIND }) {
            level->addParticle(
                static_cast<float>(column * TILE) + static_cast<float>(TILE) * randomCanonical(), top, kind, 0, false);
        }
    }
}

// Moves one step towards the front node and drops that node on arrival. `path` must not be empty
// on entry.
void Zombie::stepTunnel()
{
    const PathNode next = path.front();
    if (isServerSide) {
        // Kept for replication and drawing: copies learn the current node from these two fields.
        nodeColumn = next.column;
        nodeRow = next.row;
    }
    float ux = static_cast<float>(next.column * TILE + 8) - getCenterX();
    float uy = static_cast<float>(next.row * TILE + 8) - getCenterY();
    const float d = std::hypot(ux, uy);
    // On the node's exact centre the distance is zero, and dividing by it would give a NaN
    // velocity.
    if (d >= 1e-9f) {
        ux /= d;
        uy /= d;
    }
    float s = championLevel > 0 ? CHAMPION_TUNNEL_SPEED : TUNNEL_SPEED;
    if (nodesReached == 0) {
        emitDiggingDust(next.column, next.row, false);
        if (isServerSide)
            diggingIn = true;
    }
    // nodesReached counts finished legs while pathLength keeps the original length. For 4 nodes
    // the slow last leg is the one with nodesReached at 3; a path of a single node is first and
    // last leg at once.
    if (nodesReached == pathLength - 1) {
        s = SURFACING_SPEED;
        emitDiggingDust(next.column, next.row, true);
        if (isServerSide)
            surfacing = true;
    }

    // A node closer than one step counts as reached. Moving the full step instead would overshoot
    // and could make the zombie swing back and forth around the centre.
    if (d >= s) {
        vx = s * ux;
        vy = s * uy;
    } else {
        lastNode = next;
        path.erase(path.begin());
        if (path.empty()) {
            // The end of the tunnel undoes what onPathReady() switched off. Any new property
            // changed for the time underground has to be restored here as well. The cooldown
            // delays the first claw after surfacing.
            attackCooldown = SURFACE_COOLDOWN;
            diggingIn = false;
            surfacing = false;
            solid = true;
            collidesWithTiles = true;
            depth = 0;
            for (Sprite* sprite : { hurtSprite.get(), idleSprite.get(), walkSprite.get(), attackSprite.get(),
                     dieSprite.get() }) {
                if (sprite != nullptr)
                    sprite->resetAnimation();
            }
        }
        if (path.size() <= 1)
            alphaFactor = 1.f;
        ++nodesReached;
        if (nodesReached == 1)
            alphaFactor = 0.f;
    }
    // d * ux is the horizontal distance to the node in pixels. Below 7 the facing stays, so a
    // nearly vertical leg does not make the zombie flicker from side to side.
    if (std::fabs(d * ux) >= 7.f)
        facingLeft = ux < 0.f;
}

void Zombie::onPathReady()
{
    if (path.empty())
        return;
    // A corpse does not set off underground: its body would drop through the floor.
    if (dead) {
        // Dropping the path also keeps a corpse from counting as tunnelling later.
        path.clear();
        return;
    }
    // With tile collision left on, the walls it is meant to pass through would stop it.
    solid = false;
    collidesWithTiles = false;
    depth = UNDERGROUND_DEPTH;
    // The first leg starts from the zombie's own cell, computed as in findNeighbors();
    // updateSprite() measures the leg's progress from it.
    lastNode = nodeAt(static_cast<int>(height / 32.f + y / 16.f), static_cast<int>(width / 32.f + x / 16.f));
    nodesReached = 0;
    vx = 0.f;
    vy = 0.f;
    // Fixed now because `path` shrinks as nodes are reached, and stepTunnel() recognises the last
    // leg by this length.
    pathLength = static_cast<std::int32_t>(path.size());
}

// Gates every wind-up. Testing both the swing and the wind-up keeps a running attack from being
// started over.
bool Zombie::canAttack() const
{
    return !dead && hurtTimer == 0 && !swinging() && windUpTimer == 0 && attackCooldown == 0
        && !hasStatusEffect(STATUS_STUNNED) && !frozen;
}

// An attack has two phases: a braked wind-up, then a swing that the claw itself advances. The step
// that brings the wind-up to zero starts the swing and the lunge, and the claw is first advanced
// in the following step. If the claw is gone, the wind-up simply ends.
void Zombie::stepAttack()
{
    const float facing = facingLeft ? -1.f : 1.f;
    if (windUpTimer > 0) {
        vx *= 0.75f;
        --windUpTimer;
        if (windUpTimer > 0) {
            vx += 0.01f * facing;
        } else {
            cancelSwing();
            if (const std::shared_ptr<Weapon> claw = weapon.lock()) {
                // Swing power 0: the claw adds nothing to the victim's stagger.
                claw->startSwing(baseDamage, false, team, 0.f);
                vx = LUNGE_SPEED * facing;
            }
        }
        return;
    }
    vx *= onGround ? 0.87f : 0.99f;
    const std::shared_ptr<Weapon> claw = weapon.lock();
    if (claw && claw->attacking) {
        // The zombie's sheets and claw face right, like every creature's: mirrored while it faces left.
        claw->stepAttack(facingLeft, false);
        // The cooldown begins when the claw reports its end, so a longer swing does not eat into
        // it.
        if (!claw->attacking)
            attackCooldown = championLevel > 0 ? CHAMPION_SWING_COOLDOWN : SWING_COOLDOWN;
    }
    // Kills most of the lunge's momentum once the swing is over.
    if (claw && !claw->attacking)
        vx *= 0.25f;
}

bool Zombie::swinging() const
{
    const std::shared_ptr<Weapon> claw = weapon.lock();
    return claw && claw->attacking;
}

void Zombie::cancelSwing()
{
    if (const std::shared_ptr<Weapon> claw = weapon.lock(); claw && claw->attacking)
        claw->cancelAttack();
}

// Flags the claw dead and forgets it. Calling it again does nothing, which lets step() call it on
// each step of a corpse.
void Zombie::dropWeapon()
{
    if (const std::shared_ptr<Weapon> claw = weapon.lock())
        claw->dead = true;
    weapon.reset();
}

// Wandering counts platforms as floor, while tunnelling asks for solid tiles alone. The level must
// be set; runAi() checks that before calling.
bool Zombie::solidOrPlatform(int column, int row) const
{
    if (level->isTileSolid(column, row))
        return true;
    const Tile* tile = level->getTile(column, row);
    return tile != nullptr && (tile->platform || tile->type == Tile::PLATFORM);
}

// ---- Paths ----

void Zombie::findNeighbors(const PathNode& cell, std::vector<PathNode>& out)
{
    out.clear();
    if (level == nullptr)
        return;
    // Here i is the row and j the column, so the tile queries below read (j, i).
    const int i = cell.row;
    const int j = cell.column;
    const int ownRow = static_cast<int>(height / 32.f + y / 16.f);
    const int ownColumn = static_cast<int>(width / 32.f + x / 16.f);
    // The start cell is recognised by the zombie's present position, and the only ways out of it
    // lead into solid ground, so the search never plans a walk through open air.
    if (i == ownRow && j == ownColumn) {
        // Into the ground: straight down when it stands on solid ground, else sideways into a wall beside it.
        if (level->isTileSolid(j, i + 1)) {
            out.push_back(nodeAt(i + 1, j));
        } else {
            if (level->isTileSolid(j + 1, i))
                out.push_back(nodeAt(i, j + 1));
            if (level->isTileSolid(j - 1, i))
                out.push_back(nodeAt(i, j - 1));
        }
        return;
    }
    // Through the ground: an open tile is only entered from inside it, so the path ends where it breaks out;
    // a diagonal step needs solid tiles on both of its sides.
    const bool inside = level->isTileSolid(j, i);
    for (int r = i - 1; r <= i + 1; ++r) {
        for (int c = j - 1; c <= j + 1; ++c) {
            if ((r == i && c == j) || r < 0 || r >= level->height || c < 0 || c >= level->width)
                continue;
            if (!level->isTileSolid(c, r) && !inside)
                continue;
            // From row 5, column 5 to row 6, column 6, both row 6, column 5 and row 5, column 6
            // must be solid; otherwise the body would cut across an open corner.
            if (r != i && c != j && !(level->isTileSolid(j, r) && level->isTileSolid(c, i)))
                continue;
            out.push_back(nodeAt(r, c));
        }
    }
}

// Finds the open cell above the first floor under the target, scanning down from its centre row. A
// target at x = 40 and 12 wide covers columns 2 and 3; those are tried from left to right, then
// column 4, before going one row deeper. Without a target or level the zombie's own cell is
// returned.
Zombie::PathNode Zombie::getGroundNodeBelow(const std::shared_ptr<Unit>& target) const
{
    if (!target || level == nullptr)
        return nodeAt(floorTile(getCenterY()), floorTile(getCenterX()));
    int e = floorTile(target->getCenterY());
    const int a = floorTile(target->x);
    const int b = floorTile(target->x + target->width);
    bool failed = false;
    while (e < level->height - 1) {
        for (int i = a; i <= b; ++i) {
            if (level->isTileSolid(i, e + 1))
                return nodeAt(e, i);
        }
        if (level->isTileSolid(b + 1, e + 1))
            return nodeAt(e, b + 1);
        ++e;
        failed = true;
    }
    // No floor down to the last row: the cell right of the target is given after a failed scan, or
    // its left column if the scan had no row to try.
    return nodeAt(e, failed ? b + 1 : a);
}

// ---- Hits and forces ----

int Zombie::hurt(DamageInfo& info)
{
    // Underground the zombie cannot be hit. Turning corpses away as well means onDeath() below
    // runs once per death.
    if (dead || tunnelling())
        return 0;
    const int result = Unit::hurt(info);
    if (result == 1 && dead)
        onDeath(false);
    if (result == 1) {
        // A hit nearly ends the calm: with 1 left, the next step that sees the target makes the
        // zombie hostile and plays the aggro sound.
        if (aggroDelay > 1)
            aggroDelay = 1;
        hurtTimer = 0;
        hurtToggle = !hurtToggle;
        if (level != nullptr && !isClientSide) {
            // A killing hit throws 30 particles, any other landed hit 5.
            std::shared_ptr<Entity> burst = makeParticleNetEvent(
                sf::Vector2f(x, y), sf::Vector2f(width, height), GORE_KIND, hp <= 0.f ? 30 : 5, 0, false);
            level->addEntity(burst);
            if (info.damage > 1)
                level->playSound(getCenter(), NetEvent::NO_ORIGINATOR, HURT_SOUND);
        }
    }
    if (dead) {
        if (info.type != DamageType::FIRE && info.type != DamageType::ELECTRIC)
            cancelSwing();
        dropWeapon();
        // The corpse stops meeting other entities but keeps its tile collision, so it still lies
        // on the floor.
        collidesWithEntities = false;
        solid = false;
        targetable = false;
    }
    return result;
}

void Zombie::stun()
{
    if (tunnelling())
        return;
    hurtTimer = HURT_STEPS;
    cancelSwing();
}

// Pushes are ignored underground, where stepTunnel() steers the velocity towards the next node.
void Zombie::applyForce(float ax, float ay)
{
    if (tunnelling())
        return;
    Entity::applyForce(ax, ay);
}

// Physics is skipped in a tunnel, but the picture still has to follow the body.
void Zombie::applyPhysics()
{
    if (!tunnelling())
        Unit::applyPhysics();
    updateSprite();
}

bool Zombie::ignoresCollisionWith(const std::shared_ptr<Entity>& other)
{
    return other && other->type == EntityType::ZOMBIE;
}

// ---- Client copy ----

void Zombie::interpolate()
{
    // The copy's counterpart of step(): it makes no decisions, moves by the velocity it has, and
    // replays dust and claw from replicated state.
    ++stepCounter;
    wanderPhase += wanderPhaseStep;
    if (wanderPhase > PI) {
        wanderPhase = 0.f;
        wanderPhaseStep = 0.025f + 0.01f * randomCanonical();
    }
    if (!dead) {
        // stepTunnel() does not run on a copy, so its dust comes from the received flags and tile.
        if (diggingIn)
            emitDiggingDust(nodeColumn, nodeRow, false);
        if (surfacing)
            emitDiggingDust(nodeColumn, nodeRow, true);
    }
    // Held at 1, so that the final count to zero happens in stepAttack(), which starts the swing.
    if (windUpTimer > 1)
        --windUpTimer;
    if (dead) {
        cancelSwing();
        dropWeapon();
    } else if (swinging() || windUpTimer > 0) {
        stepAttack();
    }
    vy += getGravity();
    x += vx;
    y += vy;
    updateSprite();
}

EntityState& Zombie::getEntityState()
{
    EntityState& state = Unit::getEntityState();
    std::uint32_t flags = 0;
    // A copy has no path of its own: it gives back the tunnel it was told of.
    const bool underway = isClientSide ? remoteUnderway : tunnelling();
    // The order is the bit layout that setEntityState() reads back by number; an entry moved here
    // must be moved there too. Bit 1 is sent as zero.
    const bool bits[] = { dead, false, hurtTimer > 0, collidesWithTiles, solid, facingLeft, underway, swinging(),
        hitWallLeft, hitWallRight, diggingIn, surfacing };
    for (int i = 0; i < 12; ++i) {
        if (bits[i])
            flags |= 1u << i;
    }
    // Column in bits 12 to 21, row in bits 22 to 31: column 5 and row 3 add 20480 and 12582912. A
    // tile number above 1023 loses its upper bits.
    flags |= (static_cast<std::uint32_t>(nodeColumn) & TILE_BITS_MASK) << 12;
    flags |= (static_cast<std::uint32_t>(nodeRow) & TILE_BITS_MASK) << 22;
    state.flags = flags;
    // The raw bit pattern carries the float exactly, with no rounding.
    state.flags2 = std::bit_cast<std::uint32_t>(speed);
    state.flags3 = ((static_cast<std::uint32_t>(lastNode.row) & TILE_BITS_MASK) << 10)
        | (static_cast<std::uint32_t>(lastNode.column) & TILE_BITS_MASK);
    state.flags4 = static_cast<std::uint32_t>(windUpTimer);
    return state;
}

// Every check comes before the first write, so a refused state leaves the zombie as it was.
void Zombie::setEntityState(const EntityState& state)
{
    const std::uint32_t f = state.flags;
    auto bit = [f](int n) { return (f & (1u << n)) != 0; };
    const int column = static_cast<int>((f >> 12) & TILE_BITS_MASK);
    const int row = static_cast<int>((f >> 22) & TILE_BITS_MASK);
    const int lastColumn = static_cast<int>(state.flags3 & TILE_BITS_MASK);
    const int lastRow = static_cast<int>((state.flags3 >> 10) & TILE_BITS_MASK);
    const float receivedSpeed = std::bit_cast<float>(state.flags2);
    const std::uint32_t receivedWindUp = state.flags4;

    // What the copy draws from: a tunnel's tiles must lie in the level, the pace and the wind-up in their range.
    const bool underway = bit(6);
    // Masked values cannot be negative, so testing the upper bounds is enough.
    const bool tilesInside = level == nullptr
        || (column < level->width && row < level->height && lastColumn < level->width && lastRow < level->height);
    if (underway && !tilesInside) {
        LOG(L_ERROR) << "Zombie::setEntityState"
                     << ": refused a tunnel from (" << lastColumn << ", " << lastRow << ") to (" << column << ", "
                     << row << ") outside the level";
        return;
    }
    // The finiteness test is needed by itself: a NaN fails both comparisons and would pass as a
    // valid speed.
    if (!std::isfinite(receivedSpeed) || receivedSpeed < 0.f || receivedSpeed > MAX_RECEIVED_SPEED) {
        LOG(L_ERROR) << "Zombie::setEntityState"
                     << ": refused a movement speed of " << receivedSpeed;
        return;
    }
    // Compared as unsigned, so a negative timer shows up as a huge number and is refused as well.
    if (receivedWindUp > static_cast<std::uint32_t>(WIND_UP_STEPS)) {
        LOG(L_ERROR) << "Zombie::setEntityState"
                     << ": refused a wind-up of " << receivedWindUp << " steps";
        return;
    }

    // The base values must be set before the received ones, since initSprites() draws a random
    // speed that the state then replaces.
    if (awaitingFirstState) {
        awaitingFirstState = false;
        initSprites();
    }
    dead = bit(0);
    // Only whether it is hurt is sent, not for how long. interpolate() does not count it down, so
    // the copy stays hurt until a state says otherwise.
    hurtTimer = bit(2) ? 1 : 0;
    collidesWithEntities = !dead;
    targetable = !dead;
    collidesWithTiles = bit(3);
    solid = bit(4);
    facingLeft = bit(5);
    depth = underway ? UNDERGROUND_DEPTH : 0;
    remoteUnderway = underway;
    hitWallLeft = bit(8);
    hitWallRight = bit(9);
    diggingIn = bit(10);
    surfacing = bit(11);
    // Between the first and last legs nothing of the zombie shows, and draw() skips the copy.
    hiddenUnderground = underway && !diggingIn && !surfacing;
    nodeColumn = column;
    nodeRow = row;
    speed = receivedSpeed;
    lastNode = nodeAt(lastRow, lastColumn);
    windUpTimer = static_cast<std::int32_t>(receivedWindUp);
    Unit::setEntityState(state);
}

// ---- Drawing ----

void Zombie::updateSprite()
{
    // There are no sheets until a level has been set.
    if (!idleSprite)
        return;
    // The authority reads the tunnel from its path, a copy from replicated flags and tiles; the
    // rest of the method works on either.
    const bool underway = isClientSide ? (hiddenUnderground || surfacing || diggingIn) : tunnelling();
    const int nextColumn = isClientSide || path.empty() ? nodeColumn : path.front().column;
    const int nextRow = isClientSide || path.empty() ? nodeRow : path.front().row;
    float rotation = 0.f;
    Sprite* sprite = idleSprite.get();
    if (dead) {
        depth = 0;
        sprite = dieSprite.get();
        if (!sprite->isFinished() && randomInt() % 3 == 0 && level != nullptr) {
            const int ticks = sprite->getTicksPerFrame();
            const int frames = std::max(1, sprite->getFrameCount());
            // The share of the death animation already played: frame 3 and tick 5 of 6 frames with
            // 10 ticks each give 35 / 60. The dust rises from the part of the body below that
            // share of its height. Zero ticks per frame would divide by zero, so whole frames are
            // counted then.
            const float progress = ticks == 0
                ? static_cast<float>(sprite->getFrame() + 1) / static_cast<float>(frames)
                : static_cast<float>(sprite->getFrame() * ticks + sprite->getTick()) / static_cast<float>(frames * ticks);
            const float y0 = y + progress * height;
            level->addParticle(
                x + randomCanonical() * width, y0 + randomCanonical() * (y + height - y0), CORPSE_DUST_KIND, 0, false);
        }
    } else if (hurtTimer > 0) {
        sprite = hurtSprite.get();
    } else if (underway) {
        const int across = std::abs(nextColumn - lastNode.column);
        const int down = std::abs(nextRow - lastNode.row);
        // Sideways and evenly diagonal legs use the walk sheet, climbing the attack sheet, sinking
        // the hurt sheet.
        if (across >= down) {
            sprite = walkSprite.get();
            sprite->setTicksPerFrame(3);
        } else if (nextRow < lastNode.row) {
            sprite = attackSprite.get();
            if (sprite->isFinished())
                sprite->resetAnimation();
        } else {
            sprite = hurtSprite.get();
        }
    } else if (swinging() || windUpTimer > 0) {
        sprite = attackSprite.get();
        if (const std::shared_ptr<Weapon> claw = weapon.lock(); claw && claw->attacking) {
            // The picture follows the claw's keyframe instead of its own clock, so what is drawn
            // matches the swing. A negative frame is held at 0.
            sprite->setFrame(std::max(0, claw->getKeyframeSpriteFrame()));
        } else {
            sprite->setFrame(0);
            // Leaning back before the lunge.
            rotation = (facingLeft ? -1.f : 1.f) * static_cast<float>(windUpTimer) * 2.f / 3.f;
        }
    } else if (std::fabs(vx) > 0.1f && !hitWallLeft && !hitWallRight) {
        sprite = walkSprite.get();
        // Avoids dividing by a zero speed. At speed 0.5 and velocity 0.25 the formula below gives
        // 30 - 13.5 = 16.5, cut to 16 ticks.
        const float pace = speed > 0.f ? speed : 1.f;
        // From 30 ticks a frame at a standstill down to 3 at full pace; a copy's received speed and velocity
        // need not agree, so the count is held to that range.
        sprite->setTicksPerFrame(static_cast<int>(std::clamp(30.f - std::fabs(vx) / pace * 27.f, 3.f, 30.f)));
    }
    currentSprite = sprite;

    // The sheets face right: mirrored while the zombie faces left.
    sprite->setFlipped(facingLeft);
    sprite->setPaused(frozen);
    sprite->setColor(255, 255, 255);
    // Clamped before the cast, because converting a float outside 0 to 255 to this type is
    // undefined.
    sprite->setAlpha(static_cast<std::uint8_t>(std::clamp(alphaFactor * 255.f * brightness, 0.f, 255.f)));
    sprite->setRotation(rotation);
    clipScale = sf::Vector2f(1.f, 1.f);
    const bool lastLeg = isClientSide ? surfacing : path.size() == 1;
    const bool firstLeg = isClientSide ? diggingIn : (!path.empty() && nodesReached == 0);
    if (underway && (lastLeg || firstLeg)) {
        const float legX = static_cast<float>((nextColumn - lastNode.column) * TILE);
        const float legY = static_cast<float>((nextRow - lastNode.row) * TILE);
        const float h = std::hypot(legX, legY);
        const float g = std::hypot(static_cast<float>(nextColumn * TILE + 8) - getCenterX(),
            static_cast<float>(nextRow * TILE + 8) - getCenterY());
        // The share of the leg still ahead, falling from about 1 to 0. On the last leg it is
        // reversed, so the body grows out of the ground instead of sinking. A leg of zero length
        // counts as not yet begun.
        float o = h == 0.f ? 1.f : g / h;
        if (lastLeg)
            o = 1.f - o;
        // Sinking or rising through the floor: the lower part of the frame is cut away.
        if (std::fabs(legY) > std::fabs(legX)) {
            const float frameHeight = static_cast<float>(sprite->getFrameHeight());
            // At most 16 pixels are cut off: a 32 pixel frame at a share of 0.5 keeps (32 - 16 +
            // 8) / 32 = 0.75 of its height.
            clipScale.y = (frameHeight - 16.f + 16.f * o) / frameHeight;
        }
    }
    sprite->animate(sf::Vector2i(0, 0), clipScale);
    sprite->setPosition(getCenterX(), y - 2.f);
}

void Zombie::draw(sf::RenderTarget& target)
{
    if (isClientSide && hiddenUnderground)
        return;
    drawCurrentSprite(target, championLevel > 0, sf::Color(255, 150, 5), 20.f, stepCounter);
}

void Zombie::drawHealthBar(sf::RenderTarget& target)
{
    if (!dead)
        Entity::drawHealthBar(target);
}

// The tunnel branch reads path.front(), so it relies on tunnelling() being true only with a path
// in hand. The dig countdown can go below zero, since repathTimer keeps rising while the target
// can be walked to.
std::string Zombie::describeState() const
{
    std::ostringstream text;
    if (dead)
        text << "corpse";
    else if (tunnelling())
        text << "tunnelling " << nodesReached << "/" << pathLength << " to (" << path.front().column << ", "
             << path.front().row << ")";
    else if (hurtTimer > 0)
        text << "hurt " << hurtTimer;
    else if (windUpTimer > 0)
        text << "winding up " << windUpTimer;
    else if (swinging())
        text << "clawing";
    else if (aggroDelay > 0)
        text << "wandering, aggro in " << aggroDelay;
    else
        text << "hostile, calms in " << loseTargetTimer << ", dig in " << (REPATH_STEPS - repathTimer);
    return text.str();
}
