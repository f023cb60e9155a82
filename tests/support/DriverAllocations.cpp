/*
 * Switches LeakSanitizer off and on again for the calling thread in counted pairs, so objects may
 * nest; without AddressSanitizer both bodies are empty.
 */
#include "support/DriverAllocations.h"

#if defined(__SANITIZE_ADDRESS__)
#define TARNVEL_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARNVEL_LSAN 1
#endif
#endif
#ifdef TARNVEL_LSAN
#include <sanitizer/lsan_interface.h>
#endif

DriverAllocationsIgnored::DriverAllocationsIgnored()
{
#ifdef TARNVEL_LSAN
    __lsan_disable();
#endif
}

DriverAllocationsIgnored::~DriverAllocationsIgnored()
{
#ifdef TARNVEL_LSAN
    __lsan_enable();
#endif
}
