// The benchmarks go by one day whatever the calendar says, so that a seeded run plays the same floors on any
// day (late in December the start camp takes a winter feel that changes what a run draws after it).
#include "base/Calendar.h"

namespace {

const bool DATE_PINNED = (Calendar::pin({ 6, 15 }), true);

} // namespace
