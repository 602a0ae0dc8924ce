// The Ogg codecs in the program: the Xiph comment as their tag, each
// codec's header details for `show`, and the comment's pictures.
#include "tools/formats/format.h"

#include "orvalo/flac/flacpicture.h"
#include "orvalo/ogg/flac/oggflacfile.h"
#include "orvalo/ogg/opus/opusfile.h"
#include "orvalo/ogg/speex/speexfile.h"
#include "orvalo/ogg/vorbis/vorbisfile.h"
#include "orvalo/ogg/xiphcomment.h"
#include "tools/pictures.h"

namespace Tool {

namespace {

// Pictures held in METADATA_BLOCK_PICTURE fields of a Xiph comment.
class XiphPictureStore : public PictureStore
{
public:
  explicit XiphPictureStore(Orvalo::Ogg::XiphComment *comment) : m_comment(comment) {}

  std::vector<Picture> pictures() const override
  {
    std::vector<Picture> out;
    for(const Orvalo::FLAC::Picture *p : m_comment->pictureList())
      out.push_back({ static_cast<int>(p->type()), p->mimeType(), p->description(), p->data() });
    return out;
  }

  void add(const Picture &picture) override
  {
    remove(picture.type);
    auto *p = new Orvalo::FLAC::Picture;
    p->setType(static_cast<Orvalo::FLAC::Picture::Type>(picture.type));
    p->setMimeType(picture.mimeType);
    p->setDescription(picture.description);
    p->setData(picture.data);
    m_comment->addPicture(p);
  }

  int remove(int type) override
  {
    int removed = 0;
    for(Orvalo::FLAC::Picture *p : m_comment->pictureList()) {
      if(type < 0 || static_cast<int>(p->type()) == type) {
        m_comment->removePicture(p, true);
        ++removed;
      }
    }
    return removed;
  }

private:
  Orvalo::Ogg::XiphComment *m_comment;
};

template <class F>
std::unique_ptr<PictureStore> pictureStore(Orvalo::File *file)
{
  Orvalo::Ogg::XiphComment *comment = static_cast<F *>(file)->tag();
  if(!comment)
    return nullptr;
  return std::make_unique<XiphPictureStore>(comment);
}

void noteComment(Orvalo::Ogg::XiphComment *comment, FormatInfo &info)
{
  if(comment)
    info.tags.push_back("Xiph comment");
}

void describeVorbis(Orvalo::File *file, FormatInfo &info)
{
  auto *f = static_cast<Orvalo::Vorbis::File *>(file);
  noteComment(f->tag(), info);
  const Orvalo::Vorbis::Properties *p = f->audioProperties();
  if(!p)
    return;
  info.detailsKey = "vorbis";
  nlohmann::ordered_json d;
  d["version"] = p->vorbisVersion();
  d["bitrate_nominal"] = p->bitrateNominal();
  d["bitrate_maximum"] = p->bitrateMaximum();
  d["bitrate_minimum"] = p->bitrateMinimum();
  info.details = d;
  info.detailsLine = "Vorbis version " + std::to_string(p->vorbisVersion()) + ", nominal " +
                     std::to_string(p->bitrateNominal()) + " bit/s";
}

void describeOpus(Orvalo::File *file, FormatInfo &info)
{
  auto *f = static_cast<Orvalo::Ogg::Opus::File *>(file);
  noteComment(f->tag(), info);
  const Orvalo::Ogg::Opus::Properties *p = f->audioProperties();
  if(!p)
    return;
  info.detailsKey = "opus";
  nlohmann::ordered_json d;
  d["version"] = p->opusVersion();
  d["input_sample_rate_hz"] = p->inputSampleRate();
  info.details = d;
  info.detailsLine = "Opus version " + std::to_string(p->opusVersion()) + ", input " +
                     std::to_string(p->inputSampleRate()) + " Hz";
}

void describeSpeex(Orvalo::File *file, FormatInfo &info)
{
  auto *f = static_cast<Orvalo::Ogg::Speex::File *>(file);
  noteComment(f->tag(), info);
  const Orvalo::Ogg::Speex::Properties *p = f->audioProperties();
  if(!p)
    return;
  info.detailsKey = "speex";
  nlohmann::ordered_json d;
  d["version"] = p->speexVersion();
  d["bitrate_nominal"] = p->bitrateNominal();
  info.details = d;
  info.detailsLine = "Speex version " + std::to_string(p->speexVersion()) + ", nominal " +
                     std::to_string(p->bitrateNominal()) + " bit/s";
}

void describeOggFLAC(Orvalo::File *file, FormatInfo &info)
{
  auto *f = static_cast<Orvalo::Ogg::FLAC::File *>(file);
  if(f->hasXiphComment())
    noteComment(f->tag(), info);
  const Orvalo::FLAC::Properties *p = f->audioProperties();
  if(!p)
    return;
  info.detailsKey = "flac";
  nlohmann::ordered_json d;
  d["bits_per_sample"] = p->bitsPerSample();
  d["sample_frames"] = p->sampleFrames();
  info.details = d;
  info.detailsLine = "FLAC in Ogg, " + std::to_string(p->bitsPerSample()) + " bits, " +
                     std::to_string(p->sampleFrames()) + " samples";
}

const FormatRegistration vorbis({ typeid(Orvalo::Vorbis::File), "Ogg Vorbis", &describeVorbis,
                                  nullptr, &pictureStore<Orvalo::Vorbis::File> });
const FormatRegistration opus({ typeid(Orvalo::Ogg::Opus::File), "Ogg Opus", &describeOpus, nullptr,
                                &pictureStore<Orvalo::Ogg::Opus::File> });
const FormatRegistration speex({ typeid(Orvalo::Ogg::Speex::File), "Ogg Speex", &describeSpeex,
                                 nullptr, &pictureStore<Orvalo::Ogg::Speex::File> });
const FormatRegistration oggFLAC({ typeid(Orvalo::Ogg::FLAC::File), "Ogg FLAC", &describeOggFLAC,
                                   nullptr, &pictureStore<Orvalo::Ogg::FLAC::File> });

} // namespace

} // namespace Tool
