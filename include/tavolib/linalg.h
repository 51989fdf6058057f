/* tavolib/linalg.h -- part of tavolib.h; include that instead. */
#ifndef TAVOLIB_LINALG_H
#define TAVOLIB_LINALG_H

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif
