#!/usr/bin/env bash
# Checks the installed product, as a user gets it (C++ library, C interface, Python package):
#  1. `cmake --install` of the default build into a scratch prefix;
#  2. the Debian packages CPack builds from it: their contents and control fields, lintian
#     (no error, no warning), then `apt-get install ./*.deb` as a user installs them (as root,
#     or through sudo), and `apt-get purge` at the end, which leaves the machine as it was.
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
# Debian's multiarch directory, whatever the preset's prefix (CMakeLists.txt).
libdir_name=lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null)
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
  # The link library: what the public library and the private libraries a host may call
  # export, each with its type, binding, size and version, under the public soname.
  local link="$1/account_server_client/link/libaccount_server_client.so"
  readelf -d "$link" | grep -q '(SONAME).*\[libaccount_server_client\.so\.1\]' \
    || fail "the link library's soname: $(readelf -d "$link" | grep SONAME)"
  exported=$(dynamic_symbols "$link")
  expected=$(for lib in libaccount_server_client.so.1 account_server_client/liblx_supp.so.1 \
    account_server_client/liblogging.so.1; do dynamic_symbols "$1/$lib"; done | sort)
  [ "$exported" = "$expected" ] || { diff <(echo "$expected") <(echo "$exported") >&2; fail "the link library's symbols (above: < missing, > more)"; }
  echo "package: the link library has the $(wc -l <<<"$exported") symbols a host may link, as libaccount_server_client.so.1"
}

# dynamic_symbols FILE: the defined dynamic symbols (name, type, binding, size), without
# the function statics of libstdc++'s inline functions (STB_GNU_UNIQUE), which are a host's own.
dynamic_symbols() {
  readelf --dyn-syms --wide "$1" | awk '$1 ~ /^[0-9]+:$/ && $7 != "UND" && ($5 == "GLOBAL" || $5 == "WEAK") {print $8, $4, $5, $3}' | sort
}

# check_host_binary LABEL PREFIX BINARY: a host built against the package needs only the
# public library: no private library among its NEEDED entries, no run path into the private
# directory, and below /usr no run path at all (lintian: custom-library-search-path).
check_host_binary() {
  local label=$1 prefix=$2 binary=$3 dynamic
  dynamic=$(readelf -d "$binary")
  if grep -E '\(NEEDED\).*\[(libhttp|liblogging|liblx_supp)\.so' <<<"$dynamic"; then
    fail "$label: $binary needs a private library"
  fi
  if grep -q 'R\(UN\)\?PATH).*account_server_client' <<<"$dynamic"; then
    fail "$label: $binary has a run path into the private directory: $(grep PATH <<<"$dynamic")"
  fi
  if [ "$prefix" = /usr ] && grep -q 'R\(UN\)\?PATH)' <<<"$dynamic"; then
    fail "$label: $binary has a run path: $(grep PATH <<<"$dynamic")"
  fi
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
  # /usr's libdir holds the whole system's libraries; the packages' file lists were checked.
  [ "$prefix" = /usr ] || check_layout "$libdir"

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
project(tools_check LANGUAGES CXX)  # CXX: find_package searches lib/<multiarch> only then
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

  # pkg-config: the public library only, plain absolute paths, and a run path to the
  # libdir only outside /usr and /usr/local (README, "Installing").
  echo "package ($label): build with pkg-config"
  local flags
  flags=$(PKG_CONFIG_PATH="$libdir/pkgconfig" pkg-config --cflags --libs account_server_client)
  case " $flags " in
    *" -llogging "* | *" -llx_supp "* | *" -lhttp "* | *account_server_client/lib*) fail "pkg-config names a private library: $flags" ;;
    *"/../"* | *"//"* | *"/./"*) fail "pkg-config paths are not normalised: $flags" ;;
  esac
  if [ "$prefix" = /usr ]; then
    [[ " $flags " != *"-rpath,$libdir "* ]] || fail "pkg-config gives a run path to /usr's libdir: $flags"
  fi
  [[ " $flags " != *"-rpath,$libdir/account_server_client"* ]] \
    || fail "pkg-config gives a run path into the private directory: $flags"
  echo "package ($label): pkg-config: $flags"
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
    check_host_binary "$label" "$prefix" "$example"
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
  check_own_logging "$label" "$libdir"
  check_fixture_example "$label" "$prefix"
  check_man_pages "$label" "$prefix"
}

# check_man_pages LABEL PREFIX: both pages have the sections a user looks for, every option
# of every sub-command, and nothing of the machine that built them.
check_man_pages() {
  local label=$1 prefix=$2 tool page section sub option
  for tool in account-server-client asc-local-server; do
    page=$(zcat "$prefix/share/man/man1/$tool.1.gz" | sed 's/\\-/-/g')
    for section in SYNOPSIS DESCRIPTION OPTIONS '"EXIT STATUS"' ENVIRONMENT FILES EXAMPLES '"SEE ALSO"'; do
      grep -qx ".SH $section" <<<"$page" || fail "$tool.1 has no $section section"
    done
    grep -q 'libcurl/\|OpenSSL/' <<<"$page" && fail "$tool.1 names the build machine's libraries"
    for option in $("$prefix/bin/$tool" --help | grep -oE '^  --[a-z-]+'); do
      grep -qE -- "(^|[^a-z-])$option([^a-z-]|\$)" <<<"$page" || fail "$tool.1 lacks $option"
    done
  done
  page=$(zcat "$prefix/share/man/man1/account-server-client.1.gz" | sed 's/\\-/-/g')
  for sub in $("$prefix/bin/account-server-client" --help | sed -n '/^Sub-commands:/,/^$/s/^  \([a-z-]*\).*/\1/p'); do
    grep -qx ".SS $sub" <<<"$page" || fail "account-server-client.1 has no section for $sub"
    for option in $("$prefix/bin/account-server-client" "$sub" --help | grep -oE '^  --[a-z-]+'); do
      grep -qE -- "(^|[^a-z-])$option([^a-z-]|\$)" <<<"$page" || fail "account-server-client.1 lacks $sub $option"
    done
  done
  echo "package ($label): the man pages are complete"
}

# check_own_logging LABEL LIBDIR: a host with a liblogging.so of its own links it and the
# library through pkg-config (the private directory must not be a -L directory) and runs.
check_own_logging() {
  local label=$1 libdir=$2 out="$work/own-logging-$1" flags
  mkdir -p "$out"
  cat >"$out/logging.c" <<'C'
int Host_LoggingAnswer(void) { return 42; }
C
  cat >"$out/main.cpp" <<'CPP'
#include <cstdio>
#include "account_server/client.h"
extern "C" int Host_LoggingAnswer();
int main() {
  Http::Client::Settings settings;
  AccountServer_Client_Initialize(&settings);
  AccountServer_Error* run = AccountServer_Client_Run();
  AccountServer_Error* stop = AccountServer_Client_Stop();
  AccountServer_Client_Uninitialize();
  std::printf("%d %s\n", Host_LoggingAnswer(), run || stop ? "failed" : "ok");
  AccountServer_DeleteError(run);
  AccountServer_DeleteError(stop);
}
CPP
  gcc -shared -fPIC "$out/logging.c" -o "$out/liblogging.so"
  flags=$(PKG_CONFIG_PATH="$libdir/pkgconfig" pkg-config --cflags --libs account_server_client)
  # The host's own -L comes last: a -L of the package's would win over it.
  # shellcheck disable=SC2086 # the flags are words
  g++ -std=c++17 "$out/main.cpp" -o "$out/host" $flags -L"$out" -llogging -Wl,-rpath,"$out" \
    || fail "a host with its own liblogging does not link against the package"
  [ "$("$out/host")" = "42 ok" ] || fail "a host with its own liblogging: $("$out/host" 2>&1)"
  echo "package ($label): a host with its own liblogging links and runs"
}

# check_fixture_example LABEL PREFIX: the CTest fixture of docs/local-server.md, as written
# there, starts the installed local server, a test uses it, and ctest ends.
check_fixture_example() {
  local label=$1 prefix=$2 out="$work/fixture-$1"
  mkdir -p "$out/project"
  cat >"$out/project/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(fixture_example LANGUAGES CXX)
enable_testing()
find_package(AccountServerClient REQUIRED)
add_executable(my_host_test IMPORTED)
set_target_properties(my_host_test PROPERTIES IMPORTED_LOCATION ${CMAKE_CURRENT_SOURCE_DIR}/my_host_test)
CMAKE
  python3 -c 'import re,sys; t=open(sys.argv[1]).read(); print(re.search(r"^## As a test fixture\n.*?^```cmake\n(.*?)^```", t, re.S | re.M).group(1), end="")' \
    docs/local-server.md >>"$out/project/CMakeLists.txt"
  cat >"$out/project/my_host_test" <<SH
#!/bin/sh
exec "$prefix/bin/account-server-client" tenant --base-url "\$(cat "\$1")" --id "$tenant"
SH
  chmod +x "$out/project/my_host_test"
  cmake -S "$out/project" -B "$out/build" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
  ASC_ACCESS_TOKEN="$token" timeout 120 ctest --test-dir "$out/build" --output-on-failure >"$out/ctest.log" 2>&1 \
    || { cat "$out/ctest.log" >&2; fail "the CTest fixture of docs/local-server.md failed or hung"; }
  grep -q '100% tests passed, 0 tests failed out of 3' "$out/ctest.log" || { cat "$out/ctest.log" >&2; fail "the fixture's tests"; }
  echo "package ($label): the CTest fixture of docs/local-server.md runs and ends"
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
    check_host_binary "$label" "$prefix" "$example"
    output=$(ASC_ACCESS_TOKEN="$token" "$example" "$base_url" "$tenant")
    grep -q "^tenant $tenant: name=" <<<"$output" || fail "unexpected output of $example: $output"
  done
  echo "package ($label): the C example, built with pkg-config and find_package, runs"
  # From the packages, with byte code written as a user's python3 run as root writes it;
  # the scratch tree is compared with the packages' files later and stays as installed.
  local bytecode=PYTHONDONTWRITEBYTECODE=1
  [ "$prefix" != /usr ] || bytecode=PYTHONDONTWRITEBYTECODE=
  output=$(cd "$work" && env -u ASC_C_LIBRARY -u PYTHONDONTWRITEBYTECODE $bytecode \
    PYTHONPATH="$prefix/lib/python3/dist-packages" ASC_LOG_LEVEL=9 /usr/bin/python3 -c '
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

# --- embedded: a parent project takes this one in with FetchContent and add_subdirectory ---
# The same target names as the installed package, no tests, no packaging of its own; the
# example host builds from the parent's build tree and runs.
check_embedded() {
  local out="$work/embedded" mode
  for mode in fetchcontent subdirectory; do
    mkdir -p "$out/$mode"
    {
      echo 'cmake_minimum_required(VERSION 3.25)'
      echo 'project(parent LANGUAGES CXX)'
      if [ "$mode" = fetchcontent ]; then
        echo 'include(FetchContent)'
        # shellcheck disable=SC2016 # CMake's variable, not the shell's
        echo 'FetchContent_Declare(account_server_client SOURCE_DIR ${ASC_SOURCE})'
        echo 'FetchContent_MakeAvailable(account_server_client)'
      else
        # shellcheck disable=SC2016 # CMake's variable, not the shell's
        echo 'add_subdirectory(${ASC_SOURCE} account_server_client)'
      fi
      cat <<'CMAKE'
foreach(target account_server_client account_server_client_c account-server-client asc-local-server)
  if(NOT TARGET AccountServerClient::${target})
    message(FATAL_ERROR "no target AccountServerClient::${target}")
  endif()
endforeach()
if(TARGET unit_core_errors OR EXISTS ${CMAKE_BINARY_DIR}/CPackConfig.cmake)
  message(FATAL_ERROR "the embedded project builds its tests or makes packages")
endif()
add_executable(host ${ASC_SOURCE}/examples/host/main.cpp)
target_link_libraries(host PRIVATE AccountServerClient::account_server_client)
CMAKE
    } >"$out/$mode/CMakeLists.txt"
    cmake -S "$out/$mode" -B "$out/$mode/build" -DASC_SOURCE="$PWD" >"$out/$mode/configure.log" 2>&1 \
      || { cat "$out/$mode/configure.log" >&2; fail "the project does not configure under $mode"; }
  done
  # Building once is enough: FetchContent_MakeAvailable is add_subdirectory underneath.
  cmake --build "$out/fetchcontent/build" --target host -j "$(nproc)" >"$out/build.log" 2>&1 \
    || { cat "$out/build.log" >&2; fail "the host of a parent project does not build"; }
  "$out/fetchcontent/build/host" --version | grep -qx "$version" || fail "the embedded host does not run"
  # The parent has no install rules of its own, and the embedded project adds none unasked.
  cmake --install "$out/fetchcontent/build" --prefix "$out/prefix" >"$out/install.log" 2>&1 \
    || { cat "$out/install.log" >&2; fail "the parent's install failed"; }
  [ -z "$(find "$out/prefix" ! -type d 2>/dev/null)" ] \
    || fail "the embedded project installs into the parent's prefix: $(find "$out/prefix" ! -type d | head)"
  echo "package: embedded with FetchContent and add_subdirectory, the example host builds and runs"
}
check_embedded

# --- 2. the Debian packages: contents, control fields, lintian ---
echo "package: build the Debian packages"
cpack --config build/default/CPackConfig.cmake -B "$work/debs" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb_of() { echo "$work/debs/$1_$version-1_$2.deb"; }
arch=$(dpkg --print-architecture)
runtime_deb=$(deb_of libaccount-server-client1 "$arch")
c_deb=$(deb_of libaccount-server-client-c1 "$arch")
dev_deb=$(deb_of libaccount-server-client-dev "$arch")
tools_deb=$(deb_of account-server-client-tools "$arch")
server_deb=$(deb_of asc-local-server "$arch")
python_deb=$(deb_of python3-account-server-client all)
debs=("$runtime_deb" "$c_deb" "$dev_deb" "$tools_deb" "$server_deb" "$python_deb")
for deb in "${debs[@]}"; do [ -f "$deb" ] || fail "missing $deb"; done
# The binaries' debugging symbols, detached.
dbgsyms=()
for package in libaccount-server-client1 libaccount-server-client-c1 account-server-client-tools asc-local-server; do
  dbgsym=$(find "$work/debs" -maxdepth 1 -name "$package-dbgsym_${version}-1_${arch}.*deb")
  [ -n "$dbgsym" ] || fail "no $package-dbgsym package"
  dbgsyms+=("$dbgsym")
done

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
  "$L/account_server_client/liblogging.so.1" "$L/account_server_client/liblx_supp.so.1"
expect_files "$c_deb" "$L/libaccount_server_client_c.so.1"
expect_files "$dev_deb" include/account_server/client.h include/account_server/version.h \
  include/account_server/error_codes.h include/account_server/logging/logging.h \
  "$L/libaccount_server_client.so" "$L/pkgconfig/account_server_client.pc" \
  "$L/cmake/AccountServerClient/AccountServerClientConfig.cmake" \
  include/account_server/c_client.h "$L/libaccount_server_client_c.so" \
  "$L/pkgconfig/account_server_client_c.pc" \
  share/doc/libaccount-server-client-dev/README.md \
  share/doc/libaccount-server-client-dev/examples/host/main.cpp \
  share/doc/libaccount-server-client-dev/examples/host/CMakeLists.txt
# The API reference (Doxygen): HTML, and a man3 page for each exported function.
expect_files "$dev_deb" share/doc/libaccount-server-client-dev/html/index.html \
  share/man/man3/client.h.3.gz $(grep -o 'AccountServer_[A-Za-z_]*(' include/account_server/client.h |
    tr -d '(' | sort -u | sed 's|.*|share/man/man3/&.3.gz|') \
  share/man/man3/c_client.h.3.gz $(grep -oE '^ASC_C_API [^(]*\basc_[a-z_]+\(' include/account_server/c_client.h |
    grep -oE 'asc_[a-z_]+\($' | tr -d '(' | sort -u | sed 's|.*|share/man/man3/&.3.gz|')
expect_files "$tools_deb" bin/account-server-client share/man/man1/account-server-client.1.gz
expect_files "$server_deb" bin/asc-local-server share/man/man1/asc-local-server.1.gz
expect_files "$python_deb" lib/python3/dist-packages/account_server_client/__init__.py \
  lib/python3/dist-packages/account_server_client/py.typed
for deb in "${debs[@]}"; do
  package=$(dpkg-deb -f "$deb" Package)
  expect_files "$deb" "share/doc/$package/copyright" "share/doc/$package/changelog.Debian.gz" \
    "share/doc/$package/changelog.gz"
done
# The CLI's package does not bring the server (nor its libraries).
deb_files "$tools_deb" | grep -q asc-local-server && fail "the CLI's package holds the local server"
dpkg-deb -f "$tools_deb" Depends | grep -q 'ssl\|asc-local-server' \
  && fail "the CLI's package depends on the server's libraries: $(dpkg-deb -f "$tools_deb" Depends)"
# Shared objects only in the runtime packages, linker names only in the -dev package, and
# nothing but the public libraries directly in the public libdir.
deb_files "$dev_deb" | grep -E '\.so\.' && fail "the -dev package holds a shared object"
deb_files "$dev_deb" | grep -E '^[^/]*/[^/]*/account_server_client/' | grep -vx "$L/account_server_client/link/libaccount_server_client.so" \
  && fail "linker names in the private directory"
cat <(deb_files "$runtime_deb") <(deb_files "$c_deb") | grep -E '\.so$' && fail "a runtime package holds a linker name"
cat <(deb_files "$runtime_deb") <(deb_files "$dev_deb") | grep -E "^$L/[^/]*\.so" \
  | grep -Ev "^$L/libaccount_server_client(_c)?\.so" && fail "a private library in the public libdir"
# Together the packages hold exactly what cmake --install installs: no file is left out.
diff <(cd "$prefix" && find . ! -type d | sed 's|^\./||' | sort) \
  <(for deb in "${debs[@]}"; do deb_files "$deb"; done | sort) \
  || fail "the packages and the install differ (above: < install only, > packages only)"
# Stripped, with the symbols in the -dbgsym package under the binary's build id.
dpkg -x "$runtime_deb" "$work/unpacked"
dpkg -x "$tools_deb" "$work/unpacked"
debug_files=$(for dbgsym in "${dbgsyms[@]}"; do deb_files "$dbgsym"; done)
for binary in "$L/libaccount_server_client.so.1" "$L/account_server_client/libhttp.so.1" bin/account-server-client; do
  [[ "$(file -L "$work/unpacked/usr/$binary")" == *", stripped"* ]] || fail "$binary is not stripped"
  build_id=$(readelf -n "$work/unpacked/usr/$binary" | sed -n 's/.*Build ID: //p')
  grep -qx "lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug" <<<"$debug_files" \
    || fail "no debugging symbols for $binary"
done
echo "package: binaries stripped, their symbols in the -dbgsym packages"

# Control fields: each package needs this very version of the library packages it uses;
# the libraries' dependencies come from dpkg-shlibdeps; the shlibs files name the public
# sonames only, and ldconfig runs from a trigger, not from maintainer scripts.
pin="libaccount-server-client1 (= $version-1)"
c_pin="libaccount-server-client-c1 (= $version-1)"
for deb in "$c_deb" "$dev_deb" "$tools_deb"; do
  dpkg-deb -f "$deb" Depends | grep -qF "$pin" || fail "$(basename "$deb") does not depend on $pin"
done
for deb in "$dev_deb" "$python_deb"; do
  dpkg-deb -f "$deb" Depends | grep -qF "$c_pin" || fail "$(basename "$deb") does not depend on $c_pin"
done
dpkg-deb -f "$runtime_deb" Depends | grep -q 'libcurl4' || fail "no shared-library dependencies: $(dpkg-deb -f "$runtime_deb" Depends)"
[ "$(dpkg-deb -I "$runtime_deb" shlibs)" = "libaccount_server_client 1 libaccount-server-client1 (>= $version-1)" ] \
  || fail "the runtime package's shlibs file: $(dpkg-deb -I "$runtime_deb" shlibs)"
[ "$(dpkg-deb -I "$c_deb" shlibs)" = "libaccount_server_client_c 1 libaccount-server-client-c1 (>= $version-1)" ] \
  || fail "the C runtime package's shlibs file: $(dpkg-deb -I "$c_deb" shlibs)"
for deb in "$runtime_deb" "$c_deb"; do
  [ "$(dpkg-deb -I "$deb" triggers)" = "activate-noawait ldconfig" ] || fail "$(basename "$deb"): no ldconfig trigger"
  dpkg-deb -I "$deb" postinst >/dev/null 2>&1 && fail "$(basename "$deb") has a postinst"
  [ "$(dpkg-deb -f "$deb" Multi-Arch)" = same ] || fail "$(basename "$deb") is not Multi-Arch: same"
done
for deb in "${debs[@]}"; do
  for field in Maintainer Homepage Source; do
    [ -n "$(dpkg-deb -f "$deb" $field)" ] || fail "$(basename "$deb") has no $field"
  done
  dpkg-deb -f "$deb" Maintainer | grep -q '@localhost' && fail "$(basename "$deb"): maintainer at localhost"
  echo "package: $(dpkg-deb -f "$deb" Package) $(dpkg-deb -f "$deb" Version): Depends: $(dpkg-deb -f "$deb" Depends)"
done

# lintian, as Debian runs it on every upload: on all packages of the source together (the
# checks across packages, such as the -dev package's links to the libraries, see them all
# only then), no error and no warning (informational tags are listed in docs/packaging.md).
report=$(lintian --display-info --tag-display-limit 0 "${debs[@]}" "${dbgsyms[@]}" 2>&1 |
  grep -v 'running with root privileges' || true)
if grep -E '^[EW]: ' <<<"$report"; then fail "lintian: errors or warnings (above)"; fi
for deb in "${debs[@]}" "${dbgsyms[@]}"; do
  echo "package: lintian $(basename "$deb"): $(grep -c "^I: $(dpkg-deb -f "$deb" Package): " <<<"$report" || true) informational tags"
done

# --- 3. the packages installed as a user installs them, and removed again ---
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
packages=()
for deb in "${debs[@]}"; do packages+=("$(dpkg-deb -f "$deb" Package)"); done
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'installed' \
    && fail "$package is installed already; remove it first (this check leaves the machine as it found it)"
done
dpkg-query -W -f='${Package} ${Version} ${Status}\n' | sort >"$work/dpkg-before"
purge_packages() {
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q -o DPkg::Lock::Timeout=300 \
    "${packages[@]}" >"$work/apt-purge.log" 2>&1 || { cat "$work/apt-purge.log" >&2; return 1; }
}
cleanup_installed() {
  purge_packages || true
  cleanup
}
trap cleanup_installed EXIT
echo "package: apt-get install ${packages[*]}"
(cd "$work/debs" && $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
  -o DPkg::Lock::Timeout=300 "${debs[@]/#$work\/debs\//./}" >"$work/apt-install.log" 2>&1) \
  || { cat "$work/apt-install.log" >&2; fail "apt-get install failed"; }
# What apt-get installed: these packages and any dependency that was missing.
mapfile -t packages < <(dpkg-query -W -f='${Package} ${Version} ${Status}\n' | sort |
  comm -13 "$work/dpkg-before" - | awk '{print $1}')
check_library "/usr/$libdir_name"
# The Python package is byte-compiled when installed, as dh_python3 has it done.
python_dir=/usr/lib/python3/dist-packages/account_server_client
compgen -G "$python_dir/__pycache__/client.cpython-*.pyc" >/dev/null \
  || fail "the Python package is not byte-compiled after installing: $(ls "$python_dir")"
check_tree debs /usr "/usr/$libdir_name"
purge_packages || fail "apt-get purge failed"
trap cleanup EXIT
# Nothing is left of them, byte code included.
[ ! -e "$python_dir" ] || fail "left after the purge: $(find "$python_dir")"
dpkg-query -W -f='${Package} ${Version} ${Status}\n' | sort >"$work/dpkg-after"
diff "$work/dpkg-before" "$work/dpkg-after" || fail "the machine's packages differ after the purge"
echo "package: installed with apt-get, checked, purged; the machine's packages are as before"

echo "package: the installed tree and the Debian packages work as installed"
