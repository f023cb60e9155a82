/*
 * Turns JSON text into maps of attack scripts and weapon properties, and turns such maps back into
 * text. Reading checks the size, parses the text, then has one Reader walk the document into maps
 * that replace the caller's only when the whole walk succeeds. Trouble has two levels: a member of
 * the wrong type refuses the whole document, while a record that is well formed but unusable is
 * logged and dropped on its own. An absent member is mostly no error and reads as zero, false or
 * empty, so the keys used by the reading and the writing functions have to match exactly.
 */
#include "combat/AttackJson.h"

#include "base/Log.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <utility>

namespace attackjson {

namespace {

const char* const LOAD = "AttackScriptDatabase::loadScripts";

// Iterative parsing keeps the parser's stack flat however deeply a file nests its arrays.
constexpr unsigned PARSE_FLAGS = rapidjson::kParseIterativeFlag;

using AttackShape = AttackScriptDatabase::AttackShape;
using AttackScript = AttackScriptDatabase::AttackScript;

// Reads one document into maps of its own; the first refusal stops it and says why.
class Reader {
public:
    // Fills the two maps as it goes, so after a false return they may hold the records read before
    // the refusal; readAttackText therefore passes temporaries. The maps are not cleared here, and
    // a Reader is meant for one document, since context_ must be empty while the top level is
    // checked.
    bool read(const rapidjson::Value& root, AttackScriptDatabase::AttackScriptMap& scripts,
        AttackScriptDatabase::WeaponPropertiesMap& weapons)
    {
        // The parser accepts any JSON value as a root, such as a bare number, while the member
        // lookups below need an object.
        if (!root.IsObject())
            return refuse("the root is not an object");
        const rapidjson::Value* scriptArray = nullptr;
        const rapidjson::Value* weaponArray = nullptr;
        // Both arrays are looked up before any element is read, so a document without
        // "weapon-properties" is refused before its first script. Either array may be empty, but
        // neither may be absent.
        if (!topArray(root, "attack-scripts", scriptArray) || !topArray(root, "weapon-properties", weaponArray))
            return false;
        std::size_t index = 0;
        for (const rapidjson::Value& element : scriptArray->GetArray()) {
            // Set again for each element because readScript replaces it with the script's own
            // name; otherwise an element that is no object would be reported under the name of the
            // script before it.
            context_ = "attack-scripts";
            if (!element.IsObject())
                return refuse("an element is not an object");
            AttackScript script;
            // Has to come before readScript, which may itself mark the script. A reason kept from
            // the script before would drop this one too.
            leaveOut_.clear();
            if (!readScript(element, script))
                return false;
            // Tested only after the whole script is read, so a wrong type inside a nameless script
            // still refuses the document. Elements count from 0: a nameless third element is
            // reported as "element 2". If reading has already marked the script, that earlier
            // reason stays.
            if (script.name.empty())
                leaveOut(std::string("has no name (element ") + std::to_string(index) + ")");
            else if (script.keyframes.empty())
                leaveOut("has no keyframes");
            // Raised for dropped scripts as well, so that the number in a message is the element's
            // position in the array and not a count of the scripts kept.
            ++index;
            // leftOut also writes the log line, so it is called once per record. When two scripts
            // share a name, the later one replaces the earlier. The script is moved from here, so
            // nothing may read it afterwards.
            if (!leftOut())
                scripts.insert_or_assign(script.name, std::move(script));
        }
        // The count starts over, as positions in messages are relative to the array being read.
        index = 0;
        for (const rapidjson::Value& element : weaponArray->GetArray()) {
            context_ = "weapon-properties";
            if (!element.IsObject())
                return refuse("an element is not an object");
            WeaponProperties weapon;
            leaveOut_.clear();
            if (!readWeapon(element, weapon))
                return false;
            // A weapon needs only a name; one without shapes is kept, unlike a script without
            // keyframes. The other way for a weapon to be dropped is a shape corner out of bounds,
            // marked in readShapes.
            if (weapon.name.empty())
                leaveOut(std::string("has no name (element ") + std::to_string(index) + ")");
            ++index;
            if (!leftOut())
                weapons.insert_or_assign(weapon.name, std::move(weapon));
        }
        return true;
    }

    // Holds a message only after read has returned false. Dropped records are not mentioned in it,
    // as they go to the log.
    const std::string& problem() const { return problem_; }

private:
    // Marks the record being read as one no weapon can play; the first reason is the one logged.
    void leaveOut(const std::string& why)
    {
        if (leaveOut_.empty())
            leaveOut_ = why;
    }

    // Logs and answers whether the record just read is left out.
    bool leftOut() const
    {
        if (leaveOut_.empty())
            return false;
        // The record's name is in context_ by now, so a nameless third script gives: attack script
        // "" has no name (element 2); it is left out.
        LOG(L_ERROR) << LOAD << ": " << context_ << " " << leaveOut_ << "; it is left out";
        return true;
    }

    // The result is false in every case, so a caller can record the reason and fail in one
    // statement. The false then passes up through each reading method to read, which stops at
    // once, so no later refusal overwrites the message. A typical message is: attack script "jab":
    // "name-x" is not a number.
    bool refuse(const std::string& what)
    {
        problem_ = context_.empty() ? what : context_ + ": " + what;
        return false;
    }

    // Unlike objects, this treats an absent member as a refusal. The pointer handed back points
    // into the parsed document and is valid only as long as that document lives.
    bool topArray(const rapidjson::Value& root, const char* key, const rapidjson::Value*& out)
    {
        const auto member = root.FindMember(key);
        if (member == root.MemberEnd() || !member->value.IsArray())
            return refuse(std::string("\"") + key + "\" is missing or not an array");
        out = &member->value;
        return true;
    }

    // The value passed in must be a JSON object, which is why read and objects check each
    // element's type before its members are read. A null pointer means the key is absent; a JSON
    // null is a present value, and the typed readers other than readBool refuse it.
    static const rapidjson::Value* find(const rapidjson::Value& object, const char* key)
    {
        const auto member = object.FindMember(key);
        return member == object.MemberEnd() ? nullptr : &member->value;
    }

    // An absent key empties the string instead of leaving what it held.
    bool readString(const rapidjson::Value& object, const char* key, std::string& out)
    {
        const rapidjson::Value* value = find(object, key);
        if (value == nullptr) {
            out.clear();
            return true;
        }
        if (!value->IsString())
            return refuse(std::string("\"") + key + "\" is not a string");
        // The length is passed along because a JSON string may contain an escaped zero character,
        // at which a plain C string would end.
        out.assign(value->GetString(), value->GetStringLength());
        return true;
    }

    // A signed 32-bit integer; an unsigned one beyond the int range keeps its 32 bits (4294967295 is -1).
    bool readInt(const rapidjson::Value& object, const char* key, std::int32_t& out)
    {
        const rapidjson::Value* value = find(object, key);
        if (value == nullptr) {
            out = 0;
            return true;
        }
        // Covers -2147483648 to 2147483647, so the unsigned branch below sees only 2147483648 to
        // 4294967295. A number written with a fraction, even 3.0, is a double to the parser and
        // matches neither branch.
        if (value->IsInt()) {
            out = value->GetInt();
            return true;
        }
        if (value->IsUint()) {
            out = static_cast<std::int32_t>(value->GetUint());
            return true;
        }
        return refuse(std::string("\"") + key + "\" is not a 32-bit integer");
    }

    // Reads an integer into a narrower or unsigned type. The range is not a reason to refuse: the
    // value keeps its low bits, so for an 8-bit unsigned target 300 becomes 44 and -1 becomes 255.
    template <typename Narrow> bool readNarrow(const rapidjson::Value& object, const char* key, Narrow& out)
    {
        std::int32_t wide = 0;
        if (!readInt(object, key, wide))
            return false;
        // Going through the unsigned type restores the bits readInt folded into a negative number:
        // with a 32-bit unsigned target, 4294967295 is read as -1 and ends as 4294967295 again.
        out = static_cast<Narrow>(static_cast<std::uint32_t>(wide));
        return true;
    }

    bool readFloat(const rapidjson::Value& object, const char* key, float& out)
    {
        const rapidjson::Value* value = find(object, key);
        if (value == nullptr) {
            out = 0.f;
            return true;
        }
        // Integers count as numbers too, so 3 and 3.0 are both accepted here, unlike in readInt.
        if (!value->IsNumber())
            return refuse(std::string("\"") + key + "\" is not a number");
        const double wide = value->GetDouble();
        // Checked while the value is still a double, because converting a double beyond float's
        // range is undefined. 1e39 is a valid JSON number and a finite double, yet it is refused
        // here.
        if (!std::isfinite(wide) || std::fabs(wide) > static_cast<double>(std::numeric_limits<float>::max()))
            return refuse(std::string("\"") + key + "\" is too large for a float");
        out = static_cast<float>(wide);
        return true;
    }

    // The second coordinate is not read when the first is refused, so the message names the first
    // bad key. Either key may be absent and gives 0.
    bool readPair(const rapidjson::Value& object, const char* keyX, const char* keyY, sf::Vector2f& out)
    {
        return readFloat(object, keyX, out.x) && readFloat(object, keyY, out.y);
    }

    // Cannot refuse: only a literal true counts, and an absent key, a null, 1 or "true" all read
    // as false. That is why callers assign the result directly instead of testing it for failure.
    static bool readBool(const rapidjson::Value& object, const char* key)
    {
        const rapidjson::Value* value = find(object, key);
        return value != nullptr && value->IsTrue();
    }

    // The elements of an array member, each an object; an absent member is an empty array.
    bool objects(const rapidjson::Value& object, const char* key, const rapidjson::Value*& out)
    {
        // Stays null when the key is absent, so every caller has to test the pointer before it
        // walks the array.
        out = find(object, key);
        if (out == nullptr)
            return true;
        if (!out->IsArray())
            return refuse(std::string("\"") + key + "\" is not an array");
        // All elements are checked before the caller sees any of them, so callers can look up
        // members in each one without testing its type again.
        for (const rapidjson::Value& element : out->GetArray()) {
            if (!element.IsObject())
                return refuse(std::string("an element of \"") + key + "\" is not an object");
        }
        return true;
    }

    // Holds damage within MAX_DAMAGE on both sides of zero. A value out of range costs only a log
    // line and the record is kept, in contrast to a shape corner out of bounds. The name in the
    // log line comes from context_, so the record's name must have been read first.
    int keepDamage(int damage, const char* key)
    {
        const int kept = std::clamp(damage, -AttackScriptDatabase::MAX_DAMAGE, AttackScriptDatabase::MAX_DAMAGE);
        if (kept != damage) {
            LOG(L_ERROR) << LOAD << ": " << context_ << ": \"" << key << "\" " << damage << " is held at " << kept;
        }
        return kept;
    }

    // Serves both a keyframe's shapes and a weapon's own, so its refusals and drop marks apply to
    // whichever record is being read.
    bool readShapes(const rapidjson::Value& object, std::vector<AttackShape>& out)
    {
        const rapidjson::Value* array = nullptr;
        if (!objects(object, "shapes", array))
            return false;
        // Cleared before the test for an absent member, so that a missing "shapes" yields an empty
        // list and not the previous content.
        out.clear();
        if (array == nullptr)
            return true;
        for (const rapidjson::Value& element : array->GetArray()) {
            AttackShape shape;
            // The sound is read as a plain byte and converted to its enum once the number has been
            // accepted.
            std::uint8_t hitSound = 0;
            shape.enabled = readBool(element, "enabled");
            if (!readInt(element, "damage-min", shape.damageMin) || !readInt(element, "damage-max", shape.damageMax)
                || !readFloat(element, "knockback", shape.knockback)
                || !readNarrow(element, "stun-duration", shape.stunDuration)
                || !readNarrow(element, "default-hit-sound", hitSound))
                return false;
            shape.damageMin = keepDamage(shape.damageMin, "damage-min");
            shape.damageMax = keepDamage(shape.damageMax, "damage-max");
            shape.defaultHitSound = static_cast<HitSound>(hitSound);
            const rapidjson::Value* vertices = nullptr;
            if (!objects(element, "vertices", vertices))
                return false;
            if (vertices != nullptr) {
                shape.vertices.reserve(vertices->Size());
                for (const rapidjson::Value& vertex : vertices->GetArray()) {
                    sf::Vector2f point;
                    if (!readPair(vertex, "x", "y", point))
                        return false;
                    const float bound = AttackScriptDatabase::MAX_SHAPE_COORDINATE;
                    // The bound itself is allowed. The comparison is written as a negated
                    // "within", which would also catch a coordinate that is not a number.
                    if (!(std::fabs(point.x) <= bound && std::fabs(point.y) <= bound)) {
                        std::ostringstream why;
                        why << "has a shape corner (" << point.x << ", " << point.y << ") beyond +-" << bound;
                        leaveOut(why.str());
                    }
                    // A corner out of bounds is stored all the same: the mark drops the whole
                    // record at the end, and reading on means that a wrong type further along
                    // still refuses the document.
                    shape.vertices.push_back(point);
                }
            }
            out.push_back(std::move(shape));
        }
        return true;
    }

    // Nothing in a cue can mark the script as left out; a cue is either read in full or its wrong
    // type refuses the document.
    bool readCues(const rapidjson::Value& object, std::vector<EffectCue>& out)
    {
        const rapidjson::Value* array = nullptr;
        if (!objects(object, "effect-cues", array))
            return false;
        out.clear();
        if (array == nullptr)
            return true;
        for (const rapidjson::Value& element : array->GetArray()) {
            EffectCue cue;
            std::uint8_t type = 0;
            cue.beginAtFrameStart = readBool(element, "begin-at-frame-start");
            cue.onlyExecuteOnWeaponStopSwing = readBool(element, "only-execute-on-weapon-stop-swing");
            cue.onlyExecuteOnWeaponReload = readBool(element, "only-execute-on-weapon-reload");
            if (!readNarrow(element, "type", type) || !readNarrow(element, "frame-duration", cue.frameDuration)
                || !readPair(element, "position-x", "position-y", cue.position)
                || !readPair(element, "aabb-x", "aabb-y", cue.aabb) || !readFloat(element, "radius", cue.radius)
                || !readString(element, "sfx-filename", cue.sfxFilename)
                || !readFloat(element, "shake-amount", cue.shakeAmount)
                || !readNarrow(element, "shake-time", cue.shakeTime)
                || !readNarrow(element, "particle-type", cue.particleType)
                || !readNarrow(element, "particle-count", cue.particleCount)
                || !readInt(element, "particle-bits", cue.particleBits))
                return false;
            cue.type = static_cast<EffectCueType>(type);
            out.push_back(std::move(cue));
        }
        return true;
    }

    bool readKeyframe(const rapidjson::Value& object, Keyframe& frame)
    {
        frame.enabled = readBool(object, "enabled");
        // The one flag that keeps the value a new Keyframe starts with when its key is absent; the
        // other flags turn false in that case.
        if (object.HasMember("isChargeFrame"))
            frame.isChargeFrame = readBool(object, "isChargeFrame");
        frame.releaseProjectiles = readBool(object, "release-projectiles");
        std::int32_t frames = 0;
        if (!readInt(object, "frames", frames))
            return false;
        // Negative lengths (4294967295 reads as -1) would be cut to a swing of up to 65535 steps.
        if (frames < 0)
            leaveOut("has a keyframe of " + std::to_string(frames) + " \"frames\"");
        // A negative count has marked the script by now, so its converted value never reaches the
        // map. The cast keeps the low 16 bits, which leaves counts from 0 to 65535 unchanged.
        frame.frames = static_cast<std::uint16_t>(static_cast<std::uint32_t>(frames));
        // Evaluated from left to right and stopped at the first refusal, so problem_ describes the
        // first bad member in this order.
        return readPair(object, "origin-x", "origin-y", frame.origin)
            && readFloat(object, "origin-degrees", frame.originDegrees)
            && readInt(object, "weilder-sprite-frame", frame.weilderSpriteFrame)
            && readFloat(object, "weapon-duration-factor", frame.weaponDurationFactor)
            && readPair(object, "aim-origin-x", "aim-origin-y", frame.aimOrigin)
            && readPair(object, "weapon-gfx-scale-x", "weapon-gfx-scale-y", frame.weaponGfxScale)
            && readPair(object, "projectile-mid-x", "projectile-mid-y", frame.projectileMid)
            && readShapes(object, frame.shapes) && readCues(object, frame.effectCues);
    }

    bool readScript(const rapidjson::Value& object, AttackScript& script)
    {
        if (!readString(object, "name", script.name))
            return false;
        // Set as soon as the name is known, so every later message names the script. A name that
        // is not a string is still reported under "attack-scripts".
        context_ = "attack script \"" + script.name + "\"";
        script.useAfterImages = readBool(object, "use-after-images");
        script.useAimOrigin = readBool(object, "use-aim-origin");
        script.manualAttackStep = readBool(object, "manual-attack-step");
        script.manualAttackStop = readBool(object, "manual-attack-stop");
        script.requireProjectileReloadAnimation = readBool(object, "require-projectile-reload-animation");
        script.maintainProjectileVelocity = readBool(object, "maintain-projectile-velocity");
        script.renderProjectileAfterAimArm = readBool(object, "render-projectile-after-aim-arm");
        script.useSeparateAmmo = readBool(object, "use-separate-ammo");
        script.isOverheadSwing = readBool(object, "is-overhead-swing");
        if (!readString(object, "weilder-sprite-name", script.weilderSpriteName)
            || !readInt(object, "weilder-sprite-width", script.weilderSpriteWidth)
            || !readInt(object, "weilder-sprite-height", script.weilderSpriteHeight)
            || !readString(object, "aim-arm-sprite-name", script.aimArmSpriteName)
            || !readInt(object, "aim-arm-sprite-width", script.aimArmSpriteWidth)
            || !readInt(object, "aim-arm-sprite-height", script.aimArmSpriteHeight)
            || !readString(object, "weilder-overlay-sprite-name", script.weilderOverlaySpriteName)
            || !readInt(object, "weilder-overlay-sprite-width", script.weilderOverlaySpriteWidth)
            || !readInt(object, "weilder-overlay-sprite-height", script.weilderOverlaySpriteHeight)
            || !readPair(object, "weilder-anchor-x", "weilder-anchor-y", script.weilderAnchor)
            || !readPair(object, "aim-arm-anchor-x", "aim-arm-anchor-y", script.aimArmAnchor)
            || !readInt(object, "default-projectile-type", script.defaultProjectileType)
            || !readNarrow(object, "bow-draw-frames", script.bowDrawFrames))
            return false;

        const rapidjson::Value* array = nullptr;
        // This checks that every element is an object, including those past the limit. The members
        // of the elements past the limit are not read, so a wrong type inside them refuses
        // nothing.
        if (!objects(object, "keyframes", array))
            return false;
        if (array != nullptr) {
            const std::size_t count = array->Size();
            if (count > AttackScriptDatabase::MAX_KEYFRAMES) {
                LOG(L_ERROR) << LOAD << ": " << context_ << " has " << count << " keyframes; only the first "
                             << AttackScriptDatabase::MAX_KEYFRAMES << " are kept";
            }
            const std::size_t kept = std::min(count, AttackScriptDatabase::MAX_KEYFRAMES);
            script.keyframes.reserve(kept);
            for (std::size_t i = 0; i < kept; ++i) {
                Keyframe frame;
                if (!readKeyframe((*array)[static_cast<rapidjson::SizeType>(i)], frame))
                    return false;
                script.keyframes.push_back(std::move(frame));
            }
        }

        // A script that holds a drawn projectile holds at keyframe bowDrawFrames - 1: it must name a keyframe.
        const bool drawn = script.useAimOrigin || script.manualAttackStop || script.requireProjectileReloadAnimation;
        // This check and the next need the number of keyframes actually kept, so they follow the
        // loop. With a draw of 0 the hold position would be keyframe -1; a draw of 1 makes it
        // keyframe 0.
        if (drawn && script.bowDrawFrames == 0) {
            LOG(L_ERROR) << LOAD << ": " << context_ << " has a bow draw of 0 keyframes; it holds at its first";
            script.bowDrawFrames = 1;
        }
        // A draw of 5 with 3 keyframes becomes 3, which holds at keyframe 2, the last. Without
        // keyframes the draw is left alone, as no value could name one and read drops such a
        // script anyway.
        if (drawn && !script.keyframes.empty() && script.bowDrawFrames > script.keyframes.size()) {
            // Converted to int for the log because a stream prints an 8-bit integer as a
            // character.
            LOG(L_ERROR) << LOAD << ": " << context_ << " has a bow draw of " << int(script.bowDrawFrames)
                         << " keyframes but only " << script.keyframes.size() << "; it holds at its last";
            // The count fits 8 bits, since it is smaller than the draw length it replaces.
            script.bowDrawFrames = static_cast<std::uint8_t>(script.keyframes.size());
        }
        return true;
    }

    // Follows the same order as readScript: the name first, for the messages, then the flag, then
    // the members that can refuse.
    bool readWeapon(const rapidjson::Value& object, WeaponProperties& weapon)
    {
        if (!readString(object, "name", weapon.name))
            return false;
        context_ = "weapon \"" + weapon.name + "\"";
        weapon.heavy = readBool(object, "heavy");
        if (!readString(object, "sprite-sheet-name", weapon.spriteSheetName)
            || !readNarrow(object, "sprite-frame", weapon.spriteFrame)
            || !readInt(object, "sprite-width", weapon.spriteWidth)
            || !readInt(object, "sprite-height", weapon.spriteHeight)
            || !readPair(object, "sprite-anchor-x", "sprite-anchor-y", weapon.spriteAnchor)
            || !readNarrow(object, "per-frame-duration", weapon.perFrameDuration)
            || !readNarrow(object, "wand-type-flags", weapon.wandTypeFlags)
            || !readNarrow(object, "rod-type-flags", weapon.rodTypeFlags)
            || !readInt(object, "projectile-damage-min", weapon.projectileDamageMin)
            || !readInt(object, "projectile-damage-max", weapon.projectileDamageMax)
            || !readFloat(object, "projectile-knockback", weapon.projectileKnockback)
            || !readFloat(object, "projectile-velocity", weapon.projectileVelocity)
            || !readInt(object, "default-projectile-type", weapon.defaultProjectileType)
            || !readNarrow(object, "type-flags", weapon.typeFlags) || !readShapes(object, weapon.shapes))
            return false;
        // Held only after the whole chain has succeeded. The damage of the weapon's shapes has
        // already been held in readShapes.
        weapon.projectileDamageMin = keepDamage(weapon.projectileDamageMin, "projectile-damage-min");
        weapon.projectileDamageMax = keepDamage(weapon.projectileDamageMax, "projectile-damage-max");
        return true;
    }

    // Says where reading is, for messages: empty at the top level, then the array's key, then the
    // record's kind and name.
    std::string context_;
    std::string problem_;
    std::string leaveOut_; // why the record being read is left out; empty while it is usable
};

// JSON has no NaN or infinity: those are written as 0.
template <typename JsonWriter> void writeFloat(JsonWriter& writer, const char* key, float number)
{
    writer.Key(key);
    // Widening a float to a double is exact, so reading the text back gives the same float. The
    // text may look longer than expected: 0.02f is written as roughly 0.0199999996.
    writer.Double(std::isfinite(number) ? static_cast<double>(number) : 0.0);
}

template <typename JsonWriter> void writePair(JsonWriter& writer, const char* keyX, const char* keyY, sf::Vector2f v)
{
    writeFloat(writer, keyX, v.x);
    writeFloat(writer, keyY, v.y);
}

// The length is passed explicitly, so a zero character inside the text survives writing, as it
// does in readString.
template <typename JsonWriter> void writeString(JsonWriter& writer, const char* key, const std::string& text)
{
    writer.Key(key);
    writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

template <typename JsonWriter> void writeInt(JsonWriter& writer, const char* key, int number)
{
    writer.Key(key);
    writer.Int(number);
}

// Numbers above 2147483647 are written as they are; on reading they take the unsigned branch of
// readInt and get their bits back.
template <typename JsonWriter> void writeUint(JsonWriter& writer, const char* key, unsigned number)
{
    writer.Key(key);
    writer.Uint(number);
}

template <typename JsonWriter> void writeBool(JsonWriter& writer, const char* key, bool value)
{
    writer.Key(key);
    writer.Bool(value);
}

// Writes its own key, so it must be called inside an open object, whereas writeCue, writeKeyframe,
// writeScript and writeWeapon each write a complete array element. No shapes gives an empty array.
template <typename JsonWriter> void writeShapes(JsonWriter& writer, const std::vector<AttackShape>& shapes)
{
    writer.Key("shapes");
    writer.StartArray();
    for (const AttackShape& shape : shapes) {
        writer.StartObject();
        writeBool(writer, "enabled", shape.enabled);
        writeInt(writer, "damage-min", shape.damageMin);
        writeInt(writer, "damage-max", shape.damageMax);
        writeFloat(writer, "knockback", shape.knockback);
        writeUint(writer, "stun-duration", shape.stunDuration);
        writeUint(writer, "default-hit-sound", static_cast<unsigned>(shape.defaultHitSound));
        writer.Key("vertices");
        writer.StartArray();
        for (const sf::Vector2f& vertex : shape.vertices) {
            writer.StartObject();
            writePair(writer, "x", "y", vertex);
            writer.EndObject();
        }
        writer.EndArray();
        writer.EndObject();
    }
    writer.EndArray();
}

template <typename JsonWriter> void writeCue(JsonWriter& writer, const EffectCue& cue)
{
    writer.StartObject();
    writeUint(writer, "type", static_cast<unsigned>(cue.type));
    writeBool(writer, "begin-at-frame-start", cue.beginAtFrameStart);
    writeBool(writer, "only-execute-on-weapon-stop-swing", cue.onlyExecuteOnWeaponStopSwing);
    writeBool(writer, "only-execute-on-weapon-reload", cue.onlyExecuteOnWeaponReload);
    writeUint(writer, "frame-duration", cue.frameDuration);
    writePair(writer, "position-x", "position-y", cue.position);
    writePair(writer, "aabb-x", "aabb-y", cue.aabb);
    writeFloat(writer, "radius", cue.radius);
    writeString(writer, "sfx-filename", cue.sfxFilename);
    writeFloat(writer, "shake-amount", cue.shakeAmount);
    writeUint(writer, "shake-time", cue.shakeTime);
    writeUint(writer, "particle-type", cue.particleType);
    writeUint(writer, "particle-count", cue.particleCount);
    // The field is signed but written as unsigned, so -1 appears as 4294967295, which readInt
    // turns back into -1.
    writeUint(writer, "particle-bits", static_cast<std::uint32_t>(cue.particleBits));
    writer.EndObject();
}

template <typename JsonWriter> void writeKeyframe(JsonWriter& writer, const Keyframe& frame)
{
    writer.StartObject();
    writeBool(writer, "enabled", frame.enabled);
    // Written even when false, so in text made here the reader does not fall back on a new
    // Keyframe's own value.
    writeBool(writer, "isChargeFrame", frame.isChargeFrame);
    writeUint(writer, "frames", frame.frames);
    writePair(writer, "origin-x", "origin-y", frame.origin);
    writeFloat(writer, "origin-degrees", frame.originDegrees);
    writeInt(writer, "weilder-sprite-frame", frame.weilderSpriteFrame);
    writeFloat(writer, "weapon-duration-factor", frame.weaponDurationFactor);
    writePair(writer, "aim-origin-x", "aim-origin-y", frame.aimOrigin);
    writePair(writer, "weapon-gfx-scale-x", "weapon-gfx-scale-y", frame.weaponGfxScale);
    writePair(writer, "projectile-mid-x", "projectile-mid-y", frame.projectileMid);
    writeBool(writer, "release-projectiles", frame.releaseProjectiles);
    writeShapes(writer, frame.shapes);
    writer.Key("effect-cues");
    writer.StartArray();
    for (const EffectCue& cue : frame.effectCues)
        writeCue(writer, cue);
    writer.EndArray();
    writer.EndObject();
}

// The keys, with the spelling "weilder", are part of the format and must equal those in
// readScript. A key changed on one side only raises no error for most members: the value simply
// reads back as 0, false or empty.
template <typename JsonWriter> void writeScript(JsonWriter& writer, const AttackScript& script)
{
    writer.StartObject();
    writeString(writer, "name", script.name);
    writeString(writer, "weilder-sprite-name", script.weilderSpriteName);
    writeInt(writer, "weilder-sprite-width", script.weilderSpriteWidth);
    writeInt(writer, "weilder-sprite-height", script.weilderSpriteHeight);
    writeString(writer, "aim-arm-sprite-name", script.aimArmSpriteName);
    writeInt(writer, "aim-arm-sprite-width", script.aimArmSpriteWidth);
    writeInt(writer, "aim-arm-sprite-height", script.aimArmSpriteHeight);
    writeString(writer, "weilder-overlay-sprite-name", script.weilderOverlaySpriteName);
    writeInt(writer, "weilder-overlay-sprite-width", script.weilderOverlaySpriteWidth);
    writeInt(writer, "weilder-overlay-sprite-height", script.weilderOverlaySpriteHeight);
    writePair(writer, "weilder-anchor-x", "weilder-anchor-y", script.weilderAnchor);
    writePair(writer, "aim-arm-anchor-x", "aim-arm-anchor-y", script.aimArmAnchor);
    writeBool(writer, "use-after-images", script.useAfterImages);
    writeBool(writer, "use-aim-origin", script.useAimOrigin);
    writeInt(writer, "default-projectile-type", script.defaultProjectileType);
    // For a loaded script this is the draw length after readScript has adjusted it, so saving
    // stores the adjusted number and the log line does not appear on the next load.
    writeUint(writer, "bow-draw-frames", script.bowDrawFrames);
    writeBool(writer, "manual-attack-step", script.manualAttackStep);
    writeBool(writer, "manual-attack-stop", script.manualAttackStop);
    writeBool(writer, "require-projectile-reload-animation", script.requireProjectileReloadAnimation);
    writeBool(writer, "maintain-projectile-velocity", script.maintainProjectileVelocity);
    writeBool(writer, "render-projectile-after-aim-arm", script.renderProjectileAfterAimArm);
    writeBool(writer, "use-separate-ammo", script.useSeparateAmmo);
    writeBool(writer, "is-overhead-swing", script.isOverheadSwing);
    writer.Key("keyframes");
    writer.StartArray();
    for (const Keyframe& frame : script.keyframes)
        writeKeyframe(writer, frame);
    writer.EndArray();
    writer.EndObject();
}

// Its keys must match those of readWeapon in the same way. The order of the members is free, since
// the reader looks each one up by key.
template <typename JsonWriter> void writeWeapon(JsonWriter& writer, const WeaponProperties& weapon)
{
    writer.StartObject();
    writeString(writer, "name", weapon.name);
    writeString(writer, "sprite-sheet-name", weapon.spriteSheetName);
    writeUint(writer, "sprite-frame", weapon.spriteFrame);
    writeInt(writer, "sprite-width", weapon.spriteWidth);
    writeInt(writer, "sprite-height", weapon.spriteHeight);
    writePair(writer, "sprite-anchor-x", "sprite-anchor-y", weapon.spriteAnchor);
    writeUint(writer, "per-frame-duration", weapon.perFrameDuration);
    writeUint(writer, "wand-type-flags", weapon.wandTypeFlags);
    writeUint(writer, "rod-type-flags", weapon.rodTypeFlags);
    writeInt(writer, "projectile-damage-min", weapon.projectileDamageMin);
    writeInt(writer, "projectile-damage-max", weapon.projectileDamageMax);
    writeFloat(writer, "projectile-knockback", weapon.projectileKnockback);
    writeFloat(writer, "projectile-velocity", weapon.projectileVelocity);
    writeInt(writer, "default-projectile-type", weapon.defaultProjectileType);
    writeUint(writer, "type-flags", weapon.typeFlags);
    writeBool(writer, "heavy", weapon.heavy);
    writeShapes(writer, weapon.shapes);
    writer.EndObject();
}

} // namespace

// On success the maps are replaced, not merged; on either failure they stay as they were and
// problem says why. PARSE_ERROR means the text is too large or not valid JSON, REFUSED that the
// JSON does not have the expected form. Dropped records do not change the result, so OK can come
// with empty maps.
ReadResult readAttackText(std::string_view text, AttackScriptDatabase::AttackScriptMap& scripts,
    AttackScriptDatabase::WeaponPropertiesMap& weapons, std::string& problem)
{
    if (text.size() > MAX_TEXT_SIZE) {
        problem = "the text is larger than " + std::to_string(MAX_TEXT_SIZE) + " bytes";
        return ReadResult::PARSE_ERROR;
    }
    rapidjson::Document document;
    // The length is passed because a string_view need not end in a zero character.
    document.Parse<PARSE_FLAGS>(text.data(), text.size());
    if (document.HasParseError()) {
        problem = std::string(rapidjson::GetParseError_En(document.GetParseError())) + " at offset "
            + std::to_string(document.GetErrorOffset());
        return ReadResult::PARSE_ERROR;
    }
    // Read into new maps first, so a refusal halfway through cannot leave the caller with a
    // mixture of old and new records.
    AttackScriptDatabase::AttackScriptMap newScripts;
    AttackScriptDatabase::WeaponPropertiesMap newWeapons;
    Reader reader;
    if (!reader.read(document, newScripts, newWeapons)) {
        problem = reader.problem();
        return ReadResult::REFUSED;
    }
    scripts = std::move(newScripts);
    weapons = std::move(newWeapons);
    return ReadResult::OK;
}

// Produces text that readAttackText accepts, with records in the maps' iteration order. An entry
// without a name, or a script without keyframes, is written too but would be dropped on reading.
std::string writeAttackText(
    const AttackScriptDatabase::AttackScriptMap& scripts, const AttackScriptDatabase::WeaponPropertiesMap& weapons)
{
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writer.SetIndent(' ', 4);
    writer.StartObject();
    // The reader never looks this key up, so the comment is lost on loading and written anew from
    // FILE_COMMENT each time.
    writer.Key("_comment");
    writer.String(FILE_COMMENT);
    writer.Key("attack-scripts");
    writer.StartArray();
    // The map key is not written; the name in the text is the record's own. The two must agree for
    // an entry to come back under the same key, as they do in maps filled by Reader.
    for (const auto& [name, script] : scripts)
        writeScript(writer, script);
    writer.EndArray();
    writer.Key("weapon-properties");
    writer.StartArray();
    for (const auto& [name, weapon] : weapons)
        writeWeapon(writer, weapon);
    writer.EndArray();
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

} // namespace attackjson
