/*
 * libvembra.h -- what a plug-in sees of the Vembra host.
 *
 * Both plug-ins (tavolib, libvemgraph) include this header and nothing else
 * of the host.  It declares the host blocks (common areas shared with the
 * interpreter), the stack arena with its addressing macros, and every host
 * routine a plug-in may call.  The byte offsets of the blocks are part of
 * the contract with the gateways and are checked by the compiler below.
 *
 * Conventions (Fortran-style, as the gateways expect):
 *   - every routine whose name ends in '_' takes all arguments by address;
 *   - character arguments carry a trailing hidden length (unsigned long);
 *   - stack positions are 1-based: double position l is stk(l), integer
 *     position il is istk(il), byte position c is cstk(c); double position
 *     l covers integer positions 2l-1 and 2l (see iadr/sadr).
 *
 * The arena is owned by the host.  A plug-in never frees or resizes it.
 */
#ifndef VEMBRA_LIBVEMBRA_H
#define VEMBRA_LIBVEMBRA_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ------------------------------------------------------------------ */
/* Sizes                                                                */
/* ------------------------------------------------------------------ */

/* Variable numbers run 1..VEMBRA_MAXVARS.  Call variables grow upward from
 * 1; the named area (in-place targets) occupies the highest numbers, from
 * stack_bottom up to VEMBRA_MAXVARS - 1.  variable_start(VEMBRA_MAXVARS)
 * is one past the last double of the arena. */
#define VEMBRA_MAXVARS 10000
/* Outputs a single call may name in output_variable. */
#define VEMBRA_MAXOUT 64
/* Depth of the interpreter's recursion records. */
#define VEMBRA_MAXLEVEL 256
/* Words per recursion record. */
#define VEMBRA_RECORD_WORDS 8
/* Size of message_buffer in characters. */
#define VEMBRA_MESSAGE_SIZE 4096

/* ------------------------------------------------------------------ */
/* Host blocks                                                          */
/* ------------------------------------------------------------------ */

/* com_: the host word block. */
struct vembra_com {
    int error_number;     /* 0: code given to error_ during the current call */
    int call_failed;      /* 4: nonzero once error_/cerro marked the call failed */
    int host_reserved[6]; /* 8..31: host's own */
    int function_number;  /* 32: row or operation code of the call */
    int function_request; /* 36: nonzero asks the host to run group/function next */
    int lhs_count;        /* 40: outputs requested */
    int rhs_count;        /* 44: inputs given */
    int random_seed;      /* 48: seed of urand_ */
    int random_law;       /* 52: 0 uniform, otherwise normal */
};

/* vstk_: the stack bookkeeping. */
struct vembra_vstk {
    int stack_bottom;                   /* 0: lowest named variable number */
    int stack_top;                      /* 4: topmost call variable */
    int variable_start[VEMBRA_MAXVARS]; /* 8: variable_start(k) is [k-1] */
};

/* iop_: input/output words. */
struct vembra_iop {
    int trace_level;      /* 0: 4 makes function gateways trace entry */
    int error_word;       /* 4: set by failed host routines / space checks */
    int display_lines;    /* 8: negative: displays print nothing */
    int iop_reserved1[3]; /* 12..23 */
    int display_maxc;     /* 24: characters of an exponent-form number */
    int display_mode;     /* 28: 1 variable format, otherwise exponent form */
    int line_length;      /* 32: display line length */
    int iop_reserved2[16395]; /* 36..65615: host's own */
    int terminal_unit;    /* 65616: console output unit for basout_ */
};

/* cha1_: character block. */
struct vembra_cha1 {
    char function_name[126];                  /* 0: name of the running function */
    char message_buffer[VEMBRA_MESSAGE_SIZE]; /* 126: text reported with 999/9999 */
};

/* recu_: the interpreter's recursion state.  code[level-1] is the current
 * level's recursion code; the host sets 801 at the level below the current
 * one (or 611 at the current level) while it evaluates the range of a for
 * loop.  record[level-1][3] receives a size stored by the load functions. */
struct vembra_recu {
    int level;
    int code[VEMBRA_MAXLEVEL];
    int record[VEMBRA_MAXLEVEL][VEMBRA_RECORD_WORDS];
};

/* intervem_: per-call interface words. */
struct vembra_intervem {
    int variable_count;                    /* word 0 */
    int host_words[419];                   /* words 1..419: host's own */
    int output_variable[VEMBRA_MAXOUT + 1]; /* word 420+k is [k], k >= 1 */
};

/* stack_: the arena of doubles.  data[0] is double position 1. */
struct vembra_stack {
    double *data;
    int size; /* in doubles */
};

extern struct vembra_com com_;
extern struct vembra_vstk vstk_;
extern struct vembra_iop iop_;
extern struct vembra_cha1 cha1_;
extern struct vembra_recu recu_;
extern struct vembra_intervem intervem_;
extern struct vembra_stack stack_;

/* ------------------------------------------------------------------ */
/* Addressing                                                           */
/* ------------------------------------------------------------------ */

#define stk(l) (stack_.data[(l) - 1])
#define istk(il) (((int *)stack_.data)[(il) - 1])
#define cstk(c) (((char *)stack_.data)[(c) - 1])
/* integer position of double position l, and the double position holding
 * (or following) integer position il */
#define iadr(l) ((l) + (l) - 1)
#define sadr(il) (((il) / 2) + 1)
#define variable_start(k) (vstk_.variable_start[(k) - 1])
#define output_variable(k) (intervem_.output_variable[(k)])

/* ------------------------------------------------------------------ */
/* Type words of the host's own variables                               */
/* ------------------------------------------------------------------ */

enum vembra_type_word {
    VEMBRA_T_MATRIX = 1,   /* full real/complex matrix of doubles */
    VEMBRA_T_POLY = 2,     /* polynomial matrix (never made by this host) */
    VEMBRA_T_BOOL = 4,     /* boolean matrix: one int per element */
    VEMBRA_T_SPARSE = 5,   /* sparse matrix */
    VEMBRA_T_BSPARSE = 6,  /* boolean sparse matrix */
    VEMBRA_T_INT = 8,      /* int32 matrix made by a "i" createvar */
    VEMBRA_T_STRING = 10,  /* string matrix */
    VEMBRA_T_LIST = 15,    /* list */
    VEMBRA_T_TLIST = 16    /* typed list */
};

/* ------------------------------------------------------------------ */
/* Interpreter interface (each returns nonzero on success; on zero the  */
/* caller returns at once, the host has reported)                        */
/* ------------------------------------------------------------------ */

/* rhs_count (lhs_count) must lie in minimum..maximum (a negative minimum
 * counts as 0); otherwise error 39 (41) "NAME: wrong number of input
 * arguments: 3 expected".  fname is the function's name for the message. */
int checkrhs_(char *fname, int *minimum, int *maximum, unsigned long fname_len);
int checklhs_(char *fname, int *minimum, int *maximum, unsigned long fname_len);
/* Reads input `number` (1..rhs_count; named options are the last ones)
 * with a type letter; m, n get its shape, lr its position:
 *   "d" a real full matrix (type 1 or 257...): lr = double position of
 *       its first element (stk(lr)); complex is error 52, others 53;
 *   "i" the same, converted to int32 in place (truncated; values that are
 *       not finite or outside the int32 range are error 53): lr = integer
 *       position (istk(lr)).  The host makes it doubles again before it
 *       reads the outputs, so the input may be an output;
 *   "b" a boolean matrix: lr = integer position of its first element;
 *   "c" a single string: m = 1, n = its length, lr = byte position of its
 *       NUL-terminated bytes (cstk(lr));
 *   "S" a string matrix: pass the address of a char ** as lr; the host
 *       stores there an array of m*n C strings (then a NULL pointer), owned
 *       by the host and valid until the call returns;
 *   "l" a list or typed list, "t" a typed list: m = item count, n = 1,
 *       lr = integer position of the list header.
 * References are followed.  A wrong kind is error 53 naming the argument. */
int getrhsvar_(int *number, char *type, int *m, int *n, int *lr, unsigned long type_len);
/* Creates variable `number` (the next one after the inputs and the
 * variables created so far, or the last created one again) of m x n:
 * "d" doubles (lr double position), "i" int32 (lr integer position;
 * doubles again when it becomes an output), "b" booleans (lr integer
 * position), "c" one string of m*n bytes plus NUL (lr byte position; read
 * back up to its first NUL).  The data start zeroed.  No room is error 17. */
int createvar_(int *number, char *type, int *m, int *n, int *lr, unsigned long type_len);
/* Hands the variables named in output_variable(1..) (up to the first 0)
 * to the host.  A function without output sets output_variable(1) to 0. */
int putlhsvar_(void);
/* Room outside the stack for the doubles of call variable `number`, a
 * full matrix whose header the caller writes on the stack as usual but
 * with the complex-flag word 2 (real data) or 3 (complex: the m*n first
 * parts, then the m*n second parts).  The data go only into the room;
 * when the host reads the variable it takes the room over as the value's
 * numbers, so a large result is never copied.  `count` is m*n (times 2
 * when complex).  NULL when the host offers no room (a count below 1024
 * or above the stack's size, no memory): then lay the data on the stack.  Only the latest room of a
 * call counts, and it is gone when the call ends. */
double *vembra_result_room(int number, long long count);
/* printf-style text on the host console.  During a call the text is held
 * until the call ends; when the call then fails with 999 and
 * message_buffer is empty, the text is the error's message. */
void vemprint(const char *format, ...);
/* Marks the call failed with host error `code` (the first code of a call
 * is kept; 0 counts as 999).  Returns 0. */
int error_(int *code);
/* Fails the call with error 999 and `message` as its message.  Returns 0. */
int cerro(const char *message);
/* The number of named options f(a, name=value) of the call. */
int numopt_(void);

/* One named option of get_optionals: the table ends with name == NULL. */
typedef struct vembra_rhs_opts {
    int position; /* -1 when absent, otherwise the variable number */
    const char *name;
    const char *type; /* type letter, as getrhsvar_ takes */
    int m, n;
    int lr;
} vembra_rhs_opts;

/* Fills each entry of opts: position -1 when the option is absent,
 * otherwise its variable number, and m, n, lr as getrhsvar_ with the
 * entry's letter gives them.  An option the table does not name is error
 * 999 (the message lists the known ones). */
int get_optionals(char *name, vembra_rhs_opts opts[]);
/* length == required, else error 60 naming the argument or option. */
int check_length(int position, int length, int required);
/* rows * columns == 1, else error 89. */
int check_scalar(int position, int rows, int columns);
/* getrhsvar_ for item `item` (1-based) of the list argument `number`. */
int getlistrhsvar_(int *number, int *item, char *type, int *m, int *n, int *lr,
                   unsigned long type_len);
/* Checks of list items: a scalar (error 89), a row or an empty item
 * (error 60), `size` equal to `required` in dimension 1 (rows) or 2
 * (columns) (error 60). */
int check_list_scalar(int position, int item, int rows, int columns);
int check_list_row(int position, int item, int rows, int columns);
int check_list_one_dim(int position, int item, int dimension, int size, int required);
/* Fails the call with `code` and the formatted text as its message. */
int Vemerror(int code, const char *format, ...);
/* Prints text as vemprint("%s", text) does.  Returns 0. */
int Vemstring(const char *text);
/* The host's interrupt flag: nonzero once the user asked the running
 * statement to stop (Ctrl-C).  Long loops of a plug-in read it at coarse
 * intervals through this address and then end the call with
 * vembra_fail_interrupted. */
const volatile int *vembra_interrupt_flag(void);
/* Raises the flag (safe in a signal handler). */
void vembra_request_interrupt(void);
/* 1 and the flag lowered when it was raised, else 0. */
int vembra_take_interrupt(void);
/* Lowers the flag and fails the call with the host's error 999
 * "interrupted".  Returns 0. */
int vembra_fail_interrupted(void);
typedef int (*vembra_row_function)(char *name, unsigned long name_len);
/* Runs a table row: the name goes to cha1_.function_name and to the
 * host's messages, then function(name, strlen(name)).  Returns 0. */
int vem_gateway(char *name, vembra_row_function function);

/* ------------------------------------------------------------------ */
/* Plug-in description                                                  */
/* ------------------------------------------------------------------ */

/* Each plug-in exports `vembra_plugin`, a description of its function
 * tables.  The host registers every row under its host name; operator and
 * element-wise gateways (impmatops_, impelm_, impspops_, impspelm_) are
 * found by their own names. */
typedef struct vembra_table_row {
    const char *host_name; /* NULL ends the rows */
    int row;               /* value given to function_number */
} vembra_table_row;

typedef struct vembra_table {
    const char *gateway_name; /* NULL ends the tables */
    int (*gateway)(void);
    const vembra_table_row *rows;
} vembra_table;

typedef struct vembra_plugin_desc {
    const char *plugin_name;
    const vembra_table *tables;
} vembra_plugin_desc;

/* The description each plug-in defines.  Every plug-in has one under the
 * same name, so it binds within its own library (protected visibility):
 * a program that links one plug-in and opens another must not mix them
 * up. */
#if defined(__GNUC__)
__attribute__((visibility("protected")))
#endif
extern const vembra_plugin_desc vembra_plugin;

/* Optional: one line of help per host name (what the function takes, gives
 * and costs), shown by the interpreter's help("name"); NULL ends the
 * lines.  Rows without a line are shown by their table and row number. */
typedef struct vembra_help_line {
    const char *host_name;
    const char *text;
} vembra_help_line;
#if defined(__GNUC__)
__attribute__((visibility("protected")))
#endif
extern const vembra_help_line vembra_plugin_help[];

#ifdef __cplusplus
} /* extern "C" */

#include <cstddef>
static_assert(offsetof(vembra_com, function_number) == 32, "com_ function_number");
static_assert(offsetof(vembra_com, function_request) == 36, "com_ function_request");
static_assert(offsetof(vembra_com, lhs_count) == 40, "com_ lhs_count");
static_assert(offsetof(vembra_com, rhs_count) == 44, "com_ rhs_count");
static_assert(offsetof(vembra_com, random_seed) == 48, "com_ random_seed");
static_assert(offsetof(vembra_com, random_law) == 52, "com_ random_law");
static_assert(offsetof(vembra_vstk, stack_bottom) == 0, "vstk_ stack_bottom");
static_assert(offsetof(vembra_vstk, stack_top) == 4, "vstk_ stack_top");
static_assert(offsetof(vembra_iop, trace_level) == 0, "iop_ trace_level");
static_assert(offsetof(vembra_iop, error_word) == 4, "iop_ error_word");
static_assert(offsetof(vembra_iop, display_lines) == 8, "iop_ display_lines");
static_assert(offsetof(vembra_iop, display_maxc) == 24, "iop_ display_maxc");
static_assert(offsetof(vembra_iop, display_mode) == 28, "iop_ display_mode");
static_assert(offsetof(vembra_iop, line_length) == 32, "iop_ line_length");
static_assert(offsetof(vembra_iop, terminal_unit) == 65616, "iop_ terminal_unit");
static_assert(offsetof(vembra_cha1, message_buffer) == 126, "cha1_ message_buffer");
static_assert(offsetof(vembra_intervem, variable_count) == 0, "intervem_ word 0");
static_assert(offsetof(vembra_intervem, output_variable) == 420 * sizeof(int),
              "intervem_ output_variable word 420");
static_assert(sizeof(int) == 4 && sizeof(double) == 8, "stack word sizes");
#endif

#endif /* VEMBRA_LIBVEMBRA_H */
