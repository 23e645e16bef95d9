// The file services over POSIX: what the channels rely on from them, on real files, pipes
// and devices, and the seam that makes reads and writes fail or come up short.

#include "platform/dos/dos.h"

#include "support/scratch_dir.h"
#include "support/system_call_faults.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace dos = platform::dos;
namespace fs = std::filesystem;

class Dos : public ::testing::Test {
protected:
    // Injected faults live outside the fixture, so they are cleared here even when an ASSERT ends
    // a test early; otherwise one could hit a later test.
    ~Dos() override { dos::testing::clear(); }
    std::string put(const std::string& name, const std::string& bytes) {
        return m_scratch.write(name, bytes);
    }
    static std::string slurp(const std::string& p) { return zepra::testing::read_file(p); }
    zepra::testing::ScratchDir m_scratch{"dos"};
    // Members are initialised in declaration order, so m_scratch must stay above this line.
    fs::path m_root = m_scratch.root();
};

TEST_F(Dos, ZeroByteWriteTruncatesAtTheFilePosition) {
    std::string p = put("f", "abcdef");
    dos::Result h = dos::open_file(p.c_str(), dos::ACCESS_WRITE);
    ASSERT_TRUE(h.ok);
    int fd = static_cast<int>(h.value);
    EXPECT_EQ(dos::seek_file(fd, 3, dos::SEEK_FROM_START).value, 3u);
    // A count of zero is a request to cut the file, not a no-op: with the position at 3, "abcdef"
    // becomes "abc". The buffer may be null because no byte is read from it.
    dos::Result w = dos::write_file(fd, nullptr, 0);
    EXPECT_TRUE(w.ok);
    EXPECT_EQ(w.value, 0u);
    dos::close_file(fd);
    EXPECT_EQ(slurp(p), "abc");
}

TEST_F(Dos, FullDiskIsAShortCountNotAFailure) {
    dos::Result h = dos::open_file("/dev/full", dos::ACCESS_WRITE);
    ASSERT_TRUE(h.ok);
    int fd = static_cast<int>(h.value);
    EXPECT_TRUE(dos::write_file(fd, nullptr, 0).ok);  // a device has nothing to cut
    char buf[100] = {};
    // Linux's /dev/full refuses data with ENOSPC. The result keeps ok true, with value 0 and the
    // error filled in, so a caller has to compare the count with what it asked for to notice a
    // full disk.
    dos::Result w = dos::write_file(fd, buf, sizeof buf);
    EXPECT_TRUE(w.ok);
    EXPECT_EQ(w.value, 0u);
    EXPECT_EQ(w.error, ENOSPC);
    dos::close_file(fd);
}

TEST_F(Dos, ReadFromAPipeWaitsForTheWholeCount) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // The thread owns the write end and closes it when done. That close is what ends the second
    // read, which asks for more than is left and would otherwise wait on.
    std::thread writer([w = fds[1]] {
        std::string chunk(1000, 'p');
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(::write(w, chunk.data(), chunk.size()), 1000);
            // The pauses split the data into separate arrivals. A single POSIX read could return
            // after the first 1000 bytes, so getting 2500 shows that read_file keeps reading
            // across chunks; 3000 - 2500 leaves 500 for the next call.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ::close(w);
    });
    std::string buf(4096, '\0');
    dos::Result r = dos::read_file(fds[0], buf.data(), 2500);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.value, 2500u);
    r = dos::read_file(fds[0], buf.data(), 4096);
    EXPECT_EQ(r.value, 500u);  // short only at the end
    // A std::thread still joinable at destruction terminates the program.
    writer.join();
    ::close(fds[0]);
}

TEST_F(Dos, OpeningWildcardsAndFoldersFails) {
    std::string literal = put("a*b", "x");  // even a file of that very name
    EXPECT_FALSE(dos::open_file(literal.c_str(), dos::ACCESS_READ).ok);
    EXPECT_FALSE(dos::create_file((m_root / "n?w").c_str(), dos::ATTR_NORMAL).ok);
    // The refusal has to come before anything is created on disk.
    EXPECT_FALSE(fs::exists(m_root / "n?w"));
    // Linux lets a folder be opened for reading, so open_file has to detect this case itself and
    // report EISDIR.
    dos::Result d = dos::open_file(m_root.c_str(), dos::ACCESS_READ);
    EXPECT_FALSE(d.ok);
    EXPECT_EQ(d.error, EISDIR);
}

// A file opens for what it is opened for, no more: a file its user may only write opens for
// writing, one they may only read opens for reading. Run as an unprivileged user (nobody,
// where the tests run as root), to whom the bits apply.
TEST_F(Dos, AFileOpensForReadingOrWritingAlone) {
    const std::string write_only = put("write-only", "w");
    const std::string read_only = put("read-only", "r");
    fs::permissions(m_root, fs::perms::all);
    fs::permissions(write_only, fs::perms::owner_write);
    fs::permissions(read_only, fs::perms::owner_read);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(write_only.c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chown(read_only.c_str(), 65534, 65534), 0);
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(90);
        const dos::Result w = dos::open_file(write_only.c_str(), dos::ACCESS_WRITE);
        const dos::Result r = dos::open_file(read_only.c_str(), dos::ACCESS_READ);
        const bool refused = !dos::open_file(write_only.c_str(), dos::ACCESS_READ).ok &&
                             !dos::open_file(read_only.c_str(), dos::ACCESS_WRITE).ok;
        ::_exit(!w.ok ? 1 : !r.ok ? 2 : !refused ? 3 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: writing refused, 2: reading refused, 3: the other "
                                         "way let through";
}

TEST_F(Dos, FindFirstSkipsHiddenNamesAndFolders) {
    put(".secret", "s");
    fs::create_directory(m_root / "folder");
    // The folder holds only the dot file and the subfolder here, so a match would mean one of them
    // got through.
    EXPECT_FALSE(dos::find_first((m_root / "*").c_str(), dos::ATTR_READ_ONLY).ok);
    put("visible", "v");
    dos::Found f = dos::find_first((m_root / "*").c_str(), dos::ATTR_READ_ONLY);
    EXPECT_TRUE(f.ok);
    EXPECT_EQ(f.name, "visible");
    EXPECT_TRUE(dos::find_first((m_root / "v*e").c_str(), dos::ATTR_READ_ONLY).ok);
    EXPECT_FALSE(dos::find_first((m_root / "v*x").c_str(), dos::ATTR_READ_ONLY).ok);
    // A pattern without wildcards has to match the whole name; a prefix isn't enough.
    EXPECT_FALSE(dos::find_first((m_root / "visibl").c_str(), dos::ATTR_READ_ONLY).ok);
}

TEST_F(Dos, SeamFailsOrShortensTheChosenCall) {
    std::string p = put("f", std::string(100, 'r'));
    int fd = static_cast<int>(dos::open_file(p.c_str(), dos::ACCESS_READ).value);
    char buf[100];
    // The numbers after the fault are the calls to let through, the calls to affect, and the byte
    // count for a short result; the last argument is the error to report. Here the first read
    // passes, the second fails with EIO and the third works again.
    dos::testing::inject(dos::testing::Operation::read, dos::testing::Fault::fail, 1, 1, 0, EIO);
    EXPECT_TRUE(dos::read_file(fd, buf, 10).ok);  // skipped
    dos::Result r = dos::read_file(fd, buf, 10);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, EIO);
    EXPECT_EQ(dos::read_file(fd, buf, 10).value, 10u);  // the fault held once
    // Two successful reads of 10 leave plenty of the 100 bytes, so the count of 4 comes from the
    // seam and not from the end of the file.
    dos::testing::inject(dos::testing::Operation::read, dos::testing::Fault::short_count, 0, 1, 4);
    EXPECT_EQ(dos::read_file(fd, buf, 10).value, 4u);
    dos::close_file(fd);

    std::string q = (m_root / "w").string();
    int wfd = static_cast<int>(dos::create_file(q.c_str(), dos::ATTR_NORMAL).value);
    dos::testing::inject(dos::testing::Operation::write, dos::testing::Fault::short_count, 0, 1, 3);
    dos::Result w = dos::write_file(wfd, "abcdef", 6);
    EXPECT_TRUE(w.ok);
    EXPECT_EQ(w.value, 3u);
    dos::close_file(wfd);
    // A shortened write really stores the bytes it reports, so the file holds the first three.
    EXPECT_EQ(slurp(q), "abc");
}

// One file under two names (a link, another spelling) is the same file; two files with the
// same bytes are not, and a name that names nothing is the same as nothing.
TEST_F(Dos, SameFileSeesThroughLinksAndSpellings) {
    std::string a = put("a", "x");
    std::string b = put("b", "x");
    fs::create_symlink(a, m_root / "link");
    // The path through ".." is resolved by the file system, so "sub" has to exist for it to reach
    // "a".
    fs::create_directory(m_root / "sub");
    const std::string round_about = (m_root / "sub" / ".." / "a").string();
    EXPECT_TRUE(dos::same_file(a.c_str(), (m_root / "link").c_str()));
    EXPECT_TRUE(dos::same_file(a.c_str(), round_about.c_str()));
    EXPECT_FALSE(dos::same_file(a.c_str(), b.c_str()));
    EXPECT_FALSE(dos::same_file(a.c_str(), (m_root / "missing").c_str()));
    // Even identical strings give false when there is no file, so comparing the names first would
    // be a wrong shortcut.
    EXPECT_FALSE(dos::same_file((m_root / "missing").c_str(), (m_root / "missing").c_str()));
}

}  // namespace
