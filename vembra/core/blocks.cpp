// blocks.cpp -- the host blocks shared with the plug-ins, with the start
// values a fresh interpreter has.  The arena itself is allocated lazily
// (arena.cpp), so a process that never calls a plug-in never pays for it.
#include "host/libvembra.h"

struct vembra_com com_ = {};

struct vembra_vstk vstk_ = {
    .stack_bottom = VEMBRA_MAXVARS,
    .stack_top = 0,
    .variable_start = {1},
};

struct vembra_iop iop_ = {
    .trace_level = 0,
    .error_word = 0,
    .display_lines = 0,
    .iop_reserved1 = {},
    .display_maxc = 10,
    .display_mode = 1,
    .line_length = 80,
    .iop_reserved2 = {},
    .terminal_unit = 6,
};

struct vembra_cha1 cha1_ = {};

struct vembra_recu recu_ = {.level = 1, .code = {}, .record = {}};

struct vembra_intervem intervem_ = {};

struct vembra_stack stack_ = {nullptr, 0};
