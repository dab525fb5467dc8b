"""The module as a Python user reads it: the stub of its compiled part says
what that part has, the three calls take the same keywords with the
program's defaults, help() states every keyword with its unit and range."""

import ast
import inspect
import os
import pydoc
import re

import wexla
import wexla._core as core


def stub():
    path = os.path.join(os.path.dirname(core.__file__), "_core.pyi")
    return ast.parse(open(path).read())


def pybind_parameters(function) -> list:
    """The parameter names of a compiled function, from its signature line."""
    first = function.__doc__.splitlines()[0]
    inside = first[first.index("(") + 1 : first.rindex(")")]
    return [p.split(":")[0].strip() for p in re.split(r",\s*(?![^\[]*\])", inside) if p.strip()]


def test_the_stub_has_what_the_compiled_part_has():
    tree = stub()
    functions = {f.name: f for f in tree.body if isinstance(f, ast.FunctionDef)}
    classes = {c.name: c for c in tree.body if isinstance(c, ast.ClassDef)}
    compiled = {n for n in dir(core) if not n.startswith("_") and callable(getattr(core, n))}
    assert set(functions) | set(classes) == compiled
    for name, f in functions.items():
        assert [a.arg for a in f.args.args] == pybind_parameters(getattr(core, name)), name
    session = classes["Session"]
    methods = {m.name: m for m in session.body if isinstance(m, ast.FunctionDef)}
    compiled_methods = {n for n in dir(core.Session) if not n.startswith("_")} | {"__init__"}
    assert set(methods) == compiled_methods
    for name, m in methods.items():
        member = getattr(core.Session, name)
        if isinstance(member, property):
            continue
        assert [a.arg for a in m.args.args] == pybind_parameters(member), name
    assert any(isinstance(a, ast.AnnAssign) and a.target.id == "__version__" for a in tree.body)
    assert os.path.exists(os.path.join(os.path.dirname(core.__file__), "py.typed"))


def test_the_calls_take_the_same_keywords_with_the_programs_defaults():
    levels = inspect.signature(wexla.levels).parameters
    lines = inspect.signature(wexla.transitions).parameters
    for other in (wexla.states, wexla.run):
        parameters = dict(inspect.signature(other).parameters)
        parameters.pop("keep_states", None)
        # run's line list: the keywords of wexla.transitions.
        extra = [name for name in parameters if name not in levels]
        assert extra == ([] if other is wexla.states else [n for n in lines if n not in ("levels_or_run", "progress")])
        assert [p for p in parameters if p in levels] == list(levels)
        assert [parameters[p].default for p in levels] == [p.default for p in levels.values()]
    defaults = core.defaults()
    assert levels["limit"].default is None and defaults["limit_cm1"] == 12000  # the program's default
    assert levels["bound_max"].default == defaults["bound_max_cm1"]
    assert levels["molecule"].default is None and defaults["molecule"] == "H2O"
    assert levels["J"].default is None and levels["threads"].default is None
    # Every keyword but progress stands for an option of the program's table.
    table = {o["name"] for o in core.option_table()}
    for keyword in levels:
        if keyword in ("progress", "grid"):
            continue
        assert wexla._KEYWORDS[keyword] in table, keyword
    for keyword in lines:
        if keyword in ("levels_or_run", "progress"):
            continue
        assert wexla._LINE_KEYWORDS[keyword] in table, keyword
    assert set(wexla._GRID_KEYS.values()) <= table
    assert lines["dipole"].default == "charges" and lines["temperature"].default is None


def test_help_states_every_keyword_with_its_unit_and_range():
    lines = pydoc.render_doc(wexla.transitions, renderer=pydoc.plaintext)
    for keyword in inspect.signature(wexla.transitions).parameters:
        if keyword != "levels_or_run":
            assert re.search(rf"^    {keyword}: ", lines, re.M), keyword
    for unit in ("debye", "bohr", "cm/molecule", "K,", "cm-1", "s^-1"):
        assert unit in lines, unit
    text = pydoc.render_doc(wexla.levels, renderer=pydoc.plaintext)
    for keyword in inspect.signature(wexla.levels).parameters:
        assert re.search(rf"^    {keyword}: ", text, re.M), keyword
    for key in wexla._GRID_KEYS:
        assert key in text, key
    for unit in ("cm-1", "bohr", "hartree", "degrees", " u "):
        assert unit in text, unit
    table = {o["name"]: o for o in core.option_table()}
    for option in ("--nr", "--nx", "--threads", "--max-steps"):
        assert f"{int(table[option]['lo'])} to {int(table[option]['hi'])}" in text, option
    assert f"nr to {int(table['--nr-primitive']['hi'])}" in text
    for name in core.defaults()["molecules"]:
        assert name in text
    assert "KeyboardInterrupt" in text and "IncompleteRunWarning" in text
    assert wexla.__version__ == core.__version__ and re.fullmatch(r"\d+\.\d+\.\d+", wexla.__version__)
