#ifndef ORVALO_TOOLS_PICTURES_H
#define ORVALO_TOOLS_PICTURES_H

#include <string>

namespace Tool {

// Short names used on the command line and in JSON ("front", "back" ...);
// codes without a name give their number.
std::string pictureTypeName(int type);
// A name or a number 0..255; -1 when neither.
int parsePictureType(const std::string &text);
// All names, in code order, for the help text.
std::string pictureTypeNames();

} // namespace Tool

#endif
