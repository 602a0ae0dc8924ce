#!/usr/bin/env bash
# The C library exports exactly the functions its header declares, and no
# C++ symbol of its own.
#   check_c_exports.sh path/to/orvalo_c.h path/to/liborvalo_c.so
set -euo pipefail
header=$1
lib=$2

# One declaration a line, whatever the header's wrapping.
declared=$(tr '\n' ' ' < "$header" | sed 's/;/;\n/g' \
  | grep -oE 'ORVALO_C_EXPORT [^(;]*\b(orvalo_[a-z0-9_]+) *\(' \
  | sed -E 's/.*\b(orvalo_[a-z0-9_]+) *\($/\1/' | sort -u)
exported=$(nm -D --defined-only "$lib" | awk '$2 ~ /^[TW]$/ {print $3}' | grep -E '^orvalo_' | sort -u)

status=0
if [ "$declared" != "$exported" ]; then
  echo "declared but not exported:" >&2
  comm -23 <(echo "$declared") <(echo "$exported") >&2
  echo "exported but not declared:" >&2
  comm -13 <(echo "$declared") <(echo "$exported") >&2
  status=1
fi

# Template instances of std containers are exported by the compiler (std
# has default visibility); sanitizer builds add their own symbols.
others=$(nm -D --defined-only -C "$lib" | sed -E 's/^[0-9a-fA-F]* *[A-Za-z] //' \
  | grep -vE '^(orvalo_|std::|_init$|_fini$|__(odr_)?asan|___asan|__ubsan|__sancov|_edata$|_end$|__bss_start$)' || true)
if [ -n "$others" ]; then
  echo "internal symbols exported:" >&2
  echo "$others" >&2
  status=1
fi
exit $status
