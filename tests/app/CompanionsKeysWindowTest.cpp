// A ranger through the real Client on the first floor, by keys on the default keyboard layout, with the companions:
// its dog follows it to a place out of sight, stays when whistled at twice and comes back when whistled again, is
// picked up and thrown, bites a goblin set down beside it, dies and is revived by the ranger standing over it with
// down held; a familiar of a worn attribute fights beside the ranger; a fairy freed from a cage on the floor is
// carried to the rest stop, circles its bonfire for 240 steps and is there again at the next rest stop. With
// TARNVEL_SCREENSHOTS set the pictures are saved there.
#include "support/CreatureKeysFixture.h"

#include "character/Familiar.h"
#include "character/PetDog.h"
#include "combat/Weapon.h"
#include "entity/DamageInfo.h"
#include "game/GameEngine.h"
#include "items/ItemAttribute.h"
#include "level/PathManager.h"
#include "objects/Bonfire.h"
#include "objects/Fairy.h"
#include "objects/FairyCage.h"
#include "player/Player.h"
#include "player/PlayerClass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int KEY_UP = 73;

class CompanionsKeysWindowTest : public CreatureKeysFixture {
protected:
    std::shared_ptr<Player> ranger() const { return knight(); }
    std::shared_ptr<PetDog> dog() const { return ranger()->petDog; }

    float dogDistance() const
    {
        return std::hypot(dog()->getCenterX() - ranger()->getCenterX(), dog()->getCenterY() - ranger()->getCenterY());
    }
    // The cells (row, column) the dog's own moves reach from where the ranger stands, within `limit` cells.
    std::set<std::pair<int, int>> dogReach(std::size_t limit) const
    {
        PathManager::PathNode start;
        start.row = tileOf(ranger()->y + ranger()->height - 1.f);
        start.column = tileOf(ranger()->getCenterX());
        std::set<std::pair<int, int>> seen { { start.row, start.column } };
        std::deque<PathManager::PathNode> open { start };
        std::vector<PathManager::PathNode> moves;
        while (!open.empty() && seen.size() < limit) {
            const PathManager::PathNode at = open.front();
            open.pop_front();
            dog()->findNeighbors(at, moves);
            for (const PathManager::PathNode& next : moves)
                if (seen.insert({ next.row, next.column }).second)
                    open.push_back(next);
        }
        return seen;
    }
    // A place to stand between `near` and `far` tiles from the ranger that the dog can reach, preferring one on a
    // higher row (a ledge the dog must climb to), with open floor three tiles wide.
    std::optional<sf::Vector2f> placeAway(int near, int far) const
    {
        const std::set<std::pair<int, int>> reach = dogReach(20000);
        const int column = tileOf(ranger()->getCenterX());
        const int row = tileOf(ranger()->y + ranger()->height - 1.f);
        std::optional<sf::Vector2f> level;
        for (int dr = -6; dr <= 6; ++dr)
            for (int dc = -far; dc <= far; ++dc) {
                if (std::abs(dc) < near)
                    continue;
                const int c = column + dc;
                const int r = row + dr;
                bool open = true;
                for (int k = -1; k <= 1 && open; ++k)
                    open = standable(c + k, r);
                if (!open || !reach.contains({ r, c }))
                    continue;
                const sf::Vector2f spot((static_cast<float>(c) + 0.5f) * TILE, static_cast<float>(r + 1) * TILE);
                if (dr < -1)
                    return spot;
                if (!level)
                    level = spot;
            }
        return level;
    }
    // Steps until the condition holds or the steps run out; the steps taken.
    template <class Condition> int runUntil(int steps, Condition done)
    {
        int i = 0;
        for (; i < steps && !done(); ++i)
            run(1);
        return i;
    }
    void whistle()
    {
        keys.set(static_cast<std::size_t>(KEY_UP));
        press(KEY_INTERACT, 1);
        keys.reset(static_cast<std::size_t>(KEY_UP));
        run(1);
    }
    // The floor's creatures within thirty tiles of the dog fall to the ranger's hand (the ranger's own side spared).
    void clearAround()
    {
        for (const std::shared_ptr<Monster>& creature : creatures())
            if (creature->team != ranger()->team
                && std::hypot(
                       creature->getCenterX() - dog()->getCenterX(), creature->getCenterY() - dog()->getCenterY())
                    < 480.f) {
                DamageInfo hit(100000, static_cast<int>(DamageType::PHYSICAL), false, ranger(), ranger());
                creature->hurt(hit);
            }
        run(30);
    }
    void healRanger()
    {
        ranger()->maxHp = 100000.f;
        ranger()->hp = ranger()->maxHp;
    }
};

TEST_F(CompanionsKeysWindowTest, ARangersDogAFamiliarAndAFairyByKeys)
{
    Stats::setInteger("started_tutorial", 1);
    client->newGame({ CLASS_RANGER, 7, 7, 7 }, { 0, 0, 0, 0 });
    client->titleScreenOpen = false;
    run(30);
    ASSERT_NE(ranger(), nullptr);
    ASSERT_NE(dog(), nullptr) << "a ranger comes with a dog";

    enterFloorPastEntrance(1, false);
    run(60);
    healRanger();
    ASSERT_EQ(dog()->level, &level()) << "the dog came along to the floor";

    // The creatures near the entrance are dealt with first, as a ranger would: a dog with a foe in reach fights it
    // rather than follow.
    clearAround();

    // The dog follows: the ranger is put out of its sight, on a ledge when there is one, and the dog finds its way.
    std::optional<sf::Vector2f> away = placeAway(7, 14);
    if (!away) // an entrance in a nook of the floor: the nearest place the dog must find its way to
        away = placeAway(3, 24);
    if (!away) // a nook in a narrow shaft: any place along it the dog can reach
        away = placeAway(2, 40);
    ASSERT_TRUE(away.has_value()) << "no place away from the ranger";
    standAt(away->x, away->y);
    bool jumped = false;
    const int followSteps = runUntil(900, [&] {
        jumped = jumped || dog()->vy < -2.5f;
        return dogDistance() < 40.f && dog()->onGround;
    });
    centreCamera();
    look("companions-dog-follows");
    EXPECT_LT(dogDistance(), 40.f) << "the dog caught up with the ranger in " << followSteps << " steps";
    std::printf("dog: followed in %d steps, jumped: %s\n", followSteps, jumped ? "yes" : "no");

    // Two whistles close together: the dog stays while the ranger walks off.
    whistle();
    run(5);
    whistle();
    EXPECT_EQ(dog()->state, PetDog::STATE_STAY) << "a second whistle early in the recall makes it stay";
    const sf::Vector2f stayedAt = dog()->getCenter();
    press(ranger()->getCenterX() < dog()->getCenterX() ? KEY_LEFT : KEY_RIGHT, 50);
    run(170);
    EXPECT_LT(std::abs(dog()->getCenterX() - stayedAt.x), 8.f) << "the staying dog kept its place";
    centreCamera();
    look("companions-dog-stays");
    // One whistle once the recall has run out: it comes again.
    whistle();
    EXPECT_EQ(dog()->state, PetDog::STATE_FOLLOW) << "a new recall ends the stay";
    runUntil(600, [&] { return dogDistance() < 40.f && dog()->onGround; });
    EXPECT_LT(dogDistance(), 40.f) << "the recalled dog came back";

    // Picked up with down and interact, thrown with attack.
    // The ranger steps onto the dog (which trots about its feet) and picks it up.
    keys.set(static_cast<std::size_t>(KEY_DOWN));
    for (int i = 0; i < 3; ++i) {
        standAt(dog()->getCenterX(), dog()->y + dog()->height);
        if (i == 2)
            keys.set(static_cast<std::size_t>(KEY_INTERACT));
        run(1);
    }
    keys.reset(static_cast<std::size_t>(KEY_INTERACT));
    keys.reset(static_cast<std::size_t>(KEY_DOWN));
    run(2);
    EXPECT_TRUE(dog()->isHeld()) << "the ranger holds the dog";
    // He turns to the wider side of the floor first: thrown against the floor's edge the dog has no way back.
    press(
        ranger()->getCenterX() < static_cast<float>(level().getWidthInTiles()) * TILE / 2.f ? KEY_RIGHT : KEY_LEFT, 1);
    press(KEY_MELEE, 1);
    const bool thrown = dog()->state == PetDog::STATE_THROWN;
    EXPECT_TRUE(thrown) << "the attack key throws the dog";
    run(4);
    centreCamera();
    look("companions-dog-thrown", 1);
    runUntil(300, [&] { return dog()->state != PetDog::STATE_THROWN; });
    EXPECT_NE(dog()->state, PetDog::STATE_THROWN) << "the thrown dog lands and goes back to following";

    // A goblin set down beside the dog: the dog takes it as its target and bites it. Nothing else of the floor's
    // is about.
    clearAround();
    runUntil(300, [&] { return dogDistance() < 40.f && dog()->onGround; });

    // The ranger moves to open floor (not a nook, nor the floor's edge) and the dog follows him there.
    const std::optional<sf::Vector2f> open = openFloor();
    ASSERT_TRUE(open.has_value()) << "no open floor near the ranger";
    standAt(open->x, open->y);
    runUntil(300, [&] { return dogDistance() < 40.f && dog()->onGround; });
    const std::optional<float> spot = spotBeside(*dog(), 30.f);
    ASSERT_TRUE(spot.has_value()) << "no floor beside the dog for a goblin";
    const auto goblin = std::dynamic_pointer_cast<Monster>(Entity::spawnEntity(EntityType::GOBLIN, {}));
    ASSERT_NE(goblin, nullptr);
    goblin->x = *spot - goblin->width / 2.f;
    goblin->y = dog()->y + dog()->height - goblin->height;
    std::shared_ptr<Entity> goblinEntity = goblin;
    level().addEntity(goblinEntity);
    // Its hit points as the floor has made them (a creature's block is worked out for the party as it joins).
    run(1);
    bool fought = false;
    bool bit = false;
    const float goblinHp = goblin->hp;
    runUntil(900, [&] {
        healRanger();
        fought = fought || dog()->state == PetDog::STATE_COMBAT;
        bit = bit || (dog()->biteWeapon.lock() && dog()->biteWeapon.lock()->attacking) || dog()->lungeWindup > 0;
        return goblin->dead || (bit && goblin->hp < goblinHp);
    });
    centreCamera();
    look("companions-dog-bites", 1);
    EXPECT_TRUE(fought) << "the dog took the goblin on";
    EXPECT_TRUE(bit) << "and attacked it";
    // A bite that kills it outright leaves its hit points as they were: dead counts as hurt.
    EXPECT_TRUE(goblin->dead || goblin->hp < goblinHp) << "the goblin was hurt";

    // The dog dies, and the ranger standing over it with down held brings it back.
    DamageInfo killing(100000, static_cast<int>(DamageType::PURE), false, goblin, goblin);
    dog()->hurt(killing);
    run(2);
    ASSERT_TRUE(dog()->dead) << "the dog fell";
    if (!goblin->dead) {
        DamageInfo hit(100000, static_cast<int>(DamageType::PURE), false, ranger(), ranger());
        goblin->hurt(hit);
    }
    run(30);
    standAt(dog()->getCenterX(), dog()->y + dog()->height);
    keys.set(static_cast<std::size_t>(KEY_DOWN));
    run(3);
    keys.reset(static_cast<std::size_t>(KEY_DOWN));
    EXPECT_GT(dog()->reviveCountdown, 0) << "standing over it with down held starts the revival";
    run(62);
    EXPECT_FALSE(dog()->dead) << "the dog rose again";
    centreCamera();
    look("companions-dog-revived", 1);

    // A familiar of a worn attribute: a shooter beside the ranger fires at a goblin that comes at the ranger.
    ItemAttribute::make(1.f, ATTRIBUTE_FAMILIAR_SHOOTER).applyEffect(false, true, ranger());
    ASSERT_EQ(ranger()->familiars.size(), 1u);
    const std::shared_ptr<Familiar> familiar = ranger()->familiars.front();
    run(10);
    EXPECT_LT(std::hypot(familiar->getCenterX() - ranger()->getCenterX(), familiar->getCenterY() - ranger()->y), 32.f)
        << "the familiar hovers beside the ranger";
    std::optional<float> goblinSpot = spotBeside(*ranger(), 20.f);
    if (!goblinSpot) {
        // He stands by a wall or a ledge: he steps out onto open floor, the familiar with him.
        if (const std::optional<sf::Vector2f> clear = openFloor()) {
            standAt(clear->x, clear->y);
            run(10);
            goblinSpot = spotBeside(*ranger(), 20.f);
        }
    }
    ASSERT_TRUE(goblinSpot.has_value()) << "no floor beside the ranger for a goblin";
    const auto second = std::dynamic_pointer_cast<Monster>(Entity::spawnEntity(EntityType::GOBLIN, {}));
    ASSERT_NE(second, nullptr);
    second->x = *goblinSpot - second->width / 2.f;
    second->y = ranger()->y + ranger()->height - second->height;
    std::shared_ptr<Entity> secondEntity = second;
    level().addEntity(secondEntity);
    bool fired = false;
    runUntil(600, [&] {
        healRanger();
        fired = fired || familiar->attackCooldown > 300;
        return fired;
    });
    centreCamera();
    look("companions-familiar-fires", 1);
    EXPECT_TRUE(fired) << "the familiar fired at the goblin";
    if (!second->dead) {
        DamageInfo hit(100000, static_cast<int>(DamageType::PURE), false, ranger(), ranger());
        second->hurt(hit);
    }
    run(30);

    // A fairy in a cage beside the ranger: broken, it lets her out; the ranger carries her to the rest stop.
    std::optional<float> cageSpot = spotBeside(*ranger(), 24.f);
    if (!cageSpot) {
        const std::optional<sf::Vector2f> open = placeAway(2, 10);
        ASSERT_TRUE(open.has_value()) << "no open floor near the ranger";
        standAt(open->x, open->y);
        run(2);
        cageSpot = spotBeside(*ranger(), 24.f);
    }
    ASSERT_TRUE(cageSpot.has_value()) << "no floor beside the ranger for a cage";
    const auto cage = std::make_shared<FairyCage>(*cageSpot - 8.f, ranger()->y + ranger()->height - 16.f, 0);
    std::shared_ptr<Entity> cageEntity = cage;
    level().addEntity(cageEntity);
    run(30);
    centreCamera();
    look("companions-fairy-caged", 1);
    for (int blow = 0; blow < 8 && !cage->dead; ++blow) {
        DamageInfo hit(1, static_cast<int>(DamageType::PHYSICAL), false, ranger(), ranger());
        cage->hurt(hit);
        run(2);
    }
    ASSERT_TRUE(cage->dead) << "the cage broke";
    const std::shared_ptr<Fairy> fairy = find<Fairy>(EntityType::FAIRY);
    ASSERT_NE(fairy, nullptr) << "the broken cage let a fairy out";
    run(90);
    standAt(fairy->getCenterX(), fairy->y + fairy->height);
    run(2);
    keys.set(static_cast<std::size_t>(KEY_DOWN));
    press(KEY_INTERACT, 1);
    keys.reset(static_cast<std::size_t>(KEY_DOWN));
    run(2);
    ASSERT_EQ(ranger()->carriedUnit, fairy) << "the ranger carries the fairy";
    look("companions-fairy-carried", 1);

    GameEngine& engine = *client->gameEngine;
    engine.inIntermission = false;
    client->loadNextLevel();
    ASSERT_TRUE(engine.inIntermission);
    int circlingFrom = -1;
    int circlingTo = -1;
    for (int i = 0; i < 2400 && !fairy->rescued; ++i) {
        run(1);
        if (circlingFrom < 0 && fairy->rescuing && fairy->rescuePhase == 1)
            circlingFrom = i;
        if (circlingFrom >= 0 && i == circlingFrom + 120) {
            client->cameraCenter = fairy->getCenter();
            look("companions-fairy-circles", 1);
        }
        if (fairy->rescued)
            circlingTo = i;
    }
    EXPECT_TRUE(fairy->rescued) << "the fairy was saved at the rest stop's bonfire";
    EXPECT_NEAR(circlingTo - circlingFrom, 240, 2) << "she circled the bonfire for 240 steps";
    ASSERT_GE(engine.levelGenerator.rescuedFairies.size(), 1u);
    EXPECT_TRUE(engine.levelGenerator.rescuedFairies[0]) << "the run remembers her";

    // The next rest stop: she is there again beside its bonfire.
    enterFloor(2, false);
    run(30);
    engine.inIntermission = false;
    client->loadNextLevel();
    ASSERT_TRUE(engine.inIntermission);
    run(30);
    const std::shared_ptr<Fairy> again = find<Fairy>(EntityType::FAIRY);
    ASSERT_NE(again, nullptr) << "the saved fairy waits at the next rest stop";
    EXPECT_TRUE(again->rescued);
    EXPECT_EQ(again->variant, 0);
    client->cameraCenter = again->getCenter();
    look("companions-fairy-returns");
}

} // namespace
