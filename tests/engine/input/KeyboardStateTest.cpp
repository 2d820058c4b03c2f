/*
 * Tests the shared keyboard state: down and pressed bits per key code, taking presses, the ring of
 * typed characters, key names, repeat timing and key sequences that call a function when typed.
 * CKeyboardState::Get() and CKeySequenceList are shared by every test, so the fixture clears both
 * before and after each one. The sequence counters are globals that each test zeroes first.
 */
#include "engine/input/KeyboardState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

class KeyboardStateTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        CKeySequenceList::RemoveAll();
        CKeyboardState::Get().ClearAll(true);
    }
    CKeyboardState& keyboard = CKeyboardState::Get();
};

TEST_F(KeyboardStateTest, DownAndPressedBits) {
    keyboard.OnKeyDown(30);
    EXPECT_EQ(keyboard.GetKeyState(30), CKeyboardState::kDown | CKeyboardState::kPressed);
    keyboard.OnKeyUp(30);
    // A press not yet taken outlives the release.
    EXPECT_EQ(keyboard.GetKeyState(30), CKeyboardState::kPressed);
    // Taking the press clears the pressed bit, so a second take fails.
    EXPECT_TRUE(keyboard.TakeKeyPress(30));
    EXPECT_FALSE(keyboard.TakeKeyPress(30));
    // Code 0 stands for no key and passes IsKeyDownOrNone.
    EXPECT_TRUE(keyboard.IsKeyDownOrNone(0));
    EXPECT_FALSE(keyboard.IsKeyDownOrNone(30));
}

TEST_F(KeyboardStateTest, TakesPressesInCodeOrder) {
    keyboard.OnKeyDown(59);
    keyboard.OnKeyDown(1);
    // 59 comes back although 1 is lower, because 1 is excepted.
    EXPECT_EQ(keyboard.TakePressedKeyExcept(1), 59u);
    // The press of the excepted key was cleared on the way.
    EXPECT_EQ(keyboard.TakePressedKey(), 0u);
    // Both keys are still down.
    EXPECT_EQ(keyboard.TakeAnyKey(), 1u);
    // ClearDown(true) drops the down state, so no key is left.
    keyboard.ClearDown(true);
    EXPECT_EQ(keyboard.TakeAnyKey(), 0u);
}

TEST_F(KeyboardStateTest, RingKeepsTheLastNineCharacters) {
    const std::string typed = "abcdefghij";
    for (char c : typed) {
        keyboard.PutTypedChar(static_cast<uint8_t>(c));
    }
    // Ten characters go into a ring of nine, so 'a' is dropped; the 0 is not stored, and the count
    // stays 9.
    keyboard.PutTypedChar(0);
    EXPECT_EQ(keyboard.GetTypedCount(), 9u);
    std::string read;
    // Reading drains the ring oldest first until it returns 0.
    while (uint32_t c = keyboard.GetTypedChar()) {
        read += static_cast<char>(c);
    }
    EXPECT_EQ(read, "bcdefghij");
    EXPECT_EQ(keyboard.GetTypedChar(), 0u);
}

TEST_F(KeyboardStateTest, KeyNames) {
    EXPECT_STREQ(GetKeyName(1).GetText(), "Escape");
    EXPECT_STREQ(GetKeyName(30).GetText(), "A");
    EXPECT_STREQ(GetKeyName(285).GetText(), "Right Ctrl");
    EXPECT_STREQ(GetKeyName(339).GetText(), "Delete");
    // Unnamed codes and codes from 512 up all give "No Key Mapping".
    for (uint32_t code : {0u, 0x7Fu, 0x1FFu, 512u, 99999u}) {
        EXPECT_STREQ(GetKeyName(code).GetText(), "No Key Mapping") << code;
    }
}

TEST_F(KeyboardStateTest, RepeatDelayAndIntervalAreTheSystemDefaults) {
    EXPECT_FLOAT_EQ(GetKeyRepeatDelay(), 0.5f);
    EXPECT_NEAR(GetKeyRepeatInterval(), 1.0f / 30.0f, 1e-6f);
}

int g_firstCalls = 0;
int g_secondCalls = 0;

void CountFirst() { ++g_firstCalls; }
void CountSecond() { ++g_secondCalls; }

void Type(const char* text) {
    for (const char* p = text; *p != '\0'; ++p) {
        CKeyboardState::Get().PutTypedChar(static_cast<uint8_t>(*p));
    }
}

TEST_F(KeyboardStateTest, SequencesMatchInEitherCase) {
    g_firstCalls = 0;
    CKeySequenceList::Add("gO", CountFirst);
    Type("Go");
    EXPECT_EQ(g_firstCalls, 1);
    // "xgoGO" holds two more matches, "go" and "GO".
    Type("xgoGO");
    EXPECT_EQ(g_firstCalls, 3);
    // The characters still reach the ring.
    EXPECT_EQ(keyboard.GetTypedCount(), 7u);
}

TEST_F(KeyboardStateTest, ABreakingCharacterIsNotRetriedAsTheFirst) {
    g_firstCalls = 0;
    CKeySequenceList::Add("ab", CountFirst);
    // The second 'a' breaks the match after the first and is not taken as a new start, so "aab"
    // does not fire.
    Type("aab");
    EXPECT_EQ(g_firstCalls, 0);
    Type("ab");
    EXPECT_EQ(g_firstCalls, 1);
}

TEST_F(KeyboardStateTest, OverlappingSequencesAdvanceIndependently) {
    g_firstCalls = g_secondCalls = 0;
    CKeySequenceList::Add("abc", CountFirst);
    CKeySequenceList::Add("bc", CountSecond);
    Type("abc");
    EXPECT_EQ(g_firstCalls, 1);
    // "bc" is typed inside "abc" as well.
    EXPECT_EQ(g_secondCalls, 1);
    // A fresh "bc" completes only the shorter sequence, since "abc" needs its 'a' first.
    Type("bc");
    EXPECT_EQ(g_secondCalls, 2);
    EXPECT_EQ(g_firstCalls, 1);
}

}  // namespace
