#!/usr/bin/env python3
"""Compares the J = 0 levels of a wexla-3d run with a reference CSV of
levels (every level up to 10000 cm-1 above the lowest, converged).

Usage: compare_reference.py PROGRAM ISOTOPOLOGUE REFERENCE.csv [wexla-3d options ...]

Runs PROGRAM --isotopologue ISOTOPOLOGUE --csv [options], then for every
reference level below TOP (10000 cm-1 above the lowest; the reference's own
range) checks: the run has a level within 0.02 cm-1 of it in order, none
extra, the same symmetry; and compares the labels with the reference's
spreads of |psi|^2 (each spread about 2 v + 1 for v quanta along R1, R2, the
angle): for a molecule without exchange symmetry v1 (R1), v3 (R2) and v2;
for a symmetric one the polyad v1 + v3 (from the sum of the R1 and R2
spreads) and v2. Prints the fundamentals and the figures; exit status 1 when
a level is missing, extra, off by more than 0.02 cm-1 or of another symmetry.
A tool, not a test.
"""
import csv
import io
import subprocess
import sys
import time

TOP = 10000.0
TOLERANCE = 0.02


def read_reference(path):
    with open(path) as f:
        lines = [line for line in f if not line.startswith("#")]
    return list(csv.DictReader(io.StringIO("".join(lines))))


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    program, name, reference = sys.argv[1:4]
    extra = sys.argv[4:]
    start = time.time()
    run = subprocess.run([program, "--isotopologue", name, "--csv", *extra], capture_output=True, text=True)
    seconds = time.time() - start
    if run.returncode != 0:
        sys.stderr.write(run.stderr)
        sys.exit(f"compare_reference.py: {program} ended with status {run.returncode}")
    ours = [r for r in csv.DictReader(io.StringIO(run.stdout)) if float(r["above_lowest_cm1"]) < TOP]
    ref = [r for r in read_reference(reference) if float(r["above_lowest_cm1"]) < TOP]
    bad = 0
    if len(ours) != len(ref):
        print(f"  {len(ours)} levels below {TOP:g} cm-1 here, {len(ref)} in the reference")
        bad = 1
    worst, worst_level, sym_bad, label_bad, uncertain = 0.0, 0, 0, [], 0
    symmetric = ref[0]["symmetry"] != "A'"
    for i, (a, b) in enumerate(zip(ours, ref)):
        d = abs(float(a["energy_cm1"]) - float(b["energy_cm1"]))
        if d > worst:
            worst, worst_level = d, i + 1
        if a["symmetry"] != b["symmetry"]:
            sym_bad += 1
            print(f"  level {i + 1}: symmetry {a['symmetry']} here, {b['symmetry']} in the reference")
        s1, s2, sx = (float(b[k]) for k in ("spread_R1", "spread_R2", "spread_angle"))
        v1, v2, v3 = (int(a[k]) for k in ("v1", "v2", "v3"))
        uncertain += a["uncertain"] == "yes"
        q2 = round((sx - 1) / 2)
        if symmetric:
            n = round((s1 - 1) / 2 + (s2 - 1) / 2)
            agree = (v1 + v3 == n) and v2 == q2
        else:
            agree = (v1, v2, v3) == (round((s1 - 1) / 2), q2, round((s2 - 1) / 2))
        if not agree:
            label_bad.append(f"{i + 1} ({v1} {v2} {v3}{' ?' if a['uncertain'] == 'yes' else ''}; spreads "
                             f"{s1:.2f} {sx:.2f} {s2:.2f})")
    if worst > TOLERANCE or sym_bad:
        bad = 1
    print(f"{name}: {len(ours)} levels below {TOP:g} cm-1 above the lowest ({len(ref)} in the reference), "
          f"largest difference {worst:.4f} cm-1 (level {worst_level}), {sym_bad} of another symmetry; "
          f"run {seconds:.2f} s")
    print(f"  labels: {uncertain} marked uncertain; {len(label_bad)} differ from the rounded spreads"
          + (": " + ", ".join(label_bad) if label_bad else ""))
    fundamentals = [(r, (int(r["v1"]), int(r["v2"]), int(r["v3"]))) for r in ours]
    for want in ((0, 1, 0), (1, 0, 0), (0, 0, 1)):
        for r, q in fundamentals:
            if q == want:
                print(f"  {want[0]} {want[1]} {want[2]}: {float(r['above_lowest_cm1']):.3f} cm-1")
                break
    sys.exit(bad)


if __name__ == "__main__":
    main()
