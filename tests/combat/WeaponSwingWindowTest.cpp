// Combat as a player sees it, with the built-in art and attack file of the run folder: a knight's sword swung
// from the hand over a target, a ranger's bow drawn, held and let go, and a dagger thrown that leaves the hand,
// hits and flies back; the target's combat number rises over it in the damage colour; a ranger's arrows stuck in
// a wall and taken back. The level and its entities are drawn as the world pass draws them (sky, layers between
// the entities by draw depth) at the game's zoom at 1280 x 720. The wielders' own attack routines (the attack
// buttons) do not start swings yet, so each test drives the weapon as the wielder does: startSwing, then the
// attack step once a step before the engine's entity pass, and stopSwing where the button is let go.
//
// What a weapon puts on the screen is read as the pixels that change when that one entity is left out of the
// drawing. With TARNVEL_SCREENSHOTS naming a folder the pictures are saved there.
#include "support/CaveWorldPassFixture.h"

#include "combat/AttackScriptDatabase.h"
#include "combat/CombatText.h"
#include "combat/Projectile.h"
#include "combat/Weapon.h"
#include "entity/EntityHandler.h"
#include "entity/bvhTree.h"
#include "items/Item.h"
#include "level/Level.h"
#include "player/Player.h"
#include "player/PlayerSetup.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/Image.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Mask = EntityPixels;

// An arrow that draws nothing: the bow test gives the bow this one in place of its own, so that what it measures
// on the screen is the bow alone.
struct NockedArrow : Projectile {
    NockedArrow()
        : Projectile(0.f, 0.f, 6.f, 2.f, 0)
    {
    }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
};

class WeaponSwingWindowTest : public CaveWorldPassFixture {
protected:
    void SetUp() override
    {
        // The run folder's art and sounds, its palettes and the attack file the attack author wrote.
        startCave({ "palettes.json", "attacks.json" });
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char* script : { "player-swing", "player-draw-bow", "player-stab" })
            ASSERT_TRUE(AttackScriptDatabase::attackScriptExists(script)) << script;
        for (const char* weapon : { "sword", "bow", "dagger" })
            ASSERT_TRUE(AttackScriptDatabase::weaponExists(weapon)) << weapon;
        ASSERT_TRUE(target.create(SCREEN_W, SCREEN_H));
        buildCave();
    }
    // The game's hooks for the attack file and the combat numbers (registerServiceHooks sets the same).
    void beforeLoading() override
    {
        ResourceManager::setDatabaseLoader(ResourceTask::ATTACK_DATABASE, [] { AttackScriptDatabase::initialize(); });
        Unit::setCombatTextMaker(
            [](Level& into, const Unit::CombatTextRequest& request, const std::shared_ptr<Unit>& unit) {
                CombatText::showForUnit(into, request, unit);
            });
    }
    void TearDown() override
    {
        leaveWorld();
        Unit::setCombatTextMaker(nullptr);
        ResourceManager::setDatabaseLoader(ResourceTask::ATTACK_DATABASE, nullptr);
        CaveWorldPassFixture::TearDown();
    }

    // The entities leave the world (as at a level change) and the broad phase starts afresh.
    void leaveWorld()
    {
        for (const std::shared_ptr<Entity>& entity : entities) {
            entity->setLevel(nullptr);
            entity->clearEntityListMark();
        }
        entities.clear();
        driven.clear();
        tree = std::make_unique<bvhTree>();
    }

    // A player of the class standing on the ground with its centre at x, on the team, facing the way.
    std::shared_ptr<Player> addPlayer(PlayerClass playerClass, float centreX, int team, bool facingLeft)
    {
        std::shared_ptr<Player> made = createPlayer(level.get(), 0.f, 0.f, playerClass, 0, 0);
        made->x = centreX - made->width / 2.f;
        made->y = GROUND_Y - made->height;
        made->team = team;
        made->facingLeft = facingLeft;
        made->controlsLocked = false;
        made->spawnLock = false;
        // Every blow lands (no chance of a miss) and the target stands its ground, under its combat number.
        made->evasionChance = 0.f;
        made->perks.knockbackImmunity = 1;
        return made;
    }
    // Makes the weapon the player's (in the level, among its weapons).
    std::shared_ptr<Weapon> wield(Player& wielder, const std::string& script, const std::string& weapon)
    {
        auto made = std::make_shared<Weapon>(script, weapon);
        wielder.setCurrentWeapon(made, nullptr);
        EXPECT_NE(made->sprite, nullptr) << weapon << " has a picture on the weapons sheet";
        return made;
    }

    // One step of the game: the wielders' attack step for a running swing, then the level's step and the entity
    // pass (the wielder's step places its weapon, the weapon's step follows, then the contacts).
    void step(int steps = 1)
    {
        for (int i = 0; i < steps; ++i) {
            // The wielder's own step swings its current weapon; any other driven weapon is swung here.
            for (const auto& [weapon, wielder] : driven)
                if (weapon->attacking && wielder->currentWeapon != weapon)
                    weapon->stepAttack(wielder->facingLeft, false);
            level->step(nullptr);
            EntityHandler::step(entities, *tree, false);
            EntityHandler::collide(entities, *tree, {}, false);
        }
    }
    // Steps until the test holds or the steps run out; whether it held.
    bool stepUntil(const std::function<bool()>& test, int most = 120)
    {
        for (int i = 0; i < most; ++i) {
            if (test())
                return true;
            step();
        }
        return test();
    }

    // The frame as the world pass draws it, the particles with it, without the left-out entity.
    sf::Image draw(const Entity* leftOut = nullptr)
    {
        lightUp();
        return drawWorldPass({ leftOut }, true);
    }
    sf::Image drawWithout(const std::vector<const Entity*>& leftOut) override
    {
        return draw(leftOut.empty() ? nullptr : leftOut.front());
    }
    // The frame, saved under the name when TARNVEL_SCREENSHOTS names a folder, and the entity's pixels in it.
    Mask shoot(const std::string& name, const Entity& entity, sf::Image* frame = nullptr)
    {
        return CaveWorldPassFixture::shoot(name, { &entity }, frame);
    }
    // Pixels that differ between two frames inside the box.
    static int changed(const sf::Image& a, const sf::Image& b, int x0, int y0, int x1, int y1)
    {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min<int>(SCREEN_H, y1); ++y)
            for (int x = std::max(0, x0); x < std::min<int>(SCREEN_W, x1); ++x)
                n += differs(a.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y)),
                         b.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y)))
                    ? 1
                    : 0;
        return n;
    }

    // The weapon image is drawn from its grip (the sprite's place) along the way the keyframe points: the pixels
    // touch the grip, and their centre lies that way from it (degrees, x forward, y down; mirrored facing left).
    void expectHeldAt(const Mask& weapon, const Weapon& held, float degrees, bool facingLeft, const char* what)
    {
        SCOPED_TRACE(what);
        ASSERT_NE(held.sprite, nullptr);
        const sf::Vector2f grip = onScreen(held.sprite->getPosition());
        EXPECT_GT(weapon.count(), 150) << "the weapon can be seen";
        EXPECT_LT(weapon.distanceTo(grip), 2.f * ZOOM) << "drawn from the hand";
        const sf::Vector2f along = weapon.centre() - grip;
        const float length = std::hypot(along.x, along.y);
        ASSERT_GT(length, 3.f * ZOOM) << "the weapon reaches out of the hand";
        const float radians = degrees * 3.14159265f / 180.f;
        const sf::Vector2f expected((facingLeft ? -1.f : 1.f) * std::cos(radians), std::sin(radians));
        EXPECT_GT((along.x * expected.x + along.y * expected.y) / length, 0.8f)
            << "points at " << degrees << " degrees; the image's centre is " << along.x << ", " << along.y
            << " from the grip";
    }

    // A bow is held upright in front of its wielder: the picture touches the grip, reaches above and below it and
    // lies ahead of the wielder's centre.
    void expectBowHeld(const Mask& weapon, const Weapon& bow, const Unit& wielder, bool facingLeft, const char* what)
    {
        SCOPED_TRACE(what);
        ASSERT_NE(bow.sprite, nullptr);
        const sf::Vector2f grip = onScreen(bow.sprite->getPosition());
        EXPECT_GT(weapon.count(), 150) << "the bow can be seen";
        EXPECT_LT(weapon.distanceTo(grip), 2.f * ZOOM) << "drawn from the hand";
        EXPECT_LT(static_cast<float>(weapon.top), grip.y - 5.f * ZOOM) << "upright: the upper limb";
        EXPECT_GT(static_cast<float>(weapon.bottom), grip.y + 5.f * ZOOM) << "upright: the lower limb";
        const float ahead = (weapon.centre().x - onScreen(wielder.getCenter()).x) * (facingLeft ? -1.f : 1.f);
        EXPECT_GT(ahead, 2.f * ZOOM) << "in front of the wielder";
    }

    // The combat number on the target: the text's pixels lie over the target and show the damage colour.
    void expectNumberOver(const Unit& hurt, float damage, const std::string& name)
    {
        std::shared_ptr<CombatText> number;
        for (const std::shared_ptr<Entity>& entity : entities)
            if (auto text = std::dynamic_pointer_cast<CombatText>(entity); text && !text->dead)
                number = text;
        ASSERT_NE(number, nullptr) << "a combat number was made";
        EXPECT_EQ(number->getText(), std::to_string(static_cast<int>(damage)));
        step(12); // it rises a little
        const Mask text = shoot(name, *number);
        ASSERT_GT(text.count(), 40) << "the number can be seen";
        const sf::Vector2f centre = onScreen(hurt.getCenter());
        EXPECT_NEAR(text.centre().x, centre.x, 12.f * ZOOM) << "centred over the target";
        EXPECT_LT(text.centre().y, centre.y) << "rising over the target";
        EXPECT_GT(text.centre().y, centre.y - 40.f * ZOOM);
        // A physical hit that is neither critical nor on a player of the party: white.
        const sf::Image frame = draw();
        int white = 0;
        for (const sf::Vector2i& p : text.pixels) {
            const sf::Color c = frame.getPixel(static_cast<unsigned>(p.x), static_cast<unsigned>(p.y));
            white += c.r > 200 && c.g > 200 && c.b > 200 ? 1 : 0;
        }
        EXPECT_GT(white, std::max(30, text.count() / 10)) << "in the physical damage colour";
    }

    std::unique_ptr<bvhTree> tree = std::make_unique<bvhTree>();
    std::vector<std::pair<std::shared_ptr<Weapon>, std::shared_ptr<Player>>> driven;
};

// The overhead swing of the knight's sword: wound up over the shoulder behind the head, then down through the
// target in front, facing either way; the hit leaves a white number rising over the target.
TEST_F(WeaponSwingWindowTest, TheKnightsSwordSwingsFromTheHandAndTheNumberRisesOverTheTarget)
{
    for (const bool facingLeft : { false, true }) {
        SCOPED_TRACE(facingLeft ? "facing left" : "facing right");
        const float side = facingLeft ? -1.f : 1.f;
        const float home = LEVEL_W * 8.f;
        auto knight = addPlayer(CLASS_KNIGHT, home, 0, facingLeft);
        auto rogue = addPlayer(CLASS_ROGUE, home + side * 14.f, 1, !facingLeft);
        step(3);
        std::shared_ptr<Weapon> sword = wield(*knight, "player-swing", "sword");
        driven = { { sword, knight } };
        look(knight->getCenter() + sf::Vector2f(side * 10.f, -10.f));
        const float before = rogue->hp;

        sword->startSwing(0, false, knight->team, 0.f);
        step();
        ASSERT_TRUE(sword->attacking);
        ASSERT_EQ(sword->currentKeyframe, 0);
        const std::string facing = facingLeft ? "-left" : "-right";
        sf::Image windupFrame;
        const Mask windup = shoot("swing-windup" + facing, *sword, &windupFrame);
        // The script's wind-up points 120 degrees up and back; its last strike 40 degrees down and forward.
        expectHeldAt(windup, *sword, -120.f, facingLeft, "wound up");

        ASSERT_TRUE(stepUntil([&] { return sword->currentKeyframe == 3 || !sword->attacking; }));
        sf::Image strikeFrame;
        const Mask strike = shoot("swing-strike" + facing, *sword, &strikeFrame);
        expectHeldAt(strike, *sword, 40.f, facingLeft, "struck");
        // The blade went from behind the head to the front: the area round the knight changed.
        const sf::Vector2f knightOnScreen = onScreen(knight->getCenter());
        const int box = static_cast<int>(24.f * ZOOM);
        EXPECT_GT(changed(windupFrame, strikeFrame, static_cast<int>(knightOnScreen.x) - box,
                      static_cast<int>(knightOnScreen.y) - box, static_cast<int>(knightOnScreen.x) + box,
                      static_cast<int>(knightOnScreen.y) + box),
            300);
        EXPECT_GT(side * (strike.centre().x - windup.centre().x), 5.f * ZOOM) << "the blade came over to the front";

        ASSERT_TRUE(stepUntil([&] { return rogue->hp < before || !sword->attacking; }));
        ASSERT_LT(rogue->hp, before) << "the swing hit the target in front";
        expectNumberOver(*rogue, before - rogue->hp, "swing-number" + facing);

        ASSERT_TRUE(stepUntil([&] { return !sword->attacking; }));
        step();
        EXPECT_EQ(shoot("swing-done" + facing, *sword).count(), 0) << "a weapon at rest is not drawn";

        leaveWorld();
    }
}

// The sword spin in the air: the knight turns the blade round itself for 25 steps (55 degrees a step, slowing to
// nothing) and the spin script leaves a fading trail of after-images; then the fall attack takes over. The trail
// goes on fading after the spin and is gone once the weapon is at rest: no copies are left hanging in the air.
TEST_F(WeaponSwingWindowTest, TheSwordSpinLeavesATrailThatFadesAway)
{
    const float home = LEVEL_W * 8.f;
    auto knight = addPlayer(CLASS_KNIGHT, home, 0, false);
    step(3);
    std::shared_ptr<Weapon> sword = wield(*knight, "player-swing", "sword");
    driven = { { sword, knight } };
    look(knight->getCenter() + sf::Vector2f(0.f, -10.f));

    // What the knight's spin does each step: the pogo-spin script, the blade turned by the spin.
    sword->usePogoSpinScript(1.f);
    ASSERT_TRUE(sword->attackScript->useAfterImages);
    sword->startSwing(0, false, knight->team, 0.f);
    step();
    const Mask single = shoot("spin-start", *sword);
    ASSERT_GT(single.count(), 150);
    float turned = 0.f;
    for (int spin = 0; spin < 12; ++spin) {
        turned += 55.f - 55.f * std::min(1.f, 0.04f * static_cast<float>(spin));
        sword->setRotation(turned);
        step();
    }
    ASSERT_TRUE(sword->attacking);
    EXPECT_GT(sword->afterImages.size(), 5u);
    const Mask trail = shoot("spin-trail", *sword);
    EXPECT_GT(trail.count(), 3 * single.count()) << "the copies trace the circle the blade went round";
    EXPECT_GT(trail.right - trail.left, single.right - single.left);

    // At 25 steps the spin is over: the blade faces forward and the fall attack takes over until it lands.
    for (int spin = 12; spin < 25; ++spin) {
        turned += 55.f - 55.f * std::min(1.f, 0.04f * static_cast<float>(spin));
        sword->setRotation(turned);
        step();
    }
    sword->setRotation(0.f);
    sword->usePogoScript(1.f);
    step(10);
    sword->cancelAttack();
    step(130);
    EXPECT_TRUE(sword->afterImages.empty());
    EXPECT_EQ(shoot("spin-done", *sword).count(), 0) << "no trail is left in the air";
}

// The ranger's bow: drawn at the hand, held drawn until the ranger lets go, then the recoil and the lowering,
// after which the bow is put away.
TEST_F(WeaponSwingWindowTest, TheRangersBowIsDrawnHeldAndLetGo)
{
    const float home = LEVEL_W * 8.f;
    auto ranger = addPlayer(CLASS_RANGER, home, 0, false);
    step(3);
    std::shared_ptr<Weapon> bow = wield(*ranger, "player-draw-bow", "bow");
    driven = { { bow, ranger } };
    look(ranger->getCenter() + sf::Vector2f(10.f, -10.f));

    bow->startSwing(0, false, ranger->team, 0.f);
    bow->currProjectile = std::make_shared<NockedArrow>();
    step();
    const Mask nocked = shoot("bow-nocked", *bow);
    expectBowHeld(nocked, *bow, *ranger, false, "nocked");

    // Drawn: the last draw keyframe, held for as long as the ranger holds on.
    const std::uint8_t drawn = static_cast<std::uint8_t>(bow->attackScript->bowDrawFrames - 1);
    ASSERT_TRUE(stepUntil([&] { return bow->currentKeyframe == drawn; }));
    step(40);
    ASSERT_TRUE(bow->attacking);
    EXPECT_EQ(bow->currentKeyframe, drawn) << "held drawn";
    sf::Image drawnFrame;
    const Mask held = shoot("bow-drawn", *bow, &drawnFrame);
    expectBowHeld(held, *bow, *ranger, false, "drawn");

    // Let go: the arrow is loosed and the bow springs back.
    bow->stopSwing();
    step();
    EXPECT_EQ(bow->currProjectile, nullptr) << "the arrow has left the bow";
    EXPECT_GT(bow->currentKeyframe, drawn);
    sf::Image releasedFrame;
    const Mask released = shoot("bow-released", *bow, &releasedFrame);
    EXPECT_GT(released.count(), 150);
    EXPECT_GT(changed(drawnFrame, releasedFrame, held.left - 8, held.top - 8, held.right + 8, held.bottom + 8), 20)
        << "the bow moved as it sprang back";

    ASSERT_TRUE(stepUntil([&] { return !bow->attacking; }));
    step();
    EXPECT_EQ(shoot("bow-done", *bow).count(), 0) << "the bow is put away";
}

// A thrown dagger: it leaves the hand, flies out through the target (a number rises over it), turns back and is
// caught.
TEST_F(WeaponSwingWindowTest, AThrownDaggerLeavesTheHandHitsAndComesBack)
{
    const float home = LEVEL_W * 5.f;
    auto knight = addPlayer(CLASS_KNIGHT, home, 0, false);
    auto rogue = addPlayer(CLASS_ROGUE, home + 36.f, 1, true);
    step(3);
    std::shared_ptr<Weapon> dagger = wield(*knight, "player-stab", "dagger");
    driven = { { dagger, knight } };
    look(knight->getCenter() + sf::Vector2f(40.f, -10.f));
    const float before = rogue->hp;

    // The throw button asks for the throw; the swing lets go at its first hitting keyframe.
    dagger->throwRequested = true;
    dagger->startSwing(0, false, knight->team, 0.f);
    ASSERT_TRUE(stepUntil([&] { return dagger->thrown; }, 30));
    const Mask leaving = shoot("throw-leaving", *dagger);
    EXPECT_GT(leaving.count(), 60);
    EXPECT_LT(leaving.distanceTo(onScreen(knight->getCenter())), 14.f * ZOOM) << "it leaves from the hand";

    step(9);
    ASSERT_TRUE(dagger->thrown);
    const Mask away = shoot("throw-away", *dagger);
    EXPECT_GT(away.count(), 60) << "the dagger can be seen in flight";
    EXPECT_GT(away.centre().x - onScreen(knight->getCenter()).x, 24.f * ZOOM) << "well away from the hand";
    EXPECT_LT(rogue->hp, before) << "it went through the target";
    if (rogue->hp < before)
        expectNumberOver(*rogue, before - rogue->hp, "throw-number");

    ASSERT_TRUE(stepUntil([&] { return !dagger->thrown; }, 120)) << "it comes back";
    EXPECT_TRUE(dagger->caught) << "caught by the knight";
    step();
    EXPECT_EQ(shoot("throw-caught", *dagger).count(), 0) << "back in the hand, at rest";
}

// A ranger's arrows: shot at the cave wall, they stick in it; once their time is up, arrows that come down as
// ammunition lie at the foot of the wall, and the ranger, walking over them, takes them back.
TEST_F(WeaponSwingWindowTest, ARangersArrowsStickInTheWallAndArePickedUpAgain)
{
    const float wallX = (LEVEL_W - 1) * 16.f;
    auto ranger = addPlayer(CLASS_RANGER, wallX - 120.f, 0, false);
    // Arrows in the pack already: loose arrows are then taken on touch.
    auto pack = std::make_shared<Item>(level.get(), 0.f, 0.f, Item::ARROWS_ITEM_TYPE, 10);
    ASSERT_TRUE(ranger->inventory.pickUp(pack, 0, 0, -1, -1));
    step(3);
    std::shared_ptr<Weapon> bow = wield(*ranger, "player-draw-bow", "bow");
    bow->itemType = Item::ARROWS_ITEM_TYPE;
    driven = { { bow, ranger } };
    look(sf::Vector2f(wallX - 70.f, GROUND_Y - 40.f));
    lightUp(); // the cave is lit from the start: what stays in it keeps its brightness

    // Three shots, drawn in full, each aimed higher than the one before.
    std::vector<std::shared_ptr<Projectile>> arrows;
    for (const float aim : { 10.f, 18.f, 26.f }) {
        bow->setAimAngle(aim);
        bow->startSwing(0, false, ranger->team, 0.f);
        ASSERT_NE(bow->currProjectile, nullptr) << "the bow nocks an arrow";
        arrows.push_back(bow->currProjectile);
        const auto drawn = static_cast<std::uint8_t>(bow->attackScript->bowDrawFrames - 1);
        ASSERT_TRUE(stepUntil([&] { return bow->currentKeyframe == drawn && bow->keyframeFramesLeft == 0; }));
        bow->setAimAngle(aim);
        bow->stopSwing();
        step(2);
    }
    const auto inWall = [](const std::shared_ptr<Projectile>& arrow) { return arrow->stuck && !arrow->stuckIn; };
    ASSERT_TRUE(stepUntil([&] { return std::all_of(arrows.begin(), arrows.end(), inWall); }, 60))
        << "every arrow sticks in the wall";
    for (const auto& arrow : arrows) {
        EXPECT_FALSE(arrow->dead);
        EXPECT_GT(arrow->getCenterX(), wallX - 12.f) << "at the wall";
        EXPECT_LT(arrow->getCenterY(), GROUND_Y) << "above the ground";
    }
    EXPECT_GT(arrows[0]->getCenterY(), arrows[2]->getCenterY()) << "the higher aim sticks higher";
    for (std::size_t k = 0; k < arrows.size(); ++k) {
        const Mask stuck = shoot("arrows-in-wall", *arrows[k]);
        EXPECT_GT(stuck.count(), 8) << "arrow " << k << " can be seen in the wall";
        EXPECT_LT(stuck.distanceTo(onScreen(arrows[k]->getCenter())), 4.f * ZOOM) << k;
    }

    // Their time runs out; these come down as arrows.
    for (const auto& arrow : arrows)
        arrow->dropsAsItem = true;
    ASSERT_TRUE(stepUntil(
        [&] { return std::all_of(arrows.begin(), arrows.end(), [](const auto& arrow) { return arrow->dead; }); },
        1200));
    const auto looseArrows = [&] {
        std::vector<std::shared_ptr<Item>> found;
        for (const std::shared_ptr<Entity>& entity : entities)
            if (auto item = std::dynamic_pointer_cast<Item>(entity);
                item && !item->dead && item->isFree() && item->getItemType() == Item::ARROWS_ITEM_TYPE)
                found.push_back(item);
        return found;
    };
    step(60);
    const std::vector<std::shared_ptr<Item>> dropped = looseArrows();
    ASSERT_FALSE(dropped.empty());
    int droppedCount = 0;
    for (const auto& item : dropped) {
        droppedCount += item->count;
        EXPECT_GT(item->getCenterX(), wallX - 40.f) << "at the foot of the wall";
    }
    EXPECT_EQ(droppedCount, static_cast<int>(arrows.size())) << "each arrow came down as one arrow (they stack)";
    shoot("arrows-dropped", *dropped[0]);

    const auto carried = [&] {
        int count = 0;
        for (const auto& column : ranger->inventory.items)
            for (const auto& cell : column)
                count += cell && cell->getItemType() == Item::ARROWS_ITEM_TYPE ? cell->count : 0;
        return count;
    };
    const int before = carried();
    // The ranger walks right (the right key's control each step) to the wall and takes them back.
    bool taken = false;
    for (int i = 0; i < 240 && !taken; ++i) {
        ranger->moveHorizontal(false);
        step();
        taken = looseArrows().empty();
    }
    ASSERT_TRUE(taken) << "the ranger takes every arrow";
    EXPECT_GT(ranger->getCenterX(), wallX - 40.f) << "walked to the wall";
    EXPECT_EQ(carried(), before + droppedCount);
    shoot("arrows-taken", *ranger);
}

} // namespace
