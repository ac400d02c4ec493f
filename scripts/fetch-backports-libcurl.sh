#!/usr/bin/env bash
# Fetches the newest libcurl Debian ships for this release (its backports suite)
# into a private directory, so that the tests can run the same build on it through
# LD_LIBRARY_PATH. The system's libcurl is never touched. The archive address is
# the one the machine's own apt sources use for the release.
#
#   scripts/fetch-backports-libcurl.sh [directory]   (default: build/libcurl-backports)
#
# Prints the library directory on success. Exits 2 when the suite cannot be
# reached or holds no libcurl, leaving the directory as it was.
set -euo pipefail
cd "$(dirname "$0")/.."
target=$(realpath -m "${1:-build/libcurl-backports}")
libdir="$target/root/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)"

if [ -e "$libdir/libcurl.so.4" ]; then
  echo "$libdir"
  exit 0
fi

. /etc/os-release
codename=${VERSION_CODENAME:?the release has no code name in /etc/os-release}

# The address and key of the source that serves the release's own suite, from a
# deb822 .sources file or a one-line .list entry.
archive_of_release() {
  local file
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -e "$file" ] || continue
    awk -v suite="$codename" '
      /^[[:space:]]*$/ { if (uri != "" && found) { print uri, key; exit } uri = ""; key = ""; found = 0; next }
      /^URIs:/ { uri = $2 }
      /^Signed-By:/ { key = $2 }
      /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == suite) found = 1 }
      END { if (uri != "" && found) print uri, key }' "$file"
  done
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -e "$file" ] || continue
    awk -v suite="$codename" '
      $1 == "deb" { i = 2; key = "";
        if ($i ~ /^\[/) { while ($i !~ /\]$/) { if ($i ~ /signed-by=/) key = $i; i++ } if ($i ~ /signed-by=/) key = $i }
        sub(/.*signed-by=/, "", key); sub(/\]$/, "", key)
        if ($(i + 1) == suite) { print $i, key; exit } }' "$file"
  done
}

read -r uri key < <(archive_of_release | head -n 1) || true
if [ -z "${uri:-}" ]; then
  echo "fetch-backports-libcurl: no apt source serves $codename" >&2
  exit 2
fi
key=${key:-/usr/share/keyrings/debian-archive-keyring.gpg}

work=$(mktemp -d /tmp/asc-backports.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/sources" "$work/lists/partial" "$work/cache/archives/partial" "$work/debs"
cat >"$work/sources/backports.sources" <<EOF
Types: deb
URIs: $uri
Suites: $codename-backports
Components: main
Signed-By: $key
EOF
apt_options=(
  -o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$work/sources"
  -o "Dir::State::Lists=$work/lists" -o "Dir::Cache=$work/cache"
  -o APT::Sandbox::User="$(id -un)" -q
)
if ! apt-get "${apt_options[@]}" update >"$work/update.log" 2>&1; then
  echo "fetch-backports-libcurl: $codename-backports cannot be reached:" >&2
  tail -n 3 "$work/update.log" >&2
  exit 2
fi
if ! (cd "$work/debs" && apt-get "${apt_options[@]}" download "libcurl4/$codename-backports") \
  >"$work/download.log" 2>&1; then
  echo "fetch-backports-libcurl: $codename-backports holds no libcurl4:" >&2
  tail -n 3 "$work/download.log" >&2
  exit 2
fi
rm -rf "$target"
mkdir -p "$target/root"
dpkg-deb -x "$work"/debs/libcurl4_*.deb "$target/root"
dpkg-deb -f "$work"/debs/libcurl4_*.deb Version >"$target/version"
echo "$libdir"
