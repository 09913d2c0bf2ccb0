// Cases of a parameterised test go by their row's `name`: a failure names
// the row it failed for in the test's name. Beside each row's type, a
// PrintTo prints that name too, where GoogleTest would print the row's
// bytes.
#ifndef CHESSBOARD_TESTS_NAMED_H
#define CHESSBOARD_TESTS_NAMED_H

#include <gtest/gtest.h>

#include <string>

struct ByName {
    template <typename Row>
    std::string operator()(const testing::TestParamInfo<Row>& info) const {
        return info.param.name;
    }
};

#endif
