/*
 * vembra_critical.h -- the critical circuits of a weighted graph, a
 * service of libvembra (vembra/graphics/critical.cpp) so that the graph
 * plug-in needs no library beyond the host.  libvembra only forwards: the
 * interpreter installs at start-up a provider built on the max-plus
 * toolbox's critical graph, and without it (or without the toolbox) the
 * service answers VEMBRA_CRITICAL_UNAVAILABLE.
 *
 * Convention: x(k+1) = A (x) x(k), where an arc j -> i of weight w gives
 * A(i, j) = the greatest w of the parallel arcs j -> i.  lambda is the
 * greatest circuit mean of A; the critical circuits are the circuits of
 * mean lambda.
 */
#ifndef VEMBRA_CRITICAL_H
#define VEMBRA_CRITICAL_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    VEMBRA_CRITICAL_OK = 0,
    VEMBRA_CRITICAL_UNAVAILABLE = 1,  /* no provider, or the toolbox is not loaded */
    VEMBRA_CRITICAL_BAD_ARGUMENT = 2, /* a size, an end or a weight out of range */
    VEMBRA_CRITICAL_NO_MEMORY = 3,
    VEMBRA_CRITICAL_INTERRUPTED = 4,  /* the host's interrupt flag was raised; it stays raised,
                                         so the statement running (if any) stops too */
    VEMBRA_CRITICAL_FAILED = 5        /* the computation failed; err says why */
};

typedef struct {
    double lambda;     /* the greatest circuit mean; -Inf when there is no circuit */
    int components;    /* strongly connected components of the critical graph */
    int critical_arcs; /* arcs marked in critical[] */
} vembra_critical_result;

/*
 * The arcs tail[k] -> head[k] of weight weight[k], k < arc_count, between
 * the nodes 1..node_count (parallel arcs and loops allowed; weights
 * finite, and node_count of them must add up without overflow: |weight|
 * at most DBL_MAX / 8 / node_count).  critical[k] (arc_count bytes) becomes 1 when arc k lies on a
 * critical circuit: its entry A(head, tail) is critical and its weight is
 * that entry (a lighter parallel arc is not critical), else 0.  On any
 * code but VEMBRA_CRITICAL_OK, critical and result are untouched and err
 * (errlen bytes, always terminated when errlen > 0) holds one line.
 * Ctrl-C stops a long computation (VEMBRA_CRITICAL_INTERRUPTED).
 */
int vembra_critical_arcs(int node_count, int arc_count, const int *tail, const int *head, const double *weight,
                         unsigned char *critical, vembra_critical_result *result, char *err, size_t errlen);

/* The provider gets arguments already checked; it returns a code above
 * and writes err on failure. NULL removes the provider. */
typedef int (*vembra_critical_provider)(int node_count, int arc_count, const int *tail, const int *head,
                                        const double *weight, unsigned char *critical,
                                        vembra_critical_result *result, char *err, size_t errlen);
void vembra_set_critical_provider(vembra_critical_provider provider);

#ifdef __cplusplus
}
#endif

#endif
