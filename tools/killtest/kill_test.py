#!/usr/bin/env python3
"""Kills the game at random moments and checks what it leaves in its settings file.

The program plays headless with the bot, as fast as it can, through the levels in order from
its saved progress; each run is killed with SIGKILL after a random time (seeded). After every
kill the settings file must be there (once a first write has happened), parse as a JSON object
of integers, never count fewer completed levels than before, and pair the count with the level
it leads to: played in order, level i is reached after i - 1 completions, so "CurrentLevel" is
"CompletedLevels" + 1 until every level has been completed. Nothing may be kept aside as
damaged. A run that ends by itself before its kill is a failure too (it should run on).

    kill_test.py BINARY [--kills N] [--seed S] [--max-seconds T]
"""
import argparse
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time


def read_settings(path):
    with open(path, "rb") as f:
        data = json.loads(f.read().decode("utf-8"))
    if not isinstance(data, dict) or not all(isinstance(v, int) and not isinstance(v, bool)
                                             for v in data.values()):
        raise ValueError("not a JSON object of integers: %r" % (data,))
    return data


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("binary")
    ap.add_argument("--kills", type=int, default=30)
    ap.add_argument("--seed", type=int, default=18)
    ap.add_argument("--max-seconds", type=float, default=0.8, help="longest run before its kill")
    ap.add_argument("--levels", type=int, default=0, help="level scenes in the build (0: read build.json)")
    args = ap.parse_args()

    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    levels = args.levels
    if levels == 0:
        with open(os.path.join(root, "content", "build.json")) as f:
            levels = len(json.load(f)["scenes"]) - 1
    rng = random.Random(args.seed)
    data_dir = tempfile.mkdtemp(prefix="bt_kill_")
    settings = os.path.join(data_dir, "settings.json")
    env = dict(os.environ, BT_CONTENT_DIR=os.path.join(root, "content"))
    env.setdefault("ASAN_OPTIONS", "detect_leaks=0")
    problems = []
    completed, current, writes_seen, kill_times = -1, None, 0, []
    try:
        for k in range(args.kills):
            wait = rng.uniform(0.02, args.max_seconds)
            proc = subprocess.Popen([args.binary, "--headless", "--autoplay", "--data-dir", data_dir,
                                     "--seed", str(k + 1), "--frames", "100000000"],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
            time.sleep(wait)
            if proc.poll() is not None:
                problems.append("run %d ended by itself (exit %s) before its kill" % (k, proc.returncode))
                continue
            proc.send_signal(signal.SIGKILL)
            proc.wait()
            kill_times.append(wait)
            if not os.path.exists(settings):
                if completed >= 0:
                    problems.append("kill %d: the settings file is gone" % k)
                continue
            try:
                s = read_settings(settings)
            except (ValueError, UnicodeDecodeError) as e:
                problems.append("kill %d: the settings file does not parse: %s" % (k, e))
                continue
            writes_seen += 1
            c, l = s.get("CompletedLevels"), s.get("CurrentLevel")
            if c is None or l is None:
                problems.append("kill %d: a progress key is missing: %r" % (k, s))
                continue
            if c < completed:
                problems.append("kill %d: CompletedLevels went back from %d to %d" % (k, completed, c))
            if c < levels - 1 and l != c + 1:
                problems.append("kill %d: CompletedLevels %d with CurrentLevel %d (half a level change)"
                                % (k, c, l))
            if not 1 <= l <= levels:
                problems.append("kill %d: CurrentLevel %d names no level" % (k, l))
            completed, current = c, l
        aside = [n for n in os.listdir(data_dir) if ".bad" in n]
        if aside:
            problems.append("files kept aside as damaged: %s" % ", ".join(aside))
    finally:
        shutil.rmtree(data_dir, ignore_errors=True)

    print("kill test: %d kills after %.2f-%.2f s, %d settings files read, reached %d completed levels "
          "(level %s)" % (len(kill_times), min(kill_times or [0]), max(kill_times or [0]), writes_seen,
                          completed, current))
    for p in problems:
        print("kill test: " + p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
