#!/bin/sh
# pip install of python/ into a fresh virtual environment, with no package index at all:
# the build backend is Debian's setuptools (--system-site-packages, --no-build-isolation).
# Then the installed package, not the source tree, loads the library and reports versions.
#   pip_install_test.sh PYTHON PACKAGE_DIR C_LIBRARY
set -eu
python=$1 package=$2 library=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$package" "$work/source"
rm -rf "$work/source/build" "$work/source"/*.egg-info
"$python" -m venv --system-site-packages "$work/venv"
"$work/venv/bin/pip" install -q --no-build-isolation --no-index "$work/source"
cd "$work"
ASC_C_LIBRARY=$library "$work/venv/bin/python" -c '
import account_server_client, pathlib, sys
where = pathlib.Path(account_server_client.__file__).resolve()
assert str(where).startswith(sys.prefix), where
assert (where.parent / "py.typed").exists()
print("installed", account_server_client.__version__, "library", account_server_client.version(),
      "libcurl", account_server_client.curl_version())
'
