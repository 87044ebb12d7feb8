// The allocator settings of every program that hosts the plug-in (see cmake/TsyHostProgram.cmake). jemalloc reads
// this symbol of the program before its first allocation, so the settings travel with the program and not with
// the user's environment.
//
// A frame makes render-size textures (8 to 64 MiB each on Mesa's software renderer, one per node) and releases
// them at its end. jemalloc serves blocks that large from an arena of their own, which by default gives freed
// pages back to the system at once, so every frame would fault in its textures' pages anew. Keeping freed pages
// (no decay) makes the next frame reuse them: memory stays at what one frame needs and frames cost what the drawing
// costs.
extern "C" {
// Visible to the library, which looks it up among the program's dynamic symbols (the build hides symbols by
// default).
extern __attribute__((visibility("default"))) const char* malloc_conf;
const char* malloc_conf = "dirty_decay_ms:-1,muzzy_decay_ms:-1";
}
