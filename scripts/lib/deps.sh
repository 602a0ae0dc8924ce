# Debian packages the project needs, and a helper that installs the missing ones.
BUILD_PACKAGES="cmake make g++ gcc pkg-config zlib1g-dev libutfcpp-dev libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev nlohmann-json3-dev"

ensure_packages() {
  local missing=()
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q >&2
    apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
  else
    echo "Missing packages. Install them with:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
}

# The fuzz targets need clang and its runtime (libFuzzer and the sanitizers),
# which Debian packages per clang version as libclang-rt-<major>-dev.  The
# major is read from the clang package once it is installed, so the runtime
# always matches the compiler.
clang_major() {
  local v
  v=$(dpkg-query -W -f='${Depends}' clang 2>/dev/null | grep -o 'clang-[0-9][0-9]*' | head -1)
  v=${v#clang-}
  if [ -z "$v" ] && command -v clang > /dev/null 2>&1; then
    v=$(clang -dumpversion 2>/dev/null)
    v=${v%%.*}
  fi
  echo "$v"
}

ensure_fuzz_packages() {
  ensure_packages clang
  local major
  major=$(clang_major)
  [ -n "$major" ] || { echo "Cannot tell which clang is installed" >&2; exit 1; }
  ensure_packages "libclang-rt-$major-dev"
}
