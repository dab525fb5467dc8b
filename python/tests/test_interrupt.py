"""Ctrl-C during a long solve: SIGINT sent to a child process running one
ends it with KeyboardInterrupt within a second, wherever the run is (its
grid, its Lanczos steps), leaves none of the run's threads behind, and the
next run of the same process is whole."""

import signal
import subprocess
import sys
import textwrap
import time

import pytest
from conftest import PYTHON_ENV, SANITIZED

# The child: a solve of some seconds (the J = 0 levels to 25000 cm-1 on an
# enlarged grid); it says when the run has told its first stage and step,
# then, on KeyboardInterrupt, the threads left and a small run's levels.
CHILD = textwrap.dedent(
    """
    import os, sys, time, warnings
    import wexla
    warnings.simplefilter("ignore", wexla.RunWarning)
    def tasks():
        return len(os.listdir("/proc/self/task"))
    before = tasks()
    def progress(p):
        print(p.kind + (": " + p.text if p.kind == "stage" else ""), flush=True)
    try:
        wexla.levels(limit=25000, grid={"nr": 40, "nx": 60}, threads=2, progress=progress)
        print("finished", flush=True)
    except KeyboardInterrupt:
        print("interrupted", flush=True)
        # The solver returns its kept vectors on threads of their own, which
        # end within milliseconds of the stop.
        for _ in range(100):
            if tasks() <= before:
                break
            time.sleep(0.01)
        print("threads left", tasks() - before, flush=True)
        print("levels after", len(wexla.levels(limit=6000, grid={"nr": 10, "nr_primitive": 60, "nx": 16}, threads=2)), flush=True)
    """
)


def run_until(told: str, after: float):
    """The child, interrupted `after` seconds after it told `told`; the time
    from the signal to its "interrupted", and what it said then."""
    child = subprocess.Popen([sys.executable, "-c", CHILD], stdout=subprocess.PIPE, text=True, env=PYTHON_ENV)
    try:
        for line in child.stdout:
            if line.strip() == told:
                break
        else:
            pytest.fail(f"the child ended before it told {told!r}")
        time.sleep(after)
        sent = time.monotonic()
        child.send_signal(signal.SIGINT)
        line = child.stdout.readline().strip()
        while line.split(":")[0] in ("stage", "step", "warning", "note"):
            line = child.stdout.readline().strip()
        took = time.monotonic() - sent
        rest = child.stdout.read().split("\n")
        assert child.wait(timeout=60) == 0
    finally:
        if child.poll() is None:
            child.kill()
    return line, took, rest


# Where the signal comes: as the grid is built, at the first Lanczos steps,
# deep in the solve (of some 6 s on two threads here). Under the sanitizers,
# several times slower, in the solve alone.
WHEN = [("stage: building the grid", 0.0), ("step", 0.0), ("step", 1.0)]
if SANITIZED:
    WHEN = [("step", 0.5)]


@pytest.mark.parametrize("told,after", WHEN, ids=[f"{t} + {a} s" for t, a in WHEN])
def test_ctrl_c_ends_a_long_solve_within_a_second(told, after):
    line, took, rest = run_until(told, after)
    if line == "finished":
        pytest.fail("the solve ended before the signal: the child's run is too short for this machine")
    assert line == "interrupted"
    # The second is a property of the release build; under the sanitizers the
    # work between two looks at the stop flag takes several times longer.
    if not SANITIZED:
        assert took < 1.0, f"KeyboardInterrupt {took:.2f} s after the signal"
    assert rest[0] == "threads left 0"
    assert rest[1].startswith("levels after ") and int(rest[1].split()[-1]) > 5
