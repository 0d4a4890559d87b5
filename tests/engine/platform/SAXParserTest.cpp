/*
 * Checks which events SAXParser sends to its delegate, in what order, and what it does with input
 * it cannot accept. EventRecorder turns each callback into one string, so the whole course of a
 * parse can be compared with a plain list. The parse() helper uses a new parser and recorder for
 * each call; the tests that look at the error text or at repeated use build their own. As each
 * textHandler call makes an entry of its own, the lists also show whether a text arrived in one
 * piece.
 */
#include "engine/platform/SAXParser.h"

#include "engine/base/Log.h"
#include "engine/platform/SAXDelegate.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Writes every event as one line: "<name a=v", "text", ">name".
class EventRecorder : public engine::SAXDelegate {
public:
    // Attributes are added in the order in which the parser passes them, so <gift id="1"
    // kind="game"> becomes "<gift id=1 kind=game".
    void startElement(const std::string& name, const engine::SAXAttributes& attributes) override
    {
        std::string line = "<" + name;
        for (const auto& [key, value] : attributes) {
            line += " " + key + "=" + value;
        }
        events.push_back(line);
    }
    void endElement(const std::string& name) override { events.push_back(">" + name); }
    void textHandler(const char* text, int length) override
    {
        // The text is taken by its length, as the callback passes a pointer and a length and does
        // not promise a closing zero.
        events.push_back(std::string(text, static_cast<size_t>(length)));
    }

    std::vector<std::string> events;
};

// Returns the events even when parsing fails, so a test can see what was delivered before the
// fault. The outcome goes to ok, which may be null if the caller does not need it.
std::vector<std::string> parse(const std::string& xml, bool* ok = nullptr)
{
    engine::LogCapture quiet;
    EventRecorder recorder;
    engine::SAXParser parser;
    parser.setDelegate(&recorder);
    const bool result = parser.parse(xml);
    if (ok) {
        *ok = result;
    }
    return recorder.events;
}

using Events = std::vector<std::string>;

TEST(SAXParserTest, PrettyPrintedXmlGivesEachTextOnceAndNoWhiteSpaceRuns)
{
    // The line breaks and indents between tags, and the blanks inside <empty>, must give no event.
    // White space within a real text is kept as it stands, such as the two blanks and the line
    // break in the title.
    const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<apps>\n"
                            "    <gift id=\"1\" kind=\"game\">\n"
                            "        <title>Piano  Tiles\n"
                            "second line</title>\n"
                            "\t\t<appid>42</appid>\n"
                            "        <empty>   </empty>\n"
                            "    </gift>\n"
                            "</apps>\n";
    bool ok = false;
    const Events events = parse(xml, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(events, (Events{"<apps", "<gift id=1 kind=game", "<title", "Piano  Tiles\nsecond line",
                              ">title", "<appid", "42", ">appid", "<empty", ">empty", ">gift", ">apps"}));
}

TEST(SAXParserTest, EntitiesAndCharacterReferencesStayInsideOneText)
{
    // A parser may come upon such text in pieces, broken at each entity or CDATA border. One entry
    // per element shows that the pieces were joined first. The two numeric references, one
    // hexadecimal and one decimal, give the two Chinese characters.
    const Events events = parse("<r><t>Tom &amp; Jerry &lt;3 &#x4E2D;&#25991; &quot;ok&quot;</t>"
                                "<u><![CDATA[a < b]]> and c</u></r>");
    EXPECT_EQ(events,
              (Events{"<r", "<t", "Tom & Jerry <3 中文 \"ok\"", ">t", "<u", "a < b and c", ">u", ">r"}));
}

TEST(SAXParserTest, TextLongerThanOneParseBufferArrivesWhole)
{
    std::string text;
    std::string expected;
    // Each round adds 27 bytes of XML but only 23 of parsed text, as &amp; shrinks to one
    // character. The loop passes 307200 bytes after 11378 rounds, which leaves 261694 bytes to be
    // delivered.
    while (text.size() < 300 * 1024) {
        text += "0123456789 line &amp; more\n";
        expected += "0123456789 line & more\n";
    }
    const Events events = parse("<root><best>" + text + "</best></root>");
    // Stops the test here if the text was split or lost, because events[2] is read next. The five
    // are two starts, the text and two ends.
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[2].size(), expected.size());
    // Compared inside EXPECT_TRUE so that a mismatch does not print both long texts.
    EXPECT_TRUE(events[2] == expected);
}

TEST(SAXParserTest, MalformedInputFailsAndReportsNothingAfterTheFault)
{
    struct Case {
        const char* what;
        std::string xml;
        Events before; // events delivered before the fault
    };
    // Text is held back until a valid tag follows it. That is why the "1" is missing for the
    // mismatched tag, where the fault is that very tag, but present for the unclosed root, where
    // </b> came first. Events sent before the fault are not taken back.
    const Case cases[] = {
        {"empty", "", {}},
        {"not xml", "online=5", {}},
        {"mismatched tag", "<a><b>1</a></b>", {"<a", "<b"}},
        {"unclosed root", "<a><b>1</b>", {"<a", "<b", "1", ">b"}},
        {"undefined entity", "<a>x &nbsp; y</a>", {"<a"}},
        {"two roots", "<a/><b/>", {"<a", ">a"}},
        {"text after a fault", "<a><b>ok</b><c x=1>lost</c></a>", {"<a", "<b", "ok", ">b"}},
    };
    for (const Case& c : cases) {
        // Starts as true, so the check below passes only if the parse really reported a failure.
        bool ok = true;
        EXPECT_EQ(parse(c.xml, &ok), c.before) << c.what;
        EXPECT_FALSE(ok) << c.what;
    }
}

TEST(SAXParserTest, EntityDeclarationsAreRefusedButADoctypeIsAccepted)
{
    // Each entity is made of many copies of the one before, so expanding the last would multiply
    // the text at every level.
    const std::string laughs = "<?xml version=\"1.0\"?>\n"
                               "<!DOCTYPE lolz [\n"
                               " <!ENTITY lol \"lol\">\n"
                               " <!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n"
                               " <!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">\n"
                               "]>\n"
                               "<lolz>&lol3;</lolz>";
    // Here the entity stands for a local file, whose content would end up in the text of <r>.
    const std::string external = "<?xml version=\"1.0\"?>\n"
                                 "<!DOCTYPE r [<!ENTITY secret SYSTEM \"file:///etc/passwd\">]>\n"
                                 "<r>&secret;</r>";
    engine::LogCapture log;
    engine::SAXParser parser;
    EventRecorder recorder;
    parser.setDelegate(&recorder);
    EXPECT_FALSE(parser.parse(laughs));
    EXPECT_FALSE(parser.parse(external));
    // Both documents went to the same recorder, so this covers the two of them: the refusal comes
    // before the root element is reported.
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_NE(parser.lastError().find("entity"), std::string::npos) << parser.lastError();
    EXPECT_TRUE(log.contains("SAXParser")) << log.text();

    // Property lists name an external DTD; they still parse.
    bool ok = false;
    // This DOCTYPE only names a DTD and declares no entity. It must neither stop the parse nor
    // show up as an event.
    const Events plist = parse("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                               "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                               "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                               "<plist version=\"1.0\"><dict><key>frames</key></dict></plist>",
                               &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(plist, (Events{"<plist version=1.0", "<dict", "<key", "frames", ">key", ">dict", ">plist"}));
}

TEST(SAXParserTest, ParserCanBeUsedAgainAfterAFailure)
{
    engine::LogCapture quiet;
    EventRecorder recorder;
    engine::SAXParser parser;
    parser.setDelegate(&recorder);
    EXPECT_FALSE(parser.parse("<a>"));
    // The failed parse had already reported the start of <a>, which would otherwise stand before
    // the events of the second one.
    recorder.events.clear();
    EXPECT_TRUE(parser.parse("<online>12</online>"));
    // A successful parse must also clear the message that the failure left behind.
    EXPECT_TRUE(parser.lastError().empty());
    EXPECT_EQ(recorder.events, (Events{"<online", "12", ">online"}));
}

} // namespace
