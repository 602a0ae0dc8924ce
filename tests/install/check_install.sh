#!/usr/bin/env bash
# Installs the build tree into a scratch prefix, checks the exported symbols of
# the library, then builds and runs a tiny program against it twice: through
# find_package(Orvalo) and through pkg-config.
set -euo pipefail
build=$1
sanitize=${2:-OFF}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

flags=""
if [ "$sanitize" = "ON" ]; then
  flags="-fsanitize=address,undefined"
fi

cmake --install "$build" --prefix "$work/prefix" > "$work/install.log"
bash "$here/check_exports.sh" "$(ls "$work"/prefix/lib*/liborvalo_core.so | head -1)"

# CMake package
cmake -S "$here/consumer" -B "$work/cmake-build" -DCMAKE_PREFIX_PATH="$work/prefix" \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" > "$work/configure.log"
cmake --build "$work/cmake-build" > "$work/build.log"
LD_LIBRARY_PATH="$work/prefix/lib:$work/prefix/lib64:${LD_LIBRARY_PATH:-}" "$work/cmake-build/consumer"

# pkg-config.  The .pc files name the prefix chosen at configure time; point
# them at the scratch prefix instead.
libdir=$(ls -d "$work"/prefix/lib*/pkgconfig | head -1)
export PKG_CONFIG_PATH="$libdir"
pc="pkg-config --define-variable=prefix=$work/prefix"
${CXX:-c++} -std=c++17 $flags "$here/consumer/consumer.cpp" -o "$work/consumer-pc" \
  $($pc --cflags --libs orvalo_core)
LD_LIBRARY_PATH="$(dirname "$libdir"):${LD_LIBRARY_PATH:-}" "$work/consumer-pc"
${CC:-cc} $flags "$here/consumer/consumer_c.c" -o "$work/consumer-c" $($pc --cflags --libs orvalo_c)
LD_LIBRARY_PATH="$(dirname "$libdir"):${LD_LIBRARY_PATH:-}" "$work/consumer-c"
echo "install tree OK"
