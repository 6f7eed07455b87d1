// Turns the Markdown text of the information document into its PDF.
// Usage: makepdf <source.md> <output.pdf> <title>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include <cstdio>

namespace {

// A picture wider than the text (a whole sheet drawn at screen resolution)
// is shrunk to the text's width; a picture that cannot be read fails the
// build rather than leave a hole in the guide.
bool FitPictures(QTextDocument& document, const QDir& folder, const QPageLayout& layout)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    // QTextDocument::print() sets the text a further 2 cm inside the page's
    // margins on either side.
    constexpr double PrintMarginsMm = 2 * 20.0;
    const double textWidth =
        (layout.paintRect(QPageLayout::Millimeter).width() - PrintMarginsMm) / 25.4 * dpi;
    QTextCursor cursor(&document);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextImageFormat picture = fragment.charFormat().toImageFormat();
            if (!picture.isValid())
                continue;
            const QImage image(folder.filePath(picture.name()));
            if (image.isNull()) {
                std::fprintf(stderr, "makepdf: cannot read the picture %s\n",
                             qPrintable(picture.name()));
                return false;
            }
            if (image.width() <= textWidth)
                continue;
            picture.setWidth(textWidth);
            picture.setHeight(image.height() * textWidth / image.width());
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(picture);
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: makepdf <source.md> <output.pdf> <title>\n");
        return 2;
    }

    QFile source(args[1]);
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "makepdf: cannot read %s\n", qPrintable(args[1]));
        return 1;
    }
    const QString markdown = QString::fromUtf8(source.readAll());

    QTextDocument document;
    QFont font(QStringLiteral("Sans Serif"), 10);
    font.setStyleHint(QFont::SansSerif);
    document.setDefaultFont(font);
    // Pictures are named relative to the guide's own folder.
    document.setMetaInformation(
        QTextDocument::DocumentUrl,
        QUrl::fromLocalFile(QFileInfo(args[1]).absoluteFilePath()).toString());
    document.setMarkdown(markdown);
    document.setMetaInformation(QTextDocument::DocumentTitle, args[3]);

    const QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                             QMarginsF(20, 18, 20, 18), QPageLayout::Millimeter);
    if (!FitPictures(document, QFileInfo(args[1]).absoluteDir(), layout))
        return 1;

    QDir().mkpath(QFileInfo(args[2]).absolutePath());
    {
        QPdfWriter pdf(args[2]);
        pdf.setTitle(args[3]);
        pdf.setCreator(QStringLiteral("ch8bis"));
        pdf.setPageLayout(layout);
        document.print(&pdf);
    }

    if (QFileInfo(args[2]).size() == 0) {
        std::fprintf(stderr, "makepdf: nothing written to %s\n", qPrintable(args[2]));
        return 1;
    }
    return 0;
}
