// server.cpp -- the live window's HTTP routes.  Every request carries the
// run's token (query "token"); the page, its script and style come from
// here alone, changes go out as server-sent events, and what the page
// sends back (events, answers) is checked before it reaches the host.
#include "vembra/gui/live_impl.h"

#include "host/vembra_graphics.h"
#include "vembra/graphics/render.h"
#include "vembra/graphics/windows.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <climits>
#include <future>
#include <memory>

namespace vembra::gui {

using nlohmann::json;
namespace g = vembra::graphics;

namespace {

constexpr int stream_wait_ms = 15000;    // a keep-alive comment this often
// After this long the page gets a 503, but the job handed to the interpreter is not withdrawn and
// may still run later.
constexpr auto export_wait = std::chrono::seconds(30);
constexpr long coordinate_limit = 1 << 20; // pixels an event may name

// Nothing loads unless a directive names it: script, style and connections from this server alone,
// pictures from it or from data: URLs. Inline script and style are therefore blocked, which is why
// they have routes of their own.
const char *security_policy = "default-src 'none'; script-src 'self'; style-src 'self'; "
                              "img-src 'self' data:; connect-src 'self'; base-uri 'none'; "
                              "form-action 'none'; frame-ancestors 'none'";

// An integer field within [lo, hi], else nullopt.
std::optional<long> int_field(const json &j, const char *key, long lo, long hi) {
    // A missing key and a value of another type give the same nullopt. The type test comes before
    // get, which would throw on a string. A number written 3.0 is a float to the JSON library and
    // is refused too.
    auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer())
        return std::nullopt;
    long v = it->get<long>();
    // The range is tested on the long, so a caller may narrow the result to int without loss:
    // every range used with such a cast here fits in one.
    if (v < lo || v > hi)
        return std::nullopt;
    return v;
}

std::optional<std::string> text_field(const json &j, const char *key) {
    // An empty string is a valid value here; only a missing key or another type gives nullopt.
    auto it = j.find(key);
    if (it == j.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

void refuse(httplib::Response &res, int status, const std::string &why) {
    res.status = status;
    res.set_content(why + "\n", "text/plain; charset=utf-8");
}

// Reads only the fields that the event's type needs and ignores others. The window number is
// checked against the range of possible windows, not against the windows now open.
std::optional<g::Event> parse_event(const json &j) {
    auto type = text_field(j, "type");
    auto w = int_field(j, "w", 0, VEMBRA_MAX_WINDOWS - 1);
    if (!type || !w)
        return std::nullopt;
    g::Event e;
    e.window = int(*w);
    if (*type == "mouse") {
        auto x = int_field(j, "x", -coordinate_limit, coordinate_limit);
        auto y = int_field(j, "y", -coordinate_limit, coordinate_limit);
        auto code = int_field(j, "code", -5, 2); // presses 0..2, releases -5..-3, move -1
        if (!x || !y || !code)
            return std::nullopt;
        // The code is passed on as sent: the button and whether it was pressed, released or only
        // moved are all held in this one number.
        e.kind = g::Event::Click, e.x = int(*x), e.y = int(*y), e.code = int(*code);
    } else if (*type == "menu") {
        auto label = text_field(j, "label");
        auto item = int_field(j, "item", 0, 1 << 20);
        if (!label || !item)
            return std::nullopt;
        e.kind = g::Event::Menu, e.label = *label, e.item = int(*item);
    } else if (*type == "close") {
        e.kind = g::Event::Close;
    } else {
        return std::nullopt;
    }
    return e;
}

// The answer of the page, checked for its kind's fields; a file path is
// relative to the chooser's tree and must stay inside it.
std::optional<g::DialogAnswer> parse_answer(const json &j, const std::string &root, std::string &why) {
    auto kind = text_field(j, "kind");
    g::DialogAnswer a;
    // Set before the first check, so each early return already has its reason; only the file case
    // replaces it.
    why = "malformed answer";
    if (!kind)
        return std::nullopt;
    if (*kind == "cancel") {
        a.kind = g::AnswerKind::Cancel;
    } else if (*kind == "button") {
        // Buttons and items count from 1, so 0 is refused as malformed rather than taken as no
        // choice.
        auto b = int_field(j, "button", 1, 1 << 20);
        if (!b)
            return std::nullopt;
        a.kind = g::AnswerKind::Button, a.button = int(*b);
    } else if (*kind == "text") {
        auto t = text_field(j, "text");
        if (!t)
            return std::nullopt;
        a.kind = g::AnswerKind::Text, a.text = *t;
    } else if (*kind == "fields") {
        auto it = j.find("fields");
        if (it == j.end() || !it->is_array())
            return std::nullopt;
        // One element that is not a string refuses the whole answer, so the host does not get a
        // list with gaps. An empty array passes and gives no fields.
        for (const json &f : *it) {
            if (!f.is_string())
                return std::nullopt;
            a.fields.push_back(f.get<std::string>());
        }
        a.kind = g::AnswerKind::Fields;
    } else if (*kind == "item") {
        auto item = int_field(j, "item", 1, 1 << 30);
        if (!item)
            return std::nullopt;
        a.kind = g::AnswerKind::Item, a.item = int(*item);
    } else if (*kind == "file") {
        auto p = text_field(j, "path");
        if (!p)
            return std::nullopt;
        // The answer carries the path that path_inside returned, not the text the page sent, so
        // what is used later is what was checked against root.
        auto real = path_inside(root, *p, false);
        if (!real) {
            why = "the path leaves the served folder";
            return std::nullopt;
        }
        a.kind = g::AnswerKind::File, a.path = *real;
    } else if (*kind == "rect") {
        auto it = j.find("rect");
        // Exactly four entries are needed because the loop below indexes 0 to 3 and fills a.rect
        // entry by entry. Integers and floats are both accepted and stored as double.
        if (it == j.end() || !it->is_array() || it->size() != 4)
            return std::nullopt;
        for (int k = 0; k < 4; ++k) {
            if (!(*it)[std::size_t(k)].is_number())
                return std::nullopt;
            a.rect[k] = (*it)[std::size_t(k)].get<double>();
        }
        a.kind = g::AnswerKind::Rect;
    } else {
        return std::nullopt;
    }
    return a;
}

} // namespace

std::optional<g::Event> decode_event(const std::string &body) {
    // With exceptions turned off, text that is not JSON gives a discarded value, which is not an
    // object; it ends in nullopt like an array or a bare number would.
    json j = json::parse(body, nullptr, false);
    return j.is_object() ? parse_event(j) : std::nullopt;
}

std::optional<g::DialogAnswer> decode_answer(const std::string &body, const std::string &root,
                                             std::uint64_t &id, std::string &why) {
    json j = json::parse(body, nullptr, false);
    why = "malformed answer";
    // The ternary keeps int_field away from anything that is not an object. Ids start at 1, so the
    // 0 the route starts with cannot be mistaken for a given id.
    auto given = j.is_object() ? int_field(j, "id", 1, LONG_MAX) : std::nullopt;
    if (!given)
        return std::nullopt;
    // The id is written before the rest is parsed, so it may be set even when the result is
    // nullopt; use it only with a returned answer.
    id = std::uint64_t(*given);
    return parse_answer(j, root, why);
}

// Registers the handlers, which capture this and read options, port, root and state at each
// request. The Impl must therefore outlive the server's threads.
void LiveWindow::Impl::install_routes() {
    httplib::Server &s = *server;
    // Bodies above 1 MiB are refused by httplib before a handler sees them, which bounds what the
    // JSON parser is given.
    s.set_payload_max_length(1 << 20);
    // Default headers go on each response, refusals included. no-store matters because the page
    // holds the token and the state changes all the time.
    s.set_default_headers({{"Content-Security-Policy", security_policy},
                           {"X-Content-Type-Options", "nosniff"},
                           {"X-Frame-Options", "DENY"},
                           {"Referrer-Policy", "no-referrer"},
                           {"Cache-Control", "no-store"}});
    // Runs before routing, so a new route is covered without a check of its own. Handled ends the
    // request with the response set here; Unhandled lets it go on to its route.
    s.set_pre_routing_handler([this](const httplib::Request &req, httplib::Response &res) {
        std::string given = req.has_param("token") ? req.get_param_value("token") : "";
        if (!token_matches(given, options.token)) {
            refuse(res, 403, "forbidden");
            return httplib::Server::HandlerResponse::Handled;
        }
        // A page of another site reaching the loopback through a name of
        // its own (DNS rebinding) names that site as the host.
        std::string host = req.get_header_value("Host");
        std::string port_part = ":" + std::to_string(port);
        if (host != "127.0.0.1" + port_part && host != "localhost" + port_part) {
            refuse(res, 403, "forbidden host");
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });

    s.Get("/", [this](const httplib::Request &, httplib::Response &res) {
        std::string html = page_html;
        const std::string mark = "{{TOKEN}}"; // the token is hex digits: safe in HTML
        // Replaces each occurrence, searching from the start again every time. The loop ends
        // because the token, being hex digits, cannot contain the mark itself.
        for (std::size_t at; (at = html.find(mark)) != std::string::npos;)
            html.replace(at, mark.size(), options.token);
        res.set_content(html, "text/html; charset=utf-8");
    });
    s.Get("/page.js", [](const httplib::Request &, httplib::Response &res) {
        res.set_content(page_js, "text/javascript; charset=utf-8");
    });
    s.Get("/page.css", [](const httplib::Request &, httplib::Response &res) {
        res.set_content(page_css, "text/css; charset=utf-8");
    });
    s.Get("/api/state", [this](const httplib::Request &, httplib::Response &res) {
        // The snapshot carries the number of the last change it includes. A page that passes that
        // number as since gets the changes that follow, without a gap or a repeat.
        res.set_content(state.snapshot(), "application/json");
    });

    s.Get("/api/events", [this](const httplib::Request &req, httplib::Response &res) {
        std::uint64_t since = 0;
        try {
            // stoull throws on an empty or non-numeric text and on one too large for the type; all
            // of these become a 400 before any stream is opened.
            since = std::stoull(req.get_param_value("since"));
        } catch (...) {
            refuse(res, 400, "since: a change number");
            return;
        }
        // The position lives on the heap because httplib calls the provider again and again after
        // this handler has returned. Each stream has its own, and changes_after moves it forward.
        auto seq = std::make_shared<std::uint64_t>(since);
        res.set_chunked_content_provider("text/event-stream", [this, seq](size_t, httplib::DataSink &sink) {
            std::string batch;
            // Blocks this server thread for up to 15 seconds. False means the log no longer
            // reaches back to seq or the state was stopped; the page is told to reset and the
            // stream is closed, since going on would leave a gap.
            if (!state.changes_after(*seq, stream_wait_ms, batch)) {
                std::string reset = "event: reset\ndata: {}\n\n";
                sink.write(reset.data(), reset.size());
                sink.done();
                return true;
            }
            // the id is the number of the last change sent
            std::string out = batch == "[]" ? ": alive\n\n"
                                            : "id: " + std::to_string(*seq) + "\ndata: " + batch + "\n\n";
            // A failed write returns false, which makes httplib drop the stream, so a page that
            // has gone away is noticed at the latest at the next keep-alive.
            return sink.write(out.data(), out.size());
        });
    });

    s.Post("/api/event", [](const httplib::Request &req, httplib::Response &res) {
        auto e = decode_event(req.body);
        if (!e)
            return refuse(res, 400, "malformed event");
        // Only queues the event: the 204 says that it was well formed and handed over, not that a
        // script has acted on it.
        g::post_event(std::move(*e));
        res.status = 204;
    });

    s.Post("/api/answer", [this](const httplib::Request &req, httplib::Response &res) {
        std::string why;
        std::uint64_t id = 0;
        auto a = decode_answer(req.body, root, id, why);
        if (!a)
            return refuse(res, 400, why);
        // A well-formed answer can still come too late, for a dialog already answered or closed.
        // That is a 409, to tell it from the 400 of a malformed one.
        if (!give_answer(id, std::move(*a)))
            return refuse(res, 409, "no such dialog waits");
        res.status = 204;
    });

    s.Get("/api/files", [this](const httplib::Request &req, httplib::Response &res) {
        auto listing = list_folder(root, req.get_param_value("dir"));
        if (!listing)
            return refuse(res, 403, "not a folder of the served tree");
        res.set_content(*listing, "application/json");
    });

    s.Get("/api/export", [this](const httplib::Request &req, httplib::Response &res) {
        std::string fmt = req.get_param_value("fmt");
        int window = -1;
        try {
            // A missing or non-numeric w leaves window at -1, which the test below refuses
            // together with negative numbers.
            window = std::stoi(req.get_param_value("w"));
        } catch (...) {
        }
        g::PictureFormat format;
        // The format is looked up by a made-up file name, so fmt=png is tested as x.png and the
        // suffix rules stay in format_of_path alone.
        if (!g::format_of_path("x." + fmt, format) || window < 0)
            return refuse(res, 400, "export: w=window and fmt=svg, png or pdf");
        struct Result {
            bool ok = false;
            std::string bytes, error;
        };
        // Shared between this handler and the job: if the wait below times out, the handler
        // returns, and the job can still set its result on a promise that exists.
        auto promise = std::make_shared<std::promise<Result>>();
        auto future = promise->get_future();
        // Finding and drawing the window happen on the interpreter's thread, so a script cannot
        // change or close it halfway. The job captures copies only, nothing that lives in this
        // handler's frame.
        run_on_interpreter([promise, window, format] {
            Result r;
            const g::Window *w = g::find_window(window);
            if (!w)
                r.error = "no window " + std::to_string(window);
            else
                r.ok = g::render_window(*w, format, r.bytes, r.error);
            promise->set_value(std::move(r));
        });
        if (future.wait_for(export_wait) != std::future_status::ready)
            return refuse(res, 503, "the interpreter is busy; try again");
        Result r = future.get();
        if (!r.ok)
            return refuse(res, 404, r.error);
        bool png = format == g::PictureFormat::Png, svg = format == g::PictureFormat::Svg;
        const char *type = png ? "image/png" : svg ? "image/svg+xml" : "application/pdf";
        // The name is built from the parsed integer and a fixed suffix, for example window-3.png,
        // so no text from the request gets into the header.
        res.set_header("Content-Disposition", "attachment; filename=\"window-" + std::to_string(window) +
                                                  (png ? ".png" : svg ? ".svg" : ".pdf") + "\"");
        res.set_content(r.bytes, type);
    });
}

} // namespace vembra::gui
