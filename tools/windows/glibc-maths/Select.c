/* The public maths functions, each the variant glibc's x86-64 libm would pick on this processor:
   the FMA build where FMA and AVX2 are usable, the FMA4 build for the double functions where FMA4
   is, else the SSE2 build (glibc's AVX build of the double functions is the SSE2 code in other
   encodings and rounds alike). The wrappers add what glibc's wrappers add: errno for a domain
   error; the values are the inner functions'. */
#include <errno.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#define VARIANTS(type, name, args)                                                                           \
    type glibc_##name##_sse2 args;                                                                           \
    type glibc_##name##_fma args;                                                                            \
    type glibc_##name##_fma4 args;
VARIANTS(float, sinf, (float))
VARIANTS(float, cosf, (float))
VARIANTS(void, sincosf, (float, float*, float*))
VARIANTS(float, powf, (float, float))
VARIANTS(double, sin, (double))
VARIANTS(double, cos, (double))
VARIANTS(void, sincos, (double, double*, double*))
VARIANTS(double, tan, (double))
float __ieee754_acosf(float);
float __ieee754_asinf(float);
float __ieee754_atan2f(float, float);
float glibc_cbrtf(float);
long double glibc_sinl(long double);

static struct {
    float (*sinf)(float);
    float (*cosf)(float);
    void (*sincosf)(float, float*, float*);
    float (*powf)(float, float);
    double (*sin)(double);
    double (*cos)(double);
    void (*sincos)(double, double*, double*);
    double (*tan)(double);
} chosen;

#define CHOOSE(name, variant) chosen.name = glibc_##name##_##variant

/* Whether glibc's tunables take FEATURE away: GLIBC_TUNABLES holds name=value pairs parted by
   colons, and the value of glibc.cpu.hwcaps lists features parted by commas, "-" before those
   taken away. So GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-FMA picks the same variants on both
   systems. */
static int TakenAway(const char* feature)
{
    static const char key[] = "glibc.cpu.hwcaps=";
    const size_t length = strlen(feature);
    for (const char* at = getenv("GLIBC_TUNABLES"); at != NULL; at = strchr(at, ':')) {
        if (*at == ':')
            ++at;
        if (strncmp(at, key, sizeof key - 1) != 0)
            continue;
        for (const char* item = at + sizeof key - 1;; ++item) {
            const size_t size = strcspn(item, ",:");
            if (size == length + 1 && item[0] == '-' && strncmp(item + 1, feature, length) == 0)
                return 1;
            item += size;
            if (*item != ',')
                break;
        }
    }
    return 0;
}

static int Usable(int supported, const char* feature) { return supported && !TakenAway(feature); }

/* Before any constructor of the program's own that might compute. */
__attribute__((constructor(101))) static void ChooseVariants(void)
{
    __builtin_cpu_init();
    const int fma =
        Usable(__builtin_cpu_supports("fma"), "FMA") && Usable(__builtin_cpu_supports("avx2"), "AVX2");
    const int fma4 = Usable(__builtin_cpu_supports("fma4"), "FMA4");
    if (fma) {
        CHOOSE(sinf, fma);
        CHOOSE(cosf, fma);
        CHOOSE(sincosf, fma);
        CHOOSE(powf, fma);
        CHOOSE(sin, fma);
        CHOOSE(cos, fma);
        CHOOSE(sincos, fma);
        CHOOSE(tan, fma);
        return;
    }
    CHOOSE(sinf, sse2);
    CHOOSE(cosf, sse2);
    CHOOSE(sincosf, sse2);
    CHOOSE(powf, sse2);
    if (fma4) {
        CHOOSE(sin, fma4);
        CHOOSE(cos, fma4);
        CHOOSE(sincos, fma4);
        CHOOSE(tan, fma4);
    } else {
        CHOOSE(sin, sse2);
        CHOOSE(cos, sse2);
        CHOOSE(sincos, sse2);
        CHOOSE(tan, sse2);
    }
}

float sinf(float x) { return chosen.sinf(x); }
float cosf(float x) { return chosen.cosf(x); }
void sincosf(float x, float* s, float* c) { chosen.sincosf(x, s, c); }
float powf(float x, float y) { return chosen.powf(x, y); }
double sin(double x) { return chosen.sin(x); }
double cos(double x) { return chosen.cos(x); }
void sincos(double x, double* s, double* c) { chosen.sincos(x, s, c); }
double tan(double x) { return chosen.tan(x); }

float acosf(float x)
{
    if (__builtin_fabsf(x) > 1.0f)
        errno = EDOM;
    return __ieee754_acosf(x);
}
float asinf(float x)
{
    if (__builtin_fabsf(x) > 1.0f)
        errno = EDOM;
    return __ieee754_asinf(x);
}
float atan2f(float y, float x) { return __ieee754_atan2f(y, x); }
float cbrtf(float x) { return glibc_cbrtf(x); }
long double sinl(long double x) { return glibc_sinl(x); }
