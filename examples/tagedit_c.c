/* Prints the basic tag fields and audio properties of a file; with a second
 * argument, sets that as the title and saves.
 *   tagedit_c FILE [TITLE] */
#include <orvalo/orvalo_c.h>

#include <stdio.h>

int main(int argc, char **argv)
{
  Orvalo_File *file;
  Orvalo_Tag *tag;
  const Orvalo_AudioProperties *properties;
  int status = 0;

  if(argc < 2 || argc > 3) {
    fprintf(stderr, "usage: %s FILE [TITLE]\n", argv[0]);
    return 2;
  }

  file = orvalo_file_new(argv[1]);
  if(!file || !orvalo_file_is_valid(file)) {
    fprintf(stderr, "%s: not a file of a known format\n", argv[1]);
    orvalo_file_free(file);
    return 1;
  }

  tag = orvalo_file_tag(file);
  properties = orvalo_file_audioproperties(file);

  if(tag) {
    printf("title   %s\n", orvalo_tag_title(tag));
    printf("artist  %s\n", orvalo_tag_artist(tag));
    printf("album   %s\n", orvalo_tag_album(tag));
    printf("year    %u\n", orvalo_tag_year(tag));
    printf("comment %s\n", orvalo_tag_comment(tag));
    printf("track   %u\n", orvalo_tag_track(tag));
    printf("genre   %s\n", orvalo_tag_genre(tag));
  }

  if(properties) {
    int seconds = orvalo_audioproperties_length(properties);
    printf("length  %d:%02d\n", seconds / 60, seconds % 60);
    printf("bitrate %d kb/s\n", orvalo_audioproperties_bitrate(properties));
    printf("rate    %d Hz\n", orvalo_audioproperties_samplerate(properties));
    printf("channels %d\n", orvalo_audioproperties_channels(properties));
  }

  if(argc == 3) {
    if(!tag) {
      fprintf(stderr, "%s: has no tag to edit\n", argv[1]);
      status = 1;
    }
    else {
      orvalo_tag_set_title(tag, argv[2]);
      if(!orvalo_file_save(file)) {
        fprintf(stderr, "%s: could not be saved\n", argv[1]);
        status = 1;
      }
    }
  }

  /* The getters' strings are managed: freed here, all at once. */
  orvalo_tag_free_strings();
  orvalo_file_free(file);
  return status;
}
