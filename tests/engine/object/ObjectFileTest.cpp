/*
 * Exercises loading and saving objects through files. LoadObjectFromFile creates the class named
 * on the first non-blank line and fills it from the block. With its resave flag set, it rewrites
 * the file only when the text read differs from what WriteObjectText would produce.
 * SaveObjectToFile rewrites a file only when the text changes, and it fails on read-only files.
 * The helpers build the exact writer text and back-date a file, so an unchanged modification time
 * proves nothing was written.
 */
#include "engine/object/ObjectFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/FileUtilities.h"
#include "engine/core/NamedList.h"
#include "tests/engine/object/TestClasses.h"
#include "tests/support/TestEnvironment.h"

namespace fs = std::filesystem;

namespace {

// Gives the exact text WriteObjectText makes for a reset CTestBase with the given speed. A file
// must match this form to escape a resave. Speed resets to 5, so WriterForm(5) is what saving a
// fresh object yields.
std::string WriterForm(int speed) {
    CTestBase object;
    object.ResetProperties();
    object.speed = speed;
    return WriteObjectText(object);
}

// Marks the file as written long ago, so that any rewrite shows in its time.
fs::file_time_type Age(const fs::path& path) {
    // Returns the time read back from the file rather than old, so later comparisons use the value
    // as the file system stored it.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(48);
    fs::last_write_time(path, old);
    return fs::last_write_time(path);
}

TEST(ObjectFileTest, LoadCreatesTheNamedClassAndRestoresLastFileOpened) {
    // The leading blank line shows that blank lines before the class line are skipped.
    testenv::WriteFile("Things/One.txt", "\r\nCTestBase\r\n{\r\n\tSpeed=3\r\n}\r\n");
    // Set before loading, so the test can check that the loader puts the caller's value back when
    // it finishes.
    LastFileOpened() = "outer";
    CObject* slot = nullptr;
    // The third argument is false, so there is no resave; the out slot receives the created object
    // itself.
    CObject* object = LoadObjectFromFile("Things/One.txt", 0, false, &slot);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(slot, object);
    EXPECT_EQ(object->GetClassDescriptor(), CTestBase::GetStaticClassDescriptor());
    EXPECT_EQ(static_cast<CTestBase*>(object)->speed, 3);
    EXPECT_EQ(static_cast<CTestBase*>(object)->name, "Base");  // missing properties keep their defaults
    EXPECT_EQ(LastFileOpened(), "outer");
    delete object;

    // A missing file gives null, not a fatal error, even with resave requested.
    EXPECT_EQ(LoadObjectFromFile("Things/Missing.txt", 0, true, &slot), nullptr);

    // There is no closing brace, so the read fails and the slot is left null. The resave flag then
    // does not overwrite the damaged text.
    testenv::WriteFile("Things/Broken.txt", "CTestBase\r\n{\r\n\tSpeed=3\r\n");
    EXPECT_EQ(LoadObjectFromFile("Things/Broken.txt", 0, true, &slot), nullptr);
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(testenv::ReadFile("Things/Broken.txt"), "CTestBase\r\n{\r\n\tSpeed=3\r\n");
}

TEST(ObjectFileTest, ResaveOnlyWhenTheWriterFormDiffers) {
    const fs::path same = testenv::WriteFile("Same.txt", WriterForm(3));
    const auto sameTime = Age(same);
    delete LoadObjectFromFile("Same.txt", 0, true);
    EXPECT_EQ(fs::last_write_time(same), sameTime);

    // The blank line after the class, a two-space indent instead of a tab and the TestBase::
    // prefix all differ from the writer form. They still read as speed 3 with name Base, so the
    // resave replaces them with WriterForm(3).
    const std::string untidy = "CTestBase\r\n\r\n{\r\n  Name=Base\r\nTestBase::Speed=3\r\n}\r\n";
    const fs::path messy = testenv::WriteFile("Messy.txt", untidy);
    delete LoadObjectFromFile("Messy.txt", 0, true);
    EXPECT_EQ(testenv::ReadFile(messy), WriterForm(3));

    // Without resave nothing is written.
    const fs::path kept = testenv::WriteFile("Kept.txt", untidy);
    delete LoadObjectFromFile("Kept.txt", 0, false);
    EXPECT_EQ(testenv::ReadFile(kept), untidy);
}

TEST(ObjectFileTest, SaveWritesOnlyChangedTextAndRefusesReadOnlyFiles) {
    CTestBase object;
    object.ResetProperties();
    // The first save of a reset object writes WriterForm(5) into the current folder.
    ASSERT_TRUE(SaveObjectToFile(&object, "Saved.txt", 0));
    const fs::path path = fs::current_path() / "Saved.txt";
    EXPECT_EQ(testenv::ReadFile(path), WriterForm(5));
    const auto time = Age(path);
    // Saving identical text leaves the aged time untouched, which shows the file was not
    // rewritten.
    ASSERT_TRUE(SaveObjectToFile(&object, "Saved.txt", 0));
    EXPECT_EQ(fs::last_write_time(path), time);

    object.speed = 1;
    ASSERT_TRUE(SaveObjectToFile(&object, "Saved.txt", 0));
    EXPECT_EQ(testenv::ReadFile(path), WriterForm(1));

    // A longer text shrinking back leaves no old bytes behind.
    object.name = "A much longer name than before";
    ASSERT_TRUE(SaveObjectToFile(&object, "Saved.txt", 0));
    object.name = "B";
    ASSERT_TRUE(SaveObjectToFile(&object, "Saved.txt", 0));
    EXPECT_EQ(testenv::ReadFile(path), WriteObjectText(object));

    const std::string before = testenv::ReadFile(path);
    // While the file is read-only the save reports false and the bytes stay as they were; the flag
    // is cleared again afterwards.
    SetFileReadOnly("Saved.txt", true);
    object.speed = 2;
    EXPECT_FALSE(SaveObjectToFile(&object, "Saved.txt", 0));
    SetFileReadOnly("Saved.txt", false);
    EXPECT_EQ(testenv::ReadFile(path), before);
}

TEST(ObjectFileTest, CompressedSaveAndLoadIntoAnExistingObject) {
    CTestBase object;
    object.ResetProperties();
    object.speed = 4;
    // Compressed output is not the plain writer text. It still reads back into a CTestDerived,
    // which takes the base's speed while its own edge stays at the default -1.
    ASSERT_TRUE(SaveObjectToFile(&object, "Stats.dat", kOpenCompressed | kOpenLiteral));
    EXPECT_NE(testenv::ReadFile("Stats.dat"), WriterForm(4));

    CTestDerived derived;
    ASSERT_TRUE(derived.LoadFromTextFile("Stats.dat", kOpenCompressed | kOpenWholeFile | kOpenLiteral));
    EXPECT_EQ(derived.speed, 4);
    EXPECT_EQ(derived.edge, -1);

    derived.speed = 9;
    // A failed load still resets the object first, so speed goes from 9 back to the default 5.
    EXPECT_FALSE(derived.LoadFromTextFile("NoSuchFile.dat", 0));
    EXPECT_EQ(derived.speed, 5);  // reset to defaults
}

TEST(ObjectFileTest, ObjectStreamsCloseOnce) {
    // Opening a missing file for reading fails. A created file activates the stream's reference
    // table until Close, and a second Close leaves the stream closed with nothing else to undo.
    CObjectFileStream stream;
    EXPECT_FALSE(stream.Open("Nothing.txt", kOpenRead));
    ASSERT_TRUE(stream.Open("Made.txt", kOpenCreate | kOpenWrite));
    EXPECT_TRUE(stream.GetReferenceTable().IsActive());
    stream.Close();
    EXPECT_FALSE(stream.GetReferenceTable().IsActive());
    stream.Close();
    EXPECT_FALSE(stream.IsOpen());
}

TEST(ObjectFileDeathTest, ClassLinesThatNameNoClassAreFatal) {
    // A space before the class name, an abstract class and text of only blank lines each end the
    // child process with code 255 and the corruption message.
    testenv::WriteFile("Blank.txt", " CTestBase\r\n{\r\n}\r\n");
    testenv::WriteFile("Abstract.txt", "CTestAbstract\r\n{\r\n}\r\n");
    testenv::WriteFile("Empty.txt", "\r\n\r\n");
    for (const char* name : {"Blank.txt", "Abstract.txt", "Empty.txt"}) {
        EXPECT_EXIT(
            {
                testenv::EnterParentFolder();
                delete LoadObjectFromFile(name, 0, true);
            },
            ::testing::ExitedWithCode(255),
            "FATAL ERROR!: The executable or data file appears to have become corrupted");
    }
}

}  // namespace
