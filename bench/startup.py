#!/usr/bin/env python3
"""Start-up to first paint and peak RSS of limdet beside a bare frame.

Runs bench_startup and bench_bare_frame (beside it) interleaved, ROUNDS
rounds of RUNS each, and prints the medians and their ratio. Needs a
display (run it under Xvfb, with a window manager for a realistic maximise).
usage: startup.py BENCH_STARTUP [RUNS] [ROUNDS]
"""
import os
import statistics
import subprocess
import sys
import time


def one(program, bare):
    args = [os.path.join(os.path.dirname(program), "bench_bare_frame") if bare else program]
    start = time.time_ns()
    out = subprocess.run(args, capture_output=True, text=True, check=True).stdout.split()
    return (int(out[0]) - start) / 1e6, int(out[1]) / 1024


def main():
    program = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    one(program, False), one(program, True)  # warm the file cache
    medians = []
    for _ in range(rounds):
        real, bare = [], []
        for _ in range(runs):
            real.append(one(program, False))
            bare.append(one(program, True))
        medians.append(tuple(statistics.median(v[i] for v in sample) for sample in (real, bare) for i in (0, 1)))
    ms, rss, bare_ms, bare_rss = (statistics.median(m[i] for m in medians) for i in range(4))
    print(f"start-up to first paint: limdet {ms:.1f} ms, bare frame {bare_ms:.1f} ms, "
          f"ratio {ms / bare_ms:.2f} (goal <= 1.20)")
    print(f"peak RSS at first paint: limdet {rss:.1f} MB, bare frame {bare_rss:.1f} MB, "
          f"ratio {rss / bare_rss:.2f} (goal <= 1.20)")
    return 0 if ms / bare_ms <= 1.2 and rss / bare_rss <= 1.2 else 1


if __name__ == "__main__":
    sys.exit(main())
