// Reading and replacing files safely (host/vembra_files.h).
#include "host/vembra_files.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

struct vembra_replacement {
    std::string target; // the regular file that is replaced (links resolved)
    std::string temp;   // the exclusive temporary beside it
    FILE *stream = nullptr;
};

namespace {

int say(char *err, size_t errlen, const char *format, ...) {
    if (err != nullptr && errlen > 0) {
        va_list ap;
        va_start(ap, format);
        std::vsnprintf(err, errlen, format, ap);
        va_end(ap);
    }
    return -1;
}

const char *kind_of(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISFIFO(mode)) return "a pipe";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

std::string directory_of(const std::string &path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string base_of(const std::string &path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string file_root; // a real path without a trailing '/'; empty: anywhere

// The real path of path's folder joined with its last part (which need not
// exist), or empty when the folder cannot be resolved.
std::string resolved(const std::string &path) {
    char *real = realpath(path.c_str(), nullptr);
    if (real == nullptr) {
        real = realpath(directory_of(path).c_str(), nullptr);
        if (real == nullptr) return std::string();
        std::string joined = std::string(real) + "/" + base_of(path);
        std::free(real);
        return joined;
    }
    std::string out = real;
    std::free(real);
    return out;
}

// The kernel's rule for links in shared folders (such as /tmp): a link in
// a sticky, world-writable folder is followed only when its owner is the
// folder's or ours.  Resolving the link ourselves and renaming over its
// target would bypass that rule, so it is applied here too.
bool planted_link(const std::string &link, const struct stat &link_st) {
    struct stat dir;
    if (stat(directory_of(link).c_str(), &dir) != 0) return true;
    const bool shared = (dir.st_mode & S_ISVTX) && (dir.st_mode & S_IWOTH);
    return shared && link_st.st_uid != geteuid() && link_st.st_uid != dir.st_uid;
}

mode_t new_file_mode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

void drop(vembra_replacement *r) {
    if (r->stream != nullptr) std::fclose(r->stream);
    unlink(r->temp.c_str());
    delete r;
}

} // namespace

extern "C" int vembra_set_file_root(const char *dir) {
    if (dir == nullptr) {
        file_root.clear();
        return 0;
    }
    struct stat st;
    char *real = realpath(dir, nullptr);
    const bool folder = real != nullptr && stat(real, &st) == 0 && S_ISDIR(st.st_mode);
    if (folder) file_root = std::strcmp(real, "/") == 0 ? std::string() : std::string(real);
    std::free(real);
    return folder ? 0 : -1;
}

extern "C" int vembra_file_permitted(const char *path, char *err, size_t errlen) {
    if (file_root.empty()) return 0;
    const std::string real = path != nullptr ? resolved(path) : std::string();
    if (real.compare(0, file_root.size() + 1, file_root + "/") == 0 && real.size() > file_root.size() + 1) return 0;
    return say(err, errlen, "cannot use '%s': files are confined to '%s'", path ? path : "", file_root.c_str());
}

extern "C" vembra_replacement *vembra_replace_begin(const char *path, char *err, size_t errlen) {
    if (path == nullptr || *path == '\0') {
        say(err, errlen, "cannot write a file without a name");
        return nullptr;
    }
    if (vembra_file_permitted(path, err, errlen) != 0) return nullptr;
    std::string target = path;
    struct stat st;
    bool exists = false;
    if (lstat(path, &st) == 0) {
        if (S_ISLNK(st.st_mode)) {
            if (planted_link(path, st)) {
                say(err, errlen, "cannot write '%s': it is a symbolic link that another user owns in a shared folder",
                    path);
                return nullptr;
            }
            // Written through: the file the link leads to is replaced.
            char *real = realpath(path, nullptr);
            if (real == nullptr || stat(real, &st) != 0) {
                std::free(real);
                say(err, errlen, "cannot write '%s': it is a symbolic link to a missing file", path);
                return nullptr;
            }
            target = real;
            std::free(real);
        }
        if (!S_ISREG(st.st_mode)) {
            say(err, errlen, "cannot write '%s': it is %s, not a regular file", path, kind_of(st.st_mode));
            return nullptr;
        }
        exists = true;
    } else if (errno != ENOENT) {
        say(err, errlen, "cannot write '%s': %s", path, std::strerror(errno));
        return nullptr;
    }

    auto *r = new vembra_replacement;
    r->target = target;
    // The temporary's name must fit where the target's does (255 bytes):
    // a long name gives it only its first part.
    std::string base = base_of(target);
    if (base.size() > 200) base.resize(200);
    std::string name = directory_of(target) + "/." + base + ".XXXXXX";
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        say(err, errlen, "cannot write '%s': %s", path, std::strerror(errno));
        delete r;
        return nullptr;
    }
    r->temp = name;
    // The owner is best effort (only root may give a file away); the
    // permission bits must hold, so a private file stays private.
    if (exists && fchown(fd, st.st_uid, st.st_gid) != 0) { /* keeps the writer's owner */ }
    const bool ready = fchmod(fd, exists ? st.st_mode & 07777 : new_file_mode()) == 0 &&
                       (r->stream = fdopen(fd, "wb")) != nullptr;
    if (!ready) {
        say(err, errlen, "cannot write '%s': %s", path, std::strerror(errno));
        close(fd);
        drop(r);
        return nullptr;
    }
    return r;
}

extern "C" FILE *vembra_replace_stream(vembra_replacement *r) { return r != nullptr ? r->stream : nullptr; }

extern "C" int vembra_replace_commit(vembra_replacement *r, char *err, size_t errlen) {
    if (r == nullptr) return say(err, errlen, "no file is being written");
    FILE *f = r->stream;
    r->stream = nullptr;
    bool ok = !std::ferror(f) && std::fflush(f) == 0 && fsync(fileno(f)) == 0;
    int saved = errno;
    ok = std::fclose(f) == 0 && ok;
    if (ok && rename(r->temp.c_str(), r->target.c_str()) != 0) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        say(err, errlen, "cannot write '%s': %s", r->target.c_str(), saved ? std::strerror(saved) : "write failed");
        drop(r);
        return -1;
    }
    // The rename itself reaches the disk with its directory.
    const int dir = open(directory_of(r->target).c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    delete r;
    return 0;
}

extern "C" void vembra_replace_abandon(vembra_replacement *r) {
    if (r != nullptr) drop(r);
}

extern "C" int vembra_safe_write(const char *path, const void *data, size_t len, char *err, size_t errlen) {
    vembra_replacement *r = vembra_replace_begin(path, err, errlen);
    if (r == nullptr) return -1;
    if (len > 0 && std::fwrite(data, 1, len, r->stream) != len) {
        const int saved = errno;
        drop(r);
        return say(err, errlen, "cannot write '%s': %s", path, std::strerror(saved));
    }
    return vembra_replace_commit(r, err, errlen);
}

extern "C" FILE *vembra_open_regular(const char *path, char *err, size_t errlen) {
    if (path == nullptr || *path == '\0') {
        say(err, errlen, "cannot read a file without a name");
        return nullptr;
    }
    if (vembra_file_permitted(path, err, errlen) != 0) return nullptr;
    // Non-blocking, so that opening a pipe does not wait for a writer; the
    // flag is cleared once the file is known to be regular.
    const int fd = open(path, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        say(err, errlen, "cannot open '%s': %s", path, std::strerror(errno));
        return nullptr;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        say(err, errlen, "cannot read '%s': %s", path, std::strerror(errno));
        close(fd);
        return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
        say(err, errlen, "cannot read '%s': it is %s, not a regular file", path, kind_of(st.st_mode));
        close(fd);
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE *f = fdopen(fd, "rb");
    if (f == nullptr) {
        say(err, errlen, "cannot open '%s': %s", path, std::strerror(errno));
        close(fd);
    }
    return f;
}

extern "C" int vembra_read_file(const char *path, size_t limit, char **data, size_t *len, char *err,
                                size_t errlen) {
    *data = nullptr;
    *len = 0;
    FILE *f = vembra_open_regular(path, err, errlen);
    if (f == nullptr) return -1;
    struct stat st;
    if (fstat(fileno(f), &st) != 0) st.st_size = 0;
    if (std::uint64_t(st.st_size) > limit) {
        std::fclose(f);
        return say(err, errlen, "cannot read '%s': it holds %lld bytes, more than the limit of %zu",
                   path, (long long)st.st_size, limit);
    }
    // Read straight into the buffer handed out, growing it up to one byte
    // past the limit: the file may grow while it is read.
    size_t room = size_t(st.st_size) + 1, used = 0;
    char *buf = static_cast<char *>(std::malloc(room + 1));
    while (buf != nullptr) {
        if (used == room) {
            room = room > limit / 2 ? limit + 1 : room * 2;
            char *grown = static_cast<char *>(std::realloc(buf, room + 1));
            if (grown == nullptr) {
                std::free(buf);
                buf = nullptr;
                break;
            }
            buf = grown;
        }
        const size_t n = std::fread(buf + used, 1, room - used, f);
        used += n;
        if (used > limit) {
            std::free(buf);
            std::fclose(f);
            return say(err, errlen, "cannot read '%s': it holds more than the limit of %zu bytes", path, limit);
        }
        if (n == 0) break;
    }
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (buf == nullptr) return say(err, errlen, "cannot read '%s': out of memory", path);
    if (failed) {
        std::free(buf);
        return say(err, errlen, "cannot read '%s': %s", path, std::strerror(EIO));
    }
    buf[used] = '\0';
    *data = buf;
    *len = used;
    return 0;
}
