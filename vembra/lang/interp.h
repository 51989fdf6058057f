// interp.h -- the evaluator: scopes, functions, statements and expressions.
//
// One Interpreter runs on one thread.  Errors are VemError exceptions
// thrown deep and caught once at the top (run_protected), which prints
// "error N: message (at FILE:LINE)" and leaves the interpreter usable.
#pragma once

#include "ast.h"
#include "vembra/core/host_call.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace vembra::lang {

class Interpreter;

// Thrown by quit()/exit(n): passes every handler up to the program's top.
struct ExitRequest {
    int status;
};

// What a builtin receives: evaluated arguments, named options and the
// number of results asked for (0 for a bare statement).
struct CallContext {
    std::string name;
    std::vector<Value> args;
    std::vector<NamedArg> options;
    int nargout = 0;
};

using BuiltinFn = std::vector<Value> (*)(Interpreter &, CallContext &);

struct Builtin {
    const char *name; // nullptr ends a table
    BuiltinFn fn;
    const char *help; // one line for help()
    bool accepts_options = false;
};

// Asks the running statement to stop with error 999 "interrupted" at the
// next statement or loop round.  Safe to call from a signal handler.
void request_interrupt();
void clear_interrupt();

// Every builtin, by name (the tables of the builtins_*.cpp files).
const Builtin *find_builtin(const std::string &name);
std::vector<const Builtin *> all_builtins();

class Interpreter {
  public:
    Interpreter();

    // Parses and runs `source`; errors propagate as VemError with the
    // site recorded (error_site()).  `file` names the source in messages.
    void run_source(const std::string &source, const std::string &file);
    // Reads and runs a file (error 241 when it cannot be read).
    void run_file(const std::string &path);
    // Runs `source`, prints any error on stderr as "error N: message" with
    // its site, and returns false when it failed.
    bool run_protected(const std::string &source, const std::string &file);
    // Runs `source` in the current scope (exec, check_error).
    void run_in_scope(const std::string &source, const std::string &file);

    // Variables of the current scope.
    const Value *find_variable(const std::string &name) const;
    void set_variable(const std::string &name, Value v);
    bool remove_variable(const std::string &name);
    std::vector<std::string> variable_names() const;

    // User functions defined so far.
    const std::map<std::string, std::shared_ptr<FunctionDef>> &functions() const { return functions_; }

    // Calls a function (user, builtin or plug-in table) by name.
    std::vector<Value> call_named(const std::string &name, std::vector<Value> args,
                                  std::vector<NamedArg> options, int nargout);

    // The last error caught (lasterror()).
    std::string last_error_message;
    int last_error_code = 0;

    // " (at FILE:LINE)" for the error being reported, "" when unknown.
    std::string error_site() const;
    void clear_error_site() { site_set_ = false; }

    // At most `n` statements per run_protected (0: no limit); beyond it
    // error 26.  The fuzzer bounds endless loops with it.
    void set_step_limit(std::int64_t n) { step_limit_ = n; }
    // When false, builtins that touch files or the environment fail.
    void set_files_allowed(bool yes) { files_allowed_ = yes; }
    bool files_allowed() const { return files_allowed_; }

    // The file being run, for relative paths of exec and messages.
    const std::string &current_file() const { return current_file_; }

  private:
    using Scope = std::unordered_map<std::string, Value>;
    enum class Flow { Normal, Break, Continue, Return };

    std::vector<Scope> scopes_; // scopes_[0] is the top level
    std::map<std::string, std::shared_ptr<FunctionDef>> functions_;
    std::string current_file_;
    std::string current_function_; // the function running, "" at the top level
    std::string site_file_;
    std::string site_function_;
    int site_line_ = 0;
    bool site_set_ = false;
    void record_site(const Stmt &s);
    int call_depth_ = 0;
    // Nested calls (functions, exec'd text, table functions) at the most.
    static constexpr int kMaxCallDepth = 200;
    // One more nested call for as long as it lives; "recursion too deep"
    // (and no count kept) beyond kMaxCallDepth.
    class NestedCall {
      public:
        explicit NestedCall(int &depth);
        ~NestedCall() { --depth_; }
        NestedCall(const NestedCall &) = delete;
        NestedCall &operator=(const NestedCall &) = delete;

      private:
        int &depth_;
    };
    std::int64_t step_limit_ = 0, steps_ = 0;
    bool files_allowed_ = true;
    const char *stack_base_ = nullptr;
    // Extents that '$' stands for, innermost index last.
    std::vector<std::int64_t> dollar_;

    Scope &scope() { return scopes_.back(); }
    const Scope &scope() const { return scopes_.back(); }
    void guard_stack();
    void count_step(); // the statement limit; loops count each round
    void hoist_functions(const Block &b, const std::string &file);

    Flow exec_block(const Block &b);
    Flow exec_stmt(const Stmt &s);
    Flow exec_stmt_body(const Stmt &s);
    Flow exec_for(const Stmt &s);
    void exec_expression_stmt(const Stmt &s);
    void exec_assign(const Stmt &s);
    void assign_to(const Expr &target, Value v);
    void display_target(const Expr &target);
    Value read_target(const Expr &target);
    bool store_in_place(Value &x, const std::vector<Value> &idx, const Value &v);

    Value eval(const Expr &e);
    std::vector<Value> eval_multi(const Expr &e, int nargout);
    Value eval_ident(const Expr &e);
    // The variable an operand names, read without running code; nullptr
    // for any other expression.
    const Value *named_operand(const Expr &e) const;
    Value eval_binary(const Expr &e);
    Value eval_unary(const Expr &e);
    Value eval_postfix(const Expr &e);
    Value eval_matrix(const Expr &e);
    Value eval_range(const Expr &e, bool for_loop);
    Value eval_field(const Expr &e);
    std::vector<Value> eval_call(const Expr &e, int nargout);
    std::vector<Value> eval_index_args(const Expr &call, const Value &base, bool for_insert);
    Value index_value(const Value &base, std::vector<Value> idx);
    Value insert_value(Value current, std::vector<Value> idx, const Value &v);
    bool is_function_name(const std::string &name) const;
    std::vector<Value> call_user(const FunctionDef &f, std::vector<Value> args, int nargout);
    std::vector<Value> call_builtin(const Builtin &b, CallContext &ctx);
};

} // namespace vembra::lang
