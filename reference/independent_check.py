#!/usr/bin/python3
"""Independent reference for the J = 0 levels of wexla-3d, and a comparison with its CSV.

The Hamiltonian is built here from scratch, sharing no code with the C++ program: a plain sine
DVR in R1 and R2 (the same for both), Gauss-Legendre points in x = cos of the Radau angle, the
water surface and the Radau-to-bond transform written again in numpy from the formulas of the
system's potential library (same constants), the potential capped at a ceiling.

  H = T_R x 1 x 1 + 1 x T_R x 1 + diag(g_i + g_j) (1 x 1 x T_x) + diag V(i, j, k)
  sine DVR on (a, b):  R_i = a + i (b - a)/(n + 1), i = 1..n,
                       T = S diag(k^2 pi^2 / (2 m_H (b - a)^2)) S, S_ik = sqrt(2/(n+1)) sin(i k pi/(n+1))
  Legendre:            T_x = U^T diag(l(l+1)) U, U[l, k] = sqrt(w_k) sqrt((2l+1)/2) P_l(x_k)
  g_i = 1/(2 m_H R_i^2),  V = min(pots(radtobond(R_i, R_j, x_k)), ceiling), computed on i >= j
  and mirrored so that H commutes with the exchange R1 <-> R2 exactly.

The exchange splits H into the A1 block (|iik>, (|ijk> + |jik>)/sqrt2, i > j) and the B2 block
((|ijk> - |jik>)/sqrt2, i > j). Each block is diagonalised with scipy's eigsh on a matrix-free
action (one radial contraction, used twice through the exchange, one angular contraction, the
diagonal), asking for more eigenvalues until the highest one found lies above the limit.

Usage (/usr/bin/python3 with Debian's numpy and scipy):
  independent_check.py --selftest
      rebuild the 12 x 12 x 12 grid of rovib/tests/data/radau_sine_12x12x12.txt (--fixture), match
      all 1728 of its eigenvalues by a dense diagonalisation (both ceilings, < 1e-10 hartree), the
      union of the A1 and B2 blocks (dense) with the same spectrum and labels, and the lowest levels
      of the blocks by eigsh, the path of the large grids. About 10 s.
  independent_check.py [--n N --a A --b B --nx NX --ceiling C] [--limit CM1] [--save ref.csv]
      the levels on one grid (default: the reference grid, 40 sine points in (0.95, 3.95) bohr,
      40 angular points, ceiling 1 hartree; about 30 s, the two blocks in two processes).
  independent_check.py --converge [--save ref.csv]
      the levels on the reference grid and on grids each enlarged in turn (more radial points at
      the same range, a wider range at either end at the same spacing, more angular points, the
      ceiling doubled), and on smaller ones for scale; prints the largest change of any level
      below the limit. The reference counts as converged when every enlargement moves every level
      by less than 0.005 cm-1 and keeps the number of levels. About 1 minute on 12 processes.
  independent_check.py --load ref.csv --compare levels.csv
  independent_check.py --compare levels.csv          (computes the reference first)
  independent_check.py --run-wexla build/wexla-3d/wexla-3d [--converge] [--save ref.csv]
      compare with the CSV of `wexla-3d --csv` (header number,energy_cm1,above_lowest_cm1,
      symmetry,v1,v2,v3,...; --run-wexla runs the program in a temporary folder first, with
      --limit when it is not the default): every reference level below the limit found, none
      extra, the largest difference of the energies above the lowest and of the absolute ones,
      symmetry labels identical (a level found in the other block is named as a wrong label), v3
      odd exactly on B2 levels. A level within --edge cm-1 (default 0.05) of the limit may be
      present on one side only. Exit status 1 on a mismatch (a missing or extra level, a label, a
      difference above --tolerance, default 0.02 cm-1), 0 when everything agrees.
  --jobs N   processes, one per block and grid (default: the cores, at most 12); numpy's BLAS
             as installed (Debian's reference BLAS runs on one thread per process).

Levels are matched within each block in ascending order; two energies pair when they lie within
max(10 tolerance, 0.5) cm-1 of each other. The CSV written by --save has a comment line with the
grid, then the header energy_hartree,energy_cm1,above_lowest_cm1,symmetry; --load reads it back.
"""

import argparse
import concurrent.futures
import math
import os
import subprocess
import sys
import tempfile
import time

import numpy as np
import scipy.linalg
import scipy.sparse.linalg as spla

# Masses (unified atomic mass units and their conversion to electron masses) and the hartree in
# cm-1, as in the constants record of the system.
AMH = 1.00782503207
AMO = 15.99491461956
ELECTRON_MASSES_PER_AMU = 1822.887427
AUTOCM = 219474.64
M_H = AMH * ELECTRON_MASSES_PER_AMU
M_O = AMO * ELECTRON_MASSES_PER_AMU

# ---------------------------------------------------------------------------------------------
# The surface: a polynomial in Morse-type stretch variables and a bend variable (cm-1), plus a
# damped hydrogen-hydrogen repulsion; bond lengths in bohr, angle in radians, result in hartree.
BOHR_TO_ANGSTROM = 0.529177188873291
CM_PER_HARTREE_SURFACE = 219474.625
BOND_EQ = 0.9579206109046936
MORSE_EXP = 2.2260000705718994
BEND_SHIFT = 0.2503740383823295
C0 = [0.0, 0.0, 18902.44140625, 1893.9979248046875, 4096.734375, -1959.60107421875,
      4484.15869140625, 4044.553955078125, -4771.4501953125]
C1 = [0.0, -6152.4013671875, -2902.13916015625, -5732.6845703125, 953.8876342773438]
C11 = [-1031.9305419921875, 6023.83447265625]
C2 = [42909.890625, -2767.19189453125, -3394.2470703125]
C21 = [-1146.4910888671875, 9884.4169921875, 3040.34033203125]
C3 = [0.0, 124.23529052734375, -1282.506591796875]
C31 = [-422.033935546875, -7238.099609375]
C4 = 2040.9674072265625
C5 = -4969.24560546875
C6 = 8108.49658203125
C7 = 90.0
MIX_MAIN = 0.9714045127232869
MIX_CROSS = 0.028595487276713127
MIX_PRODUCT = 0.05555557076824093
SQRT2_SURFACE = 1.4142135381698608
SWITCH_PLUS = 0.05000000074505806
SWITCH_MINUS = 0.10000000149011612
HH_SHIFT = 1.1900000131130213


def pots(r1, r2, theta):
    """Surface energy (hartree) at bond lengths r1, r2 (bohr) and bond angle theta (arrays)."""
    y1 = 1.0 - np.exp(-MORSE_EXP * (BOHR_TO_ANGSTROM * r1 - BOND_EQ))
    y2 = 1.0 - np.exp(-MORSE_EXP * (BOHR_TO_ANGSTROM * r2 - BOND_EQ))
    ct = np.cos(theta)
    x = ct + BEND_SHIFT
    xp = [np.ones_like(x)]
    for _ in range(8):
        xp.append(xp[-1] * x)
    p0 = np.zeros_like(x)
    for k in range(2, 9):
        p0 = p0 + C0[k] * xp[k]
    p1 = np.zeros_like(x)
    for k in range(1, 5):
        p1 = p1 + C1[k] * xp[k]
    p11 = C11[0] + C11[1] * x
    p2 = C2[0] + C2[1] * x + C2[2] * xp[2]
    p21 = C21[0] + C21[1] * x + C21[2] * xp[2]
    p3 = C3[1] * x + C3[2] * xp[2]
    p31 = C31[0] + C31[1] * x
    y1_2, y2_2 = y1 * y1, y2 * y2
    y1_3, y2_3 = y1_2 * y1, y2_2 * y2
    y1_4, y2_4 = y1_3 * y1, y2_3 * y2
    y1_5, y2_5 = y1_4 * y1, y2_4 * y2
    y1_6, y2_6 = y1_5 * y1, y2_5 * y2
    y1_7, y2_7 = y1_6 * y1, y2_6 * y2
    vpoly = (p0 + p1 * (y1 + y2) + p11 * (y1 * y2) + p2 * (y1_2 + y2_2)
             + p21 * (y1_2 * y2 + y1 * y2_2) + p3 * (y1_3 + y2_3)
             + p31 * (y1_3 * y2 + y1 * y2_3) + C4 * (y1_4 + y2_4) + C5 * (y1_5 + y2_5)
             + C6 * (y1_6 + y2_6) + C7 * (y1_7 + y2_7))
    a1, b1 = MIX_MAIN * r1, MIX_CROSS * r2
    rr1 = BOHR_TO_ANGSTROM * np.sqrt(a1 * a1 + b1 * b1 + MIX_PRODUCT * r1 * r2 * ct)
    a2, b2 = MIX_MAIN * r2, MIX_CROSS * r1
    rr2 = BOHR_TO_ANGSTROM * np.sqrt(a2 * a2 + b2 * b2 + MIX_PRODUCT * r2 * r1 * ct)
    splus = (rr1 + rr2) / SQRT2_SURFACE
    sminus = (rr1 - rr2) / SQRT2_SURFACE
    s = (1.0 - np.tanh(SWITCH_PLUS * (splus * splus))) * (1.0 - np.tanh(SWITCH_MINUS * (sminus * sminus)))
    rhh = np.sqrt(r1 * r1 + r2 * r2 - 2.0 * r1 * r2 * ct)
    d = (rhh - HH_SHIFT) * BOHR_TO_ANGSTROM
    vhh = 50.0 * np.exp(-22.0 * s * d) + 10.0 * np.exp(-13.5 * s * d)
    return (vpoly + vhh) / CM_PER_HARTREE_SURFACE


def radtobond(R1, R2, cR):
    """Bond lengths and bond-angle cosine from Radau distances and the Radau-angle cosine.

    The bond vectors are A u1 + B u2 and (A - 1) u1 + (1 + B) u2 of the Radau vectors u1, u2,
    with f = 1/alpha, alpha = sqrt(m_O/(2 m_H + m_O)), A = 1 + m_H (f-1)/(2 m_H), B = (f-1) m_H/(2 m_H).
    """
    f = 1.0 / math.sqrt(M_O / (M_H + M_O + M_H))
    a = 1.0 + M_H * (f - 1.0) / (M_H + M_H)
    b = (f - 1.0) * M_H / (M_H + M_H)
    am = a - 1.0
    bp = 1.0 + b
    x1sq = R1 * R1
    x2sq = R2 * R2
    y1 = np.sqrt(a * a * x1sq + b * b * x2sq + 2.0 * a * b * R1 * R2 * cR)
    y2 = np.sqrt(am * am * x1sq + bp * bp * x2sq + 2.0 * am * bp * R1 * R2 * cR)
    cy = (a * am * x1sq + b * bp * x2sq + (b * am + a * bp) * R1 * R2 * cR) / (y1 * y2)
    return y1, y2, cy


# ---------------------------------------------------------------------------------------------
# The grid.

def sine_dvr(n, a, b):
    """Points and kinetic matrix -1/(2 m_H) d^2/dR^2 of the sine DVR with n points inside (a, b)."""
    i = np.arange(1, n + 1)
    r = a + i * (b - a) / (n + 1)
    s = math.sqrt(2.0 / (n + 1)) * np.sin(np.outer(i, i) * math.pi / (n + 1))
    ek = i.astype(float) ** 2 * math.pi ** 2 / (2.0 * M_H * (b - a) ** 2)
    t = s @ (ek[:, None] * s)
    return r, 0.5 * (t + t.T)


def legendre_grid(nx):
    """Gauss-Legendre points (ascending) and the m = 0 angular kinetic matrix (eigenvalues l(l+1))."""
    x, w = np.polynomial.legendre.leggauss(nx)
    p = np.zeros((nx, nx))
    p[0] = 1.0
    if nx > 1:
        p[1] = x
    for l in range(1, nx - 1):
        p[l + 1] = ((2 * l + 1) * x * p[l] - l * p[l - 1]) / (l + 1)
    l = np.arange(nx)
    u = np.sqrt(w)[None, :] * np.sqrt((2 * l + 1) / 2.0)[:, None] * p
    t = u.T @ ((l * (l + 1.0))[:, None] * u)
    return x, 0.5 * (t + t.T)


def describe(p):
    """One line naming a grid given by its parameters n, a, b, nx, ceiling."""
    return (f"n_R={p['n']} R in ({p['a']:g}, {p['b']:g}) bohr (spacing {(p['b'] - p['a']) / (p['n'] + 1):.5f}), "
            f"n_x={p['nx']}, ceiling {p['ceiling']:g} hartree")


class Grid:
    """The product grid R1 x R2 x x with its kinetic matrices and the capped potential."""

    def __init__(self, n, a, b, nx, ceiling):
        self.n, self.a, self.b, self.nx, self.ceiling = n, a, b, nx, ceiling
        self.r, self.t_r = sine_dvr(n, a, b)
        self.x, self.t_x = legendre_grid(nx)
        self.g = 1.0 / (2.0 * M_H * self.r ** 2)
        R1 = self.r[:, None, None] * np.ones((1, n, nx))
        R2 = self.r[None, :, None] * np.ones((n, 1, nx))
        X = self.x[None, None, :] * np.ones((n, n, 1))
        r1, r2, cb = radtobond(R1, R2, X)
        v = pots(r1, r2, np.arccos(cb))
        v = np.where(v > ceiling, ceiling, v)
        # Lower triangle i >= j mirrored to the upper one: an exactly symmetric potential.
        il, jl = np.tril_indices(n)
        v[jl, il, :] = v[il, jl, :]
        self.v = v
        self.gsum = self.g[:, None] + self.g[None, :]

    def describe(self):
        return describe(dict(n=self.n, a=self.a, b=self.b, nx=self.nx, ceiling=self.ceiling))

    def dense(self):
        """The full-grid Hamiltonian as a dense matrix (small grids only), index (i*n + j)*nx + k."""
        n, nx = self.n, self.nx
        e_r, e_x = np.eye(n), np.eye(nx)
        h = np.kron(np.kron(self.t_r, e_r), e_x) + np.kron(np.kron(e_r, self.t_r), e_x)
        h += np.kron(np.diag(self.gsum.ravel()), self.t_x)
        h += np.diag(self.v.ravel())
        return h


class BlockAction:
    """The Hamiltonian on one exchange block, as a matrix-free action on block vectors."""

    def __init__(self, grid, block):
        self.grid = grid
        self.sign = 1.0 if block == "A1" else -1.0
        n, nx = grid.n, grid.nx
        if block == "A1":
            i, j = np.tril_indices(n)
        else:
            i, j = np.tril_indices(n, -1)
        self.i, self.j = i, j
        # Full-grid value of a unit block coefficient: 1 on the diagonal, 1/sqrt2 off it.
        self.c = np.where(i == j, 1.0, 1.0 / math.sqrt(2.0))[:, None]
        self.gsum = grid.gsum[i, j][:, None]
        self.v = grid.v[i, j, :]
        self.dim = len(i) * nx
        self.matvecs = 0

    def unpack(self, b):
        g = self.grid
        half = b.reshape(len(self.i), g.nx) * self.c
        full = np.zeros((g.n, g.n, g.nx))
        full[self.i, self.j] = half
        full[self.j, self.i] = self.sign * half
        return half, full

    def __call__(self, b):
        self.matvecs += 1
        g = self.grid
        half, full = self.unpack(np.asarray(b).ravel())
        # Radial kinetic energy on R1; on R2 it is the exchanged image of the same product.
        a = (g.t_r @ full.reshape(g.n, -1)).reshape(g.n, g.n, g.nx)
        y = a[self.i, self.j] + self.sign * a[self.j, self.i]
        y += self.gsum * (half @ g.t_x)
        y += self.v * half
        return (y / self.c).ravel()

    def operator(self):
        return spla.LinearOperator((self.dim, self.dim), matvec=self, dtype=float)


def block_levels(action, limit_abs, k0=40, tol=1e-12, seed=1):
    """Every eigenvalue of the block below limit_abs (hartree), ascending."""
    rng = np.random.default_rng(seed)
    v0 = rng.standard_normal(action.dim)
    k = min(k0, action.dim - 2)
    while True:
        ncv = min(action.dim - 1, max(2 * k + 1, k + 80))
        w = spla.eigsh(action.operator(), k=k, which="SA", ncv=ncv, tol=tol, v0=v0,
                       return_eigenvectors=False)
        w = np.sort(w)
        if w[-1] > limit_abs or k >= action.dim - 2:
            return w[w <= limit_abs]
        k = min(action.dim - 2, int(k * 1.5) + 10)


def ground_level(grid):
    """The lowest level (hartree): the lowest of the A1 block."""
    a1 = BlockAction(grid, "A1")
    return spla.eigsh(a1.operator(), k=1, which="SA", tol=1e-12, ncv=40,
                      v0=np.random.default_rng(2).standard_normal(a1.dim), return_eigenvectors=False)[0]


def block_job(params, block, limit_cm1):
    """One block of one grid (a separate process): its levels and the cost."""
    t0 = time.time()
    grid = Grid(**params)
    limit_abs = ground_level(grid) + limit_cm1 / AUTOCM
    act = BlockAction(grid, block)
    w = block_levels(act, limit_abs)
    return [(float(e), block) for e in w], act.dim, act.matvecs, time.time() - t0


def levels_on_grids(param_list, limit_cm1, jobs):
    """Levels of both blocks below limit_cm1 above the lowest on each grid, blocks in parallel."""
    tasks = [(k, p, block) for k, p in enumerate(param_list) for block in ("A1", "B2")]
    out = [[] for _ in param_list]
    if jobs <= 1:
        results = [block_job(p, block, limit_cm1) for _, p, block in tasks]
    else:
        with concurrent.futures.ProcessPoolExecutor(max_workers=jobs) as pool:
            results = list(pool.map(block_job, [t[1] for t in tasks], [t[2] for t in tasks],
                                    [limit_cm1] * len(tasks)))
    for (k, p, block), (lev, dim, mv, dt) in zip(tasks, results):
        out[k] += lev
        print(f"#   {describe(p)}: {block} dimension {dim}, {len(lev)} levels, "
              f"{mv} actions, {dt:.1f} s", file=sys.stderr, flush=True)
    for lev in out:
        lev.sort()
    return out


def levels_on_grid(grid, limit_cm1):
    """Levels of both blocks below limit_cm1 above the lowest: list of (energy_hartree, symmetry)."""
    limit_abs = ground_level(grid) + limit_cm1 / AUTOCM
    out = []
    for block in ("A1", "B2"):
        out += [(e, block) for e in block_levels(BlockAction(grid, block), limit_abs)]
    out.sort()
    return out


# ---------------------------------------------------------------------------------------------
# Self-test on the fixture.

def read_fixture(path):
    grid = {}
    caps, rows = [], []
    for line in open(path):
        if line.startswith("#"):
            s = line[1:].strip()
            if s.startswith("cap ") and ":" in s:
                caps.append(float(s.split()[1].rstrip(":")))
            if s.startswith("R points:"):
                grid["r"] = np.array([float(t) for t in s.split(":")[1].split()])
            if s.startswith("x points:"):
                grid["x"] = np.array([float(t) for t in s.split(":")[1].split()])
            if "a=" in s and "b=" in s and "n=" in s:
                for tok in s.replace(",", " ").split():
                    if tok.startswith("a="):
                        grid["a"] = float(tok[2:])
                    if tok.startswith("b="):
                        grid["b"] = float(tok[2:])
                    if tok.startswith("n="):
                        grid["n"] = int(tok[2:])
            continue
        # Per level: index, then energy and symmetry for each ceiling, in
        # hartree (the copy in rovib/tests/data), or in hartree and cm-1.
        t = line.split()
        if len(t) == 5:
            rows.append((float(t[1]), t[2], float(t[3]), t[4]))
        elif len(t) == 7:
            rows.append((float(t[1]), t[3], float(t[4]), t[6]))
        elif t:
            sys.exit(f"{path}: a level line of {len(t)} fields, expected 5 or 7: {line.strip()}")
    return grid, caps, rows


def selftest(path):
    fx, caps, rows = read_fixture(path)
    n, a, b = fx["n"], fx["a"], fx["b"]
    ok = True
    for c, cap in enumerate(caps):
        g = Grid(n, a, b, len(fx["x"]), cap)
        dr, dx = np.max(np.abs(g.r - fx["r"])), np.max(np.abs(g.x - fx["x"]))
        t0 = time.time()
        w = scipy.linalg.eigvalsh(g.dense())
        want = np.array([r[2 * c] for r in rows])
        sym = [r[2 * c + 1] for r in rows]
        dev = np.max(np.abs(w - want))
        # The blocks: every eigenvalue of each, labelled, against the dense spectrum.
        wb, lab = [], []
        for block in ("A1", "B2"):
            act = BlockAction(g, block)
            m = np.column_stack([act(e) for e in np.eye(act.dim)])
            e = np.linalg.eigvalsh(0.5 * (m + m.T))
            wb += list(e)
            lab += [block] * len(e)
        order = np.argsort(wb)
        wb, lab = np.array(wb)[order], [lab[i] for i in order]
        dev_b = np.max(np.abs(wb - want))
        sym_ok = lab == sym
        print(f"cap {cap:.17g}: points {dr:.1e}/{dx:.1e} bohr/cos from the fixture's, dense: "
              f"{len(w)} eigenvalues within {dev:.2e} hartree ({time.time() - t0:.1f} s); "
              f"A1 u B2 blocks within {dev_b:.2e}, labels {'identical' if sym_ok else 'DIFFERENT'}")
        ok = ok and dev < 1e-10 and dev_b < 1e-10 and sym_ok and dr < 1e-14 and dx < 1e-14
        # eigsh on the blocks for the lowest levels, the path used on the large grids.
        lev = levels_on_grid(g, 12000.0)
        low = np.array([e for e, _ in lev])
        dev_s = np.max(np.abs(low - want[:len(low)]))
        lab_ok = [s for _, s in lev] == sym[:len(low)]
        n_dense = int(np.sum(want <= want[0] + 12000.0 / AUTOCM))
        print(f"  eigsh on the blocks, {len(low)} levels up to 12000 cm-1 above the lowest "
              f"(dense: {n_dense}): within {dev_s:.2e} hartree, labels {'identical' if lab_ok else 'DIFFERENT'}")
        ok = ok and dev_s < 1e-10 and lab_ok and n_dense == len(low)
    print("selftest", "passed" if ok else "FAILED")
    return ok


# ---------------------------------------------------------------------------------------------
# Reference files and comparison.

def save_levels(path, levels, grid_text, limit):
    e0 = levels[0][0]
    with open(path, "w") as f:
        f.write(f"# {grid_text}; limit {limit:g} cm-1 above the lowest\n")
        f.write("energy_hartree,energy_cm1,above_lowest_cm1,symmetry\n")
        for e, s in levels:
            f.write(f"{e:.17g},{e * AUTOCM:.6f},{(e - e0) * AUTOCM:.6f},{s}\n")


def load_levels(path):
    levels, note = [], ""
    for line in open(path):
        line = line.strip()
        if line.startswith("#"):
            note = line[1:].strip()
            continue
        if not line or line.startswith("energy_hartree"):
            continue
        t = line.split(",")
        levels.append((float(t[0]), t[3]))
    return levels, note


def read_program_csv(path):
    lines = [l.strip() for l in open(path) if l.strip()]
    head = lines[0].split(",")
    need = ["number", "energy_cm1", "above_lowest_cm1", "symmetry"]
    for k in need:
        if k not in head:
            sys.exit(f"{path}: header {lines[0]!r} lacks the column {k}")
    col = {k: head.index(k) for k in head}
    out = []
    for num, line in enumerate(lines[1:], start=2):
        t = line.split(",")
        if len(t) != len(head):
            sys.exit(f"{path}: line {num} has {len(t)} fields, expected {len(head)}")
        row = {k: t[col[k]] for k in head}
        row["energy_cm1"] = float(row["energy_cm1"])
        row["above_lowest_cm1"] = float(row["above_lowest_cm1"])
        out.append(row)
    return out


def match_block(ref_above, prog_rows, window):
    """Pair ascending reference and program energies (cm-1 above the lowest) of one block.

    Returns (pairs, missing, extra): pairs of (reference, program row), unmatched reference
    energies, unmatched program rows. Two energies pair when they lie within `window`.
    """
    pairs, missing, extra = [], [], []
    i = j = 0
    while i < len(ref_above) or j < len(prog_rows):
        re_ = ref_above[i] if i < len(ref_above) else None
        pe = prog_rows[j]["above_lowest_cm1"] if j < len(prog_rows) else None
        if re_ is not None and pe is not None and abs(re_ - pe) <= window:
            pairs.append((re_, prog_rows[j]))
            i += 1
            j += 1
        elif pe is None or (re_ is not None and re_ < pe):
            missing.append(re_)
            i += 1
        else:
            extra.append(prog_rows[j])
            j += 1
    return pairs, missing, extra


def compare(ref, prog, limit, tolerance, edge):
    """Match reference levels and program levels by block and energy; True when they agree."""
    e0 = ref[0][0]
    ok = True
    print(f"# comparison: {len(ref)} reference levels, {len(prog)} program levels, "
          f"limit {limit:g} cm-1, tolerance {tolerance:g} cm-1")
    p0 = min(r["energy_cm1"] for r in prog) if prog else float("nan")
    print(f"# lowest level: reference {e0 * AUTOCM:.6f} cm-1, program {p0:.6f} cm-1, "
          f"difference {p0 - e0 * AUTOCM:+.6f}")
    window = max(10 * tolerance, 0.5)
    lines = []  # (energy above the lowest, text)
    worst_above, worst_abs = 0.0, 0.0
    missing, extra = {}, {}
    for block in ("A1", "B2"):
        rb = [(e - e0) * AUTOCM for e, s in ref if s == block]
        pb = sorted((r for r in prog if r["symmetry"] == block), key=lambda r: r["energy_cm1"])
        pairs, missing[block], extra[block] = match_block(rb, pb, window)
        for re_, row in pairs:
            d = row["above_lowest_cm1"] - re_
            dabs = row["energy_cm1"] - (re_ / AUTOCM + e0) * AUTOCM
            worst_above, worst_abs = max(worst_above, abs(d)), max(worst_abs, abs(dabs))
            flag = ""
            if abs(d) > tolerance:
                flag, ok = "  DIFFERENCE ABOVE TOLERANCE", False
            lines.append((re_, f"{block}  {re_:14.6f}  {row['above_lowest_cm1']:14.6f}  {d:+.6f}  "
                               f"#{row['number']}{flag}"))
    # A reference level missing from one block and found in the other: a wrong label.
    for block, other in (("A1", "B2"), ("B2", "A1")):
        for re_ in list(missing[block]):
            hit = [r for r in extra[other] if abs(r["above_lowest_cm1"] - re_) <= window]
            if hit:
                row = hit[0]
                extra[other].remove(row)
                missing[block].remove(re_)
                ok = False
                lines.append((re_, f"{block}  {re_:14.6f}  {row['above_lowest_cm1']:14.6f}  "
                                   f"SYMMETRY LABEL {other} in the program (#{row['number']})"))
    for block in ("A1", "B2"):
        for re_ in missing[block]:
            near = abs(re_ - limit) <= edge
            ok = ok and near
            lines.append((re_, f"{block}  {re_:14.6f}  {'-':>14}  MISSING in the program"
                               + (" (at the limit: allowed)" if near else "")))
        for row in extra[block]:
            pe = row["above_lowest_cm1"]
            near = abs(pe - limit) <= edge
            ok = ok and near
            lines.append((pe, f"{block}  {'-':>14}  {pe:14.6f}  EXTRA in the program (#{row['number']})"
                              + (" (at the limit: allowed)" if near else "")))
    print("# sym  reference/cm-1   program/cm-1  difference  (above the lowest)")
    for _, text in sorted(lines, key=lambda t: t[0]):
        print(text)
    # The antisymmetric quantum number is odd exactly on B2 levels.
    for r in prog:
        v3 = r.get("v3", "")
        if v3.lstrip("-").isdigit() and (int(v3) % 2 == 1) != (r["symmetry"] == "B2"):
            print(f"label of program level #{r['number']}: v3 = {v3} with symmetry {r['symmetry']}")
            ok = False
    for r in prog:
        if r["symmetry"] not in ("A1", "B2"):
            print(f"symmetry {r['symmetry']!r} of program level #{r['number']} is neither A1 nor B2")
            ok = False
    print(f"# largest difference: {worst_above:.6f} cm-1 above the lowest, {worst_abs:.6f} cm-1 absolute")
    print("# result:", "AGREE" if ok else "MISMATCH")
    return ok


# ---------------------------------------------------------------------------------------------

# The reference grid: every level below 12000 cm-1 above the lowest moves by less than
# 0.005 cm-1 when any of its parameters is enlarged (see --converge).
REF = dict(n=40, a=0.95, b=3.95, nx=40, ceiling=1.0)


def converge(args, limit):
    base = dict(n=args.n, a=args.a, b=args.b, nx=args.nx, ceiling=args.ceiling)
    h = (base["b"] - base["a"]) / (base["n"] + 1)
    variants = [
        ("reference", dict(base)),
        ("more radial points (+8, same range)", dict(base, n=base["n"] + 8)),
        ("range wider inside (-4 spacings)", dict(base, n=base["n"] + 4, a=base["a"] - 4 * h)),
        ("range wider outside (+6 spacings)", dict(base, n=base["n"] + 6, b=base["b"] + 6 * h)),
        ("more angular points (+8)", dict(base, nx=base["nx"] + 8)),
        ("ceiling doubled", dict(base, ceiling=2 * base["ceiling"])),
        # Smaller grids, for scale: they show that the study is sensitive to each parameter.
        ("(scale) fewer radial points (-12)", dict(base, n=base["n"] - 12)),
        ("(scale) range narrower outside (-6)", dict(base, n=base["n"] - 6, b=base["b"] - 6 * h)),
        ("(scale) fewer angular points (-12)", dict(base, nx=base["nx"] - 12)),
        ("(scale) ceiling 0.1 hartree", dict(base, ceiling=0.1)),
    ]
    t0 = time.time()
    all_levels = levels_on_grids([p for _, p in variants], limit, args.jobs)
    ref_levels = all_levels[0]
    results = []
    for (name, p), lev in zip(variants, all_levels):
        worst = 0.0
        for block in ("A1", "B2"):
            a = [e for e, s in ref_levels if s == block]
            b = [e for e, s in lev if s == block]
            m = min(len(a), len(b))
            # Levels near the limit may cross it: compare the common leading ones.
            if m:
                worst = max(worst, float(np.max(np.abs(np.array(b[:m]) - np.array(a[:m])))) * AUTOCM)
        results.append((name, describe(p), len(lev), worst))
    print(f"# convergence study: {len(variants)} grids in {time.time() - t0:.0f} s")
    print("# convergence of the reference grid (largest change of any level below the limit):")
    for name, desc, cnt, worst in results:
        print(f"#   {name:38s} {desc}: {cnt} levels, largest change {worst:.2e} cm-1")
    worst = max(w for name, _, _, w in results if not name.startswith("(scale)"))
    counts = {c for name, _, c, _ in results if not name.startswith("(scale)")}
    verdict = "converged" if worst < 0.005 and len(counts) == 1 else "NOT converged"
    print(f"# reference grid {verdict}: largest change {worst:.2e} cm-1 on enlarging it "
          f"(criterion 0.005), level counts {sorted(counts)}")
    return ref_levels


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    here = os.path.dirname(os.path.abspath(__file__))
    ap.add_argument("--selftest", action="store_true")
    ap.add_argument("--fixture", default=os.path.join(here, "..", "rovib", "tests", "data",
                                                      "radau_sine_12x12x12.txt"))
    ap.add_argument("--n", type=int, default=REF["n"], help="sine points in R1 and in R2")
    ap.add_argument("--a", type=float, default=REF["a"], help="inner end of the radial box (bohr)")
    ap.add_argument("--b", type=float, default=REF["b"], help="outer end of the radial box (bohr)")
    ap.add_argument("--nx", type=int, default=REF["nx"], help="Gauss-Legendre points in x")
    ap.add_argument("--ceiling", type=float, default=REF["ceiling"], help="potential ceiling (hartree)")
    ap.add_argument("--limit", type=float, default=12000.0, help="cm-1 above the lowest level")
    ap.add_argument("--converge", action="store_true")
    ap.add_argument("--jobs", type=int, default=min(12, os.cpu_count() or 1),
                    help="processes (one per block and grid); BLAS threads as numpy has them")
    ap.add_argument("--save")
    ap.add_argument("--load")
    ap.add_argument("--compare")
    ap.add_argument("--run-wexla")
    ap.add_argument("--tolerance", type=float, default=0.02)
    ap.add_argument("--edge", type=float, default=0.05)
    args = ap.parse_args()

    if args.selftest:
        sys.exit(0 if selftest(args.fixture) else 1)

    t0 = time.time()
    if args.load:
        levels, note = load_levels(args.load)
        # A reference computed to a higher limit serves any lower one.
        levels = [(e, s) for e, s in levels if (e - levels[0][0]) * AUTOCM <= args.limit]
        print(f"# reference from {args.load}: {note}; {len(levels)} levels up to {args.limit:g} cm-1")
    else:
        if args.converge:
            levels = converge(args, args.limit)
        else:
            p = dict(n=args.n, a=args.a, b=args.b, nx=args.nx, ceiling=args.ceiling)
            levels = levels_on_grids([p], args.limit, args.jobs)[0]
        note = describe(dict(n=args.n, a=args.a, b=args.b, nx=args.nx, ceiling=args.ceiling))
        print(f"# reference grid: {note}; {time.time() - t0:.0f} s")
        e0 = levels[0][0]
        print("# number, energy/cm-1, above lowest/cm-1, symmetry")
        for k, (e, s) in enumerate(levels, start=1):
            print(f"{k:4d}  {e * AUTOCM:14.6f}  {(e - e0) * AUTOCM:14.6f}  {s}")
        na1 = sum(1 for _, s in levels if s == "A1")
        print(f"# {len(levels)} levels: {na1} A1, {len(levels) - na1} B2")
        if args.save:
            save_levels(args.save, levels, note, args.limit)

    target = args.compare
    if args.run_wexla:
        tmp = tempfile.mkdtemp(prefix="wexla3d-check-")
        target = os.path.join(tmp, "levels.csv")
        t1 = time.time()
        with open(target, "w") as f:
            extra = [] if args.limit == 12000.0 else ["--limit", repr(args.limit)]
            subprocess.run([args.run_wexla, "--csv"] + extra, stdout=f, cwd=tmp, check=True)
        print(f"# {args.run_wexla} --csv: {time.time() - t1:.1f} s, output {target}")
    if target:
        ok = compare(levels, read_program_csv(target), args.limit, args.tolerance, args.edge)
        sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
