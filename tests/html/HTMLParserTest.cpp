// The parser: HTML texts and the trees they give, as a compact dump (TreeDump.h), the tag reader's
// names and attributes, and input built to exhaust time, memory or the stack.
#include "TreeDump.h"
#include "base/Strings.h"
#include "service/html/HTMLParser.h"
#include "service/html/parser/HTMLTagReader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One parser case: name is what a failure prints, html is the input, and tree is the expected
// dump, empty when the input gives no nodes.
struct ParseCase {
    const char* name;
    std::wstring html;
    std::wstring tree;
};

// Googletest calls this to print a parameter, so a failing case is shown by its name rather than
// by its HTML and expected tree.
void PrintTo(const ParseCase& c, std::ostream* out) { *out << c.name; }

// Parses with a new parser on each call and returns the compact dump of the whole tree.
std::wstring Dump(std::wstring_view html) {
    HTMLParser parser;
    return tvtest::DumpTree(*parser.Parse(html));
}

class ParseTreeTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTreeTest, GivesTheTree) {
    // Both sides are converted to UTF-8 so that a mismatch prints as readable text, followed by
    // the input that gave it.
    EXPECT_EQ(ToNarrow(Dump(GetParam().html), CP_UTF8), ToNarrow(GetParam().tree, CP_UTF8))
        << "from " << ToNarrow(GetParam().html, CP_UTF8);
}

// The name generator gives Case0, Case1 and so on by index, because googletest test names may hold
// only letters, digits and underscores and the case names have spaces. The NUL case builds its
// string with an explicit length of 7 so that "two" really follows the NUL in the input; the
// expected line(one) shows parsing stops there. In the less-than case, a '<' before a digit, a
// space or the end stays text, so "<3" and "2<5" are single quoted words.
INSTANTIATE_TEST_SUITE_P(
    Words, ParseTreeTest,
    ::testing::Values(
        ParseCase{"empty", L"", L""}, ParseCase{"whitespace only", L" \t\r\n  ", L""},
        ParseCase{"spaces and line feeds between words", L"one   two\nthree\r\n\tfour", L"line(one two three four)"},
        ParseCase{"text ends at its NUL", std::wstring(L"one\0two", 7), L"line(one)"},
        ParseCase{"a less-than before no letter is text", L"1 < 2 and 3 > 2, I <3 u, 2<5 <",
                  L"line(1 \"<\" 2 and 3 \">\" 2, I \"<3\" u, \"2<5\" \"<\")"},
        ParseCase{"a less-than before a letter, a slash or a bang starts a tag", L"a<b>c</i>d<!doctype html>e<?xml?>f",
                  L"line(a+ <b> c+ </i> d+ e+ f)"},
        ParseCase{"greater-than in text is a character", L"a>b", L"line(\"a>b\")"},
        ParseCase{"comment hides its tags", L"a<!-- <b> -->b", L"line(a+ b)"},
        ParseCase{"comment directly closed", L"a<!---->b", L"line(a+ b)"},
        ParseCase{"empty comments closed at once", L"a<!-->b <!--->c <!--[if !mso]><!-->d<!--<![endif]-->e",
                  L"line(a+ b c d+ e)"},
        ParseCase{"unclosed comment swallows the rest", L"a<!-- <b> b", L"line(a)"},
        ParseCase{"style and script hold no text", L"<style>p { b }<b></style>x <script>c</script> y",
                  L"line(x y)"},
        ParseCase{"a less-than in a script does not swallow its closer", L"<script>if (a<b) c</script>y", L"line(y)"},
        ParseCase{"script ends at its own closer only", L"<script>a<style>b</style>c</b></script>d", L"line(d)"},
        ParseCase{"style ends at its own closer only", L"<style>a</script><b></stylex></STYLE\n>d", L"line(d)"},
        ParseCase{"title ends at its own closer only", L"<title>a <b> b</TITLE>c", L"line(c)"},
        ParseCase{"a head prints nothing", L"<html><head><title>t</title><meta x=y>stray</head><body>text</body>",
                  L"line(text)"},
        ParseCase{"a head never closed gives its words to the body at the first printing tag",
                  L"<head><title>t</title><meta x=y>kept, <meta>as<i>written</i>", L"line(kept, as+ <i> written </i>)"},
        ParseCase{"a head never closed gives its words to the body at the end",
                  L"<head><meta x=y>only words\n", L"line(only words)"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

INSTANTIATE_TEST_SUITE_P(
    References, ParseTreeTest,
    ::testing::Values(
        ParseCase{"nbsp joins words", L"a&nbsp;b c", L"line(\"a b\" c)"},
        ParseCase{"decimal and hexadecimal", L"&#65;&#x41;&#X41; &#x41", L"line(AAA A)"},
        ParseCase{"markup names", L"AT&amp;T &lt;x&gt; &quot;&apos;", L"line(AT&T \"<x>\" \"')"},
        ParseCase{"Latin-1 names", L"&iexcl;&shy;&copy;&Agrave;&yuml;&frac34;", L"line(\u00A1\u00AD\u00A9\u00C0\u00FF\u00BE)"},
        ParseCase{"names keep their case", L"&Amp; &Copy; &AMP;&COPY;", L"line(&Amp; &Copy; &\u00A9)"},
        ParseCase{"a name at the very end", L"AT&amp", L"line(AT&)"},
        ParseCase{"unknown name is text", L"&bogus; x", L"line(&bogus; x)"},
        ParseCase{"a name not read without its semicolon", L"&rsquo more; &euro 5 &apos x", L"line(&rsquo more; &euro 5 &apos x)"},
        ParseCase{"no digits is no reference", L"&#;x &#xg; &#", L"line(&#;x &#xg; &#)"},
        ParseCase{"a reference ends after its digits", L"&#169 2024 ACME", L"line(\u00A9 2024 ACME)"},
        ParseCase{"only the semicolon right after the digits goes", L"&#65;; &#65x", L"line(A; Ax)"},
        ParseCase{"beyond the first plane", L"&#128512;&#x1F600;", L"line(\U0001F600\U0001F600)"},
        ParseCase{"no character gives the replacement",
                  L"&#xD800; &#xDFFF; &#1114112; &#99999999999999999999; &#-65; &#0;x &#x0; &#000;",
                  L"line(\uFFFD \uFFFD \uFFFD \uFFFD \uFFFD \uFFFDx \uFFFD \uFFFD)"},
        ParseCase{"lenient number reading", L"&# 65;&#+66;", L"line(AB)"},
        ParseCase{"ampersands only", L"& && &;", L"line(& && &;)"},
        ParseCase{"names of the whole table",
                  L"&rsquo;&mdash;&euro;&hellip;&trade;&ldquo;&rdquo;&lsquo;&ndash;&bull;&Omega;",
                  L"line(\u2019\u2014\u20AC\u2026\u2122\u201C\u201D\u2018\u2013\u2022\u03A9)"},
        ParseCase{"names of two characters, the longest name",
                  L"&NotEqualTilde;&fjlig; &CounterClockwiseContourIntegral;",
                  L"line(\u2242\u0338fj \u2233)"},
        ParseCase{"names of the table keep their case too", L"&Euro; &EURO; &rsquo", L"line(&Euro; &EURO; \u2019)"},
        ParseCase{"a name past the longest is no reference", L"&CounterClockwiseContourIntegralX;",
                  L"line(&CounterClockwiseContourIntegralX;)"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// 128 to 159 as windows-1252 does; the five bytes it leaves undefined stay the C1 controls.
INSTANTIATE_TEST_SUITE_P(
    WindowsReferences, ParseTreeTest,
    ::testing::Values(
        ParseCase{"the euro sign before digits", L"&#128;45 &#x80;45 &#X80", L"line(\u20AC45 \u20AC45 \u20AC)"},
        ParseCase{"every one of 128 to 159",
                  L"&#128;&#129;&#130;&#131;&#132;&#133;&#134;&#135;&#136;&#137;&#138;&#139;&#140;&#141;&#142;&#143;"
                  L"&#144;&#145;&#146;&#147;&#148;&#149;&#150;&#151;&#152;&#153;&#154;&#155;&#156;&#157;&#158;&#159;",
                  L"line(\u20AC\u0081\u201A\u0192\u201E\u2026\u2020\u2021\u02C6\u2030\u0160\u2039\u0152\u008D\u017D\u008F"
                  L"\u0090\u2018\u2019\u201C\u201D\u2022\u2013\u2014\u02DC\u2122\u0161\u203A\u0153\u009D\u017E\u0178)"},
        ParseCase{"either side of the range", L"&#127;&#160;&#255;", L"line(\u007F\u00A0\u00FF)"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// White space written as a reference is white space; a space written so stays in its word, as
// "&nbsp;" does.
INSTANTIATE_TEST_SUITE_P(
    WhitespaceReferences, ParseTreeTest,
    ::testing::Values(
        ParseCase{"carriage return, line feed and tab end the word",
                  L"one&#13;two&#x0D;&#10;three&#9;four&#13;", L"line(one two three four)"},
        ParseCase{"named ones too", L"one&Tab;two&NewLine;three", L"line(one two three)"},
        ParseCase{"a line of pre ends at a line feed so written", L"<pre>a&#13;&#10;b&#10;&#10;c</pre>",
                  L"line(<font face=\"Courier New\"> a) line(b) br line(c </font>)"},
        ParseCase{"a space so written joins", L"a&#32;b", L"line(\"a b\")"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// The older names HTML reads without their semicolon, the longest that the letters start with.
INSTANTIATE_TEST_SUITE_P(
    LegacyReferences, ParseTreeTest,
    ::testing::Values(
        ParseCase{"before a space", L"&copy 2026 AT&amp T &lt x &gt", L"line(\u00A9 2026 AT& T \"<\" x \">\")"},
        ParseCase{"before letters and digits", L"&copy2026 &ampx &lt&gt &eacutes &frac12x", L"line(\u00A92026 &x \"<>\" \u00E9s \u00BDx)"},
        ParseCase{"the longest that matches", L"&notit; &notin; &not;", L"line(\u00ACit; \u2209 \u00AC)"},
        ParseCase{"capitals where HTML has them", L"&AMP &COPY &QUOT &Amp &Copy", L"line(& \u00A9 \" &Amp &Copy)"},
        ParseCase{"nbsp without its semicolon joins too", L"a&nbspb", L"line(\"a b\")"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// In the expected dumps a link prints as an underline, so "<A href=q>l</a>" appears as "<u> l
// </u>". A stray closer of a block tag, such as "</p>", adds the same node its opener would. A br
// with no line open dumps as "br", and a second br in a row adds one.
INSTANTIATE_TEST_SUITE_P(
    Tags, ParseTreeTest,
    ::testing::Values(
        ParseCase{"names without case", L"<B>x</B> <I>y</i> <U>z</U> <A href=q>l</a>",
                  L"line(<b> x </b> <i> y </i> <u> z </u> <u> l </u>)"},
        ParseCase{"unknown tags are ignored", L"<span class=x>a</span><h7>b", L"line(a+ b)"},
        ParseCase{"a slash before the end switches on", L"<b/>x", L"line(<b> x)"},
        ParseCase{"bare value takes a line feed and the next attribute", L"<font size=3\ncolor=red>x",
                  L"line(<font size=3\\ncolor=red> x)"},
        ParseCase{"font relative size and face", L"<font face='Arial' size=+1>x</font>",
                  L"line(<font face=Arial size=4> x </font>)"},
        ParseCase{"bare value runs up to the end", L"<font face=Arial/>x", L"line(<font face=Arial/> x)"},
        ParseCase{"quoted value cut off by the end", L"x<font face=\"Arial", L"line(x <font face=Arial>)"},
        ParseCase{"tag cut off by the end", L"x<b", L"line(x <b>)"},
        ParseCase{"one br ends the line", L"one<br>two", L"line(one) line(two)"},
        ParseCase{"a second br is an empty line", L"one<br><br>two", L"line(one) br line(two)"},
        ParseCase{"closing br is a br", L"one</br>two<br/>", L"line(one) line(two)"},
        ParseCase{"br with no line open", L"<br>x", L"br line(x)"},
        ParseCase{"paragraphs give one blank line between them", L"<p>one</p><p>two</p>",
                  L"p line(one) p p- line(two) p"},
        ParseCase{"the line after a paragraph takes its alignment", L"<p align=center>one<br>two",
                  L"p@2 line@2(one) line(two)"},
        ParseCase{"pre keeps indentation and line feeds", L"<pre>  a b\n\nc</pre>d",
                  L"line(<font face=\"Courier New\"> \"  a\" b) br line(c+ </font> d)"},
        ParseCase{"line feeds break inside script in pre", L"<pre><script>\n</script>x",
                  L"line(<font face=\"Courier New\">) line(x)"},
        ParseCase{"stray closers switch off", L"</b></i></u></a></font>x",
                  L"line(</b> </i> </u> </u> </font> x)"},
        ParseCase{"stray block closers act as openers", L"a</p>b</hr>c</pagebreak>d",
                  L"line(a) p line(b) hr line(c) pagebreak line(d)"},
        ParseCase{"rule attributes do not open a line", L"<hr width=50% noshade><hr>", L"hr hr"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// List items dump with a leading U+2022 bullet. A p or div inside an item keeps its words on the
// bullet's line instead of opening a new line. Nested divs add no empty lines between their words.
INSTANTIATE_TEST_SUITE_P(
    LinesOfMailClients, ParseTreeTest,
    ::testing::Values(
        ParseCase{"a div is a line", L"<div>one two</div><div>three</div><div><br></div><div>four</div>",
                  L"line(one two) line(three) br line(four)"},
        ParseCase{"nested divs add no empty lines", L"<div><div><div>a</div></div></div>\n<div>b</div>",
                  L"line(a) line(b)"},
        ParseCase{"text around a block", L"a<div>b</div>c <blockquote>q</blockquote> d",
                  L"line(a) line(b) line(c) line(q) line(d)"},
        ParseCase{"headings, lists and the rest",
                  L"<h1>T</h1><H6>S</H6><ul><li>a</li><li>b</ul><ol><li>c<li></ol><dl><dt>t<dd>d</dl>"
                  L"<center>c</center><address>ad</address>y",
                  L"line(T) line(S) line(\u2022 a) line(\u2022 b) line(\u2022 c) line(\u2022) line(t) line(d) "
                  L"line(c) line(ad) line(y)"},
        ParseCase{"an item written in a paragraph or a div stays on its bullet's line",
                  L"<ul><li><p>a</p></li><li>\n<div>b</div></li><li></li><li><p></p></li></ul>c",
                  L"line(\u2022 a) p line(\u2022 b) line(\u2022) line(\u2022) p line(c)"},
        ParseCase{"the styles of a block stay as written", L"<div><b>a</div>b</b>", L"line(<b> a) line(b </b>)"},
        ParseCase{"a list item straight in a table gets a cell", L"<table><li>x</table>",
                  L"table(tr(td(line(\u2022 x))))"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// Each case pairs words that touch across a tag, dumped with '+' after the first, with words that
// have white space between them, dumped without it. A non-breaking space counts as part of its
// word, so "a&nbsp;<b>b" still joins. An image, a line end or the inside of a script decides the
// joins on its own terms.
INSTANTIATE_TEST_SUITE_P(
    WordsWithoutSpace, ParseTreeTest,
    ::testing::Values(
        ParseCase{"a word after a tag with no white space joins", L"see <a href=x>browser</a>. Next",
                  L"line(see <u> browser+ </u> . Next)"},
        ParseCase{"white space on either side of the tag keeps the space", L"a <b>b</b> c<i>\nd",
                  L"line(a <b> b </b> c <i> d)"},
        ParseCase{"a joined run of several", L"<b>Total</b>:<i>42</i>&euro;",
                  L"line(<b> Total+ </b> :+ <i> 42+ </i> \u20AC)"},
        ParseCase{"a non-breaking space is no white space", L"a&nbsp;<b>b</b>", L"line(\"a \"+ <b> b </b>)"},
        ParseCase{"an image parts words as before", L"a<img src=x>b", L"line(a img(x) b)"},
        ParseCase{"a line end parts them", L"a<br>b</p>c", L"line(a) line(b) p line(c)"},
        ParseCase{"white space inside a script parts nothing", L"a<script> x </script>b", L"line(a+ b)"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// A cell, row or text met with no table open creates the missing table, row and cell, and they
// take the attributes written on the tag that opened them. In the dumps an alignment appears after
// '@': align=right gives @3 and center gives @2, and a th shows @2 with none written. A table
// opened inside a table is wrapped in a row and cell of the outer one.
INSTANTIATE_TEST_SUITE_P(
    TablesAndImages, ParseTreeTest,
    ::testing::Values(
        ParseCase{"a cell with no table open gets one, and a row, with its attributes",
                  L"<td border=1 align=right>a", L"table[border=1](tr@3(td@3(line(a))))"},
        ParseCase{"cells never closed; the table closer closes line, cell and row",
                  L"<table><tr><td>a<td>b</table>c", L"table(tr(td(line(a)) td(line(b)))) line(c)"},
        ParseCase{"text straight in a table gets a row and cell", L"<table>a<tr><th>b", L"table(tr(td(line(a))) tr(th@2(line(b))))"},
        ParseCase{"a cell after a line outside any table gets a table and row", L"a<td>b<td>c",
                  L"line(a) table(tr(td(line(b)) td(line(c))))"},
        ParseCase{"a rule straight in a table goes into a cell", L"<table><hr><tr><td>x</table>",
                  L"table(tr(td(hr)) tr(td(line(x))))"},
        ParseCase{"a table closer with no table open closes everything", L"<b>a</table>b", L"line(<b> a) line(b)"},
        ParseCase{"a row closer with a line open changes nothing", L"<table><tr><td>a</tr>b<tr><td>c",
                  L"table(tr(td(line(a+ b))) tr(td(line(c))))"},
        ParseCase{"a cell closer ends a line outside any table", L"a</td>b", L"line(a) line(b)"},
        ParseCase{"a row opens a table that takes its attributes", L"<tr align=center border=2><td>a",
                  L"table[border=2](tr@2(td(line(a))))"},
        ParseCase{"a table in a table gets a row and cell", L"<table><table><td>a",
                  L"table(tr(td(table(tr(td(line(a)))))))"},
        ParseCase{"paragraphs and breaks straight in a row go into a cell", L"<table><tr><p>a<br><br>",
                  L"table(tr(td(p line(a) br)))"},
        ParseCase{"an image opens a line; its closer adds nothing", L"<img src=\"cid:x\"></img>a",
                  L"line(img(cid:x) a)"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// Walks the tree depth first and appends each cell before its descendants. So a cell holding a
// nested table comes before the cells of that table, which the expected order in the background
// test relies on.
void CollectCells(HTMLNode& node, std::vector<HTMLTableCell*>& cells) {
    if (auto* cell = dynamic_cast<HTMLTableCell*>(&node)) cells.push_back(cell);
    if (auto* container = dynamic_cast<IHTMLContainer*>(&node)) {
        for (unsigned i = 0; i < container->GetChildCount(); ++i) CollectCells(*container->GetChild(i), cells);
    }
}

// A cell paints its own bgcolor, else its row's, else its table's, whichever first reads as a
// colour; when none is written, that of the cell its table stands in, white outside any cell;
// nothing when those written do not read.
TEST(HTMLParser, CellsTakeTheBackgroundOfTheirRowOrTable) {
    HTMLParser parser;
    std::vector<HTMLTableCell*> cells;
    CollectCells(*parser.Parse(L"<table bgcolor=navy><tr bgcolor=\" #fff \"><td>a<td bgcolor=orange>b"
                               L"<td bgcolor=transparent>c</tr><tr><td>d<td bgcolor=bogus>e</table>"
                               L"<table><tr bgcolor=transparent><td>f</table><table><tr><td>g<td bgcolor=' '>h</table>"
                               L"<table bgcolor=navy><tr><td><table><tr><td>j<td bgcolor=red>k</table></table>"
                               L"<table><tr><td bgcolor=transparent><table><tr><td>l</table></table>"
                               L"<td bgcolor=#abc>i"),
                 cells);
    // COLORREF stores 0x00BBGGRR, so orange (255,165,0) is 0x00A5FF, navy is 0x800000 and #abc is
    // 0xCCBBAA. Traced by cell: a takes its row's " #fff " after trimming; c's "transparent" and
    // e's "bogus" do not read, so they fall back to the row and the table. f has only a row
    // written "transparent" and gets nothing, while g has nothing written and gets white. h's ' '
    // gives nothing. j sits in a table inside a navy cell and takes navy. l sits inside a cell
    // written "transparent" and takes its nothing. The last cell, opened with no table, reads
    // #abc.
    const std::optional<COLORREF> expected[] = {0xFFFFFF, 0x00A5FF, 0xFFFFFF, 0x800000, 0x800000, std::nullopt,
                                                0xFFFFFF, std::nullopt, 0x800000, 0x800000, 0x0000FF,
                                                std::nullopt, std::nullopt, 0xCCBBAA};
    ASSERT_EQ(cells.size(), std::size(expected));
    for (std::size_t i = 0; i < cells.size(); ++i) EXPECT_EQ(cells[i]->GetBackground(), expected[i]) << "cell " << i;
}

// name, closing, slash, then name=value; pairs in key order, and the rest of the text after the tag.
struct TagCase {
    // The input text starting at '<', and the expected result of ReadTag for it.
    std::wstring text;
    std::wstring read;
};

// ReadHTMLTag advances position to where it stopped reading, so the text after '|' shows how much
// the tag consumed. An input cut off inside the tag leaves nothing after the '|'.
std::wstring ReadTag(const std::wstring& text) {
    const wchar_t* position = text.data();
    const wchar_t* end = text.data() + text.size();
    const HTMLTag tag = ReadHTMLTag(position, end);
    // Attributes come out in key order, which is why the expected string for "w=&#128;" lists w
    // before x.
    std::wstring out = tag.name + (tag.closing ? L" closing" : L"") + (tag.trailingSlash ? L" slash" : L"");
    for (const auto& [name, value] : tag.attributes) out += L" " + name + L"=" + value + L";";
    out += L" |" + std::wstring(position, end);
    return out;
}

TEST(HTMLTagReader, NamesAttributesAndWhereItStops) {
    // As the cases show, attribute names are lowercased but the tag name keeps its case, and a
    // repeated name keeps its last value ("HREF=X Href='y'" gives href=y). A name cut off by the
    // end is dropped ("<a x"), while "<a x=" keeps x with an empty value. A '=' with no name
    // before it makes an attribute named "" with that value. An unquoted value runs up to white
    // space or the end, including a slash and the letters after a line feed.
    const TagCase cases[] = {
        {L"<td nowrap width=5>x", L"td nowrap=; width=5; |>x"},
        {L"< / B >x", L"B closing |>x"},
        {L"<br/>", L"br slash |>"},
        {L"<font face=\"Arial\"/>", L"font /=; face=Arial; |>"},
        {L"<font face=Arial/>", L"font face=Arial/; |>"},
        {L"<A HREF=X Href='y' TITLE='it\"s'>", L"A href=y; title=it\"s; |>"},
        {L"<a = v x =\t\"w\" >", L"a =v; x=w; |>"},
        {L"<a x=\"cut", L"a x=cut; |"},
        {L"<a x=", L"a x=; |"},
        {L"<a x", L"a |"},
        {L"<a x y>", L"a x=; y=; |>"},
        {L"<a x=1\ty=2 z>", L"a x=1\ty=2; z=; |>"},
        {L"<b", L"b |"},
        // References in values are decoded; a name without its semicolon that runs on into a letter,
        // a digit or "=" stays as written.
        {L"<img src=\"http://x/a?b=1&amp;c=2\">", L"img src=http://x/a?b=1&c=2; |>"},
        {L"<a href='?a=1&copy=2&lt;3&not4&amp'>", L"a href=?a=1&copy=2<3&not4&; |>"},
        {L"<a x=&copy2 y=&copy; z=\"&notit; &not it\" w=&#128;&#x41>", L"a w=\u20ACA; x=&copy2; y=\u00A9; z=&notit; \u00AC it; |>"},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadTag(c.text), c.read) << ToNarrow(c.text, CP_UTF8);
}

// Input made to exhaust the parser: each is linear and none recurses.
TEST(HTMLParserHostile, LongRunsStayOneWordEach) {
    // A million ampersands must come out as one line holding one text item equal to the input:
    // none of them starts a reference or splits the word.
    const std::wstring ampersands(1'000'000, L'&');
    HTMLParser parser;
    auto* root = parser.Parse(ampersands);
    ASSERT_EQ(root->GetChildCount(), 1u);
    auto* line = dynamic_cast<HTMLInlineContainer*>(root->GetChild(0).get());
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->GetItems().size(), 1u);
    EXPECT_EQ(dynamic_cast<HTMLText&>(*line->GetItems()[0]).GetText(), ampersands);

    // A 2^20-character word inside one font: the dump's length is the word plus the fixed frame,
    // where the two spaces are the separators around the word. So the word is kept whole and in a
    // single item.
    const std::wstring word = L"<font size=7>" + std::wstring(1 << 20, L'w') + L"</font>";
    HTMLParser wordParser;
    EXPECT_EQ(tvtest::DumpTree(*wordParser.Parse(word)).size(), (1u << 20) + std::wcslen(L"line(<font size=7>  </font>)"));
}

// 20,000 font-and-bold pairs give 40,000 switch items plus the word, 40,001 items in all, side by
// side in one line rather than nested.
TEST(HTMLParserHostile, DeepFontsMakeOneFlatLine) {
    std::wstring html;
    for (int i = 0; i < 20'000; ++i) html += L"<font size=+1><b>";
    html += L"deep";
    HTMLParser parser;
    auto* root = parser.Parse(html);
    ASSERT_EQ(root->GetChildCount(), 1u);
    EXPECT_EQ(dynamic_cast<HTMLInlineContainer&>(*root->GetChild(0)).GetItems().size(), 40'001u);
}

// Past the deepest table that may stand open, table tags are ignored and their text goes into the
// innermost cell, so neither the tree nor its layout nests deeper than that.
TEST(HTMLParserHostile, TablesNestNoDeeperThanTheLimit) {
    // Opens 1,000 tables, rows and cells with none closed, then follows the only child of each
    // container down to the leaf. The ASSERT stops the walk if any container on the way has more
    // or fewer than one child.
    std::wstring html;
    for (int i = 0; i < 1'000; ++i) html += L"<table><tr><td>";
    html += L"deep";
    HTMLParser parser;
    HTMLNode* node = parser.Parse(html);
    int tables = 0;
    while (auto* container = dynamic_cast<IHTMLContainer*>(node)) {
        if (dynamic_cast<HTMLTable*>(node)) ++tables;
        ASSERT_EQ(container->GetChildCount(), 1u);
        node = container->GetChild(0).get();
    }
    // Only the limit's worth of tables is built, and "deep" lands in the innermost cell as an
    // ordinary line.
    EXPECT_EQ(tables, HTMLParser::kMostOpenTables);
    EXPECT_EQ(tvtest::DumpNode(*node), L"line(deep)");
}

}  // namespace
