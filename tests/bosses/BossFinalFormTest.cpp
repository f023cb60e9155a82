// The final boss's transformation and final form as the game runs them: the boss made by its kind line in a lit
// arena with a real knight who carries the four rune orbs, its first form felled through the real hurt, then stepped
// by the entity pass and the level's step through the transformation, the rise, the rift and the final form's
// attacks to its fall; and a client's copy that follows the states and runs its own transformation.

#include "support/BossFight.h"

#include "base/Random.h"
#include "bosses/BossFinal.h"
#include "combat/Projectile.h"
#include "combat/SpellEntity.h"
#include "combat/Weapon.h"
#include "entity/EntityFactory.h"
#include "entity/EntityHandler.h"
#include "entity/bvhTree.h"
#include "items/Item.h"
#include "level/Level.h"
#include "level/Tile.h"
#include "net/CopyFields.h"
#include "objects/Doodad.h"
#include "player/Player.h"
#include "resources/gfx/Sprite.h"
#include "support/NetworkCopy.h"

#include <SFML/Graphics/RenderTarget.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Forty tiles wide, twenty high, closed all round; the arena floor's top at y = 304 (row 19 is solid). `ledge` lays a
// one-way platform over columns 10 to 29 of row 14 (its top at y = 224).
std::vector<std::string> arena(bool ledge = false)
{
    std::vector<std::string> rows = closedHall();
    if (ledge)
        rows[14].replace(10, 20, std::string(20, '-'));
    return rows;
}
constexpr float FLOOR_Y = HALL_FLOOR_Y;
constexpr float LEDGE_Y = 224.f;
constexpr int TRANSFORMATION_LENGTH = 180 * 6 + 300 * 2 + 180;
constexpr std::int32_t FIRST_RUNE_ORB = 218;

// A target nothing reaches: the sheets are not loaded, so a sprite's draw stops before the target.
class NoTarget : public sf::RenderTarget {
public:
    sf::Vector2u getSize() const override { return { 0, 0 }; }
};

class BossFinalFormTest : public BossFightTest {
protected:
    void SetUp() override
    {
        BossFightTest::SetUp();
        seedRandom(74);
        freshArena(false);
    }
    void freshArena(bool ledge) { litHall(arena(ledge)); }
    // The boss made by its kind line standing on the arena floor, settled and measuring its arena.
    std::shared_ptr<BossFinal> finalBoss(float px = 300.f)
    {
        auto boss = byKindLine<BossFinal>(EntityType::FINAL_BOSS, px, FLOOR_Y - BossFinal::HEIGHT);
        gameSteps(5);
        return boss;
    }
    // A knight on the floor who outlasts a long fight, carrying the orbs given in a grid with room for them.
    std::shared_ptr<Player> knight(float px, int orbs = 4, float feet = FLOOR_Y)
    {
        auto k = addPlayerWithEmptyGrid(px, feet - 14.f);
        k->hp = k->maxHp = 1e6f;
        for (int i = 0; i < orbs; ++i) {
            std::shared_ptr<Item> orb = place(FIRST_RUNE_ORB + i, k->x, k->y);
            EXPECT_TRUE(k->inventory.pickUp(orb, true, false));
        }
        return k;
    }
    int blow(Unit& victim, const std::shared_ptr<Player>& by, int damage)
    {
        return landBlow(victim, by, damage, DamageType::PURE);
    }
    // Fells the first form of a boss whose players hold every orb: the transformation begins in that hit.
    std::shared_ptr<BossFinal> transformingBoss(const std::shared_ptr<Player>& k)
    {
        auto boss = finalBoss();
        EXPECT_TRUE(boss->arenaMeasured);
        blow(*boss, k, 100000);
        EXPECT_EQ(boss->aiMode, BossFinal::MODE_TRANSFORM);
        return boss;
    }
    // The boss after its transformation, risen, with its rift open, hovering: the final form's fight begins.
    std::shared_ptr<BossFinal> finalForm(const std::shared_ptr<Player>& k)
    {
        auto boss = transformingBoss(k);
        EXPECT_TRUE(stepUntil([&] { return boss->aiMode == BossFinal::MODE_GROUND; }, TRANSFORMATION_LENGTH + 1200));
        return boss;
    }
    int countShots(std::uint8_t kind) const
    {
        int n = 0;
        for (const auto& e : entities) {
            const auto* shot = dynamic_cast<const Projectile*>(e.get());
            if (shot != nullptr && !shot->dead && shot->projectileType == kind)
                ++n;
        }
        return n;
    }
};

// The whole transformation through the real step: the orbs leave the players when its first step ends, the torches
// go out when the fifth ends, the boss rises and, 1,860 steps after its fall, the final form takes over in the rise.
TEST_F(BossFinalFormTest, TheTransformationTakesTheOrbsPutsOutTheTorchesAndHandsOverAfter1860Steps)
{
    const auto k = knight(120.f);
    auto torch = std::make_shared<Doodad>(64.f, FLOOR_Y - 32.f, Doodad::DOODAD_TORCH);
    std::shared_ptr<Entity> added = torch;
    level->addEntity(added);
    ASSERT_TRUE(level->playersHoldAllRuneOrbs());
    const auto boss = transformingBoss(k);
    EXPECT_FALSE(boss->dead) << "the form change revives the boss in the felling hit";
    EXPECT_FLOAT_EQ(boss->hp, 400.f * boss->hpMultiplier);
    const float floorCentre = boss->getCenterY();

    int steps = 0;
    auto stepTo = [&](int total) {
        for (; steps < total; ++steps)
            gameStep();
    };
    stepTo(179);
    EXPECT_EQ(k->getRuneOrbFlags(), std::vector<bool>(4, true));
    EXPECT_TRUE(boss->runeOrbMotes.empty());
    stepTo(180);
    EXPECT_EQ(boss->transformationStep, 1);
    EXPECT_EQ(k->getRuneOrbFlags(), std::vector<bool>(4, false)) << "the boss took the orbs";
    ASSERT_EQ(boss->runeOrbMotes.size(), 4u);
    for (const auto& mote : boss->runeOrbMotes)
        EXPECT_LT(std::hypot(mote.position.x - k->getCenterX(), mote.position.y - k->getCenterY()), 48.f)
            << "each mote starts at its orb";
    stepTo(899);
    EXPECT_FALSE(torch->dead);
    EXPECT_GT(boss->fogAlpha, 240) << "the aura has gathered";
    stepTo(900);
    EXPECT_TRUE(torch->dead) << "the torches go out when the fifth step ends";
    EXPECT_LT(boss->getCenterY(), floorCentre - 48.f) << "the boss has risen over the floor";
    stepTo(960);
    EXPECT_TRUE(boss->runeOrbMotes.empty()) << "the motes faded into the aura";
    stepTo(TRANSFORMATION_LENGTH - 1);
    EXPECT_EQ(boss->aiMode, BossFinal::MODE_TRANSFORM);
    EXPECT_EQ(boss->transformationStep, 8);
    stepTo(TRANSFORMATION_LENGTH);
    EXPECT_EQ(boss->aiMode, BossFinal::MODE_RISE);
    EXPECT_EQ(boss->transformationStep, 9);
    EXPECT_EQ(boss->rumbleLoopVolume, 0);
    EXPECT_EQ(boss->silhouetteAlpha, 0);
    EXPECT_EQ(boss->fogAlpha, 0);
}

// Hits through the real hurt, one at the first step of each transformation step: refused from step 1 to step 8.
TEST_F(BossFinalFormTest, HitsAreRefusedInTransformationSteps1To8)
{
    const auto k = knight(120.f);
    const auto boss = transformingBoss(k);
    for (int step = 0; step <= 9; ++step) {
        ASSERT_TRUE(stepUntil([&] { return boss->transformationStep == step; }, 400)) << step;
        const float before = boss->hp;
        const int answer = blow(*boss, k, 1);
        const bool shielded = step >= 1 && step <= 8;
        EXPECT_EQ(answer, shielded ? 0 : 1) << "step " << step;
        EXPECT_EQ(boss->hp < before, !shielded) << "step " << step;
    }
}

// What the boss shows while it transforms: the defeated body, in the rise still 90 steps, then the emerging sheet
// held on its first frame until 30 steps remain; from the fifth step it plays out into the final form's idle.
TEST_F(BossFinalFormTest, TheTransformationShowsTheDefeatedBodyThenTheEmergingForm)
{
    const auto k = knight(120.f);
    const auto boss = transformingBoss(k);
    ASSERT_TRUE(stepUntil([&] { return boss->transformationStep == 3; }, 600));
    EXPECT_EQ(boss->currentSprite, boss->defeated.get());
    gameSteps(90);
    EXPECT_EQ(boss->currentSprite, boss->defeated.get());
    gameStep();
    EXPECT_EQ(boss->currentSprite, boss->second_transformation.get());
    ASSERT_TRUE(stepUntil([&] { return boss->transformationCountdown == 31; }, 200));
    EXPECT_EQ(boss->second_transformation->getFrame(), 0) << "held on its first frame";
    gameSteps(10);
    EXPECT_GT(boss->second_transformation->getFrame(), 0) << "it moves in the last 30 steps";
    ASSERT_TRUE(stepUntil([&] { return boss->transformationStep == 5; }, 400));
    EXPECT_EQ(boss->currentSprite, boss->final_form_idle.get());
}

// The final form's course after the transformation: it rises to its hover point, opens the rift with its companion
// 256 pixels above (the pulling one), arcs into both while they open, hovers 120 steps and goes to circling.
TEST_F(BossFinalFormTest, TheFinalFormRisesOpensItsRiftAndGoesToCircling)
{
    const auto k = knight(120.f);
    const auto boss = transformingBoss(k);
    ASSERT_TRUE(stepUntil([&] { return boss->aiMode == BossFinal::MODE_OPEN_RIFT; }, TRANSFORMATION_LENGTH + 400));
    const float hoverY = boss->arenaFloorY() - 69.f;
    EXPECT_NEAR(boss->getCenterY(), hoverY, 4.f);
    EXPECT_NEAR(boss->getCenterX(), boss->arenaMiddleX(), 4.f);
    gameStep();
    const auto lower = std::dynamic_pointer_cast<SpellEntity>(boss->rift);
    const auto upper = std::dynamic_pointer_cast<SpellEntity>(boss->riftCompanion);
    ASSERT_TRUE(lower && upper);
    EXPECT_EQ(lower->spellType, SpellEntity::DIMENSION_RIFT);
    EXPECT_FALSE(lower->facingLeft);
    EXPECT_TRUE(upper->facingLeft) << "the upper rift pulls";
    EXPECT_NEAR(upper->getCenterY(), lower->getCenterY() - 256.f, 1.f);
    bool arced = false;
    ASSERT_TRUE(stepUntil(
        [&] {
            arced = arced || countShots(Projectile::ELEC_ARC) >= 2;
            return boss->aiMode == BossFinal::MODE_GROUND;
        },
        700));
    EXPECT_TRUE(arced);
    EXPECT_GE(lower->ticks, 600u);
    ASSERT_TRUE(stepUntil([&] { return boss->aiMode == BossFinal::MODE_CIRCLE_RIFT; }, 121));
    EXPECT_EQ(boss->moveTimer, 239) << "240 steps, counted down in the step that set them";
    EXPECT_TRUE(boss->flying);
}

// The final form's three spells, each cued from circling through the real step: the super laser comes when its cast
// ends and the spell lasts until the laser dies; the ring is 13 missiles; blue fire is one ball, five in hard mode,
// 40 steps apart. Each ends back in circling after its recovery.
TEST_F(BossFinalFormTest, TheFinalFormsSpellsFireAndEndInCircling)
{
    struct Case {
        std::uint8_t spell;
        bool hard;
        std::uint8_t shot; // the projectile kind counted, or 0 for the laser
        int expected;
    };
    const Case cases[] = {
        { BossFinal::SPELL_SUPER_LASER, false, 0, 1 },
        { BossFinal::SPELL_MISSILE_RING, false, Projectile::MAGIC_MISSILE, 13 },
        { BossFinal::SPELL_BLUE_FIREBALLS, false, Projectile::FIREBALL, 1 },
        { BossFinal::SPELL_BLUE_FIREBALLS, true, Projectile::FIREBALL, 5 },
    };
    std::shared_ptr<Player> k;
    std::shared_ptr<BossFinal> boss;
    for (const Case& c : cases) {
        if (!boss || level->hardMode != c.hard) {
            // A run's hard mode is the level's from its making.
            boss.reset();
            freshArena(false);
            level->hardMode = c.hard;
            k = knight(250.f);
            boss = finalForm(k);
        }
        ASSERT_TRUE(stepUntil([&] { return boss->aiMode == BossFinal::MODE_CIRCLE_RIFT; }, 3000));
        boss->cueSpell(c.spell);
        std::set<std::weak_ptr<Entity>, std::owner_less<>> shots;
        std::vector<int> firedAt;
        int laserSteps = 0;
        bool done = stepUntil(
            [&] {
                for (const auto& e : entities) {
                    const auto* shot = dynamic_cast<const Projectile*>(e.get());
                    if (c.shot != 0 && shot != nullptr && shot->projectileType == c.shot && shots.insert(e).second)
                        firedAt.push_back(boss->stepCounter);
                }
                if (boss->superLaser)
                    ++laserSteps;
                return boss->aiMode != BossFinal::MODE_CAST;
            },
            2000);
        ASSERT_TRUE(done) << int(c.spell);
        EXPECT_EQ(boss->aiMode, BossFinal::MODE_CIRCLE_RIFT) << int(c.spell);
        const int wait = c.hard ? 60 : 240;
        EXPECT_GE(boss->moveTimer, wait - 1) << int(c.spell);
        EXPECT_LE(boss->moveTimer, wait);
        if (c.shot == 0) {
            EXPECT_GT(laserSteps, 0) << "the laser shone until it died";
            EXPECT_FALSE(boss->superLaser);
        } else {
            EXPECT_EQ(static_cast<int>(shots.size()), c.expected) << int(c.spell) << " hard " << c.hard;
        }
        if (c.spell == BossFinal::SPELL_BLUE_FIREBALLS && c.hard) {
            for (std::size_t i = 1; i < firedAt.size(); ++i)
                EXPECT_EQ(firedAt[i] - firedAt[i - 1], 40);
        }
    }
}

// The combo from circling: the three moves come once each, in some order, each swung by its own weapon, and the
// boss then hovers where it ended for 60 steps.
TEST_F(BossFinalFormTest, TheComboSwingsEachWeaponOnce)
{
    // The knight waits on a ledge over the arena, where the boss can strike it from below, beside and above.
    freshArena(true);
    const auto k = knight(300.f, 4, LEDGE_Y);
    const auto boss = finalForm(k);
    // The circling mode draws its attack at random: the combo comes in its turn.
    ASSERT_TRUE(stepUntil([&] { return boss->aiMode == BossFinal::MODE_COMBO; }, 20000));
    std::vector<const Weapon*> swung;
    ASSERT_TRUE(stepUntil(
        [&] {
            const Weapon* current = boss->currentCombo != nullptr ? boss->currentCombo->get() : nullptr;
            if (current != nullptr && current->isAttacking() && (swung.empty() || swung.back() != current))
                swung.push_back(current);
            return boss->aiMode != BossFinal::MODE_COMBO;
        },
        3000));
    EXPECT_EQ(boss->aiMode, BossFinal::MODE_GROUND);
    EXPECT_EQ(std::set<const Weapon*>(swung.begin(), swung.end()),
        (std::set<const Weapon*> { boss->comboUp.get(), boss->comboThrust.get(), boss->comboDown.get() }));
    EXPECT_EQ(swung.size(), 3u);
    EXPECT_EQ(boss->moveTimer, 59);
}

// The final form felled through the real hurt starts the victory scene; its body drifts and plays its death.
TEST_F(BossFinalFormTest, TheFinalFormsFallStartsTheVictoryScene)
{
    const auto k = knight(250.f);
    const auto boss = finalForm(k);
    EXPECT_EQ(blow(*boss, k, 100000), 1);
    EXPECT_TRUE(boss->dead);
    EXPECT_EQ(level->cutscene.scene, Cutscene::Scene::VICTORY_ENDING);
    gameStep();
    EXPECT_EQ(boss->currentSprite, boss->final_form_death_1.get());
    EXPECT_EQ(blow(*boss, k, 100000), 0) << "the body is not felled twice";
    NoTarget target;
    boss->draw(target);
}

// The boss's copy in a client level of its own, given the boss's state and one interpolation step at a time.
struct ClientCopyOf {
    explicit ClientCopyOf(BossFinal& original)
        : boss(original)
    {
        boss.netId = 40;
        copy = client.copy<BossFinal>(EntityType::FINAL_BOSS);
        if (copy)
            copy->netId = 40;
    }
    void exchange()
    {
        copy->setEntityState(boss.getEntityState());
        EntityHandler::interpolate(*client.list, tree, byNetId);
    }
    BossFinal& boss;
    ClientLevel client { nullptr, 40, 20 };
    std::shared_ptr<BossFinal> copy;
    bvhTree tree;
    EntityHandler::NetIdMap byNetId;
};

// A client's copy follows the server's states through the fall: it enters the transformation from the phase bit,
// runs the whole sequence itself and leaves it for the rise when its own run ends, with the server's.
TEST_F(BossFinalFormTest, AClientCopyRunsItsOwnTransformation)
{
    const auto k = knight(120.f);
    const auto boss = finalBoss();
    ClientCopyOf side(*boss);
    ASSERT_TRUE(side.copy);
    const std::shared_ptr<BossFinal>& copy = side.copy;
    const auto exchange = [&side] { side.exchange(); };
    exchange();
    blow(*boss, k, 100000);
    ASSERT_EQ(boss->aiMode, BossFinal::MODE_TRANSFORM);
    exchange();
    EXPECT_EQ(copy->phase, 1);
    EXPECT_EQ(copy->aiMode, BossFinal::MODE_TRANSFORM);
    int copyLeft = -1;
    int step = 0;
    for (; boss->aiMode == BossFinal::MODE_TRANSFORM && step < TRANSFORMATION_LENGTH + 10; ++step) {
        gameStep();
        exchange();
        if (copyLeft < 0 && copy->aiMode != BossFinal::MODE_TRANSFORM)
            copyLeft = step;
        if (step == 200) {
            EXPECT_EQ(copy->runeOrbMotes.size(), 4u) << "the motes reach the copy with the state";
        }
    }
    EXPECT_EQ(boss->aiMode, BossFinal::MODE_RISE);
    EXPECT_EQ(copy->aiMode, BossFinal::MODE_RISE);
    EXPECT_EQ(copy->transformationStep, 9);
    EXPECT_NEAR(copyLeft, step - 1, 1) << "the copy's own sequence ends with the server's";
}

// A copy counts a cast on by itself between states. A spell cued straight after the last keeps the boss casting, so
// no state shows the cast ending: the copy takes the new count from the state, as it is far behind its own.
TEST_F(BossFinalFormTest, AClientCopyTakesTheCountOfASpellCuedStraightAfterTheLast)
{
    const auto k = knight(120.f);
    const auto boss = finalBoss();
    ClientCopyOf side(*boss);
    ASSERT_TRUE(side.copy);
    const std::shared_ptr<BossFinal>& copy = side.copy;
    const auto exchange = [&side] { side.exchange(); };
    blow(*boss, k, 1);
    boss->cueSpell(BossFinal::SPELL_MISSILE_RING);
    exchange();
    for (int step = 0; step < 45 && boss->aiMode == BossFinal::MODE_CAST; ++step) {
        gameStep();
        exchange();
    }
    ASSERT_EQ(boss->aiMode, BossFinal::MODE_CAST);
    ASSERT_EQ(copy->aiMode, BossFinal::MODE_CAST);
    ASSERT_GE(copy->spellTimer, 30u) << "the copy counted the cast on";

    boss->cueSpell(BossFinal::SPELL_BLUE_FIREBALLS);
    exchange();
    EXPECT_EQ(copy->cuedSpell, BossFinal::SPELL_BLUE_FIREBALLS);
    EXPECT_LE(copy->spellTimer, boss->spellTimer + 1) << "the copy counts the new cast from its start";
}

// The network check reads the copy in the step it takes a state, before it steps on. The copy counts its cast on by
// itself between states and takes the sent count only once its own runs more than its slack off: fed each state a
// step late, as a line brings it, it stays a count ahead, and the check holds it to within that slack of the state.
TEST_F(BossFinalFormTest, TheFieldCheckHoldsACopysCastCountToWithinItsSlack)
{
    const auto k = knight(120.f);
    const auto boss = finalBoss();
    ClientCopyOf side(*boss);
    ASSERT_TRUE(side.copy);
    blow(*boss, k, 1);
    boss->cueSpell(BossFinal::SPELL_MISSILE_RING);
    side.exchange();
    int countsAhead = 0;
    for (int step = 1; step <= 30 && boss->aiMode == BossFinal::MODE_CAST; ++step) {
        const EntityState sent = boss->getEntityState();
        gameStep();
        if (step % 3 == 0) {
            side.copy->setEntityState(sent);
            countsAhead += ((side.copy->getEntityState().flags2 ^ sent.flags2) & (0xFFu << 16)) != 0 ? 1 : 0;
            for (const copy_fields::FieldLost& lost : copy_fields::stateFieldsLost({ &sent }, *side.copy))
                ADD_FAILURE() << "step " << step << ": the copy gives back " << lost.field << " 0x" << std::hex
                              << lost.kept << " for 0x" << lost.sent;
        }
        EntityHandler::interpolate(*side.client.list, side.tree, side.byNetId);
    }
    EXPECT_GT(countsAhead, 0) << "the copy's own count runs ahead of the late states";
}

} // namespace
