/*
 * Makes a uniquely named folder, reads and writes whole files in it as raw bytes, and deletes it
 * on destruction. Failures to create or write throw, while clean-up errors are dropped.
 */
#include "support/scratch_dir.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <stdlib.h>
#include <system_error>

namespace zepra::testing {

namespace fs = std::filesystem;

ScratchDir::ScratchDir(const std::string& tag) {
    std::string tmpl = (fs::temp_directory_path() / ("zepra-" + tag + "-XXXXXX")).string();
    // mkdtemp replaces the six X's in place, so tmpl holds the real folder name only after this
    // call.
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed for " + tmpl);
    m_root = tmpl;
}

ScratchDir::~ScratchDir() {
    // The overloads taking an error code report failures through it, since an exception leaving a
    // destructor would end the test program.
    std::error_code ec;
    fs::permissions(m_root, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(m_root, ec);
}

std::string ScratchDir::write(const std::string& name, const std::string& bytes) const {
    std::string full = path(name);
    std::ofstream f(full, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!f) throw std::runtime_error("cannot write " + full);
    return full;
}

std::vector<std::string> ScratchDir::names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(m_root))
        out.push_back(e.path().filename().string());
    // Directory iteration has no set order, so sorting lets tests compare the list directly.
    std::sort(out.begin(), out.end());
    return out;
}

std::string ScratchDir::read(const std::string& full_path) { return read_file(full_path); }

std::string read_file(const std::string& full_path) {
    std::ifstream f(full_path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

}  // namespace zepra::testing
