// Writes MAINICON as PNG files for the desktop's icon theme:
// quorvan-icon-writer <folder> <size>... writes <folder>/<size>x<size>/quorvan.png.

#include <QDir>
#include <QString>

#include <cstdio>
#include <cstdlib>

#include "CalcUnit/MainIcon.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <folder> <size>...\n", argc > 0 ? argv[0] : "quorvan-icon-writer");
    return EXIT_FAILURE;
  }
  const QDir root(QString::fromLocal8Bit(argv[1]));
  for (int arg = 2; arg < argc; ++arg) {
    // Text that is not a number converts to 0 and is rejected by the size test below.
    const int size = QString::fromLocal8Bit(argv[arg]).toInt();
    const QString folder = QStringLiteral("%1x%1").arg(size);
    // The checks run left to right, so the folder exists before the save. The first failure ends
    // the program; icons already written for earlier sizes stay.
    if (size <= 0 || !root.mkpath(folder) ||
        !quorvan::PaintMainIcon(size).save(root.filePath(folder + QStringLiteral("/quorvan.png")), "PNG")) {
      std::fprintf(stderr, "cannot write the %s icon\n", argv[arg]);
      return EXIT_FAILURE;
    }
  }
  return EXIT_SUCCESS;
}
