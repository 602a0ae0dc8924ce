#ifndef ORVALO_SAFESAVE_P_H
#define ORVALO_SAFESAVE_P_H

#include <cstddef>
#include <string>

namespace Orvalo {
namespace SafeSave {

// Called before every write a safe save makes on disk (step "write") and
// before each of its other steps ("sync", "rename", "directory"), with the
// number of bytes the save has written so far, and once more when it is
// over ("done"; what it returns then is not asked).  Returning false makes that
// write or step fail as an I/O error would.  For tests that stop a save at a
// given point; null (the default) calls nothing.
using Hook = bool (*)(const char *step, long long written);
void setHook(Hook hook);

// The largest single write of the copy into the new file; 0 restores the
// default.  Tests make it small to stop a save at many points.
void setCopyBlockSize(size_t size);

// The file a safe save of target (a path with no symbolic link in it) writes
// before it renames it over target: hidden, in the same directory.  A save
// killed part-way leaves it behind; the next safe save of the same file
// reuses or removes it, and deleting it by hand is always safe.
std::string shadowPath(const std::string &target);

} // namespace SafeSave
} // namespace Orvalo

#endif
