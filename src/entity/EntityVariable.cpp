/*
 * Builds editor properties and keeps a float's bits in the same 32-bit field as an int.
 */
#include "entity/EntityVariable.h"

#include <bit>
#include <utility>

EntityVariable::EntityVariable(std::string variableName, bool flag)
    : value(flag ? 1 : 0)
    , kind(KIND_BOOL)
    , name(std::move(variableName))
{
}

EntityVariable::EntityVariable(std::string variableName, std::int32_t number)
    : value(number)
    , kind(KIND_INT)
    , name(std::move(variableName))
{
}

EntityVariable::EntityVariable(std::string variableName, std::string variableText)
    : value(0)
    , kind(KIND_TEXT)
    , name(std::move(variableName))
    , text(std::move(variableText))
{
}

// A null pointer becomes empty text, because building a std::string from null is undefined.
EntityVariable::EntityVariable(std::string variableName, const char* variableText)
    : EntityVariable(std::move(variableName), std::string(variableText != nullptr ? variableText : ""))
{
}

EntityVariable::EntityVariable(std::int32_t variableKind, std::int32_t)
    : value(0)
    , kind(variableKind)
{
}

float EntityVariable::getFloat() const
{
    // Reinterprets the bits without converting: 1065353216 reads as 1.0.
    return std::bit_cast<float>(value);
}

void EntityVariable::setFloat(float number)
{
    // Leaves kind untouched, so the caller must have chosen KIND_FLOAT.
    value = std::bit_cast<std::int32_t>(number);
}
