/* Built against the installed tree only: the C header and orvalo_c. */
#include <orvalo/orvalo_c.h>

#include <stdio.h>

int main(void)
{
  Orvalo_File *file = orvalo_file_new("no-such-file.mp3");
  int ok = file != NULL && !orvalo_file_is_valid(file);
  orvalo_file_free(file);
  ok = ok && orvalo_file_new("no-such-file.unknown") == NULL;
  ok = ok && orvalo_file_new_type("no-such-file.mp3", (Orvalo_File_Type)10) == NULL;
  if(!ok) {
    puts("installed C library misbehaves");
    return 1;
  }
  return 0;
}
