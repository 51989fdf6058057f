// eval_stmt.cpp -- running programs and statements, scopes and error sites.
#include "interp.h"

#include "critical_service.h"
#include "display.h"
#include "errors.h"
#include "idle.h"
#include "parser.h"
#include "savefile.h"
#include "sparse_plain.h"
#include "ops.h"
#include "values.h"
#include "vembra/core/arena.h"
#include "host/libvembra.h"

#include <algorithm>

#include <csignal>
#include <cmath>
#include <cstdio>
#include <new>
#include <optional>
#include <pthread.h>
#include <sys/resource.h>

namespace vembra::lang {

namespace {

// How much of the running thread's stack the evaluator may use before deep
// recursion becomes error 26 instead of a crash: half of it, at most 128 MB.
std::size_t stack_budget() {
    std::size_t size = 0;
    pthread_attr_t attr;
    // The size comes from the running thread itself, which need not match the process limit. Any
    // failure leaves size at 0 and selects the fallback below.
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        void *addr = nullptr;
        if (pthread_attr_getstack(&attr, &addr, &size) != 0) size = 0;
        pthread_attr_destroy(&attr);
    }
    if (size == 0) {
        rlimit rl{};
        size = 8u << 20;
        if (getrlimit(RLIMIT_STACK, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY && rl.rlim_cur > 0)
            size = std::size_t(rl.rlim_cur);
    }
    if (size > (256u << 20)) size = 256u << 20;
    return size / 2;
}

} // namespace

Interpreter::Interpreter() {
    scopes_.emplace_back();
    keep_large_blocks_in_heap(); // before the first large matrix, plain or max-plus
    install_critical_service(); // the graph window's "Critical" reaches tavolib through it
    stack_base_ = static_cast<const char *>(__builtin_frame_address(0)); // refined by run_source
}

// Compares the distance from the current frame to stack_base_ with a budget worked out once per
// thread. It must run before the evaluator goes deeper, because a real stack overflow could not be
// caught as an error.
void Interpreter::guard_stack() {
    static thread_local const std::size_t budget = stack_budget();
    const char *p = static_cast<const char *>(__builtin_frame_address(0));
    std::size_t used = std::size_t(p < stack_base_ ? stack_base_ - p : p - stack_base_);
    if (used > budget)
        throw VemError(kErrRecursion, "recursion too deep: the evaluator's stack is exhausted");
}

// The flag lives in the host library, where plug-ins read it too.
void request_interrupt() { vembra_request_interrupt(); }
void clear_interrupt() { vembra_take_interrupt(); }

// Called once per statement and once more per loop pass, so even a loop with an empty body can be
// interrupted.
void Interpreter::count_step() {
    if (vembra_take_interrupt())
        throw VemError(kErrUser, "interrupted");
    // Steps are counted only while a limit is set. With a limit of 3, the third step passes and
    // the fourth throws.
    if (step_limit_ > 0 && ++steps_ > step_limit_)
        throw VemError(kErrRecursion, "statement limit of " + std::to_string(step_limit_) + " reached");
}

// " (at f.vem:12)", " (at line 3)"; inside a function also its name:
// " (at f.vem:12 in twice)", " (in twice, at line 2 of the prompt)".
std::string Interpreter::error_site() const {
    // A top-level source that fails to parse has run no statement, so its error gets no site.
    if (!site_set_ || site_line_ <= 0) return "";
    const std::string line = std::to_string(site_line_);
    if (site_function_.empty())
        return " (at " + (site_file_.empty() ? "line " : site_file_ + ":") + line + ")";
    if (site_file_.empty()) return " (in " + site_function_ + ", at line " + line + " of the prompt)";
    return " (at " + site_file_ + ":" + line + " in " + site_function_ + ")";
}

// While an error unwinds, each enclosing exec_stmt calls this, innermost first. Keeping only the
// first call makes the message name the statement that failed, not the loop or call around it.
void Interpreter::record_site(const Stmt &s) {
    if (site_set_) return;
    site_set_ = true;
    site_file_ = current_file_;
    site_function_ = current_function_;
    site_line_ = s.line;
}

const Value *Interpreter::find_variable(const std::string &name) const {
    auto it = scope().find(name);
    return it == scope().end() ? nullptr : &it->second;
}

void Interpreter::set_variable(const std::string &name, Value v) { scope()[name] = std::move(v); }

bool Interpreter::remove_variable(const std::string &name) { return scope().erase(name) > 0; }

std::vector<std::string> Interpreter::variable_names() const {
    std::vector<std::string> names;
    for (auto &kv : scope()) names.push_back(kv.first);
    std::sort(names.begin(), names.end());
    return names;
}

void Interpreter::hoist_functions(const Block &b, const std::string &file) {
    // Functions of a file are known before its first statement runs, so a
    // script may call a function defined further down.
    for (auto &s : b)
        if (s->kind == StmtKind::Function) {
            s->def->file = file;
            // Only statements directly in b are seen; a function inside an if or a loop becomes
            // known when its statement runs. For a name defined twice the last definition wins
            // here, until the first one's statement runs.
            functions_[s->def->name] = s->def;
        }
}

void Interpreter::run_source(const std::string &source, const std::string &file) {
    // Only the outermost run sets the base. A nested run would move it deeper and hide the stack
    // already in use.
    if (call_depth_ == 0 && scopes_.size() == 1)
        stack_base_ = static_cast<const char *>(__builtin_frame_address(0));
    // The parsed program must outlive this call: function bodies are kept.
    auto prog = std::make_shared<Program>(parse_program(source, file));
    // Restored by a destructor, so also on a throw. By then the failing statement has recorded its
    // site, while current_file_ still named this source.
    std::string saved = current_file_;
    current_file_ = file;
    struct Restore {
        std::string &ref;
        std::string value;
        ~Restore() { ref = value; }
    } restore{current_file_, saved};
    hoist_functions(prog->body, file);
    Flow f = exec_block(prog->body);
    (void)f; // return at the top level simply ends the program
}

Interpreter::NestedCall::NestedCall(int &depth) : depth_(depth) {
    if (++depth_ > kMaxCallDepth) {
        // A constructor that throws never gets its destructor run, so the increment is undone
        // here.
        --depth_;
        throw VemError(kErrRecursion, "recursion too deep: more than 200 nested calls");
    }
}

void Interpreter::run_in_scope(const std::string &source, const std::string &file) {
    // Raising call_depth_ first makes run_source treat this as a nested run and keep stack_base_.
    // A file that runs itself ends in a recursion error.
    const NestedCall depth(call_depth_);
    guard_stack();
    run_source(source, file);
}

void Interpreter::run_file(const std::string &path) {
    run_in_scope(read_whole_file(path, VEMBRA_SCRIPT_READ_LIMIT), path);
}

// Runs a source from the top level and prints a VemError or an allocation failure instead of
// passing it on. Variables in the base scope survive between calls; inner scopes, call depth and
// step count do not.
bool Interpreter::run_protected(const std::string &source, const std::string &file) {
    site_set_ = false;
    steps_ = 0;
    try {
        call_depth_ = 0;
        scopes_.resize(1);
        dollar_.clear();
        current_function_.clear();
        run_source(source, file);
        return true;
    } catch (const VemError &e) {
        std::fflush(stdout);
        std::fprintf(stderr, "error %d: %s%s\n", e.code, e.message.c_str(), error_site().c_str());
        last_error_message = e.message;
        last_error_code = e.code;
    } catch (const std::bad_alloc &) {
        std::fflush(stdout);
        std::fprintf(stderr, "error %d: out of memory%s\n", int(kErrNoRoom), error_site().c_str());
    }
    std::fflush(stderr);
    // Whatever failed, the next statement starts from the top level.
    scopes_.resize(1);
    call_depth_ = 0;
    dollar_.clear();
    return false;
}

// Stops at the first statement that asks for a jump and hands the request up. Loops use up Break
// and Continue, while Return passes through them.
Interpreter::Flow Interpreter::exec_block(const Block &b) {
    for (auto &s : b) {
        Flow f = exec_stmt(*s);
        if (f != Flow::Normal) return f;
    }
    return Flow::Normal;
}

Interpreter::Flow Interpreter::exec_stmt(const Stmt &s) {
    try {
        // These checks stand inside the try, so an interrupt or an exhausted stack is also given
        // this statement's site.
        guard_stack();
        count_step();
        Flow f = exec_stmt_body(s);
        // Skipped when the statement threw. An error from a handler is reported at the statement
        // that has just finished.
        run_idle_handlers();
        return f;
    } catch (VemError &) {
        record_site(s);
        throw;
    } catch (const std::bad_alloc &) {
        record_site(s);
        throw VemError(kErrNoRoom, "out of memory");
    } catch (const std::length_error &) {
        record_site(s);
        throw VemError(kErrNoRoom, "value too large");
    }
}

Interpreter::Flow Interpreter::exec_stmt_body(const Stmt &s) {
    switch (s.kind) {
    case StmtKind::Expression: exec_expression_stmt(s); return Flow::Normal;
    case StmtKind::Assign: exec_assign(s); return Flow::Normal;
    case StmtKind::If:
        for (size_t k = 0; k < s.conds.size(); ++k)
            if (is_true(eval(*s.conds[k]))) return exec_block(s.blocks[k]);
        // One block more than there are conditions is the else part: with 2 conditions and 3
        // blocks, blocks[2] runs when both are false.
        if (s.blocks.size() > s.conds.size()) return exec_block(s.blocks.back());
        return Flow::Normal;
    case StmtKind::While:
        while (is_true(eval(*s.conds[0]))) {
            count_step();
            Flow f = exec_block(s.blocks[0]);
            // Continue needs no case, since exec_block has already cut the pass short and the loop
            // returns to its condition.
            if (f == Flow::Break) break;
            if (f == Flow::Return) return f;
        }
        return Flow::Normal;
    case StmtKind::For: return exec_for(s);
    case StmtKind::Try: {
        // The error may come from deep inside nested calls, so these sizes are noted to cut the
        // stacks back before the second block runs.
        size_t saved_scopes = scopes_.size();
        int saved_depth = call_depth_;
        size_t saved_dollar = dollar_.size();
        std::string saved_file = current_file_;
        try {
            return exec_block(s.blocks[0]);
        } catch (const VemError &e) {
            last_error_message = e.message;
            last_error_code = e.code;
        } catch (const std::bad_alloc &) {
            last_error_message = "out of memory";
            last_error_code = kErrNoRoom;
        }
        // Without this, a later error would be reported at the site of the one just caught.
        site_set_ = false;
        scopes_.resize(saved_scopes);
        call_depth_ = saved_depth;
        dollar_.resize(saved_dollar);
        current_file_ = saved_file;
        // This runs outside the try above, so an error in the handler block goes to the next
        // enclosing one.
        return exec_block(s.blocks[1]);
    }
    case StmtKind::Function:
        s.def->file = current_file_;
        functions_[s.def->name] = s.def;
        return Flow::Normal;
    case StmtKind::Break: return Flow::Break;
    case StmtKind::Continue: return Flow::Continue;
    case StmtKind::Return: return Flow::Return;
    }
    return Flow::Normal;
}

Interpreter::Flow Interpreter::exec_for(const Stmt &s) {
    // Returns 0 to go on, 1 for break and 2 for return. The variable is assigned afresh on each
    // pass, so changing it in the body does not alter the number of passes.
    auto body = [&](Value v) -> int {
        count_step();
        scope()[s.var] = std::move(v);
        Flow f = exec_block(s.blocks[0]);
        if (f == Flow::Break) return 1;
        if (f == Flow::Return) return 2;
        return 0;
    };
    auto finish = [](int r) { return r == 2 ? Flow::Return : Flow::Normal; };
    Value range;
    if (s.expr->kind == ExprKind::Range) {
        // A range is walked without building it, however long it is.
        range = eval_range(*s.expr, true);
        // A row count of -3 marks a range left unexpanded, with start, step and end in re. Other
        // results are walked by columns below.
        if (range.rows == -3 && range.re.size() >= 3) {
            double start = range.re[0], step = range.re[1], end = range.re[2];
            std::int64_t n = range_count(start, step, end);
            for (std::int64_t k = 0; k < n; ++k) {
                // Computed from start each time, so rounding errors do not pile up as they would
                // by repeated adding. The first value is start itself, because 0 * step is NaN for
                // an infinite step.
                const double x = k == 0 ? start : start + double(k) * step;
                Value v = range.is_maxplus() ? maxplus_matrix(1, 1, x) : real_scalar(x);
                if (int r = body(std::move(v))) return finish(r);
            }
            return Flow::Normal;
        }
    } else {
        range = eval(*s.expr);
    }
    if (range.kind == Kind::List || range.kind == Kind::TList) {
        std::vector<Value> items = range.items;
        for (auto &it : items)
            if (int r = body(it)) return finish(r);
        return Flow::Normal;
    }
    // A sparse range gives the columns of its full form.
    if (range.type == 261) range = call_sparse_function(3, {range}, 1).at(0);
    else if (is_plain_sparse(range)) range = full_of(range);
    if (range.rows <= 0 || range.cols <= 0) return Flow::Normal;
    for (int j = 0; j < range.cols; ++j) {
        // The loop variable is column j, of the range's own kind and type.
        Value col = range;
        // Elements are stored column by column: in a 2x3 range, j = 2 starts at offset 4 and takes
        // elements 4 and 5. The product is formed in 64 bits to avoid overflowing int.
        std::int64_t r0 = std::int64_t(j) * range.rows;
        col.cols = 1;
        switch (range.kind) {
        case Kind::Bool: col.bools.assign(range.bools.begin() + r0, range.bools.begin() + r0 + range.rows); break;
        case Kind::String: col.strs.assign(range.strs.begin() + r0, range.strs.begin() + r0 + range.rows); break;
        default:
            col.re.assign(range.re.begin() + r0, range.re.begin() + r0 + range.rows);
            if (range.complex) col.im.assign(range.im.begin() + r0, range.im.begin() + r0 + range.rows);
        }
        if (int r = body(std::move(col))) return finish(r);
    }
    return Flow::Normal;
}

void Interpreter::exec_expression_stmt(const Stmt &s) {
    const Expr &e = *s.expr;
    if (e.kind == ExprKind::Ident) {
        // A variable hides a function of the same name here, and showing it leaves ans unchanged.
        if (const Value *v = find_variable(e.text)) {
            if (!s.quiet) display_named(e.text, *v);
            return;
        }
    }
    std::vector<Value> out;
    // Zero outputs are asked for, so a call that yields nothing is accepted. If several values
    // come back, only the first becomes ans.
    if (e.kind == ExprKind::Call || e.kind == ExprKind::Ident)
        out = eval_multi(e, 0);
    else
        out.push_back(eval(e));
    if (out.empty()) return;
    // Shown before it is kept, so a display that fails leaves ans as it was.
    if (!s.quiet) display_named("ans", out[0]);
    scope()["ans"] = std::move(out[0]);
}

namespace {

const std::string &target_name(const Expr &target) {
    // Follows first children down to the identifier, so the target A(2) gives A.
    const Expr *x = &target;
    while (x->kind != ExprKind::Ident) x = x->kids[0].get();
    return x->text;
}

} // namespace

void Interpreter::exec_assign(const Stmt &s) {
    // A display that fails (a max-plus value the arena cannot show) fails
    // the whole statement: the targets get back what they held before.
    std::vector<std::pair<std::string, std::optional<Value>>> before;
    // A quiet statement displays nothing and so skips these copies. An empty optional marks a name
    // that did not exist and must be erased again.
    if (!s.quiet)
        for (auto &t : s.targets) {
            auto it = scope().find(target_name(*t));
            before.emplace_back(target_name(*t), it == scope().end() ? std::nullopt : std::optional(it->second));
        }
    if (s.targets.size() == 1) {
        assign_to(*s.targets[0], eval(*s.expr));
    } else {
        int n = int(s.targets.size());
        std::vector<Value> out = eval_multi(*s.expr, n);
        // Checked before the first write, so a shortfall leaves the targets untouched. Surplus
        // outputs are dropped.
        if (int(out.size()) < n)
            throw VemError(kErrOutputCount, "wrong number of output arguments: " + std::to_string(n) +
                                                " asked, " + std::to_string(out.size()) + " given");
        for (int k = 0; k < n; ++k) assign_to(*s.targets[size_t(k)], std::move(out[size_t(k)]));
    }
    if (s.quiet) return;
    try {
        // Display starts after the last assignment, so [a, a] = ... shows the final a twice.
        for (auto &t : s.targets) display_target(*t);
    } catch (...) {
        // The entries were all taken before the first assignment, so a name listed twice gets the
        // same old value from either.
        for (auto it = before.rbegin(); it != before.rend(); ++it) {
            if (it->second)
                scope()[it->first] = std::move(*it->second);
            else
                scope().erase(it->first);
        }
        throw;
    }
}

void Interpreter::display_target(const Expr &target) {
    // The whole variable is shown, not just the part written: after A(2) = 5, all of A.
    const std::string &name = target_name(target);
    if (const Value *v = find_variable(name)) display_named(name, *v);
}

} // namespace vembra::lang
