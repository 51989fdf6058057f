// The live window's server through HTTP as a browser (or an intruder)
// reaches it: the token on every route, the headers, the file chooser's
// tree, the checks on events and answers, and changes reaching the stream.
#include "graphics_fixture.h"

#include "vembra/gui/live.h"
#include "vembra/gui/live_state.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using graphics_test::GraphicsTest;
namespace g = vembra::graphics;
namespace gui = vembra::gui;

class LiveServer : public GraphicsTest {
  protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        char tmpl[] = "/tmp/gui_live_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        top_ = tmpl;
        root_ = top_ / "served";
        fs::create_directories(root_ / "sub");
        fs::create_directories(top_ / "secret");
        std::ofstream(root_ / "a.graph") << "x\n";
        std::ofstream(top_ / "secret" / "key.graph") << "secret\n";
        // `out` and `outfile.graph` lead from the served folder to the secret one, while `in`
        // leads to `sub` and stays inside. The chooser and answer tests depend on that difference.
        fs::create_directory_symlink(top_ / "secret", root_ / "out");
        fs::create_symlink(top_ / "secret" / "key.graph", root_ / "outfile.graph");
        fs::create_directory_symlink(root_ / "sub", root_ / "in");
        gui::LiveOptions o;
        o.root = root_.string();
        live_ = std::make_unique<gui::LiveWindow>(o);
        // The port is known only from the running window, so the window is made before the client.
        client_ = std::make_unique<httplib::Client>("127.0.0.1", live_->port());
        // A route that sends nothing fails a test after five seconds instead of hanging it.
        client_->set_read_timeout(5, 0);
    }
    void TearDown() override {
        // Taken down in reverse: the client before the server it talks to, the server before the
        // folder it serves, and the base fixture last.
        client_.reset();
        live_.reset();
        fs::remove_all(top_);
        GraphicsTest::TearDown();
    }
    // Gives "/?token=..." for "/" and "/api/files?dir=&token=..." for a path that already has a
    // query.
    std::string with_token(const std::string &path) const {
        return path + (path.find('?') == std::string::npos ? "?" : "&") + "token=" + live_->token();
    }
    // No reply at all gives -1, which equals no HTTP status, so the caller's comparison fails
    // instead of an empty result being read.
    int get(const std::string &path) {
        auto r = client_->Get(path.c_str());
        return r ? r->status : -1;
    }
    int post(const std::string &path, const std::string &body, std::string *text = nullptr) {
        auto r = client_->Post(path.c_str(), body, "application/json");
        if (r && text)
            *text = r->body;
        return r ? r->status : -1;
    }

    fs::path top_, root_;
    std::unique_ptr<gui::LiveWindow> live_;
    std::unique_ptr<httplib::Client> client_;
};

// The log of a state after `seq` in short: "redo", "add ID TAG", "keep ID
// FROM N"; drawings are tagged {"t": TAG}.
std::vector<std::string> log_after(gui::LiveState &state, std::uint64_t &seq) {
    // `seq` moves on with each call, so a second call with the same variable lists only what came
    // in between.
    std::string text;
    if (!state.changes_after(seq, 0, text))
        return {"reset"};
    std::vector<std::string> out;
    for (const auto &m : nlohmann::json::parse(text)) {
        std::string k = m["k"];
        if (k == "add")
            out.push_back("add " + std::to_string(int(m["d"]["id"])) + " " + std::string(m["d"]["t"]));
        else if (k == "keep")
            out.push_back("keep " + std::to_string(int(m["id"])) + " " + std::to_string(int(m["from"])) + " " +
                          std::to_string(int(m["n"])));
        else
            out.push_back(k);
    }
    return out;
}

// The tail of a drawing's JSON object. It starts with a comma and closes the brace, so the state
// has to put the opening and the id before it; the readers here find "id" and "t" side by side.
std::string tagged(const std::string &tag) { return ",\"t\":\"" + tag + "\"}"; }

// The drawings of window 0 in a snapshot as "ID TAG" (key "drawings" or "old").
std::vector<std::string> snapshot_list(gui::LiveState &state, const char *key) {
    std::vector<std::string> out;
    // The parsed value is const, so [] cannot add a missing key: `key` must be in the snapshot,
    // even if its list is empty.
    const auto snapshot = nlohmann::json::parse(state.snapshot());
    for (const auto &d : snapshot["windows"][0][key])
        out.push_back(std::to_string(int(d["id"])) + " " + std::string(d["t"]));
    return out;
}

TEST(LiveServerLog, ARedrawSendsWhatChangedAndKeepsTheRest) {
    using List = std::vector<std::string>;
    // "keep ID FROM N" brings back N old drawings from place FROM, counted from 0, under new ids
    // from ID upwards. In "one changed" the old ids are 1 to 3 and the new ones 4 to 6: A is kept
    // as 4 from place 0, Y is added as 5, and C is kept as 6 from place 2.
    struct Case {
        const char *what;
        List before, after, log;
        // The index in `after` before which one id is skipped; -1 matches no index. With 1, A gets
        // 4 and B gets 6, so the run splits into "keep 4 0 1" and "keep 6 1 2" although the places
        // follow on.
        int gap = -1; // a new drawing whose id does not follow on
    } cases[] = {
        {"the same again", {"A", "B", "C"}, {"A", "B", "C"}, {"redo", "keep 4 0 3"}},
        {"one changed", {"A", "B", "C"}, {"A", "Y", "C"}, {"redo", "keep 4 0 1", "add 5 Y", "keep 6 2 1"}},
        {"one left out", {"A", "B", "C"}, {"A", "C"}, {"redo", "keep 4 0 1", "keep 5 2 1"}},
        {"one more at the end", {"A", "B"}, {"A", "B", "C"}, {"redo", "keep 3 0 2", "add 5 C"}},
        {"ids that skip", {"A", "B", "C"}, {"A", "B", "C"}, {"redo", "keep 4 0 1", "keep 6 1 2"}, 1},
        {"moved to the front", {"A", "B", "C"}, {"C", "A", "B"}, {"redo", "keep 4 2 1", "add 5 A", "add 6 B"}},
        {"an equal one twice", {"A", "A"}, {"A", "A", "A"}, {"redo", "keep 3 0 2", "add 5 A"}},
        {"all new", {"A"}, {"B", "A"}, {"redo", "add 2 B", "keep 3 0 1"}},
        {"nothing before", {}, {"A"}, {"redo", "add 1 A"}},
    };
    // Matching only goes forward through the old list. In "moved to the front" C matches place 2,
    // so A and B, which lie before it, are sent whole.
    for (const Case &c : cases) {
        gui::LiveState state;
        state.set_window(0, "{}");
        std::uint64_t id = 0, seq = 0;
        for (const auto &t : c.before)
            state.add_drawing(0, ++id, tagged(t));
        // Reads past the first drawings' changes, so the log compared below starts at the redo.
        log_after(state, seq);
        state.clear_window(0);
        List shown;
        for (const auto &t : c.after) {
            // The size of `shown` is the index of the drawing about to be added.
            if (int(shown.size()) == c.gap)
                ++id;
            state.add_drawing(0, ++id, tagged(t));
            shown.push_back(std::to_string(id) + " " + t);
        }
        EXPECT_EQ(log_after(state, seq), c.log) << c.what;
        // the mirror a new page starts from holds the same list
        EXPECT_EQ(snapshot_list(state, "drawings"), shown) << c.what;
    }
}

TEST(LiveServerLog, APageStartingDuringARedrawGetsTheOldDrawings) {
    gui::LiveState state;
    state.set_window(0, "{}");
    state.add_drawing(0, 1, tagged("A"));
    state.add_drawing(0, 2, tagged("B"));
    state.clear_window(0);
    state.add_drawing(0, 3, tagged("A"));
    // the run kept so far is in the log before the snapshot's number
    std::uint64_t seq = 0;
    EXPECT_EQ(log_after(state, seq), (std::vector<std::string>{"add 1 A", "add 2 B", "redo", "keep 3 0 1"}));
    EXPECT_EQ(snapshot_list(state, "drawings"), std::vector<std::string>{"3 A"});
    // Old drawings are listed with id 0 whatever ids they had, because a keep names them by place.
    EXPECT_EQ(snapshot_list(state, "old"), (std::vector<std::string>{"0 A", "0 B"}));
    // later keeps name places in that old list
    state.add_drawing(0, 4, tagged("B"));
    // B is still place 1: places count from the whole old list, not from what is left after A was
    // matched.
    EXPECT_EQ(log_after(state, seq), std::vector<std::string>{"keep 4 1 1"});
    // a second clear matches against what the first redraw left
    state.clear_window(0);
    state.add_drawing(0, 5, tagged("B"));
    // At this clear the window held 3 A and 4 B, so B is place 1 again and A at place 0 is passed
    // over.
    EXPECT_EQ(log_after(state, seq), (std::vector<std::string>{"redo", "keep 5 1 1"}));
    // the old list goes once everything in it came back or was passed
    EXPECT_EQ(snapshot_list(state, "old"), std::vector<std::string>{});
    EXPECT_EQ(snapshot_list(state, "drawings"), std::vector<std::string>{"5 B"});
}

TEST(LiveToken, RandomAndComparedWhole) {
    std::string a = gui::random_token(), b = gui::random_token();
    EXPECT_EQ(a.size(), 32u);
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(a, b);
    // The token itself, then nothing, one digit short, one digit too many, and the last digit
    // changed. That digit becomes 1 if it was 0 and 0 otherwise, so it differs whatever token was
    // drawn.
    struct Case {
        std::string given;
        bool ok;
    } cases[] = {{a, true}, {"", false}, {a.substr(0, 31), false}, {a + "0", false},
                 {std::string(a.begin(), a.end() - 1) + (a.back() == '0' ? '1' : '0'), false}};
    for (const Case &c : cases)
        EXPECT_EQ(gui::token_matches(c.given, a), c.ok) << c.given;
    EXPECT_FALSE(gui::token_matches("", "")); // no token is never a match
}

TEST_F(LiveServer, EveryRouteWantsTheToken) {
    // Picks the digit for a wrong token of the right length: f, or 0 in the case that the real
    // token is all f.
    const std::string wrong = std::string(live_->token().size(), 'f') == live_->token() ? "0" : "f";
    // "/nothing" must answer 403 like the rest, so a caller without the token cannot learn which
    // paths exist.
    for (const char *route : {"/", "/page.js", "/page.css", "/api/state", "/api/events?since=0",
                              "/api/files?dir=", "/api/export?w=0&fmt=svg", "/nothing"}) {
        std::string r = route;
        std::string sep = r.find('?') == std::string::npos ? "?" : "&";
        EXPECT_EQ(get(r), 403) << r;
        EXPECT_EQ(get(r + sep + "token=" + std::string(live_->token().size(), wrong[0])), 403) << r;
        // The real token without its first digit: a partial match must not do.
        EXPECT_EQ(get(r + sep + "token=" + live_->token().substr(1)), 403) << r;
    }
    EXPECT_EQ(post("/api/event", R"({"type":"close","w":0})"), 403);
    EXPECT_EQ(post("/api/answer?token=x", R"({"id":1,"kind":"cancel"})"), 403);
    // The token in a header or a cookie is not looked at; only the query.
    httplib::Headers h = {{"Cookie", "token=" + live_->token()}};
    EXPECT_EQ(client_->Get("/api/state", h)->status, 403);
}

TEST_F(LiveServer, PageComesWithItsSecurityHeaders) {
    auto r = client_->Get(with_token("/").c_str());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    std::string csp = r->get_header_value("Content-Security-Policy");
    EXPECT_NE(csp.find("default-src 'none'"), std::string::npos);
    EXPECT_NE(csp.find("script-src 'self'"), std::string::npos);
    EXPECT_NE(csp.find("connect-src 'self'"), std::string::npos);
    // One search rules out both 'unsafe-inline' and 'unsafe-eval'.
    EXPECT_EQ(csp.find("unsafe"), std::string::npos);
    EXPECT_EQ(r->get_header_value("X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(r->get_header_value("Referrer-Policy"), "no-referrer");
    // The script's own route wants the token too, so the page has to carry it in the address.
    EXPECT_NE(r->body.find("/page.js?token=" + live_->token()), std::string::npos);
    EXPECT_EQ(r->body.find("{{TOKEN}}"), std::string::npos);
    // Another name for this address (a rebinding site's) is refused.
    httplib::Headers h = {{"Host", "evil.example:" + std::to_string(live_->port())}};
    // The token is right here, so the refusal comes from the Host header alone.
    EXPECT_EQ(client_->Get(with_token("/").c_str(), h)->status, 403);
}

TEST_F(LiveServer, FileChooserStaysInItsTree) {
    auto r = client_->Get(with_token("/api/files?dir=").c_str());
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200);
    EXPECT_NE(r->body.find("\"a.graph\""), std::string::npos);
    EXPECT_NE(r->body.find("\"sub\""), std::string::npos);
    EXPECT_NE(r->body.find("\"in\""), std::string::npos); // a link that stays inside
    // The quotes keep this search from hitting "outfile.graph", which the next line looks for by
    // itself.
    EXPECT_EQ(r->body.find("\"out\""), std::string::npos);
    EXPECT_EQ(r->body.find("outfile"), std::string::npos);
    EXPECT_EQ(get(with_token("/api/files?dir=sub")), 200);
    EXPECT_EQ(get(with_token("/api/files?dir=in")), 200);
    // Ways out by "..", by link and by absolute path, then a file, a missing folder and an encoded
    // zero byte. "../served" is refused although it ends in the tree. All get the same 403, so the
    // status does not tell a missing folder from a forbidden one.
    for (const char *dir : {"..", "../served", "sub/../..", "out", "/etc", "/", "a.graph", "missing",
                            "sub/%00"})
        EXPECT_EQ(get(with_token(std::string("/api/files?dir=") + dir)), 403) << dir;
}

TEST_F(LiveServer, FileAnswersMustNameAPlaceInTheTree) {
    g::DialogAnswer got;
    std::atomic<bool> done{false};
    // ask() returns only once the dialog is answered, so it waits on its own thread while this one
    // plays the browser. `got` is read only after the join.
    std::thread asker([&] {
        g::DialogRequest q;
        q.kind = g::DialogKind::File;
        q.title = "Load";
        q.directory = (top_ / "secret").string(); // outside: starts at the top instead
        got = g::front_end().ask(q);
        done = true;
    });
    // The dialog reaches the state; its folder is the tree's top.
    std::string state;
    // The dialog appears at some moment after the thread starts, so the state is polled up to 200
    // times, 10 ms apart.
    for (int k = 0; k < 200 && state.find("\"kind\":\"file\"") == std::string::npos; ++k) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        state = client_->Get(with_token("/api/state").c_str())->body;
    }
    ASSERT_NE(state.find("\"kind\":\"file\""), std::string::npos);
    EXPECT_NE(state.find("\"dir\":\"\""), std::string::npos);
    // Takes the first id in the state and cuts it out after the five characters of the key.
    // Drawings carry ids as well, so this test must not draw before this point.
    std::size_t at = state.find("\"id\":");
    std::string id = state.substr(at + 5, state.find_first_of(",}", at) - at - 5);
    const char *refused[] = {"../secret/key.graph", "out/key.graph", "outfile.graph", "/etc/passwd",
                             "sub/..", "", "sub/../../x"};
    // A refused path leaves the dialog open: the same id is still accepted further down.
    for (const char *p : refused) {
        std::string why;
        EXPECT_EQ(post(with_token("/api/answer"), R"({"id":)" + id + R"(,"kind":"file","path":")" + p + "\"}", &why), 400) << p;
    }
    // An id that no dialog has is a conflict, 409; the right id with the wrong kind of answer is a
    // bad request, 400.
    EXPECT_EQ(post(with_token("/api/answer"), R"({"id":999999,"kind":"cancel"})"), 409);
    EXPECT_EQ(post(with_token("/api/answer"), R"({"id":)" + id + R"(,"kind":"item","item":"1"})"), 400);
    EXPECT_FALSE(done);
    // The file need not exist yet, only its folder. The path goes through the link `in`, and the
    // answer comes back resolved to `sub`.
    EXPECT_EQ(post(with_token("/api/answer"), R"({"id":)" + id + R"(,"kind":"file","path":"in/new.graph"})"), 204);
    asker.join();
    EXPECT_EQ(got.kind, g::AnswerKind::File);
    EXPECT_EQ(got.path, (fs::canonical(root_ / "sub") / "new.graph").string());
    // Answered once: a second answer finds no dialog.
    EXPECT_EQ(post(with_token("/api/answer"), R"({"id":)" + id + R"(,"kind":"cancel"})"), 409);
}

TEST_F(LiveServer, EventsAreCheckedThenRunOnTheInterpreterThread) {
    // Static because the handler is a lambda without captures and can reach no locals. The count
    // is set back below in case the test runs more than once in a process.
    static int clicks = 0, last_code = 99;
    clicks = 0;
    set_vemg_click_handler([](int, int, int, int code) {
        ++clicks;
        last_code = code;
        return 1;
    });
    ASSERT_TRUE(g::select_window(0));
    // Only the first two are accepted. The others break one rule each: a code out of range, a
    // fraction, a number too big for an int, a window below 0 or past 1023, an unknown type, or a
    // body that is no complete JSON object.
    struct Case {
        const char *body;
        int status;
    } cases[] = {
        {R"({"type":"mouse","w":0,"x":10,"y":20,"code":0})", 204},
        {R"({"type":"mouse","w":0,"x":10,"y":20,"code":-1})", 204},
        {R"({"type":"mouse","w":0,"x":10,"y":20,"code":7})", 400},
        {R"({"type":"mouse","w":0,"x":10,"y":20,"code":-100})", 400},
        {R"({"type":"mouse","w":0,"x":10.5,"y":20,"code":0})", 400},
        {R"({"type":"mouse","w":0,"x":99999999999,"y":20,"code":0})", 400},
        {R"({"type":"mouse","w":-1,"x":1,"y":2,"code":0})", 400},
        {R"({"type":"mouse","w":1024,"x":1,"y":2,"code":0})", 400},
        {R"({"type":"menu","w":0,"label":"&File"})", 400},
        {R"({"type":"shell","w":0})", 400},
        {R"([1,2])", 400},
        {R"({"type":"mouse")", 400},
        {"", 400},
    };
    for (const Case &c : cases)
        EXPECT_EQ(post(with_token("/api/event"), c.body), c.status) << c.body;
    // The 204 answers mean only that the two clicks are queued.
    EXPECT_EQ(clicks, 0); // nothing runs on the server's threads
    live_->serve_pending();
    // Just the two accepted events ran, and the last code of -1 shows they ran in the order they
    // were posted.
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(last_code, -1);
}

TEST_F(LiveServer, ChangesReachTheStreamAndTheSnapshot) {
    ASSERT_TRUE(g::select_window(3));
    frame(0, 0, 600, 400);
    lines({10, 20}, {30, 40});
    auto r = client_->Get(with_token("/api/state").c_str());
    ASSERT_TRUE(r);
    EXPECT_NE(r->body.find("\"s\":\"lines\""), std::string::npos);
    // Cuts the number out between the six characters of the key and the next comma. It marks the
    // point from which the stream has to go on.
    std::size_t at = r->body.find("\"seq\":");
    std::string seq = r->body.substr(at + 6, r->body.find(',', at) - at - 6);
    // A drawing made after the snapshot arrives as one change.
    std::thread drawer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        text("hello", 100, 100);
    });
    std::string got;
    // A blank line ends an event, and returning false then closes the stream, which would
    // otherwise stay open for more changes.
    client_->Get(with_token("/api/events?since=" + seq).c_str(), [&](const char *data, size_t n) {
        got.append(data, n);
        return got.find("\n\n") == std::string::npos;
    });
    drawer.join();
    // numbered with the last change it holds, the snapshot's plus one
    EXPECT_EQ(got.rfind("id: " + std::to_string(std::stoull(seq) + 1) + "\ndata: [", 0), 0u) << got;
    EXPECT_NE(got.find("\"k\":\"add\",\"w\":3"), std::string::npos);
    EXPECT_NE(got.find("\"txt\":\"hello\""), std::string::npos);
    EXPECT_EQ(got.find("\"s\":\"lines\""), std::string::npos); // only what changed
    // A change number the log never had starts the page again.
    got.clear();
    // This receiver never stops by itself, so the request ends when the server closes it or the
    // read timeout passes.
    client_->Get(with_token("/api/events?since=999999999").c_str(), [&](const char *data, size_t n) {
        got.append(data, n);
        return true;
    });
    EXPECT_EQ(got.rfind("event: reset", 0), 0u) << got;
}

TEST_F(LiveServer, ExportGivesThePictureOfTheWindow) {
    ASSERT_TRUE(g::select_window(0));
    lines({10, 20}, {30, 40});
    std::atomic<bool> stop{false};
    // Exports are made where serve_pending() runs, not on the server's threads, so without this
    // loop the requests below would find nobody to serve them.
    std::thread interpreter([&] { // the idle handler's part
        while (!stop) {
            live_->serve_pending();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    auto svg = client_->Get(with_token("/api/export?w=0&fmt=svg").c_str());
    // The format name is accepted in capitals too.
    auto png = client_->Get(with_token("/api/export?w=0&fmt=PNG").c_str());
    // Window 5 was never made, so a known format gives 404; the next request names a real window
    // but an unknown format and gives 400.
    auto none = client_->Get(with_token("/api/export?w=5&fmt=pdf").c_str());
    auto bad = client_->Get(with_token("/api/export?w=0&fmt=sh").c_str());
    // The thread is stopped and joined before the ASSERT, which returns from the test on failure:
    // destroying a thread that is still joinable ends the whole program.
    stop = true;
    interpreter.join();
    ASSERT_TRUE(svg && png && none && bad);
    EXPECT_EQ(svg->status, 200);
    EXPECT_NE(svg->body.find("<svg"), std::string::npos);
    EXPECT_EQ(svg->get_header_value("Content-Disposition"), "attachment; filename=\"window-0.svg\"");
    EXPECT_EQ(png->status, 200);
    // A PNG file starts with the byte 0x89 and then these three letters, hence the offset of 1.
    EXPECT_EQ(png->body.substr(1, 3), "PNG");
    EXPECT_EQ(none->status, 404);
    EXPECT_EQ(bad->status, 400);
}

} // namespace
