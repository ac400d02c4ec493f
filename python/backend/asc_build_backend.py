"""The Python package's build backend (PEP 517), standard library only: it writes the wheel
and the sdist itself, so that `pip install ./python` needs no setuptools, no wheel and no
package index, on any CPython from 3.8.

The wheel carries the C interface and what it loads (libaccount_server_client.so.1 and the
private libraries), as an installed libdir holds them, in account_server_client/_lib/: their
$ORIGIN run paths find each other there, and the package loads the copy beside it. They come
from an install prefix of the C libraries, the config setting `library-prefix`:

    pip install ./python                                  # <checkout>/build/default/python-libs
    pip install ./python --config-settings library-prefix=/opt/asc
    pip install ./python --config-settings library-prefix=system   # none: the loader's

The default is the prefix the default build stages them in (cmake/PythonWheel.cmake). With
`system` the wheel is pure and the package loads the system's library (the Debian packages).

The CMake build calls it as a program:
    asc_build_backend.py --wheel-dir DIR --library-prefix DIR [--print-name]
"""
from __future__ import annotations

import argparse
import base64
import hashlib
import io
import os
import re
import stat
import sys
import sysconfig
import tarfile
import time
import zipfile
from pathlib import Path
from typing import Dict, List, Mapping, Optional, Sequence, Tuple, Union

SOURCE = Path(__file__).resolve().parent.parent
PACKAGE = "account_server_client"
# What the C interface loads, as paths below an installed libdir.
LIBRARIES = (
    "libaccount_server_client_c.so.1",
    "libaccount_server_client.so.1",
    "account_server_client/libhttp.so.1",
    "account_server_client/liblogging.so.1",
    "account_server_client/liblx_supp.so.1",
)
LIBRARY_DIR = PACKAGE + "/_lib"
SYSTEM = "system"

TomlValue = Union[str, List[str], Dict[str, str]]
ConfigSettings = Optional[Mapping[str, Union[str, List[str]]]]


# --- pyproject.toml: the subset this file uses (tomllib is Python 3.11 and later) ---

_STRING = r'"(?:[^"\\]|\\.)*"'


def _string(text: str) -> str:
    body = text[1:-1]
    return re.sub(r'\\(["\\])', r"\1", body)


_ARRAY = r"\[\s*(?:" + _STRING + r"(?:\s*,\s*" + _STRING + r")*\s*,?)?\s*\]"
_PAIR = r"[A-Za-z0-9_-]+\s*=\s*" + _STRING
_TABLE = r"\{\s*(?:" + _PAIR + r"(?:\s*,\s*" + _PAIR + r")*)?\s*\}"


def _value(text: str, where: str) -> TomlValue:
    text = text.strip()
    if re.fullmatch(_STRING, text):
        return _string(text)
    if re.fullmatch(_ARRAY, text):
        return [_string(item) for item in re.findall(_STRING, text)]
    if re.fullmatch(_TABLE, text):
        return {key: _string(value) for key, value in
                re.findall(r"([A-Za-z0-9_-]+)\s*=\s*(" + _STRING + ")", text)}
    raise ValueError(f"{where}: not a string, an array of strings or a table of strings: {text}")


def read_toml(text: str) -> Dict[str, Dict[str, TomlValue]]:
    """Tables of string, string-array and inline string-table values, which is all
    pyproject.toml holds; anything else is an error, not a guess."""
    tables: Dict[str, Dict[str, TomlValue]] = {}
    current: Optional[Dict[str, TomlValue]] = None
    pending = ""
    for number, line in enumerate(text.splitlines(), 1):
        stripped = line.strip()
        if pending:
            stripped = pending + " " + stripped
            pending = ""
        if not stripped or stripped.startswith("#"):
            continue
        header = re.fullmatch(r"\[([A-Za-z0-9_-]+)\]", stripped)
        if header:
            current = tables.setdefault(header.group(1), {})
            continue
        pair = re.fullmatch(r"([A-Za-z0-9_-]+|" + _STRING + r")\s*=\s*(.+)", stripped)
        if not pair or current is None:
            raise ValueError(f"pyproject.toml:{number}: not understood: {line}")
        value = pair.group(2)
        if value.startswith("[") and value.count("[") > value.count("]"):
            pending = stripped
            continue
        key = pair.group(1)
        current[_string(key) if key.startswith('"') else key] = _value(
            value, f"pyproject.toml:{number}")
    if pending:
        raise ValueError("pyproject.toml: an array is not closed")
    return tables


def _project() -> Dict[str, TomlValue]:
    return read_toml((SOURCE / "pyproject.toml").read_text(encoding="utf-8"))["project"]


def _text(project: Mapping[str, TomlValue], key: str) -> str:
    value = project[key]
    if not isinstance(value, str):
        raise ValueError(f"pyproject.toml: project.{key} is not a string")
    return value


def _list(project: Mapping[str, TomlValue], key: str) -> List[str]:
    value = project.get(key, [])
    if not isinstance(value, list):
        raise ValueError(f"pyproject.toml: project.{key} is not an array")
    return value


# --- names and tags ---

def _escaped(name: str) -> str:
    """A distribution name as wheel and sdist file names spell it."""
    return re.sub(r"[-_.]+", "_", name).lower()


def platform_tag() -> str:
    """The platform of the interpreter running the build, as pip spells local wheels
    (linux_x86_64): the libraries are built for it and link its system's libcurl."""
    return re.sub(r"[-.]", "_", sysconfig.get_platform())


def wheel_tag(bundled: bool) -> str:
    # No extension module: any Python 3 with ctypes (py3), no interpreter ABI (none).
    return "py3-none-" + (platform_tag() if bundled else "any")


def wheel_name(bundled: bool) -> str:
    project = _project()
    return (f"{_escaped(_text(project, 'name'))}-{_text(project, 'version')}-"
            f"{wheel_tag(bundled)}.whl")


# --- the libraries ---

def default_prefix() -> Path:
    return SOURCE.parent / "build" / "default" / "python-libs"


def library_dir(prefix: Path) -> Path:
    """The libdir of an install prefix (lib/<triplet>, lib64 or lib) that holds the C
    interface."""
    candidates = sorted(prefix.glob("lib/*/" + LIBRARIES[0]))
    candidates += [prefix / "lib64" / LIBRARIES[0], prefix / "lib" / LIBRARIES[0]]
    for candidate in candidates:
        if candidate.exists():
            return candidate.parent
    raise FileNotFoundError(
        f"no {LIBRARIES[0]} below {prefix}: build the project first (cmake --preset default && "
        "cmake --build --preset default), or name an install prefix of the C libraries with "
        "--config-settings library-prefix=DIR, or library-prefix=system to load the system's")


def _setting(config_settings: ConfigSettings, key: str) -> Optional[str]:
    value = (config_settings or {}).get(key)
    if isinstance(value, list):
        value = value[-1] if value else None
    return value


def _libraries(config_settings: ConfigSettings) -> Optional[Path]:
    """The libdir whose libraries the wheel carries, or None for a pure wheel."""
    prefix = _setting(config_settings, "library-prefix")
    if prefix == SYSTEM:
        return None
    libdir = library_dir(Path(prefix).resolve() if prefix else default_prefix())
    missing = [name for name in LIBRARIES if not (libdir / name).exists()]
    if missing:
        raise FileNotFoundError(f"{libdir} lacks {', '.join(missing)}")
    return libdir


# --- archives ---

def _package_files() -> List[Tuple[str, Path]]:
    directory = SOURCE / PACKAGE
    files = sorted(directory.glob("*.py")) + [directory / "py.typed"]
    return [(f"{PACKAGE}/{path.name}", path) for path in files]


def _metadata(project: Mapping[str, TomlValue]) -> str:
    lines = ["Metadata-Version: 2.1", f"Name: {_text(project, 'name')}",
             f"Version: {_text(project, 'version')}",
             f"Summary: {_text(project, 'description')}"]
    licence = project.get("license")
    if isinstance(licence, dict) and "text" in licence:
        lines.append(f"License: {licence['text']}")
    lines.append(f"Requires-Python: {_text(project, 'requires-python')}")
    lines += [f"Classifier: {classifier}" for classifier in _list(project, "classifiers")]
    readme = _text(project, "readme")
    lines.append("Description-Content-Type: text/markdown")
    return "\n".join(lines) + "\n\n" + (SOURCE / readme).read_text(encoding="utf-8")


def _epoch() -> int:
    """SOURCE_DATE_EPOCH, or 1980-01-01 (zip's first date): the same archives each time."""
    return max(int(os.environ.get("SOURCE_DATE_EPOCH", "315532800")), 315532800)


def _date_time() -> Tuple[int, int, int, int, int, int]:
    when = time.gmtime(_epoch())
    return (when.tm_year, when.tm_mon, when.tm_mday, when.tm_hour, when.tm_min, when.tm_sec)


def _record_line(name: str, data: bytes) -> str:
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return f"{name},sha256={digest},{len(data)}"


def build_wheel(wheel_directory: str, config_settings: ConfigSettings = None,
                metadata_directory: Optional[str] = None) -> str:
    """PEP 517: writes the wheel into wheel_directory and returns its file name."""
    del metadata_directory  # the metadata is written afresh, the same
    project = _project()
    libdir = _libraries(config_settings)
    name = _escaped(_text(project, "name"))
    dist_info = f"{name}-{_text(project, 'version')}.dist-info"
    entries: List[Tuple[str, bytes, int]] = [
        (arcname, path.read_bytes(), 0o644) for arcname, path in _package_files()]
    if libdir is not None:
        entries += [(f"{LIBRARY_DIR}/{library}", (libdir / library).read_bytes(), 0o755)
                    for library in LIBRARIES]
    wheel = ("Wheel-Version: 1.0\nGenerator: asc_build_backend\n"
             f"Root-Is-Purelib: {'false' if libdir else 'true'}\n"
             f"Tag: {wheel_tag(libdir is not None)}\n")
    entries += [(f"{dist_info}/METADATA", _metadata(project).encode(), 0o644),
                (f"{dist_info}/WHEEL", wheel.encode(), 0o644),
                (f"{dist_info}/top_level.txt", f"{PACKAGE}\n".encode(), 0o644)]
    record = [_record_line(arcname, data) for arcname, data, _mode in entries]
    record.append(f"{dist_info}/RECORD,,")
    entries.append((f"{dist_info}/RECORD", ("\n".join(record) + "\n").encode(), 0o644))

    file_name = wheel_name(libdir is not None)
    target = Path(wheel_directory) / file_name
    partial = target.with_name(target.name + ".part")
    with zipfile.ZipFile(partial, "w", zipfile.ZIP_DEFLATED) as archive:
        for arcname, data, mode in entries:
            info = zipfile.ZipInfo(arcname, _date_time())
            info.external_attr = (stat.S_IFREG | mode) << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, data)
    partial.replace(target)
    return file_name


def build_sdist(sdist_directory: str, config_settings: ConfigSettings = None) -> str:
    """PEP 517: the source tree of the package as a .tar.gz, which builds the same wheel
    (its default library prefix is gone with the checkout: name one)."""
    del config_settings
    project = _project()
    base = f"{_escaped(_text(project, 'name'))}-{_text(project, 'version')}"
    files = [("pyproject.toml", SOURCE / "pyproject.toml"),
             (_text(project, "readme"), SOURCE / _text(project, "readme")),
             ("backend/asc_build_backend.py", Path(__file__).resolve())] + _package_files()
    entries = [(name, path.read_bytes()) for name, path in files]
    entries.append(("PKG-INFO", _metadata(project).encode()))
    file_name = base + ".tar.gz"
    with tarfile.open(Path(sdist_directory) / file_name, "w:gz",
                      format=tarfile.PAX_FORMAT) as archive:
        for name, data in sorted(entries):
            info = tarfile.TarInfo(f"{base}/{name}")
            info.size, info.mtime, info.mode = len(data), _epoch(), 0o644
            archive.addfile(info, io.BytesIO(data))
    return file_name


def get_requires_for_build_wheel(config_settings: ConfigSettings = None) -> List[str]:
    del config_settings
    return []


def get_requires_for_build_sdist(config_settings: ConfigSettings = None) -> List[str]:
    del config_settings
    return []


def main(arguments: Sequence[str]) -> int:
    parser = argparse.ArgumentParser(description="Writes the wheel of the Python package.")
    parser.add_argument("--wheel-dir", required=True)
    parser.add_argument("--library-prefix", required=True)
    parser.add_argument("--print-name", action="store_true",
                        help="print the wheel's file name only")
    options = parser.parse_args(arguments)
    settings = {"library-prefix": options.library_prefix}
    if options.print_name:
        print(wheel_name(options.library_prefix != SYSTEM))
        return 0
    print(Path(options.wheel_dir) / build_wheel(options.wheel_dir, settings))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
