/*
 * Saves a 3 by 2 bitmap through saveBitmapToFile, checks the file length against BMP row padding,
 * and reads it back with ImageMagick's convert. It then checks that a null bitmap, a null path, a
 * missing folder and a pixel count that does not match width times height each return 0.
 */
#include "imaging/bitmap_file.h"

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace velquin {
using testpdf::TempDir;
using velquin::imaging::saveBitmapToFile;

// ImageMagick reads back what we wrote: size and the colour of two corners.
TEST(BitmapFile, WritesABmpThatImageMagickReads)
{
    TempDir dir;
    platform::Bitmap bm;
    bm.width = 3;
    bm.height = 2;
    bm.pixels = {0xFF0000, 0x00FF00, 0x0000FF, 0x000000, 0xFFFFFF, 0x808080};
    const std::string path = dir.file("b.bmp");
    ASSERT_EQ(saveBitmapToFile(&bm, path.c_str()), 1);
    const std::string bytes = testpdf::readFile(path);
    // The 14-byte file header and 40-byte info header come first. Each row of 3 pixels at 3 bytes
    // is 9 bytes, padded to 12, so the file is 54 + 2 × 12 = 78 bytes.
    ASSERT_EQ(bytes.size(), 14u + 40u + 2u * 12u) << "rows padded to 4 bytes";
    std::string out;
    ASSERT_EQ(testpdf::runCommand("convert '" + path + "' -format '%w %h %[pixel:p{0,0}] %[pixel:p{2,1}]' info:", &out), 0);
    // p{0,0} is the first listed pixel, red, and p{2,1} is the last, 0x808080, so the vector's
    // first row must come out as the top row.
    EXPECT_EQ(out, "3 2 srgb(255,0,0) srgb(128,128,128)");

    EXPECT_EQ(saveBitmapToFile(nullptr, path.c_str()), 0);
    EXPECT_EQ(saveBitmapToFile(&bm, nullptr), 0);
    EXPECT_EQ(saveBitmapToFile(&bm, dir.file("missing/b.bmp").c_str()), 0);
    // Five pixels are left for a 3 by 2 size.
    bm.pixels.pop_back();
    EXPECT_EQ(saveBitmapToFile(&bm, path.c_str()), 0) << "pixels do not match the size";
}

} // namespace velquin
