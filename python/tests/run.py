"""Runs one test file of the Python module with pytest, on the interpreter the
build found (cmake/wexla_python.cmake). A missing pytest or numpy fails the
test, naming its Debian package: a machine without them tests less, and says
so."""

import sys

try:
    import numpy  # noqa: F401
except ImportError:
    sys.exit(f"{sys.executable} has no numpy (Debian package python3-numpy, which .ci/run installs)")
try:
    import pytest
except ImportError:
    sys.exit(f"{sys.executable} has no pytest (Debian package python3-pytest, which .ci/run installs)")

sys.exit(pytest.main(["-q", "-p", "no:cacheprovider", "-W", "error::pytest.PytestUnraisableExceptionWarning"] + sys.argv[1:]))
