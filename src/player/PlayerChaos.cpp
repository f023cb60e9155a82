// Chaos magic: one random effect centred on a player. A weighted roll picks the effect; luck (the player's LUK
// plus the caller's modifier) tilts most of its details. The roll and most effects run on the host or offline;
// the effects that move or change a networked player's own body are queued for its client, which runs them on
// its own copy of the player.
#include "player/Player.h"

#include "base/Log.h"
#include "base/Random.h"
#include "combat/Projectile.h"
#include "entity/EntityFactory.h"
#include "entity/Monster.h"
#include "entity/StatusEffect.h"
#include "items/Item.h"
#include "items/ItemGenerator.h"
#include "level/Level.h"
#include "net/events/NetEvent.h"
#include "player/ChaosEffect.h"
#include "resources/ResourceManager.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

namespace {

// One entry of the weighted roll. The weight is the number of roll values the effect takes, so an
// entry of weight 50 is drawn half as often as one of weight 100.
struct ChaosWeight {
    ChaosEffect effect;
    std::int32_t weight;
};

// The roll's weights, in effect order.
constexpr std::array<ChaosWeight, CHAOS_EFFECT_COUNT> CHAOS_WEIGHTS = { {
    { HURT_AOE, 50 },
    { SLAP, 100 },
    { ELEMENTS, 300 },
    { POTION_EFFECTS, 500 },
    { MAGIC, 500 },
    { TELEPORT, 500 },
    { TELEPORT_SLOW, 500 },
    { WATER, 300 },
    { DIG, 500 },
    { ITEM, 500 },
    { BERSERK, 500 },
    { BOMBS, 25 },
    { SUMMON, 25 },
} };

// Evaluated while compiling, so the assertion below can compare the table with the constant that
// castChaos rolls against.
constexpr std::int32_t weightSum()
{
    std::int32_t sum = 0;
    for (const ChaosWeight& entry : CHAOS_WEIGHTS)
        sum += entry.weight;
    return sum;
}
// The weights add up to 4300. Changing one without changing CHAOS_WEIGHT_SUM stops the build;
// otherwise rolls would miss the last effects or run past the end of the table.
static_assert(weightSum() == CHAOS_WEIGHT_SUM, "the chaos weights must add up to the roll's range");

// chaosEffectName indexes this by the effect's number, so the names must stay in the order of the
// enum's values.
constexpr std::array<const char*, CHAOS_EFFECT_COUNT> CHAOS_EFFECT_NAMES = { "HURT_AOE", "SLAP", "ELEMENTS",
    "POTION_EFFECTS", "MAGIC", "TELEPORT", "TELEPORT_SLOW", "WATER", "DIG", "ITEM", "BERSERK", "BOMBS", "SUMMON" };

// The potion effects a POTION_EFFECTS draw picks from (the potions' own item numbers).
enum ChaosPotion : std::int32_t {
    // The numbers must stay consecutive from here: a potion's number minus POTION_HEAL is its
    // index into CHAOS_POTION_NAMES and CHAOS_POTION_FORMS, so 9 (speed) reads entry 3.
    POTION_HEAL = 6,
    POTION_POISON = 7,
    POTION_GRAVITY = 8,
    POTION_SPEED = 9,
    POTION_DEFENSE = 10,
    POTION_STRENGTH = 11,
    POTION_MAGIC = 12,
};
// The range of the draw and the size of both potion tables. A new potion needs a number after 12,
// a name, a pair of forms and a higher count.
constexpr std::int32_t CHAOS_POTION_COUNT = 7;
constexpr std::array<const char*, CHAOS_POTION_COUNT> CHAOS_POTION_NAMES
    = { "HEAL", "POISON", "GRAVITY", "SPEED", "DEFENSE", "STRENGTH", "MAGIC" };

// A status effect as a chaos potion gives it.
struct ChaosStatus {
    // One of the STATUS_ constants.
    int type;
    // Counted in game steps.
    std::int32_t duration;
    // The scale depends on the status: 5 for stone skin, but 0.02 for regeneration.
    float strength;
};
// Good and bad form of each potion effect, in potion order (6 to 12).
constexpr std::array<std::pair<ChaosStatus, ChaosStatus>, CHAOS_POTION_COUNT> CHAOS_POTION_FORMS = { {
    { { STATUS_REGENERATION, 300, 0.02f }, { STATUS_POISONED, 540, 0.02f } },
    { { STATUS_REGENERATION, 300, 0.02f }, { STATUS_POISONED, 540, 0.02f } },
    { { STATUS_FEATHERFALL, 1800, 1.f }, { STATUS_FROZEN, 60, 0.05f } },
    { { STATUS_SPEEDY, 1800, 2.f }, { STATUS_FROZEN, 60, 0.05f } },
    { { STATUS_STONE_SKIN, 1800, 5.f }, { STATUS_FAIRY_FIRE, 2100, 3.f } },
    { { STATUS_STRENGTH, 1800, 5.f }, { STATUS_FAIRY_FIRE, 2100, 3.f } },
    { { STATUS_MAGIC_POWER, 900, 0.02f }, { STATUS_STUNNED, 60, 1.f } },
} };

// HURT_AOE's durations by outcome: lucky, normal, unlucky. Lucky is good for the players: longer on monsters,
// shorter on players.
struct HurtDurations {
    int type;
    // Indexed by outcome: 0 lucky, 1 normal, 2 unlucky. Against monsters the lucky time is one and
    // a half times the normal one, as in 360 to 240 for burning.
    std::array<std::int32_t, 3> monster;
    // The same index, but the times run the other way: a lucky outcome burns a player for 120
    // steps, an unlucky one for 360.
    std::array<std::int32_t, 3> player;
};
constexpr HurtDurations HURT_BURNING { STATUS_BURNING, { 360, 240, 158 }, { 120, 240, 360 } };
constexpr HurtDurations HURT_FROZEN { STATUS_FROZEN, { 120, 80, 52 }, { 16, 80, 120 } };
constexpr HurtDurations HURT_POISONED { STATUS_POISONED, { 180, 120, 79 }, { 48, 120, 180 } };

constexpr float PI = std::numbers::pi_v<float>;
// The index that getStat takes for LUK.
constexpr std::int32_t LUK_STAT = 6;
// In pixels. Other players must be closer than this, and in sight, to share in an effect.
constexpr float NEARBY_DISTANCE = 100.f;
constexpr const char* NO_MANA_SOUND = "player/not_enough_mana.wav";
constexpr const char* FIREBALL_SOUND = "enemy/act1/dragon_fireball1.wav";

// Draws anew on each call, so two calls for the same player can disagree. Code that needs one
// answer for several decisions has to keep the result.
bool isLucky(const Player& player, std::int32_t luck)
{
    return randomFloat() < chaosLuckChance(player, luck);
}

// This is a draw of its own, not the opposite of an earlier isLucky call: a player can come out as
// both or as neither when the two are asked in turn.
bool isUnlucky(const Player& player, std::int32_t luck)
{
    return randomFloat() < 1.f - chaosLuckChance(player, luck);
}

// Another player than the caster, or null.
const Player* otherPlayer(const Player& caster, const std::shared_ptr<Unit>& unit)
{
    // The caster is ruled out by address, so null means either the caster or a unit that is no
    // player. The type check is what makes the static cast below valid.
    if (!unit || unit.get() == &caster || unit->type != EntityType::PLAYER)
        return nullptr;
    return static_cast<const Player*>(unit.get());
}

// A projectile of the kind made by the caster, in the level. The kind's set-up runs as it joins the level, so
// whatever the caller changes afterwards (timers, life, target) overrides the set-up's values.
std::shared_ptr<Projectile> launch(const std::shared_ptr<Player>& caster, sf::Vector2f position, sf::Vector2f velocity,
    Projectile::ProjectileType kind, int team, int damage, DamageType damageType)
{
    // The velocity is taken as given, not normalised: callers scale their direction by the speed
    // they want. The caster's level must not be null, which callers check first.
    auto projectile = std::make_shared<Projectile>(position.x, position.y, velocity.x, velocity.y, kind, team, damage,
        static_cast<int>(damageType), nullptr, Projectile::DEFAULT_TARGET_RANGE, caster, nullptr);
    projectile->setInstigator(caster);
    std::shared_ptr<Entity> entity = projectile;
    caster->level->addEntity(entity);
    return projectile;
}

// A kind made through the entity table and placed at (px, py), not yet in the level; null (logged by the
// table) when the table makes none.
std::shared_ptr<Entity> makeKindAt(Level& level, EntityType kind, float px, float py)
{
    EntityFactory::Making making;
    making.x = px;
    making.y = py;
    making.level = &level;
    std::shared_ptr<Entity> made = EntityFactory::spawn(kind, {}, making);
    if (made) {
        // Placed once more after the making, so that the entity stands at (px, py) whatever
        // position its maker gave it.
        made->x = px;
        made->y = py;
    }
    return made;
}

void addMinnow(Level& level, float px, float py)
{
    if (std::shared_ptr<Entity> minnow = makeKindAt(level, EntityType::MINNOW, px, py))
        level.addEntity(minnow);
}

// Turns the vector by the angle in radians and keeps its length: (1, 0) turned by PI / 16 becomes
// about (0.98, 0.20).
sf::Vector2f rotated(sf::Vector2f v, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return sf::Vector2f(v.x * c - v.y * s, v.x * s + v.y * c);
}

// What one effect works with: the caster, the call's luck and strength, the players near it (the caster first)
// and the hostile units it can see.
struct ChaosCast {
    // The same player as self. The shared pointer is there for calls that need an owner, such as
    // launch, and keeps the player alive while the effect runs.
    Player& caster;
    std::shared_ptr<Player> self;
    std::int32_t luck;
    float strength;
    std::vector<std::shared_ptr<Player>> nearbyPlayers;
    // Filled before the effect starts. The cast belongs to one call, so effects may add to, thin
    // out or shuffle this list freely.
    std::vector<std::shared_ptr<Unit>> victims;

    // Each call is a fresh draw, so nested calls make a chain: with a chance of 0.5 the second
    // bonus of an effect comes in a quarter of the cases.
    bool casterLucky() const { return isLucky(caster, luck); }
    bool casterUnlucky() const { return isUnlucky(caster, luck); }
    bool onClient() const { return caster.isClientSide; }
    bool canPlaySound() const { return caster.level != nullptr && !caster.isClientSide; }
    // The dragon's fireball sound at the caster, heard by every peer.
    void playFireSound() const
    {
        if (canPlaySound())
            caster.level->playSound(caster.getCenter(), NetEvent::NO_ORIGINATOR, FIREBALL_SOUND);
    }
};

// Gives one shared status to all victims, with a duration drawn for each. Players join the victims
// only through bad luck. Returns false when there is nobody to hurt.
bool effectHurtArea(ChaosCast& cast)
{
    Player& caster = cast.caster;
    // Two draws must fail for a player to be hit: the caster's here, then the player's own. The
    // caster is first in nearbyPlayers and is drawn like the others, so at a chance of 0.5 it is
    // hit in a quarter of the casts.
    if (cast.casterUnlucky()) {
        for (const std::shared_ptr<Player>& player : cast.nearbyPlayers) {
            if (isUnlucky(*player, cast.luck))
                cast.victims.push_back(player);
        }
    }
    if (cast.victims.empty()) {
        ResourceManager::playSound(NO_MANA_SOUND);
        return false;
    }
    // One element for the whole cast: 0 to 4 burns, 5 to 8 freezes and 9 poisons, which is five,
    // four and one time in ten.
    const int element = randomInt() % 10;
    const HurtDurations& status = element <= 4 ? HURT_BURNING : (element <= 8 ? HURT_FROZEN : HURT_POISONED);
    if (element <= 4)
        cast.playFireSound();
    for (const std::shared_ptr<Unit>& victim : cast.victims) {
        const Player* other = otherPlayer(caster, victim);
        // The lucky draw comes first and wins. Against a monster with a chance of 0.5, half the
        // outcomes are lucky, a quarter unlucky and a quarter normal. For another player, either
        // one's luck is enough for the lucky outcome, but both must be unlucky for the bad one.
        std::size_t outcome = 1;
        if (cast.casterLucky() || (other != nullptr && isLucky(*other, cast.luck)))
            outcome = 0;
        else if (cast.casterUnlucky() && (other == nullptr || isUnlucky(*other, cast.luck)))
            outcome = 2;
        // Asked from the type and not from other, which is null for the caster too; the caster
        // must get the player's durations.
        const bool isPlayer = victim->type == EntityType::PLAYER;
        const std::int32_t duration = isPlayer ? status.player[outcome] : status.monster[outcome];
        caster.applyChaosStatus(victim, status.type, duration, 0.05f);
    }
    return true;
}

// Stuns the caster for 120 steps and throws it upwards and to a random side. The server only
// queues the slap, since the client moves its own player.
bool effectSlap(ChaosCast& cast)
{
    Player& caster = cast.caster;
    if (caster.isServerSide) {
        caster.pendingSlaps.push_back({ cast.strength, cast.luck });
        return true;
    }
    caster.inflictStatusEffect(STATUS_STUNNED, 120, 1.f, nullptr);
    // Negative is up: a speed between 1 and 5, with 2 to 5 sideways.
    caster.vy = -1.f - 4.f * randomFloat();
    const float speed = 2.f + 3.f * randomFloat();
    caster.vx = randomInt() % 2 != 0 ? speed : -speed;
    return true;
}

// Shoots fireballs or icebolts from the caster at some of the victims, with extra side shots by
// luck. An unlucky caster can be among its own victims and then takes the status directly.
bool effectElements(ChaosCast& cast)
{
    Player& caster = cast.caster;
    std::erase_if(cast.victims, [](const std::shared_ptr<Unit>& unit) { return unit->type == EntityType::DOODAD; });
    // Added before the empty check, so an unlucky caster with no one around still gets an effect,
    // on itself.
    if (cast.casterUnlucky())
        cast.victims.push_back(cast.self);
    if (cast.victims.empty()) {
        ResourceManager::playSound(NO_MANA_SOUND);
        return false;
    }
    const float chance = chaosLuckChance(caster, cast.luck);
    // At least half of the victims are hit, and at least one. Luck adds more until a draw fails:
    // of 6 victims 3 are certain, and at a chance of 0.5 a fourth follows half the time.
    std::size_t count = std::max<std::size_t>(1, cast.victims.size() / 2);
    while (count < cast.victims.size() && randomFloat() < chance)
        ++count;
    // Shuffles the list, because only its first count entries are hit. Without this the caster,
    // added last, would be hit only when everyone is.
    for (std::size_t i = 1; i < cast.victims.size(); ++i)
        std::swap(cast.victims[i], cast.victims[static_cast<std::size_t>(randomUniformIndex(static_cast<int>(i) + 1))]);

    // Fire nine times in ten, otherwise ice. The choice holds for all shots of the cast.
    const bool fire = randomInt() % 10 <= 8;
    if (fire)
        cast.playFireSound();
    const float unluckyChance = 1.f - chance;
    // The exponent of the split chance below. Starting at 0 makes the first split certain, as any
    // chance to the power 0 is 1; a poor chance often starts it at 1. At a chance of 0.5 and a
    // start of 0 the splits come with 1, then 0.5, then 0.25.
    int splits = randomFloat() < unluckyChance * unluckyChance ? 1 : 0;
    const Projectile::ProjectileType kind = fire ? Projectile::FIREBALL : Projectile::ICEBOLT;
    const DamageType damageType = fire ? DamageType::FIRE : DamageType::COLD;

    for (std::size_t i = 0; i < count; ++i) {
        const std::shared_ptr<Unit>& victim = cast.victims[i];
        // No shot can be aimed from the caster at itself, so it burns or freezes at once and uses
        // up one of the count hits.
        if (victim.get() == &caster) {
            if (fire)
                caster.applyChaosStatus(victim, STATUS_BURNING, 180, 0.05f);
            else
                caster.applyChaosStatus(victim, STATUS_FROZEN, 150, 1.f);
            continue;
        }
        if (caster.level == nullptr)
            continue;
        int damage = 0;
        if (fire) {
            // From 1 to 12, and up to 34 when both lucky draws succeed.
            damage = randomInt() % 12 + 1;
            if (cast.casterLucky()) {
                damage += randomInt() % 12;
                if (cast.casterLucky())
                    damage += randomInt() % 12;
            }
        } else {
            // From 1 to 2, then up to 4 more and up to 14 more by luck, 20 at the highest.
            damage = randomInt() % 2 + 1;
            if (cast.casterLucky()) {
                damage += randomInt() % 5;
                if (cast.casterLucky())
                    damage += randomInt() % 15;
            }
        }
        const sf::Vector2f from = caster.getCenter();
        // Height differences under 6 pixels are dropped, so the shot flies level at a target on
        // about the same height.
        sf::Vector2f direction = victim->getCenter() - from;
        if (std::abs(direction.y) < 6.f)
            direction.y = 0.f;
        const float length = std::hypot(direction.x, direction.y);
        // Two centres on the same point leave a zero vector, which must not be divided by its
        // length.
        if (length >= 1e-9f)
            direction /= length;
        launch(cast.self, from, direction, kind, 0, damage, damageType);
        // Each split makes the next one less likely, across the victims.
        if (randomFloat() < std::pow(chance, static_cast<float>(splits))) {
            // The two side shots leave at 11.25 degrees to either side, at 0.8 of the speed and
            // with half the damage rounded down, so a shot of 1 has side shots of 0.
            ++splits;
            for (const float angle : { PI / 16.f, -PI / 16.f })
                launch(cast.self, from, rotated(direction, angle) * 0.8f, kind, 0, damage / 2, damageType);
        }
    }
    return true;
}

// Draws one or two potions and gives them to every visible unit and nearby player, each in a good
// or a bad form. The draws are made once, so everyone gets the same potions.
bool effectPotionEffects(ChaosCast& cast)
{
    Player& caster = cast.caster;
    const bool networked = caster.isServerSide || caster.isClientSide;
    const int count = cast.casterLucky() ? 2 : 1;
    std::array<std::int32_t, 2> drawn {};
    for (int i = 0; i < count; ++i) {
        // From 6 to 12. Two draws may give the same potion, which is then applied twice.
        drawn[static_cast<std::size_t>(i)] = POTION_HEAL + randomInt() % CHAOS_POTION_COUNT;
        if (networked) {
            LOG_SIDE(caster.isServerSide, caster.isClientSide)
                << "Player::doChaosEffect"
                << ": ChaosEffect::POTION_EFFECTS - effect="
                << CHAOS_POTION_NAMES[static_cast<std::size_t>(drawn[static_cast<std::size_t>(i)] - POTION_HEAL)];
        }
    }
    // Players are added only now and the caster comes with them, so the list is never empty here.
    cast.victims.insert(cast.victims.end(), cast.nearbyPlayers.begin(), cast.nearbyPlayers.end());
    if (cast.canPlaySound())
        caster.level->playSound(caster.getCenter(), NetEvent::NO_ORIGINATOR, "player/drink_potion1.wav");

    for (const std::shared_ptr<Unit>& victim : cast.victims) {
        const Player* other = otherPlayer(caster, victim);
        // Drawn once per victim, so it holds for both potions. An unlucky hostile gets the good
        // form of a heal, a lucky one the poison; an ally gets the good form either way, except
        // for the poison potion, which needs luck.
        const bool lucky = cast.casterLucky() || (other != nullptr && isLucky(*other, cast.luck));
        const bool ally = victim->team == caster.team;
        for (int i = 0; i < count; ++i) {
            const std::int32_t potion = drawn[static_cast<std::size_t>(i)];
            if (potion < POTION_HEAL || potion >= POTION_HEAL + CHAOS_POTION_COUNT) {
                LOG(L_ERROR) << "Player::doChaosEffect"
                             << ": Generated an unknown potion effect.  ItemType=" << potion;
                continue;
            }
            // Lucky hostiles get the curse; poison is the curse unless a lucky ally drinks it.
            const bool good = potion == POTION_POISON ? (lucky && ally) : (!lucky || ally);
            const auto& forms = CHAOS_POTION_FORMS[static_cast<std::size_t>(potion - POTION_HEAL)];
            const ChaosStatus& status = good ? forms.first : forms.second;
            caster.applyChaosStatus(victim, status.type, status.duration, status.strength);
        }
    }
    return true;
}

// Strengthens the magic of the nearby players, then sends out rings of magic missiles. Luck
// decides the number of rings, the missiles in each and their damage.
bool effectMagic(ChaosCast& cast)
{
    Player& caster = cast.caster;
    for (const std::shared_ptr<Player>& player : cast.nearbyPlayers)
        caster.applyChaosStatus(player, STATUS_MAGIC_POWER, 1800, 0.02f);

    const float chance = chaosLuckChance(caster, cast.luck);
    int waves = 1;
    int perWave = 8;
    // At a chance of 0.5 there is one ring half the time, and three rings of 12 in one cast out of
    // eight (0.5 times 0.25).
    if (randomFloat() < chance) {
        waves = 2;
        if (randomFloat() < chance * chance) {
            waves = 3;
            perWave = 12;
        } else {
            perWave = randomFloat() < chance ? 10 : 8;
        }
    } else {
        perWave = randomFloat() < chance ? 12 : 8;
    }
    int damageBase = 3;
    // Eight draws raise the base from 3 to at most 11; at a chance of 0.5 it averages 7.
    for (int i = 0; i < 8; ++i) {
        if (randomFloat() < chance)
            ++damageBase;
    }
    if (caster.level == nullptr)
        return true;

    for (int w = 0; w < waves; ++w) {
        // Each ring is turned by 22.5 degrees against the last, so with 8 missiles at 45 degrees
        // the second ring flies through the gaps of the first.
        const float angle0 = static_cast<float>(w) * PI / 8.f;
        // Later rings hit harder. With three rings and a base of 7 the missiles carry 1.75, 2.33
        // and 3.5 before rounding.
        const float damageF = static_cast<float>(damageBase) / static_cast<float>(waves + 1 - w);
        for (int i = 0; i < perWave; ++i) {
            // Each ring has half the base speed of the one before: 1.2, 0.6 and 0.3, plus up to
            // 0.1 per missile.
            const float speed = randomFloat() * 0.1f + 1.2f * std::pow(0.5f, static_cast<float>(w));
            const float angle = static_cast<float>(i) * 2.f * PI / static_cast<float>(perWave) + angle0;
            int damage = randomRound(damageF);
            damage += randomInt() % 2;
            std::shared_ptr<Projectile> missile = launch(cast.self, sf::Vector2f(caster.x, caster.y),
                sf::Vector2f(std::cos(angle), std::sin(angle)) * speed, Projectile::MAGIC_MISSILE, 0, damage,
                DamageType::PHYSICAL);
            // Later waves fly and hit for longer.
            missile->timer += 30 * (w + 1);
            // Both timers grow by the same amount, 30, 60 or 90 steps by ring, and only after
            // launch, whose set-up would otherwise overwrite them.
            missile->timerLeft += 30 * (w + 1);
            // The missile leaves whatever its set-up aimed it at and homes on one of the victims.
            if (missile->target)
                missile->target->detachTargetProjectile(missile);
            if (!cast.victims.empty()) {
                const std::size_t pick = static_cast<std::size_t>(randomInt()) % cast.victims.size();
                cast.victims[pick]->attachTargetProjectile(missile);
            }
        }
    }
    return true;
}

// Sets a teleport to go off after 60, 120, 180, 240 or 300 steps. The server queues the time for
// the client instead of starting its own timer.
bool effectTeleport(ChaosCast& cast)
{
    Player& caster = cast.caster;
    const std::int32_t timer = (randomInt() % 5 + 1) * 60;
    if (caster.isServerSide || caster.isClientSide) {
        LOG_SIDE(caster.isServerSide, caster.isClientSide) << "Player::doChaosEffect"
                                                           << ": newChaosTeleportTimer=" << timer;
    }
    if (caster.isServerSide)
        caster.pendingChaosTeleports.push_back(timer);
    else
        caster.chaosTeleportTimer = timer;
    return true;
}

bool effectTeleportSlow(ChaosCast& cast)
{
    Player& caster = cast.caster;
    sf::Vector2f destination = caster.level != nullptr ? caster.level->getRandomOpenLocation(false) : sf::Vector2f();
    // (0, 0) stands for no place found, or no level. The caster then goes to the corner of the
    // tile its centre is in: a centre at x 100 gives 96.
    if (destination.x == 0.f && destination.y == 0.f) {
        destination = sf::Vector2f(
            std::floor(caster.getCenterX() / 16.f) * 16.f, std::floor(caster.getCenterY() / 16.f) * 16.f);
    }
    if (caster.isServerSide)
        caster.pendingSlowTeleports.push_back(destination);
    else
        caster.teleportSlowTo(destination.x, destination.y);
    return true;
}

// Fills the open tiles around the caster with water, 7 by 7 tiles, and now and then puts a minnow
// in.
bool effectWater(ChaosCast& cast)
{
    Player& caster = cast.caster;
    Level* level = caster.level;
    if (level == nullptr)
        return true;
    const sf::Vector2f centre = caster.getCenter();
    // Levels whose water is the flood itself get fish instead.
    if (level->levelType == 5 || level->levelType == 7) {
        for (int i = 0; i < 10; ++i) {
            const float px = centre.x + randomFloatInRange(-32.f, 32.f);
            const float py = centre.y + randomFloatInRange(-16.f, 0.f);
            addMinnow(*level, px, py);
        }
        return true;
    }
    // Three tiles to the left of the centre's tile: a centre at x 200 lies in column 12, so
    // columns 9 to 15 are filled.
    const int column0 = static_cast<int>(centre.x / 16.f - 3.f);
    const int row0 = static_cast<int>(centre.y / 16.f - 3.f);
    for (int column = column0; column <= column0 + 6; ++column) {
        for (int row = row0; row <= row0 + 6; ++row) {
            // Places without a tile and solid tiles stay dry.
            if (level->getTile(column, row) == nullptr || level->isTileSolid(column, row))
                continue;
            // Water is kept in cells of half a tile, so each tile has four of them: column 9
            // covers cells 18 and 19.
            for (int dx = 0; dx < 2; ++dx) {
                for (int dy = 0; dy < 2; ++dy)
                    level->setWater(2 * column + dx, 2 * row + dy, 100);
            }
            // One open tile in twenty gets a fish, but none where the level's fluid does harm.
            if (randomInt() % 20 == 0 && !level->harmfulFluid) {
                const float px = static_cast<float>(column * 16 + randomInt() % 16);
                addMinnow(*level, px, static_cast<float>(row * 16 + 8));
            }
        }
    }
    return true;
}

// Sends 2 to 4 digging projectiles out from the caster, evenly spread: 180, 120 or 90 degrees
// apart, from a random starting angle.
bool effectDig(ChaosCast& cast)
{
    Player& caster = cast.caster;
    const float base = randomFloat() * PI;
    const int n = randomInt() % 3 + 2;
    if (caster.level == nullptr)
        return true;
    for (int i = 1; i <= n; ++i) {
        const float angle = base + static_cast<float>(i) * 2.f * PI / static_cast<float>(n);
        launch(cast.self, caster.getCenter() - sf::Vector2f(3.f, 3.f),
            sf::Vector2f(std::cos(angle), std::sin(angle)) * 2.f, Projectile::DIG, caster.team, 0, DamageType::PURE);
    }
    return true;
}

// Makes one item above the caster. Returns false when there is no generator or it makes nothing.
bool effectItem(ChaosCast& cast)
{
    Player& caster = cast.caster;
    Level* level = caster.level;
    if (level == nullptr || level->itemGenerator == nullptr)
        return false;
    std::shared_ptr<Item> made;
    // One time in ten it is a weapon or armour made for six floors deeper; otherwise any item, for
    // two floors deeper.
    if (randomInt() % 10 == 0) {
        LOG(L_DEBUG) << "Player::doChaosEffect"
                     << " Lucky! Generating an out-of-depth equipment item.";
        made = level->itemGenerator->generateRandomWeaponOrArmor(level, caster.x, caster.y, level->floor + 6);
    } else {
        made = level->itemGenerator->generateRandomItem(level, caster.x, caster.y, level->floor + 2);
    }
    if (!made)
        return false;
    std::shared_ptr<Entity> entity = made;
    level->addEntity(entity);
    // Centred before the sound is played, so that the sound comes from the item's final place, 10
    // pixels above the caster's top edge.
    made->centerAt(caster.getCenterX(), caster.y - 10.f);
    if (cast.canPlaySound())
        level->playSound(made->getCenter(), NetEvent::NO_ORIGINATOR, "menu/confirm3.wav");
    return true;
}

bool effectBerserk(ChaosCast& cast)
{
    Player& caster = cast.caster;
    if (caster.isServerSide)
        caster.pendingBerserks.push_back({ cast.strength, cast.luck });
    else
        caster.goBerserk(false);
    return true;
}

// Throws 3 to 5 bombs from random points 16 to 48 pixels above the caster's centre, each in a
// random direction.
bool effectBombs(ChaosCast& cast)
{
    Player& caster = cast.caster;
    if (caster.level == nullptr)
        return true;
    const int n = randomInt() % 3 + 3;
    for (int i = 0; i < n; ++i) {
        const float px = caster.getCenterX() + randomFloat() * 32.f - 16.f;
        const float py = caster.getCenterY() - (randomFloat() * 32.f + 16.f);
        const float angle = randomFloat() * 2.f * PI;
        std::shared_ptr<Projectile> bomb = launch(cast.self, sf::Vector2f(px, py),
            sf::Vector2f(std::cos(angle), std::sin(angle)) * 2.f, Projectile::BOMB, 0, 0, DamageType::PHYSICAL);
        // A lucky caster's bombs wait longer before they go off.
        std::int32_t fuse = randomInt() % 50 + 40;
        // The fuse starts at 40 to 89 steps; the first lucky draw adds 25 to 49 and the second up
        // to 49, so 187 is the longest.
        if (cast.casterLucky()) {
            fuse += randomInt() % 25 + 25;
            if (cast.casterLucky())
                fuse += randomInt() % 50;
        }
        // Added to what the bomb's set-up gave it. Both values are raised together so that the
        // total and the remaining life stay in step.
        bomb->lifetime += fuse;
        bomb->lifeLeft += fuse;
    }
    return true;
}

bool effectSummon(ChaosCast& cast)
{
    Player& caster = cast.caster;
    if (caster.isClientSide || caster.level == nullptr)
        return false;
    std::shared_ptr<Entity> dragon = makeKindAt(*caster.level, EntityType::BOSS_DRAGON, caster.x, caster.y);
    if (!dragon)
        return false;
    // The master is set before the dragon joins the level, so it is never in the level without
    // one.
    if (auto monster = std::dynamic_pointer_cast<Monster>(dragon))
        monster->setMaster(cast.self);
    caster.level->addEntity(dragon);
    return false;
}

} // namespace

// Walks the table and takes the first effect whose running sum reaches the roll: 0 to 50 is
// HURT_AOE, 51 to 150 SLAP, and 4276 to 4300 SUMMON. Any roll below zero also takes the first
// effect.
ChaosEffect chaosEffectForRoll(std::int32_t roll)
{
    std::int32_t sum = 0;
    for (const ChaosWeight& entry : CHAOS_WEIGHTS) {
        sum += entry.weight;
        if (sum >= roll)
            return entry.effect;
    }
    // Only a roll above the weight sum gets here: it takes the last effect rather than leaving the list.
    return CHAOS_WEIGHTS.back().effect;
}

const char* chaosEffectName(std::int32_t effect)
{
    // Takes a plain number, so the range is checked before it is used as an index.
    if (effect < 0 || effect >= CHAOS_EFFECT_COUNT)
        return "UNKNOWN";
    return CHAOS_EFFECT_NAMES[static_cast<std::size_t>(effect)];
}

// An S-shaped curve around a total of 5: a total of 0 gives about 0.10, 5 gives 0.5 and 10 about
// 0.90. The result stays between 0 and 1 whatever the modifier.
float chaosLuckChance(const Player& player, std::int32_t luck)
{
    // In double: a luck of -50 or a large modifier must neither overflow the sum nor the exponent's float.
    const double total = static_cast<double>(player.getStat(LUK_STAT)) + static_cast<double>(luck);
    return static_cast<float>(1.0 / (1.0 + std::exp(0.44 * (5.0 - total))));
}

// Rounds up as often as the fraction says, so the average is kept: 1.75 becomes 2 three times in
// four, otherwise 1. This holds for values from zero up; a negative one is just cut toward zero.
std::int32_t randomRound(float v)
{
    const auto whole = static_cast<std::int32_t>(v);
    return v - static_cast<float>(whole) > randomFloat() ? whole + 1 : whole;
}

// Rolls one effect and runs it. The strength passed in is not used: effects run at 1. A client's
// copy does nothing, as the host makes the roll.
bool Player::castChaos(float, std::int32_t luck)
{
    if (isClientSide)
        return false;
    if (randomFloat() < 0.02f) {
        LOG_SIDE(isServerSide, isClientSide) << "Player::castChaos"
                                             << ": Lucky double-cast!*****************************************";
        // The extra cast is a full one with its own roll, and may double again. It runs first and
        // its result is dropped; the caller gets the result of the last effect.
        castChaos(1.f, luck);
    }
    // The roll includes both 0 and the weight sum, which are the ends that chaosEffectForRoll
    // covers.
    const std::int32_t roll = randomInt() % (CHAOS_WEIGHT_SUM + 1);
    const ChaosEffect effect = chaosEffectForRoll(roll);
    LOG(L_DEBUG) << "Player::castChaos"
                 << ": roll=" << roll << " chaosWeightSum=" << CHAOS_WEIGHT_SUM;
    return doChaosEffect(effect, luck, 1.f);
}

// The way for chaos effects to give a status to any unit. Monsters and local players take it
// directly; on the server a player's status goes to its client.
void Player::applyChaosStatus(const std::shared_ptr<Unit>& target, int statusType, std::int32_t duration, float strength)
{
    if (!target)
        return;
    if (isServerSide && target->type == EntityType::PLAYER) {
        target->sendStatusEffectToClient(std::make_unique<StatusEffect>(target, statusType, duration, strength));
        // Regeneration is the one status that the server's copy of the player takes as well as the
        // client.
        if (statusType == STATUS_REGENERATION)
            target->inflictStatusEffect(statusType, duration, strength, nullptr);
        return;
    }
    target->inflictStatusEffect(statusType, duration, strength, nullptr);
}

// Gathers the caster, the nearby players and the visible units into a ChaosCast and hands it to
// the effect. Returns what the effect returns, or false when it could not run.
bool Player::doChaosEffect(ChaosEffect effect, std::int32_t luck, float strength)
{
    LOG_SIDE(isServerSide, isClientSide) << "Player::doChaosEffect"
                                         << ": chaosEffect=" << chaosEffectName(effect);
    // Locking the weak pointer gives null for a player that no shared pointer owns, where
    // shared_from_this would throw. The effects need a shared owner for projectiles and lists.
    auto self = std::static_pointer_cast<Player>(weak_from_this().lock());
    if (!self) {
        LOG(L_ERROR) << "Player::doChaosEffect"
                     << ": the player is not held by the game; no chaos effect";
        return false;
    }
    ChaosCast cast { *this, self, luck, strength, {}, {} };

    // The caster goes in first and is skipped in the loop below, so it is listed once.
    cast.nearbyPlayers.push_back(self);
    // The count and the slot lookup are callables that may be unset, so both are tested before
    // they are called.
    if (level != nullptr && level->players.count && level->players.at) {
        const std::size_t slots = std::min<std::size_t>(level->players.count(), 4);
        for (std::size_t slot = 0; slot < slots; ++slot) {
            const std::shared_ptr<Unit> unit = level->players.at(slot);
            // Slots may be empty; the type check makes the cast to Player below valid.
            if (!unit || unit.get() == this || unit->type != EntityType::PLAYER)
                continue;
            if (distanceTo(unit) < NEARBY_DISTANCE && level->canSeeAnyCorner(unit, self))
                cast.nearbyPlayers.push_back(std::static_pointer_cast<Player>(unit));
        }
    }
    if (level != nullptr)
        cast.victims = level->getVisibleUnitsNear(self);
    LOG(L_INFO) << "Player::doChaosEffect"
                << ": " << cast.victims.size() << " legal victims found! This number does not include you.";

    // There is no default case: each effect returns from its own, and only a value outside the
    // list reaches the error below.
    switch (effect) {
    case HURT_AOE:
        return effectHurtArea(cast);
    case SLAP:
        return effectSlap(cast);
    case ELEMENTS:
        return effectElements(cast);
    case POTION_EFFECTS:
        return effectPotionEffects(cast);
    case MAGIC:
        return effectMagic(cast);
    case TELEPORT:
        return effectTeleport(cast);
    case TELEPORT_SLOW:
        return effectTeleportSlow(cast);
    case WATER:
        return effectWater(cast);
    case DIG:
        return effectDig(cast);
    case ITEM:
        return effectItem(cast);
    case BERSERK:
        return effectBerserk(cast);
    case BOMBS:
        return effectBombs(cast);
    case SUMMON:
        return effectSummon(cast);
    }
    LOG(L_ERROR) << "Player::doChaosEffect"
                 << ": chaos effect not implemented!";
    return false;
}
