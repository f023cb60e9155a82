// What the interact and skill buttons do with spells, as the local game drives them: each step the engine's input
// pass reads controller slot 0, then the entity pass steps every entity and reports the contacts. A mage with the
// Enchant tree turns a fully charged spell into an enchantment (interact) or stores it in a mana orb (down and
// interact) and casts it from the orb later (down and skill); a wildling's roar pushes a goblin away; a mage walks
// into the entrance of his portal and comes out at the portal when he presses interact.

#include "player/PlayerTestSupport.h"

#include "character/Affinity.h"
#include "combat/AttackScriptDatabase.h"
#include "combat/ManaOrb.h"
#include "combat/Projectile.h"
#include "combat/Skill.h"
#include "combat/SpellEntity.h"
#include "combat/Weapon.h"
#include "entity/StatusEffect.h"
#include "game/GameEngine.h"
#include "input/Input.h"
#include "input/InputBind.h"
#include "items/Item.h"
#include "player/PlayerSetup.h"
#include "progression/Stats.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t SPELL_BOOK = 216;

// A player made as a new character is made; only drawing is left out.
struct DrawlessPlayer : Player {
    using Player::Player;
    void draw(sf::RenderTarget&) override { }
};

// A floor 40 tiles wide with the ground at y = 112.
const std::vector<std::string> HALL = {
    "########################################",
    "#......................................#",
    "#......................................#",
    "#......................................#",
    "#......................................#",
    "#......................................#",
    "#......................................#",
    "########################################",
};
constexpr float GROUND = 112.f;

class PlayerSpellcraftTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        Stats::reset();
        Stats::buildUnlockTable();
        Skill::initSkillStringIdentifiers();
        AttackScriptDatabase::clear();
        std::filesystem::copy_file(std::filesystem::path(TARNVEL_RUN_DIR) / "attacks.json", folder / "attacks.json");
        AttackScriptDatabase::loadScripts();
        engine = std::make_unique<GameEngine>();
        engine->players.assign(4, nullptr);
        engine->runStarting = false;
        engine->attachPlayerMenu(0);
        world = std::make_unique<PlayerWorld>(HALL);
    }
    void TearDown() override
    {
        world.reset();
        engine.reset();
        AttackScriptDatabase::clear();
        Stats::reset();
        TempFolderTest::TearDown();
    }

    // A new character of the class standing in the hall, seated in slot 0, with its controls free.
    Player& seat(PlayerClass playerClass, float centreX)
    {
        std::shared_ptr<Player> made
            = createPlayer<DrawlessPlayer>(world->level.get(), centreX, 0.f, playerClass, 0, 0);
        made->x = centreX - made->width / 2.f;
        made->y = GROUND - made->height;
        engine->players[0] = made;
        step({});
        stepUntil(
            {}, [&] { return made->onGround && !made->controlsLocked && !made->spawnLock; }, 200);
        return *made;
    }
    // Raises the player's tree of the type by one level, as the character menu does.
    static void learnTree(Player& player, std::int32_t type)
    {
        for (const std::unique_ptr<Affinity>& tree : player.affinities)
            if (tree && tree->type == type) {
                player.levelUpAffinity(*tree);
                return;
            }
        FAIL() << "the class has no tree of type " << type;
    }
    // Reads a spell book of the skill, as using one from the inventory does; the skill is selected.
    void readBook(Player& player, SkillType skill)
    {
        auto book = std::make_shared<Item>(world->level.get(), player.x, player.y, SPELL_BOOK, 1);
        ASSERT_TRUE(book->setSkill(skill));
        ASSERT_TRUE(book->readSpellBook(player));
        ASSERT_NE(player.getCurrentSkill(), nullptr);
        ASSERT_EQ(player.getCurrentSkill()->type, skill);
    }

    // One step of the game with these actions down on slot 0.
    void step(std::initializer_list<int> down)
    {
        InputController& c = input.controllers[0];
        c.enabled = true;
        c.previousActions = c.currentActions;
        c.currentActions.reset();
        for (int action : down)
            c.currentActions.set(static_cast<std::size_t>(action));
        engine->handlePlayerInput(input, 0, 0);
        world->play(1);
    }
    template <class Condition> int stepUntil(std::initializer_list<int> down, Condition done, int limit = 400)
    {
        int steps = 0;
        while (!done() && steps < limit) {
            step(down);
            ++steps;
        }
        return steps;
    }
    // The skill button held until the cast is fully concentrated (at most 200 steps).
    bool chargeFully(Player& player)
    {
        stepUntil(
            { ACTION_SKILL }, [&] { return player.isCasting && player.castPercent() >= 1.f; }, 200);
        return player.isCasting && player.castPercent() >= 1.f;
    }
    template <class E> std::vector<std::shared_ptr<E>> all(EntityType type) const
    {
        std::vector<std::shared_ptr<E>> found;
        for (const std::shared_ptr<Entity>& entity : world->entities)
            if (entity && entity->type == type && !entity->dead)
                if (auto e = std::dynamic_pointer_cast<E>(entity))
                    found.push_back(e);
        return found;
    }
    std::vector<std::shared_ptr<SpellEntity>> spells(int kind) const
    {
        std::vector<std::shared_ptr<SpellEntity>> found;
        for (const auto& spell : all<SpellEntity>(EntityType::SPELL))
            if (spell->spellType == kind)
                found.push_back(spell);
        return found;
    }
    // A goblin made through the kind table, standing on the ground with its centre at x.
    std::shared_ptr<Unit> goblinAt(float centreX)
    {
        auto goblin = std::dynamic_pointer_cast<Unit>(Entity::spawnEntity(EntityType::GOBLIN, {}));
        EXPECT_TRUE(goblin) << "the kind table makes a goblin";
        if (!goblin)
            return nullptr;
        goblin->x = centreX - goblin->width / 2.f;
        goblin->y = GROUND - goblin->height;
        return world->add(goblin);
    }

    Input input;
    std::unique_ptr<GameEngine> engine;
    std::unique_ptr<PlayerWorld> world;
};

// Interact during a fully concentrated cast bestows the spell instead of casting it, for a player with the
// Enchant tree; otherwise the press leaves the cast alone.
TEST_F(PlayerSpellcraftTest, InteractDuringAFullyConcentratedCastEnchantsAnEnchanter)
{
    struct Case {
        const char* what;
        bool enchanter;
        bool fullCharge;
        bool enchanted;
    };
    for (const Case& c : { Case { "an enchanter at full charge", true, true, true },
             Case { "an enchanter half-way", true, false, false },
             Case { "a mage without the tree", false, true, false } }) {
        SCOPED_TRACE(c.what);
        Player& mage = seat(CLASS_MAGE, 100.f);
        if (c.enchanter)
            learnTree(mage, AFFINITY_ENCHANT);
        readBook(mage, Skill::FIREBALL);
        const std::int32_t charges = mage.getCurrentSkill()->charges;
        if (c.fullCharge) {
            ASSERT_TRUE(chargeFully(mage));
        } else {
            stepUntil({ ACTION_SKILL }, [&] { return mage.isCasting && mage.castPercent() >= 0.4f; });
            ASSERT_LT(mage.castPercent(), 1.f);
        }
        step({ ACTION_SKILL, ACTION_INTERACT });
        EXPECT_EQ(mage.hasStatusEffect(STATUS_FIRE_ENCHANTED), c.enchanted);
        EXPECT_EQ(mage.isCasting, !c.enchanted) << "an enchantment ends the cast; otherwise it goes on";
        if (c.enchanted) {
            EXPECT_EQ(mage.getCurrentSkill()->charges, charges - 1) << "the enchantment spends a charge";
            EXPECT_GT(mage.getCurrentSkill()->cooldownLeft, 0);
            // Letting go of the button afterwards casts nothing.
            step({});
            step({});
            EXPECT_TRUE(all<Projectile>(EntityType::PROJECTILE).empty());
        }
        world = std::make_unique<PlayerWorld>(HALL);
    }
}

// The enchanted mage's next hit carries the fire: the goblin it strikes burns.
TEST_F(PlayerSpellcraftTest, TheEnchantedMagesNextHitSetsTheGoblinAlight)
{
    Player& mage = seat(CLASS_MAGE, 100.f);
    learnTree(mage, AFFINITY_ENCHANT);
    readBook(mage, Skill::FIREBALL);
    ASSERT_TRUE(chargeFully(mage));
    step({ ACTION_SKILL, ACTION_INTERACT });
    ASSERT_TRUE(mage.hasStatusEffect(STATUS_FIRE_ENCHANTED));
    stepUntil({}, [&] { return mage.castCooldown == 0; });

    // A goblin just ahead of the mage; the mage strikes it (a charged blow) until it burns.
    const std::shared_ptr<Unit> goblin = goblinAt(mage.getCenterX() + (mage.facingLeft ? -14.f : 14.f));
    ASSERT_TRUE(goblin);
    bool burnt = false;
    for (int blow = 0; blow < 6 && !burnt && !goblin->dead; ++blow) {
        for (int i = 0; i < 30 && !burnt; ++i) {
            step({ ACTION_MELEE });
            burnt = goblin->hasStatusEffect(STATUS_BURNING);
        }
        for (int i = 0; i < 40 && !burnt; ++i) {
            step({});
            burnt = goblin->hasStatusEffect(STATUS_BURNING);
        }
        mage.hp = mage.maxHp;
    }
    EXPECT_TRUE(burnt) << "the blows carried the enchantment's fire";
}

// Down with interact stores the charged spell in an orb that circles the mage; down with the skill button casts it
// from the orb at full strength, which breaks the orb and costs the skill nothing. Without an orb the same keys
// start an ordinary cast.
TEST_F(PlayerSpellcraftTest, ASpellStoredInAnOrbIsCastFromItWithDownAndSkill)
{
    Player& mage = seat(CLASS_MAGE, 100.f);
    learnTree(mage, AFFINITY_ENCHANT);
    readBook(mage, Skill::FIREBALL);
    Skill& fireball = *mage.getCurrentSkill();

    ASSERT_TRUE(chargeFully(mage));
    const std::int32_t charges = fireball.charges;
    step({ ACTION_DOWN, ACTION_SKILL, ACTION_INTERACT });
    EXPECT_FALSE(mage.isCasting);
    EXPECT_FALSE(mage.hasStatusEffect(STATUS_FIRE_ENCHANTED)) << "stored, not bestowed";
    ASSERT_EQ(mage.manaOrbs.size(), 1u);
    const std::vector<std::shared_ptr<ManaOrb>> orbs = all<ManaOrb>(EntityType::MANA_ORB);
    ASSERT_EQ(orbs.size(), 1u) << "the orb is in the level";
    EXPECT_EQ(orbs[0]->kind, 0) << "a fire orb";
    EXPECT_EQ(fireball.charges, charges - 1);
    // The orb comes to circle over the mage.
    step({});
    step({});
    stepUntil({}, [&] { return std::abs(orbs[0]->getCenterX() - mage.getCenterX()) < 24.f; });
    EXPECT_LT(std::abs(orbs[0]->getCenterX() - mage.getCenterX()), 24.f);

    step({ ACTION_DOWN, ACTION_SKILL });
    EXPECT_TRUE(mage.manaOrbs.empty());
    EXPECT_TRUE(orbs[0]->dead) << "the orb breaks";
    EXPECT_FALSE(mage.isCasting) << "cast at once, without a charge";
    std::vector<std::shared_ptr<Projectile>> shots = all<Projectile>(EntityType::PROJECTILE);
    // (A fireball sheds embers as it flies.)
    std::erase_if(shots, [](const auto& shot) { return shot->projectileType != Projectile::FIREBALL; });
    EXPECT_EQ(shots.size(), 1u) << "the stored fireball flies";
    EXPECT_EQ(fireball.charges, charges - 1) << "the orb paid for the cast";
    EXPECT_EQ(fireball.cooldownLeft, 0) << "and it started no cool-down";

    // No orb left: down with the skill button charges an ordinary cast.
    step({});
    stepUntil({}, [&] { return mage.castCooldown <= 0; });
    step({ ACTION_DOWN, ACTION_SKILL });
    EXPECT_TRUE(mage.isCasting);
}

// Up with interact: the wildling's roar sends a push wave from its centre that throws the goblin beside it away,
// once per cool-down.
TEST_F(PlayerSpellcraftTest, TheRoarPushesAGoblinAway)
{
    Player& wildling = seat(CLASS_WILDLING, 100.f);
    learnTree(wildling, AFFINITY_ANIMAL);
    ASSERT_TRUE(wildling.perks.roarEnabled);
    const std::shared_ptr<Unit> goblin = goblinAt(wildling.getCenterX() + 20.f);
    ASSERT_TRUE(goblin);

    step({ ACTION_UP });
    const float goblinX = goblin->x;
    step({ ACTION_UP, ACTION_INTERACT });
    ASSERT_EQ(spells(SpellEntity::PUSH).size(), 1u) << "the roar's push";
    const std::shared_ptr<SpellEntity> push = spells(SpellEntity::PUSH)[0];
    EXPECT_NEAR(push->getCenterX(), wildling.getCenterX(), 1.f);
    EXPECT_NEAR(push->getCenterY(), wildling.getCenterY(), 1.f);
    EXPECT_EQ(push->team, wildling.team);
    stepUntil(
        {}, [&] { return push->dead; }, 30);
    EXPECT_GT(goblin->x, goblinX + 8.f) << "the goblin was thrown away from the wildling";

    // A second roar waits for the cool-down.
    step({ ACTION_UP });
    step({ ACTION_UP, ACTION_INTERACT });
    EXPECT_TRUE(spells(SpellEntity::PUSH).empty());
}

// The entrance of a portal sends creatures by touch but a player only when he presses interact: the mage comes out
// where the portal was, and the two ends trade places.
TEST_F(PlayerSpellcraftTest, InteractInThePortalsEntranceTakesTheMageToThePortal)
{
    Player& mage = seat(CLASS_MAGE, 80.f);
    mage.addSkill(std::make_unique<Skill>(Skill::PORTAL), true);
    ASSERT_EQ(mage.getCurrentSkill()->type, Skill::PORTAL);
    step({ ACTION_SKILL });
    ASSERT_TRUE(mage.heldSpell) << "the first cast opens the portal";
    const sf::Vector2f portalAt = mage.heldSpell->getCenter();

    // Walk on, and open the entrance.
    stepUntil({ ACTION_RIGHT }, [&] { return mage.getCenterX() > 300.f; });
    stepUntil({}, [&] { return std::abs(mage.vx) < 0.05f && mage.castCooldown == 0; });
    stepUntil(
        { ACTION_SKILL }, [&] { return mage.heldSpell2 != nullptr; }, 200);
    step({});
    ASSERT_TRUE(mage.heldSpell2) << "the second cast opens the entrance";
    const std::shared_ptr<SpellEntity> entrance = mage.heldSpell2;
    const sf::Vector2f entranceAt = entrance->getCenter();

    // Into the entrance: standing in it sends him nowhere.
    const bool right = entranceAt.x > mage.getCenterX();
    stepUntil({ right ? ACTION_RIGHT : ACTION_LEFT }, [&] { return std::abs(mage.getCenterX() - entranceAt.x) < 4.f; });
    stepUntil({}, [&] { return std::abs(mage.vx) < 0.05f; });
    ASSERT_EQ(mage.touchingPortal, entrance);
    EXPECT_GT(std::abs(mage.getCenterX() - portalAt.x), 100.f) << "touching the entrance does not send the mage";

    step({ ACTION_INTERACT });
    EXPECT_NEAR(mage.getCenterX(), portalAt.x, 2.f) << "he comes out at the portal";
    EXPECT_NEAR(entrance->getCenterX(), portalAt.x, 1.f) << "the entrance moved to where the portal was";
    EXPECT_NEAR(mage.heldSpell->getCenterX(), entranceAt.x, 1.f) << "and the portal to where the entrance was";
    // A press at once does not send him back: the entrance holds its caster for a while.
    const float arrived = mage.getCenterX();
    step({});
    step({ ACTION_INTERACT });
    EXPECT_NEAR(mage.getCenterX(), arrived, 2.f);
}

} // namespace
