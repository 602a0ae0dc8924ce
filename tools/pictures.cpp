#include "tools/pictures.h"

#include "orvalo/id3v2/frames/attachedpictureframe.h"
#include "orvalo/id3v2/id3v2tag.h"

#include <cctype>
#include <cstdlib>

namespace Tool {

namespace {

const char *const typeNames[] = { "other",
                                  "file-icon",
                                  "other-file-icon",
                                  "front",
                                  "back",
                                  "leaflet",
                                  "media",
                                  "lead-artist",
                                  "artist",
                                  "conductor",
                                  "band",
                                  "composer",
                                  "lyricist",
                                  "recording-location",
                                  "during-recording",
                                  "during-performance",
                                  "screen-capture",
                                  "coloured-fish",
                                  "illustration",
                                  "band-logo",
                                  "publisher-logo" };
const int typeCount = sizeof typeNames / sizeof typeNames[0];

const Orvalo::ByteVector pictureFrameID("APIC");

} // namespace

ID3v2PictureStore::ID3v2PictureStore(std::function<Orvalo::ID3v2::Tag *(bool create)> tag) :
  m_tag(std::move(tag))
{}

std::vector<Picture> ID3v2PictureStore::pictures() const
{
  std::vector<Picture> result;
  Orvalo::ID3v2::Tag *tag = m_tag(false);
  if(!tag)
    return result;
  for(Orvalo::ID3v2::Frame *frame : tag->frameList(pictureFrameID)) {
    const auto *apic = dynamic_cast<const Orvalo::ID3v2::AttachedPictureFrame *>(frame);
    if(!apic)
      continue;
    Picture p;
    p.type = apic->type();
    p.mimeType = apic->mimeType();
    p.description = apic->description();
    p.data = apic->picture();
    result.push_back(p);
  }
  return result;
}

void ID3v2PictureStore::add(const Picture &picture)
{
  Orvalo::ID3v2::Tag *tag = m_tag(true);
  if(!tag)
    return;
  remove(picture.type);
  auto *frame = new Orvalo::ID3v2::AttachedPictureFrame();
  frame->setMimeType(picture.mimeType);
  frame->setType(static_cast<Orvalo::ID3v2::AttachedPictureFrame::Type>(picture.type));
  frame->setDescription(picture.description);
  frame->setPicture(picture.data);
  tag->addFrame(frame);
}

int ID3v2PictureStore::remove(int type)
{
  Orvalo::ID3v2::Tag *tag = m_tag(false);
  if(!tag)
    return 0;
  // Copy the list: removeFrame changes the tag's own.
  const Orvalo::ID3v2::FrameList frames = tag->frameList(pictureFrameID);
  int removed = 0;
  for(Orvalo::ID3v2::Frame *frame : frames) {
    const auto *apic = dynamic_cast<const Orvalo::ID3v2::AttachedPictureFrame *>(frame);
    if(type >= 0 && (!apic || apic->type() != type))
      continue;
    tag->removeFrame(frame);
    ++removed;
  }
  return removed;
}

std::string pictureTypeName(int type)
{
  if(type >= 0 && type < typeCount)
    return typeNames[type];
  return std::to_string(type);
}

int parsePictureType(const std::string &text)
{
  std::string lower;
  for(char c : text)
    lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for(int i = 0; i < typeCount; ++i) {
    if(lower == typeNames[i])
      return i;
  }
  if(lower.empty() || lower.size() > 3)
    return -1;
  for(char c : lower) {
    if(!std::isdigit(static_cast<unsigned char>(c)))
      return -1;
  }
  const int n = std::atoi(lower.c_str());
  return n <= 255 ? n : -1;
}

std::string pictureTypeNames()
{
  std::string s;
  for(int i = 0; i < typeCount; ++i) {
    if(i)
      s += ", ";
    s += typeNames[i];
  }
  return s;
}

std::string sniffImageType(const Orvalo::ByteVector &data)
{
  if(data.startsWith(Orvalo::ByteVector("\xff\xd8\xff", 3)))
    return "image/jpeg";
  if(data.startsWith(Orvalo::ByteVector("\x89PNG\r\n\x1a\n", 8)))
    return "image/png";
  if(data.startsWith("GIF87a") || data.startsWith("GIF89a"))
    return "image/gif";
  if(data.size() >= 12 && data.startsWith("RIFF") && data.mid(8, 4) == "WEBP")
    return "image/webp";
  if(data.startsWith("BM"))
    return "image/bmp";
  return std::string();
}

} // namespace Tool
