/*
 * Runs the timed conditions of a unit, from poison and ice to charms and enchantments, and draws
 * their icons. Constructing an effect changes nothing on the unit; startOrEndEffect(true) applies
 * it, and step then does the kind's work through stepKind and counts the remaining time down. Time
 * running out, a cure and a kind's own end condition all go through startOrEndEffect(false), which
 * takes the kind's changes and the stats back once. The unit is held weakly, so each entry point
 * first checks that it still exists and still has a level.
 */
#include "entity/StatusEffect.h"

#include "base/Log.h"
#include "base/Random.h"
#include "base/Translation.h"
#include "entity/Unit.h"
#include "level/Level.h"
#include "resources/gfx/Sprite.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// (int)(1 / level) in single precision (so that 0.05 gives 20, not 19), with level 0 taken as 1. A level too
// small (or not a number) for the quotient to fit gives no ticks rather than an out-of-range conversion.
std::int32_t tickIntervalOf(float level)
{
    // The interval is a whole number of steps: level 0.3 gives 3.33, cut to 3, and a level above 1
    // gives a quotient below 1 and so interval 0.
    const float q = 1.f / (level == 0.f ? 1.f : level);
    // 2147483520 is the largest single-precision value below 2^31; converting anything from 2^31
    // up to a 32-bit integer would be undefined behaviour.
    if (!std::isfinite(q) || std::fabs(q) >= 2147483520.f)
        return 0;
    return static_cast<std::int32_t>(q);
}

// One row per kind, found by position, so a row's place must match the value of its STATUS_
// constant. The constructor stores harmful inverted, as beneficial.
struct KindInfo {
    const char* name;
    const char* description; // null: none, the description stays "???"
    bool unique;
    bool harmful;
    bool permanent;
};

// Indexed by kind, 0 to 32.
const KindInfo KINDS[STATUS_TYPE_COUNT] = {
    { "Regeneration", "Your injuries are rapidly healing.", false, false, false },
    { "Magic Power", "Your body courses with unbounded magical energy.", false, false, false },
    { "Poisoned", "You'll continue to take damage until the poison has run its course.", true, true, false },
    { "Featherfall", "Your body feels as light as a feather.", true, false, false },
    { "Speedy", "You feel much quicker.", false, false, false },
    { "Stunned", "You're too stunned to do anything.", true, true, false },
    { "Burning", "You're on fire! Quick, find some water!", true, true, false },
    { "Stone Skin", "Your skin is rock hard.", false, false, false },
    { "Strength", "You feel much stronger.", false, false, false },
    { "Frozen", "You're completely encased in ice.", true, true, false },
    { "Fairy Fire", nullptr, true, true, false },
    { "Berserk", "You feel like hitting something!", true, true, false },
    { "Dead", "You're dead. Sorry.", true, true, true },
    { "Charmed", "You can't tell friend from foe!", true, true, false },
    { "Exhausted", "After berserking, you feel exhausted.", true, false, false },
    { "Fire Shield", "Flames surround your entire body!", true, false, false },
    { "Cursed", "You've been inflicted with a debilitating curse.", true, true, false },
    { "Burning", "The coldness of this strange fire burns your skin.", true, true, false },
    { "Slowed", "Your movements are slowed.", true, true, false },
    { "Evil Transformation", "The blood of your enemies rejuvenates you.", true, false, false },
    { "Unbounded Sight", "Your third eye is opened.", true, false, false },
    { "Breath Underwater", "You can breath underwater.", true, false, false },
    { "Sugar Rush", "You feel energy coursing through you!", true, false, false },
    { "Corrupted Fairy Fire", nullptr, true, false, false },
    { "Freeze Immune", "Your body feels strangely warm.", true, false, false },
    { "Fire Enchanted", "Your hands surround everything you touch in fire.", true, false, true },
    { "Ice Enchanted", "Your hands have become unbearably cold.", true, false, true },
    { "Lightning Enchanted", "Lightning constantly arcs from your hands.", true, false, true },
    { "Divine Aura", "Holy aura surrounds your body.", true, false, true },
    { "Holy Spirit", "God will grant you a second chance once all hitpoints are lost.", true, false, true },
    { "Stealth", "You are now one with the shadows.", true, false, true },
    { "Wind Enchanted", "Razor-sharp winds augment your attacks.", true, false, true },
    { "Godfist", "You feel powerful energies surging into your fist!", true, false, true },
};

bool isPlayer(const Unit& unit)
{
    return unit.type == EntityType::PLAYER;
}

bool chance(int outOf)
{
    // True about once in outOf calls, so chance(20) in a step comes up roughly every 20 steps.
    // outOf must not be 0, since it is the divisor.
    return randomInt() % outOf == 0;
}

// A particle somewhere inside the unit's box (the vertical fraction is drawn first).
void particleInside(Unit& unit, int kind, std::uint32_t variant = 0)
{
    // Two separate statements fix the order of the draws; inside the argument list below the
    // compiler could choose either order.
    const float u1 = randomCanonical();
    const float u2 = randomCanonical();
    unit.level->addParticle(unit.x + u2 * unit.width, unit.y + u1 * unit.height, kind, variant, false);
}

// A particle somewhere along a horizontal line across the unit's box at height py.
void particleAlong(Unit& unit, float py, int kind)
{
    const float u = randomCanonical();
    unit.level->addParticle(unit.x + u * unit.width, py, kind, 0, false);
}

// A tick of damage: not critical, no source, credited to the effect's instigator when it still exists. A client
// only predicts the hit, except on its own player.
int tickHit(Unit& unit, int damage, DamageType type, const std::weak_ptr<Entity>& instigator)
{
    DamageInfo info;
    info.damage = damage;
    info.type = type;
    // The lock gives null once the instigator is gone, and the hit is then credited to nobody.
    info.instigator = instigator.lock();
    return unit.hurtOrPredict(info, unit.isClientSide);
}

} // namespace

StatusEffect::StatusEffect(const std::shared_ptr<Unit>& owner, int kind, int length, float strength)
    : type(kind)
    , unit(owner)
    , duration(length)
    , level(strength)
    , remaining(length)
    , tickInterval(tickIntervalOf(strength))
{
    // Guards the table index below. An unknown kind keeps the default name and flags, and
    // startOrEndKind later ignores it.
    if (!isKnownStatusEffectType(kind))
        return;
    const KindInfo& info = KINDS[kind];
    name = translate(info.name);
    if (info.description != nullptr)
        description = translate(info.description);
    unique = info.unique;
    beneficial = !info.harmful;
    permanent = info.permanent;
}

StatusEffect::~StatusEffect() = default;

std::string StatusEffect::getDescription() const
{
    // Only enchantments show their level, cut to a whole number: 2.7 reads " Level: 2".
    if (std::find(enchantmentStatusTypes.begin(), enchantmentStatusTypes.end(), type) != enchantmentStatusTypes.end())
        return description + " Level: " + std::to_string(static_cast<int>(level));
    return description;
}

void StatusEffect::step()
{
    // An ended effect does no more work and only runs down the fadeSteps that the last start set
    // to 14.
    if (ended) {
        if (fadeSteps > 0)
            --fadeSteps;
        return;
    }
    // Tested before the kind's work, so an effect of length 3 works on three steps and ends on the
    // fourth. Permanent effects are not exempt: the flag only stops the countdown, so they too
    // need a remaining time of at least 1.
    if (remaining < 1) {
        startOrEndEffect(false);
        return;
    }
    // The shared pointer also keeps the unit alive until this step is over, whatever a damage tick
    // sets off.
    const std::shared_ptr<Unit> target = unit.lock();
    if (!target) {
        LOG(L_ERROR) << "StatusEffect::step"
                     << ": unit is null!";
        return;
    }
    if (target->level == nullptr) {
        LOG(L_ERROR) << "StatusEffect::step"
                     << ": attempting to step a statuseffect on a unit that has been removed from the game!!!";
        return;
    }
    // False means that poison has ended the effect, and the step then does not count. The other
    // kinds that end themselves return true, so their last step still counts.
    if (!stepKind(*target))
        return;
    if (!permanent && remaining > 0) {
        --remaining;
        ++elapsed;
    }
}

// Does one step of the kind's work. Kinds without a case here act through their start, their end
// and their stats alone.
bool StatusEffect::stepKind(Unit& target)
{
    switch (type) {
    case STATUS_REGENERATION:
        if (isTick() && !target.dead) {
            // By index: an end action may add effects to the list.
            for (std::size_t i = 0; i < target.statusEffects.size(); ++i) {
                // Effects that have already ended may still be in the list;
                // startOrEndEffect(false) returns at once for them, so their end actions do not
                // run twice.
                StatusEffect* other = target.statusEffects[i].get();
                if (other != nullptr && !other->beneficial)
                    other->startOrEndEffect(false);
            }
            if (!(target.type == EntityType::PET_DOG && target.isClientSide)) {
                target.heal(5);
            }
            particleInside(target, 8);
        } else if (chance(20)) {
            particleInside(target, 8);
        }
        break;
    case STATUS_MAGIC_POWER:
        if (!isPlayer(target))
            startOrEndEffect(false);
        break;
    case STATUS_POISONED: {
        if (target.poisonResistance >= 4) {
            startOrEndEffect(false);
            return false;
        }
        if (isTick()) {
            // A player at 1 hp or less is a special case. In hard mode the tick hits as usual;
            // otherwise only a player below 1 hp on a level that is not server side gets the
            // staged hit, and at exactly 1 hp no hit is made.
            const bool hardMode = target.level->hardMode;
            if (isPlayer(target) && target.hp <= 1.f) {
                const float old = target.hp;
                if (old < 1.f && !hardMode && !target.level->isServerSide) {
                    // Hit at 2 hp so that the poison shows but cannot kill; the hp then drops by one, though
                    // never below 0 (a player already below 0 stays where it is).
                    target.hp = 2.f;
                    const int r = tickHit(target, 1, DamageType::POISON, instigator);
                    // With a hit of 1, old hp 0.5 gives max(-0.5, 0) = 0, and old hp -3 gives
                    // max(-4, -3) = -3. Any other result restores the old value, so the temporary
                    // 2 hp do not remain.
                    target.hp = r == 1 ? std::max(old - 1.f, std::min(old, 0.f)) : old;
                } else if (hardMode) {
                    tickHit(target, 1, DamageType::POISON, instigator);
                }
            } else {
                tickHit(target, 1, DamageType::POISON, instigator);
            }
            const bool gone = isPlayer(target) ? target.isOutOfPlay() : target.hp <= 0.f;
            if (gone) {
                startOrEndEffect(false);
                return false;
            }
        }
        if (chance(25))
            particleAlong(target, target.y, 13);
        break;
    }
    case STATUS_FEATHERFALL:
        // Downward speed is positive, so only falling is capped: 5 becomes 1.4, while a rise at -3
        // is left alone.
        if (!isPlayer(target))
            target.vy = std::min(target.vy, 1.4f);
        break;
    case STATUS_SPEEDY:
        if (chance(3) && (std::fabs(target.vx) > 0.1f || std::fabs(target.vy) > 0.1f))
            particleInside(target, 7);
        break;
    case STATUS_STUNNED:
        // Set again on every step, so the stun holds even if something else cleared the flag
        // meanwhile.
        target.stunned = true;
        break;
    case STATUS_BURNING:
        if (target.fireResistance >= 4 || target.inWater)
            startOrEndEffect(false);
        particleInside(target, 5);
        if (isTick())
            tickHit(target, 1, DamageType::FIRE, instigator);
        if (target.frozen) {
            // Fire melts ice.
            if (StatusEffect* frozen = target.getStatusEffect(STATUS_FROZEN)) {
                // Repeated on each burning step: 200 steps left become 150, 112, 84 and so on. The
                // truncation finally turns 1 into 0, and the ice effect then ends in its own step.
                frozen->remaining = static_cast<std::int32_t>(static_cast<float>(frozen->remaining) * 0.75f);
            } else {
                LOG(L_ERROR) << "StatusEffect::step"
                             << ": unit frozen but doesn't have STATUS_FROZEN???";
                target.frozen = false;
            }
        }
        break;
    case STATUS_FROZEN:
        if (target.coldResistance >= 4)
            startOrEndEffect(false);
        break;
    case STATUS_FAIRY_FIRE:
        // The unit lights a disc of 1.5 tiles around its centre, and those tiles count as visited.
        if (target.level != nullptr) {
            Level::RevealEvent glow;
            glow.kind = Level::RevealEvent::DISC;
            glow.px = target.x + target.width / 2.f;
            glow.py = target.y + target.height / 2.f;
            glow.radius = 1.5f;
            glow.visit = true;
            target.level->revealEvents.push_back(glow);
        }
        // The chance grows with the unit's area: a 16 x 16 box gives 256 in 1000 per step, and
        // from an area of 1000 up a particle comes on every step.
        if (randomCanonical() * 1000.f < target.width * target.height)
            particleInside(target, 17, 0);
        break;
    case STATUS_DEAD:
        // Refilled each step so that time cannot end it; the effect goes only when the unit is no
        // longer dead.
        remaining = duration;
        if (!target.dead)
            startOrEndEffect(false);
        break;
    case STATUS_CHARMED:
        if (chance(10))
            particleAlong(target, target.y, 43);
        break;
    case STATUS_CURSED:
        if (chance(3))
            particleAlong(target, target.y - target.height, 12);
        break;
    case STATUS_COLD_BURNING:
        if (target.coldResistance >= 4)
            startOrEndEffect(false);
        particleInside(target, 6);
        if (isTick())
            tickHit(target, 1, DamageType::COLD, instigator);
        break;
    case STATUS_SLOWED:
        particleInside(target, 12);
        break;
    case STATUS_SUGAR_RUSH:
        if (isPlayer(target)) {
            // Exhaustion is lifted for as long as the rush runs. The rush's own end inflicts a new
            // one in startOrEndKind, when this case no longer runs.
            if (StatusEffect* exhausted = target.getStatusEffect(STATUS_EXHAUSTED))
                exhausted->startOrEndEffect(false);
        }
        break;
    case STATUS_CORRUPTED_FAIRY_FIRE:
        if (randomCanonical() * 1000.f < target.width * target.height)
            particleInside(target, 17, 1);
        break;
    default:
        break;
    }
    return true;
}

// Starts or restarts the effect, or ends it. The ended flag is set before anything else happens,
// so a second end, even one caused by the end actions themselves, does nothing, and an effect
// whose unit is gone still counts as ended.
void StatusEffect::startOrEndEffect(bool start)
{
    if (start) {
        fadeSteps = 14;
        ended = false;
    } else {
        if (ended)
            return;
        ended = true;
    }
    const std::shared_ptr<Unit> target = unit.lock();
    if (!target) {
        LOG(L_ERROR) << "StatusEffect::startOrEndEffect"
                     << ": unit is null!";
        return;
    }
    if (target->level == nullptr) {
        LOG(L_ERROR) << "StatusEffect::startOrEndEffect"
                     << ": attempting to start/end a statuseffect on a unit that has been removed from the game!!!";
        return;
    }
    // Applied at every start, including the restart in merge, and truncated: 300 steps become 199.
    if (start && !beneficial && target->shortensHarmfulEffects())
        remaining = static_cast<std::int32_t>(static_cast<float>(remaining) * 0.666f);
    startOrEndKind(*target, start);
}

// Works in three stages: the kind's own change, then the stats, then, for a player whose effect
// ends, the after-effects.
void StatusEffect::startOrEndKind(Unit& target, bool start)
{
    if (!isKnownStatusEffectType(type))
        return;
    switch (type) {
    case STATUS_REGENERATION:
        if (start)
            for (int i = 0; i < 5; ++i)
                particleInside(target, 8);
        break;
    case STATUS_POISONED:
        if (start)
            for (int i = 0; i < 6; ++i)
                particleInside(target, 13);
        break;
    case STATUS_STUNNED:
        target.stunned = start;
        break;
    case STATUS_FROZEN:
        if (start) {
            // Leaves only the switch, so the stats call below still runs. The unit is not encased,
            // and the next stepKind ends the effect.
            if (target.coldResistance >= 4)
                break;
            target.frozen = true;
            // A client copy only sets the frozen flag; the ice block and the sound are made on the
            // other side.
            if (!target.isClientSide) {
                Unit::encaseInIce(target, 200);
                target.level->playSound(target.getCenter(), 4, "misc/freeze.wav");
            }
        } else {
            // Detaching takes each block out of iceBlocks, so walk a copy.
            const std::vector<std::shared_ptr<Entity>> blocks = target.iceBlocks;
            for (const auto& block : blocks) {
                if (!block)
                    continue;
                block->detachIceFromTarget();
                block->dead = true;
            }
            target.frozen = false;
        }
        break;
    case STATUS_CHARMED:
        if (start) {
            // The real team is remembered here, so a running charm must be ended before it is
            // started again; otherwise the charmed team would be saved and later restored as the
            // real one. Team 1 becomes 0, and any other team becomes 1.
            savedTeam = static_cast<std::uint8_t>(target.team);
            target.team = target.team != 1 ? 1 : 0;
        } else {
            target.team = savedTeam;
        }
        break;
    default:
        break;
    }

    // Stats (a player's stat block and fields, or the unit's own speed, armour and strength).
    target.applyStatusEffectStats(*this, start);

    // The after-effects come last, when the old effect's stats have already been handled.
    if (start || !isPlayer(target))
        return;
    switch (type) {
    case STATUS_BERSERK:
        if (!noExhaustion)
            target.inflictStatusEffect(STATUS_EXHAUSTED, 360, 1.f, nullptr);
        break;
    case STATUS_COLD_BURNING:
        // Between 10 and about 70 steps of ice follow the cold fire.
        target.inflictStatusEffect(STATUS_FROZEN, static_cast<int>(randomCanonical() * 60.f + 10.f), 1.f, nullptr);
        break;
    case STATUS_SUGAR_RUSH:
        target.inflictStatusEffect(STATUS_EXHAUSTED, 120, 1.f, nullptr);
        break;
    default:
        break;
    }
}

// Folds a newer effect of the same kind into this one by ending it and starting it again. The end
// runs before remaining and level change, so the stats code sees the old level on the end and the
// new one on the start.
void StatusEffect::merge(const StatusEffect& newer)
{
    // Only the time left decides: a stronger but shorter newcomer, or one of equal length, changes
    // nothing.
    if (remaining >= newer.remaining)
        return;
    instigator = newer.instigator;
    startOrEndEffect(false);
    // These two keep the stronger level: 50 steps at level 2 merged with 80 at level 1 give 80 at
    // level 2. Other kinds take over the time and keep their own level.
    if (type == STATUS_FROZEN || type == STATUS_SLOWED) {
        remaining = std::max(remaining, newer.remaining);
        level = std::max(level, newer.level);
    } else {
        remaining = newer.remaining;
    }
    startOrEndEffect(true);
}

Sprite& StatusEffect::getIcon()
{
    // Built on first use, so an effect that is not drawn creates no sprite. The sheet has one
    // frame per kind, in the order of the kinds.
    if (!icon) {
        icon = std::make_unique<Sprite>("status.png", 16, 16, STATUS_TYPE_COUNT, 0, 0.f, 0.f, false, false);
        icon->setFrame(type);
    }
    return *icon;
}

void StatusEffect::drawIcon(sf::RenderTarget& target, float x, float y)
{
    Sprite& sprite = getIcon();
    sprite.setColor(255, 255, 255);
    sprite.setAlpha(200);
    sprite.setPosition(x, y);
    sprite.draw(target);
}

// Draws the icon easing toward its slot. The easing advances once per call, so its speed follows
// the drawing rate and not the game steps.
void StatusEffect::drawHudIcon(sf::RenderTarget& target, float x, float y, float slotX)
{
    // -1 marks an icon not yet placed. It begins in its own slot, 5 below the row, and glides up
    // instead of sliding in from the side.
    if (hudX == -1.f) {
        hudX = slotX;
        hudY = 5.f;
    }
    if (!ended) {
        hudTargetY = 0.f;
        hudTargetX = slotX;
        // The target brightness swings between 0.6 and 1.0 about every 188 steps of remaining
        // time, and the icon covers a sixth of the difference per call. A permanent effect's time
        // stands still, so its icon settles at a steady value.
        hudAlpha += ((std::sin(static_cast<float>(remaining) * 0.033333335f) * 0.2f + 0.8f) - hudAlpha) * 0.16666667f;
    } else {
        hudTargetY = 10.f;
        // hudTargetX is left alone, so the icon sinks in the slot it had while a sixth of its
        // brightness goes with each call.
        hudAlpha -= hudAlpha * 0.16666667f;
    }
    float shake = 0.f;
    if (remaining < 120 && !permanent) {
        const float u = randomCanonical();
        // Equals (u - 0.5) * (3 - remaining / 40), so the shaking grows as time runs out: none at
        // 120 steps, up to 0.75 either way at 60 and up to 1.5 at 0.
        shake = (u - 0.5f) * 3.f - static_cast<float>(remaining) * (u - 0.5f) * 0.025f;
    }
    hudX += (hudTargetX - hudX) * 0.1f;
    hudY += (hudTargetY - hudY) * 0.125f;
    Sprite& sprite = getIcon();
    sprite.setColor(255, 255, 255);
    // Full brightness gives alpha 150, so the pulse runs from 90 to 150. The clamp comes before
    // the narrowing, which would otherwise wrap values outside 0 to 255.
    sprite.setAlpha(static_cast<std::uint8_t>(std::clamp(static_cast<int>(hudAlpha * 150.f), 0, 255)));
    sprite.setPosition(x + hudX + 8.f + shake, y + hudY + 8.f);
    sprite.draw(target);
}
