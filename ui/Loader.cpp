#include "Loader.h"
#include "Error.h"
#include "ImageList.h"
#include "ListView.h"
#include "TextBox.h"
#include "TreeView.h"
#include "UserControl.h"

#include <cctype>
#include <charconv>
#include <map>
#include <set>

namespace ui {

DefinitionError::DefinitionError(const std::string& window, int line, const std::string& problem)
    : std::runtime_error(window + ", line " + std::to_string(line) + ": " + problem), window_(window),
      line_(line), problem_(problem) {}

// ---- parsing

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

bool IsIdentStart(char c) {
    return isalpha(static_cast<unsigned char>(c)) != 0;
}
bool IsIdentChar(char c) {
    return isalnum(static_cast<unsigned char>(c)) || c == '_';
}

bool IsIdentifier(std::string_view s) {
    if (s.empty() || !IsIdentStart(s[0])) return false;
    for (char c : s)
        if (!IsIdentChar(c)) return false;
    return true;
}

// frmSeccion or frmSeccion(5)
bool IsControlName(std::string_view s) {
    const size_t open = s.find('(');
    if (open == std::string_view::npos) return IsIdentifier(s);
    if (s.back() != ')' || open + 2 >= s.size()) return false;
    for (char c : s.substr(open + 1, s.size() - open - 2))
        if (!isdigit(static_cast<unsigned char>(c))) return false;
    return IsIdentifier(s.substr(0, open));
}

bool ParseInt(std::string_view s, int64_t& out) {
    s = Trim(s);
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

bool ParseHex(std::string_view s, int64_t& out) {
    if (s.size() < 3 || (s[0] != '&') || toupper(static_cast<unsigned char>(s[1])) != 'H') return false;
    s.remove_prefix(2);
    if (!s.empty() && s.back() == '&') s.remove_suffix(1);
    if (s.empty() || s.size() > 8) return false;
    uint32_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 16);
    if (ec != std::errc() || p != s.data() + s.size()) return false;
    out = v;
    return true;
}

bool ParseQuoted(std::string_view s, std::string& out) {
    if (s.size() < 2 || s.front() != '"' || s.back() != '"') return false;
    s = s.substr(1, s.size() - 2);
    out.clear();
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '"') {
            out += s[i];
            continue;
        }
        if (i + 1 >= s.size() || s[i + 1] != '"') return false; // a lone quote ends the text early
        out += '"';
        ++i;
    }
    return true;
}

class Parser {
  public:
    Parser(const std::string& window, std::string_view text) : window_(window), text_(text) {}

    ControlDef Run() {
        while (NextLine())
            Line();
        if (!stack_.empty()) Fail(stack_.back()->line, "Begin " + stack_.back()->name + " has no End");
        if (!done_) Fail(lineNo_, "the definition describes no window");
        return root_;
    }

  private:
    [[noreturn]] void Fail(int line, const std::string& problem) const {
        throw DefinitionError(window_, line, problem);
    }

    bool NextLine() {
        if (pos_ >= text_.size()) return false;
        size_t end = text_.find('\n', pos_);
        if (end == std::string_view::npos) end = text_.size();
        line_ = Trim(text_.substr(pos_, end - pos_));
        pos_ = end + 1;
        ++lineNo_;
        return true;
    }

    void Line() {
        if (line_.empty() || line_.front() == '#') return;
        if (done_) Fail(lineNo_, "text after the End of the window");
        const std::string_view word = line_.substr(0, line_.find_first_of(" \t"));
        if (word == "Begin") return Begin();
        if (word == "End" && line_ == "End") return End();
        if (line_.find('=') != std::string_view::npos) return Property();
        Fail(lineNo_, "malformed line \"" + std::string(line_) + "\"");
    }

    void Begin() {
        std::string_view rest = Trim(line_.substr(5));
        const size_t typeEnd = rest.find_first_of(" \t");
        const size_t nameEnd =
            typeEnd == std::string_view::npos ? typeEnd : rest.find_first_of(" \t", typeEnd + 1);
        if (nameEnd == std::string_view::npos) Fail(lineNo_, "Begin needs a type, a name and four numbers");
        ControlDef def;
        def.line = lineNo_;
        def.type = std::string(rest.substr(0, typeEnd));
        def.name = std::string(Trim(rest.substr(typeEnd, nameEnd - typeEnd)));
        if (!IsIdentifier(def.type)) Fail(lineNo_, "malformed control type \"" + def.type + "\"");
        if (!IsControlName(def.name)) Fail(lineNo_, "malformed control name \"" + def.name + "\"");
        def.rect = Geometry(rest.substr(nameEnd));
        Push(std::move(def));
    }

    RectTw Geometry(std::string_view s) {
        int64_t v[4];
        for (int i = 0; i < 4; ++i) {
            const size_t comma = i < 3 ? s.find(',') : s.size();
            if (comma == std::string_view::npos || !ParseInt(s.substr(0, comma), v[i]) ||
                v[i] < INT32_MIN / 2 || v[i] > INT32_MAX / 2)
                Fail(lineNo_, "malformed geometry: Left, Top, Width and Height must be four whole numbers");
            s = i < 3 ? s.substr(comma + 1) : std::string_view();
        }
        if (v[2] < 0 || v[3] < 0) Fail(lineNo_, "width and height must not be negative");
        return {int(v[0]), int(v[1]), int(v[2]), int(v[3])};
    }

    void Push(ControlDef def) {
        if (stack_.empty()) {
            if (def.type != "Form") Fail(lineNo_, "the outermost control must be a Form, not " + def.type);
            root_ = std::move(def);
            stack_.push_back(&root_);
            return;
        }
        if (def.type == "Form") Fail(lineNo_, "a Form cannot be inside another control");
        auto& kids = stack_.back()->children;
        kids.push_back(std::move(def));
        stack_.push_back(&kids.back());
    }

    void End() {
        if (stack_.empty()) Fail(lineNo_, "End without Begin");
        stack_.pop_back();
        done_ = stack_.empty();
    }

    void Property() {
        if (stack_.empty()) Fail(lineNo_, "property outside any control");
        const size_t eq = line_.find('=');
        const std::string key(Trim(line_.substr(0, eq)));
        if (!IsIdentifier(key)) Fail(lineNo_, "malformed property name \"" + key + "\"");
        ControlDef& owner = *stack_.back();
        for (const DefProperty& p : owner.properties)
            if (p.key == key) Fail(lineNo_, "property " + key + " is given twice");
        DefProperty prop{key, false, lineNo_, false};
        Value(Trim(line_.substr(eq + 1)), prop);
        owner.properties.push_back(std::move(prop));
    }

    void Value(std::string_view s, DefProperty& prop) {
        int64_t n;
        std::string text;
        if (s == "True" || s == "False")
            prop.value = (s == "True");
        else if (ParseInt(s, n))
            prop.value = n;
        else if (ParseHex(s, n))
            prop.value = n, prop.hex = true;
        else if (ParseQuoted(s, text))
            prop.value = text;
        else if (s.size() > 1 && s[0] == '@' && IsIdentifier(s.substr(1)))
            prop.value = PictureName{std::string(s.substr(1))};
        else
            Fail(lineNo_, "malformed value for " + prop.key + ": " + std::string(s));
    }

    std::string window_;
    std::string_view text_;
    size_t pos_ = 0;
    int lineNo_ = 0;
    std::string_view line_;
    ControlDef root_;
    std::vector<ControlDef*> stack_;
    bool done_ = false;
};

} // namespace

ControlDef ParseDefinition(const std::string& window, std::string_view text) {
    return Parser(window, text).Run();
}

// ---- building

namespace {

std::map<std::string, ControlFactory>& Registry() {
    static std::map<std::string, ControlFactory> types = {
        {"Frame", [](Container& p) { return std::make_unique<Frame>(p); }},
        {"Label", [](Container& p) { return std::make_unique<Label>(p); }},
        {"Image", [](Container& p) { return std::make_unique<Image>(p); }},
        {"Shape", [](Container& p) { return std::make_unique<Shape>(p); }},
        {"TextBox", [](Container& p) { return std::make_unique<TextBox>(p); }},
        {"ListView", [](Container& p) { return std::make_unique<ListView>(p); }},
        {"TreeView", [](Container& p) { return std::make_unique<TreeView>(p); }},
        {"ImageList", [](Container& p) { return std::make_unique<ImageList>(p); }},
    };
    return types;
}

class Builder {
  public:
    explicit Builder(const std::string& window) : window_(window) {}

    void BuildForm(Form& form, const ControlDef& def) {
        form.SetName(def.name);
        form.Move(def.rect.left, def.rect.top, def.rect.width, def.rect.height);
        Apply(form, def);
        for (const ControlDef& child : def.children)
            Build(form, child);
    }

  private:
    [[noreturn]] void Fail(int line, const std::string& problem) const {
        throw DefinitionError(window_, line, problem);
    }

    PropertyBag Bag(const ControlDef& def) const {
        PropertyBag bag;
        for (const DefProperty& p : def.properties) {
            if (auto* pic = std::get_if<PictureName>(&p.value)) {
                Picture picture = Picture::FromResource(pic->name);
                if (picture.Empty()) Fail(p.line, "picture " + pic->name + " is missing");
                bag.Set(p.key, picture, p.line);
            } else {
                std::visit(
                    [&](const auto& v) {
                        if constexpr (!std::is_same_v<std::decay_t<decltype(v)>, PictureName>)
                            bag.Set(p.key, v, p.line, p.hex);
                    },
                    p.value);
            }
        }
        return bag;
    }

    // Hands the definition's properties to the control and rejects what it did not read.
    void Apply(Control& c, const ControlDef& def) const {
        PropertyBag bag = Bag(def);
        try {
            c.ReadDefinition(bag);
        } catch (const PropertyError& e) {
            Fail(e.Line() ? e.Line() : def.line, def.name + ": " + e.what());
        } catch (const Error& e) {
            Fail(def.line, def.name + ": " + e.what());
        }
        for (const std::string& key : bag.UnreadKeys())
            Fail(bag.LineOf(key), def.type + " " + def.name + " has no property " + key);
    }

    void Build(Container& parent, const ControlDef& def) {
        auto it = Registry().find(def.type);
        if (it == Registry().end()) Fail(def.line, "unknown control type \"" + def.type + "\"");
        if (!names_.insert(def.name).second) Fail(def.line, "the name " + def.name + " is used twice");
        std::unique_ptr<Control> made;
        try {
            made = it->second(parent);
        } catch (const std::exception& e) {
            Fail(def.line, "cannot create " + def.name + ": " + e.what());
        }
        Control& c = parent.Adopt(std::move(made), def.name);
        c.Move(def.rect.left, def.rect.top, def.rect.width, def.rect.height);
        Apply(c, def);
        auto* holder = dynamic_cast<Container*>(&c);
        const bool holds = holder && holder->ExposesChildren();
        if (!def.children.empty() && !holds)
            Fail(def.children.front().line, def.type + " cannot hold controls");
        for (const ControlDef& child : def.children)
            Build(*holder, child);
    }

    std::string window_;
    std::set<std::string> names_;
};

} // namespace

void RegisterControlType(const std::string& type, ControlFactory factory) {
    Registry()[type] = std::move(factory);
}

void LoadForm(Form& form, const std::string& window, std::string_view text) {
    const ControlDef def = ParseDefinition(window, text);
    try {
        Builder(window).BuildForm(form, def);
    } catch (...) {
        form.Clear();
        throw;
    }
    if (form.Load) form.Load();
}

std::string ReadTextResource(const std::string& name, const char* type) {
    HMODULE module = GetModuleHandleA(nullptr);
    HRSRC res = FindResourceA(module, name.c_str(), type);
    HGLOBAL data = res ? LoadResource(module, res) : nullptr;
    const void* bytes = data ? LockResource(data) : nullptr;
    if (!bytes) return {};
    return std::string(static_cast<const char*>(bytes), SizeofResource(module, res));
}

void LoadFormResource(Form& form, const std::string& name, const char* type) {
    const std::string text = ReadTextResource(name, type);
    if (text.empty()) throw DefinitionError(name, 0, "the program holds no window definition " + name);
    LoadForm(form, name, text);
}

} // namespace ui
