#include "engine/settings/cjk_named_fonts.h"

namespace velquin {

// Names are GBK bytes: documents name their non-embedded fonts that way, and poppler compares
// them byte for byte.
const CjkNamedFont cjkNamedFontTab[kCjkNamedFontSlots] = {
    {"SimHei", "SimHei.ttf"},
    {"\xBA\xDA\xCC\xE5", "SimHei.ttf"}, // 黑体
    {"SimSun", "SimSun.ttc"},
    {"\xCB\xCE\xCC\xE5", "SimSun.ttc"}, // 宋体
    {"SimLi", "SimLi.ttf"},
    {"\xC1\xA5\xCA\xE9", "SimLi.ttf"}, // 隶书
    {"SimFang", "SimFang.ttf"},
    {"\xB7\xC2\xCB\xCE_GB2312", "SimFang.ttf"}, // 仿宋_GB2312
    {"\xB7\xC2\xCB\xCE", "SimFang.ttf"}, // 仿宋
    {"SimKai", "SimKai.ttf"},
    {"\xBF\xAC\xCC\xE5_GB2312", "SimKai.ttf"}, // 楷体_GB2312
    {"\xBF\xAC\xCC\xE5", "SimKai.ttf"}, // 楷体
};

} // namespace velquin
