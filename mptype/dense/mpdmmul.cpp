// The max-plus matrix product as the plain loop over mpddot_.
#include "include/tavolib/mptype.h"
#include "linalg/fast/dense_kernels.h"

extern "C" void mpdmmul_(double *a, int *lda, double *b, int *ldb, double *c, int *ldc,
                         int *l, int *m, int *n) {
    // The packed kernel where it gives mpddot_'s results, else the loop.
    if (tavo_fast_mpdmmul(a, *lda, b, *ldb, c, *ldc, *l, *m, *n, mpconst_.pczero, mpconst_.pctop))
        return;
    int one = 1;
    for (int j = 0; j < *n; ++j)
        for (int i = 0; i < *l; ++i)
            c[i + long(j) * *ldc] = mpddot_(m, &a[i], lda, &b[long(j) * *ldb], &one);
}
