/* Keep the compiler from moving or dropping a computation whose side effect (an exception flag)
   is the point, as glibc's generic barriers do. */
#ifndef TARVO_MATH_BARRIERS_H
#define TARVO_MATH_BARRIERS_H
#define math_opt_barrier(x)                                                                                  \
    ({                                                                                                       \
        __typeof(x) __x = (x);                                                                               \
        __asm__("" : "+m"(__x));                                                                             \
        __x;                                                                                                 \
    })
#define math_force_eval(x)                                                                                   \
    ({                                                                                                       \
        __typeof(x) __x = (x);                                                                               \
        __asm__ __volatile__("" : : "m"(__x));                                                               \
    })
#endif
