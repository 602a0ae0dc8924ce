// The C header used from C++: declarations in extern "C", enumerations that
// take any int a C caller may pass.
#include <orvalo/orvalo_c.h>

#include <cstdio>
#include <type_traits>

static_assert(Orvalo_File_MPEG == 0 && Orvalo_File_ASF == 9, "file types are fixed numbers");
static_assert(Orvalo_ID3v2_UTF8 == 3, "encodings are the ID3v2 encoding byte");
static_assert(std::is_same<std::underlying_type<Orvalo_File_Type>::type, int>::value,
              "enumerations are ints");

int main()
{
  if(orvalo_file_new_type("song.mp3", static_cast<Orvalo_File_Type>(1000)) != nullptr) {
    std::puts("unknown type opened a file");
    return 1;
  }
  orvalo_file_free(nullptr);
  return 0;
}
