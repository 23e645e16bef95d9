// The program in a desktop window.
#include "frame/events/startup.h"
#include "platform/screen/screen.h"
#include "program/icon.h"
#include "program/program.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Settles the arguments first, then looks for a display, and only then sets the icon and starts
// the live screen, so --help and --version work where no display exists. The run itself happens in
// a callback that ties a fresh program state to an error box, which puts each text it is given on
// standard error and on the screen. The callback's result goes back through run_live, whose return
// value is the exit status.
const char* const USAGE =
    "Usage: zepra_1s [--help | --version]\n"
    "\n"
    "Opens the ZEPRA 1.00S window: type the input and output paths (relative paths start from\n"
    "the folder the program was started in), choose CR or LF and the margin, and press START.\n"
    "The program takes no other arguments.\n"
    "\n"
    "Exit status: 0 when the program ends by STOP, or by a shut-down (the window closed, the\n"
    "display lost, SIGTERM, SIGINT, SIGHUP) outside a conversion or at its key wait; 128 + the\n"
    "signal's number, or 1 for the window or the display, when the shut-down cut a conversion\n"
    "short (a line on standard error says how far it got); a run-time error's number's low 8\n"
    "bits (232 for -024, 228 for -028, 243 for -013, 244 for -012, 3, 128 for -128); 1 when no\n"
    "display can be opened.\n"
    "\n"
    "Without a display:\n"
    "  zepra-replay SCRIPT          the same program on a headless screen, driven by a script\n"
    "  zepra-strip INPUT OUTPUT     the same conversion from the shell\n";

// A run-time error's box on the live screen, with its text also on standard error as one
// line, for whoever started the program from a terminal or a script.
class LiveErrorBox final : public zepra::ErrorBox {
public:
    // The line is written and flushed before the box is called, so whoever reads standard error
    // has the text without waiting for the box.
    void show(const std::string& text) override {
        std::fprintf(stderr, "%s\n", text.c_str());
        std::fflush(stderr);
        zepra::message_box_error_box().show(text);
    }
};

}  // namespace

int main(int argc, char** argv) {
    // Only argv[1] is looked at: "--help x" still prints the help and ends with 0, while any other
    // first argument ends with 2.
    if (argc > 1) {
        if (std::strcmp(argv[1], "--help") == 0) {
            std::fputs(USAGE, stdout);
            return 0;
        }
        if (std::strcmp(argv[1], "--version") == 0) {
            std::puts("zepra_1s 1.00S");
            return 0;
        }
        std::fprintf(stderr, "zepra_1s: unknown argument '%s'\n%s", argv[1], USAGE);
        return 2;
    }
    std::string reason;
    if (!platform::screen::live_display_available(&reason)) {
        std::fprintf(
            stderr,
            "zepra_1s: no display can be opened (%s); without one use zepra-replay SCRIPT "
            "(the program under a replay script) or zepra-strip INPUT OUTPUT (the conversion "
            "from the shell)\n",
            reason.c_str());
        return 1;
    }
    // Held in a local of main, so the image outlives the run_live call below.
    const platform::user::IconImage icon = zepra::resources::program_icon();
    platform::screen::set_window_icon(icon.data());
    return platform::screen::run_live([] {
        // Declared before the program, and so destroyed after it: the pointer stored in error_box
        // stays valid for the program's whole life.
        LiveErrorBox error_box;
        zepra::Program program;
        program.error_box = &error_box;
        return zepra::run_program(program);
    });
}
