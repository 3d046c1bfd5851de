#!/usr/bin/env python3
"""Prints the benchmark report from the JSON that tavin_bench wrote.

Every time figure is a ratio of two medians measured in the same run; the absolute times are
shown only to read the ratios by. An accessor's two sides are timed in alternating batches
within one benchmark (the median batch of each side, then the median over the repetitions);
the scaling figures use the median CPU time over the repetitions, which leaves out the time the
process waits for a core on a shared machine.

usage: report.py BENCH_JSON REPO_ROOT [ARCH=WINDOWS_JSON ...]

Each ARCH=WINDOWS_JSON is the accessor benchmarks of the Windows build of that architecture,
run under Wine on tavinsim.dll: one row each, the same ratio over the same 34 pairs.
"""
import json
import os
import struct
import sys


def read_runs(path):
    with open(path) as f:
        return json.load(f)["benchmarks"]


def accessor_medians(runs):
    """Accessor name -> its median run, and the benchmarks that did not run."""
    medians, errors = {}, []
    for run in runs:
        if run.get("error_occurred"):
            errors.append(f"{run['name']}: {run.get('error_message', '')}")
        elif run.get("run_type") == "aggregate" and run.get("aggregate_name") == "median":
            name = base_name(run["run_name"])
            if name.startswith("Accessor/"):
                medians[name[len("Accessor/"):]] = run
    return medians, errors


def windows_rows(builds):
    """One row per Windows build: the ratio over the accessor pairs under Wine."""
    out = ["### Accessors in the Windows build under Wine: export / bare platform calls", "",
           "| build | accessors | median ratio | largest ratio |", "|---|---:|---:|---:|"]
    errors = []
    for build in builds:
        arch, path = build.split("=", 1)
        medians, failed = accessor_medians(read_runs(path))
        errors.extend(f"{arch}: {e}" for e in failed)
        ratios = sorted((r["export_ns"] / r["bare_ns"], name) for name, r in medians.items())
        if not ratios:
            out.append(f"| {arch} | 0 | | |")
            continue
        middle = len(ratios) // 2
        median = (ratios[middle][0] if len(ratios) % 2 else
                  (ratios[middle - 1][0] + ratios[middle][0]) / 2)
        worst, worst_name = ratios[-1]
        out.append(f"| {arch}, tavinsim.dll behind the COM runtime | {len(ratios)} | "
                   f"{median:.3f} | {worst:.3f} ({worst_name}) |")
    out.append("")
    return out, errors


def main():
    path, root, windows = sys.argv[1], sys.argv[2], sys.argv[3:]
    runs = read_runs(path)

    medians = {}
    single = {}
    errors = []
    for run in runs:
        if run.get("error_occurred"):
            errors.append(f"{run['name']}: {run.get('error_message', '')}")
            continue
        if run.get("run_type") == "aggregate":
            if run.get("aggregate_name") == "median":
                medians[base_name(run["run_name"])] = run
        else:
            single[base_name(run["name"])] = run

    ok = True
    out = []
    # Accessors against the bare platform work.
    out.append("### Accessors: export / bare platform calls (target <= 1.05)")
    out.append("")
    out.append("| accessor | family | export ns | bare ns | export / bare | allocations per call |")
    out.append("|---|---|---:|---:|---:|---:|")
    accessors = [(base_name(n)[len("Accessor/"):], r) for n, r in medians.items()
                 if n.startswith("Accessor/")]
    worst = 0.0
    # In the order of the accessor table, which each benchmark reports as its "order".
    for name, r in sorted(accessors, key=lambda a: a[1].get("order", 99)):
        ratio = r["export_ns"] / r["bare_ns"]
        worst = max(worst, ratio)
        alloc = single.get(f"Alloc/{name}", {}).get("allocs_per_call")
        alloc_text = "missing" if alloc is None else f"{alloc:g}"
        if alloc is None or alloc != 0:
            ok = False
        out.append(f"| {name} | {r.get('label', '')} | {r['export_ns']:.2f} | "
                   f"{r['bare_ns']:.2f} | {ratio:.3f} | {alloc_text} |")
    names = [a[0] for a in accessors]
    check = single.get("Alloc/counter-self-check", {}).get("allocs_per_call")
    out.append("")
    out.append(f"Accessors measured: {len(names)}; largest ratio {worst:.3f}. Allocation counter "
               f"self-check (one malloc and one new counted): "
               f"{'ok' if check == 1 else 'FAILED'}.")
    if check != 1:
        ok = False
    out.append("")

    if windows:
        rows, failed = windows_rows(windows)
        out.extend(rows)
        errors.extend(failed)

    # Opening and restoring close on generated topologies.
    out.append("### OpenSoundCard + restoring CloseSoundCard on generated topologies")
    out.append("")
    out.append("| parts N | time (median CPU) | per part | platform calls per part | "
               "ns per platform call | t(N) / t(N/10) |")
    out.append("|---:|---:|---:|---:|---:|---:|")
    previous = None
    for n in (100, 1000, 10000):
        r = medians.get(f"OpenClose/{n}")
        if r is None:
            out.append(f"| {n} | missing | | | | |")
            continue
        us = to_us(r)
        calls = r["calls_per_part"]
        growth = "" if previous is None else f"{us / previous:.1f}"
        out.append(f"| {n} | {us:.1f} us | {us * 1000 / n:.0f} ns | {calls:.2f} | "
                   f"{us * 1000 / (calls * n):.1f} | {growth} |")
        previous = us
    out.append("")

    # Device listing.
    out.append("### Device listing: count + every index, M playback endpoints")
    out.append("")
    out.append("| endpoints M | time (median CPU) | per endpoint | platform calls per endpoint | "
               "t(M) / t(M/10) |")
    out.append("|---:|---:|---:|---:|---:|")
    previous = None
    for m in (10, 100, 1000):
        r = medians.get(f"Listing/{m}")
        if r is None:
            out.append(f"| {m} | missing | | | |")
            continue
        us = to_us(r)
        growth = "" if previous is None else f"{us / previous:.1f}"
        out.append(f"| {m} | {us:.1f} us | {us * 1000 / m:.0f} ns | "
                   f"{r['calls_per_endpoint']:.2f} | {growth} |")
        previous = us
    out.append("")

    # The DLLs: the newest TavinSound.dll of each architecture under build/.
    newest = {}
    for dirpath, _, files in os.walk(os.path.join(root, "build")):
        if "TavinSound.dll" in files:
            dll = os.path.join(dirpath, "TavinSound.dll")
            arch = dll_architecture(dll)
            if arch not in newest or os.path.getmtime(dll) > os.path.getmtime(newest[arch]):
                newest[arch] = dll
    for arch in ("x86", "x64"):
        dll = newest.get(arch)
        if dll is None:
            out.append(f"TavinSound.dll ({arch}): not built")
            continue
        size = os.path.getsize(dll)
        out.append(f"TavinSound.dll ({arch}): {size / 1024:.1f} KB "
                   f"({os.path.relpath(dll, root)}; target <= 150 KB)")

    if errors:
        ok = False
        out.append("")
        out.append("Benchmarks that did not run:")
        out.extend(f"- {e}" for e in errors)

    print("\n".join(out))
    return 0 if ok else 1


def dll_architecture(path):
    """x86 or x64 from the PE header's machine field, else "other"."""
    with open(path, "rb") as f:
        data = f.read(4096)
    try:
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        machine = struct.unpack_from("<H", data, pe + 4)[0]
    except struct.error:
        return "other"
    return {0x14C: "x86", 0x8664: "x64"}.get(machine, "other")


def base_name(name):
    """The benchmark's name without the run options Google Benchmark appends."""
    parts = [p for p in name.split("/")
             if not p.startswith(("iterations:", "repeats:", "min_time:", "real_time"))]
    return "/".join(parts)


def to_us(run):
    factor = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[run["time_unit"]]
    return run["cpu_time"] * factor


if __name__ == "__main__":
    sys.exit(main())
