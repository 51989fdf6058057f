// front_end.cpp -- the front end in use and the scripted front end: queued
// answers taken in order, every dialog's text kept for gui_messages().
#include "vembra/graphics/front_end.h"

#include "vembra/graphics/windows.h"

namespace vembra::graphics {

namespace {
FrontEnd *chosen = nullptr;
}

ScriptedFrontEnd &scripted_front_end() {
    static ScriptedFrontEnd fe;
    return fe;
}

FrontEnd &front_end() { return chosen ? *chosen : scripted_front_end(); }

void set_front_end(FrontEnd *fe) { chosen = fe; }

void ScriptedFrontEnd::log(const std::string &text) {
    if (messages_.size() >= message_log_limit)
        messages_.erase(messages_.begin()); // moves, only once the log is full
    messages_.push_back(cut_utf8(text, message_limit));
}

DialogAnswer ScriptedFrontEnd::ask(const DialogRequest &request) {
    log(request.title);
    if (next_ == answers_.size()) {
        log("cancelled: no answer queued");
        return DialogAnswer{};
    }
    DialogAnswer a = std::move(answers_[next_++]);
    if (next_ == answers_.size()) {
        answers_.clear();
        next_ = 0;
    }
    return a;
}

void ScriptedFrontEnd::note(const std::string &text) { log(text); }

bool ScriptedFrontEnd::queue(DialogAnswer a) {
    if (answers_.size() - next_ >= answer_queue_limit)
        return false;
    answers_.push_back(std::move(a));
    return true;
}

void ScriptedFrontEnd::reset() {
    answers_.clear();
    next_ = 0;
    messages_.clear();
}

} // namespace vembra::graphics
