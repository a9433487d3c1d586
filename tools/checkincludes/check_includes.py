#!/usr/bin/env python3
"""Checks that the libraries link one way and that every include of the project's own headers
stays within what its folder's CMake dependencies allow.

Every library has the source root on its include path, so the compiler alone would accept an
include of a game header from engine/core. This check reads the CMakeLists.txt files instead:

  - the targets are defined in the order the root CMakeLists.txt adds the folders, and each
    target links only to project targets defined before it (no cycle, no back-link from a
    higher folder, dependencies stated plainly rather than through variables);
  - each `#include "..."` in a folder resolves to a header of the same folder or of a folder
    whose library the folder's targets link to, directly or through those libraries.

Usage: check_includes.py [SOURCE_ROOT]   (default: the repository this file is in)
Prints one line per fault and exits 1 if there is any.
"""
import os
import re
import sys

SOURCE_EXT = ('.h', '.hpp', '.cpp', '.cc', '.c', '.inl')
DEFINERS = {'bt_library': 'DEPS', 'bt_test': 'LIBS', 'bt_bench': 'LIBS', 'add_library': None,
            'add_executable': None}
KEYWORDS = {'PUBLIC', 'PRIVATE', 'INTERFACE', 'STATIC', 'SHARED', 'OBJECT'}
SKIP_DIRS = {'build', '.git', 'node_modules'}


def commands(path):
    """The (name, args) of each command in a CMake file, in order. `if` blocks are not
    evaluated, so a target defined under a condition counts as defined."""
    text = re.sub(r'#[^\n]*', '', open(path, encoding='utf-8').read())
    out, i = [], 0
    while True:
        m = re.compile(r'([A-Za-z_][A-Za-z0-9_]*)\s*\(').search(text, i)
        if not m:
            return out
        depth, j = 1, m.end()
        while j < len(text) and depth:
            depth += {'(': 1, ')': -1}.get(text[j], 0)
            j += 1
        args = re.findall(r'"[^"]*"|[^\s()]+', text[m.end():j - 1])
        out.append((m.group(1).lower(), [a.strip('"') for a in args]))
        i = j


class Tree:
    def __init__(self, root):
        self.root = root
        self.order = []        # target names, in definition order
        self.folder = {}       # target -> folder (relative to root)
        self.deps = {}         # target -> [project or external names]
        self.folders = set()   # folders that define a target
        self.faults = []

    def rel(self, path):
        return os.path.relpath(path, self.root).replace(os.sep, '/')

    def read(self, folder, file='CMakeLists.txt'):
        path = os.path.join(self.root, folder, file)
        if not os.path.exists(path):
            return
        for name, args in commands(path):
            if name == 'bt_add_subdirs':
                for d in args:
                    self.read(d)
            elif name == 'bt_add_tree':
                base = os.path.join(self.root, args[0])
                found = []
                for dp, dn, fn in os.walk(base):
                    if 'CMakeLists.txt' in fn and dp != base:
                        found.append(self.rel(dp))
                for d in sorted(found, key=lambda d: d + '/CMakeLists.txt'):
                    self.read(d)
            elif name == 'include' and args and args[0].startswith('${CMAKE_CURRENT_SOURCE_DIR}/'):
                # A folder's own .cmake part (a platform's targets) belongs to that folder.
                self.read(folder, args[0][len('${CMAKE_CURRENT_SOURCE_DIR}/'):])
            elif name == 'add_subdirectory':
                self.read(self.rel(os.path.join(self.root, folder, args[0])))
            elif name in DEFINERS and args:
                self.define(folder, name, args)
            elif name == 'target_link_libraries' and args:
                target = args[0]
                if self.folder.get(target) != folder:
                    self.faults.append(f'{folder}/CMakeLists.txt: links {target}, a target of '
                                       f'{self.folder.get(target, "no folder")}, from another folder')
                    continue
                self.add_deps(folder, target, args[1:])

    def define(self, folder, name, args):
        target = args[0]
        if target in self.folder:
            # The branches of one folder's if/else may each define it (desktop and web);
            # its dependencies are then those of every branch.
            if self.folder[target] != folder:
                self.faults.append(f'{folder}/CMakeLists.txt: {target} is defined twice')
                return
            keyword = DEFINERS[name]
            if keyword and keyword in args:
                self.add_deps(folder, target, args[args.index(keyword) + 1:])
            return
        self.folder[target] = folder
        self.order.append(target)
        self.deps[target] = []
        self.folders.add(folder)
        keyword = DEFINERS[name]
        if keyword and keyword in args:
            self.add_deps(folder, target, args[args.index(keyword) + 1:])

    def add_deps(self, folder, target, names):
        for d in names:
            if d in KEYWORDS:
                continue
            if '${' in d or '$<' in d:
                self.faults.append(f'{folder}/CMakeLists.txt: {target} links "{d}": state its '
                                   f'dependencies by name')
                continue
            self.deps[target].append(d)

    def check_order(self):
        index = {t: i for i, t in enumerate(self.order)}
        for t in self.order:
            for d in self.deps[t]:
                if d in index and index[d] >= index[t]:
                    self.faults.append(f'{self.folder[t]}/CMakeLists.txt: {t} links {d}, which is '
                                       f'defined after it ({self.folder[d]}): the libraries must '
                                       f'link one way, in the order the folders are added')

    def closure(self, targets):
        seen, stack = set(), list(targets)
        while stack:
            t = stack.pop()
            for d in self.deps.get(t, []):
                if d in self.folder and d not in seen:
                    seen.add(d)
                    stack.append(d)
        return seen

    def owner(self, path):
        """The folder whose targets build `path`: the nearest one above it that defines a target."""
        folder = os.path.dirname(self.rel(path))
        while True:
            if folder in self.folders:
                return folder
            if not folder:
                return None
            folder = os.path.dirname(folder)

    def check_includes(self):
        by_folder = {}
        for t, f in self.folder.items():
            by_folder.setdefault(f, []).append(t)
        allowed = {}
        for f, targets in by_folder.items():
            allowed[f] = {f} | {self.folder[d] for d in self.closure(targets)}
        # Extra include folders a target names (a test folder's shared fixtures).
        for dp, dn, fn in os.walk(self.root):
            dn[:] = [d for d in dn if d not in SKIP_DIRS and not (dp == self.root and d == 'build')]
            for name in sorted(fn):
                if not name.endswith(SOURCE_EXT):
                    continue
                path = os.path.join(dp, name)
                folder = self.owner(path)
                if folder is None:
                    continue
                for line_no, line in enumerate(open(path, encoding='utf-8', errors='replace'), 1):
                    m = re.match(r'\s*#\s*include\s*"([^"]+)"', line)
                    if not m:
                        continue
                    self.check_one(path, line_no, m.group(1), folder, allowed[folder])

    def check_one(self, path, line_no, inc, folder, allowed):
        local = os.path.normpath(os.path.join(os.path.dirname(path), inc))
        here = self.rel(path)
        if os.path.exists(local):
            target_file = local
        elif os.path.exists(os.path.join(self.root, inc)):
            target_file = os.path.join(self.root, inc)
        else:
            # A fixture folder named by a test's own include directories: only in tests.
            parent = os.path.dirname(os.path.dirname(path))
            while parent.startswith(self.root) and not os.path.exists(os.path.join(parent, inc)):
                parent = os.path.dirname(parent)
            if here.startswith('tests/') and os.path.exists(os.path.join(parent, inc)):
                return
            self.faults.append(f'{here}:{line_no}: includes "{inc}", which is not in the tree')
            return
        owner = self.owner(target_file)
        if owner is None or owner in allowed:
            return
        libs = ', '.join(t for t in self.order if self.folder[t] == owner)
        self.faults.append(f'{here}:{line_no}: includes "{inc}", but {folder} does not link '
                           f'{owner} ({libs})')


def main(argv):
    root = os.path.abspath(argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), '..', '..'))
    tree = Tree(root)
    tree.read('')
    tree.check_order()
    tree.check_includes()
    for f in tree.faults:
        print(f)
    if tree.faults:
        print(f'check_includes: {len(tree.faults)} fault(s)')
        return 1
    print(f'check_includes: {len(tree.order)} targets link one way, every include stays within them')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
