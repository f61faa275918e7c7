// Preferred face names per character set, as bytes of each list's code page (936, 950, 932,
// 949 for lists 1 to 4), with the style bits a face must match (0x10 serif, 0x40 fixed pitch).
#include "rtfwriter/rtf_writer.h"

extern "C" {

// Five lists of up to ten faces each, indexed by rtf_preferred_list. Entries not written are
// zero-filled, with a null name and no style bits, and mark a list's end. A value of 0x50 needs
// both the serif and the fixed-pitch bit.
const RtfPreferredFace rtf_preferred_faces[5][10] = {
    {
        {"Arial", 0},
        {"Times New Roman", 0x10},
        {"Courier New", 0x50},
        {"Lucida Console", 0x40},
    },
    {
        {"\xcb\xce\xcc\xe5", 0x50},
        {"\xba\xda\xcc\xe5", 0x40},
        {"\xbf\xac\xcc\xe5"
         "_GB2312",
         0x50},
        {"\xb7\xc2\xcb\xce"
         "_GB2312",
         0x50},
        {"\xd3\xd7\xd4\xb2", 0x40},
        {"\xc1\xa5\xca\xe9", 0x50},
        {"SimSun", 0},
        {"NSimSun", 0},
    },
    {
        {"MingLiU", 0x50},
        {"\xa4\xe5\xb9\xa9\xa4\xa4\xa5\xe9", 0x50},
        {"\xa4\xe5\xb9\xa9\xa4\xa4\xb6\xc2", 0x40},
        {"\xa4\xe5\xb9\xa9\xa4\xa4\xb6\xea", 0x40},
        {"\xa4\xe5\xb9\xa9\xa4\xa4\xc1\xf5", 0x50},
        {"\xb7"
         "s"
         "\xb2\xd3\xa9\xfa\xc5\xe9",
         0x50},
        {"\xbc\xd0\xb7\xa2\xc5\xe9", 0x50},
    },
    {
        {"\x82\x6c\x82\x72 \x96\xbe\x92\xa9", 0},
        {"\x82\x67\x82\x66\xba\xde\xbc\xaf\xb8"
         "%-PRO",
         0},
        {"HG\x90\xb3\x9e\xb2\x8f\x91\x91\xcc"
         "-PRO",
         0},
        {"\x82\x6c\x82\x72 \x96\xbe\x92\xa9", 0},
        {"HG\x8a\xdb\xba\xde\xbc\xaf\xb8"
         "M-PRO",
         0},
        {"\x82\x6c\x82\x72 \x96\xbe\x92\xa9", 0},
        {"MS Mincho", 0},
        {"MS PMincho", 0},
    },
    {
        {"Batang", 0},
        {"Gulim", 0},
        {"Dotum", 0},
        {"Gungsuh", 0},
        {"BatangChe", 0},
        {"GulimChe", 0},
        {"DotumChe", 0},
    },
};

// Maps a character set to its row of rtf_preferred_faces. Any other character set, including an
// unknown one, gets list 0.
int rtf_preferred_list(int32_t charset)
{
    switch (charset) {
    case RTF_CHARSET_GB2312: return 1;
    case RTF_CHARSET_BIG5: return 2;
    case RTF_CHARSET_SHIFTJIS: return 3;
    case RTF_CHARSET_HANGUL: return 4;
    default: return 0;
    }
}

} // extern "C"
