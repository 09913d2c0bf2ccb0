// Windows: a console gets the text decoded from code page 936 and written as
// UTF-16, so that it reads right whatever the console's own code page, with
// each full block measured to be two columns wide. Files and pipes get the
// bytes in text mode (CR LF), as the C runtime writes them. `color` runs in
// cmd.exe. No code page is selected.
#include "console/console.h"

#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "console/buffers.h"
#include "console/common.h"
#include "console/square.h"

namespace {

constexpr std::size_t kPiece = 4096;  // decoded at a time for the console
constexpr UINT kGbk = 936;
constexpr wchar_t kBlock = L'\x2588';

// A console screen that GBK text is shown on, a piece at a time, and how
// it draws the full block.
struct Screen {
    HANDLE handle = nullptr;  // null where it is no console
    char lead_byte = 0;       // a character cut in two by the last piece
    bool has_lead_byte = false;
    bool block_measured = false;  // blocks_per_square is known
    int blocks_per_square = 0;
    int error = 0;  // once a write has failed, the rest is dropped
};

// All that the console keeps.
struct Console {
    OutputBuffer output;
    InputBuffer input;
    Screen screen;             // standard output, if it is a console
    bool interactive = false;  // either end is a console: show the output before each wait
    int read_error = 0, file_error = 0;
};
Console state;

int WriteError(const Console& console) { return console.file_error != 0 ? console.file_error : console.screen.error; }

bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode) != 0;
}

// After a failed write, the rest of the output is dropped.
void WriteToFile(Console& console, const char* bytes, std::size_t size) {
    while (size > 0 && console.file_error == 0) {
        errno = 0;
        const int written = _write(1, bytes, static_cast<unsigned>(size));
        if (written > 0) {
            bytes += written;
            size -= static_cast<std::size_t>(written);
        } else {
            console.file_error = errno != 0 ? errno : EIO;
        }
    }
}

void WriteToScreen(Screen& screen, const wchar_t* text, std::size_t size) {
    while (size > 0 && screen.error == 0) {
        DWORD written = 0;
        if (WriteConsoleW(screen.handle, text, static_cast<DWORD>(size), &written, nullptr) == 0 || written == 0) {
            screen.error = EIO;
        }
        text += written;
        size -= written;
    }
}

// The cursor's position as a count of cells from the top of the buffer.
bool CursorCell(const Screen& screen, long& cell) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(screen.handle, &info) == 0) return false;
    cell = static_cast<long>(info.dwCursorPosition.Y) * info.dwSize.X + info.dwCursorPosition.X;
    return true;
}

// A filled square after its first full block: one more if the block
// took one column, "??" if it took none.
std::size_t FinishSquare(const Screen& screen, wchar_t* text) {
    if (screen.blocks_per_square == 2) text[0] = kBlock;
    if (screen.blocks_per_square == 0) text[0] = text[1] = L'?';
    return screen.blocks_per_square == 2 ? 1 : screen.blocks_per_square == 0 ? 2 : 0;
}

// Writes the first full block and sees how far the cursor moves: that
// depends on the console's code page and font. If it cannot be told,
// the console is trusted to show it two columns wide.
void MeasureBlock(Screen& screen) {
    long before = 0;
    long after = 0;
    const bool measured = CursorCell(screen, before);
    WriteToScreen(screen, &kBlock, 1);
    screen.blocks_per_square =
        BlocksPerSquare(measured && CursorCell(screen, after) ? static_cast<int>(after - before) : -1);
    if (screen.blocks_per_square < 0) screen.blocks_per_square = 1;
    screen.block_measured = true;
    wchar_t rest[2];
    WriteToScreen(screen, rest, FinishSquare(screen, rest));
}

bool IsLeadByte(char byte) { return IsDBCSLeadByteEx(kGbk, static_cast<BYTE>(byte)) != 0; }

// Shows at most kPiece bytes of GBK text on the screen, with each line end
// as CR LF as the C runtime writes it, and each full block two columns wide.
void ShowPiece(Screen& screen, const char* bytes, std::size_t size) {
    char gbk[1 + kPiece];
    std::size_t gbk_size = 0;
    if (screen.has_lead_byte) gbk[gbk_size++] = screen.lead_byte;
    std::memcpy(gbk + gbk_size, bytes, size);
    gbk_size += size;
    std::size_t whole = 0;  // the bytes before a character cut off at the end
    while (whole < gbk_size && !(IsLeadByte(gbk[whole]) && whole + 1 == gbk_size)) {
        whole += IsLeadByte(gbk[whole]) ? 2 : 1;
    }
    screen.has_lead_byte = whole < gbk_size;
    screen.lead_byte = screen.has_lead_byte ? gbk[whole] : '\0';

    wchar_t decoded[1 + kPiece];
    const int decoded_size =
        whole == 0 ? 0 : MultiByteToWideChar(kGbk, 0, gbk, static_cast<int>(whole), decoded, 1 + kPiece);
    wchar_t text[3 * (1 + kPiece)];  // a full block may become three characters
    std::size_t text_size = 0;
    for (int at = 0; at < decoded_size; ++at) {
        const wchar_t character = decoded[at];
        if (character == kBlock && !screen.block_measured) {
            WriteToScreen(screen, text, text_size);
            text_size = 0;
            MeasureBlock(screen);
            continue;
        }
        if (character == L'\n') text[text_size++] = L'\r';
        text[text_size++] = character;
        if (character == kBlock) text_size += FinishSquare(screen, text + text_size);
    }
    WriteToScreen(screen, text, text_size);
}

void ShowOnScreen(Screen& screen, const char* bytes, std::size_t size) {
    for (std::size_t done = 0; done < size; done += kPiece) {
        ShowPiece(screen, bytes + done, size - done < kPiece ? size - done : kPiece);
    }
}

// Hands output to the screen, or to the file or pipe that standard output is.
void Emit(Console& console, const char* bytes, std::size_t size) {
    if (console.screen.handle == nullptr) return WriteToFile(console, bytes, size);
    ShowOnScreen(console.screen, bytes, size);
}

void EmitPending(Console& console) {
    Emit(console, console.output.bytes(), console.output.size());
    console.output.Clear();
}

// Text mode: CR LF is read as one line end, and Ctrl-Z ends the input.
// Once output has failed, there is nothing left to read for.
long Read(Console& console, char* buffer, std::size_t size) {
    if (console.interactive) EmitPending(console);
    if (WriteError(console) != 0) return 0;
    errno = 0;
    const int got = _read(0, buffer, static_cast<unsigned>(size));
    if (got < 0) console.read_error = errno != 0 ? errno : EIO;
    return got;
}

}  // namespace

const char* console::HelpNotes() {
    return Translate(
        "In a console the text reads right whatever its code page; files and pipes\n"
        "get it in GBK (code page 936). \"color\" with no argument gives the console\n"
        "its own colours back.\n"
        "\n"
        "Full documentation: README.md, beside chessboard.exe\n");
}

int console::Print(const char* text, bool error) {
    HANDLE handle = GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if (!IsConsole(handle)) return PrintToStream(text, error ? stderr : stdout);
    Screen shown;
    shown.handle = handle;
    ShowOnScreen(shown, text, std::strlen(text));
    return shown.error;
}

void console::Open() {
    Console& console = state;
    HANDLE standard_output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (IsConsole(standard_output)) console.screen.handle = standard_output;
    console.interactive = console.screen.handle != nullptr || IsConsole(GetStdHandle(STD_INPUT_HANDLE));
}

void console::Write(const char* text) {
    Console& console = state;
    for (const char* rest = console.output.Append(text); *rest != '\0'; rest = console.output.Append(rest)) {
        EmitPending(console);
    }
}

int console::ReadChar() {
    Console& console = state;
    if (WriteError(console) != 0) return kEndOfInput;
    if (console.input.NeedsRead()) console.input.Filled(Read(console, console.input.room(), InputBuffer::kSize));
    return console.input.NextByte();
}

int console::ReadError() { return state.read_error; }

// The console edits and keeps the keys itself throughout.
void console::StopReading() {}

int console::RunCommand(const char* command_line) {
    EmitPending(state);  // what the command shows comes after it
    // The command line is one of the program's own `color` commands: the
    // console's own way to colour its window.
    return std::system(command_line);  // NOLINT(cert-env33-c)
}

int console::Close() {
    EmitPending(state);
    return WriteError(state);
}
