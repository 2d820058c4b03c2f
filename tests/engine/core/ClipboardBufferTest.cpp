#include "engine/core/ClipboardBuffer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

TEST(ClipboardBufferTest, CopyPutsTheFirstCharactersAsText) {
    // The clipboard is the process's: an earlier test may have left text on it. A named format
    // empties it of text.
    SetClipboardBytes("Caromble Object", "", 0);
    CClipboardBuffer buffer;
    EXPECT_EQ(buffer.Paste(), nullptr);  // nothing on the clipboard yet
    buffer.Copy("Hello World", 5);
    EXPECT_STREQ(buffer.Paste(), "Hello");
    // A count beyond the text stops at its end.
    buffer.Copy("Hi", 100);
    EXPECT_STREQ(buffer.Paste(), "Hi");
    // Each paste releases the one before it.
    buffer.Paste();
    EXPECT_STREQ(buffer.Paste(), "Hi");
    TheClipboardBuffer.Copy("global", 6);
    EXPECT_STREQ(TheClipboardBuffer.Paste(), "global");
}

TEST(ClipboardBufferTest, TextBytesComeBackWithTheirTerminator) {
    SetClipboardBytes("TEXT", "abc", 4);
    unsigned size = 0;
    char* text = static_cast<char*>(GetClipboardBytes("text", &size));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(size, 4u);
    EXPECT_STREQ(text, "abc");
    std::free(text);
}

TEST(ClipboardBufferTest, NamedFormatsHoldBytesAndEmptyTheText) {
    const unsigned char bytes[] = {0, 1, 2, 0xFF, 0};
    SetClipboardBytes("Caromble Object", bytes, sizeof(bytes));
    unsigned size = 0;
    void* data = GetClipboardBytes("caromble object", &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, sizeof(bytes));
    EXPECT_EQ(std::memcmp(data, bytes, sizeof(bytes)), 0);
    std::free(data);
    size = 9;
    EXPECT_EQ(GetClipboardBytes("Text", &size), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(GetClipboardBytes("Other", nullptr), nullptr);

    SetClipboardBytes("Text", "x", 2);
    EXPECT_EQ(GetClipboardBytes("Caromble Object", nullptr), nullptr);
}
