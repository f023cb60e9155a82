#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One named editor property of a placed entity. An entity's save appends its properties to its EntityLocation
// and its load reads them back by name; the room file stores them by kind.
//
// value holds the number of an int, float or bool property (a float by its bit pattern, a bool as 0 or 1);
// text the string of a text property; list the elements of a list property (their names are empty); map the
// entries of a map property. A variable owns its list and map, so copies are deep.
class EntityVariable {
public:
    static constexpr std::int32_t KIND_LIST = 1;
    static constexpr std::int32_t KIND_MAP = 2;
    static constexpr std::int32_t KIND_TEXT = 3;
    static constexpr std::int32_t KIND_INT = 4;
    static constexpr std::int32_t KIND_FLOAT = 5;
    static constexpr std::int32_t KIND_BOOL = 6;

    // A bool property.
    EntityVariable(std::string name, bool flag);
    // An int property.
    EntityVariable(std::string name, std::int32_t number);
    // A text property.
    EntityVariable(std::string name, std::string text);
    // A text property from a literal (without this overload a literal would pick the bool constructor).
    EntityVariable(std::string name, const char* text);
    // An empty property of the kind, value 0 and no name; the caller names it and fills its list or map.
    EntityVariable(std::int32_t kind, std::int32_t value);

    std::int32_t getInt() const { return value; }
    float getFloat() const;
    bool getBool() const { return (value & 0xFF) != 0; }
    void setInt(std::int32_t number) { value = number; }
    void setFloat(float number);
    void setBool(bool flag) { value = flag ? 1 : 0; }

    // Fields, in order.
    std::int32_t value = 0;
    std::int32_t kind = KIND_INT;
    std::string name;
    std::string text;
    std::vector<EntityVariable> list;
    std::map<std::string, EntityVariable> map;
};
