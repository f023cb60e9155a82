// Points UndefinedBehaviorSanitizer at the fuzz programs' suppression file, so that a plain run of a fuzz
// program uses it without any environment variable. UBSAN_OPTIONS still adds to or overrides it.
extern "C" const char* __ubsan_default_options()
{
    return "suppressions=" TARNVEL_UBSAN_SUPPRESSIONS ":print_stacktrace=1";
}
