// Linked first into a second build of the frame_times DLL, so that its exports
// lie 64 KiB further into the image than in the real build.
__attribute__((used)) void frame_times_padding(void) { __asm__ volatile(".fill 65536, 1, 0xcc"); }
