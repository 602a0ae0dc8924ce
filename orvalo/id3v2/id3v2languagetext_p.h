#ifndef ORVALO_ID3V2LANGUAGETEXT_P_H
#define ORVALO_ID3V2LANGUAGETEXT_P_H

#include "orvalo/core/bytevector.h"
#include "orvalo/core/string.h"

namespace Orvalo {
namespace ID3v2 {

// COMM and USLT share one body: encoding (1), language (3), then a
// description and a text in that encoding, split at the first delimiter.
// Bodies under 5 bytes change nothing; description and text change only
// when the body holds both.
void parseLanguageText(const ByteVector &data, String::Type &encoding, ByteVector &language,
                       String &description, String &text);

// That body in \a encoding; a language that is not 3 bytes long is written
// as "XXX".
ByteVector renderLanguageText(String::Type encoding, const ByteVector &language,
                              const String &description, const String &text);

} // namespace ID3v2
} // namespace Orvalo

#endif
