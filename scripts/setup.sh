#!/usr/bin/env bash
# Installs every Debian package the build, the tests, the demo, the benchmarks and
# the fuzzers need. Idempotent: quick when everything is there already.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake pkg-config git
  libcurl4-openssl-dev   # libhttp's transport
  libjsoncpp-dev         # JSON answers and request documents
  libcpp-httplib-dev     # the local account server and the tests' loopback servers
  libssl-dev openssl     # TLS for the loopback servers; test certificates
  libgtest-dev libgmock-dev   # tests
  libbenchmark-dev       # micro-benchmarks
  clang libclang-rt-14-dev lld  # libFuzzer and LeakSanitizer runtimes
  valgrind               # memcheck run of the integration suite; the benchmark's callgrind phase
  nginx-light wrk time   # the load benchmark's server, ceiling and CPU/memory figures
  gnuplot-nox            # the benchmark's images
  libcurlpp-dev libcpprest-dev  # the load benchmark's third-party peers
  clang-format python3 curl
  help2man               # the tools' man pages, made from their --help
  doxygen                # the API reference of the public headers (target docs)
  python3-pytest python3-venv python3-pip
                         # the Python package: its tests, pip install without network
  mypy                   # the Python package's type check (mypy --strict)

  vde2 nftables dnsmasq-base squid iproute2 iputils-ping bind9-dnsutils
                         # the network suite's test network: delay (wirefilter), loss and
                         # blackholes, names, a proxy (nginx-light, above, fronts its servers)
  dpkg-dev file          # the Debian packages: dpkg-shlibdeps, and CPack's file type check
  lintian                # the Debian packages: Debian's own checks
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" \
    || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q >/dev/null
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null
fi

# The newest libcurl of this release, beside the system's, for the tests' second
# run; a machine that cannot reach it still builds and tests on the system's.
if ! scripts/fetch-backports-libcurl.sh >/dev/null; then
  echo "setup: the backports libcurl is not available; its test stage will say so" >&2
fi
