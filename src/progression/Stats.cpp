#include "progression/Stats.h"

#include "base/FileReplace.h"
#include "base/Log.h"
#include "entity/EntityType.h"
#include "progression/Achievements.h"
#include "progression/StatsStore.h"

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>

namespace {

constexpr int32_t FILE_FORMAT_VERSION = 1;
// Deep nesting in a damaged file must not exhaust the stack.
constexpr unsigned PARSE_FLAGS = rapidjson::kParseIterativeFlag;

// Serialises load and save, and holds what load found on disk: a file this build must not overwrite (it does
// not parse, or another build wrote it) is renamed aside by the next save.
std::mutex fileMutex;
bool keepAsideBeforeSave = false;

using Lock = std::lock_guard<std::recursive_mutex>;

std::string keyOf(const rapidjson::Value& name)
{
    return std::string(name.GetString(), name.GetStringLength());
}

bool startsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

bool isEntityStringId(const std::string& text)
{
    for (int type = 0; type < ENTITY_TYPE_COUNT; ++type)
        if (isAssignedEntityType(type) && text == entityTypeIdentifier(type))
            return true;
    return false;
}

// Every member of an object whose value is an integer; other members are skipped.
template <typename Take> void forEachInteger(const rapidjson::Value& object, Take take)
{
    for (const auto& member : object.GetObject())
        if (member.value.IsInt())
            take(keyOf(member.name), member.value.GetInt());
}

const rapidjson::Value* findObject(const rapidjson::Value& parent, const char* name)
{
    auto it = parent.FindMember(name);
    return it != parent.MemberEnd() && it->value.IsObject() ? &it->value : nullptr;
}

// Takes over a version 1 document. The caller holds the store's lock.
void takeOver(StatsStore& store, const rapidjson::Value& root)
{
    auto points = root.FindMember("points");
    if (points != root.MemberEnd() && points->value.IsInt())
        store.points = points->value.GetInt();

    // Older files keep the integer statistics under "integers", with deaths and unlocks folded in.
    const rapidjson::Value* integers = findObject(root, "integers");
    if (!integers)
        integers = findObject(root, "accumulators");
    if (integers) {
        forEachInteger(*integers, [&store](const std::string& key, int32_t value) {
            if (startsWith(key, "die")) {
                const std::string killer = key.substr(3);
                if (isEntityStringId(killer))
                    store.deathsToCount[killer] = value;
            } else if (startsWith(key, "unlock_")) {
                auto unlock = store.unlocks.find(key.substr(7));
                if (unlock != store.unlocks.end() && value >= 1)
                    unlock->second.unlocked = true;
            } else {
                store.integers[key] = value;
            }
        });
    }
    if (const rapidjson::Value* deaths = findObject(root, "deaths_to_count"))
        forEachInteger(*deaths, [&store](const std::string& key, int32_t value) { store.deathsToCount[key] = value; });
    if (const rapidjson::Value* kills = findObject(root, "kill_count"))
        forEachInteger(*kills, [&store](const std::string& key, int32_t value) { store.killCount[key] = value; });
    // Read last: it overrides what the legacy keys said.
    if (const rapidjson::Value* unlocks = findObject(root, "unlocks")) {
        for (const auto& member : unlocks->GetObject()) {
            const std::string key = keyOf(member.name);
            auto unlock = store.unlocks.find(key);
            if (unlock == store.unlocks.end()) {
                LOG(L_ERROR) << "Stats::load"
                             << " Invalid unlock: " << key;
                continue;
            }
            unlock->second.unlocked = member.value.IsTrue();
        }
    }
}

void writeMap(rapidjson::PrettyWriter<rapidjson::StringBuffer>& writer, const char* name,
    const std::map<std::string, int32_t>& map)
{
    writer.Key(name);
    writer.StartObject();
    for (const auto& [key, value] : map) {
        writer.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
        writer.Int(value);
    }
    writer.EndObject();
}

// "savedata.sav.kept", then ".kept2", ".kept3", ...: the first name not taken.
std::filesystem::path keptAsideName(const std::filesystem::path& path)
{
    std::error_code ec;
    std::filesystem::path candidate = path;
    candidate += ".kept";
    for (int n = 2; std::filesystem::exists(candidate, ec); ++n) {
        candidate = path;
        candidate += ".kept" + std::to_string(n);
    }
    return candidate;
}

} // namespace

StatsStore& statsStore()
{
    static StatsStore store;
    return store;
}

int32_t saturatingAdd(int32_t a, int32_t b)
{
    const int64_t sum = static_cast<int64_t>(a) + b;
    if (sum > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (sum < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(sum);
}

bool Stats::init()
{
    buildUnlockTable();
    const bool loaded = load();
    evaluateUnlocks();
    Achievements::create();
    Achievements::evaluateAll();
    return loaded;
}

bool Stats::load()
{
    LOG(L_INFO) << "Stats :: loading data from file.";
    std::lock_guard<std::mutex> fileLock(fileMutex);
    std::ifstream in(SAVE_PATH, std::ios::binary);
    if (!in) {
        LOG(L_INFO) << "Stats :: " << SAVE_PATH << " not found, a new save file will be created.";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    in.close();
    switch (loadText(text.str())) {
    case TextResult::Refused:
        LOG(L_ERROR) << "Stats::load() - Error parsing " << SAVE_PATH;
        keepAsideBeforeSave = true;
        return false;
    case TextResult::OtherVersion:
        LOG(L_WARNING) << "Stats::load() - " << SAVE_PATH
                       << " is not of file format version 1: nothing loaded, it is kept aside before the next save";
        keepAsideBeforeSave = true;
        return true;
    case TextResult::Loaded:
        break;
    }
    keepAsideBeforeSave = false;
    return true;
}

Stats::TextResult Stats::loadText(std::string_view text)
{
    rapidjson::Document document;
    document.Parse<PARSE_FLAGS>(text.data(), text.size());
    if (document.HasParseError())
        return TextResult::Refused;
    if (!document.IsObject())
        return TextResult::OtherVersion;
    auto version = document.FindMember("file_format_version");
    if (version == document.MemberEnd() || !version->value.IsInt() || version->value.GetInt() != FILE_FORMAT_VERSION)
        return TextResult::OtherVersion;
    StatsStore& store = statsStore();
    Lock lock(store.mutex);
    takeOver(store, document);
    return TextResult::Loaded;
}

std::string Stats::saveText()
{
    StatsStore& store = statsStore();
    Lock lock(store.mutex);
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writer.SetIndent(' ', 4);
    writer.StartObject();
    writer.Key("file_format_version");
    writer.Int(FILE_FORMAT_VERSION);
    writer.Key("points");
    writer.Int(store.points);
    writeMap(writer, "accumulators", store.integers);
    writeMap(writer, "deaths_to_count", store.deathsToCount);
    writeMap(writer, "kill_count", store.killCount);
    writer.Key("unlocks");
    writer.StartObject();
    for (const auto& [key, unlock] : store.unlocks) {
        if (!unlock.unlocked)
            continue;
        writer.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
        writer.Bool(true);
    }
    writer.EndObject();
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

bool Stats::save()
{
    LOG(L_INFO) << "Stats::save() - Saving ..";
    const std::string text = saveText();
    std::lock_guard<std::mutex> fileLock(fileMutex);
    const std::filesystem::path path = SAVE_PATH;
    std::error_code ec;
    if (keepAsideBeforeSave && std::filesystem::exists(path, ec)) {
        // The file holds history this build could not read: it is never overwritten.
        const std::filesystem::path kept = keptAsideName(path);
        std::filesystem::rename(path, kept, ec);
        if (ec) {
            LOG(L_ERROR) << "Stats::save() - Unable to keep " << SAVE_PATH << " aside as " << kept.string() << ": "
                         << ec.message() << "; nothing written";
            return false;
        }
        LOG(L_WARNING) << "Stats::save() - " << SAVE_PATH << " could not be read by this build; kept aside as "
                       << kept.string();
    }
    keepAsideBeforeSave = false;
    std::string error;
    if (!replaceFileContents(path, text, error)) {
        LOG(L_ERROR) << "Stats::save() - Unable to open " << SAVE_PATH << " for writing! (" << error << ")";
        return false;
    }
    return true;
}

void Stats::reset()
{
    {
        StatsStore& store = statsStore();
        Lock lock(store.mutex);
        store.points = 0;
        store.integers.clear();
        store.deathsToCount.clear();
        store.killCount.clear();
        store.hardKillCount.clear();
        store.runAccumulators.clear();
        store.unlocks.clear();
        store.progressionTable.clear();
        store.newUnlocks.clear();
        store.highestProgressionLevel = 0;
    }
    {
        std::lock_guard<std::mutex> fileLock(fileMutex);
        keepAsideBeforeSave = false;
    }
    Achievements::destroy();
}

int32_t Stats::getInteger(const std::string& key)
{
    StatsStore& store = statsStore();
    Lock lock(store.mutex);
    auto it = store.integers.find(key);
    return it != store.integers.end() ? it->second : 0;
}

void Stats::setIntegerIfGreater(const std::string& key, int32_t value)
{
    {
        StatsStore& store = statsStore();
        Lock lock(store.mutex);
        auto [it, added] = store.integers.emplace(key, value);
        if (!added && it->second < value)
            it->second = value;
    }
    Achievements::evaluateAll();
}

void Stats::addInteger(const std::string& key, int32_t amount)
{
    {
        StatsStore& store = statsStore();
        Lock lock(store.mutex);
        int32_t& total = store.integers[key];
        total = saturatingAdd(total, amount);
    }
    Achievements::evaluateAll();
}

void Stats::setInteger(const std::string& key, int32_t value)
{
    {
        StatsStore& store = statsStore();
        Lock lock(store.mutex);
        store.integers[key] = value;
    }
    Achievements::evaluateAll();
}

void Stats::resetRunAccumulators(int32_t players)
{
    StatsStore& store = statsStore();
    Lock lock(store.mutex);
    store.runAccumulators.assign(static_cast<size_t>(std::max(players, 0)), {});
}

void Stats::addAccumulator(const std::string& key, int32_t player, int32_t amount)
{
    {
        StatsStore& store = statsStore();
        Lock lock(store.mutex);
        if (player < 0 || static_cast<size_t>(player) >= store.runAccumulators.size())
            return;
        int32_t& total = store.runAccumulators[static_cast<size_t>(player)][key];
        total = saturatingAdd(total, amount);
    }
    Achievements::evaluateAll();
}

int32_t Stats::getAccumulator(const std::string& key, int32_t player)
{
    StatsStore& store = statsStore();
    Lock lock(store.mutex);
    if (player < 0 || static_cast<size_t>(player) >= store.runAccumulators.size())
        return 0;
    const auto& map = store.runAccumulators[static_cast<size_t>(player)];
    auto it = map.find(key);
    return it != map.end() ? it->second : 0;
}

void Stats::addMonsterCount(const std::string& name, int count, bool hard)
{
    if (count <= 0)
        return;
    {
        StatsStore& store = statsStore();
        Lock lock(store.mutex);
        int32_t& total = (hard ? store.hardKillCount : store.killCount)[name];
        total = saturatingAdd(total, count);
    }
    Achievements::evaluateAll();
}

int Stats::getMonsterCount(const std::string& name, bool hard)
{
    StatsStore& store = statsStore();
    Lock lock(store.mutex);
    const auto& table = hard ? store.hardKillCount : store.killCount;
    auto it = table.find(name);
    return it != table.end() ? it->second : 0;
}

int32_t Stats::getMonsterCountOfType(int32_t entityType)
{
    const std::string name = entityTypeIdentifier(entityType);
    return name.empty() ? 0 : getMonsterCount(name, false);
}

void Stats::addDeathTo(const std::string& killer, int32_t amount)
{
    {
        StatsStore& store = statsStore();
        Lock lock(store.mutex);
        int32_t& total = store.deathsToCount[killer];
        total = saturatingAdd(total, amount);
    }
    Achievements::evaluateAll();
}

int32_t Stats::getDeathsTo(const std::string& killer)
{
    StatsStore& store = statsStore();
    Lock lock(store.mutex);
    auto it = store.deathsToCount.find(killer);
    return it != store.deathsToCount.end() ? it->second : 0;
}

std::map<std::string, int32_t> Stats::getDeathsToCount()
{
    StatsStore& store = statsStore();
    Lock lock(store.mutex);
    return store.deathsToCount;
}

int32_t Stats::getPoints()
{
    StatsStore& store = statsStore();
    Lock lock(store.mutex);
    return store.points;
}

void Stats::addPoints(int32_t amount)
{
    {
        StatsStore& store = statsStore();
        Lock lock(store.mutex);
        store.points = saturatingAdd(store.points, amount);
    }
    Achievements::evaluateAll();
}
