// Familiars as the game runs them: granted by a worn ring to a real player in a lit cave and stepped by the
// level's entity pass, fed by the damage the player's step hands over. The healer's half chance and its lost
// heals, the melee familiar's stored damage, the shooter's haste and fan, the lifter's three ways of letting go,
// the replicated state with its refusals, the drawing scale and the player that is not kept alive by its familiar.

#include "monsters/CaveCreatureWorld.h"

#include "base/Random.h"
#include "character/Familiar.h"
#include "combat/Projectile.h"
#include "entity/EntityFactory.h"
#include "items/ItemAttribute.h"
#include "player/PlayerSetup.h"
#include "player/PlayerTestSupport.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/RenderTarget.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t RING = 140;

// A target nothing reaches: the sheets are not loaded, so a sprite's draw stops before the target.
class NoTarget : public sf::RenderTarget {
public:
    sf::Vector2u getSize() const override { return { 0, 0 }; }
};

class FamiliarTest : public CaveCreatureWorld {
protected:
    void SetUp() override
    {
        CaveCreatureWorld::SetUp();
        seedRandom(11);
        makeCave(CLOSED_CAVE);
    }
    // A knight in the next slot, standing on the floor.
    std::shared_ptr<Player> settledPlayer(float px = 80.f)
    {
        std::shared_ptr<Player> player = addPlayer(px, CLOSED_CAVE_FLOOR_Y - 14.f);
        player->playerIndex = static_cast<std::uint8_t>(players.size() - 1);
        steps(40);
        return player;
    }
    // A ring with the attribute, put on: the familiar it grants.
    std::shared_ptr<Familiar> wear(const std::shared_ptr<Player>& player, std::int32_t attribute, bool cursed = false)
    {
        std::shared_ptr<Item> ring = place(RING, player->x, player->y);
        ring->addAttribute(ItemAttribute::make(1.f, attribute));
        ring->cursed = cursed;
        EXPECT_TRUE(player->inventory.pickUp(ring, true, false));
        player->inventory.equipItem(ring, 1);
        EXPECT_TRUE(ring->isEquipped());
        return player->familiars.empty() ? nullptr : player->familiars.back();
    }
    // A monster of the monsters' team that stays where it is put, with hit points to spare.
    std::shared_ptr<TestMonster> monsterAt(float px, float py)
    {
        auto monster = std::make_shared<TestMonster>(EntityType::ZOMBIE);
        monster->hp = monster->maxHp = 1000.f;
        monster->x = px;
        monster->y = py;
        std::shared_ptr<Entity> entity = monster;
        level->addEntity(entity);
        return monster;
    }
    std::vector<std::shared_ptr<Projectile>> shots() const
    {
        std::vector<std::shared_ptr<Projectile>> found;
        for (const auto& entity : entities)
            if (auto shot = std::dynamic_pointer_cast<Projectile>(entity);
                shot && shot->projectileType == Projectile::ENERGY_TWO)
                found.push_back(shot);
        return found;
    }
};

// Half the time the healer gives back a third of the stored damage (at least 1), sixty steps later; a stored
// single point waits for more damage.
TEST_F(FamiliarTest, HealerGivesBackAThirdOfTheDamageHalfTheTime)
{
    struct Case {
        const char* what;
        int damage;
        int heal; // 0: it never heals
    };
    const Case cases[] = {
        { "a single point waits", 1, 0 },
        { "two points give one back", 2, 1 },
        { "nine give three", 9, 3 },
        { "thirty give ten", 30, 10 },
    };
    std::shared_ptr<Player> player = settledPlayer();
    std::shared_ptr<Familiar> healer = wear(player, ATTRIBUTE_FAMILIAR_HEALER);
    ASSERT_TRUE(healer);
    ASSERT_EQ(healer->kind, Familiar::HEALER);
    int granted = 0;
    int refused = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool healed = false;
        if (c.heal == 0) {
            player->hp = 40.f;
            player->damageTakenThisStep = c.damage;
            steps(100);
            EXPECT_FLOAT_EQ(player->hp, 40.f);
        }
        for (int attempt = 0; attempt < 12 && !healed && c.heal > 0; ++attempt) {
            player->hp = 40.f;
            player->damageTakenThisStep = c.damage;
            step();
            if (healer->healDelay == 0) {
                ++refused;
                continue;
            }
            ++granted;
            steps(58);
            EXPECT_FLOAT_EQ(player->hp, 40.f) << "not yet";
            step();
            EXPECT_FLOAT_EQ(player->hp, 40.f + static_cast<float>(c.heal));
            healed = true;
        }
        EXPECT_EQ(healed, c.heal > 0);
        EXPECT_EQ(healer->damagePool, c.heal > 0 ? 0 : c.damage) << "a single point is kept";
        healer->damagePool = 0;
    }
    EXPECT_GT(granted, 0);
    EXPECT_GT(refused, 0) << "the chance is a half, not a certainty";
}

// A heal that falls due while the player is dead is lost: it does not come with the revival.
TEST_F(FamiliarTest, AHealDueWhileThePlayerIsDeadIsLost)
{
    std::shared_ptr<Player> player = settledPlayer();
    std::shared_ptr<Familiar> healer = wear(player, ATTRIBUTE_FAMILIAR_HEALER);
    ASSERT_TRUE(healer);
    while (healer->healDelay == 0) {
        player->damageTakenThisStep = 9;
        step();
    }
    player->dead = true;
    player->hp = 0.f;
    steps(60);
    EXPECT_FLOAT_EQ(player->hp, 0.f);
    EXPECT_EQ(healer->healAmount, 0);
    player->dead = false;
    player->hp = 40.f;
    steps(120);
    EXPECT_FLOAT_EQ(player->hp, 40.f);
}

// The melee familiar stores the damage its player takes up to 50, and each strike that lands on a monster costs
// one unit; with none stored it only circles its player and never strikes.
TEST_F(FamiliarTest, MeleeStrikesOncePerStoredUnitAndOnlyCirclesWithNone)
{
    std::shared_ptr<Player> player = settledPlayer();
    std::shared_ptr<Familiar> melee = wear(player, ATTRIBUTE_FAMILIAR_MELEE);
    ASSERT_TRUE(melee);
    EXPECT_TRUE(melee->collidesWithEntities);

    struct Cap {
        std::vector<int> events;
        int stored;
    };
    for (const Cap& c : { Cap { { 7 }, 7 }, Cap { { 80 }, 50 }, Cap { { 30, 30 }, 50 } }) {
        melee->damagePool = 0;
        for (int damage : c.events) {
            player->damageTakenThisStep = damage;
            step();
        }
        EXPECT_EQ(melee->damagePool, c.stored);
    }

    // Nothing stored: beside a monster for a long while, it keeps to its orbit and the monster is untouched.
    melee->damagePool = 0;
    auto monster = monsterAt(player->x + player->width + 4.f, player->y - 8.f);
    for (int i = 0; i < 300; ++i) {
        step();
        const float dx = melee->x - player->x;
        const float dy = melee->y - player->y;
        if (i > 30) {
            EXPECT_LT(std::hypot(dx, dy), 20.f) << "step " << i;
        }
    }
    EXPECT_FLOAT_EQ(monster->hp, 1000.f);
    EXPECT_EQ(soundsNamed("player/blade_hit1.wav"), 0);

    // Three stored units: three strikes of 2, then it is idle again.
    player->damageTakenThisStep = 3;
    steps(600);
    EXPECT_EQ(soundsNamed("player/blade_hit1.wav"), 3);
    EXPECT_FLOAT_EQ(monster->hp, 994.f);
    EXPECT_EQ(melee->damagePool, 0);
}

// The shooter's first shot comes 160 steps after it appears, 60 steps sooner for each damage event of its
// player; a shot is a fan of three energy bolts 0.3 radians apart, credited to the player, and the next waits 330.
TEST_F(FamiliarTest, ShooterFiresAFanSoonerForEachDamageEvent)
{
    struct Case {
        const char* what;
        std::vector<int> damagedAt; // passes (1 = the first after it appeared) at which the player was hurt
        int firstShot;
    };
    const Case cases[] = {
        { "unhurt", {}, 160 },
        { "hurt once", { 1 }, 100 },
        { "hurt twice", { 1, 2 }, 40 },
        { "hurt three times", { 1, 2, 3 }, 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        players.clear();
        release();
        makeCave(CLOSED_CAVE);
        std::shared_ptr<Player> player = settledPlayer();
        player->experienceLevel = 10;
        std::shared_ptr<Familiar> shooter = wear(player, ATTRIBUTE_FAMILIAR_SHOOTER);
        ASSERT_TRUE(shooter);
        auto monster = monsterAt(player->x + 14.f, player->y - 18.f);
        int fired = 0;
        for (int pass = 1; pass <= 200 && fired == 0; ++pass) {
            if (std::find(c.damagedAt.begin(), c.damagedAt.end(), pass) != c.damagedAt.end())
                player->damageTakenThisStep = 4;
            step();
            if (!shots().empty())
                fired = pass;
        }
        EXPECT_EQ(fired, c.firstShot);

        const std::vector<std::shared_ptr<Projectile>> fan = shots();
        ASSERT_EQ(fan.size(), 3u);
        std::vector<float> angles;
        for (const auto& shot : fan) {
            EXPECT_EQ(shot->player, player);
            EXPECT_EQ(shot->team, 0);
            EXPECT_GE(shot->damage, 1);
            EXPECT_LT(shot->damage, 4) << "(level 10 x 0.2 + 1) x r + 1";
            angles.push_back(std::atan2(shot->vy, shot->vx));
        }
        std::sort(angles.begin(), angles.end());
        EXPECT_NEAR(angles[1] - angles[0], 0.3f, 0.02f);
        EXPECT_NEAR(angles[2] - angles[1], 0.3f, 0.02f);
        EXPECT_EQ(shooter->attackCooldown, 330);
        EXPECT_EQ(shooter->flashTimer, 20);
        (void)monster;
    }
}

// The lifter carries its player up and lets go three ways: when it rises into rock (on the next step), when the
// player starts a slow teleport (and then not for 120 steps), and never lifts at all on the intermission.
TEST_F(FamiliarTest, LifterDropsItsPlayerAtRockAtATeleportAndNeverLiftsOnTheIntermission)
{
    // A low roof: two tiles of room above the floor.
    std::vector<std::string> lowRoof = CLOSED_CAVE;
    for (int row = 1; row <= 6; ++row)
        lowRoof[static_cast<std::size_t>(row)] = std::string(20, '#');
    players.clear();
    release();
    makeCave(lowRoof);
    std::shared_ptr<Player> player = settledPlayer();
    std::shared_ptr<Familiar> lifter = wear(player, ATTRIBUTE_FAMILIAR_MELEE, true);
    ASSERT_TRUE(lifter);
    ASSERT_EQ(lifter->kind, Familiar::LIFTER);
    const float standingY = player->y;
    int lifted = 0;
    // A lift may end by its timer before the rock is reached: the next one is waited for.
    for (int i = 0; i < 6000 && !level->isWorldPointSolid(lifter->getCenterX(), lifter->getCenterY()); ++i) {
        const bool holding = lifter->lifterMode == 2;
        step();
        if (holding && lifter->lifterMode == 2) {
            ++lifted;
            EXPECT_FLOAT_EQ(player->y, lifter->y + 11.f);
            EXPECT_FALSE(player->onGround);
        }
    }
    ASSERT_GT(lifted, 0);
    EXPECT_LT(player->y, standingY);
    EXPECT_EQ(lifter->lifterMode, 2);
    EXPECT_EQ(lifter->lifterTimer, 0) << "in the rock";
    step();
    EXPECT_EQ(lifter->lifterMode, 0) << "dropped on the next step";
    EXPECT_GE(lifter->lifterTimer, 180);
    EXPECT_LE(lifter->lifterTimer, 1020);

    // Lifted in the open, then the player sets off on a slow teleport.
    players.clear();
    release();
    makeCave(CLOSED_CAVE);
    player = settledPlayer();
    lifter = wear(player, ATTRIBUTE_FAMILIAR_SHOOTER, true);
    ASSERT_TRUE(lifter);
    for (int i = 0; i < 600 && lifter->lifterMode != 2; ++i)
        step();
    ASSERT_EQ(lifter->lifterMode, 2);
    player->teleportSlowTo(200.f, CLOSED_CAVE_FLOOR_Y - player->height);
    step();
    EXPECT_EQ(lifter->lifterMode, 0);
    EXPECT_EQ(lifter->lifterTimer, 120);
    for (int i = 0; i < 119; ++i) {
        step();
        ASSERT_EQ(lifter->lifterMode, 0) << "step " << i;
    }

    // The intermission: it hovers and never takes hold.
    players.clear();
    release();
    makeCave(CLOSED_CAVE);
    level->isIntermission = true;
    player = settledPlayer();
    lifter = wear(player, ATTRIBUTE_FAMILIAR_HEALER, true);
    ASSERT_TRUE(lifter);
    const float restingY = player->y;
    for (int i = 0; i < 800; ++i) {
        step();
        ASSERT_NE(lifter->lifterMode, 2) << "step " << i;
    }
    EXPECT_FLOAT_EQ(player->y, restingY);
}

// A player already served by a kind gets no second familiar of it, whatever grants it.
TEST_F(FamiliarTest, NoSecondFamiliarOfAKind)
{
    std::shared_ptr<Player> player = settledPlayer();
    wear(player, ATTRIBUTE_FAMILIAR_MELEE);
    wear(player, ATTRIBUTE_FAMILIAR_MELEE);
    wear(player, ATTRIBUTE_FAMILIAR_MASTER);
    std::vector<std::int32_t> kinds;
    for (const auto& familiar : player->familiars)
        kinds.push_back(familiar->kind);
    EXPECT_EQ(kinds, (std::vector<std::int32_t> { 2, 1, 0 }));
    EXPECT_EQ(level->getEntitiesOfType(EntityType::FAMILIAR).size(), 3u);
}

// A client builds a familiar from the network with the factory and takes its state: the kind, the flags and the
// player in the slot the owner byte names, which gets it once. A kind outside the table refuses the record; an
// owner slot that holds no player (or something that is not one) attaches it to nobody.
TEST_F(FamiliarTest, StateRoundTripAndRefusals)
{
    std::shared_ptr<Player> player = settledPlayer();
    std::shared_ptr<Familiar> melee = wear(player, ATTRIBUTE_FAMILIAR_MELEE);
    ASSERT_TRUE(melee);
    melee->damagePool = 5;
    melee->flashTimer = 3;
    melee->facingLeft = true;
    melee->arrived = false;
    melee->x = 70.f;
    melee->y = 90.f;
    // The owner travels as the player's slot, whatever its network id.
    player->netId = 300;
    const EntityState sent = melee->getEntityState();
    EXPECT_EQ(sent.owner, 0);

    // The client's world: its own level with the copy of the player in slot 0 and a plain unit in slot 1.
    std::unique_ptr<Level> clientLevel = makeTileLevel(CLOSED_CAVE);
    clientLevel->isClientSide = true;
    EntityList clientEntities;
    clientLevel->setEntities(&clientEntities);
    std::vector<std::shared_ptr<Unit>> slots;
    clientLevel->players.count = [&slots] { return slots.size(); };
    clientLevel->players.at = [&slots](std::size_t i) { return slots[i]; };
    std::shared_ptr<Player> copy = createPlayer(clientLevel.get(), 80.f, 100.f, CLASS_KNIGHT, 0, 0);
    slots.push_back(copy);
    auto notAPlayer = std::make_shared<HeldUnit>(EntityType::CHICKEN);
    slots.push_back(notAPlayer);
    auto made = [&] {
        EntityFactory::Making making;
        making.level = clientLevel.get();
        std::shared_ptr<Entity> entity = EntityFactory::getKind(EntityType::FAMILIAR).make(making);
        clientLevel->addEntity(entity);
        return std::dynamic_pointer_cast<Familiar>(entity);
    };

    std::shared_ptr<Familiar> mirror = made();
    ASSERT_TRUE(mirror);
    EXPECT_EQ(mirror->kind, Familiar::UNSET_KIND);
    EXPECT_EQ(mirror->getPlayer(), nullptr);
    mirror->setEntityState(sent);
    mirror->setEntityState(sent);
    EXPECT_EQ(mirror->kind, Familiar::MELEE);
    EXPECT_EQ(mirror->getPlayer(), copy);
    EXPECT_EQ(copy->familiars, (std::vector<std::shared_ptr<Familiar>> { mirror })) << "added once";
    EXPECT_FLOAT_EQ(mirror->x, 70.f);
    EXPECT_FLOAT_EQ(mirror->y, 90.f);
    EXPECT_EQ(mirror->flashTimer, 20);
    EXPECT_EQ(mirror->damagePool, 1);
    EXPECT_TRUE(mirror->facingLeft);
    EXPECT_FALSE(mirror->arrived);
    EXPECT_TRUE(mirror->collidesWithEntities);

    // A second familiar of the kind for the same player does not join its list.
    std::shared_ptr<Familiar> twin = made();
    twin->setEntityState(sent);
    EXPECT_EQ(twin->getPlayer(), copy);
    EXPECT_EQ(copy->familiars.size(), 1u);

    struct Refusal {
        const char* what;
        std::uint32_t kindBits;
        std::uint8_t owner;
        std::int32_t kindAfter;
    };
    const Refusal refusals[] = {
        { "kind 4", 4u, 0, Familiar::UNSET_KIND },
        { "kind 7", 7u, 0, Familiar::UNSET_KIND },
        { "a slot holding no player", 1u, 1, Familiar::HEALER },
        { "an empty slot", 1u, 2, Familiar::HEALER },
        { "a slot past the last", 1u, 200, Familiar::HEALER },
        { "no owner", 1u, Familiar::NO_OWNER, Familiar::HEALER },
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        std::shared_ptr<Familiar> stray = made();
        EntityState state = sent;
        state.flags = (sent.flags & 0xffu) | (r.kindBits << 8);
        state.owner = r.owner;
        stray->setEntityState(state);
        EXPECT_EQ(stray->kind, r.kindAfter);
        EXPECT_EQ(stray->getPlayer(), nullptr);
    }
    EXPECT_EQ(copy->familiars.size(), 1u);
    slots.clear();
    leaveWorld(clientEntities);
}

// Two familiars are drawn at three quarters of their size (mirrored when facing left); an idle melee familiar is
// faint.
TEST_F(FamiliarTest, TwoFamiliarsAreDrawnSmallerAndAnIdleMeleeOneFaint)
{
    std::shared_ptr<Player> player = settledPlayer();
    std::shared_ptr<Familiar> melee = wear(player, ATTRIBUTE_FAMILIAR_MELEE);
    ASSERT_TRUE(melee);
    NoTarget target;
    melee->draw(target);
    ASSERT_TRUE(melee->sprite);
    EXPECT_FLOAT_EQ(melee->sprite->getScale().x, 1.f);
    EXPECT_EQ(melee->sprite->getColor().a, 100);
    melee->damagePool = 1;
    melee->draw(target);
    EXPECT_EQ(melee->sprite->getColor().a, 255);

    std::shared_ptr<Familiar> healer = wear(player, ATTRIBUTE_FAMILIAR_HEALER);
    healer->facingLeft = true;
    melee->draw(target);
    healer->draw(target);
    EXPECT_FLOAT_EQ(melee->sprite->getScale().x, 0.75f);
    EXPECT_FLOAT_EQ(melee->sprite->getScale().y, 0.75f);
    EXPECT_FLOAT_EQ(healer->sprite->getScale().x, -0.75f);
    EXPECT_EQ(healer->sprite->getFileName(), "familiar/demon_familiar_3.png");
    EXPECT_EQ(melee->sprite->getFileName(), "familiar/demon_familiar_2.png");
}

// The player's list holds its familiar; the familiar must not hold the player in turn, or a player that leaves
// the game would be kept alive by it for ever. Once the player is gone its familiar leaves the level too.
TEST_F(FamiliarTest, ARemovedPlayerIsFreedAndItsFamiliarFollows)
{
    // A player between levels (no level, so nothing else of the world refers to it) wearing a melee familiar
    // that waits in the level.
    auto player = std::make_shared<SteppedPlayer>(80.f, 100.f);
    ItemAttribute::make(1.f, ATTRIBUTE_FAMILIAR_MELEE).applyEffect(false, true, player);
    ASSERT_EQ(player->familiars.size(), 1u);
    const std::weak_ptr<Familiar> familiar = player->familiars.front();
    std::shared_ptr<Entity> waiting = player->familiars.front();
    level->addEntity(waiting);
    waiting.reset();
    step();
    EXPECT_FALSE(familiar.lock()->dead);

    const std::weak_ptr<Player> gone = player;
    player.reset();
    EXPECT_TRUE(gone.expired()) << "the familiar keeps its player alive";
    ASSERT_FALSE(familiar.expired());
    steps(2);
    EXPECT_TRUE(familiar.expired()) << "an orphaned familiar stays in the level";
}

} // namespace
