/*
 * Keeps the header values of an XM module in a private record that XM::File fills while it parses.
 * Each setter stores its argument unchecked and each matching getter returns it, so the reader
 * alone decides what a value means. Duration, bitrate and sample rate are the constant 0 and have
 * no field.
 */
#include "orvalo/mod/xm/xmproperties.h"

using namespace Orvalo;
using namespace Orvalo::XM;

// Starts out all zero, which is also what the reader stores for fields that a short header leaves
// out.
class XM::Properties::PropertiesPrivate
{
public:
  unsigned short lengthInPatterns = 0;
  int channels = 0;
  unsigned short version = 0;
  unsigned short restartPosition = 0;
  unsigned short patternCount = 0;
  unsigned short instrumentCount = 0;
  // Wider than the other counts because it is a sum: 65535 instruments with 65535 samples each
  // give 4294836225, which still fits in 32 bits.
  unsigned int sampleCount = 0;
  unsigned short flags = 0;
  // Ticks per row, with the beats per minute in bpmSpeed; S3M::Properties has these two the other
  // way round.
  unsigned short tempo = 0;
  unsigned short bpmSpeed = 0;
};

XM::Properties::Properties(ReadStyle style) : AudioProperties(style), d(new PropertiesPrivate) {}

XM::Properties::~Properties() { delete d; }

int XM::Properties::length() const { return 0; }

int XM::Properties::lengthInSeconds() const { return 0; }

int XM::Properties::lengthInMilliseconds() const { return 0; }

int XM::Properties::bitrate() const { return 0; }

int XM::Properties::sampleRate() const { return 0; }

unsigned short XM::Properties::lengthInPatterns() const { return d->lengthInPatterns; }

int XM::Properties::channels() const { return d->channels; }

unsigned short XM::Properties::version() const { return d->version; }

unsigned short XM::Properties::restartPosition() const { return d->restartPosition; }

unsigned short XM::Properties::patternCount() const { return d->patternCount; }

unsigned short XM::Properties::instrumentCount() const { return d->instrumentCount; }

unsigned int XM::Properties::sampleCount() const { return d->sampleCount; }

unsigned short XM::Properties::flags() const { return d->flags; }

unsigned short XM::Properties::tempo() const { return d->tempo; }

unsigned short XM::Properties::bpmSpeed() const { return d->bpmSpeed; }

void XM::Properties::setLengthInPatterns(unsigned short lengthInPatterns)
{
  d->lengthInPatterns = lengthInPatterns;
}

void XM::Properties::setChannels(int channels) { d->channels = channels; }

void XM::Properties::setVersion(unsigned short version) { d->version = version; }

void XM::Properties::setRestartPosition(unsigned short restartPosition)
{
  d->restartPosition = restartPosition;
}

void XM::Properties::setPatternCount(unsigned short patternCount)
{
  d->patternCount = patternCount;
}

void XM::Properties::setInstrumentCount(unsigned short instrumentCount)
{
  d->instrumentCount = instrumentCount;
}

// XM::File calls this once, after the last instrument has been read, so a file rejected during the
// walk still reports 0 samples.
void XM::Properties::setSampleCount(unsigned int sampleCount) { d->sampleCount = sampleCount; }

void XM::Properties::setFlags(unsigned short flags) { d->flags = flags; }

void XM::Properties::setTempo(unsigned short tempo) { d->tempo = tempo; }

void XM::Properties::setBpmSpeed(unsigned short bpmSpeed) { d->bpmSpeed = bpmSpeed; }
