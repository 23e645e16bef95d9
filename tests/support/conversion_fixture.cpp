#include "support/conversion_fixture.h"

#include "support/system_call_faults.h"

#include <cstdio>
#include <random>
#include <unistd.h>

namespace zepra::testing {

std::string hex_dump(const std::string& bytes) {
    std::string out;
    char cell[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(cell, sizeof cell, "%02X", static_cast<unsigned char>(bytes[i]));
        out += cell;
        out += (i % 32 == 31) ? '\n' : ' ';
    }
    return out;
}

ConversionTest::ConversionTest() : m_task(std::make_unique<Program>()) {
    m_task->error_box = &m_box;
    conversion::set_startup_defaults(m_task->conv);
    platform::dos::testing::clear();
}

ConversionTest::~ConversionTest() { platform::dos::testing::clear(); }

int ConversionTest::error_of(const std::function<void()>& call) {
    try {
        call();
    } catch (const ProcessExit&) {
        return m_task->last_error;
    }
    return 1000;
}

std::string ConversionTest::convert(const std::string& input, bool fast) {
    ++m_runs;
    std::string in = m_dir.write("in" + std::to_string(m_runs), input);
    std::string out = m_dir.path("out" + std::to_string(m_runs));
    Program& t = *m_task;
    OPEN(t, "i", conversion::INPUT_CHANNEL, in, 128);
    OPEN(t, "o", 2, out, 128);
    conversion::ConvertResult r = fast ? conversion::convert_bytes(t, UINT64_MAX)
                                       : conversion::convert_bytes_per_byte(t, UINT64_MAX);
    EXPECT_TRUE(r.at_end);
    CLOSE(t, conversion::INPUT_CHANNEL);
    CLOSE(t, 2);
    return ScratchDir::read(out);
}

}  // namespace zepra::testing
