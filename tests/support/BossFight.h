#pragma once

// What the boss fights of the tests share: a closed, lit hall; the boss made by its kind line as a room places it;
// a knight's blow; stepping until something holds; whether the level counts the boss as in a fight; the sounds it
// plays; the kills the game's statistics record; and a client's copy fed the boss's state, good or spoiled. The free
// pieces serve any world a test builds; BossFightTest gives them to a fight in a cave floor of the test's own, and
// PhysicsSimBossTest runs the headless physics tool on a boss.

#include "monsters/CaveFloorTest.h"
#include "support/PhysicsSimCave.h"

#include "entity/DamageInfo.h"
#include "entity/EntityFactory.h"
#include "entity/EntityState.h"
#include "entity/Monster.h"
#include "level/Level.h"
#include "level/Tile.h"
#include "player/Player.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

// `width` tiles wide and `height` high, closed all round and open inside; the default's floor top is at y = 304.
inline std::vector<std::string> closedHall(int width = 40, int height = 20)
{
    std::vector<std::string> rows(
        static_cast<std::size_t>(height), "#" + std::string(static_cast<std::size_t>(width - 2), '.') + "#");
    rows.front() = rows.back() = std::string(static_cast<std::size_t>(width), '#');
    return rows;
}
inline constexpr float HALL_FLOOR_Y = 304.f;

// A case of a table of party sizes, the second pass and hard mode, as its trace names it ("2 second pass hard").
inline std::string partyTrace(int players, bool secondPass, bool hard)
{
    return std::to_string(players) + (secondPass ? " second pass" : "") + (hard ? " hard" : "");
}

// Every tile of the level lit and kept lit: creatures see only in light.
inline void lightEverywhere(Level& level)
{
    for (int tx = 0; tx < level.width; ++tx) {
        for (int ty = 0; ty < level.height; ++ty) {
            level.getTile(tx, ty)->light = 255;
            level.getTile(tx, ty)->minLight = 255;
        }
    }
}

// The kind made by its kind line (as a room places it) with the top-left of its box at (px, py), added to the level.
template <class T>
std::shared_ptr<T> makeByKindLine(Level& level, EntityType type, float px, float py, std::int32_t argument = 0)
{
    EntityFactory::Making making;
    making.x = px;
    making.y = py;
    making.argument = argument;
    making.level = &level;
    std::shared_ptr<Entity> made = EntityFactory::getKind(type).make(making);
    level.addEntity(made);
    return std::dynamic_pointer_cast<T>(made);
}

// A knight's blow on the victim, as his sword lands; what the victim took.
inline int landBlow(Unit& victim, const std::shared_ptr<Player>& by, int damage, DamageType type)
{
    const std::shared_ptr<Entity> dealer = by;
    DamageInfo info(damage, static_cast<int>(type), false, dealer, dealer);
    return victim.hurt(info);
}

// The level's sounds heard into `heard` by name, none of them made.
inline void hearSounds(Level& level, std::vector<std::string>& heard)
{
    level.makeSoundEvent = [&heard](const std::string& name, sf::Vector2f, std::uint8_t) {
        heard.push_back(name);
        return std::shared_ptr<Entity>();
    };
}
inline int timesHeard(const std::vector<std::string>& heard, const std::string& name)
{
    return static_cast<int>(std::count(heard.begin(), heard.end(), name));
}

// Whether the level holds the boss among those in a fight.
inline bool engagedIn(const Level& level, const std::shared_ptr<Entity>& boss)
{
    return level.activeBosses.count(boss) != 0;
}

// The treasure keys lying whole among the entities (the key a boss leaves is item 1).
inline int keysIn(const EntityList& entities)
{
    return static_cast<int>(std::count_if(entities.begin(), entities.end(),
        [](const std::shared_ptr<Entity>& e) { return e && !e->dead && e->getItemType() == 1; }));
}

// Runs step() until done() holds (true) or `most` steps have run (false), asking before each step and once after.
template <class Step, class Condition> bool stepUntil(Step step, Condition done, int most)
{
    for (int i = 0; i < most; ++i) {
        if (done())
            return true;
        step();
    }
    return done();
}

// The kills the game's statistics record of the kinds named, from its making to its end (one at a time: the game
// has one recorder).
class BossKillCount {
public:
    explicit BossKillCount(std::vector<std::string> kinds)
    {
        counted = std::move(kinds);
        total = 0;
        Monster::setMonsterCountRecorder(record);
    }
    explicit BossKillCount(std::string kind)
        : BossKillCount(std::vector<std::string> { std::move(kind) })
    {
    }
    ~BossKillCount()
    {
        Monster::setMonsterCountRecorder(nullptr);
        counted.clear();
    }
    BossKillCount(const BossKillCount&) = delete;
    BossKillCount& operator=(const BossKillCount&) = delete;

    int kills() const { return total; }
    // Counts from nothing again (a table whose every case ends in a kill).
    void reset() { total = 0; }

private:
    static void record(const std::string& name, int count, bool)
    {
        if (std::find(counted.begin(), counted.end(), name) != counted.end())
            total += count;
    }
    static inline std::vector<std::string> counted;
    static inline int total = 0;
};

// A client's copy of the kind, made the way the network factory makes one, added to the level and fed the state.
template <class T> std::shared_ptr<T> fedClientCopy(Level& level, EntityType type, const EntityState& state)
{
    auto copy = std::dynamic_pointer_cast<T>(Entity::spawnEntity(type, {}));
    EXPECT_TRUE(copy);
    std::shared_ptr<Entity> added = copy;
    level.addEntity(added);
    copy->isClientSide = true;
    copy->networked = true;
    copy->setEntityState(state);
    return copy;
}

// A state of the boss's spoiled as a peer might send it, and what is wrong with it.
struct SpoiledState {
    const char* what;
    void (*spoil)(EntityState&);
};

// Feeds a copy that took the good state each spoiled one (moved 30 pixels down besides, so that a state taken would
// show): the copy stays where the good state put it, and check(spoiled) looks at whatever else it must have kept.
template <class Copy, class Check>
void feedSpoiledStates(Copy& copy, const EntityState& good, std::span<const SpoiledState> bads, Check check)
{
    for (const SpoiledState& bad : bads) {
        SCOPED_TRACE(bad.what);
        EntityState spoiled = good;
        spoiled.y += 30.f;
        bad.spoil(spoiled);
        copy.setEntityState(spoiled);
        EXPECT_FLOAT_EQ(copy.y, good.y);
        check(spoiled);
    }
}

// A state of the boss's spoiled as a peer might send it, and whether the copy takes it whole or refuses it whole.
struct SpoiledStateCase {
    const char* what;
    void (*spoil)(EntityState&);
    bool taken;
};

// Feeds the copy each spoiled state (moved 5 pixels down besides, so that a state taken shows): a state taken moves
// the copy there, a refused one leaves it where it was; check(case, spoiled) looks at whatever else must hold.
template <class Copy, class Check>
void feedSpoiledStates(Copy& copy, const EntityState& good, std::span<const SpoiledStateCase> cases, Check check)
{
    for (const SpoiledStateCase& c : cases) {
        SCOPED_TRACE(c.what);
        EntityState bad = good;
        bad.y = good.y + 5.f;
        c.spoil(bad);
        const float before = copy.y;
        copy.setEntityState(bad);
        EXPECT_FLOAT_EQ(copy.y, c.taken ? bad.y : before);
        check(c, bad);
    }
}

// A boss fight in a cave floor of the test's own: the hall made anew for each case, the boss by its kind line,
// knights who outlast a long fight.
class BossFightTest : public CaveFloorTest {
protected:
    // A new lit level of the picture with nobody in it (each case of a table fights in its own), of the mode, the
    // pass and the party's size given.
    void litHall(const std::vector<std::string>& rows, bool hard = false, bool secondPass = false, int party = 1)
    {
        players.clear();
        release();
        makeLevel(rows);
        level->hardMode = hard;
        level->newGamePlus = secondPass;
        level->numPlayers = party;
        lightEverywhere(*level);
    }
    template <class T> std::shared_ptr<T> byKindLine(EntityType type, float px, float py, std::int32_t argument = 0)
    {
        return makeByKindLine<T>(*level, type, px, py, argument);
    }
    // A knight standing on the floor whose top is at `feet`, who outlasts a long fight.
    std::shared_ptr<Player> knight(float px, float feet = HALL_FLOOR_Y)
    {
        auto k = addPlayer(px, feet - 12.f);
        k->hp = k->maxHp = 1e6f;
        return k;
    }
    // A knight put at (px, py) who outlasts the fight.
    std::shared_ptr<Player> sturdyKnight(float px, float py)
    {
        const auto k = addPlayer(px, py);
        k->hp = k->maxHp = 100000.f;
        return k;
    }
    int blow(Unit& victim, const std::shared_ptr<Player>& by, int damage, DamageType type = DamageType::PHYSICAL)
    {
        return landBlow(victim, by, damage, type);
    }
    // One step of the fight as stepUntil takes them: the game's step, and whatever the test notes after it.
    virtual void fightStep() { gameStep(); }
    // Steps until the condition holds (true) or the steps run out (false).
    template <class Condition> bool stepUntil(Condition done, int most)
    {
        return ::stepUntil([this] { fightStep(); }, done, most);
    }
    bool engaged(const std::shared_ptr<Entity>& boss) const { return engagedIn(*level, boss); }
    // How many lines of the log hold the text.
    int logged(const std::string& text) const
    {
        const std::vector<std::string> lines = logLines();
        return static_cast<int>(std::count_if(
            lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; }));
    }
};

// The players' arguments of a tool run: "--player" and each one's "kind,x,y", in order.
inline void withPlayers(std::vector<std::string>& args, const std::vector<std::string>& players)
{
    for (const std::string& p : players) {
        args.push_back("--player");
        args.push_back(p);
    }
}

// `count` knights standing at y, the first at x and each next one `gap` pixels right of the last.
inline std::vector<std::string> knightsInARow(int count, int x, int gap, int y)
{
    std::vector<std::string> knights;
    for (int i = 0; i < count; ++i)
        knights.push_back("knight," + std::to_string(x + gap * i) + "," + std::to_string(y));
    return knights;
}

// The party that fights a boss in a tool run, and the hit points the boss starts with against it.
struct PartyHp {
    std::vector<std::string> players;
    float hp;
};

// The headless physics tool run with a boss: in the small cave, or in the hall (forty tiles wide and twenty high,
// closed all round, the floor's top at y = 304) that every run may name. Monster 0 of each line is the boss.
class PhysicsSimBossTest : public PhysicsSimCaveTest {
protected:
    void SetUp() override
    {
        PhysicsSimCaveTest::SetUp();
        std::string picture;
        for (const std::string& row : closedHall())
            picture += row + "\n";
        writeFile("hall.txt", picture);
    }
    // The boss in the hall (the last --tiles counts) with the extra arguments.
    bool fightInHall(const std::string& boss, std::vector<std::string> extra)
    {
        std::vector<std::string> args = { "--tiles", "hall.txt", "--monster", boss };
        args.insert(args.end(), extra.begin(), extra.end());
        return run(args);
    }
    // The first step whose boss state starts with `prefix`, from step `from` on, or -1.
    int firstState(const char* prefix, int from = 0) const
    {
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
            const int step = lines[i]["step"].GetInt();
            const std::string state = lines[i]["monsters"][0]["state"].GetString();
            if (step >= from && state.rfind(prefix, 0) == 0)
                return step;
        }
        return -1;
    }
    // The projectiles of the kind made over the whole run.
    int projectilesMadeOver(const char* kind) const
    {
        int made = 0;
        for (std::size_t i = 0; i + 1 < lines.size(); ++i)
            if (lines[i]["projectilesMade"].HasMember(kind))
                made += lines[i]["projectilesMade"][kind].GetInt();
        return made;
    }
    // Three steps of the boss (its "kind,x,y") against each party of the table: the hit points it starts with, and
    // whatever more check() looks at in the run.
    template <class Check = void (*)()>
    void expectHpByParty(
        const std::string& boss, std::span<const PartyHp> parties, Check check = [] {})
    {
        for (const PartyHp& c : parties) {
            SCOPED_TRACE(c.players.size());
            std::vector<std::string> args = { "--steps", "3", "--monster", boss };
            withPlayers(args, c.players);
            ASSERT_TRUE(run(args)) << output;
            EXPECT_FLOAT_EQ(lines.front()["monsters"][0]["hp"].GetFloat(), c.hp);
            check();
        }
    }
};
