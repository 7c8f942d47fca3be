#include "service/html/HTMLParser.h"

#include "common/CheckedCast.h"
#include "common/Strings.h"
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
    m_InStyle = false;
    m_InScript = false;
    m_Stack.clear();
    m_OpenTables = 0;
    m_IgnoredTables = 0;
    Push(&m_Root);
    m_Position = text.data();
    m_End = text.data() + text.size();
    Scan();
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
            Flush(word);
            break;
        case L'\n':
            if (!m_Preformatted) {
                Flush(word);
                break;
            }
            // Inside style or script the word is kept, but the line still breaks.
            if (!word.empty() && !m_InStyle && !m_InScript) {
                AddText(word);
                word.clear();
            }
            OnBreak();
            m_LineStart = true;
            break;
        case L' ':
            // A preformatted line keeps its indentation in front of its first word.
            if (m_Preformatted && m_LineStart) {
                word += c;
            } else {
                Flush(word);
            }
            break;
        case L'&':
            DecodeCharacterReference(m_Position, m_End, word);
            break;
        case L'<':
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

void HTMLParser::Flush(std::wstring& word) {
    if (!word.empty() && !m_InStyle && !m_InScript) AddText(word);
    word.clear();
}

void HTMLParser::SkipComment() {
    m_Position += 4;
    while (!AtEnd() && !StartsWith(m_Position, m_End, L"-->")) ++m_Position;
    if (!AtEnd()) m_Position += 2;
}

void HTMLParser::OnTag(const HTMLTag& tag) {
    const std::wstring name = ToLower(tag.name);
    const bool closing = tag.closing;
    const HTMLAttributes& attributes = tag.attributes;
    if (name == L"style") {
        m_InStyle = !closing;
    } else if (m_InStyle) {
    } else if (name == L"script") {
        m_InScript = !closing;
    } else if (m_InScript) {
    } else if (name == L"hr") {
        // Tables draw only their rows: a rule written straight into one goes into a cell.
        EnsureInlineContainer();
        AddBlockNode(std::make_shared<HTMLHorizontalRule>(attributes));
    } else if (name == L"br") {
        OnBreak();
    } else if (name == L"p") {
        OnParagraph(attributes);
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
        if (!closing) AddInlineNode(std::make_shared<HTMLImage>(&m_Images, attributes, false));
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
    }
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

void HTMLParser::AddText(std::wstring_view word) { AddInlineNode(std::make_shared<HTMLText>(word)); }
