/*
 * Looks up the words for a damage type in one table and prints a hit as a single line of text.
 * Names, verbs and adjectives share one range-checked lookup, so a number without a row gives a
 * fallback text.
 */
#include "entity/DamageInfo.h"

#include "entity/Entity.h"

#include <ostream>

namespace {

struct DamageWords {
    const char* name;
    const char* verb;
    const char* adjective;
};

// Rows are found by the enum's number, so their order must follow DamageType: FIRE is 2 and takes
// the third row.
constexpr DamageWords WORDS[] = {
    { "PHYSICAL", " hits ", " physical " },
    { "PURE", " hurts ", " pure " },
    { "FIRE", " burns ", " fire " },
    { "COLD", " chills ", " cold " },
    { "POISON", " poisons ", " poison " },
    { "ELECTRIC", " shocks ", " electric " },
    { "ACID", " corrodes ", " acid " },
};

const DamageWords* wordsOf(DamageType type)
{
    // The row count sets the upper limit: with seven rows, 6 gives ACID, while 7 and -1 give null.
    const auto i = static_cast<std::int32_t>(type);
    return i >= 0 && i < static_cast<std::int32_t>(std::size(WORDS)) ? &WORDS[i] : nullptr;
}

void writeIdentifier(std::ostream& out, const std::shared_ptr<Entity>& entity)
{
    if (entity)
        out << Entity::getEntityStringIdentifier(entity->type);
    else
        out << "NULL";
}

} // namespace

const char* getDamageVerb(DamageType type)
{
    const DamageWords* w = wordsOf(type);
    return w != nullptr ? w->verb : "";
}

const char* getDamageAdjective(DamageType type)
{
    const DamageWords* w = wordsOf(type);
    return w != nullptr ? w->adjective : "";
}

const char* getDamageTypeName(DamageType type)
{
    if (const DamageWords* w = wordsOf(type))
        return w->name;
    return static_cast<std::int32_t>(type) == 7 ? "NONE" : "INVALID";
}

// The type number is cast without a range check, so 9 is kept as 9 and toString prints it as
// INVALID.
DamageInfo::DamageInfo(int damage, int type, bool critical, const std::shared_ptr<Entity>& source,
    const std::shared_ptr<Entity>& instigator)
    : damage(damage)
    , type(static_cast<DamageType>(type))
    , critical(critical)
    , source(source)
    , instigator(instigator)
{
}

void DamageInfo::toString(std::ostream& out, const DamageInfo& info)
{
    out << "{damage=" << info.damage << ", type=" << getDamageTypeName(info.type)
        << ", critical=" << (info.critical ? 1 : 0) << ", source=";
    writeIdentifier(out, info.source);
    out << ", instigator=";
    writeIdentifier(out, info.instigator);
    out << "}";
}
