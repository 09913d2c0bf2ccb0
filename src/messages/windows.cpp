// Windows: the program's messages from its string table, which holds them
// in English and each translated language (cmake/string-table.cmake);
// Windows picks the user's interface language. They are handed on in GBK,
// as the rest of the program's text, and console::Print shows them.
#include <windows.h>

#include <cstring>

#include "console/console.h"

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

}  // namespace

const char* console::Translate(const char* english) {
    for (int index = 0; index < kCount; ++index) {
        if (std::strcmp(kEnglish[index], english) == 0) return Load(index);
    }
    return english;
}
