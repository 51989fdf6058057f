// mp_stack_fixture.h -- lays operands on the host arena the way the
// interpreter does, calls a max-plus gateway, and reads the result back,
// so gateway tests see exactly the words the gateways see.
#pragma once

#include "host/libvembra.h"
#include "include/tavolib.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace mptest {

constexpr double kInf = std::numeric_limits<double>::infinity();

struct Mat {
    int type = 257;
    int m = 0, n = 0;
    std::vector<double> re, im; // im empty: real
    bool complex() const { return !im.empty(); }
};

inline Mat mat(int m, int n, std::vector<double> re, int type = 257) {
    return Mat{type, m, n, std::move(re), {}};
}
inline Mat cmat(int m, int n, std::vector<double> re, std::vector<double> im, int type = 257) {
    return Mat{type, m, n, std::move(re), std::move(im)};
}
inline Mat row(std::vector<double> v, int type = 257) {
    int n = int(v.size());
    return mat(1, n, std::move(v), type);
}
inline Mat scalar(double v, int type = 257) { return mat(1, 1, {v}, type); }
inline Mat empty(int type = 257) { return mat(0, 0, {}, type); }
inline Mat identity(double e) { return mat(-1, -1, {e}); }

// Equality that treats NaN as equal to NaN and compares infinities exactly.
inline bool same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

inline ::testing::AssertionResult equal(const Mat &got, const Mat &want) {
    auto show = [](const Mat &x) {
        std::string s = "type " + std::to_string(x.type) + " " + std::to_string(x.m) + "x" +
                        std::to_string(x.n) + " [";
        for (double v : x.re)
            s += " " + std::to_string(v);
        if (x.complex()) {
            s += " ; im";
            for (double v : x.im)
                s += " " + std::to_string(v);
        }
        return s + " ]";
    };
    bool ok = got.type == want.type && got.m == want.m && got.n == want.n &&
              got.re.size() == want.re.size() && got.im.size() == want.im.size();
    for (size_t k = 0; ok && k < got.re.size(); ++k)
        ok = same(got.re[k], want.re[k]);
    for (size_t k = 0; ok && k < got.im.size(); ++k)
        ok = same(got.im[k], want.im[k]);
    if (ok)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << show(got) << ", want " << show(want);
}

// An arena of its own for each test: call variables grow from 1, named
// variables sit just below the end, and `limit` bounds the free space.
class Stack {
public:
    explicit Stack(int doubles = 1 << 16) : arena_(size_t(doubles) + 1, 0.0) {
        saved_data_ = stack_.data;
        saved_size_ = stack_.size;
        stack_.data = arena_.data();
        stack_.size = doubles;
        vstk_.stack_bottom = VEMBRA_MAXVARS - 8;
        named_next_ = vstk_.stack_bottom;
        variable_start(VEMBRA_MAXVARS) = doubles + 1;
        set_limit(doubles / 2);
        vstk_.stack_top = 0;
        variable_start(1) = 1;
        recu_.level = 1;
        std::memset(recu_.code, 0, sizeof recu_.code);
    }
    ~Stack() {
        stack_.data = saved_data_;
        stack_.size = saved_size_;
    }
    Stack(const Stack &) = delete;
    Stack &operator=(const Stack &) = delete;

    // The free space ends at double position `end` (exclusive), where the
    // named area begins; call before pushing references.
    void set_limit(int end) {
        for (int k = vstk_.stack_bottom; k < VEMBRA_MAXVARS; ++k)
            variable_start(k) = end;
    }

    // Pushes a call variable.
    void push(const Mat &x) {
        const int k = ++vstk_.stack_top;
        const int end = write_at(variable_start(k), x);
        variable_start(k + 1) = end;
    }

    // Stores a named variable at the top of the arena and pushes a
    // reference to it; returns its variable number.
    int push_reference(const Mat &x) {
        const int k = named_next_++;
        variable_start(k + 1) = write_at(variable_start(k), x);
        const int slot = ++vstk_.stack_top;
        const int il = iadr(variable_start(slot));
        istk(il) = -1;
        istk(il + 1) = variable_start(k);
        istk(il + 2) = k;
        variable_start(slot + 1) = variable_start(slot) + 2;
        return k;
    }

    Mat named(int k) const { return read_at(variable_start(k)); }

    // Runs a gateway with the given words; returns the error code (0 ok).
    int run(int (*gateway)(void), int code, int rhs, int lhs = 1) {
        com_.error_number = 0;
        com_.call_failed = 0;
        com_.function_number = code;
        com_.rhs_count = rhs;
        com_.lhs_count = lhs;
        com_.function_request = 0;
        iop_.error_word = 0;
        std::memset(cha1_.message_buffer, 0, VEMBRA_MESSAGE_SIZE);
        gateway();
        return com_.call_failed ? com_.error_number : 0;
    }

    int op(int code, int rhs) { return run(impmatops_, code, rhs); }

    // The top variable, after checking that variable_start(stack_top + 1)
    // says exactly where its data end (the arena is left clean).
    Mat top() const {
        const int k = vstk_.stack_top;
        Mat x = read_at(variable_start(k));
        const int il = iadr(variable_start(k));
        const long values = long(x.re.size() + x.im.size());
        EXPECT_EQ(variable_start(k + 1), sadr(il + 4) + values) << "result end misplaced";
        return x;
    }

    std::string message() const { return std::string(cha1_.message_buffer); }

private:
    static int write_at(int l, const Mat &x) {
        const int il = iadr(l);
        istk(il) = x.type;
        istk(il + 1) = x.m;
        istk(il + 2) = x.n;
        istk(il + 3) = x.complex() ? 1 : 0;
        int d = sadr(il + 4);
        for (double v : x.re)
            stk(d++) = v;
        for (double v : x.im)
            stk(d++) = v;
        return d;
    }
    static Mat read_at(int l) {
        const int il = iadr(l);
        Mat x;
        x.type = istk(il);
        x.m = istk(il + 1);
        x.n = istk(il + 2);
        const int c = istk(il + 3);
        const long count = x.m == -1 ? 1 : (x.m == -3 ? 3 : long(x.m) * x.n);
        const int d = sadr(il + 4);
        for (long k = 0; k < count; ++k)
            x.re.push_back(stk(d + k));
        if (c)
            for (long k = 0; k < count; ++k)
                x.im.push_back(stk(d + count + k));
        return x;
    }

    std::vector<double> arena_;
    double *saved_data_ = nullptr;
    int saved_size_ = 0;
    int named_next_ = 0;
};

} // namespace mptest
