// Helpers shared by the files of the graph model, not exported.
#pragma once

#include "graph/vemgraph.h"

namespace graph_internal {

// Releases a node (its name, label and two lists) or an arc (its name and
// label) without touching any list that holds it.
void release_node(Node *node);
void release_arc(Arc *arc);

// RemoveListElement that says whether a cell was unlinked.
bool unlink_element(void *element, List *list);

} // namespace graph_internal
