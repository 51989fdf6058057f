// The handover file on disk and in bytes: a private directory, exclusive
// creation without following links, removal after reading, and the
// little-endian columns, each length checked against what is left.
#include "graph/handover.h"
#include "host/vembra_graphics.h"
#include "window/modes.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace handover {

namespace {

// That is 1073741824 bytes. The limit is applied to the size reported at opening and again to the
// running total.
constexpr std::size_t read_limit = std::size_t(1) << 30;

// On failure why receives only the end of a sentence; directory puts the path in front. lstat is
// used so that a link to a directory is seen as a link and refused.
bool private_dir(const std::string &dir, std::string &why) {
    struct stat st;
    if (lstat(dir.c_str(), &st) != 0) {
        why = "cannot be examined: " + std::string(std::strerror(errno));
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        why = "is not a directory";
        return false;
    }
    // 022 is the write permission of group and others: 0755 passes, while 0775 and a shared 1777
    // directory are refused. Read permission for others is not tested.
    if (st.st_uid != geteuid() || (st.st_mode & 022) != 0) {
        why = "is not private to this user";
        return false;
    }
    return true;
}

// These are the six white space characters of the C locale. Fields on a .graph line are separated
// by blanks, so a name holding one would split in two.
bool has_blank(const std::string &s) {
    return s.find_first_of(" \t\r\n\v\f") != std::string::npos;
}

// ---- encoding ----

void put_int(std::string &out, int value) {
    // Working on the unsigned value keeps the shifts well defined for negative numbers and makes
    // the byte order independent of the machine: 258 becomes 02 01 00 00.
    std::uint32_t u = static_cast<std::uint32_t>(value);
    for (int k = 0; k < 4; ++k)
        out.push_back(static_cast<char>((u >> (8 * k)) & 0xff));
}

void put_real(std::string &out, double value) {
    std::uint64_t u;
    // The bit pattern is copied rather than converted, so every double, NaN included, travels
    // without rounding.
    std::memcpy(&u, &value, sizeof u);
    for (int k = 0; k < 8; ++k)
        out.push_back(static_cast<char>((u >> (8 * k)) & 0xff));
}

// The string "ab" takes seven bytes: 02 00 00 00, then 61 62, then 00. An empty string takes five,
// the minimum that Reader::texts relies on.
void put_string(std::string &out, const std::string &s) {
    put_int(out, static_cast<int>(s.size()));
    out += s;
    out.push_back('\0');
}

// No element count is written. The reader derives it from the node and arc counts in the header,
// so a column of another length would shift everything after it.
template <typename T, typename F> void put_all(std::string &out, const std::vector<T> &v, F put) {
    for (const T &x : v)
        put(out, x);
}

// ---- decoding ----

struct Bad {
    // The text that decode returns; the exception is caught there.
    std::string why;
};

// Walks the bytes once from front to back. Each read first passes through need, so at_ never goes
// beyond the end and left cannot wrap round. A failed read throws Bad instead of returning a
// value.
class Reader {
  public:
    explicit Reader(const std::string &bytes) : bytes_(bytes) {}
    std::size_t left() const { return bytes_.size() - at_; }
    void need(std::size_t count, std::size_t size, const char *what) {
        // Dividing what is left avoids the overflow that count * size could produce. With 10 bytes
        // left and size 4, two items fit and a count of 3 is refused.
        if (size != 0 && count > left() / size)
            throw Bad{std::string("it ends inside ") + what};
    }
    int integer(const char *what) {
        need(1, 4, what);
        std::uint32_t u = 0;
        // The cast to unsigned char matters where char is signed: a byte of ff would otherwise
        // widen to ffffffff and spoil the higher bytes.
        for (int k = 0; k < 4; ++k)
            u |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes_[at_ + k])) << (8 * k);
        at_ += 4;
        return static_cast<int>(u);
    }
    double real(const char *what) {
        need(1, 8, what);
        std::uint64_t u = 0;
        for (int k = 0; k < 8; ++k)
            u |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes_[at_ + k])) << (8 * k);
        at_ += 8;
        double value;
        std::memcpy(&value, &u, sizeof value);
        return value;
    }
    std::string text(const char *what) {
        int length = integer(what);
        // The range is tested before the length is turned into a size_t, where a negative value
        // would become enormous.
        if (length < 0 || length > GRAPH_NAME_MAX)
            throw Bad{std::string("a string of ") + what + " has the length " + std::to_string(length)};
        need(static_cast<std::size_t>(length) + 1, 1, what);
        std::string s = bytes_.substr(at_, static_cast<std::size_t>(length));
        // The terminator must stand exactly after the text and nowhere inside it, so code that
        // later takes c_str() sees the whole string.
        if (bytes_[at_ + static_cast<std::size_t>(length)] != '\0' || s.find('\0') != std::string::npos)
            throw Bad{std::string("a string of ") + what + " is not ended where its length says"};
        at_ += static_cast<std::size_t>(length) + 1;
        return s;
    }
    void ints(std::vector<int> &v, int count, const char *what) {
        // Space is checked before the resize, so a false count in a short file ends in a message
        // instead of a huge allocation.
        need(static_cast<std::size_t>(count), 4, what);
        v.resize(static_cast<std::size_t>(count));
        for (int &x : v)
            x = integer(what);
    }
    void reals(std::vector<double> &v, int count, const char *what) {
        need(static_cast<std::size_t>(count), 8, what);
        v.resize(static_cast<std::size_t>(count));
        for (double &x : v)
            x = real(what);
    }
    void texts(std::vector<std::string> &v, int count, const char *what) {
        need(static_cast<std::size_t>(count), 5, what); // each at least its length and NUL
        v.resize(static_cast<std::size_t>(count));
        for (std::string &s : v)
            s = text(what);
    }

  private:
    // Only a reference is kept: the string must outlive the reader.
    const std::string &bytes_;
    std::size_t at_ = 0;
};

// Every column length comes from these counts, so limiting them here makes the later conversions
// to size_t harmless.
int count(Reader &r, const char *what) {
    int n = r.integer(what);
    if (n < 0 || n > GRAPH_COUNT_MAX)
        throw Bad{std::string("the number of ") + what + " is " + std::to_string(n)};
    return n;
}

} // namespace

// Tests the counts first, since the sizes n and a mean nothing for negative ones. Arc ends are not
// compared with the number of nodes here; load_comm_graph does that.
std::string check(const Columns &c) {
    auto n = static_cast<std::size_t>(c.nodes), a = static_cast<std::size_t>(c.arcs);
    if (c.nodes < 0 || c.arcs < 0 || c.nodes > GRAPH_COUNT_MAX || c.arcs > GRAPH_COUNT_MAX)
        return "the numbers of nodes and arcs must lie between 0 and " + std::to_string(GRAPH_COUNT_MAX);
    for (const std::vector<std::string> *names : {&c.node_names, &c.arc_names, &c.node_label, &c.arc_label})
        for (const std::string &s : *names)
            if (s.size() > GRAPH_NAME_MAX || s.find('\0') != std::string::npos)
                return "a name or label is longer than " + std::to_string(GRAPH_NAME_MAX) + " bytes";
    if (c.tail.size() != a || c.head.size() != a || c.node_names.size() != n || c.arc_names.size() != a ||
        (c.node_labels && c.node_label.size() != n) || (c.arc_labels && c.arc_label.size() != a))
        return "the columns do not match the numbers of nodes and arcs";
    // Labels are left out on purpose of this loop: they may hold blanks, names may not.
    for (const std::vector<std::string> *names : {&c.node_names, &c.arc_names})
        for (const std::string &s : *names)
            if (has_blank(s))
                return "the name \"" + s.substr(0, 40) + "\" holds white space";
    if (c.nodes >= 2) {
        // Sorting pointers avoids copying the strings and brings equal names together: b, a, b
        // becomes a, b, b, and the last pair is reported. Empty names are skipped, so several
        // nodes may be unnamed. Arc names may repeat.
        std::vector<const std::string *> sorted;
        for (const std::string &s : c.node_names)
            if (!s.empty())
                sorted.push_back(&s);
        std::sort(sorted.begin(), sorted.end(), [](const std::string *x, const std::string *y) { return *x < *y; });
        for (std::size_t k = 1; k < sorted.size(); ++k)
            if (*sorted[k - 1] == *sorted[k])
                return "Bad graph file. Node \"" + *sorted[k] + "\" is duplicated";
    }
    return "";
}

// The order of the calls is the file format, and decode must follow it step by step; a change here
// needs the same change there. The columns are not checked here, so check has to be called
// beforehand.
std::string encode(const Columns &c) {
    std::string out;
    put_int(out, c.directed);
    put_real(out, c.unused_real);
    put_int(out, c.nodes);
    put_int(out, c.arcs);
    put_all(out, c.tail, put_int);
    put_all(out, c.head, put_int);
    put_all(out, c.node_names, put_string);
    for (const std::vector<int> *v : {&c.node_type, &c.node_x, &c.node_y, &c.node_color, &c.node_diameter,
                                      &c.node_border, &c.node_font})
        put_all(out, *v, put_int);
    put_all(out, c.node_demand, put_real);
    put_all(out, c.arc_names, put_string);
    for (const std::vector<int> *v : {&c.arc_color, &c.arc_width, &c.arc_hiwidth, &c.arc_font})
        put_all(out, *v, put_int);
    for (const std::vector<double> &v : c.arc_reals)
        put_all(out, v, put_real);
    for (int d : c.defaults)
        put_int(out, d);
    // The flag is always written, the label column only when it is set, so the reader knows
    // whether to expect one.
    put_int(out, c.node_labels ? 1 : 0);
    if (c.node_labels)
        put_all(out, c.node_label, put_string);
    put_int(out, c.arc_labels ? 1 : 0);
    if (c.arc_labels)
        put_all(out, c.arc_label, put_string);
    return out;
}

// On failure c may be partly filled and must not be used. Only Bad is caught; running out of
// memory passes to the caller as std::bad_alloc.
std::string decode(const std::string &bytes, Columns &c) {
    try {
        Reader r(bytes);
        c.directed = r.integer("the graph kind");
        c.unused_real = r.real("the header");
        // Both counts must be read before the columns, whose lengths they give.
        c.nodes = count(r, "nodes");
        c.arcs = count(r, "arcs");
        r.ints(c.tail, c.arcs, "the arc tails");
        r.ints(c.head, c.arcs, "the arc heads");
        r.texts(c.node_names, c.nodes, "the node names");
        for (std::vector<int> *v : {&c.node_type, &c.node_x, &c.node_y, &c.node_color, &c.node_diameter,
                                    &c.node_border, &c.node_font})
            r.ints(*v, c.nodes, "the node columns");
        r.reals(c.node_demand, c.nodes, "the node demands");
        r.texts(c.arc_names, c.arcs, "the arc names");
        for (std::vector<int> *v : {&c.arc_color, &c.arc_width, &c.arc_hiwidth, &c.arc_font})
            r.ints(*v, c.arcs, "the arc columns");
        for (std::vector<double> &v : c.arc_reals)
            r.reals(v, c.arcs, "the arc values");
        for (int &d : c.defaults)
            d = r.integer("the defaults");
        c.node_labels = r.integer("the label flags") != 0;
        if (c.node_labels)
            r.texts(c.node_label, c.nodes, "the node labels");
        c.arc_labels = r.integer("the label flags") != 0;
        if (c.arc_labels)
            r.texts(c.arc_label, c.arcs, "the arc labels");
        // Leftover bytes mean that the file and this sequence of reads disagree, so the columns
        // are refused even though each one could be read.
        if (r.left() != 0)
            return std::to_string(r.left()) + " bytes follow the last column";
    } catch (const Bad &bad) {
        return bad.why;
    }
    return check(c);
}

// The parent is examined first, because anyone able to write there could exchange the subdirectory
// after it had been checked.
std::string directory(std::string &why) {
    std::string base = get_vem_tmp_dir();
    if (!private_dir(base, why)) {
        why = "the temporary directory " + base + " " + why;
        return "";
    }
    std::string dir = base + "/vemgraph";
    // An existing entry is not an error at this point; private_dir then decides whether it is a
    // suitable directory.
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        why = dir + " cannot be made: " + std::strerror(errno);
        return "";
    }
    if (!private_dir(dir, why)) {
        why = dir + " " + why;
        return "";
    }
    return dir;
}

// Each window has its own file, for example plexor.3 for window 3, so handovers to different
// windows do not collide.
std::string file_path(const std::string &dir, int window) { return dir + "/plexor." + std::to_string(window); }

bool write_file(const std::string &path, const std::string &bytes, std::string &why) {
    // Having no earlier file is the normal case, hence the exception for ENOENT.
    if (unlink(path.c_str()) != 0 && errno != ENOENT) {
        why = path + " cannot be replaced: " + std::strerror(errno);
        return false;
    }
    // O_EXCL makes the open fail if something has appeared under this name since the unlink, so an
    // existing file is never written into.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        why = path + ": " + std::strerror(errno);
        return false;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write may take only part of the bytes, so the loop continues from done. A signal before
        // anything was written causes a retry.
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // errno is turned into text before close and unlink can change it. Removing the
            // partial file keeps a reader from finding half a graph.
            why = path + ": " + std::strerror(errno);
            close(fd);
            unlink(path.c_str());
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    // Some file systems report a write error only at close, so its result counts as well.
    if (close(fd) != 0) {
        why = path + ": " + std::strerror(errno);
        unlink(path.c_str());
        return false;
    }
    return true;
}

namespace {

bool read_bytes(const std::string &path, std::string &bytes, std::string &why) {
    // Without O_NONBLOCK, opening a named pipe would wait for a writer; with it the open returns
    // and the type test below refuses the pipe.
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    struct stat st;
    // fstat looks at the opened descriptor, so the tests apply to the very file that is then read,
    // even if the path changes meanwhile.
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
              static_cast<unsigned long long>(st.st_size) <= read_limit;
    if (!ok) {
        why = "not a regular file of this user within the size limit";
        close(fd);
        return false;
    }
    bytes.clear();
    char buffer[65536];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            why = std::strerror(errno);
            close(fd);
            return false;
        }
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(n));
        // The file may have grown since fstat, so the total is checked again after each block.
        if (bytes.size() > read_limit) {
            why = "larger than the size limit";
            close(fd);
            return false;
        }
    }
    close(fd);
    return true;
}

} // namespace

// The file goes in every case: unlink removes a planted link itself, never
// what it points at.
bool read_file(const std::string &path, std::string &bytes, std::string &why) {
    bool ok = read_bytes(path, bytes, why);
    // A handover is read once: the bytes are already in memory, and a second read of the same path
    // finds nothing until a new file is written. The result of unlink does not affect the return
    // value.
    unlink(path.c_str());
    return ok;
}

} // namespace handover
