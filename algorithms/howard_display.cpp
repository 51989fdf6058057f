// Printers of Howard and Semi_Howard: the trace of an iteration and the
// policy, vector and arc-list displays, all on standard output.
#include "algorithms/policy_state.h"

#include "tavolib/algorithms.h"

#include <cstdio>

using tavolib::policy::State;
using tavolib::policy::state;

namespace {

void show_info(bool semi)
{
    const State &s = state;
    // Outside a computation the working arrays are gone: nothing to show.
    if (s.verbosemode <= 0 || s.node == nullptr || s.NIterations == nullptr)
        return;
    // The printers take the weights as an array; new_c is free until the
    // improvement step that follows.
    tavolib::policy::gather_weights(s.new_c);
    printf("verbosemode=%d", s.verbosemode);
    printf("*** ITERATION %d of Max Plus Howard Algorithm *** \n", *s.NIterations);
    if (semi)
        Display_Semi_Policy(s.pi, s.new_c, s.t, s.nnodes);
    else
        Display_Policy(s.pi, s.new_c, s.nnodes);
    printf("vector chi=\n");
    Display_Vector(s.nnodes, s.chi);
    printf("vector v=\n");
    Display_Vector(s.nnodes, s.v);
}

} // namespace

extern "C" void Show_Info(void)
{
    show_info(false);
}

extern "C" void Semi_Show_Info(void)
{
    show_info(true);
}

extern "C" void Display_Policy(const int *pi, const double *c, int nnodes)
{
    if (pi == nullptr || c == nullptr)
        return;
    printf("DISPLAYING POLICY nnodes=%d\n", nnodes);
    for (int i = 0; i < nnodes; ++i)
        printf("pi(%d)=%d; c(%d)=%g\n", i, pi[i], i, c[i]);
    printf("END OF DISPLAY POLICY\n");
}

extern "C" void Display_Semi_Policy(const int *pi, const double *c, const double *t, int nnodes)
{
    if (pi == nullptr || c == nullptr || t == nullptr)
        return;
    printf("DISPLAYING POLICY nnodes=%d\n", nnodes);
    for (int i = 0; i < nnodes; ++i)
        printf("pi(%d)=%d; c(%d)=%g, tau(%d)=%g \n", i, pi[i], i, c[i], i, t[i]);
    printf("END OF DISPLAY POLICY\n");
}

extern "C" void Display_Vector(int nnodes, const double *vector)
{
    if (vector == nullptr)
        return;
    for (int i = 0; i < nnodes; ++i)
        printf("value(%d)= %g\n", i, vector[i]);
}

extern "C" void Display_Sparse_Matrix(int narcs, const int *ij, const double *A)
{
    if (ij == nullptr || A == nullptr)
        return;
    for (int k = 0; k < narcs; ++k)
        printf("A[%d,%d]=%g\n", ij[2 * k], ij[2 * k + 1], A[k]);
}

extern "C" void Display_Semi_Sparse_Matrix(int narcs, const int *ij, const double *A,
                                           const double *tau)
{
    if (ij == nullptr || A == nullptr || tau == nullptr)
        return;
    for (int k = 0; k < narcs; ++k)
        printf("A[%d,%d]=%g tau=%g\n", ij[2 * k], ij[2 * k + 1], A[k], tau[k]);
}
