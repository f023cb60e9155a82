#pragma once

// The room record of the rooms file, written through any rapidjson writer (Writer or PrettyWriter).
// Include this only where rooms are written: it pulls in rapidjson.
//
// Members in write order: "uid" (always), "name", "worldNextRoom" (when not empty), "worldFirstRoom",
// "worldBrightSkyRoom", "worldBrightSidesRoom", "worldHasTrees" (only when true), "worldSkyType" (when not 0),
// "worldGravity" (gravity x 1000 truncated, when gravity is not 0.16), "worldMusic", "worldBossMusic" (when not
// empty), "tiles" (always: one row per tile row, top first, each six integers per tile: the type as a signed
// byte and the background, farground, midground, foreground and closeground indices) and "entities" (when the
// room has placed entities). An entity object holds "uid" and "links" (when not empty), "type", "x", "y", then
// one member per editor property named after it.

#include "level/Room.h"

#include <rapidjson/rapidjson.h>
#include <rapidjson/writer.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

namespace roomjson {

template <typename JsonWriter> void writeString(JsonWriter& writer, const std::string& text)
{
    writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

template <typename JsonWriter> void writeKey(JsonWriter& writer, const std::string& key)
{
    writer.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
}

// A float in the writer's double form; JSON has no NaN or infinity, so those are written as 0.0.
template <typename JsonWriter> void writeFloat(JsonWriter& writer, float number)
{
    writer.Double(std::isfinite(number) ? static_cast<double>(number) : 0.0);
}

// A property's value: an array whenever its list has elements, an object whenever its map has entries, else
// by its kind.
template <typename JsonWriter> void writeVariableValue(JsonWriter& writer, const EntityVariable& variable)
{
    if (!variable.list.empty() || (variable.kind == EntityVariable::KIND_LIST && variable.map.empty())) {
        writer.StartArray();
        for (const EntityVariable& element : variable.list) {
            writeVariableValue(writer, element);
        }
        writer.EndArray();
        return;
    }
    if (!variable.map.empty() || variable.kind == EntityVariable::KIND_MAP) {
        writer.StartObject();
        for (const auto& [key, entry] : variable.map) {
            writeKey(writer, key);
            writeVariableValue(writer, entry);
        }
        writer.EndObject();
        return;
    }
    switch (variable.kind) {
    case EntityVariable::KIND_TEXT:
        writeString(writer, variable.text);
        break;
    case EntityVariable::KIND_FLOAT:
        writeFloat(writer, variable.getFloat());
        break;
    case EntityVariable::KIND_BOOL:
        writer.Bool(variable.getBool());
        break;
    default:
        writer.Int(variable.getInt());
        break;
    }
}

// Gravity x 1000 in float arithmetic, truncated toward zero.
inline int gravityRecordValue(float gravity)
{
    const float scaled = gravity * 1000.f;
    if (!std::isfinite(scaled)) {
        return static_cast<int>(Room::DEFAULT_GRAVITY * 1000.f);
    }
    if (scaled >= 2147483648.f) {
        return std::numeric_limits<int>::max();
    }
    if (scaled <= -2147483648.f) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(scaled);
}

} // namespace roomjson

template <typename JsonWriter> void Room::writeRecord(JsonWriter& writer) const
{
    using namespace roomjson;
    writer.StartObject();
    writer.Key("uid");
    writeString(writer, uid);
    if (!name.empty()) {
        writer.Key("name");
        writeString(writer, name);
    }
    if (!worldNextRoom.empty()) {
        writer.Key("worldNextRoom");
        writeString(writer, worldNextRoom);
    }
    const std::pair<const char*, bool> flags[]
        = { { "worldFirstRoom", worldFirstRoom }, { "worldBrightSkyRoom", worldBrightSkyRoom },
              { "worldBrightSidesRoom", worldBrightSidesRoom }, { "worldHasTrees", worldHasTrees } };
    for (const auto& [key, set] : flags) {
        if (set) {
            writer.Key(key);
            writer.Bool(true);
        }
    }
    if (worldSkyType != 0) {
        writer.Key("worldSkyType");
        writer.Int(worldSkyType);
    }
    if (worldGravity != DEFAULT_GRAVITY) {
        writer.Key("worldGravity");
        writer.Int(gravityRecordValue(worldGravity));
    }
    if (!worldMusic.empty()) {
        writer.Key("worldMusic");
        writeString(writer, worldMusic);
    }
    if (!worldBossMusic.empty()) {
        writer.Key("worldBossMusic");
        writeString(writer, worldBossMusic);
    }

    writer.Key("tiles");
    writer.StartArray();
    for (int y = 0; y < height; ++y) {
        writer.StartArray();
        for (int x = 0; x < width; ++x) {
            const Tile& tile = tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
            writer.Int(static_cast<std::int8_t>(tile.type));
            writer.Int(tile.background);
            writer.Int(tile.farground);
            writer.Int(tile.midground);
            writer.Int(tile.foreground);
            writer.Int(tile.closeground);
        }
        writer.EndArray();
    }
    writer.EndArray();

    if (!entityLocations.empty()) {
        writer.Key("entities");
        writer.StartArray();
        for (const EntityLocation& location : entityLocations) {
            writer.StartObject();
            if (!location.uid.empty()) {
                writer.Key("uid");
                writeString(writer, location.uid);
            }
            if (!location.links.empty()) {
                writer.Key("links");
                writer.StartArray();
                for (const std::string& link : location.links) {
                    writeString(writer, link);
                }
                writer.EndArray();
            }
            writer.Key("type");
            writeString(writer, location.type);
            writer.Key("x");
            writeFloat(writer, location.x);
            writer.Key("y");
            writeFloat(writer, location.y);
            for (const EntityVariable& variable : location.variables) {
                writeKey(writer, variable.name);
                writeVariableValue(writer, variable);
            }
            writer.EndObject();
        }
        writer.EndArray();
    }
    writer.EndObject();
}
