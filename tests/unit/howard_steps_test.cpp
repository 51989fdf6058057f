// Howard and Semi_Howard against a plain rendering of their steps: arrays
// for the policy and its inverse lists, and a recursive propagation.  The
// library keeps the working data in per-node records and walks without a
// stack; the bias and the policy depend on every tie-break and on the
// visiting order, so both must come out bit for bit as the plain steps
// give them, not only as certificates that any eigenvector would pass.
#include "howard_fixtures.h"
#include "tavolib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using howardfix::Graph;
using howardfix::Result;

class PlainSteps {
public:
    PlainSteps(const Graph &g, bool semi) : g_(g), semi_(semi), n_(g.nnodes), m_(g.narcs()) {}

    Result run()
    {
        Result r;
        const auto nn = static_cast<std::size_t>(n_);
        chi_.assign(nn, 0);
        v_ = c_ = t_ = v_old_ = chi_;
        pi_.assign(nn, 0);
        first_ = last_ = next_ = visited_ = color_ = pi_;

        // Tolerance.
        double max = g_.A[0], min = g_.A[0];
        for (int k = 1; k < m_; ++k) {
            max = std::max(max, g_.A[k]);
            min = std::min(min, g_.A[k]);
        }
        eps_ = (max - min + 1) * 1e-9;

        // Initial policy: the best value so far, the later arc on ties.
        for (int i = 0; i < n_; ++i)
            v_old_[i] = -INFINITY;
        for (int k = 0; k < m_; ++k) {
            const int i = tail(k);
            const double value = semi_ && g_.tau[k] > 0 ? g_.A[k] / g_.tau[k] : g_.A[k];
            if (value >= v_old_[i]) {
                pi_[i] = head(k);
                c_[i] = g_.A[k];
                t_[i] = semi_ ? g_.tau[k] : 1;
                v_old_[i] = value;
            }
        }
        inverse();

        // Iteration.
        r.iterations = 0;
        bool changed;
        do {
            if (!value()) {
                r.code = HOWARD_NONPOSITIVE_CIRCUIT;
                return r;
            }
            changed = improve();
            inverse();
            ++r.iterations;
        } while (changed && r.iterations < HOWARD_MAX_ITERATIONS);
        r.code = r.iterations == HOWARD_MAX_ITERATIONS ? HOWARD_ITERATION_LIMIT : HOWARD_OK;
        r.chi = chi_;
        r.v = v_;
        r.pi = pi_;
        r.components = components_;
        return r;
    }

private:
    int tail(int k) const { return g_.ij[2 * k]; }
    int head(int k) const { return g_.ij[2 * k + 1]; }

    // Predecessor lists in increasing node order.
    void inverse()
    {
        for (int j = 0; j < n_; ++j)
            first_[j] = last_[j] = -1;
        for (int i = 0; i < n_; ++i) {
            const int j = pi_[i];
            next_[i] = -1;
            if (first_[j] == -1)
                first_[j] = i;
            else
                next_[last_[j]] = i;
            last_[j] = i;
        }
    }

    void propagate(int x, int k)
    {
        for (int a = first_[x]; a != -1; a = next_[a]) {
            if (visited_[a])
                break;
            visited_[a] = 1;
            v_[a] = semi_ ? c_[a] - lambda_ * t_[a] + v_[x] : c_[a] - lambda_ + v_[x];
            color_[a] = k;
            chi_[a] = lambda_;
            propagate(a, k);
        }
    }

    bool visit(int s, int k)
    {
        color_[s] = k;
        int r = s;
        while (color_[pi_[r]] == 0) {
            r = pi_[r];
            color_[r] = k;
        }
        double weight = c_[r], duration = t_[r];
        int count = 1;
        for (int x = pi_[r]; x != r; x = pi_[x]) {
            weight += c_[x];
            duration += t_[x];
            ++count;
        }
        if (semi_ && !(duration > 0))
            return false;
        lambda_ = semi_ ? weight / duration : weight / count;
        v_[r] = v_old_[r];
        chi_[r] = lambda_;
        propagate(r, k);
        return true;
    }

    bool value()
    {
        std::fill(visited_.begin(), visited_.end(), 0);
        std::fill(color_.begin(), color_.end(), 0);
        int s = 0, k = 1;
        do {
            if (!visit(s, k))
                return false;
            components_ = k;
            while (s < n_ && color_[s] != 0)
                ++s;
            ++k;
        } while (s < n_);
        return true;
    }

    // Improvement and update together: returns the changed flag.
    bool improve()
    {
        std::vector<double> chi_old = chi_, new_c = c_, new_t = t_;
        std::vector<int> new_pi = pi_;
        v_old_ = v_;
        bool changed = false;
        if (components_ > 1)
            for (int k = 0; k < m_; ++k) {
                const int i = tail(k), j = head(k);
                if (chi_[j] > chi_old[i]) {
                    changed = true;
                    new_pi[i] = j;
                    chi_old[i] = chi_[j];
                    new_c[i] = g_.A[k];
                    new_t[i] = semi_ ? g_.tau[k] : 1;
                }
            }
        if (!changed)
            for (int k = 0; k < m_; ++k) {
                const int i = tail(k), j = head(k);
                if (components_ != 1 && !(chi_[j] == chi_old[i]))
                    continue;
                const double a = semi_ ? g_.A[k] + v_[j] - chi_[j] * g_.tau[k]
                                       : g_.A[k] + v_[j] - chi_[i];
                if (v_old_[i] + eps_ < a) {
                    changed = true;
                    v_old_[i] = a;
                    new_pi[i] = j;
                    new_c[i] = g_.A[k];
                    new_t[i] = semi_ ? g_.tau[k] : 1;
                }
            }
        pi_ = new_pi;
        c_ = new_c;
        t_ = new_t;
        v_old_ = v_;
        return changed;
    }

    const Graph &g_;
    const bool semi_;
    const int n_, m_;
    double eps_ = 0, lambda_ = 0;
    int components_ = 0;
    std::vector<double> chi_, v_, c_, t_, v_old_;
    std::vector<int> pi_, first_, last_, next_, visited_, color_;
};

bool same_bits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The arcs in a random order, durations with them.
void shuffle_arcs(std::mt19937 &gen, Graph &g)
{
    for (int k = g.narcs() - 1; k > 0; --k) {
        const int q = std::uniform_int_distribution<int>(0, k)(gen);
        std::swap(g.ij[2 * k], g.ij[2 * q]);
        std::swap(g.ij[2 * k + 1], g.ij[2 * q + 1]);
        std::swap(g.A[k], g.A[q]);
        if (!g.tau.empty())
            std::swap(g.tau[k], g.tau[q]);
    }
}

// Runs the library and the plain steps on g and expects the same code and,
// when it is HOWARD_OK, the same results bit for bit; returns the plain
// steps' result.
Result expect_as_plain_steps(const Graph &g, bool semi)
{
    const Result want = PlainSteps(g, semi).run();
    const Result got = semi ? howardfix::run_semi(g) : howardfix::run_howard(g);
    EXPECT_EQ(got.code, want.code);
    if (got.code != want.code || want.code != HOWARD_OK)
        return want;
    EXPECT_EQ(got.pi, want.pi);
    EXPECT_EQ(got.components, want.components);
    EXPECT_EQ(got.iterations, want.iterations);
    for (int x = 0; x < g.nnodes; ++x) {
        EXPECT_TRUE(same_bits(got.chi[x], want.chi[x])) << "chi " << x;
        EXPECT_TRUE(same_bits(got.v[x], want.v[x])) << "v " << x;
    }
    return want;
}

// Small integer weights (many ties), a few halves, and for Semi_Howard
// durations of 0 to 3, so that circuits of duration 0 occur as well; every
// node has an arc, the first n arcs shuffled among the others.
Graph random_graph(std::mt19937 &gen, int n, int extra, bool semi)
{
    Graph g{n, {}, {}, {}};
    std::uniform_int_distribution<int> node(0, n - 1), weight(-4, 4), quarter(0, 3),
        duration(0, 3);
    const int m = n + extra;
    for (int k = 0; k < m; ++k) {
        g.ij.push_back(k < n ? k : node(gen));
        g.ij.push_back(node(gen));
        g.A.push_back(weight(gen) + (quarter(gen) == 0 ? 0.5 : 0.0));
        if (semi)
            g.tau.push_back(duration(gen));
    }
    shuffle_arcs(gen, g);
    return g;
}

TEST(HowardSteps, BiasPolicyAndCountsAsThePlainStepsGiveThem)
{
    std::mt19937 gen(11);
    int nonpositive = 0, several_iterations = 0;
    for (int trial = 0; trial < 4000; ++trial) {
        const bool semi = trial % 2 == 1;
        const int n = 1 + trial % 12;
        const Graph g = random_graph(gen, n, (trial / 2) % (2 * n + 1), semi);
        SCOPED_TRACE("trial " + std::to_string(trial) + (semi ? " (Semi_Howard)" : ""));
        const Result want = expect_as_plain_steps(g, semi);
        nonpositive += want.code != HOWARD_OK;
        several_iterations += want.code == HOWARD_OK && want.iterations > 1;
    }
    // The sample reaches the paths that matter.
    EXPECT_GT(nonpositive, 100);
    EXPECT_GT(several_iterations, 500);
}

// Like the library's generator above 32768 nodes: heads only at every
// spread-th node from `offset` on, so most nodes are entered by no arc and
// are leaves of every policy, some of them the lowest node of a component
// (they start its visit), node 0 too when offset is 1.  d arcs per node,
// listed by tail or shuffled.
Graph sparse_heads_graph(std::mt19937 &gen, int n, int spread, int offset, int d, bool shuffled,
                         bool semi)
{
    Graph g{n, {}, {}, {}};
    const int nheads = (n - offset + spread - 1) / spread;
    std::uniform_int_distribution<int> head(0, nheads - 1), weight(-3, 3), duration(0, 3);
    for (int x = 0; x < n; ++x)
        for (int a = 0; a < d; ++a) {
            g.ij.push_back(x);
            g.ij.push_back(offset + spread * head(gen));
            g.A.push_back(weight(gen));
            if (semi)
                g.tau.push_back(duration(gen));
        }
    if (shuffled)
        shuffle_arcs(gen, g);
    return g;
}

TEST(HowardSteps, NodesThatNoArcEntersAsThePlainStepsGiveThem)
{
    std::mt19937 gen(1225);
    int several_components = 0, unentered_first = 0;
    for (int trial = 0; trial < 1500; ++trial) {
        const bool semi = trial % 5 == 4;
        const int n = 2 + trial % 61;
        const int spread = 2 + trial % 7;
        const int d = 1 + trial % 3;
        const int offset = trial % 3 == 0 ? 0 : 1;
        const Graph g = sparse_heads_graph(gen, n, spread, offset, d, trial % 2 == 1, semi);
        SCOPED_TRACE("trial " + std::to_string(trial) + (semi ? " (Semi_Howard)" : ""));
        const Result want = expect_as_plain_steps(g, semi);
        const bool several = want.code == HOWARD_OK && want.components > 1;
        several_components += several;
        unentered_first += several && offset == 1;
    }
    EXPECT_GT(several_components, 200);
    EXPECT_GT(unentered_first, 100);
}

} // namespace
