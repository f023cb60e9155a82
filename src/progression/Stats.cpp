/*
 * Keeps the process's statistics in one store and carries them between that store and a JSON save
 * file. At start-up the unlock table is built first, then the file is read, parsed and merged into
 * the store, and then unlocks and achievements are evaluated. Saving turns the store into text and
 * replaces the file, after moving aside a file that earlier loading marked as one to keep. The
 * getters and setters work on the same store under its lock, and the setters of integers, run
 * accumulators, kills, deaths and points let go of it before they have the achievements evaluated.
 * Two flags under a separate file lock carry what loading found on disk over to the next save.
 */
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
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>
#include <vector>

namespace {

constexpr int32_t FILE_FORMAT_VERSION = 1;
// Deep nesting in a damaged file must not exhaust the stack.
constexpr unsigned PARSE_FLAGS = rapidjson::kParseIterativeFlag;

// Serialises load and save, and holds what load found on disk. A file this build must not overwrite (it does
// not parse, or another build wrote it) is renamed aside by the next save; a file that exists but could not be
// read at all is never written over (it may hold the player's whole history behind a permission or disk fault).
std::mutex fileMutex;
// Set by load when the file was refused, has another version, or lost parts and could not be
// copied; save then renames the file before writing.
bool keepAsideBeforeSave = false;
// Set by load when something stands at the path but cannot be read. While it is set, save writes
// only after nothing stands at the path any more.
bool unreadableOnDisk = false;

using Lock = std::lock_guard<std::recursive_mutex>;

std::string keyOf(const rapidjson::Value& name)
{
    // The length is passed along because a JSON name may contain a zero character, at which a
    // plain C string would end.
    return std::string(name.GetString(), name.GetStringLength());
}

bool startsWith(const std::string& text, const char* prefix)
{
    // A text shorter than the prefix compares unequal, so "di" does not start with "die" and no
    // length check is needed.
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

bool isEntityStringId(const std::string& text)
{
    // Numbers without an assigned type are skipped before their identifier is compared, so only a
    // real creature's identifier can match.
    for (int type = 0; type < ENTITY_TYPE_COUNT; ++type)
        if (isAssignedEntityType(type) && text == entityTypeIdentifier(type))
            return true;
    return false;
}

// What a load left out of a file that parsed: one short description each ("the member \"x\"", ...).
using Dropped = std::vector<std::string>;

std::string quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// Every member of an object whose value is an integer; other members are skipped and listed as dropped.
template <typename Take>
void forEachInteger(const rapidjson::Value& object, const char* section, Dropped& dropped, Take take)
{
    for (const auto& member : object.GetObject()) {
        // IsInt accepts only numbers written as integers that fit 32 bits: 5 is taken, while 5.0
        // and 3000000000 are listed as dropped. When a name occurs twice, both values reach the
        // callback in file order, so a callback that assigns keeps the last.
        if (member.value.IsInt())
            take(keyOf(member.name), member.value.GetInt());
        else
            dropped.push_back(std::string(section) + " " + quoted(keyOf(member.name)) + " (not a whole number)");
    }
}

bool isKnownMember(const std::string& name)
{
    // These are the names takeOver or loadText reads. A new section must be added here too, or
    // each load would report it as dropped and treat the file as damaged.
    for (const char* known :
        { "file_format_version", "points", "integers", "accumulators", "deaths_to_count", "kill_count", "unlocks" })
        if (name == known)
            return true;
    return false;
}

// The section of that name when it is an object; a member of that name that is no object is listed as dropped.
const rapidjson::Value* findSection(const rapidjson::Value& root, const char* name, Dropped& dropped)
{
    auto it = root.FindMember(name);
    // A section that is absent is no loss, so it is not listed; the caller just leaves that part
    // of the store as it was.
    if (it == root.MemberEnd())
        return nullptr;
    if (!it->value.IsObject()) {
        dropped.push_back(quoted(name) + " (not an object)");
        return nullptr;
    }
    return &it->value;
}

// Takes over a version 1 document and lists what it could not take. The caller holds the store's lock.
void takeOver(StatsStore& store, const rapidjson::Value& root, Dropped& dropped)
{
    for (const auto& member : root.GetObject()) {
        const std::string name = keyOf(member.name);
        if (!isKnownMember(name))
            dropped.push_back("the member " + quoted(name));
    }
    auto points = root.FindMember("points");
    if (points != root.MemberEnd()) {
        if (points->value.IsInt())
            store.points = points->value.GetInt();
        else
            dropped.push_back("\"points\" (not a whole number)");
    }

    // Older files keep the integer statistics under "integers", with deaths and unlocks folded in.
    const rapidjson::Value* integers = findSection(root, "integers", dropped);
    const rapidjson::Value* accumulators = findSection(root, "accumulators", dropped);
    const char* integersName = "integers";
    // This branch is also taken when "integers" is present but no object: findSection has then
    // listed it as dropped, and "accumulators" is used in its place.
    if (!integers) {
        integers = accumulators;
        integersName = "accumulators";
    } else if (accumulators && accumulators->MemberCount() > 0) {
        dropped.push_back("\"accumulators\" (\"integers\" is read instead)");
    }
    if (integers) {
        forEachInteger(*integers, integersName, dropped, [&](const std::string& key, int32_t value) {
            // A legacy key is split by its prefix: "dieBossWorm" becomes the death count of
            // "BossWorm" if that is an assigned creature. The test covers "accumulators" as well,
            // the section saveText writes, so an integer statistic whose key begins with "die" or
            // "unlock_" would not come back as an integer.
            if (startsWith(key, "die")) {
                const std::string killer = key.substr(3);
                if (isEntityStringId(killer))
                    store.deathsToCount[killer] = value;
                else
                    dropped.push_back(std::string(integersName) + " " + quoted(key) + " (no such creature)");
            } else if (startsWith(key, "unlock_")) {
                auto unlock = store.unlocks.find(key.substr(7));
                // A legacy unlock can only switch an entry on. A value below 1 is ignored without
                // being listed, as it says no more than that the entry is locked.
                if (unlock != store.unlocks.end() && value >= 1)
                    unlock->second.unlocked = true;
                else if (unlock == store.unlocks.end() && value >= 1)
                    dropped.push_back(std::string(integersName) + " " + quoted(key) + " (no such unlock)");
            } else {
                store.integers[key] = value;
            }
        });
    }
    // Read after the legacy "die" keys, so a count given here replaces the one taken from them
    // instead of being added to it.
    if (const rapidjson::Value* deaths = findSection(root, "deaths_to_count", dropped))
        forEachInteger(*deaths, "deaths_to_count", dropped,
            [&store](const std::string& key, int32_t value) { store.deathsToCount[key] = value; });
    if (const rapidjson::Value* kills = findSection(root, "kill_count", dropped))
        forEachInteger(*kills, "kill_count", dropped,
            [&store](const std::string& key, int32_t value) { store.killCount[key] = value; });
    // Read last: it overrides what the legacy keys said.
    if (const rapidjson::Value* unlocks = findSection(root, "unlocks", dropped)) {
        for (const auto& member : unlocks->GetObject()) {
            const std::string key = keyOf(member.name);
            auto unlock = store.unlocks.find(key);
            if (unlock == store.unlocks.end()) {
                LOG(L_ERROR) << "Stats::load"
                             << " Invalid unlock: " << key;
                // An unknown unlock that is false carries nothing worth keeping, so it does not
                // make the file count as damaged.
                if (!member.value.IsFalse())
                    dropped.push_back("unlocks " + quoted(key) + " (no such unlock)");
                continue;
            }
            // Assigned in both directions: false also locks an entry that a legacy key has just
            // unlocked. A value that is no boolean counts as locked and is listed as dropped.
            unlock->second.unlocked = member.value.IsTrue();
            if (!member.value.IsBool())
                dropped.push_back("unlocks " + quoted(key) + " (neither true nor false)");
        }
    }
}

void writeMap(rapidjson::PrettyWriter<rapidjson::StringBuffer>& writer, const char* name,
    const std::map<std::string, int32_t>& map)
{
    writer.Key(name);
    writer.StartObject();
    // The map iterates in key order, so equal contents give the same text each time.
    for (const auto& [key, value] : map) {
        writer.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
        writer.Int(value);
    }
    writer.EndObject();
}

bool sameContents(const std::filesystem::path& path, const std::string& text)
{
    // Binary mode keeps line ends as they are on disk; translating them could make an identical
    // file look different.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string held((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return !in.bad() && held == text;
}

// A name beside the path for a file kept aside: the path with the suffix, then with the suffix and 2, 3, ...
// ("savedata.sav.kept", "savedata.sav.kept2"): the first name not taken, or an earlier one already holding
// `sameAs` when given. A name whose state cannot be told counts as taken; empty when no name is left.
std::filesystem::path keptAsideName(
    const std::filesystem::path& path, const std::string& suffix, const std::string* sameAs = nullptr)
{
    constexpr int MOST_KEPT = 1000;
    for (int n = 1; n <= MOST_KEPT; ++n) {
        std::filesystem::path candidate = path;
        candidate += n == 1 ? suffix : suffix + std::to_string(n);
        std::error_code ec;
        // Links are not followed, so a link that points to nothing still counts as taken. When the
        // state cannot be told, the type is not not_found either, and the search goes on to the
        // next number.
        if (std::filesystem::symlink_status(candidate, ec).type() == std::filesystem::file_type::not_found)
            return candidate;
        if (sameAs != nullptr && sameContents(candidate, *sameAs))
            return candidate;
    }
    return {};
}

enum class FileRead { Read, Absent, Unreadable };

// Reads the whole file. Absent only when nothing at all stands at the path; a file (or a link) that is there
// but cannot be opened or read to its end is Unreadable, with the reason.
FileRead readWholeFile(const std::filesystem::path& path, std::string& text, std::string& reason)
{
    std::error_code ec;
    const std::filesystem::file_status link = std::filesystem::symlink_status(path, ec);
    // The type is tested before the error code, because a missing path may set an error as well
    // and would then be reported as unreadable.
    if (link.type() == std::filesystem::file_type::not_found)
        return FileRead::Absent;
    if (ec) {
        reason = ec.message();
        return FileRead::Unreadable;
    }
    // This second query follows links. A link whose target is missing is unreadable rather than
    // absent, which stops save from replacing the link with a new file.
    const std::filesystem::file_status target = std::filesystem::status(path, ec);
    if (target.type() == std::filesystem::file_type::not_found) {
        reason = "it links to nothing";
        return FileRead::Unreadable;
    }
    if (ec) {
        reason = ec.message();
        return FileRead::Unreadable;
    }
    if (target.type() == std::filesystem::file_type::directory) {
        reason = "it is a folder";
        return FileRead::Unreadable;
    }
    // Cleared so that the reason below comes from this attempt to open the file and not from an
    // earlier failure elsewhere.
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        reason = errno != 0 ? std::strerror(errno) : "cannot open file";
        return FileRead::Unreadable;
    }
    text.clear();
    char block[4096];
    // The last block is usually short: read then fails but gcount still tells how much arrived. A
    // file of 5000 bytes gives 4096, then 904 with a failed read, then 0, which ends the loop.
    while (in.read(block, sizeof block) || in.gcount() > 0)
        text.append(block, static_cast<std::size_t>(in.gcount()));
    if (in.bad()) {
        reason = "read error";
        return FileRead::Unreadable;
    }
    return FileRead::Read;
}

// At most a few of the dropped parts, for one log line.
std::string describe(const std::vector<std::string>& dropped)
{
    constexpr std::size_t SHOWN = 5;
    std::string text;
    for (std::size_t i = 0; i < dropped.size() && i < SHOWN; ++i)
        text += (i == 0 ? "" : ", ") + dropped[i];
    // With 7 dropped parts the text names five and ends in "and 2 more".
    if (dropped.size() > SHOWN)
        text += " and " + std::to_string(dropped.size() - SHOWN) + " more";
    return text;
}

} // namespace

StatsStore& statsStore()
{
    // Built on the first call, so it is ready whichever part of the program asks first, and every
    // caller gets the same object.
    static StatsStore store;
    return store;
}

int32_t saturatingAdd(int32_t a, int32_t b)
{
    // The sum is formed in 64 bits, where two 32-bit values cannot overflow. 2147483647 plus 1
    // then stays at 2147483647 instead of wrapping to a negative total.
    const int64_t sum = static_cast<int64_t>(a) + b;
    if (sum > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (sum < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(sum);
}

bool Stats::init()
{
    // Must come before load: takeOver sets flags only on unlocks already in the table and would
    // report all others as unknown.
    buildUnlockTable();
    const bool loaded = load();
    evaluateUnlocks();
    // evaluateAll does nothing without the object, so it has to be created first.
    Achievements::create();
    Achievements::evaluateAll();
    return loaded;
}

bool Stats::load()
{
    LOG(L_INFO) << "Stats :: loading data from file.";
    // Held while loadText takes the store's lock inside it. Code that takes both must keep this
    // order, file lock first, or two threads could wait for each other.
    std::lock_guard<std::mutex> fileLock(fileMutex);
    const std::filesystem::path path = SAVE_PATH;
    std::string text;
    std::string reason;
    switch (readWholeFile(path, text, reason)) {
    case FileRead::Absent:
        LOG(L_INFO) << "Stats :: " << SAVE_PATH << " not found, a new save file will be created.";
        unreadableOnDisk = false;
        return false;
    case FileRead::Unreadable:
        // It may hold every statistic the player ever gathered: it stays as it is and nothing is saved over it.
        LOG(L_ERROR) << "Stats::load() - " << SAVE_PATH << " exists but cannot be read (" << reason
                     << "): nothing loaded, and it is not replaced while it stands there";
        unreadableOnDisk = true;
        return false;
    case FileRead::Read:
        break;
    }
    unreadableOnDisk = false;
    std::vector<std::string> dropped;
    switch (loadText(text, &dropped)) {
    case TextResult::Refused:
        LOG(L_ERROR) << "Stats::load() - Error parsing " << SAVE_PATH;
        // Parsing failed before the store was touched, so the statistics in memory are unchanged;
        // only the file on disk needs protecting.
        keepAsideBeforeSave = true;
        return false;
    case TextResult::OtherVersion:
        LOG(L_WARNING) << "Stats::load() - " << SAVE_PATH
                       << " is not of file format version 1: nothing loaded, it is kept aside before the next save";
        keepAsideBeforeSave = true;
        // The result is true here although nothing was taken over; false stands for a file that is
        // absent, unreadable or does not parse.
        return true;
    case TextResult::LoadedWithLosses: {
        // The next save writes only what was taken over: the file as it was is copied aside first (once: a
        // start that finds the same damaged file again finds its copy too).
        const std::filesystem::path copy = keptAsideName(path, ".damaged", &text);
        std::string error = "no free name";
        // The name returned may be that of an earlier copy with the same text, in which case
        // nothing is written again.
        if (!copy.empty() && (sameContents(copy, text) || replaceFileContents(copy, text, error))) {
            LOG(L_WARNING) << "Stats::load() - " << SAVE_PATH << " is damaged; left out: " << describe(dropped)
                           << "; the file as it was is kept as " << copy.string();
            keepAsideBeforeSave = false;
        } else {
            // Without a copy the file itself is moved aside by the next save, or nothing is written.
            LOG(L_WARNING) << "Stats::load() - " << SAVE_PATH << " is damaged; left out: " << describe(dropped)
                           << "; it could not be copied to " << copy.string() << " (" << error
                           << ") and is kept aside before the next save";
            keepAsideBeforeSave = true;
        }
        return true;
    }
    case TextResult::Loaded:
        break;
    }
    keepAsideBeforeSave = false;
    return true;
}

Stats::TextResult Stats::loadText(std::string_view text, std::vector<std::string>* dropped)
{
    rapidjson::Document document;
    // The length is given because a string_view need not end in a zero character. Parsing works on
    // a local document, so the store's lock is not needed until takeOver.
    document.Parse<PARSE_FLAGS>(text.data(), text.size());
    if (document.HasParseError())
        return TextResult::Refused;
    if (!document.IsObject())
        return TextResult::OtherVersion;
    auto version = document.FindMember("file_format_version");
    if (version == document.MemberEnd() || !version->value.IsInt() || version->value.GetInt() != FILE_FORMAT_VERSION)
        return TextResult::OtherVersion;
    Dropped left;
    {
        StatsStore& store = statsStore();
        Lock lock(store.mutex);
        takeOver(store, document, left);
    }
    // Determined before the list is moved out, since its contents cannot be relied on afterwards.
    const bool lost = !left.empty();
    if (dropped)
        *dropped = std::move(left);
    return lost ? TextResult::LoadedWithLosses : TextResult::Loaded;
}

std::string Stats::saveText()
{
    StatsStore& store = statsStore();
    // Held until the text is complete, so the sections all show the same moment even while another
    // thread counts.
    Lock lock(store.mutex);
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writer.SetIndent(' ', 4);
    writer.StartObject();
    writer.Key("file_format_version");
    writer.Int(FILE_FORMAT_VERSION);
    writer.Key("points");
    writer.Int(store.points);
    // The integer statistics go under this name, which takeOver reads when there is no "integers"
    // section. The per-player run accumulators are something else and are not written.
    writeMap(writer, "accumulators", store.integers);
    writeMap(writer, "deaths_to_count", store.deathsToCount);
    writeMap(writer, "kill_count", store.killCount);
    writer.Key("unlocks");
    writer.StartObject();
    for (const auto& [key, unlock] : store.unlocks) {
        // Locked entries are left out; on loading, a missing entry keeps the state the unlock
        // table gave it.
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
    // The text is made before the file lock is taken, so the store's lock is never requested while
    // this function holds the other one.
    const std::string text = saveText();
    std::lock_guard<std::mutex> fileLock(fileMutex);
    const std::filesystem::path path = SAVE_PATH;
    std::error_code ec;
    // The error code is not looked at: if the state cannot be told, the type differs from
    // not_found and the checks below treat the file as present.
    const std::filesystem::file_type onDisk = std::filesystem::symlink_status(path, ec).type();
    if (unreadableOnDisk) {
        if (onDisk != std::filesystem::file_type::not_found) {
            LOG(L_ERROR) << "Stats::save() - " << SAVE_PATH
                         << " could not be read at start-up and is not replaced; the statistics stay in memory";
            return false;
        }
        // The player took it away: the next file is ours.
        unreadableOnDisk = false;
    }
    if (keepAsideBeforeSave && onDisk != std::filesystem::file_type::not_found) {
        // The file holds history this build could not read: it is never overwritten.
        const std::filesystem::path kept = keptAsideName(path, ".kept");
        if (kept.empty())
            ec = std::make_error_code(std::errc::file_exists);
        else
            std::filesystem::rename(path, kept, ec);
        // On failure the flag stays set and the file stays in place, so the next save tries again
        // to move it.
        if (ec) {
            LOG(L_ERROR) << "Stats::save() - Unable to keep " << SAVE_PATH << " aside as " << kept.string() << ": "
                         << ec.message() << "; nothing written";
            return false;
        }
        LOG(L_WARNING) << "Stats::save() - " << SAVE_PATH << " could not be read by this build; kept aside as "
                       << kept.string();
    }
    // Left set, it would make the next save move aside the file written just below.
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
        unreadableOnDisk = false;
    }
    // Done last and outside both locks, because evaluation holds the achievements' lock while it
    // reads the store.
    Achievements::destroy();
}

int32_t Stats::getInteger(const std::string& key)
{
    StatsStore& store = statsStore();
    Lock lock(store.mutex);
    auto it = store.integers.find(key);
    // Looked up with find, so asking for an unknown key gives 0 without adding an entry that would
    // later be saved.
    return it != store.integers.end() ? it->second : 0;
}

void Stats::setIntegerIfGreater(const std::string& key, int32_t value)
{
    {
        StatsStore& store = statsStore();
        Lock lock(store.mutex);
        // A new key is stored whatever its value, even 0 or less. After that only a larger one
        // replaces it: with 6 stored, 4 changes nothing and 7 becomes the new value.
        auto [it, added] = store.integers.emplace(key, value);
        if (!added && it->second < value)
            it->second = value;
    }
    // Called after the block has released the store's lock. Evaluation takes the achievements'
    // lock and then the store's, so calling it with the store locked could deadlock with another
    // thread.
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
    // Discards the previous run's totals and gives each player an empty map. A negative count is
    // raised to 0 first, as the conversion to size_t would turn it into a huge size.
    store.runAccumulators.assign(static_cast<size_t>(std::max(players, 0)), {});
}

void Stats::addAccumulator(const std::string& key, int32_t player, int32_t amount)
{
    {
        StatsStore& store = statsStore();
        Lock lock(store.mutex);
        // An index outside the size set by resetRunAccumulators is ignored, so nothing is counted
        // before the first reset. The sign is tested before the cast.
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
    // Zero and negative counts are ignored, so a kill total never falls and no empty entry is
    // created.
    if (count <= 0)
        return;
    {
        StatsStore& store = statsStore();
        Lock lock(store.mutex);
        // A kill goes into exactly one table: a hard-mode kill does not raise the normal count,
        // and getMonsterCount reads them apart in the same way.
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
    // A type without an identifier counts as never killed. Only normal kills are reported here.
    return name.empty() ? 0 : getMonsterCount(name, false);
}

void Stats::addDeathTo(const std::string& killer, int32_t amount)
{
    {
        StatsStore& store = statsStore();
        Lock lock(store.mutex);
        // The name is stored as given, without the check for a known creature that legacy keys get
        // on loading.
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
    // Returns a copy made under the lock, so the caller can go through it while other threads keep
    // counting.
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
        // A negative amount takes points away; the total is bounded only by the 32-bit limits, not
        // at zero.
        store.points = saturatingAdd(store.points, amount);
    }
    Achievements::evaluateAll();
}
