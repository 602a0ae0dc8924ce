// Native FLAC in the program: its tags and STREAMINFO details for `show`;
// `set` reaches the ID3v2 tag too.
#include "tools/formats/format.h"

#include "orvalo/core/propertymap.h"
#include "orvalo/flac/flacfile.h"
#include "orvalo/flac/flacproperties.h"
#include "orvalo/id3v2/id3v2tag.h"

namespace Tool {

namespace {

std::string blockName(int code)
{
  static const char *const names[] = { "STREAMINFO",     "PADDING",  "APPLICATION", "SEEKTABLE",
                                       "VORBIS_COMMENT", "CUESHEET", "PICTURE" };
  return code >= 0 && code <= 6 ? names[code] : std::to_string(code);
}

void describe(Orvalo::File *file, FormatInfo &info)
{
  auto *flac = static_cast<Orvalo::FLAC::File *>(file);
  if(flac->hasXiphComment())
    info.tags.push_back("Xiph comment");
  if(flac->hasID3v2Tag() && flac->ID3v2Tag())
    info.tags.push_back(id3v2Name(flac->ID3v2Tag()));
  if(flac->hasID3v1Tag())
    info.tags.push_back("ID3v1");

  const Orvalo::FLAC::Properties *p = flac->audioProperties();
  if(!p)
    return;
  info.detailsKey = "flac";
  JsonWriter d = detailsWriter(info);
  d.beginObject();
  d.member("bits_per_sample", p->bitsPerSample());
  d.member("sample_frames", p->sampleFrames());
  const Orvalo::ByteVector signature = p->signature();
  const std::string md5 = signature.isEmpty()
                              ? std::string()
                              : std::string(signature.toHex().data(), signature.toHex().size());
  if(signature.isEmpty())
    d.member("md5", nullptr);
  else
    d.member("md5", md5);
  d.key("blocks").beginArray();
  for(const Orvalo::FLAC::MetadataBlock *block : flac->metadataBlocks())
    d.value(blockName(block->code()));
  d.endArray();
  d.endObject();
  // The line is for text output only.
  if(!info.wantsLine)
    return;
  info.detailsLine = "FLAC, " + std::to_string(p->bitsPerSample()) + " bits, " +
                     std::to_string(p->sampleFrames()) + " samples";
  if(!signature.isEmpty())
    info.detailsLine += ", MD5 " + md5;
}

// The file's own operation fills the Xiph comment only; an ID3v2 tag in the
// file gets the map too, so that its old values do not show through.
Orvalo::PropertyMap storeProperties(Orvalo::File *file, const Orvalo::PropertyMap &properties)
{
  auto *flac = static_cast<Orvalo::FLAC::File *>(file);
  if(flac->hasID3v2Tag() && flac->ID3v2Tag())
    flac->ID3v2Tag()->setProperties(properties);
  return flac->setProperties(properties);
}

const FormatRegistration registration({ typeid(Orvalo::FLAC::File), "FLAC", &describe,
                                        &storeProperties });

} // namespace

} // namespace Tool
