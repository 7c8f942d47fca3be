#include "common/XMLReader.h"

#include "common/Exception.h"
#include "common/IEventHandler.h"

#include <climits>
#include <cwctype>

void XMLReader::Push(IEventHandler* handler) { handlers_.push_back(handler); }

void XMLReader::Pop() {
    // An end tag too many in a damaged file must not take the reader past its root.
    if (!handlers_.empty()) handlers_.pop_back();
}

std::wstring XMLReader::Value() const { return UnescapeXml(pending_); }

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

void XMLReader::ParseXml(std::wistream& input) {
    std::wstring collected;
    wchar_t c;
    while (input.get(c)) {
        if (c == L'<') {
            if (!collected.empty()) pending_ = collected;
            collected.clear();
        } else if (c == L'>') {
            Tag(collected);
            collected.clear();
        } else {
            collected += c;
        }
    }
}

std::wstring UnescapeXml(std::wstring_view text) {
    std::wstring decoded;
    decoded.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != L'&') {
            decoded += text[i++];
            continue;
        }
        const std::size_t end = text.find(L';', i);
        const std::wstring_view entity = text.substr(i, end == std::wstring_view::npos ? std::wstring_view::npos : end - i);
        if (entity == L"&lt") decoded += L'<';
        else if (entity == L"&gt") decoded += L'>';
        else if (entity == L"&amp") decoded += L'&';
        else if (entity == L"&quot") decoded += L'"';
        else if (entity == L"&apos") decoded += L'\'';
        else throw Exception(std::wstring(L"Error unknown entity reading config file"));
        i = end == std::wstring_view::npos ? text.size() : end + 1;
    }
    return decoded;
}
