// The row functions of the algorithm gateway maxplusc_.  Each takes the
// host name of its row (and that name's length, as character arguments
// are passed to the host), reads its inputs from the host stack, runs its
// algorithm, names its outputs, and returns 0 on every path.  A row
// function is listed here whether or not it is built yet; the table in
// maxplusc.cpp holds the rows present.
#pragma once

extern "C" {

int maxplusc_(void);

int iHoward(char *fname, unsigned long fname_len);
int iSemi_Howard(char *fname, unsigned long fname_len);
int iKarp(char *fname, unsigned long fname_len);
int isparse2full(char *fname, unsigned long fname_len);
int iin_span(char *fname, unsigned long fname_len);
int iweakbasis(char *fname, unsigned long fname_len);
int iinclude_span(char *fname, unsigned long fname_len);
int iproduct(char *fname, unsigned long fname_len);
int irowbasis(char *fname, unsigned long fname_len);
int isolve2(char *fname, unsigned long fname_len);
int isolve3(char *fname, unsigned long fname_len);
int iweakbasis2(char *fname, unsigned long fname_len);
int istar(char *fname, unsigned long fname_len);
int iplus(char *fname, unsigned long fname_len);
int iFordBellman(char *fname, unsigned long fname_len);

} // extern "C"
