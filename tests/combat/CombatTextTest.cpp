// The floating combat numbers as the game makes them: a hit or a heal on a unit in a level goes through the
// unit's damage routine and the maker the game registers, the entity pass rises, fades and removes the text,
// numbers on one unit add up while the setting is on, and a host's texts reach the clients as game events.
#include "combat/CombatText.h"

#include "entity/DamageInfo.h"
#include "entity/EntityFactory.h"
#include "entity/EntityHandler.h"
#include "entity/EntityTestSupport.h"
#include "game/EngineTestSupport.h"
#include "game/ServiceHooks.h"
#include "input/Config.h"
#include "level/Level.h"
#include "net/ClientConnection.h"
#include "net/GameEventWire.h"
#include "net/ServerTestKit.h"
#include "support/EngineTest.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <limits>
#include <locale>
#include <string>
#include <vector>

namespace {

using Color = CombatText::Color;

class CombatTextTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        registerServiceHooks();
        level = &giveEngineLevel(*engine);
    }
    void TearDown() override
    {
        // The game's maker stays installed for the process: tests after these start without one.
        Unit::setCombatTextMaker(nullptr);
        std::locale::global(std::locale::classic());
        EngineTest::TearDown();
    }

    // The local game's entity pass, as the client runs it every step.
    void stepWorld(int steps = 1)
    {
        for (int i = 0; i < steps; ++i) {
            EntityHandler::step(engine->entities, engine->broadPhaseTree, false);
            EntityHandler::collide(engine->entities, engine->broadPhaseTree, {}, false);
        }
    }

    std::shared_ptr<TestMonster> addMonster(float x = 100.f, float y = 60.f)
    {
        auto monster = std::make_shared<TestMonster>();
        monster->x = x;
        monster->y = y;
        monster->hp = monster->maxHp = 1000.f;
        monster->collidesWithTiles = false;
        std::shared_ptr<Entity> entity = monster;
        level->addEntity(entity);
        return monster;
    }

    int hurt(Unit& unit, int damage, DamageType type = DamageType::PHYSICAL, bool critical = false)
    {
        DamageInfo info(damage, static_cast<int>(type), critical, nullptr, nullptr);
        return unit.hurtOrPredict(info, false);
    }

    std::vector<std::shared_ptr<CombatText>> texts() const
    {
        std::vector<std::shared_ptr<CombatText>> out;
        for (const auto& entity : level->getEntitiesOfType(EntityType::COMBAT_TEXT))
            out.push_back(std::static_pointer_cast<CombatText>(entity));
        return out;
    }

    Level* level = nullptr;
};

// Every damage type shows its kind and colour; a critical hit is yellow; a hurt player's number is red and
// shakes; a heal is green. The number is the damage that landed, at the unit's centre (give or take 1.5 pixels).
TEST_F(CombatTextTest, AHitOrAHealShowsItsNumberInTheColourOfItsKind)
{
    struct Case {
        const char* what;
        DamageType type;
        bool critical;
        bool onPlayer;
        int kind;
        Color fill;
        Color outline;
    };
    const Color black { 0, 0, 0, 255 };
    const Case cases[] = {
        { "physical", DamageType::PHYSICAL, false, false, 0, { 255, 255, 255, 255 }, black },
        { "critical", DamageType::PHYSICAL, true, false, 0, { 255, 255, 0, 255 }, black },
        { "on a player", DamageType::PHYSICAL, false, true, 0, { 230, 50, 50, 255 }, black },
        { "critical on a player", DamageType::PHYSICAL, true, true, 0, { 255, 255, 0, 255 }, black },
        { "fire", DamageType::FIRE, false, false, 1, { 255, 165, 0, 255 }, black },
        { "cold", DamageType::COLD, false, false, 2, { 77, 253, 252, 255 }, black },
        { "electric", DamageType::ELECTRIC, false, false, 3, { 200, 200, 0, 255 }, black },
        { "poison", DamageType::POISON, false, false, 4, { 148, 68, 169, 255 }, black },
        { "acid", DamageType::ACID, false, false, 5, { 88, 139, 100, 255 }, black },
        { "pure", DamageType::PURE, false, false, 6, { 255, 255, 220, 255 }, { 40, 40, 50, 255 } },
        { "pure on a player", DamageType::PURE, false, true, 6, { 230, 10, 10, 255 }, { 0, 10, 20, 255 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::shared_ptr<Unit> unit;
        if (c.onPlayer) {
            auto player = seatPlayer(*engine, 0);
            player->hp = player->maxHp = 1000.f;
            unit = player;
        } else {
            unit = addMonster();
        }
        unit->armor = 0;
        ASSERT_EQ(hurt(*unit, 9, c.type, c.critical), 1);
        const auto made = texts();
        ASSERT_EQ(made.size(), 1u);
        const CombatText& text = *made[0];
        EXPECT_EQ(text.getText(), "9");
        EXPECT_EQ(text.kind, c.kind);
        EXPECT_EQ(text.fillColor, c.fill);
        EXPECT_EQ(text.outlineColor, c.outline);
        EXPECT_EQ(text.emphasized, c.onPlayer);
        EXPECT_EQ(text.shake, c.onPlayer);
        EXPECT_EQ(text.criticalHit, c.critical);
        EXPECT_TRUE(text.shrinkWhileFading);
        EXPECT_EQ(text.eventTag, -1); // a local game tags nothing
        EXPECT_EQ(text.clusterTarget.lock(), unit);
        EXPECT_FALSE(text.sendEvent);
        EXPECT_NEAR(text.x, unit->getCenterX(), 1.5f);
        EXPECT_NEAR(text.y, unit->getCenterY(), 1.5f);

        // A heal shows a plain green number.
        unit->heal(4);
        const auto after = texts();
        ASSERT_EQ(after.size(), 2u);
        EXPECT_EQ(after[1]->getText(), "4");
        EXPECT_EQ(after[1]->kind, 7);
        EXPECT_EQ(after[1]->fillColor, (Color { 40, 255, 40, 255 }));
        EXPECT_FALSE(after[1]->shrinkWhileFading);

        for (const auto& t : after)
            t->dead = true;
        unit->dead = true;
        stepWorld();
        ASSERT_TRUE(texts().empty());
        if (c.onPlayer)
            engine->players[0].reset();
    }
}

// A text rises, holds at full opacity, fades out and leaves the level: 20 + 30 steps for a number, other
// timings for potion names, scrolls and weapon names.
TEST_F(CombatTextTest, ATextRisesHoldsFadesAndLeavesTheLevel)
{
    struct Case {
        int kind;
        int hold;
        int fade;
        bool drifts;
    };
    const Case cases[] = { { 0, 20, 30, true }, { 7, 20, 30, true }, { 10, 70, 30, false }, { 11, 70, 30, false },
        { 12, 5, 80, false }, { 14, 20, 30, true }, { 16, 20, 10, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        auto text = std::make_shared<CombatText>(100.f, 80.f, level, c.kind, false, -1);
        std::shared_ptr<Entity> entity = text;
        level->addEntity(entity);
        text->setText("word");
        EXPECT_EQ(text->vx == 0.f, !c.drifts);
        EXPECT_LT(text->vy, 0.f);
        const int hold = c.hold;
        EXPECT_EQ(text->holdTime, hold);
        EXPECT_EQ(text->fadeTime, c.fade);

        float lastY = text->y;
        for (int i = 0; i < hold; ++i) {
            stepWorld();
            EXPECT_EQ(text->alpha, 255);
            EXPECT_LT(text->y, lastY);
            lastY = text->y;
        }
        for (int i = 1; i <= c.fade; ++i) {
            stepWorld();
            EXPECT_EQ(text->alpha, (c.fade - i) * 255 / c.fade);
            if (i == c.fade - 1) {
                EXPECT_EQ(text->alpha, 255 / c.fade); // the last visible step
        }
        EXPECT_FALSE(text->dead);
            }
        EXPECT_EQ(texts().size(), 1u);
        stepWorld();
        EXPECT_TRUE(text->dead);
        stepWorld();
        EXPECT_TRUE(texts().empty());
        EXPECT_EQ(text->level, nullptr);
    }
}

// With the setting on, the second number on a unit within 64 pixels shows the sum, grows and moves a quarter of
// the way to the first, which hurries out; with it off, or for kinds that do not merge, both stay.
TEST_F(CombatTextTest, NumbersOnOneUnitAddUpOnlyWhileTheSettingIsOn)
{
    struct Case {
        const char* what;
        bool setting;
        bool merges;
    };
    for (const Case& c : { Case { "setting on", true, true }, Case { "setting off", false, false } }) {
        SCOPED_TRACE(c.what);
        level->cumulativeCombatTextDamage = c.setting;
        auto monster = addMonster();
        monster->armor = 0;
        hurt(*monster, 5);
        stepWorld();
        hurt(*monster, 7);
        auto made = texts();
        ASSERT_EQ(made.size(), 2u);
        CombatText& older = *made[0];
        CombatText& newer = *made[1];
        EXPECT_EQ(newer.getText(), c.merges ? "12" : "7");
        EXPECT_EQ(older.getText(), "5");
        EXPECT_EQ(newer.grown, c.merges);
        EXPECT_EQ(older.merged, c.merges);
        EXPECT_EQ(older.clusterTarget.expired(), c.merges);
        EXPECT_GT(newer.drawScale(), c.merges ? 1.9f : 1.2f);

        // The merged number burns five steps of its time per step and is gone long before the other.
        int steps = 0;
        while (!older.dead && steps < 100) {
            stepWorld();
            ++steps;
        }
        EXPECT_EQ(steps, c.merges ? 10 : 50);
        for (const auto& t : texts())
            t->dead = true;
        monster->dead = true;
        stepWorld();
    }

    // Heals merge as well; a kind from 9 up never does.
    level->cumulativeCombatTextDamage = true;
    auto monster = addMonster();
    monster->armor = 0;
    monster->heal(3);
    monster->heal(4);
    EXPECT_EQ(texts().back()->getText(), "7");
    for (const auto& t : texts())
        t->dead = true;
    stepWorld();
    for (int i = 0; i < 2; ++i) {
        auto text = std::make_shared<CombatText>(monster->x, monster->y, level, 9, false, -1);
        std::shared_ptr<Entity> entity = text;
        level->addEntity(entity);
        text->setNumber(5 + i, monster);
    }
    EXPECT_EQ(texts()[0]->getText(), "5");
    EXPECT_EQ(texts()[1]->getText(), "6");
    EXPECT_FALSE(texts()[0]->merged);

    // Two numbers on one unit farther apart than 64 pixels stay apart.
    for (const auto& t : texts())
        t->dead = true;
    stepWorld();
    auto far = std::make_shared<CombatText>(monster->x, monster->y - 70.f, level, 0, false, -1);
    std::shared_ptr<Entity> entity = far;
    level->addEntity(entity);
    far->setNumber(5, monster);
    hurt(*monster, 4);
    EXPECT_FALSE(far->merged);
    EXPECT_EQ(texts().back()->getText(), "4");
}

// A word is never summed: the other text still hurries out and loses its unit, and the error names the word.
// Sums past the int range stay at its top.
TEST_F(CombatTextTest, WordsAreNeverSummedAndHugeSumsAreHeld)
{
    level->cumulativeCombatTextDamage = true;
    auto monster = addMonster();
    auto add = [&](const std::string& shown) {
        auto text = std::make_shared<CombatText>(monster->x, monster->y, level, 0, false, -1);
        std::shared_ptr<Entity> entity = text;
        level->addEntity(entity);
        text->setText(shown);
        return text;
    };
    auto number = add("8");
    number->setClusterTarget(false, monster);
    auto word = add("dodge");
    word->setClusterTarget(true, monster);
    EXPECT_TRUE(number->merged);
    EXPECT_TRUE(number->clusterTarget.expired());
    EXPECT_EQ(word->getText(), "dodge");
    EXPECT_FALSE(word->grown);
    EXPECT_TRUE(logContains("CombatText::setClusterTarget My text is not a number: \"dodge\""));

    auto empty = add("");
    empty->setClusterTarget(false, monster);
    auto late = add("3");
    late->setClusterTarget(true, monster);
    EXPECT_EQ(late->getText(), "3");
    EXPECT_TRUE(word->merged);
    EXPECT_FALSE(empty->merged);
    EXPECT_TRUE(logContains("CombatText::setClusterTarget Other text is not a number: \"dodge\""));

    for (const auto& t : texts())
        t->dead = true;
    stepWorld();
    auto big = add(std::to_string(INT_MAX));
    big->setClusterTarget(false, monster);
    auto more = add("99999999999999999999");
    more->setClusterTarget(true, monster);
    EXPECT_EQ(more->getText(), std::to_string(INT_MAX));
}

// Stacked texts push each other apart and ignore everything else; a text tied to a unit follows it.
TEST_F(CombatTextTest, StackedTextsDriftApartAndAnAttachedTextFollowsItsUnit)
{
    auto first = std::make_shared<CombatText>(100.f, 100.f, level, 14, false, -1);
    auto second = std::make_shared<CombatText>(103.f, 100.f, level, 14, false, -1);
    auto monster = addMonster(100.f, 100.f);
    EXPECT_TRUE(first->ignoresCollisionWith(monster));
    EXPECT_FALSE(first->ignoresCollisionWith(second));
    first->doCollision(second);
    EXPECT_FLOAT_EQ(first->x, 100.f - 1.f / 16.f);
    EXPECT_FLOAT_EQ(second->x, 103.f + 1.f / 16.f);
    EXPECT_FLOAT_EQ(first->y, 100.f);

    first->attachTo(monster);
    std::shared_ptr<Entity> entity = first;
    level->addEntity(entity);
    monster->x += 30.f;
    stepWorld();
    EXPECT_FLOAT_EQ(first->x, 130.f - 1.f / 16.f);
    EXPECT_FLOAT_EQ(first->y, 100.f);
    monster->dead = true;
    stepWorld(2);
    EXPECT_LT(first->y, 100.f); // its own way once the unit is gone
}

// The combat words are shown in the player's language; numbers and names are shown as they are. The factory
// makes a white text.
TEST_F(CombatTextTest, WordsAreTranslatedAndTheFactoryMakesAWhiteText)
{
    auto text = std::make_shared<CombatText>(0.f, 0.f, level, 14, false, -1);
    for (const char* word : { "resist", "dodge", "miss", "block", "auto-block", "12", "Short Sword" }) {
        text->setText(word);
        EXPECT_EQ(text->getDisplayedText(), word); // no language installed: English
    }
    // In German, with the run folder's catalogues. The text itself stays the word the host announces.
    std::filesystem::copy(std::filesystem::path(TARNVEL_RUN_DIR) / "locales", folder / "locales",
        std::filesystem::copy_options::recursive);
    Config config;
    config.setLanguage(1);
    const std::pair<const char*, const char*> german[] = { { "resist", "widerstanden" }, { "dodge", "ausgewichen" },
        { "miss", "verfehlt" }, { "block", "geblockt" }, { "auto-block", "auto-geblockt" }, { "12", "12" } };
    for (const auto& [word, shown] : german) {
        text->setText(word);
        EXPECT_EQ(text->getText(), word);
        EXPECT_EQ(text->getDisplayedText(), shown);
    }
    const auto made = EntityFactory::spawn(EntityType::COMBAT_TEXT, {}, {});
    EXPECT_EQ(made, nullptr); // not spawned by scripts
    EntityFactory::Making making;
    making.level = level;
    const auto& line = EntityFactory::getKind(EntityType::COMBAT_TEXT);
    ASSERT_NE(line.make, nullptr);
    const auto fresh = std::static_pointer_cast<CombatText>(line.make(making));
    EXPECT_EQ(fresh->type, EntityType::COMBAT_TEXT);
    EXPECT_EQ(fresh->kind, CombatText::FACTORY_KIND);
    EXPECT_EQ(fresh->fillColor, (Color { 255, 255, 255, 255 }));
}

// ---- Network ----------------------------------------------------------------------------------------------------

using namespace server_test;

ClientConnectionSettings quietClient()
{
    ClientConnectionSettings settings;
    settings.bindAddress = sf::IpAddress::LocalHost;
    settings.libraryLookupFallback = false;
    return settings;
}

// The host's text announces itself on its first step; the server sends it to every client but the hurt player's
// own, and the client makes the same text, merged into its own number of that unit. Kind 13 stays at home.
TEST_F(CombatTextTest, TheHostsTextsReachTheClientsAsGameEvents)
{
    TappedServer host;
    FakeClient first;
    first.port = 4000;
    FakeClient second;
    second.port = 4001;
    host.join(first);
    host.join(second);
    ASSERT_EQ(host.activeSlots(), 2);
    GameEngine& serverEngine = *host.server.gameEngine;
    Level& serverLevel = giveEngineLevel(serverEngine);
    serverLevel.isServerSide = true;

    auto monster = std::make_shared<TestMonster>();
    monster->x = 100.f;
    monster->y = 60.f;
    monster->hp = monster->maxHp = 1000.f;
    monster->armor = 0;
    monster->netId = 42;
    std::shared_ptr<Entity> asEntity = monster;
    serverLevel.addEntity(asEntity);
    auto player = seatPlayer(serverEngine, 1);
    player->armor = 0;
    player->netId = 7;

    DamageInfo critical(9, 0, true, nullptr, nullptr);
    ASSERT_EQ(monster->hurt(critical), 1);
    // The server hurts a player only in a replay of its client's report.
    player->isReplayingHurt = true;
    DamageInfo onPlayer(4, static_cast<int>(DamageType::COLD), false, nullptr, nullptr);
    ASSERT_EQ(player->hurt(onPlayer), 1);
    player->isReplayingHurt = false;
    auto local = std::make_shared<CombatText>(10.f, 10.f, &serverLevel, 13, false, -1);
    std::shared_ptr<Entity> localEntity = local;
    serverLevel.addEntity(localEntity);
    local->setText("Sold!");
    EXPECT_TRUE(serverLevel.gameEvents.empty());

    EntityHandler::step(serverEngine.entities, serverEngine.broadPhaseTree, true);
    ASSERT_EQ(serverLevel.gameEvents.size(), 2u);
    const NetGameEvent announced = serverLevel.gameEvents[0];
    EXPECT_EQ(serverLevel.gameEvents[0].kind, NetGameEvent::COMBAT_TEXT_ON_ENTITY);
    EXPECT_EQ(serverLevel.gameEvents[0].entityNetId, 42);
    EXPECT_EQ(serverLevel.gameEvents[0].excludedClient, -1);
    EXPECT_EQ(serverLevel.gameEvents[1].excludedClient, 1); // the hurt player's own client

    host.sent.clear();
    host.server.processNetworkLogic();
    EXPECT_TRUE(serverLevel.gameEvents.empty());
    const auto events = host.sentOfType(SV_GAME_EVENTS);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].slot, 0);
    EXPECT_EQ(events[1].slot, 1);

    // A second step announces nothing again.
    EntityHandler::step(serverEngine.entities, serverEngine.broadPhaseTree, true);
    EXPECT_TRUE(serverLevel.gameEvents.empty());

    // The client of slot 0 knows the monster and already shows its own number of 3 on it.
    GameEngine clientEngine;
    Level& clientLevel = giveEngineLevel(clientEngine);
    clientLevel.isClientSide = true;
    clientLevel.cumulativeCombatTextDamage = true;
    auto copy = std::make_shared<TestMonster>();
    copy->x = 100.f;
    copy->y = 60.f;
    copy->netId = 42;
    std::shared_ptr<Entity> copyEntity = copy;
    clientLevel.addEntity(copyEntity);
    auto own = std::make_shared<CombatText>(copy->getCenterX(), copy->getCenterY(), &clientLevel, 0, false, -1);
    std::shared_ptr<Entity> ownEntity = own;
    clientLevel.addEntity(ownEntity);
    own->setNumber(3, copy);

    ClientConnection client(clientEngine, quietClient());
    client.netState = ClientConnection::CLIENT_IN_GAME;
    {
        Message m(events[0].bytes.data(), static_cast<int32_t>(events[0].bytes.size()));
        m.readBits(32, true);
        m.readBits(32, true);
        client.dispatchMessage(m, sf::IpAddress::LocalHost, 27015);
    }
    std::vector<std::shared_ptr<CombatText>> shown;
    for (const auto& entity : clientLevel.getEntitiesOfType(EntityType::COMBAT_TEXT))
        shown.push_back(std::static_pointer_cast<CombatText>(entity));
    ASSERT_EQ(shown.size(), 3u); // its own, the monster's and the player's
    const CombatText& hit = *shown[1];
    EXPECT_EQ(hit.getText(), "12"); // 9 merged with the client's own 3
    EXPECT_TRUE(own->merged);
    EXPECT_EQ(hit.kind, 0);
    EXPECT_TRUE(hit.criticalHit);
    EXPECT_EQ(hit.fillColor, (Color { 255, 255, 0, 255 }));
    EXPECT_TRUE(hit.shrinkWhileFading);
    EXPECT_FALSE(hit.sendEvent);
    EXPECT_EQ(hit.clusterTarget.lock(), copy);
    EXPECT_NEAR(hit.x, announced.x + (own->x - announced.x) / 4.f, 0.01f);
    EXPECT_NEAR(hit.y, announced.y + (own->y - announced.y) / 4.f, 0.01f);
    const CombatText& cold = *shown[2];
    EXPECT_EQ(cold.getText(), "4");
    EXPECT_EQ(cold.kind, 2);
    EXPECT_TRUE(cold.emphasized);
    EXPECT_TRUE(cold.shake);
    EXPECT_EQ(cold.fillColor, (Color { 77, 253, 252, 255 }));

    // The copies live their own lives in the networked client's entity pass: they rise, fade and leave, and
    // announce nothing.
    EntityHandler::NetIdMap byNetId { { 42, copy } };
    const float startY = hit.y;
    EntityHandler::interpolate(clientEngine.entities, clientEngine.broadPhaseTree, byNetId);
    EXPECT_LT(hit.y, startY);
    EXPECT_TRUE(clientLevel.gameEvents.empty());
    for (int i = 0; i < 60; ++i)
        EntityHandler::interpolate(clientEngine.entities, clientEngine.broadPhaseTree, byNetId);
    EXPECT_TRUE(clientLevel.getEntitiesOfType(EntityType::COMBAT_TEXT).empty());

    // Without a level the texts are refused (the message is read all the same).
    GameEngine noLevel;
    ClientConnection waiting(noLevel, quietClient());
    waiting.netState = ClientConnection::CLIENT_IN_GAME;
    Message m(events[1].bytes.data(), static_cast<int32_t>(events[1].bytes.size()));
    m.readBits(32, true);
    m.readBits(32, true);
    waiting.dispatchMessage(m, sf::IpAddress::LocalHost, 27015);
    EXPECT_TRUE(logContains("Client::onReceiveGameEvents: cannot spawn combat text with a null Level!"));
}

} // namespace

namespace {

using namespace server_test;

// Texts too long to go out together go out fewer at a time, each message whole; a text at a position that is not
// a number is dropped by the client.
TEST_F(CombatTextTest, LongTextsGoOutFewerAtATimeAndBadPositionsAreDropped)
{
    TappedServer host;
    FakeClient only;
    only.port = 4000;
    host.join(only);
    Level& serverLevel = giveEngineLevel(*host.server.gameEngine);
    serverLevel.isServerSide = true;
    for (int i = 0; i < 40; ++i) {
        NetGameEvent event;
        event.x = static_cast<float>(i);
        event.text = std::string(1000, 'x');
        serverLevel.gameEvents.push_back(event);
    }
    host.sent.clear();
    host.server.processNetworkLogic();
    EXPECT_TRUE(serverLevel.gameEvents.empty());
    const auto events = host.sentOfType(SV_GAME_EVENTS);
    ASSERT_EQ(events.size(), 1u);

    ClientConnection client(*engine, quietClient());
    client.netState = ClientConnection::CLIENT_IN_GAME;
    Message m(events[0].bytes.data(), static_cast<int32_t>(events[0].bytes.size()));
    m.readBits(32, true);
    m.readBits(32, true);
    client.dispatchMessage(m, sf::IpAddress::LocalHost, 27015);
    const auto made = texts();
    ASSERT_GT(made.size(), 0u);
    EXPECT_LT(made.size(), 40u);
    for (size_t i = 0; i < made.size(); ++i) {
        EXPECT_EQ(made[i]->getText(), std::string(1000, 'x'));
        EXPECT_FLOAT_EQ(made[i]->x, static_cast<float>(i));
    }
    EXPECT_FALSE(logContains("dropped the rest of an SV_GAME_EVENTS"));

    for (const auto& t : made)
        t->dead = true;
    stepWorld();
    Message bad(Netchan::MAX_MESSAGE_SIZE);
    bad.writeBits(SV_GAME_EVENTS, 8);
    bad.writeBits(2, 8);
    NetGameEvent notANumber;
    notANumber.x = std::numeric_limits<float>::quiet_NaN();
    notANumber.text = "5";
    writeGameEvent(bad, notANumber);
    NetGameEvent fine;
    fine.text = "6";
    writeGameEvent(bad, fine);
    Message in(bad.getData(), bad.getSize());
    in.readBits(32, true);
    in.readBits(32, true);
    client.dispatchMessage(in, sf::IpAddress::LocalHost, 27015);
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_EQ(texts()[0]->getText(), "6");
}

} // namespace
