#include "common/XMLReader.h"

#include "base/Exception.h"
#include "common/IEventHandler.h"
#include "base/Utf8.h"
#include "common/XMLFile.h"

#include <climits>
#include <cwctype>

namespace {

// Decodes the five entities where they stand: the text only gets shorter.
void UnescapeInPlace(std::wstring& text) {
    std::size_t to = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != L'&') {
            text[to++] = text[i++];
            continue;
        }
        const std::size_t end = text.find(L';', i);
        const std::wstring_view entity =
            std::wstring_view(text).substr(i, end == std::wstring::npos ? std::wstring_view::npos : end - i);
        if (entity == L"&lt") text[to++] = L'<';
        else if (entity == L"&gt") text[to++] = L'>';
        else if (entity == L"&amp") text[to++] = L'&';
        else if (entity == L"&quot") text[to++] = L'"';
        else if (entity == L"&apos") text[to++] = L'\'';
        else throw Exception(std::wstring(L"Error unknown entity reading config file"));
        i = end == std::wstring::npos ? text.size() : end + 1;
    }
    text.resize(to);
}

}  // namespace

void XMLReader::Push(IEventHandler* handler) { handlers_.push_back(handler); }

void XMLReader::Pop() {
    // An end tag too many in a damaged file must not take the reader past its root.
    if (!handlers_.empty()) handlers_.pop_back();
}

std::wstring XMLReader::Value() const {
    std::wstring text = utf8::ToWide(pending_);
    UnescapeInPlace(text);
    return text;
}

int XMLReader::IntValue() const {
    const std::wstring text = Value();
    std::size_t i = 0;
    while (i < text.size() && std::iswspace(static_cast<wint_t>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    long long magnitude = 0;
    bool any = false;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        any = true;
        if (magnitude <= static_cast<long long>(INT_MAX) + 1) magnitude = magnitude * 10 + (text[i] - L'0');
    }
    if (!any) return 0;
    if (negative) return magnitude > static_cast<long long>(INT_MAX) + 1 ? INT_MIN : static_cast<int>(-magnitude);
    return magnitude > INT_MAX ? INT_MAX : static_cast<int>(magnitude);
}

bool XMLReader::FlagValue() const { return Value() == L"true"; }

void XMLReader::Tag(const std::wstring& text) {
    // Declarations, comments and self-closing tags open nothing.
    const bool opensNothing =
        !text.empty() && (text.front() == L'?' || text.front() == L'!' || text.back() == L'/');
    if (!text.empty() && text.front() == L'/') {
        if (depth_ > 0 && --depth_ == 0) rootClosed_ = true;
    } else if (!opensNothing && ++depth_ > kMaxDepth) {
        throw Exception(L"The configuration nests elements deeper than " + std::to_wstring(kMaxDepth) + L" levels",
                        TV_HERE);
    }
    if (handlers_.empty()) return;
    IEventHandler* inCharge = handlers_.back();
    if (!text.empty() && text.front() == L'/') {
        inCharge->EndElement(text.substr(1), *this);
    } else {
        inCharge->StartElement(text, *this);
    }
    // The text of an element is what stands directly before its end tag; clearing after start
    // tags too keeps the text before an element from becoming the value of an empty one.
    pending_.clear();
}

void XMLReader::Take(wchar_t c) {
    if (c == L'<') {
        // Moved, not copied: the text of one element may be most of the file.
        if (!collected_.empty()) pending_ = std::move(collected_);
        collected_.clear();
    } else if (c == L'>') {
        Tag(utf8::ToWide(collected_));
        collected_.clear();
    } else {
        utf8::Append(collected_, static_cast<char32_t>(c));
    }
}

void XMLReader::ParseXml(std::wistream& input) {
    wchar_t c;
    while (input.get(c)) Take(c);
}

void XMLReader::ParseXml(std::string_view fileBytes) {
    DecodeXmlFile(fileBytes, [this](wchar_t c) { Take(c); });
}

std::wstring UnescapeXml(std::wstring_view text) {
    std::wstring decoded(text);
    UnescapeInPlace(decoded);
    return decoded;
}
