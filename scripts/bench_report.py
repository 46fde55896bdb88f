#!/usr/bin/env python3
"""Runs every benchmark program in a folder and prints one table of ratios.

Each benchmark registers its cases in pairs named "<topic>/ours" and
"<topic>/anchor" (an argument may follow, "<topic>/ours/1024"). The ratio is
our time over the anchor's time from the same run: below 1 is faster.
A case may carry the counter "max_ratio", the bound it is meant to hold;
the table then says whether it held. Other counters are shown as they are.
"""
import json
import os
import subprocess
import sys


def run(program):
    out = subprocess.run([program, "--benchmark_format=json",
                          "--benchmark_min_time=0.2",
                          "--benchmark_min_warmup_time=0.05"],
                         check=True, capture_output=True, text=True).stdout
    return json.loads(out)["benchmarks"]


def split_name(name):
    parts = name.split("/")
    for role in ("ours", "anchor"):
        if role in parts:
            i = parts.index(role)
            return "/".join(parts[:i] + parts[i + 1:]), role
    return None, None


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "build/bench"
    programs = sorted(os.path.join(folder, f) for f in os.listdir(folder)
                      if f.startswith("bench_") and os.access(os.path.join(folder, f), os.X_OK))
    if not programs:
        print("no benchmark programs in", folder)
        return 1
    rows = []
    scaling = {}
    missed = 0
    for program in programs:
        pairs = {}
        for b in run(program):
            if b.get("run_type") == "aggregate":
                continue
            topic, role = split_name(b["name"])
            if topic is None:
                continue
            pairs.setdefault(topic, {})[role] = b
        for topic, pair in pairs.items():
            if "ours" not in pair or "anchor" not in pair:
                continue
            ours, anchor = pair["ours"], pair["anchor"]
            parts = topic.split("/")
            if parts[-1].startswith("threads:") and "items_per_second" in ours:
                base = os.path.basename(program)[6:] + ":" + "/".join(p for p in parts[:-1] if p != "real_time")
                scaling.setdefault(base, {})[int(parts[-1][8:])] = ours
            ratio = ours["real_time"] / anchor["real_time"] if anchor["real_time"] else float("inf")
            bound = ours.get("max_ratio")
            verdict = ""
            if bound:
                held = ratio <= bound
                verdict = ("holds" if held else "MISSED") + " (<= %.2fx)" % bound
                missed += 0 if held else 1
            extra = ", ".join("%s=%g" % (k, v) for k, v in ours.items()
                              if k.startswith("allocs") or k.startswith("bytes_per"))
            rows.append((os.path.basename(program)[6:] + ":" + topic,
                         ours["real_time"], anchor["real_time"], ours["time_unit"],
                         ratio, verdict, extra))
    width = max(len(r[0]) for r in rows) if rows else 10
    print("%-*s %14s %14s %8s  %s" % (width, "benchmark", "ours", "anchor", "ratio", "bound"))
    for name, o, a, unit, ratio, verdict, extra in rows:
        print("%-*s %11.1f %-2s %11.1f %-2s %7.2fx  %s %s" % (width, name, o, unit, a, unit, ratio, verdict, extra))
    missed += print_scaling(scaling)
    if missed:
        print("%d bound(s) missed" % missed)
    return 0


def print_scaling(scaling):
    """Growth of our throughput over threads: rows of a case run at
    "threads:N" whose "ours" side carries the counter "scale_min" (the least
    growth from 1 to 8 threads it is meant to reach)."""
    missed = 0
    for topic, by_threads in sorted(scaling.items()):
        if 1 not in by_threads:
            continue
        base = by_threads[1]["items_per_second"]
        steps = ", ".join("%d: %.2fx" % (n, b["items_per_second"] / base) for n, b in sorted(by_threads.items()))
        verdict = ""
        last = by_threads.get(8)
        if last is not None and last.get("scale_min"):
            bound = last["scale_min"]
            held = last["items_per_second"] / base >= bound
            verdict = ("holds" if held else "MISSED") + " (>= %.1fx at 8 threads)" % bound
            missed += 0 if held else 1
        cores = by_threads[1].get("cores")
        print("%s throughput over threads (%s cores): %s  %s" % (topic, "%g" % cores if cores else "?", steps, verdict))
    return missed


if __name__ == "__main__":
    sys.exit(main())
