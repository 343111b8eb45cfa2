// The sanitizers' options for every program of a sanitizer or fuzzing build,
// set here once rather than in each environment that runs one: stop at the
// first report, with its stack. ASAN_OPTIONS and UBSAN_OPTIONS still change
// single options at run time (the window tests turn the leak check off).
// The run-times call these if a program defines them.

extern "C" const char* __asan_default_options()
{
    return "halt_on_error=1:abort_on_error=1:print_stacktrace=1:"
           "detect_leaks=1:detect_stack_use_after_return=1:"
           "strict_string_checks=1";
}

extern "C" const char* __ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1";
}
