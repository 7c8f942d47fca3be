/*
 * Writes an element tree to a wide stream and keeps a stack of the elements still open. Each open
 * element counts the known children written into it so far. Before each new child, from
 * OpenElement or WriteKeptElements, the element's kept pieces at or before that count are emitted.
 * CloseElement emits all the rest, so children read earlier but not understood reappear where they
 * stood. Every OpenElement needs a matching CloseElement.
 */
#include "common/XMLStream.h"

#include "base/Exception.h"
#include "common/KeptElements.h"
#include "base/Utf8.h"

#include <limits>

XMLStream::XMLStream(std::wostream& output) : output_(output) {}

void XMLStream::OpenElement(const std::wstring& name, const KeptElements* kept) {
    // The parent's kept pieces that stood before this child go out first, then the child is
    // counted, so a kept piece at position 1 follows the first known child.
    if (!open_.empty()) {
        Open& parent = open_.back();
        WriteKept(parent, parent.children);
        ++parent.children;
    }
    output_ << L'<' << name << L'>';
    // Only the pointer to `kept` is stored, so it must stay alive until this element is closed.
    open_.push_back({name, kept});
}

void XMLStream::CloseElement() {
    if (open_.empty()) throw Exception(L"Stack empty, XMLStream failure, please contact support", TV_HERE);
    Open& element = open_.back();
    // The largest size_t passes every remaining position, which flushes kept pieces that stood
    // after the last known child.
    WriteKept(element, std::numeric_limits<std::size_t>::max());
    output_ << L"</" << element.name << L'>';
    open_.pop_back();
}

void XMLStream::WriteKept(Open& element, std::size_t before) {
    if (!element.kept) return;
    const auto& pieces = element.kept->Pieces();
    // Pieces must be in ascending position order, because the loop stops at the first piece past
    // `before`. With pieces at positions 0 and 2, the first child writes the piece at 0. The third
    // child (before = 2) writes the piece at 2. nextKept persists across calls, so no piece is
    // written twice.
    for (; element.nextKept < pieces.size() && pieces[element.nextKept].position <= before; ++element.nextKept)
        output_ << utf8::ToWide(pieces[element.nextKept].text);
}

void XMLStream::WriteKeptElements(const KeptElements& elements) {
    if (!open_.empty()) {
        Open& parent = open_.back();
        WriteKept(parent, parent.children);
        ++parent.children;
    }
    // A whole kept element is written in one go and counts as one child of the open element.
    for (const auto& piece : elements.Pieces()) output_ << utf8::ToWide(piece.text);
}

void XMLStream::WriteText(std::wstring_view text) { output_ << Escape(text); }

void XMLStream::WriteNumber(long long value) { output_ << std::to_wstring(value); }

void XMLStream::WriteElement(const std::wstring& name, std::wstring_view text) {
    OpenElement(name);
    WriteText(text);
    CloseElement();
}

void XMLStream::WriteNumberElement(const std::wstring& name, long long value) {
    OpenElement(name);
    WriteNumber(value);
    CloseElement();
}

void XMLStream::WriteFlagElement(const std::wstring& name, bool value) {
    WriteElement(name, value ? L"true" : L"false");
}

// Only these five characters are replaced and every other character passes through unchanged; the
// reserve is just a lower bound on the length.
std::wstring XMLStream::Escape(std::wstring_view text) {
    std::wstring escaped;
    escaped.reserve(text.size());
    for (const wchar_t c : text) {
        switch (c) {
            case L'"': escaped += L"&quot;"; break;
            case L'&': escaped += L"&amp;"; break;
            case L'\'': escaped += L"&apos;"; break;
            case L'<': escaped += L"&lt;"; break;
            case L'>': escaped += L"&gt;"; break;
            default: escaped += c; break;
        }
    }
    return escaped;
}
