// Colouring languages from language files: the spans of a VBScript line and of a dump line,
// a second registration of a name replacing the first (seen by a model already set to it),
// colours kept in the registry over the file's, a language written and read back, and lines of
// random bytes always covered by their spans.
#include <secedit.h>
#include <gtest/gtest.h>

#include <fstream>
#include <random>

namespace {

using Kind = SECEditTokenKind;

std::string languageFile(const char* name) { return std::string(KV_EDIT_LANGUAGES) + "/" + name; }

// GetTempPathA gives the folder with its closing backslash, so the name is simply appended.
std::string tempPath(const char* name)
{
    char folder[MAX_PATH];
    GetTempPathA(sizeof(folder), folder);
    return std::string(folder) + name;
}

// Registers a language from a file with the reader and writer of the INI form, released at once.
bool registerIni(const char* name, const std::string& file)
{
    SECEditLangConfigReader* reader = new SECEditLangConfigIniReader(file.c_str());
    SECEditLangConfigWriter* writer = new SECEditLangConfigIniWriter(file.c_str());
    BOOL registered = SECEditLangConfig::RegisterLanguage(name, reader, writer);
    // Gives up the references that new handed out, whether or not the registration succeeded;
    // nothing here touches the two objects afterwards.
    reader->Release();
    writer->Release();
    return registered;
}

// The text of each span with its kind.
std::vector<std::pair<std::string, Kind>> spans(const SECEdit& model, int line)
{
    std::vector<std::pair<std::string, Kind>> result;
    std::string text = static_cast<LPCSTR>(model.GetLine(line));
    // Cuts each span's text out of the line, so an expectation shows what was coloured and not
    // just offsets.
    for (const SECEditSpan& span : model.GetLineSpans(line))
        result.emplace_back(text.substr(static_cast<size_t>(span.start), static_cast<size_t>(span.length)), span.kind);
    return result;
}

TEST(SecEditLanguage, VBScriptLineSpans)
{
    ASSERT_TRUE(registerIni("VBScript", languageFile("VBScript.ini")));
    SECEdit model;
    EXPECT_TRUE(model.SetLanguage("vbscript"));  // names match in any case
    model.InsertText(0, 0, "If CInt(\"12\") > &H0A Then x = 3 ' check it\r\nrem all\r\nremark = \"a'b\"");
    using Spans = std::vector<std::pair<std::string, Kind>>;
    // Neighbouring plain characters form one span: "x" and the blanks on both sides come back as "
    // x ", while a blank between two coloured tokens is a span of its own. The quotes belong to
    // the string, and the "&H" prefix to the number.
    EXPECT_EQ(spans(model, 0), (Spans{{"If", Kind::Keyword},
                                      {" ", Kind::Text},
                                      {"CInt", Kind::Keyword2},
                                      {"(", Kind::Operator},
                                      {"\"12\"", Kind::String},
                                      {")", Kind::Operator},
                                      {" ", Kind::Text},
                                      {">", Kind::Operator},
                                      {" ", Kind::Text},
                                      {"&H0A", Kind::Number},
                                      {" ", Kind::Text},
                                      {"Then", Kind::Keyword},
                                      {" x ", Kind::Text},
                                      {"=", Kind::Operator},
                                      {" ", Kind::Text},
                                      {"3", Kind::Number},
                                      {" ", Kind::Text},
                                      {"' check it", Kind::Comment}}));
    EXPECT_EQ(spans(model, 1), (Spans{{"rem all", Kind::Comment}}));
    // "remark" is a word of its own, and a quote inside a string starts no comment.
    EXPECT_EQ(spans(model, 2), (Spans{{"remark ", Kind::Text}, {"=", Kind::Operator}, {" ", Kind::Text},
                                      {"\"a'b\"", Kind::String}}));
    auto language = model.GetLanguageConfig();
    ASSERT_TRUE(language);
    // These colours come from VBScript.ini; changing them there means changing them here.
    EXPECT_EQ(language->ColourOf(Kind::Keyword), RGB(0, 0, 255));
    EXPECT_EQ(language->ColourOf(Kind::Operator), RGB(96, 96, 96));
}

TEST(SecEditLanguage, DumpLineSpans)
{
    ASSERT_TRUE(registerIni("Dump", languageFile("Dump.ini")));
    SECEdit model;
    model.SetLanguage("Dump");
    // Read-only does not stop the model's own InsertText, as the next line relies on. It is typing
    // through the controller that is refused.
    model.SetReadOnly();
    model.InsertText(0, 0, "03>0000: 00 01 0F \r\n03<0010: 10 \r\n");
    using Spans = std::vector<std::pair<std::string, Kind>>;
    // Hex digits without any prefix are numbers in this language, so "0F" is one number, where
    // VBScript wants "&H0A".
    EXPECT_EQ(spans(model, 0), (Spans{{"03", Kind::Number}, {">", Kind::Operator}, {"0000", Kind::Number},
                                      {":", Kind::Operator}, {" ", Kind::Text}, {"00", Kind::Number},
                                      {" ", Kind::Text}, {"01", Kind::Number}, {" ", Kind::Text},
                                      {"0F", Kind::Number}, {" ", Kind::Text}}));
    // Span 0 is "03", so index 1 is the direction mark.
    EXPECT_EQ(spans(model, 1)[1], (std::pair<std::string, Kind>{"<", Kind::Operator}));
    EXPECT_TRUE(spans(model, 2).empty());  // the empty last line
    EXPECT_EQ(model.GetLanguageConfig()->ColourOf(Kind::Operator), RGB(200, 0, 0));
}

TEST(SecEditLanguage, ASecondRegistrationReplacesTheFirst)
{
    std::string file = tempPath("kv_secedit_lang.ini");
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before registerIni reads it. Binary mode keeps "\r\n" from becoming "\r\r\n".
    std::ofstream(file, std::ios::binary) << "[Language]\r\n[Keywords]\r\nWords=Alpha\r\n";
    ASSERT_TRUE(registerIni("Replaced", file));
    SECEdit model;
    model.SetLanguage("Replaced");
    model.InsertText(0, 0, "Alpha Beta");
    EXPECT_EQ(model.GetLineSpans(0).front(), (SECEditSpan{0, 5, Kind::Keyword}));
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "[Language]\r\n[Keywords]\r\nWords=Beta\r\n";
    // The name differs in case alone and still replaces the first registration.
    ASSERT_TRUE(registerIni("REPLACED", file));
    // SetLanguage is not called again: the model has to pick up the new words by itself. "Alpha "
    // is now six plain characters, and "Beta" is the keyword at 6.
    EXPECT_EQ(model.GetLineSpans(0), (std::vector<SECEditSpan>{{0, 6, Kind::Text}, {6, 4, Kind::Keyword}}));

    EXPECT_FALSE(registerIni("Missing", tempPath("kv_no_such_language.ini")));
    // A failed SetLanguage also takes away the language the model had, so the ten characters of
    // "Alpha Beta" become one plain span.
    EXPECT_FALSE(model.SetLanguage("Missing"));
    EXPECT_EQ(model.GetLineSpans(0), (std::vector<SECEditSpan>{{0, 10, Kind::Text}}));  // plain
}

TEST(SecEditLanguage, RegistryColoursOverTheFilesAndAWrittenFileReadsBack)
{
    const std::string file = languageFile("VBScript.ini");
    SECEditLanguage fromFile;
    ASSERT_TRUE(SECEditLangConfigIniReader(file.c_str()).Read(fromFile));
    SECEditLanguage changed = fromFile;
    // A colour the file does not give, since its keywords are RGB(0, 0, 255). Reading it back
    // proves that it came from the registry.
    changed.colours[SECEditLanguage::ColourKeyword] = RGB(1, 2, 3);
    // Has to happen before the registration below, which is meant to find this colour in the
    // registry.
    ASSERT_TRUE(SECEditLangConfigRegWriter("KvTestScript").Write(changed));
    SECEditLangConfigReader* reader = SECEditLangConfig::GetIniRegReader(file.c_str(), "KvTestScript");
    SECEditLangConfigWriter* writer = new SECEditLangConfigRegWriter("KvTestScript");
    ASSERT_TRUE(SECEditLangConfig::RegisterLanguage("KvTestScript", reader, writer));
    reader->Release();
    writer->Release();
    auto registered = SECEditLangConfig::FindLanguage("KvTestScript");
    EXPECT_EQ(registered->colours[SECEditLanguage::ColourKeyword], RGB(1, 2, 3));
    // The words still come from the file; the registry has its say over the colours.
    EXPECT_EQ(registered->keywords, fromFile.keywords);
    // The key would outlive the test process, so it is removed once its colours have been checked.
    RegDeleteKeyA(HKEY_CURRENT_USER, SECEditLangConfigRegWriter::KeyPath("KvTestScript"));

    std::string copy = tempPath("kv_secedit_written.ini");
    // Writes the changed language, not the one from the file, so the altered keyword colour has to
    // survive the trip as well.
    ASSERT_TRUE(SECEditLangConfigIniWriter(copy.c_str()).Write(changed));
    SECEditLanguage reread;
    ASSERT_TRUE(SECEditLangConfigIniReader(copy.c_str()).Read(reread));
    EXPECT_EQ(reread.keywords, changed.keywords);
    EXPECT_EQ(reread.keywords2, changed.keywords2);
    EXPECT_EQ(reread.lineComments, changed.lineComments);
    EXPECT_EQ(reread.stringDelimiters, changed.stringDelimiters);
    EXPECT_EQ(reread.operators, changed.operators);
    EXPECT_EQ(reread.caseSensitive, changed.caseSensitive);
    // The colour's name in the message tells which entry was lost.
    for (int i = 0; i < SECEditLanguage::ColourCount; ++i)
        EXPECT_EQ(reread.colours[i], changed.colours[i]) << SECEditLanguage::colourNames[i];
}

// Mutated language files read into a language (or fail) and colour a line without fault.
TEST(SecEditLanguage, MutatedLanguageFilesReadCleanly)
{
    std::ifstream original(languageFile("VBScript.ini"), std::ios::binary);
    std::string seed((std::istreambuf_iterator<char>(original)), std::istreambuf_iterator<char>());
    // Without the original's bytes the rounds would mutate an empty text and prove little.
    ASSERT_FALSE(seed.empty());
    std::string path = tempPath("kv_secedit_mutated.ini");
    // A fixed seed gives the same files on each run, so the round number printed on failure is
    // enough to repeat a case.
    std::mt19937 random(5);
    const char line[] = "If CInt(\"1\") > &H0A Then ' x";
    for (int round = 0; round < 200; ++round)
    {
        std::string bytes = seed;
        // One to eight changes a round.
        for (int e = 1 + static_cast<int>(random() % 8); e > 0; --e)
        {
            // The position may be one past the last byte. Inserting there appends, but overwriting
            // there would write outside the string, hence the check in the next condition.
            size_t at = random() % (bytes.size() + 1);
            // The literal holds ten characters that matter to the INI form, and index 10 is its
            // closing zero, so a zero byte can be written too.
            if (random() % 2 && at < bytes.size())
                bytes[at] = "=[],|\r\n9x-"[random() % 11];
            else
                bytes.insert(at, 1, static_cast<char>(random() % 256));
        }
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        SECEditLanguage language;
        // A refused file is a fair result; the round then ends without a check.
        if (SECEditLangConfigIniReader(path.c_str()).Read(language))
        {
            int covered = 0;
            for (const SECEditSpan& span : language.Colourize(line, static_cast<int>(strlen(line))))
                covered += span.length;
            ASSERT_EQ(covered, static_cast<int>(strlen(line))) << round;
        }
    }
}

TEST(SecEditLanguage, RandomLinesAreCoveredByTheirSpans)
{
    SECEditLanguage language;
    ASSERT_TRUE(SECEditLangConfigIniReader(languageFile("VBScript.ini").c_str()).Read(language));
    // Set by hand so that the backslashes among the random characters act as escapes.
    language.escapeChar = '\\';
    std::mt19937 random(7);
    for (int round = 0; round < 5000; ++round)
    {
        // Lengths run from 0 to 59. An empty line must give no spans at all, or the length check
        // below fails.
        std::string line(random() % 60, ' ');
        // About three characters in four come from the literal, whose 15 characters and closing
        // zero make 16, so that quotes, comments and numbers turn up often; the rest are any byte.
        // Zero bytes occur, which is why Colourize is given the length.
        for (char& c : line)
            c = static_cast<char>(random() % 4 ? "\"'&Hh0aZ_ \\<rem"[random() % 16] : random() % 256);
        std::vector<SECEditSpan> spans = language.Colourize(line.data(), static_cast<int>(line.size()));
        int covered = 0;
        for (const SECEditSpan& span : spans)
        {
            // Each span starts where the one before it ended, which rules out gaps, overlaps and
            // wrong order in one check.
            ASSERT_EQ(span.start, covered) << line;
            // A span of length 0 would keep the sum right, so it needs a check of its own.
            ASSERT_GT(span.length, 0) << line;
            covered += span.length;
        }
        ASSERT_EQ(covered, static_cast<int>(line.size())) << line;
    }
}

} // namespace
