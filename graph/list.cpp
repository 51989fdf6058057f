// Singly linked lists of nodes and arcs, and the NULL-terminated string
// arrays that the choosers and readers use.
#include "graph/vemgraph.h"
#include "graph/internal.h"

#include <cstdlib>
#include <cstring>

// Holds untyped element pointers in cells pushed at the head, so a walk from head meets the newest
// element first; the numbering in graph/records.cpp depends on that order. A list owns its cells
// but not the elements, which must be released separately. The array functions work on char
// pointer arrays ended by a null entry.
extern "C" List *ListAlloc(void) {
    List *list = static_cast<List *>(vemgraph_malloc(sizeof(List)));
    if (list)
        list->head = nullptr;
    return list;
}

extern "C" Mylink *MylinkAlloc(void *element, Mylink *next) {
    Mylink *cell = static_cast<Mylink *>(vemgraph_malloc(sizeof(Mylink)));
    if (cell) {
        cell->element = element;
        cell->next = next;
    }
    return cell;
}

extern "C" void AddListElement(void *element, List *list) {
    if (!list)
        return;
    // If the cell can't be allocated, head is not touched and the list stays as it was.
    Mylink *cell = MylinkAlloc(element, list->head);
    if (cell)
        list->head = cell;
}

bool graph_internal::unlink_element(void *element, List *list) {
    if (!list)
        return false;
    // Walking the address of each link lets the head and a middle cell be unlinked by the same
    // assignment. The first match ends the walk, so a duplicate stays listed.
    for (Mylink **link = &list->head; *link; link = &(*link)->next) {
        if ((*link)->element == element) {
            Mylink *cell = *link;
            *link = cell->next;
            std::free(cell);
            return true;
        }
    }
    return false;
}

extern "C" void RemoveListElement(void *element, List *list) { graph_internal::unlink_element(element, list); }

extern "C" void DestroyLinks(Mylink *first) {
    while (first) {
        // Read before the free, since the cell is gone afterwards.
        Mylink *next = first->next;
        std::free(first);
        first = next;
    }
}

extern "C" void DestroyList(List *list) {
    if (!list)
        return;
    DestroyLinks(list->head);
    std::free(list);
}

extern "C" int FindInLarray(const char *text, char **array) {
    if (!text || !array)
        return 0;
    // Positions count from 1, leaving 0 for "not found": in {"a", "b"} the text "b" gives 2.
    for (int k = 0; array[k]; ++k)
        if (std::strcmp(array[k], text) == 0)
            return k + 1;
    return 0;
}

extern "C" int CompString(const void *a, const void *b) {
    // strcmp compares as unsigned char, which is the byte-wise order.
    return std::strcmp(*static_cast<char *const *>(a), *static_cast<char *const *>(b));
}

extern "C" void SortLarray(char **array) {
    if (!array)
        return;
    size_t count = 0;
    while (array[count])
        ++count;
    std::qsort(array, count, sizeof(char *), CompString);
}
