#!/usr/bin/env bash
# Checks the dynamic symbols of an installed orvalo_core: its soname carries
# the major version, the public classes are exported, and nothing that is
# plainly internal is (anonymous namespaces, the private records' functions,
# anything outside the Orvalo and std namespaces).
#   check_exports.sh path/to/liborvalo_core.so
set -euo pipefail
lib=$1

soname=$(readelf -d "$lib" | sed -n 's/.*Library soname: \[\(.*\)\].*/\1/p')
if ! [[ "$soname" =~ ^liborvalo_core\.so\.[0-9]+$ ]]; then
  echo "soname without a version: '$soname'" >&2
  exit 1
fi

# Demangled names of the defined dynamic symbols, one a line.
# Some demanglers put a function template's return type in front; drop it.
symbols=$(nm -D --defined-only -C "$lib" | sed -E 's/^[0-9a-fA-F]* *[A-Za-z] //' \
  | sed -E '/^(typeinfo|vtable|VTT|construction vtable|guard variable) /!s/^[^(<]*[ *&](Orvalo::|std::)/\1/')

status=0
for required in 'Orvalo::ByteVector::ByteVector(' 'Orvalo::ByteVectorList::split(' \
    'Orvalo::String::String(' 'Orvalo::String::null' 'Orvalo::StringList::toString(' \
    'Orvalo::PropertyMap::insert(' 'Orvalo::Tag::setProperties(' \
    'Orvalo::AudioProperties::lengthInMilliseconds(' 'Orvalo::operator+('; do
  if ! grep -qF -- "$required" <<< "$symbols"; then
    echo "not exported: $required" >&2
    status=1
  fi
done

# Template instances of std containers over Orvalo types are exported by the
# compiler (std has default visibility); vtables and type information of the
# private records follow their enclosing public class.  Sanitizer builds add
# their own bookkeeping symbols.  Private records are the names that end in
# "Private"; PrivateFrame is a public class.
internal=$(grep -vE '^(Orvalo::|std::|(typeinfo|typeinfo name|vtable|VTT|construction vtable) for |guard variable for Orvalo::|_init$|_fini$|__(odr_)?asan|___asan|__ubsan|__sancov|_edata$|_end$|__bss_start$)' <<< "$symbols" || true)
internal+=$'\n'$(grep -E 'anonymous namespace' <<< "$symbols" || true)
internal+=$'\n'$(grep -E 'Private\b' <<< "$symbols" | grep -vE '^(typeinfo|typeinfo name|vtable) for ' || true)
internal=$(sed '/^$/d' <<< "$internal")
if [ -n "$internal" ]; then
  echo "internal symbols exported:" >&2
  echo "$internal" >&2
  status=1
fi
exit $status
