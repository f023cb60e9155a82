// The goblin king's body: its making, sheets and statistics, contacts and hits, its replicated state and its look.
// Its behaviour step by step is in BossGoblinKingAi.cpp.
#include "bosses/BossGoblinKing.h"

#include "base/Log.h"
#include "base/Random.h"
#include "bosses/BossKit.h"
#include "bosses/BossReportHooks.h"
#include "entity/DamageInfo.h"
#include "level/Level.h"
#include "monsters/CreatureKit.h"
#include "monsters/Goblin.h"
#include "monsters/ReceivedState.h"
#include "player/Player.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/CircleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* LOG_NAME = "BossGoblinKing::setEntityState";
constexpr const char* FOLDER = "monster/goblin_king/";
constexpr float OFFSET_X = -7.f;
constexpr float OFFSET_Y = 2.f;

// Frame counts of the king's sheets, used when the image itself is not at hand (a server, a test, a missing file):
// every animation then has at least one frame to count with.
constexpr int STAND_FRAMES = 4;
constexpr int PREP_FRAMES = 3;
constexpr int WALK_FRAMES = 6;
constexpr int JUMP_FRAMES = 2;
constexpr int CHARGE_FRAMES = 4;
constexpr int DEAD_FRAMES = 5;
constexpr int ROAR_FRAMES = 2;
constexpr int LEAP_FRAMES = 3;
constexpr int THROW_FRAMES = 2;
constexpr int HURT_FRAMES = 2;

// Alpha of the trail copies, oldest first.
constexpr std::uint8_t TRAIL_ALPHA[BossGoblinKing::TRAIL_LENGTH] = { 10, 25, 40, 55, 70 };

// Flag word 1.
enum Bit : int {
    // These positions share one 32-bit word with stunTimer, which getEntityState packs into bits
    // 24 to 31. A new flag at 24 or above would collide with that timer, and both ends must agree
    // on each number.
    BIT_DEAD = 0,
    BIT_ON_GROUND = 1,
    BIT_CEILING = 2,
    BIT_HOLDING = 3,
    BIT_ACTIVATED = 4,
    BIT_QUEUE_EMPTY = 5,
    BIT_WALL_LEFT = 6,
    BIT_WALL_RIGHT = 7,
    BIT_PATROL_RIGHT = 8,
    BIT_IN_WATER = 9,
    BIT_ON_PLATFORM = 10,
    BIT_THROWING = 11,
    BIT_ROARING = 12,
    BIT_LEAPING = 13,
    BIT_LEAP_LEFT = 14,
    BIT_DASHING = 15,
    BIT_DASH_BOUNCED = 16,
    BIT_HURT_TOGGLE = 17,
    BIT_GRAB_ARMED = 18,
    BIT_AIMING = 19,
    BIT_FACING_LEFT = 20,
    BIT_BRAKING = 21,
    BIT_STOMP_TOGGLE = 22,
    BIT_AT_MOST_ONE = 23,
};

using boss::bitOf;
using boss::byteAt;
using boss::hasBit;
using boss::lowByte;

} // namespace

bool BossGoblinKing::isKnownAction(std::int32_t action)
{
    // Two ranges with a gap: 0 to 8 and 13 to 15 pass, so 8 is known, 9 is not and 13 is again.
    // The -1 that frontAction gives for an empty queue fails as well.
    return (action >= WAIT && action <= CHASE) || (action >= FACE_TARGET && action <= DASH);
}

BossGoblinKing::BossGoblinKing(float x, float y)
    : BossMonster(x, y, EntityType::BOSS_GOBLIN, WIDTH, HEIGHT)
{
    // The queue runs even before the king is awake, so he first waits for the ground and then ten
    // more steps. The wake-up actions of stepDormant are appended behind whatever is left of
    // these.
    actions.emplace_back(WAIT_LANDED, 0);
    actions.emplace_back(WAIT, 10);
    boss::markAsBoss(*this);
    solid = false;
    bounces = true;
    // Knock-back reaches it at a tenth; its weight breaks the spike traps it lands on.
    forceFactor = 0.1f;
    crushesSpikes = 1;
    // Its copy on a client moves itself between states and meets the tiles as the authority does.
    clientSimulated = true;
    isCreature = true;
    patrolRight = randomInt() % 2 != 0;
    initSprites();
}

BossGoblinKing::~BossGoblinKing() = default;

void BossGoblinKing::initSprites()
{
    // Only statistics are set here. The sheets are cut in setLevel, so standSprite stays null
    // until then and updateSprite returns early. The constructor calls this, so newGamePlus counts
    // as it stands at that moment.
    boss::setScaledHp(*this, newGamePlus ? 210.f : 70.f);
    contactDamage = boss::scaledDamage(*this, newGamePlus ? 16.f : 8.f);
    speed = newGamePlus ? 1.8f : 1.5f;
}

void BossGoblinKing::setLevel(Level* newLevel)
{
    // The player's isGrabbed flag lives on the player, so it has to be cleared before the king
    // leaves the level; otherwise the player would stay marked as grabbed with nobody to let go.
    if (newLevel == nullptr)
        releaseHeldPlayer();
    Monster::setLevel(newLevel);
    goblins.clear();
    if (newLevel == nullptr)
        return;
    const boss::SheetCutter sheets(*this, FOLDER, 32, 16, OFFSET_X);
    // The last argument is the frame count to fall back on, so animations can still be counted
    // where no image is loaded.
    auto make = [&](const char* file, int ticks, bool loops, int fallback) {
        return sheets.cut(file, ticks, loops, OFFSET_Y, fallback);
    };
    standSprite = make("stand.png", 10, true, STAND_FRAMES);
    prepHopSprite = make("prep_hop.png", 10, false, PREP_FRAMES);
    prepLeapSprite = make("prep_leap.png", 10, false, PREP_FRAMES);
    walkSprite = make("walk.png", 5, true, WALK_FRAMES);
    jumpSprite = make("jump.png", 10, true, JUMP_FRAMES);
    chargeAttackSprite = make("charge_attack.png", 6, false, CHARGE_FRAMES);
    chargeAxeSprite = make("charge_axe.png", 6, false, CHARGE_FRAMES);
    deadSprite = make("dead.png", 10, true, DEAD_FRAMES);
    roarSprite = make("roar.png", 10, false, ROAR_FRAMES);
    leapSprite = make("leap.png", 10, false, LEAP_FRAMES);
    throwSprite = make("throw.png", 5, false, THROW_FRAMES);
    // The hurt look is a frame of its own size.
    const boss::SheetCutter hurtSheets(*this, FOLDER, 28, 19, OFFSET_X);
    hurtSprite = hurtSheets.cut("hurt.png", 5, false, OFFSET_Y, HURT_FRAMES);
    hurtMaskSprite = hurtSheets.cut("hurt.png", 5, false, OFFSET_Y, HURT_FRAMES, true);
    // currentSprite is a plain pointer into one of the owners above. Another setLevel replaces
    // those sheets and destroys the old ones, so the pointer must be aimed again before anything
    // draws.
    currentSprite = standSprite.get();
    if (newLevel->hardMode)
        setPalette("goblin_king", "dark");
}

std::shared_ptr<Entity> BossGoblinKing::self()
{
    // Yields null when no shared pointer owns the king, where shared_from_this would throw.
    // Callers test the result or pass it on as a possibly missing leader.
    return weak_from_this().lock();
}

void BossGoblinKing::activate()
{
    // Reached from sight in stepDormant and from each hit by a player in hurt, so it can be called
    // many times in one fight.
    boss::engage(*this, activated);
}

// ---- Holding a player ----

void BossGoblinKing::takeHold(const std::shared_ptr<Player>& player)
{
    // The link is weak, so holding a player does not keep him alive. It belongs together with
    // isGrabbed on the player: takeHold sets both and releaseHeldPlayer clears both.
    heldPlayer = player;
    player->isGrabbed = true;
    player->isHoldingLedge = false;
}

void BossGoblinKing::releaseHeldPlayer()
{
    // If the player no longer exists there is no flag to clear and only the link is reset, so this
    // can be called with nobody held.
    if (const std::shared_ptr<Player> player = heldPlayer.lock())
        player->isGrabbed = false;
    heldPlayer.reset();
}

bool BossGoblinKing::takeReportedGrab(const std::shared_ptr<Player>& player)
{
    // The report comes from a client, so the server tests it against its own state: the grab must
    // still be armed, the king's hands empty, and the player not already grabbed by anyone.
    if (!player || dead || player->dead || !grabArmed || !heldPlayer.expired() || player->isGrabbed)
        return false;
    // Distances are summed per axis, not measured in a straight line: 40 across and 20 down gives
    // 60 and passes, 40 across and 30 down gives 70 and is refused.
    const float reach = std::fabs(player->getCenterX() - getCenterX()) + std::fabs(player->getCenterY() - getCenterY());
    if (reach > GRAB_REPORT_REACH) {
        if (creature::firstReport("BossGoblinKing: a grab reported out of reach", netId)) {
            LOG(L_SERVER) << "BossGoblinKing::takeReportedGrab"
                          << ": refused the grab of player " << player->netId << ", " << reach
                          << " px from the king (reach " << GRAB_REPORT_REACH << ")";
        }
        return false;
    }
    takeHold(player);
    return true;
}

void BossGoblinKing::installHooks()
{
    // The present set of hooks is read, one entry is replaced and the whole set is stored again,
    // so the hooks of other bosses survive.
    BossReportHooks hooks = BossReportHooks::get();
    hooks.goblinKingGrab = [](Entity& boss, const std::shared_ptr<Player>& player) {
        if (boss.type != EntityType::BOSS_GOBLIN)
            return;
        if (auto* king = dynamic_cast<BossGoblinKing*>(&boss))
            king->takeReportedGrab(player);
    };
    BossReportHooks::set(hooks);
}

// ---- Contacts and hits ----

void BossGoblinKing::doCollision(const std::shared_ptr<Entity>& other)
{
    // contactHitDone allows one contact per attack. It is set at the end of this method whatever
    // the contact did, and cleared by a landing, by the start of a hop or leap, and by the launch
    // of a dash.
    if (contactHitDone || dead || frozen || level == nullptr || !other || !other->isUnit || other->team == team
        || other->team == 2 || !creature::dealsHitsTo(*this, *other))
        return;
    // The cast relies on the isUnit test above.
    auto& victim = static_cast<Unit&>(*other);
    int damage = 0;
    if (recoilTimer > 0) {
        // A rebounding king hurts nobody.
    } else if (dashing && dashWindup == 0 && std::fabs(vx) > 1.f) {
        // The axe counts only after the wind-up and above a speed of 1. A contactDamage of 8 gives
        // 14, and 16 gives 28; fractions are cut off.
        damage = static_cast<int>(static_cast<float>(contactDamage) * 1.75f);
    } else if (grabArmed && heldPlayer.expired()) {
        if (other->type == EntityType::PLAYER) {
            if (const auto player = std::dynamic_pointer_cast<Player>(other); player && !player->isGrabbed) {
                if (isClientSide) {
                    // The client's own player reports the touch with its next input; the server decides.
                    std::vector<std::int32_t>& reports = player->grabbingCreatures;
                    // Touches repeat while the two overlap, so an id already in the list is not
                    // added twice. A king without a net id cannot be named to the server and is
                    // not reported.
                    if (netId >= 0 && std::find(reports.begin(), reports.end(), netId) == reports.end())
                        reports.push_back(netId);
                } else if (!isServerSide) {
                    // Reached only when the game is neither client nor server. A server takes no
                    // hold here: it waits for the report that ends in takeReportedGrab.
                    takeHold(player);
                }
            }
        }
    } else if (!onGround && leaping) {
        // Falling on someone does full damage, rising into him half, by integer division: 8
        // becomes 4 and 7 becomes 3.
        damage = vy > 0.f ? contactDamage : contactDamage / 2;
    }
    if (damage > 0) {
        DamageInfo info(damage, static_cast<int>(DamageType::PHYSICAL), false, shared_from_this(), nullptr);
        creature::landHit(*this, victim, info);
    }
    contactHitDone = true;
}

int BossGoblinKing::hurt(DamageInfo& info)
{
    // Done before the damage is applied, so a hit from a player wakes a patrolling king even if
    // the hit itself is then refused.
    if (boss::hitComesFromPlayers(info))
        activate();
    // Unit::hurt can set dead, so the old value is kept to tell the killing blow from later hits
    // on the corpse. Without it the rewards and the fall would repeat.
    const bool wasDead = dead;
    const int result = Unit::hurt(info);
    if (result != 1)
        return result;
    const bool killed = dead && !wasDead;
    // A client skips this part; it learns of the death from BIT_DEAD in the replicated state.
    if (killed && !isClientSide) {
        onDeath(false);
        depth = 1;
        boss::defeat(*this);
        vy = -2.f;
        // The body is tossed up and backwards: a king facing left moves right.
        vx = facingLeft ? 0.5f : -0.5f;
    }
    if (info.type == DamageType::PHYSICAL) {
        boss::burst(*this, 0, killed ? 25 : 5);
        hurtToggle = !hurtToggle;
    }
    return result;
}

void BossGoblinKing::applyPhysics()
{
    releaseHeldPlayer();
    // Nothing here records new centres, so a king frozen in mid-leap would otherwise keep drawing
    // the copies of his last movement.
    trail.clear();
    Unit::applyPhysics();
    updateSprite();
    if (!dead)
        boss::revealAround(*this);
}

// ---- Replicated state ----

EntityState& BossGoblinKing::getEntityState()
{
    EntityState& state = Unit::getEntityState();
    const std::shared_ptr<Player> held = heldPlayer.lock();
    state.flags = bitOf(dead, BIT_DEAD) | bitOf(onGround, BIT_ON_GROUND) | bitOf(hitCeiling, BIT_CEILING)
        | bitOf(held != nullptr, BIT_HOLDING) | bitOf(activated, BIT_ACTIVATED)
        | bitOf(actions.empty(), BIT_QUEUE_EMPTY) | bitOf(hitWallLeft, BIT_WALL_LEFT)
        | bitOf(hitWallRight, BIT_WALL_RIGHT) | bitOf(patrolRight, BIT_PATROL_RIGHT) | bitOf(inWater, BIT_IN_WATER)
        | bitOf(onPlatform, BIT_ON_PLATFORM) | bitOf(throwing, BIT_THROWING) | bitOf(roaring, BIT_ROARING)
        | bitOf(leaping, BIT_LEAPING) | bitOf(leapLeft, BIT_LEAP_LEFT) | bitOf(dashing, BIT_DASHING)
        | bitOf(dashBounced, BIT_DASH_BOUNCED) | bitOf(hurtToggle, BIT_HURT_TOGGLE) | bitOf(grabArmed, BIT_GRAB_ARMED)
        | bitOf(aiming, BIT_AIMING) | bitOf(facingLeft, BIT_FACING_LEFT) | bitOf(braking, BIT_BRAKING)
        | bitOf(stompToggle, BIT_STOMP_TOGGLE) | bitOf(actions.size() <= 1, BIT_AT_MOST_ONE) | lowByte(stunTimer, 24);
    // The id alone cannot say whether anyone is held, because 0 also stands for nobody.
    // BIT_HOLDING decides, and the reader looks at this word only when that bit is set.
    state.flags2 = held ? static_cast<std::uint32_t>(held->netId) : 0u;
    state.flags3 = 0;
    // Only the first two actions travel, a byte each for action and count. CHASE with 60 followed
    // by WAIT with 10 becomes 0x083C000A. Zero bytes would read as WAIT, so the bits for an empty
    // queue and for at most one action tell which pairs are real.
    if (!actions.empty()) {
        state.flags3 = lowByte(actions[0].first, 24) | lowByte(actions[0].second, 16);
        if (actions.size() > 1)
            state.flags3 |= lowByte(actions[1].first, 8) | lowByte(actions[1].second, 0);
    }
    state.flags4 = lowByte(roarTimer, 24) | lowByte(dashWindup, 16) | lowByte(throwTimer, 8) | lowByte(recoilTimer, 0);
    // Each timer has one byte, so its values must stay within 255. The longest in use is the
    // patrol pause of 180; a longer one would arrive cut down to its low byte.
    state.flags5 = lowByte(patrolPauseTimer, 24) | lowByte(patrolWalkTimer, 16);
    return state;
}

void BossGoblinKing::setEntityState(const EntityState& state)
{
    if (!creature::acceptsState(*this, state, LOG_NAME, refusalLogged))
        return;
    const std::uint32_t f = state.flags;
    const bool queueEmpty = hasBit(f, BIT_QUEUE_EMPTY);
    const bool atMostOne = hasBit(f, BIT_AT_MOST_ONE);
    const std::int32_t front = byteAt(state.flags3, 24);
    const std::int32_t second = byteAt(state.flags3, 8);
    // The second action is judged only when the flags say it is there. The test comes before any
    // state is copied, so a refused message leaves position, flags and queue as they were.
    if ((!queueEmpty && !isKnownAction(front)) || (!queueEmpty && !atMostOne && !isKnownAction(second))) {
        if (!refusalLogged) {
            refusalLogged = true;
            LOG(L_ERROR) << LOG_NAME << ": refused a state with the action " << (isKnownAction(front) ? second : front)
                         << " the king does not have";
        }
        return;
    }
    boss::takeFirstState(*this);
    // Taken before the new state overwrites onGround, so the copy keeps its own previous value.
    wasOnGround = onGround;
    Unit::setEntityState(state);

    // The old flags are kept because the code below reacts to changes, not to values.
    const bool wasLeaping = leaping;
    const bool wasDashing = dashing;
    const bool wasArmed = grabArmed;
    const bool previousStomp = stompToggle;
    dead = hasBit(f, BIT_DEAD);
    onGround = hasBit(f, BIT_ON_GROUND);
    hitCeiling = hasBit(f, BIT_CEILING);
    hitWallLeft = hasBit(f, BIT_WALL_LEFT);
    hitWallRight = hasBit(f, BIT_WALL_RIGHT);
    patrolRight = hasBit(f, BIT_PATROL_RIGHT);
    inWater = hasBit(f, BIT_IN_WATER);
    onPlatform = hasBit(f, BIT_ON_PLATFORM);
    throwing = hasBit(f, BIT_THROWING);
    roaring = hasBit(f, BIT_ROARING);
    leaping = hasBit(f, BIT_LEAPING);
    leapLeft = hasBit(f, BIT_LEAP_LEFT);
    dashing = hasBit(f, BIT_DASHING);
    dashBounced = hasBit(f, BIT_DASH_BOUNCED);
    hurtToggle = hasBit(f, BIT_HURT_TOGGLE);
    grabArmed = hasBit(f, BIT_GRAB_ARMED);
    aiming = hasBit(f, BIT_AIMING);
    facingLeft = hasBit(f, BIT_FACING_LEFT);
    braking = hasBit(f, BIT_BRAKING);
    stompToggle = hasBit(f, BIT_STOMP_TOGGLE);
    stunTimer = byteAt(f, 24);

    // The engaged bosses of the client's level follow the king's wake and death.
    if (hasBit(f, BIT_ACTIVATED) && !activated && !dead && level != nullptr) {
        if (const std::shared_ptr<Entity> me = self())
            level->activeBosses.insert(me);
    }
    // Assigned only after the block above, which needs the old value to notice the moment of
    // waking. Removal from the engaged bosses, in contrast, is repeated for every state that
    // arrives while he is dead.
    activated = hasBit(f, BIT_ACTIVATED);
    if (dead && level != nullptr) {
        if (const std::shared_ptr<Entity> me = self())
            level->removeActiveBoss(me);
    }

    // A newly begun leap, dash or grab gives the copy a fresh contact. A flag that merely stays
    // set does not, or one attack could hit again with each message.
    if ((leaping && !wasLeaping) || (dashing && !wasDashing) || (grabArmed && !wasArmed))
        contactHitDone = false;
    // land flips this flag when a stomp ends, so a difference means a landing took place on the
    // authority. The client then knocks up only its copy's current target, by the distance between
    // centres: 50 across and 30 down is 80, within the 96.
    if (stompToggle != previousStomp) {
        contactHitDone = false;
        if (target && !target->dead && target->onGround
            && std::fabs(target->getCenterX() - getCenterX()) + std::fabs(target->getCenterY() - getCenterY())
                < STOMP_REACH) {
            target->vy = -3.f;
            target->vx = 0.f;
        }
    }

    // The held player: looked up by its net id, and taken only when that entity is a player.
    const bool holding = hasBit(f, BIT_HOLDING);
    const auto heldId = static_cast<std::int32_t>(state.flags2);
    const std::shared_ptr<Player> current = heldPlayer.lock();
    // A hold that already matches is left alone. In any other case the old player is freed first,
    // so a change from one player to another leaves no stale isGrabbed behind.
    if (!holding || !current || current->netId != heldId) {
        releaseHeldPlayer();
        if (holding && level != nullptr) {
            std::shared_ptr<Entity> found;
            bool known = false;
            // The map of net ids is used where the level has one, and a search otherwise. The map
            // can also hold an id with a null entity, so known and found are tracked apart and
            // each case gets its own log line.
            if (level->entitiesByNetId != nullptr) {
                const auto netEntIt = level->entitiesByNetId->find(heldId);
                known = netEntIt != level->entitiesByNetId->end();
                if (known && !netEntIt->second) {
                    LOG(L_DEBUG) << LOG_NAME << ": netEntIt->second is null!?";
                } else if (known) {
                    found = netEntIt->second;
                }
            } else {
                found = level->getEntityByNetId(heldId);
                known = found != nullptr;
            }
            if (!known) {
                LOG(L_DEBUG) << LOG_NAME << ": could not find player netId!";
            }
            if (found) {
                const auto player
                    = found->type == EntityType::PLAYER ? std::dynamic_pointer_cast<Player>(found) : nullptr;
                if (player) {
                    takeHold(player);
                } else if (!heldRefusalLogged) {
                    heldRefusalLogged = true;
                    LOG(L_ERROR) << LOG_NAME << ": the held net id " << heldId << " names a "
                                 << Entity::getEntityStringIdentifier(found->type) << ", not a player; no grab shown";
                }
            }
        }
    }

    // The copy's queue is replaced, not merged. Between messages interpolate works through these
    // one or two actions by itself and then waits for more.
    actions.clear();
    if (!queueEmpty) {
        actions.emplace_back(front, byteAt(state.flags3, 16));
        if (!atMostOne)
            actions.emplace_back(second, byteAt(state.flags3, 0));
    }
    roarTimer = byteAt(state.flags4, 24);
    dashWindup = byteAt(state.flags4, 16);
    throwTimer = byteAt(state.flags4, 8);
    recoilTimer = byteAt(state.flags4, 0);
    patrolPauseTimer = byteAt(state.flags5, 24);
    patrolWalkTimer = byteAt(state.flags5, 16);
}

// ---- Drawing ----

void BossGoblinKing::updateSprite()
{
    if (!standSprite)
        return;
    // The same counts at which dash plays the axe sound. The wind-up starts at 35 or 75, so for
    // the first 11 or 26 steps the king still shows an ordinary look from further down the chain.
    const std::int32_t lateWindup = newGamePlus ? 24 : 49;
    Sprite* sprite = nullptr;
    int frame = -1;
    // The first match wins, so the order is a ranking: death hides everything, and being hurt
    // hides any attack. A corpse uses the hurt look until it touches the ground.
    if (dead) {
        sprite = onGround ? deadSprite.get() : hurtSprite.get();
    } else if (stunTimer > 0 || recoilTimer > 10) {
        // Recoil starts at 44 and shows this look down to 11; for the last ten steps the king
        // already looks normal.
        sprite = hurtSprite.get();
    } else if (dashing && dashWindup <= lateWindup) {
        sprite = chargeAttackSprite.get();
        // The first frame is held while the axe is raised. Once the wind-up reaches 0 the sheet
        // plays on its own.
        if (dashWindup > 0)
            frame = 0;
    } else if (roaring) {
        sprite = roarSprite.get();
        // The mouth opens at 70, the same count at which roarAndSummon starts the shaking.
        frame = roarTimer > 70 ? 0 : 1;
    } else if (throwing) {
        sprite = throwSprite.get();
        frame = throwTimer > THROW_RELEASE ? 0 : 1;
    } else if (grabArmed) {
        sprite = leapSprite.get();
    } else if (braking) {
        sprite = prepHopSprite.get();
    } else if (aiming) {
        sprite = prepLeapSprite.get();
    } else if (onGround) {
        sprite = std::fabs(vx) < 0.1f ? standSprite.get() : walkSprite.get();
    } else {
        sprite = jumpSprite.get();
        frame = vy < 0.f ? 0 : 1;
    }
    // Restarted only on a change of sheet. Restarting on each call would hold every animation on
    // its first frame.
    if (sprite != currentSprite)
        sprite->resetAnimation();
    currentSprite = sprite;
    creature::placeSprite(*sprite, *this, dead ? 1.f : brightness);
    // A sheet may have fewer frames than asked for: with one frame, a wish for frame 1 becomes 0,
    // and a count of 0 is treated as one.
    if (frame >= 0)
        sprite->setFrame(std::min(frame, std::max(sprite->getFrameCount(), 1) - 1));
    if ((stunTimer > 0 || recoilTimer > 0) && !frozen && !dead)
        sprite->move(static_cast<float>(randomInt() % 3 - 1), static_cast<float>(randomInt() % 3 - 1));
}

void BossGoblinKing::draw(sf::RenderTarget& target)
{
    if (currentSprite == nullptr)
        return;
    // The sheet is tested too, because a stunned king can still be leaping or dashing while he
    // shows the hurt look, and that gets no trail.
    const bool trailed = !dead
        && ((leaping && !onGround && currentSprite == jumpSprite.get())
            || (dashing && dashWindup == 0 && currentSprite == chargeAttackSprite.get()));
    if (trailed && !trail.empty()) {
        // The copies are drawn with the king's own sprite, so its position and alpha are saved
        // here and put back before the real draw.
        const sf::Vector2f kept = currentSprite->getPosition();
        const sf::Color colour = currentSprite->getColor();
        // Aligns a short trail with the strong end of the table: with two centres skip is 3, so
        // they get 55 and 70 and the newest copy keeps the highest alpha.
        const std::size_t skip = TRAIL_LENGTH - std::min(trail.size(), TRAIL_LENGTH);
        for (std::size_t i = 0; i < trail.size() && i < TRAIL_LENGTH; ++i) {
            currentSprite->setPosition(trail[i]);
            currentSprite->setAlpha(TRAIL_ALPHA[i + skip]);
            currentSprite->draw(target);
        }
        currentSprite->setPosition(kept);
        currentSprite->setAlpha(colour.a);
    }
    currentSprite->draw(target);
    // The glow fades as the wind-up runs out. With 50 as the base, 49 gives an alpha of 196 and 10
    // gives 40. With 25, a wind-up of 35 would give 280, so the value is capped to fit a byte.
    const std::int32_t full = newGamePlus ? 25 : 50;
    if (dashing && dashWindup > 0 && dashWindup < 50 && !dead && chargeAxeSprite) {
        Sprite& axe = *chargeAxeSprite;
        axe.setFlipped(facingLeft);
        axe.setPosition(currentSprite->getPosition());
        axe.setColor(255, 255, 255);
        axe.setAlpha(static_cast<std::uint8_t>(std::min(255, 200 * dashWindup / full)));
        axe.animate();
        axe.draw(target, sf::RenderStates(sf::BlendAdd));
    }
}

void BossGoblinKing::drawEditorInfo(sf::RenderTarget& target)
{
    sf::CircleShape reach(75.f, 30);
    // The origin is moved to the middle of the circle, because SFML otherwise places a shape by
    // its top-left corner.
    reach.setOrigin(75.f, 75.f);
    reach.setPosition(getCenterX(), getCenterY());
    reach.setFillColor(sf::Color::Transparent);
    reach.setOutlineColor(sf::Color::Cyan);
    reach.setOutlineThickness(1.f);
    target.draw(reach);
}

std::string BossGoblinKing::describeState() const
{
    if (dead)
        return "dead";
    if (!activated)
        return "patrolling";
    if (!heldPlayer.expired())
        return throwing ? "throwing" : "holding";
    if (throwing)
        return "throwing";
    if (roaring)
        return "roaring";
    // dashing stays set during the rebound, since the queue stands still while recoilTimer counts
    // down. Recoil is therefore asked first.
    if (dashing)
        return recoilTimer > 0 ? "recoiling" : dashWindup > 0 ? "raising the axe" : "dashing";
    if (recoilTimer > 0)
        return "recoiling";
    if (grabArmed)
        return "leaping to grab";
    if (leaping)
        return "stomping";
    // An empty queue gives -1 and ends in the default, as do short actions such as FACE_TARGET.
    switch (frontAction()) {
    case AIM:
        return "aiming";
    case BRAKE:
        return "bracing";
    case CHASE:
        return "chasing";
    default:
        return "waiting";
    }
}
