#!/usr/bin/env python3
"""The peer for the rotational blocks: scipy's restarted Lanczos (eigsh) on a
numpy action of the Hamiltonian of each (J, parity) block, on the blocks
written by `wexla3d-dump-grid --J N`.

    peer_eigsh_rotation.py GRID_FILE [LIMIT_CM1]

Block (J, p) holds the projections k = kmin .. J of J on the body-fixed z axis
(along R2), each on the full R1 x R2 grid and its own angular points; a vector
psi[k, i, j, a]. Acting on the wavefunction times R1 R2:
    (H psi)_k = T1 psi_k (first index) + T2 psi_k (second index)
              + (g1_i + g2_j) t_k psi_k (angular index)
              + (V_k + g2_j [J(J+1) - 2k^2]) psi_k
              - g2_j (up(k-1) psi_{k-1} + down(k+1) psi_{k+1})
(the neighbouring projections only; up and down as the file gives them).

The ground level is the lowest eigenvalue of the J = 0 block. Every other block
asks eigsh (which='SA', tol 1e-12) for its lowest K eigenvalues, K = 10 at
first and 8 more each time all K lie at or below LIMIT_CM1 (default 2000)
above the ground, until one lies above it: a user's way to get every level
below the limit. Prints one line per level up to the limit,
    J parity energy_cm1 above_ground_cm1
(cm-1 with 9 decimals; parity + or -, (-1)^(J + kmin)), a comment line per block
    # block J p: dim D, K eigenvalues asked, N products, S seconds
then "products N" (applications of H in all blocks, the ground's included)
and "seconds S" (the eigensolver calls alone, the ground's included).
"""
import sys
import time

try:
    import numpy as np
    from scipy.sparse.linalg import LinearOperator, eigsh
except ImportError as missing:
    sys.stderr.write(
        f"peer_eigsh_rotation.py: {missing}: needs numpy and scipy for this python "
        f"({sys.executable}); on Debian: apt-get install -y python3-scipy\n")
    sys.exit(2)

CM1_PER_HARTREE = 219474.64
TOL = 1e-12
K_FIRST, K_MORE = 10, 8


def fail(message):
    sys.stderr.write(f"peer_eigsh_rotation.py: {message}\n")
    sys.exit(2)


def read_blocks(path):
    """The shared radial records and a list of blocks, each a dict of its records."""
    shared, blocks = {}, []
    with open(path) as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            fields = line.split()
            name, count = fields[0], int(fields[1])
            values = np.array(fields[2:], dtype=float)
            if values.size != count:
                fail(f"{path}: record {name}: {values.size} values, expected {count}")
            if name == "block":
                j, p, kmin, n = (int(v) for v in values)
                blocks.append({"J": j, "p": p, "kmin": kmin, "n": n})
            elif blocks:
                blocks[-1][name] = values
            else:
                shared[name] = values
    for name in ("nr1", "nr2", "t1", "t2", "g1", "g2"):
        if name not in shared:
            fail(f"{path}: no record {name}: not a file of wexla3d-dump-grid --J N")
    if not blocks or blocks[0]["J"] != 0:
        fail(f"{path}: the first block is not J = 0")
    return shared, blocks


class BlockOperator:
    """The action of one (J, parity) block, counting its applications."""

    def __init__(self, shared, block):
        n1, n2 = int(shared["nr1"][0]), int(shared["nr2"][0])
        j, kmin, n = block["J"], block["kmin"], block["n"]
        ks = range(kmin, j + 1)
        nb = len(ks)
        self.shape = (nb, n1, n2, n)
        self.dim = nb * n1 * n2 * n
        self.t1 = shared["t1"].reshape(n1, n1, order="F")
        self.t2 = shared["t2"].reshape(n2, n2, order="F")
        g1, g2 = shared["g1"], shared["g2"]
        self.gsum = (g1[:, None] + g2[None, :])[None, :, :, None]
        self.g2 = g2[None, None, :, None]
        # Matrices transposed, so that psi @ m.T is the sum over the input's points.
        self.tT = np.stack([block[f"t.{k}"].reshape(n, n, order="F").T for k in ks])
        self.diag = np.stack([block[f"v.{k}"].reshape(n1, n2, n) + g2[None, :, None] * (j * (j + 1) - 2 * k * k)
                              for k in ks])
        self.upT = np.stack([block[f"up.{k}"].reshape(n, n, order="F").T for k in ks[:-1]]) if nb > 1 else None
        self.downT = np.stack([block[f"down.{k}"].reshape(n, n, order="F").T for k in ks[1:]]) if nb > 1 else None
        self.products = 0

    def matvec(self, flat):
        self.products += 1
        nb, n1, n2, n = self.shape
        psi = flat.reshape(self.shape)
        s = np.matmul(self.t1, psi.reshape(nb, n1, n2 * n)).reshape(self.shape)
        s += np.matmul(self.t2, psi.reshape(nb * n1, n2, n)).reshape(self.shape)
        c = np.matmul(psi.reshape(nb, n1 * n2, n), self.tT).reshape(self.shape)
        out = s + self.gsum * c + self.diag * psi
        if nb > 1:
            q = np.empty(self.shape)
            q[0] = 0.0
            q[1:] = np.matmul(psi[:-1].reshape(nb - 1, n1 * n2, n), self.upT).reshape(nb - 1, n1, n2, n)
            q[:-1] += np.matmul(psi[1:].reshape(nb - 1, n1 * n2, n), self.downT).reshape(nb - 1, n1, n2, n)
            out -= self.g2 * q
        return out.reshape(self.dim)


def lowest(op, k):
    a = LinearOperator((op.dim, op.dim), matvec=op.matvec, dtype=float)
    start = time.perf_counter()
    values = eigsh(a, k=k, which="SA", tol=TOL, return_eigenvectors=False)
    return np.sort(values), time.perf_counter() - start


def main():
    if len(sys.argv) not in (2, 3):
        sys.stderr.write(__doc__)
        sys.exit(2)
    limit = float(sys.argv[2]) if len(sys.argv) == 3 else 2000.0
    shared, blocks = read_blocks(sys.argv[1])
    ground_op = BlockOperator(shared, blocks[0])
    values, seconds = lowest(ground_op, 1)
    ground = values[0]
    products = ground_op.products
    print(f"# block 0 {blocks[0]['p']}: dim {ground_op.dim}, 1 eigenvalue asked, {ground_op.products} products, "
          f"{seconds:.3f} seconds")
    top = ground + limit / CM1_PER_HARTREE
    lines = []
    for block in blocks[1:]:
        op = BlockOperator(shared, block)
        k = K_FIRST
        block_seconds = 0.0
        while True:
            k = min(k, op.dim - 1)
            values, spent = lowest(op, k)
            block_seconds += spent
            if values[-1] > top or k == op.dim - 1:
                break
            k += K_MORE
        seconds += block_seconds
        products += op.products
        print(f"# block {block['J']} {block['p']}: dim {op.dim}, {k} eigenvalues asked, {op.products} products, "
              f"{block_seconds:.3f} seconds")
        parity = "+" if (block["J"] + block["kmin"]) % 2 == 0 else "-"
        for e in values[values <= top]:
            lines.append((e, f"{block['J']} {parity} {e * CM1_PER_HARTREE:.9f} {(e - ground) * CM1_PER_HARTREE:.9f}"))
    for _, line in sorted(lines):
        print(line)
    print(f"products {products}")
    print(f"seconds {seconds:.3f}")


if __name__ == "__main__":
    main()
