// Windows: the program's messages from its string table, which holds them
// in English and each translated language (cmake/string-table.cmake);
// Windows picks the user's interface language. They are handed on in GBK,
// as the rest of the program's text, and shown in a console as UTF-16.
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "console.h"

namespace {

const UINT kGbk = 936;

// The English texts, numbered from 1 in the string table.
const char* const kEnglish[] = {
#include "messages-win32.inc"
};
constexpr int kCount = sizeof kEnglish / sizeof kEnglish[0];

// Each text as the string table gives it, in GBK, once loaded.
char translated[kCount][4096];

const char* Load(int index) {
    if (translated[index][0] != '\0') return translated[index];
    wchar_t wide[2048];
    const int size = LoadStringW(GetModuleHandleW(nullptr), static_cast<UINT>(index + 1), wide, 2048);
    if (size <= 0) return kEnglish[index];
    const int gbk_size = WideCharToMultiByte(
        kGbk, 0, wide, size, translated[index], static_cast<int>(sizeof translated[index]) - 1, nullptr, nullptr);
    translated[index][gbk_size > 0 ? gbk_size : 0] = '\0';
    return gbk_size > 0 ? translated[index] : kEnglish[index];
}

// Shows GBK text in a console as it reads there, each line end as CR LF,
// in one write.
int ShowInConsole(HANDLE console, const char* text) {
    wchar_t wide[4096];
    const int size = MultiByteToWideChar(kGbk, 0, text, -1, wide, 4096);
    wchar_t shown[2 * 4096];  // each character, and a CR before each line end
    DWORD length = 0;
    for (int at = 0; at + 1 < size; ++at) {
        if (wide[at] == L'\n') shown[length++] = L'\r';
        shown[length++] = wide[at];
    }
    DWORD written = 0;
    if (length > 0 && (WriteConsoleW(console, shown, length, &written, nullptr) == 0 || written != length)) return EIO;
    return 0;
}

}  // namespace

const char* console::Translate(const char* english) {
    for (int index = 0; index < kCount; ++index) {
        if (std::strcmp(kEnglish[index], english) == 0) return Load(index);
    }
    return english;
}

int console::Print(const char* text, bool error) {
    HANDLE handle = GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode) != 0) return ShowInConsole(handle, text);
    FILE* const stream = error ? stderr : stdout;
    errno = 0;
    (void)std::fputs(text, stream);  // ferror tells below
    if (std::fflush(stream) == 0 && std::ferror(stream) == 0) return 0;
    return errno != 0 ? errno : EIO;
}
