#!/usr/bin/env python3
"""Times the start of programs that read one file's tags and exit, and counts the
shared libraries each maps: build/bench/bench_tagread (the tag engine alone) and any
other reader given, such as a TagLib reader built outside the project.

Usage: python3 bench/engine_start.py [--rounds N] [--file MP3] [PROGRAM ...]
Each PROGRAM is run with the file as its one argument, all of them in turn in every
round (after a few warm-up rounds), its output thrown away. Wall time runs from the
spawn to the end of the wait; CPU time is the child's own (user + system). The first
program is compared with each other one. The shared libraries are those in the
process's memory map at its exit (read with gdb; "-" without gdb).
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def run_once(argv):
    devnull = os.open(os.devnull, os.O_WRONLY)
    try:
        start = time.perf_counter_ns()
        pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=[(os.POSIX_SPAWN_DUP2, devnull, 1)])
        _, status, usage = os.wait4(pid, 0)
        wall = time.perf_counter_ns() - start
    finally:
        os.close(devnull)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{argv[0]} failed on {argv[1]}")
    return wall / 1e6, (usage.ru_utime + usage.ru_stime) * 1e3


def shared_libraries(argv):
    if not shutil.which("gdb"):
        return "-"
    out = subprocess.run(["gdb", "-batch", "-ex", "catch syscall exit_group", "-ex", "run",
                          "-ex", "info proc mappings", "--args"] + argv,
                         capture_output=True, text=True).stdout
    paths = {line.split()[-1] for line in out.splitlines()
             if line.strip().startswith("0x") and ".so" in line.split()[-1]}
    return str(len(paths))


def spread(values):
    q = statistics.quantiles(values, n=10)
    return f"{statistics.median(values):6.1f} ms ({q[0]:.1f}-{q[-1]:.1f})"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=200)
    parser.add_argument("--file", default=os.path.join(ROOT, "samples", "01 - Harbour Lights.mp3"))
    parser.add_argument("programs", nargs="*", default=[os.path.join(ROOT, "build", "bench", "bench_tagread")])
    args = parser.parse_args()
    programs = [os.path.abspath(p) for p in args.programs]

    walls = {p: [] for p in programs}
    cpus = {p: [] for p in programs}
    for r in range(args.rounds + 5):
        for p in programs:
            wall, cpu = run_once([p, args.file])
            if r >= 5:
                walls[p].append(wall)
                cpus[p].append(cpu)

    load = " ".join(open("/proc/loadavg").read().split()[:3])
    print(f"load average {load}, {os.cpu_count()} cores; {args.rounds} rounds over {os.path.basename(args.file)}")
    print(f"{'program':<28} {'wall, median (10%-90%)':<26} {'CPU, median (10%-90%)':<26} shared libraries")
    for p in programs:
        name = os.path.relpath(p, ROOT) if p.startswith(ROOT) else os.path.basename(p)
        print(f"{name:<28} {spread(walls[p]):<26} {spread(cpus[p]):<26} {shared_libraries([p, args.file])}")
    first = programs[0]
    for p in programs[1:]:
        print(f"{os.path.basename(first)} against {os.path.basename(p)}: "
              f"wall {statistics.median(walls[first]) / statistics.median(walls[p]):.2f}x, "
              f"CPU {statistics.median(cpus[first]) / statistics.median(cpus[p]):.2f}x")


if __name__ == "__main__":
    main()
