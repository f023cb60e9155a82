#include "combat/AttackScriptDatabase.h"

#include "base/FileReplace.h"
#include "base/Log.h"
#include "combat/AttackJson.h"
#include "resources/ResourceArchive.h"
#include "resources/ResourceManager.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>
#include <utility>

namespace {

std::atomic<bool> initialized { false };
const char* const INITIALIZE = "AttackScriptDatabase::initialize";
const char* const LOAD = "AttackScriptDatabase::loadScripts";
const char* const SAVE = "AttackScriptDatabase::saveScripts";
const char* const FILE_NAME = "attacks.json";
const char* const ARCHIVE_FILE_NAME = "data.trz";

// The snapshots that getSharedAttackScript hands out, by name, and the lock that keeps the server's thread and the
// game's from taking one at the same time.
std::mutex sharedScriptsLock;
std::map<std::string, std::shared_ptr<const AttackScriptDatabase::AttackScript>>& sharedScripts()
{
    static std::map<std::string, std::shared_ptr<const AttackScriptDatabase::AttackScript>> snapshots;
    return snapshots;
}
// The same for the weapons' properties (getSharedWeaponProperties), under the same lock.
std::map<std::string, std::shared_ptr<const WeaponProperties>>& sharedWeapons()
{
    static std::map<std::string, std::shared_ptr<const WeaponProperties>> snapshots;
    return snapshots;
}

// The snapshot of the record kept under the name: taken again when there is none yet or when the record no longer
// equals it. Comparing costs far less than copying, and it notices any change the editor made to the record in place.
template <class Record>
std::shared_ptr<const Record> snapshotOf(
    std::map<std::string, std::shared_ptr<const Record>>& snapshots, const std::string& name, const Record& record)
{
    const std::lock_guard<std::mutex> lock(sharedScriptsLock);
    auto snapshot = snapshots.find(name);
    if (snapshot == snapshots.end())
        snapshot = snapshots.emplace(name, nullptr).first;
    if (!snapshot->second || !(*snapshot->second == record))
        snapshot->second = std::make_shared<const Record>(record);
    return snapshot->second;
}

// The keyframe at index, wrapped into range with an ERROR line under origin when it lies beyond the last one;
// null after an ERROR line when the script has none.
const Keyframe* keyframeAt(const AttackScriptDatabase::AttackScript& script, std::size_t index, const char* origin)
{
    if (script.keyframes.empty()) {
        LOG(L_ERROR) << origin << ": no keyframes! script=" << script.name;
        return nullptr;
    }
    if (index >= script.keyframes.size()) {
        LOG(L_ERROR) << origin << ": invalid keyframe! keyFrameIndex=" << index;
        index %= script.keyframes.size();
    }
    return &script.keyframes[index];
}

// rotation, then the mirror: the start of both transforms.
sf::Transform baseTransform(bool flipped, float rotation)
{
    sf::Transform transform;
    transform.rotate(rotation);
    transform.scale(flipped ? -1.f : 1.f, 1.f);
    return transform;
}

float transformAngle(const sf::Transform& transform)
{
    const sf::Vector2f p0 = transform.transformPoint(0.f, 0.f);
    const sf::Vector2f p1 = transform.transformPoint(1.f, 0.f);
    if (p1 == p0)
        return 0.f;
    return std::atan2(p1.y - p0.y, p1.x - p0.x) * 57.295776f;
}

// The attack editor saves the loose file; the archive packed before that save holds the older scripts. A loose
// file written after the archive is the newer one and is read instead, so that a save is not hidden at the next
// start. False when either time cannot be read.
bool looseFileIsNewerThanArchive()
{
    std::error_code looseError;
    std::error_code archiveError;
    const auto loose = std::filesystem::last_write_time(FILE_NAME, looseError);
    const auto packed = std::filesystem::last_write_time(ARCHIVE_FILE_NAME, archiveError);
    return !looseError && !archiveError && loose > packed;
}

// The loose file's text; false when it cannot be opened or read (too large, a read error).
enum class FileRead { OK, CANNOT_OPEN, UNREADABLE };

FileRead readLooseFile(std::string& out)
{
    std::ifstream in(FILE_NAME, std::ios::binary);
    if (!in)
        return FileRead::CANNOT_OPEN;
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(FILE_NAME, ec);
    if (ec || size > attackjson::MAX_TEXT_SIZE)
        return FileRead::UNREADABLE;
    out.assign(static_cast<std::size_t>(size), '\0');
    in.read(out.data(), static_cast<std::streamsize>(size));
    out.resize(static_cast<std::size_t>(in.gcount()));
    return in.bad() ? FileRead::UNREADABLE : FileRead::OK;
}

} // namespace

const char* hitSoundName(HitSound sound)
{
    const int value = static_cast<int>(sound);
    return value < HIT_SOUND_COUNT ? HIT_SOUND_NAMES[value] : "";
}

const char* effectCueTypeName(EffectCueType type)
{
    const int value = static_cast<int>(type);
    return value < EFFECT_CUE_TYPE_COUNT ? EFFECT_CUE_TYPE_NAMES[value] : "";
}

// ---- Records ----

AttackScriptDatabase::AttackScript::AttackScript(std::string scriptName)
    : name(std::move(scriptName))
{
}

bool AttackScriptDatabase::AttackScript::operator==(const AttackScript&) const = default;

WeaponProperties::WeaponProperties(std::string weaponName)
    : name(std::move(weaponName))
{
}

bool AttackScriptDatabase::AttackShape::containsPoint(const sf::Transform& transform, sf::Vector2f point) const
{
    // Inside means on the same side of every edge. Which side that is depends on the winding, and a mirrored
    // transform (a flipped preview) reverses it, so either side counts as long as no edge disagrees.
    const std::size_t n = vertices.size();
    bool negative = false;
    bool positive = false;
    for (std::size_t i = 0; i < n; ++i) {
        const sf::Vector2f a = transform.transformPoint(vertices[i]);
        const sf::Vector2f b = transform.transformPoint(vertices[(i + 1) % n]);
        const float side = (point.y - a.y) * (b.x - a.x) - (b.y - a.y) * (point.x - a.x);
        negative = negative || side < 0.f;
        positive = positive || side > 0.f;
        if (negative && positive)
            return false;
    }
    return true;
}

std::vector<int> AttackScriptDatabase::AttackShape::findVerticesNear(
    const sf::Transform& transform, sf::Vector2f point) const
{
    std::vector<int> near;
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const sf::Vector2f d = transform.transformPoint(vertices[i]) - point;
        if (std::sqrt(d.x * d.x + d.y * d.y) <= 0.5f)
            near.push_back(static_cast<int>(i));
    }
    return near;
}

sf::Vector2f AttackScriptDatabase::AttackShape::centroid() const
{
    if (vertices.empty())
        return { 0.f, 0.f };
    // The area-weighted centroid, taken about the first corner (which keeps the rounding small far from the
    // origin). A polygon without area (a line drawn as a thin blade, collinear corners) would divide by zero,
    // so it takes the mean of its corners instead; so does an area lost in the rounding of its terms, which
    // would throw the centre far away.
    const std::size_t n = vertices.size();
    const sf::Vector2f first = vertices[0];
    float sx = 0.f, sy = 0.f, twiceArea = 0.f, scale = 0.f;
    for (std::size_t i = 0; n >= 3 && i < n; ++i) {
        const sf::Vector2f p = vertices[i] - first;
        const sf::Vector2f q = vertices[(i + 1) % n] - first;
        const float a = p.x * q.y - p.y * q.x;
        sx += (p.x + q.x) * a;
        sy += (p.y + q.y) * a;
        twiceArea += a;
        scale += std::hypot(p.x, p.y) * std::hypot(q.x, q.y);
    }
    if (std::fabs(twiceArea) > scale * 1e-5f) {
        const float third = 0.33333334f / twiceArea;
        const sf::Vector2f c { first.x + sx * third, first.y + sy * third };
        if (std::isfinite(c.x) && std::isfinite(c.y))
            return c;
    }
    // A running mean, which no sum of large corners can overflow.
    sf::Vector2f mean;
    for (std::size_t i = 0; i < n; ++i)
        mean += (vertices[i] - mean) / static_cast<float>(i + 1);
    return mean;
}

sf::Transform AttackScriptDatabase::AttackScript::keyFrameToWorldTransform(
    std::size_t keyFrameIndex, bool flipped, float aimAngle, float rotation) const
{
    sf::Transform transform = baseTransform(flipped, rotation);
    const Keyframe* frame
        = keyframeAt(*this, keyFrameIndex, "AttackScriptDatabase::AttackScript::keyFrameToWorldTransform");
    if (frame == nullptr)
        return transform;
    if (useAimOrigin) {
        transform.translate(frame->aimOrigin);
        transform.rotate(aimAngle);
    }
    transform.translate(frame->origin);
    transform.rotate(frame->originDegrees);
    return transform;
}

sf::Transform AttackScriptDatabase::AttackScript::aimToWorldTransform(
    std::size_t keyFrameIndex, bool flipped, float aimAngle, float rotation) const
{
    sf::Transform transform = baseTransform(flipped, rotation);
    const Keyframe* frame = keyframeAt(*this, keyFrameIndex, "AttackScriptDatabase::AttackScript::aimToWorldTransform");
    if (frame == nullptr)
        return transform;
    transform.translate(frame->aimOrigin);
    transform.rotate(aimAngle);
    return transform;
}

sf::Vector2f AttackScriptDatabase::AttackScript::keyFrameToWorldPosition(
    std::size_t keyFrameIndex, bool flipped, float aimAngle, float rotation) const
{
    return keyFrameToWorldTransform(keyFrameIndex, flipped, aimAngle, rotation).transformPoint(0.f, 0.f);
}

sf::Vector2f AttackScriptDatabase::AttackScript::aimToWorldPosition(
    std::size_t keyFrameIndex, bool flipped, float aimAngle, float rotation) const
{
    return aimToWorldTransform(keyFrameIndex, flipped, aimAngle, rotation).transformPoint(0.f, 0.f);
}

float AttackScriptDatabase::AttackScript::keyFrameToWorldAngle(
    std::size_t keyFrameIndex, bool flipped, float aimAngle, float rotation) const
{
    return transformAngle(keyFrameToWorldTransform(keyFrameIndex, flipped, aimAngle, rotation));
}

float AttackScriptDatabase::AttackScript::aimToWorldAngle(
    std::size_t keyFrameIndex, bool flipped, float aimAngle, float rotation) const
{
    return transformAngle(aimToWorldTransform(keyFrameIndex, flipped, aimAngle, rotation));
}

std::uint16_t AttackScriptDatabase::AttackScript::keyframeLength(
    std::size_t keyFrameIndex, const WeaponProperties* properties, float speedBonus) const
{
    const Keyframe* frame = keyframeAt(*this, keyFrameIndex, "AttackScriptDatabase::AttackScript::keyframeLength");
    if (frame == nullptr)
        return 1;
    const float steps = properties != nullptr
        ? static_cast<float>(properties->perFrameDuration) * frame->weaponDurationFactor * (1.f - speedBonus)
        : static_cast<float>(frame->frames) * (1.f - speedBonus);
    // NaN and anything below one step last one step; a keyframe never outlasts the 16-bit count.
    if (!(steps >= 1.f))
        return 1;
    if (steps >= 65535.f)
        return 65535;
    return static_cast<std::uint16_t>(steps);
}

// ---- The database ----

AttackScriptDatabase::AttackScriptMap& AttackScriptDatabase::attackScripts()
{
    static AttackScriptMap scripts;
    return scripts;
}

AttackScriptDatabase::WeaponPropertiesMap& AttackScriptDatabase::weaponPropertiesMap()
{
    static WeaponPropertiesMap weapons;
    return weapons;
}

void AttackScriptDatabase::initialize()
{
    LOG(L_DEBUG) << INITIALIZE << ": Begin.";
    if (initialized.exchange(true)) {
        LOG(L_WARNING) << INITIALIZE << ": called more than once!";
        return;
    }
    loadScripts();
    LOG(L_DEBUG) << INITIALIZE << ": End.";
}

bool AttackScriptDatabase::isInitialized()
{
    return initialized;
}

void AttackScriptDatabase::loadScripts()
{
    const ResourceArchive* archive = ResourceManager::getArchive();
    std::string problem;
    // The archive's copy belongs to the game: read only while its settings are handed over.
    const bool archiveInUse = ResourceManager::getSettings() && archive != nullptr && archive->isLoaded();
    if (archiveInUse && looseFileIsNewerThanArchive()) {
        LOG(L_INFO) << LOAD << ": attacks.json is newer than data.trz, reading it instead.";
    } else if (archiveInUse) {
        const char* text = archive->getAttacksText();
        if (text != nullptr) {
            LOG(L_INFO) << LOAD << ": Got attack data!";
        } else {
            LOG(L_ERROR) << LOAD << ": No attack data found!";
        }
        // Whatever the archive holds replaces the maps: without a usable record the game runs without attacks.
        attackScripts().clear();
        weaponPropertiesMap().clear();
        if (text == nullptr)
            return;
        const attackjson::ReadResult result = attackjson::readAttackText(
            std::string_view(text, std::strlen(text)), attackScripts(), weaponPropertiesMap(), problem);
        if (result == attackjson::ReadResult::PARSE_ERROR) {
            LOG(L_ERROR) << LOAD << ": Error parsing attacks.json in data.trz!";
        } else if (result == attackjson::ReadResult::REFUSED) {
            LOG(L_ERROR) << LOAD << ": Refusing attacks.json in data.trz: " << problem;
        }
        return;
    }

    std::string text;
    const FileRead read = readLooseFile(text);
    if (read == FileRead::CANNOT_OPEN) {
        LOG(L_ERROR) << LOAD << ": Failed to open attacks.json! Does it exist?";
        return;
    }
    if (read == FileRead::OK) {
        LOG(L_INFO) << LOAD << ": Got attack data!";
    }
    // A loose file that does not parse, or that is refused, leaves the maps as they were.
    const attackjson::ReadResult result = read == FileRead::OK
        ? attackjson::readAttackText(text, attackScripts(), weaponPropertiesMap(), problem)
        : attackjson::ReadResult::PARSE_ERROR;
    if (result == attackjson::ReadResult::PARSE_ERROR) {
        LOG(L_ERROR) << LOAD << ": Error parsing attacks.json!";
    } else if (result == attackjson::ReadResult::REFUSED) {
        LOG(L_ERROR) << LOAD << ": Refusing attacks.json: " << problem;
    }
}

bool AttackScriptDatabase::saveScripts()
{
    LOG(L_INFO) << SAVE << ": saving scripts to JSON...";
    const std::string text = attackjson::writeAttackText(attackScripts(), weaponPropertiesMap());
    // The new file goes beside the old one first, so that a failed write keeps every script that was saved.
    if (!replaceFileContents(FILE_NAME, text, SAVE))
        return false;
    LOG(L_INFO) << SAVE << ": DONE!";
    return true;
}

bool AttackScriptDatabase::attackScriptExists(const std::string& name)
{
    if (attackScripts().count(name) != 0)
        return true;
    LOG(L_DEBUG) << "AttackScriptDatabase::attackScriptExists"
                 << ": WARNING - \"" << name << "\" doesn't exist!";
    return false;
}

bool AttackScriptDatabase::weaponExists(const std::string& name)
{
    if (weaponPropertiesMap().count(name) != 0)
        return true;
    LOG(L_DEBUG) << "AttackScriptDatabase::weaponExists"
                 << ": WARNING - \"" << name << "\" doesn't exist!";
    return false;
}

AttackScriptDatabase::AttackScript AttackScriptDatabase::getAttackScript(const std::string& name)
{
    const auto found = attackScripts().find(name);
    if (found != attackScripts().end())
        return found->second;
    LOG(L_ERROR) << "AttackScriptDatabase::getAttackScript"
                 << ": \"" << name << "\" doesn't exist! Using an empty script.";
    AttackScript script(name);
    script.keyframes.emplace_back();
    return script;
}

std::shared_ptr<const AttackScriptDatabase::AttackScript> AttackScriptDatabase::getSharedAttackScript(
    const std::string& name)
{
    const auto found = attackScripts().find(name);
    if (found == attackScripts().end())
        return nullptr;
    return snapshotOf(sharedScripts(), name, found->second);
}

std::shared_ptr<const WeaponProperties> AttackScriptDatabase::getSharedWeaponProperties(const std::string& name)
{
    const auto found = weaponPropertiesMap().find(name);
    if (found == weaponPropertiesMap().end())
        return nullptr;
    return snapshotOf(sharedWeapons(), name, found->second);
}

WeaponProperties AttackScriptDatabase::getWeaponProperties(const std::string& name)
{
    const auto found = weaponPropertiesMap().find(name);
    if (found != weaponPropertiesMap().end())
        return found->second;
    LOG(L_ERROR) << "AttackScriptDatabase::getWeaponProperties"
                 << ": \"" << name << "\" doesn't exist! Using default properties.";
    return WeaponProperties(name);
}

AttackScriptDatabase::DamageRange AttackScriptDatabase::shapeDamageRange(
    const AttackScript& script, const WeaponProperties* properties)
{
    if (script.useAimOrigin && properties != nullptr)
        return { properties->projectileDamageMin, properties->projectileDamageMax };
    DamageRange range { INT_MAX, INT_MIN };
    bool found = false;
    const auto take = [&](const std::vector<AttackShape>& shapes) {
        for (const AttackShape& shape : shapes) {
            range.min = std::min(range.min, shape.damageMin);
            range.max = std::max(range.max, shape.damageMax);
            found = true;
        }
    };
    if (properties != nullptr) {
        take(properties->shapes);
    } else {
        for (const Keyframe& frame : script.keyframes)
            take(frame.shapes);
    }
    // Without a shape there is nothing to roll: an empty range of 0 rather than the extremes of int, which the
    // wielder's bonuses would overflow.
    return found ? range : DamageRange {};
}

void AttackScriptDatabase::clear()
{
    {
        const std::lock_guard<std::mutex> lock(sharedScriptsLock);
        sharedScripts().clear();
        sharedWeapons().clear();
    }
    attackScripts().clear();
    weaponPropertiesMap().clear();
    initialized = false;
}
