/* Compiled as strict C89: the header must not need anything newer. */
#include <orvalo/orvalo_c.h>

int orvalo_header_check(void)
{
  Orvalo_File_Type type = Orvalo_File_ASF;
  Orvalo_ID3v2_Encoding encoding = Orvalo_ID3v2_UTF8;
  return (int)type + (int)encoding;
}
