/* x86-64 evaluates float and double in their own precision (SSE): nothing to narrow. */
#define math_narrow_eval(x) (x)
