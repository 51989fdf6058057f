/* tavolib/mptype.h -- part of tavolib.h; include that instead. */
#ifndef TAVOLIB_MPTYPE_H
#define TAVOLIB_MPTYPE_H

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif
