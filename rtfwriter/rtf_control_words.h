// Control words that several writers share: alignment, frame direction, line pitch,
// character properties, and the paragraph settings of the page-description form.
#ifndef VELQUIN_RTFWRITER_RTF_CONTROL_WORDS_H
#define VELQUIN_RTFWRITER_RTF_CONTROL_WORDS_H

#include <stdio.h>

#include "rtfwriter/rtf_model.h"

namespace velquin::rtf {

bool is_horizontal(long direction); // RTF_DIRECTION_LRTB and RTF_DIRECTION_LRTB_V
bool is_vertical(long direction); // RTF_DIRECTION_TBRL, RTF_DIRECTION_BTLR and RTF_DIRECTION_TBRL_V

void write_alignment(FILE *file, long alignment); // \ql \qc \qr \qd
void write_frame_direction(FILE *file, long direction); // \frmtxlrtb or \frmtxtbrlv, then "\n"
void write_line_pitch(FILE *file, const RtfRun *run, long direction);
void write_color_change(FILE *file, uint16_t color_index); // \cfN
void write_char_properties(FILE *file, const RtfRun *run);
// The run's text: Unicode escapes for RTF_CHARSET_UNICODE and above unless `as_bytes`, else " " and
// the escaped bytes.
void write_run_text(FILE *file, const RtfRun *run, bool as_bytes);
void write_page_description_paragraph(FILE *file, const RtfRun *run, long direction, long alignment);

} // namespace velquin::rtf

#endif
