"""What the module refuses, and how: a value the program refuses is a
ValueError naming the keyword and the value in the program's words, before
any work; a value of the wrong type a TypeError; a run that did not do all it
was asked an IncompleteRunWarning that a filter makes an error."""

import warnings

import pytest
import wexla
from conftest import SMALL_J0

# keywords, the exception, what its message says (every fragment).
REFUSED = [
    (dict(grid={"nr": 1}), ValueError, ['grid["nr"]: "1", expected a radial grid size from 2 to 70']),
    (dict(grid={"nx": 121}), ValueError, ['grid["nx"]: "121", expected an angular grid size from 2 to 120']),
    (dict(grid={"nr": 20, "nr_primitive": 10}), ValueError, ['grid["nr_primitive"] 10 is below grid["nr"] 20']),
    (dict(grid={"r_min": 5.0, "r_max": 6.0}), ValueError, ["cannot hold the ground level", 'grid["r_min"] at most 1.33']),
    (dict(grid={"ceiling": 0.0}), ValueError, ['grid["ceiling"]: "0.0", expected a cap above 0 hartree']),
    (dict(grid={"nq": 3}), ValueError, ["grid: unknown key 'nq'", "nr, nr_primitive, r_min, r_max, nx, ceiling"]),
    (dict(limit=-1), ValueError, ['limit: "-1.0", expected an energy of at least 0 cm-1']),
    (dict(limit=float("nan")), ValueError, ['limit: "nan" is not a finite number']),
    (dict(limit=1e9), ValueError, ["limit 1e+09: its levels would lie above the potential's cap"]),
    (dict(J=[1, 1]), ValueError, ["J = 1 is given twice"]),
    (dict(J=range(5, 12)), ValueError, ["J = 8 is above 7"]),
    (dict(J=[]), ValueError, ["J: an empty list, expected J from 0 to 7"]),
    (dict(J="0-x"), ValueError, ['"x" is not a J']),
    (dict(J=2, grid={"nx": 120}), ValueError, ['grid["nx"] 120 is above 119, the most angular points of J = 2']),
    (dict(J=2, check_convergence=True), ValueError, ["check_convergence is not available with J"]),
    (dict(molecule="XYZ"), ValueError, ['molecule: "XYZ", expected one of H2O, D2O, HDO', "(or masses M1,M2,M3)"]),
    (dict(molecule="H2O", masses=(1, 16, 1)), ValueError, ["molecule and masses both choose the molecule"]),
    (dict(masses=(0, 16, 1)), ValueError, ['masses: "0.0" (mass 1 of 3), expected a mass above 0 u']),
    (dict(masses=(1, 16)), ValueError, ["expected three masses in u"]),
    (dict(molecule="D2O", grid={"nr1": 12}), ValueError, ['grid["nr1"]: D2O has equal end masses', 'expected grid["nr"]']),
    (dict(threads=0), ValueError, ['threads: "0", expected a thread count from 1 to 1024']),
    (dict(max_steps=0), ValueError, ['max_steps: "0", expected a number of Lanczos steps from 1 to 1000000']),
    (dict(bound_max=0.0), ValueError, ['bound_max: "0.0", expected a bound above 0 cm-1']),
    (dict(grid={"nr": 2.5}), TypeError, ['grid["nr"]: expected a whole number, got 2.5']),
    (dict(limit="8000"), TypeError, ["limit: expected a number, got '8000'"]),
    (dict(threads=True), TypeError, ["threads: expected a number, got True"]),
    (dict(J=[1.5]), TypeError, ["J: expected whole numbers, got 1.5"]),
    (dict(J=object()), TypeError, ["J: expected a J, a list of them or a range"]),
    (dict(molecule=18), TypeError, ["molecule: expected a name, got 18"]),
    (dict(masses=(1, "16", 1)), TypeError, ["masses: expected a number, got '16'"]),
    (dict(grid=[("nr", 12)]), TypeError, ["grid: expected a mapping"]),
    (dict(check_convergence=1), TypeError, ["check_convergence: expected True or False"]),
    (dict(progress="yes"), TypeError, ["progress: expected a callable, True or None"]),
]


@pytest.mark.parametrize("keywords,error,fragments", REFUSED, ids=[repr(c[0]) for c in REFUSED])
def test_refused_before_any_work(keywords, error, fragments):
    told = []
    with pytest.raises(error) as caught:
        wexla.levels(**{"progress": told.append, **keywords})
    message = str(caught.value)
    for fragment in fragments:
        assert fragment in message
    # Neither the program's option names nor its pointer to --help.
    assert "--" not in message and "see --help" not in message
    assert type(caught.value) is error
    assert told == []  # refused before the run's first stage


def test_an_unknown_keyword_is_pythons_type_error():
    with pytest.raises(TypeError, match="svg_spectrum"):
        wexla.levels(svg_spectrum="s.svg")


def test_an_incomplete_run_warns_and_a_filter_makes_it_an_error():
    with warnings.catch_warnings(record=True) as told:
        warnings.simplefilter("always")
        frame = wexla.levels(limit=8000, grid=SMALL_J0, max_steps=60, threads=2)
    incomplete = [w for w in told if w.category is wexla.IncompleteRunWarning]
    assert len(incomplete) == 1
    text = str(incomplete[0].message)
    assert "the run did not do all it was asked" in text and "raise max_steps, or bound_max" in text
    assert incomplete[0].filename == __file__  # the warning points at the caller's line
    assert frame.attrs["complete"] is False and len(frame) == 0
    assert list(frame.columns)[:3] == ["number", "energy_cm1", "above_lowest_cm1"]
    with warnings.catch_warnings():
        warnings.simplefilter("error", wexla.IncompleteRunWarning)
        with pytest.raises(wexla.IncompleteRunWarning, match="step cap"):
            wexla.levels(limit=8000, grid=SMALL_J0, max_steps=60, threads=2)
    assert issubclass(wexla.IncompleteRunWarning, UserWarning)


def test_a_complete_run_on_a_small_grid_says_so_with_a_run_warning():
    with warnings.catch_warnings(record=True) as told:
        warnings.simplefilter("always")
        wexla.levels(limit=6000, grid=SMALL_J0, threads=2)
    categories = [w.category for w in told]
    assert categories == [wexla.RunWarning]
    assert 'grid["nr"] 10 below 26' in str(told[0].message)
