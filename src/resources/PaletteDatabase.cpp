#include "resources/PaletteDatabase.h"

#include "base/FileReplace.h"
#include "base/Log.h"
#include "resources/ResourceArchive.h"
#include "resources/ResourceManager.h"

#include <SFML/Graphics/Image.hpp>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <unordered_set>

namespace {

const char* const FILE_NAME = "palettes.json";
const char* const LOAD = "PaletteDatabase::loadScripts";
const char* const SAVE = "PaletteDatabase::saveScripts";

// The palette file is a few kilobytes; anything near this size is not one of ours.
constexpr std::uintmax_t MAX_FILE_SIZE = 64u * 1024u * 1024u;

using GroupMap = std::unordered_map<std::string, PaletteDatabase::PaletteGroup>;

GroupMap& groups()
{
    static GroupMap map;
    return map;
}

const char* const DEFAULT_COMMENT = "Written by the palette editor of the game. Do not edit by hand.";

// The order of the file the database was read from, kept so that a save writes every group and palette where
// the file had it (a save that changed one colour changes one colour of the file): the group names in file order
// and, per group, the names of its alternative palettes in file order, and the file's note. Groups and palettes
// made since come after those of the file.
struct FileOrder {
    std::vector<std::string> groups;
    std::unordered_map<std::string, std::vector<std::string>> palettes;
    std::string comment = DEFAULT_COMMENT;
};

FileOrder& fileOrder()
{
    static FileOrder order;
    return order;
}

std::atomic<bool> initialized { false };

// Iterative parsing keeps the parser's stack use flat however deeply the file nests its arrays.
constexpr unsigned PARSE_FLAGS = rapidjson::kParseIterativeFlag;

// What a read left out to keep within the database's limits, said in one WARNING line per load.
struct Dropped {
    std::size_t repeatedTextures = 0;
    std::size_t palettes = 0;
    std::size_t colors = 0;
    std::string firstRepeatedTexture;
    bool any() const { return repeatedTextures + palettes + colors != 0; }
};

// Reads one "palettes.json" document into a fresh map. Returns false with the problem (a path into the
// document and what is wrong there) when the structure is not what the game writes. Within a sound structure
// it keeps to the database's limits: a sheet name once in the whole database (its first group keeps it), at most
// MAX_PALETTES_PER_GROUP palettes a group and MAX_COLORS_PER_PALETTE colours a palette; what it leaves out is
// counted in dropped.
class GroupReader {
public:
    bool read(const rapidjson::Value& root, GroupMap& out, FileOrder& order)
    {
        if (!root.IsObject())
            return fail("the top level is not an object");
        auto comment = root.FindMember("_comment");
        if (comment != root.MemberEnd() && comment->value.IsString())
            order.comment.assign(comment->value.GetString(), comment->value.GetStringLength());
        auto groupsIt = root.FindMember("palette-groups");
        if (groupsIt == root.MemberEnd() || !groupsIt->value.IsArray())
            return fail("\"palette-groups\" is missing or not an array");
        const auto& array = groupsIt->value;
        for (rapidjson::SizeType i = 0; i < array.Size(); ++i) {
            path_ = "palette-groups[" + std::to_string(i) + "]";
            PaletteDatabase::PaletteGroup group;
            std::vector<std::string> paletteNames;
            if (!readGroup(array[i], group, paletteNames))
                return false;
            // The first group of a name wins.
            const std::string name = group.name;
            if (out.try_emplace(name, std::move(group)).second) {
                order.groups.push_back(name);
                order.palettes[name] = std::move(paletteNames);
            }
        }
        return true;
    }

    const std::string& problem() const { return problem_; }
    const Dropped& dropped() const { return dropped_; }

private:
    bool fail(const std::string& what)
    {
        problem_ = path_.empty() ? what : path_ + ": " + what;
        return false;
    }

    bool readString(const rapidjson::Value& object, const char* key, std::string& out)
    {
        auto it = object.FindMember(key);
        if (it == object.MemberEnd() || !it->value.IsString())
            return fail(std::string("\"") + key + "\" is missing or not a string");
        out.assign(it->value.GetString(), it->value.GetStringLength());
        return true;
    }

    const rapidjson::Value* findArray(const rapidjson::Value& object, const char* key)
    {
        auto it = object.FindMember(key);
        if (it == object.MemberEnd() || !it->value.IsArray()) {
            fail(std::string("\"") + key + "\" is missing or not an array");
            return nullptr;
        }
        return &it->value;
    }

    bool readGroup(
        const rapidjson::Value& value, PaletteDatabase::PaletteGroup& group, std::vector<std::string>& paletteNames)
    {
        if (!value.IsObject())
            return fail("not an object");
        if (!readString(value, "name", group.name))
            return false;
        const rapidjson::Value* textures = findArray(value, "texture-names");
        if (!textures)
            return false;
        for (rapidjson::SizeType t = 0; t < textures->Size(); ++t) {
            const auto& name = (*textures)[t];
            if (!name.IsString())
                return fail("\"texture-names\"[" + std::to_string(t) + "] is not a string");
            std::string texture(name.GetString(), name.GetStringLength());
            // A sheet is swapped for one group: a name given again would only repeat the same work.
            if (!sheetsTaken_.insert(texture).second) {
                if (dropped_.repeatedTextures++ == 0)
                    dropped_.firstRepeatedTexture = texture;
                continue;
            }
            group.textureNames.push_back(std::move(texture));
        }
        const rapidjson::Value* palettes = findArray(value, "palettes");
        if (!palettes)
            return false;
        const std::string groupPath = path_;
        for (rapidjson::SizeType p = 0; p < palettes->Size(); ++p) {
            path_ = groupPath + ".palettes[" + std::to_string(p) + "]";
            // A palette beyond the limit is still checked (the file stays one the game would write) but not kept.
            const bool kept = p < PaletteDatabase::MAX_PALETTES_PER_GROUP;
            PaletteDatabase::Palette palette;
            if (!readPalette((*palettes)[p], palette, kept))
                return false;
            if (!kept) {
                ++dropped_.palettes;
                continue;
            }
            if (p == 0) {
                group.defaultPalette = std::move(palette);
            } else {
                const std::string name = palette.name;
                if (group.palettes.try_emplace(name, std::move(palette)).second) // the first of a name wins
                    paletteNames.push_back(name);
            }
        }
        path_ = groupPath;
        return true;
    }

    bool readPalette(const rapidjson::Value& value, PaletteDatabase::Palette& palette, bool kept)
    {
        if (!value.IsObject())
            return fail("not an object");
        if (!readString(value, "name", palette.name))
            return false;
        const rapidjson::Value* colors = findArray(value, "colors");
        if (!colors)
            return false;
        palette.colors.reserve(std::min<std::size_t>(colors->Size(), PaletteDatabase::MAX_COLORS_PER_PALETTE));
        for (rapidjson::SizeType c = 0; c < colors->Size(); ++c) {
            const auto& color = (*colors)[c];
            if (!color.IsArray() || color.Size() != 4)
                return fail("\"colors\"[" + std::to_string(c) + "] is not an array of four integers");
            std::uint8_t channel[4];
            for (rapidjson::SizeType k = 0; k < 4; ++k) {
                const auto& component = color[k];
                // A component is an integer of which the low 8 bits count.
                if (component.IsUint64())
                    channel[k] = static_cast<std::uint8_t>(component.GetUint64() & 0xffu);
                else if (component.IsInt64())
                    channel[k] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(component.GetInt64()) & 0xffu);
                else
                    return fail("\"colors\"[" + std::to_string(c) + "] is not an array of four integers");
            }
            if (!kept)
                continue;
            if (palette.colors.size() < PaletteDatabase::MAX_COLORS_PER_PALETTE)
                palette.colors.emplace_back(channel[0], channel[1], channel[2], channel[3]);
            else
                ++dropped_.colors;
        }
        return true;
    }

    std::string path_;
    std::string problem_;
    std::unordered_set<std::string> sheetsTaken_;
    Dropped dropped_;
};

// Builds the database from a parsed document. On a structural problem the database keeps what it held
// unless emptyOnFailure is set (the archive's data, which replaces whatever was there).
bool fillFrom(const rapidjson::Document& document, bool emptyOnFailure)
{
    GroupMap loaded;
    FileOrder order;
    GroupReader reader;
    if (!reader.read(document, loaded, order)) {
        LOG(L_ERROR) << LOAD << ": Invalid palette data in palettes.json, " << reader.problem();
        if (emptyOnFailure) {
            groups().clear();
            fileOrder() = FileOrder();
        }
        return false;
    }
    const Dropped& dropped = reader.dropped();
    if (dropped.any()) {
        LOG(L_WARNING) << LOAD << ": palettes.json asks for more than the game has; left out "
                       << dropped.repeatedTextures << " sheet names given again"
                       << (dropped.repeatedTextures != 0 ? " (the first \"" + dropped.firstRepeatedTexture + "\")" : "")
                       << ", " << dropped.palettes << " palettes beyond " << PaletteDatabase::MAX_PALETTES_PER_GROUP
                       << " a group and " << dropped.colors << " colours beyond "
                       << PaletteDatabase::MAX_COLORS_PER_PALETTE << " a palette";
    }
    groups() = std::move(loaded);
    fileOrder() = std::move(order);
    return true;
}

bool loadFromArchive(const ResourceArchive& archive)
{
    const char* text = archive.getPalettesText();
    if (!text) {
        LOG(L_ERROR) << LOAD << ": No palette data found!";
        return false;
    }
    LOG(L_INFO) << LOAD << ": Got palette data!";
    rapidjson::Document document;
    document.Parse<PARSE_FLAGS>(text, std::strlen(text));
    if (document.HasParseError()) {
        LOG(L_ERROR) << LOAD << ": Error parsing palettes.json in data.trz!";
        groups().clear(); // an unreadable record leaves the database empty
        fileOrder() = FileOrder();
        return false;
    }
    return fillFrom(document, true);
}

bool loadFromFile()
{
    std::ifstream in(FILE_NAME, std::ios::binary);
    if (!in) {
        LOG(L_ERROR) << LOAD << ": Failed to open palettes.json! Does it exist?";
        return false;
    }
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(FILE_NAME, ec);
    if (ec || size > MAX_FILE_SIZE) {
        LOG(L_ERROR) << LOAD << ": Failed to parse palettes.json! The file is not readable or too large.";
        return false;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    in.close();
    return PaletteDatabase::loadScriptsFromText(bytes.str());
}

// Whether the loose file was written after the archive: both exist and the file's time is later.
bool looseFileIsNewerThanArchive()
{
    std::error_code ec;
    const auto loose = std::filesystem::last_write_time(FILE_NAME, ec);
    if (ec)
        return false;
    const auto packed = std::filesystem::last_write_time("data.trz", ec);
    return !ec && loose > packed;
}

} // namespace

bool PaletteDatabase::loadScriptsFromText(std::string_view text)
{
    if (text.size() > MAX_FILE_SIZE) {
        LOG(L_ERROR) << LOAD << ": Failed to parse palettes.json! The file is not readable or too large.";
        return false;
    }
    rapidjson::Document document;
    document.Parse<PARSE_FLAGS>(text.data(), text.size());
    if (document.HasParseError()) {
        LOG(L_ERROR) << LOAD << ": Failed to parse palettes.json! "
                     << rapidjson::GetParseError_En(document.GetParseError()) << " (at byte "
                     << document.GetErrorOffset() << ")";
        return false;
    }
    return fillFrom(document, false);
}

namespace {

void writePalette(rapidjson::PrettyWriter<rapidjson::StringBuffer>& writer, const PaletteDatabase::Palette& palette)
{
    writer.StartObject();
    writer.Key("name");
    writer.String(palette.name.c_str(), static_cast<rapidjson::SizeType>(palette.name.size()));
    writer.Key("colors");
    writer.StartArray();
    for (const sf::Color& color : palette.colors) {
        writer.StartArray();
        writer.Uint(color.r);
        writer.Uint(color.g);
        writer.Uint(color.b);
        writer.Uint(color.a);
        writer.EndArray();
    }
    writer.EndArray();
    writer.EndObject();
}

// The entries of a map in the order of names (those of them it holds), then the entries it holds besides, by name.
template <typename Value>
std::vector<const Value*> inFileOrder(
    const std::unordered_map<std::string, Value>& map, const std::vector<std::string>& names)
{
    std::vector<const Value*> ordered;
    ordered.reserve(map.size());
    std::unordered_set<std::string_view> taken;
    for (const std::string& name : names) {
        auto it = map.find(name);
        if (it != map.end() && taken.insert(it->first).second)
            ordered.push_back(&it->second);
    }
    std::vector<const std::string*> rest;
    for (const auto& [name, value] : map) {
        if (taken.count(name) == 0)
            rest.push_back(&name);
    }
    std::sort(rest.begin(), rest.end(), [](const std::string* a, const std::string* b) { return *a < *b; });
    for (const std::string* name : rest)
        ordered.push_back(&map.at(*name));
    return ordered;
}

} // namespace

bool PaletteDatabase::initialize()
{
    const char* const origin = "PaletteDatabase::initialize";
    LOG(L_DEBUG) << origin << ": Begin.";
    if (initialized) {
        LOG(L_WARNING) << origin << ": called more than once!";
        return false;
    }
    loadScripts();
    initialized = true;
    LOG(L_DEBUG) << origin << ": End.";
    return true;
}

bool PaletteDatabase::isInitialized()
{
    return initialized;
}

bool PaletteDatabase::loadScripts()
{
    const ResourceArchive* archive = ResourceManager::getArchive();
    // The archive's record is the game's: read only while its settings are handed over, and only while no loose
    // file was saved after the archive was packed.
    if (ResourceManager::getSettings() && archive && archive->isLoaded()) {
        if (!looseFileIsNewerThanArchive())
            return loadFromArchive(*archive);
        LOG(L_INFO) << LOAD << ": palettes.json is newer than data.trz, reading palettes.json";
    }
    return loadFromFile();
}

bool PaletteDatabase::saveScripts()
{
    LOG(L_INFO) << SAVE << ": saving palettes to JSON...";
    // Written beside the file first, so that a failed write keeps the previous palettes.
    if (!replaceFileContents(FILE_NAME, scriptsText(), SAVE))
        return false;
    LOG(L_INFO) << SAVE << ": DONE!";
    return true;
}

std::string PaletteDatabase::scriptsText()
{
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writer.SetIndent(' ', 4);
    writer.StartObject();
    const FileOrder& order = fileOrder();
    writer.Key("_comment");
    writer.String(order.comment.c_str(), static_cast<rapidjson::SizeType>(order.comment.size()));
    writer.Key("palette-groups");
    writer.StartArray();
    for (const PaletteGroup* groupPointer : inFileOrder(groups(), order.groups)) {
        const PaletteGroup& group = *groupPointer;
        writer.StartObject();
        writer.Key("name");
        writer.String(group.name.c_str(), static_cast<rapidjson::SizeType>(group.name.size()));
        writer.Key("texture-names");
        writer.StartArray();
        for (const std::string& texture : group.textureNames)
            writer.String(texture.c_str(), static_cast<rapidjson::SizeType>(texture.size()));
        writer.EndArray();
        writer.Key("palettes");
        writer.StartArray();
        writePalette(writer, group.defaultPalette);
        auto names = order.palettes.find(group.name);
        static const std::vector<std::string> none;
        for (const Palette* palette : inFileOrder(group.palettes, names != order.palettes.end() ? names->second : none))
            writePalette(writer, *palette);
        writer.EndArray();
        writer.EndObject();
    }
    writer.EndArray();
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

PaletteDatabase::PaletteGroup PaletteDatabase::getPaletteGroup(const std::string& name)
{
    auto it = groups().find(name);
    if (it == groups().end()) {
        LOG(L_ERROR) << "PaletteDatabase::getPaletteGroup"
                     << ": palette group doesn't exist! \"" << name << "\"";
        return PaletteGroup();
    }
    return it->second;
}

std::vector<std::string> PaletteDatabase::getPaletteGroupNames()
{
    std::vector<std::string> names;
    names.reserve(groups().size());
    for (const auto& entry : groups())
        names.push_back(entry.first);
    return names;
}

void PaletteDatabase::setPaletteGroup(const PaletteGroup& group)
{
    groups()[group.name] = group;
}

void PaletteDatabase::eraseGroup(const std::string& name)
{
    groups().erase(name);
}

void PaletteDatabase::clear()
{
    groups().clear();
    fileOrder() = FileOrder();
    initialized = false;
}

bool PaletteDatabase::Palette::generatePaletteSwap(
    sf::Image& image, const Palette& defaultPalette, int highlightIndex) const
{
    const char* const origin = "PaletteDatabase::Palette::generatePaletteSwap";
    if (colors.size() > defaultPalette.colors.size()) {
        LOG(L_ERROR) << origin << ": Could not generate palette swap, palette size mismatch!";
        return false;
    }
    if (colors.size() < defaultPalette.colors.size()) {
        LOG(L_ERROR) << origin << ": WARNING! palette doesn't fully map to all default palette colors!";
    }

    const sf::Vector2u size = image.getSize();
    const std::vector<sf::Color>& from = defaultPalette.colors;
    const std::size_t pixelCount = std::size_t(size.x) * size.y;
    // The pixels are recoloured in place, row by row; a sheet is mostly runs of one colour, so the last colour
    // found is tried first. The image is the caller's own (not const): writing through its pixel pointer is
    // writing to it.
    auto* const pixels = const_cast<sf::Uint8*>(image.getPixelsPtr());
    const auto indexOf = [&from](const sf::Uint8* pixel, std::size_t& cached) {
        if (cached < from.size() && from[cached].r == pixel[0] && from[cached].g == pixel[1]
            && from[cached].b == pixel[2])
            return true;
        for (std::size_t j = 0; j < from.size(); ++j) {
            if (from[j].r == pixel[0] && from[j].g == pixel[1] && from[j].b == pixel[2]) {
                cached = j;
                return true;
            }
        }
        return false;
    };
    // Every opaque pixel must be in the default palette before any is changed.
    std::size_t cached = from.size();
    bool known = true;
    for (std::size_t i = 0; i < pixelCount && known; ++i) {
        const sf::Uint8* pixel = pixels + 4 * i;
        known = pixel[3] == 0 || indexOf(pixel, cached);
    }
    if (!known) {
        // Named as a scan column by column finds it first.
        for (unsigned x = 0; x < size.x; ++x) {
            for (unsigned y = 0; y < size.y; ++y) {
                const sf::Uint8* pixel = pixels + 4 * (std::size_t(y) * size.x + x);
                std::size_t unused = from.size();
                if (pixel[3] != 0 && !indexOf(pixel, unused)) {
                    LOG(L_ERROR) << origin << ": Could not find pixel in default palette! x=" << x << " y=" << y;
                    return false;
                }
            }
        }
    }
    cached = from.size();
    for (std::size_t i = 0; i < pixelCount; ++i) {
        sf::Uint8* pixel = pixels + 4 * i;
        if (pixel[3] == 0 || !indexOf(pixel, cached) || cached >= colors.size())
            continue;
        const sf::Color to = static_cast<long long>(cached) == highlightIndex ? sf::Color(255, 0, 255) : colors[cached];
        pixel[0] = to.r;
        pixel[1] = to.g;
        pixel[2] = to.b;
    }
    return true;
}
