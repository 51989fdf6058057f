// The LP description of the cycle-mean problem and the printers of
// policies, labelled vectors and min-max functions, on standard output.
#include "tavolib/algorithms.h"

#include <cstdio>

extern "C" void Generate_lp_file(int narcs, const int *ij, const double *A)
{
    if (ij == nullptr || A == nullptr)
        return;
    std::printf("PROBLEM DESCRIPTION\n");
    std::printf("t-z;\n");
    for (int k = 0; k < narcs; ++k) {
        const int tail = ij[2 * k];
        const int head = ij[2 * k + 1];
        std::printf("%f +x%d-y%d< z-t + x%d-y%d;\n", A[k], head, head, tail, tail);
    }
}

extern "C" void Display_Max_Policy(const int *pi, int nnodes)
{
    if (pi == nullptr)
        return;
    for (int i = 0; i < nnodes; ++i)
        std::printf("pi(%d)=%d\n", i, pi[i]);
}

extern "C" void Display_Vector_String(int nnodes, const double *vector, const char *label)
{
    if (vector == nullptr)
        return;
    for (int i = 0; i < nnodes; ++i) {
        // The label is text, never a format: a '%' in it prints as itself.
        if (label != nullptr)
            std::fputs(label, stdout);
        std::printf("(%d)= %g\n", i, vector[i]);
    }
}

extern "C" void Display_Min_Max_Function(int count, const int *ij, const double *A,
                                         const int *group)
{
    if (ij == nullptr || A == nullptr || group == nullptr)
        return;
    std::printf("DISPLAYING THE MINMAX FUNCTION\n");
    for (int k = 0; k < count; ++k)
        std::printf("A[%d,%d]=%g Policy=%d\n", ij[2 * k], ij[2 * k + 1], A[k], group[k]);
    std::printf("DONE\n");
}
