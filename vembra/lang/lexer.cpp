// lexer.cpp -- the scanner.
#include "lexer.h"

#include "vembra/core/host_call.h"

#include <cctype>
#include <cstdlib>

namespace vembra::lang {

namespace {

// The scanner hands these out as Tok::Ident, like any name; is_keyword() tells them apart. A word
// missing here would count as an operand, so a quote right after it would be read as a transpose
// instead of opening a string.
const char *const kKeywords[] = {"if", "elseif", "else", "end", "for", "while",
                                 "break", "continue", "try", "catch",
                                 "function", "return", "then", "do"};

// Operators, longest first so that a prefix never wins over the whole.
const char *const kOperators[] = {
    ".*.", "./.", ".^", ".*", "./", ".\\", ".'", ".+", "==", "~=", "<>", "<=",
    ">=", "<", ">", "=", "+", "-", "*", "/", "\\", "^", "'", "(", ")", "[",
    "]", "{", "}", ":", "&", "|", "~", "$", "."};

// The cast matters: the ctype functions are undefined for a negative char, which a byte above 127
// can be.
bool ident_start(char c) { return std::isalpha((unsigned char)c) || c == '_'; }
bool ident_char(char c) { return std::isalnum((unsigned char)c) || c == '_'; }

[[noreturn]] void fail(int line, const std::string &what) {
    throw VemError(2, "syntax error: " + what + " (line " + std::to_string(line) + ")");
}

// A single pass over the source: run() skips blanks, scans one token and pushes it. Two pieces of
// state give the context: out_, whose last token decides what a quote means, and nesting_, whose
// last bracket decides what a newline or blank means. Both must be up to date before the next
// token is scanned.
class Scanner {
  public:
    explicit Scanner(const std::string &s) : src_(s) {}

    std::vector<Token> run() {
        while (true) {
            bool space = skip_blanks();
            // Tested after the blanks are skipped; otherwise trailing blanks would lead scan_one()
            // to the '\0' of peek() and an "unexpected character" error.
            if (pos_ >= src_.size()) break;
            Token t;
            t.line = line_;
            t.space_before = space;
            scan_one(t);
            // Only the innermost bracket counts: in "f([1\n2])" the newline is kept, because '['
            // is on top.
            if (t.kind == Tok::Newline && !nesting_.empty() && nesting_.back() == '(')
                continue; // newlines inside parentheses are blanks
            push(t);
        }
        // A default Token already has kind Tok::End, so only the line is filled in.
        Token end;
        end.line = line_;
        out_.push_back(end);
        // out_ is a member, so it would be copied without the move. The scanner is spent
        // afterwards.
        return std::move(out_);
    }

  private:
    // Held by reference: the source text must outlive the scanner.
    const std::string &src_;
    size_t pos_ = 0;
    int line_ = 1;
    std::vector<Token> out_;
    std::string nesting_; // open brackets: '(', '[', '{'

    // Gives '\0' past the end, which is neither a digit nor an identifier character, so the
    // scanning loops stop there without a bounds check.
    char peek(size_t k = 0) const {
        return pos_ + k < src_.size() ? src_[pos_ + k] : '\0';
    }

    void push(const Token &t) {
        if (t.kind == Tok::Op) {
            const std::string &o = t.text;
            if (o == "(" || o == "[" || o == "{") {
                // Tested before the bracket is added, so 10001 may be open at once and the next
                // one fails.
                if (nesting_.size() > 10000) fail(t.line, "brackets nested too deeply");
                nesting_.push_back(o[0]);
            } else if ((o == ")" || o == "]" || o == "}") && !nesting_.empty()) {
                // Pops the innermost bracket whatever its kind; kinds are not compared here.
                nesting_.pop_back();
            }
        }
        out_.push_back(t);
    }

    // Skips blanks, comments and "..." continuations; true when any was seen.
    bool skip_blanks() {
        // A // comment leaves this unset and stops before its newline, which then becomes a token
        // of its own.
        bool any = false;
        while (pos_ < src_.size()) {
            char c = src_[pos_];
            if (c == ' ' || c == '\t' || c == '\r') {
                ++pos_;
                any = true;
            } else if (c == '/' && peek(1) == '/') {
                while (pos_ < src_.size() && src_[pos_] != '\n') ++pos_;
            } else if (c == '.' && peek(1) == '.' && peek(2) == '.') {
                // Continuation: the rest of the line and its newline vanish.
                while (pos_ < src_.size() && src_[pos_] != '\n') ++pos_;
                // The newline swallowed here never reaches scan_one(), so the line is counted now.
                // A continuation at the very end of the input has none.
                if (pos_ < src_.size()) {
                    ++pos_;
                    ++line_;
                }
                // Counts as a blank, so in "[1 ...\n2]" the 2 has space_before set.
                any = true;
            } else {
                break;
            }
        }
        return any;
    }

    // The previous token ends an operand, so a quote after it transposes.
    bool after_operand() const {
        if (out_.empty()) return false;
        const Token &p = out_.back();
        switch (p.kind) {
        case Tok::Number: case Tok::Imaginary: case Tok::String: return true;
        // After a keyword an operand is still to come, so the quote in "if 'a'" opens a string.
        case Tok::Ident: return !is_keyword(p.text);
        case Tok::Op:
            return p.text == ")" || p.text == "]" || p.text == "}" ||
                   p.text == "'" || p.text == ".'" || p.text == "$";
        default: return false;
        }
    }

    void scan_one(Token &t) {
        char c = peek();
        if (c == '\n') {
            ++pos_;
            ++line_;
            t.kind = Tok::Newline;
            return;
        }
        if (c == ',') { ++pos_; t.kind = Tok::Comma; return; }
        if (c == ';') { ++pos_; t.kind = Tok::Semicolon; return; }
        // Tried before the operators, or ".5" would split into "." and 5.
        if (std::isdigit((unsigned char)c) || (c == '.' && std::isdigit((unsigned char)peek(1)))) {
            scan_number(t);
            return;
        }
        if (ident_start(c)) {
            size_t b = pos_;
            while (ident_char(peek())) ++pos_;
            t.kind = Tok::Ident;
            t.text = src_.substr(b, pos_ - b);
            return;
        }
        // Inside [ ] or { } a blank before the quote makes it a string even after an operand: "[a
        // 'b']" has two elements, while "[a' b]" transposes a. Elsewhere "a '" is still a
        // transpose.
        if (c == '"' || (c == '\'' && !(after_operand() && !(t.space_before && in_brackets())))) {
            scan_string(t, c);
            return;
        }
        // The first match wins, hence the order of the table. When "a.*.5" skips ".*.", the later
        // entry ".*" matches and ".5" is left for the next token.
        for (const char *op : kOperators) {
            size_t n = std::char_traits<char>::length(op);
            if (src_.compare(pos_, n, op) == 0) {
                // "a.*.5" is a product by .5, not a Kronecker product.
                if ((std::string(op) == ".*." || std::string(op) == "./.") &&
                    std::isdigit((unsigned char)peek(3)))
                    continue;
                pos_ += n;
                t.kind = Tok::Op;
                t.text = op;
                return;
            }
        }
        // An unprintable byte is shown in hex, its high half first: byte 1 appears as \x01.
        static const char hex[] = "0123456789abcdef";
        const unsigned char byte = (unsigned char)c;
        std::string shown = std::isprint(byte) ? std::string(1, c)
                                               : std::string("\\x") + hex[byte >> 4] + hex[byte & 15];
        fail(line_, "unexpected character '" + shown + "'");
    }

    bool in_brackets() const { return !nesting_.empty() && nesting_.back() != '('; }

    void scan_number(Token &t) {
        size_t b = pos_;
        while (std::isdigit((unsigned char)peek())) ++pos_;
        if (peek() == '.') {
            char n = peek(1);
            // "1.*2" and "1.'" keep the dot with the operator.
            bool op_dot = n == '*' || n == '/' || n == '\\' || n == '^' || n == '\'' ||
                          (n == '.' && peek(2) == '.');
            // The dot of "1..." also stays out of the number, so skip_blanks() sees the whole
            // continuation. Otherwise the dot is taken even with no digit after it, as in "3.".
            if (!op_dot) {
                ++pos_;
                while (std::isdigit((unsigned char)peek())) ++pos_;
            }
        }
        if (peek() == 'e' || peek() == 'E' || peek() == 'd' || peek() == 'D') {
            // Looks ahead before taking anything: for "1e-3", k steps over the sign to 2 and finds
            // the digit 3. Without a digit the letter stays, and the check at the end rejects it.
            size_t k = 1;
            if (peek(k) == '+' || peek(k) == '-') ++k;
            if (std::isdigit((unsigned char)peek(k))) {
                pos_ += k;
                while (std::isdigit((unsigned char)peek())) ++pos_;
            }
        }
        std::string text = src_.substr(b, pos_ - b);
        // strtod() knows no 'd' exponent, so 1d3 is rewritten as 1e3.
        for (char &ch : text)
            if (ch == 'd' || ch == 'D') ch = 'e';
        t.number = std::strtod(text.c_str(), nullptr);
        t.kind = Tok::Number;
        // The suffix must end the word: "2i" is imaginary with number 2, but "2in" falls through
        // to the error below.
        if ((peek() == 'i' || peek() == 'j') && !ident_char(peek(1))) {
            ++pos_;
            t.kind = Tok::Imaginary;
        }
        // Rejects "2x" as a whole rather than splitting it into a number and a name.
        if (ident_char(peek()))
            fail(line_, "malformed number '" + text + peek() + "'");
    }

    void scan_string(Token &t, char quote) {
        ++pos_;
        std::string s;
        while (true) {
            // A string cannot span lines, so line_ needs no update in this loop.
            if (pos_ >= src_.size() || src_[pos_] == '\n') fail(t.line, "unterminated string");
            char c = src_[pos_];
            if (c == '"' || c == '\'') {
                // Either quote ends the string; doubling it puts one inside.
                if (peek(1) == c) {
                    // Holds for both kinds of quote, whichever opened the string: "a''b" in double
                    // quotes gives a'b.
                    s.push_back(c);
                    pos_ += 2;
                    continue;
                }
                // Only the opening kind closes the string; a single quote of the other kind is
                // plain text, as in "it's".
                if (c == quote) {
                    ++pos_;
                    break;
                }
            }
            s.push_back(c);
            ++pos_;
        }
        t.kind = Tok::String;
        t.text = std::move(s);
    }
};

} // namespace

bool is_keyword(const std::string &word) {
    for (const char *k : kKeywords)
        if (word == k) return true;
    return false;
}

std::vector<Token> tokenize(const std::string &source) {
    // The temporary scanner lives until run() has returned, so its reference to `source` stays
    // valid and the tokens are moved out.
    return Scanner(source).run();
}

} // namespace vembra::lang
