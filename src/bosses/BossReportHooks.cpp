/*
 * Keeps one process-wide set of hooks that set() replaces whole and get() reads back.
 */
#include "bosses/BossReportHooks.h"

namespace {

BossReportHooks& installed()
{
    static BossReportHooks hooks;
    return hooks;
}

} // namespace

void BossReportHooks::set(BossReportHooks hooks)
{
    installed() = hooks;
}

const BossReportHooks& BossReportHooks::get()
{
    return installed();
}
