// Files a running program holds, so that another program in the same directory (a second
// instance) neither removes nor overwrites them: the screen copies of an open dialog, the new
// configuration being written. The holder creates the file itself and keeps an exclusive lock
// (flock) on it for as long as it uses it; a start-up removes a leftover only when it can take its
// lock at once. Where the file system keeps no locks, nothing proves a file a leftover: such a file
// is neither removed nor taken over.
//
// A held file is never reached through a symbolic link, never written where another name of it (a
// hard link) would see the bytes, and never deleted unless its name still names it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// How holding a file that this program has just created (O_CREAT | O_EXCL) ended.
enum class NewFileHold {
  kHeld,        // locked, or the file system keeps no locks; the path still names the file
  kNameMoved,   // a start-up removed it before the lock: make another
  kUnlockable,  // its lock was interrupted again and again, as if another program held it
};

// Takes the exclusive lock of the new file, waiting only as long as a start-up holds a leftover it
// looks at (a few milliseconds), and checks that the path still names that file.
NewFileHold HoldNewFile(int descriptor, const std::string& path);

// Writes the bytes as the whole file (name resolved as files.h says) and holds it until
// DeleteHeldFile deletes it or the program ends; the program's own held file is written again. The
// file is created anew: a regular file of that name that no running program holds is a leftover,
// removed first; one that another running program holds is left as it is and fails with 75, its
// subject the name and " (in use by another program)"; one whose lock cannot be had (a file system
// without locks) stays too and fails with 75, " (cannot be locked: another program may be using
// it)". A symbolic link of that name stays and fails with 75, " (a symbolic link)". A FIFO or a
// device is written without being held. A write that fails removes the file. A missing directory
// fails with 76, a file that cannot be created with 75, an output nobody takes with 68, a failed
// write with 61 or 57 as files.h says.
void WriteHeldFile(std::string_view name, std::string_view bytes);

// The first bytes, at most limit of them, of the file this program holds under the name. A name
// that names nothing fails as files.h says (53, 76); one that names anything else than the held
// file (a link or a file put there meanwhile) fails with 75, " (not the copy this program wrote)".
std::string ReadHeldFile(std::string_view name, std::size_t limit);

// Deletes the file this program holds under the name and gives up its hold; fails as ReadHeldFile
// does, and then what the name names stays.
void DeleteHeldFile(std::string_view name);

// Removes the regular file at the path when no running program holds it, that is when its lock
// can be taken at once; anything else of that name (a link, a directory, a FIFO, a file it may not
// open, a file on a file system without locks), or none, stays. Fails on nothing.
void RemoveUnlessHeld(const std::string& path);

}  // namespace platform
