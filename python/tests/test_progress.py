"""What a run tells as it goes: the stages and each block's steps in order to
a callback on the calling thread, a tqdm bar when tqdm is there (a stand-in
module here), a status line without it; an exception from the callback
stops the run; other Python threads run while it solves."""

import sys
import threading
import time
import types

import pytest
import wexla
from conftest import SMALL_J0, SMALL_ROTATION


def test_the_callback_gets_the_stages_and_each_blocks_steps_in_order():
    told = []
    caller = threading.get_ident()
    threads = set()

    def progress(p):
        threads.add(threading.get_ident())
        told.append(p)

    wexla.levels(J=[0, 1], limit=1500, grid=SMALL_ROTATION, threads=3, progress=progress)
    assert threads == {caller}
    assert all(isinstance(p, wexla.Progress) for p in told)
    stages = [p.text for p in told if p.kind == "stage"]
    assert stages[0] == "building the grids and solving the (J, parity) blocks"
    assert "labelling the levels" in stages
    steps = {}
    for p in told:
        if p.kind == "step":
            assert p.step >= steps.get(p.text, 0), p  # a block's steps never go back
            steps[p.text] = p.step
            assert p.text == f"J = {p.J}, parity {p.parity}"
    assert set(steps) == {"J = 0, parity +", "J = 1, parity +", "J = 1, parity -"}
    seconds = [p.seconds for p in told]
    assert seconds == sorted(seconds)
    assert [p.kind for p in told if p.kind == "warning"] == ["warning"]  # the small grid's note


def test_an_exception_from_the_callback_stops_the_run():
    class Enough(Exception):
        pass

    told = []

    def progress(p):
        told.append(p)
        if p.kind == "step":
            raise Enough("stop here")

    with pytest.raises(Enough, match="stop here"):
        wexla.levels(limit=8000, threads=2, progress=progress)
    # Nothing is handed over once the callback has failed.
    assert told[-1].kind == "step" and sum(p.kind == "step" for p in told) == 1


class StandIn:
    """What the module asks of tqdm, recorded."""

    bars = []

    def __init__(self, **kwargs):
        self.kwargs, self.n, self.descriptions, self.postfixes, self.closed = kwargs, 0, [], [], False
        StandIn.bars.append(self)

    def update(self, n):
        self.n += n

    def set_description(self, text):
        self.descriptions.append(text)

    def set_postfix_str(self, text):
        self.postfixes.append(text)

    def close(self):
        self.closed = True


def test_progress_true_is_a_tqdm_bar_of_every_blocks_steps(monkeypatch):
    monkeypatch.setitem(sys.modules, "tqdm", types.SimpleNamespace(tqdm=StandIn))
    StandIn.bars.clear()
    run = wexla.run(limit=6000, grid=SMALL_J0, threads=2, progress=True)
    (bar,) = StandIn.bars
    assert bar.closed and bar.kwargs["unit"] == "step"
    assert bar.n == sum(r["steps"] for r in run.runs)  # each block's last step, summed
    assert bar.descriptions[0] == "building the grid" and "labelling the levels" in bar.descriptions
    assert any(p.startswith("A1: ") for p in bar.postfixes) and any(p.startswith("B2: ") for p in bar.postfixes)


def test_progress_true_without_tqdm_writes_the_stages(monkeypatch, capsys):
    monkeypatch.setitem(sys.modules, "tqdm", None)  # import tqdm fails
    wexla.levels(limit=6000, grid=SMALL_J0, threads=2, progress=True)
    err = capsys.readouterr().err
    assert "wexla: building the grid, " in err and "wexla: labelling the levels, " in err


def test_other_threads_run_while_it_solves():
    """No callback: the calling thread runs no Python during the solve, so a
    thread that ticks in its middle half had the interpreter released."""
    stamps = []
    stop = threading.Event()

    def tick():
        while not stop.is_set():
            stamps.append(time.monotonic())
            time.sleep(0.002)

    worker = threading.Thread(target=tick)
    worker.start()
    try:
        start = time.monotonic()
        wexla.levels(limit=8000, threads=2)
        end = time.monotonic()
    finally:
        stop.set()
        worker.join()
    quarter = (end - start) / 4
    assert any(start + quarter < t < end - quarter for t in stamps)
