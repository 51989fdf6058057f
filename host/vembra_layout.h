/*
 * vembra_layout.h -- automatic placement of a graph's nodes by Graphviz's
 * dot engine, a service of libvembra (vembra/graphics/layout.cpp) so that
 * the graph plug-in needs no library beyond the host.
 */
#ifndef VEMBRA_LAYOUT_H
#define VEMBRA_LAYOUT_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The largest graph laid out: the engines' time grows fast with size, so
 * a larger graph is refused and a caller places it otherwise. */
#define VEMBRA_LAYOUT_MAX_NODES 2000
#define VEMBRA_LAYOUT_MAX_ARCS 20000

/*
 * Places the node_count nodes of the graph with the arcs tail[k] ->
 * head[k] (k < arc_count; node numbers from 1; parallel arcs and loops
 * allowed) by the engine named: "dot" (NULL or "" is "dot"; the others are
 * not offered, see layout.cpp).  x[i], y[i] receive node i+1's position,
 * y upward, scaled evenly to fit the rectangle [xmin, xmax] x [ymin, ymax]
 * and centred there.  0 on success; -1 with a one-line message in err
 * (errlen bytes, always terminated) when an argument is bad, the graph
 * is too large or the engine fails -- x and y are then untouched.
 */
int vembra_graph_layout(int node_count, int arc_count, const int *tail, const int *head,
                        const char *engine, double xmin, double ymin, double xmax, double ymax,
                        double *x, double *y, char *err, size_t errlen);

#ifdef __cplusplus
}
#endif

#endif
