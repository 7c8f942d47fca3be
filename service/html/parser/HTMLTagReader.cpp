#include "service/html/parser/HTMLTagReader.h"

#include "service/html/parser/CharacterReference.h"
#include "service/html/parser/HTMLWhitespace.h"

namespace {

// At "=": a value in apostrophes or quotation marks, left on its closing quote (or at the end when
// there is none), or a bare value up to a space or ">", left on that character. A bare value takes
// tabs and line breaks in. Its references are decoded ("?a=1&amp;b=2" in a picture's address).
std::wstring ReadAttributeValue(const wchar_t*& position, const wchar_t* end) {
    ++position;
    SkipHTMLWhitespace(position, end);
    if (position < end && (*position == L'"' || *position == L'\'')) {
        const wchar_t quote = *position++;
        const wchar_t* start = position;
        while (position < end && *position != quote) ++position;
        return DecodeAttributeValue({start, position});
    }
    const wchar_t* start = position;
    while (position < end && *position != L' ' && *position != L'>') ++position;
    return DecodeAttributeValue({start, position});
}

// Past what a value was read up to: its closing quote or the space after it. A ">" ends the
// attributes and stays, and a value cut off by the end of the text stays at the end.
void StepPastValue(const wchar_t*& position, const wchar_t* end) {
    if (position < end && *position != L'>') ++position;
}

// After the name: names and values up to ">" (left on it) or the end. A name without "=" gets an
// empty value; "=" without a name stores its value under the empty name.
void ReadAttributes(const wchar_t*& position, const wchar_t* end, HTMLAttributes& attributes) {
    std::wstring name;
    SkipHTMLWhitespace(position, end);
    while (position < end) {
        const wchar_t c = *position;
        if (c == L'>') {
            if (!name.empty()) attributes[name].clear();
            return;
        }
        if (IsHTMLWhitespace(c)) {
            if (name.empty()) {
                ++position;
                continue;
            }
            SkipHTMLWhitespace(position, end);
            if (position < end && *position == L'=') {
                attributes[name] = ReadAttributeValue(position, end);
                StepPastValue(position, end);
            } else {
                attributes[name].clear();
            }
            name.clear();
            continue;
        }
        if (c == L'=') {
            attributes[name] = ReadAttributeValue(position, end);
            StepPastValue(position, end);
            name.clear();
            continue;
        }
        name += (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
        ++position;
    }
}

}  // namespace

HTMLTag ReadHTMLTag(const wchar_t*& position, const wchar_t* end) {
    HTMLTag tag;
    ++position;
    SkipHTMLWhitespace(position, end);
    while (position < end && *position != L'>') {
        const wchar_t c = *position;
        if (c == L'/') {
            // Before the name it closes the tag; after it, it is only noted (no tag uses it).
            (tag.name.empty() ? tag.closing : tag.trailingSlash) = true;
            ++position;
            SkipHTMLWhitespace(position, end);
        } else if (IsHTMLWhitespace(c)) {
            ReadAttributes(position, end, tag.attributes);
            break;
        } else {
            tag.name += c;
            ++position;
        }
    }
    return tag;
}
