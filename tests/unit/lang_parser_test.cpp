// Lexer and parser: the ambiguities of a matrix language, incomplete input
// for the REPL, and robustness on arbitrary bytes.
#include "vembra/lang/lexer.h"
#include "vembra/core/host_call.h"
#include "vembra/lang/parser.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace vembra;
using namespace vembra::lang;

namespace {

// Tokens as short words: "n" number, "i" imaginary, "s:<text>" string,
// the identifier or operator text, ", ; \n" for separators.
std::string words(const std::string &src) {
    // Numbers lose their value here, so the cases below compare only how the text is cut; values
    // are checked separately through tokenize.
    std::string out;
    for (const Token &t : tokenize(src)) {
        if (!out.empty()) out += " ";
        switch (t.kind) {
        case Tok::Number: out += "n"; break;
        case Tok::Imaginary: out += "i"; break;
        case Tok::String: out += "s:" + t.text; break;
        case Tok::Ident: case Tok::Op: out += t.text; break;
        case Tok::Comma: out += ","; break;
        case Tok::Semicolon: out += ";"; break;
        case Tok::Newline: out += "NL"; break;
        case Tok::End: out += "END"; break;
        }
    }
    return out;
}

// A parenthesised picture of an expression tree.
std::string tree(const Expr &e) {
    switch (e.kind) {
    // The value is cut to an int, so the cases use whole numbers.
    case ExprKind::Number: return std::to_string(int(e.num));
    case ExprKind::Ident: return e.text;
    case ExprKind::String: return "\"" + e.text + "\"";
    case ExprKind::Colon: return ":";
    case ExprKind::Dollar: return "$";
    case ExprKind::Imaginary: return std::to_string(int(e.num)) + "i";
    case ExprKind::Binary: return "(" + tree(*e.kids[0]) + e.text + tree(*e.kids[1]) + ")";
    case ExprKind::Unary: return "(" + e.text + tree(*e.kids[0]) + ")";
    case ExprKind::Postfix: return "(" + tree(*e.kids[0]) + e.text + ")";
    case ExprKind::Field: return tree(*e.kids[0]) + "." + e.text;
    case ExprKind::Range: {
        std::string s = "range(";
        for (size_t k = 0; k < e.kids.size(); ++k) s += (k ? "," : "") + tree(*e.kids[k]);
        return s + ")";
    }
    case ExprKind::Call: {
        // The first child is what is called or indexed, the rest are the arguments. names runs
        // parallel to the arguments, hence k - 1, and is empty for a positional one. Braces set a
        // call apart from the parentheses of grouping: f(a, window=2) becomes f{a,window=2}.
        std::string s = tree(*e.kids[0]) + "{";
        for (size_t k = 1; k < e.kids.size(); ++k)
            s += (k > 1 ? "," : "") + (e.names[k - 1].empty() ? "" : e.names[k - 1] + "=") + tree(*e.kids[k]);
        return s + "}";
    }
    case ExprKind::Matrix: {
        std::string s = "[";
        // Rows are joined by semicolons and elements by commas, whatever separated them in the
        // source, so [1 2\n3 4] and [1, 2; 3 4] give the same picture.
        for (size_t r = 0; r < e.rows.size(); ++r) {
            if (r) s += ";";
            for (size_t k = 0; k < e.rows[r].size(); ++k) s += (k ? "," : "") + tree(*e.rows[r][k]);
        }
        return s + "]";
    }
    }
    // Reached only for a kind that has no case above; the mark then shows up in the comparison.
    return "?";
}

std::string parse_expr(const std::string &src) {
    Program p = parse_program(src);
    EXPECT_EQ(p.body.size(), 1u) << src;
    // at() throws on an empty program, which matters because the EXPECT above does not stop the
    // function.
    const Stmt &s = *p.body.at(0);
    // Only the first target is shown, so this helper suits assignments with a single one.
    if (s.kind == StmtKind::Assign) return tree(*s.targets[0]) + " = " + tree(*s.expr);
    return tree(*s.expr);
}

} // namespace

TEST(LangLexer, QuotesNumbersAndOperators) {
    // A quote after a name is a transpose, but inside brackets a space before it opens a string:
    // [a 'b'] has two elements, [a' b'] two transposes. A dot can belong to either neighbour: 1.*2
    // is 1 .* 2, and a.*.5 is a .* 0.5, while A.*.B holds the single operator .*. of its own. A
    // line break vanishes inside parentheses but stays inside brackets, where it ends a row.
    struct Case {
        const char *src, *want;
    } cases[] = {
        {"a'", "a ' END"},
        {"'it''s'", "s:it's END"},
        {"\"say \"\"hi\"\"\"", "s:say \"hi\" END"},
        {"[a 'b']", "[ a s:b ] END"},
        {"[a' b']", "[ a ' b ' ] END"},
        {"x.' + 1", "x .' + n END"},
        {"1.*2", "n .* n END"},
        {"1./2", "n ./ n END"},
        {"A.*.B", "A .*. B END"},
        {"a.*.5", "a .* n END"},
        {"2i + 1.5i", "i + i END"},
        {"a ~= b <> c", "a ~= b <> c END"},
        {"x = 1 // comment\ny", "x = n NL y END"},
        {"f(1, ...\n 2)", "f ( n , n ) END"},
        {"f(1,\n2)", "f ( n , n ) END"},
        {"[1\n2]", "[ n NL n ] END"},
        {"t.name", "t . name END"},
        {"A($)", "A ( $ ) END"},
    };
    for (const Case &c : cases) EXPECT_EQ(words(c.src), c.want) << c.src;
    EXPECT_DOUBLE_EQ(tokenize("1.5e3")[0].number, 1500.0);
    // The letter d marks an exponent just as e does, so this is 2 times 10 to the -1.
    EXPECT_DOUBLE_EQ(tokenize("2d-1")[0].number, 0.2);
    EXPECT_DOUBLE_EQ(tokenize(".5")[0].number, 0.5);
}

TEST(LangLexer, MalformedTokensAreSyntaxErrors) {
    // Besides open strings and stray characters, this covers a number run together with letters,
    // and a string broken by a newline, which may not span lines.
    for (const char *src : {"'open", "\"open", "2abc", "x = #", "a = 'line\nbreak'", "\x01"}) {
        try {
            tokenize(src);
            // Reached only if tokenize did not throw. It records the failure and lets the loop go
            // on to the next text.
            ADD_FAILURE() << "accepted: " << src;
        } catch (const VemError &e) {
            EXPECT_EQ(e.code, 2) << src;
            EXPECT_NE(e.message.find("line"), std::string::npos) << e.message;
        }
    }
    // A byte that cannot be printed is shown in hexadecimal.
    for (const auto &[src, shown] : {std::pair{"\xef", "'\\xef'"}, std::pair{"\x01", "'\\x01'"}}) {
        try {
            tokenize(src);
            ADD_FAILURE() << "accepted: " << shown;
        } catch (const VemError &e) {
            // Exactly two hexadecimal digits are expected. Where char is signed, \xef is negative
            // and would print with extra leading digits unless converted to unsigned first.
            EXPECT_NE(e.message.find(std::string("unexpected character ") + shown), std::string::npos) << e.message;
        }
    }
}

TEST(LangParser, PrecedenceAndMatrixColumns) {
    // Inside brackets spaces decide: [1 -2] has two elements, [1 - 2] is the single -1, and [1 -2
    // + 3] is [1, 1]. Likewise [a (1)] is two elements and [a(1)] a call. Parentheses switch this
    // off, so f(1 -2) inside brackets subtracts. Powers group from the right, 2^3^2 being 2^9 =
    // 512 and not 64, and bind tighter than a leading minus, so -2^2 is -4.
    struct Case {
        const char *src, *want;
    } cases[] = {
        {"1 + 2 * 3", "(1+(2*3))"},
        {"-2 ^ 2", "(-(2^2))"},
        {"2 ^ -1", "(2^(-1))"},
        {"2 ^ 3 ^ 2", "(2^(3^2))"},
        {"a - b - c", "((a-b)-c)"},
        {"1:n + 1", "range(1,(n+1))"},
        {"1:2:9", "range(1,2,9)"},
        {"a < b == c", "((a<b)==c)"},
        {"a | b & c", "(a|(b&c))"},
        {"~a == b", "((~a)==b)"},
        {"a & b < c", "(a&(b<c))"},
        {"-a'", "(-(a'))"},
        {"a' * b", "((a')*b)"},
        {"a .+ b * c", "(a.+(b*c))"},
        {"[1 -2]", "[1,(-2)]"},
        {"[1 - 2]", "[(1-2)]"},
        {"[1 -2 + 3]", "[1,((-2)+3)]"},
        {"[a (1)]", "[a,1]"},
        {"[a(1)]", "[a{1}]"},
        {"[f(1 -2)]", "[f{(1-2)}]"},
        {"[1, 2; 3 4]", "[1,2;3,4]"},
        {"[1 2\n3 4]", "[1,2;3,4]"},
        {"[]", "[]"},
        {"A(:, $)", "A{:,$}"},
        {"t.x(2)", "t.x{2}"},
        {"f(a, gmode=\"new\", window=2)", "f{a,gmode=\"new\",window=2}"},
        {"f(x == 1)", "f{(x==1)}"},
        {"A(i, j) = 3", "A{i,j} = 3"},
        {"t.name = 3", "t.name = 3"},
    };
    for (const Case &c : cases) EXPECT_EQ(parse_expr(c.src), c.want) << c.src;
}

TEST(LangParser, StatementsAndBlocks) {
    Program p = parse_program("x = 1; y = 2\nif x, y = 3, elseif y, z = 1, else, z = 2, end\n"
                              "for k = 1:3 do s = k; end\nwhile 0, end\ntry, a, catch, b, end\n"
                              "function [a, b] = f(x, y)\n a = x; b = y;\nend\n[p, q] = f(1, 2);");
    // ASSERT, because the checks below index up to body[7].
    ASSERT_EQ(p.body.size(), 8u);
    EXPECT_TRUE(p.body[0]->quiet);
    EXPECT_FALSE(p.body[1]->quiet);
    EXPECT_EQ(p.body[2]->kind, StmtKind::If);
    EXPECT_EQ(p.body[2]->conds.size(), 2u);
    // An else has a block but no condition, so there is one block more than there are conditions:
    // if, elseif and else give 2 and 3.
    EXPECT_EQ(p.body[2]->blocks.size(), 3u);
    EXPECT_EQ(p.body[3]->kind, StmtKind::For);
    EXPECT_EQ(p.body[3]->var, "k");
    EXPECT_EQ(p.body[5]->kind, StmtKind::Try);
    // The kind is asserted first because the lines below follow def, which belongs to a function
    // statement.
    ASSERT_EQ(p.body[6]->kind, StmtKind::Function);
    EXPECT_EQ(p.body[6]->def->name, "f");
    EXPECT_EQ(p.body[6]->def->inputs, (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(p.body[6]->def->outputs, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(p.body[7]->kind, StmtKind::Assign);
    EXPECT_EQ(p.body[7]->targets.size(), 2u);
}

TEST(LangParser, MalformedProgramsAreSyntaxErrors) {
    // Some of these parse as expressions and fail only as targets: a number, a transpose, a call
    // with a named argument, or a list containing a number cannot be assigned to. Others break the
    // block structure, such as a second catch or an end with nothing open.
    for (const char *src : {"1 +", "if 1", "end", "x = (1", "[1 2", "3 = x", "a' = 1", "x = 1 = 2",
                            "function", "function f(1)", "for 1 = 2, end", "else", "f(a=1) = 2",
                            "try, catch, catch, end", "[a, 1] = f()", "x = )", "while, end"}) {
        try {
            parse_program(src);
            ADD_FAILURE() << "accepted: " << src;
        } catch (const VemError &e) {
            EXPECT_EQ(e.code, 2) << src;
        }
    }
}

TEST(LangParser, IncompleteInputAsksForMore) {
    // More input is wanted when a block or bracket is still open, or an operator lacks its right
    // side. An open string gives false because it cannot continue on the next line, so further
    // input would not repair it.
    struct Case {
        const char *src;
        bool more;
    } cases[] = {
        {"x = 1", false},
        {"if x > 1", true},
        {"if x > 1\n y = 2\nend", false},
        {"for k = 1:3\n", true},
        {"function y = f(x)\n y = x;", true},
        {"function y = f(x)\n y = x;\nend", false},
        {"A = [1 2\n", true},
        {"f(1,\n", true},
        {"x = 1 +", true},
        {"end", false},   // an error, not more input
        {"x = 'open", false},
        {"try\n a\ncatch\n", true},
    };
    for (const Case &c : cases) EXPECT_EQ(needs_more_input(c.src), c.more) << c.src;
}

TEST(LangParser, DeepNestingIsAnErrorNotACrash) {
    // The unclosed brackets and ifs would be errors at any size. The chains of minus signs,
    // transposes and +1 are well formed, so there only a depth limit can refuse them. 1+1+1 counts
    // as nesting too, because it groups from the left and each +1 puts the tree one level deeper.
    for (const std::string &src : {std::string(100000, '(') + "1", std::string(100000, '[') + "1",
                                   std::string(50000, '-') + "1", "1" + std::string(100000, '\''),
                                   [] {
                                       std::string s = "1";
                                       for (int k = 0; k < 50000; ++k) s += "+1";
                                       return s;
                                   }(),
                                   [] {
                                       std::string s;
                                       for (int k = 0; k < 20000; ++k) s += "if 1\n";
                                       return s;
                                   }()}) {
        try {
            parse_program(src);
            // Only the size is reported, since the text itself runs to as much as 100001 bytes.
            ADD_FAILURE() << "accepted a " << src.size() << "-byte nesting";
        } catch (const VemError &e) {
            EXPECT_EQ(e.code, 2);
        }
    }
}

TEST(LangParser, ArbitraryBytesNeverCrash) {
    // Pieces of the language glued at random: only VemError may come out.
    const char *pieces[] = {"(", ")", "[", "]", "'", "\"", "a", "1", " ", "\n", ",", ";", ":", "$", ".",
                            "if", "end", "for", "=", "==", "+", "-", "*", ".*.", "function", "try",
                            "catch", "...", "//", "2i", "~", "x.y", "f(", "a=", "\\"};
    // A fixed seed repeats the same programs on each run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 rng(12345);
    // The distribution includes both ends, hence the minus one for the last valid index.
    std::uniform_int_distribution<size_t> pick(0, sizeof pieces / sizeof pieces[0] - 1);
    std::uniform_int_distribution<int> len(1, 40);
    int parsed = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string src;
        for (int k = len(rng); k > 0; --k) src += pieces[pick(rng)];
        try {
            parse_program(src);
            // Counted after the parse, so rejected programs do not add to it. Accepted ones also
            // go through needs_more_input, which must cope with them as well.
            ++parsed;
            (void)needs_more_input(src);
        } catch (const VemError &e) {
            // An exception of another type is not caught here and fails the test.
            EXPECT_EQ(e.code, 2) << src;
        }
    }
    // Guards the test itself: if every random program were refused, the paths for accepted input
    // would not have been exercised.
    EXPECT_GT(parsed, 0);
}
