/*
 * tavolib.h -- the public C interface of tavolib, the max-plus toolbox.
 *
 * Everything here is callable on its own from C or C++, without the Vembra
 * host: graph algorithms on arc lists (cycle times, cycle means, longest
 * paths), dense max-plus linear algebra on column-major arrays of doubles,
 * and the max-plus kernels and type functions used by the host gateways.
 *
 * Conventions:
 *   - max-plus: the sum is the maximum, the product the ordinary sum; the
 *     zero (epsilon) is minus infinity, the unit 0.
 *   - node numbers are 0-based in every function of this header;
 *   - matrices are column-major; entry (i, j) of an m-row matrix is at
 *     i + j*m (0-based) unless a leading dimension says otherwise;
 *   - functions whose name ends in '_' take every argument by address and
 *     count from 1, as the host gateways do;
 *   - a buffer handed out through a `double **out` argument belongs to the
 *     caller, who releases it with free().
 */
#ifndef TAVOLIB_H
#define TAVOLIB_H

#include "tavolib/algorithms.h"
#include "tavolib/linalg.h"
#include "tavolib/mptype.h"
#include "tavolib/sparse.h"
#include "tavolib/spectral.h"

#endif /* TAVOLIB_H */
