#!/usr/bin/python3
"""Every maths function the picture's code calls comes, on Windows, from the glibc maths.

  libm_coverage_test.py NM GLIBC_MATHS.a ARCHIVE...

Lists the C library's functions (the names Debian's libm exports) that the archives call and
that round (the exact ones, sqrt, fmod, floor and their kin, give one answer on every system),
and fails for each that the glibc maths library does not define: MinGW-w64's own would answer
it, and the two builds' pictures would part. Prints the missing names; exits 1 if any.
"""
import re
import subprocess
import sys

LINUX_LIBM = "/lib/x86_64-linux-gnu/libm.so.6"
# Correctly rounded by their definition, or pure bit work: any C library's answer is glibc's.
EXACT = re.compile(r"^(sqrt|fmod|floor|ceil|trunc|round|lround|llround|rint|lrint|llrint|nearbyint|"
                   r"fabs|frexp|ldexp|scalbn|scalbln|modf|copysign|fmin|fmax|fdim|remainder|remquo|"
                   r"ilogb|logb|nextafter|nexttoward|fma)[fl]?$")


def symbols(nm, path, *options):
    out = subprocess.run([nm, *options, path], capture_output=True, text=True, check=True).stdout
    return {fields[-1].split("@")[0] for fields in (line.split() for line in out.splitlines()) if fields}


def main():
    nm, glibc_maths, archives = sys.argv[1], sys.argv[2], sys.argv[3:]
    libm = symbols("nm", LINUX_LIBM, "-D", "--defined-only")
    ours = symbols(nm, glibc_maths, "--defined-only", "--extern-only")
    called = set().union(*(symbols(nm, archive, "--undefined-only") for archive in archives))
    missing = sorted(name for name in called & libm if not EXACT.match(name) and name not in ours)
    for name in missing:
        print(f"{name}: called, and not in the glibc maths (tools/windows/glibc-maths)")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
