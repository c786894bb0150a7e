/* SSE arithmetic is always in double precision and the show never leaves round-to-nearest, so
   the switch to 53-bit rounding that x87 needs is nothing here. */
#include <fenv.h>
#define SET_RESTORE_ROUND_53BIT(mode) ((void)0)
