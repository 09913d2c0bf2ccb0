// Each test that skips itself notes its name and its reason in a file of
// the build tree, one line each, which ctest prints after its run
// (skip_reasons.sh): ctest alone shows only "(Skipped)".
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace {

class SkipNotes : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo& test) override {
        const testing::TestResult& result = *test.result();
        if (!result.Skipped()) return;
        std::string reason;
        for (int i = 0; i < result.total_part_count(); ++i) {
            if (result.GetTestPartResult(i).skipped()) reason += result.GetTestPartResult(i).message();
        }
        for (char& c : reason) {
            if (c == '\n') c = ' ';
        }
        const std::string line = std::string(test.test_suite_name()) + "." + test.name() + ": " +
                                 (reason.empty() ? "(no reason given)" : reason) + "\n";
        // One write of one line, appended: tests that run at once do not mix their lines.
        const int notes = open(CHESSBOARD_SKIP_NOTES, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (notes < 0) return;
        const bool noted = write(notes, line.data(), line.size()) == static_cast<ssize_t>(line.size());
        (void)noted;  // a note lost costs only the note
        close(notes);
    }
};

const bool kNoting = (testing::UnitTest::GetInstance()->listeners().Append(new SkipNotes), true);

}  // namespace
