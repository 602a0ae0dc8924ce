/*
 * Stores the header values of an Impulse Tracker module and hands them back unchanged.
 * IT::File::read() fills them through the setters while it parses, so a file that turns out
 * invalid can hold only some of them, with zero in the rest. The setters check no ranges, and
 * IT::File::save() does not use these values: it takes its counts from the file. Playing time,
 * bitrate and sample rate are not worked out and read as zero.
 */
#include "orvalo/mod/it/itproperties.h"

using namespace Orvalo;
using namespace Orvalo::IT;

// The zeros are what the getters return until read() gets to the matching setter; the channel
// count, for example, comes only after an attached message has been read in full.
class IT::Properties::PropertiesPrivate
{
public:
  int channels = 0;
  unsigned short lengthInPatterns = 0;
  unsigned short instrumentCount = 0;
  unsigned short sampleCount = 0;
  unsigned short patternCount = 0;
  unsigned short version = 0;
  unsigned short compatibleVersion = 0;
  unsigned short flags = 0;
  unsigned short special = 0;
  unsigned char globalVolume = 0;
  unsigned char mixVolume = 0;
  unsigned char tempo = 0;
  unsigned char bpmSpeed = 0;
  unsigned char panningSeparation = 0;
  unsigned char pitchWheelDepth = 0;
};

// The style goes to the base class and changes no value here.
IT::Properties::Properties(ReadStyle style) : AudioProperties(style), d(new PropertiesPrivate) {}

IT::Properties::~Properties() { delete d; }

// Zero for every module, not a sign of failure; lengthInPatterns() has the length taken from the
// order list.
int IT::Properties::length() const { return 0; }

int IT::Properties::lengthInSeconds() const { return 0; }

int IT::Properties::lengthInMilliseconds() const { return 0; }

int IT::Properties::bitrate() const { return 0; }

int IT::Properties::sampleRate() const { return 0; }

int IT::Properties::channels() const { return d->channels; }

unsigned short IT::Properties::lengthInPatterns() const { return d->lengthInPatterns; }

unsigned short IT::Properties::instrumentCount() const { return d->instrumentCount; }

unsigned short IT::Properties::sampleCount() const { return d->sampleCount; }

unsigned short IT::Properties::patternCount() const { return d->patternCount; }

unsigned short IT::Properties::version() const { return d->version; }

unsigned short IT::Properties::compatibleVersion() const { return d->compatibleVersion; }

unsigned short IT::Properties::flags() const { return d->flags; }

unsigned short IT::Properties::special() const { return d->special; }

unsigned char IT::Properties::globalVolume() const { return d->globalVolume; }

unsigned char IT::Properties::mixVolume() const { return d->mixVolume; }

// read() takes this from the header byte at 0x33, and bpmSpeed() from the one before it.
unsigned char IT::Properties::tempo() const { return d->tempo; }

unsigned char IT::Properties::bpmSpeed() const { return d->bpmSpeed; }

unsigned char IT::Properties::panningSeparation() const { return d->panningSeparation; }

unsigned char IT::Properties::pitchWheelDepth() const { return d->pitchWheelDepth; }

// Worked out from the flags word on each call, so setFlags() is enough to change it.
bool IT::Properties::stereo() const { return (d->flags & Stereo) != 0; }

// read() passes the number of channel slots in use, from 0 to 64.
void IT::Properties::setChannels(int channels) { d->channels = channels; }

void IT::Properties::setLengthInPatterns(unsigned short lengthInPatterns)
{
  d->lengthInPatterns = lengthInPatterns;
}

void IT::Properties::setInstrumentCount(unsigned short instrumentCount)
{
  d->instrumentCount = instrumentCount;
}

void IT::Properties::setSampleCount(unsigned short sampleCount) { d->sampleCount = sampleCount; }

void IT::Properties::setPatternCount(unsigned short patternCount)
{
  d->patternCount = patternCount;
}

void IT::Properties::setVersion(unsigned short version) { d->version = version; }

void IT::Properties::setCompatibleVersion(unsigned short compatibleVersion)
{
  d->compatibleVersion = compatibleVersion;
}

void IT::Properties::setFlags(unsigned short flags) { d->flags = flags; }

// Keeps the word as read() found it; save() tests and sets the message bit in the file, not here.
void IT::Properties::setSpecial(unsigned short special) { d->special = special; }

void IT::Properties::setGlobalVolume(unsigned char globalVolume) { d->globalVolume = globalVolume; }

void IT::Properties::setMixVolume(unsigned char mixVolume) { d->mixVolume = mixVolume; }

void IT::Properties::setTempo(unsigned char tempo) { d->tempo = tempo; }

void IT::Properties::setBpmSpeed(unsigned char bpmSpeed) { d->bpmSpeed = bpmSpeed; }

void IT::Properties::setPanningSeparation(unsigned char panningSeparation)
{
  d->panningSeparation = panningSeparation;
}

void IT::Properties::setPitchWheelDepth(unsigned char pitchWheelDepth)
{
  d->pitchWheelDepth = pitchWheelDepth;
}
