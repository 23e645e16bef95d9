#!/usr/bin/env python3
"""Times shell commands that take turns, round after round, and writes their figures as JSON
in hyperfine's layout (command, mean, stddev, user, system in seconds), with cpu_median, the
median of user + system. Taking turns lets a change in a shared machine's speed over the runs
weigh on every command alike; one command's runs all in a row would each meet a different
machine.

    bench/rounds.py RUNS OUT.json [--prepare CMD] NAME COMMAND [NAME COMMAND]...

The first round warms the caches and is not counted; CMD runs before every run."""
import json
import resource
import statistics
import subprocess
import sys
import time


def main(argv):
    runs, out, rest = int(argv[1]), argv[2], argv[3:]
    prepare = None
    if rest[:1] == ["--prepare"]:
        prepare, rest = rest[1], rest[2:]
    commands = list(zip(rest[0::2], rest[1::2]))
    taken = {name: [] for name, _ in commands}
    for round in range(runs + 1):
        for name, command in commands:
            if prepare:
                subprocess.run(prepare, shell=True, check=True)
            before = resource.getrusage(resource.RUSAGE_CHILDREN)
            start = time.perf_counter()
            subprocess.run(command, shell=True, check=True, stdout=subprocess.DEVNULL)
            wall = time.perf_counter() - start
            after = resource.getrusage(resource.RUSAGE_CHILDREN)
            if round > 0:
                taken[name].append(
                    (wall, after.ru_utime - before.ru_utime, after.ru_stime - before.ru_stime))
    results = []
    for name, _ in commands:
        walls = [t[0] for t in taken[name]]
        results.append({
            "command": name,
            "mean": statistics.mean(walls),
            "stddev": statistics.stdev(walls) if len(walls) > 1 else 0.0,
            "user": statistics.mean(t[1] for t in taken[name]),
            "system": statistics.mean(t[2] for t in taken[name]),
            "cpu_median": statistics.median(t[1] + t[2] for t in taken[name]),
        })
    with open(out, "w") as f:
        json.dump({"results": results}, f)


if __name__ == "__main__":
    main(sys.argv)
