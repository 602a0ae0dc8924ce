// Prints the basic tag fields and audio properties of a file; with a second
// argument, sets that as the title and saves.
//   tagedit FILE [TITLE]
#include <orvalo/orvalo.h>

#include <cstdio>
#include <iostream>

// Reads and writes through one FileRef: the current values are printed first and the title is set
// afterwards, so the output shows the old title even when an edit succeeds. Exit status 2 means a
// wrong argument count; 1 means the file was not recognised, has no tag to edit or could not be
// saved.
int main(int argc, char **argv)
{
  if(argc < 2 || argc > 3) {
    std::cerr << "usage: " << argv[0] << " FILE [TITLE]\n";
    return 2;
  }

  Orvalo::FileRef f(argv[1]);
  if(f.isNull()) {
    std::cerr << argv[1] << ": not a file of a known format\n";
    return 1;
  }

  if(Orvalo::Tag *tag = f.tag()) {
    std::cout << "title   " << tag->title().to8Bit(true) << '\n'
              << "artist  " << tag->artist().to8Bit(true) << '\n'
              << "album   " << tag->album().to8Bit(true) << '\n'
              << "year    " << tag->year() << '\n'
              << "comment " << tag->comment().to8Bit(true) << '\n'
              << "track   " << tag->track() << '\n'
              << "genre   " << tag->genre().to8Bit(true) << '\n';
  }

  if(const Orvalo::AudioProperties *p = f.audioProperties()) {
    const int seconds = p->length();
    // Whole seconds are split into minutes and a zero-padded remainder: 185 prints as 3:05.
    std::printf("length  %d:%02d\n", seconds / 60, seconds % 60);
    std::cout << "bitrate " << p->bitrate() << " kb/s\n"
              << "rate    " << p->sampleRate() << " Hz\n"
              << "channels " << p->channels() << '\n';
  }

  if(argc == 3) {
    // The printing block passes over a null tag quietly, but an edit needs one, so this returns
    // before the dereference.
    if(!f.tag()) {
      std::cerr << argv[1] << ": has no tag to edit\n";
      return 1;
    }
    f.tag()->setTitle(Orvalo::String(argv[2], Orvalo::String::UTF8));
    if(!f.save()) {
      std::cerr << argv[1] << ": could not be saved\n";
      return 1;
    }
  }
  return 0;
}
