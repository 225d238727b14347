#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace gridmere {

class PlistValue;

// The dictionary of a property list: its entries sorted by key in one block of memory.
// Window-list records are built and read by the thousand on every listing; a tree would
// cost an allocation per key and scatter each record over the heap. Keys are looked up by
// any text, so a key constant is found without a copy. Keys are unique: inserting an
// existing key keeps its entry, as a map does.
class PlistDictionary {
public:
    using value_type = std::pair<std::string, PlistValue>;
    using Entries = std::vector<value_type>;
    using iterator = Entries::iterator;
    using const_iterator = Entries::const_iterator;

    PlistDictionary() = default;
    PlistDictionary(std::initializer_list<value_type> entries);

    // (Defined below PlistValue, which the entries hold.)
    iterator begin();
    iterator end();
    const_iterator begin() const;
    const_iterator end() const;
    std::size_t size() const;
    bool empty() const;
    void reserve(std::size_t entries);

    iterator find(std::string_view key);
    const_iterator find(std::string_view key) const;
    bool contains(std::string_view key) const;
    std::size_t count(std::string_view key) const;
    // The entry for key; std::out_of_range when there is none.
    const PlistValue& at(std::string_view key) const;
    // The entry for key, added with a default value when there is none.
    PlistValue& operator[](std::string_view key);
    iterator erase(const_iterator it);

    friend bool operator==(const PlistDictionary&, const PlistDictionary&);

private:
    const_iterator lowerBound(std::string_view key) const;

    Entries entries_;
};

// A loosely typed value as the system hands them out in dictionaries (window-list
// records, preference values, screen device descriptions). Readers must check the type
// of every field: a value may be missing or of another type than expected.
class PlistValue {
public:
    using Array = std::vector<PlistValue>;
    using Dictionary = PlistDictionary;
    // Integers and reals are distinct number kinds; booleans are a kind of their own.
    using Storage = std::variant<bool, std::int64_t, double, std::string, Array, Dictionary>;

    PlistValue() : storage_(std::int64_t{0}) {}
    PlistValue(bool v) : storage_(v) {}
    PlistValue(int v) : storage_(std::int64_t{v}) {}
    PlistValue(std::int64_t v) : storage_(v) {}
    PlistValue(std::uint32_t v) : storage_(std::int64_t{v}) {}
    PlistValue(double v) : storage_(v) {}
    PlistValue(const char* v) : storage_(std::string(v)) {}
    PlistValue(std::string v) : storage_(std::move(v)) {}
    PlistValue(Array v) : storage_(std::move(v)) {}
    PlistValue(Dictionary v) : storage_(std::move(v)) {}

    const Storage& storage() const { return storage_; }

    bool isBool() const { return std::holds_alternative<bool>(storage_); }
    bool isInteger() const { return std::holds_alternative<std::int64_t>(storage_); }
    bool isReal() const { return std::holds_alternative<double>(storage_); }
    bool isNumber() const { return isInteger() || isReal(); }
    bool isString() const { return std::holds_alternative<std::string>(storage_); }
    bool isArray() const { return std::holds_alternative<Array>(storage_); }
    bool isDictionary() const { return std::holds_alternative<Dictionary>(storage_); }

    std::optional<bool> asBool() const;
    // Any number (integer or real), as a double.
    std::optional<double> asNumber() const;
    // An integer number only; no conversion from reals or booleans.
    std::optional<std::int64_t> asInteger() const;
    std::optional<std::int32_t> asInt32() const;
    std::optional<std::uint32_t> asUInt32() const;
    const std::string* asString() const { return std::get_if<std::string>(&storage_); }
    const Array* asArray() const { return std::get_if<Array>(&storage_); }
    Array* asArray() { return std::get_if<Array>(&storage_); }
    const Dictionary* asDictionary() const { return std::get_if<Dictionary>(&storage_); }

    // The entry for key when this is a dictionary that has it.
    const PlistValue* find(std::string_view key) const;

    friend bool operator==(const PlistValue&, const PlistValue&) = default;

private:
    Storage storage_;
};

inline std::optional<bool> PlistValue::asBool() const {
    if (auto* b = std::get_if<bool>(&storage_))
        return *b;
    return std::nullopt;
}

inline std::optional<double> PlistValue::asNumber() const {
    if (auto* i = std::get_if<std::int64_t>(&storage_))
        return static_cast<double>(*i);
    if (auto* d = std::get_if<double>(&storage_))
        return *d;
    return std::nullopt;
}

inline std::optional<std::int64_t> PlistValue::asInteger() const {
    if (auto* i = std::get_if<std::int64_t>(&storage_))
        return *i;
    return std::nullopt;
}

inline std::optional<std::int32_t> PlistValue::asInt32() const {
    auto i = asInteger();
    if (!i || *i < INT32_MIN || *i > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(*i);
}

inline std::optional<std::uint32_t> PlistValue::asUInt32() const {
    auto i = asInteger();
    if (!i || *i < 0 || *i > static_cast<std::int64_t>(UINT32_MAX))
        return std::nullopt;
    return static_cast<std::uint32_t>(*i);
}

inline PlistDictionary::PlistDictionary(std::initializer_list<value_type> entries) {
    entries_.reserve(entries.size());
    for (const auto& [key, value] : entries)
        if (auto it = lowerBound(key); it == end() || it->first != key)
            entries_.insert(it, value_type{key, value});
}

inline PlistDictionary::iterator PlistDictionary::begin() {
    return entries_.begin();
}
inline PlistDictionary::iterator PlistDictionary::end() {
    return entries_.end();
}
inline PlistDictionary::const_iterator PlistDictionary::begin() const {
    return entries_.begin();
}
inline PlistDictionary::const_iterator PlistDictionary::end() const {
    return entries_.end();
}
inline std::size_t PlistDictionary::size() const {
    return entries_.size();
}
inline bool PlistDictionary::empty() const {
    return entries_.empty();
}
inline void PlistDictionary::reserve(std::size_t entries) {
    entries_.reserve(entries);
}
inline bool PlistDictionary::contains(std::string_view key) const {
    return find(key) != end();
}
inline std::size_t PlistDictionary::count(std::string_view key) const {
    return contains(key) ? 1 : 0;
}
inline const PlistValue& PlistDictionary::at(std::string_view key) const {
    const auto it = find(key);
    if (it == end())
        throw std::out_of_range("no entry " + std::string(key));
    return it->second;
}
inline PlistDictionary::iterator PlistDictionary::erase(const_iterator it) {
    return entries_.erase(it);
}

inline PlistDictionary::const_iterator PlistDictionary::lowerBound(std::string_view key) const {
    return std::lower_bound(
        entries_.begin(), entries_.end(), key,
        [](const value_type& entry, std::string_view k) { return entry.first < k; });
}

inline PlistDictionary::const_iterator PlistDictionary::find(std::string_view key) const {
    auto it = lowerBound(key);
    return it != end() && it->first == key ? it : end();
}

inline PlistDictionary::iterator PlistDictionary::find(std::string_view key) {
    return entries_.begin() + (std::as_const(*this).find(key) - entries_.cbegin());
}

inline PlistValue& PlistDictionary::operator[](std::string_view key) {
    auto it = entries_.begin() + (lowerBound(key) - entries_.cbegin());
    if (it == entries_.end() || it->first != key)
        it = entries_.insert(it, value_type{std::string(key), PlistValue()});
    return it->second;
}

inline bool operator==(const PlistDictionary& a, const PlistDictionary& b) {
    return a.entries_ == b.entries_;
}

inline const PlistValue* PlistValue::find(std::string_view key) const {
    auto* dict = asDictionary();
    if (!dict)
        return nullptr;
    auto it = dict->find(key);
    return it == dict->end() ? nullptr : &it->second;
}

} // namespace gridmere
