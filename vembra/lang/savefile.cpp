// savefile.cpp -- writing and reading save files.
#include "savefile.h"

#include "errors.h"
#include "values.h"

#include "host/vembra_files.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace vembra::lang {

namespace {

// save_file writes this as the first line and load_text compares the start of the text with it.
constexpr const char *kMagic = "vembra-save 1";
constexpr int kMaxNesting = 64;

// Writes the bit pattern as 16 hex digits rather than a decimal, so a value reads back exactly,
// NaN and negative zero included. 1.0 becomes 3ff0000000000000.
void put_double(std::string &out, double x) {
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    char buf[20];
    std::snprintf(buf, sizeof buf, "%016" PRIx64, bits);
    out += buf;
    out.push_back('\n');
}

// Writes a kind word, a header and then the elements, calling itself for list items. Reader::value
// reads the fields in this same order, so a change here needs the matching change there.
void put_value(std::string &out, const Value &v) {
    auto dims = [&](const char *word) {
        out += word;
        out += " " + std::to_string(v.rows) + " " + std::to_string(v.cols);
    };
    switch (v.kind) {
    case Kind::Matrix:
        out += "matrix " + std::to_string(v.type) + " " + std::to_string(v.rows) + " " + std::to_string(v.cols) +
               (v.complex ? " 1\n" : " 0\n");
        for (double x : v.re) put_double(out, x);
        if (v.complex)
            for (double x : v.im) put_double(out, x);
        return;
    case Kind::Bool:
        dims("bool");
        out += "\n";
        for (int b : v.bools) out += b ? "1\n" : "0\n";
        return;
    case Kind::String:
        dims("string");
        out += "\n";
        for (auto &s : v.strs) {
            // The length prefix lets a string hold spaces, newlines or colons: "a b" is written as
            // 3:a b, and an empty string as 0: alone.
            out += std::to_string(s.size()) + ":" + s + "\n";
        }
        return;
    case Kind::Sparse:
        // Unlike a full matrix, the header also carries the entry count, placed before the complex
        // flag, because rows and columns do not tell how many entries follow.
        out += "sparse " + std::to_string(v.type) + " " + std::to_string(v.rows) + " " + std::to_string(v.cols) +
               " " + std::to_string(v.col_index.size()) + (v.complex ? " 1\n" : " 0\n");
        for (int c : v.row_count) out += std::to_string(c) + "\n";
        for (int c : v.col_index) out += std::to_string(c) + "\n";
        for (double x : v.re) put_double(out, x);
        if (v.complex)
            for (double x : v.im) put_double(out, x);
        return;
    case Kind::List:
    case Kind::TList:
        out += (v.kind == Kind::List ? "list " : "tlist ") + std::to_string(v.items.size()) + "\n";
        for (auto &it : v.items) put_value(out, it);
        return;
    }
}

// A cursor over the file's text; every read is bounds-checked.
class Reader {
  public:
    // The text is held by reference and must outlive the Reader; the path is copied and serves
    // only the error messages.
    Reader(const std::string &text, const std::string &path) : s_(text), path_(path) {}

    [[noreturn]] void bad(const std::string &why) {
        throw VemError(kErrFile, "'" + path_ + "' is not a valid save file: " + why);
    }
    bool at_end() {
        skip();
        return p_ >= s_.size();
    }
    std::string word() {
        skip();
        size_t b = p_;
        while (p_ < s_.size() && !std::isspace((unsigned char)s_[p_])) ++p_;
        if (b == p_) bad("unexpected end of file");
        return s_.substr(b, p_ - b);
    }
    long long integer(long long lo, long long hi) {
        std::string w = word();
        char *end = nullptr;
        // strtoll sets errno on overflow but never clears it, so a stale value would reject a good
        // number. *end catches trailing characters, as in "12x".
        errno = 0;
        long long x = std::strtoll(w.c_str(), &end, 10);
        if (errno || *end || x < lo || x > hi) bad("bad number '" + w + "'");
        return x;
    }
    double number() {
        std::string w = word();
        // Exactly the width put_double writes; 16 hex digits fill 64 bits, so the conversion
        // cannot overflow.
        if (w.size() != 16) bad("bad value '" + w + "'");
        char *end = nullptr;
        std::uint64_t bits = std::strtoull(w.c_str(), &end, 16);
        if (*end) bad("bad value '" + w + "'");
        double x;
        std::memcpy(&x, &bits, sizeof x);
        return x;
    }
    std::string text() {
        skip();
        std::uint64_t n = 0;
        // At most 18 digits are taken, which keeps n below 10^18 and free of overflow; a 19th
        // digit then fails the ':' test.
        size_t b = p_;
        while (p_ < s_.size() && std::isdigit((unsigned char)s_[p_]) && p_ - b < 18) n = n * 10 + unsigned(s_[p_++] - '0');
        if (p_ == b) bad("string length expected");
        if (p_ >= s_.size() || s_[p_] != ':') bad("string length without ':'");
        ++p_;
        // p_ is at most the size here, so the subtraction cannot wrap, whereas p_ + n is never
        // formed unchecked.
        if (n > s_.size() - p_) bad("string runs past the end");
        std::string t = s_.substr(p_, size_t(n));
        p_ += size_t(n);
        return t;
    }
    // Element counts are checked against what the file can still hold, so
    // a forged header cannot ask for a huge allocation.
    void room_for(std::int64_t n) {
        // Each element takes at least one character in the file, so a count above the characters
        // left cannot be honest. The min keeps the unsigned subtraction from wrapping.
        if (n > std::int64_t(s_.size() - std::min(p_, s_.size()))) bad("the data is shorter than its header");
    }

    Value value(int depth) {
        // A variable's own value has depth 0 and each enclosing list adds 1, so depth 64 is still
        // read and 65 is refused. This bounds the recursion.
        if (depth > kMaxNesting) bad("lists nested too deeply");
        std::string kind = word();
        if (kind == "matrix") {
            // Only the kinds of full matrix the language has: any other
            // type word would give a value whose words mean something else.
            int type = int(integer(0, 1 << 20));
            if (type != 1 && type != 257) bad("a matrix of type " + std::to_string(type));
            std::int64_t r = integer(-3, 0x7fffffff), c = integer(-1, 0x7fffffff);
            bool cx = integer(0, 1) != 0;
            // Negative rows fix the element count: -1 gives 1 and -3 gives 3, both only with
            // columns -1. For other sizes r * c, even doubled for complex data, still fits in 64
            // bits. A negative product from c = -1 is refused by the next test, before n is used.
            std::int64_t n = (r < 0) ? (r == -3 ? 3 : 1) : r * c;
            if ((r >= 0 && c < 0) || (r < 0 && (r == -2 || c != -1))) bad("bad dimensions");
            room_for(n * (cx ? 2 : 1));
            if (r >= 0) check_size(r, c);
            Value v;
            v.kind = Kind::Matrix;
            v.type = type;
            v.rows = int(r);
            v.cols = int(c);
            v.complex = cx;
            v.re.resize(size_t(n));
            for (auto &x : v.re) x = number();
            if (cx) {
                v.im.resize(size_t(n));
                for (auto &x : v.im) x = number();
            }
            return v;
        }
        if (kind == "bool") {
            std::int64_t r = integer(0, 0x7fffffff), c = integer(0, 0x7fffffff);
            room_for(r * c);
            check_size(r, c);
            Value v = bool_matrix(r, c);
            for (auto &b : v.bools) b = int(integer(0, 1));
            return v;
        }
        if (kind == "string") {
            std::int64_t r = integer(0, 0x7fffffff), c = integer(0, 0x7fffffff);
            room_for(r * c);
            check_size(r, c);
            Value v = string_matrix(r, c);
            // room_for has only bounded the number of strings; text() checks the length of each
            // one.
            for (auto &s : v.strs) s = text();
            return v;
        }
        if (kind == "sparse") {
            int type = int(integer(0, 1 << 20));
            if (type != 5 && type != 6 && type != 261) bad("a sparse matrix of type " + std::to_string(type));
            std::int64_t r = integer(0, 0x7fffffff), c = integer(0, 0x7fffffff);
            std::int64_t nel = integer(0, max_elements());
            bool cx = integer(0, 1) != 0;
            if (cx && type == 6) bad("a complex boolean sparse matrix");
            if (nel > r * c) bad("more sparse entries than the matrix has places");
            // Counts the words still to come: one per row, then per entry a column index, a real
            // part and an imaginary part where present. With 2 rows and 5 entries that is 2 + 5 *
            // 3 = 17 if complex, 12 if real and 7 for type 6.
            room_for(r + nel * (type == 6 ? 1 : cx ? 3 : 2));
            // A sparse value holds its row counts and entries, not r * c.
            check_size(r, 1);
            Value v;
            v.kind = Kind::Sparse;
            v.type = type;
            v.rows = int(r);
            v.cols = int(c);
            v.complex = cx;
            v.row_count.resize(size_t(r));
            std::int64_t total = 0;
            // Stores each count and sums it in one step. The total must equal nel, since the order
            // check below walks col_index by these counts and would otherwise run past its end.
            for (auto &x : v.row_count) total += (x = int(integer(0, c)));
            if (total != nel) bad("sparse row counts do not add up");
            v.col_index.resize(size_t(nel));
            // Columns are 1-based. With c = 0 no entries can exist, as nel is at most r * c; the
            // max merely keeps the range from being empty.
            for (auto &x : v.col_index) x = int(integer(1, std::max<std::int64_t>(c, 1)));
            // Within each row the columns are given in increasing order.
            size_t at = 0;
            // `at` is the index of the row's first entry. Counts {2, 0, 1} with columns {1, 3, 2}
            // pass: 1 and 3 are compared, while 2 starts another row. Equal neighbours fail too,
            // so no column repeats within a row.
            for (int count : v.row_count) {
                for (int k = 1; k < count; ++k)
                    if (v.col_index[at + size_t(k)] <= v.col_index[at + size_t(k) - 1])
                        bad("sparse column indices out of order");
                at += size_t(count);
            }
            // A boolean sparse matrix has no values: its entries are true.
            v.re.resize(type == 6 ? 0 : size_t(nel));
            for (auto &x : v.re) x = number();
            if (cx) {
                v.im.resize(size_t(nel));
                for (auto &x : v.im) x = number();
            }
            return v;
        }
        if (kind == "list" || kind == "tlist") {
            std::int64_t n = integer(0, 0x7fffffff);
            room_for(n);
            std::vector<Value> items;
            // Items are appended as they are parsed, so memory grows with the data actually read
            // and not with the count in the header.
            for (std::int64_t k = 0; k < n; ++k) items.push_back(value(depth + 1));
            return kind == "list" ? list_value(std::move(items)) : tlist_value(std::move(items));
        }
        bad("unknown value kind '" + kind + "'");
    }

  private:
    const std::string &s_;
    std::string path_;
    size_t p_ = 0;
    void skip() {
        while (p_ < s_.size() && std::isspace((unsigned char)s_[p_])) ++p_;
    }
};

} // namespace

void save_file(const std::string &path, const std::vector<NamedValue> &vars) {
    std::string out = std::string(kMagic) + "\n";
    for (auto &nv : vars) {
        // load_text reads the name back as a single word, so it must be non-empty and contain no
        // whitespace.
        out += "var " + nv.first + "\n";
        put_value(out, nv.second);
    }
    // A complete new file replaces the old one, or the old one stays.
    char err[512];
    if (vembra_safe_write(path.c_str(), out.data(), out.size(), err, sizeof err) != 0)
        throw VemError(kErrFile, err);
}

std::string read_whole_file(const std::string &path, std::size_t limit) {
    char err[512];
    char *data = nullptr;
    size_t len = 0;
    if (vembra_read_file(path.c_str(), limit, &data, &len, err, sizeof err) != 0)
        throw VemError(kErrFile, err);
    // Takes over the buffer at once, so it is freed even if building the string throws.
    const std::unique_ptr<char, decltype(&std::free)> owned(data, &std::free);
    return std::string(data, len);
}

std::vector<NamedValue> load_file(const std::string &path) {
    return load_text(read_whole_file(path, VEMBRA_SAVE_READ_LIMIT), path);
}

std::vector<NamedValue> load_text(const std::string &text, const std::string &path) {
    if (text.compare(0, std::strlen(kMagic), kMagic) != 0)
        throw VemError(kErrFile, "'" + path + "' is not a save file");
    Reader r(text, path);
    // The prefix test moved no cursor, so the two words of kMagic are skipped here; a different
    // number of words there needs as many calls.
    r.word();
    r.word(); // the magic words
    std::vector<NamedValue> vars;
    // Each value's header tells how much to read, so the next word must be "var" again. Variables
    // keep file order, repeated names are all kept, and a file with only the magic line gives an
    // empty vector.
    while (!r.at_end()) {
        if (r.word() != "var") r.bad("'var' expected");
        std::string name = r.word();
        vars.emplace_back(name, r.value(0));
    }
    return vars;
}

} // namespace vembra::lang
