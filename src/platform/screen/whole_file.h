#pragma once
// Files the replay writes (dumps, snapshots) are written whole or not at all.

#include <cstdio>
#include <functional>
#include <string>

namespace platform::screen {

// Writes `file` whole or not at all: the content goes to a temporary file beside it, with a
// name nothing else uses, which is renamed over it once complete, so that a failed write never
// leaves half a file. A symbolic link is followed (its target is replaced, the link stays); a
// file that is no regular file (a device, a pipe) is written directly. `fill` writes the
// content to the open file and returns whether it could; it may say why not in its string. On
// failure the temporary is removed and *reason says why.
bool write_whole_file(const std::string& file,
                      const std::function<bool(std::FILE*, std::string*)>& fill,
                      std::string* reason);

}  // namespace platform::screen
