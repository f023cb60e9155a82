// A mage and a wildling on the first floor through the real Client, by keys: the mage (default keyboard layout)
// picks up a book of Fireball and reads it, learns the Enchant tree, charges the spell and presses interact to
// enchant himself, and his next hit sets a goblin alight; he charges it again and stores it in a mana orb with down
// and interact, and casts it from the orb with down and the skill key; he opens a portal and its entrance, walks
// into the entrance and comes out at the portal with interact. The wildling (home-row layout) learns Lion's Roar
// and roars with up and interact at a goblin, which is thrown away. With TARNVEL_SCREENSHOTS set the pictures are
// saved there.
#include "support/CreatureKeysFixture.h"

#include "character/Affinity.h"
#include "combat/ManaOrb.h"
#include "combat/Projectile.h"
#include "combat/Skill.h"
#include "combat/SpellEntity.h"
#include "entity/DamageInfo.h"
#include "entity/StatusEffect.h"
#include "game/GameEngine.h"
#include "input/InputBind.h"
#include "items/Item.h"
#include "player/Player.h"
#include "player/PlayerClass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t SPELL_BOOK = 216;

class SpellcraftKeysWindowTest : public CreatureKeysFixture {
protected:
    std::shared_ptr<Player> mage() const { return knight(); }
    std::shared_ptr<Player> wildling() const { return client->gameEngine->players[1]; }
    int key(std::size_t slot, int action) const
    {
        return input.controllers[slot].keyboardBinds[static_cast<std::size_t>(action)].key;
    }
    void down(int k) { keys.set(static_cast<std::size_t>(k)); }
    void up(int k) { keys.reset(static_cast<std::size_t>(k)); }
    void heal()
    {
        for (const std::shared_ptr<Player>& p : { mage(), wildling() }) {
            p->maxHp = 100000.f;
            p->hp = p->maxHp;
        }
    }
    template <class Condition> bool runUntil(int limit, Condition done)
    {
        for (int i = 0; i < limit && !done(); ++i) {
            heal();
            run(1);
        }
        return done();
    }
    static void learnTree(Player& player, std::int32_t type)
    {
        for (const std::unique_ptr<Affinity>& tree : player.affinities)
            if (tree && tree->type == type) {
                player.levelUpAffinity(*tree);
                return;
            }
        FAIL() << "the class has no tree of type " << type;
    }
    // The left end of a stretch of open floor `columns` tiles long (the feet's row), nearest the mage.
    std::optional<sf::Vector2f> flatStretch(int columns) const
    {
        const int column = tileOf(mage()->getCenterX());
        const int row = tileOf(mage()->y + mage()->height - 1.f);
        std::optional<sf::Vector2f> best;
        int bestDistance = 1 << 30;
        for (int r = 1; r < level().height - 1; ++r)
            for (int c = 1; c + columns < level().width; ++c) {
                bool open = true;
                for (int k = 0; k < columns && open; ++k)
                    open = standable(c + k, r);
                const int distance = std::abs(c - column) + std::abs(r - row);
                if (open && distance < bestDistance) {
                    bestDistance = distance;
                    best = sf::Vector2f(static_cast<float>(c) * TILE, static_cast<float>(r + 1) * TILE);
                }
            }
        return best;
    }
    // The mage's skill key held until the cast is fully concentrated.
    bool chargeFully()
    {
        down(key(0, ACTION_SKILL));
        const bool full = runUntil(300, [&] { return mage()->isCasting && mage()->castPercent() >= 1.f; });
        return full;
    }
    // The mage's spell ready again (its cool-downs run out).
    bool spellReady()
    {
        return runUntil(600, [&] {
            const Skill* skill = mage()->getCurrentSkill();
            return skill != nullptr && skill->cooldownLeft == 0 && mage()->castCooldown == 0;
        });
    }
    std::shared_ptr<Monster> goblinBeside(const Player& player, float gap)
    {
        const std::optional<float> spot = spotBeside(player, gap);
        if (!spot)
            return nullptr;
        const auto goblin = std::dynamic_pointer_cast<Monster>(Entity::spawnEntity(EntityType::GOBLIN, {}));
        if (!goblin)
            return nullptr;
        goblin->x = *spot - goblin->width / 2.f;
        goblin->y = player.y + player.height - goblin->height;
        std::shared_ptr<Entity> entity = goblin;
        level().addEntity(entity);
        return goblin;
    }
    template <class E> std::vector<std::shared_ptr<E>> all(EntityType type) const
    {
        std::vector<std::shared_ptr<E>> found;
        for (const std::shared_ptr<Entity>& entity : *level().getEntities())
            if (entity && entity->type == type && !entity->dead)
                if (auto e = std::dynamic_pointer_cast<E>(entity))
                    found.push_back(e);
        return found;
    }
    int fireballs() const
    {
        int n = 0;
        for (const auto& shot : all<Projectile>(EntityType::PROJECTILE))
            n += shot->projectileType == Projectile::FIREBALL ? 1 : 0;
        return n;
    }
    void lookAt(const Player& player, const std::string& name)
    {
        client->cameraCenter = player.getCenter();
        look(name, 1);
    }
};

TEST_F(SpellcraftKeysWindowTest, EnchantingManaOrbsThePortalAndTheRoarByKeys)
{
    Stats::setInteger("started_tutorial", 1);
    useKeyboards({ "Default Keyboard", "Keyboard Home-Row" });
    client->newGame({ CLASS_MAGE, CLASS_WILDLING, 7, 7 }, { 0, 1, 0, 0 });
    client->titleScreenOpen = false;
    for (const int action : { ACTION_UP, ACTION_INTERACT })
        ASSERT_NE(key(0, action), key(1, action)) << "the two layouts share no key the test uses";
    run(30);
    ASSERT_NE(mage(), nullptr);
    ASSERT_NE(wildling(), nullptr);
    enterFloorPastEntrance(1, false);
    run(60);
    heal();

    // A stretch of open floor for the mage's spells.
    const std::optional<sf::Vector2f> stretch = flatStretch(6);
    ASSERT_TRUE(stretch.has_value()) << "no open floor six tiles long on the floor";
    standAt(stretch->x + 12.f, stretch->y);
    runUntil(60, [&] { return mage()->onGround; });

    // A book of Fireball at the mage's feet: down picks it up, and it is read from the inventory.
    auto book = std::make_shared<Item>(&level(), mage()->getCenterX() - 4.f, mage()->y, SPELL_BOOK, 1);
    ASSERT_TRUE(book->setSkill(Skill::FIREBALL));
    std::shared_ptr<Entity> bookEntity = book;
    level().addEntity(bookEntity);
    run(20);
    down(key(0, ACTION_DOWN));
    runUntil(120, [&] { return mage()->inventory.hasItem(book); });
    up(key(0, ACTION_DOWN));
    ASSERT_TRUE(mage()->inventory.hasItem(book)) << "the mage picked up the book";
    const auto [column, row] = mage()->inventory.findItemLocation(book);
    mage()->inventory.useItemAt(column, row, false, false);
    ASSERT_NE(mage()->getCurrentSkill(), nullptr);
    ASSERT_EQ(mage()->getCurrentSkill()->type, Skill::FIREBALL) << "the book taught Fireball";
    learnTree(*mage(), AFFINITY_ENCHANT);
    ASSERT_GT(mage()->perks.enchantLevel, 0);
    run(2);

    // Enchanting: the spell charged in full, interact bestows it on the mage.
    ASSERT_TRUE(chargeFully()) << "the fireball charged";
    lookAt(*mage(), "spellcraft-charged");
    down(key(0, ACTION_INTERACT));
    run(1);
    up(key(0, ACTION_INTERACT));
    up(key(0, ACTION_SKILL));
    run(2);
    EXPECT_TRUE(mage()->hasStatusEffect(STATUS_FIRE_ENCHANTED)) << "the mage is enchanted with fire";
    EXPECT_EQ(fireballs(), 0) << "the spell was bestowed, not cast";
    lookAt(*mage(), "spellcraft-enchanted");

    // The mage's blows now carry the fire: a goblin set down just ahead of him burns.
    runUntil(120, [&] { return mage()->castCooldown == 0; });
    const std::shared_ptr<Monster> target = goblinBeside(*mage(), 14.f);
    ASSERT_NE(target, nullptr) << "no floor beside the mage for a goblin";
    const int toward = key(0, target->getCenterX() < mage()->getCenterX() ? ACTION_LEFT : ACTION_RIGHT);
    press(toward, 1);
    bool burnt = false;
    for (int blow = 0; blow < 6 && !burnt && !target->dead; ++blow) {
        down(key(0, ACTION_MELEE));
        runUntil(30, [&] {
            burnt = burnt || target->hasStatusEffect(STATUS_BURNING);
            return burnt;
        });
        up(key(0, ACTION_MELEE));
        runUntil(40, [&] {
            burnt = burnt || target->hasStatusEffect(STATUS_BURNING);
            return burnt;
        });
    }
    EXPECT_TRUE(burnt) << "the enchanted blows set the goblin alight";
    lookAt(*mage(), "spellcraft-goblin-burns");
    if (!target->dead) {
        DamageInfo end(100000, static_cast<int>(DamageType::PURE), false, mage(), mage());
        target->hurt(end);
    }
    run(30);

    // A mana orb: charged again, down and interact store the fireball in an orb that circles the mage.
    standAt(stretch->x + 12.f, stretch->y);
    ASSERT_TRUE(spellReady());
    ASSERT_TRUE(chargeFully());
    down(key(0, ACTION_DOWN));
    down(key(0, ACTION_INTERACT));
    run(1);
    up(key(0, ACTION_INTERACT));
    up(key(0, ACTION_SKILL));
    up(key(0, ACTION_DOWN));
    ASSERT_EQ(mage()->manaOrbs.size(), 1u) << "the spell went into an orb";
    const std::shared_ptr<ManaOrb> orb = std::dynamic_pointer_cast<ManaOrb>(mage()->manaOrbs.front());
    ASSERT_NE(orb, nullptr);
    runUntil(240,
        [&] { return std::hypot(orb->getCenterX() - mage()->getCenterX(), orb->getCenterY() - mage()->y) < 24.f; });
    run(60);
    EXPECT_LT(std::hypot(orb->getCenterX() - mage()->getCenterX(), orb->getCenterY() - mage()->y), 24.f)
        << "the orb circles over the mage";
    lookAt(*mage(), "spellcraft-orb");

    // Down and the skill key cast the stored fireball from the orb, which breaks.
    const std::int32_t charges = mage()->getCurrentSkill()->charges;
    down(key(0, ACTION_DOWN));
    press(key(0, ACTION_SKILL), 1);
    up(key(0, ACTION_DOWN));
    EXPECT_TRUE(orb->dead) << "the orb broke";
    EXPECT_TRUE(mage()->manaOrbs.empty());
    EXPECT_EQ(fireballs(), 1) << "a fireball flies from the orb";
    EXPECT_EQ(mage()->getCurrentSkill()->charges, charges) << "the orb paid for it";
    run(4);
    lookAt(*mage(), "spellcraft-orb-cast");
    run(90);

    // The roar: the wildling, with Lion's Roar, roars with up and interact at a goblin just beside it.
    heal();
    learnTree(*wildling(), AFFINITY_ANIMAL);
    ASSERT_TRUE(wildling()->perks.roarEnabled);
    runUntil(60, [&] { return wildling()->onGround; });
    const std::shared_ptr<Monster> goblin = goblinBeside(*wildling(), 20.f);
    ASSERT_NE(goblin, nullptr) << "no floor beside the wildling for a goblin";
    const float side = goblin->getCenterX() < wildling()->getCenterX() ? -1.f : 1.f;
    const float before = goblin->getCenterX();
    down(key(1, ACTION_UP));
    press(key(1, ACTION_INTERACT), 1);
    up(key(1, ACTION_UP));
    bool pushed = false;
    for (const auto& spell : all<SpellEntity>(EntityType::SPELL))
        pushed = pushed || spell->spellType == SpellEntity::PUSH;
    EXPECT_TRUE(pushed) << "the roar sends a push wave";
    float farthest = 0.f;
    runUntil(20, [&] {
        farthest = std::max(farthest, side * (goblin->getCenterX() - before));
        return false;
    });
    EXPECT_GT(farthest, 8.f) << "the goblin was thrown away from the wildling";
    lookAt(*wildling(), "spellcraft-roar");
    if (!goblin->dead) {
        DamageInfo end(100000, static_cast<int>(DamageType::PURE), false, wildling(), wildling());
        goblin->hurt(end);
    }
    run(30);

    // The portal: opened where the mage stands, its entrance a few tiles on; interact in the entrance takes him
    // back to the portal.
    standAt(stretch->x + 12.f, stretch->y);
    mage()->addSkill(std::make_unique<Skill>(Skill::PORTAL), true);
    runUntil(60, [&] { return mage()->castCooldown == 0 && mage()->onGround; });
    press(key(0, ACTION_SKILL), 1);
    ASSERT_NE(mage()->heldSpell, nullptr) << "the portal opened";
    const sf::Vector2f portalAt = mage()->heldSpell->getCenter();
    down(key(0, ACTION_RIGHT));
    runUntil(300, [&] { return mage()->getCenterX() > portalAt.x + 36.f; });
    up(key(0, ACTION_RIGHT));
    runUntil(60, [&] { return std::abs(mage()->vx) < 0.05f && mage()->castCooldown == 0; });
    runUntil(120, [&] { return mage()->getCurrentSkill()->cooldownLeft == 0; });
    press(key(0, ACTION_SKILL), 1);
    ASSERT_NE(mage()->heldSpell2, nullptr) << "the entrance opened";
    const std::shared_ptr<SpellEntity> entrance = mage()->heldSpell2;
    const int toEntrance = key(0, entrance->getCenterX() < mage()->getCenterX() ? ACTION_LEFT : ACTION_RIGHT);
    down(toEntrance);
    runUntil(120, [&] { return mage()->touchingPortal == entrance; });
    up(toEntrance);
    runUntil(60, [&] { return std::abs(mage()->vx) < 0.05f; });
    ASSERT_EQ(mage()->touchingPortal, entrance) << "the mage stands in the entrance";
    EXPECT_GT(std::abs(mage()->getCenterX() - portalAt.x), 32.f) << "standing in it sends him nowhere";
    lookAt(*mage(), "spellcraft-entrance");
    press(key(0, ACTION_INTERACT), 1);
    EXPECT_NEAR(mage()->getCenterX(), portalAt.x, 4.f) << "he came out at the portal";
    lookAt(*mage(), "spellcraft-through-portal");
}

} // namespace
