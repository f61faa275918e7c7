// Little-endian header fields for the small formats written by hand (BMP, PCX, TGA).
#ifndef VELQUIN_IMAGING_BYTE_WRITER_H
#define VELQUIN_IMAGING_BYTE_WRITER_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velquin::imaging {

class ByteWriter {
public:
    void u8(unsigned v) { bytes.push_back(static_cast<uint8_t>(v)); }
    void u16(unsigned v)
    {
        u8(v & 0xFF);
        u8((v >> 8) & 0xFF);
    }
    void u32(uint32_t v)
    {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    void zeros(size_t n) { bytes.insert(bytes.end(), n, 0); }
    std::vector<uint8_t> bytes;
};

inline uint32_t read_u16(const uint8_t *p)
{
    return p[0] | (p[1] << 8);
}

inline uint32_t read_u32(const uint8_t *p)
{
    return read_u16(p) | (read_u16(p + 2) << 16);
}

// Pixels per metre of a resolution in dots per inch.
inline uint32_t pixels_per_metre(int dpi)
{
    return static_cast<uint32_t>(dpi * 10000.0 / 254.0 + 0.5);
}

} // namespace velquin::imaging

#endif
