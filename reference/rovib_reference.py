#!/usr/bin/python3
"""Independent reference for the rovibrational levels of water and its isotopologues.

Everything is written here in numpy from textbook physics and shares no code with the C++
program; the water surface `pots` alone is imported from independent_check.py beside this file.

Masses and coordinates
  Atom 1, the central atom (2), atom 3; masses in u, 1822.887427 electron masses per u:
  H 1.00782503207, D 2.01410177812, 16O 15.99491461956, 17O 16.99913175650, 18O 17.99915961286.
  Names: H2O, D2O, HDO (atom 1 = D), H2-17O, H2-18O, D2-18O, HD-18O (or --masses M1,M2,M3 in u).
  Radau vectors R1, R2 from the canonical point to atoms 1 and 3, x = cos of the angle between
  them. With alpha = sqrt(m2/(m1+m2+m3)), A = 1 + m1 (f-1)/(m1+m3), B = (f-1) m3/(m1+m3), the
  Radau vectors are A r1 + B r2 and (A-1) r1 + (1+B) r2 of the bond vectors (f = alpha); the
  inverse map is the same with f = 1/alpha. The kinetic energy has no cross term: the reduced
  masses of R1 and R2 are m1 and m3.

Grid
  R1: sine DVR with n1 points inside (a1, b1), mass m1; R2: n2 points inside (a2, b2), mass m3:
    R_i = a + i (b-a)/(n+1), T = S diag(m^2 pi^2/(2 mu (b-a)^2)) S, S_im = sqrt(2/(n+1)) sin(i m pi/(n+1)).
  Angle, block k: the points are the eigenvalues of the tridiagonal matrix of x in the normalised
  associated Legendre functions Pbar_l^k, l = k..k+n_k-1 (Gauss points for the weight (1-x^2)^k);
  u(a, j) = coefficient of Pbar_(k+a-1)^k in the function of point j, u(1, j) > 0;
  t_k = u^T diag(l(l+1)) u. n_k = n in every block ("same n"), or n - k ("common cutoff", l <= n-1).
  V = min(pots(r1, r2, theta), ceiling) at the block's own points (default ceiling 1 hartree).

Hamiltonian (body frame z along R2, R1 in the xz half plane; Wang blocks k = kmin..J, kmin = 0
or 1, parity (-1)^(J+kmin); acting on psi R1 R2; g1 = 1/(2 m1 R1^2), g2 = 1/(2 m3 R2^2)):
  block k:     T1 + T2 + (g1 + g2) t_k + g2 (J(J+1) - 2 k^2) + V(R1, R2, x_k)
  k+1 <- k:    -g2 cp_k,  cp_k(i, i') = f sum_l sqrt(l(l+1) - k(k+1)) u_(k+1)(l, i) u_k(l, i'),
               f = sqrt(J(J+1) - k(k+1)), times sqrt(2) at k = 0; l over the degrees both blocks hold.
  J = 0 is the block k = 0. With m1 = m3 and equal grids the J = 0 problem splits by the exchange
  R1 <-> R2 into A1 (symmetric) and B2 (antisymmetric) half grids (V computed on i >= j, mirrored).
  Each block: a matrix-free numpy action and scipy eigsh (which='SA', tol 1e-12), asking for more
  eigenvalues until the highest found lies above the limit; dense eigvalsh for small blocks.

Labels of rovibrational levels (H2O-like symmetric molecules)
  parity     (-1)^(J+kmin) of the block, printed + or -.
  parent     v1 v2 v3: the eigenvector's part in block k is projected on the zero-order states of
             block k, the eigenstates of T1 + T2 + (g1+g2) t_k + V(x_k) (the J = 0 Hamiltonian in
             block k's angular basis; it commutes with R1 <-> R2). Those are named by their
             exchange symmetry and energy order: A1 000 010 020 100 030, B2 001 011. The weights
             are summed over k; the parent is the largest (its weight is printed). The stacks of
             the bands are also stated as energy windows.
  J_KaKc     within one J, parity and parent the levels in ascending energy take the asymmetric
             top's ascending order of tau = Ka - Kc among the labels with (-1)^Kc = parity (the
             rigid-rotor check of `rigid` confirms that order for water's constants).
  exchange   (-1)^v3 (-1)^(Ka+Kc); ortho (odd, spin weight 3), para (even, weight 1).
  C2v(M)     from exchange (12) and parity E*:  A1 (+,+)  A2 (+,-)  B1 (-,-)  B2 (-,+).

Usage (/usr/bin/python3 with Debian's numpy and scipy; BLAS threads 1 recommended):
  rovib_reference.py selftest
      rebuild rovib/tests/data/rot_sine_8x8x8_J1J2.txt and hdo_sine_10x12x12.txt (eigenvalues and
      listed elements, their stated tolerances), J = 0 through the rotational path against the
      A1 u B2 blocks (own and independent_check.py's), the Wang blocks against the full k = -J..J
      problem in a Gauss-Jacobi function basis, the action against its dense matrix, the Radau
      kinetic energy, the rigid-rotor order. About a minute.
  rovib_reference.py rovib [--molecule H2O] [--J 0-3] [grid] [--limit 4300] [--converge]
                           [--bands FILE] [--all FILE] [--jobs 4]
      the labelled levels of every (J, parity) block below --limit cm-1 above the J = 0 ground;
      --bands writes the levels of 000, 010, 100 and 001, --all every level with its parent
      weight; --converge repeats on enlarged grids and prints the largest change of any level.
  rovib_reference.py j0 --molecule D2O [grid] [--limit 10000] [--converge] [--save FILE]
      J = 0 levels below --limit above the lowest (A1/B2, or A' for unequal masses), the
      fundamentals named from the spreads of |psi|^2, --converge as above.
  rovib_reference.py rigid [--J 0-7]
      the equilibrium structure of the surface, its rotational constants and the rigid-rotor
      levels J_KaKc, with the check of the tau order within each parity.
  rovib_reference.py peer [--n 24 --a A --b B --nang 30]
      eigsh (tol 1e-12, one process) for J = 3, both parities, levels up to 2000 cm-1 above the
      J = 0 ground, with n angular points in every block and with n - k; seconds and products.
  Grid options: --n/--a/--b (both distances), --n1 --a1 --b1, --n2 --a2 --b2, --nang, --cutoff
  (n - k points in block k), --ceiling. Defaults: the converged grid of each command.
"""

import argparse
import concurrent.futures
import math
import os
import re
import sys
import time

import numpy as np
import scipy.linalg
import scipy.optimize
import scipy.sparse.linalg as spla
import scipy.special

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from independent_check import pots  # noqa: E402  (the surface, in bond coordinates)

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "..", "rovib", "tests", "data")

# ---------------------------------------------------------------------------------------------
# Constants and molecules.

ME_PER_U = 1822.887427
AUTOCM = 219474.64
ATOM_U = {"H": 1.00782503207, "D": 2.01410177812, "16O": 15.99491461956,
          "17O": 16.99913175650, "18O": 17.99915961286}
ISOTOPOLOGUES = {"H2O": ("H", "16O", "H"), "D2O": ("D", "16O", "D"), "HDO": ("D", "16O", "H"),
                 "H2-17O": ("H", "17O", "H"), "H2-18O": ("H", "18O", "H"),
                 "D2-18O": ("D", "18O", "D"), "HD-18O": ("D", "18O", "H")}


class Molecule:
    """Three masses (electron masses): atom 1, the central atom, atom 3."""

    def __init__(self, name, masses_u):
        self.name = name
        self.masses_u = tuple(float(m) for m in masses_u)
        self.m1, self.m2, self.m3 = (m * ME_PER_U for m in self.masses_u)
        self.symmetric = self.masses_u[0] == self.masses_u[2]

    @staticmethod
    def named(name):
        if name not in ISOTOPOLOGUES:
            sys.exit(f"rovib_reference.py: unknown molecule {name!r}; known: {', '.join(ISOTOPOLOGUES)}")
        return Molecule(name, [ATOM_U[a] for a in ISOTOPOLOGUES[name]])

    def describe(self):
        return f"{self.name} (masses {', '.join(f'{m:.11f}' for m in self.masses_u)} u)"


# ---------------------------------------------------------------------------------------------
# Radau coordinates.

def radau_coefficients(mol, inverse):
    """(A, B) of the linear map between bond and Radau vectors; inverse: Radau -> bond."""
    alpha = math.sqrt(mol.m2 / (mol.m1 + mol.m2 + mol.m3))
    f = 1.0 / alpha if inverse else alpha
    a = 1.0 + mol.m1 * (f - 1.0) / (mol.m1 + mol.m3)
    b = (f - 1.0) * mol.m3 / (mol.m1 + mol.m3)
    return a, b


def _map(p, q, c, a, b):
    """Lengths and cosine of u = a P + b Q, w = (a-1) P + (1+b) Q for |P| = p, |Q| = q, cos = c."""
    am, bp = a - 1.0, 1.0 + b
    u = np.sqrt(a * a * p * p + b * b * q * q + 2.0 * a * b * p * q * c)
    w = np.sqrt(am * am * p * p + bp * bp * q * q + 2.0 * am * bp * p * q * c)
    cw = (a * am * p * p + b * bp * q * q + (b * am + a * bp) * p * q * c) / (u * w)
    return u, w, cw


def radtobond(R1, R2, cR, mol):
    return _map(R1, R2, cR, *radau_coefficients(mol, True))


def bondtorad(r1, r2, cb, mol):
    return _map(r1, r2, cb, *radau_coefficients(mol, False))


def potential(mol, R1, R2, x, ceiling):
    """Capped surface at Radau coordinates (arrays broadcast together), hartree."""
    r1, r2, cb = radtobond(R1, R2, x, mol)
    v = pots(r1, r2, np.arccos(np.clip(cb, -1.0, 1.0)))
    return np.where(v > ceiling, ceiling, v)


# ---------------------------------------------------------------------------------------------
# One-dimensional bases.

class SineGrid:
    """Sine DVR of n points inside (a, b) for the reduced mass mu: points, kinetic matrix, g."""

    def __init__(self, n, a, b, mu):
        self.n, self.a, self.b, self.mu = n, a, b, mu
        i = np.arange(1, n + 1)
        self.r = a + i * (b - a) / (n + 1)
        s = math.sqrt(2.0 / (n + 1)) * np.sin(np.outer(i, i) * math.pi / (n + 1))
        ek = i.astype(float) ** 2 * math.pi ** 2 / (2.0 * mu * (b - a) ** 2)
        t = s @ (ek[:, None] * s)
        self.t = 0.5 * (t + t.T)
        self.g = 1.0 / (2.0 * mu * self.r ** 2)

    def describe(self):
        return f"{self.n} in ({self.a:g}, {self.b:g})"


class AngularBlock:
    """Point basis of order k with n functions Pbar_l^k, l = k..k+n-1."""

    def __init__(self, k, n):
        self.k, self.n = k, n
        self.l = k + np.arange(n)
        e = np.zeros((n, n))
        i = np.arange(1, n)
        off = np.sqrt(i * (2.0 * k + i) / ((2.0 * k + 2 * i - 1) * (2.0 * k + 2 * i + 1)))
        e[i, i - 1] = off
        e[i - 1, i] = off
        self.x, u = np.linalg.eigh(e)
        u = u * np.where(u[0] < 0, -1.0, 1.0)[None, :]
        self.u = u                                      # u[a, j]: Pbar_(k+a)^k in point function j
        lam = (self.l * (self.l + 1.0))
        t = u.T @ (lam[:, None] * u)
        self.t = 0.5 * (t + t.T)


def coupling(J, lo, hi):
    """cp[i, i']: point i of block hi (order k+1) with point i' of block lo (order k)."""
    k = lo.k
    f = math.sqrt(2.0 * J * (J + 1)) if k == 0 else math.sqrt(J * (J + 1.0) - k * (k + 1.0))
    lmax = min(lo.l[-1], hi.l[-1])
    ls = np.arange(k + 1, lmax + 1)
    c = np.sqrt(ls * (ls + 1.0) - k * (k + 1.0))
    a_hi, a_lo = ls - (k + 1), ls - k
    return f * (hi.u[a_hi].T @ (c[:, None] * lo.u[a_lo]))


# ---------------------------------------------------------------------------------------------
# The grid and the Hamiltonian blocks.

class Grid:
    """R1 x R2 radial grids, the angular rule per k, the capped potential (cached per k)."""

    def __init__(self, mol, n1, a1, b1, n2, a2, b2, nang, cutoff=False, ceiling=1.0):
        self.mol = mol
        self.rad1 = SineGrid(n1, a1, b1, mol.m1)
        self.rad2 = SineGrid(n2, a2, b2, mol.m3)
        self.nang, self.cutoff, self.ceiling = nang, cutoff, ceiling
        self.exchange = mol.symmetric and (n1, a1, b1) == (n2, a2, b2)
        self.gsum = self.rad1.g[:, None] + self.rad2.g[None, :]
        self._ang, self._v = {}, {}

    def params(self):
        return dict(n1=self.rad1.n, a1=self.rad1.a, b1=self.rad1.b, n2=self.rad2.n, a2=self.rad2.a,
                    b2=self.rad2.b, nang=self.nang, cutoff=self.cutoff, ceiling=self.ceiling)

    def n_points(self, k):
        return self.nang - k if self.cutoff else self.nang

    def angular(self, k):
        if k not in self._ang:
            self._ang[k] = AngularBlock(k, self.n_points(k))
        return self._ang[k]

    def v(self, k):
        """V[i1, i2, a] at block k's points; mirrored from i1 >= i2 when R1 <-> R2 is a symmetry."""
        if k not in self._v:
            x = self.angular(k).x
            v = potential(self.mol, self.rad1.r[:, None, None], self.rad2.r[None, :, None],
                          x[None, None, :], self.ceiling)
            if self.exchange:
                il, jl = np.tril_indices(self.rad1.n)
                v[jl, il, :] = v[il, jl, :]
            self._v[k] = v
        return self._v[k]

    def describe(self):
        ang = (f"{self.nang} - k angular points in block k (l <= {self.nang - 1})" if self.cutoff
               else f"{self.nang} angular points per block")
        return (f"{self.mol.name}: R1 sine {self.rad1.describe()} bohr, R2 sine {self.rad2.describe()} bohr, "
                f"{ang}, ceiling {self.ceiling:g} hartree")


class RovibBlock:
    """One (J, kmin) Wang block on the full R1 x R2 grid: matrix-free action and dense matrix.

    Vector layout: the blocks k = kmin..J in turn, each (i1, i2, a) with a fastest.
    """

    def __init__(self, grid, J, kmin):
        self.grid, self.J, self.kmin = grid, J, kmin
        self.ks = list(range(kmin, J + 1))
        n1, n2 = grid.rad1.n, grid.rad2.n
        jj = J * (J + 1.0)
        g2 = grid.rad2.g[None, :, None]
        self.ang = [grid.angular(k) for k in self.ks]
        self.diag = [grid.v(k) + g2 * (jj - 2.0 * k * k) for k in self.ks]
        self.cp = [coupling(J, self.ang[q], self.ang[q + 1]) for q in range(len(self.ks) - 1)]
        self.shapes = [(n1, n2, a.n) for a in self.ang]
        self.offsets = np.cumsum([0] + [int(np.prod(s)) for s in self.shapes])
        self.dim = int(self.offsets[-1])
        self.g2 = g2
        self.products = 0

    def parts(self, v):
        return [v[self.offsets[q]:self.offsets[q + 1]].reshape(s) for q, s in enumerate(self.shapes)]

    def __call__(self, v):
        self.products += 1
        g = self.grid
        v = np.asarray(v, dtype=float).ravel()
        y = np.empty(self.dim)
        ps, ys = self.parts(v), self.parts(y)
        n1 = g.rad1.n
        for q, p in enumerate(ps):
            na = p.shape[2]
            out = ys[q]
            out[...] = (g.rad1.t @ p.reshape(n1, -1)).reshape(p.shape)
            out += np.matmul(g.rad2.t, p)
            out += g.gsum[:, :, None] * (p.reshape(-1, na) @ self.ang[q].t).reshape(p.shape)
            out += self.diag[q] * p
        for q, c in enumerate(self.cp):
            ys[q + 1] -= self.g2 * (ps[q] @ c.T)
            ys[q] -= self.g2 * (ps[q + 1] @ c)
        return y

    def operator(self):
        return spla.LinearOperator((self.dim, self.dim), matvec=self, dtype=float)

    def dense(self):
        g = self.grid
        n1, n2 = g.rad1.n, g.rad2.n
        h = np.zeros((self.dim, self.dim))
        e1, e2 = np.eye(n1), np.eye(n2)
        g2rep = np.tile(g.rad2.g, n1)
        for q, a in enumerate(self.ang):
            ea = np.eye(a.n)
            s = slice(self.offsets[q], self.offsets[q + 1])
            h[s, s] = (np.kron(np.kron(g.rad1.t, e2), ea) + np.kron(np.kron(e1, g.rad2.t), ea)
                       + np.kron(np.diag(g.gsum.ravel()), a.t) + np.diag(self.diag[q].ravel()))
        for q, c in enumerate(self.cp):
            s0 = slice(self.offsets[q], self.offsets[q + 1])
            s1 = slice(self.offsets[q + 1], self.offsets[q + 2])
            h[s1, s0] = -np.kron(np.diag(g2rep), c)
            h[s0, s1] = h[s1, s0].T
        return h


class KBlock:
    """T1 + T2 + (g1+g2) t_k + V(x_k) on the full grid: the J = 0 Hamiltonian in block k's basis."""

    def __init__(self, grid, k):
        self.grid, self.k = grid, k
        self.ang = grid.angular(k)
        self.v = grid.v(k)
        self.shape = (grid.rad1.n, grid.rad2.n, self.ang.n)
        self.dim = int(np.prod(self.shape))
        self.products = 0

    def __call__(self, v):
        self.products += 1
        g = self.grid
        p = np.asarray(v, dtype=float).reshape(self.shape)
        out = (g.rad1.t @ p.reshape(self.shape[0], -1)).reshape(self.shape)
        out += np.matmul(g.rad2.t, p)
        out += g.gsum[:, :, None] * (p.reshape(-1, self.ang.n) @ self.ang.t).reshape(self.shape)
        out += self.v * p
        return out.ravel()

    def operator(self):
        return spla.LinearOperator((self.dim, self.dim), matvec=self, dtype=float)


class ExchangeBlock:
    """J = 0, m1 = m3, equal grids: the A1 or B2 half grid (i > j, and i = j for A1)."""

    def __init__(self, grid, block, k=0):
        assert grid.exchange
        self.full = KBlock(grid, k)
        self.block = block
        self.sign = 1.0 if block == "A1" else -1.0
        n = grid.rad1.n
        self.i, self.j = np.tril_indices(n, 0 if block == "A1" else -1)
        self.c = np.where(self.i == self.j, 1.0, 1.0 / math.sqrt(2.0))[:, None]
        self.na = self.full.ang.n
        self.dim = len(self.i) * self.na
        self.products = 0

    def unpack(self, b):
        half = np.asarray(b, dtype=float).reshape(len(self.i), self.na) * self.c
        full = np.zeros(self.full.shape)
        full[self.i, self.j] = half
        full[self.j, self.i] = self.sign * half
        return full

    def __call__(self, b):
        self.products += 1
        y = self.full(self.unpack(b).ravel()).reshape(self.full.shape)
        return (y[self.i, self.j] / self.c).ravel()

    def operator(self):
        return spla.LinearOperator((self.dim, self.dim), matvec=self, dtype=float)


# ---------------------------------------------------------------------------------------------
# Eigenvalues.

DENSE_MAX = 2500


def lowest(action, k, tol=1e-12, seed=1, vectors=False, ncv=None):
    """The k lowest eigenpairs (ascending) of a block: dense when small, else eigsh."""
    if action.dim <= DENSE_MAX:
        h = np.column_stack([action(e) for e in np.eye(action.dim)])
        w, z = np.linalg.eigh(0.5 * (h + h.T))
        return (w[:k], z[:, :k]) if vectors else w[:k]
    v0 = np.random.default_rng(seed).standard_normal(action.dim)
    if ncv is None:
        ncv = min(action.dim - 1, max(2 * k + 1, k + 80))
    out = spla.eigsh(action.operator(), k=k, which="SA", ncv=ncv, tol=tol, v0=v0,
                     return_eigenvectors=vectors)
    if vectors:
        order = np.argsort(out[0])
        return out[0][order], out[1][:, order]
    return np.sort(out)


def levels_below(action, limit_abs, k0=20, tol=1e-12, vectors=False, ncv_rule=None):
    """Every eigenvalue below limit_abs (hartree), ascending, with vectors if asked."""
    k = min(k0, action.dim - 2)
    while True:
        ncv = None if ncv_rule is None else ncv_rule(k, action.dim)
        out = lowest(action, k, tol=tol, vectors=vectors, ncv=ncv)
        w = out[0] if vectors else out
        if w[-1] > limit_abs or k >= action.dim - 2:
            keep = w <= limit_abs
            return (w[keep], out[1][:, keep]) if vectors else w[keep]
        k = min(action.dim - 2, int(k * 1.5) + 10)


def parse_jlist(text):
    out = set()
    for part in text.split(","):
        m = re.fullmatch(r"\s*(\d+)\s*(?:-\s*(\d+))?\s*", part)
        if not m:
            sys.exit(f"rovib_reference.py: --J {text!r}: expected a list such as 3, 0-3 or 1,2,5")
        lo = int(m.group(1))
        hi = int(m.group(2)) if m.group(2) else lo
        out.update(range(lo, hi + 1))
    return sorted(out)


def blocks_of(J):
    """(kmin, parity) of the Wang blocks of J: kmin = 0, 1 (J = 0: only kmin = 0)."""
    return [(kmin, "+" if (J + kmin) % 2 == 0 else "-") for kmin in ((0,) if J == 0 else (0, 1))]


# ---------------------------------------------------------------------------------------------
# Rigid rotor, equilibrium structure.

def equilibrium(mol=None):
    """Surface minimum: r (bohr), theta (rad), V (hartree); both bonds equal at the minimum."""
    f = lambda p: float(pots(np.array(p[0]), np.array(p[1]), np.array(p[2])))
    res = scipy.optimize.minimize(f, [1.81, 1.81, 1.82], method="Nelder-Mead",
                                  options=dict(xatol=1e-12, fatol=1e-20, maxiter=20000, maxfev=40000))
    r1, r2, th = res.x
    return r1, r2, th, res.fun


def rotational_constants(mol, r1, r2, theta):
    """A >= B >= C (cm-1) of the rigid structure with atomic masses (atom 2 at the origin)."""
    m = np.array([mol.m1, mol.m2, mol.m3])
    pos = np.array([[r1, 0.0, 0.0], [0.0, 0.0, 0.0], [r2 * math.cos(theta), r2 * math.sin(theta), 0.0]])
    com = (m[:, None] * pos).sum(0) / m.sum()
    d = pos - com
    inertia = sum(mi * (np.dot(di, di) * np.eye(3) - np.outer(di, di)) for mi, di in zip(m, d))
    ip = np.sort(np.linalg.eigvalsh(inertia))
    return tuple(AUTOCM / (2.0 * i) for i in ip)


def _wang_blocks(J, cz, cx, cy):
    """Eigenvalues of cz Jz^2 + cx Jx^2 + cy Jy^2 in the four Wang blocks of |J K>: {(K parity, gamma): values}."""
    jj = J * (J + 1.0)
    ks = np.arange(-J, J + 1)
    h = np.diag(cz * ks ** 2 + 0.5 * (cx + cy) * (jj - ks ** 2))
    for q in range(2 * J - 1):
        k = ks[q]
        h[q + 2, q] = h[q, q + 2] = 0.25 * (cx - cy) * math.sqrt(jj - k * (k + 1)) * math.sqrt(jj - (k + 1) * (k + 2))
    out = {}
    for par in (0, 1):
        for gam in (1, -1):
            vecs, kv = [], []
            for k in range(par, J + 1, 2):
                e = np.zeros(2 * J + 1)
                if k == 0:
                    if gam == -1:
                        continue
                    e[J] = 1.0
                else:
                    e[J + k], e[J - k] = 1.0 / math.sqrt(2.0), gam / math.sqrt(2.0)
                vecs.append(e)
                kv.append(k)
            if vecs:
                b = np.array(vecs)
                out[(par, gam)] = (np.linalg.eigvalsh(b @ h @ b.T), kv)
    return out


def rigid_rotor(J, A, B, C):
    """Rigid asymmetric-top levels of J: list of (E, Ka, Kc), ascending.

    Ka: the prolate basis (z = a); within each Wang block the levels correlate, in ascending
    energy, with ascending K. Kc: the oblate basis (z = c), where ascending energy means
    descending K. The two eigenvalue lists are the same; they are paired in ascending order.
    """
    pro, obl = [], []
    for (par, gam), (w, kv) in _wang_blocks(J, A, B, C).items():
        pro += list(zip(w, kv))
    for (par, gam), (w, kv) in _wang_blocks(J, C, A, B).items():
        obl += list(zip(w, kv[::-1]))
    pro.sort()
    obl.sort()
    out = []
    for (e, ka), (e2, kc) in zip(pro, obl):
        assert abs(e - e2) < 1e-9 * max(1.0, abs(e)), (J, e, e2)
        assert ka + kc in (J, J + 1), (J, ka, kc)
        out.append((e, ka, kc))
    return out


def top_labels(J, parity):
    """(Ka, Kc) of J with (-1)^Kc = parity, in ascending tau = Ka - Kc."""
    sgn = 1 if parity == "+" else -1
    lab = [(ka, kc) for ka in range(J + 1) for kc in range(J + 1)
           if ka + kc in (J, J + 1) and (-1) ** kc == sgn]
    return sorted(lab, key=lambda t: t[0] - t[1])


def c2v(exchange, parity):
    return {(1, "+"): "A1", (1, "-"): "A2", (-1, "-"): "B1", (-1, "+"): "B2"}[(exchange, parity)]


# ---------------------------------------------------------------------------------------------
# Rovibrational levels with labels.

# Zero-order states of each k block, by exchange symmetry and energy order.
ZERO_ORDER_NAMES = {"A1": [(0, 0, 0), (0, 1, 0), (0, 2, 0), (1, 0, 0), (0, 3, 0)],
                    "B2": [(0, 0, 1), (0, 1, 1)]}


def zero_order_job(params, mol_name, k, nstates=12):
    """Lowest states of block k's J = 0 Hamiltonian, named by exchange and order."""
    t0 = time.time()
    grid = Grid(Molecule.named(mol_name), **params)
    act = KBlock(grid, k)
    w, z = lowest(act, nstates, vectors=True)
    names, counts = [], {"A1": 0, "B2": 0}
    for q in range(len(w)):
        p = z[:, q].reshape(act.shape)
        s = float(np.sum(p * p.transpose(1, 0, 2)))
        sym = "A1" if s > 0 else "B2"
        lst = ZERO_ORDER_NAMES[sym]
        names.append(lst[counts[sym]] if counts[sym] < len(lst) else None)
        counts[sym] += 1
    keep = [q for q in range(len(w)) if names[q] is not None]
    return dict(k=k, energies=w[keep], names=[names[q] for q in keep], vectors=z[:, keep],
                products=act.products, seconds=time.time() - t0, dim=act.dim)


def rovib_job(params, mol_name, J, kmin, limit_abs, vectors):
    t0 = time.time()
    grid = Grid(Molecule.named(mol_name), **params)
    act = RovibBlock(grid, J, kmin)
    k0 = 5 * (J - kmin + 1) + 8
    out = levels_below(act, limit_abs, k0=k0, vectors=vectors)
    w = out[0] if vectors else out
    res = dict(J=J, kmin=kmin, energies=w, dim=act.dim, products=act.products,
               seconds=time.time() - t0)
    if vectors:
        res["vectors"] = out[1]
        res["offsets"] = act.offsets
        res["shapes"] = act.shapes
    return res


def ground_job(params, mol_name):
    t0 = time.time()
    grid = Grid(Molecule.named(mol_name), **params)
    act = ExchangeBlock(grid, "A1") if grid.exchange else KBlock(grid, 0)
    e = lowest(act, 1)[0]
    return e, act.products, time.time() - t0


def run_pool(jobs, fn_args):
    """Run (fn, args) tasks on up to `jobs` processes; results in order."""
    if jobs <= 1:
        return [fn(*a) for fn, a in fn_args]
    with concurrent.futures.ProcessPoolExecutor(max_workers=jobs) as pool:
        futs = [pool.submit(fn, *a) for fn, a in fn_args]
        return [f.result() for f in futs]


def rovib_levels(params, mol_name, js, limit_cm1, jobs, labels):
    """Levels of every (J, parity) block below limit_cm1 above the J = 0 ground (hartree)."""
    e0, p0, s0 = ground_job(params, mol_name)
    limit_abs = e0 + limit_cm1 / AUTOCM
    tasks = [(rovib_job, (params, mol_name, J, kmin, limit_abs, labels))
             for J in sorted(js, reverse=True) for kmin, _ in blocks_of(J)]
    if labels:
        tasks += [(zero_order_job, (params, mol_name, k)) for k in range(max(js) + 1)]
    res = run_pool(jobs, tasks)
    blocks = [r for r in res if "J" in r]
    zero = {r["k"]: r for r in res if "J" not in r}
    return e0, (p0, s0), blocks, zero


def label_levels(e0, blocks, zero):
    """Rows of labelled levels: dicts with J, parity, parent, weight, Ka, Kc, symmetry, spin..."""
    rows = []
    for b in sorted(blocks, key=lambda b: (b["J"], b["kmin"])):
        J, kmin = b["J"], b["kmin"]
        parity = "+" if (J + kmin) % 2 == 0 else "-"
        ks = list(range(kmin, J + 1))
        block_rows = []
        for q, e in enumerate(b["energies"]):
            vec = b["vectors"][:, q]
            weights = {}
            for qi, k in enumerate(ks):
                part = vec[b["offsets"][qi]:b["offsets"][qi + 1]]
                z = zero[k]
                ov = z["vectors"].T @ part
                for name, o in zip(z["names"], ov):
                    weights[name] = weights.get(name, 0.0) + o * o
            ranked = sorted(weights, key=weights.get, reverse=True)
            parent = ranked[0]
            block_rows.append(dict(J=J, kmin=kmin, parity=parity, energy=e, parent=parent,
                                   weight=weights[parent], runner_up=ranked[1],
                                   runner_weight=weights[ranked[1]], kpop=[
                                       float(np.sum(vec[b["offsets"][qi]:b["offsets"][qi + 1]] ** 2))
                                       for qi in range(len(ks))]))
        by_parent = {}
        for r in block_rows:
            by_parent.setdefault(r["parent"], []).append(r)
        for parent, lst in by_parent.items():
            labs = top_labels(J, parity)
            lst.sort(key=lambda r: r["energy"])
            for q, r in enumerate(lst):
                if q < len(labs):
                    r["Ka"], r["Kc"] = labs[q]
                    r["complete"] = len(lst) == len(labs)
                else:
                    r["Ka"] = r["Kc"] = None
                    r["complete"] = False
        for r in block_rows:
            v3 = r["parent"][2]
            if r["Ka"] is not None:
                ex = (-1) ** v3 * (-1) ** (r["Ka"] + r["Kc"])
                r["exchange"] = ex
                r["spin"] = "ortho" if ex < 0 else "para"
                r["symmetry"] = c2v(ex, parity)
            else:
                r["exchange"], r["spin"], r["symmetry"] = 0, "?", "?"
            r["above"] = (r["energy"] - e0) * AUTOCM
        rows += block_rows
    rows.sort(key=lambda r: r["energy"])
    return rows


BAND_COLUMNS = "J,parity,symmetry,spin,v1,v2,v3,Ka,Kc,energy_cm1,above_ground_cm1"


def write_rows(path, rows, comment, extra=False):
    with open(path, "w") as f:
        for c in comment:
            f.write(f"# {c}\n")
        f.write(BAND_COLUMNS + (",parent_weight,next_parent,next_weight,k_populations\n" if extra else "\n"))
        for r in rows:
            v1, v2, v3 = r["parent"]
            line = (f"{r['J']},{r['parity']},{r['symmetry']},{r['spin']},{v1},{v2},{v3},"
                    f"{r['Ka']},{r['Kc']},{r['energy'] * AUTOCM:.6f},{r['above']:.6f}")
            if extra:
                line += (f",{r['weight']:.4f},{''.join(map(str, r['runner_up']))},{r['runner_weight']:.4f},"
                         + " ".join(f"{p:.4f}" for p in r["kpop"]))
            f.write(line + "\n")


# ---------------------------------------------------------------------------------------------
# J = 0 levels of any isotopologue.

def j0_job(params, mol_name, block, limit_cm1, e_ground, want_vectors=False):
    t0 = time.time()
    grid = Grid(Molecule.named(mol_name), **params)
    act = ExchangeBlock(grid, block) if block in ("A1", "B2") else KBlock(grid, 0)
    if e_ground is None:
        e_ground = lowest(act, 1)[0] if block != "B2" else None
    limit_abs = e_ground + limit_cm1 / AUTOCM
    out = levels_below(act, limit_abs, k0=40, vectors=True)
    w, z = out
    spreads = []
    for q in range(len(w)):
        full = act.unpack(z[:, q]) if block in ("A1", "B2") else z[:, q].reshape(act.shape)
        spreads.append(spread(grid, full))
    return dict(block=block, energies=w, spreads=spreads, dim=act.dim, products=act.products,
                seconds=time.time() - t0, e_ground=e_ground)


def spread(grid, full):
    """Variances of R1, R2 and the angle (rad) in |psi|^2 on the grid points (k = 0 block)."""
    p = full ** 2
    p = p / p.sum()
    r1, r2 = grid.rad1.r[:, None, None], grid.rad2.r[None, :, None]
    th = np.arccos(grid.angular(0).x)[None, None, :]
    out = []
    for c in (r1, r2, th):
        m = float(np.sum(p * c))
        out.append(float(np.sum(p * (c - m) ** 2)))
    return out


def j0_levels(params, mol_name, limit_cm1, jobs):
    grid = Grid(Molecule.named(mol_name), **params)
    if grid.exchange:
        e0, _, _ = ground_job(params, mol_name)
        res = run_pool(jobs, [(j0_job, (params, mol_name, b, limit_cm1, e0)) for b in ("A1", "B2")])
    else:
        res = [j0_job(params, mol_name, "A'", limit_cm1, None)]
        e0 = res[0]["e_ground"]
    lev = []
    for r in res:
        lev += [(e, r["block"], s) for e, s in zip(r["energies"], r["spreads"])]
    lev.sort(key=lambda t: t[0])
    return lev[0][0], lev, res


def fundamentals(lev):
    """Name the fundamentals from the spreads relative to the ground: (name, level index).

    Each of the lowest levels is given the coordinate (R1, R2, angle) whose variance grew most
    relative to the ground; the first level of each kind is that coordinate's fundamental.
    For symmetric molecules R1 and R2 grow together: the lowest B2 level is the antisymmetric
    stretch, the lowest A1 level with a radial increase the symmetric stretch.
    """
    g = lev[0][2]
    out = {}
    for idx, (e, sym, s) in enumerate(lev[1:12], start=1):
        ratio = [s[c] / g[c] for c in range(3)]
        if sym == "B2":
            kind = "antisymmetric stretch"
        elif sym == "A1":
            kind = "bend" if ratio[2] > max(ratio[0], ratio[1]) else "symmetric stretch"
        else:
            kind = ["R1 stretch", "R2 stretch", "bend"][int(np.argmax(ratio))]
        if kind not in out:
            out[kind] = idx
    return out


# ---------------------------------------------------------------------------------------------
# The unsymmetrised k = -J..J problem in a function basis with Gauss-Jacobi quadrature.

def legendre_fbr(m, lmax):
    """Points, weights and U[l, j] = sqrt(w_j) Pbar_l^m(x_j)/(1-x_j^2)^(m/2), l = m..lmax."""
    n = lmax - m + 1
    x, w = scipy.special.roots_jacobi(n, m, m)
    u = np.zeros((n, n))
    for a, l in enumerate(range(m, lmax + 1)):
        norm = math.sqrt((2 * l + 1) / 2.0 * math.factorial(l - m) / math.factorial(l + m))
        # lpmv carries the phase (-1)^m; any phase per order leaves the eigenvalues alone
        u[a] = np.sqrt(w) * norm * (-1) ** m * scipy.special.lpmv(m, l, x) / (1.0 - x * x) ** (m / 2.0)
    return x, u


def full_k_problem(grid, J):
    """Dense H on |J k> x angular functions x radial points, k = -J..J; eigenvalues."""
    mol = grid.mol
    n1, n2 = grid.rad1.n, grid.rad2.n
    jj = J * (J + 1.0)
    lmax = lambda m: (grid.nang - 1) if grid.cutoff else (m + grid.nang - 1)
    fbr = {}
    for m in range(J + 1):
        x, u = legendre_fbr(m, lmax(m))
        v = potential(mol, grid.rad1.r[:, None, None], grid.rad2.r[None, :, None], x[None, None, :], grid.ceiling)
        vf = np.einsum("aj,pqj,bj->pqab", u, v, u)    # V in the functions, per radial point
        fbr[m] = (np.arange(m, lmax(m) + 1), vf)
    ks = list(range(-J, J + 1))
    sizes = [n1 * n2 * len(fbr[abs(k)][0]) for k in ks]
    off = np.cumsum([0] + sizes)
    h = np.zeros((off[-1], off[-1]))
    e1, e2 = np.eye(n1), np.eye(n2)
    g2 = grid.rad2.g
    for q, k in enumerate(ks):
        ls, vf = fbr[abs(k)]
        nl = len(ls)
        s = slice(off[q], off[q + 1])
        blk = np.kron(np.kron(grid.rad1.t, e2), np.eye(nl)) + np.kron(np.kron(e1, grid.rad2.t), np.eye(nl))
        blk += np.kron(np.diag(grid.gsum.ravel()), np.diag(ls * (ls + 1.0)))
        blk += np.kron(np.diag(np.tile(g2, n1) * (jj - 2.0 * k * k)), np.eye(nl))
        for i1 in range(n1):
            for i2 in range(n2):
                p = (i1 * n2 + i2) * nl
                blk[p:p + nl, p:p + nl] += vf[i1, i2]
        h[s, s] = blk
    for q in range(len(ks) - 1):
        k = ks[q]
        la, lb = fbr[abs(k)][0], fbr[abs(k + 1)][0]
        c = np.zeros((len(lb), len(la)))
        for ia, l in enumerate(la):
            ib = np.where(lb == l)[0]
            if len(ib):
                c[ib[0], ia] = math.sqrt(jj - k * (k + 1.0)) * math.sqrt(l * (l + 1.0) - k * (k + 1.0))
        s0, s1 = slice(off[q], off[q + 1]), slice(off[q + 1], off[q + 2])
        h[s1, s0] = -np.kron(np.diag(np.tile(g2, n1)), c)
        h[s0, s1] = h[s1, s0].T
    return np.linalg.eigvalsh(h)


# ---------------------------------------------------------------------------------------------
# Self-tests.

def read_rot_fixture(path):
    fx = dict(radial=[], ang={}, tk={}, cp={}, vs=[], traces={}, elems=[], eig={})
    section, k = None, None
    for line in open(path):
        if line.startswith("# ---"):
            m = re.search(r"J = (\d+), kmin = (\d+)", line)
            cur = (int(m.group(1)), int(m.group(2)))
            fx["eig"][cur] = []
            continue
        if not line.startswith("#"):
            t = line.split()
            if t:
                fx["eig"][cur].append((int(t[2]), float(t[3]), float(t[4])))
            continue
        s = line[1:].strip()
        if s.startswith("MASSES"):
            fx["mH_u"] = float(re.search(r"m_H = ([\d.]+) u", s).group(1))
            fx["mO_u"] = float(re.search(r"m_O = ([\d.]+) u", s).group(1))
        m = re.search(r"n_r = (\d+) interior points of \(a, b\) = \(([\d.]+), ([\d.]+)\)", s)
        if m:
            fx["nr"], fx["a"], fx["b"] = int(m.group(1)), float(m.group(2)), float(m.group(3))
        m = re.search(r"ANGULAR POINTS, block k: n = (\d+)", s)
        if m:
            fx["n"] = int(m.group(1))
        for key in ("RADIAL GRID", "ANGULAR POINTS", "POTENTIAL SAMPLES", "MATRIX", "REFERENCE ZERO",
                    "SENSITIVITY"):
            if s.startswith(key):
                section = key
        m = re.fullmatch(r"k = (\d+):", s)
        if m:
            k = int(m.group(1))
            fx["ang"][k] = []
            continue
        t = s.split()
        if section == "RADIAL GRID" and len(t) == 5 and t[0].isdigit():
            fx["radial"].append([float(v) for v in t])
        elif section == "ANGULAR POINTS":
            if len(t) == 5 and t[0].isdigit() and k is not None:
                fx["ang"][k].append([float(v) for v in t])
            for mm in re.finditer(r"t_k\((\d+),(\d+)\) = (\S+)", s):
                fx["tk"][(k, int(mm.group(1)), int(mm.group(2)))] = float(mm.group(3))
            m = re.match(r"cp for J = (\d+), k = (\d+) -> \d+:", s)
            if m:
                for mm in re.finditer(r"cp\((\d+),(\d+)\) = (\S+)", s):
                    fx["cp"][(int(m.group(1)), int(m.group(2)), int(mm.group(1)), int(mm.group(2)))] = float(mm.group(3))
        elif section == "POTENTIAL SAMPLES" and "->" in s and t[0].isdigit():
            a, b, c = s.split("->")
            fx["vs"].append(([int(v) for v in a.split()[:4]], [float(v) for v in a.split()[4:]],
                             [float(v) for v in b.split()], [float(v) for v in c.split()]))
        elif section == "MATRIX":
            if len(t) == 4 and all(v.replace(".", "").isdigit() for v in t):
                fx["traces"][(int(t[0]), int(t[1]))] = (int(t[2]), float(t[3]))
            m = re.fullmatch(r"(\d) (\d)\s+(\d+) (\d+)\s+\(.*\)\s+(\S+)", s)
            if m:
                fx["elems"].append((int(m.group(1)), int(m.group(2)), int(m.group(3)), int(m.group(4)),
                                    float(m.group(5))))
        elif section == "REFERENCE ZERO":
            m = re.search(r"E0 = (\S+) hartree \(trace of the J = 0 matrix (\S+)\)", s)
            if m:
                fx["E0"], fx["trace0"] = float(m.group(1)), float(m.group(2))
    return fx


def check_rot_fixture(path):
    fx = read_rot_fixture(path)
    ok = True
    report = []
    mol = Molecule("H2O", (fx["mH_u"], fx["mO_u"], fx["mH_u"]))
    n, nr, a, b = fx["n"], fx["nr"], fx["a"], fx["b"]
    grid = Grid(mol, nr, a, b, nr, a, b, n, cutoff=False, ceiling=1.0)
    grid.exchange = False          # the fixture's V is computed at every point
    rad = np.array(fx["radial"])
    d_r = np.max(np.abs(grid.rad1.r - rad[:, 1]))
    d_g = np.max(np.abs(grid.rad1.g - rad[:, 2]) / rad[:, 2])
    d_t = max(np.max(np.abs(np.diag(grid.rad1.t) - rad[:, 3])), np.max(np.abs(grid.rad1.t[0] - rad[:, 4])))
    ok &= d_r < 1e-14 and d_g < 1e-12 and d_t < 1e-12
    report.append(f"radial points {d_r:.1e}, g {d_g:.1e} rel, T {d_t:.1e}")
    dx = du = dt = 0.0
    for k, rows in fx["ang"].items():
        ang = grid.angular(k)
        r = np.array(rows)
        dx = max(dx, np.max(np.abs(ang.x - r[:, 1])))
        du = max(du, np.max(np.abs(ang.u[0] - r[:, 2])), np.max(np.abs(ang.u[-1] - r[:, 3])))
        dt = max(dt, np.max(np.abs(np.diag(ang.t) - r[:, 4])))
    for (k, i, j), val in fx["tk"].items():
        dt = max(dt, abs(grid.angular(k).t[i - 1, j - 1] - val))
    dcp = 0.0
    for (J, k, i, j), val in fx["cp"].items():
        c = coupling(J, grid.angular(k), grid.angular(k + 1))
        dcp = max(dcp, abs(c[i - 1, j - 1] - val))
    ok &= dx < 1e-14 and du < 1e-14 and dt < 1e-12 and dcp < 1e-12
    report.append(f"angular points {dx:.1e}, u {du:.1e}, t_k {dt:.1e}, cp {dcp:.1e} ({len(fx['cp'])} listed)")
    dv = 0.0
    for (k, i1, i2, ia), rrx, bond, vv in fx["vs"]:
        x = grid.angular(k).x[ia - 1]
        r1, r2, cb = radtobond(grid.rad1.r[i1 - 1], grid.rad2.r[i2 - 1], x, mol)
        v = grid.v(k)[i1 - 1, i2 - 1, ia - 1]
        dv = max(dv, abs(v - vv[1]) / abs(vv[1]), abs(r1 - bond[0]), abs(r2 - bond[1]), abs(cb - bond[2]))
    ok &= dv < 1e-12
    report.append(f"potential samples and bond coordinates {dv:.1e}")
    # J = 0 reference zero.
    h0 = RovibBlock(grid, 0, 0).dense()
    w0 = np.linalg.eigvalsh(h0)
    de0 = abs(w0[0] - fx["E0"])
    dtr0 = abs(np.trace(h0) - fx["trace0"]) / fx["trace0"]
    ok &= de0 < 1e-11 and dtr0 < 1e-12
    report.append(f"J = 0: E0 {de0:.1e} hartree, trace {dtr0:.1e} rel")
    elems = {}
    for J, kmin, i, j, val in fx["elems"]:
        elems.setdefault((J, kmin), []).append((i, j, val))
    worst_e = worst_rel = 0.0
    for (J, kmin), (dim, tr) in sorted(fx["traces"].items()):
        blk = RovibBlock(grid, J, kmin)
        h = blk.dense()
        assert h.shape[0] == dim
        # the action against the dense matrix, and its symmetry
        rng = np.random.default_rng(7)
        u, v = rng.standard_normal(dim), rng.standard_normal(dim)
        d_act = np.max(np.abs(blk(u) - h @ u))
        d_sym = abs(u @ blk(v) - v @ blk(u))
        de = 0.0
        for i, j, val in elems.get((J, kmin), []):
            de = max(de, abs(h[i - 1, j - 1] - val) / max(abs(val), 1e-3))
        w = np.linalg.eigvalsh(h)
        ref = np.array([e for _, e, _ in fx["eig"][(J, kmin)]])
        rel = np.array([e for _, _, e in fx["eig"][(J, kmin)]])
        dev = np.max(np.abs(w - ref))
        dev_rel = np.max(np.abs((w - w0[0]) * AUTOCM - rel))
        dtr = abs(np.trace(h) - tr) / tr
        worst_e, worst_rel = max(worst_e, dev), max(worst_rel, dev_rel)
        good = (len(w) == len(ref) and dev <= 1e-11 and dev_rel <= 3e-6 and dtr < 1e-12 and de < 1e-12
                and d_act < 1e-13 and d_sym < 1e-12)
        ok &= good
        report.append(f"J = {J}, kmin = {kmin}: N {dim}, {len(w)} eigenvalues within {dev:.1e} hartree, "
                      f"E_rel {dev_rel:.1e} cm-1, trace {dtr:.1e} rel, {len(elems.get((J, kmin), []))} elements "
                      f"{de:.1e} rel, action vs dense {d_act:.1e}, u.Hv - v.Hu {d_sym:.1e}"
                      + ("" if good else "  FAILED"))
    return ok, report, (worst_e, worst_rel)


def read_hdo_fixture(path):
    fx = dict(eig=[], V=[], H=[])
    for line in open(path):
        if not line.startswith("#"):
            t = line.split()
            if t:
                fx["eig"].append(float(t[1]))
            continue
        s = line[1:].strip()
        m = re.search(r"atoms: 1 = (\w+) ([\d.]+) u .* 2 = (\w+) ([\d.]+) u .* 3 = (\w+) ([\d.]+) u", s)
        if m:
            fx["masses"] = (float(m.group(2)), float(m.group(4)), float(m.group(6)))
        m = re.search(r"alpha' = 1/alpha = (\S+): A' = (\S+), B' = (\S+);", s)
        if m:
            fx["Ainv"], fx["Binv"] = float(m.group(2)), float(m.group(3).rstrip(","))
        m = re.match(r"R(\d) .*sine DVR with mass m\d, n\d = (\d+), .* a\d = (\S+), b\d = (\S+)$", s)
        if m:
            fx[f"grid{m.group(1)}"] = (int(m.group(2)), float(m.group(3).rstrip(",")), float(m.group(4)))
        m = re.search(r"Gauss-Legendre nodes .* nx = (\d+);", s)
        if m:
            fx["nx"] = int(m.group(1))
        if s.startswith("x points:"):
            fx["x"] = np.array([float(v) for v in s.split(":")[1].split()])
        m = re.match(r"V\[(\d+),(\d+),(\d+)\] = (\S+) hartree", s)
        if m:
            fx["V"].append(((int(m.group(1)), int(m.group(2)), int(m.group(3))), float(m.group(4))))
        m = re.match(r"H\[.*\] \(p = (\d+), (\d+)\) = (\S+)", s)
        if m:
            fx["H"].append((int(m.group(1)), int(m.group(2)), float(m.group(3))))
        m = re.search(r"trace\(H\) = (\S+) hartree", s)
        if m:
            fx["trace"] = float(m.group(1))
    return fx


def check_hdo_fixture(path):
    fx = read_hdo_fixture(path)
    mol = Molecule("HDO", fx["masses"])
    a_inv, b_inv = radau_coefficients(mol, True)
    d_ab = max(abs(a_inv - fx["Ainv"]), abs(b_inv - fx["Binv"]))
    (n1, a1, b1), (n2, a2, b2) = fx["grid1"], fx["grid2"]
    grid = Grid(mol, n1, a1, b1, n2, a2, b2, fx["nx"])
    blk = RovibBlock(grid, 0, 0)
    h = blk.dense()
    d_x = np.max(np.abs(grid.angular(0).x - fx["x"]))
    d_v = max(abs(grid.v(0)[idx] - val) / abs(val) for idx, val in fx["V"])
    d_h = max(abs(h[p, q] - val) / max(abs(val), 1e-3) for p, q, val in fx["H"])
    d_tr = abs(np.trace(h) - fx["trace"]) / fx["trace"]
    w = np.linalg.eigvalsh(h)
    ref = np.array(fx["eig"])
    dev = np.max(np.abs(w - ref)) if len(w) == len(ref) else float("inf")
    ok = dev <= 1e-12 and d_ab < 1e-15 and d_x < 1e-14 and d_v < 1e-12 and d_h < 1e-12 and d_tr < 1e-12
    return ok, [f"HDO 10 x 12 x 12: A', B' {d_ab:.1e}, x {d_x:.1e}, V samples {d_v:.1e} rel, H elements "
                f"{d_h:.1e} rel, trace {d_tr:.1e} rel; {len(w)} of {len(ref)} eigenvalues within {dev:.1e} hartree"
                + ("" if ok else "  FAILED")], dev


def check_radau():
    """Transforms against known values, exact inverses; the Radau kinetic energy of HDO."""
    h2o = Molecule.named("H2O")
    R1, R2, cR = bondtorad(1.7, 1.95, math.cos(math.radians(100.0)), h2o)
    d1 = max(abs(R1 - 1.6617014995399253), abs(R2 - 1.9029387994567941), abs(cR + 0.23107301428827548))
    r1, r2, cb = radtobond(R1, R2, cR, h2o)
    d2 = max(abs(r1 - 1.7), abs(r2 - 1.95), abs(cb - math.cos(math.radians(100.0))))
    R1, R2, cR = bondtorad(1.8102076791032335, 1.8102076791032335, -0.2503740383823295, h2o)
    d3 = max(abs(R1 - 1.7718344321012343), abs(R2 - 1.7718344321012343), abs(cR + 0.30512010354200647))
    # Classical kinetic energy: Cartesian (centre of mass removed) against m1 |dR1|^2/2 + m3 |dR2|^2/2,
    # Radau vectors from their definition: the canonical point on the line from the central atom to
    # the centre of mass of atoms 1 and 3, the fraction 1 - alpha of the way.
    hdo = Molecule.named("HDO")
    rng = np.random.default_rng(3)
    m = np.array([hdo.m1, hdo.m2, hdo.m3])
    alpha = math.sqrt(hdo.m2 / m.sum())
    d_ke = d_map = 0.0
    for _ in range(20):
        x, v = rng.standard_normal((3, 3)), rng.standard_normal((3, 3))
        vcm = (m[:, None] * v).sum(0) / m.sum()
        ke_cart = 0.5 * float(np.sum(m[:, None] * (v - vcm) ** 2))

        def radau(pos):
            c13 = (hdo.m1 * pos[0] + hdo.m3 * pos[2]) / (hdo.m1 + hdo.m3)
            p = pos[1] + (1.0 - alpha) * (c13 - pos[1])
            return pos[0] - p, pos[2] - p
        h = 1e-6
        a_p, b_p = radau(x + h * v)
        a_m, b_m = radau(x - h * v)
        dr1, dr2 = (a_p - a_m) / (2 * h), (b_p - b_m) / (2 * h)
        ke_rad = 0.5 * hdo.m1 * dr1 @ dr1 + 0.5 * hdo.m3 * dr2 @ dr2
        d_ke = max(d_ke, abs(ke_rad - ke_cart) / ke_cart)
        u1, u2 = radau(x)
        b1, b2 = x[0] - x[1], x[2] - x[1]
        got = bondtorad(np.linalg.norm(b1), np.linalg.norm(b2),
                        b1 @ b2 / np.linalg.norm(b1) / np.linalg.norm(b2), hdo)
        want = (np.linalg.norm(u1), np.linalg.norm(u2), u1 @ u2 / np.linalg.norm(u1) / np.linalg.norm(u2))
        d_map = max(d_map, max(abs(g - w) for g, w in zip(got, want)))
    ok = d1 < 1e-14 and d2 < 1e-14 and d3 < 1e-14 and d_ke < 1e-8 and d_map < 1e-13
    return ok, [f"Radau: H2O known values {max(d1, d3):.1e}, round trip {d2:.1e}; HDO: formulas vs the "
                f"canonical-point construction {d_map:.1e}, kinetic energy Radau vs Cartesian {d_ke:.1e} rel"
                + ("" if ok else "  FAILED")]


def check_angular():
    """Known small cases of the point bases and couplings (magnitudes; our u(1, j) > 0 for all k)."""
    d = 0.0
    a0, a1 = AngularBlock(0, 2), AngularBlock(1, 2)
    d = max(d, np.max(np.abs(a0.x - np.array([-1, 1]) / math.sqrt(3))), np.max(np.abs(a0.t - [[1, -1], [-1, 1]])))
    d = max(d, np.max(np.abs(a1.x - np.array([-1, 1]) / math.sqrt(5))), np.max(np.abs(a1.t - [[4, -2], [-2, 4]])))
    c = coupling(1, a0, a1)
    d = max(d, np.max(np.abs(np.abs(c) - math.sqrt(2))))
    b1, b2 = AngularBlock(1, 3), AngularBlock(2, 3)
    c = coupling(2, b1, b2)
    d = max(d, abs(abs(c[0, 0]) - 3.618708418174), abs(abs(c[0, 1]) - 3.055050463304), abs(c[1, 1]))
    d = max(d, np.max(np.abs(b2.x - np.array([-1, 0, 1]) / math.sqrt(3))))
    a4 = AngularBlock(0, 4)
    d = max(d, abs(a4.t[0, 0] - 4.087129070825), abs(a4.t[0, 1] + 3.520519082959), abs(a4.t[1, 1] - 5.912870929175))
    # Gauss points for the weight (1-x^2)^k, and the trace of t.
    for k in range(5):
        blk = AngularBlock(k, 9)
        xj, _ = scipy.special.roots_jacobi(9, k, k)
        d = max(d, np.max(np.abs(blk.x - np.sort(xj))), abs(np.trace(blk.t) - np.sum(blk.l * (blk.l + 1.0))) / 1e3)
    ok = d < 1e-11
    return ok, [f"angular point bases and couplings, small known cases and Gauss-Jacobi points: {d:.1e}"
                + ("" if ok else "  FAILED")]


def check_j0_paths():
    """J = 0 through the rotational path against the exchange blocks (own and independent_check's)."""
    import independent_check as ic
    out, ok = [], True
    h2o = Molecule.named("H2O")
    grid = Grid(h2o, 9, 1.0, 3.4, 9, 1.0, 3.4, 8)
    w_rot = np.linalg.eigvalsh(RovibBlock(grid, 0, 0).dense())
    w_sym = np.sort(np.concatenate([lowest(ExchangeBlock(grid, b), 10 ** 6) for b in ("A1", "B2")]))
    icg = ic.Grid(9, 1.0, 3.4, 8, 1.0)
    w_ic = []
    for b in ("A1", "B2"):
        act = ic.BlockAction(icg, b)
        m = np.column_stack([act(e) for e in np.eye(act.dim)])
        w_ic += list(np.linalg.eigvalsh(0.5 * (m + m.T)))
    w_ic = np.sort(w_ic)
    d1, d2 = np.max(np.abs(w_rot - w_sym)), np.max(np.abs(w_rot - w_ic))
    ok &= d1 < 1e-12 and d2 < 1e-12
    out.append(f"J = 0, H2O 9 x 9 x 8 dense: rotational path vs own A1 u B2 {d1:.1e}, vs independent_check.py "
               f"A1 u B2 {d2:.1e} hartree (all {len(w_rot)})")
    # eigsh on a larger grid, both paths, levels up to 10000 cm-1
    grid = Grid(h2o, 20, 1.0, 3.5, 20, 1.0, 3.5, 20)
    e0 = lowest(ExchangeBlock(grid, "A1"), 1)[0]
    lim = e0 + 10000.0 / AUTOCM
    a = levels_below(KBlock(grid, 0), lim, k0=40)
    b = np.sort(np.concatenate([levels_below(ExchangeBlock(grid, s), lim, k0=30) for s in ("A1", "B2")]))
    d3 = np.max(np.abs(a - b)) if len(a) == len(b) else float("inf")
    ok &= d3 < 1e-11
    out.append(f"J = 0, H2O 20 x 20 x 20 eigsh: {len(a)} levels below 10000 cm-1, full grid vs A1 u B2 {d3:.1e} hartree")
    # D2O: the exchange blocks against the full grid
    grid = Grid(Molecule.named("D2O"), 8, 1.1, 3.2, 8, 1.1, 3.2, 9)
    w_full = np.linalg.eigvalsh(RovibBlock(grid, 0, 0).dense())
    w_sym = np.sort(np.concatenate([lowest(ExchangeBlock(grid, s), 10 ** 6) for s in ("A1", "B2")]))
    d4 = np.max(np.abs(w_full - w_sym))
    ok &= d4 < 1e-12
    out.append(f"J = 0, D2O 8 x 8 x 9 dense: full grid vs A1 u B2 {d4:.1e} hartree")
    return ok, [s + ("" if ok else "  FAILED") for s in out]


def check_full_k():
    """Wang blocks of J against the unsymmetrised k = -J..J problem (function basis, Gauss-Jacobi)."""
    out, ok = [], True
    cases = [("H2O", (5, 1.1, 3.2, 5, 1.1, 3.2), 6, False, 1), ("H2O", (5, 1.1, 3.2, 5, 1.1, 3.2), 6, False, 2),
             ("H2O", (4, 1.1, 3.2, 4, 1.1, 3.2), 6, False, 3), ("H2O", (4, 1.1, 3.2, 4, 1.1, 3.2), 7, True, 3),
             ("HDO", (4, 1.2, 3.0, 5, 1.0, 3.3), 6, False, 2), ("HDO", (4, 1.2, 3.0, 5, 1.0, 3.3), 6, True, 3)]
    for name, rg, nang, cut, J in cases:
        grid = Grid(Molecule.named(name), *rg, nang, cutoff=cut)
        wang = np.sort(np.concatenate([np.linalg.eigvalsh(RovibBlock(grid, J, kmin).dense())
                                       for kmin, _ in blocks_of(J)]))
        full = full_k_problem(grid, J)
        d = np.max(np.abs(wang - full)) if len(wang) == len(full) else float("inf")
        good = d < 1e-11
        ok &= good
        # Plausible mistakes, for scale: no sqrt(2) at k = 0; -k^2 for -2 k^2.
        def no_sqrt2(blk):
            if blk.kmin == 0 and blk.cp:
                blk.cp[0] = blk.cp[0] / math.sqrt(2.0)

        def half_k2(blk):
            blk.diag = [dg + grid.rad2.g[None, :, None] * k * k for dg, k in zip(blk.diag, blk.ks)]
        scale = []
        for mutate in (no_sqrt2, half_k2):
            w = []
            for kmin, _ in blocks_of(J):
                blk = RovibBlock(grid, J, kmin)
                mutate(blk)
                w += list(np.linalg.eigvalsh(blk.dense()))
            scale.append(np.max(np.abs(np.sort(w) - full)))
        out.append(f"{name} J = {J} ({'n - k' if cut else 'n'} angular points, n = {nang}, radial {rg[0]} x {rg[3]}): "
                   f"Wang blocks vs k = -J..J, {len(full)} eigenvalues, {d:.1e} hartree (no sqrt 2: {scale[0]:.1e}, "
                   f"-k^2 for -2k^2: {scale[1]:.1e})" + ("" if good else "  FAILED"))
    return ok, out


def check_rigid():
    h2o = Molecule.named("H2O")
    r1, r2, th, v = equilibrium()
    A, B, C = rotational_constants(h2o, r1, r2, th)
    ok = True
    for J in range(0, 11):
        lev = rigid_rotor(J, A, B, C)
        for parity in "+-":
            sgn = 1 if parity == "+" else -1
            sel = [(e, ka, kc) for e, ka, kc in lev if (-1) ** kc == sgn]
            got = [(ka, kc) for e, ka, kc in sorted(sel)]
            ok &= got == top_labels(J, parity)
    return ok, [f"rigid rotor (A, B, C = {A:.4f}, {B:.4f}, {C:.4f} cm-1): ascending energy = ascending "
                f"Ka - Kc within each J <= 10 and parity (-1)^Kc: {'yes' if ok else 'NO'}"]


def selftest():
    t0 = time.time()
    ok = True
    for name, fn in [("radau", check_radau), ("angular", check_angular)]:
        good, lines = fn()
        ok &= good
        for s in lines:
            print(s, flush=True)
    good, lines, worst = check_rot_fixture(os.path.join(FIXTURES, "rot_sine_8x8x8_J1J2.txt"))
    ok &= good
    print("rot_sine_8x8x8_J1J2:")
    for s in lines:
        print("  " + s, flush=True)
    good, lines, dev = check_hdo_fixture(os.path.join(FIXTURES, "hdo_sine_10x12x12.txt"))
    ok &= good
    for s in lines:
        print(s, flush=True)
    for fn in (check_j0_paths, check_full_k, check_rigid):
        good, lines = fn()
        ok &= good
        for s in lines:
            print(s, flush=True)
    print(f"selftest {'passed' if ok else 'FAILED'} ({time.time() - t0:.0f} s)")
    return ok


# ---------------------------------------------------------------------------------------------
# Commands.

ROVIB_REF = dict(n1=40, a1=0.95, b1=3.95, n2=40, a2=0.95, b2=3.95, nang=40, cutoff=False, ceiling=1.0)
J0_REF = {"H2O": dict(ROVIB_REF), "D2O": dict(ROVIB_REF), "H2-18O": dict(ROVIB_REF), "HDO": dict(ROVIB_REF)}


def grid_params(args, default):
    p = dict(default)
    for key in ("n", "a", "b"):
        val = getattr(args, key)
        if val is not None:
            p[key + "1"] = p[key + "2"] = val
    for key in ("n1", "a1", "b1", "n2", "a2", "b2", "nang", "ceiling"):
        val = getattr(args, key)
        if val is not None:
            p[key] = val
    if args.cutoff:
        p["cutoff"] = True
    return p


def variants(base, symmetric):
    """Enlargements of a grid, each direction in turn, and smaller grids for scale."""
    out = [("reference", dict(base))]
    sides = [("", ("1", "2"))] if symmetric else [(" R1", ("1",)), (" R2", ("2",))]
    for tag, idx in sides:
        p1, p2, p3 = dict(base), dict(base), dict(base)
        for i in idx:
            h = (base["b" + i] - base["a" + i]) / (base["n" + i] + 1)
            p1["n" + i] = base["n" + i] + 8
            p2["n" + i], p2["a" + i] = base["n" + i] + 4, base["a" + i] - 4 * h
            p3["n" + i], p3["b" + i] = base["n" + i] + 6, base["b" + i] + 6 * h
        out += [(f"more radial points{tag} (+8, same range)", p1), (f"range wider inside{tag} (-4 spacings)", p2),
                (f"range wider outside{tag} (+6 spacings)", p3)]
    out += [("more angular points (+8)", dict(base, nang=base["nang"] + 8)),
            ("ceiling doubled", dict(base, ceiling=2 * base["ceiling"]))]
    h = (base["b1"] - base["a1"]) / (base["n1"] + 1)
    out += [("(scale) fewer radial points (-12)", dict(base, n1=base["n1"] - 12, n2=base["n2"] - 12)),
            ("(scale) fewer angular points (-12)", dict(base, nang=base["nang"] - 12))]
    return out


def describe_params(mol_name, p):
    return Grid(Molecule.named(mol_name), **p).describe()


def cmd_rovib(args):
    mol = Molecule.named(args.molecule)
    if not mol.symmetric:
        sys.exit("rovib_reference.py rovib: labels are defined for symmetric molecules; HDO-like: use j0")
    js = parse_jlist(args.J)
    base = grid_params(args, ROVIB_REF)
    t0 = time.time()
    e0, (p0, s0), blocks, zero = rovib_levels(base, args.molecule, js, args.limit, args.jobs, labels=True)
    wall = time.time() - t0
    rows = label_levels(e0, blocks, zero)
    print(f"# {describe_params(args.molecule, base)}")
    print(f"# J = 0 ground {e0 * AUTOCM:.6f} cm-1 ({p0} products, {s0:.1f} s); levels up to {args.limit:g} cm-1 above it")
    for b in sorted(blocks, key=lambda b: (b["J"], b["kmin"])):
        print(f"#   J = {b['J']} kmin = {b['kmin']}: dimension {b['dim']}, {len(b['energies'])} levels, "
              f"{b['products']} products, {b['seconds']:.1f} s")
    for k, z in sorted(zero.items()):
        print(f"#   zero-order block k = {k}: dimension {z['dim']}, {z['products']} products, {z['seconds']:.1f} s, "
              + ", ".join(f"{''.join(map(str, nm))} {(e - e0) * AUTOCM:.2f}" for nm, e in zip(z["names"], z["energies"])))
    print(f"# wall {wall:.1f} s on {args.jobs} processes")
    print("#  J p  sym  spin   v1v2v3  J_KaKc   energy/cm-1   above/cm-1  weight  k populations")
    for r in rows:
        lab = f"{r['J']}_{r['Ka']}{r['Kc']}" if r["Ka"] is not None else "?"
        print(f"  {r['J']:2d} {r['parity']}  {r['symmetry']:3s}  {r['spin']:5s}  {''.join(map(str, r['parent']))}     "
              f"{lab:7s} {r['energy'] * AUTOCM:13.6f} {r['above']:12.6f}  {r['weight']:.4f}  "
              + " ".join(f"{p:.3f}" for p in r["kpop"]))
    windows = {}
    for r in rows:
        windows.setdefault(r["parent"], []).append(r["above"])
    print("# energy windows of the stacks (cm-1 above the J = 0 ground):")
    for nm, v in sorted(windows.items(), key=lambda t: min(t[1])):
        print(f"#   {''.join(map(str, nm))}: {min(v):.2f} .. {max(v):.2f}, {len(v)} levels")
    window_lines = [f"stack of {''.join(map(str, nm))}: {min(v):.2f} .. {max(v):.2f} cm-1 above the ground, {len(v)} levels"
                    for nm, v in sorted(windows.items(), key=lambda t: min(t[1]))]
    incomplete = [r for r in rows if not r["complete"]]
    worst = min(rows, key=lambda r: r["weight"])
    label_line = (f"parent weights: minimum {worst['weight']:.4f} (J = {worst['J']}, "
                  f"{''.join(map(str, worst['parent']))}), largest next weight "
                  f"{max(r['runner_weight'] for r in rows):.4f}; stacks not complete: {len(incomplete)}")
    print("# " + label_line)
    conv_lines = []
    if args.converge:
        conv_lines = converge_rovib(args, base, js, blocks, e0)
    note = [f"{mol.describe()}; {describe_params(args.molecule, base)}",
            f"J = {args.J}, every (J, parity) block's levels up to {args.limit:g} cm-1 above the J = 0 ground "
            f"({e0 * AUTOCM:.6f} cm-1); eigsh tol 1e-12", label_line] + window_lines + conv_lines
    if args.bands:
        want = {(0, 0, 0), (0, 1, 0), (1, 0, 0), (0, 0, 1)}
        write_rows(args.bands, [r for r in rows if r["parent"] in want], note)
    if args.all:
        write_rows(args.all, rows, note + ["every level found; parent_weight: the summed projection on the "
                                           "parent's zero-order states; k_populations: norm in blocks kmin..J"],
                   extra=True)


def converge_rovib(args, base, js, ref_blocks, e0_ref):
    var = variants(base, True)[1:]
    t0 = time.time()
    results = []
    tasks = []
    for name, p in var:
        tasks.append((p, name))
    # each variant: ground and blocks, blocks spread on the pool
    out_lines = []
    ground = run_pool(args.jobs, [(ground_job, (p, args.molecule)) for p, _ in tasks])
    jobs = []
    for (p, name), (e0, _, _) in zip(tasks, ground):
        lim = e0 + args.limit / AUTOCM
        for J in sorted(js, reverse=True):
            for kmin, _ in blocks_of(J):
                jobs.append((rovib_job, (p, args.molecule, J, kmin, lim, False)))
    res = run_pool(args.jobs, jobs)
    ref = {(b["J"], b["kmin"]): (b["energies"] - e0_ref) * AUTOCM for b in ref_blocks}
    q = 0
    print(f"# convergence ({time.time() - t0:.0f} s): largest change of any level on each grid "
          f"(energies above the J = 0 ground of each grid; absolute in brackets)")
    for (p, name), (e0, _, _) in zip(tasks, ground):
        worst, worst_abs, counts_ok = 0.0, 0.0, True
        for J in sorted(js, reverse=True):
            for kmin, _ in blocks_of(J):
                r = res[q]
                q += 1
                a = ref[(J, kmin)]
                b = (r["energies"] - e0) * AUTOCM
                m = min(len(a), len(b))
                counts_ok &= len(a) == len(b)
                if m:
                    worst = max(worst, float(np.max(np.abs(a[:m] - b[:m]))))
                    ab = r["energies"][:m] * AUTOCM - (a[:m] + e0_ref * AUTOCM)
                    worst_abs = max(worst_abs, float(np.max(np.abs(ab))))
        line = (f"{name}: {describe_params(args.molecule, p)}: largest change {worst:.1e} cm-1 "
                f"({worst_abs:.1e} absolute), counts {'equal' if counts_ok else 'DIFFER'}")
        print("#   " + line, flush=True)
        out_lines.append(line)
        results.append((name, worst, worst_abs, counts_ok))
    real = [r for r in results if not r[0].startswith("(scale)")]
    w = max(max(r[1], r[2]) for r in real)
    verdict = "converged" if w < 0.005 and all(r[3] for r in real) else "NOT converged"
    out_lines.append(f"convergence: each grid direction enlarged in turn; largest change of any level {w:.1e} cm-1 "
                     f"(criterion 0.005): {verdict}")
    print("# " + out_lines[-1])
    return out_lines


OBSERVED = {"D2O": {"bend": 1178.4, "symmetric stretch": 2671.6, "antisymmetric stretch": 2787.7},
            "HDO": {"bend": 1403.5, "R1 stretch": 2723.7, "R2 stretch": 3707.5},
            "H2-18O": {"bend": 1588.3, "symmetric stretch": 3649.7, "antisymmetric stretch": 3741.6},
            "H2O": {"bend": 1594.7, "symmetric stretch": 3657.1, "antisymmetric stretch": 3755.9}}


def cmd_j0(args):
    mol = Molecule.named(args.molecule)
    base = grid_params(args, J0_REF.get(args.molecule, ROVIB_REF))
    t0 = time.time()
    e0, lev, res = j0_levels(base, args.molecule, args.limit, args.jobs)
    wall = time.time() - t0
    print(f"# {mol.describe()}; {describe_params(args.molecule, base)}")
    for r in res:
        print(f"#   block {r['block']}: dimension {r['dim']}, {len(r['energies'])} levels, {r['products']} products, "
              f"{r['seconds']:.1f} s")
    print(f"# wall {wall:.1f} s; lowest {e0 * AUTOCM:.6f} cm-1; {len(lev)} levels up to {args.limit:g} cm-1 above it")
    g = lev[0][2]
    print("#  n  sym   energy/cm-1   above/cm-1   var R1, R2, angle relative to the ground")
    for q, (e, s, sp) in enumerate(lev):
        print(f"{q:4d}  {s:3s} {e * AUTOCM:13.6f} {(e - e0) * AUTOCM:12.6f}   "
              + " ".join(f"{sp[c] / g[c]:6.2f}" for c in range(3)))
    fund = fundamentals(lev)
    obs = OBSERVED.get(args.molecule, {})
    fund_lines = []
    for kind, idx in fund.items():
        above = (lev[idx][0] - e0) * AUTOCM
        o = obs.get(kind)
        fund_lines.append(f"{kind}: level {idx} ({lev[idx][1]}) {above:.3f} cm-1"
                          + (f", observed {o}, difference {above - o:+.2f}" if o else ""))
    print("# fundamentals (from the spreads): " + "; ".join(fund_lines))
    conv = []
    if args.converge:
        conv = converge_j0(args, base, lev, e0)
    if args.save:
        sym_note = "A1/B2 (exchange R1 <-> R2)" if Grid(mol, **base).exchange else "A' (no exchange symmetry)"
        with open(args.save, "w") as f:
            f.write(f"# {mol.describe()}; {describe_params(args.molecule, base)}; J = 0, every level up to "
                    f"{args.limit:g} cm-1 above the lowest ({e0 * AUTOCM:.6f} cm-1); symmetry {sym_note}\n")
            f.write("# fundamentals (largest growth of the spread of |psi|^2 along R1, R2 or the angle): "
                    + "; ".join(fund_lines) + "\n")
            for c in conv:
                f.write(f"# {c}\n")
            f.write("# spread_*: variance of R1, R2 and the Radau angle in |psi|^2 over that of the lowest level\n")
            f.write("index,symmetry,energy_hartree,energy_cm1,above_lowest_cm1,spread_R1,spread_R2,spread_angle\n")
            for q, (e, s, sp) in enumerate(lev):
                f.write(f"{q},{s},{e:.17g},{e * AUTOCM:.6f},{(e - e0) * AUTOCM:.6f},"
                        + ",".join(f"{sp[c] / g[c]:.3f}" for c in range(3)) + "\n")


def converge_j0(args, base, lev_ref, e0_ref):
    mol = Molecule.named(args.molecule)
    sym = Grid(mol, **base).exchange
    var = variants(base, sym)[1:]
    t0 = time.time()
    out = []
    results = []
    # one variant at a time, its blocks in parallel; variants side by side when there is room
    per = 2 if sym else 1
    par = max(1, args.jobs // per)
    tasks = [(j0_levels, (p, args.molecule, args.limit, per)) for _, p in var]
    res = run_pool(par, tasks)
    print(f"# convergence ({time.time() - t0:.0f} s):")
    for (name, p), (e0, lev, blocks) in zip(var, res):
        worst, worst_abs = 0.0, 0.0
        counts_ok = True
        for s in {t[1] for t in lev_ref}:
            a = np.array([e for e, ss, _ in lev_ref if ss == s])
            b = np.array([e for e, ss, _ in lev if ss == s])
            counts_ok &= len(a) == len(b)
            m = min(len(a), len(b))
            worst = max(worst, float(np.max(np.abs((b[:m] - e0) - (a[:m] - e0_ref)))) * AUTOCM)
            worst_abs = max(worst_abs, float(np.max(np.abs(b[:m] - a[:m]))) * AUTOCM)
        secs = sum(r["seconds"] for r in blocks)
        line = (f"{name}: {describe_params(args.molecule, p)}: {len(lev)} levels, largest change {worst:.1e} cm-1 "
                f"({worst_abs:.1e} absolute), counts {'equal' if counts_ok else 'DIFFER'}, {secs:.0f} s")
        print("#   " + line, flush=True)
        out.append(line)
        results.append((name, worst, worst_abs, counts_ok))
    real = [r for r in results if not r[0].startswith("(scale)")]
    w = max(max(r[1], r[2]) for r in real)
    verdict = "converged" if w < 0.005 and all(r[3] for r in real) else "NOT converged"
    out.append(f"convergence: each grid direction enlarged in turn; largest change of any level {w:.1e} cm-1 "
               f"(criterion 0.005): {verdict}")
    print("# " + out[-1])
    return out


def cmd_rigid(args):
    h2o = Molecule.named("H2O")
    r1, r2, th, v = equilibrium()
    print(f"# surface minimum: r1 = {r1:.10f}, r2 = {r2:.10f} bohr, theta = {math.degrees(th):.8f} deg, "
          f"V = {v:.3e} hartree")
    for name in ("H2O", "D2O", "HDO", "H2-18O"):
        A, B, C = rotational_constants(Molecule.named(name), r1, r2, th)
        print(f"# {name}: A = {A:.5f}, B = {B:.5f}, C = {C:.5f} cm-1, kappa = {(2 * B - A - C) / (A - C):.4f}")
    A, B, C = rotational_constants(h2o, r1, r2, th)
    ok = True
    for J in parse_jlist(args.J):
        lev = rigid_rotor(J, A, B, C)
        for parity in "+-":
            sgn = 1 if parity == "+" else -1
            sel = sorted((e, ka, kc) for e, ka, kc in lev if (-1) ** kc == sgn)
            good = [(ka, kc) for _, ka, kc in sel] == top_labels(J, parity)
            ok &= good
            print(f"J = {J} parity {parity}: " + ", ".join(f"{J}_{ka}{kc} {e:.3f}" for e, ka, kc in sel)
                  + ("" if good else "  ORDER DIFFERS from ascending Ka - Kc"))
    print(f"# ascending energy = ascending Ka - Kc within each parity: {'yes' if ok else 'NO'}")


def cmd_peer(args):
    mol = "H2O"
    n = args.n or 24
    a = args.a if args.a is not None else 1.0
    b = args.b if args.b is not None else 3.6
    nang = args.nang or 30
    args.peer_k = [int(t) for t in args.k.split(",")] if args.k else [10, 10]
    ncv = f"ncv {args.ncv}" if args.ncv else "ncv scipy's default max(2k+1, 20)"
    print(f"# peer: scipy eigsh tol 1e-12 (which='SA', k = {args.peer_k[0]} for parity -, {args.peer_k[1]} for +, "
          f"{ncv}) on the numpy action; one process; BLAS threads {os.environ.get('OPENBLAS_NUM_THREADS', 'unset')}")
    for cutoff in (False, True):
        p = dict(n1=n, a1=a, b1=b, n2=n, a2=a, b2=b, nang=nang, cutoff=cutoff, ceiling=1.0)
        grid = Grid(Molecule.named(mol), **p)
        t0 = time.time()
        g = ExchangeBlock(grid, "A1")
        e0 = spla.eigsh(g.operator(), k=1, which="SA", tol=1e-12,
                        v0=np.random.default_rng(2).standard_normal(g.dim), return_eigenvectors=False)[0]
        tg = time.time() - t0
        limit = e0 + 2000.0 / AUTOCM
        total_t, total_p, found = 0.0, 0, []
        for kmin, par in blocks_of(3):
            blk = RovibBlock(Grid(Molecule.named(mol), **p), 3, kmin)
            k = args.peer_k[kmin]
            t1 = time.time()
            while True:
                w = spla.eigsh(blk.operator(), k=k, which="SA", tol=1e-12, ncv=args.ncv,
                               v0=np.random.default_rng(1).standard_normal(blk.dim), return_eigenvectors=False)
                w = np.sort(w)
                if w[-1] > limit:
                    break
                k += 6
            dt = time.time() - t1
            sel = w[w <= limit]
            total_t += dt
            total_p += blk.products
            found.append((par, sel))
            print(f"#   {'n - k' if cutoff else 'n'} points: J = 3 parity {par} (kmin {kmin}): dimension {blk.dim}, "
                  f"k = {k}, {len(sel)} levels below 2000 cm-1, {blk.products} products, {dt:.2f} s, "
                  f"{1e3 * dt / blk.products:.2f} ms per product")
        print(f"{grid.describe()}: J = 0 ground {e0 * AUTOCM:.6f} cm-1 ({g.products} products, {tg:.2f} s); "
              f"J = 3 both parities: {sum(len(s) for _, s in found)} levels, {total_p} products, {total_t:.2f} s")
        ref = reference_rows(os.path.join(HERE, "levels", "h2o_rovib_J0-3_all.csv"))
        for par, sel in found:
            got = (sel - e0) * AUTOCM
            line = f"#   parity {par}: " + " ".join(f"{e:.4f}" for e in got)
            want = np.array(sorted(float(r["above_ground_cm1"]) for r in ref
                                   if r["J"] == "3" and r["parity"] == par and float(r["above_ground_cm1"]) < 2000.0))
            if len(want):
                d = np.max(np.abs(got - want)) if len(want) == len(got) else float("inf")
                line += f"; against the converged reference: {len(want)} levels, largest difference {d:.1e} cm-1"
            print(line)


def reference_rows(path):
    """Rows of a CSV written by `rovib --all` (dicts of strings); empty when absent."""
    if not os.path.exists(path):
        return []
    lines = [l.strip() for l in open(path) if l.strip() and not l.startswith("#")]
    head = lines[0].split(",")
    return [dict(zip(head, l.split(","))) for l in lines[1:]]


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("command", choices=["selftest", "rovib", "j0", "rigid", "peer"])
    ap.add_argument("--molecule", default="H2O")
    ap.add_argument("--J", default="0-3")
    for key, typ in (("n", int), ("a", float), ("b", float), ("n1", int), ("a1", float), ("b1", float),
                     ("n2", int), ("a2", float), ("b2", float), ("nang", int), ("ceiling", float)):
        ap.add_argument("--" + key, type=typ)
    ap.add_argument("--cutoff", action="store_true", help="n - k angular points in block k")
    ap.add_argument("--limit", type=float)
    ap.add_argument("--converge", action="store_true")
    ap.add_argument("--bands")
    ap.add_argument("--all")
    ap.add_argument("--save")
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--k", help="peer: eigenvalues asked of the kmin = 0 and 1 blocks, e.g. 9,7 (default 10,10)")
    ap.add_argument("--ncv", type=int, help="peer: Lanczos vectors (default scipy's)")
    args = ap.parse_args()
    if args.command == "selftest":
        sys.exit(0 if selftest() else 1)
    if args.command == "rovib":
        args.limit = 4300.0 if args.limit is None else args.limit
        cmd_rovib(args)
    elif args.command == "j0":
        args.limit = 10000.0 if args.limit is None else args.limit
        cmd_j0(args)
    elif args.command == "rigid":
        if args.J == "0-3":
            args.J = "0-7"
        cmd_rigid(args)
    else:
        cmd_peer(args)


if __name__ == "__main__":
    main()
