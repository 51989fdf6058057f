// lexer.h -- turns source text into tokens.
//
// The lexer knows just enough context to settle the two ambiguities of a
// matrix language: a quote is a transpose after an operand and a string
// elsewhere, and a newline inside parentheses is only white space.  The
// parser settles the third one (blank-separated matrix columns) with the
// `space_before` flag of each token.
#pragma once

#include <string>
#include <vector>

namespace vembra::lang {

enum class Tok {
    Number,    // 12, 1.5e3
    Imaginary, // 2i, 1.5i
    String,    // "..." or '...'
    Ident,     // names and keywords
    Op,        // operators and brackets
    Comma,
    Semicolon,
    Newline,
    End,       // end of input
};

struct Token {
    Tok kind = Tok::End;
    std::string text; // identifier, operator, string contents
    double number = 0;
    int line = 1;
    bool space_before = false; // blank (or continuation) right before it
};

// Splits `source` into tokens ending with one Tok::End.  Throws VemError
// (code 2) on a malformed token, naming the line.
std::vector<Token> tokenize(const std::string &source);

bool is_keyword(const std::string &word);

} // namespace vembra::lang
