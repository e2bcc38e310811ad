// A loadable module with a thread-local block, which glibc allocates with malloc on first use in a thread.
thread_local char block[24];

extern "C" char* touchBlock() {
    block[0] = 1;
    return block;
}
