// mpmore_cases.h -- the table runner of the operator-gateway tests: each
// case is one call and either its error code or its one result (and, when
// given, the host's message).
#pragma once

#include "mpmore_harness.h"

#include <gtest/gtest.h>

#include <vector>

namespace mpt {

struct MatopCase {
    const char *what;
    int code;
    std::vector<Value> operands;
    int error;
    Value expected;
    const char *message = nullptr;
};

inline void run_matop_cases(const std::vector<MatopCase> &cases) {
    for (const MatopCase &c : cases) {
        SCOPED_TRACE(c.what);
        Outcome r = matop(c.code, c.operands);
        EXPECT_EQ(r.error, c.error);
        if (c.message) {
            EXPECT_STREQ(cha1_.message_buffer, c.message);
        }
        if (c.error == 0) {
            ASSERT_EQ(r.results.size(), 1u);
            EXPECT_TRUE(same_value(r.value(), c.expected)) << show(r.value());
        }
    }
}

} // namespace mpt
