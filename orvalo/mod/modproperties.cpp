/*
 * Keeps the header values of a module in a private object, which the constructor creates and the
 * destructor deletes. The setters store what they are given without a range check, and the getters
 * hand it back. The duration, bitrate and sample rate getters return a constant 0 and do not look
 * at that object.
 */
#include "orvalo/mod/modproperties.h"

using namespace Orvalo;
using namespace Orvalo::Mod;

class Mod::Properties::PropertiesPrivate
{
public:
  int channels = 0;
  unsigned int instrumentCount = 0;
  // One byte, like the value read() takes from the header, so at most 255.
  unsigned char lengthInPatterns = 0;
};

Mod::Properties::Properties(ReadStyle style) : AudioProperties(style), d(new PropertiesPrivate) {}

Mod::Properties::~Properties() { delete d; }

int Mod::Properties::length() const { return 0; }

int Mod::Properties::lengthInSeconds() const { return 0; }

int Mod::Properties::lengthInMilliseconds() const { return 0; }

int Mod::Properties::bitrate() const { return 0; }

int Mod::Properties::sampleRate() const { return 0; }

int Mod::Properties::channels() const { return d->channels; }

unsigned int Mod::Properties::instrumentCount() const { return d->instrumentCount; }

unsigned char Mod::Properties::lengthInPatterns() const { return d->lengthInPatterns; }

void Mod::Properties::setChannels(int channels) { d->channels = channels; }

void Mod::Properties::setInstrumentCount(unsigned int instrumentCount)
{
  d->instrumentCount = instrumentCount;
}

void Mod::Properties::setLengthInPatterns(unsigned char lengthInPatterns)
{
  d->lengthInPatterns = lengthInPatterns;
}
