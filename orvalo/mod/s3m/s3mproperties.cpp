/*
 * Keeps the header values of an S3M module in a private record reached through d, with one setter
 * and one getter for each value. The setters store what they are given: nothing is range-checked,
 * and no value is derived from another. Whoever reads the file therefore has to split combined
 * bytes before calling them. Duration, bitrate and sample rate do not touch the record and are the
 * constant 0.
 */
#include "orvalo/mod/s3m/s3mproperties.h"

using namespace Orvalo;
using namespace Orvalo::S3M;

// The initializers give a new object all zeros, so a value the reader never sets reads as 0 and
// cannot be told apart from a stored 0.
class S3M::Properties::PropertiesPrivate
{
public:
  unsigned short lengthInPatterns = 0;
  int channels = 0;
  bool stereo = false;
  unsigned short sampleCount = 0;
  unsigned short patternCount = 0;
  unsigned short flags = 0;
  unsigned short trackerVersion = 0;
  unsigned short fileFormatVersion = 0;
  unsigned char globalVolume = 0;
  unsigned char masterVolume = 0;
  // Here tempo is the beats per minute and bpmSpeed the ticks per row; XM::Properties uses the
  // same two names the other way round.
  unsigned char tempo = 0;
  unsigned char bpmSpeed = 0;
};

S3M::Properties::Properties(ReadStyle style) : AudioProperties(style), d(new PropertiesPrivate) {}

// The record is created in the constructor and belongs to this object alone.
S3M::Properties::~Properties() { delete d; }

int S3M::Properties::length() const { return 0; }

int S3M::Properties::lengthInSeconds() const { return 0; }

int S3M::Properties::lengthInMilliseconds() const { return 0; }

int S3M::Properties::bitrate() const { return 0; }

int S3M::Properties::sampleRate() const { return 0; }

unsigned short S3M::Properties::lengthInPatterns() const { return d->lengthInPatterns; }

int S3M::Properties::channels() const { return d->channels; }

bool S3M::Properties::stereo() const { return d->stereo; }

unsigned short S3M::Properties::sampleCount() const { return d->sampleCount; }

unsigned short S3M::Properties::patternCount() const { return d->patternCount; }

unsigned short S3M::Properties::flags() const { return d->flags; }

unsigned short S3M::Properties::trackerVersion() const { return d->trackerVersion; }

unsigned short S3M::Properties::fileFormatVersion() const { return d->fileFormatVersion; }

unsigned char S3M::Properties::globalVolume() const { return d->globalVolume; }

unsigned char S3M::Properties::masterVolume() const { return d->masterVolume; }

unsigned char S3M::Properties::tempo() const { return d->tempo; }

unsigned char S3M::Properties::bpmSpeed() const { return d->bpmSpeed; }

void S3M::Properties::setLengthInPatterns(unsigned short lengthInPatterns)
{
  d->lengthInPatterns = lengthInPatterns;
}

void S3M::Properties::setChannels(int channels) { d->channels = channels; }

void S3M::Properties::setStereo(bool stereo) { d->stereo = stereo; }

void S3M::Properties::setSampleCount(unsigned short sampleCount) { d->sampleCount = sampleCount; }

void S3M::Properties::setPatternCount(unsigned short patternCount)
{
  d->patternCount = patternCount;
}

void S3M::Properties::setFlags(unsigned short flags) { d->flags = flags; }

void S3M::Properties::setTrackerVersion(unsigned short trackerVersion)
{
  d->trackerVersion = trackerVersion;
}

void S3M::Properties::setFileFormatVersion(unsigned short fileFormatVersion)
{
  d->fileFormatVersion = fileFormatVersion;
}

void S3M::Properties::setGlobalVolume(unsigned char globalVolume)
{
  d->globalVolume = globalVolume;
}

// The stereo bit is not removed here. For a header byte of 0xB0 the caller passes 0x30 to this
// method and true to setStereo().
void S3M::Properties::setMasterVolume(unsigned char masterVolume)
{
  d->masterVolume = masterVolume;
}

void S3M::Properties::setTempo(unsigned char tempo) { d->tempo = tempo; }

void S3M::Properties::setBpmSpeed(unsigned char bpmSpeed) { d->bpmSpeed = bpmSpeed; }
