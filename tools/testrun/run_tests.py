#!/usr/bin/env python3
"""Runs a build's tests through CTest and reports them honestly.

A failing test is run a second time only when its first output carries the leak checker's own
crash signature (its tracer thread caught a signal while walking the process at exit) and no
test of the program failed: that crash says nothing of our code. Every test run again is named.
Any other failure fails the run at once, however the test would do a second time, so a test
that fails once and then passes is a failure.

Usage: run_tests.py BUILD_DIR [ctest arguments...]
"""
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

# The leak checker's tracer crashing, as its runtime reports it.
CRASH_SIGNATURE = 'Tracer caught signal'
# A test program's own failure, which no crash at exit can excuse.
TEST_FAILURE = '[  FAILED  ]'


def ctest(build, junit, args):
    cmd = ['ctest', '--test-dir', build, '--output-on-failure', '--no-tests=error',
           '--test-output-size-failed', '4000000', '--output-junit', junit] + args
    if not any(a.startswith('-j') or a == '--parallel' for a in args):
        cmd.insert(1, f'-j{os.cpu_count() or 2}')
    return subprocess.run(cmd).returncode


def failed_tests(junit):
    """(name, output) of every test that did not pass."""
    if not os.path.exists(junit):
        return []
    out = []
    for case in ET.parse(junit).getroot().iter('testcase'):
        if case.get('status') in ('run', 'disabled', 'skipped') and case.find('failure') is None:
            continue
        system_out = case.find('system-out')
        out.append((case.get('name'), system_out.text or '' if system_out is not None else ''))
    return out


def is_checker_crash(output):
    return CRASH_SIGNATURE in output and TEST_FAILURE not in output


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    build = os.path.abspath(argv[1])
    args = argv[2:]
    first = os.path.join(build, 'Testing', 'first-run.xml')
    code = ctest(build, first, args)
    if code == 0:
        return 0
    failed = failed_tests(first)
    if not failed:
        print(f'run_tests: ctest failed (exit {code}) without a failed test to name', file=sys.stderr)
        return 1
    real = [name for name, output in failed if not is_checker_crash(output)]
    if real:
        print('run_tests: failed, not run again: ' + ', '.join(real), file=sys.stderr)
        return 1
    crashed = [name for name, _ in failed]
    for name in crashed:
        print(f"run_tests: running again, as the leak checker's tracer crashed at its exit: {name}")
    pattern = '^(' + '|'.join(re.sub(r'([][.*+?^$()|\\{}])', r'\\\1', n) for n in crashed) + ')$'
    rest = [a for i, a in enumerate(args) if a not in ('-R', '-E') and (i == 0 or args[i - 1] not in ('-R', '-E'))]
    second = os.path.join(build, 'Testing', 'second-run.xml')
    code = ctest(build, second, rest + ['-R', pattern])
    if code != 0:
        print('run_tests: failed on the second run too: ' + ', '.join(n for n, _ in failed_tests(second)),
              file=sys.stderr)
        return 1
    print(f'run_tests: passed; run twice after the leak checker crashed: {", ".join(crashed)}')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
