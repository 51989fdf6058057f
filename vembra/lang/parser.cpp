// parser.cpp -- recursive descent over the token vector.
//
// Each parse function opens with its production.  Binary operators and
// their precedence live in kBinary below and nowhere else.
#include "parser.h"

#include "errors.h"
#include "lexer.h"
#include "stack_guard.h"
#include "vembra/core/host_call.h"

#include <algorithm>

namespace vembra::lang {

namespace {

// Binding power of every binary operator, lowest first.  ':' (ranges) is
// handled by its own rule at its level; unary operators bind at kUnary,
// between the products and the powers, so -2^2 is -(2^2).
struct BinaryOp {
    // Compared with the whole text of an operator token, so '.*' and '.*.' cannot be confused and
    // the order of the table does not matter.
    const char *op;
    int prec;
    // Makes the right operand accept operators of the same level, so 2^3^2 groups as 2^(3^2).
    bool right_assoc;
};
const BinaryOp kBinary[] = {
    {"|", 1, false},   {"&", 2, false},   {"==", 3, false},  {"~=", 3, false},
    {"<>", 3, false},  {"<", 3, false},   {">", 3, false},   {"<=", 3, false},
    {">=", 3, false},  {":", 4, false},   {"+", 5, false},   {"-", 5, false},
    {".+", 5, false},  {"*", 6, false},   {"/", 6, false},   {"\\", 6, false},
    {".*", 6, false},  {"./", 6, false},  {".\\", 6, false}, {".*.", 6, false},
    {"./.", 6, false}, {"^", 8, true},    {".^", 8, true},
};
// Must equal the level of ':' in the table, since subexpr recognises a range by this number.
constexpr int kRangePrec = 4;
// No table entry uses 7. This gap lets an operand of a unary operator take in powers but not
// products.
constexpr int kUnary = 7;

constexpr int kMaxNesting = 256;  // recursion of the parser itself
// A long sum is built by a loop and hardly raises the nesting count, yet its tree grows one level
// per operator. Code that recurses over the tree, including its own destruction, needs this
// separate limit.
constexpr int kMaxTreeDepth = 2000; // chains such as 1+1+...+1

// Unrelated to VemError, so needs_more_input can catch the two apart.
struct Incomplete {}; // thrown instead of an error when input just ends early

// Walks the token vector with one cursor, p_, and builds the tree bottom up. Each parse function
// expects the cursor on its first token and leaves it just after its last. The token vector must
// not be empty and must close with an End token, because that is what stops the loops. A parse
// either finishes or leaves by an exception.
class Parser {
  public:
    Parser(std::vector<Token> toks, bool want_incomplete)
        : t_(std::move(toks)), want_incomplete_(want_incomplete) {}

    // program -> { statement }
    Block program() {
        // With no enders the block runs to the end of input and rejects a stray 'end' or 'else'
        // itself.
        Block b = block({});
        if (cur().kind != Tok::End) error("unexpected '" + describe(cur()) + "'");
        return b;
    }

  private:
    std::vector<Token> t_;
    size_t p_ = 0;
    int nesting_ = 0;
    // Set by needs_more_input; changes only what error throws when the cursor is on End.
    bool want_incomplete_;
    // One entry per open bracket: true inside [ ] where blanks separate
    // columns, false inside ( ) where they are only blanks.
    std::vector<bool> matrix_ctx_;

    const Token &cur() const { return t_[p_]; }
    // Clamped to the last token, so looking beyond the end sees End and needs no bounds check by
    // the caller.
    const Token &ahead(size_t k) const { return t_[std::min(p_ + k, t_.size() - 1)]; }
    void next() {
        // The cursor stays on the last token once it gets there, so an extra call cannot run off
        // the vector.
        if (p_ + 1 < t_.size()) ++p_;
    }
    bool is_op(const char *o) const { return cur().kind == Tok::Op && cur().text == o; }
    // Keywords arrive as ordinary identifiers and are told apart by their text alone.
    bool is_kw(const char *k) const { return cur().kind == Tok::Ident && cur().text == k; }
    // Only the innermost bracket counts: in [f(1 -2)] the call's parentheses make 1 -2 a
    // difference again.
    bool in_matrix() const { return !matrix_ctx_.empty() && matrix_ctx_.back(); }

    static std::string describe(const Token &t) {
        switch (t.kind) {
        case Tok::Number: case Tok::Imaginary: return "number";
        case Tok::String: return "string";
        case Tok::Ident: case Tok::Op: return t.text;
        case Tok::Comma: return ",";
        case Tok::Semicolon: return ";";
        case Tok::Newline: return "end of line";
        case Tok::End: return "end of input";
        }
        return "?";
    }

    [[noreturn]] void error(const std::string &what) {
        // Running out of tokens may only mean that the user has not finished typing. The test
        // looks at the current token, so callers must report an error before moving past the
        // offending one.
        if (cur().kind == Tok::End && want_incomplete_) throw Incomplete{};
        throw VemError(2, "syntax error: " + what + " (line " + std::to_string(cur().line) + ")");
    }
    void expect_op(const char *o) {
        if (!is_op(o)) error(std::string("'") + o + "' expected, found '" + describe(cur()) + "'");
        next();
    }
    std::string expect_name(const char *what) {
        // A keyword has the same token kind as a name, so it must be excluded by its text.
        if (cur().kind != Tok::Ident || is_keyword(cur().text))
            error(std::string(what) + " expected, found '" + describe(cur()) + "'");
        std::string n = cur().text;
        next();
        return n;
    }

    // Counts one level for as long as the object lives; block, statement, subexpr and primary each
    // create one. A pair of parentheses thus costs two levels, one in subexpr and one in primary.
    struct Nest { // bounds the recursion on any input
        Parser &p;
        explicit Nest(Parser &q) : p(q) {
            if (++p.nesting_ > kMaxNesting) p.error("nesting too deep");
            // The depth limit bounds the recursion; the stack check covers
            // threads and builds whose frames make even that too deep.
            if (stack_nearly_exhausted())
                throw VemError(kErrRecursion, "recursion too deep: the parser's stack is exhausted");
        }
        ~Nest() { --p.nesting_; }
    };

    // Takes the line of the current token, so a node is created before next() is called. Operator
    // nodes therefore carry the line of their operator.
    ExprPtr node(ExprKind k) { return std::make_unique<Expr>(k, cur().line); }
    // Call this once the children are attached. It looks one level down only, because each child
    // already has its own depth.
    void set_depth(Expr &e) {
        int d = 0;
        for (auto &k : e.kids) d = std::max(d, k->depth);
        for (auto &r : e.rows)
            for (auto &k : r) d = std::max(d, k->depth);
        e.depth = d + 1;
        if (e.depth > kMaxTreeDepth) error("expression too long");
    }

    bool at_separator() const {
        Tok k = cur().kind;
        return k == Tok::Comma || k == Tok::Semicolon || k == Tok::Newline || k == Tok::End;
    }
    bool at_block_end(const std::vector<const char *> &enders) const {
        // End closes any block, so a missing 'end' shows up in close_block and not as an endless
        // loop.
        if (cur().kind == Tok::End) return true;
        if (cur().kind != Tok::Ident) return false;
        for (const char *e : enders)
            if (cur().text == e) return true;
        return false;
    }

    // block -> { separator | statement } up to one of `enders`
    Block block(const std::vector<const char *> &enders) {
        Nest guard(*this);
        Block b;
        while (true) {
            while (at_separator() && cur().kind != Tok::End) next();
            if (at_block_end(enders)) break;
            // In a while loop, a stray 'else' stops the block here, and close_block then reports
            // that 'end' was expected to close 'while'.
            if (cur().kind == Tok::Ident && !enders.empty() &&
                (cur().text == "end" || cur().text == "else" || cur().text == "elseif" ||
                 cur().text == "catch"))
                break; // let the caller report the misplaced keyword
            if (enders.empty() && cur().kind == Tok::Ident &&
                (cur().text == "end" || cur().text == "else" || cur().text == "elseif" ||
                 cur().text == "catch"))
                error("'" + cur().text + "' without an open block");
            // A statement consumes at least one token or throws, so the loop moves forward.
            b.push_back(statement());
        }
        return b;
    }

    // statement end -> ',' | ';' | newline | end of input | block keyword
    void statement_end(Stmt &s) {
        // Only a semicolon marks the statement quiet. End and the block keywords are accepted but
        // left unread, so in 'if x then y end' the 'end' is still there for close_block. Anything
        // else, such as a second expression after a blank, is an error.
        if (cur().kind == Tok::Semicolon) {
            s.quiet = true;
            next();
        } else if (cur().kind == Tok::Comma || cur().kind == Tok::Newline) {
            next();
        } else if (cur().kind == Tok::End) {
        } else if (cur().kind == Tok::Ident &&
                   (cur().text == "end" || cur().text == "else" || cur().text == "elseif" ||
                    cur().text == "catch")) {
        } else {
            error("unexpected '" + describe(cur()) + "'");
        }
    }

    void close_block(const char *what) {
        if (!is_kw("end")) error(std::string("'end' expected to close '") + what + "'");
        next();
    }

    // condition -> expr [ 'then' | 'do' ]
    ExprPtr condition() {
        ExprPtr c = expr();
        // The word is optional, and the for loop uses this function too, for its 'do'. A comma or
        // newline after the condition is skipped by the block that follows.
        if (is_kw("then") || is_kw("do")) next();
        return c;
    }

    // statement -> if | for | while | try | function | 'break' | 'continue'
    //            | 'return' | assignment | expr
    StmtPtr statement() {
        Nest guard(*this);
        // Saved now because the node is built only after the expression has been read, when the
        // cursor may be on a later line.
        int line = cur().line;
        if (cur().kind == Tok::Ident) {
            // A reference into the token vector, which stays valid across next() because only the
            // cursor moves.
            const std::string &w = cur().text;
            if (w == "if") return if_stmt();
            if (w == "for") return for_stmt();
            if (w == "while") return while_stmt();
            if (w == "try") return try_stmt();
            if (w == "function") return function_stmt();
            if (w == "break" || w == "continue" || w == "return") {
                auto s = std::make_unique<Stmt>(w == "break"      ? StmtKind::Break
                                                : w == "continue" ? StmtKind::Continue
                                                                  : StmtKind::Return,
                                                line);
                next();
                statement_end(*s);
                return s;
            }
            if (is_keyword(w)) error("unexpected '" + w + "'");
        }
        // '[a, b]' could open a target list or a matrix expression, so the choice is made by
        // looking ahead before anything is consumed.
        if (is_op("[") && multi_assignment_ahead()) return multi_assign();
        ExprPtr e = expr();
        // The left side is parsed as an ordinary expression and judged only when '=' follows, so
        // no backtracking is needed: a(2) = 5 first reads a(2) as a call.
        if (is_op("=")) {
            check_target(*e);
            next();
            auto s = std::make_unique<Stmt>(StmtKind::Assign, line);
            s->targets.push_back(std::move(e));
            s->expr = expr();
            statement_end(*s);
            return s;
        }
        auto s = std::make_unique<Stmt>(StmtKind::Expression, line);
        s->expr = std::move(e);
        statement_end(*s);
        return s;
    }

    // target -> name { '(' args ')' | '.' name }
    void check_target(const Expr &e) {
        const Expr *x = &e;
        while (x->kind == ExprKind::Call || x->kind == ExprKind::Field) {
            if (x->kind == ExprKind::Call)
                for (auto &n : x->names)
                    if (!n.empty()) error("named option in an assignment target");
            // The first child is the called or accessed expression, so this walks from a(1).b down
            // to the name a. Index arguments are not followed.
            x = x->kids[0].get();
        }
        // Anything else at the bottom, such as a number, a sum or a transpose, cannot be stored
        // into.
        if (x->kind != ExprKind::Ident) error("invalid assignment target");
    }

    // Finds the bracket that closes the '[' at the cursor and tells whether '=' follows it.
    // Nothing is consumed, so the caller can still parse a matrix. '[q, r] = f(x)' gives true and
    // '[1, 2] == x' gives false.
    bool multi_assignment_ahead() const {
        int depth = 0;
        for (size_t k = p_; k < t_.size(); ++k) {
            const Token &t = t_[k];
            // A newline directly inside the brackets means matrix rows, not targets. Within inner
            // brackets, where depth is 2 or more, the scan goes on.
            if (t.kind == Tok::End || (t.kind == Tok::Newline && depth <= 1)) return false;
            if (t.kind == Tok::Op && (t.text == "[" || t.text == "(")) ++depth;
            if (t.kind == Tok::Op && (t.text == "]" || t.text == ")")) {
                if (--depth == 0) {
                    const Token &n = t_[std::min(k + 1, t_.size() - 1)];
                    return n.kind == Tok::Op && n.text == "=";
                }
            }
        }
        return false;
    }

    // multi_assign -> '[' target { [','] target } ']' '=' expr
    StmtPtr multi_assign() {
        auto s = std::make_unique<Stmt>(StmtKind::Assign, cur().line);
        next();
        // Lets blanks separate targets as they separate columns, so '[a b] = f(x)' has two.
        matrix_ctx_.push_back(true);
        while (!is_op("]")) {
            if (cur().kind == Tok::Comma) {
                next();
                continue;
            }
            // Reads with postfix and not expr, because a target has indexes and fields but no
            // operators around it.
            ExprPtr t = postfix();
            check_target(*t);
            s->targets.push_back(std::move(t));
        }
        // Must be undone before the right side is parsed, or its blanks would be taken as column
        // separators.
        matrix_ctx_.pop_back();
        next();
        if (s->targets.empty()) error("empty assignment target list");
        expect_op("=");
        s->expr = expr();
        statement_end(*s);
        return s;
    }

    // if -> 'if' cond block { 'elseif' cond block } [ 'else' block ] 'end'
    StmtPtr if_stmt() {
        auto s = std::make_unique<Stmt>(StmtKind::If, cur().line);
        next();
        // conds and blocks grow in step, so block k belongs to condition k. An 'else' adds one
        // more block without a condition, which is how it is recognised.
        s->conds.push_back(condition());
        s->blocks.push_back(block({"elseif", "else", "end"}));
        while (is_kw("elseif")) {
            next();
            s->conds.push_back(condition());
            s->blocks.push_back(block({"elseif", "else", "end"}));
        }
        if (is_kw("else")) {
            next();
            // Only 'end' may follow, so an 'elseif' after 'else' is reported when the block is
            // closed.
            s->blocks.push_back(block({"end"}));
        }
        close_block("if");
        statement_end(*s);
        return s;
    }

    // for -> 'for' name '=' expr [ 'do' ] block 'end'
    StmtPtr for_stmt() {
        auto s = std::make_unique<Stmt>(StmtKind::For, cur().line);
        next();
        s->var = expect_name("loop variable");
        expect_op("=");
        // The loop's expression is read by condition() for the sake of the optional 'do'.
        s->expr = condition();
        s->blocks.push_back(block({"end"}));
        close_block("for");
        statement_end(*s);
        return s;
    }

    // while -> 'while' cond block 'end'
    StmtPtr while_stmt() {
        auto s = std::make_unique<Stmt>(StmtKind::While, cur().line);
        next();
        s->conds.push_back(condition());
        s->blocks.push_back(block({"end"}));
        close_block("while");
        statement_end(*s);
        return s;
    }

    // try -> 'try' block [ 'catch' block ] 'end'
    StmtPtr try_stmt() {
        auto s = std::make_unique<Stmt>(StmtKind::Try, cur().line);
        next();
        s->blocks.push_back(block({"catch", "end"}));
        if (is_kw("catch")) {
            next();
            s->blocks.push_back(block({"end"}));
        } else {
            // Without a 'catch' an empty block is stored, so a try statement has two blocks in
            // either form.
            s->blocks.emplace_back();
        }
        close_block("try");
        statement_end(*s);
        return s;
    }

    // function -> 'function' [ outputs '=' ] name [ '(' [ name { ',' name } ] ')' ]
    //             block 'end'
    // outputs  -> name | '[' [ name { [','] name } ] ']'
    StmtPtr function_stmt() {
        auto s = std::make_unique<Stmt>(StmtKind::Function, cur().line);
        auto def = std::make_shared<FunctionDef>();
        def->line = cur().line;
        next();
        if (is_op("[")) {
            next();
            while (!is_op("]")) {
                // Commas between outputs are optional and simply skipped, whereas the inputs below
                // must have them.
                if (cur().kind == Tok::Comma) {
                    next();
                    continue;
                }
                def->outputs.push_back(expect_name("output name"));
            }
            next();
            expect_op("=");
            def->name = expect_name("function name");
        } else {
            // The first name is either the output or the function itself. The next token decides:
            // '=' in 'function y = f(x)' makes y an output, while 'function f(x)' keeps f as the
            // name.
            std::string first = expect_name("function name");
            if (is_op("=")) {
                next();
                def->outputs.push_back(first);
                def->name = expect_name("function name");
            } else {
                def->name = first;
            }
        }
        // A function without arguments may leave the parentheses out.
        if (is_op("(")) {
            next();
            while (!is_op(")")) {
                if (!def->inputs.empty()) expect_op_comma();
                def->inputs.push_back(expect_name("argument name"));
            }
            next();
        }
        def->body = block({"end"});
        close_block("function");
        s->def = std::move(def);
        statement_end(*s);
        return s;
    }
    void expect_op_comma() {
        // The comma is a token kind of its own, not an operator, so expect_op cannot check for it.
        if (cur().kind != Tok::Comma) error("',' expected, found '" + describe(cur()) + "'");
        next();
    }

    // expr -> subexpr(0)
    ExprPtr expr() { return subexpr(0); }

    // Returns the table entry for the operator at the cursor, or null when the expression ends
    // here. It consumes nothing, so subexpr can still leave the operator to an outer call.
    const BinaryOp *binary_here() const {
        if (cur().kind != Tok::Op) return nullptr;
        for (const BinaryOp &b : kBinary)
            if (cur().text == b.op) {
                // Inside [ ], "1 -2" is two columns while "1 - 2" and "1-2"
                // are one difference.
                if (in_matrix() && cur().space_before && (cur().text == "+" || cur().text == "-") &&
                    !ahead(1).space_before)
                    return nullptr;
                return &b;
            }
        return nullptr;
    }

    // subexpr -> ( unop subexpr(kUnary) | postfix ) { binop subexpr(prec) }
    // range   -> subexpr ':' subexpr [ ':' subexpr ]   (at the ':' level)
    ExprPtr subexpr(int limit) {
        Nest guard(*this);
        ExprPtr left;
        if (is_op("-") || is_op("+") || is_op("~")) {
            auto u = node(ExprKind::Unary);
            u->text = cur().text;
            next();
            // -2^2 reads 2^2 as the operand because 8 is above 7, while in -2*3 the operand stops
            // at '*', giving (-2)*3.
            u->kids.push_back(subexpr(kUnary));
            set_depth(*u);
            left = std::move(u);
        } else {
            left = postfix();
        }
        while (const BinaryOp *b = binary_here()) {
            // Equal levels stop too, which makes chains group to the left: in 8-3-2 the right
            // operand of the first '-' is only 3, and the loop then builds (8-3)-2.
            if (b->prec <= limit) break;
            if (b->prec == kRangePrec) {
                auto r = node(ExprKind::Range);
                next();
                r->kids.push_back(std::move(left));
                // The limit keeps a further ':' out of the operand, so 1:2:9 becomes one node with
                // children 1, 2 and 9 and not a nested range. Sums bind tighter, so 1:n+1 ends at
                // n+1.
                r->kids.push_back(subexpr(kRangePrec));
                if (is_op(":")) {
                    next();
                    r->kids.push_back(subexpr(kRangePrec));
                }
                set_depth(*r);
                left = std::move(r);
                continue;
            }
            auto bin = node(ExprKind::Binary);
            bin->text = b->op;
            next();
            bin->kids.push_back(std::move(left));
            // For '^' the limit drops to 7, so the right operand takes the next '^' and 2^3^2 is
            // 2^9 = 512. The other operators pass their own level and leave an equal one to this
            // loop.
            bin->kids.push_back(subexpr(b->right_assoc ? b->prec - 1 : b->prec));
            set_depth(*bin);
            left = std::move(bin);
        }
        return left;
    }

    // postfix -> primary { '(' args ')' | '.' name | "'" | ".'" }
    ExprPtr postfix() {
        // Suffixes wrap what has been read so far, so a(1).b' is the transpose of a field of a
        // call.
        ExprPtr e = primary();
        while (true) {
            // Inside [ ], 'a (1)' is two columns and 'a(1)' is one call. Elsewhere the blank makes
            // no difference.
            if (is_op("(") && !(in_matrix() && cur().space_before)) {
                auto c = node(ExprKind::Call);
                // The called expression must be child 0: call_args appends the arguments after it,
                // and check_target follows it.
                c->kids.push_back(std::move(e));
                call_args(*c);
                set_depth(*c);
                e = std::move(c);
            } else if (is_op(".") && ahead(1).kind == Tok::Ident && !ahead(1).space_before) {
                auto f = node(ExprKind::Field);
                next();
                f->text = cur().text;
                next();
                f->kids.push_back(std::move(e));
                set_depth(*f);
                e = std::move(f);
            } else if (is_op("'") || is_op(".'")) {
                auto t = node(ExprKind::Postfix);
                t->text = cur().text;
                next();
                t->kids.push_back(std::move(e));
                set_depth(*t);
                e = std::move(t);
            } else {
                return e;
            }
        }
    }

    // args -> '(' [ arg { ',' arg } ] ')'
    // arg  -> ':' | name '=' expr | expr
    void call_args(Expr &c) {
        next(); // '('
        // Blanks within the parentheses no longer separate columns, even when the call stands
        // inside a matrix.
        matrix_ctx_.push_back(false);
        while (!is_op(")")) {
            // Child 0 is the callee, so a size above 1 means an argument has been read and a comma
            // is due. A comma just before ')' is refused, because an argument must follow it.
            if (c.kids.size() > 1) expect_op_comma();
            // A ':' standing alone selects everything; the test on the next token tells it from
            // other uses. Each branch adds one child and one name, so names[i] belongs to kids[i +
            // 1], with an empty name for a positional argument.
            if (is_op(":") && (ahead(1).kind == Tok::Comma ||
                               (ahead(1).kind == Tok::Op && ahead(1).text == ")"))) {
                c.kids.push_back(node(ExprKind::Colon));
                c.names.emplace_back();
                next();
            } else if (cur().kind == Tok::Ident && !is_keyword(cur().text) &&
                       ahead(1).kind == Tok::Op && ahead(1).text == "=") {
                // The two-token look ahead is what makes f(x=1) a named option here. The name and
                // '=' are consumed and only the value becomes a child.
                std::string name = cur().text;
                next();
                next();
                c.kids.push_back(expr());
                c.names.push_back(name);
            } else {
                c.kids.push_back(expr());
                c.names.emplace_back();
            }
        }
        matrix_ctx_.pop_back();
        next(); // ')'
    }

    // primary -> number | imaginary | string | name | '$' | '(' expr ')' | matrix
    ExprPtr primary() {
        Nest guard(*this);
        const Token &t = cur();
        switch (t.kind) {
        case Tok::Number: {
            auto e = node(ExprKind::Number);
            e->num = t.number;
            next();
            return e;
        }
        case Tok::Imaginary: {
            auto e = node(ExprKind::Imaginary);
            e->num = t.number;
            next();
            return e;
        }
        case Tok::String: {
            auto e = node(ExprKind::String);
            e->text = t.text;
            next();
            return e;
        }
        case Tok::Ident: {
            // Stops a keyword from becoming a variable name, for example in 'x = end'.
            if (is_keyword(t.text)) error("unexpected '" + t.text + "'");
            auto e = node(ExprKind::Ident);
            e->text = t.text;
            next();
            return e;
        }
        case Tok::Op:
            if (t.text == "$") {
                auto e = node(ExprKind::Dollar);
                next();
                return e;
            }
            if (t.text == "(") {
                next();
                // Parentheses leave no node of their own, since grouping is already in the tree's
                // shape. They do switch off the column rule, so [(1 -2)] holds one element.
                matrix_ctx_.push_back(false);
                ExprPtr e = expr();
                matrix_ctx_.pop_back();
                expect_op(")");
                return e;
            }
            if (t.text == "[") return matrix();
            break;
        default:
            break;
        }
        error("unexpected '" + describe(t) + "'");
    }

    // matrix -> '[' { row ( ';' | newline ) } ']'
    // row    -> [ expr { [','] expr } ]
    ExprPtr matrix() {
        auto m = node(ExprKind::Matrix);
        next(); // '['
        matrix_ctx_.push_back(true);
        std::vector<ExprPtr> row;
        while (!is_op("]")) {
            if (cur().kind == Tok::Semicolon || cur().kind == Tok::Newline) {
                // Empty rows are dropped, so '[1;;2]' has two rows and a line break after ';' does
                // no harm. Rows of different lengths are not checked here.
                if (!row.empty()) m->rows.push_back(std::move(row));
                row.clear();
                next();
            } else if (cur().kind == Tok::Comma) {
                // Commas are only skipped, as blanks already separate elements.
                next();
            } else {
                // An open bracket at the end of input counts as unfinished when needs_more_input
                // is asking, which allows a matrix to be typed over several lines.
                if (cur().kind == Tok::End) error("']' expected");
                // expr stops at the blank before the next element because binary_here and postfix
                // consult the bracket context: '[1 -2 3]' gives three elements.
                row.push_back(expr());
            }
        }
        // The last row has no separator after it and must be stored here.
        if (!row.empty()) m->rows.push_back(std::move(row));
        matrix_ctx_.pop_back();
        next(); // ']'
        set_depth(*m);
        return m;
    }
};

} // namespace

Program parse_program(const std::string &source, const std::string &file) {
    Program prog;
    prog.file = file;
    // With false, input that ends early is reported as a syntax error with its line.
    Parser p(tokenize(source), false);
    prog.body = p.program();
    return prog;
}

// Parses the text only to see how it ends and throws the tree away. 'x = 1 +' or an open 'if'
// gives true; a complete program gives false.
bool needs_more_input(const std::string &source) {
    try {
        Parser p(tokenize(source), true);
        p.program();
    } catch (const Incomplete &) {
        return true;
    } catch (const VemError &) {
        // Text that is wrong before its end cannot be mended by typing more, so it counts as
        // complete. The error itself appears when parse_program reads the same text.
        return false;
    }
    return false;
}

} // namespace vembra::lang
