#pragma once
#include "service/html/parser/HTMLAttributes.h"
#include "service/html/HTMLBlockContainer.h"
#include "service/html/HTMLImageMap.h"
#include "service/html/IHTMLInlineNode.h"
#include "service/html/parser/HTMLTag.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class HTMLText;

// Turns one HTML text into the node tree that PrintWithDocument lays out and prints. A single
// forgiving pass: known tags build nodes, every other tag is ignored, nothing in the markup is an
// error, and unclosed elements simply stay open to the end. Words between tags become one HTMLText
// each. The parser owns the tree: keep it alive until the tree has been printed.
class HTMLParser {
public:
    HTMLParser() = default;
    HTMLParser(const HTMLParser&) = delete;
    HTMLParser& operator=(const HTMLParser&) = delete;

    // Parses the text up to its first NUL or its end and returns the root, valid as long as the
    // parser. Call once: a second call would append to the same tree.
    HTMLBlockContainer* Parse(std::wstring_view text);
    // The message's inline images by content id, filled before Parse; img tags with a "cid:"
    // source take their pictures from here.
    HTMLImageMap& Images() { return m_Images; }
    // Tables nested deeper are ignored with their rows and cells (their text goes on into the
    // innermost cell): the layout of nested tables recurses, and each level measures the levels
    // below it again.
    static constexpr int kMostOpenTables = 64;

private:
    bool AtEnd() const { return m_Position >= m_End; }
    void Scan();
    // White space in the text: ends the word, or in pre breaks the line or indents it.
    void OnWhitespace(wchar_t c, std::wstring& word);
    void Flush(std::wstring& word);
    void SkipComment();
    // At "<" inside style, script or title: whether the element's own closing tag starts here.
    bool AtRawTextEnd() const;
    // Whether the character after a "<" makes it the start of a tag, a comment or a declaration.
    bool StartsMarkup(const wchar_t* next) const;
    // White space in the source between two words (not inside style, script or title).
    void NoteSpace();
    void OnTag(const HTMLTag& tag);
    // Whether the tag leaves the head of the document open (the tags of a head and unknown ones).
    static bool KeepsHeadOpen(const std::wstring& name);
    // Leaves the head: its words are dropped when it was closed, and printed when a word or tag of
    // the body, or the end of the text, shows that it never will be.
    void EndHead(bool closed);

    void OnBreak();
    // Ends the open line, if any, and adds nothing (block tags of mail clients: div, li, ...).
    void EndLine();
    void OnListItem(bool closing);
    // The open line holds a list item's bullet and nothing after it.
    bool AtBulletOnly() const;
    void OnParagraph(const HTMLAttributes& attributes);
    void OnPageBreak(const HTMLAttributes& attributes, bool closing);
    void OnPre(bool closing);
    void OnTable(const HTMLAttributes& attributes, bool closing);
    void OnTableRow(const HTMLAttributes& attributes, bool closing);
    void OnTableCell(const HTMLAttributes& attributes, bool closing, bool header);
    void OpenTableRow(const HTMLAttributes& attributes);
    void OpenTableCell(const HTMLAttributes& attributes, bool header);
    void CloseTable();
    void CloseTableRow();
    void CloseTableCell();

    template <class Node>
    bool IsTop() const;
    void Push(HTMLNode* node);
    // Never the root.
    void Pop();

    void EnsureInlineContainer();
    void AddBlockNode(std::shared_ptr<HTMLNode> node);
    void AddInlineNode(std::shared_ptr<IHTMLInlineNode> node);
    void AddText(std::wstring_view word);

    // The scan: the current character and the end of the text; valid only during Parse.
    const wchar_t* m_Position = nullptr;
    const wchar_t* m_End = nullptr;
    HTMLBlockContainer m_Root;
    // The open containers, innermost last; the tree owns them.
    std::vector<HTMLNode*> m_Stack;
    // The block node added last; emptied by every inline node.
    std::shared_ptr<HTMLNode> m_LastBlock;
    HTMLImageMap m_Images;
    // Tables on the stack, and tables opened past the limit and not closed yet.
    int m_OpenTables = 0;
    int m_IgnoredTables = 0;
    bool m_Preformatted = false;
    // Nothing but spaces since the start of the line (in pre only).
    bool m_LineStart = false;
    // The element whose text is skipped up to its own closing tag: "style", "script", "title", or
    // empty.
    std::wstring m_RawText;
    // Inside head, and the words met there so far, each with whether white space came before it.
    bool m_InHead = false;
    std::vector<std::pair<std::wstring, bool>> m_HeadWords;
    // The word added last, while the line that holds it is open, and whether white space followed
    // it in the source: a word with none between joins it.
    HTMLText* m_LastText = nullptr;
    const HTMLNode* m_LastTextLine = nullptr;
    bool m_SpaceSinceText = true;
    // The line that a list item's bullet opened, until something follows the bullet.
    const HTMLNode* m_BulletLine = nullptr;
};
