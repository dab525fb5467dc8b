"""wexla.states: the levels' vectors and the grid as arrays over the run's
memory, the same bits as the program's --save-states files; the layout of
each kind of run, normalised vectors, arrays that outlive the run."""

import gc
import json
import subprocess

import numpy as np
import pytest
import wexla
from conftest import SMALL_J0, SMALL_ROTATION, grid_words, program


def test_the_half_grids_are_the_programs_saved_states(tmp_path):
    folder = tmp_path / "saved"
    done = subprocess.run(
        [program(), "--limit", "6000", "--threads", "3", "--save-states", str(folder)] + grid_words(SMALL_J0),
        capture_output=True,
        text=True,
    )
    assert done.returncode == 0, done.stderr
    st = wexla.states(limit=6000, grid=SMALL_J0, threads=1)
    assert st.kind == "half_grids"
    for npy, key in [
        ("radial_points", "r"),
        ("radial_weights", "r_weights"),
        ("angular_points", "x"),
        ("angular_weights", "x_weights"),
        ("A1_pairs", "pairs_A1"),
        ("B2_pairs", "pairs_B2"),
    ]:
        saved = np.load(folder / f"{npy}.npy")
        assert saved.dtype == st.grid[key].dtype and np.array_equal(saved, st.grid[key]), npy
    index = json.load(open(folder / "index.json"))
    assert len(index["levels"]) == len(st.vectors) == len(st.levels)
    saved = {block: np.load(folder / f"{block}_vectors.npy") for block in ("A1", "B2")}
    row = {"A1": 0, "B2": 0}
    for n, symmetry in enumerate(st.levels["symmetry"]):
        v = st.vectors[n]
        assert v.shape == saved[symmetry].shape[1:]
        assert v.tobytes() == saved[symmetry][row[symmetry]].tobytes(), f"level {n + 1}"
        row[symmetry] += 1


def test_a_rotational_run_is_the_programs_saved_states(tmp_path):
    """--J: each (J, parity) block's vectors (levels, projections, nr, nr2,
    n), its levels in ascending energy, and the grids with their weights."""
    folder = tmp_path / "saved"
    done = subprocess.run(
        [program(), "--J", "1,2", "--limit", "1500", "--threads", "3", "--save-states", str(folder)]
        + grid_words(SMALL_ROTATION),
        capture_output=True,
        text=True,
    )
    assert done.returncode == 0, done.stderr
    st = wexla.states(J=[1, 2], limit=1500, grid=SMALL_ROTATION, threads=1)
    assert st.kind == "rotational"
    for npy, key in [("radial_points", "r1"), ("radial_weights", "r1_weights"), ("radial_weights", "r2_weights")]:
        assert np.load(folder / f"{npy}.npy").tobytes() == st.grid[key].tobytes(), key
    index = json.load(open(folder / "index.json"))
    by_number = {s["number"]: s for s in index["states"]}
    files = {}
    for n in range(len(st.levels)):
        saved = by_number[n + 1]
        assert (saved["J"], saved["parity"]) == (st.levels["J"].iloc[n], st.levels["parity"].iloc[n])
        if saved["file"] not in files:
            files[saved["file"]] = np.load(folder / saved["file"])
        assert st.vectors[n].tobytes() == files[saved["file"]][saved["row"]].tobytes(), f"level {n + 1}"
        kmin = st.levels["J"].iloc[n] + 1 - st.vectors[n].shape[0]
        for k in range(st.vectors[n].shape[0]):
            points = np.load(folder / f"angular_points_k{kmin + k:02d}.npy")
            weights = np.load(folder / f"angular_weights_k{kmin + k:02d}.npy")
            assert points.tobytes() == st.angular_points(n)[k].tobytes()
            assert weights.tobytes() == st.angular_weights(n)[k].tobytes()


def test_arrays_share_the_runs_memory_read_only_and_outlive_it():
    st = wexla.states(limit=6000, grid=SMALL_J0, threads=2)
    v = st.vectors[0]
    r = st.grid["r"]
    assert not v.flags.owndata and not v.flags.writeable and v.base is not None
    assert not r.flags.owndata
    with pytest.raises(ValueError):
        v[0, 0] = 1.0
    copy = v.copy()
    del st
    gc.collect()
    assert np.array_equal(v, copy)  # the run is kept while an array of it lives
    assert r[0] > 0


# name, keywords, the kind of run.
KINDS = [
    ("J = 0, HDO: one block on the full grid", dict(molecule="HDO", limit=5000, grid={"nr": 12, "nr_primitive": 60, "nx": 16}), "full_grid"),
    ("J = 1-2, H2O: the projections of each (J, parity) block", dict(J=[1, 2], limit=1500, grid=SMALL_ROTATION), "rotational"),
]


@pytest.mark.parametrize("name,keywords,kind", KINDS, ids=[k[0] for k in KINDS])
def test_each_kind_of_run_has_its_layout_and_normalised_vectors(name, keywords, kind):
    st = wexla.states(threads=2, **keywords)
    assert st.kind == kind
    nr, nx = keywords["grid"]["nr"], keywords["grid"]["nx"]
    assert st.grid["r1"].shape == (nr,) and st.grid["r2"].shape == (nr,)
    assert len(st.vectors) == len(st.levels) > 0
    for n, v in enumerate(st.vectors):
        assert np.sum(v * v) == pytest.approx(1.0, abs=1e-12)
        full = st.on_full_grid(n)
        assert full.flags.owndata and np.array_equal(full.reshape(-1), v.reshape(-1))
        points = st.angular_points(n)
        if kind == "rotational":
            J = int(st.levels["J"].iloc[n])
            parity = st.levels["parity"].iloc[n]
            kmin = (J + (0 if parity == "+" else 1)) % 2
            assert v.shape == (J - kmin + 1, nr, nr, nx)
            assert points.shape == (J - kmin + 1, nx)
            assert np.all(np.diff(points, axis=1) > 0) and np.all(np.abs(points) < 1)
        else:
            assert v.shape == (nr, nr, nx)
            assert np.array_equal(points[0], st.grid["x"])


def test_the_half_grids_unpacked_on_the_full_grid():
    """(|i j k> + |j i k>)/sqrt(2) for A1, - for B2: a level's full-grid
    coefficients are (anti)symmetric under R1 <-> R2 and keep its norm."""
    st = wexla.states(limit=6000, grid=SMALL_J0, threads=2)
    for n, symmetry in enumerate(st.levels["symmetry"]):
        full = st.on_full_grid(n)
        assert full.shape == (10, 10, 16)
        sign = 1 if symmetry == "A1" else -1
        assert np.array_equal(full, sign * full.transpose(1, 0, 2))
        assert np.sum(full * full) == pytest.approx(1.0, abs=1e-12)


def test_levels_keep_no_states_and_a_run_without_them_says_so():
    run = wexla.run(limit=6000, grid=SMALL_J0, threads=2, keep_states=False)
    with pytest.raises(RuntimeError, match="kept no states"):
        run.states()
    with pytest.raises(IndexError):
        wexla.run(limit=6000, grid=SMALL_J0, threads=2).states().on_full_grid(10**6)
