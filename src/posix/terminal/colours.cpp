#include "posix/terminal/colours.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "console/console.h"

namespace {

struct Rgb {
    int red, green, blue;
};

// The console's sixteen colours, numbered as `color` numbers them.
const Rgb kConsolePalette[16] = {
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0x80},
    {0x00, 0x80, 0x00},
    {0x00, 0x80, 0x80},
    {0x80, 0x00, 0x00},
    {0x80, 0x00, 0x80},
    {0x80, 0x80, 0x00},
    {0xC0, 0xC0, 0xC0},
    {0x80, 0x80, 0x80},
    {0x00, 0x00, 0xFF},
    {0x00, 0xFF, 0x00},
    {0x00, 0xFF, 0xFF},
    {0xFF, 0x00, 0x00},
    {0xFF, 0x00, 0xFF},
    {0xFF, 0xFF, 0x00},
    {0xFF, 0xFF, 0xFF},
};

// The value of a hexadecimal digit, in either case, or -1: as `color`
// numbers its colours, and as X colours write their components.
int HexValue(char digit) {
    if (!std::isxdigit(static_cast<unsigned char>(digit))) return -1;
    return std::isdigit(static_cast<unsigned char>(digit)) ? digit - '0' : std::tolower(digit) - 'a' + 10;
}

// The colour of a `color X` command line, or -1. Like cmd, the command
// name and the digit may be in either case.
int ColourOf(const char* command_line) {
    if (strncasecmp(command_line, "color ", 6) != 0 || command_line[6] == '\0' || command_line[7] != '\0') return -1;
    return HexValue(command_line[6]);
}

// The terminal's palette index of a console colour: the console numbers its
// bits blue, green, red, bright; the terminal red, green, blue, bright.
int PaletteIndex(int colour) { return (colour & 4 ? 1 : 0) | (colour & 2) | (colour & 1 ? 4 : 0) | (colour & 8); }

// Its SGR code: of 16 colours, bright ones from 90; of 8, bright ones
// bold. Its length.
int AnsiColour(int colour, bool sixteen, char (&code)[8]) {
    const int index = PaletteIndex(colour);
    const bool bright = (index & 8) != 0;
    if (sixteen) return std::snprintf(code, sizeof code, "%d", (bright ? 90 : 30) + (index & 7));
    return std::snprintf(code, sizeof code, bright ? "1;%d" : "%d", 30 + (index & 7));
}

// One component of an X colour, 1 to 4 hex digits, scaled to 0-255; -1
// if there is none.
int Component(const char*& at) {
    long value = 0;
    long most = 0;
    for (int digits = 0; digits < 4 && HexValue(*at) >= 0; ++digits, ++at) {
        value = value * 16 + HexValue(*at);
        most = most * 16 + 15;
    }
    return most == 0 ? -1 : static_cast<int>(value * 255 / most);
}

// "rgb:R/G/B", as terminals answer; false, with `rgb` as it was, otherwise.
bool ParseRgb(const char* name, Rgb& rgb) {
    if (std::strncmp(name, "rgb:", 4) != 0) return false;
    const char* at = name + 4;
    int parts[3];
    for (int i = 0; i < 3; ++i) {
        parts[i] = Component(at);
        if (parts[i] < 0 || *at != (i < 2 ? '/' : '\0')) return false;
        ++at;
    }
    rgb = Rgb{parts[0], parts[1], parts[2]};
    return true;
}

}  // namespace

int PaletteIndexOf(char digit) { return PaletteIndex(HexValue(digit)); }

namespace {

// The terminal takes the window's colours: it said so, or is known to.
bool Takes(const TerminalColours& terminal) {
    return terminal.window == WindowColours::kTakenUnasked || terminal.answers.foreground;
}

// The window's colours are set: where it takes them, and where it said
// nothing of them (some terminals take them unasked).
bool SetsWindow(const TerminalColours& terminal) {
    return terminal.window != WindowColours::kLeft && (Takes(terminal) || !terminal.answers.background);
}

}  // namespace

bool ColoursTheWindow(const TerminalColours& terminal) { return SetsWindow(terminal) && Takes(terminal); }

bool ColourSequences(const char* command_line,
                     const TerminalColours& terminal,
                     char (&sequences)[kColourSequencesSize]) {
    const ColourAnswers& answers = terminal.answers;
    const int colour = ColourOf(command_line);
    if (colour <= 0) return false;  // colour 0 is black on black
    Rgb rgb = kConsolePalette[colour];
    char name[ColourAnswers::kMaxName];
    const char* const answered = answers.palette[PaletteIndex(colour)];
    int named = 0;
    if (answered[0] != '\0') {
        named = std::snprintf(name, sizeof name, "%s", answered);
        ParseRgb(answered, rgb);
    } else {
        named = std::snprintf(name, sizeof name, "rgb:%02x/%02x/%02x", rgb.red, rgb.green, rgb.blue);
    }
    int length = 0;
    const bool set_window = SetsWindow(terminal);
    if (set_window) {
        length = std::snprintf(sequences, sizeof sequences, "\033]10;%s\033\\\033]11;rgb:00/00/00\033\\", name);
    }
    char* const text = sequences + length;  // the text from now on
    const std::size_t room = sizeof sequences - static_cast<std::size_t>(length);
    // On the window's own background where it has become black, otherwise on black.
    const bool on_window = ColoursTheWindow(terminal);
    int text_length = 0;
    if (terminal.truecolor) {
        text_length = std::snprintf(text,
                                    room,
                                    on_window ? "\033[38;2;%d;%d;%d;49m" : "\033[38;2;%d;%d;%d;48;2;0;0;0m",
                                    rgb.red,
                                    rgb.green,
                                    rgb.blue);
    } else if (on_window && answered[0] == '\0') {
        // The window's colour is the console's, which no SGR colour of 16
        // is: the text takes the window's.
        text_length = std::snprintf(text, room, "\033[39;49m");
    } else {
        char code[8];
        text_length = AnsiColour(colour, terminal.sixteen_colours, code) > 0
                          ? std::snprintf(text, room, on_window ? "\033[%s;49m" : "\033[%s;40m", code)
                          : 0;
    }
    // Every answer kept fits `name`, and any name fits the sequences.
    return named > 0 && text_length > 0 && static_cast<std::size_t>(text_length) < room;
}
