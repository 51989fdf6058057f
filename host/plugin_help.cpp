// The help of tavolib's host functions, read by the host's help(): the
// first line of each entry is its one line in help()'s list, the whole
// entry is what help("name") shows.  docs/functions.md holds the same
// entries.
#include "host/libvembra.h"

// Each entry pairs a host name with one text built from adjacent string literals. A comma stands
// only between name and text; one inside the text would start a new field. Each literal but the
// last of an entry ends in \n, and the first \n closes the summary, so the first literal must make
// sense alone. Names must match the rows in plugin.cpp, since a row without a line is shown by
// table and row number only. The null entry ends the table and must stay last. Examples can be
// checked by hand: Howard's circuit weighs 3 + 1 over two arcs, giving 2; Semi_Howard divides 4 by
// durations 1 + 3, giving 1.
extern "C" const vembra_help_line vembra_plugin_help[] = {
    {"Howard",
     "[chi, v, pi, nc, ni] = Howard(ij, A, n): cycle times, bias and optimal policy of a weighted digraph\n"
     "  ij   2 x m arc list, column k = tail and head of arc k, nodes 1..n\n"
     "  A    m weights, one per arc, as a row or a column\n"
     "  n    number of nodes; every node needs an outgoing arc\n"
     "  chi  n x 1: the greatest mean weight of a circuit each node reaches\n"
     "  v    n x 1: a bias (an eigenvector when the graph is strongly connected)\n"
     "  pi   n x 1: the chosen successor of each node, 0-BASED (node number - 1)\n"
     "  nc, ni  number of policy components and of iterations\n"
     "  Errors (999): a node without outgoing arc, a weight count that is not m,\n"
     "  a node number outside 1..n, n or m not positive.\n"
     "  Example: [chi, v, pi, nc, ni] = Howard([1 2; 2 1], [3 1], 2)  gives chi = [2; 2]"},
    {"Semi_Howard",
     "[chi, v, pi, nc, ni] = Semi_Howard(ij, A, n, tau): Howard for arcs with durations tau\n"
     "  As Howard; tau holds m durations, one per arc.  chi is the greatest ratio\n"
     "  total weight / total duration of a circuit each node reaches; pi is 0-BASED.\n"
     "  Errors (999): as Howard, and a policy circuit whose durations sum to 0 or less.\n"
     "  Example: chi = Semi_Howard([1 2; 2 1], [3 1], 2, [1 3])  gives chi = [1; 1]"},
    {"Karp",
     "Karp(ij, A, n, s): the greatest mean weight of a circuit that node s reaches\n"
     "  ij and n as for Howard; A one row per arc (or one row of weights); s in 1..n.\n"
     "  -Inf when s reaches no circuit.  Needs a table of (n + 1) x n doubles;\n"
     "  karp_big(ij, A, n, s) gives the same in linear memory.\n"
     "  Errors (999): node numbers or s outside 1..n, NaN or +Inf weights, no memory.\n"
     "  Example: Karp([1 2; 2 1], [3; 1], 2, 1)  gives 2"},
    {"Max_Full",
     "Max_Full(ij, A, n): the n x n max-plus matrix of an arc list, -Inf where there is no arc\n"
     "  Entry (i, j) is the weight of the last arc from i to j in the list.\n"
     "  Max-plus weights give a max-plus matrix.\n"
     "  Example: Max_Full([1 2; 2 1], [3; 1], 2)  gives [-Inf 3; 1 -Inf]"},
    {"in_span",
     "in_span(A, b, eps): 1 when the column b is a max-plus combination of the columns of A, else 0\n"
     "  A is m x n, b holds m entries; eps (finite, >= 0) is the tolerance of the test.\n"
     "  Example: in_span([0 -Inf; -Inf 0], [1; 2], 0)  gives 1"},
    {"weakbasis",
     "weakbasis(A, eps): the columns of A that the others do not generate (a weak basis of its span)\n"
     "  Two passes over the columns; the result has the rows of A.  Max-plus in, max-plus out.\n"
     "  Example: weakbasis([0 1; 0 1], 0)  gives [0; 0] (the second column is 1 + the first)"},
    {"include_span",
     "include_span(A, B, eps): 1 when every column of B lies in the max-plus span of A's columns, else 0\n"
     "  A and B need the same number of rows.\n"
     "  Example: include_span([0 -Inf; -Inf 0], [1; 2], 0)  gives 1"},
    {"product",
     "product(A, B): the max-plus product, C(i, j) = max over k of A(i, k) + B(k, j)\n"
     "  The columns of A must match the rows of B.  Max-plus in, max-plus out.\n"
     "  Example: product([0 1; 2 3], [0; -Inf])  gives [0; 2]"},
    {"rowbasis",
     "rowbasis(a, b, eps): generators of the solutions x of one equation a x = b x (max-plus)\n"
     "  a and b are rows of n entries; the result is n x k, up to n^2 columns.\n"
     "  Example: rowbasis([0 -Inf], [-Inf 0], 0)  gives [0; 0]"},
    {"solve2",
     "solve2(A, B, eps): generators of the solutions of A x = B x, a two-sided max-plus system\n"
     "  A and B are m x n; the result is n x k (k = 0: only x = -Inf solves it).\n"
     "  Their number and the time can grow exponentially with the rows (a 2 x 50 system\n"
     "  may not finish); Ctrl-C stops it.  Max-plus in, max-plus out.\n"
     "  Example: solve2([0 -Inf], [-Inf 0], 0)  gives [0; 0]"},
    {"solve3",
     "solve3(A, B, eps): as solve2, every generator normalised on the way\n"
     "  The same exponential cost as solve2.  Max-plus in, max-plus out.\n"
     "  Example: solve3([0 -Inf], [-Inf 0], 0)  gives [0; 0]"},
    {"weakbasis2",
     "weakbasis2(A, eps): as weakbasis, in one pass over the columns\n"
     "  Example: weakbasis2([0 1; 0 1], 0)  gives one column"},
    {"star",
     "star(A): the star closure I + A + A^2 + ... of a square max-plus matrix\n"
     "  +Inf where a circuit of positive weight makes the sum unbounded.  Max-plus in,\n"
     "  max-plus out, so star(mp(A)) * x is a max-plus product.\n"
     "  Error (999): A is not square.\n"
     "  Example: star([-1 2; -Inf -1])  gives [0 2; -Inf 0]"},
    {"plus",
     "plus(A): the plus closure A + A^2 + ... of a square max-plus matrix\n"
     "  As star without the identity: plus(A) = A * star(A).\n"
     "  Example: plus([-1 2; -Inf -1])  gives [-1 2; -Inf -1]"},
    {"hFordBellman",
     "[d, pred, passes] = hFordBellman(ij, A, n, s): the longest paths from node s\n"
     "  ij, A, n as for Howard (A one weight per arc, a row or a column); s in 1..n.\n"
     "  d      n x 1: the greatest weight of a path from s; -Inf where s reaches nothing\n"
     "  pred   n x 1: the node before each on such a path, 1-BASED; pred(s) = s,\n"
     "         0 where s reaches nothing\n"
     "  passes the number of passes over the arcs (at most n)\n"
     "  Errors (999): a circuit of positive weight that s reaches, s or a node number\n"
     "  outside 1..n, a weight count that is not m.\n"
     "  Example: d = hFordBellman([1 2 1; 2 3 3], [2 3 4], 3, 1)  gives [0; 2; 5]"},
    {nullptr, nullptr},
};
