// Replays a corpus through a fuzz target, for builds without libFuzzer:
// every file of the folders given, in turn. A target aborts where what it
// checks fails, and turns down (-1) an input that it cannot check, which
// has no place in a corpus.
#include <dirent.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
    int replayed = 0;
    for (int i = 1; i < argc; ++i) {
        DIR* folder = opendir(argv[i]);
        if (folder == nullptr) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 1;
        }
        for (dirent* entry; (entry = readdir(folder)) != nullptr;) {
            if (entry->d_name[0] == '.') continue;
            std::ifstream file(std::string(argv[i]) + "/" + entry->d_name, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            if (LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()) != 0) {
                std::fprintf(stderr, "%s/%s: turned down, so nothing was checked\n", argv[i], entry->d_name);
                return 1;
            }
            ++replayed;
        }
        closedir(folder);
    }
    std::printf("%d inputs replayed\n", replayed);
    return replayed > 0 ? 0 : 1;
}
