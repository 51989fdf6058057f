// exchange_graphml.cpp -- GraphML: the writer and a reader of its graph,
// key, node, edge and data elements.
//
// Written form: keys "name", "x", "y" on nodes and "weight", "label",
// "name" (id "arcname") on edges; node ids n1, n2, ...  On reading, keys
// are matched by attr.name (else by id): a node's name is "name" or
// "label" (else its id), positions "x" and "y", an edge's weight
// "weight" or "cost" (else 0), its name "name" (else its id).
//
// The reader is a small XML scanner, not a general parser: a document
// type declaration is refused (its entities could make a small file
// expand without bound), as is a second graph or a nested one.
#include "vembra/numerics/exchange.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <unordered_map>

namespace vembra::exchange {

namespace {

// Writes a graph as GraphML in one pass and reads one back by scanning the markup tag by tag.
// document() gathers text into text_, has markup() read each tag, and passes it to start_element()
// and end_element(), which keep keys, defaults, nodes and edges. A node is completed when it
// closes, but edges wait in edges_ until finish(), when all node ids are known. Those steps share
// the position i_, the gathered text and current_, which tells whose data is being read. A fault
// returns false through all of them, and read() adds the line.
std::string escaped(const std::string &s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        // Each character is looked at once, so the "&" that begins a replacement is not escaped
        // again.
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c;
        }
    }
    return out;
}

// Only the value is escaped. The key goes in as it is, so callers must pass an id that needs no
// escaping, as write_graphml() does with its fixed ones.
std::string data(const char *key, const std::string &value) {
    return "<data key=\"" + std::string(key) + "\">" + escaped(value) + "</data>";
}

} // namespace

std::string write_graphml(const Graph &g) {
    // The arc's name has the key id "arcname" because "name" is taken by the nodes, and the reader
    // keeps its keys by id, where a second "name" would replace the first.
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<graphml xmlns=\"http://graphml.graphdrawing.org/xmlns\">\n"
        "  <key id=\"name\" for=\"node\" attr.name=\"name\" attr.type=\"string\"/>\n"
        "  <key id=\"x\" for=\"node\" attr.name=\"x\" attr.type=\"double\"/>\n"
        "  <key id=\"y\" for=\"node\" attr.name=\"y\" attr.type=\"double\"/>\n"
        "  <key id=\"weight\" for=\"edge\" attr.name=\"weight\" attr.type=\"double\"/>\n"
        "  <key id=\"label\" for=\"edge\" attr.name=\"label\" attr.type=\"string\"/>\n"
        "  <key id=\"arcname\" for=\"edge\" attr.name=\"name\" attr.type=\"string\"/>\n";
    out += "  <graph id=\"" + escaped(g.name) + "\" edgedefault=\"" + (g.directed ? "directed" : "undirected") +
           "\">\n";
    // The ids n1, n2 and so on follow the node order, and the reader numbers nodes in that same
    // order, so arc ends keep their numbers. The real name travels as data and may repeat between
    // nodes.
    for (size_t k = 0; k < g.node_count(); ++k) {
        out += "    <node id=\"n" + std::to_string(k + 1) + "\">" + data("name", g.node_names[k]);
        if (!std::isnan(g.x[k]) && !std::isnan(g.y[k]))
            out += data("x", number_text(g.x[k])) + data("y", number_text(g.y[k]));
        out += "</node>\n";
    }
    for (size_t k = 0; k < g.arc_count(); ++k)
        out += "    <edge source=\"n" + std::to_string(g.tail[k]) + "\" target=\"n" + std::to_string(g.head[k]) +
               "\">" + data("weight", number_text(g.weight[k])) + data("label", g.arc_labels[k]) +
               data("arcname", g.arc_names[k]) + "</edge>\n";
    return out + "  </graph>\n</graphml>\n";
}

namespace {

struct Tag {
    std::string name; // local name, without a namespace prefix
    std::map<std::string, std::string> attrs;
    // A self-closing tag such as <data key="x"/> sets `empty`, and document() then runs both the
    // start and the end step for it.
    bool closing = false, empty = false;
};

struct Key {
    std::string domain; // "node", "edge", "graph", "all"
    std::string name;   // attr.name, else the id
};

// An edge may stand before the nodes it names, so its ends are kept as ids and looked up in
// finish().
struct PendingEdge {
    std::string source, target, id;
    std::map<std::string, std::string> values; // by attr.name
};

class GraphmlReader {
  public:
    GraphmlReader(const std::string &text, Graph &g) : s_(text), g_(g) {}

    bool read(std::string &error) {
        bool ok = document() && finish();
        // Faults found in finish() come after scanning, so they give the line where scanning
        // stopped, and the arc's number in the reason tells which edge is meant.
        if (!ok) error = "line " + std::to_string(line_at(i_)) + ": " + error_;
        return ok;
    }

  private:
    bool fail(const std::string &why) {
        error_ = why;
        return false;
    }
    // Lines are counted from the start only when a fault is reported, so the scanner itself has no
    // count to keep.
    int line_at(size_t pos) const {
        int line = 1;
        for (size_t k = 0; k < pos && k < s_.size(); ++k) line += s_[k] == '\n';
        return line;
    }

    // Decodes the entities of raw text.
    bool decode(const std::string &raw, std::string &out) {
        out.clear();
        for (size_t k = 0; k < raw.size(); ++k) {
            if (raw[k] != '&') {
                out += raw[k];
                continue;
            }
            size_t end = raw.find(';', k);
            // The bound leaves room for up to 11 characters between "&" and ";", enough for the
            // longest reference needed here, such as &#x10FFFF;.
            if (end == std::string::npos || end - k > 12) return fail("an entity does not end with ';'");
            std::string name = raw.substr(k + 1, end - k - 1);
            static const std::map<std::string, char> named = {
                {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
            if (named.count(name)) {
                out += named.at(name);
            } else if (name.size() > 1 && name[0] == '#') {
                // For &#x41; the digits start after "#x" and are read in base 16, giving 65, the
                // letter A. &#65; is read in base 10 and gives the same.
                bool hex = name[1] == 'x';
                char *stop = nullptr;
                unsigned long code = std::strtoul(name.c_str() + (hex ? 2 : 1), &stop, hex ? 16 : 10);
                // Leftover characters after the digits are refused, and so are surrogates, which
                // stand for no character in UTF-8. The test for 0 also catches a reference without
                // digits, such as &#x;.
                if (*stop || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                    return fail("a character reference &" + name + "; is no character");
                append_utf8(out, unsigned(code));
            } else {
                return fail("an unknown entity &" + name + ";");
            }
            // Moves to the ";", and the loop's own step then goes past it.
            k = end;
        }
        return true;
    }

    // Expects a code that decode() has already checked. For example 0x20AC takes the three-byte
    // branch and gives E2 82 AC.
    static void append_utf8(std::string &out, unsigned c) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6)), out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12)), out += char(0x80 | ((c >> 6) & 0x3F)), out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18)), out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F)), out += char(0x80 | (c & 0x3F));
        }
    }

    // Reads the markup at s_[i_] == '<'.  Comments and processing
    // instructions give no tag (tag.name empty); CDATA goes to text_.
    bool markup(Tag &tag) {
        tag = Tag();
        // Comments and CDATA begin with "<!" as well, so they must be tested before the refusal of
        // declarations below.
        if (s_.compare(i_, 4, "<!--") == 0) return skip_to("-->", "a comment does not end");
        if (s_.compare(i_, 2, "<?") == 0) return skip_to("?>", "a processing instruction does not end");
        if (s_.compare(i_, 9, "<![CDATA[") == 0) {
            size_t end = s_.find("]]>", i_ + 9);
            if (end == std::string::npos) return fail("a CDATA section does not end");
            // Added to text_ without decoding, because "&" and "<" have no special meaning inside
            // CDATA.
            text_ += s_.substr(i_ + 9, end - i_ - 9);
            i_ = end + 3;
            return true;
        }
        if (s_.compare(i_, 2, "<!") == 0) return fail("document type declarations are not read");
        // k runs ahead while i_ stays on the "<", so a fault inside a tag that spans lines is
        // reported on the line where the tag begins.
        size_t k = i_ + 1;
        if (k < s_.size() && s_[k] == '/') tag.closing = true, ++k;
        size_t start = k;
        while (k < s_.size() && !std::isspace(static_cast<unsigned char>(s_[k])) && s_[k] != '>' && s_[k] != '/') ++k;
        std::string qname = s_.substr(start, k - start);
        if (qname.empty()) return fail("a tag without a name");
        size_t colon = qname.rfind(':');
        // Only the part after the last colon is kept, so <g:node> is handled like <node>.
        tag.name = colon == std::string::npos ? qname : qname.substr(colon + 1);
        for (;;) {
            while (k < s_.size() && std::isspace(static_cast<unsigned char>(s_[k]))) ++k;
            if (k >= s_.size()) return fail("the tag <" + qname + " does not end");
            if (s_[k] == '>') break;
            if (s_[k] == '/' && k + 1 < s_.size() && s_[k + 1] == '>') {
                tag.empty = true;
                // Leaves k on the ">", as the plain ending does, so the step after the loop fits
                // both.
                ++k;
                break;
            }
            size_t nstart = k;
            while (k < s_.size() && s_[k] != '=' && s_[k] != '>' && !std::isspace(static_cast<unsigned char>(s_[k]))) ++k;
            std::string name = s_.substr(nstart, k - nstart);
            while (k < s_.size() && std::isspace(static_cast<unsigned char>(s_[k]))) ++k;
            if (k >= s_.size() || s_[k] != '=') return fail("the attribute " + name + " of <" + qname + "> has no value");
            ++k;
            while (k < s_.size() && std::isspace(static_cast<unsigned char>(s_[k]))) ++k;
            if (k >= s_.size() || (s_[k] != '"' && s_[k] != '\'')) return fail("the value of " + name + " is not quoted");
            char q = s_[k];
            // The value runs to the next quote of the same kind, so it may hold the other kind of
            // quote, or a ">" that does not end the tag.
            size_t end = s_.find(q, k + 1);
            if (end == std::string::npos) return fail("the value of " + name + " does not end");
            std::string value;
            if (!decode(s_.substr(k + 1, end - k - 1), value)) return false;
            tag.attrs[name] = value;
            k = end + 1;
        }
        i_ = k + 1;
        return true;
    }

    bool skip_to(const char *end, const char *why) {
        size_t at = s_.find(end, i_);
        if (at == std::string::npos) return fail(why);
        i_ = at + std::strlen(end);
        return true;
    }

    static std::string attr(const Tag &t, const char *name) {
        auto it = t.attrs.find(name);
        return it == t.attrs.end() ? std::string() : it->second;
    }

    bool document() {
        std::vector<std::string> open; // names of the open elements
        bool seen_graph = false, in_graph = false;
        std::string data_key, key_id;
        while (i_ < s_.size()) {
            size_t lt = s_.find('<', i_);
            std::string decoded;
            // Text before a tag is decoded and added before the tag is handled, so that a closing
            // tag finds its element's text complete in text_.
            if (!decode(s_.substr(i_, (lt == std::string::npos ? s_.size() : lt) - i_), decoded)) return false;
            text_ += decoded; // CDATA sections are added as they stand
            if (lt == std::string::npos) break;
            i_ = lt;
            Tag t;
            if (!markup(t)) return false;
            // Skips the element steps, which would clear text_. The text on both sides of a
            // comment is joined this way: a<!-- c -->b in a data element gives "ab".
            if (t.name.empty()) continue;
            if (t.closing) {
                // Elements must close in the reverse of their opening order, so the name is
                // compared with the innermost open one only.
                if (open.empty() || open.back() != t.name) return fail("</" + t.name + "> closes no open <" + t.name + ">");
                open.pop_back();
                if (!end_element(t.name, in_graph, data_key, key_id)) return false;
                continue;
            }
            // At most 64 elements may be open at once, so the stack of names stays small whatever
            // the text holds.
            if (open.size() >= 64) return fail("elements nested too deeply");
            if (!start_element(t, seen_graph, in_graph, data_key, key_id)) return false;
            if (t.empty) {
                if (!end_element(t.name, in_graph, data_key, key_id)) return false;
            } else {
                open.push_back(t.name);
            }
        }
        if (!open.empty()) return fail("<" + open.back() + "> is not closed");
        if (!seen_graph) return fail("no <graph> element");
        return true;
    }

    bool start_element(const Tag &t, bool &seen_graph, bool &in_graph, std::string &data_key, std::string &key_id) {
        // Drops what stood before this tag, mostly the indentation between elements, so that it
        // does not become part of a value.
        text_.clear();
        if (t.name == "key") {
            key_id = attr(t, "id");
            if (key_id.empty()) return fail("a <key> without an id");
            Key &k = keys_[key_id];
            k.domain = attr(t, "for");
            k.name = t.attrs.count("attr.name") ? attr(t, "attr.name") : key_id;
        } else if (t.name == "graph") {
            if (seen_graph) return fail(in_graph ? "nested graphs are not read" : "a second <graph> is not read");
            // in_graph goes back to false at </graph> but seen_graph stays set, which is how a
            // second graph is told from a nested one.
            seen_graph = in_graph = true;
            if (t.attrs.count("id")) g_.name = attr(t, "id");
            std::string d = attr(t, "edgedefault");
            if (d != "" && d != "directed" && d != "undirected") return fail("edgedefault must be directed or undirected");
            // A graph without edgedefault is read as directed.
            g_.directed = d != "undirected";
        } else if (t.name == "node" && in_graph) {
            std::string id = attr(t, "id");
            if (id.empty()) return fail("a <node> without an id");
            if (g_.node_count() >= most_objects) return fail("more than " + std::to_string(most_objects) + " nodes");
            // The number is taken before the node is pushed, hence the + 1: the first node gets 1.
            // emplace adds nothing when the id is already there, and that shows the duplicate.
            if (!ids_.emplace(id, int(g_.node_count()) + 1).second) return fail("the node id " + id + " is used twice");
            g_.node_names.push_back(id);
            g_.x.push_back(NAN);
            g_.y.push_back(NAN);
            node_values_.clear();
            current_ = 'n';
        } else if (t.name == "edge" && in_graph) {
            if (edges_.size() >= most_objects) return fail("more than " + std::to_string(most_objects) + " arcs");
            PendingEdge e{attr(t, "source"), attr(t, "target"), attr(t, "id"), {}};
            if (e.source.empty() || e.target.empty()) return fail("an <edge> needs a source and a target");
            edges_.push_back(std::move(e));
            current_ = 'e';
        } else if (t.name == "data") {
            data_key = attr(t, "key");
            // A key must be declared before the data that uses it. Key ids are never empty, so
            // data without a key attribute is refused here too.
            if (!keys_.count(data_key)) return fail("<data> names the unknown key \"" + data_key + "\"");
        } else if (t.name == "hyperedge" || t.name == "port") {
            return fail("<" + t.name + "> is not read");
        }
        // Elements not named above are passed over without a fault, and their text is cleared at
        // the next element tag.
        return true;
    }

    bool end_element(const std::string &name, bool &in_graph, std::string &data_key, std::string &key_id) {
        const std::string &value = text_;
        if (name == "default" && !key_id.empty()) {
            const Key &k = keys_[key_id];
            // Filed under the key's domain and its attr.name, so a node and an edge key may share
            // a name and keep separate defaults.
            defaults_[{k.domain, k.name}] = value;
        } else if (name == "key") {
            key_id.clear();
        } else if (name == "data" && !data_key.empty()) {
            const std::string &k = keys_.at(data_key).name;
            // The value goes to whichever element is open, with an edge's data joining the last
            // pending edge. Data on the graph itself finds current_ at 0 and is dropped.
            if (current_ == 'n') node_values_[k] = value;
            else if (current_ == 'e') edges_.back().values[k] = value;
            data_key.clear();
        } else if (name == "node" && current_ == 'n') {
            // Runs at the closing tag because the node's data elements come between its tags.
            if (!apply_node()) return false;
            current_ = 0;
        } else if (name == "edge" && current_ == 'e') {
            current_ = 0;
        } else if (name == "graph") {
            in_graph = false;
        }
        text_.clear();
        return true;
    }

    // The value of attribute `name` of a node or edge: its data, else its
    // key's default, else null.
    const std::string *value(const std::map<std::string, std::string> &values, const char *domain,
                             const char *name) const {
        auto it = values.find(name);
        if (it != values.end()) return &it->second;
        // A default declared for the element's own kind wins over one for "all". The pointer
        // returned leads into the maps and holds only while they keep that entry.
        for (const char *d : {domain, "all"}) {
            auto at = defaults_.find({d, name});
            if (at != defaults_.end()) return &at->second;
        }
        return nullptr;
    }

    bool parse_number(const std::string &text, double limit, double &out) {
        char *end = nullptr;
        out = std::strtod(text.c_str(), &end);
        while (*end && std::isspace(static_cast<unsigned char>(*end))) ++end;
        // Written as "within" so that NaN fails. An infinite limit lets an infinity through, which
        // finish() has to test for itself.
        return !text.empty() && *end == 0 && std::fabs(out) <= limit;
    }

    bool apply_node() {
        // The node being closed is the last one pushed, and it still has its id as name unless
        // data or a default gives another.
        size_t k = g_.node_count() - 1;
        const std::string *name = value(node_values_, "node", "name");
        if (!name) name = value(node_values_, "node", "label");
        if (name) g_.node_names[k] = *name;
        const std::string *x = value(node_values_, "node", "x"), *y = value(node_values_, "node", "y");
        // With only one of the two given, the position stays NaN and that value is not even
        // parsed.
        if (x && y) {
            if (!parse_number(*x, most_coordinate, g_.x[k]) || !parse_number(*y, most_coordinate, g_.y[k]))
                return fail("node " + g_.node_names[k] + ": x and y must be numbers within 1e8");
        }
        return true;
    }

    bool finish() {
        // Edges are taken in file order, so arc numbers follow the text, and the numbers in ids_
        // go straight into the tail and head arrays.
        for (PendingEdge &e : edges_) {
            size_t number = g_.arc_count() + 1;
            auto s = ids_.find(e.source), t = ids_.find(e.target);
            if (s == ids_.end() || t == ids_.end())
                return fail("arc " + std::to_string(number) + " names the unknown node \"" +
                            (s == ids_.end() ? e.source : e.target) + "\"");
            double w = 0;
            const std::string *given = value(e.values, "edge", "weight");
            if (!given) given = value(e.values, "edge", "cost");
            // A weight wins over a cost, and a key's default counts as given. With neither, the
            // weight stays 0.
            if (given && !parse_number(*given, HUGE_VAL, w))
                return fail("arc " + std::to_string(number) + ": the weight \"" + *given + "\" is no finite number");
            // Needed because parse_number() accepts "inf" under the unlimited bound passed above.
            if (!std::isfinite(w)) return fail("arc " + std::to_string(number) + " has no finite weight");
            g_.tail.push_back(s->second);
            g_.head.push_back(t->second);
            g_.weight.push_back(w);
            const std::string *name = value(e.values, "edge", "name");
            // The name comes from the data or its key's default, else from the edge's id
            // attribute, else from the number, so the third edge with neither is named "3".
            g_.arc_names.push_back(name ? *name : !e.id.empty() ? e.id : std::to_string(number));
            const std::string *label = value(e.values, "edge", "label");
            g_.arc_labels.push_back(label ? *label : number_text(w));
        }
        i_ = s_.size();
        return true;
    }

    const std::string &s_;
    Graph &g_;
    size_t i_ = 0;
    // text_ holds the decoded text since the last element tag, and end_element() reads it as the
    // value of the element that closes.
    std::string error_, text_;
    std::map<std::string, Key> keys_;
    std::map<std::pair<std::string, std::string>, std::string> defaults_; // (domain, name) -> value
    std::unordered_map<std::string, int> ids_;
    std::map<std::string, std::string> node_values_;
    std::vector<PendingEdge> edges_;
    char current_ = 0; // 'n' inside a node, 'e' inside an edge
};

} // namespace

// A fault may come after many nodes and arcs were already added, so the graph is cleared again and
// the caller never sees a partial one.
bool read_graphml(const std::string &text, Graph &g, std::string &error) {
    g = Graph();
    GraphmlReader reader(text, g);
    if (!reader.read(error)) {
        g = Graph();
        return false;
    }
    return true;
}

} // namespace vembra::exchange
