// Waiting for a condition, not for a time.
#ifndef CHESSBOARD_TESTS_AWAIT_H
#define CHESSBOARD_TESTS_AWAIT_H

#include <chrono>
#include <thread>

// Looks `step` apart (a tenth of a second unless given) until `condition`
// holds or `patience` has run out; whether it holds.
template <typename Condition>
bool Await(std::chrono::milliseconds patience,
           Condition condition,
           std::chrono::milliseconds step = std::chrono::milliseconds(100)) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(step);
    }
    return true;
}

#endif
