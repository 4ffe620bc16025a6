// Writes the program's icons for the desktop, as an icon theme's folders, from the drawing
// the window shows:
//   THEME/<side>x<side>/apps/NAME.png for each of kProgramIconSides
//   THEME/scalable/apps/NAME.svg
// Usage: zerlith_icon_files THEME NAME

#include <QDir>
#include <QGuiApplication>
#include <QSvgGenerator>

#include <cstdio>
#include <cstdlib>

#include "shell/qt/program_icon.h"

namespace {

// The square the scalable drawing is made in; a viewer scales it to any size.
constexpr int kScalableSide = 128;

bool write_scalable(const QString& path) {
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setSize(QSize(kScalableSide, kScalableSide));
    svg.setViewBox(QRect(0, 0, kScalableSide, kScalableSide));
    svg.setTitle(QStringLiteral("Zerlith"));
    QPainter painter;
    if (!painter.begin(&svg))
        return false;
    zerlith::paint_program_icon(painter, kScalableSide);
    return painter.end();
}

// THEME/<size folder>/apps/NAME.<extension>, its folder made.
QString icon_path(const QString& theme, const QString& size_folder, const QString& name,
                  const QString& extension) {
    const QString folder = theme + '/' + size_folder + QStringLiteral("/apps");
    QDir().mkpath(folder);
    return folder + '/' + name + '.' + extension;
}

bool written(bool done, const QString& path) {
    if (!done)
        std::fprintf(stderr, "zerlith_icon_files: cannot write %s\n", qPrintable(path));
    return done;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: zerlith_icon_files THEME NAME\n", stderr);
        return EXIT_FAILURE;
    }
    // The drawing needs no screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QString theme = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);

    for (const int side : zerlith::kProgramIconSides) {
        const QString path =
            icon_path(theme, QStringLiteral("%1x%1").arg(side), name, QStringLiteral("png"));
        if (!written(zerlith::program_icon_image(side).save(path, "PNG"), path))
            return EXIT_FAILURE;
    }
    const QString scalable =
        icon_path(theme, QStringLiteral("scalable"), name, QStringLiteral("svg"));
    return written(write_scalable(scalable), scalable) ? EXIT_SUCCESS : EXIT_FAILURE;
}
