/*
 * vembra_files.h -- reading and replacing files safely.  Implemented in
 * libvembra (vembra/core/files.cpp); every writer and reader of the host
 * and its plug-ins that takes a path from a user goes through these.
 *
 * The host runs with whatever rights its user has, often root: a path may
 * name a device, a pipe or a planted symbolic link.  These routines never
 * write into anything but a regular file, never truncate the file they
 * replace before the new content is complete, and never read more than a
 * stated limit.
 *
 * Each routine that can fail takes a buffer `err` of `errlen` bytes (may
 * be NULL when errlen is 0) that receives a one-line message naming the
 * path and the reason; it is always terminated.
 */
#ifndef VEMBRA_FILES_H
#define VEMBRA_FILES_H

#include <stddef.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The most a script (exec, the interpreter's file argument) and a save file
 * (load) may hold: past these a read is refused instead of filling the
 * machine's memory. */
#define VEMBRA_SCRIPT_READ_LIMIT ((size_t)64 << 20)
#define VEMBRA_SAVE_READ_LIMIT ((size_t)1 << 30)

/* ---- replacing a file ------------------------------------------------- */

/* A replacement in progress: new content goes to a temporary file created
 * exclusively (mkstemp) in the target's directory; the target is untouched
 * until vembra_replace_commit renames the complete temporary over it. */
typedef struct vembra_replacement vembra_replacement;

/* Starts replacing path.  Refused (NULL, message in err) when path exists
 * and is not a regular file, is a symbolic link whose target is missing or
 * not a regular file, or when the directory cannot take a new file.  A
 * symbolic link is written through: its target is replaced and the link
 * stays.  The replacement keeps the target's permission bits (and, where
 * allowed, its owner); a new file gets 0666 less the umask. */
vembra_replacement *vembra_replace_begin(const char *path, char *err, size_t errlen);
/* The stream the new content is written to (owned by the replacement). */
FILE *vembra_replace_stream(vembra_replacement *r);
/* Flushes, syncs and renames the new content over the target, then frees
 * r.  0 on success; -1 (message in err) when any write failed, and then the
 * target keeps its old content and the temporary file is removed. */
int vembra_replace_commit(vembra_replacement *r, char *err, size_t errlen);
/* Gives the replacement up: the temporary file is removed, the target
 * keeps its old content, r is freed.  NULL is allowed. */
void vembra_replace_abandon(vembra_replacement *r);

/* The three steps above for content already in memory: len bytes of data
 * replace path.  0 on success, -1 with a message in err. */
int vembra_safe_write(const char *path, const void *data, size_t len, char *err, size_t errlen);

/* ---- confinement ------------------------------------------------------ */

/* Confines every routine of this header (and the host's file units) to the
 * folder dir: a path that leads outside it, through ".." or a symbolic
 * link, is refused.  NULL lifts the confinement.  For a host that runs
 * untrusted scripts (a fuzzer, a service).  0 on success, -1 when dir is
 * no folder. */
int vembra_set_file_root(const char *dir);
/* 0 when path may be used under the confinement (always, without one);
 * -1 with a message in err otherwise. */
int vembra_file_permitted(const char *path, char *err, size_t errlen);

/* ---- reading a file --------------------------------------------------- */

/* Opens path for reading: refused (NULL, message in err) unless it is a
 * regular file (after symbolic links), so a pipe, a terminal or a device
 * such as /dev/zero is never read.  Opening does not block. */
FILE *vembra_open_regular(const char *path, char *err, size_t errlen);
/* Reads the whole of the regular file path into a new buffer *data
 * (malloc'd, terminated by an extra 0 byte not counted in *len; release
 * it with free).  Refused as vembra_open_regular, and when the file holds
 * more than limit bytes.  0 on success, -1 with *data NULL otherwise. */
int vembra_read_file(const char *path, size_t limit, char **data, size_t *len, char *err,
                     size_t errlen);

#ifdef __cplusplus
}
#endif

#endif
