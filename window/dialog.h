/*
 * dialog.h -- the dialog layer of the graph window: alerts, yes/no
 * questions, one-line and multi-field text dialogs, the item chooser and
 * the text window.  It sits on the host's dialog services and knows
 * nothing of graphs.
 *
 * The library has one message text: format it with PlexorMessage, then
 * show it with PlexorAlert or PlexorYesOrNo.  Before showing, each "\n"
 * becomes "\r\n"; the shown text holds at most PLEXOR_MESSAGE_MAX bytes and
 * is cut at a whole UTF-8 character (never between "\r" and "\n").
 */
#ifndef VEMGRAPH_DIALOG_H
#define VEMGRAPH_DIALOG_H

#ifdef __cplusplus
extern "C" {
#endif

#define PLEXOR_MESSAGE_MAX 999     /* bytes of the converted message */
#define PLEXOR_ANSWER_SIZE 1024    /* answer buffers of PlexorDialog, PlexorChoose */
#define PLEXOR_FIELD_SIZE 64       /* each answer buffer of PlexorDialogs */
#define PLEXOR_TEXT_SIZE 100000    /* text window, "\r" and the final NUL included */

/* printf-style: replaces the message text. */
void PlexorMessage(const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
/* The message text as formatted (before conversion). */
const char *PlexorMessageText(void);

/* Shows the message text with "OK". */
void PlexorAlert(void);
/* Shows the message text with "Yes" and "No"; 1 for "Yes". */
int PlexorYesOrNo(void);
/* One-line dialog; answer has PLEXOR_ANSWER_SIZE bytes.  The answer's
 * length, 0 when cancelled or empty. */
int PlexorDialog(const char *default_text, char *answer, const char *prompt);
/* Multi-field dialog of count fields; answers[k] has PLEXOR_FIELD_SIZE
 * bytes.  1 when an answer differs from its initial value (answers then
 * filled), 0 on cancel, error, no change or when memory runs out. */
int PlexorDialogs(int count, char **initial, char **answers, char **labels,
                  const char *title);
/* Chooser over the NULL-terminated items; answer has PLEXOR_ANSWER_SIZE
 * bytes.  1 and the chosen text, else 0.  The first argument is unused. */
int PlexorChoose(void *unused, char **items, char *answer);

/* Text window: StartAddText empties it, AddText appends ("\n" stored as
 * "\r\n"), EndAddText shows it with "OK" unless it overflowed (then only
 * the one alert "Running out of space in a message display" was shown). */
void StartAddText(void);
void AddText(const char *text);
void EndAddText(void);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* VEMGRAPH_DIALOG_H */
