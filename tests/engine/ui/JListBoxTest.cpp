// List boxes: sorting, selection keys, tree keys, wheel smoothing, type-ahead and its timeout, the
// scroll bar and the faults around selections and matches.
#include "engine/ui/JListBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/FileStream.h"
#include "engine/graphics/FrameLoadStep.h"
#include "engine/graphics/FrameResourceList.h"
#include "engine/graphics/StandAloneFrame.h"
#include "engine/ui/JHeader.h"
#include "engine/ui/JScrollBar.h"
#include "tests/engine/ui/ControlTestSupport.h"
#include "tests/engine/ui/ListTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace {

using uitest::CNotifyLog;
using uitest::CTextList;
using uitest::CTreeOfTexts;

// Font height 15: unit 3, text margin 6, row height 21; a list h pixels high fits (h - 8) / 21 rows.
constexpr int kRow = 21;

// This is the inverse of the fit rule above: n rows need n * 21 + 8 pixels, so (HeightForRows(n) -
// 8) / 21 gives back exactly n; 3 rows need 71 pixels.
int HeightForRows(int n) { return n * kRow + 8; }

// Each test gets a fresh host from AddHost, which records the notices its children send; the tests
// read them back through Count.
class JListBoxTest : public uitest::ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        host = AddHost();
    }
    // Adds a list under the host at (10, 10), 200 pixels wide and tall enough for the given number
    // of rows, and activates it, as the key, wheel and click tests rely on; sortFlag 0 keeps the
    // source order.
    template <typename Source>
    CJListBox* AddList(Source* source, int rows, int sortFlag = 1) {
        auto* list = host->AddChild(std::make_unique<CJListBox>(host, source, 999999, sortFlag), Place::Keep, nullptr,
                                    0, 0, PlaceFlags::KeepParentSize);
        list->SetRect(CRect(10, 10, 210, 10 + HeightForRows(rows)));
        host->ActivateChild(list);
        return list;
    }
    std::string Text(const CJListBox* list, int row) const { return list->GetRowText(row); }

    CNotifyLog* host = nullptr;
};

TEST_F(JListBoxTest, RowsSortAndSizeFromTheSource) {
    CTextList names({"pear", "Apple", "fig"});
    auto list = std::make_unique<CJListBox>(host, names.Get(), 999999, 1);
    EXPECT_EQ(list->GetRowCount(), 3);
    EXPECT_EQ(Text(list.get(), 0), "Apple");
    EXPECT_EQ(Text(list.get(), 2), "pear");
    EXPECT_EQ(list->GetHeight(), kRow + 8);  // starts one row high
    // The 30 is the widest text, "Apple", at six pixels a character; the text margin 6 and the
    // unit 3 from the font note are added to it.
    EXPECT_EQ(list->GetWidth(), 30 + 6 + 3);
    EXPECT_STREQ(list->GetText(), "~CJListBox");
    // The first list is destroyed before a second one is made from the same source.
    list.reset();
    // With sort flag 0 and no parent, the rows keep the source order, so "pear" stays first.
    CJListBox unsorted(nullptr, names.Get(), 999999, 0);
    EXPECT_EQ(Text(&unsorted, 0), "pear");
}

TEST_F(JListBoxTest, NavigationKeysSelectAndNotify) {
    CTextList names({"a", "b", "c", "d", "e", "f", "g", "h"});
    CJListBox* list = AddList(names.Get(), 3);
    EXPECT_EQ(list->GetVisibleRows(), 3);
    // With no row selected, key 10 selects the first row; each later press moves down one row.
    Type(10);
    EXPECT_EQ(list->GetSelectedRow(), 0);
    Type(10);
    EXPECT_EQ(list->GetSelectedRow(), 1);
    Type(15);  // Page Down
    EXPECT_EQ(list->GetSelectedRow(), 4);
    // Key 14 jumps to the last row, 7.
    Type(14);
    EXPECT_EQ(list->GetSelectedRow(), 7);
    Type(10);  // at the last row nothing
    EXPECT_EQ(list->GetSelectedRow(), 7);
    Type(7);  // Page Up
    EXPECT_EQ(list->GetSelectedRow(), 4);
    // Key 5 goes back to row 0, and key 6 then changes nothing at the top.
    Type(5);
    EXPECT_EQ(list->GetSelectedRow(), 0);
    Type(6);
    EXPECT_EQ(list->GetSelectedRow(), 0);
    // There is one notice for each real move (-1 to 0, 0 to 1, 1 to 4, 4 to 7, 7 to 4, 4 to 0);
    // the two keys that left the selection where it was sent none.
    EXPECT_EQ(host->Count(WindowNotice::Changed), 6);
    EXPECT_STREQ(list->GetSelectedText(), "a");
}

TEST_F(JListBoxTest, SelectRowChecksItsRow) {
    CTextList names({"a", "b"});
    CJListBox* list = AddList(names.Get(), 3);
    list->SelectRow(1, true);
    // A row past the end (5 of 2 rows) clears the selection instead of being ignored.
    list->SelectRow(5, false);
    EXPECT_EQ(list->GetSelectedRow(), -1);
    // A negative row likewise leaves nothing selected.
    list->SelectRow(-7, true);
    EXPECT_EQ(list->GetSelectedRow(), -1);
    // With no selection, the item is -1 and the text is null.
    EXPECT_EQ(list->GetSelectedItem(), -1);
    EXPECT_EQ(list->GetSelectedText(), nullptr);
}

TEST_F(JListBoxTest, NumericColumnSortsByValueAndFewerFieldsSortEmpty) {
    // "cid" has no second tab-separated field, and "1,200" carries a thousands comma.
    CTextList names({"bob\t950", "ann\t1,200", "cid", "dan\t75"});
    auto* header =
        host->AddChild(std::make_unique<CJHeader>(host), Place::Keep, nullptr, 0, 0, PlaceFlags::KeepParentSize);
    header->AddColumn("Name", 100, nullptr, Justify::Left, 1, 0);
    header->AddColumn("Score", 100, nullptr, Justify::Right, 0, 1);
    // Sorts by the second column, the score.
    header->SetSortColumn(1);
    CJListBox* list = AddList(names.Get(), 5);
    list->AttachHeader(header);
    list->SortAll();
    // The scores come out 1200, 950, 75, so the comma is read past and 1,200 beats 950 as a
    // number; the row with no score goes last.
    EXPECT_EQ(Text(list, 0), "ann\t1,200");
    EXPECT_EQ(Text(list, 1), "bob\t950");
    EXPECT_EQ(Text(list, 2), "dan\t75");
    EXPECT_EQ(Text(list, 3), "cid");
    // A click on the name title sorts by text through the header's callback.
    const CRect& place = header->GetAbsoluteRect();
    // x = left + 20 falls inside the first column, which is 100 pixels wide.
    Click(place.left + 20, place.top + 2);
    // After the click the rows are in text order: ann, bob, cid, dan.
    EXPECT_EQ(Text(list, 0), "ann\t1,200");
    EXPECT_EQ(Text(list, 3), "dan\t75");
}

TEST_F(JListBoxTest, HugeNumbersCompareWithoutOverflow) {
    // 99999999999 and 3000000000 are both outside the 32-bit signed range.
    CTextList names({"x\t99999999999", "y\t-5", "z\t3000000000"});
    auto* header =
        host->AddChild(std::make_unique<CJHeader>(host), Place::Keep, nullptr, 0, 0, PlaceFlags::KeepParentSize);
    header->AddColumn("Name", 100, nullptr, Justify::Left, 1, 0);
    header->AddColumn("Value", 100, nullptr, Justify::Right, 0, 0);
    header->SetSortColumn(1);
    CJListBox* list = AddList(names.Get(), 5);
    list->AttachHeader(header);
    // With this column's final AddColumn argument 0 the order is ascending, whereas the score
    // column above, with 1, came out descending.
    list->SortAll();
    EXPECT_EQ(Text(list, 0), "y\t-5");
    EXPECT_EQ(Text(list, 1), "z\t3000000000");
    EXPECT_EQ(Text(list, 2), "x\t99999999999");
}

TEST_F(JListBoxTest, OwnerCompareRuleDecides) {
    CTextList names({"aa", "b", "cccc"});
    // Sort flag 0 leaves the rows unsorted on creation; the flag is turned on afterwards, and
    // SortAll then uses the rule.
    CJListBox* list = AddList(names.Get(), 5, 0);
    list->SetSortFlag(1);
    // The rule returns the length of b minus the length of a, so longer texts sort first: cccc
    // (4), aa (2), b (1).
    list->SetCompareRule([](int, const char* a, const char* b, CTreeSource*, TreeItem, TreeItem) {
        return static_cast<int>(std::string(b).size()) - static_cast<int>(std::string(a).size());
    });
    list->SortAll();
    EXPECT_EQ(Text(list, 0), "cccc");
    EXPECT_EQ(Text(list, 2), "b");
}

TEST_F(JListBoxTest, TypeAheadFindsLeavesAndTimesOut) {
    CTextList names({"Cherry", "apple", "Abacus", "banana", "grabbing"});
    CJListBox* list = AddList(names.Get(), 5);
    // "ab" is not a prefix of "apple"; "Abacus" matches it regardless of case.
    TypeText("ab");
    EXPECT_STREQ(list->GetSelectedText(), "Abacus");
    EXPECT_STREQ(list->GetTypeAhead(), "ab");
    // 1001 ms is long enough for the typed buffer to lapse, so the next 'b' starts a new search
    // and lands on the first row beginning with b.
    Tick(1001);
    Type('b');
    EXPECT_STREQ(list->GetSelectedText(), "banana");
    Type('b');  // "bb": contained in "grabbing"
    EXPECT_STREQ(list->GetSelectedText(), "grabbing");
    // "bb" starts at index 3 of "grabbing", after "gra".
    EXPECT_EQ(list->GetMatchOffset(), 3);
    const uint32_t sounds = GetWindowSoundCount();
    // "bbq" matches nothing, so the buffer keeps "bb" and one error sound plays.
    Type('q');
    EXPECT_STREQ(list->GetTypeAhead(), "bb");
    EXPECT_EQ(GetWindowSoundCount(), sounds + 1);
    EXPECT_STREQ(GetLastWindowSound(), "Player Error.wav");
    // Key 8 drops the last typed character.
    Type(8);
    EXPECT_STREQ(list->GetTypeAhead(), "b");
}

TEST_F(JListBoxTest, OtherSelectionChangesClearTheMatch) {
    CTextList names({"short", "a much longer row with match"});
    CJListBox* list = AddList(names.Get(), 3);
    // The word "match" starts at index 23, because "a much longer row with " is 23 characters
    // long.
    TypeText("match");
    EXPECT_EQ(list->GetMatchOffset(), 23);
    Type(5);  // Home selects "a much ..."? no: the first row in sort order
    // Moving the selection by a key rather than by typing clears both the typed text and the match
    // offset.
    EXPECT_STREQ(list->GetTypeAhead(), "");
    EXPECT_EQ(list->GetMatchOffset(), 0);
    // Drawing after the reset runs with a match offset of 0.
    Draw();
}

TEST_F(JListBoxTest, WheelMovesTheTargetByRowsAndTheDrawnOffsetFollows) {
    std::vector<std::string> texts;
    // Thirty rows in a five-row list leave 25 rows of scroll room.
    for (int i = 0; i < 30; ++i) {
        texts.push_back("row " + std::to_string(100 + i));
    }
    CTextList names(texts);
    CJListBox* list = AddList(names.Get(), 5);
    ASSERT_NE(list->GetScrollBar(), nullptr);
    // A wheel amount of -2 scrolls down two rows: the target becomes 42 pixels at once, and the
    // drawn offset catches up over later draws.
    Wheel(50, 30, -2);
    EXPECT_EQ(list->GetTargetScroll(), 2 * kRow);
    Draw();
    EXPECT_EQ(list->GetCurrentScroll(), 2 * kRow - kRow);  // first within one row
    // The second draw closes only 4 of the remaining 21 pixels, going from 21 to 25.
    Draw();
    EXPECT_EQ(list->GetCurrentScroll(), kRow + 4);
    // Ten more draws are enough to settle exactly on 42.
    for (int i = 0; i < 10; ++i) {
        Draw();
    }
    EXPECT_EQ(list->GetCurrentScroll(), 2 * kRow);
    // The scroll bar follows the drawn offset and reaches 42 too.
    EXPECT_EQ(list->GetScrollBar()->GetPosition(), static_cast<float>(2 * kRow));
    // A large upward amount clamps the target at 0 instead of letting it go negative.
    Wheel(50, 30, 100);
    EXPECT_EQ(list->GetTargetScroll(), 0);
}

TEST_F(JListBoxTest, ScrollBarComesAndGoesAndTheWidthStaysNarrowed) {
    // Ten rows, "item0" to "item9", in a four-row list need a scroll bar.
    std::vector<std::string> texts(10, "item");
    for (size_t i = 0; i < texts.size(); ++i) {
        texts[i] += std::to_string(i);
    }
    CTextList many(texts);
    CTextList few({"one", "two"});
    CJListBox* list = AddList(many.Get(), 4);
    ASSERT_NE(list->GetScrollBar(), nullptr);
    // The list gives the bar its right edge: narrowed by the bar, then grown to hold it.
    EXPECT_EQ(list->GetScrollBar()->GetRect(), CRect(185, 0, 200, list->GetHeight()));
    EXPECT_EQ(list->GetWidth(), 200);
    // The maximum covers the rows beyond the four visible ones: (10 - 4) * 21 = 126 pixels.
    EXPECT_EQ(list->GetScrollBar()->GetMaximum(), static_cast<float>(6 * kRow));
    // Two rows fit in four, so the bar is removed, and the list keeps its width of 200.
    list->SetNamedList(few.Get());
    EXPECT_EQ(list->GetScrollBar(), nullptr);
    EXPECT_EQ(list->GetWidth(), 200);
}

TEST_F(JListBoxTest, SelectionBarForOneRowAndOneRowHighLists) {
    CTextList one({"only"});
    CJListBox* list = AddList(one.Get(), 3);
    // A red selection bar can be told apart from the black fill.
    list->SetExtraColorRgb(255, 0, 0);
    list->SelectRow(0, true);
    screenFrame.Fill(CColor(0, 0, 0, 255));
    Draw();
    CColor pixel;
    // The point (160, 15) lies inside the first row of the list at (10, 10), and the bar across
    // the selected row makes it red.
    ASSERT_TRUE(screenFrame.GetPixelColor(10 + 150, 10 + 3 + 2, &pixel));
    EXPECT_GT(pixel.GetRed(), 200);
    CTextList several({"a", "b", "c"});
    // Added without SetRect, this list keeps its constructed one-row height, so only one of its
    // three rows shows.
    auto* field = host->AddChild(std::make_unique<CJListBox>(host, several.Get(), 999999, 1), Place::Keep, nullptr, 0,
                                 0, PlaceFlags::KeepParentSize);
    field->MoveTo(300, 10);
    field->SetExtraColorRgb(255, 0, 0);
    field->SelectRow(1, true);
    EXPECT_EQ(field->GetVisibleRows(), 1);
    screenFrame.Fill(CColor(0, 0, 0, 255));
    Draw();
    // The same check a few pixels into the shown row finds no red bar here.
    ASSERT_TRUE(screenFrame.GetPixelColor(300 + 30, 10 + 3 + 2, &pixel));
    EXPECT_LT(pixel.GetRed(), 200);
    Click(305, 15);  // ignored while a row is selected
    EXPECT_EQ(field->GetSelectedRow(), 1);
}

TEST_F(JListBoxTest, PointerPicksRows) {
    CTextList names({"a", "b", "c", "d"});
    CJListBox* list = AddList(names.Get(), 4);
    // y = 10 + 3 + 2 * 21 + 5 = 60 is 5 pixels into the third row, because rows start 3 pixels
    // below the list top; that is row 2.
    Click(50, 10 + 3 + 2 * kRow + 5);
    EXPECT_EQ(list->GetSelectedRow(), 2);
    // The single move sends one Changed notice.
    EXPECT_EQ(host->Count(WindowNotice::Changed), 1);
}

class JListTreeTest : public JListBoxTest {
protected:
    // The tree is fruit (apple (red, green), pear) and nuts; only the two top-level items show
    // until something expands.
    void SetUp() override {
        JListBoxTest::SetUp();
        fruit = tree.Add(0, "fruit");
        apple = tree.Add(fruit, "apple");
        red = tree.Add(apple, "red");
        tree.Add(apple, "green");
        tree.Add(fruit, "pear");
        tree.Add(0, "nuts");
        // Eight rows leave room for all six rows when the tree is fully expanded.
        list = AddList(&tree, 8);
    }

    CTreeOfTexts tree;
    TreeItem fruit = 0;
    TreeItem apple = 0;
    TreeItem red = 0;
    CJListBox* list = nullptr;
};

TEST_F(JListTreeTest, TreeKeysExpandCollapseAndWalkUp) {
    EXPECT_TRUE(list->IsTreeMode());
    EXPECT_EQ(list->GetRowCount(), 2);
    list->SelectRow(0, true);
    Type(12);  // Right expands
    EXPECT_EQ(list->GetRowCount(), 4);
    // '*' expands the selected item's whole subtree, which adds apple's two children.
    Type('*');
    EXPECT_EQ(list->GetRowCount(), 6);
    // Children show sorted, green before red, so red is row 3 at depth 2.
    EXPECT_EQ(Text(list, 2), "green");
    EXPECT_EQ(list->GetRow(3).depth, 2);
    EXPECT_NE(list->GetRow(3).lastChildMask & (1u << 2), 0u);  // "red" is the last of its siblings
    // Selecting by item finds the row that holds red.
    list->SelectByData(red, true);
    Type(11);  // Left from a leaf: to its parent
    EXPECT_STREQ(list->GetSelectedText(), "apple");
    Type(11);  // Left on an expanded row collapses it
    EXPECT_EQ(list->GetRowCount(), 4);
    // '/' brings the list back to the two top-level rows.
    Type('/');
    EXPECT_EQ(list->GetRowCount(), 2);
    Draw();
}

TEST_F(JListTreeTest, CollapseRemovesAllDescendantsAndKeepsTheSelectionOnRows) {
    list->SelectRow(0, true);
    // The rows are now fruit, apple, green, red, pear, nuts.
    Type('*');
    list->SelectByData(red, true);
    const int redRow = list->GetSelectedRow();
    EXPECT_EQ(list->GetRowCount(), 6);
    // Collapsing row 0 removes apple's children as well as fruit's direct ones, leaving fruit and
    // nuts.
    list->Collapse(0);
    EXPECT_EQ(list->GetRowCount(), 2);
    // The selection left with its row and went to the collapsed one, never past the rows.
    EXPECT_LT(list->GetSelectedRow(), list->GetRowCount());
    EXPECT_STREQ(list->GetSelectedText(), "fruit");
    (void)redRow;
    list->SelectRow(1, true);  // "nuts"
    // Expanding fruit inserts rows above nuts; the selection follows the item instead of staying
    // at row 1.
    list->Expand(0);
    EXPECT_STREQ(list->GetSelectedText(), "nuts");
}

TEST_F(JListTreeTest, SelectByDataExpandsTheWayAndDoubleClickToggles) {
    // Reaching red needs fruit and apple expanded first, and this call expands them.
    list->SelectByData(red, false);
    EXPECT_STREQ(list->GetSelectedText(), "red");
    // Exactly one Changed notice has been logged at this point.
    EXPECT_EQ(host->Count(WindowNotice::Changed), 1);
    list->SelectRow(0, true);
    const int before = list->GetRowCount();
    // y = 18 lies in row 0, the expanded "fruit", so the double click collapses it and sends one
    // Invoked notice.
    DoubleClick(50, 10 + 3 + 5);
    EXPECT_LT(list->GetRowCount(), before);
    EXPECT_EQ(host->Count(WindowNotice::Invoked), 1);
}

}  // namespace

namespace {

TEST_F(JListBoxTest, CutOffCellsShowTheirTextAsToolTip) {
    // "abcdefghijkl" is 72 pixels wide at six a character, wider than its 40-pixel column; "ab"
    // fits.
    CTextList names({"abcdefghijkl\tx", "ab\ty"});
    auto* header =
        host->AddChild(std::make_unique<CJHeader>(host), Place::Keep, nullptr, 0, 0, PlaceFlags::KeepParentSize);
    header->AddColumn("Name", 40, nullptr, Justify::Left, 1, 0);
    header->AddColumn("Value", 100, nullptr, Justify::Left, 1, 0);
    // The list is unsorted, so the long text stays in row 0.
    CJListBox* list = AddList(names.Get(), 3, 0);
    list->AttachHeader(header);
    // The pointer rests inside the first cell of row 0.
    MoveMouse(10 + 20, 10 + 3 + 5);
    EXPECT_STREQ(screen->GetToolTipText().GetText(), "abcdefghijkl");
    // The tool-tip's left edge is the list left 10, plus 3, plus the column's x of 0, plus 1.
    EXPECT_EQ(screen->GetToolTipBox().left, 10 + 3 + 0 + 1);
    // The tool-tip's top is row 0 times 21, plus 3, plus the list top 10, plus 3.
    EXPECT_EQ(screen->GetToolTipBox().top, 0 * kRow + 3 + 10 + 3);
    // The tip is hidden so that the next check starts without one.
    screen->HideToolTip();
    // The same column in row 1 holds "ab", which fits, so no tip appears.
    MoveMouse(10 + 20, 10 + 3 + kRow + 5);
    EXPECT_TRUE(screen->GetToolTipText().IsEmpty());
    Draw();
}

TEST_F(JListBoxTest, ListWithoutIconsDrawsTreeRowsWithLines) {
    CTreeOfTexts tree;
    const TreeItem top = tree.Add(0, "top");
    tree.Add(top, "child");
    tree.Add(top, "last");
    CJListBox* list = AddList(&tree, 5);
    // Without a texture list, no icon column is reserved.
    EXPECT_EQ(list->GetIconWidth(), 0);
    // Expanding "top" shows its two children below it.
    list->Expand(0);
    list->SetBackColorRgb(255, 0, 0);
    screenFrame.Fill(CColor(0, 0, 0, 255));
    Draw();
    // The branch line of the first child runs down from its row's top at x = g + indent / 2.
    CColor pixel;
    // With g = 4 and an indent of 12, x is 10 + 4 + 6; y = 10 + 4 + 21 + 2 is 2 pixels into the
    // first child's row.
    ASSERT_TRUE(screenFrame.GetPixelColor(10 + 4 + 6, 10 + 4 + kRow + 2, &pixel));
    EXPECT_GT(pixel.GetRed(), 200);
}

}  // namespace

namespace {

// Writes a 32-bit icon source of one colour where the texture list's cache search finds it.
void WriteIcon(const char* name, int width, uint8_t red) {
    CFrame picture;
    // The picture is 8 pixels high and 32-bit, and its width sets the icon's width.
    picture.Create(width, 8, 32);
    // In each 4-byte pixel, byte 2 takes the given red and byte 3 is set to 255.
    for (int i = 0; i < width * 8; ++i) {
        picture.GetPixels()[4 * i + 2] = red;
        picture.GetPixels()[4 * i + 3] = 255;
    }
    CFileStream stream;
    // The stream is kept in memory so that its bytes can be copied into the file afterwards.
    stream.Attach(std::make_unique<CMemoryFileBuf>(), kOpenCreate | kOpenWrite | kOpenRead);
    // Two zero 32-bit values come before the image record in the written data.
    stream.WriteInt32(0);
    stream.WriteInt32(0);
    ASSERT_TRUE(CFrame::WriteImageRecord(picture, stream, 65, true));
    // The stream's buffer is the memory buffer attached above, so the cast matches it.
    const auto* memory = static_cast<const CMemoryFileBuf*>(stream.GetBuffer());
    // Below the data folder, which an earlier test in the same process may have moved.
    testenv::WriteFile(std::string(GetDataFolder()) + "/Cache/Interface/Textures/" + name + ".Frame",
                       std::string(memory->GetData(), memory->GetData() + stream.GetSize()));
}

TEST_F(JListBoxTest, TreeRowsDrawTheirIconsFromTheTextureList) {
    // The widths 10, 8 and 6 and the reds 200, 150 and 250 tell the three icons apart on screen.
    WriteIcon("Folder Open Icon", 10, 200);
    WriteIcon("Folder Closed Icon", 8, 150);
    WriteIcon("File Icon", 6, 250);
    CFrameResourceList textures(CStandAloneFrame::GetStaticClassDescriptor());
    // Converted to the screen's depth as they load, as the game's texture list does.
    CFrameLoadStep steps(kStepHead);
    steps.AddStep(kStepConvertDepth);
    // At 16-bit depth red keeps 5 bits, so 200 stays 200 and 250 becomes 248.
    static_cast<CFrameConvertDepthStep*>(steps.FindStep(kStepConvertDepth))->SetDepth(16);
    textures.SetLoadOptions(steps);
    // All three written files are found.
    ASSERT_EQ(textures.Init("List Box Test Textures", "Interface/Textures", 0), 3);
    // Rows look up their icons in this list.
    SetWindowTextureList(nullptr, &textures);
    CTreeOfTexts tree;
    const TreeItem top = tree.Add(0, "top");
    tree.Add(top, "leaf");
    CJListBox* list = AddList(&tree, 4);
    // The icon column takes the width of the widest icon, the open folder at 10.
    EXPECT_EQ(list->GetIconWidth(), 10);
    EXPECT_EQ(textures.GetUserByte(textures.Find("File Icon", -1)), 1);
    // After expanding, "top" shows the open folder and "leaf" shows the file icon.
    list->Expand(0);
    screenFrame.Fill(CColor(0, 0, 0, 255));
    Draw();
    // The open folder is centred on (g + I / 2, row middle) = (4 + 5, 10 + 4 + 10) in the list.
    CColor pixel;
    ASSERT_TRUE(screenFrame.GetPixelColor(10 + 4 + 5, 10 + 4 + 10, &pixel));
    EXPECT_GT(pixel.GetRed(), 180);
    // The leaf's icon is one indent of 12 further right, in the middle of the second row; only the
    // file icon's 248 passes 230.
    ASSERT_TRUE(screenFrame.GetPixelColor(10 + 4 + 12 + 5, 10 + 4 + kRow + 10, &pixel));
    EXPECT_GT(pixel.GetRed(), 230);
    // The source is dropped before the texture list is removed.
    list->SetNamedList(nullptr);
    // Without a texture list the icons are looked up again and none is found.
    SetWindowTextureList(nullptr, nullptr);
    EXPECT_EQ(list->GetIconWidth(), 0);
}

}  // namespace
