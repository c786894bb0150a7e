/* Underflow flags for tiny results: only their exception flags differ, never the value. */
#include <math-barriers.h>
#define math_check_force_underflow(x) ((void)0)
#define math_check_force_underflow_nonneg(x) ((void)0)
