/*
 * Exercises the configuration XML layer: a writer stream that emits nested elements with escaping,
 * an event reader that passes start and end tags to the handler on top of a stack, and file
 * helpers that write UTF-8 and still read older Latin-1 files. The test model has the shape of the
 * configuration. Root takes leaf fields and pushes Items on <items>, Items pushes a new Item for
 * each <item>, and each child handler pops itself on its own end tag. ToXml and FromXml drive the
 * two directions, Sample supplies awkward values, and ExpectSame compares the results field by
 * field.
 */
#include "base/Exception.h"
#include "common/IEventHandler.h"
#include "common/XMLFile.h"
#include "common/XMLReader.h"
#include "common/XMLStream.h"
#include "base/Strings.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <vector>

namespace {

// A small persistent model shaped like the configuration: a root with leaf fields and a
// container of children that read their own fields and pop themselves.
struct Item : IEventHandler {
    std::wstring label;
    int weight = 0;

    void StartElement(const std::wstring&, XMLReader&) override {}
    // Fields are taken at the end tag, where Value gives the element's text. Popping on </item>
    // hands the following siblings back to Items.
    void EndElement(const std::wstring& name, XMLReader& reader) override {
        if (name == L"label") label = reader.Value();
        else if (name == L"weight") weight = reader.IntValue();
        else if (name == L"item") reader.Pop();
    }
    void Write(XMLStream& stream) const override {
        stream.OpenElement(L"item");
        stream.WriteElement(L"label", label);
        stream.WriteNumberElement(L"weight", weight);
        stream.CloseElement();
    }
};

struct Items : IEventHandler {
    std::vector<std::unique_ptr<Item>> items;

    // Other elements are ignored. Each <item> appends an Item and pushes it so that its fields
    // reach it. The reader gets a raw pointer, and unique_ptr keeps that address stable as the
    // vector grows.
    void StartElement(const std::wstring& name, XMLReader& reader) override {
        if (name != L"item") return;
        items.push_back(std::make_unique<Item>());
        reader.Push(items.back().get());
    }
    // Popping on </items> returns control to Root.
    void EndElement(const std::wstring& name, XMLReader& reader) override {
        if (name == L"items") reader.Pop();
    }
    void Write(XMLStream& stream) const override {
        stream.OpenElement(L"items");
        for (const auto& item : items) item->Write(stream);
        stream.CloseElement();
    }
};

// Root never pops because it is the bottom of the stack that FromXml pushes.
struct Root : IEventHandler {
    std::wstring name;
    bool enabled = false;
    Items items;

    void StartElement(const std::wstring& element, XMLReader& reader) override {
        // Pushes its own member, so the Items handler lives exactly as long as the root.
        if (element == L"items") reader.Push(&items);
    }
    void EndElement(const std::wstring& element, XMLReader& reader) override {
        if (element == L"name") name = reader.Value();
        else if (element == L"enabled") enabled = reader.FlagValue();
    }
    void Write(XMLStream& stream) const override {
        stream.OpenElement(L"root");
        stream.WriteElement(L"name", name);
        stream.WriteFlagElement(L"enabled", enabled);
        items.Write(stream);
        stream.CloseElement();
    }
};

std::wstring ToXml(const IEventHandler& object) {
    std::wostringstream out;
    XMLStream stream(out);
    object.Write(stream);
    return out.str();
}

Root FromXml(const std::wstring& text) {
    Root root;
    std::wistringstream in(text);
    XMLReader reader;
    reader.Push(&root);
    // Handlers fill root as events arrive, so a document that stops early still leaves the fields
    // it completed.
    reader.ParseXml(in);
    return root;
}

Root Sample() {
    Root root;
    // The name contains every one of the five characters that the writer escapes.
    root.name = L"<\"Tom & Jerry's\">";
    root.enabled = true;
    for (const auto& [label, weight] : std::vector<std::pair<std::wstring, int>>{
             {L" spaced \r\n", -42}, {L"", 0}, {L"caf\u00e9 \u20ac \U0001F600", 2147483647}}) {
        root.items.items.push_back(std::make_unique<Item>());
        root.items.items.back()->label = label;
        root.items.items.back()->weight = weight;
    }
    return root;
}

void ExpectSame(const Root& a, const Root& b) {
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.enabled, b.enabled);
    // ASSERT stops the test before the loop could index past the shorter list.
    ASSERT_EQ(a.items.items.size(), b.items.items.size());
    for (std::size_t i = 0; i < a.items.items.size(); ++i) {
        EXPECT_EQ(a.items.items[i]->label, b.items.items[i]->label) << i;
        EXPECT_EQ(a.items.items[i]->weight, b.items.items[i]->weight) << i;
    }
}

// Read in binary so the test sees exactly the stored bytes and can check their encoding.
std::string XmlFileBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(XML, NestedHandlersRoundTripWithEscapes) {
    const Root original = Sample();
    const std::wstring xml = ToXml(original);
    // The expected text has no whitespace between elements, entities for the five special
    // characters, CR and LF written raw, and flags spelled true or false.
    EXPECT_EQ(xml,
              L"<root><name>&lt;&quot;Tom &amp; Jerry&apos;s&quot;&gt;</name><enabled>true</enabled><items>"
              L"<item><label> spaced \r\n</label><weight>-42</weight></item>"
              L"<item><label></label><weight>0</weight></item>"
              L"<item><label>caf\u00e9 \u20ac \U0001F600</label><weight>2147483647</weight></item>"
              L"</items></root>");
    ExpectSame(FromXml(xml), original);
}

TEST(XML, ReaderIgnoresUnknownElementsAndTakesFieldsInAnyOrder) {
    const Root root = FromXml(
        L"<?xml version=\"1.0\"?><root><items><item><weight>7</weight><colour>red</colour>"
        L"<label>x</label></item></items><future><name>inner</name></future><name>outer</name></root>");
    // <future> is unknown, so its <name> reaches the root too; the later one wins.
    EXPECT_EQ(root.name, L"outer");
    ASSERT_EQ(root.items.items.size(), 1u);
    EXPECT_EQ(root.items.items[0]->label, L"x");
    EXPECT_EQ(root.items.items[0]->weight, 7);
}

TEST(XML, FileThatEndsEarlyKeepsWhatWasRead) {
    const Root root = FromXml(L"<root><name>kept</name><items><item><label>half</label><weight>3");
    EXPECT_EQ(root.name, L"kept");
    ASSERT_EQ(root.items.items.size(), 1u);
    EXPECT_EQ(root.items.items[0]->label, L"half");
    // The label's end tag arrived so the label is kept, but weight keeps its default of 0 because
    // </weight> never came.
    EXPECT_EQ(root.items.items[0]->weight, 0);
}

TEST(XML, EmptyElementAfterStrayTextReadsEmpty) {
    // Text that comes before <name> must not carry into the name's value.
    const Root root = FromXml(L"<root>stray<name></name></root>");
    EXPECT_EQ(root.name, L"");
}

TEST(XML, UnknownEntityFailsTheLoad) {
    // A numeric reference, an unknown named entity, a name with no terminator and an empty name
    // all fail the same way, with this message and code.
    for (const std::wstring text : {L"&#65;", L"a &nbsp; b", L"&unterminated", L"&;"}) {
        try {
            FromXml(L"<root><name>" + text + L"</name></root>");
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.GetMessage(), L"Error unknown entity reading config file");
            EXPECT_EQ(e.GetCode(), 0x20000000u);
        }
    }
    // An entity without its semicolon at the very end still counts.
    EXPECT_EQ(UnescapeXml(L"a&amp;b&lt"), L"a&b<");
}

TEST(XML, NumbersAndFlags) {
    // IntValue skips leading blanks, ignores trailing junk, accepts a sign, gives 0 when there are
    // no digits, and clamps out-of-range values: "99999999999" gives INT_MAX.
    const std::vector<std::pair<std::wstring, int>> numbers = {
        {L"12", 12},   {L"  -7x", -7}, {L"+5", 5}, {L"", 0}, {L"abc", 0}, {L"-", 0},
        {L"99999999999", INT_MAX}, {L"-99999999999", INT_MIN}, {L"-2147483648", INT_MIN},
    };
    for (const auto& [text, expected] : numbers) {
        const Root root = FromXml(L"<root><items><item><weight>" + text + L"</weight></item></items></root>");
        EXPECT_EQ(root.items.items.at(0)->weight, expected) << "\"" << ToNarrow(text) << "\"";
    }
    // FlagValue is true only for the exact lowercase text "true", so other capitalisation, a
    // leading space and "1" all read false.
    for (const auto& [text, expected] : std::vector<std::pair<std::wstring, bool>>{
             {L"true", true}, {L"True", false}, {L"", false}, {L" true", false}, {L"1", false}}) {
        EXPECT_EQ(FromXml(L"<root><enabled>" + text + L"</enabled></root>").enabled, expected);
    }
}

TEST(XML, UnbalancedWriteThrows) {
    std::wostringstream out;
    XMLStream stream(out);
    stream.OpenElement(L"a");
    stream.CloseElement();
    try {
        // A second close finds no open element, so it throws and writes nothing.
        stream.CloseElement();
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.GetMessage().rfind(L"Error: Stack empty, XMLStream failure, please contact support (", 0), 0u);
        EXPECT_NE(e.GetMessage().find(L" XMLStream)"), std::wstring::npos);
    }
}

TEST(XMLFile, WrittenAsUtf8AndReadBack) {
    tvtest::TempDir dir;
    const auto path = dir.Path() / "tvconfig.xml";
    const Root original = Sample();
    ASSERT_TRUE(WriteXmlFile(path, ToXml(original)));
    const std::string bytes = XmlFileBytes(path);
    EXPECT_EQ(bytes.rfind("<root><name>", 0), 0u);  // no byte-order mark, no declaration
    // The non-ASCII label must appear as its UTF-8 bytes.
    EXPECT_NE(bytes.find("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"), std::string::npos);
    const auto text = ReadXmlFile(path);
    ASSERT_TRUE(text);
    ExpectSame(FromXml(*text), original);
    // Rewriting replaces the file and leaves no temporary file behind.
    ASSERT_TRUE(WriteXmlFile(path, L"<root></root>"));
    EXPECT_EQ(XmlFileBytes(path), "<root></root>");
    // The folder holds a single entry, the file itself.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST(XMLFile, OlderLatin1FileIsRead) {
    tvtest::TempDir dir;
    const auto path = dir.Path() / "tvconfig.xml";
    {
        std::ofstream file(path, std::ios::binary);
        // These bytes above 0x7F are not valid UTF-8, so the file is read as Latin-1, each byte
        // becoming the code point of the same value.
        file << "<root><name>Andr\xe9 \xa3 M\xfcller</name></root>";
    }
    const auto text = ReadXmlFile(path);
    ASSERT_TRUE(text);
    EXPECT_EQ(FromXml(*text).name, L"Andr\u00e9 \u00a3 M\u00fcller");
}

TEST(XMLFile, MissingFileAndUnwritableFolder) {
    tvtest::TempDir dir;
    // A missing file gives an empty result, and a write into a folder that does not exist reports
    // failure instead of creating the folder.
    EXPECT_FALSE(ReadXmlFile(dir.Path() / "absent.xml"));
    EXPECT_FALSE(WriteXmlFile(dir.Path() / "no-such-folder" / "tvconfig.xml", L"<root></root>"));
}
