// Files a running program holds, so that another program in the same directory (a second
// instance) neither removes nor overwrites them: the screen copies of an open dialog, the new
// configuration being written. The holder keeps an exclusive lock (flock) on the file for as long
// as it uses it; a start-up removes a leftover only when it can lock it at once.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

namespace platform {

// How taking the lock of an open file ended.
enum class LockResult {
  kTaken,          // locked, and the path still names the file
  kHeldByAnother,  // another program holds it
  kNameMoved,      // locked, but the path names another file or none (a start-up removed it)
};

// Takes the exclusive lock of the open file, waiting only as long as a start-up holds a leftover it
// looks at (a few milliseconds), and checks that the path still names that file. A file system
// without locks counts as locked: nothing can hold a file there.
LockResult LockAsNamed(int descriptor, const std::string& path);

// Writes the bytes as the whole file (name resolved as files.h says) and holds it until DeleteFile
// deletes it or the program ends; the program's own held file is written again. A file that another
// running program holds is left as it is and fails with 75, its subject the name and " (in use by
// another program)". A write that fails removes the file. A missing directory fails with 76, a file
// that cannot be created with 75, an output nobody takes with 68, a failed write with 61 or 57 as
// files.h says.
void WriteHeldFile(std::string_view name, std::string_view bytes);

// Gives up the hold of the file (its device and inode), if this program holds it; DeleteFile calls
// it once the file is deleted.
void ReleaseHeldFile(const struct stat& file);

// Removes the regular file at the path when no running program holds it; anything else of that
// name (a link, a directory, a FIFO, a file it may not open), or none, stays. Fails on nothing.
void RemoveUnlessHeld(const std::string& path);

}  // namespace platform
