#pragma once
// The file that OUTPUT is written to until the conversion has succeeded: nothing of it is
// left behind, whatever ends the run before that.
//
// On Linux it is an unnamed file in OUTPUT's folder (O_TMPFILE) that gets its name only when
// it is put in place, so that not even SIGKILL leaves anything behind. Where the system or the
// file system has no unnamed files it is a hidden ".NAME.zepra-XXXXXX" beside OUTPUT, which the
// handler of every signal that would end the process removes first.

#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace zepra::strip {

// Every signal whose default action ends the process and that can be caught: its handler
// removes a named temporary file, then the signal ends the process as it would have. A signal
// that the caller ignores stays ignored; SIGPIPE and SIGXFSZ are ignored from now on, so that
// a closed pipe or the file-size limit is a failed write that the run reports.
void handle_fatal_signals();

class TempFile {
public:
    TempFile() = default;
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() { discard(); }

    // Creates the file in the folder of `target` with the permission bits `mode`. 0, or the
    // operating system's error.
    int create(const std::string& target, mode_t mode);

    // A descriptor of the file of its own, open until the file is put in place or discarded.
    int fd() const { return m_fd; }

    // Gives the file the target's name, replacing what was there; with `sync`, its name is on
    // the disk before this returns (the file's bytes are the caller's to flush first). 0, or
    // the operating system's error (the file is then discarded).
    int commit(bool sync);

    void discard();

private:
    int link_unnamed(const std::string& name);

    std::string m_target;
    std::string m_named;  // the hidden name it has, empty while it has none
    int m_fd = -1;
};

// The folder that holds a path, and its last part.
std::string folder_of(const std::string& path);
std::string base_of(const std::string& path);

}  // namespace zepra::strip

namespace zepra::strip::testing {

// Seam for tests: temporary files are made as on a file system without unnamed files.
void refuse_unnamed_temp(bool refuse);

}  // namespace zepra::strip::testing
