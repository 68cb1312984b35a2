#pragma once
// The stitch list as CSV, one row per stitch in stitching order: step, colour
// number, from hole, to hole, the stitch's length on the front and the thread
// used so far (tails and back hops included, no waste allowance), in mm. A
// warning about holes too close comes first as a line starting with "# ".

#include <QByteArray>
#include <QString>

#include "model/stitching/stitch_template.h"

namespace vantrel {

/** The header row's column names. */
inline constexpr char kStitchCsvHeader[] =
    "step,colour,from_hole,to_hole,front_mm,running_thread_mm,thread,thread_running_mm,from_x_mm,from_y_mm,to_x_mm,"
    "to_y_mm,colour_code,colour_name";

/** The whole list: the header row, then one row per stitch; rows end in CR LF. */
QByteArray StitchCsv(const StitchTemplate& stitches);

}  // namespace vantrel
