// Default options of the sanitizer runtime, linked into every program of the sanitizer build; the
// ASAN_OPTIONS environment variable still overrides them.
//
// intercept_tls_get_addr=0: the runtime of clang <= 16 and gcc <= 13 takes any dynamic TLS block that
// malloc places 16 bytes past a page boundary for an old glibc one and reads a bogus range from before it,
// so LeakSanitizer dies at exit now and then ("Tracer caught signal 11"). The runner's Mesa threads have
// such blocks. Without the interceptor the blocks are still found: they are heap blocks reachable from
// each thread's TLS.
extern "C" const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}
