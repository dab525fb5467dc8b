"""wexla.transitions and wexla.partition against the program's line list:
the columns of --transitions-csv and every value to the last bit, whichever
way the lines are made (from a run's kept states, its table's run made
again, the run itself); a Python dipole that is the program's charges, its
calls and refusals; Q(T) from the run's levels."""

import csv
import io
import json
import math
import subprocess

import numpy as np
import pytest
import wexla
from conftest import SANITIZED, SMALL_ROTATION, grid_words, program

KEYWORDS = dict(J=range(0, 3), limit=1500, grid=SMALL_ROTATION)
WORDS = ["--J", "0-2", "--limit", "1500"] + grid_words(SMALL_ROTATION)


def program_lines(args: list, folder) -> list:
    path = folder / "lines.csv"
    done = subprocess.run(
        [program(), "--threads", "3", "--transitions-csv", str(path), "--dipole", "charges"] + WORDS + args,
        capture_output=True,
        text=True,
    )
    assert done.returncode == 0, done.stderr
    return list(csv.DictReader(io.StringIO(path.read_text())))


def differences(rows: list, table) -> list:
    assert list(table.columns) == list(rows[0].keys())
    assert len(table) == len(rows)
    out = []
    for i, row in enumerate(rows):
        for column, text in row.items():
            value = table[column].iloc[i]
            if table[column].dtype == np.float64:
                same = (text == "" and math.isnan(value)) or (text != "" and float(text).hex() == float(value).hex())
            elif table[column].dtype == object:
                same = text == value
            else:
                same = int(text) == value
            if not same:
                out.append(f"line {i + 1} {column}: CSV {text!r}, module {value!r}")
    return out


# The line list's keywords, the program's words.
SELECTIONS = [
    ("at 296 K", dict(temperature=296), ["--temperature", "296"]),
    ("no temperature: no intensity", dict(), []),
    (
        "a lower limit, a range, a least intensity",
        dict(temperature=500, lower_limit=200, wavenumber_range=(10, 1700), intensity_min=1e-24),
        ["--temperature", "500", "--lower-limit", "200", "--wavenumber-range", "10-1700", "--intensity-min", "1e-24"],
    ),
]


# Under the sanitizers, several times slower, the first alone.
if SANITIZED:
    SELECTIONS = SELECTIONS[:1]


@pytest.mark.parametrize("name,keywords,words", SELECTIONS, ids=[s[0] for s in SELECTIONS])
def test_every_line_is_the_programs_whichever_way_it_is_made(name, keywords, words, tmp_path):
    rows = program_lines(words, tmp_path)
    assert rows
    run = wexla.run(threads=1, **KEYWORDS)
    made = {
        "from the run's kept states": wexla.transitions(run, **keywords),
        "from its table, the run made again": wexla.transitions(wexla.levels(threads=2, **KEYWORDS), **keywords),
        "by the run itself": wexla.run(threads=2, dipole="charges", keep_states=False, **KEYWORDS, **keywords).transitions,
    }
    for how, table in made.items():
        assert not differences(rows, table), (how, differences(rows, table)[:10])
        assert table.attrs["surface"] == "charges"
        assert (table.attrs["partition"] is None) == ("temperature" not in keywords)


def charges(r1, r2, cos_theta):
    """The program's --dipole charges (dipole/charges.h) in numpy: +q on each
    end atom, -2q on the oxygen, q from 1.8546 D at the surface's minimum."""
    debye = 0.3934303  # e bohr
    r_e, c_e = 1.8102076791032335, -0.2503740383823295
    q = 1.8546 * debye / (2.0 * r_e * np.sqrt((1.0 + c_e) / 2.0))

    def half(x):
        return np.where(x > 0.0, x / 2.0, 0.0)

    return q * ((r1 + r2) * np.sqrt(half(1.0 + cos_theta))) / debye, q * ((r1 - r2) * np.sqrt(half(1.0 - cos_theta))) / debye


def test_a_python_dipole_equal_to_charges_gives_its_lines_bit_for_bit():
    calls = []

    def dipole(r1, r2, cos_theta):
        calls.append((r1, r2, cos_theta))
        return charges(r1, r2, cos_theta)

    run = wexla.run(threads=2, **KEYWORDS)
    ours = wexla.transitions(run, dipole=dipole, temperature=296)
    theirs = wexla.transitions(run, temperature=296)
    assert ours.drop(columns=[]).equals(theirs)
    for column in ("S_D2", "A_s1", "intensity_cm_per_molecule"):
        assert ours[column].to_numpy().tobytes() == theirs[column].to_numpy().tobytes()
    (r1, r2, c), = calls  # once, with every geometry of the quadrature
    assert r1.dtype == np.float64 and r1.ndim == 1 and r1.shape == r2.shape == c.shape and len(r1) > 1000
    assert np.all(r1 > 0) and np.all(np.abs(c) < 1)
    assert ours.attrs["surface"] == "the Python function " + dipole.__qualname__
    # The same in the run itself, on its own thread.
    calls.clear()
    inside = wexla.run(threads=2, dipole=dipole, temperature=296, keep_states=False, **KEYWORDS).transitions
    assert inside.equals(theirs) and len(calls) == 1


class Broken(Exception):
    pass


def raising(r1, r2, c):
    raise Broken("no surface here")


# A dipole's result, the exception it raises or what the ValueError says.
BAD_DIPOLES = [
    ("one array", lambda r1, r2, c: r1, ValueError, "expected two arrays (bisector, perpendicular)"),
    ("a component too short", lambda r1, r2, c: (r1[:-1], r2), ValueError, "bisector component of (" ),
    ("a scalar", lambda r1, r2, c: (1.0, r2), ValueError, "bisector component of ()"),
    ("text", lambda r1, r2, c: (r1, "x"), ValueError, "perpendicular component"),
    ("a value that is not finite", lambda r1, r2, c: (r1 * np.nan, r2), ValueError, "not finite at geometry 0 (r1 "),
    ("an exception of its own", raising, Broken, "no surface here"),
]


@pytest.mark.parametrize("name,dipole,error,fragment", BAD_DIPOLES, ids=[b[0] for b in BAD_DIPOLES])
def test_a_dipole_that_cannot_be_used_is_refused(name, dipole, error, fragment):
    run = wexla.run(J=1, limit=500, grid=SMALL_ROTATION, threads=2)
    with pytest.raises(error) as caught:
        wexla.transitions(run, dipole=dipole)
    assert fragment in str(caught.value)


REFUSED = [
    (dict(J=None), dict(), 'dipole needs J: the lines join rotational levels'),
    (dict(J=0), dict(), "dipole with J 0: no line joins two J = 0 levels"),
    (dict(J=1), dict(dipole="dots"), 'dipole: "dots", expected charges'),
    (dict(J=1), dict(intensity_min=1e-20), "intensity_min needs temperature"),
    (dict(J=1), dict(temperature=0), 'temperature: "0.0", expected a temperature above 0 K'),
    (dict(J=1), dict(wavenumber_range=(100, 50)), "wavenumber_range"),
    (dict(J=1, molecule=None, masses=(1.2, 16, 1.2)), dict(temperature=296), "the nuclear spin weights of custom"),
]


@pytest.mark.parametrize("run_keywords,keywords,fragment", REFUSED, ids=[r[2] for r in REFUSED])
def test_refused_in_the_programs_words(run_keywords, keywords, fragment):
    run = wexla.run(limit=500, grid=SMALL_ROTATION, threads=2, **run_keywords)
    with pytest.raises(ValueError) as caught:
        wexla.transitions(run, **keywords)
    assert fragment in str(caught.value) and "--" not in str(caught.value)


def test_a_table_that_is_not_its_runs_is_refused():
    table = wexla.levels(J=1, limit=500, grid=SMALL_ROTATION, threads=2)
    changed = table.copy()
    changed.loc[0, "energy_cm1"] += 1e-9
    with pytest.raises(ValueError, match="not those of its run"):
        wexla.transitions(changed)
    with pytest.raises(TypeError, match="expected a wexla.Run or the DataFrame"):
        wexla.transitions(table.to_records())


def test_an_exception_of_progress_stops_the_lines():
    run = wexla.run(threads=2, **KEYWORDS)

    def progress(p):
        if p.kind == "step":
            raise Broken("enough")

    with pytest.raises(Broken):
        wexla.transitions(run, progress=progress)
    assert len(wexla.transitions(run)) > 0  # the run is whole


def test_partition_is_the_sum_over_the_runs_levels_as_the_program_has_it():
    run = wexla.run(J=range(0, 4), limit=2000, threads=2)
    levels = run.levels
    weights = {"ortho": 3, "para": 1}
    c2 = 1.438776877  # cm K
    both = wexla.partition([100, 296.0], run)
    for q, T in zip(both, (100.0, 296.0)):
        expected = sum(
            weights[s] * (2 * j + 1) * math.exp(-c2 * e / T)
            for s, j, e in zip(levels["spin"], levels["J"], levels["above_ground_cm1"])
        )
        assert q.q == pytest.approx(expected, rel=1e-13) and q.temperature == T
        assert q.top_j == 3 and q.missing_J == [] and not q.converged
        assert "J = 3, the highest J of the run" in q.warning and "raise the top of J" in q.warning
    assert wexla.partition(296, levels) == both[1] == run.partition(296)  # its run made again
    # The program's Q of the same run (its JSON's partition function).
    done = subprocess.run(
        [program(), "--J", "0-3", "--limit", "2000", "--partition", "100,296", "--json"], capture_output=True, text=True
    )
    printed = json.loads(done.stdout)["partition_function"]["values"]
    assert [p["Q"] for p in printed] == [q.q for q in both]


PARTITION_REFUSED = [
    (-5, dict(J=range(0, 2)), 'T "-5.0": "-5.0" K, expected temperatures above 0'),
    ([296, 296], dict(J=range(0, 2)), '"296.0" K is given twice'),
    (296, dict(J=None, grid={"nr": 10, "nr_primitive": 60, "nx": 16}), "T needs J: Q sums the rovibrational levels"),
    (296, dict(J=1, molecule=None, masses=(1.2, 16, 1.2)), "the nuclear spin weights of masses given by masses"),
]


@pytest.mark.parametrize("T,keywords,fragment", PARTITION_REFUSED, ids=[p[2] for p in PARTITION_REFUSED])
def test_partition_refused_in_the_programs_words(T, keywords, fragment):
    run = wexla.run(limit=800, threads=2, **{"grid": SMALL_ROTATION, **keywords})
    with pytest.raises(ValueError) as caught:
        wexla.partition(T, run)
    assert fragment in str(caught.value)
