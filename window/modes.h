/*
 * modes.h -- the graph window as a user drives it: .graph files, the
 * handover from the interpreter, modes and menus, the mouse, the editing
 * commands, the descriptions, the host commands and help.
 *
 * Every function first finds the window's record in the registry; a
 * window without one ignores what needs a graph.  Records made here go
 * to the registry (set_graph_win), which owns them from then on.
 */
#ifndef VEMGRAPH_MODES_H
#define VEMGRAPH_MODES_H

#include "graph/vemgraph.h"

#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- .graph files ------------------------------------------------ */

/* Longest line (without its newline) and name the reader accepts. */
#define GRAPH_LINE_MAX 5119
#define GRAPH_NAME_MAX 1023
/* Most arcs and nodes a file or a handover may count. */
#define GRAPH_COUNT_MAX 10000000

PlexorGraph *NewGraph(int window);
PlexorGraph *LoadGraph(int window);
PlexorGraph *LoadComputeGraph(int window, const char *path);
/* The two halves of LoadComputeGraph: the record read and set up without
 * touching the window (NULL after the alert), and its showing. */
PlexorGraph *ReadComputeGraph(int window, const char *path);
void ShowComputedGraph(int window, PlexorGraph *pg);
/* Reads an open .graph file into a new record (not registered, not set
 * up); NULL after an alert when the file is not a correct graph. */
PlexorGraph *ReadGraphFile(FILE *file);
int SetupGraph(PlexorGraph *pg);
void GridPlaceNode(PlexorGraph *pg, Node *node, int count);
int Named(PlexorGraph *pg);
int SaveGraph(PlexorGraph *pg);
int RenameSaveGraph(PlexorGraph *pg);
void WriteGraphToGraphFile(FILE *file, Graph *graph);
void WriteArcToGraphFile(FILE *file, Arc *arc);
void WriteNodeToGraphFile(FILE *file, Node *node);
int check_graph_sufix(const char *name);
/* A new string (free it), or NULL when memory runs out. */
char *MStripGraph(const char *name);
const char *mybasename(const char *path);
char *plexordirname(const char *path);

/* ---- handover ----------------------------------------------------- */

int intsshowvemg(char *name, unsigned long name_length);
PlexorGraph *LoadCommGraph(int window, const char *path, int flag);
/* The private directory of the handover files ("" when it cannot be made
 * safe; the reason is in err). */
const char *vemg_handover_dir(char *err, size_t errlen);

/* ---- modes, menus, information line -------------------------------- */

void CreateMenus(int window);
void DisplayMenu(int window, int mode);
void DisplayBeginMenu(int window);
void DisplayStudyMenu(int window);
void DisplayModifyMenu(int window);
int command_handler(char *command);
int DecodeMenus(const char *command, int length);
void handle_files(int window, int item);
void GraphSelect(int window, int item);
void ModifySelect(int window, int item);
void MenuRedraw(int window);
void MenuGraphZoom(int window);
void MenuGraphUnzoom(int window);
void MenuHelp(int window);
void SetTitle(int window, int mode, const char *text);
void SetGraphWinName(int window, const char *name);
void SetTitlePrefix(void);
void InfoNode(PlexorGraph *pg, Node *node);
void InfoArc(PlexorGraph *pg, Arc *arc);
void AddMessage(const char *text);
void FindNode(PlexorGraph *pg);
void FindArc(PlexorGraph *pg);
void ObjectCharacteristics(PlexorGraph *pg);
/* "Critical": highlights the arcs of the circuits of greatest mean of the
 * arcs' times (host/vembra_critical.h) and says lambda on the information
 * line; arcs whose time is not finite take no part. */
void ShowCritical(PlexorGraph *pg);

/* ---- mouse -------------------------------------------------------- */

int click_handler(int window, int x, int y, int code);
void ActionWhenPress1(PlexorGraph *pg, int x, int y);
void ActionWhenPress3(PlexorGraph *pg, int x, int y);
void ActionWhenRelease3(PlexorGraph *pg, int x, int y);
void ActionWhenMove(PlexorGraph *pg, int x, int y);
void ActionWhenDownMove3(PlexorGraph *pg, int x, int y);
void ActionWhenExpose(PlexorGraph *pg);
void WhenPress1(PlexorGraph *pg, int x, int y);
void WhenPress3(PlexorGraph *pg, int x, int y);
void WhenRelease3(PlexorGraph *pg, int x, int y);
void WhenOnStudyMove(PlexorGraph *pg, int x, int y);
void WhenDownMove(PlexorGraph *pg, int lx, int ly, int x, int y);
void StopMoving(PlexorGraph *pg, int x, int y);
void MoveNode(PlexorGraph *pg, int x, int y, Node *node);
int PointerInNode(PlexorGraph *pg, int x, int y, Node **node);
int PointerInArc(PlexorGraph *pg, int x, int y, Arc **arc);
int PointerInThisArc(PlexorGraph *pg, int x, int y, Arc *arc);
int PointerInArrow(PlexorGraph *pg, int x, int y, Arc *arc);
int PointerInObject(PlexorGraph *pg, int x, int y, void **object);
void ActivateWhenPressArc(PlexorGraph *pg, Arc *arc);
void ActivateWhenPress1Node(PlexorGraph *pg, Node *node);
void ActivateWhenPress3Node(PlexorGraph *pg, Node *node);
/* The last pointer position in user coordinates. */
void vemg_last_point(int *x, int *y);

/* ---- editing ------------------------------------------------------ */

Node *AddNode(PlexorGraph *pg, int x, int y);
void DeleteNode(PlexorGraph *pg, Node *node, Graph *graph);
Arc *AddArc(PlexorGraph *pg, Node *tail, Node *head);
void DeleteArc(PlexorGraph *pg, Arc *arc, Graph *graph);
void XplexDelObject(PlexorGraph *pg);
void ObjectAttributes(PlexorGraph *pg);
void PrintModifyNode(PlexorGraph *pg, Node *node);
void PrintModifyArc(PlexorGraph *pg, Arc *arc);
void NameObject(PlexorGraph *pg);
void NameNode(PlexorGraph *pg, Node *node);
void NameArc(PlexorGraph *pg, Arc *arc);
void ChangeNodeName(PlexorGraph *pg, Node *node, const char *name);
void ChangeArcName(PlexorGraph *pg, Arc *arc, const char *name);
void ColorObject(PlexorGraph *pg);
void ColorNode(PlexorGraph *pg, Node *node);
void ColorArc(PlexorGraph *pg, Arc *arc);
void CreateLoop(PlexorGraph *pg);
void CreateSink(PlexorGraph *pg);
void CreateSource(PlexorGraph *pg);
void RemoveSourceSink(PlexorGraph *pg);
void AutomaticName(PlexorGraph *pg);
void ChooseDefaults(PlexorGraph *pg);
void ModifyGraph(PlexorGraph *pg);
int ModifyQuit(PlexorGraph *pg, int force);

/* ---- descriptions ------------------------------------------------- */

void PrintGraph(PlexorGraph *pg, int detail);
void PrintNode(PlexorGraph *pg, Node *node, int detail);
void PrintArc(PlexorGraph *pg, Arc *arc, int detail);
void PrintArcList(PlexorGraph *pg, List *list, int detail);
void PrintNodeList(PlexorGraph *pg, List *list, int detail);

/* ---- host commands, windows, help --------------------------------- */

int libvemgraph_(void);
int intvemgraph(char *name, unsigned long name_length);
int intsshowvemgns(char *name, unsigned long name_length);
int intsshowvemgnp(char *name, unsigned long name_length);
int intsshowvemgnames(char *name, unsigned long name_length);
int Myplexor(const char *path, int wdim[2], int wpdim[2], int window, const char *gmode, int flag);
PlexorGraph *InitPlexor(const char *path, int window);
void ShowNodeSetCurrentGraph(const int *numbers, int count, int add);
void ShowPathCurrentGraph(const int *numbers, int count, int add);
int ShowNamesCurrentGraph(const char *kind, const char *keyword);
int StudyQuit(int window);
void PlexorQuit(int window);
int plexor_quit_handler(int window);
void InitPlexorHelp(void);
void DisplayHelp(const char *file);
void DisplayBeginHelp(void);
void DisplayStudyHelp(void);
void DisplayModifyHelp(void);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* VEMGRAPH_MODES_H */
