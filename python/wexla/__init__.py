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
    "transitions",
    "partition",
    "Partition",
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
# Those of the line list (wexla.transitions, wexla.run).
_LINE_KEYWORDS = {
    "dipole": "--dipole",
    "dipole_library": "--dipole-library",
    "temperature": "--temperature",
    "lower_limit": "--lower-limit",
    "wavenumber_range": "--wavenumber-range",
    "intensity_min": "--intensity-min",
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
_PYTHON_NAMES = {option: keyword for keyword, option in {**_KEYWORDS, **_LINE_KEYWORDS}.items()}
_PYTHON_NAMES["--partition"] = "T"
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
    limit: Optional[float],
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
    if limit is not None:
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


def _line_words(
    dipole: Union[str, Callable[..., Any]],
    dipole_library: Optional[str],
    temperature: Optional[float],
    lower_limit: Optional[float],
    wavenumber_range: Optional[tuple],
    intensity_min: Optional[float],
) -> tuple[list[str], Any]:
    """The program's words of the line list, and the callable of a Python
    dipole (None for the program's own surfaces)."""
    words: list[str] = []
    callable_dipole = None
    if dipole_library is not None:
        if dipole not in (None, "charges") or not isinstance(dipole_library, str):
            raise TypeError("dipole_library: expected the path of a shared library, with no dipole")
        words += ["--dipole-library", dipole_library]
    elif callable(dipole):
        callable_dipole = dipole
    elif isinstance(dipole, str):
        words += ["--dipole", dipole]
    else:
        raise TypeError(f'dipole: expected "charges" or a callable f(r1, r2, cos_theta), got {dipole!r}')
    if temperature is not None:
        words += ["--temperature", _number("temperature", "real", temperature)]
    if lower_limit is not None:
        words += ["--lower-limit", _number("lower_limit", "real", lower_limit)]
    if wavenumber_range is not None:
        try:
            low, high = wavenumber_range
        except (TypeError, ValueError):
            raise TypeError(f"wavenumber_range: expected (low, high) in cm-1, got {wavenumber_range!r}") from None
        words += [
            "--wavenumber-range",
            _number("wavenumber_range", "real", low) + "-" + _number("wavenumber_range", "real", high),
        ]
    if intensity_min is not None:
        words += ["--intensity-min", _number("intensity_min", "real", intensity_min)]
    return words, callable_dipole


# ---------------------------------------------------------------------------
# The table as a DataFrame or a structured array.


def _pandas() -> Any:
    try:
        import pandas
    except ImportError:
        return None
    return pandas


def _table(columns: list, attrs: dict) -> Any:
    """Columns of the compiled part as a pandas DataFrame (with `attrs`) when
    pandas is present, else a numpy structured array."""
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
        frame.attrs.update(attrs)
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


class Partition(NamedTuple):
    """Q(T) of a run's levels, as the line list computes it: the sum of
    g (2J + 1) exp(-c2 E / T) over the run's levels in ascending energy (g the
    nuclear spin weight, E cm-1 above the J = 0 ground), and what the run can
    say of its convergence: the share of Q of the highest J of the run and of
    the levels within kT (window_cm1) of the limit, the J from 0 to the
    highest missing; converged when none is missing and both shares are at
    most 1e-3 (warning says what to raise otherwise)."""

    temperature: float
    q: float
    converged: bool
    top_j: int
    top_j_share: float
    limit_share: float
    window_cm1: float
    missing_J: list
    warning: str


class Run:
    """A solved run.

    levels: its table of levels (see wexla.levels). molecule, masses_amu (u:
    atom 1, the oxygen, atom 3), J (the list of a rotational run, empty at
    J = 0), limit_cm1, lowest_cm1 (the lowest level; of a rotational run the
    J = 0 ground level), grid (nr, nr2, nr_primitive, r_min and r_max in bohr,
    nx, ceiling in hartree), grid_notes (what the grid was not checked for),
    runs (each block's Lanczos steps, matrix-vector products, convergence and
    levels), memory_estimate_bytes, threads, complete (False: the program's
    exit status 3), warnings (what the run says about itself), notes;
    transitions, the line list when the run was asked for one (a dipole
    given), else None.
    """

    def __init__(self, session: Any, keywords: dict) -> None:
        info = session.info()
        self._session = session
        self.keywords = dict(keywords)
        self.levels = _table(
            session.columns(),
            {
                "molecule": info["molecule"],
                "J": list(info["J"]),
                "limit_cm1": info["limit_cm1"],
                "lowest_cm1": info["lowest_cm1"],
                "grid": dict(info["grid"]),
                "complete": info["complete"],
                "warnings": [_python_words(w) for w in info["warnings"]],
                "keywords": dict(keywords),
            },
        )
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
        lines = session.lines()
        self.transitions = _lines_table(lines, self.levels) if lines is not None else None

    def states(self) -> States:
        """The levels' eigenvectors and the grid (see States)."""
        return States(self._session, self.levels)

    def partition(self, T: Union[float, Iterable[float]]) -> Union[Partition, list]:
        """Q(T) of the run's levels (see wexla.partition)."""
        return partition(T, self)

    def __repr__(self) -> str:
        js = f", J={self.J}" if self.J else ""
        return f"<wexla.Run {self.molecule}{js}: {len(self.levels)} levels up to {self.limit_cm1:g} cm-1>"


def _partition(d: dict) -> Partition:
    return Partition(**{**d, "warning": _python_words(d["warning"]), "missing_J": list(d["missing_J"])})


def _lines_table(lines: Any, levels: Any) -> Any:
    info = lines.info()
    partition = _partition(info["partition"]) if info["partition"] is not None else None
    return _table(
        lines.columns(),
        {"surface": info["surface"], "partition": partition, "warnings": [_python_words(w) for w in info["warnings"]]},
    )


def _solve(
    words: list[str],
    progress: Union[None, bool, ProgressCallback],
    keep_states: bool,
    stacklevel: int,
    keywords: dict,
    line_words: Optional[list[str]] = None,
    dipole: Any = None,
) -> Run:
    if not isinstance(keep_states, bool):
        raise TypeError(f"keep_states: expected True or False, got {keep_states!r}")
    if progress not in (None, True, False) and not callable(progress):
        raise TypeError(f"progress: expected a callable, True or None, got {progress!r}")
    try:
        session = _core.Session(words, line_words or [], keep_states, dipole)
    except ValueError as e:
        raise ValueError(_python_words(str(e))) from None
    with _progress(progress) as callback:
        try:
            session.solve(callback)
        except ValueError as e:
            raise ValueError(_python_words(str(e))) from None
    result = Run(session, keywords)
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


class _progress:
    """The compiled part's progress callback of a `progress` keyword: None, a
    tqdm bar or status line (True), or the user's callable."""

    def __init__(self, progress: Union[None, bool, ProgressCallback]) -> None:
        self._bar = _Bar() if progress is True else None
        self._user = progress if callable(progress) else None

    def __enter__(self) -> Any:
        target = self._bar if self._bar is not None else self._user
        if target is None:
            return None
        return lambda *fields: target(Progress(*fields))

    def __exit__(self, *exc: Any) -> None:
        if self._bar is not None:
            self._bar.close()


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
        default grid follows it. None: the program's default, 12000 at
        J = 0; with J the rigid rotor's lowest level of the largest J plus
        1.25 quanta of the bend, rounded up to 100 (water: 2600 for J up to
        7).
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


_LINES_DOC = """
    dipole: the dipole surface: "charges" (the program's --dipole charges,
        a model of point charges), or a Python callable f(r1, r2, cos_theta)
        taking numpy arrays of the geometries (the bond lengths from the
        central atom to atoms 1 and 3, bohr, and the cosine of the angle at
        the central atom) and returning the two in-plane components in debye,
        (bisector, perpendicular), one value per geometry: what the C
        function of --dipole-library computes, vectorised; it is called once
        per line list, with every geometry of the dipole's quadrature.
    dipole_library: instead of dipole, the path of a shared library with
        that C function (--dipole-library).
    temperature: K, above 0: the intensities (cm/molecule of the
        isotopologue) with Q(T) from the run's own levels (RunWarning when
        the run's J and limit cannot converge it); None: no intensities.
    lower_limit: only lines whose lower level lies at most this above the
        J = 0 ground, cm-1.
    wavenumber_range: (low, high), cm-1, 0 <= low < high: only lines in it.
    intensity_min: with a temperature, only lines of at least this
        intensity, cm/molecule.
"""


def run(
    J: Union[None, int, str, Iterable[int]] = None,
    molecule: Optional[str] = None,
    limit: Optional[float] = None,
    threads: Optional[int] = None,
    grid: Optional[Mapping[str, float]] = None,
    *,
    masses: Union[None, str, Iterable[float]] = None,
    max_steps: Optional[int] = None,
    bound_max: float = 1e-3,
    check_convergence: bool = False,
    progress: Union[None, bool, ProgressCallback] = None,
    keep_states: bool = True,
    dipole: Union[None, str, Callable[..., Any]] = None,
    temperature: Optional[float] = None,
    dipole_library: Optional[str] = None,
    lower_limit: Optional[float] = None,
    wavenumber_range: Optional[tuple] = None,
    intensity_min: Optional[float] = None,
) -> Run:
    """Solves the levels as wexla-3d does and returns the run: its table of
    levels, what it was and said, and, with keep_states (the default), its
    states (Run.states(): every level's vector, kept as the run goes). With
    a dipole (or dipole_library) the run makes its line list as it goes, as
    wexla-3d --transitions-csv does (Run.transitions), holding the vectors of
    two J at most.
    """
    keywords = dict(
        J=J, molecule=molecule, limit=limit, threads=threads, grid=grid, masses=masses, max_steps=max_steps,
        bound_max=bound_max, check_convergence=check_convergence,
    )
    words = _words(**keywords)
    line_words, callable_dipole = None, None
    if dipole is not None or dipole_library is not None:
        line_words, callable_dipole = _line_words(
            dipole, dipole_library, temperature, lower_limit, wavenumber_range, intensity_min
        )
    elif any(v is not None for v in (temperature, lower_limit, wavenumber_range, intensity_min)):
        raise TypeError("temperature, lower_limit, wavenumber_range and intensity_min need a dipole")
    return _solve(words, progress, keep_states, 3, keywords, line_words, callable_dipole)


def levels(
    J: Union[None, int, str, Iterable[int]] = None,
    molecule: Optional[str] = None,
    limit: Optional[float] = None,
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
    complete, warnings and the keywords of its run (which wexla.transitions
    and wexla.partition make again); wexla.run gives all the run says.
    """
    keywords = dict(
        J=J, molecule=molecule, limit=limit, threads=threads, grid=grid, masses=masses, max_steps=max_steps,
        bound_max=bound_max, check_convergence=check_convergence,
    )
    return _solve(_words(**keywords), progress, False, 3, keywords).levels


def states(
    J: Union[None, int, str, Iterable[int]] = None,
    molecule: Optional[str] = None,
    limit: Optional[float] = None,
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
    keywords = dict(
        J=J, molecule=molecule, limit=limit, threads=threads, grid=grid, masses=masses, max_steps=max_steps,
        bound_max=bound_max, check_convergence=check_convergence,
    )
    return _solve(_words(**keywords), progress, True, 3, keywords).states()


def _run_of(levels_or_run: Any, what: str) -> Optional[Run]:
    """The Run itself, or None with the keywords of the run of a table of
    wexla.levels (its attrs)."""
    if isinstance(levels_or_run, Run):
        return levels_or_run
    attrs = getattr(levels_or_run, "attrs", None)
    if not isinstance(attrs, dict) or "keywords" not in attrs:
        raise TypeError(
            f"{what}: expected a wexla.Run or the DataFrame of wexla.levels (whose attrs name its run), "
            f"got {type(levels_or_run).__name__}"
        )
    return None


def _same_levels(table: Any, run: Run) -> None:
    """The run made again has the levels of `table`, to the last bit."""
    mine = np.asarray(run.levels["energy_cm1"], dtype=np.float64)
    theirs = np.asarray(table["energy_cm1"], dtype=np.float64)
    if mine.shape != theirs.shape or mine.tobytes() != theirs.tobytes():
        raise ValueError(
            "levels_or_run: the table's energies are not those of its run made again (a table changed since "
            "wexla.levels made it?)"
        )


def transitions(
    levels_or_run: Any,
    dipole: Union[str, Callable[..., Any]] = "charges",
    temperature: Optional[float] = None,
    *,
    dipole_library: Optional[str] = None,
    lower_limit: Optional[float] = None,
    wavenumber_range: Optional[tuple] = None,
    intensity_min: Optional[float] = None,
    progress: Union[None, bool, ProgressCallback] = None,
) -> Any:
    """The line list of a rotational run's levels, as wexla-3d
    --transitions-csv writes it: one row per line, sorted by wavenumber (then
    the upper and lower ids), a pandas DataFrame (a numpy structured array
    without pandas) with the CSV's columns and values to the last bit:
    upper_id, lower_id (the levels' ids in the run's states file), then for
    the upper (_up) and lower (_lo) level J, parity, symmetry, spin, v1, v2,
    v3, Ka, Kc, E (cm-1 above the J = 0 ground; E_up_cm1, E_lo_cm1), then
    wavenumber_cm1, S_D2 (the line strength, debye^2), A_s1 (the Einstein
    coefficient, s^-1), intensity_cm_per_molecule (NaN without a
    temperature). The DataFrame's attrs: surface, partition (a
    wexla.Partition with a temperature), warnings.

    levels_or_run: a wexla.Run that kept its states (wexla.run's default):
    the lines of its vectors, made now, without solving again; or a table of
    wexla.levels (or a Run without states): its run is made again with the
    line list (the same levels, to the last bit, checked), holding the
    vectors of two J at most.
    """
    run_ = _run_of(levels_or_run, "levels_or_run")
    line_words, callable_dipole = _line_words(
        dipole, dipole_library, temperature, lower_limit, wavenumber_range, intensity_min
    )
    if run_ is not None and run_._session.keeps_states:
        if progress not in (None, True, False) and not callable(progress):
            raise TypeError(f"progress: expected a callable, True or None, got {progress!r}")
        with _progress(progress) as callback:
            try:
                lines = run_._session.lines_after(line_words, callable_dipole, callback)
            except ValueError as e:
                raise ValueError(_python_words(str(e))) from None
        table = _lines_table(lines, run_.levels)
    else:
        keywords = run_.keywords if run_ is not None else levels_or_run.attrs["keywords"]
        again = _solve(_words(**keywords), progress, False, 3, keywords, line_words, callable_dipole)
        _same_levels(run_.levels if run_ is not None else levels_or_run, again)
        table = again.transitions
    _warn_lines(table)
    return table


def _warn_lines(table: Any) -> None:
    attrs = getattr(table, "attrs", {})
    for w in attrs.get("warnings", []):
        warnings.warn(w, RunWarning, stacklevel=3)


def partition(T: Union[float, Iterable[float]], levels_or_run: Any) -> Union[Partition, list]:
    """Q(T), the partition function of a rotational run's levels at T
    kelvin (a temperature, or a list of them: a list of results), as the
    program's --partition and its line list compute it (see
    wexla.Partition): the sum of g (2J + 1) exp(-c2 E / T) over the run's
    levels in ascending energy, with what the run can say of its convergence
    (the J it lacks, the shares of the highest J and of the levels near the
    limit). Temperatures above 0 K, each once; the J of the run from 0, a
    molecule with known nuclear spin weights (not one of masses).

    levels_or_run: a wexla.Run, or a table of wexla.levels (its run made
    again).
    """
    run_ = _run_of(levels_or_run, "levels_or_run")
    if run_ is None:
        keywords = levels_or_run.attrs["keywords"]
        run_ = _solve(_words(**keywords), None, False, 3, keywords)
        _same_levels(levels_or_run, run_)
    several = not isinstance(T, numbers.Real)
    temperatures = list(T) if several else [T]
    text = ",".join(_number("T", "real", t) for t in temperatures)
    try:
        results = [_partition(d) for d in run_._session.partition(text)]
    except ValueError as e:
        raise ValueError(_python_words(str(e))) from None
    return results if several else results[0]


for _f in (run, levels, states):
    _f.__doc__ = (_f.__doc__ or "").rstrip() + "\n\n    Keywords (energies in cm-1, distances in bohr, masses in u):\n" + _RUN_DOC
run.__doc__ += "\n    The line list (with a dipole):\n" + _LINES_DOC
transitions.__doc__ = (transitions.__doc__ or "").rstrip() + "\n\n    Keywords:\n" + _LINES_DOC + """
    progress: as for wexla.levels.

    Ctrl-C stops it between two blocks (or in the solve made again) and
    raises KeyboardInterrupt; an exception of the dipole callable is raised
    as it is, a result of the wrong shape or a value that is not finite is a
    ValueError naming the geometry.
"""
del _f
