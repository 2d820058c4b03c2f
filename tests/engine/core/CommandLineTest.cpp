/*
 * Each case stores a text with SetCommandLine and then queries it, so one global command line is
 * shared and replaced case by case. Flag lookups ignore case and accept the name anywhere, even
 * inside a word, but the first occurrence must be followed by a blank (space, tab, CR, LF) or by
 * the end of the text. Number lookups read the value after the name or return the given default.
 * JoinArguments rebuilds a single line from argv.
 */
#include "engine/core/CommandLine.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

TEST(CommandLineTest, FlagSwitchesMatchAnywhereButMustEndInABlank) {
    struct Case {
        const char* commandLine;
        const char* name;
        bool expected;
    };
    const Case cases[] = {
        {"game.exe /EXIT", "/exit", true},
        {"a /exit", "/exit", true},
        {"a /exits", "/exit", false},
        {"a /exits /exit", "/exit", false},  // only the first occurrence counts
        {"a/exit", "/exit", true},           // not only at word starts
        {"/exit\tmore", "/exit", true},
        {"/exit\r\n", "/exit", true},
        {"/SkipMovies /NoCompression", "/nocompression", true},
        {"/SkipMovies /NoCompression", "/skipmovies", true},
        {"", "/exit", false},
        {"/ex", "/exit", false},
    };
    for (const Case& c : cases) {
        SetCommandLine(c.commandLine);
        // STREQ compares contents, so this checks that the text comes back unchanged, not that the
        // same pointer is kept.
        EXPECT_STREQ(GetCommandLine(), c.commandLine);
        EXPECT_EQ(HasCommandLineSwitch(c.name), c.expected) << "'" << c.commandLine << "' " << c.name;
    }
}

TEST(CommandLineTest, NumberSwitchesReadTheValueAfterTheName) {
    struct Case {
        const char* commandLine;
        const char* name;
        int expected;
    };
    // Here 640 is the default: it comes back when the name is absent or followed only by blanks. A
    // leading quote is skipped before the digits, and a value past the int range gives INT_MAX.
    const Case cases[] = {
        {"/ScreenWidth 800", "/ScreenWidth", 800},
        {"/screenwidth \"1024\"", "/ScreenWidth", 1024},
        {"/ScreenWidth", "/ScreenWidth", 640},
        {"/ScreenWidth   ", "/ScreenWidth", 640},
        {"", "/ScreenWidth", 640},
        {"/ScreenWidth \"1024", "/ScreenWidth", 1024},  // unclosed quote: to the first blank
        {"/ScreenWidth \"1024 x\"", "/ScreenWidth", 1024},
        {"/ScreenWidth\t1280 /ScreenHeight 960", "/ScreenHeight", 960},
        {"/ScreenWidth\t1280 /ScreenHeight 960", "/ScreenWidth", 1280},
        {"/ScreenWidth -5", "/ScreenWidth", -5},
        {"/ScreenWidth abc", "/ScreenWidth", 0},  // read as atoi reads it
        {"/ScreenWidth800", "/ScreenWidth", 800},
        {"/ScreenWidth 99999999999", "/ScreenWidth", INT_MAX},
    };
    for (const Case& c : cases) {
        SetCommandLine(c.commandLine);
        EXPECT_EQ(GetCommandLineNumber(c.name, 640), c.expected) << "'" << c.commandLine << "' " << c.name;
    }
}

TEST(CommandLineTest, JoinArgumentsQuotesOnlyArgumentsWithBlanks) {
    char program[] = "program";
    char plain[] = "/verysilent";
    char spaced[] = "two words";
    char* argv[] = {program, plain, spaced, nullptr};
    // argv[0] is skipped and the rest are joined by one space, with only the argument holding a
    // blank put in quotes. With argc 1 there is nothing to join, so the result is empty.
    EXPECT_EQ(JoinArguments(3, argv), "/verysilent \"two words\"");
    EXPECT_EQ(JoinArguments(1, argv), "");
}
