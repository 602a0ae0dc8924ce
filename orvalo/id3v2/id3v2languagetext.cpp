/*
 * Reads and writes the body that comment and lyrics frames share. Parsing fills the caller's
 * references in stages, so a body that fails a later check still leaves its encoding and language
 * behind. Rendering lays out the same fields in the same order.
 */
#include "orvalo/id3v2/id3v2languagetext_p.h"

#include "orvalo/id3v2/id3v2frame_p.h"
#include "orvalo/id3v2/id3v2tag.h"

namespace Orvalo {
namespace ID3v2 {

void parseLanguageText(const ByteVector &data, String::Type &encoding, ByteVector &language,
                       String &description, String &text)
{
  if(data.size() < 5)
    return;

  encoding = encodingFromByte(data[0]);
  language = data.mid(1, 3);

  // The description ends at the first delimiter; the text is the rest and
  // must not be empty.
  const unsigned int descriptionStart = 4;
  // Two-byte encodings need a delimiter that starts on a whole code unit: in UTF-16BE the bytes 01
  // 00 00 41 are two characters, not an end.
  const int alignment = (encoding == String::Latin1 || encoding == String::UTF8) ? 1 : 2;
  const ByteVector &delimiter = textDelimiterOf(encoding);
  const int end = data.find(delimiter, descriptionStart, alignment);
  if(end < 0)
    return;
  // Latin-1 "eng", an empty description and "Hi" make 7 bytes: delimiter at 4, text from 5.
  const unsigned int textStart = static_cast<unsigned int>(end) + delimiter.size();
  if(textStart >= data.size())
    return;

  const ByteVector descriptionBytes =
      data.mid(descriptionStart, static_cast<unsigned int>(end) - descriptionStart);
  const ByteVector textBytes = data.mid(textStart);
  if(encoding == String::Latin1) {
    description = Tag::latin1StringHandler()->parse(descriptionBytes);
    text = Tag::latin1StringHandler()->parse(textBytes);
  }
  else if(encoding == String::UTF16) {
    // A text without a byte-order mark follows the description's.
    description = decodeUTF16Field(descriptionBytes);
    text = decodeUTF16Field(textBytes, byteOrderOf(descriptionBytes));
  }
  else {
    description = String(descriptionBytes, encoding);
    text = String(textBytes, encoding);
  }
}

ByteVector renderLanguageText(String::Type encoding, const ByteVector &language,
                              const String &description, const String &text)
{
  ByteVector v;
  // Relies on String::Type values being the format's encoding bytes.
  v.append(static_cast<char>(encoding));
  v.append(language.size() == 3 ? language : ByteVector("XXX"));
  v.append(description.data(encoding));
  v.append(Frame::textDelimiter(encoding));
  // No delimiter closes the text; it runs to the body's end.
  v.append(text.data(encoding));
  return v;
}

} // namespace ID3v2
} // namespace Orvalo
