#pragma once
// A second, plain account of zepra-strip's --any-eol, --tabs and --ascii in front of the
// filter's four rules, written from what the options are to do rather than from the stage's
// code: it goes character by character, keeps the whole input in memory and asks the plain
// model of the rules (rules_model.h) once per byte. Only the table of ASCII forms is shared
// with zepra-strip; it is data, and tested against iconv on its own.

#include "strip/ascii_table.h"
#include "support/rules_model.h"

#include <cstdint>
#include <string>

namespace zepra::model {

struct OptionsSettings {
    bool any_eol = false;
    int tabs = 0;  // 0: off
    bool ascii = false;
    std::int32_t car = 10;
    std::int32_t margin = 60;
};

class OptionsModel {
public:
    explicit OptionsModel(const OptionsSettings& s) : m_s(s) {
        m_rules.car = s.car;
        m_rules.margin = s.margin;
    }

    // The whole conversion of `in`, from column 0, with a Ctrl-Z last left out as the
    // end-of-file rule has it.
    std::string convert(const std::string& input) {
        const std::string in = data_of(input);
        std::size_t i = 0;
        while (i < in.size()) {
            const auto b = static_cast<std::uint8_t>(in[i]);
            const bool next_is_lf = i + 1 < in.size() && in[i + 1] == '\n';
            if (m_s.any_eol && b == '\r') {
                rules(m_s.car);
                i += next_is_lf ? 2 : 1;
            } else if (m_s.any_eol && b == '\n') {
                rules(m_s.car);
                ++i;
            } else if (m_s.tabs > 0 && b == '\t') {
                // Spaces until the output's column stands on a multiple of N.
                do rules(' ');
                while (m_rules.count % m_s.tabs != 0);
                ++i;
            } else if (m_s.ascii && b >= 0x80) {
                i += character(in, i);
            } else {
                rules(b);
                ++i;
            }
        }
        return m_out;
    }

private:
    // The character that starts at in[i], by its ASCII form or as its bytes; its length.
    std::size_t character(const std::string& in, std::size_t i) {
        std::uint32_t code = 0;
        const std::size_t n = utf8_at(in, i, &code);
        std::string_view form;
        if (strip::ascii::form_of(code, &form)) {
            for (char c : form) rules(static_cast<std::uint8_t>(c));
        } else {
            for (std::size_t k = 0; k < n; ++k) rules(static_cast<std::uint8_t>(in[i + k]));
        }
        return n;
    }

    // The UTF-8 character at in[i] and its length; a byte that starts none is one Latin-1
    // character. Told from the value: too short a form, a surrogate or a value past U+10FFFF
    // is no character.
    static std::size_t utf8_at(const std::string& in, std::size_t i, std::uint32_t* code) {
        const auto b0 = static_cast<std::uint8_t>(in[i]);
        *code = b0;
        const std::size_t n = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 1;
        if (n == 1 || b0 >= 0xF8 || i + n > in.size()) return 1;
        std::uint32_t v = b0 & (0xFF >> (n + 1));
        for (std::size_t k = 1; k < n; ++k) {
            const auto b = static_cast<std::uint8_t>(in[i + k]);
            if ((b & 0xC0) != 0x80) return 1;
            v = v << 6 | (b & 0x3F);
        }
        const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (v < least[n] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 1;
        *code = v;
        return n;
    }

    void rules(std::int32_t byte) { m_rules.filter(static_cast<std::uint8_t>(byte), m_out); }

    OptionsSettings m_s;
    Filter m_rules;
    std::string m_out;
};

}  // namespace zepra::model
