/*
 * vemgraph.h -- the graph model of libvemgraph: records, lists, the name
 * table used while reading, and the registry of graph windows.
 *
 * Ownership:
 *   - a Graph owns its nodes, arcs, lists, arrays and the name and label
 *     strings of its nodes and arcs (destroying a node or an arc releases
 *     them);
 *   - a List owns its cells, never the elements they point at;
 *   - a PlexorGraph owns its graph and its backup; once registered with
 *     set_graph_win the registry owns the PlexorGraph;
 *   - every destroy function accepts NULL and does nothing then.
 *
 * Out of memory: "Running out of memory\n" goes to stderr and the function
 * returns NULL (or returns early when it returns nothing).
 *
 * Coordinates are integers in the window's user coordinate system, x to the
 * right and y upward.  Nothing here draws; see window/draw.h.
 */
#ifndef VEMGRAPH_VEMGRAPH_H
#define VEMGRAPH_VEMGRAPH_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ------------------------------------------------------------------ */
/* Records                                                              */
/* ------------------------------------------------------------------ */

#define GRAPH_NAME_SIZE 1024       /* name buffer, at most 1023 bytes */
#define NODE_PLAIN 0
#define NODE_SINK 1
#define NODE_SOURCE 2
#define ARC_LOOP_TYPE 1000         /* g_type of the innermost loop */
#define ARC_NO_SLOT (-9999)        /* ComputeNewType: no free slot */
#define ARC_HIDDEN (-9999)         /* x1 of an arc whose end circles overlap */
#define DISPLAY_NOTHING 999        /* arc_display / node_display: no text */
#define MODE_BEGIN 1
#define MODE_STUDY 2
#define MODE_MODIFY 3

typedef struct Mylink {
    void *element;        /* a Node* or an Arc*; not owned */
    struct Mylink *next;
} Mylink;

/* Singly linked, head only; new elements go to the front (newest first). */
typedef struct List {
    Mylink *head;
} List;

typedef struct Node Node;
typedef struct Arc Arc;

typedef struct Graph {
    char name[GRAPH_NAME_SIZE];
    int directed;          /* 1 directed (default), 0 undirected */
    int node_number;
    int arc_number;
    int sink_number;
    int source_number;
    List *sinks;
    List *sources;
    List *arcs;
    List *nodes;
    int arc_array_size;    /* valid entries of arc_array, 0 when none */
    int node_array_size;
    Arc **arc_array;       /* indexed 1..arc_array_size, or NULL */
    Node **node_array;
    int node_diameter;     /* defaults: 20, 2, 1, 3, 12 */
    int node_border;
    int arc_width;
    int arc_hiwidth;
    int font_size;
} Graph;

struct Node {
    int number;
    char *name;            /* owned, or NULL */
    char *label;           /* owned, or NULL */
    char *shown_text;      /* not owned: name, label or a shared buffer */
    List *connected_arcs;  /* non-loop arcs with this node as tail or head */
    List *loop_arcs;
    double demand;
    int type;              /* NODE_PLAIN, NODE_SINK, NODE_SOURCE */
    int x, y;              /* lower-left corner of the enclosing square */
    int color;
    int diameter;          /* 0: the graph's node_diameter */
    int border;            /* 0: the graph's node_border */
    int font_size;         /* 0: the graph's font_size */
    int hilited;
};

struct Arc {
    int number;
    char *name;            /* owned, or NULL */
    char *label;           /* owned, or NULL */
    char *shown_text;      /* not owned */
    Node *head;
    Node *tail;
    double cost, min_cap, max_cap, length, q_weight, q_origin, weight;
    int g_type;            /* 0 straight, -10..10 bent, >= 1000 loop */
    int x1, y1, x2, y2;    /* x1 == ARC_HIDDEN: not drawable */
    int cx1, cy1, cx2, cy2;
    int xmid, ymid;
    int xa1, ya1, xa2, ya2, xa3, ya3;
    double nx, ny;         /* unit normal of the chord */
    int color;
    int width;             /* 0: the graph's arc_width */
    int hiwidth;           /* 0: the graph's arc_hiwidth */
    int font_size;         /* 0: the graph's font_size */
    int hilited;
};

/* The record of one graph window. */
typedef struct PlexorGraph {
    int window;
    int height, width;     /* visible square, always equal */
    int x0, y0;            /* its lower-left corner */
    int use_numbers;
    int arc_display;       /* 0 number, 1 name, 2..8 reals, 9 label, 999 none */
    int node_display;      /* 0 number, 1 name, 2 demand, 3 label, 999 none */
    int mode;              /* MODE_BEGIN, MODE_STUDY, MODE_MODIFY */
    int button3_down;
    Graph *graph;          /* owned */
    Graph *backup;         /* owned, or NULL; never the same as graph */
    int hilited_arc_number, hilited_node_number;
    List *hilited_arcs, *hilited_nodes;
    Node *moving_node;
    int modified;
} PlexorGraph;

/* ------------------------------------------------------------------ */
/* Memory                                                               */
/* ------------------------------------------------------------------ */

/* The one allocation path of the library: malloc that reports
 * "Running out of memory\n" on stderr when it fails. */
void *vemgraph_malloc(size_t size);
/* A copy of text through vemgraph_malloc; NULL text gives NULL. */
char *vemgraph_strdup(const char *text);
/* Test hook: after `count` more successful allocations every allocation
 * fails; a negative count (the default) turns the failures off. */
void vemgraph_fail_after(long count);

/* Copies text into dst of dst_size bytes (dst_size >= 1), cutting at the
 * last whole UTF-8 character that fits.  Returns the bytes copied. */
size_t vemgraph_copy_utf8(char *dst, size_t dst_size, const char *text);

/* ------------------------------------------------------------------ */
/* Lists and string arrays                                              */
/* ------------------------------------------------------------------ */

List *ListAlloc(void);
Mylink *MylinkAlloc(void *element, Mylink *next);
/* Front insertion; out of memory leaves the list as it was. */
void AddListElement(void *element, List *list);
/* Unlinks the first cell holding this very pointer; nothing when absent. */
void RemoveListElement(void *element, List *list);
void DestroyLinks(Mylink *first);
void DestroyList(List *list);
/* 1-based position of text in the NULL-terminated array, 0 when absent. */
int FindInLarray(const char *text, char **array);
/* qsort comparator over char* entries: byte-wise order. */
int CompString(const void *a, const void *b);
void SortLarray(char **array);

/* ------------------------------------------------------------------ */
/* Records                                                              */
/* ------------------------------------------------------------------ */

Node *NodeAlloc(int number);
Arc *ArcAlloc(int number);
/* Names longer than 1023 bytes are cut at a UTF-8 character boundary. */
Graph *GraphAlloc(const char *name);
void DestroyGraph(Graph *graph);
int AllocGG(PlexorGraph *pg);
void ClearGG(PlexorGraph *pg);
PlexorGraph *AllocPlexorGraph(const char *name);
/* Releases the graph, the backup, both selection lists and the record. */
void DestroyPlexorGraph(PlexorGraph *pg);
/* The array entry for 1 <= index <= the array size, else NULL. */
Arc *GetArc(int index, Graph *graph);
Node *GetNode(int index, Graph *graph);
void MakeArraysGraph(Graph *graph);
void RenumberGraph(Graph *graph);
/* Deep copy of a graph whose numbers follow its lists (as RenumberGraph
 * leaves them); NULL when memory runs out or the numbers do not match. */
Graph *DuplicateGraph(Graph *source);
void CopyArcInGraph(Arc *source, Graph *destination, Arc *copy);
void CopyNodeInGraph(Node *source, Graph *destination, Node *copy);

/* Removal without drawing (the window's editing commands draw). */
void DestroyNode(Graph *graph, Node *node);
void DestroyNodes(Graph *graph);
void DestroyArc(Graph *graph, Arc *arc);
void DestroyArcs(Graph *graph);
/* Drawing slot of a new arc from tail to head; ARC_NO_SLOT after the
 * alert "Too many arcs between two nodes\n". */
int ComputeNewType(Node *tail, Node *head);

/* ------------------------------------------------------------------ */
/* Name table (one per library, used while a .graph file is read)       */
/* ------------------------------------------------------------------ */

typedef struct MyEntry {
    char *key;   /* the caller's string; not copied */
    void *data;
} MyEntry;

#define MYH_FIND 0
#define MYH_ENTER 1

/* 1 when a table was made; 0 when one exists or memory runs out. */
int myhcreate(int expected);
/* action MYH_ENTER enters (replacing the data of an equal key), anything
 * else finds.  NULL when not found, when the table is full or absent. */
MyEntry *myhsearch(char *key, void *data, int action);
void myhdestroy(void);

/* ------------------------------------------------------------------ */
/* Window registry (one per library)                                    */
/* ------------------------------------------------------------------ */

/* Negative window numbers are taken as 0. */
PlexorGraph *get_graph_win(int window);
/* Registers pg for the window, releasing the window's previous record.
 * Returns 1 when registered; 0 when the cell could not be allocated (the
 * caller still owns pg then).  Registering the record that is already the
 * window's changes nothing and returns 1. */
int set_graph_win(int window, PlexorGraph *pg);
void delete_graph_win(int window);
/* The highest registered window number, -1 when none. */
int check_graph_win(void);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* VEMGRAPH_VEMGRAPH_H */
