/*
 * Builds documents with outlines and opens them through OpenedPdf. It then checks what GetOutline
 * sends to a tree view window, and what GetPageFormHITEM returns for the item handles it got back:
 * a 1-based page, or 0. Tree reads the inserts back from a tree view made by VqCreateTreeView,
 * while Recorder and sameHandle are windows that answer inserts with handles of their own. The
 * records GetPageFormHITEM consults belong to the document last passed to GetOutline, which the
 * last tests rely on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "outline_fixture.h"
#include "velquin.h"

using outlinefix::destTo;
using outlinefix::Node;
using outlinefix::OpenedPdf;

namespace {

// A document of `pages` pages whose catalog names the outline built from `top`; `pageObjects`
// must hold the page object numbers used in the nodes (pagesOnly fills it first).
struct OutlinedPdf {
    // Declared before pdf so that it exists when pdf's initializer has pagesOnly append to it.
    std::vector<int> pages;
    testpdf::PdfBuilder pdf;
    explicit OutlinedPdf(int pageCount) : pdf(outlinefix::pagesOnly(pageCount, &pages)) { }
    // catalogExtra follows the /Outlines entry, for the /Names or /Dests dictionaries that
    // destinations refer to.
    void outline(const std::vector<Node> &top, const std::string &catalogExtra = {})
    {
        const int root = outlinefix::addOutline(pdf, top);
        pdf.setCatalogExtra("/Outlines " + std::to_string(root) + " 0 R " + catalogExtra);
    }
};

// Owns a tree view for one test and reads back the insert structure of each item it holds.
struct Tree {
    VqWindow *window = VqCreateTreeView();
    ~Tree() { VqDestroyTreeView(window); }
    int size() const { return VqTreeViewItemCount(window); }
    VqTreeViewItem at(int i) const
    {
        VqTreeViewItem item{};
        // Any call that does not return 1 fails the expectation and leaves the item zeroed.
        EXPECT_EQ(VqTreeViewGetItem(window, i, &item), 1);
        return item;
    }
    std::vector<std::string> titles() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < size(); ++i)
            out.push_back(at(i).insert.text);
        return out;
    }
};

TEST(GetOutline, InsertsGoToItemsDepthFirstUnderTheirParents)
{
    OutlinedPdf doc(3);
    const std::vector<int> &p = doc.pages;
    doc.outline({{"(A)", destTo(p[0]), {{"(A1)", destTo(p[1]), {}}, {"(A2)", destTo(p[2]), {{"(A2a)", destTo(p[0]), {}}}}}},
                 {"(B)", destTo(p[2]), {}}});
    OpenedPdf pdf(doc.pdf);
    Tree tree;
    ASSERT_EQ(GetOutline(pdf.handle(), tree.window), 1);
    ASSERT_EQ(tree.size(), 5);
    EXPECT_EQ(tree.titles(), (std::vector<std::string>{"A", "A1", "A2", "A2a", "B"}));

    // Parents are the handles of earlier inserts: A1 and A2 hang under A at index 0, A2a under A2
    // at index 2, and A and B under the root.
    const VqTreeItem *parentOf[] = {VQ_TVI_ROOT, tree.at(0).item, tree.at(0).item, tree.at(2).item, VQ_TVI_ROOT};
    const int pageOf[] = {1, 2, 3, 1, 3};
    for (int i = 0; i < 5; ++i) {
        const VqTreeViewItem item = tree.at(i);
        EXPECT_EQ(item.insert.parent, parentOf[i]) << i;
        EXPECT_EQ(item.insert.insertAfter, VQ_TVI_LAST);
        EXPECT_EQ(item.insert.mask, 0x23u);
        EXPECT_EQ(item.insert.state, 0u);
        EXPECT_EQ(item.insert.stateMask, 0u);
        EXPECT_EQ(item.insert.image, 0);
        EXPECT_EQ(item.insert.selectedImage, 1);
        EXPECT_EQ(item.insert.param, 0);
        // Each handle maps back to the 1-based page its /Dest named.
        EXPECT_EQ(GetPageFormHITEM(pdf.handle(), item.item), pageOf[i]) << i;
    }

    // The tree view is not cleared: a second call adds the items again.
    EXPECT_EQ(GetOutline(pdf.handle(), tree.window), 1);
    // The second call adds five new inserts of the same outline after the first five.
    EXPECT_EQ(tree.size(), 10);
}

// A URI, a missing action, a GoToR, a Named action and a GoTo without /D all go nowhere in this
// document, and their children are dropped even though those children go to page 2.
TEST(GetOutline, LeavesOutItemsThatGoNowhereInTheDocumentWithAllBelowThem)
{
    OutlinedPdf doc(2);
    const std::string toPage2 = destTo(doc.pages[1]);
    doc.outline({
        {"(web)", "/A << /S /URI /URI (http://example.invalid/) >>", {{"(under web)", toPage2, {}}}},
        {"(no action)", "", {{"(under no action)", toPage2, {}}}},
        {"(other file)", "/A << /S /GoToR /F (other.pdf) /D [0 /Fit] >>", {}},
        {"(next page)", "/A << /S /Named /N /NextPage >>", {}},
        {"(go-to without a destination)", "/A << /S /GoTo >>", {{"(under empty go-to)", toPage2, {}}}},
        {"(kept)", "/A << /S /GoTo /D [" + std::to_string(doc.pages[1]) + " 0 R /XYZ 0 792 0] >>", {{"(kept child)", toPage2, {}}}},
    });
    OpenedPdf pdf(doc.pdf);
    Tree tree;
    EXPECT_EQ(GetOutline(pdf.handle(), tree.window), 1);
    EXPECT_EQ(tree.titles(), (std::vector<std::string>{"kept", "kept child"}));
    // The /XYZ form inside a GoTo action resolves like a plain /Fit destination.
    EXPECT_EQ(GetPageFormHITEM(pdf.handle(), tree.at(0).item), 2);
}

TEST(GetOutline, OnlyItemsOfOtherKindsStillCountAsAnOutline)
{
    OutlinedPdf doc(1);
    doc.outline({{"(web)", "/A << /S /URI /URI (http://example.invalid/) >>", {}}});
    OpenedPdf pdf(doc.pdf);
    Tree tree;
    // The result is 1 because the document has an outline, although nothing was inserted.
    EXPECT_EQ(GetOutline(pdf.handle(), tree.window), 1);
    EXPECT_EQ(tree.size(), 0);
}

TEST(GetOutline, TitlesAreUtf8OfAtMost127BytesCutAtACharacter)
{
    std::string cjk = "<FEFF"; // 50 times U+4E2D, three UTF-8 bytes each
    for (int i = 0; i < 50; ++i)
        cjk += "4E2D";
    cjk += ">";
    // 200 letters keep 127. 126 letters plus é would make 128 bytes, so é goes, while 125 plus é
    // make exactly 127. 42 CJK characters make 126 bytes, and a 43rd would make 129.
    struct {
        std::string token, expected;
    } cases[] = {
        {"(" + std::string(200, 'a') + ")", std::string(127, 'a')},
        {"(" + std::string(126, 'a') + "\\351)", std::string(126, 'a')},
        {"(" + std::string(125, 'a') + "\\351)", std::string(125, 'a') + "\xC3\xA9"},
        {cjk,
         [] {
             std::string s;
             for (int i = 0; i < 42; ++i)
                 s += "\xE4\xB8\xAD";
             return s;
         }()},
        {"(Caf\\351 \\200)", "Caf\xC3\xA9 \xE2\x80\xA2"},
        {"", ""}, // no title at all
        {"<FEFF004100000042>", "A"},
    };
    // Octal bytes are read in PDFDocEncoding, where \351 is é and \200 is a bullet (E2 80 A2 in
    // UTF-8); a UTF-16 title ends at its U+0000.
    OutlinedPdf doc(1);
    std::vector<Node> top;
    for (const auto &c : cases)
        top.push_back({c.token, destTo(doc.pages[0]), {}});
    doc.outline(top);
    OpenedPdf pdf(doc.pdf);
    Tree tree;
    ASSERT_EQ(GetOutline(pdf.handle(), tree.window), 1);
    // Every case is inserted in order, the untitled one with empty text.
    ASSERT_EQ(tree.size(), static_cast<int>(std::size(cases)));
    for (int i = 0; i < tree.size(); ++i)
        EXPECT_EQ(tree.at(i).insert.text, cases[i].expected) << i;
}

// The 1-based pages GetPageFormHITEM gives for the items, in tree order.
std::vector<int> resolvedPages(const testpdf::PdfBuilder &pdf)
{
    // Opens the document, builds its tree and maps each inserted handle through GetPageFormHITEM;
    // the OpenedPdf closes at return, after every look-up.
    OpenedPdf opened(pdf);
    Tree tree;
    EXPECT_EQ(GetOutline(opened.handle(), tree.window), 1);
    std::vector<int> pages;
    for (int i = 0; i < tree.size(); ++i)
        pages.push_back(GetPageFormHITEM(opened.handle(), tree.at(i).item));
    return pages;
}

// Destinations go through the /Names /Dests name tree. A name object and a string both resolve,
// while an undefined name, a non-page object and a page index past the end resolve to 0.
TEST(GetPageFormHITEM, ResolvesNamedAndExplicitDestinations)
{
    OutlinedPdf doc(3);
    const std::vector<int> &p = doc.pages;
    const int names =
        doc.pdf.add("<< /Names [(chap2) [" + std::to_string(p[1]) + " 0 R /Fit] (chap3) [" + std::to_string(p[2]) + " 0 R /Fit]] >>");
    const int nonPage = doc.pdf.add("<< /Type /Annot >>");
    doc.outline(
        {
            {"(name object)", "/A << /S /GoTo /D /chap2 >>", {}},
            {"(string)", "/Dest (chap3)", {}},
            {"(undefined name)", "/Dest /nowhere", {}},
            {"(not a page)", "/Dest [" + std::to_string(nonPage) + " 0 R /Fit]", {}},
            {"(page given as a number)", "/Dest [1 /Fit]", {}},
            {"(page number past the end)", "/Dest [99 /Fit]", {}},
            {"(same page again)", destTo(p[1]), {}},
        },
        "/Names << /Dests " + std::to_string(names) + " 0 R >>");
    // A page number in a destination counts from 0 in the file: [1 /Fit] is the second page.
    EXPECT_EQ(resolvedPages(doc.pdf), (std::vector<int>{2, 3, 0, 0, 2, 0, 2}));

    // The /Dests dictionary resolves the names it holds and gives 0 for others.
    OutlinedPdf old(2); // the older form: a /Dests dictionary in the catalog
    old.outline({{"(in Dests)", "/Dest /chap2", {}}, {"(not in Dests)", "/Dest /chap9", {}}},
                "/Dests << /chap2 [" + std::to_string(old.pages[1]) + " 0 R /Fit] >>");
    EXPECT_EQ(resolvedPages(old.pdf), (std::vector<int>{2, 0}));
}

// A caller's own window: records every insert, refuses the ones titled "refuse".
struct Recorder {
    std::vector<std::string> texts;
    std::vector<VqTreeItem *> parents;
    int next = 1;
    // self is the pointer given to VqCreateWindow. Accepted inserts get 0x1000 times a counter
    // that advances only on acceptance, so handles run 0x1000, 0x2000 and so on; refused inserts
    // and other messages get 0.
    static intptr_t VELQUIN_CALL proc(VqWindow *window, unsigned message, uintptr_t, intptr_t lParam)
    {
        auto *self = static_cast<Recorder *>(VqGetWindowData(window));
        if (message != VQ_TVM_INSERTITEMA)
            return 0;
        const auto *insert = reinterpret_cast<const VqTreeInsert *>(lParam);
        self->texts.push_back(insert->text);
        self->parents.push_back(insert->parent);
        if (std::string(insert->text) == "refuse")
            return 0;
        return 0x1000 * self->next++;
    }
};

// When the item titled refuse gets 0 as its handle, its child orphan is inserted under the root
// instead.
TEST(GetOutline, RefusedInsertsPutTheChildrenAtTheTop)
{
    OutlinedPdf doc(2);
    const std::string to1 = destTo(doc.pages[0]), to2 = destTo(doc.pages[1]);
    doc.outline({{"(keep)", to1, {{"(refuse)", to2, {{"(orphan)", to2, {}}}}}}});
    OpenedPdf pdf(doc.pdf);
    Recorder recorder;
    VqWindow *window = VqCreateWindow(Recorder::proc, &recorder);
    EXPECT_EQ(GetOutline(pdf.handle(), window), 1);
    EXPECT_EQ(recorder.texts, (std::vector<std::string>{"keep", "refuse", "orphan"}));
    const auto keep = reinterpret_cast<VqTreeItem *>(intptr_t(0x1000));
    EXPECT_EQ(recorder.parents, (std::vector<VqTreeItem *>{VQ_TVI_ROOT, keep, VQ_TVI_ROOT}));
    EXPECT_EQ(GetPageFormHITEM(pdf.handle(), keep), 1);
    // The orphan is the second accepted insert, so its handle is 0x2000.
    EXPECT_EQ(GetPageFormHITEM(pdf.handle(), reinterpret_cast<VqTreeItem *>(intptr_t(0x2000))), 2); // the orphan
    EXPECT_EQ(GetPageFormHITEM(pdf.handle(), nullptr), 0); // the refused item has no handle
    VqDestroyWindow(window);

    // No window at all: every insert fails, the walk still runs.
    EXPECT_EQ(GetOutline(pdf.handle(), nullptr), 1);
    // Without a window nothing was recorded, so the null handle still resolves to 0.
    EXPECT_EQ(GetPageFormHITEM(pdf.handle(), nullptr), 0);
}

// Answers every message, inserts included, with the same handle 0x40.
intptr_t VELQUIN_CALL sameHandle(VqWindow *, unsigned, uintptr_t, intptr_t)
{
    return 0x40;
}

// A window that hands out one handle for every item: the first record of that handle counts.
TEST(GetPageFormHITEM, AnItemInsertedTwiceResolvesToItsFirstRecord)
{
    OutlinedPdf doc(3);
    doc.outline({{"(first)", destTo(doc.pages[2]), {{"(second)", destTo(doc.pages[0]), {}}}}, {"(third)", destTo(doc.pages[1]), {}}});
    OpenedPdf pdf(doc.pdf);
    VqWindow *window = VqCreateWindow(sameHandle, nullptr);
    ASSERT_EQ(GetOutline(pdf.handle(), window), 1);
    // first is recorded first under 0x40, so its page 3 wins over second's page 1 and third's page
    // 2.
    EXPECT_EQ(GetPageFormHITEM(pdf.handle(), reinterpret_cast<VqTreeItem *>(intptr_t(0x40))), 3);
    // 0x41 was never handed out.
    EXPECT_EQ(GetPageFormHITEM(pdf.handle(), reinterpret_cast<VqTreeItem *>(intptr_t(0x41))), 0);
    VqDestroyWindow(window);
}

// Item records are kept for a single document, the one last passed to GetOutline; a handle
// resolves only when paired with that document.
TEST(GetOutline, TheListBelongsToTheLastDocumentPassed)
{
    OutlinedPdf docA(2), docB(2);
    docA.outline({{"(A)", destTo(docA.pages[1]), {}}});
    docB.outline({{"(B)", destTo(docB.pages[0]), {}}});
    auto a = std::make_unique<OpenedPdf>(docA.pdf);
    OpenedPdf b(docB.pdf);
    Tree treeA, treeB;
    ASSERT_EQ(GetOutline(a->handle(), treeA.window), 1);
    VqTreeItem *itemA = treeA.at(0).item;
    EXPECT_EQ(GetPageFormHITEM(a->handle(), itemA), 2);
    EXPECT_EQ(GetPageFormHITEM(b.handle(), itemA), 0); // the records are A's

    // Passing B replaces A's records, so A's handle no longer resolves with either document.
    ASSERT_EQ(GetOutline(b.handle(), treeB.window), 1);
    VqTreeItem *itemB = treeB.at(0).item;
    EXPECT_EQ(GetPageFormHITEM(a->handle(), itemA), 0);
    EXPECT_EQ(GetPageFormHITEM(b.handle(), itemA), 0);
    EXPECT_EQ(GetPageFormHITEM(b.handle(), itemB), 1);

    // Closing another document leaves the list alone; closing its own empties it.
    ASSERT_EQ(GetOutline(a->handle(), treeA.window), 1);
    // The second call added A again to treeA, so its new item is at index 1.
    itemA = treeA.at(1).item;
    EXPECT_EQ(GetPageFormHITEM(a->handle(), itemA), 2);
    OpenedPdf other(docB.pdf);
    other.close();
    // Closing an unrelated document left A's records in place.
    EXPECT_EQ(GetPageFormHITEM(a->handle(), itemA), 2);
    const VqHandle closed = a->handle();
    a.reset();
    OpenedPdf reopened(docA.pdf); // may even get A's old address
    // Closing A dropped its records, so a fresh open of the same file does not inherit them.
    EXPECT_EQ(GetPageFormHITEM(reopened.handle(), itemA), 0);
    (void)closed;
}

// GetOutline gives 0 with no /Outlines entry, with a root of /Count 0 and no /First, and with
// handle 0; GetPageFormHITEM gives 0 for handle 0.
TEST(GetOutline, DocumentsWithoutAnOutlineInsertNothing)
{
    OpenedPdf plain(outlinefix::pagesOnly(1, nullptr));
    Tree tree;
    EXPECT_EQ(GetOutline(plain.handle(), tree.window), 0);

    testpdf::PdfBuilder emptyRoot = outlinefix::pagesOnly(1, nullptr);
    emptyRoot.setCatalogExtra("/Outlines " + std::to_string(emptyRoot.add("<< /Type /Outlines /Count 0 >>")) + " 0 R");
    OpenedPdf empty(emptyRoot);
    EXPECT_EQ(GetOutline(empty.handle(), tree.window), 0);
    EXPECT_EQ(tree.size(), 0);

    EXPECT_EQ(GetOutline(0, tree.window), 0);
    EXPECT_EQ(GetPageFormHITEM(0, nullptr), 0);
}

TEST(GetOutline, CyclesAndDeepNestingEnd)
{
    OutlinedPdf doc(1);
    const std::string to1 = destTo(doc.pages[0]);
    // First two siblings that name each other as Next, then an item whose child's First names
    // the item itself.
    const int root = doc.pdf.reserve(), first = doc.pdf.reserve(), second = doc.pdf.reserve();
    const int parent = doc.pdf.reserve(), child = doc.pdf.reserve();
    auto ref = [](int n) { return std::to_string(n) + " 0 R"; };
    doc.pdf.set(root, "<< /Type /Outlines /First " + ref(first) + " /Last " + ref(second) + " >>");
    doc.pdf.set(first, "<< /Title (one) /Parent " + ref(root) + " /Next " + ref(second) + " " + to1 + " >>");
    doc.pdf.set(second,
                "<< /Title (two) /Parent " + ref(root) + " /Next " + ref(first) + " /First " + ref(parent) + " /Last " + ref(parent) +
                    " /Count 1 " + to1 + " >>");
    doc.pdf.set(parent,
                "<< /Title (three) /Parent " + ref(second) + " /First " + ref(child) + " /Last " + ref(child) + " /Count 1 " + to1 + " >>");
    doc.pdf.set(
        child, "<< /Title (four) /Parent " + ref(parent) + " /First " + ref(second) + " /Last " + ref(second) + " /Count 1 " + to1 + " >>");
    doc.pdf.setCatalogExtra("/Outlines " + ref(root));
    OpenedPdf cyclic(doc.pdf);
    Tree tree;
    // Each item is inserted once, so the Next cycle and the child whose /First leads back to two
    // end after four inserts.
    EXPECT_EQ(GetOutline(cyclic.handle(), tree.window), 1);
    EXPECT_EQ(tree.titles(), (std::vector<std::string>{"one", "two", "three", "four"}));

    OutlinedPdf deep(1);
    Node chain{"(level 0)", destTo(deep.pages[0]), {}};
    Node *tip = &chain;
    // Builds a chain 2000 levels deep, each node the only child of the one before.
    for (int level = 1; level < 2000; ++level) {
        tip->kids.push_back({"(level " + std::to_string(level) + ")", destTo(deep.pages[0]), {}});
        tip = &tip->kids.back();
    }
    deep.outline({chain});
    OpenedPdf deepPdf(deep.pdf);
    Tree deepTree;
    EXPECT_EQ(GetOutline(deepPdf.handle(), deepTree.window), 1);
    ASSERT_EQ(deepTree.size(), 2000);
    // The last item hangs under the one before it, so no level was cut off or flattened.
    EXPECT_EQ(deepTree.at(1999).insert.parent, deepTree.at(1998).item);
}

} // namespace
