// Shared by the unit tests that check printed text: what a piece of code
// writes on standard output.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

namespace capture {

// The text `body` writes on stdout.  stdout is flushed on both sides, so
// that nothing printed earlier is counted and nothing `body` printed is
// still in the buffer when the capture ends.
inline std::string printed(const std::function<void()> &body)
{
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    body();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

} // namespace capture
