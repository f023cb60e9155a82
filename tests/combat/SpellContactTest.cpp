// What spells do to the entities they overlap: pushes and their reach, reflected missiles, the explosion's victims
// (once each, and only predicted on a client copy), frost novas, flame pillars, the mech beam's split, webs,
// healing balls and telekinetic waves. Everything meets through the engine's collision pass on a small level.
#include "../player/PlayerLevelTest.h"

#include "base/Geometry.h"
#include "combat/Projectile.h"
#include "combat/SpellEntity.h"
#include "entity/DamageInfo.h"
#include "entity/EntityTestSupport.h"
#include "entity/StatusEffect.h"
#include "level/Tile.h"
#include "objects/BoulderTrap.h"
#include "objects/MagicBlock.h"
#include "objects/Platform.h"
#include "objects/Spikes.h"
#include "resources/gfx/Sprite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A 16 x 16 monster that stands still and remembers what reached it.
struct Dummy : TestMonster {
    struct Hit {
        const Entity* source;
        DamageType type;
        int damage; // hit points lost
        bool critical;
    };
    explicit Dummy(EntityType kind)
        : TestMonster(kind)
    {
        hp = maxHp = 100.f;
    }
    void stun() override { ++stuns; }
    int hurt(DamageInfo& info) override
    {
        const float before = hp;
        const int result = TestMonster::hurt(info);
        hits.push_back({ info.source.get(), info.type, static_cast<int>(std::lround(before - hp)), info.critical });
        return result;
    }
    int stuns = 0;
    std::vector<Hit> hits;
};

// A platform that counts the times it was ended.
struct CountedPlatform : Platform {
    CountedPlatform(float px, float py)
        : Platform(px, py, 32.f, 8.f, 0)
    {
    }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
    void kill() override { ++kills; }
    int kills = 0;
};

// The traps an explosion breaks, standing still.
template <class Trap> struct StandIn : Trap {
    StandIn(float px, float py)
        : Trap(px, py)
    {
    }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
};

// A floor 30 x 12 tiles, solid on row 11 (its top at y = 176), stepped by the local game's entity pass.
class SpellContactTest : public PlayerLevelTest {
protected:
    void SetUp() override
    {
        PlayerLevelTest::SetUp();
        build();
    }
    // A fresh floor (the previous one's entities leave the world first).
    void build(bool clientSide = false)
    {
        release();
        sounds.clear();
        level = std::make_unique<Level>(1, 1, 30, 12, 0);
        level->isClientSide = clientSide;
        level->setEntities(&entities);
        for (int column = 0; column < 30; ++column)
            level->setTileSolid(column, 11, true, false);
        level->makeSoundEvent = [this](const std::string& name, sf::Vector2f, std::uint8_t) {
            sounds.push_back(name);
            return std::shared_ptr<Entity>();
        };
    }
    void add(const std::shared_ptr<Entity>& entity)
    {
        std::shared_ptr<Entity> added = entity;
        level->addEntity(added);
    }
    // A spell of the kind added to the level as its creators add it; its set-up gives it its box, which is then
    // centred on the point. A box size given instead is the one the spell's growth gives it by then.
    std::shared_ptr<SpellEntity> cast(int kind, int team, sf::Vector2f centre, std::shared_ptr<Entity> caster = nullptr)
    {
        return cast(kind, team, centre, sf::Vector2f(), std::move(caster));
    }
    std::shared_ptr<SpellEntity> cast(
        int kind, int team, sf::Vector2f centre, sf::Vector2f grown, std::shared_ptr<Entity> caster = nullptr)
    {
        auto spell = std::make_shared<SpellEntity>(kind, team, centre.x, centre.y, false, std::move(caster));
        add(spell);
        if (grown.x > 0.f) {
            spell->width = grown.x;
            spell->height = grown.y;
        }
        spell->x = centre.x - spell->width / 2.f;
        spell->y = centre.y - spell->height / 2.f;
        return spell;
    }
    // A big web (the constructor's draw came out even), which its set-up centres on the point.
    std::shared_ptr<SpellEntity> bigWeb(sf::Vector2f centre)
    {
        auto spell = std::make_shared<SpellEntity>(SpellEntity::WEB, 1, centre.x, centre.y, false, nullptr);
        spell->mirrored = false;
        add(spell);
        return spell;
    }
    // A dummy of the kind and team with its centre on the point.
    std::shared_ptr<Dummy> dummy(sf::Vector2f centre, int team = 1, EntityType kind = EntityType::GOBLIN)
    {
        auto made = std::make_shared<Dummy>(kind);
        made->team = team;
        made->x = centre.x - 8.f;
        made->y = centre.y - 8.f;
        add(made);
        return made;
    }
    std::shared_ptr<Projectile> shoot(std::uint8_t kind, sf::Vector2f at, float pvx, int team)
    {
        auto made = std::make_shared<Projectile>(at.x, at.y, pvx, 0.f, kind, team, 3,
            static_cast<int>(DamageType::PHYSICAL), nullptr, Projectile::DEFAULT_TARGET_RANGE, nullptr, nullptr);
        add(made);
        return made;
    }
    int count(EntityType kind) const
    {
        int n = 0;
        for (const auto& e : entities)
            n += e->type == kind ? 1 : 0;
        return n;
    }
    std::vector<std::string> sounds;
};

const sf::Vector2f MIDDLE(240.f, 120.f);

TEST_F(SpellContactTest, APushFadesToNothingAtTheEdgeOfItsReachAndThrowsWhatItReaches)
{
    struct Case {
        const char* name;
        sf::Vector2f offset; // of the unit's centre from the push's
        int team;
        float vxBefore;
        float vx;
        float vy;
        bool thrown;
    };
    // Reach: the corner of the 100 x 100 square, sqrt(50² + 50²) = 70.71068.
    const float near = std::pow((70.71068f - 20.f) / 70.71068f, 3.f);
    const std::vector<Case> cases = {
        { "exactly at the reach: no force, still thrown", { 50.f, -50.f }, 1, 0.f, 0.f, 0.f, true },
        { "just beyond it: untouched", { 51.f, -51.f }, 1, 0.f, 0.f, 0.f, false },
        { "20 pixels away: the cubic falloff", { 20.f, 0.f }, 1, 0.f, near, 0.f, true },
        { "a fast unit is slowed to the push's top speed", { 20.f, 0.f }, 1, 5.f, 3.4f, 0.f, true },
        { "the caster's own side is left alone", { 20.f, 0.f }, 0, 0.f, 0.f, 0.f, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build();
        auto push = cast(SpellEntity::PUSH, 0, MIDDLE, { 100.f, 100.f });
        push->stage = 15; // fully grown
        auto unit = dummy(MIDDLE + c.offset, c.team);
        unit->vx = c.vxBefore;
        pass();
        EXPECT_NEAR(unit->vx, c.vx, 1e-4f);
        EXPECT_NEAR(unit->vy, c.vy, 1e-4f);
        EXPECT_EQ(unit->stuns, c.thrown ? 1 : 0);
        EXPECT_EQ(unit->flungTimer, c.thrown ? 45 : 0);
    }
}

TEST_F(SpellContactTest, APushTurnsEnemyMissilesToTheCastersSideButNotAGoreBall)
{
    auto push = cast(SpellEntity::PUSH, 0, MIDDLE, { 100.f, 100.f });
    push->stage = 15;
    auto arrow = shoot(Projectile::ARROW, MIDDLE + sf::Vector2f(20.f, -3.f), -1.f, 1);
    auto goreBall = shoot(Projectile::GORE_BALL, MIDDLE + sf::Vector2f(-26.f, -3.f), 1.f, 1);
    pass();
    EXPECT_EQ(arrow->team, 0);
    EXPECT_GT(arrow->vx, -1.f) << "pushed away from the centre like a body";
    EXPECT_EQ(goreBall->team, 1);
}

TEST_F(SpellContactTest, AFrostNovaFreezesByItsScaleAndOnlyRingsOnIce)
{
    struct Case {
        const char* name;
        float scale;
        bool encased;
        bool behindWall;
        int freezeSteps; // 0: no freeze
        bool freezeSound; // the freeze itself rings too
        int damage;
    };
    const std::vector<Case> cases = {
        { "a small nova freezes for 60 steps", 0.49f, false, false, 60, true, 5 },
        { "from half strength for 200", 0.5f, false, false, 200, true, 5 },
        { "a unit already in ice only hears it", 1.f, true, false, 0, true, 5 },
        { "a wall between keeps the unit out of it", 1.f, false, true, 0, false, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build();
        auto nova = cast(SpellEntity::FROST_NOVA, 0, MIDDLE, { c.scale * 150.f, c.scale * 150.f });
        nova->stage = 40; // fully grown
        nova->setScale(c.scale);
        nova->minDamage = nova->maxDamage = 5;
        const sf::Vector2f at = MIDDLE + sf::Vector2f(40.f, 0.f);
        if (c.behindWall)
            level->setTileSolid(worldToTile(MIDDLE.x + 16.f), worldToTile(MIDDLE.y), true, false);
        auto unit = dummy(at);
        unit->frozen = c.encased;
        pass();
        ASSERT_EQ(unit->hits.size(), c.damage > 0 ? 1u : 0u);
        if (c.damage > 0) {
            EXPECT_EQ(unit->hits[0].type, DamageType::COLD);
            EXPECT_EQ(unit->hits[0].damage, c.damage);
        }
        const StatusEffect* freeze = unit->getStatusEffect(STATUS_FROZEN);
        if (c.freezeSteps > 0) {
            ASSERT_NE(freeze, nullptr);
            EXPECT_EQ(freeze->duration, c.freezeSteps);
        } else {
            EXPECT_EQ(freeze, nullptr);
        }
        EXPECT_EQ(sounds, c.freezeSound ? std::vector<std::string> { "misc/freeze.wav" } : std::vector<std::string> {});
        pass();
        EXPECT_EQ(unit->hits.size(), c.damage > 0 ? 1u : 0u) << "a nova strikes each unit once";
    }
}

TEST_F(SpellContactTest, AFlamePillarBurnsOnTheFirstStepInsideAndEveryTwentyAfter)
{
    struct Case {
        const char* name;
        int leaveAt; // pass at which the unit steps out for ten passes; 0: it stays
        std::vector<int> burns; // the passes that burn it
    };
    const std::vector<Case> cases = {
        { "staying inside", 0, { 1, 21, 41 } },
        { "stepping out and back keeps the first touch", 15, { 1, 41 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build();
        auto pillar = cast(SpellEntity::FLAME_PILLAR, 0, sf::Vector2f(MIDDLE.x, 161.f));
        pillar->flameDamage = 2;
        pillar->flameBonusDamage = { 1, 0, 1 };
        auto unit = dummy(sf::Vector2f(MIDDLE.x, 168.f));
        std::vector<int> burns;
        std::vector<int> damage;
        for (int n = 1; n <= 45; ++n) {
            if (c.leaveAt != 0 && n == c.leaveAt)
                unit->x += 100.f;
            if (c.leaveAt != 0 && n == c.leaveAt + 10)
                unit->x -= 100.f;
            const std::size_t before = unit->hits.size();
            pass();
            for (std::size_t i = before; i < unit->hits.size(); ++i) {
                if (unit->hits[i].source == pillar.get()) {
                    burns.push_back(n);
                    damage.push_back(unit->hits[i].damage);
                    EXPECT_EQ(unit->hits[i].type, DamageType::FIRE);
                }
            }
        }
        EXPECT_EQ(burns, c.burns);
        // The bonus values are taken from the back, one per burn.
        const std::vector<int> expected = { 3, 2, 3 };
        EXPECT_EQ(damage, std::vector<int>(expected.begin(), expected.begin() + c.burns.size()));
    }
}

TEST_F(SpellContactTest, AMechBeamSplitsItsRollIntoLightningAndFireOncePerUnit)
{
    auto beam = cast(SpellEntity::MECH_BEAM, 1, MIDDLE);
    beam->timer = 120;
    beam->minDamage = beam->maxDamage = 7;
    auto unit = dummy(MIDDLE, 0);
    pass();
    pass();
    std::vector<std::pair<DamageType, int>> fromBeam;
    for (const Dummy::Hit& hit : unit->hits)
        if (hit.source == beam.get())
            fromBeam.emplace_back(hit.type, hit.damage);
    const std::vector<std::pair<DamageType, int>> expected = { { DamageType::ELECTRIC, 3 }, { DamageType::FIRE, 3 } };
    EXPECT_EQ(fromBeam, expected);
    EXPECT_EQ(count(EntityType::PROJECTILE), 1) << "the lightning half leaves an arc";

    // A beam in its last ten steps no longer burns.
    build();
    auto fading = cast(SpellEntity::MECH_BEAM, 1, MIDDLE);
    fading->timer = 11; // 10 once the step has counted it down
    auto spared = dummy(MIDDLE, 0);
    pass();
    EXPECT_TRUE(spared->hits.empty());
}

TEST_F(SpellContactTest, TheSuperLaserEndsThePlatformsItCrossesOnlyOnTheAuthority)
{
    for (const bool clientSide : { false, true }) {
        SCOPED_TRACE(clientSide ? "client copy" : "authority");
        build(clientSide);
        auto laser = cast(SpellEntity::SUPER_LASER, 1, MIDDLE);
        laser->netId = 3;
        auto platform = std::make_shared<CountedPlatform>(MIDDLE.x - 16.f, MIDDLE.y - 4.f);
        add(platform);
        EntityHandler::collide(entities, *tree, {}, false);
        EXPECT_EQ(platform->kills, clientSide ? 0 : 1);
    }
}

TEST_F(SpellContactTest, AWebCatchesAndStopsWhatFliesIntoIt)
{
    // An unburnt web loses one of its 40 points of strength on its first step (and one every 30 after); what it
    // stops wears it further.
    const float untouched = 39.f;
    auto web = bigWeb(MIDDLE);
    ASSERT_FLOAT_EQ(web->width, 32.f);
    // A burning web next to a web that burns well already: neither catches the other.
    auto burningWeb = bigWeb(MIDDLE + sf::Vector2f(20.f, 0.f));
    burningWeb->burning = true;
    burningWeb->burnTimer = 30;
    burningWeb->vx = 0.5f;
    pass();
    EXPECT_EQ(web->burnTimer, 0u);
    EXPECT_FLOAT_EQ(burningWeb->vx, 0.5f);
    EXPECT_FLOAT_EQ(web->webStrength, untouched);

    struct Case {
        const char* name;
        std::function<std::shared_ptr<Entity>()> make;
        bool stuck;
        bool stopped;
        unsigned int burnTimer;
    };
    const std::vector<Case> cases = {
        { "an arrow sticks", [&] { return shoot(Projectile::ARROW, MIDDLE, 2.f, 0); }, true, true, 0 },
        { "a boomerang is stopped without sticking", [&] { return shoot(Projectile::BOOMERANG, MIDDLE, 2.f, 0); },
            false, true, 0 },
        { "a web ball passes", [&] { return shoot(Projectile::WEB_BALL, MIDDLE, 2.f, 0); }, false, false, 0 },
        { "a burning unit sets it alight",
            [&] {
                auto unit = dummy(MIDDLE, 0);
                unit->burning = true;
                unit->vx = 2.f;
                return unit;
            },
            false, true, 60 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build();
        auto catcher = bigWeb(MIDDLE);
        const std::shared_ptr<Entity> other = c.make();
        pass();
        if (other->type == EntityType::PROJECTILE) {
            EXPECT_EQ(static_cast<Projectile&>(*other).stuck, c.stuck);
        }
        EXPECT_EQ(other->vx == 0.f, c.stopped);
        EXPECT_EQ(catcher->webStrength < untouched, c.stopped) << "what it stops wears it out";
        EXPECT_EQ(catcher->burnTimer, c.burnTimer);
    }
}

TEST_F(SpellContactTest, AnExplosionSparesItsOwnSideOnlyForPlayersAndTheFinalBoss)
{
    struct Case {
        const char* name;
        int spellTeam;
        int unitTeam;
        EntityType kind;
        bool hurt;
    };
    const std::vector<Case> cases = {
        { "a player's explosion spares players", 0, 0, EntityType::PLAYER, false },
        { "a monster's explosion spares the final boss", 1, 1, EntityType::FINAL_BOSS, false },
        { "and not the other monsters", 1, 1, EntityType::GOBLIN, true },
        { "a neutral explosion hurts the final boss", 2, 1, EntityType::FINAL_BOSS, true },
        { "a player's explosion hurts monsters", 0, 1, EntityType::GOBLIN, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build();
        auto blast = cast(SpellEntity::EXPLOSION, c.spellTeam, sf::Vector2f(MIDDLE.x, 160.f));
        blast->breaksTiles = false;
        blast->minDamage = 30;
        std::shared_ptr<Unit> unit;
        if (c.kind == EntityType::PLAYER) {
            unit = newPlayer(MIDDLE.x - 8.f, 150.f);
            unit->hp = unit->maxHp = 100.f;
        } else {
            unit = dummy(sf::Vector2f(MIDDLE.x, 168.f), c.unitTeam, c.kind);
        }
        for (int n = 0; n < 12; ++n)
            pass();
        EXPECT_FLOAT_EQ(unit->hp, c.hurt ? 70.f : 100.f);
    }
}

// The client makes its copy of an explosion from the server's record and meets it in its collision pass before
// the copy's first update: the copy is then on the first step of frame 0, and again on the first step of frame 1
// three updates later.
TEST_F(SpellContactTest, AnExplosionHurtsTheClientsOwnPlayerOnceOverBothFrames)
{
    build(true);
    auto own = newPlayer(MIDDLE.x - 8.f, 150.f);
    own->hp = own->maxHp = 100.f;
    own->locallyControlled = true;
    auto blast = cast(SpellEntity::EXPLOSION, 1, sf::Vector2f(MIDDLE.x, 160.f));
    blast->netId = 12;
    blast->breaksTiles = false;
    blast->minDamage = 30;
    ASSERT_TRUE(blast->isClientCopy());
    EntityHandler::NetIdMap byNetId { { blast->netId, blast } };
    EntityHandler::collide(entities, *tree, {}, true);
    const float afterFirst = own->hp;
    EXPECT_LT(afterFirst, 100.f);
    for (int n = 0; n < 10; ++n) {
        EntityHandler::interpolate(entities, *tree, byNetId);
        EntityHandler::collide(entities, *tree, {}, true);
    }
    EXPECT_FLOAT_EQ(own->hp, afterFirst);
}

// The client's own pass meets only the pairs of its own player; the copy's rule must predict whoever brings it
// together with a unit, so an unrestricted pass is used here.
TEST_F(SpellContactTest, AClientCopyOfAnExplosionOnlyPredictsItsHitOnOtherUnits)
{
    build(true);
    auto own = newPlayer(MIDDLE.x - 8.f, 150.f);
    own->hp = own->maxHp = 100.f;
    own->locallyControlled = true;
    auto goblin = dummy(sf::Vector2f(MIDDLE.x + 4.f, 168.f));
    auto blast = cast(SpellEntity::EXPLOSION, 2, sf::Vector2f(MIDDLE.x, 160.f));
    blast->netId = 12;
    blast->breaksTiles = false;
    blast->minDamage = 30;
    EntityHandler::collide(entities, *tree, {}, false);
    EXPECT_FLOAT_EQ(goblin->hp, 100.f);
    EXPECT_LT(own->hp, 100.f) << "the client's own player is hurt on its own machine";
}

TEST_F(SpellContactTest, AHealingBallHealsOneWoundedAllyAfterItsFirstSecond)
{
    struct Case {
        const char* name;
        unsigned int ticks; // lived before the pass
        int team;
        float hp;
        bool healed;
    };
    const std::vector<Case> cases = {
        { "a wounded ally after a second", 60, 0, 50.f, true },
        { "not before", 59, 0, 50.f, false },
        { "not an ally at full health", 60, 0, 100.f, false },
        { "not an enemy", 60, 1, 50.f, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build();
        auto ball = cast(SpellEntity::HEAL, 0, MIDDLE);
        ball->ticks = c.ticks;
        ball->minDamage = ball->maxDamage = 10;
        auto unit = dummy(MIDDLE, c.team);
        unit->hp = c.hp;
        pass();
        EXPECT_FLOAT_EQ(unit->hp, c.healed ? c.hp + 10.f : c.hp);
        EXPECT_EQ(ball->dead, c.healed) << "the ball is used up by its heal";
    }
}

TEST_F(SpellContactTest, ATkWaveAttachesEnemiesTelepathicallyToItsCaster)
{
    struct Case {
        const char* name;
        int team;
        bool behindWall;
        bool held;
    };
    const std::vector<Case> cases = {
        { "an enemy in reach is held", 1, false, true },
        { "an ally is not", 0, false, false },
        { "nor an enemy behind a wall", 1, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build();
        auto caster = newPlayer(MIDDLE.x - 8.f, 160.f);
        auto wave = cast(SpellEntity::TK_WAVE, 0, caster->getCenter(), { 100.f, 100.f }, caster);
        wave->stage = 15; // fully grown
        if (c.behindWall)
            level->setTileSolid(worldToTile(MIDDLE.x + 24.f), worldToTile(MIDDLE.y + 40.f), true, false);
        auto unit = dummy(sf::Vector2f(MIDDLE.x + 40.f, MIDDLE.y + 40.f), c.team);
        pass();
        EXPECT_EQ(unit->telepathicOwner.lock() == caster, c.held);
        if (c.held) {
            // Up to 16 pixels off the caster's head towards the unit (below and right of it here), measured from
            // the caster's corner to the unit's.
            const sf::Vector2f head = caster->getHeadPosition() - sf::Vector2f(caster->x, caster->y);
            EXPECT_GE(unit->telepathicOffsetX, head.x - 8.f);
            EXPECT_LE(unit->telepathicOffsetX, head.x - 8.f + 16.f);
            EXPECT_GE(unit->telepathicOffsetY, head.y - 8.f);
            EXPECT_LE(unit->telepathicOffsetY, head.y - 8.f + 16.f);
        }
    }
}

TEST_F(SpellContactTest, TheStrikingKindsKeepTheirRhythmOnAUnitThatStaysInside)
{
    struct Case {
        const char* name;
        int kind;
        DamageType type;
        bool critical;
        int strikes; // over 32 steps
        bool ends; // dead by then: used up by its hit, or by its own short life
    };
    const std::vector<Case> cases = {
        { "a shockwave every 30 steps", SpellEntity::SHOCKWAVE, DamageType::PHYSICAL, false, 2, false },
        { "a god sword only while it grows", SpellEntity::GOD_SWORD, DamageType::PHYSICAL, true, 1, false },
        { "a heal circle burns an enemy once", SpellEntity::HEAL_CIRCLE, DamageType::FIRE, false, 1, false },
        { "an elec lance once", SpellEntity::ELEC_LANCE, DamageType::ELECTRIC, false, 1, false },
        { "a trap's lightning once", SpellEntity::ELEC_TRAP_LIGHTNING, DamageType::ELECTRIC, false, 1, false },
        { "a lightning bolt every 8 steps", SpellEntity::LIGHTNING, DamageType::ELECTRIC, false, 4, false },
        { "tortoise fire every 30", SpellEntity::TORTOISE_FIRE, DamageType::FIRE, false, 2, false },
        { "a fire wave every 30", SpellEntity::FIRE_WAVE, DamageType::FIRE, false, 2, false },
        { "a magic rod shot ends on its hit", SpellEntity::ROD_MAGIC, DamageType::PHYSICAL, false, 1, true },
        { "a wave rod shot goes on", SpellEntity::ROD_WAVE, DamageType::PHYSICAL, false, 2, false },
        { "a rift every 30", SpellEntity::DIMENSION_RIFT, DamageType::PURE, false, 2, false },
        { "a wind slash once, and lives only as long as its animation", SpellEntity::WIND_SLASH, DamageType::PHYSICAL,
            false, 1, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build();
        // On the floor, held where it strikes: a fire wave surges on by itself, so its centre is put back before
        // every step (growing kinds keep their centre), and a magic rod shot corkscrews round the point it was
        // fired from, which is where it is held.
        auto spell = cast(c.kind, 1, sf::Vector2f(MIDDLE.x, 164.f), { 24.f, 24.f });
        const sf::Vector2f heldAt = spell->getCenter();
        spell->originX = spell->x;
        spell->originY = spell->y;
        spell->timer = 1000;
        spell->vx = spell->vy = 0.f;
        spell->minDamage = spell->maxDamage = 4;
        auto unit = dummy(sf::Vector2f(MIDDLE.x, 168.f), 0);
        unit->armor = 0;
        int strikes = 0;
        // 32 steps: a fire wave's flame reaches the unit only on its second step. The pass places a hit box by
        // the offset it had before the step, and the wave's first step brings its flame down from the set-up's
        // tall column to the foot of its body.
        for (int n = 0; n < 32; ++n) {
            spell->x = heldAt.x - spell->width / 2.f;
            spell->y = heldAt.y - spell->height / 2.f;
            pass();
            if (spell->dead && !c.ends)
                break;
        }
        for (const Dummy::Hit& hit : unit->hits) {
            if (hit.source != spell.get())
                continue;
            ++strikes;
            EXPECT_EQ(hit.type, c.type);
            EXPECT_EQ(hit.critical, c.critical);
            EXPECT_EQ(hit.damage, 4);
        }
        EXPECT_EQ(strikes, c.strikes);
        EXPECT_EQ(spell->dead, c.ends);
    }
}

TEST_F(SpellContactTest, WhatTheKindsDoBesidesDamage)
{
    struct Case {
        const char* name;
        int kind;
        std::function<void(SpellEntity&, Dummy&)> prepare;
        std::function<void(const SpellEntity&, const Dummy&)> check;
        std::vector<std::string> sounds;
    };
    const std::vector<Case> cases = {
        { "a shockwave throws a monster along its way", SpellEntity::SHOCKWAVE,
            [](SpellEntity& spell, Dummy&) { spell.vx = 2.f; },
            [](const SpellEntity&, const Dummy& unit) {
                EXPECT_FLOAT_EQ(unit.vx, 2.f);
                EXPECT_FLOAT_EQ(unit.vy, -4.f);
            },
            { "player/stick_hit1.wav" } },
        { "a bark slows and stuns without pushing", SpellEntity::BARK, {},
            [](const SpellEntity&, const Dummy& unit) {
                const StatusEffect* slowed = unit.getStatusEffect(STATUS_SLOWED);
                ASSERT_NE(slowed, nullptr);
                EXPECT_EQ(slowed->duration, 90);
                EXPECT_EQ(unit.stuns, 1);
                EXPECT_EQ(unit.vx, 0.f);
                EXPECT_EQ(unit.flungTimer, 0);
            },
            {} },
        { "a fire walk sets alight without a hit", SpellEntity::FIRE_WALK, {},
            [](const SpellEntity&, const Dummy& unit) {
                EXPECT_NE(unit.getStatusEffect(STATUS_BURNING), nullptr);
                EXPECT_TRUE(unit.hits.empty());
            },
            {} },
        { "stealth smoke stuns, pushes off and makes a monster lose the caster", SpellEntity::STEALTH_SMOKE,
            [](SpellEntity& spell, Dummy& unit) {
                unit.x += 6.f;
                unit.target = std::static_pointer_cast<Unit>(spell.caster);
            },
            [](const SpellEntity&, const Dummy& unit) {
                EXPECT_NE(unit.getStatusEffect(STATUS_STUNNED), nullptr);
                EXPECT_FLOAT_EQ(unit.vx, 1.f);
                EXPECT_EQ(unit.target, nullptr);
            },
            {} },
        { "a bear stomp stuns a unit on the ground and pushes it off", SpellEntity::BEAR_STOMP,
            [](SpellEntity&, Dummy& unit) {
                unit.x += 4.f;
                unit.onGround = true;
            },
            [](const SpellEntity&, const Dummy& unit) {
                EXPECT_EQ(unit.stuns, 1);
                EXPECT_FLOAT_EQ(unit.vx, 1.f - 4.f / 12.f);
            },
            {} },
        { "a beam only notes the bodies in its way; its step deals the damage", SpellEntity::LIGHTNINGBEAM, {},
            [](const SpellEntity& beam, const Dummy& unit) {
                EXPECT_EQ(beam.hitEntities.size(), 1u);
                EXPECT_EQ(beam.blockingEntities.size(), 1u) << "a solid monster blocks it";
                EXPECT_TRUE(unit.hits.empty());
            },
            {} },
        { "a rod hit passes its exposure on", SpellEntity::ROD_WAVE,
            [](SpellEntity& spell, Dummy&) { spell.fireBuildup = 1.f; },
            [](const SpellEntity&, const Dummy& unit) { EXPECT_NE(unit.getStatusEffect(STATUS_BURNING), nullptr); },
            { "player/stick_hit1.wav" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build();
        auto caster = newPlayer(20.f, 150.f);
        auto spell = cast(c.kind, 0, MIDDLE, { 24.f, 24.f }, caster);
        spell->timer = 1000;
        auto unit = dummy(MIDDLE, 1);
        if (c.prepare)
            c.prepare(*spell, *unit);
        // Only the pass's contacts: the spell's own step would move some kinds away.
        EntityHandler::collide(entities, *tree, {}, false);
        c.check(*spell, *unit);
        EXPECT_EQ(sounds, c.sounds);
    }
}

TEST_F(SpellContactTest, ABladeAttackStrikesOnceAndRingsOnlyOnPlayers)
{
    for (const bool onPlayer : { true, false }) {
        SCOPED_TRACE(onPlayer ? "a player" : "a monster");
        build();
        auto blade = cast(SpellEntity::BLADE_ATTACK, 1, MIDDLE);
        blade->minDamage = blade->maxDamage = 5;
        std::shared_ptr<Unit> unit;
        if (onPlayer) {
            unit = newPlayer(MIDDLE.x + 4.f, MIDDLE.y - 8.f);
            unit->hp = unit->maxHp = 100.f;
            // A hit without a source throws a player backwards: facing the blade, away from it.
            unit->facingLeft = true;
        } else {
            unit = dummy(MIDDLE + sf::Vector2f(12.f, 0.f), 0);
        }
        const float vxBefore = unit->vx;
        EntityHandler::collide(entities, *tree, {}, false);
        EXPECT_LT(unit->hp, 100.f);
        EXPECT_GT(unit->vx, vxBefore) << "knocked away from the blade";
        EXPECT_EQ(
            sounds, onPlayer ? std::vector<std::string> { "player/blade_hit1.wav" } : std::vector<std::string> {});
        const float hp = unit->hp;
        EntityHandler::collide(entities, *tree, {}, false);
        EXPECT_FLOAT_EQ(unit->hp, hp);
    }
}

TEST_F(SpellContactTest, AnExplosionBreaksSpikesSetsOffBoulderTrapsAndTakesMagicBlocksDown)
{
    const sf::Vector2f at(MIDDLE.x, 168.f);
    auto blast = cast(SpellEntity::EXPLOSION, 0, at);
    blast->breaksTiles = false;
    auto spikes = std::make_shared<StandIn<Spikes>>(at.x - 8.f, 160.f);
    auto trap = std::make_shared<StandIn<BoulderTrap>>(at.x - 16.f, 160.f);
    trap->wasPressed = false;
    auto platformBlock = std::make_shared<StandIn<MagicBlock>>(at.x, 152.f);
    auto otherBlock = std::make_shared<StandIn<MagicBlock>>(at.x - 16.f, 152.f);
    otherBlock->blockType = 1;
    for (const std::shared_ptr<Entity>& trapped :
        std::vector<std::shared_ptr<Entity>> { spikes, trap, platformBlock, otherBlock })
        add(trapped);
    const sf::Vector2i blockTile(worldToTile(platformBlock->getCenterX()), worldToTile(platformBlock->getCenterY()));
    const sf::Vector2i otherTile(worldToTile(otherBlock->getCenterX()), worldToTile(otherBlock->getCenterY()));
    level->setTilePlatform(blockTile.x, blockTile.y, true, false, false);
    level->setTilePlatform(otherTile.x, otherTile.y, true, false, false);

    EntityHandler::collide(entities, *tree, {}, false);
    EXPECT_TRUE(spikes->broken);
    EXPECT_TRUE(spikes->dead);
    EXPECT_TRUE(trap->triggered);
    EXPECT_TRUE(trap->dead);
    EXPECT_TRUE(platformBlock->dead);
    EXPECT_NE(level->getTile(blockTile.x, blockTile.y)->type, Tile::PLATFORM) << "its tile is no platform any more";
    EXPECT_TRUE(otherBlock->dead);
    EXPECT_EQ(level->getTile(otherTile.x, otherTile.y)->type, Tile::PLATFORM);
}

TEST_F(SpellContactTest, ARiftLiftsWhatSinksBelowItsRisingEdge)
{
    struct Case {
        const char* name;
        unsigned int ticks;
        bool facingLeft;
        float bottom; // of the unit; the rift spans 88 to 152
        float vy;
    };
    // A bottom at 128 lies 24 above the rift's bottom: t = 24 / 64, s = 0.1 + (1 - t) x 0.9.
    const float lift = 0.1f + (1.f - 24.f / 64.f) * 0.9f;
    const std::vector<Case> cases = {
        { "below the edge: lifted", 0, false, 128.f, -lift },
        { "the pulling rift lifts a tenth as hard", 0, true, 128.f, -0.1f * lift },
        { "above the edge: left alone", 0, false, 112.f, 0.f },
        { "half a second on the edge has risen above it", 30, false, 112.f, -(0.1f + (1.f - 40.f / 64.f) * 0.9f) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build();
        auto rift = cast(SpellEntity::DIMENSION_RIFT, 1, MIDDLE, { 64.f, 64.f });
        rift->facingLeft = c.facingLeft;
        rift->ticks = c.ticks;
        auto unit = dummy(sf::Vector2f(MIDDLE.x, c.bottom - 8.f), 1);
        EntityHandler::collide(entities, *tree, {}, false);
        EXPECT_NEAR(unit->vy, c.vy, 1e-5f);
    }
}

} // namespace
