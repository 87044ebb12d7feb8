// Defaults for the sanitized build's programs. Options set in ASAN_OPTIONS are read after these and win.
//
// The leak checker follows each thread's dynamic thread-local blocks through its hook on __tls_get_addr, and
// guesses a block's bounds from a header that older C libraries put in front of it. Mesa's LLVM (the software
// rasterizer) has such blocks; here the C library takes them from the sanitizer's own malloc, and one that starts
// 16 bytes past a page boundary is read as having that header. The check at exit then scans a made-up range and
// dies on a wild address, failing a test that passed, depending only on where the heap put the block. Without the
// hook the blocks are ordinary heap blocks to the leak checker.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
  return "intercept_tls_get_addr=0";
}
