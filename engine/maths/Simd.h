#pragma once

// The SIMD switch: SSE2 where the target has it (every x86-64 build), plain
// scalar code elsewhere. Code written both ways gives the same bits.
#if defined(__SSE2__)
 #include <emmintrin.h>
 #define VOXTRAM_SSE2 1
#else
 #define VOXTRAM_SSE2 0
#endif
