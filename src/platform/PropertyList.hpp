#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace gridmere {

// A loosely typed value as the system hands them out in dictionaries (window-list
// records, preference values, screen device descriptions). Readers must check the type
// of every field: a value may be missing or of another type than expected.
class PlistValue {
public:
    using Array = std::vector<PlistValue>;
    using Dictionary = std::map<std::string, PlistValue>;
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
    const Dictionary* asDictionary() const { return std::get_if<Dictionary>(&storage_); }

    // The entry for key when this is a dictionary that has it.
    const PlistValue* find(const std::string& key) const;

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

inline const PlistValue* PlistValue::find(const std::string& key) const {
    auto* dict = asDictionary();
    if (!dict)
        return nullptr;
    auto it = dict->find(key);
    return it == dict->end() ? nullptr : &it->second;
}

} // namespace gridmere
