/* The word access and internal declarations glibc's maths files take from its math_private.h,
   for little-endian x86-64. */
#ifndef TARVO_MATH_PRIVATE_H
#define TARVO_MATH_PRIVATE_H
#include <float.h>
#include <math-narrow-eval.h>
#include <math.h>
#include <stdint.h>

/* Reads a float's bits through a union, which C allows: 1.0f gives the word 0x3F800000. */
typedef union {
    float value;
    uint32_t word;
} ieee_float_shape_type;
/* The x87 80-bit format in its 16-byte slot: 64 bits of significand, low word first, then sign and
   exponent. It holds only where long double is that type. */
typedef union {
    long double value;
    struct {
        uint32_t lsw, msw;
        /* Signed, so the sign bit makes the whole field negative: 1.0L reads as 0x3FFF, -1.0L as
           -16385. Mask with 0x7FFF to get the exponent alone. */
        int sign_exponent : 16;
        unsigned : 16;
        unsigned : 32;
    } parts;
} ieee_long_double_shape_type;

/* The argument is evaluated once, and do/while (0) makes the macro a single statement, usable in
   an unbraced if. */
#define GET_FLOAT_WORD(i, d)                                                                                 \
    do {                                                                                                     \
        ieee_float_shape_type u_;                                                                            \
        u_.value = (d);                                                                                      \
        (i) = u_.word;                                                                                       \
    } while (0)
#define SET_FLOAT_WORD(d, i)                                                                                 \
    do {                                                                                                     \
        ieee_float_shape_type u_;                                                                            \
        u_.word = (i);                                                                                       \
        (d) = u_.value;                                                                                      \
    } while (0)
/* For 1.0L this gives exp 0x3FFF, ix0 0x80000000 and ix1 0: the leading one is stored explicitly
   in this format. */
#define GET_LDOUBLE_WORDS(exp, ix0, ix1, d)                                                                  \
    do {                                                                                                     \
        ieee_long_double_shape_type u_;                                                                      \
        u_.value = (d);                                                                                      \
        (exp) = u_.parts.sign_exponent;                                                                      \
        (ix0) = u_.parts.msw;                                                                                \
        (ix1) = u_.parts.lsw;                                                                                \
    } while (0)

/* Must precede the code that uses __atanf, so that its calls and definition both take the prefixed
   name declared below. */
#define __atanf glibc_atanf

float __ieee754_acosf(float);
float __ieee754_asinf(float);
float __ieee754_atan2f(float, float);
float glibc_atanf(float);
/* Returns the multiple of pi/2 taken away, whose low two bits tell the quadrant, and stores the
   remainder as a head and a tail. */
int32_t __ieee754_rem_pio2l(long double, long double*);
/* The second argument is the remainder's tail; the int tells whether that tail counts (0 means it
   is zero). */
long double __kernel_sinl(long double, long double, int);
long double __kernel_cosl(long double, long double);
int __kernel_rem_pio2(double*, double*, int, int, int, const int32_t*);
extern const long double __sincosl_table[];
#endif
