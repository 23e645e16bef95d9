#pragma once
// The file that OUTPUT is written to until the conversion has succeeded: whatever ends the run
// before that, OUTPUT keeps what it held and nothing of the run stays behind.
//
// On Linux it is an unnamed file in OUTPUT's folder (O_TMPFILE): a kill at any moment of the
// conversion leaves nothing. A new OUTPUT gets the file's name in one step (linkat). An OUTPUT
// that exists cannot be replaced by an unnamed file in one step: the file takes a hidden name
// ".NAME.zepra-XXXXXX" beside OUTPUT, which a rename then puts over OUTPUT. Where the system or
// the file system has no unnamed files, the file has that hidden name from the start.
//
// A hidden name is removed by the handler of every signal that would end the process; only
// SIGKILL (or a crash of the machine) can leave one. So that such a leftover does not stay, the
// file is locked (flock) for as long as the run that made it is alive, and every run that
// writes into a folder first removes the leftovers there: hidden names of that form, owned by
// this user, whose lock nobody holds.

#include "platform/dos/system_calls.h"

#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace zepra::strip {

// The output's files are made, named and flushed through the file services' system calls.
using platform::dos::system_calls;

// Every signal whose default action ends the process and that can be caught: its handler
// removes a named temporary file, then the signal ends the process as it would have. A signal
// that the caller ignores stays ignored; SIGPIPE and SIGXFSZ are ignored from now on, so that
// a closed pipe or the file-size limit is a failed write that the run reports.
void handle_fatal_signals();

// Holds back, or lets through, the asynchronous ones of those signals. A commit holds them:
// once OUTPUT is in place, the run is complete, and a signal that comes before the process
// ends must not end it with a failure. The next file of a run lets them through again, and a
// signal held until then ends the run there.
void hold_signals();
void release_signals();

class TempFile {
public:
    TempFile() = default;
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() { discard(); }

    // Creates the file in the folder of `target` with the permission bits `mode`, once the
    // folder's leftovers are removed. `replacing`: the target exists (it is replaced by a
    // rename; else it is linked). 0, or the operating system's error.
    int create(const std::string& target, mode_t mode, bool replacing);

    // A descriptor of the file of its own, open until the file is put in place or discarded.
    int fd() const { return m_fd; }

    // Holds the signals back (hold_signals) and gives the file the target's name, replacing
    // what was there, once `still_valid` (called right before, with the signals held) says
    // yes; with `sync`, the name is on the disk before this returns (the file's bytes are the
    // caller's to flush first). 0; ECANCELED when `still_valid` said no; else the operating
    // system's error. The file is discarded unless it was put in place.
    template <class Check>
    int commit(bool sync, Check still_valid) {
        hold_signals();
        const int prepared = prepare_name();
        if (prepared != 0) return fail(prepared);
        if (!still_valid()) return fail(ECANCELED);
        return finish(sync);
    }
    int commit(bool sync) {
        return commit(sync, [] { return true; });
    }

    void discard();

private:
    int create_unnamed(const std::string& folder, mode_t mode);
    int create_named(mode_t mode);
    int prepare_name();
    int finish(bool sync);
    int fail(int error);

    std::string m_target;
    std::string m_named;  // the hidden name it has, empty while it has none
    bool m_replacing = false;
    int m_fd = -1;
};

// Removes the leftovers of runs that are no longer alive from `folder` (see above), once per
// folder and process.
void remove_leftovers(const std::string& folder);

// Whether two looks at files are at one file: its device and inode.
bool same_inode(const struct stat& a, const struct stat& b);

// The folder that holds a path, and its last part.
std::string folder_of(const std::string& path);
std::string base_of(const std::string& path);

}  // namespace zepra::strip
