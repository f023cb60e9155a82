#include "input/Input.h"

#include "core/Log.h"
#include "core/estream.h"

void Input::upgradeLegacyBinds(estream& in)
{
    LOG(L_WARNING) << "Input::upgradeLegacyBinds: the legacy input binds are not read yet; keeping the current binds";
}
