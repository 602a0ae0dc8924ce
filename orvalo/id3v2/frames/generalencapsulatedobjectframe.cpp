/*
 * Keeps an embedded object with its MIME type, file name and description, and converts them to and
 * from the field bytes of a "GEOB" frame. Both reading constructors fill one private record by
 * parsing, and renderFields writes the fields back in the order parseFields expects. The setters
 * store values unchecked; whether the texts fit the chosen encoding is settled only when the frame
 * is rendered.
 */
#include "orvalo/id3v2/frames/generalencapsulatedobjectframe.h"

#include "orvalo/core/recordpool_p.h"
#include "orvalo/id3v2/id3v2frame_p.h"

using namespace Orvalo;
using namespace ID3v2;

class GeneralEncapsulatedObjectFrame::GeneralEncapsulatedObjectFramePrivate : public PooledRecord
{
public:
  String::Type textEncoding = String::Latin1;
  String mimeType;
  String fileName;
  String description;
  ByteVector data;
};

GeneralEncapsulatedObjectFrame::GeneralEncapsulatedObjectFrame() :
  Frame("GEOB"), d(new GeneralEncapsulatedObjectFramePrivate)
{}

GeneralEncapsulatedObjectFrame::GeneralEncapsulatedObjectFrame(const ByteVector &data) :
  Frame(data), d(new GeneralEncapsulatedObjectFramePrivate)
{
  // This has to wait for the constructor body: only now does d exist, and only now do virtual
  // calls reach this class's parseFields.
  setData(data);
}

GeneralEncapsulatedObjectFrame::GeneralEncapsulatedObjectFrame(const ByteVector &data, Header *h) :
  Frame(h), d(new GeneralEncapsulatedObjectFramePrivate)
{
  parseFields(fieldData(data));
}

GeneralEncapsulatedObjectFrame::~GeneralEncapsulatedObjectFrame() { delete d; }

String GeneralEncapsulatedObjectFrame::toString() const
{
  String s = "[" + d->mimeType + "]";
  if(!d->fileName.isEmpty())
    s += " " + d->fileName;
  if(!d->description.isEmpty())
    s += " \"" + d->description + "\"";
  return s;
}

String::Type GeneralEncapsulatedObjectFrame::textEncoding() const { return d->textEncoding; }

void GeneralEncapsulatedObjectFrame::setTextEncoding(String::Type encoding)
{
  d->textEncoding = encoding;
}

String GeneralEncapsulatedObjectFrame::mimeType() const { return d->mimeType; }

void GeneralEncapsulatedObjectFrame::setMimeType(const String &type) { d->mimeType = type; }

String GeneralEncapsulatedObjectFrame::fileName() const { return d->fileName; }

void GeneralEncapsulatedObjectFrame::setFileName(const String &name) { d->fileName = name; }

String GeneralEncapsulatedObjectFrame::description() const { return d->description; }

void GeneralEncapsulatedObjectFrame::setDescription(const String &desc) { d->description = desc; }

ByteVector GeneralEncapsulatedObjectFrame::object() const { return d->data; }

void GeneralEncapsulatedObjectFrame::setObject(const ByteVector &data) { d->data = data; }

// Four bytes are the least a frame can have: the encoding byte and three one-byte terminators.
// Shorter input leaves the record as it was.
void GeneralEncapsulatedObjectFrame::parseFields(const ByteVector &data)
{
  // encoding (1), MIME type (Latin-1, terminated), file name, description,
  // object data
  if(data.size() < 4)
    return;

  d->textEncoding = static_cast<String::Type>(static_cast<unsigned char>(data[0]));
  int pos = 1;
  // The MIME type is Latin-1 whatever the encoding byte says; that byte covers only the two texts
  // after it.
  d->mimeType = readStringField(data, String::Latin1, &pos);
  const int fileNameStart = pos;
  d->fileName = readStringField(data, d->textEncoding, &pos);
  // A UTF-16 description without a byte-order mark follows the file name's.
  String::Type descriptionEncoding = d->textEncoding;
  // For example, a file name starting FF FE followed by a description starting 41 00: the
  // description shows no mark, so it is decoded in the order FF FE stands for. If neither has a
  // mark, the encoding stays UTF16.
  if(d->textEncoding == String::UTF16 && byteOrderOf(data.mid(pos, 2)) == String::UTF16)
    descriptionEncoding = byteOrderOf(data.mid(fileNameStart, 2));
  d->description = readStringField(data, descriptionEncoding, &pos);
  d->data = data.mid(pos);
}

ByteVector GeneralEncapsulatedObjectFrame::renderFields() const
{
  StringList fields;
  fields.append(d->fileName);
  fields.append(d->description);
  // One encoding byte serves both texts, so they are checked together. The result is used for this
  // rendering only; textEncoding() keeps the value that was set.
  const String::Type encoding = checkTextEncoding(fields, d->textEncoding);

  ByteVector v;
  v.append(static_cast<char>(encoding));
  v.append(d->mimeType.data(String::Latin1));
  v.append(textDelimiter(String::Latin1));
  v.append(d->fileName.data(encoding));
  v.append(textDelimiter(encoding));
  v.append(d->description.data(encoding));
  v.append(textDelimiter(encoding));
  // The object goes last without length or terminator. It runs to the end of the frame, so it may
  // contain zero bytes.
  v.append(d->data);
  return v;
}
