/*
 * Holds one program-wide hook set, built empty on first use and replaced whole.
 */
#include "monsters/SwooperHooks.h"

namespace {

SwooperHooks& installed()
{
    static SwooperHooks hooks;
    return hooks;
}

} // namespace

void SwooperHooks::set(SwooperHooks hooks)
{
    installed() = hooks;
}

const SwooperHooks& SwooperHooks::get()
{
    return installed();
}
