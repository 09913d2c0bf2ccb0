// Windows: a console gets the text decoded from code page 936 and written as
// UTF-16, so that it reads right whatever the console's own code page, with
// each full block measured to be two columns wide. Files and pipes get the
// bytes in text mode (CR LF), as the C runtime writes them. `color` runs in
// cmd.exe. No code page is selected.
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "console.h"

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;  // few big writes to files and pipes
constexpr std::size_t kPiece = 4096;            // decoded at a time for the console
constexpr UINT kGbk = 936;
constexpr wchar_t kBlock = L'\x2588';

char pending[kBufferSize];  // output not yet shown
std::size_t pending_size = 0;
char input[kBufferSize];    // input not yet taken
std::size_t input_at = 0, input_size = 0;
bool input_ended = false;

HANDLE screen = INVALID_HANDLE_VALUE;  // standard output, where it is a console
bool interactive = false;              // either end is a console: show the output before each wait
char lead_byte = 0;                    // a character cut in two by the last piece
bool has_lead_byte = false;
enum class BlockWidth { kUnmeasured, kOneColumn, kTwoColumns } block_width = BlockWidth::kUnmeasured;
int read_error = 0, write_error = 0;

bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode) != 0;
}

void WriteToFile(const char* bytes, std::size_t size) {
    while (size > 0 && write_error == 0) {
        errno = 0;
        const int written = _write(1, bytes, static_cast<unsigned>(std::min<std::size_t>(size, kPiece)));
        if (written > 0) {
            bytes += written;
            size -= static_cast<std::size_t>(written);
        } else {
            write_error = errno != 0 ? errno : EIO;
        }
    }
}

void WriteToConsole(const wchar_t* text, std::size_t size) {
    while (size > 0 && write_error == 0) {
        DWORD written = 0;
        if (WriteConsoleW(screen, text, static_cast<DWORD>(size), &written, nullptr) == 0 || written == 0) {
            write_error = EIO;
        }
        text += written;
        size -= written;
    }
}

// The cursor's position as a count of cells from the top of the buffer.
bool CursorCell(long& cell) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(screen, &info) == 0) return false;
    cell = static_cast<long>(info.dwCursorPosition.Y) * info.dwSize.X + info.dwCursorPosition.X;
    return true;
}

// Writes the first full block and sees how far the cursor moves: that
// depends on the console's code page and font. Where it cannot be told,
// the console is trusted to show it two columns wide.
void MeasureBlock() {
    long before = 0, after = 0;
    const bool measured = CursorCell(before);
    WriteToConsole(&kBlock, 1);
    const bool one_column = measured && CursorCell(after) && after - before == 1;
    block_width = one_column ? BlockWidth::kOneColumn : BlockWidth::kTwoColumns;
    if (one_column) WriteToConsole(&kBlock, 1);
}

// Shows GBK text on the console, with each line end as CR LF as the C
// runtime writes it, and each full block two columns wide.
void ShowOnConsole(const char* bytes, std::size_t size) {
    char gbk[1 + kPiece];
    std::size_t gbk_size = 0;
    if (has_lead_byte) gbk[gbk_size++] = lead_byte;
    std::memcpy(gbk + gbk_size, bytes, size);
    gbk_size += size;
    std::size_t whole = 0;  // the bytes up to a character cut off at the end
    while (whole < gbk_size && !(IsDBCSLeadByteEx(kGbk, static_cast<BYTE>(gbk[whole])) && whole + 1 == gbk_size)) {
        whole += IsDBCSLeadByteEx(kGbk, static_cast<BYTE>(gbk[whole])) ? 2 : 1;
    }
    has_lead_byte = whole < gbk_size;
    lead_byte = has_lead_byte ? gbk[whole] : 0;

    wchar_t decoded[1 + kPiece];
    const int decoded_size = whole == 0 ? 0 : MultiByteToWideChar(kGbk, 0, gbk, static_cast<int>(whole), decoded, 1 + kPiece);
    wchar_t text[2 * (1 + kPiece)];
    std::size_t text_size = 0;
    for (int at = 0; at < decoded_size; ++at) {
        const wchar_t character = decoded[at];
        if (character == kBlock && block_width == BlockWidth::kUnmeasured) {
            WriteToConsole(text, text_size);
            text_size = 0;
            MeasureBlock();
            continue;
        }
        if (character == L'\n') text[text_size++] = L'\r';
        if (character == kBlock && block_width == BlockWidth::kOneColumn) text[text_size++] = kBlock;
        text[text_size++] = character;
    }
    WriteToConsole(text, text_size);
}

void ShowPending() {
    for (std::size_t done = 0; done < pending_size; done += kPiece) {
        const std::size_t piece = std::min(pending_size - done, kPiece);
        if (screen != INVALID_HANDLE_VALUE) {
            ShowOnConsole(pending + done, piece);
        } else {
            WriteToFile(pending + done, piece);
        }
    }
    pending_size = 0;
}

}  // namespace

void console::Open() {
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (IsConsole(output)) screen = output;
    interactive = screen != INVALID_HANDLE_VALUE || IsConsole(GetStdHandle(STD_INPUT_HANDLE));
}

void console::Write(const char* text) {
    for (std::size_t size = std::strlen(text); size > 0;) {
        if (pending_size == kBufferSize) ShowPending();
        const std::size_t piece = std::min(size, kBufferSize - pending_size);
        std::memcpy(pending + pending_size, text, piece);
        pending_size += piece;
        text += piece;
        size -= piece;
    }
}

// Text mode: CR LF is read as one line end, and Ctrl-Z ends the input.
int console::ReadChar() {
    if (input_at == input_size && !input_ended) {
        if (interactive) ShowPending();
        errno = 0;
        const int size = _read(0, input, static_cast<unsigned>(kBufferSize));
        if (size < 0) read_error = errno != 0 ? errno : EIO;
        input_ended = size <= 0;
        input_at = 0;
        input_size = size > 0 ? static_cast<std::size_t>(size) : 0;
    }
    return input_at < input_size ? static_cast<unsigned char>(input[input_at++]) : kEndOfInput;
}

int console::ReadError() { return read_error; }

int console::RunCommand(const char* command_line) {
    ShowPending();  // what the command shows comes after it
    return std::system(command_line);
}

int console::Close() {
    ShowPending();
    return write_error;
}
