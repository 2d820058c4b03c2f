/*
 * Tests the wrapper's key=value settings parser and formatter by feeding text through an in-memory
 * stream. Parse copies the text into a CMemoryFileBuf, attaches it to a CFileStream for reading,
 * and runs ParseWrapperSettings into a fresh CWrapperSettings, so every case starts from the
 * defaults. Notes does the same but also collects the parser's notes about lines it reads other
 * than as written. The cases pin down key matching, number and color parsing, clamping, "/"
 * comments, the END line, byte-order marks and the text FormatWrapperSettings writes back.
 */
#include "wrapper/WrapperSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/FileBuf.h"
#include "engine/core/FileStream.h"

namespace {

// Returns the record a single parse leaves, so each call is independent of earlier ones.
CWrapperSettings Parse(const std::string& text) {
    CWrapperSettings settings;
    // Allocates at least one byte, so the empty text of DefaultsBeforeAnyLine still gets a real
    // buffer to copy into and hand over.
    auto* bytes = static_cast<uint8_t*>(std::malloc(std::max<size_t>(text.size(), 1)));
    std::memcpy(bytes, text.data(), text.size());
    CFileStream stream;
    // A failed attach is reported, but the parse still runs and the test then checks whatever
    // record comes back.
    EXPECT_TRUE(stream.Attach(std::make_unique<CMemoryFileBuf>(bytes, static_cast<uint32_t>(text.size())), kOpenRead));
    ParseWrapperSettings(settings, stream);
    return settings;
}

// With no lines at all, every field keeps its default, which later cases compare against, such as
// a channel id of -1 and a splash time of 3000.
TEST(WrapperSettingsTest, DefaultsBeforeAnyLine) {
    const CWrapperSettings settings = Parse("");
    EXPECT_EQ(settings.applicationId, -1);
    EXPECT_EQ(settings.channelId, -1);
    EXPECT_TRUE(settings.channelName.IsEmpty());
    EXPECT_EQ(settings.splashTime, 3000u);
    EXPECT_EQ(settings.borderStyle, kBorderNone);
    EXPECT_FALSE(settings.showProgressBar);
    EXPECT_EQ(settings.progressBarType, kProgressTotal);
    EXPECT_EQ(settings.progressBarHeight, 5);
    EXPECT_EQ(settings.backgroundColor, 0u);
    EXPECT_EQ(settings.foregroundColor, 0xFFFFFFu);
    EXPECT_EQ(settings.splashWidth, 480);
    EXPECT_EQ(settings.splashHeight, 360);
    EXPECT_TRUE(settings.running);
}

TEST(WrapperSettingsTest, ReadsTheExampleFile) {
    // The tab and the "/ NONE, THIN, THICK" comment after THIN are cut before the word is matched,
    // and the END line stops the parse, so CHANNEL_ID=9 never replaces 4.
    const CWrapperSettings settings = Parse(
        "APPLICATION_ID=2\r\n"
        "CHANNEL_ID=4\r\n"
        "CHANNEL_NAME=Partner name\r\n"
        "SPLASH_TIME=2000\r\n"
        "SPLASH_WINDOW_BORDER_STYLE=THIN\t\t/ NONE, THIN, THICK\r\n"
        "SHOW_PROGRESS_BAR=TRUE\r\n"
        "PROGRESS_BAR_TYPE=TOTAL\r\n"
        "PROGRESS_BAR_FOREGROUND_COLOR=255,255,255\r\n"
        "END\r\n"
        "CHANNEL_ID=9\r\n");
    EXPECT_EQ(settings.applicationId, 2);
    EXPECT_EQ(settings.channelId, 4);
    EXPECT_STREQ(settings.channelName.GetText(), "Partner name");
    EXPECT_EQ(settings.splashTime, 2000u);
    EXPECT_EQ(settings.borderStyle, kBorderThin);
    EXPECT_TRUE(settings.showProgressBar);
    EXPECT_EQ(settings.progressBarType, kProgressTotal);
    EXPECT_EQ(settings.foregroundColor, 0xFFFFFFu);
}

// One line of settings after the defaults, and what it leaves in the record.
struct LineCase {
    // The whole input, possibly several lines; the other three fields are the values expected
    // afterwards.
    const char* text;
    int32_t channelId;
    const char* channelName;
    uint32_t splashTime;
};

TEST(WrapperSettingsTest, LineRules) {
    // 4294967297 is 2^32 + 1, so it wraps to 1, while SPLASH_TIME is clamped into 0 to 60000
    // instead of wrapping, even for fourteen-digit values of either sign.
    const LineCase cases[] = {
        {"CHANNEL_ID=7", 7, "", 3000},
        {"channel_id=7", 7, "", 3000},
        {"CHANNEL_ID =7", -1, "", 3000},               // a blank keeps the key from matching
        {"CHANNEL_ID= 7", 7, "", 3000},                // numbers skip leading blanks
        {"CHANNEL_ID=-12abc", -12, "", 3000},          // digits up to the first other character
        {"CHANNEL_ID=abc", 0, "", 3000},               // no digits give 0
        {"CHANNEL_ID=4294967297", 1, "", 3000},        // modulo 2^32
        {"CHANNEL_NAME=A/B", -1, "A", 3000},           // "/" starts a comment even inside a value
        {"CHANNEL_NAME=A/B / note", -1, "A/B", 3000},  // cut at the last "/", then trailing blanks
        {"CHANNEL_NAME= spaced \t", -1, " spaced", 3000},
        {"CHANNEL_NAME=", -1, "", 3000},
        {"CHANNEL_ID", -1, "", 3000},   // no "=": skipped
        {"UNKNOWN=3", -1, "", 3000},    // any other key is ignored
        {"SPLASH_TIME=0", -1, "", 0},   // counts as elapsed at once
        {"SPLASH_TIME=-5", -1, "", 0},  // no longer a wait of weeks
        {"SPLASH_TIME=60000", -1, "", 60000},
        {"SPLASH_TIME=60001", -1, "", 60000},       // a minute at most
        {"SPLASH_TIME=4294967295", -1, "", 60000},  // no wrap to a short time either
        {"SPLASH_TIME=99999999999999", -1, "", 60000},
        {"SPLASH_TIME=-99999999999999", -1, "", 0},
        {"END / stop\r\nCHANNEL_ID=3", -1, "", 3000},  // END with a blank and a comment stops the parse
        {"end\nCHANNEL_ID=3", -1, "", 3000},
        {"ENDING\nCHANNEL_ID=3", 3, "", 3000},
        {"\r\n\r\n   \t\r\nCHANNEL_ID=3\n\rCHANNEL_ID=5", 5, "", 3000},  // blank lines; a later line wins
    };
    // SCOPED_TRACE tags any failure with the input text, since all cases share the three checks
    // below.
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.text);
        const CWrapperSettings settings = Parse(c.text);
        EXPECT_EQ(settings.channelId, c.channelId);
        EXPECT_STREQ(settings.channelName.GetText(), c.channelName);
        EXPECT_EQ(settings.splashTime, c.splashTime);
    }
}

// Words match case-insensitively but only whole; an unknown word, a longer word or a leading blank
// leaves the earlier value, as in TRUE then yes staying true.
TEST(WrapperSettingsTest, WordsMatchWholeIgnoringCase) {
    EXPECT_EQ(Parse("SPLASH_WINDOW_BORDER_STYLE=thick").borderStyle, kBorderThick);
    EXPECT_EQ(Parse("SPLASH_WINDOW_BORDER_STYLE=THIN\nSPLASH_WINDOW_BORDER_STYLE=none").borderStyle, kBorderNone);
    EXPECT_EQ(Parse("SPLASH_WINDOW_BORDER_STYLE=THICKER").borderStyle, kBorderNone);
    EXPECT_EQ(Parse("SPLASH_WINDOW_BORDER_STYLE= THICK").borderStyle, kBorderNone);
    EXPECT_TRUE(Parse("SHOW_PROGRESS_BAR=true").showProgressBar);
    EXPECT_FALSE(Parse("SHOW_PROGRESS_BAR=TRUE\nSHOW_PROGRESS_BAR=False").showProgressBar);
    EXPECT_TRUE(Parse("SHOW_PROGRESS_BAR=TRUE\nSHOW_PROGRESS_BAR=yes").showProgressBar);
    EXPECT_EQ(Parse("PROGRESS_BAR_TYPE=Extract").progressBarType, kProgressExtract);
    EXPECT_EQ(Parse("PROGRESS_BAR_TYPE=EXTRACT\nPROGRESS_BAR_TYPE=other").progressBarType, kProgressExtract);
}

TEST(WrapperSettingsTest, ColorsAndHeightsAreBounded) {
    struct ColorCase {
        const char* value;
        uint32_t color;
    };
    // Red lands in the low byte and blue in the high byte, so 1,2,3 gives 0x030201; each part is
    // clamped to 0..255 (300 becomes FF, -5 becomes 0); missing parts are 0; parsing stops at the
    // first part that does not follow a comma, so "1 ,2,3" keeps only red and "a,1,2" gives 0.
    const ColorCase colors[] = {
        {"1,2,3", 0x030201},
        {"255,128,0", 0x0080FF},
        {" 1, 2, 3", 0x030201},
        {"300,-5,7", 0x0700FF},
        {"7", 0x000007},
        {"7,8", 0x000807},
        {"", 0},
        {"a,1,2", 0},
        {"1 ,2,3", 0x000001},
        {"99999999999999999999,1,1", 0x0101FF},
    };
    for (const ColorCase& c : colors) {
        SCOPED_TRACE(c.value);
        // The same value must give the same color under both keys.
        EXPECT_EQ(Parse(std::string("PROGRESS_BAR_BACKGROUND_COLOR=") + c.value).backgroundColor, c.color);
        EXPECT_EQ(Parse(std::string("PROGRESS_BAR_FOREGROUND_COLOR=") + c.value).foregroundColor, c.color);
    }
    EXPECT_EQ(Parse("PROGRESS_BAR_HEIGHT=12").progressBarHeight, 12);
    // The height is clamped below at 0 and above at kMaxProgressBarHeight, which the note for
    // PROGRESS_BAR_HEIGHT=2000 gives as 1024.
    EXPECT_EQ(Parse("PROGRESS_BAR_HEIGHT=-3").progressBarHeight, 0);
    EXPECT_EQ(Parse("PROGRESS_BAR_HEIGHT=100000").progressBarHeight, kMaxProgressBarHeight);
}

// A 100000-character name must come through whole and must not swallow the next line, whose
// channel id still reads as 2.
TEST(WrapperSettingsTest, LinesOfAnyLength) {
    const std::string name(100000, 'n');
    EXPECT_STREQ(Parse("CHANNEL_NAME=" + name + "\nCHANNEL_ID=2").channelName.GetText(), name.c_str());
    EXPECT_EQ(Parse("CHANNEL_NAME=" + name + "\nCHANNEL_ID=2").channelId, 2);
}

TEST(WrapperSettingsTest, FormatsTheSettingsInTheFilesTerms) {
    CWrapperSettings settings = Parse(
        "CHANNEL_ID=4\nCHANNEL_NAME=Partner\nPROGRESS_BAR_BACKGROUND_COLOR=1,2,3\n"
        "SPLASH_WINDOW_BORDER_STYLE=THICK");
    // The formatter writes one "KEY=value\n" line per setting, including defaults never set, such
    // as SPLASH_TIME=3000, with colors as red,green,blue and the border as its word.
    const std::string text = FormatWrapperSettings(settings).GetText();
    EXPECT_NE(text.find("CHANNEL_ID=4\n"), std::string::npos) << text;
    EXPECT_NE(text.find("CHANNEL_NAME=Partner\n"), std::string::npos) << text;
    EXPECT_NE(text.find("PROGRESS_BAR_BACKGROUND_COLOR=1,2,3\n"), std::string::npos) << text;
    EXPECT_NE(text.find("SPLASH_WINDOW_BORDER_STYLE=THICK\n"), std::string::npos) << text;
    EXPECT_NE(text.find("SPLASH_TIME=3000\n"), std::string::npos) << text;
}

// Editors on Windows put a byte-order mark before the first key; the key still counts. Elsewhere the
// same bytes are part of the text.
TEST(WrapperSettingsTest, AByteOrderMarkAtTheStartIsSkipped) {
    const CWrapperSettings settings = Parse(
        "\xEF\xBB\xBF"
        "APPLICATION_ID=2\r\nCHANNEL_NAME=\xEF\xBB\xBFname\r\n");
    EXPECT_EQ(settings.applicationId, 2);
    EXPECT_STREQ(settings.channelName.GetText(), "\xEF\xBB\xBFname");
    // After a newline the same three bytes stay in the key, so APPLICATION_ID no longer matches
    // and the default -1 remains.
    EXPECT_EQ(Parse("\n\xEF\xBB\xBF"
                    "APPLICATION_ID=2")
                  .applicationId,
              -1);  // only at the very start
}

// Writes the text into an empty memory buffer rather than handing over a copy, then parses with a
// notes list and returns only the notes.
std::vector<std::string> Notes(const std::string& text) {
    CWrapperSettings settings;
    CFileStream stream;
    auto buffer = std::make_unique<CMemoryFileBuf>();
    (void)buffer->Write(text.data(), static_cast<uint32_t>(text.size()));
    // Rewinds after the write, so the parse reads from the first byte instead of the end of the
    // text.
    buffer->Seek(0);
    EXPECT_TRUE(stream.Attach(std::move(buffer), kOpenRead));
    std::vector<std::string> notes;
    ParseWrapperSettings(settings, stream, &notes);
    return notes;
}

// Each line the wrapper reads as something other than written gets one note with the key, the
// value and what is used; a line read as written gets none.
TEST(WrapperSettingsTest, NotesWhatIsReadOtherwise) {
    struct NoteCase {
        const char* line;
        const char* note;  // null: none
    };
    const NoteCase cases[] = {
        {"CHANNEL_ID=4", nullptr},
        {"CHANNEL_ID= 4", nullptr},
        {"CHANNEL_ID=abc", "\"CHANNEL_ID=abc\": not a number; the wrapper reads 0"},
        {"CHANNEL_ID=4x", "\"CHANNEL_ID=4x\": not a plain number; the wrapper reads 4"},
        {"APPLICATION_ID=4294967298", "\"APPLICATION_ID=4294967298\": out of range; the wrapper reads 2"},
        {"SPLASH_TIME=60000", nullptr},
        {"SPLASH_TIME=60001", "\"SPLASH_TIME=60001\": outside 0 to 60000 ms; the wrapper waits 60000 ms"},
        {"SPLASH_TIME=-1", "\"SPLASH_TIME=-1\": outside 0 to 60000 ms; the wrapper waits 0 ms"},
        {"PROGRESS_BAR_HEIGHT=2000", "\"PROGRESS_BAR_HEIGHT=2000\": outside 0 to 1024 pixels; the wrapper draws 1024"},
        {"SPLASH_WINDOW_BORDER_STYLE=thick", nullptr},
        {"SPLASH_WINDOW_BORDER_STYLE=THIK",
         "\"SPLASH_WINDOW_BORDER_STYLE=THIK\": not one of NONE, THIN, THICK; the wrapper keeps NONE"},
        {"SHOW_PROGRESS_BAR=YES", "\"SHOW_PROGRESS_BAR=YES\": not one of FALSE, TRUE; the wrapper keeps FALSE"},
        {"PROGRESS_BAR_TYPE= TOTAL",
         "\"PROGRESS_BAR_TYPE= TOTAL\": not one of EXTRACT, TOTAL (the blank after \"=\" is part of the value); the "
         "wrapper keeps TOTAL"},
        {"PROGRESS_BAR_BACKGROUND_COLOR=1,2,3", nullptr},
        {"PROGRESS_BAR_BACKGROUND_COLOR=#ff0000",
         "\"PROGRESS_BAR_BACKGROUND_COLOR=#ff0000\": not red,green,blue (three numbers from 0 to 255); the wrapper "
         "reads 0,0,0"},
        {"PROGRESS_BAR_FOREGROUND_COLOR=255,0", "the wrapper reads 255,0,0"},
        {"PROGRESS_BAR_FOREGROUND_COLOR=300,0,0", "the wrapper reads 255,0,0"},
        {"CHANNEL_NAME=anything at all", nullptr},
        {"SPLASH_TIMES=1", "the wrapper does not know the key \"SPLASH_TIMES\" and ignores the line"},
        {"\xEF\xBB\xBF"
         "CHANNEL_ID=4",
         "the file begins with a UTF-8 byte-order mark; the wrapper skips it"},
    };
    for (const NoteCase& c : cases) {
        SCOPED_TRACE(c.line);
        // Appending "\r\n" makes each case a complete line, as in a file saved on Windows.
        const std::vector<std::string> notes = Notes(std::string(c.line) + "\r\n");
        if (c.note == nullptr) {
            // The streamed message is evaluated only when the check fails, that is when notes is
            // not empty, so front() always has an element to read.
            EXPECT_TRUE(notes.empty()) << notes.front();
        } else {
            // ASSERT ends this case on a wrong count, so notes[0] is never read from an empty
            // list.
            ASSERT_EQ(notes.size(), 1u);
            // The expected note is searched for as a substring, so cases may give only its ending,
            // as the color and unknown-key cases do.
            EXPECT_NE(notes[0].find(c.note), std::string::npos) << notes[0];
        }
    }
}

}  // namespace
