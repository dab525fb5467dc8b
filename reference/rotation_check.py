#!/usr/bin/python3
"""The levels of `wexla-3d --J ... --csv` against a reference CSV of the same
columns (levels/h2o_rovib_J0-3_all.csv, every level; or
h2o_rovib_J0-3.csv, the ground state and the fundamentals only). Each
reference level is matched with the program's level of the same J, parity,
parent v1 v2 v3 and Ka Kc; prints the largest differences of the energy and of
the energy above the J = 0 ground, every reference level without its match or
with another symmetry or spin, and with --complete every program level the
reference lacks (a spurious level when the reference holds every level).

  rotation_check.py PROGRAM.csv REFERENCE.csv [--tolerance 0.02] [--complete]
Exit status 1 on any fault or a difference above the tolerance (cm-1)."""
import csv
import sys


def read(path):
    with open(path) as f:
        return list(csv.DictReader(line for line in f if not line.startswith("#")))


def key(r):
    return tuple(r[x] for x in ["J", "parity", "v1", "v2", "v3", "Ka", "Kc"])


def main():
    args = sys.argv[1:]
    tol = 0.02
    complete = "--complete" in args
    if complete:
        args.remove("--complete")
    if "--tolerance" in args:
        i = args.index("--tolerance")
        tol = float(args[i + 1])
        del args[i:i + 2]
    got, ref = read(args[0]), read(args[1])
    by_key = {}
    for r in got:
        by_key.setdefault(key(r), []).append(r)
    faults = 0
    for k, v in by_key.items():
        if len(v) > 1:
            print(f"label J = {k[0]} parity {k[1]} {' '.join(k[2:5])} {k[5]}_{k[6]} given to {len(v)} levels")
            faults += 1
    worst_e = worst_a = 0.0
    matched = set()
    for b in ref:
        a = by_key.get(key(b), [None])[0]
        if a is None:
            print(f"missing: J = {b['J']} parity {b['parity']} {b['v1']} {b['v2']} {b['v3']} {b['Ka']}_{b['Kc']}"
                  f" at {b['above_ground_cm1']} cm-1")
            faults += 1
            continue
        matched.add(id(a))
        de = float(a["energy_cm1"]) - float(b["energy_cm1"])
        da = float(a["above_ground_cm1"]) - float(b["above_ground_cm1"])
        worst_e, worst_a = max(worst_e, abs(de)), max(worst_a, abs(da))
        if a["symmetry"] != b["symmetry"] or a["spin"] != b["spin"] or abs(de) > tol or abs(da) > tol:
            print(f"J = {b['J']} parity {b['parity']} {b['v1']} {b['v2']} {b['v3']} {b['Ka']}_{b['Kc']}:"
                  f" {a['symmetry']} {a['spin']} vs {b['symmetry']} {b['spin']}, energy {de:+.6f},"
                  f" above ground {da:+.6f} cm-1")
            faults += 1
    extra = [a for a in got if id(a) not in matched]
    if complete:
        for a in extra:
            print(f"not in the reference: J = {a['J']} parity {a['parity']} {a['v1']} {a['v2']} {a['v3']}"
                  f" {a['Ka']}_{a['Kc']} at {a['above_ground_cm1']} cm-1")
        faults += len(extra)
    print(f"{len(ref)} reference levels, {len(got)} levels of the run ({len(extra)} not in the reference);"
          f" largest difference {worst_e:.6f} cm-1 (energy), {worst_a:.6f} cm-1 (above the J = 0 ground);"
          f" {faults} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
