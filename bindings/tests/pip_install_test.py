#!/usr/bin/env python3
"""`pip install bindings/python` works with no package index (nothing is fetched, the build
backend included), and the installed package finds the library named by TAVINSOUND_LIBRARY.
Exit status 77 (skipped) where the interpreter has no pip."""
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
    use = subprocess.run(
        [sys.executable, "-c", "import sys, tavinsound; print(tavinsound.__file__); "
         "print(len(tavinsound.playback_devices()), 'playback endpoints')"],
        capture_output=True, text=True, cwd=target, env=environment)
    print(use.stdout + use.stderr)
    installed = use.stdout.startswith(os.path.join(target, "tavinsound"))
    if use.returncode or not installed:
        print("FAIL - the installed package imports and lists the endpoints")
        sys.exit(1)
print("ok   - installed with no package index; the installed package lists the endpoints")
