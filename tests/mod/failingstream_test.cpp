/*
 * Runs four module formats over a stream whose reads or writes fail once a budget is used up.
 * Short reads must leave the file invalid, its save refused and the data unchanged; failed writes
 * must make save return false. Each file is built on a stack stream declared before it, so the
 * file is destroyed first.
 */
#include "orvalo/mod/it/itfile.h"
#include "orvalo/mod/modfile.h"
#include "orvalo/mod/s3m/s3mfile.h"
#include "orvalo/mod/xm/xmfile.h"

#include "modtestutil.h"
#include "support/failingstream.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Orvalo;
using namespace ModTest;

namespace {

std::unique_ptr<File> open(const std::string &name, IOStream *stream)
{
  // Without a dot rfind gives npos, and npos + 1 wraps to 0, so ext becomes the whole name.
  const std::string ext = name.substr(name.rfind('.') + 1);
  if(ext == "s3m")
    return std::make_unique<S3M::File>(stream);
  if(ext == "it")
    return std::make_unique<IT::File>(stream);
  if(ext == "xm")
    return std::make_unique<XM::File>(stream);
  return std::make_unique<Mod::File>(stream);
}

const char *const fixtures[] = { "mk.mod", "samples.s3m", "message.it", "samples.xm" };

} // namespace

// Each fixture needs more than 100 bytes of reads before it is known valid.
TEST(ModuleStreams, readsThatStopShortMakeTheFileInvalid)
{
  for(const char *name : fixtures) {
    SCOPED_TRACE(name);
    const std::string original = fixture(name);
    for(unsigned long budget : { 0ul, 30ul, 100ul }) {
      SCOPED_TRACE(budget);
      TestUtil::FailingStream stream(bytes(original), name);
      stream.failReadsAfter(budget);
      std::unique_ptr<File> f = open(name, &stream);
      EXPECT_FALSE(f->isValid());
      f->tag()->setTitle("x");
      EXPECT_FALSE(f->save());
      EXPECT_EQ(original, str(stream.data()));
    }
  }
}

TEST(ModuleStreams, failedWritesAreReported)
{
  for(const char *name : fixtures) {
    SCOPED_TRACE(name);
    for(unsigned long budget : { 0ul, 10ul, 30ul }) {
      SCOPED_TRACE(budget);
      TestUtil::FailingStream stream(bytes(fixture(name)), name);
      stream.failWritesAfter(budget);
      std::unique_ptr<File> f = open(name, &stream);
      // The write budget leaves reads alone, so the file still loads as valid and the failure has
      // to come from save.
      ASSERT_TRUE(f->isValid());
      f->tag()->setTitle("A new title");
      f->tag()->setComment("one\ntwo\nthree\nfour\nfive");
      EXPECT_FALSE(f->save());
    }
  }
}
