// The file services over POSIX: what the channels rely on from them, on real files, pipes
// and devices, and the seam that makes reads and writes fail or come up short.

#include "platform/dos/dos.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <thread>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <pthread.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

namespace dos = platform::dos;
namespace fs = std::filesystem;

class Dos : public ::testing::Test {
protected:
    ~Dos() override { dos::testing::clear(); }
    std::string put(const std::string& name, const std::string& bytes) { return m_scratch.write(name, bytes); }
    static std::string slurp(const std::string& p) { return zepra::testing::read_file(p); }
    zepra::testing::ScratchDir m_scratch{"dos"};
    fs::path m_root = m_scratch.root();
};

TEST_F(Dos, ZeroByteWriteTruncatesAtTheFilePosition) {
    std::string p = put("f", "abcdef");
    dos::Result h = dos::open_file(p.c_str(), dos::ACCESS_WRITE);
    ASSERT_TRUE(h.ok);
    int fd = static_cast<int>(h.value);
    EXPECT_EQ(dos::seek_file(fd, 3, dos::SEEK_FROM_START).value, 3u);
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
    dos::Result w = dos::write_file(fd, buf, sizeof buf);
    EXPECT_TRUE(w.ok);
    EXPECT_EQ(w.value, 0u);
    EXPECT_EQ(w.error, ENOSPC);
    dos::close_file(fd);
}

TEST_F(Dos, ReadFromAPipeWaitsForTheWholeCount) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::thread writer([w = fds[1]] {
        std::string chunk(1000, 'p');
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(::write(w, chunk.data(), chunk.size()), 1000);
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
    writer.join();
    ::close(fds[0]);
}

TEST_F(Dos, OpeningWildcardsAndFoldersFails) {
    std::string literal = put("a*b", "x");  // even a file of that very name
    EXPECT_FALSE(dos::open_file(literal.c_str(), dos::ACCESS_READ).ok);
    EXPECT_FALSE(dos::create_file((m_root / "n?w").c_str(), dos::ATTR_NORMAL).ok);
    EXPECT_FALSE(fs::exists(m_root / "n?w"));
    dos::Result d = dos::open_file(m_root.c_str(), dos::ACCESS_READ);
    EXPECT_FALSE(d.ok);
    EXPECT_EQ(d.error, EISDIR);
}

TEST_F(Dos, FindFirstSkipsHiddenNamesAndFolders) {
    put(".secret", "s");
    fs::create_directory(m_root / "folder");
    EXPECT_FALSE(dos::find_first((m_root / "*").c_str(), dos::ATTR_READ_ONLY).ok);
    put("visible", "v");
    dos::Found f = dos::find_first((m_root / "*").c_str(), dos::ATTR_READ_ONLY);
    EXPECT_TRUE(f.ok);
    EXPECT_EQ(f.name, "visible");
    EXPECT_TRUE(dos::find_first((m_root / "v*e").c_str(), dos::ATTR_READ_ONLY).ok);
    EXPECT_FALSE(dos::find_first((m_root / "v*x").c_str(), dos::ATTR_READ_ONLY).ok);
    EXPECT_FALSE(dos::find_first((m_root / "visibl").c_str(), dos::ATTR_READ_ONLY).ok);
}

TEST_F(Dos, SeamFailsOrShortensTheChosenCall) {
    std::string p = put("f", std::string(100, 'r'));
    int fd = static_cast<int>(dos::open_file(p.c_str(), dos::ACCESS_READ).value);
    char buf[100];
    dos::testing::inject(dos::testing::Operation::read, dos::testing::Fault::fail, 1, 1, 0, EIO);
    EXPECT_TRUE(dos::read_file(fd, buf, 10).ok);  // skipped
    dos::Result r = dos::read_file(fd, buf, 10);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, EIO);
    EXPECT_EQ(dos::read_file(fd, buf, 10).value, 10u);  // the fault held once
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
    EXPECT_EQ(slurp(q), "abc");
}

// Writes from a thread of the handle's own: the file holds every write in order, and what
// waits for them (a seek, the close) sees them all.
TEST_F(Dos, WriteBehindKeepsEveryWriteInOrder) {
    std::string q = (m_root / "behind").string();
    int fd = static_cast<int>(dos::create_file(q.c_str(), dos::ATTR_NORMAL).value);
    ASSERT_TRUE(dos::start_write_behind(fd).ok);
    std::string want;
    for (int i = 0; i < 200; ++i) {  // more writes than the queue holds, of changing sizes
        std::string piece(1 + (i * 37) % 5000, static_cast<char>('a' + i % 26));
        dos::Result w = dos::write_file(fd, piece.data(), piece.size());
        ASSERT_TRUE(w.ok);
        ASSERT_EQ(w.value, piece.size());
        want += piece;
    }
    EXPECT_EQ(dos::seek_file(fd, 0, dos::SEEK_FROM_END).value, want.size());
    EXPECT_TRUE(dos::write_file(fd, "tail", 4).ok);
    EXPECT_TRUE(dos::close_file(fd).ok);
    EXPECT_TRUE(slurp(q) == want + "tail");
}

// A queued write that fails is heard of once, as the failure or the short count that the
// write itself gave: by the next write (the writes queued behind the failed one are dropped,
// and the writes after the report go out again), or else by the close.
TEST_F(Dos, WriteBehindReportsAFailedWriteOnce) {
    struct Case {
        const char* name;
        dos::testing::Fault fault;
        bool ok;    // what the later write reports
        int error;
    };
    for (const Case& c : {Case{"failure", dos::testing::Fault::fail, false, EIO},
                          Case{"full disk", dos::testing::Fault::short_count, true, ENOSPC}}) {
        SCOPED_TRACE(c.name);
        std::string q = (m_root / "failing").string();
        int fd = static_cast<int>(dos::create_file(q.c_str(), dos::ATTR_NORMAL).value);
        ASSERT_TRUE(dos::start_write_behind(fd).ok);
        dos::testing::inject(dos::testing::Operation::write, c.fault, 1, 1, 0, c.error);
        EXPECT_TRUE(dos::write_file(fd, "one", 3).ok);
        EXPECT_TRUE(dos::write_file(fd, "two", 3).ok);  // queued before its failure is known
        (void)dos::seek_file(fd, 0, dos::SEEK_FROM_CURRENT);  // waits for the queue
        dos::Result later = dos::write_file(fd, "more", 4);
        EXPECT_EQ(later.ok, c.ok);
        EXPECT_EQ(later.value, 0u);
        EXPECT_EQ(later.error, c.error);
        EXPECT_TRUE(dos::write_file(fd, "again", 5).ok);
        EXPECT_TRUE(dos::close_file(fd).ok);
        EXPECT_EQ(slurp(q), "oneagain");

        fd = static_cast<int>(dos::create_file(q.c_str(), dos::ATTR_NORMAL).value);
        ASSERT_TRUE(dos::start_write_behind(fd).ok);
        dos::testing::inject(dos::testing::Operation::write, c.fault, 0, 1, 0, c.error);
        EXPECT_TRUE(dos::write_file(fd, "lost", 4).ok);
        dos::Result closed = dos::close_file(fd);
        EXPECT_FALSE(closed.ok);
        EXPECT_EQ(closed.error, c.error);
        dos::testing::clear();
    }
}

// The operating system's own refusal (here a file-size limit) comes back from the thread.
TEST_F(Dos, WriteBehindPastAFileSizeLimit) {
    std::string q = (m_root / "limited").string();
    int fd = static_cast<int>(dos::create_file(q.c_str(), dos::ATTR_NORMAL).value);
    ASSERT_TRUE(dos::start_write_behind(fd).ok);
    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    struct rlimit limit = before;
    limit.rlim_cur = 1000;
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    std::string block(600, 'x');
    EXPECT_TRUE(dos::write_file(fd, block.data(), block.size()).ok);
    EXPECT_TRUE(dos::write_file(fd, block.data(), block.size()).ok);
    dos::Result flushed = dos::flush_file(fd);
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_FALSE(flushed.ok);
    EXPECT_EQ(flushed.error, EFBIG);
    EXPECT_TRUE(dos::close_file(fd).ok);
    EXPECT_EQ(slurp(q).size(), 1000u);
}

// A pipe is written at once: what reads it sees each write when it is made.
TEST_F(Dos, WriteBehindLeavesPipesAlone) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ASSERT_TRUE(dos::start_write_behind(fds[1]).ok);
    EXPECT_TRUE(dos::write_file(fds[1], "now", 3).ok);
    ASSERT_EQ(::fcntl(fds[0], F_SETFL, O_NONBLOCK), 0);
    char got[8] = {};
    EXPECT_EQ(::read(fds[0], got, sizeof got), 3);
    EXPECT_STREQ(got, "now");
    dos::close_file(fds[1]);
    ::close(fds[0]);
}

// Reads made ahead come back as the reads themselves would have: chunk by chunk with the
// short one and the empty one at the end, and, after a read of another size or a seek, on
// from where the caller's reads had got to.
TEST_F(Dos, ReadAheadGivesWhatTheReadsWould) {
    std::string bytes;
    for (int i = 0; i < 100000; ++i) bytes.push_back(static_cast<char>('a' + (i * 7) % 26));
    std::string p = put("ahead", bytes);
    int fd = static_cast<int>(dos::open_file(p.c_str(), dos::ACCESS_READ).value);
    ASSERT_TRUE(dos::start_read_ahead(fd).ok);
    std::string got;
    char buf[2048];
    for (int i = 0; i < 10; ++i) {
        dos::Result r = dos::read_file(fd, buf, sizeof buf);
        ASSERT_TRUE(r.ok);
        ASSERT_EQ(r.value, sizeof buf);
        got.append(buf, r.value);
    }
    EXPECT_EQ(dos::read_file(fd, buf, 100).value, 100u);  // another size
    got.append(buf, 100);
    EXPECT_EQ(dos::seek_file(fd, 0, dos::SEEK_FROM_CURRENT).value, got.size());
    for (;;) {
        dos::Result r = dos::read_file(fd, buf, sizeof buf);
        ASSERT_TRUE(r.ok);
        got.append(buf, r.value);
        if (r.value < sizeof buf) break;
    }
    EXPECT_TRUE(got == bytes);
    EXPECT_EQ(dos::read_file(fd, buf, sizeof buf).value, 0u);  // and stays at the end
    EXPECT_EQ(dos::seek_file(fd, 4096, dos::SEEK_FROM_START).value, 4096u);
    ASSERT_EQ(dos::read_file(fd, buf, sizeof buf).value, sizeof buf);
    EXPECT_EQ(std::string(buf, sizeof buf), bytes.substr(4096, sizeof buf));
    EXPECT_TRUE(dos::close_file(fd).ok);
}

// A file that cannot be read past a bad place: the reads made ahead give the caller the same
// results, read by read, as reading it directly, whatever the size of the reads.
TEST_F(Dos, ReadAheadMeetsABadPlaceWhereTheReadsWould) {
    std::string bytes;
    for (int i = 0; i < 300000; ++i) bytes.push_back(static_cast<char>(i % 251));
    std::string p = put("bad", bytes);
    for (std::size_t size : {std::size_t{2048}, std::size_t{1000}, std::size_t{7}}) {
        for (long long bad : {150000LL, 65536LL, 131072LL + 2048}) {
            SCOPED_TRACE("reads of " + std::to_string(size) + ", bad at " + std::to_string(bad));
            dos::testing::fail_reads_at(bad, EIO);
            std::vector<std::pair<dos::Result, std::string>> seen[2];
            for (int ahead = 0; ahead < 2; ++ahead) {
                int fd = static_cast<int>(dos::open_file(p.c_str(), dos::ACCESS_READ).value);
                if (ahead) {
                    ASSERT_TRUE(dos::start_read_ahead(fd).ok);
                }
                std::vector<char> buf(size);
                for (;;) {
                    dos::Result r = dos::read_file(fd, buf.data(), size);
                    seen[ahead].emplace_back(r, std::string(buf.data(), r.ok ? r.value : 0));
                    if (!r.ok || r.value < size) break;
                }
                dos::close_file(fd);
            }
            ASSERT_EQ(seen[0].size(), seen[1].size());
            EXPECT_FALSE(seen[1].back().first.ok);
            EXPECT_EQ(seen[1].back().first.error, EIO);
            for (std::size_t k = 0; k < seen[0].size(); ++k) {
                ASSERT_EQ(seen[1][k].first.ok, seen[0][k].first.ok) << "read " << k;
                ASSERT_EQ(seen[1][k].first.value, seen[0][k].first.value) << "read " << k;
                ASSERT_TRUE(seen[1][k].second == seen[0][k].second) << "read " << k;
            }
            dos::testing::clear();
        }
    }
}

// The seam's faults are the caller's reads', also when the file is read ahead: the fourth
// read fails, a short one is short and the reads after it go on.
TEST_F(Dos, ReadAheadKeepsTheSeamsFaults) {
    std::string p = put("failing", std::string(20 * 1024, 'f'));
    char buf[1024];
    {
        int fd = static_cast<int>(dos::open_file(p.c_str(), dos::ACCESS_READ).value);
        ASSERT_TRUE(dos::start_read_ahead(fd).ok);
        dos::testing::inject(dos::testing::Operation::read, dos::testing::Fault::fail, 3, 1, 0, EIO);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(dos::read_file(fd, buf, sizeof buf).value, sizeof buf);
        dos::Result r = dos::read_file(fd, buf, sizeof buf);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, EIO);
        dos::close_file(fd);
    }
    {
        int fd = static_cast<int>(dos::open_file(p.c_str(), dos::ACCESS_READ).value);
        ASSERT_TRUE(dos::start_read_ahead(fd).ok);
        dos::testing::inject(dos::testing::Operation::read, dos::testing::Fault::short_count, 1, 1, 10);
        EXPECT_EQ(dos::read_file(fd, buf, sizeof buf).value, sizeof buf);
        EXPECT_EQ(dos::read_file(fd, buf, sizeof buf).value, 10u);
        EXPECT_EQ(dos::read_file(fd, buf, sizeof buf).value, sizeof buf);
        EXPECT_EQ(dos::seek_file(fd, 0, dos::SEEK_FROM_CURRENT).value, 2 * sizeof buf + 10);
        dos::close_file(fd);
    }
}

// Bytes that come after the place where the thread met the end of the file (an input that
// another program is still writing) are read as reading the file directly reads them.
TEST_F(Dos, ReadAheadReadsOnPastAnEndThatMoved) {
    std::string p = put("growing", std::string(4096, 'a'));
    int fd = static_cast<int>(dos::open_file(p.c_str(), dos::ACCESS_READ).value);
    ASSERT_TRUE(dos::start_read_ahead(fd).ok);
    char buf[2048];
    EXPECT_EQ(dos::read_file(fd, buf, sizeof buf).value, sizeof buf);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the thread meets the end
    {
        std::ofstream more(p, std::ios::app | std::ios::binary);
        more << std::string(4096, 'b');
    }
    std::string got;
    for (;;) {
        dos::Result r = dos::read_file(fd, buf, sizeof buf);
        ASSERT_TRUE(r.ok);
        got.append(buf, r.value);
        if (r.value < sizeof buf) break;
    }
    EXPECT_TRUE(got == std::string(2048, 'a') + std::string(4096, 'b'));
    dos::close_file(fd);
}

// Where the system has no thread to give, the helpers are done without: the file is read
// and written directly, and nothing is lost.
TEST_F(Dos, HelpersWithoutAThread) {
    pthread_attr_t normal;
    ASSERT_EQ(::pthread_getattr_default_np(&normal), 0);
    pthread_attr_t huge;
    ASSERT_EQ(::pthread_attr_init(&huge), 0);
    ASSERT_EQ(::pthread_attr_setstacksize(&huge, std::size_t{1} << 46), 0);  // no such stack
    ASSERT_EQ(::pthread_setattr_default_np(&huge), 0);
    EXPECT_THROW(std::thread([] {}).join(), std::system_error);  // as the helpers will find

    std::string in = put("in", std::string(10000, 'r'));
    int rfd = static_cast<int>(dos::open_file(in.c_str(), dos::ACCESS_READ).value);
    ASSERT_TRUE(dos::start_read_ahead(rfd).ok);
    std::string q = (m_root / "out").string();
    int wfd = static_cast<int>(dos::create_file(q.c_str(), dos::ATTR_NORMAL).value);
    ASSERT_TRUE(dos::start_write_behind(wfd).ok);
    char buf[2048];
    std::size_t total = 0;
    for (;;) {
        dos::Result r = dos::read_file(rfd, buf, sizeof buf);
        ASSERT_TRUE(r.ok);
        ASSERT_TRUE(dos::write_file(wfd, buf, r.value).ok || r.value == 0);
        total += r.value;
        if (r.value < sizeof buf) break;
    }
    ::pthread_setattr_default_np(&normal);
    ::pthread_attr_destroy(&huge);
    ::pthread_attr_destroy(&normal);
    EXPECT_EQ(total, 10000u);
    EXPECT_TRUE(dos::close_file(wfd).ok);
    dos::close_file(rfd);
    EXPECT_EQ(slurp(q), std::string(10000, 'r'));
}

// A pipe is not read ahead: what the caller does not read stays in the pipe.
TEST_F(Dos, ReadAheadLeavesPipesAlone) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ASSERT_TRUE(dos::start_read_ahead(fds[0]).ok);
    ASSERT_EQ(::write(fds[1], "abcd", 4), 4);
    char buf[2] = {};
    EXPECT_EQ(dos::read_file(fds[0], buf, 2).value, 2u);
    ::close(fds[1]);
    char rest[8] = {};
    EXPECT_EQ(::read(fds[0], rest, sizeof rest), 2);
    EXPECT_STREQ(rest, "cd");
    dos::close_file(fds[0]);
}

}  // namespace
