/*
 * Looks a named property up in a room record, checks its kind and only then reads its value.
 */
#include "objects/EditorProperties.h"

#include "base/Log.h"

namespace {

// Null stands for both a missing property and one of the wrong kind, but only the second is
// logged, so a record that leaves a property out stays quiet.
const EntityVariable* findOfKind(
    const EntityLocation& location, const std::string& key, std::int32_t kind, const char* who)
{
    const EntityVariable* variable = location.findVariable(key);
    if (variable == nullptr)
        return nullptr;
    if (variable->kind != kind) {
        LOG(L_ERROR) << who << ": " << key << " has the wrong kind (" << variable->kind << "), ignored";
        return nullptr;
    }
    return variable;
}

} // namespace

bool loadIntProperty(const EntityLocation& location, const std::string& key, std::int32_t& value, const char* who)
{
    const EntityVariable* variable = findOfKind(location, key, EntityVariable::KIND_INT, who);
    if (variable == nullptr)
        return false;
    // Written only after the kind check, so the caller's default survives a false result.
    value = variable->getInt();
    return true;
}

bool loadBoolProperty(const EntityLocation& location, const std::string& key, bool& value, const char* who)
{
    const EntityVariable* variable = findOfKind(location, key, EntityVariable::KIND_BOOL, who);
    if (variable == nullptr)
        return false;
    value = variable->getBool();
    return true;
}
