// Every export reads a public-key document exactly as it reads the unencrypted original: the
// bundled sample (text, JPEG and raw images, a turned and a cropped page, outline,
// information) sealed in the forms writers use converts to the same PNG, text, HTML and RTF
// files, information and outline.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "pubsec_fixture.h"
#include "velquin.h"

using namespace pubsec_fixture;

namespace {

const std::string kSample = std::string(VELQUIN_SOURCE_DIR) + "/samples/sample.pdf";

std::string info(VqHandle doc, int selector)
{
    char *text = GetInfo(doc, selector);
    const std::string value = text ? text : "<none>";
    FreeMem(text);
    return value;
}

std::vector<std::string> outline(VqHandle doc)
{
    // Titles are taken in item index order from a tree view created for this call and destroyed
    // before returning.
    VqWindow *tree = VqCreateTreeView();
    GetOutline(doc, tree);
    std::vector<std::string> titles;
    for (int i = 0; i < VqTreeViewItemCount(tree); ++i) {
        VqTreeViewItem item;
        VqTreeViewGetItem(tree, i, &item);
        titles.push_back(item.insert.text);
    }
    VqDestroyTreeView(tree);
    return titles;
}

// Runs the exports on one document, writing into `folder`; the files and the answers.
std::map<std::string, std::string> exportAll(const std::string &pdf, const std::string &folder)
{
    // A failed open leaves an empty map, which the size comparison in the test then rejects.
    const VqHandle doc = OpenPDF(pdf.c_str(), nullptr);
    EXPECT_TRUE(doc != -1 && doc != -2) << pdf;
    if (doc == -1 || doc == -2)
        return {};
    // The html subfolder must exist before PDF2HTM writes book.html into it.
    std::filesystem::create_directories(folder + "/html");
    std::map<std::string, std::string> answers;
    // The conversions' return values are kept as text, so a converter that fails the same way on
    // both documents still counts as alike.
    answers["png"] = std::to_string(PDF2PNG(doc, (folder + "/png").c_str(), "p", 40, 40, 1, 9999, nullptr));
    answers["txt"] = std::to_string(PDF2TXT(doc, "1-9999", (folder + "/text.txt").c_str(), 0, nullptr));
    answers["htm"] = std::to_string(PDF2HTM(doc, "1-9999", (folder + "/html/book.html").c_str(), 0, 0, nullptr));
    answers["rtf"] = std::to_string(PDF2RTF(doc, "1-9999", (folder + "/book.rtf").c_str(), nullptr));
    answers["title"] = info(doc, VQ_INFO_TITLE);
    answers["author"] = info(doc, VQ_INFO_AUTHOR);
    for (const std::string &title : outline(doc))
        answers["outline"] += title + "\n";
    // The document is closed before the folder is read, and every file below it is stored as "file
    // " plus its name, with its full bytes as the value.
    ClosePDF(doc);
    for (const auto &[name, bytes] : testpdf::filesBelow(folder))
        answers["file " + name] = bytes;
    return answers;
}

TEST(PublicKeyExports, SealedSampleConvertsLikeTheOriginal)
{
    SealingDesk desk;
    const std::string plainFolder = desk.store.scratch().file("plain");
    const auto expected = exportAll(kSample, plainFolder);
    ASSERT_NE(expected.at("txt"), "-1");
    ASSERT_EQ(expected.at("rtf"), "0");
    ASSERT_NE(expected.at("title"), "<none>");
    ASSERT_FALSE(expected.at("outline").empty());
    // The seven answers png, txt, htm, rtf, title, author and outline make 7 entries, so more than
    // 8 means at least two files were written.
    ASSERT_GT(expected.size(), 8u) << "PNG pages, text, HTML and images";

    struct Case {
        const char *name;
        int version;
        const char *method;
        ContentCipher cipher;
    };
    for (const Case &c : {Case{"RC4 40", 2, "", ContentCipher::RC2}, Case{"AES-128", 4, "AESV2", ContentCipher::AES128}}) {
        SCOPED_TRACE(c.name);
        PublicKeyEncryption e;
        e.version = c.version;
        // V 2 seals with 40-bit keys and V 4 with 128-bit keys.
        e.lengthBits = c.version == 2 ? 40 : 128;
        e.method = c.method;
        const std::string sealed = desk.seal(kSample, e, c.cipher);
        // Each case writes into its own folder, so its files never mix with the plain run's.
        const auto actual = exportAll(sealed, desk.store.scratch().file(std::string("sealed-") + c.name));
        // Equal sizes plus every expected key found means neither side has extra entries.
        EXPECT_EQ(actual.size(), expected.size());
        for (const auto &[name, value] : expected) {
            const auto found = actual.find(name);
            ASSERT_NE(found, actual.end()) << name;
            // The == comparison makes a failure print only the entry's name, not the file bytes.
            EXPECT_TRUE(found->second == value) << name << " differs";
        }
    }
    EXPECT_TRUE(desk.capture.messages().empty());
}

} // namespace
