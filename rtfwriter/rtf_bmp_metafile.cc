// A BMP file wrapped into a Windows metafile whose one StretchDIB record draws its bitmap
// (little-endian, sizes in 16-bit words), written as hexadecimal.
#include <cstdint>

#include "rtfwriter/rtf_internal.h"
#include "rtfwriter/rtf_writer.h"

using velquin::rtf::write_hex_lines;

namespace {

class HexRecord {
public:
    explicit HexRecord(FILE *file) : file_(file) { }
    void word(uint32_t value) { fprintf(file_, "%02x%02x", value & 0xFF, (value >> 8) & 0xFF); }
    void dword(uint32_t value)
    {
        word(value & 0xFFFF);
        word(value >> 16);
    }

private:
    FILE *file_;
};

uint32_t read_le(const unsigned char *bytes, int count)
{
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | bytes[i];
    return value;
}

void write_stretch_mode(HexRecord &out)
{
    out.dword(5);
    out.word(0x0107);
    out.word(4); // halftone
    out.word(0);
}

} // namespace

extern "C" {

uint16_t rtf_write_bmp_as_wmf(FILE *file, RtfElement *, FILE *bmp)
{
    if (!file || !bmp)
        return RTF_OK;
    unsigned char header[54] = {};
    fseek(bmp, 0, SEEK_END);
    long length = ftell(bmp);
    fseek(bmp, 0, SEEK_SET);
    if (length < 0)
        length = 0;
    size_t got = fread(header, 1, sizeof header, bmp);
    (void)got; // a short file leaves the header zero
    uint16_t width = static_cast<uint16_t>(read_le(header + 14 + 4, 2));
    uint16_t height = static_cast<uint16_t>(read_le(header + 14 + 8, 2));
    fputs("\\wmetafile8\n", file);

    // The record sizes come from the file header's size field; when that field lies, the real
    // length is used so that the records describe the bytes that follow.
    uint32_t fileSize = read_le(header + 2, 4);
    if (fileSize != static_cast<uint32_t>(length))
        fileSize = static_cast<uint32_t>(length);
    if (fileSize < 14)
        fileSize = 14;
    uint32_t stretchWords = (fileSize - 14) / 2 + 14;

    HexRecord out(file);
    out.word(1); // memory metafile
    out.word(9); // header size in words
    out.word(0x0300); // version
    out.dword(stretchWords + 36); // file size in words
    out.word(0); // objects
    out.dword(stretchWords); // largest record
    out.word(0); // parameters
    out.dword(4); // SetMapMode
    out.word(0x0103);
    out.word(8); // anisotropic
    out.dword(5); // SetWindowOrg
    out.word(0x020B);
    out.word(0);
    out.word(0);
    out.dword(5); // SetWindowExt
    out.word(0x020C);
    out.word(height);
    out.word(width);
    write_stretch_mode(out);
    out.dword(stretchWords); // StretchDIB
    out.word(0x0F43);
    out.dword(0x00CC0020); // source copy
    out.word(0); // RGB colours
    out.word(height);
    out.word(width);
    out.word(0);
    out.word(0);
    out.word(height);
    out.word(width);
    out.word(0);
    out.word(0);
    fputc('\n', file);

    fseek(bmp, 14, SEEK_SET);
    write_hex_lines(file, bmp, length - 14, 1024);
    write_stretch_mode(out);
    out.dword(3); // end of file
    out.word(0);
    return RTF_OK;
}

} // extern "C"
