#ifndef ORVALO_TESTS_BAREFILE_H
#define ORVALO_TESTS_BAREFILE_H

#include "orvalo/core/file.h"

namespace TestUtil {

// A File without a format of its own: it reaches a path or a stream for the
// searches and tag readers that take a File.
class BareFile : public Orvalo::File
{
public:
  explicit BareFile(const char *path) : Orvalo::File(path) {}
  explicit BareFile(Orvalo::IOStream *stream) : Orvalo::File(stream) {}
  Orvalo::Tag *tag() const override { return nullptr; }
  Orvalo::AudioProperties *audioProperties() const override { return nullptr; }
  bool save() override { return false; }
};

} // namespace TestUtil

#endif
