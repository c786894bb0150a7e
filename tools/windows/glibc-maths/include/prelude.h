/* Read before every glibc source: the few words of glibc's own build that its maths files use,
   meant as glibc means them for a static library of one libm (no symbol versions or aliases). */
#include <errno.h>
#define __glibc_likely(cond) __builtin_expect((cond), 1)
#define __glibc_unlikely(cond) __builtin_expect((cond), 0)
#ifndef __always_inline
#define __always_inline __inline __attribute__((__always_inline__))
#endif
#define attribute_hidden
#define strong_alias(name, aliasname)
#define weak_alias(name, aliasname)
#define versioned_symbol(lib, local, symbol, version)
#define libm_alias_finite(from, to)
#define libm_alias_float(from, to)
#define libm_alias_float_other(from, to)
#define libm_alias_double(from, to)
#define libm_alias_ldouble(from, to)
#define __set_errno(value) (errno = (value))
/* glibc's inner names for functions that are exact, so any C library's serve. */
#define __frexpf frexpf
#define __ldexpf ldexpf
#define __scalbn scalbn
/* A signalling NaN: the quiet bit clear, the payload not zero (MinGW-w64 has no issignaling). */
#define issignaling(x) _Generic((x), float : glibc_issignalingf, default : glibc_issignaling)(x)
static inline int glibc_issignalingf(float x)
{
    union {
        float f;
        unsigned int i;
    } u = {x};
    return (u.i & 0x7fc00000u) == 0x7f800000u && (u.i & 0x003fffffu) != 0;
}
static inline int glibc_issignaling(double x)
{
    union {
        double f;
        unsigned long long i;
    } u = {x};
    return (u.i & 0x7ff8000000000000ull) == 0x7ff0000000000000ull && (u.i & 0x0007ffffffffffffull) != 0;
}
