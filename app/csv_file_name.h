// The output file always carries the extension ".csv", whatever the user typed.
#pragma once

#include <QString>

namespace quelmo {

// True when the file name (not the folders) ends in ".csv" in any letter case, compared the
// way the user's locale compares text.
bool HasCsvExtension(const QString& path);

// path unchanged when it has the extension, else path + ".csv" (list.txt -> list.txt.csv).
QString WithCsvExtension(const QString& path);

// Where the rows of shops that have left go, beside the output file csvPath (which has the
// extension): list.csv -> list_掲載終了.csv.
QString GoneFileName(const QString& csvPath);

}  // namespace quelmo
