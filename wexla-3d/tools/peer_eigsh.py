#!/usr/bin/env python3
"""The peer a user would reach for: scipy's restarted Lanczos (eigsh) on a numpy
Hamiltonian action, on the grid written by wexla3d-dump-grid.

    peer_eigsh.py GRID_FILE [LEVELS]

The action on the full grid psi[i, j, k] is three dense contractions and a
diagonal, as in wexla-3d:
    H psi = T_R psi (first index) + T_R psi (second index)
            + (g_i + g_j) T_x psi (third index) + v psi.
The LEVELS (default 40) lowest eigenvalues of the full grid (both exchange
symmetries) are printed, one per line: energy in cm-1 and the exchange label
(A1 if the eigenvector is symmetric under R1 <-> R2, B2 if antisymmetric), then
a line "seconds S" with the time of the eigensolver alone. A grid with the
records nr2, t_r2 and g2 (a molecule with unequal end masses) has R2's own
points, R2's kinetic matrix and g2 in the second term; its levels are A'.

Accuracy: eigsh stops when each Ritz pair's residual is below tol * |theta|;
an eigenvalue lies within the residual of its Ritz value, so tol = 5e-7 keeps
every level below 20000 cm-1 (absolute) within 0.01 cm-1.
"""
import sys
import time

try:
    import numpy as np
    from scipy.sparse.linalg import LinearOperator, eigsh
except ImportError as missing:
    sys.stderr.write(
        f"peer_eigsh.py: {missing}: needs numpy and scipy for this python "
        f"({sys.executable}); on Debian: apt-get install -y python3-scipy\n")
    sys.exit(2)

CM1_PER_HARTREE = 219474.64
TOL = 5e-7


def read_grid(path):
    records = {}
    with open(path) as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            fields = line.split()
            name, count = fields[0], int(fields[1])
            values = np.array(fields[2:], dtype=float)
            if values.size != count:
                sys.stderr.write(f"peer_eigsh.py: {path}: record {name}: {values.size} values, expected {count}\n")
                sys.exit(2)
            records[name] = values
    return records


def main():
    if len(sys.argv) not in (2, 3):
        sys.stderr.write(__doc__)
        sys.exit(2)
    levels = int(sys.argv[2]) if len(sys.argv) == 3 else 40
    g = read_grid(sys.argv[1])
    # A molecule with unequal end masses has a grid of its own for R2
    # (records nr2, t_r2, g2) and no exchange symmetry.
    nr, nx = int(g["nr"][0]), int(g["nx"][0])
    asymmetric = "nr2" in g
    nr2 = int(g["nr2"][0]) if asymmetric else nr
    t_r = g["t_r"].reshape(nr, nr, order="F")
    t_r2 = g["t_r2"].reshape(nr2, nr2, order="F") if asymmetric else t_r
    t_x = g["t_x"].reshape(nx, nx, order="F")
    g_sum = (g["g"][:, None] + (g["g2"] if asymmetric else g["g"])[None, :])[:, :, None]
    v = g["v"].reshape(nr, nr2, nx)
    n = nr * nr2 * nx

    def matvec(flat):
        psi = flat.reshape(nr, nr2, nx)
        a = (t_r @ psi.reshape(nr, nr2 * nx)).reshape(nr, nr2, nx)
        b = np.matmul(t_r2, psi)
        c = psi @ t_x.T
        return (a + b + g_sum * c + v * psi).reshape(n)

    op = LinearOperator((n, n), matvec=matvec, dtype=float)
    start = time.perf_counter()
    values, vectors = eigsh(op, k=levels, which="SA", tol=TOL)
    seconds = time.perf_counter() - start
    order = np.argsort(values)
    for q in order:
        if asymmetric:
            print(f"{values[q] * CM1_PER_HARTREE:.6f} A'")
            continue
        psi = vectors[:, q].reshape(nr, nr, nx)
        parity = float(np.sum(psi * psi.transpose(1, 0, 2)))
        print(f"{values[q] * CM1_PER_HARTREE:.6f} {'A1' if parity > 0 else 'B2'}")
    print(f"seconds {seconds:.3f}")


if __name__ == "__main__":
    main()
