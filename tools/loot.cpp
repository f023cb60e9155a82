// Rolls the items a run finds, headless, from the run's item generator.
//
//   loot --floor F --seed S --count N   N general items of floor F (ItemGenerator::generateRandomItem) of the run
//                                       with seed S, one JSON object a line; the last line is "hash <16 hex>"
//   loot --sweep N                      runs seeds 1 to N over floors 0 to 12 and checks every item; prints one
//                                       JSON object with the failures and the generation times
//   loot --help
//
// Exit status 0 when everything held, 1 when the sweep found a failure, 2 on bad use.
#include "items/Item.h"
#include "items/ItemAttribute.h"
#include "items/ItemGenerator.h"
#include "items/LootTables.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Rolls items from ItemGenerator in one of two modes that parse keeps apart. rollItems prints the
// items of one floor and seed as JSON lines and closes with a hash over those lines, so two runs
// can be compared by their last line. sweep plays many seeds through the floors in rising order
// and holds every item against the loot tables, the attribute rules, the price and the limit on
// unique types. Both depend on one generator being kept for a whole seed, since its state carries
// over from roll to roll.
constexpr int LAST_FLOOR = 12;
constexpr int ITEMS_PER_FLOOR = 30;
// Item types that sweep lets appear at most once per seed, counted over all its floors together.
constexpr std::int32_t UNIQUE_TYPES[] = { 205, 210, 212 };

// A value of -1 means not given, because 0 is a valid floor, seed and count. For sweep 0 can mean
// that, as the smallest accepted value is 1.
struct Options {
    long long floor = -1;
    long long seed = -1;
    long long count = -1;
    long long sweep = 0;
    bool help = false;
};

void printUsage(std::FILE* out)
{
    std::fprintf(out,
        "usage: loot --floor F --seed S --count N   N general items of floor F, one JSON line each, then a hash\n"
        "       loot --sweep N                      checks seeds 1 to N on floors 0 to %d\n"
        "       loot --help\n",
        LAST_FLOOR);
}

// Succeeds only if strtoll used up the whole text: "12x" stops at the x and fails. Empty text
// needs its own test, since there the end pointer also rests on the terminator. A number too large
// for long long comes back as the nearest limit, which the ranges in parse then refuse.
bool number(const char* text, long long& value)
{
    char* end = nullptr;
    value = std::strtoll(text, &end, 10);
    return *text != '\0' && *end == '\0';
}

bool parse(int argc, char** argv, Options& options)
{
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        options.help = true;
        return true;
    }
    // The program name plus whole name and value pairs makes argc odd, so an even count means a
    // value is missing.
    if (argc % 2 == 0)
        return false;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        long long n = 0;
        if (!number(argv[i + 1], n))
            return false;
        if (name == "--floor" && n >= 0 && n <= 1000)
            options.floor = n;
        else if (name == "--seed" && n >= 0 && n <= 0xFFFFFFFFll)
            options.seed = n;
        else if (name == "--count" && n >= 0 && n <= 1000000)
            options.count = n;
        else if (name == "--sweep" && n > 0 && n <= 100000)
            options.sweep = n;
        else
            return false;
    }
    // The modes exclude each other: a sweep takes none of the other three options, and a roll
    // needs all three. A call without arguments fails here too, as everything still has its
    // default.
    if (options.sweep > 0)
        return options.floor < 0 && options.seed < 0 && options.count < 0;
    return options.floor >= 0 && options.seed >= 0 && options.count >= 0;
}

// Builds the line that rollItems both prints and hashes, so a change to the keys, their order or
// the number format changes the hash even when the items are the same.
std::string describe(const Item& item)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> out(buffer);
    out.StartObject();
    out.Key("kind");
    out.Int(item.itemType);
    out.Key("name");
    const std::string name = item.getDisplayName();
    out.String(name.c_str(), static_cast<rapidjson::SizeType>(name.size()));
    out.Key("attributes");
    out.StartArray();
    for (const ItemAttribute& attribute : item.attributes) {
        out.StartObject();
        out.Key("type");
        const std::string type = ItemAttribute::getStringFromType(attribute.type);
        out.String(type.c_str(), static_cast<rapidjson::SizeType>(type.size()));
        out.Key("value");
        out.Double(attribute.value);
        // The key is written only when true; a missing "innate" means the attribute is not innate.
        if (attribute.innate) {
            out.Key("innate");
            out.Bool(true);
        }
        out.EndObject();
    }
    out.EndArray();
    out.Key("cursed");
    out.Bool(item.cursed);
    out.Key("price");
    out.Double(item.cost);
    out.Key("charges");
    out.Int(item.charges);
    out.EndObject();
    return buffer.GetString();
}

// The item types a table can give at a floor, through its links.
void reachable(const ItemGenerator& generator, std::int32_t table, std::int32_t floor, std::set<std::int32_t>& types)
{
    // A table id that is not in the map adds nothing and is no error.
    const auto found = generator.lootTables.find(table);
    if (found == generator.lootTables.end())
        return;
    // Types from linked tables land in the same set, so one reached by several paths counts once.
    // The recursion relies on the links forming no cycle.
    for (const LootTableLink& link : found->second.links)
        reachable(generator, link.table, floor, types);
    for (const LootTableEntry& entry : found->second.entries) {
        if (entry.eligibleAt(floor))
            types.insert(entry.itemType);
    }
}

int rollItems(const Options& options)
{
    // Going through uint32_t keeps the seed's 32 bits: 4294967295 becomes -1, so each accepted
    // seed gives a different generator seed.
    ItemGenerator generator(static_cast<std::int32_t>(static_cast<std::uint32_t>(options.seed)));
    // Start value of the 64-bit FNV-1a hash; with a count of 0 it is printed unchanged.
    std::uint64_t hash = 14695981039346656037ull;
    for (long long i = 0; i < options.count; ++i) {
        const std::shared_ptr<Item> item
            = generator.generateRandomItem(nullptr, 0.f, 0.f, static_cast<std::int32_t>(options.floor));
        // A roll without an item still yields a line, so it shows in the output and counts in the
        // hash.
        const std::string line = item ? describe(*item) : std::string("null");
        // The newline is hashed as well, so line boundaries matter. Reading the bytes as unsigned
        // keeps those above 127 from being sign-extended into the upper bits of the hash.
        for (unsigned char c : line + "\n") {
            hash ^= c;
            hash *= 1099511628211ull;
        }
        std::printf("%s\n", line.c_str());
    }
    std::printf("hash %016" PRIx64 "\n", hash);
    return 0;
}

int sweep(const Options& options)
{
    std::vector<std::string> failures;
    long long failureCount = 0;
    const auto fail = [&](std::string text) {
        ++failureCount;
        // Keeps the report short: the first 20 texts are stored, while failureCount goes on
        // counting and decides the exit status.
        if (failures.size() < 20)
            failures.push_back(std::move(text));
    };
    std::vector<double> times;
    for (long long seed = 1; seed <= options.sweep; ++seed) {
        // One generator and one count map serve all floors of a seed; making them anew for each
        // floor would hide a unique type that comes again on a later floor.
        ItemGenerator generator(static_cast<std::int32_t>(seed));
        std::map<std::int32_t, int> uniques;
        for (std::int32_t floor = 0; floor <= LAST_FLOOR; ++floor) {
            std::set<std::int32_t> allowed;
            reachable(generator, LootTables::GENERAL, floor, allowed);
            for (int i = 0; i < ITEMS_PER_FLOOR; ++i) {
                const auto start = std::chrono::steady_clock::now();
                const std::shared_ptr<Item> item = generator.generateRandomItem(nullptr, 0.f, 0.f, floor);
                // The time is stored before the null test, so failed rolls are measured too and
                // times.size() is the number of rolls: 13 floors of 30 make 390 per seed.
                times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
                const std::string where = "seed " + std::to_string(seed) + " floor " + std::to_string(floor) + ": ";
                if (!item) {
                    fail(where + "no item");
                    continue;
                }
                if (allowed.count(item->itemType) == 0)
                    fail(where + "kind " + std::to_string(item->itemType) + " is not in the general loot");
                for (const ItemAttribute& attribute : item->attributes) {
                    // Innate attributes are exempt from both the fit and the level test below.
                    if (attribute.innate)
                        continue;
                    if (!generator.canHaveAttribute(attribute.type, *item))
                        fail(where + ItemAttribute::getStringFromType(attribute.type) + " on kind "
                            + std::to_string(item->itemType));
                    if (ItemAttribute::getMinimumItemLevel(attribute.type) > floor)
                        fail(where + ItemAttribute::getStringFromType(attribute.type) + " below its item level");
                }
                // Written as a negation so that a NaN price fails as well as zero or a negative
                // one.
                if (!(item->cost > 0.f))
                    fail(where + "kind " + std::to_string(item->itemType) + " has no price");
                ++uniques[item->itemType];
            }
        }
        for (std::int32_t unique : UNIQUE_TYPES) {
            if (uniques[unique] > 1)
                fail("seed " + std::to_string(seed) + ": kind " + std::to_string(unique) + " came "
                    + std::to_string(uniques[unique]) + " times");
        }
    }
    std::sort(times.begin(), times.end());
    const auto percentile = [&](double p) {
        // Needs the times sorted. The index is cut down to a whole number: with 390 times, 0.5
        // gives 194.5 and so entry 194, and 0.95 gives entry 369.
        return times.empty() ? 0.0 : times[static_cast<std::size_t>(p * static_cast<double>(times.size() - 1))];
    };

    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> out(buffer);
    out.StartObject();
    out.Key("seeds");
    out.Int64(options.sweep);
    out.Key("floors");
    out.Int(LAST_FLOOR + 1);
    out.Key("items");
    out.Uint64(times.size());
    out.Key("failures");
    out.Int64(failureCount);
    out.Key("failureList");
    out.StartArray();
    for (const std::string& text : failures)
        out.String(text.c_str(), static_cast<rapidjson::SizeType>(text.size()));
    out.EndArray();
    out.Key("p50Microseconds");
    out.Double(percentile(0.5));
    out.Key("p95Microseconds");
    out.Double(percentile(0.95));
    out.EndObject();
    std::printf("%s\n", buffer.GetString());
    return failureCount == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, options)) {
        printUsage(stderr);
        return 2;
    }
    if (options.help) {
        printUsage(stdout);
        return 0;
    }
    return options.sweep > 0 ? sweep(options) : rollItems(options);
}
