#pragma once
// Names for the cases of a TEST_P table that say which case each is and are the same in every
// build: a text spelled as a test name may be (letters, digits and '_'). Each run of other
// characters becomes one '_', a minus sign before a digit "minus", and the ends lose their
// '_'; nothing left is "empty".

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace zepra::testing {

inline std::string case_name(std::string_view text) {
    std::string name;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (std::isalnum(c) != 0) {
            name += static_cast<char>(c);
        } else if (c == '-' && i + 1 < text.size() &&
                   std::isdigit(static_cast<unsigned char>(text[i + 1])) != 0) {
            name += name.empty() || name.back() == '_' ? "minus" : "_minus";
        } else if (!name.empty() && name.back() != '_') {
            name += '_';
        }
    }
    while (!name.empty() && name.back() == '_') name.pop_back();
    return name.empty() ? "empty" : name;
}

// The generator for a table whose rows carry their name in `name`.
struct NamedCase {
    template <class Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
        return case_name(info.param.name);
    }
};

}  // namespace zepra::testing
