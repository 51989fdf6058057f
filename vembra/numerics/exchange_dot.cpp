// exchange_dot.cpp -- Graphviz DOT: the writer and a reader of the
// language's graph statements (no subgraphs).
//
// Written form: nodes are numbered ("1", "2", ...) with their names as
// labels and their positions as pos="x,y"; each arc carries its weight as
// cost, its label and its name as id, so parallel arcs stay apart.  On
// reading, a node's name is its label (or its ID), the weight is cost,
// else weight, else a numeric label, else 0.
#include "vembra/numerics/exchange.h"

#include "host/vembra_numerics.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <unordered_map>

namespace vembra::exchange {

// Turns a graph into DOT text in one pass and parses DOT text back into a graph. For reading,
// Lexer cuts the text into tokens and DotReader, a recursive descent parser, keeps one of them
// ahead in tok_ while it fills the caller's graph. Nodes come into being where a statement first
// names them, and ids_ maps each ID to its number so that later arcs find it. A fault travels up
// as false, or -1 from node(), and read() puts the line number before its reason. The number
// format and the soundness check of a graph are defined here too.
std::string number_text(double v) {
    char text[40];
    // NaN fails the equality, and an infinity passes it but fails the size test, so both go on to
    // list output. Below 1e15 a whole number has at most 15 digits: 10 gives "10" and -250 gives
    // "-250", well inside the buffer.
    if (v == std::trunc(v) && std::fabs(v) < 1e15) { // whole numbers in full, not as 1e+01
        std::snprintf(text, sizeof text, "%.0f", v);
        return text;
    }
    dlistfmt_(&v, text, sizeof text);
    return text + 1; // past list output's leading blank
}

std::string check_graph(const Graph &g) {
    size_t n = g.node_count(), m = g.arc_count();
    // The sizes are compared first because the loops below index these arrays with the node and
    // arc counts. The tail array needs no test, since its size is the arc count.
    if (g.x.size() != n || g.y.size() != n) return "positions do not match the nodes";
    if (g.head.size() != m || g.weight.size() != m || g.arc_names.size() != m || g.arc_labels.size() != m)
        return "arc fields do not match the arcs";
    if (n > most_objects || m > most_objects) return "more than " + std::to_string(most_objects) + " nodes or arcs";
    for (size_t k = 0; k < m; ++k) {
        // Ends count from 1: with three nodes, 1 to 3 pass while 0 and 4 are refused.
        if (g.tail[k] < 1 || size_t(g.tail[k]) > n || g.head[k] < 1 || size_t(g.head[k]) > n)
            return "arc " + std::to_string(k + 1) + " has an end that is no node";
        if (!std::isfinite(g.weight[k])) return "arc " + std::to_string(k + 1) + " has no finite weight";
    }
    // NaN passes because it marks a missing position. An infinity is refused by the same bound as
    // a coordinate that is merely too large.
    for (size_t k = 0; k < n; ++k)
        for (double c : {g.x[k], g.y[k]})
            if (!std::isnan(c) && !(std::fabs(c) <= most_coordinate))
                return "node " + std::to_string(k + 1) + " lies too far away";
    return "";
}

namespace {

// The inverse of the lexer's quoted_id(): a"b\c becomes "a\"b\\c". Since each backslash is
// doubled, one that ends a line of the name is not read back as a line join.
std::string quoted(const std::string &s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

} // namespace

// Nodes are written before arcs and in order, so on reading node "1" is met first and gets number
// 1 again. A node without arcs is kept this way too.
std::string write_dot(const Graph &g) {
    std::string out = std::string(g.directed ? "digraph " : "graph ") + quoted(g.name) + " {\n";
    for (size_t k = 0; k < g.node_count(); ++k) {
        out += "  \"" + std::to_string(k + 1) + "\" [label=" + quoted(g.node_names[k]);
        // A position is written only when both coordinates are known, because the reader takes pos
        // as a pair.
        if (!std::isnan(g.x[k]) && !std::isnan(g.y[k]))
            out += ", pos=\"" + number_text(g.x[k]) + "," + number_text(g.y[k]) + "\"";
        out += "];\n";
    }
    const char *op = g.directed ? " -> " : " -- ";
    // The cost is quoted because the lexer ends a bare number at the first character that is
    // neither a digit nor a point, which would cut off an exponent.
    for (size_t k = 0; k < g.arc_count(); ++k)
        out += "  \"" + std::to_string(g.tail[k]) + "\"" + op + "\"" + std::to_string(g.head[k]) + "\" [id=" +
               quoted(g.arc_names[k]) + ", label=" + quoted(g.arc_labels[k]) + ", cost=\"" +
               number_text(g.weight[k]) + "\"];\n";
    return out + "}\n";
}

namespace {

enum class Tok { End, Id, Punct, Arrow };

struct Token {
    Tok kind = Tok::End;
    std::string text; // Id: the ID's value; Punct / Arrow: the symbol
    // Keeps a quoted "node" or "graph" an ordinary ID, where the bare word would be a keyword.
    bool quoted = false;
    bool escaped = false; // \" or \\ was read in it
};

class Lexer {
  public:
    // The text is held by reference and must outlive the lexer.
    explicit Lexer(const std::string &text) : s_(text) {}
    int line() const { return line_; }
    std::string error;

    // The next token; false (with error) on a malformed one.
    bool next(Token &t) {
        // A fresh token has kind End, so at the end of the text the call succeeds and goes on
        // giving End however often it is repeated.
        t = Token();
        skip_space();
        if (i_ >= s_.size()) return true;
        char c = s_[i_];
        // Tested before numbers, which may also begin with a minus: "a--1" gives a, the operator
        // -- and 1, while "-1" alone is one number.
        if (c == '-' && i_ + 1 < s_.size() && (s_[i_ + 1] == '>' || s_[i_ + 1] == '-')) {
            t.kind = Tok::Arrow;
            t.text = s_.substr(i_, 2);
            i_ += 2;
            return true;
        }
        // strchr also finds the terminating zero of its list, so a zero byte in the text has to be
        // excluded by hand.
        if (std::strchr("{}[];,=:", c) && c != 0) {
            t.kind = Tok::Punct;
            t.text = std::string(1, c);
            ++i_;
            return true;
        }
        t.kind = Tok::Id;
        if (c == '"') return quoted_id(t);
        if (c == '<') return html_id(t);
        size_t start = i_;
        // Bytes from 0x80 up count as letters, which keeps UTF-8 names whole without decoding
        // them. The parameter is unsigned because isalnum is not defined for negative values.
        auto id_char = [](unsigned char ch) { return std::isalnum(ch) || ch == '_' || ch >= 0x80; };
        if (c == '-' || c == '.' || std::isdigit(static_cast<unsigned char>(c))) {
            ++i_;
            while (i_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[i_])) || s_[i_] == '.')) ++i_;
        } else if (id_char(static_cast<unsigned char>(c))) {
            while (i_ < s_.size() && id_char(static_cast<unsigned char>(s_[i_]))) ++i_;
        } else {
            error = "unexpected character '" + printable(c) + "'";
            return false;
        }
        t.text = s_.substr(start, i_ - start);
        return true;
    }

  private:
    // Shows a control or non-ASCII byte as hex, so a tab would appear as \x09 and the message
    // stays one printable line.
    static std::string printable(char c) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7f) return std::string(1, c);
        char text[8];
        std::snprintf(text, sizeof text, "\\x%02x", u);
        return text;
    }

    // Only blanks before s_[i_] on its line.
    bool at_line_start() const {
        // Walks back over blanks only, so an indented "#" still starts a skipped line, while a "#"
        // after a token is left for next(), which refuses it.
        size_t back = i_;
        while (back > 0 && (s_[back - 1] == ' ' || s_[back - 1] == '\t')) --back;
        return back == 0 || s_[back - 1] == '\n';
    }

    void skip_space() {
        while (i_ < s_.size()) {
            char c = s_[i_];
            if (c == '\n') {
                ++line_, ++i_;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++i_;
            } else if (c == '#' && at_line_start()) { // a preprocessor line
                while (i_ < s_.size() && s_[i_] != '\n') ++i_;
            } else if (s_.compare(i_, 2, "//") == 0) {
                while (i_ < s_.size() && s_[i_] != '\n') ++i_;
            } else if (s_.compare(i_, 2, "/*") == 0) {
                size_t end = s_.find("*/", i_ + 2);
                size_t stop = end == std::string::npos ? s_.size() : end + 2;
                for (size_t k = i_; k < stop; ++k) line_ += s_[k] == '\n';
                i_ = stop;
            } else {
                break;
            }
        }
    }

    // "..." with \" for a quote, \\ for a backslash and a backslash at a
    // line's end joining lines; "a" + "b" joins the parts.
    bool quoted_id(Token &t) {
        t.quoted = true;
        for (;;) {
            // Runs once for each part of a joined string, with i_ on that part's opening quote.
            // The text of the parts gathers in the same token.
            ++i_; // the opening quote
            for (;;) {
                if (i_ >= s_.size()) {
                    error = "a quoted string does not end";
                    return false;
                }
                char c = s_[i_];
                if (c == '"') break;
                if (c == '\n') ++line_;
                if (c == '\\' && i_ + 1 < s_.size()) {
                    char d = s_[i_ + 1];
                    if (d == '"' || d == '\\') {
                        t.text += d;
                        t.escaped = true;
                        i_ += 2;
                        continue;
                    }
                    if (d == '\n') {
                        ++line_;
                        i_ += 2;
                        continue;
                    }
                }
                // A backslash before any other character is kept along with it, so \N reaches the
                // parser as two characters and can be told apart there.
                t.text += c;
                ++i_;
            }
            ++i_; // the closing quote
            // Looking for a "+" may cross blanks, lines and comments. If no further string
            // follows, position and line count both go back, or the next call would count those
            // lines twice.
            size_t save = i_;
            int save_line = line_;
            skip_space();
            if (i_ < s_.size() && s_[i_] == '+') {
                ++i_;
                skip_space();
                if (i_ < s_.size() && s_[i_] == '"') continue;
            }
            i_ = save, line_ = save_line;
            return true;
        }
    }

    // <...> with nested angle brackets, taken as its text.
    bool html_id(Token &t) {
        // The depth starts at 0 and the first "<" raises it to 1, so <a<b>c> ends at the second
        // ">" and gives a<b>c.
        int depth = 0;
        size_t start = i_;
        for (; i_ < s_.size(); ++i_) {
            if (s_[i_] == '\n') ++line_;
            if (s_[i_] == '<') ++depth;
            if (s_[i_] == '>' && --depth == 0) {
                t.text = s_.substr(start + 1, i_ - start - 1);
                ++i_;
                return true;
            }
        }
        error = "an HTML string does not end";
        return false;
    }

    const std::string &s_;
    size_t i_ = 0;
    int line_ = 1;
};

// Matches without regard to case, but only the token's side is lowered, so `word` must be given in
// lower case.
bool keyword(const Token &t, const char *word) {
    if (t.kind != Tok::Id || t.quoted || t.text.size() != std::strlen(word)) return false;
    for (size_t k = 0; k < t.text.size(); ++k)
        if (std::tolower(static_cast<unsigned char>(t.text[k])) != word[k]) return false;
    return true;
}

bool punct(const Token &t, char c) { return t.kind == Tok::Punct && t.text[0] == c; }

// A value; `node_name` marks the written \N that stands for the node's ID.
struct AttrValue {
    std::string text;
    bool node_name = false;
};
using Attributes = std::map<std::string, AttrValue>;

class DotReader {
  public:
    DotReader(const std::string &text, Graph &g) : lex_(text), g_(g) {}

    bool read(std::string &error) {
        bool ok = graph();
        // A lexer fault takes precedence, because the parser only passes its false on and leaves
        // error_ empty. The line is the one the lexer has reached, which is that of the token last
        // looked at.
        if (!ok) error = "line " + std::to_string(lex_.line()) + ": " + (lex_.error.empty() ? error_ : lex_.error);
        return ok;
    }

  private:
    bool fail(const std::string &why) {
        error_ = why;
        return false;
    }
    // Each parsing method starts with tok_ on its first token and leaves it on the first token it
    // did not take. A failed call leaves its reason in lex_.error.
    bool advance() { return lex_.next(tok_); }

    bool graph() {
        if (!advance()) return false;
        if (keyword(tok_, "strict") && !advance()) return false;
        if (keyword(tok_, "digraph")) {
            g_.directed = true;
        } else if (keyword(tok_, "graph")) {
            g_.directed = false;
        } else {
            return fail("a DOT file starts with graph or digraph");
        }
        if (!advance()) return false;
        if (tok_.kind == Tok::Id) {
            g_.name = tok_.text;
            if (!advance()) return false;
        }
        if (!punct(tok_, '{')) return fail("'{' expected after the graph's name");
        if (!advance()) return false;
        // A statement that succeeds has taken at least one token, so the loop moves forward and
        // ends at '}' or at the end of the text. The semicolon between statements is optional.
        while (!punct(tok_, '}')) {
            if (tok_.kind == Tok::End) return fail("the graph does not end with '}'");
            if (!statement()) return false;
            if (punct(tok_, ';') && !advance()) return false;
        }
        if (!advance()) return false;
        if (tok_.kind != Tok::End) return fail("text after the graph's closing '}'");
        return true;
    }

    bool statement() {
        if (keyword(tok_, "subgraph") || punct(tok_, '{')) return fail("subgraphs are not read");
        if (keyword(tok_, "node") || keyword(tok_, "edge") || keyword(tok_, "graph")) {
            Attributes &target = keyword(tok_, "node") ? node_defaults_
                                 : keyword(tok_, "edge") ? edge_defaults_ : graph_attributes_;
            if (!advance()) return false;
            return attribute_lists(target);
        }
        if (tok_.kind != Tok::Id) return fail("a statement expected, not '" + tok_.text + "'");
        Token first = tok_;
        if (!advance()) return false;
        if (punct(tok_, '=')) { // a graph attribute
            if (!advance()) return false;
            if (tok_.kind != Tok::Id) return fail("a value expected after '='");
            graph_attributes_[first.text] = {tok_.text};
            return advance();
        }
        std::vector<std::string> ends = {first.text};
        if (!port()) return false;
        while (tok_.kind == Tok::Arrow) {
            // The operator must fit the opening keyword: "->" is taken only in a digraph and "--"
            // only in a graph.
            if ((tok_.text == "->") != g_.directed)
                return fail(std::string("'") + tok_.text + "' in a " + (g_.directed ? "digraph" : "graph"));
            if (!advance()) return false;
            if (punct(tok_, '{') || keyword(tok_, "subgraph")) return fail("subgraphs are not read");
            if (tok_.kind != Tok::Id) return fail("a node expected after the arc's operator");
            ends.push_back(tok_.text);
            if (!advance() || !port()) return false;
        }
        Attributes attrs;
        if (!attribute_lists(attrs)) return false;
        if (ends.size() == 1) return node(ends[0], attrs) >= 0;
        // The defaults are copied first and the arc's own attributes laid over them. A later edge
        // statement therefore changes only the arcs that follow it.
        Attributes full = edge_defaults_;
        for (auto &kv : attrs) full[kv.first] = kv.second;
        // A chain gives one arc per neighbouring pair: a -> b -> c [cost=2] adds a to b and b to
        // c, both with weight 2. The tail is looked up before the head, so new nodes are numbered
        // in reading order.
        for (size_t k = 0; k + 1 < ends.size(); ++k) {
            int tail = node(ends[k], {}), head = node(ends[k + 1], {});
            if (tail < 0 || head < 0 || !arc(tail, head, full)) return false;
        }
        return true;
    }

    // ":port" or ":port:compass" after a node is read and dropped.
    bool port() {
        for (int k = 0; k < 2 && punct(tok_, ':'); ++k) {
            if (!advance()) return false;
            if (tok_.kind != Tok::Id) return fail("a port name expected after ':'");
            if (!advance()) return false;
        }
        return true;
    }

    bool attribute_lists(Attributes &into) {
        while (punct(tok_, '[')) {
            if (!advance()) return false;
            while (!punct(tok_, ']')) {
                if (tok_.kind != Tok::Id) return fail("an attribute name expected, not '" + tok_.text + "'");
                std::string name = tok_.text;
                if (!advance()) return false;
                AttrValue value{"true"};
                if (punct(tok_, '=')) {
                    if (!advance()) return false;
                    if (tok_.kind != Tok::Id) return fail("a value expected for " + name);
                    // The bare \N means the node's ID. Written as \\N it sets `escaped` and stays
                    // literal text, which is how a node really named \N survives write_dot().
                    value = {tok_.text, tok_.text == "\\N" && !tok_.escaped};
                    if (!advance()) return false;
                }
                // A repeated name overwrites the earlier value, within one list and across
                // several.
                into[name] = value;
                if ((punct(tok_, ',') || punct(tok_, ';')) && !advance()) return false;
            }
            if (!advance()) return false;
        }
        return true;
    }

    // The number of node `id` (made when new, with the node defaults), its
    // attributes applied; -1 on a fault.
    int node(const std::string &id, const Attributes &attrs) {
        auto it = ids_.find(id);
        int number;
        if (it == ids_.end()) {
            if (g_.node_count() >= most_objects) {
                fail("more than " + std::to_string(most_objects) + " nodes");
                return -1;
            }
            g_.node_names.push_back(id);
            g_.x.push_back(NAN);
            g_.y.push_back(NAN);
            // Taken after the push, so the first node gets 1 and number - 1 is its index in the
            // node arrays. The limit of most_objects keeps the count well within int.
            number = int(g_.node_count());
            ids_.emplace(id, number);
            // Defaults are applied once, when the node is made, so a later node statement leaves
            // existing nodes alone. The node's own attributes follow and win.
            if (!node_attributes(number, id, node_defaults_)) return -1;
        } else {
            number = it->second;
        }
        return node_attributes(number, id, attrs) ? number : -1;
    }

    bool node_attributes(int number, const std::string &id, const Attributes &attrs) {
        size_t k = size_t(number) - 1;
        auto label = attrs.find("label");
        if (label != attrs.end()) g_.node_names[k] = label->second.node_name ? id : label->second.text;
        auto pos = attrs.find("pos");
        if (pos != attrs.end()) {
            const char *p = pos->second.text.c_str();
            char *end = nullptr;
            double x = std::strtod(p, &end);
            bool ok = end != p && *end == ',';
            double y = ok ? std::strtod(end + 1, &end) : 0;
            // Graphviz marks a pinned position with a trailing "!", so both "3,4" and "3,4!" give
            // x = 3 and y = 4.
            ok = ok && (*end == 0 || (end[0] == '!' && end[1] == 0));
            // Written as a negated "within" test so that NaN, for which every comparison is false,
            // is refused together with infinities and large values.
            if (!ok || !(std::fabs(x) <= most_coordinate && std::fabs(y) <= most_coordinate))
                return fail("node " + id + ": pos must be \"x,y\" with numbers within 1e8");
            g_.x[k] = x, g_.y[k] = y;
        }
        return true;
    }

    bool arc(int tail, int head, const Attributes &attrs) {
        if (g_.arc_count() >= most_objects) return fail("more than " + std::to_string(most_objects) + " arcs");
        size_t number = g_.arc_count() + 1;
        double w = 0;
        auto pick = [&](const char *name) { return attrs.count(name) ? &attrs.at(name).text : nullptr; };
        const std::string *given = pick("cost") ? pick("cost") : pick("weight");
        const std::string *label = pick("label");
        // A given cost or weight must be a finite number or the read fails. A label is only tried:
        // label="5" gives weight 5, while label="road" leaves it 0.
        const std::string *text = given ? given : label;
        if (text) {
            char *end = nullptr;
            double v = std::strtod(text->c_str(), &end);
            // strtod stops at once on an empty text, where *end is already 0, so without the first
            // test an empty weight would pass as 0.
            bool numeric = !text->empty() && *end == 0 && std::isfinite(v);
            if (numeric) w = v;
            else if (given) return fail("arc " + std::to_string(number) + ": the weight \"" + *given + "\" is no finite number");
        }
        g_.tail.push_back(tail);
        g_.head.push_back(head);
        g_.weight.push_back(w);
        const std::string *id = pick("id");
        // An arc without an id is named by its number. One without a label shows its weight, so
        // cost=2.5 alone gives the label "2.5".
        g_.arc_names.push_back(id ? *id : std::to_string(number));
        g_.arc_labels.push_back(label ? *label : number_text(w));
        return true;
    }

    Lexer lex_;
    Graph &g_;
    Token tok_;
    std::string error_;
    Attributes node_defaults_, edge_defaults_, graph_attributes_;
    // Needed beside node_names because a label replaces the name there, while arcs go on referring
    // to the ID.
    std::unordered_map<std::string, int> ids_;
};

} // namespace

// The result is cleared before reading and again on a fault, so the caller gets a whole graph or
// an empty one. On success `error` is left as it was.
bool read_dot(const std::string &text, Graph &g, std::string &error) {
    g = Graph();
    DotReader reader(text, g);
    if (!reader.read(error)) {
        g = Graph();
        return false;
    }
    return true;
}

} // namespace vembra::exchange
