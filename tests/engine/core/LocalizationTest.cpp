/*
 * Tests the localisation table: how a text file of ENGLISH and LOCALIZED lines is parsed into
 * sorted pairs, and how each successful load retranslates every registered CLocalizedString from
 * its English text. Keys join the English text with its comment through MakeKey, so a string
 * translates only through the key that carries its own comment. The fixture restores English and
 * the data folder after each test, because the registered strings and the table are process-wide.
 */
#include "engine/core/LocalizationTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/FileStream.h"
#include "engine/core/GrowArray.h"
#include "engine/core/LocalizedString.h"
#include "engine/core/String.h"
#include "engine/core/SystemHelpers.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Registered strings must outlive every load, as the engine's statics do.
CLocalizedString g_play("Play", nullptr);
// Its comment makes its key "Play[END] (menu)", so a pair for plain "Play" never reaches it.
CLocalizedString g_playMenu("Play", "menu");
CLocalizedString g_resume("Resume Game", "menu button");
// An empty comment makes the same key as no comment.
CLocalizedString g_quit("Quit", "");
// Empty English text is never registered, whatever its comment.
CLocalizedString g_empty("", "never registered");

class LocalizationTest : public ::testing::Test {
protected:
    // The registered strings are the process's own: later tests of this program read them in English.
    void TearDown() override {
        // Clearing the table and retranslating put every registered string back to its English
        // text; the data folder returns to the current folder for tests that changed it.
        CLocalizationTable::Clear();
        CLocalizedString::TranslateRegistered();
        SetDataFolder(".");
    }

    // Loads the text as "Local.txt" in the test folder.
    static bool LoadText(const std::string& text) {
        testenv::WriteFile("Local.txt", text);
        return CLocalizationTable::Load("Local.txt", true);
    }

    // The translation of the text with the comment under the table just loaded.
    static std::string Translated(const char* text, const char* comment = nullptr) {
        CString value(text);
        // Lookup replaces the text in place with the translation under its key, and leaves it as
        // it was when no pair matches.
        CLocalizationTable::Lookup(&value, comment, 0);
        return value.GetText();
    }
};

TEST_F(LocalizationTest, OneLinePairTranslatesARegisteredStringInPlace) {
    // Loading alone translates the registered strings, with no separate call, while GetEnglish
    // keeps the source text.
    ASSERT_TRUE(LoadText("ENGLISH: Play[END]\r\nLOCALIZED: Jouer[END]\r\n"));
    EXPECT_STREQ(g_play, "Jouer");
    EXPECT_STREQ(g_play.GetEnglish(), "Play");
    EXPECT_STREQ(g_playMenu, "Play");  // its key carries its comment
    ASSERT_EQ(CLocalizationTable::GetCount(), 1u);
    // The key of a pair without a comment is the bare English text.
    EXPECT_STREQ(CLocalizationTable::GetPair(0).first.GetText(), "Play");
}

TEST_F(LocalizationTest, ASecondTableTranslatesFromTheEnglishAndAnEmptyOneBringsItBack) {
    ASSERT_TRUE(LoadText("ENGLISH: Play[END]\nLOCALIZED: Jouer[END]\n"));
    // The second load looks up "Play", not "Jouer", so it replaces the earlier translation; the
    // third load has no Play pair and sends it back to English.
    ASSERT_TRUE(LoadText("ENGLISH: Play[END]\nLOCALIZED: Spielen[END]\n"));
    EXPECT_STREQ(g_play, "Spielen");
    ASSERT_TRUE(LoadText("ENGLISH: Quit[END]\nLOCALIZED: Beenden[END]\n"));
    EXPECT_STREQ(g_play, "Play");
    EXPECT_STREQ(g_quit, "Beenden");
    CLocalizationTable::Clear();
    CLocalizedString::TranslateRegistered();
    EXPECT_STREQ(g_quit, "Quit");
}

TEST_F(LocalizationTest, CommentedTextTranslatesOnlyThroughItsCommentedKey) {
    // These function statics are registered here, before the load below, so that load translates
    // them.
    static CLocalizedString start("Start", nullptr);
    static CLocalizedString startMenu("Start", "menu");
    ASSERT_TRUE(
        LoadText("ENGLISH: Start[END] (menu)\nLOCALIZED: Spielen[END]\n"
                 "ENGLISH: Resume Game[END] (menu button)\nLOCALIZED: Weiter[END]\n"
                 "ENGLISH: Quit[END]\nLOCALIZED: Ende[END]\n"));
    EXPECT_STREQ(startMenu, "Spielen");
    // Plain "Start" has no pair of its own, because only the commented key is in the table.
    EXPECT_STREQ(start, "Start");
    EXPECT_STREQ(g_resume, "Weiter");
    EXPECT_STREQ(g_quit, "Ende");  // an empty comment makes no key of its own
    EXPECT_STREQ(CLocalizationTable::MakeKey("Resume Game", "menu button").GetText(), "Resume Game[END] (menu button)");
    EXPECT_STREQ(CLocalizationTable::MakeKey("Quit", "").GetText(), "Quit");
}

TEST_F(LocalizationTest, EmptyTextIsNeitherRegisteredNorTranslated) {
    for (uint32_t i = 0; i < CLocalizedString::GetRegisteredCount(); ++i) {
        EXPECT_NE(CLocalizedString::GetRegistered(i, nullptr), &g_empty);
    }
    // The file holds a pair whose English is empty, yet neither the unregistered string nor an
    // empty lookup takes its value.
    ASSERT_TRUE(LoadText("ENGLISH: [END]\nLOCALIZED: something[END]\n"));
    EXPECT_STREQ(g_empty, "");
    EXPECT_EQ(Translated(""), "");
}

TEST_F(LocalizationTest, RegistrationKeepsOrderAndComment) {
    const char* comment = nullptr;
    bool found = false;
    for (uint32_t i = 0; i < CLocalizedString::GetRegisteredCount(); ++i) {
        // GetRegistered returns the string and writes out its comment; an index equal to the count
        // returns null.
        if (CLocalizedString::GetRegistered(i, &comment) == &g_resume) {
            found = true;
            EXPECT_STREQ(comment, "menu button");
        }
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(CLocalizedString::GetRegistered(CLocalizedString::GetRegisteredCount(), nullptr), nullptr);
}

TEST_F(LocalizationTest, ValuesOverSeveralLinesKeepTheirLineFeeds) {
    ASSERT_TRUE(
        LoadText("ENGLISH: one\ntwo\nthree[END]\nLOCALIZED: un\ndeux\ntrois[END]\n"
                 "ENGLISH: a\nb[END] (note)\nLOCALIZED: x[END]\n"));
    // The lines of a value are joined with a single line feed, and a comment after [END] still
    // belongs to the key.
    EXPECT_EQ(Translated("one\ntwo\nthree"), "un\ndeux\ntrois");
    EXPECT_EQ(Translated("a\nb", "note"), "x");
}

TEST_F(LocalizationTest, EveryLineEndReadsTheSame) {
    struct Case {
        const char* name;
        const char* end;
    };
    // Lines without either prefix, like the note and the empty line, are skipped. Whatever line
    // end is used, two pairs are read, and each load replaces the table before it.
    for (const Case& c : {Case{"CR", "\r"}, Case{"LF", "\n"}, Case{"CR LF", "\r\n"}, Case{"LF CR", "\n\r"}}) {
        SCOPED_TRACE(c.name);
        std::string text;
        for (const char* line : {"note: English on the left", "ENGLISH: Play[END]", "LOCALIZED: Jouer[END]", "",
                                 "ENGLISH: first", "second[END]", "LOCALIZED: premier", "second[END]"}) {
            text += line;
            text += c.end;
        }
        ASSERT_TRUE(LoadText(text));
        EXPECT_EQ(CLocalizationTable::GetCount(), 2u);
        EXPECT_EQ(Translated("Play"), "Jouer");
        // The continuation line of the LOCALIZED value is kept as written, so "second" stays
        // English.
        EXPECT_EQ(Translated("first\nsecond"), "premier\nsecond");
    }
}

TEST_F(LocalizationTest, LastLineWithoutLineEndCounts) {
    ASSERT_TRUE(LoadText("ENGLISH: Play[END]\nLOCALIZED: Jouer[END]"));
    EXPECT_EQ(Translated("Play"), "Jouer");
}

TEST_F(LocalizationTest, LocalizedPrefixIsSkippedUnchecked) {
    // The line after an English text becomes its value by skipping the first eleven characters,
    // the length of "LOCALIZED: ", without checking them; text after [END] is dropped.
    ASSERT_TRUE(
        LoadText("ENGLISH: Play[END]\nLOCALISED: Jouer[END]\n"
                 "ENGLISH: Stop[END]\nXXXXXXXXXXXArret[END] trailing\n"));
    EXPECT_EQ(Translated("Play"), "Jouer");
    EXPECT_EQ(Translated("Stop"), "Arret");
}

// A localised line shorter than its prefix holds no value; continuation lines still add to it.
TEST_F(LocalizationTest, ShortLocalizedLinesAreReadSafely) {
    struct Case {
        const char* file;
        const char* english;
        const char* expected;
    };
    // A line of eleven characters or fewer starts the value empty, even if it holds [END]. Each
    // further line adds a line feed and its text until one holds [END], and a short last line
    // still makes a pair with an empty value.
    const Case cases[] = {
        {"ENGLISH: A[END]\nLOC\nmore[END]\n", "A", "\nmore"},
        {"ENGLISH: B[END]\n\nvalue[END]\n", "B", "\nvalue"},
        {"ENGLISH: C[END]\nLOCALIZED:\nx[END]\n", "C", "\nx"},
        {"ENGLISH: D[END]\nLOCALIZED: \ny[END]\n", "D", "\ny"},
        {"ENGLISH: E[END]\nLOCALIZED: z[END]\n", "E", "z"},
        {"ENGLISH: F[END]\nLOC[END]\nrest[END]\n", "F", "\nrest"},
        {"ENGLISH: G[END]\nLOC", "G", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(LoadText(c.file));
        ASSERT_EQ(CLocalizationTable::GetCount(), 1u);
        EXPECT_STREQ(CLocalizationTable::GetPair(0).first.GetText(), c.english);
        EXPECT_STREQ(CLocalizationTable::GetPair(0).second.GetText(), c.expected);
    }
}

TEST_F(LocalizationTest, ValueWithoutEndMarkEndsWithTheFile) {
    // Without [END] the value runs to the end of the file, minus the final line end.
    ASSERT_TRUE(LoadText("ENGLISH: Play[END]\nLOCALIZED: Jouer\nencore\n"));
    EXPECT_EQ(Translated("Play"), "Jouer\nencore");
    // An English text that never ends gives no pair.
    ASSERT_TRUE(LoadText("ENGLISH: Play[END]\nLOCALIZED: Jouer[END]\nENGLISH: open\nLOCALIZED: x\n"));
    // The open English text takes the LOCALIZED line into itself and runs to the end of the file,
    // so only the first pair counts.
    EXPECT_EQ(CLocalizationTable::GetCount(), 1u);
    // Neither does one with no line after it.
    ASSERT_TRUE(LoadText("ENGLISH: Play[END]\n"));
    EXPECT_EQ(CLocalizationTable::GetCount(), 0u);
}

TEST_F(LocalizationTest, OnlyExactEnglishPrefixStartsAPair) {
    // The prefix must be uppercase, start the line and be followed by a space; none of these three
    // variants starts a pair.
    ASSERT_TRUE(
        LoadText("english: Play[END]\nLOCALIZED: a[END]\nENGLISH:Play[END]\nLOCALIZED: b[END]\n"
                 " ENGLISH: Play[END]\nLOCALIZED: c[END]\n"));
    EXPECT_EQ(CLocalizationTable::GetCount(), 0u);
}

TEST_F(LocalizationTest, LongValuesAreKeptWhole) {
    const std::string english(10000, 'e');
    const std::string localized(9000, 'l');
    ASSERT_TRUE(LoadText("ENGLISH: " + english + "[END]\nLOCALIZED: " + localized + "[END]\n"));
    // Ten thousand characters come back unshortened.
    EXPECT_EQ(Translated(english.c_str()), localized);
}

TEST_F(LocalizationTest, DuplicateKeysLetOneWin) {
    ASSERT_TRUE(LoadText("ENGLISH: Play[END]\nLOCALIZED: one[END]\nENGLISH: Play[END]\nLOCALIZED: two[END]\n"));
    // Both duplicate pairs are kept, and the lookup may find either.
    EXPECT_EQ(CLocalizationTable::GetCount(), 2u);
    const std::string result = Translated("Play");
    EXPECT_TRUE(result == "one" || result == "two") << result;
}

TEST_F(LocalizationTest, AddKeepsPairsSortedCaseSensitively) {
    CLocalizationTable::Clear();
    for (const char* key : {"b", "B", "a", "c", "A"}) {
        // Add inserts in sorted order, so pairs added out of order still read back strictly
        // ascending by case-sensitive Compare; a key with no pair leaves the text unchanged.
        CLocalizationTable::Add(key, (std::string(key) + "!").c_str());
    }
    ASSERT_EQ(CLocalizationTable::GetCount(), 5u);
    for (uint32_t i = 1; i < 5; ++i) {
        EXPECT_LT(CLocalizationTable::GetPair(i - 1).first.Compare(CLocalizationTable::GetPair(i).first), 0);
    }
    for (const char* key : {"a", "A", "b", "B", "c"}) {
        EXPECT_EQ(Translated(key), std::string(key) + "!");
    }
    EXPECT_EQ(Translated("d"), "d");
}

TEST_F(LocalizationTest, ManyPairsInReverseOrderLoadSortedKeepingTheFirstOfEqualKeys) {
    constexpr int kPairs = 100000;
    std::string text;
    for (int i = kPairs - 1; i >= 0; --i) {
        text += "ENGLISH: key " + std::to_string(i) + "[END]\nLOCALIZED: value " + std::to_string(i) + "[END]\n";
    }
    // A second "key 7" at the end checks that equal keys keep their file order after sorting.
    text += "ENGLISH: key 7[END]\nLOCALIZED: second[END]\n";
    ASSERT_TRUE(LoadText(text));
    ASSERT_EQ(CLocalizationTable::GetCount(), uint32_t{kPairs} + 1);
    for (uint32_t i = 1; i < CLocalizationTable::GetCount(); ++i) {
        ASSERT_LE(CLocalizationTable::GetPair(i - 1).first.Compare(CLocalizationTable::GetPair(i).first), 0);
    }
    EXPECT_EQ(Translated("key 0"), "value 0");
    EXPECT_EQ(Translated("key 99999"), "value 99999");
    // Finds the first index holding "key 7"; the loop stops there because that key is in the
    // table.
    const uint32_t first = [] {
        for (uint32_t i = 0;; ++i) {
            if (std::string(CLocalizationTable::GetPair(i).first.GetText()) == "key 7") {
                return i;
            }
        }
    }();
    // The earlier value sits first and the later one right after it.
    EXPECT_STREQ(CLocalizationTable::GetPair(first).second.GetText(), "value 7");
    EXPECT_STREQ(CLocalizationTable::GetPair(first + 1).second.GetText(), "second");
}

TEST_F(LocalizationTest, FilesOver64MiBAreRefusedAsUnreadable) {
    ASSERT_TRUE(LoadText("ENGLISH: Play[END]\nLOCALIZED: Jouer[END]\n"));
    const std::filesystem::path big = testenv::WriteFile("Big.txt", "ENGLISH: Play[END]\nLOCALIZED: Spielen[END]\n");
    // resize_file pads the file with zero bytes. One byte past 64 MiB is refused and the earlier
    // table stays in use, while exactly 64 MiB loads.
    std::filesystem::resize_file(big, 64u * 1024 * 1024 + 1);
    EXPECT_FALSE(CLocalizationTable::Load("Big.txt", true));
    EXPECT_EQ(Translated("Play"), "Jouer");
    std::filesystem::resize_file(big, 64u * 1024 * 1024);
    EXPECT_TRUE(CLocalizationTable::Load("Big.txt", true));
    EXPECT_EQ(Translated("Play"), "Spielen");
}

TEST_F(LocalizationTest, MissingFileKeepsTheEarlierTable) {
    static CLocalizedString pause("Pause", nullptr);
    // A failed load leaves the strings and the earlier table untouched, but the file name is still
    // recorded.
    EXPECT_FALSE(CLocalizationTable::Load("NoSuchFile.txt", true));
    EXPECT_STREQ(pause, "Pause");
    ASSERT_TRUE(LoadText("ENGLISH: Play[END]\nLOCALIZED: Jouer[END]\n"));
    EXPECT_FALSE(CLocalizationTable::Load("NoSuchFile.txt", true));
    EXPECT_STREQ(CLocalizationTable::GetFileName().GetText(), "NoSuchFile.txt");
    EXPECT_EQ(Translated("Play"), "Jouer");
}

TEST_F(LocalizationTest, FileIsAlsoFoundUnderTheDataFolder) {
    testenv::WriteFile("Data/Lang/Local.txt", "ENGLISH: Play[END]\nLOCALIZED: Jugar[END]\n");
    // The relative name is also looked for under the data folder set here; the fixture sets it
    // back to ".".
    SetDataFolder("Data");
    ASSERT_TRUE(CLocalizationTable::Load("Lang/Local.txt", true));
    EXPECT_EQ(Translated("Play"), "Jugar");
}

TEST_F(LocalizationTest, TranslateFillsTheSecondHalf) {
    ASSERT_TRUE(LoadText("ENGLISH: Play[END]\nLOCALIZED: Jouer[END]\n"));
    CStringPair pair{"Play", "old"};
    // Translate writes the translation of the first text into the second, or a copy of the first
    // when no pair matches.
    CLocalizedString::Translate(&pair);
    EXPECT_STREQ(pair.first.GetText(), "Play");
    EXPECT_STREQ(pair.second.GetText(), "Jouer");
    pair.first = "Other";
    CLocalizedString::Translate(&pair);
    EXPECT_STREQ(pair.second.GetText(), "Other");
}

TEST_F(LocalizationTest, StringsRegisteredAfterLoadStayEnglish) {
    ASSERT_TRUE(LoadText("ENGLISH: Late[END]\nLOCALIZED: Tard[END]\n"));
    // A string registered after the load is translated only by a later load or by
    // TranslateRegistered.
    const CLocalizedString late("Late", nullptr);
    EXPECT_STREQ(late, "Late");
}

TEST_F(LocalizationTest, StringDestroyedEarlyLeavesTheRegistrationList) {
    const uint32_t before = CLocalizedString::GetRegisteredCount();
    {
        CLocalizedString temporary("Temporary", nullptr);
        EXPECT_EQ(CLocalizedString::GetRegisteredCount(), before + 1);
    }
    // The destructor takes the string off the list, so the load that follows never touches it.
    EXPECT_EQ(CLocalizedString::GetRegisteredCount(), before);
    EXPECT_TRUE(LoadText("ENGLISH: Temporary[END]\nLOCALIZED: Temporaire[END]\n"));
}

// The engine's own texts translate through the same table.
TEST_F(LocalizationTest, DurationSeparatorsAndVersionWordsTranslate) {
    CString duration;
    // 3723 seconds are 1 hour, 2 minutes and 3 seconds, shown here with the English separators.
    duration.FormatDuration(3723.0f);
    EXPECT_STREQ(duration.GetText(), "01:02:03");
    std::string buildKey;
    // The comment of the registered "Build" string is found at run time, so its key can be written
    // into the file.
    for (uint32_t i = 0; i < CLocalizedString::GetRegisteredCount(); ++i) {
        const char* comment = nullptr;
        const CLocalizedString* text = CLocalizedString::GetRegistered(i, &comment);
        if (std::string(text->GetEnglish()) == "Build") {
            buildKey = CLocalizationTable::MakeKey("Build", comment).GetText();
        }
    }
    ASSERT_FALSE(buildKey.empty());
    // Each separator is a registered string with its own comment, so the two colons translate
    // separately; buildKey already ends with [END] and its comment.
    ASSERT_TRUE(
        LoadText("ENGLISH: :[END] (Hours:Minutes separator)\nLOCALIZED: h[END]\n"
                 "ENGLISH: :[END] (Minutes:Seconds separator)\nLOCALIZED: m[END]\n"
                 "ENGLISH: " +
                 buildKey + "\nLOCALIZED: Bau[END]\n"));
    duration.FormatDuration(3723.0f);
    EXPECT_STREQ(duration.GetText(), "01h02m03");
    CString version;
    GetVersionBuildText(&version);
    // The version text must carry the translated word.
    EXPECT_NE(version.FindString("Bau"), -1) << version.GetText();
}

}  // namespace
