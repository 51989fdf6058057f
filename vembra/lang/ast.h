// ast.h -- the syntax tree the parser builds and the evaluator walks.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace vembra::lang {

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

enum class ExprKind {
    Number,    // num
    Imaginary, // num * i
    String,    // text
    Ident,     // text
    Colon,     // a bare ':' index
    Dollar,    // '$', the last index of the dimension being indexed
    Matrix,    // rows of elements
    Binary,    // text is the operator; kids[0] op kids[1]
    Unary,     // text is '-', '+' or '~'; kids[0]
    Postfix,   // text is "'" or ".'"; kids[0]
    Range,     // kids: start, [step,] end
    Call,      // kids[0] callee, kids[1..] arguments; names[k-1] for named options
    Field,     // kids[0].text
};

struct Expr {
    ExprKind kind;
    int line = 0;
    int depth = 1; // height of this subtree; the parser bounds it
    double num = 0;
    std::string text;
    std::vector<ExprPtr> kids;
    std::vector<std::string> names;         // Call: "" or option name, per argument
    std::vector<std::vector<ExprPtr>> rows; // Matrix

    Expr(ExprKind k, int l) : kind(k), line(l) {}
};

struct Stmt;
using StmtPtr = std::unique_ptr<Stmt>;
using Block = std::vector<StmtPtr>;

struct FunctionDef {
    std::string name;
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
    Block body;
    std::string file; // where it was defined, for error sites
    int line = 0;
};

enum class StmtKind {
    Expression, // expr; displayed as ans unless quiet
    Assign,     // targets = expr
    If,         // conds[k] -> blocks[k]; an extra block is the else
    For,        // var = expr; blocks[0]
    While,      // conds[0]; blocks[0]
    Try,        // blocks[0] catch blocks[1]
    Function,   // def
    Break,
    Continue,
    Return,
};

struct Stmt {
    StmtKind kind;
    int line = 0;
    bool quiet = false; // ended by ';'
    ExprPtr expr;
    std::vector<ExprPtr> targets; // Assign: Ident, Call or Field chains
    std::vector<ExprPtr> conds;
    std::vector<Block> blocks;
    std::string var;
    std::shared_ptr<FunctionDef> def;

    Stmt(StmtKind k, int l) : kind(k), line(l) {}
};

struct Program {
    Block body;
    std::string file; // "" for code typed or given with -e
};

} // namespace vembra::lang
