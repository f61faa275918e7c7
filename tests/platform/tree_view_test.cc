/*
 * Tests the tree view through its C interface. Items are inserted by sending VQ_TVM_INSERTITEMA
 * with a VqTreeInsert, read back by index through VqTreeViewGetItem, and counted with
 * VqTreeViewItemCount. The tree keeps its own copy of each item's text. Calls made on windows that
 * are not tree views, and on null, give fixed answers, and a plain window's own procedure still
 * answers the insert message.
 */
#include <gtest/gtest.h>

#include <string>

#include "velquin.h"

namespace {

// Every message gets 7, so a result of 7 shows that this procedure answered rather than tree-view
// code.
intptr_t VELQUIN_CALL plainProc(VqWindow *, unsigned, uintptr_t, intptr_t)
{
    return 7;
}

// Each item gets selectedImage set to image + 1 and param 42, so the reads below can check every
// field. The message result is cast back to the item handle.
VqTreeItem *insert(VqWindow *tree, VqTreeItem *parent, const char *text, int image = 0)
{
    VqTreeInsert ins{};
    ins.parent = parent;
    ins.insertAfter = VQ_TVI_LAST;
    ins.mask = VQ_TVIF_TEXT | VQ_TVIF_IMAGE;
    ins.text = text;
    ins.image = image;
    ins.selectedImage = image + 1;
    ins.param = 42;
    return reinterpret_cast<VqTreeItem *>(VqSendMessage(tree, VQ_TVM_INSERTITEMA, 0, reinterpret_cast<intptr_t>(&ins)));
}

TEST(TreeView, KeepsEveryInsertedItemWithItsOwnCopyOfTheText)
{
    VqWindow *tree = VqCreateTreeView();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(VqTreeViewItemCount(tree), 0);

    std::string text = "Chapter 1";
    VqTreeItem *first = insert(tree, VQ_TVI_ROOT, text.c_str(), 3);
    // The caller's text is overwritten after insertion, but item 0 still reads "Chapter 1" below,
    // so the tree holds a copy of the text.
    text = "overwritten";
    VqTreeItem *child = insert(tree, first, "Section 1.1");
    // A null text stays null, as the read of item 2 confirms.
    VqTreeItem *untitled = insert(tree, first, nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(child, nullptr);
    ASSERT_NE(untitled, nullptr);
    EXPECT_NE(first, child);
    EXPECT_NE(child, untitled);
    ASSERT_EQ(VqTreeViewItemCount(tree), 3);

    VqTreeViewItem item;
    // Indexes follow insertion order, and a successful read returns 1.
    ASSERT_EQ(VqTreeViewGetItem(tree, 0, &item), 1);
    EXPECT_EQ(item.item, first);
    EXPECT_EQ(item.insert.parent, VQ_TVI_ROOT);
    EXPECT_EQ(item.insert.insertAfter, VQ_TVI_LAST);
    EXPECT_EQ(item.insert.mask, VQ_TVIF_TEXT | VQ_TVIF_IMAGE);
    EXPECT_STREQ(item.insert.text, "Chapter 1");
    EXPECT_EQ(item.insert.image, 3);
    EXPECT_EQ(item.insert.selectedImage, 4);
    EXPECT_EQ(item.insert.param, 42);
    ASSERT_EQ(VqTreeViewGetItem(tree, 1, &item), 1);
    EXPECT_EQ(item.item, child);
    EXPECT_EQ(item.insert.parent, first);
    EXPECT_STREQ(item.insert.text, "Section 1.1");
    ASSERT_EQ(VqTreeViewGetItem(tree, 2, &item), 1);
    EXPECT_EQ(item.insert.text, nullptr);

    // An index past the end, a negative index or a null output pointer each return 0.
    EXPECT_EQ(VqTreeViewGetItem(tree, 3, &item), 0);
    EXPECT_EQ(VqTreeViewGetItem(tree, -1, &item), 0);
    EXPECT_EQ(VqTreeViewGetItem(tree, 0, nullptr), 0);
    VqDestroyTreeView(tree);
}

TEST(TreeView, AnswersOnlyTheInsertMessage)
{
    VqWindow *tree = VqCreateTreeView();
    // A zero lParam carries no item, so nothing is added. Any other message, such as 0x0010, is
    // answered with 0.
    EXPECT_EQ(VqSendMessage(tree, VQ_TVM_INSERTITEMA, 0, 0), 0); // no item to insert
    EXPECT_EQ(VqSendMessage(tree, 0x0010, 0, 0), 0);
    EXPECT_EQ(VqTreeViewItemCount(tree), 0);
    VqDestroyTreeView(tree);
}

TEST(TreeView, OtherWindowsAreNoTreeViews)
{
    VqWindow *plain = VqCreateWindow(plainProc, nullptr);
    // A window that is no tree view reports -1 items, and so does null.
    EXPECT_EQ(VqTreeViewItemCount(plain), -1);
    VqTreeViewItem item;
    EXPECT_EQ(VqTreeViewGetItem(plain, 0, &item), 0);
    VqDestroyTreeView(plain); // ignored: not a tree view
    // The plain window survives VqDestroyTreeView, and its procedure answers the insert message
    // with 7.
    EXPECT_EQ(VqSendMessage(plain, VQ_TVM_INSERTITEMA, 0, 0), 7);
    VqDestroyWindow(plain);

    EXPECT_EQ(VqTreeViewItemCount(nullptr), -1);
    VqDestroyTreeView(nullptr);
}

} // namespace
