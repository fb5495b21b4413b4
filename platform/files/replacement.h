// Replacing a file whole, as the configuration is written at power-off, and removing what such a
// replacement or a run ended mid-way left behind.
#pragma once

#include <string_view>

namespace platform {

// Replaces the file's contents with the bytes, keeping what the file is. A symbolic link (a chain
// of them too) is followed and its target replaced, in the target's directory; a dangling link's
// target is created. The bytes go to a new file beside the target (named as the target, ".new-"
// and six letters or digits), which takes the old file's permission bits and, where this user may
// give them, its owner and group; it is synced, renamed over the target, and the directory synced.
// A failure at any point leaves the old file whole and the new one removed. A file that may not
// be written, or is no regular file, fails with 75 and stays as it is. Where the directory takes
// no new file, or has no room for its bytes or its rename, but the file may be written, the bytes
// are written over the old ones in the file itself, which is cut to their length only once they
// are all there; a failed write puts the old contents back before it fails. A missing directory
// fails with 76, a directory that takes no new file (and no file to write in place) with 75, a
// failed write with 61 or 57; a directory that cannot be synced after the rename is no failure.
void ReplaceFile(std::string_view name, std::string_view bytes);

// Removes the new files that a ReplaceFile of the name left beside its target when the program
// was killed before it could remove or rename them: regular files of exactly that naming, nothing
// else. Removes what it may and fails on nothing.
void RemoveReplacementLeftovers(std::string_view name);

// Removes a file that a run ended mid-way left behind, when it is a regular file that no running
// program holds (held_files.h says how that is known); anything else of that name, or none,
// stays. Fails on nothing.
void RemoveLeftoverFile(std::string_view name);

}  // namespace platform
