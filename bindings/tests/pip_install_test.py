#!/usr/bin/env python3
"""`pip install bindings/python` works with no package index (nothing is fetched, the build
backend included), and the installed package imports and, where TAVINSOUND_LIBRARY names the
library, lists the endpoints through it. Exit status 77 (skipped) where the interpreter has no
pip."""
import os
import subprocess
import sys
import tempfile

PACKAGE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..",
                                        "python"))

if subprocess.run([sys.executable, "-m", "pip", "--version"], capture_output=True).returncode:
    print(f"{sys.executable} has no pip: the installation test is skipped")
    sys.exit(77)

with tempfile.TemporaryDirectory() as target:
    install = subprocess.run([sys.executable, "-m", "pip", "install", "--no-index",
                              "--no-cache-dir", "--disable-pip-version-check", "--target",
                              target, PACKAGE], capture_output=True, text=True)
    print(install.stdout + install.stderr)
    if install.returncode:
        print("FAIL - pip install with no package index")
        sys.exit(1)
    # Run from elsewhere, so that only the installed copy can be imported.
    environment = dict(os.environ, PYTHONPATH=target, PYTHONDONTWRITEBYTECODE="1")
    program = "import tavinsound; print(tavinsound.__file__)"
    if os.environ.get("TAVINSOUND_LIBRARY"):
        program += "; print(len(tavinsound.playback_devices()), 'playback endpoints')"
    use = subprocess.run([sys.executable, "-c", program], capture_output=True, text=True,
                         cwd=target, env=environment)
    print(use.stdout + use.stderr)
    installed = use.stdout.startswith(os.path.join(target, "tavinsound"))
    if use.returncode or not installed:
        print("FAIL - the installed package is the one imported, and works")
        sys.exit(1)
print("ok   - installed with no package index; the installed package is the one imported")
