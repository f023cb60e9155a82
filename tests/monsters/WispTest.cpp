// The wisp as the game runs it: made by its factory line in a lit cave and stepped by the entity pass, with the
// contact rule of each kind, a player's familiar striking with its player's INT, death by damage against
// dissipation, the sweeper's wrap, binding to a summoner, and a client's copy taking the replicated state.

#include "CaveCreatureWorld.h"

#include "base/Random.h"
#include "entity/StatusEffect.h"
#include "monsters/Wisp.h"
#include "player/Player.h"
#include "support/LeaveWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Twenty tiles wide, ten high, with a pillar the wisps pass through.
const std::vector<std::string> CAVE = {
    "####################",
    "#..................#",
    "#..................#",
    "#.........#........#",
    "#.........#........#",
    "#.........#........#",
    "#..................#",
    "#..................#",
    "#..................#",
    "####################",
};

class WispTest : public CaveCreatureWorld {
protected:
    void SetUp() override
    {
        CaveCreatureWorld::SetUp();
        // The damage rolls and drops below are random. The fixed seed makes each run draw the same
        // ones.
        seedRandom(17);
        makeCave(CAVE);
    }
    std::shared_ptr<Wisp> wispAt(float px, float py, int kind)
    {
        auto wisp = spawn<Wisp>(EntityType::WISP, px, py, kind);
        EXPECT_TRUE(wisp);
        return wisp;
    }
    // A monster of the monsters' team centred on (cx, cy).
    std::shared_ptr<TestMonster> monsterAt(float cx, float cy)
    {
        auto monster = std::make_shared<TestMonster>(EntityType::ZOMBIE);
        // Enough health to outlast a familiar's hit, so the drop in health shows the full damage.
        monster->hp = monster->maxHp = 1000.f;
        monster->centerAt(cx, cy);
        std::shared_ptr<Entity> entity = monster;
        level->addEntity(entity);
        return monster;
    }
};

TEST_F(WispTest, StatsOfEveryKindWithPartyNewGamePlusAndChampion)
{
    struct Case {
        const char* what;
        int kind;
        int players;
        bool newGamePlus;
        int champion;
        float hp;
        int damageMin;
        int damageMax;
        int team;
        int gold;
        int experience;
        int contacts;
        float speed;
    };
    // A wanderer gains a quarter of its 3 health per extra player: 3 * 1.75 = 5.25 for four. New
    // game plus doubles health and speed. A sweeper's 10000 ignores the party, but a champion's
    // health replaces it: 25 * 1.25 = 31.25 for two players. The new game plus champion keeps 25,
    // not doubled, while its speed still is.
    const Case cases[] = {
        { "wanderer", 0, 1, false, 0, 3.f, 8, 12, 1, 3, 2, 0, 0.6f },
        { "wanderer, party of four", 0, 4, false, 0, 5.25f, 10, 15, 1, 3, 2, 0, 0.6f },
        { "sweeper", 1, 4, false, 0, 10000.f, 1000, 9999, 1, 3, 2, 10, 0.6f },
        { "player's familiar", 2, 2, false, 0, 3.75f, 8, 13, 0, 0, 0, 10, 0.6f },
        { "enemy's familiar, party of three", 3, 3, false, 0, 3.75f, 9, 14, 1, 0, 0, 10, 0.6f },
        { "enemy's familiar alone", 3, 1, false, 0, 3.f, 8, 12, 1, 0, 0, 10, 0.6f },
        { "wanderer, new game plus", 0, 1, true, 0, 6.f, 15, 20, 1, 3, 2, 0, 1.2f },
        { "familiar, new game plus keeps its damage", 2, 1, true, 0, 6.f, 8, 12, 0, 0, 0, 10, 1.2f },
        { "sweeper champion", 1, 2, false, 1, 31.25f, 16, 22, 1, 3, 2, 10, 0.6f },
        { "wanderer champion with new game plus", 0, 1, true, 2, 25.f, 15, 20, 1, 3, 2, 0, 1.2f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        level->numPlayers = c.players;
        level->newGamePlus = c.newGamePlus;
        auto wisp = wispAt(60.f, 60.f, c.kind);
        // The result is expected to be true only for a real rank; 0 stands for no champion here.
        if (c.champion > 0) {
            EXPECT_TRUE(wisp->setChampion(c.champion));
        }
        EXPECT_FLOAT_EQ(wisp->hp, c.hp);
        EXPECT_FLOAT_EQ(wisp->maxHp, c.hp);
        EXPECT_EQ(wisp->damageMin, c.damageMin);
        EXPECT_EQ(wisp->damageMax, c.damageMax);
        // Only the sweeper resists cold, and it keeps the 3 as a champion.
        EXPECT_EQ(wisp->coldResistance, c.kind == 1 ? 3 : 0);
        EXPECT_EQ(wisp->team, c.team);
        EXPECT_EQ(wisp->goldMax, c.gold);
        EXPECT_EQ(wisp->experienceValue, c.experience);
        // A wisp hurts once its count has reached 10. A wanderer starts at 0 and has to work up to
        // it, while the other kinds start there and so hurt at the first touch.
        EXPECT_EQ(wisp->contactCount, c.contacts);
        EXPECT_FLOAT_EQ(wisp->speed, c.speed);
        EXPECT_EQ(wisp->width, Wisp::SIZE);
        EXPECT_FALSE(wisp->collidesWithTiles);
        EXPECT_TRUE(wisp->alwaysLit);
        EXPECT_EQ(wisp->depth, 99);
        leaveWorld(entities);
    }
    // A kind outside the table is refused by the factory's maker: a wanderer is made instead.
    auto odd = wispAt(60.f, 60.f, 9);
    EXPECT_EQ(odd->wispKind, Wisp::WANDERER);
}

// A wanderer spares its first nine counted contacts; every other kind hurts at the first touch. A sweeper keeps
// hitting once per 20 steps and lives on; the others dissipate after their first landed hit.
TEST_F(WispTest, TheContactRuleOfEachKind)
{
    struct Case {
        const char* what;
        int kind;
        int harmlessContacts;
        bool dissipates;
    };
    // The player's familiar is left out, since its damage comes from its player and has its own
    // test below.
    const Case cases[] = {
        { "wanderer", 0, 9, true },
        { "sweeper", 1, 0, false },
        { "enemy's familiar", 3, 0, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The total belongs to the fixture and carries over from case to case, so it is reset
        // before each one.
        experience = 0;
        // A sweeper hits for up to 9999 and can land four hits in 80 steps at one per 20, at most
        // 39996, so the victim lives through them all.
        auto victim = addVictim(100.f, 100.f, 100000.f);
        victim->collidesWithTiles = false;
        auto wisp = wispAt(104.f, 104.f, c.kind);
        wisp->orbiting = true; // a familiar held in place by a summoner
        std::vector<int> hits;
        for (int i = 0; i < 80 && !wisp->dead; ++i) {
            const float before = victim->hp;
            // Put back on the victim before every step, so that there is a contact on each one
            // whatever the wisp's own movement. The indexes in hits therefore count contacts.
            wisp->centerAt(victim->getCenterX(), victim->getCenterY());
            step();
            if (victim->hp < before)
                hits.push_back(i);
        }
        ASSERT_FALSE(hits.empty());
        // Indexes start at 0, so the first hit's index equals the number of harmless contacts
        // before it: a wanderer touches at 0 to 8 and hurts at 9.
        EXPECT_EQ(hits[0], c.harmlessContacts);
        EXPECT_EQ(wisp->dead, c.dissipates);
        if (c.dissipates) {
            EXPECT_EQ(hits.size(), 1u);
            EXPECT_EQ(soundsNamed("enemy/act2/wisp_hurt.wav"), 1);
            EXPECT_EQ(experience, 0) << "dissipating gives no experience";
            EXPECT_TRUE(items().empty()) << "and no gold";
        } else {
            ASSERT_GE(hits.size(), 2u);
            // Exact, because contact is never broken: the cool-down alone sets the gap.
            EXPECT_EQ(hits[1] - hits[0], Wisp::HIT_COOLDOWN);
        }
        leaveWorld(entities);
        // The recorded sounds are a list of their own. Left in place, they would add to the next
        // case's count.
        sounds.clear();
    }

    // Frozen, a wanderer's contacts are not counted.
    auto victim = addVictim(100.f, 100.f, 100000.f);
    auto wisp = wispAt(104.f, 104.f, Wisp::WANDERER);
    wisp->frozen = true;
    // Called directly, so exactly one contact is offered and no step can change the wisp in
    // between.
    wisp->doCollision(victim);
    EXPECT_EQ(wisp->contactCount, 0);
}

TEST_F(WispTest, APlayersFamiliarStrikesWithItsPlayersIntAndCannotBeHurt)
{
    struct Case {
        const char* what;
        int intelligence;
        bool criticalMagic;
        int low;
        int high;
    };
    // A critical hit doubles the range: 4 to 8 becomes 8 to 16. Without any INT there is still at
    // least 1 damage.
    const Case cases[] = {
        { "INT 10", 10, false, 4, 8 },
        { "INT 10, always critical", 10, true, 8, 16 },
        { "INT 0", 0, false, 1, 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto player = addPlayer(100.f, 132.f);
        player->baseStats[5] = c.intelligence;
        player->perks.criticalSpells = c.criticalMagic ? 1 : 0;
        // This and the perk together make every hit critical; a single plain roll of 4 to 7 would
        // pull the least below 8.
        player->critChance = c.criticalMagic ? 10.f : 0.f;
        // Above any damage dealt here, so the first trial replaces it.
        int least = 1 << 30;
        int most = 0;
        // The bounds are compared for equality at the end, so both the lowest and the highest roll
        // must turn up at least once in the forty trials.
        for (int trial = 0; trial < 40; ++trial) {
            auto wisp = wispAt(player->getCenterX() - 4.f, player->getCenterY() - 4.f, Wisp::PLAYER_FAMILIAR);
            wisp->summonTo(player);
            wisp->orbiting = true;
            // Also shows that the familiar of the trial before has left the list.
            ASSERT_EQ(player->wispFamiliars.size(), 1u);
            DamageInfo hit(50, static_cast<int>(DamageType::PURE), false, nullptr, nullptr);
            EXPECT_EQ(wisp->hurt(hit), 0) << "a player's familiar cannot be hurt";
            // Where its player holds it, once he has placed it; the monster does not push against him.
            step();
            auto monster = monsterAt(wisp->getCenterX(), wisp->getCenterY());
            monster->solid = false;
            // Read after the placing step, so the difference holds the damage of one step only.
            const float before = monster->hp;
            step();
            const int dealt = static_cast<int>(before - monster->hp);
            // Fatal on purpose: a miss would otherwise enter the range as a least damage of 0.
            ASSERT_GT(dealt, 0);
            least = std::min(least, dealt);
            most = std::max(most, dealt);
            EXPECT_TRUE(wisp->dead) << "it dissipates after its hit";
            EXPECT_TRUE(player->wispFamiliars.empty()) << "and leaves its player";
            // The struck monster has to be gone before the next trial, or the next familiar could
            // hit it instead of the new one. The step below lets the entity pass remove it.
            monster->dead = true;
            monster->removeWhenDead = true;
            step();
        }
        EXPECT_EQ(least, c.low);
        EXPECT_EQ(most, c.high);
        leaveWorld(entities);
        players.clear();
    }
}

TEST_F(WispTest, KillingAWandererPaysItsLootTheSweeperWrapsAndWispsDriftApart)
{
    auto wanderer = wispAt(60.f, 60.f, Wisp::WANDERER);
    step();
    DamageInfo kill(99, static_cast<int>(DamageType::PURE), false, nullptr, nullptr);
    // The return value says that the hit landed, not how much it took: 1 for a blow of 99.
    EXPECT_EQ(wanderer->hurt(kill), 1);
    EXPECT_TRUE(wanderer->dead);
    EXPECT_EQ(experience, 2);
    const auto loot = items();
    ASSERT_FALSE(loot.empty());
    // The gold may fall as several items, so their counts are added up. The sum is checked against
    // the wanderer's goldMax of 3.
    int coins = 0;
    for (const auto& coin : loot)
        coins += coin->count;
    EXPECT_GE(coins, 1);
    EXPECT_LE(coins, 3);
    EXPECT_EQ(soundsNamed("enemy/act2/wisp_hurt.wav"), 1);
    // Returning 0 here also means that a kill cannot pay its loot and experience twice.
    EXPECT_EQ(wanderer->hurt(kill), 0) << "a dead wisp takes nothing";
    steps(Wisp::REMOVE_AFTER_DEAD_STEPS + 2);
    EXPECT_FALSE(inLevel(wanderer));

    auto sweeper = wispAt(2.f, 60.f, Wisp::SWEEPER);
    // At 0.6 px a step the sweeper covers up to 24 px in 40 steps, enough to leave by the left
    // edge from x = 2. The loop ends on the very step it jumps past 100, before it can move on.
    for (int i = 0; i < 40 && sweeper->x < 100.f; ++i)
        step();
    // The cave is 20 * 16 = 320 px wide, so it is expected at 320 - 0.6 = 319.4, one step in from
    // the edge.
    EXPECT_NEAR(sweeper->x, level->width * 16.f - 0.6f, 1e-3f) << "it re-enters at the right edge";

    auto a = wispAt(100.f, 100.f, Wisp::SWEEPER);
    auto b = wispAt(117.f, 134.f, Wisp::SWEEPER);
    // The other wisp lies 17 px to the right and 34 px below. The push goes the opposite way at
    // the same slope, 1 left and 2 up, which takes (100, 100) to (99, 98).
    a->doCollision(b);
    EXPECT_FLOAT_EQ(a->x, 99.f);
    EXPECT_FLOAT_EQ(a->y, 98.f);
}

TEST_F(WispTest, BindingToASummonerHappensOnceAndUnbindingNeedsOne)
{
    auto player = addPlayer(100.f, 132.f);
    auto other = addPlayer(160.f, 132.f);
    auto wisp = wispAt(100.f, 100.f, Wisp::PLAYER_FAMILIAR);
    wisp->summonTo(player);
    // Binding again must not list the wisp twice, and while it is bound a different summoner is
    // ignored.
    wisp->summonTo(player);
    wisp->summonTo(other);
    EXPECT_EQ(player->wispFamiliars.size(), 1u);
    EXPECT_TRUE(other->wispFamiliars.empty());
    EXPECT_EQ(wisp->summonParent.lock(), player);
    wisp->detachSummon();
    EXPECT_TRUE(player->wispFamiliars.empty());
    EXPECT_TRUE(wisp->summonParent.expired());
    wisp->detachSummon(); // logged, nothing else
    EXPECT_TRUE(player->wispFamiliars.empty());
    // Once unbound, the wisp is free to take the summoner it ignored before.
    wisp->summonTo(other);
    EXPECT_EQ(other->wispFamiliars.size(), 1u);
    wisp->dissipate();
    // The second call must do nothing: the sound is expected once in all.
    wisp->dissipate();
    EXPECT_TRUE(other->wispFamiliars.empty());
    EXPECT_EQ(soundsNamed("enemy/act2/wisp_hurt.wav"), 1);
}

TEST_F(WispTest, AClientsCopyTakesTheStateOfEachKindAndRefusesAKindOutsideTheTable)
{
    EntityList clientEntities;
    std::unique_ptr<Level> clientLevel = makeTileLevel(CAVE);
    clientLevel->isClientSide = true;
    clientLevel->setEntities(&clientEntities);
    auto summoner = std::make_shared<TestUnit>(EntityType::ZOMBIE, 1);
    // The summoner travels in the state as its net id. The client's unit and the server's are two
    // objects sharing the id 40, and the copy must find the one in its own level, which is
    // therefore added before any state is taken.
    summoner->netId = 40;
    std::shared_ptr<Entity> summonerEntity = summoner;
    clientLevel->addEntity(summonerEntity);
    auto serverSummoner = std::make_shared<TestUnit>(EntityType::ZOMBIE, 1);
    serverSummoner->netId = 40;

    struct Case {
        const char* what;
        int kind;
        float radius;
        float receivedRadius;
        bool summoned;
    };
    // A player's familiar loses the fraction of its radius, so 14.6 arrives as 14. An enemy's
    // familiar keeps it in whole 255ths: 0.5 * 255 = 127.5 is cut to 127, and 5.5 arrives as about
    // 5.498.
    const Case cases[] = {
        { "wanderer", 0, 0.f, 0.f, false },
        { "sweeper", 1, 0.f, 0.f, false },
        { "player's familiar: a whole radius", 2, 14.6f, 14.f, true },
        { "enemy's familiar: a fraction in 255ths", 3, 5.5f, 5.f + 127.f / 255.f, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto wisp = wispAt(60.f, 70.f, c.kind);
        if (c.summoned)
            wisp->summonTo(serverSummoner);
        wisp->orbitRadius = c.radius;
        // The angles and radii all differ, so a pair swapped on the way would show.
        wisp->orbitAngle = 1.25f;
        wisp->currentAngle = 0.75f;
        wisp->realRadius = 3.5f;
        wisp->orbiting = c.summoned;
        wisp->hasTarget = c.kind == 0;
        const EntityState state = wisp->getEntityState();

        // Made as a wanderer whatever the case, so the kind has to come from the state.
        auto copy = std::make_shared<Wisp>(0.f, 0.f, 0);
        std::shared_ptr<Entity> added = copy;
        clientLevel->addEntity(added);
        copy->setEntityState(state);
        EXPECT_EQ(copy->wispKind, c.kind);
        EXPECT_EQ(copy->hasTarget, wisp->hasTarget);
        EXPECT_EQ(copy->orbiting, wisp->orbiting);
        EXPECT_FLOAT_EQ(copy->x, 60.f);
        EXPECT_FLOAT_EQ(copy->hp, wisp->hp);
        EXPECT_EQ(copy->team, wisp->team);
        if (c.summoned) {
            EXPECT_EQ(copy->summonParent.lock(), summoner);
            EXPECT_NEAR(copy->orbitRadius, c.receivedRadius, 1e-4f);
            EXPECT_FLOAT_EQ(copy->orbitAngle, 1.25f);
            EXPECT_FLOAT_EQ(copy->currentAngle, 0.75f);
            EXPECT_FLOAT_EQ(copy->realRadius, 3.5f);
            // Later states leave an orbiting familiar where its summoner puts it.
            EntityState moved = state;
            moved.x = 10.f;
            copy->setEntityState(moved);
            EXPECT_FLOAT_EQ(copy->x, 60.f);
            // Unbinds the copy from the client's summoner, which is shared by all the cases.
            copy->detachSummon();
        }
        EntityState dead = state;
        dead.flags |= Wisp::FLAG_DEAD;
        copy->setEntityState(dead);
        EXPECT_TRUE(copy->dead);
        copy->setEntityState(state);
        EXPECT_TRUE(copy->dead) << "a clear bit never revives";
        leaveWorld(entities);
    }

    auto copy = std::make_shared<Wisp>(0.f, 0.f, Wisp::WANDERER);
    std::shared_ptr<Entity> added = copy;
    clientLevel->addEntity(added);
    EntityState foreign = wispAt(60.f, 70.f, Wisp::SWEEPER)->getEntityState();
    // The kind sits in three bits from bit 13. The mask clears just those and 5 is written in
    // their place, leaving the rest of the sweeper's flags as they were.
    foreign.flags = (foreign.flags & ~(7u << 13)) | (5u << 13);
    copy->setEntityState(foreign);
    EXPECT_EQ(copy->wispKind, Wisp::WANDERER);
    // The whole state is refused along with its kind: the copy stays at 0 and does not move to 60.
    EXPECT_FLOAT_EQ(copy->x, 0.f);
    // The client's level is destroyed before the list of its entities, being declared after it, so
    // they leave it first.
    leaveWorld(clientEntities);
}

} // namespace
