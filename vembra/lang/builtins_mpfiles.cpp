// builtins_mpfiles.cpp -- one max-plus matrix per file through the
// plug-in's own save and load functions, and direct access to the
// element-wise gateway's numbered functions, and the test matrices:
// mpsave mpload mpfunction first testmatrix.
#include "builtins.h"

#include "host/vembra_files.h"
#include "host/vembra_numerics.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace vembra::lang {

namespace {

constexpr int kSave = 37;
constexpr int kLoad = 38;
// The sparse function gateway's save and load (impspelm_).
constexpr int kSparseSave = 4;
constexpr int kSparseLoad = 5;

void need_files(const Interpreter &in, const CallContext &c) {
    if (!in.files_allowed())
        throw VemError(kErrFile, c.name + ": files are not available here");
}

// A host file unit that is closed on every path out.  A unit that
// replaces a file puts its content in place only through finish(); on any
// other way out the file keeps its old content.
class Unit {
public:
    Unit(const std::string &path, const char *mode, const std::string &who)
        : unit_(vembra_unit_open(path.c_str(), mode)), who_(who) {
        if (unit_ == 0)
            throw VemError(kErrFile, who + ": " + vembra_unit_message());
    }
    ~Unit() {
        if (unit_ != 0)
            vembra_unit_discard(unit_);
    }
    Unit(const Unit &) = delete;
    Unit &operator=(const Unit &) = delete;
    Value number() const { return real_scalar(unit_); }
    void finish() {
        const int unit = unit_;
        unit_ = 0;
        if (vembra_unit_close(unit) != 0)
            throw VemError(kErrFile, who_ + ": " + vembra_unit_message());
    }

private:
    int unit_;
    std::string who_;
};

// True when the first record of the file at path holds a sparse matrix:
// its type word (after the 8-byte mark, the byte order and the size) has
// base 5.  Only chooses the gateway; the load itself checks the record.
bool holds_sparse(const std::string &path) {
    // Opened as the unit was: a path swapped for a pipe or a device after
    // the unit was opened is refused, never waited on or read, and one
    // outside the folder files are confined to is not read either.
    std::FILE *f = vembra_open_regular(path.c_str(), nullptr, 0);
    if (!f)
        return false;
    unsigned char head[20];
    const bool whole = std::fread(head, 1, sizeof head, f) == sizeof head;
    std::fclose(f);
    int type = 0;
    if (whole)
        std::memcpy(&type, head + 16, sizeof type);
    return whole && (type == 5 || type == 6 || (type > 256 && type % 8 == 5));
}

// mpsave(path, A): writes the max-plus matrix A (full or sparse) to path.
std::vector<Value> bi_mpsave(Interpreter &in, CallContext &c) {
    need_files(in, c);
    want_args(c, 2, 2);
    const std::string path = arg_string(c.args[0], c.name, 1);
    if (c.args[1].type != 257 && c.args[1].type != 261)
        raise_arg_type(c.name, 2, "a max-plus matrix");
    Unit unit(path, "wb", c.name);
    if (c.args[1].type == 261)
        call_sparse_function(kSparseSave, {c.args[1], unit.number()}, 1);
    else
        call_algebra_function(kSave, {c.args[1], unit.number()}, 1);
    unit.finish();
    return {};
}

// mpload(path): the max-plus matrix (full or sparse) that mpsave wrote.
std::vector<Value> bi_mpload(Interpreter &in, CallContext &c) {
    need_files(in, c);
    want_args(c, 1, 1);
    const std::string path = arg_string(c.args[0], c.name, 1);
    Unit unit(path, "rb", c.name);
    if (holds_sparse(path))
        return call_sparse_function(kSparseLoad, {unit.number()}, 1);
    return call_algebra_function(kLoad, {unit.number()}, 1);
}

// The gateway reads each argument's words in the layout of a matrix, so
// it is given only what the builtins hand it: full or max-plus sparse
// matrices, an option string after them, the name of a test matrix
// (function 22) and the one list of max and min (functions 16, 17).  A
// string, boolean or list elsewhere would be read as a matrix header and
// data: error 53, before any gateway runs.
void check_gateway_arguments(int fn, const std::vector<Value> &args, const std::string &who) {
    for (size_t k = 0; k < args.size(); ++k) {
        const Value &a = args[k];
        const bool numbers = a.kind == Kind::Matrix || (a.kind == Kind::Sparse && a.is_maxplus());
        const bool option = a.kind == Kind::String && k > 0 && k + 1 == args.size();
        const bool test_matrix_name = a.kind == Kind::String && fn == 22 && k == 0;
        const bool extremum_list = a.kind == Kind::List && (fn == 16 || fn == 17) && args.size() == 1;
        if (!numbers && !option && !test_matrix_name && !extremum_list)
            raise(kErrArgType2, "wrong type of argument: a real or complex matrix is expected: argument " +
                                    std::to_string(k + 2) + " of " + who);
    }
}

// mpfunction(n, args...): function n (1 to 39) of the element-wise
// gateway on the arguments, for the numbers no builtin name reaches.
std::vector<Value> bi_mpfunction(Interpreter &, CallContext &c) {
    if (c.args.empty())
        raise_arg_count(c.name, "at least 1");
    const Value &n = c.args[0];
    if (n.kind != Kind::Matrix || n.rows != 1 || n.cols != 1 || n.complex ||
        !(n.re[0] >= 1 && n.re[0] <= 39) || n.re[0] != std::floor(n.re[0]))
        raise_arg_type(c.name, 1, "a function number from 1 to 39");
    std::vector<Value> args(c.args.begin() + 1, c.args.end());
    check_gateway_arguments(int(n.re[0]), args, c.name);
    return call_algebra_function(int(n.re[0]), args, c.nargout < 1 ? 1 : c.nargout);
}

// testmatrix(name, n): the Hilbert ("h..."), Frank ("f...") or magic
// square of order n, computed by the plug-in; plain unless an argument is
// max-plus (then the call goes to the gateway directly).
std::vector<Value> bi_testmatrix(Interpreter &, CallContext &c) {
    want_args(c, 2, 2);
    Value m = call_algebra_function(22, c.args, 1).at(0);
    return call_algebra_function(34, {m, real_scalar(0)}, 1);
}

// first(A): the first element of A (empty when A is); max-plus
// arguments go to the gateway directly.
std::vector<Value> bi_first(Interpreter &, CallContext &c) {
    want_args(c, 1, 1);
    const Value &a = c.args[0];
    if (a.kind != Kind::Matrix)
        raise_arg_type(c.name, 1, "a matrix");
    if (a.re.empty())
        return one(a);
    Value v = a;
    v.rows = v.cols = 1;
    v.re.resize(1);
    if (v.complex)
        v.im.resize(1);
    return one(v);
}

const Builtin kTable[] = {
    {"mpsave", bi_mpsave, "mpsave(path, A): writes the max-plus matrix A to a file, bit for bit"},
    {"mpload", bi_mpload, "mpload(path): the max-plus matrix mpsave wrote"},
    {"mpfunction", bi_mpfunction,
     "mpfunction(n, ...): function n of the max-plus function gateway on the arguments"},
    {"first", bi_first, "first(A): the first element of A"},
    {"testmatrix", bi_testmatrix, "testmatrix(\"magic\" | \"frank\" | \"hilb\", n): a test matrix of order n"},
    {nullptr, nullptr, nullptr},
};

} // namespace

const Builtin *mpfile_builtins() { return kTable; }

} // namespace vembra::lang
