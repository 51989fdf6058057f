/* stop.h -- how a caller stops the long loops of the algorithms.
 *
 * The algorithms know nothing of who calls them: a caller that can be
 * interrupted installs the address of its flag (nonzero = stop), and the
 * long loops (Howard's and Karp's iterations, the closures and products
 * of large matrices, the generator loops of the solvers) read it at
 * coarse intervals.  A loop that sees it raised ends early with its
 * documented "stopped" result; the caller, which knows, reports it.
 * Without a flag (the default) nothing stops. */
#ifndef TAVOLIB_STOP_H
#define TAVOLIB_STOP_H

#ifdef __cplusplus
extern "C" {
#endif

/* Installs the flag read by the loops; NULL removes it. */
void tavolib_set_stop_flag(const volatile int *flag);
/* 1 when a flag is installed and raised, else 0. */
int tavolib_stop_requested(void);

#ifdef __cplusplus
}
#endif

#endif
