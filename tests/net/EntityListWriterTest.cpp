// The entity list of one client's game updates: a server's writer and a client that reads each update against
// the base it names, with the acknowledgement arriving at once or some updates late. The client ends every
// update with exactly the snapshot the server recorded; near entities arrive exactly as the server holds them
// (near creatures in whole pixels, none for a speed dying away at rest), far ones within the tolerance and on their
// turn, a segment whose copy places itself once it strays, without a client ever going back to an older state; the
// players' changes, then arrivals and removals, go first when the message is full.

#include "net/EntityListWriter.h"

#include "entity/EntityFactory.h"
#include "game/Kinds.h"

#include "net/Snapshot.h"
#include "net/wire/Message.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

namespace {

bool sameOnTheWire(const EntityState& a, const EntityState& b)
{
    return a.number == b.number && Snapshot::lastChangedField(a, b) == 0;
}

const EntityState* find(const std::vector<EntityState>& states, int32_t number)
{
    for (const EntityState& s : states)
        if (s.number == number)
            return &s;
    return nullptr;
}

// A server's writer for one client and that client, on a line that loses nothing; the client acknowledges
// each update ackLag updates after it arrives.
class Line {
public:
    explicit Line(int32_t ackLag = 0)
        : ackLag_(ackLag)
    {
    }

    // Sends the states (sorted by number) as the next update; the client reads it. False when it cannot.
    bool send(const std::vector<EntityState>& states, const std::vector<EntityRelevance>& relevance,
        int32_t bitLimit = 16000 * 8)
    {
        ++frame;
        const int32_t acked = frame - 1 - ackLag_;
        hasBase = acked >= 1 && server_.count(acked) != 0;
        Snapshot& snap = server_[frame];
        std::copy(states.begin(), states.end(), snap.entities.begin());
        snap.count = static_cast<int32_t>(states.size());
        Message out(16384);
        result = writer.write(out, hasBase ? &server_[acked] : nullptr, snap, frame, relevance, bitLimit);
        if (out.getBitCursor() > bitLimit)
            return false;

        Message in(out.getData(), out.getSize());
        in.readBits(32, true);
        in.readBits(32, true);
        const std::vector<EntityState>* base = hasBase ? &client_[acked] : nullptr;
        std::vector<EntityState>& decoded = client_[frame];
        listed.clear();
        size_t oldIndex = 0;
        for (;;) {
            const int32_t number = in.readBits(Snapshot::NUMBER_BITS);
            if (in.overflowed())
                return false;
            if (number == Snapshot::END_OF_LIST)
                break;
            listed.push_back(number);
            while (base && oldIndex < base->size() && (*base)[oldIndex].number < number)
                decoded.push_back((*base)[oldIndex++]);
            const EntityState* from = nullptr;
            if (base && oldIndex < base->size() && (*base)[oldIndex].number == number)
                from = &(*base)[oldIndex++];
            EntityState to;
            if (!Snapshot::readDeltaEntity(in, from, to, number) || in.overflowed())
                return false;
            if (to.number != Snapshot::END_OF_LIST)
                decoded.push_back(to);
        }
        while (base && oldIndex < base->size())
            decoded.push_back((*base)[oldIndex++]);
        return true;
    }

    // What the client holds after the latest update, and what the server recorded for it.
    const std::vector<EntityState>& shown() { return client_[frame]; }
    std::vector<EntityState> recorded()
    {
        const Snapshot& s = server_[frame];
        return { s.entities.begin(), s.entities.begin() + s.count };
    }

    EntityListWriter writer;
    EntityListWriter::Result result;
    std::vector<int32_t> listed;
    int32_t frame = 0;
    // The latest update was coded against a base.
    bool hasBase = false;

private:
    int32_t ackLag_;
    std::map<int32_t, Snapshot> server_;
    std::map<int32_t, std::vector<EntityState>> client_;
};

std::vector<EntityRelevance> relevanceAround(const std::vector<EntityState>& states, float viewerX, float viewerY)
{
    std::vector<EntityRelevance> out(static_cast<size_t>(Snapshot::MAX_ENTITIES), EntityRelevance::NEAR);
    for (const EntityState& s : states)
        out[static_cast<size_t>(s.number)] = EntityListWriter::relevanceOf(s.x, s.y, 16.f, 16.f, viewerX, viewerY);
    return out;
}

EntityState walker(int32_t number, float x, float y, float dx)
{
    EntityState s(EntityType::BAT, x, y);
    s.number = number;
    s.dx = dx;
    s.hp = 12.f;
    return s;
}

class EntityListWriterTest : public TempFolderTest { };

TEST_F(EntityListWriterTest, NearEntitiesArriveExactlyFarOnesWithinTheBoundAndNothingGoesBack)
{
    const float step = static_cast<float>(EntityListWriter::STEPS_PER_UPDATE);
    for (const int32_t lag : { 0, 3 }) {
        SCOPED_TRACE(lag);
        Line line(lag);
        // The client's player stands at (0, 0).
        std::vector<EntityState> world = {
            walker(0, 40.3f, 10.f, 0.43f), // near, walking
            walker(1, 2000.2f, 50.f, 0.45f), // far, walking slowly
            walker(2, -1500.7f, 80.f, 1.1f), // far, turning round now and then
            walker(3, 900.f, 900.f, 0.f), // far, standing, its animation changing
            walker(4, 700.6f, 20.f, -2.5f), // walking in from far away
            walker(5, 100.f, 100.f, 0.f), // near, standing
            walker(6, 3000.f, 0.f, 0.f), // far, standing
        };
        std::map<int32_t, int32_t> staleSince; // far entities whose flags the client does not show yet
        std::vector<EntityState> before;
        for (int32_t u = 0; u < 40; ++u) {
            SCOPED_TRACE(u);
            if (u > 0) {
                for (EntityState& s : world) {
                    if (s.number == 2 && u % 7 == 0)
                        s.dx = -s.dx;
                    s.x += s.dx * step;
                }
                if (u % 6 == 0)
                    ++world[3].flags2;
            }
            const std::vector<EntityRelevance> relevance = relevanceAround(world, 0.f, 0.f);
            ASSERT_TRUE(line.send(world, relevance));
            const std::vector<EntityState>& shown = line.shown();
            const std::vector<EntityState> recorded = line.recorded();
            ASSERT_EQ(shown.size(), world.size());
            ASSERT_EQ(recorded.size(), world.size());
            for (size_t i = 0; i < world.size(); ++i) {
                const EntityState& truth = world[i];
                const EntityState& got = shown[i];
                SCOPED_TRACE(truth.number);
                EXPECT_TRUE(sameOnTheWire(got, recorded[i])) << "the client holds what the server recorded";
                if (relevance[i] == EntityRelevance::NEAR) {
                    EXPECT_TRUE(sameOnTheWire(got, truth)) << got.x << " " << truth.x;
                } else {
                    EXPECT_LE(std::fabs(got.x - truth.x), EntityListWriter::FAR_TOLERANCE);
                    EXPECT_LE(std::fabs(got.y - truth.y), EntityListWriter::FAR_TOLERANCE);
                    EXPECT_EQ(got.x, std::round(got.x)) << "far positions go in whole pixels";
                    if (got.flags2 != truth.flags2)
                        staleSince.emplace(truth.number, u);
                    else
                        staleSince.erase(truth.number);
                    for (const auto& [number, since] : staleSince)
                        EXPECT_LT(u - since, EntityListWriter::FAR_REFRESH_UPDATES) << "a change waits its turn";
                }
                if (!before.empty()) {
                    const EntityState& previous = before[i];
                    EXPECT_TRUE(sameOnTheWire(got, previous) || sameOnTheWire(got, truth)
                        || sameOnTheWire(got, EntityListWriter::coarse(truth)))
                        << "an update shows the entity as it was or as it is, never older";
                }
            }
            if (line.hasBase) {
                for (int32_t still : { 5, 6 })
                    EXPECT_EQ(std::count(line.listed.begin(), line.listed.end(), still), 0)
                        << "an entity that stands still costs nothing";
                EXPECT_EQ(std::count(line.listed.begin(), line.listed.end(), 0), 1) << "a near walker, every update";
            }
            before = shown;
        }
        EXPECT_GT(std::count(line.listed.begin(), line.listed.end(), 4), 0);
    }
}

TEST_F(EntityListWriterTest, WhenTheMessageIsFullArrivalsAndRemovalsGoFirstAndTheRestFollows)
{
    Line line;
    std::vector<EntityState> world;
    for (int32_t n = 0; n < 300; ++n)
        world.push_back(walker(n, static_cast<float>(n) + 0.37f, -0.11f * static_cast<float>(n), 0.013f * n));
    const std::vector<EntityRelevance> allNear(static_cast<size_t>(Snapshot::MAX_ENTITIES), EntityRelevance::NEAR);
    ASSERT_TRUE(line.send(world, allNear));

    // Everything moves, one entity leaves and one arrives; the message holds about a third of it.
    for (EntityState& s : world) {
        s.x += 1.17f;
        s.flags2 = 0x9e3779b9u * static_cast<uint32_t>(s.number + 1);
    }
    world.erase(world.begin() + 150);
    world.push_back(walker(400, 5.5f, 6.5f, 1.f));
    const int32_t limit = Message::HEADER_BITS + 3000 * 8;
    ASSERT_TRUE(line.send(world, allNear, limit));
    EXPECT_GT(line.result.leftOut, 0);
    EXPECT_TRUE(std::count(line.listed.begin(), line.listed.end(), 150)) << "the removal";
    EXPECT_TRUE(std::count(line.listed.begin(), line.listed.end(), 400)) << "the arrival";
    EXPECT_EQ(find(line.shown(), 150), nullptr);
    ASSERT_NE(find(line.shown(), 400), nullptr);
    const std::vector<EntityState> recorded = line.recorded();
    ASSERT_EQ(line.shown().size(), recorded.size());
    for (size_t i = 0; i < recorded.size(); ++i)
        EXPECT_TRUE(sameOnTheWire(line.shown()[i], recorded[i])) << "left out, the base's state is recorded";

    // The following updates bring the rest.
    for (int32_t pass = 0; pass < 5 && line.result.leftOut + line.result.records > 0; ++pass)
        ASSERT_TRUE(line.send(world, allNear, limit));
    EXPECT_EQ(line.result.records, 0) << "nothing left to say";
    ASSERT_EQ(line.shown().size(), world.size());
    for (size_t i = 0; i < world.size(); ++i)
        EXPECT_TRUE(sameOnTheWire(line.shown()[i], world[i])) << world[i].number;
}

// A fight that makes and ends entities faster than a full message carries (the trails of a rain of embers) does
// not hold the players back: a player's change goes out before the arrivals, and the other players' copies follow
// it in the same update.
TEST_F(EntityListWriterTest, WhenArrivalsFillTheMessageAPlayersChangeGoesFirst)
{
    Line line;
    EntityState player(EntityType::PLAYER, 330.f, 468.f);
    player.number = 900;
    std::vector<EntityState> world { player };
    const std::vector<EntityRelevance> allNear(static_cast<size_t>(Snapshot::MAX_ENTITIES), EntityRelevance::NEAR);
    ASSERT_TRUE(line.send(world, allNear));

    // The player has moved; six hundred entities arrive, and the message holds about a third of them.
    world.back().x = 408.f;
    for (int32_t n = 0; n < 600; ++n)
        world.insert(world.end() - 1, walker(n, static_cast<float>(n) + 0.37f, 0.41f * n, 0.013f * n));
    ASSERT_TRUE(line.send(world, allNear, Message::HEADER_BITS + 3000 * 8));
    EXPECT_GT(line.result.leftOut, 0);
    EXPECT_TRUE(std::count(line.listed.begin(), line.listed.end(), 900)) << "the player's change";
    const EntityState* shown = find(line.shown(), 900);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->x, 408.f);
    EXPECT_GT(line.listed.size(), 100u) << "the arrivals fill the rest";
}

TEST_F(EntityListWriterTest, TheNearBoxReachesPastTheViewAroundTheViewer)
{
    struct Case {
        float x, y, width, height;
        EntityRelevance expected;
    };
    const float w = EntityListWriter::NEAR_HALF_WIDTH;
    const float h = EntityListWriter::NEAR_HALF_HEIGHT;
    const Case cases[] = {
        { 1000.f + w, 500.f, 16.f, 16.f, EntityRelevance::NEAR },
        { 1000.f + w + 0.5f, 500.f, 16.f, 16.f, EntityRelevance::FAR },
        { 1000.f - w - 100.f, 500.f, 100.f, 16.f, EntityRelevance::NEAR }, // a wide body reaching in
        { 1000.f, 500.f - h - 17.f, 16.f, 16.f, EntityRelevance::FAR },
        { 1000.f, 500.f + h, 16.f, 16.f, EntityRelevance::NEAR },
        { std::nanf(""), 0.f, 16.f, 16.f, EntityRelevance::NEAR },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        EXPECT_EQ(EntityListWriter::relevanceOf(c.x, c.y, c.width, c.height, 1000.f, 500.f), c.expected);
    }

    // A link carried along by another's copy is near only on the view, which the near box reaches past.
    const float vw = EntityListWriter::VIEW_HALF_WIDTH;
    const float vh = EntityListWriter::VIEW_HALF_HEIGHT;
    const Case carried[] = {
        { 1000.f + vw, 500.f, 8.f, 8.f, EntityRelevance::NEAR_COARSE },
        { 1000.f + vw + 0.5f, 500.f, 8.f, 8.f, EntityRelevance::FAR },
        { 1000.f, 500.f - vh - 8.f, 8.f, 8.f, EntityRelevance::NEAR_COARSE },
        { 1000.f, 500.f + vh + 1.f, 8.f, 8.f, EntityRelevance::FAR },
        { std::nanf(""), 0.f, 8.f, 8.f, EntityRelevance::NEAR_COARSE },
    };
    for (const Case& c : carried) {
        SCOPED_TRACE(testing::Message() << "carried " << c.x << ", " << c.y);
        EXPECT_EQ(EntityListWriter::carriedRelevanceOf(c.x, c.y, c.width, c.height, 1000.f, 500.f), c.expected);
    }
    EXPECT_LT(vw, w);
    EXPECT_LT(vh, h);
}

TEST_F(EntityListWriterTest, ANearCreatureGoesInEveryUpdateItChangesInWholePixels)
{
    const float step = static_cast<float>(EntityListWriter::STEPS_PER_UPDATE);
    for (const int32_t lag : { 0, 3 }) {
        SCOPED_TRACE(lag);
        Line line(lag);
        std::vector<EntityState> world = { walker(0, 40.3f, 10.6f, 0.43f), walker(1, -60.2f, 20.4f, 0.37f) };
        std::vector<EntityRelevance> relevance(static_cast<size_t>(Snapshot::MAX_ENTITIES), EntityRelevance::NEAR);
        relevance[0] = EntityRelevance::NEAR_COARSE;
        for (int32_t u = 0; u < 12; ++u) {
            SCOPED_TRACE(u);
            for (EntityState& s : world) {
                s.x += s.dx * step;
                s.dy = 0.05f * static_cast<float>(u);
            }
            ASSERT_TRUE(line.send(world, relevance));
            const std::vector<EntityState>& shown = line.shown();
            ASSERT_EQ(shown.size(), 2u);
            EXPECT_EQ(shown[0].x, std::round(world[0].x)) << "the creature's place in whole pixels";
            EXPECT_EQ(shown[0].y, std::round(world[0].y));
            EXPECT_EQ(shown[0].dx, world[0].dx) << "its velocity exactly";
            EXPECT_EQ(shown[0].dy, world[0].dy);
            EXPECT_TRUE(sameOnTheWire(shown[1], world[1])) << "any other near entity exactly";
            if (line.hasBase)
                EXPECT_EQ(std::count(line.listed.begin(), line.listed.end(), 0), 1) << "each change at once";
        }
    }
}

// A near creature at rest whose speed is still dying away changes nothing its copy shows: it stays off the line
// until it moves a pixel or anything else of it changes, and then goes out at once.
TEST_F(EntityListWriterTest, ANearCreaturesDyingSpeedStaysOffTheLineUntilItMoves)
{
    for (const int32_t lag : { 0, 3 }) {
        SCOPED_TRACE(lag);
        Line line(lag);
        EntityState rat = walker(2, 40.f, 10.f, 0.12f);
        std::vector<EntityRelevance> relevance(static_cast<size_t>(Snapshot::MAX_ENTITIES), EntityRelevance::NEAR);
        relevance[2] = EntityRelevance::NEAR_COARSE;
        // Until the client acknowledges the state it holds, each update names it again.
        for (int32_t i = 0; i <= lag + 1; ++i)
            ASSERT_TRUE(line.send({ rat }, relevance));
        for (int32_t u = 0; u < 6; ++u) {
            rat.dx *= 0.5f;
            rat.dy = 0.01f * static_cast<float>(u % 2);
            ASSERT_TRUE(line.send({ rat }, relevance));
            EXPECT_TRUE(line.listed.empty()) << u;
        }
        rat.hp -= 3.f;
        ASSERT_TRUE(line.send({ rat }, relevance));
        EXPECT_EQ(line.listed, std::vector<int32_t> { 2 }) << "a blow at once";
        EXPECT_EQ(find(line.shown(), 2)->dx, rat.dx);
        for (int32_t i = 0; i < lag + 1; ++i)
            ASSERT_TRUE(line.send({ rat }, relevance));
        rat.dx = 0.4f;
        ASSERT_TRUE(line.send({ rat }, relevance));
        EXPECT_EQ(line.listed, std::vector<int32_t> { 2 }) << "it walks off: 1.2 pixels by the next update";
        EXPECT_EQ(find(line.shown(), 2)->dx, 0.4f);
    }
}

// A body segment whose copy places itself behind the one in front: its place goes out once it strays more than
// the tolerance from what the client holds, its velocity and the bits its kind's copy runs at its own pace on its
// turn, and every other change at once; the client never holds a state the server did not record for it.
TEST_F(EntityListWriterTest, ASelfPlacedSegmentsPlaceGoesOutOnceItStraysItsOwnPaceOnItsTurn)
{
    registerGameKinds();
    const uint32_t paced = EntityFactory::getKind(EntityType::BOSS_TOWER_SERPENT).copyPacedBits[4];
    ASSERT_NE(paced, 0u) << "the serpent's copy turns its segments itself";
    const float tolerance = EntityListWriter::SELF_PLACED_TOLERANCE;
    for (const int32_t lag : { 0, 3 }) {
        SCOPED_TRACE(lag);
        Line line(lag);
        EntityState segment(EntityType::BOSS_TOWER_SERPENT, 100.2f, 50.7f);
        segment.number = 4;
        segment.hp = 40.f;
        std::vector<EntityRelevance> relevance(static_cast<size_t>(Snapshot::MAX_ENTITIES), EntityRelevance::NEAR);
        relevance[4] = EntityRelevance::SELF_PLACED;
        ASSERT_TRUE(line.send({ segment }, relevance));
        int32_t named = 0;
        int32_t sinceOwnPace = 0;
        constexpr int32_t UPDATES = 24;
        for (int32_t u = 1; u <= UPDATES; ++u) {
            SCOPED_TRACE(u);
            segment.x += 0.9f;
            segment.y -= 0.4f;
            segment.dx = 0.3f + 0.01f * static_cast<float>(u);
            segment.flags5 = static_cast<uint32_t>(u) & paced;
            if (u == 9)
                segment.flags |= 1u; // it dies
            ASSERT_TRUE(line.send({ segment }, relevance));
            named += static_cast<int32_t>(std::count(line.listed.begin(), line.listed.end(), 4));
            const EntityState* shown = find(line.shown(), 4);
            ASSERT_NE(shown, nullptr);
            EXPECT_LE(std::fabs(shown->x - segment.x), tolerance + 0.5f);
            EXPECT_LE(std::fabs(shown->y - segment.y), tolerance + 0.5f);
            EXPECT_EQ(shown->flags, segment.flags) << "any other change at once";
            EXPECT_EQ(shown->hp, segment.hp);
            sinceOwnPace = shown->dx == segment.dx && shown->flags5 == segment.flags5 ? 0 : sinceOwnPace + 1;
            EXPECT_LT(sinceOwnPace, EntityListWriter::FAR_REFRESH_UPDATES) << "its velocity and heading on its turn";
            const std::vector<EntityState> recorded = line.recorded();
            ASSERT_EQ(recorded.size(), 1u);
            EXPECT_TRUE(sameOnTheWire(recorded[0], *shown));
        }
        // A late acknowledgement names it again until the client holds what the server recorded last.
        if (lag == 0)
            EXPECT_LE(named, UPDATES / 2) << "it stays off most updates";
    }
}

} // namespace

// The client's own player: its place and velocity are the client's, so an update that only moves it names it not;
// the rest of its state still arrives. An effect unused by the client never arrives, not even once it would be
// used (it would play late); one the client was already sent stays, and a new one at a freed number is judged anew.
TEST_F(EntityListWriterTest, TheOwnPlayersMotionAndUnusedEffectsStayOffTheLine)
{
    {
        Line line;
        EntityState own(EntityType::PLAYER, 100.f, 200.f);
        own.number = 1;
        EntityState effect(EntityType::NET_EVENT, 3000.f, 200.f);
        effect.number = 2;
        EntityState sent(EntityType::NET_EVENT, 120.f, 200.f);
        sent.number = 3;
        std::vector<EntityRelevance> relevance(static_cast<size_t>(Snapshot::MAX_ENTITIES), EntityRelevance::NEAR);
        relevance[1] = EntityRelevance::OWN;
        relevance[2] = EntityRelevance::UNUSED;
        ASSERT_TRUE(line.send({ own, effect, sent }, relevance));
        ASSERT_NE(find(line.shown(), 1), nullptr);
        EXPECT_EQ(find(line.shown(), 1)->x, 100.f); // an arrival comes whole
        EXPECT_EQ(find(line.shown(), 2), nullptr);
        EXPECT_EQ(line.result.withheld, 1);

        relevance[3] = EntityRelevance::UNUSED;
        for (int32_t i = 1; i <= 4; ++i) {
            own.x = 100.f + 3.5f * static_cast<float>(i);
            own.dx = 3.5f;
            relevance[2] = i >= 2 ? EntityRelevance::NEAR : EntityRelevance::UNUSED; // the player comes near it
            ASSERT_TRUE(line.send({ own, effect, sent }, relevance));
            EXPECT_EQ(std::count(line.listed.begin(), line.listed.end(), 1), 0) << i;
            EXPECT_EQ(find(line.shown(), 2), nullptr) << i;
            EXPECT_NE(find(line.shown(), 3), nullptr) << i;
            EXPECT_EQ(find(line.shown(), 1)->x, 100.f) << i;
            for (const EntityState& s : line.recorded())
                EXPECT_TRUE(find(line.shown(), s.number) && sameOnTheWire(*find(line.shown(), s.number), s));
        }
        own.flags = 5;
        ASSERT_TRUE(line.send({ own, effect, sent }, relevance));
        ASSERT_NE(find(line.shown(), 1), nullptr);
        EXPECT_EQ(find(line.shown(), 1)->flags, 5u);
        EXPECT_EQ(find(line.shown(), 1)->x, 100.f);

        // The effect ends; a near one made later at its number arrives.
        ASSERT_TRUE(line.send({ own, sent }, relevance));
        EntityState next(EntityType::NET_EVENT, 130.f, 210.f);
        next.number = 2;
        ASSERT_TRUE(line.send({ own, next, sent }, relevance));
        ASSERT_NE(find(line.shown(), 2), nullptr);
        EXPECT_EQ(find(line.shown(), 2)->x, 130.f);
    }
}

// An effect plays when its copy arrives. To a client whose connection lags it goes in at most MAX_EFFECT_SENDS
// updates before one of them is acknowledged, and a client that took one and let its copy go never gets it back
// from a base that has it (it would play again); a creature arriving with it is sent until it is acknowledged, and
// so is the effect to any other client. A later effect at the same number starts afresh.
TEST_F(EntityListWriterTest, ALaggingClientIsSentAnEffectAFewTimesAndNeverBackOnceGivenUp)
{
    for (const bool lagging : { false, true }) {
        SCOPED_TRACE(lagging ? "lagging" : "not lagging");
        Line line(6);
        line.writer.limitEffectSends(lagging);
        EntityState player(EntityType::PLAYER, 100.f, 200.f);
        player.number = 1;
        EntityState effect(EntityType::NET_EVENT, 120.f, 200.f);
        effect.number = 2;
        effect.dx = 3.5f;
        const EntityState creature = walker(3, 140.f, 200.f, 0.f);
        const std::vector<EntityRelevance> near(static_cast<size_t>(Snapshot::MAX_ENTITIES), EntityRelevance::NEAR);
        std::vector<int32_t> effectListed;
        std::vector<int32_t> effectShown;
        for (int32_t i = 1; i <= 12; ++i) {
            ASSERT_TRUE(line.send({ player, effect, creature }, near));
            if (std::count(line.listed.begin(), line.listed.end(), 2))
                effectListed.push_back(i);
            if (find(line.shown(), 2))
                effectShown.push_back(i);
            EXPECT_NE(find(line.shown(), 3), nullptr) << i;
            const std::vector<EntityState> recorded = line.recorded();
            ASSERT_EQ(line.shown().size(), recorded.size()) << i;
            for (size_t k = 0; k < recorded.size(); ++k)
                EXPECT_TRUE(sameOnTheWire(line.shown()[k], recorded[k])) << i;
        }
        if (lagging) {
            // Three arrivals; then held back, and each base that has it (those three, acknowledged) takes it off
            // again; then nothing more.
            EXPECT_EQ(effectListed, (std::vector<int32_t> { 1, 2, 3, 8, 9, 10 }));
            EXPECT_EQ(effectShown, (std::vector<int32_t> { 1, 2, 3 }));
            EXPECT_TRUE(line.writer.gaveUpOn(2));
        } else {
            EXPECT_EQ(effectListed, (std::vector<int32_t> { 1, 2, 3, 4, 5, 6, 7 }));
            EXPECT_EQ(effectShown.size(), 12u);
            EXPECT_FALSE(line.writer.gaveUpOn(2));
        }

        // The effect ends; another made later at its number arrives.
        ASSERT_TRUE(line.send({ player, creature }, near));
        EXPECT_FALSE(line.writer.gaveUpOn(2));
        EntityState next(EntityType::NET_EVENT, 130.f, 210.f);
        next.number = 2;
        ASSERT_TRUE(line.send({ player, next, creature }, near));
        ASSERT_NE(find(line.shown(), 2), nullptr);
        EXPECT_EQ(find(line.shown(), 2)->x, 130.f);
    }
}
