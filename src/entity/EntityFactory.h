#pragma once

#include "entity/EntityType.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class Entity;
class EntityLocation;
class Level;

// The one table of how entities are made: one line per kind, for creatures, bosses, world objects, triggers,
// items and projectiles alike. Entity::spawnEntity and Room::createEntity both make every kind through it.
//
// A line holds the kind's make function and its rules: how Entity::spawnEntity turns a caller's parameters into
// the make function's argument, whether room records make the kind, and which parameters a room record passes.
// A line may hold its rules without a make function: the creation paths then know the kind, report that it has
// no make function (a WARNING) and give null. A kind without a line is not made at all.
//
// Each kind folder registers its own lines from one registration function of its own (objects/ObjectKinds.cpp,
// level/LevelKinds.cpp, monsters/MonsterKinds.cpp, ...), and the game's master table (registerGameKinds in
// game/Kinds.cpp) calls all of them. Listing the calls, rather than relying on static registrar objects, keeps
// the linker from dropping a kind's object file out of the static library when nothing else refers to it.
//
// The table is filled at start-up, before any thread other than the one filling it reads it, and is read-only
// afterwards.
class EntityFactory {
public:
    // What a make function is given.
    struct Making {
        // The position: a room record's, rounded to whole pixels; (0, 0) for Entity::spawnEntity.
        float x = 0.f;
        float y = 0.f;
        // The level the entity is made for; null from Entity::spawnEntity and for rooms built without a level.
        Level* level = nullptr;
        // The room record; null outside room creation. The caller applies it (Entity::load) after adding the
        // entity, so a make function reads it only for what the constructor itself needs.
        const EntityLocation* record = nullptr;
        // What the kind's spawn rule derived from the parameters; 0 for a kind without one.
        int argument = 0;
    };
    // Makes the kind as a shared object.
    using MakeFunction = std::shared_ptr<Entity> (*)(const Making& making);
    // The parameters a room record passes to a spawned kind, given the level the room is built into (may be
    // null). A null function passes none.
    using RoomParameters = std::vector<std::int32_t> (*)(const Level* level);

    // How Entity::spawnEntity turns the caller's parameters into the argument of the make function. Only the
    // first parameter is ever read.
    enum class SpawnRule : std::uint8_t {
        NOT_SPAWNED, // Entity::spawnEntity does not make the kind
        NONE, // no argument
        FLAG, // first parameter nonzero; false when the list is empty
        VALUE, // first parameter; 0 when the list is empty
        REQUIRED, // first parameter; an empty list is an error
        RANDOM_FLAG, // randomInt() % 2 != 0; the parameters are not read
        FIXED, // fixedArgument
    };

    // One line of the table.
    struct KindLine {
        MakeFunction make = nullptr; // null: nothing makes the kind
        SpawnRule spawnRule = SpawnRule::NOT_SPAWNED;
        int fixedArgument = 0; // for FIXED
        const char* requiredName = nullptr; // for REQUIRED: the parameter's name in the error line
        bool fromRooms = false; // room records make the kind
        // For a kind that is both spawned and made from room records: the parameters a record passes to the
        // spawn rule. Kinds that are not spawned are made from a record with argument 0.
        RoomParameters roomParameters = nullptr;
        // For a kind made from room records: its own rule for an entity just made from a record (before it is
        // placed in the level), given the level the room is built into (may be null). Null: none.
        void (*afterRoomMaking)(Entity& made, const Level* level) = nullptr;
        // Clients make a copy of the kind when the server's game update names an entity they have not seen
        // (ClientConnection::createNewNetworkedEntity). The copy is made at (0, 0) for the client's level with
        // networkArgument as the making's argument (the fixed construction value a copy starts from; its first
        // state brings the real one), by networkMake when the line has one, else by make. A kind whose line
        // does not set fromNetwork is never made from the network.
        bool fromNetwork = false;
        int networkArgument = 0;
        MakeFunction networkMake = nullptr;
        // The client's line for a new copy names it (its getName) beside the kind's identifier.
        bool networkNamed = false;
        // A kind that clients make is replicated: whatever makes an entity of it (the table, a room record, a
        // summon, a loot drop), the entity is marked for the server's game updates when it joins a server-side
        // level (Entity::setLevel). A kind that reaches clients as a game event instead (a combat text
        // announces itself once) sets this: the server never sends it in its updates, though a client still
        // knows how to make a copy.
        bool sentAsEvent = false;
        // The bits of the state words flags to flags6 (in that order) that a copy of the kind runs at its own pace
        // once a state has started them (an attack it replays from its first bits), so that the copy gives them back
        // in its own time, not as it was last sent them. A check of what copies keep holds every other bit to the
        // states sent.
        std::array<std::uint32_t, 6> copyPacedBits {};
    };

    // The make function of a class built from the position alone, T(x, y).
    template <class T> static std::shared_ptr<Entity> makeAtPosition(const Making& making)
    {
        return std::make_shared<T>(making.x, making.y);
    }

    // Sets the kind's line; an empty line takes the kind out of the table. Replacing a make function by a
    // different one is logged at WARNING (two registrations claim the kind); the line is replaced all the same.
    static void registerKind(EntityType type, const KindLine& line);
    // The kind's line; an empty one for a kind that has none.
    static const KindLine& getKind(EntityType type);
    // The server sends the kind in its game updates: clients make it (fromNetwork) and it is not sent as an
    // event.
    static bool isReplicated(EntityType type);
    // A client's copy of a replicated entity of the kind, as the client makes one when the server's game update
    // names an entity it has not seen: made by the line's networkMake (else make) at (0, 0) for the level with
    // the line's networkArgument, marked client-side and replicated, not yet added to the level. Null when the
    // line does not set fromNetwork or has no make function (the caller logs why).
    static std::shared_ptr<Entity> makeNetworkCopy(EntityType type, Level* level);

    // Entity::spawnEntity's way, at the given place: the kind must be spawned (else a WARNING), a REQUIRED
    // parameter must be there (else an ERROR), the line must have a make function (else a WARNING); then the argument is
    // derived (a RANDOM_FLAG kind draws from the game's generator only now) and the make function is called.
    // Null (logged) when any step fails. The making's argument is replaced by the derived one.
    static std::shared_ptr<Entity> spawn(EntityType type, const std::vector<std::int32_t>& parameters, Making making);
    // Room::createEntity's way: a kind that room records do not make is logged at ERROR; a spawned kind gets
    // its room parameters (which may draw from the game's generator) and goes through spawn, then is placed at
    // (x, y); any other kind is made at (x, y) with its record, or logged at WARNING when its line has no
    // make function. What was made then goes through the line's afterRoomMaking rule. Null when nothing was made.
    static std::shared_ptr<Entity> createFromRecord(
        EntityType type, float x, float y, Level* level, const EntityLocation& record);
};
