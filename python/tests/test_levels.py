"""wexla.levels against the program's CSV: the same columns in the same order
and every value to the last bit (the CSV's floats read with float(), which
gives back the double the program printed), for each kind of run; a
DataFrame with pandas, a structured array without it."""

import math

import numpy as np
import pytest
import wexla
from conftest import SMALL_J0, SMALL_ROTATION, grid_words, program_csv

# name, the module's keywords, the program's words. The module runs on one
# thread, the program on three: the numbers do not depend on the threads.
CASES = [
    ("J = 0, H2O", dict(limit=8000, grid=SMALL_J0), ["--limit", "8000"] + grid_words(SMALL_J0)),
    (
        "J = 0, HDO on the full grid",
        dict(molecule="HDO", limit=5000, grid={"nr": 12, "nr_primitive": 60, "nx": 16}),
        ["--isotopologue", "HDO", "--limit", "5000", "--nr", "12", "--nr-primitive", "60", "--nx", "16"],
    ),
    (
        "J = 0 with a convergence check (its change columns, empty where a level has no partner)",
        dict(limit=5000, grid=SMALL_J0, check_convergence=True),
        ["--limit", "5000", "--check-convergence"] + grid_words(SMALL_J0),
    ),
    (
        "rotational, J = 0-2, H2O",
        dict(J=range(0, 3), limit=1500, grid=SMALL_ROTATION),
        ["--J", "0-2", "--limit", "1500"] + grid_words(SMALL_ROTATION),
    ),
    (
        "rotational, J = 1, the default limit of its J",
        dict(J=1, grid=SMALL_ROTATION),
        ["--J", "1"] + grid_words(SMALL_ROTATION),
    ),
    (
        "rotational, J = 1,3, D2O by its masses",
        dict(J=[3, 1], masses=(2.01410177812, 15.99491461956, 2.01410177812), limit=1000, grid=SMALL_ROTATION),
        ["--J", "1,3", "--masses", "2.01410177812,15.99491461956,2.01410177812", "--limit", "1000"]
        + grid_words(SMALL_ROTATION),
    ),
]


def same(text: str, value, kind: str) -> bool:
    """A CSV field and the module's value of a column of `kind`."""
    if kind == "real":
        return (text == "" and math.isnan(value)) or (text != "" and float(text).hex() == float(value).hex())
    if kind == "integer":
        return (text == "" and value is None) or (text != "" and int(text) == value)
    if kind == "yes_no":
        return text == ("yes" if value else "no")
    return text == value


def kinds(table) -> dict:
    return {name: kind for name, kind, _, _ in table}


@pytest.mark.parametrize("name,keywords,words", CASES, ids=[c[0] for c in CASES])
def test_every_value_is_the_programs(name, keywords, words):
    rows = program_csv(words + ["--threads", "3"])
    assert rows, "the program found no level"
    frame = wexla.levels(threads=1, **keywords)
    assert list(frame.columns) == list(rows[0].keys())
    assert len(frame) == len(rows)
    session_kinds = {}
    for column in frame.columns:
        dtype = frame[column].dtype
        session_kinds[column] = (
            "real"
            if dtype == np.float64
            else "yes_no"
            if dtype == np.bool_
            else "integer"
            if str(dtype) in ("int64", "Int64")
            else "text"
        )
    differences = []
    for i, row in enumerate(rows):
        for column, text in row.items():
            value = frame[column].iloc[i]
            if session_kinds[column] == "integer":
                value = None if value is wexla._pandas().NA else int(value)
            if not same(text, value, session_kinds[column]):
                differences.append(f"row {i + 1} {column}: CSV {text!r}, module {value!r}")
    assert not differences, "\n".join(differences[:20])


def test_the_column_kinds_are_the_csvs():
    """Integers, reals, text and yes/no as the columns say: the quanta and
    counts int64 (the second label nullable), energies float64, uncertain a
    bool, the symmetry text."""
    frame = wexla.levels(limit=6000, grid=SMALL_J0, threads=2)
    assert frame["number"].dtype == np.int64 and frame["copies"].dtype == np.int64
    assert frame["energy_cm1"].dtype == np.float64 and frame["mean_theta_deg"].dtype == np.float64
    assert frame["uncertain"].dtype == np.bool_
    assert str(frame["v1_2"].dtype) == "Int64"
    assert set(frame["symmetry"]) <= {"A1", "B2"}
    assert frame.attrs["molecule"] == "H2O" and frame.attrs["J"] == [] and frame.attrs["limit_cm1"] == 6000


def test_without_pandas_a_structured_array_of_the_same_values(monkeypatch):
    with_pandas = wexla.levels(J=[0, 1], limit=1200, grid=SMALL_ROTATION, threads=2)
    monkeypatch.setattr(wexla, "_pandas", lambda: None)
    table = wexla.levels(J=[0, 1], limit=1200, grid=SMALL_ROTATION, threads=2)
    assert isinstance(table, np.ndarray) and table.dtype.names == tuple(with_pandas.columns)
    for column in with_pandas.columns:
        if table.dtype[column] == np.float64:
            assert np.array_equal(table[column], with_pandas[column].to_numpy(), equal_nan=True), column
        else:
            assert list(table[column]) == list(with_pandas[column]), column
    j0 = wexla.levels(limit=6000, grid=SMALL_J0, threads=2)
    assert j0.dtype["v1_2"] == np.int64 and (j0["v1_2"] >= -1).all()


def test_the_run_says_what_it_was():
    run = wexla.run(J=1, molecule="D2O", limit=800, grid=SMALL_ROTATION, threads=2, keep_states=False)
    assert run.molecule == "D2O" and run.J == [1] and run.kind == "rotational"
    assert run.grid["nr"] == 10 and run.grid["nx"] == 12 and run.grid["nr2"] == 10
    assert run.lowest_cm1 == pytest.approx(3400, rel=0.05)  # D2O's zero-point energy, cm-1
    assert [r["block"] for r in run.runs][0] == "J = 0, parity +"
    assert not run.runs[0]["listed"] and all(r["listed"] for r in run.runs[1:])
    assert run.complete and run.threads == 2
    assert run.grid_notes and "grid" in run.grid_notes[0]
    assert set(run.levels["J"]) == {1}
