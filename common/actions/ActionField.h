#pragma once
#include "common/PrinterDevMode.h"
#include "common/XMLReader.h"
#include "common/XMLStream.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

// One stored field of an action kind's settings: its element name and the member that holds it.
// The member's type decides the stored form: a text as itself, a number in decimal, printer
// settings as hexadecimal text.
template <class Settings>
struct ActionField {
    using Member = std::variant<std::wstring Settings::*, std::int32_t Settings::*, PrinterDevMode Settings::*>;

    std::wstring_view name;
    Member member;
};

// An action kind's stored form: the element that holds it and its fields in the order they are
// written. The one table serves reading and writing, so the two cannot drift apart.
template <class Settings>
struct ActionTable {
    std::wstring_view element;
    std::span<const ActionField<Settings>> fields;
};

template <class Settings>
bool IsActionField(const ActionTable<Settings>& table, std::wstring_view name) {
    for (const ActionField<Settings>& field : table.fields)
        if (field.name == name) return true;
    return false;
}

// Stores the value of the element that just ended when it is one of the table's fields.
template <class Settings>
void ReadActionField(const ActionTable<Settings>& table, Settings& settings, std::wstring_view name,
                     const XMLReader& reader) {
    for (const ActionField<Settings>& field : table.fields) {
        if (field.name != name) continue;
        if (const auto text = std::get_if<std::wstring Settings::*>(&field.member)) {
            settings.**text = reader.Value();
        } else if (const auto number = std::get_if<std::int32_t Settings::*>(&field.member)) {
            settings.**number = reader.IntValue();
        } else if (const auto printer = std::get_if<PrinterDevMode Settings::*>(&field.member)) {
            (settings.**printer).ReadHex(reader.Value());
        }
        return;
    }
}

// The table's element with one element per field.
template <class Settings>
void WriteActionFields(const ActionTable<Settings>& table, const Settings& settings, XMLStream& stream,
                       const KeptElements* kept = nullptr) {
    stream.OpenElement(std::wstring(table.element), kept);
    for (const ActionField<Settings>& field : table.fields) {
        const std::wstring name(field.name);
        if (const auto text = std::get_if<std::wstring Settings::*>(&field.member)) {
            stream.WriteElement(name, settings.**text);
        } else if (const auto number = std::get_if<std::int32_t Settings::*>(&field.member)) {
            stream.WriteNumberElement(name, settings.**number);
        } else if (const auto printer = std::get_if<PrinterDevMode Settings::*>(&field.member)) {
            stream.WriteElement(name, (settings.**printer).WriteHex());
        }
    }
    stream.CloseElement();
}
