// A knight through the real Client on the first floor, by keys on the default keyboard layout, with what changes
// how he moves: his footsteps sound and raise dust as he walks, and a ladder's rungs creak as he climbs it; boots of
// fire walking put on from the player menu leave flames behind him as he walks, and a goblin that stands in one catches
// fire; a scroll of jump read from the menu makes his next jump rise about three times as high as an ordinary one. With
// TARNVEL_SCREENSHOTS set the pictures are saved there.
#include "support/CreatureKeysFixture.h"

#include "combat/SpellEntity.h"
#include "entity/StatusEffect.h"
#include "game/GameEngine.h"
#include "game/PlayerMenus.h"
#include "items/Inventory.h"
#include "items/Item.h"
#include "items/ItemAttribute.h"
#include "level/Tile.h"
#include "player/Player.h"
#include "player/PlayerClass.h"
#include "resources/ResourceManager.h"
#include "resources/audio/ESound.h"
#include "resources/audio/ESoundBuffer.h"
#include "resources/gfx/Particle.h"
#include "resources/gfx/ParticleSystem.h"
#include "ui/PlayerMenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t PAGE_GREAVES = 171;
constexpr std::int32_t JUMP_SCROLL = 41;

class MovesKeysWindowTest : public CreatureKeysFixture {
protected:
    PlayerMenu& menu() const { return *client->gameEngine->playerMenus[0]; }

    // Open floor `span` tiles wide with `headroom` open rows above it: the left end's centre x and its floor y.
    std::optional<sf::Vector2f> openStretch(int span, int headroom) const
    {
        const int columns = level().getWidthInTiles();
        const int rows = level().getHeightInTiles();
        for (int row = headroom + 1; row < rows - 1; ++row)
            for (int column = 1; column + span < columns - 1; ++column) {
                bool open = true;
                for (int c = column; c < column + span && open; ++c) {
                    open = standable(c, row);
                    for (int r = row - headroom; r < row && open; ++r)
                        open = !level().isTileSolid(c, r);
                }
                if (open)
                    return sf::Vector2f((static_cast<float>(column) + 0.5f) * TILE, static_cast<float>(row + 1) * TILE);
            }
        return std::nullopt;
    }

    // A found item picked up as a pick-up puts it in the bag, then used from the player menu by keys: the menu key,
    // the arrows to its cell, the use key, the menu key again.
    bool pickUpAndUse(const std::shared_ptr<Item>& item, const std::string& name)
    {
        std::shared_ptr<Entity> entity = item;
        level().addEntity(entity);
        Inventory& bag = knight()->inventory;
        if (!bag.pickUp(item, true, false))
            return false;
        const auto [column, row] = bag.findItemLocation(item);
        if (column < 0)
            return false;
        press(keyOf(ACTION_PLAYER_MENU), 1);
        for (int i = 0; i < 60 && !isPlayerMenuOpen(menu()); ++i)
            run(1);
        run(20);
        for (int i = 0; i < 40 && (bag.selectedX != column || bag.selectedY != row); ++i) {
            if (bag.selectedX != column)
                press(keyOf(bag.selectedX < column ? ACTION_RIGHT : ACTION_LEFT), 1);
            else
                press(keyOf(bag.selectedY < row ? ACTION_DOWN : ACTION_UP), 1);
        }
        if (bag.selectedX != column || bag.selectedY != row)
            return false;
        step(1, name);
        press(keyOf(ACTION_MELEE), 1);
        press(keyOf(ACTION_PLAYER_MENU), 1);
        for (int i = 0; i < 60 && isPlayerMenuOpen(menu()); ++i)
            run(1);
        run(10);
        return !isPlayerMenuOpen(menu());
    }

    // The sounds met so far. Held weakly, a finished sound keeps its place in memory, so a new one is never taken
    // for it.
    using SoundsHeard = std::set<std::weak_ptr<ESound>, std::owner_less<std::weak_ptr<ESound>>>;
    // The knight's first walk of a floor, from where he stands: the footstep sounds that started on each step,
    // by name, and whether dust rose at his leading foot on the step of each.
    struct Footstep {
        std::string sound;
        bool dust;
    };
    std::vector<Footstep> walkRight(float distance, const std::string& name)
    {
        std::vector<Footstep> heard;
        SoundsHeard known;
        for (const std::shared_ptr<ESound>& sound : ResourceManager::getActiveSounds())
            known.insert(sound);
        const float startX = knight()->x;
        bool shot = false;
        keys.set(static_cast<std::size_t>(KEY_RIGHT));
        for (int i = 0; i < 300 && knight()->x < startX + distance; ++i) {
            run(1);
            for (const std::shared_ptr<ESound>& sound : ResourceManager::getActiveSounds()) {
                if (!known.insert(sound).second || sound->buffer == nullptr)
                    continue;
                const std::string& soundName = sound->buffer->name;
                if (soundName != "player/walk1.wav" && soundName != "player/walk2.wav")
                    continue;
                heard.push_back({ soundName, dustAt(knight()->x + knight()->width, knight()->y + knight()->height) });
                if (!shot && heard.size() >= 3) {
                    shot = true;
                    centreCamera();
                    look(name, 0);
                }
            }
        }
        keys.reset(static_cast<std::size_t>(KEY_RIGHT));
        run(20);
        return heard;
    }
    // The foot of a ladder at least three tiles high that the knight can stand at: its centre x and floor y.
    std::optional<sf::Vector2f> ladderFoot() const
    {
        const int columns = level().getWidthInTiles();
        const int rows = level().getHeightInTiles();
        for (int column = 1; column < columns - 1; ++column)
            for (int row = 4; row < rows - 1; ++row) {
                bool ladder = true;
                for (int r = row - 2; r <= row && ladder; ++r) {
                    const Tile* tile = level().getTile(column, r);
                    ladder = tile != nullptr && tile->type == Tile::LADDER;
                }
                if (ladder && level().isTileSolid(column, row + 1))
                    return sf::Vector2f((static_cast<float>(column) + 0.5f) * TILE, static_cast<float>(row + 1) * TILE);
            }
        return std::nullopt;
    }
    // Climbs by the up key for the steps: how many rung sounds started, and how far up he went.
    int climb(int steps, float& risen)
    {
        SoundsHeard known;
        for (const std::shared_ptr<ESound>& sound : ResourceManager::getActiveSounds())
            known.insert(sound);
        const float from = knight()->y;
        int rungs = 0;
        keys.set(static_cast<std::size_t>(keyOf(ACTION_UP)));
        for (int i = 0; i < steps; ++i) {
            run(1);
            for (const std::shared_ptr<ESound>& sound : ResourceManager::getActiveSounds())
                if (known.insert(sound).second && sound->buffer != nullptr
                    && sound->buffer->name == "player/climb_ladder1.wav")
                    ++rungs;
        }
        keys.reset(static_cast<std::size_t>(keyOf(ACTION_UP)));
        risen = from - knight()->y;
        return rungs;
    }
    // A fresh dust particle (kind 3) within 3 pixels of the point.
    bool dustAt(float px, float py) const
    {
        const ParticleSystem& pool = *level().getParticleSystem();
        for (std::uint32_t i = 0; i < pool.getCapacity(); ++i) {
            const Particle& particle = pool.getParticle(i);
            if (particle.allocated && particle.kind == 3 && particle.life >= 8 && std::fabs(particle.x - px) <= 3.f
                && std::fabs(particle.y - py) <= 3.f)
                return true;
        }
        return false;
    }

    std::vector<std::shared_ptr<SpellEntity>> flames() const
    {
        std::vector<std::shared_ptr<SpellEntity>> found;
        for (const std::shared_ptr<Entity>& entity : *level().getEntities())
            if (auto spell = std::dynamic_pointer_cast<SpellEntity>(entity); spell && !spell->dead
                && spell->spellType == SpellEntity::FIRE_WALK && spell->caster == knight())
                found.push_back(spell);
        return found;
    }

    // A jump with the key held until the knight is back on his feet: how high he rose, and (in takeOff) the speed he
    // left the ground with, which a low ceiling does not cut short.
    float jumpHeight(const std::string& name, float& takeOff)
    {
        const float from = knight()->y;
        float top = from;
        takeOff = 0.f;
        keys.set(static_cast<std::size_t>(keyOf(ACTION_JUMP)));
        bool left = false;
        bool shot = false;
        for (int i = 0; i < 300 && !(left && knight()->onGround); ++i) {
            run(1);
            left = left || !knight()->onGround;
            top = std::min(top, knight()->y);
            takeOff = std::max(takeOff, -knight()->vy);
            if (left && !shot && knight()->vy >= 0.f) {
                // The top of the jump.
                shot = true;
                centreCamera();
                look(name, 0);
            }
        }
        keys.reset(static_cast<std::size_t>(keyOf(ACTION_JUMP)));
        run(5);
        return from - top;
    }
};

TEST_F(MovesKeysWindowTest, FireWalkBootsAndTheJumpScrollByKeys)
{
    newKnightRun();
    run(30);
    ASSERT_NE(knight(), nullptr);
    enterFloor(1, false);
    ASSERT_TRUE(arrived(900)) << "the knight stands on the first floor";
    knight()->maxHp = knight()->hp = 100000.f;

    // Open floor for a walk of a few tiles, with room for a high jump at its end.
    std::optional<sf::Vector2f> stretch;
    int span = 12;
    int headroom = 8;
    for (; headroom >= 5 && !stretch; --headroom)
        for (span = 12; span >= 6 && !stretch; --span)
            stretch = openStretch(span, headroom);
    ASSERT_TRUE(stretch.has_value()) << "no open stretch of floor on this floor";
    const float walk = static_cast<float>(span - 2) * TILE;
    standAt(stretch->x, stretch->y);
    run(20);
    ASSERT_TRUE(knight()->onGround);

    // His own feet first: every step of the walk sounds, left and right in turn, with a puff of dust at the
    // leading foot.
    const std::vector<Footstep> footsteps = walkRight(walk, "moves-footsteps");
    ASSERT_GE(footsteps.size(), 2u) << "footsteps along a walk of " << walk << " pixels";
    for (std::size_t i = 0; i < footsteps.size(); ++i) {
        EXPECT_TRUE(footsteps[i].dust) << "dust at footstep " << i;
        if (i > 0)
            EXPECT_NE(footsteps[i].sound, footsteps[i - 1].sound) << "the feet take turns at footstep " << i;
    }
    standAt(stretch->x, stretch->y);
    run(20);
    ASSERT_TRUE(knight()->onGround);

    // Up a ladder the rungs creak as he climbs.
    if (const std::optional<sf::Vector2f> foot = ladderFoot()) {
        standAt(foot->x, foot->y);
        run(10);
        float risen = 0.f;
        const int rungs = climb(40, risen);
        EXPECT_GT(risen, 16.f) << "the knight climbed";
        EXPECT_GE(rungs, 2) << "the rungs sound as he climbs " << risen << " pixels";
        centreCamera();
        look("moves-ladder", 0);
        standAt(stretch->x, stretch->y);
        run(30);
        ASSERT_TRUE(knight()->onGround);
    } else {
        ADD_FAILURE() << "no ladder on this floor to climb";
    }

    // Boots that rolled the fire walk, found and put on from the menu.
    auto boots = std::make_shared<Item>(&level(), knight()->x, knight()->y, PAGE_GREAVES, 1);
    boots->addAttribute(ItemAttribute::make(1.f, ATTRIBUTE_FIRE_WALK));
    ASSERT_TRUE(pickUpAndUse(boots, "moves-boots-menu"));
    ASSERT_TRUE(knight()->inventory.isEquipped(boots)) << "the use key put the boots on";
    EXPECT_EQ(knight()->fireWalkCount, 1);

    // A walk to the right leaves a trail of flames at his feet.
    EXPECT_TRUE(flames().empty());
    const float startX = knight()->x;
    keys.set(static_cast<std::size_t>(KEY_RIGHT));
    run(1);
    for (int i = 0; i < 200 && knight()->x < startX + walk; ++i)
        run(1);
    keys.reset(static_cast<std::size_t>(KEY_RIGHT));
    const std::vector<std::shared_ptr<SpellEntity>> trail = flames();
    ASSERT_GE(trail.size(), 3u) << "flames along a walk of " << walk << " pixels";
    for (const std::shared_ptr<SpellEntity>& flame : trail) {
        EXPECT_GE(flame->x, startX - 8.f);
        EXPECT_LE(flame->x, knight()->x + knight()->width);
        EXPECT_NEAR(flame->y + 2.f, stretch->y, 1.f) << "on the floor under his feet";
    }
    centreCamera();
    look("moves-fire-walk", 2);

    // A goblin of the kind table standing in the newest flame catches fire.
    std::shared_ptr<Entity> made = Entity::spawnEntity(EntityType::GOBLIN, {});
    ASSERT_NE(made, nullptr);
    const std::shared_ptr<SpellEntity> newest = trail.back();
    made->x = newest->getCenterX() - made->width / 2.f;
    made->y = stretch->y - made->height;
    level().addEntity(made);
    const auto goblin = std::dynamic_pointer_cast<Unit>(made);
    ASSERT_NE(goblin, nullptr);
    bool burnt = false;
    for (int i = 0; i < 10 && !burnt; ++i) {
        run(1);
        burnt = goblin->hasStatusEffect(STATUS_BURNING);
    }
    EXPECT_TRUE(burnt) << "the goblin in the flame burns";
    look("moves-goblin-burns", 0);
    // The knight puts the goblin down with his sword before he tries his jumps.
    for (int i = 0; i < 60 && !goblin->dead; ++i) {
        const int toward = goblin->getCenterX() < knight()->getCenterX() ? KEY_LEFT : KEY_RIGHT;
        if (std::fabs(goblin->getCenterX() - knight()->getCenterX()) > 24.f)
            press(toward, 4);
        else if ((goblin->getCenterX() < knight()->getCenterX()) != knight()->facingLeft)
            press(toward, 1);
        press(KEY_MELEE, 1);
        run(12);
    }
    EXPECT_TRUE(goblin->dead) << "the goblin fell to the knight's sword";

    // An ordinary jump, then the scroll, then the high jump.
    run(30);
    knight()->maxHp = knight()->hp = 100000.f;
    ASSERT_TRUE(knight()->onGround);
    float ordinarySpeed = 0.f;
    const float ordinary = jumpHeight("moves-ordinary-jump", ordinarySpeed);
    ASSERT_GT(ordinary, 10.f);
    auto scroll = std::make_shared<Item>(&level(), knight()->x, knight()->y, JUMP_SCROLL, 1);
    ASSERT_TRUE(pickUpAndUse(scroll, "moves-scroll-menu"));
    EXPECT_TRUE(knight()->superJumpPending) << "the use key read the scroll";
    float highSpeed = 0.f;
    const float high = jumpHeight("moves-high-jump", highSpeed);
    EXPECT_FALSE(knight()->superJumpPending);
    EXPECT_GT(highSpeed, 1.5f * ordinarySpeed) << "ordinary " << ordinarySpeed << ", after the scroll " << highSpeed;
    // The floor comes from a fresh seed: the height is only compared where the ceiling leaves room for it.
    if (headroom + 1 >= 8) {
        EXPECT_GT(high, 2.5f * ordinary) << "ordinary " << ordinary << ", after the scroll " << high;
    }
    float afterSpeed = 0.f;
    const float after = jumpHeight("moves-jump-after", afterSpeed);
    EXPECT_LT(afterSpeed, 1.2f * ordinarySpeed) << "one high jump per scroll";
    EXPECT_LT(after, 1.3f * ordinary);
    std::printf("jumps: ordinary %.1f, after the scroll %.1f, then %.1f pixels\n", ordinary, high, after);
}

} // namespace
