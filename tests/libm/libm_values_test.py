#!/usr/bin/python3
"""The Windows program's maths against the Linux program's, function by function.

  libm_values_test.py WINE_RUN PREFIX WINDOWS_VALUES.exe LINUX_VALUES

Runs both libm-values programs twice: as they are, each picking its processor variant, and
with glibc's tunable that takes FMA and AVX2 away (GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-FMA),
which the Windows program's maths honour as glibc does. Prints each function whose results
differ; exits 1 if any.
"""
import os
import subprocess
import sys

PLAIN = "glibc.cpu.hwcaps=-AVX2,-FMA"


def values(command, tunables):
    env = dict(os.environ, GLIBC_TUNABLES=tunables) if tunables else os.environ
    out = subprocess.run(command, env=env, capture_output=True, text=True, timeout=300, check=True).stdout
    return dict(line.split() for line in out.splitlines())


def main():
    wine_run, prefix, windows, linux = sys.argv[1:5]
    failures = []
    for tunables in ("", PLAIN):
        theirs = values([linux], tunables)
        ours = values([wine_run, prefix, windows], tunables)
        if not theirs:
            failures.append("the Linux program printed no values")
        for name, value in theirs.items():
            if ours.get(name) != value:
                failures.append(f"{name} {tunables or '(variant of this processor)'}: "
                                f"{ours.get(name)} on Windows, {value} on Linux")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
