// A knight through the real Client on floors of the second and third acts and on the first island floor, by keys on the
// default keyboard layout: each creature of those acts that the floor holds notices the knight standing near it and
// hunts it, the creatures hurt the knight, and each dies: the ground walkers by the knight's sword, the others by a hit
// from the knight through their own hurt(). A kind the floor happens not to hold is set down on it through the kind
// table (a vine where a seed would sprout). Each kind is pictured alive and dead; with TARNVEL_SCREENSHOTS set the
// pictures are saved there.
#include "support/CreatureKeysFixture.h"

#include "base/Random.h"
#include "entity/DamageInfo.h"
#include "entity/Monster.h"
#include "monsters/DemonArmor.h"
#include "monsters/ManEatingPlant.h"
#include "player/Player.h"
#include "player/PlayerClass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Kind {
    EntityType type;
    const char* name;
    std::vector<std::int32_t> parameters; // for a kind set down through the kind table
    bool flies;
    bool byKeys; // the knight's sword kills it
};

// The creatures the generator puts on the acts' floors (the second floor of an act also holds the flyers that
// wait for it), and the vine a seed grows.
const std::vector<Kind> SECOND_ACT = {
    { EntityType::WISP, "wisp", { 0 }, true, false },
    { EntityType::HARPY, "harpy", {}, true, false },
    { EntityType::GOLEM, "golem", {}, false, true },
    { EntityType::SPIDER, "spider", {}, false, false },
    { EntityType::MANEATING_PLANT, "plant", {}, false, false },
    { EntityType::VINE, "vine", {}, false, false },
};
const std::vector<Kind> THIRD_ACT = {
    { EntityType::ZOMBIE, "zombie", {}, false, true },
    { EntityType::HAND, "hand", {}, false, false },
    { EntityType::SUMMONED_BONES, "bones", { 3 }, false, false },
    { EntityType::GHOST, "ghost", {}, true, false },
};

// The first island floor's creatures.
const std::vector<Kind> ISLANDS = {
    { EntityType::ELEMENTAL_MAGE, "mage", { 0 }, true, false },
    { EntityType::HOPPER, "fleaman", {}, false, false },
    { EntityType::SWOOPER, "swooper", {}, true, false },
};

// The branches' own creatures: the ruins' demons and their summoner, the forest temple's tiki men, the tower's fish
// men and the factory's mechs.
const std::vector<Kind> RUINS = {
    { EntityType::CULTIST, "cultist", { 1 }, true, false },
    { EntityType::DEMON_ARMOR, "armour", { 0 }, false, false },
    { EntityType::DEMON_DOG, "dog", { 0 }, false, false },
};
const std::vector<Kind> FOREST = {
    { EntityType::TIKI_MAN, "tiki", {}, false, true },
};
const std::vector<Kind> TOWER = {
    { EntityType::FISH_MAN, "fishman", {}, false, false },
};
const std::vector<Kind> FACTORY = {
    { EntityType::MINI_MECH, "minimech", {}, false, false },
    { EntityType::FLYING_MECH, "flyingmech", {}, true, false },
    { EntityType::MECH_GRUNT, "grunt", {}, false, false },
};

class ActCreaturesKeysWindowTest : public CreatureKeysFixture {
protected:
    struct Meeting {
        bool met = false;
        bool setDown = false;
        bool hunted = false;
        bool hurtKnight = false;
        bool hurtInCrowd = false;
        bool died = false;
    };

    void enterActFloor(int floorsBefore, bool branch)
    {
        enterFloorPastEntrance(floorsBefore, branch);
        // The floor's entrance picture (the circle opening on the knight) plays out.
        run(60);
    }
    // A creature of the kind to meet: one with open floor beside it when the floor has it (a plant by its base).
    std::shared_ptr<Monster> pick(EntityType type) const
    {
        std::shared_ptr<Monster> chosen;
        for (const std::shared_ptr<Monster>& creature : creatures()) {
            if (creature->type != type)
                continue;
            if (const auto plant = std::dynamic_pointer_cast<ManEatingPlant>(creature); plant && plant->isHead)
                continue;
            if (!chosen || spotBeside(*creature, 40.f))
                chosen = creature;
        }
        return chosen;
    }
    // Sets a creature of the kind down on open floor as the generator or a seed would (a flyer a little above).
    std::shared_ptr<Monster> setDown(const Kind& kind)
    {
        const std::optional<sf::Vector2f> spot = openFloor();
        if (!spot)
            return nullptr;
        const auto creature = std::dynamic_pointer_cast<Monster>(Entity::spawnEntity(kind.type, kind.parameters));
        if (!creature)
            return nullptr;
        const float bottom = spot->y - (kind.flies ? 24.f : 0.f);
        creature->x = spot->x - creature->width / 2.f;
        creature->y = bottom - creature->height;
        if (kind.type == EntityType::VINE) {
            creature->x = spot->x;
            creature->y = spot->y;
            creature->team = 1;
        }
        std::shared_ptr<Entity> entity = creature;
        level().addEntity(entity);
        run(2);
        // The one set down: of the kind's creatures (a plant's base, not its head), the nearest to the spot.
        std::shared_ptr<Monster> nearest;
        float best = 0.f;
        for (const std::shared_ptr<Monster>& other : creatures()) {
            if (other->type != kind.type)
                continue;
            if (const auto plant = std::dynamic_pointer_cast<ManEatingPlant>(other); plant && plant->isHead)
                continue;
            const float distance = std::hypot(other->getCenterX() - spot->x, other->y + other->height - spot->y);
            if (!nearest || distance < best) {
                nearest = other;
                best = distance;
            }
        }
        return nearest;
    }
    // The creature, or the other part of its plant, has the knight as its target.
    bool hunts(const Monster& creature) const
    {
        for (const std::shared_ptr<Monster>& other : creatures())
            if (other->type == creature.type && other->isTarget(knight())
                && std::hypot(other->getCenterX() - creature.getCenterX(), other->getCenterY() - creature.getCenterY())
                    < 120.f)
                return true;
        return false;
    }
    bool otherKindNear(EntityType type) const
    {
        for (const std::shared_ptr<Monster>& other : creatures())
            if (other->type != type
                && std::hypot(other->getCenterX() - knight()->getCenterX(), other->getCenterY() - knight()->getCenterY())
                    < 200.f)
                return true;
        return false;
    }
    // A plant of the floor that has swallowed the knight is killed by him from inside; it lets him go as it dies.
    void freeKnight()
    {
        const std::shared_ptr<ManEatingPlant> holder = ManEatingPlant::holderOf(*knight());
        if (!holder)
            return;
        DamageInfo hit(100000, static_cast<int>(DamageType::PHYSICAL), false, knight(), knight());
        holder->hurt(hit);
        run(2);
        EXPECT_TRUE(knight()->swallowedBy.expired()) << "the dying plant lets the knight go";
        EXPECT_FALSE(knight()->isGrabbed) << "and he is no longer held";
    }
    void healKnight()
    {
        knight()->maxHp = 100000.f;
        knight()->hp = knight()->maxHp;
    }

    // Stands the knight near the creature, lets it hunt and fight, kills it and pictures it alive and dead.
    Meeting meet(const Kind& kind, std::shared_ptr<Monster> creature)
    {
        Meeting meeting;
        meeting.met = true;
        healKnight();
        freeKnight();
        if (!standNear(*creature)) {
            // The floor's own creature keeps where no floor is near it (a ghost drifting through the rock): one is
            // set down on open floor instead.
            creature = setDown(kind);
            meeting.setDown = true;
            if (!creature || !standNear(*creature)) {
                ADD_FAILURE() << "no floor near the " << kind.name;
                return meeting;
            }
        }
        centreCamera();
        look(std::string("act-") + kind.name + "-alive", 4);
        // Up to six seconds for the creature to take the knight as its target and for a blow to land.
        for (int i = 0; i < 360 && !creature->dead && !(meeting.hunted && (meeting.hurtKnight || meeting.hurtInCrowd)); ++i) {
            const float before = knight()->hp;
            // A loss is the creature's own when no other kind is near and nothing (a poison) is wearing the
            // knight down.
            const bool alone = knight()->statusEffects.empty() && !otherKindNear(kind.type);
            run(1);
            // A plant of the floor that swallows him while he meets another kind lets him go as it dies: a swallowed
            // knight is no one's target.
            if (kind.type != EntityType::MANEATING_PLANT && knight()->swallowedBy.lock())
                freeKnight();
            meeting.hunted = meeting.hunted || hunts(*creature);
            if (knight()->hp < before)
                (alone ? meeting.hurtKnight : meeting.hurtInCrowd) = true;
            // The knight keeps to the creature (a hunter that lost it, a flyer that drifted off). A flyer of the
            // floor that stays out of his reach (a wisp resting in the rock above) is met again set down on open
            // floor.
            if (i == 239 && !meeting.hunted && kind.flies && !meeting.setDown) {
                if (const std::shared_ptr<Monster> other = setDown(kind); other && standNear(*other)) {
                    creature = other;
                    meeting.setDown = true;
                    centreCamera();
                }
            } else if (i % 120 == 119 && !meeting.hunted) {
                standNear(*creature);
            }
        }
        if (creature->dead) {
            // It spent itself on the knight (a wanderer wisp dissipates after its touch): it came for him.
            meeting.died = true;
            meeting.hunted = meeting.hunted || meeting.hurtKnight || meeting.hurtInCrowd;
        } else if (kind.byKeys) {
            for (int swing = 0; swing < 90 && !creature->dead; ++swing) {
                // Within the sword's reach beside it on its own footing: not under it (a golem that lands on the
                // knight stands on his head, over his swings) nor on another ledge.
                const float apart = std::abs(creature->getCenterX() - knight()->getCenterX());
                const float feet = std::abs(creature->y + creature->height - knight()->y - knight()->height);
                if ((apart < 8.f || apart > 28.f || feet > 4.f) && !standBeside(*creature, 18.f)
                    && !meeting.setDown) {
                    // No floor beside it where it stands (down a pit one tile wide): one of its kind is met again
                    // set down on open floor, as a creature the knight cannot reach is.
                    if (const std::shared_ptr<Monster> other = setDown(kind); other && standNear(*other)) {
                        creature = other;
                        meeting.setDown = true;
                        centreCamera();
                        run(30);
                    }
                }
                press(creature->getCenterX() < knight()->getCenterX() ? KEY_LEFT : KEY_RIGHT, 1);
                press(KEY_MELEE, 2);
                run(16);
            }
            EXPECT_TRUE(creature->dead) << "the knight's sword killed the " << kind.name;
        } else {
            for (int blow = 0, waited = 0; blow < 6 && !creature->dead;) {
                // From behind it where there is floor to stand on: no shield turns the blow there (the demon
                // armour blocks what comes from ahead, except while it stabs). An armour that lived through a blow
                // with no floor behind it (its back to a wall) is struck from before it while it stabs: the knight
                // stands close before it and waits up to ten seconds for the stab.
                const float behind = creature->getCenterX() + (creature->facingLeft ? 24.f : -24.f);
                const bool fromBehind = standable(tileOf(behind), tileOf(creature->y + creature->height - 1.f));
                const auto armour = std::dynamic_pointer_cast<DemonArmor>(creature);
                if (!fromBehind && blow > 0 && armour && !armour->stabbing() && waited < 600) {
                    if (waited % 60 == 0)
                        standBeside(*creature, 16.f);
                    run(1);
                    ++waited;
                    continue;
                }
                if (fromBehind)
                    standAt(behind, creature->y + creature->height);
                DamageInfo hit(100000, static_cast<int>(DamageType::PHYSICAL), false, knight(), knight());
                creature->hurt(hit);
                run(2);
                ++blow;
            }
        }
        meeting.died = creature->dead;
        centreCamera();
        look(std::string("act-") + kind.name + "-dead", 6);
        return meeting;
    }

    // Each creature met took the knight as its target and died; one line each for the log. The number of kinds that
    // hurt him.
    static int expectEachHuntedAndDied(const std::map<std::string, Meeting>& meetings)
    {
        int hurtBy = 0;
        for (const auto& [name, meeting] : meetings) {
            SCOPED_TRACE(name);
            EXPECT_TRUE(meeting.hunted) << "it takes the knight as its target";
            EXPECT_TRUE(meeting.died) << "it dies";
            hurtBy += meeting.hurtKnight || meeting.hurtInCrowd ? 1 : 0;
            std::printf("%-8s on the floor: %-3s hunts: %-3s hurt the knight: %-9s dies: %s\n", name.c_str(),
                meeting.setDown ? "no" : "yes", meeting.hunted ? "yes" : "no",
                meeting.hurtKnight        ? "yes"
                    : meeting.hurtInCrowd ? "in a crowd"
                                          : "no",
                meeting.died ? "yes" : "no");
        }
        return hurtBy;
    }

    // The floor after the given number of floors, or the branch below it, and each kind met there.
    std::map<std::string, Meeting> meetAct(int floorsBefore, const std::vector<Kind>& kinds, bool branch = false)
    {
        enterActFloor(floorsBefore, branch);
        std::map<std::string, Meeting> meetings;
        for (const Kind& kind : kinds) {
            std::shared_ptr<Monster> creature = pick(kind.type);
            const bool setDownHere = !creature;
            if (!creature)
                creature = setDown(kind);
            if (!creature) {
                ADD_FAILURE() << "no " << kind.name << " after " << floorsBefore << " floors" << " and no room to set one";
                continue;
            }
            Meeting meeting = meet(kind, creature);
            meeting.setDown = meeting.setDown || setDownHere;
            meetings[kind.name] = meeting;
        }
        return meetings;
    }
};

TEST_F(ActCreaturesKeysWindowTest, EachCreatureOfTheSecondAndThirdActsHuntsFightsAndDies)
{
    newKnightRun();
    run(30);
    ASSERT_NE(knight(), nullptr);

    // The second floor of each act: it holds the act's walkers and also its flyers.
    std::map<std::string, Meeting> meetings = meetAct(4, SECOND_ACT);
    meetings.merge(meetAct(7, THIRD_ACT));

    const int hurtBy = expectEachHuntedAndDied(meetings);
    EXPECT_EQ(meetings.size(), SECOND_ACT.size() + THIRD_ACT.size());
    EXPECT_GE(hurtBy, 1) << "the creatures fight: at least one hurt the knight";
}

TEST_F(ActCreaturesKeysWindowTest, EachCreatureOfTheIslandsHuntsFightsAndDies)
{
    // The island floor is drawn from the generator's first seed, however much the floors before it drew.
    seedRandom(5489u);
    newKnightRun();
    run(30);
    ASSERT_NE(knight(), nullptr);

    const std::map<std::string, Meeting> meetings = meetAct(9, ISLANDS);
    EXPECT_GE(expectEachHuntedAndDied(meetings), 1) << "the creatures fight: at least one hurt the knight";
    EXPECT_EQ(meetings.size(), ISLANDS.size());
}

TEST_F(ActCreaturesKeysWindowTest, EachCreatureOfTheBranchesHuntsFightsAndDies)
{
    newKnightRun();
    run(30);
    ASSERT_NE(knight(), nullptr);

    std::map<std::string, Meeting> meetings = meetAct(1, RUINS, true);
    meetings.merge(meetAct(4, FOREST, true));
    meetings.merge(meetAct(7, TOWER, true));
    meetings.merge(meetAct(10, FACTORY, true));
    EXPECT_EQ(meetings.size(), RUINS.size() + FOREST.size() + TOWER.size() + FACTORY.size());
    EXPECT_GE(expectEachHuntedAndDied(meetings), 1) << "the creatures fight: at least one hurt the knight";
}

} // namespace
