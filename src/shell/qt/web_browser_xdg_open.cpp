#include <QDesktopServices>
#include <QProcess>
#include <QStringList>
#include <QUrl>

#include "shell/qt/screen_text.h"
#include "shell/view/web_browser.h"

namespace zerlith {

void open_web_page(const Text& url) {
    if (open_with_set_opener(url))
        return;
    const QUrl target(gbk_to_screen(url));
    if (!target.isValid() || QDesktopServices::openUrl(target))
        return;
    // A platform plugin without desktop services (offscreen, minimal) refuses every URL;
    // the freedesktop opener is what the desktop plugins would have run.
    QProcess::startDetached(QStringLiteral("xdg-open"),
                            QStringList{QString::fromUtf8(target.toEncoded())});
}

}  // namespace zerlith
