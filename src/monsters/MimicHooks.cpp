/*
 * Keeps the one installed set of hooks in a function-local static, which is created on first use
 * and so is ready whoever asks first.
 */
#include "monsters/MimicHooks.h"

namespace {

MimicHooks& installed()
{
    static MimicHooks hooks;
    return hooks;
}

} // namespace

void MimicHooks::set(const MimicHooks& hooks)
{
    installed() = hooks;
}

const MimicHooks& MimicHooks::get()
{
    return installed();
}
