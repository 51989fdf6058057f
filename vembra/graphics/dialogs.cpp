// dialogs.cpp -- the dialog records and calls and the file chooser: each
// builds a request for the front end and reads its answer.  An answer that
// does not fit the dialog (a text for a message, a field count that
// differs, an item out of range) cancels it and says so.
#include "host/vembra_graphics.h"

#include "vembra/graphics/front_end.h"
#include "vembra/graphics/windows.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace vembra::graphics;

// Each call here turns C arguments, or a global record the caller filled beforehand, into a
// DialogRequest, hands it to front_end().ask and maps the answer to a return code and outputs.
// Strings from the caller go through text() and texts(), which bound their length and absorb null
// pointers. An answer of the wrong kind or out of range counts as a cancel and is reported by
// misfit(). Exceptions stop at the C boundary, where service_failed() is called and the cancel
// value returned.
VembraDialogRecord VembraDialog = {nullptr, nullptr, nullptr, 0};
VemMDialogRecord VemMDialog = {nullptr, nullptr, nullptr, 0, 0};
VembraMessageRecord VembraMessage = {nullptr, nullptr, 0};
char *dialog_str = nullptr;

namespace {

std::string text(const char *s) { return s ? cut_utf8(s, message_limit) : std::string(); }

// Stops at the first null entry even before count, so the result can be shorter than count; a null
// array or a negative count gives an empty list.
std::vector<std::string> texts(char **v, int count) {
    std::vector<std::string> out;
    for (int k = 0; v && k < count && v[k]; ++k)
        out.push_back(text(v[k]));
    return out;
}

DialogRequest request(DialogKind kind, const char *title) {
    DialogRequest r;
    r.kind = kind;
    r.window = current_window_number();
    r.title = text(title);
    return r;
}

// Cancels after an answer that was given but does not fit.
void misfit(const DialogAnswer &a) {
    if (a.kind != AnswerKind::Cancel)
        front_end().note("cancelled: the answer does not fit this dialog");
}

// Allocates with malloc because mDialogWindow releases its values with free. Returns null when
// memory runs out, so callers must check.
char *copy_out(const std::string &s) {
    char *p = static_cast<char *>(std::malloc(s.size() + 1));
    if (p)
        std::memcpy(p, s.c_str(), s.size() + 1);
    return p;
}

std::string answer_text; // dialog_str points into it

} // namespace

extern "C" int DialogWindow(void) try {
    DialogRequest r = request(DialogKind::Text, VembraDialog.prompt);
    r.default_text = text(VembraDialog.default_text);
    r.buttons = texts(VembraDialog.buttons, VembraDialog.button_count);
    DialogAnswer a = front_end().ask(r);
    if (a.kind == AnswerKind::Text)
        answer_text = cut_utf8(a.text, message_limit);
    else if (a.kind == AnswerKind::Button && a.button == 1)
        answer_text = r.default_text;
    else {
        // A button other than the first is an ordinary cancel and gets no note. dialog_str keeps
        // its earlier value.
        if (a.kind != AnswerKind::Button)
            misfit(a);
        return 0;
    }
    // The pointer belongs to answer_text: it must not be freed, and the next accepted answer may
    // invalidate it.
    dialog_str = answer_text.data();
    return 1;
} catch (...) {
    service_failed();
    return 0;
}

extern "C" int mDialogWindow(void) try {
    VemMDialogRecord &m = VemMDialog;
    // Set before any check, so every early return and every exception leaves the record marked as
    // cancelled; only the complete path clears it.
    m.cancelled = 1;
    if (m.count < 0 || (m.count > 0 && !m.values))
        return 0;
    DialogRequest r = request(DialogKind::Fields, m.title);
    r.labels = texts(m.labels, m.count);
    for (int k = 0; k < m.count; ++k)
        r.values.push_back(text(m.values[k]));
    DialogAnswer a = front_end().ask(r);
    std::vector<std::string> answers;
    // The count must match exactly, because the replacement loop below indexes one copy for each
    // of the m.count values.
    if (a.kind == AnswerKind::Fields && a.fields.size() == std::size_t(m.count))
        answers = a.fields;
    else if (a.kind == AnswerKind::Button && a.button == 1)
        answers = r.values;
    else {
        if (a.kind != AnswerKind::Button)
            misfit(a);
        return 0;
    }
    // all copies first, so running out of memory changes nothing
    std::vector<char *> copies;
    for (const std::string &s : answers) {
        char *p = copy_out(cut_utf8(s, message_limit));
        if (!p) {
            for (char *c : copies)
                std::free(c);
            return 0;
        }
        copies.push_back(p);
    }
    for (int k = 0; k < m.count; ++k) {
        // The old value is freed here, so each entry must be null or come from malloc. The new
        // copy then belongs to the record's owner.
        std::free(m.values[k]);
        m.values[k] = copies[std::size_t(k)];
    }
    m.cancelled = 0;
    return 1;
} catch (...) {
    service_failed();
    return 0;
}

extern "C" int ExposeMessageWindow(void) try {
    DialogRequest r = request(DialogKind::Message, VembraMessage.text);
    r.buttons = texts(VembraMessage.buttons, VembraMessage.button_count);
    // With no captions a single OK is offered, which makes button 1 a valid answer to the range
    // check below.
    if (r.buttons.empty())
        r.buttons.push_back("OK");
    DialogAnswer a = front_end().ask(r);
    if (a.kind == AnswerKind::Button && a.button >= 1 && std::size_t(a.button) <= r.buttons.size())
        return a.button;
    misfit(a);
    return 0;
} catch (...) {
    service_failed();
    return 0;
}

extern "C" int ExposeChooseWindow(const char *title, char **items, int count, char **buttons,
                                  int button_count, int *chosen) try {
    DialogRequest r = request(DialogKind::Choose, title);
    r.items = texts(items, count);
    r.buttons = texts(buttons, button_count);
    DialogAnswer a = front_end().ask(r);
    if (a.kind == AnswerKind::Item && a.item >= 1 && std::size_t(a.item) <= r.items.size()) {
        // The front end counts items from 1 and the caller from 0: answer 3 stores 2. On a cancel,
        // chosen is not written.
        if (chosen)
            *chosen = a.item - 1;
        return 1;
    }
    if (a.kind != AnswerKind::Button)
        misfit(a);
    return 0;
} catch (...) {
    service_failed();
    return 0;
}

extern "C" int VemChoice(const char *title, char **rows, int *choices, int row_count) try {
    if (!rows || !choices || row_count < 1)
        return -1;
    // one request per row, so each row is answered with one item number
    std::vector<int> picked;
    char **row = rows;
    for (int r = 0; r < row_count; ++r) {
        DialogRequest q = request(DialogKind::Choice, title);
        q.labels.push_back(text(row[0]));
        std::size_t k = 1;
        for (; row[0] && row[k]; ++k)
            q.items.push_back(text(row[k]));
        // rows is one flat array in which a null ends each row. For label, red, blue, null, k
        // stops at 3 and row moves on by 4 to the next label; a row that starts with null takes
        // one entry.
        row += row[0] ? k + 1 : 1;
        q.preselected = choices[r];
        DialogAnswer a = front_end().ask(q);
        if (a.kind != AnswerKind::Item || a.item < 1 || std::size_t(a.item) > q.items.size()) {
            if (a.kind != AnswerKind::Button)
                misfit(a);
            return -1;
        }
        picked.push_back(a.item);
    }
    // Written only once every row has an answer, so a cancel at a later row leaves all of choices
    // as it was.
    for (int r = 0; r < row_count; ++r)
        choices[r] = picked[std::size_t(r)];
    return 0;
} catch (...) {
    service_failed();
    return -1;
}

extern "C" int GetFileWindow(const char *mask, char **path, const char *directory, int,
                             int *error, const char *title) try {
    if (path)
        *path = nullptr;
    if (error)
        *error = 0;
    DialogRequest r = request(DialogKind::File, title);
    r.mask = text(mask);
    r.directory = text(directory);
    DialogAnswer a = front_end().ask(r);
    // A path with an embedded null character is refused, since a C string would end there and name
    // another file.
    if (a.kind != AnswerKind::File || a.path.empty() || a.path.find('\0') != std::string::npos) {
        if (a.kind != AnswerKind::Button)
            misfit(a);
        return 0;
    }
    if (!path)
        return 0;
    *path = copy_out(a.path);
    if (!*path) {
        // An error of 1 tells a failed allocation from a cancel, which leaves it at 0.
        if (error)
            *error = 1;
        return 0;
    }
    return 1;
} catch (...) {
    service_failed();
    return 0;
}
