#ifndef ORVALO_ID3V1GENRES_H
#define ORVALO_ID3V1GENRES_H

#include "orvalo/core/export.h"
#include "orvalo/core/map.h"
#include "orvalo/core/string.h"
#include "orvalo/core/stringlist.h"

namespace Orvalo {
namespace ID3v1 {

//! Genre numbers by name.
typedef Map<String, int> GenreMap;

//! The 192 genre names in table order.
ORVALO_EXPORT StringList genreList();

//! Each of the 192 names mapped to its number (no aliases).
ORVALO_EXPORT GenreMap genreMap();

//! The name of genre \a index, or an empty string outside 0..191.
ORVALO_EXPORT String genre(int index);

//! The number of \a name (case-sensitive), also accepting a few older
//! spellings; 255 when the name is unknown.
ORVALO_EXPORT int genreIndex(const String &name);

} // namespace ID3v1
} // namespace Orvalo

#endif
