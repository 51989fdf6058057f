// Alerts, questions, one-line and multi-field dialogs and the item
// chooser, on the host's dialog services.
#include "window/dialog.h"
#include "window/dialog_text.h"
#include "graph/vemgraph.h"
#include "host/vembra_graphics.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The library's one message text, as formatted; a format that yields more
// is cut at a whole character (the shown text is shorter still).
char message[4 * (PLEXOR_MESSAGE_MAX + 1)];

// Writable arrays, because the button lists are char ** and a string literal does not convert to
// char * in C++.
char ok[] = "OK", cancel[] = "Cancel", yes[] = "Yes", no[] = "No";

// Converts a copy at each showing, so the stored message keeps its plain "\n". The host's record
// points into this stack frame, so its text and buttons hold only until the return.
int show_message(char **buttons, int count) {
    char shown[PLEXOR_MESSAGE_MAX + 1];
    dialog_text::with_crlf(shown, sizeof shown, message);
    VembraMessage.text = shown;
    VembraMessage.buttons = buttons;
    VembraMessage.button_count = count;
    return ExposeMessageWindow();
}

} // namespace

// Formats into a separate buffer first, so an argument may point into the current message text.
// That buffer is twice the size of message (8000 bytes against 4000), so the cut that counts is
// the later one at a whole character.
extern "C" void PlexorMessage(const char *format, ...) {
    char formatted[sizeof message * 2];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(formatted, sizeof formatted, format ? format : "", args);
    va_end(args);
    // After a formatting error the buffer's content cannot be relied on, so the message becomes
    // empty.
    if (n < 0)
        formatted[0] = '\0';
    vemgraph_copy_utf8(message, sizeof message, formatted);
}

extern "C" const char *PlexorMessageText(void) { return message; }

extern "C" void PlexorAlert(void) {
    char *buttons[] = {ok};
    show_message(buttons, 1);
}

// Buttons count from 1, so "Yes" is 1; any other result, whatever its cause, is taken as "No".
extern "C" int PlexorYesOrNo(void) {
    char *buttons[] = {yes, no};
    return show_message(buttons, 2) == 1;
}

extern "C" int PlexorDialog(const char *default_text, char *answer, const char *prompt) {
    char *buttons[] = {ok, cancel};
    VembraDialog.prompt = prompt ? prompt : "";
    VembraDialog.default_text = default_text ? default_text : "";
    VembraDialog.buttons = buttons;
    VembraDialog.button_count = 2;
    // On cancel the function leaves before the copy, so answer keeps its former content.
    if (DialogWindow() != 1 || !dialog_str || !answer)
        return 0;
    return static_cast<int>(vemgraph_copy_utf8(answer, PLEXOR_ANSWER_SIZE, dialog_str));
}

// The dialog works on heap copies, which leaves initial intact for the comparison afterwards. The
// answers are written only when something changed.
extern "C" int PlexorDialogs(int count, char **initial, char **answers, char **labels, const char *title) {
    if (count <= 0 || !initial || !answers || !labels)
        return 0;
    char **values = static_cast<char **>(vemgraph_malloc(sizeof(char *) * static_cast<size_t>(count)));
    if (!values)
        return 0;
    bool copied = true;
    for (int k = 0; k < count; ++k) {
        // After one failed copy the remaining slots become null, so the cleanup can free every
        // slot. With three fields and the second copy failing, values holds a copy, null, null.
        values[k] = copied ? vemgraph_strdup(initial[k] ? initial[k] : "") : nullptr;
        copied = copied && values[k];
    }
    int result = 0;
    if (copied) {
        VemMDialog.title = title ? title : "";
        VemMDialog.labels = labels;
        VemMDialog.values = values;
        VemMDialog.count = count;
        VemMDialog.cancelled = 0;
        if (mDialogWindow() && !VemMDialog.cancelled) {
            // Stops at the first difference; a null value counts as one. The next loop then fills
            // all the answers, including the unchanged fields.
            for (int k = 0; k < count && !result; ++k)
                result = !values[k] || std::strcmp(values[k], initial[k] ? initial[k] : "") != 0;
            for (int k = 0; k < count && result; ++k)
                vemgraph_copy_utf8(answers[k], PLEXOR_FIELD_SIZE, values[k] ? values[k] : "");
        }
    }
    for (int k = 0; k < count; ++k)
        std::free(values[k]);
    std::free(values);
    return result;
}

extern "C" int PlexorChoose(void *, char **items, char *answer) {
    if (!items || !answer)
        return 0;
    int count = 0;
    while (items[count])
        ++count;
    char *buttons[] = {cancel};
    int chosen = -1;
    // The index is checked as well as the result: with 3 items only 0 to 2 pass, and the initial
    // -1 is refused if the host never set it.
    if (ExposeChooseWindow(" Title", items, count, buttons, 1, &chosen) != 1 || chosen < 0 || chosen >= count)
        return 0;
    vemgraph_copy_utf8(answer, PLEXOR_ANSWER_SIZE, items[chosen]);
    return 1;
}
