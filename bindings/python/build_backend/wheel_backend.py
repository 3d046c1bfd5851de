"""A build backend on the standard library alone: the package's wheel (and source archive) with
no build dependency to fetch, so that `pip install bindings/python` works offline.

It packs the tavinsound package's .py files into a pure-Python wheel, with the name, version,
summary and Python requirement of pyproject.toml's [project] table. The package's module of the
exports, tavinsound/_exports.py, is made from the table of the exports when the build is
configured, into the build tree's copy of the package; built from the source tree, which has
none, the backend makes it with make_exports.py beside pyproject.toml, into the wheel alone.
"""
import base64
import hashlib
import io
import os
import re
import subprocess
import sys
import tarfile
import tempfile
import zipfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
PACKAGE = "tavinsound"
EXPORTS_MODULE = f"{PACKAGE}/_exports.py"


def _project():
    """The [project] table's plain "key = value" strings (all this package's table holds)."""
    text = open(os.path.join(ROOT, "pyproject.toml"), encoding="utf-8").read()
    table = re.search(r"^\[project\]\s*$(.*?)(?=^\[|\Z)", text, re.MULTILINE | re.DOTALL).group(1)
    return dict(re.findall(r'^([\w-]+)\s*=\s*"([^"]*)"\s*$', table, re.MULTILINE))


def _metadata(project):
    return (f"Metadata-Version: 2.1\nName: {project['name']}\nVersion: {project['version']}\n"
            f"Summary: {project.get('description', '')}\n"
            f"Requires-Python: {project.get('requires-python', '>=3')}\n")


def _sources():
    """(path in the wheel, path on disk) of the package's modules, sorted."""
    out = []
    for directory, _, files in os.walk(os.path.join(ROOT, PACKAGE)):
        for name in files:
            if name.endswith(".py"):
                path = os.path.join(directory, name)
                out.append((os.path.relpath(path, ROOT).replace(os.sep, "/"), path))
    return sorted(out)


def _made_exports():
    """The module of the exports made from the table, where the package has none (built from
    the source tree); None where it has one."""
    if os.path.exists(os.path.join(ROOT, EXPORTS_MODULE)):
        return None
    generator = os.path.join(ROOT, "make_exports.py")
    with tempfile.TemporaryDirectory() as directory:
        output = os.path.join(directory, "_exports.py")
        made = subprocess.run([sys.executable, generator, output], capture_output=True, text=True)
        if made.returncode:
            raise RuntimeError(f"{EXPORTS_MODULE} could not be made from the table of the exports "
                               f"({generator}): {made.stderr.strip()}")
        with open(output, "rb") as f:
            return f.read()


def _package_files():
    """{path in the wheel: bytes} of the package."""
    files = {arc: open(path, "rb").read() for arc, path in _sources()}
    made = _made_exports()
    if made is not None:
        files[EXPORTS_MODULE] = made
    return dict(sorted(files.items()))


def _wheel(wheel_directory, files):
    """Writes a wheel of files {archive path: bytes} plus its dist-info; returns its name."""
    project = _project()
    name, version = project["name"], project["version"]
    info = f"{name}-{version}.dist-info"
    files = dict(files)
    files[f"{info}/METADATA"] = _metadata(project).encode()
    files[f"{info}/WHEEL"] = (b"Wheel-Version: 1.0\nGenerator: wheel_backend\n"
                              b"Root-Is-Purelib: true\nTag: py3-none-any\n")
    record = ""
    for path, data in files.items():
        digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
        record += f"{path},sha256={digest},{len(data)}\n"
    record += f"{info}/RECORD,,\n"
    files[f"{info}/RECORD"] = record.encode()
    wheel_name = f"{name}-{version}-py3-none-any.whl"
    with zipfile.ZipFile(os.path.join(wheel_directory, wheel_name), "w",
                         zipfile.ZIP_DEFLATED) as wheel:
        for path, data in files.items():
            wheel.writestr(zipfile.ZipInfo(path, (1980, 1, 1, 0, 0, 0)), data)
    return wheel_name


def get_requires_for_build_wheel(config_settings=None):
    return []


get_requires_for_build_sdist = get_requires_for_build_editable = get_requires_for_build_wheel


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    return _wheel(wheel_directory, _package_files())


def build_editable(wheel_directory, config_settings=None, metadata_directory=None):
    # A .pth file that puts this tree on the path: the build tree's copy, which has the module
    # of the exports.
    if not os.path.exists(os.path.join(ROOT, EXPORTS_MODULE)):
        raise RuntimeError(f"{ROOT} has no {EXPORTS_MODULE}: install the build tree's copy of the "
                           f"package (bindings/python in the build directory) in editable mode")
    return _wheel(wheel_directory, {f"{PACKAGE}.pth": (ROOT + "\n").encode()})


def build_sdist(sdist_directory, config_settings=None):
    project = _project()
    base = f"{project['name']}-{project['version']}"
    name = f"{base}.tar.gz"
    paths = ["pyproject.toml", "build_backend/wheel_backend.py"] + [a for a, _ in _sources()]
    made = {"PKG-INFO": _metadata(project).encode()}
    exports = _made_exports()
    if exports is not None:
        made[EXPORTS_MODULE] = exports
    with tarfile.open(os.path.join(sdist_directory, name), "w:gz", format=tarfile.PAX_FORMAT) as sdist:
        for path in paths:
            sdist.add(os.path.join(ROOT, path), f"{base}/{path}")
        for path, data in made.items():
            entry = tarfile.TarInfo(f"{base}/{path}")
            entry.size = len(data)
            sdist.addfile(entry, io.BytesIO(data))
    return name
