"""The vibrational and rovibrational levels of water and its isotopologues.

The run of the program wexla-3d as Python calls, with its options as keywords
(the same names where they make sense in Python, the same ranges, defaults
and checks) and its numbers to the last bit:

    >>> import wexla
    >>> df = wexla.levels(limit=8000)                        # J = 0, H2O
    >>> df = wexla.levels(J=range(0, 4), molecule="HDO", limit=2000)
    >>> st = wexla.states(molecule="D2O", limit=6000)        # vectors, grid

Energies are in cm-1, distances in bohr, angles in degrees, masses in u
(unified atomic mass units); the tables have the columns of the program's
CSV. help(wexla.levels) lists the keywords.
"""

from __future__ import annotations

import numbers
import re
import sys
import warnings
from typing import Any, Callable, Iterable, Mapping, NamedTuple, Optional, Union

import numpy as np

from . import _core

__version__: str = _core.__version__

__all__ = [
    "levels",
    "states",
    "run",
    "Run",
    "States",
    "Progress",
    "RunWarning",
    "IncompleteRunWarning",
]


class RunWarning(UserWarning):
    """What a run says about itself that the user should know: a grid its
    defaults were not checked for, a level that moves in a convergence check,
    no level found."""


class IncompleteRunWarning(RunWarning):
    """The run did not do all it was asked (the program's exit status 3): a
    block stopped at max_steps, no level found, a grid that does not hold the
    levels. Its table is complete as far as it goes. To make it an error:
    warnings.simplefilter("error", wexla.IncompleteRunWarning)."""


class Progress(NamedTuple):
    """One thing a run tells as it goes, handed to a progress callback.

    kind: "stage" (text: what the run does now), "step" (text: the block, "A1"
    or "J = 3, parity -"; J and parity its own; step its Lanczos step,
    converged_levels the levels converged at its last check), "warning" or
    "note" (text: the message). seconds: since the solve began.
    """

    kind: str
    text: str
    J: int
    parity: str
    step: int
    converged_levels: int
    seconds: float


# The keywords and the program's options they stand for; those of the grid
# are the keys of `grid`.
_KEYWORDS = {
    "J": "--J",
    "molecule": "--isotopologue",
    "masses": "--masses",
    "limit": "--limit",
    "threads": "--threads",
    "max_steps": "--max-steps",
    "bound_max": "--bound-max",
    "check_convergence": "--check-convergence",
}
_GRID_KEYS = {
    "nr": "--nr",
    "nr_primitive": "--nr-primitive",
    "r_min": "--r-min",
    "r_max": "--r-max",
    "nx": "--nx",
    "ceiling": "--ceiling",
    "nr1": "--nr1",
    "nr2": "--nr2",
}
# The program's table of options: each one's kind ("integer", "real", "text",
# "flag", ...), range and help.
_OPTIONS = {o["name"]: o for o in _core.option_table()}
# How a message names each option: by its keyword.
_PYTHON_NAMES = {option: keyword for keyword, option in _KEYWORDS.items()}
_PYTHON_NAMES.update({option: f'grid["{key}"]' for key, option in _GRID_KEYS.items()})
_OPTION_NAME = re.compile(r"--[A-Za-z0-9][A-Za-z0-9-]*")


def _python_words(text: str) -> str:
    """A message of the program with its options named by their keywords."""
    return _OPTION_NAME.sub(lambda m: _PYTHON_NAMES.get(m.group(0), m.group(0)), text)


def _number(name: str, kind: str, value: Any) -> str:
    """A number as the program reads it: a whole number for an integer
    option, the shortest text of the same double for a real one."""
    if isinstance(value, bool) or not isinstance(value, numbers.Real):
        raise TypeError(f"{name}: expected a number, got {value!r}")
    if kind == "integer":
        if not isinstance(value, numbers.Integral):
            raise TypeError(f"{name}: expected a whole number, got {value!r}")
        return str(int(value))
    return repr(float(value))


def _words(
    J: Union[None, int, str, Iterable[int]],
    molecule: Optional[str],
    limit: float,
    threads: Optional[int],
    grid: Optional[Mapping[str, float]],
    masses: Union[None, str, Iterable[float]],
    max_steps: Optional[int],
    bound_max: float,
    check_convergence: bool,
) -> list[str]:
    """The program's command line of the keywords."""
    words: list[str] = []

    def option(keyword_name: str, option_name: str, value: Any) -> None:
        words.extend([option_name, _number(keyword_name, _OPTIONS[option_name]["kind"], value)])

    if J is not None:
        if isinstance(J, str):
            text = J
        elif isinstance(J, numbers.Integral) and not isinstance(J, bool):
            text = str(int(J))
        else:
            try:
                items = list(J)
            except TypeError:
                raise TypeError(f"J: expected a J, a list of them or a range, got {J!r}") from None
            for j in items:
                if isinstance(j, bool) or not isinstance(j, numbers.Integral):
                    raise TypeError(f"J: expected whole numbers, got {j!r} in {J!r}")
            text = ",".join(str(int(j)) for j in items)
        words.extend(["--J", text])
    if molecule is not None:
        if not isinstance(molecule, str):
            raise TypeError(f"molecule: expected a name, got {molecule!r}")
        words.extend(["--isotopologue", molecule])
    if masses is not None:
        if isinstance(masses, str):
            text = masses
        else:
            try:
                text = ",".join(_number("masses", "real", m) for m in masses)
            except TypeError as e:
                if "masses:" in str(e):
                    raise
                raise TypeError(f"masses: expected three masses in u, got {masses!r}") from None
        words.extend(["--masses", text])
    option("limit", "--limit", limit)
    if threads is not None:
        option("threads", "--threads", threads)
    if max_steps is not None:
        option("max_steps", "--max-steps", max_steps)
    option("bound_max", "--bound-max", bound_max)
    if not isinstance(check_convergence, bool):
        raise TypeError(f"check_convergence: expected True or False, got {check_convergence!r}")
    if check_convergence:
        words.append("--check-convergence")
    if grid is not None:
        if not isinstance(grid, Mapping):
            raise TypeError(f"grid: expected a mapping of {', '.join(_GRID_KEYS)}, got {grid!r}")
        for key, value in grid.items():
            if key not in _GRID_KEYS:
                raise ValueError(f"grid: unknown key {key!r}, expected one of {', '.join(_GRID_KEYS)}")
            option(f'grid["{key}"]', _GRID_KEYS[key], value)
    return words


# ---------------------------------------------------------------------------
# The table as a DataFrame or a structured array.


def _pandas() -> Any:
    try:
        import pandas
    except ImportError:
        return None
    return pandas


def _table(columns: list, info: dict) -> Any:
    """The columns of the run's table: a pandas DataFrame when pandas is
    present, else a numpy structured array."""
    pd = _pandas()
    if pd is not None:
        data = {}
        for name, kind, values, empty in columns:
            if kind == "integer" and empty is not None:
                data[name] = pd.arrays.IntegerArray(np.asarray(values, dtype=np.int64), np.asarray(empty))
            elif kind == "text":
                data[name] = pd.Series(values, dtype=object)
            else:
                data[name] = values
        frame = pd.DataFrame(data)
        frame.attrs.update(
            {
                "molecule": info["molecule"],
                "J": list(info["J"]),
                "limit_cm1": info["limit_cm1"],
                "lowest_cm1": info["lowest_cm1"],
                "grid": dict(info["grid"]),
                "complete": info["complete"],
                "warnings": [_python_words(w) for w in info["warnings"]],
            }
        )
        return frame
    fields = []
    for name, kind, values, _ in columns:
        if kind == "integer":
            fields.append((name, np.int64))
        elif kind == "real":
            fields.append((name, np.float64))
        elif kind == "yes_no":
            fields.append((name, np.bool_))
        else:
            fields.append((name, f"U{max([1] + [len(v) for v in values])}"))
    rows = len(columns[0][2]) if columns else 0
    table = np.zeros(rows, dtype=fields)
    for name, _, values, _ in columns:
        table[name] = values
    return table


# ---------------------------------------------------------------------------
# Progress.


class _Bar:
    """A progress display: a tqdm bar when tqdm is installed, else a status
    line on the error stream (the stages and the blocks' steps, rewritten in
    place, on a terminal; one line per stage otherwise). The bar counts the
    Lanczos steps of every block."""

    def __init__(self) -> None:
        try:
            from tqdm import tqdm
        except ImportError:
            tqdm = None
        self._bar = tqdm(total=None, unit="step", desc="wexla", leave=False) if tqdm is not None else None
        self._steps: dict[str, int] = {}
        self._terminal = sys.stderr.isatty()

    def __call__(self, p: Progress) -> None:
        if self._bar is not None:
            if p.kind == "stage":
                self._bar.set_description(p.text)
            elif p.kind == "step":
                done = self._steps.get(p.text, 0)
                self._steps[p.text] = max(done, p.step)
                self._bar.set_postfix_str(f"{p.text}: {p.converged_levels} levels converged")
                self._bar.update(max(p.step - done, 0))
            return
        if p.kind == "stage":
            line = f"wexla: {p.text}, {p.seconds:.1f} s"
        elif p.kind == "step" and self._terminal:
            line = f"wexla: {p.text} block, Lanczos step {p.step}, {p.converged_levels} levels converged, {p.seconds:.1f} s"
        else:
            return
        if self._terminal:
            sys.stderr.write("\r" + line + "\x1b[K")
        else:
            sys.stderr.write(line + "\n")
        sys.stderr.flush()

    def close(self) -> None:
        if self._bar is not None:
            self._bar.close()
        elif self._terminal:
            sys.stderr.write("\r\x1b[K")
            sys.stderr.flush()


ProgressCallback = Callable[[Progress], Any]


# ---------------------------------------------------------------------------
# The run.


class States:
    """The levels' eigenvectors and the grid of a run, as numpy arrays over
    the run's own memory (read-only; the run is kept as long as one of them
    lives).

    kind: "half_grids" (J = 0, equal end masses: the A1 and B2 blocks of the
    exchange), "full_grid" (J = 0, unequal end masses: one block A' on the
    full R1 x R2 grid) or "rotational" (J given: each (J, parity) block).

    levels: the run's table (as wexla.levels gives it); vectors[n] belongs to
    its row n.

    grid, half grids: "r" (nr,) the radial points, bohr, the same for R1 and
    R2; "r_weights" their quadrature weights, bohr; "x" (nx,) the angular
    points, x = cos of the angle between the Radau vectors, ascending;
    "x_weights" their Gauss-Legendre weights (summing to 2); "pairs_A1",
    "pairs_B2" (pairs, 2) the 0-based radial index pair (i, j) of each block
    function, i >= j (A1), i > j (B2). vectors[n]: (pairs, nx), element
    [p, k] the coefficient on |i i k> (i = j) or (|i j k> +- |j i k>)/sqrt(2)
    (i > j; + A1, - B2), (i, j) row p of its block's pairs: the layout of the
    program's --save-states files.

    grid, full grid and rotational: "r1" (nr,) and "r2" (nr2,) the points of
    R1 and R2, bohr, "r1_weights" and "r2_weights" their quadrature weights;
    the full grid's "x" (nx,) and "x_weights". vectors[n]: (nr, nr2, nx) on
    the full grid, (projections, nr, nr2, nx) in a rotational run: element
    [k - kmin, i, j, a] the coefficient on |k> |R1_i> |R2_j> |x_a of block
    k>, one slice per projection k = kmin .. J of the level's block (kmin 0
    when J + p is even, 1 otherwise; p = 0 for parity +, 1 for -), whose
    angular points and weights angular_points(n) and angular_weights(n)
    give: the layout of the program's --save-states files for --J.

    Each vector is normalised: the sum of its squares is 1, its squares the
    probabilities of the grid points; a coefficient over sqrt(w_i w_j w_a)
    is the wavefunction's value at its point.
    """

    def __init__(self, session: Any, levels: Any) -> None:
        d = session.states()
        self._session = session
        self.kind: str = d["kind"]
        self.levels = levels
        self.grid: dict[str, np.ndarray] = dict(d["grid"])
        self.vectors: list[np.ndarray] = list(d["vectors"])

    def angular_points(self, n: int) -> np.ndarray:
        """Rotational run: the angular points x of each projection of level
        n's block, shape (projections, nx)."""
        if self.kind == "half_grids":
            return self.grid["x"][np.newaxis, :]
        return self._session.angular_points(n)

    def angular_weights(self, n: int) -> np.ndarray:
        """The quadrature weights of angular_points(n), shape (projections,
        nx): a point function's value at its point is 1/sqrt(w); for k = 0
        the Gauss-Legendre weights, summing to 2."""
        if self.kind == "half_grids":
            return self.grid["x_weights"][np.newaxis, :]
        return self._session.angular_weights(n)

    def on_full_grid(self, n: int) -> np.ndarray:
        """Level n's vector on the full product grid R1 x R2 x x (a copy):
        shape (nr, nr2, nx) at J = 0 (the half grids' pair functions
        unpacked), (projections, nr, nr2, nx) in a rotational run. Its value
        divided by sqrt(w_i w_j w_k) is the wavefunction at the point."""
        return self._session.on_full_grid(n)


class Run:
    """A solved run.

    levels: its table of levels (see wexla.levels). molecule, masses_amu (u:
    atom 1, the oxygen, atom 3), J (the list of a rotational run, empty at
    J = 0), limit_cm1, lowest_cm1 (the lowest level; of a rotational run the
    J = 0 ground level), grid (nr, nr2, nr_primitive, r_min and r_max in bohr,
    nx, ceiling in hartree), grid_notes (what the grid was not checked for),
    runs (each block's Lanczos steps, matrix-vector products, convergence and
    levels), memory_estimate_bytes, threads, complete (False: the program's
    exit status 3), warnings (what the run says about itself), notes.
    """

    def __init__(self, session: Any) -> None:
        info = session.info()
        self._session = session
        self.levels = _table(session.columns(), info)
        self.molecule: str = info["molecule"]
        self.masses_amu: tuple[float, float, float] = tuple(info["masses_amu"])
        self.kind: str = info["kind"]
        self.J: list[int] = list(info["J"])
        self.limit_cm1: float = info["limit_cm1"]
        self.lowest_cm1: float = info["lowest_cm1"]
        self.grid: dict[str, float] = dict(info["grid"])
        self.grid_notes: list[str] = [_python_words(n) for n in info["grid_notes"]]
        self.runs: list[dict[str, Any]] = [dict(r) for r in info["runs"]]
        self.memory_estimate_bytes: float = info["memory_estimate_bytes"]
        self.threads: int = info["threads"]
        self.complete: bool = info["complete"]
        self.warnings: list[str] = [_python_words(w) for w in info["warnings"]]
        self.notes: list[str] = [_python_words(n) for n in session.notes]

    def states(self) -> States:
        """The levels' eigenvectors and the grid (see States)."""
        return States(self._session, self.levels)

    def __repr__(self) -> str:
        js = f", J={self.J}" if self.J else ""
        return f"<wexla.Run {self.molecule}{js}: {len(self.levels)} levels up to {self.limit_cm1:g} cm-1>"


def _solve(
    words: list[str], progress: Union[None, bool, ProgressCallback], keep_states: bool, stacklevel: int
) -> Run:
    if not isinstance(keep_states, bool):
        raise TypeError(f"keep_states: expected True or False, got {keep_states!r}")
    try:
        session = _core.Session(words, keep_states)
    except ValueError as e:
        raise ValueError(_python_words(str(e))) from None
    bar = _Bar() if progress is True else None
    callback = bar if bar is not None else (progress if callable(progress) else None)
    if progress not in (None, True, False) and not callable(progress):
        raise TypeError(f"progress: expected a callable, True or None, got {progress!r}")
    try:
        if callback is None:
            session.solve(None)
        else:
            session.solve(lambda *fields: callback(Progress(*fields)))
    except ValueError as e:
        raise ValueError(_python_words(str(e))) from None
    finally:
        if bar is not None:
            bar.close()
    result = Run(session)
    for w in session.warnings:
        warnings.warn(_python_words(w), RunWarning, stacklevel=stacklevel)
    if not result.complete:
        warnings.warn(
            "the run did not do all it was asked: " + "; ".join(result.warnings),
            IncompleteRunWarning,
            stacklevel=stacklevel,
        )
    else:
        for w in result.warnings:
            warnings.warn(w, RunWarning, stacklevel=stacklevel)
    return result


_DEFAULTS = _core.defaults()


def _span(option: str) -> str:
    """An option's range from the program's table: "2 to 70"."""
    o = _OPTIONS[option]
    return f"{int(o['lo'])} to {int(o['hi'])}" if o["kind"] == "integer" else f"{o['lo']:g} to {o['hi']:g}"


_RUN_DOC = f"""
    J: None (the default) for the vibrational levels, J = 0; a J, a list of
        them or a range (0 to {_DEFAULTS['max_J']}: range(0, {_DEFAULTS['max_J'] + 1}), [1, 2, 5], 3; or the program's
        text "0-{_DEFAULTS['max_J']}") for the rovibrational levels of each J, both parities,
        every level up to `limit` above the J = 0 ground level.
    molecule: the isotopologue by name, case as written: {', '.join(_DEFAULTS['molecules'])}
        (HDO has D as atom 1); None: {_DEFAULTS['molecule']}, or the molecule of `masses`.
    limit: report the levels up to this energy above the lowest (a
        rotational run: the J = 0 ground level), cm-1, at least 0; the
        default grid follows it.
    threads: the threads of the run, {_span('--threads')}; None: one per core the
        process may run on. The numbers are the same to the last bit for any.
    grid: None for the molecule's default grid of the limit, or a mapping
        of any of: nr, the optimized radial points of R1 and R2, {_span('--nr')};
        nr1 and nr2, those of R1 and R2 apart (unequal end masses only);
        nr_primitive, the sine points they come from, nr to {int(_OPTIONS['--nr-primitive']['hi'])};
        r_min and r_max, the radial range, bohr, 0 <= r_min < r_max <= {_DEFAULTS['max_meant_distance_bohr']:g};
        nx, the angular points (Gauss-Legendre in x = cos of the Radau
        angle; per projection with J), {_span('--nx')}; ceiling, the cap of
        the potential, hartree, above 0. What is not given follows the
        defaults.
    masses: any molecule by its masses in u (atom 1, the oxygen, atom 3);
        not with `molecule`.
    max_steps: the cap on the Lanczos steps of each block, {_span('--max-steps')};
        None: the solver's, {_DEFAULTS['max_steps']}. A block that reaches it before its levels
        are complete makes the run incomplete.
    bound_max: the residual bound below which a level counts as converged,
        cm-1, above 0.
    check_convergence: J = 0: repeat the run on the grid enlarged in each
        direction (radial points, radial range, angular points); each level's
        change in cm-1 in the columns change_nr_cm1, change_range_cm1,
        change_nx_cm1. Three more runs on larger grids.
    progress: None; a callable taking a wexla.Progress (the stages, each
        block's Lanczos steps, warnings, notes), called on the calling
        thread; True for a tqdm bar when tqdm is installed (else a status
        line on the error stream).

    The solve runs with the interpreter released (other Python threads run
    meanwhile); Ctrl-C stops it within a second and raises KeyboardInterrupt,
    as does an exception from `progress`. A keyword the program refuses
    raises ValueError naming it and its value in the program's words (a value
    of the wrong type, TypeError). A run that did not do all it was asked
    (the program's exit status 3: a block stopped at max_steps, no level
    found, a grid that does not hold the levels) warns with
    wexla.IncompleteRunWarning, a subclass of UserWarning that
    warnings.simplefilter("error", wexla.IncompleteRunWarning) makes an
    error; what the grid was not checked for and the other remarks of the
    run warn with wexla.RunWarning.
"""


def run(
    J: Union[None, int, str, Iterable[int]] = None,
    molecule: Optional[str] = None,
    limit: float = 12000.0,
    threads: Optional[int] = None,
    grid: Optional[Mapping[str, float]] = None,
    *,
    masses: Union[None, str, Iterable[float]] = None,
    max_steps: Optional[int] = None,
    bound_max: float = 1e-3,
    check_convergence: bool = False,
    progress: Union[None, bool, ProgressCallback] = None,
    keep_states: bool = True,
) -> Run:
    """Solves the levels as wexla-3d does and returns the run: its table of
    levels, what it was and said, and, with keep_states (the default), its
    states (Run.states(): every level's vector, kept as the run goes).
    """
    words = _words(J, molecule, limit, threads, grid, masses, max_steps, bound_max, check_convergence)
    return _solve(words, progress, keep_states, stacklevel=3)


def levels(
    J: Union[None, int, str, Iterable[int]] = None,
    molecule: Optional[str] = None,
    limit: float = 12000.0,
    threads: Optional[int] = None,
    grid: Optional[Mapping[str, float]] = None,
    *,
    masses: Union[None, str, Iterable[float]] = None,
    max_steps: Optional[int] = None,
    bound_max: float = 1e-3,
    check_convergence: bool = False,
    progress: Union[None, bool, ProgressCallback] = None,
) -> Any:
    """The table of levels of wexla-3d --csv, one row per level in ascending
    energy: a pandas DataFrame when pandas is installed, else a numpy
    structured array, with the CSV's columns and values to the last bit.

    Columns, J = 0: number, energy_cm1, above_lowest_cm1 (cm-1), symmetry
    (A1, B2; A' without exchange symmetry), v1, v2, v3 (the normal-mode
    label), bound_cm1 (the residual bound, cm-1), copies, uncertain (bool),
    weight, v1_2, v2_2, v3_2 (the second label, missing without one: <NA> in
    a DataFrame, -1 in a structured array), weight2, uncertain_reason,
    mean_r1_bohr, mean_r_oh_bohr (bohr), mean_theta_deg (degrees),
    mean_r_hh_bohr (bohr); with check_convergence change_nr_cm1,
    change_range_cm1, change_nx_cm1 (NaN where the level has no partner).
    A rotational run (J given): J, parity (+ or -), symmetry (A1, A2, B1, B2;
    A', A'' without exchange symmetry), spin (ortho, para, "-" for neither),
    v1, v2, v3 (the vibrational parent), Ka, Kc, energy_cm1,
    above_ground_cm1 (above the J = 0 ground level), bound_cm1, uncertain,
    copies, weight, uncertain_reason. A value the CSV leaves empty is NaN.
    A DataFrame's attrs hold the molecule, J, limit_cm1, lowest_cm1, grid,
    complete and warnings; wexla.run gives all the run says.
    """
    words = _words(J, molecule, limit, threads, grid, masses, max_steps, bound_max, check_convergence)
    return _solve(words, progress, False, stacklevel=3).levels


def states(
    J: Union[None, int, str, Iterable[int]] = None,
    molecule: Optional[str] = None,
    limit: float = 12000.0,
    threads: Optional[int] = None,
    grid: Optional[Mapping[str, float]] = None,
    *,
    masses: Union[None, str, Iterable[float]] = None,
    max_steps: Optional[int] = None,
    bound_max: float = 1e-3,
    check_convergence: bool = False,
    progress: Union[None, bool, ProgressCallback] = None,
) -> States:
    """The eigenvectors of the levels and the grid as numpy arrays over the
    run's memory (no copies), with the table of levels: see wexla.States.
    """
    words = _words(J, molecule, limit, threads, grid, masses, max_steps, bound_max, check_convergence)
    return _solve(words, progress, True, stacklevel=3).states()


for _f in (run, levels, states):
    _f.__doc__ = (_f.__doc__ or "").rstrip() + "\n\n    Keywords (energies in cm-1, distances in bohr, masses in u):\n" + _RUN_DOC
del _f
