// iHoward and iSemi_Howard: the host functions "Howard" and "Semi_Howard".
// They read the arc list, weights (a row or a column, one per arc), node
// count (and durations), check the arc list against the weights and the
// node count before any work, run the algorithm on
// the host's own storage with 0-based node numbers, and hand back chi, v,
// pi (0-based), NComponents and NIterations.  The host's arc list is
// shifted back on every path.
#include "host/libvembra.h"
#include "host/row_args.h"
#include "host/table_functions.h"

#include "tavolib/algorithms.h"

using namespace tavolib::host_rows;

namespace {

// The texts of one of the two host functions.
struct row_texts {
    const char *prefix; // "Error in Howard" / "Error in Semi Howard"
    const char *iteration_limit;
};

const row_texts howard_texts = {
    "Error in Howard",
    "AARRGH... error in Howard: maximal number of iterations is reached\n",
};
const row_texts semi_texts = {
    "Error in Semi Howard",
    "AARRGH... Semi error in Howard: maximal number of iterations is reached\n",
};

// Prints the message of an algorithm code (or of a check of this file)
// and fails the call.
int fail_with_code(const row_texts &texts, int code, const int *ij, int nnodes, int narcs)
{
    switch (code) {
    case HOWARD_EMPTY_ROW:
        vemprint("%s: input matrix has one empty row", texts.prefix);
        break;
    case HOWARD_NONPOSITIVE_CIRCUIT:
        vemprint("%s: weight matrix has a circuit with non positive weight", texts.prefix);
        break;
    case HOWARD_BAD_NNODES:
        vemprint("%s: number of nodes must be a positive integer", texts.prefix);
        break;
    case HOWARD_BAD_NARCS:
        vemprint("%s: number of arcs must be a positive integer", texts.prefix);
        break;
    case HOWARD_ITERATION_LIMIT:
        vemprint("%s", texts.iteration_limit);
        break;
    case HOWARD_ARC_OUT_OF_RANGE:
        vemprint("%s: arc %d has a node number outside 1..%d", texts.prefix,
                 Howard_Bad_Arc(ij, nnodes, narcs, 1) + 1, nnodes);
        break;
    case HOWARD_NO_MEMORY:
        vemprint("%s: memory allocation failed", texts.prefix);
        break;
    case HOWARD_STOPPED:
        return fail_interrupted();
    case HOWARD_NO_COMPARABLE_ARC:
        vemprint("%s: a node has only arcs whose weight per duration is not a number",
                 texts.prefix);
        break;
    default:
        vemprint("%s: failed with code %d", texts.prefix, code);
        break;
    }
    return fail();
}

// The common body of both rows: semi selects Semi_Howard and its fourth
// input, the durations.
int run_policy_row(char *fname, unsigned long fname_len, bool semi)
{
    const row_texts &texts = semi ? semi_texts : howard_texts;
    const int ninputs = semi ? 4 : 3;
    if (!begin(fname, fname_len, ninputs, 5))
        return 0;

    arc_inputs in;
    int m4 = 0, n4 = 0, l4 = 0;
    if (!read_arc_inputs(in))
        return 0;
    if (semi && !read_input(4, "d", m4, n4, l4))
        return 0;

    // One weight per arc, as a row or a column: a count that differs
    // from the arc list's is refused rather than read as fewer arcs.
    int narcs = 0;
    if (!weights_per_arc(in, texts.prefix, narcs))
        return 0;
    const int nnodes = in.nnodes();
    int *ij = in.ij();

    // Checks of the arguments against each other, before any work.  The
    // algorithm reports nnodes and narcs first, and then never reads ij.
    const bool sized = nnodes > 0 && narcs > 0;
    if (sized) {
        if (semi && static_cast<long long>(m4) * n4 < narcs) {
            vemprint("%s: %lld durations given, %d are needed (one per arc)", texts.prefix,
                     static_cast<long long>(m4) * n4, narcs);
            return fail();
        }
        if (Howard_Bad_Arc(ij, nnodes, narcs, 1) >= 0)
            return fail_with_code(texts, HOWARD_ARC_OUT_OF_RANGE, ij, nnodes, narcs);
    }

    // Results, created before the arc list is touched so that a failed
    // creation leaves it as it was.
    const int rows = nnodes > 0 ? nnodes : 0;
    int lchi, lv, lpi, liter, lcomp;
    if (!create(ninputs + 1, "d", rows, 1, lchi) || !create(ninputs + 2, "d", rows, 1, lv) ||
        !create(ninputs + 3, "i", rows, 1, lpi) || !create(ninputs + 4, "i", 1, 1, liter) ||
        !create(ninputs + 5, "i", 1, 1, lcomp))
        return 0;

    if (sized)
        shift_arc_list(ij, narcs, -1);
    int code;
    if (semi)
        code = Semi_Howard(ij, in.weights(), &stk(l4), nnodes, narcs, &stk(lchi), &stk(lv),
                           &istk(lpi), &istk(liter), &istk(lcomp), 0);
    else
        code = Howard(ij, in.weights(), nnodes, narcs, &stk(lchi), &stk(lv), &istk(lpi),
                      &istk(liter), &istk(lcomp), 0);
    if (sized)
        shift_arc_list(ij, narcs, +1);
    if (code != HOWARD_OK)
        return fail_with_code(texts, code, ij, nnodes, narcs);

    output_variable(1) = ninputs + 1; // chi
    output_variable(2) = ninputs + 2; // v
    output_variable(3) = ninputs + 3; // pi
    output_variable(4) = ninputs + 5; // NComponents
    output_variable(5) = ninputs + 4; // NIterations
    putlhsvar_();
    return 0;
}

} // namespace

extern "C" int iHoward(char *fname, unsigned long fname_len)
{
    return run_policy_row(fname, fname_len, false);
}

extern "C" int iSemi_Howard(char *fname, unsigned long fname_len)
{
    return run_policy_row(fname, fname_len, true);
}
