// Headless physics run: loads a world file, builds a level of chosen rooms, creates the rooms' placed entities
// and any number of plain falling boxes, runs the entity pass for a number of steps and prints where everything
// ended up and which entities touched, as JSON on standard output.
//
//   physics_sim --world rooms.json --room 0,0,<uid> [--room 1,0,<uid> ...] [--act N] [--steps N]
//               [--body x,y[,vx,vy[,width,height[,mass[,solid]]]] ...] [--trace] [--log]
//
// Room cells are given as column,row of the level's room grid; body positions are in level pixels. A body is a
// box that falls under the level's gravity and collides with tiles and other entities; solid bodies push each
// other apart by mass. With --trace every step's body positions are printed too. Exit status 0 on success, 2 on
// bad arguments or an unreadable world. --log writes the game's log to "logs/log.log".

#include "base/Log.h"
#include "entity/Entity.h"
#include "entity/EntityHandler.h"
#include "entity/bvhTree.h"
#include "game/Kinds.h"
#include "level/Level.h"
#include "level/Room.h"
#include "level/RoomDatabase.h"

#include <rapidjson/ostreamwrapper.h>
#include <rapidjson/prettywriter.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Contact {
    int step;
    int a;
    int b;
};

// Shared by the bodies: the step being run and the contacts seen so far.
struct ContactLog {
    int step = 0;
    std::map<const Entity*, int> indexOf;
    std::vector<Contact> contacts;
};

// A plain box: gravity, then its velocity. Everything else is the entity pass's doing.
class SimBody : public Entity {
public:
    SimBody(float x, float y, float w, float h, ContactLog& log)
        : Entity(x, EntityType::DOODAD, y, w, h)
        , log_(log)
    {
        alwaysLit = true;
    }
    void step() override
    {
        vy += getGravity();
        x += vx;
        y += vy;
    }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>& other) override
    {
        const auto self = log_.indexOf.find(this);
        const auto them = log_.indexOf.find(other.get());
        if (self == log_.indexOf.end() || them == log_.indexOf.end())
            return;
        log_.contacts.push_back({ log_.step, self->second, them->second });
    }

private:
    ContactLog& log_;
};

struct RoomChoice {
    int gridX;
    int gridY;
    std::string uid;
};

struct BodyArgs {
    float values[8] = { 0.f, 0.f, 0.f, 0.f, 8.f, 8.f, 10.f, 0.f };
};

struct Options {
    std::string world;
    int act = -1;
    int steps = 60;
    bool trace = false;
    bool log = false;
    std::vector<RoomChoice> rooms;
    std::vector<BodyArgs> bodies;
};

bool parseInt(const std::string& text, int& out)
{
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, out);
    return result.ec == std::errc() && result.ptr == end;
}

std::vector<std::string> splitCommas(const std::string& text)
{
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, ','))
        parts.push_back(part);
    return parts;
}

bool parseRoom(const std::string& text, RoomChoice& out)
{
    const std::vector<std::string> parts = splitCommas(text);
    if (parts.size() != 3 || parts[2].empty())
        return false;
    return parseInt(parts[0], out.gridX) && parseInt(parts[1], out.gridY) && out.gridX >= 0 && out.gridY >= 0
        && out.gridX < 64 && out.gridY < 64 && ((out.uid = parts[2]), true);
}

bool parseBody(const std::string& text, BodyArgs& out)
{
    const std::vector<std::string> parts = splitCommas(text);
    if (parts.size() < 2 || parts.size() > 8)
        return false;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        std::size_t used = 0;
        try {
            out.values[i] = std::stof(parts[i], &used);
        } catch (...) {
            return false;
        }
        if (used != parts[i].size() || !std::isfinite(out.values[i]))
            return false;
    }
    return out.values[4] > 0.f && out.values[5] > 0.f && out.values[4] <= 4096.f && out.values[5] <= 4096.f;
}

int usage(const std::string& problem)
{
    std::cerr << "physics_sim: " << problem << "\n"
              << "usage: physics_sim --world rooms.json --room column,row,uid [--room ...] [--act N] [--steps N]\n"
              << "                   [--body x,y[,vx,vy[,width,height[,mass[,solid]]]] ...] [--trace] [--log]\n";
    return 2;
}

bool parseArguments(int argc, char** argv, Options& options, std::string& problem)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--trace") {
            options.trace = true;
        } else if (arg == "--log") {
            options.log = true;
        } else if (!hasValue) {
            problem = "missing value after " + arg;
            return false;
        } else if (arg == "--world") {
            options.world = argv[++i];
        } else if (arg == "--act") {
            if (!parseInt(argv[++i], options.act) || options.act < 0 || options.act >= RoomDatabase::ACT_COUNT) {
                problem = "bad act";
                return false;
            }
        } else if (arg == "--steps") {
            if (!parseInt(argv[++i], options.steps) || options.steps < 0 || options.steps > 1000000) {
                problem = "bad step count";
                return false;
            }
        } else if (arg == "--room") {
            RoomChoice room;
            if (!parseRoom(argv[++i], room)) {
                problem = std::string("bad room ") + argv[i];
                return false;
            }
            options.rooms.push_back(room);
        } else if (arg == "--body") {
            BodyArgs body;
            if (!parseBody(argv[++i], body)) {
                problem = std::string("bad body ") + argv[i];
                return false;
            }
            options.bodies.push_back(body);
        } else {
            problem = "unknown argument " + arg;
            return false;
        }
    }
    if (options.world.empty() || options.rooms.empty()) {
        problem = "a world file and at least one room are needed";
        return false;
    }
    return true;
}

using JsonWriter = rapidjson::PrettyWriter<rapidjson::OStreamWrapper>;

void writeEntity(JsonWriter& json, const Entity& entity, int index, bool isBody)
{
    json.StartObject();
    json.Key("index");
    json.Int(index);
    json.Key("type");
    json.String(isBody ? "body" : Entity::getEntityStringIdentifier(entity.type).c_str());
    json.Key("x");
    json.Double(entity.x);
    json.Key("y");
    json.Double(entity.y);
    json.Key("vx");
    json.Double(entity.vx);
    json.Key("vy");
    json.Double(entity.vy);
    json.Key("onGround");
    json.Bool(entity.onGround);
    json.Key("hitCeiling");
    json.Bool(entity.hitCeiling);
    json.Key("hitWallLeft");
    json.Bool(entity.hitWallLeft);
    json.Key("hitWallRight");
    json.Bool(entity.hitWallRight);
    json.Key("tileContactSides");
    json.Int(entity.tileContactSides);
    json.Key("dead");
    json.Bool(entity.dead);
    json.EndObject();
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    std::string problem;
    if (!parseArguments(argc, argv, options, problem))
        return usage(problem);

    // The game's log ("logs/log.log" in the working folder) is written only when asked; standard output carries
    // the JSON alone.
    if (options.log)
        Log::init();
    Entity::initEntityStringIdentifiers();
    registerGameKinds();

    RoomDatabase database(false, options.world);
    if (database.countAllRooms() == 0) {
        std::cerr << "physics_sim: no rooms read from " << options.world << "\n";
        return 2;
    }

    // The level's size: the grid spans every chosen room, a cell is the act's cell size.
    int act = options.act;
    int roomsX = 1;
    int roomsY = 1;
    std::vector<std::unique_ptr<Room>> rooms;
    for (const RoomChoice& choice : options.rooms) {
        const Room* stored = database.getRoomByUid(choice.uid);
        if (stored == nullptr) {
            std::cerr << "physics_sim: no room with uid " << choice.uid << "\n";
            return 2;
        }
        if (act < 0)
            act = stored->act;
        rooms.push_back(std::make_unique<Room>(*stored));
        roomsX = std::max(roomsX, choice.gridX + rooms.back()->gridWidth);
        roomsY = std::max(roomsY, choice.gridY + rooms.back()->gridHeight);
    }
    const std::pair<int, int> cell = database.getActDimensions().at(static_cast<std::size_t>(act));

    Level level(roomsX, roomsY, cell.first, cell.second, act);
    for (std::size_t i = 0; i < rooms.size(); ++i) {
        if (!level.setRoom(options.rooms[i].gridX, options.rooms[i].gridY, std::move(rooms[i]))) {
            std::cerr << "physics_sim: room " << options.rooms[i].uid << " does not fit the grid\n";
            return 2;
        }
    }
    for (const RoomChoice& choice : options.rooms)
        level.copyRoomTiles(choice.gridX, choice.gridY);
    level.generateAllCollisionFlags();

    EntityList entities;
    level.setEntities(&entities);
    level.createRoomEntities();

    ContactLog contacts;
    std::vector<std::shared_ptr<Entity>> bodies;
    for (const BodyArgs& args : options.bodies) {
        auto body = std::make_shared<SimBody>(args.values[0], args.values[1], args.values[4], args.values[5], contacts);
        body->vx = args.values[2];
        body->vy = args.values[3];
        body->mass = args.values[6];
        body->solid = args.values[7] != 0.f;
        std::shared_ptr<Entity> added = body;
        level.addEntity(added);
        bodies.push_back(added);
    }
    // Indices follow the list as it stands before the first step: room entities first, then the bodies.
    std::vector<std::shared_ptr<Entity>> everyone(entities.begin(), entities.end());
    for (std::size_t i = 0; i < everyone.size(); ++i)
        contacts.indexOf[everyone[i].get()] = static_cast<int>(i);

    rapidjson::OStreamWrapper out(std::cout);
    JsonWriter json(out);
    json.StartObject();
    json.Key("level");
    json.StartObject();
    json.Key("act");
    json.Int(act);
    json.Key("widthInTiles");
    json.Int(level.width);
    json.Key("heightInTiles");
    json.Int(level.height);
    json.Key("gravity");
    json.Double(level.gravity);
    json.EndObject();
    json.Key("steps");
    json.Int(options.steps);

    bvhTree tree;
    if (options.trace) {
        json.Key("trace");
        json.StartArray();
    }
    for (int step = 1; step <= options.steps; ++step) {
        contacts.step = step;
        EntityHandler::step(entities, tree, false);
        EntityHandler::collide(entities, tree, {}, false);
        if (options.trace) {
            json.StartArray();
            for (const auto& body : bodies) {
                json.StartArray();
                json.Double(body->x);
                json.Double(body->y);
                json.EndArray();
            }
            json.EndArray();
        }
    }
    if (options.trace)
        json.EndArray();

    json.Key("entities");
    json.StartArray();
    for (std::size_t i = 0; i < everyone.size(); ++i) {
        const bool isBody = std::find(bodies.begin(), bodies.end(), everyone[i]) != bodies.end();
        writeEntity(json, *everyone[i], static_cast<int>(i), isBody);
    }
    json.EndArray();

    json.Key("contacts");
    json.StartArray();
    for (const Contact& contact : contacts.contacts) {
        json.StartObject();
        json.Key("step");
        json.Int(contact.step);
        json.Key("a");
        json.Int(contact.a);
        json.Key("b");
        json.Int(contact.b);
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
    std::cout << "\n";

    // Entities link to each other strongly; leaving the world breaks the links.
    for (const auto& entity : entities) {
        entity->setLevel(nullptr);
        entity->clearEntityListMark();
    }
    entities.clear();
    if (options.log)
        Log::shutdown();
    return 0;
}
