// Turns the Markdown text of the information document into its PDF.
// Usage: makepdf <source.md> <output.pdf> <title>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

#include <cstdio>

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
    document.setMarkdown(markdown);
    document.setMetaInformation(QTextDocument::DocumentTitle, args[3]);

    QDir().mkpath(QFileInfo(args[2]).absolutePath());
    {
        QPdfWriter pdf(args[2]);
        pdf.setTitle(args[3]);
        pdf.setCreator(QStringLiteral("ch8bis"));
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(20, 18, 20, 18), QPageLayout::Millimeter));
        document.print(&pdf);
    }

    if (QFileInfo(args[2]).size() == 0) {
        std::fprintf(stderr, "makepdf: nothing written to %s\n", qPrintable(args[2]));
        return 1;
    }
    return 0;
}
