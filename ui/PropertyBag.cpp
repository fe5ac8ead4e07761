#include "PropertyBag.h"

#include <algorithm>

namespace ui {

const char* KindName(const PropertyBag::Value& v) {
    static const char* const names[] = {"a Boolean", "a number", "a text", "a picture"};
    return names[v.index()];
}

namespace {
[[noreturn]] void WrongKind(const std::string& key, int line, const PropertyBag::Value& v, const char* want) {
    throw PropertyError(key, line, "property " + key + " must be " + want + ", not " + KindName(v));
}

std::string Quote(const std::string& s) {
    if (s.find_first_of("\r\n") != std::string::npos)
        throw std::logic_error("a stored text cannot hold a line break");
    std::string out = "\"";
    for (char c : s)
        out += (c == '"') ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

std::string Hex(int64_t n) {
    char buf[24];
    snprintf(buf, sizeof buf, "&H%llX", static_cast<unsigned long long>(n & 0xFFFFFFFFll));
    return buf;
}
} // namespace

void PropertyBag::Set(const std::string& key, Value value, int line, bool hex) {
    Erase(key);
    entries_.push_back({key, std::move(value), line, hex});
}

const PropertyBag::Entry* PropertyBag::Find(const std::string& key) const {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.key == key; });
    return it == entries_.end() ? nullptr : &*it;
}

const PropertyBag::Entry* PropertyBag::Lookup(const std::string& key) const {
    readLog_.push_back(key);
    return Find(key);
}

void PropertyBag::Erase(const std::string& key) {
    std::erase_if(entries_, [&](const Entry& e) { return e.key == key; });
}

std::string PropertyBag::ReadString(const std::string& key, const std::string& def) const {
    const Entry* e = Lookup(key);
    if (!e) return def;
    if (auto* s = std::get_if<std::string>(&e->value)) return *s;
    WrongKind(key, e->line, e->value, "a text");
}

bool PropertyBag::ReadBool(const std::string& key, bool def) const {
    const Entry* e = Lookup(key);
    if (!e) return def;
    if (auto* b = std::get_if<bool>(&e->value)) return *b;
    WrongKind(key, e->line, e->value, "True or False");
}

int64_t PropertyBag::ReadNumber(const std::string& key, int64_t def, int64_t lo, int64_t hi,
                                const char* what) const {
    const Entry* e = Lookup(key);
    if (!e) return def;
    auto* n = std::get_if<int64_t>(&e->value);
    if (!n) WrongKind(key, e->line, e->value, what);
    if (*n < lo || *n > hi)
        throw PropertyError(key, e->line,
                            "property " + key + " must be " + what + ", " + std::to_string(*n) +
                                " is out of range");
    return *n;
}

int16_t PropertyBag::ReadInt16(const std::string& key, int16_t def) const {
    return static_cast<int16_t>(ReadNumber(key, def, INT16_MIN, INT16_MAX, "a 16-bit integer"));
}

int32_t PropertyBag::ReadLong(const std::string& key, int32_t def) const {
    return static_cast<int32_t>(ReadNumber(key, def, INT32_MIN, INT32_MAX, "a 32-bit integer"));
}

Color PropertyBag::ReadColor(const std::string& key, Color def) const {
    // Colours may be written signed (-2147483640) or as their 32-bit pattern (&H80000008).
    return static_cast<Color>(ReadNumber(key, def, INT32_MIN, UINT32_MAX, "a colour") & 0xFFFFFFFFll);
}

Picture PropertyBag::ReadPicture(const std::string& key) const {
    const Entry* e = Lookup(key);
    if (!e) return {};
    if (auto* p = std::get_if<Picture>(&e->value)) return *p;
    WrongKind(key, e->line, e->value, "a picture");
}

void PropertyBag::WriteString(const std::string& key, const std::string& v, const std::string& def) {
    if (v == def) return Erase(key);
    Set(key, v);
}

void PropertyBag::WriteBool(const std::string& key, bool v, bool def) {
    if (v == def) return Erase(key);
    Set(key, v);
}

void PropertyBag::WriteInt(const std::string& key, int64_t v, int64_t def) {
    if (v == def) return Erase(key);
    Set(key, v);
}

void PropertyBag::WriteColor(const std::string& key, Color v, Color def) {
    if (v == def) return Erase(key);
    Set(key, static_cast<int64_t>(v), 0, true);
}

void PropertyBag::WritePicture(const std::string& key, const Picture& v) {
    if (v.Empty()) return Erase(key);
    Set(key, v);
}

std::vector<std::string> PropertyBag::UnreadKeys() const {
    std::vector<std::string> out;
    for (const Entry& e : entries_)
        if (std::find(readLog_.begin(), readLog_.end(), e.key) == readLog_.end()) out.push_back(e.key);
    return out;
}

int PropertyBag::LineOf(const std::string& key) const {
    const Entry* e = Find(key);
    return e ? e->line : 0;
}

std::string PropertyBag::Format(const std::string& indent) const {
    std::string out;
    for (const Entry& e : entries_) {
        std::string v;
        if (auto* b = std::get_if<bool>(&e.value))
            v = *b ? "True" : "False";
        else if (auto* n = std::get_if<int64_t>(&e.value))
            v = e.hex ? Hex(*n) : std::to_string(*n);
        else if (auto* s = std::get_if<std::string>(&e.value))
            v = Quote(*s);
        else {
            const Picture& p = std::get<Picture>(e.value);
            if (p.Name().empty()) throw std::logic_error("picture " + e.key + " has no resource name");
            v = "@" + p.Name();
        }
        out += indent + e.key + " = " + v + "\n";
    }
    return out;
}

} // namespace ui
