#!/usr/bin/env python3
"""`pip install` of the Python package works with no package index (nothing is fetched, the
build backend included), and the installed package imports and, where TAVINSOUND_LIBRARY names
the library, lists the endpoints through it; it names the controls it reaches by name. Exit status 77
(skipped) where the interpreter has no pip.

  pip_install_test.py [PACKAGE ...]

Each PACKAGE is installed on its own: the build passes its copy of the package (with the module
of the exports made when configuring); the source tree's bindings/python, whose build makes that
module, is installed too.
"""
import os
import subprocess
import sys
import tempfile

SOURCE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..",
                                       "python"))

if subprocess.run([sys.executable, "-m", "pip", "--version"], capture_output=True).returncode:
    print(f"{sys.executable} has no pip: the installation test is skipped")
    sys.exit(77)


def install(package):
    """Installs package into a scratch directory and uses it from there; True where it works."""
    with tempfile.TemporaryDirectory() as target:
        done = subprocess.run([sys.executable, "-m", "pip", "install", "--no-index",
                               "--no-cache-dir", "--disable-pip-version-check", "--target",
                               target, package], capture_output=True, text=True)
        print(done.stdout + done.stderr)
        if done.returncode:
            print(f"FAIL - pip install {package} with no package index")
            return False
        # Run from elsewhere, so that only the installed copy can be imported.
        environment = dict(os.environ, PYTHONPATH=target, PYTHONDONTWRITEBYTECODE="1")
        program = ("import tavinsound; print(tavinsound.__file__); "
                   "print(len(tavinsound.SoundCard.controls), 'controls by name')")
        if os.environ.get("TAVINSOUND_LIBRARY"):
            program += "; print(len(tavinsound.playback_devices()), 'playback endpoints')"
        use = subprocess.run([sys.executable, "-c", program], capture_output=True, text=True,
                             cwd=target, env=environment)
        print(use.stdout + use.stderr)
        installed = use.stdout.startswith(os.path.join(target, "tavinsound"))
        if use.returncode or not installed:
            print(f"FAIL - {package}: the installed package is the one imported, and works")
            return False
    print(f"ok   - {package}: installed with no package index; the installed package is the "
          f"one imported")
    return True


results = [install(package) for package in sys.argv[1:] + [SOURCE]]
print(f"{results.count(True)} passed, {results.count(False)} failed")
sys.exit(0 if all(results) else 1)
