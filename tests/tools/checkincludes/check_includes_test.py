#!/usr/bin/env python3
"""The include check on small trees: a clean two-layer tree passes; an upward include, a
back-link, a link to a later folder, a link through a variable and an include of an unlinked
sibling each fail with a line that names the fault."""
import os
import subprocess
import sys
import tempfile

CHECK = sys.argv[1]

BASE = {
    'CMakeLists.txt': 'bt_add_subdirs(low side high)\n',
    'low/CMakeLists.txt': 'bt_library(low)\n',
    'low/Low.h': '#pragma once\n',
    'low/Low.cpp': '#include "low/Low.h"\n',
    'side/CMakeLists.txt': 'bt_library(side DEPS low)\n',
    'side/Side.h': '#pragma once\n#include "low/Low.h"\n',
    'high/CMakeLists.txt': 'bt_library(high DEPS side)\n',
    'high/High.h': '#pragma once\n#include "side/Side.h"\n#include "low/Low.h"\n',
    'high/main/Main.cpp': '#include "high/High.h"\n#include "../High.h"\n',
}

# (name, changed files, a text the output must hold; None: the check passes)
CASES = [
    ('clean tree', {}, None),
    ('upward include', {'low/Low.cpp': '#include "high/High.h"\n'},
     'low/Low.cpp:1: includes "high/High.h", but low does not link high'),
    ('upward include relative to the file', {'low/Low.cpp': '#include "../high/High.h"\n'},
     'low/Low.cpp:1: includes "../high/High.h", but low does not link high'),
    ('include of an unlinked sibling', {'side/Side.cpp': '#include "high/High.h"\n'},
     'side/Side.cpp:1: includes "high/High.h", but side does not link high'),
    ('back-link from a higher folder',
     {'high/CMakeLists.txt': 'bt_library(high DEPS side)\ntarget_link_libraries(low PUBLIC high)\n'},
     'links low, a target of low, from another folder'),
    ('link to a folder added later', {'low/CMakeLists.txt': 'bt_library(low DEPS high)\n'},
     'low links high, which is defined after it'),
    ('links through a variable',
     {'side/CMakeLists.txt': 'set(deps low)\nbt_library(side DEPS ${deps})\n'},
     'side links "${deps}": state its dependencies by name'),
    ('include of a missing header', {'high/High.h': '#include "low/Gone.h"\n'},
     'high/High.h:1: includes "low/Gone.h", which is not in the tree'),
]


def run(files):
    with tempfile.TemporaryDirectory() as root:
        for rel, text in files.items():
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, 'w') as f:
                f.write(text)
        p = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
        return p.returncode, p.stdout + p.stderr


failures = 0
for name, changes, expected in CASES:
    code, output = run({**BASE, **changes})
    ok = code == 0 if expected is None else code == 1 and expected in output
    if not ok:
        failures += 1
        want = 'a pass' if expected is None else f'a failure naming: {expected}'
        print(f'FAIL {name}: expected {want}; got exit {code}:\n{output}')
    else:
        print(f'ok   {name}')
sys.exit(1 if failures else 0)
