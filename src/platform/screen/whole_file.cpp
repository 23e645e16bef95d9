#include "platform/screen/whole_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::screen {

namespace {

// Writes the content into `f` and closes it; false with the reason when either fails.
bool fill_and_close(std::FILE* f, const std::function<bool(std::FILE*, std::string*)>& fill,
                    std::string* reason) {
    std::string why;
    errno = 0;
    bool ok = fill(f, &why) && std::fflush(f) == 0 && !std::ferror(f);
    int saved = errno;
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (!ok) *reason = !why.empty() ? why : std::strerror(saved ? saved : EIO);
    return ok;
}

// Where the file's name leads: the path itself, or the file at the end of its symbolic links,
// so that a link stays a link and its target gets the content, also a target that does not
// exist yet (a shell's redirection creates it). False for links that go round in a loop.
bool resolved(const std::string& file, std::string* target) {
    std::string p = file;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            *target = p;
            return true;
        }
        char next[PATH_MAX];
        const ssize_t n = ::readlink(p.c_str(), next, sizeof next - 1);
        if (n <= 0) {
            *target = p;
            return true;
        }
        next[n] = '\0';
        const std::size_t slash = p.rfind('/');
        p = next[0] == '/' || slash == std::string::npos ? std::string(next)
                                                         : p.substr(0, slash + 1) + next;
    }
    return false;
}

// Creates a file beside the target under a name nothing else uses (".NAME.PID-N"), with the
// permissions a new file gets (the umask applied by the system); its descriptor, or -1.
int create_unique(const std::string& dir, const std::string& name, std::string* temp) {
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        *temp =
            dir + "." + name + "." + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        const int fd = ::open(temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

}  // namespace

bool write_whole_file(const std::string& file,
                      const std::function<bool(std::FILE*, std::string*)>& fill,
                      std::string* reason) {
    struct stat st {};
    const bool exists = ::stat(file.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        // A device, a pipe: it is written as it is; there is nothing to replace.
        std::FILE* f = std::fopen(file.c_str(), "wb");
        if (!f) {
            *reason = std::strerror(errno);
            return false;
        }
        return fill_and_close(f, fill, reason);
    }
    std::string target;
    if (!resolved(file, &target)) {
        *reason = std::strerror(ELOOP);
        return false;
    }
    const std::size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    // A name beside the target that nothing else uses, so that no file of the user's is
    // touched on the way.
    std::string temp;
    const int fd = create_unique(dir, name, &temp);
    if (fd < 0) {
        *reason = std::strerror(errno);
        return false;
    }
    if (exists) ::fchmod(fd, st.st_mode & 07777);  // the file it replaces keeps its permissions
    std::FILE* f = ::fdopen(fd, "wb");
    if (!f) {
        *reason = std::strerror(errno);
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    }
    if (!fill_and_close(f, fill, reason)) {
        ::unlink(temp.c_str());
        return false;
    }
    if (std::rename(temp.c_str(), target.c_str()) != 0) {
        *reason = std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace platform::screen
