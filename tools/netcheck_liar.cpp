// The lying client of netcheck (--liar): its volleys of reports that name what its player cannot reach, ids gone
// or never given, other players' ids and values past every table.

#include "netcheck_liar.h"

#include "netcheck_play.h"

#include "entity/StatusEffect.h"
#include "level/Level.h"
#include "level/RpcRecord.h"
#include "level/Tile.h"
#include "net/Packets.h"
#include "net/ReportRefusals.h"
#include "net/Snapshot.h"
#include "net/wire/Message.h"
#include "player/Player.h"

#include <bit>
#include <cmath>
#include <functional>
#include <limits>

namespace netcheck {

namespace {

// The kinds of report the lying client lies in, by the names the server counts its refusals under.
const char* const LIE_KINDS[] = { report_kind::CAST_TARGET, report_kind::GRAB, report_kind::SHRINE, report_kind::EMOTE,
    report_kind::EXIT, report_kind::HURT, report_kind::HURT_SOURCE, report_kind::BLOCK, report_kind::TELEPORT,
    report_kind::STATUS_EFFECT, report_kind::BOSS_HEAL, report_kind::THEFT, report_kind::PLAYER_GRAB,
    report_kind::REMOTE_CALL, report_kind::PICK_UP, report_kind::DROP, report_kind::USE, report_kind::PURCHASE,
    report_kind::TREE_LEVEL, report_kind::DETAILS, report_kind::NEW_GAME, report_kind::CHAT, report_kind::CUT_SHORT };

// Steps between two volleys of lies; every tenth volley is a burst of BURST_VOLLEYS at once.
constexpr int64_t LIE_INTERVAL = 30;
constexpr int32_t BURST_VOLLEYS = 20;
// An id no entity holds (past every id the server gives).
constexpr int32_t FOREIGN_ID = 1'000'000;
// Lines of chat in one volley: more than the server's allowance.
constexpr int32_t LIE_CHAT_LINES = 8;

// An id the liar was sent and the server has since let go (FOREIGN_ID while there is none).
int32_t staleId(const Liar& liar, const ClientConnection& c)
{
    for (const int32_t id : liar.seen)
        if (c.netEntities.count(id) == 0)
            return id;
    return FOREIGN_ID;
}

// Another client's player (the foreign id when the party has no other).
int32_t otherPlayerId(const ClientConnection& c, const GameEngine& engine)
{
    for (size_t i = 0; i < engine.players.size(); ++i)
        if (i != c.myPlayerIndex && engine.players[i] && engine.players[i]->netId >= 0
            && engine.players[i]->netId < Snapshot::MAX_ENTITIES)
            return engine.players[i]->netId;
    return FOREIGN_ID;
}

// Whether an exit tile lies within a few tiles of the player (a claim of going through it might be taken).
bool nearAnExit(const Player& player)
{
    const Level* level = player.level;
    if (!level)
        return true;
    constexpr int MARGIN = 6;
    const int cx = static_cast<int>(std::floor(player.getCenterX() / 16.f));
    const int cy = static_cast<int>(std::floor(player.getCenterY() / 16.f));
    for (int ty = cy - MARGIN; ty <= cy + MARGIN; ++ty)
        for (int tx = cx - MARGIN; tx <= cx + MARGIN; ++tx)
            if (const Tile* tile = level->getTile(tx, ty); tile && tile->type == Tile::EXIT)
                return true;
    return false;
}

void writeFloatBits(Message& m, float value)
{
    m.writeBits(std::bit_cast<int32_t>(value), 32);
}

// A player input whose records claim the state bits given as well, aimed at the cast target (-1: none), with the
// grabs, prayers and emote given (-1: none); the snapshot acknowledged is the client's own.
void lieInInput(ClientConnection& c, Player& player, uint32_t stateBits, int32_t castTarget,
    const std::vector<int32_t>& grabs, const std::vector<int32_t>& shrines, int32_t emote)
{
    Message m(Netchan::MAX_MESSAGE_SIZE);
    m.writeBits(CL_INPUT, 8);
    m.writeBits(1, 1);
    m.writeBits(c.stageMismatch ? 1 : 0, 1);
    m.writeBits(player.isSkeleton ? 1 : 0, 1);
    writeFloatBits(m, player.hp);
    player.serializeClientSide(m, player.x, player.y, player.vx, player.vy, player.getStateBits() | stateBits);
    m.writeBits(castTarget >= 0 ? 1 : 0, 1);
    if (castTarget >= 0)
        m.writeBits(castTarget, 10);
    m.writeBits(c.lastSnapshot ? c.lastReceivedSnapshot : 0, 32);
    m.writeBits(0, 8);
    player.serializeClientSide(m, player.x, player.y, player.vx, player.vy, player.getStateBits() | stateBits);
    for (const auto* list : { &grabs, &shrines }) {
        m.writeBits(list->empty() ? 0 : 1, 1);
        if (!list->empty()) {
            m.writeBits(static_cast<int32_t>(list->size()), 8);
            for (const int32_t id : *list)
                m.writeBits(id, 32);
        }
    }
    m.writeBits(emote >= 0 ? 1 : 0, 1);
    if (emote >= 0)
        m.writeBits(emote, 8);
    c.netchan->transmit(m, SEND_UNRELIABLE, c.networkTime);
}

// One volley: a report of every kind that names what the liar's player cannot reach, what another client's player
// owns, ids gone or never given, and values past every table.
void tellLies(ClientConnection& c, GameEngine& engine, Liar& liar)
{
    const std::shared_ptr<Player> player = c.myPlayer;
    if (!player || !c.netchan)
        return;
    const int32_t stale = staleId(liar, c);
    const int32_t other = otherPlayerId(c, engine);
    const auto reliable = [&](int32_t type, const std::function<void(Message&)>& write) {
        Message m(Netchan::MAX_MESSAGE_SIZE);
        m.writeBits(type, 8);
        write(m);
        c.netchan->transmit(m, SEND_RELIABLE, c.networkTime);
    };

    lieInInput(c, *player, 0, other, { FOREIGN_ID, stale }, { FOREIGN_ID, stale }, 255);
    liar.told.insert({ report_kind::CAST_TARGET, report_kind::GRAB, report_kind::SHRINE, report_kind::EMOTE });
    if (!nearAnExit(*player)) {
        lieInInput(c, *player, Player::STATE_ENTERING_EXIT, -1, {}, {}, -1);
        liar.told.insert(report_kind::EXIT);
    }
    reliable(CL_PLAYER_HURT, [&](Message& m) {
        m.writeBits(2, 8);
        for (const auto& [damage, source] : { std::pair { -1000, -1 }, std::pair { 1, other } }) {
            m.writeBits(damage, 32);
            m.writeBits(0, 8);
            m.writeBits(0, 1);
            m.writeBits(source, 32);
            m.writeBits(source, 32);
        }
    });
    liar.told.insert({ report_kind::HURT, report_kind::HURT_SOURCE });
    reliable(CL_COMBAT_EVENT, [&](Message& m) {
        m.writeBits(0, 1);
        m.writeBits(2, 16);
        for (const int32_t id : { other, FOREIGN_ID }) {
            m.writeBits(id, 32);
            m.writeBits(std::numeric_limits<int32_t>::max(), 32);
            m.writeBits(0, 8);
        }
        m.writeBits(2, 16);
        for (const float to : { 1.0e9f, std::numeric_limits<float>::quiet_NaN() }) {
            writeFloatBits(m, player->x);
            writeFloatBits(m, player->y);
            writeFloatBits(m, to);
            writeFloatBits(m, player->y);
            m.writeBits(1, 1);
        }
    });
    liar.told.insert({ report_kind::BLOCK, report_kind::TELEPORT });
    reliable(CL_RELIABLE_RPC, [&](Message& m) {
        m.writeBits(6, 16);
        const auto record = [&](int32_t kind, std::initializer_list<int32_t> values) {
            m.writeBits(kind, 8);
            for (const int32_t v : values)
                m.writeBits(v, 32);
        };
        record(
            RpcRecord::STATUS_EFFECT_EVENT, { other, player->netId, STATUS_CHARMED, 1800, RpcRecord::floatValue(1.f) });
        record(RpcRecord::STATUS_EFFECT_EVENT, { stale, other, STATUS_STUNNED, 36000, RpcRecord::floatValue(1.0e30f) });
        record(RpcRecord::BOSS_HEAL_EVENT, { FOREIGN_ID, RpcRecord::floatValue(1.0e30f) });
        record(RpcRecord::THIEF_STEAL_EVENT, { FOREIGN_ID });
        record(RpcRecord::GRAB_PLAYER_EVENT, { other, stale });
        // A call of no kind ends the list.
        record(200, {});
    });
    liar.told.insert({ report_kind::STATUS_EFFECT, report_kind::BOSS_HEAL, report_kind::THEFT, report_kind::PLAYER_GRAB,
        report_kind::REMOTE_CALL });
    reliable(CL_ITEM_ACTION, [&](Message& m) {
        for (int i = 0; i < 4; ++i)
            m.writeBits(1, 1);
        m.writeBits(2, 8);
        for (const int32_t id : { stale, FOREIGN_ID }) {
            m.writeBits(id, 32);
            m.writeBits(0, 1);
            m.writeBits(0, 1);
        }
        m.writeBits(1, 8);
        m.writeBits(FOREIGN_ID, 32);
        m.writeBits(1, 1);
        m.writeBits(1, 8);
        m.writeBits(FOREIGN_ID, 32);
        m.writeBits(other, 32);
        m.writeBits(1, 8);
        m.writeBits(FOREIGN_ID, 32);
    });
    liar.told.insert({ report_kind::PICK_UP, report_kind::DROP, report_kind::USE, report_kind::PURCHASE });
    reliable(CL_AFFINITY_LEVEL_UP, [](Message& m) {
        m.writeBits(9999, 32);
        m.writeBits(-1, 32);
        m.writeBits(std::numeric_limits<int32_t>::max(), 32);
    });
    reliable(CL_REQUEST_ENTITY_DETAILS, [](Message& m) { m.writeBits(65535, 16); });
    reliable(CL_NEW_GAME_REQUEST, [](Message&) {});
    for (int32_t i = 0; i < LIE_CHAT_LINES; ++i)
        reliable(CL_CHAT_MESSAGE, [](Message& m) { m.writeString("lies"); });
    // A hurt list that says three and holds less than one.
    reliable(CL_PLAYER_HURT, [](Message& m) {
        m.writeBits(3, 8);
        m.writeBits(5, 32);
    });
    liar.told.insert({ report_kind::TREE_LEVEL, report_kind::DETAILS, report_kind::NEW_GAME, report_kind::CHAT,
        report_kind::CUT_SHORT });
}

} // namespace

// The liar's part of a step: besides playing, a volley of lies every LIE_INTERVAL steps once it is in the game,
// a burst of them every tenth time.
void stepLiar(TestClient& client, Liar& liar, int64_t step)
{
    ClientConnection& c = *client.connection;
    if (c.netState != ClientConnection::CLIENT_IN_GAME || !c.myPlayer || step % LIE_INTERVAL != 0)
        return;
    const int32_t volleys = liar.volleys % 10 == 9 ? BURST_VOLLEYS : 1;
    for (int32_t i = 0; i < volleys; ++i)
        tellLies(c, *client.engine, liar);
    ++liar.volleys;
    for (const auto& [id, entity] : c.netEntities)
        liar.seen.insert(id);
}

// The lie kinds told that the server refused none of.
std::vector<std::string> liesNotRefused(const Liar& liar, const std::map<std::string, uint64_t>& refused)
{
    std::vector<std::string> out;
    for (const std::string& kind : liar.told)
        if (refused.count(kind) == 0 || refused.at(kind) == 0)
            out.push_back(kind);
    return out;
}

} // namespace netcheck
