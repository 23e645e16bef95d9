#include "platform/screen/whole_file.h"

#include <cerrno>
#include <cstring>

namespace platform::screen {

bool write_whole_file(const std::string& file,
                      const std::function<bool(std::FILE*, std::string*)>& fill,
                      std::string* reason) {
    const std::string temp = file + ".part";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        *reason = std::strerror(errno);
        return false;
    }
    std::string why;
    errno = 0;
    bool ok = fill(f, &why) && std::fflush(f) == 0 && !std::ferror(f);
    int saved = errno;
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        *reason = !why.empty() ? why : std::strerror(saved ? saved : EIO);
        std::remove(temp.c_str());
        return false;
    }
    if (std::rename(temp.c_str(), file.c_str()) != 0) {
        *reason = std::strerror(errno);
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace platform::screen
