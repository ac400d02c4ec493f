#!/usr/bin/env bash
# Checks the installed product, as a user gets it (C++ library, C interface, Python package):
#  1. `cmake --install` of the default build into a scratch prefix;
#  2. the Debian packages CPack builds from it, their contents and control fields, unpacked
#     (dpkg -x) into a scratch root.
# In both trees the example host is built with find_package and with pkg-config, and it and
# the installed CLI run against the installed local account server. Nothing sets
# LD_LIBRARY_PATH: installed binaries must find their libraries through their run paths.
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
server_pid=""
stop_server() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  server_pid=""
}
cleanup() {
  stop_server
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "package: $*" >&2; exit 1; }
unset LD_LIBRARY_PATH

cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" >/dev/null

cache_value() { sed -n "s/^$1:[A-Z]*=//p" build/default/CMakeCache.txt; }
version=$(cache_value CMAKE_PROJECT_VERSION)
libdir_name=$(cache_value CMAKE_INSTALL_LIBDIR)
token=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["tokens"][0])' \
  tools/local_server/seed.json)
tenant=$(python3 -c 'import json,sys; print(next(iter(json.load(open(sys.argv[1]))["tenants"])))' \
  tools/local_server/seed.json)

# check_library LIBDIR: the public library exports exactly the functions client.h
# declares, each under the symbol version, and finds its private libraries itself.
check_library() {
  local declared exported expected
  declared=$(grep -o 'AccountServer_[A-Za-z_]*(' include/account_server/client.h | tr -d '(' | sort -u)
  [ "$(wc -l <<<"$declared")" -eq 13 ] || fail "client.h declares $(wc -l <<<"$declared") functions"
  exported=$(nm -D --defined-only "$1/libaccount_server_client.so.1" | awk '{print $3}' | sort)
  expected=$( (echo ACCOUNT_SERVER_CLIENT_1; sed 's/$/@@ACCOUNT_SERVER_CLIENT_1/' <<<"$declared") | sort)
  [ "$exported" = "$expected" ] || fail "libaccount_server_client.so.1 exports: $exported"
  ldd "$1/libaccount_server_client.so.1" | grep -q 'not found' && fail "unresolved: $(ldd "$1/libaccount_server_client.so.1")"
  echo "package: the library exports the 13 functions at ACCOUNT_SERVER_CLIENT_1"
  # The C interface: exactly the asc_* functions c_client.h declares, at its own version.
  declared=$(grep -oE '^ASC_C_API [^(]*\basc_[a-z_]+\(' include/account_server/c_client.h |
    grep -oE 'asc_[a-z_]+\($' | tr -d '(' | sort -u)
  exported=$(nm -D --defined-only "$1/libaccount_server_client_c.so.1" | awk '{print $3}' | sort)
  expected=$( (echo ACCOUNT_SERVER_CLIENT_C_1; sed 's/$/@@ACCOUNT_SERVER_CLIENT_C_1/' <<<"$declared") | sort)
  [ "$exported" = "$expected" ] || fail "libaccount_server_client_c.so.1 exports: $exported"
  ldd "$1/libaccount_server_client_c.so.1" | grep -q 'not found' && fail "unresolved: $(ldd "$1/libaccount_server_client_c.so.1")"
  echo "package: the C interface exports its $(wc -l <<<"$declared") functions at ACCOUNT_SERVER_CLIENT_C_1"
}

# check_layout LIBDIR: only the public library is in the public libdir; the private ones
# are in its account_server_client/ directory.
check_layout() {
  local stray
  stray=$(find "$1" -maxdepth 1 -name '*.so*' ! -name 'libaccount_server_client.so*' \
    ! -name 'libaccount_server_client_c.so*' -printf '%f ')
  [ -z "$stray" ] || fail "private libraries in the public libdir: $stray"
  for lib in libhttp liblogging liblx_supp; do
    [ -e "$1/account_server_client/$lib.so.1" ] || fail "$lib.so.1 is not in $1/account_server_client"
  done
}

# check_toolchain_guards LIBDIR: a host built as C++14 or with the old string ABI stops
# at compile time with the headers' message, instead of failing at run time.
check_toolchain_guards() {
  local cflags option expected
  cflags=$(PKG_CONFIG_PATH="$1/pkgconfig" pkg-config --cflags account_server_client)
  for option in "-std=c++14:C++17 or later" "-std=c++17 -D_GLIBCXX_USE_CXX11_ABI=0:C++11 string ABI"; do
    expected=${option#*:}
    # shellcheck disable=SC2086 # the flags are words
    if g++ ${option%%:*} $cflags -fsyntax-only examples/host/main.cpp 2>"$work/guard.err"; then
      fail "the headers accept ${option%%:*}"
    fi
    grep -q "$expected" "$work/guard.err" || { cat "$work/guard.err" >&2; fail "no clear message for ${option%%:*}"; }
  done
  echo "package: the headers refuse C++14 and the old string ABI"
}

# check_tree LABEL PREFIX LIBDIR: builds the example host against the package installed
# at PREFIX (libraries in LIBDIR) both ways and runs it and the CLI from there.
check_tree() {
  local label=$1 prefix=$2 libdir=$3 out="$work/host-$1"
  mkdir -p "$out"
  check_layout "$libdir"

  # A host asking for C++14 still gets C++17 from the imported target.
  echo "package ($label): build with find_package"
  cmake -S examples/host -B "$out/cmake-build" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_CXX_STANDARD=14 >/dev/null
  cmake --build "$out/cmake-build" >/dev/null

  # The tools are imported targets too, for test fixtures that start the local server.
  echo "package ($label): the tools as imported targets"
  mkdir -p "$out/tools-project"
  cat >"$out/tools-project/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(tools_check NONE)
find_package(AccountServerClient REQUIRED)
foreach(tool account-server-client asc-local-server)
  if(NOT TARGET AccountServerClient::${tool})
    message(FATAL_ERROR "no imported target AccountServerClient::${tool}")
  endif()
  get_target_property(configs AccountServerClient::${tool} IMPORTED_CONFIGURATIONS)
  list(GET configs 0 config)
  get_target_property(location AccountServerClient::${tool} IMPORTED_LOCATION_${config})
  if(NOT EXISTS "${location}")
    message(FATAL_ERROR "AccountServerClient::${tool} names ${location}, which is missing")
  endif()
endforeach()
CMAKE
  cmake -S "$out/tools-project" -B "$out/tools-build" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null ||
    fail "the tools' imported targets are missing"

  # pkg-config's Libs carry the run paths (README, "Installing").
  echo "package ($label): build with pkg-config"
  local flags
  flags=$(PKG_CONFIG_PATH="$libdir/pkgconfig" pkg-config --cflags --libs account_server_client)
  # shellcheck disable=SC2086 # the flags are words
  g++ -std=c++17 examples/host/main.cpp -o "$out/pkg-example" $flags

  "$prefix/bin/asc-local-server" --port 0 >"$out/server.out" 2>"$out/server.err" &
  server_pid=$!
  for _ in $(seq 100); do grep -q '^listening on ' "$out/server.out" 2>/dev/null && break; sleep 0.1; done
  local base_url
  base_url=$(sed -n 's/^listening on \([^ ]*\).*/\1/p' "$out/server.out" | head -n 1)
  [ -n "$base_url" ] || { cat "$out/server.err" >&2; fail "the local server did not start"; }

  local example output
  for example in "$out/cmake-build/tenant-example" "$out/pkg-example"; do
    output=$(ASC_ACCESS_TOKEN="$token" "$example" "$base_url" "$tenant")
    echo "package ($label): $output"
    case "$output" in "tenant $tenant: name="*) ;; *) fail "unexpected output of $example" ;; esac
  done
  output=$("$out/cmake-build/tenant-example" --version)
  [ "$output" = "$version" ] || fail "the installed version.h says $output, the project $version"
  output=$(ASC_ACCESS_TOKEN="$token" "$prefix/bin/account-server-client" tenant \
    --base-url "$base_url" --id "$tenant")
  echo "package ($label): CLI: ${output//$'\n'/; }"
  case "$output" in "name: "*) ;; *) fail "unexpected output of the installed CLI" ;; esac
  check_c_and_python "$label" "$prefix" "$libdir" "$base_url"
  stop_server
}

# check_c_and_python LABEL PREFIX LIBDIR BASE_URL: the C example of docs/c-interface.md,
# built as C99 with pkg-config and with find_package, and the installed Python package,
# which must find the installed C library by itself.
check_c_and_python() {
  local label=$1 prefix=$2 libdir=$3 base_url=$4 out="$work/c-$1" output
  mkdir -p "$out/cmake"
  python3 -c 'import re,sys; print(max(re.findall(r"^```c\n(.*?)^```", open(sys.argv[1]).read(), re.S | re.M), key=len), end="")' \
    docs/c-interface.md >"$out/cmake/example.c"
  local flags
  flags=$(PKG_CONFIG_PATH="$libdir/pkgconfig" pkg-config --cflags --libs account_server_client_c)
  # shellcheck disable=SC2086 # the flags are words
  gcc -std=c99 -pedantic -Wall -Wextra -Werror "$out/cmake/example.c" -o "$out/pkg-example" $flags
  cat >"$out/cmake/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(c_example LANGUAGES C)
find_package(AccountServerClient 1 REQUIRED)
add_executable(c-example example.c)
set_target_properties(c-example PROPERTIES C_STANDARD 99)
target_link_libraries(c-example PRIVATE AccountServerClient::account_server_client_c)
CMAKE
  cmake -S "$out/cmake" -B "$out/cmake-build" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
  cmake --build "$out/cmake-build" >/dev/null
  for example in "$out/pkg-example" "$out/cmake-build/c-example"; do
    output=$(ASC_ACCESS_TOKEN="$token" "$example" "$base_url" "$tenant")
    grep -q "^tenant $tenant: name=" <<<"$output" || fail "unexpected output of $example: $output"
  done
  echo "package ($label): the C example, built with pkg-config and find_package, runs"
  output=$(cd "$work" && env -u ASC_C_LIBRARY PYTHONPATH="$prefix/lib/python3/dist-packages" \
    ASC_LOG_LEVEL=9 /usr/bin/python3 -c '
import sys, account_server_client as asc
with asc.Client() as client:
    print(asc.version(), client.get_tenant_info(base_url=sys.argv[1], tenant_id=sys.argv[2],
                                                access_token=sys.argv[3]).name)
' "$base_url" "$tenant" "$token") || fail "the installed Python package failed"
  echo "package ($label): Python: $output"
}

# --- 1. cmake --install into a scratch prefix ---
prefix="$work/prefix"
cmake --install build/default --prefix "$prefix" >/dev/null
check_library "$prefix/$libdir_name"
check_toolchain_guards "$prefix/$libdir_name"
check_tree prefix "$prefix" "$prefix/$libdir_name"

# --- 2. the Debian packages, unpacked into a scratch root ---
echo "package: build the Debian packages"
cpack --config build/default/CPackConfig.cmake -B "$work/debs" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
runtime_deb=$(echo "$work"/debs/libaccount-server-client1_*.deb)
dev_deb=$(echo "$work"/debs/libaccount-server-client-dev_*.deb)
tools_deb=$(echo "$work"/debs/account-server-client-tools_*.deb)
python_deb=$(echo "$work"/debs/python3-account-server-client_*_all.deb)
for deb in "$runtime_deb" "$dev_deb" "$tools_deb" "$python_deb"; do [ -f "$deb" ] || fail "missing $deb"; done

# deb_files DEB: the files and links of a package, as paths below /usr.
deb_files() { dpkg-deb -c "$1" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./usr/||' | sort; }
# expect_files DEB PATH...: each path is in the package.
expect_files() {
  local deb=$1 path
  shift
  for path in "$@"; do
    deb_files "$deb" | grep -qx "$path" || fail "$(basename "$deb") lacks $path"
  done
}
L=$libdir_name
expect_files "$runtime_deb" "$L/libaccount_server_client.so.1" "$L/account_server_client/libhttp.so.1" \
  "$L/account_server_client/liblogging.so.1" "$L/account_server_client/liblx_supp.so.1" \
  "$L/libaccount_server_client_c.so.1"
expect_files "$dev_deb" include/account_server/client.h include/account_server/version.h \
  include/account_server/error_codes.h include/account_server/logging/logging.h \
  "$L/libaccount_server_client.so" "$L/account_server_client/liblogging.so" \
  "$L/account_server_client/liblx_supp.so" "$L/pkgconfig/account_server_client.pc" \
  "$L/cmake/AccountServerClient/AccountServerClientConfig.cmake" \
  include/account_server/c_client.h "$L/libaccount_server_client_c.so" \
  "$L/pkgconfig/account_server_client_c.pc"
expect_files "$tools_deb" bin/account-server-client bin/asc-local-server
expect_files "$python_deb" lib/python3/dist-packages/account_server_client/__init__.py \
  lib/python3/dist-packages/account_server_client/py.typed
# Shared objects only in the runtime package, linker names only in the -dev package, and
# nothing but the public library directly in the public libdir.
deb_files "$dev_deb" | grep -E '\.so\.' && fail "the -dev package holds a shared object"
deb_files "$runtime_deb" | grep -E '\.so$' && fail "the runtime package holds a linker name"
cat <(deb_files "$runtime_deb") <(deb_files "$dev_deb") | grep -E "^$L/[^/]*\.so" \
  | grep -Ev "^$L/libaccount_server_client(_c)?\.so" && fail "a private library in the public libdir"
# Together the packages hold exactly what cmake --install installs: no file is left out.
diff <(cd "$prefix" && find . ! -type d | sed 's|^\./||' | sort) \
  <(for deb in "$runtime_deb" "$dev_deb" "$tools_deb" "$python_deb"; do deb_files "$deb"; done | sort) \
  || fail "the packages and the install differ (above: < install only, > packages only)"

# Control fields: the -dev and tools packages need this very runtime package; the
# runtime package's dependencies come from dpkg-shlibdeps, and its shlibs file names it.
pin="libaccount-server-client1 (= $version-1)"
for deb in "$dev_deb" "$tools_deb" "$python_deb"; do
  dpkg-deb -f "$deb" Depends | grep -qF "$pin" || fail "$(basename "$deb") does not depend on $pin"
done
dpkg-deb -f "$runtime_deb" Depends | grep -q 'libcurl4' || fail "no shared-library dependencies: $(dpkg-deb -f "$runtime_deb" Depends)"
dpkg-deb -I "$runtime_deb" shlibs | grep -qx "libaccount_server_client 1 libaccount-server-client1 (>= $version-1)" \
  || fail "the runtime package's shlibs file: $(dpkg-deb -I "$runtime_deb" shlibs)"
for deb in "$runtime_deb" "$dev_deb" "$tools_deb" "$python_deb"; do
  echo "package: $(dpkg-deb -f "$deb" Package) $(dpkg-deb -f "$deb" Version): Depends: $(dpkg-deb -f "$deb" Depends)"
done

scratch_root="$work/root"
for deb in "$runtime_deb" "$dev_deb" "$tools_deb" "$python_deb"; do dpkg -x "$deb" "$scratch_root"; done
check_library "$scratch_root/usr/$libdir_name"
check_tree debs "$scratch_root/usr" "$scratch_root/usr/$libdir_name"

echo "package: the installed tree and the Debian packages work as installed"
