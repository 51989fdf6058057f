/* tavolib/algorithms.h -- part of tavolib.h; include that instead. */
#ifndef TAVOLIB_ALGORITHMS_H
#define TAVOLIB_ALGORITHMS_H

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif
