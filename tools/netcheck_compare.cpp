// What netcheck compares (--play): the entities the server replicates, and a client's copies of them against what
// the server held, where they stand and field by field.

#include "netcheck_compare.h"

#include "base/Log.h"
#include "combat/Weapon.h"
#include "entity/EntityFactory.h"
#include "entity/StatusEffect.h"
#include "entity/Unit.h"
#include "net/ClientConnection.h"
#include "net/EntityListWriter.h"
#include "net/Snapshot.h"
#include "net/events/NetEvent.h"

#include <algorithm>
#include <cmath>

namespace netcheck {

namespace {

// Whether clients make copies of the kind (its line in the kind table).
bool madeByClients(EntityType type)
{
    const int32_t value = static_cast<int32_t>(type);
    return value >= 0 && value < ENTITY_TYPE_COUNT && EntityFactory::getKind(type).fromNetwork;
}

// Kinds whose client copies come from game events alone: the server holds them but sends no state of them.
bool travelsByEventsOnly(EntityType type)
{
    return type == EntityType::COMBAT_TEXT;
}

bool withinTile(const sf::Vector2f& a, const sf::Vector2f& b)
{
    return std::fabs(a.x - b.x) <= DESYNC_TOLERANCE && std::fabs(a.y - b.y) <= DESYNC_TOLERANCE;
}

} // namespace

// Whether every client should hold a copy of the server's entity: clients make its kind or it carries the
// replication mark, and it is neither a kind that travels by events only nor a weapon in a wielder's hand
// (the wielder's copy shows it).
bool replicatedByServer(const Entity& entity)
{
    if (travelsByEventsOnly(entity.type))
        return false;
    if (entity.type == EntityType::WEAPON) {
        const auto* weapon = dynamic_cast<const Weapon*>(&entity);
        if (weapon && weapon->parent)
            return false;
    }
    return entity.networked || madeByClients(entity.type);
}

std::string kindName(EntityType type)
{
    const char* identifier = entityTypeIdentifier(static_cast<int>(type));
    return *identifier != '\0' ? std::string(identifier) : "kind " + std::to_string(static_cast<int>(type));
}

// What a client's game keeps, field by field, in the step in which it applied the update it is compared on (before
// its copies step on): every copy of the update's entities against the state that brought it (what it draws from),
// except the client's own player, which sends its state rather than takes it; every player the client holds against
// the server's record of him (stats, level, items, equipment); and the party's gold and experience.
// A copy the compared update has just made has not stepped into its first state yet (it shows what it was made
// with until its first step): copies not in heldBefore (those the client held before it applied the update) are left
// out. A client that is behind (heldBefore null) applied its last update long before: its copies have run on by
// themselves since, so only its players and party are compared (it counts as behind).
void countFieldDesyncs(const ClientConnection& c, const GameEngine& client, const GameEngine& server,
    const ServerWatch& watch, const std::deque<copy_fields::PlayerRecord>& ownRecords,
    const std::deque<AppliedUpdate>& applied, const std::map<size_t, std::deque<uint32_t>>& ownStatus,
    const std::set<const Entity*>* heldBefore, DesyncCount& count)
{
    const size_t slot = c.myPlayerIndex;
    if (c.lastSnapshot && heldBefore) {
        // Per entity number, the states of it the client took in over the last second, and at least in its last
        // few updates, newest first: a copy that smooths its way through them (a remote player walks through the
        // last three it took, however long a lossy line took to bring them) may show any of them. They are the
        // updates the client applied (applied, newest last), not the connection's ring of received ones, which a
        // silence longer than the ring empties: a remote player's copy still shows the state it took before the
        // silence until its next step.
        std::vector<const AppliedUpdate*> recent;
        for (auto it = applied.rbegin(); it != applied.rend(); ++it)
            if (it->frame <= c.lastSnapshot->frame)
                recent.push_back(&*it);
        for (size_t kept = 0; kept < recent.size(); ++kept)
            if (kept >= SMOOTHED_UPDATES && recent[kept]->serverTime < c.lastSnapshot->serverTime - SMOOTHED_WHILE) {
                recent.resize(kept);
                break;
            }
        std::unordered_map<int32_t, std::vector<const EntityState*>> sentOf;
        for (const AppliedUpdate* update : recent)
            for (const EntityState& state : update->entities)
                sentOf[state.number].push_back(&state);
        for (int32_t i = 0; i < c.lastSnapshot->count; ++i) {
            const EntityState& sent = c.lastSnapshot->entities[static_cast<size_t>(i)];
            const auto copy = c.netEntities.find(sent.number);
            if (copy == c.netEntities.end() || !copy->second || copy->second == c.myPlayer
                || static_cast<int32_t>(copy->second->type) != sent.type || !heldBefore->contains(copy->second.get()))
                continue;
            std::vector<const EntityState*>& states = sentOf[sent.number];
            std::erase_if(states, [&](const EntityState* state) { return state->type != sent.type; });
            for (const copy_fields::FieldLost& lost : copy_fields::stateFieldsLost(states, *copy->second)) {
                // A player's status effects reach the other clients by the server's word as they begin, while the
                // server's record of a client's player takes them from that client's report a line's delay later:
                // a copy of him keeps his effects as his own client held them over its last steps.
                if (lost.field == "statusEffects" && copy->second->type == EntityType::PLAYER) {
                    const auto& player = static_cast<const Player&>(*copy->second);
                    const auto held = ownStatus.find(player.playerIndex);
                    if (held != ownStatus.end()
                        && std::find(held->second.begin(), held->second.end(), statusWordOf(player))
                            != held->second.end())
                        continue;
                }
                count.addField(kindName(copy->second->type), lost.field);
                LOG(L_INFO) << "netcheck: client " << slot << "'s " << kindName(copy->second->type) << " "
                            << sent.number << " does not keep the " << lost.field << " it was sent: 0x" << std::hex
                            << lost.sent << " sent, 0x" << lost.kept << " kept (status effects 0x"
                            << (states.empty() ? 0u : states.front()->statusEffectFlags) << " sent, " << states.size()
                            << " states)" << std::dec;
            }
        }
    }
    for (size_t p = 0; p < server.players.size() && p < client.players.size(); ++p) {
        const Player* original = server.players[p].get();
        const Player* mine = client.players[p].get();
        if (!original || !mine)
            continue;
        // The client's own player leads the server's record of him, which follows its reports: the server's is held
        // to what the client's held over its last steps. Another player's record reaches the client a line's delay
        // after the server's changed: the client's is held to what the server's was over its last two seconds.
        std::vector<std::string> differing;
        if (mine == c.myPlayer.get()) {
            std::vector<copy_fields::PlayerRecord> held { copy_fields::playerRecordOf(*mine) };
            held.insert(held.end(), ownRecords.begin(), ownRecords.end());
            differing = copy_fields::playerFieldsDiffering(copy_fields::playerRecordOf(*original), held);
        } else {
            std::vector<copy_fields::PlayerRecord> held { copy_fields::playerRecordOf(*original) };
            const int64_t since = watch.moments.empty() ? 0 : watch.moments.back().clock - 2000000;
            for (const Moment& moment : watch.moments)
                if (moment.clock >= since && p < moment.players.size() && moment.players[p])
                    held.push_back(*moment.players[p]);
            differing = copy_fields::playerFieldsDiffering(copy_fields::playerRecordOf(*mine), held);
        }
        for (const std::string& field : differing) {
            count.addField(kindName(EntityType::PLAYER), field);
            LOG(L_INFO) << "netcheck: client " << slot << "'s player " << p << " differs from the server's in "
                        << field;
        }
    }
    // The party's record travels in every update's header: the client holds the one of the last update it applied,
    // which the server took at that update's clock (or in the step before it).
    copy_fields::PartyRecord sentParty = copy_fields::partyRecordOf(server);
    if (c.lastSnapshot) {
        std::vector<copy_fields::PartyRecord> taken;
        for (const Moment& moment : watch.moments) {
            if (moment.clock > c.lastSnapshot->serverTime)
                break;
            taken.push_back(moment.party);
            if (taken.size() > 2)
                taken.erase(taken.begin());
        }
        const copy_fields::PartyRecord mine = copy_fields::partyRecordOf(client);
        if (!taken.empty())
            sentParty = std::find(taken.begin(), taken.end(), mine) != taken.end() ? mine : taken.back();
    }
    for (const std::string& field : copy_fields::partyFieldsDiffering(sentParty, copy_fields::partyRecordOf(client))) {
        count.addField("party", field);
        LOG(L_INFO) << "netcheck: client " << slot << "'s party differs from the server's in " << field;
    }
}

uint32_t statusWordOf(const Unit& unit)
{
    uint32_t word = 0;
    for (const std::unique_ptr<StatusEffect>& effect : unit.statusEffects)
        if (effect && effect->type >= 0 && effect->type < 32)
            word |= 1u << effect->type;
    return word;
}

uint8_t effectUnusedBy(const Entity& effect, const GameEngine& engine)
{
    const auto* event = dynamic_cast<const NetEvent*>(&effect);
    if (!event)
        return 0;
    uint8_t unused = 0;
    for (size_t slot = 0; slot < engine.players.size() && slot < 8; ++slot) {
        const Player* viewer = engine.players[slot].get();
        if (!viewer || !viewer->level)
            continue;
        const bool own = event->originator != NetEvent::NO_ORIGINATOR && event->originator == viewer->getPlayerIndex();
        const bool far = EntityListWriter::relevanceOf(effect.x, effect.y, effect.width, effect.height,
                             viewer->x + viewer->width / 2.f, viewer->y + viewer->height / 2.f)
            == EntityRelevance::FAR;
        const bool unseen
            = (event->kind == NetEvent::KIND_SOUND && event->positional) || event->kind == NetEvent::KIND_PARTICLES;
        if (own || (far && unseen))
            unused |= static_cast<uint8_t>(1u << slot);
    }
    return unused;
}

uint8_t effectGivenUpBy(const Entity& effect, const Server& server)
{
    uint8_t givenUp = 0;
    for (const auto& record : server.clientData) {
        if (!record || !record->player || !effect.networked)
            continue;
        const int32_t slot = record->player->getPlayerIndex();
        if (slot >= 0 && slot < 8 && record->entityList.gaveUpOn(effect.netId))
            givenUp |= static_cast<uint8_t>(1u << slot);
    }
    return givenUp;
}

void noteEventsHeld(std::unordered_map<int32_t, int64_t>& eventsHeld, const ClientConnection& c)
{
    if (!c.lastSnapshot)
        return;
    for (const auto& [netId, copy] : c.netEntities)
        if (copy && copy->type == EntityType::NET_EVENT)
            eventsHeld[netId] = c.lastSnapshot->serverTime;
}

void noteApplied(std::deque<AppliedUpdate>& applied, const Snapshot& update)
{
    AppliedUpdate& noted = applied.emplace_back();
    noted.frame = update.frame;
    noted.serverTime = update.serverTime;
    const auto count = static_cast<size_t>(std::clamp<int32_t>(update.count, 0, Snapshot::MAX_ENTITIES));
    noted.entities.assign(update.entities.begin(), update.entities.begin() + static_cast<std::ptrdiff_t>(count));
    while (applied.size() > SMOOTHED_UPDATES && applied.front().serverTime < update.serverTime - SMOOTHED_WHILE)
        applied.pop_front();
}

// One client's copies against what the server held. The client's last applied update carries the server clock
// it was taken at: what the server replicated then, and had held for a while before, is expected on the client,
// alive on both sides, of the same kind, within a tile of a place the server's entity took between then (less
// the catch-up time) and now. The client's copies of entities the server held at no time in that while are
// desyncs too. A client that is behind (it applied no update taken after the input stopped, though it was given
// time) is held to what the server replicates now. The client's own player leads the server's copy, which follows
// its reports: it strays when no place it took in its last steps (ownPlaces) is within a tile of the server's.
void countDesyncs(const ServerWatch& watch, const ClientConnection& c, const std::deque<sf::Vector2f>& ownPlaces,
    const std::unordered_map<int32_t, int64_t>& eventsHeld, bool behind, DesyncCount& count)
{
    if (watch.moments.empty())
        return;
    const size_t slot = c.myPlayerIndex;
    const int64_t now = watch.moments.back().clock;
    const int64_t applyTime = behind ? now : c.lastSnapshot->serverTime;
    const int64_t from = applyTime - CATCH_UP;

    // The moment of the client's update: the last one at or before its clock (the first kept one if none is).
    const Moment* atUpdate = &watch.moments.front();
    for (const Moment& moment : watch.moments)
        if (moment.clock <= applyTime)
            atUpdate = &moment;

    // Per entity, its places and death in the while, and the network ids the server used in it.
    struct Track {
        std::vector<sf::Vector2f> places;
        bool died = false;
    };
    std::unordered_map<uint64_t, Track> tracks;
    std::set<int32_t> heldIds;
    for (const Moment& moment : watch.moments) {
        if (moment.clock < from)
            continue;
        for (const Sighting& seen : moment.entities) {
            Track& track = tracks[seen.serial];
            track.places.emplace_back(seen.x, seen.y);
            track.died = track.died || seen.dead;
            if (seen.netId >= 0)
                heldIds.insert(seen.netId);
        }
    }

    for (const Sighting& seen : atUpdate->entities) {
        if (!seen.replicated || seen.dead || seen.firstSeen > applyTime - ARRIVAL)
            continue;
        const Track& track = tracks[seen.serial];
        if (track.died)
            continue;
        ++count.compared;
        const auto copy = seen.netId >= 0 ? c.netEntities.find(seen.netId) : c.netEntities.end();
        if (copy == c.netEntities.end() || !copy->second) {
            // The server leaves out of a client's updates an effect its own player caused or one it would not see
            // or hear (a sound at a place or particles far off its screen), and to a lagging client one it has
            // sent as often as such a client is sent one.
            if (seen.type == EntityType::NET_EVENT && slot < 8 && ((seen.unusedBy | seen.givenUpBy) & (1u << slot)) != 0)
                continue;
            // A one-shot effect's copy plays out on its own and leaves; the server's may stay on until every
            // client has answered for it. One the client held since the server made it has been shown.
            if (seen.type == EntityType::NET_EVENT) {
                const auto held = eventsHeld.find(seen.netId);
                if (held != eventsHeld.end() && held->second >= seen.firstSeen)
                    continue;
            }
            count.add(seen.type);
            LOG(L_INFO) << "netcheck: client " << slot << " lacks the server's " << kindName(seen.type) << " "
                        << seen.netId << " at (" << seen.x << ", " << seen.y << ")"
                        << (seen.netId < 0 ? ", which the server never sent" : "");
            continue;
        }
        const Entity& entity = *copy->second;
        if (entity.type != seen.type) {
            count.add(seen.type);
            LOG(L_INFO) << "netcheck: client " << slot << " holds the server's " << kindName(seen.type) << " "
                        << seen.netId << " as a " << kindName(entity.type);
            continue;
        }
        const bool own = copy->second == c.myPlayer;
        const bool near = std::any_of(track.places.begin(), track.places.end(), [&](const sf::Vector2f& place) {
            if (own)
                return std::any_of(ownPlaces.begin(), ownPlaces.end(),
                    [&](const sf::Vector2f& mine) { return withinTile(mine, place); });
            return withinTile(sf::Vector2f(entity.x, entity.y), place);
        });
        if (!near) {
            count.add(seen.type);
            sf::Vector2f low = track.places.front();
            sf::Vector2f high = low;
            for (const sf::Vector2f& place : track.places) {
                low = { std::min(low.x, place.x), std::min(low.y, place.y) };
                high = { std::max(high.x, place.x), std::max(high.y, place.y) };
            }
            LOG(L_INFO) << "netcheck: client " << slot << "'s " << kindName(seen.type) << " " << seen.netId
                        << " is at (" << entity.x << ", " << entity.y << "); the server's was within (" << low.x << ", "
                        << low.y << ") - (" << high.x << ", " << high.y << ") from " << (now - from) / 1000
                        << " ms before the comparison";
        }
    }
    for (const auto& [netId, entity] : c.netEntities) {
        if (!entity || heldIds.count(netId))
            continue;
        count.add(entity->type);
        LOG(L_INFO) << "netcheck: client " << slot << " holds " << kindName(entity->type) << " " << netId
                    << ", which the server did not hold";
    }
}

} // namespace netcheck
