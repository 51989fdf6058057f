// File units and the saving and loading of stack variables.
//
// A saved variable is one record:
//   8 bytes   "VEMVAR1\n"
//   int32     0x01020304, the byte order of the writer (a reader with the
//             other order refuses the file rather than misread it)
//   int32     w, the size of the variable in 32-bit words
//   w words   the variable exactly as it lies in the arena, header first
//             (type word, rows, columns, ...), doubles bit for bit
// Records follow one another on a unit, so one file holds several
// variables.  Full matrices (any algebra, real or complex, including the
// identity-shaped and loop-range forms), booleans and sparse matrices
// (plain, boolean, any algebra) can be saved.
#include "host/libvembra.h"
#include "host/vembra_files.h"
#include "host/vembra_numerics.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kMagic[8] = {'V', 'E', 'M', 'V', 'A', 'R', '1', '\n'};
constexpr int kByteOrder = 0x01020304;

// Unit k is units[k - 1]: its stream, and for a unit opened with "wb" the
// replacement the stream belongs to; both null when closed.
struct Unit {
    FILE *file = nullptr;
    vembra_replacement *replacing = nullptr;
};
std::vector<Unit> units;
char unit_message[512];

FILE *unit_file(int unit) {
    if (unit < 1 || unit > int(units.size()))
        return nullptr;
    return units[size_t(unit - 1)].file;
}

int add_unit(Unit u) {
    for (size_t k = 0; k < units.size(); ++k)
        if (!units[k].file) {
            units[k] = u;
            return int(k + 1);
        }
    units.push_back(u);
    return int(units.size());
}

// Appending writes into the file itself, so it must be a regular one.
FILE *open_appending(const char *path) {
    if (vembra_file_permitted(path, unit_message, sizeof unit_message) != 0)
        return nullptr;
    const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        std::snprintf(unit_message, sizeof unit_message, "cannot open '%s': %s", path, std::strerror(errno));
        return nullptr;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        std::snprintf(unit_message, sizeof unit_message, "cannot write '%s': it is not a regular file", path);
        close(fd);
        return nullptr;
    }
    FILE *f = fdopen(fd, "ab");
    if (!f)
        close(fd);
    return f;
}

int refuse(int *ierr, const std::string &text) {
    *ierr = 1;
    cerro(text.c_str());
    return 0;
}

// Size in words of the variable whose header is at il, or -1 when the
// header does not describe a variable that can be saved.
long long variable_words(int il, long long available) {
    int type = istk(il);
    if (type < 0 || available < 4)
        return -1;
    int m = istk(il + 1), n = istk(il + 2), c = istk(il + 3);
    if (type == VEMBRA_T_BOOL) {
        if (m < 0 || n < 0)
            return -1;
        return 3 + (long long)m * n;
    }
    if (c != 0 && c != 1)
        return -1;
    int base = type % 8;
    if (base == VEMBRA_T_MATRIX) {
        long long mn;
        if (m == -1 && n == -1)
            mn = 1;
        else if (m == -3 && n == -1)
            mn = 3;
        else if (m >= 0 && n >= 0)
            mn = (long long)m * n;
        else
            return -1;
        return 4 + 2 * mn * (1 + c);
    }
    if (base == VEMBRA_T_SPARSE || base == VEMBRA_T_BSPARSE) {
        if (m < 0 || n < 0 || available < 5)
            return -1;
        long long nel = istk(il + 4);
        if (nel < 0 || nel > (long long)m * n)
            return -1;
        long long ints = 5 + m + nel;
        if (ints & 1) // il is odd: the doubles start on the next even offset
            ++ints;
        long long values = base == VEMBRA_T_SPARSE ? nel * (1 + c) : 0;
        return ints + 2 * values;
    }
    return -1;
}

} // namespace

extern "C" int vembra_unit_open(const char *path, const char *mode) {
    unit_message[0] = '\0';
    if (!path || !mode) {
        std::snprintf(unit_message, sizeof unit_message, "no file name or mode");
        return 0;
    }
    Unit u;
    const std::string m = mode;
    if (m == "rb") {
        u.file = vembra_open_regular(path, unit_message, sizeof unit_message);
    } else if (m == "wb") {
        u.replacing = vembra_replace_begin(path, unit_message, sizeof unit_message);
        u.file = vembra_replace_stream(u.replacing);
    } else if (m == "ab") {
        u.file = open_appending(path);
    } else {
        std::snprintf(unit_message, sizeof unit_message, "unknown file mode '%s'", mode);
    }
    return u.file ? add_unit(u) : 0;
}

extern "C" const char *vembra_unit_message(void) { return unit_message; }

extern "C" int vembra_unit_close(int unit) {
    if (!unit_file(unit))
        return -1;
    const Unit u = units[size_t(unit - 1)];
    units[size_t(unit - 1)] = Unit{};
    if (u.replacing)
        return vembra_replace_commit(u.replacing, unit_message, sizeof unit_message);
    return std::fclose(u.file) == 0 ? 0 : -1;
}

extern "C" int vembra_unit_discard(int unit) {
    if (!unit_file(unit))
        return -1;
    const Unit u = units[size_t(unit - 1)];
    units[size_t(unit - 1)] = Unit{};
    if (u.replacing) {
        vembra_replace_abandon(u.replacing);
        return 0;
    }
    return std::fclose(u.file) == 0 ? 0 : -1;
}

extern "C" void savemat_(int *unit, int *il, int *ierr) {
    *ierr = 0;
    FILE *f = unit_file(*unit);
    if (!f) {
        refuse(ierr, "save: file unit " + std::to_string(*unit) + " is not open");
        return;
    }
    int h = *il;
    if (istk(h) < 0) // a reference: save the value it designates
        h = iadr(istk(h + 1));
    long long available = 2LL * stack_.size - (h - 1);
    long long words = variable_words(h, available);
    if (words < 0 || words > available || words > INT_MAX) {
        refuse(ierr, "save: this kind of variable cannot be saved");
        return;
    }
    int w = int(words);
    bool ok = std::fwrite(kMagic, 1, sizeof kMagic, f) == sizeof kMagic &&
              std::fwrite(&kByteOrder, sizeof kByteOrder, 1, f) == 1 &&
              std::fwrite(&w, sizeof w, 1, f) == 1 &&
              std::fwrite(&istk(h), sizeof(int), size_t(w), f) == size_t(w) && std::fflush(f) == 0;
    if (!ok)
        refuse(ierr, "save: writing to file unit " + std::to_string(*unit) + " failed");
}

extern "C" void loadmat_(int *unit, int *il, int *size, int *ierr) {
    *ierr = 0;
    *size = 0;
    FILE *f = unit_file(*unit);
    if (!f) {
        refuse(ierr, "load: file unit " + std::to_string(*unit) + " is not open");
        return;
    }
    char magic[sizeof kMagic];
    int order = 0, w = 0;
    if (std::fread(magic, 1, sizeof magic, f) != sizeof magic ||
        std::memcmp(magic, kMagic, sizeof magic) != 0 ||
        std::fread(&order, sizeof order, 1, f) != 1 || order != kByteOrder ||
        std::fread(&w, sizeof w, 1, f) != 1 || w < 4) {
        refuse(ierr, "load: the file holds no saved variable here");
        return;
    }
    // The variable must fit below the named area.
    long long room = 2LL * (variable_start(vstk_.stack_bottom) - 1) - (*il - 1);
    if (w > room) {
        iop_.error_word = int((w - room + 1) / 2);
        int code = 17;
        *ierr = 1;
        error_(&code);
        return;
    }
    if (std::fread(&istk(*il), sizeof(int), size_t(w), f) != size_t(w)) {
        refuse(ierr, "load: the saved variable is truncated");
        return;
    }
    // A header that disagrees with the stored size means a damaged file:
    // refuse it rather than hand the host a variable it would misread.
    if (variable_words(*il, w) != w) {
        refuse(ierr, "load: the saved variable is damaged");
        return;
    }
    *size = w;
}
