// What `cmake --install` put in place after ./run's build (the dist_tree fixture installs it
// into ZEPRA_INSTALL_PREFIX): every file in its place, the man page renders, the icons are PNG
// files of their size, and the man page names every option that --help names.

#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

struct Ran {
    int status = -1;
    std::string out;  // standard output and standard error together
};

Ran shell(const std::string& command) {
    Ran r;
    std::FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int wstatus = ::pclose(p);
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    return r;
}

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// Width and height from a PNG file's header, or {0, 0} when it is no PNG file.
std::pair<unsigned, unsigned> png_size(const fs::path& p) {
    const std::string bytes = zepra::testing::read_file(p.string());
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 ||
        bytes.compare(12, 4, "IHDR") != 0) {
        return {0, 0};
    }
    auto be32 = [&](std::size_t at) {
        unsigned v = 0;
        for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    return {be32(16), be32(20)};
}

std::set<std::string> long_options(const std::string& text) {
    std::set<std::string> found;
    const std::regex option(R"(--[a-z][a-z-]*)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option);
         it != std::sregex_iterator(); ++it) {
        found.insert(it->str());
    }
    return found;
}

TEST(Install, PutsEachFileInPlace) {
    const char* installed = std::getenv("ZEPRA_INSTALL_PREFIX");
    ASSERT_NE(installed, nullptr) << "ZEPRA_INSTALL_PREFIX names no install (run through ctest)";
    const fs::path prefix = installed;
    ASSERT_TRUE(fs::is_directory(prefix)) << prefix;

    for (const char* exe : {"zepra_1s", "zepra-replay", "zepra-strip"}) {
        const fs::path p = prefix / "bin" / exe;
        EXPECT_TRUE(fs::is_regular_file(p)) << p;
        EXPECT_NE(fs::status(p).permissions() & fs::perms::owner_exec, fs::perms::none) << p;
    }
    const fs::path man = prefix / "share/man/man1/zepra-strip.1.gz";
    ASSERT_TRUE(fs::is_regular_file(man));
    EXPECT_TRUE(fs::is_regular_file(prefix / "share/bash-completion/completions/zepra-strip"));
    EXPECT_TRUE(fs::is_regular_file(prefix / "share/doc/zepra/copyright"));
    EXPECT_TRUE(fs::is_regular_file(prefix / "share/doc/zepra/changelog.gz"));
    // Each executable has its page, and each renders without a complaint.
    for (const char* exe : {"zepra_1s", "zepra-replay", "zepra-strip"}) {
        const fs::path p = prefix / "share/man/man1" / (std::string(exe) + ".1.gz");
        const Ran shown = shell("MANWIDTH=100 man --warnings -l " + quoted(p));
        EXPECT_EQ(shown.status, 0) << p << shown.out;
        EXPECT_NE(shown.out.find(std::string(exe) + " - "), std::string::npos) << shown.out;
        EXPECT_EQ(shown.out.find("troff:"), std::string::npos) << shown.out;
    }
    const std::string desktop =
        zepra::testing::read_file((prefix / "share/applications/zepra.desktop").string());
    EXPECT_NE(desktop.find("[Desktop Entry]\n"), std::string::npos) << desktop;
    EXPECT_NE(desktop.find("\nExec=zepra_1s\n"), std::string::npos) << desktop;
    EXPECT_NE(desktop.find("\nIcon=zepra\n"), std::string::npos) << desktop;
    for (unsigned size : {16u, 22u, 24u, 32u, 48u, 64u, 128u, 256u}) {
        const std::string dim = std::to_string(size) + "x" + std::to_string(size);
        const fs::path icon = prefix / "share/icons/hicolor" / dim / "apps/zepra.png";
        EXPECT_EQ(png_size(icon), std::make_pair(size, size)) << icon;
    }

    // The page renders without a complaint, and says what --help says.
    const Ran page = shell("MANWIDTH=100 man --warnings -l " + quoted(man));
    EXPECT_EQ(page.status, 0) << page.out;
    EXPECT_NE(page.out.find("zepra-strip - keep the printable bytes"), std::string::npos)
        << page.out;
    EXPECT_NE(page.out.find("EXIT STATUS"), std::string::npos) << page.out;
    EXPECT_EQ(page.out.find("troff:"), std::string::npos) << page.out;  // groff's warnings
    const Ran help = shell(quoted(prefix / "bin/zepra-strip") + " --help");
    ASSERT_EQ(help.status, 0) << help.out;
    std::set<std::string> in_page = long_options(page.out);
    for (const std::string& option : long_options(help.out)) {
        EXPECT_TRUE(in_page.count(option)) << option << " is missing from the man page";
    }

    // The completion offers the options, and a file name with spaces as one word.
    zepra::testing::ScratchDir scratch("completion");
    const std::string complete =
        "bash -c 'cd " + scratch.root().string() + "; source " +
        (prefix / "share/bash-completion/completions/zepra-strip").string() +
        "; COMP_CWORD=1; COMP_WORDS=(zepra-strip ";
    const std::string show = "); _zepra_strip; printf \"<%s>\" \"${COMPREPLY[@]}\"'";
    EXPECT_EQ(shell(complete + "--ke" + show).out, "<--keep-date>");
    EXPECT_EQ(shell(complete + "--a" + show).out, "<--any-eol><--ascii>");
    std::ofstream(scratch.root() / "my notes.txt") << "x";
    EXPECT_EQ(shell(complete + "my" + show).out, "<my notes.txt>");
}

}  // namespace
