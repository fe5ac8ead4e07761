// The stored properties of one control, as its window's definition holds them.
//
// Reading a missing key gives the caller's default; writing a value equal to its default
// stores nothing (and drops a value stored before). A stored value of the wrong kind for
// the read (a text where a Boolean is expected, a number out of the property's range) throws
// PropertyError, which names the key and the definition line the value came from.
#pragma once

#include "Gdi.h"
#include "Picture.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace ui {

class PropertyError : public std::runtime_error {
  public:
    PropertyError(std::string key, int line, const std::string& problem)
        : std::runtime_error(problem), key_(std::move(key)), line_(line) {}
    const std::string& Key() const { return key_; }
    int Line() const { return line_; } // 0 when the value was not read from a definition

  private:
    std::string key_;
    int line_;
};

class PropertyBag {
  public:
    // Numbers are kept wide so that a range check can say what was out of range.
    using Value = std::variant<bool, int64_t, std::string, Picture>;

    // Stores a value as it stands (the loader's way in); `hex` keeps a colour written as &H...
    void Set(const std::string& key, Value value, int line = 0, bool hex = false);
    bool Has(const std::string& key) const { return Find(key) != nullptr; }
    size_t Size() const { return entries_.size(); }

    std::string ReadString(const std::string& key, const std::string& def) const;
    bool ReadBool(const std::string& key, bool def) const;
    int16_t ReadInt16(const std::string& key, int16_t def) const;
    int32_t ReadLong(const std::string& key, int32_t def) const;
    Color ReadColor(const std::string& key, Color def) const;
    Picture ReadPicture(const std::string& key) const; // default: no picture

    void WriteString(const std::string& key, const std::string& v, const std::string& def);
    void WriteBool(const std::string& key, bool v, bool def);
    void WriteInt(const std::string& key, int64_t v, int64_t def);
    void WriteColor(const std::string& key, Color v, Color def);
    void WritePicture(const std::string& key, const Picture& v);

    // Keys in the order they were read, for tests of the loading order.
    const std::vector<std::string>& ReadLog() const { return readLog_; }
    // Stored keys that no read asked for: a definition's misspelt or foreign properties.
    std::vector<std::string> UnreadKeys() const;
    // The first stored line of an unread key, for error messages.
    int LineOf(const std::string& key) const;

    // "Key = value" lines in the definition syntax (ui/Definition.h), in storing order.
    std::string Format(const std::string& indent) const;

  private:
    struct Entry {
        std::string key;
        Value value;
        int line = 0;
        bool hex = false;
    };
    const Entry* Find(const std::string& key) const;
    const Entry* Lookup(const std::string& key) const; // Find, and log the read
    int64_t ReadNumber(const std::string& key, int64_t def, int64_t lo, int64_t hi, const char* what) const;
    void Erase(const std::string& key);

    std::vector<Entry> entries_;
    mutable std::vector<std::string> readLog_;
};

// "a Boolean", "a number", "a text", "a picture": for messages.
const char* KindName(const PropertyBag::Value& v);

} // namespace ui
