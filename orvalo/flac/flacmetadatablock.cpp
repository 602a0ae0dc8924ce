/*
 * Gives the FLAC metadata block classes a base that carries no state of its own.
 */
#include "orvalo/flac/flacmetadatablock.h"

using namespace Orvalo;

class FLAC::MetadataBlock::MetadataBlockPrivate
{};

FLAC::MetadataBlock::MetadataBlock() : d(nullptr) {}

FLAC::MetadataBlock::~MetadataBlock() { delete d; }
