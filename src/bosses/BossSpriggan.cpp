// The plant boss's body: its making, sheets and statistics, its weight on a hard-mode floor, contacts and hits, and
// its look. Its behaviour is in BossSprigganAi.cpp and BossSprigganVines.cpp, its replicated state in
// BossSprigganState.cpp.
#include "bosses/BossSpriggan.h"

#include "base/Random.h"
#include "bosses/BossKit.h"
#include "bosses/BossSprigganWeight.h"
#include "combat/Grapple.h"
#include "level/Level.h"
#include "monsters/CreatureKit.h"
#include "net/events/ParticleNetEvent.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/BlendMode.hpp>
#include <SFML/Graphics/RenderTarget.hpp>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

constexpr const char* FOLDER = "monster/plant-boss/";
constexpr const char* NEEDLE_SHEET = "projectiles/needle.png";
// The body's sheets hang their frames this far above the body's centre, so that its feet stand on the frame's foot.
constexpr float OFFSET_Y = 8.f;

// Frame counts of the sheets, for a sheet whose picture is not at hand (a server, a test): the game's art has these.
constexpr int STAND_FRAMES = 6;
constexpr int WALK_FRAMES = 8;
constexpr int JUMP_FRAMES = 4;
constexpr int DEAD_FRAMES = 6;
constexpr int HURT_FRAMES = 2;
constexpr int SHOOT_FRAMES = 6;
constexpr int NEEDLE_FRAMES = 1;

// The particles of a landed physical hit, and of the killing one.
constexpr int HIT_PARTICLE = 0;
constexpr int HIT_PARTICLES = 5;
constexpr int KILL_PARTICLES = 10;

} // namespace

bool BossSpriggan::isKnownAction(std::int32_t action)
{
    switch (action) {
    case SPRIGGAN_WAIT:
    case SPRIGGAN_WALK:
    case SPRIGGAN_CHASE:
    case SPRIGGAN_JUMP:
    case SPRIGGAN_WAIT_LANDED:
    case SPRIGGAN_FACE_TARGET:
    case SPRIGGAN_FACE_AWAY:
    case SPRIGGAN_SWING:
    case SPRIGGAN_REEL_IN:
    case SPRIGGAN_RELEASE:
    case SPRIGGAN_SEEDS:
    case SPRIGGAN_SPORES:
    case SPRIGGAN_NEEDLES:
    case SPRIGGAN_AIM:
        return true;
    default:
        return false;
    }
}

BossSpriggan::BossSpriggan(float x, float y)
    : BossMonster(x, y, EntityType::BOSS_SPRIGGAN, WIDTH, HEIGHT)
{
    boss::markAsBoss(*this);
    isCreature = true;
    solid = false;
    depth = 4;
    alwaysLit = true;
    forceFactor = 0.2f;
    // Its copy on a client moves itself between states and meets the tiles as the authority does.
    clientSimulated = true;
    facingLeft = randomInt() % 2 != 0;
    initSprites();
}

BossSpriggan::~BossSpriggan() = default;

void BossSpriggan::initSprites()
{
    boss::setScaledHp(*this, newGamePlus ? SECOND_CYCLE_HP : BASE_HP);
    contactDamage = boss::scaledDamage(*this, newGamePlus ? SECOND_CYCLE_CONTACT_DAMAGE : BASE_CONTACT_DAMAGE);
    speed = SPEED;
}

void BossSpriggan::setLevel(Level* newLevel)
{
    vines.clear();
    Monster::setLevel(newLevel);
    if (newLevel != nullptr) {
        const boss::SheetCutter sheets(*this, FOLDER, FRAME_SIZE);
        auto make = [&](const char* file, int ticks, int frames, int fallback) {
            auto sprite = sheets.cut(file, ticks, true, OFFSET_Y, fallback, false, frames);
            sprite->setScale(DRAW_SCALE, DRAW_SCALE);
            return sprite;
        };
        standSprite = make("stand.png", 10, -1, STAND_FRAMES);
        walkSprite = make("walk.png", 4, WALK_FRAMES, WALK_FRAMES);
        jumpSprite = make("jump.png", 5, JUMP_FRAMES, JUMP_FRAMES);
        deadSprite = make("dead.png", 10, -1, DEAD_FRAMES);
        hurtSprite = make("hurt_ground.png", 10, -1, HURT_FRAMES);
        shootSprite = make("shoot.png", 10, -1, SHOOT_FRAMES);
        // The needles of the aim belong to no palette: the sheet is the projectile's own.
        needleSprite = std::make_unique<Sprite>(NEEDLE_SHEET, 16, 16, -1, 0, 0.f, 0.f, false, false);
        creature::fitSheet(*needleSprite, NEEDLE_FRAMES);
        needleSprite->setOrigin(0.f, 4.f);
        currentSprite = standSprite.get();
        if (newLevel->isHardMode())
            setPalette("plant_boss", "dank");
    }
    // The weight is the authority's: a client's copy of it comes with the server's states.
    const bool dragsWeight = newLevel != nullptr && newLevel->isHardMode() && !isClientSide && !newLevel->isClientSide;
    if (!dragsWeight) {
        dropCounterweight();
        return;
    }
    if (counterweight)
        return;
    counterweight = std::make_shared<BossSprigganWeight>();
    counterweight->team = team;
    std::shared_ptr<Entity> weight = counterweight;
    newLevel->addEntity(weight);
    counterweight->x = getCenterX();
    counterweight->y = getCenterY();
    counterweightChain = std::make_shared<Grapple>(2, getCenterX(), getCenterY(), 0.f, 0.f, counterweight);
    counterweightChain->anchor = shared_from_this();
    std::shared_ptr<Entity> chain = counterweightChain;
    newLevel->addEntity(chain);
}

void BossSpriggan::dropCounterweight()
{
    // Both go with the next entity pass: nothing keeps a dropped weight in the world.
    if (counterweight) {
        counterweight->dead = true;
        counterweight->removeWhenDead = true;
    }
    if (counterweightChain) {
        counterweightChain->dead = true;
        counterweightChain->anchor.reset();
    }
    counterweight.reset();
    counterweightChain.reset();
}

void BossSpriggan::activate()
{
    if (activated)
        return;
    seesStealth = true;
    boss::engage(*this, activated);
    activated = true;
}

void BossSpriggan::stun()
{
    stunTimer = STUN_STEPS;
}

void BossSpriggan::doCollision(const std::shared_ptr<Entity>& other)
{
    if (other)
        creature::slideOffUnitBelow(*this, *other);
}

int BossSpriggan::hurt(DamageInfo& info)
{
    // Any blow wakes it, whoever deals it.
    activate();
    const int result = Monster::hurt(info);
    if (result != 1)
        return result;
    if (hp < maxHp / 3.f)
        enraged = true;
    if (dead) {
        depth = 1;
        boss::defeat(*this);
        if (counterweight)
            counterweight->dead = true;
    }
    if (info.type == DamageType::PHYSICAL) {
        hitParticles(dead ? KILL_PARTICLES : HIT_PARTICLES);
        hurtToggle = !hurtToggle;
    }
    return result;
}

void BossSpriggan::hitParticles(int count)
{
    if (level == nullptr)
        return;
    const sf::Vector2f centre = getCenter();
    if (level->areParticlesEnabled())
        for (int i = 0; i < count; ++i)
            level->addParticle(centre.x, centre.y, HIT_PARTICLE, 0, false);
    if (boss::isAuthority(*this)) {
        std::shared_ptr<Entity> event
            = makeParticleNetEvent(centre, sf::Vector2f(1.f, 1.f), HIT_PARTICLE, count, 0, false);
        level->addEntity(event);
    }
}

void BossSpriggan::applyPhysics()
{
    Unit::applyPhysics();
    if (currentSprite != nullptr)
        currentSprite->setPosition(getCenterX(), getCenterY());
    boss::revealAround(*this);
}

// ---- Drawing ----

void BossSpriggan::updateSprite()
{
    if (!standSprite)
        return;
    Sprite* chosen = standSprite.get();
    int pose = -1;
    const std::int32_t action = frontAction();
    if (dead) {
        chosen = onGround ? deadSprite.get() : standSprite.get();
    } else if (action == SPRIGGAN_AIM) {
        chosen = jumpSprite.get();
        pose = actionSteps % 16 > 7 ? 1 : 0;
    } else if (action == SPRIGGAN_NEEDLES) {
        chosen = jumpSprite.get();
        pose = 2;
    } else if (action == SPRIGGAN_SPORES && cooldown >= 1 && cooldown <= 7) {
        chosen = shootSprite.get();
    } else if (stunTimer > 0) {
        chosen = hurtSprite.get();
    } else if (!vines.empty() || hasVines) {
        chosen = jumpSprite.get();
        pose = onGround ? 2 : 3;
    } else if (onGround) {
        chosen = std::fabs(vx) < 0.1f ? standSprite.get() : walkSprite.get();
    } else {
        chosen = jumpSprite.get();
        pose = vy > 1.7f ? 3 : vy > 0.f ? 2 : vy < -1.7f ? 0 : 1;
    }
    currentSprite = chosen;
    creature::placeSprite(*currentSprite, *this, brightness);
    if (pose >= 0)
        currentSprite->setFrame(pose);
    const float shake = stunTimer > 0 && !dead ? randomCanonical() - 0.5f : 0.f;
    currentSprite->setRotation(recoilAngle);
    currentSprite->setPosition(getCenterX() + shake, getCenterY());
}

void BossSpriggan::draw(sf::RenderTarget& target)
{
    if (currentSprite == nullptr)
        return;
    if (!dead && frontAction() == SPRIGGAN_AIM && needleSprite) {
        // Three needles rise over its head as the aim charges, fanned out to its front.
        const float d = facingLeft ? -1.f : 1.f;
        for (std::size_t i = 0; i < AIM_CHARGES; ++i) {
            const float k = static_cast<float>(i);
            needleSprite->setScale(std::fabs(1.4f * aimCharges[i]), 1.f);
            needleSprite->setRotation(10.f * d - 90.f - 30.f * d * k);
            needleSprite->setPosition(getCenterX() + (2.f - 2.f * k) * d, y - 4.f);
            needleSprite->draw(target);
        }
    }
    currentSprite->draw(target);
    if (!dead && !creditsMode) {
        // A slow pulse of light over the body: white, red once enraged.
        const sf::Color before = currentSprite->getColor();
        const float alpha = (std::sin(static_cast<float>(stepCounter) * 0.05f) + 1.f) * 127.5f;
        currentSprite->setColor(255, enraged ? 0 : 255, enraged ? 0 : 255);
        currentSprite->setAlpha(static_cast<std::uint8_t>(std::clamp(alpha, 0.f, 255.f)));
        currentSprite->draw(target, sf::RenderStates(sf::BlendAdd));
        currentSprite->setColor(255, 255, 255);
        currentSprite->setAlpha(before.a);
    }
}

std::string BossSpriggan::describeState() const
{
    std::ostringstream text;
    if (dead) {
        text << "dead";
    } else if (!activated) {
        text << "asleep " << wakeCountdown;
    } else {
        static const char* const NAMES[] = { "waiting", "", "walking", "chasing", "jumping", "waiting to land",
            "facing the target", "facing away", "", "", "", "swinging", "reeling in", "", "", "letting go", "", "seeds",
            "spores", "needles", "aiming" };
        const std::int32_t action = frontAction();
        text << (action >= 0 && action <= SPRIGGAN_AIM ? NAMES[action] : "planning");
        std::size_t hooked = 0;
        for (const auto& vine : vines)
            hooked += vine && vine->attached ? 1u : 0u;
        text << " vines " << vines.size() << " hooked " << hooked;
    }
    if (enraged)
        text << " enraged";
    if (counterweight)
        text << " weighted";
    return text.str();
}
