/*
 * draw.h -- scales and drawing of a graph in its host window.
 *
 * Geometry (SetCoordinatesArc) is computed when an end node moves or a
 * width, font or slot changes; drawing never computes geometry.  An arc
 * whose x1 is ARC_HIDDEN (end circles overlap) is skipped by every
 * drawing, erasing and highlighting function.
 *
 * Raster operations: 3 copy (normal drawing), 0 clear (erasing), 6
 * exclusive or (dragging: drawing twice restores the window).
 */
#ifndef VEMGRAPH_DRAW_H
#define VEMGRAPH_DRAW_H

#include "graph/vemgraph.h"

#ifdef __cplusplus
extern "C" {
#endif

#define DRAW_BACKGROUND 8   /* colour of node insides, marks, texts on fills */
#define DRAW_ALU_CLEAR 0
#define DRAW_ALU_COPY 3
#define DRAW_ALU_XOR 6
#define DRAW_MAX_CURVE_POINTS 1000

/* Scales and view. */
void InitScale(PlexorGraph *pg, int window, int wdim[2], int wpdim[2]);
void NewScales(PlexorGraph *pg, double xa, double ya, double xb, double yb);
void SetMGScales(PlexorGraph *pg);
void GetDrawGeometry(PlexorGraph *pg, int *x0, int *y0, int *width, int *height);
void ComputeBox(PlexorGraph *pg);
void ClearDraw(int window);
int SetPlexorWin(int window);
void CheckVemWin(void);
/* name has room for the host's driver name; 1 when it switched to "X11"
 * (the caller restores name with SetDriver_ afterwards). */
int vemg_driverX11(char *name);
void graph_zoom_get_rectangle(double rect[4]);

/* Run fn(pg, object) with raster operation 3, 0 or 6, then back to 3. */
typedef void (*PlexDrawFunction)(PlexorGraph *pg, void *object);
void Plex_Draw(PlexorGraph *pg, void *object, PlexDrawFunction fn);
void Plex_Clear(PlexorGraph *pg, void *object, PlexDrawFunction fn);
void Plex_DrawXor(PlexorGraph *pg, void *object, PlexDrawFunction fn);

/* 8, 10, 12, 14, 18, 24 give 0..5 (and select that font); any other size
 * selects index 1 and gives -1. */
int FontSelect(int size);

/* Geometry. */
void SetCoordinatesArc(PlexorGraph *pg, Arc *arc);
void SetArrowCoordinatesArc(Arc *arc);

/* Pieces. */
void draw_plain_node(PlexorGraph *pg, Node *node);
void draw_node_name(PlexorGraph *pg, Node *node);
void draw_arc(PlexorGraph *pg, Arc *arc);
void draw_arc_arrow(PlexorGraph *pg, Arc *arc);
void draw_arc_name(PlexorGraph *pg, Arc *arc);
/* Cubic curve in 16.16 fixed point (64-bit, so any int coordinate fits):
 * bez appends to DrawBezier's point list the points that the piece
 * P0..P3 adds; DrawBezier starts the list at (x[0], y[0]), flattens the
 * curve x[0..3], y[0..3] and draws it.  The list holds at most
 * DRAW_MAX_CURVE_POINTS points: a curve that needs more (only far outside
 * any window) keeps its first points and ends at its end point. */
void bez(long long x0, long long y0, long long x1, long long y1, long long x2, long long y2,
         long long x3, long long y3);
void DrawBezier(const int x[4], const int y[4]);
/* The point list DrawBezier last drew (for the tests). */
int BezierPoints(const double **x, const double **y);
/* Sets shown_text from the window's node_display / arc_display. */
void SetNodeShownText(PlexorGraph *pg, Node *node);
void SetArcShownText(PlexorGraph *pg, Arc *arc);

/* Node family. */
void DrawNode(PlexorGraph *pg, Node *node);
void EraseNode(PlexorGraph *pg, Node *node);
void DrawMovingNode(PlexorGraph *pg, Node *node);
void EraseMovingNode(PlexorGraph *pg, Node *node);
void HiliteNode(PlexorGraph *pg, Node *node);
void HiliteNode1(PlexorGraph *pg, Node *node);
void UnhiliteNode(PlexorGraph *pg, Node *node);
void UnhiliteNode1(PlexorGraph *pg, Node *node);

/* Arc family. */
void DrawArc(PlexorGraph *pg, Arc *arc);
void EraseArc(PlexorGraph *pg, Arc *arc);
void DrawMovingArc(PlexorGraph *pg, Arc *arc);
void EraseMovingArc(PlexorGraph *pg, Arc *arc);
void HiliteArc(PlexorGraph *pg, Arc *arc);
void UnhiliteArc(PlexorGraph *pg, Arc *arc);
void UnhiliteArc1(PlexorGraph *pg, Arc *arc);
void UnhiliteAll(PlexorGraph *pg);

/* Dragging: the node's shape and the lines of its arcs in exclusive or,
 * cost proportional to the node's arcs.  MoveNodeTo recomputes the
 * geometry of the node's arcs after changing x, y. */
void DrawMovingNodeAndArcs(PlexorGraph *pg, Node *node);
void MoveNodeTo(PlexorGraph *pg, Node *node, int x, int y);

/* Whole graph. */
void DrawGraph(PlexorGraph *pg);
/* Clears the window and draws the graph afresh.  An erase clears what
 * lay under the erased object too (other arcs, their texts), so a command
 * that erased ends with this, and the window then shows what Redraw
 * shows. */
void RedrawGraph(PlexorGraph *pg);
/* Redraw handler registered with the host. */
int draw_graph(int window);
int NodeVisible(PlexorGraph *pg, Node *node);
int ArcVisible(PlexorGraph *pg, Arc *arc);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* VEMGRAPH_DRAW_H */
