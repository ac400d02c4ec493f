"""The Python package's build backend (python/backend/asc_build_backend.py): its reading of
pyproject.toml, the wheel's RECORD and tag, the libraries it carries, and an sdist that
builds the same wheel. $ASC_PYTHON_LIBS_PREFIX is the build's staged libraries."""
import base64
import hashlib
import os
import subprocess
import sys
import tarfile
import zipfile
from pathlib import Path

import pytest

SOURCE = Path(__file__).resolve().parents[2] / "python"
sys.path.insert(0, str(SOURCE / "backend"))
import asc_build_backend as backend  # noqa: E402

PREFIX = os.environ["ASC_PYTHON_LIBS_PREFIX"]


def test_pyproject_reads_as_tomllib_reads_it():
    tomllib = pytest.importorskip("tomllib")
    text = (SOURCE / "pyproject.toml").read_text()
    assert backend.read_toml(text) == tomllib.loads(text)


@pytest.mark.parametrize("text", [
    '[project]\nversion = 1\n',                 # not a string
    '[project]\nname = "a" # note\n',           # a comment after a value
    '[project]\nproject.name = "a"\n',          # a dotted key
    '[project]\nclassifiers = ["a",\n',         # an array never closed
    'name = "a"\n',                             # a key outside any table
    '[project]\nnames = ["a", 2]\n',            # not only strings
    '[project]\nnames = ["a" "b"]\n',           # no comma between items
    '[project]\nlicense = { text = "MIT", n = 1 }\n',  # a table not only of strings
    '[tool.mypy]\nstrict = "yes"\n',             # a dotted table name
])
def test_what_the_reader_does_not_understand_is_an_error(text):
    with pytest.raises(ValueError):
        backend.read_toml(text)


def build(directory, prefix=PREFIX):
    return Path(directory) / backend.build_wheel(str(directory), {"library-prefix": prefix})


def test_the_record_lists_every_file_with_its_hash_and_size(tmp_path):
    wheel = build(tmp_path)
    with zipfile.ZipFile(wheel) as archive:
        names = archive.namelist()
        record_name = next(name for name in names if name.endswith(".dist-info/RECORD"))
        record = archive.read(record_name).decode().splitlines()
        listed = {}
        for line in record:
            name, digest, size = line.rsplit(",", 2)
            listed[name] = (digest, size)
        assert sorted(listed) == sorted(names)
        for name in names:
            if name == record_name:
                assert listed[name] == ("", "")
                continue
            data = archive.read(name)
            expected = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=")
            assert listed[name] == ("sha256=" + expected.decode(), str(len(data))), name
        wheel_file = archive.read(record_name.replace("RECORD", "WHEEL")).decode()
    assert "Root-Is-Purelib: false\n" in wheel_file
    assert f"Tag: py3-none-{backend.platform_tag()}\n" in wheel_file
    assert wheel.name.endswith(f"-py3-none-{backend.platform_tag()}.whl")


def test_the_libraries_find_each_other_through_origin_run_paths(tmp_path):
    with zipfile.ZipFile(build(tmp_path)) as archive:
        archive.extractall(tmp_path / "unpacked")
    lib = tmp_path / "unpacked" / "account_server_client" / "_lib"
    for name in backend.LIBRARIES:
        dynamic = subprocess.run(["readelf", "-d", str(lib / name)], check=True, text=True,
                                 stdout=subprocess.PIPE).stdout
        paths = [line.split("[", 1)[1].rstrip("]") for line in dynamic.splitlines()
                 if "(RUNPATH)" in line or "(RPATH)" in line]
        assert all(path.startswith("$ORIGIN") for path in ":".join(paths).split(":") if path), \
            f"{name}: {paths}"
    missing = subprocess.run(["ldd", str(lib / backend.LIBRARIES[0])], check=True, text=True,
                             stdout=subprocess.PIPE).stdout
    assert "not found" not in missing
    for line in missing.splitlines():
        if any(Path(name).name in line for name in backend.LIBRARIES):
            assert str(lib) in line, line


def test_system_makes_a_pure_wheel_without_libraries(tmp_path):
    wheel = build(tmp_path, "system")
    assert wheel.name.endswith("-py3-none-any.whl")
    with zipfile.ZipFile(wheel) as archive:
        assert not [name for name in archive.namelist() if "/_lib/" in name]
        wheel_file = next(name for name in archive.namelist() if name.endswith("/WHEEL"))
        assert "Root-Is-Purelib: true\n" in archive.read(wheel_file).decode()


@pytest.mark.parametrize("layout", [[], ["lib/x86_64-linux-gnu/libaccount_server_client_c.so.1"]])
def test_missing_libraries_are_an_error_that_says_what_to_do(tmp_path, layout):
    prefix = tmp_path / "prefix"
    for name in layout:
        (prefix / name).parent.mkdir(parents=True)
        (prefix / name).write_bytes(b"")
    with pytest.raises(FileNotFoundError, match="library-prefix|lacks"):
        build(tmp_path, str(prefix))
    assert not list(tmp_path.glob("*.whl"))


def test_the_sdist_builds_the_same_wheel_byte_for_byte(tmp_path):
    (tmp_path / "from-tree").mkdir()
    wheel = build(tmp_path / "from-tree")
    sdist = backend.build_sdist(str(tmp_path))
    with tarfile.open(tmp_path / sdist) as archive:
        archive.extractall(tmp_path / "sdist")
    unpacked = tmp_path / "sdist" / sdist[:-len(".tar.gz")]
    (tmp_path / "from-sdist").mkdir()
    subprocess.run([sys.executable, "-B", "-c",
                    "import sys, asc_build_backend as b; "
                    "b.build_wheel(sys.argv[1], {'library-prefix': sys.argv[2]})",
                    str(tmp_path / "from-sdist"), PREFIX],
                   cwd=unpacked, env={**os.environ, "PYTHONPATH": str(unpacked / "backend")},
                   check=True)
    assert (tmp_path / "from-sdist" / wheel.name).read_bytes() == wheel.read_bytes()
