#!/usr/bin/env python3
"""The test runner on small CTest projects whose tests fail in the ways that matter: a test
that fails once and then passes fails the run; one whose first run ends in the leak checker's
own crash is run again, named, and passes the run if it then passes."""
import os
import subprocess
import sys
import tempfile

RUNNER = sys.argv[1]

CRASH = ('echo \'==7==LeakSanitizer has encountered a fatal error.\'; '
         'echo \'Tracer caught signal 11: addr=0x0 pc=0x0 sp=0x0\'')

# Each test's script: $1 is a file that exists from the second run on.
SCRIPTS = {
    'Passes': 'exit 0',
    'FailsOnceThenPasses': '[ -e "$1" ] && exit 0; touch "$1"; echo "[  FAILED  ] Odd.Case"; exit 1',
    'FailsOnceQuietly': '[ -e "$1" ] && exit 0; touch "$1"; exit 1',
    'CheckerCrashesOnce': f'[ -e "$1" ] && exit 0; touch "$1"; {CRASH}; exit 1',
    'CheckerCrashesAlways': f'{CRASH}; exit 1',
    'FailsAndCrashesOnce': f'[ -e "$1" ] && exit 0; touch "$1"; echo "[  FAILED  ] Odd.Case"; {CRASH}; exit 1',
}

# (tests in the project, the runner's exit code, texts its output must hold, texts it must not)
CASES = [
    (['Passes'], 0, [], ['running again']),
    (['Passes', 'FailsOnceThenPasses'], 1, ['not run again: Probe.FailsOnceThenPasses'], ['running again']),
    (['FailsOnceQuietly'], 1, ['not run again: Probe.FailsOnceQuietly'], ['running again']),
    (['Passes', 'CheckerCrashesOnce'], 0,
     ["running again, as the leak checker's tracer crashed at its exit: Probe.CheckerCrashesOnce",
      'run twice after the leak checker crashed: Probe.CheckerCrashesOnce'], ['at its exit: Probe.Passes']),
    (['CheckerCrashesAlways'], 1, ['running again', 'second run too: Probe.CheckerCrashesAlways'], []),
    (['FailsAndCrashesOnce', 'CheckerCrashesOnce'], 1, ['not run again: Probe.FailsAndCrashesOnce'],
     ['running again']),
]


def run_case(tests):
    with tempfile.TemporaryDirectory() as root:
        lines = ['cmake_minimum_required(VERSION 3.25)', 'project(probe NONE)', 'enable_testing()']
        for t in tests:
            script = os.path.join(root, t + '.sh')
            with open(script, 'w') as f:
                f.write(SCRIPTS[t] + '\n')
            lines.append(f'add_test(NAME Probe.{t} COMMAND sh {script} {os.path.join(root, t + ".ran")})')
        src, build = os.path.join(root, 'src'), os.path.join(root, 'build')
        os.makedirs(src)
        with open(os.path.join(src, 'CMakeLists.txt'), 'w') as f:
            f.write('\n'.join(lines) + '\n')
        subprocess.run(['cmake', '-S', src, '-B', build], check=True, capture_output=True)
        p = subprocess.run([sys.executable, RUNNER, build], capture_output=True, text=True)
        return p.returncode, p.stdout + p.stderr


failures = 0
for tests, want_code, must, must_not in CASES:
    code, output = run_case(tests)
    problems = [f'exit {code}, not {want_code}'] if code != want_code else []
    problems += [f'no "{m}"' for m in must if m not in output]
    problems += [f'"{m}" shown' for m in must_not if m in output]
    label = ' + '.join(tests)
    if problems:
        failures += 1
        print(f'FAIL {label}: {"; ".join(problems)}\n{output}')
    else:
        print(f'ok   {label}')
sys.exit(1 if failures else 0)
