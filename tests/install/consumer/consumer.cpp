// Built against the installed tree only: the umbrella header and the library.
#include <orvalo/orvalo.h>

#include <cstdio>

int main()
{
  const Orvalo::ByteVector bytes("ID3", 3);
  const Orvalo::String text("Orvalo", Orvalo::String::UTF8);
  if(bytes.size() != 3 || text.size() != 6) {
    std::puts("installed library misbehaves");
    return 1;
  }
  return 0;
}
