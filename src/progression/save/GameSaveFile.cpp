// The save file's layout, written and read in one place. No header besides the version and no checksum; int32
// and float in 4 bytes little-endian, bytes and bools in 1, a string as an int32 length and its bytes; a list,
// set or map is an int32 element count and the elements, sets and maps in ascending key order. The player
// record's scalars are not in the order of the record in memory (characterLevel, hp, affinityPoints, and the
// resistances cold, electric, fire, poison).
//
// The file is outside input: every count and string length is bounded by what the game can hold and by the
// bytes left, and every type and name is checked against its table before it is kept. A file that ends early,
// goes on past the end of the save or breaks a bound is refused whole. A value of the run that no game holds but
// that has a nearest one (a palette, a level, gold, a spell's uses) is brought back within its bounds and the
// change is noted for the log (GameSaveBounds).
#include "progression/save/GameSaveFile.h"

#include "base/estream.h"
#include "character/Affinity.h"
#include "character/CharacterBackground.h"
#include "combat/Skill.h"
#include "entity/EntityType.h"
#include "entity/StatusEffect.h"
#include "items/Inventory.h"
#include "items/ItemAttribute.h"
#include "items/ItemKindTable.h"
#include "level/Act.h"
#include "player/PlayerAppearance.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <optional>
#include <sstream>

namespace {

using ItemData = GameSave::ItemData;
using PlayerData = GameSave::PlayerData;
using ItemKindTable::isInTable;
using ItemKindTable::ITEM_TYPE_COUNT;

// The fewest bytes an element can take in the file; a count that would need more than the bytes left is refused
// before anything is allocated.
constexpr std::size_t ITEM_BYTES = 4 * 4 + 1 + 4 + 4 + 3 * 4 + 4 + 4 + 7;
// The name counts only as its 4-byte length, since it may be empty: 4 + 4 + 1 + 1 = 10 bytes.
// These figures must stay lower bounds. One set too high would make SaveReader::count refuse a
// well-formed file whose last elements are small.
constexpr std::size_t ATTRIBUTE_BYTES = 4 + 4 + 1 + 1;
constexpr std::size_t AFFINITY_BYTES = 3 * 4;
constexpr std::size_t POSITION_BYTES = 2 * 4;
// Three single bytes and two int32 give 11 bytes. A field added to an element in the writer
// belongs in its figure here as well as in the reader.
constexpr std::size_t SKILL_BYTES = 3 + 2 * 4;
constexpr std::size_t STATUS_BYTES = 4 + 1 + 4 + 4 + 4;

constexpr std::int32_t STAT_TREE_STATS = 7; // the stat a stat tree raises: 0 to 6
constexpr std::int32_t MAX_CHARGES = 255;

// ---- writing ----

class SaveWriter {
public:
    // The writer checks no bound and reports no error; it only appends. Each method here has a
    // counterpart in SaveReader that takes the same number of bytes, and the two must change
    // together.
    void int32(std::int32_t value) { estream::writeInt32(out_, value); }
    void number(float value) { estream::writeInt32(out_, value); }
    void byte(std::uint8_t value) { estream::writeByte(out_, value); }
    void flag(bool value) { estream::writeByte(out_, value); }
    void text(const std::string& value) { estream::writeString(out_, value); }
    // The cast keeps the value for sizes up to 2147483647, far above the bounds of GameSave. A
    // list longer than its bound would still be written, but SaveReader::count would then refuse
    // the file.
    void count(std::size_t size) { int32(static_cast<std::int32_t>(size)); }
    void ints(const std::vector<std::int32_t>& values)
    {
        count(values.size());
        for (std::int32_t value : values)
            int32(value);
    }
    void bytes(const std::vector<std::uint8_t>& values)
    {
        count(values.size());
        for (std::uint8_t value : values)
            byte(value);
    }
    void positions(const std::vector<GameSave::GridPosition>& values)
    {
        count(values.size());
        for (const GameSave::GridPosition& position : values) {
            int32(position.column);
            int32(position.row);
        }
    }
    // Copies the bytes gathered so far, so it is called once, after the last value.
    std::string result() const { return out_.str(); }

private:
    std::ostringstream out_;
};

// The order here is the file format and differs from the order of the members in ItemData:
// itemFlagA, for one, is declared early but written last. readItem must take the values in exactly
// this order, because nothing in the file marks where a field begins.
void writeItems(SaveWriter& out, const std::vector<ItemData>& items)
{
    out.count(items.size());
    for (const ItemData& item : items) {
        out.int32(item.type);
        out.int32(item.count);
        out.int32(item.column);
        out.int32(item.row);
        out.flag(item.equipped);
        out.int32(item.seed);
        out.int32(item.charges);
        out.text(item.name);
        out.text(item.nameB);
        out.text(item.nameC);
        out.count(item.attributes.size());
        for (const GameSave::AttributeData& attribute : item.attributes) {
            out.text(attribute.typeName);
            out.number(attribute.value);
            out.byte(attribute.flag);
            out.byte(attribute.subKind);
        }
        // The contents of a container stand in the middle of its own record, before its closing
        // marks. An item that holds nothing writes only a count of 0 here, which ends the
        // recursion.
        writeItems(out, item.storedItems);
        // These seven one-byte values are the 7 at the end of ITEM_BYTES. With four int32, the
        // equipped mark, seed, charges, three empty names and two zero counts, the smallest item
        // takes 52 bytes.
        out.flag(item.identified);
        out.flag(item.cursed);
        out.flag(item.godCursed);
        out.byte(item.itemFlagB);
        out.byte(item.itemFlagC);
        out.flag(item.artifact);
        out.byte(item.itemFlagA);
    }
}

// An empty slot takes the same path as an occupied one, with no shortcut for class 7, so the
// reader needs no special case either. With its lists empty such a slot takes 99 bytes: 4 for the
// class, 1 for the background, 40 for ten list counts, 48 for twelve other four-byte values and 6
// for the closing state bytes and the skeleton mark.
void writePlayer(SaveWriter& out, const PlayerData& player)
{
    out.int32(player.playerClass);
    out.byte(player.background);
    out.count(player.affinities.size());
    for (const GameSave::AffinityData& affinity : player.affinities) {
        out.int32(affinity.type);
        out.int32(affinity.value);
        out.int32(affinity.level);
    }
    writeItems(out, player.items);
    out.int32(player.meleeWeaponIndex);
    out.int32(player.rangeWeaponIndex);
    out.positions(player.meleeQuickslots);
    out.positions(player.rangeQuickslots);
    out.count(player.skills.size());
    for (const GameSave::SkillData& skill : player.skills) {
        out.byte(skill.skillType);
        out.byte(skill.flagA);
        out.byte(skill.flagB);
        out.int32(skill.levels);
        out.int32(skill.uses);
    }
    out.bytes(player.cycleSkills);
    out.bytes(player.controlledSkills);
    out.int32(player.characterLevel);
    out.number(player.hp);
    out.int32(player.affinityPoints);
    out.ints(player.intList);
    out.int32(player.coldResistance);
    out.int32(player.electricResistance);
    out.int32(player.fireResistance);
    out.int32(player.poisonResistance);
    out.count(player.statusEffects.size());
    for (const GameSave::StatusEffectData& effect : player.statusEffects) {
        out.int32(effect.type);
        out.byte(effect.flag);
        out.int32(effect.totalDuration);
        out.int32(effect.remainingDuration);
        out.number(effect.tickInterval);
    }
    out.int32(player.lightRadiusBonus);
    out.int32(player.palette);
    out.int32(player.mortalFloors);
    out.byte(player.stateByteA);
    out.flag(player.skeleton);
    out.byte(player.stateByteB);
    out.byte(player.stateByteC);
    out.byte(player.stateByteD);
    out.byte(player.stateByteE);
    out.ints(player.petList);
}

// ---- reading ----

// Reads the file's values in turn. The first fault (the end of the bytes, a bound broken, a value outside its
// table) is kept with the byte where the value began; every later read gives 0 and every later count 0, so the
// loops of a refused file end at once.
class SaveReader {
public:
    // The stream works on its own copy of the bytes, so the view need only be valid during this
    // call. size_ is kept apart because offset() falls back on it once the stream has failed.
    explicit SaveReader(std::string_view bytes)
        : in_(std::string(bytes), std::ios::in | std::ios::binary)
        , size_(bytes.size())
    {
    }

    // The fault text doubles as the failure mark. That works because refuseAt ends its text with
    // the byte position, so a recorded fault is not empty.
    bool failed() const { return !fault_.empty(); }
    const std::string& fault() const { return fault_; }
    // Handed out by non-const reference so that readGameSave can move the list into its result.
    std::vector<std::string>& repairs() { return repairs_; }

    // Notes a value brought back within its bounds (nothing once the file is refused: none of it is kept).
    void repair(const std::string& what)
    {
        if (!failed())
            repairs_.push_back(what);
    }
    // value, or the nearest of low and high, noted when it changes.
    std::int32_t bounded(std::int32_t value, std::int32_t low, std::int32_t high, const std::string& what)
    {
        // std::clamp needs low to be no greater than high. As an example, -20 with bounds 0 and
        // 100 is kept as 0, and the note reads "... -20 set to 0".
        const std::int32_t kept = std::clamp(value, low, high);
        if (kept != value)
            repair(what + " " + std::to_string(value) + " set to " + std::to_string(kept));
        return kept;
    }
    // Refuses the file when bytes are left after the last value of the save.
    void expectEnd()
    {
        // Only meaningful after the last value has been read. In a file of 500 bytes whose save
        // ends at byte 496, this refuses with "4 bytes after the end of the save, at byte 496".
        const std::size_t at = offset();
        if (!failed() && at < size_)
            refuseAt(at, std::to_string(size_ - at) + " bytes after the end of the save");
    }

    std::int32_t int32(const char* what)
    {
        std::int32_t value = 0;
        // The name in what serves only the fault text. The lambda lets read() do the shared work,
        // skipping after a fault and recording the position, while each reader supplies just its
        // own extraction.
        read(what, [&] { return bool(estream::readInt32(in_, value)); });
        // The failed() test also covers the read that has just failed, so a half-read value does
        // not reach the caller.
        return failed() ? 0 : value;
    }
    std::uint8_t byte(const char* what)
    {
        std::uint8_t value = 0;
        read(what, [&] { return bool(estream::readByte(in_, value)); });
        return failed() ? 0 : value;
    }
    bool flag(const char* what)
    {
        bool value = false;
        read(what, [&] { return bool(estream::readByte(in_, value)); });
        return !failed() && value;
    }
    // A float that must be a number.
    float number(const char* what)
    {
        // The position is taken before the read because the finite check comes after it, when the
        // stream already stands past the value. Both NaN and the infinities are refused; a NaN
        // would also make a record compare unequal to itself.
        const std::size_t at = offset();
        float value = 0.f;
        read(what, [&] { return bool(estream::readInt32(in_, value)); });
        if (!failed() && !std::isfinite(value))
            refuseAt(at, std::string(what) + " that is not a number");
        return failed() ? 0.f : value;
    }
    std::string text(const char* what)
    {
        // A bad length is reported at the byte where the length begins. Characters that run out
        // are reported by read() instead, at the byte after the length.
        const std::size_t at = offset();
        const std::int32_t length = int32(what);
        if (failed())
            return {};
        // The length is checked before the string is made, so a damaged length cannot cause an
        // allocation of more than MAX_TEXT_LENGTH bytes.
        if (length < 0 || static_cast<std::size_t>(length) > GameSave::MAX_TEXT_LENGTH) {
            refuseAt(at, std::string(what) + " of length " + std::to_string(length));
            return {};
        }
        std::string value(static_cast<std::size_t>(length), '\0');
        read(what, [&] { return bool(in_.read(value.data(), length)); });
        return failed() ? std::string() : value;
    }
    // An element count within 0 to max whose elements, at least elementBytes each, fit in the bytes left.
    std::size_t count(const char* what, std::size_t max, std::size_t elementBytes)
    {
        const std::size_t at = offset();
        const std::int32_t value = int32(what);
        if (failed())
            return 0;
        // This test comes before the multiplication below, so the product is formed only from a
        // count already known to be non-negative and within max.
        if (value < 0 || static_cast<std::size_t>(value) > max) {
            refuseAt(at, std::string(what) + " " + std::to_string(value) + " (at most " + std::to_string(max) + ")");
            return 0;
        }
        // The bytes left are measured after the count itself. For instance, 35 items need at least
        // 35 * 52 = 1820 bytes; with 1000 left the file is refused here, before the caller sizes
        // its vector. Passing does not prove the list complete, since elements may be larger than
        // their minimum.
        if (static_cast<std::size_t>(value) * elementBytes > left()) {
            refuseAt(at, "the file ends early: " + std::string(what) + " " + std::to_string(value));
            return 0;
        }
        return static_cast<std::size_t>(value);
    }
    // Refuses the file for a value read just now (the fault names the byte where that value began).
    void refuse(const std::string& what, std::int64_t value, std::size_t valueBytes = 4)
    {
        // Steps back over the value just read: an int32 that began at byte 100 leaves the stream
        // at 104, and 104 - 4 names byte 100. Callers pass 1 for a single byte, and must call this
        // before reading anything else. Calling it after an earlier fault is harmless, as refuseAt
        // then keeps the earlier text, so callers need not test failed() first.
        refuseAt(offset() - valueBytes, what + " " + std::to_string(value));
    }

private:
    std::size_t offset()
    {
        // tellg gives -1 once the stream has failed. Taking that as the end of the bytes makes
        // left() 0 instead of a huge unsigned number.
        const std::streamoff here = in_.tellg();
        return here < 0 ? size_ : static_cast<std::size_t>(here);
    }
    std::size_t left() { return size_ - offset(); }

    template <typename Read>
    void read(const char* what, Read&& readValue)
    {
        // After a fault the stream is no longer touched, so no later field is taken from a wrong
        // position.
        if (failed())
            return;
        const std::size_t at = offset();
        if (!readValue())
            refuseAt(at, std::string("the file ends early, in ") + what);
    }
    void refuseAt(std::size_t at, const std::string& what)
    {
        // Only the first fault is kept. The checks that follow work on zeros and may object as
        // well, but those would be consequences and not the cause.
        if (fault_.empty())
            fault_ = what + ", at byte " + std::to_string(at);
    }

    std::istringstream in_;
    std::size_t size_;
    std::string fault_;
    std::vector<std::string> repairs_;
};

// 16 is ruled out because it marks an empty entry. A learned skill of type 16 is therefore refused
// in readPlayer, while the cycle and control lists accept it through readSkillTypes.
bool isSkillKind(std::int32_t type)
{
    return type >= 0 && type < Skill::KIND_COUNT && type != GameSave::NO_SKILL;
}

std::vector<std::int32_t> readInts(SaveReader& in, const char* what)
{
    // The count is checked before the vector is sized, and a refused count gives an empty vector.
    // If the bytes end in the middle of the list, the remaining entries become 0 and the file is
    // refused as a whole.
    std::vector<std::int32_t> values(in.count(what, GameSave::MAX_PLAIN_LIST, 4));
    for (std::int32_t& value : values)
        value = in.int32(what);
    return values;
}

std::vector<GameSave::GridPosition> readPositions(SaveReader& in, const char* what)
{
    std::vector<GameSave::GridPosition> positions(in.count(what, GameSave::MAX_GRID_ITEMS, POSITION_BYTES));
    for (GameSave::GridPosition& position : positions) {
        position.column = in.int32("quick slot column");
        position.row = in.int32("quick slot row");
        // Both coordinates are read before the test so that the message can show the pair; the
        // byte it names is that of the row. After an earlier fault both are 0, which lies in the
        // grid.
        if (position.column < 0 || position.column >= Inventory::GRID_COLUMNS || position.row < 0
            || position.row >= Inventory::GRID_ROWS)
            in.refuse(std::string(what) + " outside the grid, column " + std::to_string(position.column) + " row",
                position.row);
    }
    return positions;
}

// Skill types of a cycle or control list: a kind, or 16 for an empty entry.
std::vector<std::uint8_t> readSkillTypes(SaveReader& in, const char* what, std::size_t max)
{
    // Entries take one byte here, hence the element size of 1 and the 1 passed to refuse, which
    // would otherwise step back four bytes.
    std::vector<std::uint8_t> types(in.count(what, max, 1));
    for (std::uint8_t& type : types) {
        type = in.byte(what);
        if (type != GameSave::NO_SKILL && !isSkillKind(type))
            in.refuse(std::string(what) + " of unknown skill type", type, 1);
    }
    return types;
}

// Declared ahead because readItem and readItems call each other: an item holds a list, and a list
// holds items.
void readItems(SaveReader& in, std::vector<ItemData>& items, int depth);

// Takes the fields in the order writeItems puts them out. A bad value does not end the function
// early; the reads after it simply give zeros until the caller sees the fault. takenCells belongs
// to the list this item is in and is shared with its siblings.
void readItem(SaveReader& in, ItemData& item, int depth, std::bitset<GameSave::MAX_GRID_ITEMS>& takenCells)
{
    item.type = in.int32("item type");
    if (!isInTable(item.type))
        in.refuse("unknown item type", item.type);
    item.count = in.int32("item count");
    item.column = in.int32("item column");
    item.row = in.int32("item row");
    // Only items lying directly in the grid have a cell. Each must be inside the grid and alone in
    // its cell, while a stored item must carry -1 and -1.
    if (depth == 0) {
        const bool inGrid = item.column >= 0 && item.column < Inventory::GRID_COLUMNS && item.row >= 0
            && item.row < Inventory::GRID_ROWS;
        // The grid test must come first, since the bit index is only valid for a cell inside it.
        // Cells are numbered column by column: with 5 rows, column 2 row 3 is bit 2 * 5 + 3 = 13,
        // and the 35 cells of the grid fill bits 0 to 34.
        if (!inGrid)
            in.refuse("item outside the grid, column " + std::to_string(item.column) + " row", item.row);
        else if (takenCells.test(static_cast<std::size_t>(item.column * Inventory::GRID_ROWS + item.row)))
            in.refuse("second item in the cell at column " + std::to_string(item.column) + " row", item.row);
        else
            takenCells.set(static_cast<std::size_t>(item.column * Inventory::GRID_ROWS + item.row));
    } else if (item.column != -1 || item.row != -1) {
        // A stored item read after a fault has column and row 0 and so ends up here too; the call
        // then changes nothing, because the first fault stands.
        in.refuse("stored item with a grid cell, column " + std::to_string(item.column) + " row", item.row);
    }
    item.equipped = in.flag("equipped mark");
    item.seed = in.int32("item seed");
    item.charges = in.int32("item charges");
    // Charges out of range refuse the file, unlike skill uses, which boundPlayer brings back
    // within their bounds.
    if (item.charges < 0 || item.charges > MAX_CHARGES)
        in.refuse("item charges", item.charges);
    item.name = in.text("item name");
    item.nameB = in.text("item name");
    item.nameC = in.text("item name");
    item.attributes.resize(in.count("attribute count", GameSave::MAX_ATTRIBUTES, ATTRIBUTE_BYTES));
    for (GameSave::AttributeData& attribute : item.attributes) {
        attribute.typeName = in.text("attribute name");
        // The lookup answers NUM_ATTRIBUTE_TYPES for a name it does not know. The size given to
        // refuse is the name plus its 4-byte length, so a 12-character name steps back 16 bytes to
        // where the length began.
        if (!in.failed() && ItemAttribute::getTypeFromString(attribute.typeName) == NUM_ATTRIBUTE_TYPES)
            in.refuse("unknown attribute name \"" + attribute.typeName + "\" of length",
                static_cast<std::int64_t>(attribute.typeName.size()), attribute.typeName.size() + 4);
        attribute.value = in.number("attribute value");
        attribute.flag = in.byte("attribute flag");
        attribute.subKind = in.byte("attribute sub-kind");
    }
    // Read at this point because the writer puts the contents before the closing marks. The depth
    // grows by one per container, which is what the nesting limit in readItems counts.
    readItems(in, item.storedItems, depth + 1);
    item.identified = in.flag("identified mark");
    item.cursed = in.flag("cursed mark");
    item.godCursed = in.flag("god-cursed mark");
    item.itemFlagB = in.byte("item flag");
    item.itemFlagC = in.byte("item flag");
    item.artifact = in.flag("artifact mark");
    item.itemFlagA = in.byte("item flag");
}

// depth 0 is the inventory grid, 1 what its containers hold, and so on.
void readItems(SaveReader& in, std::vector<ItemData>& items, int depth)
{
    const std::size_t count = depth == 0 ? in.count("item count", GameSave::MAX_GRID_ITEMS, ITEM_BYTES)
                                         : in.count("stored item count", GameSave::MAX_STORED_ITEMS, ITEM_BYTES);
    // The count is tested along with the depth because even an item at the deepest level has a
    // stored count. With a limit of 4, items at depth 4 lead to a call at depth 5: a count of 0
    // passes and ends the recursion, a count of 3 refuses the file.
    if (count > 0 && depth > GameSave::MAX_STORED_DEPTH) {
        in.refuse("containers nested deeper than " + std::to_string(GameSave::MAX_STORED_DEPTH) + ", items",
            static_cast<std::int64_t>(count));
        return;
    }
    // Fresh for each list, so the cells of one player do not clash with those of another. Nested
    // lists pass it along, but readItem consults it only at depth 0.
    std::bitset<GameSave::MAX_GRID_ITEMS> takenCells;
    items.resize(count);
    for (ItemData& item : items)
        readItem(in, item, depth, takenCells);
}

// The most uses a skill with a limit can hold: what its kind and levels give with the highest INT a save keeps and
// the greater charge perk. Nothing for a skill without a limit, whose uses count for nothing.
std::optional<std::int32_t> mostSkillUses(const GameSave::SkillData& saved)
{
    // The type must already be a known kind, as a Skill is built from it. readPlayer ensures this
    // by checking each type and by calling boundPlayer only when nothing was refused.
    Skill skill(static_cast<SkillType>(saved.skillType));
    if (skill.maxCharges == -1)
        return std::nullopt;
    // The saved levels are added before computeMaxCharges is called on the same object. The cap is
    // the larger of the raised base and that result, so a count allowed by either one is left
    // alone.
    skill.maxCharges += saved.levels * Skill::chargesPerLevel(skill.tier);
    return std::max(skill.maxCharges, skill.computeMaxCharges(GameSaveBounds::MAX_BASE_STAT, true, true));
}

// The values of an occupied slot that the game keeps within bounds; an empty slot is never restored and keeps
// what it holds.
void boundPlayer(SaveReader& in, PlayerData& player, const std::string& owner)
{
    using namespace GameSaveBounds;
    // A colour the class is not drawn in is the first one, as the drawing takes it.
    if (player.palette < 0 || player.palette >= PLAYER_COLOUR_COUNT) {
        // Not done with bounded(), which would turn an index that is too high into the last
        // colour; here both a negative index and one past the end become 0. The note is written
        // before the assignment so that it shows the old value.
        in.repair(owner + " palette " + std::to_string(player.palette) + " set to 0");
        player.palette = 0;
    }
    player.characterLevel = in.bounded(player.characterLevel, 0, MAX_CHARACTER_LEVEL, owner + " character level");
    player.affinityPoints = in.bounded(player.affinityPoints, 0, MAX_SKILL_POINTS, owner + " skill points");
    // The lower bound is negative because the bonus may also be a penalty; the base stats below
    // are bounded the same way on both sides.
    player.lightRadiusBonus
        = in.bounded(player.lightRadiusBonus, -MAX_LIGHT_RADIUS, MAX_LIGHT_RADIUS, owner + " light radius");
    for (std::size_t stat = 0; stat < player.intList.size(); ++stat)
        player.intList[stat] = in.bounded(
            player.intList[stat], -MAX_BASE_STAT, MAX_BASE_STAT, owner + " base stat " + std::to_string(stat));
    // Relies on the levels having been checked in readPlayer, since they enter the cap. A skill
    // without a limit gives no cap and keeps its uses as read.
    for (GameSave::SkillData& skill : player.skills)
        if (const std::optional<std::int32_t> most = mostSkillUses(skill))
            skill.uses = in.bounded(skill.uses, 0, *most,
                owner + " uses of skill type " + std::to_string(static_cast<int>(skill.skillType)));
}

// Mirrors writePlayer field by field; a change in one without the other shifts everything after
// it.
void readPlayer(SaveReader& in, PlayerData& player, std::size_t slot)
{
    // Slots count from 0 but the notes count from 1, so slot 0 gives lines such as "player 1's
    // palette -1 set to 0".
    const std::string owner = "player " + std::to_string(slot + 1) + "'s";
    player.playerClass = in.int32("player class");
    // 7 is allowed, being the empty slot. Negative classes have to be refused here because
    // occupied() only asks for a class below 7 and would take them for a player.
    if (player.playerClass < 0 || player.playerClass > GameSave::EMPTY_SLOT)
        in.refuse("unknown player class", player.playerClass);
    player.background = in.byte("background");
    if (player.background >= CharacterBackground::TYPE_COUNT)
        in.refuse("unknown background", player.background, 1);

    player.affinities.resize(in.count("skill tree count", GameSave::MAX_AFFINITIES, AFFINITY_BYTES));
    for (GameSave::AffinityData& affinity : player.affinities) {
        affinity.type = in.int32("skill tree type");
        if (!Affinity::isValidType(affinity.type))
            in.refuse("unknown skill tree type", affinity.type);
        affinity.value = in.int32("skill tree value");
        // The value has a fixed range only for a stat tree, where it picks the stat; for that tree
        // 0 to 6 pass and 7 refuses the file.
        if (affinity.type == AFFINITY_STATS && (affinity.value < 0 || affinity.value >= STAT_TREE_STATS))
            in.refuse("unknown stat of a stat tree", affinity.value);
        affinity.level = in.int32("skill tree level");
        if (affinity.level < 0 || affinity.level > GameSave::MAX_AFFINITY_LEVEL)
            in.refuse("skill tree level", affinity.level);
    }

    readItems(in, player.items, 0);
    player.meleeWeaponIndex = in.int32("melee weapon index");
    player.rangeWeaponIndex = in.int32("ranged weapon index");
    player.meleeQuickslots = readPositions(in, "melee quick slot");
    player.rangeQuickslots = readPositions(in, "ranged quick slot");

    player.skills.resize(in.count("skill count", GameSave::MAX_SKILLS, SKILL_BYTES));
    for (GameSave::SkillData& skill : player.skills) {
        skill.skillType = in.byte("skill type");
        if (!isSkillKind(skill.skillType))
            in.refuse("unknown skill type", skill.skillType, 1);
        skill.flagA = in.byte("skill flag");
        skill.flagB = in.byte("skill flag");
        skill.levels = in.int32("skill levels");
        if (skill.levels < 0 || skill.levels > GameSave::MAX_SKILL_LEVELS)
            in.refuse("skill levels", skill.levels);
        skill.uses = in.int32("skill uses");
    }
    player.cycleSkills = readSkillTypes(in, "skill cycle entry", GameSave::MAX_SKILLS);
    player.controlledSkills = readSkillTypes(in, "controlled skill", GameSave::MAX_CONTROLLED_SKILLS);

    player.characterLevel = in.int32("character level");
    player.hp = in.number("hit points");
    player.affinityPoints = in.int32("skill points");
    player.intList = readInts(in, "player list entry");
    player.coldResistance = in.int32("cold resistance");
    player.electricResistance = in.int32("electric resistance");
    player.fireResistance = in.int32("fire resistance");
    player.poisonResistance = in.int32("poison resistance");

    player.statusEffects.resize(in.count("status effect count", GameSave::MAX_STATUS_EFFECTS, STATUS_BYTES));
    for (GameSave::StatusEffectData& effect : player.statusEffects) {
        effect.type = in.int32("status effect type");
        if (!isKnownStatusEffectType(effect.type))
            in.refuse("unknown status effect type", effect.type);
        effect.flag = in.byte("status effect flag");
        effect.totalDuration = in.int32("status effect duration");
        effect.remainingDuration = in.int32("status effect remaining duration");
        if (effect.remainingDuration < 0)
            in.refuse("status effect remaining duration", effect.remainingDuration);
        effect.tickInterval = in.number("status effect tick interval");
    }

    player.lightRadiusBonus = in.int32("light radius bonus");
    player.palette = in.int32("palette");
    player.mortalFloors = in.int32("mortal floors");
    player.stateByteA = in.byte("player state byte");
    player.skeleton = in.flag("skeleton mark");
    player.stateByteB = in.byte("player state byte");
    player.stateByteC = in.byte("player state byte");
    player.stateByteD = in.byte("player state byte");
    player.stateByteE = in.byte("player state byte");
    player.petList = readInts(in, "pet list entry");
    // Done last because the bounds need the whole player, such as the skill levels for the uses.
    // The failed() test matters: after a fault a skill type may be unknown, and mostSkillUses
    // would build a Skill from it.
    if (player.occupied() && !in.failed())
        boundPlayer(in, player, owner);
}

// Duplicates are accepted and collapse in the set, so 5, 5, 9 is a count of 3 but leaves two
// entries. The ascending order the writer produces is not required.
void readItemTypes(SaveReader& in, std::set<std::int32_t>& types, const char* what)
{
    const std::size_t count = in.count(what, ITEM_TYPE_COUNT, 4);
    for (std::size_t i = 0; i < count; ++i) {
        const std::int32_t type = in.int32(what);
        if (!isInTable(type))
            in.refuse(std::string(what) + " of unknown item type", type);
        types.insert(type);
    }
}

} // namespace

std::string writeGameSave(const GameSave& save)
{
    SaveWriter out;
    // The version comes first so that a reader can tell another format before it interprets
    // anything else.
    out.int32(GameSave::VERSION);
    // The number of slots is fixed by SLOT_COUNT and not written; the same holds for the two flag
    // arrays below. Changing one of these sizes changes the format.
    for (const PlayerData& player : save.players)
        writePlayer(out, player);
    const GameSave::GeneratorState& generator = save.generatorState;
    for (bool flag : generator.flagsA)
        out.flag(flag);
    for (bool flag : generator.flagsB)
        out.flag(flag);
    out.int32(generator.generatorCounter);
    out.count(generator.spawnedBosses.size());
    for (std::uint8_t boss : generator.spawnedBosses)
        out.byte(boss);
    out.flag(generator.generatorWasReset);
    out.flag(generator.generatorFlag);

    const GameSave::SessionSets& sets = save.sessionSets;
    out.count(sets.identifiedKinds.size());
    // Maps and sets are walked in key order, so two equal records produce the same bytes whatever
    // order their entries were added in.
    for (const auto& [type, identified] : sets.identifiedKinds) {
        out.int32(type);
        out.flag(identified);
    }
    out.count(sets.usedNames.size());
    for (const std::string& name : sets.usedNames)
        out.text(name);
    out.count(sets.spawnedUniques.size());
    for (std::int32_t type : sets.spawnedUniques)
        out.int32(type);
    out.count(sets.itemKindsB.size());
    for (std::int32_t type : sets.itemKindsB)
        out.int32(type);

    out.int32(save.levelAct);
    out.int32(save.levelFloor);
    out.flag(save.takeBranch);
    out.int32(save.gold);
    out.int32(save.itemSeed);
    out.int32(save.runTally);
    out.int32(save.branchSeed);
    out.flag(save.shopkeeperChase);
    out.int32(save.shopkeepersChasing);
    out.int32(save.shopkeepersSpawned);
    out.flag(save.thiefQuest);
    out.int32(save.killCounter);
    out.flag(save.bonfiresLit);
    out.flag(save.newGamePlus);
    out.flag(save.generatorWasResetAtSave);
    out.int32(save.goldSpentAtShops);
    out.int32(save.heistItemType);
    out.int32(save.heistValue);
    out.ints(save.runList);
    // The outer count is followed by each list with its own count. {{1, 2}, {}} becomes 2, then 2,
    // 1, 2, then 0: five int32, 20 bytes.
    out.count(save.runListOfLists.size());
    for (const std::vector<std::int32_t>& list : save.runListOfLists)
        out.ints(list);
    out.ints(save.levelList);
    return out.result();
}

// Fills save while it reads, so after a DAMAGED result it may hold part of the file and must not
// be used. It should also be a new record on entry, because the sets and the map are added to
// without being cleared first.
GameSaveReadResult readGameSave(std::string_view bytes, GameSave& save)
{
    SaveReader in(bytes);
    const std::int32_t version = in.int32("version");
    // Fewer than four bytes, an empty file included, counts as damaged and not as another version.
    if (in.failed())
        return { GameSaveReadResult::DAMAGED, in.fault(), {} };
    // Returns before a single field is read, as the rest of the layout is only known for this
    // version.
    if (version != GameSave::VERSION)
        return { GameSaveReadResult::OTHER_VERSION, "version " + std::to_string(version), {} };

    for (std::size_t slot = 0; slot < save.players.size(); ++slot)
        readPlayer(in, save.players[slot], slot);

    GameSave::GeneratorState& generator = save.generatorState;
    for (bool& flag : generator.flagsA)
        flag = in.flag("generator flag");
    for (bool& flag : generator.flagsB)
        flag = in.flag("generator flag");
    generator.generatorCounter = in.int32("generator counter");
    const std::size_t bosses = in.count("spawned boss count", ENTITY_TYPE_COUNT, 1);
    for (std::size_t i = 0; i < bosses; ++i) {
        const std::uint8_t boss = in.byte("spawned boss");
        if (boss >= ENTITY_TYPE_COUNT)
            in.refuse("spawned boss of unknown entity type", boss, 1);
        // Values are stored even when they have just been refused; that does no harm because the
        // caller gets DAMAGED at the end.
        generator.spawnedBosses.insert(boss);
    }
    generator.generatorWasReset = in.flag("generator reset mark");
    generator.generatorFlag = in.flag("generator flag");

    GameSave::SessionSets& sets = save.sessionSets;
    // Each entry is an int32 type and a one-byte mark, hence 5. If a type appears twice, the later
    // mark replaces the earlier one.
    const std::size_t kinds = in.count("identified kind count", ITEM_TYPE_COUNT, 5);
    for (std::size_t i = 0; i < kinds; ++i) {
        const std::int32_t type = in.int32("identified kind");
        if (!isInTable(type))
            in.refuse("identified kind of unknown item type", type);
        sets.identifiedKinds[type] = in.flag("identified mark");
    }
    // The 4 is the length field of an empty name, the least a name can take.
    const std::size_t names = in.count("used name count", GameSave::MAX_USED_NAMES, 4);
    for (std::size_t i = 0; i < names; ++i)
        sets.usedNames.insert(in.text("used name"));
    readItemTypes(in, sets.spawnedUniques, "spawned unique");
    readItemTypes(in, sets.itemKindsB, "item kind");

    save.levelAct = in.int32("act");
    if (save.levelAct < ACT_ONE || save.levelAct > FINAL_FIGHT)
        in.refuse("unknown act", save.levelAct);
    save.levelFloor = in.int32("floor");
    if (save.levelFloor < 0 || save.levelFloor > GameSaveBounds::MAX_FLOOR)
        in.refuse("floor", save.levelFloor);
    save.takeBranch = in.flag("branch mark");
    // Gold out of range is corrected and noted, while a wrong act or floor refuses the file. After
    // a fault the argument is 0, which is within the bounds, so no note arises.
    save.gold = in.bounded(in.int32("gold"), 0, GameSaveBounds::MAX_GOLD, "gold");
    save.itemSeed = in.int32("item seed");
    save.runTally = in.int32("run tally");
    save.branchSeed = in.int32("branch seed");
    save.shopkeeperChase = in.flag("shopkeeper chase mark");
    save.shopkeepersChasing = in.int32("shopkeepers chasing");
    save.shopkeepersSpawned = in.int32("shopkeepers spawned");
    save.thiefQuest = in.flag("thief quest mark");
    save.killCounter = in.int32("kill counter");
    if (save.killCounter < 0 || save.killCounter > GameSave::MAX_KILL_COUNTER)
        in.refuse("kill counter", save.killCounter);
    save.bonfiresLit = in.flag("bonfire mark");
    save.newGamePlus = in.flag("new game plus mark");
    save.generatorWasResetAtSave = in.flag("generator reset mark");
    save.goldSpentAtShops = in.int32("gold spent at shops");
    save.heistItemType = in.int32("heist item type");
    // The item type matters only while the quest is on, so without it the value is kept unchecked.
    // The test is possible here because the quest mark stands earlier in the file.
    if (save.thiefQuest && !isInTable(save.heistItemType))
        in.refuse("heist of unknown item type", save.heistItemType);
    save.heistValue = in.int32("heist value");
    save.runList = readInts(in, "run list entry");
    // An inner list takes at least the 4 bytes of its own count. Each of them is then bounded
    // separately by readInts.
    save.runListOfLists.resize(in.count("run list count", GameSave::MAX_PLAIN_LIST, 4));
    for (std::vector<std::int32_t>& list : save.runListOfLists)
        list = readInts(in, "run list entry");
    save.levelList = readInts(in, "level list entry");
    // Must follow the last read and come before the test below, since bytes left over are a fault
    // like the others.
    in.expectEnd();

    // One test at the end is enough for the whole body, because the first fault stays recorded and
    // later reads cannot clear it.
    if (in.failed())
        return { GameSaveReadResult::DAMAGED, in.fault(), {} };
    // Only a complete read hands over the repair notes; the two kinds of refusal return an empty
    // list.
    return { GameSaveReadResult::READ, {}, std::move(in.repairs()) };
}
