"""What the tests of the Python module share: the built program (WEXLA3D, set
by CTest), its CSV parsed with Python's float (a repr round trip), small
grids that solve in a fraction of a second."""

import csv
import io
import os
import subprocess
import warnings

import pytest

# Under the sanitizers the interpreter has their runtime preloaded (CTest's
# LD_PRELOAD), which a child Python needs too (PYTHON_ENV) and the program,
# which carries its own, must not get.
PYTHON_ENV = dict(os.environ)
os.environ.pop("LD_PRELOAD", None)
SANITIZED = os.environ.get("WEXLA_SANITIZED") == "1"

# Small grids: the same code paths as the default ones, in tenths of a second.
SMALL_J0 = {"nr": 10, "nr_primitive": 60, "nx": 16}
SMALL_ROTATION = {"nr": 10, "nr_primitive": 60, "nx": 12}


def program() -> str:
    path = os.environ.get("WEXLA3D")
    if not path or not os.access(path, os.X_OK):
        pytest.fail("WEXLA3D is not the built wexla-3d (CTest sets it): " + repr(path))
    return path


def grid_words(grid: dict) -> list:
    words = []
    for key, value in grid.items():
        words += ["--" + key.replace("_", "-"), str(value)]
    return words


def program_csv(args: list) -> list:
    """The rows of wexla-3d --csv ARGS, each a dict of the CSV's text."""
    done = subprocess.run([program(), "--csv"] + args, capture_output=True, text=True)
    assert done.returncode in (0, 3), done.stderr
    return list(csv.DictReader(io.StringIO(done.stdout)))


@pytest.fixture(autouse=True)
def quiet_run_warnings():
    """The small grids are below the checked defaults: their note is expected."""
    import wexla

    with warnings.catch_warnings():
        warnings.simplefilter("ignore", wexla.RunWarning)
        warnings.simplefilter("default", wexla.IncompleteRunWarning)
        yield
