#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct EntityState;
class Entity;
class GameEngine;
class Player;

// What a client's game keeps of the server's, field by field: the words a copy draws from against the state the
// server sent it, and what a player keeps (his stats, level, items and equipment, the party's gold and experience)
// against the server's record of him. The network check tool counts these after a played run; the names are the
// fields of its JSON line.
namespace copy_fields {

// The fields of the states the server sent that the copy would not send back: the copy's own state (what it draws
// from) is read and compared word by word ("flags" to "flags6", "statusEffects", "owner", "hp") with the states it
// was sent, newest first. A copy that smooths its way through the last states it was sent (a remote player) shows
// one of them a little late, so a word counts as lost only when it is none of the sent ones; a copy that takes every
// bit it is sent and keeps it until the next state gives none lost. Bits the kind's line marks as run at the copy's
// own pace (EntityFactory::KindLine::copyPacedBits) count as kept, and so do an item's worn and quick-slot bits while
// this machine's own player holds it (his client chooses what he wears; the server follows) and a projectile's stuck
// bits while it is stuck in him (his client judges the hits on him). The copy's state is read as the server reads its
// own entities' for an update: a kind that clears a one-shot bit once it is read (a plant's bite) clears it on the
// copy too. No sent state: none lost.
struct FieldLost {
    std::string field;
    std::uint32_t sent = 0; // the newest word sent (hit points: rounded to whole points)
    std::uint32_t kept = 0; // the word the copy gives back
};
std::vector<FieldLost> stateFieldsLost(const std::vector<const EntityState*>& sent, Entity& copy);

// What a game holds of a player: his base and bonus stats, level, the grid of his items (every slot, by kind and
// count) and his equipment (by kind, slot by slot).
struct PlayerRecord {
    std::vector<std::int32_t> baseStats;
    std::vector<std::int32_t> bonusStats;
    std::int32_t level = 0;
    std::vector<std::pair<std::int32_t, std::int32_t>> items;
    std::vector<std::pair<std::int32_t, std::int32_t>> equipment;
};
PlayerRecord playerRecordOf(const Player& player);

// The fields in which a client's copy of a player differs from the server's record of him: "baseStats",
// "bonusStats", "level", "items", "equipment". One side of a line leads the other by the line's delay: a client leads
// its own player (it picks up, equips and turns to bones on its own screen, and the server follows its reports), and
// the server leads the client's copies of the others. The second form holds a record to the leader's records over
// that while: a field differs only when it differs from every one of them.
std::vector<std::string> playerFieldsDiffering(const Player& server, const Player& client);
std::vector<std::string> playerFieldsDiffering(const PlayerRecord& record, const std::vector<PlayerRecord>& leader);

// The party's record as a game holds it: its gold (as a game update carries it, 0 to 65535), experience and level.
struct PartyRecord {
    std::int32_t gold = 0;
    std::int32_t experience = 0;
    std::int32_t partyLevel = 0;
    bool operator==(const PartyRecord&) const = default;
};
PartyRecord partyRecordOf(const GameEngine& engine);

// The fields of the party's record in which a client's game differs from the server's: "gold", "experience",
// "partyLevel". The client's record is the one of the last game update it applied, so the server's to hold it to is
// the one that update was taken from, not the one the server has moved on to since.
std::vector<std::string> partyFieldsDiffering(const PartyRecord& server, const PartyRecord& client);

} // namespace copy_fields
