// The Ogg codecs in the program: the Xiph comment as their tag, each
// codec's header details for `show`; pictures go through the library.
#include "tools/formats/format.h"

#include "orvalo/ogg/flac/oggflacfile.h"
#include "orvalo/ogg/opus/opusfile.h"
#include "orvalo/ogg/speex/speexfile.h"
#include "orvalo/ogg/vorbis/vorbisfile.h"
#include "orvalo/ogg/xiphcomment.h"

namespace Tool {

namespace {

// The four describers below share this to report their tag. A null comment adds nothing, so they
// can pass on what tag() returns without a test of their own. Each describer calls it before it
// looks at the properties, which keeps the tag in the result even when there are no details to
// give.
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
  JsonWriter d = detailsWriter(info);
  d.beginObject();
  d.member("version", p->vorbisVersion());
  // All three rates are written as the properties give them, with zero or negative values not
  // filtered out. The text line carries only the nominal one.
  d.member("bitrate_nominal", p->bitrateNominal());
  d.member("bitrate_maximum", p->bitrateMaximum());
  d.member("bitrate_minimum", p->bitrateMinimum());
  d.endObject();
  // The line is for text output only.
  if(!info.wantsLine)
    return;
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
  JsonWriter d = detailsWriter(info);
  d.beginObject();
  d.member("version", p->opusVersion());
  // Opus decodes at 48 kHz whatever the source was, so this is the rate of the audio before
  // encoding as the header states it, not the playback rate.
  d.member("input_sample_rate_hz", p->inputSampleRate());
  d.endObject();
  // The line is for text output only.
  if(!info.wantsLine)
    return;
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
  JsonWriter d = detailsWriter(info);
  d.beginObject();
  d.member("version", p->speexVersion());
  // Passed on unchanged, as in the Vorbis details; a value that isn't positive is printed as it
  // stands, here and in the text line.
  d.member("bitrate_nominal", p->bitrateNominal());
  d.endObject();
  // The line is for text output only.
  if(!info.wantsLine)
    return;
  info.detailsLine = "Speex version " + std::to_string(p->speexVersion()) + ", nominal " +
                     std::to_string(p->bitrateNominal()) + " bit/s";
}

void describeOggFLAC(Orvalo::File *file, FormatInfo &info)
{
  auto *f = static_cast<Orvalo::Ogg::FLAC::File *>(file);
  // Here a non-null pointer isn't enough, unlike in the other three describers: the comment counts
  // as a tag only if hasXiphComment() says so.
  if(f->hasXiphComment())
    noteComment(f->tag(), info);
  // The properties are of the class in the FLAC namespace, not of one under Ogg as for Opus and
  // Speex. The key below is plain "flac" too, so only the text line tells that the stream lies in
  // Ogg.
  const Orvalo::FLAC::Properties *p = f->audioProperties();
  if(!p)
    return;
  info.detailsKey = "flac";
  JsonWriter d = detailsWriter(info);
  d.beginObject();
  d.member("bits_per_sample", p->bitsPerSample());
  d.member("sample_frames", p->sampleFrames());
  d.endObject();
  // The line is for text output only.
  if(!info.wantsLine)
    return;
  info.detailsLine = "FLAC in Ogg, " + std::to_string(p->bitsPerSample()) + " bits, " +
                     std::to_string(p->sampleFrames()) + " samples";
}

const FormatRegistration vorbis({ typeid(Orvalo::Vorbis::File), "Ogg Vorbis", &describeVorbis });
// The fourth entry is the place for a format's own store function, such as the one MPEG audio
// registers; null names none.
const FormatRegistration opus({ typeid(Orvalo::Ogg::Opus::File), "Ogg Opus", &describeOpus,
                                nullptr });
const FormatRegistration speex({ typeid(Orvalo::Ogg::Speex::File), "Ogg Speex", &describeSpeex });
const FormatRegistration oggFLAC({ typeid(Orvalo::Ogg::FLAC::File), "Ogg FLAC", &describeOggFLAC });

} // namespace

} // namespace Tool
