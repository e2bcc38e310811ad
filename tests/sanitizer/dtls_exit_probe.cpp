// Places a dynamic TLS block at an address 16 bytes past a page boundary, then exits so that
// LeakSanitizer runs. The sanitizer runtime of clang <= 16 and gcc <= 13 takes a block there for one of
// glibc 2.19's, reads a "header" before it and its leak check dies scanning a range that does not exist
// ("Tracer caught signal 11"). Blocks land there by chance about once in a few dozen runs of the game.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <dlfcn.h>

namespace {
constexpr size_t kBlockBytes = 24; // the module's thread_local block
constexpr uintptr_t kSuspectOffset = 16;
constexpr int kSkip = 77;
} // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    void* module = dlopen(argv[1], RTLD_NOW);
    auto touch = module ? reinterpret_cast<char* (*)()>(dlsym(module, "touchBlock")) : nullptr;
    if (!touch) {
        std::fprintf(stderr, "cannot load %s\n", argv[1]);
        return 2;
    }
    // Take blocks of the TLS block's size until one sits at the suspect offset, then free it: without a
    // quarantine, glibc's allocation of the TLS block gets it back.
    std::vector<void*> held;
    void* placed = nullptr;
    for (int i = 0; i < 100000 && !placed; ++i) {
        void* p = std::malloc(kBlockBytes);
        if (reinterpret_cast<uintptr_t>(p) % 4096 == kSuspectOffset)
            placed = p;
        else
            held.push_back(p);
    }
    std::free(placed);
    char* block = touch();
    for (void* p : held)
        std::free(p);
    if (!placed || static_cast<void*>(block) != placed) {
        std::printf("the TLS block could not be placed (%p, %p): nothing to check\n", placed,
                    static_cast<void*>(block));
        return kSkip;
    }
    std::printf("TLS block at %p\n", static_cast<void*>(block));
    return 0;
}
