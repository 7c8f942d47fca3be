#include "service/html/HTMLParser.h"

#include "base/CheckedCast.h"
#include "base/Strings.h"
#include "service/html/HTMLBold.h"
#include "service/html/HTMLBreak.h"
#include "service/html/HTMLFont.h"
#include "service/html/HTMLHorizontalRule.h"
#include "service/html/HTMLImage.h"
#include "service/html/HTMLInlineContainer.h"
#include "service/html/HTMLItalic.h"
#include "service/html/HTMLPageBreak.h"
#include "service/html/HTMLParagraph.h"
#include "service/html/HTMLTable.h"
#include "service/html/HTMLTableCell.h"
#include "service/html/HTMLTableRow.h"
#include "service/html/HTMLText.h"
#include "service/html/HTMLUnderline.h"
#include "service/html/parser/CharacterReference.h"
#include "service/html/parser/HTMLTagReader.h"
#include "service/html/parser/HTMLWhitespace.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

// Where the parser's own failures say they come from.
constexpr wchar_t kParserSource[] = L"htmlparser";
constexpr std::uint32_t kLineAddInline = 299;
constexpr std::uint32_t kLineAddBlock = 332;
constexpr std::uint32_t kLineRowOutside = 703;
constexpr std::uint32_t kLineCellOutside = 765;

bool StartsWith(const wchar_t* position, const wchar_t* end, std::wstring_view text) {
    return static_cast<std::size_t>(end - position) >= text.size() && std::wstring_view(position, text.size()) == text;
}

}  // namespace

HTMLBlockContainer* HTMLParser::Parse(std::wstring_view text) {
    text = text.substr(0, text.find(L'\0'));
    m_RawText.clear();
    m_InHead = false;
    m_HeadWords.clear();
    m_LastText = nullptr;
    m_LastTextLine = nullptr;
    m_BulletLine = nullptr;
    m_SpaceSinceText = true;
    m_Stack.clear();
    m_OpenTables = 0;
    m_IgnoredTables = 0;
    Push(&m_Root);
    m_Position = text.data();
    m_End = text.data() + text.size();
    Scan();
    if (m_InHead) EndHead(false);
    while (m_Stack.size() > 1) Pop();
    m_Position = m_End = nullptr;
    return &m_Root;
}

void HTMLParser::Scan() {
    SkipHTMLWhitespace(m_Position, m_End);
    std::wstring word;
    m_Preformatted = false;
    m_LineStart = true;
    for (;;) {
        if (AtEnd()) {
            Flush(word);
            return;
        }
        const wchar_t c = *m_Position;
        switch (c) {
        case L'\t':
        case L'\r':
        case L'\n':
        case L' ':
            OnWhitespace(c, word);
            break;
        case L'&': {
            const std::size_t before = word.size();
            DecodeCharacterReference(m_Position, m_End, word);
            // A tab, line feed or carriage return written as a reference ("&#13;") is white space as
            // written; a space stays in the word, as "&nbsp;" does.
            if (const wchar_t last = word.size() == before + 1 ? word.back() : L'\0';
                last != L' ' && IsHTMLWhitespace(last)) {
                word.pop_back();
                OnWhitespace(last, word);
            }
            break;
        }
        case L'<':
            // Inside style, script and title only the element's own closing tag is a tag.
            if (!m_RawText.empty() && !AtRawTextEnd()) {
                word += c;
                break;
            }
            // As HTML reads it, only a letter, "/", "!" or "?" after it makes a tag: "a < b", "2<5",
            // "<3" and a lone "<" are text. Read as a tag they lost the words up to the next ">",
            // or the rest of the mail when none followed.
            if (!StartsMarkup(m_Position + 1)) {
                word += c;
                m_LineStart = false;
                break;
            }
            Flush(word);
            if (StartsWith(m_Position, m_End, L"<!--")) {
                SkipComment();
            } else {
                OnTag(ReadHTMLTag(m_Position, m_End));
            }
            break;
        default:
            word += c;
            m_LineStart = false;
            break;
        }
        if (!AtEnd()) ++m_Position;
    }
}

bool HTMLParser::StartsMarkup(const wchar_t* next) const {
    if (next >= m_End) return false;
    const wchar_t c = *next;
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c == L'/' || c == L'!' || c == L'?';
}

void HTMLParser::OnWhitespace(wchar_t c, std::wstring& word) {
    if (c == L'\n' && m_Preformatted) {
        // Inside style or script the word is kept, but the line still breaks.
        if (!word.empty() && m_RawText.empty()) {
            AddText(word);
            word.clear();
        }
        OnBreak();
        NoteSpace();
        m_LineStart = true;
    } else if (c == L' ' && m_Preformatted && m_LineStart) {
        // A preformatted line keeps its indentation in front of its first word.
        word += c;
    } else {
        Flush(word);
        NoteSpace();
    }
}

void HTMLParser::Flush(std::wstring& word) {
    if (!word.empty() && m_RawText.empty()) AddText(word);
    word.clear();
}

void HTMLParser::NoteSpace() {
    if (m_RawText.empty()) m_SpaceSinceText = true;
}

bool HTMLParser::AtRawTextEnd() const {
    const std::size_t length = 2 + m_RawText.size();
    if (static_cast<std::size_t>(m_End - m_Position) < length || m_Position[1] != L'/') return false;
    for (std::size_t i = 0; i < m_RawText.size(); ++i) {
        const wchar_t c = m_Position[2 + i];
        if ((c >= L'A' && c <= L'Z' ? c - L'A' + L'a' : c) != m_RawText[i]) return false;
    }
    const wchar_t* after = m_Position + length;
    return after == m_End || *after == L'>' || *after == L'/' || IsHTMLWhitespace(*after);
}

void HTMLParser::SkipComment() {
    m_Position += 4;
    // "<!-->" and "<!--->" are empty comments, as HTML reads them; looking past them for "-->" hid
    // the text up to the next comment's end, or the rest of the mail.
    if (StartsWith(m_Position, m_End, L">")) return;
    if (StartsWith(m_Position, m_End, L"->")) {
        ++m_Position;
        return;
    }
    while (!AtEnd() && !StartsWith(m_Position, m_End, L"-->")) ++m_Position;
    if (!AtEnd()) m_Position += 2;
}

void HTMLParser::OnTag(const HTMLTag& tag) {
    const std::wstring name = ToLower(tag.name);
    const bool closing = tag.closing;
    const HTMLAttributes& attributes = tag.attributes;
    if (!m_RawText.empty()) {
        // Only the element's own closing tag gets here.
        m_RawText.clear();
        return;
    }
    if (name == L"style" || name == L"script" || name == L"title") {
        if (!closing) m_RawText = name;
        return;
    }
    if (name == L"head") {
        if (closing) {
            EndHead(true);
        } else {
            m_InHead = true;
        }
        return;
    }
    if (m_InHead && !KeepsHeadOpen(name)) EndHead(false);
    if (name == L"hr") {
        // Tables draw only their rows: a rule written straight into one goes into a cell.
        EnsureInlineContainer();
        AddBlockNode(std::make_shared<HTMLHorizontalRule>(attributes));
    } else if (name == L"br") {
        OnBreak();
    } else if (name == L"p") {
        // Lists pasted from word processors hold each item in a paragraph: it stays on its bullet's line.
        if (closing || !AtBulletOnly()) OnParagraph(attributes);
    } else if (name == L"font") {
        AddInlineNode(std::make_shared<HTMLFont>(attributes, closing));
    } else if (name == L"b") {
        AddInlineNode(std::make_shared<HTMLBold>(closing));
    } else if (name == L"i") {
        AddInlineNode(std::make_shared<HTMLItalic>(closing));
    } else if (name == L"u" || name == L"a") {
        // Links are only underlined.
        AddInlineNode(std::make_shared<HTMLUnderline>(closing));
    } else if (name == L"pagebreak") {
        OnPageBreak(attributes, closing);
    } else if (name == L"img") {
        if (!closing) {
            AddInlineNode(std::make_shared<HTMLImage>(&m_Images, attributes, false));
            m_LastText = nullptr;
        }
    } else if (name == L"table" && m_IgnoredTables > 0) {
        // Tables past the deepest one that may stand open vanish, tags and all; their text goes
        // into the innermost open cell.
        m_IgnoredTables += closing ? -1 : 1;
    } else if (m_IgnoredTables > 0 && (name == L"tr" || name == L"td" || name == L"th")) {
    } else if (name == L"table") {
        OnTable(attributes, closing);
    } else if (name == L"tr") {
        OnTableRow(attributes, closing);
    } else if (name == L"td" || name == L"th") {
        OnTableCell(attributes, closing, name == L"th");
    } else if (name == L"pre") {
        OnPre(closing);
    } else if (name == L"li") {
        OnListItem(closing);
    } else if (name == L"div" || name == L"blockquote" || name == L"ul" || name == L"ol" || name == L"dl" ||
               name == L"dt" || name == L"dd" || name == L"center" || name == L"address" ||
               (name.size() == 2 && name[0] == L'h' && name[1] >= L'1' && name[1] <= L'6')) {
        // Mail clients write a line, a heading or a quote as such an element: it stands on lines
        // of its own, in the text's own style. A list item's line opened in a div stays on its bullet's.
        if (closing || name != L"div" || !AtBulletOnly()) EndLine();
    }
}

bool HTMLParser::KeepsHeadOpen(const std::wstring& name) {
    static constexpr std::wstring_view kPrinting[] = {
        L"body", L"hr", L"br", L"p", L"font", L"b", L"i", L"u", L"a", L"pagebreak", L"img", L"table", L"tr", L"td",
        L"th", L"pre", L"li", L"div", L"blockquote", L"ul", L"ol", L"dl", L"dt", L"dd", L"center", L"address",
        L"h1", L"h2", L"h3", L"h4", L"h5", L"h6"};
    return std::find(std::begin(kPrinting), std::end(kPrinting), name) == std::end(kPrinting);
}

void HTMLParser::EndHead(bool closed) {
    m_InHead = false;
    const auto words = std::exchange(m_HeadWords, {});
    if (closed || words.empty()) return;
    // A mail that opens a head and never closes it has its first lines there.
    const bool spaceAfter = m_SpaceSinceText;
    for (const auto& [word, spaceBefore] : words) {
        m_SpaceSinceText = spaceBefore;
        AddText(word);
    }
    m_SpaceSinceText = spaceAfter;
}

void HTMLParser::OnBreak() {
    // The first br after text ends its line; each further one is an empty line.
    if (IsTop<HTMLInlineContainer>()) {
        Pop();
        return;
    }
    EnsureInlineContainer();
    AddBlockNode(std::make_shared<HTMLBreak>());
}

void HTMLParser::EndLine() {
    if (IsTop<HTMLInlineContainer>()) Pop();
}

void HTMLParser::OnListItem(bool closing) {
    EndLine();
    if (closing) return;
    AddText(L"\u2022");
    m_SpaceSinceText = true;
    m_BulletLine = m_Stack.back();
}

bool HTMLParser::AtBulletOnly() const { return m_BulletLine && m_BulletLine == m_Stack.back(); }

void HTMLParser::OnParagraph(const HTMLAttributes& attributes) {
    EnsureInlineContainer();
    // "</p><p>" makes one blank line, not two.
    const bool blankLine = !CheckedCastOrNull<HTMLParagraph>(m_LastBlock.get(), TV_HERE);
    AddBlockNode(std::make_shared<HTMLParagraph>(attributes, blankLine));
}

void HTMLParser::OnPageBreak(const HTMLAttributes& attributes, bool closing) {
    EnsureInlineContainer();
    AddBlockNode(std::make_shared<HTMLPageBreak>(attributes, closing));
}

void HTMLParser::OnPre(bool closing) {
    AddInlineNode(std::make_shared<HTMLFont>(HTMLAttributes{{L"face", L"Courier New"}}, closing));
    m_Preformatted = !closing;
}

void HTMLParser::OnTable(const HTMLAttributes& attributes, bool closing) {
    if (closing) {
        CloseTable();
        return;
    }
    if (m_OpenTables >= kMostOpenTables) {
        ++m_IgnoredTables;
        return;
    }
    auto table = std::make_shared<HTMLTable>(attributes, false);
    // A table written straight into a table or row gets a row and cell of its own.
    EnsureInlineContainer();
    AddBlockNode(table);
    Push(table.get());
}

void HTMLParser::OnTableRow(const HTMLAttributes& attributes, bool closing) {
    if (closing) {
        CloseTableRow();
    } else {
        OpenTableRow(attributes);
    }
}

void HTMLParser::OnTableCell(const HTMLAttributes& attributes, bool closing, bool header) {
    if (closing) {
        CloseTableCell();
    } else {
        OpenTableCell(attributes, header);
    }
}

void HTMLParser::OpenTableRow(const HTMLAttributes& attributes) {
    if (IsTop<HTMLTableCell>() || IsTop<HTMLInlineContainer>()) CloseTableCell();
    if (IsTop<HTMLTableRow>()) CloseTableRow();
    // A row outside any table opens one, which takes the row's attributes.
    if (IsTop<HTMLBlockContainer>()) OnTable(attributes, false);
    if (!IsTop<HTMLTable>()) throw Exception(L"Table row tag outside expected containers", kLineRowOutside, kParserSource);
    auto row = std::make_shared<HTMLTableRow>(attributes, false);
    AddBlockNode(row);
    Push(row.get());
}

void HTMLParser::OpenTableCell(const HTMLAttributes& attributes, bool header) {
    if (IsTop<HTMLTableCell>() || IsTop<HTMLInlineContainer>()) CloseTableCell();
    // After a line of text outside any table the root is on top: the cell gets its table and row
    // there too, since a block container never draws a cell put straight into it.
    if (IsTop<HTMLTable>()) {
        OpenTableRow(attributes);
    } else if (IsTop<HTMLBlockContainer>()) {
        OnTable(attributes, false);
        OpenTableRow(attributes);
    } else if (!IsTop<HTMLTableRow>()) {
        throw Exception(L"Adding <td> tag inside unknown element failure.", kLineCellOutside, kParserSource);
    }
    auto cell = std::make_shared<HTMLTableCell>(attributes, false, header);
    // Rows stand only on tables, so the table is the entry below the row, and below the table the
    // cell it was written in, if any.
    const auto* row = CheckedCastOrNull<HTMLTableRow>(m_Stack.back(), TV_HERE);
    const auto* table =
        m_Stack.size() > 1 ? CheckedCastOrNull<HTMLTable>(m_Stack[m_Stack.size() - 2], TV_HERE) : nullptr;
    const auto* enclosing =
        m_Stack.size() > 2 ? CheckedCastOrNull<HTMLTableCell>(m_Stack[m_Stack.size() - 3], TV_HERE) : nullptr;
    if (row && table) cell->InheritBackground(row->GetBackgroundText(), table->GetBackgroundText(), enclosing);
    AddBlockNode(cell);
    Push(cell.get());
}

void HTMLParser::CloseTable() {
    // Also closes every row, cell and line opened inside; with no table open, everything.
    while (m_Stack.size() > 1 && !IsTop<HTMLTable>()) Pop();
    Pop();
}

void HTMLParser::CloseTableRow() {
    if (IsTop<HTMLTableCell>()) CloseTableCell();
    if (IsTop<HTMLTableRow>()) Pop();
}

void HTMLParser::CloseTableCell() {
    if (IsTop<HTMLInlineContainer>()) Pop();
    if (IsTop<HTMLTableCell>()) Pop();
}

template <class Node>
bool HTMLParser::IsTop() const {
    return CheckedCastOrNull<Node>(m_Stack.back(), TV_HERE) != nullptr;
}

void HTMLParser::Push(HTMLNode* node) {
    if (CheckedCastOrNull<HTMLTable>(node, TV_HERE)) ++m_OpenTables;
    m_Stack.push_back(node);
}

void HTMLParser::Pop() {
    if (m_Stack.size() <= 1) return;
    if (IsTop<HTMLTable>()) --m_OpenTables;
    // A closed run gets no more items: a long mail's runs would otherwise keep up to half again
    // their size in spare room until printed.
    if (auto* line = CheckedCastOrNull<HTMLInlineContainer>(m_Stack.back(), TV_HERE)) line->ShrinkToFit();
    m_Stack.pop_back();
}

void HTMLParser::EnsureInlineContainer() {
    // Content never goes straight into a table or row: it gets a cell (and a row) first.
    if (IsTop<HTMLTable>()) {
        OpenTableRow({});
        OpenTableCell({}, false);
    } else if (IsTop<HTMLTableRow>()) {
        OpenTableCell({}, false);
    }
}

void HTMLParser::AddBlockNode(std::shared_ptr<HTMLNode> node) {
    if (IsTop<HTMLInlineContainer>()) Pop();
    CheckedCast<IHTMLContainer>(m_Stack.back(), kLineAddBlock, kParserSource)->AddChild(node);
    m_LastBlock = std::move(node);
}

void HTMLParser::AddInlineNode(std::shared_ptr<IHTMLInlineNode> node) {
    m_BulletLine = nullptr;
    EnsureInlineContainer();
    if (auto* container = CheckedCastOrNull<IHTMLContainer>(m_Stack.back(), TV_HERE)) {
        const auto* paragraph = CheckedCastOrNull<HTMLParagraph>(m_LastBlock.get(), TV_HERE);
        auto line = std::make_shared<HTMLInlineContainer>(paragraph ? paragraph->GetAlignment() : 0);
        container->AddChild(line);
        Push(line.get());
    }
    CheckedCast<HTMLInlineContainer>(m_Stack.back(), kLineAddInline, kParserSource)->AddItem(std::move(node));
    m_LastBlock.reset();
}

void HTMLParser::AddText(std::wstring_view word) {
    if (m_InHead) {
        m_HeadWords.emplace_back(word, m_SpaceSinceText);
        m_SpaceSinceText = false;
        return;
    }
    auto text = std::make_shared<HTMLText>(word);
    HTMLText* added = text.get();
    AddInlineNode(std::move(text));
    if (m_LastText && !m_SpaceSinceText && m_LastTextLine == m_Stack.back()) m_LastText->SetJoinsNext();
    m_LastText = added;
    m_LastTextLine = m_Stack.back();
    m_SpaceSinceText = false;
}
